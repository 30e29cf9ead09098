// The transformation dictionary: set-up of the derived record, passes over records, computed
// flags (including indexes outside the flags), storing values of every kind, evaluation order
// and references between derived fields, copies and Clone.
#include "pmmlcore/ApplyNodeStats.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/FunctionTreeImp.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace transformation_dictionary_test {

using namespace AkVelmoraScore_820;

using TD = TransformationDictionary;

const double S = NumericValue::GetSysmisValue();

// A derived field of the given type that copies the record's field source.
TransformVar* FieldRef(const std::string& name, const std::string& source,
                       ScoreDictVar::VariableType type = ScoreDictVar::kNUMERIC_VAR) {
    // The constructor is given the numeric type and SetVarType then replaces it, so the requested
    // type has to be set before the field is filed: set-up picks the kind of each slot's initial
    // value from the field's type.
    auto* var = new TransformVar(name, ScoreDictVar::kNUMERIC_VAR);
    var->SetVarType(type);
    var->AddFieldNameAndTransExpression(source, TD::TE_FIELD_REF);
    return var;
}

// A derived field computing 2 * source + 1 (a NormContinuous line without outliers).
TransformVar* Line(const std::string& name, const std::string& source) {
    auto* var = new TransformVar(name, ScoreDictVar::kNUMERIC_VAR);
    var->AddFieldNameAndTransExpression(source, TD::TE_NORM_CONTINUOUS);
    // Both points lie on the same line: the slope is (2e9 + 1 - (-2e9 + 1)) / (1e9 - (-1e9)) = 2
    // and the value at 0 is 1. The inputs used here stay far inside the range, so x = 3 gives 7.
    // AddNormInfo is handed the same slope and intercept, so a change to the line has to be made
    // in both places.
    var->AddLinearNorm(-1e9, -2e9 + 1);
    var->AddLinearNorm(1e9, 2e9 + 1);
    var->AddNormInfo(2, 1);
    return var;
}

// Filing takes two steps: AddVar makes the field known by name, and AddDerievedVarName puts it
// into the evaluation order. A field that gets only the first step has no slot in the derived
// record. Calls must come before SetUpDerivedCaseRecord for the field to get a slot. A failing
// ASSERT_TRUE leaves this helper only; the calling test goes on.
void File(TransformationDictionary& dictionary, TransformVar* var) {
    const std::string name = var->GetName();
    ASSERT_TRUE(dictionary.AddVar(name, var));
    dictionary.AddDerievedVarName(name);
}

// The data dictionary (numeric x, string t) and a record holding both.
struct Data {
    // The dictionary describes the fields by type, while the record holds one value object for
    // each of them, which Row overwrites in place. Both are needed for a pass.
    BaseDictionary dictionary;
    CaseRecord record;

    Data() {
        dictionary.AddVar("x", new DictVar("x", ScoreDictVar::kNUMERIC_VAR));
        dictionary.AddVar("t", new DictVar("t", ScoreDictVar::STRING_VAR));
        // The starting values fix the kind of each entry: Row later sets a number into x and a
        // text into t.
        record.Add("x", new NumericValue(0));
        record.Add("t", new StringValue(""));
    }

    // Each call returns the address of the same record, so a pointer from an earlier call shows
    // the newest values. Leaving out t sets the text back to empty; it doesn't keep the previous
    // one.
    const ScoreCaseRecord* Row(double x, const std::string& t = "") {
        EXPECT_TRUE(record.SetValue("x", x));
        EXPECT_TRUE(record.SetValue("t", t));
        return &record;
    }
};

// A missing value is reported with EXPECT because gtest's ASSERT macros can't be used in a
// function that returns a value. The -999 avoids following the null pointer and matches none of
// the results the tests expect.
double Stored(const TransformationDictionary& dictionary, const std::string& name) {
    const ScoreValue* value = dictionary.GetVarValue(name);
    EXPECT_NE(value, nullptr) << name;
    return value != nullptr ? value->GetDouble() : -999;
}

// ---- set-up -----------------------------------------------------------------------------------

TEST(TransformationDictionaryTest, EmptyDictionaryGivesAnEmptyDerivedRecord) {
    TransformationDictionary dictionary;
    Data data;
    EXPECT_EQ(dictionary.GetValuesForDerivedVars(nullptr, &data.dictionary), nullptr);
    // Without set-up there is no derived record to fill, so even a real input record gets null.
    // After set-up the answer is a record with no entries, which callers can tell apart from null.
    EXPECT_EQ(dictionary.GetValuesForDerivedVars(data.Row(1), &data.dictionary), nullptr);
    dictionary.SetUpDerivedCaseRecord();
    const ScoreCaseRecord* derived = dictionary.GetValuesForDerivedVars(data.Row(1), &data.dictionary);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->Size(), 0);
}

TEST(TransformationDictionaryTest, SetUpGivesEachFieldASlotOnce) {
    TransformationDictionary dictionary;
    File(dictionary, FieldRef("b", "x"));
    File(dictionary, FieldRef("a", "x"));
    dictionary.AddDerievedVarName("b"); // a name listed twice keeps its first slot
    dictionary.SetUpDerivedCaseRecord();
    // Null for both arguments is enough to fetch the derived record, since nothing is evaluated
    // without an input record.
    ScoreCaseRecord* derived = dictionary.GetValuesForDerivedVars(nullptr, nullptr);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->Size(), 2);
    // The slots follow the order of listing, not the alphabet: b gets index 0 and a gets index 1.
    // The repeated b adds no third slot and doesn't move the first one.
    EXPECT_EQ(derived->GetVarNames(true), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(dictionary.GetVar("b")->GetValueIndex(), 0);
    EXPECT_EQ(dictionary.GetVar("a")->GetValueIndex(), 1);
    // A second set-up changes nothing.
    dictionary.SetUpDerivedCaseRecord();
    // Comparing addresses shows that the record is kept and not rebuilt, so a pointer fetched
    // before the second set-up still refers to the record that later passes fill.
    EXPECT_EQ(dictionary.GetValuesForDerivedVars(nullptr, nullptr), derived);

    Data data;
    dictionary.GetValuesForDerivedVars(data.Row(4), &data.dictionary);
    EXPECT_EQ(Stored(dictionary, "b"), 4);
    EXPECT_EQ(Stored(dictionary, "a"), 4);
}

TEST(TransformationDictionaryTest, InitialValuesFollowTheFieldTypes) {
    TransformationDictionary dictionary;
    File(dictionary, FieldRef("n", "x", ScoreDictVar::kNUMERIC_VAR));
    File(dictionary, FieldRef("d", "x", ScoreDictVar::DATE_TIME_VAR));
    dictionary.SetUpDerivedCaseRecord();
    // No pass has run yet, so this is the value that set-up itself placed in the slot. The
    // date-time field is given a value of its own class, since later stores depend on the kind of
    // value already in the slot.
    const ScoreValue* number = dictionary.GetVarValue("n");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetType(), ScoreValue::NUMERIC);
    EXPECT_TRUE(number->IsSystemMissingValue());
    const auto* date = dynamic_cast<const DateTimeValue*>(dictionary.GetVarValue("d"));
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(date->IsSystemMissingValue());
    EXPECT_EQ(date->GetDateTimeType(), DateTimeValue::DTV_DATE_TIME);
    // An unknown name answers null, which differs from a known field whose value is missing.
    EXPECT_EQ(dictionary.GetVarValue("none"), nullptr);
}

// The initial value of a string slot is the empty text, not a default StringValue's 255 NUL
// bytes.
TEST(TransformationDictionaryTest, InitialValueOfAStringFieldIsTheEmptyText) {
    TransformationDictionary dictionary;
    File(dictionary, FieldRef("s", "t", ScoreDictVar::STRING_VAR));
    dictionary.SetUpDerivedCaseRecord();
    const ScoreValue* text = dictionary.GetVarValue("s");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetType(), ScoreValue::STRING);
    EXPECT_EQ(text->GetString(), "");
}

// ---- passes -------------------------------------------------------------------------------------

TEST(TransformationDictionaryTest, EveryPassRecomputesEveryField) {
    TransformationDictionary dictionary;
    File(dictionary, Line("y", "x"));
    File(dictionary, FieldRef("s", "t", ScoreDictVar::STRING_VAR));
    dictionary.SetUpDerivedCaseRecord();
    Data data;
    for (double x : {1.0, 5.0, -2.5}) {
        // The cast cuts toward zero, so the texts are t1, t5 and t-2, and y becomes 3, 11 and -4.
        // All results differ from one pass to the next, so a value left over from the previous
        // pass would be noticed.
        const std::string t = "t" + std::to_string(static_cast<int>(x));
        const ScoreCaseRecord* derived = dictionary.GetValuesForDerivedVars(data.Row(x, t), &data.dictionary);
        EXPECT_EQ(derived->Get("y")->GetDouble(), 2 * x + 1);
        EXPECT_EQ(derived->Get("s")->GetString(), t);
    }
}

TEST(TransformationDictionaryTest, NullRecordReturnsThePreviousValuesWithoutEvaluating) {
    TransformationDictionary dictionary;
    File(dictionary, Line("y", "x"));
    dictionary.SetUpDerivedCaseRecord();
    Data data;
    const ScoreCaseRecord* first = dictionary.GetValuesForDerivedVars(data.Row(3), &data.dictionary);
    // The shared record now holds x = 10, but it isn't handed to the next call. The stored y
    // therefore stays at 2 * 3 + 1 = 7; an evaluation would have given 21.
    data.Row(10);
    const ScoreCaseRecord* again = dictionary.GetValuesForDerivedVars(nullptr, &data.dictionary);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->Get("y")->GetDouble(), 7);
    // The call with a null record doesn't clear the flags either, so the field still counts as
    // computed from the earlier pass.
    EXPECT_TRUE(dictionary.IsVarValueComputed(dictionary.GetVar("y")));
}

TEST(TransformationDictionaryTest, ComputedFlagsClearedByResetAndSetByStoring) {
    TransformationDictionary dictionary;
    File(dictionary, Line("y", "x"));
    File(dictionary, FieldRef("z", "x"));
    dictionary.SetUpDerivedCaseRecord();
    const ScoreDictVar* y = dictionary.GetVar("y");
    const ScoreDictVar* z = dictionary.GetVar("z");
    Data data;
    dictionary.GetValuesForDerivedVars(data.Row(1), &data.dictionary);
    EXPECT_TRUE(dictionary.IsVarValueComputed(y));
    EXPECT_TRUE(dictionary.IsVarValueComputed(z));
    dictionary.Reset();
    EXPECT_FALSE(dictionary.IsVarValueComputed(y));
    EXPECT_FALSE(dictionary.IsVarValueComputed(z));
    // Storing sets the flag of the field passed in and no other, which is why z stays unflagged.
    // The 42 replaces the 3 that the pass had computed for x = 1.
    dictionary.AddVarCaseValue(y, "y", 42.0);
    EXPECT_TRUE(dictionary.IsVarValueComputed(y));
    EXPECT_FALSE(dictionary.IsVarValueComputed(z));
    EXPECT_EQ(Stored(dictionary, "y"), 42);
    EXPECT_FALSE(dictionary.IsVarValueComputed(nullptr));
}

// Fields declared B, A with A referring to B, and A, B: a field reference computes its source
// again, with the same value, whichever comes first.
TEST(TransformationDictionaryTest, FieldRefToAnotherDerivedFieldInEitherOrder) {
    for (bool sourceFirst : {true, false}) {
        TransformationDictionary dictionary;
        // Exactly one of the two conditional calls runs, so b is filed either before or after a,
        // and the evaluation order follows.
        if (sourceFirst) File(dictionary, Line("b", "x"));
        File(dictionary, FieldRef("a", "b"));
        if (!sourceFirst) File(dictionary, Line("b", "x"));
        dictionary.SetUpDerivedCaseRecord();
        Data data;
        // The second row matters when a comes first. For x = 2 both fields are 5; for x = -4 they
        // must be -7, whereas an a that read b's slot before b was evaluated would still show 5.
        for (double x : {2.0, -4.0}) {
            dictionary.GetValuesForDerivedVars(data.Row(x), &data.dictionary);
            EXPECT_EQ(Stored(dictionary, "a"), 2 * x + 1) << "source first " << sourceFirst;
            EXPECT_EQ(Stored(dictionary, "b"), 2 * x + 1) << "source first " << sourceFirst;
        }
    }
}

// An Apply field computing "+"(source, 0): the walk's reference to source.
TransformVar* PlusZero(const std::string& name, const std::string& source) {
    // The tree has a plus node at the root and two leaves inserted as arguments 0 and 1: a
    // parameter naming the source and the constant 0. Adding 0 leaves the source value unchanged,
    // so tests can compare the result directly with the field referred to.
    auto* root = new FunctionTreeImp(true);
    ApplyNodeStats stats;
    stats.SetNodeID("0");
    stats.SetTransformFunction(TransformFunctionCodes::TF_PLUS);
    root->SetNodeStats(stats);
    auto* field = new FunctionTreeImp(false);
    ApplyNodeStats fieldStats;
    fieldStats.SetNodeID("1");
    fieldStats.SetParameterName(source);
    field->SetNodeStats(fieldStats);
    root->Insert(field, 0);
    auto* zero = new FunctionTreeImp(false);
    ApplyNodeStats zeroStats;
    zeroStats.SetNodeID("2");
    zeroStats.SetConstNode(true);
    zeroStats.SetValue(new NumericValue(0));
    zero->SetNodeStats(zeroStats);
    root->Insert(zero, 1);
    auto* var = new TransformVar(name, ScoreDictVar::kNUMERIC_VAR);
    // The field name is empty because the source is named by the parameter leaf inside the tree.
    // The tree still has to be attached with SetRoot, as the expression kind alone says nothing of
    // what to compute.
    var->AddFieldNameAndTransExpression("", TD::TE_APPLY);
    var->SetRoot(root);
    return var;
}

// An Apply reference to a derived field reads the value the pass stored while the field is
// flagged and computes it otherwise; a field reference always computes it again.
TEST(TransformationDictionaryTest, ApplyReadsTheStoredValueOfAFlaggedField) {
    TransformationDictionary dictionary;
    File(dictionary, Line("b", "x"));
    File(dictionary, PlusZero("applyRef", "b"));
    File(dictionary, FieldRef("fieldRef", "b"));
    dictionary.SetUpDerivedCaseRecord();
    Data data;
    dictionary.GetValuesForDerivedVars(data.Row(1), &data.dictionary);
    EXPECT_EQ(Stored(dictionary, "applyRef"), 3);
    EXPECT_EQ(Stored(dictionary, "fieldRef"), 3);

    // Outside a pass, on another record: b is still flagged with the value 3 of the last pass.
    auto* applyRef = dynamic_cast<TransformVar*>(dictionary.GetVar("applyRef"));
    auto* fieldRef = dynamic_cast<TransformVar*>(dictionary.GetVar("fieldRef"));
    // For this record b would be 2 * 5 + 1 = 11, while the pass stored 3 for x = 1. A result of 3
    // thus comes from the slot and 11 from a fresh computation.
    const ScoreCaseRecord* other = data.Row(5);
    EXPECT_EQ(applyRef->GetTransformedValue(other, &data.dictionary, &dictionary)->GetDouble(), 3);
    EXPECT_EQ(fieldRef->GetTransformedValue(other, &data.dictionary, &dictionary)->GetDouble(), 11);
    // Clearing the flags is what makes the Apply reference compute b again. Code that evaluates
    // fields outside a pass on a new record must do this first, or it gets values of the last
    // pass.
    dictionary.Reset();
    EXPECT_EQ(applyRef->GetTransformedValue(other, &data.dictionary, &dictionary)->GetDouble(), 11);
    // The stored value itself is not changed outside a pass.
    EXPECT_EQ(Stored(dictionary, "b"), 3);
}

// References to derived fields that are not (yet) stored in the pass: a later field, a field
// outside the evaluation order, a field added after set-up. Each is computed on the spot.
TEST(TransformationDictionaryTest, ApplyComputesUnflaggedDerivedFieldsOnTheSpot) {
    TransformationDictionary dictionary;
    // This field stands before its source in the order, so when its turn comes the source has no
    // value from the current pass.
    File(dictionary, PlusZero("early", "later"));
    File(dictionary, Line("later", "x"));
    File(dictionary, PlusZero("unlisted", "hidden"));
    // Filed with AddVar alone, the field can be found by name but takes no part in the passes: it
    // has no slot and is never flagged here.
    ASSERT_TRUE(dictionary.AddVar("hidden", Line("hidden", "x")));
    dictionary.SetUpDerivedCaseRecord();
    File(dictionary, PlusZero("afterSetUp", "added"));
    ASSERT_TRUE(dictionary.AddVar("added", Line("added", "x")));
    Data data;
    // Two rows show that a pass starts with cleared flags. The first row gives 5 for x = 2 and
    // leaves the field named later flagged; if that flag survived, early would read 5 again in the
    // second row instead of -5.
    for (double x : {2.0, -3.0}) {
        dictionary.GetValuesForDerivedVars(data.Row(x), &data.dictionary);
        EXPECT_EQ(Stored(dictionary, "early"), 2 * x + 1);
        EXPECT_EQ(Stored(dictionary, "later"), 2 * x + 1);
        EXPECT_EQ(Stored(dictionary, "unlisted"), 2 * x + 1);
        EXPECT_EQ(dictionary.GetVarValue("afterSetUp"), nullptr); // no slot after set-up
        EXPECT_FALSE(dictionary.IsVarValueComputed(dictionary.GetVar("afterSetUp")));
        EXPECT_FALSE(dictionary.IsVarValueComputed(dictionary.GetVar("hidden")));
        auto* afterSetUp = dynamic_cast<TransformVar*>(dictionary.GetVar("afterSetUp"));
        // The record was filled by Row earlier in this round, so evaluating the field directly
        // sees the same x as the pass. This is the only way to get its value, as it has no slot to
        // read.
        EXPECT_EQ(afterSetUp->GetTransformedValue(&data.record, &data.dictionary, &dictionary)->GetDouble(), 2 * x + 1);
    }
}

// A value that the record itself carries under a derived field's name wins over the field.
TEST(TransformationDictionaryTest, ValueCarriedByTheRecordWins) {
    TransformationDictionary dictionary;
    File(dictionary, Line("b", "x"));
    File(dictionary, PlusZero("applyRef", "b"));
    File(dictionary, FieldRef("fieldRef", "b"));
    dictionary.SetUpDerivedCaseRecord();
    Data data;
    // The record now carries its own b = 100, a name that is also a derived field.
    data.record.Add("b", new NumericValue(100));
    dictionary.GetValuesForDerivedVars(data.Row(1), &data.dictionary);
    // The field's own slot is still computed from x, giving 2 * 1 + 1 = 3. Only the references
    // take 100, and the Apply reference does so although b was evaluated earlier in the same pass
    // and is flagged by then.
    EXPECT_EQ(Stored(dictionary, "b"), 3);
    EXPECT_EQ(Stored(dictionary, "applyRef"), 100);
    EXPECT_EQ(Stored(dictionary, "fieldRef"), 100);
}

TEST(TransformationDictionaryTest, NamesWithoutAFieldAreSkipped) {
    TransformationDictionary dictionary;
    File(dictionary, Line("y", "x"));
    File(dictionary, FieldRef("gone", "x"));
    // The name is listed but no field is filed under it, so set-up has nothing to make a slot from
    // and the record answers -1 for its index.
    dictionary.AddDerievedVarName("never");
    dictionary.SetUpDerivedCaseRecord();
    // The field is removed after set-up on purpose: its name is still in the evaluation order, and
    // the pass has to step over it and go on evaluating the rest.
    ASSERT_TRUE(dictionary.RemoveVar("gone"));
    Data data;
    const ScoreCaseRecord* derived = dictionary.GetValuesForDerivedVars(data.Row(2), &data.dictionary);
    EXPECT_EQ(derived->Get("y")->GetDouble(), 5);
    EXPECT_EQ(derived->GetIndex("never"), -1);
}

// ---- computed flags outside the flags and storing without a derived record ----------------------

// A field whose value index does not address a flag is never computed, and storing for it sets
// no flag (nor any other field's).
TEST(TransformationDictionaryTest, ValueIndexOutsideTheFlagsIsNeverComputed) {
    struct Case {
        const char* what;
        int valueIndex;   // forced after set-up unless kKeep
        bool addAfterSetUp;
        bool listed;      // appended to the evaluation order
    };
    // The marker must differ from every index forced below (7, 2 and -5) and from -1, the index of
    // a field that set-up hasn't numbered.
    constexpr int kKeep = -100;
    const std::vector<Case> cases = {
        {"added after set-up, listed", kKeep, true, true},
        {"added after set-up, not listed", kKeep, true, false},
        {"added before set-up, not listed", kKeep, false, false},
        {"index past the flags", 7, false, false},
        {"index equal to the flag count", 2, false, false},
        {"negative index", -5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransformationDictionary dictionary;
        // These two fields take slots 0 and 1, so there are two flags. Index 2 is the first one
        // past the end, the boundary an off-by-one check would let through.
        File(dictionary, Line("y", "x"));
        File(dictionary, FieldRef("z", "x"));
        auto* extra = FieldRef("extra", "x");
        auto addExtra = [&] {
            // The assertion leaves only the lambda when it fails. The raw pointer stays in use
            // after AddVar, because the test goes on to change and query the same object.
            ASSERT_TRUE(dictionary.AddVar("extra", extra));
            if (c.listed) dictionary.AddDerievedVarName("extra");
        };
        if (!c.addAfterSetUp) addExtra();
        dictionary.SetUpDerivedCaseRecord();
        if (c.addAfterSetUp) addExtra();
        // The index is forced after set-up, so that set-up can't overwrite it.
        if (c.valueIndex != kKeep) extra->SetValueIndex(c.valueIndex);
        EXPECT_FALSE(dictionary.IsVarValueComputed(extra));

        Data data;
        const ScoreCaseRecord* derived = dictionary.GetValuesForDerivedVars(data.Row(3), &data.dictionary);
        EXPECT_EQ(derived->Get("y")->GetDouble(), 7);
        EXPECT_EQ(derived->Get("z")->GetDouble(), 3);
        // Even when the extra field is listed, evaluating it adds no entry to the derived record;
        // only set-up creates slots.
        EXPECT_EQ(derived->Size(), 2);
        EXPECT_FALSE(dictionary.IsVarValueComputed(extra));

        // The pass has flagged y and z. Clearing those flags first means that a flag found set at
        // the end of the round could only come from the stores below.
        dictionary.Reset();
        // Stored under another field's name, the value lands in that slot; no flag is set.
        dictionary.AddVarCaseValue(extra, "z", 11.0);
        // There is no slot called extra, so this value goes nowhere. The next store, through the
        // overload taking a value object, replaces the 11 in z with 13.
        dictionary.AddVarCaseValue(extra, "extra", 12.0);
        const NumericValue number(13);
        dictionary.AddVarCaseValue(extra, "z", &number);
        EXPECT_EQ(Stored(dictionary, "z"), 13);
        EXPECT_FALSE(dictionary.IsVarValueComputed(extra));
        EXPECT_FALSE(dictionary.IsVarValueComputed(dictionary.GetVar("y")));
        EXPECT_FALSE(dictionary.IsVarValueComputed(dictionary.GetVar("z")));
    }
}

TEST(TransformationDictionaryTest, StoringBeforeSetUpStoresNothing) {
    TransformationDictionary dictionary;
    File(dictionary, FieldRef("y", "x"));
    const ScoreDictVar* y = dictionary.GetVar("y");
    EXPECT_EQ(y->GetValueIndex(), -1);
    EXPECT_FALSE(dictionary.IsVarValueComputed(y));
    const NumericValue number(1);
    const StringValue text("a");
    const DateTimeValue date(86400.0, DateTimeValue::DTV_DATE);
    // Each overload is called in turn, since each has to cope with a derived record that doesn't
    // exist yet. The cast on the null pointer selects the overload for value objects.
    dictionary.AddVarCaseValue(y, "y", 1.0);
    dictionary.AddVarCaseValue(y, "y", 86400.0, DateTimeValue::DTV_DATE);
    dictionary.AddVarCaseValue(y, "y", std::string("a"));
    dictionary.AddVarCaseValue(y, "y", &number);
    dictionary.AddVarCaseValue(y, "y", &text);
    dictionary.AddVarCaseValue(y, "y", &date);
    dictionary.AddVarCaseValue(y, "y", static_cast<const ScoreValue*>(nullptr));
    dictionary.AddVarCaseValue(nullptr, "y", &number);
    EXPECT_FALSE(dictionary.IsVarValueComputed(y));
    EXPECT_EQ(dictionary.GetVarValue("y"), nullptr);
    // The lookup by field gives null as well: the field's index is still -1 and there is no record
    // to look in.
    EXPECT_EQ(dictionary.GetVarValue(y), nullptr);
    EXPECT_EQ(dictionary.GetValuesForDerivedVars(nullptr, nullptr), nullptr);
    // Set up afterwards, the slot holds its initial value.
    dictionary.SetUpDerivedCaseRecord();
    // The earlier stores aren't kept for later: the slot starts as missing, not with the 1 that
    // was offered before set-up.
    EXPECT_TRUE(dictionary.GetVarValue("y")->IsSystemMissingValue());
}

// ---- storing values of every kind ------------------------------------------------------------------

TEST(TransformationDictionaryTest, NullFieldOrValueEmptiesTheSlotWithoutFlagging) {
    for (bool nullVar : {true, false}) {
        TransformationDictionary dictionary;
        File(dictionary, FieldRef("y", "x"));
        dictionary.SetUpDerivedCaseRecord();
        const ScoreDictVar* y = dictionary.GetVar("y");
        dictionary.AddVarCaseValue(y, "y", 5.0);
        ASSERT_TRUE(dictionary.IsVarValueComputed(y));
        // The slot holds 5 and the flag is off before the null store. A null slot afterwards shows
        // that the old value was dropped, and a clear flag shows that the store didn't set it.
        // With a null field the 6 is dropped too, although the name has a slot.
        dictionary.Reset();
        const NumericValue number(6);
        if (nullVar) {
            dictionary.AddVarCaseValue(nullptr, "y", &number);
        } else {
            dictionary.AddVarCaseValue(y, "y", static_cast<const ScoreValue*>(nullptr));
        }
        EXPECT_EQ(dictionary.GetVarValue("y"), nullptr) << nullVar;
        EXPECT_FALSE(dictionary.IsVarValueComputed(y));
        // The emptied slot takes the next value of any kind.
        dictionary.AddVarCaseValue(y, "y", 8.0);
        // An emptied slot has no kind left to conflict with the new value, unlike a filled one,
        // where a value of another kind is refused.
        EXPECT_EQ(Stored(dictionary, "y"), 8);
        EXPECT_TRUE(dictionary.IsVarValueComputed(y));
    }
}

// A setter that fails (absent name, slot of another kind) leaves the slot and the flag alone.
TEST(TransformationDictionaryTest, FailedStoreLeavesSlotAndFlag) {
    TransformationDictionary dictionary;
    File(dictionary, FieldRef("y", "x"));
    File(dictionary, FieldRef("s", "t", ScoreDictVar::STRING_VAR));
    dictionary.SetUpDerivedCaseRecord();
    const ScoreDictVar* y = dictionary.GetVar("y");
    const ScoreDictVar* s = dictionary.GetVar("s");
    // A good value is stored and the flag cleared first, so the failing stores below have
    // something to damage: y must still be 2 and unflagged at the end.
    dictionary.AddVarCaseValue(y, "y", 2.0);
    dictionary.Reset();
    dictionary.AddVarCaseValue(y, "y", std::string("text"));
    dictionary.AddVarCaseValue(y, "y", 0.0, DateTimeValue::DTV_DATE_TIME);
    dictionary.AddVarCaseValue(s, "s", 3.0);
    // The name selects the slot and the field selects the flag. Here the field is valid but the
    // name isn't, so the flag must stay clear; otherwise the old 2 would count as this pass's
    // result.
    dictionary.AddVarCaseValue(y, "nothing", 4.0);
    EXPECT_FALSE(dictionary.IsVarValueComputed(y));
    EXPECT_FALSE(dictionary.IsVarValueComputed(s));
    EXPECT_EQ(Stored(dictionary, "y"), 2);
    EXPECT_EQ(dictionary.GetVarValue("s")->GetType(), ScoreValue::STRING);
}

// A date-time value stored through the value overload keeps its seconds and its kind; a date's
// own number counts days, which must not be taken for seconds.
TEST(TransformationDictionaryTest, StoredDateTimeValuesKeepTheirDates) {
    struct Case {
        const char* text;
        ScoreDictVar::DateTimeType type;
        DateTimeValue::DateTimeValType kind;
    };
    const std::vector<Case> cases = {
        {"2021-3-15", ScoreDictVar::DT_DATE, DateTimeValue::DTV_DATE},
        {"1969-12-31", ScoreDictVar::DT_DATE, DateTimeValue::DTV_DATE},
        {"13:5:9", ScoreDictVar::DT_TIME, DateTimeValue::DTV_TIME},
        {"2000-2-29T23:59:58", ScoreDictVar::DT_DATE_TIME, DateTimeValue::DTV_DATE_TIME},
    };
    TransformationDictionary dictionary;
    File(dictionary, FieldRef("d", "x", ScoreDictVar::DATE_TIME_VAR));
    dictionary.SetUpDerivedCaseRecord();
    const ScoreDictVar* d = dictionary.GetVar("d");
    for (const Case& c : cases) {
        const DateTimeValue value(c.text, c.type);
        // A text that didn't parse would give a missing value, and the comparisons below would
        // then say nothing about dates.
        ASSERT_FALSE(value.IsSystemMissingValue()) << c.text;
        // Without this the flag from the previous round would still be set and the check after the
        // store would pass by itself.
        dictionary.Reset();
        dictionary.AddVarCaseValue(d, "d", &value);
        EXPECT_TRUE(dictionary.IsVarValueComputed(d));
        const auto* stored = dynamic_cast<const DateTimeValue*>(dictionary.GetVarValue("d"));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetString(), c.text);
        // The slot was set up as a date-time, yet it takes over the kind of each value stored in
        // it, here a date, a time and a full date-time in turn.
        EXPECT_EQ(stored->GetDateTimeType(), c.kind) << c.text;
        // Both sides are read on the date-time scale, because a date's own number counts days. If
        // that number were stored as seconds, one day would shrink from 86400 seconds to 1.
        EXPECT_EQ(stored->GetDoubleValue(ScoreDictVar::DT_DATE_TIME), value.GetDoubleValue(ScoreDictVar::DT_DATE_TIME));
        EXPECT_TRUE(*stored == value) << c.text;
    }
    // A missing date-time stays missing.
    const DateTimeValue missing;
    dictionary.AddVarCaseValue(d, "d", &missing);
    EXPECT_TRUE(dictionary.GetVarValue("d")->IsSystemMissingValue());
}

TEST(TransformationDictionaryTest, StoringByKindOfValue) {
    TransformationDictionary dictionary;
    File(dictionary, FieldRef("n", "x"));
    File(dictionary, FieldRef("s", "t", ScoreDictVar::STRING_VAR));
    dictionary.SetUpDerivedCaseRecord();
    const NumericValue number(2.5);
    // The trailing blanks must come back unchanged, both from the lookup by name and from the
    // lookup by field.
    const StringValue text("abc  ");
    dictionary.AddVarCaseValue(dictionary.GetVar("n"), "n", &number);
    dictionary.AddVarCaseValue(dictionary.GetVar("s"), "s", &text);
    EXPECT_EQ(Stored(dictionary, "n"), 2.5);
    EXPECT_EQ(dictionary.GetVarValue("s")->GetString(), "abc  ");
    EXPECT_EQ(dictionary.GetVarValue(dictionary.GetVar("s"))->GetString(), "abc  ");
    EXPECT_TRUE(dictionary.IsVarValueComputed(dictionary.GetVar("n")));
    EXPECT_TRUE(dictionary.IsVarValueComputed(dictionary.GetVar("s")));
}

// ---- copies --------------------------------------------------------------------------------------

TEST(TransformationDictionaryTest, CloneIsAPlainDictionaryOfClonedFields) {
    TransformationDictionary dictionary;
    File(dictionary, Line("y", "x"));
    File(dictionary, FieldRef("s", "t", ScoreDictVar::STRING_VAR));
    dictionary.SetUpDerivedCaseRecord();
    std::unique_ptr<ScoreDictionary> clone(dictionary.Clone());
    ASSERT_NE(clone, nullptr);
    // The clone carries the fields but isn't a transformation dictionary, so it offers no derived
    // record, flags or passes. Code that needs those must use the copy constructor.
    EXPECT_EQ(dynamic_cast<TransformationDictionary*>(clone.get()), nullptr);
    EXPECT_NE(dynamic_cast<BaseDictionary*>(clone.get()), nullptr);
    EXPECT_EQ(clone->GetVarNames(), dictionary.GetVarNames());
    for (const std::string& name : dictionary.GetVarNames()) {
        const auto* field = dynamic_cast<const TransformVar*>(clone->GetVar(name));
        ASSERT_NE(field, nullptr) << name;
        EXPECT_NE(field, dictionary.GetVar(name));
        EXPECT_TRUE(field->IsDerivedVariable());
        // The static cast is allowed because the helpers filed only TransformVar objects in this
        // dictionary. The clone's fields are checked with a dynamic cast, as their class is part
        // of what is tested.
        const auto* original = static_cast<const TransformVar*>(dictionary.GetVar(name));
        EXPECT_EQ(field->GetTransExpression(), original->GetTransExpression());
        EXPECT_EQ(field->GetFieldName(), original->GetFieldName());
    }
    // The clone's fields still compute their values.
    auto* y = dynamic_cast<TransformVar*>(clone->GetVar("y"));
    Data data;
    // The plain clone also serves as the dictionary argument of the evaluation; x = 3 gives 2 * 3
    // + 1 = 7 without any set-up.
    EXPECT_EQ(y->GetTransformedValue(data.Row(3), &data.dictionary, clone.get())->GetDouble(), 7);
}

TEST(TransformationDictionaryTest, CopyHasItsOwnDerivedRecordAndFlags) {
    TransformationDictionary source;
    File(source, Line("y", "x"));
    source.SetUpDerivedCaseRecord();
    Data data;
    source.GetValuesForDerivedVars(data.Row(1), &data.dictionary);
    TransformationDictionary copy(source);
    EXPECT_EQ(copy.GetDerivedVarNames(), source.GetDerivedVarNames());
    // The copy is taken after a pass, so it starts with the flag set and the stored value 3, while
    // its field is a separate object.
    EXPECT_TRUE(copy.IsVarValueComputed(copy.GetVar("y")));
    EXPECT_EQ(Stored(copy, "y"), 3);
    EXPECT_NE(copy.GetVar("y"), source.GetVar("y"));

    // A pass over the copy gives 21 for x = 10 and must leave the source's 3 alone. Resetting the
    // source then leaves the copy's flag set, so neither record nor flags are shared in either
    // direction.
    copy.GetValuesForDerivedVars(data.Row(10), &data.dictionary);
    EXPECT_EQ(Stored(copy, "y"), 21);
    EXPECT_EQ(Stored(source, "y"), 3);
    source.Reset();
    EXPECT_TRUE(copy.IsVarValueComputed(copy.GetVar("y")));

    TransformationDictionary unset;
    File(unset, Line("y", "x"));
    // Copying a dictionary that was never set up gives one without a derived record. The
    // evaluation order is copied, so the copy can be set up by itself and gives 5 for x = 2.
    TransformationDictionary unsetCopy(unset);
    EXPECT_EQ(unsetCopy.GetValuesForDerivedVars(nullptr, nullptr), nullptr);
    unsetCopy.SetUpDerivedCaseRecord();
    unsetCopy.GetValuesForDerivedVars(data.Row(2), &data.dictionary);
    EXPECT_EQ(Stored(unsetCopy, "y"), 5);
}

}  // namespace transformation_dictionary_test
