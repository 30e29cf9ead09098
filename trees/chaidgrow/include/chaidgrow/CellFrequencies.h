#ifndef CHAIDGROW_CELLFREQUENCIES_H
#define CHAIDGROW_CELLFREQUENCIES_H

#include <vector>

#include "chaidgrow/ChaidContingencyTable.h"

namespace chaid_800 {

// A dense table of D x P doubles stored column by column, cell (i, j) at j * D + i: rows are
// target values and the last row the column totals, columns are predictor categories and the
// last column the row totals; the last cell is the grand total.
class LightContingencyTable {
public:
    LightContingencyTable(int d, int p, double init) : fD(d), fP(p), fCells(static_cast<size_t>(d) * p, init) {}
    virtual ~LightContingencyTable() = default;

    double GetCellValue(int i, int j) const { return fCells[static_cast<size_t>(j) * fD + i]; }
    double& operator()(int i, int j) { return fCells[static_cast<size_t>(j) * fD + i]; }
    double operator()(int i, int j) const { return GetCellValue(i, j); }
    void SetCellValue(int i, int j, double x) { (*this)(i, j) = x; }
    double GetDepMarginalTotal(int i) const { return GetCellValue(i, fP - 1); }
    void SetDepMarginalTotal(int i, double x) { (*this)(i, fP - 1) = x; }
    double GetPredMarginalTotal(int j) const { return GetCellValue(fD - 1, j); }
    void SetPredMarginalTotal(int j, double x) { (*this)(fD - 1, j) = x; }
    double GetMarginalTotal() const { return GetCellValue(fD - 1, fP - 1); }
    void SetMarginalTotal(double x) { (*this)(fD - 1, fP - 1) = x; }
    int GetDependentSize() const { return fD; }
    int GetPredictorSize() const { return fP; }
    const double* GetData() const { return fCells.data(); }

protected:
    int fD;
    int fP;
    std::vector<double> fCells;
};

// One cell: the frequency-weighted count f and the frequency x case-weighted count w.
struct FreqCell {
    double f;
    double w;
};

// The cell table of the listed categories, D = target values + 1 rows (ascending) by
// P = |list| + 1 columns, column by column, with row and column totals (corner 0).
std::vector<FreqCell> CreateFreqCellTable(const ContingencyTable& freqTable, const ContingencyTable& weightTable,
                                          const std::vector<int>& list, int& d, int& p);

// Fits expected frequencies on a cell table: under independence with per-cell weights
// (m_ij = c_ij a_i b_j) or under the row-effects model (m_ij = c_ij a_i b_j g_j^s_i), with base
// weights c_ij = f_ij / w_ij (1 where w_ij = 0). Stops once the largest change of an interior
// cell over an iteration is at most eps, and after maxIter + 1 iterations in any case.
class ExpCellFreqEngine {
public:
    ExpCellFreqEngine(const FreqCell* cells, int p, int d, double eps, int maxIter)
        : fpCells(cells), fP(p), fD(d), fEps(eps), fMaxIter(maxIter) {}

    // D x P doubles in the cell table's layout: fitted interior cells and both totals, corner 0.
    std::vector<double> ComputeIndepModel() const;
    // scores: indexed by the target class code of each row (codes[i] is row i's code). Scores
    // are centred on their mean weighted by the rows' totals of w. An exponent reaching 709
    // ends the fit with the table as it then stands.
    std::vector<double> ComputeRowEffectsModel(const std::vector<double>& scores, const std::vector<int>& codes) const;

    void SetupExpectedFrequencies(std::vector<double>& c) const;
    double GetMaxDiff(const std::vector<double>& m, const std::vector<double>& prev) const;

private:
    void SumTotals(std::vector<double>& m) const;
    // Recomputes the interior cells from the parameters (gamma and s null for independence)
    // and sums the totals; false when an exponent reached 709 (the rest of that row is 0).
    bool UpdateTable(std::vector<double>& m, const std::vector<double>& c, const std::vector<double>& alpha,
                     const std::vector<double>& beta, const std::vector<double>* gamma,
                     const std::vector<double>* s) const;
    void ColumnStep(const std::vector<double>& m, std::vector<double>& beta) const;
    void RowStep(const std::vector<double>& m, std::vector<double>& alpha) const;

    const FreqCell* fpCells;
    int fP;
    int fD;
    double fEps;
    int fMaxIter;
};

// The weighted independence table of the listed categories.
class IndependenceCellFreq : public LightContingencyTable {
public:
    IndependenceCellFreq(const ContingencyTable& freqTable, const ContingencyTable& weightTable,
                         const std::vector<int>& list, int maxIter, double eps);
};

// The row-effects table of the listed categories; scores indexed by target class code.
class RowEffectsCellFreq : public LightContingencyTable {
public:
    RowEffectsCellFreq(const ContingencyTable& freqTable, const ContingencyTable& weightTable,
                       const std::vector<int>& list, const std::vector<double>& scores, int maxIter, double eps);
};

// Sets the n doubles to x and answers x.
double ResetArray(double* values, unsigned long n, double x);

} // namespace chaid_800

#endif
