#ifndef GENLINFIT_GZLNOMACCUMSTATS_H
#define GENLINFIT_GZLNOMACCUMSTATS_H

#include "genlinfit/GZLDesignMatrixRow.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLSparseVector.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymBlockMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

class IGZLDevianceFunc;
class IGZLPearsonFunc;
class IGZLLogLikeFunc;
class GZLLogLikeMultinomial;

// The nominal multinomial (baseline-category logit) model with K categories, the last (K - 1)
// the reference: category j < K - 1 has its own block of q coefficients beta_j (entries j q ..
// j q + q - 1) and probability proportional to exp(o + x beta_j), the reference to exp(0). The
// base computes the probabilities with guards against overflow and underflow of the
// exponentials; the derived accumulators add what the data passes need. Rows are read as sparse
// vectors of their non-zero design values, gathered into buffers the object keeps, so a row
// allocates nothing.
class GZLNomAccumStatsBase {
public:
    GZLNomAccumStatsBase(int q, int k);
    virtual ~GZLNomAccumStatsBase();

    /// The row's probabilities: the non-zero values among its first q, with its offset. False
    /// when beta does not have q (K - 1) values or the linear predictors are not numbers.
    bool ComputeProbabilities(const GZLDesignMatrixRow& row, const std::vector<double>& beta,
                              std::vector<double>& probs, double& logRef) const;
    /// probs[j] of the K categories and logRef = ln probs[K - 1] for the sparse row x and the
    /// offset. False, probs and logRef untouched, when beta does not have q (K - 1) values or a
    /// linear predictor is not a number (NaN).
    bool ComputeProbabilities(const GZLSparseVector& x, const std::vector<double>& beta, double offset,
                              std::vector<double>& probs, double& logRef) const;
    void Display() const;

    int GetNBasicParams() const { return fNBasicParams; }
    int GetNCategories() const { return fNCategories; }

protected:
    // Gathers the non-zero values among the first q of the row (with `kept`, only those whose
    // bit is set) into the buffers; the answer views them.
    GZLSparseVector Gather(const GZLDesignMatrixRow& row, const ReVero_820::AkBitSet* kept) const;
    // The observed category of a row (its dependent truncated); -1 when not a category.
    int Category(const GZLDesignMatrixRow& row) const;

    int fNBasicParams;
    int fNCategories;
    // Row buffers, reused from row to row: the sparse row, the linear predictors while the
    // probabilities are formed, and the row's probabilities for the derived accumulators.
    mutable std::vector<int> fvPositions;
    mutable std::vector<double> fvValues;
    mutable std::vector<double> fvProbs;
    std::vector<double> fvRowProbs;
};

// Log-likelihood, gradient and information matrix of an iteration pass. The information is kept
// as the (K - 1) K / 2 blocks of q x q of a symmetric block matrix and expanded only by
// GetHessian.
class GZLNomAccumStats : public GZLNomAccumStatsBase {
public:
    GZLNomAccumStats(int q, int k);

    /// Starts a pass: every sum and count 0; the separation-check indicator is kept for the dump.
    void Reset(bool indicator);
    /// Adds one row (coefficients whose bit of `kept` is clear drop out). False, nothing counted,
    /// for a row whose category is not one of the K; false with one invalid call counted when the
    /// probabilities cannot be formed. The trackers receive the smallest probability of the row
    /// (at most 1) and the probability of the observed category.
    bool UpdateForRow(const GZLDesignMatrixRow& row, const std::vector<double>& beta, const ReVero_820::AkBitSet& kept,
                      double& minObs, double& maxObs, double& minProb, bool llOnly);
    double GetLL() const { return fLogLike; }
    const std::vector<double>& GetGradient() const { return fvGradient; }
    void GetHessian(ReVero_820::AkSymMatrix& m) const;
    void GetCounts(int& validRows, int& invalidCalls, double& weight) const;
    void Display(bool brief) const;

private:
    double fLogLike;
    std::vector<double> fvGradient;
    ReVero_820::AkSymBlockMatrix fInformation;
    int fValidRows;
    int fInvalidCalls;
    double fWeight;
    bool fbSeparationCheck;
};

// Deviance, Pearson chi-square and the constant likelihood part of the post-estimation pass over
// aggregated covariate-pattern rows (category counts and their total). The functions are
// borrowed; the log-likelihood function is the nominal one.
class GZLNomAccumStatsPost : public GZLNomAccumStatsBase {
public:
    GZLNomAccumStatsPost(int q, int k, IGZLDevianceFunc* deviance, IGZLPearsonFunc* pearson, IGZLLogLikeFunc* logLike);
    /// True when the deviance, Pearson and constant terms were all formed; false, nothing added,
    /// when the probabilities cannot be formed.
    bool UpdateForRow(const GZLDesignMatrixRow& row, const std::vector<double>& beta);
    void Display() const;

private:
    IGZLDevianceFunc* fpDevianceFunc;
    IGZLPearsonFunc* fpPearsonFunc;
    IGZLLogLikeFunc* fpLogLikeFunc;
    GZLLogLikeMultinomial* fpMultinomial;
};

// The kernel log-likelihood and the robust covariance middle matrix of the second
// post-estimation pass. The middle matrix receives f s s' per row, s the row's score
// (delta_cj - p_j) (w / phi) x in block j, as the ordinal and scalar forms do.
class GZLNomAccumStatsPostSec : public GZLNomAccumStatsBase {
public:
    GZLNomAccumStatsPostSec(const GZLSettings& settings, int q, int k, IGZLLogLikeFunc* logLike);
    /// False with one likelihood failure counted when the probabilities cannot be formed (or the
    /// category is not one of the K); else true, with a likelihood failure counted when the
    /// kernel term is missing.
    bool UpdateForRow(const GZLDesignMatrixRow& row, const std::vector<double>& beta, double phi,
                      int& likelihoodFailures, ReVero_820::AkSymMatrix& robust);
    void Display() const;

private:
    const GZLSettings* fpSettings;
    IGZLLogLikeFunc* fpLogLikeFunc;
    std::vector<double> fvScore;
};

} // namespace GZLM_NAMESPACE_800

#endif
