// The anomaly detection model built directly, in the translator's order of calls.
#include "ClusterTestModels.h"

#include "ThrownMessage.h"

#include "clustereval/AnomalyDetectionModel.h"
#include "clustereval/VlmClusterStats.h"

#include "pmmlcore/ScoreCatStringEncoder.h"
#include "pmmlcore/ScoreStatusCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace anomaly_detection_model_test {

using namespace clustertest;
using ADM = AnomalyDetectionModel;

// Checks the two deviation formulas against values worked out by hand. In the first, a fifth case
// at the mean brings the variance from 1 to 4/5, which is where ln(1.8) comes from.
TEST(AnomalyDetection, WorkedDeviations) {
    // N = 4, mean 0, variance 4/3 scaled by 3/4 to 1, overall variance 1, x = 0.
    EXPECT_NEAR(ADM::ComputeContDist(4.0, 0.0, 1.0, 1.0, 0.0), 0.5 * (5.0 * std::log(1.8) - 4.0 * std::log(2.0)), 1e-15);
    EXPECT_NEAR(ADM::ComputeContDist(4.0, 0.0, 1.0, 1.0, 0.0), 0.0831723, 1e-7);
    // Two cases with counts 1 and 1 become three with 2 and 1: (3 ln 3 - 2 ln 2) - 2 ln 2 =
    // 0.5232481.
    EXPECT_NEAR(ADM::ComputeCatDist(2.0, {0.5, 0.5}, 0.0), 0.5232481, 1e-7);
    // A category outside the field's categories has no S term.
    const double b = -std::log(3.0) * 2.0 / 3.0;
    // This comes to 2 ln 3 - 2 ln 2 = 0.8109, more than for a known category.
    EXPECT_NEAR(ADM::ComputeCatDist(2.0, {0.5, 0.5}, 5.0), (-std::log(2.0) - b) * 2.0 - b, 1e-15);
}

TEST(AnomalyDetection, ReasonOrder) {
    std::vector<int> order;
    // The equal values at positions 1 and 2 stay in position order.
    ADM::SelectTopValues({0.1, 0.4, 0.4, 0.2, 0.05}, 1.0, order);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0, 4}));
    // Within the tolerance the lower position goes first; the missing number is left out.
    ADM::SelectTopValues({0.3, 0.3 * (1 + 1e-13), kSysmis, 0.5}, 5000.0, order);
    EXPECT_EQ(order, (std::vector<int>{3, 0, 1}));
    // Six significant digits, with no trailing zeros; the expected strings in the later tests rely
    // on this.
    EXPECT_EQ(ADM::ToString(0.123456789), "0.123457");
    EXPECT_EQ(ADM::ToString(2.0), "2");
}

// Fields x and y (continuous, overall variances 1 and 4) and g (categories A, B, C); two peer
// groups of 4 and 6 cases with mean deviations 2 and 0.
struct Anomaly {
    explicit Anomaly(bool missingProportion = false) {
        // The missing-proportion variable is named before the variables are configured and the
        // statistics set.
        if (missingProportion) model.SetMissPropVar("missProp");
        model.SetOverallVariances({{"x", 1.0}, {"y", 4.0}, {"missProp", 0.25}});
        auto* y = Continuous("y", new VarStats());
        const NumericValue replacement(1.0);
        y->GetVarStats()->SetMissingReplacement(&replacement);
        DictVar* g = Categorical("g", {"A", "B", "C"});
        // The category encoder the translator gives an active categorical field.
        g->SetEncoder(new ScoreCatStringEncoder(std::vector<std::string>{"A", "B", "C"}));
        Configure(model, {Continuous("x"), y, g}, 2);
        extra = missingProportion ? 1 : 0;
        std::vector<std::vector<double>> means{{0.0, 1.0}, {5.0, -1.0}};
        // Variances with divisor n - 1. Scaled by (n - 1) / n, x has 1 in both groups (4/3 * 3/4
        // and 1.2 * 5/6), and y has 1.5 and 2.5.
        std::vector<std::vector<double>> variances{{4.0 / 3.0, 2.0}, {1.2, 3.0}};
        if (missingProportion) {
            // The proportion's numbers go after those of the continuous fields, the place where
            // VlmClusterStats looks for them.
            means[0].push_back(0.1);
            means[1].push_back(0.3);
            variances[0].push_back(0.02);
            variances[1].push_back(0.04);
        }
        model.SetMeanClusterDistance({2.0, 0.0});
        // The counts of g add up to the group sizes 4 and 6, and make A the most frequent category
        // of the first group and C that of the second.
        model.SetClusterStats({4, 6}, means, variances, {{2, 1, 1}, {1, 1, 4}});
    }
    // The fixture owns whatever result the last call left behind.
    ~Anomaly() { delete result; }
    // The result pointer is handed over by reference: the first call fills it, and later calls
    // find the earlier object there.
    AkScore::AkStatus Score(const CaseRecord& record) { return model.GetScore(&record, result, false); }
    // Null when the result is of another class, so a test can assert the type.
    AnomalyDetectionResult* Result() { return dynamic_cast<AnomalyDetectionResult*>(result); }

    ADM model;
    ScoreResult* result = nullptr;
    int extra = 0;
};

CaseRecord XYG(double x, double y, const char* g) {
    CaseRecord record = Numbers({{"x", x}, {"y", y}});
    record.Add("g", new StringValue(g));
    return record;
}

TEST(AnomalyDetection, PeerGroupIndexAndReasons) {
    Anomaly fixture;
    fixture.model.SetNumberOfReason(2);
    ASSERT_TRUE(fixture.Score(XYG(0.5, 0.0, "A")).IsOK());
    AnomalyDetectionResult* result = fixture.Result();
    ASSERT_NE(result, nullptr);
    // The deviations from each group, by the formulas.
    auto gdi = [](double n, double mx, double vx, double my, double vy, const std::vector<double>& p, double x, double y) {
        return ADM::ComputeContDist(n, mx, (n - 1) / n * vx, 1.0, x) + ADM::ComputeContDist(n, my, (n - 1) / n * vy, 4.0, y) +
               ADM::ComputeCatDist(n, p, 0.0);
    };
    const double g0 = gdi(4, 0.0, 4.0 / 3.0, 1.0, 2.0, {0.5, 0.25, 0.25}, 0.5, 0.0);
    const double g1 = gdi(6, 5.0, 1.2, -1.0, 3.0, {1.0 / 6, 1.0 / 6, 4.0 / 6}, 0.5, 0.0);
    // The record belongs to the group with the smaller deviation; this makes sure the numbers
    // really favour c0 before the result is checked against it.
    ASSERT_LT(g0, g1);
    EXPECT_EQ(result->GetClusterID(), "c0");
    EXPECT_EQ(result->GetClusterSize(), 4);
    // 4 of 10 cases.
    EXPECT_DOUBLE_EQ(result->GetClusterSizeProportion(), 0.4);
    // The index is the deviation divided by the group's mean deviation, 2. The tolerance is scaled
    // by g0 to be relative.
    EXPECT_NEAR(result->GetPrediction()->GetDouble(), g0 / 2.0, 1e-12 * g0);
    EXPECT_EQ(result->GetConfidence(), -1.0);
    EXPECT_EQ(result->GetScoreResultType(), 14);
    EXPECT_EQ(result->GetTarget(), fixture.model.GetClusterTargetVar());
    const auto& best = fixture.model.GetBestDeviations();
    ASSERT_EQ(best.size(), 3u);
    std::vector<int> order;
    // Sorting the deviations the same way gives the expected reasons without writing their order
    // into the test.
    ADM::SelectTopValues(best, 5000.0, order);
    const auto& reasons = result->GetAnomalousVariableInfo();
    ASSERT_EQ(reasons.size(), 2u);
    const std::vector<std::string> names{"x", "y", "g"};
    for (size_t r = 0; r < 2; ++r) {
        const size_t i = static_cast<size_t>(order[r]);
        EXPECT_EQ(reasons[r].varName, names[i]);
        // An impact is the variable's share of the total deviation, so the shares of all three
        // variables would add up to 1.
        EXPECT_NEAR(reasons[r].varImpact, best[i] / g0, 1e-12);
    }
    // Two of the three variables are reported, so x and g are checked when they are among them.
    for (const auto& reason : reasons) {
        if (reason.varName == "x") {
            EXPECT_EQ(reason.varValue, "0.5");
            // The norm of a continuous variable is the group's mean, and that of a categorical one
            // is its most frequent category.
            EXPECT_EQ(reason.normValue, "0");
        }
        if (reason.varName == "g") {
            EXPECT_EQ(reason.varValue, "A");
            EXPECT_EQ(reason.normValue, "A");
        }
    }
    // A reused result gets the new index in its prediction value.
    ScoreValue* prediction = result->GetPrediction();
    // This record sits exactly on the second group's means and in its most frequent category, so
    // the peer group has to change.
    ASSERT_TRUE(fixture.Score(XYG(5.0, -1.0, "C")).IsOK());
    EXPECT_EQ(fixture.Result()->GetPrediction(), prediction);
    EXPECT_EQ(fixture.Result()->GetClusterID(), "c1");
}

TEST(AnomalyDetection, MissingOutputsAndStatuses) {
    struct Case {
        const char* what;
        CaseRecord record;
        long code;
        bool warning;
        std::vector<std::string> reasons;
    };
    std::vector<Case> cases;
    // An unknown category ends in a warning and names g as the reason.
    cases.push_back({"unknown category", XYG(0.5, 0.0, "Z"), ScoreStatus::kNoMissingValueFallback, true, {"g"}});
    // Here x is not in the record at all, which is an error without reasons; in the next case x is
    // present but holds the missing number, which has a different code.
    CaseRecord absent = Numbers({{"y", 0.0}});
    absent.Add("g", new StringValue("A"));
    cases.push_back({"absent x", std::move(absent), ScoreStatus::kInvalidRecord, false, {}});
    // The reasons list g, whose category is unknown, and not x.
    cases.push_back({"missing x", XYG(kSysmis, 0.0, "Z"), ScoreStatus::kMissingInputValue, false, {"g"}});
    for (Case& c : cases) {
        // A new fixture for each case, so no result is carried over from the one before.
        Anomaly fixture;
        fixture.model.SetNumberOfReason(3);
        const AkScore::AkStatus status = fixture.Score(c.record);
        EXPECT_EQ(status.GetErrorCode(), c.code) << c.what;
        EXPECT_EQ(status.IsWarning(), c.warning) << c.what;
        AnomalyDetectionResult* result = fixture.Result();
        // Without a peer group the ID is a dot, the size 0 and the numbers system-missing, for
        // warnings and errors alike.
        EXPECT_EQ(result->GetClusterID(), ".") << c.what;
        EXPECT_EQ(result->GetClusterSize(), 0) << c.what;
        EXPECT_EQ(result->GetClusterSizeProportion(), kSysmis) << c.what;
        EXPECT_EQ(result->GetPrediction()->GetDouble(), kSysmis) << c.what;
        std::vector<std::string> reasons;
        for (const auto& reason : result->GetAnomalousVariableInfo()) {
            reasons.push_back(reason.varName);
            EXPECT_EQ(reason.normValue, ".");
            EXPECT_EQ(reason.varImpact, kSysmis);
        }
        EXPECT_EQ(reasons, c.reasons) << c.what;
    }
}

// y is left out of the record but has a replacement value, so scoring succeeds, unlike the absent
// x in the test above.
TEST(AnomalyDetection, ReplacementAndMissingProportion) {
    Anomaly fixture(true);
    // Four reasons are enough for all three fields and the proportion, so missProp must turn up in
    // the loop below.
    fixture.model.SetNumberOfReason(4);
    CaseRecord record = Numbers({{"x", 0.5}});
    record.Add("g", new StringValue("A"));
    ASSERT_TRUE(fixture.Score(record).IsOK());
    AnomalyDetectionResult* result = fixture.Result();
    const auto& best = fixture.model.GetBestDeviations();
    ASSERT_EQ(best.size(), 4u);
    // y is scored through its replacement 1 and counted missing: H = 1/3.
    const size_t peer = result->GetClusterID() == "c0" ? 0 : 1;
    const double n = peer == 0 ? 4.0 : 6.0;
    const double meanY = peer == 0 ? 1.0 : -1.0;
    const double varY = peer == 0 ? 2.0 : 3.0;
    EXPECT_NEAR(best[1], ADM::ComputeContDist(n, meanY, (n - 1) / n * varY, 4.0, 1.0), 1e-15);
    const double meanH = peer == 0 ? 0.1 : 0.3;
    const double varH = peer == 0 ? 0.02 : 0.04;
    // The proportion is scored as one more continuous variable, in the last place, with its own
    // overall variance 0.25.
    EXPECT_NEAR(best[3], ADM::ComputeContDist(n, meanH, (n - 1) / n * varH, 0.25, 1.0 / 3.0), 1e-15);
    bool sawProportion = false;
    for (const auto& reason : result->GetAnomalousVariableInfo()) {
        if (reason.varName == "y") {
            // The reason shows the replacement value that was scored, not a missing value.
            EXPECT_EQ(reason.varValue, "1");
        }
        if (reason.varName == "missProp") {
            sawProportion = true;
            EXPECT_EQ(reason.varValue, "0.333333");
            EXPECT_EQ(reason.normValue, ADM::ToString(meanH));
        }
    }
    // Without this the checks in the loop would pass silently if the proportion were never
    // reported.
    EXPECT_TRUE(sawProportion);
}

TEST(AnomalyDetection, NullRecordOtherResultsAndClusterVectors) {
    Anomaly fixture;
    ScoreResult* untouched = nullptr;
    EXPECT_EQ(fixture.model.GetScore(nullptr, untouched, false).GetErrorCode(), ScoreStatus::kInvalidRecord);
    // A null record is refused before any result object is created.
    EXPECT_EQ(untouched, nullptr);
    // A result of another class is already in place; scoring has to put an anomaly result there
    // instead of reusing it.
    fixture.result = new ClusteringResult();
    ASSERT_TRUE(fixture.Score(XYG(0.5, 0.0, "A")).IsOK());
    EXPECT_EQ(fixture.result->GetScoreResultType(), 14);
    // One mean for two continuous fields; the message carries the number given and the number
    // needed.
    EXPECT_EQ(thrown::Outcome([&] { fixture.model.SetClusterStats({4}, {{0.0}}, {{1.0, 1.0}}, {{1, 1, 2}}); }),
              "E260248(1;Cluster;2)");
    // Two counts for the three categories of g.
    EXPECT_EQ(thrown::Outcome([&] { fixture.model.SetClusterStats({4}, {{0.0, 1.0}}, {{1.0, 1.0}}, {{1, 3}}); }),
              "E260248(2;Cluster;3)");
    // The two rejected calls leave the fixture's original groups in place.
    EXPECT_EQ(fixture.model.GetClusters().size(), 2u);
}

}  // namespace anomaly_detection_model_test
