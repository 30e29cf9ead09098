// Dictionary variables and their statistics: defaults, refused settings, missing and valid
// tests, labels, ownership of the pointer setters and independent copies.
#include "ScoreTestEncoder.h"

#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"
#include "pmmlcore/ValueProbability.h"
#include "pmmlcore/ValueProbabilitySet.h"
#include "pmmlcore/VarStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace dict_var_test {

using namespace AkVelmoraScore_820;

// The number that stands for system-missing. MissingTest and ValidTest wrap it in a NumericValue
// to get a missing number, and the VarStats test expects it as the default minimum.
const double S = NumericValue::GetSysmisValue();

// A missing-value set holding the one range [lo, hi].
ScoreMissingValueSet* MissingRange(double lo, double hi) {
    // The set takes over the Range, and the caller hands the set on to SetMissingValues, so nobody
    // deletes either by hand. Both bounds belong to the range: with [1, 3] a plain 1 is already
    // missing.
    auto* set = new MissingValueSet();
    set->Add(new Range(lo, hi, true, true));
    return set;
}

// A variable owning all six objects, each with a recognisable content.
std::unique_ptr<DictVar> FullVar() {
    // Each setting here differs from what a new variable has (format 2 and 8 against -1, indexes 3
    // and 4 against -1, NOMINAL against CONTINUOUS), so a copy that drops one fails in
    // ExpectFullVar. Change a value here and the matching check there must change too.
    auto var = std::make_unique<DictVar>("x", ScoreDictVar::kNUMERIC_VAR);
    var->SetMLevel(ScoreDictVar::NOMINAL);
    var->SetLabel("the x");
    var->SetFormat(2, 8);
    var->SetValueIndex(3);
    var->SetEncodedValueIndex(4);
    var->SetXMeasure("flag");
    var->SetFalgTypeTrueValue("T");
    var->SetMissingValues(MissingRange(90, 99));
    EXPECT_TRUE(var->AddScoreValueLabel(new NumericValue(1), "one"));
    // 95 lies inside the missing range 90 to 99 set above. It is still stored as a label and still
    // counts as a category, which is why ExpectFullVar looks for 2 categories.
    EXPECT_TRUE(var->AddScoreValueLabel(new NumericValue(95), "ninety-five"));
    // The arguments are minimum, maximum, mean and standard deviation, in that order, so
    // ExpectFullVar reads back 10 as the maximum.
    auto* stats = new VarStats(0, 10, 5, 2);
    // A local is enough here, because SetMissingReplacement keeps a clone; the other setters in
    // this function take over the pointer they are given and need an object made with new.
    const NumericValue replacement(7);
    stats->SetMissingReplacement(&replacement);
    var->SetVarStats(stats);
    var->SetDefValue(new NumericValue(42));
    auto* priors = new ValueProbabilitySet();
    priors->Add(new ValueProbability(new NumericValue(1), 0.25));
    var->SetValueProbabilities(priors);
    // Each variable made here adds one to CountingEncoder::Live(), which the copy test relies on
    // when it counts owners. The tag 11 tells this encoder from others.
    var->SetEncoder(new CountingEncoder(11));
    return var;
}

// Every field and owned object of FullVar, read through the interface.
void ExpectFullVar(const ScoreDictVar& var) {
    // The null checks are ASSERTs because the next line dereferences the pointer. A failing ASSERT
    // leaves only this helper, so the calling test goes on with its next statement.
    EXPECT_EQ(var.GetName(), "x");
    EXPECT_EQ(var.GetLabel(), "the x");
    EXPECT_EQ(var.GetMLevel(), ScoreDictVar::NOMINAL);
    EXPECT_EQ(var.GetDecimal(), 2);
    EXPECT_EQ(var.GetWidth(), 8);
    EXPECT_EQ(var.GetValueIndex(), 3);
    EXPECT_EQ(var.GetEncodedValueIndex(), 4);
    EXPECT_EQ(var.GetXMeasure(), "flag");
    EXPECT_EQ(var.GetFalgTypeTrueValue(), "T");
    ASSERT_NE(var.GetMissingValues(), nullptr);
    EXPECT_EQ(var.GetMissingValues()->Size(), 1);
    ASSERT_NE(var.GetValueLabels(), nullptr);
    EXPECT_EQ(var.GetNumberOfCats(), 2);
    // A separate object from the labelled one, so the label and probability lookups below must
    // match by value and not by address.
    const NumericValue one(1);
    EXPECT_EQ(var.GetLabelOfValue(&one), "one");
    ASSERT_NE(var.GetVarStats(), nullptr);
    EXPECT_EQ(var.GetVarStats()->GetMax(), 10);
    ASSERT_NE(var.GetVarStats()->GetMissingReplacement(), nullptr);
    EXPECT_EQ(var.GetVarStats()->GetMissingReplacement()->GetDouble(), 7);
    ASSERT_NE(var.GetDefValue(), nullptr);
    EXPECT_EQ(var.GetDefValue()->GetDouble(), 42);
    ASSERT_NE(var.GetValueProbabilities(), nullptr);
    EXPECT_EQ(var.GetValueProbabilities()->GetProbabilityOfValue(&one), 0.25);
    ASSERT_NE(var.GetEncoder(), nullptr);
    // The cast is unchecked and holds only because FullVar stores a CountingEncoder; a variable
    // with another encoder class must not be passed here.
    EXPECT_EQ(static_cast<const CountingEncoder*>(var.GetEncoder())->Tag(), 11);
}

// Pins down what a variable holds when only name and type are given. Code that tells "not set"
// from "set" can depend on these values, such as -1 for format and indexes and null for the owned
// objects.
TEST(DictVar, NewVariableDefaults) {
    const DictVar var("v", ScoreDictVar::kNUMERIC_VAR);
    EXPECT_EQ(var.GetName(), "v");
    EXPECT_EQ(var.GetLabel(), "");
    EXPECT_EQ(var.GetVarType(), ScoreDictVar::kNUMERIC_VAR);
    EXPECT_EQ(var.GetDateTimeType(), ScoreDictVar::DT_NONE);
    EXPECT_EQ(var.GetNumericDataType(), ScoreDictVar::NDT_NONE);
    EXPECT_EQ(var.GetMLevel(), ScoreDictVar::CONTINUOUS);
    EXPECT_EQ(var.GetDecimal(), -1);
    EXPECT_EQ(var.GetWidth(), -1);
    EXPECT_EQ(var.GetValueIndex(), -1);
    EXPECT_EQ(var.GetEncodedValueIndex(), -1);
    EXPECT_TRUE(var.IsUsageTypeEnable());
    EXPECT_FALSE(var.IsFlagVariable());
    EXPECT_FALSE(var.IsDerivedVariable());
    EXPECT_FALSE(var.IsString());
    EXPECT_EQ(var.GetOutlierHandleMethod(), ScoreDictVar::AS_IS);
    // A continuous variable without labels counts as one category. A nominal one with an empty
    // label set gives 0 instead, as AddScoreValueLabelOwnership shows.
    EXPECT_EQ(var.GetNumberOfCats(), 1);
    EXPECT_EQ(var.GetValueLabels(), nullptr);
    EXPECT_EQ(var.GetMissingValues(), nullptr);
    EXPECT_EQ(var.GetVarStats(), nullptr);
    EXPECT_EQ(var.GetDefValue(), nullptr);
    EXPECT_EQ(var.GetValueProbabilities(), nullptr);
    EXPECT_EQ(var.GetEncoder(), nullptr);
    const NumericValue one(1);
    // Without a label set the lookup answers with an empty string, so callers need no null check
    // on the set first.
    EXPECT_EQ(var.GetLabelOfValue(&one), "");
}

TEST(DictVar, RefusedAndTypeDependentSettings) {
    DictVar var("v", ScoreDictVar::kNUMERIC_VAR);
    // An empty name is turned down with false and the old name stays in place.
    EXPECT_FALSE(var.SetName(""));
    EXPECT_EQ(var.GetName(), "v");
    EXPECT_TRUE(var.SetName("w"));
    EXPECT_EQ(var.GetName(), "w");

    struct Case {
        ScoreDictVar::VariableType type;
        bool stored;
    };
    // The two text settings are stored for a string variable only; on the other types the call is
    // silently ignored, so the test can see it only by reading the setting back. A fresh variable
    // per case keeps one type's result from leaking into the next.
    for (const Case& c : {Case{ScoreDictVar::kNUMERIC_VAR, false}, Case{ScoreDictVar::STRING_VAR, true},
                          Case{ScoreDictVar::DATE_TIME_VAR, false}}) {
        DictVar v("v", c.type);
        v.SetNoSpaceTrim(true);
        v.SetEmptyStringOK(true);
        EXPECT_EQ(v.GetNoSpaceTrim(), c.stored) << c.type;
        EXPECT_EQ(v.GetEmptyStringOK(), c.stored) << c.type;
    }

    struct LevelCase {
        ScoreDictVar::MeasureLevel level;
        bool accepted;
    };
    // Only ordinal and nominal variables can become flags. The level is judged when
    // SetFlagVariable is called, so SetMLevel has to come first; on a continuous variable the call
    // returns false and the flag stays off.
    for (const LevelCase& c : {LevelCase{ScoreDictVar::CONTINUOUS, false},
                               LevelCase{ScoreDictVar::ORDINAL, true},
                               LevelCase{ScoreDictVar::NOMINAL, true}}) {
        DictVar v("v", ScoreDictVar::kNUMERIC_VAR);
        v.SetMLevel(c.level);
        EXPECT_EQ(v.SetFlagVariable(true), c.accepted) << c.level;
        EXPECT_EQ(v.IsFlagVariable(), c.accepted) << c.level;
    }
}

// The table sets one value against variables that differ in a single respect. The number 2 is in
// range [1, 3] for both numeric and unlabelled, but only numeric has a label on it, so it is
// missing for unlabelled and not for numeric.
TEST(DictVar, MissingTest) {
    // Numeric variable, missing range [1, 3], label on 2: 2 stays a valid category.
    DictVar numeric("n", ScoreDictVar::kNUMERIC_VAR);
    numeric.SetMissingValues(MissingRange(1, 3));
    ASSERT_TRUE(numeric.AddScoreValueLabel(new NumericValue(2), "two"));
    DictVar unlabelled("u", ScoreDictVar::kNUMERIC_VAR);
    unlabelled.SetMissingValues(MissingRange(1, 3));
    DictVar plain("p", ScoreDictVar::kNUMERIC_VAR);
    // A string variable: only ranges make missing; labels do not rescue a string.
    DictVar text("s", ScoreDictVar::STRING_VAR);
    auto* textMissing = new MissingValueSet();
    // The two bounds are separate objects although their text is equal, so the range never holds
    // the same pointer twice. Its only member is "na", and "na  " matches it because trailing
    // blanks do not count in the comparison.
    textMissing->Add(new Range(new StringValue("na"), new StringValue("na"), true, true));
    text.SetMissingValues(textMissing);
    ASSERT_TRUE(text.AddScoreValueLabel(new StringValue("na"), "not available"));
    DictVar dateTime("d", ScoreDictVar::DATE_TIME_VAR);

    // The value twoish is a few representable steps above 2, so == would tell them apart. It must
    // still find the label on 2, which shows that the lookup works with a tolerance.
    const NumericValue two(2), twoish(2 * (1 + 1e-15)), four(4), one(1), sysmis(S);
    const StringValue na("na"), naBlank("na  "), other("x");
    // A date-time value built without arguments is a missing one, while day 0 of the 1970 count is
    // an ordinary date and must not be taken for missing.
    const DateTimeValue missingDate;
    const DateTimeValue aDate(0.0, ScoreDictVar::DT_DATE_DAYS_SINCE_1970);
    // Holds a reference and a raw pointer and owns nothing, so the variables and values have to be
    // declared before the table and outlive it.
    struct Case {
        const char* what;
        const ScoreDictVar& var;
        const ScoreValue* value;
        bool missing;
    };
    const std::vector<Case> cases = {
        {"null", plain, nullptr, true},
        {"sysmis numeric", plain, &sysmis, true},
        {"plain 4", plain, &four, false},
        {"labelled in range", numeric, &two, false},
        {"labelled within tolerance", numeric, &twoish, false},
        {"unlabelled in range", numeric, &one, true},
        {"outside range", numeric, &four, false},
        {"in range, no labels", unlabelled, &two, true},
        {"string in range though labelled", text, &na, true},
        {"string with trailing blanks in range", text, &naBlank, true},
        {"string outside", text, &other, false},
        {"sysmis number to a string variable", text, &sysmis, false},
        {"missing date", dateTime, &missingDate, true},
        {"date", dateTime, &aDate, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.var.IsMissingValue(c.value), c.missing) << c.what;
}

// Validity is asked apart from missingness: a variable with labels is judged by them in the
// nominal and ordinal cases, and by the kind of value when it is continuous without labels.
TEST(DictVar, ValidTest) {
    DictVar nominalText("s", ScoreDictVar::STRING_VAR);
    nominalText.SetMLevel(ScoreDictVar::NOMINAL);
    ASSERT_TRUE(nominalText.AddScoreValueLabel(new StringValue("a"), "A"));
    ASSERT_TRUE(nominalText.AddScoreValueLabel(new StringValue("b"), "B"));
    // Copied after both labels were added, so the two variables differ in the trim setting alone.
    // That setting is then the one reason why "a " is valid for the first and invalid for the
    // second.
    DictVar nominalTextNoTrim(nominalText);
    nominalTextNoTrim.SetNoSpaceTrim(true);

    DictVar continuous("c", ScoreDictVar::kNUMERIC_VAR);
    // Stays at the default continuous level. The label on 1 is enough to make it accept the string
    // "c", which is no label of its own, whereas the unlabelled continuous variable refuses the
    // string "1".
    DictVar continuousLabelled("cl", ScoreDictVar::kNUMERIC_VAR);
    ASSERT_TRUE(continuousLabelled.AddScoreValueLabel(new NumericValue(1), "one"));
    DictVar nominalNumber("nn", ScoreDictVar::kNUMERIC_VAR);
    nominalNumber.SetMLevel(ScoreDictVar::ORDINAL);
    ASSERT_TRUE(nominalNumber.AddScoreValueLabel(new NumericValue(1), "one"));
    ASSERT_TRUE(nominalNumber.AddScoreValueLabel(new NumericValue(2), "two"));
    // The range [2, 2] covers exactly the labelled value 2. IsValidValue still answers true for
    // it, since the label decides, and 3 is invalid because it has no label.
    nominalNumber.SetMissingValues(MissingRange(2, 2));
    DictVar dateTime("d", ScoreDictVar::DATE_TIME_VAR);

    const StringValue a("a"), aBlank("a "), c("c"), one("1");
    const NumericValue n1(1), n2(2), n3(3), sysmis(S);
    const DateTimeValue date(0.0, ScoreDictVar::DT_DATE_DAYS_SINCE_1970);
    struct Case {
        const char* what;
        const ScoreDictVar& var;
        const ScoreValue* value;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"label a", nominalText, &a, true},
        {"a with blank, trimming", nominalText, &aBlank, true},
        {"a with blank, no trim", nominalTextNoTrim, &aBlank, false},
        {"unlabelled string", nominalText, &c, false},
        {"null", nominalText, nullptr, false},
        {"continuous number", continuous, &n1, true},
        {"continuous date-time", continuous, &date, true},
        {"continuous string", continuous, &one, false},
        {"continuous sysmis", continuous, &sysmis, false},
        {"continuous labelled takes a string", continuousLabelled, &c, true},
        {"ordinal label", nominalNumber, &n1, true},
        {"ordinal labelled value in missing range", nominalNumber, &n2, true},
        {"ordinal unlabelled", nominalNumber, &n3, false},
        {"date-time variable, string", dateTime, &c, true},
    };
    for (const Case& x : cases) EXPECT_EQ(x.var.IsValidValue(x.value), x.valid) << x.what;
}

TEST(DictVar, ToMyValueFollowsTheType) {
    const DictVar numeric("n", ScoreDictVar::kNUMERIC_VAR);
    const DictVar text("s", ScoreDictVar::STRING_VAR);
    const DictVar dateTime("d", ScoreDictVar::DATE_TIME_VAR);
    // ToMyValue returns a new object that belongs to the caller, hence the unique_ptr around each
    // result.
    std::unique_ptr<ScoreValue> n(numeric.ToMyValue("12"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetType(), ScoreValue::NUMERIC);
    EXPECT_EQ(n->GetDouble(), 12.0);
    // Text that is no number gives a numeric variable a system-missing value and not null. Null is
    // the answer of the date-time variable below, which makes no value from text, so callers must
    // tell the two apart.
    std::unique_ptr<ScoreValue> bad(numeric.ToMyValue("abc"));
    EXPECT_TRUE(bad->IsSystemMissingValue());
    std::unique_ptr<ScoreValue> s(text.ToMyValue("12"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetType(), ScoreValue::STRING);
    EXPECT_EQ(s->GetString(), "12");
    EXPECT_EQ(dateTime.ToMyValue("12"), nullptr);
}

// The number read in place is the number of the value ToMyValue makes, for every type and for
// texts that are numbers, start with one, overflow or are none.
TEST(DictVar, ToMyNumberIsTheNumberOfToMyValue) {
    const DictVar numeric("n", ScoreDictVar::kNUMERIC_VAR);
    const DictVar text("s", ScoreDictVar::STRING_VAR);
    const DictVar dateTime("d", ScoreDictVar::DATE_TIME_VAR);
    for (const DictVar* var : {&numeric, &text, &dateTime}) {
        for (const std::string given : {"12", "-0.5e3", "7abc", "abc", "", "1e999", "-1e999", " 3"}) {
            const std::unique_ptr<ScoreValue> value(var->ToMyValue(given));
            // 42 is a marker that no listed text produces. When ToMyValue gives null, as for the
            // date-time variable and "12", ToMyNumber must return false and leave x at 42.
            double x = 42.0;
            EXPECT_EQ(var->ToMyNumber(given, x), value != nullptr) << var->GetName() << " '" << given << "'";
            const double expected = value != nullptr ? value->GetDouble() : 42.0;
            // NaN never equals itself, so two NaN results need their own clause to count as equal.
            EXPECT_TRUE(x == expected || (std::isnan(x) && std::isnan(expected)))
                << var->GetName() << " '" << given << "': " << x << " vs " << expected;
        }
    }
}

TEST(DictVar, AddScoreValueLabelOwnership) {
    DictVar var("v", ScoreDictVar::kNUMERIC_VAR);
    var.SetMLevel(ScoreDictVar::NOMINAL);
    // Refused arguments leave the value to the caller but create the (empty) set.
    auto kept = std::make_unique<NumericValue>(1);
    // False has two meanings for ownership. After an empty label or a null value nothing was taken
    // over and the caller still owns what it passed; after a duplicate, as further down, the value
    // is already deleted and must not be touched.
    EXPECT_FALSE(var.AddScoreValueLabel(kept.get(), ""));
    ASSERT_NE(var.GetValueLabels(), nullptr);
    EXPECT_EQ(var.GetValueLabels()->Size(), 0);
    EXPECT_EQ(var.GetNumberOfCats(), 0);
    EXPECT_FALSE(var.AddScoreValueLabel(nullptr, "x"));

    EXPECT_TRUE(var.AddScoreValueLabel(new NumericValue(1), "first"));
    // A duplicate value is deleted by the variable (LeakSanitizer sees it otherwise); the first
    // label stays.
    EXPECT_FALSE(var.AddScoreValueLabel(new NumericValue(1 + 1e-15), "second"));
    EXPECT_EQ(var.GetNumberOfCats(), 1);
    // The refused value still belongs to the test, so it can serve as the lookup key here.
    EXPECT_EQ(var.GetLabelOfValue(kept.get()), "first");
    EXPECT_TRUE(var.AddScoreValueLabel(new NumericValue(2), "two"));
    EXPECT_EQ(var.GetNumberOfCats(), 2);
    EXPECT_EQ(var.GetValueLabels()->GetAllValueLabels()[1]->GetLabel(), "two");
}

TEST(DictVar, PointerSettersAcceptTheirOwnObjectAndDeleteReplacedOnes) {
    // Counts are taken relative to this starting number, so encoders alive elsewhere do not
    // disturb the checks.
    const int liveBefore = CountingEncoder::Live();
    {
        // The inner block makes the variable's destructor run before the last count. Encoder 3 is
        // set just before the end so that the destructor has one to delete.
        DictVar var("v", ScoreDictVar::kNUMERIC_VAR);
        var.SetEncoder(new CountingEncoder(1));
        var.SetEncoder(var.GetEncoder());  // handing back the same object keeps it
        EXPECT_EQ(CountingEncoder::Live(), liveBefore + 1);
        EXPECT_EQ(static_cast<CountingEncoder*>(var.GetEncoder())->Tag(), 1);
        var.SetEncoder(new CountingEncoder(2));  // a different one replaces and deletes
        // Still one above the start: encoder 2 was added and encoder 1 deleted. Had the old one
        // been kept, the count would be two above.
        EXPECT_EQ(CountingEncoder::Live(), liveBefore + 1);
        EXPECT_EQ(static_cast<CountingEncoder*>(var.GetEncoder())->Tag(), 2);
        var.SetEncoder(nullptr);
        EXPECT_EQ(CountingEncoder::Live(), liveBefore);
        var.SetEncoder(new CountingEncoder(3));
    }
    EXPECT_EQ(CountingEncoder::Live(), liveBefore);

    // The other five: the same object back is kept (AddressSanitizer would report a use after
    // free), a different one replaces it (LeakSanitizer would report the old one).
    DictVar var("v", ScoreDictVar::kNUMERIC_VAR);
    var.SetVarStats(new VarStats(1, 2, 3, 4));
    var.SetVarStats(var.GetVarStats());
    // The mean tells the objects apart: 3 comes from the four-argument statistics, 0 from the
    // default ones that replace them below.
    EXPECT_EQ(var.GetVarStats()->GetMean(), 3);
    var.SetVarStats(new VarStats());
    EXPECT_EQ(var.GetVarStats()->GetMean(), 0);

    var.SetDefValue(new NumericValue(5));
    var.SetDefValue(var.GetDefValue());
    EXPECT_EQ(var.GetDefValue()->GetDouble(), 5);
    var.SetDefValue(new NumericValue(6));
    EXPECT_EQ(var.GetDefValue()->GetDouble(), 6);

    var.SetMissingValues(MissingRange(1, 2));
    var.SetMissingValues(var.GetMissingValues());
    EXPECT_EQ(var.GetMissingValues()->Size(), 1);
    var.SetMissingValues(new MissingValueSet());
    EXPECT_EQ(var.GetMissingValues()->Size(), 0);

    ASSERT_TRUE(var.AddScoreValueLabel(new NumericValue(1), "one"));
    // The size checks work the same way for the sets: 1 after handing back the set itself, 0 once
    // an empty one has taken its place.
    var.SetValueLabels(var.GetValueLabels());
    EXPECT_EQ(var.GetValueLabels()->Size(), 1);
    var.SetValueLabels(new ValueLabelSet());
    EXPECT_EQ(var.GetValueLabels()->Size(), 0);

    auto* priors = new ValueProbabilitySet();
    priors->Add(new ValueProbability(new NumericValue(1), 0.5));
    var.SetValueProbabilities(priors);
    var.SetValueProbabilities(var.GetValueProbabilities());
    EXPECT_EQ(var.GetValueProbabilities()->Size(), 1);
    var.SetValueProbabilities(new ValueProbabilitySet());
    EXPECT_EQ(var.GetValueProbabilities()->Size(), 0);
}

// Covers the four ways to get a copy: Clone, the copy constructor, assignment to a variable
// without owned objects and assignment to one that already has all six. Each copy must have its
// own objects, with equal content.
TEST(DictVar, CopiesOwnAllSixObjects) {
    const int liveBefore = CountingEncoder::Live();
    auto source = FullVar();
    std::unique_ptr<ScoreDictVar> clone(source->Clone());
    DictVar copied(*source);
    DictVar assigned("other", ScoreDictVar::STRING_VAR);
    assigned = copied;  // assigned owns nothing yet
    // The temporary FullVar is destroyed at the end of this statement along with its encoder, so
    // only the copy made from it counts below.
    DictVar reassigned(*FullVar());
    reassigned = *source;  // replaces six owned objects: LeakSanitizer checks they are deleted
    // One encoder each for source, clone, copied, assigned and reassigned makes five. A copy that
    // shared its encoder would lower the count.
    EXPECT_EQ(CountingEncoder::Live(), liveBefore + 5);

    for (const ScoreDictVar* copy : {static_cast<const ScoreDictVar*>(clone.get()),
                                     static_cast<const ScoreDictVar*>(&copied),
                                     static_cast<const ScoreDictVar*>(&assigned),
                                     static_cast<const ScoreDictVar*>(&reassigned)}) {
        EXPECT_NE(copy->GetMissingValues(), source->GetMissingValues());
        EXPECT_NE(copy->GetValueLabels(), source->GetValueLabels());
        EXPECT_NE(copy->GetVarStats(), source->GetVarStats());
        EXPECT_NE(copy->GetDefValue(), source->GetDefValue());
        EXPECT_NE(copy->GetValueProbabilities(), source->GetValueProbabilities());
        EXPECT_NE(copy->GetEncoder(), source->GetEncoder());
    }

    // Changing the source's objects leaves the copies alone...
    source->GetVarStats()->SetMax(-1);
    source->GetDefValue()->SetValue(nullptr);
    static_cast<NumericValue*>(source->GetDefValue())->SetDoubleValue(-1);
    static_cast<CountingEncoder*>(source->GetEncoder())->SetTag(-1);
    source->AddScoreValueLabel(new NumericValue(3), "three");
    source->SetName("changed");
    // ...and so does deleting it.
    source.reset();
    // Deleting the source takes away exactly its own encoder, 5 - 1 = 4. The checks after this
    // would read freed memory if a copy still pointed into the source.
    EXPECT_EQ(CountingEncoder::Live(), liveBefore + 4);
    ExpectFullVar(*clone);
    ExpectFullVar(copied);
    ExpectFullVar(assigned);
    ExpectFullVar(reassigned);
    EXPECT_TRUE(*clone == copied);

    DictVar& self = copied;
    // Self-assignment has to leave all six objects intact; an assignment that deleted the old
    // objects before copying would lose the very content it is about to copy.
    copied = self;
    ExpectFullVar(copied);
}

TEST(DictVar, Display) {
    DictVar var("age", ScoreDictVar::kNUMERIC_VAR);
    var.SetLabel("Age");
    var.SetMLevel(ScoreDictVar::ORDINAL);
    var.SetXMeasure("scale");
    ASSERT_TRUE(var.AddScoreValueLabel(new NumericValue(1), "young"));
    std::ostringstream out;
    var.Display(out);
    // The text is compared character by character, so the wording, the double blanks and the empty
    // lines are all part of what Display must print. The label block comes between the line on the
    // variable and the x-Measure line.
    EXPECT_EQ(out.str(), "Start ScoreDictVar Display:\n"
                         "Var Name = age; Var Lable = Age; Var Type = kNUMERIC_VAR; Var level =  Ordinal; \n"
                         "Start ScoreValueLabelSet Display:\n"
                         "Value: 1;  Label: young\n"
                         "End of ScoreValueLabelSet Display.\n\n"
                         "x-Measure: scale\n"
                         "End of ScoreDictVar Display.\n\n");
    DictVar dateTime("d", ScoreDictVar::DATE_TIME_VAR);
    std::ostringstream dtOut;
    dateTime.Display(dtOut);
    // For a date-time variable the Var Type part is left out, and with no labels and no measure
    // set those two blocks disappear altogether.
    EXPECT_EQ(dtOut.str(), "Start ScoreDictVar Display:\n"
                           "Var Name = d; Var Lable = ; Var level =  Continuous; \n"
                           "End of ScoreDictVar Display.\n\n");
}

TEST(VarStats, DefaultsNumbersAndReplacement) {
    const VarStats defaults;
    // The default minimum is the system-missing number and the default maximum the largest double,
    // so neither is a real bound taken from data. Mean 0 and standard deviation 1 leave a value
    // unchanged when it is standardised with them.
    EXPECT_EQ(defaults.GetMin(), S);
    EXPECT_EQ(defaults.GetMax(), std::numeric_limits<double>::max());
    EXPECT_EQ(defaults.GetMean(), 0);
    EXPECT_EQ(defaults.GetStddev(), 1);
    EXPECT_EQ(defaults.GetMissingReplacement(), nullptr);

    VarStats stats(1, 2, 3, 4);
    EXPECT_EQ(stats.GetMin(), 1);
    EXPECT_EQ(stats.GetMax(), 2);
    EXPECT_EQ(stats.GetMean(), 3);
    EXPECT_EQ(stats.GetStddev(), 4);

    const NumericValue five(5);
    stats.SetMissingReplacement(&five);  // keeps a clone; the caller keeps five
    ASSERT_NE(stats.GetMissingReplacement(), nullptr);
    EXPECT_NE(stats.GetMissingReplacement(), &five);
    // Passing in the replacement it already holds is allowed, so the new clone has to be made
    // before the old object is deleted; the value 5 must survive.
    stats.SetMissingReplacement(stats.GetMissingReplacement());  // its own replacement
    EXPECT_EQ(stats.GetMissingReplacement()->GetDouble(), 5);

    std::unique_ptr<ScoreVarStats> clone(stats.Clone());
    VarStats assigned;
    assigned = stats;
    // Null clears the replacement. It is done after cloning and assigning, so the loop below can
    // prove that both copies kept their own 5 and their mean of 3.
    stats.SetMissingReplacement(nullptr);
    stats.SetMean(-1);
    for (const ScoreVarStats* copy : {static_cast<const ScoreVarStats*>(clone.get()), static_cast<const ScoreVarStats*>(&assigned)}) {
        EXPECT_EQ(copy->GetMean(), 3);
        ASSERT_NE(copy->GetMissingReplacement(), nullptr);
        EXPECT_EQ(copy->GetMissingReplacement()->GetDouble(), 5);
    }
}

}  // namespace dict_var_test
