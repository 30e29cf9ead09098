// The LINPACK routines for linear systems against R's LINPACK (libR) and LAPACK: the
// reference values are in tests/data/linpack_golden.txt, made by tools/refgen/linpack_golden.sh.
// Routines that R ships agree bit for bit (the same loops over the same level-1 kernels);
// LAPACK computes the same quantities with other loops, so agreement there is to 1e-14 of
// the largest reference value (these fixtures are well conditioned).

#include "LinpackTestSupport.h"
#include "statbase/matrix/Linpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace linpack_test {

using ReVero_820::Linpack;
using linpacktest::DetValue;
using linpacktest::ExpectClose;
using linpacktest::ExpectNormalized;
using linpacktest::ExpectSame;
using linpacktest::ExpectUpperClose;
using linpacktest::G;
using linpacktest::GInt;
using linpacktest::PackUpper;
using linpacktest::Rhs;

// Same computation, differing only in normalizations by factors that round to 1.
constexpr double kSameLoops = 1e-14;
constexpr double kOtherLoops = 1e-14;

// ---------------------------------------------------------------------------------------
// General matrices

TEST(LinpackGeneral, FactorSolveDeterminantAndInverseAgreeWithLapack) {
    std::vector<double> a = G("ge_a");
    std::vector<int> ipvt(5);
    EXPECT_EQ(Linpack::Dgefa(a.data(), 5, 5, ipvt.data()), 0);
    EXPECT_EQ(ipvt, GInt("ge_ipiv"));
    // U is the same factor LAPACK finds; L is stored differently (negated multipliers, rows
    // exchanged lazily), so only the upper triangle is compared.
    ExpectUpperClose(a.data(), G("ge_lu"), 5, kOtherLoops, "U");

    std::vector<double> b = G("ge_a");
    std::vector<double> x = Rhs(5);
    Linpack::Dgefa(b.data(), 5, 5, ipvt.data());
    Linpack::Dgesl(b.data(), 5, 5, ipvt.data(), x.data(), 0);
    ExpectClose(x, G("ge_x"), kOtherLoops, "A x = b");
    std::vector<double> xt = Rhs(5);
    Linpack::Dgesl(b.data(), 5, 5, ipvt.data(), xt.data(), 7); // any non-zero job: A' x = b
    ExpectClose(xt, G("ge_xt"), kOtherLoops, "A' x = b");

    double det[2];
    std::vector<double> work(5);
    Linpack::Dgedi(b.data(), 5, 5, ipvt.data(), det, work.data(), 11);
    ExpectNormalized(det);
    EXPECT_NEAR(DetValue(det), G("ge_det")[0], 1e-12 * std::fabs(G("ge_det")[0]));
    ExpectClose(b, G("ge_inv"), kOtherLoops, "inverse");
}

TEST(LinpackGeneral, ConditionEstimateOfATriangularMatrixIsTheTriangularEstimate) {
    // With an upper triangular A, Dgefa exchanges nothing and L = I, so Dgeco solves the
    // same systems as R's dtrco (up to the extra normalizations of the L steps).
    std::vector<double> t = G("tr_up");
    std::vector<int> ipvt(5);
    std::vector<double> z(5);
    const double rcond = Linpack::Dgeco(t.data(), 5, 5, ipvt.data(), z.data());
    EXPECT_NEAR(rcond, G("tr_up_rcond")[0], kSameLoops);
    ExpectClose(z, G("tr_up_z"), kSameLoops, "z");
}

TEST(LinpackGeneral, SingularAndExchangedPivots) {
    // Column-major [[1, 2], [2, 4]]: the second pivot is zero.
    double a[4] = {1, 2, 2, 4};
    int ipvt[2];
    EXPECT_EQ(Linpack::Dgefa(a, 2, 2, ipvt), 2);
    // [[0, 1], [1, 0]]: row 2 is the pivot of column 1.
    double p[4] = {0, 1, 1, 0};
    EXPECT_EQ(Linpack::Dgefa(p, 2, 2, ipvt), 0);
    EXPECT_EQ(ipvt[0], 2);
    EXPECT_EQ(ipvt[1], 2);
}

TEST(LinpackGeneral, SolvesTheSystemAndItsTranspose) {
    // A = [[2, 1], [0, 4]]; b = (3, 8). A x = b: x2 = 2, x1 = (3 - 2)/2.
    // A' x = b: x1 = 3/2, x2 = (8 - 1.5)/4.
    const double a0[4] = {2, 0, 1, 4};
    double a[4];
    std::copy(a0, a0 + 4, a);
    int ipvt[2];
    ASSERT_EQ(Linpack::Dgefa(a, 2, 2, ipvt), 0);
    double b[2] = {3, 8};
    Linpack::Dgesl(a, 2, 2, ipvt, b, 0);
    EXPECT_DOUBLE_EQ(b[0], 0.5);
    EXPECT_DOUBLE_EQ(b[1], 2.0);
    double c[2] = {3, 8};
    Linpack::Dgesl(a, 2, 2, ipvt, c, 1);
    EXPECT_DOUBLE_EQ(c[0], 1.5);
    EXPECT_DOUBLE_EQ(c[1], 1.625);
}

TEST(LinpackGeneral, ConditionOfIdentityIsOneAndOfZeroIsZero) {
    double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int ipvt[3];
    double z[3];
    EXPECT_DOUBLE_EQ(Linpack::Dgeco(id, 3, 3, ipvt, z), 1.0);
    double zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(Linpack::Dgeco(zero, 2, 2, ipvt, z), 0.0);
}

TEST(LinpackGeneral, DeterminantIsMantissaAndPowerOfTen) {
    // diag(2, 50): 100 = 1.0 * 10^2.
    double a[4] = {2, 0, 0, 50};
    int ipvt[2];
    Linpack::Dgefa(a, 2, 2, ipvt);
    double det[2] = {-7, -7};
    double work[2];
    Linpack::Dgedi(a, 2, 2, ipvt, det, work, 10);
    EXPECT_DOUBLE_EQ(det[0], 1.0);
    EXPECT_DOUBLE_EQ(det[1], 2.0);
    EXPECT_EQ(a[0], 2.0) << "job 10 computes no inverse";
    // A row exchange negates: [[0, 3], [0.5, 0]] has determinant -1.5.
    double p[4] = {0, 0.5, 3, 0};
    Linpack::Dgefa(p, 2, 2, ipvt);
    Linpack::Dgedi(p, 2, 2, ipvt, det, work, 10);
    EXPECT_DOUBLE_EQ(det[0], -1.5);
    EXPECT_DOUBLE_EQ(det[1], 0.0);
}

TEST(LinpackGeneral, DeterminantOfANonFiniteFactorEnds) {
    // The power-of-ten normalization would loop for ever on an infinite or NaN product; it
    // leaves such a value as it is.
    const double inf = std::numeric_limits<double>::infinity();
    double a[4] = {inf, 0, 0, 2};
    int ipvt[2] = {1, 2};
    double det[2];
    double work[2];
    Linpack::Dgedi(a, 2, 2, ipvt, det, work, 10);
    EXPECT_TRUE(std::isinf(det[0]));
    double n[4] = {std::nan(""), 0, 0, 2};
    Linpack::Dgedi(n, 2, 2, ipvt, det, work, 10);
    EXPECT_TRUE(std::isnan(det[0]));
}

// ---------------------------------------------------------------------------------------
// Band matrices

TEST(LinpackBand, FactorSolveAndDeterminantAgreeWithLapack) {
    std::vector<double> abd = G("gb_abd");
    std::vector<int> ipvt(6);
    EXPECT_EQ(Linpack::Dgbfa(abd.data(), 5, 6, 1, 2, ipvt.data()), 0);
    EXPECT_EQ(ipvt, GInt("gb_ipiv"));
    std::vector<double> x = Rhs(6), xt = Rhs(6);
    Linpack::Dgbsl(abd.data(), 5, 6, 1, 2, ipvt.data(), x.data(), 0);
    Linpack::Dgbsl(abd.data(), 5, 6, 1, 2, ipvt.data(), xt.data(), 1);
    ExpectClose(x, G("gb_x"), kOtherLoops, "A x = b");
    ExpectClose(xt, G("gb_xt"), kOtherLoops, "A' x = b");
    double det[2];
    Linpack::Dgbdi(abd.data(), 5, 6, 1, 2, ipvt.data(), det);
    ExpectNormalized(det);
    EXPECT_NEAR(DetValue(det), G("gb_det")[0], 1e-12 * std::fabs(G("gb_det")[0]));
}

TEST(LinpackBand, ConditionEstimateEqualsTheFullFormEstimate) {
    // Band elimination makes the same pivot choices as full elimination and only skips the
    // zeros, so the two estimates agree to rounding.
    std::vector<double> abd = G("gb_abd"), full = G("gb_full");
    std::vector<int> ipvt(6), ipvtFull(6);
    std::vector<double> z(6), zFull(6);
    const double rb = Linpack::Dgbco(abd.data(), 5, 6, 1, 2, ipvt.data(), z.data());
    const double rf = Linpack::Dgeco(full.data(), 6, 6, ipvtFull.data(), zFull.data());
    EXPECT_EQ(ipvt, ipvtFull);
    EXPECT_NEAR(rb, rf, 1e-14);
    ExpectClose(z, zFull, 1e-14, "z");
    EXPECT_GT(rb, 0.0);
}

// ---------------------------------------------------------------------------------------
// Tridiagonal matrices

TEST(LinpackTridiagonal, GeneralSolveAgreesWithLapack) {
    const std::vector<double> sub = G("gt_c");
    std::vector<double> c(6, 0.0), d = G("gt_d"), e = G("gt_e"), b = Rhs(6);
    std::copy(sub.begin(), sub.end(), c.begin() + 1); // c(2..n)
    e.push_back(0.0);                                 // e(n) is work space
    EXPECT_EQ(Linpack::Dgtsl(6, c.data(), d.data(), e.data(), b.data()), 0);
    ExpectClose(b, G("gt_x"), kOtherLoops, "x");
}

TEST(LinpackTridiagonal, SingularSystemsReportTheirPivot) {
    // n = 1: c[0] := d[0], b[0]/c[0]; a zero reports 1.
    double c1[1] = {9}, d1[1] = {4}, e1[1] = {0}, b1[1] = {2};
    EXPECT_EQ(Linpack::Dgtsl(1, c1, d1, e1, b1), 0);
    EXPECT_DOUBLE_EQ(b1[0], 0.5);
    double c0[1] = {9}, d0[1] = {0}, e0[1] = {0}, b0[1] = {2};
    EXPECT_EQ(Linpack::Dgtsl(1, c0, d0, e0, b0), 1);
    // The zero matrix of order 2: the first column has no pivot.
    double c2[2] = {0, 0}, d2[2] = {0, 0}, e2[2] = {0, 0}, b2[2] = {1, 1};
    EXPECT_EQ(Linpack::Dgtsl(2, c2, d2, e2, b2), 1);
    // [[1, 1], [1, 1]]: the last pivot is zero.
    double c3[2] = {0, 1}, d3[2] = {1, 1}, e3[2] = {1, 0}, b3[2] = {1, 1};
    EXPECT_EQ(Linpack::Dgtsl(2, c3, d3, e3, b3), 2);
}

TEST(LinpackTridiagonal, PositiveDefiniteSolveAgreesWithLapackForOddAndEvenOrders) {
    for (int n : {5, 6}) {
        const std::string p = "pt" + std::to_string(n);
        std::vector<double> d = G(p + "_d"), e = G(p + "_e"), b = Rhs(n);
        Linpack::Dptsl(n, d.data(), e.data(), b.data());
        ExpectClose(b, G(p + "_x"), kOtherLoops, p);
    }
    double d[1] = {4}, e[1] = {0}, b[1] = {3};
    Linpack::Dptsl(1, d, e, b);
    EXPECT_DOUBLE_EQ(b[0], 0.75);
    // Order 2 and 3 by hand: [[2, 1], [1, 2]] x = (3, 3) gives (1, 1);
    // [[2, 1, 0], [1, 2, 1], [0, 1, 2]] x = (3, 4, 3) gives (1, 1, 1).
    double d2[2] = {2, 2}, e2[2] = {1, 0}, b2[2] = {3, 3};
    Linpack::Dptsl(2, d2, e2, b2);
    EXPECT_DOUBLE_EQ(b2[0], 1.0);
    EXPECT_DOUBLE_EQ(b2[1], 1.0);
    double d3[3] = {2, 2, 2}, e3[3] = {1, 1, 0}, b3[3] = {3, 4, 3};
    Linpack::Dptsl(3, d3, e3, b3);
    for (double v : b3)
        EXPECT_DOUBLE_EQ(v, 1.0);
}

// ---------------------------------------------------------------------------------------
// Positive definite matrices

TEST(LinpackPositiveDefinite, FullStorageAgreesWithR) {
    std::vector<double> a = G("po_a");
    EXPECT_EQ(Linpack::Dpofa(a.data(), 5, 5), 0);
    ExpectSame(a, G("po_r"), "R (the strict lower triangle is untouched)");

    std::vector<double> f = G("po_a"), z(5);
    EXPECT_EQ(Linpack::Dpoco(f.data(), 5, 5, z.data()), G("po_rcond")[0]);
    ExpectSame(z, G("po_z"), "z");
    std::vector<double> x = Rhs(5);
    Linpack::Dposl(f.data(), 5, 5, x.data());
    ExpectSame(x, G("po_x"), "x");
    double det[2];
    Linpack::Dpodi(f.data(), 5, 5, det, 11);
    EXPECT_EQ(det[0], G("po_det")[0]);
    EXPECT_EQ(det[1], G("po_det")[1]);
    ExpectSame(f, G("po_inv"), "inverse in the upper triangle");

    std::vector<double> bad = G("po_a");
    bad[2 + 5 * 2] = -bad[2 + 5 * 2];
    EXPECT_EQ(Linpack::Dpofa(bad.data(), 5, 5), static_cast<int>(G("po_bad_info")[0]));
}

TEST(LinpackPositiveDefinite, PackedStorageAgreesWithR) {
    // The packed routines run the full-storage loops on the packed upper triangle.
    std::vector<double> ap = PackUpper(G("po_a"), 5);
    EXPECT_EQ(Linpack::Dppfa(ap.data(), 5), 0);
    ExpectSame(ap, PackUpper(G("po_r"), 5), "R");

    std::vector<double> f = PackUpper(G("po_a"), 5), z(5);
    EXPECT_EQ(Linpack::Dppco(f.data(), 5, z.data()), G("po_rcond")[0]);
    ExpectSame(z, G("po_z"), "z");
    std::vector<double> x = Rhs(5);
    Linpack::Dppsl(f.data(), 5, x.data());
    ExpectSame(x, G("po_x"), "x");
    double det[2];
    Linpack::Dppdi(f.data(), 5, det, 11);
    EXPECT_EQ(det[0], G("po_det")[0]);
    EXPECT_EQ(det[1], G("po_det")[1]);
    ExpectSame(f, PackUpper(G("po_inv"), 5), "inverse");

    std::vector<double> bad = PackUpper(G("po_a"), 5);
    bad[5] = -bad[5]; // (3, 3)
    EXPECT_EQ(Linpack::Dppfa(bad.data(), 5), 3);
    std::vector<double> bad2 = PackUpper(G("po_a"), 5);
    bad2[5] = -bad2[5];
    EXPECT_EQ(Linpack::Dppco(bad2.data(), 5, z.data()), 0.0);
}

TEST(LinpackPositiveDefinite, NotPositiveDefiniteGivesZeroCondition) {
    // [[1, 2], [2, 1]]: the leading minor of order 2 is negative.
    double a[4] = {1, 2, 2, 1};
    double z[2];
    EXPECT_EQ(Linpack::Dpoco(a, 2, 2, z), 0.0);
    double b[4] = {1, 2, 2, 1};
    EXPECT_EQ(Linpack::Dpofa(b, 2, 2), 2);
}

TEST(LinpackPositiveDefinite, BandStorageAgreesWithR) {
    std::vector<double> abd = G("pb_abd");
    EXPECT_EQ(Linpack::Dpbfa(abd.data(), 3, 6, 2), 0);
    ExpectSame(abd, G("pb_r"), "R");
    std::vector<double> x = Rhs(6);
    Linpack::Dpbsl(abd.data(), 3, 6, 2, x.data());
    ExpectSame(x, G("pb_x"), "x");
    // The determinant is the product of the squared diagonal of R (row m + 1 = 3).
    const std::vector<double> r = G("pb_r");
    double prod = 1.0;
    for (int j = 0; j < 6; ++j)
        prod *= r[static_cast<std::size_t>(2 + 3 * j)] * r[static_cast<std::size_t>(2 + 3 * j)];
    double det[2];
    Linpack::Dpbdi(abd.data(), 3, 6, 2, det);
    ExpectNormalized(det);
    EXPECT_NEAR(DetValue(det), prod, 1e-12 * prod);

    // The estimate from band storage equals R's dpoco on the full form up to rounding.
    std::vector<double> f = G("pb_abd"), z(6);
    EXPECT_NEAR(Linpack::Dpbco(f.data(), 3, 6, 2, z.data()), G("pb_rcond")[0], 1e-14);
    // Not positive definite: 0.
    std::vector<double> bad = G("pb_abd");
    bad[2 + 3 * 3] = -1.0;
    EXPECT_EQ(Linpack::Dpbco(bad.data(), 3, 6, 2, z.data()), 0.0);
    std::vector<double> bad2 = G("pb_abd");
    bad2[2 + 3 * 3] = -1.0;
    EXPECT_EQ(Linpack::Dpbfa(bad2.data(), 3, 6, 2), 4);
}

// ---------------------------------------------------------------------------------------
// Triangular matrices

TEST(LinpackTriangular, ConditionAndSolvesAgreeWithR) {
    std::vector<double> up = G("tr_up"), lo = G("tr_lo"), z(5);
    EXPECT_EQ(Linpack::Dtrco(up.data(), 5, 5, z.data(), 1), G("tr_up_rcond")[0]);
    ExpectSame(z, G("tr_up_z"), "upper z");
    EXPECT_EQ(Linpack::Dtrco(lo.data(), 5, 5, z.data(), 0), G("tr_lo_rcond")[0]);
    ExpectSame(z, G("tr_lo_z"), "lower z");
    for (int job : {0, 1, 10, 11}) {
        std::vector<double> x = Rhs(5);
        std::vector<double>& t = job % 10 ? up : lo;
        EXPECT_EQ(Linpack::Dtrsl(t.data(), 5, 5, x.data(), job), 0);
        char name[16];
        std::snprintf(name, sizeof name, "tr_sl%02d", job);
        ExpectSame(x, G(name), name);
    }
}

TEST(LinpackTriangular, InverseAndDeterminantAgreeWithLapack) {
    for (int upper : {0, 1}) {
        std::vector<double> t = G(upper ? "tr_up" : "tr_lo");
        double prod = 1.0;
        for (int i = 0; i < 5; ++i)
            prod *= t[static_cast<std::size_t>(i * 6)];
        double det[2];
        EXPECT_EQ(Linpack::Dtrdi(t.data(), 5, 5, det, 110 + upper), 0);
        ExpectNormalized(det);
        EXPECT_NEAR(DetValue(det), prod, 1e-12 * std::fabs(prod));
        const std::vector<double> inv = G(upper ? "tr_up_inv" : "tr_lo_inv");
        for (int j = 0; j < 5; ++j) {
            for (int i = 0; i < 5; ++i) {
                if (upper ? i <= j : i >= j) {
                    EXPECT_NEAR(t[static_cast<std::size_t>(i + 5 * j)], inv[static_cast<std::size_t>(i + 5 * j)],
                                kOtherLoops)
                        << (upper ? "upper" : "lower") << " (" << i << ", " << j << ")";
                }
            }
        }
    }
}

TEST(LinpackTriangular, ZeroDiagonalIsReported) {
    // Upper t = [[2, 1, 3], [0, 0, 1], [0, 0, 4]] (column-major below), t(2,2) = 0.
    const double t0[9] = {2, 0, 0, 1, 0, 0, 3, 1, 4};
    double t[9];
    std::copy(t0, t0 + 9, t);
    double b[3] = {1, 2, 3};
    EXPECT_EQ(Linpack::Dtrsl(t, 3, 3, b, 1), 2);
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[1], 2.0);
    EXPECT_EQ(b[2], 3.0);

    // Inversion stops at column 2 after inverting column 1.
    double det[2] = {-1, -1};
    EXPECT_EQ(Linpack::Dtrdi(t, 3, 3, det, 11), 2);
    // Column 1 is inverted (1/2) and, as LINPACK does, already applied to row 1 of the
    // later columns; the diagonal of column 2 stays as it was.
    EXPECT_DOUBLE_EQ(t[0], 0.5);
    EXPECT_DOUBLE_EQ(t[3], 0.5);
    EXPECT_DOUBLE_EQ(t[6], 1.5);
    EXPECT_EQ(t[4], 0.0);
    EXPECT_EQ(det[0], -1.0) << "job 11 computes no determinant";

    // job 100: the determinant only; nothing is inverted and the result is 0.
    std::copy(t0, t0 + 9, t);
    EXPECT_EQ(Linpack::Dtrdi(t, 3, 3, det, 100), 0);
    EXPECT_EQ(det[0], 0.0);
    EXPECT_EQ(t[0], 2.0);

    // A lower t is inverted from its last column, so the last zero diagonal is met first.
    const double l0[9] = {0, 1, 2, 0, 3, 4, 0, 0, 0};
    double l[9];
    std::copy(l0, l0 + 9, l);
    EXPECT_EQ(Linpack::Dtrdi(l, 3, 3, det, 10), 3);
    l[8] = 5;
    EXPECT_EQ(Linpack::Dtrdi(l, 3, 3, det, 10), 1);
    EXPECT_DOUBLE_EQ(l[8], 0.2);
}

}  // namespace linpack_test
