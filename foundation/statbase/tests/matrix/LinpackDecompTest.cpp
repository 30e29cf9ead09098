// The LINPACK decompositions (symmetric indefinite, Cholesky with pivoting, updating and
// exchanges, QR and SVD) against R's LINPACK (libR; bit for bit where the same level-1
// kernels are used) and LAPACK (to 1e-14 of the largest reference value), from
// tests/data/linpack_golden.txt made by tools/refgen/linpack_golden.sh.

#include "LinpackTestSupport.h"
#include "statbase/matrix/Linpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace linpack_decomp_test {

using ReVero_820::Linpack;
using linpacktest::DetValue;
using linpacktest::ExpectClose;
using linpacktest::ExpectNormalized;
using linpacktest::ExpectSame;
using linpacktest::G;
using linpacktest::GInt;
using linpacktest::PackUpper;
using linpacktest::Rhs;

constexpr double kOtherLoops = 1e-14;

using Mat = std::vector<double>; // column-major

// A' A for the upper triangle R of a column-major array (order p, leading dimension ld).
Mat RtR(const double* r, int ld, int p) {
    Mat out(static_cast<std::size_t>(p * p), 0.0);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) {
            double s = 0.0;
            for (int k = 0; k <= std::min(i, j); ++k)
                s += r[k + ld * i] * r[k + ld * j];
            out[static_cast<std::size_t>(i + p * j)] = s;
        }
    return out;
}

// X' X for the first `rows` rows of a column-major n x p array.
Mat XtX(const Mat& x, int n, int rows, int p) {
    Mat out(static_cast<std::size_t>(p * p), 0.0);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) {
            double s = 0.0;
            for (int k = 0; k < rows; ++k)
                s += x[static_cast<std::size_t>(k + n * i)] * x[static_cast<std::size_t>(k + n * j)];
            out[static_cast<std::size_t>(i + p * j)] = s;
        }
    return out;
}

// ---------------------------------------------------------------------------------------
// Symmetric indefinite matrices

TEST(LinpackIndefinite, SolvesAgreeWithLapackInFullAndPackedStorage) {
    Mat a = G("si_a");
    std::vector<int> kpvt(6);
    EXPECT_EQ(Linpack::Dsifa(a.data(), 6, 6, kpvt.data()), 0);
    Mat x = Rhs(6);
    Linpack::Dsisl(a.data(), 6, 6, kpvt.data(), x.data());
    ExpectClose(x, G("si_x"), kOtherLoops, "full");

    Mat ap = G("sp_a");
    std::vector<int> kp(6);
    EXPECT_EQ(Linpack::Dspfa(ap.data(), 6, kp.data()), 0);
    EXPECT_EQ(kp, kpvt) << "packed and full storage choose the same pivots";
    // LAPACK's Bunch-Kaufman choices coincide with these for this matrix (2 x 2 blocks
    // with and without exchanges included), and it codes them the same way.
    EXPECT_EQ(kp, GInt("sp_ipiv"));
    Mat y = Rhs(6);
    Linpack::Dspsl(ap.data(), 6, kp.data(), y.data());
    ExpectClose(y, G("sp_x"), kOtherLoops, "packed");
    // The same operations in both storages.
    ExpectSame(ap, PackUpper(a, 6), "factor");
}

TEST(LinpackIndefinite, InverseDeterminantAndInertiaAgreeWithLapack) {
    const Mat eig = G("sp_eigen");
    double prod = 1.0;
    int pos = 0, neg = 0;
    for (double e : eig) {
        prod *= e;
        pos += e > 0.0;
        neg += e < 0.0;
    }
    // Packed.
    Mat ap = G("sp_a");
    std::vector<int> kpvt(6);
    Linpack::Dspfa(ap.data(), 6, kpvt.data());
    double det[2];
    int inert[3] = {-1, -1, -1};
    Mat work(6);
    Linpack::Dspdi(ap.data(), 6, kpvt.data(), det, inert, work.data(), 111);
    ExpectNormalized(det);
    EXPECT_NEAR(DetValue(det), prod, 1e-12 * std::fabs(prod));
    EXPECT_EQ(inert[0], pos);
    EXPECT_EQ(inert[1], neg);
    EXPECT_EQ(inert[2], 0);
    ExpectClose(ap, G("sp_inv"), kOtherLoops, "packed inverse");
    // Full.
    Mat a = G("si_a");
    Linpack::Dsifa(a.data(), 6, 6, kpvt.data());
    double det2[2];
    int inert2[3];
    Linpack::Dsidi(a.data(), 6, 6, kpvt.data(), det2, inert2, work.data(), 111);
    EXPECT_EQ(det2[0], det[0]);
    EXPECT_EQ(det2[1], det[1]);
    EXPECT_EQ(inert2[0], pos);
    EXPECT_EQ(inert2[1], neg);
    ExpectClose(PackUpper(a, 6), G("sp_inv"), kOtherLoops, "full inverse");
}

TEST(LinpackIndefinite, ConditionEstimateIsTheSameInBothStoragesAndBoundsTheTrueValue) {
    Mat a = G("si_a"), ap = G("sp_a"), z(6), zp(6);
    std::vector<int> kpvt(6), kp(6);
    const double rs = Linpack::Dsico(a.data(), 6, 6, kpvt.data(), z.data());
    const double rp = Linpack::Dspco(ap.data(), 6, kp.data(), zp.data());
    EXPECT_EQ(rs, rp);
    ExpectSame(z, zp, "z");
    // The estimate of norm(inverse(A)) never exceeds the true 1-norm, so rcond is at least
    // 1/(norm(A) norm(inverse(A))), computed here from the reference inverse.
    const Mat full = G("si_a");
    const Mat invp = G("sp_inv");
    auto inv = [&](int i, int j) {
        const int r = std::min(i, j), c = std::max(i, j);
        return invp[static_cast<std::size_t>(r + c * (c + 1) / 2)];
    };
    double na = 0.0, ni = 0.0;
    for (int j = 0; j < 6; ++j) {
        double sa = 0.0, si = 0.0;
        for (int i = 0; i < 6; ++i) {
            sa += std::fabs(full[static_cast<std::size_t>(i + 6 * j)]);
            si += std::fabs(inv(i, j));
        }
        na = std::max(na, sa);
        ni = std::max(ni, si);
    }
    EXPECT_GE(rs, (1.0 / (na * ni)) * (1.0 - 1e-12));
    EXPECT_LE(rs, 1.0);
}

TEST(LinpackIndefinite, ConditionEstimateOfADiagonalMatrixByHand) {
    // diag(2, -4): norm 4; no elimination. U D w = e: z2 = (0 + 1)/(-4) = -1/4, then
    // z1 = (0 + 1)/2 = 1/2 (z1 was 0, so e keeps its sign); normalized (2/3, -1/3).
    // U D v = y: (1/3, 1/12), sum 5/12, so ynorm = 12/5 after normalizing; U' is the
    // identity. rcond = (12/5)/4 = 0.6 and z = (0.8, 0.2).
    double ap[3] = {2, 0, -4};
    int kpvt[2];
    double z[2];
    EXPECT_NEAR(Linpack::Dspco(ap, 2, kpvt, z), 0.6, 1e-15);
    EXPECT_NEAR(z[0], 0.8, 1e-15);
    EXPECT_NEAR(z[1], 0.2, 1e-15);
}

TEST(LinpackIndefinite, TwoByTwoBlockAndZeroColumns) {
    // [[0, 1], [1, 0]]: one 2 x 2 block without exchange.
    double ap[3] = {0, 1, 0};
    int kpvt[2];
    EXPECT_EQ(Linpack::Dspfa(ap, 2, kpvt), 0);
    EXPECT_EQ(kpvt[0], -1);
    EXPECT_EQ(kpvt[1], -1);
    double b[2] = {3, 5};
    Linpack::Dspsl(ap, 2, kpvt, b);
    EXPECT_DOUBLE_EQ(b[0], 5.0);
    EXPECT_DOUBLE_EQ(b[1], 3.0);

    // The zero matrix: both columns skipped, the lowest index reported.
    double zero[3] = {0, 0, 0};
    EXPECT_EQ(Linpack::Dspfa(zero, 2, kpvt), 1);
    double zf[4] = {0, 0, 0, 0};
    EXPECT_EQ(Linpack::Dsifa(zf, 2, 2, kpvt), 1);
    // A zero last column only: [[1, 0], [0, 0]] reports 2.
    double last[3] = {1, 0, 0};
    EXPECT_EQ(Linpack::Dspfa(last, 2, kpvt), 2);
}

TEST(LinpackIndefinite, InertiaAndDeterminantOfADiagonalMatrix) {
    double ap[3] = {2, 0, -3};
    int kpvt[2];
    Linpack::Dspfa(ap, 2, kpvt);
    int inert[3];
    double det[2] = {7, 7};
    double work[2];
    Linpack::Dspdi(ap, 2, kpvt, det, inert, work, 100);
    EXPECT_EQ(inert[0], 1);
    EXPECT_EQ(inert[1], 1);
    EXPECT_EQ(inert[2], 0);
    EXPECT_EQ(det[0], 7.0) << "job 100 computes no determinant";
    Linpack::Dspdi(ap, 2, kpvt, det, inert, work, 10);
    EXPECT_DOUBLE_EQ(det[0], -6.0);
    EXPECT_DOUBLE_EQ(det[1], 0.0);
    // A 2 x 2 block contributes (d/t) c - t and t: [[0, 2], [2, 0]] has determinant -4,
    // one positive and one negative eigenvalue.
    double bp[3] = {0, 2, 0};
    Linpack::Dspfa(bp, 2, kpvt);
    Linpack::Dspdi(bp, 2, kpvt, det, inert, work, 110);
    EXPECT_DOUBLE_EQ(det[0], -4.0);
    EXPECT_EQ(inert[0], 1);
    EXPECT_EQ(inert[1], 1);
}

// ---------------------------------------------------------------------------------------
// Cholesky decomposition with pivoting, updates, downdates and exchanges

TEST(LinpackCholesky, PivotedDecompositionAgreesWithR) {
    Mat a = G("ch_a"), work(5);
    std::vector<int> jpvt(5, 0);
    EXPECT_EQ(Linpack::Dchdc(a.data(), 5, 5, work.data(), jpvt.data(), 1), static_cast<int>(G("ch_info")[0]));
    ExpectSame(a, G("ch_r"), "rank-deficient factor");
    EXPECT_EQ(jpvt, GInt("ch_jpvt"));

    // Column 4 initial, column 2 final.
    Mat b = G("ch_spd");
    std::vector<int> jp2 = {0, -1, 0, 1, 0};
    EXPECT_EQ(Linpack::Dchdc(b.data(), 5, 5, work.data(), jp2.data(), 1), 5);
    ExpectSame(b, G("ch_r2"), "factor with initial and final columns");
    EXPECT_EQ(jp2, GInt("ch_jpvt2"));
    EXPECT_EQ(jp2[0], 4);
    EXPECT_EQ(jp2[4], 2);
}

TEST(LinpackCholesky, StopsAtTheFirstPivotThatIsNotPositive) {
    double a[4] = {4, 2, 2, 1};
    double work[2];
    int jpvt[2] = {0, 0};
    EXPECT_EQ(Linpack::Dchdc(a, 2, 2, work, jpvt, 0), 1);
    EXPECT_DOUBLE_EQ(a[0], 2.0);
    EXPECT_DOUBLE_EQ(a[2], 1.0);
}

// The triangular factor, Q'y and residual norm of the least-squares fit of y on the first
// `rows` rows of the QR fixture.
struct LeastSquares {
    Mat r;           // 4 x 4, column-major
    Mat z;           // Q'y, first 4
    double rho = 0.0; // residual norm
};

LeastSquares Fit(int rows) {
    const Mat x = G("qr_x"), y = G("qr_y");
    Mat f(static_cast<std::size_t>(rows * 4));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < rows; ++i)
            f[static_cast<std::size_t>(i + rows * j)] = x[static_cast<std::size_t>(i + 7 * j)];
    Mat qraux(4), work(4), qty(static_cast<std::size_t>(rows)), b(4), rsd(static_cast<std::size_t>(rows)), dum(7);
    std::vector<int> jpvt(4, 0);
    Linpack::Dqrdc(f.data(), rows, rows, 4, qraux.data(), jpvt.data(), work.data(), 0);
    Mat yy(y.begin(), y.begin() + rows);
    Linpack::Dqrsl(f.data(), rows, rows, 4, qraux.data(), yy.data(), dum.data(), qty.data(), b.data(), rsd.data(),
                   dum.data(), 110);
    LeastSquares out;
    out.r.assign(16, 0.0);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i <= j; ++i)
            out.r[static_cast<std::size_t>(i + 4 * j)] = f[static_cast<std::size_t>(i + rows * j)];
    out.z.assign(qty.begin(), qty.begin() + 4);
    double ss = 0.0;
    for (double v : rsd)
        ss += v * v;
    out.rho = std::sqrt(ss);
    return out;
}

TEST(LinpackCholesky, UpdateAndDowndateFollowTheLeastSquaresFit) {
    const Mat x = G("qr_x"), y = G("qr_y");
    LeastSquares ls = Fit(6);
    Mat row7(4);
    for (int j = 0; j < 4; ++j)
        row7[static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(6 + 7 * j)];
    Mat c(4), s(4), xu = row7;
    double y7 = y[6];
    double rho = ls.rho;
    // Adding observation 7 gives the factor of X'X over 7 rows and R's residual sum of
    // squares of the 7-row fit. (Givens rotations may leave negative diagonal elements.)
    Linpack::Dchud(ls.r.data(), 4, 4, xu.data(), ls.z.data(), 4, 1, &y7, &rho, c.data(), s.data());
    ExpectClose(RtR(ls.r.data(), 4, 4), XtX(x, 7, 7, 4), 1e-13, "updated R'R");
    EXPECT_NEAR(rho * rho, G("ls7_rss")[0], 1e-12 * G("ls7_rss")[0]);
    // Removing it again.
    Mat xd = row7;
    EXPECT_EQ(Linpack::Dchdd(ls.r.data(), 4, 4, xd.data(), ls.z.data(), 4, 1, &y7, &rho, c.data(), s.data()), 0);
    ExpectClose(RtR(ls.r.data(), 4, 4), XtX(x, 7, 6, 4), 1e-12, "downdated R'R");
    EXPECT_NEAR(rho * rho, G("ls6_rss")[0], 1e-10 * G("ls6_rss")[0]);
}

TEST(LinpackCholesky, ResidualNormRules) {
    // R = [1], z = [0]: adding x = 0, y = 3 gives the residual sqrt(4^2 + 3^2) from 4.
    double r[1] = {1}, x[1] = {0}, z[1] = {0}, y[1] = {3}, rho[1] = {4}, c[1], s[1];
    Linpack::Dchud(r, 1, 1, x, z, 1, 1, y, rho, c, s);
    EXPECT_DOUBLE_EQ(rho[0], 5.0);
    // A negative norm and a zero new residual leave it as it was.
    double r2[1] = {1}, x2[1] = {0}, z2[1] = {0}, y2[1] = {3}, neg[1] = {-1};
    Linpack::Dchud(r2, 1, 1, x2, z2, 1, 1, y2, neg, c, s);
    EXPECT_EQ(neg[0], -1.0);
    double r3[1] = {1}, x3[1] = {0}, z3[1] = {0}, y3[1] = {0}, keep[1] = {4};
    Linpack::Dchud(r3, 1, 1, x3, z3, 1, 1, y3, keep, c, s);
    EXPECT_EQ(keep[0], 4.0);
    // Downdating a residual of 5 by 3 gives 4; by 6 is impossible and marks it -1.
    double r4[1] = {1}, x4[1] = {0}, z4[1] = {0}, y4[1] = {3}, five[1] = {5};
    EXPECT_EQ(Linpack::Dchdd(r4, 1, 1, x4, z4, 1, 1, y4, five, c, s), 0);
    EXPECT_DOUBLE_EQ(five[0], 4.0);
    double r5[1] = {1}, x5[1] = {0}, z5[1] = {0}, y5[1] = {6}, small[1] = {5};
    EXPECT_EQ(Linpack::Dchdd(r5, 1, 1, x5, z5, 1, 1, y5, small, c, s), 1);
    EXPECT_EQ(small[0], -1.0);
}

TEST(LinpackCholesky, ImpossibleDowndateChangesNothing) {
    double r[1] = {1}, x[1] = {2}, z[1] = {7}, y[1] = {1}, rho[1] = {3}, c[1] = {9}, s[1];
    EXPECT_EQ(Linpack::Dchdd(r, 1, 1, x, z, 1, 1, y, rho, c, s), -1);
    EXPECT_EQ(r[0], 1.0);
    EXPECT_EQ(z[0], 7.0);
    EXPECT_EQ(rho[0], 3.0);
    EXPECT_EQ(c[0], 9.0);
}

TEST(LinpackCholesky, ExchangeRetriangularizesThePermutedFactor) {
    const Mat a = G("ch_spd");
    const Mat zin = {1.0, -2.0, 0.5, 3.0, -1.5};
    // For each shift: the new R'R is the permuted A and R'z (= X'y) is permuted alike.
    struct Case {
        int job;
        std::vector<int> order; // new column j is old column order[j]
    };
    for (const Case& cs : {Case{1, {0, 3, 1, 2, 4}}, Case{2, {0, 2, 3, 1, 4}}}) {
        Mat r = a;
        ASSERT_EQ(Linpack::Dpofa(r.data(), 5, 5), 0);
        for (int j = 0; j < 5; ++j)
            for (int i = j + 1; i < 5; ++i)
                r[static_cast<std::size_t>(i + 5 * j)] = 0.0;
        Mat z = zin, c(5), s(5);
        Mat rtz(5, 0.0);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i <= j; ++i)
                rtz[static_cast<std::size_t>(j)] += r[static_cast<std::size_t>(i + 5 * j)] * z[static_cast<std::size_t>(i)];
        Linpack::Dchex(r.data(), 5, 5, 2, 4, z.data(), 5, 1, c.data(), s.data(), cs.job);
        Mat want(25);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                want[static_cast<std::size_t>(i + 5 * j)] =
                    a[static_cast<std::size_t>(cs.order[static_cast<std::size_t>(i)] + 5 * cs.order[static_cast<std::size_t>(j)])];
        ExpectClose(RtR(r.data(), 5, 5), want, 1e-13, "job " + std::to_string(cs.job));
        for (int j = 0; j < 5; ++j)
            for (int i = j + 1; i < 5; ++i)
                EXPECT_EQ(r[static_cast<std::size_t>(i + 5 * j)], 0.0) << "below the diagonal";
        for (int j = 0; j < 5; ++j) {
            double v = 0.0;
            for (int i = 0; i <= j; ++i)
                v += r[static_cast<std::size_t>(i + 5 * j)] * z[static_cast<std::size_t>(i)];
            EXPECT_NEAR(v, rtz[static_cast<std::size_t>(cs.order[static_cast<std::size_t>(j)])], 1e-12);
        }
    }
    // k = l: nothing moves.
    Mat r = a;
    Linpack::Dpofa(r.data(), 5, 5);
    const Mat before = r;
    Mat z = zin, c(5), s(5);
    Linpack::Dchex(r.data(), 5, 5, 3, 3, z.data(), 5, 1, c.data(), s.data(), 1);
    ExpectSame(r, before, "right shift of one column");
    Linpack::Dchex(r.data(), 5, 5, 3, 3, z.data(), 5, 1, c.data(), s.data(), 2);
    ExpectSame(r, before, "left shift of one column");
    ExpectSame(z, zin, "z");
}

// ---------------------------------------------------------------------------------------
// QR decomposition

TEST(LinpackQR, DecompositionAndSolverAgreeWithR) {
    const Mat x = G("qr_x"), y = G("qr_y");
    for (int piv : {0, 1}) {
        const std::string p = "qr" + std::to_string(piv);
        Mat f = x, qraux(4), work(4);
        std::vector<int> jpvt(4, 0);
        if (piv)
            jpvt[3] = 1; // an initial column
        Linpack::Dqrdc(f.data(), 7, 7, 4, qraux.data(), jpvt.data(), work.data(), piv);
        ExpectSame(f, G(p + "_f"), p + " factor");
        ExpectSame(qraux, G(p + "_qraux"), p + " qraux");
        EXPECT_EQ(jpvt, GInt(p + "_jpvt"));
        Mat yy = y, qy(7), qty(7), b(4), rsd(7), xb(7);
        EXPECT_EQ(Linpack::Dqrsl(f.data(), 7, 7, 4, qraux.data(), yy.data(), qy.data(), qty.data(), b.data(),
                                 rsd.data(), xb.data(), 11111),
                  0);
        ExpectSame(qy, G(p + "_qy"), p + " Q y");
        ExpectSame(qty, G(p + "_qty"), p + " Q'y");
        ExpectSame(b, G(p + "_b"), p + " b");
        ExpectSame(rsd, G(p + "_rsd"), p + " residuals");
        ExpectSame(xb, G(p + "_xb"), p + " fitted");
    }
}

TEST(LinpackQR, ZeroDiagonalOfRIsReportedForCoefficients) {
    // Column-major [[1, 5], [0, 0], [0, 0]]: R(2, 2) is exactly 0.
    double x[6] = {1, 0, 0, 5, 0, 0};
    double qraux[2], work[2];
    int jpvt[2] = {0, 0};
    Linpack::Dqrdc(x, 3, 3, 2, qraux, jpvt, work, 0);
    EXPECT_EQ(x[4], 0.0);
    double y[3] = {1, 2, 3}, qty[3], b[2] = {0, 0}, dum[3];
    EXPECT_EQ(Linpack::Dqrsl(x, 3, 3, 2, qraux, y, dum, qty, b, dum, dum, 100), 2);
    // One row: the results come from y directly.
    double one[1] = {4}, q1[1];
    int jp1[1] = {0};
    Linpack::Dqrdc(one, 1, 1, 1, q1, jp1, work, 0);
    double y1[1] = {2}, qy1[1], qty1[1], b1[1], r1[1] = {9}, xb1[1];
    EXPECT_EQ(Linpack::Dqrsl(one, 1, 1, 1, q1, y1, qy1, qty1, b1, r1, xb1, 11111), 0);
    EXPECT_DOUBLE_EQ(b1[0], 0.5);
    EXPECT_EQ(r1[0], 0.0);
    EXPECT_EQ(xb1[0], 2.0);
    double zero[1] = {0};
    EXPECT_EQ(Linpack::Dqrsl(zero, 1, 1, 1, q1, y1, qy1, qty1, b1, r1, xb1, 100), 1);
}

// ---------------------------------------------------------------------------------------
// Singular value decomposition

// Columns of got equal those of want up to one sign per column, the same for the matching
// columns of the left and right vectors (u_j s_j v_j' does not change). The reference
// library's level-1 rotation rounds differently from Blas1's, which can send the iteration
// down a path with the opposite signs; the values agree to 1e-14.
void ExpectSameVectors(const Mat& gotU, const Mat& wantU, int n, int ncu, const Mat& gotV, const Mat& wantV, int p,
                       const std::string& what) {
    for (int j = 0; j < ncu; ++j) {
        double dot = 0.0;
        for (int i = 0; i < n; ++i)
            dot += gotU[static_cast<std::size_t>(i + n * j)] * wantU[static_cast<std::size_t>(i + n * j)];
        const double sign = dot < 0.0 ? -1.0 : 1.0;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(gotU[static_cast<std::size_t>(i + n * j)], sign * wantU[static_cast<std::size_t>(i + n * j)],
                        1e-14)
                << what << " u(" << i + 1 << ", " << j + 1 << ")";
        if (j < p) {
            for (int i = 0; i < p; ++i)
                EXPECT_NEAR(gotV[static_cast<std::size_t>(i + p * j)],
                            sign * wantV[static_cast<std::size_t>(i + p * j)], 1e-14)
                    << what << " v(" << i + 1 << ", " << j + 1 << ")";
        }
    }
}

TEST(LinpackSVD, DecompositionAgreesWithR) {
    Mat x = G("sv_x"), s(5), e(4), u(36), v(16), work(6);
    EXPECT_EQ(Linpack::Dsvdc(x.data(), 6, 6, 4, s.data(), e.data(), u.data(), 6, v.data(), 4, work.data(), 11), 0);
    ExpectClose(s.data(), G("sv_s"), 1e-14, "singular values");
    ExpectSameVectors(u, G("sv_u"), 6, 6, v, G("sv_v"), 4, "6 x 4");
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_GE(s[static_cast<std::size_t>(i)], s[static_cast<std::size_t>(i + 1)]);
    // x = U S V'.
    const Mat x0 = G("sv_x");
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += u[static_cast<std::size_t>(i + 6 * k)] * s[static_cast<std::size_t>(k)] *
                       v[static_cast<std::size_t>(j + 4 * k)];
            EXPECT_NEAR(sum, x0[static_cast<std::size_t>(i + 6 * j)], 1e-14);
        }

    // The transpose, with the first min(n, p) left vectors.
    Mat xt(24), s2(5), e2(6), u2(16), v2(36), work2(6);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 4; ++i)
            xt[static_cast<std::size_t>(i + 4 * j)] = x0[static_cast<std::size_t>(j + 6 * i)];
    EXPECT_EQ(Linpack::Dsvdc(xt.data(), 4, 4, 6, s2.data(), e2.data(), u2.data(), 4, v2.data(), 6, work2.data(), 21),
              0);
    ExpectClose(s2.data(), G("sv2_s"), 1e-14, "transpose singular values");
    ExpectSameVectors(u2, G("sv2_u"), 4, 4, v2, G("sv2_v"), 6, "4 x 6");
}

TEST(LinpackSVD, ValuesAreSortedWithTheirVectors) {
    // diag(3, 4): s = (4, 3); the columns of u and v are exchanged to match.
    double x[4] = {3, 0, 0, 4};
    double s[3], e[2], u[4], v[4], work[2];
    EXPECT_EQ(Linpack::Dsvdc(x, 2, 2, 2, s, e, u, 2, v, 2, work, 11), 0);
    EXPECT_DOUBLE_EQ(s[0], 4.0);
    EXPECT_DOUBLE_EQ(s[1], 3.0);
    EXPECT_DOUBLE_EQ(std::fabs(u[1]), 1.0); // u(2, 1)
    EXPECT_DOUBLE_EQ(std::fabs(u[2]), 1.0); // u(1, 2)
    EXPECT_DOUBLE_EQ(std::fabs(v[1]), 1.0);
    EXPECT_DOUBLE_EQ(std::fabs(v[2]), 1.0);
    EXPECT_EQ(u[0], 0.0);
    EXPECT_EQ(v[0], 0.0);
    // A negative value is made positive by negating its right vector: x = u diag(s) v'.
    double y[4] = {-2, 0, 0, 1};
    EXPECT_EQ(Linpack::Dsvdc(y, 2, 2, 2, s, e, u, 2, v, 2, work, 11), 0);
    EXPECT_DOUBLE_EQ(s[0], 2.0);
    EXPECT_DOUBLE_EQ(s[1], 1.0);
    EXPECT_DOUBLE_EQ(u[0] * s[0] * v[0] + u[2] * s[1] * v[2], -2.0);
}

}  // namespace linpack_decomp_test
