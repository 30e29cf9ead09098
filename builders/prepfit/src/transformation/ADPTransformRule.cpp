#include "prepfit/transformation/ADPTransformRule.h"

#include "prepfit/component/ADPStatus.h"

namespace AkADP_8_0_0 {

ADPTransformation_8_0_0::ADPTransformRule* ADPTransformRuleFactory::CreateTransformRule(
    const ADPOperation_8_0_0::ADPOperationInfo&) {
    fStatus = ADPStatus::Error(ADPStatus::kWrongOperation);
    return nullptr;
}

} // namespace AkADP_8_0_0
