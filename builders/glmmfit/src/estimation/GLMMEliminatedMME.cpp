// The mixed-model equations with one random effect's diagonal block eliminated (see the header).
//
// Dense work is on S, of order s + 1 (s = the other random parameters and the kept fixed
// columns, nu last), in row-major square storage of which the lower triangle is used. The
// Cholesky factor is formed a block of columns at a time (right-looking: the block's rows below
// it solved in a transposed copy, then the trailing rows updated by their product), and the
// inverse as X'X from X = L^-1, formed a block of rows at a time; the products are the library's
// vector kernels (densek::MultiplyInLanes), whose sums have the same bits on every road.

#include "glmmfit/estimation/GLMMEliminatedMME.h"

#include "GLMMAccumStatsDense.h"
#include "glmmfit/estimation/GLMMEliminatedBlocks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace AkGLMM_800 {

using densek::Z;

namespace {

// Four running sums, so that the products do not wait on one another.
double UnrolledDot(const double* a, const double* b, int n) {
    double s0 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        s0 += a[k] * b[k];
        s1 += a[k + 1] * b[k + 1];
        s2 += a[k + 2] * b[k + 2];
        s3 += a[k + 3] * b[k + 3];
    }
    for (; k < n; ++k)
        s0 += a[k] * b[k];
    return (s0 + s1) + (s2 + s3);
}

// y += a x over n entries.
void AddScaledUnrolled(double a, const double* x, double* y, int n) {
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        y[k] += a * x[k];
        y[k + 1] += a * x[k + 1];
        y[k + 2] += a * x[k + 2];
        y[k + 3] += a * x[k + 3];
    }
    for (; k < n; ++k)
        y[k] += a * x[k];
}

// Columns of S factored, and rows of L^-1 formed, at a time: a block's transposed panel of the
// rows below it stays in the second-level cache while the trailing rows take its product.
constexpr int kFactorBlock = 64;
// Rows of L^-1 whose outer products the inverse takes at a time.
constexpr int kInverseDepthBlock = 128;

// A pivot that has lost all but this fraction of its diagonal entry to the elimination is taken
// as zero: S is then not positive definite to working precision.
constexpr double kEliminationPivotFloor = 1e-13;

} // namespace

bool GLMMEliminatedMME::Configure(int p, int q, const std::vector<int>& spanFirst, const std::vector<int>& spanCount,
                                  int eliminated) {
    if (p < 0 || q < 1 || spanFirst.size() != spanCount.size() || eliminated < 0 ||
        Z(eliminated) >= spanFirst.size())
        return false;
    std::vector<char> covered(Z(q), 0);
    for (std::size_t k = 0; k < spanFirst.size(); ++k) {
        if (spanFirst[k] < 0 || spanCount[k] < 1 || spanFirst[k] + spanCount[k] > q)
            return false;
        for (int j = spanFirst[k]; j < spanFirst[k] + spanCount[k]; ++j) {
            if (covered[Z(j)] != 0)
                return false;
            covered[Z(j)] = 1;
        }
    }
    fP = p;
    fQ = q;
    fvSpanFirst = spanFirst;
    fvSpanCount = spanCount;
    fEliminatedSpan = eliminated;
    fElimFirst = spanFirst[Z(eliminated)];
    fElimCount = spanCount[Z(eliminated)];
    fvRestOfZ.assign(Z(q), -1);
    int rest = 0;
    for (int j = 0; j < q; ++j) {
        if (j >= fElimFirst && j < fElimFirst + fElimCount)
            continue;
        fvRestOfZ[Z(j)] = rest++;
    }
    fQRest = rest;
    fNRest = fQRest + p + 1;
    return true;
}

void GLMMEliminatedMME::StartPass() {
    fvElimDiag.assign(Z(fElimCount), 0.0);
    fvEntries.clear();
    fvRestBlock.assign(Z(fNRest) * Z(fNRest), 0.0);
    fNRows = 0;
    fLargestDenseOrder = fNRest;
}

bool GLMMEliminatedMME::AddRow(int count, const int* indices, const double* values, double weight) {
    fvRowRest.clear();
    fvRowValue.clear();
    int elimRow = -1;
    double elimValue = 0.0;
    for (int t = 0; t < count; ++t) {
        const int c = indices[t];
        const double v = values[t];
        if (c < 0 || c > fP + fQ)
            return false;
        if (v == 0.0)
            continue;
        int rest = 0;
        if (c < fP) {
            rest = fQRest + c;
        } else if (c < fP + fQ) {
            const int z = c - fP;
            if (z >= fElimFirst && z < fElimFirst + fElimCount) {
                if (elimRow >= 0)
                    return false;
                elimRow = z - fElimFirst;
                elimValue = v;
                continue;
            }
            rest = fvRestOfZ[Z(z)];
        } else {
            rest = fQRest + fP;
        }
        fvRowRest.push_back(rest);
        fvRowValue.push_back(v);
    }
    const int n = static_cast<int>(fvRowRest.size());
    // Every ordered pair with the second position not above the first: the lower triangle, a
    // column repeated in the row counted as the square of its summed value.
    for (int a = 0; a < n; ++a) {
        const int ra = fvRowRest[Z(a)];
        const double wa = weight * fvRowValue[Z(a)];
        double* row = fvRestBlock.data() + Z(ra) * Z(fNRest);
        for (int b = 0; b < n; ++b) {
            const int rb = fvRowRest[Z(b)];
            if (rb <= ra)
                row[rb] += wa * fvRowValue[Z(b)];
        }
    }
    if (elimRow >= 0) {
        fvElimDiag[Z(elimRow)] += weight * elimValue * elimValue;
        for (int a = 0; a < n; ++a)
            fvEntries.push_back({elimRow, fvRowRest[Z(a)], weight * elimValue * fvRowValue[Z(a)]});
    }
    ++fNRows;
    return true;
}

void GLMMEliminatedMME::CompressEliminatedRows() {
    const int rows = fElimCount;
    fvCount.assign(Z(rows) + 1, 0);
    for (const Entry& e : fvEntries)
        ++fvCount[Z(e.row) + 1];
    for (int i = 0; i < rows; ++i)
        fvCount[Z(i) + 1] += fvCount[Z(i)];
    fvCol.resize(fvEntries.size());
    fvVal.resize(fvEntries.size());
    fvRowStart.assign(fvCount.begin(), fvCount.end());
    for (const Entry& e : fvEntries) {
        const int at = fvRowStart[Z(e.row)]++;
        fvCol[Z(at)] = e.col;
        fvVal[Z(at)] = e.value;
    }
    // Each row sorted by column (insertion: rows hold the records of one level) and its repeats
    // merged, compacted in place.
    int out = 0;
    fvRowStart[0] = 0;
    for (int i = 0; i < rows; ++i) {
        const int begin = fvCount[Z(i)];
        const int end = fvCount[Z(i) + 1];
        for (int a = begin + 1; a < end; ++a) {
            const int col = fvCol[Z(a)];
            const double val = fvVal[Z(a)];
            int b = a - 1;
            while (b >= begin && fvCol[Z(b)] > col) {
                fvCol[Z(b) + 1] = fvCol[Z(b)];
                fvVal[Z(b) + 1] = fvVal[Z(b)];
                --b;
            }
            fvCol[Z(b) + 1] = col;
            fvVal[Z(b) + 1] = val;
        }
        const int rowBegin = out;
        for (int a = begin; a < end; ++a) {
            if (out > rowBegin && fvCol[Z(out) - 1] == fvCol[Z(a)]) {
                fvVal[Z(out) - 1] += fvVal[Z(a)];
            } else {
                fvCol[Z(out)] = fvCol[Z(a)];
                fvVal[Z(out)] = fvVal[Z(a)];
                ++out;
            }
        }
        fvRowStart[Z(i) + 1] = out;
    }
    fvCol.resize(Z(out));
    fvVal.resize(Z(out));
}

bool GLMMEliminatedMME::Factor(const std::vector<double>& gDiagonal, const std::vector<char>& keepFixed,
                               bool withFixed) {
    if (static_cast<int>(gDiagonal.size()) != fQ || (!keepFixed.empty() && static_cast<int>(keepFixed.size()) != fP))
        return false;
    // The same sums at the same G and columns: the factor of the last call stands.
    if (fbFactored && withFixed == fbWithFixed && gDiagonal == fvFactoredG && keepFixed == fvFactoredKeep &&
        fvElimDiag == fvFactoredElimDiag && fvRestBlock == fvFactoredRestBlock && SameEntries())
        return true;
    fbFactored = false;
    fbPartsKept = false;
    fbWithFixed = withFixed;
    CompressEliminatedRows();
    // Kept positions: the other random parameters, the kept fixed columns, nu last.
    fvKeptOfRest.assign(Z(fNRest), -1);
    for (int j = 0; j < fQRest; ++j)
        fvKeptOfRest[Z(j)] = j;
    int kept = fQRest;
    for (int c = 0; c < fP; ++c) {
        if (keepFixed.empty() || keepFixed[Z(c)] != 0)
            fvKeptOfRest[Z(fQRest + c)] = kept++;
    }
    fNKeptFixed = kept - fQRest;
    fOrder = kept;
    fvKeptOfRest[Z(fNRest) - 1] = kept;
    const int m = kept + 1;
    fLargestDenseOrder = std::max(fLargestDenseOrder, m);

    // D + G^-1 over the eliminated span.
    fvD.resize(Z(fElimCount));
    double logDet = 0.0;
    for (int i = 0; i < fElimCount; ++i) {
        const double g = gDiagonal[Z(fElimFirst + i)];
        if (!(g > 0.0) || !std::isfinite(g))
            return false;
        const double d = fvElimDiag[Z(i)] + 1.0 / g;
        if (!(d > 0.0) || !std::isfinite(d))
            return false;
        fvD[Z(i)] = d;
        logDet += std::log(d);
    }

    // S = B + G^-1 (other random parameters) - N'D^-1N, lower triangle.
    fvS.assign(Z(m) * Z(m), 0.0);
    for (int a = 0; a < fNRest; ++a) {
        const int ka = fvKeptOfRest[Z(a)];
        if (ka < 0)
            continue;
        const double* from = fvRestBlock.data() + Z(a) * Z(fNRest);
        double* to = fvS.data() + Z(ka) * Z(m);
        for (int b = 0; b <= a; ++b) {
            const int kb = fvKeptOfRest[Z(b)];
            if (kb >= 0)
                to[kb] += from[b];
        }
    }
    for (int j = 0; j < fQ; ++j) {
        const int r = fvRestOfZ[Z(j)];
        if (r < 0)
            continue;
        const double g = gDiagonal[Z(j)];
        if (!(g > 0.0) || !std::isfinite(g))
            return false;
        fvS[Z(r) * Z(m) + Z(r)] += 1.0 / g;
    }
    for (int i = 0; i < fElimCount; ++i) {
        const double dInv = 1.0 / fvD[Z(i)];
        for (int a = fvRowStart[Z(i)]; a < fvRowStart[Z(i) + 1]; ++a) {
            const int ka = fvKeptOfRest[Z(fvCol[Z(a)])];
            if (ka < 0)
                continue;
            const double va = fvVal[Z(a)] * dInv;
            double* row = fvS.data() + Z(ka) * Z(m);
            for (int b = fvRowStart[Z(i)]; b <= a; ++b) {
                const int kb = fvKeptOfRest[Z(fvCol[Z(b)])];
                if (kb >= 0)
                    row[kb] -= va * fvVal[Z(b)];
            }
        }
    }

    // Cholesky factor of the first columns (the other random parameters, and the kept fixed
    // columns with withFixed), every row of S; the trailing block becomes the Schur complement
    // onto the remaining columns.
    const int factored = withFixed ? kept : fQRest;
    if (!FactorLeadingColumns(factored, logDet))
        return false;
    fLogDetRandom = logDet;

    if (!withFixed) {
        const int t = m - factored;
        fFixedSchur.assign(Z(t) * Z(t), 0.0);
        for (int i = 0; i < t; ++i)
            for (int k = 0; k <= i; ++k) {
                const double v = fvS[Z(factored + i) * Z(m) + Z(factored + k)];
                fFixedSchur[Z(i) * Z(t) + Z(k)] = v;
                fFixedSchur[Z(k) * Z(t) + Z(i)] = v;
            }
        KeepFactored(gDiagonal, keepFixed);
        return true;
    }

    // The solution: L' x = (the nu row of L), then the eliminated parameters.
    const int s = kept;
    fvRestSolution.assign(fvS.begin() + static_cast<std::ptrdiff_t>(Z(s) * Z(m)),
                          fvS.begin() + static_cast<std::ptrdiff_t>(Z(s) * Z(m) + Z(s)));
    for (int i = s - 1; i >= 0; --i) {
        const double* rowI = fvS.data() + Z(i) * Z(m);
        const double x = fvRestSolution[Z(i)] / rowI[i];
        fvRestSolution[Z(i)] = x;
        for (int k = 0; k < i; ++k)
            fvRestSolution[Z(k)] -= rowI[k] * x;
    }
    fvRandomSolution.assign(Z(fQ), 0.0);
    for (int j = 0; j < fQ; ++j) {
        const int r = fvRestOfZ[Z(j)];
        if (r >= 0)
            fvRandomSolution[Z(j)] = fvRestSolution[Z(r)];
    }
    const int nuRest = fNRest - 1;
    for (int i = 0; i < fElimCount; ++i) {
        double rhs = 0.0;
        double fitted = 0.0;
        for (int a = fvRowStart[Z(i)]; a < fvRowStart[Z(i) + 1]; ++a) {
            const int col = fvCol[Z(a)];
            if (col == nuRest) {
                rhs += fvVal[Z(a)];
                continue;
            }
            const int ka = fvKeptOfRest[Z(col)];
            if (ka >= 0)
                fitted += fvVal[Z(a)] * fvRestSolution[Z(ka)];
        }
        fvRandomSolution[Z(fElimFirst + i)] = (rhs - fitted) / fvD[Z(i)];
    }

    InvertLeading(s, fvInverse);
    KeepFactored(gDiagonal, keepFixed);
    return true;
}

void GLMMEliminatedMME::KeepFactored(const std::vector<double>& gDiagonal, const std::vector<char>& keepFixed) {
    fvFactoredG = gDiagonal;
    fvFactoredKeep = keepFixed;
    fvFactoredElimDiag = fvElimDiag;
    fvFactoredRestBlock = fvRestBlock;
    fvFactoredEntries = fvEntries;
    fbFactored = true;
}

bool GLMMEliminatedMME::SameEntries() const {
    if (fvEntries.size() != fvFactoredEntries.size())
        return false;
    for (std::size_t i = 0; i < fvEntries.size(); ++i) {
        const Entry& a = fvEntries[i];
        const Entry& b = fvFactoredEntries[i];
        if (a.row != b.row || a.col != b.col || !(a.value == b.value))
            return false;
    }
    return true;
}

bool GLMMEliminatedMME::FactorLeadingColumns(int factored, double& logDet) {
    const int m = fOrder + 1;
    const std::size_t ld = Z(m);
    const int lanes = densek::DenseLanes();
    double* s = fvS.data();
    // A pivot is judged against its entry of S before the elimination.
    fvPivotReference.resize(Z(factored));
    for (int j = 0; j < factored; ++j)
        fvPivotReference[Z(j)] = s[Z(j) * ld + Z(j)];
    for (int k0 = 0; k0 < factored; k0 += kFactorBlock) {
        const int k1 = std::min(factored, k0 + kFactorBlock);
        const int kb = k1 - k0;
        // The block's own columns, left-looking over the block (the earlier blocks are already
        // subtracted from these rows).
        for (int j = k0; j < k1; ++j) {
            double* rowJ = s + Z(j) * ld;
            double squares = 0.0;
            for (int t = k0; t < j; ++t)
                squares += rowJ[t] * rowJ[t];
            const double pivot = rowJ[j] - squares;
            if (!(pivot > kEliminationPivotFloor * fvPivotReference[Z(j)]) || !std::isfinite(pivot))
                return false;
            const double l = std::sqrt(pivot);
            rowJ[j] = l;
            if (j < fQRest)
                logDet += 2.0 * std::log(l);
            for (int i = j + 1; i < k1; ++i) {
                double* rowI = s + Z(i) * ld;
                double dot = 0.0;
                for (int t = k0; t < j; ++t)
                    dot += rowI[t] * rowJ[t];
                rowI[j] = (rowI[j] - dot) / l;
            }
        }
        const int below = m - k1;
        if (below == 0)
            continue;
        // The rows below the block at its columns, transposed (column t of the block a row of
        // the panel), solved with the block's triangle: L_B = S_B L_kk^-T.
        fvPanel.resize(Z(kb) * Z(below));
        double* panel = fvPanel.data();
        for (int r = 0; r < below; ++r) {
            const double* from = s + Z(k1 + r) * ld + Z(k0);
            for (int t = 0; t < kb; ++t)
                panel[Z(t) * Z(below) + Z(r)] = from[t];
        }
        for (int j = 0; j < kb; ++j) {
            const double* rowJ = s + Z(k0 + j) * ld + Z(k0);
            double* pj = panel + Z(j) * Z(below);
            for (int t = 0; t < j; ++t)
                densek::SubtractScaledInLanes(lanes, rowJ[t], panel + Z(t) * Z(below), pj, below);
            const double l = rowJ[j];
            for (int r = 0; r < below; ++r)
                pj[r] /= l;
        }
        for (int r = 0; r < below; ++r) {
            double* to = s + Z(k1 + r) * ld + Z(k0);
            for (int t = 0; t < kb; ++t)
                to[t] = panel[Z(t) * Z(below) + Z(r)];
        }
        // The trailing rows less the block's part: S_ij -= sum_t L_it L_jt, lower triangle.
        densek::ProductShape shape;
        shape.rows = below;
        shape.cols = below;
        shape.depth = kb;
        shape.aRow = 1;
        shape.aDepth = Z(below);
        shape.ldb = Z(below);
        shape.ldc = ld;
        shape.lower = true;
        densek::MultiplyInLanes(lanes, shape, panel, panel, s + Z(k1) * ld + Z(k1));
    }
    return true;
}

void GLMMEliminatedMME::InvertLeading(int n, std::vector<double>& inverse) {
    // The inverse of L L' over the first n positions as X'X with X = L^-1 (lower triangular,
    // row-major n x n, zero above the diagonal), formed a block of rows at a time:
    //   X_ij = (delta_ij - sum_{k < i} L_ik X_kj) / L_ii,
    // the terms of the earlier blocks' rows as one product, those of the block's own rows one
    // row at a time.
    const int m = fOrder + 1;
    const std::size_t ld = Z(m);
    const std::size_t nn = Z(n);
    const int lanes = densek::DenseLanes();
    const double* s = fvS.data();
    fvInverseFactorT.assign(nn * nn, 0.0);
    double* x = fvInverseFactorT.data();
    for (int i0 = 0; i0 < n; i0 += kFactorBlock) {
        const int i1 = std::min(n, i0 + kFactorBlock);
        for (int i = i0; i < i1; ++i)
            x[Z(i) * nn + Z(i)] = 1.0;
        if (i0 > 0) {
            densek::ProductShape shape;
            shape.rows = i1 - i0;
            shape.cols = i0;
            shape.depth = i0;
            shape.aRow = ld;
            shape.aDepth = 1;
            shape.ldb = nn;
            shape.ldc = nn;
            shape.zeros = densek::ProductZeros::kBelowColumn;
            densek::MultiplyInLanes(lanes, shape, s + Z(i0) * ld, x, x + Z(i0) * nn);
        }
        for (int i = i0; i < i1; ++i) {
            const double* rowI = s + Z(i) * ld;
            double* xi = x + Z(i) * nn;
            for (int k = i0; k < i; ++k)
                densek::SubtractScaledInLanes(lanes, rowI[k], x + Z(k) * nn, xi, k + 1);
            const double l = rowI[i];
            for (int j = 0; j <= i; ++j)
                xi[j] /= l;
        }
    }
    // (L L')^-1_ij = sum_{t >= max(i, j)} X_ti X_tj: the lower triangle a block of X's rows at a
    // time (rows t of a block reach only i, j <= t), then mirrored.
    inverse.assign(nn * nn, 0.0);
    for (int t0 = 0; t0 < n; t0 += kInverseDepthBlock) {
        const int t1 = std::min(n, t0 + kInverseDepthBlock);
        densek::ProductShape shape;
        shape.rows = t1;
        shape.cols = t1;
        shape.depth = t1 - t0;
        shape.aRow = 1;
        shape.aDepth = nn;
        shape.ldb = nn;
        shape.ldc = nn;
        shape.lower = true;
        shape.add = true;
        shape.zeros = densek::ProductZeros::kBelowRow;
        shape.zeroOffset = -t0;
        densek::MultiplyInLanes(lanes, shape, x + Z(t0) * nn, x + Z(t0) * nn, inverse.data());
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            inverse[Z(j) * nn + Z(i)] = inverse[Z(i) * nn + Z(j)];
    fvInverseFactorT.clear();
    fvInverseFactorT.shrink_to_fit();
}

bool GLMMEliminatedMME::RandomPrediction(const std::vector<double>& fixed, std::vector<double>& out) const {
    // C b = Z'R^-1 (nu - X beta), C = Z'R^-1Z + G^-1: with S's random part factored, the rows of
    // L at the fixed columns and nu hold L_Z^-1 times their columns of S.
    if (fbWithFixed || static_cast<int>(fixed.size()) != fP)
        return false;
    const int m = fOrder + 1;
    std::vector<double> x(Z(fQRest), 0.0);
    const double* nuRow = fvS.data() + Z(fOrder) * Z(m);
    for (int j = 0; j < fQRest; ++j)
        x[Z(j)] = nuRow[j];
    for (int c = 0; c < fP; ++c) {
        const int k = fvKeptOfRest[Z(fQRest + c)];
        if (k < 0 || fixed[Z(c)] == 0.0)
            continue;
        const double* row = fvS.data() + Z(k) * Z(m);
        for (int j = 0; j < fQRest; ++j)
            x[Z(j)] -= fixed[Z(c)] * row[j];
    }
    for (int i = fQRest - 1; i >= 0; --i) {
        const double* rowI = fvS.data() + Z(i) * Z(m);
        const double v = x[Z(i)] / rowI[i];
        x[Z(i)] = v;
        for (int k = 0; k < i; ++k)
            x[Z(k)] -= rowI[k] * v;
    }
    out.assign(Z(fQ), 0.0);
    for (int j = 0; j < fQ; ++j) {
        const int r = fvRestOfZ[Z(j)];
        if (r >= 0)
            out[Z(j)] = x[Z(r)];
    }
    const int nuRest = fNRest - 1;
    for (int i = 0; i < fElimCount; ++i) {
        double v = 0.0;
        for (int a = fvRowStart[Z(i)]; a < fvRowStart[Z(i) + 1]; ++a) {
            const int col = fvCol[Z(a)];
            if (col == nuRest)
                v += fvVal[Z(a)];
            else if (col < fQRest)
                v -= fvVal[Z(a)] * x[Z(col)];
            else if (fvKeptOfRest[Z(col)] >= 0)
                v -= fvVal[Z(a)] * fixed[Z(col - fQRest)];
        }
        out[Z(fElimFirst + i)] = v / fvD[Z(i)];
    }
    return true;
}

GLMMEliminatedLayout GLMMEliminatedMME::RandomLayout() const {
    // The eliminated rows over the other random parameters only.
    GLMMEliminatedLayout layout;
    layout.q = fQ;
    layout.elimFirst = fElimFirst;
    layout.elimCount = fElimCount;
    layout.qRest = fQRest;
    layout.restOfZ = fvRestOfZ;
    layout.rowStart.assign(Z(fElimCount) + 1, 0);
    for (int i = 0; i < fElimCount; ++i) {
        for (int a = fvRowStart[Z(i)]; a < fvRowStart[Z(i) + 1]; ++a) {
            if (fvCol[Z(a)] < fQRest) {
                layout.col.push_back(fvCol[Z(a)]);
                layout.val.push_back(fvVal[Z(a)]);
            }
        }
        layout.rowStart[Z(i) + 1] = static_cast<int>(layout.col.size());
    }
    return layout;
}

std::unique_ptr<GLMMEliminatedRandomInverse> GLMMEliminatedMME::MakeRandomInverse() {
    if (fbWithFixed || !fbFactored)
        return nullptr;
    std::vector<double> schurInverse;
    InvertLeading(fQRest, schurInverse);
    fLargestDenseOrder = std::max(fLargestDenseOrder, fQRest);
    return std::make_unique<GLMMEliminatedRandomInverse>(RandomLayout(), fvD, std::move(schurInverse));
}

std::unique_ptr<GLMMEliminatedCrossProducts> GLMMEliminatedMME::MakeCrossProducts(double scale) const {
    // The other random parameters' block of the records, both triangles.
    const int qr = fQRest;
    std::vector<double> block(Z(qr) * Z(qr), 0.0);
    for (int a = 0; a < qr; ++a)
        for (int b = 0; b <= a; ++b) {
            const double v = fvRestBlock[Z(a) * Z(fNRest) + Z(b)];
            block[Z(a) * Z(qr) + Z(b)] = v;
            block[Z(b) * Z(qr) + Z(a)] = v;
        }
    return std::make_unique<GLMMEliminatedCrossProducts>(RandomLayout(), fvElimDiag, std::move(block), scale);
}

bool GLMMEliminatedMME::FixedCrossProducts(double scale, ReVero_820::AkRectMatrix& zx, ReVero_820::AkSymMatrix& xx) const {
    // Z'R^-1X and X'R^-1X of the pass's records, times scale.
    const int qr = fQRest;
    if (!zx.Resize(fQ, fP) || !xx.SetNRows(fP, true))
        return false;
    zx.Clear();
    for (int j = 0; j < fQ; ++j) {
        const int r = fvRestOfZ[Z(j)];
        if (r < 0)
            continue;
        for (int c = 0; c < fP; ++c)
            zx.SetElem(j, c, scale * fvRestBlock[Z(qr + c) * Z(fNRest) + Z(r)]);
    }
    for (int i = 0; i < fElimCount; ++i)
        for (int a = fvRowStart[Z(i)]; a < fvRowStart[Z(i) + 1]; ++a) {
            const int col = fvCol[Z(a)];
            if (col >= qr && col < qr + fP)
                zx.SetElem(fElimFirst + i, col - qr, scale * fvVal[Z(a)]);
        }
    for (int c = 0; c < fP; ++c)
        for (int d = 0; d <= c; ++d)
            xx.SetElem(c, d, scale * fvRestBlock[Z(qr + c) * Z(fNRest) + Z(qr + d)]);
    return true;
}

void GLMMEliminatedMME::ApplyInverse(const std::vector<double>& xRandom, std::vector<double>& outRandom) {
    // T x = u with u = (u_E, u_rest, 0): x_rest = S^-1 (u_rest - N'D^-1 u_E), x_E = D^-1 (u_E - N x_rest).
    const int s = fOrder;
    fvWork.assign(Z(s), 0.0);
    for (int j = 0; j < fQ; ++j) {
        const int r = fvRestOfZ[Z(j)];
        if (r >= 0)
            fvWork[Z(r)] = xRandom[Z(j)];
    }
    for (int i = 0; i < fElimCount; ++i) {
        const double c = xRandom[Z(fElimFirst + i)] / fvD[Z(i)];
        if (c == 0.0)
            continue;
        for (int a = fvRowStart[Z(i)]; a < fvRowStart[Z(i) + 1]; ++a) {
            const int ka = fvKeptOfRest[Z(fvCol[Z(a)])];
            if (ka >= 0 && ka < s)
                fvWork[Z(ka)] -= fvVal[Z(a)] * c;
        }
    }
    fvWork2.assign(Z(s), 0.0);
    for (int i = 0; i < s; ++i)
        fvWork2[Z(i)] = UnrolledDot(fvInverse.data() + Z(i) * Z(s), fvWork.data(), s);
    outRandom.assign(Z(fQ), 0.0);
    for (int j = 0; j < fQ; ++j) {
        const int r = fvRestOfZ[Z(j)];
        if (r >= 0)
            outRandom[Z(j)] = fvWork2[Z(r)];
    }
    for (int i = 0; i < fElimCount; ++i) {
        double v = xRandom[Z(fElimFirst + i)];
        for (int a = fvRowStart[Z(i)]; a < fvRowStart[Z(i) + 1]; ++a) {
            const int ka = fvKeptOfRest[Z(fvCol[Z(a)])];
            if (ka >= 0 && ka < s)
                v -= fvVal[Z(a)] * fvWork2[Z(ka)];
        }
        outRandom[Z(fElimFirst + i)] = v / fvD[Z(i)];
    }
}

bool GLMMEliminatedMME::ComputeDerivativeParts(DerivativeParts& parts, bool withSecond) {
    const int s = fOrder;
    const int m = s + 1;
    if (!fbWithFixed || fvInverse.size() != Z(s) * Z(s))
        return false;
    if (fbPartsKept && (fbPartsWithSecond || !withSecond)) {
        parts = fKeptParts;
        return true;
    }
    const int nSpans = static_cast<int>(fvSpanFirst.size());
    const std::size_t kk = Z(nSpans) * Z(nSpans);
    parts.traceE.assign(Z(nSpans), 0.0);
    parts.frobE.assign(kk, 0.0);
    parts.bEb.assign(kk, 0.0);
    parts.bb.assign(Z(nSpans), 0.0);
    parts.count.assign(fvSpanCount.begin(), fvSpanCount.end());
    parts.yPy = fvS[Z(s) * Z(m) + Z(s)];

    // With m_i = n_i / d_i (the eliminated rows over the kept positions) and w_i = S^-1 m_i:
    //   tr E_EE = sum 1/d_i + m_i'w_i,
    //   ||E_EE||^2 = sum 1/d_i^2 + 2 m_i'w_i / d_i + sum_ij (w_i'm_j)^2,
    //   ||E_Ek||^2 = sum over the positions j of span k of sum_i (w_i)_j^2.
    // One w_i at a time: nothing of the order of the eliminated span times s is held.
    std::vector<double>& w = fvScaledRowTimesInverse;
    std::vector<double>& columnSquares = fvColumnSquares;
    columnSquares.assign(Z(s), 0.0);
    double traceEE = 0.0;
    double frobEE = 0.0;
    double cross = 0.0;
    double same = 0.0;
    for (int i = 0; i < fElimCount; ++i) {
        const double dInv = 1.0 / fvD[Z(i)];
        w.assign(Z(s), 0.0);
        for (int a = fvRowStart[Z(i)]; a < fvRowStart[Z(i) + 1]; ++a) {
            const int ka = fvKeptOfRest[Z(fvCol[Z(a)])];
            if (ka >= 0 && ka < s)
                AddScaledUnrolled(fvVal[Z(a)] * dInv, fvInverse.data() + Z(ka) * Z(s), w.data(), s);
        }
        double quad = 0.0;
        for (int a = fvRowStart[Z(i)]; a < fvRowStart[Z(i) + 1]; ++a) {
            const int ka = fvKeptOfRest[Z(fvCol[Z(a)])];
            if (ka >= 0 && ka < s)
                quad += fvVal[Z(a)] * dInv * w[Z(ka)];
        }
        traceEE += dInv + quad;
        frobEE += dInv * dInv + 2.0 * quad * dInv;
        if (!withSecond)
            continue;
        for (int j = 0; j < s; ++j)
            columnSquares[Z(j)] += w[Z(j)] * w[Z(j)];
        // (w_i'm_j)^2 over j <= i, the pairs of both orders counted twice.
        for (int j = 0; j <= i; ++j) {
            double v = 0.0;
            for (int a = fvRowStart[Z(j)]; a < fvRowStart[Z(j) + 1]; ++a) {
                const int ka = fvKeptOfRest[Z(fvCol[Z(a)])];
                if (ka >= 0 && ka < s)
                    v += fvVal[Z(a)] * w[Z(ka)];
            }
            v /= fvD[Z(j)];
            if (j == i)
                same += v * v;
            else
                cross += v * v;
        }
    }
    frobEE += same + 2.0 * cross;
    fLargestDenseOrder = std::max(fLargestDenseOrder, s);

    const int e = fEliminatedSpan;
    for (int k = 0; k < nSpans; ++k) {
        double bb = 0.0;
        for (int j = fvSpanFirst[Z(k)]; j < fvSpanFirst[Z(k)] + fvSpanCount[Z(k)]; ++j)
            bb += fvRandomSolution[Z(j)] * fvRandomSolution[Z(j)];
        parts.bb[Z(k)] = bb;
        if (k == e) {
            parts.traceE[Z(k)] = traceEE;
            parts.frobE[Z(k) * Z(nSpans) + Z(k)] = frobEE;
            continue;
        }
        const int first = fvRestOfZ[Z(fvSpanFirst[Z(k)])];
        const int count = fvSpanCount[Z(k)];
        double trace = 0.0;
        for (int j = first; j < first + count; ++j)
            trace += fvInverse[Z(j) * Z(s) + Z(j)];
        parts.traceE[Z(k)] = trace;
        if (!withSecond)
            continue;
        double withE = 0.0;
        for (int j = first; j < first + count; ++j)
            withE += columnSquares[Z(j)];
        parts.frobE[Z(k) * Z(nSpans) + Z(e)] = withE;
        parts.frobE[Z(e) * Z(nSpans) + Z(k)] = withE;
        for (int l = 0; l <= k; ++l) {
            if (l == e)
                continue;
            const int firstL = fvRestOfZ[Z(fvSpanFirst[Z(l)])];
            const int countL = fvSpanCount[Z(l)];
            double frob = 0.0;
            for (int i = first; i < first + count; ++i) {
                const double* row = fvInverse.data() + Z(i) * Z(s) + Z(firstL);
                frob += UnrolledDot(row, row, countL);
            }
            parts.frobE[Z(k) * Z(nSpans) + Z(l)] = frob;
            parts.frobE[Z(l) * Z(nSpans) + Z(k)] = frob;
        }
    }

    if (withSecond) {
        // b_k' E_kl b_l: E applied to b restricted to each span.
        std::vector<double> masked(Z(fQ), 0.0);
        std::vector<double> applied;
        for (int l = 0; l < nSpans; ++l) {
            std::fill(masked.begin(), masked.end(), 0.0);
            for (int j = fvSpanFirst[Z(l)]; j < fvSpanFirst[Z(l)] + fvSpanCount[Z(l)]; ++j)
                masked[Z(j)] = fvRandomSolution[Z(j)];
            ApplyInverse(masked, applied);
            for (int k = 0; k < nSpans; ++k) {
                double v = 0.0;
                for (int j = fvSpanFirst[Z(k)]; j < fvSpanFirst[Z(k)] + fvSpanCount[Z(k)]; ++j)
                    v += fvRandomSolution[Z(j)] * applied[Z(j)];
                parts.bEb[Z(k) * Z(nSpans) + Z(l)] = v;
            }
        }
    }
    fKeptParts = parts;
    fbPartsKept = true;
    fbPartsWithSecond = withSecond;
    return true;
}

} // namespace AkGLMM_800
