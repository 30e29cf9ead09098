#include "minimizer/AkOptimLineSearch.h"

#include "OptimTestProblem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ak_optim_line_search_test {

using namespace optimtest;
using ReVero_820::AkOptimLineSearch;
using ReVero_820::AkOptimParams;

// f(x) = (x - 3)^2 in one parameter; its slope at 0 along d = 1 is -6.
Problem Parabola() {
    Problem p;
    p.f = [](const std::vector<double>& x) { return (x[0] - 3.0) * (x[0] - 3.0); };
    p.grad = [](const std::vector<double>& x, std::vector<double>& g) { g.assign(1, 2.0 * (x[0] - 3.0)); };
    p.hess = [](const std::vector<double>&, std::vector<double>& h) { h.assign(1, 2.0); };
    return p;
}

struct Fixture {
    explicit Fixture(const Problem& p, AkConst::AkLSTermRule rule, AkConst::AkLSStepComputing step)
        : x{0.0}, handler(p, x) {
        params.lsTermRule = rule;
        params.lsStepComputing = step;
    }
    AkCommon_820::AkStatus Run(const std::vector<double>& d, double maxStep) {
        handler.ComputeStatsForOptimizer(3);
        const double f0 = handler.GetLL();
        const std::vector<double> g0 = handler.GetGradient();
        ls.reset(new AkOptimLineSearch(&handler, &handler, params, x, 1));
        return ls->LineSearch(g0, d, f0, maxStep);
    }
    std::vector<double> x;
    Handler handler;
    AkOptimParams params;
    std::unique_ptr<AkOptimLineSearch> ls;
};

TEST(AkOptimLineSearch, ArmijoAcceptsAFirstTrialThatDecreasesEnough) {
    Fixture fx(Parabola(), AkConst::LS_ARMIJO, AkConst::LS_STEP_HALVING);
    ASSERT_TRUE(fx.Run({1.0}, 1e8).IsOK());
    EXPECT_EQ(fx.ls->GetNLSIter(), 0);
    EXPECT_EQ(fx.ls->GetStepLen(), 1.0);
    EXPECT_EQ(fx.x[0], 1.0);
    EXPECT_EQ(fx.ls->GetObjFun(), 4.0);
    EXPECT_EQ(fx.ls->GetGradient()[0], -4.0);
}

TEST(AkOptimLineSearch, FirstTrialStepDependsOnTheStepMethod) {
    // The cubic and bisection methods start at half of a maximum step below 1, the halving
    // and backtracking methods at the maximum step itself.
    Fixture cubic(Parabola(), AkConst::LS_ARMIJO, AkConst::LS_CUBIC_INTERPOLATION);
    ASSERT_TRUE(cubic.Run({1.0}, 0.4).IsOK());
    EXPECT_EQ(cubic.ls->GetStepLen(), 0.2);
    Fixture halving(Parabola(), AkConst::LS_ARMIJO, AkConst::LS_STEP_HALVING);
    ASSERT_TRUE(halving.Run({1.0}, 0.4).IsOK());
    EXPECT_EQ(halving.ls->GetStepLen(), 0.4);
}

TEST(AkOptimLineSearch, AnIncreasingDirectionEndsAfterTheMaximumNumberOfTrials) {
    Fixture fx(Parabola(), AkConst::LS_WOLFE, AkConst::LS_STEP_HALVING);
    ASSERT_TRUE(fx.Run({-1.0}, 1e8).IsOK());
    EXPECT_EQ(fx.ls->GetNLSIter(), 15);
    EXPECT_EQ(fx.ls->GetStepLen(), std::ldexp(1.0, -15));
    EXPECT_EQ(fx.x[0], -std::ldexp(1.0, -15));
    EXPECT_EQ(fx.handler.requests.size(), 1u + 16u);
}

TEST(AkOptimLineSearch, WolfeMovesRightOfAStepWhoseSlopeIsStillSteep) {
    // At a = 0.2 (maxStep 0.4, cubic) f decreases enough but the slope -4.8 is below
    // 0.9 * -6: lo becomes 0.2 and the next step lies right of it.
    Fixture fx(Parabola(), AkConst::LS_WOLFE, AkConst::LS_CUBIC_INTERPOLATION);
    ASSERT_TRUE(fx.Run({1.0}, 0.4).IsOK());
    EXPECT_GT(fx.ls->GetNLSIter(), 0);
    EXPECT_GT(fx.ls->GetStepLen(), 0.2);
    EXPECT_LE(fx.ls->GetStepLen(), 0.4);
}

TEST(AkOptimLineSearch, QuadraticInterpolationRules) {
    AkOptimParams params;
    std::vector<double> x{0.0};
    Handler h(Parabola(), x);
    AkOptimLineSearch ls(&h, &h, params, x, 1);
    // Concave: no minimum, bisection of [lo, hi].
    EXPECT_EQ(ls.CompLSQuadIP(0.0, -5.0, -1.0, 0.0, 2.0, 0.0, 2.0), 1.0);
    // Minimizer of (t - 0.05)^2 - 0.0025: t = 0.05 below lo + 0.1 (hi - lo) = 0.1.
    EXPECT_EQ(ls.CompLSQuadIP(0.0, 0.9, -0.1, 0.0, 1.0, 0.0, 1.0), 0.1);
    // Interior minimizer of (t - 0.5)^2: exactly 0.5.
    EXPECT_EQ(ls.CompLSQuadIP(0.25, 0.25, -1.0, 0.0, 1.0, 0.0, 1.0), 0.5);
    // Cubic through a quadratic reproduces its minimizer: f = (t - 3)^2, points 0 and 1.
    ls.SetStepLengths(1.0, 0.0);
    EXPECT_NEAR(ls.CompLSCubicIP(9.0, 4.0, -6.0, -4.0, 0.0, 10.0), 3.0, 1e-14);
    EXPECT_EQ(ls.GetPrevStepLen(), 1.0);
    // Non-monotonic backtracking: quadratic minimizer 6 * 1 / (2 * (-6 + 9 - 4)) guarded by tau a.
    ls.SetStepLengths(1.0, 0.0);
    EXPECT_EQ(ls.CompLSNonMonBacktracking(-6.0, 9.0, 4.0), 3.0);
    ls.SetStepLengths(1.0, 0.0);
    // A rise to 20: the quadratic's minimizer 6 / 34 is below tau a = 0.5.
    EXPECT_EQ(ls.CompLSNonMonBacktracking(-6.0, 9.0, 20.0), 0.5);
}

TEST(AkOptimLineSearch, AllStepMethodsUnderAllRulesFindADecrease) {
    for (int rule = 1; rule <= 3; ++rule) {
        for (int step = 1; step <= 6; ++step) {
            Fixture fx(Parabola(), static_cast<AkConst::AkLSTermRule>(rule),
                       static_cast<AkConst::AkLSStepComputing>(step));
            ASSERT_TRUE(fx.Run({6.0}, 1e8).IsOK()) << rule << " " << step;
            EXPECT_LT(fx.ls->GetObjFun(), 9.0) << rule << " " << step;
            EXPECT_EQ(fx.x[0], 6.0 * fx.ls->GetStepLen()) << rule << " " << step;
        }
    }
}

TEST(AkOptimLineSearch, MissingObjectiveAtTheUpperBracketEndIs501) {
    Fixture fx(Parabola(), AkConst::LS_ARMIJO, AkConst::LS_QUADRATIC_INTERPOLATION);
    // Requests: 0 the start, 1 the first trial (fails condition one), 2 lo, 3 hi.
    fx.handler.ComputeStatsForOptimizer(3);
    const double f0 = fx.handler.GetLL();
    const std::vector<double> g0 = fx.handler.GetGradient();
    AkOptimLineSearch ls(&fx.handler, &fx.handler, fx.params, fx.x, 1);
    fx.handler.problem.f = [calls = 0](const std::vector<double>& x) mutable {
        return ++calls == 3 ? AkCommon_820::AkMV::Missing() : (x[0] - 3.0) * (x[0] - 3.0);
    };
    const AkCommon_820::AkStatus st = ls.LineSearch(g0, {20.0}, f0, 1e8);
    EXPECT_EQ(st.GetErrorCode(), 501);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(fx.handler.requests.back(), 1u);
}

TEST(AkOptimLineSearch, NonNegativeObjectiveTestsWithZero) {
    Problem p = Parabola();
    p.f = [](const std::vector<double>& x) { return (x[0] - 3.0) * (x[0] - 3.0) - 5.0; };
    Fixture fx(p, AkConst::LS_ARMIJO, AkConst::LS_STEP_HALVING);
    fx.params.nonNegativeObjective = true;
    ASSERT_TRUE(fx.Run({1.0}, 1e8).IsOK());
    // f at 1 is -1 and is read as 0.
    EXPECT_EQ(fx.ls->GetObjFun(), 0.0);
}

// f(x) = level + s (x - 3)^2 + rounding x: at a minimum of a large objective the decrease a
// Newton step promises (9 s here) is smaller than the rounding of the value (rounding x, a drift
// the analytic slope does not see), so the value at the minimum is above the start's at every
// step along d = 3, while the slope flattens to 0 at a = 1.
Problem RoundedMinimum(double level, double rounding) {
    constexpr double kCurvature = 1e-9;
    Problem p;
    p.f = [level, rounding](const std::vector<double>& x) {
        return level + kCurvature * (x[0] - 3.0) * (x[0] - 3.0) + rounding * x[0];
    };
    p.grad = [](const std::vector<double>& x, std::vector<double>& g) { g.assign(1, 2.0 * kCurvature * (x[0] - 3.0)); };
    p.hess = [](const std::vector<double>&, std::vector<double>& h) { h.assign(1, 2.0 * kCurvature); };
    return p;
}

TEST(AkOptimLineSearch, WolfeTakesAFlatStepWhoseRiseIsWithinTheObjectivesRounding) {
    // The rise 2.1e-8 at a = 1 is 2.1e-12 of the objective 1e4, within the rounding of 1e-11 the
    // statistics vouch for: the slope decides, and the first trial is taken (without the rule
    // every trial fails and the search runs to its limit).
    Fixture fx(RoundedMinimum(1e4, 1e-8), AkConst::LS_WOLFE, AkConst::LS_CUBIC_INTERPOLATION);
    fx.handler.objectiveRounding = 1e-11;
    ASSERT_TRUE(fx.Run({3.0}, 1e8).IsOK());
    EXPECT_EQ(fx.ls->GetNLSIter(), 0);
    EXPECT_EQ(fx.handler.requests.size(), 1u + 1u);
    EXPECT_EQ(fx.x[0], 3.0);
    EXPECT_EQ(fx.ls->GetGradient()[0], 0.0);
}

TEST(AkOptimLineSearch, WolfeRefusesARiseAboveTheObjectivesRoundingOrWithoutOne) {
    // The same rise on an objective of 1 is 2.1e-8 of it, a real increase; and statistics that
    // vouch for no rounding have every change compared. The first trial is refused either way
    // and the search goes on (here to its limit, as no step decreases f).
    for (const double level : {1.0, 1e4}) {
        Fixture fx(RoundedMinimum(level, 1e-8), AkConst::LS_WOLFE, AkConst::LS_CUBIC_INTERPOLATION);
        fx.handler.objectiveRounding = level == 1.0 ? 1e-11 : 0.0;
        ASSERT_TRUE(fx.Run({3.0}, 1e8).IsOK());
        EXPECT_GT(fx.ls->GetNLSIter(), 0) << level;
        EXPECT_LT(fx.x[0], 3.0) << level;
    }
}

TEST(AkOptimLineSearch, ApproximateWolfeNeedsAFlattenedSlopeAndADescentDirection) {
    const double c1 = 1e-4;
    const double r = 1e-11;
    EXPECT_TRUE(AkOptimLineSearch::ApproximateWolfe(1e4, 1e4 + 1e-8, -1.0, 0.0, c1, r));
    // Still steep, or turned up past the start's steepness, or not a descent direction.
    EXPECT_FALSE(AkOptimLineSearch::ApproximateWolfe(1e4, 1e4 + 1e-8, -1.0, -0.95, c1, r));
    EXPECT_FALSE(AkOptimLineSearch::ApproximateWolfe(1e4, 1e4 + 1e-8, -1.0, 1.0, c1, r));
    EXPECT_FALSE(AkOptimLineSearch::ApproximateWolfe(1e4, 1e4 + 1e-8, 0.0, 0.0, c1, r));
    // A rise above the rounding, and no rounding vouched for.
    EXPECT_FALSE(AkOptimLineSearch::ApproximateWolfe(1e4, 1e4 + 1e-6, -1.0, 0.0, c1, r));
    EXPECT_FALSE(AkOptimLineSearch::ApproximateWolfe(1e4, 1e4 + 1e-8, -1.0, 0.0, c1, 0.0));
}

}  // namespace ak_optim_line_search_test
