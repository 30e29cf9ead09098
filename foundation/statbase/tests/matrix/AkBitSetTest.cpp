/*
 * Checks AkBitSet, a resizable row of flags, through its queries, ordering, writes, set operations
 * and printed form. Most expected sets are written out with Bits and compared with ==, which takes
 * the length into account as well as the flags. Invalid positions and ranges are reported through
 * the return value, and the tests then confirm that the set is unchanged.
 */
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkDisplay.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace ak_bit_set_test {

using ReVero_820::AkBitSet;

// Lets a test write a set as a braced list, with position 0 on the left.
AkBitSet Bits(std::vector<bool> v) {
    return AkBitSet(v);
}

TEST(AkBitSet, ConstructionAndQueries) {
    AkBitSet neg(-3);
    EXPECT_EQ(neg.Size(), 0);
    EXPECT_FALSE(neg.IsIn(0));
    AkBitSet four(4);
    EXPECT_EQ(four.Size(), 4);
    EXPECT_EQ(four.InSet(), 0);

    AkBitSet b = Bits({true, false, true, true, false});
    EXPECT_TRUE(b.IsIn(0));
    EXPECT_FALSE(b.IsIn(1));
    EXPECT_FALSE(b.IsIn(-1));
    EXPECT_FALSE(b.IsIn(5));
    EXPECT_EQ(b.InSet(), 3);
    // InRange takes two inclusive ends: positions 1 to 3 hold f, t, t, which gives 2. Reversed or
    // outlying ends give -1, not 0.
    EXPECT_EQ(b.InRange(1, 3), 2);
    EXPECT_EQ(b.InRange(2, 1), -1);
    EXPECT_EQ(b.InRange(0, b.Size()), -1);
    EXPECT_EQ(b.InRange(-1, 2), -1);
    // InRangeS takes a start and a count instead: three flags from position 2 are t, t, f. The
    // start may equal the size when the count is 0, but 3 + 3 runs past 5 and is refused.
    EXPECT_EQ(b.InRangeS(2, 3), 2);
    EXPECT_EQ(b.InRangeS(b.Size(), 0), 0);
    EXPECT_EQ(b.InRangeS(b.Size() + 1, 0), -1);
    EXPECT_EQ(b.InRangeS(3, 3), -1);
    EXPECT_EQ(b.InRangeS(-1, 1), -1);
    EXPECT_EQ(b.InRangeS(0, -1), -1);

    AkBitSet copy(b);
    EXPECT_TRUE(copy == b);
    copy.Set(1, true);
    EXPECT_FALSE(copy == b);
    EXPECT_FALSE(Bits({true}) == Bits({true, false}));
}

TEST(AkBitSet, Order) {
    // Sets order like words, with false before true and a prefix before anything longer. The first
    // difference decides, so length matters only when one set is a prefix of the other.
    EXPECT_TRUE(Bits({false, true}) < Bits({false, true, false}));
    EXPECT_FALSE(Bits({false, true, false}) < Bits({false, true}));
    EXPECT_TRUE(Bits({false, true, true}) < Bits({true}));
    EXPECT_FALSE(Bits({true}) < Bits({false, true, true}));
    EXPECT_FALSE(Bits({true, false}) < Bits({true, false}));
    EXPECT_TRUE(AkBitSet() < Bits({false}));
}

TEST(AkBitSet, IsNewFalseAndSubset) {
    AkBitSet a = Bits({false, true, true});
    EXPECT_FALSE(a.IsNewFalse(Bits({false, true, true}), 3));
    // The answer is true when a flag set in a is clear in the argument, here at position 1.
    // Position 0 goes the other way and does not count.
    EXPECT_TRUE(a.IsNewFalse(Bits({true, false, true}), 3));
    EXPECT_FALSE(a.IsNewFalse(Bits({true, false, true}), 1)); // only position 0 looked at
    EXPECT_TRUE(a.IsNewFalse(Bits({false, true}), 10));        // position 2 is clear in a short set

    // The bounds are clamped to the set, unlike in InRange, where the same ends would give -1.
    AkBitSet s = a.GetSubset(-5, 100);
    EXPECT_TRUE(s == a);
    EXPECT_EQ(a.GetSubset(2, 1).Size(), 0);
    EXPECT_TRUE(a.GetSubset(1, 1) == Bits({true}));
    EXPECT_EQ(a.GetSubset(5, 9).Size(), 0);
}

TEST(AkBitSet, WritesOutOfRangeChangeNothing) {
    AkBitSet b(5);
    EXPECT_FALSE(b.Set(5, true));
    EXPECT_FALSE(b.Set(-1, true));
    EXPECT_TRUE(b.Set(4, true));
    EXPECT_FALSE(b.SetRange(3, 5, true));
    EXPECT_FALSE(b.SetRange(3, 2, true));
    EXPECT_TRUE(b.SetRange(0, 1, true));
    EXPECT_TRUE(b == Bits({true, true, false, false, true}));

    AkBitSet c(5);
    // Position 0 is valid but 7 is not, and 0 must stay clear: the whole list has to be checked
    // before the first write.
    EXPECT_FALSE(c.SetSubset({0, 7}, true));
    EXPECT_FALSE(c.IsIn(0));
    EXPECT_FALSE(c.SetSubset({-1}, true));
    EXPECT_TRUE(c.SetSubset({}, true));
    EXPECT_EQ(c.InSet(), 0);
    EXPECT_TRUE(c.SetSubset({1, 3}, true));
    EXPECT_TRUE(c == Bits({false, true, false, true, false}));
    // Assigning a vector replaces the size too, here from 5 to 1.
    EXPECT_TRUE(c.Set(std::vector<bool>{true}));
    EXPECT_EQ(c.Size(), 1);
}

TEST(AkBitSet, ResizeSetsEveryFlag) {
    AkBitSet b = Bits({true, false, true, false, false, true});
    // The surviving flags are overwritten as well: position 1 was clear, yet all four are set
    // afterwards.
    b.Resize(4, true);
    EXPECT_EQ(b.Size(), 4);
    EXPECT_EQ(b.InSet(), 4);
    b.Resize(7, false);
    EXPECT_EQ(b.Size(), 7);
    EXPECT_EQ(b.InSet(), 0);
    b.Resize(0, true);
    EXPECT_EQ(b.Size(), 0);

    AkBitSet c = Bits({true, false, true});
    c.Negate();
    EXPECT_TRUE(c == Bits({false, true, false}));
    c.Clear();
    EXPECT_TRUE(c == Bits({false, false, false}));
    // Append returns the new size, so the added flag sits at that value minus 1.
    EXPECT_EQ(c.Append(true), 4);
    EXPECT_TRUE(c.IsIn(3));
}

TEST(AkBitSet, Duplicate) {
    AkBitSet b = Bits({true, false});
    // The argument counts the copies added, not the total: 2 flags times (1 + 2) gives 6.
    EXPECT_TRUE(b.Duplicate(2));
    EXPECT_TRUE(b == Bits({true, false, true, false, true, false}));
    EXPECT_TRUE(b.Duplicate(0));
    EXPECT_EQ(b.Size(), 6);
    EXPECT_FALSE(b.Duplicate(-1));
    EXPECT_EQ(b.Size(), 6);
    AkBitSet e;
    EXPECT_TRUE(e.Duplicate(3));
    EXPECT_EQ(e.Size(), 0);
}

TEST(AkBitSet, AndOrOverCommonLength) {
    AkBitSet a = Bits({true, true, false, true, true});
    AkBitSet b = Bits({true, false, false});
    AkBitSet r(9);
    // The result takes the shorter operand's length, 3, whatever size it had before.
    r.DoAND(a, b);
    EXPECT_TRUE(r == Bits({true, false, false}));
    r.DoOR(a, b);
    EXPECT_TRUE(r == Bits({true, true, false}));
    // This set as an operand.
    AkBitSet self = Bits({true, false, true, true});
    self.DoOR(self, Bits({false, true, false, false, true}));
    EXPECT_TRUE(self == Bits({true, true, true, true}));
    // The result is also an operand and shrinks from 4 to 3. Calling Resize first would overwrite
    // every flag, so the operand would be lost before it was read.
    self.DoAND(Bits({false, true, true}), self);
    EXPECT_TRUE(self == Bits({false, true, true}));
}

TEST(AkBitSet, Display) {
    std::ostringstream out;
    // The output stream is shared state, and the replacement is a local object, so the old one has
    // to be put back before this test returns.
    std::ostream* saved = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    Bits({true, false, true}).Display();
    AkDisplay_820::SetOutStream(*saved);
    EXPECT_EQ(out.str(), "\nAkBitSet display start\nfbVec (size = 3)\n  t f t\nAkBitSet display end");
}

}  // namespace ak_bit_set_test
