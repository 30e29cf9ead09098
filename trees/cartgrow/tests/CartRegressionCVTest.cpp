#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "TaggedGoldenLines.h"
#include "TreeScratchDir.h"
#include "VectorTreeRecords.h"
#include "cartgrow/CartTreeAlgorithm.h"
#include "treecache/CrossValidation.h"
#include "treecache/NodeDataSource.h"
#include "treesettings/NodeImp.h"

// The cross-validated risk of a regression tree against rpart's (tools/refgen/cart_regression_cv.R):
// 60 records, 5 folds drawn by the fold sampler (rpart is handed the same folds), fold trees of
// depth 3 down to single records, so that many of their leaves receive no held-out record.
namespace cart_regression_cv_test {

constexpr long kSeed = 777;
constexpr int kFolds = 5;

struct Reference {
    std::vector<std::vector<double>> rows;  // target, x1, x2
    std::vector<int> folds;
    double risk = 0;
    double stdError = 0;
    double testRisk = 0;  // fold 0 held out as a test sample
    double testStdError = 0;
};

Reference ReadReference() {
    Reference r;
    for (const std::vector<double>& line : GoldenLines("cart_regression_cv_r.txt", "row")) {
        r.rows.push_back({line[3], line[1], line[2]});
        r.folds.push_back(static_cast<int>(line[4]));
    }
    const std::vector<std::vector<double>> cv = GoldenLines("cart_regression_cv_r.txt", "cv");
    if (!cv.empty()) {
        r.risk = cv[0][0];
        r.stdError = cv[0][1];
    }
    const std::vector<std::vector<double>> test = GoldenLines("cart_regression_cv_r.txt", "test");
    if (!test.empty()) {
        r.testRisk = test[0][0];
        r.testStdError = test[0][1];
    }
    return r;
}

std::unique_ptr<tree_800::AlgSettings> Settings() {
    auto s = std::make_unique<tree_800::RCartSettings>();
    tree_800::CoreSettings& core = s->GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kContinuous);
    core.GetTargetSettings()->SetMissingValueCode(-1e300);
    for (int i = 0; i < 2; ++i) {
        tree_800::VariableSettings* v = core.AddPredictorSettings();
        v->SetMissingValueCode(-1e300);
        v->SetMeasureLevel(global_800::kContinuous);
    }
    s->SetMaxSurrogates(0);
    // The competitors' list holds the primary split: at least one, or the tree does not grow.
    s->SetMaxCompetitors(1);
    tree_800::StopRule& stop = s->GetStopRule();
    stop.SetMaxDepth(3);
    stop.SetMinParentSize(2);
    stop.SetMinChildSize(1);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMinImpurityChange(0);
    s->GetValidationSpec().SetValidationType(tree_800::kValidationCross);
    s->GetValidationSpec().SetNumFolds(kFolds);
    s->GetValidationSpec().SetSeed(kSeed);
    return s;
}

} // namespace cart_regression_cv_test

// The folds rpart was handed are the ones the fold sampler draws for this seed.
TEST(CartRegressionCV, ReferenceFoldsAreTheSamplers) {
    using namespace cart_regression_cv_test;
    const Reference ref = ReadReference();
    ASSERT_EQ(ref.rows.size(), 60u);
    const int n = static_cast<int>(ref.rows.size());
    for (int fold = 0; fold < kFolds; ++fold) {
        statcom_800::CVSamplerImp sampler(n, n, kSeed, kFolds, fold, false, false);
        for (int i = 0; i < n; ++i) {
            const double learning = sampler.Sample(1.0, i, tree_800::kLearningSample);
            EXPECT_EQ(learning, ref.folds[static_cast<std::size_t>(i)] == fold ? 0.0 : 1.0) << "record " << i << " fold " << fold;
        }
    }
}

// A fold tree's leaf without held-out records adds nothing to the held-out squared error; its
// missing mean once made the whole risk NaN while cross-validation reported success.
TEST(CartRegressionCV, RiskAndStdErrorMatchRpartOnBothRoads) {
    using namespace cart_regression_cv_test;
    const Reference ref = ReadReference();
    ASSERT_EQ(ref.rows.size(), 60u);
    const long long old = skg_800::NodeDataSource::GetMemoryLimit();
    for (long long memory : {0LL, 1LL << 30}) {
        SCOPED_TRACE(memory == 0 ? "views in files" : "views in memory");
        skg_800::NodeDataSource::SetMemoryLimit(memory);
        TreeScratchDir dir;
        AkTree_800::EnvironmentSettings env;
        env.SetCPTempDirectory(dir.Path().c_str());
        VectorTreeRecords records(ref.rows);
        std::unique_ptr<tree_800::AlgSettings> settings = Settings();
        std::unique_ptr<cart_800::CartTreeAlgorithm> tree(cart_800::AlgorithmFactory::CreateTree(*settings, records, nullptr, &env));
        ASSERT_TRUE(tree);
        ASSERT_TRUE(tree->CreateRoot().IsOK());
        ASSERT_EQ(tree->Grow(nullptr).GetErrorCode(), 0);
        ASSERT_GT(tree->GetRoot()->GetNumChildren(), 0u);
        ASSERT_TRUE(tree->CrossValidation().IsOK());
        tree_800::TreeStatistics stats;
        ASSERT_TRUE(tree->GetTreeStatistics(tree_800::kValidationCross, &stats).IsOK());
        EXPECT_NEAR(stats.GetRisk(), ref.risk, 1e-12 * ref.risk);
        EXPECT_NEAR(stats.GetStdError(), ref.stdError, 1e-9 * ref.stdError);
    }
    skg_800::NodeDataSource::SetMemoryLimit(old);
}

// The same with a test sample: the records of fold 0 held out, many leaves reached by none.
TEST(CartRegressionCV, TestSampleRiskMatchesRpart) {
    using namespace cart_regression_cv_test;
    const Reference ref = ReadReference();
    ASSERT_EQ(ref.rows.size(), 60u);
    std::vector<std::vector<double>> learning;
    std::vector<std::vector<double>> held;
    for (std::size_t i = 0; i < ref.rows.size(); ++i) (ref.folds[i] == 0 ? held : learning).push_back(ref.rows[i]);
    const long long old = skg_800::NodeDataSource::GetMemoryLimit();
    for (long long memory : {0LL, 1LL << 30}) {
        SCOPED_TRACE(memory == 0 ? "views in files" : "views in memory");
        skg_800::NodeDataSource::SetMemoryLimit(memory);
        TreeScratchDir dir;
        AkTree_800::EnvironmentSettings env;
        env.SetCPTempDirectory(dir.Path().c_str());
        VectorTreeRecords records(learning);
        VectorTreeRecords test(held);
        std::unique_ptr<tree_800::AlgSettings> settings = Settings();
        settings->GetValidationSpec().SetValidationType(tree_800::kValidationTestSample);
        std::unique_ptr<cart_800::CartTreeAlgorithm> tree(cart_800::AlgorithmFactory::CreateTree(*settings, records, &test, &env));
        ASSERT_TRUE(tree);
        ASSERT_TRUE(tree->CreateRoot().IsOK());
        ASSERT_EQ(tree->Grow(nullptr).GetErrorCode(), 0);
        ASSERT_TRUE(tree->DoTestSampleValidation(nullptr).IsOK());
        tree_800::TreeStatistics stats;
        ASSERT_TRUE(tree->GetTreeStatistics(tree_800::kValidationTestSample, &stats).IsOK());
        EXPECT_NEAR(stats.GetRisk(), ref.testRisk, 1e-12 * ref.testRisk);
        EXPECT_NEAR(stats.GetStdError(), ref.testStdError, 1e-9 * ref.testStdError);
    }
    skg_800::NodeDataSource::SetMemoryLimit(old);
}
