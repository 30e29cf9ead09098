/*
 * Holds handlers that change field values and one that checks what is left. The replacement and
 * Box-Cox handlers follow one pattern: add a derived field, exclude its source, give the new
 * field's rule its source reference and constants, then copy the source statistics and adjust
 * them. Adjusting them spares another pass over the data and lets later operations see figures
 * that fit the new values. The check point changes no field and only decides whether processing
 * can go on.
 */
#include "prepfit/transformation/ADPValueHandlers.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPOutlierBoxCox.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include <cmath>

namespace ADPTransformation_8_0_0 {

using namespace ADPOperation_8_0_0;
using namespace ADPStatistic_8_0_0;
using AkADP_8_0_0::ADPSettings;
using AkADP_8_0_0::ADPVariableHandleInfo;
using AkCommon_820::AkStatus;
using AkXML_820::IAkVariable;
namespace Status = AkADP_8_0_0::ADPStatus;

// ---- missing values -------------------------------------------------------------------------

ADPMissingValueHandler::ADPMissingValueHandler(const ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                                               AkADP_8_0_0::ADPWarning* warnings)
    : ADPOperationHandler(operation, fields, warnings) {
    // A general placeholder; the action for a particular field is set in
    // DoTransformationForVariable.
    fOperation.SetAction(kReplaceMissing);
}

bool ADPMissingValueHandler::IsSupportOperationInSetting(const ADPSettings& s) const {
    // One enabled switch is enough to run the handler. Whether a given field is covered is decided
    // later from its role and level.
    return s.IsReplaceMissingScaleTarget() || s.IsReplaceMissingNominalTarget() || s.IsReplaceMissingOrdinalTarget() ||
           s.IsReplaceMissingScaleFeature() || s.IsReplaceMissingNominalFeature() || s.IsReplaceMissingOrdinalFeature();
}

AkStatus ADPMissingValueHandler::DoTransformationForVariable(ADPVariableHandleInfo* field, int index) {
    // Cleared so that a field that is skipped does not leave the previous field's derived variable
    // in place.
    fpLastDerived = nullptr;
    const ADPSettings& s = Settings();
    const bool target = field->IsTargetVariable();
    bool on = false;
    Action action = kReplaceMissing;
    // Role and measurement level together pick both the switch and the action. A level not listed
    // leaves the switch off, and the field is skipped without an error.
    switch (field->GetMeasureLevel()) {
    case ADPVariableHandleInfo::MeasureScale:
        on = target ? s.IsReplaceMissingScaleTarget() : s.IsReplaceMissingScaleFeature();
        action = target ? kReplaceMissingScaleTarget : kReplaceMissingScaleFeature;
        break;
    case ADPVariableHandleInfo::MeasureNominal:
        on = target ? s.IsReplaceMissingNominalTarget() : s.IsReplaceMissingNominalFeature();
        action = target ? kReplaceMissingNominalTarget : kReplaceMissingNominalFeature;
        break;
    case ADPVariableHandleInfo::MeasureOrdinal:
        on = target ? s.IsReplaceMissingOrdinalTarget() : s.IsReplaceMissingOrdinalFeature();
        action = target ? kReplaceMissingOrdinalTarget : kReplaceMissingOrdinalFeature;
        break;
    default: break;
    }
    if (!on) return AkStatus();
    // Must come before the derived field is created, because fOperation is handed to AddVar and
    // the replacement rule later reads its action to choose between an exact mean and an integer
    // category.
    fOperation.SetAction(action);
    return CreateDerivedVariable(field, index);
}

AkStatus ADPMissingValueHandler::CreateDerivedVariable(ADPVariableHandleInfo* field, int index) {
    const ADPSettings& s = Settings();
    ADPStatistics* statistics = field->GetUnivariateStatistics();
    // This level belongs to the underlying variable and tells which statistics class to expect,
    // unlike the scale, nominal or ordinal level used to choose the action.
    switch (field->GetVariable()->GetMeasureLevel()) {
    case IAkVariable::ContinuousLevel: {
        const auto* source = dynamic_cast<const ADPUnivarCont*>(statistics);
        if (source == nullptr) return Status::Error(Status::kMissingItem);
        // With nothing to replace, no field is derived and the source stays in use.
        if (source->GetNumberOfMissing() == 0) return AkStatus();
        const AkStatus status = CreateNewVariable(field, index, s.GetSuffixReplaceMissingCont());
        if (status.IsError()) return status;
        // The rule reads this as its parameter 0, so it has to be the first one added.
        fpLastDerived->GetTransformRule()->AddDoubleParameter(source->GetMean());
        auto* copy = dynamic_cast<ADPUnivarCont*>(fpLastDerived->GetUnivariateStatistics());
        if (copy == nullptr) return Status::Error(Status::kMissingItem);
        const double n = static_cast<double>(source->GetNumberOfValid());
        const double N = n + static_cast<double>(source->GetNumberOfMissing());
        // The replacements add nothing to the sums of squares and cubes about the mean; only the
        // counts in the denominators change. Below two (or three) valid values there is no SD
        // (or skewness) to adjust.
        if (n >= 2) {
            // Rescales the variance from denominator n - 1 to N - 1. With 5 valid and 12 missing
            // values, f is sqrt(4 / 16) = 0.5, so an SD of 8 becomes 4. The mean does not change.
            const double f = std::sqrt((n - 1) / (N - 1));
            copy->SetSD(copy->GetSD() * f);
            // Replaces the sample-size factor of the skewness and allows for the smaller SD. For
            // the same n = 5 and N = 17 this is 3 * 17 / (15 * 5) = 0.68, divided by 0.5, so a
            // skewness of 1 becomes 1.36.
            if (n >= 3) copy->SetSkewness(copy->GetSkewness() * ((n - 2) * N / ((N - 2) * n)) / f);
        }
        copy->SetNumberOfMissing(0);
        copy->SetNumberOfValid(static_cast<long long>(N));
        return AkStatus();
    }
    case IAkVariable::NumericCategoricalLevel: {
        const auto* source = dynamic_cast<const ADPUnivarNumericCat*>(statistics);
        if (source == nullptr) return Status::Error(Status::kMissingItem);
        const long long m = source->GetNumberOfMissing();
        if (m == 0) return AkStatus();
        const bool ordinal = field->IsOrdinalCatVariable();
        // An ordered field takes its median, an unordered one its most frequent category.
        const double value = ordinal ? source->GetMedian() : source->GetMode();
        const AkStatus status =
            CreateNewVariable(field, index, ordinal ? s.GetSuffixReplaceMissingOrdinal() : s.GetSuffixReplaceMissingNominal());
        if (status.IsError()) return status;
        fpLastDerived->GetTransformRule()->AddDoubleParameter(value);
        auto* copy = dynamic_cast<ADPUnivarNumericCat*>(fpLastDerived->GetUnivariateStatistics());
        if (copy == nullptr) return Status::Error(Status::kMissingItem);
        // The replaced cases join the category of the replacement value, so category counts and
        // valid count grow by the same amount: with 5 missing, a category of 40 becomes 45 and 95
        // valid cases become 100.
        copy->SetNumberOfEachCat(value, copy->GetNumberOfEachCat(value) + m);
        copy->SetNumberOfValid(copy->GetNumberOfValid() + m);
        copy->SetNumberOfMissing(0);
        return AkStatus();
    }
    case IAkVariable::StringCategoricalLevel: {
        const auto* source = dynamic_cast<const ADPUnivarStringCat*>(statistics);
        if (source == nullptr) return Status::Error(Status::kMissingItem);
        const unsigned long long m = source->GetNumberOfMissing();
        if (m == 0) return AkStatus();
        // Strings are replaced by the most frequent category whether the field is nominal or
        // ordinal, and the nominal suffix is used for both.
        const std::string mode = source->GetMode();
        const AkStatus status = CreateNewVariable(field, index, s.GetSuffixReplaceMissingNominal());
        if (status.IsError()) return status;
        fpLastDerived->GetTransformRule()->AddStringParameter(mode);
        auto* copy = dynamic_cast<ADPUnivarStringCat*>(fpLastDerived->GetUnivariateStatistics());
        if (copy == nullptr) return Status::Error(Status::kMissingItem);
        copy->SetNumberOfEachCat(mode, copy->GetNumberOfEachCat(mode) + static_cast<long long>(m));
        copy->SetNumberOfValid(copy->GetNumberOfValid() + m);
        copy->SetNumberOfMissing(0);
        return AkStatus();
    }
    default: return AkStatus();
    }
}

AkStatus ADPMissingValueHandler::CreateNewVariable(ADPVariableHandleInfo* field, int index, const std::string& suffix) {
    // A continuous field becomes real even if its source holds integers, because the mean is
    // rarely whole. Categorical fields keep their storage.
    const IAkVariable::VariableStorage storage =
        field->GetVariable()->GetMeasureLevel() == IAkVariable::ContinuousLevel ? IAkVariable::RealStorage : field->GetVariableStorage();
    const int added = fFields.AddVar(field->GetVariableName() + suffix, field->GetVariableLabel(), field->GetMeasureLevel(),
                                     field->IsTargetVariable(), storage, fOperation);
    // A negative index means the field was not added. Returning here leaves the source field
    // included.
    if (added < 0) return fFields.GetStatus();
    fpLastDerived = fFields.GetVar(added);
    // Done only once the replacement exists, so that the data is not left without either field.
    field->ExcludeThisVariable(fOperation, true);
    fpLastDerived->GetTransformRule()->AddFieldRef(field->GetVariableName(), index);
    ADPStatistics* copy = fpLastDerived->GetUnivariateStatistics();
    if (copy == nullptr) return Status::Error(Status::kMissingItem);
    // The new field starts with the source's statistics, still including the missing count;
    // CreateDerivedVariable corrects them afterwards.
    return copy->SetStatisticInfo(field->GetUnivariateStatistics());
}

// ---- the Box-Cox target ---------------------------------------------------------------------

ADPTargetHandler::ADPTargetHandler(const ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                                   AkADP_8_0_0::ADPWarning* warnings)
    : ADPOperationHandler(operation, fields, warnings) {
    // The warning is raised on construction, before any transformation runs, and only if rescaling
    // was asked for.
    if (!Settings().IsRescaleContTarget()) return;
    const ADPVariableHandleInfo* target = fFields.GetVar(fFields.GetValidTargetVarIndex());
    if (target == nullptr || target->GetMeasureLevel() != ADPVariableHandleInfo::MeasureScale) AddWarning(Status::kNoContTargetToRescale);
}

bool ADPTargetHandler::IsSupportOperationInSetting(const ADPSettings& settings) const { return settings.IsRescaleContTarget(); }

// Works on the single valid target instead of going through the fields. A switched-off setting, no
// valid target or one that cannot be transformed all end without an error.
AkStatus ADPTargetHandler::DoTransformation() {
    const AkStatus status = CheckOperationType();
    if (status.IsError()) return status;
    if (fFields.Size() > 0 && !IsSupportOperationInSetting(Settings())) return AkStatus();
    const int index = fFields.GetValidTargetVarIndex();
    ADPVariableHandleInfo* target = fFields.GetVar(index);
    if (target == nullptr || !CanTransformed(target)) return AkStatus();
    return DoTransformationForVariable(target, index);
}

AkStatus ADPTargetHandler::DoTransformationForVariable(ADPVariableHandleInfo* field, int index) { return BoxCoxTransform(field, index); }

AkStatus ADPTargetHandler::BoxCoxTransform(ADPVariableHandleInfo* field, int index) {
    ADPBoxCox* boxCox = field->GetBoxCoxStatistics();
    // Without Box-Cox statistics there is nothing to apply, and the target stays as it is.
    if (boxCox == nullptr) return AkStatus();
    const int added = fFields.AddVar(field->GetVariableName() + Settings().GetSuffixAdjustScaleCont(), field->GetVariableLabel(),
                                     ADPVariableHandleInfo::MeasureScale, field->IsTargetVariable(), IAkVariable::RealStorage, fOperation);
    if (added < 0) return fFields.GetStatus();
    ADPVariableHandleInfo* derived = fFields.GetVar(added);
    field->ExcludeThisVariable(fOperation, true);
    // The constants below belong to the Box-Cox rule alone, so the rule attached to the new field
    // must be of that class; another one is reported as an error.
    auto* rule = dynamic_cast<ADPBoxCoxFunctionRule*>(derived->GetTransformRule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    rule->AddFieldRef(field->GetVariableName(), index);
    // These six values are what ADPBoxCoxFunctionRule::TransformData uses in its formula, so all
    // must be set before the rule sees a record.
    rule->SetC(boxCox->GetC());
    rule->SetLambda(boxCox->GetLambda());
    rule->SetMean(boxCox->GetMean());
    rule->SetSD(boxCox->GetSD());
    rule->SetSDUser(boxCox->GetSDUser());
    rule->SetMeanUser(boxCox->GetMeanUser());
    ADPStatistics* copy = derived->GetUnivariateStatistics();
    if (copy == nullptr) return Status::Error(Status::kMissingItem);
    const AkStatus status = copy->SetStatisticInfo(field->GetUnivariateStatistics());
    if (status.IsError()) return status;
    // Must follow the copy above: it adjusts the copied statistics to the transformed values, and
    // copying afterwards would overwrite them.
    return boxCox->UpateUnivarStatistics(copy);
}

// ---- check point ----------------------------------------------------------------------------

AkStatus ADPCheckPointHandler::DoTransformation() {
    const AkStatus status = CheckOperationType();
    if (status.IsError()) return status;
    bool target = false;
    bool validTarget = false;
    bool validInput = false;
    for (int i = 0; i < fFields.Size(); ++i) {
        const ADPVariableHandleInfo* field = fFields.GetVar(i);
        if (field->IsTargetVariable()) {
            target = true;
            // One target still included is enough, so an excluded source target does no harm when
            // its derived field is in use.
            validTarget = validTarget || !field->IsExcluded();
        } else if (!field->IsExcluded() && !field->IsFrequencyWeight() && !field->IsAnalysisWeight()) {
            // Weight fields do not count as inputs, so a data set left with only a target and
            // weights fails the check.
            validInput = true;
        }
    }
    // Having no target at all is accepted; only targets that are all excluded are an error. This
    // test comes first, so it is the one reported when inputs are gone as well.
    if (target && !validTarget) return Status::Error(Status::kAllTargetsExcluded);
    return validInput ? AkStatus() : Status::Error(Status::kNoInputLeft);
}

} // namespace ADPTransformation_8_0_0
