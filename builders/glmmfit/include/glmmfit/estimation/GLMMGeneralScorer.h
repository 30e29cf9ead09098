#ifndef GLMMFIT_GLMMGENERALSCORER_H
#define GLMMFIT_GLMMGENERALSCORER_H

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/estimation/GLMMScoreStats.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "genlinfit/IGZLVarianceFunc.h"
#include "lsqcore/AkSatterthwaite.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/Record.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace AkGLMM_800 {

class GLMMAccumStats;
class GLMMInference;

/// Scores the records of a mixed model whose target is neither nominal nor ordinal
/// (normal, binomial with one dependent or with events and trials, gamma, inverse Gaussian,
/// negative binomial, Poisson, Tweedie): per record the conditional (PQL, eta = x'b + z'g + o)
/// and the marginal (MQL, eta = x'b + o) linear predictor, its standard error, the mean and its
/// confidence interval, raw and Pearson residuals on the link and the original scale, and for a
/// two-category target the probability, confidences and propensity.
///
/// Used through GLMMScorer. The estimates, the settings, the design, the inference blocks and
/// the accumulated statistics are the caller's and must outlive the scorer; the score-type list
/// is read by reference at every Score. Each quantity is computed at most once per record
/// whatever the request order; nothing is allocated per record once the first record has sized
/// the work areas (the Satterthwaite calculator, when set, works in its own storage). One
/// thread at a time.
class GLMMGeneralScorer {
public:
    /// PQL or MQL form of one quantity.
    enum Form : int { kPQL = 0, kMQL = 1 };

    /// Bits of a form's flag word: what has been computed for the current record.
    static constexpr std::uint32_t kEtaDone = 0x1;
    static constexpr std::uint32_t kStdErrDone = 0x2;
    static constexpr std::uint32_t kMeanDone = 0x4;
    static constexpr std::uint32_t kCIDone = 0x8;
    static constexpr std::uint32_t kRawLinkDone = 0x20;
    static constexpr std::uint32_t kRawOrigDone = 0x40;
    static constexpr std::uint32_t kPearsonLinkDone = 0x80;
    static constexpr std::uint32_t kPearsonOrigDone = 0x100;

    GLMMGeneralScorer(const std::vector<double>& beta, const std::vector<double>& gamma,
                      const std::vector<double>& theta, const GLMMSettings& settings,
                      const GLMMCovar_800::GLMMDesignMatrix* design, const GLMMInference* inference,
                      GLMMAccumStats* accumStats, const std::vector<GLMMConst_800::ScoreType>& scoreTypes,
                      int trueIndex, bool fixedTransformed, bool dependentTransformed);
    ~GLMMGeneralScorer();
    GLMMGeneralScorer(const GLMMGeneralScorer&) = delete;
    GLMMGeneralScorer& operator=(const GLMMGeneralScorer&) = delete;

    /// Scores the record into `stats` for every requested type in list order (types this scorer
    /// does not produce are skipped). Warning 230080 when a design row cannot be expanded or a
    /// record's trials value is not a positive integer; then nothing is written. Values that
    /// cannot be computed are missing and the status stays OK.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, GLMMScoreStats& stats);
    /// Expands the record's rows and reads its offset, target, weight and trials; warning
    /// 230080 as for Score.
    AkCommon_820::AkStatus ScorePreparation(const AkCommon_820::Record& record);

    /// The calculator of the per-record degrees of freedom; the first non-null one is kept.
    void SetSatterthwaite(ReVero_820::AkSatterthwaite* satterthwaite);
    /// Residual degrees of freedom for every record; df > 0 also sets the t percentile.
    void SetNDfByResidualMethod(double df);

    // The quantities of the current record (after ScorePreparation), each computed once.
    double GetPQLPredValue() { return Eta(kPQL); }
    double GetPQLStdErrLinear() { return StdErr(kPQL); }
    double GetPQLPredValOfMean() { return Mean(kPQL); }
    double GetPQLPredMeanSingleBin() { return SingleBinProbability(kPQL); }
    std::pair<double, double> GetPQLCI4Mean() { return CI4Mean(kPQL); }
    double GetPQLRawResidualOnLinkFun() { return RawResidualOnLink(kPQL); }
    double GetPQLRawResidualOnOrigScale() { return RawResidualOnOrig(kPQL); }
    double GetPQLPearsonResidualOnLinkFun() { return PearsonOnLink(kPQL); }
    double GetPQLPearsonResidualOnOrigScale() { return PearsonOnOrig(kPQL); }
    double GetMQLPredValue() { return Eta(kMQL); }
    double GetMQLStdErrLinear() { return StdErr(kMQL); }
    double GetMQLPredValOfMean() { return Mean(kMQL); }
    double GetMQLPredMeanSingleBin() { return SingleBinProbability(kMQL); }
    std::pair<double, double> GetMQLCI4Mean() { return CI4Mean(kMQL); }
    double GetMQLRawResidualOnLinkFun() { return RawResidualOnLink(kMQL); }
    double GetMQLRawResidualOnOrigScale() { return RawResidualOnOrig(kMQL); }
    double GetMQLPearsonResidualOnLinkFun() { return PearsonOnLink(kMQL); }
    double GetMQLPearsonResidualOnOrigScale() { return PearsonOnOrig(kMQL); }

    /// Two-category target only (else missing; a missing p gives missing): p when p >= 0.5,
    /// else 1 - p.
    double GetConf1(double p) const;
    /// |1 - 2p|, likewise.
    double GetConf2(double p) const;
    /// p for trueIndex 1, 1 - p for 0, missing otherwise; likewise.
    double GetRawPropensity(int trueIndex, double p) const;
    /// The two-sided t quantile of the settings' confidence level; missing when df <= 0.
    double ComputePercentile(double df) const;
    /// Whether the record's target value is admissible for the distribution.
    bool IsValidDependent() const;
    /// Whether the weight is positive and the repeated factors and groups are non-negative
    /// integer codes.
    bool AreRepeatedOK() const;

    int GetEventCategory() const { return fEventCategory; }
    int GetReferenceCategory() const { return fRefCategory; }
    double GetTPercentile() const { return fTPercentile; }

    void Display() const;

private:
    // Everything one form computes for the current record.
    struct FormCache {
        std::uint32_t flags = 0;
        double eta = 0.0;
        double stdErr = 0.0;
        double mu = 0.0;          // h(eta), missing when the link fails (valid with kMeanDone)
        double mean = 0.0;        // mu, times n for events and trials
        int category = -1;        // two-category target: the predicted category
        double lower = 0.0;
        double upper = 0.0;
        double rawLink = 0.0;
        double rawOrig = 0.0;
        double pearsonLink = 0.0;
        double pearsonOrig = 0.0;
        double varOverWN = 0.0;   // V(mu) / (w n), valid once the link Pearson residual exists
    };

    double Eta(int form);
    double StdErr(int form);
    // The PQL variance of eta: (x - u)'C11(x - u) + z'C22F z with u = C21L'z.
    double PQLVariance();
    double Mean(int form);
    int PredictedCategory(int form);
    double SingleBinProbability(int form);
    std::pair<double, double> CI4Mean(int form);
    // The t percentile of a form for the current record (per record with Satterthwaite).
    double TPercentile(int form);
    double RawResidualOnLink(int form);
    double RawResidualOnOrig(int form);
    double PearsonOnLink(int form);
    double PearsonOnOrig(int form);
    // The residual variance of the record, missing when the repeated indices are unknown.
    double RValue();
    // The super-subject of the record, -1 when unknown; 0 without super-subject variables.
    int SuperSubjectIndex();
    // z_s'G z_s of the record's random row within its super-subject; missing for an unknown
    // super-subject.
    double RandomVariance();
    // The target on the scale of mu: the proportion for events and trials, the event indicator
    // for a two-category target, y otherwise.
    double ResponseOnMeanScale() const;
    // h(eta) with the link's code; missing when it reports an error.
    double Inverse(double eta) const;
    void HandOverSatterthwaiteBlocks();
    bool IsSingleBinomial() const { return fbBinomial && fDependentType == AkConst::DEPENDENT_SINGLE; }
    bool IsEventsTrials() const { return fbBinomial && fDependentType != AkConst::DEPENDENT_SINGLE; }

    // References (not owned).
    const std::vector<GLMMConst_800::ScoreType>& frScoreTypes;
    const std::vector<double>& frBeta;
    const std::vector<double>& frGamma;
    [[maybe_unused]] const std::vector<double>& frTheta;  // kept with the estimates; no general-target score reads it
    const GLMMSettings& frSettings;
    const GLMMCovar_800::GLMMDesignMatrix* fpDesign;
    // The factor variables of the repeated effect and the repeated block's group variables.
    std::vector<int> fvRepeatedFactorVars;
    std::vector<int> fvRepeatedGroupVars;
    GLMMAccumStats* fpAccumStats;
    GLMMCovar_800::GLMMCovarManager* fpCovManager;
    // Design rows of the record: sparse, and dense over beta and over gamma.
    std::vector<int> fvXIndices;
    std::vector<double> fvXValues;
    std::vector<int> fvZIndices;
    std::vector<double> fvZValues;
    std::vector<double> fvDenseX;
    std::vector<double> fvDenseZ;
    // x - C21L'z over the fixed parameters (work area).
    std::vector<double> fvXMinusU;
    bool fbFixedTransformed;
    bool fbDependentTransformed;
    double fOffset;
    double fOffsetValue;
    int fOffsetVar;
    int fRegrWeightVar;
    double fWeight;
    int fDependentVar;
    AkConst::AkDependentType fDependentType;
    int fTrialsVar;
    double fTrialsValue;
    double fRecordTrials;
    bool fbBinomial;
    AkConst::DistType fDistType;
    int fNFixedEntries;
    int fNRandomEntries;
    int fNRandParamsInSS;
    std::vector<int> fvSuperSubjectVars;
    std::vector<int> fvSuperSubjectValues;
    // Blocks of the inverse of the mixed-model equations (not owned; null when unusable).
    const ReVero_820::AkRectMatrix* fpC21LeftPart;
    const ReVero_820::AkSymBlockDiagMatrix* fpC22FirstPart;
    const ReVero_820::AkSymMatrix* fpC11;
    // G of one super-subject (the covariance manager's; null without random effects).
    const ReVero_820::AkSymBlockDiagMatrix* fpG;
    double fY;
    double fRValue;
    bool fbRValueDone;
    int fSSIndex;
    bool fbSSIndexDone;
    FormCache fvForms[2];
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLinkFunc;
    std::unique_ptr<GZLM_NAMESPACE_800::IGZLVarianceFunc> fpVarianceFunc;
    int fTrueIndex;
    ReVero_820::AkSatterthwaite* fpSatterthwaite;
    bool fbSatterthwaiteBlocksGiven;
    // The derivative blocks of the residual parameters as the calculator reads them.
    std::vector<std::vector<ReVero_820::AkRectMatrix*>> fvvWZXDeriv;
    std::vector<std::vector<ReVero_820::AkSymMatrix*>> fvvWZZDeriv;
    double fResidualDF;
    double fTPercentile;
    const AkCommon_820::Record* fpRecord;
    // The largest variable index a record must hold.
    int fMaxVarIndex;
    int fRefCategory;
    int fEventCategory;
};

} // namespace AkGLMM_800

#endif
