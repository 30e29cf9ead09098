/*
 * Accumulates weighted means, variances and covariances for every pair of variables, each pair
 * with its own weight and statistics. Update adds an observation to the pair's batch sums, and
 * once fNAccum observations are in, IncrStats folds the batch into the totals and clears it.
 * Finish folds whatever is still pending, so it belongs before GetCorr, which reads only the
 * folded values. Merge combines two accumulators with the same number of variables. All tables are
 * packed triangles addressed by the one index that PairIndex computes.
 */
#include "statbase/stats/AkAccumXProdPair.h"

#include "stats/AkMergeList.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

// The order must match the Table values, because Display prints label t above fTables[t].
const char* const kTableLabels[AkAccumXProdPair::kNTables] = {
    "The matrix of counts of accumulations",
    "The matrix of accumulated numbers of cases",
    "The matrix of accumulated sums of first variable",
    "The matrix of accumulated sums of second variable",
    "The matrix of accumulated sums of squares of first variable",
    "The matrix of accumulated sums of squares of second variable",
    "The matrix of accumulated sums of cross-products",
    "The matrix of total numbers of cases",
    "The matrix of means of first variable",
    "The matrix of means of second variable",
    "The matrix of variances of first variable",
    "The matrix of variances of second variable",
    "The matrix of covariances",
};

} // namespace

// An accumulation count below 1 becomes 1, so that each update tries to fold at once.
AkAccumXProdPair::AkAccumXProdPair(int n, int accumulations)
    : fNVars(0), fNAccum(accumulations > 0 ? accumulations : 1), fNPairs(0) {
    SizeTables(n);
}

void AkAccumXProdPair::SizeTables(int n) {
    fNVars = n > 0 ? n : 0;
    // Pairs of a variable with itself are not stored, so n variables need a triangle of n - 1
    // rows: 4 variables give 3 rows and 6 pairs. With fewer than 2 variables there are no pairs.
    int order = fNVars >= 2 ? fNVars - 1 : 0;
    // Pair indices are ints: more pairs than that, or tables that cannot be allocated,
    // leave an accumulator without variables.
    if (AkSymMatrix::PackedSize(order) > static_cast<std::size_t>(INT_MAX)) {
        fNVars = 0;
        order = 0;
    }
    bool ok = true;
    for (AkSymMatrix& t : fTables)
        ok = t.SetNRows(order, true) && ok;
    if (!ok) {
        fNVars = 0;
        order = 0;
        for (AkSymMatrix& t : fTables)
            t.SetNRows(0, true);
    }
    fNPairs = static_cast<int>(AkSymMatrix::PackedSize(order));
}

int AkAccumXProdPair::PairIndex(int i, int j) const {
    // The first variable must have the larger number; equal or swapped indices give -1.
    if (j < 0 || i <= j || i >= fNVars)
        return -1;
    // Row i starts after the i * (i - 1) / 2 pairs of the rows before it, so (3, 1) gives 3 + 1 =
    // 4. The 64-bit product avoids int overflow.
    return static_cast<int>(static_cast<int64_t>(i) * (static_cast<int64_t>(i) - 1) / 2 + j);
}

void AkAccumXProdPair::SetNAccum(int accumulations) {
    if (accumulations > 0)
        fNAccum = accumulations;
}

bool AkAccumXProdPair::Update(int i, double x, int j, double y, double w) {
    const int k = PairIndex(i, j);
    return k >= 0 && Update(k, x, y, w);
}

bool AkAccumXProdPair::Update(int k, double x, double y, double w) {
    if (k < 0 || k >= fNPairs)
        return false;
    const double wx = w * x;
    const double wy = w * y;
    At(kBatchCount, k) += 1.0;
    At(kBatchWeight, k) += w;
    At(kBatchSumX, k) += wx;
    At(kBatchSumY, k) += wy;
    At(kBatchSumXX, k) += wx * x;
    At(kBatchSumYY, k) += wy * y;
    At(kBatchSumXY, k) += wx * y;
    // While the batch is not full the result is true. The update that fills it returns the result
    // of IncrStats, which is false while the total weight is 1 or less.
    if (At(kBatchCount, k) < static_cast<double>(fNAccum))
        return true;
    return IncrStats(k);
}

bool AkAccumXProdPair::IncrStats(int k) {
    if (k < 0 || k >= fNPairs)
        return false;
    const double w = At(kTotalWeight, k);
    const double wb = At(kBatchWeight, k);
    const double wNew = w + wb;
    // The divisor below is wNew - 1, so nothing is folded until the weight exceeds 1; the batch
    // then stays pending and grows with later updates. With no pending weight, the result tells
    // whether the pair already has statistics. The negated tests also catch NaN.
    if (!(wNew > 1.0) || !(wb > 0.0))
        return wNew > 1.0;
    const double mx = At(kMeanX, k);
    const double my = At(kMeanY, k);
    const double mxNew = (w * mx + At(kBatchSumX, k)) / wNew;
    const double myNew = (w * my + At(kBatchSumY, k)) / wNew;
    const double d = wNew - 1.0;
    // (w - 1) * variance + w * mean² restores the old raw sum of squares, to which the batch is
    // added. For an empty pair given 1 and 3 with weight 1, the sums are 4 and 10, the mean 2 and
    // the variance (10 - 2 * 4) / 1 = 2.
    At(kVarX, k) = ((w - 1.0) * At(kVarX, k) + w * mx * mx + At(kBatchSumXX, k) - wNew * mxNew * mxNew) / d;
    At(kVarY, k) = ((w - 1.0) * At(kVarY, k) + w * my * my + At(kBatchSumYY, k) - wNew * myNew * myNew) / d;
    At(kCovar, k) = ((w - 1.0) * At(kCovar, k) + w * mx * my + At(kBatchSumXY, k) - wNew * mxNew * myNew) / d;
    At(kMeanX, k) = mxNew;
    At(kMeanY, k) = myNew;
    At(kTotalWeight, k) = wNew;
    // Without this the same batch would be counted again at the next fold.
    InitAccumCounts(k);
    return true;
}

bool AkAccumXProdPair::InitAccumCounts(int k) {
    if (k < 0 || k >= fNPairs)
        return false;
    // Relies on the batch tables being consecutive in Table. The totals, means and variances are
    // kept.
    for (int t = kBatchCount; t <= kBatchSumXY; ++t)
        At(static_cast<Table>(t), k) = 0.0;
    return true;
}

bool AkAccumXProdPair::Finish() {
    // Every pair is folded: a pair without enough weight must not keep the batches of the
    // pairs after it pending.
    bool all = true;
    for (int k = 0; k < fNPairs; ++k) {
        const bool ok = IncrStats(k);
        all = all && ok;
    }
    return all;
}

bool AkAccumXProdPair::Merge(const AkAccumXProdPair& other) {
    // An accumulator without variables takes the size of the other one, so an empty one can start
    // a merge.
    if (fNVars == 0)
        SizeTables(other.fNVars);
    if (fNVars != other.fNVars)
        return false;
    for (int t = kBatchWeight; t <= kBatchSumXY; ++t) {
        double* mine = fTables[t].AsVector().data();
        const double* theirs = other.fTables[t].AsVectorConst().data();
        for (int k = 0; k < fNPairs; ++k)
            mine[k] += theirs[k];
    }
    for (int k = 0; k < fNPairs; ++k) {
        const double w1 = At(kTotalWeight, k);
        const double w2 = other.At(kTotalWeight, k);
        const double w = w1 + w2;
        // The other side has no folded statistics for this pair, so there is nothing to combine.
        if (!(w > 1.0) || !(w2 > 0.0))
            continue;
        const double x1 = At(kMeanX, k), x2 = other.At(kMeanX, k);
        const double y1 = At(kMeanY, k), y2 = other.At(kMeanY, k);
        const double vx1 = At(kVarX, k), vx2 = other.At(kVarX, k);
        const double vy1 = At(kVarY, k), vy2 = other.At(kVarY, k);
        const double c1 = At(kCovar, k), c2 = other.At(kCovar, k);
        const double x = (w1 * x1 + w2 * x2) / w;
        const double y = (w1 * y1 + w2 * y2) / w;
        const double d = w - 1.0;
        // Rebuilds both raw sums of squares, then centres them on the joint mean. Weights 2 and 2,
        // means 2 and 6 and variances 2 and 2 give mean 4 and variance (2 + 8 + 2 + 72 - 64) / 3,
        // about 6.67, the same as for 1, 3, 5, 7 taken together.
        At(kVarX, k) = ((w1 - 1.0) * vx1 + w1 * x1 * x1 + (w2 - 1.0) * vx2 + w2 * x2 * x2 - w * x * x) / d;
        At(kVarY, k) = ((w1 - 1.0) * vy1 + w1 * y1 * y1 + (w2 - 1.0) * vy2 + w2 * y2 * y2 - w * y * y) / d;
        At(kCovar, k) = ((w1 - 1.0) * c1 + w1 * x1 * y1 + (w2 - 1.0) * c2 + w2 * x2 * y2 - w * x * y) / d;
        At(kMeanX, k) = x;
        At(kMeanY, k) = y;
        At(kTotalWeight, k) = w;
        // Folds the joined pending sums, which needs the combined totals stored just above.
        IncrStats(k);
    }
    return true;
}

template <typename P>
bool AkAccumXProdPair::MergeList(const std::vector<P>& list) {
    return detail::MergeNonNullList(*this, list, [](const AkAccumXProdPair&) {});
}

bool AkAccumXProdPair::Merge(const std::vector<AkAccumXProdPair*>& list) {
    return MergeList(list);
}

bool AkAccumXProdPair::Merge(const std::vector<const AkAccumXProdPair*>& list) {
    return MergeList(list);
}

const AkSymMatrix& AkAccumXProdPair::GetCorr() {
    const double miss = AkMV::Missing();
    fCorr.SetNRows(fNVars, true);
    // The diagonal starts as missing and becomes 1 as soon as one pair shows a positive variance
    // for that variable.
    for (int i = 0; i < fNVars; ++i)
        fCorr.SetElem(i, i, miss);
    for (int i = 1; i < fNVars; ++i) {
        for (int j = 0; j < i; ++j) {
            const int k = PairIndex(i, j);
            const double vx = At(kVarX, k);
            const double vy = At(kVarY, k);
            if (vx > 0.0)
                fCorr.SetElem(i, i, 1.0);
            if (vy > 0.0)
                fCorr.SetElem(j, j, 1.0);
            // Covariance 2 with variances 4 and 9 gives 2 / 6, about 0.33. Without two positive
            // variances the entry is missing, which avoids dividing by zero.
            fCorr.SetElem(i, j, vx > 0.0 && vy > 0.0 ? At(kCovar, k) / std::sqrt(vx * vy) : miss);
        }
    }
    // The reference is to a member that the next call overwrites.
    return fCorr;
}

void AkAccumXProdPair::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkAccumXProdPair display start");
    DisplayI("Number of variables", fNVars);
    DisplayI("Number of accumulations", fNAccum);
    for (int t = 0; t < kNTables; ++t)
        DisplayDVTR(kTableLabels[t], fTables[t].AsVectorConst(), fTables[t].GetNRows());
    // Shows the matrix from the last GetCorr call; nothing is recomputed here.
    DisplayDVTR("The matrix of correlations", fCorr.AsVectorConst(), fCorr.GetNRows());
    DisplayText(1, "AkAccumXProdPair display end");
}

} // namespace ReVero_820
