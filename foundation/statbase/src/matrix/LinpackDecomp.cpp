// LINPACK routines for symmetric indefinite systems (diagonal pivoting) and the Cholesky
// decomposition with pivoting and its updating, downdating and column exchanges (the QR and
// singular value decompositions are in LinpackQRSVD.cpp). As in Linpack.cpp the loops
// follow LINPACK's statement by statement.

#include "statbase/matrix/Linpack.h"

#include "matrix/LinpackInternal.h"
#include "statbase/matrix/Blas1.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ReVero_820 {

using linpack_detail::ColMajor;
using linpack_detail::NormalizeDeterminant;
using linpack_detail::Sign;

namespace {

// The pivot threshold of the diagonal pivoting, (1 + sqrt(17))/8.
constexpr double kAlpha = 0.6403882032022076;

// Determinant and inertia of the block-diagonal D of a symmetric indefinite factorization.
// diag(k) reads D(k, k) and offdiag(k) D(k, k+1), both 1-based.
template <class Diag, class OffDiag>
void BlockDeterminantInertia(int n, const int* kpvt, Diag diag, OffDiag offdiag, double* det, int* inert,
                             bool wantDet, bool wantInertia) {
    if (wantInertia) {
        inert[0] = 0;
        inert[1] = 0;
        inert[2] = 0;
    }
    // The determinant is kept in LINPACK's two-part form, det[0] times ten to the power det[1],
    // and takes in one factor per row, so the pair has to start as 1 times ten to the power 0.
    if (wantDet) {
        det[0] = 1.0;
        det[1] = 0.0;
    }
    // A 2 x 2 block [d s; s c] contributes (d/t * c - t) for its first row and t for its
    // second, t = |s|, which avoids under- and overflow; t flags the second pass.
    double t = 0.0;
    for (int k = 1; k <= n; ++k) {
        double d = diag(k);
        if (kpvt[k - 1] <= 0) {
            // Both rows of a 2 x 2 block carry a negative pivot entry, so only t tells the first
            // from the second. For the block [1 2; 2 1] the first row gives t = 2 and d = (1/2)*1
            // - 2 = -1.5; the second gives d = 2 and clears t for the next block. The product is
            // -3, the block's determinant.
            if (t == 0.0) {
                t = std::fabs(offdiag(k));
                d = (d / t) * diag(k + 1) - t;
            } else {
                d = t;
                t = 0.0;
            }
        }
        // A = U D U' is a congruence, so the signs found in D are the signs of A's eigenvalues:
        // inert holds the positive, negative and zero counts in that order. A 2 x 2 block with a
        // negative determinant yields one negative d and one positive t, which counts it correctly
        // without computing its eigenvalues.
        if (wantInertia) {
            if (d > 0.0)
                inert[0] = inert[0] + 1;
            if (d < 0.0)
                inert[1] = inert[1] + 1;
            if (d == 0.0)
                inert[2] = inert[2] + 1;
        }
        if (wantDet) {
            det[0] = d * det[0];
            // A zero product stays zero; the later rows still count in the inertia.
            if (det[0] != 0.0)
                NormalizeDeterminant(det);
        }
    }
}

} // namespace

// =======================================================================================
// Symmetric indefinite matrices, full storage

int Linpack::Dsifa(double* a, int lda, int n, int* kpvt) {
    // Factors A = U D U' in place, using the upper triangle only. D ends up on the diagonal, with
    // the off-diagonal element of a 2 x 2 block just above it, and the rest of each column holds
    // the multipliers of U. A zero pivot does not stop the loop; info is overwritten each time, so
    // the smallest such k is returned, or 0 if there is none.
    const ColMajor A(a, lda);
    const double alpha = kAlpha;
    int info = 0;
    // Main loop on k, from n down to 1.
    int k = n;
    while (k > 0) {
        // The last 1 x 1 block has no off-diagonal elements left to search or eliminate, so it is
        // only tested for zero.
        if (k == 1) {
            kpvt[0] = 1;
            if (A(1, 1) == 0.0)
                info = 1;
            break;
        }
        // Determine the kind of elimination: kstep is the size of the pivot block and swap
        // whether an interchange is needed.
        const int km1 = k - 1;
        const double absakk = std::fabs(A(k, k));
        // Largest off-diagonal element in column k.
        const int imax = Blas1::IDAMax(k - 1, A.Ptr(1, k), 1);
        const double colmax = std::fabs(A(imax, k));
        int kstep;
        bool swap;
        // A diagonal element that is large enough against its own column is used as it stands. The
        // comparisons in this selection are written negated, so that a NaN, for which every
        // ordered comparison is false, falls into the 1 x 1 branch.
        if (!(absakk < alpha * colmax)) {
            kstep = 1;
            swap = false;
        } else {
            // Largest off-diagonal element in row imax.
            double rowmax = 0.0;
            // The scan includes j = k, whose element is the one that gave colmax, so rowmax is at
            // least colmax. As colmax is greater than zero whenever this branch is reached, the
            // division colmax / rowmax further down is defined.
            for (int j = imax + 1; j <= k; ++j)
                rowmax = std::max(rowmax, std::fabs(A(imax, j)));
            if (imax != 1) {
                const int jmax = Blas1::IDAMax(imax - 1, A.Ptr(1, imax), 1);
                rowmax = std::max(rowmax, std::fabs(A(jmax, imax)));
            }
            if (!(std::fabs(A(imax, imax)) < alpha * rowmax)) {
                kstep = 1;
                swap = true;
            } else if (!(absakk < alpha * colmax * (colmax / rowmax))) {
                kstep = 1;
                swap = false;
            } else {
                // Neither diagonal candidate is large enough, so rows k-1 and k are eliminated
                // together. For [0 1; 1 0] with k = 2, absakk = 0, colmax = rowmax = 1 and imax =
                // 1: both tests fail, kstep becomes 2, and no swap is needed because imax is
                // already k - 1.
                kstep = 2;
                swap = imax != km1;
            }
        }
        // For a zero column absakk < alpha * colmax reads 0 < 0, so the selection above has left
        // kstep at 1 and the loop moves on by one column. The test must come before the
        // elimination, which divides by A(k, k).
        if (std::max(absakk, colmax) == 0.0) {
            // Column k is zero: record it and go on.
            kpvt[k - 1] = k;
            info = k;
        } else if (kstep == 1) {
            // 1 x 1 pivot block.
            if (swap) {
                // Only the upper triangle exists, so exchanging rows and columns imax and k takes
                // two stages: the column parts down to row imax, then A(j, k) against A(imax, j)
                // for j from k down to imax. The descending order matters: j = k moves the old
                // A(imax, imax) into A(k, k), and j = imax puts the old A(k, k) into A(imax, imax)
                // and restores A(imax, k).
                Blas1::DSwap(imax, A.Ptr(1, imax), 1, A.Ptr(1, k), 1);
                for (int jj = imax; jj <= k; ++jj) {
                    const int j = k + imax - jj;
                    const double t = A(j, k);
                    A(j, k) = A(imax, j);
                    A(imax, j) = t;
                }
            }
            // Elimination.
            for (int jj = 1; jj <= km1; ++jj) {
                // j runs downwards because each multiplier overwrites A(j, k) while the columns
                // still to be updated need the original A(1..j, k). For [3 2; 2 4] the multiplier
                // is -2/4 = -0.5 and A(1, 1) becomes 3 - 0.5*2 = 2, so D = diag(2, 4).
                const int j = k - jj;
                const double mulk = -A(j, k) / A(k, k);
                const double t = mulk;
                Blas1::Daxpy(j, t, A.Ptr(1, k), 1, A.Ptr(1, j), 1);
                A(j, k) = mulk;
            }
            kpvt[k - 1] = swap ? imax : k;
        } else {
            // 2 x 2 pivot block.
            if (swap) {
                Blas1::DSwap(imax, A.Ptr(1, imax), 1, A.Ptr(1, k - 1), 1);
                for (int jj = imax; jj <= km1; ++jj) {
                    const int j = km1 + imax - jj;
                    const double t = A(j, k - 1);
                    A(j, k - 1) = A(imax, j);
                    A(imax, j) = t;
                }
                const double t = A(k - 1, k);
                A(k - 1, k) = A(imax, k);
                A(imax, k) = t;
            }
            // Elimination.
            const int km2 = k - 2;
            if (km2 != 0) {
                const double ak = A(k, k) / A(k - 1, k);
                const double akm1 = A(k - 1, k - 1) / A(k - 1, k);
                // The pivot tests bound the product of the block's two diagonal elements by alpha
                // squared, about 0.41, times the square of its off-diagonal element. So ak * akm1
                // stays below 0.41 in size and denom above 0.59, and the block's determinant is
                // negative.
                const double denom = 1.0 - ak * akm1;
                for (int jj = 1; jj <= km2; ++jj) {
                    const int j = km1 - jj;
                    const double bk = A(j, k) / A(k - 1, k);
                    const double bkm1 = A(j, k - 1) / A(k - 1, k);
                    // These are the negatives of the solution of the 2 x 2 system with D, whose
                    // denominator would be ak*akm1 - 1. Storing multipliers negated lets the
                    // elimination and the later solves add with Daxpy and DDot.
                    const double mulk = (akm1 * bk - bkm1) / denom;
                    const double mulkm1 = (ak * bkm1 - bk) / denom;
                    Blas1::Daxpy(j, mulk, A.Ptr(1, k), 1, A.Ptr(1, j), 1);
                    Blas1::Daxpy(j, mulkm1, A.Ptr(1, k - 1), 1, A.Ptr(1, j), 1);
                    A(j, k) = mulk;
                    A(j, k - 1) = mulkm1;
                }
            }
            // A negative entry marks a 2 x 2 block and its magnitude names the row exchanged with
            // k - 1; without an exchange that is k - 1 itself. Both rows get the same value, so
            // the block is recognized from either end, by loops running down from n as well as by
            // loops running up from 1.
            kpvt[k - 1] = swap ? -imax : 1 - k;
            kpvt[k - 2] = kpvt[k - 1];
        }
        k = k - kstep;
    }
    return info;
}

// Factors A through Dsifa and returns an estimate of its reciprocal condition number. The norm has
// to be taken first, as the factorization overwrites A. Four triangular solves follow, with z
// serving as right-hand side and solution throughout; z is left scaled to a 1-norm of one.
double Linpack::Dsico(double* a, int lda, int n, int* kpvt, double* z) {
    const ColMajor A(a, lda);
    // Norm of A from the upper half only.
    for (int j = 1; j <= n; ++j) {
        z[j - 1] = Blas1::DASum(j, A.Ptr(1, j), 1);
        // Each stored off-diagonal element stands for two, so it counts in the sum of its own
        // column j and, by symmetry, in that of column i. For the upper triangle 3, 2, 4 of [3 2;
        // 2 4] the sums become 5 and 6.
        for (int i = 1; i <= j - 1; ++i)
            z[i - 1] = z[i - 1] + std::fabs(A(i, j));
    }
    double anorm = 0.0;
    for (int j = 1; j <= n; ++j)
        anorm = std::max(anorm, z[j - 1]);
    Dsifa(a, lda, n, kpvt);

    // rcond = 1/(norm(A) * (estimate of norm(inverse(A)))), the estimate being
    // norm(z)/norm(y) with A z = y and A y = e; e is chosen for the largest local growth in
    // the elements of w with U D w = e.
    // Solve U D w = e.
    double ek = 1.0;
    for (int j = 0; j < n; ++j)
        z[j] = 0.0;
    int k = n;
    while (k != 0) {
        // In a downward pass k is the last row of its block. kps is the row that took part in the
        // exchange: k for a 1 x 1 block, k - 1 for a 2 x 2 one.
        const int ks = kpvt[k - 1] < 0 ? 2 : 1;
        const int kp = std::abs(kpvt[k - 1]);
        const int kps = k + 1 - ks;
        if (kp != kps)
            std::swap(z[kps - 1], z[kp - 1]);
        // Giving ek the sign of the value already accumulated makes the addition increase its
        // magnitude, which drives the growth the estimate relies on.
        if (z[k - 1] != 0.0)
            ek = Sign(ek, z[k - 1]);
        z[k - 1] = z[k - 1] + ek;
        Blas1::Daxpy(k - ks, z[k - 1], A.Ptr(1, k), 1, z, 1);
        if (ks != 1) {
            if (z[k - 2] != 0.0)
                ek = Sign(ek, z[k - 2]);
            z[k - 2] = z[k - 2] + ek;
            Blas1::Daxpy(k - ks, z[k - 2], A.Ptr(1, k - 1), 1, z, 1);
        }
        if (ks != 2) {
            // Scaling the whole vector first keeps the quotient z(k) / A(k, k) at most 1 in size.
            // ek has to shrink by the same factor, because it belongs to the same right-hand side
            // as the elements already processed.
            if (!(std::fabs(z[k - 1]) <= std::fabs(A(k, k)))) {
                const double s = std::fabs(A(k, k)) / std::fabs(z[k - 1]);
                Blas1::DScal(n, s, z, 1);
                ek = s * ek;
            }
            if (A(k, k) != 0.0)
                z[k - 1] = z[k - 1] / A(k, k);
            if (A(k, k) == 0.0)
                z[k - 1] = 1.0;
        } else {
            // Solves the 2 x 2 block after dividing both equations by its off-diagonal element,
            // which the pivoting made the dominant one. The diagonal elements may be zero here;
            // they are never divided by.
            const double ak = A(k, k) / A(k - 1, k);
            const double akm1 = A(k - 1, k - 1) / A(k - 1, k);
            const double bk = z[k - 1] / A(k - 1, k);
            const double bkm1 = z[k - 2] / A(k - 1, k);
            const double denom = ak * akm1 - 1.0;
            z[k - 1] = (akm1 * bk - bkm1) / denom;
            z[k - 2] = (ak * bkm1 - bk) / denom;
        }
        k = k - ks;
    }
    double s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    // Solve U' y = w.
    k = 1;
    while (k <= n) {
        // In an upward pass k is the first row of its block. The transposed transformations are
        // applied in reverse, so the inner products come first and the interchange after them,
        // whereas the downward passes exchange first.
        const int ks = kpvt[k - 1] < 0 ? 2 : 1;
        if (k != 1) {
            z[k - 1] = z[k - 1] + Blas1::DDot(k - 1, A.Ptr(1, k), 1, z, 1);
            if (ks == 2)
                z[k] = z[k] + Blas1::DDot(k - 1, A.Ptr(1, k + 1), 1, z, 1);
            const int kp = std::abs(kpvt[k - 1]);
            if (kp != k)
                std::swap(z[k - 1], z[kp - 1]);
        }
        k = k + ks;
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    // From here on ynorm follows the size of y while z is rescaled and solved further. Every later
    // scaling of z must be applied to ynorm too, or the ratio returned at the end is wrong.
    double ynorm = 1.0;
    // Solve U D v = y.
    k = n;
    while (k != 0) {
        const int ks = kpvt[k - 1] < 0 ? 2 : 1;
        if (k != ks) {
            const int kp = std::abs(kpvt[k - 1]);
            const int kps = k + 1 - ks;
            if (kp != kps)
                std::swap(z[kps - 1], z[kp - 1]);
            Blas1::Daxpy(k - ks, z[k - 1], A.Ptr(1, k), 1, z, 1);
            if (ks == 2)
                Blas1::Daxpy(k - ks, z[k - 2], A.Ptr(1, k - 1), 1, z, 1);
        }
        if (ks != 2) {
            // With A(k, k) = 0 and a nonzero z(k) the factor s is 0, which clears z and ynorm.
            // z(k) is then set to 1, so z does not stay a zero vector, while ynorm remains 0 and
            // the returned estimate is 0 as well.
            if (!(std::fabs(z[k - 1]) <= std::fabs(A(k, k)))) {
                s = std::fabs(A(k, k)) / std::fabs(z[k - 1]);
                Blas1::DScal(n, s, z, 1);
                ynorm = s * ynorm;
            }
            if (A(k, k) != 0.0)
                z[k - 1] = z[k - 1] / A(k, k);
            if (A(k, k) == 0.0)
                z[k - 1] = 1.0;
        } else {
            const double ak = A(k, k) / A(k - 1, k);
            const double akm1 = A(k - 1, k - 1) / A(k - 1, k);
            const double bk = z[k - 1] / A(k - 1, k);
            const double bkm1 = z[k - 2] / A(k - 1, k);
            const double denom = ak * akm1 - 1.0;
            z[k - 1] = (akm1 * bk - bkm1) / denom;
            z[k - 2] = (ak * bkm1 - bk) / denom;
        }
        k = k - ks;
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    // Solve U' z = v.
    k = 1;
    while (k <= n) {
        const int ks = kpvt[k - 1] < 0 ? 2 : 1;
        if (k != 1) {
            z[k - 1] = z[k - 1] + Blas1::DDot(k - 1, A.Ptr(1, k), 1, z, 1);
            if (ks == 2)
                z[k] = z[k] + Blas1::DDot(k - 1, A.Ptr(1, k + 1), 1, z, 1);
            const int kp = std::abs(kpvt[k - 1]);
            if (kp != k)
                std::swap(z[k - 1], z[kp - 1]);
        }
        k = k + ks;
    }
    // Make znorm = 1.
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    // z now has norm one, so ynorm / anorm is the estimate itself. A zero matrix has no norm to
    // divide by and returns 0.
    return anorm != 0.0 ? ynorm / anorm : 0.0;
}

// Solves A x = b in place with the factors and pivots from Dsifa. With [3 2; 2 4] factored to D =
// diag(2, 4) and multiplier -0.5, b = (5, 6) goes to (2, 1.5) at k = 2 and (1, 1.5) at k = 1; the
// forward pass adds -0.5*1 and gives x = (1, 1). D is divided by without a zero test, so a
// factorization that returned nonzero info must not be used here.
void Linpack::Dsisl(double* a, int lda, int n, int* kpvt, double* b) {
    const ColMajor A(a, lda);
    // Backward: apply the transformations and D inverse to b.
    int k = n;
    while (k != 0) {
        if (kpvt[k - 1] >= 0) {
            // 1 x 1 pivot block.
            if (k != 1) {
                const int kp = kpvt[k - 1];
                if (kp != k)
                    std::swap(b[k - 1], b[kp - 1]);
                Blas1::Daxpy(k - 1, b[k - 1], A.Ptr(1, k), 1, b, 1);
            }
            b[k - 1] = b[k - 1] / A(k, k);
            k = k - 1;
        } else {
            // 2 x 2 pivot block.
            if (k != 2) {
                const int kp = std::abs(kpvt[k - 1]);
                if (kp != k - 1)
                    std::swap(b[k - 2], b[kp - 1]);
                Blas1::Daxpy(k - 2, b[k - 1], A.Ptr(1, k), 1, b, 1);
                Blas1::Daxpy(k - 2, b[k - 2], A.Ptr(1, k - 1), 1, b, 1);
            }
            const double ak = A(k, k) / A(k - 1, k);
            const double akm1 = A(k - 1, k - 1) / A(k - 1, k);
            const double bk = b[k - 1] / A(k - 1, k);
            const double bkm1 = b[k - 2] / A(k - 1, k);
            const double denom = ak * akm1 - 1.0;
            b[k - 1] = (akm1 * bk - bkm1) / denom;
            b[k - 2] = (ak * bkm1 - bk) / denom;
            k = k - 2;
        }
    }
    // Forward: apply the transformations.
    k = 1;
    while (k <= n) {
        if (kpvt[k - 1] >= 0) {
            if (k != 1) {
                b[k - 1] = b[k - 1] + Blas1::DDot(k - 1, A.Ptr(1, k), 1, b, 1);
                const int kp = kpvt[k - 1];
                if (kp != k)
                    std::swap(b[k - 1], b[kp - 1]);
            }
            k = k + 1;
        } else {
            // k is now the first row of the block, the one that took part in the exchange, so the
            // swap involves b(k) and not b(k + 1). Both inner products must be taken before it, as
            // the multipliers refer to the order before the exchange is undone.
            if (k != 1) {
                b[k - 1] = b[k - 1] + Blas1::DDot(k - 1, A.Ptr(1, k), 1, b, 1);
                b[k] = b[k] + Blas1::DDot(k - 1, A.Ptr(1, k + 1), 1, b, 1);
                const int kp = std::abs(kpvt[k - 1]);
                if (kp != k)
                    std::swap(b[k - 1], b[kp - 1]);
            }
            k = k + 2;
        }
    }
}

// Computes, from the output of Dsifa, whatever the decimal digits of job ask for: the units digit
// the inverse, the tens digit the determinant, the hundreds digit the inertia. 110 gives
// determinant and inertia and leaves a and work untouched; 1 gives only the inverse.
void Linpack::Dsidi(double* a, int lda, int n, int* kpvt, double* det, int* inert, double* work, int job) {
    const ColMajor A(a, lda);
    const bool noinv = job % 10 == 0;
    const bool nodet = (job % 100) / 10 == 0;
    const bool noert = (job % 1000) / 100 == 0;

    // This has to run before the inversion, which overwrites the D it reads.
    if (!(nodet && noert))
        BlockDeterminantInertia(
            n, kpvt, [&A](int k) { return A(k, k); }, [&A](int k) { return A(k, k + 1); }, det, inert, !nodet,
            !noert);
    if (noinv)
        return;

    // Inverse.
    int k = 1;
    // The inverse grows from the top left corner: on entry to a step, the leading k - 1 rows and
    // columns hold the finished inverse of the part they cover, while column k still holds
    // multipliers and D.
    while (k <= n) {
        const int km1 = k - 1;
        int kstep;
        if (kpvt[k - 1] >= 0) {
            // 1 x 1.
            A(k, k) = 1.0 / A(k, k);
            if (km1 >= 1) {
                // Column k becomes the leading inverse times the multipliers, which are saved in
                // work because the product overwrites them. With only the upper triangle stored,
                // DDot supplies row j up to the diagonal and Daxpy adds column j's share to the
                // rows above. For D = diag(2, 4) and multiplier -0.5, A(1, 2) = 0.5*(-0.5) = -0.25
                // and A(2, 2) = 0.25 + 0.125 = 0.375, the inverse of [3 2; 2 4].
                Blas1::DCopy(km1, A.Ptr(1, k), 1, work, 1);
                for (int j = 1; j <= km1; ++j) {
                    A(j, k) = Blas1::DDot(j, A.Ptr(1, j), 1, work, 1);
                    Blas1::Daxpy(j - 1, work[j - 1], A.Ptr(1, j), 1, A.Ptr(1, k), 1);
                }
                A(k, k) = A(k, k) + Blas1::DDot(km1, work, 1, A.Ptr(1, k), 1);
            }
            kstep = 1;
        } else {
            // 2 x 2.
            const double t = std::fabs(A(k, k + 1));
            const double ak = A(k, k) / t;
            const double akp1 = A(k + 1, k + 1) / t;
            const double akkp1 = A(k, k + 1) / t;
            const double d = t * (ak * akp1 - 1.0);
            A(k, k) = akp1 / d;
            A(k + 1, k + 1) = ak / d;
            A(k, k + 1) = -akkp1 / d;
            if (km1 >= 1) {
                Blas1::DCopy(km1, A.Ptr(1, k + 1), 1, work, 1);
                for (int j = 1; j <= km1; ++j) {
                    A(j, k + 1) = Blas1::DDot(j, A.Ptr(1, j), 1, work, 1);
                    Blas1::Daxpy(j - 1, work[j - 1], A.Ptr(1, j), 1, A.Ptr(1, k + 1), 1);
                }
                A(k + 1, k + 1) = A(k + 1, k + 1) + Blas1::DDot(km1, work, 1, A.Ptr(1, k + 1), 1);
                // This product needs column k + 1 already multiplied by the leading inverse and
                // column k still holding its multipliers. It therefore has to stand between the
                // two column updates.
                A(k, k + 1) = A(k, k + 1) + Blas1::DDot(km1, A.Ptr(1, k), 1, A.Ptr(1, k + 1), 1);
                Blas1::DCopy(km1, A.Ptr(1, k), 1, work, 1);
                for (int j = 1; j <= km1; ++j) {
                    A(j, k) = Blas1::DDot(j, A.Ptr(1, j), 1, work, 1);
                    Blas1::Daxpy(j - 1, work[j - 1], A.Ptr(1, j), 1, A.Ptr(1, k), 1);
                }
                A(k, k) = A(k, k) + Blas1::DDot(km1, work, 1, A.Ptr(1, k), 1);
            }
            kstep = 2;
        }
        // Swap.
        const int ks = std::abs(kpvt[k - 1]);
        // Undoes the interchange of this step, with the same two-stage exchange within the upper
        // triangle as in Dsifa. In a 2 x 2 block the exchanged row is k, the first one, so an
        // unswapped block has ks equal to k.
        if (ks != k) {
            Blas1::DSwap(ks, A.Ptr(1, ks), 1, A.Ptr(1, k), 1);
            for (int jb = ks; jb <= k; ++jb) {
                const int j = k + ks - jb;
                const double temp = A(j, k);
                A(j, k) = A(ks, j);
                A(ks, j) = temp;
            }
            // Column k + 1 belongs to the part already inverted and lies to the right of the
            // exchange above, so its elements in rows ks and k have to be swapped separately.
            if (kstep != 1) {
                const double temp = A(ks, k + 1);
                A(ks, k + 1) = A(k, k + 1);
                A(k, k + 1) = temp;
            }
        }
        k = k + kstep;
    }
}

// =======================================================================================
// Symmetric indefinite matrices, packed storage (AP(k) is ap[k - 1])

int Linpack::Dspfa(double* ap, int n, int* kpvt) {
    // Same algorithm and pivot encoding as Dsifa on an array that holds the upper triangle column
    // by column. ik is the number of elements before column k, k(k-1)/2, so A(i, k) is ap[ik + i -
    // 1]; for k = 4, ik is 6 and A(2, 4) is ap[7]. Each change of k must move ik along with it.
    const double alpha = kAlpha;
    int info = 0;
    int k = n;
    int ik = (n * (n - 1)) / 2;
    while (k > 0) {
        if (k == 1) {
            kpvt[0] = 1;
            if (ap[0] == 0.0)
                info = 1;
            break;
        }
        const int km1 = k - 1;
        const int kk = ik + k;
        const double absakk = std::fabs(ap[kk - 1]);
        // Largest off-diagonal element in column k.
        const int imax = Blas1::IDAMax(k - 1, ap + ik, 1);
        const int imk = ik + imax;
        const double colmax = std::fabs(ap[imk - 1]);
        int kstep;
        bool swap;
        const int im = imax * (imax - 1) / 2;
        if (!(absakk < alpha * colmax)) {
            kstep = 1;
            swap = false;
        } else {
            // Largest off-diagonal element in row imax.
            double rowmax = 0.0;
            // A(imax, imax + 1) lies imax elements past the diagonal element, which is itself at
            // im + imax. Going from column j to j + 1 within a row skips j elements, so the step
            // grows as the scan moves right.
            int imj = im + 2 * imax;
            for (int j = imax + 1; j <= k; ++j) {
                rowmax = std::max(rowmax, std::fabs(ap[imj - 1]));
                imj = imj + j;
            }
            if (imax != 1) {
                const int jmax = Blas1::IDAMax(imax - 1, ap + im, 1);
                const int jmim = jmax + im;
                rowmax = std::max(rowmax, std::fabs(ap[jmim - 1]));
            }
            const int imim = imax + im;
            if (!(std::fabs(ap[imim - 1]) < alpha * rowmax)) {
                kstep = 1;
                swap = true;
            } else if (!(absakk < alpha * colmax * (colmax / rowmax))) {
                kstep = 1;
                swap = false;
            } else {
                kstep = 2;
                swap = imax != km1;
            }
        }
        if (std::max(absakk, colmax) == 0.0) {
            // Column k is zero: record it and go on.
            kpvt[k - 1] = k;
            info = k;
        } else if (kstep == 1) {
            // 1 x 1 pivot block.
            if (swap) {
                Blas1::DSwap(imax, ap + im, 1, ap + ik, 1);
                int imj = ik + imax;
                for (int jj = imax; jj <= k; ++jj) {
                    const int j = k + imax - jj;
                    const int jk = ik + j;
                    const double t = ap[jk - 1];
                    ap[jk - 1] = ap[imj - 1];
                    ap[imj - 1] = t;
                    // imj follows A(imax, j) leftwards as j descends; column j - 1 has j - 1
                    // elements, which is the distance between neighbours in the row.
                    imj = imj - (j - 1);
                }
            }
            // Elimination.
            int ij = ik - (k - 1);
            for (int jj = 1; jj <= km1; ++jj) {
                const int j = k - jj;
                const int jk = ik + j;
                const double mulk = -ap[jk - 1] / ap[kk - 1];
                const double t = mulk;
                Blas1::Daxpy(j, t, ap + ik, 1, ap + ij, 1);
                ap[jk - 1] = mulk;
                ij = ij - (j - 1);
            }
            kpvt[k - 1] = swap ? imax : k;
        } else {
            // 2 x 2 pivot block.
            const int km1k = ik + k - 1;
            const int ikm1 = ik - (k - 1);
            if (swap) {
                Blas1::DSwap(imax, ap + im, 1, ap + ikm1, 1);
                int imj = ikm1 + imax;
                for (int jj = imax; jj <= km1; ++jj) {
                    const int j = km1 + imax - jj;
                    const int jkm1 = ikm1 + j;
                    const double t = ap[jkm1 - 1];
                    ap[jkm1 - 1] = ap[imj - 1];
                    ap[imj - 1] = t;
                    imj = imj - (j - 1);
                }
                const double t = ap[km1k - 1];
                ap[km1k - 1] = ap[imk - 1];
                ap[imk - 1] = t;
            }
            // Elimination.
            const int km2 = k - 2;
            if (km2 != 0) {
                const double ak = ap[kk - 1] / ap[km1k - 1];
                const int km1km1 = ikm1 + k - 1;
                const double akm1 = ap[km1km1 - 1] / ap[km1k - 1];
                const double denom = 1.0 - ak * akm1;
                // Start of column k - 2, the last one to be updated: column k starts at ik, and
                // columns k - 1 and k - 2 hold k - 1 and k - 2 elements. For k = 4 this is 6 - 3 -
                // 2 = 1, and column 2 does follow a single element.
                int ij = ik - (k - 1) - (k - 2);
                for (int jj = 1; jj <= km2; ++jj) {
                    const int j = km1 - jj;
                    const int jk = ik + j;
                    const double bk = ap[jk - 1] / ap[km1k - 1];
                    const int jkm1 = ikm1 + j;
                    const double bkm1 = ap[jkm1 - 1] / ap[km1k - 1];
                    const double mulk = (akm1 * bk - bkm1) / denom;
                    const double mulkm1 = (ak * bkm1 - bk) / denom;
                    Blas1::Daxpy(j, mulk, ap + ik, 1, ap + ij, 1);
                    Blas1::Daxpy(j, mulkm1, ap + ikm1, 1, ap + ij, 1);
                    ap[jk - 1] = mulk;
                    ap[jkm1 - 1] = mulkm1;
                    ij = ij - (j - 1);
                }
            }
            kpvt[k - 1] = swap ? -imax : 1 - k;
            kpvt[k - 2] = kpvt[k - 1];
        }
        // Moves ik back by the length of each column just eliminated. This uses the old k and so
        // has to precede the change of k.
        ik = ik - (k - 1);
        if (kstep == 2)
            ik = ik - (k - 2);
        k = k - kstep;
    }
    return info;
}

// Packed counterpart of Dsico, with Dspfa as the factorization: the same norm, the same four
// solves and the same scaling of ynorm. What differs is that ik has to be carried through each
// pass, downwards from n(n-1)/2 and upwards from 0.
double Linpack::Dspco(double* ap, int n, int* kpvt, double* z) {
    // Norm of A from the upper half only.
    int j1 = 1;
    for (int j = 1; j <= n; ++j) {
        z[j - 1] = Blas1::DASum(j, ap + (j1 - 1), 1);
        int ij = j1;
        j1 = j1 + j;
        for (int i = 1; i <= j - 1; ++i) {
            z[i - 1] = z[i - 1] + std::fabs(ap[ij - 1]);
            ij = ij + 1;
        }
    }
    double anorm = 0.0;
    for (int j = 1; j <= n; ++j)
        anorm = std::max(anorm, z[j - 1]);
    Dspfa(ap, n, kpvt);

    // Solve U D w = e.
    double ek = 1.0;
    for (int j = 0; j < n; ++j)
        z[j] = 0.0;
    int k = n;
    int ik = (n * (n - 1)) / 2;
    while (k != 0) {
        const int kk = ik + k;
        const int ikm1 = ik - (k - 1);
        const int ks = kpvt[k - 1] < 0 ? 2 : 1;
        const int kp = std::abs(kpvt[k - 1]);
        const int kps = k + 1 - ks;
        if (kp != kps)
            std::swap(z[kps - 1], z[kp - 1]);
        if (z[k - 1] != 0.0)
            ek = Sign(ek, z[k - 1]);
        z[k - 1] = z[k - 1] + ek;
        Blas1::Daxpy(k - ks, z[k - 1], ap + ik, 1, z, 1);
        if (ks != 1) {
            if (z[k - 2] != 0.0)
                ek = Sign(ek, z[k - 2]);
            z[k - 2] = z[k - 2] + ek;
            Blas1::Daxpy(k - ks, z[k - 2], ap + ikm1, 1, z, 1);
        }
        if (ks != 2) {
            if (!(std::fabs(z[k - 1]) <= std::fabs(ap[kk - 1]))) {
                const double s = std::fabs(ap[kk - 1]) / std::fabs(z[k - 1]);
                Blas1::DScal(n, s, z, 1);
                ek = s * ek;
            }
            if (ap[kk - 1] != 0.0)
                z[k - 1] = z[k - 1] / ap[kk - 1];
            if (ap[kk - 1] == 0.0)
                z[k - 1] = 1.0;
        } else {
            const int km1k = ik + k - 1;
            const int km1km1 = ikm1 + k - 1;
            const double ak = ap[kk - 1] / ap[km1k - 1];
            const double akm1 = ap[km1km1 - 1] / ap[km1k - 1];
            const double bk = z[k - 1] / ap[km1k - 1];
            const double bkm1 = z[k - 2] / ap[km1k - 1];
            const double denom = ak * akm1 - 1.0;
            z[k - 1] = (akm1 * bk - bkm1) / denom;
            z[k - 2] = (ak * bkm1 - bk) / denom;
        }
        k = k - ks;
        // k has already been reduced here. With k = 5, ik = 10 and a 2 x 2 block, k becomes 3 and
        // ik goes to 10 - 3 - 4 = 3, the start of column 3.
        ik = ik - k;
        if (ks == 2)
            ik = ik - (k + 1);
    }
    double s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    // Solve U' y = w.
    k = 1;
    ik = 0;
    while (k <= n) {
        const int ks = kpvt[k - 1] < 0 ? 2 : 1;
        if (k != 1) {
            z[k - 1] = z[k - 1] + Blas1::DDot(k - 1, ap + ik, 1, z, 1);
            // Column k + 1 begins right after the k elements of column k. It is used only when k
            // starts a 2 x 2 block.
            const int ikp1 = ik + k;
            if (ks == 2)
                z[k] = z[k] + Blas1::DDot(k - 1, ap + ikp1, 1, z, 1);
            const int kp = std::abs(kpvt[k - 1]);
            if (kp != k)
                std::swap(z[k - 1], z[kp - 1]);
        }
        ik = ik + k;
        if (ks == 2)
            ik = ik + (k + 1);
        k = k + ks;
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    double ynorm = 1.0;
    // Solve U D v = y.
    k = n;
    ik = n * (n - 1) / 2;
    while (k != 0) {
        const int kk = ik + k;
        const int ikm1 = ik - (k - 1);
        const int ks = kpvt[k - 1] < 0 ? 2 : 1;
        if (k != ks) {
            const int kp = std::abs(kpvt[k - 1]);
            const int kps = k + 1 - ks;
            if (kp != kps)
                std::swap(z[kps - 1], z[kp - 1]);
            Blas1::Daxpy(k - ks, z[k - 1], ap + ik, 1, z, 1);
            if (ks == 2)
                Blas1::Daxpy(k - ks, z[k - 2], ap + ikm1, 1, z, 1);
        }
        if (ks != 2) {
            if (!(std::fabs(z[k - 1]) <= std::fabs(ap[kk - 1]))) {
                s = std::fabs(ap[kk - 1]) / std::fabs(z[k - 1]);
                Blas1::DScal(n, s, z, 1);
                ynorm = s * ynorm;
            }
            if (ap[kk - 1] != 0.0)
                z[k - 1] = z[k - 1] / ap[kk - 1];
            if (ap[kk - 1] == 0.0)
                z[k - 1] = 1.0;
        } else {
            const int km1k = ik + k - 1;
            const int km1km1 = ikm1 + k - 1;
            const double ak = ap[kk - 1] / ap[km1k - 1];
            const double akm1 = ap[km1km1 - 1] / ap[km1k - 1];
            const double bk = z[k - 1] / ap[km1k - 1];
            const double bkm1 = z[k - 2] / ap[km1k - 1];
            const double denom = ak * akm1 - 1.0;
            z[k - 1] = (akm1 * bk - bkm1) / denom;
            z[k - 2] = (ak * bkm1 - bk) / denom;
        }
        k = k - ks;
        ik = ik - k;
        if (ks == 2)
            ik = ik - (k + 1);
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    // Solve U' z = v.
    k = 1;
    ik = 0;
    while (k <= n) {
        const int ks = kpvt[k - 1] < 0 ? 2 : 1;
        if (k != 1) {
            z[k - 1] = z[k - 1] + Blas1::DDot(k - 1, ap + ik, 1, z, 1);
            const int ikp1 = ik + k;
            if (ks == 2)
                z[k] = z[k] + Blas1::DDot(k - 1, ap + ikp1, 1, z, 1);
            const int kp = std::abs(kpvt[k - 1]);
            if (kp != k)
                std::swap(z[k - 1], z[kp - 1]);
        }
        ik = ik + k;
        if (ks == 2)
            ik = ik + (k + 1);
        k = k + ks;
    }
    // Make znorm = 1.
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    return anorm != 0.0 ? ynorm / anorm : 0.0;
}

// Packed counterpart of Dsisl: solves in place with the output of Dspfa, whose info must have been
// 0 because the diagonal of D is divided by untested.
void Linpack::Dspsl(double* ap, int n, int* kpvt, double* b) {
    // Backward: apply the transformations and D inverse to b.
    int k = n;
    int ik = (n * (n - 1)) / 2;
    while (k != 0) {
        int kk = ik + k;
        if (kpvt[k - 1] >= 0) {
            // 1 x 1 pivot block.
            if (k != 1) {
                const int kp = kpvt[k - 1];
                if (kp != k)
                    std::swap(b[k - 1], b[kp - 1]);
                Blas1::Daxpy(k - 1, b[k - 1], ap + ik, 1, b, 1);
            }
            b[k - 1] = b[k - 1] / ap[kk - 1];
            k = k - 1;
            ik = ik - k;
        } else {
            // 2 x 2 pivot block.
            const int ikm1 = ik - (k - 1);
            if (k != 2) {
                const int kp = std::abs(kpvt[k - 1]);
                if (kp != k - 1)
                    std::swap(b[k - 2], b[kp - 1]);
                Blas1::Daxpy(k - 2, b[k - 1], ap + ik, 1, b, 1);
                Blas1::Daxpy(k - 2, b[k - 2], ap + ikm1, 1, b, 1);
            }
            const int km1k = ik + k - 1;
            kk = ik + k;
            const double ak = ap[kk - 1] / ap[km1k - 1];
            const int km1km1 = ikm1 + k - 1;
            const double akm1 = ap[km1km1 - 1] / ap[km1k - 1];
            const double bk = b[k - 1] / ap[km1k - 1];
            const double bkm1 = b[k - 2] / ap[km1k - 1];
            const double denom = ak * akm1 - 1.0;
            b[k - 1] = (akm1 * bk - bkm1) / denom;
            b[k - 2] = (ak * bkm1 - bk) / denom;
            k = k - 2;
            // k is already two lower, so the columns passed over have k + 1 and k elements.
            ik = ik - (k + 1) - k;
        }
    }
    // Forward: apply the transformations.
    k = 1;
    ik = 0;
    while (k <= n) {
        if (kpvt[k - 1] >= 0) {
            if (k != 1) {
                b[k - 1] = b[k - 1] + Blas1::DDot(k - 1, ap + ik, 1, b, 1);
                const int kp = kpvt[k - 1];
                if (kp != k)
                    std::swap(b[k - 1], b[kp - 1]);
            }
            ik = ik + k;
            k = k + 1;
        } else {
            if (k != 1) {
                b[k - 1] = b[k - 1] + Blas1::DDot(k - 1, ap + ik, 1, b, 1);
                const int ikp1 = ik + k;
                b[k] = b[k] + Blas1::DDot(k - 1, ap + ikp1, 1, b, 1);
                const int kp = std::abs(kpvt[k - 1]);
                if (kp != k)
                    std::swap(b[k - 1], b[kp - 1]);
            }
            // Passes over columns k and k + 1 together, and so must be done before k is advanced.
            ik = ik + k + k + 1;
            k = k + 2;
        }
    }
}

// Packed counterpart of Dsidi, with the same digits in job and the same order of work: determinant
// and inertia first, then the inverse over ap. work is used only for the inverse and needs room
// for a column's off-diagonal part.
void Linpack::Dspdi(double* ap, int n, int* kpvt, double* det, int* inert, double* work, int job) {
    const bool noinv = job % 10 == 0;
    const bool nodet = (job % 100) / 10 == 0;
    const bool noert = (job % 1000) / 100 == 0;

    if (!(nodet && noert)) {
        // (k, k) is at k(k+1)/2 and (k, k+1) at k(k+1)/2 + k, 1-based.
        BlockDeterminantInertia(
            n, kpvt, [ap](int k) { return ap[k * (k + 1) / 2 - 1]; },
            [ap](int k) { return ap[k * (k + 1) / 2 + k - 1]; }, det, inert, !nodet, !noert);
    }
    if (noinv)
        return;

    // Inverse.
    int k = 1;
    int ik = 0;
    while (k <= n) {
        const int km1 = k - 1;
        const int kk = ik + k;
        const int ikp1 = ik + k;
        // 1-based position of A(k, k + 1), so that ap[kkp1 - 1] is that element and ap[kkp1] the
        // diagonal element A(k + 1, k + 1) right after it. For k = n these positions lie past the
        // array, but they are used only in the 2 x 2 branch, where column k + 1 exists.
        const int kkp1 = ikp1 + k;
        int kstep;
        if (kpvt[k - 1] >= 0) {
            // 1 x 1.
            ap[kk - 1] = 1.0 / ap[kk - 1];
            if (km1 >= 1) {
                Blas1::DCopy(km1, ap + ik, 1, work, 1);
                int ij = 0;
                for (int j = 1; j <= km1; ++j) {
                    const int jk = ik + j;
                    ap[jk - 1] = Blas1::DDot(j, ap + ij, 1, work, 1);
                    Blas1::Daxpy(j - 1, work[j - 1], ap + ij, 1, ap + ik, 1);
                    ij = ij + j;
                }
                ap[kk - 1] = ap[kk - 1] + Blas1::DDot(km1, work, 1, ap + ik, 1);
            }
            kstep = 1;
        } else {
            // 2 x 2.
            const double t = std::fabs(ap[kkp1 - 1]);
            const double ak = ap[kk - 1] / t;
            const double akp1 = ap[kkp1] / t;
            const double akkp1 = ap[kkp1 - 1] / t;
            const double d = t * (ak * akp1 - 1.0);
            ap[kk - 1] = akp1 / d;
            ap[kkp1] = ak / d;
            ap[kkp1 - 1] = -akkp1 / d;
            if (km1 >= 1) {
                Blas1::DCopy(km1, ap + ikp1, 1, work, 1);
                int ij = 0;
                for (int j = 1; j <= km1; ++j) {
                    const int jkp1 = ikp1 + j;
                    ap[jkp1 - 1] = Blas1::DDot(j, ap + ij, 1, work, 1);
                    Blas1::Daxpy(j - 1, work[j - 1], ap + ij, 1, ap + ikp1, 1);
                    ij = ij + j;
                }
                ap[kkp1] = ap[kkp1] + Blas1::DDot(km1, work, 1, ap + ikp1, 1);
                // Column k must still hold its multipliers here; it is replaced only after this
                // product has been formed.
                ap[kkp1 - 1] = ap[kkp1 - 1] + Blas1::DDot(km1, ap + ik, 1, ap + ikp1, 1);
                Blas1::DCopy(km1, ap + ik, 1, work, 1);
                ij = 0;
                for (int j = 1; j <= km1; ++j) {
                    const int jk = ik + j;
                    ap[jk - 1] = Blas1::DDot(j, ap + ij, 1, work, 1);
                    Blas1::Daxpy(j - 1, work[j - 1], ap + ij, 1, ap + ik, 1);
                    ij = ij + j;
                }
                ap[kk - 1] = ap[kk - 1] + Blas1::DDot(km1, work, 1, ap + ik, 1);
            }
            kstep = 2;
        }
        // Swap.
        const int ks = std::abs(kpvt[k - 1]);
        if (ks != k) {
            const int iks = (ks * (ks - 1)) / 2;
            Blas1::DSwap(ks, ap + iks, 1, ap + ik, 1);
            int ksj = ik + ks;
            for (int jb = ks; jb <= k; ++jb) {
                const int j = k + ks - jb;
                const int jk = ik + j;
                const double temp = ap[jk - 1];
                ap[jk - 1] = ap[ksj - 1];
                ap[ksj - 1] = temp;
                ksj = ksj - (j - 1);
            }
            // The exchange above stops at column k, so the block's second column, which starts at
            // ikp1, gets its rows ks and k swapped here.
            if (kstep != 1) {
                const int kskp1 = ikp1 + ks;
                const double temp = ap[kskp1 - 1];
                ap[kskp1 - 1] = ap[kkp1 - 1];
                ap[kkp1 - 1] = temp;
            }
        }
        ik = ik + k;
        if (kstep == 2)
            ik = ik + k + 1;
        k = k + kstep;
    }
}

// =======================================================================================
// Cholesky decomposition with pivoting

int Linpack::Dchdc(double* a, int lda, int p, double* work, int* jpvt, int job) {
    // Overwrites the upper triangle of A with R such that R'R is A with its rows and columns
    // permuted. With job = 0, pl and pu stay 1 and 0, no pivot search takes place and jpvt is not
    // accessed. work needs p elements.
    const ColMajor A(a, lda);
    int pl = 1;
    int pu = 0;
    if (job != 0) {
        // Rearrange the elements according to jpvt: initial elements to the front.
        for (int k = 1; k <= p; ++k) {
            // On entry the sign of jpvt(k) is a request: positive for the front, negative for the
            // end, zero for free. The entry is then replaced by the index k itself, kept negative
            // for an end element so that the second pass still recognizes it after it has been
            // moved.
            const bool swapk = jpvt[k - 1] > 0;
            const bool negk = jpvt[k - 1] < 0;
            jpvt[k - 1] = k;
            if (negk)
                jpvt[k - 1] = -jpvt[k - 1];
            if (!swapk)
                continue;
            if (k != pl) {
                Blas1::DSwap(pl - 1, A.Ptr(1, k), 1, A.Ptr(1, pl), 1);
                double temp = A(k, k);
                A(k, k) = A(pl, pl);
                A(pl, pl) = temp;
                for (int j = pl + 1; j <= p; ++j) {
                    if (j < k) {
                        temp = A(pl, j);
                        A(pl, j) = A(j, k);
                        A(j, k) = temp;
                    } else if (j != k) {
                        temp = A(k, j);
                        A(k, j) = A(pl, j);
                        A(pl, j) = temp;
                    }
                }
                jpvt[k - 1] = jpvt[pl - 1];
                jpvt[pl - 1] = k;
            }
            pl = pl + 1;
        }
        // Final elements to the end.
        pu = p;
        for (int kb = pl; kb <= p; ++kb) {
            // k runs from p down to pl, so an element swapped out of position pu has already been
            // examined. With p = 3 and requests (-1, 0, 1), the first pass leaves jpvt = (3, 2,
            // -1) and pl = 2, this one gives (3, 2, 1) and pu = 2.
            const int k = p - kb + pl;
            if (jpvt[k - 1] >= 0)
                continue;
            jpvt[k - 1] = -jpvt[k - 1];
            if (pu != k) {
                Blas1::DSwap(k - 1, A.Ptr(1, k), 1, A.Ptr(1, pu), 1);
                double temp = A(k, k);
                A(k, k) = A(pu, pu);
                A(pu, pu) = temp;
                for (int j = k + 1; j <= p; ++j) {
                    if (j < pu) {
                        temp = A(k, j);
                        A(k, j) = A(j, pu);
                        A(j, pu) = temp;
                    } else if (j != pu) {
                        temp = A(k, j);
                        A(k, j) = A(pu, j);
                        A(pu, j) = temp;
                    }
                }
                const int jt = jpvt[k - 1];
                jpvt[k - 1] = jpvt[pu - 1];
                jpvt[pu - 1] = jt;
            }
            pu = pu - 1;
        }
    }
    for (int k = 1; k <= p; ++k) {
        // Reduction loop: determine the pivot element.
        double maxdia = A(k, k);
        const int kp1 = k + 1;
        int maxl = k;
        // Only the free elements between pl and pu compete for the pivot; those placed at the
        // front or the end keep their positions.
        if (k >= pl && k < pu) {
            for (int l = kp1; l <= pu; ++l) {
                if (!(A(l, l) <= maxdia)) {
                    maxdia = A(l, l);
                    maxl = l;
                }
            }
        }
        // Quit if the pivot element is not positive.
        if (!(maxdia > 0.0))
            return k - 1;
        if (k != maxl) {
            // Start the pivoting and update jpvt.
            const int km1 = k - 1;
            // Swaps only the finished rows above k and the two diagonal elements. The remaining
            // elements of rows k and maxl are exchanged one by one in the column loop below, just
            // before each is used.
            Blas1::DSwap(km1, A.Ptr(1, k), 1, A.Ptr(1, maxl), 1);
            A(maxl, maxl) = A(k, k);
            A(k, k) = maxdia;
            const int jp = jpvt[maxl - 1];
            jpvt[maxl - 1] = jpvt[k - 1];
            jpvt[k - 1] = jp;
        }
        // Reduction step; pivoting is contained across the rows.
        work[k - 1] = std::sqrt(A(k, k));
        A(k, k) = work[k - 1];
        for (int j = kp1; j <= p; ++j) {
            if (k != maxl) {
                if (j < maxl) {
                    const double temp = A(k, j);
                    A(k, j) = A(j, maxl);
                    A(j, maxl) = temp;
                } else if (j != maxl) {
                    const double temp = A(k, j);
                    A(k, j) = A(maxl, j);
                    A(maxl, j) = temp;
                }
            }
            // Finishes element j of row k of R and copies it to work, where the row lies
            // contiguously. When column j is updated, the elements k + 1 to j that Daxpy needs are
            // therefore already there, and only the upper triangle is changed.
            A(k, j) = A(k, j) / work[k - 1];
            work[j - 1] = A(k, j);
            const double temp = -A(k, j);
            Blas1::Daxpy(j - k, temp, work + k, 1, A.Ptr(kp1, j), 1);
        }
    }
    return p;
}

// Replaces R by the factor of R'R + xx' by rotating the row x into it. With p = 1, R = 3 and x =
// 4, the rotation is c = 0.6, s = 0.8 and R becomes 5, as 9 + 16 = 25. x and y are copied element
// by element and stay unchanged; the rotations are returned in c and s.
void Linpack::Dchud(double* r, int ldr, int p, double* x, double* z, int ldz, int nz, double* y, double* rho,
                    double* c, double* s) {
    const ColMajor R(r, ldr);
    const ColMajor Z(z, ldz);
    // Update R.
    for (int j = 1; j <= p; ++j) {
        // xj is what remains of x(j) after the earlier rotations. Column j has to pass through all
        // of them before its own rotation can be computed to cancel that remainder against R(j,
        // j).
        double xj = x[j - 1];
        // Apply the previous rotations.
        for (int i = 1; i <= j - 1; ++i) {
            const double t = c[i - 1] * R(i, j) + s[i - 1] * xj;
            xj = c[i - 1] * xj - s[i - 1] * R(i, j);
            R(i, j) = t;
        }
        // Compute the next rotation.
        Blas1::DRotG(R.Ptr(j, j), &xj, c + (j - 1), s + (j - 1));
    }
    // If required, update z and rho.
    for (int j = 1; j <= nz; ++j) {
        double zeta = y[j - 1];
        for (int i = 1; i <= p; ++i) {
            const double t = c[i - 1] * Z(i, j) + s[i - 1] * zeta;
            zeta = c[i - 1] * zeta - s[i - 1] * Z(i, j);
            Z(i, j) = t;
        }
        const double azeta = std::fabs(zeta);
        // What is left of y after the rotations adds to the residual norm, as the root of rho*rho
        // + zeta*zeta, scaled against overflow. A negative rho, such as the -1 that Dchdd stores
        // as a mark, is left alone.
        if (azeta != 0.0 && !(rho[j - 1] < 0.0)) {
            const double scale = azeta + rho[j - 1];
            const double q1 = azeta / scale;
            const double q2 = rho[j - 1] / scale;
            rho[j - 1] = scale * std::sqrt(q1 * q1 + q2 * q2);
        }
    }
}

// Reverses Dchud: finds the factor of R'R - xx' and returns the rotations in c and s. The result
// is 0 on success, -1 if the downdate is impossible and 1 if some rho could not be reduced.
int Linpack::Dchdd(double* r, int ldr, int p, double* x, double* z, int ldz, int nz, double* y, double* rho,
                   double* c, double* s) {
    const ColMajor R(r, ldr);
    const ColMajor Z(z, ldz);
    int info = 0;
    // Solve R' a = x, placing the result in s.
    s[0] = x[0] / R(1, 1);
    for (int j = 2; j <= p; ++j) {
        s[j - 1] = x[j - 1] - Blas1::DDot(j - 1, R.Ptr(1, j), 1, s, 1);
        s[j - 1] = s[j - 1] / R(j, j);
    }
    double norm = Blas1::DNrm2(p, s, 1);
    // With R' a = x, the matrix R'R - xx' is positive definite only if the norm of a is below 1.
    // Otherwise the routine leaves here with R, z and rho unchanged, though s has been
    // overwritten.
    if (!(norm < 1.0))
        return -1;
    double alpha = std::sqrt(1.0 - norm * norm);
    // Determine the transformations.
    for (int ii = 1; ii <= p; ++ii) {
        // The rotations are built from the last element back to the first, folding a into alpha,
        // which ends at 1 up to rounding. With R = 5 and x = 4, a = 0.8 and alpha = 0.6, which
        // gives c = 0.6, s = 0.8 and a new R of 0.6*5 = 3.
        const int i = p - ii + 1;
        const double scale = alpha + std::fabs(s[i - 1]);
        const double a = alpha / scale;
        const double b = s[i - 1] / scale;
        norm = std::sqrt(a * a + b * b);
        c[i - 1] = a / norm;
        s[i - 1] = b / norm;
        alpha = scale * norm;
    }
    // Apply the transformations to R.
    for (int j = 1; j <= p; ++j) {
        // xx starts as the zero row below R and gathers the row being removed, so the rotations
        // must run from row j up to row 1.
        double xx = 0.0;
        for (int ii = 1; ii <= j; ++ii) {
            const int i = j - ii + 1;
            const double t = c[i - 1] * xx + s[i - 1] * R(i, j);
            R(i, j) = c[i - 1] * R(i, j) - s[i - 1] * xx;
            xx = t;
        }
    }
    // If required, downdate z and rho.
    for (int j = 1; j <= nz; ++j) {
        double zeta = y[j - 1];
        for (int i = 1; i <= p; ++i) {
            // Solves the update formula of Dchud for the old z, then forms zeta from that new
            // value; the two lines cannot be exchanged. With c = 0.6, s = 0.8, z = 2.2 and y = 2,
            // z becomes (2.2 - 1.6)/0.6 = 1 and zeta 1.2 - 0.8 = 0.4.
            Z(i, j) = (Z(i, j) - s[i - 1] * zeta) / c[i - 1];
            zeta = c[i - 1] * zeta - s[i - 1] * Z(i, j);
        }
        const double azeta = std::fabs(zeta);
        // A remainder larger than rho would need the root of a negative number, so this rho is
        // marked with -1 and the loop goes on with the next column of z. Otherwise rho = 0.5 and
        // zeta = 0.4 give 0.5*sqrt(1 - 0.64) = 0.3.
        if (!(azeta <= rho[j - 1])) {
            info = 1;
            rho[j - 1] = -1.0;
        } else {
            const double q = azeta / rho[j - 1];
            rho[j - 1] = rho[j - 1] * std::sqrt(1.0 - q * q);
        }
    }
    return info;
}

// Updates R after columns k to l have been shifted circularly, and applies the same l - k
// rotations to z. With k = 2 and l = 4, job = 1 turns the order 1 2 3 4 into 1 4 2 3, and any
// other job into 1 3 4 2. s doubles as storage for the moved column and so needs l elements, more
// than the rotations take.
void Linpack::Dchex(double* r, int ldr, int p, int k, int l, double* z, int ldz, int nz, double* c, double* s,
                    int job) {
    const ColMajor R(r, ldr);
    const ColMajor Z(z, ldz);
    const int km1 = k - 1;
    const int kp1 = k + 1;
    const int lmk = l - k;
    const int lm1 = l - 1;
    if (job == 1) {
        // Right circular shift: reorder the columns.
        for (int i = 1; i <= l; ++i) {
            // Saves column l bottom up, so that s(1) is R(l, l). The rotations below can then work
            // upwards through the column while reading s forwards.
            const int ii = l - i + 1;
            s[i - 1] = R(ii, l);
        }
        for (int jj = k; jj <= lm1; ++jj) {
            // Runs from the right, so that each column is copied before its left neighbour
            // overwrites it. The zeroed diagonal makes room for the element that the rotations
            // bring in from the row above.
            const int j = lm1 - jj + k;
            for (int i = 1; i <= j; ++i)
                R(i, j + 1) = R(i, j);
            R(j + 1, j + 1) = 0.0;
        }
        for (int i = 1; i <= km1; ++i) {
            const int ii = l - i + 1;
            R(i, k) = s[ii - 1];
        }
        // Calculate the rotations.
        double t = s[0];
        for (int i = 1; i <= lmk; ++i) {
            // Each rotation cancels t against the next element up in the saved column. DRotG
            // leaves the combined length in s[i], which is taken into t before the next pass
            // reuses that place for its sine. The last length becomes R(k, k).
            Blas1::DRotG(s + i, &t, c + (i - 1), s + (i - 1));
            t = s[i];
        }
        R(k, k) = t;
        for (int j = kp1; j <= p; ++j) {
            // Rotation ii acts on rows l - ii and l - ii + 1. For a column left of l, the first
            // ones would touch only rows below its diagonal and are skipped: with l = 4 and j = 3
            // the loop starts at ii = 2, on rows 2 and 3.
            const int il = std::max(1, l - j + 1);
            for (int ii = il; ii <= lmk; ++ii) {
                const int i = l - ii;
                t = c[ii - 1] * R(i, j) + s[ii - 1] * R(i + 1, j);
                R(i + 1, j) = c[ii - 1] * R(i + 1, j) - s[ii - 1] * R(i, j);
                R(i, j) = t;
            }
        }
        // If required, apply the transformations to z.
        for (int j = 1; j <= nz; ++j) {
            for (int ii = 1; ii <= lmk; ++ii) {
                const int i = l - ii;
                t = c[ii - 1] * Z(i, j) + s[ii - 1] * Z(i + 1, j);
                Z(i + 1, j) = c[ii - 1] * Z(i + 1, j) - s[ii - 1] * Z(i, j);
                Z(i, j) = t;
            }
        }
        return;
    }
    // Left circular shift: reorder the columns.
    for (int i = 1; i <= k; ++i) {
        // Column k is saved behind the first l - k places of s, which the next loop fills with the
        // elements that fall below the diagonal.
        const int ii = lmk + i;
        s[ii - 1] = R(i, k);
    }
    for (int j = k; j <= lm1; ++j) {
        for (int i = 1; i <= j; ++i)
            R(i, j) = R(i, j + 1);
        const int jj = j - km1;
        // After the shift, the old diagonal element of column j + 1 lies one row below the
        // diagonal of column j. It is kept in s instead of in R, whose lower triangle is left
        // alone.
        s[jj - 1] = R(j + 1, j + 1);
    }
    for (int i = 1; i <= k; ++i) {
        const int ii = lmk + i;
        R(i, l) = s[ii - 1];
    }
    for (int i = kp1; i <= l; ++i)
        R(i, l) = 0.0;
    // Reduction loop.
    for (int j = k; j <= p; ++j) {
        if (j != k) {
            // Apply the rotations.
            const int iu = std::min(j - 1, l - 1);
            for (int i = k; i <= iu; ++i) {
                const int ii = i - k + 1;
                const double t = c[ii - 1] * R(i, j) + s[ii - 1] * R(i + 1, j);
                R(i + 1, j) = c[ii - 1] * R(i + 1, j) - s[ii - 1] * R(i, j);
                R(i, j) = t;
            }
        }
        if (j < l) {
            const int jj = j - k + 1;
            // Takes the saved subdiagonal element out of s just before its place receives the sine
            // of the rotation that cancels it against R(j, j).
            double t = s[jj - 1];
            Blas1::DRotG(R.Ptr(j, j), &t, c + (jj - 1), s + (jj - 1));
        }
    }
    // Apply the rotations to z.
    for (int j = 1; j <= nz; ++j) {
        for (int i = k; i <= lm1; ++i) {
            const int ii = i - km1;
            const double t = c[ii - 1] * Z(i, j) + s[ii - 1] * Z(i + 1, j);
            Z(i + 1, j) = c[ii - 1] * Z(i + 1, j) - s[ii - 1] * Z(i, j);
            Z(i, j) = t;
        }
    }
}

} // namespace ReVero_820
