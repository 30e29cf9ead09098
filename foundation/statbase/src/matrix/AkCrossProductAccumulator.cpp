#include "statbase/matrix/AkCrossProductAccumulator.h"

#include <algorithm>
#include <cstddef>

namespace ReVero_820 {

namespace {

std::size_t U(int i) { return static_cast<std::size_t>(i); }

} // namespace

AkCrossProductAccumulator::AkCrossProductAccumulator(AkSymMatrix& target, int blockRows)
    : fTarget(target),
      fOrder(std::max(target.GetNRows(), 0)),
      fBlockRows(std::min(std::max(blockRows, 1), 1024)),
      fBufferedRows(0) {
    fvRowStart.assign(U(fBlockRows) + 1, 0);
    fvIndices.resize(U(fBlockRows) * U(fOrder));
    fvValues.resize(U(fBlockRows) * U(fOrder));
    fvWeights.resize(U(fBlockRows));
}

AkCrossProductAccumulator::~AkCrossProductAccumulator() { Flush(); }

bool AkCrossProductAccumulator::AddRow(const double* x, int n, double w) {
    if (n != fOrder || x == nullptr)
        return false;
    if (w == 0.0)
        return true;
    int t = fvRowStart[U(fBufferedRows)];
    for (int j = 0; j < n; ++j) {
        if (x[j] != 0.0) {
            fvIndices[U(t)] = j;
            fvValues[U(t)] = x[j];
            ++t;
        }
    }
    fvWeights[U(fBufferedRows)] = w;
    fvRowStart[U(++fBufferedRows)] = t;
    if (fBufferedRows == fBlockRows)
        Flush();
    return true;
}

bool AkCrossProductAccumulator::AddSparseRow(const int* idx, const double* val, int m, double w) {
    if (m < 0 || m > fOrder || (m > 0 && (idx == nullptr || val == nullptr)))
        return false;
    for (int t = 0; t < m; ++t) {
        if (idx[t] < 0 || idx[t] >= fOrder || (t > 0 && idx[t] <= idx[t - 1]))
            return false;
    }
    if (w == 0.0)
        return true;
    int t = fvRowStart[U(fBufferedRows)];
    for (int k = 0; k < m; ++k) {
        fvIndices[U(t)] = idx[k];
        fvValues[U(t)] = val[k];
        ++t;
    }
    fvWeights[U(fBufferedRows)] = w;
    fvRowStart[U(++fBufferedRows)] = t;
    if (fBufferedRows == fBlockRows)
        Flush();
    return true;
}

void AkCrossProductAccumulator::Flush() {
    double* p = fTarget.AsVector().data();
    for (int r = 0; r < fBufferedRows; ++r) {
        const int begin = fvRowStart[U(r)], end = fvRowStart[U(r) + 1];
        const double w = fvWeights[U(r)];
        for (int a = begin; a < end; ++a) {
            const double vw = fvValues[U(a)] * w;
            double* row = p + AkSymMatrix::PackedIndex(fvIndices[U(a)], 0);
            for (int b = begin; b <= a; ++b)
                row[fvIndices[U(b)]] += vw * fvValues[U(b)];
        }
    }
    fBufferedRows = 0;
    fvRowStart[0] = 0;
}

} // namespace ReVero_820
