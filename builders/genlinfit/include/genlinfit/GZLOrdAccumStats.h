#ifndef GENLINFIT_GZLORDACCUMSTATS_H
#define GENLINFIT_GZLORDACCUMSTATS_H

#include "genlinfit/GZLDesignMatrixRow.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLSparseVector.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLGradientVector;
class GZLHessianMatrix;
class IGZLDevianceFunc;
class IGZLPearsonFunc;
class IGZLLogLikeFunc;
class GZLLogLikeMultinomial;

// The ordinal multinomial (cumulative link) model with K ordered categories: P parameters, the
// K - 1 thresholds theta_0 .. theta_{K-2} first and the regression coefficients after them (from
// index K - 1). For a row with sparse design values x and offset o the linear predictor is
// d = x beta_reg - o, the cumulative probabilities gamma_k = g^-1(theta_k - d) (gamma_{-1} = 0,
// gamma_{K-1} = 1), and the category probabilities their differences. The offset thus enters
// with the opposite sign to the usual eta = theta - x beta - o. The link is a cumulative link
// whose derivative operations take gamma and answer d gamma / d eta and its derivative. The
// settings and the link are borrowed; rows are gathered into buffers the object keeps.
class GZLOrdAccumStatsBase {
public:
    GZLOrdAccumStatsBase(const GZLSettings& settings, ReVero_820::IAkLinkFunc* link, int paramSize);
    virtual ~GZLOrdAccumStatsBase();

    /// gamma_k at d: the inverse link of theta_k - d for 0 <= k <= K - 2, 0 for k = -1, 1 for
    /// k = K - 1, missing for any other k.
    double ComputeCumProb(int k, double d, const std::vector<double>& beta) const;
    /// The K category probabilities of the sparse row (probs lengthened to K when shorter); a
    /// missing cumulative probability is replaced by the one before it, and a negative difference
    /// by 0. minProb receives the smallest of them. Always true.
    bool ComputeProbabilities(const GZLSparseVector& x, std::vector<double>& probs, const std::vector<double>& beta,
                              double& minProb, const double& offset) const;
    void Display() const;

protected:
    // The non-zero values among the row's regression values (with `kept`, those whose parameter
    // bit K - 1 + i is set), gathered into the buffers; the answer views them.
    GZLSparseVector Gather(const GZLDesignMatrixRow& row, const ReVero_820::AkBitSet* kept) const;
    // The observed category of a row (its dependent truncated); -2 when the dependent is not a
    // number in [0, K), which makes both of its cumulative probabilities missing.
    int Category(const GZLDesignMatrixRow& row) const;

    const GZLSettings* fpSettings;
    ReVero_820::IAkLinkFunc* fpLink;
    int fNCategories;
    int fOffsetOfIndex;
    int fParamSize;
    mutable std::vector<int> fvPositions;
    mutable std::vector<double> fvValues;
    std::vector<double> fvProbs;
    std::vector<double> fvDerivs;
};

// The iteration pass: per row the kernel log-likelihood into the log-likelihood function and the
// gradient and information increments into the holders (all borrowed).
class GZLOrdAccumStats : public GZLOrdAccumStatsBase {
public:
    GZLOrdAccumStats(const GZLSettings& settings, ReVero_820::IAkLinkFunc* link, IGZLLogLikeFunc* logLike,
                     GZLGradientVector* gradient, GZLHessianMatrix* hessian, int paramSize);
    /// Adds one row with the expected (Fisher) or the observed information; coefficients whose
    /// bit of `kept` is clear drop out. True when every contribution was formed. The trackers
    /// receive the probability of the observed category and the row's smallest category
    /// probability (0 for a row whose contributions were not formed).
    bool UpdateForRow(const GZLDesignMatrixRow& row, const std::vector<double>& beta, bool expected,
                      const ReVero_820::AkBitSet& kept, double& minObs, double& maxObs, double& minProb);
    /// The K category probabilities and the link's density values at the K cumulative
    /// probabilities for the linear predictor d (the row is not read); both lengthened to K.
    void ComputeProbsAndDerivs(const GZLDesignMatrixRow& row, const std::vector<double>& beta,
                               std::vector<double>& probs, std::vector<double>& derivs, double d,
                               double& minProb) const;
    void Display() const;

private:
    IGZLLogLikeFunc* fpLogLikeFunc;
    GZLGradientVector* fpGradientFunc;
    GZLHessianMatrix* fpHessianFunc;
};

// Deviance, Pearson chi-square and the constant likelihood part of the post-estimation pass over
// aggregated covariate-pattern rows. The log-likelihood function is the ordinal one.
class GZLOrdAccumStatsPost : public GZLOrdAccumStatsBase {
public:
    GZLOrdAccumStatsPost(const GZLSettings& settings, ReVero_820::IAkLinkFunc* link, IGZLDevianceFunc* deviance,
                         IGZLPearsonFunc* pearson, int paramSize, IGZLLogLikeFunc* logLike);
    /// True when the deviance, Pearson and constant terms were all formed.
    bool UpdateForRow(const GZLDesignMatrixRow& row, const std::vector<double>& beta);
    void Display() const;

private:
    IGZLPearsonFunc* fpPearsonFunc;
    IGZLDevianceFunc* fpDevianceFunc;
    IGZLLogLikeFunc* fpLogLikeFunc;
    GZLLogLikeMultinomial* fpMultinomial;
};

// The kernel log-likelihood and the robust covariance middle matrix of the second
// post-estimation pass.
class GZLOrdAccumStatsPostSec : public GZLOrdAccumStatsBase {
public:
    GZLOrdAccumStatsPostSec(const GZLSettings& settings, ReVero_820::IAkLinkFunc* link, IGZLLogLikeFunc* logLike,
                            int paramSize);
    /// False, nothing counted, when a cumulative probability of the row is missing; false with a
    /// robust failure counted when a density value is missing. Otherwise true, with a likelihood
    /// failure counted for a missing kernel term and, under robust covariance, a robust failure
    /// when the middle matrix refuses the row.
    bool UpdateForRow(double phi, const GZLDesignMatrixRow& row, const std::vector<double>& beta,
                      int& likelihoodFailures, int& robustFailures, ReVero_820::AkSymMatrix& robust);
    /// robust += f s s' for the row's score s: -(dlo / pi) a at threshold c - 1, (dhi / pi) a at
    /// threshold c, -((dhi - dlo) a / pi) x in the regression block from m, with a = w / phi.
    /// False when pi <= 0.
    bool ComputePartRobCov(double phi, const GZLSparseVector& x, int m, double c, double pi, double dlo, double dhi,
                           ReVero_820::AkSymMatrix& robust, double f, double w);
    void Display() const;

private:
    IGZLLogLikeFunc* fpLogLikeFunc;
    std::vector<double> fvScore;
};

} // namespace GZLM_NAMESPACE_800

#endif
