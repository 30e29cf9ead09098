// The translator's Apply function table: every name to its code and back, the function
// classes over every code, and the lookups that must find nothing.
#include "pmmlcore/PMMLTranslator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace function_table_test {

using namespace AkVelmoraScore_820;

using Code = TransformationDictionary::TransformFunction;

// Lets the tests pass numbers that have no named function, such as -1, 70 or 1000, where a Code is
// required.
Code AsCode(int code) { return static_cast<Code>(code); }

// One row for each accepted spelling. Two spellings can share a code, and then reverse differs
// from name: "lg10" has code 7 and reads back as "log10", "trimend" has 58 and reads back as
// "rtrim".
struct NameCase {
    const char* name;
    int code;
    const char* reverse; // the name ToString gives back for the code
};

// Written out by hand rather than from the tag table, so that a wrong tag text shows here.
const NameCase kNames[] = {
    {"+", 0, "+"},
    {"-", 1, "-"},
    {"*", 2, "*"},
    {"/", 3, "/"},
    {"pow", 4, "pow"},
    {"abs", 5, "abs"},
    {"exp", 6, "exp"},
    {"log10", 7, "log10"},
    {"lg10", 7, "log10"},
    {"ln", 8, "ln"},
    {"mod", 9, "mod"},
    {"round", 10, "round"},
    {"sqrt", 11, "sqrt"},
    {"trunc", 12, "trunc"},
    {"floor", 13, "floor"},
    {"ceil", 14, "ceil"},
    {"product", 15, "product"},
    {"min", 16, "min"},
    {"max", 17, "max"},
    {"mean", 18, "mean"},
    {"avg", 19, "avg"},
    {"median", 20, "median"},
    {"sum", 21, "sum"},
    {"sd", 22, "sd"},
    {"variance", 23, "variance"},
    {"cdf.normal", 24, "cdf.normal"},
    {"cdfnorm", 25, "cdfnorm"},
    {"idf.normal", 26, "idf.normal"},
    {"pdf.normal", 27, "pdf.normal"},
    {"date_years_difference", 28, "date_years_difference"},
    {"date_months_difference", 29, "date_months_difference"},
    {"date_days_difference", 30, "date_days_difference"},
    {"year-from-date", 31, "year-from-date"},
    {"month-from-date", 32, "month-from-date"},
    {"day-from-date", 33, "day-from-date"},
    {"time_hours_difference", 34, "time_hours_difference"},
    {"time_minutes_difference", 35, "time_minutes_difference"},
    {"time_seconds_difference", 36, "time_seconds_difference"},
    {"hour-from-time", 37, "hour-from-time"},
    {"minute-from-time", 38, "minute-from-time"},
    {"second-from-time", 39, "second-from-time"},
    {"isMissing", 40, "isMissing"},
    {"isNotMissing", 41, "isNotMissing"},
    {"equal", 42, "equal"},
    {"notEqual", 43, "notEqual"},
    {"lessThan", 44, "lessThan"},
    {"lessOrEqual", 45, "lessOrEqual"},
    {"greaterThan", 46, "greaterThan"},
    {"greaterOrEqual", 47, "greaterOrEqual"},
    {"isIn", 48, "isIn"},
    {"isNotIn", 49, "isNotIn"},
    {"and", 50, "and"},
    {"or", 51, "or"},
    {"not", 52, "not"},
    {"lowercase", 53, "lowercase"},
    {"uppercase", 54, "uppercase"},
    {"lower", 55, "lower"},
    {"concat", 56, "concat"},
    {"ltrim", 57, "ltrim"},
    {"rtrim", 58, "rtrim"},
    {"trimend", 58, "rtrim"},
    {"substr", 59, "substr"},
    {"length", 60, "length"},
    {"if", 61, "if"},
    {"value", 62, "value"},
    {"threshold", 63, "threshold"},
    {"sysmis", 64, "sysmis"},
    {"recast_to_ordinal", 65, "recast_to_ordinal"},
    {"recast_to_scale", 66, "recast_to_scale"},
    {"outlierHandle", 67, "outlierHandle"},
    {"imputeCatFieldMissingAgainstConTarget", 68, "imputeCatFieldMissingAgainstConTarget"},
};

// 71 spellings lead to 69 codes, because "lg10" and "trimend" are second names for codes 7 and 58.
// A new function needs a row in kNames and new counts here.
TEST(ApplyFunctionTable, EveryNameMapsToItsCodeAndBack) {
    PMMLTranslator translator("UTF-8");
    // The table starts empty, so it has to be filled before the first lookup.
    translator.InitFunctionMap();
    // The first check fails when the table and kNames differ in length. The second fixes the
    // number itself, so it also fails when both grow together.
    EXPECT_EQ(translator.GetFunctionMap().size(), sizeof(kNames) / sizeof(kNames[0]));
    EXPECT_EQ(translator.GetFunctionMap().size(), 71u);

    // A set, so the two spellings of a shared code count once.
    std::set<int> codesSeen;
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name);
        const Code code = translator.GetTransFunction(c.name);
        EXPECT_EQ(static_cast<int>(code), c.code);
        EXPECT_EQ(translator.ToString(code), c.reverse);
        codesSeen.insert(c.code);
    }
    EXPECT_EQ(codesSeen.size(), 69u); // every code 0 to 68 has a name
    // With 69 different codes, a smallest of 0 and a largest of 68 leave no room for a gap.
    EXPECT_EQ(*codesSeen.begin(), 0);
    EXPECT_EQ(*codesSeen.rbegin(), 68);
}

TEST(ApplyFunctionTable, LookupsThatFindNothing) {
    PMMLTranslator translator("UTF-8");
    // An unfilled table knows no function at all.
    for (const NameCase& c : kNames) {
        // Must run before InitFunctionMap. The same names are found once the table is filled, so
        // the result here depends only on the empty table.
        EXPECT_EQ(translator.GetTransFunction(c.name), TransformationDictionary::TF_NONE) << c.name;
    }

    translator.InitFunctionMap();
    // Exact bytes only: no case folding, no trimming; "reorder" is vocabulary, not a function.
    const char* const unknown[] = {"reorder", "LOG10", "Log10", " abs", "abs ", "", "IF", "trimEnd",
                                   "cdf.Normal", "log10\n"};
    for (const char* name : unknown) {
        // The quotes in the message make an empty name or a stray space visible.
        EXPECT_EQ(translator.GetTransFunction(name), TransformationDictionary::TF_NONE) << '"' << name << '"';
    }
    // An embedded NUL is a byte of the name, not its end.
    EXPECT_EQ(translator.GetTransFunction(std::string("abs\0", 4)), TransformationDictionary::TF_NONE);

    // The names outside the table and codes outside 0 to 68 all read "<not defined>".
    for (int code : {69, 70, -1, 1000}) {
        // 69 is the first number past the last named code, and -1 lies just before the first one.
        EXPECT_EQ(translator.ToString(AsCode(code)), "<not defined>") << code;
    }
}

// Filling is repeatable: a second call neither adds entries nor changes the codes of existing
// ones.
TEST(ApplyFunctionTable, FillingAgainChangesNothing) {
    PMMLTranslator translator("UTF-8");
    translator.InitFunctionMap();
    // Has to be a copy. A reference to the live map would be compared with itself below and could
    // never differ.
    const PMMLTranslator::FunctionMap first = translator.GetFunctionMap();
    translator.InitFunctionMap();
    EXPECT_EQ(translator.GetFunctionMap(), first);
}

TEST(ApplyFunctionTable, ClassesOverEveryCode) {
    // Per test, the codes that answer true; every other code from -1 to 70 answers false.
    auto span = [](int first, int last, std::set<int> more = {}) {
        // Both ends count, and the extra codes come in by value, so the caller's set is untouched:
        // span(40, 52, {60}) gives 13 codes plus one, 14 in all.
        for (int code = first; code <= last; ++code) {
            more.insert(code);
        }
        return more;
    };
    // 44 codes: the 40 from 0 to 39 and four that lie apart from them. Two rows below share this
    // set, since the numeric and the numeric-input class have the same members.
    std::set<int> numeric = span(0, 39, {63, 64, 67, 68});
    std::set<int> outputNumeric = span(40, 52, {60});
    // A numeric result comes from the logic functions, from length and from every numeric
    // function, which makes 14 + 44 = 58 codes.
    outputNumeric.insert(numeric.begin(), numeric.end());

    struct ClassCase {
        const char* test;
        bool (*answer)(Code);
        std::set<int> members;
    };
    // The classes overlap and do not cover everything. Codes 61 and 62 are mixed in both input and
    // output, 65 and 66 are mixed in input but belong to no output class, and 67 and 68 are
    // numeric without being in one of the narrower groups.
    const ClassCase cases[] = {
        {"IsArithmeticFunction", &PMMLTranslator::IsArithmeticFunction, span(0, 3)},
        {"IsMathematicsFunction", &PMMLTranslator::IsMathematicsFunction, span(4, 15, {63, 64})},
        {"IsStatisticFunction", &PMMLTranslator::IsStatisticFunction, span(16, 27)},
        {"IsDateTimeFunction", &PMMLTranslator::IsDateTimeFunction, span(28, 39)},
        {"IsLogicFunction", &PMMLTranslator::IsLogicFunction, span(40, 52)},
        {"IsStringFunction", &PMMLTranslator::IsStringFunction, span(53, 59)},
        {"IsNumericFunction", &PMMLTranslator::IsNumericFunction, numeric},
        {"IsInputNumericFunction", &PMMLTranslator::IsInputNumericFunction, numeric},
        {"IsInputStringFunction", &PMMLTranslator::IsInputStringFunction, span(53, 60)},
        {"IsMixInputFunction", &PMMLTranslator::IsMixInputFunction, span(40, 52, {61, 62, 65, 66})},
        {"IsOutputNumericFunction", &PMMLTranslator::IsOutputNumericFunction, outputNumeric},
        {"IsOutputStringFunction", &PMMLTranslator::IsOutputStringFunction, span(53, 59)},
        {"IsMixOutputFunction", &PMMLTranslator::IsMixOutputFunction, {61, 62}},
    };
    for (const ClassCase& c : cases) {
        // Runs past both ends of the table, so -1, 69 and 70 must be refused by each class. That
        // makes 72 codes for each of 13 classes.
        for (int code = -1; code <= 70; ++code) {
            // count gives 0 or 1 on a set, so the comparison turns membership into the expected
            // answer.
            EXPECT_EQ(c.answer(AsCode(code)), c.members.count(code) == 1) << c.test << '(' << code << ')';
        }
    }

    // The named edge cases, spelled out.
    EXPECT_FALSE(PMMLTranslator::IsStringFunction(TransformationDictionary::TF_LENGTH));
    // length, code 60, takes a string and returns a number. It therefore sits in the string-input
    // and numeric-output classes but not among the string functions, which end at 59.
    EXPECT_TRUE(PMMLTranslator::IsInputStringFunction(TransformationDictionary::TF_LENGTH));
    EXPECT_TRUE(PMMLTranslator::IsOutputNumericFunction(TransformationDictionary::TF_LENGTH));
    EXPECT_TRUE(PMMLTranslator::IsNumericFunction(TransformationDictionary::TF_OUTLIER_HANDLE));
    EXPECT_TRUE(
        PMMLTranslator::IsNumericFunction(TransformationDictionary::TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET));
    // A comparison, code 47, is a logic function and its result still counts as numeric output.
    EXPECT_TRUE(PMMLTranslator::IsLogicFunction(TransformationDictionary::TF_GREATER_OR_EQUAL));
    EXPECT_TRUE(PMMLTranslator::IsOutputNumericFunction(TransformationDictionary::TF_GREATER_OR_EQUAL));
}

}  // namespace function_table_test
