// LINPACK's QR decomposition with its solver and the singular value decomposition. As in
// Linpack.cpp the loops follow LINPACK's statement by statement.

#include "statbase/matrix/Linpack.h"

#include "matrix/LinpackInternal.h"
#include "statbase/matrix/Blas1.h"

#include <algorithm>
#include <cmath>

namespace ReVero_820 {

using linpack_detail::ColMajor;
using linpack_detail::Sign;

// =======================================================================================
// QR decomposition

void Linpack::Dqrdc(double* x, int ldx, int n, int p, double* qraux, int* jpvt, double* work, int job) {
    // x is overwritten in place: the upper triangle ends up holding R, and the part below the
    // diagonal holds the Householder vectors. The leading element of each vector has no room there
    // and goes to qraux, so a later Dqrsl call needs both arrays unchanged.
    const ColMajor X(x, ldx);
    // Columns pl..pu are the free ones that pivoting may move. With job 0 the range 1..0 is empty,
    // so no norm is computed, no column is swapped and jpvt is not touched.
    int pl = 1;
    int pu = 0;
    if (job != 0) {
        // Rearrange the columns according to jpvt: initial columns to the front.
        for (int j = 1; j <= p; ++j) {
            // On entry a positive jpvt marks an initial column, a negative one a final column and
            // zero a free one. Both flags must be read before the entry is overwritten with the
            // column's own number, whose sign keeps the final mark for the second pass.
            const bool swapj = jpvt[j - 1] > 0;
            const bool negj = jpvt[j - 1] < 0;
            jpvt[j - 1] = j;
            if (negj)
                jpvt[j - 1] = -j;
            if (!swapj)
                continue;
            if (j != pl)
                Blas1::DSwap(n, X.Ptr(1, pl), 1, X.Ptr(1, j), 1);
            // Example with p = 3 and jpvt = {0, 5, 0}: column 2 is swapped with column 1, jpvt
            // becomes {2, 1, 3} and pl moves to 2. Entry k then names the original column now
            // standing at k.
            jpvt[j - 1] = jpvt[pl - 1];
            jpvt[pl - 1] = j;
            pl = pl + 1;
        }
        // Final columns to the end.
        pu = p;
        // Walking from the last column down means that the column swapped in from pu has already
        // been examined, so no final mark is passed over.
        for (int jj = 1; jj <= p; ++jj) {
            const int j = p - jj + 1;
            if (jpvt[j - 1] >= 0)
                continue;
            jpvt[j - 1] = -jpvt[j - 1];
            if (j != pu) {
                Blas1::DSwap(n, X.Ptr(1, pu), 1, X.Ptr(1, j), 1);
                const int jp = jpvt[pu - 1];
                jpvt[pu - 1] = jpvt[j - 1];
                jpvt[j - 1] = jp;
            }
            pu = pu - 1;
        }
    }
    // Norms of the free columns.
    for (int j = pl; j <= pu; ++j) {
        // During the reduction qraux holds the running norm of each free column and work the norm
        // at its last full computation. Their ratio later shows how much accuracy the running
        // value has lost.
        qraux[j - 1] = Blas1::DNrm2(n, X.Ptr(1, j), 1);
        work[j - 1] = qraux[j - 1];
    }
    // Householder reduction.
    const int lup = std::min(n, p);
    for (int l = 1; l <= lup; ++l) {
        // With l equal to pu a single free column is left and there is nothing to choose.
        if (l >= pl && l < pu) {
            // Bring the column of largest norm into the pivot position.
            double maxnrm = 0.0;
            int maxj = l;
            for (int j = l; j <= pu; ++j) {
                // The first of several equal norms wins. The negated test is also true for a NaN
                // norm, which a plain greater-than would pass over.
                if (!(qraux[j - 1] <= maxnrm)) {
                    maxnrm = qraux[j - 1];
                    maxj = j;
                }
            }
            if (maxj != l) {
                Blas1::DSwap(n, X.Ptr(1, l), 1, X.Ptr(1, maxj), 1);
                // Only one direction of the norm swap is needed: the entry for column l is about
                // to be cleared and reused for the transformation.
                qraux[maxj - 1] = qraux[l - 1];
                work[maxj - 1] = work[l - 1];
                const int jp = jpvt[maxj - 1];
                jpvt[maxj - 1] = jpvt[l - 1];
                jpvt[l - 1] = jp;
            }
        }
        // A zero in qraux means that column l has no transformation, and Dqrsl skips such columns.
        // It stays zero for the last row, which has nothing below it to eliminate, and for a
        // column that is already zero from row l down.
        qraux[l - 1] = 0.0;
        if (l == n)
            continue;
        // Householder transformation for column l.
        double nrmxl = Blas1::DNrm2(n - l + 1, X.Ptr(l, l), 1);
        if (nrmxl == 0.0)
            continue;
        // Taking the sign of the diagonal makes the scaled diagonal non-negative, so adding 1 to
        // it cannot cancel digits. Example: column (3, 4) has norm 5, scales to (0.6, 0.8) and
        // gives the vector (1.6, 0.8); R receives -5.
        if (X(l, l) != 0.0)
            nrmxl = Sign(nrmxl, X(l, l));
        Blas1::DScal(n - l + 1, 1.0 / nrmxl, X.Ptr(l, l), 1);
        X(l, l) = 1.0 + X(l, l);
        // Apply it to the remaining columns, updating the norms.
        for (int j = l + 1; j <= p; ++j) {
            // Dividing by the leading element of the vector replaces the usual factor 2/(v'v).
            // Example with v = (1.6, 0.8) and column (3, 4): the product is 8, t is -5 and the
            // column becomes (-5, 0).
            double t = -Blas1::DDot(n - l + 1, X.Ptr(l, l), 1, X.Ptr(l, j), 1) / X(l, l);
            Blas1::Daxpy(n - l + 1, t, X.Ptr(l, l), 1, X.Ptr(l, j), 1);
            // Columns fixed at the front or the end are transformed like the others but carry no
            // running norm.
            if (j < pl || j > pu)
                continue;
            if (qraux[j - 1] == 0.0)
                continue;
            // Row l leaves the part of the column still to be reduced, so its share is taken out
            // of the norm without a new pass. Example: norm 5 and entry 3 give q = 0.6, a
            // remainder of 0.64 and a new norm of 5 * 0.8 = 4.
            const double q = std::fabs(X(l, j)) / qraux[j - 1];
            double tt = 1.0 - q * q;
            // Rounding can push q slightly above 1, and the square root below needs a non-negative
            // argument.
            tt = std::max(tt, 0.0);
            t = tt;
            const double w = qraux[j - 1] / work[j - 1];
            tt = 1.0 + 0.05 * tt * (w * w);
            // When the added term vanishes in rounding against 1, the norm has shrunk so far that
            // the updated value is no longer reliable. It is then computed afresh from the rows
            // below l, and work is reset with it.
            if (tt != 1.0) {
                qraux[j - 1] = qraux[j - 1] * std::sqrt(t);
            } else {
                qraux[j - 1] = Blas1::DNrm2(n - l, X.Ptr(l + 1, j), 1);
                work[j - 1] = qraux[j - 1];
            }
        }
        // Save the transformation.
        qraux[l - 1] = X(l, l);
        // The diagonal of R takes the place of the vector's leading element, which was saved to
        // qraux just before; the other order would lose it.
        X(l, l) = -nrmxl;
    }
}

// Works on the x and qraux left by Dqrdc. x is altered while a transformation is applied and put
// back afterwards, so two calls must not use the same x at the same time. The result is 0, or the
// index of a zero diagonal element of R that stopped the solution for b.
int Linpack::Dqrsl(double* x, int ldx, int n, int k, double* qraux, double* y, double* qy, double* qty, double* b,
                   double* rsd, double* xb, int job) {
    const ColMajor X(x, ldx);
    int info = 0;
    // Determine what is to be computed.
    const bool cqy = job / 10000 != 0;
    // Any of the lower four digits asks for Q'y, because b, rsd and xb are all built from it; qty
    // must therefore have room even when only those are wanted. Example: job 110 computes qty, b
    // and rsd, but neither qy nor xb.
    const bool cqty = job % 10000 != 0;
    const bool cb = (job % 1000) / 100 != 0;
    const bool cr = (job % 100) / 10 != 0;
    const bool cxb = job % 10 != 0;
    // A transformation on the last row alone does not exist, so there are at most n - 1 of them.
    const int ju = std::min(k, n - 1);

    // Special action when n = 1.
    if (ju == 0) {
        if (cqy)
            qy[0] = y[0];
        if (cqty)
            qty[0] = y[0];
        if (cxb)
            xb[0] = y[0];
        if (cb) {
            if (X(1, 1) == 0.0)
                info = 1;
            else
                b[0] = y[0] / X(1, 1);
        }
        if (cr)
            rsd[0] = 0.0;
        return info;
    }
    // Set up to compute Q y or Q'y.
    if (cqy)
        Blas1::DCopy(n, y, 1, qy, 1);
    if (cqty)
        Blas1::DCopy(n, y, 1, qty, 1);
    if (cqy) {
        // Q y.
        for (int jj = 1; jj <= ju; ++jj) {
            // Q is the product of the transformations in order of their columns, so Q y needs the
            // last one applied first; Q'y further down runs forward.
            const int j = ju - jj + 1;
            if (qraux[j - 1] == 0.0)
                continue;
            // The diagonal of x belongs to R, while the vector's leading element sits in qraux. It
            // is put in place for the product and the update, and R's value is restored after
            // them.
            const double temp = X(j, j);
            X(j, j) = qraux[j - 1];
            const double t = -Blas1::DDot(n - j + 1, X.Ptr(j, j), 1, qy + (j - 1), 1) / X(j, j);
            Blas1::Daxpy(n - j + 1, t, X.Ptr(j, j), 1, qy + (j - 1), 1);
            X(j, j) = temp;
        }
    }
    if (cqty) {
        // Q'y.
        for (int j = 1; j <= ju; ++j) {
            if (qraux[j - 1] == 0.0)
                continue;
            const double temp = X(j, j);
            X(j, j) = qraux[j - 1];
            const double t = -Blas1::DDot(n - j + 1, X.Ptr(j, j), 1, qty + (j - 1), 1) / X(j, j);
            Blas1::Daxpy(n - j + 1, t, X.Ptr(j, j), 1, qty + (j - 1), 1);
            X(j, j) = temp;
        }
    }
    // Set up to compute b, rsd or xb.
    if (cb)
        Blas1::DCopy(k, qty, 1, b, 1);
    // Q'y is split at k: its first k elements lead to b and xb, the rest to rsd. Each part is
    // padded with zeros to length n, so that multiplying by Q below gives the fitted values and
    // the residuals.
    const int kp1 = k + 1;
    if (cxb)
        Blas1::DCopy(k, qty, 1, xb, 1);
    if (cr && k < n)
        Blas1::DCopy(n - k, qty + k, 1, rsd + k, 1);
    if (cxb) {
        for (int i = kp1; i <= n; ++i)
            xb[i - 1] = 0.0;
    }
    if (cr) {
        for (int i = 1; i <= k; ++i)
            rsd[i - 1] = 0.0;
    }
    if (cb) {
        // b.
        for (int jj = 1; jj <= k; ++jj) {
            const int j = k - jj + 1;
            // Back substitution runs from the last column up and stops at the first zero diagonal
            // it meets. Elements of b above that point are then not solved, but rsd and xb are
            // still computed because they do not need R.
            if (X(j, j) == 0.0) {
                info = j;
                break;
            }
            b[j - 1] = b[j - 1] / X(j, j);
            if (j != 1) {
                // The solved element is removed from all rows above it at once, which reads x down
                // a column. Example: R = (2 1; 0 4) with right side (5, 8) gives b2 = 2, then b1 =
                // (5 - 2) / 2 = 1.5.
                const double t = -b[j - 1];
                Blas1::Daxpy(j - 1, t, X.Ptr(1, j), 1, b, 1);
            }
        }
    }
    if (cr || cxb) {
        // rsd or xb as required.
        for (int jj = 1; jj <= ju; ++jj) {
            // Both results are multiplied by Q, hence the reverse order, and share one pass so
            // that the diagonal is exchanged once per column.
            const int j = ju - jj + 1;
            if (qraux[j - 1] == 0.0)
                continue;
            const double temp = X(j, j);
            X(j, j) = qraux[j - 1];
            if (cr) {
                const double t = -Blas1::DDot(n - j + 1, X.Ptr(j, j), 1, rsd + (j - 1), 1) / X(j, j);
                Blas1::Daxpy(n - j + 1, t, X.Ptr(j, j), 1, rsd + (j - 1), 1);
            }
            if (cxb) {
                const double t = -Blas1::DDot(n - j + 1, X.Ptr(j, j), 1, xb + (j - 1), 1) / X(j, j);
                Blas1::Daxpy(n - j + 1, t, X.Ptr(j, j), 1, xb + (j - 1), 1);
            }
            X(j, j) = temp;
        }
    }
    return info;
}

// =======================================================================================
// Singular value decomposition

int Linpack::Dsvdc(double* x, int ldx, int n, int p, double* s, double* e, double* u, int ldu, double* v, int ldv,
                   double* work, int job) {
    // x is used as working storage and does not survive the call. s needs room for min(n + 1, p)
    // values, e for p and work for n.
    const ColMajor X(x, ldx);
    const ColMajor U(u, ldu);
    const ColMajor V(v, ldv);
    const int maxit = 30;

    // Determine what is to be computed.
    const int jobu = (job % 100) / 10;
    const int ncu = jobu > 1 ? std::min(n, p) : n;
    const bool wantu = jobu != 0;
    const bool wantv = job % 10 != 0;

    // Reduce x to bidiagonal form, the diagonal in s and the superdiagonal in e.
    int info = 0;
    // nct counts the column transformations and nrt the row transformations. Example: n = 5 and p
    // = 3 give nct = 3 and nrt = 1, so the last two passes work on columns only.
    const int nct = std::min(n - 1, p);
    const int nrt = std::max(0, std::min(p - 2, n));
    const int lu = std::max(nct, nrt);
    for (int l = 1; l <= lu; ++l) {
        const int lp1 = l + 1;
        if (l <= nct) {
            // Transformation for the l-th column; the l-th diagonal goes to s(l).
            s[l - 1] = Blas1::DNrm2(n - l + 1, X.Ptr(l, l), 1);
            if (s[l - 1] != 0.0) {
                if (X(l, l) != 0.0)
                    s[l - 1] = Sign(s[l - 1], X(l, l));
                Blas1::DScal(n - l + 1, 1.0 / s[l - 1], X.Ptr(l, l), 1);
                X(l, l) = 1.0 + X(l, l);
            }
            // The sign is turned because the transformation maps the column to minus its signed
            // norm, as with the diagonal of R in Dqrdc.
            s[l - 1] = -s[l - 1];
        }
        for (int j = lp1; j <= p; ++j) {
            if (l <= nct && s[l - 1] != 0.0) {
                // Apply the transformation.
                const double t = -Blas1::DDot(n - l + 1, X.Ptr(l, l), 1, X.Ptr(l, j), 1) / X(l, l);
                Blas1::Daxpy(n - l + 1, t, X.Ptr(l, l), 1, X.Ptr(l, j), 1);
            }
            // The l-th row of x into e for the row transformation.
            e[j - 1] = X(l, j);
        }
        if (wantu && l <= nct) {
            // Keep the transformation in u for the back multiplication.
            for (int i = l; i <= n; ++i)
                U(i, l) = X(i, l);
        }
        if (l <= nrt) {
            // The l-th row transformation; the l-th superdiagonal goes to e(l).
            e[l - 1] = Blas1::DNrm2(p - l, e + l, 1);
            if (e[l - 1] != 0.0) {
                if (e[lp1 - 1] != 0.0)
                    e[l - 1] = Sign(e[l - 1], e[lp1 - 1]);
                Blas1::DScal(p - l, 1.0 / e[l - 1], e + l, 1);
                e[lp1 - 1] = 1.0 + e[lp1 - 1];
            }
            e[l - 1] = -e[l - 1];
            if (lp1 <= n && e[l - 1] != 0.0) {
                // Apply the transformation.
                for (int i = lp1; i <= n; ++i)
                    work[i - 1] = 0.0;
                // work first collects the product of the remaining rows with the vector in e. This
                // needs every column as it was, so the columns are changed in a second loop.
                for (int j = lp1; j <= p; ++j)
                    Blas1::Daxpy(n - l, e[j - 1], X.Ptr(lp1, j), 1, work + l, 1);
                for (int j = lp1; j <= p; ++j)
                    Blas1::Daxpy(n - l, -e[j - 1] / e[lp1 - 1], work + l, 1, X.Ptr(lp1, j), 1);
            }
            if (wantv) {
                // Keep the transformation in v for the back multiplication.
                for (int i = lp1; i <= p; ++i)
                    V(i, l) = e[i - 1];
            }
        }
    }

    // Set up the final bidiagonal matrix of order m.
    int m = std::min(p, n + 1);
    const int nctp1 = nct + 1;
    const int nrtp1 = nrt + 1;
    if (nct < p)
        s[nctp1 - 1] = X(nctp1, nctp1);
    if (n < m)
        s[m - 1] = 0.0;
    if (nrtp1 < m)
        e[nrtp1 - 1] = X(nrtp1, m);
    // The rotations below read and write e(m), so it must be zero although it lies outside the
    // bidiagonal matrix.
    e[m - 1] = 0.0;

    // Generate u if required.
    if (wantu) {
        // Columns past nct have no stored transformation and start as columns of the identity.
        for (int j = nctp1; j <= ncu; ++j) {
            for (int i = 1; i <= n; ++i)
                U(i, j) = 0.0;
            U(j, j) = 1.0;
        }
        for (int ll = 1; ll <= nct; ++ll) {
            // The stored vectors are turned into u from the last back to the first. Column l still
            // holds its vector while the columns to its right, already formed, are updated; only
            // then is it overwritten.
            const int l = nct - ll + 1;
            if (s[l - 1] != 0.0) {
                const int lp1 = l + 1;
                for (int j = lp1; j <= ncu; ++j) {
                    const double t = -Blas1::DDot(n - l + 1, U.Ptr(l, l), 1, U.Ptr(l, j), 1) / U(l, l);
                    Blas1::Daxpy(n - l + 1, t, U.Ptr(l, l), 1, U.Ptr(l, j), 1);
                }
                // The transformation applied to the l-th unit vector gives that unit vector minus
                // the stored one, which is why a sign change and adding 1 are enough.
                Blas1::DScal(n - l + 1, -1.0, U.Ptr(l, l), 1);
                U(l, l) = 1.0 + U(l, l);
                for (int i = 1; i <= l - 1; ++i)
                    U(i, l) = 0.0;
            } else {
                for (int i = 1; i <= n; ++i)
                    U(i, l) = 0.0;
                U(l, l) = 1.0;
            }
        }
    }

    // Generate v if required.
    if (wantv) {
        for (int ll = 1; ll <= p; ++ll) {
            const int l = p - ll + 1;
            const int lp1 = l + 1;
            // The vector for row l begins at element l + 1, so v is updated from there, and column
            // l itself becomes a unit vector once its vector has been used.
            if (l <= nrt && e[l - 1] != 0.0) {
                for (int j = lp1; j <= p; ++j) {
                    const double t = -Blas1::DDot(p - l, V.Ptr(lp1, l), 1, V.Ptr(lp1, j), 1) / V(lp1, l);
                    Blas1::Daxpy(p - l, t, V.Ptr(lp1, l), 1, V.Ptr(lp1, j), 1);
                }
            }
            for (int i = 1; i <= p; ++i)
                V(i, l) = 0.0;
            V(l, l) = 1.0;
        }
    }

    // Main iteration loop for the singular values.
    const int mm = m;
    int iter = 0;
    while (m != 0) {
        // Too many iterations: report the number of values not yet found.
        if (iter >= maxit) {
            // Values after position m have converged and are already in order; those up to m have
            // not. A return of 0 means that all were found.
            info = m;
            break;
        }
        // Inspect for negligible elements in s and e. On completion kase and l are:
        //   1  s(m) and e(l-1) negligible, l < m;
        //   2  s(l) negligible, l < m;
        //   3  e(l-1) negligible, l < m, s(l) .. s(m) not negligible (QR step);
        //   4  e(m-1) negligible (convergence).
        int l = 0;
        for (int ll = 1; ll <= m; ++ll) {
            l = m - ll;
            if (l == 0)
                break;
            const double test = std::fabs(s[l - 1]) + std::fabs(s[l]);
            const double ztest = test + std::fabs(e[l - 1]);
            // An element counts as negligible when adding it to its neighbours does not change
            // their sum. Example: 1e-17 next to a sum of 2 is lost in rounding and is set to zero.
            if (ztest == test) {
                e[l - 1] = 0.0;
                break;
            }
        }
        int kase;
        if (l == m - 1) {
            kase = 4;
        } else {
            const int lp1 = l + 1;
            const int mp1 = m + 1;
            int ls = l;
            for (int lls = lp1; lls <= mp1; ++lls) {
                // ls runs from m down to l. Reaching l means that no diagonal element in the block
                // was negligible.
                ls = m - lls + lp1;
                if (ls == l)
                    break;
                double test = 0.0;
                // The neighbours of s(ls) are e(ls) and e(ls - 1). At either end of the block one
                // of them lies outside it and is left out.
                if (ls != m)
                    test = test + std::fabs(e[ls - 1]);
                if (ls != l + 1)
                    test = test + std::fabs(e[ls - 2]);
                const double ztest = test + std::fabs(s[ls - 1]);
                if (ztest == test) {
                    s[ls - 1] = 0.0;
                    break;
                }
            }
            if (ls == l) {
                kase = 3;
            } else if (ls == m) {
                kase = 1;
            } else {
                kase = 2;
                l = ls;
            }
        }
        // From here on l is the first index of the block to work on: just after the negligible
        // element in cases 2 and 3, and equal to m in case 4.
        l = l + 1;

        switch (kase) {
        case 1: {
            // Deflate a negligible s(m).
            const int mm1 = m - 1;
            double f = e[m - 2];
            e[m - 2] = 0.0;
            for (int kk = l; kk <= mm1; ++kk) {
                const int k = mm1 - kk + l;
                double t1 = s[k - 1];
                double cs, sn;
                Blas1::DRotG(&t1, &f, &cs, &sn);
                s[k - 1] = t1;
                if (k != l) {
                    // Each rotation clears the unwanted element f from one column and creates a
                    // new one in the column before. This continues up to l, where nothing is left
                    // to fill in.
                    f = -sn * e[k - 2];
                    e[k - 2] = cs * e[k - 2];
                }
                if (wantv)
                    Blas1::DRot(p, V.Ptr(1, k), 1, V.Ptr(1, m), 1, cs, sn);
            }
            break;
        }
        case 2: {
            // Split at a negligible s(l).
            double f = e[l - 2];
            e[l - 2] = 0.0;
            for (int k = l; k <= m; ++k) {
                double t1 = s[k - 1];
                double cs, sn;
                Blas1::DRotG(&t1, &f, &cs, &sn);
                s[k - 1] = t1;
                f = -sn * e[k - 1];
                e[k - 1] = cs * e[k - 1];
                if (wantu)
                    Blas1::DRot(n, U.Ptr(1, k), 1, U.Ptr(1, l - 1), 1, cs, sn);
            }
            break;
        }
        case 3: {
            // One QR step. The shift comes from the trailing 2 x 2 block.
            const double scale = std::max(
                std::max(std::max(std::max(std::fabs(s[m - 1]), std::fabs(s[m - 2])), std::fabs(e[m - 2])),
                         std::fabs(s[l - 1])),
                std::fabs(e[l - 1]));
            const double sm = s[m - 1] / scale;
            const double smm1 = s[m - 2] / scale;
            const double emm1 = e[m - 2] / scale;
            const double sl = s[l - 1] / scale;
            const double el = e[l - 1] / scale;
            const double b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
            const double c = (sm * emm1) * (sm * emm1);
            double shift = 0.0;
            // With b and c both zero the quotient would be 0/0. Giving the root the sign of b
            // keeps the denominator free of cancellation.
            if (!(b == 0.0 && c == 0.0)) {
                shift = std::sqrt(b * b + c);
                if (b < 0.0)
                    shift = -shift;
                shift = c / (b + shift);
            }
            double f = (sl + sm) * (sl - sm) - shift;
            double g = sl * el;
            // Chase zeros.
            const int mm1 = m - 1;
            for (int k = l; k <= mm1; ++k) {
                double cs, sn;
                // Each pass makes two rotations: the first acts on columns k and k + 1 and so on
                // v, the second on the rows and so on u. The unwanted element g moves one place
                // further down with each pass.
                Blas1::DRotG(&f, &g, &cs, &sn);
                if (k != l)
                    e[k - 2] = f;
                f = cs * s[k - 1] + sn * e[k - 1];
                e[k - 1] = cs * e[k - 1] - sn * s[k - 1];
                g = sn * s[k];
                s[k] = cs * s[k];
                if (wantv)
                    Blas1::DRot(p, V.Ptr(1, k), 1, V.Ptr(1, k + 1), 1, cs, sn);
                Blas1::DRotG(&f, &g, &cs, &sn);
                s[k - 1] = f;
                f = cs * e[k - 1] + sn * s[k];
                s[k] = -sn * e[k - 1] + cs * s[k];
                g = sn * e[k];
                e[k] = cs * e[k];
                // u has n rows, so a block reaching to s(n + 1) has no matching column of u to
                // rotate.
                if (wantu && k < n)
                    Blas1::DRot(n, U.Ptr(1, k), 1, U.Ptr(1, k + 1), 1, cs, sn);
            }
            // The last f is the element just above s(m) and is kept for the next negligibility
            // test.
            e[m - 2] = f;
            iter = iter + 1;
            break;
        }
        default: {
            // Convergence: make the singular value non-negative.
            if (s[l - 1] < 0.0) {
                // Turning the column of v along with the value leaves the product u s v'
                // unchanged.
                s[l - 1] = -s[l - 1];
                if (wantv)
                    Blas1::DScal(p, -1.0, V.Ptr(1, l), 1);
            }
            // Order it among the values found.
            while (l != mm && !(s[l - 1] >= s[l])) {
                const double t = s[l - 1];
                s[l - 1] = s[l];
                s[l] = t;
                if (wantv && l < p)
                    Blas1::DSwap(p, V.Ptr(1, l), 1, V.Ptr(1, l + 1), 1);
                if (wantu && l < n)
                    Blas1::DSwap(n, U.Ptr(1, l), 1, U.Ptr(1, l + 1), 1);
                l = l + 1;
            }
            // The limit applies to the QR steps for a single value, so the count starts again;
            // cases 1 and 2 do not count towards it.
            iter = 0;
            m = m - 1;
            break;
        }
        }
    }
    return info;
}

} // namespace ReVero_820
