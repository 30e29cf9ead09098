#ifndef TREERULES_RULESNODESELECTION_H
#define TREERULES_RULESNODESELECTION_H

#include <utility>
#include <vector>

#include "treesettings/NodeImp.h"
#include "treesettings/TreeAlgorithm.h"

namespace TreeOut_800 {

// The nodes whose rules a host wants, remembered by node identifier with the number the
// update statements write for each. Never holds a node together with one of its ancestors, and
// a complete set of siblings is replaced by their parent. Resolved against a tree algorithm by
// Synchronize just before use.
class RulesNodeSelection {
public:
    // AddNode's value that stands for the node's own identifier.
    static constexpr int kOwnId = -1000;

    using NodeEntry = std::pair<unsigned, int>;
    using ResolvedNode = std::pair<const tree_800::Node*, int>;

    // Selects the node with its value (kOwnId: its identifier), unless it or an ancestor is
    // selected already; its descendants leave the selection. A null node is ignored.
    void AddNode(const tree_800::Node* node, int value);
    // Deletes the node's entry; the others keep their order.
    void RemoveIfExists(const tree_800::Node& node);
    // Adds an entry for the node when it has none, then replaces every complete set of selected
    // siblings by their parent, climbing as far as such sets reach (the parent takes value).
    void SiblingsLookupAdd(const tree_800::Node& node, int value);
    // The position of the node's entry, or -1.
    int SelectedAlready(const tree_800::Node& node) const;
    // False for null.
    bool HasNode(const tree_800::Node* node) const;
    // Resolves every entry in order through the algorithm's GetNode; nothing for null.
    void Synchronize(const tree_800::TreeAlgorithmBase* algorithm);

    // The selection itself, whose resolved nodes the caller reads.
    const RulesNodeSelection& EnumerateNodes() const { return *this; }
    const std::vector<ResolvedNode>& GetResolvedNodes() const { return fvResolved; }
    // The entries (identifier, value) in insertion order.
    const std::vector<NodeEntry>& EnumerateNodeIds() const { return fvEntries; }

private:
    std::vector<NodeEntry> fvEntries;
    std::vector<ResolvedNode> fvResolved;
};

} // namespace TreeOut_800

#endif
