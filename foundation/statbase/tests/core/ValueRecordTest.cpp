/*
 * Checks a record of named values that can be reached by position or by name. Add gives each new
 * name the next position and overwrites the value of a known one, while Remove closes the gap, so
 * positions are stable only until a removal. Names in ascending order drive the display, the merge
 * of two records and equality, which pairs values by that order and ignores the names themselves.
 * The last test uses a subclass to show which base operations go through the virtual functions.
 */
#include "statbase/core/ValueRecord.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace value_record_test {

using namespace AkCommon_820;

// Gives the stream output as a string, so that the display form can be compared.
std::string Shown(const ValueRecord& r) {
    std::ostringstream os;
    os << r;
    return os.str();
}

using Names = std::vector<std::string>;

TEST(ValueRecord, AddKeepsOneValuePerName) {
    // The argument does not create entries: after two different names the size is 2, not 4.
    ValueRecord r(4);
    EXPECT_EQ(r.Add("a", Value(1)), 0);
    EXPECT_EQ(r.Add("b", Value("x")), 1);
    // Adding a known name returns its old position 0 and replaces the value, here even with one of
    // another type.
    EXPECT_EQ(r.Add("a", Value(2.5)), 0);
    EXPECT_EQ(r.Size(), 2);
    EXPECT_TRUE(r.Get("a") == Value(2.5));
    EXPECT_TRUE(r.Get(0) == Value(2.5));
    EXPECT_EQ(r.IndexOf("b"), 1);
    EXPECT_EQ(r.IndexOf("z"), -1);
    EXPECT_TRUE(r.Contains("b"));
    EXPECT_FALSE(r.Contains("z"));
    EXPECT_EQ(r.GetRecord(), nullptr);

    // A value of the record itself may be added under a new name.
    r.Add("c", r[0]);
    EXPECT_TRUE(r.Get("c") == Value(2.5));
}

TEST(ValueRecord, GetOutsideTheRecordGivesNull) {
    ValueRecord r;
    r.Add("a", Value(1));
    r.Add("b", Value(2));
    EXPECT_TRUE(r.Get(5).IsNull());
    // Position 2 is the first one past the end; it gives null just like a far, a negative or an
    // unknown one.
    EXPECT_TRUE(r.Get(2).IsNull());
    EXPECT_TRUE(r.Get(-1).IsNull());
    EXPECT_TRUE(r.Get("z").IsNull());
    EXPECT_EQ(r.Get(1).GetInteger(), 2);
    EXPECT_EQ(r.GetName(2), "");
}

TEST(ValueRecord, RemoveMovesLaterPositionsDown) {
    ValueRecord r;
    r.Add("first", Value(1));
    r.Add("second", Value(2));
    r.Add("third", Value(3));
    // Removing an unknown name has no effect and raises no error.
    r.Remove("absent");
    EXPECT_EQ(r.Size(), 3);
    r.Remove("first");
    EXPECT_EQ(r.Size(), 2);
    // With the first entry gone, the later ones move from 1 and 2 to 0 and 1, and both the name
    // lookup and the values must follow.
    EXPECT_EQ(r.IndexOf("second"), 0);
    EXPECT_EQ(r.IndexOf("third"), 1);
    EXPECT_EQ(r.GetName(0), "second");
    EXPECT_EQ(r.GetName(1), "third");
    EXPECT_EQ(r[0].GetInteger(), 2);
    EXPECT_EQ(r[1].GetInteger(), 3);
    EXPECT_EQ(r.Add("fourth", Value(4)), 2);
    EXPECT_EQ(r.Names(true), (Names{"second", "third", "fourth"}));
}

TEST(ValueRecord, SetWithAndWithoutTypeCheck) {
    ValueRecord r;
    r.Add("null", Value());
    r.Add("real", Value(1.5));
    // Set changes existing entries only; for an unknown name it returns false and adds nothing.
    EXPECT_FALSE(r.Set("absent", Value(1), false));
    EXPECT_EQ(r.Size(), 2);

    // With the type check on, a null entry accepts any type, while a real refuses text and keeps
    // 1.5.
    EXPECT_TRUE(r.Set("null", Value("t"), true));
    EXPECT_EQ(r.Get("null").GetStringRef(), "t");
    EXPECT_FALSE(r.Set("real", Value("t"), true));
    EXPECT_TRUE(r.Get("real") == Value(1.5));
    EXPECT_TRUE(r.Set("real", Value(2.5), true));
    EXPECT_TRUE(r.Get("real") == Value(2.5));
    // Without the check the entry takes on the type of the new value.
    EXPECT_TRUE(r.Set("real", Value("t"), false));
    EXPECT_EQ(r.Get("real").GetType(), Value::STRING_TYPE);
}

TEST(ValueRecord, NamesByPositionOrAlphabetical) {
    ValueRecord r;
    r.Add("zeta", Value(1));
    r.Add("alpha", Value(2));
    r.Add("mid", Value(3));
    EXPECT_EQ(r.Names(true), (Names{"zeta", "alpha", "mid"}));
    // The flag picks the order: true lists by position, false alphabetically.
    EXPECT_EQ(r.Names(false), (Names{"alpha", "mid", "zeta"}));
    EXPECT_EQ(r.GetName(1), "alpha");
    EXPECT_TRUE(ValueRecord().Names(true).empty());
}

TEST(ValueRecord, EqualityComparesValuesInNameOrder) {
    ValueRecord x, y, xy, self;
    x.Add("x", Value(1));
    y.Add("y", Value(1));
    xy.Add("x", Value(1));
    xy.Add("y", Value(2));
    EXPECT_TRUE(x == y);  // names are not compared
    EXPECT_FALSE(x == xy);
    EXPECT_TRUE(x == x);

    // Values are paired by name order, not by position.
    ValueRecord ab, ba;
    ab.Add("a", Value(1));
    ab.Add("b", Value(2));
    ba.Add("b", Value(2));
    ba.Add("a", Value(1));
    EXPECT_TRUE(ab == ba);
    // By position this record also reads 1, 2 like ab, but by name order it reads 2, 1, so the two
    // are unequal.
    ValueRecord ba2;
    ba2.Add("b", Value(1));
    ba2.Add("a", Value(2));
    EXPECT_FALSE(ab == ba2);

    // Reals within the value tolerance are equal.
    ValueRecord r1, r2;
    r1.Add("v", Value(1.0));
    // 1.0 + 1e-15 is a different double from 1.0, so an exact comparison would fail here.
    r2.Add("v", Value(1.0 + 1e-15));
    EXPECT_TRUE(r1 == r2);
}

TEST(ValueRecord, ClearingValuesAndRecords) {
    ValueRecord r;
    r.Add("a", Value(1));
    Value arr;
    arr.Resize(2);
    arr[0] = 5;
    r.Add("b", arr);
    r.Add("c", Value("s"));
    // Names and positions survive. Plain values become null, while an array keeps its two elements
    // and only these become null.
    r.ClearValues();
    EXPECT_EQ(r.Names(true), (Names{"a", "b", "c"}));
    EXPECT_TRUE(r[0].IsNull());
    EXPECT_EQ(r[1].Size(), 2);
    EXPECT_TRUE(r[1][0].IsNull());
    EXPECT_TRUE(r[2].IsNull());

    r.SetValue(2, 7);
    // The value becomes null but its entry stays, so "c" is still found at position 2.
    r.SetMissingValue(2);
    EXPECT_TRUE(r[2].IsNull());
    EXPECT_EQ(r.IndexOf("c"), 2);

    // Unlike ClearValues this removes the names too, so the next name added starts again at
    // position 0.
    r.Clear();
    EXPECT_EQ(r.Size(), 0);
    EXPECT_EQ(r.IndexOf("a"), -1);
    EXPECT_EQ(r.Add("z", Value(1)), 0);
}

TEST(ValueRecord, SetValueChangesTheKind) {
    ValueRecord r;
    r.Add("v", Value(1.5));
    EXPECT_TRUE(r.SetValue(0, true));
    EXPECT_EQ(r[0].GetType(), Value::BOOL_TYPE);
    EXPECT_TRUE(r.SetValue(0, 3));
    EXPECT_EQ(r[0].GetType(), Value::INTEGER_TYPE);
    // 2^40 does not fit in 32 bits, so the value must be stored in a wider integer.
    EXPECT_TRUE(r.SetValue(0, 1LL << 40));
    EXPECT_EQ(r[0].GetInteger(), 1LL << 40);
    // A string literal converts to bool more readily than to std::string, so this would store a
    // truth value if no overload took character pointers.
    EXPECT_TRUE(r.SetValue(0, "text"));
    EXPECT_EQ(r[0].GetStringRef(), "text");
    EXPECT_TRUE(r.SetValue(0, 0.25));
    EXPECT_EQ(r[0].GetType(), Value::REAL_TYPE);
    EXPECT_TRUE(r.SetValue(0, std::string("s")));
    EXPECT_EQ(r[0].GetStringRef(), "s");
}

TEST(ValueRecord, NameAccessorAddsNull) {
    ValueRecord r;
    // The name is unknown, so the accessor first adds a null entry and returns a reference to it,
    // which the assignment then fills.
    r["x"] = 4;
    EXPECT_EQ(r.Size(), 1);
    EXPECT_EQ(r.Get("x").GetInteger(), 4);
    // Merely reading an unknown name also adds it, here at position 1.
    EXPECT_TRUE(r["new"].IsNull());
    EXPECT_EQ(r.IndexOf("new"), 1);
    r["x"] = "again";
    EXPECT_EQ(r.Size(), 2);
    EXPECT_EQ(r.Get(0).GetStringRef(), "again");
}

TEST(ValueRecord, AddAllTakesNamesInAscendingOrder) {
    ValueRecord mine;
    mine.Add("b", Value(0));
    ValueRecord other;
    other.Add("c", Value(3));
    other.Add("b", Value(2));
    other.Add("a", Value(1));
    // The other record is walked as a, b, c although its positions are c, b, a. The name b exists
    // and only gets the value 2; a and c are appended in that order.
    EXPECT_TRUE(mine.AddAll(other));
    EXPECT_EQ(mine.Names(true), (Names{"b", "a", "c"}));
    EXPECT_EQ(mine.Get("b").GetInteger(), 2);
    // Merging a record into itself finds every name already present, so its size stays 3.
    EXPECT_TRUE(mine.AddAll(mine));
    EXPECT_EQ(mine.Size(), 3);
}

TEST(ValueRecord, DisplayForm) {
    ValueRecord r;
    r.Add("b", Value(2));
    r.Add("a", Value("t"));
    EXPECT_EQ(Shown(r), "[a:t,b:2]");
    r.Add("c", Value());
    Value arr;
    // Writing element 1 of a null value turns it into an array of two, whose element 0 stays null
    // and is shown as empty text before the comma.
    arr[1] = 0.5;
    r.Add("d", arr);
    EXPECT_EQ(Shown(r), "[a:t,b:2,c:,d:{,0.5}]");
    EXPECT_EQ(Shown(ValueRecord()), "[]");
}

// A record that reaches its values under a second, upper-case spelling of each name and
// answers a fixed value for every position: shows which operations consult the virtual ones.
class AliasRecord : public ValueRecord {
public:
    int IndexOf(const std::string& name) const override {
        std::string lower = name;
        // Only the letters A to Z are changed, so "X" and "x" lead to the same entry.
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // The qualified call runs the base lookup; an unqualified one would call this override
        // again without end.
        return ValueRecord::IndexOf(lower);
    }
    int Add(const std::string& name, const Value& v) override {
        ++adds;
        return ValueRecord::Add(name, v);
    }
    // The fixed 99 differs from the stored values, so a result of 99 reveals a read through this
    // function.
    Value Get(int) const override { return Value(99); }
    // Lets a test report fewer entries than are stored.
    int Size() const override { return ValueRecord::Size() - hidden; }

    int adds = 0;
    int hidden = 0;
};

TEST(ValueRecord, InternalLookupsGoThroughVirtualOperations) {
    AliasRecord r;
    r.Add("x", Value(1));
    EXPECT_EQ(r.Add("X", Value(2)), 0);  // Add finds the name through IndexOf
    // The qualified call reads the stored count directly: "X" created no second entry.
    EXPECT_EQ(r.ValueRecord::Size(), 1);
    // Indexing returns the stored 2 and not 99, so it does not pass through Get.
    EXPECT_EQ(r[0].GetInteger(), 2);

    r["X"] = 3;  // the name accessor finds it too
    EXPECT_EQ(r[0].GetInteger(), 3);
    const int addsBefore = r.adds;
    r["y"];  // and adds a new name through the virtual Add
    EXPECT_EQ(r.adds, addsBefore + 1);

    // Equality reads values through Get(int) and compares sizes through Size().
    ValueRecord plain;
    // The subclass record stores 3 and null under x and y but answers 99 for both, so it equals
    // this record only if equality reads through Get.
    plain.Add("p", Value(99));
    plain.Add("q", Value(99));
    EXPECT_TRUE(r == plain);
    // Now Size answers 1 against 2 in the plain record, although two entries are still stored.
    r.hidden = 1;
    EXPECT_FALSE(r == plain);
    // Names has Size() entries.
    EXPECT_EQ(r.Names(false), (Names{"x"}));
}

}  // namespace value_record_test
