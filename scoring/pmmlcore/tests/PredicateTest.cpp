// Simple and set predicates: the value found in the case records (slot index, name, derived
// record), the missing tests of each measure level, codes against values, the encoded-vector
// path (-2 missing, -1 to the split), predicates without a split or split field, the
// translator's setters, split replacement and copies.
#include "ArmedAllocationCounter.h"
#include "ScoreTestCategoryEncoder.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/CompoundPredicate.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/DiscreteSplit.h"
#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/SetPredicate.h"
#include "pmmlcore/SimplePredicate.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace predicate_test {

using namespace AkVelmoraScore_820;

// The checks below compare results with S through EXPECT_EQ, so the system-missing number has to
// be an ordinary double that equals itself; a NaN would fail them all.
const double S = NumericValue::GetSysmisValue();
const double kInf = NumericValue::GetInfinity();
// The answers double as array indexes in EvaluationAllocatesNothing, so their numeric values
// matter there and not only their being distinct.
constexpr int kTrue = 0, kFalse = 1, kUnknown = 2;

// x <= 2.45 to child 0, the way a tree's numeric condition is held.
ScaleSplit* AtMost(const ScoreDictVar* var, double threshold, int missvalMap = -1) {
    // The caller gets a raw pointer and hands it to one predicate, which then owns and deletes it.
    // Two predicates therefore need two calls or a Clone, never the same split.
    auto* split = new ScaleSplit(var);
    // Child 0 is the child that makes a predicate hold. The flags close the range at the threshold
    // only, so with 2.45 the value 2.45 holds and 2.5 does not.
    split->PutSplit(new Range(-kInf, threshold, false, true), 0);
    // With -1 a missing value stays unknown. With a child number such as 0 or 3 a simple predicate
    // answers true for it, while a set predicate still answers unknown.
    split->SetMissvalMap(missvalMap);
    return split;
}

// A continuous field "x" with 99 declared missing, in slot 1 of its records.
struct ContinuousField {
    DictVar var{"x", ScoreDictVar::kNUMERIC_VAR};
    ContinuousField() {
        auto* missing = new MissingValueSet();
        missing->Add(new Range(new NumericValue(99.0)));
        var.SetMissingValues(missing);
        // The two indexes belong to different inputs: slot 1 is the place in a CaseRecord, after
        // "other", and encoded slot 0 is the place in the vector of doubles. Mixing them up would
        // make the record tests read -7 from "other".
        var.SetValueIndex(1);
        var.SetEncodedValueIndex(0);
    }
};

// A record holding "other" and, unless absent, "x" = x.
std::unique_ptr<CaseRecord> RecordWithX(double x, bool absent = false) {
    auto record = std::make_unique<CaseRecord>();
    record->Add("other", new NumericValue(-7.0));
    // An absent x is added under its name with a null value, so the tests ask what happens when
    // the name is known but nothing can be read from it.
    record->Add("x", absent ? nullptr : new NumericValue(x));
    return record;
}

// A nominal string field "colour" with codes red 0, green 1, blue 2, in encoded slot 1.
struct NominalField {
    DictVar var{"colour", ScoreDictVar::STRING_VAR};
    explicit NominalField(ScoreDictVar::MeasureLevel level = ScoreDictVar::NOMINAL) {
        var.SetMLevel(level);
        // The position in this list is the code, and RedOrBlue, the encoded vectors and the
        // expected codes below all depend on it. Reordering the names would change what 0.0, 1.0
        // and 2.0 mean throughout the tests.
        var.SetEncoder(new TextCategoryEncoder({"red", "green", "blue"}));
        var.SetEncodedValueIndex(1);
    }
};

// The translator's split of colour in {red, blue}: values and codes to child 0.
DiscreteSplit* RedOrBlue(const ScoreDictVar* var, int missvalMap) {
    auto* split = new DiscreteSplit(var);
    split->PutSplit(new StringValue("red"), 0);
    split->PutSplit(new StringValue("blue"), 0);
    // Codes are passed as doubles, which selects the overload for codes rather than the one taking
    // a value pointer. Values and codes must describe the same categories, because which of them
    // is asked depends on the predicate, the split and the input.
    split->PutSplit(0.0, 0);
    split->PutSplit(2.0, 0);
    split->SetMissvalMap(missvalMap);
    return split;
}

std::unique_ptr<CaseRecord> RecordWithColour(const std::string& colour) {
    auto record = std::make_unique<CaseRecord>();
    record->Add("colour", new StringValue(colour));
    return record;
}

// Each row runs a simple and a set predicate on equal splits, so the two expected columns show
// where they part: only on a missing value with a map. For 99, declared missing, map 3 gives true
// for the simple predicate and unknown for the set.
TEST(SimplePredicate, ContinuousFieldOnRecords) {
    ContinuousField field;
    struct Case {
        double x;
        bool absent;
        int missvalMap;
        int simple, set;
    };
    const Case cases[] = {
        {1.0, false, -1, kTrue, kTrue},        {2.45, false, -1, kTrue, kTrue},
        {2.5, false, -1, kFalse, kFalse},      {S, false, -1, kUnknown, kUnknown},
        {S, false, 0, kTrue, kUnknown},        {99.0, false, -1, kUnknown, kUnknown},
        {99.0, false, 3, kTrue, kUnknown},     {0.0, true, -1, kUnknown, kUnknown},
        {0.0, true, 0, kTrue, kUnknown},
    };
    for (const Case& c : cases) {
        const SimplePredicate simple(AtMost(&field.var, 2.45, c.missvalMap));
        const SetPredicate set(AtMost(&field.var, 2.45, c.missvalMap));
        const auto record = RecordWithX(c.x, c.absent);
        EXPECT_EQ(simple.Evaluate(record.get(), nullptr), c.simple) << c.x << " map " << c.missvalMap;
        EXPECT_EQ(set.Evaluate(record.get(), nullptr), c.set) << c.x << " map " << c.missvalMap;
    }
    const SimplePredicate simple(AtMost(&field.var, 2.45, 0));
    EXPECT_EQ(simple.Evaluate(nullptr, nullptr), kTrue);  // no record: no value, missing
}

TEST(SimplePredicate, FindsTheValueBySlotThenByName) {
    ContinuousField field;
    // The two stored numbers lie on opposite sides of 2.45, so the answer tells which slot was
    // read: -7 from "other" gives true and 3 from "x" gives false.
    const SimplePredicate atMost(AtMost(&field.var, 2.45));
    const auto record = RecordWithX(3.0);  // "other" = -7 in slot 0, "x" = 3 in slot 1
    EXPECT_EQ(atMost.Evaluate(record.get(), nullptr), kFalse);
    field.var.SetValueIndex(0);  // a cached slot is trusted: it reads "other"
    EXPECT_EQ(atMost.Evaluate(record.get(), nullptr), kTrue);
    field.var.SetValueIndex(7);  // no such slot: by name
    EXPECT_EQ(atMost.Evaluate(record.get(), nullptr), kFalse);
    record->Remove("other");
    field.var.SetValueIndex(0);  // an empty slot: by name
    EXPECT_EQ(atMost.Evaluate(record.get(), nullptr), kFalse);
}

TEST(SimplePredicate, DerivedFieldsComeFromTheDerivedRecordWhenGiven) {
    TransformVar derivedVar("d", ScoreDictVar::kNUMERIC_VAR);
    DictVar plainVar("d", ScoreDictVar::kNUMERIC_VAR);
    CaseRecord record, derived;
    // Both records hold a "d", 1 in the main one and 3 in the derived one. Against the threshold
    // 2, true means that the main record was read and false that the derived one was.
    record.Add("d", new NumericValue(1.0));
    derived.Add("d", new NumericValue(3.0));

    const SimplePredicate onDerived(AtMost(&derivedVar, 2.0));
    const SimplePredicate onPlain(AtMost(&plainVar, 2.0));
    const SetPredicate setOnDerived(AtMost(&derivedVar, 2.0));
    EXPECT_TRUE(onDerived.IsDerivedPredictor());
    EXPECT_TRUE(setOnDerived.IsDerivedPredictor());
    EXPECT_FALSE(onPlain.IsDerivedPredictor());
    EXPECT_EQ(onDerived.Evaluate(&record, &derived), kFalse);
    EXPECT_EQ(setOnDerived.Evaluate(&record, &derived), kFalse);
    EXPECT_EQ(onDerived.Evaluate(&record, nullptr), kTrue);  // put in the main record
    EXPECT_EQ(onPlain.Evaluate(&record, &derived), kTrue);
    // A derived field missing from the derived record is not looked for in the main record.
    CaseRecord emptyDerived;
    EXPECT_EQ(onDerived.Evaluate(&record, &emptyDerived), kUnknown);

    CompoundPredicate compound(ScorePredicate::kAnd);
    // A compound deletes its members, and onPlain lives on the stack, so it is given a clone. One
    // derived member is enough to make the whole compound derived, as the second addition shows.
    compound.AddPredicate(onPlain.Clone());
    EXPECT_FALSE(compound.IsDerivedPredictor());
    compound.AddPredicate(onDerived.Clone());
    EXPECT_TRUE(compound.IsDerivedPredictor());
}

TEST(SimplePredicate, NominalAndOrdinalFields) {
    struct Case {
        ScoreDictVar::MeasureLevel level;
        const char* colour;
        int missvalMap;
        int simple, set;
    };
    const Case cases[] = {
        {ScoreDictVar::NOMINAL, "red", -1, kTrue, kTrue},
        {ScoreDictVar::NOMINAL, "green", -1, kFalse, kFalse},
        // Not a category of a nominal field: missing.
        {ScoreDictVar::NOMINAL, "purple", -1, kUnknown, kUnknown},
        {ScoreDictVar::NOMINAL, "purple", 0, kTrue, kUnknown},
        // An ordinal field's unknown category is code -1, which the split sends nowhere.
        {ScoreDictVar::ORDINAL, "purple", 0, kFalse, kFalse},
        {ScoreDictVar::ORDINAL, "blue", 0, kTrue, kTrue},
    };
    for (const Case& c : cases) {
        // The field is built anew for each row because the level is part of the case. The same
        // text can then differ only by level: "purple" with map 0 is missing and true for the
        // nominal field, but an ordinary non-matching code and false for the ordinal one.
        NominalField field(c.level);
        const SimplePredicate simple(RedOrBlue(&field.var, c.missvalMap));
        const SetPredicate set(RedOrBlue(&field.var, c.missvalMap));
        const auto record = RecordWithColour(c.colour);
        EXPECT_EQ(simple.Evaluate(record.get(), nullptr), c.simple) << c.colour << " level " << c.level;
        EXPECT_EQ(set.Evaluate(record.get(), nullptr), c.set) << c.colour << " level " << c.level;
    }
}

// "notEqual" on a nominal field keeps the one-value split of "equal"; the predicate holds for
// every other category, on records and on encoded values, and stays unknown for a missing one.
TEST(SimplePredicate, NotEqualOnANominalFieldHoldsForTheOtherCategories) {
    NominalField field;
    auto* red = new DiscreteSplit(&field.var);
    red->PutSplit(new StringValue("red"), 0);
    red->PutSplit(0.0, 0);
    SimplePredicate notRed(red);
    // On a nominal field the operator turns the split's answer round: red is in child 0, so the
    // result is false, and blue is in no child, so it is true. Missing is decided before that,
    // otherwise "purple" would wrongly become true.
    notRed.SetPredicateOperator("notEqual");
    EXPECT_EQ(notRed.Evaluate(RecordWithColour("red").get(), nullptr), kFalse);
    EXPECT_EQ(notRed.Evaluate(RecordWithColour("blue").get(), nullptr), kTrue);
    EXPECT_EQ(notRed.Evaluate(RecordWithColour("purple").get(), nullptr), kUnknown);
    // The first number only fills encoded slot 0; the colour is read from slot 1. Code 0 is red, 1
    // is green and -2 marks a missing category, giving the same three answers as the records.
    EXPECT_EQ(notRed.Evaluate(std::vector<double>{S, 0.0}), kFalse);
    EXPECT_EQ(notRed.Evaluate(std::vector<double>{S, 1.0}), kTrue);
    EXPECT_EQ(notRed.Evaluate(std::vector<double>{S, -2.0}), kUnknown);
    // An ordinal field's "notEqual" split already lists the other categories.
    NominalField ordinal(ScoreDictVar::ORDINAL);
    SimplePredicate notRedOrBlue(RedOrBlue(&ordinal.var, -1));
    notRedOrBlue.SetPredicateOperator("notEqual");
    // Here the split's answer is taken as it stands: red is in child 0, so the predicate holds
    // although the operator is "notEqual". Turning it round again for an ordinal field would
    // exclude the very categories that the split lists.
    EXPECT_EQ(notRedOrBlue.Evaluate(RecordWithColour("red").get(), nullptr), kTrue);
}

TEST(SimplePredicate, CodesDecideWhenTheFieldHasAnEncoder) {
    NominalField field;
    const auto green = RecordWithColour("green");
    const auto red = RecordWithColour("red");

    // A discrete split holding only codes: both predicates ask by code.
    auto* codesOnly = new DiscreteSplit(&field.var);
    // No StringValue is put in the split, so green can only be found through its code 1. A lookup
    // by text would find nothing and answer false.
    codesOnly->PutSplit(1.0, 0);
    const SimplePredicate simpleByCode(codesOnly);
    // The split already belongs to simpleByCode, which is still alive, so cloning through the raw
    // pointer is valid and gives the second predicate a split of its own.
    const SetPredicate setByCode(codesOnly->Clone());
    EXPECT_EQ(simpleByCode.Evaluate(green.get(), nullptr), kTrue);
    EXPECT_EQ(setByCode.Evaluate(green.get(), nullptr), kTrue);
    EXPECT_EQ(simpleByCode.Evaluate(red.get(), nullptr), kFalse);

    // A scale split over the codes: a set predicate asks by code, a simple one by value (and a
    // text is in no numeric range).
    auto* codeRange = new ScaleSplit(&field.var);
    // Of the codes 0, 1 and 2 only green's 1 lies between 0.5 and 1.5, so the set predicate's true
    // for green and false for red must come from codes.
    codeRange->PutSplit(new Range(0.5, 1.5, true, true), 0);
    const SetPredicate setOverRange(codeRange);
    const SimplePredicate simpleOverRange(codeRange->Clone());
    EXPECT_EQ(setOverRange.Evaluate(green.get(), nullptr), kTrue);
    EXPECT_EQ(setOverRange.Evaluate(red.get(), nullptr), kFalse);
    EXPECT_EQ(simpleOverRange.Evaluate(green.get(), nullptr), kFalse);
}

TEST(SimplePredicate, NominalFieldWithoutEncoderUsesItsValidValues) {
    DictVar grade("grade", ScoreDictVar::kNUMERIC_VAR);
    grade.SetMLevel(ScoreDictVar::NOMINAL);
    // The labelled values are the field's categories when there is no encoder. A 3 is in neither
    // label and counts as missing, just like the system-missing number: with map 0 the simple
    // predicate is true and the set predicate unknown.
    ASSERT_TRUE(grade.AddScoreValueLabel(new NumericValue(1.0), "one"));
    ASSERT_TRUE(grade.AddScoreValueLabel(new NumericValue(2.0), "two"));
    auto* split = new DiscreteSplit(&grade);
    split->PutSplit(new NumericValue(2.0), 0);
    split->SetMissvalMap(0);
    const SimplePredicate isTwo(split);
    const SetPredicate inTwo(split->Clone());
    for (const auto& c : std::vector<std::pair<double, std::pair<int, int>>>{
             {2.0, {kTrue, kTrue}}, {1.0, {kFalse, kFalse}}, {3.0, {kTrue, kUnknown}}, {S, {kTrue, kUnknown}}}) {
        CaseRecord record;
        record.Add("grade", new NumericValue(c.first));
        EXPECT_EQ(isTwo.Evaluate(&record, nullptr), c.second.first) << c.first;
        EXPECT_EQ(inTwo.Evaluate(&record, nullptr), c.second.second) << c.first;
    }
}

TEST(SimplePredicate, EncodedValues) {
    ContinuousField continuous;  // encoded slot 0
    NominalField nominal;        // encoded slot 1
    struct Case {
        const ScoreDictVar* var;
        std::vector<double> encoded;
        int missvalMap;
        int simple, set;
    };
    // The two negative codes behave differently. With map 0, -2 is recognised as missing before
    // the split is asked, so the simple predicate is true and the set unknown; -1 reaches the
    // split, whose map gives child 0, so both are true. With map -1 the answers are unknown for -2
    // and false for -1.
    const std::vector<Case> cases = {
        {&continuous.var, {1.0, 0.0}, -1, kTrue, kTrue},
        {&continuous.var, {3.0, 0.0}, -1, kFalse, kFalse},
        {&continuous.var, {99.0, 0.0}, -1, kFalse, kFalse},  // declared missing is not seen here
        {&continuous.var, {S, 0.0}, -1, kUnknown, kUnknown},
        {&continuous.var, {S, 0.0}, 0, kTrue, kUnknown},
        {&continuous.var, {}, 0, kTrue, kUnknown},          // outside the vector: missing
        {&nominal.var, {5.0, 0.0}, -1, kTrue, kTrue},
        {&nominal.var, {5.0, 2.0}, -1, kTrue, kTrue},
        {&nominal.var, {5.0, 1.0}, -1, kFalse, kFalse},
        {&nominal.var, {5.0, -2.0}, -1, kUnknown, kUnknown},
        {&nominal.var, {5.0, -2.0}, 0, kTrue, kUnknown},
        // -1 goes to the split, which sends a nominal field's negative codes to the map.
        {&nominal.var, {5.0, -1.0}, -1, kFalse, kFalse},
        {&nominal.var, {5.0, -1.0}, 0, kTrue, kTrue},
        {&nominal.var, {5.0}, 0, kTrue, kTrue},             // outside the vector: -1
        {&nominal.var, {5.0}, -1, kFalse, kFalse},
    };
    for (const Case& c : cases) {
        // It is called once per predicate, since each owns its split. The cast gives the
        // conditional a common type; pointers to two different split classes have none by
        // themselves.
        auto makeSplit = [&]() -> ScoreSplitVar* {
            return c.var == &continuous.var ? static_cast<ScoreSplitVar*>(AtMost(c.var, 2.45, c.missvalMap))
                                            : RedOrBlue(c.var, c.missvalMap);
        };
        const SimplePredicate simple(makeSplit());
        const SetPredicate set(makeSplit());
        std::ostringstream what;
        what << c.var->GetName() << " map " << c.missvalMap << " at";
        for (double x : c.encoded) what << ' ' << x;
        EXPECT_EQ(simple.Evaluate(c.encoded), c.simple) << what.str();
        EXPECT_EQ(set.Evaluate(c.encoded), c.set) << what.str();
    }
    nominal.var.SetEncodedValueIndex(-1);
    const SimplePredicate noSlot(RedOrBlue(&nominal.var, 0));
    EXPECT_EQ(noSlot.Evaluate(std::vector<double>{0.0, 0.0}), kTrue);  // -1, to the missing map
}

TEST(SimplePredicate, WithoutSplitOrFieldUnknown) {
    const auto record = RecordWithX(1.0);
    const std::vector<double> encoded{1.0};
    SimplePredicate noSplit;
    SetPredicate noSplitSet;
    // Map 0 would make a missing value true, yet the answer below is unknown. Without a field
    // there is nothing to look up, so the map is not consulted at all.
    SimplePredicate noField(AtMost(nullptr, 2.45, 0));
    SetPredicate noFieldSet(AtMost(nullptr, 2.45, 0));
    for (const ScorePredicate* p : std::vector<const ScorePredicate*>{&noSplit, &noSplitSet, &noField, &noFieldSet}) {
        EXPECT_EQ(p->Evaluate(record.get(), nullptr), kUnknown);
        EXPECT_EQ(p->Evaluate(encoded), kUnknown);
        EXPECT_FALSE(p->IsDerivedPredictor());
    }
    // The text is stored in any case, but there is no field to say how to read it, so the number
    // stays system-missing even for a text that looks numeric.
    noSplit.SetPredicateValue("2.5");
    noField.SetPredicateValue("2.5");
    for (const SimplePredicate* p : {&noSplit, &noField}) {
        EXPECT_EQ(p->GetPredValueByString(), "2.5");
        EXPECT_EQ(p->GetPredValueByDouble(), S);
    }
}

TEST(SimplePredicate, PredicateValueFromTheSplitField) {
    NominalField colour;
    SimplePredicate onColour(new DiscreteSplit(&colour.var));
    // The field's encoder turns the text into a number, so "blue" becomes 2. The split may be
    // empty, as only its field is needed.
    onColour.SetPredicateValue("blue");
    EXPECT_EQ(onColour.GetPredValueByDouble(), 2.0);
    // This changes the field's encoder, which outlives the predicate and is shared by whatever
    // else uses the field. The next free code after 0, 1 and 2 is 3, and the lookup by EncodeConst
    // finds it afterwards.
    onColour.SetPredicateValue("purple");  // becomes a category
    EXPECT_EQ(onColour.GetPredValueByDouble(), 3.0);
    EXPECT_EQ(colour.var.GetEncoder()->EncodeConst("purple"), 3);
    EXPECT_EQ(onColour.GetPredValueByString(), "purple");

    DictVar number("n", ScoreDictVar::kNUMERIC_VAR);
    SimplePredicate onNumber(AtMost(&number, 1.0));
    {
        // The number is read without a value made for it (the text fits in place).
        AllocationCounting::ArmedCounter counter;
        onNumber.SetPredicateValue("2.5");
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_EQ(onNumber.GetPredValueByDouble(), 2.5);
    onNumber.SetPredicateValue("abc");  // read as the system-missing number
    EXPECT_EQ(onNumber.GetPredValueByDouble(), S);

    DictVar code("c", ScoreDictVar::STRING_VAR);  // a string field without an encoder
    SimplePredicate onCode(AtMost(&code, 1.0));
    onCode.SetPredicateValue("7.5");
    EXPECT_EQ(onCode.GetPredValueByDouble(), 7.5);

    DictVar when("t", ScoreDictVar::DATE_TIME_VAR);
    SimplePredicate onDate(AtMost(&when, 1.0));
    // Neither text gives a number for a date-time field. The stored text still follows the last
    // call, so text and number must not be assumed to agree.
    onDate.SetPredicateValue("4");
    onDate.SetPredicateValue("2020-01-01");  // a date-time field reads no text: unchanged
    EXPECT_EQ(onDate.GetPredValueByDouble(), S);
    EXPECT_EQ(onDate.GetPredValueByString(), "2020-01-01");
}

TEST(SimplePredicate, OperatorsAndFields) {
    SimplePredicate p;
    EXPECT_EQ(p.GetPredicateOperator(), 0);
    // One predicate is reused down the list, so the order matters: "equal" follows "isNotMissing"
    // and must really reset 7 to 0, and "whatever" follows "equal" and must really set 7. An empty
    // text counts as "isMissing".
    const std::vector<std::pair<std::string, int>> texts = {
        {"notEqual", 1}, {"lessThan", 2},  {"lessOrEqual", 3}, {"greaterThan", 4}, {"greaterOrEqual", 5},
        {"isMissing", 6}, {"", 6},         {"isNotMissing", 7}, {"equal", 0},      {"whatever", 7},
    };
    for (const auto& t : texts) {
        p.SetPredicateOperator(t.first);
        EXPECT_EQ(p.GetPredicateOperator(), t.second) << "'" << t.first << "'";
    }
    // The loop has set the operator "isMissing" along the way, and this flag is still false: it is
    // a separate state that SetValueToMissing sets.
    EXPECT_FALSE(p.IsMissingValue());
    p.SetValueToMissing(true);
    EXPECT_TRUE(p.IsMissingValue());
    EXPECT_EQ(p.GetPredType(), 1);

    SetPredicate s;
    EXPECT_EQ(s.GetPredicateOperator(), 0);
    s.SetPredicateOperator("isNotIn");
    EXPECT_EQ(s.GetPredicateOperator(), 1);
    s.SetPredicateOperator("isIn");
    EXPECT_EQ(s.GetPredicateOperator(), 0);
    s.SetArrayData({1.0, 4.0});
    // An empty array is ignored rather than clearing the data, so the numbers 1 and 4 remain. A
    // non-empty array replaces the old contents instead of extending them, as the 7 shows.
    s.SetArrayData({});
    EXPECT_EQ(s.GetArrayData(), (std::vector<double>{1.0, 4.0}));
    s.SetArrayData({7.0});
    EXPECT_EQ(s.GetArrayData(), std::vector<double>{7.0});
    EXPECT_EQ(s.GetPredType(), 2);

    std::ostringstream out;
    p.Display(out);
    s.Display(out);
    EXPECT_EQ(out.str(), "Simple Predicate: \nSet Predicate: \n");
}

TEST(SimplePredicate, SetSplitReplacesAndOwns) {
    ContinuousField field;
    const auto record = RecordWithX(2.0);
    SimplePredicate simple;
    SetPredicate set;
    // The record holds x = 2, so each split has its own answer: false for the threshold 1, true
    // for 3, and unknown once no split is left.
    for (ScorePredicate* p : std::vector<ScorePredicate*>{&simple, &set}) {
        ScaleSplit* first = AtMost(&field.var, 1.0);
        p->SetSplit(first);
        EXPECT_EQ(p->GetSplit(), first);
        EXPECT_EQ(p->Evaluate(record.get(), nullptr), kFalse);
        // Deleting the old split before storing the new one would leave a dangling pointer here,
        // so setting must first notice that both are the same.
        p->SetSplit(first);  // the same split again: kept, not deleted
        EXPECT_EQ(p->Evaluate(record.get(), nullptr), kFalse);
        p->SetSplit(AtMost(&field.var, 3.0));  // the first one is deleted (the leak checker sees it)
        EXPECT_EQ(p->Evaluate(record.get(), nullptr), kTrue);
        p->SetSplit(nullptr);
        EXPECT_EQ(p->Evaluate(record.get(), nullptr), kUnknown);
    }
}

TEST(SimplePredicate, CopiesAnswerAsTheirSource) {
    ContinuousField x;
    NominalField colour;
    auto record = RecordWithX(2.0);
    record->Add("colour", new StringValue("blue"));
    const std::vector<double> encoded{2.0, 1.0};

    std::unique_ptr<ScorePredicate> copy;
    std::vector<int> expected;
    {
        auto* simple = new SimplePredicate(AtMost(&x.var, 2.45, 0));
        simple->SetPredicateOperator("lessOrEqual");
        simple->SetPredicateValue("2.45");
        auto* set = new SetPredicate(RedOrBlue(&colour.var, -1));
        // On these splits "isNotIn" does not turn the answer round. In the record blue is in child
        // 0 and the set predicate is true; the encoded 1 is green and it is false. Xor with the
        // true simple predicate then gives false and true, as expected below.
        set->SetPredicateOperator("isNotIn");
        set->SetArrayData({0.0, 2.0});
        CompoundPredicate source(ScorePredicate::kXor);
        source.AddPredicate(simple);
        source.AddPredicate(set);
        expected = {source.Evaluate(record.get(), nullptr), source.Evaluate(encoded), simple->Evaluate(encoded),
                    set->Evaluate(encoded)};
        // The clone is taken before the block ends and has to copy members, splits and settings in
        // depth. A shared split would be dangling as soon as the source is destroyed.
        copy.reset(source.Clone());
    }  // the source and its splits are gone
    // The expected answers are pinned first, so the copy is not merely compared with a source that
    // answers wrongly. The parentheses keep the commas inside the braces from splitting the
    // macro's arguments.
    ASSERT_EQ(expected, (std::vector<int>{kFalse, kTrue, kTrue, kFalse}));
    const auto& members = static_cast<const CompoundPredicate&>(*copy).GetPredicates();
    EXPECT_EQ(copy->Evaluate(record.get(), nullptr), expected[0]);
    EXPECT_EQ(copy->Evaluate(encoded), expected[1]);
    EXPECT_EQ(members[0]->Evaluate(encoded), expected[2]);
    EXPECT_EQ(members[1]->Evaluate(encoded), expected[3]);
    const auto& simpleCopy = static_cast<const SimplePredicate&>(*members[0]);
    EXPECT_EQ(simpleCopy.GetPredicateOperator(), 3);
    EXPECT_EQ(simpleCopy.GetPredValueByDouble(), 2.45);
    EXPECT_EQ(simpleCopy.GetPredValueByString(), "2.45");
    EXPECT_EQ(simpleCopy.GetSplit()->GetMissvalMap(), 0);
    const auto& setCopy = static_cast<const SetPredicate&>(*members[1]);
    EXPECT_EQ(setCopy.GetPredicateOperator(), 1);
    EXPECT_EQ(setCopy.GetArrayData(), (std::vector<double>{0.0, 2.0}));
    EXPECT_EQ(setCopy.GetSplit()->GetSplitVarType(), 1);
}

TEST(SimplePredicate, EvaluationAllocatesNothing) {
    ContinuousField x;
    NominalField colour;
    // The record built below puts "colour" third, so this slot must stay 2. The order of the Add
    // calls and the indexes given to SetValue depend on each other.
    colour.var.SetValueIndex(2);
    CompoundPredicate surrogate(ScorePredicate::kSurrogate);
    auto* both = new CompoundPredicate(ScorePredicate::kAnd);
    both->AddPredicate(new SimplePredicate(AtMost(&x.var, 2.45)));
    both->AddPredicate(new SetPredicate(RedOrBlue(&colour.var, -1)));
    surrogate.AddPredicate(both);
    surrogate.AddPredicate(new SimplePredicate(RedOrBlue(&colour.var, 0)));

    CaseRecord record;
    record.Add("other", new NumericValue(0.0));
    record.Add("x", new NumericValue(0.0));
    record.Add("colour", new StringValue("red"));
    std::vector<double> encoded(2, 0.0);
    const char* const colours[] = {"red", "green", "blue", "grey"};
    const double xs[] = {1.0, 3.0, S, 2.45};
    // Answers are used directly as indexes, and EvaluateSurrogate is expected to give a 3 beyond
    // the three named ones, so the array needs four places.
    int answers[4] = {0, 0, 0, 0};
    // The counter is armed only after the fields, predicates, record and vector exist, because
    // building them allocates. Refilling the record inside the loop is counted too and must not
    // allocate either.
    AllocationCounting::ArmedCounter counter;
    // The number changes on each step and the colour on every fourth, so 16 steps meet all pairs
    // of the four numbers and four colours. At i = 2 the number is missing and the colour red: the
    // "and" is unknown and the second member decides, giving true.
    for (int i = 0; i < 1000; ++i) {
        record.SetValue(1, xs[i % 4]);
        record.SetValue(2, colours[(i / 4) % 4]);
        encoded[0] = xs[i % 4];
        // "grey" is no category, so the vector gets the missing code -2 for it; for the other
        // three, the position in colours is also the encoder's code.
        encoded[1] = (i / 4) % 4 == 3 ? -2.0 : (i / 4) % 4;
        ++answers[surrogate.Evaluate(&record, nullptr)];
        ++answers[surrogate.Evaluate(encoded)];
        ++answers[surrogate.EvaluateSurrogate(encoded, 1)];
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(answers[kTrue], 0);
    EXPECT_GT(answers[kFalse], 0);
    EXPECT_GT(answers[3], 0);
}

// The one-range test a tree walk takes out of a predicate answers as the predicate does on
// every kind of number: inside, outside, on each limit (exactly and within the comparison's
// tolerance), infinite and missing, for open, closed and single-value ranges.
TEST(SimplePredicate, EncodedTestAnswersAsTheSplit) {
    ContinuousField field;  // encoded slot 0
    const double t = 2.45;
    // This is a few representable steps above t: a different double, but close enough for the
    // tolerance to treat it as the limit. With nextafter the list also has the double just below
    // t.
    const double nearT = t * (1.0 + 1e-15);
    struct Split {
        const char* what;
        double low, high;
        bool lowIncluded, highIncluded;
        int missvalMap;
    };
    const std::vector<Split> splits = {
        {"x <= t", -kInf, t, false, true, -1},
        {"x <= t, missing to the child", -kInf, t, false, true, 0},
        {"x > t", t, kInf, false, false, -1},
        {"t <= x < 5", t, 5.0, true, false, 1},
        {"x == t", t, t, true, true, -1},
    };
    const std::vector<double> numbers = {-kInf, -1.0, 0.0, t, nearT, std::nextafter(t, 0.0), 3.0, 5.0, kInf, S};
    for (const Split& s : splits) {
        auto* split = new ScaleSplit(&field.var);
        split->PutSplit(new Range(s.low, s.high, s.lowIncluded, s.highIncluded), 0);
        split->SetMissvalMap(s.missvalMap);
        const SimplePredicate predicate(split);
        SimplePredicate::EncodedTest test{};
        // The argument is the length of the encoded vector. EvaluateEncoded later gets only a bare
        // pointer, so the slot is checked here, once, and the data passed afterwards must be at
        // least that long.
        ASSERT_TRUE(predicate.GetEncodedTest(1, test)) << s.what;
        EXPECT_EQ(test.index, 0);
        for (double x : numbers) {
            const std::vector<double> encoded{x};
            EXPECT_EQ(SimplePredicate::EvaluateEncoded(test, encoded.data()), predicate.Evaluate(encoded))
                << s.what << " at " << x;
        }
    }
}

// A predicate is a one-range test only for a continuous field inside the encoded values whose
// scale split holds exactly one range that leads to a child.
TEST(SimplePredicate, EncodedTestOnlyForOneRangeOfAContinuousField) {
    ContinuousField continuous;
    NominalField nominal;
    SimplePredicate::EncodedTest test{};
    EXPECT_TRUE(SimplePredicate(AtMost(&continuous.var, 1.0)).GetEncodedTest(1, test));
    EXPECT_FALSE(SimplePredicate(AtMost(&continuous.var, 1.0)).GetEncodedTest(0, test));  // slot outside
    // A length of 2 puts the colour's slot 1 inside the vector, so the refusal comes from the
    // field and its split and not from the slot.
    EXPECT_FALSE(SimplePredicate(RedOrBlue(&nominal.var, -1)).GetEncodedTest(2, test));
    EXPECT_FALSE(SimplePredicate().GetEncodedTest(1, test));
    auto* two = AtMost(&continuous.var, 1.0);
    // The second range leads to the same child 0, but a test holds a single pair of limits, so two
    // ranges cannot be expressed even when their child agrees.
    two->PutSplit(new Range(3.0, 4.0, true, true), 0);
    EXPECT_FALSE(SimplePredicate(two).GetEncodedTest(1, test));
    auto* nowhere = new ScaleSplit(&continuous.var);
    nowhere->PutSplit(new Range(-kInf, 1.0, false, true), -1);
    EXPECT_FALSE(SimplePredicate(nowhere).GetEncodedTest(1, test));
    ContinuousField ordinal;
    // Field slot and split are like those accepted at the start of this test; the measure level
    // alone is changed, and that is enough for a refusal.
    ordinal.var.SetMLevel(ScoreDictVar::ORDINAL);
    EXPECT_FALSE(SimplePredicate(AtMost(&ordinal.var, 1.0)).GetEncodedTest(1, test));
}

}  // namespace predicate_test
