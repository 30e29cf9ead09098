/*
 * Translates an operation, which is a step paired with an action, into the codes and objects that
 * carry it out. The lookups give function, discretization and mapping codes and answer an
 * unmatched pair with a neutral value, while the factory builds a new rule object and answers an
 * unmatched pair with a null pointer and an error status. The rule base class holds what the
 * concrete rules share: copying the referenced source value into fResult and reading a number out
 * of a raw value.
 */
#include "prepfit/transformation/ADPTransformRule.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/transformation/ADPTransformRules.h"

namespace ADPOperation_8_0_0 {

DefineFunction GetDefineFunctionByAction(const ADPOperationInfo& operation) {
    const int action = operation.GetAction();
    switch (operation.GetStep()) {
    case kHandleStringFeature: return kDefineTrimTrailing;
    case kDateTimeHandle:
        // The date and time actions and the DefineFunction values run in the same order, one
        // apart, so the code is computed instead of listed. Adding an enumerator to one range
        // without its partner in the other would shift the results after it.
        return (action >= kDateDurationsYear && action <= kTimeElementSecond) ? static_cast<DefineFunction>(action - 1)
                                                                              : kDefineNone;
    case kCheckType:
        if (action == kTypeScaleToOrdinal) return kDefineRecastToOrdinal;
        if (action == kTypeOrdinalToScale) return kDefineRecastToScale;
        return kDefineNone;
    case kOutlierIdentification:
        if (action == kTrimOutliersToExtreme) return kDefineTrimOutliers;
        if (action == kSetOutliersToMissing) return kDefineOutliersToMissing;
        return kDefineNone;
    case kHandleMissingValue:
        // The same arithmetic with an offset of 7. The range test has to come first because the
        // cast itself accepts numbers that name no function.
        return (action >= kReplaceMissingScaleTarget && action <= kReplaceMissingOrdinalFeature)
            ? static_cast<DefineFunction>(action - 7) : kDefineNone;
    case kHandleTarget: return action == kReorderCatTarget ? kDefineReorderTarget : kDefineNone;
    case kHandleCategoricalFeatures: return action == kReorderCatFeature ? kDefineReorderFeature : kDefineNone;
    case kHandleContinuousFeatures:
        if (action == kZscoreContFeature) return kDefineZscore;
        if (action == kMinMaxContFeature) return kDefineMinMax;
        return kDefineNone;
    default: return kDefineNone;
    }
}

int32_t GetDiscretizationTypeByAction(const ADPOperationInfo& operation) {
    return operation == ADPOperationInfo(kHandleContinuousFeatures, kBinContFeature) ? 1 : 0;
}

int32_t GetValueMappingTypeByAction(const ADPOperationInfo& operation) {
    // The step alone decides here, so the code is 1 whichever replacement action the operation
    // carries.
    if (operation.GetStep() == kHandleMissingValue) return 1;
    if (operation == ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForSparse)) return 3;
    if (operation == ADPOperationInfo(kHandleCategoricalFeatures, kMergeCatFeatureForAsso)) return 2;
    return 0;
}

} // namespace ADPOperation_8_0_0

namespace ADPTransformation_8_0_0 {

using AkCommon_820::RawData;
using AkCommon_820::RawRecord;

std::string ADPTransformRule::GetTransformTypeString(TransformType type) {
    switch (type) {
    case Normalization: return "Normalization";
    case Discretization: return "Discretization";
    case ValueMapping: return "ValueMapping";
    case Functions: return "Functions";
    case ConstructFeature: return "ConstructFeature";
    default: return ADPOperation_8_0_0::kUnrecognized;
    }
}

void ADPTransformRule::Display(std::ostream& out) const {
    out << '\n' << std::flush;
    out << "Display ADPTransformRule, TransformType=[" << GetTransformTypeString(GetTransformType()) << "]; RefVar is ";
    // Each reference is written as index and name, for example [3-age], so both arrays must stay
    // the same length as the reference count.
    for (int i = 0; i < GetFieldRefsCount(); ++i) out << '[' << fvRefIndexes[i] << '-' << fvRefNames[i] << "] ";
    out << '\n' << std::flush;
    out << "Operation = " << fOperation.ToString();
}

bool ADPTransformRule::CopySourceValue(const RawRecord& record) {
    const int index = GetRefVarIndex(0);
    // Only the first reference is read. If it points outside the record, fResult keeps its earlier
    // content and the caller learns of it only through the return value.
    if (index < 0 || index >= record.Size()) return false;
    CopyRawValue(fResult, record[index]);
    return true;
}

double ADPTransformRule::NumberOf(const RawData& value) {
    // Storage type 2 is real and 1 is integer; other types, text among them, read as 0. The
    // missing flag is not consulted, so a caller that cares must test it first.
    if (value.storageType == 2) return value.realValue;
    if (value.storageType == 1) return static_cast<double>(value.intValue);
    return 0.0;
}

} // namespace ADPTransformation_8_0_0

namespace AkADP_8_0_0 {

using namespace ADPOperation_8_0_0;
using namespace ADPTransformation_8_0_0;

// The factory keeps no pointer to the rule it creates, so its lifetime is up to the caller.
ADPTransformRule* ADPTransformRuleFactory::CreateTransformRule(const ADPOperationInfo& operation) {
    // Clears the error of an earlier call, so that fStatus describes this call alone.
    fStatus = AkCommon_820::AkStatus();
    const int action = operation.GetAction();
    switch (operation.GetStep()) {
    case kHandleStringFeature: return new ADPTrimEndFunctionRule();
    case kDateTimeHandle: return new ADPDateTimeFunctionRule(operation);
    case kCheckType: return new ADPCheckTypeFunctionRule(operation);
    case kOutlierIdentification: return new ADPOutlierFunctionRule(operation);
    case kHandleMissingValue: return new ADPMissingValueMappingRule(operation);
    case kHandleTarget:
        if (action == kReorderCatTarget) return new ADPReorderFunctionRule(operation);
        if (action == kRescaleScaleTarget) return new ADPBoxCoxFunctionRule();
        break;
    case kHandleCategoricalFeatures:
        if (action == kMergeCatFeatureForSparse) return new ADPUnsupervisedMergeMappingRule(operation);
        if (action == kReorderCatFeature) return new ADPReorderFunctionRule(operation);
        if (action == kMergeCatFeatureForAsso) return new ADPSupervisedMergeMappingRule(operation);
        break;
    case kHandleContinuousFeatures:
        if (action == kZscoreContFeature || action == kMinMaxContFeature)
            return new ADPRescaleContFeatureFunctionRule(operation);
        if (action == kBinContFeature) return new ADPSupervisedBinningDiscretizationRule(operation);
        if (action == kConstructContFeature) return new ADPConstructTransformRule(operation);
        break;
    default: break;
    }
    // Reached by steps without a rule and by known steps with an unmatched action, such as
    // kExcludeCatFeature.
    fStatus = ADPStatus::Error(ADPStatus::kWrongOperation);
    return nullptr;
}

} // namespace AkADP_8_0_0
