/*
 * Prepares the order in which a best-subset search toggles effects in and out of the model.
 * Effects are first ranked by parameter count, then a sequence of positions is generated and
 * mapped back to effect indices; SplitForTasks uses the same ranking to divide the effects between
 * tasks. Output vectors are cleared on entry, so a failed call leaves them empty.
 */
#include "autolinfit/estimation/ALMSweepSeqGenerator.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace AkALM_820 {

// Returns the number of effects moved to outer, or -1 for a bad effect index. The ranking is
// ascending, so outer takes the effects with the most parameters.
int ALMSweepSeqGenerator::SplitForTasks(const std::vector<int>& candidates, const std::vector<int>& paramCounts,
                                        int threadCount, std::vector<int>& inner, std::vector<int>& outer) {
    outer.clear();
    if (!OrderPositions(candidates, paramCounts, inner))
        return -1;
    // Floor of the base 2 logarithm: 6 threads give 2, and 1 or fewer give 0.
    int log2Threads = 0;
    for (int t = threadCount; t > 1; t >>= 1)
        ++log2Threads;
    // At most half of the candidates go to outer: 5 candidates and 6 threads give min(2, 2) = 2,
    // leaving 3 in inner.
    const int m = std::min(static_cast<int>(candidates.size() / 2), log2Threads);
    outer.assign(inner.end() - m, inner.end());
    inner.resize(inner.size() - static_cast<std::size_t>(m));
    return m;
}

std::uint64_t ALMSweepSeqGenerator::StepCount(int m) {
    if (m < 1 || m > kMaxPositions)
        return 0;
    // Counts the non-empty subsets: 3 positions give 7 steps. The 64-bit one keeps the shift from
    // overflowing an int.
    return (std::uint64_t{1} << m) - 1;
}

int ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(int m, std::vector<int>& seq) {
    seq.clear();
    if (m < 1 || m > kMaxMaterialisedPositions)
        return 0;
    const std::uint64_t steps = StepCount(m);
    seq.resize(static_cast<std::size_t>(steps));
    for (std::uint64_t j = 0; j < steps; ++j)
        seq[static_cast<std::size_t>(j)] = TogglePosition(j);
    // One position still fills one entry of seq although the result is 0.
    return m >= 2 ? m : 0;
}

bool ALMSweepSeqGenerator::OrderPositions(const std::vector<int>& effects, const std::vector<int>& paramCounts,
                                          std::vector<int>& positions) {
    positions.clear();
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(effects.size());
    for (int e : effects) {
        if (e < 0 || static_cast<std::size_t>(e) >= paramCounts.size())
            return false;
        pairs.emplace_back(paramCounts[static_cast<std::size_t>(e)], e);
    }
    // Pairs compare by count, then by index: counts {3, 1, 1} for effects 0, 1, 2 give the order
    // 1, 2, 0.
    std::stable_sort(pairs.begin(), pairs.end());
    positions.reserve(pairs.size());
    for (const std::pair<int, int>& pc : pairs)
        positions.push_back(pc.second);
    return true;
}

bool ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(int m, const std::vector<int>& paramCounts,
                                                           std::vector<int>& seq) {
    seq.clear();
    if (m < 1 || paramCounts.size() < static_cast<std::size_t>(m))
        return false;
    std::vector<int> effects(static_cast<std::size_t>(m));
    for (int e = 0; e < m; ++e)
        effects[static_cast<std::size_t>(e)] = e;
    return GenerateBestSubsetSweepSequence(effects, paramCounts, seq);
}

bool ALMSweepSeqGenerator::GenerateBestSubsetSweepSequence(const std::vector<int>& effects,
                                                           const std::vector<int>& paramCounts,
                                                           std::vector<int>& seq) {
    seq.clear();
    // Only the last effect is checked here; OrderPositions checks the rest.
    if (effects.empty() || effects.back() < 0 || static_cast<std::size_t>(effects.back()) >= paramCounts.size() ||
        effects.size() > static_cast<std::size_t>(kMaxMaterialisedPositions))
        return false;
    std::vector<int> positions;
    if (!OrderPositions(effects, paramCounts, positions))
        return false;
    GenerateBestSubsetSweepSequence(static_cast<int>(positions.size()), seq);
    for (int& s : seq)
        s = positions[static_cast<std::size_t>(s)];
    return true;
}

} // namespace AkALM_820
