#ifndef TREEEVAL_TREENODE_H
#define TREEEVAL_TREENODE_H

#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreModel;
class ScoreNodeStats;
class ScorePredicate;
class ScoreSplitVar;

/// A node of a scoring tree: its parent, its children, one predicate per child (the condition
/// under which a record enters that child), its split variables (old-format trees and rules),
/// an optional embedded model and its statistics. An interface without data; the virtual slot
/// order is part of the interface. CompositeTreeNode implements it.
class TreeNode {
public:
    /// Deletes the subtree below the node and everything the node owns.
    virtual ~TreeNode() = default;
    /// Nodes are equal when their statistics are (the same node identifier).
    virtual bool operator==(const TreeNode& other) const = 0;
    /// Appends node as the last child (the index does not position it). Ignored for null, for
    /// this node or one of its ancestors, and when the node allows no children.
    virtual void Insert(TreeNode* node, int index) = 0;
    /// Deletes the child at index and every other child with its identifier, leaving their
    /// slots empty (null); nothing for an index without a child.
    virtual void Remove(int index) = 0;
    /// Remove(GetIndex(node)) when node is a child of this node.
    virtual void Remove(TreeNode* node) = 0;
    /// Removes (and so deletes) this node from its parent.
    virtual void RemoveFromParent() = 0;
    /// True when the node has no child slots.
    virtual bool IsLeaf() const = 0;
    /// Takes ownership of the statistics (a previous object is deleted).
    virtual void SetNodeStats(ScoreNodeStats* stats) = 0;
    virtual void SetParent(TreeNode* parent) = 0;
    /// Takes ownership of the split variables (those held before are deleted).
    virtual void SetSplitVar(const std::vector<ScoreSplitVar*>& splits) = 0;
    /// The statistics, still owned by the node; null when none were set.
    virtual ScoreNodeStats* GetNodeStats() const = 0;
    /// The child at index; null outside the child slots or for an emptied slot.
    virtual TreeNode* GetChildAt(int index) const = 0;
    virtual int GetChildCount() const = 0;
    virtual TreeNode* GetParent() const = 0;
    /// The index of the first child equal to node; -1 for null or none.
    virtual int GetIndex(const TreeNode* node) const = 0;
    virtual bool GetAllowsChildren() const = 0;
    virtual const std::vector<ScoreSplitVar*>& GetSplitVar() const = 0;
    /// Takes ownership of the predicates, entry i leading to child i (those held before are
    /// deleted).
    virtual void SetPredicates(const std::vector<ScorePredicate*>& predicates) = 0;
    virtual const std::vector<ScorePredicate*>& GetPredicates() const = 0;
    /// The embedded model, still owned by the node; null when none.
    virtual ScoreModel* GetEmbeddedModel() const = 0;
    /// Takes ownership of a model that scores the records reaching this node (a previous one is
    /// deleted as the destructor deletes it).
    virtual void SetEmbeddedModel(ScoreModel* model) = 0;
    /// The node dump.
    virtual void Display(std::ostream& out) const = 0;
    /// A copy of the child list.
    virtual std::vector<TreeNode*> Children() = 0;
    /// Appends node (Insert at the end).
    virtual void Add(TreeNode* node) = 0;
    /// The last node reached by following parents (this node for a root).
    virtual TreeNode* GetRoot() const = 0;

protected:
    TreeNode() = default;
    TreeNode(const TreeNode&) = default;
    TreeNode& operator=(const TreeNode&) = default;
};

} // namespace AkVelmoraScore_820

#endif
