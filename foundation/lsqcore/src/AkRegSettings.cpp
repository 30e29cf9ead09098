/*
 * Collects the choices for a regression run and checks them as they arrive. A table indexed by
 * variable number records the role each variable has taken, and the role setters consult it first,
 * so a variable with one role is refused a second. Factors and covariates have to be registered
 * before a model effect that uses them, and category counts can be replaced only once the factors
 * are in place. IsValidSettings is the closing check that the pieces form a model.
 */
#include "lsqcore/AkRegSettings.h"

#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkConstDisplay.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace ReVero_820 {

using AkCommon_820::AkStatus;

// For the three variable indices and the degrees of freedom, -1 means not set; their setters
// accept only values from 0 up.
AkRegSettings::AkRegSettings()
    : fDependent(-1),
      fFreqWeightVar(-1),
      fRegrWeightVar(-1),
      fbInterceptUse(true),
      fbTransformEffects(false),
      fTolerance(kDefaultSingularityTolerance),
      fConfidenceLevel(0.95),
      fDF(-1.0),
      fTestType(AkConst::TEST_WALD_F),
      fPAdjustment(AkConst::PADJ_LSD),
      fpProgressListener(nullptr),
      fpCancel(nullptr),
      fCovbType(AkConst::COVB_MODEL),
      fMaxThreadNum(1),
      fMemCacheKB(0),
      fpThreadFactory(nullptr),
      fpThreadIterFactory(nullptr) {}

AkRegSettings::~AkRegSettings() = default;

int AkRegSettings::GetModelType() const {
    return REG_MODEL_GENERAL_LINEAR;
}

// The dependent is tested first, so settings with both problems report kNoDependent. Without
// effects the model still passes if the intercept is used or the caller allows an empty model.
AkStatus AkRegSettings::IsValidSettings(bool allowEmptyModel) const {
    if (fDependent < 0)
        return AkStatus(AkLsqStatus::kNoDependent, false);
    if (!allowEmptyModel && !fbInterceptUse && fvModelEffects.empty())
        return AkStatus(AkLsqStatus::kEmptyModel, false);
    return AkStatus();
}

// An index past the end of the table is free, because the table reaches only as far as the highest
// index recorded so far.
bool AkRegSettings::IsFreeIndex(int index) const {
    if (index < 0)
        return false;
    return index >= static_cast<int>(fvVariableTypes.size()) || fvVariableTypes[index] == AkConst::VAR_UNSPECIFIED;
}

// The table grows on demand and fills skipped entries as unspecified, which keeps them free.
// Recording index 4 in an empty table makes 5 entries, and 0 to 3 can still take a role.
bool AkRegSettings::RecordKind(int index, AkConst::AkVariableType kind) {
    if (index >= static_cast<int>(fvVariableTypes.size()) &&
        !ResizeChkInit(fvVariableTypes, static_cast<uint64_t>(index) + 1, AkConst::VAR_UNSPECIFIED))
        return false;
    fvVariableTypes[index] = kind;
    return true;
}

bool AkRegSettings::SetDependent(int index) {
    if (index < 0 || fDependent >= 0 || !IsFreeIndex(index))
        return false;
    fDependent = index;
    return RecordKind(index, AkConst::VAR_DEPENDENT);
}

bool AkRegSettings::SetFrequencyWeightVar(int index) {
    if (!IsFreeIndex(index))
        return false;
    fFreqWeightVar = index;
    return RecordKind(index, AkConst::VAR_FREQ_WEIGHT);
}

bool AkRegSettings::SetRegrWeightVar(int index) {
    if (!IsFreeIndex(index))
        return false;
    fRegrWeightVar = index;
    return RecordKind(index, AkConst::VAR_REGR_WEIGHT);
}

// Returns the number of factors after the addition, or -1 when refused. RecordKind comes last in
// the condition, so a bad count or a taken index leaves the table untouched.
int AkRegSettings::AddFactor(int index, int nCategories) {
    if (nCategories < 1 || !IsFreeIndex(index) || !RecordKind(index, AkConst::VAR_FACTOR))
        return -1;
    fvFactors.push_back(index);
    fvFactorSizes.push_back(nCategories);
    return static_cast<int>(fvFactors.size());
}

// Each factor starts with a count of 1, which SetFactorNCategs can replace later. A refused index
// ends the loop, and the factors added before it stay registered.
bool AkRegSettings::SetFactors(const std::vector<int>& indices) {
    for (int index : indices) {
        if (AddFactor(index, 1) < 0)
            return false;
    }
    return true;
}

// Counts match factors by position, in the order the factors were added. Both checks precede the
// assignment, so a refused list changes nothing.
bool AkRegSettings::SetFactorNCategs(const std::vector<int>& counts) {
    if (counts.size() != fvFactors.size())
        return false;
    if (std::any_of(counts.begin(), counts.end(), [](int c) { return c < 1; }))
        return false;
    fvFactorSizes = counts;
    return true;
}

int AkRegSettings::AddCovariate(int index) {
    if (!IsFreeIndex(index) || !RecordKind(index, AkConst::VAR_COVARIATE))
        return -1;
    fvCovariates.push_back(index);
    return static_cast<int>(fvCovariates.size());
}

// Effects name variables by index, and each one must already be registered in the matching role; a
// factor used as a covariate is refused.
bool AkRegSettings::AddModelEffect(const AkModelEffect& effect) {
    for (int f : effect.GetFactors()) {
        if (std::find(fvFactors.begin(), fvFactors.end(), f) == fvFactors.end())
            return false;
    }
    for (int c : effect.GetCovariates()) {
        if (std::find(fvCovariates.begin(), fvCovariates.end(), c) == fvCovariates.end())
            return false;
    }
    return ResizeChkInit(fvModelEffects, static_cast<uint64_t>(fvModelEffects.size()) + 1, effect);
}

// Accepts 0 up to but not including 1. Other values, NaN included, leave the current level in
// place.
void AkRegSettings::SetConfidenceLevel(double level) {
    if (level >= 0.0 && level < 1.0)
        fConfidenceLevel = level;
}

void AkRegSettings::SetDF(double df) {
    if (df >= 0.0)
        fDF = df;
}

void AkRegSettings::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkRegSettings display start");
    DisplayI("fFreqWeightVar", fFreqWeightVar);
    DisplayI("fRegrWeightVar", fRegrWeightVar);
    DisplayI("fDependent", fDependent);
    DisplayIV("fvFactors", fvFactors);
    DisplayIV("fvFactorSizes", fvFactorSizes);
    DisplayIV("fvCovariates", fvCovariates);
    DisplayD("fTolerance", fTolerance);
    DisplayB("fbInterceptUse", fbInterceptUse);
    DisplayB("fbTransformEffects", fbTransformEffects);
    DisplayD("fConfidenceLevel", fConfidenceLevel);
    DisplayD("fDF", fDF);
    DisplayText(1L, "Model Effects:");
    for (const AkModelEffect& effect : fvModelEffects)
        effect.Display();
    DisplayI("fMaxThreadNum", fMaxThreadNum);
    DisplayI("fMemCacheKB", fMemCacheKB);
    DisplayB("Thread factory set", fpThreadFactory != nullptr);
    DisplayB("Thread iterator factory set", fpThreadIterFactory != nullptr);
    DisplayText(1L, "AkRegSettings display end");
}

} // namespace ReVero_820
