// Buffered cross-product accumulation. A block of rows is applied in three parts:
//  - the columns that are non-zero in at least half of the block's rows ("dense") are
//    gathered into a panel of four-column groups, and every pair of groups gets one 4 x 4
//    tile of sums over the block's rows (the weight applied to one side), kept in registers
//    and added to the target once;
//  - every other non-zero column ("sparse": a factor level's indicator, say) meets the dense
//    columns through its own few rows: four sums per dense group, again added once;
//  - pairs of sparse entries of one row are added straight to the target, as the record's
//    own rank-one update would.
// Rows given densely are kept dense (no per-column work when they are added); rows given
// sparsely are kept as their entries. A block holds rows of one form.
// Every term is a product of one weighted value and one plain value, as in the rank-one update;
// what differs is the order of the additions (and, for a sparse column against a dense one,
// which of the two values carries the weight).

#include "statbase/matrix/AkCrossProductAccumulator.h"

#include "matrix/AkPanelKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ReVero_820 {

namespace {

using Index = std::ptrdiff_t;

using panel::kGroup;
using panel::Pair;
using panel::RoundUpToGroup;
using panel::Tile;

std::size_t U(int i) { return static_cast<std::size_t>(i); }

// c[i] = sum over the m entries (row[e], val[e]) of val[e] b[4 row[e] + i].
void GroupSums(const int* row, const double* val, int m, const double* b, double* c) {
    double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;
    for (int e = 0; e < m; ++e) {
        const double* bt = b + static_cast<Index>(row[e]) * kGroup;
        const double v = val[e];
        c0 += v * bt[0];
        c1 += v * bt[1];
        c2 += v * bt[2];
        c3 += v * bt[3];
    }
    c[0] = c0, c[1] = c1, c[2] = c2, c[3] = c3;
}

} // namespace

AkCrossProductAccumulator::AkCrossProductAccumulator(AkSymMatrix& target, int blockRows)
    : fTarget(target),
      fOrder(std::max(target.GetNRows(), 0)),
      fBlockRows(std::min(std::max(blockRows, 1), 1024)),
      fBufferedRows(0),
      fDenseRows(false) {
    const std::size_t cells = U(fBlockRows) * U(fOrder);
    const std::size_t padded = U(RoundUpToGroup(fOrder));
    fvRowStart.assign(U(fBlockRows) + 1, 0);
    fvIndices.resize(cells);
    fvValues.resize(cells);
    fvWeights.resize(U(fBlockRows));
    fvCount.assign(U(fOrder), 0);
    fvSlot.resize(U(fOrder));
    fvDenseCols.resize(padded);
    fvDenseRowStart.resize(padded);
    fvSparseCols.resize(U(fOrder));
    fvSparseStart.resize(U(fOrder) + 1);
    fvRowSparseIdx.resize(U(fOrder));
    fvRowSparseVal.resize(U(fOrder));
}

AkCrossProductAccumulator::~AkCrossProductAccumulator() { Flush(); }

bool AkCrossProductAccumulator::AddRow(const double* x, int n, double w) {
    if (n != fOrder || x == nullptr)
        return false;
    if (w == 0.0)
        return true;
    // Dense rows are kept as they come, row t at t n; a block holds rows of one form only.
    if (fBufferedRows > 0 && !fDenseRows)
        Flush();
    fDenseRows = true;
    std::copy(x, x + n, fvValues.begin() + static_cast<Index>(fBufferedRows) * n);
    fvWeights[U(fBufferedRows)] = w;
    if (++fBufferedRows == fBlockRows)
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
    if (fBufferedRows > 0 && fDenseRows)
        Flush();
    fDenseRows = false;
    const int t = fvRowStart[U(fBufferedRows)];
    std::copy(idx, idx + m, fvIndices.begin() + t);
    std::copy(val, val + m, fvValues.begin() + t);
    for (int k = 0; k < m; ++k)
        ++fvCount[U(idx[k])];
    fvWeights[U(fBufferedRows)] = w;
    fvRowStart[U(++fBufferedRows)] = t + m;
    if (fBufferedRows == fBlockRows)
        Flush();
    return true;
}

void AkCrossProductAccumulator::Flush() {
    if (fBufferedRows > 0)
        ApplyBlock();
    fBufferedRows = 0;
    fvRowStart[0] = 0;
}

void AkCrossProductAccumulator::ApplyBlock() {
    const int k = fBufferedRows;
    const int* idx = fvIndices.data();
    const double* val = fvValues.data();
    const double* weight = fvWeights.data();
    const int* rowStart = fvRowStart.data();
    int* count = fvCount.data();
    double* p = fTarget.AsVector().data();

    // A column non-zero in at least half of the block's rows goes into the panel; the others
    // that are non-zero somewhere get lists of their entries, and a list's write position is
    // kept in the column's count. Sparse rows were counted as they came and their lists are
    // packed by those counts. Dense rows are counted here on every fourth row (which column
    // goes where changes the speed only), every column outside the panel is a candidate, and
    // each candidate's list has room for the whole block.
    const bool denseRows = fDenseRows;
    int sampled = k;
    if (denseRows) {
        sampled = 0;
        for (int t = 0; t < k; t += 4, ++sampled) {
            const double* x = val + static_cast<Index>(t) * fOrder;
            for (int j = 0; j < fOrder; ++j)
                count[j] += x[j] != 0.0 ? 1 : 0;
        }
    }
    int* denseCols = fvDenseCols.data();
    int* sparseCols = fvSparseCols.data();
    int* sparseStart = fvSparseStart.data();
    int nd = 0, ns = 0, listed = 0;
    for (int j = 0; j < fOrder; ++j) {
        const int c = count[j];
        if (c == 0 && !denseRows)
            continue;
        if (2 * c >= sampled && c > 0) {
            denseCols[nd++] = j;
        } else {
            sparseCols[ns] = j;
            sparseStart[ns++] = listed;
            count[j] = listed;
            listed += denseRows ? k : c;
        }
    }
    sparseStart[ns] = listed;
    const int groups = RoundUpToGroup(nd) / kGroup;
    for (int d = nd; d < groups * kGroup; ++d)
        denseCols[d] = -1;
    // A dense column's slot is its place in the panel's first row, a sparse column's is -1.
    Index* slot = fvSlot.data();
    Index* denseRowStart = fvDenseRowStart.data();
    for (int d = 0; d < nd; ++d) {
        denseRowStart[d] = static_cast<Index>(AkSymMatrix::PackedIndex(denseCols[d], 0));
        slot[denseCols[d]] = static_cast<Index>(d / kGroup) * k * kGroup + d % kGroup;
    }
    for (int s = 0; s < ns; ++s)
        slot[sparseCols[s]] = -1;

    // The panels and the entry lists grow to the largest block seen, so that an accumulator
    // over very sparse rows keeps them small; they are never allocated per row.
    const std::size_t panelSize = U(groups) * U(k) * kGroup;
    if (fvPanel.size() < panelSize) {
        fvPanel.resize(panelSize);
        fvPanelPairs.resize(2 * panelSize);
    }
    if (fvSparseRow.size() < U(listed)) {
        fvSparseRow.resize(U(listed));
        fvSparseVal.resize(U(listed));
    }

    // Gather: the dense entries into the panels, the sparse ones into their column lists, and
    // each row's pairs of sparse entries straight into the target.
    double* panel = fvPanel.data();
    double* pairs = fvPanelPairs.data();
    if (denseRows) {
        // Every row writes every dense column; only the padding of the last group stays zero.
        for (int d = nd; d < groups * kGroup; ++d)
            for (int t = 0; t < k; ++t) {
                const Index at = static_cast<Index>(d / kGroup) * k * kGroup + static_cast<Index>(t) * kGroup +
                                 d % kGroup;
                panel[at] = 0.0;
                pairs[2 * at] = 0.0;
                pairs[2 * at + 1] = 0.0;
            }
    } else {
        std::fill(panel, panel + panelSize, 0.0);
        std::fill(pairs, pairs + 2 * panelSize, 0.0);
    }
    int* sparseRow = fvSparseRow.data();
    double* sparseVal = fvSparseVal.data();
    int* rowIdx = fvRowSparseIdx.data();
    double* rowVal = fvRowSparseVal.data();
    auto toPanel = [panel, pairs](Index at, double v, double w) {
        panel[at] = w * v;
        const Pair twice = {v, v};
        std::memcpy(pairs + 2 * at, &twice, sizeof twice);
    };
    auto addSparsePairs = [p, rowIdx, rowVal](int m, double w) {
        for (int a = 0; a < m; ++a) {
            const double wa = w * rowVal[a];
            double* row = p + AkSymMatrix::PackedIndex(rowIdx[a], 0);
            for (int b = 0; b <= a; ++b)
                row[rowIdx[b]] += wa * rowVal[b];
        }
    };
    for (int t = 0; t < k; ++t) {
        const double w = weight[t];
        int m = 0;
        if (denseRows) {
            const double* x = val + static_cast<Index>(t) * fOrder;
            for (int d = 0; d < nd; ++d)
                toPanel(slot[denseCols[d]] + static_cast<Index>(t) * kGroup, x[denseCols[d]], w);
            // The candidates' non-zero entries, without a branch on each candidate.
            for (int s = 0; s < ns; ++s) {
                const int j = sparseCols[s];
                const double v = x[j];
                rowIdx[m] = j;
                rowVal[m] = v;
                m += v != 0.0 ? 1 : 0;
            }
            for (int a = 0; a < m; ++a) {
                const int at = count[rowIdx[a]]++;
                sparseRow[at] = t;
                sparseVal[at] = rowVal[a];
            }
        } else {
            for (int e = rowStart[t]; e < rowStart[t + 1]; ++e) {
                const int j = idx[e];
                const double v = val[e];
                const Index s = slot[j];
                if (s >= 0) {
                    toPanel(s + static_cast<Index>(t) * kGroup, v, w);
                } else {
                    const int at = count[j]++;
                    sparseRow[at] = t;
                    sparseVal[at] = v;
                    rowIdx[m] = j;
                    rowVal[m++] = v;
                }
            }
        }
        addSparsePairs(m, w);
    }

    // Dense with dense: the lower triangle of tiles; in a diagonal tile only the pairs on or
    // below the diagonal, and never the padding.
    double c[kGroup * kGroup];
    for (int ga = 0; ga < groups; ++ga) {
        const double* a = panel + static_cast<Index>(ga) * k * kGroup;
        for (int gb = 0; gb <= ga; ++gb) {
            Tile(a, pairs + static_cast<Index>(gb) * k * 2 * kGroup, k, c);
            for (int i = 0; i < kGroup; ++i) {
                const int ca = denseCols[ga * kGroup + i];
                if (ca < 0)
                    break;
                double* row = p + denseRowStart[ga * kGroup + i];
                for (int j = 0; j < kGroup; ++j) {
                    const int cb = denseCols[gb * kGroup + j];
                    if (cb < 0 || cb > ca)
                        break;
                    row[cb] += c[i * kGroup + j];
                }
            }
        }
    }

    // Sparse with dense: each sparse column's rows against every dense group.
    for (int s = 0; s < ns; ++s) {
        const int j = sparseCols[s];
        const int begin = sparseStart[s], m = count[j] - begin;
        if (m == 0)
            continue;
        double* rowJ = p + AkSymMatrix::PackedIndex(j, 0);
        for (int g = 0; g < groups; ++g) {
            GroupSums(sparseRow + begin, sparseVal + begin, m, panel + static_cast<Index>(g) * k * kGroup, c);
            for (int i = 0; i < kGroup; ++i) {
                const int d = denseCols[g * kGroup + i];
                if (d < 0)
                    break;
                if (d < j)
                    rowJ[d] += c[i];
                else
                    p[denseRowStart[g * kGroup + i] + j] += c[i];
            }
        }
    }

    for (int s = 0; s < ns; ++s)
        count[sparseCols[s]] = 0;
    for (int d = 0; d < nd; ++d)
        count[denseCols[d]] = 0;
}

} // namespace ReVero_820
