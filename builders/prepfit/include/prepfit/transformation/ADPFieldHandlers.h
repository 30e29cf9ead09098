#ifndef PREPFIT_ADPFIELDHANDLERS_H
#define PREPFIT_ADPFIELDHANDLERS_H

// The handlers that work field by field before and right after the first data pass and in the
// outlier and rescaling steps: trailing blanks of texts, measure-level recasts, date and time
// features, outliers and rescaling of continuous features.

#include "prepfit/transformation/ADPOperationHandler.h"

#include <string>

namespace ADPStatistic_8_0_0 {
class ADPUnivarCont;
}

namespace ADPTransformation_8_0_0 {

/// Step 1: (1, 1) gives every original text field a trimmed twin; (1, 2), after the first pass,
/// keeps the twin when some value lost characters and the source otherwise.
class ADPStringFeatureHandler final : public ADPOperationHandler {
public:
    using ADPOperationHandler::ADPOperationHandler;
    AkCommon_820::AkStatus CheckOperationType() override;
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) override;
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const override;

    AkCommon_820::AkStatus TransformForTrimTrailing(AkADP_8_0_0::ADPVariableHandleInfo* field, int index);
    AkCommon_820::AkStatus TransformForExcludeTrimTrailFeature(AkADP_8_0_0::ADPVariableHandleInfo* field, int index);
};

/// Step 5: a continuous field with fewer distinct values than the threshold becomes ordinal, an
/// ordinal field with more categories than the threshold continuous.
class ADPCheckTypeHandler final : public ADPOperationHandler {
public:
    using ADPOperationHandler::ADPOperationHandler;
    AkCommon_820::AkStatus CheckOperationType() override;
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) override;
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const override;

private:
    AkCommon_820::AkStatus Recast(AkADP_8_0_0::ADPVariableHandleInfo* field, int index, ADPOperation_8_0_0::Action action,
                                  const std::string& suffix, AkADP_8_0_0::ADPVariableHandleInfo::ADPMeasureLevel level);
};

/// Step 2: elements and durations of date and time fields (action 0), then the choice of the
/// duration unit and the exclusion of the date, time and timestamp sources (16 and 17).
class ADPDateTimeFeatureHandler final : public ADPOperationHandler {
public:
    using ADPOperationHandler::ADPOperationHandler;
    AkCommon_820::AkStatus CheckOperationType() override;
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) override;
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings&) const override { return true; }

    AkCommon_820::AkStatus CreateDerivedVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index);
    AkCommon_820::AkStatus TransformForDateTime(AkADP_8_0_0::ADPVariableHandleInfo* field, int index, const std::string& suffix,
                                                AkADP_8_0_0::ADPVariableHandleInfo::ADPMeasureLevel level,
                                                const ADPOperation_8_0_0::ADPOperationInfo& operation, bool withParameter);
    AkCommon_820::AkStatus SelectDateBestDuration(AkADP_8_0_0::ADPVariableHandleInfo* field,
                                                  const ADPStatistic_8_0_0::ADPUnivarCont* statistics);
    AkCommon_820::AkStatus SelectTimeBestDuration(AkADP_8_0_0::ADPVariableHandleInfo* field,
                                                  const ADPStatistic_8_0_0::ADPUnivarCont* statistics);
    AkCommon_820::AkStatus ExcludeDateTimeVariable(AkADP_8_0_0::ADPVariableHandleInfo* field);

private:
    AkCommon_820::AkStatus SelectBestDuration(AkADP_8_0_0::ADPVariableHandleInfo* field,
                                              const ADPStatistic_8_0_0::ADPUnivarCont* statistics);

    double fReference = 0.0;
};

/// A duration action: 3, 4, 5, 9, 10 or 11.
bool IsDateTimeDurationAction(ADPOperation_8_0_0::Action action);

/// Step 6: each continuous field with outliers to treat is replaced by a field whose rule pulls
/// values beyond the band back to it (45) or makes them missing (46).
class ADPOutlierHandler final : public ADPOperationHandler {
public:
    using ADPOperationHandler::ADPOperationHandler;
    AkCommon_820::AkStatus CheckOperationType() override;
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) override;
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const override;

    AkCommon_820::AkStatus TransformForOutlier(AkADP_8_0_0::ADPVariableHandleInfo* field, int index, bool isTarget);
};

/// Step 10, actions 39 and 40: each continuous feature is replaced by a rescaled field.
class ADPRescaleContFeatureHandler final : public ADPOperationHandler {
public:
    /// Warns (210102) when rescaling is asked for but no continuous feature is valid.
    ADPRescaleContFeatureHandler(const ADPOperation_8_0_0::ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                                 AkADP_8_0_0::ADPWarning* warnings);
    AkCommon_820::AkStatus CheckOperationType() override;
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) override;
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const override;

    AkCommon_820::AkStatus RescaleContFeature(AkADP_8_0_0::ADPVariableHandleInfo* field, int index);
};

} // namespace ADPTransformation_8_0_0

#endif
