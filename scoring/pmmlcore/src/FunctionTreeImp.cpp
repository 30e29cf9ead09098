/*
 * Implements one node of an ordered tree of transformation functions: a node owns its children and
 * keeps a plain back link to its parent. Adding a node hands it over to the tree and removing it
 * destroys it, while a move between parents goes through Detach, which releases without deleting.
 * No positions are stored, so siblings, leaves and preorder neighbours are found by climbing
 * parent links and scanning child lists for the very object. GetIndex and the lookups built on it
 * compare node ids instead.
 */
#include "pmmlcore/FunctionTreeImp.h"

#include <algorithm>

namespace AkVelmoraScore_820 {

namespace {

// Position of the very object node among parent's children, -1 when it is not one. Identity,
// not the identifier comparison of GetIndex: two nodes may carry the same identifier.
int PositionOf(const FunctionTree* parent, const FunctionTree* node) {
    if (parent == nullptr || node == nullptr) {
        return -1;
    }
    const int count = parent->GetChildCount();
    for (int i = 0; i < count; ++i) {
        if (parent->GetChildAt(i) == node) {
            return i;
        }
    }
    return -1;
}

// Null for a root and past either end: for a first child and step -1 the position is 0 - 1 = -1,
// which the range check of GetChildAt turns into null.
FunctionTree* SiblingOf(const FunctionTree* node, int step) {
    FunctionTree* parent = node->GetParent();
    const int pos = PositionOf(parent, node);
    if (pos < 0) {
        return nullptr;
    }
    return parent->GetChildAt(pos + step);
}

// A childless node is its own first leaf, so the answer is never null.
FunctionTree* FirstLeafOf(FunctionTree* node) {
    while (node->GetChildCount() > 0) {
        node = node->GetChildAt(0);
    }
    return node;
}

FunctionTree* LastLeafOf(FunctionTree* node) {
    while (node->GetChildCount() > 0) {
        node = node->GetChildAt(node->GetChildCount() - 1);
    }
    return node;
}

void WriteFunction(std::ostream& out, int code) {
    switch (code) {
    case TransformFunctionCodes::TF_PLUS: out << "+"; break;
    case TransformFunctionCodes::TF_MINUS: out << "-"; break;
    case TransformFunctionCodes::TF_TIMES: out << "*"; break;
    case TransformFunctionCodes::TF_ABS: out << "abs"; break;
    case TransformFunctionCodes::TF_LN: out << "ln"; break;
    case TransformFunctionCodes::TF_SQRT: out << "sqrt"; break;
    default: out << "code =" << code; break;
    }
}

} // namespace

FunctionTreeImp::FunctionTreeImp(bool allowsChildren) : fAllowsChildren(allowsChildren) {}

// The children's destructors carry the deletion down the subtree. The parent's list is not
// touched, so a node still held by a parent has to go through Remove.
FunctionTreeImp::~FunctionTreeImp() {
    for (FunctionTree* child : fvChildren) {
        delete child;
    }
}

// Only node ids are compared, not functions, parameters or children; a node without stats equals
// nothing.
bool FunctionTreeImp::operator==(const FunctionTree& other) const {
    const ApplyNodeStats* otherStats = other.GetNodeStats();
    return otherStats != nullptr && otherStats->nodeId == fNodeStats.nodeId;
}

// Deep copy owned by the caller. Each cloned child is linked to the new node, not to the original
// parent, or climbing from it would leave the copy.
FunctionTree* FunctionTreeImp::Clone() const {
    auto* copy = new FunctionTreeImp(fAllowsChildren);
    copy->fNodeStats = fNodeStats;
    copy->fvChildren.reserve(fvChildren.size());
    for (const FunctionTree* child : fvChildren) {
        FunctionTree* childCopy = child->Clone();
        childCopy->SetParent(copy);
        copy->fvChildren.push_back(childCopy);
    }
    return copy;
}

void FunctionTreeImp::Insert(FunctionTree* child, int /*index*/) {
    // IsNodeAncestor counts this node itself, so neither the node nor anything above it can become
    // its child; that would close a cycle and the climbing loops would never end. On a refusal the
    // child stays with whoever owned it.
    if (!fAllowsChildren || child == nullptr || IsNodeAncestor(child)) {
        return;
    }
    FunctionTree* oldParent = child->GetParent();
    if (oldParent != nullptr) {
        // Take the node out of its old place first, without destroying it. Only a
        // FunctionTreeImp can let go of a child without deleting it.
        auto* oldImp = dynamic_cast<FunctionTreeImp*>(oldParent);
        if (oldImp == nullptr || !oldImp->Detach(child)) {
            return;
        }
    }
    // The link still names the old parent here, as Detach leaves it alone. The child goes last
    // whatever index is given, so adding a again to children a, b, c gives b, c, a.
    child->SetParent(this);
    fvChildren.push_back(child);
}

void FunctionTreeImp::Add(FunctionTree* child) {
    Insert(child, GetChildCount());
}

void FunctionTreeImp::Remove(int index) {
    if (index < 0 || index >= GetChildCount()) {
        return;
    }
    FunctionTree* child = fvChildren[static_cast<size_t>(index)];
    // The entry leaves the list before the object dies, so the list never holds a deleted child.
    fvChildren.erase(fvChildren.begin() + index);
    delete child;
}

void FunctionTreeImp::Remove(FunctionTree* child) {
    if (child == nullptr || child->GetParent() != this) {
        return;
    }
    // If the parent link names this node but the list lacks the child, the position is -1 and the
    // indexed Remove ignores it.
    Remove(PositionOf(this, child));
}

// With a FunctionTreeImp as parent this deletes the node itself and its subtree, so nothing may
// use the object after the call. A root stays as it is.
void FunctionTreeImp::RemoveFromParent() {
    if (fpParent != nullptr) {
        fpParent->Remove(this);
    }
}

void FunctionTreeImp::RemoveAllChildren() {
    // Going from the back keeps the remaining indexes valid while entries are erased.
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        Remove(i);
    }
}

bool FunctionTreeImp::IsLeaf() const {
    return fvChildren.empty();
}

void FunctionTreeImp::SetNodeStats(const ApplyNodeStats& stats) {
    fNodeStats = stats;
}

// Sets the back link only; the caller has to keep the parent's child list in step.
void FunctionTreeImp::SetParent(FunctionTree* newParent) {
    fpParent = newParent;
}

const ApplyNodeStats* FunctionTreeImp::GetNodeStats() const {
    return &fNodeStats;
}

const FunctionTree* FunctionTreeImp::GetChildAt(int index) const {
    if (index < 0 || index >= GetChildCount()) {
        return nullptr;
    }
    return fvChildren[static_cast<size_t>(index)];
}

FunctionTree* FunctionTreeImp::GetChildAt(int index) {
    if (index < 0 || index >= GetChildCount()) {
        return nullptr;
    }
    return fvChildren[static_cast<size_t>(index)];
}

int FunctionTreeImp::GetChildCount() const {
    return static_cast<int>(fvChildren.size());
}

FunctionTree* FunctionTreeImp::GetParent() const {
    return fpParent;
}

// Finds the first child with an equal node id, which need not be the same object; PositionOf is
// the search by identity.
int FunctionTreeImp::GetIndex(const FunctionTree* child) const {
    if (child == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < fvChildren.size(); ++i) {
        if (*child == *fvChildren[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool FunctionTreeImp::GetAllowsChildren() const {
    return fAllowsChildren;
}

std::ostream& FunctionTreeImp::Display(std::ostream& out) const {
    out << "Start FunctionTree Display:\n";
    out << "Node ID = " << fNodeStats.nodeId << "\n";
    // Codes up to the last built-in function carry the prefix; a node without one does not.
    if (fNodeStats.function
        <= TransformFunctionCodes::TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET) {
        out << "Transformation function: ";
    }
    WriteFunction(out, fNodeStats.function);
    out << "\n";
    if (!fNodeStats.parameterName.empty()) {
        out << "  Parameter Name: " << fNodeStats.parameterName << "\n";
    }
    // GetLevel climbs to the root, so a displayed subtree shows depths in the whole tree, not
    // relative to the node where the display began.
    out << "  Level = " << GetLevel() << "\n\n";
    if (!fvChildren.empty()) {
        out << "Number of children = " << fvChildren.size() << "\n";
        for (const FunctionTree* child : fvChildren) {
            child->Display(out);
        }
    }
    out << "End FunctionTree Display. \n\n";
    return out;
}

// The vector is a copy, so changing it leaves the tree alone, but the nodes in it still belong to
// this node.
std::vector<FunctionTree*> FunctionTreeImp::Children() {
    return fvChildren;
}

const FunctionTree* FunctionTreeImp::GetRoot() const {
    const FunctionTree* node = this;
    while (node->GetParent() != nullptr) {
        node = node->GetParent();
    }
    return node;
}

// Turning children off destroys the existing ones at once, and turning them on again does not
// bring them back.
void FunctionTreeImp::SetAllowsChildren(bool allows) {
    if (allows == fAllowsChildren) {
        return;
    }
    fAllowsChildren = allows;
    if (!allows) {
        RemoveAllChildren();
    }
}

bool FunctionTreeImp::IsRoot() const {
    return fpParent == nullptr;
}

int FunctionTreeImp::GetLevel() const {
    int level = 0;
    for (const FunctionTree* node = fpParent; node != nullptr; node = node->GetParent()) {
        ++level;
    }
    return level;
}

// The climb starts at this node, so a node counts as its own ancestor; IsNodeDescendant includes
// the node itself in the same way.
bool FunctionTreeImp::IsNodeAncestor(const FunctionTree* node) const {
    if (node == nullptr) {
        return false;
    }
    for (const FunctionTree* n = this; n != nullptr; n = n->GetParent()) {
        if (n == node) {
            return true;
        }
    }
    return false;
}

bool FunctionTreeImp::IsNodeDescendant(const FunctionTree* node) const {
    for (const FunctionTree* n = node; n != nullptr; n = n->GetParent()) {
        if (n == this) {
            return true;
        }
    }
    return false;
}

bool FunctionTreeImp::IsNodeChild(const FunctionTree* node) const {
    return node != nullptr && !fvChildren.empty() && node->GetParent() == this;
}

// A node is its own sibling, even a root, which matches GetSiblingCount answering 1 there.
bool FunctionTreeImp::IsNodeSibling(const FunctionTree* node) const {
    if (node == nullptr) {
        return false;
    }
    if (node == this) {
        return true;
    }
    return fpParent != nullptr && node->GetParent() == fpParent;
}

int FunctionTreeImp::GetSiblingCount() const {
    return fpParent == nullptr ? 1 : fpParent->GetChildCount();
}

FunctionTree* FunctionTreeImp::GetFirstChild() const {
    return fvChildren.empty() ? nullptr : fvChildren.front();
}

FunctionTree* FunctionTreeImp::GetLastChild() const {
    return fvChildren.empty() ? nullptr : fvChildren.back();
}

// The place comes from GetIndex, so with repeated ids the answer follows the first match. An
// unknown child gives null, as the last one does.
FunctionTree* FunctionTreeImp::GetChildAfter(const FunctionTree* child) const {
    const int index = GetIndex(child);
    if (index < 0 || index + 1 >= GetChildCount()) {
        return nullptr;
    }
    return fvChildren[static_cast<size_t>(index + 1)];
}

FunctionTree* FunctionTreeImp::GetChildBefore(const FunctionTree* child) const {
    const int index = GetIndex(child);
    if (index <= 0) {
        return nullptr;
    }
    return fvChildren[static_cast<size_t>(index - 1)];
}

FunctionTree* FunctionTreeImp::GetNextSibling() const {
    return SiblingOf(this, 1);
}

FunctionTree* FunctionTreeImp::GetPreviousSibling() const {
    return SiblingOf(this, -1);
}

FunctionTree* FunctionTreeImp::GetFirstLeaf() const {
    // The cast is needed because a leaf returns itself as a non-const pointer.
    return FirstLeafOf(const_cast<FunctionTreeImp*>(this));
}

FunctionTree* FunctionTreeImp::GetLastLeaf() const {
    return LastLeafOf(const_cast<FunctionTreeImp*>(this));
}

// The first following sibling on the way up leads to the answer, so the node's own subtree is
// skipped. With root r holding a (a1, a2) and b, the next leaf is b from a2 and also from a.
FunctionTree* FunctionTreeImp::GetNextLeaf() const {
    for (const FunctionTree* n = this; n != nullptr; n = n->GetParent()) {
        if (FunctionTree* sibling = SiblingOf(n, 1)) {
            return FirstLeafOf(sibling);
        }
    }
    return nullptr;
}

FunctionTree* FunctionTreeImp::GetPreviousLeaf() const {
    for (const FunctionTree* n = this; n != nullptr; n = n->GetParent()) {
        if (FunctionTree* sibling = SiblingOf(n, -1)) {
            return LastLeafOf(sibling);
        }
    }
    return nullptr;
}

// Preorder step: first child, else the next sibling of the nearest node upwards that has one. For
// r holding a (a1, a2) and b the order is r, a, a1, a2, b, then null.
FunctionTree* FunctionTreeImp::GetNextNode() const {
    if (!fvChildren.empty()) {
        return fvChildren.front();
    }
    for (const FunctionTree* n = this; n != nullptr; n = n->GetParent()) {
        if (FunctionTree* sibling = SiblingOf(n, 1)) {
            return sibling;
        }
    }
    return nullptr;
}

// Reverses GetNextNode: in the tree r with a (a1, a2) and b, the node before b is a2, the last
// leaf under a, and the node before a is its parent r.
FunctionTree* FunctionTreeImp::GetPreviousNode() const {
    if (fpParent == nullptr) {
        return nullptr;
    }
    FunctionTree* sibling = SiblingOf(this, -1);
    if (sibling == nullptr) {
        return fpParent;
    }
    return sibling->GetChildCount() > 0 ? LastLeafOf(sibling) : sibling;
}

// Gives up ownership without deleting and matches by pointer, so an equal id is not enough. The
// caller must then link the child to a new parent.
bool FunctionTreeImp::Detach(const FunctionTree* child) {
    const auto it = std::find(fvChildren.begin(), fvChildren.end(), child);
    if (it == fvChildren.end()) {
        return false;
    }
    fvChildren.erase(it);
    return true;
}

} // namespace AkVelmoraScore_820
