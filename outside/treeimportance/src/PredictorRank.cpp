/*
 * Walks the tree once, sums the improvements per predictor in an ordered map, and turns the map
 * into the sorted list that GetPredictorImportance reads. The list is cleared first, so each call
 * replaces the previous ranking, and pointers handed out earlier become invalid.
 */
#include "treeimportance/PredictorRank.h"

#include "treecommon/TreeStatusCodes.h"
#include "treesettings/NodeImp.h"
#include "treesettings/SplitRuleImp.h"

#include <algorithm>
#include <map>
#include <memory>

namespace TreeOut_800 {

namespace {

double StatisticOrZero(const tree_800::SplitRuleImp& rule, tree_800::StatisticFlag flag) {
    double value = 0;
    return rule.GetStatistic(flag, &value) ? value : 0.0;
}

} // namespace

AkTree_800::AkStatus PredictorRank::ComputeVariableImportance(const tree_800::TreeAlgorithmBase& tree,
                                                              const CartPredictorImportanceSettings& settings) {
    fvRanked.clear();
    const tree_800::Node* root = tree.GetRoot();
    if (root == nullptr) return AkTree_800::AkStatus(AkTree_800::TreeStatusCodes::kNoTree, false);

    std::map<int, double> importance;
    tree_800::PrefixNodeIterator nodes(root);
    while (nodes.HasMore() == 0) {
        const tree_800::Node* node = nodes.Next();
        // Leaves may still hold competitors, but without children no split was applied, so they
        // add nothing.
        if (node == nullptr || node->GetNumChildren() == 0 || node->GetNumCompetitors() == 0) continue;
        // The rule is owned here and freed at the end of the loop step.
        const std::unique_ptr<tree_800::SplitRuleImp> primary(node->GetCompetitor(0));
        if (primary == nullptr) continue;
        const double improvement = StatisticOrZero(*primary, tree_800::kImprovement);
        // operator[] creates a missing entry at 0, which is how a predictor with no improvement
        // still gets ranked.
        importance[primary->GetPredictorIndex()] += improvement;
        for (unsigned s = 0; s < node->GetNumSurrogates(); ++s) {
            const std::unique_ptr<tree_800::SplitRuleImp> surrogate(node->GetSurrogate(s));
            if (surrogate == nullptr) continue;
            const double association = std::max(0.0, StatisticOrZero(*surrogate, tree_800::kAssociation));
            importance[surrogate->GetPredictorIndex()] += settings.GetSurrogateWeight() * association * improvement;
        }
    }
    for (const auto& entry : importance) fvRanked.emplace_back(entry.first, entry.second);
    // The map delivered the predictors by ascending index, and a stable sort keeps that order
    // among equal importances. A plain std::sort could shuffle ties.
    std::stable_sort(fvRanked.begin(), fvRanked.end(), [](const PredictorImportance& a, const PredictorImportance& b) {
        return a.GetImportance() > b.GetImportance();
    });
    return AkTree_800::AkStatus();
}

const PredictorImportance* PredictorRank::GetPredictorImportance(int i) const {
    if (i < 0 || i >= GetNumRanked()) return nullptr;
    return &fvRanked[static_cast<std::size_t>(i)];
}

} // namespace TreeOut_800
