#ifndef STATBASE_AKMEANSXPRODUCTS_H
#define STATBASE_AKMEANSXPRODUCTS_H

#include "statbase/stats/AkMeansXProdData.h"
#include "statbase/matrix/AkRectMatrix.h"

#include <vector>

namespace ReVero_820 {

// Block-wise means and cross-products. A block is a dense matrix whose rows are cases: its
// first n columns are the variables and the next k columns (k = the number of weight
// indicators set) the frequency weight and then the regression weight. A row's case weight
// is the product of its weight columns, or 1 when k = 0.
//
// Beside the provisional statistics of the base it keeps the state of a one-pass form (raw
// weighted sums and sums of products) that reaches the base statistics only through
// FinishUpdateOnePass.
class AkMeansXProducts : public AkMeansXProdData {
public:
    // n 0, intercept, frequency weight column, no regression weight column.
    AkMeansXProducts();
    AkMeansXProducts(int n, bool intercept, bool freqWeight, bool regrWeight);

    // The statistics of the first nRows rows of the block (every row when nRows < 1 or
    // nRows exceeds the block), means by two passes. False, with nothing changed, when the
    // block does not have exactly n + k columns. Rows whose weights sum to a total that is
    // not above 0 leave the accumulator empty.
    bool Compute(const AkRectMatrix& block, int nRows);
    // Adds a block: Compute on an empty accumulator, otherwise the block's statistics pooled
    // with the current ones.
    bool Update(const AkRectMatrix& block, int nRows);
    // Callers bracket a series of Update calls with these; they do nothing.
    void StartUpdate() {}
    void FinishUpdate() {}

    // One-pass form: raw sums, no provisional means.
    void StartUpdateOnePass();
    bool UpdateOnePass(const AkRectMatrix& block, int nRows);
    // W, means and cross-products centred about the means (whatever the intercept
    // indicator) from the raw sums; an empty accumulator when the total is not above 0.
    void FinishUpdateOnePass();

    bool HasFreqWeight() const { return fFreqWeight; }
    bool HasRegrWeight() const { return fRegrWeight; }

    void Display() const override;

private:
    int NWeightCols() const { return (fFreqWeight ? 1 : 0) + (fRegrWeight ? 1 : 0); }
    int RowsUsed(const AkRectMatrix& block, int nRows) const;
    double CaseWeight(const double* row) const;

    bool fFreqWeight;
    bool fRegrWeight;
    double fOnePassTotal;
    std::vector<double> fvOnePassSums;
    AkSymMatrix fOnePassRaw;
};

} // namespace ReVero_820

#endif
