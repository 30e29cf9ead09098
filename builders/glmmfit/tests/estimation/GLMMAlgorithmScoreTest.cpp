// Record scoring through the component: the answers before a build and without score types, the
// flat layout of a mixed model's outputs against the model builder's own scores, and records
// that cannot be scored (every value missing, the vector outputs of nominal and ordinal targets
// at their full length, also for the first record after the build).

#include "AlgorithmFixture.h"
#include "ScorerFixture.h"

#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace glmm_algorithm_score_test {

using namespace algotest;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;
using AkCommon_820::AkMV;
using AkCommon_820::Record;

TEST(GLMMAlgorithmScore, BeforeABuildAndWithoutScoreTypes) {
    AlgoRun unbuilt;
    RunAlgorithm(unbuilt, looptest::PoissonSettings(true), {}, {{2, 8}});
    unbuilt.algorithm->SetCompScoreTypes({C::SCORE_MEANPRED});
    AlgoRun built;
    RunAlgorithm(built, looptest::PoissonSettings(true), looptest::PoissonRows(), {{2, 8}});
    ASSERT_TRUE(built.algorithm->IsModelBuilt()) << built.status.GetErrorCode();
    struct ScoreCase {
        const char* label;
        const GLMMAlgorithm* algorithm;
        bool error;
        long code;
    };
    const std::vector<ScoreCase> cases = {
        {"not built", unbuilt.algorithm.get(), true, S::kModelNotBuilt},
        {"no score types", built.algorithm.get(), false, 0},
    };
    const Record record = scorertest::MakeRecord(looptest::PoissonRows().front());
    for (const ScoreCase& c : cases) {
        std::vector<double> values = {42.0};
        std::vector<std::vector<double>> lists = {{7.0}};
        const AkStatus st = c.algorithm->Score(record, values, lists);
        EXPECT_EQ(st.IsError(), c.error) << c.label;
        EXPECT_EQ(st.GetErrorCode(), c.code) << c.label;
        EXPECT_EQ(values, std::vector<double>{42.0}) << c.label;
        EXPECT_EQ(lists, std::vector<std::vector<double>>{{7.0}}) << c.label;
    }
}

// sleepstudy with a random slope: the component's flat vector for the types 0, 1, 2, 3, 4, 9,
// 10, 6, 8 holds, in that order, the model builder's conditional and marginal scores of the
// same fit.
TEST(GLMMAlgorithmScore, MixedLayoutFollowsTheRequestOrder) {
    const derivtest::Case c = derivtest::Sleepstudy({});
    const std::vector<C::ScoreType> types = {C::SCORE_XBPRED,       C::SCORE_XBSTDERROR,     C::SCORE_MEANPRED,
                                             C::SCORE_CIMEAN_LOWER, C::SCORE_CIMEAN_UPPER,   C::SCORE_MQL_XBPRED,
                                             C::SCORE_MQL_XBSTDERROR, C::SCORE_RESID,        C::SCORE_PEARSON};
    AlgoRun run;
    RunAlgorithm(run, c.settings, c.rows, c.nCats,
                 [&types](HookedSource&, GLMMAlgorithm& a) { a.SetCompScoreTypes(types); });
    ASSERT_TRUE(run.algorithm->IsModelBuilt()) << run.status.GetErrorCode();
    ASSERT_NE(run.algorithm->GetModelBuilder(), nullptr);

    buildertest::Fit reference;
    buildertest::RunFit(reference, c.settings, c.rows, c.nCats);
    ASSERT_TRUE(reference.builder->IsModelBuilt());
    reference.builder->SetScoringTypes(types);
    AkGLMM_800::GLMMScoreStats stats;
    // Same data and settings: the fits agree to rounding; 1e-9 relative covers a different
    // summation order of the two builds.
    const double tol = 1e-9;
    for (std::size_t r : {0u, 17u, 95u, 179u}) {
        const Record record = scorertest::MakeRecord(c.rows[r]);
        std::vector<double> values;
        std::vector<std::vector<double>> lists;
        EXPECT_TRUE(run.algorithm->Score(record, values, lists).IsOK()) << r;
        EXPECT_TRUE(lists.empty());
        ASSERT_TRUE(reference.builder->Score(record, stats).IsOK()) << r;
        const std::vector<double> expected = {stats.xbPred,        stats.xbStdError,    stats.predValue,
                                              stats.lbCIMeanPred,  stats.ubCIMeanPred,  stats.mqlXbPred,
                                              stats.mqlXbStdError, stats.meanResid,     stats.pearsonResid};
        ASSERT_EQ(values.size(), expected.size()) << r;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_FALSE(AkMV::IsMissing(expected[i])) << r << " " << i;
            EXPECT_NEAR(values[i], expected[i], tol * std::max(1.0, std::fabs(expected[i]))) << r << " " << i;
        }
        // The residual is the observed minus the predicted reaction.
        EXPECT_NEAR(values[7], c.rows[r][0] - values[2], 1e-9 * std::fabs(c.rows[r][0]));
    }
}

// Score types set after the build reach the model builder's scorer: the next record gives their
// values, not missing ones.
TEST(GLMMAlgorithmScore, TypesSetAfterTheBuildAreScored) {
    const derivtest::Case c = derivtest::Sleepstudy({});
    AlgoRun run;
    RunAlgorithm(run, c.settings, c.rows, c.nCats);
    ASSERT_TRUE(run.algorithm->IsModelBuilt()) << run.status.GetErrorCode();
    const std::vector<C::ScoreType> types = {C::SCORE_MQL_MEANPRED, C::SCORE_XBSTDERROR};
    run.algorithm->SetCompScoreTypes(types);
    EXPECT_EQ(run.algorithm->GetModelBuilder()->GetScoringTypes(), types);
    std::vector<double> values;
    std::vector<std::vector<double>> lists;
    EXPECT_TRUE(run.algorithm->Score(scorertest::MakeRecord(c.rows[3]), values, lists).IsOK());
    ASSERT_EQ(values.size(), types.size());
    for (double v : values) EXPECT_FALSE(AkMV::IsMissing(v));
    EXPECT_GT(values[1], 0.0);
}

// A library model (Poisson, log link) reads the library's single form for the MQL types: the
// mean is exp of the linear predictor and the residual the observed count minus the mean.
TEST(GLMMAlgorithmScore, LibraryLayoutFollowsTheRequestOrder) {
    const std::vector<C::ScoreType> types = {C::SCORE_XBPRED, C::SCORE_MEANPRED, C::SCORE_MQL_XBPRED,
                                             C::SCORE_RESID, C::SCORE_XBSTDERROR};
    AlgoRun run;
    RunAlgorithm(run, looptest::PoissonFixedPart(true), looptest::PoissonRows(), {{2, 8}},
                 [&types](HookedSource&, GLMMAlgorithm& a) { a.SetCompScoreTypes(types); });
    ASSERT_TRUE(run.algorithm->IsModelBuilt()) << run.status.GetErrorCode();
    ASSERT_NE(run.algorithm->GetGZLAlgorithm(), nullptr);
    const Rows rows = looptest::PoissonRows();
    for (std::size_t r : {0u, 13u, 47u}) {
        std::vector<double> values;
        std::vector<std::vector<double>> lists;
        EXPECT_TRUE(run.algorithm->Score(scorertest::MakeRecord(rows[r]), values, lists).IsOK()) << r;
        ASSERT_EQ(values.size(), types.size()) << r;
        // exp and a subtraction: a few units in the last place.
        EXPECT_NEAR(values[1], std::exp(values[0]), 1e-12 * values[1]) << r;
        EXPECT_EQ(values[2], values[0]) << r;
        EXPECT_NEAR(values[3], rows[r][0] - values[1], 1e-12 * std::max(1.0, values[1])) << r;
        EXPECT_GT(values[4], 0.0) << r;
        EXPECT_FALSE(AkMV::IsMissing(values[4])) << r;
    }
}

// A record that cannot be scored (here too short for the variable list) answers 230080 and
// every requested value missing: one per type, k - 1 or k per vector type of a nominal target
// with k = 3 categories, k - 1 per vector type of an ordinal one. It is the first record scored
// after the build.
TEST(GLMMAlgorithmScore, UnscorableRecordGivesEveryValueMissing) {
    struct InvalidCase {
        const char* label;
        GLMMSettings settings;
        Rows rows;
        std::map<int, int> nCats;
        std::vector<C::ScoreType> types;
        std::size_t nValues;
    };
    using namespace multinomialtest;
    const std::vector<C::ScoreType> vectorTypes = {C::SCORE_XBSTDERROR, C::SCORE_MQL_XBSTDERROR,
                                                   C::SCORE_PROBABILITIES, C::SCORE_CIMEAN_LOWER,
                                                   C::SCORE_MEANPRED};
    const derivtest::Case sleep = derivtest::Sleepstudy({});
    const std::vector<InvalidCase> cases = {
        {"mixed, general target", sleep.settings, sleep.rows, sleep.nCats,
         {C::SCORE_XBPRED, C::SCORE_MEANPRED, C::SCORE_MQL_XBSTDERROR, C::SCORE_PEARSON}, 4},
        {"library", looptest::PoissonFixedPart(true), looptest::PoissonRows(), {{2, 8}},
         {C::SCORE_XBPRED, C::SCORE_MEANPRED, C::SCORE_CIMEAN_UPPER}, 3},
        // 2 + 2 + 3 + 3 + 1
        {"mixed, nominal target", MultinomialSettings(true, false), multinomialtest::Rows(),
         kMultinomialNCats, vectorTypes, 11},
        // 2 + 2 + 2 + 2 + 1
        {"mixed, ordinal target", MultinomialSettings(false, false), multinomialtest::Rows(),
         kMultinomialNCats, vectorTypes, 9},
    };
    for (const InvalidCase& c : cases) {
        AlgoRun run;
        RunAlgorithm(run, c.settings, c.rows, c.nCats,
                     [&c](HookedSource&, GLMMAlgorithm& a) { a.SetCompScoreTypes(c.types); });
        ASSERT_TRUE(run.algorithm->IsModelBuilt()) << c.label << " " << run.status.GetErrorCode();
        std::vector<double> values = {1.0, 2.0};
        std::vector<std::vector<double>> lists;
        const AkStatus st = run.algorithm->Score(Record(1), values, lists);
        EXPECT_TRUE(st.IsWarning()) << c.label;
        EXPECT_EQ(st.GetErrorCode(), S::kRecordNotScored) << c.label;
        ASSERT_EQ(values.size(), c.nValues) << c.label;
        for (double v : values) EXPECT_TRUE(AkMV::IsMissing(v)) << c.label;

        // A valid record afterwards gives the same layout with values.
        const Record valid = scorertest::MakeRecord(c.rows.front());
        EXPECT_FALSE(run.algorithm->Score(valid, values, lists).IsError()) << c.label;
        EXPECT_EQ(values.size(), c.nValues) << c.label;
    }
}

}  // namespace glmm_algorithm_score_test
