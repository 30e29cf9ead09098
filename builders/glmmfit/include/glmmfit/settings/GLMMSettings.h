#ifndef GLMMFIT_GLMMSETTINGS_H
#define GLMMFIT_GLMMSETTINGS_H

#include "genlinfit/GZLSettings.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMRandomSpec.h"
#include "minimizer/AkOptimConst.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/settings/AkSettings.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace AkGLMM_800 {

// The complete description of one mixed-model fit: the generalized linear model settings
// (target, distribution, link, weights, offset, fixed effects, marginal means, convergence)
// extended by the random-effect blocks, the repeated (residual) block, the pseudo-likelihood
// outer loop, the optimizer's options, the requested score outputs and the warnings met while
// reading and checking the settings. The second base lets the record travel where the component
// protocol passes an AkSettings; its tree is copied with the rest and not read here.
//
// The settings reader fills a record (random blocks before a non-default repeated block), the
// component checks it with IsValidSettings and DoubleCheckSettings and reads it from then on.
// Copies are deep: a copy shares no block, list or warning with its source.
class GLMMSettings : public GZLM_NAMESPACE_800::GZLSettings, public AkXML_820::AkSettings {
public:
    // Maximum number of marginal-means specifications a fit keeps.
    static constexpr int kMaxEmmeansSpecs = 20;

    // The base defaults, with Type III effect tests by the Wald statistic.
    GLMMSettings();
    GLMMSettings(const GLMMSettings& other);
    GLMMSettings& operator=(const GLMMSettings& other);
    ~GLMMSettings() override;

    using GZLM_NAMESPACE_800::GZLSettings::Display;
    using GZLM_NAMESPACE_800::GZLSettings::IsValidSettings;

    // The base check with an empty fixed part allowed: error 301 without a target, error 130009
    // when the generalized linear settings are inconsistent.
    virtual AkCommon_820::AkStatus IsValidSettings() const;
    // Writes the settings to the stream, which is the diagnostic stream for the call's duration.
    virtual void Display(std::ostream& out) const;

    // Always OK. Adds to list 1 of the warnings, each once and in this order: 230100 (intercept
    // and no fixed effect), 230114 (a subject variable not used), 230108 (more than 20
    // marginal-means specifications, all but the first 20 dropped), 230076 (the residual
    // covariance type could not be used).
    AkCommon_820::AkStatus DoubleCheckSettings();

    // Blocks. AddRandomSpec is refused once a non-default repeated block is set, and for
    // effect variables without the kinds factor / covariate, continuous subjects or groups.
    // SetRepeated is refused for more than one effect, an effect with covariates or with a
    // continuous or subject factor, a subject among the effect's factors, continuous subjects or
    // groups, and when a random block has a subject the repeated block lacks. Both give subject
    // variables that are not factors the kind subject, also when a later check refuses.
    bool AddRandomSpec(const GLMMRandomSpec& spec);
    bool SetRepeated(const GLMMRandomSpec& spec);
    const GLMMRandomSpec& GetRepeated() const { return fRepeated; }
    int GetNRandomSpecs() const { return static_cast<int>(fvRandomSpecs.size()); }
    const std::vector<GLMMRandomSpec>& GetRandomSpecs() const { return fvRandomSpecs; }

    // False for a negative index; an index beyond the kind table grows it (new entries
    // unspecified) and is not continuous. The target is continuous when the model type is 0;
    // weights, covariates, offset and trials are continuous.
    bool IsContinuous(int variable);
    // The subject variables all random blocks share, in the order of the block with the fewest
    // subjects (the first on ties); without random blocks the repeated block's subjects.
    int GetSuperSubjects(std::vector<int>& superSubjects) const;
    // Appends each source variable that is neither excluded nor already in the destination;
    // answers the size of the source.
    int AddVariablesNoDuplicated(const std::vector<int>& source, std::vector<int>& destination,
                                 const std::vector<int>* exclusion = nullptr) const;
    // The record sort order of the data passes: super-subjects, the repeated subjects, the
    // repeated groups, and the repeated-measure factors last.
    int GetSortDataVariables(std::vector<int>& variables) const;

    void SetThetaEstType(GLMMConst_800::ThetaEstType type) { fThetaEstType = type; }
    GLMMConst_800::ThetaEstType GetThetaEstType() const { return fThetaEstType; }
    void SetLinearApprType(GLMMConst_800::LinearApprType type) { fLinearApprType = type; }
    GLMMConst_800::LinearApprType GetLinearApprType() const { return fLinearApprType; }
    // Refused: negative values and NaN.
    bool SetTolOuterLoop(double tolerance);
    double GetTolOuterLoop() const { return fTolOuterLoop; }
    // Refused: negative values.
    bool SetMaxOuterIter(int n);
    int GetMaxOuterIter() const { return fMaxOuterIter; }
    void SetInitialValuesType(GLMMConst_800::InitialValuesType type) { fInitialValuesType = type; }
    GLMMConst_800::InitialValuesType GetInitialValuesType() const { return fInitialValuesType; }
    void SetDegreesFreedomType(GLMMConst_800::DegreesFreedomType type) { fDegreesFreedomType = type; }
    GLMMConst_800::DegreesFreedomType GetDegreesFreedomType() const { return fDegreesFreedomType; }
    // Accepted: 0 < ratio < 1.
    bool SetBacktrackingRatio(double ratio);
    double GetBacktrackingRatio() const { return fBacktrackingRatio; }
    void SetScoringTypes(const std::vector<GLMMConst_800::ScoreType>& types) { fvScoringTypes = types; }
    const std::vector<GLMMConst_800::ScoreType>& GetScoringTypes() const { return fvScoringTypes; }
    void SetTargetSortOrder(AkConst::AkCategOrder order) { fTargetSortOrder = order; }
    AkConst::AkCategOrder GetTargetSortOrder() const { return fTargetSortOrder; }
    void SetFacotrsSortOrder(AkConst::AkCategOrder order) { fFactorsSortOrder = order; }
    AkConst::AkCategOrder GetFactorsSortOrder() const { return fFactorsSortOrder; }
    void SetIterEstMethod(AkConst::AkEstimationMethod method) { fIterEstMethod = method; }
    AkConst::AkEstimationMethod GetIterEstMethod() const { return fIterEstMethod; }
    void SetSearchDirMethod(AkConst::AkSearchDirMethod method) { fSearchDirMethod = method; }
    AkConst::AkSearchDirMethod GetSearchDirMethod() const { return fSearchDirMethod; }
    void SetHessianInvSubstMethod4QN(AkConst::AkHessianInvSubstMethod method) { fHessianInvSubstMethod4QN = method; }
    AkConst::AkHessianInvSubstMethod GetHessianInvSubstMethod4QN() const { return fHessianInvSubstMethod4QN; }
    void SetMaxFisherIterNum(int n) { fMaxFisherIterNum = n; }
    int GetMaxFisherIterNum() const { return fMaxFisherIterNum; }
    void SetTerminationRule4LineSearch(AkConst::AkLSTermRule rule) { fTerminationRule4LineSearch = rule; }
    AkConst::AkLSTermRule GetTerminationRule4LineSearch() const { return fTerminationRule4LineSearch; }
    void SetStepLengthSelectMethod(AkConst::AkLSStepComputing method) { fStepLengthSelectMethod = method; }
    AkConst::AkLSStepComputing GetStepLengthSelectMethod() const { return fStepLengthSelectMethod; }
    // Accepted: 0 < factor < 0.5.
    bool SetIntervalContractionFactorValue(double factor);
    double GetIntervalContractionFactorValue() const { return fIntervalContractionFactorValue; }
    // Accepted: n > 0.
    bool SetMaxIterNumOfLineSearch(int n);
    int GetMaxIterNumOfLineSearch() const { return fMaxIterNumOfLineSearch; }
    void SetZeroTolerance(double tolerance) { fZeroTolerance = tolerance; }
    double GetZeroTolerance() const { return fZeroTolerance; }
    // Category index of a reference category given for the target; -1 when none was given.
    void SetRefCategOfTarget(int category) { fRefCategOfTarget = category; }
    int GetRefCategOfTarget() const { return fRefCategOfTarget; }
    AkCommon_820::AkWarnings& GetWarningMessages() { return fWarningMessages; }
    const AkCommon_820::AkWarnings& GetWarningMessages() const { return fWarningMessages; }
    // Variable indices of the fields the settings reader added under a new name.
    void SetArtificialVars(const std::vector<int>& variables) { fvArtificialVars = variables; }
    const std::vector<int>& GetArtificialVars() const { return fvArtificialVars; }
    void SetIfHasSubjectNotUse(bool notUsed) { fbIfHasSubjectNotUse = notUsed; }
    bool GetIfHasSubjectNotUse() const { return fbIfHasSubjectNotUse; }
    void SetDistriLinkComb(std::string combination) { fDistriLinkComb = std::move(combination); }
    std::string GetDistriLinkComb() const { return fDistriLinkComb; }
    void SetFlagIfBadResCovType(bool usable) { fbFlagIfBadResCovType = usable; }
    bool GetFlagIfBadResCovType() const { return fbFlagIfBadResCovType; }
    void SetloglikelihoodCheck(bool on) { fbLoglikelihoodCheck = on; }
    bool GetloglikelihoodCheck() const { return fbLoglikelihoodCheck; }
    void SetparameterCheck(bool on) { fbParameterCheck = on; }
    bool GetparameterCheck() const { return fbParameterCheck; }
    void SethessianCheck(bool on) { fbHessianCheck = on; }
    bool GethessianCheck() const { return fbHessianCheck; }

private:
    // The kind of a variable the table covers (callers check the index first).
    AkConst::AkVariableType KindOf(int variable) const { return fvVariableTypes[static_cast<std::size_t>(variable)]; }
    // Gives a subject variable that is not a factor the subject kind; false when it is continuous.
    bool MarkSubject(int variable);
    void DisplayOptimizer() const;

    std::vector<GLMMRandomSpec> fvRandomSpecs;
    GLMMRandomSpec fRepeated;
    GLMMConst_800::ThetaEstType fThetaEstType;
    GLMMConst_800::LinearApprType fLinearApprType;
    double fTolOuterLoop;
    int fMaxOuterIter;
    GLMMConst_800::InitialValuesType fInitialValuesType;
    GLMMConst_800::DegreesFreedomType fDegreesFreedomType;
    double fBacktrackingRatio;
    std::vector<GLMMConst_800::ScoreType> fvScoringTypes;
    AkConst::AkCategOrder fTargetSortOrder;
    AkConst::AkCategOrder fFactorsSortOrder;
    AkConst::AkEstimationMethod fIterEstMethod;
    AkConst::AkSearchDirMethod fSearchDirMethod;
    AkConst::AkHessianInvSubstMethod fHessianInvSubstMethod4QN;
    int fMaxFisherIterNum;
    AkConst::AkLSTermRule fTerminationRule4LineSearch;
    AkConst::AkLSStepComputing fStepLengthSelectMethod;
    double fIntervalContractionFactorValue;
    int fMaxIterNumOfLineSearch;
    double fZeroTolerance;
    int fRefCategOfTarget;
    AkCommon_820::AkWarnings fWarningMessages;
    std::vector<int> fvArtificialVars;
    bool fbIfHasSubjectNotUse;
    std::string fDistriLinkComb;
    bool fbFlagIfBadResCovType;
    bool fbLoglikelihoodCheck;
    bool fbParameterCheck;
    bool fbHessianCheck;
};

} // namespace AkGLMM_800

#endif
