#ifndef AUTOLINFIT_ALMSWEEPSEQGENERATOR_H
#define AUTOLINFIT_ALMSWEEPSEQGENERATOR_H

#include <cstdint>
#include <vector>

namespace AkALM_820 {

/// The order in which the best-subsets search toggles effects: a binary-reflected Gray code
/// over m positions. Step j (counting from 0) toggles position ctz(j + 1), the number of
/// trailing zero bits of j + 1 (0, 1, 0, 2, 0, 1, 0, 3, ...), so that 2^m - 1 single toggles
/// visit, from any starting state, every one of the 2^m in-or-out states exactly once. The
/// positions stand for effects ordered by parameter count, then effect index: the effect with
/// the fewest parameters is toggled at every other step, the one with the most only once.
///
/// The searches compute the toggle of each step on the fly (TogglePosition over a 64-bit step
/// counter) and never hold the sequence; the materialised forms are for tests and small m.
class ALMSweepSeqGenerator {
public:
    /// The most positions a materialised sequence is made for (2^30 - 1 entries).
    static constexpr int kMaxMaterialisedPositions = 30;
    /// The most positions an on-the-fly enumeration counts steps for (StepCount).
    static constexpr int kMaxPositions = 63;

    /// seq becomes the 2^m - 1 positions to toggle; answers m when m >= 2, else 0 (m = 1
    /// gives the one entry 0, m <= 0 an empty seq). Above kMaxMaterialisedPositions seq is
    /// emptied and the answer is 0.
    static int GenerateBestSubsetSweepSequence(int m, std::vector<int>& seq);
    /// The sequence for effects 0 .. m - 1, each position replaced by its effect (see the class
    /// comment). False with seq emptied when m < 1, paramCounts has fewer than m entries or m
    /// is above kMaxMaterialisedPositions.
    static bool GenerateBestSubsetSweepSequence(int m, const std::vector<int>& paramCounts, std::vector<int>& seq);
    /// The sequence for the listed effects. False with seq emptied when the list is empty, its
    /// last entry is not below the size of paramCounts, or it is longer than
    /// kMaxMaterialisedPositions.
    static bool GenerateBestSubsetSweepSequence(const std::vector<int>& effects, const std::vector<int>& paramCounts,
                                                std::vector<int>& seq);

    /// positions becomes the listed effects stable-sorted by (parameter count, effect index):
    /// entry k is the effect that position k of the sequence stands for. False with positions
    /// emptied when an effect is negative or not below the size of paramCounts.
    static bool OrderPositions(const std::vector<int>& effects, const std::vector<int>& paramCounts,
                               std::vector<int>& positions);
    /// The split of a parallel search over the candidates into 2^m tasks, m = min(number of
    /// candidates / 2, integer part of log2(threadCount)) (0 for fewer than 2 threads): the
    /// candidates ordered as OrderPositions orders them; the last m (the most parameters) are
    /// outer, toggled between the creation of the tasks, the others inner, the position list
    /// of every task. Answers m; -1 with both lists emptied when OrderPositions refuses.
    static int SplitForTasks(const std::vector<int>& candidates, const std::vector<int>& paramCounts, int threadCount,
                             std::vector<int>& inner, std::vector<int>& outer);
    /// The position toggled at step j: the number of trailing zero bits of j + 1 (0 .. 63;
    /// 64 for the step 2^64 - 1, beyond every enumeration).
    static int TogglePosition(std::uint64_t step) {
        const std::uint64_t v = step + 1;
        return v == 0 ? 64 : __builtin_ctzll(v); // j + 1 = 2^64 wraps to 0
    }
    /// 2^m - 1, the number of steps over m positions; 0 for m outside 1 .. kMaxPositions.
    static std::uint64_t StepCount(int m);
};

} // namespace AkALM_820

#endif
