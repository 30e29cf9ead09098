/*
 * Accumulates the information matrix, the negated second derivatives of the log likelihood, with
 * an optional extra parameter kept beside it as a column and a diagonal element. Initialize starts
 * a pass. Single rows get a weight from ScalarValues and go through fAccumulator, which may hold
 * them back, while packed blocks and multinomial rows write into fBlock directly. Code that reads
 * or writes fBlock therefore flushes the accumulator first, and GetValue joins the block with the
 * extra parts.
 */
#include "genlinfit/GZLHessianMatrix.h"

#include "lanes/GZLLanes.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cstring>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

// With extraOnly the block and the kept row have size zero, but the extra column keeps its full
// length fN because it is still accumulated.
GZLHessianMatrix::GZLHessianMatrix(int n, const GZLSettings& settings, IGZLLogLikeFunc* logLike, bool extraOnly)
    : fN(n > 0 ? n : 0), fPhi(1.0), fpLogLike(logLike), fBlock(extraOnly ? 0 : fN, true),
      fAccumulator(fBlock), fvKeptRow(static_cast<std::size_t>(extraOnly ? 0 : fN), 0.0),
      fvExtraColumn(static_cast<std::size_t>(fN), 0.0), fExtraDiagonal(0.0), fSettings(settings),
      fbExtraOnly(extraOnly), fbCanonicalLink(settings.IsCanonicalLink()), fbFisher(true),
      fbNegBinLink(settings.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL &&
                   settings.GetLinkType() == AkConst::LINK_NEGATIVE_BINOMIAL),
      fbNegBinomial(settings.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL), fK(settings.GetLinkParam()),
      fbEventIndicator(settings.IsSingleDependentForBinomial()) {}

void GZLHessianMatrix::Initialize(double phi, bool fisher) {
    fPhi = phi;
    fbFisher = fisher;
    fvExtraColumn.assign(static_cast<std::size_t>(fN), 0.0);
    // The flush must precede the clear; otherwise rows still buffered from the last pass would
    // land in the emptied block.
    fAccumulator.Flush();
    fBlock.Clear();
    fExtraDiagonal = 0.0;
}

bool GZLHessianMatrix::ScalarRow(const GZLDesignMatrixRow& row, double mu, double v, double v1, double g1, double g2,
                                 const AkBitSet* kept, double& weight) {
    const double y = fbEventIndicator ? fSettings.CheckDepCategory(row.dependent) : row.dependent;
    return ScalarValues(row.effectValues.data(), static_cast<int>(row.effectValues.size()), y, row.frequencyWeight,
                        row.omegaWeight, mu, v, v1, g1, g2, kept, weight);
}

bool GZLHessianMatrix::ScalarValues(const double* x, int size, double y, double f, double w, double mu, double v,
                                    double v1, double g1, double g2, const AkBitSet* kept, double& weight) {
    if (!(v > 0.0) || g1 == 0.0 || !(fPhi > 0.0))
        return false;
    if (fpLogLike != nullptr) {
        // The second derivative is read first: a row whose derivative is missing adds nothing.
        const double second = fpLogLike->Get2ndDerivativeValue(mu, y, f, w);
        if (AkMV::IsMissing(second))
            return false;
        double cross;
        // The cross derivative with the extra parameter has three forms: a general one, one for
        // the negative binomial, and one for that distribution with its own link, where y drops
        // out. In the second, fK = 0.5, mu = 2, y = 4, g1 = 0.5 and f = w = fPhi = 1 give q = 2
        // and cross = -1 / 2 = -0.5.
        if (!fbNegBinomial) {
            cross = -f * w * (y - mu) / (fPhi * v * g1);
        } else if (!fbNegBinLink) {
            const double q = 1.0 + fK * mu;
            cross = -f * w * fK * (y - mu) / (fPhi * q * q * g1);
        } else {
            cross = f * w * mu / fPhi;
        }
        const int count = std::min<int>(fN, size);
        for (int i = 0; i < count; ++i) {
            if (kept == nullptr || kept->IsIn(i))
                fvExtraColumn[static_cast<std::size_t>(i)] += cross * x[i];
        }
        fExtraDiagonal += second;
    }
    // False here means only that there is no weight to use; the extra column and diagonal may
    // already have grown.
    if (fbExtraOnly)
        return false;
    // This is the expected information: f = w = fPhi = 1, v = 2 and g1 = 0.5 give a weight of 2.
    weight = f * w / (fPhi * v * g1 * g1);
    // Observed and expected information agree under a canonical link, so the correction is needed
    // only for other links outside Fisher scoring. Continuing the numbers with y - mu = 1, g2 =
    // -0.25 and v1 = 2, it adds -1 + 2 = 1 and the weight becomes 3.
    if (!fbCanonicalLink && !fbFisher)
        weight += (y - mu) * f * w / fPhi * (g2 / (g1 * g1 * g1 * v) + v1 / (g1 * g1 * v * v));
    return true;
}

bool GZLHessianMatrix::Increment(const GZLDesignMatrixRow& row, double mu, double v, double v1, double g1, double g2) {
    double weight = 0.0;
    if (!ScalarRow(row, mu, v, v1, g1, g2, nullptr, weight))
        return false;
    return fAccumulator.AddRow(row.effectValues.data(), static_cast<int>(row.effectValues.size()), weight);
}

// The request serves one block: StartPackedBlock takes it and clears it, so a later block does not
// ask for the same memory again.
void GZLHessianMatrix::PrefetchDuringNextUpdate(const void* memory, std::size_t bytes) {
    fpPrefetch = memory;
    fPrefetchBytes = bytes;
}

// Returns null if the whole update, gradient included, was done in one step. Otherwise it returns
// the weighted rows, and the caller still has to add their product. They lie in fvPanelZ and are
// overwritten by the next block that needs the panel.
double* GZLHessianMatrix::StartPackedBlock(const double* x, int rows, int n, const double* weights,
                                           const double* factors, double* gradient) {
    // What single rows left buffered goes first, so the block is read as it is.
    fAccumulator.Flush();
    const int lanes = GZLInline::RegisterLanes();
    const std::size_t stride = static_cast<std::size_t>(n);
    double* h = fBlock.AsVector().data();
    const char* prefetch = static_cast<const char*>(fpPrefetch);
    const std::size_t prefetchBytes = fPrefetchBytes;
    fpPrefetch = nullptr;
    fPrefetchBytes = 0;
    if (GZLInline::AddWeightedRowProductInLanes(lanes, h, n, weights, x, stride, rows, gradient, factors, prefetch,
                                                prefetchBytes))
        return nullptr;
    // Eight lanes ask for the memory before their update, all of it.
    GZLInline::PrefetchBytes(prefetch, prefetchBytes);
    // The rows are read where they lie: the weighted rows are written first, then the product
    // takes both, neither reading past the block's last row.
    const std::size_t size = stride * static_cast<std::size_t>(kPackedBlockRows);
    // The panel is sized for a full block at once and kept for later calls. Both callers reject
    // more than kPackedBlockRows rows, so a shorter block fits too.
    if (fvPanelZ.size() < size)
        fvPanelZ.assign(size, 0.0);
    double* z = fvPanelZ.data();
    GZLInline::WeightRowsInLanes(lanes, x, weights, rows, n, z);
    return z;
}

bool GZLHessianMatrix::AddPackedBlock(const double* x, int rows, int n, const double* weights) {
    // The product is written in the packed layout of fBlock, so a block of another width cannot be
    // added.
    if (n != fN || fbExtraOnly || rows < 0 || rows > kPackedBlockRows)
        return false;
    if (rows == 0 || n == 0)
        return true;
    const double* z = StartPackedBlock(x, rows, n, weights, nullptr, nullptr);
    if (z == nullptr)
        return true;
    const std::size_t stride = static_cast<std::size_t>(n);
    GZLInline::AddRowProductInLanes(GZLInline::RegisterLanes(), fBlock.AsVector().data(), n, z, stride, x, stride,
                                    rows);
    return true;
}

bool GZLHessianMatrix::AddPackedBlock(const double* x, int rows, int n, const double* weights,
                                      const double* factors, double* gradient) {
    if (rows < 0 || rows > kPackedBlockRows)
        return false;
    if (rows == 0 || n == 0)
        return true;
    const std::size_t stride = static_cast<std::size_t>(n);
    if (n != fN || fbExtraOnly) {
        // The block adds its gradient terms whatever the information takes.
        GZLInline::AddScaledRowsInLanes(GZLInline::RegisterLanes(), gradient, n, x, stride, factors, rows);
        // False reports only that the information took nothing. The gradient terms are already in,
        // so the caller must not add them again.
        return false;
    }
    const double* z = StartPackedBlock(x, rows, n, weights, factors, gradient);
    if (z == nullptr)
        return true;
    GZLInline::AddRowProductAndScaledRowsInLanes(GZLInline::RegisterLanes(), fBlock.AsVector().data(), n, z, stride,
                                                 x, stride, rows, gradient, factors);
    return true;
}

bool GZLHessianMatrix::IncrementNR(const GZLDesignMatrixRow& row, double mu, double v, double v1, double g1,
                                   double g2, const AkBitSet& kept) {
    double weight = 0.0;
    if (!ScalarRow(row, mu, v, v1, g1, g2, &kept, weight))
        return false;
    const std::vector<double>& x = row.effectValues;
    if (x.size() != fvKeptRow.size())
        return false;
    // Columns not kept are zeroed rather than removed, so the others stay at their positions in
    // the block and the dropped rows and columns receive zeros.
    for (std::size_t i = 0; i < x.size(); ++i)
        fvKeptRow[i] = kept.IsIn(static_cast<int>(i)) ? x[i] : 0.0;
    return fAccumulator.AddRow(fvKeptRow.data(), static_cast<int>(fvKeptRow.size()), weight);
}

// Adds the observed information of one row in category c, counted from 0. The leading positions c
// - 1 and c stand for the category's lower and upper boundary, and the effects follow from
// position m.
bool GZLHessianMatrix::IncrementNRMultinN(const GZLSparseVector& x, int m, int c, double p, double a, double b,
                                          double a2, double b2, double f, double w) {
    if (p <= 0.0)
        return false;
    const double d = f * w / fPhi;
    const double p2 = p * p;
    const bool hasLower = c > 0;
    const bool hasUpper = c < fSettings.GetDependentSize() - 1;
    fAccumulator.Flush();
    std::vector<double>& h = fBlock.AsVector();
    // With d = 1, p = 0.5, a = 0.2, b = 0.3, a2 = 0.1 and b2 = -0.1, the lower diagonal gets 0.36,
    // the upper 0.56 and the element between them -0.24. The first and last category touch only
    // one diagonal.
    if (hasLower)
        h[AkSymMatrix::PackedIndex(c - 1, c - 1)] += d * (a2 + a * a / p) / p;
    if (hasUpper) {
        h[AkSymMatrix::PackedIndex(c, c)] += d * (b * b / p - b2) / p;
        if (hasLower)
            h[AkSymMatrix::PackedIndex(c, c - 1)] -= d * a * b / p2;
    }
    if (hasLower)
        x.IncrementRowPart(fBlock, c - 1, m, -d * (p * a2 - (b - a) * a) / p2);
    if (hasUpper)
        x.IncrementRowPart(fBlock, c, m, -d * (b * (b - a) - p * b2) / p2);
    // The same numbers give the effect block a factor of 0.4 + 0.04 = 0.44.
    x.QuadraticOuterProductPartIncr(fBlock, m, -d * ((b2 - a2) / p - (b - a) * (b - a) / p2));
    return true;
}

// Adds the expected information, which sums over the categories and so needs no observed one. Both
// vectors must hold at least m + 1 entries, because step i also reads entry i + 1.
bool GZLHessianMatrix::IncrementNRMultinF(const GZLSparseVector& x, int m, int k, const std::vector<double>& probs,
                                          const std::vector<double>& derivs, double f, double w) {
    const double d = f * w / fPhi;
    fAccumulator.Flush();
    std::vector<double>& h = fBlock.AsVector();
    double s = 0.0;
    for (int i = 0; i < m; ++i) {
        const double pi = probs[static_cast<std::size_t>(i)];
        // A category without probability would divide by zero, so its step is skipped; pNext gets
        // the same test below.
        if (!(pi > 0.0))
            continue;
        const double di = derivs[static_cast<std::size_t>(i)];
        const double dPrev = i > 0 ? derivs[static_cast<std::size_t>(i - 1)] : 0.0;
        const double pNext = probs[static_cast<std::size_t>(i + 1)];
        const double dNext = derivs[static_cast<std::size_t>(i + 1)];
        double diag = di * di / pi;
        if (pNext > 0.0)
            diag += di * di / pNext;
        // With d = 1, probs 0.5, 0.25, 0.25 and derivs 0.2, 0.1, 0, step 0 adds 0.08 + 0.16 = 0.24
        // here. Its t is 0.4 + 0.4 = 0.8, so the effect part is scaled by -0.16.
        h[AkSymMatrix::PackedIndex(i, i)] += d * diag;
        if (i > 0)
            h[AkSymMatrix::PackedIndex(i, i - 1)] -= d * dPrev * di / pi;
        double t = di / pi;
        if (i > 0)
            t -= dPrev / pi;
        if (pNext > 0.0)
            t -= (dNext - di) / pNext;
        x.IncrementRowPart(fBlock, i, m, -di * d * t);
        s += (di - dPrev) * (di - dPrev) / pi;
    }
    // With m = k - 1 the loop stops before the last category, whose share of s is added here. In
    // the example s grows from 0.12 to 0.16.
    if (k >= 2 && probs[static_cast<std::size_t>(k - 1)] > 0.0) {
        const double diff = derivs[static_cast<std::size_t>(k - 1)] - derivs[static_cast<std::size_t>(k - 2)];
        s += diff * diff / probs[static_cast<std::size_t>(k - 1)];
    }
    x.QuadraticOuterProductPartIncr(fBlock, m, d * s);
    return true;
}

// The reference is to the live block, so later increments or Initialize change what the caller
// sees.
const AkSymMatrix& GZLHessianMatrix::GetValueWithoutScalePart() const {
    fAccumulator.Flush();
    return fBlock;
}

AkSymMatrix GZLHessianMatrix::GetValue() const {
    fAccumulator.Flush();
    if (fpLogLike == nullptr || fbExtraOnly)
        return fBlock;
    AkSymMatrix out(fN + 1, true);
    std::vector<double>& o = out.AsVector();
    const std::vector<double>& b = fBlock.AsVectorConst();
    // The packed triangle of order fN is the leading part of the one of order fN + 1, so a plain
    // copy puts each element in place and only the last row remains to fill.
    std::copy(b.begin(), b.end(), o.begin());
    // The extra parts are summed as second derivatives while the block holds negated ones, so they
    // change sign on joining it.
    for (int i = 0; i < fN; ++i)
        o[AkSymMatrix::PackedIndex(fN, i)] = -fvExtraColumn[static_cast<std::size_t>(i)];
    o[AkSymMatrix::PackedIndex(fN, fN)] = -fExtraDiagonal;
    return out;
}

// Gives the column with the sign it was summed in, opposite to its place in GetValue. Without a
// log-likelihood function out is left alone; the same holds for GetExtraScaleParaPart.
bool GZLHessianMatrix::GetExtraVectorPart(std::vector<double>& out) const {
    if (fpLogLike == nullptr)
        return false;
    out = fvExtraColumn;
    return true;
}

bool GZLHessianMatrix::GetExtraScaleParaPart(double& out) const {
    if (fpLogLike == nullptr)
        return false;
    out = fExtraDiagonal;
    return true;
}

void GZLHessianMatrix::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLHessianMatrix display start");
    DisplayD("Parameter phi", fPhi);
    // Rows still buffered would be absent from the printed block without this flush.
    fAccumulator.Flush();
    fBlock.Display();
    DisplayDV("Extra column", fvExtraColumn, false);
    DisplayD("Extra diagonal", fExtraDiagonal);
    DisplayText(1L, "GZLHessianMatrix display end");
}

} // namespace GZLM_NAMESPACE_800
