#ifndef PREPFIT_ADPTRANSFORMRULEGENERATOR_H
#define PREPFIT_ADPTRANSFORMRULEGENERATOR_H

#include "prepfit/component/ADPWarning.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/process/ADPOperationInfo.h"
#include "prepfit/process/ADPSummaries.h"

#include "statbase/core/AkStatus.h"

#include <memory>
#include <vector>

namespace ADPTransformation_8_0_0 {

class ADPOperationHandler;

/// Runs a list of operations over the field list: each by the handler of its step and action,
/// recording the step's field counts in the summaries.
class ADPTransformRuleGenerator {
public:
    ADPTransformRuleGenerator(AkADP_8_0_0::ADPVariableHandleList& fields,
                              const std::vector<ADPOperation_8_0_0::ADPOperationInfo>& operations,
                              ADPSummary_8_0_0::ADPSummaries& summaries, AkADP_8_0_0::ADPWarning* warnings);
    ~ADPTransformRuleGenerator();
    ADPTransformRuleGenerator(const ADPTransformRuleGenerator&) = delete;
    ADPTransformRuleGenerator& operator=(const ADPTransformRuleGenerator&) = delete;

    /// 210001 for an empty field list; otherwise the operations in order, the first error
    /// ending them.
    AkCommon_820::AkStatus Generate();
    /// Runs one operation; an operation without a handler leaves the status as it was.
    AkCommon_820::AkStatus DistributeOperation(const ADPOperation_8_0_0::ADPOperationInfo& operation);
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    /// The handler of the operation, or null when none exists.
    static std::unique_ptr<ADPOperationHandler> MakeHandler(const ADPOperation_8_0_0::ADPOperationInfo& operation,
                                                            AkADP_8_0_0::ADPVariableHandleList& fields,
                                                            AkADP_8_0_0::ADPWarning* warnings);

private:
    AkADP_8_0_0::ADPVariableHandleList& fFields;
    const std::vector<ADPOperation_8_0_0::ADPOperationInfo>& fvOperations;
    ADPSummary_8_0_0::ADPSummaries& fSummaries;
    std::unique_ptr<ADPOperationHandler> fpHandler;
    AkCommon_820::AkStatus fStatus;
    AkADP_8_0_0::ADPWarning* fpWarnings;
};

} // namespace ADPTransformation_8_0_0

#endif
