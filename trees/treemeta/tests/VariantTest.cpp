/*
 * Pins down the behaviour of Variant, a value that is none, a number or a string, and of Value,
 * which adds a label to one. The tests cover ordering, text forms, conversion to numbers and
 * assignment. The order is none, then numbers, then strings, with numbers equal when they lie
 * within an absolute epsilon. Text and number parsing must not depend on the process locale, and
 * integer conversions must clamp to their range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "ScopedLocale.h"
#include "treecommon/SystemMissing.h"
#include "treemeta/Value.h"
#include "treemeta/Variant.h"

namespace variant_test {

using mdt_800::Value;
using mdt_800::Variant;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns a copy because the string belongs to the variant; the result stays valid after a
// temporary argument is gone.
std::string Text(const Variant& v) { return static_cast<const std::string&>(v); }

TEST(Variant, CompareTable) {
    struct Case { Variant a; Variant b; int expected; const char* what; };
    // Epsilon is about 2.2e-16: a gap of 1e-17 counts as equal, one of 3e-16 does not. The
    // tolerance does not grow with the numbers, so 1e10 and 1e10 + 1e-5 differ. Subtracting equal
    // infinities gives NaN, so the last row cannot be settled by a difference alone.
    const Case cases[] = {
        {Variant(1e-17), Variant(0.0), 0, "closer than epsilon"},
        {Variant(2L), Variant(2.0), 0, "integer and real"},
        {Variant(1.0), Variant(1.0 + 1e-12), -1, "tolerance is absolute, not relative"},
        {Variant(1e10), Variant(1e10 + 1e-5), -1, "large numbers differ by more than epsilon"},
        {Variant(0.0), Variant(3e-16), -1, "just beyond epsilon"},
        {Variant(), Variant(-1e300), -1, "none below every number"},
        {Variant(-1e300), Variant(), 1, "number above none"},
        {Variant(5.0), Variant("a"), -1, "number below every string"},
        {Variant("a"), Variant(-kInf), 1, "string above every number"},
        {Variant("b"), Variant("a"), 1, "byte-wise"},
        {Variant("B"), Variant("a"), -1, "upper case first"},
        {Variant("\xc3\xa9"), Variant("z"), 1, "bytes above 127 compare unsigned"},
        {Variant("ab"), Variant("abc"), -1, "prefix first"},
        {Variant(""), Variant(""), 0, "empty strings"},
        {Variant(), Variant(), 0, "two none"},
        {Variant(), Variant(""), -1, "none below a string"},
        {Variant(kInf), Variant(1e308), 1, "infinity above the largest number"},
        {Variant(-kInf), Variant(-kInf), 0, "equal infinities"},
    };
    for (const Case& c : cases) {
        // Each row checks compare and the three operators together, so they cannot drift apart.
        EXPECT_EQ(mdt_800::compare(c.a, c.b), c.expected) << c.what;
        EXPECT_EQ(c.a < c.b, c.expected == -1) << c.what;
        EXPECT_EQ(c.a == c.b, c.expected == 0) << c.what;
        EXPECT_EQ(c.a > c.b, c.expected == 1) << c.what;
    }
    EXPECT_DOUBLE_EQ(Variant::epsilon, 2.220446049250313e-16);
}

TEST(Variant, TextForms) {
    EXPECT_EQ(Text(Variant(3L)), "3");
    EXPECT_EQ(Text(Variant(-42L)), "-42");
    // Reals are written with up to 17 significant digits, enough to read the same double back.
    // Trailing zeros are dropped, so 2.5 stays "2.5".
    EXPECT_EQ(Text(Variant(0.1)), "0.10000000000000001");
    EXPECT_EQ(Text(Variant(1e21)), "1e+21");
    EXPECT_EQ(Text(Variant(kInf)), "inf");
    EXPECT_EQ(Text(Variant()), "");
    EXPECT_EQ(Text(Variant("x y")), "x y");
    EXPECT_EQ(Text(Variant(static_cast<const char*>(nullptr))), "");
    // A null pointer makes an empty string, not none. Both have empty text, so only the type tells
    // them apart.
    EXPECT_EQ(Variant(static_cast<const char*>(nullptr)).GetType(), Variant::kString);
    EXPECT_STREQ(static_cast<const char*>(Variant(2.5)), "2.5");
    // The text is kept: a copy carries it, and asking twice gives the same buffer.
    const Variant v(0.25);
    const char* first = static_cast<const char*>(v);
    EXPECT_EQ(first, static_cast<const char*>(v));
    Variant copy(v);
    EXPECT_EQ(Text(copy), "0.25");
    std::string text;
    mdt_800::toDouble(1.0 / 3.0, text);
    EXPECT_EQ(text, "0.33333333333333331");
    mdt_800::toLong(-7L, text);
    EXPECT_EQ(text, "-7");
}

TEST(Variant, TextFormsIgnoreTheProcessLocale) {
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    // Without the locale the test would prove nothing, so it is skipped rather than passed.
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(Text(Variant(0.1)), "0.10000000000000001");
    // German formatting would use a decimal comma; the text must keep the point and have no digit
    // grouping.
    EXPECT_EQ(Text(Variant(-1234567.5)), "-1234567.5");
    EXPECT_EQ(Text(Variant(1234567L)), "1234567");
    std::string text;
    mdt_800::toDouble(2.5, text);
    EXPECT_EQ(text, "2.5");
    // Numbers in strings are read with a decimal point as well.
    EXPECT_DOUBLE_EQ(static_cast<double>(Variant("1.5")), 1.5);
}

TEST(Variant, Conversions) {
    // None has no number, so it converts to the system-missing value rather than to 0.
    EXPECT_EQ(static_cast<double>(Variant()), systemMissingValue());
    EXPECT_EQ(static_cast<int>(Variant("12")), 12);
    EXPECT_EQ(static_cast<long>(Variant("12")), 12L);
    EXPECT_DOUBLE_EQ(static_cast<double>(Variant("12")), 12.0);
    // Only the leading number is read: "2.5e1" gives 25 and "xyz" is ignored. Text with no leading
    // number, as in the next line, gives 0.
    EXPECT_DOUBLE_EQ(static_cast<double>(Variant("2.5e1xyz")), 25.0);
    EXPECT_EQ(static_cast<double>(Variant("abc")), 0.0);
    // Reals are cut towards zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(static_cast<int>(Variant(-2.9)), -2);
    EXPECT_EQ(static_cast<long>(Variant(7.99)), 7L);
    EXPECT_EQ(static_cast<double>(Variant(3L)), 3.0);
    EXPECT_EQ(Variant(3L).GetType(), Variant::kInteger);
    EXPECT_EQ(Variant(3.0).GetType(), Variant::kReal);
    EXPECT_EQ(Variant().GetType(), Variant::kNone);
}

// Whatever number a variant holds, the integer conversions stay in range: NaN and the
// system-missing value give the minimum, values beyond either end give that end.
TEST(Variant, IntegerConversionsSaturate) {
    struct Case { double x; int i; long l; };
    // Casting a double that does not fit an integer type is undefined in C++, so the range must be
    // checked before the cast. 3e9 is too large for a 32-bit int and clamps to INT_MAX, but fits a
    // 64-bit long unchanged.
    const Case cases[] = {
        {kNaN, INT_MIN, LONG_MIN},
        {systemMissingValue(), INT_MIN, LONG_MIN},
        {-kInf, INT_MIN, LONG_MIN},
        {kInf, INT_MAX, LONG_MAX},
        {1e300, INT_MAX, LONG_MAX},
        {3e9, INT_MAX, 3000000000L},
        {-3e9, INT_MIN, -3000000000L},
        {2147483647.9, INT_MAX, 2147483647L},
        {-2147483648.9, INT_MIN, -2147483648L},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(Variant(c.x)), c.i) << c.x;
        EXPECT_EQ(static_cast<long>(Variant(c.x)), c.l) << c.x;
    }
    // None follows the same path as the system-missing value and ends at the minimum.
    EXPECT_EQ(static_cast<int>(Variant()), INT_MIN);
    EXPECT_EQ(static_cast<int>(Variant("99999999999")), INT_MAX);
    EXPECT_EQ(static_cast<long>(Variant("-99999999999999999999999")), LONG_MIN);
    // A large integer variant prints saturated rather than undefined.
    EXPECT_EQ(Text(Variant(LONG_MAX)), std::to_string(LONG_MAX));
}

TEST(Variant, Infinity) {
    EXPECT_TRUE(Variant(kInf).IsPlusInfinity());
    EXPECT_FALSE(Variant(kInf).IsMinusInfinity());
    EXPECT_TRUE(Variant(-kInf).IsMinusInfinity());
    EXPECT_FALSE(Variant(1e308).IsPlusInfinity());
    EXPECT_FALSE(Variant(LONG_MAX).IsPlusInfinity());  // an integer is never infinite
    // Only a real can be infinite; a string that spells it does not count.
    EXPECT_FALSE(Variant("inf").IsPlusInfinity());
    EXPECT_FALSE(Variant().IsMinusInfinity());
}

TEST(Variant, AssignmentAndSelfAssignment) {
    Variant a("text");
    Variant b(4.5);
    a = b;
    EXPECT_EQ(a.GetType(), Variant::kReal);
    // The text must come from the new value, not from the string that a held before.
    EXPECT_EQ(Text(a), "4.5");
    Variant& same = a;
    a = same;
    EXPECT_EQ(Text(a), "4.5");
    b = Variant("s");
    EXPECT_EQ(Text(b), "s");
    EXPECT_EQ(static_cast<double>(b), 0.0);
}

TEST(Value, LabelsAndOrdering) {
    const Value none;
    // A default Value holds the real number 0.0, not a none variant.
    EXPECT_EQ(none.GetValue(), Variant(0.0));
    EXPECT_EQ(none.GetValue().GetType(), Variant::kReal);
    EXPECT_EQ(none.GetLabel(), "");
    Value a(Variant(1.0));
    a.SetLabel("one");
    Value b(Variant(1L));
    // The real 1.0 and the integer 1 compare equal, so the missing label alone makes the
    // difference. Once the labels match, the values are equal.
    EXPECT_FALSE(a == b);  // labels differ
    b.SetLabel(std::string("one"));
    EXPECT_TRUE(a == b);
    Value c(Variant(2.0));
    c.SetLabel(static_cast<const char*>(nullptr));
    EXPECT_EQ(c.GetLabel(), "");
    // The value decides the order: by label, the empty one of c would come before "one".
    EXPECT_TRUE(a < c);
    EXPECT_TRUE(c > a);
    EXPECT_FALSE(a > b);
    EXPECT_FALSE(a < b);
}

}  // namespace variant_test
