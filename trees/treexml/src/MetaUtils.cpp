/*
 * Walks a grown tree from the root down and collects the codes its split rules mention. The entry
 * method sizes the sets, fills the target's set from the root's classes and starts a recursion
 * that hands the competitors and surrogates of a node to the rule step. After that first sizing
 * the sets are only added to, so the two helpers rely on a vector already sized for the same
 * metadata.
 */
#include "treexml/MetaUtils.h"

#include "treecommon/TreeStatusCodes.h"
#include "treesettings/AlgSettings.h"

#include <memory>

namespace TreeOut_800 {

AkTree_800::AkStatus MetaUtils::ExploreTree(const tree_800::TreeAlgorithmBase& tree, const mdt_800::ModelMetadata& meta,
                                            std::vector<std::set<double>>& codes) {
    codes.assign(meta.GetPredictors().size() + 1, std::set<double>());
    const tree_800::Node* root = tree.GetRoot();
    if (root == nullptr) return AkTree_800::AkStatus(AkTree_800::TreeStatusCodes::kInvalidArgument, false);
    // A root without class information leaves the last set, the target's, empty.
    if (const tree_800::ClsInfoImp* classes = root->GetClsInfo(tree_800::kLearningSample)) {
        for (int k = 0; k < classes->GetNumClasses(); ++k) codes.back().insert(k);
    }
    ExploreNode(*root, tree, codes);
    return AkTree_800::AkStatus();
}

void MetaUtils::ExploreNode(const tree_800::Node& node, const tree_800::TreeAlgorithmBase& tree,
                            std::vector<std::set<double>>& codes) {
    {
        // The inner block frees the settings object before the recursion below, so a deep tree
        // does not hold one for each level.
        const std::unique_ptr<tree_800::AlgSettings> settings(tree.GetAlgSettings());
        if (settings != nullptr) {
            const tree_800::CoreSettings& core = settings->GetCoreSettings();
            for (unsigned i = 0; i < node.GetNumCompetitors(); ++i) {
                const std::unique_ptr<tree_800::SplitRuleImp> rule(node.GetCompetitor(i));
                if (rule != nullptr) ExploreSplitRule(*rule, core, codes);
            }
            for (unsigned i = 0; i < node.GetNumSurrogates(); ++i) {
                const std::unique_ptr<tree_800::SplitRuleImp> rule(node.GetSurrogate(i));
                if (rule != nullptr) ExploreSplitRule(*rule, core, codes);
            }
        }
    }
    for (unsigned i = 0; i < node.GetNumChildren(); ++i) {
        if (const tree_800::Node* child = node.GetChild(i)) ExploreNode(*child, tree, codes);
    }
}

void MetaUtils::ExploreSplitRule(const tree_800::SplitRuleImp& rule, const tree_800::CoreSettings& core,
                                 std::vector<std::set<double>>& codes) {
    // With 3 predictors codes has 4 sets, so p may run from 0 to 2; p = 3 is turned away because
    // that set belongs to the target.
    const int p = rule.GetPredictorIndex();
    const tree_800::VariableSettings* predictor = core.GetPredictorSettings(p);
    // A rule on a predictor the metadata does not list has no set to add to.
    if (predictor == nullptr || p < 0 || static_cast<std::size_t>(p) + 1 >= codes.size()) return;
    const int level = predictor->GetMeasureLevel();
    if (level != global_800::kNominal && level != global_800::kOrdinal) return;
    std::set<double>& set = codes[static_cast<std::size_t>(p)];
    for (int c = 0; c < rule.GetNumChildren(); ++c) {
        const std::unique_ptr<tree_800::ValueSet> values(rule.GetMappedValues(c));
        if (level == global_800::kNominal) {
            if (const auto* categories = dynamic_cast<const tree_800::NValueSet*>(values.get())) {
                for (int code : categories->GetCodes()) set.insert(static_cast<double>(code));
            }
        } else if (const auto* interval = dynamic_cast<const tree_800::OValueSet*>(values.get())) {
            // Neighbouring children share a bound and the set keeps it once: up to 2, (2, 5] and
            // above 5 add just 2 and 5.
            if (interval->IsBoundedLeft()) set.insert(interval->GetLower());
            if (interval->IsBoundedRight()) set.insert(interval->GetUpper());
        }
    }
}

} // namespace TreeOut_800
