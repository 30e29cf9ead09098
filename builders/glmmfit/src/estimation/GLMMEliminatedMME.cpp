// The mixed-model equations with one random effect's diagonal block eliminated (see the header).
//
// Dense work is on S, of order s + 1 (s = the other random parameters and the kept fixed
// columns, nu last), in row-major square storage of which the lower triangle is used: the
// Cholesky factor is formed column by column, each entry the dot product of two contiguous row
// prefixes, and the inverse from the rows of L^-T, so that every inner loop runs over contiguous
// memory.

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

// Adds term to sum and the rounding error of that addition to rounding (two-sum), so that a sum
// and its rounding together hold the exact total of the terms.
inline void AddKeepingRounding(double& sum, double& rounding, double term) {
    const double total = sum + term;
    const double termPart = total - sum;
    rounding += (sum - (total - termPart)) + (term - termPart);
    sum = total;
}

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
    fvRestRounding.assign(Z(fNRest) * Z(fNRest), 0.0);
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
    // column repeated in the row counted as the square of its summed value. The rounding error
    // of each addition is kept (two-sum): near-collinear columns have cross products whose
    // differences are many digits below the sums, and the fixed-effect solution and the
    // criterion read those differences.
    for (int a = 0; a < n; ++a) {
        const int ra = fvRowRest[Z(a)];
        const double wa = weight * fvRowValue[Z(a)];
        double* row = fvRestBlock.data() + Z(ra) * Z(fNRest);
        double* rounding = fvRestRounding.data() + Z(ra) * Z(fNRest);
        for (int b = 0; b < n; ++b) {
            const int rb = fvRowRest[Z(b)];
            if (rb <= ra)
                AddKeepingRounding(row[rb], rounding[rb], wa * fvRowValue[Z(b)]);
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
    // The fixed columns' entries of S are what is left of X'R^-1X after the random parts are
    // taken out; near-collinear columns make their differences many digits below them, so that
    // S carries the rounding errors of its sums (those of the records' sums first) until the
    // Schur complement is formed.
    fvS.assign(Z(m) * Z(m), 0.0);
    fvSRounding.assign(Z(m) * Z(m), 0.0);
    for (int a = 0; a < fNRest; ++a) {
        const int ka = fvKeptOfRest[Z(a)];
        if (ka < 0)
            continue;
        const double* from = fvRestBlock.data() + Z(a) * Z(fNRest);
        const double* fromRounding = fvRestRounding.data() + Z(a) * Z(fNRest);
        double* to = fvS.data() + Z(ka) * Z(m);
        double* toRounding = fvSRounding.data() + Z(ka) * Z(m);
        for (int b = 0; b <= a; ++b) {
            const int kb = fvKeptOfRest[Z(b)];
            if (kb >= 0) {
                to[kb] += from[b];
                toRounding[kb] += fromRounding[b];
            }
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
            double* rounding = fvSRounding.data() + Z(ka) * Z(m);
            for (int b = fvRowStart[Z(i)]; b <= a; ++b) {
                const int kb = fvKeptOfRest[Z(fvCol[Z(b)])];
                if (kb >= 0)
                    AddKeepingRounding(row[kb], rounding[kb], -va * fvVal[Z(b)]);
            }
        }
    }
    const int factored = withFixed ? kept : fQRest;
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < std::min(i + 1, factored); ++k)
            fvS[Z(i) * Z(m) + Z(k)] += fvSRounding[Z(i) * Z(m) + Z(k)];

    // Cholesky factor of the first columns (the other random parameters, and the kept fixed
    // columns with withFixed), every row of S, left-looking; the trailing block becomes the
    // Schur complement onto the remaining columns.
    for (int j = 0; j < factored; ++j) {
        double* rowJ = fvS.data() + Z(j) * Z(m);
        const double reference = rowJ[j];
        const double pivot = reference - UnrolledDot(rowJ, rowJ, j);
        if (!(pivot > kEliminationPivotFloor * reference) || !std::isfinite(pivot))
            return false;
        const double l = std::sqrt(pivot);
        rowJ[j] = l;
        if (j < fQRest)
            logDet += 2.0 * std::log(l);
        for (int i = j + 1; i < m; ++i) {
            double* rowI = fvS.data() + Z(i) * Z(m);
            rowI[j] = (rowI[j] - UnrolledDot(rowI, rowJ, j)) / l;
        }
    }
    for (int i = factored; i < m; ++i) {
        double* rowI = fvS.data() + Z(i) * Z(m);
        double* rounding = fvSRounding.data() + Z(i) * Z(m);
        for (int k = factored; k <= i; ++k) {
            const double* rowK = fvS.data() + Z(k) * Z(m);
            for (int t = 0; t < factored; ++t)
                AddKeepingRounding(rowI[k], rounding[k], -rowI[t] * rowK[t]);
            // The entry becomes the rounded total, its rounding what the total lacks of it.
            const double total = rowI[k];
            rowI[k] = 0.0;
            const double part = rounding[k];
            rounding[k] = 0.0;
            AddKeepingRounding(rowI[k], rounding[k], total);
            AddKeepingRounding(rowI[k], rounding[k], part);
        }
    }
    fLogDetRandom = logDet;

    if (!withFixed) {
        const int t = m - factored;
        fFixedSchur.assign(Z(t) * Z(t), 0.0);
        fFixedSchurRounding.assign(Z(t) * Z(t), 0.0);
        for (int i = 0; i < t; ++i)
            for (int k = 0; k <= i; ++k) {
                const std::size_t at = Z(factored + i) * Z(m) + Z(factored + k);
                fFixedSchur[Z(i) * Z(t) + Z(k)] = fvS[at];
                fFixedSchur[Z(k) * Z(t) + Z(i)] = fvS[at];
                fFixedSchurRounding[Z(i) * Z(t) + Z(k)] = fvSRounding[at];
                fFixedSchurRounding[Z(k) * Z(t) + Z(i)] = fvSRounding[at];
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

void GLMMEliminatedMME::InvertLeading(int n, std::vector<double>& inverse) {
    // The inverse of L L' over the first n positions from U = L^-T: row j of U is column j of
    // L^-1, then (L L')^-1_ij = U_i . U_j over the positions from max(i, j).
    const int m = fOrder + 1;
    fvInverseFactorT.assign(Z(n) * Z(n), 0.0);
    for (int j = 0; j < n; ++j) {
        double* u = fvInverseFactorT.data() + Z(j) * Z(n);
        u[j] = 1.0 / fvS[Z(j) * Z(m) + Z(j)];
        for (int i = j + 1; i < n; ++i) {
            const double* rowI = fvS.data() + Z(i) * Z(m);
            u[i] = -UnrolledDot(rowI + j, u + j, i - j) / rowI[i];
        }
    }
    inverse.assign(Z(n) * Z(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double* ui = fvInverseFactorT.data() + Z(i) * Z(n);
        for (int j = 0; j <= i; ++j) {
            const double* uj = fvInverseFactorT.data() + Z(j) * Z(n);
            const double v = UnrolledDot(ui + i, uj + i, n - i);
            inverse[Z(i) * Z(n) + Z(j)] = v;
            inverse[Z(j) * Z(n) + Z(i)] = v;
        }
    }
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

double GLMMEliminatedMME::RestSum(int a, int b) const {
    const std::size_t at = Z(a) * Z(fNRest) + Z(b);
    return fvRestBlock[at] + fvRestRounding[at];
}

std::unique_ptr<GLMMEliminatedCrossProducts> GLMMEliminatedMME::MakeCrossProducts(double scale) const {
    // The other random parameters' block of the records, both triangles.
    const int qr = fQRest;
    std::vector<double> block(Z(qr) * Z(qr), 0.0);
    for (int a = 0; a < qr; ++a)
        for (int b = 0; b <= a; ++b) {
            const double v = RestSum(a, b);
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
            zx.SetElem(j, c, scale * RestSum(qr + c, r));
    }
    for (int i = 0; i < fElimCount; ++i)
        for (int a = fvRowStart[Z(i)]; a < fvRowStart[Z(i) + 1]; ++a) {
            const int col = fvCol[Z(a)];
            if (col >= qr && col < qr + fP)
                zx.SetElem(fElimFirst + i, col - qr, scale * fvVal[Z(a)]);
        }
    for (int c = 0; c < fP; ++c)
        for (int d = 0; d <= c; ++d)
            xx.SetElem(c, d, scale * RestSum(qr + c, qr + d));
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
