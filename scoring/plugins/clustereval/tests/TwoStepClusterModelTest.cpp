// The two-step cluster model built directly, in the translator's order of calls.
#include "ClusterTestModels.h"
#include "ComparisonCountingValue.h"

#include "ThrownMessage.h"

#include "clustereval/TwoStepClusterModel.h"
#include "clustereval/VlmClusterStats.h"

#include "pmmlcore/ScoreStatusCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace two_step_cluster_model_test {

using namespace clustertest;

// Fields x (continuous, overall variance 1) and g (categories A, B); clusters of 2 cases each at
// the given means of x, category counts (1, 1) and distance thresholds 2. With K clusters Q = 2K,
// so the standardising variance of x is (Q - 1) / Q (0.75 for two clusters).
struct TwoStep {
    // Follows the call order of a real model build: adjustment and distance measure first, then
    // the fields, then the cluster statistics, whose vector lengths are checked against those
    // fields, and Finish last. The clusters differ in their mean of x alone, so g never favours
    // one of them and x decides each winner.
    explicit TwoStep(const std::vector<double>& centres, bool logLikelihood = false, bool adjustment = false) {
        auto* x = Continuous("x", new VarStats(-100.0, 100.0, 0.0, 1.0));
        // Without this call the model keeps its own default, the state the unadjusted
        // missing-value cases rely on.
        if (adjustment) model.SetAdjustment(0.5);
        model.SetDistMeasure(logLikelihood);
        Configure(model, {x, Categorical("g", {"A", "B"})}, static_cast<int>(centres.size()));
        std::vector<int> counts;
        std::vector<std::vector<double>> means, variances;
        std::vector<std::vector<int>> categories, contValid, catValid;
        for (double c : centres) {
            counts.push_back(2);
            means.push_back({c});
            variances.push_back({1.0});
            categories.push_back({1, 1});
            contValid.push_back({2});
            catValid.push_back({2});
        }
        model.SetClusterStats(counts, means, variances, categories, std::vector<double>(centres.size(), 2.0), contValid,
                              catValid);
        model.SetCatVarCntIndex({2});
        model.Finish();
    }
    // The result belongs to the fixture, not to the model. A test that deletes it earlier has to
    // set the pointer to null, or it is deleted twice.
    ~TwoStep() { delete result; }
    // The result pointer goes in by reference: the first call fills it, and later calls hand the
    // same object back to the model for reuse.
    AkScore::AkStatus Score(const CaseRecord& record) { return model.GetScore(&record, result, false); }
    // Null until something has been scored or a result was put in, so Prediction() needs an
    // earlier Score.
    ClusteringResult* Result() { return dynamic_cast<ClusteringResult*>(result); }
    std::string Prediction() { return Result()->GetPrediction()->GetString(); }

    TwoStepClusterModel model;
    ScoreResult* result = nullptr;
};

// Pass kSysmis as x for a missing number, or a text other than A and B as g for an unknown
// category.
CaseRecord XG(double x, const char* g) {
    CaseRecord record = Numbers({{"x", x}});
    record.Add("g", new StringValue(g));
    return record;
}

// ComputeProbs works on a bare model without fields or clusters. Each distance is taken relative
// to the smallest before the exponential, giving weights 1, 0.368 and 0.135, thus probabilities of
// about 0.665, 0.245 and 0.090.
TEST(TwoStepClusterModel, ProbabilitiesAtDistancesOneTwoThree) {
    TwoStepClusterModel model;
    std::vector<double> distances{1.0, 2.0, 3.0};
    model.ComputeProbs(distances);
    const double sum = 1.0 + std::exp(-1.0) + std::exp(-2.0);
    ASSERT_EQ(model.GetProbabilities().size(), 3u);
    EXPECT_DOUBLE_EQ(model.GetProbabilities()[0], 1.0 / sum);
    EXPECT_DOUBLE_EQ(model.GetProbabilities()[1], std::exp(-1.0) / sum);
    EXPECT_DOUBLE_EQ(model.GetProbabilities()[2], std::exp(-2.0) / sum);
    // An empty list has no minimum and yields -1.
    EXPECT_EQ(TwoStepClusterModel::GetMinVal({}), -1.0);
}

TEST(TwoStepClusterModel, EuclideanWinnerDistanceAndProbabilities) {
    // The nearest centre stands in the middle of the list, so a winner picked by position, first
    // or last, would fail. For x = 2.5 the squared distances are 7.5, 0.3 and 2.7.
    TwoStep fixture({0.0, 3.0, 1.0});
    fixture.model.SetOutputDist(true);
    fixture.model.SetOutputProbs(true);
    ASSERT_TRUE(fixture.Score(XG(2.5, "A")).IsOK());
    EXPECT_EQ(fixture.Prediction(), "c1");
    // Q = 6: w = 5 / 6. The reported Euclidean distance is the square root of 0.5^2 / w.
    const double w = 5.0 / 6.0;
    EXPECT_DOUBLE_EQ(fixture.Result()->GetDistance(), std::sqrt(0.25 / w));
    const std::vector<double> d{std::sqrt(2.5 * 2.5 / w), std::sqrt(0.25 / w), std::sqrt(1.5 * 1.5 / w)};
    double sum = 0;
    // The same shift by the smallest distance as in ComputeProbs; d[1] belongs to the winner.
    for (double v : d) sum += std::exp(-(v - d[1]));
    const auto& pairs = fixture.Result()->GetAllValuePercent();
    ASSERT_EQ(pairs.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(pairs[k].first->GetString(), "c" + std::to_string(k));
        EXPECT_DOUBLE_EQ(pairs[k].second, std::exp(-(d[k] - d[1])) / sum) << k;
    }
    // A reused result keeps its prediction value and pairs, updated.
    ScoreValue* prediction = fixture.Result()->GetPrediction();
    ASSERT_TRUE(fixture.Score(XG(0.0, "B")).IsOK());
    EXPECT_EQ(fixture.Result()->GetPrediction(), prediction);
    EXPECT_EQ(fixture.Prediction(), "c0");
    EXPECT_EQ(fixture.Result()->GetAllValuePercent().size(), 3u);
    EXPECT_GT(fixture.Result()->GetAllValuePercent()[0].second, 0.5);
}

TEST(TwoStepClusterModel, EqualDistancesKeepTheFirstCluster) {
    // Both centres lie 1 away from x = 0, so both squared distances are 1 / 0.75. A later cluster
    // has to be strictly nearer to replace the first.
    TwoStep fixture({-1.0, 1.0});
    ASSERT_TRUE(fixture.Score(XG(0.0, "A")).IsOK());
    EXPECT_EQ(fixture.Prediction(), "c0");
    // Without probabilities and threshold the distances are not kept.
    EXPECT_EQ(fixture.model.GetDistances(), (std::vector<double>{0.0, 0.0}));
}

TEST(TwoStepClusterModel, NoiseAndOutliers) {
    // Noise: the smallest distance (1.5^2 / 0.75 = 3, reported as its root) beyond the volume 2.
    TwoStep noisy({0.0, 10.0});
    noisy.model.SetHandleNoise(true);
    noisy.model.SetNoiseVolume(2.0);
    noisy.model.SetOutputDist(true);
    ASSERT_TRUE(noisy.Score(XG(1.5, "A")).IsOK());
    EXPECT_EQ(noisy.Prediction(), "-1");
    // The root is about 1.73 and below the volume of 2, so the noise decision must rest on the
    // squared distance 3. Noise still reports its distance, unlike an outlier.
    EXPECT_DOUBLE_EQ(noisy.Result()->GetDistance(), std::sqrt(3.0));
    ASSERT_TRUE(noisy.Score(XG(1.0, "A")).IsOK());
    EXPECT_EQ(noisy.Prediction(), "c0");

    // Outlier: sum of D_k / threshold_k * P_k above the threshold.
    TwoStep outlier({0.0, 10.0});
    outlier.model.SetOutlierThreshold(0.5);
    outlier.model.SetOutputDist(true);
    outlier.model.SetOutputProbs(true);
    // Even the nearer centre is 4 away, so each D_k / 2 is above 2. The probabilities sum to 1, so
    // the weighted sum is above 2 as well, far over 0.5.
    ASSERT_TRUE(outlier.Score(XG(4.0, "A")).IsOK());
    EXPECT_EQ(outlier.Prediction(), "-1");
    EXPECT_EQ(outlier.Result()->GetDistance(), kSysmis);
    for (const auto& pair : outlier.Result()->GetAllValuePercent()) EXPECT_EQ(pair.second, kSysmis);
    // Here cluster 0 has nearly all the probability and a tiny distance, and the far cluster's
    // large ratio is multiplied by almost nothing.
    ASSERT_TRUE(outlier.Score(XG(0.1, "A")).IsOK());
    EXPECT_EQ(outlier.Prediction(), "c0");
}

TEST(TwoStepClusterModel, MissingValuesWithAndWithoutAdjustment) {
    struct Case {
        const char* what;
        bool adjustment;
        CaseRecord record;
        long code;
        const char* prediction;
    };
    std::vector<Case> cases;
    cases.push_back({"missing number", false, XG(kSysmis, "A"), ScoreStatus::kNoMissingValueFallback, ""});
    cases.push_back({"unknown category", false, XG(0.2, "Z"), ScoreStatus::kNoMissingValueFallback, ""});
    // With x left out the two clusters are alike, so the tie goes to the first.
    cases.push_back({"missing number, adjusted", true, XG(kSysmis, "A"), 0, "c0"});
    // The unknown category drops out and x = 9.5 alone decides for the centre at 10.
    cases.push_back({"unknown category, adjusted", true, XG(9.5, "Z"), 0, "c1"});
    for (Case& c : cases) {
        TwoStep fixture({0.0, 10.0}, true, c.adjustment);
        fixture.model.SetOutputDist(true);
        const AkScore::AkStatus status = fixture.Score(c.record);
        EXPECT_EQ(status.GetErrorCode(), c.code) << c.what;
        EXPECT_EQ(status.IsError(), c.code != 0) << c.what;
        // A failed score still creates a result, with an empty text as its prediction.
        EXPECT_EQ(fixture.Prediction(), c.prediction) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(fixture.Result()->GetDistance(), kSysmis) << c.what;
        }
    }
}

TEST(TwoStepClusterModel, NullRecordAndOtherResults) {
    TwoStep fixture({0.0});
    ScoreResult* untouched = nullptr;
    EXPECT_EQ(fixture.model.GetScore(nullptr, untouched, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
    // A null record is refused before any result is allocated.
    EXPECT_EQ(untouched, nullptr);
    fixture.result = new ClusteringResult();
    ScoreResult* reused = fixture.result;
    ASSERT_TRUE(fixture.Score(XG(0.0, "A")).IsOK());
    EXPECT_EQ(fixture.result, reused);
}

TEST(TwoStepClusterModel, ClusterVectorsMustMatchTheFields) {
    TwoStep fixture({0.0});
    const auto outcome = [&](const std::vector<std::vector<double>>& means, const std::vector<std::vector<int>>& counts,
                             const std::vector<std::vector<int>>& contValid) {
        // Each call goes to the same model, so a refused call is followed by further ones on
        // whatever state it left.
        return thrown::Outcome([&] {
            fixture.model.SetClusterStats({2}, means, {{1.0}}, counts, {-1.0}, contValid, {});
        });
    };
    // An empty list of valid counts is accepted; a filled one must have one entry per continuous
    // field.
    EXPECT_EQ(outcome({{0.0}}, {{1, 1}}, {}), "ok");
    // The message carries the given count first and the expected one last: two means for the
    // single continuous field.
    EXPECT_EQ(outcome({{0.0, 1.0}}, {{1, 1}}, {}), "E260248(2;Cluster;1)");
    EXPECT_EQ(outcome({{0.0}}, {{1, 1, 1}}, {}), "E260248(3;Cluster;2)");
    EXPECT_EQ(outcome({{0.0}}, {{1, 1}}, {{1, 1}}), "E260248(2;Cluster;1)");
    // The accepted call replaced the fixture's cluster instead of adding a second one, and the
    // refused calls added none.
    EXPECT_EQ(fixture.model.GetClusters().size(), 1u);
}

using CountedLabel = aktest::ComparisonCountingValue;

TEST(TwoStepClusterModel, ReusedResultOfManyClustersIsRefilledWithoutASearchPerCluster) {
    // A result that holds one pair per cluster in the model's order has each cluster's
    // probability written into its own pair: the comparisons grow with the number of clusters,
    // not with its square.
    long counts[2] = {0, 0};
    // Four times the clusters means about 4 times the comparisons when the work is linear, but 16
    // times when every cluster searches all pairs. The limit of 5 below separates the two.
    const int sizes[2] = {40, 160};
    for (int s = 0; s < 2; ++s) {
        const int n = sizes[s];
        std::vector<double> centres;
        for (int k = 0; k < n; ++k) centres.push_back(0.01 * k);
        TwoStep fixture(centres);
        fixture.model.SetOutputProbs(true);
        long comparisons = 0;
        std::vector<std::unique_ptr<CountedLabel>> labels;
        auto* reused = new ClusteringResult();
        for (int k = 0; k < n; ++k) {
            labels.push_back(std::make_unique<CountedLabel>("c" + std::to_string(k), comparisons));
            // No probability can be -1, so a pair that scoring skipped would spoil the sum checked
            // below.
            reused->AddValuePercent(labels.back().get(), -1.0);
        }
        fixture.result = reused;
        ASSERT_TRUE(fixture.Score(XG(0.0, "A")).IsOK());
        ASSERT_EQ(fixture.result, reused);
        // Read straight after scoring, so that the checks below cannot add to the count.
        counts[s] = comparisons;
        const auto& pairs = reused->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), static_cast<size_t>(n));
        double sum = 0.0;
        for (int k = 0; k < n; ++k) {
            // Compares addresses: the pairs must still hold the caller's own labels, not equal
            // copies.
            EXPECT_EQ(pairs[static_cast<size_t>(k)].first, labels[static_cast<size_t>(k)].get());
            sum += pairs[static_cast<size_t>(k)].second;
        }
        EXPECT_NEAR(sum, 1.0, 1e-12);
        // Nearer centres are likelier: cluster 0 sits at x.
        EXPECT_GT(pairs[0].second, pairs[static_cast<size_t>(n - 1)].second);
        EXPECT_EQ(fixture.Prediction(), "c0");
        // The labels are declared after the fixture and destroyed before it, so the result that
        // points to them is deleted here while they still exist.
        delete fixture.result;
        fixture.result = nullptr;
    }
    // At least one comparison per cluster proves that the counter is really in use; a count of
    // zero would satisfy the upper limit trivially.
    EXPECT_GE(counts[0], sizes[0]);
    EXPECT_LE(counts[1], 5 * counts[0]) << counts[0] << " comparisons for " << sizes[0] << " clusters, " << counts[1]
                                        << " for " << sizes[1];
}

}  // namespace two_step_cluster_model_test
