// Pivot-tolerant Cholesky factorization of the packed symmetric matrix, the inverse and
// determinant built from the factor, triangular solves, and rank-one update and downdate
// of a factor. The factor L is kept in the packed lower triangle (row i at i(i+1)/2).

#include "statbase/matrix/AkSymMatrix.h"

#include "matrix/AkSymMatrixBlocked.h"
#include "matrix/IAkSymMatrixUtil.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/Blas1.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

using Index = std::ptrdiff_t;

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

// Factors the packed p of order n in place row by row; pivot i is accepted when
// thresh(i) < h (so that an equal value and NaN are refused). kept, when given, gets bit i
// of each accepted pivot. Answers the number of refused pivots.
template <class Threshold>
int FactorRows(double* p, int n, Threshold thresh, AkBitSet* kept) {
    int redundant = 0;
    for (int i = 0; i < n; ++i) {
        double* ri = p + AkSymMatrix::PackedIndex(i, 0);
        for (int j = 0; j < i; ++j) {
            const double* rj = p + AkSymMatrix::PackedIndex(j, 0);
            const double h = ri[j] - Blas1::DDot(j, ri, 1, rj, 1);
            const double ljj = rj[j];
            ri[j] = ljj != 0.0 ? h / ljj : 0.0;
        }
        const double t = thresh(i, ri[i]);
        const double h = ri[i] - Blas1::DDot(i, ri, 1, ri, 1);
        if (t < h) {
            ri[i] = std::sqrt(h);
            if (kept != nullptr)
                kept->Set(i, true);
        } else {
            ri[i] = 0.0;
            ++redundant;
        }
    }
    return redundant;
}

// The pivot thresholds ref[i] tol of the blocked factorization.
std::vector<double> Thresholds(const double* ref, double tol, int n) {
    std::vector<double> t(U(n));
    for (int i = 0; i < n; ++i)
        t[U(i)] = ref[i] * tol;
    return t;
}

bool RefusesReference(const std::vector<double>& ref, double tol, int n) {
    if (tol < 0.0 || ref.size() < U(n))
        return true;
    for (int i = 0; i < n; ++i) {
        if (ref[U(i)] < 0.0)
            return true;
    }
    return false;
}

// Smallest diagonal element of the packed p of order n (the missing value when n < 1).
double SmallestDiagonal(const std::vector<double>& p, int n) {
    if (n < 1)
        return AkMV::Missing();
    double lo = p[0];
    for (int i = 1; i < n; ++i) {
        const double d = p[AkSymMatrix::PackedIndex(i, i)];
        if (d < lo)
            lo = d;
    }
    return lo;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Factorization

int AkSymMatrix::LTChol(const std::vector<double>& ref, double tol, bool check) {
    const int n = nRows > 0 ? nRows : 0;
    // The reference is read for every row, so a short one is refused with the checks.
    if (check && RefusesReference(ref, tol, n))
        return -1;
    const double* r = ref.data();
    if (n >= symblocked::kMinOrder)
        return symblocked::Factor(data.data(), n, Thresholds(r, tol, n).data(), nullptr);
    return FactorRows(data.data(), n, [r, tol](int i, double) { return r[i] * tol; }, nullptr);
}

int AkSymMatrix::LTChol(const std::vector<double>& ref, double tol, AkBitSet& kept, bool check) {
    const int n = nRows > 0 ? nRows : 0;
    if (check && RefusesReference(ref, tol, n))
        return -1;
    if (kept.Size() < n)
        kept.Resize(n, false);
    else
        kept.Clear();
    const double* r = ref.data();
    if (n >= symblocked::kMinOrder)
        return symblocked::Factor(data.data(), n, Thresholds(r, tol, n).data(), &kept);
    return FactorRows(data.data(), n, [r, tol](int i, double) { return r[i] * tol; }, &kept);
}

int AkSymMatrix::LTChol(double tol, double& minPivot, bool check) {
    minPivot = AkMV::Missing();
    std::vector<double> ref;
    GetNCheckDiagonal(ref, tol, 0.0);
    const int result = LTChol(ref, tol, check);
    if (result >= 0)
        minPivot = SmallestDiagonal(data, nRows);
    return result;
}

int AkSymMatrix::CholIndNonRed(int maxCount, double tol, std::vector<int>& rows) const {
    rows.clear();
    const int n = nRows > 0 ? nRows : 0;
    if (maxCount < 1 || maxCount > n)
        maxCount = n;
    if (tol < 0.0)
        return 0;
    std::vector<double> copy;
    if (!ResizeNCopy(copy, data))
        return 0;
    double* p = copy.data();
    int accepted = 0;
    for (int i = 0; i < n && accepted < maxCount; ++i) {
        double* ri = p + PackedIndex(i, 0);
        for (int j = 0; j < i; ++j) {
            const double* rj = p + PackedIndex(j, 0);
            const double h = ri[j] - Blas1::DDot(j, ri, 1, rj, 1);
            ri[j] = rj[j] != 0.0 ? h / rj[j] : 0.0;
        }
        // The matrix's own diagonal element is the reference.
        const double t = ri[i] * tol;
        const double h = ri[i] - Blas1::DDot(i, ri, 1, ri, 1);
        if (t < h) {
            ri[i] = std::sqrt(h);
            rows.push_back(i);
            ++accepted;
        } else {
            ri[i] = 0.0;
        }
    }
    return accepted;
}

// ---------------------------------------------------------------------------------------
// Inverse and determinant of the factor

int AkSymMatrix::LTDetInverse(double* det, int job) {
    const int n = nRows > 0 ? nRows : 0;
    double* p = data.data();
    int zeros = 0;
    for (int i = 0; i < n; ++i) {
        if (p[PackedIndex(i, i)] == 0.0)
            ++zeros;
    }
    if (job % 10 != 0) {
        if (zeros > 0) {
            det[0] = 0.0;
            det[1] = 0.0;
        } else {
            double m = 1.0, e = 0.0;
            for (int i = 0; i < n; ++i) {
                m *= p[PackedIndex(i, i)];
                symkinds::NormalizeDet(m, e);
            }
            det[0] = m;
            det[1] = e;
        }
    }
    if (job / 10 == 0)
        return zeros;
    if (n >= symblocked::kMinOrder) {
        symblocked::InvertFactor(p, n);
        return zeros;
    }

    // The lower-triangular inverse taken column by column from the last. Column j from row
    // k down gaining t_j times column k from row k down (t_j = L(k, j), j < k) is done row
    // by row: every later row r adds L(r, k) times row k's head to its own head, which
    // touches the same elements with the same products in consecutive memory.
    for (int k = n - 1; k >= 0; --k) {
        double* rk = p + PackedIndex(k, 0);
        if (rk[k] != 0.0) {
            rk[k] = 1.0 / rk[k];
            const double neg = -rk[k];
            Index pos = static_cast<Index>(PackedIndex(k + 1, k));
            for (int r = k + 1; r < n; ++r) {
                p[pos] *= neg;
                pos += r + 1;
            }
            for (int r = k + 1; r < n; ++r) {
                double* rr = p + PackedIndex(r, 0);
                const double lrk = rr[k];
                for (int j = 0; j < k; ++j)
                    rr[j] += rk[j] * lrk;
            }
            // Row k's head: the cleared element plus its term, as the column update does.
            const double lkk = rk[k];
            for (int j = 0; j < k; ++j)
                rk[j] = 0.0 + rk[j] * lkk;
        } else {
            for (int j = 0; j <= k; ++j)
                rk[j] = 0.0;
            Index pos = static_cast<Index>(PackedIndex(k + 1, k));
            for (int r = k + 1; r < n; ++r) {
                p[pos] = 0.0;
                pos += r + 1;
            }
        }
    }
    return zeros;
}

bool AkSymMatrix::LTInverse() {
    double det[2];
    LTDetInverse(det, 10);
    LTLTransL();
    return true;
}

void AkSymMatrix::LTLTransL() {
    // (j, i) = sum over k >= j of L(k, j) L(k, i), accumulated row of L by row: row k adds
    // L(k, j) times its head to the head of every earlier row j, then becomes L(k, k) times
    // itself. Each element receives its terms in increasing k, as the sum down the columns
    // does, and row k is read before anything overwrites it.
    const int n = nRows > 0 ? nRows : 0;
    double* p = data.data();
    if (n >= symblocked::kMinOrder) {
        symblocked::LTransL(p, n);
        return;
    }
    for (int k = 0; k < n; ++k) {
        const double* rk = p + PackedIndex(k, 0);
        for (int j = 0; j < k; ++j) {
            const double lkj = rk[j];
            double* rj = p + PackedIndex(j, 0);
            for (int i = 0; i <= j; ++i)
                rj[i] += rk[i] * lkj;
        }
        double* w = p + PackedIndex(k, 0);
        const double lkk = w[k];
        for (int i = 0; i <= k; ++i)
            w[i] = 0.0 + lkk * w[i];
    }
}

void AkSymMatrix::LTLLTrans() {
    const int n = nRows > 0 ? nRows : 0;
    std::vector<double> out;
    if (!ResizeNCopy(out, data))
        return;
    const double* p = data.data();
    double* o = out.data();
    for (int i = 0; i < n; ++i) {
        const double* ri = p + PackedIndex(i, 0);
        for (int j = 0; j <= i; ++j) {
            const double* rj = p + PackedIndex(j, 0);
            o[PackedIndex(i, j)] = Blas1::DDot(j + 1, ri, 1, rj, 1);
        }
    }
    data.swap(out);
}

// ---------------------------------------------------------------------------------------
// Inverse and determinant of the matrix

int AkSymMatrix::CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv) const {
    if (inv.GetType() != 0)
        return -1;
    AkSymMatrix& out = static_cast<AkSymMatrix&>(inv);
    if (&out != this)
        out = *this;
    if (!out.IsValidMatrix())
        return -1;
    const int n = nRows > 0 ? nRows : 0;
    if (n >= symblocked::kMinOrder)
        return n - symblocked::CholInverse(out.data.data(), n, Thresholds(ref.data(), tol, n).data(), nullptr,
                                           nullptr);
    const int redundant = out.LTChol(ref, tol, false);
    double det[2];
    out.LTDetInverse(det, 10);
    out.LTLTransL();
    return (nRows > 0 ? nRows : 0) - redundant;
}

int AkSymMatrix::CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                             AkBitSet& kept) const {
    if (inv.GetType() != 0)
        return -1;
    AkSymMatrix& out = static_cast<AkSymMatrix&>(inv);
    if (&out != this)
        out = *this;
    if (!out.IsValidMatrix())
        return -1;
    const int n = nRows > 0 ? nRows : 0;
    if (n >= symblocked::kMinOrder) {
        if (kept.Size() < n)
            kept.Resize(n, false);
        else
            kept.Clear();
        return n - symblocked::CholInverse(out.data.data(), n, Thresholds(ref.data(), tol, n).data(), &kept,
                                           nullptr);
    }
    const int redundant = out.LTChol(ref, tol, kept, false);
    double det[2];
    out.LTDetInverse(det, 10);
    out.LTLTransL();
    return (nRows > 0 ? nRows : 0) - redundant;
}

int AkSymMatrix::CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                             double& minPivot) const {
    minPivot = AkMV::Missing();
    if (inv.GetType() != 0)
        return -1;
    AkSymMatrix& out = static_cast<AkSymMatrix&>(inv);
    if (&out != this)
        out = *this;
    if (!out.IsValidMatrix())
        return -1;
    const int n = nRows > 0 ? nRows : 0;
    if (n >= symblocked::kMinOrder)
        return n - symblocked::CholInverse(out.data.data(), n, Thresholds(ref.data(), tol, n).data(), nullptr,
                                           &minPivot);
    const int redundant = out.LTChol(ref, tol, false);
    minPivot = SmallestDiagonal(out.data, out.nRows);
    double det[2];
    out.LTDetInverse(det, 10);
    out.LTLTransL();
    return (nRows > 0 ? nRows : 0) - redundant;
}

bool AkSymMatrix::ComputeDeterminant(double tol, double* det) const {
    if (nRows <= 0)
        return false;
    AkSymMatrix copy(*this);
    if (!copy.IsValidMatrix())
        return false;
    double minPivot = 0.0;
    if (copy.LTChol(tol, minPivot, true) < 0)
        return false;
    if (minPivot == 0.0) {
        det[0] = 0.0;
        det[1] = 0.0;
        return true;
    }
    double d[2] = {0.0, 0.0};
    copy.LTDetInverse(d, 1);
    double m = d[0] * d[0], e = 2.0 * d[1];
    symkinds::NormalizeDet(m, e);
    det[0] = m;
    det[1] = e;
    return true;
}

// ---------------------------------------------------------------------------------------
// Solving

int AkSymMatrix::LTSolve(const std::vector<double>& b, double tol, std::vector<double>& x) {
    const int n = nRows > 0 ? nRows : 0;
    if (!(tol > 0.0) || b.size() < U(n))
        return -1;
    GetDiagonal(x);
    const int redundant = LTChol(x, tol, false);
    LTSubstitute(b, x);
    return redundant;
}

int AkSymMatrix::LTSubstitute(const std::vector<double>& b, std::vector<double>& x) const {
    const int n = nRows > 0 ? nRows : 0;
    if (b.size() < U(n))
        return -1;
    if (&x != &b) {
        if (x.size() != U(n))
            x.resize(U(n));
        std::copy(b.begin(), b.begin() + n, x.begin());
    } else if (x.size() != U(n)) {
        x.resize(U(n));
    }
    const double* p = data.data();
    double* y = x.data();
    // Forward: L y = b.
    for (int i = 0; i < n; ++i) {
        const double* ri = p + PackedIndex(i, 0);
        const double lii = ri[i];
        y[i] = lii != 0.0 ? (y[i] - Blas1::DDot(i, ri, 1, y, 1)) / lii : 0.0;
    }
    // Back: L' x = y, row by row from the last: x_i is final once every later row has
    // subtracted its part, and then row i's head is subtracted from the earlier components.
    for (int i = n - 1; i >= 0; --i) {
        const double* ri = p + PackedIndex(i, 0);
        const double lii = ri[i];
        const double xi = lii != 0.0 ? y[i] / lii : 0.0;
        y[i] = xi;
        for (int t = 0; t < i; ++t)
            y[t] -= ri[t] * xi;
    }
    return 0;
}

bool AkSymMatrix::TSolveSubst(const std::vector<double>& b, std::vector<double>& x, bool back) const {
    const int n = nRows > 0 ? nRows : 0;
    if (b.size() != U(n))
        return false;
    if (&x != &b) {
        if (x.size() != U(n))
            x.resize(U(n));
        std::copy(b.begin(), b.end(), x.begin());
    }
    const double* p = data.data();
    double* y = x.data();
    if (back) {
        for (int i = n - 1; i >= 0; --i) {
            const double* ri = p + PackedIndex(i, 0);
            const double lii = ri[i];
            const double xi = lii != 0.0 ? y[i] / lii : 0.0;
            y[i] = xi;
            for (int t = 0; t < i; ++t)
                y[t] -= ri[t] * xi;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const double* ri = p + PackedIndex(i, 0);
            const double lii = ri[i];
            y[i] = lii != 0.0 ? (y[i] - Blas1::DDot(i, ri, 1, y, 1)) / lii : 0.0;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Rank-one update and downdate

bool AkSymMatrix::LTCholUpdateR1(const std::vector<double>& v, std::vector<double>& c, std::vector<double>& s) {
    const int n = nRows > 0 ? nRows : 0;
    if (v.size() != U(n) || c.size() != U(n) || s.size() != U(n))
        return false;
    double* p = data.data();
    for (int i = 0; i < n; ++i) {
        double* ri = p + PackedIndex(i, 0);
        double x = v[U(i)];
        for (int j = 0; j < i; ++j) {
            const double t = ri[j];
            ri[j] = c[U(j)] * t + s[U(j)] * x;
            x = c[U(j)] * x - s[U(j)] * t;
        }
        double ci = 0.0, si = 0.0;
        Blas1::DRotG(&ri[i], &x, &ci, &si);
        // The rotation's r takes the sign of the larger of its two inputs; negating r with
        // c and s (which negates column i of the factor and the remainder of v) keeps the
        // factor's diagonal positive and L L' unchanged.
        if (ri[i] < 0.0) {
            ri[i] = -ri[i];
            ci = -ci;
            si = -si;
        }
        c[U(i)] = ci;
        s[U(i)] = si;
    }
    return true;
}

bool AkSymMatrix::LTCholDowndate(const std::vector<double>& v, std::vector<double>& c, std::vector<double>& s,
                                 bool allowScale) {
    const int n = nRows > 0 ? nRows : 0;
    if (n < 1 || v.size() != U(n) || c.size() != U(n) || s.size() != U(n))
        return false;
    double* p = data.data();
    if (!(p[0] > 0.0))
        return false;

    // A diagonal element that is zero or negative is replaced by a tenth of the largest
    // one. The repaired values are used for the test below and written only when the
    // downdate goes ahead, so that a refused downdate changes nothing.
    double largest = p[0];
    for (int i = 1; i < n; ++i)
        largest = std::max(largest, p[PackedIndex(i, i)]);
    const double repair = 0.1 * largest;
    auto diag = [&](int i) {
        const double d = p[PackedIndex(i, i)];
        return (i >= 1 && d <= 0.0) ? repair : d;
    };

    // z = L^-1 v by forward substitution.
    std::vector<double> z(U(n));
    for (int i = 0; i < n; ++i) {
        const double* ri = p + PackedIndex(i, 0);
        z[U(i)] = (v[U(i)] - Blas1::DDot(i, ri, 1, z.data(), 1)) / diag(i);
    }
    double rho = Blas1::DNrm2(n, z.data(), 1);
    double f = 1.0;
    if (rho >= 1.0) {
        if (!allowScale)
            return false;
        f = rho / 0.9;
    }

    for (int i = 1; i < n; ++i) {
        double& d = p[PackedIndex(i, i)];
        if (d <= 0.0)
            d = repair;
    }
    if (f != 1.0) {
        for (double& x : data)
            x *= f;
        for (double& x : z)
            x /= f;
        rho = 0.9;
    }

    double alpha = std::sqrt(1.0 - rho * rho);
    for (int i = n - 1; i >= 0; --i) {
        const double zi = z[U(i)];
        const double sigma = alpha + std::fabs(zi);
        const double a = alpha / sigma;
        const double b = zi / sigma;
        const double tau = std::sqrt(a * a + b * b);
        c[U(i)] = a / tau;
        s[U(i)] = b / tau;
        alpha = sigma * tau;
    }
    for (int j = 0; j < n; ++j) {
        double* rj = p + PackedIndex(j, 0);
        double x = 0.0;
        for (int k = j; k >= 0; --k) {
            const double t = rj[k];
            rj[k] = c[U(k)] * t - s[U(k)] * x;
            x = c[U(k)] * x + s[U(k)] * t;
        }
    }
    return true;
}

} // namespace ReVero_820
