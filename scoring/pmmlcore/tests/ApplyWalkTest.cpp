// The Apply walk of derived fields: leaves (constants, field nodes with their missing
// replacement by type, absent fields, derived-field references stored or recomputed), nested
// nodes that share the field's scratch values, the special functions, the node's missing
// replacement, the repaired failure paths, records in a row, and copies of a transformation
// dictionary that outlive their source. Expected values are worked by hand in each row.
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

#include "ApplyTreeBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace apply_walk_test {

using namespace AkVelmoraScore_820;
using namespace applytree;


using TF = TransformFunctionCodes;
using TD = TransformationDictionary;

// Small Apply trees are built by hand, walked over one fixed record, and the value that comes back
// is compared by kind, content and, where asked, declared length. Most tests are tables of rows:
// the fixture puts each row's tree into a field of its own and walks it twice, so that a result
// depending on leftovers of the first walk shows up. The derived-field tests go through a
// transformation dictionary instead, where fields refer to one another and the order of
// evaluation, stored values and copies matter. Throughout, S is the system-missing number, which
// an ordinary equality check can recognise.
constexpr double S = NumericValue::gSysmisValue;
// It cannot be -1 or 0, because rows expect both of these as real declared lengths.
constexpr int kAnyLength = INT_MIN; // a row that does not check the declared length

// 2000-01-02T03:04:05 and 2000-01-01T00:00:00 as stored seconds.
constexpr double kDt = 946782245.0;
// The two times lie 97445 seconds apart: 86400 + 3 * 3600 + 4 * 60 + 5. A difference in days is
// therefore a fraction a little above 1, not a whole number.
constexpr double kDt2 = 946684800.0;

// Both bounds belong to the range, which is why a range from "na" to "na" still catches the text
// "na". The caller passes the new set on to a variable.
ScoreMissingValueSet* MissingRange(ScoreValue* lo, ScoreValue* hi) {
    auto* set = new MissingValueSet();
    set->Add(new Range(lo, hi, true, true));
    return set;
}

// A negative width means that none is set, which is not the same as width 0: text read from a
// field without width comes out with declared length -1.
DictVar* Var(const std::string& name, ScoreDictVar::VariableType type, int width = -1) {
    auto* var = new DictVar(name, type);
    if (width >= 0) var->SetWidth(width);
    return var;
}

// What a walk must give: the value kind, and the number or the text with its declared length.
struct Expect {
    // Selects which of the other members are compared; the rest are ignored.
    ScoreValue::ValueType kind;
    double number;
    std::string text;
    // Looked at for texts only, and skipped when it is kAnyLength.
    int length;
};

// Also used with S: a missing result is expected as a number, even from a text function such as
// concat.
Expect Number(double x) { return {ScoreValue::NUMERIC, x, "", kAnyLength}; }
// Without a second argument only the characters are compared, not the declared length.
Expect Text(const std::string& text, int length = kAnyLength) { return {ScoreValue::STRING, 0.0, text, length}; }
// A missing date-time is expected as Date(S): the kind stays DATE_TIME and the seconds are S.
Expect Date(double seconds) { return {ScoreValue::DATE_TIME, seconds, "", kAnyLength}; }

// The ASSERT lines leave only this helper, so a null or a wrong kind ends one comparison before
// the casts below, and the caller goes on with its next row. The text in what names the row in the
// failure message.
void ExpectValue(const ScoreValue* v, const Expect& e, const std::string& what) {
    ASSERT_NE(v, nullptr) << what;
    ASSERT_EQ(v->GetType(), e.kind) << what;
    switch (e.kind) {
    case ScoreValue::STRING:
        EXPECT_EQ(v->GetString(), e.text) << what;
        if (e.length != kAnyLength) {
            EXPECT_EQ(static_cast<const StringValue*>(v)->GetLength(), e.length) << what;
        }
        break;
    case ScoreValue::DATE_TIME:
        EXPECT_EQ(static_cast<const DateTimeValue*>(v)->GetDoubleValue(ScoreDictVar::DT_DATE_TIME), e.number)
            << what;
        break;
    default:
        // Equality is exact, without tolerance. A NaN would equal nothing, not even another NaN,
        // so rows that feed a NaN in must expect the S or the text that the walk turns it into.
        EXPECT_EQ(v->GetDouble(), e.number) << what;
        break;
    }
}

struct Row {
    const char* what;
    // A builder instead of a finished tree: each call makes new nodes, which Check hands to a new
    // field, so no two fields get the same root.
    std::function<FunctionTree*()> tree;
    Expect expect;
};

// A data dictionary and one record holding each kind of field value:
//   num 5; numUser 95 (user-missing, 90 to 99); numSys S; numEmpty: a slot without value;
//   str "abcdef" (width 6); strNa "na" (user-missing, width 6); nowidth "xyz12345" (no width);
//   dt 2000-01-02T03:04:05; dt2 2000-01-01T00:00:00; dtMissing a missing date-time;
//   absent (numeric), absentStr (width 4), absentDt: fields the record does not carry.
class ApplyWalk : public ::testing::Test {
protected:
    // Runs anew for each test, so a test may replace record values or fill the derived dictionary
    // without touching the others.
    void SetUp() override {
        for (const char* name : {"num", "numUser", "numSys", "numEmpty", "absent"}) {
            DictVar* var = Var(name, ScoreDictVar::kNUMERIC_VAR);
            // Each variable gets a set of its own. The range covers 95 but not 5 or S, so numUser
            // is user-missing while numSys is missing only because its value is S.
            var->SetMissingValues(MissingRange(new NumericValue(90.0), new NumericValue(99.0)));
            fData.AddVar(name, var);
        }
        fData.AddVar("str", Var("str", ScoreDictVar::STRING_VAR, 6));
        DictVar* strNa = Var("strNa", ScoreDictVar::STRING_VAR, 6);
        strNa->SetMissingValues(MissingRange(new StringValue("na"), new StringValue("na")));
        fData.AddVar("strNa", strNa);
        fData.AddVar("nowidth", Var("nowidth", ScoreDictVar::STRING_VAR));
        // Declared here but not added to the record below; the dictionary alone supplies the type
        // and the width 4 of the missing text.
        fData.AddVar("absentStr", Var("absentStr", ScoreDictVar::STRING_VAR, 4));
        for (const char* name : {"dt", "dt2", "dtMissing", "absentDt"}) {
            DictVar* var = Var(name, ScoreDictVar::DATE_TIME_VAR);
            var->SetDateTimeType(ScoreDictVar::DT_DATE_TIME);
            fData.AddVar(name, var);
        }

        fRecord.Add("num", new NumericValue(5.0));
        fRecord.Add("numUser", new NumericValue(95.0));
        fRecord.Add("numSys", new NumericValue(S));
        // The name is present but has no value, a different path from "absent", whose name the
        // record lacks. Both must end in S.
        fRecord.Add("numEmpty", nullptr);
        fRecord.Add("str", new StringValue("abcdef"));
        fRecord.Add("strNa", new StringValue("na"));
        fRecord.Add("nowidth", new StringValue("xyz12345"));
        fRecord.Add("dt", new DateTimeValue(kDt, DateTimeValue::DTV_DATE_TIME));
        fRecord.Add("dt2", new DateTimeValue(kDt2, DateTimeValue::DTV_DATE_TIME));
        // Built without arguments, the value counts as missing: a field reference to it yields S
        // seconds, or the replacement if the node has one.
        fRecord.Add("dtMissing", new DateTimeValue());
    }

    // A new Apply field of the type holding root; owned by the fixture.
    TransformVar& NewField(FunctionTree* root, ScoreDictVar::VariableType type = ScoreDictVar::kNUMERIC_VAR) {
        // The vector holds pointers, so the reference returned here stays valid when later calls
        // make the vector grow.
        fFields.push_back(std::make_unique<TransformVar>("out", type));
        TransformVar& field = *fFields.back();
        // The field name is empty because an Apply field takes its inputs from the field nodes
        // inside its tree.
        field.AddFieldNameAndTransExpression("", TD::TE_APPLY);
        field.SetRoot(root);
        return field;
    }

    // The result may be the field's own scratch value, so it has to be compared before the same
    // field is walked again, as Check does. The derived dictionary is passed too, but stays empty
    // unless a test fills it.
    const ScoreValue* Walk(TransformVar& field) {
        int unused = 0;
        return field.Traverse(const_cast<FunctionTree*>(field.GetRoot()), &fRecord, &fData, &fDerived, unused);
    }

    // Walks each row's tree twice: the second walk reuses the nodes' cached fields and slots
    // and the scratch lists grown by the first.
    void Check(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            TransformVar& field = NewField(row.tree());
            ExpectValue(Walk(field), row.expect, row.what);
            // The first result has been compared by now, so this walk may overwrite it.
            ExpectValue(Walk(field), row.expect, std::string(row.what) + ", again");
        }
    }

    BaseDictionary fData;
    TransformationDictionary fDerived;
    CaseRecord fRecord;
    // Declared last and so destroyed first: the fields, whose nodes keep cached fields and slots,
    // go before the record and the dictionaries they were walked with.
    std::vector<std::unique_ptr<TransformVar>> fFields;
};



// A field's replacement applies when a value is there but missing, and the rows pin its limits: a
// text cannot replace a missing number, and the replacement 1 on an absent number is not used. The
// last row differs, since there the replacement belongs to the Apply node, which does use it when
// it has no arguments.
TEST_F(ApplyWalk, Leaves) {
    // Declared lengths come from different places: a constant has that of its text ("hi" gives 2),
    // a field that of its dictionary width, so "zz" put in for the missing strNa is declared 6
    // long. Without a replacement a user-missing text keeps its characters, while a user-missing
    // number becomes S.
    const std::vector<Row> rows = {
        {"number constant", [] { return Num(2.5); }, Number(2.5)},
        {"text constant", [] { return Str("hi"); }, Text("hi", 2)},
        {"numeric field", [] { return Field("num"); }, Number(5)},
        {"user-missing number", [] { return Field("numUser"); }, Number(S)},
        {"user-missing number, replaced", [] { return Field("numUser", new NumericValue(0)); }, Number(0)},
        {"S, replaced", [] { return Field("numSys", new NumericValue(7)); }, Number(7)},
        {"S by a text replacement stays S", [] { return Field("numSys", new StringValue("7")); }, Number(S)},
        {"text field carries the width", [] { return Field("str"); }, Text("abcdef", 6)},
        {"text field without width", [] { return Field("nowidth"); }, Text("xyz12345", -1)},
        {"user-missing text, replaced at the width", [] { return Field("strNa", new StringValue("zz")); },
         Text("zz", 6)},
        {"user-missing text without replacement", [] { return Field("strNa"); }, Text("na", 6)},
        {"text field not missing keeps its value", [] { return Field("str", new StringValue("zz")); },
         Text("abcdef", 6)},
        {"date-time field", [] { return Field("dt"); }, Date(kDt)},
        {"missing date-time, replaced",
         [] { return Field("dtMissing", new DateTimeValue(kDt2, DateTimeValue::DTV_DATE_TIME)); },
         Date(kDt2)},
        {"missing date-time without replacement", [] { return Field("dtMissing"); }, Date(S)},
        {"absent number", [] { return Field("absent", new NumericValue(1)); }, Number(S)},
        {"empty slot", [] { return Field("numEmpty"); }, Number(S)},
        {"absent text has the width", [] { return Field("absentStr"); }, Text("", 4)},
        {"absent date-time", [] { return Field("absentDt"); }, Date(S)},
        {"field of neither dictionary", [] { return Field("nowhere"); }, Number(S)},
        {"constant without value", [] { return Const(nullptr); }, Number(S)},
        {"Apply without arguments", [] { return Apply(TF::TF_SUM, {}); }, Number(S)},
        {"Apply without arguments, replaced", [] { return Apply(TF::TF_NONE, {}, new NumericValue(4)); }, Number(4)},
    };
    // An Apply node without arguments is walked as a leaf here, and it too must give the same
    // value the second time.
    Check(rows);
}


// NaN from a tree: infinity minus infinity.
FunctionTree* NaNNode() {
    // The NaN does reach the parent as such and is not turned into S on the way: pow with this
    // node as exponent gives S, while pow with an S exponent gives 0.
    return Apply(TF::TF_MINUS, {Num(NumericValue::GetInfinity()), Num(NumericValue::GetInfinity())});
}


// Every Apply node here returns the field's one workNumber or workString: a parent that did
// not take a child's number or text before evaluating the next child would see the last one.
TEST_F(ApplyWalk, NestedNodesShareScratchValues) {
    const std::vector<Row> rows = {
        {"+ of a substr-based length and a product",
         [] {
             // The length is 4 ("cdef") and the product 6. Had the sum kept only a pointer to its
             // first argument, both would read 6 and the result would be 12 instead of 10.
             return Apply(TF::TF_PLUS, {Apply(TF::TF_LENGTH, {Apply(TF::TF_SUBSTR, {Str("abcdef"), Num(3)})}),
                                        Apply(TF::TF_TIMES, {Num(2), Num(3)})});
         },
         Number(10)},
        {"- of two sums", [] { return Apply(TF::TF_MINUS, {Apply(TF::TF_PLUS, {Num(1), Num(2)}),
                                                             Apply(TF::TF_PLUS, {Num(10), Num(20)})}); },
         Number(-27)},
        {"+ of a field and a difference",
         [] { return Apply(TF::TF_PLUS, {Field("num"), Apply(TF::TF_MINUS, {Field("num"), Num(1)})}); }, Number(9)},
        {"concat of two substr",
         [] {
             // The pieces are "bcdef" and "z12345", 5 + 6 = 11 characters. The first is declared 5
             // long, not the 6 of its field, so no blank gets between them.
             return Apply(TF::TF_CONCAT, {Apply(TF::TF_SUBSTR, {Field("str"), Num(2)}),
                                          Apply(TF::TF_SUBSTR, {Field("nowidth"), Num(3)})});
         },
         Text("bcdefz12345", 11)},
        {"concat of upper and lower",
         [] { return Apply(TF::TF_CONCAT, {Apply(TF::TF_UPPERCASE, {Str("ab")}), Apply(TF::TF_LOWER, {Str("CD")})}); },
         Text("ABcd", 4)},
        {"substr keeps its source while the start is a text function",
         [] {
             // The source is "hello" and the start is 2, the length of "AB". A source not kept
             // before the start is evaluated would have become "AB" and the result "B".
             return Apply(TF::TF_SUBSTR, {Apply(TF::TF_LOWERCASE, {Str("HELLO")}),
                                          Apply(TF::TF_LENGTH, {Apply(TF::TF_UPPERCASE, {Str("ab")})})});
         },
         Text("ello", 4)},
        {"equal of two text results",
         [] { return Apply(TF::TF_EQUAL, {Apply(TF::TF_LOWER, {Str("AB")}), Apply(TF::TF_LOWER, {Str("cd")})}); },
         Number(0)},
        {"isIn of text results",
         [] {
             // "B" is looked for among "A" and "C". If the three shared one text, all would read
             // "C" and the answer would wrongly be 1.
             return Apply(TF::TF_IS_IN, {Apply(TF::TF_UPPERCASE, {Str("b")}), Apply(TF::TF_UPPERCASE, {Str("a")}),
                                         Apply(TF::TF_UPPERCASE, {Str("c")})});
         },
         Number(0)},
        {"date difference of two fields",
         [] { return Apply(TF::TF_DATE_DAYS_DIFFERENCE, {Field("dt"), Field("dt2")}); },
         Number((kDt - kDt2) / 86400.0)},
        {"if of isMissing picks a text",
         [] {
             // The value 95 is user-missing, so the condition is 1 and the second argument is the
             // answer. The row also pins the declared length of this answer at 0, although the
             // text has four characters.
             return Apply(TF::TF_IF, {Apply(TF::TF_IS_MISSING, {Field("numUser")}),
                                      Apply(TF::TF_UPPERCASE, {Str("gone")}), Str("here")});
         },
         Text("GONE", 0)},
    };
    // The second walk starts with scratch that still holds the last nested result, so this also
    // shows that nothing is read before it is written.
    Check(rows);
}

// The treatment of S depends on the function: plus passes it on, median leaves it out, lessThan
// compares it as a very low number, "and" counts it as true, and "if" takes the third argument.
// For "if" a condition of 0.5 also counts as false, and its answer is returned without the node's
// own replacement.
TEST_F(ApplyWalk, Functions) {
    // The missing checks differ in what they read. For numUser (95) isMissing gives 1, but 0 once
    // the field node replaces the value; sysmis gives 0 because 95 is not S; value returns the raw
    // 95 and skips the replacement, while recast takes it. The variance of 1, 3, 5 is (4 + 0 + 4)
    // / 2 = 4, so the divisor is one less than the count.
    const std::vector<Row> rows = {
        {"+ with S", [] { return Apply(TF::TF_PLUS, {Num(3), Num(S)}); }, Number(S)},
        {"+ with S, replaced", [] { return Apply(TF::TF_PLUS, {Num(3), Num(S)}, new NumericValue(0)); }, Number(0)},
        {"+ folds three", [] { return Apply(TF::TF_PLUS, {Num(1), Num(2), Num(4)}); }, Number(7)},
        {"+ of one", [] { return Apply(TF::TF_PLUS, {Num(3)}); }, Number(3)},
        {"-", [] { return Apply(TF::TF_MINUS, {Num(5), Num(3)}); }, Number(2)},
        {"/ by 0, replaced", [] { return Apply(TF::TF_DIVIDE, {Num(1), Num(0)}, new NumericValue(-1)); }, Number(-1)},
        {"pow truncates", [] { return Apply(TF::TF_POW, {Num(2), Num(2.9)}); }, Number(4)},
        {"floor ignores further arguments", [] { return Apply(TF::TF_FLOOR, {Num(2.5), Num(9)}); }, Number(2)},
        {"median", [] { return Apply(TF::TF_MEDIAN, {Num(3), Num(1), Num(S), Num(2)}); }, Number(2)},
        {"sd", [] { return Apply(TF::TF_VARIANCE, {Num(1), Num(3), Num(5)}); }, Number(4)},
        {"lessThan S", [] { return Apply(TF::TF_LESS_THAN, {Num(S), Num(0)}); }, Number(1)},
        {"and with S", [] { return Apply(TF::TF_AND, {Num(1), Num(S)}); }, Number(1)},
        {"not of two", [] { return Apply(TF::TF_NOT, {Num(0), Num(0)}); }, Number(0)},
        {"threshold", [] { return Apply(TF::TF_THRESHOLD, {Num(3), Num(2)}); }, Number(1)},
        {"unknown function", [] { return Apply(TF::TF_NONE, {Num(1), Num(2)}); }, Number(0)},
        {"if true", [] { return Apply(TF::TF_IF, {Num(1), Num(10), Num(20)}); }, Number(10)},
        {"if 0.5", [] { return Apply(TF::TF_IF, {Num(0.5), Num(10), Num(20)}); }, Number(20)},
        {"if S", [] { return Apply(TF::TF_IF, {Num(S), Num(10), Num(20)}); }, Number(20)},
        {"if false without third", [] { return Apply(TF::TF_IF, {Num(0), Num(10)}); }, Number(0)},
        {"if true without second", [] { return Apply(TF::TF_IF, {Num(1)}); }, Number(0)},
        {"if answers a date-time as it is", [] { return Apply(TF::TF_IF, {Num(1), Field("dt"), Num(0)}); }, Date(kDt)},
        {"if does not replace its answer",
         [] { return Apply(TF::TF_IF, {Num(1), Num(S)}, new NumericValue(3)); }, Number(S)},
        {"isMissing of a user-missing field", [] { return Apply(TF::TF_IS_MISSING, {Field("numUser")}); }, Number(1)},
        {"isMissing after the field's replacement",
         [] { return Apply(TF::TF_IS_MISSING, {Field("numUser", new NumericValue(0))}); }, Number(0)},
        {"isMissing of S", [] { return Apply(TF::TF_IS_MISSING, {Field("numSys")}); }, Number(1)},
        {"isMissing of an absent field", [] { return Apply(TF::TF_IS_MISSING, {Field("absent")}); }, Number(1)},
        {"isNotMissing", [] { return Apply(TF::TF_IS_NOT_MISSING, {Field("num")}); }, Number(1)},
        {"isMissing of a constant folds", [] { return Apply(TF::TF_IS_MISSING, {Num(S)}); }, Number(0)},
        {"isMissing of a text field", [] { return Apply(TF::TF_IS_MISSING, {Field("strNa")}); }, Number(1)},
        {"sysmis of S", [] { return Apply(TF::TF_SYSMIS, {Field("numSys", new NumericValue(3))}); }, Number(1)},
        {"sysmis of a user-missing number", [] { return Apply(TF::TF_SYSMIS, {Field("numUser")}); }, Number(0)},
        {"value skips the field's replacement",
         [] { return Apply(TF::TF_VALUE, {Field("numUser", new NumericValue(3))}); }, Number(95)},
        {"value of S is not replaced",
         [] { return Apply(TF::TF_VALUE, {Field("numSys")}, new NumericValue(8)); }, Number(S)},
        {"recast takes the field's replacement",
         [] { return Apply(TF::TF_RECAST_TO_SCALE, {Field("numUser", new NumericValue(3))}); }, Number(3)},
        {"value of a date-time", [] { return Apply(TF::TF_VALUE, {Field("dt")}); }, Date(kDt)},
        {"recast of a text", [] { return Apply(TF::TF_RECAST_TO_ORDINAL, {Field("str")}); }, Text("abcdef", 6)},
        {"length of a text field is its width", [] { return Apply(TF::TF_LENGTH, {Field("str")}); }, Number(6)},
        {"length without width", [] { return Apply(TF::TF_LENGTH, {Field("nowidth")}); }, Number(-1)},
        {"length of a number", [] { return Apply(TF::TF_LENGTH, {Num(3)}); }, Number(S)},
        {"equal ignores trailing blanks", [] { return Apply(TF::TF_EQUAL, {Str("abc"), Str("abc  ")}); }, Number(1)},
        {"equal of different kinds", [] { return Apply(TF::TF_EQUAL, {Num(1), Str("1")}); }, Number(0)},
        {"notEqual of three", [] { return Apply(TF::TF_NOT_EQUAL, {Num(1), Num(1), Num(1)}); }, Number(1)},
        {"isIn", [] { return Apply(TF::TF_IS_IN, {Field("str"), Str("x"), Str("abcdef")}); }, Number(1)},
        {"isNotIn", [] { return Apply(TF::TF_IS_NOT_IN, {Field("str"), Str("x")}); }, Number(1)},
        {"outlierHandle",
         [] { return Apply(TF::TF_OUTLIER_HANDLE, {Num(100), Num(2), Num(50), Num(2), Num(10), Num(4)}); },
         Number(60)},
        {"outlierHandle as missing, replaced",
         [] {
             // Only the second argument differs from the row before: with 2 the outlier 100 is
             // answered by 60, with 1 it becomes missing, and then the node's replacement 7
             // applies. All six arguments are needed, as five give S.
             return Apply(TF::TF_OUTLIER_HANDLE, {Num(100), Num(1), Num(50), Num(2), Num(10), Num(4)},
                          new NumericValue(7));
         },
         Number(7)},
        {"outlierHandle of five",
         [] { return Apply(TF::TF_OUTLIER_HANDLE, {Num(100), Num(2), Num(50), Num(2), Num(10)}); },
         Number(S)},
        {"year-from-date", [] { return Apply(TF::TF_YEAR_FROM_DATE, {Field("dt")}); }, Number(2000)},
        {"second-from-time", [] { return Apply(TF::TF_SECOND_FROM_TIME, {Field("dt")}); }, Number(5)},
        {"year-from-date of a text", [] { return Apply(TF::TF_YEAR_FROM_DATE, {Field("str")}); }, Number(S)},
        {"difference to a missing date-time",
         [] { return Apply(TF::TF_DATE_DAYS_DIFFERENCE, {Field("dt"), Field("dtMissing")}); }, Number(S)},
        {"difference to stored seconds",
         [] { return Apply(TF::TF_TIME_SECONDS_DIFFERENCE, {Field("dt"), Num(kDt2)}); }, Number(kDt - kDt2)},
        {"difference to a date value reads its seconds",
         [] {
             // The constant is of the date kind while the field is a date-time. The stored seconds
             // are subtracted as they are, so the result equals that of the plain number kDt2.
             return Apply(TF::TF_TIME_SECONDS_DIFFERENCE,
                          {Field("dt"), Const(new DateTimeValue(kDt2, DateTimeValue::DTV_DATE))});
         },
         Number(kDt - kDt2)},
        {"a third date argument finds no date",
         [] { return Apply(TF::TF_TIME_SECONDS_DIFFERENCE, {Field("dt"), Field("dt2"), Field("dt2")}); }, Number(S)},
        {"a difference of one argument", [] { return Apply(TF::TF_TIME_HOURS_DIFFERENCE, {Field("dt")}); },
         Number(kDt / 3600.0)},
        {"substr", [] { return Apply(TF::TF_SUBSTR, {Str("abcdef"), Num(3)}); }, Text("cdef", 4)},
        {"substr past the end", [] { return Apply(TF::TF_SUBSTR, {Str("abc"), Num(5)}); }, Text("", 0)},
        {"substr from 0", [] { return Apply(TF::TF_SUBSTR, {Str("abc"), Num(0)}); }, Text("", 0)},
        {"ltrim", [] { return Apply(TF::TF_LTRIM, {Str(" \tx")}); }, Text("x", 1)},
        {"rtrim keeps a tab", [] { return Apply(TF::TF_RTRIM, {Str("x\t ")}); }, Text("x\t", 2)},
        {"lower of a number", [] { return Apply(TF::TF_LOWERCASE, {Num(5)}); }, Text("", 0)},
        {"concat pads to the width", [] { return Apply(TF::TF_CONCAT, {Field("absentStr"), Str("x")}); },
         Text("    x", 5)},
    };
    // In the text rows declared lengths are exact: absentStr adds four blanks before "x" and gives
    // length 5, ltrim removes a tab as well as a blank, and rtrim removes blanks only. Text
    // functions given a number answer an empty text, but length answers S.
    Check(rows);
}

// One row for each repaired failure path.
TEST_F(ApplyWalk, RepairedFailurePaths) {
    // An argument without value makes the whole call missing, so even concat gives the number S
    // and the node's replacement applies. A bad start position for substr is different: NaN, 1e300
    // and -1e300 all give an empty text of length 0. An exponent out of range saturates, 2 to the
    // 1e300 being infinity and 2 to the -1e300 being 0; S is itself hugely negative and so gives 0
    // as well.
    const std::vector<Row> rows = {
        {"substr selects the last character", [] { return Apply(TF::TF_SUBSTR, {Str("abc"), Num(3)}); }, Text("c", 1)},
        {"substr's length is the text returned, so concat keeps it whole",
         [] { return Apply(TF::TF_CONCAT, {Apply(TF::TF_SUBSTR, {Str("abcdef"), Num(3)}), Str("!")}); },
         Text("cdef!", 5)},
        {"concat keeps a piece without declared length whole",
         [] { return Apply(TF::TF_CONCAT, {Field("nowidth"), Str("!")}); }, Text("xyz12345!", 9)},
        {"a field of neither dictionary", [] { return Apply(TF::TF_PLUS, {Field("nowhere"), Num(1)}); }, Number(S)},
        {"a field of neither dictionary, replaced",
         [] { return Apply(TF::TF_PLUS, {Field("nowhere"), Num(1)}, new NumericValue(2)); }, Number(2)},
        {"a root without arguments", [] { return Apply(TF::TF_PLUS, {}); }, Number(S)},
        {"a child without arguments", [] { return Apply(TF::TF_PLUS, {Apply(TF::TF_SUM, {}), Num(1)}); }, Number(S)},
        {"a child without value, replaced",
         [] { return Apply(TF::TF_PLUS, {Const(nullptr), Num(1)}, new NumericValue(9)); }, Number(9)},
        {"a text function with a child without value",
         [] { return Apply(TF::TF_CONCAT, {Str("a"), Const(nullptr), Str("b")}); }, Number(S)},
        {"pow of a NaN exponent", [] { return Apply(TF::TF_POW, {Num(2), NaNNode()}); }, Number(S)},
        {"pow of a huge exponent saturates", [] { return Apply(TF::TF_POW, {Num(2), Num(1e300)}); },
         Number(NumericValue::GetInfinity())},
        {"pow of a huge negative exponent saturates", [] { return Apply(TF::TF_POW, {Num(2), Num(-1e300)}); },
         Number(0)},
        {"pow of an S exponent saturates", [] { return Apply(TF::TF_POW, {Num(2), Num(S)}); }, Number(0)},
        {"substr of a NaN start", [] { return Apply(TF::TF_SUBSTR, {Str("abc"), NaNNode()}); }, Text("", 0)},
        {"substr of a huge start", [] { return Apply(TF::TF_SUBSTR, {Str("abc"), Num(1e300)}); }, Text("", 0)},
        {"substr of a huge negative start", [] { return Apply(TF::TF_SUBSTR, {Str("abc"), Num(-1e300)}); },
         Text("", 0)},
        {"round of NaN", [] { return Apply(TF::TF_ROUND, {NaNNode()}); }, Number(S)},
        {"trunc of NaN", [] { return Apply(TF::TF_TRUNC, {NaNNode()}); }, Number(S)},
        {"mod of NaN", [] { return Apply(TF::TF_MOD, {NaNNode(), Num(3)}); }, Number(S)},
    };
    // The failing paths are walked twice too, so a failure in the first walk must not change the
    // answer of the second.
    Check(rows);
}

// Each category has a mean and a variance, and the one with the smallest distance from the target,
// in standard deviations, supplies the label. Every input that leaves the choice undecided has to
// end in S or in the node's replacement.
TEST_F(ApplyWalk, ImputeCategoryFromTheFieldsLabels) {
    // Means first, then variances; the positions match the labels A, B, C. For target 14 the plain
    // distance would favour A (4 against 6), but B has standard deviation 10, so 6 / 10 = 0.6
    // beats 4 / 1 = 4.
    const std::vector<std::vector<double>> arrays{{10, 20, 40}, {1, 100, 4}};
    auto impute = [](double target, const std::vector<std::vector<double>>& a, ScoreValue* mapMissingTo = nullptr) {
        return Apply(TF::TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET, {Field("str"), Num(target)}, mapMissingTo, a);
    };
    struct Case {
        const char* what;
        // Unlike in Row, the tree is built as soon as the table is, so each entry may be given to
        // one field only.
        FunctionTree* tree;
        // How many of A, B, C the field gets. Target 37 picks index 2, so with two labels there is
        // nothing to return and the result is S.
        int labels;
        Expect expect;
    };
    // z for target 14: 4, 0.6, 13 -> B; for 37: 27, 1.7, 1.5 -> C.
    const Case cases[] = {
        {"nearest B", impute(14, arrays), 3, Text("B")},
        {"nearest C", impute(37, arrays), 3, Text("C")},
        {"no labels", impute(14, arrays), 0, Number(S)},
        {"no labels, replaced", impute(14, arrays, new NumericValue(-1)), 0, Number(-1)},
        {"fewer labels than the index", impute(37, arrays), 2, Number(S)},
        {"one array", impute(14, {{10, 20, 40}}), 3, Number(S)},
        {"fewer variances than means", impute(14, {{10, 20, 40}, {1, 100}}), 3, Number(S)},
        {"no target",
         Apply(TF::TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET, {Field("str")}, nullptr, arrays), 3, Number(S)},
    };
    for (const Case& c : cases) {
        // The field is a string field, yet the failing cases still expect a number, S or -1.
        TransformVar& field = NewField(c.tree, ScoreDictVar::STRING_VAR);
        const char* names[] = {"A", "B", "C"};
        // Labels must be added in the order of the arrays, since the position found there selects
        // the label.
        for (int i = 0; i < c.labels; ++i) field.AddScoreValueLabel(new StringValue(names[i]), names[i]);
        ExpectValue(Walk(field), c.expect, c.what);
    }
}

// Apply fields referring to an earlier derived field ("base", a FieldRef of num with
// mapMissingTo 0) through a transformation dictionary pass.
class ApplyDerived : public ApplyWalk {
protected:
    // With num 95, which is user-missing, this field gives 0, so a field that adds 1 to it gives 1
    // and not S.
    static TransformVar* Base() {
        auto* base = new TransformVar("base", ScoreDictVar::kNUMERIC_VAR);
        base->AddFieldNameAndTransExpression("num", TD::TE_FIELD_REF);
        base->SetRecodeMissValueTo(new NumericValue(0));
        return base;
    }

    // The source is only a name here and is looked up when the tree is walked. It may therefore be
    // added to the dictionary later, or even be the field itself.
    static TransformVar* PlusOne(const std::string& name, const std::string& source) {
        auto* field = new TransformVar(name, ScoreDictVar::kNUMERIC_VAR);
        field->AddFieldNameAndTransExpression("", TD::TE_APPLY);
        field->SetRoot(Apply(TF::TF_PLUS, {Field(source), Num(1)}));
        return field;
    }

    // base, then out = base + 1, then text = concat(substr(str, 2), "-", base) into a string field.
    static void Fill(TransformationDictionary& d, bool outFirst) {
        // AddVar supplies the definitions, while the names added further down set the order in
        // which a pass computes them. The two orders may differ.
        d.AddVar("base", Base());
        d.AddVar("out", PlusOne("out", "base"));
        auto* text = new TransformVar("text", ScoreDictVar::STRING_VAR);
        text->AddFieldNameAndTransExpression("", TD::TE_APPLY);
        // The last piece is the number of "out" turned into text: with str "abcdef" and num 5 the
        // result is "bcdef-6".
        text->SetRoot(Apply(TF::TF_CONCAT, {Apply(TF::TF_SUBSTR, {Field("str"), Num(2)}), Str("-"),
                                            Apply(TF::TF_VALUE, {Field("out")})}));
        d.AddVar("text", text);
        // With "out" listed before "base", the pass reaches the reference before base has a stored
        // value, so base has to be computed on demand.
        if (outFirst) d.AddDerievedVarName("out");
        d.AddDerievedVarName("base");
        if (!outFirst) d.AddDerievedVarName("out");
        d.AddDerievedVarName("text");
        // Called last, once all the names of the pass have been added.
        d.SetUpDerivedCaseRecord();
    }

    // Runs one pass over the fixture's record and checks all three fields. Since out is base + 1,
    // the expected base follows from out; the expected text uses NumericValue's own formatting, so
    // number format is not fixed here.
    void ExpectPass(TransformationDictionary& d, double out, const std::string& what) {
        const ScoreCaseRecord* derived = d.GetValuesForDerivedVars(&fRecord, &fData);
        ASSERT_NE(derived, nullptr) << what;
        ExpectValue(derived->Get("out"), Number(out), what);
        ExpectValue(derived->Get("base"), Number(out - 1), what);
        // "value" of a number gives a number, and a number in concat is its text.
        ExpectValue(derived->Get("text"), Text("bcdef-" + NumericValue(out).GetString()), what);
    }
};

TEST_F(ApplyDerived, StoredWhenComputedRecomputedOtherwise) {
    // With num 5, base is 5 and out is 6.
    Fill(fDerived, false);
    ExpectPass(fDerived, 6, "base first");

    TransformVar* out = dynamic_cast<TransformVar*>(fDerived.GetVar("out"));
    ASSERT_NE(out, nullptr);
    // A stored value flagged computed is read as it is ...
    fDerived.AddVarCaseValue(fDerived.GetVar("base"), "base", 100.0);
    // The stored 100 gives 101. Computing base from num again would have given 6, so the two cases
    // cannot be confused.
    ExpectValue(out->GetTransformedValue(&fRecord, &fData, &fDerived), Number(101), "stored base");
    // ... and recomputed once the flags are cleared.
    fDerived.Reset();
    // The 100 no longer counts, and base comes from num = 5 again.
    ExpectValue(out->GetTransformedValue(&fRecord, &fData, &fDerived), Number(6), "recomputed base");

    // A dictionary of its own, so no value stored by the steps before can hide a wrong order.
    TransformationDictionary outFirst;
    Fill(outFirst, true);
    ExpectPass(outFirst, 6, "out first");

    // A value the record carries wins.
    fRecord.Add("base", new NumericValue(50.0));
    // The record now has a "base" of 50 beside the dictionary's field of that name, which would
    // give 5. The 50 has to be used, so out is 51 and not 6.
    TransformationDictionary carried;
    Fill(carried, false);
    const ScoreCaseRecord* derived = carried.GetValuesForDerivedVars(&fRecord, &fData);
    ExpectValue(derived->Get("out"), Number(51), "record carries base");
}

// The field loop is defined as loop + 1. Its walk has to stop at the reference to itself and give
// S instead of recursing without end.
TEST_F(ApplyDerived, SelfReferenceGivesS) {
    fDerived.AddVar("loop", PlusOne("loop", "loop"));
    fDerived.AddDerievedVarName("loop");
    fDerived.SetUpDerivedCaseRecord();
    const ScoreCaseRecord* derived = fDerived.GetValuesForDerivedVars(&fRecord, &fData);
    ExpectValue(derived->Get("loop"), Number(S), "self reference");
}

// Copies share the nodes' constants; each evaluates on its own, in turns, and after its source
// is gone.
TEST_F(ApplyDerived, CopiesEvaluateAloneAndOutliveTheirSource) {
    // Kept on the heap so that it can be destroyed in the middle of the test while the copy lives
    // on.
    auto source = std::make_unique<TransformationDictionary>();
    Fill(*source, false);
    // Copied before the source has run a pass, so the copy cannot take over computed values.
    TransformationDictionary copy(*source);
    const double nums[] = {5, 95, -2.5, 7};
    for (double x : nums) {
        // Adding under an existing name replaces the value, so the next pass reads x.
        fRecord.Add("num", new NumericValue(x));
        // Repeats the rule of base by hand: 95 lies in the missing range, so out is 0 + 1 = 1,
        // while -2.5 gives -1.5.
        const double out = (x >= 90 && x <= 99 ? 0 : x) + 1;
        ExpectPass(*source, out, "source");
        // Running right after the source on the same record, the copy would reveal anything one of
        // them writes into the constants they share.
        ExpectPass(copy, out, "copy");
    }
    // From here on the copy alone must keep the shared constants alive, such as the 1 in out and
    // the "-" in text.
    source.reset();
    // A new number, so a result left from the last round (out = 8) cannot pass for the expected 2.
    fRecord.Add("num", new NumericValue(1));
    ExpectPass(copy, 2, "copy after its source");
    std::unique_ptr<ScoreDictionary> plain(copy.Clone());
    // Clone gives a plain dictionary without the derived-field part, so the copy constructor is
    // the way to get a copy that can still evaluate.
    EXPECT_EQ(dynamic_cast<TransformationDictionary*>(plain.get()), nullptr);
}

// Texts of every length, longer than the short-string buffer too, through the same tree and
// scratch record after record.
TEST_F(ApplyWalk, RecordsInARow) {
    // The start of the last substr comes from num, so each record changes the position as well as
    // the texts.
    TransformVar& field = NewField(Apply(TF::TF_CONCAT, {Apply(TF::TF_SUBSTR, {Field("str"), Num(2)}),
                                                          Apply(TF::TF_UPPERCASE, {Field("nowidth")}),
                                                          Apply(TF::TF_SUBSTR, {Field("nowidth"), Field("num")})}),
                                   ScoreDictVar::STRING_VAR);
    struct Case {
        const char* str;
        const char* nowidth;
        // Start position in nowidth, counted from 1: with 8 the long text gives "longer text than
        // before", and 5 is past the end of "q" and gives nothing.
        double num;
        const char* expected;
    };
    // Each substr piece's declared length is the text it returns, and nowidth declares none,
    // so every piece stays whole.
    const Case cases[] = {
        {"abcdef", "xy", 2, "bcdefXYy"},
        {"a", "a much longer text than before", 8, "A MUCH LONGER TEXT THAN BEFORElonger text than before"},
        {"", "", 1, ""},
        {"abc", "q", 5, "bcQ"},
    };
    for (const Case& c : cases) {
        // Each record brings new value objects under the same names, so a node that cached a slot
        // must follow it to the new value. The empty record after the long one would show any text
        // left in the scratch.
        fRecord.Add("str", new StringValue(c.str));
        fRecord.Add("nowidth", new StringValue(c.nowidth));
        fRecord.Add("num", new NumericValue(c.num));
        ExpectValue(Walk(field), Text(c.expected), c.expected);
    }
}

}  // namespace apply_walk_test
