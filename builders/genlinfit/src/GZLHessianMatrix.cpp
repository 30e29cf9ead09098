#include "genlinfit/GZLHessianMatrix.h"

#include "genlinfit/IGZLLogLikeFunc.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <cstring>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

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
    if (fbExtraOnly)
        return false;
    weight = f * w / (fPhi * v * g1 * g1);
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

namespace {

// The lower triangle of the packed matrix h (order n) += Z' X over `rows` rows, both given as
// column panels of `rows` values per column (rows a multiple of four), n rounded up to a
// multiple of four columns with zero padding. Each tile of four rows by two columns of the
// result keeps eight sums of Lanes lanes in registers over the whole block, so every value
// loaded feeds several products; the lanes are added at the end. Vec holds Lanes doubles and
// its arithmetic is element by element.
template <class Vec, int Lanes>
inline void AddPanelProductTiles(double* h, int n, const double* z, const double* x, int rows) {
    const int padded = (n + 3) / 4 * 4;
    for (int i0 = 0; i0 < padded; i0 += 4) {
        for (int j0 = 0; j0 <= i0 + 2 && j0 < n; j0 += 2) {
            Vec acc[4][2];
            for (auto& a : acc)
                a[0] = a[1] = Vec{};
            const double* zi = z + static_cast<std::size_t>(i0) * rows;
            const double* xj = x + static_cast<std::size_t>(j0) * rows;
            for (int t = 0; t < rows; t += Lanes) {
                Vec xa, xb, za, zb, zc, zd;
                std::memcpy(&xa, xj + t, sizeof xa);
                std::memcpy(&xb, xj + rows + t, sizeof xb);
                std::memcpy(&za, zi + t, sizeof za);
                std::memcpy(&zb, zi + rows + t, sizeof zb);
                std::memcpy(&zc, zi + 2 * rows + t, sizeof zc);
                std::memcpy(&zd, zi + 3 * rows + t, sizeof zd);
                acc[0][0] += za * xa;
                acc[0][1] += za * xb;
                acc[1][0] += zb * xa;
                acc[1][1] += zb * xb;
                acc[2][0] += zc * xa;
                acc[2][1] += zc * xb;
                acc[3][0] += zd * xa;
                acc[3][1] += zd * xb;
            }
            for (int a = 0; a < 4; ++a) {
                const int i = i0 + a;
                if (i >= n)
                    break;
                double* row = h + AkSymMatrix::PackedIndex(i, 0);
                for (int b = 0; b < 2; ++b) {
                    const int j = j0 + b;
                    if (j > i)
                        continue;
                    double sum = 0.0;
                    for (int l = 0; l < Lanes; ++l)
                        sum += acc[a][b][l];
                    row[j] += sum;
                }
            }
        }
    }
}

typedef double Pair2 __attribute__((vector_size(16)));

void AddPanelProduct2(double* h, int n, const double* z, const double* x, int rows) {
    AddPanelProductTiles<Pair2, 2>(h, n, z, x, rows);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four lanes on processors with 256-bit registers (no fused multiply-add, so every product is
// rounded as in the two-lane form).
typedef double Quad4 __attribute__((vector_size(32)));

__attribute__((target("avx2"))) void AddPanelProduct4(double* h, int n, const double* z, const double* x,
                                                      int rows) {
    AddPanelProductTiles<Quad4, 4>(h, n, z, x, rows);
}

bool WideRegisters() {
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}
#endif

void AddPanelProduct(double* h, int n, const double* z, const double* x, int rows) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (WideRegisters()) {
        AddPanelProduct4(h, n, z, x, rows);
        return;
    }
#endif
    AddPanelProduct2(h, n, z, x, rows);
}

} // namespace

bool GZLHessianMatrix::AddPackedBlock(const double* x, int rows, int n, const double* weights) {
    if (n != fN || fbExtraOnly || rows < 0 || rows > kPackedBlockRows)
        return false;
    if (rows == 0 || n == 0)
        return true;
    // What single rows left buffered goes first, so the block is read as it is.
    fAccumulator.Flush();
    const int even = (rows + 3) / 4 * 4;
    const int padded = (n + 3) / 4 * 4;
    const std::size_t size = static_cast<std::size_t>(padded) * even;
    if (fvPanelX.size() < size) {
        fvPanelX.assign(size, 0.0);
        fvPanelZ.assign(size, 0.0);
    }
    double* px = fvPanelX.data();
    double* pz = fvPanelZ.data();
    for (int t = 0; t < rows; ++t) {
        const double* xt = x + static_cast<std::size_t>(t) * n;
        const double wt = weights[t];
        for (int j = 0; j < n; ++j) {
            px[static_cast<std::size_t>(j) * even + t] = xt[j];
            pz[static_cast<std::size_t>(j) * even + t] = wt * xt[j];
        }
    }
    // Padding rows and columns hold zeros, so they add nothing.
    for (int t = rows; t < even; ++t)
        for (int j = 0; j < n; ++j)
            px[static_cast<std::size_t>(j) * even + t] = pz[static_cast<std::size_t>(j) * even + t] = 0.0;
    for (std::size_t at = static_cast<std::size_t>(n) * even; at < size; ++at)
        px[at] = pz[at] = 0.0;
    AddPanelProduct(fBlock.AsVector().data(), n, pz, px, even);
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
    for (std::size_t i = 0; i < x.size(); ++i)
        fvKeptRow[i] = kept.IsIn(static_cast<int>(i)) ? x[i] : 0.0;
    return fAccumulator.AddRow(fvKeptRow.data(), static_cast<int>(fvKeptRow.size()), weight);
}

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
    x.QuadraticOuterProductPartIncr(fBlock, m, -d * ((b2 - a2) / p - (b - a) * (b - a) / p2));
    return true;
}

bool GZLHessianMatrix::IncrementNRMultinF(const GZLSparseVector& x, int m, int k, const std::vector<double>& probs,
                                          const std::vector<double>& derivs, double f, double w) {
    const double d = f * w / fPhi;
    fAccumulator.Flush();
    std::vector<double>& h = fBlock.AsVector();
    double s = 0.0;
    for (int i = 0; i < m; ++i) {
        const double pi = probs[static_cast<std::size_t>(i)];
        if (!(pi > 0.0))
            continue;
        const double di = derivs[static_cast<std::size_t>(i)];
        const double dPrev = i > 0 ? derivs[static_cast<std::size_t>(i - 1)] : 0.0;
        const double pNext = probs[static_cast<std::size_t>(i + 1)];
        const double dNext = derivs[static_cast<std::size_t>(i + 1)];
        double diag = di * di / pi;
        if (pNext > 0.0)
            diag += di * di / pNext;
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
    if (k >= 2 && probs[static_cast<std::size_t>(k - 1)] > 0.0) {
        const double diff = derivs[static_cast<std::size_t>(k - 1)] - derivs[static_cast<std::size_t>(k - 2)];
        s += diff * diff / probs[static_cast<std::size_t>(k - 1)];
    }
    x.QuadraticOuterProductPartIncr(fBlock, m, d * s);
    return true;
}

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
    std::copy(b.begin(), b.end(), o.begin());
    for (int i = 0; i < fN; ++i)
        o[AkSymMatrix::PackedIndex(fN, i)] = -fvExtraColumn[static_cast<std::size_t>(i)];
    o[AkSymMatrix::PackedIndex(fN, fN)] = -fExtraDiagonal;
    return out;
}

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
    fAccumulator.Flush();
    fBlock.Display();
    DisplayDV("Extra column", fvExtraColumn, false);
    DisplayD("Extra diagonal", fExtraDiagonal);
    DisplayText(1L, "GZLHessianMatrix display end");
}

} // namespace GZLM_NAMESPACE_800
