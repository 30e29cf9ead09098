// Apply trees: construction and walk order, moving nodes by Add and Insert, refusals, removal,
// identifier equality, clones that outlive their source with shared constants, node stats
// ownership and the display text.
#include "pmmlcore/ApplyNodeStats.h"
#include "pmmlcore/FunctionTreeImp.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace function_tree_test {

using namespace AkVelmoraScore_820;

using TF = TransformFunctionCodes;

// Builds a free inner node: the constructor argument true lets it take children. The statistics
// object is local, so the node has to keep its own copy. The caller owns the node until a parent
// accepts it.
FunctionTreeImp* MakeApply(const std::string& id, TF::TransformFunction code) {
    auto* node = new FunctionTreeImp(true);
    ApplyNodeStats stats;
    stats.SetNodeID(id);
    stats.SetTransformFunction(code);
    node->SetNodeStats(stats);
    return node;
}

// Builds a leaf, since false makes it refuse children. No function is set, so its code stays at
// the initial TF_NONE, number 69.
FunctionTreeImp* MakeField(const std::string& id, const std::string& field) {
    auto* node = new FunctionTreeImp(false);
    ApplyNodeStats stats;
    stats.SetNodeID(id);
    stats.SetParameterName(field);
    node->SetNodeStats(stats);
    return node;
}

// Hands value over to the statistics. The node's copy shares it, so the constant survives the end
// of the local object, and the caller must not delete it.
FunctionTreeImp* MakeConst(const std::string& id, ScoreValue* value) {
    auto* node = new FunctionTreeImp(false);
    ApplyNodeStats stats;
    stats.SetNodeID(id);
    stats.SetConstNode(true);
    stats.SetValue(value);
    node->SetNodeStats(stats);
    return node;
}

// Accepts null so that a failing comparison can print something instead of crashing.
std::string Id(const FunctionTree* node) {
    return node == nullptr ? "null" : node->GetNodeStats()->nodeId;
}

// Direct children only, in argument order. PreOrder is the helper for whole trees.
std::vector<std::string> ChildIds(const FunctionTree* node) {
    std::vector<std::string> ids;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        ids.push_back(Id(node->GetChildAt(i)));
    }
    return ids;
}

// Identifiers in pre-order through the child lists only.
void PreOrder(const FunctionTree* node, std::vector<std::string>& out) {
    // Recording the node before its children is what makes this pre-order. As it does not use
    // GetNextNode, it can serve as an independent reference for that walk.
    out.push_back(Id(node));
    for (int i = 0; i < node->GetChildCount(); ++i) {
        PreOrder(node->GetChildAt(i), out);
    }
}

// Every child names its holder as parent, and no node object is listed twice anywhere.
void ExpectConsistent(const FunctionTree* node, std::set<const FunctionTree*>& seen) {
    // insert reports false for a node already in the set. Passing the same set for two trees also
    // finds a node that hangs in both, and its final size is the number of nodes reached.
    EXPECT_TRUE(seen.insert(node).second) << "node " << Id(node) << " listed twice";
    for (int i = 0; i < node->GetChildCount(); ++i) {
        EXPECT_EQ(node->GetChildAt(i)->GetParent(), node) << "child " << Id(node->GetChildAt(i));
        ExpectConsistent(node->GetChildAt(i), seen);
    }
}

// (x + 2) * sqrt(y): "1" times over "2" plus (field "3" x, constant "4" 2) and "5" sqrt
// (field "6" y).
struct SampleTree {
    // The six nodes start out free, and the constructor links them. The identifiers follow
    // pre-order, so the expected orders in the tests can be read straight off as 1 to 6.
    FunctionTreeImp* root = MakeApply("1", TF::TF_TIMES);
    FunctionTreeImp* plus = MakeApply("2", TF::TF_PLUS);
    FunctionTreeImp* x = MakeField("3", "x");
    FunctionTreeImp* two = MakeConst("4", new NumericValue(2.0));
    FunctionTreeImp* sqrtNode = MakeApply("5", TF::TF_SQRT);
    FunctionTreeImp* y = MakeField("6", "y");

    SampleTree() {
        // Subtrees are filled before they are hung under the root, and both Insert and Add take
        // part in the building.
        plus->Insert(x, 0);
        plus->Insert(two, 1);
        sqrtNode->Add(y);
        root->Add(plus);
        root->Add(sqrtNode);
    }
    // Deleting the root destroys everything still linked below it. A test must not delete a linked
    // node itself, and a member pointer is no longer usable once its node has been removed.
    ~SampleTree() { delete root; }
    // A copy would hold the same root pointer, and the two destructors would delete one tree
    // twice.
    SampleTree(const SampleTree&) = delete;
    SampleTree& operator=(const SampleTree&) = delete;
};

// The forward walk, the backward walk and the leaf walk are each followed until they return null
// and compared with the order found by plain recursion.
TEST(FunctionTree, BuildsInArgumentOrderAndWalksPreOrder) {
    SampleTree t;
    std::vector<std::string> order;
    PreOrder(t.root, order);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));

    std::vector<std::string> forward;
    // The walk methods return the base type, hence the cast before the next step.
    for (const FunctionTreeImp* n = t.root; n != nullptr;
         n = static_cast<const FunctionTreeImp*>(n->GetNextNode())) {
        forward.push_back(Id(n));
    }
    EXPECT_EQ(forward, order);

    std::vector<std::string> backward;
    // Starts at y, the last node in pre-order, so the walk has to climb from one subtree into the
    // other and end at the root.
    for (const FunctionTreeImp* n = t.y; n != nullptr;
         n = static_cast<const FunctionTreeImp*>(n->GetPreviousNode())) {
        backward.push_back(Id(n));
    }
    EXPECT_EQ(backward, (std::vector<std::string>{"6", "5", "4", "3", "2", "1"}));

    std::vector<std::string> leaves;
    // Inner nodes 1, 2 and 5 are skipped, which leaves 3, 4 and 6.
    for (const FunctionTreeImp* n = static_cast<const FunctionTreeImp*>(t.root->GetFirstLeaf());
         n != nullptr; n = static_cast<const FunctionTreeImp*>(n->GetNextLeaf())) {
        leaves.push_back(Id(n));
    }
    EXPECT_EQ(leaves, (std::vector<std::string>{"3", "4", "6"}));
    EXPECT_EQ(t.root->GetLastLeaf(), t.y);
    // Neighbouring leaves need not share a parent: y hangs under node 5, the constant before it
    // under node 2.
    EXPECT_EQ(t.y->GetPreviousLeaf(), t.two);
    EXPECT_EQ(t.x->GetPreviousLeaf(), nullptr);
    EXPECT_EQ(t.y->GetNextLeaf(), nullptr);
}

TEST(FunctionTree, NavigationAnswers) {
    SampleTree t;
    EXPECT_TRUE(t.root->IsRoot());
    EXPECT_FALSE(t.plus->IsRoot());
    EXPECT_EQ(t.root->GetLevel(), 0);
    EXPECT_EQ(t.plus->GetLevel(), 1);
    EXPECT_EQ(t.y->GetLevel(), 2);
    EXPECT_EQ(t.y->GetRoot(), t.root);
    EXPECT_EQ(t.root->GetRoot(), t.root);
    EXPECT_EQ(t.x->GetParent(), t.plus);
    EXPECT_EQ(t.root->GetParent(), nullptr);

    // The argument is the supposed ancestor, and a node counts as its own ancestor. Null is
    // answered with false.
    EXPECT_TRUE(t.x->IsNodeAncestor(t.root));
    EXPECT_TRUE(t.x->IsNodeAncestor(t.x));
    EXPECT_FALSE(t.x->IsNodeAncestor(t.sqrtNode));
    EXPECT_FALSE(t.x->IsNodeAncestor(nullptr));
    EXPECT_TRUE(t.root->IsNodeDescendant(t.y));
    EXPECT_FALSE(t.y->IsNodeDescendant(t.root));
    EXPECT_FALSE(t.root->IsNodeDescendant(nullptr));
    EXPECT_TRUE(t.plus->IsNodeChild(t.two));
    EXPECT_FALSE(t.plus->IsNodeChild(t.y));
    // Unlike the ancestor and sibling questions, a node is not its own child.
    EXPECT_FALSE(t.x->IsNodeChild(t.x));
    EXPECT_TRUE(t.plus->IsNodeSibling(t.sqrtNode));
    // A node is its own sibling, even a root without a parent. The counts below follow from that:
    // 1 for the root alone, 2 for x and the constant.
    EXPECT_TRUE(t.root->IsNodeSibling(t.root));
    EXPECT_FALSE(t.x->IsNodeSibling(t.y));
    EXPECT_FALSE(t.x->IsNodeSibling(nullptr));
    EXPECT_EQ(t.root->GetSiblingCount(), 1);
    EXPECT_EQ(t.x->GetSiblingCount(), 2);

    // IsLeaf looks at the children present, GetAllowsChildren at the flag. An inner node without
    // children is a leaf that may still accept some.
    EXPECT_TRUE(t.x->IsLeaf());
    EXPECT_FALSE(t.plus->IsLeaf());
    EXPECT_TRUE(t.plus->GetAllowsChildren());
    EXPECT_FALSE(t.x->GetAllowsChildren());
    EXPECT_EQ(t.plus->GetFirstChild(), t.x);
    EXPECT_EQ(t.plus->GetLastChild(), t.two);
    EXPECT_EQ(t.x->GetFirstChild(), nullptr);
    EXPECT_EQ(t.x->GetLastChild(), nullptr);
    EXPECT_EQ(t.plus->GetChildAfter(t.x), t.two);
    EXPECT_EQ(t.plus->GetChildAfter(t.two), nullptr);
    EXPECT_EQ(t.plus->GetChildBefore(t.two), t.x);
    EXPECT_EQ(t.plus->GetChildBefore(t.x), nullptr);
    // y belongs to another parent, so the answer is null, the same as after the last child.
    EXPECT_EQ(t.plus->GetChildAfter(t.y), nullptr);
    EXPECT_EQ(t.plus->GetNextSibling(), t.sqrtNode);
    EXPECT_EQ(t.plus->GetPreviousSibling(), nullptr);
    EXPECT_EQ(t.sqrtNode->GetPreviousSibling(), t.plus);
    EXPECT_EQ(t.root->GetNextSibling(), nullptr);

    // The root has children 0 and 1, so 2 is the first index past the end. Both the plain and the
    // const access must answer null.
    for (int index : {-1, 2, 100}) {
        EXPECT_EQ(t.root->GetChildAt(index), nullptr) << index;
        EXPECT_EQ(static_cast<const FunctionTree*>(t.root)->GetChildAt(index), nullptr) << index;
    }
    const std::vector<FunctionTree*> kids = t.root->Children();
    EXPECT_EQ(kids, (std::vector<FunctionTree*>{t.plus, t.sqrtNode}));
}

// The index has no effect: 0 and -5 both put the new node after the existing children. The order
// of the calls alone decides the order of the arguments.
TEST(FunctionTree, InsertAppendsWhateverTheIndex) {
    SampleTree t;
    FunctionTreeImp* z = MakeField("7", "z");
    t.plus->Insert(z, 0);
    EXPECT_EQ(ChildIds(t.plus), (std::vector<std::string>{"3", "4", "7"}));
    EXPECT_EQ(z->GetParent(), t.plus);
    FunctionTreeImp* w = MakeField("8", "w");
    t.plus->Insert(w, -5);
    EXPECT_EQ(ChildIds(t.plus), (std::vector<std::string>{"3", "4", "7", "8"}));
}

// A node cannot go into itself or into its own descendant, which would close a loop, nor into a
// leaf that allows no children, and null is ignored.
TEST(FunctionTree, InsertRefusals) {
    // Each refused insertion leaves both trees as they were; the caller keeps the node.
    struct Case {
        const char* name;
        // Functions rather than pointers, because each row builds its own tree and the nodes do
        // not exist while the table is written.
        std::function<FunctionTree*(SampleTree&)> target;
        std::function<FunctionTree*(SampleTree&)> child;
    };
    const std::vector<Case> cases = {
        {"into itself", [](SampleTree& t) { return t.plus; }, [](SampleTree& t) { return t.plus; }},
        {"root into its grandchild", [](SampleTree& t) { return t.sqrtNode; },
         [](SampleTree& t) { return t.root; }},
        {"parent into its child", [](SampleTree& t) { return t.plus; },
         [](SampleTree& t) { return t.root; }},
        {"into a leaf", [](SampleTree& t) { return t.x; }, [](SampleTree& t) { return t.y; }},
        {"null", [](SampleTree& t) { return t.root; }, [](SampleTree&) { return nullptr; }},
    };
    for (const Case& c : cases) {
        SampleTree t;
        // Insert and Add are both tried on the same tree, so the two entry points have to refuse
        // alike.
        c.target(t)->Insert(c.child(t), 0);
        c.target(t)->Add(c.child(t));
        std::vector<std::string> order;
        PreOrder(t.root, order);
        EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"})) << c.name;
        std::set<const FunctionTree*> seen;
        ExpectConsistent(t.root, seen);
        // Six different nodes with matching parents show that the refused node was neither lost
        // nor linked a second time.
        EXPECT_EQ(seen.size(), 6U) << c.name;
    }

    // A free node refused by a leaf stays the caller's.
    auto* leaf = MakeField("9", "v");
    auto* free = MakeField("10", "u");
    leaf->Add(free);
    EXPECT_EQ(leaf->GetChildCount(), 0);
    EXPECT_EQ(free->GetParent(), nullptr);
    // The two nodes were never linked, so each needs its own delete.
    delete free;
    delete leaf;
}

// Adding a node that already has a parent takes it out of the old place first, together with
// everything below it, and puts it last in the new one.
TEST(FunctionTree, AddAndInsertMoveANodeThatAlreadyHasAPlace) {
    // Tree A: "a" over a1, a2, a3 (which holds a3x); tree B: "b" over b1. Each row moves nodes;
    // both trees are destroyed afterwards, so a node listed twice would be deleted twice.
    struct Trees {
        FunctionTreeImp* a = MakeApply("a", TF::TF_PLUS);
        FunctionTreeImp* a1 = MakeField("a1", "f1");
        FunctionTreeImp* a2 = MakeField("a2", "f2");
        FunctionTreeImp* a3 = MakeApply("a3", TF::TF_ABS);
        FunctionTreeImp* a3x = MakeField("a3x", "f3");
        FunctionTreeImp* b = MakeApply("b", TF::TF_MINUS);
        FunctionTreeImp* b1 = MakeField("b1", "g1");
        Trees() {
            a->Add(a1);
            a->Add(a2);
            a->Add(a3);
            a3->Add(a3x);
            b->Add(b1);
        }
        // Each node must hang in exactly one of the two trees here, wherever the row has moved it.
        ~Trees() {
            delete a;
            delete b;
        }
        Trees(const Trees&) = delete;
        Trees& operator=(const Trees&) = delete;
    };
    struct Case {
        const char* name;
        std::function<void(Trees&)> move;
        std::vector<std::string> aOrder;
        std::vector<std::string> bOrder;
    };
    // Moving a1 within its own parent gives a2, a3, a3x, a1: the others close up and a1 goes last.
    // Moving a3 to tree b takes a3x along.
    const std::vector<Case> cases = {
        {"Add an existing first child", [](Trees& t) { t.a->Add(t.a1); },
         {"a", "a2", "a3", "a3x", "a1"}, {"b", "b1"}},
        {"Add an existing last child", [](Trees& t) { t.a->Add(t.a3); },
         {"a", "a1", "a2", "a3", "a3x"}, {"b", "b1"}},
        {"Insert an existing child at 0, twice",
         [](Trees& t) {
             // The index 0 is ignored here too. The first call moves a2 to the end, and the second
             // finds it there and changes nothing.
             t.a->Insert(t.a2, 0);
             t.a->Insert(t.a2, 0);
         },
         {"a", "a1", "a3", "a3x", "a2"}, {"b", "b1"}},
        {"Insert a child of another tree", [](Trees& t) { t.a->Insert(t.b1, 0); },
         {"a", "a1", "a2", "a3", "a3x", "b1"}, {"b"}},
        {"Add a grandchild to the root", [](Trees& t) { t.a->Add(t.a3x); },
         {"a", "a1", "a2", "a3", "a3x"}, {"b", "b1"}},
        {"Add a subtree to another tree", [](Trees& t) { t.b->Add(t.a3); },
         {"a", "a1", "a2"}, {"b", "b1", "a3", "a3x"}},
        {"Move a node away and back",
         [](Trees& t) {
             // Going away and back does not restore the old place: a1 was the first child and
             // returns as the last.
             t.b->Add(t.a1);
             t.a->Add(t.a1);
         },
         {"a", "a2", "a3", "a3x", "a1"}, {"b", "b1"}},
        {"Add a whole tree under another", [](Trees& t) { t.b->Add(t.a3); t.a3->Add(t.a1); },
         {"a", "a2"}, {"b", "b1", "a3", "a3x", "a1"}},
    };
    for (const Case& c : cases) {
        Trees t;
        c.move(t);
        std::vector<std::string> aOrder;
        std::vector<std::string> bOrder;
        PreOrder(t.a, aOrder);
        PreOrder(t.b, bOrder);
        EXPECT_EQ(aOrder, c.aOrder) << c.name;
        EXPECT_EQ(bOrder, c.bOrder) << c.name;
        // One set for both trees, so a node left behind in its old tree is reported as listed
        // twice. Seven is the number of nodes in a and b together, so none was dropped either.
        std::set<const FunctionTree*> seen;
        ExpectConsistent(t.a, seen);
        ExpectConsistent(t.b, seen);
        EXPECT_EQ(seen.size(), 7U) << c.name;
    }
}

// Two children share the identifier "same", so only the address can tell which one is meant.
TEST(FunctionTree, MovingFollowsTheObjectNotTheIdentifier) {
    FunctionTreeImp* root = MakeApply("r", TF::TF_PLUS);
    FunctionTreeImp* first = MakeField("same", "p");
    FunctionTreeImp* second = MakeField("same", "q");
    FunctionTreeImp* last = MakeField("z", "z");
    root->Add(first);
    root->Add(second);
    root->Add(last);
    // Unlinking by identifier would take out first instead and leave second, last, second. Going
    // by the object gives first, last, second.
    root->Add(second);
    ASSERT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetChildAt(0), first);
    EXPECT_EQ(root->GetChildAt(1), last);
    EXPECT_EQ(root->GetChildAt(2), second);
    delete root;
}

// Two nodes are equal when their identifiers are, whatever they contain: a field with identifier 4
// equals the constant 4, while another field on x with identifier 99 does not equal node 3.
TEST(FunctionTree, EqualityAndIndexGoByIdentifier) {
    SampleTree t;
    // Neither node is ever put into a tree, so the test has to own them.
    std::unique_ptr<FunctionTreeImp> twin(MakeField("4", "other"));
    std::unique_ptr<FunctionTreeImp> stranger(MakeField("99", "x"));
    EXPECT_TRUE(*twin == *t.two);
    EXPECT_FALSE(*stranger == *t.x);
    EXPECT_EQ(t.plus->GetIndex(t.two), 1);
    // The twin is not in the tree, yet it gets index 1, because the search compares identifiers.
    // To find out whether a particular object is a child, compare addresses.
    EXPECT_EQ(t.plus->GetIndex(twin.get()), 1);
    EXPECT_EQ(t.plus->GetIndex(stranger.get()), -1);
    // Only direct children are searched, so a node deeper elsewhere gives -1, as does null.
    EXPECT_EQ(t.plus->GetIndex(t.y), -1);
    EXPECT_EQ(t.plus->GetIndex(nullptr), -1);
    EXPECT_EQ(t.x->GetIndex(t.x), -1);
}

TEST(FunctionTree, RemovalDestroysAndClosesTheGap) {
    {
        SampleTree t;
        // Destroys x, so t.x must not be used after this. The constant moves up from index 1 to
        // index 0.
        t.plus->Remove(0);
        EXPECT_EQ(ChildIds(t.plus), (std::vector<std::string>{"4"}));
        // An index past the end or below zero removes nothing.
        t.plus->Remove(5);
        t.plus->Remove(-1);
        EXPECT_EQ(ChildIds(t.plus), (std::vector<std::string>{"4"}));
        // y stays alive and in place, which is why it can still be passed to its real parent two
        // lines below.
        t.root->Remove(t.y); // not a child of the root
        EXPECT_EQ(t.sqrtNode->GetChildCount(), 1);
        t.sqrtNode->Remove(t.y);
        EXPECT_TRUE(t.sqrtNode->IsLeaf());
        // The last use of t.plus, as the node removes itself from the root here and node 5 becomes
        // the only child.
        t.plus->RemoveFromParent();
        EXPECT_EQ(ChildIds(t.root), (std::vector<std::string>{"5"}));
        t.root->RemoveFromParent(); // a root has no parent: nothing happens
        t.root->RemoveAllChildren();
        EXPECT_TRUE(t.root->IsLeaf());
    }
    {
        // Remove(child) removes the object asked for, not the first equal identifier.
        FunctionTreeImp* root = MakeApply("r", TF::TF_PLUS);
        FunctionTreeImp* first = MakeField("same", "p");
        FunctionTreeImp* second = MakeField("same", "q");
        root->Add(first);
        root->Add(second);
        // GetIndex would answer 0 for second, the position of first, so Remove has to look for the
        // address.
        root->Remove(second);
        ASSERT_EQ(root->GetChildCount(), 1);
        EXPECT_EQ(root->GetChildAt(0), first);
        delete root;
    }
    {
        SampleTree t;
        // Allowing children on a node that already allows them leaves the two existing ones alone.
        t.root->SetAllowsChildren(true);
        EXPECT_EQ(t.root->GetChildCount(), 2);
        // Forbidding children also removes the ones already there, so every member pointer below
        // the root is stale from here on.
        t.root->SetAllowsChildren(false);
        EXPECT_TRUE(t.root->IsLeaf());
        EXPECT_FALSE(t.root->GetAllowsChildren());
        t.x = MakeField("3", "x");
        t.root->Add(t.x);
        EXPECT_TRUE(t.root->IsLeaf());
        // The root refused the node, so it still belongs to the test.
        delete t.x;
        t.root->SetAllowsChildren(true);
        // Once children are allowed again the same root accepts a node, and from then on the tree
        // frees it.
        t.root->Add(MakeField("11", "w"));
        EXPECT_EQ(ChildIds(t.root), (std::vector<std::string>{"11"}));
    }
}

// A clone has its own nodes but shares the constants and replacement values with its source. Each
// tree can therefore be destroyed in any order, and a shared value goes with its last holder.
TEST(FunctionTree, CloneOutlivesItsSourceWithSharedValues) {
    // "1" times over "2" plus ("3" x with a missing replacement, constant "4" 2.5) and "5" concat
    // (constant "6" 'ab'), with a result replacement and arrays on the root.
    FunctionTreeImp* source = MakeApply("1", TF::TF_TIMES);
    {
        // Copy, change and set back: the copy keeps the identifier and the function, which a new
        // statistics object would lose.
        ApplyNodeStats stats = *source->GetNodeStats();
        stats.SetRecodeMissValueTo(new NumericValue(-1.0));
        stats.SetInvalidValueTreatmentMethod(ApplyNodeStats::IVT_AS_MISSING);
        stats.AddArray({1.0, 2.0});
        stats.AddArray({3.0});
        source->SetNodeStats(stats);
    }
    FunctionTreeImp* plus = MakeApply("2", TF::TF_PLUS);
    FunctionTreeImp* x = MakeField("3", "x");
    {
        ApplyNodeStats stats = *x->GetNodeStats();
        stats.SetFieldrefRecodeMissValueTo(new NumericValue(7.0));
        x->SetNodeStats(stats);
    }
    plus->Add(x);
    plus->Add(MakeConst("4", new NumericValue(2.5)));
    FunctionTreeImp* concat = MakeApply("5", TF::TF_CONCAT);
    concat->Add(MakeConst("6", new StringValue("ab")));
    source->Add(plus);
    source->Add(concat);

    // The first evaluation fills a field node's slot cache through the read-only view.
    x->GetNodeStats()->varIndex = 4;
    std::unique_ptr<FunctionTree> clone(source->Clone());
    // Cloning an inner node makes that node the root of a new tree, so its parent is null although
    // plus has one.
    std::unique_ptr<FunctionTree> subClone(plus->Clone());
    // Addresses are compared while the source is still alive. Equal pointers show that the values
    // are shared, not duplicated.
    EXPECT_EQ(clone->GetNodeStats()->mapMissingTo, source->GetNodeStats()->mapMissingTo);
    EXPECT_EQ(clone->GetChildAt(0)->GetChildAt(1)->GetNodeStats()->value,
              plus->GetChildAt(1)->GetNodeStats()->value);
    EXPECT_EQ(subClone->GetParent(), nullptr);
    // From here on the clones alone keep the values alive, so the reads below would touch freed
    // memory if the clones merely borrowed them.
    delete source;

    std::vector<std::string> order;
    PreOrder(clone.get(), order);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    std::set<const FunctionTree*> seen;
    ExpectConsistent(clone.get(), seen);
    EXPECT_EQ(clone->GetParent(), nullptr);
    EXPECT_EQ(clone->GetRoot(), clone.get());

    const ApplyNodeStats* root = clone->GetNodeStats();
    EXPECT_EQ(root->function, TF::TF_TIMES);
    ASSERT_NE(root->GetRecodeMissValueRep(), nullptr);
    EXPECT_EQ(root->GetRecodeMissValueRep()->GetDouble(), -1.0);
    EXPECT_EQ(root->GetInvalidValueTreatmentMethod(), ApplyNodeStats::IVT_AS_MISSING);
    EXPECT_EQ(root->arrays, (std::vector<std::vector<double>>{{1.0, 2.0}, {3.0}}));
    EXPECT_TRUE(clone->GetAllowsChildren());

    const ApplyNodeStats* field = clone->GetChildAt(0)->GetChildAt(0)->GetNodeStats();
    EXPECT_EQ(field->parameterName, "x");
    // The cached slot number travels with the clone, instead of starting again at -1.
    EXPECT_EQ(field->varIndex, 4);
    EXPECT_EQ(field->function, TF::TF_NONE);
    ASSERT_NE(field->GetFieldrefRecodeMissValueRep(), nullptr);
    EXPECT_EQ(field->GetFieldrefRecodeMissValueRep()->GetDouble(), 7.0);
    // The flag is cloned as well, so a field leaf in the copy still refuses children.
    EXPECT_FALSE(clone->GetChildAt(0)->GetChildAt(0)->GetAllowsChildren());

    const ApplyNodeStats* two = clone->GetChildAt(0)->GetChildAt(1)->GetNodeStats();
    EXPECT_TRUE(two->constNode);
    ASSERT_NE(two->value, nullptr);
    EXPECT_EQ(two->value->GetDouble(), 2.5);
    const ApplyNodeStats* ab = clone->GetChildAt(1)->GetChildAt(0)->GetNodeStats();
    ASSERT_NE(ab->value, nullptr);
    EXPECT_EQ(ab->value->GetString(), "ab");
    EXPECT_EQ(clone->GetChildAt(1)->GetNodeStats()->function, TF::TF_CONCAT);

    // The sub-tree clone shares the constant with the whole-tree clone and keeps it alive.
    EXPECT_EQ(subClone->GetChildAt(1)->GetNodeStats()->value, two->value);
    // The source is already gone, so after this subClone is the only holder of the constant 2.5.
    clone.reset();
    EXPECT_EQ(subClone->GetChildAt(1)->GetNodeStats()->value->GetDouble(), 2.5);
}

TEST(ApplyNodeStats, InitialValues) {
    const ApplyNodeStats stats;
    EXPECT_TRUE(stats.nodeId.empty());
    EXPECT_EQ(stats.value, nullptr);
    // The number of TF_NONE, one past the last function code. Display prints it for nodes that
    // have no function.
    EXPECT_EQ(static_cast<int>(stats.function), 69);
    EXPECT_TRUE(stats.parameterName.empty());
    EXPECT_EQ(stats.variable, nullptr);
    // -1 means that no slot has been cached yet, as 0 could be a real index.
    EXPECT_EQ(stats.varIndex, -1);
    EXPECT_FALSE(stats.constNode);
    EXPECT_TRUE(stats.arrays.empty());
    EXPECT_EQ(stats.GetRecodeMissValueRep(), nullptr);
    EXPECT_EQ(static_cast<int>(stats.GetInvalidValueTreatmentMethod()), 3);
    EXPECT_EQ(stats.GetFieldrefRecodeMissValueRep(), nullptr);
}

// Values are shared between copies, while the identifier and the arrays are copied outright.
TEST(ApplyNodeStats, CopiesShareValuesAndTheLastOneFreesThem) {
    auto* first = new NumericValue(1.5);
    // Lives outside the inner block, so that it outlasts the object it is copied from.
    auto copy = std::make_unique<ApplyNodeStats>();
    {
        ApplyNodeStats stats;
        stats.SetValue(first);
        stats.SetValue(first); // the value already held: still one owner
        stats.SetNodeID("n");
        stats.AddArray({1.0});
        *copy = stats;
        // Assigning through the reference is still an assignment of the object to itself. It must
        // not release the value before taking it up again.
        ApplyNodeStats& self = stats;
        stats = self;
        EXPECT_EQ(stats.value, first);
        EXPECT_EQ(stats.nodeId, "n");
        EXPECT_EQ(copy->value, first);
        // Clears only this object's arrays. The copy still has its one.
        stats.ClearArray();
        EXPECT_TRUE(stats.arrays.empty());
        EXPECT_EQ(copy->arrays.size(), 1U);
    }
    // The block has ended and the original is destroyed, so the copy is now the value's only
    // holder.
    EXPECT_EQ(copy->value->GetDouble(), 1.5);

    // Replacing a value frees the old one once no copy holds it; null clears.
    copy->SetValue(new NumericValue(2.0));
    EXPECT_EQ(copy->value->GetDouble(), 2.0);
    // The cast gives the null the type ScoreValue*, which selects the setter for raw pointers.
    copy->SetValue(static_cast<ScoreValue*>(nullptr));
    EXPECT_EQ(copy->value, nullptr);

    // Two separately built nodes share one constant through the shared setter.
    ApplyNodeStats a;
    a.SetRecodeMissValueTo(new StringValue("none"));
    ApplyNodeStats b;
    // Passes on the owner, not the raw pointer. Giving the raw pointer to a second object would
    // create a second, unrelated owner and free the value twice.
    b.SetRecodeMissValueTo(a.GetRecodeMissValueOwner());
    b.SetFieldrefRecodeMissValueTo(a.GetRecodeMissValueOwner());
    // Drops a's share. The two slots of b hold the same constant and keep it alive.
    a = ApplyNodeStats();
    EXPECT_EQ(a.GetRecodeMissValueRep(), nullptr);
    EXPECT_EQ(b.GetRecodeMissValueRep()->GetString(), "none");
    EXPECT_EQ(b.GetFieldrefRecodeMissValueRep(), b.GetRecodeMissValueRep());
}

// Children are printed inside their parent's start and end lines. The child count appears only for
// a node that has children, so the empty divide node shows none. Plus is written as a sign, divide
// as its code 3, and nodes without a function as a bare code 69.
TEST(FunctionTree, DisplayText) {
    FunctionTreeImp* root = MakeApply("1", TF::TF_PLUS);
    root->Add(MakeField("2", "age"));
    root->Add(MakeConst("3", new NumericValue(1.0)));
    FunctionTreeImp* divide = MakeApply("4", TF::TF_DIVIDE);
    root->Add(divide);
    std::ostringstream out;
    root->Display(out);
    const std::string expected =
        "Start FunctionTree Display:\n"
        "Node ID = 1\n"
        "Transformation function: +\n"
        "  Level = 0\n\n"
        "Number of children = 3\n"
        "Start FunctionTree Display:\n"
        "Node ID = 2\n"
        "code =69\n"
        "  Parameter Name: age\n"
        "  Level = 1\n\n"
        "End FunctionTree Display. \n\n"
        "Start FunctionTree Display:\n"
        "Node ID = 3\n"
        "code =69\n"
        "  Level = 1\n\n"
        "End FunctionTree Display. \n\n"
        "Start FunctionTree Display:\n"
        "Node ID = 4\n"
        "Transformation function: code =3\n"
        "  Level = 1\n\n"
        "End FunctionTree Display. \n\n"
        "End FunctionTree Display. \n\n";
    // The whole text is compared, so blank lines and spaces count too.
    EXPECT_EQ(out.str(), expected);

    struct Case {
        TF::TransformFunction code;
        const char* line;
    };
    const std::vector<Case> cases = {
        {TF::TF_MINUS, "Transformation function: -\n"},
        {TF::TF_TIMES, "Transformation function: *\n"},
        {TF::TF_ABS, "Transformation function: abs\n"},
        {TF::TF_LN, "Transformation function: ln\n"},
        {TF::TF_SQRT, "Transformation function: sqrt\n"},
        {TF::TF_IMPUTE_CAT_FIELD_MISSING_AGAINST_CON_TARGET, "Transformation function: code =68\n"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<FunctionTreeImp> node(MakeApply("n", c.code));
        std::ostringstream text;
        node->Display(text);
        // The searched text joins the identifier line and the function line, so the function must
        // follow directly after the identifier.
        EXPECT_NE(text.str().find(std::string("Node ID = n\n") + c.line), std::string::npos)
            << c.line;
    }
    // Frees the three children too, divide included.
    delete root;
}

}  // namespace function_tree_test
