#ifndef GENLINFIT_GZLPOSTSTATFACTORY_H
#define GENLINFIT_GZLPOSTSTATFACTORY_H

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLHessianMatrix.h"
#include "genlinfit/GZLNomAccumStats.h"
#include "genlinfit/GZLOrdAccumStats.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLDevianceFunc.h"
#include "genlinfit/IGZLLagrangeMultiplierTest.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "genlinfit/IGZLPearsonFunc.h"
#include "genlinfit/IGZLVarianceFunc.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <limits>
#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLEventIndicator;

// The packed rows whose mean the link gives at a pass's estimates and those whose mean it does
// not, as a goodness-of-fit pass over every packed row in place found them (known is false
// otherwise: records, aggregated rows, the constant part alone, a cancelled pass).
struct GZLPackedMeanCounts {
    bool known = false;
    int withMean = 0;
    int withoutMean = 0;
};

// The constant part of the log-likelihood of a Poisson fit with the log link summed over every
// packed row in place at the scale phi (a number, not missing), as ComputeConstantPart or Compute
// found it (known is false otherwise). It does not depend on the estimates.
struct GZLPackedConstantPart {
    bool known = false;
    double value = 0.0;
    double phi = 0.0;
};

// The goodness-of-fit pass after the estimates are final: deviance, Pearson chi-square and the
// constant (non-kernel) part of the log-likelihood at the final parameters and scale. A single
// 0/1 binomial dependent and the multinomial models are summed over the aggregated covariate
// patterns, so that the sums are those of the grouped data.
class GZLPostStatFactory {
public:
    explicit GZLPostStatFactory(GZLDesignMatrix& dm);
    GZLPostStatFactory(const GZLPostStatFactory&) = delete;
    GZLPostStatFactory& operator=(const GZLPostStatFactory&) = delete;
    ~GZLPostStatFactory();

    AkCommon_820::AkStatus Compute(const std::vector<double>& beta, double phi);
    /// The same pass for the constant part alone: the same constant part and the same status
    /// (and bad-row count, where the rows are packed: those before the first processed row),
    /// the deviance and Pearson chi-square left missing where it takes the short road.
    AkCommon_820::AkStatus ComputeConstantPart(const std::vector<double>& beta, double phi);
    /// k to the variance, log-likelihood and deviance functions and the negative binomial link.
    bool SetParam(double k);
    double GetDevianceValue() const { return fDeviance; }
    double GetPearsonValue() const { return fPearson; }
    double GetLikeliConstPartValue() const { return fConstPart; }
    int GetNBadRecords() const { return fNBadRecords; }
    /// The packed rows with and without a mean at the last Compute's estimates.
    const GZLPackedMeanCounts& GetPackedMeanCounts() const { return fMeanCounts; }
    /// The last pass's constant part over the packed rows (Poisson log form).
    const GZLPackedConstantPart& GetPackedConstantPart() const { return fPackedConstPart; }
    /// A constant part an earlier pass found over the same packed rows: a Compute at the same
    /// scale takes it as its own instead of adding each row's term again (each row still asked
    /// whether its term is defined, which every term of a known part was). Unknown, or at
    /// another scale, it changes nothing.
    void UsePackedConstantPart(const GZLPackedConstantPart& part) { fGivenConstPart = part; }
    /// Whether a binomial fit's mean at the last Compute's estimates came within 10 machine
    /// epsilons of 0 or 1 on some row (every row of the model, 0/1 dependent or events/trials):
    /// the fitted probabilities are numerically 0 or 1, the mark of separated data.
    bool HasFittedProbabilityAtLimit() const {
        return fMinBinomialMean < kFittedProbabilityLimit || fMaxBinomialMean > 1.0 - kFittedProbabilityLimit;
    }
    /// How close to 0 or 1 a fitted probability may come: 10 machine epsilons.
    static constexpr double kFittedProbabilityLimit = 10.0 * std::numeric_limits<double>::epsilon();
    void Display() const;

private:
    bool DoCompute(const GZLDesignMatrixRow& row, const std::vector<double>& beta);
    // One row's sums from its linear predictor and scalars; whether the row was processed.
    bool DoComputeValues(double eta, double y, double f, double w, double events, double trials);
    // A packed row's response (and, for a single 0/1 dependent, the events and trials of its
    // own pattern) as the row served to the pass holds them.
    void RowScalars(double dependent, double f, double w, double& events, double& trials, double& y) const;
    // Adds one row's constant part; the new total, or missing.
    double ConstantValues(double y, double f, double w, double events, double trials);
    AkCommon_820::AkStatus Run(const std::vector<double>& beta, double phi, bool constantOnly);
    // The mean at eta, missing where the link answers missing.
    double Mean(double eta) const;
    // Widens the range of the pass's binomial means by mu.
    void ObserveBinomialMean(double mu) {
        fMinBinomialMean = mu < fMinBinomialMean ? mu : fMinBinomialMean;
        fMaxBinomialMean = mu > fMaxBinomialMean ? mu : fMaxBinomialMean;
    }
    // Whether the pass reads the packed rows in place (rows served by Next, every column fitted).
    bool UsesPackedRows(const std::vector<double>& beta) const;
    AkCommon_820::AkStatus PackedPass(const std::vector<double>& beta, bool constantOnly, int& processed, int& bad);
    // PackedPass of the Poisson log form (its constant-part-only pass is PackedPass's): the rows inside the
    // link's range with a response >= 0 and a weight product != 0 summed in line, with the
    // operations of DoComputeValues in their order; every other row by DoComputeValues.
    // With constantGiven the rows' constant terms are not added (the given part is the pass's).
    AkCommon_820::AkStatus PackedPoissonLogPass(const std::vector<double>& beta, bool constantGiven, int& processed,
                                                int& bad);
    // The same for a single 0/1 dependent with the logit link: the rows whose mean lies strictly
    // between 0 and 1, of a response 0 or 1 and positive weights, in line.
    AkCommon_820::AkStatus PackedSingleLogitPass(const std::vector<double>& beta, int& processed, int& bad);

    enum class InlineForm { kNone, kPoissonLog, kBinomialLogit };
    InlineForm fInlineForm = InlineForm::kNone;
    GZLDesignMatrix& fDesignMatrix;
    const GZLSettings* fpSettings;
    int fNParams;
    double fDeviance;
    double fPearson;
    double fConstPart;
    double fNCases;
    double fDistParam;
    AkConst::DistType fDist;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLink;
    std::unique_ptr<IGZLVarianceFunc> fpVariance;
    std::unique_ptr<IGZLPearsonFunc> fpPearson;
    std::unique_ptr<IGZLDevianceFunc> fpDevianceFunc;
    std::unique_ptr<IGZLLogLikeFunc> fpLogLike;
    // A single binomial dependent's event indicator, asked for every row.
    std::unique_ptr<const GZLEventIndicator> fpEventOf;
    int fNBadRecords;
    // Rows of the current pass whose mean the link does not give; the counts of the last pass.
    int fNRowsWithoutMean = 0;
    GZLPackedMeanCounts fMeanCounts;
    GZLPackedConstantPart fPackedConstPart;
    GZLPackedConstantPart fGivenConstPart;
    // The smallest and largest mean of a binomial model's rows in the last pass (1 and 0 before
    // any).
    double fMinBinomialMean = 1.0;
    double fMaxBinomialMean = 0.0;
    bool fbBinomial;
    bool fbSingleBinomial;
    std::unique_ptr<GZLOrdAccumStatsPost> fpOrdinal;
    std::unique_ptr<GZLNomAccumStatsPost> fpNominal;
};

// The second post-estimation pass: the middle matrix of the robust covariance, the kernel
// log-likelihood at the final scale (deviance or Pearson scale), the Hessian at the final
// estimates into a holder of the caller and the sums of the score test.
class GZLSecondPostStatFactory {
public:
    /// With a covariance (the parameters' covariance in information form) the score test of the
    /// model is made; the Hessian holder, when given, is borrowed.
    GZLSecondPostStatFactory(GZLDesignMatrix& dm, const ReVero_820::AkSymMatrix* covariance, GZLHessianMatrix* hessian);
    GZLSecondPostStatFactory(const GZLSecondPostStatFactory&) = delete;
    GZLSecondPostStatFactory& operator=(const GZLSecondPostStatFactory&) = delete;
    ~GZLSecondPostStatFactory();

    AkCommon_820::AkStatus Compute(double phi, const std::vector<double>& beta);
    /// The counts of a goodness-of-fit pass over the same packed rows at the same estimates
    /// (GZLPostStatFactory::GetPackedMeanCounts): a pass that only counts the rows with a mean
    /// takes them instead of reading the rows again. Unknown counts change nothing.
    void UsePackedMeanCounts(const GZLPackedMeanCounts& counts) { fMeanCounts = counts; }
    bool SetParam(double k);
    const ReVero_820::AkSymMatrix* GetPartRobCovValue() const { return &fRobust; }
    double GetLogLikeValue() const { return fLogLike; }
    IGZLLagrangeMultiplierTest* GetLMP() const { return fpLMTest.get(); }
    int GetNBadRecords() const { return fNBadRecords; }
    int GetNBadRecordsForRobust() const { return fNBadRecords + fNRobustFailures; }
    int GetNBadRecordsForLikeLi() const { return fNBadRecords + fNLikelihoodFailures; }
    int GetNBadRecordsForScore() const { return fNBadRecords + fNHessianFailures; }
    void Display() const;

private:
    bool DoCompute(double phi, const GZLDesignMatrixRow& row, const std::vector<double>& beta);
    // Whether the pass only counts the rows whose mean is defined and may read the packed rows
    // in place for it; the pass that does so.
    bool CountsMeansOnly(const std::vector<double>& beta) const;
    AkCommon_820::AkStatus PackedMeansPass(const std::vector<double>& beta, int& processed, int& bad);
    bool ComputePartRobCov(double phi, double mu, const GZLDesignMatrixRow& row, double v, double d);

    GZLDesignMatrix& fDesignMatrix;
    const GZLSettings* fpSettings;
    int fNParams;
    double fNCases;
    double fDistParam;
    int fScaleMethod;
    int fCovbType;
    ReVero_820::AkSymMatrix fRobust;
    AkConst::LinkType fLinkType;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLink;
    std::unique_ptr<IGZLVarianceFunc> fpVariance;
    std::unique_ptr<IGZLLogLikeFunc> fpLogLike;
    // A single binomial dependent's event indicator, asked for every row.
    std::unique_ptr<const GZLEventIndicator> fpEventOf;
    double fLogLike;
    int fNBadRecords;
    int fNLikelihoodFailures;
    int fNRobustFailures;
    int fNHessianFailures;
    GZLPackedMeanCounts fMeanCounts;
    GZLHessianMatrix* fpHessian;
    std::unique_ptr<IGZLLagrangeMultiplierTest> fpLMTest;
    std::unique_ptr<GZLOrdAccumStatsPostSec> fpOrdinal;
    std::unique_ptr<GZLNomAccumStatsPostSec> fpNominal;
    bool fbBinomial;
    bool fbSingleBinomial;
};

} // namespace GZLM_NAMESPACE_800

#endif
