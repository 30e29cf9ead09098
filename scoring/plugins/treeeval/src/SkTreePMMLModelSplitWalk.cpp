// The split walk of an old-format tree: each node's split variables (the primary split, then
// its surrogates) map the record's value to a child; a node where none decides follows its
// biggest child (or, in C5 mode, spreads the record over all children).
#include "treeeval/SkTreePMMLModel.h"

#include "TreeModelParts.h"

#include "treeeval/TreeClsResult.h"
#include "treeeval/TreeRegResult.h"

#include "pmmlcore/ScoreSplitVar.h"

#include <cmath>

namespace AkVelmoraScore_820 {

// Tries the node's splits in order and returns the first child index that is not negative. On
// success decidingSplit holds that split's position, 0 for the primary split and higher for a
// surrogate. A return of -1 means that no split decided, or, with nullAnswer set, that the record
// must get a null answer. Neither output is written otherwise, so the caller initializes both.
int SkTreePMMLModel::SplitChildIndex(const TreeNode* node, const ScoreCaseRecord* record,
                                     const ScoreCaseRecord* derived, int& decidingSplit, bool& nullAnswer) const {
    const std::vector<ScoreSplitVar*>& splits = node->GetSplitVar();
    for (size_t s = 0; s < splits.size(); ++s) {
        const ScoreSplitVar* split = splits[s];
        if (split == nullptr) continue;
        const ScoreDictVar* var = split->GetSplitVar();
        const ScoreValue* value = var != nullptr ? TreeParts::FindValue(*var, record, derived) : nullptr;
        int child = -1;
        // In these modes the value, even a null one, goes straight to the split without the checks
        // for missing values and without GetMissvalMap().
        if (fPredictionOnly || fMultiTree || var == nullptr) {
            child = split->GetSplitChildIndex(value);
        } else if (value == nullptr) {
            child = split->GetMissvalMap();
        } else if (var->GetMLevel() == ScoreDictVar::NOMINAL ? !var->IsValidValue(value) : var->IsMissingValue(value)) {
            // For a nominal field any value that is not valid counts as missing; for the other
            // levels only one that IsMissingValue reports. Both then use the split's child for
            // missing values.
            child = split->GetMissvalMap();
        } else {
            child = split->GetSplitChildIndex(value);
        }
        // An absent value ends the walk here even when GetMissvalMap() supplied a child, and no
        // later surrogate is tried.
        if (fNullHandling && !fMultiTree && (value == nullptr || child < 0)) {
            nullAnswer = true;
            return -1;
        }
        if (child >= 0) {
            decidingSplit = static_cast<int>(s);
            return child;
        }
    }
    return -1;
}

// Walks down until a leaf is reached or no child can be followed. steps counts the nodes left by a
// surrogate or by the biggest child, and OldTreeAnswer lowers the confidence for them.
AkScore::AkStatus SkTreePMMLModel::GetOldTreeScore(TreeNode* node, const ScoreCaseRecord* record,
                                                   ScoreResult*& result, const ScoreCaseRecord* derived) {
    if (node == nullptr) return NullAnswer(result, true);
    int steps = 0;
    while (!node->IsLeaf()) {
        int decidingSplit = -1;
        bool nullAnswer = false;
        const int child = SplitChildIndex(node, record, derived, decidingSplit, nullAnswer);
        if (nullAnswer) return NullAnswer(result, false);
        TreeNode* next = nullptr;
        if (child >= 0) {
            // One node decided by split 1 and another left through its biggest child give steps =
            // 2, so kSurrogateFactor is applied twice. A primary split costs nothing.
            if (decidingSplit > 0) ++steps;
            next = node->GetChildAt(child);
        } else {
            if (fCFive) {
                AkScore::AkStatus status;
                // The distribution starts at the current node, not at the root, and its confidence
                // is not reduced by the steps counted so far.
                C5Distribution(node, record, result, true, status, 0);
                return status;
            }
            const ScoreNodeStats* stats = node->GetNodeStats();
            next = stats != nullptr ? node->GetChildAt(stats->GetBiggestChild()) : nullptr;
            if (next != nullptr) ++steps;
        }
        // No child to follow (no biggest child, or a branch without a child): the node's own
        // answer.
        if (next == nullptr) break;
        node = next;
    }
    return OldTreeAnswer(node, result, steps);
}

// Copies the reached node's statistics into result. A regression answer ignores steps; a
// classification answer uses them to scale its confidence.
AkScore::AkStatus SkTreePMMLModel::OldTreeAnswer(TreeNode* leaf, ScoreResult*& result, int steps) {
    if (!IsClassification()) {
        auto* answer = dynamic_cast<TreeRegResult*>(result);
        const TreeRegResult* stats = TreeParts::RegStats(leaf);
        if (answer == nullptr || stats == nullptr) return NullAnswer(result, true);
        answer->SetPrediction(stats->GetPrediction());
        answer->SetStdDev(stats->GetStdDev());
        answer->SetNodeID(stats->GetNodeID());
        return AkScore::AkStatus();
    }
    auto* answer = dynamic_cast<TreeClsResult*>(result);
    TreeClsResult* stats = TreeParts::ClsStats(leaf);
    if (answer == nullptr || stats == nullptr) return NullAnswer(result, true);
    answer->RemoveValuePercent();
    // An empty leaf answers with its parent's statistics.
    if (stats->GetConfidence() == 0.0 && stats->GetTotalRecord() == 0.0 && leaf->GetParent() != nullptr) {
        // Replacing stats switches the prediction, confidence, node ID and percentages below to
        // the parent together, so the answer stays consistent.
        if (TreeClsResult* parent = TreeParts::ClsStats(leaf->GetParent())) stats = parent;
    }
    double confidence = stats->GetConfidence();
    ScoreValue* prediction = stats->GetPrediction();
    if (!fMisclassificationCost.empty()) {
        stats->ComputeAllConfidences();
        const int cheapest = ComputeMisclassificationScore(stats->AllConfidences());
        if (cheapest < 0) return NullAnswer(result, true);
        // With costs set, the prediction and its confidence both move to the cheapest class, which
        // need not be the one stored at the node.
        confidence = stats->AllConfidences()[static_cast<size_t>(cheapest)];
        prediction = fCategories[static_cast<size_t>(cheapest)];
    }
    answer->SetPrediction(prediction);
    // With steps = 0 the power is 1 and the confidence is unchanged.
    answer->SetConfidence(confidence * std::pow(kSurrogateFactor, steps));
    if (!fMultiTree) answer->SetNodeID(stats->GetNodeID());
    if (!fPredictionOnly && !fMultiTree) {
        for (const ScoreClsResult::ValuePercent& pair : stats->GetAllValuePercent()) {
            answer->AddValuePercent(pair.first, pair.second);
        }
    }
    return AkScore::AkStatus();
}

} // namespace AkVelmoraScore_820
