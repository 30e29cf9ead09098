#ifndef GENLINFIT_GZLSTATFACTORY_H
#define GENLINFIT_GZLSTATFACTORY_H

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLGradientVector.h"
#include "genlinfit/GZLHessianMatrix.h"
#include "genlinfit/GZLNomAccumStats.h"
#include "genlinfit/GZLOrdAccumStats.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "genlinfit/IGZLVarianceFunc.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// The data pass of one iteration of the maximum-likelihood fit: at given parameters and scale the
// kernel log-likelihood, the gradient and the Hessian (information form, expected or observed)
// over all records, and the fitted probabilities the separation check reads. Single-response
// rows are handled here; the multinomial models hand each row to their accumulators.
class GZLStatFactory {
public:
    explicit GZLStatFactory(GZLDesignMatrix& dm);
    GZLStatFactory(const GZLStatFactory&) = delete;
    GZLStatFactory& operator=(const GZLStatFactory&) = delete;
    ~GZLStatFactory();

    /// One pass at beta and phi: expected selects the Fisher information, llOnly forms the
    /// log-likelihood only (gradient and Hessian of the previous full pass stay), withoutScale
    /// leaves the scale (k) row out of gradient and Hessian.
    AkCommon_820::AkStatus Compute(const std::vector<double>& beta, double phi, bool expected, bool llOnly,
                                   bool withoutScale);
    /// Complete (130044) or quasi-complete (130045) separation, as warnings, from the last pass.
    AkCommon_820::AkStatus CheckCSOrQCS(const std::vector<double>& beta) const;

    double GetLogLikeValue() const { return fLogLike; }
    std::vector<double> GetGradientVector() const { return fvGradient; }
    ReVero_820::AkSymMatrix GetHessianMatrix() const { return fHessian; }
    /// The gradient and Hessian of the last full pass without copying.
    const std::vector<double>& GradientRef() const { return fvGradient; }
    const ReVero_820::AkSymMatrix& HessianRef() const { return fHessian; }
    int GetNBadRecords() const { return fNBadRecords; }
    void SetInitRedunInfo(const ReVero_820::AkBitSet& kept) { fInitRedundancy = kept; }
    /// k to the variance, the log-likelihood function, the Hessian holder and the negative
    /// binomial link; false (nothing changed) when one of them is absent.
    bool SetParam(double k);
    void ExpandGradHessian();
    void Display() const;

private:
    bool DoCompute(const GZLDesignMatrixRow& row, const std::vector<double>& beta, bool llOnly);
    // DoCompute over the design matrix's packed rows, read in place: the same steps row by row,
    // without making a row object. Used when every column is kept and the rows are as wide as
    // the parameters.
    // Counts the rows as the record loop does; the cancel object is polled after every row.
    AkCommon_820::AkStatus PackedPass(const std::vector<double>& beta, bool llOnly, int& processed, int& bad);
    // PackedPass of a single 0/1 dependent with the logit link when the gradient and the
    // information take no extra parts: the row step of each block in lanes, the same sums.
    AkCommon_820::AkStatus PackedLogitPass(const std::vector<double>& beta, int& processed, int& bad);
    // One packed row at its linear predictor eta (e = e^eta for the inline forms); weight gets
    // its weight in the information matrix (0 when it adds none).
    bool PackedRowStep(const double* x, double dependent, double f, double w, double eta, double e, bool llOnly,
                       double& weight);
    // The variance, its derivative and the link's two derivatives at mu; false when one is
    // missing.
    bool LinkVarianceValues(double mu, double& v, double& vd, double& d, double& d2) const;
    // A binomial row whose mean is a probability counts as accepted whatever its kernel gave;
    // with a single dependent, its fitted probability of the observed outcome goes into the
    // separation checks. Other rows keep `accepted`.
    bool ObserveBinomial(double mu, double dependent, bool accepted);
    // The separation statistics of a single binomial dependent's row: its mean and event indicator.
    void ObserveEvent(double mu, double event);
    // The row with the columns outside the kept set at zero: the row itself when every column is
    // kept, else the reused copy.
    const GZLDesignMatrixRow& KeptColumns(const GZLDesignMatrixRow& row);

    GZLDesignMatrix& fDesignMatrix;
    const GZLSettings* fpSettings;
    AkConst::DistType fDist;
    double fDistParam;
    double fNCases;
    int fNParams;
    AkConst::LinkType fLinkType;
    double fLinkParam;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLink;
    std::unique_ptr<IGZLLogLikeFunc> fpLogLike;
    std::unique_ptr<IGZLVarianceFunc> fpVariance;
    std::unique_ptr<GZLGradientVector> fpGradient;
    std::unique_ptr<GZLHessianMatrix> fpHessian;
    double fLogLike;
    std::vector<double> fvGradient;
    ReVero_820::AkSymMatrix fHessian;
    int fNBadRecords;
    ReVero_820::AkBitSet fInitRedundancy;
    // The kept set as one flag per column, made once per pass, and whether all are set.
    std::vector<unsigned char> fvKeptMask;
    bool fbAllKept = true;
    GZLDesignMatrixRow fMaskedRow;
    bool fbBinomial;
    bool fbSingleBinomial;
    double fMinObserved;
    double fMaxObserved;
    double fMinCategory;
    std::unique_ptr<GZLOrdAccumStats> fpOrdinal;
    std::unique_ptr<GZLNomAccumStats> fpNominal;
    // The information weights, linear predictors and their exponentials of one block of packed
    // rows.
    std::vector<double> fvBlockWeights;
    std::vector<double> fvBlockEta;
    std::vector<double> fvBlockExp;
    // The Poisson log form's row step for a block in lanes: kernel terms, gradient factors and
    // whether each row took the plain road.
    std::vector<double> fvBlockTerm;
    std::vector<double> fvBlockFactor;
    std::vector<long long> fvBlockPlain;
    // The logit form's row step for a block in lanes: event indicators, means, fitted
    // probabilities of the observed outcomes, kernel coefficients and gradient factors, one
    // block's length each.
    static constexpr int kLogitResults = 5;
    std::vector<double> fvBlockLogit;
    // The Poisson model with the log link and the binomial with the logit link: the packed pass
    // forms the mean, variance and link derivatives itself, with the same arithmetic and the
    // same refusals as the link and variance objects, instead of five calls per row.
    enum class InlineForm { kNone, kPoissonLog, kBinomialLogit };
    InlineForm fInlineForm = InlineForm::kNone;
    bool InlineValues(double eta, double e, double& mu, double& v, double& vd, double& d, double& d2) const;
};

} // namespace GZLM_NAMESPACE_800

#endif
