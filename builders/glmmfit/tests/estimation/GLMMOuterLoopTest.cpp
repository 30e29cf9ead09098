// The outer linearization loop on its own: the data passes of a fit, the iteration limit and the
// progress reports of a Poisson model, the initial values and the perfect fit.

#include "OuterLoopFixture.h"

#include "glmmfit/estimation/GLMMReporter.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/protocol/ProgressListener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace glmm_outer_loop_test {

using namespace looptest;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;

// Keeps the build stages and the outer iterations reported, in order.
class RecordingListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        const int stage = report->DiscreteMeasure("BuildStage");
        if (stage >= 0) {
            stages.push_back(stage);
        } else {
            iterations.push_back(report->DiscreteMeasure("iterNum"));
        }
        return 0;
    }
    std::vector<int> stages;
    std::vector<int> iterations;
};

// A fit reads the data: once for the factor tables, once for the initial thetas, as often as the
// optimizer's requests need, once for beta and gamma after each inner estimation, twice for the
// final request 7 and once for the post-estimation statistics.
TEST(GLMMOuterLoop, DataPassesOfALinearFit) {
    derivtest::Case c = derivtest::Dyestuff({});
    Rig r;
    SetUpRig(r, c.settings, c.rows, c.nCats, false);
    ASSERT_EQ(r.source->PassCount(), 1);
    GLMMOuterLoop loop(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
    ASSERT_TRUE(loop.Estimate().IsOK()) << loop.GetStatus().GetErrorCode();
    EXPECT_TRUE(loop.IsModelBuilt());
    EXPECT_EQ(r.handler->LastRequest(), 7u);
    // The handler counted the final request 7 among the optimizer's: its two passes.
    const int optimizerPasses = r.handler->Passes() - 2;
    EXPECT_GT(optimizerPasses, 0);
    EXPECT_EQ(r.source->PassCount(), 1 + 1 + optimizerPasses + 1 + 2 + 1);
    ASSERT_NE(loop.GetHessianInv(), nullptr);
    EXPECT_EQ(loop.GetHessianInv()->GetNRows(), 2);
    EXPECT_EQ(loop.GetThetaRedundancy().InSet(), 2);
}

TEST(GLMMOuterLoop, DataPassesOfAGeneralizedFit) {
    Rig r;
    SetUpRig(r, PoissonSettings(true), PoissonRows(), {{2, 8}}, true);
    GLMMOuterLoop loop(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
    ASSERT_TRUE(loop.Estimate().IsOK()) << loop.GetStatus().GetErrorCode();
    const int nInner = loop.GetNIterations();
    EXPECT_GT(nInner, 1);
    EXPECT_LT(nInner, r.settings.GetMaxOuterIter());
    EXPECT_FALSE(r.HasWarning(S::kIterationLimit));
    EXPECT_EQ(r.source->PassCount(), 1 + 1 + (r.handler->Passes() - 2) + nInner + 2 + 1);
}

TEST(GLMMOuterLoop, ToleranceZeroRunsToTheIterationLimit) {
    GLMMSettings s = PoissonSettings(true);
    ASSERT_TRUE(s.SetTolOuterLoop(0.0));
    ASSERT_TRUE(s.SetMaxOuterIter(4));
    Rig r;
    SetUpRig(r, s, PoissonRows(), {{2, 8}}, true);
    GLMMOuterLoop loop(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
    EXPECT_TRUE(loop.Estimate().IsOK()) << loop.GetStatus().GetErrorCode();
    EXPECT_EQ(loop.GetNIterations(), 4);
    EXPECT_TRUE(r.HasWarning(S::kIterationLimit));
    EXPECT_FALSE(r.HasWarning(S::kConvButHessianNotPositive));
}

TEST(GLMMOuterLoop, ProgressEveryThirdIterationAndAtTheEnd) {
    GLMMSettings s = PoissonSettings(true);
    ASSERT_TRUE(s.SetTolOuterLoop(0.0));
    ASSERT_TRUE(s.SetMaxOuterIter(7));
    ASSERT_TRUE(s.SetIterationFrequency(3));
    RecordingListener listener;
    s.SetProgressListener(&listener);
    Rig r;
    SetUpRig(r, s, PoissonRows(), {{2, 8}}, true);
    GLMMOuterLoop loop(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
    ASSERT_TRUE(loop.Estimate().IsOK()) << loop.GetStatus().GetErrorCode();
    EXPECT_EQ(listener.iterations, (std::vector<int>{3, 6, 7}));
    // One estimation stage per outer iteration.
    EXPECT_EQ(listener.stages, std::vector<int>(7, GLMMReporterConst_800::STAGE_ESTIMATION_START));
}

TEST(GLMMOuterLoop, UserInitialValues) {
    derivtest::Case c = derivtest::Dyestuff({});
    auto fit = [&c](const std::vector<double>& init, std::vector<double>& theta) {
        GLMMSettings s = c.settings;
        s.SetInitialValuesType(C::INIT_USER);
        s.SetInitParams(init);
        Rig r;
        SetUpRig(r, s, c.rows, c.nCats, false);
        GLMMOuterLoop loop(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
        const AkCommon_820::AkStatus st = loop.Estimate();
        theta = r.theta;
        return st;
    };
    std::vector<double> theta;
    // One value fewer than the two covariance parameters.
    const AkCommon_820::AkStatus tooFew = fit({1000.0}, theta);
    EXPECT_TRUE(tooFew.IsError());
    EXPECT_EQ(tooFew.GetErrorCode(), S::kInvalidInitialValue);

    std::vector<double> exact, extra;
    ASSERT_TRUE(fit({1000.0, 2000.0}, exact).IsOK());
    ASSERT_TRUE(fit({1000.0, 2000.0, -5.0, 0.0}, extra).IsOK());
    ASSERT_EQ(extra.size(), 2u);
    // The same start gives the same iterations.
    EXPECT_EQ(extra, exact);
}

TEST(GLMMOuterLoop, MinqueInitialValuesAreRefused) {
    derivtest::Case c = derivtest::Dyestuff({});
    GLMMSettings s = c.settings;
    s.SetInitialValuesType(C::INIT_MINQUE0);
    Rig r;
    SetUpRig(r, s, c.rows, c.nCats, false);
    GLMMOuterLoop loop(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
    EXPECT_EQ(loop.Estimate().GetErrorCode(), S::kInternalError);
    EXPECT_EQ(r.handler->Requests(), 0);
}

// y = 1 + 2x exactly: the fixed part leaves no residual, which the loop reports before any
// inner estimation (the algorithm refits without random effects).
TEST(GLMMOuterLoop, PerfectFitOfTheFixedPartEndsBeforeAnyEstimation) {
    Rig r;
    SetUpRig(r, PerfectFitSettings(), PerfectFitRows(), kPerfectFitNCats, false);
    GLMMOuterLoop loop(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
    const AkCommon_820::AkStatus st = loop.Estimate();
    EXPECT_TRUE(st.IsWarning());
    EXPECT_EQ(st.GetErrorCode(), S::kPerfectFit);
    EXPECT_EQ(r.handler->Requests(), 0);
    EXPECT_EQ(r.source->PassCount(), 2);  // the factor tables and the cross products
    EXPECT_FALSE(loop.IsModelBuilt());
}

// The inner optimizer stopped by its own iteration limit: for a linear model, and for a
// generalized one limited to one outer iteration, the fit ends with 230094.
TEST(GLMMOuterLoop, InnerIterationLimitOfASingleEstimation) {
    derivtest::Case lin = derivtest::Sleepstudy({});
    GLMMSettings linear = lin.settings;
    ASSERT_TRUE(linear.SetMaxIterations(1));
    GLMMSettings poisson = PoissonSettings(true);
    ASSERT_TRUE(poisson.SetMaxIterations(1));
    ASSERT_TRUE(poisson.SetMaxOuterIter(1));
    GLMMSettings poissonFree = PoissonSettings(true);
    ASSERT_TRUE(poissonFree.SetMaxOuterIter(1));
    struct LimitCase {
        std::string label;
        const GLMMSettings* settings;
        std::vector<std::vector<double>> rows;
        std::map<int, int> nCats;
        bool limited;
    };
    const std::vector<LimitCase> cases = {
        {"linear, one optimizer iteration", &linear, lin.rows, lin.nCats, true},
        {"Poisson, one outer and one optimizer iteration", &poisson, PoissonRows(), {{2, 8}}, true},
        // One outer iteration whose optimizer converged: the outer limit alone adds nothing.
        {"Poisson, one outer iteration", &poissonFree, PoissonRows(), {{2, 8}}, false},
    };
    for (const LimitCase& c : cases) {
        Rig r;
        // Counts above 0, so that the first linearization, around the observed counts, uses
        // every record.
        std::vector<std::vector<double>> rows = c.rows;
        if (c.settings != &linear) {
            for (auto& row : rows) row[0] += 1.0;
        }
        SetUpRig(r, *c.settings, rows, c.nCats, c.settings->GetDistType() == AkConst::DIST_POISSON);
        GLMMOuterLoop loop(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
        EXPECT_FALSE(loop.Estimate().IsError()) << c.label << " " << loop.GetStatus().GetErrorCode();
        EXPECT_EQ(loop.GetNIterations(), 1) << c.label;
        EXPECT_EQ(r.HasWarning(S::kIterationLimit), c.limited) << c.label;
        // 230094 already stands for the redundancy the early stop may leave.
        if (c.limited) {
            EXPECT_FALSE(r.HasWarning(S::kConvButHessianNotPositive)) << c.label;
        }
    }
}

// The first linearization starts from the observed counts, where a count of 0 has no log: with
// one outer iteration those records were left out of the last inner estimation.
TEST(GLMMOuterLoop, RecordsInvalidForTheLinkInTheLastIteration) {
    GLMMSettings s = PoissonSettings(true);
    ASSERT_TRUE(s.SetMaxOuterIter(1));
    Rig r;
    SetUpRig(r, s, PoissonRows(), {{2, 8}}, true);
    GLMMOuterLoop loop(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
    const AkCommon_820::AkStatus st = loop.Estimate();
    ASSERT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), S::kInvalidCaseInLastIteration);
    const auto& params = r.warnings.GetParameters(st);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].ToString(), "LOG");
    // Found before the final statistics.
    EXPECT_FALSE(loop.IsModelBuilt());
    EXPECT_EQ(loop.GetHessianInv(), nullptr);
}

// A linear fit reports one estimation stage and passes the listener on to the optimizer, whose
// iterations it reports; a generalized fit reports only its outer iterations.
TEST(GLMMOuterLoop, LinearFitsReportTheOptimizerIterations) {
    RecordingListener listener;
    derivtest::Case c = derivtest::Dyestuff({});
    GLMMSettings s = c.settings;
    s.SetProgressListener(&listener);
    Rig r;
    SetUpRig(r, s, c.rows, c.nCats, false);
    GLMMOuterLoop loop(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
    ASSERT_TRUE(loop.Estimate().IsOK());
    EXPECT_EQ(listener.stages, std::vector<int>{GLMMReporterConst_800::STAGE_ESTIMATION_START});
    ASSERT_FALSE(listener.iterations.empty());
    // The optimizer numbers its own iterations from its start.
    EXPECT_LE(listener.iterations.front(), 1);
}

// Started at a theta that is not a number, the optimizer runs its iterations without an error
// and leaves the theta as it was; the inner estimation has found nothing, which the loop reports
// as a numerical failure instead of taking the NaN change as convergence (or, for a linear
// model, the NaN thetas as the fit).
TEST(GLMMOuterLoop, ThetaNotFiniteAfterAnInnerEstimationIsANumericalFailure) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (bool poisson : {false, true}) {
        derivtest::Case c = derivtest::Dyestuff({});
        std::vector<std::vector<double>> rows = poisson ? PoissonRows() : c.rows;
        if (poisson) {
            for (auto& row : rows) row[0] += 1.0;
        }
        GLMMSettings s = poisson ? PoissonSettings(true) : c.settings;
        s.SetInitialValuesType(C::INIT_USER);
        s.SetInitParams({nan, 1000.0});
        ASSERT_TRUE(s.SetMaxIterations(2));
        Rig r;
        SetUpRig(r, s, rows, poisson ? std::map<int, int>{{2, 8}} : c.nCats, poisson);
        GLMMOuterLoop loop(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
        const AkCommon_820::AkStatus st = loop.Estimate();
        EXPECT_TRUE(st.IsError()) << poisson;
        EXPECT_EQ(st.GetErrorCode(), S::kNumericalFailure) << poisson;
        EXPECT_EQ(loop.GetNIterations(), 1) << poisson;
        EXPECT_FALSE(loop.IsModelBuilt()) << poisson;
        EXPECT_GT(r.handler->Requests(), 0) << poisson;
    }
}

}  // namespace glmm_outer_loop_test
