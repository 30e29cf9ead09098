// The Gray-code toggle order of the best-subsets search: the materialised sequences, the
// positions mapped to effects by parameter count, and the on-the-fly toggle the searches use.

#include "autolinfit/estimation/ALMSweepSeqGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace AkALM_820 {
namespace {

TEST(ALMSweepSeqGenerator, ThreePositionsToggleInGrayCodeOrder) {
    std::vector<int> seq;
    EXPECT_EQ(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(3, seq), 3);
    EXPECT_EQ(seq, (std::vector<int>{0, 1, 0, 2, 0, 1, 0}));
    // One position: the single toggle 0, but the answer is 0 (below two positions).
    EXPECT_EQ(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(1, seq), 0);
    EXPECT_EQ(seq, std::vector<int>{0});
    EXPECT_EQ(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(0, seq), 0);
    EXPECT_TRUE(seq.empty());
}

TEST(ALMSweepSeqGenerator, PositionsStandForEffectsByParameterCount) {
    // Parameter counts (3, 1, 2): position 0 is effect 1, position 1 effect 2, position 2 effect 0.
    std::vector<int> seq;
    ASSERT_TRUE(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(3, {3, 1, 2}, seq));
    EXPECT_EQ(seq, (std::vector<int>{1, 2, 1, 0, 1, 2, 1}));
    // Listed effects of a larger table; equal counts keep effect order.
    ASSERT_TRUE(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence({1, 3, 4}, {9, 2, 9, 2, 1}, seq));
    EXPECT_EQ(seq, (std::vector<int>{4, 1, 4, 3, 4, 1, 4}));
    std::vector<int> positions;
    ASSERT_TRUE(ALMSweepSeqGenerator::OrderPositions({0, 1, 2}, {3, 1, 2}, positions));
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 0}));
}

TEST(ALMSweepSeqGenerator, RefusalsEmptyTheSequence) {
    struct Case {
        const char* what;
        bool (*make)(std::vector<int>&);
    };
    const Case cases[] = {
        {"m = 0", [](std::vector<int>& s) { return ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(0, {1}, s); }},
        {"fewer counts than effects",
         [](std::vector<int>& s) { return ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(3, {1, 1}, s); }},
        {"empty effect list",
         [](std::vector<int>& s) { return ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence({}, {1, 1}, s); }},
        {"last effect beyond the table",
         [](std::vector<int>& s) { return ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence({0, 2}, {1, 1}, s); }},
    };
    for (const Case& c : cases) {
        std::vector<int> seq{7, 7, 7};
        EXPECT_FALSE(c.make(seq)) << c.what;
        EXPECT_TRUE(seq.empty()) << c.what;
    }
    std::vector<int> seq{7};
    EXPECT_EQ(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(ALMSweepSeqGenerator::kMaxMaterialisedPositions + 1, seq), 0);
    EXPECT_TRUE(seq.empty());
}

TEST(ALMSweepSeqGenerator, OnTheFlyToggleEqualsTheSequenceAndVisitsEveryState) {
    for (int m = 1; m <= 16; ++m) {
        std::vector<int> seq;
        ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(m, seq);
        const std::uint64_t steps = ALMSweepSeqGenerator::StepCount(m);
        ASSERT_EQ(steps, seq.size()) << "m = " << m;
        std::uint32_t state = 0;
        std::set<std::uint32_t> seen{state};
        for (std::uint64_t j = 0; j < steps; ++j) {
            const int position = ALMSweepSeqGenerator::TogglePosition(j);
            ASSERT_EQ(position, seq[static_cast<std::size_t>(j)]) << "m = " << m << ", step " << j;
            state ^= 1u << position;
            seen.insert(state);
        }
        EXPECT_EQ(seen.size(), std::size_t{1} << m) << "m = " << m;
    }
    // 64-bit counters: the last step of 40 positions toggles the last position, once.
    EXPECT_EQ(ALMSweepSeqGenerator::StepCount(40), (std::uint64_t{1} << 40) - 1);
    EXPECT_EQ(ALMSweepSeqGenerator::TogglePosition((std::uint64_t{1} << 39) - 1), 39);
    EXPECT_EQ(ALMSweepSeqGenerator::StepCount(0), 0u);
    EXPECT_EQ(ALMSweepSeqGenerator::StepCount(ALMSweepSeqGenerator::kMaxPositions + 1), 0u);
}

} // namespace
} // namespace AkALM_820
