/*
 * Accumulates the gradient of the log likelihood over a pass through the data. Initialize sets the
 * scale and clears the sums; single rows then reach AddValues, multinomial rows have their own
 * method, and packed blocks arrive with their factors already worked out. GetValue appends the
 * derivative of the extra parameter if a log-likelihood function was given.
 */
#include "genlinfit/GZLGradientVector.h"

#include "lanes/GZLLanes.h"

#include "genlinfit/IGZLLogLikeFunc.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;

GZLGradientVector::GZLGradientVector(int n, const GZLSettings& settings, IGZLLogLikeFunc* logLike)
    : fN(n > 0 ? n : 0), fPhi(1.0), fpLogLike(logLike), fvGradient(static_cast<std::size_t>(fN), 0.0), fExtra(0.0),
      fSettings(settings), fbEventIndicator(settings.IsSingleDependentForBinomial()) {}

void GZLGradientVector::Initialize(double phi) {
    fPhi = phi;
    fvGradient.assign(static_cast<std::size_t>(fN), 0.0);
    fExtra = 0.0;
}

bool GZLGradientVector::IncrementNR(const GZLDesignMatrixRow& row, double mu, double v, double g1,
                                    const AkBitSet& kept) {
    return Add(row, mu, v, g1, &kept);
}

bool GZLGradientVector::Increment(const GZLDesignMatrixRow& row, double mu, double v, double g1) {
    return Add(row, mu, v, g1, nullptr);
}

bool GZLGradientVector::Add(const GZLDesignMatrixRow& row, double mu, double v, double g1, const AkBitSet* kept) {
    // A single binomial dependent stores a category code, which must become the event indicator
    // before it is compared with mu.
    const double y = fbEventIndicator ? fSettings.CheckDepCategory(row.dependent) : row.dependent;
    return AddValues(row.effectValues.data(), static_cast<int>(row.effectValues.size()), y, row.frequencyWeight,
                     row.omegaWeight, mu, v, g1, kept);
}

bool GZLGradientVector::AddValues(const double* x, int size, double y, double f, double w, double mu, double v,
                                  double g1, const AkBitSet* kept) {
    if (!(v > 0.0) || g1 == 0.0 || !(fPhi > 0.0))
        return false;
    if (fpLogLike != nullptr) {
        const double e = fpLogLike->Get1stDerivativeValue(mu, y, f, w);
        // This test precedes the gradient update, so a row with a missing derivative adds to
        // neither sum.
        if (AkMV::IsMissing(e))
            return false;
        fExtra += e;
    }
    // With f = 2, w = 1, y = 3, mu = 2, v = 2, g1 = 0.5 and fPhi = 1 the factor is 2, so an effect
    // value of 4 adds 8.
    const double factor = f * w * (y - mu) / (v * g1 * fPhi);
    const int count = std::min<int>(fN, size);
    double* g = fvGradient.data();
    if (kept == nullptr) {
        for (int i = 0; i < count; ++i)
            g[i] += x[i] * factor;
    } else {
        for (int i = 0; i < count; ++i) {
            if (kept->IsIn(i))
                g[i] += x[i] * factor;
        }
    }
    return true;
}

bool GZLGradientVector::IncrementNRMultinomial(const GZLSparseVector& x, int m, int c, double p, double a, double b,
                                               double f, double w) {
    if (p == 0.0)
        return false;
    const double d = f * w / fPhi;
    // The first category has no lower boundary and the last no upper one, hence the two
    // conditions. With d = 1, p = 0.5, a = 0.2 and b = 0.3, position c - 1 gets -0.4, position c
    // gets +0.6, and the effect part is scaled by -0.2.
    if (c > 0)
        fvGradient[static_cast<std::size_t>(c - 1)] -= d * a / p;
    if (c < fSettings.GetDependentSize() - 1)
        fvGradient[static_cast<std::size_t>(c)] += d * b / p;
    x.IncrementPart(fvGradient, m, -(b - a) * d / p);
    return true;
}

std::vector<double> GZLGradientVector::GetValue() const {
    std::vector<double> out = fvGradient;
    if (fpLogLike != nullptr)
        out.push_back(fExtra);
    return out;
}

void GZLGradientVector::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLGradientVector display start");
    DisplayD("Parameter phi", fPhi);
    DisplayDV("Gradient", fvGradient, false);
    DisplayD("Derivative of the extra parameter", fExtra);
    DisplayText(1L, "GZLGradientVector display end");
}

void GZLGradientVector::AddPackedFactors(const double* x, std::size_t stride, int n, const double* factors,
                                         int rows) {
    // The length is capped at fN while the stride still steps over whole source rows. fExtra is
    // not touched on this path.
    GZLInline::AddScaledRowsInLanes(GZLInline::RegisterLanes(), fvGradient.data(), n < fN ? n : fN, x, stride,
                                    factors, rows);
}

} // namespace GZLM_NAMESPACE_800
