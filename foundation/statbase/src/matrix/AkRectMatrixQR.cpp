// Operations of the dense rectangular matrix on design, contrast and constraint matrices:
// cleaning values, pivot elimination, redundancy tests, square and least-squares solves,
// estimability, the Householder QR decomposition and projection residuals.

#include "statbase/matrix/AkBitSet.h"
#include "statbase/dist/AkMathFun.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/Linpack.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace ReVero_820 {

namespace {

// The argument must be non-negative, since a negative int would wrap to a huge size.
// SolveLinearSquare checks n before converting it.
std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

// The double's epsilon, 2^-52.
constexpr double kEpsilon = 2.220446049250313e-16;

} // namespace

// ---------------------------------------------------------------------------------------
// Cleaning values

void AkRectMatrix::CheckForOnes(double tol) {
    // Written as a negation so that a NaN tolerance is refused along with zero and negative ones.
    if (!(tol > 0.0))
        return;
    for (double& x : fvData) {
        // The outer fabs lets one test serve both signs. With tol 0.001, 0.9995 becomes 1 and
        // -1.0004 becomes -1, while 0.99 is left alone.
        if (std::fabs(std::fabs(x) - 1.0) < tol)
            x = x > 0.0 ? 1.0 : -1.0;
    }
}

// Returns false only for a column index out of range; a column that needed no change still gives
// true.
bool AkRectMatrix::ColClean(int j, double x) {
    if (j < 0 || j >= fiNCols)
        return false;
    const double t = x * 10000.0;
    const double nu = ColNorm(j);
    // When the norm of the whole column passes the test, the column is zeroed outright and no
    // element is examined.
    if (AkMathFun::QLReps(nu, t)) {
        ZeroOutCol(j);
        return true;
    }
    // A zero column is already clean (dividing it by its norm would fill it with NaN).
    if (nu == 0.0)
        return true;
    // The elements are tested at the scale of a normalised column, so the cut-off is relative to
    // the column's size. The loop multiplies the survivors by nu again, which restores their
    // magnitude up to rounding.
    ColScale(j, 1.0 / nu);
    for (int r = 0; r < fiNRows; ++r) {
        double& e = fvData[Pos(r, j)];
        e = AkMathFun::QLReps(e, t) ? 0.0 : e * nu;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Pivot elimination

int AkRectMatrix::FindFirstNonZeroInRow(int i, double tol) const {
    // The -1 for bad arguments is the same value as for a row with no element above tol, so
    // callers can't tell the two apart.
    if (i < 0 || i >= fiNRows || !(tol > 0.0) || fiNCols < 1)
        return -1;
    const double* row = fvData.data() + Pos(i, 0);
    for (int j = 0; j < fiNCols; ++j) {
        // The comparison is strict and by magnitude. For the row (1e-12, -0.5) and tol 1e-8 the
        // result is column 1.
        if (std::fabs(row[j]) > tol)
            return j;
    }
    return -1;
}

bool AkRectMatrix::ZeroOutPivotRow(int i, double tol, int& pivot) {
    pivot = -1;
    if (i < 0 || i >= fiNRows || !(tol > 0.0))
        return false;
    pivot = FindFirstNonZeroInRow(i, tol);
    if (pivot < 0)
        return false;
    for (int c = 0; c < fiNCols; ++c) {
        if (c == pivot)
            continue;
        const double factor = fvData[Pos(i, c)];
        AddToColumn(c, *this, pivot, factor);
    }
    // The pivot column is cleared last because every AddToColumn call above reads it.
    ZeroOutCol(pivot);
    return true;
}

// ---------------------------------------------------------------------------------------
// Redundancy flags

bool AkRectMatrix::IsColZero(int j) const {
    if (fiNRows < 1 || j < 0 || j >= fiNCols)
        return false;
    for (int r = 0; r < fiNRows; ++r) {
        // The negated equality makes a NaN count as non-zero.
        if (!(fvData[Pos(r, j)] == 0.0))
            return false;
    }
    return true;
}

// On success, column holds the single non-zero position among the columns considered. After a
// false return it may still hold the first of two non-zero positions, so test the return value
// before using it.
bool AkRectMatrix::IsRowZeroButOne(int i, const AkBitSet& set, int& column) const {
    column = -1;
    if (fiNCols < 1 || i < 0 || i >= fiNRows)
        return false;
    const double* row = fvData.data() + Pos(i, 0);
    for (int c = 0; c < fiNCols; ++c) {
        // Columns past the end of the set are considered too, as if they were members. With a set
        // of size 2 and a row of 4, columns 2 and 3 always take part.
        if (!(set.IsIn(c) || c >= set.Size()))
            continue;
        if (row[c] != 0.0) {
            if (column >= 0)
                return false;
            column = c;
        }
    }
    return column >= 0;
}

int AkRectMatrix::CheckAddColRedundancies(const AkBitSet& candidates, AkBitSet& result) const {
    const int cols = fiNCols > 0 ? fiNCols : 0;
    // A column that is the sole non-zero element of some row is not redundant.
    AkBitSet work(cols);
    work.SetRange(0, cols - 1, true);
    for (int r = 0; r < fiNRows; ++r) {
        int c = -1;
        if (IsRowZeroButOne(r, candidates, c))
            work.Set(c, false);
    }
    // result is replaced before candidates is read below, so the two must be different objects.
    result = AkBitSet(cols);
    if (candidates.Size() == cols) {
        for (int h = 0; h < cols; ++h)
            result.Set(h, candidates.IsIn(h) && work.IsIn(h));
    } else {
        // Starting with all flags set keeps the columns past the end of candidates flagged, in
        // line with how IsRowZeroButOne treats them.
        result.SetRange(0, cols - 1, true);
        const int m = std::min(cols, candidates.Size());
        for (int h = 0; h < m; ++h)
            result.Set(h, candidates.IsIn(h) && work.IsIn(h));
    }
    int count = 0;
    for (int h = 0; h < cols; ++h) {
        // A column of zeros can stay flagged in result but is left out of the count, so the return
        // value may be smaller than the number of flags.
        if (result.IsIn(h) && !IsColZero(h))
            ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// Row multiples

bool AkRectMatrix::IsERowMultipleOfAnother(int i, int k, double ei, double ek, double& factor) const {
    // Each row is extended by one more element, ei or ek, and the test asks whether extended row i
    // equals factor times extended row k. For (2, 4) with ei 6 and (1, 2) with ek 3, factor is 2.
    // It is written only on success.
    if (fiNCols < 1 || i < 0 || i >= fiNRows || k < 0 || k >= fiNRows)
        return false;
    const double* ri = fvData.data() + Pos(i, 0);
    const double* rk = fvData.data() + Pos(k, 0);
    double si = std::fabs(ei), sk = std::fabs(ek);
    for (int c = 0; c < fiNCols; ++c) {
        si = std::max(si, std::fabs(ri[c]));
        sk = std::max(sk, std::fabs(rk[c]));
    }
    // An extended row of zeros is never accepted. This also guarantees that si can be a divisor
    // and that ek is non-zero when both rows are zero and the ratio comes from ei / ek.
    if (si == 0.0 || sk == 0.0)
        return false;
    // The ratio from the first column where both are non-zero; a column where only one is
    // non-zero before it rules a multiple out.
    bool found = false;
    double f = 0.0;
    for (int c = 0; c < fiNCols && !found; ++c) {
        const bool nzi = ri[c] != 0.0, nzk = rk[c] != 0.0;
        if (nzi && nzk) {
            f = ri[c] / rk[c];
            found = true;
        } else if (nzi != nzk) {
            return false;
        }
    }
    if (!found)
        f = ei / ek; // both rows are zero
    for (int c = 0; c < fiNCols; ++c) {
        // Differences are measured against the largest magnitude in extended row i, so the test
        // doesn't depend on that row's scale.
        if (std::fabs(ri[c] - rk[c] * f) / si > kEpsilon)
            return false;
    }
    if (std::fabs(ei - ek * f) / si > kEpsilon)
        return false;
    factor = f;
    return true;
}

// ---------------------------------------------------------------------------------------
// Cross-product tests

int AkRectMatrix::ExtractFullRank(double tol, AkRectMatrix& target, std::vector<int>& indices, bool byRows) const {
    if (tol < 0.0)
        return -1;
    // A negative result is passed on as it is, and target is then left untouched.
    const int n = FindNonRedunIndices(tol, indices, byRows);
    if (n < 0)
        return n;
    if (byRows)
        ExtractRows(indices, target);
    else
        ExtractColumns(indices, target);
    return n;
}

// ---------------------------------------------------------------------------------------
// Solving

bool AkRectMatrix::SolveLinearSquare(const std::vector<double>& b, std::vector<double>& x, double tol) const {
    const int n = fiNRows;
    if (n <= 0 || fiNCols != n || !(tol >= 0.0) || b.size() != U(n))
        return false;
    // The row-major elements read column-major are the transpose: factor that and solve
    // with the transposed factor (job 1), which solves this x = b.
    std::vector<double> work(fvData);
    // Dgeco factors work in place and records its row interchanges in pivots; Dgesl needs both
    // unchanged.
    std::vector<int> pivots(U(n));
    std::vector<double> z(U(n));
    const double rcond = Linpack::Dgeco(work.data(), n, n, pivots.data(), z.data());
    // The strict comparison rejects a reciprocal condition estimate of zero even when tol is 0,
    // and the negation rejects NaN. x hasn't been modified at this point.
    if (!(rcond > tol))
        return false;
    // Dgesl overwrites the right-hand side with the solution, so x starts as a copy of b.
    x = b;
    Linpack::Dgesl(work.data(), n, n, pivots.data(), x.data(), 1);
    return true;
}

// ---------------------------------------------------------------------------------------
// Estimability

bool AkRectMatrix::IsEstimable(const AkRectMatrix& h, const AkBitSet& kept, double tol) const {
    // Each row l is checked by multiplying h by the kept elements of l and comparing the product
    // with l itself. h needs one row per column of this matrix and at least one column per kept
    // column.
    const int cols = fiNCols;
    if (fiNRows <= 0 || cols <= 0 || !(tol > 0.0) || kept.Size() < cols || h.fiNRows != cols)
        return false;
    int nKept = 0;
    for (int j = 0; j < cols; ++j)
        nKept += kept.IsIn(j) ? 1 : 0;
    if (h.fiNCols < nKept)
        return false;
    const double tol2 = tol * tol;
    for (int i = 0; i < fiNRows; ++i) {
        // Dividing by the row norm below makes tol relative to the size of the row. A zero row has
        // nothing to reproduce and is passed over.
        const double rho = RowNorm(i);
        if (!(rho > 0.0))
            continue;
        const double* li = fvData.data() + Pos(i, 0);
        double ss = 0.0;
        for (int t = 0; t < cols; ++t) {
            double st = 0.0;
            int q = 0;
            for (int j = 0; j < cols; ++j) {
                if (!kept.IsIn(j))
                    continue;
                // The columns of h are packed in the order of the kept columns, so q advances only
                // on those. With columns 0 and 2 kept, li[2] is multiplied by column 1 of h.
                st += h.fvData[h.Pos(t, q)] * li[j];
                ++q;
            }
            const double d = st / rho - li[t] / rho;
            ss += d * d;
        }
        // ss is a sum of squares, hence the comparison with the squared tolerance. One failing row
        // decides the result for the whole matrix.
        if (ss > tol2)
            return false;
    }
    return true;
}

} // namespace ReVero_820
