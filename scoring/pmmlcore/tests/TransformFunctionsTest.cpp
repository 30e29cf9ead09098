// The built-in function helpers and the three function steps of a derived field, against
// tools/refgen/pmmlcore_functions.py (R's pnorm, qnorm, dnorm; Python's statistics.stdev,
// variance, median, fmean; math.fmod; datetime) and hand tables.
//
// Tolerances, chosen from the algorithms:
//   cdf.normal, cdfnorm: max(1e-12 relative, 1e-15 absolute), as statbase's own tests of
//   AkDistFun against pnorm; idf.normal: 1e-14 relative, as statbase's against qnorm;
//   pdf.normal: 1e-12 relative (the exponent -z*z/2 is good to a few units of 1e-16 times
//   |z|^2 <= 1400, so the density to about 2e-13)
//   sd, variance, median, mean: 1e-14 relative (statistics rounds exact sums once)
//   mod: exact on integer-valued arguments
//   date functions: parts exact; differences 1e-14 relative (datetime counts days and seconds
//   apart, the scoring core divides stored seconds)
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/ValueLbl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace transform_functions_test {

using namespace AkVelmoraScore_820;

using TD = TransformationDictionary;
using TF = TransformFunctionCodes;

// The value the core uses for a missing number. It is an ordinary double that compares equal to
// itself, so EXPECT_EQ can test for it, and in the comparison steps it ranks below 0.
constexpr double S = NumericValue::gSysmisValue;
// NaN is a separate input from S. The round, power and modulo steps turn it into S, while the
// median passes it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One parsed line of the reference file: a function name, an argument count, that many arguments
// and the expected result. The raw line is kept so that a failed check can print it.
struct RefCase {
    std::string function;
    std::vector<double> args;
    double expected = 0.0;
    std::string line;
};

// Reads the file on the first call and hands out the same list afterwards. If the file cannot be
// opened the list is empty and no error is raised here; the tests notice because they demand a
// minimum number of checked cases.
const std::vector<RefCase>& Reference() {
    static const std::vector<RefCase> cases = [] {
        std::vector<RefCase> out;
        std::ifstream in(AK_SOURCE_TESTS_DIR "/data/functions_reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            // The classic locale keeps the point as decimal separator, whatever global locale the
            // test process has set.
            fields.imbue(std::locale::classic());
            RefCase c;
            int n = 0;
            fields >> c.function >> n;
            // The count read from the line decides where the arguments end and the expected value
            // begins: "mod 2 7 3 1" gives args {7, 3} and expected 1.
            c.args.resize(static_cast<size_t>(n));
            for (double& a : c.args) fields >> a;
            fields >> c.expected;
            c.line = line;
            // A line that ends early or holds an unreadable number leaves the stream failed and is
            // dropped without a message. ReferenceFileIsComplete guards against losing many lines
            // this way.
            if (fields) out.push_back(c);
        }
        return out;
    }();
    return cases;
}

// The two parts are alternatives, of which the larger applies to a case. With both at 0 the result
// must match exactly.
struct Tolerance {
    double relative;
    double absolute;
};

// Checks every reference case of one function; answers how many were checked.
template <typename Fn>
int CheckFunction(const std::string& name, Tolerance tol, Fn compute) {
    // Callers require this count to be above 0. Without that, a misspelled function name would
    // match no case and the test would pass having checked nothing.
    int checked = 0;
    for (const RefCase& c : Reference()) {
        if (c.function != name) continue;
        const double got = compute(c.args);
        // With {1e-12, 1e-15}, an expected 0.5 allows 5e-13. An expected 1e-10 would allow only
        // 1e-22 by the relative part, so the absolute 1e-15 takes over.
        const double allowed = std::max(tol.relative * std::fabs(c.expected), tol.absolute);
        // This is reached for a tolerance of {0, 0}, and also when the expected value is 0 and
        // there is no absolute part, since a relative bound around 0 has no width.
        if (allowed == 0.0) {
            EXPECT_EQ(got, c.expected) << c.line;
        } else {
            EXPECT_NEAR(got, c.expected, allowed) << c.line;
        }
        // Counts failed comparisons too, because the EXPECT macros do not leave the function.
        ++checked;
    }
    return checked;
}

// The function steps are members of a field, so the tests need one to call them on. This one is
// shared by the tests and built on first use; a test that changed it would affect those that run
// later.
TransformVar& Field() {
    static TransformVar field("f", ScoreDictVar::kNUMERIC_VAR);
    return field;
}

// Requires ten usable cases for the functions listed. The other date functions in the file only
// have to appear once, which DateFunctionsAgainstDatetime checks.
TEST(TransformFunctions, ReferenceFileIsComplete) {
    std::map<std::string, int> counts;
    // Counting the parsed cases, not the lines of the file, means that a malformed line lowers the
    // count.
    for (const RefCase& c : Reference()) ++counts[c.function];
    for (const char* f : {"cdf.normal", "idf.normal", "pdf.normal", "cdfnorm", "sd", "variance", "median", "mean",
                          "mod", "year-from-date", "second-from-time", "date_days_difference",
                          "time_seconds_difference"}) {
        // Indexing the map inserts 0 for an absent name, so a function missing from the file fails
        // here as 0 against 10.
        EXPECT_GE(counts[f], 10) << f;
    }
}

TEST(TransformFunctions, NormalFunctionsAgainstR) {
    const Tolerance cdf{1e-12, 1e-15};
    EXPECT_GT(CheckFunction("cdf.normal", cdf, [](const std::vector<double>& a) { return TD::CdfNormal(a); }), 0);
    // CdfNorm takes a single number, while the other three helpers take the whole argument list
    // and pick out value or probability, mean and standard deviation themselves.
    EXPECT_GT(CheckFunction("cdfnorm", cdf, [](const std::vector<double>& a) { return TD::CdfNorm(a[0]); }), 0);
    EXPECT_GT(CheckFunction("idf.normal", {1e-14, 0.0}, [](const std::vector<double>& a) { return TD::IdfNormal(a); }),
              0);
    EXPECT_GT(CheckFunction("pdf.normal", {1e-12, 0.0}, [](const std::vector<double>& a) { return TD::PdfNormal(a); }),
              0);
}

// Each list again with S spread through it: S takes no part.
TEST(TransformFunctions, ListStatisticsAgainstPythonStatistics) {
    const Tolerance tol{1e-14, 0.0};
    // Both rounds compare with the same expected values, so a helper that counted S in its sum or
    // in its number of values would fail the second round.
    for (bool withMissing : {false, true}) {
        auto list = [withMissing](const std::vector<double>& a) {
            if (!withMissing) return a;
            // Puts S in front, between and behind the values: {1, 2} becomes {S, 1, S, 2, S}.
            std::vector<double> spread{S};
            for (double x : a) {
                spread.push_back(x);
                spread.push_back(S);
            }
            return spread;
        };
        SCOPED_TRACE(withMissing ? "with S" : "plain");
        EXPECT_GT(CheckFunction("sd", tol, [&](const std::vector<double>& a) { return TD::Sd(list(a)); }), 0);
        EXPECT_GT(CheckFunction("variance", tol, [&](const std::vector<double>& a) { return TD::Variance(list(a)); }),
                  0);
        EXPECT_GT(CheckFunction("median", tol,
                                [&](const std::vector<double>& a) { return TD::MedianOperator(list(a)); }),
                  0);
        EXPECT_GT(CheckFunction("mean", tol, [&](const std::vector<double>& a) { return TD::Mean(list(a)); }), 0);
    }
}

TEST(TransformFunctions, ModAgainstFmodExactly) {
    // Checks the helper directly, then the same cases through the field's step below, so that the
    // two routes cannot drift apart.
    EXPECT_GT(CheckFunction("mod", {0.0, 0.0}, [](const std::vector<double>& a) { return TD::Mod(a[0], a[1]); }), 0);
    EXPECT_GT(CheckFunction("mod", {0.0, 0.0},
                            [](const std::vector<double>& a) {
                                return Field().ApplyTransFunction(a[0], a[1], TF::TF_MOD);
                            }),
              0);
}

TEST(TransformFunctions, DateFunctionsAgainstDatetime) {
    // Ties the names used in the reference file to the function codes. A name that differs from
    // the file's spelling matches no case and fails the count check.
    const std::map<std::string, TF::TransformFunction> codes{
        {"year-from-date", TF::TF_YEAR_FROM_DATE},
        {"month-from-date", TF::TF_MONTH_FROM_DATE},
        {"day-from-date", TF::TF_DAY_FROM_DATE},
        {"hour-from-time", TF::TF_HOUR_FROM_TIME},
        {"minute-from-time", TF::TF_MINUTE_FROM_TIME},
        {"second-from-time", TF::TF_SECOND_FROM_TIME},
        {"date_years_difference", TF::TF_DATE_YEARS_DIFFERENCE},
        {"date_months_difference", TF::TF_DATE_MONTHS_DIFFERENCE},
        {"date_days_difference", TF::TF_DATE_DAYS_DIFFERENCE},
        {"time_hours_difference", TF::TF_TIME_HOURS_DIFFERENCE},
        {"time_minutes_difference", TF::TF_TIME_MINUTES_DIFFERENCE},
        {"time_seconds_difference", TF::TF_TIME_SECONDS_DIFFERENCE}};
    for (const auto& [name, code] : codes) {
        // The name decides the tolerance: differences are quotients and may be off by rounding,
        // while calendar and clock parts are whole numbers and must be exact.
        const bool difference = name.find("difference") != std::string::npos;
        const Tolerance tol = difference ? Tolerance{1e-14, 0.0} : Tolerance{0.0, 0.0};
        // A plain copy for the lambda below, since a structured binding cannot be captured before
        // C++20.
        const TF::TransformFunction f = code;
        EXPECT_GT(CheckFunction(name, tol,
                                [f](const std::vector<double>& a) {
                                    const DateTimeValue date(a[0], DateTimeValue::DTV_DATE_TIME);
                                    // The part functions have one argument in the file, so 0.0
                                    // fills the second place for them.
                                    return Field().ApplyDateTimeFunction(&date, a.size() > 1 ? a[1] : 0.0, f);
                                }),
                  0)
            << name;
    }
}

TEST(TransformFunctions, DateFunctionsRefuseMissingAndNonDates) {
    const TransformVar& f = Field();
    // 365 days in seconds. Counted from the start of 1970, which is not a leap year, this is 1
    // January 1971, hence the year 1971 and the difference of 365 days expected below.
    const DateTimeValue date(86400.0 * 365, DateTimeValue::DTV_DATE_TIME);
    // A default-constructed date counts as missing.
    const DateTimeValue missing;
    // Holds a plausible number of seconds but is no DateTimeValue, so the step must refuse it by
    // its type.
    const NumericValue number(86400.0);
    EXPECT_EQ(f.ApplyDateTimeFunction(&date, S, TF::TF_DATE_DAYS_DIFFERENCE), S);
    EXPECT_EQ(f.ApplyDateTimeFunction(&missing, 0.0, TF::TF_DATE_DAYS_DIFFERENCE), S);
    EXPECT_EQ(f.ApplyDateTimeFunction(&missing, 0.0, TF::TF_YEAR_FROM_DATE), S);
    EXPECT_EQ(f.ApplyDateTimeFunction(nullptr, 0.0, TF::TF_YEAR_FROM_DATE), S);
    EXPECT_EQ(f.ApplyDateTimeFunction(&number, 0.0, TF::TF_YEAR_FROM_DATE), S);
    // A code outside the date functions answers S, even with a valid date.
    EXPECT_EQ(f.ApplyDateTimeFunction(&date, 0.0, TF::TF_PLUS), S);
    EXPECT_EQ(f.ApplyDateTimeFunction(&date, 0.0, TF::TF_DATE_DAYS_DIFFERENCE), 365.0);
    EXPECT_EQ(f.ApplyDateTimeFunction(&date, 0.0, TF::TF_YEAR_FROM_DATE), 1971.0);
}

// Halves go away from zero (R and Python round them to even).
TEST(TransformFunctions, RoundTruncAndTheIntRange) {
    // One argument with the expected results of Rnd and Trunc.
    struct Case {
        double x, round, trunc;
    };
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and taking the floor would
    // give 1, not 0. The range test looks at the argument before rounding and excludes both int
    // limits: 2147483646.5 is accepted and rounds to 2147483647, but 2147483647.0 itself answers
    // S.
    const Case cases[] = {
        {2.5, 3, 2},           {-2.5, -3, -2},        {2.49, 2, 2},          {0.5, 1, 0},
        {-0.5, -1, 0},         {1.5, 2, 1},           {3.5, 4, 3},           {0.49999999999999994, 0, 0},
        {-7.0, -7, -7},        {0.0, 0, 0},           {2147483646.5, 2147483647, 2147483646},
        {3e9, S, S},           {-3e9, S, S},          {2147483647.0, S, S},  {-2147483648.0, S, S},
        {S, S, S},             {kNaN, S, S},          {HUGE_VAL, S, S},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TD::Rnd(c.x), c.round) << c.x;
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of a zero result, as for -0.5, is
        // not checked.
        EXPECT_EQ(TD::Trunc(c.x), c.trunc) << c.x;
        EXPECT_EQ(Field().ApplyTransFunction(c.x, 0.0, TF::TF_ROUND), c.round) << c.x;
    }
}

// Covers the step that combines two numbers. Functions of one argument use the first and ignore
// the second, as the 9 beside TF_FLOOR and TF_CEIL shows.
TEST(TransformFunctions, FoldStepTable) {
    struct Case {
        TF::TransformFunction f;
        double x1, x2, expected;
    };
    // Exponents truncate toward 0, so 2.9 acts as 2 and -1.9 as -1. Exp answers S at 710, where a
    // double overflows, and exactly 0 from -708 down, although exp(-708) is still representable.
    // Modulo takes the sign of the first argument and refuses 1e10. The threshold is strict: 1
    // against 1 gives 0. Codes this step does not compute answer 0, not S.
    const Case cases[] = {
        {TF::TF_PLUS, 3, S, S},
        {TF::TF_PLUS, S, 3, S},
        {TF::TF_PLUS, 3, 4, 7},
        {TF::TF_PLUS, 3, 0, 3}, // one argument folds with 0
        {TF::TF_POW, 2, 2.9, 4},
        {TF::TF_POW, 2, -1.9, 0.5},
        {TF::TF_POW, 2, kNaN, S},
        {TF::TF_POW, S, 2, S},
        {TF::TF_POW, S, 0, 1},     // power 0 of a base below 1e-14 before the missing test
        {TF::TF_POW, 0, 0.7, 1},   // the exponent truncates to 0
        {TF::TF_POW, 1, 1e300, 1}, // saturates to INT_MAX
        {TF::TF_POW, 2, -1e300, 0},
        {TF::TF_ABS, -2.5, 0, 2.5},
        {TF::TF_ABS, S, 0, S},
        {TF::TF_EXP, 710, 0, S},
        {TF::TF_EXP, 709, 0, std::exp(709.0)},
        {TF::TF_EXP, -708, 0, 0},
        {TF::TF_EXP, -800, 0, 0},
        {TF::TF_EXP, S, 0, S},
        {TF::TF_LOG10, 1000, 0, 3},
        {TF::TF_LOG10, 0, 0, S},
        {TF::TF_LOG10, S, 0, S},
        {TF::TF_LN, -1, 0, S},
        {TF::TF_LN, 1, 0, 0},
        {TF::TF_MOD, 7, 3, 1},
        {TF::TF_MOD, -7, 3, -1},
        {TF::TF_MOD, 7, 0, S},
        {TF::TF_MOD, S, 3, S},
        {TF::TF_MOD, 7, S, S},
        {TF::TF_MOD, 1e10, 1, S},
        {TF::TF_MOD, kNaN, 3, S},
        {TF::TF_MOD, 7, kNaN, S},
        {TF::TF_SQRT, 4, 0, 2},
        {TF::TF_SQRT, -1, 0, S},
        {TF::TF_SQRT, S, 0, S},
        {TF::TF_TRUNC, -2.7, 0, -2},
        {TF::TF_FLOOR, -2.5, 9, -3},
        {TF::TF_CEIL, -2.5, 9, -2},
        {TF::TF_FLOOR, S, 0, S},
        {TF::TF_CEIL, S, 0, S},
        {TF::TF_CDFNORM, 0, 0, 0.5},
        {TF::TF_CDFNORM, S, 0, S},
        {TF::TF_THRESHOLD, 2, 1, 1},
        {TF::TF_THRESHOLD, 1, 1, 0},
        {TF::TF_THRESHOLD, 0.5, 0, 1},
        {TF::TF_NONE, 5, 6, 0},
        {TF::TF_IF, 1, 6, 0},
        {TF::TF_IS_MISSING, S, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Field().ApplyTransFunction(c.x1, c.x2, c.f), c.expected) << c.f << " " << c.x1 << " " << c.x2;
    }
    // The helper itself keeps the order of tests seen in the table: exponent 0 wins over a missing
    // base, any other exponent lets S through.
    EXPECT_EQ(TD::Pow(S, 0), 1.0);
    EXPECT_EQ(TD::Pow(S, 2), S);
    EXPECT_EQ(TD::Pow(-2, 3), -8.0);
}

// Covers the step that takes a whole list, where the number of entries matters: TF_MINUS needs
// exactly two, and a comparison with three answers 0 instead of S.
TEST(TransformFunctions, ListStepTable) {
    struct Case {
        TF::TransformFunction f;
        std::vector<double> numbers;
        double expected;
    };
    // S is treated in three ways. Minus, times, divide and the normal functions answer S if an
    // argument is S; product, min, max, mean, median, sum and the spread functions skip it and
    // answer S when too few values remain; comparisons and logic take it as a plain number, so S <
    // 0 is true and S counts as true. Variance divides by n - 1: {1, 3, 5} has mean 3 and (4 + 0 +
    // 4) / 2 = 4.
    const Case cases[] = {
        {TF::TF_MINUS, {5, 3}, 2},
        {TF::TF_MINUS, {5}, S},
        {TF::TF_MINUS, {5, 3, 1}, S},
        {TF::TF_MINUS, {5, S}, S},
        {TF::TF_TIMES, {2.5, 4}, 10},
        {TF::TF_TIMES, {S, 4}, S},
        {TF::TF_DIVIDE, {1, 0}, S},
        {TF::TF_DIVIDE, {1, 4}, 0.25},
        {TF::TF_DIVIDE, {S, 4}, S},
        {TF::TF_PRODUCT, {2, S, 3}, 6},
        {TF::TF_PRODUCT, {S}, S},
        {TF::TF_MIN, {S, S}, S},
        {TF::TF_MIN, {4, S, -1}, -1},
        {TF::TF_MAX, {S, -4, -1}, -1},
        {TF::TF_MEAN, {S, 1, 2}, 1.5},
        {TF::TF_AVG, {1, 2, 6}, 3},
        {TF::TF_MEAN, {}, S},
        {TF::TF_MEDIAN, {3, 1, S, 2}, 2},
        {TF::TF_MEDIAN, {1, 2, 3, 4}, 2.5},
        {TF::TF_MEDIAN, {S}, S},
        {TF::TF_SUM, {S, 1, 2}, 3},
        {TF::TF_SUM, {S}, S},
        {TF::TF_SD, {3}, S},
        {TF::TF_SD, {3, S}, S},
        {TF::TF_SD, {5, 5, 5}, 0},
        {TF::TF_SD, {1e300, -1e300}, std::sqrt(2.0) * 1e300}, // the scaled sum does not overflow
        {TF::TF_VARIANCE, {1, 3, 5}, 4},
        {TF::TF_VARIANCE, {1}, S},
        {TF::TF_CDF_NORMAL, {1, 1, 2}, 0.5},
        {TF::TF_CDF_NORMAL, {1, 1, 0}, S},
        {TF::TF_CDF_NORMAL, {1, 1}, S},
        {TF::TF_CDF_NORMAL, {S, 1, 2}, S},
        {TF::TF_IDF_NORMAL, {0.5, 3.25, 7}, 3.25},
        {TF::TF_IDF_NORMAL, {0, 0, 1}, S},
        {TF::TF_IDF_NORMAL, {1, 0, 1}, S},
        {TF::TF_IDF_NORMAL, {0.3, 0, -1}, S},
        {TF::TF_IDF_NORMAL, {0.3, S, 1}, S},
        {TF::TF_PDF_NORMAL, {2, 2, 4}, 0.3989422804014327 / 4},
        {TF::TF_PDF_NORMAL, {0, 0, 1, 1}, S},
        {TF::TF_PDF_NORMAL, {38, 0, 1}, 0},
        {TF::TF_PDF_NORMAL, {-37.7, 0, 1}, 0},
        {TF::TF_PDF_NORMAL, {0, 0, 0}, S},
        {TF::TF_LESS_THAN, {S, 0}, 1},
        {TF::TF_LESS_THAN, {0, S}, 0},
        {TF::TF_LESS_THAN, {1, 2, 3}, 0},
        {TF::TF_LESS_OR_EQUAL, {2, 2}, 1},
        {TF::TF_GREATER_THAN, {2, 2}, 0},
        {TF::TF_GREATER_OR_EQUAL, {2, 2}, 1},
        {TF::TF_GREATER_OR_EQUAL, {S, S}, 1},
        {TF::TF_AND, {1, S}, 1},
        {TF::TF_AND, {1, 0}, 0},
        {TF::TF_AND, {}, 0},
        {TF::TF_OR, {0, S}, 1},
        {TF::TF_OR, {0, 0}, 0},
        {TF::TF_NOT, {0}, 1},
        {TF::TF_NOT, {0, 0}, 0},
        {TF::TF_NOT, {2}, 0},
        {TF::TF_PLUS, {1, 2}, S}, // not a list function
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Field().ApplyAccumulateFunction(c.numbers, c.f), c.expected) << "function " << c.f;
    }
    // The mean is 5 and the squared deviations add up to 32; with eight values the divisor is 7.
    EXPECT_NEAR(TD::Sd({2, 4, 4, 4, 5, 5, 7, 9}), std::sqrt(32.0 / 7.0), 1e-15);
    // NaN is not S, so the median does not skip it, and the result is NaN rather than 1.5.
    EXPECT_TRUE(std::isnan(TD::MedianOperator({1, kNaN, 2})));
}

// The value-list helpers take ownership: they empty the vector passed in, and the test does not
// delete the values it handed over. A caller must therefore pass values it owns and must not touch
// them afterwards.
TEST(TransformFunctions, ValueListHelpersTakeOverTheirValues) {
    struct Case {
        const char* what;
        std::vector<ScoreValue*> values;
        // The expected result of equal; notEqual must give 1 minus this, also for lists that do
        // not hold exactly two values.
        double equal;
    };
    std::vector<Case> cases;
    cases.push_back({"texts without trailing blanks", {new StringValue("abc"), new StringValue("abc  ")}, 1});
    cases.push_back({"number and text", {new NumericValue(1.0), new StringValue("1")}, 0});
    cases.push_back({"tolerant numbers", {new NumericValue(1.0), new NumericValue(1.0 + 1e-15)}, 1});
    cases.push_back({"different numbers", {new NumericValue(1.0), new NumericValue(1.001)}, 0});
    cases.push_back({"three values", {new NumericValue(1.0), new NumericValue(1.0), new NumericValue(1.0)}, 0});
    cases.push_back({"one value", {new NumericValue(1.0)}, 0});
    for (Case& c : cases) {
        // equal uses up its list, so the copies for notEqual have to be made before it is called.
        std::vector<ScoreValue*> copy;
        for (const ScoreValue* v : c.values) copy.push_back(v->Clone());
        EXPECT_EQ(TD::equal(c.values), c.equal) << c.what;
        EXPECT_EQ(TD::notEqual(copy), 1.0 - c.equal) << c.what;
        EXPECT_TRUE(c.values.empty());
        EXPECT_TRUE(copy.empty());
    }

    // The originals stay with the test and are deleted at the end; each helper call receives fresh
    // clones.
    std::vector<ScoreValue*> list{new StringValue("a"), new StringValue("b "), new NumericValue(2.0)};
    auto cloneList = [&list] {
        std::vector<ScoreValue*> out;
        for (const ScoreValue* v : list) out.push_back(v->Clone());
        return out;
    };
    std::vector<ScoreValue*> values = cloneList();
    // Matches the stored "b " because trailing blanks do not count. The value searched for is
    // handed over as well, which is why it is created inside the call.
    EXPECT_EQ(TD::isIn(values, new StringValue("b")), 1.0);
    EXPECT_TRUE(values.empty());
    values = cloneList();
    EXPECT_EQ(TD::isIn(values, new NumericValue(2.0)), 1.0);
    values = cloneList();
    // A text never equals a number, even when it spells the same digits.
    EXPECT_EQ(TD::isIn(values, new StringValue("2")), 0.0);
    values = cloneList();
    EXPECT_EQ(TD::isNotIn(values, new StringValue("c")), 1.0);
    values = cloneList();
    EXPECT_EQ(TD::isNotIn(values, new StringValue("a")), 0.0);
    values = cloneList();
    // A null value is found nowhere, but the list is still taken over and emptied.
    EXPECT_EQ(TD::isIn(values, nullptr), 0.0);
    EXPECT_TRUE(values.empty());
    std::vector<ScoreValue*> none;
    EXPECT_EQ(TD::isIn(none, new NumericValue(1.0)), 0.0);
    // Frees the originals only; the clones went to the helpers.
    for (ScoreValue* v : list) delete v;
}

// Builds a text whose declared length is set apart from its real size, since the helpers derive
// the length they report from the declared one.
StringValue Text(const std::string& text, int declared) {
    StringValue value(text);
    value.SetLength(declared);
    return value;
}

TEST(TransformFunctions, TextHelpers) {
    struct Case {
        const char* what;
        // The four helpers under test share this signature, so one table can drive them all. The
        // int reference receives the length of the result.
        std::string (*helper)(const StringValue*, int&);
        std::string text;
        int declared;
        std::string expected;
        int length;
    };
    // Ltrim takes the number of characters removed off the declared length: "  x y " declared as
    // 10 loses two and reports 8. With a declared length of -1 it reports 0. Ltrim removes blanks
    // and tabs, Rtrim only blanks, and the case helpers leave the non-ASCII byte \xC4 as it is.
    const Case cases[] = {
        {"lower", TD::ToLowerCase, "AbC 1\xC4", 8, "abc 1\xC4", 8},
        {"upper", TD::ToUpperCase, "AbC z", 5, "ABC Z", 5},
        {"ltrim blank and tab", TD::Ltrim, " \tx", 3, "x", 1},
        {"ltrim keeps the rest", TD::Ltrim, "  x y ", 10, "x y ", 8},
        {"ltrim of nothing", TD::Ltrim, "", 4, "", 4},
        {"ltrim without declared length", TD::Ltrim, "x", -1, "x", 0},
        {"rtrim keeps a tab", TD::Rtrim, "x\t", 2, "x\t", 2},
        {"rtrim blanks", TD::Rtrim, "ab   ", 5, "ab", 2},
        {"rtrim of blanks", TD::Rtrim, "   ", 3, "", 0},
    };
    for (const Case& c : cases) {
        const StringValue value = Text(c.text, c.declared);
        // No case expects -99, so a helper that failed to set the length would be noticed.
        int length = -99;
        EXPECT_EQ(c.helper(&value, length), c.expected) << c.what;
        EXPECT_EQ(length, c.length) << c.what;
        // Set again so that the null call has to write the 0 itself and cannot pass on a leftover.
        length = -99;
        EXPECT_EQ(c.helper(nullptr, length), "") << c.what;
        EXPECT_EQ(length, 0) << c.what;
    }
}

// 1 <= start <= length selects, up to the end; the declared length is the result's length.
TEST(TransformFunctions, SubstringSelectsUpToTheLastCharacter) {
    struct Case {
        std::string text;
        int start;
        std::string expected;
        int length;
    };
    // Positions count from 1, so "abcdef" from 3 gives "cdef" with length 4. The smallest and
    // largest int check that a start far outside the text is refused without overflowing.
    const Case cases[] = {
        {"abcdef", 3, "cdef", 4}, {"abc", 3, "c", 1},   {"abc", 1, "abc", 3},     {"abc", 5, "", 0},
        {"abc", 0, "", 0},        {"abc", -2, "", 0},   {"", 1, "", 0},           {"abc", 4, "", 0},
        {"abc", 2147483647, "", 0}, {"abc", -2147483647 - 1, "", 0},
    };
    for (const Case& c : cases) {
        // The declared length of 2 is shorter than most of the texts, which shows that it neither
        // cuts the result nor enters the reported length.
        const StringValue value = Text(c.text, 2);
        int length = -99;
        EXPECT_EQ(TD::Substring(&value, c.start, length), c.expected) << c.text << " " << c.start;
        EXPECT_EQ(length, c.length) << c.text << " " << c.start;
    }
}

TEST(TransformFunctions, ConcatFitsPiecesToTheirDeclaredLengths) {
    struct Case {
        std::vector<std::string> texts;
        std::vector<int> lengths;
        std::string expected;
        int length;
    };
    // A piece is padded with blanks or cut to its declared length: "ab" to 3 and "c" to 1 give "ab
    // c". A declared 0 drops the piece, unlike a negative one.
    const Case cases[] = {
        {{"ab", "c"}, {3, 1}, "ab c", 4},
        {{"abcdef", "xy"}, {3, 2}, "abcxy", 5},
        {{"abcdef", "xy"}, {-1, 0}, "abcdef", 6},     // a negative declared length keeps the piece whole
        {{"ab", "cd", "ef"}, {-1, 3, -5}, "abcd ef", 7},
        {{"ab", "cd", "ef"}, {2, 2}, "abcd", 4},      // up to the shorter vector's end
        {{}, {}, "", 0},
    };
    for (const Case& c : cases) {
        int length = -99;
        EXPECT_EQ(TD::Concat(c.texts, c.lengths, length), c.expected) << c.expected;
        EXPECT_EQ(length, c.length) << c.expected;
    }
}

TEST(TransformFunctions, OutlierHandle) {
    // Mode 2 moves an outlier to the nearer bound, mode 1 replaces it with S and mode 0 leaves it
    // alone; the unlisted mode 7 acts like 1. A missing value stays S.
    struct Case {
        double value;
        int mode;
        double expected;
    };
    // w = 2 * 10 / sqrt(4) = 10: the bounds are 40 and 60.
    const Case cases[] = {
        {100, 2, 60}, {100, 1, S}, {100, 0, 100}, {55, 1, 55}, {60, 1, 60}, {39, 2, 40},
        {39, 7, S},   {S, 2, S},   {S, 1, S},
    };
    for (const Case& c : cases) {
        // The fixed arguments are the centre 50, the factor 2, the 10 and the 4 under the square
        // root. The bounds belong to the accepted range, so 60 is unchanged in mode 1.
        EXPECT_EQ(TD::OutlierHandle(c.value, c.mode, 50, 2, 10, 4), c.expected) << c.value << " " << c.mode;
    }
}

TEST(TransformFunctions, ImputeCategoryNearestMeanInStandardDeviations) {
    ValueLbl a(new StringValue("A"), "a");
    ValueLbl b(new StringValue("B"), "b");
    ValueLbl c(new StringValue("C"), "c");
    const std::vector<ScoreValueLabel*> labels{&a, &b, &c};
    // Means and variances run parallel to the labels, so the index of the nearest mean selects the
    // label.
    const std::vector<double> means{10, 20, 40};
    // These are variances, so the distance is divided by their square root: for target 14,
    // category B gives |14 - 20| / 10 = 0.6.
    const std::vector<double> variances{1, 100, 4};
    struct Case {
        double target;
        const ScoreValueLabel* label;
    };
    // z for target 14: 4, 0.6, 13 -> B; for 37: 27, 1.7, 1.5 -> C; for 10: 0 -> A.
    const Case cases[] = {{14, &b}, {37, &c}, {10, &a}};
    for (const Case& k : cases) {
        // Compares pointers, not contents: the helper answers the very value held by the label,
        // not a copy, so the caller must not delete it.
        EXPECT_EQ(TD::ImputeCatFieldMissingAgainstConTargetHandle(k.target, labels, means, variances),
                  k.label->GetValue())
            << k.target;
    }
    // Ties keep the first; no means choose index 0.
    EXPECT_EQ(TD::ImputeCatFieldMissingAgainstConTargetHandle(15, labels, {10, 20}, {1, 1}), a.GetValue());
    EXPECT_EQ(TD::ImputeCatFieldMissingAgainstConTargetHandle(15, labels, {}, {}), a.GetValue());
    // Refusals: no labels, fewer labels than the index chosen, fewer variances than means.
    EXPECT_EQ(TD::ImputeCatFieldMissingAgainstConTargetHandle(14, {}, means, variances), nullptr);
    // Target 37 chooses index 2, which a list of two labels does not have.
    EXPECT_EQ(TD::ImputeCatFieldMissingAgainstConTargetHandle(37, {&a, &b}, means, variances), nullptr);
    // The third mean has no variance, so the helper refuses, even though the nearest category, B,
    // has one.
    EXPECT_EQ(TD::ImputeCatFieldMissingAgainstConTargetHandle(14, labels, means, {1, 100}), nullptr);
}

}  // namespace transform_functions_test
