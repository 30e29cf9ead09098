/*
 * Supplies small optimization problems with known derivatives, and a scripted handler that lets an
 * optimizer run on them without real data. A factory fills a Problem with callables, constraints
 * and bounds; the Handler copies it and evaluates it at an estimates vector that the caller owns
 * and the optimizer moves. Each statistics request writes the objective, gradient or Hessian into
 * the handler's members, and the getters then return those stored values, so a request has to come
 * before the read. Public counters and failure switches let a test inspect the calls and force
 * error paths.
 */
#ifndef MINIMIZER_TESTS_OPTIMTESTPROBLEM_H
#define MINIMIZER_TESTS_OPTIMTESTPROBLEM_H

#include "minimizer/IAkOptDataHandler.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace optimtest {

using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

// The status a Handler answers at the request it is told to fail (failAtRequest).
constexpr long kInjectedFailure = 777;

// An objective with its derivatives, evaluated at the estimates vector the optimizer works on.
struct Problem {
    std::function<double(const std::vector<double>&)> f;
    std::function<void(const std::vector<double>&, std::vector<double>&)> grad;
    // Row-major n by n.
    std::function<void(const std::vector<double>&, std::vector<double>&)> hess;
    // The handler tests this for emptiness and calls hess instead, so a problem without an
    // expected-information matrix still answers both kinds of Hessian request.
    std::function<void(const std::vector<double>&, std::vector<double>&)> fisher; // may be empty
    // Linear inequality constraints a'x + b >= 0.
    std::vector<std::vector<double>> a;
    // The length of b is the constraint count. The matrix a needs one row per entry here, and each
    // row one coefficient per estimate, since the handler indexes them without checks.
    std::vector<double> b;
    // Bounds for the adjusting-direction method (infinite: none).
    std::vector<double> lower;
    // Must be as long as lower: the handler's loops run over lower.size() and index both. Leaving
    // both empty makes the bound loops do nothing.
    std::vector<double> upper;
};

// Data handler and statistics object in one: every request evaluates the problem at the
// estimates, and every call is counted.
class Handler : public ReVero_820::IAkOptDataHandler, public ReVero_820::IAkOptAccumStats {
public:
    // The problem is copied, but only the address of x is kept, so the vector must outlive the
    // handler, and changes made to it elsewhere are seen by the next evaluation.
    Handler(const Problem& p, std::vector<double>& x) : problem(p), est(&x), g(x.size(), 0.0) {}

    // IAkOptDataHandler
    void SetStatsModel(ReVero_820::IAkOptAccumStats*) override { ++setStatsCalls; }
    void ResetAccumStats(AkConst::AkHessianCompMethod m, bool) override {
        // The method stays in force for later REQ_HESSIAN requests. The stored objective, gradient
        // and Hessian are not cleared here.
        method = m;
        resets.push_back(m);
    }
    const ReVero_820::IAkOptAccumStats* GetAccumStats() const override { return this; }
    ReVero_820::IAkOptAccumStats* GetAccumStats() override { return this; }
    void CleanStatsModel() override {}
    AkStatus ComputeStatsForOptimizer(unsigned request) override {
        requests.push_back(request);
        // The index is zero-based and the request is already recorded: with failAtRequest = 2 the
        // first two requests pass, the third fails, and later ones pass again. The return comes
        // before any evaluation, so ll, g and h keep their earlier values.
        if (failAtRequest >= 0 && static_cast<int>(requests.size()) - 1 == failAtRequest)
            return AkStatus(kInjectedFailure, false);
        const std::vector<double>& x = *est;
        if (request & REQ_OBJECTIVE) {
            ll = problem.f(x);
            if (missingObjective)
                ll = AkCommon_820::AkMV::Missing();
        }
        if (request & REQ_GRADIENT)
            problem.grad(x, g);
        if (request & REQ_HESSIAN) {
            // Only the Fisher scoring method selects the Fisher matrix here; Newton-Raphson and
            // hybrid both take the exact Hessian.
            if (method == AkConst::HESSIAN_FISHER_SCORING && problem.fisher)
                problem.fisher(x, h);
            else
                problem.hess(x, h);
        }
        // This request ignores the current method. It shares h with REQ_HESSIAN, so when both bits
        // are set the matrix written here is the one that remains.
        if (request & REQ_FISHER_HESSIAN) {
            if (problem.fisher)
                problem.fisher(x, h);
            else
                problem.hess(x, h);
        }
        return AkStatus();
    }
    AkCommon_820::AkWarnings GetWarnings() const override { return {}; }
    void Display() const override {}

    // IAkOptAccumStats
    void Reset(AkConst::AkHessianCompMethod, bool) override {}
    bool CheckConstraints() override {
        ++constraintChecks;
        if (violateAlways)
            return false;
        const std::vector<double>& x = *est;
        for (std::size_t i = 0; i < problem.b.size(); ++i) {
            double v = problem.b[i];
            for (std::size_t j = 0; j < x.size(); ++j)
                v += problem.a[i][j] * x[j];
            // The tolerance keeps a point on the boundary feasible despite rounding: for x1 + x2
            // <= 2 at (1.5, 0.5), v is 2 - 1.5 - 0.5 = 0 and passes.
            if (v < -1e-9)
                return false;
        }
        for (std::size_t j = 0; j < problem.lower.size(); ++j) {
            if (x[j] < problem.lower[j] - 1e-12 || x[j] > problem.upper[j] + 1e-12)
                return false;
        }
        return true;
    }
    void UpdateForRow(const double*, int) override {}
    void FinishComputations() override {}
    double GetLL() const override { return ll; }
    double GetObjectiveRounding() const override { return objectiveRounding; }
    const std::vector<double>& GetGradient() const override { return g; }
    // Needs an earlier successful Hessian request, because h starts empty. Only the lower triangle
    // is copied; for n = 2 that is h[0], h[2] and h[3].
    void GetHessian(AkSymMatrix& m) const override {
        const int n = static_cast<int>(est->size());
        m.SetNRows(n, true);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                m.SetElem(i, j, h[static_cast<std::size_t>(i * n + j)]);
    }
    // Valid only for i below lower.size(). The small slack counts an estimate that rounding left
    // just inside the bound as being on it.
    bool AtLower(std::size_t i) const { return (*est)[i] <= problem.lower[i] + 1e-12; }
    bool AtUpper(std::size_t i) const { return (*est)[i] >= problem.upper[i] - 1e-12; }
    bool CheckSingleParamBoundType(std::vector<AkConst::AkSingleParamBoundType>& types,
                                   const std::vector<double>& d) override {
        if (failBoundOps)
            return false;
        types.assign(est->size(), AkConst::BOUND_FREE);
        for (std::size_t i = 0; i < problem.lower.size(); ++i) {
            // A coordinate is marked only when it sits on a bound and the direction pushes
            // outward. One on its lower bound with d[i] >= 0 stays free, so it can leave the
            // bound.
            if (AtLower(i) && d[i] < 0.0)
                types[i] = AkConst::BOUND_LOWER;
            else if (AtUpper(i) && d[i] > 0.0)
                types[i] = AkConst::BOUND_UPPER;
        }
        return true;
    }
    bool ComputeSearchDirBound(const std::vector<AkConst::AkSingleParamBoundType>& types,
                               std::vector<double>& d) override {
        for (std::size_t i = 0; i < types.size(); ++i)
            if (types[i] == AkConst::BOUND_LOWER || types[i] == AkConst::BOUND_UPPER)
                d[i] = 0.0;
        return true;
    }
    bool ModifyEstParamsBound(const std::vector<double>&, const AkBitSet& atBound) override {
        ++boundMoves;
        // Only flagged coordinates are clamped into their interval; the vector argument is not
        // used.
        for (std::size_t i = 0; i < problem.lower.size(); ++i)
            if (atBound.IsIn(static_cast<int>(i)))
                (*est)[i] = std::min(std::max((*est)[i], problem.lower[i]), problem.upper[i]);
        return true;
    }
    bool ComputeMaxStepLen(const std::vector<double>& d, const AkBitSet& atBound, double& maxStep) override {
        if (failMaxStep)
            return false;
        maxStep = 1e8;
        for (std::size_t i = 0; i < problem.lower.size(); ++i) {
            // A flagged coordinate must not limit the step: exactly on its bound and pointing
            // outward, its ratio would be 0 and would stop the other coordinates too.
            if (atBound.IsIn(static_cast<int>(i)))
                continue;
            // The ratio is the step at which the coordinate reaches its bound: an estimate of 2
            // with lower bound 0.5 and direction -3 gives (0.5 - 2) / -3 = 0.5. The smallest ratio
            // wins, capped by the starting value 1e8.
            if (d[i] < 0.0 && std::isfinite(problem.lower[i]))
                maxStep = std::min(maxStep, (problem.lower[i] - (*est)[i]) / d[i]);
            else if (d[i] > 0.0 && std::isfinite(problem.upper[i]))
                maxStep = std::min(maxStep, (problem.upper[i] - (*est)[i]) / d[i]);
        }
        return true;
    }
    void AdjustEstParamsInZone() override { ++zoneAdjusts; }
    int GetNumOfConstr() const override { return static_cast<int>(problem.b.size()); }
    bool GetConstrCoeffs(int i, std::vector<double>& a, double& b) const override {
        if (i < 0 || i >= GetNumOfConstr())
            return false;
        a = problem.a[static_cast<std::size_t>(i)];
        b = problem.b[static_cast<std::size_t>(i)];
        return true;
    }
    void GetCounts(int&, int&, double&) const override {}
    AkStatus GetStatus() const override { return initialStatus; }
    void Display(bool) const override {}

    Problem problem;
    std::vector<double>* est;
    std::vector<double> g;
    std::vector<double> h;
    double ll = 0.0;
    double objectiveRounding = 0.0;  // what GetObjectiveRounding answers
    AkConst::AkHessianCompMethod method = AkConst::HESSIAN_NEWTON_RAPHSON;
    std::vector<unsigned> requests;
    std::vector<int> resets;
    int setStatsCalls = 0;
    int constraintChecks = 0;
    int zoneAdjusts = 0;
    int boundMoves = 0;
    int failAtRequest = -1;
    bool missingObjective = false;
    bool violateAlways = false;
    // Read only by CheckSingleParamBoundType; the other bound operations still succeed when it is
    // set.
    bool failBoundOps = false;
    bool failMaxStep = false;
    AkStatus initialStatus;
};

// f = 100 (x2 - x1^2)^2 + (1 - x1)^2; the Fisher stand-in is the Gauss-Newton matrix 2 J'J.
inline Problem Rosenbrock() {
    Problem p;
    p.f = [](const std::vector<double>& x) {
        return 100.0 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1.0 - x[0]) * (1.0 - x[0]);
    };
    p.grad = [](const std::vector<double>& x, std::vector<double>& g) {
        g.assign(2, 0.0);
        g[0] = -400.0 * x[0] * (x[1] - x[0] * x[0]) - 2.0 * (1.0 - x[0]);
        g[1] = 200.0 * (x[1] - x[0] * x[0]);
    };
    p.hess = [](const std::vector<double>& x, std::vector<double>& h) {
        h.assign(4, 0.0);
        // This entry can be negative away from the valley: at (0, 1) it is -398, which exercises
        // an optimizer's handling of an indefinite Hessian.
        h[0] = 1200.0 * x[0] * x[0] - 400.0 * x[1] + 2.0;
        h[1] = h[2] = -400.0 * x[0];
        h[3] = 200.0;
    };
    p.fisher = [](const std::vector<double>& x, std::vector<double>& h) {
        // J = [[-20 x1, 10], [-1, 0]]
        h.assign(4, 0.0);
        // The determinant of this matrix is 400 at every point, so it is positive definite even
        // where the exact Hessian is not. The two agree where x2 = x1^2, for example 802 here at
        // (1, 1).
        h[0] = 2.0 * (400.0 * x[0] * x[0] + 1.0);
        h[1] = h[2] = 2.0 * (-200.0 * x[0]);
        h[3] = 200.0;
    };
    return p;
}

// (x1 - 2)^2 + (x2 - 1)^2 under x1 + x2 <= 2, x1 >= 0, x2 >= 0: KKT point (1.5, 0.5) with
// multiplier 1 on the first constraint.
inline Problem ConstrainedQuadratic() {
    Problem p;
    p.f = [](const std::vector<double>& x) {
        return (x[0] - 2.0) * (x[0] - 2.0) + (x[1] - 1.0) * (x[1] - 1.0);
    };
    p.grad = [](const std::vector<double>& x, std::vector<double>& g) {
        g.assign(2, 0.0);
        g[0] = 2.0 * (x[0] - 2.0);
        g[1] = 2.0 * (x[1] - 1.0);
    };
    p.hess = [](const std::vector<double>&, std::vector<double>& h) { h = {2.0, 0.0, 0.0, 2.0}; };
    // Each row is in the form a'x + b >= 0, so x1 + x2 <= 2 becomes (-1, -1) with b = 2. At (1.5,
    // 0.5) the gradient is (-1, -1), which is 1 times that row.
    p.a = {{-1.0, -1.0}, {1.0, 0.0}, {0.0, 1.0}};
    p.b = {2.0, 0.0, 0.0};
    return p;
}

// Minus twice the normal log-likelihood (without the constant) of y in (mu, v):
// n log v + sum (y - mu)^2 / v, with v bounded below by vMin.
inline Problem BoundedVariance(const std::vector<double>& y, double vMin) {
    Problem p;
    const double n = static_cast<double>(y.size());
    // The lambdas capture y by value, so the problem stays usable after the caller's vector is
    // gone. Evaluation needs x[1] > 0 because of the logarithm and the divisions.
    p.f = [y, n](const std::vector<double>& x) {
        double ss = 0.0;
        for (double v : y)
            ss += (v - x[0]) * (v - x[0]);
        return n * std::log(x[1]) + ss / x[1];
    };
    p.grad = [y, n](const std::vector<double>& x, std::vector<double>& g) {
        double s = 0.0, ss = 0.0;
        for (double v : y) {
            s += v - x[0];
            ss += (v - x[0]) * (v - x[0]);
        }
        g.assign(2, 0.0);
        g[0] = -2.0 * s / x[1];
        g[1] = n / x[1] - ss / (x[1] * x[1]);
    };
    p.hess = [y, n](const std::vector<double>& x, std::vector<double>& h) {
        double s = 0.0, ss = 0.0;
        for (double v : y) {
            s += v - x[0];
            ss += (v - x[0]) * (v - x[0]);
        }
        h.assign(4, 0.0);
        h[0] = 2.0 * n / x[1];
        h[1] = h[2] = 2.0 * s / (x[1] * x[1]);
        // Negative once v exceeds 2 ss / n: for y = {1, 3}, mu = 2 and v = 4 it is -0.125 + 0.0625
        // = -0.0625, while the Fisher entry is 0.125.
        h[3] = -n / (x[1] * x[1]) + 2.0 * ss / (x[1] * x[1] * x[1]);
    };
    p.fisher = [n](const std::vector<double>& x, std::vector<double>& h) {
        h.assign(4, 0.0);
        h[0] = 2.0 * n / x[1];
        h[3] = n / (x[1] * x[1]);
    };
    // The bound is active when vMin exceeds the free minimum ss / n. For y = {1, 3} that minimum
    // is 1 at mu = 2; with vMin = 2 the derivative in v at the bound is 1 - 0.5 = 0.5, so descent
    // pushes against it.
    p.lower = {-std::numeric_limits<double>::infinity(), vMin};
    p.upper = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    return p;
}

} // namespace optimtest

#endif
