// Output field values and declarations: in-place updates that refuse a change of kind, clones
// for values handed by pointer, the map setter that deletes its old values and clones the new
// ones, copies, and a result refilled for 1,000 records without allocating.
#include "ArmedAllocationCounter.h"

#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ResultField.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace result_field_test {

using namespace AkVelmoraScore_820;

// The field is const, so the questions asked here must be answerable without changing it. An
// absent name gives a null pointer, not a new entry.
TEST(ResultField, NewFieldIsEmpty) {
    const ResultField field;
    EXPECT_EQ(field.GetResultSize(), 0);
    EXPECT_TRUE(field.GetResultFields().empty());
    EXPECT_EQ(field.GetResultValue("p"), nullptr);
    EXPECT_TRUE(field.GetMapResultValue().empty());
}

// A field emptied, copied or assigned from an empty one answers as a new one does, and an emptied
// field takes names again.
TEST(ResultField, EmptiedCopiedAndAssignedEmptyFieldsAnswerAsNewOnes) {
    ResultField filled;
    filled.SetResultValue("p", 0.5);
    // Setting an empty map is how a filled field is emptied: "p" goes, and nothing takes its
    // place.
    filled.SetMapResultValue({});
    const ResultField empty;
    const ResultField copied(empty);
    ResultField assigned;
    assigned.SetResultValue("q", std::string("a"));
    assigned = empty;
    // The three fields became empty by different routes: the map setter, the copy constructor and
    // assignment over a held value. Both names are asked for, since "p" was held by one of them
    // and "q" by another.
    for (const ResultField* field : std::vector<const ResultField*>{&filled, &copied, &assigned}) {
        EXPECT_EQ(field->GetResultSize(), 0);
        EXPECT_TRUE(field->GetResultFields().empty());
        EXPECT_EQ(field->GetResultValue("p"), nullptr);
        EXPECT_EQ(field->GetResultValue("q"), nullptr);
        EXPECT_TRUE(field->GetMapResultValue().empty());
    }
    EXPECT_TRUE(filled.SetResultValue("p", 0.25));
    ASSERT_NE(filled.GetResultValue("p"), nullptr);
    EXPECT_EQ(filled.GetResultValue("p")->GetDouble(), 0.25);
    EXPECT_EQ(filled.GetMapResultValue().size(), 1u);
    // Filling one formerly empty field must not show in another, which would happen if empty
    // fields handed out one shared map that could be written to.
    EXPECT_TRUE(empty.GetMapResultValue().empty());
}

TEST(ResultField, SettersUpdateInPlaceAndRefuseAChangeOfKind) {
    ResultField field;
    EXPECT_TRUE(field.SetResultValue("p", 0.25));
    ScoreValue* first = field.GetResultValue("p");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(field.SetResultValue("p", 0.75));
    // The address is compared as well as the number: a caller that kept the pointer from the first
    // call must still see the current value through it.
    EXPECT_EQ(field.GetResultValue("p"), first);
    EXPECT_EQ(first->GetDouble(), 0.75);
    EXPECT_EQ(field.GetResultSize(), 1);

    // A text offered for a numeric value is refused both directly and by pointer. The setter
    // answers false, and the held object and its 0.75 stay as they were.
    EXPECT_FALSE(field.SetResultValue("p", std::string("x")));
    const StringValue text("x");
    EXPECT_FALSE(field.SetResultValue("p", &text));
    EXPECT_EQ(field.GetResultValue("p"), first);
    EXPECT_EQ(first->GetDouble(), 0.75);

    EXPECT_TRUE(field.SetResultValue("q", std::string("x")));
    ScoreValue* q = field.GetResultValue("q");
    EXPECT_FALSE(field.SetResultValue("q", 1.0));
    // The text outgrows the string's inline storage, so its characters may move to the heap, yet
    // the value object that holds the string must keep its address.
    EXPECT_TRUE(field.SetResultValue("q", std::string("longer than any small-string buffer")));
    EXPECT_EQ(field.GetResultValue("q"), q);
    EXPECT_EQ(q->GetString(), "longer than any small-string buffer");

    // By pointer: the held value takes the number or text; the caller keeps its value.
    const NumericValue number(3.5);
    EXPECT_TRUE(field.SetResultValue("p", &number));
    EXPECT_EQ(field.GetResultValue("p"), first);
    EXPECT_EQ(first->GetDouble(), 3.5);
    const StringValue other("y");
    EXPECT_TRUE(field.SetResultValue("q", &other));
    EXPECT_EQ(field.GetResultValue("q"), q);
    EXPECT_EQ(q->GetString(), "y");
    // A null pointer is refused for a present name and for an absent one, and the refusal adds no
    // entry. The size therefore stays 2, for "p" and "q". AddResultField differs: it accepts null
    // and records the name.
    EXPECT_FALSE(field.SetResultValue("q", static_cast<const ScoreValue*>(nullptr)));
    EXPECT_FALSE(field.SetResultValue("new", static_cast<const ScoreValue*>(nullptr)));
    EXPECT_EQ(field.GetResultValue("new"), nullptr);
    EXPECT_EQ(field.GetResultSize(), 2);
}

TEST(ResultField, DateTimeValuesAreClonedOnceAndNeverUpdated) {
    ResultField field;
    const DateTimeValue first(86400.0, ScoreDictVar::DT_DATE);
    EXPECT_TRUE(field.SetResultValue("d", &first));
    ScoreValue* held = field.GetResultValue("d");
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, &first);
    EXPECT_EQ(held->GetType(), ScoreValue::DATE_TIME);
    const DateTimeValue second(2 * 86400.0, ScoreDictVar::DT_DATE);
    // The two dates must differ, or the later check that the held value did not change would pass
    // even after an overwrite.
    ASSERT_NE(second.GetDouble(), first.GetDouble());
    // The kind matches here, unlike in the refusals for numbers and texts, but a held date-time
    // value is still not replaced or written to.
    EXPECT_FALSE(field.SetResultValue("d", &second));
    EXPECT_EQ(field.GetResultValue("d"), held);
    EXPECT_EQ(held->GetDouble(), first.GetDouble());
    // The numeric setter refuses a date-time value although it derives from a number.
    EXPECT_FALSE(field.SetResultValue("d", 5.0));
    EXPECT_EQ(held->GetDouble(), first.GetDouble());
}

TEST(ResultField, NullValuesAreFilledByTheSetters) {
    ResultField field;
    field.AddResultField("n", nullptr);
    field.AddResultField("s", nullptr);
    field.AddResultField("v", nullptr);
    // Names with a null value count towards the size although GetResultValue answers null for
    // them, so a null answer alone does not tell an absent name from an empty one.
    EXPECT_EQ(field.GetResultSize(), 3);
    EXPECT_EQ(field.GetResultValue("n"), nullptr);
    EXPECT_TRUE(field.SetResultValue("n", 2.0));
    EXPECT_TRUE(field.SetResultValue("s", std::string("t")));
    const NumericValue value(9.0);
    EXPECT_TRUE(field.SetResultValue("v", &value));
    EXPECT_EQ(field.GetResultValue("n")->GetDouble(), 2.0);
    EXPECT_EQ(field.GetResultValue("s")->GetString(), "t");
    // Filling a null entry by pointer stores a clone, so the local value remains the caller's.
    EXPECT_NE(field.GetResultValue("v"), &value);
    EXPECT_EQ(field.GetResultValue("v")->GetDouble(), 9.0);
}

TEST(ResultField, AddOnAPresentNameLeavesTheValueWithTheCaller) {
    ResultField field;
    // AddResultField stores the very pointer it is given and the field takes ownership, hence the
    // plain new. SetResultValue with a pointer clones instead.
    auto* kept = new NumericValue(1.0);
    field.AddResultField("p", kept);
    EXPECT_EQ(field.GetResultValue("p"), kept);
    auto refused = std::make_unique<NumericValue>(2.0);
    // The name is taken, so ownership stays with the unique_ptr. If the field kept this pointer
    // too, the value would be deleted twice.
    field.AddResultField("p", refused.get());
    EXPECT_EQ(field.GetResultValue("p"), kept);
    EXPECT_EQ(refused->GetDouble(), 2.0);  // still alive and the caller's (unique_ptr frees it)
}

TEST(ResultField, NamesInByteOrderAndTypeZero) {
    ResultField field;
    for (const char* name : {"b", "a", "c", "B"}) field.SetResultValue(name, 1.0);
    // Upper-case letters have smaller byte values than lower-case ones, so "B" (66) comes before
    // "a" (97), whatever the order of insertion.
    EXPECT_EQ(field.GetResultFields(), (std::vector<std::string>{"B", "a", "b", "c"}));
    EXPECT_EQ(field.GetResultType("a"), 0);
    // An absent name gives 0 just as a present one does, so the type cannot be used to test for
    // presence.
    EXPECT_EQ(field.GetResultType("absent"), 0);
}

TEST(ResultField, MapSetterDeletesOldValuesAndStoresClones) {
    ResultField field;
    field.SetResultValue("old", 1.0);
    NumericValue p(0.5);
    StringValue label("yes");
    // The map points at local objects that the field must not own. Cloning is needed here, because
    // deleting these addresses later would be invalid. The null entry keeps its name and stays
    // null.
    const ScoreResultField::ValueMap given{{"p", &p}, {"label", &label}, {"none", nullptr}};
    field.SetMapResultValue(given);
    EXPECT_EQ(field.GetResultFields(), (std::vector<std::string>{"label", "none", "p"}));
    ASSERT_NE(field.GetResultValue("p"), nullptr);
    EXPECT_NE(field.GetResultValue("p"), &p);
    EXPECT_EQ(field.GetResultValue("p")->GetDouble(), 0.5);
    EXPECT_EQ(field.GetResultValue("label")->GetString(), "yes");
    EXPECT_EQ(field.GetResultValue("none"), nullptr);
    // Changing the original after the call shows that the field holds its own 0.5 and does not
    // read through the caller's pointer.
    p.SetDoubleValue(0.9);
    EXPECT_EQ(field.GetResultValue("p")->GetDouble(), 0.5);

    // Its own map handed back: the values are cloned before the old ones go.
    field.SetMapResultValue(field.GetMapResultValue());
    EXPECT_EQ(field.GetResultValue("label")->GetString(), "yes");
    EXPECT_EQ(field.GetResultSize(), 3);
}

TEST(ResultField, CopiesAreIndependent) {
    auto source = std::make_unique<ResultField>();
    source->SetResultValue("p", 0.5);
    source->SetResultValue("s", std::string("a"));
    ResultField copy(*source);
    ResultField assigned;
    assigned.SetResultValue("stale", 1.0);
    assigned = *source;
    // The source is changed and then destroyed before the copies are read. Copies sharing its
    // values would show 0.1 or read freed memory instead of giving 0.5.
    source->SetResultValue("p", 0.1);
    source.reset();
    for (const ResultField* field : {&copy, &assigned}) {
        EXPECT_EQ(field->GetResultFields(), (std::vector<std::string>{"p", "s"}));
        EXPECT_EQ(field->GetResultValue("p")->GetDouble(), 0.5);
        EXPECT_EQ(field->GetResultValue("s")->GetString(), "a");
    }
    EXPECT_NE(copy.GetResultValue("p"), assigned.GetResultValue("p"));
}

TEST(ResultField, RefillingForManyRecordsAllocatesOnlyForTheFirst) {
    constexpr int kRecords = 1000;
    // Names, class texts and the two values are built before the loop, so their own construction
    // stays out of the counts.
    const std::vector<std::string> names{"$R-class", "$RC-class", "$RP-setosa", "$RP-versicolor"};
    std::vector<std::string> classes{"setosa", "versicolor", "virginica"};
    const NumericValue confidence(0.5);
    const StringValue shortText("abc");
    ResultField field;
    long firstRecord = 0;
    long laterRecords = 0;
    for (int r = 0; r < kRecords; ++r) {
        AllocationCounting::ArmedCounter counter;
        // The class cycles setosa, versicolor, virginica, so the held text changes length between
        // records. A text too long for the string's inline storage could allocate when it first
        // replaces a shorter one.
        EXPECT_TRUE(field.SetResultValue(names[0], classes[static_cast<size_t>(r % 3)]));
        EXPECT_TRUE(field.SetResultValue(names[1], &confidence));
        EXPECT_TRUE(field.SetResultValue(names[2], r / 1000.0));
        EXPECT_TRUE(field.SetResultValue(names[3], &shortText));
        (r == 0 ? firstRecord : laterRecords) += counter.Count();
    }
    // A count above zero for the first record shows that the counter really sees allocations;
    // without it the zero for later records would prove little.
    EXPECT_GT(firstRecord, 0);
    EXPECT_EQ(laterRecords, 0);
    // The last record has r = 999, so 0.999 must be held: the refills did write their values and
    // were not merely skipped cheaply.
    EXPECT_EQ(field.GetResultValue(names[2])->GetDouble(), (kRecords - 1) / 1000.0);
}

TEST(ResultField, LayoutIsRenewedWhenHeldValuesChangeAndOnlyThen) {
    ResultField field;
    std::vector<std::uint64_t> seen{field.GetLayout()};
    auto renewed = [&seen](const ResultField& f) {
        // The layout is compared with every one recorded so far, not just the last, so returning
        // to an earlier number or borrowing another field's number counts as not renewed.
        const bool fresh = std::find(seen.begin(), seen.end(), f.GetLayout()) == seen.end();
        seen.push_back(f.GetLayout());
        return fresh;
    };
    EXPECT_TRUE(field.SetResultValue("p", 0.25));
    EXPECT_TRUE(renewed(field));  // a name added
    const std::uint64_t filled = field.GetLayout();
    EXPECT_TRUE(field.SetResultValue("p", 0.5));
    EXPECT_FALSE(field.SetResultValue("p", std::string("text")));
    const NumericValue number(0.75);
    EXPECT_TRUE(field.SetResultValue("p", &number));
    EXPECT_EQ(field.GetLayout(), filled);  // written in place or refused
    field.AddResultField("p", nullptr);
    EXPECT_EQ(field.GetLayout(), filled);  // a present name: nothing added
    field.AddResultField("q", nullptr);
    EXPECT_TRUE(renewed(field));
    EXPECT_TRUE(field.SetResultValue("q", std::string("abc")));
    EXPECT_TRUE(renewed(field));  // a null value filled
    const ResultField copy(field);
    // The copy holds the same names but its own value objects, so it needs a layout of its own.
    EXPECT_TRUE(renewed(copy));
    field.SetMapResultValue(copy.GetMapResultValue());
    EXPECT_TRUE(renewed(field));
    ResultField other;
    EXPECT_TRUE(renewed(other));
    other = field;
    // Assignment must not carry the source's layout along: two fields with different value objects
    // would then look like one.
    EXPECT_TRUE(renewed(other));
}

TEST(ResultVar, FeatureTravelsWithCopies) {
    ResultVar var("p", ScoreDictVar::kNUMERIC_VAR);
    EXPECT_EQ(var.GetFeature(), ScoreResultField::RF_NONE);
    var.SetFeature(ScoreResultField::RF_PROBABILITY);
    var.SetMLevel(ScoreDictVar::NOMINAL);
    var.SetDefValue(new NumericValue(1.0));
    std::unique_ptr<ScoreDictVar> clone(var.Clone());
    // Clone returns the base type, and the cast checks that the object behind it is still a
    // ResultVar; a plain base copy would have lost the feature.
    const auto* cloned = dynamic_cast<const ResultVar*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetName(), "p");
    EXPECT_EQ(cloned->GetVarType(), ScoreDictVar::kNUMERIC_VAR);
    EXPECT_EQ(cloned->GetMLevel(), ScoreDictVar::NOMINAL);
    EXPECT_EQ(cloned->GetFeature(), ScoreResultField::RF_PROBABILITY);
    ASSERT_NE(cloned->GetDefValue(), nullptr);
    // The clone must have its own default value, not the pointer held by the original.
    EXPECT_NE(cloned->GetDefValue(), var.GetDefValue());

    ResultVar assigned("q", ScoreDictVar::STRING_VAR);
    assigned = var;
    EXPECT_EQ(assigned.GetName(), "p");
    EXPECT_EQ(assigned.GetFeature(), ScoreResultField::RF_PROBABILITY);
    ResultVar& same = assigned;
    // Assigning a variable to itself, here through a reference, must leave its contents intact.
    assigned = same;
    EXPECT_EQ(assigned.GetFeature(), ScoreResultField::RF_PROBABILITY);
    assigned.SetFeature(static_cast<ScoreResultField::ResultFeature>(99));  // no check
    EXPECT_EQ(assigned.GetFeature(), 99);
}

}  // namespace result_field_test
