#ifndef GENLINFIT_GZLGRADIENTVECTOR_H
#define GENLINFIT_GZLGRADIENTVECTOR_H

#include "genlinfit/GZLDesignMatrixRow.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLSparseVector.h"
#include "statbase/matrix/AkBitSet.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

class IGZLLogLikeFunc;

// The gradient (score) of the log-likelihood over one data pass: the regression parameters and,
// when a log-likelihood function is given (the scale or the negative binomial k is estimated),
// the derivative with respect to ln phi (ln k). The data-pass factory calls Initialize at the
// start of a pass, one increment per valid row, and GetValue at the end; the increments update
// in place and allocate nothing. The settings and the log-likelihood function are borrowed.
class GZLGradientVector {
public:
    GZLGradientVector(int n, const GZLSettings& settings, IGZLLogLikeFunc* logLike);

    /// Starts a pass: stores phi, n zeros for the gradient, 0 for the extra derivative.
    void Initialize(double phi);
    /// One scalar row with fitted mean mu, variance v and link derivative g1 = d eta / d mu:
    /// gradient[i] += x_i f w (y - mu) / (v g1 phi) for every i set in `kept`, and the record's
    /// first ln phi (ln k) derivative into the extra part. False, nothing added, unless v > 0,
    /// g1 != 0 and phi > 0, or when that derivative is missing.
    bool IncrementNR(const GZLDesignMatrixRow& row, double mu, double v, double g1, const ReVero_820::AkBitSet& kept);
    /// The same over every element.
    bool Increment(const GZLDesignMatrixRow& row, double mu, double v, double g1);
    /// Increment for a packed row: its n design values x, response y (the event indicator of a
    /// single binomial dependent), frequency weight f and scale weight w.
    bool IncrementPacked(const double* x, int n, double y, double f, double w, double mu, double v, double g1) {
        // Without the extra part an admitted row is this loop, kept here so the packed pass
        // inlines it; the same arithmetic as AddValues.
        if (fpLogLike == nullptr && v > 0.0 && g1 != 0.0 && fPhi > 0.0) {
            const double factor = f * w * (y - mu) / (v * g1 * fPhi);
            const int count = n < fN ? n : fN;
            double* g = fvGradient.data();
            for (int i = 0; i < count; ++i)
                g[i] += x[i] * factor;
            return true;
        }
        return AddValues(x, n, y, f, w, mu, v, g1, nullptr);
    }
    /// True when IncrementPacked of an admitted row is the plain loop (no extra part, phi > 0).
    bool PackedIsPlain() const { return fpLogLike == nullptr && fPhi > 0.0; }
    double GetPhi() const { return fPhi; }
    /// gradient[i] += x_t[i] factors[t] over the n design values of `rows` packed rows one
    /// after another at stride `stride` (at least n), in row order: IncrementPacked's loop for
    /// each row with the row's factor worked out by the caller (PackedIsPlain only), in the
    /// processor's vector lanes with the same sums to the bit.
    void AddPackedFactors(const double* x, std::size_t stride, int n, const double* factors, int rows);
    /// The n sums AddPackedFactors adds to, for a caller that adds a block's terms with its
    /// information update (GZLHessianMatrix::AddPackedBlock with factors); null unless n is the
    /// gradient's size.
    double* PackedSums(int n) { return n == fN ? fvGradient.data() : nullptr; }
    /// One ordinal multinomial row: m thresholds first, the regression values x after them; c
    /// the observed category, p its probability, a and b the link's density values at the lower
    /// and upper cumulative probabilities. False when p = 0.
    bool IncrementNRMultinomial(const GZLSparseVector& x, int m, int c, double p, double a, double b, double f,
                                double w);

    /// The gradient, with the extra derivative appended when a log-likelihood function is set.
    std::vector<double> GetValue() const;
    std::vector<double> GetValueWithoutScalePart() const { return fvGradient; }
    double GetExtraPart() const { return fExtra; }
    void Display() const;

private:
    // The increment over the elements set in `kept`, or over all of them when it is null.
    bool Add(const GZLDesignMatrixRow& row, double mu, double v, double g1, const ReVero_820::AkBitSet* kept);
    bool AddValues(const double* x, int size, double y, double f, double w, double mu, double v, double g1,
                   const ReVero_820::AkBitSet* kept);

    int fN;
    double fPhi;
    IGZLLogLikeFunc* fpLogLike;
    std::vector<double> fvGradient;
    double fExtra;
    const GZLSettings& fSettings;
    // The binomial single dependent maps y to its event indicator.
    bool fbEventIndicator;
};

} // namespace GZLM_NAMESPACE_800

#endif
