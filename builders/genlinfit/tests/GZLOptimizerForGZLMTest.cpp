#include "genlinfit/GZLOptimizerForGZLM.h"

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"

#include "DisplayCapture.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gzl_optimizer_for_gzlm_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkStatus;
using ReVero_820::AkModelEffect;
using ReVero_820::AkSymMatrix;

using namespace gzlfit;

// The shared fixture settings with a parameter criterion for the fits: near the optimum a
// step's log-likelihood gain falls below rounding and the kernel criterion would refuse it; stop
// while the steps are still measurable.
GZLSettings FitSettings(const Model& m) {
    GZLSettings s = ModelSettings(m);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-7));
    return s;
}

const Model kPoisson = {AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount, true, true, 0.0};

// Fits against R's glm (epsilon 1e-12): coefficients with the last level of a aliased at 0, and
// under Fisher scoring with the scale held at R's dispersion the final inverse Hessian (log-
// likelihood sign) is minus summary(fit, dispersion = phi)$cov.scaled.
TEST(GZLOptimizerForGZLMTest, FitsMatchR) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("mlfit_expected_r.csv");
    // Canonical links converge quadratically: a parameter criterion of 1e-5 leaves errors near
    // 1e-10. The others converge linearly under Fisher scoring and need a tighter one.
    struct Case {
        int fit;
        Model model;
        double criterion;
    };
    const Case cases[] = {
        {0, kPoisson, 1e-5},
        {1, {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, -1, true, false, 0.0}, 1e-5},
        {2, {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kB, false, true, 0.0}, 1e-5},
        {3, {AkConst::DIST_BINOMIAL, AkConst::LINK_PROBIT, kB, false, true, 0.0}, 1e-8},
        {4, {AkConst::DIST_BINOMIAL, AkConst::LINK_CLOGLOG, kB, false, true, 0.0}, 1e-8},
        {5, {AkConst::DIST_GAMMA, AkConst::LINK_POWER, kG, false, true, -1.0}, 1e-5},
        {6, {AkConst::DIST_GAMMA, AkConst::LINK_LOG, kG, true, true, 0.0}, 1e-8},
        {7, {AkConst::DIST_INVERSE_GAUSSIAN, AkConst::LINK_LOG, kIG, false, true, 0.0}, 1e-8},
        {8, {AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG, kNB, false, false, 0.0}, 1e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fit " + std::to_string(c.fit));
        GZLSettings s = FitSettings(c.model);
        const double phi = ref.Get(static_cast<std::size_t>(c.fit), "dispersion");
        ASSERT_TRUE(s.SetScaleValue(phi));
        ASSERT_TRUE(s.SetParamEstConCriterion(c.criterion));
        if (c.model.dist == AkConst::DIST_NEGATIVE_BINOMIAL) {
            ASSERT_TRUE(s.SetDistParam(0.5));   // theta 2
        }
        Fitted fx(s, fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        const AkStatus st = opt.BuildModel();
        ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
        EXPECT_TRUE(opt.IsModelBuilt());
        EXPECT_EQ(opt.GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
        EXPECT_TRUE(opt.IsHessianComputedByFisher());
        const std::vector<double> b = opt.GetParameters(true);
        const std::vector<double> want = RCoefs(ref, c.fit);
        ASSERT_EQ(b.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(b[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-6) << i;
        EXPECT_FALSE(opt.GetRedundancyInfo(true).IsIn(3));
        const AkSymMatrix& inv = opt.GetHessianInvMatrix();
        ASSERT_EQ(inv.GetNRows(), 5);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j <= i; ++j) {
                const double cs = phi * ref.Get(static_cast<std::size_t>(c.fit), "c" + std::to_string(i) + std::to_string(j));
                EXPECT_NEAR(-inv.GetElem(i, j), cs, 1e-6 * std::max(1.0, std::fabs(cs))) << i << "," << j;
            }
        // The Hessian carries the log-likelihood sign at the end.
        EXPECT_LT(opt.GetHessianMatrix().GetElem(0, 0), 0.0);
    }
}

// Normal identity in closed form: R's weighted lm estimates, the maximum-likelihood scale, no
// iterations (criterion 10).
TEST(GZLOptimizerForGZLMTest, ClosedFormNormal) {
    const GZLGoldenTable fix = ReadGoldenTable("start_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("start_expected_r.csv");
    GZLSettings s;
    ASSERT_TRUE(s.SetDependent(5));
    EXPECT_EQ(s.AddFactor(0, 3), 1);
    EXPECT_EQ(s.AddCovariate(1), 1);
    ASSERT_TRUE(s.SetOffset(2));
    ASSERT_TRUE(s.SetFrequencyWeightVar(3));
    ASSERT_TRUE(s.SetRegrWeightVar(4));
    s.SetDistType(AkConst::DIST_NORMAL);
    s.SetLinkType(AkConst::LINK_IDENTITY);
    s.SetInterceptUse(true);
    const std::vector<int> vars = {0, 1};
    AkModelEffect fa(1, 1, &vars);
    fa.AddNewFactor(0, false);
    AkModelEffect cx(1, 1, &vars);
    cx.AddCovariate(1);
    ASSERT_TRUE(s.AddModelEffect(fa));
    ASSERT_TRUE(s.AddModelEffect(cx));
    Fitted fx(s, fix.rows);
    GZLOptimizerForGZLM opt(fx.dm);
    ASSERT_TRUE(opt.BuildModel().IsOK());
    EXPECT_EQ(opt.GetStoppingCrit(), GZLConst_800::STOP_NO_ITERATIONS);
    EXPECT_EQ(opt.GetNIterations(), 0);
    const std::vector<double> b = opt.GetParameters(true);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(b[static_cast<std::size_t>(i)], ref.Get(0, "b" + std::to_string(i)), 1e-10);
    EXPECT_NEAR(opt.GetScale(), ref.Get(0, "extra"), 1e-10);
    EXPECT_EQ(opt.GetInitPhi(), opt.GetScale());
}

// Status table of the fit.
TEST(GZLOptimizerForGZLMTest, StatusTable) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    {
        // Maximum iterations 0: the initial statistics only, criterion 0.
        GZLSettings s = FitSettings(kPoisson);
        ASSERT_TRUE(s.SetMaxIterations(0));
        Fitted fx(s, fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        EXPECT_TRUE(opt.BuildModel().IsOK());
        EXPECT_EQ(opt.GetNIterations(), 0);
        EXPECT_EQ(opt.GetStoppingCrit(), GZLConst_800::STOP_NONE);
    }
    {
        // Scale and k both by maximum likelihood (settings the validity check refuses, so set
        // after the first pass): refused before any pass.
        GZLSettings s = FitSettings({AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG, kCount, true, true, 0.0});
        ASSERT_TRUE(s.SetDistParam(1.0));
        Fitted fx(s, fix.rows);
        fx.settings.SetScaleType(GZLConst_800::SCALE_MLE);
        fx.settings.SetDistParamType(GZLConst_800::DIST_PARAM_MLE);
        CancelAt never(1000000);
        fx.settings.SetCancelPointer(&never);
        GZLOptimizerForGZLM opt(fx.dm);
        EXPECT_EQ(opt.BuildModel().GetErrorCode(), GZLStatus::kScaleAndKBothMle);
        EXPECT_EQ(never.fCalls, 0);
        EXPECT_FALSE(opt.IsModelBuilt());
    }
    {
        // Given initial values of the wrong length.
        GZLSettings s = FitSettings(kPoisson);
        s.SetInitParams({0.1, 0.2, 0.3});
        Fitted fx(s, fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        EXPECT_EQ(opt.BuildModel().GetErrorCode(), GZLStatus::kInitialParameterNumberInvalid);
    }
    {
        // All tolerances 0: converged after the first iteration from 0, with g' H^-1 g still large.
        GZLSettings s = FitSettings(kPoisson);
        s.SetInitParams({0.0, 0.0, 0.0, 0.0, 0.0});
        ASSERT_TRUE(s.SetParamEstConCriterion(0.0));
        ASSERT_TRUE(s.SetLLConCriterion(0.0));
        ASSERT_TRUE(s.SetToleranceHessian(0.0));
        Fitted fx(s, fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        EXPECT_FALSE(opt.BuildModel().IsError());
        EXPECT_EQ(opt.GetNIterations(), 1);
        EXPECT_EQ(opt.GetStoppingCrit(), GZLConst_800::STOP_LARGE_HESSIAN_CONVERGENCE);
        ASSERT_FALSE(opt.GetWarnings().empty());
        EXPECT_EQ(opt.GetWarnings().back().GetErrorCode(), GZLStatus::kLargeHessianConvergence);
    }
    {
        // A cancel at the second poll (inside the first pass) returns 1.
        CancelAt cancel(2);
        Fitted fx(FitSettings(kPoisson), fix.rows);
        fx.settings.SetCancelPointer(&cancel);
        GZLOptimizerForGZLM opt(fx.dm);
        const AkStatus st = opt.BuildModel();
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
        EXPECT_FALSE(opt.IsModelBuilt());
    }
}

// Separation: 0/1 outcomes split by x give complete separation (criterion 8); with one tied
// pattern of both outcomes at the boundary, quasi-complete separation (criterion 9).
TEST(GZLOptimizerForGZLMTest, Separation) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    for (bool quasi : {false, true}) {
        SCOPED_TRACE(quasi);
        std::vector<std::vector<double>> rows = fix.rows;
        for (auto& r : rows)
            r[kB] = r[kX] > 0.0 ? 1.0 : 0.0;
        if (quasi) {
            std::vector<double> tie = rows[0];
            tie[kX] = 0.0;
            tie[kB] = 0.0;
            rows.push_back(tie);
            tie[kB] = 1.0;
            rows.push_back(tie);
            for (auto& r : rows)
                if (r[kX] == 0.0)
                    r[kA] = 0.0;
        }
        GZLSettings s = FitSettings({AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kB, false, false, 0.0});
        ASSERT_TRUE(s.SetCSIteration(1));
        Fitted fx(s, rows);
        GZLOptimizerForGZLM opt(fx.dm);
        const AkStatus st = opt.BuildModel();
        EXPECT_TRUE(st.IsWarning());
        EXPECT_EQ(st.GetErrorCode(), quasi ? GZLStatus::kQuasiCompleteSeparation : GZLStatus::kCompleteSeparation);
        EXPECT_EQ(opt.GetStoppingCrit(), quasi ? GZLConst_800::STOP_QUASI_COMPLETE_SEPARATION
                                               : GZLConst_800::STOP_COMPLETE_SEPARATION);
    }
}

// A normal fit without intercept whose responses are all negative and fitted to rounding: the
// perfect-fit threshold measures the responses by their sum of squares, so the near-zero scale
// is recognised (a sum of the responses themselves would be negative and disable the check).
TEST(GZLOptimizerForGZLMTest, PerfectFitWithoutInterceptAndNegativeResponses) {
    GZLSettings s;
    ASSERT_TRUE(s.SetDependent(1));
    EXPECT_EQ(s.AddCovariate(0), 1);
    s.SetDistType(AkConst::DIST_NORMAL);
    s.SetLinkType(AkConst::LINK_IDENTITY);
    s.SetInterceptUse(false);
    const std::vector<int> vars = {0};
    AkModelEffect cx(0, 1, &vars);
    cx.AddCovariate(0);
    ASSERT_TRUE(s.AddModelEffect(cx));
    std::vector<std::vector<double>> rows;
    for (int i = 1; i <= 8; ++i)
        rows.push_back({0.5 * i, -1.0 * i + ((i % 2) ? 1e-11 : -1e-11)});
    Fitted fx(s, rows);
    GZLOptimizerForGZLM opt(fx.dm);
    EXPECT_FALSE(opt.BuildModel().IsError());
    EXPECT_TRUE(opt.IsPerfectFit());
    EXPECT_EQ(opt.GetScale(), 0.0);
    std::vector<long> codes;
    for (const AkStatus& w : opt.GetWarnings())
        codes.push_back(w.GetErrorCode());
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], GZLStatus::kScaleIsZero);
    EXPECT_EQ(codes[1], GZLStatus::kPerfectFit);
}

// Transformed predictors change nothing on the original scale: estimates, log-likelihood and
// Hessian equal those of the untransformed fit (the inverse stays on the estimation scale).
TEST(GZLOptimizerForGZLMTest, TransformedEffectsBackTransform) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const Model models[] = {kPoisson, {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kB, false, true, 0.0},
                            {AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LINK_LOGIT, kNom, false, false, 0.0}};
    for (const Model& m : models) {
        SCOPED_TRACE(static_cast<int>(m.dist));
        GZLSettings plain = FitSettings(m);
        ASSERT_TRUE(plain.SetParamEstConCriterion(1e-6));
        const bool nominal = m.dist == AkConst::DIST_NOMINAL_MULTINOMIAL;
        if (nominal) {
            // Without intercept: every level of a is a parameter of each category.
            plain.SetDependentSize(3);
            plain.SetInterceptUse(false);
            // Quadratic convergence: a last change below 1e-4 leaves errors far below 1e-8,
            // and a tighter criterion would ask for a step lost in rounding.
            ASSERT_TRUE(plain.SetParamEstConCriterion(1e-4));
        }
        GZLSettings transformed = plain;
        transformed.SetTransformEffects(true);
        Fitted fp(plain, fix.rows), ft(transformed, fix.rows);
        ASSERT_TRUE(ft.dm.IsTransformedScale());
        GZLOptimizerForGZLM op(fp.dm), ot(ft.dm);
        ASSERT_TRUE(op.BuildModel().IsOK());
        const AkStatus tst = ot.BuildModel();
        ASSERT_TRUE(tst.IsOK()) << tst.GetErrorCode();
        const std::vector<double> bp = op.GetParameters(false), bt = ot.GetParameters(false);
        ASSERT_EQ(bt.size(), bp.size());
        for (std::size_t i = 0; i < bp.size(); ++i)
            EXPECT_NEAR(bt[i], bp[i], 1e-8) << i;
        EXPECT_NEAR(ot.GetKernelLikelihoodValue(), op.GetKernelLikelihoodValue(),
                    1e-8 * std::fabs(op.GetKernelLikelihoodValue()));
        const AkSymMatrix& hp = op.GetHessianMatrix();
        const AkSymMatrix& ht = ot.GetHessianMatrix();
        ASSERT_EQ(ht.GetNRows(), hp.GetNRows());
        for (int i = 0; i < hp.GetNRows(); ++i)
            for (int j = 0; j <= i; ++j)
                EXPECT_NEAR(ht.GetElem(i, j), hp.GetElem(i, j), 1e-8 * std::max(1.0, std::fabs(hp.GetElem(i, j))))
                    << i << "," << j;
    }
}

// Post-estimation against R: deviance, Pearson chi-square and the full log-likelihood (the
// events/trials one included) at the fit; the gamma scale by the Pearson and deviance methods is
// R's dispersion and deviance / df, by maximum likelihood 1 / MASS::gamma.shape. R's prior
// weights are precision weights: the gamma fits take f as the scale weight.
TEST(GZLOptimizerForGZLMTest, ScaleAndStatsMatchR) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("mlfit_expected_r.csv");
    struct Case {
        int fit;
        Model model;
        GZLConst_800::ScaleMethod method;
    };
    const Model gammaInverse = {AkConst::DIST_GAMMA, AkConst::LINK_POWER, kG, false, false, -1.0};
    const Case cases[] = {
        {0, kPoisson, GZLConst_800::SCALE_FIXED},
        {1, {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, -1, true, false, 0.0}, GZLConst_800::SCALE_FIXED},
        {2, {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kB, false, true, 0.0}, GZLConst_800::SCALE_FIXED},
        {5, gammaInverse, GZLConst_800::SCALE_PEARSON},
        {5, gammaInverse, GZLConst_800::SCALE_DEVIANCE},
        {5, gammaInverse, GZLConst_800::SCALE_MLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fit " + std::to_string(c.fit) + " method " + std::to_string(c.method));
        const std::size_t row = static_cast<std::size_t>(c.fit);
        GZLSettings s = FitSettings(c.model);
        s.SetScaleType(c.method);
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-5));   // canonical links
        if (c.model.dist == AkConst::DIST_GAMMA) {
            ASSERT_TRUE(s.SetRegrWeightVar(kF));
        }
        Fitted fx(s, fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        ASSERT_TRUE(opt.BuildModel().IsOK());
        ASSERT_TRUE(opt.ComputeScaleAndStats(false, 0.0).IsOK());
        EXPECT_NEAR(opt.GetDevianceValue(), ref.Get(row, "deviance"), 1e-8 * ref.Get(row, "deviance"));
        EXPECT_NEAR(opt.GetPearsonValue(), ref.Get(row, "pearson"), 1e-7 * ref.Get(row, "pearson"));
        const double df = 60.0 - 4.0;
        switch (c.method) {
        case GZLConst_800::SCALE_FIXED:
            EXPECT_NEAR(opt.GetFullLikelihoodValue(), ref.Get(row, "loglik"), 1e-8 * std::fabs(ref.Get(row, "loglik")));
            break;
        case GZLConst_800::SCALE_PEARSON:
            EXPECT_NEAR(opt.GetScale(), ref.Get(row, "dispersion"), 1e-7 * ref.Get(row, "dispersion"));
            break;
        case GZLConst_800::SCALE_DEVIANCE:
            EXPECT_NEAR(opt.GetScale(), ref.Get(row, "deviance") / df, 1e-8);
            break;
        default:
            EXPECT_NEAR(opt.GetScale(), ref.Get(row, "mlscale"), 1e-6 * ref.Get(row, "mlscale"));
            EXPECT_EQ(opt.GetGradientVector().size(), 6u);
            break;
        }
    }
}

// Fractional frequency weights that leave fewer cases than parameters: the Pearson scale has no
// degrees of freedom, warning 130056 is the final status and the scale stays as it was.
TEST(GZLOptimizerForGZLMTest, NoDegreesOfFreedomKeepsTheScale) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    std::vector<std::vector<double>> rows = fix.rows;
    for (auto& r : rows)
        r[kF] = 0.05;   // 3 cases for 4 estimable parameters
    GZLSettings s = FitSettings({AkConst::DIST_GAMMA, AkConst::LINK_LOG, kG, false, true, 0.0});
    s.SetScaleType(GZLConst_800::SCALE_PEARSON);
    Fitted fx(s, rows);
    GZLOptimizerForGZLM opt(fx.dm);
    ASSERT_FALSE(opt.BuildModel().IsError());
    const double before = opt.GetScale();
    const AkStatus st = opt.ComputeScaleAndStats(false, 0.0);
    EXPECT_TRUE(st.IsWarning());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kDegreeFreedomIsZero);
    EXPECT_EQ(opt.GetScale(), before);
}

// k by maximum likelihood against MASS::glm.nb (k = 1 / theta); ordinal fits against
// MASS::polr (logistic, probit) and the nominal fit against nnet::multinom with the last level as
// reference: estimates and full log-likelihood.
TEST(GZLOptimizerForGZLMTest, NegativeBinomialAndMultinomialFits) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    {
        const GZLGoldenTable ref = ReadGoldenTable("mlfit_expected_r.csv");
        GZLSettings s = FitSettings({AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG, kNB, false, false, 0.0});
        s.SetDistParamType(GZLConst_800::DIST_PARAM_MLE);
        ASSERT_TRUE(s.SetDistParam(1.0));
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
        Fitted fx(s, fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        const AkStatus st = opt.BuildModel();
        ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
        const std::vector<double> b = opt.GetParameters(true);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(b[static_cast<std::size_t>(i)], ref.Get(9, "b" + std::to_string(i)), 1e-6) << i;
        EXPECT_NEAR(opt.GetDistParam(), ref.Get(9, "mlscale"), 1e-6);
        EXPECT_EQ(opt.GetGradientVector().size(), 6u);
        ASSERT_FALSE(opt.ComputeScaleAndStats(false, 0.0).IsError());
        EXPECT_NEAR(opt.GetFullLikelihoodValue(), ref.Get(9, "loglik"), 1e-8 * std::fabs(ref.Get(9, "loglik")));
    }
    const GZLGoldenTable ord = ReadGoldenTable("mlfit_ordinal_r.csv");
    for (int fit : {0, 1}) {
        SCOPED_TRACE("ordinal " + std::to_string(fit));
        GZLSettings s = FitSettings({AkConst::DIST_ORDINAL_MULTINOMIAL,
                                     fit == 0 ? AkConst::LINK_CUM_LOGIT : AkConst::LINK_CUM_PROBIT, kOrd, false, false,
                                     0.0});
        s.SetDependentSize(3);
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
        Fitted fx(s, fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        const AkStatus st = opt.BuildModel();
        ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
        const std::vector<double> b = opt.GetParameters(true);
        const char* names[] = {"t0", "t1", "b0", "b1", "b2", "b3"};
        ASSERT_EQ(b.size(), 6u);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(b[static_cast<std::size_t>(i)], ord.Get(static_cast<std::size_t>(fit), names[i]), 1e-6) << i;
        ASSERT_FALSE(opt.ComputeScaleAndStats(false, 0.0).IsError());
        const double ll = ord.Get(static_cast<std::size_t>(fit), "loglik");
        EXPECT_NEAR(opt.GetFullLikelihoodValue(), ll, 1e-8 * std::fabs(ll));
    }
    {
        const GZLGoldenTable nom = ReadGoldenTable("mlfit_nominal_r.csv");
        GZLSettings s = FitSettings({AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LINK_LOGIT, kNom, false, false, 0.0});
        s.SetDependentSize(3);
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
        Fitted fx(s, fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        const AkStatus st = opt.BuildModel();
        ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
        const std::vector<double> b = opt.GetParameters(true);
        ASSERT_EQ(b.size(), 10u);
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(b[static_cast<std::size_t>(i)], nom.Get(0, "b" + std::to_string(i)), 1e-6) << i;
        ASSERT_FALSE(opt.ComputeScaleAndStats(false, 0.0).IsError());
        EXPECT_NEAR(opt.GetFullLikelihoodValue(), nom.Get(0, "loglik"), 1e-8 * std::fabs(nom.Get(0, "loglik")));
    }
}

// Tweedie (p = 1.5, log link) against statsmodels' GLM: estimates, deviance, Pearson chi-square
// and the Pearson scale.
TEST(GZLOptimizerForGZLMTest, TweedieMatchesStatsmodels) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    std::map<std::string, std::vector<double>> sm;
    {
        std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/tweedie_fit_statsmodels.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            fields.imbue(std::locale::classic());
            std::string key;
            fields >> key;
            for (double v; fields >> v;)
                sm[key].push_back(v);
        }
    }
    ASSERT_EQ(sm["params"].size(), 4u);
    std::vector<std::vector<double>> rows = fix.rows;
    for (auto& r : rows)
        r[kG] *= r[kB];
    GZLSettings s = FitSettings({AkConst::DIST_TWEEDIE, AkConst::LINK_LOG, kG, false, false, 0.0});
    ASSERT_TRUE(s.SetDistParam(1.5));
    s.SetScaleType(GZLConst_800::SCALE_PEARSON);
    ASSERT_TRUE(s.SetParamEstConCriterion(1e-5));
    Fitted fx(s, rows);
    GZLOptimizerForGZLM opt(fx.dm);
    const AkStatus st = opt.BuildModel();
    ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
    const std::vector<double> b = opt.GetParameters(true);
    const std::vector<double>& p = sm["params"];
    const std::vector<double> want = {p[0], p[1], p[2], 0.0, p[3]};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(b[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-6) << i;
    ASSERT_TRUE(opt.ComputeScaleAndStats(false, 0.0).IsOK());
    EXPECT_NEAR(opt.GetDevianceValue(), sm["deviance"][0], 1e-8 * sm["deviance"][0]);
    EXPECT_NEAR(opt.GetPearsonValue(), sm["pearson"][0], 1e-7 * sm["pearson"][0]);
    EXPECT_NEAR(opt.GetScale(), sm["scale"][0], 1e-7 * sm["scale"][0]);
}

// The smallest halving limit the settings accept (1; 0 is refused by the setter) and a first
// step that overshoots beyond repair (a logit fit started far out in the flat tail, where the
// information is tiny): warning 130024, criterion 2, the start restored.
TEST(GZLOptimizerForGZLMTest, StepHalvingLimitZero) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    GZLSettings s = FitSettings({AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kB, false, true, 0.0});
    const std::vector<double> start = {5.0, 0.0, 0.0, 0.0, 0.0};
    s.SetInitParams(start);
    ASSERT_TRUE(s.SetMaxStepHalvingValue(1));
    Fitted fx(s, fix.rows);
    GZLOptimizerForGZLM opt(fx.dm);
    const AkStatus st = opt.BuildModel();
    EXPECT_TRUE(st.IsWarning());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kStepHalvingProblem);
    EXPECT_EQ(opt.GetStoppingCrit(), GZLConst_800::STOP_STEP_HALVING);
    EXPECT_EQ(opt.GetParameters(true), start);
}

// The scale score test through the fit: gamma with the scale held at 0.5; the statistic equals
// S^2 / (I_tt - I_tb I_bb^-1 I_bt) from numerical derivatives of R's summed log-likelihood.
TEST(GZLOptimizerForGZLMTest, ScaleScoreTestThroughTheFit) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable lm = ReadGoldenTable("lmtest_r.csv");
    GZLSettings s = FitSettings({AkConst::DIST_GAMMA, AkConst::LINK_POWER, kG, false, true, -1.0});
    ASSERT_TRUE(s.SetScaleValue(0.5));
    ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
    Fitted fx(s, fix.rows);
    GZLOptimizerForGZLM opt(fx.dm);
    ASSERT_TRUE(opt.BuildModel().IsOK());
    ASSERT_TRUE(opt.ComputeScaleAndStats(false, 0.0).IsOK());
    const double want = lm.Get(1, "value");
    EXPECT_NEAR(opt.GetLMValue(), want, 1e-5 * want);
    EXPECT_EQ(opt.GetLMDF(), 1.0);
}

// The display switch is read once when the fit starts: switched on, the fit writes its dumps;
// switched off again, nothing.
TEST(GZLOptimizerForGZLMTest, DisplaySwitchReadPerFit) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    for (bool on : {true, false}) {
        Fitted fx(FitSettings(kPoisson), fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        bDisplayGZLOptimizer = on;
        bool ok = false;
        const std::string text = displaytest::Captured([&] { ok = opt.BuildModel().IsOK(); });
        bDisplayGZLOptimizer = false;
        EXPECT_TRUE(ok);
        EXPECT_EQ(text.find("GZLOptimizerForGZLM display start") != std::string::npos, on);
    }
}

// The score tests of the count models through the fit. Negative binomial with k held at 0.5 (log
// link): S^2 / (I_tt - I_tb I_bb^-1 I_bt), t = log k, from numerical derivatives of R's summed
// log-likelihood, with I_bb the fit's information: expected under Fisher scoring, observed under
// Newton-Raphson (the log link is not canonical, so the two differ). Poisson with the k = 0 test:
// Cameron and Trivedi's z equals the t value of R's regression of ((y - mu)^2 - y) / mu on mu at
// R's fit.
TEST(GZLOptimizerForGZLMTest, CountScoreTestsThroughTheFit) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable lm = ReadGoldenTable("lmtest_r.csv");
    const std::pair<AkConst::AkHessianCompMethod, std::size_t> methods[] = {
        {AkConst::HESSIAN_FISHER_SCORING, 4},
        {AkConst::HESSIAN_NEWTON_RAPHSON, 3},
    };
    for (const auto& [method, refRow] : methods) {
        SCOPED_TRACE(static_cast<int>(method));
        GZLSettings s = FitSettings({AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG, kNB, false, false, 0.0});
        ASSERT_TRUE(s.SetDistParam(0.5));
        s.SetHessianCompMethod(method);
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
        Fitted fx(s, fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        ASSERT_TRUE(opt.BuildModel().IsOK());
        ASSERT_TRUE(opt.ComputeScaleAndStats(false, 0.0).IsOK());
        const double want = lm.Get(refRow, "value");
        EXPECT_NEAR(opt.GetLMValue(), want, 1e-5 * want);
        EXPECT_EQ(opt.GetLMDF(), 1.0);
    }
    {
        GZLSettings s = FitSettings({AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount, true, false, 0.0});
        s.SetNegBin0(true);
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
        Fitted fx(s, fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        ASSERT_TRUE(opt.BuildModel().IsOK());
        ASSERT_TRUE(opt.ComputeScaleAndStats(false, 0.0).IsOK());
        const double want = lm.Get(2, "value");
        EXPECT_NEAR(opt.GetLMValue(), want, 1e-8 * std::fabs(want));
        EXPECT_EQ(opt.GetLMDF(), 1.0);
        EXPECT_NEAR(opt.GetLagrangeSigGreaterZero() + opt.GetLagrangeSigLessZero(), 1.0, 1e-15);
    }
}

// A 0/1 response whose covariate patterns repeat, with frequency weights: the fit, the constant
// part of the log-likelihood, the deviance and the Pearson chi-square come from the patterns and
// equal R's grouped cbind(events, n - events) fit over them.
TEST(GZLOptimizerForGZLMTest, BinaryResponseMatchesGroupedFit) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_grouped_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("mlfit_grouped_expected_r.csv");
    GZLSettings s = FitSettings({AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kB, false, true, 0.0});
    ASSERT_TRUE(s.SetParamEstConCriterion(1e-8));
    Fitted fx(s, fix.rows);
    GZLOptimizerForGZLM opt(fx.dm);
    ASSERT_TRUE(opt.BuildModel().IsOK());
    const std::vector<double> b = opt.GetParameters(true);
    const std::vector<double> want = RCoefs(ref, 0);
    ASSERT_EQ(b.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(b[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-6) << i;
    ASSERT_TRUE(opt.ComputeScaleAndStats(false, 0.0).IsOK());
    const double ll = ref.Get(0, "loglik"), dev = ref.Get(0, "deviance"), pearson = ref.Get(0, "pearson");
    EXPECT_NEAR(opt.GetFullLikelihoodValue(), ll, 1e-8 * std::fabs(ll));
    EXPECT_NEAR(opt.GetDevianceValue(), dev, 1e-8 * dev);
    EXPECT_NEAR(opt.GetPearsonValue(), pearson, 1e-8 * pearson);
}

// The multinomial fits' covariances, the aliased level of a left out. Under Newton-Raphson minus
// the final inverse Hessian equals MASS::polr's vcov (logistic, probit) and nnet::multinom's vcov
// (last category the reference), both inverses of the observed information. Under Fisher scoring
// the ordinal fits give the inverse expected information, the nominal one (canonical link) the
// observed one still.
TEST(GZLOptimizerForGZLMTest, MultinomialCovariancesMatchR) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable cov = ReadGoldenTable("mlfit_multicov_r.csv");
    struct Case {
        int fit;
        AkConst::DistType dist;
        AkConst::LinkType link;
        int dependent;
        AkConst::AkHessianCompMethod method;
        std::vector<int> index;   // the R parameter's place among the fit's parameters
    };
    const AkConst::DistType ordinal = AkConst::DIST_ORDINAL_MULTINOMIAL;
    const AkConst::DistType nominal = AkConst::DIST_NOMINAL_MULTINOMIAL;
    const AkConst::AkHessianCompMethod newton = AkConst::HESSIAN_NEWTON_RAPHSON;
    const AkConst::AkHessianCompMethod fisher = AkConst::HESSIAN_FISHER_SCORING;
    const std::vector<int> ordIndex = {0, 1, 2, 3, 5};
    const std::vector<int> nomIndex = {0, 1, 2, 4, 5, 6, 7, 9};
    const Case cases[] = {
        {0, ordinal, AkConst::LINK_CUM_LOGIT, kOrd, newton, ordIndex},
        {1, ordinal, AkConst::LINK_CUM_PROBIT, kOrd, newton, ordIndex},
        {2, nominal, AkConst::LINK_LOGIT, kNom, newton, nomIndex},
        {3, ordinal, AkConst::LINK_CUM_LOGIT, kOrd, fisher, ordIndex},
        {4, ordinal, AkConst::LINK_CUM_PROBIT, kOrd, fisher, ordIndex},
        {2, nominal, AkConst::LINK_LOGIT, kNom, fisher, nomIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fit " + std::to_string(c.fit) + " method " + std::to_string(c.method));
        GZLSettings s = FitSettings({c.dist, c.link, c.dependent, false, false, 0.0});
        s.SetDependentSize(3);
        s.SetHessianCompMethod(c.method);
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
        Fitted fx(s, fix.rows);
        GZLOptimizerForGZLM opt(fx.dm);
        const AkStatus st = opt.BuildModel();
        ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
        const AkSymMatrix& inv = opt.GetHessianInvMatrix();
        int checked = 0;
        for (std::size_t r = 0; r < cov.rows.size(); ++r) {
            if (cov.Get(r, "fit") != c.fit)
                continue;
            const int i = c.index[static_cast<std::size_t>(cov.Get(r, "i"))];
            const int j = c.index[static_cast<std::size_t>(cov.Get(r, "j"))];
            const double want = cov.Get(r, "value");
            EXPECT_NEAR(-inv.GetElem(i, j), want, 1e-6 * std::max(1.0, std::fabs(want))) << i << "," << j;
            ++checked;
        }
        const int n = static_cast<int>(c.index.size());
        EXPECT_EQ(checked, n * (n + 1) / 2);
    }
}

// The debug dump holds what Display leaves out without its loop switch: the convergence
// measures, the score test, the inverse Hessian and the iteration pass; its values are the
// fit's own (a Poisson log fit that converged, so the last step changed the log-likelihood by
// less than the fixture's criterion allows).
TEST(GZLOptimizerForGZLMTest, DebugDisplayListsEverythingWhateverTheSwitches) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    Fitted fx(FitSettings(kPoisson), fix.rows);
    GZLOptimizerForGZLM opt(fx.dm);
    ASSERT_TRUE(opt.BuildModel().IsOK());
    ASSERT_FALSE(opt.ComputeScaleAndStats(false, 0).IsError());
    bNeedLoopGZLDisplay = false;
    const std::string summary = displaytest::Captured([&] { opt.Display(); });
    const std::string debug = displaytest::Captured([&] { opt.DebugDisplay(); });
    EXPECT_EQ(summary.find("g' H^-1 g"), std::string::npos);
    EXPECT_EQ(summary.find("GZLStatFactory display start"), std::string::npos);
    ASSERT_EQ(debug.find("\nGZLOptimizerForGZLM debug display start"), 0u) << debug;
    EXPECT_NE(debug.find("GZLOptimizerForGZLM debug display end"), std::string::npos);
    const char* const labels[] = {"Last estimates",
                                  "Previous kernel log likelihood",
                                  "Inverse Hessian:",
                                  "Initial Hessian:",
                                  "Largest parameter change",
                                  "Relative log likelihood change",
                                  "g' H^-1 g",
                                  "GZLStatFactory display start"};
    for (const char* label : labels) EXPECT_NE(debug.find(label), std::string::npos) << label;
    // The values are the fit's: the stopping criterion, the bad records and the score test.
    std::ostringstream criterion, bad;
    criterion << "\nStopping criterion = " << opt.GetStoppingCrit() << "\n";
    bad << "\nBad records = " << opt.GetNBadRecords() << "\n";
    EXPECT_NE(debug.find(criterion.str()), std::string::npos) << debug;
    EXPECT_NE(debug.find(bad.str()), std::string::npos);
    const std::string score =
        displaytest::Captured([&] { AkDisplay_820::DisplayD("Lagrange multiplier statistic", opt.GetLMValue()); });
    EXPECT_NE(debug.find(score), std::string::npos) << score;
    EXPECT_NE(debug.find("Converged = true"), std::string::npos);
}

// Display lists the Lagrange multiplier test of the fit, every line of it as DebugDisplay writes
// it: the statistic (the fit's own value), its significances and degrees of freedom. The gamma
// fit with its scale held at 0.5 has a scale score test.
TEST(GZLOptimizerForGZLMTest, DisplayListsTheLagrangeMultiplierTest) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    GZLSettings s = FitSettings({AkConst::DIST_GAMMA, AkConst::LINK_POWER, kG, false, true, -1.0});
    ASSERT_TRUE(s.SetScaleValue(0.5));
    Fitted fx(s, fix.rows);
    GZLOptimizerForGZLM opt(fx.dm);
    ASSERT_TRUE(opt.BuildModel().IsOK());
    ASSERT_TRUE(opt.ComputeScaleAndStats(false, 0.0).IsOK());
    ASSERT_FALSE(AkCommon_820::AkMV::IsMissing(opt.GetLMValue()));
    bNeedLoopGZLDisplay = false;
    const std::string summary = displaytest::Captured([&] { opt.Display(); });
    const std::string debug = displaytest::Captured([&] { opt.DebugDisplay(); });
    std::vector<std::string> lines;
    std::istringstream in(debug);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Lagrange multiplier", 0) == 0) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 6u) << debug;
    for (const std::string& line : lines) EXPECT_NE(summary.find("\n" + line + "\n"), std::string::npos) << line;
    const std::string statistic =
        displaytest::Captured([&] { AkDisplay_820::DisplayD("Lagrange multiplier statistic", opt.GetLMValue()); });
    EXPECT_NE(summary.find(statistic), std::string::npos) << statistic;
}

}  // namespace gzl_optimizer_for_gzlm_test
