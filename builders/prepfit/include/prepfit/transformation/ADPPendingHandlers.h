#ifndef PREPFIT_ADPPENDINGHANDLERS_H
#define PREPFIT_ADPPENDINGHANDLERS_H

// The handler of supervised merging. Each checks that
// the operation is of its step and otherwise leaves the fields as they are: their decisions are
// not built yet.

#include "prepfit/transformation/ADPOperationHandler.h"

namespace ADPTransformation_8_0_0 {

/// A handler of `kStep` that treats no field.
template <ADPOperation_8_0_0::Step kStep>
class ADPPendingHandler : public ADPOperationHandler {
public:
    using ADPOperationHandler::ADPOperationHandler;
    AkCommon_820::AkStatus CheckOperationType() override { return CheckStep(kStep); }
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo*, int) override {
        return AkCommon_820::AkStatus();
    }
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings&) const override { return true; }
};

class ADPSupervisedMergeHandler final : public ADPPendingHandler<ADPOperation_8_0_0::kHandleCategoricalFeatures> {
    using ADPPendingHandler::ADPPendingHandler;
};

} // namespace ADPTransformation_8_0_0

#endif
