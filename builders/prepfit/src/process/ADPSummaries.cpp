/*
 * Sums up a preparation run in three views: counts of fields per class, actions per step, and the
 * chain of actions behind each kept derived field. ADPSummaries::DoSummary builds them in that
 * order, and an error in the step view keeps the field view from being built. The step view stores
 * an action's parameters once, from the first field that shows it, and after that only counts. The
 * field view walks from a derived field back through its rules to the original field.
 */
#include "prepfit/process/ADPSummaries.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/transformation/ADPTransformRules.h"

namespace ADPSummary_8_0_0 {

using namespace ADPOperation_8_0_0;
using AkADP_8_0_0::ADPVariableHandleInfo;
using AkADP_8_0_0::ADPVariableHandleList;
using AkCommon_820::AkStatus;
using ADPTransformation_8_0_0::ADPTransformRule;
namespace Status = AkADP_8_0_0::ADPStatus;

namespace {

// Clock readings are taken as microseconds: a difference of 2,500,000 gives 2.5 seconds.
constexpr double kClocksPerSecond = 1000000.0;

bool IsWeight(const ADPVariableHandleInfo* field) { return field->IsFrequencyWeight() || field->IsAnalysisWeight(); }

bool ExcludedBy(const ADPVariableHandleInfo* field, Action action) {
    return field->IsExcluded() && field->GetExcludedOperation().GetAction() == action;
}

// Range tests stand in for six comparisons, so year to day and hour to second must each keep
// neighbouring numbers in the enumeration, with nothing else between them.
bool IsDurationAction(int action) {
    return (action >= kDateDurationsYear && action <= kDateDurationsDay) ||
           (action >= kTimeDurationsHour && action <= kTimeDurationsSecond);
}

} // namespace

// ---- process summary ------------------------------------------------------------------------

ADPProcessSummary::ADPProcessSummary(const ADPVariableHandleList& fields)
    : fFields(fields), fStartClock(static_cast<unsigned long>(std::clock())), fCurrentClock(fStartClock) {}

double ADPProcessSummary::GetProcessElapsedTime() const {
    return static_cast<double>(fCurrentClock - fStartClock) / kClocksPerSecond;
}

// Slides the window on by one reading, so the elapsed time spans the last two readings, not the
// whole run. Started at 1,000,000, readings of 3,000,000 and then 3,500,000 leave 0.5 seconds.
void ADPProcessSummary::SetCurrentTime(unsigned long clockReading) {
    fStartClock = fCurrentClock;
    fCurrentClock = clockReading;
}

// Adds to the counters without setting them back, so the totals describe the field list after a
// single call. An original field counts as target or input whether or not it was excluded, while
// the fRec counters take kept fields only.
void ADPProcessSummary::ComputeProcessSumInfo() {
    for (int i = 0; i < fFields.Size(); ++i) {
        const ADPVariableHandleInfo* field = fFields.GetVar(i);
        const bool original = !field->IsDerived();
        // Weights are ruled out here for both input counters, so an excluded weight does not turn
        // up as an unused input.
        const bool input = !field->IsTargetVariable() && !IsWeight(field);
        if (original && field->IsTargetVariable()) ++fTargetNumber;
        if (original && input) ++fOriginalInputNumber;
        if (!field->IsExcluded()) {
            // The four feature classes also add to fRecTotalNumber; the two target classes do not.
            // With 5 original predictors, 2 constructed features and 1 transformed target kept,
            // the total is 7.
            switch (fFields.GetClassOfField(i)) {
            case AkADP_8_0_0::kClassOriginalPredictor: ++fRecOriginalNumber; ++fRecTotalNumber; break;
            case AkADP_8_0_0::kClassConstructedFeature: ++fRecConstructedNumber; ++fRecTotalNumber; break;
            case AkADP_8_0_0::kClassDerivedFromDateTime: ++fRecDateTimeNumber; ++fRecTotalNumber; break;
            case AkADP_8_0_0::kClassTransformedFeature: ++fRecTransformedNumber; ++fRecTotalNumber; break;
            case AkADP_8_0_0::kClassTarget: ++fRecTargetNumber; break;
            case AkADP_8_0_0::kClassTransformedTarget: ++fRecTransTargetNumber; break;
            default: break;
            }
        } else if (original && input) {
            ++fOriginalNotUsedNumber;
        }
    }
    // Takes a snapshot: a later SetCurrentTime changes the elapsed time but not fProcessTime.
    fProcessTime = GetProcessElapsedTime();
}

// ---- step summary ---------------------------------------------------------------------------

ADPStepSummaryInfo::~ADPStepSummaryInfo() {
    for (ActionInfo* a : fvActions) delete a;
}

void ADPStepSummaryInfo::AddOneActionInfo(Action action, const std::vector<double>& numbers, const std::vector<std::string>& texts) {
    fvActions.push_back(new ActionInfo(action, numbers, texts));
}

// Both tables are indexed directly by enumeration value, hence the extra slot for the highest one.
// A null step means that nothing has been recorded for it yet.
ADPStepSummary::ADPStepSummary(const ADPVariableHandleList& fields)
    : fFields(fields), fvSteps(kMaxStep + 1, nullptr), fvActionCounts(kMaxAction + 1, 0) {}

ADPStepSummary::~ADPStepSummary() {
    for (ADPStepSummaryInfo* s : fvSteps) delete s;
}

// Creates the record on first use. The index is not checked here, so callers must pass a step from
// 0 to kMaxStep.
ADPStepSummaryInfo* ADPStepSummary::StepRecord(Step step) {
    if (fvSteps[step] == nullptr) fvSteps[step] = new ADPStepSummaryInfo(step);
    return fvSteps[step];
}

// The input count is kept from the call that creates the record, while the output count is
// replaced each time: 10 in, 8 out and then 8 in, 5 out leave 10 in, 5 out. Once FillInActionsInfo
// has created a step's record, its input count can no longer be set here, so the counts have to
// come first.
AkStatus ADPStepSummary::AddFieldNumToStep(Step step, int inputCount, int outputCount) {
    if (step < 0 || step > kMaxStep) return Status::Error(Status::kInvalidStepSummary);
    if (fvSteps[step] == nullptr) {
        StepRecord(step)->SetNumOfInputFeatures(inputCount);
    }
    fvSteps[step]->SetNumOfOutputFeatures(outputCount);
    return AkStatus();
}

// Numbers that hold for the whole run come from the settings; the duration parameter and the
// Box-Cox lambda come from the rule of the field passed in.
AkStatus ADPStepSummary::GetParamsFromTransRule(const ADPVariableHandleInfo* field, std::vector<double>& numbers,
                                                std::vector<std::string>& texts) const {
    const ADPTransformRule* rule = field->GetTransformRule();
    if (rule == nullptr) return Status::Error(Status::kMissingItem);
    const AkADP_8_0_0::ADPSettings& s = fFields.GetSettings();
    const int action = rule->GetOperationInfo().GetAction();
    // The duration actions share one treatment ahead of the switch: the first number of the rule,
    // or an empty list when the rule has none.
    if (IsDurationAction(action)) {
        if (rule->GetDoubleParametersCount() > 0) numbers.push_back(rule->GetDoubleParameter(0));
        return AkStatus();
    }
    switch (action) {
    case kTypeOrdinalToScale: numbers.push_back(static_cast<double>(s.GetRecastCatThreshold())); return AkStatus();
    case kTypeScaleToOrdinal: numbers.push_back(static_cast<double>(s.GetRecastContThreshold())); return AkStatus();
    // The numbers are told apart by position: target mean, target SD, then lambda. Lambda is read
    // through the Box-Cox rule class, so a rule of another type under this action ends in
    // kWrongClass.
    case kRescaleScaleTarget: {
        numbers.push_back(s.GetRescaleContTargetMean());
        numbers.push_back(s.GetRescaleContTargetSD());
        const auto* boxCox = dynamic_cast<const ADPTransformation_8_0_0::ADPBoxCoxFunctionRule*>(rule);
        if (boxCox == nullptr) return Status::Error(Status::kWrongClass);
        numbers.push_back(boxCox->GetLambda());
        return AkStatus();
    }
    case kZscoreContFeature:
        numbers.push_back(s.GetRescalingZscoreMean());
        numbers.push_back(s.GetRescalingZscoreSD());
        return AkStatus();
    case kMinMaxContFeature:
        numbers.push_back(s.GetRescalingMinMaxMin());
        numbers.push_back(s.GetRescalingMinMaxMax());
        return AkStatus();
    case kTrimOutliersToExtreme:
    case kSetOutliersToMissing: numbers.push_back(s.GetOutlierSDCutoff()); return AkStatus();
    default: ADPVarSummary::GetParams(field, numbers, texts); return AkStatus();
    }
}

// Three screening reasons report their own limit from the settings; other reasons leave the list
// empty.
void ADPStepSummary::GetParamFromExcludedOperation(const ADPVariableHandleInfo* field, std::vector<double>& numbers) const {
    const AkADP_8_0_0::ADPSettings& s = fFields.GetSettings();
    switch (field->GetExcludedOperation().GetAction()) {
    case kScreenMissingFeature: numbers.push_back(s.GetMaxPercentMissing()); break;
    case kScreenSingleCatFeature: numbers.push_back(s.GetScreeningThresholdForCat()); break;
    case kScreenTooManyCatsNominalFeature: numbers.push_back(s.GetScreeningThresholdForNominal()); break;
    default: break;
    }
}

// Three z-scored fields give one record with mean and SD and a count of 3. The caller must have
// checked that the rule is not null and must have sized fvSeen.
AkStatus ADPStepSummary::SetOneTransRuleActionForStepSum(const ADPVariableHandleInfo* field, bool withParameters) {
    const ADPOperationInfo& operation = field->GetTransformRule()->GetOperationInfo();
    const Action action = operation.GetAction();
    AkStatus status;
    if (!fvSeen[action]) {
        fvSeen[action] = true;
        std::vector<double> numbers;
        std::vector<std::string> texts;
        if (withParameters) status = GetParamsFromTransRule(field, numbers, texts);
        StepRecord(operation.GetStep())->AddOneActionInfo(action, numbers, texts);
    }
    ++fvActionCounts[action];
    return status;
}

AkStatus ADPStepSummary::SetOneExcludedActionForStepSum(const ADPVariableHandleInfo* field, bool withParameters) {
    const ADPOperationInfo& operation = field->GetExcludedOperation();
    const Action action = operation.GetAction();
    // Tested before fvSeen and the counts are touched, because StepRecord indexes its table
    // without a test.
    if (operation.GetStep() < 0 || operation.GetStep() > kMaxStep) return Status::Error(Status::kInvalidStepSummary);
    if (!fvSeen[action]) {
        fvSeen[action] = true;
        std::vector<double> numbers;
        if (withParameters) GetParamFromExcludedOperation(field, numbers);
        StepRecord(operation.GetStep())->AddOneActionInfo(action, numbers, {});
    }
    ++fvActionCounts[action];
    return AkStatus();
}

// One field can add two actions: a derived field whose categories were merged and which was then
// excluded as constant counts once for its rule and once for its exclusion. An original field can
// only add its exclusion.
AkStatus ADPStepSummary::FillInActionsInfo() {
    // Gives fvSeen a slot for each action number before the two Set methods index it.
    fvSeen.assign(kMaxAction + 1, false);
    AkStatus status;
    for (int i = 0; i < fFields.Size() && !status.IsError(); ++i) {
        const ADPVariableHandleInfo* field = fFields.GetVar(i);
        if (field->IsDerived()) {
            const ADPTransformRule* rule = field->GetTransformRule();
            if (rule == nullptr) return Status::Error(Status::kMissingItem);
            const int action = rule->GetOperationInfo().GetAction();
            switch (action) {
            case kTrimTrailing:
                // A trimmed field dropped for this reason leaves no trace: its trim is skipped
                // here, and the second switch does not list its exclusion.
                if (!ExcludedBy(field, kExcludeTrimTrailFeature)) status = SetOneTransRuleActionForStepSum(field, false);
                break;
            case kDateDurationsYear: case kDateDurationsMonth: case kDateDurationsDay:
            case kTimeDurationsHour: case kTimeDurationsMinute: case kTimeDurationsSecond:
                if (!ExcludedBy(field, kSelectDateBestDuration) && !ExcludedBy(field, kSelectTimeBestDuration))
                    status = SetOneTransRuleActionForStepSum(field, true);
                break;
            case kTypeOrdinalToScale: case kTypeScaleToOrdinal: case kRescaleScaleTarget: case kZscoreContFeature:
            case kMinMaxContFeature: case kTrimOutliersToExtreme: case kSetOutliersToMissing:
                status = SetOneTransRuleActionForStepSum(field, true);
                break;
            case kDateElementYear: case kDateElementMonth: case kDateElementDay: case kTimeElementHour:
            case kTimeElementMinute: case kTimeElementSecond: case kReplaceMissing: case kReplaceMissingTarget:
            case kReplaceMissingScaleTarget: case kReplaceMissingNominalTarget: case kReplaceMissingOrdinalTarget:
            case kReplaceMissingScaleFeature: case kReplaceMissingNominalFeature: case kReplaceMissingOrdinalFeature:
            case kReorderCatTarget: case kMergeCatFeatureForSparse: case kReorderCatFeature: case kMergeCatFeatureForAsso:
            case kBinContFeature: case kConstructContFeature:
                status = SetOneTransRuleActionForStepSum(field, false);
                break;
            default: return Status::Error(Status::kInvalidStepSummary);  // derives nothing, or beyond 50
            }
        }
        // On an error, this leads to the loop condition, which ends the loop so that the return
        // below hands the status back.
        if (status.IsError() || !field->IsExcluded()) continue;
        switch (field->GetExcludedOperation().GetAction()) {
        case kScreenConstantFeature: case kExcludeCatFeature: case kExcludeContFeature: case kExcludeContFeatureOfConstruct:
        case kExcludeConstantAfterOutlier: case kExcludeConstantAfterMerge: case kExcludeConstantAfterBinning:
        case kExcludeAfterConstruct:
            status = SetOneExcludedActionForStepSum(field, false);
            break;
        case kScreenMissingFeature: case kScreenSingleCatFeature: case kScreenTooManyCatsNominalFeature:
            status = SetOneExcludedActionForStepSum(field, true);
            break;
        default:
            // Reasons not listed above pass without a record, provided that their number does not
            // exceed the highest action.
            if (field->GetExcludedOperation().GetAction() > kMaxAction) return Status::Error(Status::kInvalidStepSummary);
            break;
        }
    }
    return status;
}

// ---- field summary --------------------------------------------------------------------------

ADPVarSumInfo::~ADPVarSumInfo() {
    for (VarActionSum* a : fvActions) delete a;
}

void ADPVarSumInfo::AddOneVarActionSum(const ADPOperationInfo& operation, const std::vector<double>& numbers,
                                       const std::vector<std::string>& texts) {
    fvActions.push_back(new VarActionSum(operation, numbers, texts));
}

ADPVarSummary::~ADPVarSummary() {
    for (ADPVarSumInfo* info : fvInfos) delete info;
}

// Appends to both lists without clearing them. A null rule is no error here; AddVarActionsList
// reports it.
void ADPVarSummary::GetParams(const ADPVariableHandleInfo* field, std::vector<double>& numbers, std::vector<std::string>& texts) {
    const ADPTransformRule* rule = field->GetTransformRule();
    if (rule == nullptr) return;
    for (int i = 0; i < rule->GetDoubleParametersCount(); ++i) numbers.push_back(rule->GetDoubleParameter(i));
    for (int i = 0; i < rule->GetStringParametersCount(); ++i) texts.push_back(rule->GetStringParameter(i));
}

// Rebuilds the table with one slot per field index. Original and excluded fields are skipped by
// the loop, though an excluded derived field can still get an entry through a constructed feature
// that refers to it.
AkStatus ADPVarSummary::GenerateVarSumInfo() {
    for (ADPVarSumInfo* info : fvInfos) delete info;
    fvInfos.assign(static_cast<size_t>(fFields.Size()), nullptr);
    for (int i = 0; i < fFields.Size(); ++i) {
        const ADPVariableHandleInfo* field = fFields.GetVar(i);
        if (field == nullptr || !field->IsDerived() || field->IsExcluded()) continue;
        std::vector<double> numbers;
        std::vector<std::string> texts;
        GetParams(field, numbers, texts);
        const AkStatus status = AddVarActionsList(i, field, numbers, texts);
        if (status.IsError()) return status;
    }
    return AkStatus();
}

// The newest action comes first. If income was trimmed for outliers and then z-scored, the entry
// of the z-scored field lists the z-score, then the trim, and names income as the original field.
// A constructed feature can have several sources, so no single chain is followed; its members'
// chains go into the members' own slots.
AkStatus ADPVarSummary::AddVarActionsList(int index, const ADPVariableHandleInfo* field, const std::vector<double>& numbers,
                                          const std::vector<std::string>& texts) {
    if (index < 0 || index >= static_cast<int>(fvInfos.size())) return Status::Error(Status::kFieldSummaryIndex);
    if (field == nullptr) return AkStatus();
    const ADPTransformRule* rule = field->GetTransformRule();
    if (rule == nullptr) return Status::Error(Status::kMissingItem);
    if (fvInfos[index] == nullptr) fvInfos[index] = new ADPVarSumInfo(fFields, field);
    ADPVarSumInfo* info = fvInfos[index];
    info->AddOneVarActionSum(rule->GetOperationInfo(), numbers, texts);
    if (rule->GetOperationInfo().GetAction() == kConstructContFeature) {
        std::vector<int> members;
        for (int i = 0; i < rule->GetFieldRefsCount(); ++i) {
            info->SetOriginalField(rule->GetFieldRef(i));
            members.push_back(rule->GetRefVarIndex(i));
        }
        return GetActListForConstructFeaSourceField(members);
    }
    const ADPVariableHandleInfo* ancestor = fFields.GetVar(rule->GetRefVarIndex(0));
    // The walk ends at a field that is not derived, so the references have to lead back to one. A
    // null field on the way gives kMissingItem.
    while (true) {
        if (ancestor == nullptr) return Status::Error(Status::kMissingItem);
        if (!ancestor->IsDerived()) break;
        const ADPTransformRule* ancestorRule = ancestor->GetTransformRule();
        if (ancestorRule == nullptr) return Status::Error(Status::kMissingItem);
        std::vector<double> ancestorNumbers;
        std::vector<std::string> ancestorTexts;
        GetParams(ancestor, ancestorNumbers, ancestorTexts);
        info->AddOneVarActionSum(ancestorRule->GetOperationInfo(), ancestorNumbers, ancestorTexts);
        ancestor = fFields.GetVar(ancestorRule->GetRefVarIndex(0));
    }
    info->SetOriginalField(ancestor->GetVariableName());
    return AkStatus();
}

// Calls back into AddVarActionsList, so a member that is itself constructed has its own members
// recorded in turn. Original members have no rule and are passed over.
AkStatus ADPVarSummary::GetActListForConstructFeaSourceField(const std::vector<int>& indexes) {
    for (int index : indexes) {
        const ADPVariableHandleInfo* member = fFields.GetVar(index);
        if (member == nullptr) return Status::Error(Status::kMissingItem);
        if (!member->IsDerived()) continue;
        std::vector<double> numbers;
        std::vector<std::string> texts;
        GetParams(member, numbers, texts);
        const AkStatus status = AddVarActionsList(index, member, numbers, texts);
        if (status.IsError()) return status;
    }
    return AkStatus();
}

// ---- all three ------------------------------------------------------------------------------

AkStatus ADPSummaries::DoSummary() {
    fProcessSummary.ComputeProcessSumInfo();
    const AkStatus status = fStepSummary.FillInActionsInfo();
    if (status.IsError()) return status;
    return fVarSummary.GenerateVarSumInfo();
}

} // namespace ADPSummary_8_0_0
