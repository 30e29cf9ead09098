#ifndef GLMMFIT_GLMMRECORDVALIDATOR_H
#define GLMMFIT_GLMMRECORDVALIDATOR_H

#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkBitSet.h"

#include <vector>

namespace AkGLMM_800 {

/// Decides which encoded records take part in a fit and which can be scored, from the role of
/// every variable, the category counts of the categorical ones and the target's form. It also
/// watches the order of the records of the repeated subjects during the first data pass: a
/// repeated subject is recognised by a change of its values from one record to the next, and a
/// repeated-measure level met twice inside one repeated subject is refused.
class GLMMRecordValidator {
public:
    /// Empty: every index -1, constant trials -1.
    GLMMRecordValidator();
    /// SetRecordInfo from the design.
    GLMMRecordValidator(GLMMCovar_800::GLMMDesignMatrix* designMatrix,
                        const std::vector<AkConst::AkVariableType>& variableTypes,
                        const std::vector<int>& structureVars, const std::vector<int>& structureNCats,
                        int dependentType, AkConst::DistType distType, int nTargetCategories);

    /// Set-up from the design of a mixed model: the listed structure variables (factors of the
    /// settings, then subject and group variables) with their category counts; a structure
    /// variable without a role becomes a subject.
    void SetRecordInfo(GLMMCovar_800::GLMMDesignMatrix* designMatrix,
                       const std::vector<AkConst::AkVariableType>& variableTypes,
                       const std::vector<int>& structureVars, const std::vector<int>& structureNCats,
                       int dependentType, AkConst::DistType distType, int nTargetCategories);
    /// Set-up from the settings alone, for a model fitted without random effects.
    void SetRecordInfo(const GLMMSettings& settings);

    /// Usable for fitting. 315 for a record shorter than the variable list, 316 for a category
    /// code that is not whole or not below the variable's count (the status names the variable
    /// and the value); other refusals answer false with the status unchanged.
    bool IsValidRecord(const AkCommon_820::Record& record, AkCommon_820::AkStatus& status) const;
    /// True when every frequency and regression weight of the record is a positive, finite
    /// number (also for a record shorter than the variable list, which IsValidRecord refuses).
    bool HasUsableWeights(const AkCommon_820::Record& record) const;
    /// True without a trials variable; otherwise the trials value is at least the events value.
    /// A record shorter than the variable list answers false with 315.
    bool EventsTrialsOK(const AkCommon_820::Record& record, AkCommon_820::AkStatus& status) const;
    bool EventsTrialsOK(const AkCommon_820::Record& record) const;

    /// The repeated-subject watch of the first data pass: false with 230025 when the record's
    /// repeated-measure level was already met in its repeated subject.
    bool IsValidRepeatedMeasures(const AkCommon_820::Record& record, AkCommon_820::AkStatus& status);
    /// True when the record opens a new repeated subject (its subject values or its repeated
    /// group differ from the previous record's).
    bool IsNewRepeatedSubject(const double* values);

    /// Usable for scoring under the given linearization (PQL also needs known random-effect
    /// categories). 315 for a short record, 316 as IsValidRecord.
    bool IsValid4Scoring(const AkCommon_820::Record& record, GLMMConst_800::LinearApprType approximation,
                         AkCommon_820::AkStatus& status) const;

    /// Sets the bits of the factors and covariates of every effect.
    static void SetFlags(ReVero_820::AkBitSet& flags, const std::vector<ReVero_820::AkModelEffect>& effects);

    const GLMMSettings* GetSettings() const { return fpSettings; }
    void Display() const;

private:
    std::vector<AkConst::AkVariableType> fvVariableTypes;
    int fNTargetCategories = 0;
    std::vector<int> fvNCategories;
    int fDependentType = 1;
    AkConst::DistType fDistType{};
    const std::vector<int>* fpRepeatedSubjectVars = nullptr;
    std::vector<double> fvLastSubjectValues;
    std::vector<const void*> fvSeenRepeatedLevels;
    bool fbHasRepeatedGroups = false;
    const void* fpLastRepeatedGroup = nullptr;
    GLMMCovar_800::GLMMDesignMatrix* fpDesignMatrix = nullptr;
    GLMMCovar_800::GLMMFactorTables* fpFactorTables = nullptr;
    double fNRecordsSeen = 0.0;
    const GLMMSettings* fpSettings = nullptr;
    int fOffsetIndex = -1;
    int fTrialsIndex = -1;
    double fTrialsValue = -1.0;
    int fDependentIndex = -1;
    ReVero_820::AkBitSet fRandomVars;
    ReVero_820::AkBitSet fFixedVars;
};

} // namespace AkGLMM_800

#endif
