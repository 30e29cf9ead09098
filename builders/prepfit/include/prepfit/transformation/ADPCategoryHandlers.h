#ifndef PREPFIT_ADPCATEGORYHANDLERS_H
#define PREPFIT_ADPCATEGORYHANDLERS_H

// Category reordering of nominal fields and the unsupervised merging of sparse categories.

#include "prepfit/transformation/ADPOperationHandler.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ADPTransformation_8_0_0 {

/// (8, 33) for a nominal target, (9, 37) for nominal features: a derived field whose rule lists
/// the categories from the least to the most frequent.
class ADPReorderHandler final : public ADPOperationHandler {
public:
    /// Warns 210100 (target reordering without a nominal target) or 210109 (feature
    /// reordering without a nominal feature).
    ADPReorderHandler(const ADPOperation_8_0_0::ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                      AkADP_8_0_0::ADPWarning* warnings);
    AkCommon_820::AkStatus CheckOperationType() override;
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) override;
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const override;
};

/// (9, 35), without a target: sparse categories pooled greedily into groups of at least a share
/// of the valid records, along ascending counts (nominal) or category order (ordinal).
class ADPUnsupervisedMergeHandler final : public ADPOperationHandler {
public:
    /// Warns 210115 (a valid target exists) or 210112 (no valid categorical feature) when
    /// unsupervised merging is on.
    ADPUnsupervisedMergeHandler(const ADPOperation_8_0_0::ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                                AkADP_8_0_0::ADPWarning* warnings);
    AkCommon_820::AkStatus CheckOperationType() override { return CheckStep(ADPOperation_8_0_0::kHandleCategoricalFeatures); }
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) override;
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const override;

    void Reset();
    AkCommon_820::AkStatus CollectCatsCountsInfo(const AkADP_8_0_0::ADPVariableHandleInfo* field);
    void MergeBasedOnCounts();
    /// Closes the group of positions first..last (group number `group`; `complete` when it
    /// reached the minimum count) by the rules for the last position.
    void MergeCats(size_t first, size_t last, size_t group, bool complete);
    /// Appends the group first..last.
    void MergeCats(size_t first, size_t last);
    const std::vector<std::vector<size_t>>& GetGroups() const { return fvGroups; }
    int64_t GetMinimumCount() const { return fMinimumCount; }

private:
    template <class K>
    void ExtractInfo(const std::map<K, long long>& counts, double valid, bool byCount, std::vector<K>& values);
    AkCommon_820::AkStatus CreateDerivedFeature(AkADP_8_0_0::ADPVariableHandleInfo* field, int index);

    int64_t fMinimumCount = 0;
    bool fString = false;
    size_t fCount = 0;
    std::vector<std::string> fvStrings;
    std::vector<double> fvNumbers;
    std::vector<int64_t> fvCounts;
    std::vector<std::vector<size_t>> fvGroups;
    std::map<std::string, long long> fNewStringCounts;
    std::map<double, long long> fNewNumericCounts;
    std::map<std::string, std::string> fStringMapping;
    std::map<double, double> fNumericMapping;
};

/// The categories ordered by count, ascending, equal counts in category order; and the labels
/// (by ascending category position) of those categories that have one, in the new order.
template <class K>
void GetOrderedValueAndLabel(const std::map<K, long long>& counts, const std::vector<std::string>& labels, std::vector<K>& values,
                             std::vector<std::string>& orderedLabels);

} // namespace ADPTransformation_8_0_0

#endif
