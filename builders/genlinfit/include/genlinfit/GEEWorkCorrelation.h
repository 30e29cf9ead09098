#ifndef GENLINFIT_GEEWORKCORRELATION_H
#define GENLINFIT_GEEWORKCORRELATION_H

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLDesignMatrixRow.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLVarianceFunc.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

// Exported switch, on at load: the moment estimates of the working correlation first scale
// every residual by a power of 16 that brings the largest one near 1, so that the sums of
// products stay inside the floating-point range. The factor cancels in the estimates.
extern "C" {
extern unsigned char bScaleResiduals;
}

namespace GZLM_NAMESPACE_800 {

/// The largest absolute non-missing element of v; missing when there is none.
double VecMaxAbs(const std::vector<double>& v);
/// Multiplies every non-missing element of v by factor.
void VecScale(std::vector<double>& v, double factor);

// Estimates the working correlation matrix R of a GEE model by the method of moments from the
// Pearson residuals at given parameters, for the structure the settings choose: independent,
// AR(1), exchangeable, fixed (the settings' values), M-dependent or unstructured. R has one row
// per within-subject position (T = the design matrix's largest group size), 1 on its diagonal.
// Residuals are placed by within-subject position, not by record order; a subject weighs the
// frequency weight of its first record. Moment estimates >= 1 (<= -1) are stored as 0.9999
// (-0.9999). The settings and the design matrix are borrowed and must outlive the estimator.
class GEEWorkCorrelation {
public:
    GEEWorkCorrelation(const GZLSettings& settings, GEEDesignMatrix& dm);
    GEEWorkCorrelation(const GEEWorkCorrelation&) = delete;
    GEEWorkCorrelation& operator=(const GEEWorkCorrelation&) = delete;
    virtual ~GEEWorkCorrelation();

    /// Stores p (the number of estimable parameters) and estimates R at beta for the settings'
    /// correlation type. The moment structures never fail (no usable residual gives the
    /// identity); the fixed structure answers error 130059 (not T(T-1)/2 values) or 130060 (a
    /// value outside [0, 1]) with R untouched; error 130089 (R untouched) when the design
    /// matrix refuses a new pass. An unknown type leaves R as it is and answers OK. The answer
    /// is also kept as the estimator's status.
    AkCommon_820::AkStatus ComputeCorrMatrix(const std::vector<double>& beta, double p, ReVero_820::AkSymMatrix& r);
    /// Sets the negative binomial k on the variance function and, for the negative binomial
    /// link, on the link; false (nothing done) for another distribution or a missing function.
    bool SetParam(double k);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    /// The number of measurements of a subject: its distinct non-negative within-subject
    /// indices, or its number of records when it has none.
    int GetWSCount(const GEEDesignMatrixRowGroup& group);
    /// Resets every entry of residuals (sized by the caller, normally to T) to missing and puts
    /// each record's Pearson residual at its within-subject index (its place in the group when
    /// the index is negative); a later record at the same position replaces an earlier one, a
    /// position beyond the vector is dropped. weight, when missing, receives the frequency
    /// weight of the first record. True when at least one residual is not missing.
    bool ComputeRowGroupResiduals(const GEEDesignMatrixRowGroup& group, const std::vector<double>& beta,
                                  double& weight, std::vector<double>& residuals);
    /// sqrt(omega / V(mu)) (y - mu) with eta = offset + x'beta and mu the inverse link of eta;
    /// missing when mu or V is missing, V <= 0, the row is flagged invalid or the result is not
    /// finite.
    double ComputePearsonResidualValue(const GZLDesignMatrixRow& row, const std::vector<double>& beta) const;
    /// The power of 16 that brings x near 1: 16^-(k+1) for x > 1 and 16^(k+1) for x < 1, k the
    /// integer part of |ln x| / ln 16 capped at 39; 1 for x <= 0 (or NaN) and x == 1.
    double ScalingCoefficient(double x) const;
    /// w times the sum of the squares of the non-missing residuals.
    double ComputeGroupPartPhi(const std::vector<double>& residuals, double w) const;

    // The structures, each leaving R of order T (T K' for the ordinal multinomial).
    virtual AkCommon_820::AkStatus ComputeIndependentCorrMatrix(const std::vector<double>& beta,
                                                                ReVero_820::AkSymMatrix& r);
    virtual AkCommon_820::AkStatus ComputeExchangeableCorrMatrix(const std::vector<double>& beta,
                                                                 ReVero_820::AkSymMatrix& r);
    virtual AkCommon_820::AkStatus ComputeAROneCorrMatrix(const std::vector<double>& beta, ReVero_820::AkSymMatrix& r);
    virtual AkCommon_820::AkStatus ComputeMDependentCorrMatrix(const std::vector<double>& beta,
                                                               ReVero_820::AkSymMatrix& r);
    virtual AkCommon_820::AkStatus ComputeUnstructuredCorrMatrix(const std::vector<double>& beta,
                                                                 ReVero_820::AkSymMatrix& r);
    virtual AkCommon_820::AkStatus ComputeFixedCorrMatrix(const std::vector<double>& beta, ReVero_820::AkSymMatrix& r);

    // phi and the correlation denominators from the Pearson sum s, the weighted measurement
    // count nStar and the pair counts: with the adjustment on, nStar > p and every pair count
    // > p, phi = s / (nStar - p) and each denominator = its count - p; otherwise phi = s / nStar
    // and the counts are the denominators. phi is missing when nStar <= 0 outside the adjusted
    // case (the scalar form then leaves the denominator missing too).
    virtual void ComputePhiAndDenominator(double s, double nStar, double pairCount, double& phi,
                                          double& denominator) const;
    virtual void ComputePhiAndDenominator(double s, double nStar, ReVero_820::AkSymMatrix& counts,
                                          double& phi) const;
    virtual void ComputePhiAndDenominator(double s, double nStar, std::vector<double>& counts, double& phi) const;

    /// Dumps the type, p, the design matrix, the adjustment flag and the fixed values to the
    /// display stream.
    virtual void Display() const;

protected:
    // The correlation numerator / denominator / phi; 0 when the denominator or phi is 0 or
    // missing; bounded to +-0.9999.
    static double Correlation(double numerator, double denominator, double phi);
    // The design matrix's largest group size, kept in fT.
    int MaxGroupSize();
    // Starts a pass and sets fT. False when the design matrix refuses.
    bool StartPass();
    // The count and range checks of the fixed values for T positions: OK, 130059 or 130060.
    AkCommon_820::AkStatus CheckFixedValues(int t) const;

    GZLConst_800::CorrType fCorrType;
    double fP;
    GEEDesignMatrix* fpDesignMatrix;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLink;
    std::unique_ptr<IGZLVarianceFunc> fpVariance;
    bool fbAdjust;
    const std::vector<double>& fvFixedValues;
    double fM;
    const GZLSettings* fpSettings;
    AkCommon_820::AkStatus fStatus;
    double fLn16;
    std::vector<double> fvPowersOf16;
    std::vector<double> fvPowersOfInv16;
    // Per-estimate state: T, the residual vector of a subject and the positions seen in it.
    int fT;
    std::vector<double> fvResiduals;
    std::vector<char> fvSeen;

private:
    // The moment frame: the scaling pass when bScaleResiduals is set, then one pass in which
    // every subject with a usable residual adds to s and nStar and hands its scaled residuals
    // and weight to pairs. False when the design matrix refuses a pass.
    template <class PairSums>
    bool MomentPass(const std::vector<double>& beta, double& s, double& nStar, PairSums pairs);
    // The one moment estimate of the exchangeable (every pair of present positions) or, with
    // adjacentOnly, the AR(1) structure (neighbouring positions); false when no pass can start.
    bool ScalarCorrelation(const std::vector<double>& beta, bool adjacentOnly, double& alpha);
};

// The working correlation of the ordinal multinomial model with K categories: every record has
// K' = K - 1 standardized category-indicator residuals, and R has one K'-by-K' block per pair
// of within-subject positions (order T K'), identity blocks on the diagonal. No residual
// scaling and no phi are used; a record with a category probability outside (0, 1) leaves its
// position out. The fixed structure puts r_st times the identity in block (s, t).
class GEEWorkCorrForMultinomial : public GEEWorkCorrelation {
public:
    GEEWorkCorrForMultinomial(const GZLSettings& settings, GEEDesignMatrix& dm);
    ~GEEWorkCorrForMultinomial() override;

    AkCommon_820::AkStatus ComputeIndependentCorrMatrix(const std::vector<double>& beta,
                                                        ReVero_820::AkSymMatrix& r) override;
    AkCommon_820::AkStatus ComputeExchangeableCorrMatrix(const std::vector<double>& beta,
                                                         ReVero_820::AkSymMatrix& r) override;
    AkCommon_820::AkStatus ComputeAROneCorrMatrix(const std::vector<double>& beta, ReVero_820::AkSymMatrix& r) override;
    AkCommon_820::AkStatus ComputeMDependentCorrMatrix(const std::vector<double>& beta,
                                                       ReVero_820::AkSymMatrix& r) override;
    AkCommon_820::AkStatus ComputeUnstructuredCorrMatrix(const std::vector<double>& beta,
                                                         ReVero_820::AkSymMatrix& r) override;
    AkCommon_820::AkStatus ComputeFixedCorrMatrix(const std::vector<double>& beta, ReVero_820::AkSymMatrix& r) override;

    using GEEWorkCorrelation::ComputePhiAndDenominator;
    // The pair-count denominators: with the adjustment on and n > p, n - p.
    void ComputePhiAndDenominator(double& n) const;
    // Per lag (pair): with the adjustment on and every count > p, each count less the integer
    // part of p; otherwise unchanged. The matrix form reads and writes its lower triangle.
    void ComputePhiAndDenominator(std::vector<double>& counts) const;
    void ComputePhiAndDenominator(ReVero_820::AkSymMatrix& counts) const;

    /// As ComputeRowGroupResiduals with K' residuals per position (residuals sized T K' by the
    /// caller, valid sized T): valid[s] is set when position s got a record whose K' residuals
    /// were all formed. True when some position is valid.
    bool ComputeRowGroupRes(const GEEDesignMatrixRowGroup& group, const std::vector<double>& beta, double& weight,
                            std::vector<double>& residuals, std::vector<bool>& valid);
    /// gamma_j: the inverse link of theta_j - eta for 0 <= j < K', 0 for j = -1, 1 for j = K';
    /// missing otherwise or when the link cannot be inverted.
    double ComputeCumProb(int j, double eta, const std::vector<double>& beta) const;
    /// The K category probabilities of the row into probs (resized): eta = x'beta_slopes -
    /// offset; a missing gamma_0 counts as 0, a missing gamma_j as gamma_(j-1); a difference
    /// that is not positive as 0.
    void ComputeProbabilities(const GZLDesignMatrixRow& row, const std::vector<double>& beta,
                              std::vector<double>& probs) const;
    void Display() const override;

private:
    // R of order T K' with identity diagonal blocks and the K'-by-K' block of the lag (block
    // index by lag, 0 beyond the last) off the diagonal.
    void FillByLag(const std::vector<std::vector<double>>& blocks, ReVero_820::AkSymMatrix& r) const;
    // Adds (w / 2)(e_s e_t' + e_t e_s') to the K'-by-K' block c.
    void AddSymmetricPair(const std::vector<double>& e, int s, int t, double w, std::vector<double>& c) const;
    // The multinomial moment pass: pairs gets each subject's residuals, validity and weight.
    template <class PairSums>
    bool MultinomialPass(const std::vector<double>& beta, PairSums pairs);

    int fNCategories;
    int fNCatMinusOne;
    int fOffset;
    std::vector<bool> fvValid;
    mutable std::vector<double> fvProbs;
};

/// The estimator for the settings' model: the multinomial form for the ordinal multinomial
/// distribution, else the scalar one. The caller owns it.
GEEWorkCorrelation* CreateWorkCorrelation(const GZLSettings& settings, GEEDesignMatrix& dm);

} // namespace GZLM_NAMESPACE_800

#endif
