/*
 * Checks AkCombinations, which steps through the combinations of values from several lists as an
 * odometer does. Set takes the lists and the varying positions and refuses unusable ones. Next
 * then writes one combination per call until it returns false, and Reset starts the sequence
 * again.
 */
#include "lsqcore/AkCombinations.h"

#include <gtest/gtest.h>

#include <vector>

namespace ReVero_820 {
namespace ak_combinations_test {

// The fill value -7 occurs in none of the lists, so a position that Next leaves alone can be
// recognised in the result.
std::vector<std::vector<int>> Collect(AkCombinations& c, int width) {
    std::vector<std::vector<int>> out;
    std::vector<int> values(width, -7);
    while (c.Next(values))
        out.push_back(values);
    return out;
}

TEST(AkCombinationsTest, OdometerWithTheLastPositionFastest) {
    const std::vector<std::vector<int>> lists = {{10, 20}, {1, 2, 3}};
    std::vector<int> vary = {0, 1};
    AkCombinations c;
    ASSERT_TRUE(c.Set(&lists, vary));
    EXPECT_DOUBLE_EQ(c.GetNCombinations(), 6.0);
    const std::vector<std::vector<int>> expected = {{10, 1}, {10, 2}, {10, 3}, {20, 1}, {20, 2}, {20, 3}};
    EXPECT_EQ(Collect(c, 2), expected);
    std::vector<int> values(2, 0);
    EXPECT_FALSE(c.Next(values)); // stays exhausted
    c.Reset();
    EXPECT_EQ(Collect(c, 2), expected);
}

TEST(AkCombinationsTest, OnlyTheVaryingPositionsAreWritten) {
    const std::vector<std::vector<int>> lists = {{1, 2}, {5}, {7, 8}};
    std::vector<int> vary = {2, 0};
    std::vector<int> exclude = {0};
    AkCombinations c;
    ASSERT_TRUE(c.Set(&lists, vary, exclude));
    // Position 0 is excluded and position 1 is not listed as varying, so only position 2 runs
    // through 7 and 8.
    EXPECT_EQ(Collect(c, 3), (std::vector<std::vector<int>>{{-7, -7, 7}, {-7, -7, 8}}));
}

TEST(AkCombinationsTest, CountsAndTheEmptyCombination) {
    const std::vector<std::vector<int>> lists = {{1, 2}, {1, 2, 3}, {1, 2, 3, 4}};
    std::vector<int> all = {0, 1, 2};
    AkCombinations c;
    ASSERT_TRUE(c.Set(&lists, all));
    EXPECT_DOUBLE_EQ(c.GetNCombinations(), 24.0);
    EXPECT_EQ(Collect(c, 3).size(), 24u);

    // No varying position still means one combination, as an empty product is 1, so Next succeeds
    // exactly once.
    std::vector<int> none;
    ASSERT_TRUE(c.Set(&lists, none));
    EXPECT_DOUBLE_EQ(c.GetNCombinations(), 1.0);
    std::vector<int> values(3, 0);
    EXPECT_TRUE(c.Next(values));
    EXPECT_FALSE(c.Next(values));
}

TEST(AkCombinationsTest, SetRefusesBadPositionsAndEmptyVaryingLists) {
    const std::vector<std::vector<int>> lists = {{1, 2}, {}};
    AkCombinations c;
    std::vector<int> beyond = {2};
    EXPECT_FALSE(c.Set(&lists, beyond));
    std::vector<int> negative = {-1};
    EXPECT_FALSE(c.Set(&lists, negative));
    std::vector<int> emptyList = {1};
    EXPECT_FALSE(c.Set(&lists, emptyList));
    std::vector<int> excluded = {1};
    // The empty list no longer matters once its position is excluded.
    EXPECT_TRUE(c.Set(&lists, emptyList, excluded));
    std::vector<int> first = {0};
    EXPECT_FALSE(c.Set(nullptr, first));
}

TEST(AkCombinationsTest, TooShortValueVectorIsNotWrittenPast) {
    const std::vector<std::vector<int>> lists = {{1, 2}, {3, 4}};
    std::vector<int> vary = {0, 1};
    AkCombinations c;
    ASSERT_TRUE(c.Set(&lists, vary));
    std::vector<int> values(1, 0);
    // Next fails for want of a second position, yet the first has already been written.
    EXPECT_FALSE(c.Next(values));
    EXPECT_EQ(values[0], 1);
}

}  // namespace ak_combinations_test
} // namespace ReVero_820
