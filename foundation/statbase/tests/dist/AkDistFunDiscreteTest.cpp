// Discrete distributions and grouped-data percentiles. The reference table is written by
// tools/refgen/statbase_discrete.R (R's pbinom, dbinom, phyper; the binomial quantile by brute
// force over pbinom). Tolerances: pbinom and dbinom 1e-12 absolute up to n = 5000; the
// quantile exactly; phyper on the exact branch 1e-10 absolute.
//
// Above n = 5000 the binomial point probability is exp of ln Gamma(n + 1) - ln Gamma(i + 1) -
// ln Gamma(n + 1 - i) + ..., where ln Gamma(n + 1) is about n ln n: each of those values carries
// a rounding error of about n ln n * 2^-52, which the exponential turns into a relative error
// of the same size (about 2.4e-10 for n = 100000). Those rows are held to 1e-12 plus four
// times that relative error.

#include "statbase/dist/AkDistFun.h"
#include "statbase/core/AkMV.h"

#include "RefCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ak_dist_fun_discrete_test {

using namespace ReVero_820;
using AkCommon_820::AkMV;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

double Hyper(double x, double N, double m, double k) {
    int32_t status = -1;
    const double v = AkDistFun::CDFHyper(x, N, m, k, status);
    EXPECT_EQ(status, 0) << x << " " << N << " " << m << " " << k;
    return v;
}

TEST(AkDistFunDiscrete, AgreesWithR) {
    int counts[4] = {0, 0, 0, 0};
    for (const refcsv::Row& r : refcsv::Read("discrete_reference.csv")) {
        const double* a = r.args.data();
        int64_t status = -1;
        const double n = a[1];
        const double binTol =
            n <= 5000.0 ? 1e-12 : 1e-12 + 4.0 * n * std::log(n) * 2.220446049250313e-16 * std::fabs(r.value);
        if (r.function == "pbinom") {
            EXPECT_NEAR(AkDistFun::CdfBin(a[0], a[1], a[2], status), r.value, binTol)
                << "pbinom(" << a[0] << ", " << a[1] << ", " << a[2] << ") line " << r.line;
            EXPECT_EQ(status, 0);
            ++counts[0];
        } else if (r.function == "dbinom") {
            EXPECT_NEAR(AkDistFun::PdfBin(a[0], a[1], a[2], status), r.value, binTol)
                << "dbinom(" << a[0] << ", " << a[1] << ", " << a[2] << ") line " << r.line;
            EXPECT_EQ(status, 0);
            ++counts[1];
        } else if (r.function == "idfbin") {
            EXPECT_EQ(AkDistFun::IdfBin(a[0], a[1], a[2], status), r.value)
                << "IdfBin(" << a[0] << ", " << a[1] << ", " << a[2] << ") line " << r.line;
            EXPECT_EQ(status, 0);
            ++counts[2];
        } else if (r.function == "phyper") {
            EXPECT_NEAR(Hyper(a[0], a[1], a[2], a[3]), r.value, 1e-10)
                << "phyper x=" << a[0] << " N=" << a[1] << " m=" << a[2] << " k=" << a[3] << " line " << r.line;
            ++counts[3];
        } else {
            ADD_FAILURE() << "unknown function " << r.function;
        }
    }
    EXPECT_GT(counts[0], 300);
    EXPECT_GT(counts[1], 100);
    EXPECT_GT(counts[2], 100);
    EXPECT_GT(counts[3], 80);
}

TEST(AkDistFunDiscrete, BinomialEdges) {
    int64_t st = -1;
    // C(5,0..2) = 1, 5, 10 of 32; through the incomplete beta I_0.5(3, 3), to rounding.
    EXPECT_NEAR(AkDistFun::CdfBin(2.7, 5, 0.5, st), 0.5, 1e-15);
    EXPECT_EQ(AkDistFun::CdfBin(2.7, 5, 0.5, st), AkDistFun::CdfBin(2, 5, 0.5, st));
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(AkMV::IsMissing(AkDistFun::CdfBin(2, 5.5, 0.5, st)));
    EXPECT_EQ(st, 3);
    EXPECT_TRUE(AkMV::IsMissing(AkDistFun::CdfBin(2, kNaN, 0.5, st)));
    EXPECT_EQ(st, 3);
    for (double bad : {-0.1, 1.1, kNaN}) {
        EXPECT_TRUE(AkMV::IsMissing(AkDistFun::CdfBin(2, 5, bad, st)));
        EXPECT_EQ(st, 1);
    }
    EXPECT_TRUE(AkMV::IsMissing(AkDistFun::CdfBin(0, 0, 0.5, st)));
    EXPECT_EQ(st, 1);
    for (double x : {0.0, 3.0, 1e9})
        EXPECT_EQ(AkDistFun::CdfBin(x, 7, 0.0, st), 1.0);
    EXPECT_EQ(AkDistFun::CdfBin(-1, 7, 0.0, st), 0.0);
    EXPECT_EQ(AkDistFun::CdfBin(6.9, 7, 1.0, st), 0.0);
    EXPECT_EQ(AkDistFun::CdfBin(7, 7, 1.0, st), 1.0);
    EXPECT_EQ(AkDistFun::CdfBin(kNaN, 7, 0.4, st), 0.0);
    EXPECT_EQ(AkDistFun::CdfBin(-0.5, 7, 0.4, st), 0.0);
    EXPECT_DOUBLE_EQ(AkDistFun::CdfBin(0.9, 7, 0.4, st), std::pow(0.6, 7));
    EXPECT_EQ(AkDistFun::CdfBin(7, 7, 0.4, st), 1.0);

    EXPECT_EQ(AkDistFun::PdfBin(2.5, 5, 0.5, st), 0.0);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(AkDistFun::PdfBin(0, 5, 0.0, st), 1.0);
    EXPECT_EQ(AkDistFun::PdfBin(1, 5, 0.0, st), 0.0);
    EXPECT_EQ(AkDistFun::PdfBin(5, 5, 1.0, st), 1.0);
    EXPECT_EQ(AkDistFun::PdfBin(-1, 5, 0.3, st), 0.0);
    EXPECT_EQ(AkDistFun::PdfBin(6, 5, 0.3, st), 0.0);
    EXPECT_DOUBLE_EQ(AkDistFun::PdfBin(3, 5, 0.5, st), 10.0 / 32.0);
    // n need not be whole: C(5.5, 2) = 5.5 * 4.5 / 2 = 12.375.
    EXPECT_NEAR(AkDistFun::PdfBin(2, 5.5, 0.5, st), 12.375 * std::pow(0.5, 5.5), 1e-15);
    EXPECT_EQ(st, 0);
    for (double bad : {-0.1, 1.1, kNaN}) {
        EXPECT_TRUE(AkMV::IsMissing(AkDistFun::PdfBin(2, 5, bad, st)));
        EXPECT_EQ(st, 1);
    }
    EXPECT_TRUE(AkMV::IsMissing(AkDistFun::PdfBin(0, 0.5, 0.5, st)));
    EXPECT_EQ(st, 1);
}

TEST(AkDistFunDiscrete, BinomialQuantileEdges) {
    int64_t st = -1;
    EXPECT_EQ(AkDistFun::IdfBin(0, 10, 0.3, st), -1.0);
    EXPECT_EQ(AkDistFun::IdfBin(0, 10, 1.0, st), 9.0);
    EXPECT_EQ(AkDistFun::IdfBin(1, 10, 0.3, st), 10.0);
    EXPECT_EQ(AkDistFun::IdfBin(1, 10, 0.0, st), 0.0);
    EXPECT_EQ(AkDistFun::IdfBin(0.4, 10, 1.0, st), 9.0);
    EXPECT_EQ(AkDistFun::IdfBin(0.4, 10, 0.0, st), 0.0);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(AkMV::IsMissing(AkDistFun::IdfBin(0.5, 10.5, 0.3, st)));
    EXPECT_EQ(st, 1);
    for (double p : {-0.1, 1.1}) {
        EXPECT_TRUE(AkMV::IsMissing(AkDistFun::IdfBin(p, 10, 0.3, st)));
        EXPECT_EQ(st, 2);
        EXPECT_TRUE(AkMV::IsMissing(AkDistFun::IdfBin(0.3, 10, p, st)));
        EXPECT_EQ(st, 2);
    }
    EXPECT_TRUE(AkMV::IsMissing(AkDistFun::IdfBin(0.3, 0, 0.3, st)));
    EXPECT_EQ(st, 2);
    // P(X <= 2) = 79/4096 <= 0.025 < P(X <= 3) for n = 12, prob 0.5.
    EXPECT_EQ(AkDistFun::IdfBin(0.025, 12, 0.5, st), 2.0);
}

TEST(AkDistFunDiscrete, LogBinomialCoefficient) {
    int64_t st = -1;
    EXPECT_DOUBLE_EQ(AkDistFun::dnlbnc(10, 3, st), std::log(120.0));
    EXPECT_DOUBLE_EQ(AkDistFun::dnlbnc(33, 16, st), std::log(1166803110.0));
    EXPECT_NEAR(AkDistFun::dnlbnc(34, 17, st), std::log(2333606220.0), 1e-12);
    EXPECT_EQ(AkDistFun::dnlbnc(7, 0, st), 0.0);
    EXPECT_EQ(AkDistFun::dnlbnc(7, 7, st), 0.0);
    EXPECT_EQ(st, 0);
    for (auto args : {std::pair<double, double>{-1, 0}, {3, -1}, {3, 4}}) {
        EXPECT_TRUE(AkMV::IsMissing(AkDistFun::dnlbnc(args.first, args.second, st)));
        EXPECT_EQ(st, 1);
    }
}

TEST(AkDistFunDiscrete, HypergeometricEdges) {
    // Support of N = 10, m = 8, k = 4 is 2 ... 4.
    EXPECT_EQ(Hyper(1, 10, 8, 4), 0.0);
    EXPECT_EQ(Hyper(-3, 10, 8, 4), 0.0);
    EXPECT_EQ(Hyper(4, 10, 8, 4), 1.0);
    EXPECT_EQ(Hyper(1e30, 10, 8, 4), 1.0);
    // P(X <= 2) = C(8,2) C(2,2) / C(10,4) = 28/210; x is truncated toward zero.
    EXPECT_NEAR(Hyper(2.9, 10, 8, 4), 28.0 / 210.0, 1e-15);
    // Exchanging m and k changes nothing below the normal approximation (above N = 1000 up
    // to the rounding of the log gamma values, about 4000 ln 4000 * 2^-52).
    for (double x : {3.0, 10.0, 17.0}) {
        EXPECT_NEAR(Hyper(x, 200, 30, 70), Hyper(x, 200, 70, 30), 1e-14);
        EXPECT_NEAR(Hyper(x, 4000, 30, 700), Hyper(x, 4000, 700, 30), 1e-11);
    }

    int32_t st = -1;
    struct Bad {
        double x, N, m, k;
    } bad[] = {{1, 10.5, 3, 4}, {1, 10, 3.5, 4}, {1, 10, 0, 4}, {1, 10, 11, 4}, {1, 1e19, 3, 4}, {kNaN, 10, 3, 4},
               {1, kNaN, 3, 4}};
    for (const Bad& b : bad) {
        EXPECT_TRUE(AkMV::IsMissing(AkDistFun::CDFHyper(b.x, b.N, b.m, b.k, st)));
        EXPECT_EQ(st, 1);
    }
}

TEST(AkDistFunDiscrete, HypergeometricNormalApproximation) {
    // N > 10000 and min(m, N - m) = 5000 > 16 max(r, 1/r) = 24 with r = 40000/60000.
    const double N = 100000, m = 5000, k = 40000;
    const double mu = m * k / N;
    const double sd = std::sqrt((N - k) / N * mu * ((N - m) / (N - 1)));
    for (double x : {1900.0, 2000.0, 2050.0}) {
        EXPECT_NEAR(Hyper(x, N, m, k), Phi((x - mu + 0.5) / sd), 1e-14) << x;
        EXPECT_NEAR(Hyper(x, N, k, m), Phi((x - mu + 0.5) / sd), 1e-14) << x;
    }
}

TEST(AkDistFunDiscrete, GroupedPercentileMidpoints) {
    const std::vector<double> none;
    double r = 0;
    int flag = 9;
    AkDistFun::GPTile(1, 50, {10}, {3}, none, 0, r, flag);
    EXPECT_TRUE(AkMV::IsMissing(r));
    EXPECT_EQ(flag, -1);
    AkDistFun::GPTile(3, 50, {10, 20}, {1, 2, 1}, none, 0, r, flag);  // fewer values than count
    EXPECT_EQ(flag, -1);

    const std::vector<double> v{10, 20, 30}, f{1, 2, 1};
    AkDistFun::GPTile(3, 50, v, f, none, 0, r, flag);
    EXPECT_EQ(r, 20.0);
    EXPECT_EQ(flag, 0);
    AkDistFun::GPTile(3, 10, v, f, none, 0, r, flag);  // target 0.4 below the first midpoint 0.5
    EXPECT_TRUE(AkMV::IsMissing(r));
    EXPECT_EQ(flag, 1);
    AkDistFun::GPTile(3, 95, v, f, none, 0, r, flag);  // 3.8 above the last midpoint 3.5
    EXPECT_TRUE(AkMV::IsMissing(r));
    EXPECT_EQ(flag, 2);
    AkDistFun::GPTile(3, 87.5, v, f, none, 0, r, flag);  // exactly the last midpoint
    EXPECT_EQ(r, 30.0);
    EXPECT_EQ(flag, 0);
    // Midpoints 0.5, 2, 3.5: target 1.25 lies half-way between the first two.
    AkDistFun::GPTile(3, 31.25, v, f, none, 0, r, flag);
    EXPECT_DOUBLE_EQ(r, 15.0);
    // Midpoints 1, 2, 2, 3: two of them at the target give no single value.
    AkDistFun::GPTile(4, 50, {1, 2, 3, 4}, {2, 0, 0, 2}, none, 0, r, flag);
    EXPECT_TRUE(AkMV::IsMissing(r));
    EXPECT_EQ(flag, 0);
}

TEST(AkDistFunDiscrete, GroupedPercentileClassWidth) {
    // Width 10: groups [0,10), [10,20), [20,30), [30,40) with frequencies 2, 2, 0, 4.
    const std::vector<double> v{5, 15, 25, 35}, f{2, 2, 0, 4}, w{10};
    double r = 0;
    int flag = 9;
    struct Case {
        double percent, expect;
    } cases[] = {{25, 10}, {50, 20}, {75, 35}, {100, 40}, {12.5, 5}, {0, 0}};
    for (const Case& c : cases) {
        AkDistFun::GPTile(4, c.percent, v, f, w, 1, r, flag);
        EXPECT_DOUBLE_EQ(r, c.expect) << c.percent;
        EXPECT_EQ(flag, 0);
    }
    // A target of 0 before an empty first group has no preceding group.
    AkDistFun::GPTile(2, 0, {5, 15}, {0, 3}, w, 1, r, flag);
    EXPECT_TRUE(AkMV::IsMissing(r));
    AkDistFun::GPTile(4, 120, v, f, w, 1, r, flag);
    EXPECT_TRUE(AkMV::IsMissing(r));
}

TEST(AkDistFunDiscrete, GroupedPercentileBoundaries) {
    // Classes [0,10), [10,20) and [20, 30): the last ends at 2*25 - 20 = 30.
    const std::vector<double> b{0, 10, 20};
    double r = 0;
    int flag = 9;
    struct Case {
        double percent, expect;
    } cases[] = {{50, 15}, {0, 0}, {100, 30}, {25, 7.5}, {75, 22.5}};
    for (const Case& c : cases) {
        AkDistFun::GPTile(3, c.percent, {5, 15, 25}, {2, 2, 2}, b, 3, r, flag);
        EXPECT_DOUBLE_EQ(r, c.expect) << c.percent;
        EXPECT_EQ(flag, 0);
    }
    // Nothing below the first class's end: a target of 0 is the first boundary.
    AkDistFun::GPTile(2, 0, {15, 25}, {3, 3}, b, 3, r, flag);
    EXPECT_EQ(r, 0.0);
    // Values below the first boundary count in the first class.
    AkDistFun::GPTile(3, 50, {-5, 5, 15}, {2, 1, 3}, b, 3, r, flag);
    EXPECT_DOUBLE_EQ(r, 10.0);
    // No value above the last boundary: the last class has no end.
    AkDistFun::GPTile(2, 100, {5, 15}, {1, 1}, b, 3, r, flag);
    EXPECT_DOUBLE_EQ(r, 20.0);
    AkDistFun::GPTile(2, 150, {5, 15}, {1, 1}, b, 3, r, flag);
    EXPECT_TRUE(AkMV::IsMissing(r));
    AkDistFun::GPTile(3, 50, {5, 15, 25}, {2, 2, 2}, {0, 10}, 3, r, flag);  // fewer bounds than nbounds
    EXPECT_EQ(flag, -1);
}

TEST(AkDistFunDiscrete, MedianConfidenceInterval) {
    double lo = 0, hi = 0, level = 0;
    AkDistFun::Mednci(3, {4, 7, 9}, {1, 0, 1}, 2, 95, true, lo, hi, level);
    EXPECT_EQ(lo, 4.0);
    EXPECT_EQ(hi, 9.0);
    EXPECT_EQ(level, 100.0);
    AkDistFun::Mednci(1, {4}, {1}, 1, 95, true, lo, hi, level);
    EXPECT_TRUE(AkMV::IsMissing(lo) && AkMV::IsMissing(hi) && AkMV::IsMissing(level));

    // r = 2 (P(X <= 2) = 79/4096 for n = 12): order statistics 3 and 10 both lie in the third
    // group. Level 200 (I_0.5(3, 10) - 0.5) = 200 (0.5 - 79/4096).
    AkDistFun::Mednci(3, {1, 2, 3}, {1, 1, 10}, 12, 95, true, lo, hi, level);
    EXPECT_EQ(lo, 3.0);
    EXPECT_EQ(hi, 3.0);
    EXPECT_NEAR(level, 200.0 * (0.5 - 79.0 / 4096.0), 1e-12);

    // Values 1 ... 20 once each: r = 5 (P(X <= 5) = 21700/2^20), interval [x(6), x(15)].
    std::vector<double> v, f(20, 1.0);
    for (int i = 1; i <= 20; ++i)
        v.push_back(i);
    AkDistFun::Mednci(20, v, f, 20, 95, true, lo, hi, level);
    EXPECT_EQ(lo, 6.0);
    EXPECT_EQ(hi, 15.0);
    EXPECT_NEAR(level, 200.0 * (0.5 - 21700.0 / 1048576.0), 1e-12);
    AkDistFun::Mednci(20, v, f, 20, 95, false, lo, hi, level);
    EXPECT_TRUE(AkMV::IsMissing(level));
    // Confidence 100: r = -1, the whole range.
    AkDistFun::Mednci(20, v, f, 20, 100, true, lo, hi, level);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 20.0);
    EXPECT_EQ(level, 100.0);
    // A trial count that is not whole leaves everything missing.
    AkDistFun::Mednci(20, v, f, 20.5, 95, true, lo, hi, level);
    EXPECT_TRUE(AkMV::IsMissing(lo) && AkMV::IsMissing(hi) && AkMV::IsMissing(level));
}

}  // namespace ak_dist_fun_discrete_test
