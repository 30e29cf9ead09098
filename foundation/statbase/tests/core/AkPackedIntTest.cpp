/*
 * Checks how AkPackedInt folds a sequence of small integers into a few int storage units and
 * unfolds them again. A plan is a sequence size, a lower bound and one radix per position; Pack
 * subtracts the bound and uses the rest as mixed-radix digits, the first position varying fastest,
 * and Unpack reverses this. Neighbouring positions share a unit while the product of their radices
 * stays within a bound, so the plan fixes the unit count before values are packed. Most tests
 * build a plan, pack and unpack; others cover rejected plans, refused input, copying and the text
 * display.
 */
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkHashKey.h"
#include "statbase/core/AkPackedInt.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <vector>

namespace ak_packed_int_test {

using namespace ReVero_820;

TEST(AkPackedInt, SmallRadicesShareOneUnit) {
    AkPackedInt packer(3, 0, {3, 4, 5});
    EXPECT_EQ(packer.GetSeqSize(), 3);
    EXPECT_EQ(packer.GetNUnits(), 1);
    std::vector<int> packed;
    // The weights are 1, 3 and 3 * 4 = 12, so the top digits 2, 3, 4 give 2 + 9 + 48 = 59, one
    // less than the product 3 * 4 * 5 = 60.
    ASSERT_TRUE(packer.Pack({2, 3, 4}, packed, true));
    EXPECT_EQ(packed, std::vector<int>{2 + 3 * 3 + 4 * 12});
    std::vector<int> values;
    ASSERT_TRUE(packer.Unpack(values, packed));
    EXPECT_EQ(values, (std::vector<int>{2, 3, 4}));
}

TEST(AkPackedInt, LowerBoundIsSubtractedAndAddedBack) {
    AkPackedInt packer(3, 1, {3, 4, 5});
    std::vector<int> packed;
    // Subtracting the lower bound 1 leaves the digits 2, 3, 4, so the packed value is 59, the same
    // as for a plan starting at 0.
    ASSERT_TRUE(packer.Pack({3, 4, 5}, packed, true));
    EXPECT_EQ(packed, std::vector<int>{59});
    std::vector<int> values{7, 7, 7, 7};  // longer than the sequence: the tail stays
    ASSERT_TRUE(packer.Unpack(values, packed));
    EXPECT_EQ(values, (std::vector<int>{3, 4, 5, 7}));
}

TEST(AkPackedInt, ProductAboveTheBoundStartsANewUnit) {
    AkPackedInt packer(2, 0, {5000, 5000});  // 25e6 > 9377657
    EXPECT_EQ(packer.GetNUnits(), 2);
    std::vector<int> packed{1, 2, 3};  // resized to the unit count
    // With one position per unit each weight is 1, so the units hold the plain values.
    ASSERT_TRUE(packer.Pack({17, 4242}, packed, true));
    EXPECT_EQ(packed, (std::vector<int>{17, 4242}));
    std::vector<int> values;
    ASSERT_TRUE(packer.Unpack(values, packed));
    EXPECT_EQ(values, (std::vector<int>{17, 4242}));
}

TEST(AkPackedInt, MixedUnitsRoundTripBelowTheBound) {
    // 3000 * 3000 = 9e6 fits; * 2 does not; 20000000 alone exceeds the bound.
    const std::vector<int> radices{3000, 3000, 2, 7, 20000000, 11};
    AkPackedInt packer(6, -5, radices);
    // The units are {3000, 3000}, {2, 7}, {20000000} and {11}: 2 * 7 * 20000000 is over the bound,
    // so the large radix gets its own unit, and 11 cannot join it.
    EXPECT_EQ(packer.GetNUnits(), 4);
    // Each value is written as lower bound plus digit, so the digits expected in the units can be
    // read off directly.
    const std::vector<int> values{-5 + 2999, -5 + 1234, -5 + 1, -5 + 6, -5 + 19999999, -5 + 10};
    std::vector<int> packed;
    ASSERT_TRUE(packer.Pack(values, packed, true));
    ASSERT_EQ(packed.size(), 4u);
    EXPECT_EQ(packed[0], 2999 + 1234 * 3000);
    EXPECT_EQ(packed[1], 1 + 6 * 2);
    EXPECT_EQ(packed[2], 19999999);
    EXPECT_EQ(packed[3], 10);
    for (size_t u = 0; u < packed.size(); ++u) {
        // Unit 2 holds a single radix that is itself above the bound, so its value 19999999 cannot
        // pass this check.
        if (u != 2) {
            EXPECT_LT(packed[u], AkHashKey::GetElementUpperBound());
        }
    }
    std::vector<int> back;
    ASSERT_TRUE(packer.Unpack(back, packed));
    EXPECT_EQ(back, values);
}

TEST(AkPackedInt, RadicesOfOne) {
    // A radix of 1 leaves one possible value, the lower bound 4; the digit is 0 and the product
    // stays 1, so one unit carries nothing but that 0.
    AkPackedInt packer(3, 4, {1, 1, 1});
    EXPECT_EQ(packer.GetNUnits(), 1);
    std::vector<int> packed;
    ASSERT_TRUE(packer.Pack({4, 4, 4}, packed, true));
    EXPECT_EQ(packed, std::vector<int>{0});
    std::vector<int> values;
    ASSERT_TRUE(packer.Unpack(values, packed));
    EXPECT_EQ(values, (std::vector<int>{4, 4, 4}));
}

TEST(AkPackedInt, InvalidPlansLeaveAnEmptyPlan) {
    // One packer goes through the failing calls in turn, so each one must leave size 0 and not a
    // half-built plan.
    AkPackedInt packer;
    EXPECT_FALSE(packer.SetForSequence(3, 0, {3, 0, 5}));
    EXPECT_EQ(packer.GetSeqSize(), 0);
    // In an empty plan even position 0 is out of range, which GetNDiffVal answers with -1.
    EXPECT_EQ(packer.GetNDiffVal(0), -1);
    EXPECT_FALSE(packer.SetForSequence(3, 0, {3, 4}));  // too few radices
    EXPECT_EQ(packer.GetSeqSize(), 0);
    EXPECT_FALSE(packer.SetForSequence(0, 0, {3}));
    EXPECT_EQ(packer.GetSeqSize(), 0);
    EXPECT_FALSE(packer.SetForSequence(2, 0, {3, -1}));
    // A constructor cannot return false; a bad radix shows only as sequence size 0 and no units.
    AkPackedInt constructed(2, 0, {0, 4});
    EXPECT_EQ(constructed.GetSeqSize(), 0);
    EXPECT_EQ(constructed.GetNUnits(), 0);
    // A later valid plan replaces the failed one.
    EXPECT_TRUE(packer.SetForSequence(2, 0, {2, 9}));
    EXPECT_EQ(packer.GetSeqSize(), 2);
    EXPECT_EQ(packer.GetNDiffVal(1), 9);
    // Positions run from 0 to size - 1, so both 2 and -1 are outside this plan.
    EXPECT_EQ(packer.GetNDiffVal(2), -1);
    EXPECT_EQ(packer.GetNDiffVal(-1), -1);
}

TEST(AkPackedInt, CheckedPackRefusesOutOfRangeOrShortInput) {
    AkPackedInt packer(3, 2, {3, 4, 5});
    // The 42 is a marker: the three refused calls must neither resize nor overwrite the output.
    std::vector<int> packed{42};
    // Position 1 has radix 4 above the bound 2, so it takes 2 to 5 and the value 6 is one too
    // many.
    EXPECT_FALSE(packer.Pack({2, 2 + 4, 2}, packed, true));  // lower bound + radix
    EXPECT_FALSE(packer.Pack({1, 2, 2}, packed, true));      // below the lower bound
    EXPECT_FALSE(packer.Pack({2, 2}, packed, true));
    EXPECT_EQ(packed, std::vector<int>{42});
    // These are the largest accepted values, 2 + 3 - 1, 2 + 4 - 1 and 2 + 5 - 1.
    EXPECT_TRUE(packer.Pack({4, 5, 6}, packed, true));
}

TEST(AkPackedInt, UnpackNeedsEveryUnit) {
    AkPackedInt packer(2, 0, {5000, 5000});
    std::vector<int> values{8, 9};
    // The plan has two units and only one is given; Unpack fails before writing, so the old values
    // stay.
    EXPECT_FALSE(packer.Unpack(values, std::vector<int>{17}));
    EXPECT_EQ(values, (std::vector<int>{8, 9}));
}

TEST(AkPackedInt, CopiesArePlansOfTheirOwn) {
    AkPackedInt packer(3, 0, {3, 4, 5});
    AkPackedInt copy(packer);
    // Replanning the source must not reach the copy, which still packs with radices 3, 4, 5 and
    // gives 59.
    packer.SetForSequence(2, 0, {5000, 5000});
    EXPECT_EQ(copy.GetSeqSize(), 3);
    std::vector<int> packed;
    ASSERT_TRUE(copy.Pack({2, 3, 4}, packed, true));
    EXPECT_EQ(packed, std::vector<int>{59});
    // Assignment replaces the old one-unit plan with the source's two-unit plan.
    copy = packer;
    EXPECT_EQ(copy.GetNUnits(), 2);
}

TEST(AkPackedInt, Display) {
    std::ostringstream out;
    // The output stream is shared by the display functions, so it is redirected only around this
    // call and set back to std::cout before the local stream is destroyed.
    AkDisplay_820::SetOutStream(out);
    AkPackedInt(2, 0, {5000, 5000}).Display();
    AkDisplay_820::SetOutStream(std::cout);
    const std::string text = out.str();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("\nAkPackedInt display start\nThe sequence size = 2\nThe lower bound = 0\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nThe number of packed storage units = 2"), std::string::npos) << text;
    EXPECT_NE(text.find("The vector of products"), std::string::npos) << text;
    // The closing line is 24 characters long including its leading newline, and nothing may follow
    // it.
    EXPECT_EQ(text.substr(text.size() - 24), "\nAkPackedInt display end") << text;
}

}  // namespace ak_packed_int_test
