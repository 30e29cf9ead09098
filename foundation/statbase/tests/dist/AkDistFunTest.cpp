// Edge cases of the distribution and quantile functions: domain limits, closed forms, the
// identities between the functions, infinities, NaN and very large degrees of freedom.
// Reference numbers are closed forms worked out in the test or values of R (stated inline).

#include "statbase/dist/AkDistFun.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ak_dist_fun_test {

using namespace ReVero_820;
using AkCommon_820::AkMV;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kPi = 3.141592653589793;

bool IsMissing(double v) { return AkMV::IsMissing(v); }

// Runs f on its own thread; false when it has not returned within the limit (a loop that
// never ends), in which case the thread is left behind and dies with the process.
bool ReturnsWithin(std::function<double()> f, double& result, std::chrono::seconds limit) {
    auto promise = std::make_shared<std::promise<double>>();
    std::future<double> future = promise->get_future();
    std::thread([f, promise] { promise->set_value(f()); }).detach();
    if (future.wait_for(limit) != std::future_status::ready)
        return false;
    result = future.get();
    return true;
}

struct Case {
    std::string name;
    std::function<double()> f;
};

// ---- Special functions ----

TEST(AkDistFun, LogGammaExactValuesAndDomain) {
    EXPECT_EQ(AkDistFun::dnlgam(1.0), 0.0);
    EXPECT_EQ(AkDistFun::dnlgam(2.0), 0.0);
    EXPECT_EQ(AkDistFun::dnlgam(0.5), 0.5723649429247001);
    EXPECT_NEAR(AkDistFun::dnlgam(3.0), std::log(2.0), 1e-15);
    EXPECT_NEAR(AkDistFun::dnlgam(5.0), std::log(24.0), 1e-15);
    EXPECT_EQ(AkDistFun::vorndnlgam(4.25), AkDistFun::dnlgam(4.25));
    for (double x : {0.0, -1.0, -0.5, kNaN, kInf, 1e306})
        EXPECT_TRUE(IsMissing(AkDistFun::dnlgam(x))) << x;
}

TEST(AkDistFun, LogGammaRecurrenceAcrossItsTables) {
    // ln G(x + 1) - ln G(x) = ln x ties the tables of neighbouring ranges together.
    for (double x : {0.001, 0.2, 0.26, 0.49, 0.51, 1.3, 2.9, 3.4, 3.6, 6.5, 7.5, 7.99, 20.0})
        EXPECT_NEAR(AkDistFun::dnlgam(x + 1.0) - AkDistFun::dnlgam(x), std::log(x), 2e-14) << x;
}

TEST(AkDistFun, ErrorFunctions) {
    EXPECT_EQ(AkDistFun::derf(0.0), 0.0);
    EXPECT_EQ(AkDistFun::derfc(0.0), 1.0);
    for (double x : {0.05, 0.3, 1.5, 2.1, 2.5, 4.0, 6.5}) {
        EXPECT_EQ(AkDistFun::derf(-x), -AkDistFun::derf(x)) << x;
        EXPECT_NEAR(AkDistFun::derf(x) + AkDistFun::derfc(x), 1.0, 1e-15) << x;
        EXPECT_NEAR(AkDistFun::derfc(-x), 2.0 - AkDistFun::derfc(x), 1e-15) << x;
    }
    EXPECT_EQ(AkDistFun::derf(7.0), 1.0);
    EXPECT_EQ(AkDistFun::derfc(30.0), 0.0);  // far below the exponent guard
    EXPECT_EQ(AkDistFun::derfc(-30.0), 2.0);
    EXPECT_EQ(AkDistFun::prbnrm(0.0), 0.5);
}

TEST(AkDistFun, PeizerPrattAuxiliary) {
    EXPECT_EQ(AkDistFun::cbtaux(0.0), 1.0);
    EXPECT_EQ(AkDistFun::cbtaux(1.0), 0.0);
    EXPECT_EQ(AkDistFun::cbtaux(1e155), -1.0);
    EXPECT_TRUE(IsMissing(AkDistFun::cbtaux(-0.5)));
    // g(2) = (1 - 4 + 4 ln 2) / 1
    EXPECT_NEAR(AkDistFun::cbtaux(2.0), -3.0 + 4.0 * std::log(2.0), 1e-15);
}

// ---- Distribution functions ----

TEST(AkDistFun, NormalDistribution) {
    EXPECT_EQ(AkDistFun::CdfStdNorm(0.0), 0.5);
    EXPECT_EQ(AkDistFun::CdfStdNorm(kInf), 1.0);
    EXPECT_EQ(AkDistFun::CdfStdNorm(-kInf), 0.0);
    EXPECT_EQ(AkDistFun::CdfNorm(7.0, 3.0, 2.0), AkDistFun::CdfStdNorm(2.0));
    EXPECT_TRUE(IsMissing(AkDistFun::CdfNorm(1.0, 0.0, 0.0)));
    EXPECT_TRUE(IsMissing(AkDistFun::CdfNorm(1.0, 0.0, -1.0)));
}

TEST(AkDistFun, ChiSquare) {
    for (double df : {0.5, 3.0, 100.0}) {
        EXPECT_EQ(AkDistFun::CdfChi(0.0, df), 0.0);
        EXPECT_EQ(AkDistFun::SigChi(0.0, df), 1.0);
        EXPECT_EQ(AkDistFun::CdfChi(-2.0, df), 0.0);
    }
    EXPECT_NEAR(AkDistFun::CdfChi(18.307038053275146, 10.0), 0.95, 1e-14);
    EXPECT_NEAR(AkDistFun::SigChi(100.0, 100.0), 0.48119168452795669, 1e-14);  // R pchisq(100, 100, lower = F)
    // Two degrees of freedom: P(X <= x) = 1 - exp(-x/2).
    EXPECT_NEAR(AkDistFun::CdfChi(3.0, 2.0), 1.0 - std::exp(-1.5), 1e-15);
    for (double df : {0.0, -1.0}) {
        EXPECT_TRUE(IsMissing(AkDistFun::CdfChi(1.0, df)));
        EXPECT_TRUE(IsMissing(AkDistFun::SigChi(1.0, df)));
    }
}

TEST(AkDistFun, StudentT) {
    for (double df : {0.5, 1.0, 4.0, 1e9}) {
        EXPECT_EQ(AkDistFun::CdfT(0.0, df), 0.5);
        EXPECT_EQ(AkDistFun::SigT(0.0, df), 0.5);
    }
    EXPECT_NEAR(AkDistFun::CdfT(1.0, 1.0), 0.75, 1e-16);  // Cauchy
    EXPECT_NEAR(AkDistFun::SigT(1.0, 1.0), 0.25, 1e-16);
    // Two degrees of freedom: F(t) = 1/2 + t / (2 sqrt(t^2 + 2)); both beta branches.
    for (double t : {-30.0, -3.0, -0.4, 0.8, 5.0}) {
        const double expected = 0.5 + t / (2.0 * std::sqrt(t * t + 2.0));
        EXPECT_NEAR(AkDistFun::CdfT(t, 2.0), expected, 1e-15) << t;
        EXPECT_NEAR(AkDistFun::SigT(t, 2.0), 1.0 - expected, 1e-15) << t;
    }
    // Above 1e8 degrees of freedom the normal distribution function is used as it is.
    for (double t : {-2.5, 0.3, 4.0})
        EXPECT_EQ(AkDistFun::CdfT(t, 1.5e8), AkDistFun::CdfStdNorm(t)) << t;
    for (double df : {0.0, -3.0}) {
        EXPECT_TRUE(IsMissing(AkDistFun::CdfT(1.0, df)));
        EXPECT_TRUE(IsMissing(AkDistFun::SigT(1.0, df)));
    }
}

TEST(AkDistFun, F) {
    for (double x : {0.01, 0.7, 2.0, 9.0}) {
        // F(1, df2) at x is P(|T| <= sqrt(x)) = 2 P(T <= sqrt(x)) - 1; it is formed directly, so
        // the two agree to rounding.
        for (double df2 : {1.0, 3.5, 40.0})
            EXPECT_NEAR(AkDistFun::CdfF(x, 1.0, df2), 2.0 * AkDistFun::CdfT(std::sqrt(x), df2) - 1.0, 4e-16) << x;
        // F(2, 2): P(F <= x) = x / (1 + x).
        EXPECT_NEAR(AkDistFun::CdfF(x, 2.0, 2.0), x / (1.0 + x), 1e-15) << x;
        EXPECT_NEAR(AkDistFun::SigF(x, 2.0, 2.0), 1.0 / (1.0 + x), 1e-15) << x;
    }
    // A small probability of F(1, df2) keeps its digits, which 2 P(T <= sqrt(x)) - 1 would lose
    // (R's pf for the Student t and Cauchy forms; above 1e8 degrees of freedom the t is the normal,
    // and P(|Z| <= 1e-3) is R's pchisq(1e-6, 1)).
    EXPECT_NEAR(AkDistFun::CdfF(1e-20, 1.0, 3.0), 7.3510519389572441e-11, 7.3510519389572441e-11 * 1e-14);
    EXPECT_NEAR(AkDistFun::CdfF(1e-12, 1.0, 1.0), 6.3661977236736911e-07, 6.3661977236736911e-07 * 1e-14);
    EXPECT_NEAR(AkDistFun::CdfF(1e-6, 1.0, 1e9), 0.00079788442782212506, 0.00079788442782212506 * 1e-14);
    EXPECT_EQ(AkDistFun::CdfF(0.0, 3.0, 4.0), 0.0);
    EXPECT_EQ(AkDistFun::SigF(0.0, 3.0, 4.0), 1.0);
    EXPECT_TRUE(IsMissing(AkDistFun::CdfF(1.0, 0.0, 3.0)));
    EXPECT_TRUE(IsMissing(AkDistFun::CdfF(1.0, 3.0, 0.0)));
    EXPECT_TRUE(IsMissing(AkDistFun::SigF(1.0, 0.0, 3.0)));
    EXPECT_TRUE(IsMissing(AkDistFun::SigF(1.0, 3.0, -1.0)));
}

TEST(AkDistFun, IncompleteBeta) {
    int64_t status = -1;
    for (double x : {0.0, 1e-9, 0.3, 0.999})
        EXPECT_EQ(AkDistFun::cdfbet(x, 1.0, 1.0, status), x);
    // I_0.5(2, 3) = P(Bin(4, 1/2) >= 2) = 11/16, through the continued fraction.
    EXPECT_NEAR(AkDistFun::cdfbet(0.5, 2.0, 3.0, status), 0.6875, 1e-15);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(AkDistFun::cdfbet(-0.2, 2.0, 3.0, status), 0.0);
    EXPECT_EQ(AkDistFun::cdfbet(1.2, 2.0, 3.0, status), 1.0);
    // a = 1: 1 - (1 - x)^b, kept accurate for small x; b = 1: x^a.
    EXPECT_NEAR(AkDistFun::CdfBeta(0.3, 1.0, 4.0), 1.0 - std::pow(0.7, 4.0), 1e-15);
    EXPECT_NEAR(AkDistFun::CdfBeta(1e-12, 1.0, 3.0), 3e-12, 3e-12 * 1e-12);
    EXPECT_NEAR(AkDistFun::CdfBeta(0.3, 2.5, 1.0), std::pow(0.3, 2.5), 1e-15);
    // Symmetry I_x(a, b) = 1 - I_{1-x}(b, a) through the series and the continued fraction.
    for (double x : {0.05, 0.5, 0.9})
        EXPECT_NEAR(AkDistFun::CdfBeta(x, 0.7, 6.0), 1.0 - AkDistFun::CdfBeta(1.0 - x, 6.0, 0.7), 1e-15) << x;
    for (double a : {0.0, -1.0}) {
        EXPECT_TRUE(IsMissing(AkDistFun::cdfbet(0.5, a, 2.0, status)));
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(IsMissing(AkDistFun::CdfBeta(0.5, 2.0, a)));
    }
}

TEST(AkDistFun, GammaDistribution) {
    // Shape 1 is the exponential distribution: 1 - exp(-rate x).
    EXPECT_NEAR(AkDistFun::CdfGam(0.7, 1.0, 2.0), 1.0 - std::exp(-1.4), 1e-16);
    EXPECT_NEAR(AkDistFun::CdfGam(1e-10, 1.0, 1.0), 1e-10 - 5e-21, 1e-10 * 1e-13);
    EXPECT_EQ(AkDistFun::CdfGam(800.0, 1.0, 1.0), 1.0);
    // Shape k, rate r equals chi-square with 2k degrees of freedom at 2 r x.
    for (double x : {0.2, 3.0, 15.0})
        EXPECT_NEAR(AkDistFun::CdfGam(x, 2.5, 0.4), AkDistFun::CdfChi(0.8 * x, 5.0), 1e-15) << x;
    EXPECT_EQ(AkDistFun::CdfGam(0.0, 2.0, 1.0), 0.0);
    EXPECT_TRUE(IsMissing(AkDistFun::CdfGam(1.0, 0.0, 1.0)));
    EXPECT_TRUE(IsMissing(AkDistFun::CdfGam(1.0, 2.0, 0.0)));
    int64_t status = -1;
    EXPECT_TRUE(IsMissing(AkDistFun::gammad(1.0, 0.0, true, status)));
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(IsMissing(AkDistFun::cdfexp(1.0, 0.0, status)));
    EXPECT_EQ(status, 1);
}

TEST(AkDistFun, InfiniteArguments) {
    const std::vector<std::pair<Case, double>> cases = {
        {{"CdfT(+inf)", [] { return AkDistFun::CdfT(kInf, 5.0); }}, 1.0},
        {{"CdfT(-inf)", [] { return AkDistFun::CdfT(-kInf, 5.0); }}, 0.0},
        {{"SigT(+inf)", [] { return AkDistFun::SigT(kInf, 5.0); }}, 0.0},
        {{"SigT(-inf)", [] { return AkDistFun::SigT(-kInf, 5.0); }}, 1.0},
        {{"CdfChi(inf)", [] { return AkDistFun::CdfChi(kInf, 3.0); }}, 1.0},
        // The upper-tail normal approximation would give 0.5 here.
        {{"SigChi(inf)", [] { return AkDistFun::SigChi(kInf, 3.0); }}, 0.0},
        {{"SigChi(inf, 0.4)", [] { return AkDistFun::SigChi(kInf, 0.4); }}, 0.0},
        {{"CdfF(inf)", [] { return AkDistFun::CdfF(kInf, 3.0, 4.0); }}, 1.0},
        {{"CdfF(inf, 1, 4)", [] { return AkDistFun::CdfF(kInf, 1.0, 4.0); }}, 1.0},
        {{"SigF(inf)", [] { return AkDistFun::SigF(kInf, 3.0, 4.0); }}, 0.0},
        {{"CdfBeta(inf)", [] { return AkDistFun::CdfBeta(kInf, 2.0, 3.0); }}, 1.0},
        {{"CdfBeta(-inf)", [] { return AkDistFun::CdfBeta(-kInf, 2.0, 3.0); }}, 0.0},
        {{"CdfGam(inf)", [] { return AkDistFun::CdfGam(kInf, 2.0, 1.0); }}, 1.0},
        {{"CdfGam(inf, shape 1)", [] { return AkDistFun::CdfGam(kInf, 1.0, 1.0); }}, 1.0},
        {{"IdfT(p, inf)", [] { return AkDistFun::IdfT(0.975, kInf); }}, AkDistFun::IdfStdNorm(0.975)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.first.f(), c.second) << c.first.name;

    // Infinite shapes or degrees of freedom have no finite answer here.
    for (double v : {AkDistFun::CdfChi(3.0, kInf), AkDistFun::SigChi(3.0, kInf), AkDistFun::CdfBeta(0.3, kInf, 2.0),
                     AkDistFun::CdfBeta(0.3, 2.0, kInf), AkDistFun::CdfGam(3.0, kInf, 1.0),
                     AkDistFun::IdfChi(0.5, kInf), AkDistFun::vorndnlgam(kInf)})
        EXPECT_TRUE(IsMissing(v));
}

TEST(AkDistFun, HugeDegreesOfFreedom) {
    // R: pchisq(1e10, 1e10) = 0.50000188063194517 (normal approximation at x = df).
    EXPECT_NEAR(AkDistFun::CdfChi(1e10, 1e10), 0.50000188063194517, 1e-12);
    // R: qchisq(0.95, 1e10) = 10000232618.567759; qgamma(0.5, 1e12) = 999999999999.66663.
    EXPECT_NEAR(AkDistFun::IdfChi(0.95, 1e10), 10000232618.567759, 10000232618.567759 * 1e-6);
    EXPECT_NEAR(AkDistFun::IdfGam(0.5, 1e12, 1.0), 999999999999.66663, 999999999999.66663 * 1e-6);
    // R: pt(2, 1e6) = 1 - 0.022750266925659592. The continued fraction works next to the mean
    // here (y = 1 - 4e-6): its convergents agree to 10 (a + b) machine epsilons long before
    // they have that precision, and the digits of 1 - y must not be lost.
    EXPECT_NEAR(AkDistFun::SigT(2.0, 1e6), 0.022750266925659592, 0.022750266925659592 * 1e-12);
    EXPECT_NEAR(AkDistFun::CdfT(2.0, 1e6), 1.0 - 0.022750266925659592, 1e-14);
    // R: pt(2, 1e9, lower.tail = FALSE) = 0.022750132083156665; pchisq(99910063.363617316, 1e8)
    // = 1e-10 (log-gamma terms near 1e9 that must cancel without losing digits).
    EXPECT_NEAR(AkDistFun::SigT(2.0, 1e9), 0.022750132083156665, 0.022750132083156665 * 1e-12);
    // R: pf(1.01, 1e6, 1e6) = 0.99999967402092627.
    EXPECT_NEAR(AkDistFun::CdfF(1.01, 1e6, 1e6), 0.99999967402092627, 1e-12);
    // At and above 1e8 the t quantile is the normal one.
    EXPECT_EQ(AkDistFun::IdfT(0.975, 1e9), AkDistFun::IdfStdNorm(0.975));
    EXPECT_EQ(AkDistFun::IdfT(0.2, 1e8), AkDistFun::IdfStdNorm(0.2));
}

// ---- NaN arguments and loop limits ----

TEST(AkDistFun, NaNArgumentsReturnMissingPromptly) {
    const std::vector<Case> cases = {
        {"CdfStdNorm", [] { return AkDistFun::CdfStdNorm(kNaN); }},
        {"CdfNorm x", [] { return AkDistFun::CdfNorm(kNaN, 0.0, 1.0); }},
        {"CdfNorm mean", [] { return AkDistFun::CdfNorm(1.0, kNaN, 1.0); }},
        {"CdfNorm sd", [] { return AkDistFun::CdfNorm(1.0, 0.0, kNaN); }},
        {"CdfT t", [] { return AkDistFun::CdfT(kNaN, 3.0); }},
        {"CdfT df", [] { return AkDistFun::CdfT(1.0, kNaN); }},
        {"SigT t", [] { return AkDistFun::SigT(kNaN, 3.0); }},
        {"SigT df", [] { return AkDistFun::SigT(1.0, kNaN); }},
        {"CdfChi x", [] { return AkDistFun::CdfChi(kNaN, 3.0); }},
        {"CdfChi df", [] { return AkDistFun::CdfChi(2.0, kNaN); }},
        {"SigChi x", [] { return AkDistFun::SigChi(kNaN, 3.0); }},
        {"SigChi df", [] { return AkDistFun::SigChi(2.0, kNaN); }},
        {"CdfF x", [] { return AkDistFun::CdfF(kNaN, 3.0, 4.0); }},
        {"CdfF df1", [] { return AkDistFun::CdfF(2.0, kNaN, 4.0); }},
        {"CdfF df2", [] { return AkDistFun::CdfF(2.0, 3.0, kNaN); }},
        {"SigF x", [] { return AkDistFun::SigF(kNaN, 3.0, 4.0); }},
        {"SigF df2", [] { return AkDistFun::SigF(2.0, 3.0, kNaN); }},
        {"CdfBeta x", [] { return AkDistFun::CdfBeta(kNaN, 2.0, 3.0); }},
        {"CdfBeta a", [] { return AkDistFun::CdfBeta(0.3, kNaN, 3.0); }},
        {"CdfBeta b", [] { return AkDistFun::CdfBeta(0.3, 2.0, kNaN); }},
        {"CdfGam x", [] { return AkDistFun::CdfGam(kNaN, 2.0, 1.0); }},
        {"CdfGam shape", [] { return AkDistFun::CdfGam(1.0, kNaN, 1.0); }},
        {"CdfGam rate", [] { return AkDistFun::CdfGam(1.0, 2.0, kNaN); }},
        {"vorndnlgam", [] { return AkDistFun::vorndnlgam(kNaN); }},
        {"IdfStdNorm", [] { return AkDistFun::IdfStdNorm(kNaN); }},
        {"IdfNorm p", [] { return AkDistFun::IdfNorm(kNaN, 0.0, 1.0); }},
        {"IdfNorm mean", [] { return AkDistFun::IdfNorm(0.3, kNaN, 1.0); }},
        {"IdfChi p", [] { return AkDistFun::IdfChi(kNaN, 3.0); }},
        {"IdfChi p, small df", [] { return AkDistFun::IdfChi(kNaN, 0.1); }},
        {"IdfChi df", [] { return AkDistFun::IdfChi(0.5, kNaN); }},
        {"IdfGam p", [] { return AkDistFun::IdfGam(kNaN, 2.0, 1.0); }},
        {"IdfGam shape", [] { return AkDistFun::IdfGam(0.5, kNaN, 1.0); }},
        {"IdfF p", [] { return AkDistFun::IdfF(kNaN, 3.0, 4.0); }},
        {"IdfF df1", [] { return AkDistFun::IdfF(0.5, kNaN, 4.0); }},
        {"IdfT p", [] { return AkDistFun::IdfT(kNaN, 3.0); }},
        {"IdfT df", [] { return AkDistFun::IdfT(0.3, kNaN); }},
    };
    for (const Case& c : cases) {
        double v = 0.0;
        ASSERT_TRUE(ReturnsWithin(c.f, v, std::chrono::seconds(10))) << c.name << " did not return";
        EXPECT_TRUE(IsMissing(v)) << c.name << " gave " << v;
    }
    // The beta quantile reports failure as -1.
    for (const Case& c : std::vector<Case>{{"IdfBeta p", [] { return AkDistFun::IdfBeta(kNaN, 2.0, 3.0); }},
                                           {"IdfBeta a", [] { return AkDistFun::IdfBeta(0.3, kNaN, 3.0); }},
                                           {"IdfBeta b", [] { return AkDistFun::IdfBeta(0.3, 2.0, kNaN); }}}) {
        double v = 0.0;
        ASSERT_TRUE(ReturnsWithin(c.f, v, std::chrono::seconds(10))) << c.name << " did not return";
        EXPECT_EQ(v, -1.0) << c.name;
    }
}

TEST(AkDistFun, InternalRoutinesReportNaNAsDomainError) {
    int64_t status = 0;
    const std::vector<std::function<double(int64_t&)>> calls = {
        [](int64_t& s) { return AkDistFun::gammad(kNaN, 2.0, true, s); },
        [](int64_t& s) { return AkDistFun::gammad(1.0, kNaN, false, s); },
        [](int64_t& s) { return AkDistFun::cdfbet(kNaN, 2.0, 3.0, s); },
        [](int64_t& s) { return AkDistFun::vorncdft(kNaN, 3.0, s); },
        [](int64_t& s) { return AkDistFun::vorncdff(kNaN, 3.0, 4.0, s); },
        [](int64_t& s) { return AkDistFun::vornidfchi(kNaN, 0.2, s); },
        [](int64_t& s) { return AkDistFun::idfchb(kNaN, 3.0, 2.0, s); },
        [](int64_t& s) { return AkDistFun::vornidft(kNaN, 3.0, s); },
        [](int64_t& s) { return AkDistFun::vornidff(kNaN, 3.0, 4.0, s); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        status = 0;
        EXPECT_TRUE(IsMissing(calls[i](status))) << i;
        EXPECT_EQ(status, 1) << i;
    }
}

TEST(AkDistFun, IncompleteGammaSeriesStopsAtItsLimit) {
    // Shape 1e16 just above x needs about 7e8 series terms; the series gives up at its limit
    // and reports a failed computation instead of running for seconds.
    const double a = 1e16;
    int64_t status = 0;
    double v = 0.0;
    ASSERT_TRUE(ReturnsWithin([&] { return AkDistFun::gammad(a * (1.0 - 1e-7), a, true, status); }, v,
                              std::chrono::seconds(30)));
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(IsMissing(v));
    EXPECT_TRUE(IsMissing(AkDistFun::CdfChi(2.0 * a * (1.0 - 1e-7), 2.0 * a)));
}

TEST(AkDistFun, InternalStatusCodes) {
    int64_t status = 0;
    AkDistFun::vorncdft(1.0, 0.0, status);
    EXPECT_EQ(status, 1);
    AkDistFun::vorncdff(1.0, 0.0, 2.0, status);
    EXPECT_EQ(status, 1);
    AkDistFun::vornidfchi(1.5, 3.0, status);
    EXPECT_EQ(status, 1);
    AkDistFun::vornidfchi(0.5, 0.0, status);
    EXPECT_EQ(status, 1);
    AkDistFun::vornidft(0.975, 0.0, status);
    EXPECT_EQ(status, 1);
    AkDistFun::vornidff(0.5, 3.0, 0.0, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(IsMissing(AkDistFun::idfchb(0.5, 3.0, 0.0, status)));
    EXPECT_EQ(status, 1);
    // A start whose bracket [start/2, 4 start] misses the quantile fails.
    EXPECT_TRUE(IsMissing(AkDistFun::idfchb(0.5, 3.0, 100.0, status)));
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(IsMissing(AkDistFun::idfchb(0.5, 3.0, 0.2, status)));
    EXPECT_EQ(status, 2);
}

// ---- Quantiles ----

TEST(AkDistFun, NormalQuantile) {
    EXPECT_EQ(AkDistFun::IdfStdNorm(0.5), 0.0);
    EXPECT_EQ(AkDistFun::IdfNorm(0.5, 3.25, 7.0), 3.25);
    EXPECT_EQ(AkDistFun::IdfNorm(0.1, 3.0, 2.0), 3.0 + 2.0 * AkDistFun::IdfStdNorm(0.1));
    for (double p : {0.0, 1.0, -0.1, 1.1}) {
        EXPECT_TRUE(IsMissing(AkDistFun::IdfStdNorm(p))) << p;
        EXPECT_TRUE(IsMissing(AkDistFun::IdfNorm(p, 0.0, 1.0))) << p;
        EXPECT_TRUE(IsMissing(AkDistFun::probit(p))) << p;
    }
    EXPECT_TRUE(IsMissing(AkDistFun::IdfNorm(0.3, 0.0, 0.0)));
    // Round trip through the distribution function in all three rational regions (far in the
    // tail a relative quantile error e moves the probability by about z^2 e).
    for (double p : {1e-200, 1e-12, 0.01, 0.3, 0.8, 0.9999})
        EXPECT_NEAR(AkDistFun::CdfStdNorm(AkDistFun::IdfStdNorm(p)), p, p * 1e-12) << p;
}

TEST(AkDistFun, ChiSquareAndGammaQuantiles) {
    EXPECT_EQ(AkDistFun::IdfChi(0.0, 4.0), 0.0);
    EXPECT_NEAR(AkDistFun::IdfChi(0.95, 1.0), 3.8414588206941240, 3.84 * 1e-6);  // R qchisq(0.95, 1)
    // Two degrees of freedom: the quantile is -2 ln(1 - p).
    for (double p : {1e-6, 0.3, 0.99})
        EXPECT_NEAR(AkDistFun::IdfChi(p, 2.0), -2.0 * std::log1p(-p), -2.0 * std::log1p(-p) * 1e-6) << p;
    // Small degrees of freedom use the Newton starting iteration; its answer inverts CdfChi.
    for (double p : {0.9, 0.99}) {
        const double q = AkDistFun::IdfChi(p, 0.05);
        EXPECT_NEAR(AkDistFun::CdfChi(q, 0.05), p, 1e-6) << p;
    }
    for (double v : {AkDistFun::IdfChi(1.0, 3.0), AkDistFun::IdfChi(-0.1, 3.0), AkDistFun::IdfChi(0.5, 0.0),
                     AkDistFun::IdfGam(1.0, 2.0, 1.0), AkDistFun::IdfGam(0.5, 0.0, 1.0),
                     AkDistFun::IdfGam(0.5, 2.0, 0.0), AkDistFun::IdfGam(-0.5, 2.0, 1.0)})
        EXPECT_TRUE(IsMissing(v));
    EXPECT_EQ(AkDistFun::IdfGam(0.0, 2.0, 1.0), 0.0);
    // Exponential: -ln(1 - p) / rate.
    EXPECT_NEAR(AkDistFun::IdfGam(0.75, 1.0, 4.0), std::log(4.0) / 4.0, std::log(4.0) / 4.0 * 1e-6);
    // The bisection on its own: R qchisq(0.5, 3) = 2.3659738843753377, tolerance 1e-8 of mid.
    int64_t status = -1;
    EXPECT_NEAR(AkDistFun::idfchb(0.5, 3.0, 2.0, status), 2.3659738843753377, 2.37 * 2e-8);
    EXPECT_EQ(status, 0);
}

TEST(AkDistFun, BetaQuantile) {
    // p = 0 and p = 1 are answered before the shapes are looked at.
    EXPECT_EQ(AkDistFun::IdfBeta(0.0, -1.0, 2.0), 0.0);
    EXPECT_EQ(AkDistFun::IdfBeta(1.0, 2.0, -1.0), 1.0);
    for (double v : {AkDistFun::IdfBeta(0.5, -1.0, 2.0), AkDistFun::IdfBeta(0.5, 2.0, 0.0),
                     AkDistFun::IdfBeta(1.5, 2.0, 2.0), AkDistFun::IdfBeta(-0.5, 2.0, 2.0)})
        EXPECT_EQ(v, -1.0);
    // Closed forms: a = 1, b = 1, a = b = 1/2, a = b at the median.
    EXPECT_NEAR(AkDistFun::IdfBeta(0.36, 1.0, 2.0), 0.2, 1e-15);
    EXPECT_NEAR(AkDistFun::IdfBeta(0.25, 2.0, 1.0), 0.5, 1e-15);
    EXPECT_NEAR(AkDistFun::IdfBeta(1.0 / 3.0, 0.5, 0.5), 0.25, 1e-15);
    EXPECT_EQ(AkDistFun::IdfBeta(0.5, 7.0, 7.0), 0.5);
    EXPECT_NEAR(AkDistFun::IdfBeta(0.3, 2.0, 2.0), 1.0 - AkDistFun::IdfBeta(0.7, 2.0, 2.0), 1e-15);
    // Newton result inverts the distribution function.
    const double x = AkDistFun::IdfBeta(0.2, 3.0, 5.0);
    EXPECT_NEAR(AkDistFun::CdfBeta(x, 3.0, 5.0), 0.2, 1e-9);
}

TEST(AkDistFun, BetaQuantilesFarFromTheStartingClamp) {
    // The modified Newton-Raphson keeps its iterates at or above 1e-12 and stops on absolute
    // steps; the refinement after it must reach quantiles far below that, and the distance
    // from 1 of quantiles next to 1, to full relative precision.
    // Beta(1, 1) is uniform: the quantile is p (a = b = 1 is not one of the closed forms).
    for (double p : {1e-300, 1e-30, 1e-9, 0.3})
        EXPECT_NEAR(AkDistFun::IdfBeta(p, 1.0, 1.0), p, p * 1e-13) << p;
    const double nearOne = 1.0 - std::ldexp(1.0, -40);
    EXPECT_NEAR(1.0 - AkDistFun::IdfBeta(nearOne, 1.0, 1.0), std::ldexp(1.0, -40), std::ldexp(1.0, -40) * 1e-13);
    // Beta(2, 2): p = x^2 (3 - 2x), so x = sqrt(p/3) (1 + x/3 + ...) for small p.
    for (double p : {1e-20, 1e-100})
        EXPECT_NEAR(AkDistFun::IdfBeta(p, 2.0, 2.0), std::sqrt(p / 3.0), std::sqrt(p / 3.0) * 1e-10) << p;
    // Small first shape: I_x(a, b) = x^a/(a B(a, b)) (1 + O(x)), x = (p a B(a, b))^(1/a).
    const double lnB = std::lgamma(0.1) + std::lgamma(5.0) - std::lgamma(5.1);
    const double x = std::exp((std::log(1e-20) + std::log(0.1) + lnB) / 0.1);
    EXPECT_NEAR(AkDistFun::IdfBeta(1e-20, 0.1, 5.0), x, x * 1e-10);
    // A quantile below the smallest double is 0: x = (1e-50 a B)^10, about 1e-501.
    EXPECT_EQ(AkDistFun::IdfBeta(1e-50, 0.1, 5.0), 0.0);
}

TEST(AkDistFun, TQuantileNextToTheMedianAndInTheTails) {
    // Two degrees of freedom: t = (2p - 1)/sqrt(2 p (1 - p)); p = 1/2 +- 2^-30 is exact.
    for (double d : {std::ldexp(1.0, -30), -std::ldexp(1.0, -30), 0.3, -0.49}) {
        const double p = 0.5 + d;
        const double t = (2.0 * p - 1.0) / std::sqrt(2.0 * p * (1.0 - p));
        EXPECT_NEAR(AkDistFun::IdfT(p, 2.0), t, std::fabs(t) * 1e-12) << d;
    }
    EXPECT_NEAR(AkDistFun::IdfT(1e-100, 2.0), -1.0 / std::sqrt(2e-100), 1.0 / std::sqrt(2e-100) * 1e-12);
    // One degree of freedom: t = tan(pi (p - 1/2)) = -1/tan(pi p). At p = 1e-300 the beta
    // quantile (pi p)^2 is far below the smallest double while t is not.
    EXPECT_NEAR(AkDistFun::IdfT(0.5 + std::ldexp(1.0, -30), 1.0), std::tan(kPi * std::ldexp(1.0, -30)),
                std::tan(kPi * std::ldexp(1.0, -30)) * 1e-12);
    EXPECT_NEAR(AkDistFun::IdfT(1e-300, 1.0), -1.0 / (kPi * 1e-300), 1.0 / (kPi * 1e-300) * 1e-12);
    // F(1, 2) and F(2, 2) at a tiny probability: 2p^2/(1 - p^2) (P(F <= f) = sqrt(f/(f + 2)))
    // and p/(1 - p). (p + 1)/2 is 0.5 in double here, so the F(1, df) quantile must not go
    // through it.
    EXPECT_NEAR(AkDistFun::IdfF(1e-20, 1.0, 2.0), 2e-40, 2e-40 * 1e-12);
    EXPECT_NEAR(AkDistFun::IdfF(1e-20, 2.0, 2.0), 1e-20, 1e-20 * 1e-12);
}

TEST(AkDistFun, TAndFQuantiles) {
    for (double df : {0.5, 3.0, 1e9})
        EXPECT_EQ(AkDistFun::IdfT(0.5, df), 0.0);
    // One degree of freedom: tan(pi (p - 1/2)).
    EXPECT_NEAR(AkDistFun::IdfT(0.9, 1.0), std::tan(kPi * 0.4), std::tan(kPi * 0.4) * 1e-8);
    EXPECT_NEAR(AkDistFun::IdfT(0.1, 1.0), -std::tan(kPi * 0.4), std::tan(kPi * 0.4) * 1e-8);
    // IdfT sees (p + 1)/2 rounded to a double, IdfF(p, 1, df) works from p itself: the two
    // agree exactly where (p + 1)/2 is exact (0.5, 0.95) and to that rounding otherwise (0.1:
    // 0.55 carries a relative error of about 1e-16, 1e-15 of the small two-sided tail 0.1).
    for (double p : {0.1, 0.5, 0.95}) {
        for (double df : {2.0, 7.0, 30.0}) {
            const double t = AkDistFun::IdfT(p / 2.0 + 0.5, df);
            if ((p / 2.0 + 0.5) - 0.5 == p / 2.0)
                EXPECT_EQ(AkDistFun::IdfF(p, 1.0, df), t * t) << p << " " << df;
            else
                EXPECT_NEAR(AkDistFun::IdfF(p, 1.0, df), t * t, t * t * 1e-14) << p << " " << df;
        }
    }
    // F(2, 2): the quantile is p / (1 - p).
    EXPECT_NEAR(AkDistFun::IdfF(0.75, 2.0, 2.0), 3.0, 3.0 * 1e-8);
    EXPECT_EQ(AkDistFun::IdfF(0.0, 3.0, 4.0), 0.0);
    for (double v : {AkDistFun::IdfT(0.0, 3.0), AkDistFun::IdfT(1.0, 3.0), AkDistFun::IdfT(0.3, 0.0),
                     AkDistFun::IdfF(1.0, 3.0, 4.0), AkDistFun::IdfF(0.5, 0.0, 4.0), AkDistFun::IdfF(0.5, 3.0, 0.0),
                     AkDistFun::IdfF(-0.5, 3.0, 4.0)})
        EXPECT_TRUE(IsMissing(v));
}

}  // namespace ak_dist_fun_test
