// LINPACK routines for linear systems: general, band, tridiagonal, positive definite
// (full, packed and band) and triangular. The loops follow LINPACK's statement by
// statement (same order of operations, same pivots, same rescaling); the comparisons that
// choose a rescaling are written as LINPACK branches on them, so that a NaN takes the same
// path as it does there.

#include "statbase/matrix/Linpack.h"

#include "matrix/LinpackInternal.h"
#include "statbase/matrix/Blas1.h"

#include <algorithm>
#include <cmath>

namespace ReVero_820 {

using linpack_detail::ColMajor;
using linpack_detail::NormalizeDeterminant;
using linpack_detail::Sign;

// =======================================================================================
// General matrices

int Linpack::Dgefa(double* a, int lda, int n, int* ipvt) {
    if (n < 1)
        return 0;
    const ColMajor A(a, lda);
    int info = 0;
    const int nm1 = n - 1;
    // Step k clears column k below the diagonal and keeps the negated multipliers there. Row swaps
    // touch only columns k to n, so earlier multipliers stay where they were, and users of the
    // factors must apply swaps and multipliers alternately, step by step. For rows (2, 1) and (4,
    // 3), row 2 is the pivot, the stored multiplier is -0.5, U is (4, 3; 0, -0.5) and ipvt is (2,
    // 2).
    for (int k = 1; k <= nm1; ++k) {
        const int kp1 = k + 1;
        // Pivot: the first element of largest magnitude on or below the diagonal.
        const int l = Blas1::IDAMax(n - k + 1, A.Ptr(k, k), 1) + k - 1;
        // IDAMax counts from the start of the segment it is given, so k - 1 is added to get a row
        // of the whole matrix: position 2 in step 3 is row 4.
        ipvt[k - 1] = l;
        // A zero pivot skips the step instead of stopping the factorization. A later zero pivot
        // overwrites info, so the caller gets the last one, and a nonzero result means that Dgesl
        // would divide by zero.
        if (A(l, k) == 0.0) {
            info = k;
            continue;
        }
        if (l != k) {
            const double t = A(l, k);
            A(l, k) = A(k, k);
            A(k, k) = t;
        }
        double t = -1.0 / A(k, k);
        Blas1::DScal(n - k, t, A.Ptr(k + 1, k), 1);
        // Row elimination with column indexing.
        for (int j = kp1; j <= n; ++j) {
            // The pivot row's element is read before the swap, since it is both the value moved to
            // row k and the factor for the multipliers of column k.
            t = A(l, j);
            if (l != k) {
                A(l, j) = A(k, j);
                A(k, j) = t;
            }
            Blas1::Daxpy(n - k, t, A.Ptr(k + 1, k), 1, A.Ptr(k + 1, j), 1);
        }
    }
    // The last column has no elimination step, but its entry must still be set because Dgeco and
    // Dgedi read ipvt for all n columns.
    ipvt[n - 1] = n;
    if (A(n, n) == 0.0)
        info = n;
    return info;
}

// Factors a in place as Dgefa does, leaves ipvt ready for Dgesl, and returns an estimate of the
// reciprocal condition number. A value near 0 means a nearly singular matrix. z is work space of n
// elements and ends as an approximate null vector when a is close to singular.
double Linpack::Dgeco(double* a, int lda, int n, int* ipvt, double* z) {
    if (n < 1)
        return 0.0;
    const ColMajor A(a, lda);
    // 1-norm of A.
    double anorm = 0.0;
    // The norm has to be taken here, because Dgefa overwrites a with its factors.
    for (int j = 1; j <= n; ++j)
        anorm = std::max(anorm, Blas1::DASum(n, A.Ptr(1, j), 1));
    // The result is not needed: the solves below test each diagonal element of U themselves and
    // put 1 in place of a quotient whose divisor is zero.
    Dgefa(a, lda, n, ipvt);

    // rcond = 1/(norm(A) * (estimate of norm(inverse(A)))), the estimate being
    // norm(z)/norm(y) with A z = y and A' y = e; e is chosen for the largest local growth
    // in the elements of w with U' w = e. The vectors are rescaled against overflow.
    // Solve U' w = e.
    double ek = 1.0;
    for (int j = 0; j < n; ++j)
        z[j] = 0.0;
    for (int k = 1; k <= n; ++k) {
        // ek takes the sign opposite to z[k - 1], so that the difference ek - z[k - 1] adds the
        // two magnitudes and grows.
        if (z[k - 1] != 0.0)
            ek = Sign(ek, -z[k - 1]);
        // Scaling z and ek together brings the difference down to the size of the pivot, so the
        // quotient wk stays at most 1 in magnitude. With a zero pivot s is 0, which clears both,
        // and wk is then set to 1 below.
        if (!(std::fabs(ek - z[k - 1]) <= std::fabs(A(k, k)))) {
            const double s = std::fabs(A(k, k)) / std::fabs(ek - z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ek = s * ek;
        }
        // wk and wkm are the two candidates for this component, from the right-hand sides +ek and
        // -ek. s and sm add up how large the remaining components become with each.
        double wk = ek - z[k - 1];
        double wkm = -ek - z[k - 1];
        double s = std::fabs(wk);
        double sm = std::fabs(wkm);
        if (A(k, k) != 0.0) {
            wk = wk / A(k, k);
            wkm = wkm / A(k, k);
        } else {
            wk = 1.0;
            wkm = 1.0;
        }
        const int kp1 = k + 1;
        if (kp1 <= n) {
            for (int j = kp1; j <= n; ++j) {
                // z is updated for wk at once, while the effect of wkm is only measured. This line
                // must come before the update because it needs the old z[j - 1].
                sm = sm + std::fabs(z[j - 1] + wkm * A(k, j));
                z[j - 1] = z[j - 1] + wk * A(k, j);
                s = s + std::fabs(z[j - 1]);
            }
            if (s < sm) {
                // When wkm gives more growth, adding the difference wkm - wk times the row turns
                // the finished update for wk into the one for wkm, without a saved copy of z.
                const double t = wkm - wk;
                wk = wkm;
                for (int j = kp1; j <= n; ++j)
                    z[j - 1] = z[j - 1] + t * A(k, j);
            }
        }
        z[k - 1] = wk;
    }
    double s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    // Solve L' y = w.
    for (int kb = 1; kb <= n; ++kb) {
        // L' is undone from the last step to the first: the multipliers are applied, and only then
        // the swap, the reverse of the order in Dgefa. The dot product is added because the
        // multipliers are stored negated.
        const int k = n + 1 - kb;
        if (k < n)
            z[k - 1] = z[k - 1] + Blas1::DDot(n - k, A.Ptr(k + 1, k), 1, z + k, 1);
        if (!(std::fabs(z[k - 1]) <= 1.0)) {
            s = 1.0 / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
        }
        const int l = ipvt[k - 1];
        const double t = z[l - 1];
        z[l - 1] = z[k - 1];
        z[k - 1] = t;
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    // Counting starts at y, which has just been scaled to 1-norm 1. From here on each rescaling of
    // z must also multiply ynorm, or the ratio of the two norms would be lost.
    double ynorm = 1.0;
    // Solve L v = y.
    for (int k = 1; k <= n; ++k) {
        const int l = ipvt[k - 1];
        const double t = z[l - 1];
        z[l - 1] = z[k - 1];
        z[k - 1] = t;
        if (k < n)
            Blas1::Daxpy(n - k, t, A.Ptr(k + 1, k), 1, z + k, 1);
        if (!(std::fabs(z[k - 1]) <= 1.0)) {
            s = 1.0 / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ynorm = s * ynorm;
        }
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    // Solve U z = v.
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        if (!(std::fabs(z[k - 1]) <= std::fabs(A(k, k)))) {
            s = std::fabs(A(k, k)) / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ynorm = s * ynorm;
        }
        if (A(k, k) != 0.0)
            z[k - 1] = z[k - 1] / A(k, k);
        // For a singular U the component is free, and 1 keeps the solve going without a division
        // by zero.
        if (A(k, k) == 0.0)
            z[k - 1] = 1.0;
        const double t = -z[k - 1];
        Blas1::Daxpy(k - 1, t, A.Ptr(1, k), 1, z, 1);
    }
    // Make znorm = 1.
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    // z now has norm 1, so norm(y) / norm(z) is ynorm itself. A zero matrix returns 0 rather than
    // dividing by its norm.
    return anorm != 0.0 ? ynorm / anorm : 0.0;
}

// Overwrites b with the solution, of A x = b for job 0 and of A' x = b for any other job. It needs
// a and ipvt as Dgefa or Dgeco left them, and divides by the diagonal of U without a test, so the
// caller must first rule out a zero pivot.
void Linpack::Dgesl(double* a, int lda, int n, int* ipvt, double* b, int job) {
    const ColMajor A(a, lda);
    const int nm1 = n - 1;
    if (job == 0) {
        // Solve L y = b, then U x = y.
        for (int k = 1; k <= nm1; ++k) {
            // The swap for step k comes before its multipliers are applied, as in Dgefa. With the
            // factors (4, 3; -0.5, -0.5), ipvt (2, 2) and b = (3, 7), b becomes (7, 3), then (7,
            // -0.5), and the back substitution gives (1, 1).
            const int l = ipvt[k - 1];
            const double t = b[l - 1];
            if (l != k) {
                b[l - 1] = b[k - 1];
                b[k - 1] = t;
            }
            Blas1::Daxpy(n - k, t, A.Ptr(k + 1, k), 1, b + k, 1);
        }
        for (int kb = 1; kb <= n; ++kb) {
            const int k = n + 1 - kb;
            // Once x(k) is known, its share is taken out of all rows above by one pass down column
            // k, so the matrix is read along its columns.
            b[k - 1] = b[k - 1] / A(k, k);
            const double t = -b[k - 1];
            Blas1::Daxpy(k - 1, t, A.Ptr(1, k), 1, b, 1);
        }
        return;
    }
    // Solve U' y = b, then L' x = y.
    for (int k = 1; k <= n; ++k) {
        // Row k of U' is column k of U, so a dot product down that column collects the
        // contribution of the components already solved. For k = 1 the length is 0 and DDot
        // returns 0.
        const double t = Blas1::DDot(k - 1, A.Ptr(1, k), 1, b, 1);
        b[k - 1] = (b[k - 1] - t) / A(k, k);
    }
    for (int kb = 1; kb <= nm1; ++kb) {
        const int k = n - kb;
        b[k - 1] = b[k - 1] + Blas1::DDot(n - k, A.Ptr(k + 1, k), 1, b + k, 1);
        const int l = ipvt[k - 1];
        if (l != k) {
            const double t = b[l - 1];
            b[l - 1] = b[k - 1];
            b[k - 1] = t;
        }
    }
}

// The tens digit of job asks for the determinant and the units digit for the inverse: 10, 1, or 11
// for both. The determinant comes first because the inverse overwrites the factors. The inverse
// divides by each diagonal element of U, so none may be zero.
void Linpack::Dgedi(double* a, int lda, int n, int* ipvt, double* det, double* work, int job) {
    const ColMajor A(a, lda);
    if (job / 10 != 0) {
        det[0] = 1.0;
        det[1] = 0.0;
        for (int i = 1; i <= n; ++i) {
            // Each real row swap changes the sign of the determinant; an entry equal to its own
            // index means that no swap took place.
            if (ipvt[i - 1] != i)
                det[0] = -det[0];
            det[0] = A(i, i) * det[0];
            if (det[0] == 0.0)
                break;
            // det[0] is a mantissa and det[1] a power of ten. Normalizing after each factor keeps
            // a long product from overflowing or vanishing. A zero product leaves the loop before
            // this call.
            NormalizeDeterminant(det);
        }
    }
    if (job % 10 == 0)
        return;
    // inverse(U).
    for (int k = 1; k <= n; ++k) {
        A(k, k) = 1.0 / A(k, k);
        double t = -A(k, k);
        Blas1::DScal(k - 1, t, A.Ptr(1, k), 1);
        // Column k of the inverse is finished here. Each column to the right gives up its element
        // in row k and receives that multiple of column k instead, which builds up its own part of
        // the inverse in place.
        for (int j = k + 1; j <= n; ++j) {
            t = A(k, j);
            A(k, j) = 0.0;
            Blas1::Daxpy(k, t, A.Ptr(1, k), 1, A.Ptr(1, j), 1);
        }
    }
    // inverse(U) * inverse(L).
    const int nm1 = n - 1;
    for (int kb = 1; kb <= nm1; ++kb) {
        const int k = n - kb;
        const int kp1 = k + 1;
        for (int i = kp1; i <= n; ++i) {
            // The multipliers are moved to work because column k of the inverse is built where
            // they were stored.
            work[i - 1] = A(i, k);
            A(i, k) = 0.0;
        }
        for (int j = kp1; j <= n; ++j) {
            const double t = work[j - 1];
            Blas1::Daxpy(n, t, A.Ptr(1, j), 1, A.Ptr(1, k), 1);
        }
        // Row swaps of A become column swaps of its inverse, undone from the last step to the
        // first.
        const int l = ipvt[k - 1];
        if (l != k)
            Blas1::DSwap(n, A.Ptr(1, k), 1, A.Ptr(1, l), 1);
    }
}

// =======================================================================================
// General band matrices

int Linpack::Dgbfa(double* abd, int lda, int n, int ml, int mu, int* ipvt) {
    if (n < 1)
        return 0;
    const ColMajor A(abd, lda);
    // Row m of abd holds the diagonal, and matrix element (i, j) sits in band row i - j + m. The
    // first ml rows are room for fill-in from pivoting, so lda must be at least 2 * ml + mu + 1.
    // With ml = mu = 1, m is 3 and element (2, 1) is in band row 4 of column 1.
    const int m = ml + mu + 1;
    int info = 0;
    // Zero the initial fill-in columns.
    const int j0 = mu + 2;
    const int j1 = std::min(n, m) - 1;
    for (int jz = j0; jz <= j1; ++jz) {
        // Band rows above i0 in column jz would lie above matrix row 1, so they are left alone.
        const int i0 = m + 1 - jz;
        for (int i = i0; i <= ml; ++i)
            A(i, jz) = 0.0;
    }
    int jz = j1;
    int ju = 0;
    // Gaussian elimination with partial pivoting.
    const int nm1 = n - 1;
    for (int k = 1; k <= nm1; ++k) {
        const int kp1 = k + 1;
        // Zero the next fill-in column.
        jz = jz + 1;
        // While n is at least m, step k clears column k + m - 1, the farthest one a pivot row can
        // reach in this step, so leftover input in the fill-in rows never enters the elimination.
        if (jz <= n) {
            for (int i = 1; i <= ml; ++i)
                A(i, jz) = 0.0;
        }
        // Find l = pivot index.
        const int lm = std::min(ml, n - k);
        int l = Blas1::IDAMax(lm + 1, A.Ptr(m, k), 1) + m - 1;
        // l is a band row; adding k - m gives the matrix row. With m = 3 and k = 2, band row 4 is
        // matrix row 3.
        ipvt[k - 1] = l + k - m;
        if (A(l, k) == 0.0) {
            info = k;
            continue;
        }
        if (l != m) {
            const double t = A(l, k);
            A(l, k) = A(m, k);
            A(m, k) = t;
        }
        double t = -1.0 / A(m, k);
        Blas1::DScal(lm, t, A.Ptr(m + 1, k), 1);
        // Row elimination with column indexing.
        ju = std::min(std::max(ju, mu + ipvt[k - 1]), n);
        int mm = m;
        // ju is the last column that any pivot row so far reaches. It never shrinks, since a row
        // swapped down earlier may still extend that far, and it is capped at n.
        for (int j = kp1; j <= ju; ++j) {
            // Following one matrix row a column to the right means going up one band row, so both
            // the pivot row l and the diagonal row mm drop by one per column.
            l = l - 1;
            mm = mm - 1;
            t = A(l, j);
            if (l != mm) {
                A(l, j) = A(mm, j);
                A(mm, j) = t;
            }
            Blas1::Daxpy(lm, t, A.Ptr(m + 1, k), 1, A.Ptr(mm + 1, j), 1);
        }
    }
    ipvt[n - 1] = n;
    if (A(m, n) == 0.0)
        info = n;
    return info;
}

// Band version of Dgeco: the same solves, scalings and result, with abd, m and ipvt laid out as in
// Dgbfa, which it calls to factor abd in place.
double Linpack::Dgbco(double* abd, int lda, int n, int ml, int mu, int* ipvt, double* z) {
    if (n < 1)
        return 0.0;
    const ColMajor A(abd, lda);
    // 1-norm of A.
    double anorm = 0.0;
    // l is the number of band elements in column j and is the band row of the first one. For n = 5
    // and ml = mu = 1 the lengths run 2, 3, 3, 3, 2. Starting no higher than row ml + 1 keeps the
    // unset fill-in rows out of the norm.
    int l = ml + 1;
    int is = l + mu;
    for (int j = 1; j <= n; ++j) {
        anorm = std::max(anorm, Blas1::DASum(l, A.Ptr(is, j), 1));
        if (is > ml + 1)
            is = is - 1;
        if (j <= mu)
            l = l + 1;
        if (j >= n - ml)
            l = l - 1;
    }
    Dgbfa(abd, lda, n, ml, mu, ipvt);

    // Solve U' w = e.
    double ek = 1.0;
    for (int j = 0; j < n; ++j)
        z[j] = 0.0;
    const int m = ml + mu + 1;
    int ju = 0;
    for (int k = 1; k <= n; ++k) {
        if (z[k - 1] != 0.0)
            ek = Sign(ek, -z[k - 1]);
        if (!(std::fabs(ek - z[k - 1]) <= std::fabs(A(m, k)))) {
            const double s = std::fabs(A(m, k)) / std::fabs(ek - z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ek = s * ek;
        }
        double wk = ek - z[k - 1];
        double wkm = -ek - z[k - 1];
        double s = std::fabs(wk);
        double sm = std::fabs(wkm);
        if (A(m, k) != 0.0) {
            wk = wk / A(m, k);
            wkm = wkm / A(m, k);
        } else {
            wk = 1.0;
            wkm = 1.0;
        }
        const int kp1 = k + 1;
        // ju is rebuilt from ipvt by the same rule as in Dgbfa, because row k of U extends only as
        // far as the pivot rows did.
        ju = std::min(std::max(ju, mu + ipvt[k - 1]), n);
        int mm = m;
        if (kp1 <= ju) {
            for (int j = kp1; j <= ju; ++j) {
                mm = mm - 1;
                sm = sm + std::fabs(z[j - 1] + wkm * A(mm, j));
                z[j - 1] = z[j - 1] + wk * A(mm, j);
                s = s + std::fabs(z[j - 1]);
            }
            if (s < sm) {
                const double t = wkm - wk;
                wk = wkm;
                mm = m;
                for (int j = kp1; j <= ju; ++j) {
                    mm = mm - 1;
                    z[j - 1] = z[j - 1] + t * A(mm, j);
                }
            }
        }
        z[k - 1] = wk;
    }
    double s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    // Solve L' y = w.
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        // Near the bottom of the matrix fewer than ml multipliers remain below the diagonal.
        const int lm = std::min(ml, n - k);
        if (k < n)
            z[k - 1] = z[k - 1] + Blas1::DDot(lm, A.Ptr(m + 1, k), 1, z + k, 1);
        if (!(std::fabs(z[k - 1]) <= 1.0)) {
            s = 1.0 / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
        }
        l = ipvt[k - 1];
        const double t = z[l - 1];
        z[l - 1] = z[k - 1];
        z[k - 1] = t;
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    double ynorm = 1.0;
    // Solve L v = y.
    for (int k = 1; k <= n; ++k) {
        l = ipvt[k - 1];
        const double t = z[l - 1];
        z[l - 1] = z[k - 1];
        z[k - 1] = t;
        const int lm = std::min(ml, n - k);
        if (k < n)
            Blas1::Daxpy(lm, t, A.Ptr(m + 1, k), 1, z + k, 1);
        if (!(std::fabs(z[k - 1]) <= 1.0)) {
            s = 1.0 / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ynorm = s * ynorm;
        }
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    // Solve U z = w.
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        if (!(std::fabs(z[k - 1]) <= std::fabs(A(m, k)))) {
            s = std::fabs(A(m, k)) / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ynorm = s * ynorm;
        }
        if (A(m, k) != 0.0)
            z[k - 1] = z[k - 1] / A(m, k);
        if (A(m, k) == 0.0)
            z[k - 1] = 1.0;
        // lm is the number of stored elements of U above the diagonal in column k, la the band row
        // of the first and lz its matrix row. With m = 3, k = 2 gives 1, 2, 1 and k = 5 gives 2,
        // 1, 3. Up to ml + mu elements count here, since pivoting widens U.
        const int lm = std::min(k, m) - 1;
        const int la = m - lm;
        const int lz = k - lm;
        const double t = -z[k - 1];
        Blas1::Daxpy(lm, t, A.Ptr(la, k), 1, z + (lz - 1), 1);
    }
    // Make znorm = 1.
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    return anorm != 0.0 ? ynorm / anorm : 0.0;
}

// Takes abd and ipvt from Dgbfa or Dgbco with unchanged ml and mu, and overwrites b. As in Dgesl,
// job 0 solves with A, any other value with A', and a zero on the diagonal of U must be ruled out
// beforehand.
void Linpack::Dgbsl(double* abd, int lda, int n, int ml, int mu, int* ipvt, double* b, int job) {
    const ColMajor A(abd, lda);
    const int m = mu + ml + 1;
    const int nm1 = n - 1;
    if (job == 0) {
        // Solve L y = b.
        if (ml != 0) {
            // With ml = 0 there are no multipliers and no swaps, L is the identity, and this pass
            // is skipped.
            for (int k = 1; k <= nm1; ++k) {
                const int lm = std::min(ml, n - k);
                const int l = ipvt[k - 1];
                const double t = b[l - 1];
                if (l != k) {
                    b[l - 1] = b[k - 1];
                    b[k - 1] = t;
                }
                Blas1::Daxpy(lm, t, A.Ptr(m + 1, k), 1, b + k, 1);
            }
        }
        // Solve U x = y.
        for (int kb = 1; kb <= n; ++kb) {
            const int k = n + 1 - kb;
            b[k - 1] = b[k - 1] / A(m, k);
            const int lm = std::min(k, m) - 1;
            const int la = m - lm;
            const int lb = k - lm;
            const double t = -b[k - 1];
            Blas1::Daxpy(lm, t, A.Ptr(la, k), 1, b + (lb - 1), 1);
        }
        return;
    }
    // Solve U' y = b.
    for (int k = 1; k <= n; ++k) {
        const int lm = std::min(k, m) - 1;
        const int la = m - lm;
        const int lb = k - lm;
        const double t = Blas1::DDot(lm, A.Ptr(la, k), 1, b + (lb - 1), 1);
        b[k - 1] = (b[k - 1] - t) / A(m, k);
    }
    // Solve L' x = y.
    if (ml != 0) {
        for (int kb = 1; kb <= nm1; ++kb) {
            const int k = n - kb;
            const int lm = std::min(ml, n - k);
            // The multipliers of step k act before its swap is undone, the mirror image of the
            // forward pass for job 0.
            b[k - 1] = b[k - 1] + Blas1::DDot(lm, A.Ptr(m + 1, k), 1, b + k, 1);
            const int l = ipvt[k - 1];
            if (l != k) {
                const double t = b[l - 1];
                b[l - 1] = b[k - 1];
                b[k - 1] = t;
            }
        }
    }
}

// Gives only the determinant, as det[0] times ten to the power det[1], from the factors of Dgbfa.
// The inverse of a band matrix is in general full and would not fit in abd; solving with Dgbsl for
// the columns of the identity yields it if needed.
void Linpack::Dgbdi(double* abd, int lda, int n, int ml, int mu, int* ipvt, double* det) {
    const ColMajor A(abd, lda);
    const int m = ml + mu + 1;
    det[0] = 1.0;
    det[1] = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (ipvt[i - 1] != i)
            det[0] = -det[0];
        det[0] = A(m, i) * det[0];
        if (det[0] == 0.0)
            break;
        NormalizeDeterminant(det);
    }
}

// =======================================================================================
// Tridiagonal matrices

int Linpack::Dgtsl(int n, double* c, double* d, double* e, double* b) {
    if (n < 1)
        return 0;
    int info = 0;
    // On entry c[1] to c[n - 1] is the subdiagonal, d the diagonal and e[0] to e[n - 2] the
    // superdiagonal. Each row is shifted left as it is reduced, so that c ends as the diagonal of
    // the triangular factor and d and e as its first and second superdiagonals. All of the arrays,
    // b included, are overwritten.
    c[0] = d[0];
    const int nm1 = n - 1;
    if (nm1 >= 1) {
        d[0] = e[0];
        e[0] = 0.0;
        // e needs n elements, although the superdiagonal has only n - 1: the last one is cleared
        // here because row swaps and updates read it.
        e[n - 1] = 0.0;
        for (int k = 1; k <= nm1; ++k) {
            const int kp1 = k + 1;
            // Find the largest of the two rows and interchange if necessary.
            if (!(std::fabs(c[kp1 - 1]) < std::fabs(c[k - 1]))) {
                // The whole row moves together with its right-hand side, so no pivot vector is
                // kept and the factors cannot be reused for another b. Swapping can bring a third
                // element into the row, which is what e holds.
                std::swap(c[kp1 - 1], c[k - 1]);
                std::swap(d[kp1 - 1], d[k - 1]);
                std::swap(e[kp1 - 1], e[k - 1]);
                std::swap(b[kp1 - 1], b[k - 1]);
            }
            // Zero elements.
            if (c[k - 1] == 0.0)
                return k;
            // For rows (4, 1) and (2, 3) with b = (5, 5), t is -0.5, c[1] becomes 3 - 0.5 = 2.5
            // and b[1] becomes 2.5, so the back solve gives 1 and then (5 - 1) / 4 = 1. A zero
            // pivot has already returned its 1-based row, with b partly reduced.
            const double t = -c[kp1 - 1] / c[k - 1];
            c[kp1 - 1] = d[kp1 - 1] + t * d[k - 1];
            d[kp1 - 1] = e[kp1 - 1] + t * e[k - 1];
            e[kp1 - 1] = 0.0;
            b[kp1 - 1] = b[kp1 - 1] + t * b[k - 1];
        }
    }
    if (c[n - 1] == 0.0)
        return n;
    // Back solve.
    const int nm2 = n - 2;
    b[n - 1] = b[n - 1] / c[n - 1];
    if (n != 1) {
        // The row before the last has only one known component to its right, so it is handled
        // apart from the loop, which reads two.
        b[nm1 - 1] = (b[nm1 - 1] - d[nm1 - 1] * b[n - 1]) / c[nm1 - 1];
        for (int kb = 1; kb <= nm2; ++kb) {
            const int k = nm2 - kb + 1;
            b[k - 1] = (b[k - 1] - d[k - 1] * b[k] - e[k - 1] * b[k + 1]) / c[k - 1];
        }
    }
    return info;
}

// Solves a symmetric positive definite tridiagonal system by eliminating from both ends towards
// the middle. d is the diagonal, e[0] to e[n - 2] the off-diagonal, and b becomes the solution
// while d is overwritten. Nothing is tested for zero, so positive definiteness is up to the
// caller.
void Linpack::Dptsl(int n, double* d, double* e, double* b) {
    if (n < 1)
        return;
    if (n == 1) {
        b[0] = b[0] / d[0];
        return;
    }
    const int nm1 = n - 1;
    // This is the number of elimination steps from each end. For n = 5 it is 2 and both sides meet
    // in row 3; for n = 4 it is 1, which leaves rows 2 and 3 still coupled.
    const int nm1d2 = nm1 / 2;
    if (n != 2) {
        int kbm1 = n - 1;
        // Zero the top half of the subdiagonal and the bottom half of the superdiagonal.
        for (int k = 1; k <= nm1d2; ++k) {
            const double t1 = e[k - 1] / d[k - 1];
            d[k] = d[k] - t1 * e[k - 1];
            b[k] = b[k] - t1 * b[k - 1];
            // The bottom sweep mirrors the top one: row kbm1 + 1 is used to clear the coupling of
            // row kbm1, and kbm1 moves up while k moves down.
            const double t2 = e[kbm1 - 1] / d[kbm1];
            d[kbm1 - 1] = d[kbm1 - 1] - t2 * e[kbm1 - 1];
            b[kbm1 - 1] = b[kbm1 - 1] - t2 * b[kbm1];
            kbm1 = kbm1 - 1;
        }
    }
    int kp1 = nm1d2 + 1;
    // Clean up for a possible 2 x 2 block at the centre.
    if (n % 2 == 0) {
        // For even n the two middle rows are still coupled; one more step removes the upper one
        // from the lower, which then becomes the starting row of the back solve.
        const double t1 = e[kp1 - 1] / d[kp1 - 1];
        d[kp1] = d[kp1] - t1 * e[kp1 - 1];
        b[kp1] = b[kp1] - t1 * b[kp1 - 1];
        kp1 = kp1 + 1;
    }
    // Back solve from the centre towards the top and the bottom.
    b[kp1 - 1] = b[kp1 - 1] / d[kp1 - 1];
    if (n != 2) {
        int k = kp1 - 1;
        const int ke = kp1 + nm1d2 - 1;
        // Each turn solves one row above the centre and one below it, each from its neighbour
        // nearer the centre. For even n there is one more row above than below, and the last
        // statement of the routine solves that first row.
        for (int kf = kp1; kf <= ke; ++kf) {
            b[k - 1] = (b[k - 1] - e[k - 1] * b[k]) / d[k - 1];
            b[kf] = (b[kf] - e[kf - 1] * b[kf - 1]) / d[kf];
            k = k - 1;
        }
    }
    if (n % 2 == 0)
        b[0] = (b[0] - e[0] * b[1]) / d[0];
}

// =======================================================================================
// Positive definite matrices, full storage

int Linpack::Dpofa(double* a, int lda, int n) {
    const ColMajor A(a, lda);
    // Builds the upper triangular R with R' R = A, one column at a time, and touches only the
    // upper triangle. Column j needs finished columns 1 to j - 1. For A = (4, 2; 2, 5), R(1, 1) is
    // 2, R(1, 2) is 2 / 2 = 1 and R(2, 2) is the root of 5 - 1 = 4, which is 2.
    for (int j = 1; j <= n; ++j) {
        double s = 0.0;
        const int jm1 = j - 1;
        for (int k = 1; k <= jm1; ++k) {
            double t = A(k, j) - Blas1::DDot(k - 1, A.Ptr(1, k), 1, A.Ptr(1, j), 1);
            t = t / A(k, k);
            A(k, j) = t;
            s = s + t * t;
        }
        s = A(j, j) - s;
        // What is left of the diagonal must be positive. Otherwise the leading block of order j is
        // not positive definite, and its order is returned with columns before j already
        // overwritten by R.
        if (s <= 0.0)
            return j;
        A(j, j) = std::sqrt(s);
    }
    return 0;
}

// Factors a as Dpofa does and returns the reciprocal condition estimate, or 0 when the
// factorization fails. Since the caller gets no failing index, 0 must be taken to mean that a may
// hold an unfinished factor.
double Linpack::Dpoco(double* a, int lda, int n, double* z) {
    const ColMajor A(a, lda);
    // Norm of A from the upper half only.
    for (int j = 1; j <= n; ++j) {
        z[j - 1] = Blas1::DASum(j, A.Ptr(1, j), 1);
        // z gathers the column sums of magnitudes. An element above the diagonal stands for its
        // mirror image too, so it counts once in column j and once in column i.
        for (int i = 1; i <= j - 1; ++i)
            z[i - 1] = z[i - 1] + std::fabs(A(i, j));
    }
    double anorm = 0.0;
    for (int j = 1; j <= n; ++j)
        anorm = std::max(anorm, z[j - 1]);
    if (Dpofa(a, lda, n) != 0)
        return 0.0;

    // Solve R' w = e.
    double ek = 1.0;
    for (int j = 0; j < n; ++j)
        z[j] = 0.0;
    for (int k = 1; k <= n; ++k) {
        if (z[k - 1] != 0.0)
            ek = Sign(ek, -z[k - 1]);
        // A successful Dpofa leaves a positive diagonal, so unlike Dgeco this solve compares with
        // it directly and has no branch for a zero pivot.
        if (!(std::fabs(ek - z[k - 1]) <= A(k, k))) {
            const double s = A(k, k) / std::fabs(ek - z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ek = s * ek;
        }
        double wk = ek - z[k - 1];
        double wkm = -ek - z[k - 1];
        double s = std::fabs(wk);
        double sm = std::fabs(wkm);
        wk = wk / A(k, k);
        wkm = wkm / A(k, k);
        const int kp1 = k + 1;
        if (kp1 <= n) {
            for (int j = kp1; j <= n; ++j) {
                sm = sm + std::fabs(z[j - 1] + wkm * A(k, j));
                z[j - 1] = z[j - 1] + wk * A(k, j);
                s = s + std::fabs(z[j - 1]);
            }
            if (s < sm) {
                const double t = wkm - wk;
                wk = wkm;
                for (int j = kp1; j <= n; ++j)
                    z[j - 1] = z[j - 1] + t * A(k, j);
            }
        }
        z[k - 1] = wk;
    }
    double s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    // Solve R y = w.
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        // A = R' R, so the estimate needs four triangular solves, with R' and R and then with R'
        // and R again. ynorm is counted only from the result of this second solve.
        if (!(std::fabs(z[k - 1]) <= A(k, k))) {
            s = A(k, k) / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
        }
        z[k - 1] = z[k - 1] / A(k, k);
        const double t = -z[k - 1];
        Blas1::Daxpy(k - 1, t, A.Ptr(1, k), 1, z, 1);
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    double ynorm = 1.0;
    // Solve R' v = y.
    for (int k = 1; k <= n; ++k) {
        z[k - 1] = z[k - 1] - Blas1::DDot(k - 1, A.Ptr(1, k), 1, z, 1);
        if (!(std::fabs(z[k - 1]) <= A(k, k))) {
            s = A(k, k) / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ynorm = s * ynorm;
        }
        z[k - 1] = z[k - 1] / A(k, k);
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    // Solve R z = v.
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        if (!(std::fabs(z[k - 1]) <= A(k, k))) {
            s = A(k, k) / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ynorm = s * ynorm;
        }
        z[k - 1] = z[k - 1] / A(k, k);
        const double t = -z[k - 1];
        Blas1::Daxpy(k - 1, t, A.Ptr(1, k), 1, z, 1);
    }
    // Make znorm = 1.
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    return anorm != 0.0 ? ynorm / anorm : 0.0;
}

// Overwrites b with the solution of A x = b from the factor of Dpofa or Dpoco, which must have
// succeeded. With R = (2, 1; 0, 2) and b = (6, 7), the first pass gives (3, 2) and the second (1,
// 1).
void Linpack::Dposl(double* a, int lda, int n, double* b) {
    const ColMajor A(a, lda);
    // Solve R' y = b.
    for (int k = 1; k <= n; ++k) {
        const double t = Blas1::DDot(k - 1, A.Ptr(1, k), 1, b, 1);
        b[k - 1] = (b[k - 1] - t) / A(k, k);
    }
    // Solve R x = y.
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        b[k - 1] = b[k - 1] / A(k, k);
        const double t = -b[k - 1];
        Blas1::Daxpy(k - 1, t, A.Ptr(1, k), 1, b, 1);
    }
}

// job is read as in Dgedi: tens digit for the determinant, units digit for the inverse. Only the
// upper triangle of the inverse is stored; the part below the diagonal keeps what it held.
void Linpack::Dpodi(double* a, int lda, int n, double* det, int job) {
    const ColMajor A(a, lda);
    if (job / 10 != 0) {
        det[0] = 1.0;
        det[1] = 0.0;
        for (int i = 1; i <= n; ++i) {
            // The determinant of A is the square of that of R, so each diagonal element enters
            // twice and no sign has to be tracked.
            det[0] = A(i, i) * A(i, i) * det[0];
            if (det[0] == 0.0)
                break;
            NormalizeDeterminant(det);
        }
    }
    if (job % 10 == 0)
        return;
    // inverse(R).
    for (int k = 1; k <= n; ++k) {
        A(k, k) = 1.0 / A(k, k);
        double t = -A(k, k);
        Blas1::DScal(k - 1, t, A.Ptr(1, k), 1);
        for (int j = k + 1; j <= n; ++j) {
            t = A(k, j);
            A(k, j) = 0.0;
            Blas1::Daxpy(k, t, A.Ptr(1, k), 1, A.Ptr(1, j), 1);
        }
    }
    // inverse(R) * inverse(R)'.
    for (int j = 1; j <= n; ++j) {
        // Column j of inverse(R) is added into the columns before it while still unscaled, and
        // only afterwards multiplied by its own diagonal element. Scaling first would spoil those
        // sums. For R = (2, 1; 0, 2), inverse(R) is (0.5, -0.25; 0, 0.5) and the stored result is
        // 0.3125, -0.125 and 0.25.
        for (int k = 1; k <= j - 1; ++k) {
            const double t = A(k, j);
            Blas1::Daxpy(k, t, A.Ptr(1, j), 1, A.Ptr(1, k), 1);
        }
        const double t = A(j, j);
        Blas1::DScal(j, t, A.Ptr(1, j), 1);
    }
}

// =======================================================================================
// Positive definite matrices, packed storage

int Linpack::Dppfa(double* ap, int n) {
    // ap is 1-based in the index arithmetic below: AP(k) is ap[k - 1].
    int jj = 0;
    // The upper triangle is packed by columns, so column j begins after j * (j - 1) / 2 elements.
    // Here jj is that offset for column j, kk the one for column k, and kj the 1-based position of
    // element (k, j).
    for (int j = 1; j <= n; ++j) {
        double s = 0.0;
        int kj = jj;
        int kk = 0;
        for (int k = 1; k <= j - 1; ++k) {
            kj = kj + 1;
            double t = ap[kj - 1] - Blas1::DDot(k - 1, ap + kk, 1, ap + jj, 1);
            // Adding k moves kk from the offset of column k to the 1-based position of its
            // diagonal element, so the dot product above has to come first.
            kk = kk + k;
            t = t / ap[kk - 1];
            ap[kj - 1] = t;
            s = s + t * t;
        }
        jj = jj + j;
        s = ap[jj - 1] - s;
        if (s <= 0.0)
            return j;
        ap[jj - 1] = std::sqrt(s);
    }
    return 0;
}

// Packed version of Dpoco, with the same meaning of the result and of z. A return of 0 covers a
// failed Dppfa as well.
double Linpack::Dppco(double* ap, int n, double* z) {
    // Norm of A.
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
    if (Dppfa(ap, n) != 0)
        return 0.0;

    // Solve R' w = e.
    double ek = 1.0;
    for (int j = 0; j < n; ++j)
        z[j] = 0.0;
    // kk is shared by all four solves: it climbs to n * (n + 1) / 2, falls back to 0, climbs and
    // falls again. Each solve relies on the value the one before it left, so none can be moved or
    // dropped alone.
    int kk = 0;
    for (int k = 1; k <= n; ++k) {
        kk = kk + k;
        if (z[k - 1] != 0.0)
            ek = Sign(ek, -z[k - 1]);
        if (!(std::fabs(ek - z[k - 1]) <= ap[kk - 1])) {
            const double s = ap[kk - 1] / std::fabs(ek - z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ek = s * ek;
        }
        double wk = ek - z[k - 1];
        double wkm = -ek - z[k - 1];
        double s = std::fabs(wk);
        double sm = std::fabs(wkm);
        wk = wk / ap[kk - 1];
        wkm = wkm / ap[kk - 1];
        const int kp1 = k + 1;
        // kj starts at element (k, k + 1) and grows by j to stay in row k, because each packed
        // column is one element longer than the last. For k = 1 it runs 2, 4, 7.
        int kj = kk + k;
        if (kp1 <= n) {
            for (int j = kp1; j <= n; ++j) {
                sm = sm + std::fabs(z[j - 1] + wkm * ap[kj - 1]);
                z[j - 1] = z[j - 1] + wk * ap[kj - 1];
                s = s + std::fabs(z[j - 1]);
                kj = kj + j;
            }
            if (s < sm) {
                const double t = wkm - wk;
                wk = wkm;
                kj = kk + k;
                for (int j = kp1; j <= n; ++j) {
                    z[j - 1] = z[j - 1] + t * ap[kj - 1];
                    kj = kj + j;
                }
            }
        }
        z[k - 1] = wk;
    }
    double s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    // Solve R y = w.
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        if (!(std::fabs(z[k - 1]) <= ap[kk - 1])) {
            s = ap[kk - 1] / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
        }
        z[k - 1] = z[k - 1] / ap[kk - 1];
        // After the division, kk steps back from the diagonal of column k to the offset of that
        // column, which is what Daxpy needs.
        kk = kk - k;
        const double t = -z[k - 1];
        Blas1::Daxpy(k - 1, t, ap + kk, 1, z, 1);
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    double ynorm = 1.0;
    // Solve R' v = y.
    for (int k = 1; k <= n; ++k) {
        z[k - 1] = z[k - 1] - Blas1::DDot(k - 1, ap + kk, 1, z, 1);
        kk = kk + k;
        if (!(std::fabs(z[k - 1]) <= ap[kk - 1])) {
            s = ap[kk - 1] / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ynorm = s * ynorm;
        }
        z[k - 1] = z[k - 1] / ap[kk - 1];
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    // Solve R z = v.
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        if (!(std::fabs(z[k - 1]) <= ap[kk - 1])) {
            s = ap[kk - 1] / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ynorm = s * ynorm;
        }
        z[k - 1] = z[k - 1] / ap[kk - 1];
        kk = kk - k;
        const double t = -z[k - 1];
        Blas1::Daxpy(k - 1, t, ap + kk, 1, z, 1);
    }
    // Make znorm = 1.
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    return anorm != 0.0 ? ynorm / anorm : 0.0;
}

// Packed version of Dposl: solves with R' going forward, then with R going backward. kk ends the
// first loop on the last diagonal element, exactly where the second loop starts.
void Linpack::Dppsl(double* ap, int n, double* b) {
    int kk = 0;
    for (int k = 1; k <= n; ++k) {
        const double t = Blas1::DDot(k - 1, ap + kk, 1, b, 1);
        kk = kk + k;
        b[k - 1] = (b[k - 1] - t) / ap[kk - 1];
    }
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        b[k - 1] = b[k - 1] / ap[kk - 1];
        kk = kk - k;
        const double t = -b[k - 1];
        Blas1::Daxpy(k - 1, t, ap + kk, 1, b, 1);
    }
}

// Packed version of Dpodi with the same job digits; the inverse replaces R in the same packed
// order.
void Linpack::Dppdi(double* ap, int n, double* det, int job) {
    if (job / 10 != 0) {
        det[0] = 1.0;
        det[1] = 0.0;
        int ii = 0;
        for (int i = 1; i <= n; ++i) {
            ii = ii + i;
            det[0] = ap[ii - 1] * ap[ii - 1] * det[0];
            if (det[0] == 0.0)
                break;
            NormalizeDeterminant(det);
        }
    }
    if (job % 10 == 0)
        return;
    // inverse(R).
    int kk = 0;
    for (int k = 1; k <= n; ++k) {
        // k1 and j1 are the 1-based starts of columns k and j, and kj is the position of element
        // (k, j). All three are moved by the lengths of the columns passed.
        const int k1 = kk + 1;
        kk = kk + k;
        ap[kk - 1] = 1.0 / ap[kk - 1];
        double t = -ap[kk - 1];
        Blas1::DScal(k - 1, t, ap + (k1 - 1), 1);
        int j1 = kk + 1;
        int kj = kk + k;
        for (int j = k + 1; j <= n; ++j) {
            t = ap[kj - 1];
            ap[kj - 1] = 0.0;
            Blas1::Daxpy(k, t, ap + (k1 - 1), 1, ap + (j1 - 1), 1);
            j1 = j1 + j;
            kj = kj + j;
        }
    }
    // inverse(R) * inverse(R)'.
    int jj = 0;
    for (int j = 1; j <= n; ++j) {
        const int j1 = jj + 1;
        jj = jj + j;
        int k1 = 1;
        int kj = j1;
        for (int k = 1; k <= j - 1; ++k) {
            const double t = ap[kj - 1];
            Blas1::Daxpy(k, t, ap + (j1 - 1), 1, ap + (k1 - 1), 1);
            k1 = k1 + k;
            kj = kj + 1;
        }
        const double t = ap[jj - 1];
        Blas1::DScal(j, t, ap + (j1 - 1), 1);
    }
}

// =======================================================================================
// Positive definite matrices, band storage

int Linpack::Dpbfa(double* abd, int lda, int n, int m) {
    const ColMajor A(abd, lda);
    for (int j = 1; j <= n; ++j) {
        double s = 0.0;
        // Row m + 1 holds the diagonal, and matrix element (i, j) is in band row i - j + m + 1. mu
        // is the first used band row of column j, jk the matrix row it stands for, and ik the band
        // row where column jk overlaps column j. With m = 2 and j = 4 these are mu = 1, jk = 2, ik
        // = 3.
        int ik = m + 1;
        int jk = std::max(j - m, 1);
        const int mu = std::max(m + 2 - j, 1);
        for (int k = mu; k <= m; ++k) {
            double t = A(k, j) - Blas1::DDot(k - mu, A.Ptr(ik, jk), 1, A.Ptr(mu, j), 1);
            t = t / A(m + 1, jk);
            A(k, j) = t;
            s = s + t * t;
            // The next element lies one matrix row lower, so its column jk + 1 starts the overlap
            // one band row higher, and the dot product grows by one term.
            ik = ik - 1;
            jk = jk + 1;
        }
        s = A(m + 1, j) - s;
        if (s <= 0.0)
            return j;
        A(m + 1, j) = std::sqrt(s);
    }
    return 0;
}

// Band version of Dpoco, where m is the number of superdiagonals; it returns 0 when Dpbfa fails.
double Linpack::Dpbco(double* abd, int lda, int n, int m, double* z) {
    const ColMajor A(abd, lda);
    // Norm of A.
    for (int j = 1; j <= n; ++j) {
        const int l = std::min(j, m + 1);
        const int mu = std::max(m + 2 - j, 1);
        z[j - 1] = Blas1::DASum(l, A.Ptr(mu, j), 1);
        // k follows the matrix row that belongs to band row i; the magnitudes go to that row's sum
        // as the mirrored elements below the diagonal.
        int k = j - l;
        for (int i = mu; i <= m; ++i) {
            k = k + 1;
            z[k - 1] = z[k - 1] + std::fabs(A(i, j));
        }
    }
    double anorm = 0.0;
    for (int j = 1; j <= n; ++j)
        anorm = std::max(anorm, z[j - 1]);
    if (Dpbfa(abd, lda, n, m) != 0)
        return 0.0;

    // Solve R' w = e.
    double ek = 1.0;
    for (int j = 0; j < n; ++j)
        z[j] = 0.0;
    for (int k = 1; k <= n; ++k) {
        if (z[k - 1] != 0.0)
            ek = Sign(ek, -z[k - 1]);
        if (!(std::fabs(ek - z[k - 1]) <= A(m + 1, k))) {
            const double s = A(m + 1, k) / std::fabs(ek - z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ek = s * ek;
        }
        double wk = ek - z[k - 1];
        double wkm = -ek - z[k - 1];
        double s = std::fabs(wk);
        double sm = std::fabs(wkm);
        wk = wk / A(m + 1, k);
        wkm = wkm / A(m + 1, k);
        const int kp1 = k + 1;
        // Row k reaches at most m columns past the diagonal. i climbs one band row for each column
        // to stay on that matrix row.
        const int j2 = std::min(k + m, n);
        int i = m + 1;
        if (kp1 <= j2) {
            for (int j = kp1; j <= j2; ++j) {
                i = i - 1;
                sm = sm + std::fabs(z[j - 1] + wkm * A(i, j));
                z[j - 1] = z[j - 1] + wk * A(i, j);
                s = s + std::fabs(z[j - 1]);
            }
            if (s < sm) {
                const double t = wkm - wk;
                wk = wkm;
                i = m + 1;
                for (int j = kp1; j <= j2; ++j) {
                    i = i - 1;
                    z[j - 1] = z[j - 1] + t * A(i, j);
                }
            }
        }
        z[k - 1] = wk;
    }
    double s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    // Solve R y = w.
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        if (!(std::fabs(z[k - 1]) <= A(m + 1, k))) {
            s = A(m + 1, k) / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
        }
        z[k - 1] = z[k - 1] / A(m + 1, k);
        // lm counts the stored elements above the diagonal in column k, la is the band row of the
        // first and lb its matrix row. With m = 2 and k = 5 they are 2, 1 and 3. Unlike in Dgbco,
        // the width is still m, since no pivoting widens R.
        const int lm = std::min(k - 1, m);
        const int la = m + 1 - lm;
        const int lb = k - lm;
        const double t = -z[k - 1];
        Blas1::Daxpy(lm, t, A.Ptr(la, k), 1, z + (lb - 1), 1);
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    double ynorm = 1.0;
    // Solve R' v = y.
    for (int k = 1; k <= n; ++k) {
        const int lm = std::min(k - 1, m);
        const int la = m + 1 - lm;
        const int lb = k - lm;
        z[k - 1] = z[k - 1] - Blas1::DDot(lm, A.Ptr(la, k), 1, z + (lb - 1), 1);
        if (!(std::fabs(z[k - 1]) <= A(m + 1, k))) {
            s = A(m + 1, k) / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ynorm = s * ynorm;
        }
        z[k - 1] = z[k - 1] / A(m + 1, k);
    }
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    // Solve R z = v.
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        if (!(std::fabs(z[k - 1]) <= A(m + 1, k))) {
            s = A(m + 1, k) / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ynorm = s * ynorm;
        }
        z[k - 1] = z[k - 1] / A(m + 1, k);
        const int lm = std::min(k - 1, m);
        const int la = m + 1 - lm;
        const int lb = k - lm;
        const double t = -z[k - 1];
        Blas1::Daxpy(lm, t, A.Ptr(la, k), 1, z + (lb - 1), 1);
    }
    // Make znorm = 1.
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    return anorm != 0.0 ? ynorm / anorm : 0.0;
}

// Band version of Dposl for the factor of Dpbfa or Dpbco; b is overwritten. A failed factorization
// must not be passed on, as the diagonal is divided by without a test.
void Linpack::Dpbsl(double* abd, int lda, int n, int m, double* b) {
    const ColMajor A(abd, lda);
    // Solve R' y = b.
    for (int k = 1; k <= n; ++k) {
        const int lm = std::min(k - 1, m);
        const int la = m + 1 - lm;
        const int lb = k - lm;
        const double t = Blas1::DDot(lm, A.Ptr(la, k), 1, b + (lb - 1), 1);
        b[k - 1] = (b[k - 1] - t) / A(m + 1, k);
    }
    // Solve R x = y.
    for (int kb = 1; kb <= n; ++kb) {
        const int k = n + 1 - kb;
        const int lm = std::min(k - 1, m);
        const int la = m + 1 - lm;
        const int lb = k - lm;
        b[k - 1] = b[k - 1] / A(m + 1, k);
        const double t = -b[k - 1];
        Blas1::Daxpy(lm, t, A.Ptr(la, k), 1, b + (lb - 1), 1);
    }
}

// Only the determinant, as in Dgbdi, but with each diagonal element of R squared because A = R' R.
void Linpack::Dpbdi(double* abd, int lda, int n, int m, double* det) {
    const ColMajor A(abd, lda);
    det[0] = 1.0;
    det[1] = 0.0;
    for (int i = 1; i <= n; ++i) {
        det[0] = A(m + 1, i) * A(m + 1, i) * det[0];
        if (det[0] == 0.0)
            break;
        NormalizeDeterminant(det);
    }
}

// =======================================================================================
// Triangular matrices

double Linpack::Dtrco(double* t, int ldt, int n, double* z, int job) {
    const ColMajor T(t, ldt);
    // job 0 reads the lower triangle and any other value the upper one; the opposite triangle is
    // never read. t is only read, as it already is a triangular factor, so two solves replace the
    // four used for a full matrix.
    const bool lower = job == 0;
    // 1-norm of T.
    double tnorm = 0.0;
    for (int j = 1; j <= n; ++j) {
        const int l = lower ? n + 1 - j : j;
        const int i1 = lower ? j : 1;
        tnorm = std::max(tnorm, Blas1::DASum(l, T.Ptr(i1, j), 1));
    }

    // Solve T' y = e.
    double ek = 1.0;
    for (int j = 0; j < n; ++j)
        z[j] = 0.0;
    for (int kk = 1; kk <= n; ++kk) {
        // T' turns a lower triangle into an upper one, so its solve runs from the last row up. The
        // solve with T below takes the opposite order.
        const int k = lower ? n + 1 - kk : kk;
        if (z[k - 1] != 0.0)
            ek = Sign(ek, -z[k - 1]);
        if (!(std::fabs(ek - z[k - 1]) <= std::fabs(T(k, k)))) {
            const double s = std::fabs(T(k, k)) / std::fabs(ek - z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ek = s * ek;
        }
        double wk = ek - z[k - 1];
        double wkm = -ek - z[k - 1];
        double s = std::fabs(wk);
        double sm = std::fabs(wkm);
        if (T(k, k) != 0.0) {
            wk = wk / T(k, k);
            wkm = wkm / T(k, k);
        } else {
            wk = 1.0;
            wkm = 1.0;
        }
        if (kk != n) {
            // The unknowns still open lie before k for a lower T and after k for an upper one.
            const int j1 = lower ? 1 : k + 1;
            const int j2 = lower ? k - 1 : n;
            for (int j = j1; j <= j2; ++j) {
                sm = sm + std::fabs(z[j - 1] + wkm * T(k, j));
                z[j - 1] = z[j - 1] + wk * T(k, j);
                s = s + std::fabs(z[j - 1]);
            }
            if (s < sm) {
                const double w = wkm - wk;
                wk = wkm;
                for (int j = j1; j <= j2; ++j)
                    z[j - 1] = z[j - 1] + w * T(k, j);
            }
        }
        z[k - 1] = wk;
    }
    double s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);

    double ynorm = 1.0;
    // Solve T z = y.
    for (int kk = 1; kk <= n; ++kk) {
        const int k = lower ? kk : n + 1 - kk;
        if (!(std::fabs(z[k - 1]) <= std::fabs(T(k, k)))) {
            s = std::fabs(T(k, k)) / std::fabs(z[k - 1]);
            Blas1::DScal(n, s, z, 1);
            ynorm = s * ynorm;
        }
        if (T(k, k) != 0.0)
            z[k - 1] = z[k - 1] / T(k, k);
        if (T(k, k) == 0.0)
            z[k - 1] = 1.0;
        // n - kk is the number of elements beyond the diagonal in column k in both cases: below it
        // for a lower T, above it for an upper one.
        const int i1 = lower ? k + 1 : 1;
        if (kk < n) {
            const double w = -z[k - 1];
            Blas1::Daxpy(n - kk, w, T.Ptr(i1, k), 1, z + (i1 - 1), 1);
        }
    }
    // Make znorm = 1.
    s = 1.0 / Blas1::DASum(n, z, 1);
    Blas1::DScal(n, s, z, 1);
    ynorm = s * ynorm;

    return tnorm != 0.0 ? ynorm / tnorm : 0.0;
}

// Overwrites b with the solution. The return value is 0, or the 1-based index of the first zero
// diagonal element, in which case b is unchanged.
int Linpack::Dtrsl(double* t, int ldt, int n, double* b, int job) {
    const ColMajor T(t, ldt);
    // A zero diagonal element is reported before anything is solved.
    for (int info = 1; info <= n; ++info) {
        if (T(info, info) == 0.0)
            return info;
    }
    // The cases below read b[0] or b[n - 1] at once, so an empty system has to leave here.
    if (n < 1)
        return 0;
    // The units digit chooses the upper triangle and the tens digit the transpose: job 0, 1, 10
    // and 11 give tasks 1, 2, 3 and 4.
    int task = job % 10 != 0 ? 2 : 1;
    if ((job % 100) / 10 != 0)
        task += 2;
    switch (task) {
    case 1: // T x = b, T lower.
        b[0] = b[0] / T(1, 1);
        for (int j = 2; j <= n; ++j) {
            // The component solved last is removed from all rows still open by one pass down its
            // column; the transposed cases use dot products down the columns instead.
            const double temp = -b[j - 2];
            Blas1::Daxpy(n - j + 1, temp, T.Ptr(j, j - 1), 1, b + (j - 1), 1);
            b[j - 1] = b[j - 1] / T(j, j);
        }
        break;
    case 2: // T x = b, T upper.
        b[n - 1] = b[n - 1] / T(n, n);
        for (int jj = 2; jj <= n; ++jj) {
            const int j = n - jj + 1;
            const double temp = -b[j];
            Blas1::Daxpy(j, temp, T.Ptr(1, j + 1), 1, b, 1);
            b[j - 1] = b[j - 1] / T(j, j);
        }
        break;
    case 3: // T' x = b, T lower.
        b[n - 1] = b[n - 1] / T(n, n);
        for (int jj = 2; jj <= n; ++jj) {
            const int j = n - jj + 1;
            b[j - 1] = b[j - 1] - Blas1::DDot(jj - 1, T.Ptr(j + 1, j), 1, b + j, 1);
            b[j - 1] = b[j - 1] / T(j, j);
        }
        break;
    default: // T' x = b, T upper.
        b[0] = b[0] / T(1, 1);
        for (int j = 2; j <= n; ++j) {
            b[j - 1] = b[j - 1] - Blas1::DDot(j - 1, T.Ptr(1, j), 1, b, 1);
            b[j - 1] = b[j - 1] / T(j, j);
        }
        break;
    }
    return 0;
}

// The hundreds digit of job asks for the determinant, the tens digit for the inverse, and a
// nonzero units digit means upper triangular: 111 does both for an upper t, 110 for a lower one. A
// zero diagonal element is reported only when the inverse is asked for.
int Linpack::Dtrdi(double* t, int ldt, int n, double* det, int job) {
    const ColMajor T(t, ldt);
    if (job / 100 != 0) {
        det[0] = 1.0;
        det[1] = 0.0;
        for (int i = 1; i <= n; ++i) {
            det[0] = T(i, i) * det[0];
            if (det[0] == 0.0)
                break;
            NormalizeDeterminant(det);
        }
    }
    if ((job / 10) % 10 == 0)
        return 0;
    if (job % 10 != 0) {
        // Inverse of an upper triangular t, column by column from the first.
        for (int k = 1; k <= n; ++k) {
            // Unlike Dtrsl, the test is made column by column, so on a zero at k the columns
            // before it have already been changed and t is no longer the input matrix.
            if (T(k, k) == 0.0)
                return k;
            T(k, k) = 1.0 / T(k, k);
            double temp = -T(k, k);
            Blas1::DScal(k - 1, temp, T.Ptr(1, k), 1);
            for (int j = k + 1; j <= n; ++j) {
                temp = T(k, j);
                T(k, j) = 0.0;
                Blas1::Daxpy(k, temp, T.Ptr(1, k), 1, T.Ptr(1, j), 1);
            }
        }
        return 0;
    }
    // Inverse of a lower triangular t, column by column from the last.
    for (int kb = 1; kb <= n; ++kb) {
        // A lower triangle is inverted from the last column back, so that column k is complete
        // when the columns to its left receive their multiples of it.
        const int k = n + 1 - kb;
        if (T(k, k) == 0.0)
            return k;
        T(k, k) = 1.0 / T(k, k);
        double temp = -T(k, k);
        if (k != n)
            Blas1::DScal(n - k, temp, T.Ptr(k + 1, k), 1);
        for (int j = 1; j <= k - 1; ++j) {
            temp = T(k, j);
            T(k, j) = 0.0;
            Blas1::Daxpy(n - k + 1, temp, T.Ptr(k, k), 1, T.Ptr(k, j), 1);
        }
    }
    return 0;
}

} // namespace ReVero_820
