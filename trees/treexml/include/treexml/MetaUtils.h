#ifndef TREEXML_METAUTILS_H
#define TREEXML_METAUTILS_H

#include "treecommon/AkStatus.h"
#include "treemeta/ModelMetadata.h"
#include "treesettings/CoreSettings.h"
#include "treesettings/NodeImp.h"
#include "treesettings/SplitRuleImp.h"
#include "treesettings/TreeAlgorithm.h"

#include <set>
#include <vector>

namespace TreeOut_800 {

// The codes a grown tree uses, one ascending set per predictor (in metadata order) and a last
// one for the target, which the writers decode into the categories they list.
class MetaUtils {
public:
    // Rebuilds codes: (predictors + 1) sets. A nominal predictor gets the category codes its
    // split rules (competitors and surrogates of every node) map to children, an ordinal one
    // the bounded ends of their intervals, a continuous one nothing; the target gets 0 .. k-1
    // of a root with k classes. Error 10004 without a root, the sets left empty.
    static AkTree_800::AkStatus ExploreTree(const tree_800::TreeAlgorithmBase& tree, const mdt_800::ModelMetadata& meta,
                                            std::vector<std::set<double>>& codes);
    static void ExploreNode(const tree_800::Node& node, const tree_800::TreeAlgorithmBase& tree,
                            std::vector<std::set<double>>& codes);
    static void ExploreSplitRule(const tree_800::SplitRuleImp& rule, const tree_800::CoreSettings& core,
                                 std::vector<std::set<double>>& codes);
};

} // namespace TreeOut_800

#endif
