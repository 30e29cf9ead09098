#ifndef PMMLCORE_FUNCTIONTREE_H
#define PMMLCORE_FUNCTIONTREE_H

#include "pmmlcore/ApplyNodeStats.h"

#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

/// One node of an Apply expression tree: an Apply node with its arguments as ordered children,
/// or a field or constant leaf. An interface without data; the virtual slot order is part of
/// the interface and never changes. A node owns its children.
class FunctionTree {
public:
    virtual ~FunctionTree() = default;
    /// Nodes are equal when their node identifiers are.
    virtual bool operator==(const FunctionTree& other) const = 0;
    /// A deep copy of the subtree, without parent, owned by the caller.
    virtual FunctionTree* Clone() const = 0;
    /// Appends child (the index is not used) and takes it over; see the implementation.
    virtual void Insert(FunctionTree* child, int index) = 0;
    virtual void Add(FunctionTree* child) = 0;
    /// Removal destroys the removed child.
    virtual void Remove(int index) = 0;
    virtual void Remove(FunctionTree* child) = 0;
    virtual void RemoveFromParent() = 0;
    virtual void RemoveAllChildren() = 0;
    virtual bool IsLeaf() const = 0;
    virtual void SetNodeStats(const ApplyNodeStats& stats) = 0;
    virtual void SetParent(FunctionTree* parent) = 0;
    virtual const ApplyNodeStats* GetNodeStats() const = 0;
    virtual const FunctionTree* GetChildAt(int index) const = 0;
    virtual FunctionTree* GetChildAt(int index) = 0;
    virtual int GetChildCount() const = 0;
    virtual FunctionTree* GetParent() const = 0;
    /// Position of the first child equal to child (by identifier), -1 when none.
    virtual int GetIndex(const FunctionTree* child) const = 0;
    virtual bool GetAllowsChildren() const = 0;
    virtual std::ostream& Display(std::ostream& out) const = 0;
    /// A copy of the child list; the children stay owned by this node.
    virtual std::vector<FunctionTree*> Children() = 0;
    virtual const FunctionTree* GetRoot() const = 0;

protected:
    FunctionTree() = default;
    FunctionTree(const FunctionTree&) = default;
    FunctionTree& operator=(const FunctionTree&) = default;
};

} // namespace AkVelmoraScore_820

#endif
