/*
 * Reads node statistics by kind, finds field values in the case or derived record, and prepares a
 * tree before scoring. PrepareTree relies on ClsStats to pick out the classification nodes, whose
 * percents and totals must be set by then.
 */
#include "TreeModelParts.h"

#include "treeeval/TreeClsNodeStats.h"
#include "treeeval/TreeRegNodeStats.h"

#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/SharedFieldValues.h"

#include <algorithm>

namespace AkVelmoraScore_820 {
namespace TreeParts {

const std::string& NoNodeID() {
    static const std::string noNode("-1");
    return noNode;
}

void HoldID(std::unique_ptr<std::string>& held, const std::string& id) {
    // Once a string is held, "-1" is written into it as well, so a later reset still reads back as
    // no node.
    if (held != nullptr) {
        *held = id;
    } else if (id != NoNodeID()) {
        held = std::make_unique<std::string>(id);
    }
}

const std::string& HeldID(const std::unique_ptr<std::string>& held) { return held != nullptr ? *held : NoNodeID(); }

TreeClsResult* ClsStats(const TreeNode* node) {
    return node != nullptr ? CastTo<TreeClsResult, TreeClsNodeStats>(node->GetNodeStats()) : nullptr;
}

TreeRegResult* RegStats(const TreeNode* node) {
    return node != nullptr ? CastTo<TreeRegResult, TreeRegNodeStats>(node->GetNodeStats()) : nullptr;
}

ScoreValue* PredictionOf(const TreeNode* node) {
    const auto* stats = node != nullptr ? dynamic_cast<const ScoreResult*>(node->GetNodeStats()) : nullptr;
    return stats != nullptr ? stats->GetPrediction() : nullptr;
}

const ScoreValue* FindValue(const ScoreDictVar& var, const ScoreCaseRecord* record, const ScoreCaseRecord* derived) {
    // The slot index counts within the variable's own record: slot 0 may be x in the case record
    // and d in the derived one. Without a derived record, a derived field is looked up in the case
    // record.
    const ScoreCaseRecord* source = derived != nullptr && var.IsDerivedVariable() ? derived : record;
    // The name is read only where the record has no slots or the slot fails: most records
    // are read by slot alone.
    return source != nullptr ? SharedFieldValues::Find(*source, var.GetName(), var.GetValueIndex()) : nullptr;
}

void PrepareTree(TreeNode* node, size_t depth, size_t& height, size_t& pairs) {
    if (node == nullptr) return;
    // Both maxima are only raised, so the caller sets their start values and may carry them across
    // several trees. A root at depth 0 with two leaves gives height 1.
    height = std::max(height, depth);
    if (TreeClsResult* stats = ClsStats(node)) {
        stats->ComputeAllConfidences();
        pairs = std::max(pairs, stats->GetAllValuePercent().size());
    }
    for (int i = 0; i < node->GetChildCount(); ++i) PrepareTree(node->GetChildAt(i), depth + 1, height, pairs);
}

} // namespace TreeParts
} // namespace AkVelmoraScore_820
