#ifndef PREPFIT_ADPSUPERVISEDMERGE_H
#define PREPFIT_ADPSUPERVISEDMERGE_H

// Supervised merging of the categories of categorical inputs (9, 38): the pair of categories
// (any pair for nominal fields, neighbours for ordinal ones) least different in its relation to
// the target is merged while its p-value stays above the merge level.

#include "prepfit/statistics/ADPBivariate.h"
#include "prepfit/transformation/ADPOperationHandler.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// True when the first pair's second member is smaller.
bool categoriesCompare(const std::pair<int, int>& a, const std::pair<int, int>& b);
/// The same on a 64-bit second member.
bool categoriesCompareForLongLong(const std::pair<int, long long>& a, const std::pair<int, long long>& b);

namespace ADPTransformation_8_0_0 {

/// One group of source categories.
class CategoryInfo {
public:
    virtual ~CategoryInfo() = default;
    int position = 0;
    bool active = true;
    std::vector<int> members;
    int largest = -1;
    int smallest = -1;
};

/// A group against a categorical target: counts and weights per target category.
class CategoryInfoCatTarget : public CategoryInfo {
public:
    std::vector<double> nij;
    std::vector<double> wij;
};

/// A group against a continuous target: the target's summary within the group.
class CategoryInfoContTarget : public CategoryInfo {
public:
    ADPStatistic_8_0_0::MMNWInfo info;
};

/// The merge of one field.
class ADPSupervisedMergeTransformation {
public:
    ADPSupervisedMergeTransformation(AkADP_8_0_0::ADPVariableHandleInfo* feature, int featureIndex,
                                     const AkADP_8_0_0::ADPVariableHandleInfo* target, int targetIndex,
                                     AkADP_8_0_0::ADPVariableHandleList& fields, const ADPOperation_8_0_0::ADPOperationInfo& operation);
    virtual ~ADPSupervisedMergeTransformation() = default;
    ADPSupervisedMergeTransformation(const ADPSupervisedMergeTransformation&) = delete;
    ADPSupervisedMergeTransformation& operator=(const ADPSupervisedMergeTransformation&) = delete;

    /// The whole merge of the field, the derived field included when anything merged.
    AkCommon_820::AkStatus DoTransformation();
    virtual void MakeCategoriesPair(const std::vector<int>& candidates) = 0;
    virtual AkCommon_820::AkStatus MergeTwoCategories(int i, int j);
    virtual AkCommon_820::AkStatus GenerateNewCategories() = 0;

    bool IsMerged() const { return fMerged; }
    /// Source category value (as text or number) to new category.
    const std::map<std::string, std::string>& GetStringMap() const { return fStringMap; }
    const std::map<double, double>& GetNumericMap() const { return fNumericMap; }
    const std::vector<long long>& GetNewCounts() const { return fvNewCounts; }
    /// The best pair's p-value of every pass of the merge loop, the last one (not merged)
    /// included.
    const std::vector<double>& GetBestPValues() const { return fvBestPValues; }

protected:
    AkCommon_820::AkStatus GetOriginalCatsInfo();
    void ExclCatWithZeroCase();
    void InitializeBeforeMerge();
    std::vector<int> GenerateCandidateCategories() const;
    AkCommon_820::AkStatus GetCatPairWithLargestPValue(int& first, int& second, double& best);
    void MergeAllCategoriesIntoOne();
    AkCommon_820::AkStatus TransformForSupervisedMerge();
    /// The count of the source category at `index`; false when its value has no count.
    bool CountOf(int index, long long& count) const;
    size_t NumberOfSourceCats() const { return fString ? fvStringCats.size() : fvNumericCats.size(); }
    /// Maps every source category at `indexes` to new category k.
    void MapTo(const std::vector<int>& indexes, int k);

    AkADP_8_0_0::ADPVariableHandleInfo* fpFeature;
    int fFeatureIndex;
    const AkADP_8_0_0::ADPVariableHandleInfo* fpTarget;
    int fTargetIndex;
    AkADP_8_0_0::ADPVariableHandleList& fFields;
    ADPOperation_8_0_0::ADPOperationInfo fOperation;
    const ADPStatistic_8_0_0::ADPBivarCatTargetCat* fpCatTarget = nullptr;
    const ADPStatistic_8_0_0::ADPBivarContTargetCat* fpContTarget = nullptr;
    unsigned long fSourceCount = 0;
    bool fString = false;
    std::vector<std::string> fvStringCats;
    std::vector<double> fvNumericCats;
    std::map<std::string, long long> fStringCounts;
    std::map<double, long long> fNumericCounts;
    std::vector<std::unique_ptr<CategoryInfo>> fvGroups;
    std::vector<int> fvEmpty;
    std::vector<int> fvGroupNumbers;
    std::vector<std::pair<int, int>> fvPairs;
    int fNextNumber = 0;
    std::vector<int> fvNewPositions;
    std::vector<long long> fvNewCounts;
    std::map<double, double> fNumericMap;
    std::map<std::string, std::string> fStringMap;
    bool fMerged = false;
    std::vector<double> fvBestPValues;
};

/// Any two categories may merge; new categories in the order of the groups, the empty ones
/// joining the least frequent.
class ADPNominalSMergeTrans final : public ADPSupervisedMergeTransformation {
public:
    using ADPSupervisedMergeTransformation::ADPSupervisedMergeTransformation;
    void MakeCategoriesPair(const std::vector<int>& candidates) override;
    AkCommon_820::AkStatus GenerateNewCategories() override;
};

/// Only neighbouring blocks merge; empty categories join the block that follows them.
class ADPOrdinalSMergeTrans final : public ADPSupervisedMergeTransformation {
public:
    using ADPSupervisedMergeTransformation::ADPSupervisedMergeTransformation;
    void MakeCategoriesPair(const std::vector<int>& candidates) override;
    AkCommon_820::AkStatus GenerateNewCategories() override;
};

/// (9, 38), with a valid target.
class ADPSupervisedMergeHandler final : public ADPOperationHandler {
public:
    /// Warns 210110 (no valid target) or 210111 (no valid categorical feature) when supervised
    /// merging is on.
    ADPSupervisedMergeHandler(const ADPOperation_8_0_0::ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                              AkADP_8_0_0::ADPWarning* warnings);
    AkCommon_820::AkStatus CheckOperationType() override { return CheckStep(ADPOperation_8_0_0::kHandleCategoricalFeatures); }
    AkCommon_820::AkStatus DoTransformationForVariable(AkADP_8_0_0::ADPVariableHandleInfo* field, int index) override;
    bool IsSupportOperationInSetting(const AkADP_8_0_0::ADPSettings& settings) const override;
    /// Not excluded, not a weight, not the target, not continuous.
    bool CanTransformed(const AkADP_8_0_0::ADPVariableHandleInfo* field) const override;
    const ADPSupervisedMergeTransformation* GetLastMerge() const { return fpMerge.get(); }

private:
    int fTargetIndex = -1;
    std::unique_ptr<ADPSupervisedMergeTransformation> fpMerge;
};

} // namespace ADPTransformation_8_0_0

#endif
