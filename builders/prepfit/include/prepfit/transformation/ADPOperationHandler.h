#ifndef PREPFIT_ADPOPERATIONHANDLER_H
#define PREPFIT_ADPOPERATIONHANDLER_H

#include "prepfit/component/ADPWarning.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/process/ADPOperationInfo.h"
#include "prepfit/settings/ADPSettings.h"

#include "statbase/core/AkStatus.h"

namespace ADPTransformation_8_0_0 {

/// The base of every operation handler: it walks the fields present when it starts and lets the
/// handler treat each one, excluding it or deriving new fields with their transform rules.
class ADPOperationHandler {
public:
    ADPOperationHandler(const ADPOperation_8_0_0::ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                        AkADP_8_0_0::ADPWarning* warnings)
        : fOperation(operation), fFields(fields), fpWarnings(warnings) {}
    virtual ~ADPOperationHandler() = default;
    ADPOperationHandler(const ADPOperationHandler&) = delete;
    ADPOperationHandler& operator=(const ADPOperationHandler&) = delete;

    /// Checks the operation, asks the settings, then treats every field that CanTransformed
    /// accepts (fields appended during the walk are not visited). The first error ends the walk;
    /// otherwise the status of the last field treated.
    virtual AkCommon_820::AkStatus DoTransformation();
    /// OK when the operation belongs to this handler; error 210005 otherwise.
    virtual AkCommon_820::AkStatus CheckOperationType() = 0;
    virtual AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) = 0;
    /// Whether the settings ask for this handler's work.
    virtual bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const = 0;
    /// A field neither excluded nor a weight.
    virtual bool CanTransformed(const AkADP_8_0_0::ADPVariableHandleInfo* field) const;

    const ADPOperation_8_0_0::ADPOperationInfo& GetOperationInfo() const { return fOperation; }

protected:
    /// Error 210005 unless the operation's step is `step`.
    AkCommon_820::AkStatus CheckStep(ADPOperation_8_0_0::Step step) const;
    const AkADP_8_0_0::ADPSettings& Settings() const { return fFields.GetSettings(); }
    void AddWarning(long code) const;

    ADPOperation_8_0_0::ADPOperationInfo fOperation;
    AkADP_8_0_0::ADPVariableHandleList& fFields;
    AkADP_8_0_0::ADPWarning* fpWarnings;
};

} // namespace ADPTransformation_8_0_0

#endif
