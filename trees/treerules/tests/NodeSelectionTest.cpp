// Node selection: no node with its ancestor, complete sibling sets replaced by their parent,
// values, and resolution against a tree.
#include "RulesFixture.h"

#include "treerules/RulesNodeSelection.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace node_selection_test {

using TreeOut_800::RulesNodeSelection;
using Entries = std::vector<std::pair<unsigned, int>>;

// The classification fixture: root 0 with children 1, 2, 3; node 1 with 4, 5; node 2 with 6, 7.
TEST(NodeSelection, AddingKeepsTheSelectionFreeOfRedundancy) {
    const treetest::TreeFixture f = treetest::ClassificationFixture();
    const auto node = [&](int id) { return f.tree->GetNode(id); };
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> adds;  // node id, value
        Entries entries;
    } cases[] = {
        {"one node, own id", {{4, RulesNodeSelection::kOwnId}}, {{4, 4}}},
        {"other values are kept", {{4, 17}, {6, -5}}, {{4, 17}, {6, -5}}},
        {"siblings merge into their parent with the last value", {{4, 10}, {5, 11}}, {{1, 11}}},
        {"the merge climbs", {{4, 1}, {5, 2}, {6, 3}, {7, 4}, {3, 5}}, {{0, 5}}},
        {"all children of the root leave the root", {{1, -1000}, {2, -1000}, {3, -1000}}, {{0, 3}}},
        {"a node under a selected parent changes nothing", {{1, 1}, {4, 9}, {5, 9}}, {{1, 1}}},
        {"a node replaces its selected descendants", {{4, 4}, {6, 6}, {1, 7}}, {{6, 6}, {1, 7}}},
        {"the root replaces everything", {{4, 4}, {7, 7}, {3, 3}, {0, 0}}, {{0, 0}}},
        {"the same node twice", {{3, 1}, {3, 2}}, {{3, 1}}},
    };
    for (const auto& c : cases) {
        RulesNodeSelection s;
        for (const auto& add : c.adds) s.AddNode(node(add.first), add.second);
        EXPECT_EQ(s.EnumerateNodeIds(), c.entries) << c.what;
    }
}

TEST(NodeSelection, QueriesRemovalAndResolution) {
    const treetest::TreeFixture f = treetest::ClassificationFixture();
    RulesNodeSelection s;
    s.AddNode(nullptr, 3);
    EXPECT_TRUE(s.EnumerateNodeIds().empty());
    EXPECT_FALSE(s.HasNode(nullptr));
    s.AddNode(f.tree->GetNode(6), 60);
    s.AddNode(f.tree->GetNode(3), 30);
    s.AddNode(f.tree->GetNode(4), 40);
    EXPECT_EQ(s.SelectedAlready(*f.tree->GetNode(3)), 1);
    EXPECT_EQ(s.SelectedAlready(*f.tree->GetNode(5)), -1);
    EXPECT_TRUE(s.HasNode(f.tree->GetNode(4)));
    s.RemoveIfExists(*f.tree->GetNode(3));
    s.RemoveIfExists(*f.tree->GetNode(7));
    EXPECT_EQ(s.EnumerateNodeIds(), (Entries{{6, 60}, {4, 40}}));

    s.Synchronize(f.tree.get());
    ASSERT_EQ(s.EnumerateNodes().GetResolvedNodes().size(), 2u);
    EXPECT_EQ(s.GetResolvedNodes()[0].first, f.tree->GetNode(6));
    EXPECT_EQ(s.GetResolvedNodes()[1].second, 40);
    // Without an algorithm the resolved nodes stay as they were.
    s.AddNode(f.tree->GetNode(3), 30);
    s.Synchronize(nullptr);
    EXPECT_EQ(s.GetResolvedNodes().size(), 2u);
    // A node the tree does not have resolves to null.
    const treetest::TreeFixture other = treetest::RootOnlyFixture();
    s.Synchronize(other.tree.get());
    ASSERT_EQ(s.GetResolvedNodes().size(), 3u);
    EXPECT_EQ(s.GetResolvedNodes()[0].first, nullptr);
}

TEST(NodeSelection, SiblingsLookupAddMergesWithoutTheAncestorCheck) {
    const treetest::TreeFixture f = treetest::ClassificationFixture();
    RulesNodeSelection s;
    s.SiblingsLookupAdd(*f.tree->GetNode(1), 1);
    // Added directly, a child of a selected node gets its entry.
    s.SiblingsLookupAdd(*f.tree->GetNode(4), 4);
    EXPECT_EQ(s.EnumerateNodeIds(), (Entries{{1, 1}, {4, 4}}));
    // The children leave; the parent keeps the entry it had.
    s.SiblingsLookupAdd(*f.tree->GetNode(5), 5);
    EXPECT_EQ(s.EnumerateNodeIds(), (Entries{{1, 1}}));
}

}  // namespace node_selection_test
