/*
 * Each test hands a small matrix to an inversion strategy and checks the result by hand-worked
 * numbers. A Handler built on a fixed Problem stands behind the strategy: when the matrix passed
 * in cannot be inverted as it is, the strategy asks the handler for new statistics, and the
 * handler logs every such request. An empty request log therefore proves that the first matrix was
 * enough. The last test covers the next stage, turning an inverse or a factor into a search
 * direction.
 */
#include "minimizer/AkOptHessianInverse.h"

#include "OptimTestProblem.h"

#include <gtest/gtest.h>

namespace ak_opt_hessian_inverse_test {

using namespace optimtest;
using ReVero_820::AkOptHessianInverseFactory;
using ReVero_820::AkOptHessInvForNewtonADM;
using ReVero_820::AkOptHessInvForNewtonASM;
using ReVero_820::AkOptSearchDirection;
using ReVero_820::IAkOptHessianInverse;

// A two-parameter problem whose Hessian and Fisher matrix are given directly.
Problem Fixed(std::vector<double> hess, std::vector<double> fisher) {
    // The function value and the zero gradient are fillers; the tests here look only at the
    // matrices. Both are passed as all four elements of a 2x2 matrix and captured by copy, so the
    // Problem does not depend on the arguments' lifetime.
    Problem p;
    p.f = [](const std::vector<double>&) { return 1.0; };
    p.grad = [](const std::vector<double>&, std::vector<double>& g) { g.assign(2, 0.0); };
    p.hess = [hess](const std::vector<double>&, std::vector<double>& h) { h = hess; };
    p.fisher = [fisher](const std::vector<double>&, std::vector<double>& h) { h = fisher; };
    return p;
}

// Only the lower triangle is set: Sym(4, 1, 3) is [[4,1],[1,3]]. The same helper also builds a
// triangular factor, where Sym(2, 1, 1) is read as L = [[2,0],[1,1]].
AkSymMatrix Sym(double a, double b, double c) {
    AkSymMatrix m(2, true);
    m.SetElem(0, 0, a);
    m.SetElem(1, 0, b);
    m.SetElem(1, 1, c);
    return m;
}

TEST(AkOptHessianInverse, PositiveDefiniteHessianIsInvertedWithoutRequests) {
    std::vector<double> x{0.0, 0.0};
    Handler h(Fixed({4, 1, 1, 3}, {1, 0, 0, 1}), x);
    AkOptHessInvForNewtonASM inv(1e-12, &h, &h, AkConst::HESSIAN_NEWTON_RAPHSON);
    AkSymMatrix hess = Sym(4, 1, 3), out;
    ASSERT_TRUE(inv.ComputeHessianInverse(hess, out).IsOK());
    EXPECT_TRUE(h.requests.empty());
    EXPECT_EQ(inv.GetRedundancy().InSet(), 2);
    EXPECT_EQ(inv.GetNHessContNotPD(), 0);
    // inverse of [[4,1],[1,3]] = [[3,-1],[-1,4]] / 11
    EXPECT_NEAR(out.GetElem(0, 0), 3.0 / 11.0, 1e-15);
    EXPECT_NEAR(out.GetElem(1, 0), -1.0 / 11.0, 1e-15);
    EXPECT_NEAR(out.GetElem(1, 1), 4.0 / 11.0, 1e-15);
}

TEST(AkOptHessianInverse, ZeroRowIsRetriedOnceWithFisherScoring) {
    std::vector<double> x{0.0, 0.0};
    Handler h(Fixed({0, 0, 0, 0}, {2, 0, 0, 5}), x);
    AkOptHessInvForNewtonASM inv(1e-12, &h, &h, AkConst::HESSIAN_NEWTON_RAPHSON);
    // The second row is zero, so diag(2, 0) has no inverse. This matrix is the strategy's input;
    // the zeros in the handler's Hessian are never requested.
    AkSymMatrix hess = Sym(2, 0, 0), out;
    ASSERT_TRUE(inv.ComputeHessianInverse(hess, out).IsOK());
    ASSERT_EQ(h.requests, (std::vector<unsigned>{8}));
    // The vectors are compared element by element, so both the number of resets and their order
    // matter.
    EXPECT_EQ(h.resets, (std::vector<int>{1, 2}));
    // The retry produced an invertible matrix, so the call does not count as a failure.
    EXPECT_EQ(inv.GetNHessContNotPD(), 0);
    EXPECT_EQ(hess.GetElem(1, 1), 5.0); // the optimizer's Hessian now holds the Fisher matrix
    // These come from the Fisher matrix diag(2, 5): 1/2 and 1/5.
    EXPECT_NEAR(out.GetElem(0, 0), 0.5, 1e-15);
    EXPECT_NEAR(out.GetElem(1, 1), 0.2, 1e-15);
}

TEST(AkOptHessianInverse, HessianThatStaysZeroGivesTheIdentityAndCounts) {
    std::vector<double> x{0.0, 0.0};
    Handler h(Fixed({0, 0, 0, 0}, {0, 0, 0, 0}), x);
    // One strategy object serves all three rounds because the counter lives in it; a new object
    // per round would report 1 each time.
    AkOptHessInvForNewtonASM inv(1e-12, &h, &h, AkConst::HESSIAN_NEWTON_RAPHSON);
    for (int k = 1; k <= 3; ++k) {
        // A new zero matrix is needed each round, as a retry writes into the one it is given.
        // Running out of options is still an OK status: the identity inverse makes the later step
        // d = -g.
        AkSymMatrix hess(2, true), out;
        ASSERT_TRUE(inv.ComputeHessianInverse(hess, out).IsOK());
        EXPECT_EQ(inv.GetNHessContNotPD(), k);
        EXPECT_EQ(out.GetElem(0, 0), 1.0);
        EXPECT_EQ(out.GetElem(1, 0), 0.0);
        EXPECT_EQ(out.GetElem(1, 1), 1.0);
    }
}

TEST(AkOptHessianInverse, AdjustingDirectionTreatsBoundParametersAsResolved) {
    std::vector<double> x{0.0, 0.0};
    Handler h(Fixed({2, 0, 0, 0}, {2, 0, 0, 1}), x);
    AkOptHessInvForNewtonADM inv(1e-12, &h, &h, AkConst::HESSIAN_NEWTON_RAPHSON);
    AkBitSet bound(2);
    bound.Set(1, true);
    // The bound set must be in place before the inverse is computed, since it decides whether the
    // zero row of parameter 1 calls for a retry.
    inv.SetBoundIndicators(bound);
    AkSymMatrix hess = Sym(2, 0, 0), out;
    ASSERT_TRUE(inv.ComputeHessianInverse(hess, out).IsOK());
    EXPECT_TRUE(h.requests.empty());
    EXPECT_EQ(inv.GetRedundancy().InSet(), 2);
    // Not bound: the retry asks for gradient and Hessian.
    AkOptHessInvForNewtonADM free(1e-12, &h, &h, AkConst::HESSIAN_NEWTON_RAPHSON);
    // The handler is shared with the first strategy, whose log was just shown to be empty, so the
    // single request below belongs to this one.
    AkSymMatrix hess2 = Sym(2, 0, 0);
    ASSERT_TRUE(free.ComputeHessianInverse(hess2, out).IsOK());
    EXPECT_EQ(h.requests, (std::vector<unsigned>{6}));
}

TEST(AkOptHessianInverse, RetryErrorIsReturnedUnchanged) {
    std::vector<double> x{0.0, 0.0};
    Handler h(Fixed({0, 0, 0, 0}, {1, 0, 0, 1}), x);
    // Requests are numbered from 0. The zero matrix is passed in directly, so the retry is the
    // handler's first request and the one that fails.
    h.failAtRequest = 0;
    AkOptHessInvForNewtonASM inv(1e-12, &h, &h, AkConst::HESSIAN_NEWTON_RAPHSON);
    AkSymMatrix hess(2, true), out;
    EXPECT_EQ(inv.ComputeHessianInverse(hess, out).GetErrorCode(), kInjectedFailure);
}

TEST(AkOptHessianInverse, FactoryAndQuasiNewtonStrategy) {
    std::vector<double> x{0.0, 0.0};
    Handler h(Fixed({1, 0, 0, 1}, {1, 0, 0, 1}), x);
    // A search method of 0 matches no strategy and yields a null pointer, so the result needs a
    // check before use. The unique_ptr takes ownership of what the factory returns.
    std::unique_ptr<IAkOptHessianInverse> none(AkOptHessianInverseFactory::Factory(
        AkConst::EST_ACTIVE_SET, static_cast<AkConst::AkSearchDirMethod>(0), 1e-12, &h, &h,
        AkConst::HESSIAN_NEWTON_RAPHSON, AkConst::SUBST_BFGS));
    EXPECT_EQ(none, nullptr);
    // With Newton search the estimation method alone picks the class here: active set in this
    // call, adjusting direction in the next.
    std::unique_ptr<IAkOptHessianInverse> asm_(AkOptHessianInverseFactory::Factory(
        AkConst::EST_ACTIVE_SET, AkConst::SEARCH_NEWTON, 1e-12, &h, &h, AkConst::HESSIAN_NEWTON_RAPHSON,
        AkConst::SUBST_BFGS));
    EXPECT_NE(dynamic_cast<AkOptHessInvForNewtonASM*>(asm_.get()), nullptr);
    std::unique_ptr<IAkOptHessianInverse> adm(AkOptHessianInverseFactory::Factory(
        AkConst::EST_ADJUSTING_DIRECTION, AkConst::SEARCH_NEWTON, 1e-12, &h, &h, AkConst::HESSIAN_NEWTON_RAPHSON,
        AkConst::SUBST_BFGS));
    EXPECT_NE(dynamic_cast<AkOptHessInvForNewtonADM*>(adm.get()), nullptr);

    // Dual substitute: the factor L = [[2,0],[1,1]] of B = [[4,2],[2,2]]; B^-1 = [[0.5,-0.5],[-0.5,1]].
    std::unique_ptr<IAkOptHessianInverse> qn(AkOptHessianInverseFactory::Factory(
        AkConst::EST_ACTIVE_SET, AkConst::SEARCH_QUASI_NEWTON, 1e-12, &h, &h, AkConst::HESSIAN_NEWTON_RAPHSON,
        AkConst::SUBST_DUAL_BFGS));
    // With L^-1 = [[0.5,0],[-0.5,1]], the product L^-T L^-1 gives 0.25 + 0.25 = 0.5 in the first
    // element.
    AkSymMatrix factor = Sym(2, 1, 1), out;
    ASSERT_TRUE(qn->ComputeHessianInverse(factor, out).IsOK());
    EXPECT_NEAR(out.GetElem(0, 0), 0.5, 1e-15);
    EXPECT_NEAR(out.GetElem(1, 0), -0.5, 1e-15);
    EXPECT_NEAR(out.GetElem(1, 1), 1.0, 1e-15);
    EXPECT_EQ(qn->GetRedundancy().InSet(), 2);
    EXPECT_TRUE(h.requests.empty());
}

TEST(AkOptHessianInverse, SearchDirection) {
    const AkSymMatrix inv = Sym(2, 1, 3);
    std::vector<double> d;
    // The product inv g is (2 - 1, 1 - 3) = (1, -2), and the direction is its negative. Small
    // integers are exact in floating point, so plain equality holds.
    ASSERT_TRUE(AkOptSearchDirection::ComputeSearchDirectionMul(inv, {1, -1}, d).IsOK());
    EXPECT_EQ(d, (std::vector<double>{-1.0, 2.0}));
    EXPECT_EQ(AkOptSearchDirection::ComputeSearchDirectionMul(inv, {1}, d).GetErrorCode(), 501);
    // L = [[2,0],[1,1]]: L L' d = -g for g = -(L L')(1, 1) = -(6, 4).
    const AkSymMatrix l = Sym(2, 1, 1);
    // Forward substitution of L z = (6, 4) gives z = (3, 1); back substitution of L' d = z gives
    // d1 = 1 and d0 = (3 - 1) / 2 = 1.
    ASSERT_TRUE(AkOptSearchDirection::ComputeSearchDirectionSolve(l, {-6, -4}, d).IsOK());
    EXPECT_NEAR(d[0], 1.0, 1e-15);
    EXPECT_NEAR(d[1], 1.0, 1e-15);
}

}  // namespace ak_opt_hessian_inverse_test
