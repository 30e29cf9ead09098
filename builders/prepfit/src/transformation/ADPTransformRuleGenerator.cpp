/*
 * Runs a list of preparation operations over the shared field list, one after another. For each
 * operation a matching handler is created, does its work on the fields and may leave derived or
 * excluded ones behind for the next operation, so the order of the list matters. The first error
 * ends the run. The number of fields before and after each handled operation goes into the
 * summaries.
 */
#include "prepfit/transformation/ADPTransformRuleGenerator.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/transformation/ADPBinningHandler.h"
#include "prepfit/transformation/ADPCategoryHandlers.h"
#include "prepfit/transformation/ADPConstructFeatureHandler.h"
#include "prepfit/transformation/ADPFieldHandlers.h"
#include "prepfit/transformation/ADPSelectionHandlers.h"
#include "prepfit/transformation/ADPSupervisedMerge.h"
#include "prepfit/transformation/ADPValueHandlers.h"

namespace ADPTransformation_8_0_0 {

using namespace ADPOperation_8_0_0;
using AkCommon_820::AkStatus;

ADPTransformRuleGenerator::ADPTransformRuleGenerator(AkADP_8_0_0::ADPVariableHandleList& fields,
                                                     const std::vector<ADPOperationInfo>& operations,
                                                     ADPSummary_8_0_0::ADPSummaries& summaries, AkADP_8_0_0::ADPWarning* warnings)
    : fFields(fields), fvOperations(operations), fSummaries(summaries), fpWarnings(warnings) {}

// Defined after the handler headers are included, so the handler still held is destroyed where its
// class is complete.
ADPTransformRuleGenerator::~ADPTransformRuleGenerator() = default;

AkStatus ADPTransformRuleGenerator::Generate() {
    // An empty field list is reported as an error before any handler is built. An empty operation
    // list is not: the loop does not run and fStatus is returned as it stands.
    if (fFields.Size() == 0) return fStatus = AkADP_8_0_0::ADPStatus::Error(AkADP_8_0_0::ADPStatus::kNoRecords);
    for (const ADPOperationInfo& operation : fvOperations) {
        fStatus = DistributeOperation(operation);
        if (fStatus.IsError()) break;
    }
    return fStatus;
}

// Chooses the handler class from step and action. A null result means that no handler exists for
// the pair, which DistributeOperation treats as nothing to do, unlike the rule factory, which
// reports an error.
std::unique_ptr<ADPOperationHandler> ADPTransformRuleGenerator::MakeHandler(const ADPOperationInfo& operation,
                                                                            AkADP_8_0_0::ADPVariableHandleList& fields,
                                                                            AkADP_8_0_0::ADPWarning* warnings) {
    const Action action = operation.GetAction();
    switch (operation.GetStep()) {
    case kHandleStringFeature: return std::make_unique<ADPStringFeatureHandler>(operation, fields, warnings);
    case kDateTimeHandle: return std::make_unique<ADPDateTimeFeatureHandler>(operation, fields, warnings);
    case kFeatureScreening: return std::make_unique<ADPFeatureScreenHandler>(operation, fields, warnings);
    case kCheckPoint: return std::make_unique<ADPCheckPointHandler>(operation, fields, warnings);
    case kCheckType: return std::make_unique<ADPCheckTypeHandler>(operation, fields, warnings);
    case kOutlierIdentification: return std::make_unique<ADPOutlierHandler>(operation, fields, warnings);
    // The action is not examined because this handler replaces it with one chosen for each field
    // by role and measurement level.
    case kHandleMissingValue: return std::make_unique<ADPMissingValueHandler>(operation, fields, warnings);
    case kHandleTarget:
        if (action == kReorderCatTarget) return std::make_unique<ADPReorderHandler>(operation, fields, warnings);
        if (action == kRescaleScaleTarget) return std::make_unique<ADPTargetHandler>(operation, fields, warnings);
        return nullptr;
    case kHandleCategoricalFeatures:
        switch (action) {
        case kMergeCatFeatureForSparse: return std::make_unique<ADPUnsupervisedMergeHandler>(operation, fields, warnings);
        case kExcludeCatFeature: return std::make_unique<ADPCatFeatureSelectionHandler>(operation, fields, warnings);
        case kReorderCatFeature: return std::make_unique<ADPReorderHandler>(operation, fields, warnings);
        case kMergeCatFeatureForAsso: return std::make_unique<ADPSupervisedMergeHandler>(operation, fields, warnings);
        // Screening after a merge uses the same handler class as screening after binning or
        // construction below; the operation passed in tells the cases apart.
        case kExcludeConstantAfterMerge: return std::make_unique<ADPPostFeatureScreenHandler>(operation, fields, warnings);
        default: return nullptr;
        }
    case kHandleContinuousFeatures:
        switch (action) {
        case kZscoreContFeature:
        case kMinMaxContFeature: return std::make_unique<ADPRescaleContFeatureHandler>(operation, fields, warnings);
        case kBinContFeature: return std::make_unique<ADPSupervisedBinningHandler>(operation, fields, warnings);
        case kExcludeContFeature: return std::make_unique<ADPContFeatureSelectionHandler>(operation, fields, warnings);
        case kConstructContFeature: return std::make_unique<ADPConstructFeatureHandler>(operation, fields, warnings);
        case kExcludeConstantAfterBinning:
        case kExcludeAfterConstruct: return std::make_unique<ADPPostFeatureScreenHandler>(operation, fields, warnings);
        default: return nullptr;
        }
    default: return nullptr;
    }
}

AkStatus ADPTransformRuleGenerator::DistributeOperation(const ADPOperationInfo& operation) {
    // Destroys the previous handler before the next one is constructed, so two handlers never work
    // on the field list at once.
    fpHandler.reset();
    fpHandler = MakeHandler(operation, fFields, fpWarnings);
    // Without a handler the status of the preceding operation stands and no summary entry is
    // written.
    if (fpHandler == nullptr) return fStatus;
    const auto fieldCount = [this]() {
        // The valid target is not counted as a feature: ten valid fields including a target give
        // 9. The target is looked up again on each call because the operation may exclude it or
        // put a derived one in its place.
        return fFields.GetValidVarCount() - (fFields.GetValidTargetVarIndex() != -1 ? 1 : 0);
    };
    const int before = fieldCount();
    fStatus = fpHandler->DoTransformation();
    // Recorded even if the handler failed, so the summary then shows the count at the point of
    // failure.
    fSummaries.SetStepFieldNum(operation, before, fieldCount());
    return fStatus;
}

} // namespace ADPTransformation_8_0_0
