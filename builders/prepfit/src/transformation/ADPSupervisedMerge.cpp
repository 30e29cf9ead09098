/*
 * Merges categories of a nominal or ordinal feature that behave alike against the target, and
 * derives a new field whose categories are numbered from 0. DoTransformation drives a greedy loop:
 * each source category with cases starts as its own group, the pair of groups with the largest
 * p-value is joined, and this repeats until no p-value exceeds the configured level. The nominal
 * and ordinal classes differ in which pairs they offer and in how they number and map the
 * survivors. Groups are retired rather than erased, so a group's position in fvGroups stays a
 * valid index throughout and is how the steps refer to one another. The handler at the end picks
 * the class for a field and runs it.
 */
#include "prepfit/transformation/ADPSupervisedMerge.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPPredictivePower.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

// Looks at the second member alone, so entries that tie on it count as equal and a stable sort
// leaves them in their incoming order.
bool categoriesCompare(const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.second < b.second; }

// Same ordering for case totals, which are summed as long long and would risk narrowing in the int
// version.
bool categoriesCompareForLongLong(const std::pair<int, long long>& a, const std::pair<int, long long>& b) {
    return a.second < b.second;
}

namespace ADPTransformation_8_0_0 {

using namespace ADPOperation_8_0_0;
using namespace ADPStatistic_8_0_0;
using AkADP_8_0_0::ADPSettings;
using AkADP_8_0_0::ADPVariableHandleInfo;
using AkCommon_820::AkStatus;
using AkXML_820::IAkVariable;
namespace Status = AkADP_8_0_0::ADPStatus;

namespace {

// A count below this in magnitude is treated as no cases; a single whole case, 1.0, is far above
// it.
constexpr double kEmptyCount = 2.220446049250313e-16;

// A new category's number as the default stream writes a real in the classic locale: "0", "1", ...
std::string NumberText(double k) {
    std::ostringstream out;
    // Without this a global locale with digit grouping could write 1000 as "1,000", and the mapped
    // text would depend on the machine's settings.
    out.imbue(std::locale::classic());
    out << k;
    return out.str();
}

// An empty vector sums to 0, so a category whose row has no cells ends up among the empty ones in
// ExclCatWithZeroCase.
double Sum(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v) s += x;
    return s;
}

} // namespace

ADPSupervisedMergeTransformation::ADPSupervisedMergeTransformation(ADPVariableHandleInfo* feature, int featureIndex,
                                                                   const ADPVariableHandleInfo* target, int targetIndex,
                                                                   AkADP_8_0_0::ADPVariableHandleList& fields,
                                                                   const ADPOperationInfo& operation)
    : fpFeature(feature), fFeatureIndex(featureIndex), fpTarget(target), fTargetIndex(targetIndex), fFields(fields),
      fOperation(operation) {}

// Loads the source categories and their case counts. On success exactly one of fpCatTarget and
// fpContTarget has been set here, according to the target's kind, and the later steps branch on
// which one is non-null. A null feature or target, or statistics of an unexpected class, ends in
// an error status before any merging starts.
AkStatus ADPSupervisedMergeTransformation::GetOriginalCatsInfo() {
    if (fpFeature == nullptr || fpTarget == nullptr) return Status::Error(Status::kMissingItem);
    if (fpTarget->IsCategoricalVariable()) {
        fpCatTarget = dynamic_cast<const ADPBivarCatTargetCat*>(fpFeature->GetBivariateStatistics());
        if (fpCatTarget == nullptr) return Status::Error(Status::kWrongClass);
        const ADPBivarInfoCatCat& info = fpCatTarget->GetStatisticsInfo();
        fString = info.IsStringCatFeature();
        if (fString) fvStringCats = info.GetStringFeatureCats();
        else fvNumericCats = info.GetNumericFeatureCats();
    } else {
        fpContTarget = dynamic_cast<const ADPBivarContTargetCat*>(fpFeature->GetBivariateStatistics());
        if (fpContTarget == nullptr) return Status::Error(Status::kWrongClass);
        const ADPBivarInfoContCat& info = fpContTarget->GetStatisticsInfo();
        fString = info.IsStringCatVariable();
        if (fString) fvStringCats = info.GetStringFeatureCats();
        else fvNumericCats = info.GetNumericFeatureCats();
    }
    // The counts come from the univariate statistics and are chosen by storage, while fString was
    // taken from the bivariate ones. The two must agree: CountOf picks its map by fString and
    // would find the other map empty.
    if (fpFeature->GetVariableStorage() == IAkVariable::StringStorage) {
        const auto* text = dynamic_cast<const ADPUnivarStringCat*>(fpFeature->GetUnivariateStatistics());
        if (text == nullptr) return Status::Error(Status::kWrongClass);
        fStringCounts = text->GetNumberOfEachCat();
        fSourceCount = text->GetNumberOfCats();
    } else {
        const auto* cat = dynamic_cast<const ADPUnivarNumericCat*>(fpFeature->GetUnivariateStatistics());
        if (cat == nullptr) return Status::Error(Status::kWrongClass);
        fNumericCounts = cat->GetNumberOfEachCat();
        fSourceCount = cat->GetNumberOfCats();
    }
    return AkStatus();
}

// Splits the source category indexes into fvEmpty and fvGroupNumbers, judged by cases in the
// bivariate statistics. When the lookup fails, count keeps its 0.0 and the category is treated as
// empty. Empty ones take no part in the pair tests and are given a new category only when the
// mapping is built.
void ADPSupervisedMergeTransformation::ExclCatWithZeroCase() {
    for (int i = 0; i < static_cast<int>(NumberOfSourceCats()); ++i) {
        double count = 0.0;
        if (fpContTarget != nullptr) {
            MMNWInfo info;
            if (fpContTarget->GetStatisticsInfo().GetMMNWInfo(static_cast<unsigned long>(i), info)) count = info.N;
        } else {
            std::vector<double> row;
            if (fpCatTarget->GetStatisticsInfo().GetNIJ(static_cast<unsigned long>(i), row)) count = Sum(row);
        }
        if (std::fabs(count) < kEmptyCount) fvEmpty.push_back(i);
        else fvGroupNumbers.push_back(i);
    }
}

// Builds one group per non-empty category, so it relies on ExclCatWithZeroCase having filled
// fvGroupNumbers with plain source indexes.
void ADPSupervisedMergeTransformation::InitializeBeforeMerge() {
    // Numbers for merged groups start after the last source index, so with 5 categories the first
    // merged group is number 5 and cannot clash with 0 to 4.
    fNextNumber = static_cast<int>(NumberOfSourceCats());
    for (size_t g = 0; g < fvGroupNumbers.size(); ++g) {
        const int c = fvGroupNumbers[g];
        std::unique_ptr<CategoryInfo> group;
        if (fpCatTarget != nullptr) {
            auto cat = std::make_unique<CategoryInfoCatTarget>();
            fpCatTarget->GetStatisticsInfo().GetNIJ(static_cast<unsigned long>(c), cat->nij);
            fpCatTarget->GetStatisticsInfo().GetWIJ(static_cast<unsigned long>(c), cat->wij);
            group = std::move(cat);
        } else {
            auto cont = std::make_unique<CategoryInfoContTarget>();
            fpContTarget->GetStatisticsInfo().GetMMNWInfo(static_cast<unsigned long>(c), cont->info);
            group = std::move(cont);
        }
        // Position is the group's index in fvGroups, not its source category: with category 1
        // empty, category 2 sits at position 1. The pair lists and fvNewPositions hold positions,
        // members holds source indexes.
        group->position = static_cast<int>(g);
        group->members = {c};
        group->largest = group->smallest = c;
        fvGroups.push_back(std::move(group));
    }
}

// Returns the positions of the active groups, ordered by the largest source index each contains.
// After categories 0 and 1 of three are merged, the new group has position 3 and largest 1, so the
// result is {3, 2}. The ordinal class needs this order to know which groups are neighbours.
std::vector<int> ADPSupervisedMergeTransformation::GenerateCandidateCategories() const {
    std::vector<std::pair<int, int>> active;
    for (const auto& g : fvGroups) {
        if (g->active) active.emplace_back(g->position, g->largest);
    }
    std::stable_sort(active.begin(), active.end(), categoriesCompare);
    std::vector<int> candidates;
    for (const auto& a : active) candidates.push_back(a.first);
    return candidates;
}

// Any two nominal categories may be joined, so all pairs are listed: n candidates give n(n-1)/2,
// for example 6 for 4.
void ADPNominalSMergeTrans::MakeCategoriesPair(const std::vector<int>& candidates) {
    fvPairs.clear();
    for (size_t a = 0; a < candidates.size(); ++a) {
        for (size_t b = a + 1; b < candidates.size(); ++b) fvPairs.emplace_back(candidates[a], candidates[b]);
    }
}

// Only neighbours may join, which keeps every group a contiguous run of the scale apart from empty
// categories in between. Four candidates give 3 pairs. Writing the bound as a + 1 avoids unsigned
// wrap-around when the list is empty.
void ADPOrdinalSMergeTrans::MakeCategoriesPair(const std::vector<int>& candidates) {
    fvPairs.clear();
    for (size_t a = 0; a + 1 < candidates.size(); ++a) fvPairs.emplace_back(candidates[a], candidates[a + 1]);
}

// Tests each listed pair as a two-category feature against the target and reports the pair least
// distinguishable by p-value. The outputs are positions in fvGroups; with no pairs they stay -1.
AkStatus ADPSupervisedMergeTransformation::GetCatPairWithLargestPValue(int& first, int& second, double& best) {
    // Starting below 0 lets a first p-value of exactly 0 still be taken as the best.
    best = -1.0;
    first = second = -1;
    const bool ordinalTarget = !fpTarget->IsNominalCatVariable();
    for (const auto& [i, j] : fvPairs) {
        ADPPValueCatFeature calculator;
        double p = 0.0;
        if (fpCatTarget != nullptr) {
            const auto* a = dynamic_cast<const CategoryInfoCatTarget*>(fvGroups[static_cast<size_t>(i)].get());
            const auto* b = dynamic_cast<const CategoryInfoCatTarget*>(fvGroups[static_cast<size_t>(j)].get());
            if (a == nullptr || b == nullptr) return Status::Error(Status::kWrongClass);
            const ADPBivarInfoCatCat& source = fpCatTarget->GetStatisticsInfo();
            ADPBivarInfoCatCat table;
            // The two groups become rows 0 and 1 of a small table; the target side keeps its
            // original categories so that the cells of nij and wij line up with them.
            table.SetCatVariableValue(std::vector<double>{0, 1}, false);
            if (!source.GetStringTargetCats().empty()) table.SetCatVariableValue(source.GetStringTargetCats(), true);
            else table.SetCatVariableValue(source.GetNumericTargetCats(), true);
            table.SetNIJ(0, a->nij);
            table.SetWIJ(0, a->wij);
            table.SetNIJ(1, b->nij);
            table.SetWIJ(1, b->wij);
            table.SetNumberOfValid(Sum(a->nij) + Sum(b->nij));
            p = calculator.Calculate(table, ordinalTarget);
        } else {
            const auto* a = dynamic_cast<const CategoryInfoContTarget*>(fvGroups[static_cast<size_t>(i)].get());
            const auto* b = dynamic_cast<const CategoryInfoContTarget*>(fvGroups[static_cast<size_t>(j)].get());
            if (a == nullptr || b == nullptr) return Status::Error(Status::kWrongClass);
            ADPBivarInfoContCat table;
            table.SetCatVariableValue(std::vector<double>{0, 1});
            table.SetMMNWInfo(0, a->info);
            table.SetMMNWInfo(1, b->info);
            table.SetNumberOfValid(a->info.N + b->info.N);
            p = calculator.Calculate(table);
        }
        if (p < 0.0 || p > 1.0) return Status::Error(Status::kValueOutOfRange);
        // The strict comparison keeps the earliest pair on ties, so the result depends on the
        // order in which MakeCategoriesPair lists them.
        if (p > best) {
            best = p;
            first = i;
            second = j;
        }
    }
    return AkStatus();
}

// Appends a group that pools groups i and j and retires both. The checks that can fail come before
// any group is changed, so an error leaves both inputs active.
AkStatus ADPSupervisedMergeTransformation::MergeTwoCategories(int i, int j) {
    CategoryInfo* a = fvGroups[static_cast<size_t>(i)].get();
    CategoryInfo* b = fvGroups[static_cast<size_t>(j)].get();
    std::unique_ptr<CategoryInfo> merged;
    if (fpCatTarget != nullptr) {
        const auto* ca = dynamic_cast<const CategoryInfoCatTarget*>(a);
        const auto* cb = dynamic_cast<const CategoryInfoCatTarget*>(b);
        if (ca == nullptr || cb == nullptr) return Status::Error(Status::kWrongClass);
        // Equal lengths keep the cell-by-cell additions below inside both vectors.
        if (ca->nij.size() != cb->nij.size() || ca->wij.size() != cb->wij.size()) return Status::Error(Status::kValueOutOfRange);
        auto group = std::make_unique<CategoryInfoCatTarget>();
        group->nij = ca->nij;
        group->wij = ca->wij;
        for (size_t k = 0; k < group->nij.size(); ++k) group->nij[k] += cb->nij[k];
        for (size_t k = 0; k < group->wij.size(); ++k) group->wij[k] += cb->wij[k];
        merged = std::move(group);
    } else {
        const auto* ca = dynamic_cast<const CategoryInfoContTarget*>(a);
        const auto* cb = dynamic_cast<const CategoryInfoContTarget*>(b);
        if (ca == nullptr || cb == nullptr) return Status::Error(Status::kWrongClass);
        const MMNWInfo& x = ca->info;
        const MMNWInfo& y = cb->info;
        auto group = std::make_unique<CategoryInfoContTarget>();
        group->info.N = x.N + y.N;
        group->info.W = x.W + y.W;
        // The pooled mean divides by this total weight, so a zero weight has to stop here.
        if (group->info.W == 0.0) return Status::Error(Status::kValueOutOfRange);
        // Pools the weighted means without going back to the cases. Values {0, 2} and {4, 6} with
        // unit weights have means 1 and 5 and W 2 each, giving 1 + (2/4) * 4 = 3.
        group->info.mean = x.mean + (y.W / group->info.W) * (y.mean - x.mean);
        const double m = group->info.mean;
        // Each part's squared deviations are shifted from its own mean to the pooled one.
        // Continuing the example, M2 is 2 in each part, so 2 + 2 + 2*4 + 2*4 = 20, which equals
        // the sum of squares of 0, 2, 4, 6 around 3.
        group->info.M2 = x.M2 + y.M2 + x.W * (m - x.mean) * (m - x.mean) + y.W * (m - y.mean) * (m - y.mean);
        merged = std::move(group);
    }
    a->active = false;
    b->active = false;
    fvGroupNumbers.push_back(fNextNumber++);
    // Must be read before the push_back below, when the size is the index the new group is about
    // to get.
    merged->position = static_cast<int>(fvGroups.size());
    merged->members = a->members;
    merged->members.insert(merged->members.end(), b->members.begin(), b->members.end());
    // Sorting makes the ends of the list the smallest and largest source index, which the
    // candidate order and the tie-break for empty categories use.
    std::sort(merged->members.begin(), merged->members.end());
    merged->smallest = merged->members.front();
    merged->largest = merged->members.back();
    fvGroups.push_back(std::move(merged));
    return AkStatus();
}

// Looks up a source category's cases by value, not by index, in the univariate counts. Returns
// false and leaves count untouched when the value does not occur there.
bool ADPSupervisedMergeTransformation::CountOf(int index, long long& count) const {
    if (fString) {
        const auto it = fStringCounts.find(fvStringCats[static_cast<size_t>(index)]);
        if (it == fStringCounts.end()) return false;
        count = it->second;
    } else {
        const auto it = fNumericCounts.find(fvNumericCats[static_cast<size_t>(index)]);
        if (it == fNumericCounts.end()) return false;
        count = it->second;
    }
    return true;
}

// Records new category k for the given source indexes. Keys are the original values, and a string
// feature gets the number as text so that the result keeps the string storage.
void ADPSupervisedMergeTransformation::MapTo(const std::vector<int>& indexes, int k) {
    for (int index : indexes) {
        if (fString) fStringMap[fvStringCats[static_cast<size_t>(index)]] = NumberText(k);
        else fNumericMap[fvNumericCats[static_cast<size_t>(index)]] = k;
    }
}

// Numbers the surviving groups in fvGroups order, so untouched categories come before merged ones.
// With categories 0, 1, 2 and 0 and 1 merged, category 2 becomes 0 while categories 0 and 1 become
// 1.
AkStatus ADPNominalSMergeTrans::GenerateNewCategories() {
    std::vector<CategoryInfo*> categories;
    for (const auto& g : fvGroups) {
        if (g->active) categories.push_back(g.get());
    }
    std::vector<std::vector<int>> members;
    // These are copies, so adding the empty categories further down changes the mapping but not
    // the groups themselves.
    for (const CategoryInfo* c : categories) members.push_back(c->members);
    // Totals the cases per new category. It captures members by reference, so a second call sees
    // the lists after they have grown.
    const auto counts = [this, &members](std::vector<long long>& out) {
        out.clear();
        for (const auto& list : members) {
            long long total = 0;
            for (int index : list) {
                long long count = 0;
                if (!CountOf(index, count)) return false;
                total += count;
            }
            out.push_back(total);
        }
        return true;
    };
    if (!counts(fvNewCounts)) return Status::Error(Status::kComputationFailed);
    if (!fvEmpty.empty() && !members.empty()) {
        // The empty categories join the least frequent new category, the one with the smallest
        // member on ties.
        std::vector<std::pair<int, long long>> order;
        for (size_t k = 0; k < fvNewCounts.size(); ++k) order.emplace_back(static_cast<int>(k), fvNewCounts[k]);
        std::stable_sort(order.begin(), order.end(), categoriesCompareForLongLong);
        int chosen = order.front().first;
        // The list is sorted by count, so ties for the minimum stand at the front. Counts {5, 3,
        // 3} give the order 1, 2, 0: categories 1 and 2 are compared by smallest member and the
        // loop breaks at 0.
        for (const auto& [k, count] : order) {
            if (count != order.front().second) break;
            if (categories[static_cast<size_t>(k)]->smallest < categories[static_cast<size_t>(chosen)]->smallest) chosen = k;
        }
        members[static_cast<size_t>(chosen)].insert(members[static_cast<size_t>(chosen)].end(), fvEmpty.begin(), fvEmpty.end());
        // Counted again because a category empty in the bivariate statistics can still have cases
        // in the univariate ones, from which these totals come.
        if (!counts(fvNewCounts)) return Status::Error(Status::kComputationFailed);
    }
    fvNewPositions.clear();
    for (size_t k = 0; k < categories.size(); ++k) {
        fvNewPositions.push_back(categories[k]->position);
        MapTo(members[k], static_cast<int>(k));
    }
    return AkStatus();
}

// Numbers the surviving blocks along the scale and lets each empty category fall into a block by
// its place there, instead of sending them all to one category as the nominal version does.
AkStatus ADPOrdinalSMergeTrans::GenerateNewCategories() {
    std::vector<int> blocks = GenerateCandidateCategories();
    if (blocks.empty()) return AkStatus();
    std::vector<int> largest;
    for (int position : blocks) largest.push_back(fvGroups[static_cast<size_t>(position)]->largest);
    const size_t K = blocks.size();
    // Each source category goes to the first block whose largest category is not below it.
    for (size_t v = 0; v < NumberOfSourceCats(); ++v) {
        size_t k = 0;
        while (k < K && (fString ? fvStringCats[static_cast<size_t>(largest[k])] < fvStringCats[v]
                                 : fvNumericCats[static_cast<size_t>(largest[k])] < fvNumericCats[v]))
            ++k;
        // Values above the last block's largest run off the end and are clamped into it. With
        // values 1 to 5 and blocks ending at 2 and 4, value 3 goes to block 1, and value 5 reaches
        // k = 2 and is also put in block 1.
        MapTo({static_cast<int>(v)}, static_cast<int>(std::min(k, K - 1)));
    }
    fvNewCounts.assign(K, 0);
    int from = 0;
    for (size_t k = 0; k < K; ++k) {
        // The count ranges must match the mapping above, so the last block extends to the final
        // source category. In the same example the index ranges are 0 to 1 and 2 to 4.
        const int to = k + 1 == K ? static_cast<int>(fSourceCount) - 1 : largest[k];
        for (int index = from; index <= to && index < static_cast<int>(NumberOfSourceCats()); ++index) {
            long long count = 0;
            if (!CountOf(index, count)) return Status::Error(Status::kComputationFailed);
            fvNewCounts[k] += count;
        }
        from = to + 1;
    }
    fvNewPositions = blocks;
    return AkStatus();
}

// Used when fewer than two categories have cases and there is nothing to test. All source
// categories, empty ones included, map to 0.
void ADPSupervisedMergeTransformation::MergeAllCategoriesIntoOne() {
    std::vector<int> all;
    for (size_t v = 0; v < NumberOfSourceCats(); ++v) all.push_back(static_cast<int>(v));
    MapTo(all, 0);
    long long total = 0;
    // GetOriginalCatsInfo fills only one of the two maps, so adding both gives the total whatever
    // the storage.
    for (const auto& entry : fStringCounts) total += entry.second;
    for (const auto& entry : fNumericCounts) total += entry.second;
    fvNewCounts = {total};
    // With no positions listed, the derived field's summary against the target gets no rows.
    fvNewPositions.clear();
}

// Runs the whole merge for one feature. The order of the first three calls matters, since each one
// reads what the previous one stored.
AkStatus ADPSupervisedMergeTransformation::DoTransformation() {
    AkStatus status = GetOriginalCatsInfo();
    if (status.IsError()) return status;
    ExclCatWithZeroCase();
    InitializeBeforeMerge();
    if (fvGroups.size() < 2) {
        MergeAllCategoriesIntoOne();
        fMerged = true;
        return TransformForSupervisedMerge();
    }
    const double level = fFields.GetSettings().GetSupervisedMergePvalue();
    while (true) {
        const std::vector<int> candidates = GenerateCandidateCategories();
        // Each merge replaces two active groups by one, so the candidate count drops every round
        // and the loop must end here if the p-value test does not stop it first.
        if (candidates.size() < 2) break;
        MakeCategoriesPair(candidates);
        int i = -1;
        int j = -1;
        double best = -1.0;
        status = GetCatPairWithLargestPValue(i, j, best);
        if (status.IsError()) return status;
        // Recorded before the test, so the last entry can be the p-value that stopped the merging.
        fvBestPValues.push_back(best);
        // A p-value equal to the level stops as well: at a level of 0.05, 0.30 merges and 0.05
        // does not.
        if (!(best > level)) break;
        status = MergeTwoCategories(i, j);
        if (status.IsError()) return status;
    }
    const size_t active = GenerateCandidateCategories().size();
    // Compared with the univariate number of categories, so empty categories included in that
    // number make this true even when no pair was joined. If nothing was reduced, no field is
    // added and the feature stays as it is.
    fMerged = active < fSourceCount;
    if (!fMerged) return AkStatus();
    status = GenerateNewCategories();
    if (status.IsError()) return status;
    return TransformForSupervisedMerge();
}

// Adds the derived field, then fills its mapping rule, its univariate statistics and its summary
// against the target from the groups. It reads fvNewCounts and fvNewPositions, so the new
// categories must already be generated.
AkStatus ADPSupervisedMergeTransformation::TransformForSupervisedMerge() {
    const ADPSettings& s = fFields.GetSettings();
    const bool ordinal = fpFeature->IsOrdinalCatVariable();
    const int added = fFields.AddVar(fpFeature->GetVariableName() + (ordinal ? s.GetSuffixMergeOrdinalHasTarget() : s.GetSuffixMergeNominalHasTarget()),
                                     fpFeature->GetVariableLabel(), fpFeature->GetMeasureLevel(), false, fpFeature->GetVariableStorage(),
                                     fOperation);
    if (added < 0) return fFields.GetStatus();
    ADPVariableHandleInfo* derived = fFields.GetVar(added);
    fpFeature->ExcludeThisVariable(fOperation, true);
    derived->GetTransformRule()->AddFieldRef(fpFeature->GetVariableName(), fFeatureIndex);
    ADPStatistics* univariate = derived->GetUnivariateStatistics();
    if (univariate == nullptr) return Status::Error(Status::kWrongClass);
    // Starts from the source feature's statistics; the category counts, and for numeric storage
    // the range, are replaced further down.
    AkStatus status = univariate->SetStatisticInfo(fpFeature->GetUnivariateStatistics());
    if (status.IsError()) return status;
    status = derived->CreateBivariateStatistics(added, fTargetIndex, fpTarget);
    if (status.IsError()) return status;
    auto* rule = dynamic_cast<ADPSupervisedMergeMappingRule*>(derived->GetTransformRule());
    if (rule == nullptr) return Status::Error(Status::kWrongClass);
    // The cast yields null unless the source feature itself came from a reorder rule. In that case
    // the rule's ordered values are handed to the mapping rule as well.
    const auto* reorder = dynamic_cast<const ADPReorderFunctionRule*>(fpFeature->GetTransformRule());
    const bool text = fpFeature->GetVariableStorage() == IAkVariable::StringStorage;
    if (text) {
        rule->SetMapInfos(fStringMap);
        if (reorder != nullptr) rule->SetOrderedValue(reorder->GetOrderedStringValues());
    } else {
        rule->SetMapInfos(fNumericMap);
        if (reorder != nullptr) rule->SetOrderedValue(reorder->GetOrderedDoubleValues());
    }
    // The new categories and their counts.
    const size_t K = fvNewCounts.size();
    if (text) {
        auto* cats = dynamic_cast<ADPUnivarStringCat*>(univariate);
        if (cats == nullptr) return Status::Error(Status::kWrongClass);
        std::map<std::string, long long> counts;
        for (size_t k = 0; k < K; ++k) counts[std::to_string(k)] = fvNewCounts[k];
        cats->SetNumberOfEachCat(counts);
    } else {
        auto* cats = dynamic_cast<ADPUnivarNumericCat*>(univariate);
        if (cats == nullptr) return Status::Error(Status::kWrongClass);
        std::map<double, long long> counts;
        for (size_t k = 0; k < K; ++k) counts[static_cast<double>(k)] = fvNewCounts[k];
        cats->SetNumberOfEachCat(counts);
        cats->SetMin(0);
        // K categories are numbered 0 to K - 1, so three of them give a range of 0 to 2.
        cats->SetMax(static_cast<double>(K) - 1);
    }
    // The median and the mode are those of the new categories.
    status = univariate->CollectStatisticInfo();
    if (status.IsError()) return status;
    // The summaries against the target, one per new category position.
    std::vector<std::string> textCats;
    std::vector<double> numericCats;
    for (size_t k = 0; k < fvNewPositions.size(); ++k) {
        textCats.push_back(std::to_string(k));
        numericCats.push_back(static_cast<double>(k));
    }
    if (fpContTarget != nullptr) {
        auto* bivariate = dynamic_cast<ADPBivarContTargetCat*>(derived->GetBivariateStatistics());
        if (bivariate == nullptr) return Status::Error(Status::kWrongClass);
        ADPBivarInfoContCat info;
        if (text) info.SetCatVariableValue(textCats);
        else info.SetCatVariableValue(numericCats);
        double valid = 0.0;
        for (size_t k = 0; k < fvNewPositions.size(); ++k) {
            // Here k is the row in the new table and fvNewPositions[k] the group that supplies it;
            // the two differ once a merge has happened.
            const auto* group = dynamic_cast<const CategoryInfoContTarget*>(fvGroups[static_cast<size_t>(fvNewPositions[k])].get());
            if (group == nullptr) return Status::Error(Status::kWrongClass);
            info.SetMMNWInfo(static_cast<unsigned long>(k), group->info);
            valid += group->info.N;
        }
        info.SetNumberOfValid(valid);
        bivariate->SetStatisticsInfo(info);
    } else if (fpCatTarget != nullptr) {
        auto* bivariate = dynamic_cast<ADPBivarCatTargetCat*>(derived->GetBivariateStatistics());
        if (bivariate == nullptr) return Status::Error(Status::kWrongClass);
        const ADPBivarInfoCatCat& source = fpCatTarget->GetStatisticsInfo();
        ADPBivarInfoCatCat info;
        if (text) info.SetCatVariableValue(textCats, false);
        else info.SetCatVariableValue(numericCats, false);
        if (source.IsStringCatTarget()) info.SetCatVariableValue(source.GetStringTargetCats(), true);
        else info.SetCatVariableValue(source.GetNumericTargetCats(), true);
        double valid = 0.0;
        for (size_t k = 0; k < fvNewPositions.size(); ++k) {
            const auto* group = dynamic_cast<const CategoryInfoCatTarget*>(fvGroups[static_cast<size_t>(fvNewPositions[k])].get());
            if (group == nullptr) return Status::Error(Status::kWrongClass);
            // The cells pooled during merging are reused as they are. Categories that were
            // excluded as empty had no cases to contribute to them.
            info.SetNIJ(static_cast<unsigned long>(k), group->nij);
            info.SetWIJ(static_cast<unsigned long>(k), group->wij);
            valid += Sum(group->nij);
        }
        info.SetNumberOfValid(valid);
        bivariate->SetStatisticsInfo(info);
    } else {
        return Status::Error(Status::kMissingItem);
    }
    return AkStatus();
}

// ---- handler --------------------------------------------------------------------------------

ADPSupervisedMergeHandler::ADPSupervisedMergeHandler(const ADPOperationInfo& operation, AkADP_8_0_0::ADPVariableHandleList& fields,
                                                     AkADP_8_0_0::ADPWarning* warnings)
    : ADPOperationHandler(operation, fields, warnings) {
    // The target index is looked up only when supervised merging is switched on. At most one
    // warning is added, the missing target taking precedence over the missing categorical
    // features.
    if (!Settings().IsSupervisedMerge()) return;
    fTargetIndex = fFields.GetValidTargetVarIndex();
    if (fTargetIndex == -1) AddWarning(Status::kNoTargetForMerging);
    else if (fFields.GetValidCatFeatureIndex().empty()) AddWarning(Status::kNoCatFeatureForMerging);
}

bool ADPSupervisedMergeHandler::IsSupportOperationInSetting(const ADPSettings& settings) const { return settings.IsSupervisedMerge(); }

// The target cannot be merged against itself, and a scale field has no categories to join.
bool ADPSupervisedMergeHandler::CanTransformed(const ADPVariableHandleInfo* field) const {
    return ADPOperationHandler::CanTransformed(field) && !field->IsTargetVariable() && !field->IsScaleVariable();
}

AkStatus ADPSupervisedMergeHandler::DoTransformationForVariable(ADPVariableHandleInfo* field, int index) {
    if (!field->IsCategoricalVariable()) return AkStatus();
    // The previous field's merge object is released first, and the new one stays in fpMerge after
    // the call until another categorical field is handled.
    fpMerge.reset();
    const ADPVariableHandleInfo* target = fFields.GetVar(fTargetIndex);
    if (field->IsNominalCatVariable())
        fpMerge = std::make_unique<ADPNominalSMergeTrans>(field, index, target, fTargetIndex, fFields, fOperation);
    else if (field->IsOrdinalCatVariable())
        fpMerge = std::make_unique<ADPOrdinalSMergeTrans>(field, index, target, fTargetIndex, fFields, fOperation);
    else
        return AkStatus();
    // A null field or target turns into an error status inside this call, before any statistics
    // are read.
    return fpMerge->DoTransformation();
}

} // namespace ADPTransformation_8_0_0
