// The memory a categorical summary takes grows with its target's number of categories, not with
// their square: the bytes it asks for are counted by the test binary's operator new.
#include "knnfit/model/KNNPredictionSummary.h"

#include "ArmedAllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace knn_summary_memory_test {

using KNN_800::KNNCatPredictionSummary;
using KNN_800::KNNMinKValues;

TEST(KNNSummaryMemory, GrowsWithTheCategoriesNotTheirSquare) {
    // 200 training rows spread over the categories; each row's three nearest neighbours are
    // itself and the two rows after it. A table of categories x categories counts took 64 MB
    // at 4,000 categories.
    constexpr int kRows = 200;
    for (const int categories : {1000, 4000, 16000}) {
        std::vector<double> targets(kRows);
        std::vector<const double*> rows;
        for (int r = 0; r < kRows; ++r) {
            targets[static_cast<size_t>(r)] = static_cast<double>(r) * categories / kRows;
            rows.push_back(&targets[static_cast<size_t>(r)]);
        }
        const std::vector<int> counts(static_cast<size_t>(categories), 1);
        KNNMinKValues neighbours(3);
        unsigned long long allocated = 0;
        {
            AllocationCounting::ArmedCounter counter;
            KNNCatPredictionSummary summary(0, 1, &counts, rows);
            for (int pass = 0; pass < 2; ++pass) {
                for (int r = 0; r < kRows; ++r) {
                    for (int k = 0; k < 3; ++k) neighbours.GetNodes()[static_cast<size_t>(k)] = {double(k), (r + k) % kRows};
                    neighbours.SetActiveNum(3);
                    summary.PredictForEachK(&targets[static_cast<size_t>(r)], neighbours);
                }
                summary.Clear();
            }
            allocated = counter.Bytes();
        }
        ASSERT_LT(allocated, 64ULL * categories + (1ULL << 16)) << categories << " categories";
    }
}

TEST(KNNSummaryMemory, TheConfusionMatrixCountsEachRecordOnce) {
    // Rows 0 and 3 are their own nearest neighbour, rows 1 and 2 have row 3: observed 0, 1, 1, 2
    // are predicted 0, 2, 2, 2, in each of two passes with a Clear between them.
    std::vector<double> targets{0, 1, 1, 2};
    std::vector<const double*> rows;
    for (const double& t : targets) rows.push_back(&t);
    const std::vector<int> counts{1, 2, 1};
    KNNCatPredictionSummary summary(0, 1, &counts, rows);
    KNNMinKValues neighbours(1);
    const int nearest[] = {0, 3, 3, 3};
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < 4; ++r) {
            neighbours.GetNodes()[0] = {0.0, nearest[r]};
            neighbours.SetActiveNum(1);
            summary.PredictForEachK(&targets[static_cast<size_t>(r)], neighbours);
        }
        std::vector<std::vector<int>> confusion;
        summary.GetConfusionMatrix(confusion);
        EXPECT_EQ(confusion, (std::vector<std::vector<int>>{{1, 0, 0}, {0, 0, 2}, {0, 0, 1}})) << "pass " << pass;
        summary.Clear();
    }
    std::vector<std::vector<int>> cleared;
    summary.GetConfusionMatrix(cleared);
    EXPECT_EQ(cleared, (std::vector<std::vector<int>>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
}

} // namespace knn_summary_memory_test
