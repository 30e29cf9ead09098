#include "statbase/stats/AkMeansXProducts.h"

#include "statbase/core/AkDisplay.h"

#include <cstddef>

namespace ReVero_820 {

AkMeansXProducts::AkMeansXProducts()
    : AkMeansXProdData(), fFreqWeight(true), fRegrWeight(false), fOnePassTotal(0.0), fOnePassRaw(0, true) {}

AkMeansXProducts::AkMeansXProducts(int n, bool intercept, bool freqWeight, bool regrWeight)
    : AkMeansXProdData(n, intercept), fFreqWeight(freqWeight), fRegrWeight(regrWeight), fOnePassTotal(0.0),
      fOnePassRaw(0, true) {}

int AkMeansXProducts::RowsUsed(const AkRectMatrix& block, int nRows) const {
    const int rows = block.GetNRows();
    return (nRows >= 1 && nRows < rows) ? nRows : rows;
}

double AkMeansXProducts::CaseWeight(const double* row) const {
    const double* w = row + fNVars;
    switch (NWeightCols()) {
    case 2:
        return w[0] * w[1];
    case 1:
        return w[0];
    default:
        return 1.0;
    }
}

bool AkMeansXProducts::Compute(const AkRectMatrix& block, int nRows) {
    const int n = fNVars;
    const int k = NWeightCols();
    if (block.GetNCols() != n + k)
        return false;
    Clear();
    const int r = RowsUsed(block, nRows);
    if (r <= 0)
        return true;

    double w = 0.0;
    if (k > 0) {
        for (int t = 0; t < r; ++t)
            w += CaseWeight(block.GetRowPtr(t));
    } else {
        w = static_cast<double>(r);
    }
    // Rows whose weights do not add up to a positive total hold no statistics.
    if (!(w > 0.0))
        return true;

    // First pass: the means. A variable that is constant over the rows keeps its value
    // exactly instead of the rounded quotient.
    const double* first = block.GetRowPtr(0);
    for (int i = 0; i < n; ++i) {
        const double x0 = first[i];
        double sum = 0.0;
        if (k > 0) {
            bool differs = false;
            for (int t = 0; t < r; ++t) {
                const double* row = block.GetRowPtr(t);
                sum += CaseWeight(row) * row[i];
                differs = differs || row[i] != x0;
            }
            fvMeans[i] = (r >= 2 && differs) ? sum / w : x0;
        } else {
            double repeated = 0.0;
            for (int t = 0; t < r; ++t) {
                sum += block.GetRowPtr(t)[i];
                repeated += x0;
            }
            fvMeans[i] = sum == repeated ? x0 : sum / static_cast<double>(r);
        }
    }

    // Second pass: the cross-products.
    const double* m = fvMeans.data();
    double* s = fXProds.AsVector().data();
    for (int t = 0; t < r; ++t) {
        const double* row = block.GetRowPtr(t);
        const double wt = k > 0 ? CaseWeight(row) : 1.0;
        std::size_t pos = 0;
        for (int i = 0; i < n; ++i) {
            if (fIntercept) {
                const double di = wt * (row[i] - m[i]);
                for (int j = 0; j <= i; ++j)
                    s[pos + j] += di * (row[j] - m[j]);
            } else {
                const double di = wt * row[i];
                for (int j = 0; j <= i; ++j)
                    s[pos + j] += di * row[j];
            }
            pos += static_cast<std::size_t>(i) + 1;
        }
    }
    fW = w;
    return true;
}

bool AkMeansXProducts::Update(const AkRectMatrix& block, int nRows) {
    if (!(fW > 0.0))
        return Compute(block, nRows);
    if (block.GetNCols() != fNVars + NWeightCols())
        return false;
    const AkMeansXProdData previous(*this);
    if (!Compute(block, nRows))
        return false;
    return Merge(previous);
}

void AkMeansXProducts::StartUpdateOnePass() {
    fOnePassTotal = 0.0;
    fvOnePassSums.assign(static_cast<std::size_t>(fNVars), 0.0);
    if (fOnePassRaw.GetNRows() == fNVars)
        fOnePassRaw.Clear();
    else
        fOnePassRaw.SetNRows(fNVars, true);
}

bool AkMeansXProducts::UpdateOnePass(const AkRectMatrix& block, int nRows) {
    const int n = fNVars;
    const int k = NWeightCols();
    if (block.GetNCols() != n + k)
        return false;
    // Start over on an empty total, and when the number of variables changed since the start.
    if (fOnePassTotal == 0.0 || fvOnePassSums.size() != static_cast<std::size_t>(n) ||
        fOnePassRaw.GetNRows() != n)
        StartUpdateOnePass();
    const int r = RowsUsed(block, nRows);
    double* sums = fvOnePassSums.data();
    double* raw = fOnePassRaw.AsVector().data();
    if (k == 0)
        fOnePassTotal += static_cast<double>(r > 0 ? r : 0);
    for (int t = 0; t < r; ++t) {
        const double* row = block.GetRowPtr(t);
        double w = 1.0;
        if (k > 0) {
            w = CaseWeight(row);
            fOnePassTotal += w;
        }
        std::size_t pos = 0;
        for (int p = 0; p < n; ++p) {
            const double o = k > 0 ? w * row[p] : row[p];
            sums[p] += o;
            for (int q = 0; q <= p; ++q)
                raw[pos + q] += row[q] * o;
            pos += static_cast<std::size_t>(p) + 1;
        }
    }
    return true;
}

void AkMeansXProducts::FinishUpdateOnePass() {
    const int n = fNVars;
    if (!(fOnePassTotal > 0.0) || fvOnePassSums.size() != static_cast<std::size_t>(n) ||
        fOnePassRaw.GetNRows() != n) {
        Clear();
        return;
    }
    fW = fOnePassTotal;
    fvMeans.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        fvMeans[i] = fvOnePassSums[i] / fOnePassTotal;
    if (fXProds.GetNRows() != n)
        fXProds.SetNRows(n, true);
    double* s = fXProds.AsVector().data();
    const double* raw = fOnePassRaw.AsVectorConst().data();
    std::size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        for (int p = 0; p <= i; ++p)
            s[pos + p] = raw[pos + p] - fvOnePassSums[p] * fvMeans[i];
        pos += static_cast<std::size_t>(i) + 1;
    }
}

void AkMeansXProducts::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkMeansXProducts display start");
    AkMeansXProdData::Display();
    DisplayB("Frequency weight indicator", fFreqWeight);
    DisplayB("Regression weight indicator", fRegrWeight);
    DisplayD("Weighted number of cases accumulated by UpdateOnePass", fOnePassTotal);
    DisplayDV("Weighted sums accumulated by UpdateOnePass", fvOnePassSums, false);
    DisplayDVTR("Weighted sums of products accumulated by UpdateOnePass", fOnePassRaw.AsVectorConst(),
                fOnePassRaw.GetNRows());
    DisplayText(1, "AkMeansXProducts display end");
}

} // namespace ReVero_820
