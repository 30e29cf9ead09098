// The common tree algorithm driven as the host drives it, over the scripted grower.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/TreeFixtures.h"
#include "treecommon/TreeStatusCodes.h"
#include "treeutil/SkUtils.h"

namespace tree_algorithm_test {

using AkTree_800::AkStatus;
using statcom_800::StatNodeImp;
using treetest::Grower;
using treetest::ScriptedAlgorithm;
using treetest::Shape;
using Action = ScriptedAlgorithm::Action;
namespace codes = AkTree_800::TreeStatusCodes;

// Counts progress calls and ignores the report. RootCreationOutcomes relies on the count being 1
// when a root is kept and 0 when its creation is cancelled or fails.
class CountingListener : public AkTree_800::ProgressListener {
public:
    void Progress(AkTree_800::ProgressReport*) override { ++fCalls; }
    int fCalls = 0;
};

// A classification grower with the root created.
std::unique_ptr<Grower> Rooted() {
    // The script is filled before CreateRoot, and the Grow calls in the tests then run on it. A
    // failed CreateRoot is only recorded here, since EXPECT does not leave the function, so the
    // caller gets its grower in either case and owns it.
    auto g = std::make_unique<Grower>(treetest::ClassificationSettings(), treetest::ClassificationRows());
    treetest::ClassificationScript(g->fAlg->GetScript());
    EXPECT_TRUE(g->fAlg->CreateRoot().IsOK());
    return g;
}

// Nothing of the cache is left in the scratch folder once the algorithm is gone.
void ExpectClean(Grower& g) {
    // Destroy has to run first, because the cache files live as long as the algorithm does. The
    // folder belongs to the grower, so it must be looked at while g is still alive.
    EXPECT_EQ(g.Destroy(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(g.fDir.Path()));
}

// The fixture's constructor has already run Init and left the result in fStatus, so the Init below
// is the second one.
TEST(TreeAlgorithm, InitTwiceKeepsTheFirst) {
    Grower g(treetest::ClassificationSettings(), treetest::ClassificationRows());
    ASSERT_EQ(g.fStatus, AkStatus());
    statcom_800::CacheData* cache = g.fAlg->GetCacheData();
    // An empty record set at another address. Had the second Init taken effect, GetLearningRecords
    // would return &other instead of &g.fRecords.
    VectorTreeRecords other;
    const AkStatus again = g.fAlg->Init(treetest::ClassificationSettings(), other, nullptr, &g.fEnv);
    // A repeated Init is reported with its own code but the flag true, so it is not an error. The
    // pointer checks that follow prove that neither the records nor the cache were replaced.
    EXPECT_EQ(again, AkStatus(codes::kAlreadyDone, true));
    EXPECT_EQ(g.fAlg->GetLearningRecords(), &g.fRecords);
    EXPECT_EQ(g.fAlg->GetCacheData(), cache);
    ExpectClean(g);
}

TEST(TreeAlgorithm, InitWithoutPredictorsCreatesNoCache) {
    tree_800::CCartSettings s;
    // The target is described but AddPredictorSettings is not called, which alone makes the
    // settings unusable. Init then has to leave cache, settings and tree kind unset, not half
    // filled.
    s.GetCoreSettings().GetTargetSettings()->SetNumValues(2);
    Grower g(s, {});
    EXPECT_EQ(g.fStatus, AkStatus(codes::kInvalidArgument, false));
    EXPECT_EQ(g.fAlg->GetCacheData(), nullptr);
    EXPECT_EQ(g.fAlg->GetAlgSettings(), nullptr);
    EXPECT_FALSE(g.fAlg->HasClassificationTree());
    ExpectClean(g);
}

TEST(TreeAlgorithm, EmptyTemporaryDirectoryTakesTheWorkingFolder) {
    TreeScratchDir work;
    const std::string before = skg_800::GetCurrentFolder();
    // The current folder belongs to the whole process, so it is saved above and put back at the
    // end for the tests that run later.
    ASSERT_EQ(chdir(work.Path().c_str()), 0);
    {
        Grower g(treetest::ClassificationSettings(), treetest::ClassificationRows(), false);
        // The empty name has to be set before Init, because the cache folder already exists when
        // Init returns.
        g.fEnv.SetCPTempDirectory("");
        ASSERT_TRUE(g.fAlg->Init(treetest::ClassificationSettings(), g.fRecords, nullptr, &g.fEnv).IsOK());
        // Both sides come from the current folder after the chdir, so it does not matter how
        // work.Path() spells the same folder.
        EXPECT_EQ(std::string(g.fAlg->GetEnvironmentSettings().GetTempDirectory()), skg_800::GetCurrentFolder());
        EXPECT_FALSE(std::filesystem::is_empty(work.Path()));  // the cache folder
        // Destroy stands inside the block so that the cache folder is gone before the emptiness
        // check below and before the working folder changes back.
        g.Destroy();
    }
    EXPECT_TRUE(std::filesystem::is_empty(work.Path()));
    ASSERT_EQ(chdir(before.c_str()), 0);
}

// The outcome of the first CreateRoot is final: later calls do not try again but report what
// happened. A cancelled first call gives kCancelled, and then kRootCancelledBefore each time.
TEST(TreeAlgorithm, RootCreationOutcomes) {
    struct Case {
        const char* name;
        Action action;
        long code;
        AkStatus first;
        bool rootKept;
        int listenerCalls;
        AkStatus later;
    };
    const Case cases[] = {
        {"plain", Action::kReturn, 0, AkStatus(0, true), true, 1, AkStatus(codes::kAlreadyDone, true)},
        {"classes adjusted", Action::kReturn, codes::kClassesAdjusted, AkStatus(codes::kClassesAdjusted, true), true, 1,
         AkStatus(codes::kAlreadyDone, true)},
        {"priors adjusted", Action::kReturn, codes::kPriorsAdjusted, AkStatus(codes::kPriorsAdjusted, true), true, 1,
         AkStatus(codes::kAlreadyDone, true)},
        {"grown with a warning", Action::kReturn, codes::kGrownWithWarning, AkStatus(codes::kGrownWithWarning, true),
         true, 1, AkStatus(codes::kAlreadyDone, true)},
        {"cancelled", Action::kCancel, 0, AkStatus(codes::kCancelled, true), false, 0,
         AkStatus(codes::kRootCancelledBefore, false)},
        {"failed", Action::kReturn, codes::kCacheFailure, AkStatus(codes::kCacheFailure, false), false, 0,
         AkStatus(codes::kRootFailedBefore, false)},
        {"threw", Action::kThrow, 0, AkStatus(codes::kCacheFailure, false), false, 0,
         AkStatus(codes::kRootFailedBefore, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grower g(treetest::ClassificationSettings(), treetest::ClassificationRows());
        treetest::ClassificationScript(g.fAlg->GetScript());
        CountingListener listener;
        g.fAlg->SetProgress(&listener);
        // The 1 picks the first call of CreateRootImp. The hook has to be set before CreateRoot,
        // as there is no second attempt it could act on.
        g.fAlg->SetHook("CreateRootImp", 1, c.action, c.code);
        const AkStatus first = g.fAlg->CreateRoot();
        EXPECT_EQ(first, c.first);
        // Cancelling keeps no root and yet is no error, so it is left out here. A throw does count
        // as an error and arrives as kCacheFailure, not as an exception.
        EXPECT_EQ(first.IsError(), !c.rootKept && c.action != Action::kCancel);
        if (c.rootKept) {
            EXPECT_TRUE(first.IsOK());
        }
        EXPECT_EQ(g.fAlg->GetRoot() != nullptr, c.rootKept);
        EXPECT_EQ(listener.fCalls, c.listenerCalls);
        EXPECT_EQ(g.fAlg->CreateRoot(), c.later);
        // Asked twice, to show that reporting the earlier outcome does not change it.
        EXPECT_EQ(g.fAlg->CreateRoot(), c.later);
        if (!c.rootKept) {
            // Without a root Grow answers kNoTree, whatever the reason the root is missing.
            EXPECT_EQ(g.fAlg->Grow(nullptr), AkStatus(codes::kNoTree, false));
        }
        ExpectClean(g);
    }
}

// Shape writes each node as its path from the root, then # and its id: 1.0#3 is child 0 of child
// 1, with id 3, and the root has an empty path.
TEST(TreeAlgorithm, GrowResults) {
    struct Case {
        const char* name;
        bool script;
        AkStatus result;
        std::vector<std::string> shape;
    };
    const Case cases[] = {
        {"nothing to grow", false, AkStatus(codes::kNothingGrown, true), {"#0"}},
        {"levels, then nothing", true, AkStatus(0, true), {"#0", "0#1", "1#2", "1.0#3", "1.1#4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grower g(treetest::ClassificationSettings(), treetest::ClassificationRows());
        // Without a script the grower has no split to offer, so Grow leaves the root alone and
        // returns kNothingGrown, still with the flag true.
        if (c.script) treetest::ClassificationScript(g.fAlg->GetScript());
        ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
        // Grow repeats levels until one adds nothing. That last empty level does not spoil the
        // result: once a level has grown, the code is 0.
        EXPECT_EQ(g.fAlg->Grow(nullptr), c.result);
        EXPECT_EQ(Shape(g.fAlg->GetRoot()), c.shape);
        ExpectClean(g);
    }
    // One level at a time; the last call finds nothing.
    auto g = Rooted();
    EXPECT_EQ(g->fAlg->GrowOneLevel(nullptr), AkStatus(0, true));
    EXPECT_EQ(Shape(g->fAlg->GetRoot()), (std::vector<std::string>{"#0", "0#1", "1#2"}));
    // A given node limits the level to its branch, and null stands for the root. Node 1 gets the
    // children 1.0 and 1.1 here, which uses up the script.
    EXPECT_EQ(g->fAlg->GrowOneLevel(g->Node("1")), AkStatus(0, true));
    EXPECT_EQ(g->fAlg->GrowOneLevel(nullptr), AkStatus(codes::kNothingGrown, true));
    // The call that found nothing is counted too, so it is the grower step that discovers the end.
    EXPECT_EQ(g->fAlg->GetCalls("GrowImp"), 3);
    ExpectClean(*g);
}

// A node is accepted only by the tree that owns it. Each entry point that takes a base node
// refuses a foreign one with kInvalidArgument, and the tree the node came from stays as it was.
TEST(TreeAlgorithm, NodesOfAnotherTreeAndNoRoot) {
    auto a = Rooted();
    auto b = Rooted();
    EXPECT_EQ(a->fAlg->Grow(b->fAlg->GetRoot()), AkStatus(codes::kInvalidArgument, false));
    EXPECT_EQ(a->fAlg->RemoveBranch(b->fAlg->GetRoot()), AkStatus(codes::kInvalidArgument, false));
    EXPECT_EQ(a->fAlg->GrowOneLevel(tree_800::SplitRule(tree_800::OSplitRule(0, 3.5)), b->fAlg->GetRoot()),
              AkStatus(codes::kInvalidArgument, false));
    EXPECT_EQ(Shape(b->fAlg->GetRoot()), std::vector<std::string>{"#0"});
    Grower none(treetest::ClassificationSettings(), treetest::ClassificationRows());
    EXPECT_EQ(none.fAlg->Grow(nullptr), AkStatus(codes::kNoTree, false));
    // CheckBaseNode returns a bare code, not an AkStatus. Null normally means the root, so with no
    // root there is nothing it could stand for.
    EXPECT_EQ(none.fAlg->CheckBaseNode(nullptr), codes::kNoTree);
    EXPECT_EQ(none.fAlg->GetNode(0), nullptr);
    ExpectClean(*a);
    ExpectClean(*b);
    ExpectClean(none);
}

TEST(TreeAlgorithm, CancelBeforeGrow) {
    auto g = Rooted();
    g->fAlg->Cancel();
    EXPECT_EQ(g->fAlg->Grow(nullptr), AkStatus(codes::kCancelled, true));
    // The cancel is seen before the first grower step, so no work is done and the tree is
    // unchanged.
    EXPECT_EQ(g->fAlg->GetCalls("GrowImp"), 0);
    EXPECT_EQ(Shape(g->fAlg->GetRoot()), std::vector<std::string>{"#0"});
    // The request is used up by the call that reported it. The next Grow runs to the end without
    // any reset.
    EXPECT_EQ(g->fAlg->Grow(nullptr), AkStatus(0, true));
    EXPECT_EQ(Shape(g->fAlg->GetRoot()), (std::vector<std::string>{"#0", "0#1", "1#2", "1.0#3", "1.1#4"}));
    // A rule given after a cancel: error severity.
    auto h = Rooted();
    h->fAlg->Cancel();
    EXPECT_EQ(h->fAlg->GrowOneLevel(tree_800::SplitRule(tree_800::OSplitRule(0, 3.5)), nullptr),
              AkStatus(codes::kCancelled, false));
    ExpectClean(*g);
    ExpectClean(*h);
}

TEST(TreeAlgorithm, CancelInsideAGrowerStep) {
    auto g = Rooted();
    // The second GrowImp call is the one that would split node 1. The first level is complete by
    // then and stays, and the next Grow carries on from it to all five nodes.
    g->fAlg->SetHook("GrowImp", 2, Action::kCancel);
    EXPECT_EQ(g->fAlg->Grow(nullptr), AkStatus(codes::kCancelled, true));
    EXPECT_EQ(Shape(g->fAlg->GetRoot()), (std::vector<std::string>{"#0", "0#1", "1#2"}));
    EXPECT_EQ(g->fAlg->Grow(nullptr), AkStatus(0, true));
    EXPECT_EQ(Shape(g->fAlg->GetRoot()).size(), 5u);
    ExpectClean(*g);
}

TEST(TreeAlgorithm, ExceptionFromTheGrowerKeepsEarlierLevels) {
    auto g = Rooted();
    g->fAlg->SetHook("GrowImp", 2, Action::kThrow);
    // The exception does not leave Grow; it is turned into kCacheFailure with the flag false.
    EXPECT_EQ(g->fAlg->Grow(nullptr), AkStatus(codes::kCacheFailure, false));
    EXPECT_EQ(Shape(g->fAlg->GetRoot()), (std::vector<std::string>{"#0", "0#1", "1#2"}));
    // A failing code after growth stops the repetition with that code.
    g->fAlg->SetHook("GrowImp", 3, Action::kReturn, codes::kTempFileFailure);
    EXPECT_EQ(g->fAlg->Grow(nullptr), AkStatus(codes::kTempFileFailure, false));
    ExpectClean(*g);
}

TEST(TreeAlgorithm, GrowOneLevelWithARule) {
    // On a node with children: 10018.
    auto g = Rooted();
    ASSERT_TRUE(g->fAlg->GrowOneLevel(nullptr).IsOK());
    EXPECT_EQ(g->fAlg->GrowOneLevel(tree_800::SplitRule(tree_800::OSplitRule(0, 3.5)), nullptr),
              AkStatus(codes::kNodeHasChildren, false));
    // A predictor out of range: 10013 and the tree unchanged.
    EXPECT_EQ(g->fAlg->GrowOneLevel(tree_800::SplitRule(tree_800::OSplitRule(7, 3.5)), g->Node("0")),
              AkStatus(codes::kRuleCutOutOfRange, false));
    EXPECT_EQ(Shape(g->fAlg->GetRoot()), (std::vector<std::string>{"#0", "0#1", "1#2"}));
    // Both refusals come before the grower is called, so there is no branch to undo.
    EXPECT_EQ(g->fAlg->GetCalls("GrowImpRule"), 0);

    // A forced split: the rule, marked custom, becomes the first competitor; without a
    // missing-value child one child more takes records the rule cannot route.
    auto f = Rooted();
    tree_800::OSplitRule rule(0, 3.5);
    // The zero code comes with the flag false here, whereas the overload without a rule gives
    // AkStatus(0, true).
    ASSERT_EQ(f->fAlg->GrowOneLevel(tree_800::SplitRule(rule), nullptr), AkStatus(0, false));
    StatNodeImp* root = f->fAlg->GetRootImp();
    EXPECT_TRUE(root->HasForcedSplit());
    EXPECT_TRUE(root->GetCompetitorImp(0)->HasProperty(tree_800::kRuleCustom));
    EXPECT_EQ(root->GetCompetitorImp(0)->Compare(rule), 0);
    EXPECT_EQ(root->GetNumCompetitors(), 3u);
    EXPECT_EQ(Shape(root), (std::vector<std::string>{"#0", "0#1", "1#2", "2#3"}));
    EXPECT_EQ(f->Node("0")->GetNodeSize(tree_800::kLearningSample), 4);  // x0 1, 2, 3 with frequencies 1, 2, 1
    // The extra child exists even when no learning record needs it.
    EXPECT_EQ(f->Node("2")->GetNodeSize(tree_800::kLearningSample), 0);

    // A grower failure with a rule takes the branch away again.
    auto h = Rooted();
    h->fAlg->SetHook("GrowImpRule", 1, Action::kReturn, codes::kCacheFailure);
    EXPECT_EQ(h->fAlg->GrowOneLevel(tree_800::SplitRule(rule), nullptr), AkStatus(codes::kCacheFailure, false));
    EXPECT_EQ(Shape(h->fAlg->GetRoot()), std::vector<std::string>{"#0"});
    // Undoing the branch also clears the forced mark. The root is a plain leaf again and can be
    // grown without a rule below, where child 0 gets the weight 9 of the scripted split, not the 4
    // that the rule x0 <= 3.5 would give.
    EXPECT_FALSE(h->fAlg->GetRootImp()->HasForcedSplit());
    EXPECT_EQ(h->fAlg->GrowOneLevel(nullptr), AkStatus(0, true));
    EXPECT_EQ(h->Node("0")->GetNodeSize(tree_800::kLearningSample), 9);
    ExpectClean(*g);
    ExpectClean(*f);
    ExpectClean(*h);
}

TEST(TreeAlgorithm, ReorderSiblingsAndResetIds) {
    auto g = Rooted();
    ASSERT_TRUE(g->fAlg->Grow(nullptr).IsOK());
    const tree_800::Node* root = g->fAlg->GetRoot();
    // These pointers are used across the reordering, which moves the nodes and does not recreate
    // them.
    const tree_800::Node* c0 = root->GetChild(0);
    const tree_800::Node* c1 = root->GetChild(1);
    struct Case {
        const char* name;
        std::vector<const tree_800::Node*> nodes;
        AkStatus status;
    };
    // Fewer than two nodes or a null entry is a bad argument. Valid nodes that are not the
    // children of one parent, each listed once, give kNotSiblings, as c1 does together with its
    // own child.
    const Case cases[] = {
        {"one node", {c0}, AkStatus(codes::kInvalidArgument, false)},
        {"a null node", {c0, nullptr}, AkStatus(codes::kInvalidArgument, false)},
        {"a subset", {c1, c1->GetChild(0)}, AkStatus(codes::kNotSiblings, false)},
        {"a node listed twice", {c1, c1}, AkStatus(codes::kNotSiblings, false)},
        {"the root", {root, c0}, AkStatus(codes::kNotSiblings, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g->fAlg->ReorderSiblings(c.nodes), c.status);
        EXPECT_EQ(root->GetChild(0), c0);
    }
    auto other = Rooted();
    // A foreign node is a bad argument and not merely a missing sibling, so ownership is checked
    // apart from parentage.
    EXPECT_EQ(g->fAlg->ReorderSiblings({c0, other->fAlg->GetRoot()}), AkStatus(codes::kInvalidArgument, false));
    EXPECT_EQ(g->fAlg->ReorderSiblings({c1, c0}), AkStatus());
    EXPECT_EQ(root->GetChild(0), c1);
    EXPECT_EQ(root->GetChild(1), c0);
    // Ids stay until renumbered breadth first.
    EXPECT_EQ(Shape(root), (std::vector<std::string>{"#0", "0#2", "0.0#3", "0.1#4", "1#1"}));
    g->fAlg->ResetNodeIds();
    // Both nodes of the first level are numbered before their children, so path 1 gets id 2 and
    // path 0.0 gets id 3.
    EXPECT_EQ(Shape(root), (std::vector<std::string>{"#0", "0#1", "0.0#3", "0.1#4", "1#2"}));
    // The lookup follows the new numbers: c0 had id 1 before the renumbering. An id that no node
    // has gives null.
    EXPECT_EQ(g->fAlg->GetNode(2), c0);
    EXPECT_EQ(g->fAlg->GetNode(9), nullptr);
    ExpectClean(*g);
    ExpectClean(*other);
}

// A tree of n classes over one record per class (n = 1: two records of one class).
TEST(TreeAlgorithm, RootCriticalStopCountsClasses) {
    struct Case {
        int classes;
        AkStatus status;
    };
    // One class has no spread to split on, 1000 is the largest count accepted, and 1001 is refused
    // while the root is made.
    const Case cases[] = {{1, AkStatus(codes::kNoSpread, false)},
                          {2, AkStatus(0, true)},
                          {1000, AkStatus(0, true)},
                          {1001, AkStatus(codes::kTooManyClasses, false)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classes);
        tree_800::CCartSettings s;
        s.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
        s.GetCoreSettings().GetTargetSettings()->SetNumValues(c.classes);
        s.GetCoreSettings().AddPredictorSettings();
        std::vector<std::vector<double>> rows;
        // With one class the maximum gives two rows, both of class 0, so the refusal comes from
        // the missing spread and not from a lack of records. From two classes on, i % classes is i
        // and each class has one row.
        for (int i = 0; i < std::max(c.classes, 2); ++i) rows.push_back({static_cast<double>(i % c.classes), 1.0 * i});
        Grower g(s, rows);
        EXPECT_EQ(g.fAlg->CreateRoot(), c.status);
        if (c.classes == 1000) {
            EXPECT_EQ(g.fAlg->CheckRootCriticalStop(), 0);
        }
        ExpectClean(g);
    }
    // A regression target without spread.
    tree_800::RCartSettings r;
    r.GetCoreSettings().AddPredictorSettings();
    // The predictor varies while the target is 2 throughout, so the spread that counts is that of
    // the target.
    Grower flat(r, {{2.0, 1.0}, {2.0, 2.0}, {2.0, 3.0}});
    EXPECT_EQ(flat.fAlg->CreateRoot(), AkStatus(codes::kNoSpread, false));
    // No rows at all is told apart from no spread and has its own code.
    Grower empty(r, {});
    EXPECT_EQ(empty.fAlg->CreateRoot(), AkStatus(codes::kEmptyRoot, false));
    ExpectClean(flat);
    ExpectClean(empty);
}

}  // namespace tree_algorithm_test
