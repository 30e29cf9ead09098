/*
 * Decides which data records can enter a fit or be scored. One of the two SetRecordInfo overloads
 * must run first; it fixes the role and category count of each variable, which the checks then
 * look up by position in the record. IsValidRecord and IsValid4Scoring judge a record by itself,
 * while IsValidRepeatedMeasures remembers the current subject and its levels, so it depends on the
 * order of the records. A refusal is a false result, and the status is set only for certain
 * causes, so callers need to look at both.
 */
#include "glmmfit/estimation/GLMMRecordValidator.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::Record;

namespace {

// Callers test the range beforehand, because a negative index would turn into a huge one.
std::size_t U(int i) { return static_cast<std::size_t>(i); }

// A number that can enter the sums of a fit: not the missing value, not a NaN, not infinite
// (either would turn every sum it touches into a NaN or an infinity).
bool IsUsableNumber(double value) { return std::isfinite(value) && !AkMV::IsMissing(value); }

// A weight counts a record when it is a positive, finite number: the missing value is below 0
// and a NaN is not above it; an infinite weight would make every weighted sum infinite.
bool IsUsableWeight(double value) { return value > 0.0 && std::isfinite(value); }

// Error 315 for a record with fewer values than there are variables.
bool LongEnough(const Record& record, std::size_t nVariables, AkStatus& status) {
    // Extra values at the end of a record are accepted; only a shortage is an error.
    if (record.Size() < static_cast<int>(nVariables)) {
        status = ReVero_820::AkLsqStatus::Error(ReVero_820::AkLsqStatus::kShortRecord);
        return false;
    }
    return true;
}

// A category code: refused without a status below -0.5 (the missing value included); error 316
// naming the variable and the value when it is not a whole number, or (when checkCount) not
// below the number of categories.
bool CheckCategory(int variable, double value, int nCategories, bool checkCount, AkStatus& status) {
    // A code of -1 is refused quietly here, whereas -0.4 goes on and fails the whole-number test,
    // which sets the error.
    if (value < -0.5)
        return false;
    const bool whole = value == std::floor(value);
    // With 3 categories, 2 passes while 3 and 1.5 are errors. A NaN gets past the first test, but
    // it does not equal its own floor and so ends here as well.
    if (!whole || (checkCount && !(value < static_cast<double>(nCategories)))) {
        status = ReVero_820::AkLsqStatus::Error(ReVero_820::AkLsqStatus::kBadCategory);
        status.SetDiscreteDatum(1, variable);
        status.SetScaleDatum(1, value);
        return false;
    }
    return true;
}

const char* RoleName(AkConst::AkVariableType role) {
    switch (role) {
    case AkConst::VAR_FREQ_WEIGHT: return "Frequency weight";
    case AkConst::VAR_REGR_WEIGHT: return "Regression Weight";
    case AkConst::VAR_FACTOR: return "Factor";
    case AkConst::VAR_COVARIATE: return "Covariate";
    case AkConst::VAR_DEPENDENT: return "Dependent";
    case AkConst::VAR_OFFSET: return "Offset variable";
    case AkConst::VAR_TRIALS: return "Trials variable";
    case AkConst::VAR_SUBJECT: return "Subject";
    default: return "Unspecified";
    }
}

} // namespace

GLMMRecordValidator::GLMMRecordValidator() = default;

GLMMRecordValidator::GLMMRecordValidator(GLMMCovar_800::GLMMDesignMatrix* designMatrix,
                                         const std::vector<AkConst::AkVariableType>& variableTypes,
                                         const std::vector<int>& structureVars,
                                         const std::vector<int>& structureNCats, int dependentType,
                                         AkConst::DistType distType, int nTargetCategories) {
    SetRecordInfo(designMatrix, variableTypes, structureVars, structureNCats, dependentType, distType,
                  nTargetCategories);
}

// The design's settings are held by address, so the design must outlive its use here. A null
// design is accepted and leaves the settings, factor tables and repeated-measure information
// unset. Calling this again also forgets the subject and the levels seen so far.
void GLMMRecordValidator::SetRecordInfo(GLMMCovar_800::GLMMDesignMatrix* designMatrix,
                                        const std::vector<AkConst::AkVariableType>& variableTypes,
                                        const std::vector<int>& structureVars,
                                        const std::vector<int>& structureNCats, int dependentType,
                                        AkConst::DistType distType, int nTargetCategories) {
    fpDesignMatrix = designMatrix;
    fpSettings = designMatrix != nullptr ? &designMatrix->GetSettings() : nullptr;
    fpFactorTables = designMatrix != nullptr ? designMatrix->GetFactorTables() : nullptr;
    fpRepeatedSubjectVars = fpSettings != nullptr ? &fpSettings->GetRepeated().GetSubjectVars() : nullptr;
    fvLastSubjectValues.assign(fpRepeatedSubjectVars != nullptr ? fpRepeatedSubjectVars->size() : 0, 0.0);
    fbHasRepeatedGroups = fpSettings != nullptr && !fpSettings->GetRepeated().GetGroupVars().empty();
    fvSeenRepeatedLevels.clear();
    fpLastRepeatedGroup = nullptr;
    // Zero tells IsNewRepeatedSubject to copy the first record's subject values instead of
    // comparing them with the placeholder zeros assigned above.
    fNRecordsSeen = 0.0;
    fNTargetCategories = nTargetCategories;
    fDependentType = dependentType;
    fDistType = distType;
    if (fpSettings != nullptr) {
        fTrialsIndex = fpSettings->GetTrials();
        fTrialsValue = fpSettings->GetTrialsValue();
        fDependentIndex = fpSettings->GetDependent();
        fOffsetIndex = fpSettings->GetOffset();
    }
    fvVariableTypes = variableTypes;

    const int nVariables = static_cast<int>(fvVariableTypes.size());
    fvNCategories.assign(fvVariableTypes.size(), 0);
    // Indices outside the variable list are skipped, and a variable without a matching count gets
    // 0. With variables 2 and 5 but the single count 4, variable 2 gets 4 and variable 5 gets 0,
    // which for a subject means that the upper limit is not checked.
    for (std::size_t k = 0; k < structureVars.size(); ++k) {
        const int v = structureVars[k];
        if (v < 0 || v >= nVariables)
            continue;
        fvNCategories[U(v)] = k < structureNCats.size() ? structureNCats[k] : 0;
        // Only a variable without a role becomes a subject, so that IsValidRecord checks its
        // codes; a structure variable that is already a factor or the target keeps its role.
        if (fvVariableTypes[U(v)] == AkConst::VAR_UNSPECIFIED)
            fvVariableTypes[U(v)] = AkConst::VAR_SUBJECT;
    }
    // This comes after the loop so that the target's own count replaces one given for it as a
    // structure variable.
    if (fNTargetCategories > 0 && fDependentIndex >= 0 && fDependentIndex < nVariables)
        fvNCategories[U(fDependentIndex)] = fNTargetCategories;

    fRandomVars = ReVero_820::AkBitSet(nVariables);
    fFixedVars = ReVero_820::AkBitSet(nVariables);
    if (fpSettings != nullptr) {
        // Subject and group variables count as random along with the effects' own variables, since
        // IsValid4Scoring needs valid codes for them under PQL.
        for (const GLMMRandomSpec& block : fpSettings->GetRandomSpecs()) {
            SetFlags(fRandomVars, block.GetEffects());
            for (int v : block.GetSubjectVars()) fRandomVars.Set(v, true);
            for (int v : block.GetGroupVars()) fRandomVars.Set(v, true);
        }
        SetFlags(fFixedVars, fpSettings->GetModelEffects());
    }
}

// This variant works from the settings alone. Without a design IsValidRepeatedMeasures accepts
// every record, and only factors and a categorical target get a category count. The settings are
// kept by address and must outlive their use here.
void GLMMRecordValidator::SetRecordInfo(const GLMMSettings& settings) {
    fpDesignMatrix = nullptr;
    fpFactorTables = nullptr;
    fpSettings = &settings;
    fpRepeatedSubjectVars = nullptr;
    fvLastSubjectValues.clear();
    fvSeenRepeatedLevels.clear();
    fbHasRepeatedGroups = false;
    fpLastRepeatedGroup = nullptr;
    fNRecordsSeen = 0.0;
    fvVariableTypes = settings.GetVariableTypes();
    fNTargetCategories = settings.GetDependentNCategs();
    fDependentType = static_cast<int>(settings.GetDependentType());
    fDistType = settings.GetDistType();
    fTrialsIndex = settings.GetTrials();
    fTrialsValue = settings.GetTrialsValue();
    fOffsetIndex = settings.GetOffset();
    fDependentIndex = settings.GetDependent();

    const int nVariables = static_cast<int>(fvVariableTypes.size());
    fvNCategories.assign(fvVariableTypes.size(), 0);
    const std::vector<int>& factors = settings.GetFactors();
    const std::vector<int>& sizes = settings.GetFactorSizes();
    for (std::size_t k = 0; k < factors.size(); ++k) {
        if (factors[k] >= 0 && factors[k] < nVariables)
            fvNCategories[U(factors[k])] = k < sizes.size() ? sizes[k] : 0;
    }
    if (fNTargetCategories > 0 && fDependentIndex >= 0 && fDependentIndex < nVariables)
        fvNCategories[U(fDependentIndex)] = fNTargetCategories;

    fRandomVars = ReVero_820::AkBitSet();
    fFixedVars = ReVero_820::AkBitSet(nVariables);
    SetFlags(fFixedVars, settings.GetModelEffects());
}

// Looks at the weights alone, so a caller can tell a zero, negative or missing weight from other
// reasons for refusal. A short record yields true because its length is for IsValidRecord to
// report, with a status.
bool GLMMRecordValidator::HasUsableWeights(const Record& record) const {
    if (record.Size() < static_cast<int>(fvVariableTypes.size()))
        return true;
    const double* values = record.GetAll();
    for (std::size_t v = 0; v < fvVariableTypes.size(); ++v) {
        if ((fvVariableTypes[v] == AkConst::VAR_FREQ_WEIGHT || fvVariableTypes[v] == AkConst::VAR_REGR_WEIGHT) &&
            !IsUsableWeight(values[v]))
            return false;
    }
    return true;
}

// Stops at the first value that fails. A short record or a bad category code sets the status; an
// unusable weight, covariate, offset, trials count or continuous response gives false and leaves
// the status alone.
bool GLMMRecordValidator::IsValidRecord(const Record& record, AkStatus& status) const {
    if (!LongEnough(record, fvVariableTypes.size(), status))
        return false;
    const double* values = record.GetAll();
    const int nVariables = static_cast<int>(fvVariableTypes.size());
    for (int v = 0; v < nVariables; ++v) {
        const double value = values[v];
        const int nCategories = fvNCategories[U(v)];
        switch (fvVariableTypes[U(v)]) {
        case AkConst::VAR_FREQ_WEIGHT:
        case AkConst::VAR_REGR_WEIGHT:
            if (!IsUsableWeight(value))
                return false;
            break;
        case AkConst::VAR_FACTOR:
            if (!CheckCategory(v, value, nCategories, true, status))
                return false;
            break;
        case AkConst::VAR_SUBJECT:
            // Subject, group and repeated-measure codes are turned into ints by the factor
            // tables: they must be category codes like a factor's. A variable whose count the
            // design did not give is only checked for a whole, non-negative code.
            if (!CheckCategory(v, value, nCategories, nCategories > 0, status))
                return false;
            break;
        case AkConst::VAR_COVARIATE:
            if (!IsUsableNumber(value))
                return false;
            break;
        case AkConst::VAR_OFFSET:
            // The offset is subtracted from the response of every pass.
            if (!IsUsableNumber(value))
                return false;
            break;
        case AkConst::VAR_DEPENDENT:
            // A known number of target categories takes precedence over the dependent type; the
            // events branch is reached only when there are none and the target is not a single
            // variable.
            if (fNTargetCategories > 0) {
                if (!CheckCategory(v, value, nCategories, true, status))
                    return false;
            } else if (fDependentType == AkConst::DEPENDENT_SINGLE) {
                if (!IsUsableNumber(value))
                    return false;
            } else {
                // Events: at most the number of trials (the constant or the record's own).
                if (!(value >= 0.0) || !std::isfinite(value))
                    return false;
                // Events are cut to a whole number before the comparison, so 3.7 events pass with
                // 3 trials while 4 events do not.
                const double events = std::trunc(value);
                // Without a usable trials variable the count becomes -1, which is below any events
                // value that got this far, so the record is refused.
                const double trials = fDependentType == AkConst::DEPENDENT_EVENTS_CONST_TRIALS
                                          ? fTrialsValue
                                          : (fTrialsIndex >= 0 && fTrialsIndex < nVariables ? values[fTrialsIndex]
                                                                                             : -1.0);
                // Written as a negated comparison so that a NaN number of trials is refused too.
                if (!(trials >= events))
                    return false;
            }
            break;
        case AkConst::VAR_TRIALS:
            // Trials must be a whole number from 1 up. The finite test is needed because infinity
            // equals its own floor.
            if (!(value >= 1.0) || !std::isfinite(value) || value != std::floor(value))
                return false;
            break;
        // Variables without a checked role may hold anything, the missing value included.
        default:
            break;
        }
    }
    return true;
}

// Compares the two values as they stand, without the truncation IsValidRecord applies. With no
// trials variable there is nothing to compare and the result is true.
bool GLMMRecordValidator::EventsTrialsOK(const Record& record, AkStatus& status) const {
    if (!LongEnough(record, fvVariableTypes.size(), status))
        return false;
    if (fTrialsIndex < 0)
        return true;
    // A record can be long enough for the variable list and still not reach these indices, so they
    // are tested before the values are read.
    if (fTrialsIndex >= record.Size() || fDependentIndex < 0 || fDependentIndex >= record.Size())
        return false;
    // A NaN on either side is not "at least".
    return record[fTrialsIndex] >= record[fDependentIndex];
}

bool GLMMRecordValidator::EventsTrialsOK(const Record& record) const {
    AkStatus ignored;
    return EventsTrialsOK(record, ignored);
}

// Finds a repeated-measure level that occurs twice within one subject. The records of a subject
// must be adjacent, and each record should be passed once: levels 1, 2, 1 of one subject fail at
// the third record, but a different subject in between clears the list. The record's length is not
// tested here, so that check has to come first.
bool GLMMRecordValidator::IsValidRepeatedMeasures(const Record& record, AkStatus& status) {
    if (fpSettings == nullptr || fpDesignMatrix == nullptr || fpSettings->GetRepeated().IsDefault())
        return true;
    const double* values = record.GetAll();
    // Levels are told apart by the address of their entry in the design, not by their values.
    const void* level = fpDesignMatrix->GetRepeatedMeasHashPairPtr(values);
    bool valid = true;
    // This call also updates the stored subject, so it has to run for every record, even one
    // without a level.
    if (IsNewRepeatedSubject(values)) {
        fvSeenRepeatedLevels.clear();
    } else if (level != nullptr) {
        for (const void* seen : fvSeenRepeatedLevels) {
            if (seen == level) {
                status = GLMMStatus::Error(GLMMStatus::kDuplicatedRepeatedLevels);
                valid = false;
                break;
            }
        }
    }
    // A block without repeated-measure factors has no level to compare.
    if (level != nullptr)
        fvSeenRepeatedLevels.push_back(level);
    // The count rises only after the subject test, which relies on 0 for the first record.
    // Duplicates are counted as well.
    fNRecordsSeen += 1.0;
    return valid;
}

// Tells whether a record starts a new subject and stores its values for the next comparison. With
// neither subject nor group variables only the first record does, so all the data form one
// subject.
bool GLMMRecordValidator::IsNewRepeatedSubject(const double* values) {
    const std::size_t n = fpRepeatedSubjectVars != nullptr ? fpRepeatedSubjectVars->size() : 0;
    if (fvLastSubjectValues.size() != n)
        fvLastSubjectValues.assign(n, 0.0);
    if (fNRecordsSeen == 0.0) {
        for (std::size_t k = 0; k < n; ++k) fvLastSubjectValues[k] = values[(*fpRepeatedSubjectVars)[k]];
        if (fbHasRepeatedGroups && fpDesignMatrix != nullptr)
            fpLastRepeatedGroup = fpDesignMatrix->GetRepeatedGrpHashPairPtr(values);
        return true;
    }
    // The group is compared before the subject values, because equal subject codes in another
    // group belong to a different subject.
    if (fbHasRepeatedGroups && fpDesignMatrix != nullptr) {
        const void* group = fpDesignMatrix->GetRepeatedGrpHashPairPtr(values);
        if (group != fpLastRepeatedGroup) {
            fpLastRepeatedGroup = group;
            // The subject values are stored here too; otherwise the next record would be compared
            // with the previous group's subject.
            for (std::size_t k = 0; k < n; ++k) fvLastSubjectValues[k] = values[(*fpRepeatedSubjectVars)[k]];
            return true;
        }
    }
    bool changed = false;
    // The loop does not stop at the first difference, since every stored value has to be brought
    // up to date. After (1, 2), a record with (3, 4) must leave both new values behind.
    for (std::size_t k = 0; k < n; ++k) {
        const double value = values[(*fpRepeatedSubjectVars)[k]];
        // The negated equality makes a NaN count as a change.
        if (!(value == fvLastSubjectValues[k])) {
            fvLastSubjectValues[k] = value;
            changed = true;
        }
    }
    return changed;
}

// Checks only what a prediction uses: weights and the target are not looked at, so records without
// a response can be scored. The approximation decides whether variables of the random effects
// matter.
bool GLMMRecordValidator::IsValid4Scoring(const Record& record, GLMMConst_800::LinearApprType approximation,
                                          AkStatus& status) const {
    if (!LongEnough(record, fvVariableTypes.size(), status))
        return false;
    const double* values = record.GetAll();
    const bool pql = approximation == GLMMConst_800::LINEAR_PQL;
    const int nVariables = static_cast<int>(fvVariableTypes.size());
    for (int v = 0; v < nVariables; ++v) {
        const double value = values[v];
        switch (fvVariableTypes[U(v)]) {
        case AkConst::VAR_COVARIATE:
        case AkConst::VAR_OFFSET:
            if (!IsUsableNumber(value))
                return false;
            break;
        case AkConst::VAR_TRIALS:
            if (!(value >= 1.0) || !std::isfinite(value) || value != std::floor(value))
                return false;
            break;
        case AkConst::VAR_SUBJECT:
            // A new subject is fine under MQL: its random effects are not used.
            if (pql && fRandomVars.IsIn(v) && !CheckCategory(v, value, 0, false, status))
                return false;
            break;
        // A factor found only in random effects is checked under PQL and ignored under MQL; one in
        // a fixed effect is checked under both.
        case AkConst::VAR_FACTOR:
            if (fFixedVars.IsIn(v) || (pql && fRandomVars.IsIn(v))) {
                if (!CheckCategory(v, value, fvNCategories[U(v)], true, status))
                    return false;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

// Adds to the flags and clears none, so repeated calls build a union and a variable shared by
// several effects does no harm.
void GLMMRecordValidator::SetFlags(ReVero_820::AkBitSet& flags, const std::vector<ReVero_820::AkModelEffect>& effects) {
    for (const ReVero_820::AkModelEffect& effect : effects) {
        for (int v : effect.GetFactors()) flags.Set(v, true);
        for (int v : effect.GetCovariates()) flags.Set(v, true);
    }
}

void GLMMRecordValidator::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GLMMRecordValidator display start");
    DisplayText(1L, "Variable roles in GLMMRecordValidator");
    // Roles appear as SetRecordInfo left them, so a structure variable given without a role shows
    // up as a subject.
    for (std::size_t v = 0; v < fvVariableTypes.size(); ++v) {
        DisplayI("  Variable index", static_cast<int>(v));
        DisplayS("    Type", RoleName(fvVariableTypes[v]));
    }
    DisplayI("Number of target categories", fNTargetCategories);
    DisplayIV("Numbers of factor categories", fvNCategories);
    DisplayText(1L, "GLMMRecordValidator display end");
}

} // namespace AkGLMM_800
