#ifndef PMMLCORE_FUNCTIONTREEIMP_H
#define PMMLCORE_FUNCTIONTREEIMP_H

#include "pmmlcore/FunctionTree.h"

namespace AkVelmoraScore_820 {

/// The node of an Apply tree: parent (lent), children in argument order (owned), whether the
/// node takes children, and its stats by value.
///
/// Moving a node: inserting a node that already has a parent (or adding an existing child
/// again) first takes it out of its old parent's list without destroying it, then appends it
/// here, so a node is never listed twice nor deleted twice. A node whose parent is not a
/// FunctionTreeImp cannot be taken out and is refused.
class FunctionTreeImp : public FunctionTree {
public:
    explicit FunctionTreeImp(bool allowsChildren);
    ~FunctionTreeImp() override;
    FunctionTreeImp(const FunctionTreeImp&) = delete;
    FunctionTreeImp& operator=(const FunctionTreeImp&) = delete;

    bool operator==(const FunctionTree& other) const override;
    FunctionTree* Clone() const override;
    /// Appends child when this node allows children and child is neither null, this node nor
    /// one of its ancestors; otherwise does nothing and the caller keeps child.
    void Insert(FunctionTree* child, int index) override;
    void Add(FunctionTree* child) override;
    /// Destroys the child at index and closes the gap; nothing for an index out of range.
    void Remove(int index) override;
    /// Destroys child when it is one of this node's children (the very object, not just an
    /// equal identifier).
    void Remove(FunctionTree* child) override;
    /// Asks the parent to destroy this node; nothing for a root.
    void RemoveFromParent() override;
    void RemoveAllChildren() override;
    bool IsLeaf() const override;
    void SetNodeStats(const ApplyNodeStats& stats) override;
    void SetParent(FunctionTree* parent) override;
    const ApplyNodeStats* GetNodeStats() const override;
    const FunctionTree* GetChildAt(int index) const override;
    FunctionTree* GetChildAt(int index) override;
    int GetChildCount() const override;
    FunctionTree* GetParent() const override;
    int GetIndex(const FunctionTree* child) const override;
    bool GetAllowsChildren() const override;
    std::ostream& Display(std::ostream& out) const override;
    std::vector<FunctionTree*> Children() override;
    const FunctionTree* GetRoot() const override;

    /// Turning children off removes (destroys) all children.
    void SetAllowsChildren(bool allows);

    // Navigation; not used while scoring.
    bool IsRoot() const;
    int GetLevel() const;
    /// node is this node or one of its ancestors.
    bool IsNodeAncestor(const FunctionTree* node) const;
    /// this node is node or one of node's ancestors.
    bool IsNodeDescendant(const FunctionTree* node) const;
    bool IsNodeChild(const FunctionTree* node) const;
    bool IsNodeSibling(const FunctionTree* node) const;
    int GetSiblingCount() const;
    FunctionTree* GetFirstChild() const;
    FunctionTree* GetLastChild() const;
    FunctionTree* GetChildAfter(const FunctionTree* child) const;
    FunctionTree* GetChildBefore(const FunctionTree* child) const;
    FunctionTree* GetNextSibling() const;
    FunctionTree* GetPreviousSibling() const;
    FunctionTree* GetFirstLeaf() const;
    FunctionTree* GetLastLeaf() const;
    FunctionTree* GetNextLeaf() const;
    FunctionTree* GetPreviousLeaf() const;
    /// Depth-first pre-order successor and predecessor.
    FunctionTree* GetNextNode() const;
    FunctionTree* GetPreviousNode() const;

private:
    /// Takes child out of the list without destroying it; false when it is not listed.
    bool Detach(const FunctionTree* child);

    FunctionTree* fpParent = nullptr;         // lent; null for a root
    std::vector<FunctionTree*> fvChildren;    // owned, in argument order
    bool fAllowsChildren;
    ApplyNodeStats fNodeStats;
};

} // namespace AkVelmoraScore_820

#endif
