// String values: trailing blanks, unsigned byte order, the Equal flags, declared lengths and the
// numbers read from texts; vector values as element counts.
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VectorValue.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace string_value_test {

using namespace AkVelmoraScore_820;

TEST(StringValue, ComparisonsIgnoreOnlyTrailingBlanks) {
    struct Case {
        std::string a, b;
        bool eq, lt, gt, le, ge;
    };
    const std::vector<Case> cases = {
        {"abc", "abc   ", true, false, false, true, true},
        {" abc", "abc", false, true, false, true, false},
        {"", "   ", true, false, false, true, true},
        {"", "a", false, true, false, true, false},
        {"a", "", false, false, true, false, true},
        {"ab ", "b", false, true, false, true, false},
        {"ab", "ab\t", false, true, false, true, false},
        {"ab\t", "ab ", false, false, true, false, true},
        {"ab", "abc", false, true, false, true, false},
        // Bytes order as unsigned characters: 0xE9 is above 'z'.
        {"\xE9", "z", false, false, true, false, true},
        {std::string("a\0", 2), "a", false, false, true, false, true},
        {"   ", "\x01", false, true, false, true, false},
    };
    for (const Case& c : cases) {
        const StringValue a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.eq) << "'" << c.a << "' == '" << c.b << "'";
        EXPECT_EQ(a < b, c.lt) << "'" << c.a << "' < '" << c.b << "'";
        EXPECT_EQ(a > b, c.gt) << "'" << c.a << "' > '" << c.b << "'";
        EXPECT_EQ(a <= b, c.le) << "'" << c.a << "' <= '" << c.b << "'";
        EXPECT_EQ(a >= b, c.ge) << "'" << c.a << "' >= '" << c.b << "'";
    }
}

TEST(StringValue, OtherKindsAreNeitherEqualNorOrdered) {
    const StringValue three("3");
    const NumericValue number(3.0);
    EXPECT_FALSE(three == number);
    EXPECT_FALSE(three < NumericValue(4.0));
    EXPECT_FALSE(three >= number);
    EXPECT_FALSE(three <= number);
    EXPECT_FALSE(three.Equal(&number, false, false));
    EXPECT_FALSE(three.Equal(nullptr, false, false));
}

TEST(StringValue, EqualFlags) {
    struct Case {
        std::string a, b;
        bool plain, noSpaceTrim, emptyStringOK;
    };
    const std::vector<Case> cases = {
        {"a", "a", true, true, true},
        {"a", "a ", true, false, true},
        {"", "  ", true, false, false},
        {"  ", "", true, false, false},
        {" ", "  ", true, false, true},
        {"", "", true, true, true},
        {"a", "b", false, false, false},
        {" a", "a", false, false, false},
    };
    for (const Case& c : cases) {
        const StringValue a(c.a), b(c.b);
        EXPECT_EQ(a.Equal(&b, false, false), c.plain) << "'" << c.a << "' '" << c.b << "'";
        EXPECT_EQ(a.Equal(&b, true, false), c.noSpaceTrim) << "'" << c.a << "' '" << c.b << "'";
        EXPECT_EQ(a.Equal(&b, false, true), c.emptyStringOK) << "'" << c.a << "' '" << c.b << "'";
    }
}

TEST(StringValue, DefaultCopyAndAssignmentLengths) {
    const StringValue empty;
    EXPECT_EQ(empty.GetString(), std::string(255, '\0'));
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_FALSE(empty.IsSystemMissingValue());
    EXPECT_EQ(empty.GetType(), ScoreValue::STRING);

    StringValue wide("ab");
    wide.SetLength(10);
    const StringValue copied(wide);
    EXPECT_EQ(copied.GetLength(), 2);
    StringValue assigned;
    assigned = wide;
    EXPECT_EQ(assigned.GetLength(), 10);
    EXPECT_EQ(assigned.GetString(), "ab");
    assigned = *&assigned;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_EQ(assigned.GetLength(), 10);
    std::unique_ptr<ScoreValue> clone(wide.Clone()), value(wide.GetValue());
    EXPECT_EQ(static_cast<StringValue*>(clone.get())->GetLength(), 2);
    EXPECT_EQ(static_cast<StringValue*>(value.get())->GetLength(), 2);
    wide.SetString("changed");
    EXPECT_EQ(wide.GetLength(), 10);
    EXPECT_EQ(clone->GetString(), "ab");
}

TEST(StringValue, SetValueTakesTextsAndEmptiesOnOtherKinds) {
    StringValue v("old");
    v.SetLength(8);
    const StringValue other("new");
    v.SetValue(&other);
    EXPECT_EQ(v.GetString(), "new");
    v.SetValue(&v);
    EXPECT_EQ(v.GetString(), "new");
    const NumericValue number(1.0);
    v.SetValue(&number);
    EXPECT_EQ(v.GetString(), "");
    v.SetString("x");
    v.SetValue(nullptr);
    EXPECT_EQ(v.GetString(), "");
    EXPECT_EQ(v.GetLength(), 8);
}

TEST(StringValue, NumbersFromTexts) {
    struct Case {
        const char* text;
        int asInt;
        double asDouble;
    };
    const std::vector<Case> cases = {
        {"7x", 7, 7.0},
        {"x7", 0, 0.0},
        {"  -12.75 ", -12, -12.75},
        {"1,5", 1, 1.0},
        {"", 0, 0.0},
        {"+", 0, 0.0},
        {"99999999999999999999", INT_MAX, 1e20},
        {"-99999999999999999999", INT_MIN, -1e20},
        {"2147483647", INT_MAX, 2147483647.0},
        {"-2147483648", INT_MIN, -2147483648.0},
        {"inf", 0, 0.0},
        {"nan", 0, 0.0},
        {"1e400", 1, DBL_MAX},
        {"0x10", 0, 0.0},
        {".5", 0, 0.5},
    };
    for (const Case& c : cases) {
        const StringValue v(c.text);
        EXPECT_EQ(v.GetInt(), c.asInt) << "'" << c.text << "'";
        EXPECT_EQ(v.GetDouble(), c.asDouble) << "'" << c.text << "'";
    }
}

TEST(VectorValue, ComparesByElementCount) {
    const VectorValue<std::string> three(std::vector<std::string>{"a", "b", "c"});
    EXPECT_EQ(three.GetInt(), 3);
    EXPECT_TRUE(three == NumericValue(3.0));
    EXPECT_TRUE(three == StringValue("3"));
    EXPECT_TRUE(three.Equal(&three, true, true));
    EXPECT_FALSE(three.Equal(nullptr, false, false));
    EXPECT_TRUE(three < NumericValue(4.0));
    EXPECT_TRUE(three >= NumericValue(3.9));
    EXPECT_FALSE(three > NumericValue(3.0));
    EXPECT_FALSE(three.IsSystemMissingValue());
    EXPECT_EQ(three.GetDouble(), NumericValue::GetSysmisValue());
    EXPECT_EQ(three.GetString(), "Vector Value: Length of vector = 3\n");
    EXPECT_EQ(three.GetType(), ScoreValue::VECTOR);
}

TEST(VectorValue, SetValueCopiesOnlyTheSameElementType) {
    VectorValue<std::string> texts(std::vector<std::string>{"a"});
    const VectorValue<std::string> source(std::vector<std::string>{"x", "y"});
    texts.SetValue(&source);
    EXPECT_EQ(texts.GetElements(), (std::vector<std::string>{"x", "y"}));
    texts.SetValue(&texts);
    EXPECT_EQ(texts.GetInt(), 2);

    // A vector of another element type is also kind 2, but its elements are not texts.
    const VectorValue<int> numbers(std::vector<int>{1, 2, 3});
    texts.SetValue(&numbers);
    EXPECT_EQ(texts.GetInt(), 0);

    texts.GetElements().push_back("z");
    texts.SetValue(nullptr);
    EXPECT_EQ(texts.GetInt(), 0);
    texts.GetElements().push_back("z");
    const NumericValue one(1.0);
    texts.SetValue(&one);
    EXPECT_EQ(texts.GetInt(), 0);

    std::unique_ptr<ScoreValue> clone(source.Clone());
    auto* typed = dynamic_cast<VectorValue<std::string>*>(clone.get());
    ASSERT_NE(typed, nullptr);
    typed->GetElements()[0] = "changed";
    EXPECT_EQ(source.GetElements()[0], "x");
}

}  // namespace string_value_test
