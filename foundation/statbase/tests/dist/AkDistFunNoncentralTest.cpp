// Noncentral chi-square, F and t distribution functions and the noncentrality searches. The
// reference table is written by tools/refgen/statbase_noncentral.R (R's pchisq, pf and pt with
// ncp); the series here stop at a remainder of 1e-12 and R's at 1e-9 (pf) or 1e-12, so the
// comparison tolerance is 1e-9 absolute. The F rows are also compared with the Poisson mixture
// of R's pbeta (good to about 1e-14) at 1e-11: the series bound plus rounding.

#include "statbase/dist/AkDistFun.h"
#include "statbase/core/AkMV.h"

#include "RefCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ak_dist_fun_noncentral_test {

using namespace ReVero_820;
using AkCommon_820::AkMV;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

bool IsMissing(double v) { return AkMV::IsMissing(v); }

TEST(AkDistFunNoncentral, AgreesWithR) {
    int counts[4] = {0, 0, 0, 0};
    for (const refcsv::Row& r : refcsv::Read("noncentral_reference.csv")) {
        const double* a = r.args.data();
        if (r.function == "pchisq") {
            EXPECT_NEAR(AkDistFun::NonCentralCdfChi(a[0], a[1], a[2]), r.value, 1e-9)
                << "pchisq(" << a[0] << ", " << a[1] << ", ncp = " << a[2] << ") line " << r.line;
            ++counts[0];
        } else if (r.function == "pf") {
            EXPECT_NEAR(AkDistFun::NonCentralCdfF(a[0], a[1], a[2], a[3], 1e-12), r.value, 1e-9)
                << "pf(" << a[0] << ", " << a[1] << ", " << a[2] << ", ncp = " << a[3] << ") line " << r.line;
            ++counts[1];
        } else if (r.function == "pfmix") {
            EXPECT_NEAR(AkDistFun::NonCentralCdfF(a[0], a[1], a[2], a[3], 1e-12), r.value, 1e-11)
                << "mixture F(" << a[0] << ", " << a[1] << ", " << a[2] << ", ncp = " << a[3] << ") line " << r.line;
            ++counts[3];
        } else if (r.function == "pt") {
            EXPECT_NEAR(AkDistFun::NonCentralCdfT(a[0], a[1], a[2]), r.value, 1e-9)
                << "pt(" << a[0] << ", " << a[1] << ", ncp = " << a[2] << ") line " << r.line;
            ++counts[2];
        } else {
            ADD_FAILURE() << "unknown function " << r.function;
        }
    }
    EXPECT_GT(counts[0], 200);
    EXPECT_GT(counts[1], 150);
    EXPECT_GT(counts[2], 300);
    EXPECT_EQ(counts[3], counts[1]);
}

TEST(AkDistFunNoncentral, ChiSquareEdges) {
    for (double x : {0.3, 4.0, 17.0})
        for (double df : {0.7, 3.0, 25.0})
            EXPECT_NEAR(AkDistFun::NonCentralCdfChi(x, df, 0.0), AkDistFun::CdfChi(x, df), 1e-15) << x << " " << df;
    EXPECT_EQ(AkDistFun::NonCentralCdfChi(0.0, 4.0, 3.0), 0.0);
    EXPECT_EQ(AkDistFun::NonCentralCdfChi(-2.0, 4.0, 3.0), 0.0);
    EXPECT_EQ(AkDistFun::NonCentralCdfChi(kInf, 4.0, 3.0), 1.0);
    // R: pchisq(50, 10, 30) = 0.80809496162872663.
    EXPECT_NEAR(AkDistFun::NonCentralCdfChi(50.0, 10.0, 30.0), 0.80809496162872663, 1e-12);
    for (double bad : {-1.0, kNaN, kInf})
        EXPECT_TRUE(IsMissing(AkDistFun::NonCentralCdfChi(3.0, 4.0, bad))) << bad;
    for (double bad : {0.0, -2.0, kNaN})
        EXPECT_TRUE(IsMissing(AkDistFun::NonCentralCdfChi(3.0, bad, 1.0))) << bad;
    EXPECT_TRUE(IsMissing(AkDistFun::NonCentralCdfChi(kNaN, 4.0, 1.0)));
}

TEST(AkDistFunNoncentral, FEdges) {
    for (double x : {0.2, 1.0, 3.5})
        EXPECT_NEAR(AkDistFun::NonCentralCdfF(x, 4.0, 12.0, 0.0, 1e-12), AkDistFun::CdfF(x, 4.0, 12.0), 1e-14) << x;
    EXPECT_EQ(AkDistFun::NonCentralCdfF(0.0, 4.0, 12.0, 2.0, 1e-12), 0.0);
    EXPECT_EQ(AkDistFun::NonCentralCdfF(kInf, 4.0, 12.0, 2.0, 1e-12), 1.0);
    // The Poisson mixture of R's pbeta: sum(dpois(k, 1.25) * pbeta(0.5, 2 + k, 6)) =
    // 0.81797426418163011 (R's pf(3, 4, 12, 2.5) stops early at 0.81797426388661498). The
    // series ignores a loose error bound: it no longer stops after its first term when the
    // bound is 1 or more.
    for (double bound : {1e-12, 1e-3, 1.0, 5.0})
        EXPECT_NEAR(AkDistFun::NonCentralCdfF(3.0, 4.0, 12.0, 2.5, bound), 0.81797426418163011, 1e-12) << bound;
    EXPECT_TRUE(IsMissing(AkDistFun::NonCentralCdfF(3.0, 0.0, 12.0, 2.5, 1e-12)));
    EXPECT_TRUE(IsMissing(AkDistFun::NonCentralCdfF(3.0, 4.0, -1.0, 2.5, 1e-12)));
    EXPECT_TRUE(IsMissing(AkDistFun::NonCentralCdfF(3.0, 4.0, 12.0, -0.5, 1e-12)));

    int64_t st = -1;
    EXPECT_TRUE(IsMissing(AkDistFun::ncdbet(0.5, 0.0, 2.0, 1.0, st, 1e-12)));
    EXPECT_EQ(st, 1);
    EXPECT_EQ(AkDistFun::ncdbet(1.0, 2.0, 2.0, 1.0, st, 1e-12), 1.0);
    EXPECT_EQ(AkDistFun::ncdbet(-0.1, 2.0, 2.0, 1.0, st, 1e-12), 0.0);
    EXPECT_EQ(st, 0);
}

TEST(AkDistFunNoncentral, TEdges) {
    for (double t : {-2.5, 0.4, 3.0})
        EXPECT_EQ(AkDistFun::NonCentralCdfT(t, 7.0, 0.0), AkDistFun::CdfT(t, 7.0)) << t;
    // t = 0 gives Phi(-delta): R pnorm(-1.3) = 0.096800484585610344.
    EXPECT_NEAR(AkDistFun::NonCentralCdfT(0.0, 7.0, 1.3), 0.096800484585610344, 1e-16);
    // R: pt(2, 10, 1) = 0.80761156253031108; the four sign combinations of t and delta.
    EXPECT_NEAR(AkDistFun::NonCentralCdfT(2.0, 10.0, 1.0), 0.80761156253031108, 1e-12);
    EXPECT_NEAR(AkDistFun::NonCentralCdfT(-1.5, 8.0, -2.0), 0.69626422218276351, 1e-12);
    EXPECT_NEAR(AkDistFun::NonCentralCdfT(1.5, 8.0, -2.0), 0.99943976161169301, 1e-12);
    EXPECT_NEAR(AkDistFun::NonCentralCdfT(-1.5, 8.0, 2.0), 0.00056023838830698836, 1e-12);
    EXPECT_EQ(AkDistFun::NonCentralCdfT(1e160, 3.0, 5.0), 1.0);
    EXPECT_EQ(AkDistFun::NonCentralCdfT(-kInf, 3.0, 5.0), 0.0);
    EXPECT_TRUE(IsMissing(AkDistFun::NonCentralCdfT(1.0, 0.0, 1.0)));
    EXPECT_TRUE(IsMissing(AkDistFun::NonCentralCdfT(kNaN, 3.0, 1.0)));
    EXPECT_TRUE(IsMissing(AkDistFun::NonCentralCdfT(1.0, 3.0, kNaN)));
}

TEST(AkDistFunNoncentral, ChiSquareSearchRoundTrips) {
    struct Case {
        double x, df, lambda;
    } cases[] = {{10.0, 3.0, 4.0}, {5.0, 1.0, 0.5}, {40.0, 12.0, 60.0}, {3.0, 8.0, 0.01}, {200.0, 30.0, 400.0}};
    for (const Case& c : cases) {
        const double p = AkDistFun::NonCentralCdfChi(c.x, c.df, c.lambda);
        const double found = AkDistFun::FindNCParamChi(c.x, c.df, p, 1e-12);
        EXPECT_NEAR(AkDistFun::NonCentralCdfChi(c.x, c.df, found), p, 1e-11) << c.x;
        EXPECT_NEAR(found, c.lambda, 1e-6 * std::max(1.0, c.lambda)) << c.x;
    }
    const double central = AkDistFun::CdfChi(10.0, 3.0);
    EXPECT_EQ(AkDistFun::FindNCParamChi(10.0, 3.0, central, 1e-10), 0.0);
    EXPECT_EQ(AkDistFun::FindNCParamChi(10.0, 3.0, central + 0.01, 1e-10), 0.0);
    EXPECT_EQ(AkDistFun::FindNCParamChi(-1.0, 3.0, 0.5, 1e-10), 0.0);  // P = 0 for every lambda
    EXPECT_TRUE(IsMissing(AkDistFun::FindNCParamChi(10.0, 0.0, 0.5, 1e-10)));
    EXPECT_TRUE(IsMissing(AkDistFun::FindNCParamChi(10.0, 3.0, 1.5, 1e-10)));
    EXPECT_TRUE(IsMissing(AkDistFun::FindNCParamChi(10.0, 3.0, 0.5, -1.0)));
}

TEST(AkDistFunNoncentral, FSearchRoundTrips) {
    struct Case {
        double x, df1, df2, lambda;
    } cases[] = {{2.0, 3.0, 20.0, 5.0}, {1.0, 1.0, 5.0, 0.3}, {4.0, 6.0, 40.0, 30.0}, {0.8, 10.0, 100.0, 2.0}};
    for (const Case& c : cases) {
        const double p = AkDistFun::NonCentralCdfF(c.x, c.df1, c.df2, c.lambda, 1e-12);
        // A search tolerance far above the series bound no longer spoils the probabilities.
        for (double tol : {1e-12, 1e-6}) {
            const double found = AkDistFun::FindNCParamF(c.x, c.df1, c.df2, p, tol);
            EXPECT_NEAR(found, c.lambda, tol < 1e-9 ? 1e-6 * std::max(1.0, c.lambda) : 1e-3 * std::max(1.0, c.lambda))
                << c.x << " tol " << tol;
        }
    }
    // At or above the central probability the answer is 0 (the noncentral form at 0 equals
    // the central one to rounding, so the probability is taken from it).
    const double c0 = AkDistFun::NonCentralCdfF(2.0, 3.0, 20.0, 0.0, 1e-12);
    EXPECT_EQ(AkDistFun::FindNCParamF(2.0, 3.0, 20.0, c0, 1e-10), 0.0);
    EXPECT_EQ(AkDistFun::FindNCParamF(2.0, 3.0, 20.0, c0 + 0.1, 1e-10), 0.0);
    EXPECT_TRUE(IsMissing(AkDistFun::FindNCParamF(2.0, 3.0, 0.0, 0.5, 1e-10)));
    EXPECT_TRUE(IsMissing(AkDistFun::FindNCParamF(2.0, 3.0, 20.0, -0.5, 1e-10)));
}

TEST(AkDistFunNoncentral, TSearchRoundTrips) {
    struct Case {
        double t, df, delta;
    } cases[] = {{2.0, 10.0, 1.5}, {0.5, 4.0, 3.0}, {3.0, 25.0, -1.0}, {0.0, 6.0, 2.0}, {1.0, 3.0, 0.2}};
    for (const Case& c : cases) {
        const double p = AkDistFun::NonCentralCdfT(c.t, c.df, c.delta);
        const double found = AkDistFun::FindNCParamT(c.t, c.df, p, 1e-12);
        EXPECT_NEAR(found, c.delta, 1e-7) << c.t << " " << c.delta;
    }
    // p equal to the central probability gives 0; above it the search goes to negative delta.
    const double c0 = AkDistFun::CdfT(1.0, 5.0);
    EXPECT_EQ(AkDistFun::FindNCParamT(1.0, 5.0, c0, 1e-10), 0.0);
    EXPECT_LT(AkDistFun::FindNCParamT(1.0, 5.0, c0 + 0.05, 1e-10), 0.0);
    EXPECT_GT(AkDistFun::FindNCParamT(1.0, 5.0, c0 - 0.05, 1e-10), 0.0);
    EXPECT_TRUE(IsMissing(AkDistFun::FindNCParamT(-1.0, 5.0, 0.5, 1e-10)));
    EXPECT_TRUE(IsMissing(AkDistFun::FindNCParamT(1.0, 0.0, 0.5, 1e-10)));
}

}  // namespace ak_dist_fun_noncentral_test
