#include "genlinfit/GZLInference.h"

#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "GZLInferenceFits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gzl_inference_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkRegrParameterStats;
using ReVero_820::AkSymMatrix;

using namespace gzlfit;

bool Missing(double x) { return AkMV::IsMissing(x); }

// An optimizer whose results a test can disturb after the fit, to reach the states of a fit
// that a small fixture does not produce by itself.
class TweakedOptimizer : public GZLOptimizerForGZLM {
public:
    using GZLOptimizerForGZLM::GZLOptimizerForGZLM;
    void AliasInFinalHessian(int i) { fLatestAliased.Set(i, false); }
    void SetInverseElem(int i, int j, double v) { fHessianInv.SetElem(i, j, v); }
    void SetScale(double phi) { fScale = phi; }
};

struct TweakedFit {
    TweakedFit(const GZLSettings& s, const GZLGoldenTable& fixture) : fx(s, fixture.rows), opt(fx.dm) {
        EXPECT_TRUE(opt.BuildModel().IsOK());
        EXPECT_FALSE(opt.ComputeScaleAndStats(false, 0.0).IsError());
    }
    Fitted fx;
    TweakedOptimizer opt;
};

// Against R's glm (contr.SAS, epsilon 1e-12; tools/refgen/genlinfit_inference.R): standard
// errors of summary(fit, dispersion = the fit's scale), Wald limits with c = qnorm(0.5 + level/2),
// Wald chi-squares to 1e-6, significances to 1e-10 (1e-9 for the gamma fit); the aliased level is redundant with no
// statistics. The maximum-likelihood gamma scale carries the delta-method standard error phi r
// and the limits phi / exp(c r), phi exp(c r) of log(phi); fixed and deviance scales are exact.
TEST(GZLInferenceTest, ParameterStatisticsMatchR) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("inference_r.csv");
    ASSERT_EQ(ref.rows.size(), 3u);
    for (int fit = 0; fit < 3; ++fit) {
        SCOPED_TRACE("fit " + std::to_string(fit));
        const std::size_t row = static_cast<std::size_t>(fit);
        const GZLSettings s = InferenceSettings(fit);
        InferenceFit f(s, fix);
        const double phi = ref.Get(row, "phi");
        ExpectRel(f.opt->GetScale(), phi, 1e-7);
        GZLInference inf(s, *f.opt);
        EXPECT_EQ(inf.GetConfidenceLevel(), ref.Get(row, "level"));
        ASSERT_TRUE(inf.ComputePECovar().IsOK());
        ASSERT_NE(inf.GetPEMatrix(), nullptr);
        EXPECT_EQ(inf.GetPEMatrixOnOrig(), nullptr);
        ASSERT_TRUE(inf.FillParamStats().IsOK());
        const std::vector<AkRegrParameterStats>& st = inf.GetParamStats();
        ASSERT_EQ(st.size(), 7u);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE("parameter " + std::to_string(i));
            const AkRegrParameterStats& p = st[static_cast<std::size_t>(i)];
            const std::string k = std::to_string(i);
            EXPECT_EQ(p.paramIndex, i);
            if (i == 3) {
                EXPECT_TRUE(p.redundant);
                EXPECT_EQ(p.estimate, 0.0);
                EXPECT_TRUE(Missing(p.stdError) && Missing(p.confLower) && Missing(p.confUpper));
                EXPECT_TRUE(Missing(p.waldChiSquare) && Missing(p.sig) && Missing(p.df));
                continue;
            }
            EXPECT_FALSE(p.redundant);
            ExpectRel(p.estimate, ref.Get(row, "b" + k), 1e-7);
            ExpectRel(p.stdError, ref.Get(row, "se" + k), 1e-6);
            ExpectRel(p.confLower, ref.Get(row, "lo" + k), 1e-6);
            ExpectRel(p.confUpper, ref.Get(row, "hi" + k), 1e-6);
            ExpectRel(p.waldChiSquare, ref.Get(row, "w" + k), 1e-6);
            // The gamma fit's estimates reach R's polished ones to about 1e-10 (further steps
            // gain less than rounding in the log-likelihood), which moves p by up to some 5e-10.
            EXPECT_NEAR(p.sig, ref.Get(row, "p" + k), fit == 1 ? 1e-9 : 1e-10);
            EXPECT_EQ(p.df, 1.0);
            EXPECT_TRUE(Missing(p.tStat));
        }
        const AkRegrParameterStats& sc = st[5];
        EXPECT_FALSE(sc.redundant);
        ExpectRel(sc.estimate, phi, 1e-7);
        EXPECT_TRUE(Missing(sc.waldChiSquare) && Missing(sc.df));
        if (fit == 1) {
            ExpectRel(sc.stdError, ref.Get(row, "phise"), 1e-6);
            ExpectRel(sc.confLower, ref.Get(row, "philo"), 1e-6);
            ExpectRel(sc.confUpper, ref.Get(row, "phihi"), 1e-6);
            ExpectRel(sc.zStat, ref.Get(row, "phiz"), 1e-6);
            EXPECT_NEAR(sc.sig, ref.Get(row, "phisig"), 1e-10);
        } else {
            EXPECT_EQ(sc.stdError, 0.0);
            EXPECT_EQ(sc.confLower, sc.estimate);
            EXPECT_EQ(sc.confUpper, sc.estimate);
            EXPECT_TRUE(Missing(sc.zStat) && Missing(sc.sig));
        }
        // The negative binomial k is fixed in all three fits: exact.
        const AkRegrParameterStats& k = st[6];
        EXPECT_FALSE(k.redundant);
        EXPECT_EQ(k.stdError, 0.0);
        EXPECT_EQ(k.confLower, k.estimate);
        EXPECT_EQ(k.confUpper, k.estimate);
        EXPECT_TRUE(Missing(k.sig));
    }
}

// The robust sandwich of a Poisson fit against statsmodels GLM(cov_type="HC0")
// (tools/refgen/genlinfit_inference_robust.py) to 1e-6; the aliased level's row is 0.
TEST(GZLInferenceTest, RobustCovarianceMatchesStatsmodels) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const auto sm = ReadNamedLines("inference_robust_statsmodels.txt");
    GZLSettings s = ModelSettings({AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount, true, false});
    ASSERT_TRUE(s.SetParamEstConCriterion(1e-6));
    s.SetCovbType(AkConst::COVB_ROBUST);
    InferenceFit f(s, fix);
    GZLInference inf(s, *f.opt);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    const AkSymMatrix* v = inf.GetPEMatrix();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->GetNRows(), 5);
    const int ours[] = {0, 1, 2, 4};
    const std::vector<double>& cov = sm.at("cov");
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j <= i; ++j, ++at)
            EXPECT_NEAR(v->GetElem(ours[i], ours[j]), cov[at], 1e-6) << i << "," << j;
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(v->GetElem(3, j), 0.0);
    ASSERT_TRUE(inf.FillParamStats().IsOK());
    const std::vector<double>& bse = sm.at("bse");
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(inf.GetParamStats()[static_cast<std::size_t>(ours[i])].stdError, bse[static_cast<std::size_t>(i)], 1e-6);
}

// A robust request over a fit that formed no middle matrix: warning 130050, no covariance, and
// FillParamStats fills nothing.
TEST(GZLInferenceTest, RobustWithoutMiddleMatrix) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = InferenceSettings(0);
    InferenceFit f(s, fix);
    GZLSettings robust = s;
    robust.SetCovbType(AkConst::COVB_ROBUST);
    GZLInference inf(robust, *f.opt);
    const AkStatus st = inf.ComputePECovar();
    EXPECT_TRUE(st.IsWarning());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kNoCovarianceMatrix);
    EXPECT_EQ(inf.GetPEMatrix(), nullptr);
    const AkStatus fill = inf.FillParamStats();
    EXPECT_TRUE(fill.IsWarning());
    EXPECT_EQ(fill.GetErrorCode(), GZLStatus::kNoCovarianceMatrix);
    EXPECT_TRUE(inf.GetParamStats().empty());
}

// Parameters in states the fixture does not reach on its own, on the Poisson fit:
// - aliased only in the final Hessian: not redundant, every statistic missing;
// - a negative variance: no standard error, no limits, and no significance (not a claim of
//   high significance);
// - a zero variance with a non-zero estimate: standard error 0, limits at the estimate, no Wald
//   statistic, significance 0.
TEST(GZLInferenceTest, LateAliasingAndDegenerateVariances) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = InferenceSettings(0);
    TweakedFit f(s, fix);
    f.opt.AliasInFinalHessian(1);
    f.opt.SetInverseElem(2, 2, 0.01);   // covariance -0.01
    f.opt.SetInverseElem(4, 4, 0.0);
    GZLInference inf(s, f.opt);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    ASSERT_TRUE(inf.FillParamStats().IsOK());
    const std::vector<AkRegrParameterStats>& st = inf.GetParamStats();

    const AkRegrParameterStats& late = st[1];
    EXPECT_FALSE(late.redundant);
    EXPECT_FALSE(Missing(late.estimate));
    EXPECT_TRUE(Missing(late.stdError) && Missing(late.confLower) && Missing(late.confUpper));
    EXPECT_TRUE(Missing(late.waldChiSquare) && Missing(late.sig) && Missing(late.df));

    const AkRegrParameterStats& negative = st[2];
    EXPECT_FALSE(negative.redundant);
    EXPECT_TRUE(Missing(negative.stdError) && Missing(negative.confLower) && Missing(negative.confUpper));
    EXPECT_TRUE(Missing(negative.waldChiSquare));
    EXPECT_TRUE(Missing(negative.sig));
    EXPECT_EQ(negative.df, 1.0);

    const AkRegrParameterStats& zero = st[4];
    ASSERT_NE(zero.estimate, 0.0);
    EXPECT_EQ(zero.stdError, 0.0);
    EXPECT_EQ(zero.confLower, zero.estimate);
    EXPECT_EQ(zero.confUpper, zero.estimate);
    EXPECT_TRUE(Missing(zero.waldChiSquare));
    EXPECT_EQ(zero.sig, 0.0);

    // The untouched intercept keeps its statistics.
    EXPECT_GT(st[0].stdError, 0.0);
    EXPECT_FALSE(Missing(st[0].sig));
}

// A zero scale (perfect fit): the covariance is all zeros, every estimable parameter has
// standard error 0 and limits at its estimate, no Wald statistic, significance 0; the
// maximum-likelihood scale record is 0 with limits 0.
TEST(GZLInferenceTest, ZeroScale) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = InferenceSettings(1);
    TweakedFit f(s, fix);
    f.opt.SetScale(0.0);
    GZLInference inf(s, f.opt);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    const AkSymMatrix* v = inf.GetPEMatrix();
    ASSERT_NE(v, nullptr);
    for (double e : v->AsVectorConst())
        EXPECT_EQ(e, 0.0);
    ASSERT_TRUE(inf.FillParamStats().IsOK());
    const std::vector<AkRegrParameterStats>& st = inf.GetParamStats();
    for (int i : {0, 1, 2, 4}) {
        const AkRegrParameterStats& p = st[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.stdError, 0.0) << i;
        EXPECT_EQ(p.confLower, p.estimate) << i;
        EXPECT_EQ(p.confUpper, p.estimate) << i;
        EXPECT_TRUE(Missing(p.waldChiSquare)) << i;
        EXPECT_EQ(p.sig, 0.0) << i;
    }
    const AkRegrParameterStats& sc = st[5];
    EXPECT_TRUE(sc.redundant);
    EXPECT_EQ(sc.stdError, 0.0);
    EXPECT_EQ(sc.confLower, 0.0);
    EXPECT_EQ(sc.confUpper, 0.0);
    EXPECT_TRUE(Missing(sc.zStat) && Missing(sc.sig));
    EXPECT_TRUE(Missing(inf.GetGoodnessOfFit().GetScaledDevianceValue()));
}

// Confidence level 0 puts both limits on the estimate.
TEST(GZLInferenceTest, LevelZero) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    GZLSettings s = InferenceSettings(0);
    s.SetConfidenceLevel(0.0);
    InferenceFit f(s, fix);
    GZLInference inf(s, *f.opt);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    ASSERT_TRUE(inf.FillParamStats().IsOK());
    const AkRegrParameterStats& p = inf.GetParamStats()[0];
    EXPECT_GT(p.stdError, 0.0);
    EXPECT_EQ(p.confLower, p.estimate);
    EXPECT_EQ(p.confUpper, p.estimate);
}

// Without an effect test the effect-test entry points answer error 130094; without profile
// limits their status is error 130087 and the lists are empty. Profile-likelihood limits asked
// for but not formed leave every record without limits.
TEST(GZLInferenceTest, EffectTestsOnceAndProfileLimitsWithoutIterations) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    GZLSettings s = InferenceSettings(0);
    s.SetCIType(GZLConst_800::CI_PROFILE);
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    InferenceFit f(s, fix);
    GZLInference inf(s, *f.opt);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    ASSERT_TRUE(inf.FillParamStats().IsOK());
    // The settings allow no profile iterations by default: every search stops where it starts,
    // so the limits replacing the Wald ones are the estimates (the fixed scale's are exact); the
    // aliased parameter has none.
    for (const AkRegrParameterStats& p : inf.GetParamStats()) {
        if (p.paramIndex == 3 || p.paramIndex == 6) {
            EXPECT_TRUE(Missing(p.confLower) && Missing(p.confUpper)) << p.paramIndex;
            continue;
        }
        EXPECT_EQ(p.confLower, p.estimate) << p.paramIndex;
        EXPECT_EQ(p.confUpper, p.estimate) << p.paramIndex;
    }
    EXPECT_GT(inf.GetParamStats()[0].stdError, 0.0);
    EXPECT_TRUE(inf.GetPLCIStatus().IsOK());
    EXPECT_EQ(inf.GetProfileLikelihoodCIStatus().size(), 5u);
    EXPECT_EQ(inf.GetPLCIStoppingCrits().size(), 5u);

    // Without the effect test, the operations that need it answer 130094; the test is made once.
    AkRectMatrix* l = nullptr;
    std::vector<int> rows;
    for (const AkStatus& st : {inf.TestModelEffect(), inf.GetGeneralEstimableFunction(l, rows)}) {
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInternalError);
    }
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(inf.GetTypeIIITestStats(), nullptr);
    ASSERT_TRUE(inf.SetModelTesting().IsOK());
    EXPECT_EQ(inf.SetModelTesting().GetErrorCode(), GZLStatus::kInternalError);
    EXPECT_FALSE(inf.TestModelEffect().IsError());
    EXPECT_NE(inf.GetTypeIIITestStats(), nullptr);
    EXPECT_NE(inf.GetCorrectedModelTest(), nullptr);
}

// Degrees of freedom: the goodness-of-fit ones for a GZLM fit; for the mixed-model caller the
// residual ones, cases minus estimable parameters, with t-based statistics: the t value e / s
// and two-sided t significance, limits from the t quantile (R: qt, pt on the fit's numbers).
TEST(GZLInferenceTest, DegreesOfFreedomAndTBasedStatistics) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("inference_r.csv");
    GZLSettings s = InferenceSettings(2);
    InferenceFit f(s, fix);
    const double n = ref.Get(2, "n");
    {
        GZLInference inf(s, *f.opt);
        EXPECT_EQ(inf.GetDF(), n - 4.0);
        EXPECT_EQ(inf.GetDF(), inf.GetGoodnessOfFit().GetDF());
    }
    GZLSettings mm = s;
    mm.SetGZLModelType(GZLConst_800::MODEL_GZLMMM);
    mm.SetThetaEstTypeGZLMMM(GZLConst_800::THETA_EST_ML);
    GZLInference inf(mm, *f.opt);
    EXPECT_EQ(inf.GetDF(), n - 4.0);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    ASSERT_TRUE(inf.FillParamStats().IsOK());
    // qt(0.975, 117) and 2 * pt(-|t|, 117) from R, at the intercept of the normal fit.
    ASSERT_EQ(n - 4.0, 117.0);
    const double qt = 1.980447598683402;
    const AkRegrParameterStats& p = inf.GetParamStats()[0];
    const double se = ref.Get(2, "se0");
    const double b = ref.Get(2, "b0");
    ExpectRel(p.tStat, b / se, 1e-6);
    EXPECT_TRUE(Missing(p.waldChiSquare));
    ExpectRel(p.confLower, b - qt * se, 1e-6);
    ExpectRel(p.confUpper, b + qt * se, 1e-6);
    // Relative: t is known to about 1e-7, which moves a tail this far out by some 1e-5.
    EXPECT_NEAR(p.sig / 4.853009560185932e-19, 1.0, 1e-4);
}

// Centred and scaled predictors: the covariance is formed on the estimation scale and carried to
// the original one (T V T'), where the statistics are those of the untransformed fit, R's.
TEST(GZLInferenceTest, TransformedPredictorsMatchR) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("inference_r.csv");
    GZLSettings s = InferenceSettings(0);
    s.SetTransformEffects(true);
    InferenceFit f(s, fix);
    ASSERT_TRUE(f.fx->dm.IsTransformedScale());
    GZLInference inf(s, *f.opt);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    ASSERT_NE(inf.GetPEMatrix(), nullptr);
    ASSERT_NE(inf.GetPEMatrixOnOrig(), nullptr);
    ASSERT_TRUE(inf.FillParamStats().IsOK());
    const std::vector<AkRegrParameterStats>& st = inf.GetParamStats();
    ASSERT_EQ(st.size(), 7u);
    for (int i : {0, 1, 2, 4}) {
        SCOPED_TRACE("parameter " + std::to_string(i));
        const AkRegrParameterStats& p = st[static_cast<std::size_t>(i)];
        const std::string k = std::to_string(i);
        ExpectRel(p.estimate, ref.Get(0, "b" + k), 1e-7);
        ExpectRel(p.stdError, ref.Get(0, "se" + k), 1e-6);
        ExpectRel(p.confLower, ref.Get(0, "lo" + k), 1e-6);
        ExpectRel(p.confUpper, ref.Get(0, "hi" + k), 1e-6);
        EXPECT_NEAR(p.sig, ref.Get(0, "p" + k), 1e-10);
    }
    EXPECT_TRUE(st[3].redundant);
}

// A maximum-likelihood negative binomial k (MASS::glm.nb, polished; inference_nb_r.csv): the
// Hessian row of log k gives r = sqrt(-1/h) = se(log theta) of MASS::theta.ml, se(k) = k r and
// the limits k / exp(c r), k exp(c r); no test statistic. The fixed scale is exact.
TEST(GZLInferenceTest, MaximumLikelihoodKMatchesR) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("inference_nb_r.csv");
    GZLSettings s = ModelSettings({AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG, kNB, false, false});
    s.SetDistParamType(GZLConst_800::DIST_PARAM_MLE);
    ASSERT_TRUE(s.SetDistParam(1.0));
    ASSERT_TRUE(s.SetParamEstConCriterion(1e-8));
    InferenceFit f(s, fix);
    GZLInference inf(s, *f.opt);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    ASSERT_TRUE(inf.FillParamStats().IsOK());
    const AkRegrParameterStats& k = inf.GetParamStats().back();
    EXPECT_FALSE(k.redundant);
    ExpectRel(k.estimate, ref.Get(0, "k"), 1e-7);
    ExpectRel(k.stdError, ref.Get(0, "kse"), 1e-6);
    ExpectRel(k.confLower, ref.Get(0, "klo"), 1e-6);
    ExpectRel(k.confUpper, ref.Get(0, "khi"), 1e-6);
    EXPECT_TRUE(Missing(k.waldChiSquare) && Missing(k.sig) && Missing(k.zStat));
    const AkRegrParameterStats& scale = inf.GetParamStats()[5];
    EXPECT_EQ(scale.stdError, 0.0);
    EXPECT_EQ(scale.confLower, scale.estimate);
}

// The dumps: inference between its markers with the normal-quantile heading, the goodness-of-fit
// dump inside it; the GEE dump shows QIC only once a getter has formed it.
TEST(GZLInferenceTest, Display) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = InferenceSettings(0);
    InferenceFit f(s, fix);
    GZLInference inf(s, *f.opt);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    ASSERT_TRUE(inf.FillParamStats().IsOK());
    const std::string text = displaytest::Captured([&] { inf.Display(); });
    const auto start = text.find("GZLInference display start");
    const auto normal = text.find("Confidence Interval based on standard normal distribution");
    const auto fitStart = text.find("Start of GZLGoodnessOfFit display.");
    const auto fitEnd = text.find("End of GZLGoodnessOfFit display.");
    const auto end = text.find("GZLInference display end");
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(start < normal && normal < fitStart && fitStart < fitEnd && fitEnd < end) << text;
    EXPECT_NE(text.find("fpModelEffectTest = 0"), std::string::npos);
    EXPECT_NE(text.find("Chi-Square Statistics"), std::string::npos);

    const GEEGoodnessOfFit qic(&s, f.opt->GetRedundancyInfo(true), -12.5);
    const std::string before = displaytest::Captured([&] { qic.Display(); });
    EXPECT_EQ(qic.GetQICValue(), 25.0);
    const std::string after = displaytest::Captured([&] { qic.Display(); });
    EXPECT_NE(before.find("Start of GEEGoodnessOfFit display."), std::string::npos);
    EXPECT_EQ(before.find("25"), std::string::npos) << before;
    EXPECT_NE(after.find("25"), std::string::npos) << after;
}

// Multinomial fits with centred and scaled predictors carry their covariance back with the
// extended scale matrices (thresholds for the ordinal model, one block per logit for the nominal
// one): the original-scale standard errors are those of the same fit made without transforms.
TEST(GZLInferenceTest, TransformedMultinomialFits) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const std::pair<AkConst::DistType, AkConst::LinkType> models[] = {
        {AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT},
        {AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LINK_LOGIT},
    };
    for (const auto& m : models) {
        SCOPED_TRACE("distribution " + std::to_string(m.first));
        std::vector<std::vector<double>> se;
        for (bool transform : {false, true}) {
            GZLSettings s = ModelSettings(
                {m.first, m.second, m.first == AkConst::DIST_ORDINAL_MULTINOMIAL ? kOrd : kNom, false, false});
            s.SetDependentSize(3);
            s.SetTransformEffects(transform);
            ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
            InferenceFit f(s, fix);
            ASSERT_EQ(f.fx->dm.IsTransformedScale(), transform);
            GZLInference inf(s, *f.opt);
            ASSERT_TRUE(inf.ComputePECovar().IsOK());
            ASSERT_EQ(inf.GetPEMatrixOnOrig() != nullptr, transform);
            ASSERT_TRUE(inf.FillParamStats().IsOK());
            se.emplace_back();
            for (const AkRegrParameterStats& p : inf.GetParamStats())
                se.back().push_back(p.stdError);
        }
        ASSERT_EQ(se[0].size(), se[1].size());
        int compared = 0;
        for (std::size_t i = 0; i < se[0].size(); ++i) {
            EXPECT_EQ(Missing(se[0][i]), Missing(se[1][i])) << i;
            if (!Missing(se[0][i]) && se[0][i] > 0.0) {
                EXPECT_NEAR(se[1][i], se[0][i], 1e-6 * se[0][i]) << i;
                ++compared;
            }
        }
        EXPECT_GE(compared, 5);
    }
}

}  // namespace gzl_inference_test
