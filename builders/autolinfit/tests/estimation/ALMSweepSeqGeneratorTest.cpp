// The Gray-code toggle order of the best-subsets search: the materialised sequences, the
// positions mapped to effects by parameter count, and the on-the-fly toggle the searches use.

#include "autolinfit/estimation/ALMSweepSeqGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace AkALM_820 {
namespace alm_sweep_seq_generator_test {

// Checks the sweep generator in two ways: short sequences against literal lists, longer ones
// against properties that must hold for the whole walk. The sequence tests start from bare
// positions and then map them to effects through the order that OrderPositions gives. The split
// test uses that same order as its reference, since inner and outer must be its front and its
// tail. Output vectors are often reused or prefilled, so a call that left old content behind would
// fail.
TEST(ALMSweepSeqGenerator, ThreePositionsToggleInGrayCodeOrder) {
    std::vector<int> seq;
    EXPECT_EQ(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(3, seq), 3);
    EXPECT_EQ(seq, (std::vector<int>{0, 1, 0, 2, 0, 1, 0}));
    // One position: the single toggle 0, but the answer is 0 (below two positions).
    EXPECT_EQ(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(1, seq), 0);
    EXPECT_EQ(seq, std::vector<int>{0});
    // The vector still holds the 0 of the previous call, so the emptiness check below shows that
    // it is cleared.
    EXPECT_EQ(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(0, seq), 0);
    EXPECT_TRUE(seq.empty());
}

TEST(ALMSweepSeqGenerator, PositionsStandForEffectsByParameterCount) {
    // Parameter counts (3, 1, 2): position 0 is effect 1, position 1 effect 2, position 2 effect 0.
    std::vector<int> seq;
    ASSERT_TRUE(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(3, {3, 1, 2}, seq));
    // The position sequence 0, 1, 0, 2, 0, 1, 0 read through the order {1, 2, 0}.
    EXPECT_EQ(seq, (std::vector<int>{1, 2, 1, 0, 1, 2, 1}));
    // Listed effects of a larger table; equal counts keep effect order.
    ASSERT_TRUE(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence({1, 3, 4}, {9, 2, 9, 2, 1}, seq));
    // Counts are looked up by effect number, not by place in the list: effects 1, 3 and 4 have 2,
    // 2 and 1 parameters, giving the order 4, 1, 3.
    EXPECT_EQ(seq, (std::vector<int>{4, 1, 4, 3, 4, 1, 4}));
    std::vector<int> positions;
    ASSERT_TRUE(ALMSweepSeqGenerator::OrderPositions({0, 1, 2}, {3, 1, 2}, positions));
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 0}));
}

TEST(ALMSweepSeqGenerator, ParallelSplitTakesTheEffectsWithMostParametersAsOuter) {
    struct Case {
        const char* what;
        int nCandidates;
        int threads;
        int m;
    };
    // m = min(candidates / 2, integer part of log2(threads)).
    const Case cases[] = {
        {"4 threads, 12 candidates", 12, 4, 2}, {"5 threads", 12, 5, 2},  {"8 threads", 12, 8, 3},
        {"1 thread", 12, 1, 0},                 {"64 threads, 9 candidates", 9, 64, 4},
    };
    for (const Case& c : cases) {
        // Effect e has 1 + (e * 7) % 5 parameters: 1, 3, 5, 2, 4, 1, 3, 5, 2, 4, 1, 3.
        std::vector<int> counts, candidates;
        for (int e = 0; e < c.nCandidates; ++e) {
            counts.push_back(1 + (e * 7) % 5);
            candidates.push_back(e);
        }
        std::vector<int> inner, outer, ordered;
        // For 5 threads log2 is about 2.3, so m is 2; for 64 threads and 9 candidates the half, 4,
        // is below 6 and decides.
        EXPECT_EQ(ALMSweepSeqGenerator::SplitForTasks(candidates, counts, c.threads, inner, outer), c.m) << c.what;
        ASSERT_TRUE(ALMSweepSeqGenerator::OrderPositions(candidates, counts, ordered));
        // With m = 0 this range is empty and the inner list must be the whole order.
        EXPECT_EQ(outer, std::vector<int>(ordered.end() - c.m, ordered.end())) << c.what;
        EXPECT_EQ(inner, std::vector<int>(ordered.begin(), ordered.end() - c.m)) << c.what;
    }
    // 12 candidates, 4 threads: the outer effects are the two with five parameters.
    std::vector<int> inner, outer;
    ALMSweepSeqGenerator::SplitForTasks({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 3, 5, 2, 4, 1, 3, 5, 2, 4, 1, 3}, 4,
                                        inner, outer);
    EXPECT_EQ(outer, (std::vector<int>{2, 7}));
    // Effect 5 has no entry in a table of two counts. Both lists are still filled from the call
    // above, so the next checks prove that a refusal clears them.
    EXPECT_EQ(ALMSweepSeqGenerator::SplitForTasks({0, 5}, {1, 1}, 4, inner, outer), -1);
    EXPECT_TRUE(inner.empty());
    EXPECT_TRUE(outer.empty());
}

TEST(ALMSweepSeqGenerator, RefusalsEmptyTheSequence) {
    struct Case {
        const char* what;
        // A plain function pointer suffices because the lambdas capture nothing.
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
        // Prefilled so that an empty result can only come from the call clearing it.
        std::vector<int> seq{7, 7, 7};
        EXPECT_FALSE(c.make(seq)) << c.what;
        EXPECT_TRUE(seq.empty()) << c.what;
    }
    std::vector<int> seq{7};
    // A return of 0 alone is ambiguous, as one position also gives 0 but fills the sequence; the
    // emptiness check tells them apart.
    EXPECT_EQ(ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(ALMSweepSeqGenerator::kMaxMaterialisedPositions + 1, seq), 0);
    EXPECT_TRUE(seq.empty());
}

TEST(ALMSweepSeqGenerator, OnTheFlyToggleEqualsTheSequenceAndVisitsEveryState) {
    for (int m = 1; m <= 16; ++m) {
        std::vector<int> seq;
        ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(m, seq);
        const std::uint64_t steps = ALMSweepSeqGenerator::StepCount(m);
        // Must stop the test on a mismatch, because the loop below indexes the sequence up to this
        // count.
        ASSERT_EQ(steps, seq.size()) << "m = " << m;
        std::uint32_t state = 0;
        // The starting state counts as visited, since the steps record only the states they lead
        // to.
        std::set<std::uint32_t> seen{state};
        for (std::uint64_t j = 0; j < steps; ++j) {
            const int position = ALMSweepSeqGenerator::TogglePosition(j);
            ASSERT_EQ(position, seq[static_cast<std::size_t>(j)]) << "m = " << m << ", step " << j;
            // One bit flips per step; for m = 2 the states run 0, 1, 3, 2.
            state ^= 1u << position;
            seen.insert(state);
        }
        // There are 2^m - 1 steps plus the start, so reaching 2^m distinct states also means that
        // none is visited twice.
        EXPECT_EQ(seen.size(), std::size_t{1} << m) << "m = " << m;
    }
    // 64-bit counters: the last step of 40 positions toggles the last position, once.
    EXPECT_EQ(ALMSweepSeqGenerator::StepCount(40), (std::uint64_t{1} << 40) - 1);
    // Steps count from 0: j + 1 = 2^39 has 39 trailing zero bits, which is the position toggled.
    EXPECT_EQ(ALMSweepSeqGenerator::TogglePosition((std::uint64_t{1} << 39) - 1), 39);
    EXPECT_EQ(ALMSweepSeqGenerator::StepCount(0), 0u);
    EXPECT_EQ(ALMSweepSeqGenerator::StepCount(ALMSweepSeqGenerator::kMaxPositions + 1), 0u);
}

}  // namespace alm_sweep_seq_generator_test
} // namespace AkALM_820
