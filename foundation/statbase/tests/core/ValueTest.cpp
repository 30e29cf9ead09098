/*
 * Pins down the behaviour of Value, a variant holding null, bool, integer, real, text, array or
 * map, together with the text helpers T2Str and Str2T. Tests build values through constructors,
 * ArrayOf or indexing, then check kind, content and, where a call is refused, that the value is
 * unchanged. ExpectAkException checks the library's own exception with its code and message, while
 * plain standard exceptions are checked with EXPECT_THROW. The tests share constants but no
 * mutable state, except that the locale fixture at the end switches the process locale and has to
 * put it back.
 */
#include "statbase/core/AkException.h"
#include "statbase/core/Value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace value_test {

using namespace AkCommon_820;

// The most negative finite double, -DBL_MAX. It is an ordinary number to the hardware, so it
// compares equal to itself and differs from -infinity.
const double kSysmis = -1.7976931348623157e308;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs f once and expects an AkException with exactly this code and message. ADD_FAILURE records a
// failure without throwing, so it does not land in the catch below. An exception of another type
// passes through and fails the whole test, which is why std::out_of_range and std::length_error
// are checked elsewhere with EXPECT_THROW.
void ExpectAkException(const std::function<void()>& f, int code, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no AkException raised";
    } catch (const AkException& e) {
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_EQ(e.GetMessage(), message);
    }
}

// Texts are compared in full. The first two go with code 13, the bounds message with code 14.
const char* const kTypeWrong = "Value type wrong!";
const char* const kNotArray = "This value is not an array!";
const char* const kOutOfBounds = "Out of this array bounds!";

// An array value of the given elements.
Value ArrayOf(const std::vector<Value>& elements) {
    // Starts as null and becomes an array through Resize, even for zero elements, so ArrayOf({})
    // is an empty array and not null.
    Value a;
    a.Resize(static_cast<int>(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i)
        a[static_cast<int>(i)] = elements[i];
    return a;
}

// What C's printf writes for "%g" in the C locale.
std::string PrintfG(double v) {
    // "%g" writes at most six significant digits, so its longest results, such as "-1.79769e+308",
    // fit easily. The decimal point follows the current C locale, so the result serves as a
    // reference only while that locale is "C".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// ---------------------------------------------------------------------------------------------
// Kinds, constants and sizes

TEST(Value, KindsAndSizes) {
    // Size is -1 for kinds without a length. For text it counts bytes: "h\xc3\xa9" is two
    // characters in UTF-8 but has size 3.
    struct Case {
        Value v;
        unsigned short type;
        int size;
    };
    const std::vector<Case> cases = {
        {Value(), 0, -1},
        {Value(true), 1, -1},
        {Value(5), 2, -1},
        {Value(5LL << 40), 2, -1},
        {Value(2.5), 3, -1},
        {Value("abc"), 4, 3},
        {Value(std::string("h\xc3\xa9")), 4, 3},
        {ArrayOf({Value(1), Value()}), 5, 2},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].v.GetType(), cases[i].type) << "case " << i;
        EXPECT_EQ(cases[i].v.Size(), cases[i].size) << "case " << i;
    }
    // A map has no constructor in use here; indexing a null value by key turns it into one.
    Value m;
    m["a"] = 1;
    EXPECT_EQ(m.GetType(), 6);
    EXPECT_EQ(m.Size(), 1);
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)).GetStringRef(), "");
}

TEST(Value, ClassConstantsAndHelpers) {
    EXPECT_TRUE(Value::NULL_VALUE.IsNull());
    EXPECT_EQ(Value::BOOL_VALUE.GetType(), Value::BOOL_TYPE);
    EXPECT_FALSE(Value::BOOL_VALUE.GetBool());
    EXPECT_EQ(Value::INTEGER_VALUE.GetType(), Value::INTEGER_TYPE);
    EXPECT_EQ(Value::INTEGER_VALUE.GetInteger(), 0);
    EXPECT_EQ(Value::REAL_VALUE.GetType(), Value::REAL_TYPE);
    EXPECT_TRUE(Value::REAL_VALUE.IsSystemMissingValue());
    EXPECT_EQ(Value::STRING_VALUE.GetType(), Value::STRING_TYPE);
    EXPECT_EQ(Value::STRING_VALUE.Size(), 0);

    // Compares the bit pattern and not just the value: sign bit set, exponent 0x7FE and all
    // fraction bits one, which is -DBL_MAX. memcpy reads the bits without breaking the aliasing
    // rules.
    uint64_t bits;
    const double sysmis = Value::SYSMISVALUE;
    std::memcpy(&bits, &sysmis, sizeof bits);
    EXPECT_EQ(bits, 0xFFEFFFFFFFFFFFFFull);
    EXPECT_EQ(Value::GetSysmisValue(), kSysmis);
    EXPECT_EQ(Getsysmis(), kSysmis);
    EXPECT_EQ(Value::AkVALUE_INFINITY, kInf);
    EXPECT_EQ(Value::GetInfinity(), kInf);
    EXPECT_EQ(GetLocalInfinity(), kInf);
    // The byte at the lowest address of a 16-bit 1 is 1 on a little-endian machine and 0 on a
    // big-endian one, so the expectation holds on both.
    const uint16_t probe = 1;
    unsigned char low;
    std::memcpy(&low, &probe, 1);
    EXPECT_EQ(IsLittleEndian(), low == 1);
}

// Missing means null or exactly the system-missing real. The near neighbours -infinity, NaN, zero
// and empty text all count as present.
TEST(Value, MissingValues) {
    EXPECT_TRUE(Value().IsMissing());
    EXPECT_TRUE(Value(kSysmis).IsMissing());
    EXPECT_TRUE(Value(kSysmis).IsSystemMissingValue());
    EXPECT_FALSE(Value(-kInf).IsMissing());
    EXPECT_FALSE(Value(kNaN).IsMissing());
    EXPECT_FALSE(Value(0).IsMissing());
    EXPECT_FALSE(Value("").IsMissing());
    EXPECT_TRUE(Value(2.0).IsNumericValue());
    EXPECT_TRUE(Value(2).IsNumericValue());
    EXPECT_FALSE(Value(true).IsNumericValue());
}

// ---------------------------------------------------------------------------------------------
// Copy, assignment and clearing

TEST(Value, DeepCopyAndAssignment) {
    // Indexing creates what it needs: "list" becomes an array of two, with a null at 0 and "b" at
    // 1.
    Value src;
    src["list"][1] = "b";
    src["n"] = 3;
    Value copy(src);
    // Writes through the copy at both depths; if nested storage were shared, src would show
    // "changed" or 4 below.
    copy["list"][1].SetValue("changed");
    copy["n"] = 4;
    EXPECT_EQ(src["list"][1].GetString(), "b");
    EXPECT_EQ(src["n"].GetInteger(), 3);

    // Clone hands over a heap object that the caller must delete.
    Value* clone = src.Clone();
    EXPECT_TRUE(*clone == src);
    delete clone;

    Value a = src;
    a = *&a;  // self-assignment (through *& so that clang does not take it for a slip)

    EXPECT_TRUE(a == src);

    // Assigning a part of a value to the value itself.
    Value arr = ArrayOf({Value("first"), Value(2)});
    // The right side lives inside the array being replaced. Its content has to be secured before
    // the old elements are freed, or the assignment would read freed memory.
    arr = arr[0];
    EXPECT_EQ(arr.GetType(), Value::STRING_TYPE);
    EXPECT_EQ(arr.GetStringRef(), "first");
    Value nested = ArrayOf({ArrayOf({Value(1), Value(2)})});
    // The same hazard for move assignment: the inner array must be taken out before its owner is
    // torn down.
    nested = std::move(nested[0]);
    EXPECT_TRUE(nested == ArrayOf({Value(1), Value(2)}));
    Value text("own");
    // Here the source is a reference to the value's own text, and two lines on a raw pointer into
    // the same buffer. Freeing or overwriting the buffer first would lose "own".
    text = text.GetStringRef();
    EXPECT_EQ(text.GetStringRef(), "own");
    text = text.GetStringRef().c_str();
    EXPECT_EQ(text.GetStringRef(), "own");

    // Has to come last, since it empties src.
    Value moved(std::move(src));
    EXPECT_TRUE(src.IsNull());  // NOLINT: a moved-from value is null
    EXPECT_EQ(moved["n"].GetInteger(), 3);
}

// Assignment takes over the kind of the right side, in contrast to SetValue, which mostly converts
// to the kind already there.
TEST(Value, ScalarAssignmentChangesKind) {
    Value v("text");
    v = 2.5;
    EXPECT_EQ(v.GetType(), Value::REAL_TYPE);
    v = 7;
    EXPECT_EQ(v.GetType(), Value::INTEGER_TYPE);
    EXPECT_EQ(v.GetInteger(), 7);
    v = true;
    EXPECT_EQ(v.GetType(), Value::BOOL_TYPE);
    v = ArrayOf({Value(1)});
    v = "s";
    EXPECT_EQ(v.GetType(), Value::STRING_TYPE);
    v = std::string("t");
    EXPECT_EQ(v.GetStringRef(), "t");
    // Needs more than 32 bits, so a narrowing on the way in would show.
    v = 1LL << 62;
    EXPECT_EQ(v.GetInteger(), 1LL << 62);
}

// A real written over every kind: scalars are overwritten in place, texts, arrays and maps are
// freed first (a leak shows under the sanitizer); the bits of the real are kept exactly.
TEST(Value, RealAssignedOverEveryKind) {
    // A map holding an array holding a text, so that freeing has to go three levels deep.
    Value map;
    map["k"] = ArrayOf({Value("deep")});
    const std::vector<Value> kinds = {Value(), Value(true), Value(-3), Value(1.5), Value("a text longer than sso"),
                                      ArrayOf({Value("x"), Value(2)}), map};
    const double reals[] = {-0.0, 0.1, kSysmis, std::numeric_limits<double>::denorm_min(), kNaN};
    for (const Value& kind : kinds) {
        for (const double x : reals) {
            // A fresh copy for each real; reusing v would test the overwriting of a real from the
            // second round on.
            Value v = kind;
            v = x;
            EXPECT_EQ(v.GetType(), Value::REAL_TYPE) << kind.GetType();
            const double back = v.GetReal();
            // Compares bytes because == would accept 0.0 for -0.0 and would reject NaN against
            // itself.
            EXPECT_EQ(std::memcmp(&back, &x, sizeof x), 0) << kind.GetType() << " " << x;
        }
    }
}

// Clear and Invalidate return the kind held before and leave null. ClearValue keeps the structure:
// map keys and array lengths stay, and only the leaves become null.
TEST(Value, ClearAndClearValue) {
    Value v(3.5);
    EXPECT_EQ(v.Clear(), Value::REAL_TYPE);
    EXPECT_TRUE(v.IsNull());
    Value s("x");
    EXPECT_EQ(s.Invalidate(), Value::STRING_TYPE);
    EXPECT_TRUE(s.IsNull());

    Value m;
    m["a"] = 1;
    m["b"] = ArrayOf({Value(1), Value("s")});
    m.ClearValue();
    EXPECT_EQ(m.Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(m["a"].IsNull());
    EXPECT_EQ(m["b"].GetType(), Value::ARRAY_TYPE);
    EXPECT_EQ(m["b"].Size(), 2);
    EXPECT_TRUE(m["b"][0].IsNull());
    EXPECT_TRUE(m["b"][1].IsNull());
}

// Numbers and bools are converted to the scalar or text kind already held. A null or an array
// takes the incoming kind instead, and an incoming text turns an integer into a text.
TEST(Value, SetValueKeepsTheKind) {
    Value n;
    n.SetValue(2.5);
    EXPECT_EQ(n.GetType(), Value::REAL_TYPE);
    EXPECT_EQ(n.GetReal(), 2.5);

    Value i(1);
    // Conversion to integer cuts off the fraction, so 7.9 gives 7. Out of range it saturates, so
    // 1e300 gives LLONG_MAX, and NaN gives LLONG_MIN.
    i.SetValue(7.9);
    EXPECT_EQ(i.GetType(), Value::INTEGER_TYPE);
    EXPECT_EQ(i.GetInteger(), 7);
    i.SetValue(1e300);
    EXPECT_EQ(i.GetInteger(), LLONG_MAX);
    i.SetValue(kNaN);
    EXPECT_EQ(i.GetInteger(), LLONG_MIN);
    i.SetValue(true);
    EXPECT_EQ(i.GetInteger(), 1);

    Value r(0.5);
    r.SetValue(3);
    EXPECT_EQ(r.GetType(), Value::REAL_TYPE);
    EXPECT_EQ(r.GetReal(), 3.0);

    Value b(false);
    // A number other than zero becomes true, whatever its size.
    b.SetValue(2LL);
    EXPECT_EQ(b.GetType(), Value::BOOL_TYPE);
    EXPECT_TRUE(b.GetBool());

    Value s("old");
    s.SetValue(0.25);
    EXPECT_EQ(s.GetType(), Value::STRING_TYPE);
    EXPECT_EQ(s.GetStringRef(), "0.25");

    Value a = ArrayOf({Value(1)});
    a.SetValue(5);
    EXPECT_EQ(a.GetType(), Value::INTEGER_TYPE);
    EXPECT_EQ(a.GetInteger(), 5);

    Value t(4);
    t.SetValue("text");
    EXPECT_EQ(t.GetType(), Value::STRING_TYPE);
    EXPECT_EQ(t.GetStringRef(), "text");
    t.SetValue(std::string("more"));
    EXPECT_EQ(t.GetStringRef(), "more");
}

// ---------------------------------------------------------------------------------------------
// Typed access

TEST(Value, StrictAccessRaisesOnOtherKinds) {
    // The values are const, so the casts use the conversions that check the kind and cannot
    // promote a null.
    const Value i(5), r(2.5), b(true), s("x"), null;
    EXPECT_EQ(static_cast<long long>(i), 5);
    EXPECT_EQ(static_cast<double>(r), 2.5);
    EXPECT_TRUE(static_cast<bool>(b));
    EXPECT_EQ(static_cast<std::string>(s), "x");

    // There is no widening: even an integer 5 is refused as a double. GetReal and its siblings are
    // the converting way.
    ExpectAkException([&] { (void)static_cast<double>(i); }, 13, kTypeWrong);
    ExpectAkException([&] { (void)static_cast<long long>(r); }, 13, kTypeWrong);
    ExpectAkException([&] { (void)static_cast<bool>(s); }, 13, kTypeWrong);
    ExpectAkException([&] { (void)static_cast<std::string>(i); }, 13, kTypeWrong);
    ExpectAkException([&] { (void)static_cast<double>(null); }, 13, kTypeWrong);
    ExpectAkException([&] { (void)static_cast<bool>(null); }, 13, kTypeWrong);
}

TEST(Value, PromotingAccessTurnsNullIntoTheKind) {
    Value d;
    // The reference points into the value itself, so the write to dr is seen by d.GetReal(). The
    // promoted null starts at 0.0.
    double& dr = d;
    EXPECT_EQ(d.GetType(), Value::REAL_TYPE);
    EXPECT_EQ(dr, 0.0);
    dr = 4.5;
    EXPECT_EQ(d.GetReal(), 4.5);

    Value i;
    // A null becomes integer 0 first, then 3 is added.
    static_cast<long long&>(i) += 3;
    EXPECT_EQ(i.GetInteger(), 3);

    Value b;
    static_cast<bool&>(b) = true;
    EXPECT_EQ(b.GetType(), Value::BOOL_TYPE);
    EXPECT_TRUE(b.GetBool());

    Value s;
    static_cast<std::string&>(s) += "ab";
    EXPECT_EQ(s.GetStringRef(), "ab");

    Value text("x");
    // Only null is promoted. By now d is a real and i an integer, so both are refused as well, and
    // text still holds "x" afterwards.
    ExpectAkException([&] { (void)static_cast<double&>(text); }, 13, kTypeWrong);
    ExpectAkException([&] { (void)static_cast<long long&>(d); }, 13, kTypeWrong);
    ExpectAkException([&] { (void)static_cast<std::string&>(i); }, 13, kTypeWrong);
    EXPECT_EQ(text.GetStringRef(), "x");
}

// ---------------------------------------------------------------------------------------------
// Conversions that never raise

TEST(Value, ConversionsByKind) {
    Value arr = ArrayOf({Value(1), Value(2)});
    Value map;
    map["k"] = 1;
    // Each row gives the expected result of GetBool, GetInteger, GetReal and GetString, in that
    // order.
    struct Case {
        const char* name;
        Value v;
        bool b;
        long long i;
        double r;
        std::string s;
    };
    // Text is parsed from the front, separately for each target: " 3.75e1" gives integer 3,
    // because the point ends it, but real 37.5. Text without a number gives 0 and the
    // system-missing real. "12abc" gives 12 but false, as only 1 reads as true. Arrays and maps
    // convert by their size, so two elements give true, 2 and 2.0.
    const std::vector<Case> cases = {
        {"null", Value(), false, 0, kSysmis, ""},
        {"true", Value(true), true, 1, 1.0, "1"},
        {"false", Value(false), false, 0, 0.0, "0"},
        {"int", Value(-42), true, -42, -42.0, "-42"},
        {"int0", Value(0), false, 0, 0.0, "0"},
        {"real", Value(-2.75), true, -2, -2.75, "-2.75"},
        {"half", Value(0.5), true, 0, 0.5, "0.5"},
        {"third", Value(1.0 / 3.0), true, 0, 1.0 / 3.0, "0.333333"},
        {"big", Value(1e20), true, LLONG_MAX, 1e20, "1e+20"},
        {"sysmis", Value(kSysmis), true, LLONG_MIN, kSysmis, "-1.79769e+308"},
        {"str1", Value("1"), true, 1, 1.0, "1"},
        {"strtrue", Value("true"), false, 0, kSysmis, "true"},
        {"strabc", Value("abc"), false, 0, kSysmis, "abc"},
        {"str12abc", Value("12abc"), false, 12, 12.0, "12abc"},
        {"strreal", Value(" 3.75e1"), false, 3, 37.5, " 3.75e1"},
        {"array", arr, true, 2, 2.0, "{1,2}"},
        {"map", map, true, 1, 1.0, "[k:1]"},
        {"emptyarray", ArrayOf({}), false, 0, 0.0, "{}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.GetBool(), c.b) << c.name;
        EXPECT_EQ(c.v.GetInteger(), c.i) << c.name;
        EXPECT_EQ(c.v.GetReal(), c.r) << c.name;
        EXPECT_EQ(c.v.GetString(), c.s) << c.name;
    }
    // Kept out of the table because EXPECT_EQ on GetReal would fail for NaN.
    EXPECT_TRUE(Value(kNaN).GetBool());
    // GetStringRef does not convert: a value that holds no text gives an empty string, while
    // GetString would give "5".
    EXPECT_EQ(Value(5).GetStringRef(), "");
    EXPECT_EQ(Value("ref").GetStringRef(), "ref");
}

TEST(Value, GetIntegerOfRealSaturates) {
    struct Case {
        double in;
        long long out;
    };
    // Doubles just below 2^63 are 1024 apart, so 2^63 - 1024 is the last one that converts
    // exactly. LLONG_MAX itself rounds to 2^63 as a double, so a range test written as in <=
    // LLONG_MAX would let 2^63 through to an undefined cast.
    const std::vector<Case> cases = {
        {2.9, 2},
        {-2.9, -2},
        {-0.0, 0},
        {kNaN, LLONG_MIN},
        {kInf, LLONG_MAX},
        {-kInf, LLONG_MIN},
        {kSysmis, LLONG_MIN},
        {9.3e18, LLONG_MAX},
        {-9.3e18, LLONG_MIN},
        {9223372036854775808.0, LLONG_MAX},       // 2^63, just out of range
        {9223372036854774784.0, 9223372036854774784LL},  // largest double below 2^63
        {-9223372036854775808.0, LLONG_MIN},      // -2^63, in range
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(c.in).GetInteger(), c.out) << c.in;
}

// ---------------------------------------------------------------------------------------------
// Arrays and maps

TEST(Value, ArrayAccess) {
    // On a const array an index past the end raises an AkException, but a negative one gives
    // std::out_of_range.
    const Value three = ArrayOf({Value(1), Value(2), Value(3)});
    EXPECT_EQ(three[2].GetInteger(), 3);
    ExpectAkException([&] { (void)three[3]; }, 14, kOutOfBounds);
    EXPECT_THROW((void)three[-1], std::out_of_range);

    Value grow = three;
    // On a non-const array, writing past the end grows it: index 3 appends, and index 6 then makes
    // the size 7 with nulls at 4 and 5.
    grow[3] = 4;
    EXPECT_EQ(grow.Size(), 4);
    grow[6] = 7;
    EXPECT_EQ(grow.Size(), 7);
    EXPECT_TRUE(grow[5].IsNull());
    // A negative index is refused before anything grows, so the size stays 7.
    EXPECT_THROW((void)grow[-1], std::out_of_range);
    EXPECT_EQ(grow.Size(), 7);

    Value null;
    // A null turns into an array of two. The untouched element 0 displays as nothing, hence
    // "{,x}".
    null[1] = "x";
    EXPECT_EQ(null.GetType(), Value::ARRAY_TYPE);
    EXPECT_EQ(null.GetString(), "{,x}");

    const Value notArray(5);
    Value notArrayToo("s");
    ExpectAkException([&] { (void)notArray[0]; }, 13, kNotArray);
    ExpectAkException([&] { (void)notArrayToo[0]; }, 13, kNotArray);
    ExpectAkException([&] { notArrayToo.Resize(2); }, 13, kNotArray);
    // A const null cannot be turned into an array, so reading it by index is refused like any
    // other kind.
    const Value constNull;
    ExpectAkException([&] { (void)constNull[0]; }, 13, kNotArray);
    EXPECT_EQ(notArrayToo.GetStringRef(), "s");
}

TEST(Value, Resize) {
    Value a = ArrayOf({Value(1), Value(2), Value(3)});
    a.Resize(1);
    EXPECT_EQ(a.Size(), 1);
    EXPECT_EQ(a[0].GetInteger(), 1);
    // Growing again brings back nulls and not the old elements 2 and 3.
    a.Resize(3);
    EXPECT_EQ(a.Size(), 3);
    EXPECT_TRUE(a[2].IsNull());
    // A refused size must leave the array as it was.
    EXPECT_THROW(a.Resize(-1), std::length_error);
    EXPECT_EQ(a.Size(), 3);

    Value n;
    n.Resize(2);
    EXPECT_EQ(n.GetType(), Value::ARRAY_TYPE);
    EXPECT_EQ(n.Size(), 2);
    EXPECT_TRUE(n[0].IsNull());
}

TEST(Value, MapAccess) {
    // Unlike an integer index, a key replaces whatever the value held by a map: the 5 is gone
    // after the next line.
    Value v(5);
    // Merely naming a key inserts it with a null.
    v["a"];
    EXPECT_EQ(v.GetType(), Value::MAP_TYPE);
    EXPECT_EQ(v.Size(), 1);
    EXPECT_TRUE(v["a"].IsNull());
    EXPECT_TRUE(v.Contains("a"));
    EXPECT_FALSE(v.Contains("b"));
    v["c"] = 1;
    v["b"] = 2;
    v["B"] = 3;
    // Keys are listed in byte order, so "B" (0x42) comes before "a" (0x61).
    EXPECT_EQ(v.Names(), (std::vector<std::string>{"B", "a", "b", "c"}));
    EXPECT_FALSE(Value(1).Contains("a"));
    EXPECT_TRUE(Value("a").Names().empty());

    // The key may be the text the value held before it became a map.
    Value s("key");
    // The key refers to text that is freed when s becomes a map, so it has to be copied before the
    // change. The array case below is the same with the key one level down.
    s[s.GetStringRef()] = 1;
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"key"}));
    Value arr = ArrayOf({Value("k0")});
    arr[arr[0].GetStringRef()] = 2;
    EXPECT_EQ(arr.Names(), (std::vector<std::string>{"k0"}));
}

// ---------------------------------------------------------------------------------------------
// Comparisons

TEST(Value, MemberAtFindsAMemberByItsPositionAndKey) {
    // MemberAt needs both position and key to match and otherwise returns nullptr. Unlike indexing
    // it neither inserts a key nor changes the kind.
    Value v;
    v["c"] = 1;
    v["a"] = 2;
    v["b"] = 3;
    // Positions follow the ascending key order, not the order of insertion.
    ASSERT_NE(v.MemberAt(0, "a"), nullptr);
    // Comparing addresses shows that the member itself is returned and not a copy.
    EXPECT_EQ(v.MemberAt(0, "a"), &v["a"]);
    EXPECT_EQ(v.MemberAt(1, "b"), &v["b"]);
    EXPECT_EQ(v.MemberAt(2, "c"), &v["c"]);
    // Another key at the position, a position outside the map, a value that is no map.
    EXPECT_EQ(v.MemberAt(0, "b"), nullptr);
    EXPECT_EQ(v.MemberAt(1, "B"), nullptr);
    EXPECT_EQ(v.MemberAt(3, "c"), nullptr);
    EXPECT_EQ(v.MemberAt(-1, "a"), nullptr);
    Value text("a");
    EXPECT_EQ(text.MemberAt(0, "a"), nullptr);
    EXPECT_EQ(text.GetType(), Value::STRING_TYPE);
    Value empty;
    EXPECT_EQ(empty.MemberAt(0, ""), nullptr);
    EXPECT_TRUE(empty.IsNull());
    // A member added before the others moves them one position on.
    v["0"] = 4;
    // The keys are now "0", "a", "b", "c", so a remembered position 0 for "a" no longer matches.
    EXPECT_EQ(v.MemberAt(0, "a"), nullptr);
    EXPECT_EQ(v.MemberAt(1, "a"), &v["a"]);
}

TEST(Value, RealEquality) {
    struct Case {
        double a, b;
        bool equal;
    };
    // With a = 4503591614312414 and b = a - 100, 2.22045e-14 * a evaluates to exactly 100, so
    // only a <= test with the decimal constant accepts the pair (100 * 2^-52 * a is about 99.9982).
    const double big = 4503591614312414.0;
    const double below = 4503591614312413.0;  // 2.22045e-14 * below evaluates just under 100
    // Reals are equal when they differ by at most 2.22045e-14 times the larger magnitude, so 1.0
    // matches 1 + 1e-15 but not 1 + 1e-13. System-missing matches only itself exactly. The extreme
    // rows guard the arithmetic: inf - inf is NaN, DBL_MAX - (-DBL_MAX) overflows, and a bound
    // scaled from an infinity is infinite and would accept -1e308 against -infinity.
    const std::vector<Case> cases = {
        {1.0, 1.0 + 1e-15, true},
        {1.0, 1.0 + 1e-13, false},
        {1e300, 1e300 * (1 + 1e-14), true},
        {-3.0, -3.0 * (1 + 1e-14), true},
        {0.0, 1e-300, false},
        {1e-300, 0.0, false},
        {0.0, -0.0, true},
        {kSysmis, kSysmis, true},
        {kSysmis, 1.0, false},
        {kSysmis, -kInf, false},
        {kSysmis, kSysmis * (1 - 1e-15), false},
        {kNaN, kNaN, false},
        {kNaN, 1.0, false},
        {kInf, kInf, true},
        {kInf, -kInf, false},
        {kInf, 1.0, false},
        {-1e308, -kInf, false},
        {DBL_MAX, -DBL_MAX, false},
        {1e308, -1e308, false},
        {big, big - 100.0, true},
        {big - 100.0, big, true},
        {below, below - 100.0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Value(c.a) == Value(c.b), c.equal) << c.a << " vs " << c.b;
        // Inequality must be the exact opposite, also for NaN, where == gives false and != gives
        // true.
        EXPECT_EQ(Value(c.a) != Value(c.b), !c.equal) << c.a << " vs " << c.b;
    }
}

TEST(Value, IsZeroDiff) {
    // 100 * 2.22045e-16 * 4503591614312414 evaluates to exactly 100: the bound is inclusive.
    const double big = 4503591614312414.0;
    EXPECT_TRUE(Value::IsZeroDiff(big, big - 100.0, 100.0));
    // Still 100 apart, but the larger number is one smaller, so the bound falls just under 100.
    EXPECT_FALSE(Value::IsZeroDiff(big - 1.0, big - 101.0, 100.0));
    // The sum rounds to 1 + 2^-51, about 4.44089e-16 above 1, and factor 2 allows 4.4409e-16. The
    // next line rounds to the same number but fails, as factor 1 allows only half of that.
    EXPECT_TRUE(Value::IsZeroDiff(1.0, 1.0 + 4.4e-16, 2.0));
    EXPECT_FALSE(Value::IsZeroDiff(1.0, 1.0 + 4.5e-16, 1.0));
    EXPECT_TRUE(Value::IsZeroDiff(0.0, -0.0, 1.0));
    EXPECT_TRUE(Value::IsZeroDiff(2.5, 2.5, 0.0));
    // Zero matches only zero. A purely relative bound would be 1e300 * 2.22045e-16 * 1e-300, about
    // 2.2e-16, and would let 1e-300 pass.
    EXPECT_FALSE(Value::IsZeroDiff(0.0, 1e-300, 1e300));
    EXPECT_FALSE(Value::IsZeroDiff(kNaN, kNaN, 1e300));
    EXPECT_FALSE(Value::IsZeroDiff(kNaN, 1.0, 1e300));
    EXPECT_TRUE(Value::IsZeroDiff(kInf, kInf, 1.0));
    EXPECT_FALSE(Value::IsZeroDiff(kInf, -kInf, 1.0));
    EXPECT_FALSE(Value::IsZeroDiff(kInf, 1.0, 1.0));
    EXPECT_FALSE(Value::IsZeroDiff(-1e308, -kInf, 1.0));
}

TEST(Value, EqualityOfOtherKinds) {
    EXPECT_TRUE(Value() == Value());
    // The kind must agree before the content is compared, so integer 5 and real 5.0 differ.
    EXPECT_FALSE(Value(5) == Value(5.0));
    EXPECT_FALSE(Value(1) == Value(true));
    EXPECT_FALSE(Value() == Value(""));
    EXPECT_TRUE(Value("ab") == Value(std::string("ab")));
    EXPECT_FALSE(Value("ab") == Value("ab "));
    // Elements are compared with the same rule as single values, so the tolerance for reals
    // reaches into arrays. The next line shows that a trailing null still counts as an element.
    EXPECT_TRUE(ArrayOf({Value(1.0), Value("x")}) == ArrayOf({Value(1.0 + 1e-15), Value("x")}));
    EXPECT_FALSE(ArrayOf({Value(1)}) == ArrayOf({Value(1), Value()}));
    Value m1, m2;
    m1["a"] = 1;
    m2["b"] = 1;
    EXPECT_FALSE(m1 == m2);
    m2.Clear();
    m2["a"] = 1;
    EXPECT_TRUE(m1 == m2);
    m2["a"] = 2;
    EXPECT_FALSE(m1 == m2);
}

TEST(Value, Ordering) {
    EXPECT_TRUE(Value(true) > Value(false));
    EXPECT_FALSE(Value(false) > Value(true));
    EXPECT_TRUE(Value(false) < Value(true));
    EXPECT_TRUE(Value(10) < Value(9.5));  // different kinds: "10" sorts before "9.5"
    EXPECT_FALSE(Value(9.5) < Value(10));
    // Also compared as texts: the empty text of null sorts before "0".
    EXPECT_TRUE(Value() < Value(0));
    EXPECT_FALSE(Value() < Value());
    EXPECT_FALSE(Value() < Value(""));  // both texts empty
    EXPECT_TRUE(Value(-3) < Value(2));
    EXPECT_TRUE(Value(1.0) < Value(1.0 + 1e-15));  // no tolerance in the ordering
    EXPECT_TRUE(Value("B") < Value("a"));
    // The first byte 0xC3 is 195 unsigned and sorts after "a" (97); as a signed char it would be
    // negative and sort before it.
    EXPECT_TRUE(Value("a") < Value("\xc3\xa9"));  // byte-wise, unsigned

    // System-missing is neither below nor above another real. Against itself <= still holds,
    // through equality.
    EXPECT_FALSE(Value(kSysmis) < Value(1.0));
    EXPECT_FALSE(Value(1.0) < Value(kSysmis));
    EXPECT_FALSE(Value(kSysmis) > Value(1.0));
    EXPECT_FALSE(Value(1.0) > Value(kSysmis));
    EXPECT_TRUE(Value(kSysmis) <= Value(kSysmis));

    // Arrays compare element by element, the first difference decides, and a shorter array that is
    // a prefix of the longer one sorts first.
    EXPECT_TRUE(ArrayOf({Value(1), Value(2)}) < ArrayOf({Value(1), Value(3)}));
    EXPECT_TRUE(ArrayOf({Value(1)}) < ArrayOf({Value(1), Value(0)}));
    EXPECT_FALSE(ArrayOf({Value(2)}) < ArrayOf({Value(1), Value(9)}));

    Value a1, a2, b0;
    a1["a"] = 1;
    a2["a"] = 2;
    b0["b"] = 0;
    EXPECT_TRUE(a1 < a2);
    // Keys weigh more than values: "a" with 2 sorts before "b" with 0.
    EXPECT_TRUE(a2 < b0);
    EXPECT_FALSE(b0 < a1);
    EXPECT_TRUE(b0 > a1);

    // <= and >= also accept tolerant equality, so 1.0 <= 1.0 - 1e-15 holds although the left side
    // is slightly larger.
    EXPECT_TRUE(Value(1.0) <= Value(1.0 - 1e-15));  // equal within the tolerance
    EXPECT_TRUE(Value(1.0) >= Value(1.0 + 1e-15));
    EXPECT_FALSE(Value(1.0) >= Value(2.0));
    EXPECT_TRUE(Value(2.0) >= Value(1.0));
}

// ---------------------------------------------------------------------------------------------
// Display and text conversion

TEST(Value, DisplayForm) {
    Value v;
    v[0] = 1;
    v[1] = "x";
    // Turns the null member into an empty array, shown as "{}". "b" is created before "a", yet the
    // output lists the keys in ascending order.
    v[2]["b"].Resize(0);
    v[2]["a"] = 0.5;
    v[3] = true;
    // Creates a null at index 4, which shows as nothing after the last comma.
    v[4];
    std::ostringstream os;
    os << v;
    EXPECT_EQ(os.str(), "{1,x,[a:0.5,b:{}],1,}");
    EXPECT_EQ(v.GetString(), "{1,x,[a:0.5,b:{}],1,}");

    // Scalars follow the caller's stream settings.
    std::ostringstream words;
    words << std::boolalpha << std::fixed << std::setprecision(2);
    Value(true).Display(words) << ' ';
    Value(0.5).Display(words);
    EXPECT_EQ(words.str(), "true 0.50");
}

TEST(Value, T2StrDoubleMatchesPrintf) {
    // Covers the switch between plain and exponent form: 0.0001 and 100000 stay plain, 1e-5 does
    // not, and 999999.5 rounds at six digits to 1e+06. Signed zero, subnormals, infinities and NaN
    // must match the C library too.
    const std::vector<double> values = {0.0,       -0.0,    0.5,     1.0 / 3.0, 1e20,
                                        123456.0,  1234567.0, 1e15,  1e-20,     1e-5,
                                        0.0001,    -DBL_MAX, DBL_MAX, 4.9e-324,  DBL_MIN,
                                        kSysmis,   kInf,    -kInf,   kNaN,      100000.0,
                                        999999.5,  -2.5e-7};
    for (double v : values) {
        EXPECT_EQ(T2Str<double>(v), PrintfG(v)) << v;
        std::ostringstream os;
        // A new stream takes the global locale, so the classic one is set explicitly to keep the
        // reference fixed.
        os.imbue(std::locale::classic());
        os << v;
        EXPECT_EQ(T2Str<double>(v), os.str()) << v;
    }
    EXPECT_EQ(T2Str<double>(1.0 / 3.0), "0.333333");
    EXPECT_EQ(T2Str<double>(1e20), "1e+20");
    EXPECT_EQ(T2Str<double>(-0.0), "-0");
}

TEST(Value, T2StrOtherKinds) {
    EXPECT_EQ(T2Str<bool>(true), "1");
    EXPECT_EQ(T2Str<bool>(false), "0");
    EXPECT_EQ(T2Str(true), "1");
    EXPECT_EQ(T2Str<long long>(0), "0");
    EXPECT_EQ(T2Str<long long>(-1234567), "-1234567");
    // LLONG_MIN has no positive counterpart, so code that negates first and then writes digits
    // would overflow here.
    EXPECT_EQ(T2Str<long long>(LLONG_MIN), "-9223372036854775808");
    EXPECT_EQ(T2Str<long long>(LLONG_MAX), "9223372036854775807");
}

TEST(Value, Str2TDouble) {
    struct Case {
        const char* text;
        double expected;  // kNaN: the target keeps its value
    };
    // Leading white space is skipped and the longest number at the front is used, so "1,5" gives
    // 1. With no number, with "inf" or with an overflow such as "1e400" the target is untouched,
    // whereas the subnormal 1e-320 is accepted.
    const std::vector<Case> cases = {
        {"0.5", 0.5},       {"  -2.5e-3", -2.5e-3}, {"+4", 4.0},     {"12abc", 12.0},
        {"1,5", 1.0},       {".5", 0.5},            {"5.", 5.0},     {"\t7", 7.0},
        {"1e3", 1000.0},    {"1e-320", 1e-320},     {"abc", kNaN},   {"", kNaN},
        {"   ", kNaN},      {"-", kNaN},            {"1e400", kNaN}, {"inf", kNaN},
        {"-1.7976931348623157e308", kSysmis},
    };
    for (const Case& c : cases) {
        // None of the expected numbers is 42, so an untouched target can be told from a written
        // one.
        double target = 42.0;
        Str2T<double>(c.text, target);
        EXPECT_EQ(target, std::isnan(c.expected) ? 42.0 : c.expected) << '"' << c.text << '"';
    }
}

TEST(Value, Str2TIntegerAndBool) {
    struct IntCase {
        const char* text;
        long long expected;
    };
    // 99 marks an untouched target: no digits, or more than a long long can hold. LLONG_MIN must
    // still be read exactly.
    const std::vector<IntCase> ints = {
        {"42", 42},   {" -7x", -7},   {"3.9", 3},  {"+5", 5},
        {"x", 99},    {"", 99},       {"99999999999999999999", 99},
        {"-9223372036854775808", LLONG_MIN},
    };
    for (const IntCase& c : ints) {
        long long target = 99;
        Str2T<long long>(c.text, target);
        EXPECT_EQ(target, c.expected) << '"' << c.text << '"';
    }

    struct BoolCase {
        const char* text;
        bool from;
        bool expected;
    };
    // The text is read as an integer, and only 0 or 1 sets the target: "01" and "1.5" both read as
    // 1. "2", "-1", "true" and "" leave it alone, so "2" appears with both starting values.
    const std::vector<BoolCase> bools = {
        {"1", false, true}, {" 1", false, true},  {"0", true, false},  {"01", false, true},
        {"1.5", false, true}, {"true", false, false}, {"2", false, false}, {"2", true, true},
        {"-1", true, true}, {"", true, true},
    };
    for (const BoolCase& c : bools) {
        bool target = c.from;
        Str2T<bool>(c.text, target);
        EXPECT_EQ(target, c.expected) << '"' << c.text << "\" from " << c.from;
    }
}

// Number text must not depend on the process locale: run the conversions with the global C++
// locale and the C locale both set to a decimal-comma locale with digit grouping.
class ValueDecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            // The constructor throws std::runtime_error if the system lacks the locale. The test
            // is then skipped, with fActive still false.
            fGerman = std::locale("de_DE.UTF-8");
        } catch (const std::runtime_error&) {
            GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
        }
        // Must be read before the next line, because installing a named global C++ locale also
        // sets the C locale. The result is copied into a string since later setlocale calls may
        // overwrite the returned buffer.
        fOldCLocale = std::setlocale(LC_ALL, nullptr);
        fOldGlobal = std::locale::global(fGerman);
        // Set before the assertion below, so that TearDown restores the locales even if that
        // assertion fails.
        fActive = true;
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp; nothing was changed then, and fOldCLocale is
        // empty.
        if (!fActive)
            return;
        // Restoring the C++ locale can change the C locale as well, so the C locale is put back
        // last.
        std::locale::global(fOldGlobal);
        std::setlocale(LC_ALL, fOldCLocale.c_str());
    }

    std::locale fGerman;
    std::locale fOldGlobal;
    std::string fOldCLocale;
    bool fActive = false;
};

TEST_F(ValueDecimalCommaLocale, NumberTextStaysClassic) {
    // The locale is really in effect: a default stream writes a comma and groups digits, and so
    // does printf.
    std::ostringstream plain;
    plain << 0.5 << ' ' << 1234567LL;
    ASSERT_EQ(plain.str(), "0,5 1.234.567");
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", 0.5);
    ASSERT_STREQ(buf, "0,5");

    EXPECT_EQ(T2Str<double>(0.5), "0.5");
    EXPECT_EQ(T2Str<double>(123456.0), "123456");
    EXPECT_EQ(T2Str<double>(-1234567.0), "-1.23457e+06");
    EXPECT_EQ(T2Str<long long>(1234567), "1234567");

    double d = 0.0;
    // In this locale the point is the grouping character, so a locale-aware parser could misread
    // the number.
    Str2T<double>("1234.5", d);
    EXPECT_EQ(d, 1234.5);
    // The comma ends the number, so 2 replaces the earlier 1234.5 rather than 2.5.
    Str2T<double>("2,5", d);
    EXPECT_EQ(d, 2.0);
    long long n = 0;
    // Gives 1 because the point ends the integer; read as digit grouping it would be 1234.
    Str2T<long long>("1.234", n);
    EXPECT_EQ(n, 1);

    EXPECT_EQ(Value(0.25).GetString(), "0.25");
    EXPECT_EQ(Value("7.5").GetReal(), 7.5);
    EXPECT_EQ(Value("1234567").GetInteger(), 1234567);
    // A decimal comma here would be indistinguishable from the separator between elements.
    EXPECT_EQ(ArrayOf({Value(0.5), Value(1234567)}).GetString(), "{0.5,1234567}");
    Value m;
    m["x"] = 1e6;
    EXPECT_EQ(m.GetString(), "[x:1e+06]");
    // Ordering across kinds goes through number text, so it too must not shift with the locale.
    EXPECT_TRUE(Value(10) < Value(9.5));
}

}  // namespace value_test
