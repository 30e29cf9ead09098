/*
 * Plans and runs an automatic data preparation as a series of passes over the same records.
 * HandleData first has the Prepare methods build the list of passes, then runs them in that order;
 * each pass may read records into field statistics, derive transform rules from them and run
 * follow-up statistics actions. The passes share one field list, so what one pass derives or
 * excludes is what the next one sees. Choices that depend on this changing state are left to
 * predicate and preparation objects, asked when their pass runs. At the end derived fields are
 * renamed and the summary is made.
 */
#include "prepfit/process/ADPProcess.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPStatisticsGenerator.h"
#include "prepfit/transformation/ADPRecordGenerator.h"
#include "prepfit/transformation/ADPTransformRule.h"
#include "prepfit/transformation/ADPTransformRuleGenerator.h"

#include <ctime>

namespace ADPOperation_8_0_0 {

using AkADP_8_0_0::ADPVariableHandleInfo;

// True when outlier work has at least one scale field to act on. It looks at the fields as they
// stand when asked, so fields excluded by then no longer count.
bool ADPIsHandleOutlier::IsHandle() {
    const AkADP_8_0_0::ADPSettings& s = fFields.GetSettings();
    if (!s.IsDetectOutlierForTarget() && !s.IsDetectOutlierForFeature()) return false;
    if (s.IsDetectOutlierForTarget()) {
        for (int i = 0; i < fFields.Size(); ++i) {
            const ADPVariableHandleInfo* field = fFields.GetVar(i);
            if (!field->IsTargetVariable() || field->IsExcluded()) continue;
            if (field->GetMeasureLevel() == ADPVariableHandleInfo::MeasureScale) return true;
            // The first target still in use settles the matter for targets. If it is not scale,
            // the search stops here and the features may still give a yes.
            break;
        }
    }
    // The feature setting is tested apart from the target one, so a scale feature does not count
    // when only target outliers are to be handled.
    if (s.IsDetectOutlierForFeature()) {
        for (int i = 0; i < fFields.Size(); ++i) {
            const ADPVariableHandleInfo* field = fFields.GetVar(i);
            if (!field->IsExcluded() && !field->IsTargetVariable() &&
                field->GetMeasureLevel() == ADPVariableHandleInfo::MeasureScale)
                return true;
        }
    }
    return false;
}

// Asks for a scale target that is still in use, and only if rescaling is switched on; with the
// setting off it answers no without a warning.
bool ADPIsHandleBoxCox::IsHandle() {
    if (!fFields.GetSettings().IsRescaleContTarget()) return false;
    for (int i = 0; i < fFields.Size(); ++i) {
        const ADPVariableHandleInfo* field = fFields.GetVar(i);
        if (field->IsTargetVariable() && !field->IsExcluded() && field->GetMeasureLevel() == ADPVariableHandleInfo::MeasureScale)
            return true;
    }
    // Reached only when rescaling was requested but no field qualifies. Asking the predicate
    // therefore has a side effect, and more than one pass may ask it.
    if (fpWarnings != nullptr) fpWarnings->AddWarning(AkADP_8_0_0::ADPStatus::Warning(AkADP_8_0_0::ADPStatus::kNoContTargetToRescale));
    return false;
}

void ADPBivariateDatapassOperations::Warn(long code) {
    if (fpWarnings != nullptr) fpWarnings->AddWarning(AkADP_8_0_0::ADPStatus::Warning(code));
}

// Chooses the operations from the settings, the target and the feature levels at the time of the
// call, and warns about requests that cannot be met. The order of the plan calls is the order in
// the list. The returned reference is to a member that the next call clears.
std::vector<ADPOperationInfo>& ADPBivariateDatapassOperations::GetOperations() {
    namespace Status = AkADP_8_0_0::ADPStatus;
    const AkADP_8_0_0::ADPSettings& s = fFields.GetSettings();
    fvOperations.clear();
    bool nominal = false;
    bool continuous = false;
    // The target is left out, so both flags speak of usable features only: a scale target with
    // nominal features alone leaves continuous false.
    for (int i = 0; i < fFields.Size(); ++i) {
        const ADPVariableHandleInfo* field = fFields.GetVar(i);
        if (field->IsExcluded() || field->IsTargetVariable()) continue;
        nominal = nominal || field->GetMeasureLevel() == ADPVariableHandleInfo::MeasureNominal;
        continuous = continuous || field->GetMeasureLevel() == ADPVariableHandleInfo::MeasureScale;
    }
    const auto plan = [this](Step step, Action action) { fvOperations.emplace_back(step, action); };
    if (s.IsReorderNominalCats()) {
        if (nominal) plan(kHandleCategoricalFeatures, kReorderCatFeature);
        else Warn(Status::kNoNominalFeatureToReorder);
    }
    const int targetIndex = fFields.GetValidTargetVarIndex();
    // The null test on this pointer is the only sign used below for having no valid target, so the
    // index itself is not checked.
    const ADPVariableHandleInfo* target = fFields.GetVar(targetIndex);
    if (target != nullptr) {
        if (s.IsFeatureSelection()) plan(kHandleCategoricalFeatures, kExcludeCatFeature);
        if (s.IsSupervisedMerge()) {
            plan(kHandleCategoricalFeatures, kMergeCatFeatureForAsso);
            plan(kHandleCategoricalFeatures, kExcludeConstantAfterMerge);
        }
        // With a target, merging is supervised or not done at all, so the unsupervised request
        // only leaves a warning. Without a target it is the other way round.
        if (s.IsUnsupervisedMerege()) Warn(Status::kUnsupervisedWithTarget);
    } else {
        if (s.IsUnsupervisedMerege()) {
            plan(kHandleCategoricalFeatures, kMergeCatFeatureForSparse);
            plan(kHandleCategoricalFeatures, kExcludeConstantAfterMerge);
        }
        if (s.IsFeatureSelection()) Warn(Status::kNoTargetForSelection);
        if (s.IsSupervisedMerge()) Warn(Status::kNoTargetForMerging);
    }
    const bool scaleTarget = target != nullptr && target->GetMeasureLevel() == ADPVariableHandleInfo::MeasureScale;
    // Three cases exclude each other. With selection, construction and binning all on, a scale
    // target plans exclusion then construction, a target of another level plans binning alone, and
    // no target plans construction alone.
    if (continuous) {
        if (scaleTarget) {
            if (s.IsFeatureSelection()) plan(kHandleContinuousFeatures, kExcludeContFeature);
            if (s.IsFeatureConstruction()) plan(kHandleContinuousFeatures, kConstructContFeature);
        } else if (target != nullptr) {
            if (s.IsSupervisedBinning()) plan(kHandleContinuousFeatures, kBinContFeature);
        } else if (s.IsFeatureConstruction()) {
            plan(kHandleContinuousFeatures, kConstructContFeature);
        }
    }
    // Both warnings can appear together, since a missing categorical target and a lack of
    // continuous features are separate reasons for not binning.
    if (s.IsSupervisedBinning()) {
        if (target == nullptr || !target->IsCategoricalVariable()) Warn(Status::kNoCatTargetForBinning);
        if (!continuous) Warn(Status::kNoContFeatureForBinning);
    }
    // A missing target has already been warned about above, so this block needs one. A scale
    // target calls for continuous features and other targets for categorical ones, so at most one
    // of the two warnings is added.
    if (s.IsFeatureSelection() && target != nullptr) {
        if (!continuous && scaleTarget) Warn(Status::kNoContFeatureForSelection);
        if (fFields.GetValidCatFeatureIndex().empty() && !scaleTarget) Warn(Status::kNoCatFeatureForSelection);
    }
    if (s.IsFeatureConstruction() && !continuous) Warn(Status::kNoContFeatureForConstruction);
    return fvOperations;
}

} // namespace ADPOperation_8_0_0

namespace AkADP_8_0_0 {

using namespace ADPOperation_8_0_0;
using AkCommon_820::AkStatus;
using AkCommon_820::MultiPassRawRecordIter;
using ADPReporterConst_8_0_0::BuildStage;

// ---- one data pass --------------------------------------------------------------------------

AkStatus ADPDataPass::ReadRecords(MultiPassRawRecordIter& records) {
    ADPTransformation_8_0_0::ADPRecordGenerator generator(fFields);
    long nBadWeights = 0;
    while (records.HasMore()) {
        // Checked before each record so that a long pass can be stopped midway. The result is an
        // error, which makes DoADPDataPass return before any rule is built on partial statistics.
        if (fCancel.IsCancel()) return ADPStatus::Error(ADPStatus::kCancelled);
        const AkCommon_820::RawRecord* raw = records.NextRawRecord();
        // A source that reports more but hands no record has failed; going on would gather the
        // previous record twice.
        if (raw == nullptr) return ADPStatus::Error(ADPStatus::kNoRecords);
        const AkCommon_820::RawRecord* record = generator.TransformData(raw);
        if (generator.GetStatus().IsError()) return generator.GetStatus();
        // Without an error, a record is unusable only for one of its weights.
        if (!generator.IsUsable()) {
            ++nBadWeights;
            continue;
        }
        // Statistics come from the transformed record, not the raw one, so rules from earlier
        // passes are already reflected in what this pass measures.
        const AkStatus status = fFields.DoStatistics(*record);
        if (status.IsError()) return status;
    }
    // Every pass drops the same records; the collector lists the equal warning once.
    if (nBadWeights > 0 && fpWarnings != nullptr) {
        AkStatus dropped = ADPStatus::Warning(ADPStatus::kRecordsDroppedForWeight);
        dropped.SetDiscreteDatum(0, nBadWeights);
        fpWarnings->AddWarning(dropped);
    }
    // Runs once after the last record, even when all records were dropped, and its status becomes
    // the result of the read.
    return fFields.CollectStatisticInfo();
}

// The stages run in a fixed order because each feeds the next: statistics, then the rules based on
// them, then the actions on the fields as the rules left them. An error in one stage ends the
// pass. A pass that is switched off returns its status untouched and reports no progress.
AkStatus ADPDataPass::DoADPDataPass(MultiPassRawRecordIter& records) {
    if (!IsDoDatapass()) return fStatus;
    if (IsDoDataStatistics()) {
        fFields.PrepareNeedStatisticsVarIndexs();
        // The list has just been rebuilt for this pass. If no field needs new statistics the
        // records are not read, while the later stages still run.
        if (!fFields.GetNeedStatisticsVarIndexs().empty()) {
            fStatus = ReadRecords(records);
            if (fStatus.IsError()) return fStatus;
        }
    }
    if (IsDoTransformRuleGenerator()) {
        // Operations from a preparation object replace any set earlier. They are fetched only now
        // because they depend on the fields as earlier passes left them.
        if (fpPreparation != nullptr) fvOperations = fpPreparation->GetOperations();
        ADPTransformation_8_0_0::ADPTransformRuleGenerator generator(fFields, fvOperations, fSummaries, fpWarnings);
        fStatus = generator.Generate();
        if (fStatus.IsError()) return fStatus;
    }
    if (IsDoStatisticsAction() && !fvActions.empty()) {
        ADPStatistic_8_0_0::ADPStatisticsGenerator generator(fFields, fvActions);
        fStatus = generator.Generate();
        if (fStatus.IsError()) return fStatus;
    }
    AkCommon_820::ProgressListener* listener = fFields.GetSettings().GetProgressListener();
    if (listener != nullptr && fpReporter != nullptr) {
        fpReporter->SetValues(ADPReporterConst_8_0_0::StageDataPassDone);
        listener->OnProgress(fpReporter);
    }
    return fStatus;
}

// ---- the process ----------------------------------------------------------------------------

ADPProcess::ADPProcess(const ADPSettings& settings, const AkXML_820::AkVarList& fields, ADPCancelInfo& cancel)
    : fSettings(settings), fVarList(fields), fCancel(cancel), fFields(settings), fSummaries(fFields) {}

// The process owns these objects; passes hold plain pointers to the predicates and preparations.
// One predicate may serve two passes, so a pass must not delete it.
ADPProcess::~ADPProcess() {
    for (ADPDataPass* pass : fvPasses) delete pass;
    for (IADPOperationPreparation* p : fvPreparations) delete p;
    for (IADPIsHandle* p : fvPredicates) delete p;
}

// Passes run in the order they are created here. The warning collector is handed over at creation,
// so it has to be in place before the passes are prepared.
ADPDataPass* ADPProcess::NewPass() {
    fvPasses.push_back(new ADPDataPass(fCancel, fFields, fSummaries, fpWarnings));
    return fvPasses.back();
}

// T needs a constructor taking the field list and must derive from IADPIsHandle, since the process
// keeps it under that type for deletion.
template <class T>
T* ADPProcess::NewPredicate() {
    T* predicate = new T(fFields);
    predicate->SetWarningCollector(fpWarnings);
    fvPredicates.push_back(predicate);
    return predicate;
}

// The order of this table fixes the order of the passes, because the steps append to one list. The
// first step comes before the others since it fills the field list and adds no pass. The first
// error stops the preparation.
AkStatus ADPProcess::PrepareOperation() {
    AkStatus (ADPProcess::*const steps[])() = {&ADPProcess::PrepareBeforeDatapass, &ADPProcess::PrepareFirstDatapass,
                                               &ADPProcess::PrepareOutlierDatapass, &ADPProcess::PrepareBoxCoxDatapass,
                                               &ADPProcess::PrepareBivariateDatapass};
    AkStatus status;
    for (auto step : steps) {
        status = (this->*step)();
        if (status.IsError()) return status;
    }
    return status;
}

AkStatus ADPProcess::PrepareBeforeDatapass() {
    // A return of -1 means the field was refused; the reason is taken from the field list and no
    // later field is added.
    for (int i = 0; i < fVarList.Size(); ++i) {
        if (fFields.AddVar(fVarList.GetVarAt(i)) == -1) return fStatus = fFields.GetStatus();
    }
    std::vector<ADPOperationInfo> operations;
    if (fSettings.IsTrimBlank()) operations.emplace_back(kHandleStringFeature, kTrimTrailing);
    // The eight date and time settings lead to one operation with no specific action, so any one
    // of them is enough to plan it.
    if (fSettings.IsComputeDateDuration() || fSettings.IsComputeTimeDuration() || fSettings.IsExtractYear() ||
        fSettings.IsExtractMonth() || fSettings.IsExtractDay() || fSettings.IsExtractHour() || fSettings.IsExtractMinute() ||
        fSettings.IsExtractSecond())
        operations.emplace_back(kDateTimeHandle, kUnknownAction);
    if (operations.empty()) return AkStatus();
    // These rules need no statistics, so they are generated here, before any record has been read.
    ADPTransformation_8_0_0::ADPTransformRuleGenerator generator(fFields, operations, fSummaries, fpWarnings);
    return generator.Generate();
}

// Plans the pass that selects among date and time fields, screens features, and checks the outcome
// before measurement levels are looked at. Outlier statistics are gathered at its end only if the
// predicate then finds a scale field to handle.
AkStatus ADPProcess::PrepareFirstDatapass() {
    std::vector<ADPOperationInfo> operations;
    // Follows the same setting as the trimming planned in PrepareBeforeDatapass, so the two string
    // operations come and go together.
    if (fSettings.IsTrimBlank()) operations.emplace_back(kHandleStringFeature, kExcludeTrimTrailFeature);
    operations.emplace_back(kDateTimeHandle, kSelectDateBestDuration);
    operations.emplace_back(kDateTimeHandle, kSelectTimeBestDuration);
    operations.emplace_back(kFeatureScreening, kUnknownAction);
    operations.emplace_back(kCheckPoint, kUnknownAction);
    if (fSettings.IsCheckMeasureLevelForTarget() || fSettings.IsCheckMeasureLevelForFeature())
        operations.emplace_back(kCheckType, kUnknownAction);
    ADPDataPass* pass = NewPass();
    pass->SetOperations(operations);
    pass->SetStatisticsAction({ADPStatistic_8_0_0::CreateOutlier});
    pass->SetpIsDoStatisticsActions(NewPredicate<ADPIsHandleOutlier>());
    return AkStatus();
}

// Adds two passes: one that treats outliers, and one that replaces missing values, reorders a
// nominal target and rescales features. Any outlier method other than kSetToMissingValues means
// trimming.
AkStatus ADPProcess::PrepareOutlierDatapass() {
    ADPDataPass* outlier = NewPass();
    outlier->SetOperations({fSettings.GetHandleOutlierMethod() == ADPConst_8_0_0::kSetToMissingValues
                                ? ADPOperationInfo(kOutlierIdentification, kSetOutliersToMissing)
                                : ADPOperationInfo(kOutlierIdentification, kTrimOutliersToExtreme)});
    IADPIsHandle* handleOutlier = NewPredicate<ADPIsHandleOutlier>();
    // The predicate governs the whole pass here, so without outliers to handle it neither reads
    // records nor makes rules.
    outlier->SetpIsDoDataPass(handleOutlier);

    std::vector<ADPOperationInfo> operations;
    if (fSettings.IsReplaceMissingScaleTarget() || fSettings.IsReplaceMissingNominalTarget() ||
        fSettings.IsReplaceMissingOrdinalTarget() || fSettings.IsReplaceMissingScaleFeature() ||
        fSettings.IsReplaceMissingNominalFeature() || fSettings.IsReplaceMissingOrdinalFeature())
        operations.emplace_back(kHandleMissingValue, kUnknownAction);
    if (fSettings.IsReorderCatsOfNominalTarget()) operations.emplace_back(kHandleTarget, kReorderCatTarget);
    // Any rescaling method other than kZScore is taken as min-max.
    if (fSettings.IsRescaling())
        operations.emplace_back(kHandleContinuousFeatures,
                                fSettings.GetRescalingMethod() != ADPConst_8_0_0::kZScore ? kMinMaxContFeature : kZscoreContFeature);
    ADPDataPass* missing = NewPass();
    missing->SetOperations(operations);
    // The same predicate now governs only the reading of records. New statistics are wanted after
    // outlier handling has changed values; otherwise the earlier ones still serve, while the rule
    // stage does not depend on this answer.
    missing->SetpIsDoDataStatistics(handleOutlier);
    missing->SetStatisticsAction({ADPStatistic_8_0_0::CreateBoxCox});
    missing->SetpIsDoStatisticsActions(NewPredicate<ADPIsHandleBoxCox>());
    return AkStatus();
}

// One predicate controls both the reading and the rule for the target, so they are skipped
// together when there is no scale target to rescale. The bivariate statistics action gets no
// predicate here, as later passes need it in either case.
AkStatus ADPProcess::PrepareBoxCoxDatapass() {
    ADPDataPass* pass = NewPass();
    pass->SetOperations({ADPOperationInfo(kHandleTarget, kRescaleScaleTarget)});
    IADPIsHandle* handleBoxCox = NewPredicate<ADPIsHandleBoxCox>();
    pass->SetpIsDoDataStatistics(handleBoxCox);
    pass->SetpIsGenerateTransformrule(handleBoxCox);
    pass->SetStatisticsAction({ADPStatistic_8_0_0::CreateBivariate});
    return AkStatus();
}

// Adds the last three passes. The operations of the first come from the preparation object when it
// runs, because they depend on which target and features are left by then.
AkStatus ADPProcess::PrepareBivariateDatapass() {
    auto* preparation = new ADPBivariateDatapassOperations(fFields);
    preparation->SetWarningCollector(fpWarnings);
    fvPreparations.push_back(preparation);
    NewPass()->SetpOperationPreparation(preparation);
    ADPDataPass* second = NewPass();
    // These exclusions follow the construction and binning planned for the pass before, so they
    // need a pass of their own.
    second->SetOperations({ADPOperationInfo(kHandleContinuousFeatures, kExcludeAfterConstruct),
                           ADPOperationInfo(kHandleContinuousFeatures, kExcludeConstantAfterBinning)});
    second->SetStatisticsAction({ADPStatistic_8_0_0::CreateBivariatePredictivePower, ADPStatistic_8_0_0::CreateUnivarContHistogram});
    // The closing pass is given no operations, actions or predicates.
    NewPass();
    return AkStatus();
}

// Runs the whole preparation and returns its final status. Call it once per object, since the
// preparation step appends to the field and pass lists. An error from a pass returns at once,
// without renaming or summary.
AkStatus ADPProcess::HandleData(MultiPassRawRecordIter& records) {
    fSummaries.SetProcessTime(static_cast<unsigned long>(std::clock()));
    fpReporter = std::make_unique<ADPReporter>();
    fStatus = PrepareOperation();
    if (fStatus.IsError()) return fStatus;
    AkCommon_820::ProgressListener* listener = fSettings.GetProgressListener();
    if (listener != nullptr) {
        fpReporter->SetValues(ADPReporterConst_8_0_0::StagePrepared);
        listener->OnProgress(fpReporter.get());
    }
    // Tested before the first pass, so an empty source ends as an error rather than as statistics
    // over nothing.
    if (!records.HasMore()) return fStatus = ADPStatus::Error(ADPStatus::kNoRecords);
    bool failed = false;
    for (ADPDataPass* pass : fvPasses) {
        pass->SetReporter(fpReporter.get());
        fStatus = pass->DoADPDataPass(records);
        if (fStatus.IsError()) return fStatus;
        // Catches a cancel that came after the pass had finished reading. Unlike an error inside a
        // pass, this leaves the loop, so fields are still renamed but no summary is made.
        if (fStatus.IsOK() && fCancel.IsCancel()) {
            fStatus = ADPStatus::Error(ADPStatus::kCancelled);
            failed = true;
            break;
        }
        // Rewinds the source for the next reader. It is called even after a pass that read
        // nothing.
        records.NewPass();
    }
    // Renaming waits until the passes are done, when it is settled which fields remain and what
    // they derive from, and comes before the summary.
    ChangeTransformedVariablesName(fFields);
    if (listener != nullptr) {
        fpReporter->SetValues(ADPReporterConst_8_0_0::StagePassesDone);
        listener->OnProgress(fpReporter.get());
    }
    if (!failed) {
        fSummaries.SetProcessTime(static_cast<unsigned long>(std::clock()));
        fStatus = fSummaries.DoSummary();
    }
    if (fFields.GetValidVarCount() == 0 && fpWarnings != nullptr)
        fpWarnings->AddWarning(ADPStatus::Warning(ADPStatus::kNoValidFieldLeft));
    // A result without an error is replaced by the last warning collected, so a caller that wants
    // all of them must read the collector. An error is never hidden this way.
    if (!fStatus.IsError() && fpWarnings != nullptr && !fpWarnings->GetWarning().empty())
        fStatus = fpWarnings->GetWarning().back();
    return fStatus;
}

// Follows the first reference of each rule back towards the source and returns the index of the
// nearest field made by date and time handling, or -1. If field 12 rescales field 7, and 7 holds a
// duration computed from date field 2, starting at 12 gives 7. A field that is not derived gives
// -1 at once.
int ADPProcess::FindDateTimeTransformationToOriginalVar(const ADPVariableHandleList& fields, int index) {
    // Each step moves to a field appended earlier, so the walk ends.
    for (const ADPVariableHandleInfo* field = fields.GetVar(index); field != nullptr && field->IsDerived();
         field = fields.GetVar(index)) {
        const ADPTransformation_8_0_0::ADPTransformRule* rule = field->GetTransformRule();
        if (rule == nullptr) return -1;
        if (rule->GetOperationInfo().GetStep() == kDateTimeHandle) return index;
        index = rule->GetRefVarIndex(0);
    }
    return -1;
}

// Maps the twelve duration and element actions to their configured suffixes. Other actions give an
// empty suffix, which adds nothing to the name.
std::string ADPProcess::GetHandleDateTimeExtensionName(const ADPSettings& settings, const ADPOperationInfo& operation) {
    switch (operation.GetAction()) {
    case kDateDurationsYear: return settings.GetDurationYearsExtension();
    case kDateDurationsMonth: return settings.GetDurationMonthsExtension();
    case kDateDurationsDay: return settings.GetDurationDaysExtension();
    case kDateElementYear: return settings.GetYearExtension();
    case kDateElementMonth: return settings.GetMonthExtension();
    case kDateElementDay: return settings.GetDayExtension();
    case kTimeDurationsHour: return settings.GetDurationHoursExtension();
    case kTimeDurationsMinute: return settings.GetDurationMinutesExtension();
    case kTimeDurationsSecond: return settings.GetDurationSecondsExtension();
    case kTimeElementHour: return settings.GetHourExtension();
    case kTimeElementMinute: return settings.GetMinuteExtension();
    case kTimeElementSecond: return settings.GetSecondExtension();
    default: return std::string();
    }
}

// Names derived fields after their original field plus a suffix. The target is done first with its
// own extension, and the loop then covers the features.
void ADPProcess::ChangeTransformedVariablesName(ADPVariableHandleList& fields) const {
    const int target = fields.GetValidTargetVarIndex();
    if (ADPVariableHandleInfo* field = fields.GetVar(target); field != nullptr && field->IsDerived()) {
        if (const ADPVariableHandleInfo* original = fields.GetVar(fields.GetOriginalVarIndexOfDerivedVar(target)))
            field->SetDerivedVarName(original->GetVariableName() + fSettings.GetTargetNameExtension());
    }
    for (int i = 0; i < fields.Size(); ++i) {
        ADPVariableHandleInfo* field = fields.GetVar(i);
        // Constructed features keep the names they have. Excluded fields are passed over, as are
        // fields that still are the original.
        if (i == target || !field->IsDerived() || field->IsExcluded() || fields.GetClassOfField(i) == kClassConstructedFeature)
            continue;
        const ADPVariableHandleInfo* original = fields.GetVar(fields.GetOriginalVarIndexOfDerivedVar(i));
        if (original == nullptr) continue;
        std::string suffix = fSettings.GetFeatureNameExtension();
        const int dateTime = FindDateTimeTransformationToOriginalVar(fields, i);
        // The date and time suffix replaces the general one instead of following it. With a
        // day-duration suffix of "_days", a rescaled duration from "start" becomes "start_days",
        // and the rescaling leaves no mark in the name.
        if (dateTime != -1)
            suffix = GetHandleDateTimeExtensionName(fSettings, fields.GetVar(dateTime)->GetTransformRule()->GetOperationInfo());
        field->SetDerivedVarName(original->GetVariableName() + suffix);
    }
}

} // namespace AkADP_8_0_0
