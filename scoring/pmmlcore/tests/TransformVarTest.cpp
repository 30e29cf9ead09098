// Derived fields: constants, field references, continuous normalisation (segments, outliers),
// value mappings and discretisation with their missing and unmatched rules, bin interval texts,
// result kinds and widths, the slot index fixed by the first record, derived inputs computed on
// the spot, ownership of what the setters replace, copies and the display.
#include "pmmlcore/ApplyNodeStats.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/FunctionTreeImp.h"
#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

#include "statbase/pmml/AkPMMLNormLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace transform_var_test {

using namespace AkVelmoraScore_820;

using TD = TransformationDictionary;

// The tests compare S with ==, both as an input and as an expected result, so it has to be a
// number that equals itself. A NaN in its place would fail each of those comparisons.
const double S = NumericValue::GetSysmisValue();
const double kInf = NumericValue::GetInfinity();

// A number that counts the live objects of its class, so that a test sees what a setter deleted.
class CountedValue : public NumericValue {
public:
    // The ordinary constructor and the copy constructor both add one, so a value counts however it
    // came about, and the destructor takes one off. Assigning one value to another creates no
    // object and leaves the count alone.
    explicit CountedValue(double x) : NumericValue(x) { ++gAlive; }
    CountedValue(const CountedValue& other) : NumericValue(other) { ++gAlive; }
    ~CountedValue() override { --gAlive; }
    // Clone and GetValue return counted copies, so a copy made through a plain ScoreValue pointer
    // counts too. RecodeSettersDeleteWhatTheyReplace relies on this when copying a field takes the
    // count from 4 to 8.
    ScoreValue* Clone() const override { return new CountedValue(*this); }
    ScoreValue* GetValue() const override { return new CountedValue(*this); }

    // One counter for the whole program. A test that reads it sets it to 0 first and holds its
    // fields in an inner block, so that it can check for 0 after they are destroyed.
    static int gAlive;
};

int CountedValue::gAlive = 0;

// One input field x of the given type in the data dictionary and a record holding its value.
struct Input {
    BaseDictionary data;
    TransformationDictionary derived;
    CaseRecord record;

    // x and the set of missing values are handed on as raw pointers with no delete here, so a
    // caller passes a newly made set to each Input and leaves it alone afterwards.
    explicit Input(ScoreDictVar::VariableType type, ScoreMissingValueSet* missing = nullptr) {
        auto* x = new DictVar("x", type);
        if (missing != nullptr) x->SetMissingValues(missing);
        data.AddVar("x", x);
        // x is the first value added, so it has slot 0. Number and Text write to that index, not
        // to the name, and adding another value before x would break both.
        record.Add("x", nullptr);
    }

    // Overwrites the one record and returns its address. A pointer from an earlier call is the
    // same pointer and sees the new value, so a test evaluates before it sets the next input.
    const ScoreCaseRecord* Number(double x) {
        EXPECT_TRUE(record.SetValue(0, x));
        return &record;
    }

    // Puts a text into the slot whatever the declared type of x is.
    // DiscretizeOfNumbersWithAnIntervalCopyBin uses this to give a text to a numeric field.
    const ScoreCaseRecord* Text(const std::string& text) {
        EXPECT_TRUE(record.SetValue(0, text));
        return &record;
    }

    // The record without a value for x.
    const ScoreCaseRecord* Absent() {
        // Slot 0 can still be set after the removal: one test calls Text straight after Absent and
        // expects SetValue to succeed.
        record.Remove("x");
        return &record;
    }

    // The caller does not delete the result. A later evaluation of the same field can return the
    // same object, as the constant test shows, so a test that needs the old number copies it out
    // first.
    const ScoreValue* Eval(TransformVar& var, const ScoreCaseRecord* r) {
        return var.GetTransformedValue(r, &data, &derived);
    }
};

// A Range built from one value stands for that single point, so exactly x is declared missing.
ScoreMissingValueSet* MissingNumber(double x) {
    auto* set = new MissingValueSet();
    set->Add(new Range(new NumericValue(x)));
    return set;
}

ScoreMissingValueSet* MissingText(const char* text) {
    auto* set = new MissingValueSet();
    set->Add(new Range(new StringValue(text)));
    return set;
}

// Turns a result into a text that keeps the outcomes apart: a string is quoted, so the empty text
// reads '' and a string S would read 'S', while the system-missing number reads S without quotes.
// Other numbers have six decimals, as in 9.000000, so differences beyond the sixth decimal do not
// show.
std::string Describe(const ScoreValue* v) {
    if (v == nullptr) return "null";
    if (v->GetType() == ScoreValue::STRING) return "'" + v->GetString() + "'";
    return v->IsSystemMissingValue() ? "S" : std::to_string(v->GetDouble());
}

// ---- Constant -----------------------------------------------------------------------------

TEST(TransformVarTest, StringConstantIsCutToTheWidthAndComputedOnce) {
    TransformVar var("c", ScoreDictVar::kNUMERIC_VAR);
    // The type set here replaces the constructor's, and the result is expected to be a string.
    // Type and width are both set before the first evaluation, because the constant is not
    // computed again later.
    var.SetVarType(ScoreDictVar::STRING_VAR);
    var.SetWidth(2);
    var.AddFieldNameAndTransExpression("", TD::TE_CONSTANT);
    var.SetConstString("abc");
    Input in(ScoreDictVar::kNUMERIC_VAR);
    // The constant comes from SetConstString, so the number in the record plays no part. It
    // changes from 1 to 2 between the two evaluations, and the result stays the same object.
    const ScoreValue* first = in.Eval(var, in.Number(1));
    ASSERT_EQ(first->GetType(), ScoreValue::STRING);
    EXPECT_EQ(first->GetString(), "ab");
    EXPECT_EQ(static_cast<const StringValue*>(first)->GetLength(), 2);
    // The constant is read once: a later text is not seen, the same value comes back.
    var.SetConstString("zz");
    const ScoreValue* second = in.Eval(var, in.Number(2));
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetString(), "ab");
}

TEST(TransformVarTest, NumericConstantReadsItsText) {
    struct Case {
        const char* text;
        double expected;
    };
    // A text that is not a number, such as x, gives S and not 0 or an error. The exponent form is
    // accepted: -3e2 is -3 times 100, which is -300.
    for (const Case& c : {Case{"12.5", 12.5}, Case{"x", S}, Case{"", S}, Case{"-3e2", -300}}) {
        // A new field for each case is needed, since a field reads its constant text once and
        // would go on giving the first case's number.
        TransformVar var("c", ScoreDictVar::kNUMERIC_VAR);
        var.AddFieldNameAndTransExpression("", TD::TE_CONSTANT);
        var.SetConstString(c.text);
        Input in(ScoreDictVar::kNUMERIC_VAR);
        EXPECT_EQ(in.Eval(var, in.Number(0))->GetDouble(), c.expected) << c.text;
    }
}

// ---- FieldRef, result kinds and width ------------------------------------------------------

TEST(TransformVarTest, FieldRefOfAnAbsentOrMissingInput) {
    struct Case {
        const char* what;
        ScoreDictVar::VariableType type;
        bool absent;          // no value in the record, else the user-missing 9
        // Each replacement is allocated in the table and handed to one field, which deletes it. A
        // case can therefore be run once; a second run would hand over a deleted object.
        ScoreValue* mapMissingTo;
        std::string expected; // Describe of the result
    };
    // Absent and user-missing inputs part ways when there is no replacement: an absent x gives S,
    // while the user-missing 9 passes through as 9.000000. With a replacement both give it, and
    // its kind fits the type of the field.
    const std::vector<Case> cases = {
        {"absent, mapMissingTo 0", ScoreDictVar::kNUMERIC_VAR, true, new NumericValue(0), "0.000000"},
        {"absent, numeric", ScoreDictVar::kNUMERIC_VAR, true, nullptr, "S"},
        {"absent, string, mapMissingTo", ScoreDictVar::STRING_VAR, true, new StringValue("none"), "'none'"},
        {"user-missing, mapMissingTo 0", ScoreDictVar::kNUMERIC_VAR, false, new NumericValue(0), "0.000000"},
        {"user-missing, no replacement", ScoreDictVar::kNUMERIC_VAR, false, nullptr, "9.000000"},
    };
    for (const Case& c : cases) {
        TransformVar var("f", ScoreDictVar::kNUMERIC_VAR);
        var.SetVarType(c.type);
        var.AddFieldNameAndTransExpression("x", TD::TE_FIELD_REF);
        if (c.mapMissingTo != nullptr) var.SetRecodeMissValueTo(c.mapMissingTo);
        // The declared missing 9 is in the dictionary for the absent cases too, so the state of
        // the record alone tells the two groups apart.
        Input in(ScoreDictVar::kNUMERIC_VAR, MissingNumber(9));
        const ScoreCaseRecord* record = c.absent ? in.Absent() : in.Number(9);
        EXPECT_EQ(Describe(in.Eval(var, record)), c.expected) << c.what;
    }
}

// The first result of a string field starts as the empty text, not as a default StringValue's
// 255 NUL bytes.
TEST(TransformVarTest, FirstResultOfAStringFieldWithoutInputIsTheEmptyText) {
    TransformVar var("f", ScoreDictVar::STRING_VAR);
    var.AddFieldNameAndTransExpression("x", TD::TE_FIELD_REF);
    Input in(ScoreDictVar::kNUMERIC_VAR);
    EXPECT_EQ(Describe(in.Eval(var, in.Absent())), "''");
    // The second evaluation finds whatever the first one left in the field and must still give the
    // empty text.
    EXPECT_EQ(Describe(in.Eval(var, in.Absent())), "''");
}

// The result's kind follows the field's type: a number into a string field gives the empty
// text, a text into a numeric field leaves S, a date into a date-time field keeps its seconds.
TEST(TransformVarTest, ResultKindFollowsTheFieldType) {
    {
        TransformVar var("f", ScoreDictVar::STRING_VAR);
        var.AddFieldNameAndTransExpression("x", TD::TE_FIELD_REF);
        Input in(ScoreDictVar::kNUMERIC_VAR);
        // The number is not written out as a text here. Else-copy and missing-copy of a mapping do
        // that, as MapValuesUnmatchedAndMissingInputs shows with 4 giving '4'.
        const ScoreValue* v = in.Eval(var, in.Number(7));
        EXPECT_EQ(v->GetType(), ScoreValue::STRING);
        EXPECT_EQ(v->GetString(), "");
    }
    {
        TransformVar var("f", ScoreDictVar::kNUMERIC_VAR);
        var.AddFieldNameAndTransExpression("x", TD::TE_FIELD_REF);
        Input in(ScoreDictVar::STRING_VAR);
        // The text 7 would parse as a number, yet it gives S: a field reference does not convert
        // between kinds. A constant's text, by contrast, is parsed.
        const ScoreValue* v = in.Eval(var, in.Text("7"));
        EXPECT_EQ(v->GetType(), ScoreValue::NUMERIC);
        EXPECT_TRUE(v->IsSystemMissingValue());
    }
    {
        TransformVar var("f", ScoreDictVar::DATE_TIME_VAR);
        var.AddFieldNameAndTransExpression("x", TD::TE_FIELD_REF);
        Input in(ScoreDictVar::DATE_TIME_VAR);
        // This value just turns the date text into the number that the record stores. The same
        // format goes into SetValue, so that the number is read back as a date.
        const DateTimeValue date("2021-03-15", ScoreDictVar::DT_DATE);
        ASSERT_TRUE(in.record.SetValue(0, date.GetDoubleValue(ScoreDictVar::DT_DATE), ScoreDictVar::DT_DATE));
        const ScoreValue* v = in.Eval(var, &in.record);
        ASSERT_EQ(v->GetType(), ScoreValue::DATE_TIME);
        // The month is written without a leading zero, so the text differs from the 2021-03-15
        // that went in.
        EXPECT_EQ(v->GetString(), "2021-3-15");
    }
}

// An Apply field whose tree is one function of two constants.
TransformVar ApplyOfConstants(ScoreDictVar::VariableType type, TransformFunctionCodes::TransformFunction code,
                              ScoreValue* first, ScoreValue* second) {
    // The root is built with true and the two leaves with false, and only the root gets children.
    // The tree and the values are handed on as raw pointers with no delete here.
    auto* root = new FunctionTreeImp(true);
    ApplyNodeStats stats;
    stats.SetNodeID("0");
    stats.SetTransformFunction(code);
    root->SetNodeStats(stats);
    int id = 1;
    for (ScoreValue* value : {first, second}) {
        auto* leaf = new FunctionTreeImp(false);
        ApplyNodeStats leafStats;
        // The leaves get the IDs 1 and 2 in argument order, below the root's 0. The display test
        // counts its lines by these IDs.
        leafStats.SetNodeID(std::to_string(id++));
        leafStats.SetConstNode(true);
        leafStats.SetValue(value);
        leaf->SetNodeStats(leafStats);
        // Inserting at the current child count appends, so the arguments keep their order. This
        // matters for TF_CONCAT: abc and def give abcdef, while inserting at the front would give
        // defabc.
        root->Insert(leaf, root->GetChildCount());
    }
    TransformVar var("a", ScoreDictVar::kNUMERIC_VAR);
    var.SetVarType(type);
    var.AddFieldNameAndTransExpression("", TD::TE_APPLY);
    var.SetRoot(root);
    // Returning by value may go through the copy constructor, so the tests that use the result
    // also depend on a copy carrying the whole tree.
    return var;
}

// An Apply result of the other kind: a number into a string field gives the empty text, a text
// into a numeric field leaves S; a text into a string field with a width is cut to it.
TEST(TransformVarTest, ApplyResultTakesTheKindOfTheField) {
    Input in(ScoreDictVar::kNUMERIC_VAR);
    TransformVar numberIntoText = ApplyOfConstants(ScoreDictVar::STRING_VAR, TransformFunctionCodes::TF_PLUS,
                                                   new NumericValue(1), new NumericValue(2));
    // The second pass starts with the result object of the first already in place, and has to give
    // the same empty text.
    for (int pass = 0; pass < 2; ++pass) {
        const ScoreValue* v = in.Eval(numberIntoText, in.Number(0));
        ASSERT_EQ(v->GetType(), ScoreValue::STRING);
        EXPECT_EQ(v->GetString(), "") << "pass " << pass;
    }
    // The joined text is 12, which would parse as a number. The result is still S, as for a text
    // that a field reference puts into a numeric field.
    TransformVar textIntoNumber = ApplyOfConstants(ScoreDictVar::kNUMERIC_VAR, TransformFunctionCodes::TF_CONCAT,
                                                   new StringValue("1"), new StringValue("2"));
    const ScoreValue* number = in.Eval(textIntoNumber, in.Number(0));
    ASSERT_EQ(number->GetType(), ScoreValue::NUMERIC);
    EXPECT_TRUE(number->IsSystemMissingValue());
    TransformVar textIntoText = ApplyOfConstants(ScoreDictVar::STRING_VAR, TransformFunctionCodes::TF_CONCAT,
                                                 new StringValue("abc"), new StringValue("def"));
    // The width is set after the tree but before the first evaluation. The six bytes of abcdef are
    // cut to abcd, and the declared length is 4.
    textIntoText.SetWidth(4);
    const auto* text = static_cast<const StringValue*>(in.Eval(textIntoText, in.Number(0)));
    EXPECT_EQ(text->GetString(), "abcd");
    EXPECT_EQ(text->GetLength(), 4);
    TransformVar numberIntoNumber = ApplyOfConstants(ScoreDictVar::kNUMERIC_VAR, TransformFunctionCodes::TF_PLUS,
                                                     new NumericValue(1), new NumericValue(2));
    EXPECT_EQ(in.Eval(numberIntoNumber, in.Number(0))->GetDouble(), 3);
}

TEST(TransformVarTest, WidthCutsBytesAndSetsTheDeclaredLength) {
    struct Case {
        const char* input;
        int width;
        const char* expected;
    };
    // Width 0 leaves nothing and -1 means no limit. The last input is five bytes long: two for the
    // first letter, one for the t and two for the last letter. Width 2 keeps the first two bytes,
    // which is one letter; counting characters would have kept the t as well.
    for (const Case& c : {Case{"abcdef", 3, "abc"}, Case{"ab", 3, "ab"}, Case{"abc", 0, ""},
                          Case{"abcdef", -1, "abcdef"}, Case{"\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9"}}) {
        TransformVar var("f", ScoreDictVar::STRING_VAR);
        var.SetWidth(c.width);
        var.AddFieldNameAndTransExpression("x", TD::TE_FIELD_REF);
        Input in(ScoreDictVar::STRING_VAR);
        const auto* v = static_cast<const StringValue*>(in.Eval(var, in.Text(c.input)));
        EXPECT_EQ(v->GetString(), c.expected) << c.input << " width " << c.width;
        // With a width of 0 or more the declared length equals the width even when the text is
        // shorter: ab with width 3 keeps two bytes and has length 3. A negative width gives no
        // such length to compare with.
        if (c.width >= 0) {
            EXPECT_EQ(v->GetLength(), c.width) << c.input;
        }
    }
}

// The slot index found in the first record is used for every later record.
TEST(TransformVarTest, FirstRecordFixesTheSlotIndex) {
    TransformVar var("f", ScoreDictVar::kNUMERIC_VAR);
    var.AddFieldNameAndTransExpression("x", TD::TE_FIELD_REF);
    Input in(ScoreDictVar::kNUMERIC_VAR);
    // This evaluation finds x at slot 0 of the first record, and the field remembers that index.
    EXPECT_EQ(in.Eval(var, in.Number(1))->GetDouble(), 1);
    CaseRecord other;
    // y is added first, so here slot 0 holds 20 and x sits at slot 1. The remembered index reads
    // 20, not the 10 stored under x. One field must therefore be used with records of one layout.
    other.Add("y", new NumericValue(20));
    other.Add("x", new NumericValue(10));
    EXPECT_EQ(var.GetTransformedValue(&other, &in.data, &in.derived)->GetDouble(), 20);
    // A copy starts without caches and finds x where this record has it.
    TransformVar copy(var);
    EXPECT_EQ(copy.GetTransformedValue(&other, &in.data, &in.derived)->GetDouble(), 10);
}

// A derived field that the record does not carry is computed on the spot; one that it carries
// is read from the record.
TEST(TransformVarTest, DerivedInputIsComputedOnTheSpotUnlessTheRecordCarriesIt) {
    Input in(ScoreDictVar::kNUMERIC_VAR);
    auto* inner = new TransformVar("inner", ScoreDictVar::kNUMERIC_VAR);
    inner->AddFieldNameAndTransExpression("x", TD::TE_NORM_CONTINUOUS);
    // The segment for (0, 0) and (10, 1) is 0.1 * x + 0, so an x of 5 gives 0.5 and 8 gives 0.8.
    inner->AddLinearNorm(0, 0);
    inner->AddLinearNorm(10, 1);
    inner->AddNormInfo(0.1, 0);
    // The dictionary takes the field under the name that outer refers to. Eval passes this
    // dictionary along, which is how outer reaches inner when the record has no such value.
    ASSERT_TRUE(in.derived.AddVar("inner", inner));
    TransformVar outer("outer", ScoreDictVar::kNUMERIC_VAR);
    outer.AddFieldNameAndTransExpression("inner", TD::TE_FIELD_REF);
    EXPECT_DOUBLE_EQ(in.Eval(outer, in.Number(5))->GetDouble(), 0.5);
    // The same two fields are evaluated with a new x. A result of inner kept from the first record
    // would give 0.5 again.
    EXPECT_DOUBLE_EQ(in.Eval(outer, in.Number(8))->GetDouble(), 0.8);

    // A new field is used because outer has already been evaluated with a record that has no value
    // for inner, and what a field finds in its first record is kept.
    TransformVar carried("carried", ScoreDictVar::kNUMERIC_VAR);
    carried.AddFieldNameAndTransExpression("inner", TD::TE_FIELD_REF);
    CaseRecord record;
    record.Add("x", new NumericValue(5));
    // The 42 could not come from the computation, which gives 0.5 for an x of 5, so the result
    // shows which source was read.
    record.Add("inner", new NumericValue(42));
    EXPECT_EQ(carried.GetTransformedValue(&record, &in.data, &in.derived)->GetDouble(), 42);
}

// ---- NormContinuous -----------------------------------------------------------------------

// Points (0, 0), (10, 1), (20, 3) with the segments the translator computes.
TransformVar NormField(const std::string& outliers, ScoreValue* mapMissingTo = nullptr) {
    TransformVar var("n", ScoreDictVar::kNUMERIC_VAR);
    var.AddFieldNameAndTransExpression("x", TD::TE_NORM_CONTINUOUS);
    var.AddLinearNorm(0, 0);
    var.AddLinearNorm(10, 1);
    var.AddLinearNorm(20, 3);
    // Each segment is a slope and an intercept, and there is one fewer of them than points. The
    // first is 0.1 * x and the second 0.2 * x - 1. Both give 1 at x = 10, so the line has no jump
    // there, and the second gives 3 at x = 20.
    var.AddNormInfo(0.1, 0);
    var.AddNormInfo(0.2, -1);
    var.SetOutlierTreatMent(outliers);
    if (mapMissingTo != nullptr) var.SetRecodeMissValueTo(mapMissingTo);
    return var;
}

TEST(TransformVarTest, NormContinuousInsideAndOutsideItsPoints) {
    struct Case {
        const char* outliers;
        bool withMapMissingTo; // mapMissingTo 7
        double x;
        double expected;
    };
    // The end points count as inside: 20 gives 3 even under asMissingValues, while -0.001 is
    // already an outlier. An outlier taken as missing gives mapMissingTo, or S without one.
    // Missing inputs are settled before outliers: 99 gives 7 under asIs, where extending the last
    // segment would give 99 * 0.2 - 1 = 18.8, and 7 under asExtremeValues, where the last point
    // would give 3.
    const std::vector<Case> cases = {
        {"asIs", false, 5, 0.5},
        {"asIs", false, 10, 1},
        {"asIs", false, 15, 2},
        {"asIs", false, 0, 0},
        {"asIs", false, 20, 3},
        {"asIs", false, 25, 4},    // 25 * 0.2 - 1 on the last segment
        {"asIs", false, -5, -0.5}, // the first segment
        {"asExtremeValues", false, 25, 3},
        {"asExtremeValues", false, -5, 0},
        {"asExtremeValues", false, 15, 2},
        {"asMissingValues", false, 25, S},
        {"asMissingValues", true, 25, 7},
        {"asMissingValues", true, -0.001, 7},
        {"asMissingValues", true, 20, 3},
        {"asIs", false, S, S},
        {"asIs", true, S, 7},
        {"asIs", true, 99, 7}, // user-missing input
        {"asExtremeValues", true, 99, 7},
    };
    for (const Case& c : cases) {
        // A new replacement is made for each field, since the field deletes the one it holds.
        TransformVar var = NormField(c.outliers, c.withMapMissingTo ? new NumericValue(7) : nullptr);
        Input in(ScoreDictVar::kNUMERIC_VAR, MissingNumber(99));
        EXPECT_DOUBLE_EQ(in.Eval(var, in.Number(c.x))->GetDouble(), c.expected)
            << c.outliers << " x=" << c.x << " mapMissingTo " << c.withMapMissingTo;
    }
}

// With segments that disagree at the inner point, the point takes the left one's line.
TEST(TransformVarTest, NormContinuousInnerPointBelongsToTheLeftSegment) {
    TransformVar var("n", ScoreDictVar::kNUMERIC_VAR);
    var.AddFieldNameAndTransExpression("x", TD::TE_NORM_CONTINUOUS);
    var.AddLinearNorm(0, 0);
    var.AddLinearNorm(10, 1);
    var.AddLinearNorm(20, 3);
    var.AddNormInfo(0.1, 0);
    // The second segment is lifted on purpose so that the two lines disagree at 10. The left one
    // gives 0.1 * 10 = 1 and the right one would give 0.2 * 10 + 100 = 102. Just past the point,
    // 10.5 gives 2.1 + 100 = 102.1.
    var.AddNormInfo(0.2, 100);
    Input in(ScoreDictVar::kNUMERIC_VAR);
    EXPECT_DOUBLE_EQ(in.Eval(var, in.Number(10))->GetDouble(), 1);
    EXPECT_DOUBLE_EQ(in.Eval(var, in.Number(10.5))->GetDouble(), 102.1);
}

TEST(TransformVarTest, OutlierTreatmentTexts) {
    TransformVar var("n", ScoreDictVar::kNUMERIC_VAR);
    // A new field starts with asIs. The treatments are returned as numbers: 0 for asIs, 1 for
    // asMissingValues and 2 for asExtremeValues.
    EXPECT_EQ(var.GetOutlierTreatMent(), 0);
    var.SetOutlierTreatMent("asExtremeValues");
    EXPECT_EQ(var.GetOutlierTreatMent(), 2);
    var.SetOutlierTreatMent("");
    // The names are matched with their case. A text that is none of them, like this lower-case
    // one, leaves the earlier setting in place instead of going back to 0.
    var.SetOutlierTreatMent("asextremevalues");
    EXPECT_EQ(var.GetOutlierTreatMent(), 2);
    var.SetOutlierTreatMent("asMissingValues");
    EXPECT_EQ(var.GetOutlierTreatMent(), 1);
    var.SetOutlierTreatMent("asIs");
    EXPECT_EQ(var.GetOutlierTreatMent(), 0);
}

TEST(TransformVarTest, CloneOfANormContinuousFieldGivesTheSameValues) {
    TransformVar source = NormField("asExtremeValues", new NumericValue(7));
    // Clone returns a new object through the base type, which the unique_ptr deletes. The cast
    // checks that the clone is still a TransformVar and not just a plain dictionary variable.
    std::unique_ptr<ScoreDictVar> clone(source.Clone());
    auto* copy = dynamic_cast<TransformVar*>(clone.get());
    ASSERT_NE(copy, nullptr);
    Input in(ScoreDictVar::kNUMERIC_VAR);
    // The inputs cover outliers on both sides, every point, the inside of both segments and S. For
    // example, 17.5 gives 0.2 * 17.5 - 1 = 2.5, 30 is held at 3 and S gives 7.
    for (double x : {-5.0, 0.0, 5.0, 10.0, 17.5, 20.0, 30.0, S}) {
        // The number is copied out before the record is set again for the clone. The later
        // comparison is exact, since the clone should do the same arithmetic on the same segments.
        const double expected = in.Eval(source, in.Number(x))->GetDouble();
        EXPECT_EQ(in.Eval(*copy, in.Number(x))->GetDouble(), expected) << x;
    }
}

// ---- NormDiscrete and MapValues -------------------------------------------------------------

// A NormContinuous of the given points with the segments the translator computes (two points
// at one raw value get the identity segment, which makes no line).
TransformVar NormOfPoints(const std::vector<std::pair<double, double>>& points, const std::string& outliers) {
    TransformVar var("n", ScoreDictVar::kNUMERIC_VAR);
    var.AddFieldNameAndTransExpression("x", TD::TE_NORM_CONTINUOUS);
    for (const auto& [orig, norm] : points) var.AddLinearNorm(orig, norm);
    // Writing the bound as i + 1 < size keeps it right for an empty list, where size() - 1 would
    // wrap round to a huge unsigned number.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const auto [x1, y1] = points[i];
        const auto [x2, y2] = points[i + 1];
        // Equal raw values would make the divisions below divide by zero. The pair still gets an
        // entry, so that there is one segment for each pair of neighbouring points.
        if (x1 == x2) {
            var.AddNormInfo(1.0, 0.0);
        } else {
            // The line through two points as slope and intercept. For (5, 0.7) and (10, 1) the
            // slope is 0.3 / 5 = 0.06 and the intercept is (10 * 0.7 - 5 * 1) / 5 = 0.4.
            var.AddNormInfo((y2 - y1) / (x2 - x1), (x2 * y1 - x1 * y2) / (x2 - x1));
        }
    }
    var.SetOutlierTreatMent(outliers);
    return var;
}

// The derived field and statbase's line (the neural readers' normalisation) are one
// implementation: the same points give the same values, also where two points share one raw
// value. Such a raw value is a jump, not a segment: a value on it takes the line of the real
// segment to its left, or to its right when there is none on the left, and a value beyond it
// extrapolates the nearest real segment (before, the derived field took the identity there,
// answering the raw value itself, and the line an infinite slope, NaN). By hand:
//   A (0,0) (0,0.5) (10,1): one real segment, slope 0.05, intercept 0.5.
//   B (0,0) (10,0.5) (10,1): one real segment, slope 0.05, intercept 0.
//   C (0,0) (5,0.5) (5,0.7) (10,1): slopes 0.1 (intercept 0) and 0.06 (intercept 0.4).
TEST(TransformVarTest, NormContinuousWithTwoPointsAtOneRawValue) {
    using Line = AkXML_820::AkPMMLNormLine;
    using Points = std::vector<std::pair<double, double>>;
    const Points a = {{0, 0}, {0, 0.5}, {10, 1}};
    const Points b = {{0, 0}, {10, 0.5}, {10, 1}};
    const Points c = {{0, 0}, {5, 0.5}, {5, 0.7}, {10, 1}};
    struct Case {
        const Points* points;
        const char* outliers;
        double x;
        double expected;
    };
    // At a jump the left line wins: c at 5 gives 0.1 * 5 = 0.5, not 0.7. List a has no real
    // segment to the left of 0, so 0 takes the right one and gives 0.5. asExtremeValues uses the
    // outermost points themselves, jump or not: a at -2 gives 0 and b at 12 gives 1, while asIs
    // extends the real segments to 0.4 and 0.6.
    const Case cases[] = {
        {&a, "asIs", 0, 0.5},        {&a, "asIs", 4, 0.7},           {&a, "asIs", 10, 1},
        {&a, "asIs", -2, 0.4},       {&a, "asIs", 12, 1.1},          {&a, "asExtremeValues", -2, 0},
        {&a, "asExtremeValues", 0, 0.5}, {&b, "asIs", 10, 0.5},      {&b, "asIs", 12, 0.6},
        {&b, "asIs", 4, 0.2},        {&b, "asExtremeValues", 12, 1}, {&c, "asIs", 5, 0.5},
        {&c, "asIs", 7.5, 0.85},     {&c, "asIs", 2, 0.2},           {&c, "asIs", 12, 1.12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.outliers) + " x=" + std::to_string(k.x));
        TransformVar var = NormOfPoints(*k.points, k.outliers);
        Input in(ScoreDictVar::kNUMERIC_VAR);
        EXPECT_NEAR(in.Eval(var, in.Number(k.x))->GetDouble(), k.expected, 1e-15);
        // The line takes raw and normalised values as two parallel lists, so both are filled in
        // one pass and stay in step.
        std::vector<double> origs;
        std::vector<double> norms;
        for (const auto& [orig, norm] : *k.points) {
            origs.push_back(orig);
            norms.push_back(norm);
        }
        // The line works out its segments from the points alone, while the field was given them by
        // NormOfPoints. Checking both against the hand-computed number catches a slip in either.
        const Line line(origs, norms,
                        std::string(k.outliers) == "asIs" ? Line::kAsIs : Line::kAsExtremeValues, false, 0.0);
        EXPECT_NEAR(line.Normalize(k.x), k.expected, 1e-15);
    }
    // The way back on A: 0.75 is 5 on the real segment; 0.25 lies below it, so that segment
    // extrapolates: (0.25 - 0.5) / 0.05 = -5.
    const Line line({0, 0, 10}, {0, 0.5, 1}, Line::kAsIs, false, 0.0);
    // The tolerance is wider than above because the way back divides by the slope. Dividing by
    // 0.05 makes a rounding error 20 times larger.
    EXPECT_NEAR(line.Unnormalize(0.75), 5, 1e-13);
    EXPECT_NEAR(line.Unnormalize(0.25), -5, 1e-13);
}

// NormDiscrete as the translator builds it: the value to 1, default 0.
TEST(TransformVarTest, NormDiscreteOfOneValue) {
    struct Case {
        const char* what;
        bool withMapMissingTo; // mapMissingTo 5
        const char* input;     // null: absent
        double expected;
    };
    // The default is for an input that is present and valid: B gives 0. An absent input or the
    // declared missing NA gives mapMissingTo, or S without one, and not the default. Trailing
    // blanks do not prevent a match.
    const std::vector<Case> cases = {
        {"match", false, "A", 1},          {"trailing blanks", false, "A  ", 1}, {"no match", false, "B", 0},
        {"absent", false, nullptr, S},     {"absent, mapMissingTo", true, nullptr, 5},
        {"declared missing", false, "NA", S}, {"declared missing, mapMissingTo", true, "NA", 5},
    };
    for (const Case& c : cases) {
        TransformVar var("d", ScoreDictVar::kNUMERIC_VAR);
        var.AddFieldNameAndTransExpression("x", TD::TE_NORM_DISCRETE);
        var.AddEncodingMap(new StringValue("A"), new NumericValue(1));
        var.SetRecodeDefaultValue(new NumericValue(0));
        if (c.withMapMissingTo) var.SetRecodeMissValueTo(new NumericValue(5));
        Input in(ScoreDictVar::STRING_VAR, MissingText("NA"));
        const ScoreCaseRecord* record = c.input != nullptr ? in.Text(c.input) : in.Absent();
        // The expected number goes through Describe as well, so an expected S is compared as the
        // text S and a failure prints both sides in the same form.
        const NumericValue expected(c.expected);
        EXPECT_EQ(Describe(in.Eval(var, record)), Describe(&expected)) << c.what;
    }
}

// Unmatched and missing inputs of a mapping, for numeric and string outputs.
TEST(TransformVarTest, MapValuesUnmatchedAndMissingInputs) {
    enum Recode { kNone, kDefault, kElseCopy, kMissingCopy };
    struct Case {
        const char* what;
        ScoreDictVar::VariableType outputType;
        Recode recode;
        bool withMapMissingTo; // mapMissingTo 'M' / -5
        double input;
        std::string expected;
    };
    // An encoding is looked up first, so 9 gives 90 although it is declared missing. A missing
    // input without an encoding takes mapMissingTo, or its own value under either copy flag; a
    // default does not apply to it. An unmatched input that is not missing takes the default, or
    // its own value under else-copy. Missing-copy does nothing for it, so 4 gives S.
    const std::vector<Case> cases = {
        {"match", ScoreDictVar::kNUMERIC_VAR, kNone, false, 1, "10.000000"},
        {"declared missing but encoded", ScoreDictVar::kNUMERIC_VAR, kNone, true, 9, "90.000000"},
        {"no match", ScoreDictVar::kNUMERIC_VAR, kNone, false, 4, "S"},
        {"no match, default", ScoreDictVar::kNUMERIC_VAR, kDefault, false, 4, "-1.000000"},
        {"no match, else-copy", ScoreDictVar::kNUMERIC_VAR, kElseCopy, false, 4, "4.000000"},
        {"no match, missing-copy", ScoreDictVar::kNUMERIC_VAR, kMissingCopy, false, 4, "S"},
        {"user-missing, mapMissingTo", ScoreDictVar::kNUMERIC_VAR, kDefault, true, 8, "-5.000000"},
        {"user-missing, default only", ScoreDictVar::kNUMERIC_VAR, kDefault, false, 8, "S"},
        {"user-missing, missing-copy", ScoreDictVar::kNUMERIC_VAR, kMissingCopy, false, 8, "8.000000"},
        {"user-missing, else-copy", ScoreDictVar::kNUMERIC_VAR, kElseCopy, false, 8, "8.000000"},
        {"S, else-copy", ScoreDictVar::kNUMERIC_VAR, kElseCopy, false, S, "S"},
        {"S, mapMissingTo", ScoreDictVar::kNUMERIC_VAR, kNone, true, S, "-5.000000"},
        {"string: match", ScoreDictVar::STRING_VAR, kNone, false, 1, "'one'"},
        {"string: no match", ScoreDictVar::STRING_VAR, kNone, false, 4, "''"},
        {"string: no match, default", ScoreDictVar::STRING_VAR, kDefault, false, 4, "'other'"},
        {"string: no match, else-copy", ScoreDictVar::STRING_VAR, kElseCopy, false, 4, "'4'"},
        {"string: user-missing, mapMissingTo", ScoreDictVar::STRING_VAR, kDefault, true, 8, "'M'"},
        {"string: user-missing, missing-copy", ScoreDictVar::STRING_VAR, kMissingCopy, false, 8, "'8'"},
        {"string: user-missing, nothing", ScoreDictVar::STRING_VAR, kDefault, false, 8, "''"},
    };
    for (const Case& c : cases) {
        const bool text = c.outputType == ScoreDictVar::STRING_VAR;
        TransformVar var("m", ScoreDictVar::kNUMERIC_VAR);
        var.SetVarType(c.outputType);
        var.AddFieldNameAndTransExpression("x", TD::TE_MAP_VALUES);
        for (double key : {1.0, 2.0, 9.0}) {
            // The two branches are pointers to different classes, neither of which converts to the
            // other, so one is cast to the common base. The keys 1, 2 and 9 map to 10, 20 and 90,
            // or to one, many and many.
            ScoreValue* out = text ? static_cast<ScoreValue*>(new StringValue(key == 1 ? "one" : "many"))
                                   : new NumericValue(10 * key);
            var.AddEncodingMap(new NumericValue(key), out);
        }
        // One setting per case, because the default and else-copy exclude each other: setting
        // either one drops the other.
        switch (c.recode) {
        case kDefault:
            var.SetRecodeDefaultValue(text ? static_cast<ScoreValue*>(new StringValue("other")) : new NumericValue(-1));
            break;
        case kElseCopy: var.SetRecodeElseCopy(true); break;
        case kMissingCopy: var.SetRecodeMissingCopy(true); break;
        case kNone: break;
        }
        if (c.withMapMissingTo) {
            // This would switch missing-copy off again if it were on. No case asks for both, so
            // the order of the two steps does not matter here.
            var.SetRecodeMissValueTo(text ? static_cast<ScoreValue*>(new StringValue("M")) : new NumericValue(-5));
        }
        auto* missing = new MissingValueSet();
        // Both ends belong to the range, so 8 and 9 are missing. 8 has no encoding and 9 has one,
        // which lets the cases tell the two situations apart.
        missing->Add(new Range(8.0, 9.0, true, true));
        Input in(ScoreDictVar::kNUMERIC_VAR, missing);
        EXPECT_EQ(Describe(in.Eval(var, in.Number(c.input))), c.expected) << c.what;
    }
}

// The copy flags and the replacements they drop: the later call decides, and what is dropped
// is deleted.
TEST(TransformVarTest, RecodeSettersDeleteWhatTheyReplace) {
    CountedValue::gAlive = 0;
    {
        TransformVar var("m", ScoreDictVar::kNUMERIC_VAR);
        var.SetRecodeDefaultValue(new CountedValue(1));
        // The setter deletes the value 1 as it takes the value 2, so one object is left alive.
        var.SetRecodeDefaultValue(new CountedValue(2));
        EXPECT_EQ(CountedValue::gAlive, 1);
        EXPECT_EQ(var.GetRecodeDefaultValue()->GetDouble(), 2);
        // Handing the field its own value must not delete it first, or the field would be left
        // with a dangling pointer. The count stays at 1.
        var.SetRecodeDefaultValue(var.GetRecodeDefaultValue()); // the same object is kept
        EXPECT_EQ(CountedValue::gAlive, 1);
        var.SetRecodeElseCopy(true);
        EXPECT_EQ(CountedValue::gAlive, 0);
        EXPECT_EQ(var.GetRecodeDefaultValue(), nullptr);
        EXPECT_TRUE(var.IsRecodeElseCopy());
        // A new default switches else-copy off. The two settings exclude each other in both
        // directions, and the later call wins.
        var.SetRecodeDefaultValue(new CountedValue(3));
        EXPECT_FALSE(var.IsRecodeElseCopy());
        var.SetRecodeElseCopy(false); // either value drops the default
        EXPECT_EQ(CountedValue::gAlive, 0);

        var.SetRecodeMissValueTo(new CountedValue(4));
        var.SetRecodeMissValueTo(new CountedValue(5));
        EXPECT_EQ(CountedValue::gAlive, 1);
        var.SetRecodeMissingCopy(true);
        EXPECT_EQ(CountedValue::gAlive, 0);
        EXPECT_EQ(var.GetRecodeMissValueRep(), nullptr);
        // mapMissingTo and missing-copy exclude each other in the same way. This value stays in
        // the field and is part of the count of 4 below.
        var.SetRecodeMissValueTo(new CountedValue(6));
        EXPECT_FALSE(var.IsRecodeMissingCopy());

        var.SetRecodeSysmisValue(new CountedValue(7));
        var.SetRecodeSysmisValue(new CountedValue(8));
        var.SetRecodeIntervalCopy(new Range(new CountedValue(0), new CountedValue(1), true, true));
        // A range owns its bounds, so replacing it deletes the bounds 0 and 1 of the first. What
        // is alive now is 6, 8 and the new bounds 0 and 2, four in all.
        var.SetRecodeIntervalCopy(new Range(new CountedValue(0), new CountedValue(2), true, true));
        EXPECT_EQ(CountedValue::gAlive, 4); // mapMissingTo, mapSysmisTo and one range's bounds
        // The copy gets its own objects, not shared pointers, which doubles the count to 8. Both
        // fields can then delete what they hold when the block ends.
        TransformVar copy(var);
        EXPECT_EQ(CountedValue::gAlive, 8);
        EXPECT_EQ(copy.GetRecodeIntervalCopy()->GetMax()->GetDouble(), 2);
        const TransformVar& alias = copy;
        // Both sides are the same object. An assignment that deleted its own values before copying
        // them would read freed memory; here the count and the values stay as they are.
        copy = alias; // self-assignment changes nothing
        EXPECT_EQ(CountedValue::gAlive, 8);
        EXPECT_EQ(copy.GetRecodeSysmisValueRep()->GetDouble(), 8);
    }
    EXPECT_EQ(CountedValue::gAlive, 0);
}

TEST(TransformVarTest, SetRootDeletesTheTreeItReplaces) {
    auto value = std::make_shared<NumericValue>(1);
    // The weak pointer does not keep the value alive, so it shows whether some owner is left. The
    // value sits in the tree, and its end tells that the tree was deleted.
    std::weak_ptr<ScoreValue> watch = value;
    auto* first = new FunctionTreeImp(false);
    ApplyNodeStats stats;
    stats.SetConstNode(true);
    stats.SetValue(std::shared_ptr<ScoreValue>(value));
    first->SetNodeStats(stats);
    // The local stats hold a reference to the value too. They are cleared, and the local pointer
    // is reset, so that the tree is the last owner; otherwise the value would outlive the tree and
    // the final check would fail.
    stats = ApplyNodeStats();
    value.reset();

    TransformVar var("a", ScoreDictVar::kNUMERIC_VAR);
    var.AddFieldNameAndTransExpression("", TD::TE_APPLY);
    var.SetRoot(first);
    var.SetRoot(first); // the same tree is kept
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(var.GetRoot(), first);
    // Replacing the tree deletes the old one at once, and its value goes with it before the next
    // line runs.
    var.SetRoot(new FunctionTreeImp(false));
    EXPECT_TRUE(watch.expired());
}

// ---- Discretize -----------------------------------------------------------------------------

TEST(TransformVarTest, DiscretizeBinsAndTheirReplacements) {
    struct Case {
        const char* what;
        bool sysmisTo, missingTo, withDefault;
        double input;
        std::string expected;
    };
    // S takes mapSysmisTo, then mapMissingTo, then the empty text, and does not reach the default.
    // Another number is tried against the bins first, so the declared missing 5 gives low. Outside
    // the bins a declared missing number takes mapMissingTo, and other numbers take the default.
    const std::vector<Case> cases = {
        {"inside the first bin", false, false, false, 9.999, "'low'"},
        {"lower end of the second", false, false, false, 10, "'high'"},
        {"far in the open bin", false, false, false, 1e300, "'high'"},
        {"S, mapSysmisTo", true, true, true, S, "'sys'"},
        {"S, mapMissingTo", false, true, true, S, "'miss'"},
        {"S, nothing", false, false, true, S, "''"},
        {"below every bin, default", true, true, true, -1, "'dflt'"},
        {"below every bin, no default", true, true, false, -1, "''"},
        {"declared missing inside a bin", true, true, true, 5, "'low'"},
        {"declared missing outside every bin", true, true, true, -7, "'miss'"},
    };
    for (const Case& c : cases) {
        TransformVar var("b", ScoreDictVar::STRING_VAR);
        var.AddFieldNameAndTransExpression("x", TD::TE_DISCRETIZE);
        var.AddBinningValue(new Range(0.0, 10.0, true, false), new StringValue("low"), "x");
        // A null bound leaves that side open, so 1e300 is in this bin. The first bin excludes its
        // upper end and this one includes its lower end, so 10 belongs to exactly one of them.
        var.AddBinningValue(new Range(new NumericValue(10), nullptr, true, false), new StringValue("high"), "x");
        if (c.sysmisTo) var.SetRecodeSysmisValue(new StringValue("sys"));
        if (c.missingTo) var.SetRecodeMissValueTo(new StringValue("miss"));
        if (c.withDefault) var.SetRecodeDefaultValue(new StringValue("dflt"));
        auto* missing = new MissingValueSet();
        missing->Add(new Range(new NumericValue(5)));
        missing->Add(new Range(new NumericValue(-7)));
        Input in(ScoreDictVar::kNUMERIC_VAR, missing);
        EXPECT_EQ(Describe(in.Eval(var, in.Number(c.input))), c.expected) << c.what;
    }
}

TEST(TransformVarTest, DiscretizeOfNumbersWithAnIntervalCopyBin) {
    struct Case {
        double input;
        double expected;
    };
    // The bins are 0 to 2 with both ends, and 2 to 3 without the 2. So 2 gives 1, while 2.5 and 3
    // come back unchanged, 3.5 and -0.5 take the default 99, and S takes -9.
    for (const Case& c :
         {Case{0, 1}, Case{2, 1}, Case{2.5, 2.5}, Case{3, 3}, Case{3.5, 99}, Case{-0.5, 99}, Case{S, -9}}) {
        TransformVar var("b", ScoreDictVar::kNUMERIC_VAR);
        var.AddFieldNameAndTransExpression("x", TD::TE_DISCRETIZE);
        var.AddBinningValue(new Range(0.0, 2.0, true, true), new NumericValue(1), "x");
        // A bin without a value copies the input into the result, so it makes sense where input
        // and result are of the same kind, as here.
        var.AddBinningValue(new Range(2.0, 3.0, false, true), nullptr, "x");
        var.SetRecodeDefaultValue(new NumericValue(99));
        var.SetRecodeSysmisValue(new NumericValue(-9));
        Input in(ScoreDictVar::kNUMERIC_VAR);
        EXPECT_EQ(in.Eval(var, in.Number(c.input))->GetDouble(), c.expected) << c.input;
    }
    // An absent input or a text takes mapMissingTo, not mapSysmisTo.
    TransformVar var("b", ScoreDictVar::kNUMERIC_VAR);
    var.AddFieldNameAndTransExpression("x", TD::TE_DISCRETIZE);
    var.AddBinningValue(new Range(0.0, 2.0, true, true), new NumericValue(1), "x");
    var.SetRecodeSysmisValue(new NumericValue(-9));
    var.SetRecodeMissValueTo(new NumericValue(-8));
    Input in(ScoreDictVar::kNUMERIC_VAR);
    EXPECT_EQ(in.Eval(var, in.Absent())->GetDouble(), -8);
    // The text is not parsed, even though the number 1 would fall into the bin and give 1.
    EXPECT_EQ(in.Eval(var, in.Text("1"))->GetDouble(), -8);
}

TEST(TransformVarTest, BinIntervalTexts) {
    struct Case {
        ScoreValueRange* interval;
        const char* bin;
        const char* comparison;
        const char* bracket;
    };
    // With both ends present the comparison uses < or <= and the bracket form uses round or square
    // brackets. With one end, the bracket form is just the comparison without the field name. A
    // bound of minus infinity reads like a null one, and an interval open on both sides leaves the
    // bare field name.
    const std::vector<Case> cases = {
        {new Range(0.0, 10.0, true, false), "low", "0<=age<10", "[0,10)"},
        {new Range(1.5, 5.0, false, true), "mid", "1.5<age<=5", "(1.5,5]"},
        {new Range(-kInf, 5.0, false, true), "upTo5", "age<=5", "<=5"},
        {new Range(new NumericValue(3), nullptr, false, false), "above3", "3<age", ">3"},
        {new Range(new NumericValue(3), nullptr, true, false), "from3", "3<=age", ">=3"},
        {new Range(nullptr, nullptr, false, false), "all", "age", "age"},
    };
    TransformVar var("b", ScoreDictVar::STRING_VAR);
    // The field takes the intervals here, and the loop further down reads just the texts of the
    // cases. The last argument is the name that appears in the interval texts.
    for (const Case& c : cases) var.AddBinningValue(c.interval, new StringValue(c.bin), "age");
    // A bin value recorded before keeps its first texts.
    var.AddBinningValue(new Range(20.0, 30.0, true, true), new StringValue("low"), "age");
    // The first case also checks the repeated bin value: low must still give 0<=age<10 and not the
    // range from 20 to 30.
    for (const Case& c : cases) {
        EXPECT_EQ(var.GetOrigIntervalForBinningValue(c.bin, true), c.comparison);
        EXPECT_EQ(var.GetOrigIntervalForBinningValue(c.bin, false), c.bracket);
    }
    // A bin value without a recorded interval is returned as it is, in both forms, so a caller
    // always gets some text to show.
    EXPECT_EQ(var.GetOrigIntervalForBinningValue("nothing", true), "nothing");
    EXPECT_EQ(var.GetOrigIntervalForBinningValue("nothing", false), "nothing");
}

// ---- copies and display ---------------------------------------------------------------------

TEST(TransformVarTest, AssignedCopyIsIndependentOfItsSource) {
    Input in(ScoreDictVar::kNUMERIC_VAR);
    TransformVar target("t", ScoreDictVar::STRING_VAR);
    target.AddFieldNameAndTransExpression("x", TD::TE_DISCRETIZE);
    target.AddBinningValue(new Range(0.0, 1.0, true, true), new StringValue("old"), "x");
    // Evaluating before the assignment leaves target with a string result and its input already
    // looked up. The numeric result expected below shows that the assignment does not keep the old
    // result kind.
    EXPECT_EQ(in.Eval(target, in.Number(0.5))->GetString(), "old");
    {
        TransformVar source = NormField("asIs");
        // The source is destroyed at the end of this block, before target is evaluated. If target
        // shared the source's points or segments, the evaluation would read freed memory.
        target = source;
        EXPECT_EQ(target.GetTransExpression(), TD::TE_NORM_CONTINUOUS);
        EXPECT_EQ(target.GetName(), "n");
    }
    // The result comes from the copied second segment: 15 * 0.2 - 1 = 2. The old bins no longer
    // have any effect.
    EXPECT_DOUBLE_EQ(in.Eval(target, in.Number(15))->GetDouble(), 2);
    EXPECT_TRUE(target.IsDerivedVariable());
}

TEST(TransformVarTest, DisplayNamesTheExpressionBinsAndEncodings) {
    TransformVar var("b", ScoreDictVar::STRING_VAR);
    var.AddFieldNameAndTransExpression("x", TD::TE_DISCRETIZE);
    var.AddBinningValue(new Range(0.0, 1.0, true, true), new StringValue("low"), "x");
    // A bin without a value has no text of its own to show, so the display writes
    // recodeIntervalCopy for it.
    var.AddBinningValue(new Range(1.0, 2.0, false, true), nullptr, "x");
    // Encodings are displayed even though the expression is Discretize, so Display lists what the
    // field holds and not just what the expression uses.
    var.AddEncodingMap(new StringValue("a"), new StringValue("b"));
    std::ostringstream out;
    var.Display(out);
    const std::string text = out.str();
    // Each part is searched for on its own, so the test fixes what is written but not the order or
    // what stands in between.
    for (const char* part : {"Start Display Parameters: \n\n", "EXPRESSION: Discretize\n", "Bin values\n", "low\n",
                             "recodeIntervalCopy\n", "Original values and its encoded values\n", "a; b\n",
                             "End one TransformVar display\n\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    // An Apply field shows its tree, then every node below the root once more.
    TransformVar apply = ApplyOfConstants(ScoreDictVar::kNUMERIC_VAR, TransformFunctionCodes::TF_PLUS,
                                          new NumericValue(1), new NumericValue(2));
    std::ostringstream tree;
    apply.Display(tree);
    // Counts the places where the part occurs. The search goes on one character past each hit, so
    // it ends. The parts used below end in a line break, so an ID of 1 would not match one of 10.
    const auto count = [&](const std::string& part) {
        size_t n = 0;
        for (size_t at = tree.str().find(part); at != std::string::npos; at = tree.str().find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_NE(tree.str().find("EXPRESSION: Apply\n"), std::string::npos);
    EXPECT_EQ(count("Node ID = 0\n"), 1u);
    // The leaves appear once within the tree and once in the list of nodes below the root. The
    // root is left out of that list, so it appears once.
    EXPECT_EQ(count("Node ID = 1\n"), 2u);
    EXPECT_EQ(count("Node ID = 2\n"), 2u);

    TransformVar none("n", ScoreDictVar::kNUMERIC_VAR);
    std::ostringstream empty;
    none.Display(empty);
    // Without an expression nothing is written after the label, not even a line break, so the
    // closing line follows it directly.
    EXPECT_NE(empty.str().find("EXPRESSION: End one TransformVar display"), std::string::npos) << empty.str();
}

}  // namespace transform_var_test
