// Scoring with fixed features and K = 5 against FNN::get.knnx, class::knn, FNN::knn.reg and
// their leave-one-out forms (tools/refgen/knnfit_model.R): neighbours, distances, votes,
// probabilities, classes, means and medians for every k up to K.
#include "KNNModelFixture.h"

#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace knn_model_reference_test {

using AkCommon_820::AkMV;
using KNN_800::KNNAlgorithm;
using namespace knntest;

constexpr int kK = 5;
constexpr int kCategories = 3;
// Distances and means: sums of up to 16 terms in another order than the reference's.
constexpr double kSumTolerance = 1e-12;
// Probabilities (votes + 1) / (K + n): one division each side.
constexpr double kProbabilityTolerance = 1e-15;

// Golden row: row, 5 rows, 5 distances, 3 votes, reference class, 5 classes, 5 means, 5 medians.
enum GoldenColumn { kGRow, kGRows, kGDistances = kGRows + kK, kGVotes = kGDistances + kK,
                    kGRefClass = kGVotes + kCategories, kGClasses, kGMeans = kGClasses + kK,
                    kGMedians = kGMeans + kK, kGWidth = kGMedians + kK };

void ExpectNear(double actual, double expected, double relative, const std::string& what) {
    EXPECT_NEAR(actual, expected, relative * std::max(1.0, std::fabs(expected))) << what;
}

// The two result vectors of one scored record against one golden row.
void ExpectGolden(const std::vector<std::vector<double>>& results, const std::vector<double>& g, bool medians,
                  const std::string& where) {
    ASSERT_EQ(results.size(), 2u);
    const std::vector<double>& y = results[0];
    const std::vector<double>& z = results[1];
    ASSERT_EQ(y.size(), size_t(4 * kK + kCategories)) << where;
    ASSERT_EQ(z.size(), size_t(4 * kK)) << where;
    for (int i = 0; i < kK; ++i) {
        const std::string at = where + " neighbour " + std::to_string(i);
        EXPECT_EQ(y[i], g[kGRows + i] + 1) << at;  // ids are positions + 1
        EXPECT_EQ(z[i], g[kGRows + i] + 1) << at;
        ExpectNear(y[kK + i], g[kGDistances + i], kSumTolerance, at);
        EXPECT_EQ(z[kK + i], y[kK + i]) << at;
        EXPECT_TRUE(AkMV::IsMissing(y[3 * kK + kCategories + i])) << at;
        EXPECT_TRUE(AkMV::IsMissing(z[3 * kK + i])) << at;
    }
    for (int c = 0; c < kCategories; ++c)
        EXPECT_NEAR(y[2 * kK + c], (g[kGVotes + c] + 1) / (kK + kCategories), kProbabilityTolerance) << where;
    for (int k = 0; k < kK; ++k) {
        EXPECT_EQ(y[2 * kK + kCategories + k], g[kGClasses + k]) << where << " k " << k + 1;
        ExpectNear(z[2 * kK + k], g[(medians ? kGMedians : kGMeans) + k], kSumTolerance,
                   where + " k " + std::to_string(k + 1));
    }
    if (g[kGRefClass] >= 0) {
        EXPECT_EQ(y[2 * kK + kCategories + kK - 1], g[kGRefClass]) << where;
    }
}

class KNNModelReference : public ::testing::Test {
protected:
    void SetUp() override {
        golden = ReadNumberCsv("knn_model_golden.csv");
        ASSERT_EQ(golden.size(), 400u);
        for (const auto& g : golden) ASSERT_EQ(g.size(), size_t(kGWidth));
    }
    std::vector<std::vector<double>> golden;  // 100 queries, then the 300 training rows
};

TEST_F(KNNModelReference, FreshQueriesWithMeansAndMedians) {
    const auto queries = ModelRecords("knn_model_queries.csv");
    for (bool medians : {false, true}) {
        auto algorithm = BuiltModel(medians ? With(ModelParams(), {P("ComputePredValFunc", "Median")}) : ModelParams());
        std::vector<double> values;
        std::vector<std::vector<double>> results;
        for (size_t q = 0; q < queries.size(); ++q) {
            ASSERT_TRUE(algorithm->Score(AsRecord(queries[q]), values, results).IsOK());
            ExpectGolden(results, golden[q], medians, "query " + std::to_string(q));
        }
    }
}

TEST_F(KNNModelReference, TrainingRowsLeaveThemselvesOutUnlessTheirIdIsMissing) {
    auto algorithm = BuiltModel(ModelParams());
    const auto training = ModelRecords("knn_model_fixture.csv");
    std::vector<double> values;
    std::vector<std::vector<double>> results;
    for (size_t i = 0; i < training.size(); ++i) {
        ASSERT_TRUE(algorithm->Score(AsRecord(training[i]), values, results).IsOK());
        ExpectGolden(results, golden[100 + i], false, "training row " + std::to_string(i));
        std::vector<double> anonymous = training[i];
        anonymous[kMId] = AkMV::Missing();
        ASSERT_TRUE(algorithm->Score(AsRecord(anonymous), values, results).IsOK());
        EXPECT_EQ(results[0][0], double(i + 1));
        EXPECT_EQ(results[0][kK], 0.0);
        EXPECT_EQ(results[0][1], golden[100 + i][kGRows] + 1);
    }
}

}  // namespace knn_model_reference_test
