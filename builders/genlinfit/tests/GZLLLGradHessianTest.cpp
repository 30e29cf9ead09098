#include "genlinfit/GZLLLGradHessian.h"

#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatFactory.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkSymMatrix;

using namespace gzlfit;

namespace {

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

} // namespace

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
