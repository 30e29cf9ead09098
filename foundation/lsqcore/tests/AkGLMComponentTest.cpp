/*
 * Fits small linear models whose answers can be worked out by hand and compares what
 * AkGLMComponent reports with those figures. A test builds AkRegSettings, hands them to a
 * component, runs BuildModel over a VectorRecordSource, and then reads the results through
 * GetOutputStats or predicts with Score. The order matters: parameters come from a first pass, the
 * fit from later ones, and results are refused until the fit is done. The failure tests separate
 * errors that stay in the component's status from refusals that leave it usable. Effects share
 * slot lists by address, so those lists must outlive them.
 */
#include "lsqcore/AkGLMAlgorithm.h"
#include "lsqcore/AkGLMComponent.h"
#include "lsqcore/AkGLMOutputStats.h"

#include "DisplayCapture.h"
#include "RecordHelpers.h"
#include "VectorRecordSource.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ReVero_820 {
namespace ak_glm_component_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using lsqtest::Rec;
using aktest::VectorRecordSource;

using Rows = std::vector<std::vector<double>>;

// Layout of the covariate models: 0 x1, 1 x2, 2 f (frequency weight), 3 y.
const std::vector<int> kCovSlots = {0, 1};

// The constructor takes the number of factors, the number of covariates and the list of their
// record positions, factors first. The list has namespace scope, so its address stays valid after
// the effect is returned by value.
AkModelEffect Cov(int variable) {
    AkModelEffect e(0, 2, &kCovSlots);
    e.AddCovariate(variable);
    return e;
}

// Both covariates are declared even when only x1 gets an effect, so x2 still appears among the
// mean values. The checks are EXPECT because gtest's ASSERT macros need a function returning void.
AkRegSettings CovariateSettings(bool intercept, bool secondCovariate, bool freqWeight) {
    AkRegSettings s;
    s.SetDependent(3);
    s.AddCovariate(0);
    s.AddCovariate(1);
    // Without this the weight column is still in the records but plays no part, so the row layout
    // is the same for every covariate test.
    if (freqWeight)
        s.SetFrequencyWeightVar(2);
    s.SetInterceptUse(intercept);
    EXPECT_TRUE(s.AddModelEffect(Cov(0)));
    if (secondCovariate) {
        EXPECT_TRUE(s.AddModelEffect(Cov(1)));
    }
    return s;
}

// Layout of the factor models: 0 A (2 levels), 1 B (2 levels), 2 y.
const std::vector<int> kFactorSlots = {0, 1};

// The only effect is the product A*B, with no main effects. The intercept is not set here, and the
// default includes it: two observed cells give three parameters, the intercept first.
AkRegSettings CellSettings() {
    AkRegSettings s;
    s.SetDependent(2);
    s.AddFactor(0, 2);
    s.AddFactor(1, 2);
    AkModelEffect ab(2, 0, &kFactorSlots);
    ab.AddNewFactor(0, false);
    ab.AddNewFactor(1, false);
    EXPECT_TRUE(s.AddModelEffect(ab));
    return s;
}

// The caller does not own the result: no test deletes it, and a second call gives the same
// pointer. A failed call is recorded without stopping the test, and the pointer may then be null.
IAkRegOutputStats* Stats(AkGLMComponent& c) {
    IAkRegOutputStats* out = nullptr;
    EXPECT_TRUE(c.GetOutputStats(out).IsOK());
    return out;
}

// The size check must come first because the loop indexes by the expected length. ASSERT leaves
// only this helper, so the calling test carries on after a mismatch.
void ExpectEstimates(IAkRegOutputStats* out, const std::vector<double>& expected) {
    ASSERT_EQ(out->GetParamEstimates().size(), expected.size());
    for (std::size_t j = 0; j < expected.size(); ++j)
        EXPECT_NEAR(out->GetParamEstimates()[j], expected[j], 1e-13) << j;
}

TEST(AkGLMComponentTest, SimpleRegressionByHand) {
    // y = 1 + 2 x with residuals +-0.5: x = 0, 1, 2, 3; y = 1.5, 2.5, 5.5, 6.5.
    // Least squares: b = 1.8, a = 1.3; residuals 0.2, -0.6, 0.6, -0.2: RSS = 0.8.
    // TSS about the mean 4: 6.25 + 2.25 + 2.25 + 6.25 = 17.
    VectorRecordSource src(Rows{{0, 0, 1, 1.5}, {1, 0, 1, 2.5}, {2, 0, 1, 5.5}, {3, 0, 1, 6.5}});
    AkGLMComponent c(CovariateSettings(true, false, false));
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    EXPECT_TRUE(c.IsModelBuilt());
    IAkRegOutputStats* out = Stats(c);
    ASSERT_NE(out, nullptr);
    EXPECT_NEAR(out->GetParamEstimates()[0], 1.3, 1e-14);
    EXPECT_NEAR(out->GetParamEstimates()[1], 1.8, 1e-14);
    EXPECT_NEAR(out->GetModelFitStat(AkConst::FIT_MULTIPLE_R_SQUARE), 1.0 - 0.8 / 17.0, 1e-14);
    // No correction for the parameters: sqrt(0.8 / 4).
    EXPECT_NEAR(out->GetModelFitStat(AkConst::FIT_ROOT_MEAN_SQUARE_ERROR), std::sqrt(0.2), 1e-14);
    // (X'X)^-1 with X'X = [[4, 6], [6, 14]], det 20.
    const AkSymMatrix* v = out->GetCovarianceMatrix();
    // The matrix is the bare inverse, not multiplied by the residual variance. With the factor 0.8
    // / 2 = 0.4 this element would be 0.28 instead of 0.7.
    EXPECT_NEAR(v->GetElem(0, 0), 14.0 / 20.0, 1e-14);
    EXPECT_NEAR(v->GetElem(1, 0), -6.0 / 20.0, 1e-14);
    EXPECT_NEAR(v->GetElem(1, 1), 4.0 / 20.0, 1e-14);
    // Four cases less two estimable parameters.
    EXPECT_EQ(out->GetNDegFreedom(), 2.0);
    // One mean for each declared covariate in turn, then the dependent: x1 6 / 4, x2 0 although it
    // has no effect, y 16 / 4. All three are exact in binary, hence the exact comparison.
    EXPECT_EQ(out->GetMeanValues(), (std::vector<double>{1.5, 0.0, 4.0}));
    // One pass finds the parameters, one accumulates the cross-products and one sums the
    // residuals, which need the finished estimates.
    EXPECT_EQ(src.PassCount(), 3);

    double predicted = 0.0;
    std::vector<double> unused;
    // The dependent's place in the record is filled with 0 and does not affect the prediction.
    ASSERT_TRUE(c.Score(Rec({10, 0, 1, 0}), predicted, unused).IsOK());
    EXPECT_NEAR(predicted, 1.3 + 18.0, 1e-12);
}

TEST(AkGLMComponentTest, FrequencyWeightsOfTwoChangeNothing) {
    const Rows plain{{0, 0, 1, 1.5}, {1, 0, 1, 2.5}, {2, 0, 1, 5.5}, {3, 0, 1, 6.5}};
    Rows doubled = plain;
    for (auto& r : doubled)
        r[2] = 2.0;
    VectorRecordSource s1(plain), s2(doubled);
    // Both components use the frequency variable, so the runs differ only in the weights, 1
    // against 2.
    AkGLMComponent c1(CovariateSettings(true, false, true)), c2(CovariateSettings(true, false, true));
    ASSERT_TRUE(c1.BuildModel(s1).IsOK());
    ASSERT_TRUE(c2.BuildModel(s2).IsOK());
    IAkRegOutputStats* o1 = Stats(c1);
    IAkRegOutputStats* o2 = Stats(c2);
    for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(o2->GetParamEstimates()[j], o1->GetParamEstimates()[j], 1e-14);
    EXPECT_NEAR(o2->GetModelFitStat(AkConst::FIT_MULTIPLE_R_SQUARE),
                o1->GetModelFitStat(AkConst::FIT_MULTIPLE_R_SQUARE), 1e-14);
    // The divisor is the total weight, not the record count: 1.6 / 8 equals 0.8 / 4. Dividing the
    // weighted sum by 4 records would double the mean square.
    EXPECT_NEAR(o2->GetModelFitStat(AkConst::FIT_ROOT_MEAN_SQUARE_ERROR),
                o1->GetModelFitStat(AkConst::FIT_ROOT_MEAN_SQUARE_ERROR), 1e-14);
    EXPECT_EQ(o2->GetTotalFreqWeight(), 8.0);
    // The weighted cases count: 8 - 2 estimable parameters.
    EXPECT_EQ(o2->GetNDegFreedom(), 6.0);
    // The covariance is that of the weighted cross-products: half the unweighted one.
    EXPECT_NEAR(o2->GetCovarianceMatrix()->GetElem(1, 1), 0.5 * o1->GetCovarianceMatrix()->GetElem(1, 1), 1e-14);
}

TEST(AkGLMComponentTest, IdenticalCovariatesLeaveTheSecondRedundant) {
    // x2 = x1; the same data as the simple regression.
    VectorRecordSource src(Rows{{0, 0, 1, 1.5}, {1, 1, 1, 2.5}, {2, 2, 1, 5.5}, {3, 3, 1, 6.5}});
    AkGLMComponent c(CovariateSettings(true, true, false));
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    IAkRegOutputStats* out = Stats(c);
    ASSERT_EQ(out->GetParamEstimates().size(), 3u);
    EXPECT_NEAR(out->GetParamEstimates()[1], 1.8, 1e-13);
    // Of two identical columns the earlier one keeps the whole slope, and the later one is set to
    // exactly 0, not to a small rounding remainder.
    EXPECT_EQ(out->GetParamEstimates()[2], 0.0);
    EXPECT_TRUE(out->GetParamStats()[2].redundant);
    EXPECT_FALSE(out->GetParamStats()[1].redundant);
    // This index counts the effects from the settings and leaves out the intercept, so the second
    // covariate is 1. GetParamsForEffect counts differently and gives the intercept index 0. The
    // parameter index below does include the intercept.
    EXPECT_EQ(out->GetParamStats()[2].modelEffectIndex, 1);
    EXPECT_EQ(out->GetParamStats()[2].paramIndex, 2);
    EXPECT_TRUE(AkMV::IsMissing(out->GetParamStats()[2].stdError));
    // Parameter 2 is redundant and yet not in the set, so the set must not be read as a list of
    // the redundant parameters. Its size is still the full parameter count.
    EXPECT_FALSE(out->GetRedundancyIndicators().IsIn(2));
    EXPECT_EQ(out->GetRedundancyIndicators().Size(), 3);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(out->GetCovarianceMatrix()->GetElem(2, j), 0.0);
    // 4 cases less the rank 2, not less all 3 parameters.
    EXPECT_EQ(out->GetNDegFreedom(), 2.0);
    // Scoring ignores the redundant parameter, whatever x2 holds.
    double predicted = 0.0;
    std::vector<double> unused;
    // With x1 = 1 the prediction is 1.3 + 1.8 = 3.1. Any weight on x2 = 100 would show up at once.
    ASSERT_TRUE(c.Score(Rec({1, 100, 1, 0}), predicted, unused).IsOK());
    EXPECT_NEAR(predicted, 3.1, 1e-13);
}

TEST(AkGLMComponentTest, PerfectFitAndNoInterceptSumsAboutZero) {
    // y = x exactly: R-square 1, RMSE 0.
    VectorRecordSource exact(Rows{{1, 0, 1, 1}, {2, 0, 1, 2}, {4, 0, 1, 4}});
    AkGLMComponent c(CovariateSettings(true, false, false));
    ASSERT_TRUE(c.BuildModel(exact).IsOK());
    IAkRegOutputStats* out = Stats(c);
    EXPECT_NEAR(out->GetModelFitStat(AkConst::FIT_MULTIPLE_R_SQUARE), 1.0, 1e-14);
    // The tolerance is much wider than for R-square because a square root magnifies rounding: a
    // mean square of 1e-16 already gives 1e-8.
    EXPECT_NEAR(out->GetModelFitStat(AkConst::FIT_ROOT_MEAN_SQUARE_ERROR), 0.0, 1e-7);

    // Through the origin: x = 1, 2; y = 1, 3. b = (1 + 6) / 5 = 1.4; residuals -0.4, 0.2:
    // RSS 0.2; TSS about 0 is 1 + 9 = 10 (about the mean 2 it would be 2).
    VectorRecordSource origin(Rows{{1, 0, 1, 1}, {2, 0, 1, 3}});
    AkGLMComponent d(CovariateSettings(false, false, false));
    ASSERT_TRUE(d.BuildModel(origin).IsOK());
    IAkRegOutputStats* o = Stats(d);
    ASSERT_EQ(o->GetParamEstimates().size(), 1u);
    EXPECT_NEAR(o->GetParamEstimates()[0], 1.4, 1e-14);
    EXPECT_NEAR(o->GetModelFitStat(AkConst::FIT_MULTIPLE_R_SQUARE), 1.0 - 0.2 / 10.0, 1e-14);
    // The residual sum 0.2 is divided by the two cases, with no reduction for the one parameter.
    EXPECT_NEAR(o->GetModelFitStat(AkConst::FIT_ROOT_MEAN_SQUARE_ERROR), std::sqrt(0.1), 1e-14);
}

TEST(AkGLMComponentTest, RSquareIsZeroWhenTheFitIsWorseThanZero) {
    // Without an intercept and y = 1 - x around 0: x = -1, 1; y = 2, 0: b = -1, residuals 1 and
    // 1: RSS 2 < TSS 4. With x = 1, 1 and y = 1, -1: b = 0, RSS = TSS = 2: R-square 0, not 1 - 1.
    VectorRecordSource src(Rows{{1, 0, 1, 1}, {1, 0, 1, -1}});
    AkGLMComponent c(CovariateSettings(false, false, false));
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    EXPECT_EQ(Stats(c)->GetModelFitStat(AkConst::FIT_MULTIPLE_R_SQUARE), 0.0);
    // A constant dependent about its own mean: the total sum is 0 and R-square stays missing.
    VectorRecordSource flat(Rows{{1, 0, 1, 2}, {2, 0, 1, 2}, {3, 0, 1, 2}});
    AkGLMComponent d(CovariateSettings(true, false, false));
    // The fit itself succeeds with a constant dependent. Only the ratio has no value, as its
    // denominator is 0, so missing must not be taken for a failed model.
    ASSERT_TRUE(d.BuildModel(flat).IsOK());
    EXPECT_TRUE(AkMV::IsMissing(Stats(d)->GetModelFitStat(AkConst::FIT_MULTIPLE_R_SQUARE)));
}

TEST(AkGLMComponentTest, DegreesOfFreedomFromSettingsOrCases) {
    // 10 records, intercept and two covariates: 10 - 3 = 7.
    Rows rows;
    // The second covariate runs 0, 1, 4, 2, 2, 4, 1, 0, 1, 4, which is not a linear function of
    // the first. All three parameters are therefore estimable and the rank is 3.
    for (int i = 0; i < 10; ++i)
        rows.push_back({double(i), double(i * i % 7), 1, double(i % 3) + 0.1 * i});
    VectorRecordSource src(rows);
    AkGLMComponent c(CovariateSettings(true, true, false));
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    EXPECT_EQ(Stats(c)->GetNDegFreedom(), 7.0);

    AkRegSettings s = CovariateSettings(true, true, false);
    // A value given in the settings replaces the computed 7. A fraction is used because no count
    // of unweighted cases could produce it.
    s.SetDF(3.5);
    VectorRecordSource again(rows);
    AkGLMComponent d(s);
    ASSERT_TRUE(d.BuildModel(again).IsOK());
    EXPECT_EQ(Stats(d)->GetNDegFreedom(), 3.5);
}

TEST(AkGLMComponentTest, OtherFitStatisticsAreMissing) {
    VectorRecordSource src(Rows{{0, 0, 1, 1.5}, {1, 0, 1, 2.5}, {2, 0, 1, 5.5}});
    AkGLMComponent c(CovariateSettings(true, false, false));
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    IAkRegOutputStats* out = Stats(c);
    EXPECT_EQ(out->GetModelType(), 0);
    // These pseudo R-squares are defined from likelihoods. For this least squares fit they are
    // answered as missing, not as 0, which would read as a real result.
    for (AkConst::AkModelFitStat s : {AkConst::FIT_COX_SNELL, AkConst::FIT_NAGELKERKE, AkConst::FIT_MCFADDEN})
        EXPECT_TRUE(AkMV::IsMissing(out->GetModelFitStat(s))) << s;
}

TEST(AkGLMComponentTest, EmptyOrAllRejectedSourceFailsWith307) {
    VectorRecordSource empty(Rows{});
    AkGLMComponent c(CovariateSettings(true, false, false));
    EXPECT_EQ(c.BuildModel(empty).GetErrorCode(), 307);
    // A fit that fails on its data leaves the error in the component's status, unlike the refusals
    // for calls made out of order.
    EXPECT_TRUE(c.GetStatus().IsError());
    EXPECT_FALSE(c.IsModelBuilt());

    // One record lacks the covariate and the other the dependent. Either gap rejects a record, so
    // both are counted as read and neither as valid.
    VectorRecordSource missing(Rows{{AkMV::kMissing, 0, 1, 1}, {1, 0, 1, AkMV::kMissing}});
    AkGLMComponent d(CovariateSettings(true, false, false));
    const AkStatus st = d.BuildModel(missing);
    EXPECT_EQ(st.GetErrorCode(), 307);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(d.GetAlgorithm()->GetRecordCount(), 2);
    EXPECT_EQ(d.GetAlgorithm()->GetValidCount(), 0);
}

TEST(AkGLMComponentTest, InvalidSettingsAnswerTheirStatusEverywhere) {
    // Neither a dependent nor an effect is set, so the component holds status 301 from
    // construction on and has no algorithm object.
    AkRegSettings s;
    s.AddCovariate(0);
    AkGLMComponent c(s);
    EXPECT_EQ(c.GetStatus().GetErrorCode(), 301);
    EXPECT_EQ(c.GetAlgorithm(), nullptr);
    VectorRecordSource src(Rows{{1, 2}});
    std::vector<AkRegrParameter> params;
    EXPECT_EQ(c.CreateParameters(src, params).GetErrorCode(), 301);
    EXPECT_EQ(c.BuildModel(src).GetErrorCode(), 301);
    // The pointer starts out as a non-null value that is never dereferenced. Starting from null,
    // the check below could not show that the failing call resets it.
    IAkRegOutputStats* out = reinterpret_cast<IAkRegOutputStats*>(&c);
    EXPECT_EQ(c.GetOutputStats(out).GetErrorCode(), 301);
    EXPECT_EQ(out, nullptr);
    double v = 5.0;
    std::vector<double> unused;
    EXPECT_EQ(c.Score(Rec({1, 2}), v, unused).GetErrorCode(), 301);
    // Score leaves the caller's value alone when it fails, so 5.0 must survive.
    EXPECT_EQ(v, 5.0);
    EXPECT_TRUE(c.GetWarnings().empty());
    // The settings are refused before any data is read.
    EXPECT_EQ(src.PassCount(), 0);
}

TEST(AkGLMComponentTest, ScoreAndResultsBeforeTheFitAnswer311) {
    VectorRecordSource src(Rows{{0, 0, 1, 1.5}, {1, 0, 1, 2.5}, {2, 0, 1, 5.5}});
    AkGLMComponent c(CovariateSettings(true, false, false));
    double v = 5.0;
    std::vector<double> unused;
    AkStatus st = c.Score(Rec({1, 0, 1, 0}), v, unused);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), 311);
    EXPECT_EQ(v, 5.0);
    IAkRegOutputStats* out = nullptr;
    EXPECT_EQ(c.GetOutputStats(out).GetErrorCode(), 311);
    EXPECT_EQ(out, nullptr);

    std::vector<AkRegrParameter> params;
    // The first pass may be run by itself. The parameters are then known but have no estimates, so
    // scoring is still refused with 311, both here and by the algorithm directly.
    ASSERT_TRUE(c.CreateParameters(src, params).IsOK());
    ASSERT_EQ(params.size(), 2u);
    EXPECT_TRUE(params[0].IsIntercept());
    EXPECT_EQ(params[1].GetCovariates(), (std::vector<int>{0}));
    EXPECT_EQ(c.Score(Rec({1, 0, 1, 0}), v, unused).GetErrorCode(), 311);
    EXPECT_EQ(c.GetAlgorithm()->Score(Rec({1, 0, 1, 0}), v).GetErrorCode(), 311);
    EXPECT_EQ(v, 5.0);
    // None of these refusals stuck: the fit goes ahead.
    EXPECT_TRUE(c.GetStatus().IsOK());
    EXPECT_TRUE(c.BuildModel(src).IsOK());
    EXPECT_TRUE(c.Score(Rec({1, 0, 1, 0}), v, unused).IsOK());
    // x = 1 is the mean of the covariate, so the prediction is the mean of y, 9.5 / 3 or about
    // 3.17.
    EXPECT_NE(v, 5.0);
}

TEST(AkGLMComponentTest, RepeatedStepsAreRefusedWithoutDisablingTheModel) {
    VectorRecordSource src(Rows{{0, 0, 1, 1.5}, {1, 0, 1, 2.5}, {2, 0, 1, 5.5}, {3, 0, 1, 6.5}});
    AkGLMComponent c(CovariateSettings(true, false, false));
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    IAkRegOutputStats* first = Stats(c);

    AkStatus st = c.BuildModel(src);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), 310);
    std::vector<AkRegrParameter> params;
    st = c.CreateParameters(src, params);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), 306);

    EXPECT_TRUE(c.GetStatus().IsOK());
    EXPECT_TRUE(c.IsModelBuilt());
    IAkRegOutputStats* again = Stats(c);
    // The refused calls did not replace the results, so a pointer obtained earlier still refers to
    // the current ones.
    EXPECT_EQ(again, first);
    double v = 0.0;
    std::vector<double> unused;
    ASSERT_TRUE(c.Score(Rec({2, 0, 1, 0}), v, unused).IsOK());
    EXPECT_NEAR(v, 1.3 + 3.6, 1e-13);
    // The refused pass 1 counted nothing twice.
    EXPECT_EQ(again->GetTotalFreqWeight(), 4.0);
}

TEST(AkGLMComponentTest, UnobservedCombinationScoresMissing) {
    // Cells (0, 0) and (1, 1) only; intercept + A*B: intercept = mean of (1, 1), then (0, 0)'s
    // difference; the (1, 1) parameter is aliased with the intercept.
    VectorRecordSource src(Rows{{0, 0, 1}, {0, 0, 3}, {1, 1, 10}});
    AkGLMComponent c(CellSettings());
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    IAkRegOutputStats* out = Stats(c);
    ExpectEstimates(out, {10.0, -8.0, 0.0});
    double v = 0.0;
    std::vector<double> unused;
    ASSERT_TRUE(c.Score(Rec({0, 0, 0}), v, unused).IsOK());
    EXPECT_NEAR(v, 2.0, 1e-13);
    // No parameter exists for cell (0, 1). The call succeeds but answers missing, because the
    // intercept alone would give a misleading 10.
    ASSERT_TRUE(c.Score(Rec({0, 1, 0}), v, unused).IsOK());
    EXPECT_TRUE(AkMV::IsMissing(v));
    // A code beyond the factor's categories is malformed, not merely unobserved.
    const AkStatus st = c.Score(Rec({2, 0, 0}), v, unused);
    EXPECT_EQ(st.GetErrorCode(), 316);
    EXPECT_TRUE(c.GetStatus().IsOK());
    // A record too short for the variables cannot be scored.
    EXPECT_EQ(c.Score(Rec({0, 0}), v, unused).GetErrorCode(), 315);
}

TEST(AkGLMComponentTest, RowsWithoutParameterRowStayOutOfEveryPass) {
    // Pass 1 sees cells (0, 0) and (1, 1); before the fit the source gains a (0, 1) record that
    // has no parameter row. It must not enter Z'Z (where it would add to the intercept only)
    // nor the residual sums: the fit is that of the three records of pass 1.
    VectorRecordSource src(Rows{{0, 0, 1}, {0, 0, 3}, {1, 1, 10}});
    AkGLMComponent c(CellSettings());
    std::vector<AkRegrParameter> params;
    ASSERT_TRUE(c.CreateParameters(src, params).IsOK());
    ASSERT_EQ(params.size(), 3u);
    // BuildModel continues from the parameters already made and does not repeat pass 1. Had it
    // done so, cell (0, 1) would have gained a parameter and the model would have four.
    src.Rows().push_back({0, 1, 100});
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    IAkRegOutputStats* out = Stats(c);
    ExpectEstimates(out, {10.0, -8.0, 0.0});
    // Residuals -1, 1, 0 with weights 1/3: RMSE sqrt(2/3).
    EXPECT_NEAR(out->GetModelFitStat(AkConst::FIT_ROOT_MEAN_SQUARE_ERROR), std::sqrt(2.0 / 3.0), 1e-14);
    EXPECT_EQ(c.GetAlgorithm()->GetModel().GetNRecordsAdded(), 3);
    EXPECT_EQ(c.GetAlgorithm()->GetModel().GetNResidualRecords(), 3);
}

TEST(AkGLMComponentTest, MalformedFactorCodeEndsTheFit) {
    // A code equal to the category count.
    VectorRecordSource src(Rows{{0, 0, 1}, {2, 0, 3}});
    AkGLMComponent c(CellSettings());
    const AkStatus st = c.BuildModel(src);
    EXPECT_EQ(st.GetErrorCode(), 316);
    EXPECT_EQ(st.GetDiscreteDatum(1), 0);
    // The same code 316 during scoring leaves the status intact, but during the fit it stays in
    // the component and ends the whole build, although the first record was good.
    EXPECT_TRUE(c.GetStatus().IsError());
    EXPECT_FALSE(c.IsModelBuilt());
}

TEST(AkGLMComponentTest, TooManyParametersFailWith305BeforeZPrimeZIsMade) {
    // One factor with 46339 observed levels plus the intercept: 46340 parameters.
    const int levels = AkGLMModel::kMaxParameters;
    AkRegSettings s;
    s.SetDependent(1);
    s.AddFactor(0, levels);
    const std::vector<int> slots = {0};
    AkModelEffect a(1, 0, &slots);
    a.AddNewFactor(0, false);
    ASSERT_TRUE(s.AddModelEffect(a));
    Rows rows;
    rows.reserve(static_cast<std::size_t>(levels));
    // One record for each level, since only observed levels get a parameter. The levels alone just
    // reach the limit, and the intercept goes one over.
    for (int i = 0; i < levels; ++i)
        rows.push_back({double(i), 1.0});
    VectorRecordSource src(std::move(rows));
    AkGLMComponent c(s);
    std::vector<AkRegrParameter> params;
    const AkStatus st = c.CreateParameters(src, params);
    EXPECT_EQ(st.GetErrorCode(), 305);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetDiscreteDatum(0), levels + 1);
    EXPECT_EQ(st.GetDiscreteDatum(1), 46339);
    // The count is checked before the matrix is allocated. A symmetric matrix of order 46340 has
    // 46340 * 46341 / 2 = 1,073,720,970 distinct elements, about 8.6 GB as doubles.
    EXPECT_EQ(c.GetAlgorithm()->GetModel().GetZPrimeZ(), nullptr);
    EXPECT_FALSE(c.GetAlgorithm()->AreParamsCreated());
}

// Answers yes to both forms of the question, so the outcome does not depend on which one the fit
// asks.
struct CancelNow : AkCommon_820::AkQueryCancel {
    bool GetCancel() override { return true; }
    bool CheckCancel() const override { return true; }
};

TEST(AkGLMComponentTest, CancelEndsTheFitWithStatus1) {
    // Declared before the settings and the component, so it is destroyed after them and the
    // pointer they were given stays valid.
    CancelNow host;
    AkRegSettings s = CovariateSettings(true, false, false);
    s.SetCancelPointer(&host);
    VectorRecordSource src(Rows{{0, 0, 1, 1.5}, {1, 0, 1, 2.5}});
    AkGLMComponent c(s);
    const AkStatus st = c.BuildModel(src);
    EXPECT_EQ(st.GetErrorCode(), 1);
    EXPECT_TRUE(st.IsError());
    EXPECT_FALSE(c.IsModelBuilt());

    VectorRecordSource again(Rows{{0, 0, 1, 1.5}, {1, 0, 1, 2.5}});
    AkGLMComponent d(CovariateSettings(true, false, false));
    // A cancel requested before the build is remembered: BuildModel does not clear it on entry,
    // and ends with status 1.
    d.Cancel();
    EXPECT_EQ(d.BuildModel(again).GetErrorCode(), 1);
}

TEST(AkGLMComponentTest, ExpandRowClearsThePreviousRecord) {
    VectorRecordSource src(Rows{{0, 0, 1}, {0, 0, 3}, {1, 1, 10}});
    AkGLMComponent c(CellSettings());
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    IAkRegOutputStats* out = Stats(c);
    // The same vector is passed to successive calls. It starts empty and ExpandRow gives it one
    // value for each parameter.
    std::vector<double> row;
    ASSERT_TRUE(out->ExpandRow(Rec({0, 0, 99}), row));
    EXPECT_EQ(row, (std::vector<double>{1, 1, 0}));
    ASSERT_TRUE(out->ExpandRow(Rec({1, 1, 99}), row));
    EXPECT_EQ(row, (std::vector<double>{1, 0, 1}));
    // False does not mean the row is untouched. The record is well formed, so the row is
    // rewritten, here with the intercept only; a record failing validation leaves it alone.
    // Callers must check the return value before using the row.
    EXPECT_FALSE(out->ExpandRow(Rec({0, 1, 99}), row));
    EXPECT_EQ(row, (std::vector<double>{1, 0, 0}));
    // Refused by the scoring check: the row is left as it was.
    row = {7, 7, 7};
    EXPECT_FALSE(out->ExpandRow(Rec({AkMV::kMissing, 0, 0}), row));
    EXPECT_EQ(row, (std::vector<double>{7, 7, 7}));
    // Indexed by record position: two categories each for A and B, and 0 for the dependent, which
    // is not a factor.
    EXPECT_EQ(out->GetRecordValidator().GetCategoryBounds(), (std::vector<int>{2, 2, 0}));
}

// Covariate powers and products, with the covariates' record positions out of their settings
// order: every design value is the product of the named covariates' record values.
TEST(AkGLMComponentTest, DesignValuesOfPowersAndProductsReadTheRightPositions) {
    // Layout: 0 z, 1 A (2 levels), 2 y, 3 x; settings covariates x then z.
    const std::vector<int> slots = {1, 3, 0};
    AkRegSettings s;
    s.SetDependent(2);
    s.AddFactor(1, 2);
    s.AddCovariate(3);
    s.AddCovariate(0);
    AkModelEffect xx(1, 2, &slots), az(1, 2, &slots), xz(1, 2, &slots);
    // Adding the same covariate twice makes its square.
    xx.AddCovariate(3);
    xx.AddCovariate(3);
    az.AddNewFactor(1, false);
    az.AddCovariate(0);
    xz.AddCovariate(3);
    xz.AddCovariate(0);
    for (const AkModelEffect* e : {&xx, &az, &xz})
        ASSERT_TRUE(s.AddModelEffect(*e));
    VectorRecordSource src(Rows{{1, 0, 2, 1}, {2, 1, 3, 2}, {3, 0, 5, 4}, {5, 1, 4, 3}, {-1, 0, 1, 5}, {4, 1, 6, 7}});
    AkGLMComponent c(s);
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    IAkRegOutputStats* out = Stats(c);
    std::vector<double> row;
    // z = 3, A = 1, x = 2.5: intercept, x^2, A0 z, A1 z, x z.
    ASSERT_TRUE(out->ExpandRow(Rec({3, 1, 0, 2.5}), row));
    EXPECT_EQ(row, (std::vector<double>{1, 6.25, 0, 3, 7.5}));
    ASSERT_TRUE(out->ExpandRow(Rec({-2, 0, 0, 0.5}), row));
    EXPECT_EQ(row, (std::vector<double>{1, 0.25, -2, 0, -1}));
}

TEST(AkGLMComponentTest, ParamsForEffectCountTheInterceptAsEffectZero) {
    // Cell (1, 1) comes before (1, 0) in the source, yet (1, 0) is parameter 2 below. Parameters
    // follow the order of the levels, not of first appearance.
    VectorRecordSource src(Rows{{0, 0, 1}, {0, 0, 3}, {1, 1, 10}, {1, 0, 4}});
    AkGLMComponent c(CellSettings());
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    const AkGLMModel& m = c.GetAlgorithm()->GetModel();
    int first = -1, count = -1;
    ASSERT_TRUE(m.GetParamsForEffect(0, first, count));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(m.GetParamsForEffect(1, first, count));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(m.GetParamsForEffect(2, first, count));
    EXPECT_FALSE(m.GetParamsForEffect(-1, first, count));
    // The general design value checks the factor levels itself.
    const std::vector<AkRegrParameter>& p = m.GetParameters();
    const std::vector<double> r10 = {1, 0, 0};
    // The record is passed as a bare pointer without a length, so the caller must supply the full
    // layout width.
    EXPECT_EQ(m.ComputeDesignRowValue(r10.data(), p[2]), 1.0); // cell (1, 0)
    EXPECT_EQ(m.ComputeDesignRowValue(r10.data(), p[1]), 0.0); // cell (0, 0)
    EXPECT_EQ(m.ComputeDesignRowValue(r10.data(), p[0]), 1.0); // intercept
}

TEST(AkGLMComponentTest, DisplayNamesItsParts) {
    VectorRecordSource src(Rows{{0, 0, 1}, {0, 0, 3}, {1, 1, 10}});
    AkGLMComponent c(CellSettings());
    ASSERT_TRUE(c.BuildModel(src).IsOK());
    // The result is not needed. The call ensures that the output statistics exist before Display,
    // whose text is expected to include them.
    Stats(c);
    const std::string s = displaytest::Captured([&] { c.Display(); });
    // Only the presence of each text is checked, so the order and layout of the display may change
    // without failing this test.
    for (const char* text : {"AkGLMComponent display start", "fCompSettings", "fpAlgorithm",
                             "AkGLMAlgorithm display start", "Record Validator", "fFactorTables", "fMeanValues",
                             "AkGLMModel display start", "Redundancy indicators", "MultipleRSquare",
                             "AkGLMOutputStats display start", "fNDegFreedom", "Covariance matrix:",
                             "AkGLMOutputStats display end", "AkGLMComponent display end"})
        EXPECT_NE(s.find(text), std::string::npos) << text;
}

}  // namespace ak_glm_component_test
} // namespace ReVero_820
