// Rule-set scoring, voting of several trees and the C5 distribution.
#include "treeeval/SkTreePMMLModel.h"

#include "TreeModelParts.h"

#include "treeeval/TreeClsResult.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScorePredicate.h"

#include <algorithm>

namespace AkVelmoraScore_820 {

// Treats the root's children as a flat list of rules, rule i pairing predicate i with child i. In
// kRuleSetFirstHit mode the first rule that holds answers alone; otherwise each counted rule adds
// its confidence to its class in fvSums and one class is chosen from the sums. The result must
// already be a TreeClsResult, because the cast does not create one; a null root or another result
// type gives a null answer.
AkScore::AkStatus SkTreePMMLModel::GetRuleSetScore(TreeNode* root, const ScoreCaseRecord* record,
                                                   ScoreResult*& result, const ScoreCaseRecord* derived) {
    auto* answer = dynamic_cast<TreeClsResult*>(result);
    if (root == nullptr || answer == nullptr) return NullAnswer(result, true);
    // Rule i fires when the root's predicate i holds for the record (also through a
    // surrogate); a rule without a predicate never fires.
    EncodePredictors(record, derived);
    // fvSums is a member that WeightedConfidence and AggregateScore also fill, so sums left by an
    // earlier call must be cleared before the rules vote.
    std::fill(fvSums.begin(), fvSums.end(), 0.0);
    int fired = 0;
    const std::vector<ScorePredicate*>& predicates = root->GetPredicates();
    // The shorter list sets the limit so that i is valid in both: with 5 predicates and 4 children
    // only rules 0 to 3 are tried.
    const int rules = std::min(static_cast<int>(predicates.size()), root->GetChildCount());
    for (int i = 0; i < rules; ++i) {
        const ScorePredicate* predicate = predicates[static_cast<size_t>(i)];
        const TreeClsResult* rule = TreeParts::ClsStats(root->GetChildAt(i));
        if (predicate == nullptr || rule == nullptr) continue;
        // Reads the values EncodePredictors has just written, so the encoding must come first. An
        // unknown answer counts as not firing, the same as false.
        const int holds = predicate->Evaluate(fEncodedValues);
        if (holds != ScorePredicate::kPredTrue && holds != ScorePredicate::kPredSurrogateTrue) continue;
        if (fRuleSetMode == kRuleSetFirstHit) {
            answer->SetPrediction(rule->GetPrediction());
            answer->SetConfidence(rule->GetConfidence());
            if (!fMultiTree) answer->SetNodeID(rule->GetNodeID());
            return AkScore::AkStatus();
        }
        // A rule whose class is no category of the target has no vote and is not counted.
        const int category = GetIndexOf(rule->GetPrediction());
        if (category < 0 || static_cast<size_t>(category) >= fvSums.size()) continue;
        ++fired;
        fvSums[static_cast<size_t>(category)] += rule->GetConfidence();
    }
    // With no counted rule the default prediction answers; GetMultiTreeScore sets it to the
    // current tree's root prediction beforehand. Returning here also keeps fired from being zero
    // in the division below.
    if (fired == 0) {
        answer->SetPrediction(fDefaultPrediction);
        answer->SetConfidence(kNoRuleConfidence);
        return AkScore::AkStatus();
    }
    const int chosen = fMisclassificationCost.empty() ? ChooseCategory(fvSums, NumericValue::GetSysmisValue())
                                                      : ComputeMisclassificationScore(fvSums);
    if (chosen < 0) return NullAnswer(result, true);
    answer->SetPrediction(fCategories[static_cast<size_t>(chosen)]);
    // The sum is divided by the number of counted rules of all classes, not by those of the chosen
    // class. Rules A 0.9, A 0.7 and B 0.8 give sums 1.6 and 0.8 with fired = 3, so A answers with
    // 1.6 / 3, about 0.53.
    answer->SetConfidence(fvSums[static_cast<size_t>(chosen)] / fired);
    return AkScore::AkStatus();
}

// Scores the trees one after another into the same result object, reading prediction and
// confidence back before the next tree overwrites them. Each usable answer adds its confidence to
// its class in fvTreeVotes, and the final class is chosen from those votes. The first tree that
// returns a failed status ends the whole scoring with that status.
AkScore::AkStatus SkTreePMMLModel::GetMultiTreeScore(const ScoreCaseRecord* record, ScoreResult*& result,
                                                     const ScoreCaseRecord* derived) {
    std::fill(fvTreeVotes.begin(), fvTreeVotes.end(), 0.0);
    double total = 0.0;
    const size_t trees = fMultipleNodes.size() + 1;
    for (size_t t = 0; t < trees; ++t) {
        // Tree 0 is fRoot and tree t is fMultipleNodes[t - 1], which is why the count above is the
        // list size plus one.
        TreeNode* root = t == 0 ? fRoot : fMultipleNodes[t - 1];
        AkScore::AkStatus status;
        if (fRuleSetMode == kNotRuleSet) {
            status = GetTreeScore(root, record, result, derived);
        } else {
            // GetRuleSetScore reads this member when no rule fires, so it must be set before the
            // call. It is not restored: after the loop it holds the last scored tree's root
            // prediction.
            fDefaultPrediction = TreeParts::PredictionOf(root);
            status = GetRuleSetScore(root, record, result, derived);
        }
        if (!status.IsOK()) return status;
        // A tree whose answer is no category, or has no confidence, has no vote and is not
        // counted.
        const int category = GetIndexOf(result->GetPrediction());
        const double confidence = result->GetConfidence();
        if (category < 0 || static_cast<size_t>(category) >= fvTreeVotes.size() ||
            NumericValue::IsSystemMissingValue(confidence)) {
            continue;
        }
        total += confidence;
        fvTreeVotes[static_cast<size_t>(category)] += confidence;
    }
    // Covers both the case where no tree had a vote and the case where the votes were all zero, so
    // the share below never divides by zero.
    if (total <= 0.0) return NullAnswer(result, true);
    const int chosen = fMisclassificationCost.empty() ? ChooseCategory(fvTreeVotes, NumericValue::GetSysmisValue())
                                                      : ComputeMisclassificationScore(fvTreeVotes);
    if (chosen < 0) return NullAnswer(result, true);
    result->SetPrediction(fCategories[static_cast<size_t>(chosen)]);
    // The confidence is the chosen class's share of all counted votes. Trees answering A 0.8, B
    // 0.6 and A 0.4 give total 1.8 and 1.2 for A, so A answers with about 0.67.
    result->SetConfidence(fvTreeVotes[static_cast<size_t>(chosen)] / total);
    return AkScore::AkStatus();
}

// Starts C5Distribution at depth 0 and returns a copy, so the caller's vector stays intact when
// the next record reuses the buffer.
std::vector<double> SkTreePMMLModel::GetChildIndexForC5(TreeNode* node, const ScoreCaseRecord* record,
                                                        ScoreResult* result, bool setResult,
                                                        AkScore::AkStatus& status) {
    return C5Distribution(node, record, result, setResult, status, 0);
}

// Builds the class distribution of a node whose predicates could not choose a child. It walks down
// each branch separately and adds what it finds, weighted by the branch's share of the node's
// records; a walk that gets stuck lower down calls this method again with depth + 1. The returned
// reference points into fvC5Distributions, so it is valid only until that buffer is refilled or
// the list grows.
const std::vector<double>& SkTreePMMLModel::C5Distribution(TreeNode* node, const ScoreCaseRecord* record,
                                                           ScoreResult* result, bool setResult,
                                                           AkScore::AkStatus& status, size_t depth) {
    // One buffer per depth, sized on the first record for the deepest tree; a nested call may
    // grow the list, so the buffer is looked up again after it.
    if (fvC5Distributions.size() <= depth) fvC5Distributions.resize(depth + 1);
    fvC5Distributions[depth].assign(fCategories.size(), 0.0);
    // A status that has already failed, or a null node, yields an all-zero distribution of the
    // normal length.
    if (!status.IsOK() || node == nullptr) return fvC5Distributions[depth];
    auto* answer = dynamic_cast<TreeClsResult*>(result);
    const TreeClsResult* stats = TreeParts::ClsStats(node);
    const double total = stats != nullptr ? stats->GetTotalRecord() : 0.0;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        TreeNode* branch = node->GetChildAt(i);
        const TreeClsResult* branchStats = TreeParts::ClsStats(branch);
        if (branch == nullptr || branchStats == nullptr) continue;
        // A node without records gives its children no weight.
        const double weight = total > 0.0 ? branchStats->GetTotalRecord() / total : 0.0;
        TreeNode* at = branch;
        while (true) {
            if (at->IsLeaf()) {
                if (answer != nullptr) answer->RemoveValuePercent();
                TreeClsResult* leaf = TreeParts::ClsStats(at);
                if (leaf == nullptr) break;
                // Must run before AllConfidences() is read, as in the other places that use these
                // values.
                leaf->ComputeAllConfidences();
                const std::vector<double>& confidences = leaf->AllConfidences();
                std::vector<double>& distribution = fvC5Distributions[depth];
                for (size_t k = 0; k < distribution.size() && k < confidences.size(); ++k) {
                    // With 100 records at the node and branches of 60 and 40 whose leaves hold
                    // {0.9, 0.1} and {0.2, 0.8}, the result is {0.6 * 0.9 + 0.4 * 0.2, 0.6 * 0.1 +
                    // 0.4 * 0.8} = {0.62, 0.38}.
                    distribution[k] += weight * confidences[k];
                }
                break;
            }
            const std::vector<ScorePredicate*>& predicates = at->GetPredicates();
            const int slots = std::min(static_cast<int>(predicates.size()), at->GetChildCount());
            TreeNode* next = nullptr;
            for (int j = 0; next == nullptr && j < slots; ++j) {
                const ScorePredicate* predicate = predicates[static_cast<size_t>(j)];
                if (predicate == nullptr) continue;
                const int holds = predicate->Evaluate(record, nullptr);
                if (holds == ScorePredicate::kPredTrue) {
                    next = at->GetChildAt(j);
                } else if (holds != ScorePredicate::kPredFalse && fNullHandling && !fMultiTree) {
                    // With null handling in a single tree, an answer that is neither true nor
                    // false stops the scoring and reports through status. In the other modes such
                    // a predicate is passed over like a false one, and a later slot may still be
                    // true.
                    status = NullAnswer(result, false);
                    return fvC5Distributions[depth];
                }
            }
            if (next != nullptr) {
                at = next;
                continue;
            }
            // The nested call gets setResult = false, so it fills only its own buffer and leaves
            // the choice of a class to the outer call. Its distribution is then scaled by this
            // branch's weight: {0.5, 0.5} under a weight of 0.4 adds 0.2 to both classes.
            C5Distribution(at, record, result, false, status, depth + 1);
            const std::vector<double>& deeper = fvC5Distributions[depth + 1];
            std::vector<double>& distribution = fvC5Distributions[depth];
            for (size_t k = 0; k < distribution.size() && k < deeper.size(); ++k) distribution[k] += weight * deeper[k];
            // A null answer found deeper down ends this level as well, before setResult could
            // overwrite it with a prediction.
            if (!status.IsOK()) return fvC5Distributions[depth];
            break;
        }
    }
    if (setResult) {
        const std::vector<double>& distribution = fvC5Distributions[depth];
        const int chosen = fMisclassificationCost.empty() ? ChooseCategory(distribution, NumericValue::GetSysmisValue())
                                                          : ComputeMisclassificationScore(distribution);
        if (chosen < 0) {
            status = NullAnswer(result, true);
        } else if (result != nullptr) {
            result->SetConfidence(distribution[static_cast<size_t>(chosen)]);
            result->SetPrediction(fCategories[static_cast<size_t>(chosen)]);
            // The answer blends several leaves, so no single node's ID belongs to it.
            if (auto* nodeStats = dynamic_cast<ScoreNodeStats*>(result)) nodeStats->SetNodeID(TreeParts::NoNodeID());
        }
    }
    return fvC5Distributions[depth];
}

} // namespace AkVelmoraScore_820
