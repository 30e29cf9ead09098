#ifndef GENLINFIT_GZLSCORE_H
#define GENLINFIT_GZLSCORE_H

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLDesignMatrixRow.h"
#include "genlinfit/GZLNomAccumStats.h"
#include "genlinfit/GZLScoreStats.h"
#include "genlinfit/GZLSettings.h"
#include "statbase/core/AkConst.h"
#include "genlinfit/IGZLVarianceFunc.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// Scores one encoded record with a fitted generalized linear model: the linear predictor and its
// standard error, the mean and its confidence interval, the raw and Pearson residuals, and for
// categorical targets the per-category predictors, probabilities, intervals and the predicted
// category. The record is encoded by the fit's own design matrix in scoring mode, so it is
// validated exactly as during fitting.
//
// Every output of a record is computed at most once: an output that another one needs is taken
// from the per-record cache, whose validity is the computed mask (cleared at every record). The
// design row and the per-category buffers are members sized on the first record and reused, so
// scoring allocates nothing per record after the first.
//
// Not copied; GetValues is const but writes the row and the caches, so one scorer serves one
// thread at a time. Owned by the algorithm that made it.
class GZLScore {
public:
    // Bits of the requested outputs (and of the computed mask).
    static constexpr long kXBPRED = 0x1;
    static constexpr long kXBSTDERROR = 0x2;
    static constexpr long kMEANPRED = 0x4;
    static constexpr long kCIMEANPRED = 0x8;
    static constexpr long kLEVERAGE = 0x10;
    static constexpr long kRESID = 0x20;
    static constexpr long kPEARSONRESID = 0x40;
    static constexpr long kDEVIANCERESID = 0x80;
    static constexpr long kSTDPEARSONRESID = 0x100;
    static constexpr long kSTDDEVIANCERESID = 0x200;
    static constexpr long kLIKELIHOODRESID = 0x400;
    static constexpr long kCOOK = 0x800;
    static constexpr long kCATPRED = 0x1000;
    static constexpr long kConf1 = 0x2000;
    static constexpr long kConf2 = 0x4000;
    static constexpr long kRawPropensity = 0x8000;
    // Two category probabilities closer than this (divided by K + 1) tie.
    static constexpr double kTieTolerance = 1.4901161193847656e-8;

    using Interval = std::pair<double, double>;

    explicit GZLScore(const GZLDesignMatrix& designMatrix);
    GZLScore(const GZLScore&) = delete;
    GZLScore& operator=(const GZLScore&) = delete;
    ~GZLScore();

    void SetScoringTypes(long types);
    void SetEstimatedParameters(const std::vector<double>& estimates);
    void SetScaleValue(double scale);
    /// Not owned; must outlive the scorer's use.
    void SetSigmaMatrix(const ReVero_820::AkSymMatrix* sigma);
    /// With the Wald F test and a confidence level, the critical value becomes the t quantile.
    void SetDF(double df);
    /// False without a variance or link function; else the distribution parameter goes to the
    /// variance function (and to the negative binomial link).
    bool SetParam(double param);

    /// Whether the requested outputs can be computed by this model (cached until a setter that
    /// it depends on changes).
    bool IsValid() const;
    /// Scores the record into stats (initialized first). Errors: 130046 without valid score
    /// types, 130078 for a factor value that is missing, out of range or without training
    /// cases, 130053 when the record fails the design checks, 130048 when a requested linear
    /// predictor (or per-category list) cannot be formed; the other outputs are still stored.
    AkCommon_820::AkStatus GetValues(const AkCommon_820::Record& record, GZLScoreStats& stats) const;

    // Per-record outputs on the current design row; missing (or an empty list) when they cannot
    // be formed.
    double GetXBPRED() const;
    double GetXBSTDERROR() const;
    double GetMEANPRED() const;
    Interval GetCIMEANPRED() const;
    /// The mean goes through the pointer when one is given.
    double GetRESID(double* mean) const;
    double GetPEARSONRESID() const;
    double GetCATPREDBinomial() const;
    const std::vector<double>& GetXBPREDMULTINOMIAL() const;
    const std::vector<double>& GetXBSTDERRORMULTINOMIAL() const;
    const std::vector<double>& GetMEANPREDMULTINOMIAL() const;
    const std::vector<Interval>& GetCIMEANPREDMULTINOMIAL() const;
    double GetCATPREDMultinomial() const;
    const std::vector<double>& GetXBPREDNOMINAL() const;
    const std::vector<double>& GetXBSTDERRORNOMINAL() const;
    const std::vector<double>& GetMEANPREDNOMINAL() const;
    const std::vector<Interval>& GetCIMEANPREDNOMINAL() const;
    double GetCATPREDNominal() const;
    /// Every effect factor's value names a category with training cases.
    bool IsCategoryUsed(const AkCommon_820::Record& record) const;
    /// The row's response is a value the distribution admits.
    bool IsValidDependent() const;

protected:
    bool IsComputed(long bit) const { return (fComputed & bit) != 0; }
    void MarkComputed(long bit) const { fComputed |= bit; }
    bool IsFlagTarget() const { return fDistType == AkConst::DIST_BINOMIAL && fbSingleDependent; }
    bool IsEventsTrials() const { return fDistType == AkConst::DIST_BINOMIAL && fbEventsTrials; }
    // Events/trials: the trials are present, positive and whole.
    bool HasGoodTrials() const;
    // The index of the largest probability, ties (within the tolerance) to the larger training
    // count of the target category, then to the lower index; missing for a missing probability.
    double PickCategory(const std::vector<double>& probs) const;
    // The probabilities of an ordinal target's categories from the cumulative ones, into
    // fvCategoryProbs; false when some cumulative probability is missing.
    bool FillOrdinalCategoryProbs() const;

    long fScoringTypes;
    std::vector<double> fvEstimates;
    double fScale;
    const ReVero_820::AkSymMatrix* fpSigma;
    const GZLDesignMatrix* fpDesignMatrix;
    const GZLSettings* fpSettings;
    mutable GZLDesignMatrixRow fRow;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLink;
    std::unique_ptr<IGZLVarianceFunc> fpVariance;
    mutable bool fbValidated;
    double fDF;
    const std::vector<int>* fpFactorIndices;
    const GZLFactorCounts* fpFactorCounts;
    mutable long fComputed;
    mutable double fXBPRED;
    mutable double fXBSTDERROR;
    mutable double fMEANPRED;
    mutable double fRESID;
    mutable double fPEARSONRESID;
    mutable double fCATPRED;
    mutable std::vector<double> fvCategoryProbs;
    double fZ;

    // Read once from the settings.
    AkConst::DistType fDistType;
    GZLConst_800::ModelType fModelType;
    bool fbSingleDependent;
    bool fbEventsTrials;
    int fNCategories;
    // The dependent's mean added back to the predictions of a centred response (else 0).
    double fResponseShift;
    // Per-category buffers, sized on first use and reused.
    mutable std::vector<double> fvXBPREDs;
    mutable std::vector<double> fvXBSTDERRORs;
    mutable std::vector<double> fvMEANPREDs;
    mutable std::vector<Interval> fvCIMEANPREDs;
    mutable std::vector<double> fvGradient;
    mutable std::vector<double> fvBlockVSV;
    mutable std::vector<int> fvCandidates;
    mutable std::unique_ptr<GZLNomAccumStats> fpNomStats;
};

} // namespace GZLM_NAMESPACE_800

#endif
