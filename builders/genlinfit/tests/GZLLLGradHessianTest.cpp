#include "genlinfit/GZLLLGradHessian.h"

#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatFactory.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatusCodes.h"

#include "DisplayCapture.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace gzlll_grad_hessian_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkStatus;
using ReVero_820::AkSymMatrix;

using namespace gzlfit;

const Model kPoisson = {AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount, true, true, 0.0};
const Model kGammaLog = {AkConst::DIST_GAMMA, AkConst::LINK_LOG, kG, true, true, 0.0};
const Model kNegBin = {AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG, kNB, false, false, 0.0};
const Model kBinary = {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kB, false, false, 0.0};

// A fitted model: the design matrix over the rows and the optimizer after BuildModel.
struct Fit {
    Fit(const GZLSettings& s, const std::vector<std::vector<double>>& rows) : fx(s, rows), opt(fx.dm) {
        status = opt.BuildModel();
    }
    Fitted fx;
    GZLOptimizerForGZLM opt;
    AkStatus status;
};

// The shared fixture settings fitted to convergence by the given Hessian method with the scale
// method given; the maximum-likelihood k of the negative binomial starts from 1.
GZLSettings EvalSettings(const Model& m, GZLConst_800::ScaleMethod scale, bool kByML = false,
                         AkConst::AkHessianCompMethod method = AkConst::HESSIAN_FISHER_SCORING) {
    GZLSettings s = ModelSettings(m);
    s.SetScaleType(scale);
    s.SetHessianCompMethod(method);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-6));
    if (kByML) {
        s.SetDistParamType(GZLConst_800::DIST_PARAM_MLE);
        EXPECT_TRUE(s.SetDistParam(1.0));
    }
    return s;
}

// The optimizer's estimates, with the log of an estimated scale or k appended.
std::vector<double> EvalParams(const GZLOptimizer& opt, bool scaleByML, bool kByML) {
    std::vector<double> p = opt.GetParameters(true);
    if (scaleByML)
        p.push_back(std::log(opt.GetScale()));
    if (kByML)
        p.push_back(std::log(opt.GetDistParam()));
    return p;
}

// Relative agreement of two numbers: tol times the larger of 1 and |want|.
::testing::AssertionResult Near(double got, double want, double tol) {
    if (std::fabs(got - want) <= tol * std::max(1.0, std::fabs(want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << want;
}

void ExpectSameMatrix(const AkSymMatrix& got, const AkSymMatrix& want, double tol) {
    ASSERT_EQ(got.GetNRows(), want.GetNRows());
    for (int i = 0; i < want.GetNRows(); ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_TRUE(Near(got.GetElem(i, j), want.GetElem(i, j), tol)) << i << "," << j;
}

void ExpectSameVector(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(Near(got[i], want[i], tol)) << i;
}

// At the final estimates of a fit the evaluator's pass is the fit's last pass: log-likelihood,
// gradient and Hessian (second-derivative sign, as the fit leaves it) agree to 1e-12 relative,
// with the scale fixed or by maximum likelihood, with k by maximum likelihood, and with the
// observed information of a Newton-Raphson fit (the log link is not canonical for the gamma, so
// observed and expected differ there). A log-likelihood-only call at the same point gives the same
// log-likelihood and hands out the kept Hessian unflipped (information form).
TEST(GZLLLGradHessianTest, MatchesTheFitAtItsEstimates) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    struct Case {
        const char* name;
        Model model;
        GZLConst_800::ScaleMethod scale;
        bool kByML;
        AkConst::AkHessianCompMethod method;
    };
    const Case cases[] = {
        {"poisson", kPoisson, GZLConst_800::SCALE_FIXED, false, AkConst::HESSIAN_FISHER_SCORING},
        {"gamma fixed", kGammaLog, GZLConst_800::SCALE_FIXED, false, AkConst::HESSIAN_FISHER_SCORING},
        {"gamma ml scale", kGammaLog, GZLConst_800::SCALE_MLE, false, AkConst::HESSIAN_FISHER_SCORING},
        {"gamma newton", kGammaLog, GZLConst_800::SCALE_MLE, false, AkConst::HESSIAN_NEWTON_RAPHSON},
        {"negbin ml k", kNegBin, GZLConst_800::SCALE_FIXED, true, AkConst::HESSIAN_FISHER_SCORING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fit fit(EvalSettings(c.model, c.scale, c.kByML, c.method), fix.rows);
        ASSERT_TRUE(fit.status.IsOK()) << fit.status.GetErrorCode();
        ASSERT_EQ(fit.opt.GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
        const bool scaleByML = c.scale == GZLConst_800::SCALE_MLE;
        const std::vector<double> params = EvalParams(fit.opt, scaleByML, c.kByML);

        GZLLLGradHessian eval(&fit.opt);
        EXPECT_EQ(eval.GetOptimizerPtr(), &fit.opt);
        EXPECT_EQ(eval.GetScale(), fit.opt.GetScale());
        EXPECT_EQ(eval.GetDistParam(), fit.opt.GetDistParam());
        eval.SetWithWe(c.method == AkConst::HESSIAN_FISHER_SCORING);
        double ll = 0.0;
        std::vector<double> g;
        AkSymMatrix h;
        const AkStatus st = eval.ComputeLLGradHessian(params, fit.opt.GetScale(), fit.opt.GetDistParam(), ll, g, h, false);
        ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
        EXPECT_FALSE(eval.IsRedundantPhiOrK());
        EXPECT_EQ(eval.GetNBadRecords(), 0);
        EXPECT_TRUE(Near(ll, fit.opt.GetKernelLikelihoodValue(), 1e-12));
        ExpectSameVector(g, fit.opt.GetGradientVector(), 1e-12);
        ExpectSameMatrix(h, fit.opt.GetHessianMatrix(), 1e-12);
        const std::size_t n = params.size();
        EXPECT_EQ(g.size(), n);
        EXPECT_LT(h.GetElem(0, 0), 0.0);

        double llOnly = 0.0;
        std::vector<double> g2;
        AkSymMatrix h2;
        ASSERT_TRUE(eval.ComputeLLGradHessian(params, fit.opt.GetScale(), fit.opt.GetDistParam(), llOnly, g2, h2, true)
                        .IsOK());
        EXPECT_EQ(llOnly, ll);
        EXPECT_EQ(g2, g);
        AkSymMatrix flipped(h);
        flipped.ChangeSign();
        ExpectSameMatrix(h2, flipped, 0.0);
    }
}

// Aliasing the fit did not have gives warning 130069 and the Hessian all the same. A level of a
// whose fitted means underflow to 0 leaves its column empty; with k by maximum likelihood, at a k
// far below the fit's the overdispersed counts make the log-likelihood convex in log k (its second
// derivative k dl/dk + k^2 d2l/dk2 is positive), so the k row is aliased and flagged. The flag
// describes the last evaluation only.
TEST(GZLLLGradHessianTest, NewAliasingWarns) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    {
        Fit fit(EvalSettings(kPoisson, GZLConst_800::SCALE_FIXED), fix.rows);
        ASSERT_TRUE(fit.status.IsOK());
        GZLLLGradHessian eval(&fit.opt);
        std::vector<double> params = fit.opt.GetParameters(true);
        params[1] = -800.0;   // the first level of a
        double ll = 0.0;
        std::vector<double> g;
        AkSymMatrix h;
        const AkStatus st = eval.ComputeLLGradHessian(params, 1.0, 0.0, ll, g, h, false);
        EXPECT_TRUE(st.IsWarning());
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kSingularHessian);
        EXPECT_FALSE(eval.IsRedundantPhiOrK());
        EXPECT_EQ(h.GetNRows(), 5);
        EXPECT_EQ(h.GetElem(1, 1), 0.0);
        EXPECT_LT(h.GetElem(0, 0), 0.0);
        // Its counts above 0 have no log-likelihood at a mean of 0.
        EXPECT_GT(eval.GetNBadRecords(), 0);
    }
    {
        Fit fit(EvalSettings(kNegBin, GZLConst_800::SCALE_FIXED, true), fix.rows);
        ASSERT_TRUE(fit.status.IsOK());
        GZLLLGradHessian eval(&fit.opt);
        const double k = 1e-4;
        std::vector<double> params = fit.opt.GetParameters(true);
        params.push_back(std::log(k));
        double ll = 0.0;
        std::vector<double> g;
        AkSymMatrix h;
        const AkStatus st = eval.ComputeLLGradHessian(params, 1.0, k, ll, g, h, false);
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kSingularHessian);
        EXPECT_TRUE(st.IsWarning());
        EXPECT_TRUE(eval.IsRedundantPhiOrK());
        ASSERT_EQ(h.GetNRows(), 6);
        EXPECT_GT(h.GetElem(5, 5), 0.0);
        // Back at the fit's k: nothing new is aliased and the flag clears.
        const std::vector<double> atFit = EvalParams(fit.opt, false, true);
        EXPECT_TRUE(eval.ComputeLLGradHessian(atFit, 1.0, fit.opt.GetDistParam(), ll, g, h, false).IsOK());
        EXPECT_FALSE(eval.IsRedundantPhiOrK());
    }
}

// 0/1 outcomes split by the sign of x, and the same outcomes with a tie at x = 0 (as in the fit's
// separation tests).
std::vector<std::vector<double>> SeparatedRows(const GZLGoldenTable& fix, bool quasi) {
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
    return rows;
}

// The Newton step needs a Hessian of rank above 0 whose order is the gradient's: without an
// optimizer, before any evaluation and for a Hessian that is all 0 (separated 0/1 outcomes fitted
// exactly: every mean is exactly 0 or 1 and no row has a variance) it answers 130094.
TEST(GZLLLGradHessianTest, NewtonStepErrors) {
    {
        GZLLLGradHessian none(nullptr);
        EXPECT_EQ(none.GetOptimizerPtr(), nullptr);
        EXPECT_EQ(none.ComputeHInvByGrad().GetErrorCode(), GZLStatus::kInternalError);
        double ll = 1.5;
        std::vector<double> g = {1.0};
        AkSymMatrix h;
        const std::vector<double> params = {0.0};
        const AkStatus st = none.ComputeLLGradHessian(params, 1.0, 0.0, ll, g, h, false);
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInternalError);
        EXPECT_EQ(ll, 1.5);
        EXPECT_EQ(none.ComputeScale(params).GetErrorCode(), GZLStatus::kInternalError);
        GZLConst_800::StoppingCriteria criterion = GZLConst_800::STOP_NONE;
        EXPECT_EQ(none.CheckForCSOrQCS(params, 1, true, criterion).GetErrorCode(), GZLStatus::kInternalError);
    }
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    GZLSettings s = EvalSettings(kBinary, GZLConst_800::SCALE_FIXED);
    ASSERT_TRUE(s.SetCSIteration(1));
    Fit fit(s, SeparatedRows(fix, false));
    ASSERT_FALSE(fit.status.IsError());
    GZLLLGradHessian eval(&fit.opt);
    const AkStatus before = eval.ComputeHInvByGrad();
    EXPECT_TRUE(before.IsError());
    EXPECT_EQ(before.GetErrorCode(), GZLStatus::kInternalError);

    // The smallest |x| is 2^-7: a slope of 1e5 puts every linear predictor beyond 780.
    const std::vector<double> exact = {0.0, 0.0, 0.0, 0.0, 1e5};
    double ll = 1.0;
    std::vector<double> g;
    AkSymMatrix h;
    const AkStatus st = eval.ComputeLLGradHessian(exact, 1.0, 0.0, ll, g, h, false);
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kSingularHessian);
    EXPECT_EQ(ll, 0.0);
    EXPECT_EQ(eval.ComputeHInvByGrad().GetErrorCode(), GZLStatus::kInternalError);
    // A step of 0 stayed behind: updates are refused.
    std::vector<double> params = exact;
    double scale = 1.0, k = 0.0;
    EXPECT_EQ(eval.UpdateParameters(params, scale, k, 1.0).GetErrorCode(), GZLStatus::kInternalError);
    EXPECT_EQ(params, exact);

    // Where the means are inside (0, 1) the step exists.
    ASSERT_TRUE(eval.ComputeLLGradHessian(fit.opt.GetParameters(true), 1.0, 0.0, ll, g, h, false).IsOK());
    EXPECT_TRUE(eval.ComputeHInvByGrad().IsOK());
}

// Separation is checked for a 0/1 binomial dependent and the ordinal model only, in the
// iterations that the early flag selects: below the settings' check iteration (3) when it is set,
// from it on when it is clear. Complete separation sets criterion 8, quasi-complete 9; the
// warning is returned and the criterion left alone when the check does not run.
TEST(GZLLLGradHessianTest, SeparationCheck) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    struct Case {
        int iteration;
        bool early;
        bool runs;
    };
    const Case schedule[] = {{1, true, true}, {2, false, false}, {3, false, true}, {3, true, false}, {7, false, true}};
    for (bool quasi : {false, true}) {
        SCOPED_TRACE(quasi);
        GZLSettings s = EvalSettings(kBinary, GZLConst_800::SCALE_FIXED);
        ASSERT_TRUE(s.SetCSIteration(3));
        Fit fit(s, SeparatedRows(fix, quasi));
        const long code = quasi ? GZLStatus::kQuasiCompleteSeparation : GZLStatus::kCompleteSeparation;
        const auto stop = quasi ? GZLConst_800::STOP_QUASI_COMPLETE_SEPARATION : GZLConst_800::STOP_COMPLETE_SEPARATION;
        ASSERT_EQ(fit.status.GetErrorCode(), code);
        GZLLLGradHessian eval(&fit.opt);
        const std::vector<double> params = fit.opt.GetParameters(true);
        double ll = 0.0;
        std::vector<double> g;
        AkSymMatrix h;
        ASSERT_FALSE(eval.ComputeLLGradHessian(params, 1.0, 0.0, ll, g, h, false).IsError());
        for (const Case& c : schedule) {
            SCOPED_TRACE(std::to_string(c.iteration) + (c.early ? " early" : " late"));
            GZLConst_800::StoppingCriteria criterion = GZLConst_800::STOP_MAX_ITERATIONS;
            const AkStatus st = eval.CheckForCSOrQCS(params, c.iteration, c.early, criterion);
            if (c.runs) {
                EXPECT_TRUE(st.IsWarning());
                EXPECT_EQ(st.GetErrorCode(), code);
                EXPECT_EQ(criterion, stop);
            } else {
                EXPECT_TRUE(st.IsOK());
                EXPECT_EQ(criterion, GZLConst_800::STOP_MAX_ITERATIONS);
            }
        }
    }
    {
        // A check iteration of 0 (the settings' default) switches the check off.
        Fit fit(EvalSettings(kBinary, GZLConst_800::SCALE_FIXED), SeparatedRows(fix, false));
        GZLLLGradHessian eval(&fit.opt);
        double ll = 0.0;
        std::vector<double> g;
        AkSymMatrix h;
        const std::vector<double> params = {0.0, 0.0, 0.0, 0.0, 1e3};
        ASSERT_FALSE(eval.ComputeLLGradHessian(params, 1.0, 0.0, ll, g, h, false).IsError());
        GZLConst_800::StoppingCriteria criterion = GZLConst_800::STOP_NONE;
        for (bool early : {false, true})
            EXPECT_TRUE(eval.CheckForCSOrQCS(params, 1, early, criterion).IsOK());
        EXPECT_EQ(criterion, GZLConst_800::STOP_NONE);
    }
}

// Models outside the check: Poisson and events/trials binomial rows never move the fitted
// probability trackers, so the pass's own check would report complete separation; the evaluator
// does not ask it.
TEST(GZLLLGradHessianTest, SeparationCheckSkipsOtherModels) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const Model models[] = {kPoisson, {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, -1, true, false, 0.0}};
    for (const Model& m : models) {
        SCOPED_TRACE(static_cast<int>(m.dist));
        GZLSettings s = EvalSettings(m, GZLConst_800::SCALE_FIXED);
        ASSERT_TRUE(s.SetCSIteration(1));
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-5));   // canonical links
        Fit fit(s, fix.rows);
        ASSERT_TRUE(fit.status.IsOK()) << fit.status.GetErrorCode();
        const std::vector<double> params = fit.opt.GetParameters(true);
        GZLLLGradHessian eval(&fit.opt);
        double ll = 0.0;
        std::vector<double> g;
        AkSymMatrix h;
        ASSERT_TRUE(eval.ComputeLLGradHessian(params, 1.0, 0.0, ll, g, h, false).IsOK());
        GZLConst_800::StoppingCriteria criterion = GZLConst_800::STOP_NONE;
        for (int iteration : {0, 5})
            for (bool early : {false, true})
                EXPECT_TRUE(eval.CheckForCSOrQCS(params, iteration, early, criterion).IsOK());
        EXPECT_EQ(criterion, GZLConst_800::STOP_NONE);

        GZLStatFactory pass(fit.fx.dm);
        pass.SetInitRedunInfo(fit.opt.GetRedunInitHess());
        ASSERT_TRUE(pass.Compute(params, 1.0, true, false, false).IsOK());
        EXPECT_EQ(pass.CheckCSOrQCS(params).GetErrorCode(), GZLStatus::kCompleteSeparation);
    }
}

// Three categories split by x (ord and nom alike).
std::vector<std::vector<double>> SeparatedCategories(const GZLGoldenTable& fix) {
    std::vector<std::vector<double>> rows = fix.rows;
    for (auto& r : rows)
        r[kOrd] = r[kNom] = r[kX] < -0.25 ? 0.0 : (r[kX] < 0.25 ? 1.0 : 2.0);
    return rows;
}

// Separated categories: the fit of either multinomial model stops on complete separation; the
// evaluator checks the ordinal model (criterion 8) but not the nominal one.
TEST(GZLLLGradHessianTest, SeparationCheckMultinomial) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    for (bool nominal : {false, true}) {
        SCOPED_TRACE(nominal ? "nominal" : "ordinal");
        const Model m = {nominal ? AkConst::DIST_NOMINAL_MULTINOMIAL : AkConst::DIST_ORDINAL_MULTINOMIAL,
                         nominal ? AkConst::LINK_LOGIT : AkConst::LINK_CUM_LOGIT, nominal ? kNom : kOrd, false, false,
                         0.0};
        GZLSettings s = EvalSettings(m, GZLConst_800::SCALE_FIXED);
        s.SetDependentSize(3);
        if (nominal)
            s.SetInterceptUse(false);
        ASSERT_TRUE(s.SetCSIteration(3));
        Fit fit(s, SeparatedCategories(fix));
        ASSERT_EQ(fit.status.GetErrorCode(), GZLStatus::kCompleteSeparation);
        const std::vector<double> params = fit.opt.GetParameters(true);
        GZLLLGradHessian eval(&fit.opt);
        double ll = 0.0;
        std::vector<double> g;
        AkSymMatrix h;
        ASSERT_FALSE(eval.ComputeLLGradHessian(params, 1.0, 0.0, ll, g, h, false).IsError());
        GZLConst_800::StoppingCriteria criterion = GZLConst_800::STOP_NONE;
        const AkStatus st = eval.CheckForCSOrQCS(params, 3, false, criterion);
        EXPECT_EQ(st.GetErrorCode(), nominal ? 0 : GZLStatus::kCompleteSeparation);
        EXPECT_EQ(criterion, nominal ? GZLConst_800::STOP_NONE : GZLConst_800::STOP_COMPLETE_SEPARATION);
    }
}

// Fisher scoring through the evaluator, from a start away from the optimum: evaluate, invert,
// step with alpha 1, until the steps vanish.
void ScoreToTheOptimum(GZLLLGradHessian& eval, std::vector<double>& beta, double& scale, double& k, bool scaleByML,
                       bool kByML) {
    for (int it = 0; it < 50; ++it) {
        std::vector<double> params = beta;
        if (scaleByML)
            params.push_back(std::log(scale));
        if (kByML)
            params.push_back(std::log(k));
        double ll = 0.0;
        std::vector<double> g;
        AkSymMatrix h;
        ASSERT_TRUE(eval.ComputeLLGradHessian(params, scale, k, ll, g, h, false).IsOK()) << it;
        ASSERT_TRUE(eval.ComputeHInvByGrad().IsOK()) << it;
        ASSERT_TRUE(eval.UpdateParameters(beta, scale, k, 1.0).IsOK()) << it;
    }
}

// Steps through the evaluator reach R's maximum-likelihood fits: Poisson (glm), gamma with the
// inverse link and the scale by maximum likelihood (glm coefficients, 1 / MASS::gamma.shape) and
// the negative binomial with k by maximum likelihood (MASS::glm.nb, k = 1 / theta). The aliased
// level of a never moves. Tolerances: R's fits stop at relative changes near 1e-10 (glm) and
// 1e-8 (gamma.shape, glm.nb).
TEST(GZLLLGradHessianTest, NewtonStepsReachTheReferenceFit) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("mlfit_expected_r.csv");
    struct Case {
        const char* name;
        int fit;
        Model model;
        GZLConst_800::ScaleMethod scale;
        bool kByML;
        bool scaleWeights;
        const char* extra;   // the reference column of the scale or k
    };
    const Case cases[] = {
        {"poisson", 0, kPoisson, GZLConst_800::SCALE_FIXED, false, false, nullptr},
        {"gamma", 5, {AkConst::DIST_GAMMA, AkConst::LINK_POWER, kG, false, false, -1.0}, GZLConst_800::SCALE_MLE, false,
         true, "mlscale"},
        {"negbin", 9, kNegBin, GZLConst_800::SCALE_FIXED, true, false, "mlscale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GZLSettings s = EvalSettings(c.model, c.scale, c.kByML);
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-5));
        if (c.scaleWeights) {
            ASSERT_TRUE(s.SetRegrWeightVar(kF));
        }
        Fit fit(s, fix.rows);
        ASSERT_TRUE(fit.status.IsOK()) << fit.status.GetErrorCode();
        GZLLLGradHessian eval(&fit.opt);
        const bool scaleByML = c.scale == GZLConst_800::SCALE_MLE;
        std::vector<double> beta = fit.opt.GetParameters(true);
        beta[0] += 0.05;
        beta[4] -= 0.05;
        const double aliased = beta[3];
        double scale = scaleByML ? 1.3 * fit.opt.GetScale() : fit.opt.GetScale();
        double k = c.kByML ? 1.3 * fit.opt.GetDistParam() : fit.opt.GetDistParam();
        ScoreToTheOptimum(eval, beta, scale, k, scaleByML, c.kByML);
        const std::vector<double> want = RCoefs(ref, static_cast<std::size_t>(c.fit));
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(beta[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-7) << i;
        EXPECT_EQ(beta[3], aliased);
        if (scaleByML) {
            EXPECT_NEAR(scale, ref.Get(static_cast<std::size_t>(c.fit), c.extra), 1e-6 * scale);
        }
        if (c.kByML) {
            EXPECT_NEAR(k, ref.Get(static_cast<std::size_t>(c.fit), c.extra), 1e-6);
        }
    }
}

// UpdateParameters: the step moves the parameters linearly in alpha, and an estimated scale or k
// on the log scale (so half a step gives the geometric mean of the old and the full-step values).
// Refused with 130094, nothing changed: before any step, a step shorter than the parameters, with
// an estimated scale or k a step that is not one longer, an estimated scale or k of 0 or less, and
// a new scale or k that overflows (of alpha = 1e300 and -1e300 one overflows and one underflows).
TEST(GZLLLGradHessianTest, UpdateParameters) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    struct Case {
        const char* name;
        Model model;
        GZLConst_800::ScaleMethod scale;
        bool kByML;
    };
    const Case cases[] = {
        {"fixed scale", kPoisson, GZLConst_800::SCALE_FIXED, false},
        {"scale", kGammaLog, GZLConst_800::SCALE_MLE, false},
        {"k", kNegBin, GZLConst_800::SCALE_FIXED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fit fit(EvalSettings(c.model, c.scale, c.kByML), fix.rows);
        ASSERT_TRUE(fit.status.IsOK()) << fit.status.GetErrorCode();
        const bool scaleByML = c.scale == GZLConst_800::SCALE_MLE;
        const bool extra = scaleByML || c.kByML;
        GZLLLGradHessian eval(&fit.opt);
        std::vector<double> beta0 = fit.opt.GetParameters(true);
        beta0[0] += 0.2;
        beta0[4] -= 0.1;
        const double scale0 = scaleByML ? 2.0 * fit.opt.GetScale() : fit.opt.GetScale();
        const double k0 = c.kByML ? 2.0 * fit.opt.GetDistParam() : fit.opt.GetDistParam();

        auto refused = [&](std::vector<double> beta, double scale, double k, double alpha) {
            const std::vector<double> before = beta;
            const double scaleBefore = scale, kBefore = k;
            const AkStatus st = eval.UpdateParameters(beta, scale, k, alpha);
            EXPECT_TRUE(st.IsError());
            EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInternalError);
            EXPECT_EQ(beta, before);
            EXPECT_EQ(scale, scaleBefore);
            EXPECT_EQ(k, kBefore);
            return st.IsError();
        };
        refused(beta0, scale0, k0, 1.0);   // no step yet

        std::vector<double> params = beta0;
        if (scaleByML)
            params.push_back(std::log(scale0));
        if (c.kByML)
            params.push_back(std::log(k0));
        double ll = 0.0;
        std::vector<double> g;
        AkSymMatrix h;
        ASSERT_TRUE(eval.ComputeLLGradHessian(params, scale0, k0, ll, g, h, false).IsOK());
        ASSERT_TRUE(eval.ComputeHInvByGrad().IsOK());

        std::vector<double> longer = beta0;
        longer.push_back(0.0);
        if (extra)
            longer.push_back(0.0);
        refused(longer, scale0, k0, 1.0);
        if (extra) {
            refused(params, scale0, k0, 1.0);   // the same length as the step
            for (double bad : {0.0, -1.0})
                refused(beta0, scaleByML ? bad : scale0, c.kByML ? bad : k0, 1.0);
            const std::vector<double> before = beta0;
            int overflows = 0;
            for (double alpha : {1e300, -1e300}) {
                std::vector<double> b = beta0;
                double sc = scale0, kk = k0;
                const AkStatus st = eval.UpdateParameters(b, sc, kk, alpha);
                if (st.IsError()) {
                    ++overflows;
                    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInternalError);
                    EXPECT_EQ(b, before);
                    EXPECT_EQ(scaleByML ? sc : kk, scaleByML ? scale0 : k0);
                } else {
                    EXPECT_EQ(scaleByML ? sc : kk, 0.0);
                }
            }
            EXPECT_EQ(overflows, 1);
        }

        std::vector<double> full = beta0, half = beta0;
        double scaleFull = scale0, kFull = k0, scaleHalf = scale0, kHalf = k0;
        ASSERT_TRUE(eval.UpdateParameters(full, scaleFull, kFull, 1.0).IsOK());
        ASSERT_TRUE(eval.UpdateParameters(half, scaleHalf, kHalf, 0.5).IsOK());
        for (std::size_t i = 0; i < beta0.size(); ++i)
            EXPECT_NEAR(half[i] - beta0[i], 0.5 * (full[i] - beta0[i]), 1e-14) << i;
        EXPECT_NE(full[0], beta0[0]);
        EXPECT_EQ(full[3], beta0[3]);   // aliased
        if (scaleByML) {
            EXPECT_NE(scaleFull, scale0);
            EXPECT_NEAR(scaleHalf, std::sqrt(scale0 * scaleFull), 1e-14 * scaleHalf);
        } else {
            EXPECT_EQ(scaleFull, scale0);
        }
        if (c.kByML) {
            EXPECT_NE(kFull, k0);
            EXPECT_NEAR(kHalf, std::sqrt(k0 * kFull), 1e-14 * kHalf);
        } else {
            EXPECT_EQ(kFull, k0);
        }
    }
}

// The scale at given parameters through the starting-value pass, against the hand formula: for
// the gamma with the log link g'(y)^-2 / V(y) = 1, so phi = sum f (log y - o - x'b)^2 / rows. The
// parameters may carry the log scale as a last entry (ignored). A failed pass keeps the scale.
TEST(GZLLLGradHessianTest, ComputeScale) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    Fit fit(EvalSettings(kGammaLog, GZLConst_800::SCALE_MLE), fix.rows);
    ASSERT_TRUE(fit.status.IsOK());
    GZLLLGradHessian eval(&fit.opt);
    const std::vector<double> b = {0.2, -0.1, 0.3, 0.0, 0.5};
    double sum = 0.0;
    for (const auto& r : fix.rows) {
        const double eta = b[0] + b[1 + static_cast<std::size_t>(r[kA])] + b[4] * r[kX];
        const double res = std::log(r[kG]) - r[kO] - eta;
        sum += r[kF] * res * res;
    }
    const double want = sum / static_cast<double>(fix.rows.size());
    for (bool withLogScale : {false, true}) {
        std::vector<double> params = b;
        if (withLogScale)
            params.push_back(std::log(7.0));
        eval.SetScale(123.0);
        ASSERT_TRUE(eval.ComputeScale(params).IsOK());
        EXPECT_NEAR(eval.GetScale(), want, 1e-13 * want);
    }

    // A cancelled pass: its status is passed on and the scale stays.
    CancelAt cancel(1);
    fit.fx.settings.SetCancelPointer(&cancel);
    eval.SetScale(2.5);
    const AkStatus st = eval.ComputeScale(b);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
    EXPECT_EQ(eval.GetScale(), 2.5);
    fit.fx.settings.SetCancelPointer(nullptr);
}

// The dump names its parts.
TEST(GZLLLGradHessianTest, Display) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    Fit fit(EvalSettings(kPoisson, GZLConst_800::SCALE_FIXED), fix.rows);
    GZLLLGradHessian eval(&fit.opt);
    double ll = 0.0;
    std::vector<double> g;
    AkSymMatrix h;
    ASSERT_TRUE(eval.ComputeLLGradHessian(fit.opt.GetParameters(true), 1.0, 0.0, ll, g, h, false).IsOK());
    ASSERT_TRUE(eval.ComputeHInvByGrad().IsOK());
    const std::string text = displaytest::Captured([&] { eval.Display(); });
    for (const char* label : {"GZLLLGradHessian display start", "Number of bad records", "Log likelihood value",
                              "The gradient vector", "The Hessian matrix", "The inverse Hessian matrix",
                              "The Newton step", "GZLLLGradHessian display end"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

}  // namespace gzlll_grad_hessian_test
