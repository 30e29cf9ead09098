// The vote, its tie rules and probabilities, the per-k predictions, the mean and the median,
// the errors, and the prediction pass of the choice of K when a fold leaves fewer rows than K.
#include "knnfit/model/KNNPredictionFactory.h"
#include "knnfit/model/KNNPredictionSummary.h"

#include "KNNModelFixture.h"

#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <limits>

namespace knn_prediction_summary_test {

using KNN_800::KNNCatPredictionSummary;
using KNN_800::KNNContPredictionSummary;
using KNN_800::KNNMinKValues;
using namespace knntest;

// Training rows of one field (the target at column 0), and a list naming rows 0.. in order.
struct Targets {
    explicit Targets(std::vector<double> values) : fvValues(std::move(values)) {
        for (const double& v : fvValues) rows.push_back(&v);
    }
    KNNMinKValues Neighbours() const {
        KNNMinKValues list(static_cast<int>(fvValues.size()));
        for (size_t i = 0; i < fvValues.size(); ++i) list.GetNodes()[i] = {double(i), static_cast<int>(i)};
        list.SetActiveNum(static_cast<int>(fvValues.size()));
        return list;
    }
    std::vector<double> fvValues;
    std::vector<const double*> rows;
};

TEST(KNNPredictionSummary, TheVoteAndItsTies) {
    const struct {
        std::vector<double> neighbours;
        std::vector<int> trainingCounts;
        int expectedClass;
        std::vector<double> probabilities;
    } cases[] = {
        // 0 and 2 tie with two votes; 0 has the larger training count.
        {{2, 0, 2, 0, 1}, {10, 10, 5}, 0, {3.0 / 8, 2.0 / 8, 3.0 / 8}},
        // 0 and 2 tie; 2 has the larger training count.
        {{2, 0, 2, 0, 1}, {5, 10, 10}, 2, {3.0 / 8, 2.0 / 8, 3.0 / 8}},
        // Equal training counts: the lowest code.
        {{2, 1, 2, 1}, {4, 7, 7}, 1, {1.0 / 7, 3.0 / 7, 3.0 / 7}},
        {{1, 1, 0}, {9, 1, 1}, 1, {2.0 / 6, 3.0 / 6, 1.0 / 6}},
    };
    for (const auto& c : cases) {
        Targets t(c.neighbours);
        KNNCatPredictionSummary summary(0, 1, &c.trainingCounts, t.rows);
        KNNMinKValues list = t.Neighbours();
        const std::vector<double>& p = *summary.Predict(nullptr, list);
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ(p[3], c.expectedClass);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(p[i], c.probabilities[i]);
    }
}

TEST(KNNPredictionSummary, PerKClassesAndOnlyThatCountsIntoTheConfusionMatrix) {
    const std::vector<int> counts{3, 3};
    Targets t({1, 0, 0});
    KNNCatPredictionSummary summary(0, 1, &counts, t.rows);
    KNNMinKValues list = t.Neighbours();
    const double observed = 1.0;
    const std::vector<double> p = *summary.PredictForEachK(&observed, list);
    // Two probabilities, then the class of the nearest 1, 2 (a tie of equal counts: 0) and 3.
    EXPECT_EQ(p, (std::vector<double>{3.0 / 5, 2.0 / 5, 1, 0, 0}));
    EXPECT_EQ(list.GetActiveNum(), 3);
    summary.Predict(&observed, list);
    std::vector<std::vector<int>> confusion;
    summary.GetConfusionMatrix(confusion);
    EXPECT_EQ(confusion, (std::vector<std::vector<int>>{{0, 0}, {1, 0}}));
    // A hit counts 1; the final error divides by all training rows (3).
    double hits = 0.0;
    EXPECT_TRUE(summary.AccumulateError(&observed, {0.5, 0.5, 1.0}, hits).IsOK());
    EXPECT_EQ(hits, 1.0);
    EXPECT_DOUBLE_EQ(summary.GetFinalError(hits), 2.0 / 3);
}

TEST(KNNPredictionSummary, MeanMedianAndTheGuardedSquare) {
    Targets t({1, 9, 3, 5});
    KNNContPredictionSummary mean(0, 1, KNNConst_800::Mean, t.rows);
    KNNContPredictionSummary median(0, 1, KNNConst_800::Median, t.rows);
    KNNMinKValues list = t.Neighbours();
    EXPECT_EQ(*mean.PredictForEachK(nullptr, list), (std::vector<double>{1, 5, 13.0 / 3, 4.5}));
    EXPECT_EQ(*median.PredictForEachK(nullptr, list), (std::vector<double>{1, 5, 3, 4}));
    EXPECT_EQ(list.GetActiveNum(), 4);
    double sse = 0.0;
    const double observed = 2.0;
    EXPECT_TRUE(mean.AccumulateError(&observed, {4.5}, sse).IsOK());
    EXPECT_EQ(sse, 6.25);
    const double huge = 1e300;
    EXPECT_EQ(mean.AccumulateError(&huge, {-1e300}, sse).GetErrorCode(), 200059);
    EXPECT_EQ(sse, 6.25);
}

// Four training rows in two folds; leaving out a fold leaves fewer rows than K = 3.
TEST(KNNPredictionSummary, AFoldLeftOutOfASmallSetPredictsFromTheRowsFound) {
    const std::vector<int> counts{2, 2};
    // Columns: target, fold.
    const std::vector<std::vector<double>> data{{0, 0}, {1, 0}, {1, 1}, {1, 1}};
    std::vector<const double*> rows;
    for (const auto& r : data) rows.push_back(r.data());
    KNNCatPredictionSummary summary(0, 2, &counts, rows);
    KNN_800::KNNCancelInfo cancel;
    KNN_800::KNNKSelePredictionFactory factory({&summary}, 1, 3, cancel);
    KNNMinKValues list(3);
    // An earlier search left three nodes that point at row 0 (target 0).
    list.GetNodes() = {{0.0, 0}, {0.0, 0}, {0.0, 0}, {0.0, 0}};
    list.SetActiveNum(3);
    // This search found one row, of target 1; the stale nodes would outvote it at K = 3.
    list.GetNodes()[0] = {0.5, 2};
    list.SetActiveNum(1);
    EXPECT_TRUE(factory.DoPrediction(list, rows[1]).IsOK());
    // Every K from 1 to 3 votes with the row found only: all hits.
    EXPECT_EQ(factory.GetpredSummaryError()[0], (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(list.GetActiveNum(), 1);
}

}  // namespace knn_prediction_summary_test
