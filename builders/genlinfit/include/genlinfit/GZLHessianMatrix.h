#ifndef GENLINFIT_GZLHESSIANMATRIX_H
#define GENLINFIT_GZLHESSIANMATRIX_H

#include "genlinfit/GZLDesignMatrixRow.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLSparseVector.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkCrossProductAccumulator.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <cstddef>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class IGZLLogLikeFunc;

// The Hessian of the log-likelihood over one data pass in information form (the negative second
// derivatives, positive semi-definite at a maximum): the regression block with the expected
// (Fisher) or the observed (Newton-Raphson) weights, and, with a log-likelihood function, the
// cross derivatives of the regression parameters with ln phi (ln k) in the extra column and the
// second derivative in ln phi (ln k) in the extra diagonal, both kept as derivatives (Hessian
// form) and negated by GetValue. Also the observed and expected forms of ordinal multinomial
// rows. The settings and the log-likelihood function are borrowed; the increments allocate
// nothing.
class GZLHessianMatrix {
public:
    /// With `extraOnly` the regression block stays empty and only the extra parts accumulate.
    GZLHessianMatrix(int n, const GZLSettings& settings, IGZLLogLikeFunc* logLike, bool extraOnly);
    /// Virtual: a derived matrix (SetParam is overridden) is deleted through this class.
    virtual ~GZLHessianMatrix() = default;

    /// Starts a pass: phi, the Fisher flag (expected weights when set), zeros everywhere.
    void Initialize(double phi, bool fisher);
    /// One scalar row with fitted mean mu, variance v and its derivative v1, link derivatives g1
    /// and g2: the regression block += weight x x' over every element (Increment) or over the
    /// rows and columns set in `kept` (IncrementNR). False, nothing added, unless v > 0, g1 != 0
    /// and phi > 0, or when the record's second ln phi (ln k) derivative is missing; false also
    /// on a size mismatch of the block and, with the extra-only flag, always (after the extra
    /// parts were added).
    bool Increment(const GZLDesignMatrixRow& row, double mu, double v, double v1, double g1, double g2);
    bool IncrementNR(const GZLDesignMatrixRow& row, double mu, double v, double v1, double g1, double g2,
                     const ReVero_820::AkBitSet& kept);
    /// For a packed row (its n design values x, response y — the event indicator of a single
    /// binomial dependent —, frequency weight f and scale weight w): admission, the extra parts
    /// and the row's weight in the regression block, which the caller adds with AddPackedBlock.
    bool PackedRowWeight(const double* x, int n, double y, double f, double w, double mu, double v, double v1,
                         double g1, double g2, double& weight) {
        // Without extra parts the weight alone, inline for the packed pass; the same arithmetic
        // as ScalarValues.
        if (fpLogLike == nullptr && !fbExtraOnly && v > 0.0 && g1 != 0.0 && fPhi > 0.0) {
            weight = f * w / (fPhi * v * g1 * g1);
            if (!fbCanonicalLink && !fbFisher)
                weight += (y - mu) * f * w / fPhi * (g2 / (g1 * g1 * g1 * v) + v1 / (g1 * g1 * v * v));
            return true;
        }
        return ScalarValues(x, n, y, f, w, mu, v, v1, g1, g2, nullptr, weight);
    }
    /// True when PackedRowWeight of an admitted row is f w / (phi v g1 g1) alone.
    bool PackedWeightIsPlain() const {
        return fpLogLike == nullptr && !fbExtraOnly && fPhi > 0.0 && (fbCanonicalLink || fbFisher);
    }
    double GetPhi() const { return fPhi; }
    /// The regression block += sum_t weights[t] x_t x_t' over `rows` rows of n = the block's
    /// order values each, row after row from x, as one blocked update. False, nothing added,
    /// for another n or more than kPackedBlockRows rows.
    bool AddPackedBlock(const double* x, int rows, int n, const double* weights);
    /// AddPackedBlock for a block every row of which adds its gradient term, with those terms:
    /// gradient[i] += sum_t factors[t] x_t[i] over the gradient's n values, each taking its rows'
    /// terms in row order as GZLGradientVector::AddPackedFactors adds them (the same bits), in the
    /// update's one reading of the rows. The terms are added also where the information is
    /// refused for another n (false); more than kPackedBlockRows rows add nothing.
    bool AddPackedBlock(const double* x, int rows, int n, const double* weights, const double* factors,
                        double* gradient);
    static constexpr int kPackedBlockRows = 128;
    /// The next AddPackedBlock that adds to the information asks for the `bytes` bytes of memory
    /// from `memory` (the next block's rows) while its update runs, so that they are in the cache
    /// when the caller reads them; nothing there is read. Only that call takes them.
    void PrefetchDuringNextUpdate(const void* memory, std::size_t bytes);
    /// Observed information of one ordinal row (thresholds 0 .. m-1, regression columns from m):
    /// c the category, p its probability, a, b the link's density values at the lower and upper
    /// cumulative probabilities and a2, b2 their derivatives. False when p <= 0.
    bool IncrementNRMultinN(const GZLSparseVector& x, int m, int c, double p, double a, double b, double a2,
                            double b2, double f, double w);
    /// Expected information of one ordinal row from the K category probabilities probs and the
    /// link's density values derivs at the K cumulative probabilities.
    bool IncrementNRMultinF(const GZLSparseVector& x, int m, int k, const std::vector<double>& probs,
                            const std::vector<double>& derivs, double f, double w);

    /// The block; with a log-likelihood function and without the extra-only flag a matrix of
    /// order n + 1 whose last row holds the negated extra column and the negated extra diagonal.
    ReVero_820::AkSymMatrix GetValue() const;
    const ReVero_820::AkSymMatrix& GetValueWithoutScalePart() const;
    /// The extra column (false, out untouched, without a log-likelihood function).
    bool GetExtraVectorPart(std::vector<double>& out) const;
    bool GetExtraScaleParaPart(double& out) const;
    /// The negative binomial k of the cross derivatives.
    virtual void SetParam(double k) { fK = k; }
    void Display() const;

private:
    // Admission, extra parts and the regression weight of a scalar row; false when refused.
    bool ScalarRow(const GZLDesignMatrixRow& row, double mu, double v, double v1, double g1, double g2,
                   const ReVero_820::AkBitSet* kept, double& weight);
    bool ScalarValues(const double* x, int size, double y, double f, double w, double mu, double v, double v1,
                      double g1, double g2, const ReVero_820::AkBitSet* kept, double& weight);
    // AddPackedBlock's start: what single rows left buffered goes into the block first, then,
    // where the tiles form the weighted values themselves (two and four lanes), the block's
    // update; otherwise the block's weighted rows w_t x_t into fvPanelZ. With factors and a
    // gradient, the update adds the gradient's terms too. Answers nullptr when the update is
    // done, fvPanelZ otherwise.
    double* StartPackedBlock(const double* x, int rows, int n, const double* weights, const double* factors,
                             double* gradient);

    int fN;
    double fPhi;
    IGZLLogLikeFunc* fpLogLike;
    ReVero_820::AkSymMatrix fBlock;
    // Scalar rows reach the block in blocks of rows (one rank-k update each) instead of one
    // rank-one update per record; every read of the block and every direct write to it applies
    // what is still buffered first.
    mutable ReVero_820::AkCrossProductAccumulator fAccumulator;
    // A row with the aliased columns set to zero (IncrementNR).
    std::vector<double> fvKeptRow;
    // AddPackedBlock's scratch: the block's weighted rows (eight lanes).
    std::vector<double> fvPanelZ;
    // What the next AddPackedBlock asks of memory while it runs (PrefetchDuringNextUpdate).
    const void* fpPrefetch = nullptr;
    std::size_t fPrefetchBytes = 0;
    std::vector<double> fvExtraColumn;
    double fExtraDiagonal;
    const GZLSettings& fSettings;
    bool fbExtraOnly;
    bool fbCanonicalLink;
    bool fbFisher;
    bool fbNegBinLink;
    bool fbNegBinomial;
    double fK;
    // The binomial single dependent maps y to its event indicator.
    bool fbEventIndicator;
};

} // namespace GZLM_NAMESPACE_800

#endif
