/*
 * Computes chi-square statistics and their significance for a table whose last row and column hold
 * the totals, so 3 groups by 2 categories means nRows 4 and nCols 3. The plain statistics compare
 * counts with those expected from the margins; the weighted ones first fit a model by repeated
 * scaling. The fitting steps share flat row-major arrays of the same shape, and a rebuild of the
 * fitted table refreshes its margins, which the next scaling step reads.
 */
#include "treecache/ChiSquare.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "treecache/ChiSquareTable.h"

namespace statcom_800 {

// Keeps the pointers without copying what they point to, so the cells and scores must outlive this
// object.
ChiSquare::ChiSquare(ChaidCell* cells, const double* scores, double eps, int maxIter, bool ordinal, int nRows,
                     int nCols)
    : fEps(eps), fpCells(cells), fpScores(scores), fMaxIter(maxIter), fNRows(nRows), fNCols(nCols),
      fOrdinal(ordinal) {}

// An inner cell adds (n - e)^2 / e, where e is row total * column total / grand total. Rows 10 20
// and 20 10 give e = 15 throughout and 4 * 25 / 15 = 6.67.
double ChiSquare::ComputePearsonChiSq() {
    if (fNRows < 2) return 0.0;
    const int lr = fNRows - 1, lc = fNCols - 1;
    const double total = Count(lr, lc);
    double chi = 0.0;
    for (int i = 0; i < lr; ++i)
        for (int j = 0; j < lc; ++j) {
            const double n = Count(i, j);
            const double e = Count(i, lc) * Count(lr, j) / total;
            // An empty row or column makes n and e both 0, and this test keeps 0 / 0 out of the
            // sum.
            if (n != e) chi += (n - e) * (n - e) / e;
        }
    return chi;
}

double ChiSquare::ComputeLRChiSq() {
    if (fNCols < 2) return 0.0;
    const int lr = fNRows - 1, lc = fNCols - 1;
    const double total = Count(lr, lc);
    double chi = 0.0;
    for (int i = 0; i < lr; ++i)
        for (int j = 0; j < lc; ++j) {
            const double n = Count(i, j);
            const double e = Count(i, lc) * Count(lr, j) / total;
            // A zero count is skipped because 0 times the logarithm of 0 would be NaN; its limit
            // is 0. Rows 10 20 and 20 10 end at 6.80.
            if (n != e && n != 0.0) chi += n * std::log(n / e);
        }
    return 2.0 * chi;
}

double ChiSquare::ComputePearsonChiSq(const double* m) const {
    double chi = 0.0;
    for (int i = 0; i < fNRows - 1; ++i)
        for (int j = 0; j < fNCols - 1; ++j) {
            const double n = Count(i, j), e = m[i * fNCols + j];
            if (e != n && e != 0.0) chi += (n - e) * (n - e) / e;
        }
    return chi;
}

double ChiSquare::ComputeLRChiSq(const double* m) const {
    double chi = 0.0;
    for (int i = 0; i < fNRows - 1; ++i)
        for (int j = 0; j < fNCols - 1; ++j) {
            const double n = Count(i, j), e = m[i * fNCols + j];
            if (e != n && n != 0.0) chi += n * std::log(n / e);
        }
    return 2.0 * chi;
}

double ChiSquare::ComputeLRChiSq(const double* m1, const double* m2) const {
    double chi = 0.0;
    for (int i = 0; i < fNRows - 1; ++i)
        for (int j = 0; j < fNCols - 1; ++j) {
            const double a = m1[i * fNCols + j], b = m2[i * fNCols + j];
            if (a != b && a != 0.0 && b != 0.0) chi += a * std::log(a / b);
        }
    return 2.0 * chi;
}

// The total row is part of fNRows, so fNRows - 2 is the number of groups less one. Three groups
// and three categories give 2 * 2 = 4, or 2 when one category is empty; the ordinal case gives 2
// either way.
int ChiSquare::ComputeDF() {
    if (fOrdinal) {
        fDF = fNRows - 2;
    } else {
        int used = 0;
        for (int j = 0; j < fNCols - 1; ++j)
            if (Count(fNRows - 1, j) != 0.0) ++used;
        fDF = (used - 1) * (fNRows - 2);
    }
    return fDF;
}

double ChiSquare::SetDoubleArrayConst(double* p, int n, double x) {
    std::fill(p, p + std::max(n, 0), x);
    return x;
}

namespace {

// Row sums into the last column, column sums into the last row, the grand total into the corner.
void FillMargins(double* m, int nRows, int nCols) {
    const int lr = nRows - 1, lc = nCols - 1;
    // The total row is accumulated below, so what the previous pass left there must be cleared
    // first.
    std::fill(m + lr * nCols, m + nRows * nCols, 0.0);
    for (int i = 0; i < lr; ++i) {
        double row = 0.0;
        for (int j = 0; j < lc; ++j) {
            row += m[i * nCols + j];
            m[lr * nCols + j] += m[i * nCols + j];
        }
        m[i * nCols + lc] = row;
        m[lr * nCols + lc] += row;
    }
}

} // namespace

// Starts a cell at the inverse of its mean weight: a count of 10 with a weighted count of 25 gives
// 0.4. A cell without weight starts at 1.
void ChiSquare::SetupExpectedFrequencies(double* m) const {
    for (int i = 0; i < fNRows - 1; ++i)
        for (int j = 0; j < fNCols - 1; ++j) {
            const ChaidCell& c = fpCells[i * fNCols + j];
            m[i * fNCols + j] = c.weightedCount == 0.0 ? 1.0 : c.count / c.weightedCount;
        }
    FillMargins(m, fNRows, fNCols);
}

// Rebuilds from the start table b, not from the current m, because alpha and beta already hold the
// product of the earlier corrections.
void ChiSquare::UpdateNominalF(double* m, const double* b, const double* alpha, const double* beta) const {
    for (int i = 0; i < fNRows - 1; ++i)
        for (int j = 0; j < fNCols - 1; ++j) m[i * fNCols + j] = b[i * fNCols + j] * alpha[i] * beta[j];
    FillMargins(m, fNRows, fNCols);
}

void ChiSquare::UpdateOrdinalF(double* m, const double* b, const double* alpha, const double* beta,
                               const double* gamma, const double* s) const {
    for (int i = 0; i < fNRows - 1; ++i)
        for (int j = 0; j < fNCols - 1; ++j)
            m[i * fNCols + j] = b[i * fNCols + j] * alpha[i] * beta[j] * std::pow(gamma[i], s[j]);
    FillMargins(m, fNRows, fNCols);
}

// Multiplies a row's gamma by 1 + sum of s (n - e) / sum of s^2 e, which is 1 once the
// score-weighted counts match the fit. With s = -1, 1, counts 10, 20 and fitted 15, 15 the factor
// is 1 + 10 / 30 = 1.33.
void ChiSquare::UpdateGamma(const double* m, double* gamma, const double* s) const {
    for (int i = 0; i < fNRows - 1; ++i) {
        double a = 0.0, b = 0.0;
        for (int j = 0; j < fNCols - 1; ++j) {
            const double e = m[i * fNCols + j];
            a += s[j] * (Count(i, j) - e);
            b += s[j] * s[j] * e;
        }
        double factor = 1.0;
        // A step that would make gamma zero or negative is dropped, since UpdateOrdinalF raises
        // gamma to powers that can be fractional or negative.
        if (b > 0.0 && a / b + 1.0 > 0.0) factor = a / b + 1.0;
        gamma[i] *= factor;
    }
}

// Centres the scores on their weighted mean without rescaling them. Scores 1, 2, 3 with column
// weights 10, 10, 20 have mean 2.25 and become -1.25, -0.25, 0.75. The total weight must not be 0.
void ChiSquare::StandardizeScore(double* s) const {
    if (fNCols < 2) return;
    const int lr = fNRows - 1;
    double sw = 0.0, sws = 0.0;
    for (int j = 0; j < fNCols - 1; ++j) {
        const double w = fpCells[lr * fNCols + j].weightedCount;
        sw += w;
        sws += w * fpScores[j];
    }
    const double mean = sws / sw;
    for (int j = 0; j < fNCols - 1; ++j) s[j] = fpScores[j] - mean;
}

double ChiSquare::GetMaxDiff(const double* m, const double* prev) const {
    double d = 0.0;
    for (int i = 0; i < fNRows - 1; ++i)
        for (int j = 0; j < fNCols - 1; ++j) d = std::max(d, std::fabs(m[i * fNCols + j] - prev[i * fNCols + j]));
    return d;
}

// Scales a row's factor so that its fitted total meets the observed one: 30 observed against 20
// fitted multiplies alpha by 1.5. The margins of m must be current.
void ChiSquare::UpdateAlpha(const double* m, double* alpha) const {
    const int lc = fNCols - 1;
    // A row whose fitted total is 0 keeps its factor (its counts are all 0 as well).
    for (int i = 0; i < fNRows - 1; ++i)
        if (m[i * fNCols + lc] != 0.0) alpha[i] *= Count(i, lc) / m[i * fNCols + lc];
}

void ChiSquare::UpdateBeta(const double* m, double* beta) const {
    const int lr = fNRows - 1;
    for (int j = 0; j < fNCols - 1; ++j)
        if (m[lr * fNCols + j] != 0.0) beta[j] *= Count(lr, j) / m[lr * fNCols + j];
}

// Fits independence by iterative proportional fitting, rows first and then columns, with m rebuilt
// after each half so that the next one sees current margins. On return m holds the fit.
void ChiSquare::FitNominal(double* m, double* b, double* prev, double* alpha, double* beta) const {
    const int size = fNRows * fNCols;
    SetupExpectedFrequencies(m);
    std::copy(m, m + size, b);
    SetDoubleArrayConst(alpha, fNRows - 1, 1.0);
    SetDoubleArrayConst(beta, fNCols - 1, 1.0);
    for (int k = 1;; ++k) {
        std::copy(m, m + size, prev);
        UpdateAlpha(m, alpha);
        UpdateNominalF(m, b, alpha, beta);
        UpdateBeta(m, beta);
        UpdateNominalF(m, b, alpha, beta);
        // The limit is tested after the work, so an fMaxIter of 100 allows 101 passes. Stopping at
        // the limit is not reported to the caller.
        if (GetMaxDiff(m, prev) <= fEps || k > fMaxIter) break;
    }
}

double ChiSquare::ComputeWLMPSChiSqNominal() {
    const size_t size = static_cast<size_t>(fNRows) * fNCols;
    std::vector<double> m(size), b(size), prev(size), alpha(fNRows), beta(fNCols);
    FitNominal(m.data(), b.data(), prev.data(), alpha.data(), beta.data());
    return ComputePearsonChiSq(m.data());
}

double ChiSquare::ComputeWLMLRChiSqNominal() {
    const size_t size = static_cast<size_t>(fNRows) * fNCols;
    std::vector<double> m(size), b(size), prev(size), alpha(fNRows), beta(fNCols);
    FitNominal(m.data(), b.data(), prev.data(), alpha.data(), beta.data());
    return ComputeLRChiSq(m.data());
}

// Fits a model with a row effect gamma on the centred scores, then the independence model, and
// returns the likelihood-ratio distance between the two fits.
double ChiSquare::ComputeWLMChiSqOrdinal() {
    const size_t size = static_cast<size_t>(fNRows) * fNCols;
    std::vector<double> m(size), b(size), prev(size), alpha(fNRows), beta(fNCols), gamma(fNRows), s(fNCols);
    StandardizeScore(s.data());
    SetupExpectedFrequencies(m.data());
    std::copy(m.begin(), m.end(), b.begin());
    SetDoubleArrayConst(alpha.data(), fNRows - 1, 1.0);
    SetDoubleArrayConst(beta.data(), fNCols - 1, 1.0);
    SetDoubleArrayConst(gamma.data(), fNRows - 1, 1.0);
    for (int k = 1;; ++k) {
        std::copy(m.begin(), m.end(), prev.begin());
        UpdateAlpha(m.data(), alpha.data());
        UpdateOrdinalF(m.data(), b.data(), alpha.data(), beta.data(), gamma.data(), s.data());
        UpdateBeta(m.data(), beta.data());
        UpdateOrdinalF(m.data(), b.data(), alpha.data(), beta.data(), gamma.data(), s.data());
        UpdateGamma(m.data(), gamma.data(), s.data());
        UpdateOrdinalF(m.data(), b.data(), alpha.data(), beta.data(), gamma.data(), s.data());
        if (GetMaxDiff(m.data(), prev.data()) <= fEps || k > fMaxIter) break;
    }
    std::vector<double> independent(size);
    // FitNominal resets b, prev, alpha and beta, so they can be reused as scratch; m must stay
    // untouched, as it holds the ordinal fit.
    FitNominal(independent.data(), b.data(), prev.data(), alpha.data(), beta.data());
    return ComputeLRChiSq(m.data(), independent.data());
}

// ComputeDF follows fOrdinal and not the statistic asked for, so an object built as ordinal uses
// groups less one here too.
double ChiSquare::ComputePearsonChiSqP() { return 1.0 - ChiSquareTable::GetPValue(ComputePearsonChiSq(), ComputeDF()); }

double ChiSquare::ComputeLRChiSqP() { return 1.0 - ChiSquareTable::GetPValue(ComputeLRChiSq(), ComputeDF()); }

double ChiSquare::ComputeWLMPSChiSqNominalP() {
    return 1.0 - ChiSquareTable::GetPValue(ComputeWLMPSChiSqNominal(), ComputeDF());
}

double ChiSquare::ComputeWLMLRChiSqNominalP() {
    return 1.0 - ChiSquareTable::GetPValue(ComputeWLMLRChiSqNominal(), ComputeDF());
}

double ChiSquare::ComputeWLMChiSqOrdinalP() {
    return 1.0 - ChiSquareTable::GetPValue(ComputeWLMChiSqOrdinal(), ComputeDF());
}

} // namespace statcom_800
