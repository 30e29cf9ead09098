#ifndef TREECACHE_CHISQUARE_H
#define TREECACHE_CHISQUARE_H

namespace statcom_800 {

// One cell of a predictor-by-target table: the frequency-weighted count and the weighted count
// (frequency x case weight).
struct ChaidCell {
    double count;
    double weightedCount;
};

// Chi-square statistics of a table of nRows x nCols cells, row by row: rows 0 .. nRows - 2 are
// predictor categories, columns 0 .. nCols - 2 target categories; the last column holds the row
// totals, the last row the column totals and the last cell the grand total (filled by the
// caller). Besides the statistics with expected values from the margins, the case-weighted
// forms fit the expected frequencies iteratively: a weighted independence model (nominal
// target) and a row-effects model with target scores (ordinal target). The cells and scores are
// borrowed.
class ChiSquare {
public:
    ChiSquare(ChaidCell* cells, const double* scores, double eps, int maxIter, bool ordinal, int nRows, int nCols);

    double ComputePearsonChiSq();
    double ComputeLRChiSq();
    double ComputeWLMPSChiSqNominal();
    double ComputeWLMLRChiSqNominal();
    // The likelihood-ratio statistic of the row-effects model against weighted independence.
    double ComputeWLMChiSqOrdinal();

    // The chi-square distribution function at the statistic: 1 - ChiSquareTable::GetPValue.
    double ComputePearsonChiSqP();
    double ComputeLRChiSqP();
    double ComputeWLMPSChiSqNominalP();
    double ComputeWLMLRChiSqNominalP();
    double ComputeWLMChiSqOrdinalP();

    // Ordinal: nRows - 2; otherwise (J - 1)(nRows - 2) with J the target columns of nonzero
    // total. Also stored.
    int ComputeDF();
    int GetDF() const { return fDF; }

    // The statistics of the counts against expected values m (nRows x nCols, row by row), and
    // of m1 against m2.
    double ComputePearsonChiSq(const double* m) const;
    double ComputeLRChiSq(const double* m) const;
    double ComputeLRChiSq(const double* m1, const double* m2) const;

    // The steps of the fits. m, b and the factor arrays are laid out as the table (b and
    // m real rows only where noted).
    // m_ij = n_ij / c_ij (1 when c_ij is 0) with row and column sums.
    void SetupExpectedFrequencies(double* m) const;
    // m_ij = b_ij alpha_i beta_j with fresh row and column sums.
    void UpdateNominalF(double* m, const double* b, const double* alpha, const double* beta) const;
    // m_ij = b_ij alpha_i beta_j gamma_i^s_j with fresh row and column sums.
    void UpdateOrdinalF(double* m, const double* b, const double* alpha, const double* beta, const double* gamma,
                        const double* s) const;
    void UpdateGamma(const double* m, double* gamma, const double* s) const;
    // s_j = score_j - the weighted mean of the scores (column weights: the weighted counts of the
    // column totals); nothing for nCols < 2.
    void StandardizeScore(double* s) const;
    // The largest absolute change of a real cell between m and prev.
    double GetMaxDiff(const double* m, const double* prev) const;
    static double SetDoubleArrayConst(double* p, int n, double x);

private:
    double Count(int i, int j) const { return fpCells[i * fNCols + j].count; }
    void UpdateAlpha(const double* m, double* alpha) const;
    void UpdateBeta(const double* m, double* beta) const;
    // The fitted independence model into m (b from the start values).
    void FitNominal(double* m, double* b, double* prev, double* alpha, double* beta) const;

    double fEps;
    ChaidCell* fpCells;
    const double* fpScores;
    int fMaxIter;
    int fNRows;
    int fNCols;
    bool fOrdinal;
    int fDF = -1;
};

} // namespace statcom_800

#endif
