// The dense rectangular matrix's operations that work through a packed symmetric matrix: its
// products with a symmetric operand, the redundancy tests and the generalized-inverse solve
// through the Cholesky factor of its cross product, Householder QR with a symmetric R factor and
// the projection residuals. They live on the symmetric matrix's side so that the dependency runs
// one way: the symmetric matrix builds on the rectangular matrix, which does not include it.

#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include "statbase/dist/AkMathFun.h"
#include "statbase/matrix/AkBitSet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ReVero_820 {

namespace {

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

} // namespace

bool AkRectMatrix::ComputeR1TransSR2(const AkRectMatrix& r1, int o1, const AkRectMatrix& r2, int o2,
                                     const AkSymMatrix& s, int base, int len) {
    const int m = r2.GetNCols();
    const int a = r1.GetNRows(), b = r2.GetNRows();
    if (o1 < 0 || o2 < 0 || len < 0 || static_cast<int64_t>(o1) + a > len || static_cast<int64_t>(o2) + b > len ||
        m <= 0 || r1.GetNCols() != m || base < 0 || static_cast<int64_t>(base) + len > s.GetNRows())
        return false;
    if (&r1 == this || &r2 == this)
        return false;
    if (fiNRows != m || fiNCols != m) {
        if (!SetNRowsCols(m, m, true))
            return false;
    }
    const double* p1 = r1.fvData.data();
    const double* p2 = r2.fvData.data();
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            fvData[Pos(i, j)] = s.ComputeVSSubWParts(p1 + i, o1, a, m, p2 + j, o2, b, m, base, len);
    return true;
}

bool AkRectMatrix::SubtractSymMatrix(const AkSymMatrix& s, double a) {
    const int n = s.GetNRows();
    if (fiNRows != fiNCols || fiNRows != n)
        return false;
    const double* p = s.AsVectorConst().data();
    for (int i = 0; i < n; ++i) {
        const double* si = p + AkSymMatrix::PackedIndex(i, 0);
        for (int j = 0; j <= i; ++j) {
            fvData[Pos(i, j)] -= a * si[j];
            if (j != i)
                fvData[Pos(j, i)] -= a * si[j];
        }
    }
    return true;
}

namespace {

// R'R (by columns) or R R' (by rows).
bool CrossProduct(const AkRectMatrix& r, bool byRows, AkSymMatrix& s) {
    return byRows ? s.ComputeRByRTrans(r) : s.ComputeRTransByR(r);
}

} // namespace

int AkRectMatrix::FindRedundancies(double tol, AkBitSet& kept, bool byRows) const {
    if (tol < 0.0)
        return -1;
    AkSymMatrix s;
    if (!CrossProduct(*this, byRows, s))
        return -1;
    std::vector<double> ref;
    s.GetDiagonal(ref);
    return s.LTChol(ref, tol * tol, kept, false);
}

int AkRectMatrix::FindNonRedunIndices(double tol, std::vector<int>& indices, bool byRows) const {
    if (tol < 0.0)
        return -1;
    AkSymMatrix s;
    if (!CrossProduct(*this, byRows, s))
        return -1;
    return s.CholIndNonRed(0, tol * tol, indices);
}

int AkRectMatrix::EstimateLinearGI(const std::vector<double>& b, std::vector<double>& x, double tol) const {
    if (fiNRows <= 0 || fiNCols <= 0 || !(tol > 0.0))
        return -1;
    if (fiNRows == fiNCols && SolveLinearSquare(b, x, tol))
        return 0;
    AkSymMatrix s;
    if (!s.ComputeRTransByR(*this))
        return -1;
    std::vector<double> c;
    ComputeVR(b, c); // R'b; a short b leaves c empty and the solve refuses it
    return s.LTSolve(c, tol, x);
}

// ---------------------------------------------------------------------------------------
// Householder QR

bool AkRectMatrix::QRDecompositionH(AkSymMatrix& r, AkRectMatrix& q) const {
    const int m = fiNRows, n = fiNCols;
    if (m < 1 || n < 1)
        return false;
    const int p = std::min(m, n), bigM = std::max(m, n);
    if (r.GetNRows() != p && !r.Resize(p))
        return false;
    if ((q.fiNRows != bigM || q.fiNCols != bigM) && !q.Resize(bigM, bigM))
        return false;
    r.Clear();
    q.Clear();
    for (int i = 0; i < bigM; ++i)
        q.fvData[q.Pos(i, i)] = 1.0;

    // A is M x p: this, or its transpose when there are fewer rows than columns.
    AkRectMatrix a(*this);
    if (m < n)
        a.Transpose();
    AkRectMatrix b(bigM, p, true);
    AkRectMatrix qq(bigM, bigM, true);
    std::vector<double> x(U(bigM)), u(U(bigM)), w(U(bigM));
    // Column-major copies of A and Q for the products of each step.
    std::vector<double> acol(U(bigM) * U(p)), qcol(U(bigM) * U(bigM));
    auto toColumns = [bigM](const AkRectMatrix& src, std::vector<double>& dst) {
        const int cols = src.fiNCols;
        for (int i = 0; i < bigM; ++i)
            for (int c = 0; c < cols; ++c)
                dst[U(c) * U(bigM) + U(i)] = src.fvData[src.Pos(i, c)];
    };

    for (int k = 0; k < p; ++k) {
        const int len = bigM - k;
        toColumns(a, acol);
        toColumns(q, qcol);
        std::copy(acol.begin() + static_cast<std::ptrdiff_t>(U(k) * U(bigM)),
                  acol.begin() + static_cast<std::ptrdiff_t>(U(k + 1) * U(bigM)), x.begin());
        double alpha = AkMathFun::DNrm2(len, x, k, 1);
        if (x[U(k)] > 0.0)
            alpha = -alpha;
        x[U(k)] -= alpha;
        const double beta = AkMathFun::DNrm2(len, x, k, 1);
        if (beta == 0.0) {
            q.Transpose();
            return false;
        }
        for (int j = k; j < bigM; ++j)
            u[U(j)] = x[U(j)] / beta;
        for (int t = k; t < bigM; ++t) {
            // Row t of H = I - 2 u u' over positions k .. M-1.
            for (int j = k; j < bigM; ++j)
                w[U(j)] = -2.0 * u[U(t)] * u[U(j)];
            w[U(t)] += 1.0;
            for (int c = t == k ? k : k + 1; c < p; ++c) {
                const double v = AkMathFun::DDot(len, w, k, 1, acol, c * bigM + k, 1);
                b.fvData[b.Pos(t, c)] = v;
                if (t == k)
                    r.SetElem(k, c, v);
            }
            for (int c = 0; c < bigM; ++c)
                qq.fvData[qq.Pos(t, c)] = AkMathFun::DDot(len, w, k, 1, qcol, c * bigM + k, 1);
        }
        a = b;
        q = qq;
    }
    q.Transpose();
    return true;
}

// ---------------------------------------------------------------------------------------
// Projection residuals

bool AkRectMatrix::ResidOfOrthProjection(const AkRectMatrix& x, double tol, AkBitSet& keptX, AkBitSet& keptY) {
    const int rows = fiNRows, qn = fiNCols, pn = x.fiNCols;
    if (x.fiNRows != rows || rows <= 0 || qn <= 0 || pn <= 0 || !(tol > 0.0))
        return false;
    if (keptX.Size() == pn)
        keptX.Clear();
    else
        keptX = AkBitSet(pn);
    if (keptY.Size() == qn)
        keptY.Clear();
    else
        keptY = AkBitSet(qn);

    AkSymMatrix s(pn + qn, true);
    if (!s.UpdateXXMat2(x, *this, 1.0))
        return false;
    std::vector<double> ref;
    s.GetDiagonal(ref);
    for (int i = 0; i < pn; ++i)
        s.Sweep(i, tol, ref, keptX, false);
    for (int i = 0; i < pn; ++i) {
        if (!keptX.IsIn(i))
            continue;
        for (int c = 0; c < qn; ++c)
            AddToColumn(c, x, i, -s.GetElem(pn + c, i));
    }
    for (int c = 0; c < qn; ++c)
        keptY.Set(c, DotProductCol(c, c) > ref[U(pn + c)] * tol);
    return true;
}

} // namespace ReVero_820
