// The inference of GEE fits on the ohio and epilepsy fixtures against geeglm
// (tools/refgen/genlinfit_gee_geepack.R): model-based and robust standard errors, normal limits
// and chi-square Wald tests per parameter; the scale and distribution-parameter records; the
// order rules of the effect tests.

#include "genlinfit/GEEInference.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkMV.h"

#include "GEEFitFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace gee_inference_test {

using namespace geefit;
using AkCommon_820::AkMV;
using GZLM_NAMESPACE_800::GEEInference;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;

// The 0.975 quantile of the standard normal distribution, so b - z * se and b + z * se are
// two-sided 95% limits.
constexpr double kZ975 = 1.959963984540054;

// Runs both covariance estimators over the non-normal independence rows and rebuilds the expected
// record of a coefficient from the reference estimate and variance alone. No field is checked
// against another field of the same record, except for the scale.
TEST(GEEInference, ParameterStatisticsEqualGeeglmForBothEstimators) {
    const GZLGoldenTable ref = ReadGoldenTable("gee_geeglm_r.csv");
    // Counts reference rows, not fits: a row is fitted twice but counted once. The final check on
    // it keeps the test from passing when the filter below matches nothing.
    int checked = 0;
    for (std::size_t row = 0; row < ref.rows.size(); ++row) {
        const GeeCase c = CaseOf(ref, row);
        if (c.corr != GZLConst_800::CORR_INDEPENDENT || c.dist == AkConst::DIST_NORMAL)
            continue;
        for (const bool robust : {false, true}) {
            SCOPED_TRACE(Describe(c) + (robust ? " robust" : " model-based"));
            GZLSettings settings = Settings(c);
            // The estimator has to be chosen before the fit is built, because the inference is
            // constructed from fit.settings.
            settings.SetCovbType(robust ? AkConst::COVB_ROBUST : AkConst::COVB_MODEL);
            GeeFit fit(settings, Rows(c.data));
            ASSERT_FALSE(fit.Run().IsError());
            GEEInference inference(fit.settings, *fit.opt);
            // The covariance must exist before the records are filled; OrderRules below shows the
            // refusal otherwise.
            ASSERT_TRUE(inference.ComputePECovar().IsOK());
            ASSERT_TRUE(inference.FillParamStats().IsOK());
            const int p = ParamCount(c.data);
            const auto& stats = inference.GetParamStats();
            // The p coefficients come first, then the scale at index p, then the distribution
            // parameter. With p = 6 that is 8 records, the scale at index 6 and the distribution
            // parameter at 7.
            ASSERT_EQ(static_cast<int>(stats.size()), p + 2);
            const double phi = ref.Get(row, "phi");
            for (int i = 0; i < p; ++i) {
                // The index doubled names a diagonal element in the reference: for i = 2 the
                // columns are v22 (robust) and n22 (naive).
                const std::string ii = std::to_string(i) + std::to_string(i);
                const double b = ref.Get(row, "b" + std::to_string(i));
                // geeglm's naive variance contains its own estimated scale, while these fits hold
                // the scale at 1, so phi is divided out. The robust variance is used as it stands.
                const double se = std::sqrt(robust ? ref.Get(row, "v" + ii) : ref.Get(row, "n" + ii) / phi);
                const auto& s = stats[static_cast<std::size_t>(i)];
                EXPECT_FALSE(s.redundant);
                ExpectRel(s.estimate, b, 1e-8, "estimate " + ii);
                ExpectRel(s.stdError, se, 1e-7, "se " + ii);
                ExpectRel(s.confLower, b - kZ975 * se, 1e-7, "lower " + ii);
                ExpectRel(s.confUpper, b + kZ975 * se, 1e-7, "upper " + ii);
                // Squaring roughly doubles a relative error, hence a wider tolerance than for the
                // estimate and its standard error.
                ExpectRel(s.waldChiSquare, (b / se) * (b / se), 1e-6, "wald " + ii);
                EXPECT_EQ(s.df, 1.0);
                // The upper tail of chi-square with 1 degree of freedom at z * z equals erfc(|z| /
                // sqrt(2)): z = 2 gives a Wald value of 4 and a significance of about 0.0455. The
                // tolerance is absolute because the significance can be close to 0.
                EXPECT_NEAR(s.sig, std::erfc(std::fabs(b / se) / std::sqrt(2.0)), 1e-10) << ii;
                EXPECT_TRUE(AkMV::IsMissing(s.tStat));
            }
            // A fixed scale is exact; the distribution parameter carries nothing but its value.
            const auto& scale = stats[static_cast<std::size_t>(p)];
            EXPECT_EQ(scale.stdError, 0.0);
            EXPECT_EQ(scale.confLower, scale.estimate);
            EXPECT_EQ(scale.confUpper, scale.estimate);
            const auto& k = stats.back();
            EXPECT_FALSE(k.redundant);
            for (double v : {k.stdError, k.confLower, k.confUpper, k.waldChiSquare, k.df, k.sig})
                EXPECT_TRUE(AkMV::IsMissing(v));
        }
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

// A normal fit with the scale estimated by maximum likelihood: the scale record has no standard
// error or limits.
TEST(GEEInference, MaximumLikelihoodScaleRecordHasNoLimits) {
    const GZLGoldenTable ref = ReadGoldenTable("gee_geeglm_r.csv");
    for (std::size_t row = 0; row < ref.rows.size(); ++row) {
        const GeeCase c = CaseOf(ref, row);
        // The first normal row is enough: the test returns after checking it, and the failure
        // after the loop is reached when there is none.
        if (c.dist != AkConst::DIST_NORMAL)
            continue;
        GeeFit fit(Settings(c), Rows(c.data));
        ASSERT_FALSE(fit.Run().IsError());
        ASSERT_GT(fit.opt->GetScale(), 0.0);
        GEEInference inference(fit.settings, *fit.opt);
        ASSERT_TRUE(inference.ComputePECovar().IsOK());
        ASSERT_TRUE(inference.FillParamStats().IsOK());
        // The parameter count is also the index of the scale record, which follows directly after
        // the coefficients.
        const auto& scale = inference.GetParamStats()[static_cast<std::size_t>(fit.opt->GetNParameters())];
        EXPECT_FALSE(scale.redundant);
        // Compared exactly, since the record must carry the optimizer's scale unchanged.
        EXPECT_EQ(scale.estimate, fit.opt->GetScale());
        EXPECT_TRUE(AkMV::IsMissing(scale.stdError));
        EXPECT_TRUE(AkMV::IsMissing(scale.confLower));
        return;
    }
    FAIL() << "no normal case in the reference";
}

// Takes a single inference object through its states, so the order of the statements matters:
// calls made too early, then the covariance, the setup of the effect tests, the tests themselves
// and last the parameter records.
TEST(GEEInference, OrderRules) {
    const GZLGoldenTable ref = ReadGoldenTable("gee_geeglm_r.csv");
    const GeeCase c = CaseOf(ref, 0);
    GZLSettings settings = Settings(c);
    settings.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    // The settings' F test type is not used: a GEE fit's effect tests are chi-square tests.
    settings.SetTestType(AkConst::TEST_WALD_F);
    GeeFit fit(settings, Rows(c.data));
    ASSERT_FALSE(fit.Run().IsError());
    GEEInference inference(fit.settings, *fit.opt);
    // Nothing is filled and no effect test is made before the covariance exists.
    EXPECT_EQ(inference.FillParamStats().GetErrorCode(), GZLStatus::kNoCovarianceMatrix);
    // The refusal is a warning, not an error, so a caller that tests IsError() alone would miss
    // it. Asking again gives the same answer and still leaves the records empty.
    EXPECT_TRUE(inference.FillParamStats().IsWarning());
    EXPECT_TRUE(inference.GetParamStats().empty());
    EXPECT_EQ(inference.SetModelTesting().GetErrorCode(), GZLStatus::kPostEstimation);
    EXPECT_EQ(inference.TestModelEffect().GetErrorCode(), GZLStatus::kPostEstimation);
    ReVero_820::AkRectMatrix* gef = nullptr;
    std::vector<int> rows;
    EXPECT_EQ(inference.GetGeneralEstimableFunction(gef, rows).GetErrorCode(), GZLStatus::kPostEstimation);

    ASSERT_TRUE(inference.ComputePECovar().IsOK());
    ASSERT_TRUE(inference.SetModelTesting().IsOK());
    // The setup is accepted once. A repeat gets the same code as a call made too early, so the
    // code does not tell the two apart.
    EXPECT_EQ(inference.SetModelTesting().GetErrorCode(), GZLStatus::kPostEstimation);
    const AkCommon_820::AkStatus tested = inference.TestModelEffect();
    EXPECT_FALSE(tested.IsError()) << tested.GetErrorCode();
    ASSERT_NE(inference.GetTypeIIITestStats(), nullptr);
    EXPECT_EQ(inference.GetTypeITestStats(), nullptr);
    // The intercept, then one covariate per effect: each test's Wald chi-square is its
    // parameter's.
    ASSERT_TRUE(inference.FillParamStats().IsOK());
    const ReVero_820::AkModelTestStats& typeIII = *inference.GetTypeIIITestStats();
    // The intercept has a test but is not among the model effects, hence the one extra.
    ASSERT_EQ(typeIII.GetNTests(), static_cast<int>(fit.settings.GetModelEffects().size()) + 1);
    for (int e = 0; e < typeIII.GetNTests(); ++e) {
        // The effect index can serve as parameter index because an effect here has exactly one
        // parameter. An effect with several columns would shift the positions and break this
        // pairing.
        const double wald = inference.GetParamStats()[static_cast<std::size_t>(e)].waldChiSquare;
        // Multiplying by wald makes the tolerance relative: a value of 4 may differ by 4e-9.
        EXPECT_NEAR(typeIII.GetTestStats(e)->GetWald(), wald, 1e-9 * wald) << e;
        EXPECT_EQ(typeIII.GetTestStats(e)->GetDF(), 1.0) << e;
    }
}

// QIC and QICu of the independence fits equal geepack's, restated in the library's conventions
// (tools/refgen/genlinfit_gee_qic.R), with the robust covariance formed for the criterion when
// the reported covariance is the model-based one.
TEST(GEEInference, QuasiLikelihoodCriteriaEqualGeepack) {
    const GZLGoldenTable geeglm = ReadGoldenTable("gee_geeglm_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("gee_qic_r.csv");
    ASSERT_EQ(ref.rows.size(), 2u);
    for (std::size_t r = 0; r < ref.rows.size(); ++r) {
        // The "fit" column holds a row index into the geeglm table, which describes the case; the
        // two files must therefore be kept in step.
        const GeeCase c = CaseOf(geeglm, static_cast<std::size_t>(ref.Get(r, "fit")));
        ASSERT_EQ(c.corr, GZLConst_800::CORR_INDEPENDENT);
        // Both passes are compared with the same reference values, so the criteria must not depend
        // on which covariance is reported.
        for (const bool robust : {false, true}) {
            SCOPED_TRACE(Describe(c) + (robust ? " robust" : " model-based"));
            GZLSettings settings = Settings(c);
            settings.SetCovbType(robust ? AkConst::COVB_ROBUST : AkConst::COVB_MODEL);
            GeeFit fit(settings, Rows(c.data));
            ASSERT_FALSE(fit.Run().IsError());
            GEEInference inference(fit.settings, *fit.opt);
            ASSERT_TRUE(inference.ComputePECovar().IsOK());
            std::vector<double> parameters = fit.opt->GetParameters(true);
            // The criteria take one vector with the scale appended after the coefficients.
            parameters.push_back(fit.opt->GetScale());
            ASSERT_TRUE(inference.ComputeGoodnessOfFit(parameters, nullptr).IsOK());
            const auto& g = inference.GetGoodnessOfFit();
            ExpectRel(g.GetQBetaIValue(), ref.Get(r, "q"), 1e-9, "Q");
            ExpectRel(g.GetTraceTerm(), ref.Get(r, "trace"), 1e-7, "trace");
            ExpectRel(g.GetQICValue(), ref.Get(r, "qic"), 1e-9, "QIC");
            ExpectRel(g.GetQICUValue(), ref.Get(r, "qicu"), 1e-9, "QICu");
        }
    }
}

}  // namespace gee_inference_test
