#ifndef PREPFIT_ADPVALUEHANDLERS_H
#define PREPFIT_ADPVALUEHANDLERS_H

// Missing values, the Box-Cox target and the check point.

#include "prepfit/transformation/ADPOperationHandler.h"

#include <string>

namespace ADPTransformation_8_0_0 {

/// Step 7: every field with missing values gets a replacement field holding its mean
/// (continuous), median (ordinal) or mode (nominal) in place of each missing value; the field
/// itself is excluded. Targets and features of each level are switched on separately.
class ADPMissingValueHandler final : public ADPOperationHandler {
public:
    ADPMissingValueHandler(const ADPOperation_8_0_0::ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                           AkADP_8_0_0::ADPWarning* warnings);
    AkCommon_820::AkStatus CheckOperationType() override { return CheckStep(ADPOperation_8_0_0::kHandleMissingValue); }
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) override;
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const override;

    AkCommon_820::AkStatus CreateDerivedVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index);
    AkCommon_820::AkStatus CreateNewVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index, const std::string& suffix);

private:
    AkADP_8_0_0::ADPVariableHandleInfo* fpLastDerived = nullptr;
};

/// Step 8, action 34: a continuous target replaced by its Box-Cox transform at the requested
/// mean and SD.
class ADPTargetHandler final : public ADPOperationHandler {
public:
    /// Warns (210101) when target rescaling is on without a valid continuous target.
    ADPTargetHandler(const ADPOperation_8_0_0::ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                     AkADP_8_0_0::ADPWarning* warnings);
    AkCommon_820::AkStatus DoTransformation() override;
    AkCommon_820::AkStatus CheckOperationType() override { return CheckStep(ADPOperation_8_0_0::kHandleTarget); }
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) override;
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const override;

    AkCommon_820::AkStatus BoxCoxTransform(AkADP_8_0_0::ADPVariableHandleInfo* field, int index);
};

/// Step 4: stops the build when every target is excluded (210012) or no input is left (210013).
class ADPCheckPointHandler final : public ADPOperationHandler {
public:
    using ADPOperationHandler::ADPOperationHandler;
    AkCommon_820::AkStatus DoTransformation() override;
    AkCommon_820::AkStatus CheckOperationType() override { return CheckStep(ADPOperation_8_0_0::kCheckPoint); }
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo*, int) override {
        return AkCommon_820::AkStatus();
    }
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings&) const override { return true; }
};

} // namespace ADPTransformation_8_0_0

#endif
