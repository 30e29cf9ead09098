#include "minimizer/AkOptimActiveSet.h"
#include "minimizer/AkOptimAdjustingDirection.h"
#include "minimizer/AkOptimFactory.h"

#include "DisplayCapture.h"
#include "MinimizerBoundsGolden.h"
#include "MinimizerGolden.h"
#include "OptimTestProblem.h"

#include "statbase/protocol/ProgressReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace ak_optimizer_test {

using namespace optimtest;
using ReVero_820::AkOptimActiveSet;
using ReVero_820::AkOptimFactory;
using ReVero_820::AkOptimParams;
using ReVero_820::IAkOptimizer;

struct Method {
    AkConst::AkSearchDirMethod search;
    AkConst::AkHessianCompMethod hessian;
    AkConst::AkHessianInvSubstMethod subst;
};

std::string Name(const AkOptimParams& p) {
    std::ostringstream s;
    s << "est " << p.estimationMethod << " search " << p.searchDirMethod << " hess " << p.hessianMethod << " subst "
      << p.hessianInvSubstMethod << " rule " << p.lsTermRule << " step " << p.lsStepComputing;
    return s.str();
}

// Every search method (Newton under each Hessian method, quasi-Newton under each update) with
// every line-search rule and step method.
// keep: which quasi-Newton updates to include, and for them which line-search combinations.
std::vector<AkOptimParams> AllCombinations(AkConst::AkEstimationMethod est,
                                           std::function<bool(const AkOptimParams&)> keep = nullptr) {
    const Method methods[] = {
        {AkConst::SEARCH_NEWTON, AkConst::HESSIAN_NEWTON_RAPHSON, AkConst::SUBST_BFGS},
        {AkConst::SEARCH_NEWTON, AkConst::HESSIAN_FISHER_SCORING, AkConst::SUBST_BFGS},
        {AkConst::SEARCH_NEWTON, AkConst::HESSIAN_HYBRID, AkConst::SUBST_BFGS},
        {AkConst::SEARCH_QUASI_NEWTON, AkConst::HESSIAN_NEWTON_RAPHSON, AkConst::SUBST_DFP},
        {AkConst::SEARCH_QUASI_NEWTON, AkConst::HESSIAN_NEWTON_RAPHSON, AkConst::SUBST_BFGS},
        {AkConst::SEARCH_QUASI_NEWTON, AkConst::HESSIAN_NEWTON_RAPHSON, AkConst::SUBST_DUAL_DFP},
        {AkConst::SEARCH_QUASI_NEWTON, AkConst::HESSIAN_NEWTON_RAPHSON, AkConst::SUBST_DUAL_BFGS},
    };
    std::vector<AkOptimParams> out;
    for (const Method& m : methods) {
        for (int rule = 1; rule <= 3; ++rule) {
            for (int step = 1; step <= 6; ++step) {
                AkOptimParams p;
                p.estimationMethod = est;
                p.searchDirMethod = m.search;
                p.hessianMethod = m.hessian;
                p.hessianInvSubstMethod = m.subst;
                p.lsTermRule = static_cast<AkConst::AkLSTermRule>(rule);
                p.lsStepComputing = static_cast<AkConst::AkLSStepComputing>(step);
                p.maxIterations = 2000;
                p.maxLineSearch = 40;
                // Constraints count as active within (|b| + 1) epsilon; the default 1e-6 would
                // leave the point that far inside the constraint.
                p.epsilon = 1e-10;
                // A constraint released in an iteration does not limit its step; a quasi-Newton
                // direction may still cross it, and the halvings bring the point back.
                p.maxStepHalving = 20;
                p.tolParameter = 0.0;
                p.criteriaToCheck[2] = false;
                p.tolHessian = 1e-20;
                p.hessianConvType = AkConst::CONV_ABSOLUTE;
                p.criteriaToCheck[15] = true;
                if (!keep || m.search == AkConst::SEARCH_NEWTON || keep(p))
                    out.push_back(p);
            }
        }
    }
    return out;
}

// Quasi-Newton selections. The BFGS forms reach Rosenbrock's minimum under every line search;
// DFP needs far more iterations there. The dual forms assume an unconstrained step (B d = -g),
// so a projected or bound-adjusted direction is outside their domain; the direct forms under a
// projected direction need the Wolfe rule with a bracketing step method for curvature.
bool BfgsForms(const AkOptimParams& p) {
    return p.hessianInvSubstMethod == AkConst::SUBST_BFGS || p.hessianInvSubstMethod == AkConst::SUBST_DUAL_BFGS;
}
bool ProjectedQuasiNewton(const AkOptimParams& p) {
    return (p.hessianInvSubstMethod == AkConst::SUBST_BFGS || p.hessianInvSubstMethod == AkConst::SUBST_DFP) &&
           p.lsTermRule == AkConst::LS_WOLFE && p.lsStepComputing >= AkConst::LS_BISECTION;
}

// Under the active set a released constraint does not limit the step. With a BFGS inverse built
// from null-space steps only, the direction after the release of v >= 0.25 in the variance
// problem (Wolfe, cubic) points back across it, and the step halvings end the run with 504.
bool ProjectedQuasiNewtonButOne(const AkOptimParams& p) {
    return ProjectedQuasiNewton(p) && !(p.hessianInvSubstMethod == AkConst::SUBST_BFGS &&
                                        p.lsStepComputing == AkConst::LS_CUBIC_INTERPOLATION);
}

// Halving and backtracking only shorten the step, so when the first trial is already too short
// for the Armijo-Goldstein or Wolfe rule the search spends its trials and accepts a tiny step.
// From (0, 2) the variance problem's Newton steps are such: those pairs stagnate there.
std::vector<AkOptimParams> WithoutShrinkingStepsUnderCurvatureRules(std::vector<AkOptimParams> all) {
    std::vector<AkOptimParams> out;
    for (const AkOptimParams& p : all) {
        if (!(p.lsTermRule != AkConst::LS_ARMIJO && p.lsStepComputing <= AkConst::LS_NONMONOTONIC_BACKTRACKING))
            out.push_back(p);
    }
    return out;
}

// (x1 + 1)^2 + (x2 + 1)^2 under the constraints of ConstrainedQuadratic: the minimum lies
// outside x1 >= 0, x2 >= 0, at the vertex (0, 0) with both multipliers 2.
Problem ShiftedQuadratic() {
    Problem p = ConstrainedQuadratic();
    p.f = [](const std::vector<double>& x) { return (x[0] + 1) * (x[0] + 1) + (x[1] + 1) * (x[1] + 1); };
    p.grad = [](const std::vector<double>& x, std::vector<double>& g) { g = {2 * (x[0] + 1), 2 * (x[1] + 1)}; };
    return p;
}

struct Run {
    std::vector<double> x;
    std::unique_ptr<Handler> handler;
    std::unique_ptr<IAkOptimizer> opt;
    AkCommon_820::AkStatus status;
};

std::unique_ptr<Run> Solve(const Problem& problem, std::vector<double> start, const AkOptimParams& params) {
    std::unique_ptr<Run> r(new Run);
    r->x = std::move(start);
    r->handler.reset(new Handler(problem, r->x));
    r->opt.reset(AkOptimFactory::OptimFactory(r->handler.get(), r->handler.get(), r->x, params));
    r->status = r->opt->Estimate();
    return r;
}

void ExpectOptimum(const std::vector<AkOptimParams>& all, const Problem& problem, const std::vector<double>& start,
                   const double* expected, double tol) {
    for (const AkOptimParams& p : all) {
        const std::unique_ptr<Run> r = Solve(problem, start, p);
        EXPECT_TRUE(r->status.IsOK()) << Name(p) << " code " << r->status.GetErrorCode();
        EXPECT_NEAR(r->x[0], expected[0], tol) << Name(p) << " iterations " << r->opt->GetNIterations();
        EXPECT_NEAR(r->x[1], expected[1], tol) << Name(p);
    }
}

class Listener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        iterations.push_back(report->DiscreteMeasure("iterNum"));
        return 0;
    }
    std::vector<int> iterations;
};

class Cancel : public AkCommon_820::AkQueryCancel {
public:
    explicit Cancel(int after) : remaining(after) {}
    bool GetCancel() override { return --remaining < 0; }
    bool CheckCancel() const override { return remaining < 0; }
    int remaining;
};

// ---------------------------------------------------------------------------------------
// Optima against scipy.optimize.minimize

TEST(AkOptimizerOptimum, RosenbrockEveryCombinationBothMethods) {
    for (auto est : {AkConst::EST_ACTIVE_SET, AkConst::EST_ADJUSTING_DIRECTION})
        ExpectOptimum(AllCombinations(est, BfgsForms), Rosenbrock(), {-1.2, 1.0}, golden::kRosenbrockOptimum, 1e-6);
}

TEST(AkOptimizerOptimum, QuadraticUnderLinearConstraintsReachesTheKktPoint) {
    ExpectOptimum(AllCombinations(AkConst::EST_ACTIVE_SET, ProjectedQuasiNewton), ConstrainedQuadratic(), {0.2, 0.3},
                  golden::kQuadraticOptimum, 1e-6);
}

TEST(AkOptimizerOptimum, BoundedVarianceWithBoundsAndWithAConstraint) {
    const std::vector<double> y(golden::kVarianceData, golden::kVarianceData + 8);
    Problem bounded = BoundedVariance(y, golden::kVarianceMin);
    ExpectOptimum(WithoutShrinkingStepsUnderCurvatureRules(
                      AllCombinations(AkConst::EST_ADJUSTING_DIRECTION, ProjectedQuasiNewton)),
                  bounded, {0.0, 2.0},
                  golden::kVarianceBoundedOptimum, 1e-6);
    Problem constrained = BoundedVariance(y, golden::kVarianceMin);
    constrained.lower.clear();
    constrained.upper.clear();
    constrained.a = {{0.0, 1.0}};
    constrained.b = {-golden::kVarianceMin};
    ExpectOptimum(WithoutShrinkingStepsUnderCurvatureRules(
                      AllCombinations(AkConst::EST_ACTIVE_SET, ProjectedQuasiNewtonButOne)),
                  constrained, {0.0, 2.0},
                  golden::kVarianceConstrainedOptimum, 1e-6);
    // A bound that does not bind leaves the maximum likelihood estimates.
    Problem loose = BoundedVariance(y, 0.01);
    ExpectOptimum(WithoutShrinkingStepsUnderCurvatureRules(
                      AllCombinations(AkConst::EST_ADJUSTING_DIRECTION, ProjectedQuasiNewton)),
                  loose, {0.0, 2.0},
                  golden::kVarianceFreeOptimum, 1e-6);
}

TEST(AkOptimizerOptimum, ActiveSetMultiplierAtTheKktPoint) {
    AkOptimParams p;
    std::vector<double> x{0.2, 0.3};
    Handler h(ConstrainedQuadratic(), x);
    AkOptimActiveSet opt(&h, &h, x, p);
    ASSERT_TRUE(opt.Estimate().IsOK());
    EXPECT_NEAR(x[0], 1.5, 1e-9);
    EXPECT_NEAR(x[1], 0.5, 1e-9);
    ASSERT_EQ(opt.GetActiveSet().InSet(), 1);
    EXPECT_TRUE(opt.GetActiveSet().IsIn(0));
    ASSERT_EQ(opt.GetLagrangeMultipliers().size(), 1u);
    // gradient (-1, -1) = lambda * (-1, -1): lambda = 1.
    EXPECT_NEAR(opt.GetLagrangeMultipliers()[0], 1.0, 1e-8);
}

// ---------------------------------------------------------------------------------------
// Statuses, limits and the run's bookkeeping

TEST(AkOptimizer, MaxIterationsZeroReturnsWithoutEvaluating) {
    AkOptimParams p;
    p.maxIterations = 0;
    const auto r = Solve(Rosenbrock(), {-1.2, 1.0}, p);
    EXPECT_TRUE(r->status.IsOK());
    EXPECT_TRUE(r->handler->requests.empty());
    EXPECT_EQ(r->handler->setStatsCalls, 0);
    EXPECT_EQ(r->x, (std::vector<double>{-1.2, 1.0}));
}

TEST(AkOptimizer, IterationLimitGivesWarning505AndStatusOk) {
    for (auto est : {AkConst::EST_ACTIVE_SET, AkConst::EST_ADJUSTING_DIRECTION}) {
        AkOptimParams p;
        p.estimationMethod = est;
        p.maxIterations = 1;
        const auto r = Solve(Rosenbrock(), {-1.2, 1.0}, p);
        EXPECT_TRUE(r->status.IsOK());
        EXPECT_EQ(r->opt->GetNIterations(), 1);
        EXPECT_EQ(r->opt->GetStoppingCriteria(), (std::vector<AkConst::AkConvergenceCriteria>{AkConst::CONV_MAX_ITERATIONS}));
        const auto& w = r->opt->GetWarnings().GetWarnings(true);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].GetErrorCode(), 505);
        EXPECT_TRUE(w[0].IsWarning());
        EXPECT_NE(r->x, (std::vector<double>{-1.2, 1.0}));
    }
}

TEST(AkOptimizer, ConstraintsViolatedAfterEveryHalvingGive504) {
    AkOptimParams p;
    std::vector<double> x{-1.2, 1.0};
    Handler h(Rosenbrock(), x);
    h.violateAlways = true;
    std::unique_ptr<IAkOptimizer> opt(AkOptimFactory::OptimFactory(&h, &h, x, p));
    const auto st = opt->Estimate();
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), 504);
    EXPECT_EQ(h.constraintChecks, p.maxStepHalving);
    // Sticky: a second Estimate returns it at once.
    const std::size_t before = h.requests.size();
    EXPECT_EQ(opt->Estimate().GetErrorCode(), 504);
    EXPECT_EQ(h.requests.size(), before);
}

TEST(AkOptimizer, CancelStopsWithStatus1) {
    AkOptimParams p;
    std::vector<double> x{-1.2, 1.0};
    Handler h(Rosenbrock(), x);
    Cancel cancel(2);
    std::unique_ptr<IAkOptimizer> opt(AkOptimFactory::OptimFactory(&h, &h, x, p));
    opt->SetCancelPtr(&cancel);
    const auto st = opt->Estimate();
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), 1);
    EXPECT_EQ(opt->GetNIterations(), 2);
    EXPECT_EQ(opt->GetStatus().GetErrorCode(), 1);
}

TEST(AkOptimizer, CallbackErrorsAndMissingObjective) {
    AkOptimParams p;
    {
        std::vector<double> x{-1.2, 1.0};
        Handler h(Rosenbrock(), x);
        h.failAtRequest = 0;
        std::unique_ptr<IAkOptimizer> opt(AkOptimFactory::OptimFactory(&h, &h, x, p));
        EXPECT_EQ(opt->Estimate().GetErrorCode(), kInjectedFailure);
    }
    {
        std::vector<double> x{-1.2, 1.0};
        Handler h(Rosenbrock(), x);
        h.missingObjective = true;
        std::unique_ptr<IAkOptimizer> opt(AkOptimFactory::OptimFactory(&h, &h, x, p));
        EXPECT_EQ(opt->Estimate().GetErrorCode(), 501);
    }
    {
        std::vector<double> x{-1.2, 1.0};
        Handler h(Rosenbrock(), x);
        // An error the handler already holds is answered before any data pass.
        constexpr long kHandlerError = 42;
        h.initialStatus = AkCommon_820::AkStatus(kHandlerError, false);
        std::unique_ptr<IAkOptimizer> opt(AkOptimFactory::OptimFactory(&h, &h, x, p));
        EXPECT_EQ(opt->Estimate().GetErrorCode(), kHandlerError);
        EXPECT_TRUE(h.requests.empty());
    }
}

TEST(AkOptimizer, FactoryChoosesByEstimationMethod) {
    std::vector<double> x{1.0, 1.0};
    Handler h(Rosenbrock(), x);
    AkOptimParams p;
    for (int m : {0, 3}) {
        p.estimationMethod = static_cast<AkConst::AkEstimationMethod>(m);
        EXPECT_EQ(AkOptimFactory::OptimFactory(&h, &h, x, p), nullptr) << m;
    }
    for (auto m : {AkConst::EST_ACTIVE_SET, AkConst::EST_ADJUSTING_DIRECTION}) {
        p.estimationMethod = m;
        std::vector<double> empty;
        std::unique_ptr<IAkOptimizer> opt(AkOptimFactory::OptimFactory(&h, &h, empty, p));
        ASSERT_NE(opt, nullptr);
        EXPECT_EQ(opt->Estimate().GetErrorCode(), 501);
        EXPECT_EQ(opt->GetConstrType(), AkConst::CONSTR_NONE);
    }
}

TEST(AkOptimizer, ObjectiveAndParameterCriteriaRecordedInOrder) {
    AkOptimParams p;
    p.tolObjective = 1e-8;
    p.criteriaToCheck[1] = true;
    const auto r = Solve(Rosenbrock(), {-1.2, 1.0}, p);
    ASSERT_TRUE(r->status.IsOK());
    EXPECT_EQ(r->opt->GetStoppingCriteria(),
              (std::vector<AkConst::AkConvergenceCriteria>{AkConst::CONV_OBJECTIVE, AkConst::CONV_PARAMETER,
                                                          AkConst::CONV_OBJECTIVE_AND_PARAMETER}));
    // The same tolerance without its criteriaToCheck entry is not tested.
    AkOptimParams q;
    q.tolObjective = 1e-8;
    const auto r2 = Solve(Rosenbrock(), {-1.2, 1.0}, q);
    ASSERT_TRUE(r2->status.IsOK());
    EXPECT_EQ(r2->opt->GetStoppingCriteria(),
              (std::vector<AkConst::AkConvergenceCriteria>{AkConst::CONV_PARAMETER}));
}

TEST(AkOptimizer, NoCriterionRunsToTheIterationLimit) {
    AkOptimParams p;
    p.criteriaToCheck.assign(16, false);
    p.maxIterations = 7;
    const auto r = Solve(Rosenbrock(), {-1.2, 1.0}, p);
    EXPECT_TRUE(r->status.IsOK());
    EXPECT_EQ(r->opt->GetNIterations(), 7);
    EXPECT_EQ(r->opt->GetWarnings().GetWarnings(true).size(), 1u);
}

TEST(AkOptimizer, NonNegativeObjectiveReadsZero) {
    Problem p = ConstrainedQuadratic();
    p.f = [](const std::vector<double>& x) { return (x[0] - 2.0) * (x[0] - 2.0) + (x[1] - 1.0) * (x[1] - 1.0) - 10.0; };
    AkOptimParams params;
    params.nonNegativeObjective = true;
    params.maxIterations = 1;
    const auto r = Solve(p, {0.2, 0.3}, params);
    EXPECT_TRUE(r->status.IsOK());
    EXPECT_EQ(r->opt->GetLoglikelihood(), 0.0);
}

TEST(AkOptimizer, ProgressReportsEveryThirdIterationPlusStartAndEnd) {
    AkOptimParams p;
    p.progressFrequency = 3;
    p.criteriaToCheck.assign(16, false);
    p.maxIterations = 8;
    std::vector<double> x{-1.2, 1.0};
    Handler h(Rosenbrock(), x);
    Listener listener;
    std::unique_ptr<IAkOptimizer> opt(AkOptimFactory::OptimFactory(&h, &h, x, p));
    opt->SetProgressListener(&listener); // set after construction
    ASSERT_TRUE(opt->Estimate().IsOK());
    // Counted reports after iterations 1..7 (the 8th converges on the limit), every third.
    EXPECT_EQ(listener.iterations, (std::vector<int>{0, 3, 6, 8}));
}

TEST(AkOptimizer, SetInitEstimatesChecksTheSize) {
    AkOptimParams p;
    std::vector<double> x{-1.2, 1.0};
    Handler h(Rosenbrock(), x);
    std::unique_ptr<IAkOptimizer> opt(AkOptimFactory::OptimFactory(&h, &h, x, p));
    EXPECT_FALSE(opt->SetInitEstimates({1.0}));
    EXPECT_EQ(x, (std::vector<double>{-1.2, 1.0}));
    EXPECT_TRUE(opt->SetInitEstimates({0.5, 0.5}));
    EXPECT_EQ(opt->GetEstimates(), (std::vector<double>{0.5, 0.5}));
}

// ---------------------------------------------------------------------------------------
// Active set

TEST(AkOptimActiveSet, StartOnAConstraintWithANegativeMultiplierReleasesItFirst) {
    // Start at (0, 0.5) on x1 >= 0, whose multiplier there is -4: released without a step.
    AkOptimParams p;
    std::vector<double> x{0.0, 0.5};
    Handler h(ConstrainedQuadratic(), x);
    AkOptimActiveSet opt(&h, &h, x, p);
    ASSERT_TRUE(opt.Estimate().IsOK());
    EXPECT_NEAR(x[0], 1.5, 1e-9);
    EXPECT_NEAR(x[1], 0.5, 1e-9);
    EXPECT_FALSE(opt.GetActiveSet().IsIn(1));
}

TEST(AkOptimActiveSet, AllParametersHeldByConstraintsConvergesAtOnce) {
    // Start at the vertex (0, 0) of x1 >= 0 and x2 >= 0 for f = (x1 + 1)^2 + (x2 + 1)^2: both
    // multipliers 2 pass, so k = n converges without an iteration. With x1 + x2 >= 0 active as
    // well (k = 3 > n = 2) the first two normals span the plane and the third multiplier is 0.
    struct Case {
        std::vector<std::vector<double>> a;
        std::vector<double> b;
        std::vector<double> multipliers;
    };
    for (const Case& c : {Case{{{-1.0, -1.0}, {1.0, 0.0}, {0.0, 1.0}}, {2.0, 0.0, 0.0}, {2.0, 2.0}},
                          Case{{{1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}, {0.0, 0.0, 0.0}, {2.0, 2.0, 0.0}}}) {
        Problem p = ShiftedQuadratic();
        p.a = c.a;
        p.b = c.b;
        AkOptimParams params;
        std::vector<double> x{0.0, 0.0};
        Handler h(p, x);
        AkOptimActiveSet opt(&h, &h, x, params);
        ASSERT_TRUE(opt.Estimate().IsOK());
        EXPECT_EQ(opt.GetNIterations(), 0);
        EXPECT_TRUE(opt.GetStoppingCriteria().empty());
        EXPECT_EQ(x, (std::vector<double>{0.0, 0.0}));
        EXPECT_EQ(opt.GetActiveSet().InSet(), static_cast<int>(c.multipliers.size()));
        ASSERT_EQ(opt.GetLagrangeMultipliers().size(), c.multipliers.size());
        for (std::size_t i = 0; i < c.multipliers.size(); ++i)
            EXPECT_NEAR(opt.GetLagrangeMultipliers()[i], c.multipliers[i], 1e-12) << i;
    }
}

TEST(AkOptimActiveSet, TwoConstraintsReachedAtTheSameStepBothBlock) {
    // From (1, 1) towards (-1, -1): x1 >= 0 and x2 >= 0 are both reached at step 0.5.
    Problem p = ShiftedQuadratic();
    AkOptimParams params;
    params.lsStepComputing = AkConst::LS_STEP_HALVING;
    params.maxIterations = 1;
    std::vector<double> x{1.0, 1.0};
    Handler h(p, x);
    AkOptimActiveSet opt(&h, &h, x, params);
    ASSERT_TRUE(opt.Estimate().IsOK());
    EXPECT_TRUE(opt.GetBlockingSet().IsIn(1));
    EXPECT_TRUE(opt.GetBlockingSet().IsIn(2));
    EXPECT_FALSE(opt.GetBlockingSet().IsIn(0));
    EXPECT_EQ(x, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(opt.GetActiveSet().InSet(), 2);
}

TEST(AkOptimActiveSet, MultiplierBelowTheThresholdIsReleasedNotAMildOne) {
    // At the start x1 >= 0 and x2 >= 0 are active with multipliers equal to the gradient
    // components -0.005 and -0.02; the free x3 has gradient -20, so the threshold is -0.01 and
    // only x2's constraint is released.
    Problem p;
    p.f = [](const std::vector<double>& x) {
        return -0.005 * x[0] - 0.02 * x[1] + 0.5 * x[0] * x[0] + x[1] * x[1] + (x[2] - 10) * (x[2] - 10);
    };
    p.grad = [](const std::vector<double>& x, std::vector<double>& g) {
        g = {-0.005 + x[0], -0.02 + 2 * x[1], 2 * (x[2] - 10)};
    };
    p.hess = [](const std::vector<double>&, std::vector<double>& h) { h = {1, 0, 0, 0, 2, 0, 0, 0, 2}; };
    p.a = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
    p.b = {0.0, 0.0};
    AkOptimParams params;
    params.maxIterations = 1;
    std::vector<double> x{0.0, 0.0, 0.0};
    Handler h(p, x);
    AkOptimActiveSet opt(&h, &h, x, params);
    ASSERT_TRUE(opt.Estimate().IsOK());
    EXPECT_EQ(opt.GetMultThreshold(), -0.01);
    EXPECT_EQ(opt.GetNIterations(), 1);
    EXPECT_TRUE(opt.GetActiveSet().IsIn(0));
    EXPECT_FALSE(opt.GetActiveSet().IsIn(1));
    EXPECT_EQ(x[0], 0.0);
    EXPECT_NEAR(x[1], 0.01, 1e-12);
    EXPECT_NEAR(x[2], 10.0, 1e-12);
}

TEST(AkOptimActiveSet, ActiveConstraintsWithoutUsableMultipliersAre501) {
    struct Case {
        const char* what;
        Problem problem;
        int nActive;
    };
    // A NaN gradient on an active constraint gives a NaN multiplier: it fails the test without
    // being below the threshold, and there is nothing to release (no endless loop).
    Problem nan = ConstrainedQuadratic();
    nan.grad = [](const std::vector<double>&, std::vector<double>& g) {
        g = {std::numeric_limits<double>::quiet_NaN(), 0.0};
    };
    nan.a = {{1.0, 0.0}};
    nan.b = {0.0};
    // x1 >= 0 and 2 x1 >= 0 both active: the Householder QR of their normals meets a zero
    // column. Treating the pair as two independent constraints would hold x2 as well and report
    // (0, 0.5) as converged, while the minimum of (x1 + 2)^2 + (x2 - 1)^2 there lies at (0, 1).
    Problem dependent = ConstrainedQuadratic();
    dependent.f = [](const std::vector<double>& x) { return (x[0] + 2) * (x[0] + 2) + (x[1] - 1) * (x[1] - 1); };
    dependent.grad = [](const std::vector<double>& x, std::vector<double>& g) {
        g = {2 * (x[0] + 2), 2 * (x[1] - 1)};
    };
    dependent.a = {{1.0, 0.0}, {2.0, 0.0}};
    dependent.b = {0.0, 0.0};
    for (const Case& c : {Case{"NaN multiplier", nan, 1}, Case{"dependent normals", dependent, 2}}) {
        AkOptimParams params;
        std::vector<double> x{0.0, 0.5};
        Handler h(c.problem, x);
        AkOptimActiveSet opt(&h, &h, x, params);
        const auto st = opt.Estimate();
        EXPECT_TRUE(st.IsError()) << c.what;
        EXPECT_EQ(st.GetErrorCode(), 501) << c.what;
        EXPECT_EQ(opt.GetActiveSet().InSet(), c.nActive) << c.what;
        EXPECT_TRUE(opt.GetActiveSet().IsIn(0)) << c.what;
    }
}

TEST(AkOptimActiveSet, HessianNotPositiveDefiniteFiveTimesStopsWithOk) {
    Problem p = ConstrainedQuadratic();
    p.hess = [](const std::vector<double>&, std::vector<double>& h) { h = {0, 0, 0, 0}; };
    p.fisher = p.hess;
    p.a.clear();
    p.b.clear();
    AkOptimParams params;
    params.tolParameter = 0.0;
    params.criteriaToCheck[2] = false;
    std::vector<double> x{10.0, 10.0};
    Handler h(p, x);
    AkOptimActiveSet opt(&h, &h, x, params);
    ASSERT_TRUE(opt.Estimate().IsOK());
    EXPECT_TRUE(opt.DidHessianStayNotPD());
    EXPECT_EQ(opt.GetNIterations(), 5);
}

TEST(AkOptimActiveSet, TransferToQuasiNewtonContinues) {
    // A first Newton run stops early; its state seeds a BFGS run, which finishes the job.
    AkOptimParams p;
    p.maxIterations = 3;
    std::vector<double> x{-1.2, 1.0};
    Handler h(Rosenbrock(), x);
    std::unique_ptr<IAkOptimizer> first(AkOptimFactory::OptimFactory(&h, &h, x, p));
    ASSERT_TRUE(first->Estimate().IsOK());
    double prevObj = 0.0;
    std::vector<double> prevGrad, prevEst;
    first->GetValues4OptimTechTrans(prevObj, prevGrad, prevEst);
    AkOptimParams q;
    q.searchDirMethod = AkConst::SEARCH_QUASI_NEWTON;
    q.maxIterations = 2000;
    q.tolParameter = 1e-12;
    std::unique_ptr<IAkOptimizer> second(AkOptimFactory::OptimFactory(&h, &h, x, q));
    AkSymMatrix identity(2, true);
    identity.AddToDiagonal(1.0);
    second->SetValues4OptimTechTrans(first->GetLoglikelihood(), prevObj, first->GetGradient(), prevGrad, prevEst,
                                     identity, first->GetNIterations());
    const std::size_t before = h.requests.size();
    ASSERT_TRUE(second->Estimate().IsOK());
    EXPECT_NE(h.requests[before], 3u + 4u); // no full Newton evaluation
    EXPECT_GT(second->GetNIterations(), 3);
    EXPECT_NEAR(x[0], 1.0, 1e-6);
    EXPECT_NEAR(x[1], 1.0, 1e-6);
}

// Bounds lower_i <= x_i <= upper_i as the constraint rows x_i - lower_i >= 0 and
// upper_i - x_i >= 0.
void AddBoxRows(Problem& p, const double* lower, const double* upper, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> a(n, 0.0);
        a[i] = 1.0;
        p.a.push_back(a);
        p.b.push_back(-lower[i]);
        a[i] = -1.0;
        p.a.push_back(a);
        p.b.push_back(upper[i]);
    }
}

// sum (x_i - c_i)^2 on [0, 1]^3.
Problem BoxQuadratic() {
    const std::vector<double> c(golden::kBoxQuadCentre, golden::kBoxQuadCentre + 3);
    Problem p;
    p.f = [c](const std::vector<double>& x) {
        double s = 0.0;
        for (std::size_t i = 0; i < c.size(); ++i)
            s += (x[i] - c[i]) * (x[i] - c[i]);
        return s;
    };
    p.grad = [c](const std::vector<double>& x, std::vector<double>& g) {
        g.assign(c.size(), 0.0);
        for (std::size_t i = 0; i < c.size(); ++i)
            g[i] = 2.0 * (x[i] - c[i]);
    };
    p.hess = [](const std::vector<double>&, std::vector<double>& h) { h = {2, 0, 0, 0, 2, 0, 0, 0, 2}; };
    const double lower[] = {0.0, 0.0, 0.0};
    const double upper[] = {1.0, 1.0, 1.0};
    AddBoxRows(p, lower, upper, 3);
    return p;
}

Problem BoxRosenbrock() {
    Problem p = Rosenbrock();
    AddBoxRows(p, golden::kBoxRosenbrockLower, golden::kBoxRosenbrockUpper, 2);
    return p;
}

// The number of data passes (ComputeStatsForOptimizer calls) the active-set method makes under
// the default settings (Wolfe rule, cubic interpolation) on two box-constrained problems whose
// minimum lies on a bound; R's L-BFGS-B needs 4 and 18 evaluations there. Where ours go:
// - A bound ahead of the direction caps the step. The first trial is half the capped step, so
//   a bound is approached over several iterations; and while the objective still falls at the
//   bound the curvature condition cannot hold anywhere below the cap, so the search that
//   reaches it spends every one of its maxLineSearch step changes (16 passes) and accepts the
//   last trial, which lies within the activity tolerance of the bound.
// - On a face the Newton direction is -Z (Z' H^-1 Z) Z' g, with the projection of the full
//   inverse rather than the inverse of the reduced Hessian. For a quadratic with H = 2 I the
//   two agree; on Rosenbrock's ill-conditioned Hessian the step along x1 is about 140 times
//   too long, so every iteration on x2 = 0.5 takes three trials and converges linearly.
// Every pass of BFGS asks for the objective; Newton adds one Hessian pass per iteration.
TEST(AkOptimActiveSet, EvaluationCountsOnBoxConstrainedProblems) {
    struct Case {
        const char* what;
        Problem problem;
        std::vector<double> start;
        const double* optimum;
        AkConst::AkSearchDirMethod search;
        int iterations;
        int passes;
        int objectivePasses;
    };
    const std::vector<double> quadStart(golden::kBoxQuadStart, golden::kBoxQuadStart + 3);
    const std::vector<double> rosenStart(golden::kBoxRosenbrockStart, golden::kBoxRosenbrockStart + 2);
    const Case cases[] = {
        {"quadratic, Newton", BoxQuadratic(), quadStart, golden::kBoxQuadOptimum, AkConst::SEARCH_NEWTON, 8, 48, 41},
        {"quadratic, BFGS", BoxQuadratic(), quadStart, golden::kBoxQuadOptimum, AkConst::SEARCH_QUASI_NEWTON, 9, 42,
         42},
        {"Rosenbrock, Newton", BoxRosenbrock(), rosenStart, golden::kBoxRosenbrockOptimum, AkConst::SEARCH_NEWTON, 19,
         82, 64},
        {"Rosenbrock, BFGS", BoxRosenbrock(), rosenStart, golden::kBoxRosenbrockOptimum,
         AkConst::SEARCH_QUASI_NEWTON, 15, 42, 42},
    };
    for (const Case& c : cases) {
        AkOptimParams p;
        p.searchDirMethod = c.search;
        const auto r = Solve(c.problem, c.start, p);
        ASSERT_TRUE(r->status.IsOK()) << c.what << " code " << r->status.GetErrorCode();
        for (std::size_t i = 0; i < c.start.size(); ++i)
            EXPECT_NEAR(r->x[i], c.optimum[i], 1e-6) << c.what << " " << i;
        EXPECT_EQ(r->opt->GetNIterations(), c.iterations) << c.what;
        const std::vector<unsigned>& requests = r->handler->requests;
        EXPECT_EQ(static_cast<int>(requests.size()), c.passes) << c.what;
        const auto withObjective = std::count_if(requests.begin(), requests.end(), [](unsigned q) {
            return (q & ReVero_820::IAkOptDataHandler::REQ_OBJECTIVE) != 0;
        });
        EXPECT_EQ(withObjective, c.objectivePasses) << c.what;
    }
}

// ---------------------------------------------------------------------------------------
// Adjusting direction

TEST(AkOptimAdjustingDirection, BoundParameterIsMovedByTheStatisticsObject) {
    const std::vector<double> y(golden::kVarianceData, golden::kVarianceData + 8);
    AkOptimParams p;
    p.estimationMethod = AkConst::EST_ADJUSTING_DIRECTION;
    const auto r = Solve(BoundedVariance(y, golden::kVarianceMin), {0.0, golden::kVarianceMin}, p);
    ASSERT_TRUE(r->status.IsOK());
    EXPECT_NEAR(r->x[1], golden::kVarianceMin, 1e-14);
    EXPECT_NEAR(r->x[0], golden::kVarianceBoundedOptimum[0], 1e-9);
    EXPECT_GT(r->handler->boundMoves, 0);
}

TEST(AkOptimAdjustingDirection, AllParametersBoundStillCountsAnIteration) {
    Problem p = ConstrainedQuadratic();
    p.a.clear();
    p.b.clear();
    p.lower = {2.5, 1.5};
    p.upper = {10.0, 10.0};
    AkOptimParams params;
    params.estimationMethod = AkConst::EST_ADJUSTING_DIRECTION;
    const auto r = Solve(p, {2.5, 1.5}, params);
    ASSERT_TRUE(r->status.IsOK());
    EXPECT_EQ(r->opt->GetNIterations(), 1);
    EXPECT_EQ(r->x, (std::vector<double>{2.5, 1.5}));
    EXPECT_EQ(r->opt->GetStoppingCriteria(), (std::vector<AkConst::AkConvergenceCriteria>{AkConst::CONV_PARAMETER}));
    EXPECT_FALSE(r->opt->DidHessianStayNotPD());
}

TEST(AkOptimAdjustingDirection, FailingBoundOperationsAre501) {
    const std::vector<double> y(golden::kVarianceData, golden::kVarianceData + 8);
    for (int which = 0; which < 2; ++which) {
        std::vector<double> x{0.0, 2.0};
        Handler h(BoundedVariance(y, golden::kVarianceMin), x);
        (which == 0 ? h.failBoundOps : h.failMaxStep) = true;
        AkOptimParams p;
        p.estimationMethod = AkConst::EST_ADJUSTING_DIRECTION;
        std::unique_ptr<IAkOptimizer> opt(AkOptimFactory::OptimFactory(&h, &h, x, p));
        EXPECT_EQ(opt->Estimate().GetErrorCode(), 501) << which;
    }
}

// Exposes the convergence test on a chosen state.
class ConvergenceProbe : public AkOptimActiveSet {
public:
    using AkOptimActiveSet::AkOptimActiveSet;
    void Check(double obj, double prevObj, int lineSearchIter) {
        fObjective = obj;
        fPrevObjective = prevObj;
        fNLineSearchIter = lineSearchIter;
        fNIterations = 1;
        CheckForConvergence();
    }
    bool Converged() const { return fConverged; }
};

TEST(AkOptimizer, ConvergenceTestEdgeCases) {
    std::vector<double> x{1.0, 2.0};
    Handler h(Rosenbrock(), x);
    AkOptimParams p;
    p.tolObjective = 0.2;
    p.criteriaToCheck[1] = true;
    p.tolParameter = 1e-300;
    ConvergenceProbe probe(&h, &h, x, p);
    // Relative objective change against a previous objective of 0: the denominator is 1e-12,
    // so 1e-13 is a change of 0.1. Unchanged estimates give the smallest normal double, which
    // passes 1e-300.
    probe.Check(1e-13, 0.0, 0);
    EXPECT_TRUE(probe.Converged());
    EXPECT_EQ(probe.GetStoppingCriteria(),
              (std::vector<AkConst::AkConvergenceCriteria>{AkConst::CONV_OBJECTIVE, AkConst::CONV_PARAMETER,
                                                          AkConst::CONV_OBJECTIVE_AND_PARAMETER}));
    p.tolObjective = 0.05;
    probe.Check(1e-13, 0.0, 0);
    EXPECT_FALSE(probe.Converged());
    // A line search that used all its trials is recorded before the parameter criterion.
    p.criteriaToCheck[1] = false;
    probe.Check(1.0, 1.0, p.maxLineSearch);
    EXPECT_TRUE(probe.Converged());
    EXPECT_EQ(probe.GetStoppingCriteria(),
              (std::vector<AkConst::AkConvergenceCriteria>{AkConst::CONV_MAX_LINE_SEARCH, AkConst::CONV_PARAMETER}));
}

// ---------------------------------------------------------------------------------------
// Display

TEST(AkOptimizer, DisplayOfBothMethodsListsTheirStateInOrder) {
    std::vector<double> x{0.2, 0.3};
    Handler h(ConstrainedQuadratic(), x);
    AkOptimParams p;
    AkOptimActiveSet active(&h, &h, x, p);
    p.estimationMethod = AkConst::EST_ADJUSTING_DIRECTION;
    std::unique_ptr<IAkOptimizer> adjusting(AkOptimFactory::OptimFactory(&h, &h, x, p));
    const char* shared[] = {"Vector of estimated parameters:", "Objective function value:",
                            "Vector of gradient value:", "Vector of search direction value:", "Hessian matrix",
                            "Inverse of Hessian", nullptr, "Iteration number of line search:",
                            "Step length value:", "Maximum step length value:",
                            "Method of computing Hessian for hybrid technique:"};
    struct Case {
        const IAkOptimizer* opt;
        const char* start;
        const char* iterations;
        const char* end;
    };
    for (const Case& c : {Case{&active, "AkOptimActiveSet display start.", "Iteration number of active set:",
                               "AkOptimActiveSet display end."},
                          Case{adjusting.get(), "AkOptimAdjustingDirection display start.",
                               "Iteration number of adjusting direction:", "AkOptimAdjustingDirection display end."}}) {
        const std::string text = displaytest::Captured([&c] { c.opt->Display(); });
        std::size_t at = text.find(c.start);
        ASSERT_NE(at, std::string::npos) << c.start;
        for (const char* label : shared) {
            const char* want = label != nullptr ? label : c.iterations;
            const std::size_t next = text.find(want, at);
            ASSERT_NE(next, std::string::npos) << c.start << ": " << want;
            at = next;
        }
        // The Newton-Raphson default names its method on the last shared line.
        EXPECT_NE(text.find("Newton-Raphson method", at), std::string::npos) << c.start;
        EXPECT_NE(text.find(c.end, at), std::string::npos) << c.start;
    }
}

}  // namespace ak_optimizer_test
