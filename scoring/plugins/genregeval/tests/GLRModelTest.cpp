// The general linear model against R's lm fit of the reference file (prediction, standard
// error, t interval), its t quantile, the missing-value policies with the result objects they
// leave, degrees of freedom that give no interval, and the fixed sigma and percentile of the
// "linearSVM" algorithm.
#include "GoldenFits.h"
#include "LinearModelFixture.h"
#include "TestRegressionModel.h"
#include "genregeval/GLRModel.h"
#include "genregeval/GenRegStatus.h"
#include "genregeval/LRResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace glr_model_test {

using namespace AkVelmoraScore_820;
using namespace LinearModelFixture;

// Scores rows of the golden data through a GLRModel and compares the outcome with stored fits or
// with sums worked out in the test. Lm() supplies the fit, Build combines it with an Options
// object into a model ready to score, and Record makes the input for one row. GetScore takes the
// result pointer by reference, so a test that passes null receives a new object and deletes it
// itself. Betas, cells and covariance are changed through Options before Build, while sigma,
// percentile and the prediction-only switch are set on the finished model.
const GoldenFits::Model& Lm() { return GoldenFits::Scoring().Get("lm"); }

TEST(GLRModel, ConstructionAndSetup) {
    GLRModel model;
    EXPECT_EQ(model.GetModelType(), 5);
    EXPECT_EQ(model.GetMissingValuePolicy(), 0);
    EXPECT_EQ(model.GetAlgorithmName(), "");
    // System-missing marks a sigma or percentile that was not given, which keeps it apart from a
    // real value of 0.
    EXPECT_EQ(model.GetSigmaValue(), kSysmis);
    EXPECT_EQ(model.GetPercentileValue(), kSysmis);

    auto built = Build<GLRModel>(Lm());
    ASSERT_TRUE(built);
    EXPECT_EQ(built->GetCategoryVector(), (RegressionModel::NameIndexVector{{"GLRdummy", 0}}));
    // One row per parameter, in the order intercept, a = 1, a = 2, x1, x2, x2 squared, (a = 1) x1,
    // (a = 2) x1, with a column for each of the 3 predictors. The design vectors written out in
    // later tests depend on this order: index 4 is x2 and index 5 its square.
    EXPECT_EQ(built->GetNumericPPMatrix().size(), 8u);
    EXPECT_EQ(built->GetNumericPPMatrix()[0], std::vector<double>(3, kSysmis));  // the intercept
    EXPECT_EQ(built->GetActivePredictors()[6], (std::vector<int>{0, 1}));     // (a = 1) x1
    // No predictor has a replacement value, so the policy became 1.
    EXPECT_EQ(built->GetMissingValuePolicy(), 1);

    // A predictor in neither dictionary: Setup fails before creating the tables.
    GLRModel broken;
    broken.SetScoreDictionary(LinearModelFixture::MakeDictionary(Options()));
    broken.AddPredictor("x1");
    broken.AddPredictor("nowhere");
    EXPECT_FALSE(broken.Setup());
    EXPECT_EQ(broken.GetParamTable(), nullptr);
    EXPECT_EQ(broken.GetPPCMatrix(), nullptr);
}

TEST(GLRModel, MatchesLmPredictionsStandardErrorsAndIntervals) {
    LinearModelFixture::ExpectMatchesLm<GLRModel>(Lm());
    // The result names the model's target and has no confidence.
    const GoldenFits::Model& g = Lm();
    auto model = Build<GLRModel>(g);
    ASSERT_TRUE(model);
    auto record = Record(static_cast<size_t>(g.lmPreds.front().row));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    EXPECT_EQ(result->GetTarget(), model->GetTargetVar());
    EXPECT_EQ(static_cast<LRResult*>(result)->GetConfidence(), -1.0);
    delete result;
}

TEST(GLRModel, DerivedPredictorMatchesTheDataField) {
    LinearModelFixture::ExpectDerivedPredictorMatches<GLRModel>(Lm());
}

TEST(GLRModel, ReusedResultKeepsItsPredictionObject) {
    const GoldenFits::Model& g = Lm();
    auto model = Build<GLRModel>(g);
    ASSERT_TRUE(model);
    ScoreResult* result = nullptr;
    auto first = Record(0);
    ASSERT_TRUE(model->GetScore(first.get(), result, false).IsOK());
    // Both addresses are kept so the second call can be shown to write into the same objects. The
    // value check on row 1 is needed as well, because equal addresses alone would also hold if the
    // prediction still had row 0's value.
    const ScoreResult* firstResult = result;
    const ScoreValue* firstValue = result->GetPrediction();
    auto second = Record(1);
    ASSERT_TRUE(model->GetScore(second.get(), result, false).IsOK());
    EXPECT_EQ(result, firstResult);
    EXPECT_EQ(result->GetPrediction(), firstValue);
    EXPECT_NEAR(Prediction(result), g.lmPreds[1].fit, Tol(g.lmPreds[1].fit, 1e-12));
    delete result;
}

TEST(GLRModel, BetaZeroLeavesTheParameterOutOfTheStandardError) {
    // Parameter p4 (x2) at beta 0: its covariance cells no longer count.
    const GoldenFits::Model& g = Lm();
    Options options;
    // Overrides the beta at index 4 alone; the other betas stay as fitted, as the sum for eta
    // below assumes.
    options.betas[4] = 0.0;
    auto model = Build<GLRModel>(g, options);
    ASSERT_TRUE(model);
    const size_t row = 0;
    const auto& values = GoldenFits::Scoring();
    const double a = values.Value(row, "a"), x1 = values.Value(row, "x1"), x2 = values.Value(row, "x2");
    // The zero at index 4 stands where x2 would be, while index 5 keeps x2 * x2. It drops row 4
    // and column 4 from the double sum for the variance, which is what a parameter with beta 0
    // should do in the model.
    const std::vector<double> x{1.0, a == 1 ? 1.0 : 0.0, a == 2 ? 1.0 : 0.0, x1, 0.0, x2 * x2,
                                a == 1 ? x1 : 0.0, a == 2 ? x1 : 0.0};
    double v = 0.0;
    double eta = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        eta += (i == 4 ? 0.0 : g.betas[i]) * x[i];
        // Builds x' C x over the full matrix, so each covariance between two different parameters
        // is counted twice, once from either side of the diagonal.
        for (size_t j = 0; j < x.size(); ++j) v += x[i] * g.cov[i][j] * x[j];
    }
    ScoreResult* result = nullptr;
    auto record = Record(row);
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    EXPECT_NEAR(Prediction(result), eta, Tol(eta, 1e-12));
    EXPECT_NEAR(static_cast<LRResult*>(result)->GetStdDev(), std::sqrt(v), 1e-12);
    EXPECT_GT(std::fabs(std::sqrt(v) - g.lmPreds[0].se), 1e-3);  // the case is not vacuous
    delete result;
}

TEST(GLRModel, FractionalExponentIsAPower) {
    // The squared term p5 with exponent 2.5 instead: x2^2.5, not x2^3.
    const GoldenFits::Model& g = Lm();
    Options options;
    options.cells[5] = 2.5;
    auto model = Build<GLRModel>(g, options);
    ASSERT_TRUE(model);
    const size_t row = 2;
    const double x2 = GoldenFits::Scoring().Value(row, "x2");
    // Above 1 the powers 2, 2.5 and 3 are strictly apart (for x2 = 4 they are 16, 32 and 64), so
    // an exponent rounded either way would show. At 0 or 1 they would coincide, and a negative
    // base has no real power 2.5.
    ASSERT_GT(x2, 1.0);
    // Takes the fitted square term out of the stored prediction and puts the same beta times
    // x2^2.5 in its place; the other seven terms are unchanged.
    const double expected = g.lmPreds[row].fit - g.betas[5] * x2 * x2 + g.betas[5] * std::pow(x2, 2.5);
    ScoreResult* result = nullptr;
    auto record = Record(row);
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    EXPECT_NEAR(Prediction(result), expected, Tol(expected, 1e-12));
    delete result;
}

TEST(GLRModel, TQuantileTableAndPolynomial) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A tolerance of 0 asks for the exact value, used for the whole degrees of freedom 1 to 10 and
    // for system-missing. The other rows go through the polynomial. For df = 0.5, 1/df is 2, and
    // nesting from the inside gives 2 * 0.73289821 + 1.5895341 = 3.05533052, then 8.66651074,
    // 20.15552008, 42.68331136 and finally 87.32658672.
    const struct {
        double df;
        double t;
        double tol;
    } cases[] = {
        {1, 12.7062047361747, 0},      {2, 4.30265272974946, 0},  {3, 3.18244630528356, 0},
        {4, 2.77644510519779, 0},      {5, 2.570581835615, 0},    {6, 2.44691185114487, 0},
        {7, 2.36462425159278, 0},      {8, 2.30600413519914, 0},  {9, 2.26215716279821, 0},
        {10, 2.22813885198627, 0},
        // Between and beyond the knots the polynomial in 1/df.
        {5.5, 2.5018364570398197, 1e-14}, {10.5, 1.959964 + (2.3722712 + (2.8224986 + (2.5558497 + (1.5895341 + 0.73289821 / 10.5) / 10.5) / 10.5) / 10.5) / 10.5, 1e-14},
        {11, 2.20098481864012, 1e-14},    {0.5, 87.32658672, 1e-9},
        {1.0000001, 1.959964 + 2.3722712 + 2.8224986 + 2.5558497 + 1.5895341 + 0.73289821, 1e-5},
        {1e9, 1.959964, 1e-8},
        // No quantile.
        {0, kSysmis, 0}, {-1, kSysmis, 0}, {-0.5, kSysmis, 0}, {nan, kSysmis, 0}, {kSysmis, kSysmis, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("df " + std::to_string(c.df));
        // The split matters next to a knot: df 1 must give 12.7062047361747 from the table, while
        // 1.0000001 gives about 12.0330 from the polynomial, so a lookup that rounded df would
        // fail here.
        if (c.tol == 0) {
            EXPECT_EQ(GLRModel::t05(c.df), c.t);
        } else {
            EXPECT_NEAR(GLRModel::t05(c.df), c.t, c.tol);
        }
    }
    // The polynomial against R's qt(0.975, df) for the reference fit's df.
    EXPECT_NEAR(GLRModel::t05(Lm().df), Lm().tQuantile, 5e-8);
}

TEST(GLRModel, DegreesOfFreedomZeroOrBelowGiveNoInterval) {
    // Zero, a negative number and system-missing are the kinds of df for which t05 returns
    // system-missing, so there is no multiplier to build bounds from.
    ExpectNoIntervalWithoutDF<GLRModel>(Lm(), 2, {0.0, -3.0, kSysmis});
}

TEST(GLRModel, WithoutCovarianceTheStandardErrorIsZero) {
    Options options;
    options.covariance = false;
    auto model = Build<GLRModel>(Lm(), options);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetPCovMatrix(), nullptr);
    ScoreResult* result = nullptr;
    auto record = Record(3);
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    auto* lr = static_cast<LRResult*>(result);
    EXPECT_NEAR(Prediction(lr), Lm().lmPreds[3].fit, 1e-12);
    EXPECT_EQ(lr->GetStdDev(), 0.0);
    // With a standard error of 0 the half-width is 0 * t, so both bounds equal the prediction
    // exactly and no tolerance is needed.
    EXPECT_EQ(lr->GetCIBottom(), Prediction(lr));
    EXPECT_EQ(lr->GetCITop(), Prediction(lr));
    delete result;
}

TEST(GLRModel, LinearSVMTakesSigmaAndPercentile) {
    const GoldenFits::LmPred& p = Lm().lmPreds[5];
    const double t = GLRModel::t05(Lm().df);
    // halfWidth is the distance from the prediction to either bound. A fixed percentile is that
    // distance itself: with sigma 0.7 and percentile 1.3 it is 1.3, not 0.7 * 1.3 = 0.91. Sigma
    // alone replaces the standard error and is still multiplied by t, even without a covariance
    // matrix. Under another algorithm name both settings are ignored, which leaves p.se * t, or 0
    // without covariances.
    const struct {
        const char* name;
        std::string algorithm;
        double sigma;
        double percentile;
        bool covariance;
        double stdDev;
        double halfWidth;
    } cases[] = {
        {"both fixed", "linearSVM", 0.7, 1.3, true, 0.7, 1.3},
        {"sigma only", "linearSVM", 0.7, kSysmis, true, 0.7, 0.7 * t},
        {"percentile only", "linearSVM", kSysmis, 1.3, true, p.se, 1.3},
        {"sigma without covariance", "linearSVM", 0.7, kSysmis, false, 0.7, 0.7 * t},
        {"another algorithm", "ridge", 0.7, 1.3, true, p.se, p.se * t},
        {"another algorithm, no covariance", "ridge", 0.7, 1.3, false, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        options.covariance = c.covariance;
        auto model = Build<GLRModel>(Lm(), options);
        ASSERT_TRUE(model);
        // These are set after Build, so they have to take effect when the record is scored and not
        // while the model is being set up.
        model->SetAlgorithmName(c.algorithm);
        model->SetSigmaValue(c.sigma);
        model->SetPercentileValue(c.percentile);
        ScoreResult* result = nullptr;
        auto record = Record(static_cast<size_t>(p.row));
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        auto* lr = static_cast<LRResult*>(result);
        EXPECT_NEAR(Prediction(lr), p.fit, Tol(p.fit, 1e-12));
        EXPECT_NEAR(lr->GetStdDev(), c.stdDev, 1e-9);
        EXPECT_NEAR(lr->GetCIBottom(), p.fit - c.halfWidth, 1e-9);
        EXPECT_NEAR(lr->GetCITop(), p.fit + c.halfWidth, 1e-9);
        delete result;
    }
}

TEST(GLRModel, PredictionOnlyLeavesStandardErrorAndIntervalAlone) {
    auto model = Build<GLRModel>(Lm());
    ASSERT_TRUE(model);
    model->SetPredictionOnly(true);
    // The values 9 and 10 are markers that scoring would overwrite if it still computed an error
    // or an interval. The lower bound is not set here, so it must keep the system-missing it was
    // constructed with.
    auto* reused = new LRResult(nullptr);
    reused->SetStdDev(9.0);
    reused->SetCITop(10.0);
    // Both pointers refer to the same object, so the single delete through result at the end is
    // enough.
    ScoreResult* result = reused;
    auto record = Record(4);
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    EXPECT_NEAR(Prediction(result), Lm().lmPreds[4].fit, 1e-12);
    EXPECT_EQ(reused->GetStdDev(), 9.0);
    EXPECT_EQ(reused->GetCITop(), 10.0);
    EXPECT_EQ(reused->GetCIBottom(), kSysmis);
    delete result;
}

// Missing-value policies with x2 missing (system-missing) or absent. Row 5 has x2 = -0.25; the
// replacement value 0.3 gives the prediction of the same row with x2 = 0.3.
TEST(GLRModel, MissingValuePolicies) {
    const GoldenFits::Model& g = Lm();
    const size_t row = 5;
    const auto& file = GoldenFits::Scoring();
    // Works out the prediction with a chosen x2 in both terms that use it: 0.3 enters as 0.3 and
    // as 0.3 * 0.3 = 0.09. A replacement applied to the linear term alone would miss the expected
    // value.
    auto expectedWithX2 = [&](double x2) {
        const double a = file.Value(row, "a"), x1 = file.Value(row, "x1");
        const std::vector<double> x{1.0, a == 1 ? 1.0 : 0.0, a == 2 ? 1.0 : 0.0, x1, x2, x2 * x2,
                                    a == 1 ? x1 : 0.0, a == 2 ? x1 : 0.0};
        double eta = 0.0;
        for (size_t i = 0; i < x.size(); ++i) eta += g.betas[i] * x[i];
        return eta;
    };
    // With a replacement, x2 is replaced by 0.3 (its mean 0.1 is not used by this model).
    const PolicyCase cases[] = {
        {"0, replaced", {{"x2", {0.3, 0.1}}}, -1, true, false, Reuse::kNone, 0, 0, expectedWithX2(0.3)},
        {"0, replaced when absent", {{"x2", {0.3, 0.1}}}, -1, true, true, Reuse::kLR, 0, 0, expectedWithX2(0.3)},
        {"0 without replacement acts as 1", {}, -1, true, false, Reuse::kNone, 1, 90029, kSysmis},
        {"1, new result", {{"x2", {0.3, 0.1}}}, 1, true, false, Reuse::kNone, 1, 90029, kSysmis},
        {"1, reused result", {}, 1, true, true, Reuse::kLR, 1, 90029, kSysmis},
        {"1, result of another type", {}, 1, true, false, Reuse::kOther, 1, 90029, kSysmis},
        {"2 leaves the prediction", {{"x2", {0.3, 0.1}}}, 2, true, false, Reuse::kLR, 2, 90029, 42.0},
        {"validation off, absent reads 0", {}, -1, false, true, Reuse::kLR, 1, 0, expectedWithX2(0.0)},
    };
    // In the table, system-missing as the expected prediction means the record was refused and the
    // prediction blanked, while 42.0 under policy 2 means the old value stayed although the same
    // code 90029 came back.
    for (const PolicyCase& c : cases) ExpectPolicyCase<GLRModel>(g, row, c, MissingInReused::kKeepsValue);
}

TEST(GLRModel, NullRecordLeavesTheResultAlone) {
    auto model = Build<GLRModel>(Lm());
    ASSERT_TRUE(model);
    // Starts as null so the last check can show that a refused null record does not create a
    // result; hence there is nothing to delete.
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model->GetScore(nullptr, result, false);
    EXPECT_FALSE(status.IsOK());
    EXPECT_EQ(status.GetErrorCode(), 90029);
    EXPECT_EQ(result, nullptr);
}

TEST(GLRModel, DisplayWrapsTheBaseDisplay) {
    auto model = Build<GLRModel>(Lm());
    ASSERT_TRUE(model);
    std::ostringstream out;
    model->Display(out);
    const std::string text = out.str();
    // rfind with position 0 can match at the very start only, so this tests for a prefix and does
    // not search the rest of the text.
    EXPECT_EQ(text.rfind("Begin display of GLRModel\n\nBegin display of RegressionModel.\n", 0), 0u);
    const std::string tail = "End display of RegressionModel.\n\nEnd display of GLRModel\n";
    // Must stop the test on failure: with a shorter text the unsigned subtraction below would wrap
    // and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace glr_model_test
