/*
 * Fits expected cell counts to a table of target values by predictor categories, under weighted
 * independence or a row-effects model. The two table classes at the end build the observed cells,
 * run the engine over them and copy the fitted values into themselves. The engine rescales column
 * and row factors in turn, rebuilding the table after each step, until no cell moves by more than
 * the tolerance or the passes run out. Tables are flat, one predictor category after another, with
 * the margins in the last row and column.
 */
#include "chaidgrow/CellFrequencies.h"

#include <algorithm>
#include <cmath>

namespace chaid_800 {

namespace {

// An exponent of the row-effects update at or above this overflows.
constexpr double kMaxExponent = 709.0;

} // namespace

// d and p are outputs and count the margin. With 3 target values and 2 categories, d = 4 and p =
// 3: the total of category 1 is at 1 * 4 + 3 = 7, the total of target value 2 at 2 * 4 + 2 = 10,
// and corner 11 stays 0.
std::vector<FreqCell> CreateFreqCellTable(const ContingencyTable& freqTable, const ContingencyTable& weightTable,
                                          const std::vector<int>& list, int& d, int& p) {
    const std::vector<int> deps = freqTable.GetDependentValues(nullptr);
    d = static_cast<int>(deps.size()) + 1;
    p = static_cast<int>(list.size()) + 1;
    std::vector<FreqCell> cells(static_cast<size_t>(d) * p, FreqCell{0.0, 0.0});
    for (int j = 0; j < p - 1; ++j)
        for (int i = 0; i < d - 1; ++i) {
            const FreqCell c{freqTable.GetCellValue(deps[i], list[j]), weightTable.GetCellValue(deps[i], list[j])};
            cells[static_cast<size_t>(j) * d + i] = c;
            FreqCell& col = cells[static_cast<size_t>(j) * d + d - 1];
            FreqCell& row = cells[static_cast<size_t>(p - 1) * d + i];
            col.f += c.f;
            col.w += c.w;
            row.f += c.f;
            row.w += c.w;
        }
    return cells;
}

double ResetArray(double* values, unsigned long n, double x) {
    std::fill(values, values + n, x);
    return x;
}

// ColumnStep and RowStep divide by these margins, so they must be rebuilt whenever inner cells
// change.
void ExpCellFreqEngine::SumTotals(std::vector<double>& m) const {
    const int d = fD, p = fP;
    for (int i = 0; i < d; ++i) m[static_cast<size_t>(p - 1) * d + i] = 0.0;
    for (int j = 0; j < p - 1; ++j) {
        double col = 0.0;
        for (int i = 0; i < d - 1; ++i) {
            const double v = m[static_cast<size_t>(j) * d + i];
            col += v;
            m[static_cast<size_t>(p - 1) * d + i] += v;
        }
        m[static_cast<size_t>(j) * d + d - 1] = col;
    }
    m[static_cast<size_t>(p) * d - 1] = 0.0;  // the corner stays 0
}

void ExpCellFreqEngine::SetupExpectedFrequencies(std::vector<double>& c) const {
    c.assign(static_cast<size_t>(fD) * fP, 0.0);
    for (int j = 0; j < fP - 1; ++j)
        for (int i = 0; i < fD - 1; ++i) {
            // The factor is the inverse of the cell's mean case weight: f = 10 and w = 20 give
            // 0.5. A cell without weight gets 1, so the fit can still expect a count there.
            const FreqCell& cell = fpCells[static_cast<size_t>(j) * fD + i];
            c[static_cast<size_t>(j) * fD + i] = cell.w != 0.0 ? cell.f / cell.w : 1.0;
        }
    SumTotals(c);
}

// The change is absolute, not relative to the cell's size, and the margins are left out.
double ExpCellFreqEngine::GetMaxDiff(const std::vector<double>& m, const std::vector<double>& prev) const {
    double diff = 0.0;
    for (int j = 0; j < fP - 1; ++j)
        for (int i = 0; i < fD - 1; ++i) {
            const size_t k = static_cast<size_t>(j) * fD + i;
            diff = std::max(diff, std::fabs(m[k] - prev[k]));
        }
    return diff;
}

void ExpCellFreqEngine::ColumnStep(const std::vector<double>& m, std::vector<double>& beta) const {
    // Columns are categories that occur in the node: their totals are positive.
    for (int j = 0; j < fP - 1; ++j)
        beta[j] *= fpCells[static_cast<size_t>(j) * fD + fD - 1].f / m[static_cast<size_t>(j) * fD + fD - 1];
}

// Matches the row totals to the observed ones, which generally disturbs the column totals again;
// hence the iteration.
void ExpCellFreqEngine::RowStep(const std::vector<double>& m, std::vector<double>& alpha) const {
    for (int i = 0; i < fD - 1; ++i) {
        const double total = m[static_cast<size_t>(fP - 1) * fD + i];
        // A row with an observed total of 0 gets alpha 0 and then a fitted total of 0, so the next
        // pass would divide 0 by 0 without this test.
        if (total != 0.0) alpha[i] *= fpCells[static_cast<size_t>(fP - 1) * fD + i].f / total;
    }
}

bool ExpCellFreqEngine::UpdateTable(std::vector<double>& m, const std::vector<double>& c,
                                    const std::vector<double>& alpha, const std::vector<double>& beta,
                                    const std::vector<double>* gamma, const std::vector<double>* s) const {
    // Both models evaluate m_ij = exp(log a_i + log b_j [+ s_i log g_j] + log c_ij) alike, so that
    // equal scores (g_j = 1) give the independence fit to the last bit.
    bool ok = true;
    for (int i = 0; i < fD - 1; ++i) {
        bool rowOverflow = false;
        for (int j = 0; j < fP - 1; ++j) {
            const size_t k = static_cast<size_t>(j) * fD + i;
            // Zero factors are handled before their logarithm is taken. After an overflow the rest
            // of the row is zeroed too, while its earlier cells keep their values.
            if (rowOverflow || c[k] == 0.0 || alpha[i] == 0.0 || beta[j] == 0.0) {
                m[k] = 0.0;
                continue;
            }
            double e = std::log(alpha[i]) + std::log(beta[j]);
            if (gamma != nullptr) e += (*s)[i] * std::log((*gamma)[j]);
            e += std::log(c[k]);
            // Only the row-effects fit ends at an overflowing exponent; the independence fit is
            // the plain product of its factors.
            if (gamma != nullptr && e >= kMaxExponent) {
                rowOverflow = true;
                ok = false;
                m[k] = 0.0;
                continue;
            }
            m[k] = std::exp(e);
        }
    }
    SumTotals(m);
    return ok;
}

// With all c equal to 1, row totals 40 and 60 and column totals 30 and 70, the column step gives
// beta 15 and 35, the row step alpha 0.8 and 1.2, and the cells become 12, 28, 18 and 42. The
// second pass changes nothing and ends the loop.
std::vector<double> ExpCellFreqEngine::ComputeIndepModel() const {
    std::vector<double> c, m, prev;
    SetupExpectedFrequencies(c);
    // The start table is the model with all factors at 1, and it brings the margins that the first
    // ColumnStep reads.
    m = c;
    std::vector<double> alpha(std::max(fD - 1, 0), 1.0), beta(std::max(fP - 1, 0), 1.0);
    for (int iter = 0; iter <= fMaxIter; ++iter) {
        prev = m;
        ColumnStep(m, beta);
        UpdateTable(m, c, alpha, beta, nullptr, nullptr);
        RowStep(m, alpha);
        UpdateTable(m, c, alpha, beta, nullptr, nullptr);
        if (GetMaxDiff(m, prev) <= fEps) break;
    }
    return m;
}

std::vector<double> ExpCellFreqEngine::ComputeRowEffectsModel(const std::vector<double>& scores,
                                                              const std::vector<int>& codes) const {
    std::vector<double> c, m, prev;
    SetupExpectedFrequencies(c);
    m = c;
    const int rows = std::max(fD - 1, 0), cols = std::max(fP - 1, 0);
    // Row i takes the score of its own class code.
    std::vector<double> s(rows, 0.0);
    double sw = 0.0, sws = 0.0;
    for (int i = 0; i < rows; ++i) {
        const int code = i < static_cast<int>(codes.size()) ? codes[i] : -1;
        // A class code outside the score vector takes score 0 before centring.
        s[i] = code >= 0 && code < static_cast<int>(scores.size()) ? scores[code] : 0.0;
        const double w = fpCells[static_cast<size_t>(fP - 1) * fD + i].w;
        sw += w;
        sws += w * s[i];
    }
    // Scores are centred on their mean weighted by the row totals of w: scores 1, 2, 3 with
    // weights 10, 20, 10 become -1, 0, 1.
    const double mean = sw != 0.0 ? sws / sw : 0.0;
    for (double& v : s) v -= mean;

    std::vector<double> alpha(rows, 1.0), beta(cols, 1.0), gamma(cols, 1.0);
    auto update = [&]() { return UpdateTable(m, c, alpha, beta, &gamma, &s); };
    for (int iter = 0; iter <= fMaxIter; ++iter) {
        prev = m;
        ColumnStep(m, beta);
        // An overflowing update ends the fit at once, and the table it left, zeros included, is
        // the result.
        if (!update()) break;
        RowStep(m, alpha);
        if (!update()) break;
        // One Newton-like step per column: R is the score-weighted gap between observed and fitted
        // counts, S the matching curvature. R = -10 with S = 50 multiplies gamma by 0.8.
        for (int j = 0; j < cols; ++j) {
            double S = 0.0, R = 0.0;
            for (int i = 0; i < rows; ++i) {
                const size_t k = static_cast<size_t>(j) * fD + i;
                S += s[i] * s[i] * m[k];
                R += (fpCells[k].f - m[k]) * s[i];
            }
            double factor = 1.0;
            if (S > 0.0) {
                factor = 1.0 + R / S;
                // Gamma must stay positive because UpdateTable takes its logarithm. R = -60 with S
                // = 50 would give -0.2, so that column keeps its gamma for this pass; the negated
                // test also catches NaN.
                if (!(factor > 0.0)) factor = 1.0;
            }
            gamma[j] *= factor;
        }
        if (!update()) break;
        if (GetMaxDiff(m, prev) <= fEps) break;
    }
    return m;
}

namespace {

void Fill(LightContingencyTable& t, const std::vector<double>& m) {
    for (int j = 0; j < t.GetPredictorSize(); ++j)
        for (int i = 0; i < t.GetDependentSize(); ++i) t(i, j) = m[static_cast<size_t>(j) * t.GetDependentSize() + i];
}

// The base class is sized before the cells exist, so this must give the same count as d in
// CreateFreqCellTable, or Fill would index with the wrong stride.
int Rows(const ContingencyTable& t) { return static_cast<int>(t.GetDependentValues(nullptr).size()) + 1; }

} // namespace

IndependenceCellFreq::IndependenceCellFreq(const ContingencyTable& freqTable, const ContingencyTable& weightTable,
                                           const std::vector<int>& list, int maxIter, double eps)
    : LightContingencyTable(Rows(freqTable), static_cast<int>(list.size()) + 1, 0.0) {
    int d = 0, p = 0;
    const std::vector<FreqCell> cells = CreateFreqCellTable(freqTable, weightTable, list, d, p);
    // The engine takes p before d and eps before maxIter.
    Fill(*this, ExpCellFreqEngine(cells.data(), p, d, eps, maxIter).ComputeIndepModel());
}

RowEffectsCellFreq::RowEffectsCellFreq(const ContingencyTable& freqTable, const ContingencyTable& weightTable,
                                       const std::vector<int>& list, const std::vector<double>& scores, int maxIter,
                                       double eps)
    : LightContingencyTable(Rows(freqTable), static_cast<int>(list.size()) + 1, 0.0) {
    int d = 0, p = 0;
    const std::vector<FreqCell> cells = CreateFreqCellTable(freqTable, weightTable, list, d, p);
    // The same call orders the rows in CreateFreqCellTable, so codes[i] belongs to row i.
    const std::vector<int> codes = freqTable.GetDependentValues(nullptr);
    Fill(*this, ExpCellFreqEngine(cells.data(), p, d, eps, maxIter).ComputeRowEffectsModel(scores, codes));
}

} // namespace chaid_800
