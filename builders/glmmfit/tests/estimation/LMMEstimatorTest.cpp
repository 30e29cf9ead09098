// The optimizer parameters that the inner estimation builds from the settings (each setting
// copied only when in range, the Fisher-iteration rule, the three stopping checks) and the
// translation of the optimizer's errors, and the switch to quasi-Newton search when the Newton
// Hessian stays indefinite. Whole fits are checked against references in
// GLMMModelBuilderTest.cpp and GLMMModelBuilderPqlTest.cpp.

#include "glmmfit/estimation/LMMEstimator.h"

#include "OuterLoopFixture.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "minimizer/AkOptimStatus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lmm_estimator_test {

using AkGLMM_800::GLMMSettings;
using AkGLMM_800::LMMEstimator;
using ReVero_820::AkOptimParams;

// One row of the table: a name for failure messages, an edit to the settings and a predicate on
// the parameters built from them. Both callables are std::function, so rows can mix lambdas that
// capture nothing with those that capture the defaults for comparison.
struct ParamCase {
    std::string label;
    // Runs on freshly constructed settings. The lambdas return void because gtest's ASSERT_ macros
    // need that. A failed ASSERT_TRUE in one leaves only the lambda, so the test is marked as
    // failed but the loop still goes on to judge the parameters of that row.
    std::function<void(GLMMSettings&)> change;
    // Returns a plain bool, so a failure shows no actual value; the label alone has to identify
    // the row.
    std::function<bool(const AkOptimParams&)> holds;
};

// Settings set through the setters that store without checking, so that an out-of-range value
// reaches the estimator; the settings' own refusals are the settings' tests.
TEST(LMMEstimatorParams, EachSettingIsCopiedOnlyWhenInRange) {
    // Rows with an out-of-range value compare with this object instead of a literal, so they hold
    // for whatever defaults the optimizer has. The lambdas capture it by value.
    const AkOptimParams d;  // the optimizer's defaults
    // The doubles are compared with == because a setting is expected to arrive unchanged, not
    // recomputed. Some rows pin the edge of a range: a parameter tolerance of 0.0 and a limit of 0
    // iterations are copied, while a computation tolerance of 0.0 leaves the default in place. A
    // row that expects a copy proves it only if its value differs from the default; the active-set
    // and adjusting-direction rows name two different values, so at least one of them does.
    const std::vector<ParamCase> cases = {
        {"objective tolerance", [](GLMMSettings& s) { ASSERT_TRUE(s.SetLLConCriterion(1e-9)); },
         [](const AkOptimParams& p) { return p.tolObjective == 1e-9; }},
        {"parameter tolerance", [](GLMMSettings& s) { ASSERT_TRUE(s.SetParamEstConCriterion(0.0)); },
         [](const AkOptimParams& p) { return p.tolParameter == 0.0; }},
        {"Hessian tolerance", [](GLMMSettings& s) { ASSERT_TRUE(s.SetToleranceHessian(2e-7)); },
         [](const AkOptimParams& p) { return p.tolHessian == 2e-7; }},
        {"objective convergence type",
         [](GLMMSettings& s) { s.SetLConvergeType(AkConst::CONV_RELATIVE); },
         [](const AkOptimParams& p) { return p.objectiveConvType == AkConst::CONV_RELATIVE; }},
        {"objective convergence type 3 out of range",
         [](GLMMSettings& s) { s.SetLConvergeType(static_cast<AkConst::AkConvType>(3)); },
         [d](const AkOptimParams& p) { return p.objectiveConvType == d.objectiveConvType; }},
        {"parameter convergence type absolute",
         [](GLMMSettings& s) { s.SetPConvergeType(AkConst::CONV_ABSOLUTE); },
         [](const AkOptimParams& p) { return p.parameterConvType == AkConst::CONV_ABSOLUTE; }},
        {"Hessian convergence type 0 out of range",
         [](GLMMSettings& s) { s.SetHConvergeType(static_cast<AkConst::AkConvType>(0)); },
         [d](const AkOptimParams& p) { return p.hessianConvType == d.hessianConvType; }},
        {"maximum iterations 0", [](GLMMSettings& s) { ASSERT_TRUE(s.SetMaxIterations(0)); },
         [](const AkOptimParams& p) { return p.maxIterations == 0; }},
        {"line searches", [](GLMMSettings& s) { ASSERT_TRUE(s.SetMaxIterNumOfLineSearch(7)); },
         [](const AkOptimParams& p) { return p.maxLineSearch == 7; }},
        {"step halvings", [](GLMMSettings& s) { ASSERT_TRUE(s.SetMaxStepHalvingValue(9)); },
         [](const AkOptimParams& p) { return p.maxStepHalving == 9; }},
        {"computation tolerance", [](GLMMSettings& s) { s.SetTolerance(1e-10); },
         [](const AkOptimParams& p) { return p.tolComputation == 1e-10; }},
        {"computation tolerance 0 out of range", [](GLMMSettings& s) { s.SetTolerance(0.0); },
         [d](const AkOptimParams& p) { return p.tolComputation == d.tolComputation; }},
        {"epsilon", [](GLMMSettings& s) { s.SetZeroTolerance(1e-8); },
         [](const AkOptimParams& p) { return p.epsilon == 1e-8; }},
        {"epsilon negative out of range", [](GLMMSettings& s) { s.SetZeroTolerance(-1e-8); },
         [d](const AkOptimParams& p) { return p.epsilon == d.epsilon; }},
        {"backtracking ratio", [](GLMMSettings& s) { ASSERT_TRUE(s.SetBacktrackingRatio(0.25)); },
         [](const AkOptimParams& p) { return p.backtrackingRatio == 0.25; }},
        {"interpolation factor", [](GLMMSettings& s) { ASSERT_TRUE(s.SetIntervalContractionFactorValue(0.3)); },
         [](const AkOptimParams& p) { return p.interpolationFactor == 0.3; }},
        {"estimation method active set", [](GLMMSettings& s) { s.SetIterEstMethod(AkConst::EST_ACTIVE_SET); },
         [](const AkOptimParams& p) { return p.estimationMethod == AkConst::EST_ACTIVE_SET; }},
        {"estimation method adjusting direction",
         [](GLMMSettings& s) { s.SetIterEstMethod(AkConst::EST_ADJUSTING_DIRECTION); },
         [](const AkOptimParams& p) { return p.estimationMethod == AkConst::EST_ADJUSTING_DIRECTION; }},
        {"estimation method 3 out of range",
         [](GLMMSettings& s) { s.SetIterEstMethod(static_cast<AkConst::AkEstimationMethod>(3)); },
         [d](const AkOptimParams& p) { return p.estimationMethod == d.estimationMethod; }},
        {"search direction quasi-Newton", [](GLMMSettings& s) { s.SetSearchDirMethod(AkConst::SEARCH_QUASI_NEWTON); },
         [](const AkOptimParams& p) { return p.searchDirMethod == AkConst::SEARCH_QUASI_NEWTON; }},
        {"Hessian method Fisher scoring",
         [](GLMMSettings& s) { s.SetHessianCompMethod(AkConst::HESSIAN_FISHER_SCORING); },
         [](const AkOptimParams& p) { return p.hessianMethod == AkConst::HESSIAN_FISHER_SCORING; }},
        {"Hessian method 4 out of range",
         [](GLMMSettings& s) { s.SetHessianCompMethod(static_cast<AkConst::AkHessianCompMethod>(4)); },
         [d](const AkOptimParams& p) { return p.hessianMethod == d.hessianMethod; }},
        {"quasi-Newton update dual BFGS",
         [](GLMMSettings& s) { s.SetHessianInvSubstMethod4QN(AkConst::SUBST_DUAL_BFGS); },
         [](const AkOptimParams& p) { return p.hessianInvSubstMethod == AkConst::SUBST_DUAL_BFGS; }},
        {"quasi-Newton update 5 out of range",
         [](GLMMSettings& s) { s.SetHessianInvSubstMethod4QN(static_cast<AkConst::AkHessianInvSubstMethod>(5)); },
         [d](const AkOptimParams& p) { return p.hessianInvSubstMethod == d.hessianInvSubstMethod; }},
        {"line-search termination Armijo", [](GLMMSettings& s) { s.SetTerminationRule4LineSearch(AkConst::LS_ARMIJO); },
         [](const AkOptimParams& p) { return p.lsTermRule == AkConst::LS_ARMIJO; }},
        {"line-search termination 4 out of range",
         [](GLMMSettings& s) { s.SetTerminationRule4LineSearch(static_cast<AkConst::AkLSTermRule>(4)); },
         [d](const AkOptimParams& p) { return p.lsTermRule == d.lsTermRule; }},
        {"step rule backtracking", [](GLMMSettings& s) { s.SetStepLengthSelectMethod(AkConst::LS_BACKTRACKING); },
         [](const AkOptimParams& p) { return p.lsStepComputing == AkConst::LS_BACKTRACKING; }},
        {"step rule halving (1) out of range",
         [](GLMMSettings& s) { s.SetStepLengthSelectMethod(AkConst::LS_STEP_HALVING); },
         [d](const AkOptimParams& p) { return p.lsStepComputing == d.lsStepComputing; }},
        {"progress frequency", [](GLMMSettings& s) { ASSERT_TRUE(s.SetIterationFrequency(4)); },
         [](const AkOptimParams& p) { return p.progressFrequency == 4; }},
    };
    for (const ParamCase& c : cases) {
        // New settings for each row, so that an edit cannot leak into the next row and each
        // predicate sees the effect of its own change only.
        GLMMSettings s;
        c.change(s);
        const AkOptimParams p = LMMEstimator::MakeOptimParams(s);
        EXPECT_TRUE(c.holds(p)) << c.label;
        // Checked for each row because no setting may turn this on: minus twice a log-likelihood
        // can be negative, since a density can exceed 1.
        EXPECT_FALSE(p.nonNegativeObjective) << c.label;
    }
}

// The count is copied when the method is hybrid and 0 < fisher < maxIterations; if either
// condition fails, the optimizer's default stays. Each rejecting row breaks a single condition, so
// a failure points to the part of the rule that changed.
TEST(LMMEstimatorParams, FisherIterationsOnlyForTheHybridMethodAndBelowTheIterationLimit) {
    struct FisherCase {
        AkConst::AkHessianCompMethod method;
        int fisher;
        int maxIterations;
        int expected;
    };
    // Taken from a default-constructed object so that the table needs no literal. A row can tell a
    // copied count from a kept default only while its own count differs from this value, which
    // matters when rows are added.
    const int dflt = AkOptimParams().fisherIterations;
    // The second and third rows fix the comparison as strict: with a limit of 10, a count of 9 is
    // copied, but 10 is not, because 10 < 10 is false.
    const std::vector<FisherCase> cases = {
        {AkConst::HESSIAN_HYBRID, 3, 10, 3},
        {AkConst::HESSIAN_HYBRID, 9, 10, 9},
        {AkConst::HESSIAN_HYBRID, 10, 10, dflt},      // not below the limit
        {AkConst::HESSIAN_HYBRID, 0, 10, dflt},       // not positive
        {AkConst::HESSIAN_NEWTON_RAPHSON, 3, 10, dflt},
        {AkConst::HESSIAN_FISHER_SCORING, 3, 10, dflt},
    };
    for (const FisherCase& c : cases) {
        GLMMSettings s;
        s.SetHessianCompMethod(c.method);
        s.SetMaxFisherIterNum(c.fisher);
        ASSERT_TRUE(s.SetMaxIterations(c.maxIterations));
        // The rows have no label, so the message prints all three inputs to identify the failing
        // one.
        EXPECT_EQ(LMMEstimator::MakeOptimParams(s).fisherIterations, c.expected)
            << "method " << c.method << " fisher " << c.fisher << " limit " << c.maxIterations;
    }
}

// The loop goes through all eight on/off combinations of the three checks, with bit 0 of mask for
// the log-likelihood, bit 1 for the parameters and bit 2 for the Hessian. For example, mask 5 is
// binary 101: entries 1 and 15 must be true and entry 2 false.
TEST(LMMEstimatorParams, StoppingChecksFollowTheSettingsFlags) {
    // Stopping bits 2, 4 and 0x8000 are criteria entries 1, 2 and 15 of the optimizer.
    for (int mask = 0; mask < 8; ++mask) {
        GLMMSettings s;
        s.SetloglikelihoodCheck((mask & 1) != 0);
        s.SetparameterCheck((mask & 2) != 0);
        s.SethessianCheck((mask & 4) != 0);
        const AkOptimParams p = LMMEstimator::MakeOptimParams(s);
        // An ASSERT and not an EXPECT, because entry 15 is indexed below and a shorter vector
        // would be read past its end.
        ASSERT_GE(p.criteriaToCheck.size(), 16u);
        EXPECT_EQ(p.criteriaToCheck[AkConst::CONV_OBJECTIVE], (mask & 1) != 0) << mask;
        EXPECT_EQ(p.criteriaToCheck[AkConst::CONV_PARAMETER], (mask & 2) != 0) << mask;
        EXPECT_EQ(p.criteriaToCheck[AkConst::CONV_HESSIAN], (mask & 4) != 0) << mask;
        for (std::size_t k = 0; k < p.criteriaToCheck.size(); ++k) {
            // These literals repeat the positions of the three CONV_ enumerators used above and
            // have to change together with them. All other entries must stay off, so no criterion
            // without a setting here can end the search unnoticed.
            if (k != 1 && k != 2 && k != 15) {
                EXPECT_FALSE(p.criteriaToCheck[k]) << mask << " entry " << k;
            }
        }
        // Switching every check off is for the optimizer to judge; the parameters stay valid.
        EXPECT_TRUE(p.IsValid()) << mask;
    }
    // A positive tolerance does not switch its check on by itself.
    GLMMSettings s;
    ASSERT_TRUE(s.SetLLConCriterion(1e-6));
    // Cleared after the tolerance is set, so the flag has the last word and the result does not
    // depend on the order of the two setters.
    s.SetloglikelihoodCheck(false);
    EXPECT_FALSE(LMMEstimator::MakeOptimParams(s).criteriaToCheck[AkConst::CONV_OBJECTIVE]);
}

TEST(LMMEstimatorParams, OptimizerErrorsAreTranslated) {
    using AkCommon_820::AkStatus;
    namespace S = AkGLMM_800::GLMMStatus;
    namespace Optim = ReVero_820::AkOptimStatus;
    namespace Lsq = ReVero_820::AkLsqStatus;
    // Pairs of the code put in and the code expected back. The first four are mapped to the model
    // builder's own codes; the last three, a cancellation, a least-squares code and a code that is
    // already the builder's, must come back as they went in.
    const std::vector<std::pair<long, long>> table = {
        {Optim::kComputationFailed, S::kInternalError},
        {Optim::kNumericalFailure, S::kNumericalFailure},
        {Optim::kNoStorage, S::kInsufficientMemory},
        {Optim::kConstraintsViolated, S::kOptimizerFailure},
        {Optim::kCancelled, Optim::kCancelled},
        {Lsq::kNoValidRecord, Lsq::kNoValidRecord},
        {S::kNoValidCasesForSpecifiedLinkFunction, S::kNoValidCasesForSpecifiedLinkFunction}};
    for (const auto& [from, to] : table) {
        const AkStatus got = LMMEstimator::TranslateOptimizerStatus(AkStatus(from, false));
        // Checked apart from the code, since a translation could return the right number and still
        // lose the error severity.
        EXPECT_TRUE(got.IsError()) << from;
        EXPECT_EQ(got.GetErrorCode(), to) << from;
    }
    // A warning passes unchanged.
    EXPECT_EQ(LMMEstimator::TranslateOptimizerStatus(Optim::Warning(Optim::kIterationLimit)),
              Optim::Warning(Optim::kIterationLimit));
}

// sleepstudy with a compound-symmetry residual over the day, searched by the active-set method
// with Newton-Raphson Hessians from the residual-sum start: the Newton Hessian stays indefinite
// and the estimation goes on with BFGS updates from where it stopped, to the same optimum as the
// adjusting-direction method; later estimations start quasi-Newton.
TEST(LMMEstimator, HessianNotPositiveDefiniteSwitchesToQuasiNewton) {
    namespace C = GLMMConst_800;
    // Both fits share this case; the lambda copies its settings, so the active-set changes of one
    // fit do not reach the other.
    const derivtest::Case c = derivtest::SleepstudyRepeated(C::COVAR_CS, false, {});
    // Results go out through references because ASSERT_ macros need a function returning void. A
    // failed ASSERT leaves only this lambda: the code after the call still runs, with the outputs
    // as they were at that point.
    auto fit = [&c](bool activeSet, std::vector<double>& theta, double& objective, bool& switched) {
        GLMMSettings s = c.settings;
        if (activeSet) {
            s.SetIterEstMethod(AkConst::EST_ACTIVE_SET);
            s.SetHessianCompMethod(AkConst::HESSIAN_NEWTON_RAPHSON);
        }
        looptest::Rig r;
        looptest::SetUpRig(r, s, c.rows, c.nCats, false);
        ASSERT_TRUE(r.manager->SetInitThetas(1.0));
        LMMEstimator e(r.settings, *r.handler, r.theta, r.cancel, r.warnings);
        ASSERT_TRUE(e.GetStatus().IsOK());
        // Both fits must start with Newton search; otherwise a quasi-Newton value found after
        // Estimate would not prove that the estimation itself made the switch.
        EXPECT_EQ(e.GetParams().searchDirMethod, AkConst::SEARCH_NEWTON);
        ASSERT_TRUE(e.Estimate(nullptr).IsOK()) << e.GetStatus().GetErrorCode();
        EXPECT_TRUE(e.IsModelBuilt());
        switched = e.GetParams().searchDirMethod == AkConst::SEARCH_QUASI_NEWTON;
        if (switched) {
            EXPECT_EQ(e.GetParams().hessianInvSubstMethod, AkConst::SUBST_BFGS);
        }
        // Copied, because the second Estimate below works on r.theta again and its result is
        // compared with this one.
        theta = r.theta;
        // Evaluated again after the search, so that the objective read next belongs to the final
        // thetas and not to whichever trial point was computed last.
        ASSERT_TRUE(r.handler->ComputeStatsForOptimizer(1).IsOK());
        objective = r.acc->GetObjective();
        // The next estimation starts from the optimum with the changed parameters and stays there.
        ASSERT_TRUE(e.Estimate(nullptr).IsOK());
        // The search method has to survive from one Estimate to the next on the same object: a
        // switch is neither undone nor made late.
        EXPECT_EQ(e.GetParams().searchDirMethod, switched ? AkConst::SEARCH_QUASI_NEWTON : AkConst::SEARCH_NEWTON);
        for (std::size_t k = 0; k < theta.size(); ++k)
            EXPECT_NEAR(r.theta[k], theta[k], 1e-5 * std::fabs(theta[k])) << k;
    };
    std::vector<double> direct, switchedTheta;
    double directObjective = 0.0, switchedObjective = 0.0;
    // Each flag starts at the value its check below rejects, so a fit that aborts before setting
    // it cannot pass as a success.
    bool directSwitched = true, didSwitch = false;
    fit(false, direct, directObjective, directSwitched);
    fit(true, switchedTheta, switchedObjective, didSwitch);
    EXPECT_FALSE(directSwitched);
    // Without a switch the comparisons below would say nothing about the quasi-Newton
    // continuation, so the test stops here.
    ASSERT_TRUE(didSwitch);
    // Tighter than the 1e-4 allowed for the thetas, because the objective is flat at its minimum:
    // a relative shift of 1e-4 in a parameter changes it only to second order, about 1e-8.
    EXPECT_NEAR(switchedObjective, directObjective, 1e-8 * std::fabs(directObjective));
    // Equal sizes are required before the loop indexes both vectors with the same k.
    ASSERT_EQ(switchedTheta.size(), direct.size());
    for (std::size_t k = 0; k < direct.size(); ++k)
        EXPECT_NEAR(switchedTheta[k], direct[k], 1e-4 * std::fabs(direct[k])) << k;
}

}  // namespace lmm_estimator_test
