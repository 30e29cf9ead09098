/*
 * Decides which fields need which statistics and asks the fields, or the field list for pairs of
 * continuous fields, to create them. Generate runs the requested actions in the order given, and
 * each action walks the field list by index. Predictive power and histograms first gather field
 * indexes in a member vector, tracing derived fields back to their sources, and then create
 * statistics for the gathered fields. Predictive power for a continuous target also reads the
 * statistics of the continuous pairs from the field list, so the bivariate action belongs before
 * it.
 */
#include "prepfit/statistics/ADPStatisticsGenerator.h"

#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/transformation/ADPTransformRule.h"

#include <algorithm>

namespace ADPStatistic_8_0_0 {

using AkADP_8_0_0::ADPVariableHandleInfo;
using AkCommon_820::AkStatus;
using ADPTransformation_8_0_0::ADPTransformRule;

namespace {
// A walk back to the origin of a derived field stops at a recast or a date and time field.
bool StopsWalk(const ADPTransformRule& rule) {
    // The step is that of the rule that produced the field. A stop therefore means that the field
    // itself, and not its source, counts as the origin.
    const ADPOperation_8_0_0::Step step = rule.GetOperationInfo().GetStep();
    return step == ADPOperation_8_0_0::kCheckType || step == ADPOperation_8_0_0::kDateTimeHandle;
}
} // namespace

ADPStatisticsGenerator::ADPStatisticsGenerator(AkADP_8_0_0::ADPVariableHandleList& fields,
                                               const std::vector<StatisticsAction>& actions)
    : fFields(fields), fvActions(actions) {}

// The first failing action ends the run and its status is returned, so later actions are not
// tried. An action without a case here is skipped and leaves the status as it was.
AkStatus ADPStatisticsGenerator::Generate() {
    for (StatisticsAction action : fvActions) {
        switch (action) {
        case CreateOutlier: fStatus = CreateOutlierStatistics(); break;
        case CreateBoxCox: fStatus = CreateBoxCoxStatistics(); break;
        case CreateBivariate: fStatus = CreateBivariateStatistics(); break;
        case CreateBivariatePredictivePower: fStatus = CreateBivariatePredictivePowerStatistics(); break;
        case CreateUnivarContHistogram: fStatus = CreateUnivarContHistogramStatistics(); break;
        default: break;
        }
        if (fStatus.IsError()) break;
    }
    return fStatus;
}

// Weight fields describe the records and are not analysed as features, so they are left out
// together with the excluded fields.
bool ADPStatisticsGenerator::IsNeedCreateStatistics(const ADPVariableHandleInfo* field) {
    return !field->IsExcluded() && !field->IsFrequencyWeight() && !field->IsAnalysisWeight();
}

AkStatus ADPStatisticsGenerator::CreateOutlierStatistics() {
    AkStatus status;
    for (int i = 0; i < fFields.Size(); ++i) {
        ADPVariableHandleInfo* field = fFields.GetVar(i);
        if (!IsNeedCreateStatistics(field)) continue;
        status = field->CreateOutlierStatistics(i);
        if (status.IsError()) break;
    }
    return status;
}

AkStatus ADPStatisticsGenerator::CreateBoxCoxStatistics() {
    const int target = fFields.GetValidTargetVarIndex();
    // Box-Cox is prepared for the target alone. A missing or non-continuous target is not an
    // error: nothing is created and a default status goes back.
    if (target < 0 || !fFields.GetVar(target)->IsScaleVariable()) return AkStatus();
    return fFields.GetVar(target)->CreateBoxCoxStatistics(target);
}

// There are three cases. Without a target, the continuous features are paired among themselves and
// the work ends. With a continuous target, it joins those pairs, and the remaining features are
// then paired with it one by one. With another kind of target, the continuous pairs are skipped
// and each usable feature is paired with the target.
AkStatus ADPStatisticsGenerator::CreateBivariateStatistics() {
    const int targetIndex = fFields.GetValidTargetVarIndex();
    ADPVariableHandleInfo* target = fFields.GetVar(targetIndex);
    const bool continuousTarget = target != nullptr && target->IsScaleVariable();
    if (target == nullptr || continuousTarget) {
        std::vector<int> indexes;
        // The target goes first and the features follow in field order. If fields 0 and 3 are
        // continuous, 1 is categorical and 2 is the continuous target, the list is 2, 0, 3, and
        // the loop further down pairs just field 1 with the target.
        if (continuousTarget) indexes.push_back(targetIndex);
        for (int i = 0; i < fFields.Size(); ++i) {
            const ADPVariableHandleInfo* field = fFields.GetVar(i);
            if (i != targetIndex && field->IsScaleVariable() && IsNeedCreateStatistics(field)) indexes.push_back(i);
        }
        AkStatus status = fFields.CreateBivariateStatisticsContCont(indexes);
        // Without a target the second loop must not run, because it hands the target to each
        // field.
        if (target == nullptr || status.IsError()) return status;
    }
    AkStatus status;
    for (int i = 0; i < fFields.Size(); ++i) {
        ADPVariableHandleInfo* field = fFields.GetVar(i);
        if (i == targetIndex || !IsNeedCreateStatistics(field)) continue;
        // The continuous pairs cover continuous features of a continuous target.
        if (continuousTarget && field->IsScaleVariable()) continue;
        status = field->CreateBivariateStatistics(i, targetIndex, target);
        if (status.IsError()) break;
    }
    return status;
}

void ADPStatisticsGenerator::StorePredictivePowerVarIndex(const ADPVariableHandleInfo* field, int index) {
    // Exclusion is not tested here, because the walk to an origin often ends at a field that was
    // excluded after something was derived from it. Callers that start from a field test that
    // themselves.
    if (field == nullptr || field->IsTargetVariable() || field->IsDateTimeVariable()) return;
    if (!field->IsCategoricalVariable() && !field->IsScaleVariable()) return;
    if (std::find(fvPredictivePowerIndexes.begin(), fvPredictivePowerIndexes.end(), index) == fvPredictivePowerIndexes.end())
        fvPredictivePowerIndexes.push_back(index);
}

// Follows a chain of single-source rules back to its start. If field 9 comes from 5 and 5 from the
// original field 2, index 2 is stored; if 5 was made by a recast, the walk stops there and 5 is
// stored. A field that is not derived is its own origin.
void ADPStatisticsGenerator::FindOriginalOrRecastingFeatureNeedPredictivePower(int index) {
    const ADPVariableHandleInfo* field = fFields.GetVar(index);
    // Every step moves to a field appended earlier, so the walk ends.
    while (field != nullptr && field->IsDerived()) {
        const ADPTransformRule* rule = field->GetTransformRule();
        // A field built from several sources has no single origin, so the method returns without
        // storing anything. The stop below uses break instead, because there the current field
        // must still be stored.
        if (rule == nullptr || rule->GetFieldRefsCount() != 1) return;
        if (StopsWalk(*rule)) break;
        index = rule->GetRefVarIndex(0);
        field = fFields.GetVar(index);
    }
    StorePredictivePowerVarIndex(field, index);
}

void ADPStatisticsGenerator::FindFeaturesNeedPredictivePower() {
    // The vector is a member, so it is emptied to keep indexes of an earlier run out of this one.
    fvPredictivePowerIndexes.clear();
    for (int i = 0; i < fFields.Size(); ++i) {
        const ADPVariableHandleInfo* field = fFields.GetVar(i);
        if (field->IsTargetVariable() || !IsNeedCreateStatistics(field)) continue;
        // Both the field and its origin are wanted. For an original field the two are the same,
        // and the duplicate test keeps one entry.
        StorePredictivePowerVarIndex(field, i);
        FindOriginalOrRecastingFeatureNeedPredictivePower(i);
    }
}

AkStatus ADPStatisticsGenerator::CreateBivariatePredictivePowerStatistics() {
    const int targetIndex = fFields.GetValidTargetVarIndex();
    ADPVariableHandleInfo* target = fFields.GetVar(targetIndex);
    if (target == nullptr) return AkStatus();
    // Correlations exist between continuous fields, so for any other target a null pointer is
    // passed on.
    ADPStatistics* correlations = target->IsScaleVariable() ? fFields.GetBivariateStatisticsContCont() : nullptr;
    FindFeaturesNeedPredictivePower();
    AkStatus status;
    for (int index : fvPredictivePowerIndexes) {
        ADPVariableHandleInfo* field = fFields.GetVar(index);
        status = field->CreatePredictivePowerStatistics(index, targetIndex, target, correlations);
        if (status.IsError()) break;
        // The mark is set after success. When a field fails, it and the fields after it are not
        // marked by this run.
        field->HasPredictivePowerInfo(true);
    }
    return status;
}

void ADPStatisticsGenerator::SaveToVectorUnique(std::vector<unsigned long>& into, unsigned long value) {
    if (std::find(into.begin(), into.end(), value) == into.end()) into.push_back(value);
}

void ADPStatisticsGenerator::StoreHistogramVarIndex(unsigned long index) {
    const ADPVariableHandleInfo* field = fFields.GetVar(static_cast<int>(index));
    // Excluded fields pass this test on purpose, since several passes below store them. The
    // measurement level is not tested either; that happens when the histograms are created.
    if (field == nullptr || field->IsFrequencyWeight() || field->IsAnalysisWeight()) return;
    SaveToVectorUnique(fvHistogramIndexes, index);
}

// Unlike the predictive power walk, this one follows every source of a derived field. If field 8
// is built from the original fields 3 and 4, both are stored. The derived field is not stored
// here, though an earlier pass may have done so.
void ADPStatisticsGenerator::FindOriginalOrRecastingFeatureNeedHistogram(unsigned long index) {
    const ADPVariableHandleInfo* field = fFields.GetVar(static_cast<int>(index));
    if (field == nullptr) return;
    const ADPTransformRule* rule = field->GetTransformRule();
    if (field->IsDerived() && rule != nullptr && !StopsWalk(*rule)) {
        // References point to fields appended earlier, so the recursion ends.
        for (int r = 0; r < rule->GetFieldRefsCount(); ++r) {
            const int ref = rule->GetRefVarIndex(r);
            // A negative reference must be dropped before the cast, which would turn it into a
            // huge index.
            if (ref >= 0) FindOriginalOrRecastingFeatureNeedHistogram(static_cast<unsigned long>(ref));
        }
        return;
    }
    StoreHistogramVarIndex(index);
}

// Collects in passes whose order matters: fields in use, excluded fields that nothing was derived
// from, continuous features excluded by feature construction, the sources of all these, and
// finally date and time fields. The walk over the sources counts by index and rereads the size,
// because storing may grow the vector and would invalidate an iterator.
void ADPStatisticsGenerator::FindVarsNeedHistogram() {
    fvHistogramIndexes.clear();
    std::vector<unsigned long> excluded;
    for (int i = 0; i < fFields.Size(); ++i) {
        if (!fFields.GetVar(i)->IsExcluded()) StoreHistogramVarIndex(static_cast<unsigned long>(i));
        else SaveToVectorUnique(excluded, static_cast<unsigned long>(i));
    }
    // An excluded field from which something was derived is reached through what was derived.
    for (int i = 0; i < fFields.Size(); ++i) {
        const ADPTransformRule* rule = fFields.GetVar(i)->GetTransformRule();
        if (!fFields.GetVar(i)->IsDerived() || rule == nullptr) continue;
        for (int r = 0; r < rule->GetFieldRefsCount(); ++r) {
            const long ref = rule->GetRefVarIndex(r);
            // A negative reference becomes a huge unsigned value here, matches no field index and
            // so removes nothing.
            excluded.erase(std::remove(excluded.begin(), excluded.end(), static_cast<unsigned long>(ref)), excluded.end());
        }
    }
    for (unsigned long index : excluded) {
        // Fields excluded by the date and time step are held back here; those with date or time
        // storage come in through the last pass.
        if (fFields.GetVar(static_cast<int>(index))->GetExcludedOperation().GetStep() != ADPOperation_8_0_0::kDateTimeHandle)
            StoreHistogramVarIndex(index);
    }
    // A feature that went into a construct may have been taken off the excluded list above as the
    // source of a derived field, so it is stored here by its reason for exclusion.
    for (int i = 0; i < fFields.Size(); ++i) {
        const ADPOperation_8_0_0::ADPOperationInfo& op = fFields.GetVar(i)->GetExcludedOperation();
        if (fFields.GetVar(i)->IsExcluded() && op.GetStep() == ADPOperation_8_0_0::kHandleContinuousFeatures &&
            op.GetAction() == ADPOperation_8_0_0::kExcludeContFeatureOfConstruct)
            StoreHistogramVarIndex(static_cast<unsigned long>(i));
    }
    // Indexes stored during this walk are walked too.
    for (size_t k = 0; k < fvHistogramIndexes.size(); ++k) FindOriginalOrRecastingFeatureNeedHistogram(fvHistogramIndexes[k]);
    // This runs after the walk to the sources, so the fields added here are not traced any
    // further.
    for (int i = 0; i < fFields.Size(); ++i) {
        const AkXML_820::IAkVariable::VariableStorage storage = fFields.GetVar(i)->GetVariableStorage();
        if (storage == AkXML_820::IAkVariable::DateStorage || storage == AkXML_820::IAkVariable::TimeStorage)
            StoreHistogramVarIndex(static_cast<unsigned long>(i));
    }
}

AkStatus ADPStatisticsGenerator::CreateUnivarContHistogramStatistics() {
    FindVarsNeedHistogram();
    // The passes add indexes out of order; sorting makes creation follow field order.
    std::sort(fvHistogramIndexes.begin(), fvHistogramIndexes.end());
    AkStatus status;
    for (unsigned long index : fvHistogramIndexes) {
        ADPVariableHandleInfo* field = fFields.GetVar(static_cast<int>(index));
        if (field->IsScaleVariable()) {
            status = field->CreateHistogramStatistics(static_cast<int>(index));
            if (status.IsError()) break;
        }
        // The mark is also set for fields that are not continuous and got no histogram.
        field->HasHistogramInfo(true);
    }
    return status;
}

} // namespace ADPStatistic_8_0_0
