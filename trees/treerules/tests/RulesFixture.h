#ifndef TREERULES_TESTS_RULESFIXTURE_H
#define TREERULES_TESTS_RULESFIXTURE_H

// Small hand-built trees for the rule export tests, over the hand trees of testsupport.
#include "TreeFixture.h"

#include "treemeta/MapEncoder.h"
#include "treerules/RuleExportManager.h"
#include "treerules/RulesOutputAdapter.h"

#include <memory>
#include <string>
#include <vector>

namespace rulestest {

inline TreeOut_800::RuleExportOptions Options(int dialect, int detailLevel = 0, int update = 0) {
    TreeOut_800::RuleExportOptions o;
    o.dialect = dialect;
    o.detailLevel = detailLevel;
    o.updateStatements = update;
    return o;
}

// A nominal string field whose categories take the codes given.
inline mdt_800::Variable Nominal(const char* name, const std::vector<std::pair<const char*, int>>& categories,
                                 const mdt_800::MissingValues* missing = nullptr) {
    mdt_800::Variable v(name);
    v.SetMeasurementLevel(global_800::kNominal);
    v.SetStorageType(global_800::kStringStorage);
    mdt_800::MapEncoder map(missing);
    for (const auto& c : categories) map.AddMapping(mdt_800::Variant(c.first), c.second);
    v.SetEncoding(&map);
    return v;
}

inline tree_800::NodeImp* Leaf(unsigned id, double no, double yes) {
    auto* node = new tree_800::NodeImp();
    node->SetId(id);
    node->SetNodeSize(tree_800::kLearningSample, no + yes, no + yes);
    auto* info = new tree_800::ClsInfoImp(2);
    info->SetClassCount(0, no);
    info->SetClassCount(1, yes);
    info->SetPrediction(yes > no ? 1 : 0);
    node->SetClsInfo(tree_800::kLearningSample, info);
    return node;
}

// The tree of the region example: region 'N' 1, 'S' 2, 'E' 3 (no missing values); the root
// sends codes 1 and 2 to child 0 (node 1, the bigger, 30 'no' and 10 'yes') and code 3 to
// child 1 (node 2: 1 'no', 6 'yes'). Target "response": 'no' 0, 'yes' 1.
inline treetest::TreeFixture RegionTree() {
    treetest::TreeFixture f;
    mdt_800::Variable target = Nominal("response", {{"no", 0}, {"yes", 1}});
    f.meta = std::make_unique<mdt_800::ModelMetadata>(target);
    f.meta->AddPredictor(Nominal("region", {{"N", 1}, {"S", 2}, {"E", 3}}));
    auto root = std::unique_ptr<tree_800::NodeImp>(Leaf(0, 31, 16));
    auto* split = new tree_800::NSplitRule(0, 2);
    split->SetCatMapping(1, 0);
    split->SetCatMapping(2, 0);
    split->SetCatMapping(3, 1);
    root->AddCompetitor(split);
    root->AddChild(Leaf(1, 30, 10));
    root->AddChild(Leaf(2, 1, 6));
    f.tree = std::make_unique<treetest::HandTree>(std::move(root),
                                                  treetest::detail::SettingsOf<tree_800::CCartSettings>(*f.meta), true,
                                                  0, 0);
    return f;
}

// The region tree's split over another target: classification leaves predicting the target's
// codes 0 (node 1) and 1 (node 2), or regression leaves with means 1.5e9 (node 1) and 2.25
// (node 2).
inline treetest::TreeFixture RegionTreeFor(const mdt_800::Variable& target, bool classification) {
    treetest::TreeFixture f;
    f.meta = std::make_unique<mdt_800::ModelMetadata>(target);
    f.meta->AddPredictor(Nominal("region", {{"N", 1}, {"S", 2}, {"E", 3}}));
    const auto node = [&](unsigned id, double no, double yes, double mean) {
        tree_800::NodeImp* n = Leaf(id, no, yes);
        if (!classification) {
            n->SetClsInfo(tree_800::kLearningSample, nullptr);
            auto* reg = new tree_800::RegInfoImp();
            reg->SetMean(mean);
            n->SetRegInfo(tree_800::kLearningSample, reg);
        }
        return n;
    };
    auto root = std::unique_ptr<tree_800::NodeImp>(node(0, 31, 16, 2.0));
    auto* split = new tree_800::NSplitRule(0, 2);
    split->SetCatMapping(1, 0);
    split->SetCatMapping(2, 0);
    split->SetCatMapping(3, 1);
    root->AddCompetitor(split);
    root->AddChild(node(1, 30, 10, 1.5e9));
    root->AddChild(node(2, 1, 6, 2.25));
    f.tree = std::make_unique<treetest::HandTree>(std::move(root),
                                                  treetest::detail::SettingsOf<tree_800::CCartSettings>(*f.meta),
                                                  classification, 0, 0);
    return f;
}

// The text of an export of one selection.
inline std::string Export(const treetest::TreeFixture& f, const TreeOut_800::RuleExportOptions& options,
                          const TreeOut_800::RulesNodeSelection& selection) {
    TreeOut_800::RulesOutputAdapter adapter(f.tree.get(), f.meta.get());
    return adapter.ExportRules(options, selection).Str();
}

// A selection of nodes by identifier, each with its own identifier as value.
inline TreeOut_800::RulesNodeSelection Select(const treetest::TreeFixture& f, const std::vector<int>& ids) {
    TreeOut_800::RulesNodeSelection s;
    for (int id : ids) s.AddNode(f.tree->GetNode(id), TreeOut_800::RulesNodeSelection::kOwnId);
    return s;
}

} // namespace rulestest

#endif
