/*
 * Keeps a classification outcome: a prediction, percent and record-count pairs by category, and
 * the Laplace confidences derived from them. The confidence computations read the percents
 * together with fTotalRecord, so both must be filled first. fOwnsValues decides for the prediction
 * and the pair values alike whether they are deleted here.
 */
#include "treeeval/TreeClsResult.h"

#include "TreeModelParts.h"

#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"

namespace AkVelmoraScore_820 {

namespace {

// The identifier of a node or default child that has none.
const char* const kNoNodeID = "-1";
// A rule's Laplace confidence counts two classes: the rule's own and all others.
constexpr double kRuleClasses = 2.0;

// Compares by value, not by pointer, and the first match wins over later duplicates. The -1 tells
// an unlisted category from one listed with 0.
double FirstEqual(const std::vector<ScoreClsResult::ValuePercent>& pairs, const ScoreValue* value) {
    if (value == nullptr) return -1.0;
    for (const ScoreClsResult::ValuePercent& pair : pairs) {
        if (pair.first != nullptr && *pair.first == *value) return pair.second;
    }
    return -1.0;
}

} // namespace

TreeClsResult::TreeClsResult(const ScoreDictVar* target)
    : fTarget(target), fNodeID(kNoNodeID) {}

TreeClsResult::~TreeClsResult() {
    // Owned values must be separate objects: a pointer held both as prediction and in a pair would
    // be deleted twice.
    if (!fOwnsValues) return;
    delete fPrediction;
    Lists* lists = fLists.IfMade();
    if (lists == nullptr) return;
    for (ValuePercent& pair : lists->percents) delete pair.first;
    for (ValuePercent& pair : lists->recordCounts) delete pair.first;
}

void TreeClsResult::SetPrediction(ScoreValue* value) {
    // Setting the pointer already held must not free it.
    if (fOwnsValues && value != fPrediction) delete fPrediction;
    fPrediction = value;
}

bool TreeClsResult::AddValuePercent(ScoreValue* value, double percent) {
    fLists.Own().percents.emplace_back(value, percent);
    return true;
}

double TreeClsResult::GetPercent(const ScoreValue* value) const { return FirstEqual(fLists.Get().percents, value); }

double TreeClsResult::GetPercent(const ScoreValue* value, size_t hint) const {
    const std::vector<ValuePercent>& pairs = fLists.Get().percents;
    const std::ptrdiff_t i = FindPercentPair(pairs, value, hint);
    return i < 0 ? -1.0 : pairs[static_cast<size_t>(i)].second;
}

bool TreeClsResult::AddRecordCount(ScoreValue* value, double count) {
    fLists.Own().recordCounts.emplace_back(value, count);
    return true;
}

double TreeClsResult::GetRecordCount(const ScoreValue* value) const { return FirstEqual(fLists.Get().recordCounts, value); }

// Drops the percents alone; the prediction, the record counts and confidences already computed
// stay.
void TreeClsResult::RemoveValuePercent() {
    Lists* lists = fLists.IfMade();
    if (lists == nullptr) return;
    if (fOwnsValues) {
        for (ValuePercent& pair : lists->percents) delete pair.first;
    }
    lists->percents.clear();
}

void TreeClsResult::SetDefaultChild(const std::string& id) { TreeParts::HoldID(fpDefaultChild, id); }

const std::string& TreeClsResult::GetDefaultChild() const { return TreeParts::HeldID(fpDefaultChild); }

bool TreeClsResult::operator==(const ScoreNodeStats& other) const { return fNodeID == other.GetNodeID(); }

double TreeClsResult::Laplace(double count, double total, double classes) {
    // An unlisted category arrives here as -1 times the total, so the guard gives it 0. For 7 of
    // 10 records and 2 classes the result is 8 / 12.
    return count > 0.0 ? (count + 1.0) / (total + classes) : 0.0;
}

void TreeClsResult::ComputeConfidence() {
    const double count = GetPercent(fPrediction) * fTotalRecord;
    // Counts the listed pairs, whereas ComputeAllConfidences counts the target's categories: 4
    // records, all of a single listed B, give 5 / 5 here but 5 / 6 there if the target has A and
    // B.
    const double classes = fRuleSet ? kRuleClasses : static_cast<double>(fLists.Get().percents.size());
    fConfidence = Laplace(count, fTotalRecord, classes);
}

void TreeClsResult::ComputeAllConfidences() {
    const ScoreValueLabelSet* labels = fTarget != nullptr ? fTarget->GetValueLabels() : nullptr;
    if (labels == nullptr) return;
    const std::vector<ScoreValueLabel*>& categories = labels->GetAllValueLabels();
    std::vector<double>& allConfidences = fLists.Own().allConfidences;
    // Entry k belongs to the target's category k, not to the k-th percent pair.
    allConfidences.resize(categories.size());
    const double classes = fRuleSet ? kRuleClasses : static_cast<double>(categories.size());
    for (size_t k = 0; k < categories.size(); ++k) {
        const ScoreValue* category = categories[k] != nullptr ? categories[k]->GetValue() : nullptr;
        allConfidences[k] = Laplace(GetPercent(category, k) * fTotalRecord, fTotalRecord, classes);
    }
}

} // namespace AkVelmoraScore_820
