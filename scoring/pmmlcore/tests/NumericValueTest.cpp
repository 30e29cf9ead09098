// Numeric values: reading text in the classic locale, formatting, the tolerant equality and the
// ordering with their missing-value rules.
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <locale>
#include <locale.h>
#include <memory>
#include <string>
#include <vector>

namespace numeric_value_test {

using namespace AkVelmoraScore_820;

// The missing value is itself a finite double, -DBL_MAX, so missing and non-missing numbers differ
// only by exact value. It lies below every other finite number and above -infinity.
const double S = NumericValue::GetSysmisValue();
const double kInf = NumericValue::GetInfinity();

// These step to the adjacent representable double, the smallest change an input can have. Up(S) is
// therefore the lowest finite number that must not count as missing.
double Up(double x) { return std::nextafter(x, kInf); }
double Down(double x) { return std::nextafter(x, -kInf); }

// Switches the global C and C++ locales for the scope.
class ScopedGlobalLocale {
public:
    // setlocale returns a pointer into storage that a later call may overwrite, so the name is
    // copied into a string. Both saved members are initialized before the body changes anything.
    explicit ScopedGlobalLocale(const char* name) : fSavedC(std::setlocale(LC_ALL, nullptr)), fSavedCpp() {
        try {
            // std::locale(name) throws when the locale is not installed. That happens before
            // global() runs, so a failed switch leaves both locales as they were and Active()
            // returns false.
            std::locale::global(std::locale(name));
            fActive = true;
        } catch (const std::runtime_error&) {
            fActive = false;
        }
        if (fActive) std::setlocale(LC_ALL, name);
    }
    ~ScopedGlobalLocale() {
        // Installing a named C++ locale also sets the C locale. The saved C name is therefore
        // restored last, or a C locale that differed from the C++ one would be lost.
        std::locale::global(fSavedCpp);
        std::setlocale(LC_ALL, fSavedC.c_str());
    }
    bool Active() const { return fActive; }

private:
    std::string fSavedC;
    std::locale fSavedCpp;
    bool fActive = false;
};

// The reference reading: strtod_l in the C locale.
double ReferenceRead(const std::string& text) {
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // The locale is passed explicitly, so the result stays the same while a test has switched the
    // process locale. With no end pointer, trailing text is dropped: "12abc" gives 12 and "1,5"
    // gives 1.
    const double x = strtod_l(text.c_str(), nullptr, c);
    freelocale(c);
    return x;
}

// A row has one of three outcomes: a number, +infinity or missing. isInfinity is looked at only
// when readsNumber is false.
struct TextCase {
    const char* text;
    bool readsNumber;  // false: the value is missing, or infinity where isInfinity is set
    bool isInfinity;
};

// Texts whose leading number the reading takes (strtod_l's number), and texts that are missing
// (or +inf where marked).
const std::vector<TextCase> kTextCases = {
    {"0", true, false},          {"12", true, false},          {"-12.5", true, false},
    {"  3.5xyz", true, false},   {"1,5", true, false},         {"12abc", true, false},
    {".5", true, false},         {"+3", true, false},          {"1.5e-3", true, false},
    {"2E+10", true, false},      {"\t\n7", true, false},       {"1e308", true, false},
    {"-1e308", true, false},     {"2.2250738585072014e-308", true, false},
    {"-0", true, false},         {"1e", true, false},          {"1e+", true, false},
    {"1.7976931348623157e308", true, false},                   {"123456789012345678901234", true, false},
    {"-1.7976931348623157e308", true, false},
    {"", false, false},          {"abc", false, false},        {"-", false, false},
    {"+", false, false},         {"+-1", false, false},        {"nan", false, false},
    {"NaN", false, false},       {"-inf", false, false},       {"-1e400", false, false},
    {"1e-400", false, false},    {"-1e-400", false, false},    {".", false, false},
    {"e5", false, false},        {",5", false, false},
    {"1e400", false, true},      {"inf", false, true},         {"+Infinity", false, true},
    {"  1e999", false, true},
};

// Shared by two tests, so that the same rows must hold under the default locale and under a German
// one.
void CheckTextTable() {
    for (const TextCase& c : kTextCases) {
        const NumericValue v{std::string(c.text)};
        // The row "-1.7976931348623157e308" reads as -DBL_MAX, which is the missing value itself.
        // This branch therefore compares numbers and does not assert that the value is present.
        if (c.readsNumber) {
            const double expected = ReferenceRead(c.text);
            EXPECT_EQ(v.GetDouble(), expected) << "'" << c.text << "'";
            // -0.0 == 0.0 holds, so the comparison above cannot tell whether "-0" kept its sign.
            EXPECT_EQ(std::signbit(v.GetDouble()), std::signbit(expected)) << "'" << c.text << "'";
        } else if (c.isInfinity) {
            EXPECT_EQ(v.GetDouble(), kInf) << "'" << c.text << "'";
        } else {
            EXPECT_TRUE(v.IsSystemMissingValue()) << "'" << c.text << "' gave " << v.GetDouble();
        }
    }
}

TEST(NumericValue, ConstantsAndDefaults) {
    // The bytes are copied because reading a double through an integer pointer is undefined
    // behaviour. The pattern has the sign bit set, the largest finite exponent and a full
    // mantissa, which is -DBL_MAX.
    uint64_t bits = 0;
    std::memcpy(&bits, &NumericValue::gSysmisValue, sizeof bits);
    EXPECT_EQ(bits, 0xffefffffffffffffULL);
    EXPECT_EQ(S, -DBL_MAX);
    EXPECT_EQ(NumericValue::fEpsilon, 2.22045e-14);
    EXPECT_TRUE(NumericValue().IsSystemMissingValue());
    EXPECT_TRUE(NumericValue::SYSMIS.IsSystemMissingValue());
    EXPECT_EQ(NumericValue().GetType(), ScoreValue::NUMERIC);
    // Neither infinity counts as missing when given as a number, although the text "-inf" reads as
    // missing.
    EXPECT_FALSE(NumericValue(kInf).IsSystemMissingValue());
    EXPECT_FALSE(NumericValue(-kInf).IsSystemMissingValue());
    EXPECT_TRUE(IsLittleEndian());
}

TEST(NumericValue, TextReadsLikeStrtodInTheClassicLocale) { CheckTextTable(); }

TEST(NumericValue, TextReadingIgnoresAGermanProcessLocale) {
    ScopedGlobalLocale de("de_DE.UTF-8");
    if (!de.Active()) GTEST_SKIP() << "locale de_DE.UTF-8 not installed (scripts/setup-deps.sh generates it)";
    // The C library itself now reads '1,5' as 1.5: the value must not.
    ASSERT_EQ(std::atof("1,5"), 1.5);
    CheckTextTable();
    EXPECT_EQ(NumericValue(0.1).GetString(), "0.1");
    EXPECT_EQ(StringValue("2.5x").GetDouble(), 2.5);
    // Reading stops at the comma, so the value is 2 even while the process locale uses the comma
    // as decimal separator.
    EXPECT_EQ(StringValue("2,5").GetDouble(), 2.0);
}

// The text does not always read back to the same number: 123456.7 becomes "123457". -infinity
// shares "Undefined" with the missing value, while Up(S), one step away from missing, is written
// as a number.
TEST(NumericValue, StringsAreWrittenWithSixSignificantDigits) {
    const std::vector<std::pair<double, std::string>> cases = {
        {S, "Undefined"}, {-kInf, "Undefined"}, {1000000, "1e+06"},  {0.1, "0.1"},
        {kInf, "inf"},     {0, "0"},            {-2.5, "-2.5"},      {123456.7, "123457"},
        {1e-5, "1e-05"},  {Up(S), "-1.79769e+308"}, {0.000123456789, "0.000123457"},
    };
    for (const auto& [x, text] : cases) EXPECT_EQ(NumericValue(x).GetString(), text) << x;
}

TEST(NumericValue, IntegersTruncateTowardZeroAndSaturateToIntMin) {
    const std::vector<std::pair<double, int>> cases = {
        {2.9, 2},          {-2.9, -2},        {2147483647.9, INT_MAX}, {-2147483648.9, INT_MIN},
        {2147483648.0, INT_MIN}, {-2147483649.0, INT_MIN}, {S, INT_MIN}, {kInf, INT_MIN},
        {std::nan(""), INT_MIN}, {0.0, 0},
    };
    for (const auto& [x, n] : cases) EXPECT_EQ(NumericValue(x).GetInt(), n) << x;
}

// The tolerance scales with the operands: 1 equals 1 + 2.2e-14 but not 1 + 2.3e-14, and nothing
// but zero equals 0. Missing equals only itself, not even its neighbour Up(S), and an infinity
// does not equal itself.
TEST(NumericValue, TolerantEqualityAtNeighbours) {
    struct Case {
        double a, b;
        bool equal;
    };
    const double tiny = DBL_TRUE_MIN;
    const std::vector<Case> cases = {
        {0, 0, true},           {0, -0.0, true},          {0, tiny, false},     {0, 1e-300, false},
        {-tiny, 0, false},      {1, Up(1), true},         {1, Down(1), true},   {1, 1 + 1e-15, true},
        {1, 1 + 2.2e-14, true}, {1, 1 + 2.3e-14, false},  {kInf, kInf, false}, {-kInf, -kInf, false},
        {kInf, DBL_MAX, false}, {S, S, true},             {S, Up(S), false},    {Up(S), Up(Up(S)), true},
        {S, -kInf, false},      {S, 5, false},            {5, S, false},        {DBL_MAX, Down(DBL_MAX), true},
    };
    for (const Case& c : cases) {
        // Both argument orders are checked because a tolerance scaled by one operand alone could
        // answer differently when they are swapped.
        EXPECT_EQ(NumericValue::IsEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(NumericValue::IsEqual(c.b, c.a), c.equal) << c.b << " vs " << c.a;
        EXPECT_EQ(NumericValue(c.a) == NumericValue(c.b), c.equal) << c.a << " == " << c.b;
    }
    EXPECT_TRUE(NumericValue::IsSystemMissingValue(S));
    EXPECT_FALSE(NumericValue::IsSystemMissingValue(Up(S)));
    EXPECT_FALSE(NumericValue::IsSystemMissingValue(-kInf));
    EXPECT_FALSE(NumericValue(Up(S)).IsSystemMissingValue());
}

// Near zero this differs from equality: 0 and 9e-15 satisfy both <= and >=, though == finds them
// unequal, while 0 < 2e-14 holds. With a missing operand all four operators are false, even for S
// against S, so !(a < b) does not imply a >= b.
TEST(NumericValue, OrderingUsesAnAbsoluteToleranceAndFailsOnMissing) {
    struct Case {
        double a, b;
        bool lt, gt, le, ge;
    };
    const std::vector<Case> cases = {
        {2, 2 + 5e-15, false, false, true, true},   {2 + 5e-15, 2, false, false, true, true},
        {0, 2e-14, true, false, true, false},       {0, 9e-15, false, false, true, true},
        {1, Up(1), false, false, true, true},       {1, 2, true, false, true, false},
        {-kInf, kInf, true, false, true, false},    {kInf, kInf, false, false, false, false},
        {S, 5, false, false, false, false},         {5, S, false, false, false, false},
        {S, S, false, false, false, false},         {Up(S), 0, true, false, true, false},
        {0, -0.0, false, false, true, true},        {DBL_MAX, kInf, true, false, true, false},
    };
    for (const Case& c : cases) {
        const NumericValue a(c.a), b(c.b);
        EXPECT_EQ(a < b, c.lt) << c.a << " < " << c.b;
        EXPECT_EQ(a > b, c.gt) << c.a << " > " << c.b;
        EXPECT_EQ(a <= b, c.le) << c.a << " <= " << c.b;
        EXPECT_EQ(a >= b, c.ge) << c.a << " >= " << c.b;
    }
}

// Equality never crosses kinds, so 3 differs from "3". The ordering uses the leading number of the
// text, so "3abc" counts as 3.
TEST(NumericValue, KindsMeetStringsOnlyInTheOrdering) {
    const NumericValue three(3.0);
    EXPECT_FALSE(three == StringValue("3"));
    EXPECT_TRUE(three < StringValue("4"));
    EXPECT_TRUE(three >= StringValue("3abc"));
    EXPECT_FALSE(three.Equal(nullptr, false, false));
    const StringValue four("4");
    EXPECT_TRUE(three.Equal(&three, true, true));
    EXPECT_FALSE(three.Equal(&four, false, false));
}

TEST(NumericValue, SetValueTakesOnlyNumbers) {
    NumericValue v(1.0);
    const NumericValue two(2.0);
    v.SetValue(&two);
    EXPECT_EQ(v.GetDouble(), 2.0);
    const StringValue text("7");
    // A string or a null pointer leaves the old value in place: v stays 2 and becomes neither 7
    // nor missing.
    v.SetValue(&text);
    v.SetValue(nullptr);
    EXPECT_EQ(v.GetDouble(), 2.0);
    v.SetValue(&v);
    EXPECT_EQ(v.GetDouble(), 2.0);

    // Both calls hand over an object that the caller must delete. They are taken before v changes
    // to 9, so a result still tied to v would show 9 instead of 2.
    std::unique_ptr<ScoreValue> copy(v.GetValue()), clone(v.Clone());
    v.SetDoubleValue(9.0);
    EXPECT_EQ(copy->GetDouble(), 2.0);
    EXPECT_EQ(clone->GetDouble(), 2.0);
    EXPECT_EQ(clone->GetType(), ScoreValue::NUMERIC);
    NumericValue assigned;
    assigned = v;
    assigned = *&assigned;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_EQ(assigned.GetDouble(), 9.0);
}

}  // namespace numeric_value_test
