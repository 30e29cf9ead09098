#include "genlinfit/GZLGoodnessOfFit.h"

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GEEOptimizer.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"

#include "GZLFitFixture.h"
#include "GEEFitFixture.h"
#include "GZLGoldenTable.h"
#include "GZLInferenceFits.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gzl_goodness_of_fit_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelEffect;
using ReVero_820::AkSymMatrix;

using namespace gzlfit;

// Against R (tools/refgen/genlinfit_inference.R): deviance and Pearson chi-square of glm, the
// full log-likelihood at the fit's scale (dpois, dgamma with R's precision weights, dnorm with
// frequency weights), and the criteria from it with d estimated parameters (4, or 5 with the
// maximum-likelihood gamma scale) and n = the frequency-weighted cases; df = cases - d, plus 1
// for the maximum-likelihood scale. All to 1e-7.
TEST(GZLGoodnessOfFitTest, MatchesR) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("inference_r.csv");
    for (int fit = 0; fit < 3; ++fit) {
        SCOPED_TRACE("fit " + std::to_string(fit));
        const std::size_t row = static_cast<std::size_t>(fit);
        const GZLSettings s = InferenceSettings(fit);
        InferenceFit f(s, fix);
        const GZLGoodnessOfFit g(s, *f.opt);
        EXPECT_EQ(g.GetDValue(), static_cast<int>(ref.Get(row, "d")));
        EXPECT_EQ(g.GetDF(), ref.Get(row, "df"));
        const double phi = ref.Get(row, "phi");
        const double dev = ref.Get(row, "deviance");
        const double pearson = ref.Get(row, "pearson");
        ExpectRel(g.GetDevianceValue(), dev, 1e-7);
        ExpectRel(g.GetPearsonValue(), pearson, 1e-7);
        ExpectRel(g.GetScaledDevianceValue(), dev / phi, 1e-7);
        ExpectRel(g.GetScaledPearsonValue(), pearson / phi, 1e-7);
        ExpectRel(g.GetDevianceDividedByDF(), dev / ref.Get(row, "df"), 1e-7);
        ExpectRel(g.GetPearsonDividedByDF(), pearson / ref.Get(row, "df"), 1e-7);
        ExpectRel(g.GetLogLikelihood(), ref.Get(row, "loglik"), 1e-7);
        ExpectRel(g.GetAICValue(), ref.Get(row, "aic"), 1e-7);
        ExpectRel(g.GetAICCValue(), ref.Get(row, "aicc"), 1e-7);
        ExpectRel(g.GetBICValue(), ref.Get(row, "bic"), 1e-7);
        ExpectRel(g.GetCAICValue(), ref.Get(row, "caic"), 1e-7);
        EXPECT_EQ(g.GetDenominator4AICC(), ref.Get(row, "n") - ref.Get(row, "d") - 1.0);
    }
}

// Events/trials binomial with offset against R's logLik of the cbind fit (mlfit_expected_r.csv,
// fit 1): the criteria use n = sum of trials, the degrees of freedom the 60 records.
TEST(GZLGoodnessOfFitTest, EventsTrialsSampleSize) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("mlfit_expected_r.csv");
    double trials = 0.0;
    for (const auto& r : fix.rows)
        trials += r[kTrials];
    GZLSettings s = ModelSettings({AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, -1, true, false});
    ASSERT_TRUE(s.SetParamEstConCriterion(1e-5));
    InferenceFit f(s, fix);
    const GZLGoodnessOfFit g(s, *f.opt);
    const double ll = ref.Get(1, "loglik");
    EXPECT_EQ(g.GetDValue(), 4);
    EXPECT_EQ(g.GetDF(), 56.0);
    ExpectRel(g.GetLogLikelihood(), ll, 1e-7);
    ExpectRel(g.GetAICValue(), -2.0 * ll + 8.0, 1e-7);
    ExpectRel(g.GetAICCValue(), -2.0 * ll + 8.0 * trials / (trials - 5.0), 1e-7);
    ExpectRel(g.GetBICValue(), -2.0 * ll + 4.0 * std::log(trials), 1e-7);
    ExpectRel(g.GetCAICValue(), -2.0 * ll + 4.0 * (std::log(trials) + 1.0), 1e-7);
    EXPECT_EQ(g.GetDenominator4AICC(), trials - 5.0);
}

// A fixed scale with a maximum-likelihood negative binomial k (MASS::glm.nb, fit 9): k is
// counted, d = 5, df = 60 - 5; AIC = R's AIC(glm.nb) = -2 logLik + 2 (rank + 1).
TEST(GZLGoodnessOfFitTest, MaximumLikelihoodKIsCounted) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("mlfit_expected_r.csv");
    GZLSettings s = ModelSettings({AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG, kNB, false, false});
    s.SetDistParamType(GZLConst_800::DIST_PARAM_MLE);
    ASSERT_TRUE(s.SetDistParam(1.0));
    ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
    InferenceFit f(s, fix);
    const GZLGoodnessOfFit g(s, *f.opt);
    EXPECT_EQ(g.GetDValue(), 5);
    EXPECT_EQ(g.GetDF(), 55.0);
    ExpectRel(g.GetAICValue(), -2.0 * ref.Get(9, "loglik") + 10.0, 1e-7);
}

// The restricted normal identity fit for the mixed-model builder counts one covariance
// parameter over n* = n - (d - 1): with 6 records and d = 5, n* = 2, so AICC is missing while
// AIC, BIC and CAIC are formed; the AICC denominator stays the unrestricted n - d - 1 = 0.
TEST(GZLGoodnessOfFitTest, RestrictedLikelihoodCriteria) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    GZLGoldenTable six = fix;
    six.rows.resize(6);
    GZLSettings s = ModelSettings({AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, kG, false, false});
    s.SetScaleType(GZLConst_800::SCALE_MLE);
    s.SetGZLModelType(GZLConst_800::MODEL_GZLMMM);
    s.SetThetaEstTypeGZLMMM(GZLConst_800::THETA_EST_ML_AND_REML);
    InferenceFit f(s, six);
    const GZLGoodnessOfFit g(s, *f.opt);
    ASSERT_EQ(g.GetDValue(), 5);
    const double l = g.GetLogLikelihood();
    ASSERT_FALSE(AkMV::IsMissing(l));
    EXPECT_TRUE(AkMV::IsMissing(g.GetAICCValue()));
    EXPECT_DOUBLE_EQ(g.GetAICValue(), -2.0 * l + 2.0);
    EXPECT_DOUBLE_EQ(g.GetBICValue(), -2.0 * l + std::log(2.0));
    EXPECT_DOUBLE_EQ(g.GetCAICValue(), -2.0 * l + std::log(2.0) + 1.0);
    EXPECT_EQ(g.GetDenominator4AICC(), 0.0);
    // The same fit without the restricted indicator counts all five parameters.
    GZLSettings plain = s;
    plain.SetGZLModelType(GZLConst_800::MODEL_GZLM);
    const GZLGoodnessOfFit u(plain, *f.opt);
    EXPECT_DOUBLE_EQ(u.GetAICValue(), -2.0 * l + 10.0);
    EXPECT_TRUE(AkMV::IsMissing(u.GetAICCValue()));
}

// ---- QIC ----

// The epilepsy data (tools/refgen/genlinfit_gee_data.R): subject period y trt base age lbase lage
// V4 lbase_trt ord keep; Poisson log GEE of y on lbase, trt, lage, V4, lbase_trt with an
// exchangeable working correlation, subjects 1 .. 59, four periods.
GZLSettings EpilSettings() {
    return geefit::Settings(
        geefit::GeeCase{0, AkConst::DIST_POISSON, AkConst::LINK_LOG, GZLConst_800::CORR_EXCHANGEABLE, 0.0, false});
}

// Sum over records of mu x x' of the Poisson log model at beta (its information under
// independence with scale 1), formed by hand from the data.
AkSymMatrix PoissonInformation(const GZLGoldenTable& data, const std::vector<double>& beta) {
    AkSymMatrix omega(6, true);
    for (const auto& r : data.rows) {
        const double x[6] = {1.0, r[6], r[3], r[7], r[8], r[9]};
        double eta = 0.0;
        for (int i = 0; i < 6; ++i)
            eta += x[i] * beta[static_cast<std::size_t>(i)];
        const double mu = std::exp(eta);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j <= i; ++j)
                omega.SetElem(i, j, omega.GetElem(i, j) + mu * x[i] * x[j]);
    }
    return omega;
}

double TraceOfProduct(const AkSymMatrix& a, const AkSymMatrix& b) {
    double t = 0.0;
    for (int i = 0; i < a.GetNRows(); ++i)
        for (int j = 0; j < a.GetNRows(); ++j)
            t += a.GetElem(i, j) * b.GetElem(j, i);
    return t;
}

// QIC = 2 (trace(Omega V) - Q) and QICu = 2 (d - Q) on a GEE fit, with Omega formed by hand:
// from a data pass at the GEE estimates when no independence model is given, from the
// independence model's Fisher Hessian (at its own estimates) when it is. Before Compute, and
// after a failed Compute, the trace term is what it was (0 at first).
TEST(GEEGoodnessOfFitTest, QICFromTheTraceTerm) {
    const GZLGoldenTable data = ReadGoldenTable("gee_epil_r.csv");
    const GZLSettings s = EpilSettings();
    aktest::VectorRecordSource src(data.rows);
    GEEDesignMatrix dm(s);
    ASSERT_FALSE(dm.InputData(src).IsError());
    dm.SetMultiPassData(src);
    GZLOptimizerForGZLM ml(dm);
    ASSERT_FALSE(ml.BuildModel().IsError());
    std::vector<double> start = ml.GetParameters(true);
    start.push_back(ml.GetScale());
    GEEOptimizer opt(dm);
    opt.SetRedundancyInfo(ml.GetRedundancyInfo(true), true);
    opt.SetRedunInitHess(ml.GetRedunInitHess());
    ASSERT_TRUE(opt.SetInitialParameters(start, ml.GetRedundancyInfo(true).InSet()));
    ASSERT_FALSE(opt.BuildModel().IsError());
    ASSERT_FALSE(opt.ComputePostStats().IsError());

    const double q = opt.GetQuasiLikelihood();
    ASSERT_FALSE(AkMV::IsMissing(q));
    GEEGoodnessOfFit g(&s, opt.GetRedundancyInfo(true), q);
    EXPECT_EQ(g.GetDF(), 6);
    EXPECT_EQ(g.GetQBetaIValue(), q);
    EXPECT_EQ(g.GetQICValue(), -2.0 * q);
    EXPECT_EQ(g.GetQICUValue(), 2.0 * (6.0 - q));

    // Any symmetric V serves the formula; the model-based covariance of the fit is at hand.
    AkSymMatrix v = opt.GetHessianInvMatrix();
    v.ChangeSign();
    std::vector<double> values = opt.GetParameters(true);
    values.push_back(opt.GetScale());
    ASSERT_TRUE(g.Compute(values, static_cast<const GZLOptimizerForGZLM*>(nullptr), &v, dm).IsOK());
    const double trace = TraceOfProduct(PoissonInformation(data, opt.GetParameters(true)), v);
    EXPECT_NEAR(g.GetTraceTerm(), trace, 1e-9 * std::fabs(trace));
    EXPECT_NEAR(g.GetQICValue(), 2.0 * (trace - q), 1e-9 * std::fabs(trace - q));

    // Without a robust covariance, or with one of another order: error 130090, trace kept.
    AkSymMatrix small(3, true);
    for (AkSymMatrix* bad : {static_cast<AkSymMatrix*>(nullptr), &small}) {
        const AkStatus st = g.Compute(values, static_cast<const GZLOptimizerForGZLM*>(nullptr), bad, dm);
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kPostEstimation);
        EXPECT_NEAR(g.GetTraceTerm(), trace, 1e-9 * std::fabs(trace));
    }

    // The independence model's Fisher Hessian (fixed scale) at its own estimates.
    ASSERT_TRUE(ml.IsHessianComputedByFisher());
    ASSERT_TRUE(g.Compute(values, &ml, &v, dm).IsOK());
    const double traceML = TraceOfProduct(PoissonInformation(data, ml.GetParameters(true)), v);
    EXPECT_NEAR(g.GetTraceTerm(), traceML, 1e-9 * std::fabs(traceML));
}

// Multinomial fits count J - 1 observations per data row for the degrees of freedom, while the
// criteria use the cases: ordinal (MASS::polr, thresholds and 3 estimable coefficients, d = 5)
// and nominal (nnet::multinom, 2 x 4 estimable coefficients, d = 8) on 60 rows, 3 categories;
// AIC and BIC as R's AIC() and BIC() of those fits. For the mixed-model caller's residual
// degrees of freedom, the ordinal fit takes rows x (J - 1) less the estimable parameters, the
// nominal one the cases less the non-zero estimates.
TEST(GZLGoodnessOfFitTest, MultinomialCounts) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    struct Case {
        AkConst::DistType dist;
        AkConst::LinkType link;
        int dependent;
        const char* file;
        int d;
        double residualDF;
    };
    const Case cases[] = {
        {AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, kOrd, "mlfit_ordinal_r.csv", 5, 115.0},
        {AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LINK_LOGIT, kNom, "mlfit_nominal_r.csv", 8, 52.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GZLSettings s = ModelSettings({c.dist, c.link, c.dependent, false, false});
        s.SetDependentSize(3);
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
        InferenceFit f(s, fix);
        const GZLGoodnessOfFit g(s, *f.opt);
        const double ll = ReadGoldenTable(c.file).Get(0, "loglik");
        EXPECT_EQ(g.GetDValue(), c.d);
        EXPECT_EQ(g.GetDF(), 120.0 - c.d);
        ExpectRel(g.GetLogLikelihood(), ll, 1e-7);
        ExpectRel(g.GetAICValue(), -2.0 * ll + 2.0 * c.d, 1e-7);
        ExpectRel(g.GetBICValue(), -2.0 * ll + c.d * std::log(60.0), 1e-7);
        GZLSettings mm = s;
        mm.SetGZLModelType(GZLConst_800::MODEL_GZLMMM);
        const GZLInference inf(mm, *f.opt);
        EXPECT_EQ(inf.GetDF(), c.residualDF);
    }
}

}  // namespace gzl_goodness_of_fit_test
