// Indefinite systems and positive-definite repair of the packed symmetric matrix: solves of
// S x = b for an indefinite, possibly singular S by LINPACK's symmetric indefinite
// factorization of a non-redundant part, a generalized-inverse solve through S'S, the
// smallest-ridge repair, an overflow-safe sqrt(v'S v) and two small repairs.

#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/Linpack.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

// The most factorizations TransformToPositiveDefinite tries before it gives up.
constexpr int kMaxRidgeTrials = 1000;

// Solves m x = rhs (in place) with LINPACK's packed symmetric indefinite factorization of
// a copy of m's storage. False (rhs untouched) when the condition estimate is not positive.
bool FactorAndSolve(const AkSymMatrix& m, std::vector<double>& rhs) {
    const int n = m.GetNRows();
    if (n < 1)
        return false;
    std::vector<double> ap = m.AsVectorConst();
    std::vector<int> kpvt(U(n));
    std::vector<double> z(U(n));
    const double rcond = Linpack::Dspco(ap.data(), n, kpvt.data(), z.data());
    if (!(rcond > 0.0))
        return false;
    Linpack::Dspsl(ap.data(), n, kpvt.data(), rhs.data());
    return true;
}

// The rows of m kept by the pivot-tolerant factorization of m'm.
int NonRedundantRows(const AkSymMatrix& m, double tol, std::vector<int>& rows) {
    AkSymMatrix t;
    m.ComputeSTransS(t);
    return t.CholIndNonRed(0, 2.0 * tol, rows);
}

} // namespace

bool AkSymMatrix::SolveIndefinite(double tol, const std::vector<double>& b, std::vector<double>& x) const {
    const int n = nRows;
    if (tol < 0.0 || n <= 0 || b.size() < U(n))
        return false;
    std::vector<int> idx1;
    const int r = NonRedundantRows(*this, tol, idx1);
    if (r <= 0)
        return false;
    if (r == n) {
        std::vector<double> sol(b.begin(), b.begin() + n);
        if (!FactorAndSolve(*this, sol))
            return false;
        x = sol;
        return true;
    }
    // Reduce to the rows kept and scan the reduced matrix again.
    AkSymMatrix s1;
    if (!ExtractSubmatrix(idx1, s1))
        return false;
    std::vector<double> b1(U(r));
    VecExtract(b, idx1, b1, false);
    std::vector<int> idx2;
    const int r2 = NonRedundantRows(s1, tol, idx2);
    if (r2 <= 0)
        return false;
    std::vector<double> x1;
    if (r2 == r) {
        if (!FactorAndSolve(s1, b1))
            return false;
        x1 = b1;
    } else {
        AkSymMatrix s2;
        if (!s1.ExtractSubmatrix(idx2, s2))
            return false;
        std::vector<double> b2(U(r2));
        VecExtract(b1, idx2, b2, false);
        if (!FactorAndSolve(s2, b2))
            return false;
        x1.assign(U(r), 0.0);
        VecExpand2(b2, idx2, x1);
    }
    x.assign(U(n), 0.0);
    VecExpand2(x1, idx1, x);
    return true;
}

bool AkSymMatrix::SolveIndefinite(const AkBitSet& use, const std::vector<double>& b, std::vector<double>& x) const {
    const int n = nRows;
    if (n <= 0 || b.size() < U(n))
        return false;
    const int m = std::min(n, use.Size());
    int k = 0;
    for (int j = 0; j < m; ++j)
        k += use.IsIn(j) ? 1 : 0;
    if (k == 0)
        return false;
    if (k == m) {
        // Every flag set: the whole matrix, rows beyond the set's size included.
        std::vector<double> sol(b.begin(), b.begin() + n);
        if (!FactorAndSolve(*this, sol))
            return false;
        x = sol;
        return true;
    }
    std::vector<int> idx;
    for (int j = 0; j < m; ++j) {
        if (use.IsIn(j) && !IsZeroRow(j, use))
            idx.push_back(j);
    }
    for (int j = m; j < n; ++j) {
        if (!IsZeroRow(j, use))
            idx.push_back(j);
    }
    if (idx.empty())
        return false;
    const int r = static_cast<int>(idx.size());
    AkSymMatrix sub;
    if (!sub.SetNRows(r, true) || !ExtractSubmatrix(idx, sub))
        return false;
    std::vector<double> bs(U(r));
    VecExtract(b, idx, bs, false);
    if (!FactorAndSolve(sub, bs))
        return false;
    x.assign(U(n), 0.0);
    VecExpand2(bs, idx, x);
    return true;
}

bool AkSymMatrix::SolveIndefiniteGI(double tol, const std::vector<double>& b, std::vector<double>& x) const {
    const int n = nRows;
    if (tol < 0.0 || n <= 0)
        return false;
    AkSymMatrix t;
    ComputeSTransS(t);
    std::vector<double> c;
    ComputeSV(b, c); // a b shorter than n leaves c empty and the solve refuses it
    std::vector<double> sol;
    const int redundant = t.LTSolve(c, tol, sol);
    if (redundant < 0 || redundant >= n)
        return false;
    x = sol;
    return true;
}

int AkSymMatrix::TransformToPositiveDefinite(double tol, bool& changed, double& ridge) {
    changed = false;
    ridge = 0.0;
    const int n = nRows;
    if (n < 2)
        return -1;
    if (!(tol > 0.0))
        return -2;
    // A NaN or an infinity would keep every trial ridge from settling.
    for (double v : data) {
        if (!std::isfinite(v))
            return -3;
    }

    std::vector<double> ref;
    GetNCheckDiagonal(ref, 1e-6, 0.0);
    AkSymMatrix c(*this);
    // Factors S + r I with the reference and tolerance; true when every pivot is accepted.
    auto accepts = [&](double r) {
        c.AsVector() = data;
        if (r != 0.0)
            c.AddToDiagonal(r);
        return c.LTChol(ref, tol, false) == 0;
    };
    int count = 1;
    if (accepts(0.0))
        return 1;

    double maxDiag = 0.0, minDiag = 0.0, maxOff = 0.0, minOff = 0.0;
    MaxMinDiagOffDiag(maxDiag, minDiag, maxOff, minOff);
    double step = std::max(std::max(std::fabs(maxDiag), std::fabs(minDiag)),
                           std::max(std::fabs(maxOff), std::fabs(minOff)));
    step = std::max(step, n == 2 ? 1.0 : static_cast<double>(n - 2));

    // Growth: one step at a time up to the first ridge that is accepted.
    double hi = 0.0;
    for (;;) {
        if (count >= kMaxRidgeTrials)
            return -4;
        hi += step;
        ++count;
        if (accepts(hi))
            break;
    }
    // Bisection down to a relative width of 2 tol.
    double lo = 0.0;
    auto width = [&](double mid) { return mid > 1.0 ? (hi - lo) / mid : hi - lo; };
    double mid = (lo + hi) / 2.0;
    while (tol < width(mid) / 2.0) {
        if (count >= kMaxRidgeTrials)
            return -4;
        ++count;
        if (accepts(mid))
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2.0;
    }

    AddToDiagonal(hi);
    double top = 0.0, bottom = 0.0;
    MaxMinDiag(top, bottom);
    const double margin = 0.01 * top;
    AddToDiagonal(margin);
    ridge = hi + margin;
    MultiplyByNumber(1.0 / (ridge + ref[0]));
    changed = true;
    return count;
}

double AkSymMatrix::SquareRootVSV(const std::vector<double>& v) const {
    const int n = nRows;
    if (n <= 0 || v.size() != U(n))
        return 0.0;
    const double maxExp = AkPower::gMachineMaxExp;
    // An estimate of the magnitude of ln(v'S v).
    double l = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * std::log(std::fabs(v[U(i)])) + std::log(std::fabs(GetElem(i, i)));
        if (t > l)
            l = t;
    }
    const double e = 2.0 * std::log(static_cast<double>(n)) + l;
    double f;
    double scale = 1.0;
    if (e > maxExp) {
        const double g = (e - maxExp) / 2.0;
        if (g > maxExp)
            return 0.0;
        scale = std::exp(g);
        std::vector<double> w(v);
        for (double& x : w)
            x /= scale;
        f = ComputeVSW(w, w);
    } else {
        f = ComputeVSW(v, v);
    }
    if (AkMV::IsMissing(f))
        return AkMV::Missing();
    if (!(f > 0.0))
        return 0.0;
    const double r = std::sqrt(f);
    if (std::log(scale) + std::log(r) <= maxExp)
        return scale * r;
    return AkMV::Missing();
}

bool AkSymMatrix::AdjustOffDiagCorr(double a) {
    if (!(a >= 0.0 && a < 1.0))
        return false;
    const double bound = 1.0 - a;
    for (int i = 1; i < nRows; ++i) {
        double* row = data.data() + PackedIndex(i, 0);
        for (int j = 0; j < i; ++j) {
            if (row[j] >= 1.0)
                row[j] = bound;
            else if (row[j] <= -1.0)
                row[j] = -bound;
        }
    }
    return true;
}

bool AkSymMatrix::ReplaceDiagZeroes(double tol) {
    if (tol < 0.0)
        return false;
    double top = 0.0;
    for (int i = 0; i < nRows; ++i)
        top = std::max(top, data[PackedIndex(i, i)]);
    if (!(top > 0.0))
        return false;
    for (int i = 0; i < nRows; ++i) {
        double& d = data[PackedIndex(i, i)];
        if (d <= 0.0 || d / top <= tol)
            d = top;
    }
    return true;
}

} // namespace ReVero_820
