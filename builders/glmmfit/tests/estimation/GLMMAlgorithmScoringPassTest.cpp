// The scoring pass after a build: category probabilities of ordinal targets from cumulative
// ones, the accuracy of a classification table, the gains data of continuous and categorical
// targets with and without frequency weights, and the score types of the builder restored
// after the pass.

#include "AlgorithmFixture.h"

#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/estimation/GLMMScoringDataPass.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/stats/AkClassificationMatrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glmm_algorithm_scoring_pass_test {

using namespace algotest;
namespace C = GLMMConst_800;
using AkCommon_820::AkMV;

TEST(GLMMAlgorithmScoringPass, OrdinalCategoryProbabilitiesFromCumulative) {
    const double m = AkMV::Missing();
    struct CumulativeCase {
        std::vector<double> cumulative;
        int nCategories;
        std::vector<double> probs;
    };
    const std::vector<CumulativeCase> cases = {
        {{0.2, 0.7}, 3, {0.2, 0.5, 0.3}},
        {{0.4}, 2, {0.4, 0.6}},
        {{0.1, 0.3, 0.95}, 4, {0.1, 0.2, 0.65, 0.05}},
        // Fewer cumulative probabilities than c - 1 (a record not scored): none known.
        {{}, 3, {m, m, m}},
        {{0.2}, 3, {m, m, m}},
        {{0.2, m}, 3, {m, m, m}},
    };
    for (const CumulativeCase& c : cases) {
        std::vector<double> probs = {9.0};
        GLMMAlgorithm::CategoryProbsFromCumulative(c.cumulative, c.nCategories, probs);
        ASSERT_EQ(probs.size(), c.probs.size());
        for (std::size_t i = 0; i < probs.size(); ++i) EXPECT_NEAR(probs[i], c.probs[i], 1e-15) << i;
    }
}

TEST(GLMMAlgorithmScoringPass, ClassificationAccuracy) {
    ReVero_820::AkClassificationMatrix table(3);
    // 8 correct and 2 wrong.
    ASSERT_TRUE(table.UpdateData(5.0, 0, 0));
    ASSERT_TRUE(table.UpdateData(3.0, 2, 2));
    ASSERT_TRUE(table.UpdateData(1.0, 0, 1));
    ASSERT_TRUE(table.UpdateData(1.0, 2, 1));
    EXPECT_DOUBLE_EQ(GLMMAlgorithm::ClassificationAccuracy(&table), 0.8);
    const ReVero_820::AkClassificationMatrix empty(3);
    EXPECT_TRUE(AkMV::IsMissing(GLMMAlgorithm::ClassificationAccuracy(&empty)));
    EXPECT_TRUE(AkMV::IsMissing(GLMMAlgorithm::ClassificationAccuracy(nullptr)));
}

// The last gains segment's cumulative count is the total of the (truncated) weights the pass
// carried: the frequency weights when there are some, one per record otherwise.
TEST(GLMMAlgorithmScoringPass, ContinuousTargetGivesRegressionGainsWithTheWeights) {
    for (const bool weighted : {false, true}) {
        const derivtest::Case c = derivtest::Orthodont(C::COVAR_UN, false, C::COVAR_ID, weighted, {});
        AlgoRun run;
        RunAlgorithm(run, c.settings, c.rows, c.nCats);
        ASSERT_TRUE(run.algorithm->IsModelBuilt()) << weighted << " " << run.status.GetErrorCode();
        const AkGLMM_800::GLMMModelBuilder* builder = run.algorithm->GetModelBuilder();
        ASSERT_NE(builder, nullptr);
        int total = 0;
        for (const auto& row : c.rows) total += weighted ? static_cast<int>(row[4]) : 1;
        ASSERT_FALSE(builder->GetGainsRegr().empty()) << weighted;
        EXPECT_EQ(builder->GetGainsRegr().back().cumulativeCount, total) << weighted;
        EXPECT_TRUE(builder->GetGainsCls().empty()) << weighted;
        EXPECT_EQ(run.algorithm->GetScoringDataPass()->GetClassification(), nullptr) << weighted;
        EXPECT_TRUE(AkMV::IsMissing(run.algorithm->ComputeClassificationAccuracyValue())) << weighted;
    }
}

// A nominal or ordinal target: one gains chart per category, each over every record with its
// frequency weight; a record's hit flag is the same in every chart, so each chart's responses
// add up to the correctly classified weight of the pass's table. The builder scores the host's
// types again after the pass.
TEST(GLMMAlgorithmScoringPass, CategoricalTargetGivesClassGainsAndTheTable) {
    using namespace multinomialtest;
    const std::vector<C::ScoreType> hostTypes = {C::SCORE_PROBABILITIES};
    for (const bool nominal : {true, false}) {
        for (const bool frequency : {false, true}) {
            const std::string label = std::string(nominal ? "nominal" : "ordinal") + (frequency ? " weighted" : "");
            AlgoRun run;
            RunAlgorithm(run, MultinomialSettings(nominal, frequency), multinomialtest::Rows(),
                         kMultinomialNCats,
                         [&hostTypes](HookedSource&, GLMMAlgorithm& a) { a.SetCompScoreTypes(hostTypes); });
            ASSERT_TRUE(run.algorithm->IsModelBuilt()) << label << " " << run.status.GetErrorCode();
            const AkGLMM_800::GLMMModelBuilder* builder = run.algorithm->GetModelBuilder();
            ASSERT_NE(builder, nullptr) << label;
            EXPECT_EQ(builder->GetScoringTypes(), hostTypes) << label;
            EXPECT_TRUE(builder->GetGainsRegr().empty()) << label;

            const ReVero_820::AkClassificationMatrix* table = run.algorithm->GetScoringDataPass()->GetClassification();
            ASSERT_NE(table, nullptr) << label;
            double total = 0.0;
            for (const auto& row : multinomialtest::Rows()) total += frequency ? row[kF] : 1.0;
            EXPECT_DOUBLE_EQ(table->GetTotalWeight(), total) << label;
            double correct = 0.0;
            for (int i = 0; i < kCategories; ++i) correct += table->GetMatrix().GetElem(i, i);
            EXPECT_DOUBLE_EQ(run.algorithm->ComputeClassificationAccuracyValue(), correct / total) << label;
            // The builder keeps the same table for the model document.
            EXPECT_DOUBLE_EQ(builder->GetClassification().GetTotalWeight(), total) << label;

            const auto& gains = builder->GetGainsCls();
            ASSERT_EQ(gains.size(), static_cast<std::size_t>(kCategories)) << label;
            for (const auto& chart : gains) {
                ASSERT_FALSE(chart.empty()) << label;
                EXPECT_EQ(chart.back().cumulativeCount, static_cast<int>(total)) << label;
                double responses = 0.0;
                for (const ReVero_820::LiftInfo& segment : chart) responses += segment.response;
                EXPECT_DOUBLE_EQ(responses, correct) << label;
            }
            // Not every record is classified correctly: no perfect-classification warning.
            if (correct < total) {
                EXPECT_FALSE(run.HasWarning(false, AkGLMM_800::GLMMStatus::kPerfectFit)) << label;
            }
        }
    }
}

}  // namespace glmm_algorithm_scoring_pass_test
