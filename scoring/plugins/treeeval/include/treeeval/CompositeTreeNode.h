#ifndef TREEEVAL_COMPOSITETREENODE_H
#define TREEEVAL_COMPOSITETREENODE_H

#include "treeeval/TreeNode.h"

#include "pmmlcore/MadeOnFirstUse.h"

#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

/// The tree node of the tree plug-in. It owns its children, statistics, split variables,
/// predicates and embedded model; deleting a node deletes its subtree (empty child slots are
/// skipped). The embedded model shares the tree model's data and transformation dictionaries:
/// the node detaches them (gives it null) before deleting the model. Equality of nodes is
/// equality of their statistics, that is of their node identifiers. A node holds its children,
/// predicates and split variables in one block made when the first of them is given, so that a
/// leaf, most of a tree's nodes, holds no empty lists.
class CompositeTreeNode : public TreeNode {
public:
    /// An empty node; allowsChildren tells whether children may be added.
    explicit CompositeTreeNode(bool allowsChildren);
    CompositeTreeNode(const CompositeTreeNode&) = delete;
    CompositeTreeNode& operator=(const CompositeTreeNode&) = delete;
    ~CompositeTreeNode() override;

    /// True when both nodes have statistics and these are equal, or both are the same node.
    bool operator==(const TreeNode& other) const override;
    /// Appends node as the last child whatever the index. A node that has a parent is first
    /// detached from it (not deleted), so a node can be moved. Ignored for null, for this node
    /// or one of its ancestors, when this node allows no children, and for a node whose parent
    /// is not a CompositeTreeNode (it could not be detached from it).
    void Insert(TreeNode* node, int index) override;
    void Remove(int index) override;
    void Remove(TreeNode* node) override;
    /// Removes this node from its parent, which deletes it: nothing may use the node afterwards.
    void RemoveFromParent() override;
    bool IsLeaf() const override { return fBranches.Get().fvChildren.empty(); }
    void SetNodeStats(ScoreNodeStats* stats) override;
    void SetParent(TreeNode* parent) override { fParent = parent; }
    void SetSplitVar(const std::vector<ScoreSplitVar*>& splits) override;
    ScoreNodeStats* GetNodeStats() const override { return fNodeStats; }
    TreeNode* GetChildAt(int index) const override;
    int GetChildCount() const override { return static_cast<int>(fBranches.Get().fvChildren.size()); }
    TreeNode* GetParent() const override { return fParent; }
    int GetIndex(const TreeNode* node) const override;
    bool GetAllowsChildren() const override { return fAllowsChildren; }
    const std::vector<ScoreSplitVar*>& GetSplitVar() const override { return fBranches.Get().fvSplitVars; }
    void SetPredicates(const std::vector<ScorePredicate*>& predicates) override;
    const std::vector<ScorePredicate*>& GetPredicates() const override { return fBranches.Get().fvPredicates; }
    ScoreModel* GetEmbeddedModel() const override { return fEmbeddedModel; }
    void SetEmbeddedModel(ScoreModel* model) override;
    void Display(std::ostream& out) const override;
    std::vector<TreeNode*> Children() override { return fBranches.Get().fvChildren; }
    /// Insert at the end (for a child of this node: moved to the end).
    void Add(TreeNode* node) override;
    TreeNode* GetRoot() const override;

    /// Remove(i) for every slot from the last down to 0: discards a partly built subtree.
    void RemoveAllChildren();
    /// Stores the flag; turning it off removes every child as RemoveAllChildren does.
    void SetAllowsChildren(bool allowsChildren);

    // Navigation, used by the dumps. Each answers null where there is no such node.
    TreeNode* GetFirstChild() const;
    TreeNode* GetLastChild() const;
    TreeNode* GetChildAfter(const TreeNode* child) const;
    TreeNode* GetChildBefore(const TreeNode* child) const;
    TreeNode* GetNextSibling() const;
    TreeNode* GetPreviousSibling() const;
    /// The same parent, or the same node.
    bool IsNodeSibling(const TreeNode* node) const;
    /// The parent's child count; 1 for a root.
    int GetSiblingCount() const;
    /// The number of ancestors (0 for a root).
    int GetLevel() const;
    bool IsRoot() const { return fParent == nullptr; }
    /// Whether node is this node or one of its ancestors.
    bool IsNodeAncestor(const TreeNode* node) const;
    /// Whether this node is node or one of node's ancestors.
    bool IsNodeDescendant(const TreeNode* node) const;
    bool IsNodeChild(const TreeNode* node) const;
    TreeNode* GetFirstLeaf() const;
    TreeNode* GetLastLeaf() const;
    /// Depth-first pre-order successor and predecessor.
    TreeNode* GetNextNode() const;
    TreeNode* GetPreviousNode() const;
    TreeNode* GetNextLeaf() const;
    TreeNode* GetPreviousLeaf() const;

private:
    // The children, their predicates and the node's split variables, all owned.
    struct Branches {
        std::vector<TreeNode*> fvChildren;
        std::vector<ScoreSplitVar*> fvSplitVars;
        std::vector<ScorePredicate*> fvPredicates;
    };
    // Takes child out of the child list (the first slot holding exactly that node) without
    // deleting it; false when it is not there.
    bool Detach(const TreeNode* child);
    // The position of exactly that node in the child list; -1 when it is not there.
    int SlotOf(const TreeNode* child) const;
    // Deletes the embedded model after taking back the dictionaries it shares with the tree.
    void DeleteEmbeddedModel();

    TreeNode* fParent = nullptr;
    MadeOnFirstUse<Branches> fBranches; // made when a child, predicate or split is given
    ScoreModel* fEmbeddedModel = nullptr;
    ScoreNodeStats* fNodeStats = nullptr;
    bool fAllowsChildren = true;
};

/// Writes the dump of every node below node (not node itself), depth-first in pre-order.
void Traverse(TreeNode* node, std::ostream& out);

} // namespace AkVelmoraScore_820

#endif
