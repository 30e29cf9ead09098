/*
 * Derives new categorical fields from existing ones in two ways: by sorting the categories of
 * nominal fields by frequency, and by merging sparse categories when there is no target. Both
 * handlers add a derived field, exclude its source, hand over the source's statistics and store
 * the new order or mapping in the derived field's rule. The merge handler keeps its working data
 * in members that are reset for each field it processes. If a field it merges came from the
 * reordering, the stored order is passed on to the merge rule.
 */
#include "prepfit/transformation/ADPCategoryHandlers.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "statbase/variables/IAkEncoder.h"

#include <algorithm>
#include <numeric>

namespace ADPTransformation_8_0_0 {

using namespace ADPOperation_8_0_0;
using namespace ADPStatistic_8_0_0;
using AkADP_8_0_0::ADPSettings;
using AkADP_8_0_0::ADPVariableHandleInfo;
using AkCommon_820::AkStatus;
using AkXML_820::IAkVariable;
namespace Status = AkADP_8_0_0::ADPStatus;

namespace {

// Positions of the count map's categories (ascending category order) sorted by count; the sort
// is stable, so equal counts keep their category order.
template <class K>
std::vector<size_t> ByCount(const std::map<K, long long>& counts) {
    std::vector<long long> c;
    for (const auto& entry : counts) c.push_back(entry.second);
    std::vector<size_t> order(c.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions rather than counts, so that the caller can use the result to index keys and
    // labels alike. Counts {a: 5, b: 2, c: 5} give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&c](size_t a, size_t b) { return c[a] < c[b]; });
    return order;
}

template <class K>
std::vector<K> Keys(const std::map<K, long long>& counts) {
    std::vector<K> keys;
    for (const auto& entry : counts) keys.push_back(entry.first);
    return keys;
}

} // namespace

// Writes the categories in ascending order of count, each with its label. Labels are matched by
// position in the category order of the map, so the input list must follow that order. Counts {a:
// 5, b: 2, c: 5} with labels A, B, C give b, a, c and B, A, C.
template <class K>
void GetOrderedValueAndLabel(const std::map<K, long long>& counts, const std::vector<std::string>& labels, std::vector<K>& values,
                             std::vector<std::string>& orderedLabels) {
    const std::vector<K> keys = Keys(counts);
    values.clear();
    orderedLabels.clear();
    for (size_t p : ByCount(counts)) {
        values.push_back(keys[p]);
        // A position beyond the end of the label list adds no label, so fields without labels end
        // up with an empty list.
        if (p < labels.size()) orderedLabels.push_back(labels[p]);
    }
}

// The template body lives in this source file, so other translation units can link only against
// the key types instantiated here, double and std::string.
template void GetOrderedValueAndLabel(const std::map<double, long long>&, const std::vector<std::string>&, std::vector<double>&,
                                      std::vector<std::string>&);
template void GetOrderedValueAndLabel(const std::map<std::string, long long>&, const std::vector<std::string>&,
                                      std::vector<std::string>&, std::vector<std::string>&);

// ---- reordering -----------------------------------------------------------------------------

ADPReorderHandler::ADPReorderHandler(const ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                                     AkADP_8_0_0::ADPWarning* warnings)
    : ADPOperationHandler(operation, fields, warnings) {
    if (operation.GetAction() == kReorderCatTarget && Settings().IsReorderCatsOfNominalTarget()) {
        const ADPVariableHandleInfo* target = fFields.GetVar(fFields.GetValidTargetVarIndex());
        if (target == nullptr || !target->IsNominalCatVariable()) AddWarning(Status::kNoNominalTargetToReorder);
    } else if (operation.GetAction() == kReorderCatFeature && Settings().IsReorderNominalCats()) {
        if (fFields.GetValidNominalFeatureIndex().empty()) AddWarning(Status::kNoNominalFeatureToReorder);
    }
}

// One class serves two steps. In the target step the expected step is the target step itself; in
// any other, CheckStep is given the categorical feature step to compare with.
AkStatus ADPReorderHandler::CheckOperationType() {
    const Step step = fOperation.GetStep();
    return CheckStep(step == kHandleTarget ? step : kHandleCategoricalFeatures);
}

bool ADPReorderHandler::IsSupportOperationInSetting(const ADPSettings& settings) const {
    if (fOperation.GetStep() == kHandleTarget) return settings.IsReorderCatsOfNominalTarget();
    if (fOperation.GetStep() == kHandleCategoricalFeatures) return settings.IsReorderNominalCats();
    return false;
}

AkStatus ADPReorderHandler::DoTransformationForVariable(ADPVariableHandleInfo* field, int index) {
    const bool targetStep = fOperation.GetStep() == kHandleTarget;
    // The target is handled only in the target step and features only in the other one; fields
    // that do not match are passed over with a default status.
    if (targetStep != field->IsTargetVariable() || !field->IsNominalCatVariable()) return AkStatus();
    const int added = fFields.AddVar(field->GetVariableName() + Settings().GetSuffixRearrangeNominal(), field->GetVariableLabel(),
                                     ADPVariableHandleInfo::MeasureNominal, field->IsTargetVariable(), field->GetVariableStorage(),
                                     fOperation);
    if (added < 0) return fFields.GetStatus();
    ADPVariableHandleInfo* derived = fFields.GetVar(added);
    field->ExcludeThisVariable(fOperation, true);
    derived->GetTransformRule()->AddFieldRef(field->GetVariableName(), index);
    ADPStatistics* univariate = derived->GetUnivariateStatistics();
    if (univariate == nullptr) return Status::Error(Status::kUnivariateStatsUnfit);
    // Reordering changes no counts, so the derived field takes over the statistics of its source
    // instead of having them computed again.
    AkStatus status = univariate->SetStatisticInfo(field->GetUnivariateStatistics());
    if (status.IsError()) return status;
    const int targetIndex = fFields.GetValidTargetVarIndex();
    // Statistics against the target make sense only for a feature, and only if a valid target
    // exists. They are created first and then filled from the source, provided both objects are
    // there.
    if (!targetStep && targetIndex != -1) {
        status = derived->CreateBivariateStatistics(added, targetIndex, fFields.GetVar(targetIndex));
        if (status.IsError()) return status;
        if (derived->GetBivariateStatistics() != nullptr && field->GetBivariateStatistics() != nullptr) {
            status = derived->GetBivariateStatistics()->SetStatisticInfo(field->GetBivariateStatistics());
            if (status.IsError()) return status;
        }
    }
    auto* rule = dynamic_cast<ADPReorderFunctionRule*>(derived->GetTransformRule());
    if (rule == nullptr) return Status::Error(Status::kMissingItem);
    const AkXML_820::IAkEncoder* encoder = derived->GetVariable()->GetEncoder();
    const std::vector<std::string>* labelList = encoder != nullptr ? encoder->GetValueLabels() : nullptr;
    // A missing encoder or label list becomes an empty list, which lets the calls below run
    // without a separate case.
    const std::vector<std::string> labels = labelList != nullptr ? *labelList : std::vector<std::string>();
    std::vector<std::string> orderedLabels;
    // The measure level decides whether categories are keyed by text or by number, and the
    // statistics object must be of the matching class. At other levels the derived field is kept,
    // but its rule gets no order.
    switch (derived->GetVariable()->GetMeasureLevel()) {
    case IAkVariable::StringCategoricalLevel: {
        const auto* text = dynamic_cast<const ADPUnivarStringCat*>(univariate);
        if (text == nullptr) return Status::Error(Status::kUnivariateStatsUnfit);
        std::vector<std::string> values;
        GetOrderedValueAndLabel(text->GetNumberOfEachCat(), labels, values, orderedLabels);
        rule->SetOrderedValues(values);
        break;
    }
    case IAkVariable::NumericCategoricalLevel: {
        const auto* cat = dynamic_cast<const ADPUnivarNumericCat*>(univariate);
        if (cat == nullptr) return Status::Error(Status::kUnivariateStatsUnfit);
        std::vector<double> values;
        GetOrderedValueAndLabel(cat->GetNumberOfEachCat(), labels, values, orderedLabels);
        rule->SetOrderedValues(values);
        break;
    }
    default: return AkStatus();
    }
    rule->SetValueLabels(orderedLabels);
    return AkStatus();
}

// ---- unsupervised merging -------------------------------------------------------------------

ADPUnsupervisedMergeHandler::ADPUnsupervisedMergeHandler(const ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                                                         AkADP_8_0_0::ADPWarning* warnings)
    : ADPOperationHandler(operation, fields, warnings) {
    if (!Settings().IsUnsupervisedMerege()) return;
    if (fFields.GetValidTargetVarIndex() != -1) AddWarning(Status::kUnsupervisedWithTarget);
    if (fFields.GetValidCatFeatureIndex().empty()) AddWarning(Status::kNoCatFeatureForUnsupervised);
}

// Merging by counts alone is meant for data without a target, so a valid target switches this
// handler off even if the setting is on.
bool ADPUnsupervisedMergeHandler::IsSupportOperationInSetting(const ADPSettings& settings) const {
    return settings.IsUnsupervisedMerege() && fFields.GetValidTargetVarIndex() == -1;
}

void ADPUnsupervisedMergeHandler::Reset() {
    fMinimumCount = 0;
    fString = false;
    fCount = 0;
    fvStrings.clear();
    fvNumbers.clear();
    fvCounts.clear();
    fvGroups.clear();
    fNewStringCounts.clear();
    fNewNumericCounts.clear();
    fStringMapping.clear();
    fNumericMapping.clear();
}

// Fills values and fvCounts in parallel: the same position in both refers to the same category,
// and the groups built later hold such positions.
template <class K>
void ADPUnsupervisedMergeHandler::ExtractInfo(const std::map<K, long long>& counts, double valid, bool byCount, std::vector<K>& values) {
    // The setting is a share of the valid records, and adding 0.5 before the cast rounds to the
    // nearest count: 0.1 of 47 records is 4.7, which becomes 5.
    fMinimumCount = static_cast<int64_t>(Settings().GetUnsupervisedMergeMin() * valid + 0.5);
    fCount = counts.size();
    const std::vector<K> keys = Keys(counts);
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Nominal categories have no order of their own, so they are lined up from rare to frequent.
    // Ordinal ones keep their category order, which ensures that only neighbours can be merged.
    if (byCount) order = ByCount(counts);
    for (size_t p : order) {
        values.push_back(keys[p]);
        fvCounts.push_back(counts.at(keys[p]));
    }
}

AkStatus ADPUnsupervisedMergeHandler::CollectCatsCountsInfo(const ADPVariableHandleInfo* field) {
    const bool nominal = field->IsNominalCatVariable();
    switch (field->GetVariable()->GetMeasureLevel()) {
    case IAkVariable::NumericCategoricalLevel: {
        const auto* cat = dynamic_cast<const ADPUnivarNumericCat*>(field->GetUnivariateStatistics());
        if (cat == nullptr) return Status::Error(Status::kWrongClass);
        ExtractInfo(cat->GetNumberOfEachCat(), static_cast<double>(cat->GetNumberOfValid()), nominal, fvNumbers);
        return AkStatus();
    }
    case IAkVariable::StringCategoricalLevel: {
        const auto* text = dynamic_cast<const ADPUnivarStringCat*>(field->GetUnivariateStatistics());
        if (text == nullptr) return Status::Error(Status::kWrongClass);
        fString = true;
        ExtractInfo(text->GetNumberOfEachCat(), static_cast<double>(text->GetNumberOfValid()), nominal, fvStrings);
        return AkStatus();
    }
    // Other measure levels leave fCount at 0. No groups are formed then, and the caller creates no
    // feature.
    default: return AkStatus();
    }
}

void ADPUnsupervisedMergeHandler::MergeCats(size_t first, size_t last) {
    std::vector<size_t> group;
    for (size_t p = first; p <= last; ++p) group.push_back(p);
    fvGroups.push_back(group);
}

// Closes a group and handles the end of the category list. Here group is the number of groups
// already closed, and complete tells whether the range reached the minimum count. Needs at least
// two categories, as n - 2 would wrap around otherwise.
void ADPUnsupervisedMergeHandler::MergeCats(size_t first, size_t last, size_t group, bool complete) {
    const size_t n = fCount;
    if (last < n - 1) {
        MergeCats(first, last);
    } else if (group == 0) {
        // The first group runs to the end: all but the last category, then the last one alone.
        MergeCats(0, n - 2);
        // One group holding everything would leave a constant feature, so the last category is
        // split off. Counts 3, 4, 5 with a minimum of 100 become {3, 4} and {5}, even though both
        // stay below the minimum.
        MergeCats(n - 1, n - 1);
    } else if (group == 1 || complete) {
        // With a single earlier group, the rest stays separate even when it is too small, because
        // joining it would again leave just one category. Counts 5, 1, 1 with a minimum of 5
        // become {5} and {1, 1}.
        MergeCats(first, n - 1);
    } else {
        // A remainder that is too small joins the previous group. Ordinal counts 5, 6, 5, 1 with a
        // minimum of 5 become {5}, {6} and {5, 1}.
        for (size_t p = first; p <= n - 1; ++p) fvGroups.back().push_back(p);
    }
}

// Walks through the categories in their prepared order and closes a group as soon as its running
// sum reaches the minimum. Counts 1, 2, 3, 4 with a minimum of 3 give {1, 2}, {3} and {4}.
void ADPUnsupervisedMergeHandler::MergeBasedOnCounts() {
    // A single category has nothing to merge with.
    if (fCount < 2) return;
    size_t first = 0;
    size_t group = 0;
    int64_t sum = 0;
    for (size_t last = 0; last < fCount; ++last) {
        sum += fvCounts[last];
        if (sum >= fMinimumCount) {
            MergeCats(first, last, group, true);
            if (last == fCount - 1 && group == 0) return;
            first = last + 1;
            ++group;
            sum = 0;
        }
    }
    // Categories left after the last closed group did not reach the minimum and are passed on as
    // incomplete.
    if (first < fCount) MergeCats(first, fCount - 1, group, false);
}

AkStatus ADPUnsupervisedMergeHandler::DoTransformationForVariable(ADPVariableHandleInfo* field, int index) {
    if (!field->IsCategoricalVariable()) return AkStatus();
    const bool nominal = field->IsNominalCatVariable();
    if (!(nominal ? Settings().IsUnsupervisedMeregeNominal() : Settings().IsUnsupervisedMeregeOrdinal())) return AkStatus();
    Reset();
    const AkStatus status = CollectCatsCountsInfo(field);
    if (status.IsError()) return status;
    MergeBasedOnCounts();
    // As many groups as categories means that nothing was merged, so the field stays as it is and
    // no derived feature is added. The same holds when no groups were formed.
    if (fvGroups.empty() || fvGroups.size() == fCount) return AkStatus();
    // Each group gets its index as the new category value, as text or as a number depending on the
    // field. The counts of its members are summed, and every old value is mapped to the new one.
    for (size_t g = 0; g < fvGroups.size(); ++g) {
        long long total = 0;
        for (size_t p : fvGroups[g]) total += fvCounts[p];
        if (fString) {
            const std::string code = std::to_string(g);
            fNewStringCounts[code] = total;
            for (size_t p : fvGroups[g]) fStringMapping[fvStrings[p]] = code;
        } else {
            fNewNumericCounts[static_cast<double>(g)] = total;
            for (size_t p : fvGroups[g]) fNumericMapping[fvNumbers[p]] = static_cast<double>(g);
        }
    }
    return CreateDerivedFeature(field, index);
}

AkStatus ADPUnsupervisedMergeHandler::CreateDerivedFeature(ADPVariableHandleInfo* field, int index) {
    const int added = fFields.AddVar(field->GetVariableName() + Settings().GetSuffixMergeNoTarget(), field->GetVariableLabel(),
                                     field->GetMeasureLevel(), false, field->GetVariableStorage(), fOperation);
    if (added < 0) return fFields.GetStatus();
    ADPVariableHandleInfo* derived = fFields.GetVar(added);
    field->ExcludeThisVariable(fOperation, true);
    derived->GetTransformRule()->AddFieldRef(field->GetVariableName(), index);
    ADPStatistics* univariate = derived->GetUnivariateStatistics();
    if (univariate == nullptr) return Status::Error(Status::kWrongClass);
    // The source's statistics go in first and the merged counts after them, so that the derived
    // feature ends up with the counts of the groups rather than those of the old categories.
    const AkStatus status = univariate->SetStatisticInfo(field->GetUnivariateStatistics());
    if (status.IsError()) return status;
    if (fString) {
        auto* text = dynamic_cast<ADPUnivarStringCat*>(univariate);
        if (text == nullptr) return Status::Error(Status::kWrongClass);
        text->SetNumberOfEachCat(fNewStringCounts);
    } else {
        auto* cat = dynamic_cast<ADPUnivarNumericCat*>(univariate);
        if (cat == nullptr) return Status::Error(Status::kWrongClass);
        cat->SetNumberOfEachCat(fNewNumericCounts);
    }
    auto* rule = dynamic_cast<ADPUnsupervisedMergeMappingRule*>(derived->GetTransformRule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    if (fString) rule->SetValueMappingTable(fStringMapping);
    else rule->SetValueMappingTable(fNumericMapping);
    // The source may itself be the result of reordering. Its rule then holds the order of its
    // values, which the merge rule receives along with the mapping.
    if (const auto* reorder = dynamic_cast<const ADPReorderFunctionRule*>(field->GetTransformRule())) {
        if (field->GetVariableStorage() == IAkVariable::StringStorage) rule->SetOrderedValue(reorder->GetOrderedStringValues());
        else rule->SetOrderedValue(reorder->GetOrderedDoubleValues());
    }
    return AkStatus();
}

} // namespace ADPTransformation_8_0_0
