// Case records: slot and name orders, kind-checked setters, missing values, removal, the
// replacement of a slot's value by Add, and copies independent of their source.
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VectorValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace case_record_test {

using namespace AkVelmoraScore_820;

using Names = std::vector<std::string>;
// Compared with EXPECT_EQ below, so it has to be a value equal to itself, which a NaN is not.
const double S = NumericValue::GetSysmisValue();
const auto kDays1970 = ScoreDictVar::DT_DATE_DAYS_SINCE_1970;

// Slots n (numeric 1.5), s (string "abc"), d (date 10 days after 1970), e (empty).
std::unique_ptr<CaseRecord> Mixed() {
    // The record takes over the objects passed to Add, so nothing here deletes them. Tests rely on
    // the order of the slots: "s" is index 1, and the empty "e" comes last.
    auto record = std::make_unique<CaseRecord>(4);
    record->Add("n", new NumericValue(1.5));
    record->Add("s", new StringValue("abc"));
    record->Add("d", new DateTimeValue(10.0, kDays1970));
    record->Add("e", nullptr);
    return record;
}

TEST(CaseRecord, NewRecordIsEmpty) {
    // The constructor argument is not the size: Size() counts names added, and is 0 here.
    CaseRecord record(10);
    EXPECT_EQ(record.Size(), 0);
    EXPECT_EQ(record.GetIndex("a"), -1);
    EXPECT_TRUE(record.GetVarNames(true).empty());
    EXPECT_TRUE(record.GetVarNames(false).empty());
    EXPECT_TRUE(record.GetAllValues().empty());
    EXPECT_TRUE(record.HasMap());
    // Setting up the map from outside names creates no slots. Afterwards "x" is still unknown and
    // index 0 is still out of range.
    record.SetUpNameIndexMap(Names(10, "x"));
    std::vector<ScoreDictVar*> vars;
    record.SetUpNameIndexMap(vars);
    EXPECT_EQ(record.Size(), 0);
    EXPECT_EQ(record.Get(0), nullptr);
    EXPECT_EQ(record.Get("x"), nullptr);
}

TEST(CaseRecord, SlotOrderAndNameOrder) {
    // A record built for 0 slots still grows with each Add.
    CaseRecord record(0);
    for (const char* name : {"b", "a", "B", "ab"}) record.Add(name, new NumericValue(1));
    EXPECT_EQ(record.GetIndex("b"), 0);
    EXPECT_EQ(record.GetIndex("a"), 1);
    EXPECT_EQ(record.GetIndex("B"), 2);
    EXPECT_EQ(record.GetIndex("ab"), 3);
    // Names are matched exactly; the trailing space is not trimmed.
    EXPECT_EQ(record.GetIndex("a "), -1);
    EXPECT_EQ(record.GetVarNames(true), (Names{"b", "a", "B", "ab"}));
    // Passing false gives byte order, not alphabetical order: 'B' (66) sorts before 'a' (97), and
    // "a" before the longer "ab".
    EXPECT_EQ(record.GetVarNames(false), (Names{"B", "a", "ab", "b"}));
    EXPECT_EQ(record.Size(), 4);
}

// A filled slot takes only its own kind or missing, while an empty slot takes any kind and gets it
// from the first value set. Each case runs by name and by index, which must behave alike.
TEST(CaseRecord, SettersCheckTheSlotKind) {
    enum Setter { kNumber, kDateTime, kText, kMissing };
    struct Case {
        const char* slot;
        Setter setter;
        bool accepted;
        ScoreValue::ValueType kindAfter;
        std::string textAfter;  // GetString of the slot afterwards
    };
    // A refused setter leaves the old value, so those rows repeat the text from Mixed(). Dates
    // count days from 1970-1-1 and print without padding: 1.0 gives 1970-1-2 and 10.0 gives
    // 1970-1-11. A missing number or date prints "Undefined", a missing string prints as empty
    // text. Missing on "e" has no row because the loop requires a value afterwards; it is checked
    // after the loop.
    const std::vector<Case> cases = {
        {"n", kNumber, true, ScoreValue::NUMERIC, "7.25"},
        {"n", kDateTime, false, ScoreValue::NUMERIC, "1.5"},
        {"n", kText, false, ScoreValue::NUMERIC, "1.5"},
        {"n", kMissing, true, ScoreValue::NUMERIC, "Undefined"},
        {"s", kNumber, false, ScoreValue::STRING, "abc"},
        {"s", kDateTime, false, ScoreValue::STRING, "abc"},
        {"s", kText, true, ScoreValue::STRING, "xyz"},
        {"s", kMissing, true, ScoreValue::STRING, ""},
        {"d", kNumber, false, ScoreValue::DATE_TIME, "1970-1-11"},
        {"d", kDateTime, true, ScoreValue::DATE_TIME, "1970-1-2"},
        {"d", kText, false, ScoreValue::DATE_TIME, "1970-1-11"},
        {"d", kMissing, true, ScoreValue::DATE_TIME, "Undefined"},
        {"e", kNumber, true, ScoreValue::NUMERIC, "7.25"},
        {"e", kDateTime, true, ScoreValue::DATE_TIME, "1970-1-2"},
        {"e", kText, true, ScoreValue::STRING, "xyz"},
    };
    for (const Case& c : cases) {
        for (const bool byIndex : {false, true}) {
            // A fresh record for each run, since an accepted setter changes the value and, for
            // "e", the kind of the slot.
            auto record = Mixed();
            const int index = record->GetIndex(c.slot);
            bool accepted = false;
            switch (c.setter) {
            case kNumber:
                accepted = byIndex ? record->SetValue(index, 7.25) : record->SetValue(c.slot, 7.25);
                break;
            case kDateTime:
                accepted = byIndex ? record->SetValue(index, 1.0, kDays1970)
                                   : record->SetValue(c.slot, 1.0, kDays1970);
                break;
            case kText:
                accepted = byIndex ? record->SetValue(index, std::string("xyz"))
                                   : record->SetValue(c.slot, std::string("xyz"));
                break;
            case kMissing:
                accepted = byIndex ? record->SetMissingValue(index) : record->SetMissingValue(c.slot);
                break;
            }
            const std::string what = std::string(c.slot) + " setter " + std::to_string(c.setter) +
                                     (byIndex ? " by index" : " by name");
            EXPECT_EQ(accepted, c.accepted) << what;
            const ScoreValue* value = record->Get(c.slot);
            // Fatal, because the checks that follow dereference the pointer.
            ASSERT_NE(value, nullptr) << what;
            EXPECT_EQ(value->GetType(), c.kindAfter) << what;
            EXPECT_EQ(value->GetString(), c.textAfter) << what;
            // Name and index must lead to the same object, not merely to equal values.
            EXPECT_EQ(record->Get(index), value) << what;
        }
    }
    auto record = Mixed();
    EXPECT_TRUE(record->SetMissingValue("n"));
    // GetDouble hands out the sentinel itself, while GetString of the same value says "Undefined".
    // Code doing arithmetic on GetDouble has to test for missing first.
    EXPECT_EQ(record->Get("n")->GetDouble(), S);
    EXPECT_TRUE(record->Get("n")->IsSystemMissingValue());
    // Missing on an empty slot creates nothing.
    EXPECT_FALSE(record->SetMissingValue("e"));
    EXPECT_EQ(record->Get("e"), nullptr);
}

TEST(CaseRecord, BadNamesAndIndexes) {
    auto record = Mixed();
    const int size = record->Size();
    // -1 is what GetIndex returns for an unknown name, so an unchecked result is refused rather
    // than used. With four slots the others are 4, the first past the end, and 9.
    for (const int index : {-1, size, size + 5}) {
        EXPECT_FALSE(record->SetValue(index, 1.0)) << index;
        EXPECT_FALSE(record->SetValue(index, 1.0, kDays1970)) << index;
        EXPECT_FALSE(record->SetValue(index, std::string("a"))) << index;
        EXPECT_FALSE(record->SetMissingValue(index)) << index;
        EXPECT_EQ(record->Get(index), nullptr) << index;
    }
    EXPECT_FALSE(record->SetValue("absent", 1.0));
    EXPECT_FALSE(record->SetValue("absent", 1.0, kDays1970));
    EXPECT_FALSE(record->SetValue("absent", std::string("a")));
    EXPECT_FALSE(record->SetMissingValue("absent"));
    EXPECT_EQ(record->Get("absent"), nullptr);
    record->Remove("absent");
    // Setters and Remove never add a name: after all the refused calls the size is still 4.
    EXPECT_EQ(record->Size(), size);
    EXPECT_EQ(record->GetIndex("absent"), -1);
}

// A vector value has no setter of its own here, and even SetMissingValue is refused, unlike for
// numbers, strings and dates. The unchanged pointer shows that the object was not replaced.
TEST(CaseRecord, VectorSlotIsLeftAlone) {
    CaseRecord record(1);
    // Owned by the record once added; the pointer is kept only for the comparison at the end.
    auto* vec = new VectorValue<int>();
    record.Add("v", vec);
    EXPECT_FALSE(record.SetValue("v", 1.0));
    EXPECT_FALSE(record.SetValue("v", std::string("a")));
    EXPECT_FALSE(record.SetValue("v", 1.0, kDays1970));
    EXPECT_FALSE(record.SetMissingValue("v"));
    EXPECT_EQ(record.Get("v"), vec);
}

TEST(CaseRecord, RemoveEmptiesTheSlotAndKeepsTheName) {
    auto record = Mixed();
    record->Remove("s");
    EXPECT_EQ(record->GetIndex("s"), 1);
    EXPECT_EQ(record->Get("s"), nullptr);
    // The emptied slot stays in the list as null, so the indexes of "d" and "e" do not move.
    EXPECT_EQ(record->GetAllValues()[1], nullptr);
    EXPECT_EQ(record->Size(), 4);
    EXPECT_EQ(record->GetVarNames(true), (Names{"n", "s", "d", "e"}));
    EXPECT_TRUE(record->SetValue("s", 1.0));  // a new value of any kind may fill it
    EXPECT_EQ(record->Get("s")->GetType(), ScoreValue::NUMERIC);
    record->Remove("s");
    // The second call meets an empty slot and must do nothing, as the value is already deleted.
    record->Remove("s");
    EXPECT_EQ(record->Get("s"), nullptr);
}

// Add on a known name changes only the value, so indexes held by callers remain valid. The old
// object is deleted, and pointers to it obtained earlier from Get must not be used again.
TEST(CaseRecord, AddOnAPresentNameReplacesTheOwnedValue) {
    CaseRecord record(2);
    record.Add("a", new NumericValue(1));
    record.Add("b", nullptr);
    // A new value per record: the replaced one is deleted (LeakSanitizer checks), the slot
    // stays where it was.
    for (int i = 0; i < 5; ++i) record.Add("a", new NumericValue(i));
    EXPECT_EQ(record.Size(), 2);
    EXPECT_EQ(record.GetIndex("a"), 0);
    EXPECT_EQ(record.Get("a")->GetDouble(), 4);
    // The same object again is kept (AddressSanitizer would see a use after free).
    ScoreValue* same = record.Get("a");
    record.Add("a", same);
    EXPECT_EQ(record.Get("a")->GetDouble(), 4);
    // Null empties the slot.
    record.Add("a", nullptr);
    EXPECT_EQ(record.Get("a"), nullptr);
    // Filling a slot that was added with null goes to the existing index 1 and appends nothing.
    record.Add("b", new StringValue("x"));
    EXPECT_EQ(record.Get(1)->GetString(), "x");
}

// Each record deletes its own values, so a copy sharing pointers with its source would delete them
// twice. Construction and assignment are both checked, with changes made on either side.
TEST(CaseRecord, CopiesCloneTheValues) {
    auto source = Mixed();
    CaseRecord copied(*source);
    CaseRecord assigned(3);
    assigned.Add("old", new NumericValue(9));  // deleted by the assignment
    assigned = *source;
    for (CaseRecord* copy : {&copied, &assigned}) {
        EXPECT_EQ(copy->GetVarNames(true), (Names{"n", "s", "d", "e"}));
        // Covers the three filled slots; "e" is null in the source and has to stay null in the
        // copies.
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(copy->Get(i), nullptr);
            EXPECT_NE(copy->Get(i), source->Get(i));
        }
        EXPECT_EQ(copy->Get("e"), nullptr);
        // Assignment replaces the names as well as the values, so nothing of the target's former
        // contents can be looked up.
        EXPECT_EQ(copy->GetIndex("old"), -1);
    }
    copied.SetValue("n", 2.0);
    EXPECT_EQ(source->Get("n")->GetDouble(), 1.5);
    source->SetValue("s", std::string("changed"));
    source->Remove("d");
    // Reading the copies after the source is destroyed shows that they hold nothing belonging to
    // it.
    source.reset();
    for (CaseRecord* copy : {&copied, &assigned}) {
        EXPECT_EQ(copy->Get("s")->GetString(), "abc");
        EXPECT_EQ(copy->Get("d")->GetString(), "1970-1-11");
    }
    // Still 1.5 although the other copy was set to 2.0: the two copies are independent of each
    // other too.
    EXPECT_EQ(assigned.Get("n")->GetDouble(), 1.5);
    CaseRecord& self = assigned;
    // Source and target are one object here. An assignment that cleared the target before cloning
    // would lose "abc".
    assigned = self;
    EXPECT_EQ(assigned.Get("s")->GetString(), "abc");
}

// Display goes by name, not by slot: the slots are b, a, c, but "a" is printed first. An empty
// slot prints its name without a value part, and a blank line ends the output.
TEST(CaseRecord, Display) {
    CaseRecord record(2);
    record.Add("b", new NumericValue(2.5));
    record.Add("a", nullptr);
    record.Add("c", new StringValue("t"));
    std::ostringstream out;
    record.Display(out);
    EXPECT_EQ(out.str(), "Start ScoreCaseRecord Display:\n"
                         "Var Name: a\n"
                         "Var Name: b; Var Value: 2.5\n"
                         "Var Name: c; Var Value: t\n"
                         "End of ScoreCaseRecord Display.\n\n");
}

}  // namespace case_record_test
