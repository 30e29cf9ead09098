#include "genlinfit/GZLSeqQuad.h"

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GEELLGradHessian.h"
#include "genlinfit/GEEOptimizer.h"
#include "genlinfit/GZLLLGradHessian.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/ProgressReport.h"

#include "DisplayCapture.h"
#include "GZLFitFixture.h"
#include "GEEFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace gzl_seq_quad_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

using namespace gzlfit;

// The fits of tools/refgen/genlinfit_seqquad.R (seqquad_glm_r.txt): model 0 Poisson, 1 binary
// logit, 2 gamma log with the scale by maximum likelihood.
const Model kPoisson = {AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount, true, true, 0.0};
const Model kBinary = {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kB, false, true, 0.0};
// The gamma's weights f are scale weights, as R's prior weights are for it.
const Model kGammaLog = {AkConst::DIST_GAMMA, AkConst::LINK_LOG, kG, true, false, 0.0};
const Model kModels[] = {kPoisson, kBinary, kGammaLog};

// Parameters: intercept, a0, a1, a2 (aliased), x.
constexpr int kP = 5;

// The settings of a fit whose Type III likelihood-ratio tests are asked for (so the optimizer
// keeps its initial cross-products), with a tight refit criterion.
GZLSettings SeqSettings(const Model& m, GZLConst_800::ScaleMethod scale = GZLConst_800::SCALE_FIXED) {
    GZLSettings s = ModelSettings(m);
    s.SetScaleType(scale);
    if (m.dist == AkConst::DIST_GAMMA) {
        EXPECT_TRUE(s.SetRegrWeightVar(kF));
    }
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-6));
    EXPECT_TRUE(s.SetTolLogLikeTypeIandIII(1e-13));
    s.SetLConvergeTypeTypeIandIII(AkConst::CONV_RELATIVE);
    EXPECT_TRUE(s.SetMaxIterations(100));
    return s;
}

// A fitted model and an evaluator bound to it.
struct Fit {
    Fit(const GZLSettings& s, const std::vector<std::vector<double>>& rows) : fx(s, rows), opt(fx.dm) {
        status = opt.BuildModel();
        if (!status.IsError())
            status = opt.ComputeScaleAndStats(false, 0.0);
        eval = std::make_unique<GZLLLGradHessian>(&opt);
    }
    Fitted fx;
    GZLOptimizerForGZLM opt;
    AkStatus status;
    std::unique_ptr<GZLLLGradHessian> eval;
};

// An L matrix of the given rows.
AkRectMatrix LOf(const std::vector<std::vector<double>>& rows, int cols = kP) {
    AkRectMatrix l(static_cast<int>(rows.size()), cols, true);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j)
            l.SetElem(static_cast<int>(i), static_cast<int>(j), rows[i][j]);
    return l;
}

// The constraints of the reference cases: 0 a0 = a1, 1 x = 0, 2 a0 = 0 and a1 = 0.
AkRectMatrix CaseL(int c) {
    switch (c) {
    case 0:
        return LOf({{0, 1, -1, 0, 0}});
    case 1:
        return LOf({{0, 0, 0, 0, 1}});
    default:
        return LOf({{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}});
    }
}

std::unique_ptr<GZLSeqQuad> MakeSeq(const GZLSettings& s, const AkRectMatrix& l, IGZLLLGradHessian* eval,
                                    int p = kP) {
    return std::make_unique<GZLSeqQuad>(s, p, l.GetNRows(), l, std::vector<double>(l.GetNRows(), 0.0), eval);
}

// The caller's order: expand (keeping L), starting values, iterations.
AkStatus RunSeq(GZLSeqQuad& seq, const GZLOptimizer& opt) {
    if (seq.GetStatus().IsError())
        return seq.GetStatus();
    if (seq.ExpandConstraints(opt.GetRedunInitHess(), true) < 0)
        return GZLStatus::Error(GZLStatus::kInternalError);
    const AkStatus st = seq.ComputeInitial();
    if (st.IsError())
        return st;
    return seq.Estimate();
}

::testing::AssertionResult Near(double got, double want, double tol) {
    if (std::fabs(got - want) <= tol * std::max(1.0, std::fabs(want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << want << " (diff " << got - want << ")";
}

// Records every report: iteration, log-likelihood, the length of the estimates; with a hook.
class RecordingListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        iterations.push_back(report->DiscreteMeasure("iterNum"));
        loglikes.push_back(report->ScaleMeasure("loglike"));
        auto* vect = dynamic_cast<AkCommon_820::ProgressReportVect*>(report);
        const std::vector<double>* est = vect != nullptr ? vect->VectorMeasure("paramEstim") : nullptr;
        lengths.push_back(est != nullptr ? static_cast<int>(est->size()) : -1);
        if (hook)
            hook(iterations.back());
        return 0;
    }
    std::vector<int> iterations;
    std::vector<double> loglikes;
    std::vector<int> lengths;
    std::function<void(int)> hook;
};

// A cancel object switched on by the test.
class SwitchCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return on; }
    bool CheckCancel() const override { return on; }
    bool on = false;
};

// An evaluator that passes every call to a real one and lets a test change what comes back:
// the statuses and log-likelihoods of the passes, the Hessian, the bad-record count. It records
// the information type of every full pass.
class StubEvaluator : public IGZLLLGradHessian {
public:
    explicit StubEvaluator(IGZLLLGradHessian& inner) : fInner(inner) {}

    AkStatus ComputeLLGradHessian(const std::vector<double>& params, double scale, double k, double& ll,
                                  std::vector<double>& gradient, AkSymMatrix& hessian, bool llOnly) override {
        AkStatus st = fInner.ComputeLLGradHessian(params, scale, k, ll, gradient, hessian, llOnly);
        if (llOnly) {
            ++llOnlyCalls;
            if (llOnlyHook)
                llOnlyHook(ll);
        } else {
            fisherFlags.push_back(fWithWe);
            ++fullCalls;
            if (fullHook)
                fullHook(fullCalls, st, hessian);
        }
        return st;
    }
    AkStatus CheckForCSOrQCS(const std::vector<double>& p, int it, bool early,
                             GZLConst_800::StoppingCriteria& c) override {
        return fInner.CheckForCSOrQCS(p, it, early, c);
    }
    int GetNBadRecords() const override { return badRecords >= 0 ? badRecords : fInner.GetNBadRecords(); }
    void SetScale(double s) override { fInner.SetScale(s); }
    AkStatus ComputeScale(const std::vector<double>& p) override { return fInner.ComputeScale(p); }
    double GetScale() const override { return fInner.GetScale(); }
    void SetDistParam(double k) override { fInner.SetDistParam(k); }
    double GetDistParam() const override { return fInner.GetDistParam(); }
    GZLOptimizer* GetOptimizerPtr() const override { return fInner.GetOptimizerPtr(); }
    AkStatus ComputeHInvByGrad() override { return fInner.ComputeHInvByGrad(); }
    AkStatus UpdateParameters(std::vector<double>& p, double& s, double& k, double a) override {
        return fInner.UpdateParameters(p, s, k, a);
    }
    bool IsRedundantPhiOrK() const override { return redundantPhiOrK; }
    void SetWithWe(bool w) override {
        fWithWe = w;
        fInner.SetWithWe(w);
    }
    void Display() const override {}

    int fullCalls = 0;
    int llOnlyCalls = 0;
    int badRecords = -1;
    bool redundantPhiOrK = false;
    std::vector<bool> fisherFlags;
    std::function<void(int, AkStatus&, AkSymMatrix&)> fullHook;
    std::function<void(double&)> llOnlyHook;

private:
    IGZLLLGradHessian& fInner;
    bool fWithWe = true;
};

void FillNaN(AkSymMatrix& h) {
    std::fill(h.AsVector().begin(), h.AsVector().end(), std::numeric_limits<double>::quiet_NaN());
}

// The constrained fits equal R's fits of the reduced models: a0 = a1 the fit with the two levels
// merged, x = 0 the fit without x, a0 = a1 = 0 the fit without a; for the Poisson, the binary
// logit and the gamma with the scale by maximum likelihood (the scale as the last, log-scale
// parameter). The log-likelihood is the kernel one; with the fit's constant part added it is R's
// logLik. Tolerance 1e-7 relative: the refit stops at a relative log-likelihood change of 1e-13,
// where Newton's next step is far smaller.
TEST(GZLSeqQuadTest, ConstrainedFitsEqualReducedFitsOfR) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("seqquad_glm_r.txt");
    ASSERT_EQ(ref.rows.size(), 9u);
    for (std::size_t row = 0; row < ref.rows.size(); ++row) {
        const int model = static_cast<int>(ref.Get(row, "model"));
        const int c = static_cast<int>(ref.Get(row, "case"));
        SCOPED_TRACE("model " + std::to_string(model) + " case " + std::to_string(c));
        const bool mlScale = model == 2;
        const GZLSettings s = SeqSettings(kModels[model], mlScale ? GZLConst_800::SCALE_MLE : GZLConst_800::SCALE_FIXED);
        Fit fit(s, fix.rows);
        ASSERT_TRUE(fit.status.IsOK()) << fit.status.GetErrorCode();
        ASSERT_NE(fit.opt.GetXXExtendedPtr(), nullptr);
        const AkRectMatrix l = CaseL(c);
        auto seq = MakeSeq(s, l, fit.eval.get());
        ASSERT_TRUE(seq->GetStatus().IsOK());
        EXPECT_EQ(seq->IsNoLMatrix(), c != 0);
        const AkStatus st = RunSeq(*seq, fit.opt);
        ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
        EXPECT_EQ(seq->GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
        const std::vector<double>& b = seq->GetBeta();
        ASSERT_EQ(static_cast<int>(b.size()), mlScale ? kP + 1 : kP);
        EXPECT_EQ(seq->GetNParams(), mlScale ? kP + 1 : kP);
        for (int i = 0; i < kP; ++i)
            EXPECT_TRUE(Near(b[i], ref.Get(row, "b" + std::to_string(i)), 1e-7)) << "b" << i;
        // The aliased level stays at 0, and a parameter fixed by a row of its own is exactly 0.
        EXPECT_EQ(b[3], 0.0);
        if (c == 1) {
            EXPECT_EQ(b[4], 0.0);
        }
        if (c == 2) {
            EXPECT_EQ(b[1], 0.0);
            EXPECT_EQ(b[2], 0.0);
        }
        if (c == 0) {
            EXPECT_NEAR(b[1], b[2], 1e-12);
            ASSERT_EQ(seq->GetLambda().size(), 1u);
            EXPECT_NE(seq->GetLambda()[0], 0.0);
        }
        if (mlScale) {
            EXPECT_TRUE(Near(seq->GetPhi(), ref.Get(row, "phi"), 1e-7));
            EXPECT_TRUE(Near(std::exp(b[kP]), seq->GetPhi(), 1e-14));
        } else {
            const double constant = fit.opt.GetFullLikelihoodValue() - fit.opt.GetKernelLikelihoodValue();
            EXPECT_TRUE(Near(seq->GetLoglikelihood() + constant, ref.Get(row, "loglik"), 1e-9));
        }
        EXPECT_TRUE(AkMV::IsMissing(seq->GetDeviance()));
        EXPECT_TRUE(seq->GetWarnings().empty());
    }
}

// The deviance at the constrained estimates is computed for a deviance (or Pearson) scale: for
// a Poisson fit under x = 0 it is the deviance of R's fit without x, 2 (l_saturated - l); with
// the constant part it equals -2 logLik + 2 l_saturated, so the difference of deviances between
// two constraints equals twice the difference of R's log-likelihoods.
TEST(GZLSeqQuadTest, DevianceScaleGivesTheDeviance) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("seqquad_glm_r.txt");
    const GZLSettings s = SeqSettings(kPoisson, GZLConst_800::SCALE_DEVIANCE);
    Fit fit(s, fix.rows);
    ASSERT_TRUE(fit.status.IsOK());
    double deviance[2] = {0.0, 0.0};
    for (int c = 0; c < 2; ++c) {
        auto seq = MakeSeq(s, CaseL(c), fit.eval.get());
        ASSERT_TRUE(RunSeq(*seq, fit.opt).IsOK());
        deviance[c] = seq->GetDeviance();
        ASSERT_FALSE(AkMV::IsMissing(deviance[c]));
    }
    EXPECT_TRUE(Near(deviance[1] - deviance[0], 2.0 * (ref.Get(0, "loglik") - ref.Get(1, "loglik")), 1e-8));
}

// L that cannot constrain: no rows, more rows than columns, rows that are not independent, a
// column count or right-hand side that does not match, a null evaluator. The constructor's
// status is the error 130094 and every later operation answers it without work.
TEST(GZLSeqQuadTest, InvalidConstraintsAreInternalErrors) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = SeqSettings(kPoisson);
    Fit fit(s, fix.rows);
    ASSERT_TRUE(fit.status.IsOK());
    std::vector<std::vector<double>> six;
    for (int i = 0; i < 6; ++i)
        six.push_back({1.0 * i, 1, 0, 0, 1});
    struct Case {
        const char* name;
        AkRectMatrix l;
        int p;
        int m;
        std::size_t rhs;
        bool nullEvaluator;
    };
    const Case cases[] = {
        {"no rows", AkRectMatrix(0, kP, true), kP, 0, 0, false},
        {"more rows than columns", LOf(six), kP, 6, 6, false},
        {"not full row rank", LOf({{0, 1, -1, 0, 0}, {0, 2, -2, 0, 0}}), kP, 2, 2, false},
        {"dependent on three rows", LOf({{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 1, 1, 0, 0}}), kP, 3, 3, false},
        {"columns other than p", LOf({{0, 1, -1, 0}}, 4), kP, 1, 1, false},
        {"rows other than m", LOf({{0, 1, -1, 0, 0}}), kP, 2, 2, false},
        {"rhs other than m", LOf({{0, 1, -1, 0, 0}}), kP, 1, 2, false},
        {"null evaluator", LOf({{0, 1, -1, 0, 0}}), kP, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GZLSeqQuad seq(s, c.p, c.m, c.l, std::vector<double>(c.rhs, 0.0), c.nullEvaluator ? nullptr : fit.eval.get());
        const AkStatus st = seq.GetStatus();
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInternalError);
        EXPECT_EQ(seq.ExpandConstraints(fit.opt.GetRedunInitHess(), true), -2);
        EXPECT_EQ(seq.ComputeInitial(), st);
        EXPECT_EQ(seq.SetInitial(fit.opt.GetParameters(true), 1.0, 0.0), st);
        EXPECT_EQ(seq.Estimate(), st);
        std::vector<double> v;
        EXPECT_FALSE(seq.ExtractNegRedunColumn(v));
        EXPECT_EQ(seq.GetStoppingCrit(), GZLConst_800::STOP_NONE);
    }
    // Scale and k both by maximum likelihood.
    GZLSettings both = s;
    both.SetScaleType(GZLConst_800::SCALE_MLE);
    both.SetDistParamType(GZLConst_800::DIST_PARAM_MLE);
    GZLSeqQuad seq(both, kP, 1, CaseL(0), {0.0}, fit.eval.get());
    EXPECT_EQ(seq.GetStatus().GetErrorCode(), GZLStatus::kInternalError);
}

// No iterations allowed: criterion 7 at once, no system solved, the estimates stay at the
// starting values (the constrained least-squares start, with a0 = a1 already), no final report.
// The starting values hold the constraint.
TEST(GZLSeqQuadTest, ZeroIterationsKeepTheStart) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    GZLSettings s = SeqSettings(kPoisson);
    ASSERT_TRUE(s.SetMaxIterations(0));
    RecordingListener listener;
    s.SetIterProgressListenerTypeIII(&listener);
    Fit fit(s, fix.rows);
    ASSERT_TRUE(fit.status.IsOK());
    StubEvaluator stub(*fit.eval);
    auto seq = MakeSeq(s, CaseL(0), &stub);
    seq->ReportMarker();
    ASSERT_TRUE(seq->GetStatus().IsOK());
    ASSERT_EQ(seq->ExpandConstraints(fit.opt.GetRedunInitHess(), true), 0);
    ASSERT_TRUE(seq->ComputeInitial().IsOK());
    EXPECT_EQ(stub.fullCalls, 1);
    const std::size_t reportsBefore = listener.iterations.size();
    EXPECT_EQ(reportsBefore, 2u);
    EXPECT_TRUE(seq->Estimate().IsOK());
    EXPECT_EQ(seq->GetStoppingCrit(), GZLConst_800::STOP_MAX_ITERATIONS);
    EXPECT_EQ(seq->GetLastIter(), 0);
    EXPECT_EQ(seq->GetBeta(), seq->GetBetaInit());
    EXPECT_NEAR(seq->GetBetaInit()[1], seq->GetBetaInit()[2], 1e-12);
    EXPECT_EQ(stub.fullCalls, 1);
    EXPECT_EQ(stub.llOnlyCalls, 0);
    EXPECT_EQ(listener.iterations.size(), reportsBefore);
}

// Reports: the marker (iteration -1, missing log-likelihood and estimates), the starting point
// (iteration 0) and one per iteration at frequency 1 with the log-likelihood plus the part set
// by SetLoglikelihoodPart, and a final one. The estimates leave out the trailing scale.
TEST(GZLSeqQuadTest, ReportsMarkerIterationsAndFinal) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    GZLSettings s = SeqSettings(kGammaLog, GZLConst_800::SCALE_MLE);
    ASSERT_TRUE(s.SetIterationFrequency(1));
    RecordingListener listener;
    s.SetIterProgressListenerTypeIII(&listener);
    Fit fit(s, fix.rows);
    ASSERT_TRUE(fit.status.IsOK()) << fit.status.GetErrorCode() << " " << fit.status.IsWarning();
    auto seq = MakeSeq(s, CaseL(0), fit.eval.get());
    seq->ReportMarker();
    EXPECT_EQ(seq->SetLoglikelihoodPart(-100.0), -100.0);
    ASSERT_TRUE(RunSeq(*seq, fit.opt).IsOK());
    const int n = seq->GetLastIter();
    ASSERT_GE(n, 2);
    // marker, start, iterations 1 .. n-1 (the converged one is not reported), final.
    ASSERT_EQ(static_cast<int>(listener.iterations.size()), n + 2);
    EXPECT_EQ(listener.iterations[0], -1);
    EXPECT_TRUE(AkMV::IsMissing(listener.loglikes[0]));
    for (int i = 1; i < n + 1; ++i)
        EXPECT_EQ(listener.iterations[static_cast<std::size_t>(i)], i - 1);
    EXPECT_EQ(listener.iterations.back(), n);
    EXPECT_TRUE(Near(listener.loglikes.back(), seq->GetLoglikelihood() - 100.0, 1e-15));
    for (int len : listener.lengths)
        EXPECT_EQ(len, kP);
}

// A listener installed on an object built without one gets reports: the marker and the
// iterations reach it.
TEST(GZLSeqQuadTest, ChangeProgressListenerProvidesTheReporter) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = SeqSettings(kPoisson);
    Fit fit(s, fix.rows);
    ASSERT_TRUE(fit.status.IsOK());
    auto seq = MakeSeq(s, CaseL(0), fit.eval.get());
    RecordingListener listener;
    EXPECT_EQ(seq->ChangeProgressListener(&listener), nullptr);
    seq->ReportMarker();
    ASSERT_EQ(listener.iterations.size(), 1u);
    EXPECT_EQ(listener.iterations[0], -1);
    ASSERT_TRUE(RunSeq(*seq, fit.opt).IsOK());
    EXPECT_GE(listener.iterations.size(), 3u);
    EXPECT_EQ(seq->ChangeProgressListener(nullptr), &listener);
}

// A cancel ends the refit with error 1, not with an unfinished fit that reads as OK: asked
// before Estimate no iteration runs; asked during the iterations (the listener cancels on the
// first iteration's report) the loop stops at the next iteration. The criterion stays 0.
TEST(GZLSeqQuadTest, CancelEndsWithCancelledError) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    for (bool during : {false, true}) {
        SCOPED_TRACE(during ? "during" : "before");
        GZLSettings s = SeqSettings(kBinary);
        SwitchCancel cancel;
        RecordingListener listener;
        ASSERT_TRUE(s.SetIterationFrequency(1));
        s.SetIterProgressListenerTypeIII(&listener);
        Fit fit(s, fix.rows);
        ASSERT_TRUE(fit.status.IsOK());
        GZLSettings withCancel = s;
        withCancel.SetCancelPointer(&cancel);
        auto seq = MakeSeq(withCancel, CaseL(0), fit.eval.get());
        ASSERT_EQ(seq->ExpandConstraints(fit.opt.GetRedunInitHess(), true), 0);
        ASSERT_TRUE(seq->ComputeInitial().IsOK());
        if (during)
            listener.hook = [&cancel](int iteration) { cancel.on = iteration >= 1; };
        else
            cancel.on = true;
        const AkStatus st = seq->Estimate();
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
        EXPECT_EQ(seq->GetStatus(), st);
        EXPECT_EQ(seq->GetStoppingCrit(), GZLConst_800::STOP_NONE);
        EXPECT_EQ(seq->GetLastIter(), during ? 1 : 0);
    }
}

// The hybrid method uses expected information until the iterations counted since construction
// pass the settings' switch count, then observed information: the starting pass and iterations
// 1 and 2 are Fisher passes, the later ones Newton passes. Newton-Raphson never uses Fisher.
TEST(GZLSeqQuadTest, HybridSwitchCountsIterationsSinceConstruction) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    for (auto method : {AkConst::HESSIAN_HYBRID, AkConst::HESSIAN_NEWTON_RAPHSON}) {
        GZLSettings s = SeqSettings(kGammaLog, GZLConst_800::SCALE_MLE);
        s.SetHessianCompMethod(method);
        ASSERT_TRUE(s.SetFNIteration(2));
        Fit fit(s, fix.rows);
        ASSERT_TRUE(fit.status.IsOK());
        StubEvaluator stub(*fit.eval);
        auto seq = MakeSeq(s, CaseL(1), &stub);
        ASSERT_TRUE(RunSeq(*seq, fit.opt).IsOK());
        ASSERT_GE(stub.fisherFlags.size(), 4u);
        for (std::size_t i = 0; i < stub.fisherFlags.size(); ++i)
            EXPECT_EQ(stub.fisherFlags[i], method == AkConst::HESSIAN_HYBRID && i <= 2) << i;
    }
}

// A log-likelihood tolerance of 0 converges at the first iteration.
TEST(GZLSeqQuadTest, ZeroLogLikelihoodToleranceConvergesAtOnce) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    GZLSettings s = SeqSettings(kPoisson);
    ASSERT_TRUE(s.SetTolLogLikeTypeIandIII(0.0));
    Fit fit(s, fix.rows);
    auto seq = MakeSeq(s, CaseL(0), fit.eval.get());
    ASSERT_TRUE(RunSeq(*seq, fit.opt).IsOK());
    EXPECT_EQ(seq->GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
    EXPECT_EQ(seq->GetLastIter(), 1);
}

// Steps that never increase the log-likelihood: after the maximum number of halvings the
// previous estimates stay and the criterion is 2.
TEST(GZLSeqQuadTest, ExhaustedHalvingsKeepThePreviousEstimates) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    GZLSettings s = SeqSettings(kPoisson);
    ASSERT_TRUE(s.SetMaxStepHalvingValue(3));
    Fit fit(s, fix.rows);
    StubEvaluator stub(*fit.eval);
    stub.llOnlyHook = [](double& ll) { ll -= 1e6; };
    auto seq = MakeSeq(s, CaseL(0), &stub);
    ASSERT_TRUE(RunSeq(*seq, fit.opt).IsOK());
    EXPECT_EQ(seq->GetStoppingCrit(), GZLConst_800::STOP_STEP_HALVING);
    EXPECT_EQ(seq->GetBeta(), seq->GetBetaInit());
    EXPECT_EQ(stub.llOnlyCalls, 4);
    EXPECT_EQ(seq->GetLastIter(), 1);
}

// A Lagrange system that cannot be solved in the loop (a Hessian of NaN from the second full
// pass on, which neither solver accepts): criterion 4 and the warning 130069 (the convergence test had not succeeded); with the
// scale or k reported redundant, criterion 5. The first step's system failing is the error 130090.
TEST(GZLSeqQuadTest, SingularSystems) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = SeqSettings(kPoisson);
    Fit fit(s, fix.rows);
    for (bool redundant : {false, true}) {
        StubEvaluator stub(*fit.eval);
        stub.redundantPhiOrK = redundant;
        stub.fullHook = [redundant](int call, AkStatus& st, AkSymMatrix& h) {
            if (call >= 2) {
                FillNaN(h);
                if (redundant)
                    st = GZLStatus::Warning(GZLStatus::kSingularHessian);
            }
        };
        auto seq = MakeSeq(s, CaseL(0), &stub);
        const AkStatus st = RunSeq(*seq, fit.opt);
        EXPECT_TRUE(st.IsWarning());
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kSingularHessian);
        EXPECT_EQ(seq->GetStoppingCrit(), redundant ? GZLConst_800::STOP_SINGULAR_HESSIAN_WITH_SCALE
                                                    : GZLConst_800::STOP_SINGULAR_HESSIAN);
    }
    StubEvaluator stub(*fit.eval);
    stub.fullHook = [](int, AkStatus&, AkSymMatrix& h) { FillNaN(h); };
    auto seq = MakeSeq(s, CaseL(0), &stub);
    ASSERT_EQ(seq->ExpandConstraints(fit.opt.GetRedunInitHess(), true), 0);
    // A broken Hessian in the starting pass is no obstacle to the starting values, only to the
    // first step.
    EXPECT_FALSE(seq->ComputeInitial().IsError());
    const AkStatus st = seq->Estimate();
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kPostEstimation);
    EXPECT_TRUE(st.IsError());
}

// Records rejected by the last pass turn a status that is not an error into the warning 130072;
// a pending error (130094 from a pass) stays the error.
TEST(GZLSeqQuadTest, BadRecordsWarnOnlyWithoutAnError) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = SeqSettings(kPoisson);
    Fit fit(s, fix.rows);
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "error pending" : "no error");
        StubEvaluator stub(*fit.eval);
        stub.badRecords = 2;
        if (failing)
            stub.fullHook = [](int call, AkStatus& st, AkSymMatrix&) {
                if (call >= 2)
                    st = GZLStatus::Error(GZLStatus::kInternalError);
            };
        auto seq = MakeSeq(s, CaseL(0), &stub);
        const AkStatus st = RunSeq(*seq, fit.opt);
        if (failing) {
            EXPECT_TRUE(st.IsError());
            EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInternalError);
        } else {
            EXPECT_TRUE(st.IsWarning());
            EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInvalidRecordsForLinkFunction);
            EXPECT_EQ(seq->GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
        }
        EXPECT_EQ(seq->GetStatus(), st);
    }
}

// Expanding with keepConstraints false adds a unit row for the aliased level of a (the only
// parameter outside the non-aliased set), unless it depends on the rows already there; an L
// with p rows leaves no room. The last column of L is the scale's after the expansion.
TEST(GZLSeqQuadTest, ExpandConstraintsAddsAliasedUnitRows) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = SeqSettings(kGammaLog, GZLConst_800::SCALE_MLE);
    Fit fit(s, fix.rows);
    const AkBitSet& kept = fit.opt.GetRedunInitHess();
    ASSERT_FALSE(kept.IsIn(3));
    {
        auto seq = MakeSeq(s, CaseL(0), fit.eval.get());
        EXPECT_EQ(seq->ExpandConstraints(kept, false), 1);
        EXPECT_EQ(seq->GetNConstraints(), 2);
        EXPECT_EQ(seq->GetNParams(), kP + 1);
        EXPECT_EQ(seq->GetLambda().size(), 2u);
        // The added constraint holds a2 at 0 from the start, as the aliasing did.
        ASSERT_TRUE(seq->ComputeInitial().IsOK());
        ASSERT_TRUE(seq->Estimate().IsOK());
        EXPECT_EQ(seq->GetBeta()[3], 0.0);
    }
    {
        auto seq = MakeSeq(s, LOf({{0, 0, 0, 1, 0}}), fit.eval.get());
        EXPECT_EQ(seq->ExpandConstraints(kept, false), 0);
        EXPECT_EQ(seq->GetNConstraints(), 1);
    }
    {
        auto seq = MakeSeq(s, LOf({{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}),
                           fit.eval.get());
        ASSERT_TRUE(seq->GetStatus().IsOK());
        EXPECT_EQ(seq->ExpandConstraints(kept, false), -1);
    }
}

// The starting values from the caller: the constrained iterations from the unconstrained fit's
// estimates reach the same fit as from the least-squares start; a short vector or a scale not
// above 0 (estimated scale) is the error 130094.
TEST(GZLSeqQuadTest, SetInitialStartsFromTheCallersValues) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("seqquad_glm_r.txt");
    const GZLSettings s = SeqSettings(kGammaLog, GZLConst_800::SCALE_MLE);
    Fit fit(s, fix.rows);
    {
        auto seq = MakeSeq(s, CaseL(1), fit.eval.get());
        ASSERT_EQ(seq->ExpandConstraints(fit.opt.GetRedunInitHess(), true), 0);
        std::vector<double> start = fit.opt.GetParameters(true);
        start[4] = 0.0;
        ASSERT_TRUE(seq->SetInitial(start, fit.opt.GetScale(), 0.0).IsOK());
        EXPECT_TRUE(Near(seq->GetBetaInit()[kP], std::log(fit.opt.GetScale()), 1e-15));
        ASSERT_TRUE(seq->Estimate().IsOK());
        for (int i = 0; i < kP; ++i)
            EXPECT_TRUE(Near(seq->GetBeta()[i], ref.Get(7, "b" + std::to_string(i)), 1e-7)) << i;
        EXPECT_TRUE(Near(seq->GetPhi(), ref.Get(7, "phi"), 1e-7));
    }
    for (double phi : {0.0, -1.0}) {
        auto seq = MakeSeq(s, CaseL(1), fit.eval.get());
        ASSERT_EQ(seq->ExpandConstraints(fit.opt.GetRedunInitHess(), true), 0);
        EXPECT_EQ(seq->SetInitial(fit.opt.GetParameters(true), phi, 0.0).GetErrorCode(), GZLStatus::kInternalError);
    }
    auto seq = MakeSeq(s, CaseL(1), fit.eval.get());
    ASSERT_EQ(seq->ExpandConstraints(fit.opt.GetRedunInitHess(), true), 0);
    EXPECT_EQ(seq->SetInitial({0.1, 0.2}, 1.0, 0.0).GetErrorCode(), GZLStatus::kInternalError);
}

// Without the initial cross-products (no likelihood-ratio tests asked for) the starting values
// cannot be formed: error 130094 and every estimate missing.
TEST(GZLSeqQuadTest, NoInitialCrossProductsIsAnError) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    GZLSettings s = SeqSettings(kPoisson);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
    Fit fit(s, fix.rows);
    ASSERT_EQ(fit.opt.GetXXExtendedPtr(), nullptr);
    auto seq = MakeSeq(s, CaseL(0), fit.eval.get());
    ASSERT_EQ(seq->ExpandConstraints(fit.opt.GetRedunInitHess(), true), 0);
    const AkStatus st = seq->ComputeInitial();
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInternalError);
    for (double b : seq->GetBeta())
        EXPECT_TRUE(AkMV::IsMissing(b));
    EXPECT_EQ(seq->Estimate(), st);
}

// The first redundant column of L, negated: with one row, column 1 when column 0 is kept.
TEST(GZLSeqQuadTest, ExtractNegRedunColumn) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = SeqSettings(kPoisson);
    Fit fit(s, fix.rows);
    auto seq = MakeSeq(s, LOf({{2, 3, 0, 0, 0}}), fit.eval.get());
    std::vector<double> v;
    ASSERT_TRUE(seq->ExtractNegRedunColumn(v));
    EXPECT_EQ(v, std::vector<double>{-3.0});
    // Two rows whose first listed column is 1: the first redundant column is 0.
    auto seq2 = MakeSeq(s, LOf({{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}}), fit.eval.get());
    ASSERT_TRUE(seq2->ExtractNegRedunColumn(v));
    EXPECT_EQ(v, (std::vector<double>{-0.0, -0.0}));
}

// The switch adds the intermediate systems of the starting values and the iterations to the
// display stream; off, a refit writes nothing.
TEST(GZLSeqQuadTest, DisplaySwitchDumpsTheSystems) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = SeqSettings(kPoisson);
    Fit fit(s, fix.rows);
    for (bool on : {false, true}) {
        auto seq = MakeSeq(s, CaseL(0), fit.eval.get());
        bDisplay_SeqQuad = on;
        const std::string text = displaytest::Captured([&] { EXPECT_TRUE(RunSeq(*seq, fit.opt).IsOK()); });
        bDisplay_SeqQuad = false;
        if (!on) {
            EXPECT_TRUE(text.empty());
            continue;
        }
        for (const char* label : {"ComputeInitial after SolveIndefinite vSolution", "Left-hand side of KKT equations mKKT",
                                  "In Estimate after SolveIndefinite in the loop", "fvLambda"})
            EXPECT_NE(text.find(label), std::string::npos) << label;
    }
}

// The dump names the object and its fields.
TEST(GZLSeqQuadTest, DisplayWritesTheFields) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLSettings s = SeqSettings(kPoisson);
    Fit fit(s, fix.rows);
    auto seq = MakeSeq(s, CaseL(0), fit.eval.get());
    const std::string text = displaytest::Captured([&] { seq->Display(); });
    for (const char* label : {"GZLSeqQuad display start", "Number of equality constraints", "No L matrix indicator",
                              "Bit set of combined redundancies:", "GZLSeqQuad display end"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

// The epil fixture (tools/refgen/genlinfit_gee_data.R): subject period y trt base age lbase lage
// V4 lbase_trt ord keep; Poisson log y ~ lbase + trt + lage + V4 + lbase_trt, clusters subject
// (60 codes), within-subject period (4 positions).
constexpr int kGeeP = 6;

// The epil Poisson model with the given working correlation.
GZLSettings GeeSettings(GZLConst_800::CorrType corr) {
    return geefit::Settings(geefit::GeeCase{0, AkConst::DIST_POISSON, AkConst::LINK_LOG, corr, 0.0, false});
}

// A GEE fit as the algorithm drives one (a maximum-likelihood fit for the starting values), with
// the initial cross-products the constrained refits start from, and its evaluator.
struct GeeFit : geefit::GeeFit {
    GeeFit(const GZLSettings& s, std::vector<std::vector<double>> rows) : geefit::GeeFit(s, std::move(rows)) {
        EXPECT_TRUE(Start());
        status = opt->BuildModel();
        opt->ComputeInitHessian();
        eval = std::make_unique<GEELLGradHessian>(opt.get());
    }
    std::unique_ptr<GEELLGradHessian> eval;
    AkStatus status;
};

// The constraints of seqquad_gee_r.txt: 0 trt = 0, 1 lage = V4.
AkRectMatrix GeeCaseL(int c) {
    return c == 0 ? LOf({{0, 0, 1, 0, 0, 0}}, kGeeP) : LOf({{0, 0, 0, 1, -1, 0}}, kGeeP);
}

// GEE refits take full steps on the estimating equations under the constraints: with the
// independence and the fixed working correlation they equal geeglm's fits of the reduced models
// (trt dropped; lage and V4 merged), to 1e-7 relative. There is no log-likelihood: it stays
// missing, and so do the reported ones.
TEST(GZLSeqQuadTest, GeeFitsEqualReducedGeeglmFits) {
    const GZLGoldenTable epil = ReadGoldenTable("gee_epil_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("seqquad_gee_r.txt");
    ASSERT_EQ(ref.rows.size(), 4u);
    for (std::size_t row = 0; row < ref.rows.size(); ++row) {
        const auto corr = static_cast<GZLConst_800::CorrType>(static_cast<int>(ref.Get(row, "corr")));
        const int c = static_cast<int>(ref.Get(row, "case"));
        SCOPED_TRACE("corr " + std::to_string(corr) + " case " + std::to_string(c));
        GZLSettings s = GeeSettings(corr);
        RecordingListener listener;
        s.SetIterProgressListenerTypeIII(&listener);
        GeeFit fit(s, epil.rows);
        ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
        ASSERT_NE(fit.opt->GetXXExtendedPtr(), nullptr);
        auto seq = MakeSeq(s, GeeCaseL(c), fit.eval.get(), kGeeP);
        EXPECT_EQ(seq->IsNoLMatrix(), c == 0);
        const AkStatus st = RunSeq(*seq, *fit.opt);
        ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
        EXPECT_EQ(seq->GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
        EXPECT_EQ(seq->GetNParams(), kGeeP);
        for (int i = 0; i < kGeeP; ++i)
            EXPECT_TRUE(Near(seq->GetBeta()[i], ref.Get(row, "b" + std::to_string(i)), 1e-7)) << "b" << i;
        EXPECT_TRUE(AkMV::IsMissing(seq->GetLoglikelihood()));
        ASSERT_GE(listener.loglikes.size(), 2u);
        for (double ll : listener.loglikes)
            EXPECT_TRUE(AkMV::IsMissing(ll));
    }
}

// With only the Hessian criterion (parameter criterion 0), a GEE refit converges when the
// Newton decrement |g'W g'| of the Lagrangian's gradient falls below the tolerance. W is negative
// definite, so the signed product never exceeds a positive tolerance: compared as it is, the
// first iteration would always pass. Here the refit needs more than one iteration and ends at
// geeglm's fit.
TEST(GZLSeqQuadTest, GeeHessianCriterionHoldsConvergenceBack) {
    const GZLGoldenTable epil = ReadGoldenTable("gee_epil_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("seqquad_gee_r.txt");
    for (std::size_t row : {std::size_t{1}, std::size_t{3}}) {
        const auto corr = static_cast<GZLConst_800::CorrType>(static_cast<int>(ref.Get(row, "corr")));
        SCOPED_TRACE("corr " + std::to_string(corr));
        GZLSettings s = GeeSettings(corr);
        GeeFit fit(s, epil.rows);
        ASSERT_FALSE(fit.status.IsError());
        ASSERT_TRUE(s.SetGEEPConverge(0.0));
        ASSERT_TRUE(s.SetGEEHConverge(1e-14));
        auto seq = MakeSeq(s, GeeCaseL(1), fit.eval.get(), kGeeP);
        ASSERT_TRUE(RunSeq(*seq, *fit.opt).IsOK());
        EXPECT_EQ(seq->GetStoppingCrit(), GZLConst_800::STOP_CONVERGED);
        EXPECT_GE(seq->GetLastIter(), 2);
        for (int i = 0; i < kGeeP; ++i)
            EXPECT_TRUE(Near(seq->GetBeta()[i], ref.Get(row, "b" + std::to_string(i)), 1e-7)) << "b" << i;
    }
}

}  // namespace gzl_seq_quad_test
