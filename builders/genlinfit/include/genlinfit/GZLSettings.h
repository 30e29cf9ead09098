#ifndef GENLINFIT_GZLSETTINGS_H
#define GENLINFIT_GZLSETTINGS_H

#include "genlinfit/GZLConst.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkLogRegSettings.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

// The complete description of one generalized linear model (GZLM) or generalized estimating
// equations (GEE) fit: the dependent in one of three forms (a single variable, events and trials
// variables, events with a constant number of trials), distribution and link, offset, weights,
// factors, covariates and model effects, GEE subject and within-subject variables and working
// correlation, estimation method and convergence criteria, tests, intervals, marginal means and
// the host's listeners. The host (or the mixed-model builder, whose settings derive from this
// class) fills it through setters that refuse bad values and change nothing then, validates it
// with IsValidSettings, and hands it to the algorithms, which only read it.
//
// Variables are record indices; the role of each index is kept in the base's role vector, which
// grows on demand. GEE subject and within-subject variables carry role 8 (VAR_SUBJECT).
// Listeners and the cancel object are borrowed, never deleted; copies share them.
class GZLSettings : public ReVero_820::AkLogRegSettings {
    friend class GZLInitParamsOverride;

public:
    GZLSettings();
    GZLSettings(const GZLSettings&) = default;
    GZLSettings& operator=(const GZLSettings&) = default;
    ~GZLSettings() override;

    // Assigns other; with `interceptOnly` the copy becomes the settings of the intercept-only
    // model: the initial values keep only the intercept's and the scale's, and the model effects
    // with their effect factors and covariates are emptied.
    void Copy(const GZLSettings& other, bool interceptOnly);

    // 1 for a binomial model with a single dependent and for the nominal multinomial model, 2 for
    // the ordinal multinomial model, 0 otherwise.
    int GetModelType() const override;
    // The base check first (301 without a dependent, 302 for an empty model unless allowed),
    // returned as it is when it fails; then error 130009 when IsValid fails; else OK.
    AkCommon_820::AkStatus IsValidSettings(bool allowEmptyModel) const override;
    // SetSingleDependent.
    bool SetDependent(int index) override;
    // Appends the effect and records the factors and covariates it uses (each once, the factors
    // with their category counts). Refused (false, nothing appended) when the effect uses a factor
    // never added with AddFactor or a covariate never added with AddCovariate: neither would
    // have a category count or a place in the design.
    bool AddModelEffect(const ReVero_820::AkModelEffect& effect) override;
    void Display() const override;

    // ---- dependent forms

    // The base SetDependent (refuses a negative index, an index with a role, a second dependent);
    // on success the form becomes a single variable, no trials variable, no trials value.
    bool SetSingleDependent(int index);
    // Events and trials variables. Refused when an index is negative, when the two are the same,
    // or when either variable has any role (a GEE subject or within-subject variable included).
    // A former dependent (and a former trials variable) loses its role.
    bool SetEventsTrials(int events, int trials);
    // Events variable with a constant number of trials, which must be greater than 0 and not
    // missing. Refused as SetEventsTrials for the events variable.
    bool SetEventsConstTrials(int events, double trials);
    // The dependent index in the two events forms, else -1.
    int GetEvents() const;
    int GetTrials() const { return fTrials; }
    double GetTrialsValue() const { return fTrialsValue; }
    AkConst::AkDependentType GetDependentType() const { return fDependentType; }
    // Stores the number of dependent categories without a check.
    void SetDependentSize(int n) { fNDepCategories = n; }
    // The stored count for the multinomial distributions, 2 for a binomial model with a single
    // dependent, 0 otherwise.
    int GetDependentSize() const;
    // Refused below -1.
    bool SetDependentRefCateg(int reference);
    bool IsSingleDependentForBinomial() const;
    bool IsEventsTrialsForBinomial() const;
    // The response the estimation uses for a dependent value y: for a binomial single dependent
    // 1.0 when y's category code (GZLCategoryCode: y + 0.5 truncated) is the event category (1
    // with reference category 0, else 0), 0.0 otherwise; for the multinomials 1.0 when y's code
    // is a category (0 .. number of categories - 1), else 0.0 (a validity flag); y unchanged for
    // every other model.
    double CheckDepCategory(double value) const;

    // ---- offset

    // Refused for a negative index or a variable with a role.
    bool SetOffset(int index);
    int GetOffset() const { return fOffset; }
    // Refused for the missing value or when an offset variable is set.
    bool SetOffsetValue(double value);
    double GetOffsetValue() const { return fOffsetValue; }
    AkConst::AkOffsetType GetOffsetType() const { return fOffsetType; }

    // ---- GEE variables

    // Refused for a negative index, a variable that already has the subject role, or a category
    // count not above 0; otherwise appended, and the variable's role becomes the subject role.
    bool AddGEESubjectVar(int index, int nCategories);
    const std::vector<int>& GetGEESubjectVars() const { return fvGEESubjectVars; }
    const std::vector<int>& GetGEESubjectVarSizes() const { return fvGEESubjectVarSizes; }
    int GetNumGEESubjectVars() const { return static_cast<int>(fvGEESubjectVars.size()); }
    bool HasSubjectVar(int index) const;
    // As AddGEESubjectVar, for the within-subject list (same role, so no variable is both).
    bool AddGEEWSVar(int index, int nCategories);
    const std::vector<int>& GetGEEWSVars() const { return fvGEEWSVars; }
    const std::vector<int>& GetGEEWSVarSizes() const { return fvGEEWSVarSizes; }
    int GetNumWSVars() const { return static_cast<int>(fvGEEWSVars.size()); }
    bool HasWSVar(int index) const;

    // ---- variables and effects

    // True when the index has a role other than the subject role.
    bool HasVariable(int index) const;
    // The largest variable index the model uses (size of the role vector - 1).
    int GetMaxIndex() const { return static_cast<int>(fvVariableTypes.size()) - 1; }
    int GetNumOfFactors() const { return static_cast<int>(fvFactors.size()); }
    int GetNumOfCovariates() const { return static_cast<int>(fvCovariates.size()); }
    int GetNumOfModelEffects() const { return static_cast<int>(fvModelEffects.size()); }
    const std::vector<int>& GetEffectFactors() const { return fvEffectFactors; }
    const std::vector<int>& GetEffectFactorSizes() const { return fvEffectFactorSizes; }
    int GetNumOfEffectFactors() const { return static_cast<int>(fvEffectFactors.size()); }
    const std::vector<int>& GetEffectCovariates() const { return fvEffectCovariates; }
    int GetNumOfEffectCovariates() const { return static_cast<int>(fvEffectCovariates.size()); }
    bool IsEmptyModel() const { return fvModelEffects.empty() && !fbInterceptUse; }

    // ---- distribution and link

    // For the negative binomial a missing distribution parameter becomes 1.0, and with the
    // negative binomial link the link parameter follows the distribution parameter.
    void SetDistType(AkConst::DistType type);
    AkConst::DistType GetDistType() const { return fDistType; }
    void SetDistParamType(GZLConst_800::DistParam type) { fDistParamType = type; }
    GZLConst_800::DistParam GetDistParamType() const { return fDistParamType; }
    // Accepted only for the negative binomial (p > 0) and the Tweedie distribution (1 < p < 2).
    bool SetDistParam(double p);
    double GetDistParam() const { return fDistParam; }
    void SetLinkType(AkConst::LinkType type);
    AkConst::LinkType GetLinkType() const { return fLinkType; }
    void SetLinkParam(double p) { fLinkParam = p; }
    double GetLinkParam() const { return fLinkParam; }
    void SetNegBin0(bool zero) { fbNegBin0 = zero; }
    bool IsNegBin0() const { return fbNegBin0; }
    bool IsCanonicalLink() const;
    // The distribution accepts the link. Link codes without a link function (above 14, or
    // negative) are accepted only by the nominal multinomial model, which never evaluates its link.
    bool IsValidDistLink() const;
    // True when the pair is valid; for the ordinal multinomial a plain link (0, 4, 6, 9, and 15)
    // is replaced by its cumulative form (11, 12, 13, 14, 12) and true answered; else false and
    // nothing changed.
    bool CheckDistLink();

    // ---- validation

    // The checks in order: a dependent form, the events forms only for the binomial, a subject
    // variable for GEE, the distribution-link pair, step-halvings > 0, the Fisher-to-Newton
    // switch > 0, the tolerances, the scale method.
    bool IsValid() const;
    bool IsValidVariables() const;
    bool IsValidIterations() const;
    bool IsValidTolerance() const;
    bool IsValidScaleType() const;
    bool IsValidModelEffects() const { return true; }

    // ---- progress, model type, initial values

    void SetIterProgressListener(AkCommon_820::ProgressListener* l) { fpIterProgressListener = l; }
    AkCommon_820::ProgressListener* GetIterProgressListener() const { return fpIterProgressListener; }
    void SetIterProgressListenerPLCI(AkCommon_820::ProgressListener* l) { fpIterProgressListenerPLCI = l; }
    AkCommon_820::ProgressListener* GetIterProgressListenerPLCI() const { return fpIterProgressListenerPLCI; }
    void SetIterProgressListenerTypeI(AkCommon_820::ProgressListener* l) { fpIterProgressListenerTypeI = l; }
    AkCommon_820::ProgressListener* GetIterProgressListenerTypeI() const { return fpIterProgressListenerTypeI; }
    void SetIterProgressListenerTypeIII(AkCommon_820::ProgressListener* l) { fpIterProgressListenerTypeIII = l; }
    AkCommon_820::ProgressListener* GetIterProgressListenerTypeIII() const { return fpIterProgressListenerTypeIII; }
    void SetRecProgressListener(AkCommon_820::ProgressListener* l) { fpRecProgressListener = l; }
    AkCommon_820::ProgressListener* GetRecProgressListener() const { return fpRecProgressListener; }
    // Records between record progress reports; refused when negative.
    bool SetNSkippedReports(int n);
    int GetNSkippedReports() const { return fNSkippedReports; }

    void SetGZLModelType(GZLConst_800::ModelType type) { fGZLModelType = type; }
    GZLConst_800::ModelType GetGZLModelType() const { return fGZLModelType; }
    bool IsModelGZLM() const { return fGZLModelType == GZLConst_800::MODEL_GZLM; }
    bool IsModelGEE() const { return fGZLModelType == GZLConst_800::MODEL_GEE; }
    bool IsModelGZLMMM() const { return fGZLModelType == GZLConst_800::MODEL_GZLMMM; }

    void SetInitParams(const std::vector<double>& values) { fvInitParams = values; }
    const std::vector<double>& GetInitParams() const { return fvInitParams; }
    void SetInitDistParam(double value) { fInitDistParam = value; }
    double GetInitDistParam() const { return fInitDistParam; }

    // ---- estimation

    void SetModelFittingTest(bool on) { fbModelFittingTest = on; }
    bool GetModelFittingTest() const { return fbModelFittingTest; }
    void SetGEFTest(bool on) { fbGEFTest = on; }
    bool GetGEFTest() const { return fbGEFTest; }
    void SetHessianCompMethod(AkConst::AkHessianCompMethod method) { fHessianCompMethod = method; }
    AkConst::AkHessianCompMethod GetHessianCompMethod() const { return fHessianCompMethod; }
    void SetScaleType(GZLConst_800::ScaleMethod method) { fScaleType = method; }
    GZLConst_800::ScaleMethod GetScaleType() const { return fScaleType; }
    // Refused unless > 0.
    bool SetScaleValue(double value);
    double GetScaleValue() const { return fScaleValue; }
    // Iteration from which separation is checked; refused unless > 0 (0, the default, is no check).
    bool SetCSIteration(int n);
    int GetCSIteration() const { return fCSIteration; }
    // Iteration at which hybrid estimation switches to Newton-Raphson; refused unless > 0.
    bool SetFNIteration(int n);
    int GetFNIteration() const { return fFNIteration; }
    // Refused when negative.
    bool SetToleranceHessian(double tol);
    double GetToleranceHessian() const { return fToleranceHessian; }
    void SetEffectAnalysisType(AkConst::AkEffectAnalysisType type) { fEffectAnalysisType = type; }
    AkConst::AkEffectAnalysisType GetEffectAnalysisType() const { return fEffectAnalysisType; }
    void SetEffectAnalysisStat(GZLConst_800::EffectAnalysisStat stat) { fEffectAnalysisStat = stat; }
    GZLConst_800::EffectAnalysisStat GetEffectAnalysisStat() const { return fEffectAnalysisStat; }

    // ---- GEE

    // The n(n-1)/2 off-diagonal values of the largest subject group, lower triangle by rows.
    void SetWorkCorrMatrix(const std::vector<double>& values) { fvWorkCorrMatrix = values; }
    const std::vector<double>& GetWorkCorrMatrix() const { return fvWorkCorrMatrix; }
    void SetSorted(bool sorted) { fbSorted = sorted; }
    bool IsSorted() const { return fbSorted; }
    void SetAdjustCorr(bool adjust) { fbAdjustCorr = adjust; }
    bool IsAdjustCorr() const { return fbAdjustCorr; }
    void SetGEECovbType(AkConst::AkCovbType type) { fGEECovbType = type; }
    AkConst::AkCovbType GetGEECovbType() const { return fGEECovbType; }
    // The GEE criteria and counts below are refused when negative.
    bool SetGEEHConverge(double tol);
    double GetGEEHConverge() const { return fGEEHConverge; }
    bool SetGEEPConverge(double tol);
    double GetGEEPConverge() const { return fGEEPConverge; }
    void SetGEEPConvergeType(AkConst::AkConvType type) { fGEEPConvergeType = type; }
    AkConst::AkConvType GetGEEPConvergeType() const { return fGEEPConvergeType; }
    bool SetGEEMaxIterations(int n);
    int GetGEEMaxIterations() const { return fGEEMaxIterations; }
    bool SetUpdateCorr(int n);
    int GetUpdateCorr() const { return fUpdateCorr; }
    void SetGEESortBySubjectWS(bool sort) { fbGEESortBySubjectWS = sort; }
    bool IsGEESortBySubjectWS() const { return fbGEESortBySubjectWS; }
    void SetGEECorrType(GZLConst_800::CorrType type) { fGEECorrType = type; }
    GZLConst_800::CorrType GetGEECorrType() const { return fGEECorrType; }
    void SetGEEMDependentPar(double m) { fGEEMDependentPar = m; }
    double GetGEEMDependentPar() const { return fGEEMDependentPar; }

    // ---- intervals and convergence types

    void SetCIType(GZLConst_800::CIType type) { fCIType = type; }
    GZLConst_800::CIType GetCIType() const { return fCIType; }
    bool SetCIConvProfile(double tol);
    double GetCIConvProfile() const { return fCIConvProfile; }
    void SetHConvergeType(AkConst::AkConvType type) { fHConvergeType = type; }
    AkConst::AkConvType GetHConvergeType() const { return fHConvergeType; }
    void SetLConvergeType(AkConst::AkConvType type) { fLConvergeType = type; }
    AkConst::AkConvType GetLConvergeType() const { return fLConvergeType; }
    void SetPConvergeType(AkConst::AkConvType type) { fPConvergeType = type; }
    AkConst::AkConvType GetPConvergeType() const { return fPConvergeType; }
    void SetLLType(GZLConst_800::LLType type) { fLLType = type; }
    GZLConst_800::LLType GetLLType() const { return fLLType; }

    // ---- marginal means

    void SetEmmeans(const std::vector<ReVero_820::AkEmmeansSpec>& specs) { fvEmmeans = specs; }
    const std::vector<ReVero_820::AkEmmeansSpec>& GetEmmeans() const { return fvEmmeans; }
    int GetNEmmeansSpecs() const { return static_cast<int>(fvEmmeans.size()); }
    void SetEmmeansOptions(const ReVero_820::AkEmmeansSpec& options) { fEmmeansOptions = options; }
    const ReVero_820::AkEmmeansSpec& GetEmmeansOptions() const { return fEmmeansOptions; }

    // ---- profile-likelihood, SQP and Type I/III refits (each refused when negative)

    bool SetMaxIterationsPLCI(int n);
    int GetMaxIterationsPLCI() const { return fMaxIterationsPLCI; }
    bool SetToleranceLogLikePLCI(double tol);
    double GetToleranceLogLikePLCI() const { return fToleranceLogLikePLCI; }
    bool SetToleranceHessianPLCI(double tol);
    double GetToleranceHessianPLCI() const { return fToleranceHessianPLCI; }
    bool SetMaxIterationsSQP(int n);
    int GetMaxIterationsSQP() const { return fMaxIterationsSQP; }
    bool SetToleranceLogLikeSQP(double tol);
    double GetToleranceLogLikeSQP() const { return fToleranceLogLikeSQP; }
    bool SetToleranceParamSQP(double tol);
    double GetToleranceParamSQP() const { return fToleranceParamSQP; }
    bool SetToleranceHessianSQP(double tol);
    double GetToleranceHessianSQP() const { return fToleranceHessianSQP; }
    bool SetTolLogLikeTypeIandIII(double tol);
    double GetTolLogLikeTypeIandIII() const { return fTolLogLikeTypeIandIII; }
    void SetHConvergeTypeSQP(AkConst::AkConvType type) { fHConvergeTypeSQP = type; }
    AkConst::AkConvType GetHConvergeTypeSQP() const { return fHConvergeTypeSQP; }
    void SetLConvergeTypeSQP(AkConst::AkConvType type) { fLConvergeTypeSQP = type; }
    AkConst::AkConvType GetLConvergeTypeSQP() const { return fLConvergeTypeSQP; }
    void SetPConvergeTypeSQP(AkConst::AkConvType type) { fPConvergeTypeSQP = type; }
    AkConst::AkConvType GetPConvergeTypeSQP() const { return fPConvergeTypeSQP; }
    void SetLConvergeTypeTypeIandIII(AkConst::AkConvType type) { fLConvergeTypeTypeIandIII = type; }
    AkConst::AkConvType GetLConvergeTypeTypeIandIII() const { return fLConvergeTypeTypeIandIII; }

    void SetThetaEstTypeGZLMMM(GZLConst_800::ThetaEstTypeGZLMMM type) { fThetaEstTypeGZLMMM = type; }
    GZLConst_800::ThetaEstTypeGZLMMM GetThetaEstTypeGZLMMM() const { return fThetaEstTypeGZLMMM; }
    void SetModelID(int id) { fModelID = id; }
    int GetModelID() const { return fModelID; }

private:
    // The distribution-link table for this object's distribution parameter.
    bool IsValidPair(AkConst::DistType dist, AkConst::LinkType link) const;
    // Gives the index back its unspecified role (nothing for an index outside the role vector).
    void ClearRole(int index);
    // Clears the dependent and the trials variable of the former dependent form.
    void ClearDependentForm();
    // The events forms: stores the events variable through the base setter.
    bool SetEventsVariable(int events);
    bool AddGEEVariable(int index, int nCategories, std::vector<int>& vars, std::vector<int>& sizes);

    AkCommon_820::ProgressListener* fpIterProgressListener;
    AkCommon_820::ProgressListener* fpIterProgressListenerPLCI;
    AkCommon_820::ProgressListener* fpIterProgressListenerTypeI;
    AkCommon_820::ProgressListener* fpIterProgressListenerTypeIII;
    AkCommon_820::ProgressListener* fpRecProgressListener;
    int fNSkippedReports;
    GZLConst_800::ModelType fGZLModelType;
    // Mutable for GZLInitParamsOverride: a refit of a reduced model (the omnibus null model)
    // runs with its own initial values on settings that the algorithm holds const.
    mutable std::vector<double> fvInitParams;
    double fInitDistParam;
    int fTrials;
    double fTrialsValue;
    AkConst::AkDependentType fDependentType;
    int fOffset;
    double fOffsetValue;
    AkConst::AkOffsetType fOffsetType;
    std::vector<int> fvGEESubjectVars;
    std::vector<int> fvGEESubjectVarSizes;
    std::vector<int> fvGEEWSVars;
    std::vector<int> fvGEEWSVarSizes;
    AkConst::DistType fDistType;
    GZLConst_800::DistParam fDistParamType;
    double fDistParam;
    AkConst::LinkType fLinkType;
    double fLinkParam;
    bool fbNegBin0;
    bool fbModelFittingTest;
    bool fbGEFTest;
    std::vector<int> fvEffectFactors;
    std::vector<int> fvEffectFactorSizes;
    std::vector<int> fvEffectCovariates;
    AkConst::AkHessianCompMethod fHessianCompMethod;
    GZLConst_800::ScaleMethod fScaleType;
    double fScaleValue;
    int fCSIteration;
    int fFNIteration;
    double fToleranceHessian;
    AkConst::AkEffectAnalysisType fEffectAnalysisType;
    GZLConst_800::EffectAnalysisStat fEffectAnalysisStat;
    std::vector<double> fvWorkCorrMatrix;
    bool fbSorted;
    bool fbAdjustCorr;
    AkConst::AkCovbType fGEECovbType;
    double fGEEHConverge;
    double fGEEPConverge;
    AkConst::AkConvType fGEEPConvergeType;
    int fGEEMaxIterations;
    int fUpdateCorr;
    bool fbGEESortBySubjectWS;
    GZLConst_800::CorrType fGEECorrType;
    double fGEEMDependentPar;
    GZLConst_800::CIType fCIType;
    double fCIConvProfile;
    AkConst::AkConvType fHConvergeType;
    AkConst::AkConvType fLConvergeType;
    AkConst::AkConvType fPConvergeType;
    GZLConst_800::LLType fLLType;
    std::vector<ReVero_820::AkEmmeansSpec> fvEmmeans;
    ReVero_820::AkEmmeansSpec fEmmeansOptions;
    int fMaxIterationsPLCI;
    double fToleranceLogLikePLCI;
    double fToleranceHessianPLCI;
    int fMaxIterationsSQP;
    double fToleranceLogLikeSQP;
    double fToleranceParamSQP;
    double fToleranceHessianSQP;
    double fTolLogLikeTypeIandIII;
    AkConst::AkConvType fHConvergeTypeSQP;
    AkConst::AkConvType fLConvergeTypeSQP;
    AkConst::AkConvType fPConvergeTypeSQP;
    AkConst::AkConvType fLConvergeTypeTypeIandIII;
    GZLConst_800::ThetaEstTypeGZLMMM fThetaEstTypeGZLMMM;
    int fModelID;
};

} // namespace GZLM_NAMESPACE_800

#endif
