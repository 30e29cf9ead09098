/*
 * Abstract interface to a tree algorithm, split so that code which just reads a tree can take the
 * base class while code that grows it takes the derived one. Nodes are handed out as const
 * pointers, and the same pointers name the node to work on in the growing calls. Most operations
 * report through a returned AkStatus and deliver results through pointer arguments.
 */
#ifndef TREESETTINGS_TREEALGORITHM_H
#define TREESETTINGS_TREEALGORITHM_H

#include <vector>

#include "statbase/protocol/AkQueryCancel.h"
#include "treecommon/AIterator.h"
#include "treecommon/AkStatus.h"
#include "treecommon/AkVersionImp.h"
#include "treecommon/Progress.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/NodeImp.h"
#include "treesettings/TreeStatistics.h"

namespace tree_800 {

// The read side of a grown tree.
class TreeAlgorithmBase {
public:
    virtual ~TreeAlgorithmBase() = default;
    // Null without a root.
    virtual const Node* GetRoot() const = 0;
    // The id is an int here, while NodeImp keeps its id unsigned.
    virtual const Node* GetNode(int id) const = 0;
    virtual bool HasClassificationTree() const = 0;
    // A new copy of the settings (caller owns); null before initialisation.
    virtual AlgSettings* GetAlgSettings() const = 0;
    virtual const AkTree_800::AkVersionImp* GetVersion() const = 0;
    virtual AkTree_800::AkStatus GetGains(const GainsSettings& settings, Gains* gains) const = 0;
    // TreeStatisticsImp adds no fields to TreeStatistics, so assigning one to *stats loses
    // nothing.
    virtual AkTree_800::AkStatus GetTreeStatistics(ValidationType type, TreeStatistics* stats) const = 0;
};

// The tree-growing operations the host and the tree input adapter drive.
class TreeAlgorithm : public TreeAlgorithmBase {
public:
    virtual AkTree_800::AkStatus CreateRoot() = 0;
    virtual AkTree_800::AkStatus Grow(const Node* node) = 0;
    virtual AkTree_800::AkStatus GrowOneLevel(const Node* node) = 0;
    // SplitRule's constructor is explicit, so a SplitRuleImp must be wrapped first; the handle
    // clones it and the caller keeps its own.
    virtual AkTree_800::AkStatus GrowOneLevel(const SplitRule& rule, const Node* node) = 0;
    // Takes nodes, whereas NodeImp::ReorderSiblings takes positions: there {2, 0, 1} moves child 0
    // to position 2.
    virtual AkTree_800::AkStatus ReorderSiblings(const std::vector<const Node*>& nodes) = 0;
    virtual AkTree_800::AkStatus Prune() = 0;
    virtual AkTree_800::AkStatus RemoveBranch(const Node* node) = 0;
    virtual AkTree_800::AkStatus CrossValidation() = 0;
    virtual AkTree_800::AkStatus DoTestSampleValidation(
        AkTree_800::AIterator<AkTree_800::TRecord<double>>* records) = 0;
    virtual void SetProgress(AkTree_800::ProgressListener* listener) = 0;
    virtual void SetQueryCancel(AkCommon_820::AkQueryCancel* cancel) = 0;
    // Returns no status, so the caller learns nothing of the outcome from this call.
    virtual void Cancel() = 0;
};

} // namespace tree_800

#endif
