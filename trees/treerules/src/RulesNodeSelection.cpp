/*
 * Keeps a reduced set of selected tree nodes as id and value pairs, in which no entry lies below
 * another. AddNode ignores a node already covered by itself or an ancestor and removes entries
 * beneath a new one, and SiblingsLookupAdd replaces a full set of siblings by their parent. Call
 * Synchronize before reading the resolved nodes, because edits touch only fvEntries.
 */
#include "treerules/RulesNodeSelection.h"

#include <algorithm>

namespace TreeOut_800 {

void RulesNodeSelection::AddNode(const tree_800::Node* node, int value) {
    if (node == nullptr) return;
    if (value == kOwnId) value = static_cast<int>(node->GetId());
    for (const tree_800::Node* n = node; n != nullptr; n = n->GetParent())
        if (SelectedAlready(*n) >= 0) return;
    tree_800::PrefixNodeIterator below(node);
    while (below.HasMore() == 0) {
        const tree_800::Node* n = below.Next();
        if (n != nullptr) RemoveIfExists(*n);
    }
    SiblingsLookupAdd(*node, value);
}

void RulesNodeSelection::RemoveIfExists(const tree_800::Node& node) {
    const int at = SelectedAlready(node);
    if (at >= 0) fvEntries.erase(fvEntries.begin() + at);
}

// Climbs as long as each level is complete: with 3 already selected, adding its only sibling 4
// leaves just their parent, which takes the value passed for 4.
void RulesNodeSelection::SiblingsLookupAdd(const tree_800::Node& node, int value) {
    if (SelectedAlready(node) < 0) fvEntries.emplace_back(node.GetId(), value);
    const tree_800::Node* parent = node.GetParent();
    if (parent == nullptr) return;
    for (unsigned i = 0; i < parent->GetNumChildren(); ++i) {
        const tree_800::Node* child = parent->GetChild(i);
        if (child == nullptr || SelectedAlready(*child) < 0) return;
    }
    for (unsigned i = 0; i < parent->GetNumChildren(); ++i) RemoveIfExists(*parent->GetChild(i));
    SiblingsLookupAdd(*parent, value);
}

int RulesNodeSelection::SelectedAlready(const tree_800::Node& node) const {
    const unsigned id = node.GetId();
    const auto at = std::find_if(fvEntries.begin(), fvEntries.end(), [id](const NodeEntry& e) { return e.first == id; });
    return at == fvEntries.end() ? -1 : static_cast<int>(at - fvEntries.begin());
}

bool RulesNodeSelection::HasNode(const tree_800::Node* node) const {
    return node != nullptr && SelectedAlready(*node) >= 0;
}

void RulesNodeSelection::Synchronize(const tree_800::TreeAlgorithmBase* algorithm) {
    // A null algorithm leaves the earlier resolved nodes standing.
    if (algorithm == nullptr) return;
    fvResolved.clear();
    for (const NodeEntry& e : fvEntries) fvResolved.emplace_back(algorithm->GetNode(static_cast<int>(e.first)), e.second);
}

} // namespace TreeOut_800
