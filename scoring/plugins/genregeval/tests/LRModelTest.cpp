// The linear regression model against R's lm fit with covariates only and the intercept last
// (prediction, standard error, t interval), the parameter count Setup requires, covariance
// terms of a predictor with beta 0, the missing-value policies with their substitutes and the
// result objects they leave, and degrees of freedom that give no interval.
#include "GoldenFits.h"
#include "LinearModelFixture.h"
#include "TestRegressionModel.h"
#include "genregeval/GLRModel.h"
#include "genregeval/GenRegStatus.h"
#include "genregeval/LRModel.h"
#include "genregeval/LRResult.h"
#include "genregeval/PCovMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace lr_model_test {

using namespace AkVelmoraScore_820;
using namespace LinearModelFixture;

// The fit the LRModel tests share. They rely on its parameter order: betas 0, 1 and 2 belong to
// x1, x2 and x2sq, and beta 3 is the intercept.
const GoldenFits::Model& LmCov() { return GoldenFits::Scoring().Get("lm_cov"); }

TEST(LRModel, SetupNeedsOneParameterPerPredictorAndTheIntercept) {
    auto built = Build<LRModel>(LmCov());
    ASSERT_TRUE(built);
    EXPECT_EQ(built->GetModelType(), 3);
    // A linear model has one dummy category in place of target categories. Build takes its name
    // from this vector to address the beta cells of the parameter table.
    EXPECT_EQ(built->GetCategoryVector(), (RegressionModel::NameIndexVector{{"LRdummy", 0}}));
    ASSERT_NE(built->GetPCovMatrix(), nullptr);
    EXPECT_EQ(built->GetPCovMatrix()->GetLayout(), PCovMatrix::kPlain);
    // Build copies PP values into the numeric matrix only when it is not empty, so for this model
    // they go to the PPCMatrix alone.
    EXPECT_TRUE(built->GetNumericPPMatrix().empty());

    // Setup wants predictors + 1 parameters: three predictors need 4, and none need 1. In the last
    // case 3 would fit two names, so the failure comes from the name the dictionary lacks.
    const struct {
        const char* name;
        std::vector<std::string> predictors;
        int parameters;
        bool ok;
    } cases[] = {
        {"three predictors, four parameters", {"x1", "x2", "x2sq"}, 4, true},
        {"no intercept", {"x1", "x2", "x2sq"}, 3, false},
        {"one too many", {"x1", "x2"}, 4, false},
        {"only the intercept", {}, 1, true},
        {"nothing", {}, 0, false},
        {"unknown predictor", {"x1", "nowhere"}, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LRModel model;
        model.SetScoreDictionary(LinearModelFixture::MakeDictionary(Options()));
        for (const std::string& name : c.predictors) model.AddPredictor(name);
        for (int j = 0; j < c.parameters; ++j) model.AddParameter("p" + std::to_string(j), "");
        EXPECT_EQ(model.Setup(), c.ok);
        // The tables exist even when Setup fails.
        EXPECT_NE(model.GetParamTable(), nullptr);
        EXPECT_NE(model.GetPCovMatrix(), nullptr);
        EXPECT_NE(model.GetPPCMatrix(), nullptr);
    }
}

TEST(LRModel, MatchesLmPredictionsStandardErrorsAndIntervals) {
    LinearModelFixture::ExpectMatchesLm<LRModel>(LmCov());
    // ExpectMatchesLm takes the quantile from the class under test, so this line ties it to the
    // one GLRModel uses.
    EXPECT_EQ(LRModel::t05(LmCov().df), GLRModel::t05(LmCov().df));
}

// The records carry x2raw and no x2, so the predictor's value can only come through the
// transformation. That is an identity, hence the same reference predictions apply.
TEST(LRModel, DerivedPredictorMatchesTheDataField) {
    LinearModelFixture::ExpectDerivedPredictorMatches<LRModel>(LmCov());
}

TEST(LRModel, PredictorWithBetaZeroKeepsItsCovarianceTerms) {
    // Beta 0 for x2: the prediction loses the term, the standard error does not change.
    const GoldenFits::Model& g = LmCov();
    Options options;
    // Index 1 is x2's parameter. Build swaps in this beta but still fills the covariance from the
    // fit.
    options.betas[1] = 0.0;
    auto model = Build<LRModel>(g, options);
    ASSERT_TRUE(model);
    const GoldenFits::LmPred& p = g.lmPreds[1];
    const double x2 = GoldenFits::Scoring().Value(1, "x2");
    ScoreResult* result = nullptr;
    auto record = Record(1);
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    // R's fit less the x2 term. The standard error depends on the predictor values and the
    // covariance, not on the betas, so skipping a predictor because its beta is 0 would show up in
    // the check against p.se.
    const double expected = p.fit - g.betas[1] * x2;
    EXPECT_NEAR(Prediction(result), expected, Tol(expected, 1e-12));
    EXPECT_NEAR(static_cast<LRResult*>(result)->GetStdDev(), p.se, 1e-9);
    delete result;
}

// The helper sets each value after FinishSetup, replacing the fit's own degrees of freedom.
TEST(LRModel, DegreesOfFreedomZeroOrBelowGiveNoInterval) {
    ExpectNoIntervalWithoutDF<LRModel>(LmCov(), 0, {0.0, -1.0, kSysmis});
}

TEST(LRModel, PredictionOnlyLeavesStandardErrorAndIntervalAlone) {
    auto model = Build<LRModel>(LmCov());
    ASSERT_TRUE(model);
    model->SetPredictionOnly(true);
    auto* reused = new LRResult(nullptr);
    // A marker value: if scoring computed a standard error, 9 would be overwritten.
    reused->SetStdDev(9.0);
    ScoreResult* result = reused;
    auto record = Record(2);
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    EXPECT_NEAR(Prediction(result), LmCov().lmPreds[2].fit, Tol(LmCov().lmPreds[2].fit, 1e-12));
    EXPECT_EQ(reused->GetStdDev(), 9.0);
    EXPECT_EQ(reused->GetCIBottom(), kSysmis);
    delete result;
}

// Missing-value policies with x2 (row 4: x1 0.75, x2 1, x2sq 1) missing or absent. The
// substitute is the missing replacement, else the mean; a mean alone counts only when another
// predictor has a replacement (otherwise the policy becomes 1 at FinishSetup).
TEST(LRModel, MissingValuePolicies) {
    const GoldenFits::Model& g = LmCov();
    const size_t row = 4;
    const auto& file = GoldenFits::Scoring();
    // Only x2 is replaced; x2sq still comes from the record. With x2 = 1 in this row, a substitute
    // of 0.3 shifts the prediction by -0.7 * betas[1], so it differs from the ordinary fit.
    auto expectedWithX2 = [&](double x2) {
        return g.betas[3] + g.betas[0] * file.Value(row, "x1") + g.betas[1] * x2 + g.betas[2] * file.Value(row, "x2sq");
    };
    // Replacement 0.3 and mean 0.1 differ, so the expected number tells which was used. Where x1
    // has a replacement of 0.5, it only keeps policy 0 in force, since x1 itself is present. An
    // expected 42 is the starting prediction left untouched.
    const PolicyCase cases[] = {
        {"0, replacement", {{"x2", {0.3, 0.1}}}, -1, true, false, Reuse::kLR, 0, 0, expectedWithX2(0.3)},
        {"0, replacement when absent", {{"x2", {0.3, 0.1}}}, -1, true, true, Reuse::kNone, 0, 0, expectedWithX2(0.3)},
        {"0, mean", {{"x1", {0.5, 0.0}}, {"x2", {kSysmis, 0.1}}}, -1, true, false, Reuse::kNone, 0, 0,
         expectedWithX2(0.1)},
        {"0, mean alone acts as 1", {{"x2", {kSysmis, 0.1}}}, -1, true, false, Reuse::kNone, 1, 90029, kSysmis},
        {"0, nothing to substitute", {{"x1", {0.5, 0.0}}, {"x2", {kSysmis, kSysmis}}}, -1, true, false, Reuse::kNone,
         0, 90029, kSysmis},
        {"1, reused result gets a new number", {}, 1, true, false, Reuse::kLR, 1, 90029, kSysmis},
        {"1, result of another type", {}, 1, true, true, Reuse::kOther, 1, 90029, kSysmis},
        {"2 leaves the prediction", {{"x2", {0.3, 0.1}}}, 2, true, false, Reuse::kLR, 2, 90029, 42.0},
        {"validation off, absent reads 0", {}, -1, false, true, Reuse::kLR, 1, 0, expectedWithX2(0.0)},
    };
    // With kNewNumber a missing prediction must sit in a different value object than the reused
    // one. Successful scores, and policy 2, must keep the same object.
    for (const PolicyCase& c : cases) ExpectPolicyCase<LRModel>(g, row, c, MissingInReused::kNewNumber);
}

TEST(LRModel, NullRecordLeavesTheResultAlone) {
    auto model = Build<LRModel>(LmCov());
    ASSERT_TRUE(model);
    auto* reused = new LRResult(nullptr);
    ScoreResult* result = reused;
    const AkScore::AkStatus status = model->GetScore(nullptr, result, false);
    EXPECT_EQ(status.GetErrorCode(), 90029);
    EXPECT_EQ(result, reused);
    // Unlike a record that fails under policy 1, a null record does not even get a system-missing
    // prediction, though the error code is the same.
    EXPECT_EQ(reused->GetPrediction(), nullptr);
    delete result;
}

TEST(LRModel, DisplayWrapsTheBaseDisplay) {
    auto model = Build<LRModel>(LmCov());
    ASSERT_TRUE(model);
    std::ostringstream out;
    model->Display(out);
    const std::string text = out.str();
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Begin display of LRModel\n\nBegin display of RegressionModel.\n", 0), 0u);
    const std::string tail = "End display of RegressionModel.\n\nEnd display of LRModel\n";
    // Without this guard a shorter text would make the unsigned subtraction below wrap around.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(LRResult, CopyAndAssignmentCloneThePrediction) {
    LRResult a(nullptr);
    EXPECT_EQ(a.GetScoreResultType(), 5);
    EXPECT_EQ(a.GetStdDev(), -1.0);
    EXPECT_EQ(a.GetCIBottom(), kSysmis);
    EXPECT_EQ(a.GetCITop(), kSysmis);
    // The setter has no effect on this result type: the confidence still reads -1.
    a.SetConfidence(0.5);
    EXPECT_EQ(a.GetConfidence(), -1.0);
    a.SetPrediction(new NumericValue(3.0));
    a.SetStdDev(0.5);
    a.SetCIBottom(2.0);
    a.SetCITop(4.0);

    LRResult b(a);
    ASSERT_NE(b.GetPrediction(), nullptr);
    // Equal numbers in separate objects, so changing or destroying one result cannot reach the
    // other's prediction.
    EXPECT_NE(b.GetPrediction(), a.GetPrediction());
    EXPECT_EQ(b.GetPrediction()->GetDouble(), 3.0);
    EXPECT_EQ(b.GetStdDev(), 0.5);
    EXPECT_EQ(b.GetCIBottom(), 2.0);
    EXPECT_EQ(b.GetCITop(), 4.0);

    LRResult c(nullptr);
    // c starts with a prediction of its own, so the assignment has to replace a value and not just
    // fill an empty slot.
    c.SetPrediction(new NumericValue(9.0));
    c = a;
    EXPECT_NE(c.GetPrediction(), a.GetPrediction());
    EXPECT_EQ(c.GetPrediction()->GetDouble(), 3.0);
    // Self-assignment must keep the very same object. Releasing the old value before cloning would
    // read freed memory here.
    const ScoreValue* held = c.GetPrediction();
    LRResult& self = c;
    c = self;
    EXPECT_EQ(c.GetPrediction(), held);

    LRResult empty(nullptr);
    // Assigning from a result without a prediction clears the target's, and the standard error
    // goes from 0.5 back to -1.
    c = empty;
    EXPECT_EQ(c.GetPrediction(), nullptr);
    EXPECT_EQ(c.GetStdDev(), -1.0);
}

}  // namespace lr_model_test
