/*
 * Implements a tree node that owns its children, statistics, split variables, predicates and
 * embedded model, and deletes them with itself. Children sit in Branches storage made on demand:
 * IfMade() may give null, Get() serves reading and Own() makes it for writing. Insert links parent
 * and child both ways, and the navigation methods combine parent pointers with slot positions to
 * find siblings, leaves and depth-first neighbours. SlotOf matches children by address, while
 * GetIndex and Remove use operator==, which compares statistics. Removing a child empties its
 * slot, so readers of the child list must expect null entries.
 */
#include "treeeval/CompositeTreeNode.h"

#include "treeeval/ScoreNodeStats.h"

#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScorePredicate.h"
#include "pmmlcore/ScoreSplitVar.h"

#include <string>

namespace AkVelmoraScore_820 {

namespace {

// The identifier a node without statistics shows in the dumps.
const char* const kNoNodeID = "-1";

// A null node or another TreeNode class gives null, which ends the climbs in the navigation loops.
const CompositeTreeNode* AsComposite(const TreeNode* node) { return dynamic_cast<const CompositeTreeNode*>(node); }

const std::string& NodeIDOf(const TreeNode* node) {
    // Static because a reference is returned, which must outlive the call.
    static const std::string noID(kNoNodeID);
    const ScoreNodeStats* stats = node != nullptr ? node->GetNodeStats() : nullptr;
    return stats != nullptr ? stats->GetNodeID() : noID;
}

template <typename T>
void DeleteAll(std::vector<T*>& items) {
    // Emptied child slots need no test, since deleting null does nothing.
    for (T* item : items) delete item;
    items.clear();
}

} // namespace

CompositeTreeNode::CompositeTreeNode(bool allowsChildren) : fAllowsChildren(allowsChildren) {}

// Deleting the children recurses through the subtree, so one delete on a root frees its whole
// tree.
CompositeTreeNode::~CompositeTreeNode() {
    Branches* branches = fBranches.IfMade();
    if (branches != nullptr) DeleteAll(branches->fvChildren);
    delete fNodeStats;
    if (branches != nullptr) {
        DeleteAll(branches->fvSplitVars);
        DeleteAll(branches->fvPredicates);
    }
    DeleteEmbeddedModel();
}

void CompositeTreeNode::DeleteEmbeddedModel() {
    if (fEmbeddedModel == nullptr) return;
    // Both dictionary pointers are cleared first, so the model's destructor no longer finds them.
    fEmbeddedModel->SetScoreDictionary(nullptr);
    fEmbeddedModel->SetTransformationScoreDictionary(nullptr);
    delete fEmbeddedModel;
    fEmbeddedModel = nullptr;
}

// A node equals itself even without statistics. Two distinct nodes are equal only when both have
// statistics and these match, so two bare nodes differ.
bool CompositeTreeNode::operator==(const TreeNode& other) const {
    if (this == &other) return true;
    const ScoreNodeStats* otherStats = other.GetNodeStats();
    return fNodeStats != nullptr && otherStats != nullptr && *fNodeStats == *otherStats;
}

// Appends whatever index is given. The ancestor test also rejects this node itself, which keeps
// cycles out. A node that is already a child moves to the end: inserting a into {a, b, c} gives
// {b, c, a}. A refused call changes nothing, and the node's ownership stays where it was.
void CompositeTreeNode::Insert(TreeNode* node, int /*index*/) {
    if (!fAllowsChildren || node == nullptr || IsNodeAncestor(node)) return;
    if (TreeNode* oldParent = node->GetParent()) {
        auto* composite = dynamic_cast<CompositeTreeNode*>(oldParent);
        // The old parent must let go first; otherwise two parents would hold the node and both
        // would delete it.
        if (composite == nullptr || !composite->Detach(node)) return;
    }
    node->SetParent(this);
    fBranches.Own().fvChildren.push_back(node);
}

void CompositeTreeNode::Add(TreeNode* node) {
    Insert(node, node != nullptr && node->GetParent() == this ? GetChildCount() - 1 : GetChildCount());
}

// Erases the slot without deleting the child, so later children move down by one, unlike in
// Remove. The child's parent pointer is left for Insert to overwrite.
bool CompositeTreeNode::Detach(const TreeNode* child) {
    const int slot = SlotOf(child);
    if (slot < 0) return false;
    // A found slot proves that Branches was made, so IfMade() is not null here.
    std::vector<TreeNode*>& children = fBranches.IfMade()->fvChildren;
    children.erase(children.begin() + slot);
    return true;
}

// Compares addresses, so siblings with equal statistics are told apart; null is refused first, so
// an emptied slot is never a match.
int CompositeTreeNode::SlotOf(const TreeNode* child) const {
    if (child == nullptr) return -1;
    const std::vector<TreeNode*>& children = fBranches.Get().fvChildren;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] == child) return static_cast<int>(i);
    }
    return -1;
}

void CompositeTreeNode::Remove(int index) {
    TreeNode* target = GetChildAt(index);
    if (target == nullptr) return;
    // Every other child with the same identifier goes too; the slots stay, emptied.
    std::vector<TreeNode*>& children = fBranches.IfMade()->fvChildren;
    // The target must stay alive through this loop, which compares every sibling with it. For
    // children with statistics x, y, x, Remove(0) leaves three slots: null, y, null.
    for (TreeNode*& child : children) {
        if (child != nullptr && child != target && *child == *target) {
            delete child;
            child = nullptr;
        }
    }
    children[static_cast<size_t>(index)] = nullptr;
    delete target;
}

void CompositeTreeNode::Remove(TreeNode* node) {
    if (node == nullptr || node->GetParent() != this) return;
    // GetIndex may stop at an earlier equal sibling, but Remove(index) deletes the equal ones too,
    // so the given node still goes.
    const int index = GetIndex(node);
    if (index >= 0) Remove(index);
}

// Under a CompositeTreeNode parent this deletes the node itself, so the caller must not use it
// afterwards. A root is left alone.
void CompositeTreeNode::RemoveFromParent() {
    if (fParent != nullptr) fParent->Remove(this);
}

void CompositeTreeNode::RemoveAllChildren() {
    // Slots are emptied, not erased, so the indices stay valid; a slot already emptied with an
    // equal sibling is passed over.
    for (int i = GetChildCount() - 1; i >= 0; --i) Remove(i);
}

void CompositeTreeNode::SetAllowsChildren(bool allowsChildren) {
    if (allowsChildren == fAllowsChildren) return;
    fAllowsChildren = allowsChildren;
    if (!allowsChildren) RemoveAllChildren();
}

// Takes ownership and deletes the previous statistics, unless the same pointer is given again.
void CompositeTreeNode::SetNodeStats(ScoreNodeStats* stats) {
    if (stats != fNodeStats) delete fNodeStats;
    fNodeStats = stats;
}

// Takes ownership of the given list and deletes held entries that it lacks: with {a, b} held and
// {b, c} given, a is deleted and b survives. An empty list on a node without Branches returns
// early, so no storage is made for it.
void CompositeTreeNode::SetSplitVar(const std::vector<ScoreSplitVar*>& splits) {
    if (fBranches.IfMade() == nullptr && splits.empty()) return;
    std::vector<ScoreSplitVar*>& held = fBranches.Own().fvSplitVars;
    for (ScoreSplitVar* split : held) {
        bool kept = false;
        for (const ScoreSplitVar* given : splits) kept = kept || given == split;
        if (!kept) delete split;
    }
    held = splits;
}

// Follows the same ownership rule as SetSplitVar, comparing pointers and not contents.
void CompositeTreeNode::SetPredicates(const std::vector<ScorePredicate*>& predicates) {
    if (fBranches.IfMade() == nullptr && predicates.empty()) return;
    std::vector<ScorePredicate*>& held = fBranches.Own().fvPredicates;
    for (ScorePredicate* predicate : held) {
        bool kept = false;
        for (const ScorePredicate* given : predicates) kept = kept || given == predicate;
        if (!kept) delete predicate;
    }
    held = predicates;
}

void CompositeTreeNode::SetEmbeddedModel(ScoreModel* model) {
    if (model == fEmbeddedModel) return;
    DeleteEmbeddedModel();
    fEmbeddedModel = model;
}

// Null means either an index out of range or an emptied slot.
TreeNode* CompositeTreeNode::GetChildAt(int index) const {
    if (index < 0 || index >= GetChildCount()) return nullptr;
    return fBranches.Get().fvChildren[static_cast<size_t>(index)];
}

// Gives the first child that compares equal, which can be another object than node; SlotOf finds
// the exact one.
int CompositeTreeNode::GetIndex(const TreeNode* node) const {
    if (node == nullptr) return -1;
    const std::vector<TreeNode*>& children = fBranches.Get().fvChildren;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] != nullptr && *children[i] == *node) return static_cast<int>(i);
    }
    return -1;
}

TreeNode* CompositeTreeNode::GetRoot() const {
    const TreeNode* node = this;
    while (node->GetParent() != nullptr) node = node->GetParent();
    return const_cast<TreeNode*>(node);
}

TreeNode* CompositeTreeNode::GetFirstChild() const { return IsLeaf() ? nullptr : fBranches.Get().fvChildren.front(); }

TreeNode* CompositeTreeNode::GetLastChild() const { return IsLeaf() ? nullptr : fBranches.Get().fvChildren.back(); }

// For the last child, slot + 1 equals the child count, which GetChildAt answers with null;
// GetChildBefore relies on the same check for -1.
TreeNode* CompositeTreeNode::GetChildAfter(const TreeNode* child) const {
    const int slot = SlotOf(child);
    return slot < 0 ? nullptr : GetChildAt(slot + 1);
}

TreeNode* CompositeTreeNode::GetChildBefore(const TreeNode* child) const {
    const int slot = SlotOf(child);
    return slot < 0 ? nullptr : GetChildAt(slot - 1);
}

TreeNode* CompositeTreeNode::GetNextSibling() const {
    const CompositeTreeNode* parent = AsComposite(fParent);
    return parent != nullptr ? parent->GetChildAfter(this) : nullptr;
}

TreeNode* CompositeTreeNode::GetPreviousSibling() const {
    const CompositeTreeNode* parent = AsComposite(fParent);
    return parent != nullptr ? parent->GetChildBefore(this) : nullptr;
}

bool CompositeTreeNode::IsNodeSibling(const TreeNode* node) const {
    if (node == nullptr) return false;
    if (node == this) return true;
    return fParent != nullptr && node->GetParent() == fParent;
}

// The node counts itself, so a root has a count of 1.
int CompositeTreeNode::GetSiblingCount() const { return fParent != nullptr ? fParent->GetChildCount() : 1; }

int CompositeTreeNode::GetLevel() const {
    int level = 0;
    for (const TreeNode* node = fParent; node != nullptr; node = node->GetParent()) ++level;
    return level;
}

// The walk starts at this node, so a node counts as its own ancestor, and likewise as its own
// descendant in IsNodeDescendant.
bool CompositeTreeNode::IsNodeAncestor(const TreeNode* node) const {
    if (node == nullptr) return false;
    for (const TreeNode* ancestor = this; ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (ancestor == node) return true;
    }
    return false;
}

bool CompositeTreeNode::IsNodeDescendant(const TreeNode* node) const {
    const CompositeTreeNode* composite = AsComposite(node);
    return composite != nullptr && composite->IsNodeAncestor(this);
}

bool CompositeTreeNode::IsNodeChild(const TreeNode* node) const { return node != nullptr && SlotOf(node) >= 0; }

// A leaf returns itself; an emptied first slot on the way down gives null.
TreeNode* CompositeTreeNode::GetFirstLeaf() const {
    const TreeNode* node = this;
    while (node != nullptr && !node->IsLeaf()) node = node->GetChildAt(0);
    return const_cast<TreeNode*>(node);
}

TreeNode* CompositeTreeNode::GetLastLeaf() const {
    const TreeNode* node = this;
    while (node != nullptr && !node->IsLeaf()) node = node->GetChildAt(node->GetChildCount() - 1);
    return const_cast<TreeNode*>(node);
}

// Steps in depth-first order, parent before children. Under R with children A and B, where A has
// A1 and A2, A leads to A1, and A2 climbs to A and on to its sibling B; B has no successor.
TreeNode* CompositeTreeNode::GetNextNode() const {
    if (!IsLeaf()) return GetFirstChild();
    for (const CompositeTreeNode* node = this; node != nullptr; node = AsComposite(node->GetParent())) {
        if (TreeNode* sibling = node->GetNextSibling()) return sibling;
    }
    return nullptr;
}

// Reverses GetNextNode: in the same tree B leads back to A2, the last leaf under A, and A1 to its
// parent A.
TreeNode* CompositeTreeNode::GetPreviousNode() const {
    if (const CompositeTreeNode* sibling = AsComposite(GetPreviousSibling())) return sibling->GetLastLeaf();
    return fParent;
}

// Climbs to the nearest ancestor-or-self with a next sibling and descends to that sibling's first
// leaf. Called on an inner node, it skips the node's own subtree.
TreeNode* CompositeTreeNode::GetNextLeaf() const {
    for (const CompositeTreeNode* node = this; node != nullptr; node = AsComposite(node->GetParent())) {
        if (const CompositeTreeNode* sibling = AsComposite(node->GetNextSibling())) return sibling->GetFirstLeaf();
    }
    return nullptr;
}

TreeNode* CompositeTreeNode::GetPreviousLeaf() const {
    for (const CompositeTreeNode* node = this; node != nullptr; node = AsComposite(node->GetParent())) {
        if (const CompositeTreeNode* sibling = AsComposite(node->GetPreviousSibling())) return sibling->GetLastLeaf();
    }
    return nullptr;
}

void CompositeTreeNode::Display(std::ostream& out) const {
    out << "Start TreeNode Display:\n";
    out << "  Node ID = " << NodeIDOf(this) << "\n";
    // TreeRegResult answers -1 here, so regression nodes print no such line.
    if (fNodeStats != nullptr && fNodeStats->GetChildIndexOnMaxConfidence() >= 0) {
        out << " Biggest Child Index On Confidence = " << fNodeStats->GetChildIndexOnMaxConfidence() << "\n";
    }
    for (const TreeNode* child : fBranches.Get().fvChildren) {
        if (child == nullptr) continue;
        out << "       Child NodeID = " << NodeIDOf(child) << "\n";
        out.flush();
    }
    out << "  Level = " << GetLevel() << "\n\n";
    if (!GetSplitVar().empty()) {
        out << "Split Var Information: " << "\n";
        for (const ScoreSplitVar* split : GetSplitVar()) {
            if (split != nullptr) split->Display(out);
        }
    }
    if (!GetPredicates().empty()) {
        out << "Predicates Information: " << "\n";
        for (const ScorePredicate* predicate : GetPredicates()) {
            if (predicate != nullptr) predicate->Display(out);
        }
    }
    out << "End TreeNode Display. \n\n";
}

// Prints the descendants only, so callers display the starting node themselves first.
void Traverse(TreeNode* node, std::ostream& out) {
    if (node == nullptr || node->IsLeaf()) return;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        TreeNode* child = node->GetChildAt(i);
        if (child == nullptr) continue;
        child->Display(out);
        Traverse(child, out);
    }
}

} // namespace AkVelmoraScore_820
