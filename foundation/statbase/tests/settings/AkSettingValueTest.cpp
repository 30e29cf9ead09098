/*
 * Pins down how the four kinds of setting value (number, text, nested list and vector) convert to
 * int, long long, double, bool and text, and how they compare, copy and dump themselves. Most
 * tests build values directly, often from a table of cases, and compare the results with literals
 * or with the C library's own answer. The tests share constants but no mutable values, so they
 * don't depend on each other's order. Dump tests run in a fixture: Display writes the text and
 * Take fetches it for comparison. The last test repeats number conversions under a German process
 * locale, where a comma is the decimal mark.
 */
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkNumValue.h"
#include "statbase/settings/AkSettingListValue.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/core/AkStrValue.h"
#include "statbase/core/AkVecValue.h"
#include "statbase/settings/IAkSettingValue.h"

#include "DisplayCapture.h"
#include "ScopedLocale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ak_setting_value_test {

using namespace AkXML_820;

// The undefined marker is the lowest finite double, not a NaN. It therefore equals itself and
// sorts below ordinary numbers, which the equality and ordering tests rely on.
const double kSysmis = -1.7976931348623157e308;
const double kInf = std::numeric_limits<double>::infinity();
// NaN is unequal to itself, so a test that expects it has to use isnan instead of ==.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using SettingValueDisplay = displaytest::DisplayToString;

// Neither equal nor ordered either way.
void ExpectIncomparable(const IAkSettingValue& a, const IAkSettingValue& b) {
    // All four checks are needed. Two equal values also give false for < in both directions, so
    // only the == checks tell "incomparable" from "equal". Asking both ways round catches a
    // comparison that looks at the kind of one side only.
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(b == a);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
}

// ---------------------------------------------------------------------------------------------
// AkNumValue

TEST(AkNumValue, DefaultIsUndefined) {
    AkNumValue v;
    EXPECT_EQ(v.GetDouble(), kSysmis);
    EXPECT_EQ(v.GetInt(), INT_MIN);
    // The default's long long form is INT_MIN widened, not LLONG_MIN. A number built explicitly
    // from the same marker value gives LLONG_MIN, as the table in the next test shows, so the two
    // differ here although they compare equal.
    EXPECT_EQ(v.GetLongLong(), -2147483648LL);
    // The kind codes seen in these tests are 0 for int, 1 for double and 2 for long long. The
    // default value counts as a double.
    EXPECT_EQ(v.GetNumValueType(), 1);
    EXPECT_EQ(v.GetString(), "Undefined");
    EXPECT_FALSE(v.GetBool());
    EXPECT_TRUE(v == AkNumValue());
    EXPECT_TRUE(AkNumValue::SYSINI == v);
    EXPECT_EQ(AkNumValue::gInitalValue, kSysmis);
    EXPECT_EQ(AkNumValue::gInfinity, kInf);
    EXPECT_EQ(v.GetType(), 0);
    EXPECT_EQ(v.GetSubType(), 0);
}

TEST(AkNumValue, ThreeFormsOfADouble) {
    // Truncation toward zero; reals outside a range saturate to its end, NaN to the minimum.
    struct Case {
        double v;
        int i;
        long long l;
    };
    // The rows sit on both sides of each range end. 2147483647.9 truncates to INT_MAX and is still
    // in range, while 2147483648.0 is the first value that must saturate as an int yet fits a long
    // long. 9.3e18 lies above 2^63, about 9.22e18, so both forms saturate. Converting an
    // out-of-range double with a plain cast is undefined in C++, so the limits have to be tested
    // before the cast.
    const Case cases[] = {
        {-3.5, -3, -3},
        {2.9, 2, 2},
        {-0.0, 0, 0},
        {2147483647.9, INT_MAX, 2147483647LL},
        {2147483648.0, INT_MAX, 2147483648LL},
        {-2147483648.9, INT_MIN, -2147483648LL},
        {-2147483649.0, INT_MIN, -2147483649LL},
        {3e9, INT_MAX, 3000000000LL},
        {9.3e18, INT_MAX, LLONG_MAX},
        {-9.3e18, INT_MIN, LLONG_MIN},
        {-9223372036854775808.0, INT_MIN, LLONG_MIN},
        {kInf, INT_MAX, LLONG_MAX},
        {-kInf, INT_MIN, LLONG_MIN},
        {kNaN, INT_MIN, LLONG_MIN},
        {kSysmis, INT_MIN, LLONG_MIN},
    };
    for (const Case& c : cases) {
        AkNumValue v(c.v);
        int i = 0;
        long long l = 0;
        double d = 0.0;
        // The type of the output argument picks the overload, so these three calls read three
        // different forms of one value. GetInt and GetLongLong must agree with them.
        v.GetNumValue(i);
        v.GetNumValue(l);
        v.GetNumValue(d);
        EXPECT_EQ(i, c.i) << c.v;
        EXPECT_EQ(l, c.l) << c.v;
        EXPECT_EQ(v.GetInt(), c.i) << c.v;
        EXPECT_EQ(v.GetLongLong(), c.l) << c.v;
        // The double form comes back unchanged even where the integer forms saturate. NaN needs
        // its own branch because d == c.v would be false for it.
        EXPECT_TRUE(std::isnan(c.v) ? std::isnan(d) : d == c.v) << c.v;
        EXPECT_EQ(v.GetNumValueType(), 1);
    }
}

TEST(AkNumValue, IntAndLongLongForms) {
    AkNumValue i(-7);
    EXPECT_EQ(i.GetNumValueType(), 0);
    EXPECT_EQ(i.GetDouble(), -7.0);
    EXPECT_EQ(i.GetLongLong(), -7);

    // The int form of a long long is its low 32 bits.
    struct Case {
        long long v;
        int low;
    };
    // Only the low 32 bits count, read as a signed int. 4294967295 is 32 one bits and gives -1.
    // LLONG_MAX also ends in 32 one bits and gives -1, while LLONG_MIN ends in 32 zero bits and
    // gives 0. This differs from doubles, which saturate.
    const Case cases[] = {
        {4294967297LL, 1},  // 2^32 + 1
        {2147483648LL, INT_MIN},
        {4294967295LL, -1},
        {-1LL, -1},
        {-4294967296LL, 0},
        {LLONG_MIN, 0},
        {LLONG_MAX, -1},
        {123, 123},
    };
    for (const Case& c : cases) {
        AkNumValue v(c.v);
        EXPECT_EQ(v.GetInt(), c.low) << c.v;
        EXPECT_EQ(v.GetLongLong(), c.v);
        // The expected value goes through the same cast because a double can't hold each long long
        // exactly: LLONG_MAX becomes 2^63.
        EXPECT_EQ(v.GetDouble(), static_cast<double>(c.v));
        EXPECT_EQ(v.GetNumValueType(), 2);
    }

    // SetNumValue is the matching constructor, whatever the value held before.
    AkNumValue s(1.5);
    // The LL suffix matters: it selects the long long overload, and the plain 3 below selects the
    // int one. The kind must follow the overload, not the size of the number.
    s.SetNumValue(5LL);
    EXPECT_EQ(s.GetNumValueType(), 2);
    s.SetNumValue(3);
    EXPECT_EQ(s.GetNumValueType(), 0);
    EXPECT_EQ(s.GetDouble(), 3.0);
    s.SetNumValue(-0.5);
    EXPECT_EQ(s.GetNumValueType(), 1);
    EXPECT_EQ(s.GetInt(), 0);
    EXPECT_EQ(s.GetDouble(), -0.5);
}

// True means greater than zero in the kind the number was set from, so negative numbers are false,
// unlike C's nonzero rule. Testing the int form instead would fail for 0.5 and 2^32, whose int
// forms are 0, and for -4294967295, whose low 32 bits are 1. NaN is false because it isn't greater
// than zero.
TEST(AkNumValue, GetBoolLooksAtTheKindItWasSetFrom) {
    EXPECT_FALSE(AkNumValue(-3.5).GetBool());
    EXPECT_TRUE(AkNumValue(0.5).GetBool());  // its int form is 0
    EXPECT_FALSE(AkNumValue(0.0).GetBool());
    EXPECT_FALSE(AkNumValue(-1).GetBool());
    EXPECT_TRUE(AkNumValue(1).GetBool());
    EXPECT_FALSE(AkNumValue(0).GetBool());
    EXPECT_TRUE(AkNumValue(4294967296LL).GetBool());  // its int form is 0
    EXPECT_FALSE(AkNumValue(-4294967295LL).GetBool());  // its int form is 1
    EXPECT_FALSE(AkNumValue(kNaN).GetBool());
}

TEST(AkNumValue, Text) {
    // Doubles as C's printf "%g" writes them in the C locale.
    const std::pair<double, const char*> reals[] = {
        {1.0 / 3.0, "0.333333"}, {1e20, "1e+20"},    {2.9, "2.9"},          {0.5, "0.5"},
        {-0.0, "-0"},            {1e15, "1e+15"},    {1e-20, "1e-20"},      {1234567.0, "1.23457e+06"},
        {123456.0, "123456"},    {-1e300, "-1e+300"}, {4.9406564584124654e-324, "4.94066e-324"},
        {kInf, "inf"},
    };
    for (const auto& c : reals) {
        EXPECT_EQ(AkNumValue(c.first).GetString(), c.second);
        char buf[64];
        // A second opinion from the C library at run time. It holds only while the process locale
        // writes a point as the decimal mark.
        std::snprintf(buf, sizeof buf, "%g", c.first);
        EXPECT_EQ(AkNumValue(c.first).GetString(), buf);
    }
    EXPECT_EQ(AkNumValue(kSysmis).GetString(), "Undefined");
    // Infinity is not symmetric here: the positive one prints as "inf", the negative one shares
    // the undefined text.
    EXPECT_EQ(AkNumValue(-kInf).GetString(), "Undefined");
    EXPECT_EQ(AkNumValue(42).GetString(), "42");
    EXPECT_EQ(AkNumValue(INT_MIN).GetString(), "-2147483648");
    EXPECT_EQ(AkNumValue(12345678901LL).GetString(), "12345678901");
    EXPECT_EQ(AkNumValue(LLONG_MIN).GetString(), "-9223372036854775808");
}

TEST(AkNumValue, Equality) {
    // The next double after 1.0 is 1 + 2^-52, exactly one epsilon away. The row with 1e-15 is four
    // to five such steps away and must fall outside the tolerance.
    const double ulpAboveOne = std::nextafter(1.0, 2.0);
    struct Case {
        AkNumValue a, b;
        bool equal;
        const char* what;
    };
    // The tolerance is relative: neighbours near 1e300 lie about 1e284 apart, so no small absolute
    // limit would accept them. Some rows need an exact test beside it. Infinity minus infinity is
    // NaN, and a tolerance scaled from 5e-324 underflows to zero. The undefined marker and its
    // neighbour differ by only about 1.1e-16 relative, yet must be unequal, so the marker is kept
    // out of the tolerance.
    const Case cases[] = {
        {AkNumValue(2.7), AkNumValue(2), true, "different kinds compare int forms"},
        {AkNumValue(2), AkNumValue(2.7), true, "different kinds, other side"},
        {AkNumValue(4294967296LL), AkNumValue(0), true, "long long against int: low 32 bits"},
        {AkNumValue(4294967296LL), AkNumValue(0LL), false, "two long longs compare exactly"},
        {AkNumValue(1LL << 40), AkNumValue((1LL << 40) + 1), false, "long longs"},
        {AkNumValue(3), AkNumValue(3), true, "ints"},
        {AkNumValue(1.0), AkNumValue(1.0 + 1e-15), false, "beyond one epsilon"},
        {AkNumValue(1.0), AkNumValue(ulpAboveOne), true, "one unit in the last place"},
        {AkNumValue(1e300), AkNumValue(std::nextafter(1e300, 0.0)), true, "large numbers, relative"},
        {AkNumValue(0.0), AkNumValue(-0.0), true, "zeros"},
        {AkNumValue(0.0), AkNumValue(1e-300), false, "zero equals only zero"},
        {AkNumValue(5e-324), AkNumValue(5e-324), true, "equal subnormals"},
        {AkNumValue(), AkNumValue(kSysmis), true, "both undefined"},
        {AkNumValue(), AkNumValue(-1.7976931348623155e308), false, "undefined against its neighbour"},
        {AkNumValue(kInf), AkNumValue(kInf), true, "an infinity equals itself"},
        {AkNumValue(kInf), AkNumValue(1e308), false, "an infinity against a finite number"},
        {AkNumValue(kNaN), AkNumValue(kNaN), false, "NaN"},
    };
    for (const Case& c : cases) {
        // Both directions are asked, since operands of different kinds must give the same answer
        // whichever stands on the left.
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.b == c.a, c.equal) << c.what;
    }
}

TEST(AkNumValue, Ordering) {
    EXPECT_TRUE(AkNumValue(2.5) < AkNumValue(2.7));  // doubles, no tolerance
    // The same pair is equal under == because that operator has a tolerance. Two doubles can thus
    // be both "equal" and "less", so !(a < b) && !(b < a) is a stricter test than ==.
    EXPECT_TRUE(AkNumValue(1.0) < AkNumValue(std::nextafter(1.0, 2.0)));
    EXPECT_FALSE(AkNumValue(2.7) < AkNumValue(2.5));
    EXPECT_TRUE(AkNumValue(2.9) < AkNumValue(3));  // int forms 2 < 3
    EXPECT_FALSE(AkNumValue(2.9) < AkNumValue(2));  // int forms equal
    EXPECT_TRUE(AkNumValue(-5) < AkNumValue(4));
    EXPECT_TRUE(AkNumValue(1LL << 40) < AkNumValue((1LL << 40) + 1));
    // Across kinds the order is that of the int forms, not of the numeric values: 2^40 has 32 zero
    // low bits and so sorts before 1.
    EXPECT_TRUE(AkNumValue(1LL << 40) < AkNumValue(1));  // int forms 0 < 1
    EXPECT_TRUE(AkNumValue() < AkNumValue(-1e300));
}

TEST(AkNumValue, CopyAndClone) {
    // This number doesn't fit an int: its low 32 bits read as -539222987. Assignment must carry
    // over the kind and all forms, leaving nothing of the earlier 0.25.
    AkNumValue a(12345678901LL);
    AkNumValue b(0.25);
    b = a;
    EXPECT_EQ(b.GetNumValueType(), 2);
    EXPECT_EQ(b.GetInt(), a.GetInt());
    EXPECT_EQ(b.GetLongLong(), 12345678901LL);
    // Clone returns a new object that the caller must delete. The unique_ptr deletes it through
    // the base pointer.
    std::unique_ptr<IAkSettingValue> c(AkNumValue(2.5).Clone());
    ASSERT_NE(dynamic_cast<AkNumValue*>(c.get()), nullptr);
    EXPECT_EQ(c->GetDouble(), 2.5);
    EXPECT_EQ(c->GetInt(), 2);
    EXPECT_EQ(static_cast<AkNumValue*>(c.get())->GetNumValueType(), 1);
}

// ---------------------------------------------------------------------------------------------
// AkStrValue

TEST(AkStrValue, IntegersAsTheCLibraryReadsThem) {
    // In range, the answers are atoi's and atoll's.
    struct Case {
        const char* text;
        int i;
    };
    // The reading skips leading white space, takes one optional sign, then decimal digits up to
    // the first other character. So "- 5" gives 0 because a space follows the sign, "0x1A" stops
    // at the x, and "007" is not octal.
    const Case cases[] = {
        {"42abc", 42}, {"  -17", -17}, {"+5", 5},      {"abc", 0},        {"", 0},
        {"\t\n\v\f\r 9", 9}, {"1.9", 1}, {"- 5", 0},   {"0x1A", 0},       {"007", 7},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"--3", 0},     {"-0", 0},
    };
    for (const Case& c : cases) {
        AkStrValue v(c.text);
        EXPECT_EQ(v.GetInt(), c.i) << '"' << c.text << '"';
        // atoi has no defined result out of range, so this table stays within int. Larger numbers
        // belong to the saturation test, which uses literals only.
        EXPECT_EQ(v.GetInt(), std::atoi(c.text)) << '"' << c.text << '"';
        EXPECT_EQ(v.GetLongLong(), std::atoll(c.text)) << '"' << c.text << '"';
    }
    EXPECT_EQ(AkStrValue("9223372036854775807").GetLongLong(), LLONG_MAX);
    // The magnitude of this number is one more than LLONG_MAX. Reading the digits as a positive
    // long long and negating at the end would overflow.
    EXPECT_EQ(AkStrValue("-9223372036854775808").GetLongLong(), LLONG_MIN);
    EXPECT_EQ(AkStrValue(" 12345678901x").GetLongLong(), 12345678901LL);
}

TEST(AkStrValue, IntegersOutOfRangeSaturate) {
    struct Case {
        const char* text;
        int i;
        long long l;
    };
    // The int form saturates on its own and is not cut from the long long: "99999999999" gives
    // INT_MAX beside the exact long long. A long long number value would give its low 32 bits
    // instead. Trailing letters don't hinder saturation, as the last row shows.
    const Case cases[] = {
        {"2147483648", INT_MAX, 2147483648LL},
        {"-2147483649", INT_MIN, -2147483649LL},
        {"99999999999", INT_MAX, 99999999999LL},
        {"9223372036854775808", INT_MAX, LLONG_MAX},
        {"-9223372036854775809", INT_MIN, LLONG_MIN},
        {"123456789012345678901234567890", INT_MAX, LLONG_MAX},
        {"-123456789012345678901234567890abc", INT_MIN, LLONG_MIN},
    };
    for (const Case& c : cases) {
        AkStrValue v(c.text);
        EXPECT_EQ(v.GetInt(), c.i) << c.text;
        EXPECT_EQ(v.GetLongLong(), c.l) << c.text;
    }
}

TEST(AkStrValue, BoolAndDouble) {
    // Only the exact text "true" counts. Case, surrounding blanks and the digit 1 all make it
    // false.
    EXPECT_TRUE(AkStrValue("true").GetBool());
    for (const char* t : {"TRUE", "True", " true", "true ", "1", ""})
        EXPECT_FALSE(AkStrValue(t).GetBool()) << '"' << t << '"';

    // An empty text is undefined, while a text without a number reads as 0.0. Callers can
    // therefore tell "nothing given" from zero, but not "abc" from zero.
    EXPECT_EQ(AkStrValue("").GetDouble(), kSysmis);
    EXPECT_EQ(AkStrValue("abc").GetDouble(), 0.0);
    EXPECT_EQ(AkStrValue("2.5x").GetDouble(), 2.5);
    EXPECT_EQ(AkStrValue(" -0.25").GetDouble(), -0.25);
    EXPECT_EQ(AkStrValue("1e3").GetDouble(), 1000.0);
    EXPECT_EQ(AkStrValue("1,5").GetDouble(), 1.0);
    EXPECT_EQ(AkStrValue("0.1").GetDouble(), 0.1);
}

TEST(AkStrValue, TextLengthAndCopies) {
    // The accented letter is two bytes in UTF-8, so five letters give a length of 6. The escape
    // ends where it does because 'l' is not a hex digit; a following a to f would be swallowed by
    // it.
    AkStrValue v("h\xC3\xA9llo");
    EXPECT_EQ(v.GetLength(), 6);
    EXPECT_EQ(v.GetString(), "h\xC3\xA9llo");
    EXPECT_EQ(v.GetType(), 1);
    EXPECT_EQ(v.GetSubType(), 0);
    v.SetString("x");
    EXPECT_EQ(v.GetString(), "x");
    std::unique_ptr<IAkSettingValue> c(v.Clone());
    // Changed after cloning, so that a clone sharing the text would show "y".
    v.SetString("y");
    EXPECT_EQ(c->GetString(), "x");
    EXPECT_EQ(AkStrValue().GetLength(), 0);
}

TEST(AkStrValue, ComparesTextsByteWise) {
    EXPECT_TRUE(AkStrValue("abc") == AkStrValue("abc"));
    EXPECT_FALSE(AkStrValue("abc") == AkStrValue("abd"));
    EXPECT_TRUE(AkStrValue("abc") < AkStrValue("abd"));
    EXPECT_TRUE(AkStrValue("ab") < AkStrValue("abc"));
    EXPECT_TRUE(AkStrValue("Z") < AkStrValue("a"));
    // Bytes above 0x7F sort after ASCII.
    EXPECT_TRUE(AkStrValue("z") < AkStrValue("\xC3\xA9"));
    // Bytes compare as unsigned. Taken as signed char, 0xC3 would be -61 and would wrongly sort
    // before 'z'.
    EXPECT_FALSE(AkStrValue("\xC3\xA9") < AkStrValue("z"));
}

TEST(SettingValue, KindsNeverMix) {
    ExpectIncomparable(AkNumValue(1), AkStrValue("1"));
    ExpectIncomparable(AkNumValue(1.0), AkStrValue("1"));
    ExpectIncomparable(AkStrValue(""), AkSettingListValue());
    ExpectIncomparable(AkNumValue(0), AkVecValue<int>({0}));
    // The element type is part of the kind: vectors of int and double don't compare even where the
    // elements are numerically equal.
    ExpectIncomparable(AkVecValue<int>({1}), AkVecValue<double>({1.0}));
    ExpectIncomparable(AkVecValue<std::string>({}), AkSettingListValue());
}

// ---------------------------------------------------------------------------------------------
// AkSettingListValue

TEST(AkSettingListValue, FixedConversions) {
    // A list has no meaningful scalar form, so the results are constants. The double is DBL_MIN,
    // the smallest positive normal number, and not the undefined marker that an empty text or a
    // vector gives. The bool is true even though the list is empty.
    AkSettingListValue v;
    EXPECT_EQ(v.GetInt(), INT_MIN);
    EXPECT_EQ(v.GetDouble(), 2.2250738585072014e-308);
    EXPECT_EQ(v.GetString(), "");
    EXPECT_TRUE(v.GetBool());
    EXPECT_EQ(v.GetLongLong(), LLONG_MIN);
    EXPECT_EQ(v.GetType(), 3);
    EXPECT_EQ(v.GetSubType(), 0);
    ASSERT_NE(v.GetListValue(), nullptr);
    EXPECT_EQ(v.GetListValue()->Size(), 0u);
}

TEST(AkSettingListValue, OwnsADeepCopy) {
    AkSettings inner;
    inner.AddSetting("a", 1.0, false);
    AkSettingListValue v(inner);
    // Added after the value was built, so a value that merely pointed at the caller's list would
    // now hold two settings.
    inner.AddSetting("b", 2.0, false);
    ASSERT_EQ(v.GetListValue()->Size(), 1u);

    AkSettingListValue copy(v);
    std::unique_ptr<IAkSettingValue> clone(v.Clone());
    AkSettingListValue assigned;
    // The right side is a temporary that dies at the end of this statement. The next line reads
    // the list afterwards, which works only if assignment made its own copy.
    assigned = AkSettingListValue(inner);
    EXPECT_EQ(assigned.GetListValue()->Size(), 2u);
    assigned = v;
    // Back to one setting: assignment replaces the former two and doesn't append.
    EXPECT_EQ(assigned.GetListValue()->Size(), 1u);
    EXPECT_NE(copy.GetListValue(), v.GetListValue());
    EXPECT_NE(assigned.GetListValue(), v.GetListValue());
    EXPECT_TRUE(copy == v);
    EXPECT_TRUE(*clone == v);
    EXPECT_TRUE(assigned == v);
}

TEST(AkSettingListValue, ComparesTheNestedLists) {
    AkSettings a1, a2, b1;
    a1.AddSetting("a", 1.0, false);
    a2.AddSetting("a", 2.0, false);
    b1.AddSetting("b", 1.0, false);
    EXPECT_TRUE(AkSettingListValue(a1) == AkSettingListValue(b1));  // names play no part
    EXPECT_FALSE(AkSettingListValue(a1) == AkSettingListValue(a2));
    EXPECT_TRUE(AkSettingListValue(a1) < AkSettingListValue(a2));
    EXPECT_FALSE(AkSettingListValue(a2) < AkSettingListValue(a1));
    // An empty list sorts before a longer one, as a prefix does in lexicographic order.
    EXPECT_TRUE(AkSettingListValue() < AkSettingListValue(a1));
}

// ---------------------------------------------------------------------------------------------
// AkVecValue

TEST(AkVecValue, ConversionsTellTheLength) {
    AkVecValue<double> v({1.5, 2.5, 3.5});
    EXPECT_EQ(v.GetInt(), 3);
    EXPECT_EQ(v.GetLongLong(), 3);
    EXPECT_TRUE(v.GetBool());
    EXPECT_EQ(v.GetDouble(), kSysmis);
    EXPECT_EQ(v.GetString(), "Vector Value: Length of vector = 3");
    EXPECT_EQ(v.GetType(), 2);
    EXPECT_EQ(v.GetSubType(), 0);
    // The braces inside matter: with std::vector<int>() this line would declare a function named
    // empty.
    AkVecValue<int> empty(std::vector<int>{});
    EXPECT_FALSE(empty.GetBool());
    EXPECT_EQ(empty.GetString(), "Vector Value: Length of vector = 0");
    std::unique_ptr<IAkSettingValue> c(v.Clone());
    // The cast succeeds only for a vector of double, which shows that the clone keeps its element
    // type.
    auto* cv = dynamic_cast<AkVecValue<double>*>(c.get());
    ASSERT_NE(cv, nullptr);
    EXPECT_EQ(cv->GetVector(), (std::vector<double>{1.5, 2.5, 3.5}));
}

TEST(AkVecValue, CompareIsLexicographic) {
    using S = AkVecValue<std::string>;
    struct Case {
        std::vector<std::string> a, b;
        int expected;
    };
    // The first differing element decides before length does: {"b"} is greater than {"a", "z"}.
    // Length counts only when one side is a prefix of the other, and an empty string still counts
    // as an element, so {} is less than {""}. "B" precedes "a" because bytes are compared.
    const Case cases[] = {
        {{"a", "b"}, {"a", "b", "c"}, -1},
        {{"a", "b"}, {"a", "a"}, 1},
        {{"a", "b"}, {"a", "b"}, 0},
        {{}, {}, 0},
        {{}, {""}, -1},
        {{"b"}, {"a", "z"}, 1},
        {{"B"}, {"a"}, -1},
    };
    for (const Case& c : cases) {
        S a(c.a), b(c.b);
        EXPECT_EQ(a.Compare(b), c.expected);
        // Swapping the sides must flip the sign exactly. The results are -1, 0 and 1, not
        // arbitrary negative or positive numbers.
        EXPECT_EQ(b.Compare(a), -c.expected);
        EXPECT_EQ(a == b, c.expected == 0);
        EXPECT_EQ(a < b, c.expected < 0);
    }
    S same({"x"});
    EXPECT_EQ(same.Compare(same), 0);
}

TEST(AkVecValue, ElementTypesOfTheSettingsTree) {
    // Reals compare exactly; pairs by first, then second; settings by their own order.
    EXPECT_TRUE(AkVecValue<double>({1.0}) < AkVecValue<double>({std::nextafter(1.0, 2.0)}));
    EXPECT_TRUE(AkVecValue<int>({1, 2}) == AkVecValue<int>({1, 2}));

    using PSD = std::pair<std::string, double>;
    using PSI = std::pair<std::string, int>;
    using PSS = std::pair<std::string, std::string>;
    using VPSD = std::vector<PSD>;
    using VPSI = std::vector<PSI>;
    using VPSS = std::vector<PSS>;
    EXPECT_EQ(AkVecValue<PSD>(VPSD{{"a", 2.0}}).Compare(AkVecValue<PSD>(VPSD{{"a", 1.0}})), 1);
    // "a" before "b" settles it, although the second parts, 9 and 1, point the other way.
    EXPECT_EQ(AkVecValue<PSI>(VPSI{{"a", 9}}).Compare(AkVecValue<PSI>(VPSI{{"b", 1}})), -1);
    EXPECT_EQ(AkVecValue<PSS>(VPSS{{"a", "x"}}).Compare(AkVecValue<PSS>(VPSS{{"a", "x"}})), 0);

    AkSettings one, two;
    one.AddSetting("a", 1.0, false);
    two.AddSetting("z", 2.0, false);
    AkVecValue<AkSettings> lists({one, two});
    // Position 0 ties; at position 1 the nested lists hold 2.0 and 1.0, so the left side is
    // greater. In the next check the left side is a prefix of the right and is therefore less.
    EXPECT_EQ(lists.Compare(AkVecValue<AkSettings>({one, one})), 1);
    EXPECT_EQ(lists.Compare(AkVecValue<AkSettings>({one, two, one})), -1);
    std::unique_ptr<IAkSettingValue> clone(lists.Clone());
    EXPECT_TRUE(*clone == lists);
    EXPECT_EQ(clone->GetInt(), 2);
}

// ---------------------------------------------------------------------------------------------
// Dumps

TEST_F(SettingValueDisplay, Dumps) {
    // Each expectation below names only the latest dump, so Take has to empty the captured text as
    // it returns it.
    AkNumValue(2.5).Display();
    EXPECT_EQ(Take(), "\nSetting Value Type = Numeric\nSetting Value = 2.5\n");
    AkNumValue().Display();
    // A dump writes an undefined number as "miss", whereas GetString gives "Undefined".
    EXPECT_EQ(Take(), "\nSetting Value Type = Numeric\nSetting Value = miss\n");
    AkNumValue(7).Display();
    EXPECT_EQ(Take(), "\nSetting Value Type = Numeric\nSetting Value = 7\n");
    AkStrValue("a b").Display();
    EXPECT_EQ(Take(), "\nSetting Value Type = String\nSetting Value = a b\n");
    AkVecValue<int>({1, 2, 3, 4}).Display();
    // A vector dumps its length, not its elements.
    EXPECT_EQ(Take(), "\nSetting Value Type = Vector\nTotal number of setting value = 4\n");

    AkSettings inner;
    inner.AddNewSetting("k", "v", "T");
    // A list value writes no header of its own, only the dump of the settings inside. An empty
    // list therefore writes nothing at all.
    AkSettingListValue(inner).Display();
    EXPECT_EQ(Take(),
              "\nSetting Name = k\nSetting Type = T\nSetting Value Type = String\nSetting Value = v\n");
    AkSettingListValue().Display();
    EXPECT_EQ(Take(), "");
}

// ---------------------------------------------------------------------------------------------
// Number text under a decimal-comma locale with digit grouping

TEST_F(SettingValueDisplay, NumberTextIgnoresTheProcessLocale) {
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    // The locale may be absent on a machine. Skipping keeps that from counting as a failure.
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // The locale is in effect: a default stream writes a comma and groups digits.
    std::ostringstream plain;
    plain << 1234567.5 << ' ' << 1234567;
    // Guards the checks below: without an active German locale they would pass and prove nothing.
    ASSERT_EQ(plain.str(), "1,23457e+06 1.234.567");

    EXPECT_EQ(AkNumValue(1234567.5).GetString(), "1.23457e+06");
    EXPECT_EQ(AkNumValue(0.5).GetString(), "0.5");
    EXPECT_EQ(AkNumValue(1234567).GetString(), "1234567");
    EXPECT_EQ(AkNumValue(12345678901LL).GetString(), "12345678901");
    EXPECT_EQ(AkStrValue("2.5").GetDouble(), 2.5);
    // The comma ends the number even where the locale uses it as the decimal mark. Likewise the
    // point in " 1.234" below is not taken as a digit separator, so the int is 1 and not 1234.
    EXPECT_EQ(AkStrValue("1,5").GetDouble(), 1.0);
    EXPECT_EQ(AkStrValue(" 1.234").GetInt(), 1);
    EXPECT_EQ(AkStrValue("1234567").GetLongLong(), 1234567);
    AkNumValue(0.25).Display();
    EXPECT_EQ(Take(), "\nSetting Value Type = Numeric\nSetting Value = 0.25\n");
}

}  // namespace ak_setting_value_test
