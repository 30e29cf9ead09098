#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CartTreeHarness.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "treecache/AlgSettingsUtil.h"
#include "treecommon/TreeStatusCodes.h"

namespace cart_growth_test {

using namespace carttest;
namespace codes = AkTree_800::TreeStatusCodes;
using cart_800::CartNode;


Records Kyphosis() { return LoadCsv(AK_TESTDATA_DIR "/kyphosis.csv", "Kyphosis", {{"Kyphosis", {"0", "1"}}}); }

std::unique_ptr<tree_800::AlgSettings> KyphosisSettings(const Records& recs, const TreeOptions& o = {}) {
    return TreeSettings(recs, true, 2, o);
}

// Answers "cancel" from its n-th question on.
class CancelAfter : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAfter(int n) : fLeft(n) {}
    bool GetCancel() override { return --fLeft <= 0; }
    bool CheckCancel() const override { return fLeft <= 0; }

private:
    int fLeft;
};

TEST(CartAlgorithm, CriterionPicksTheEngine) {
    const Records recs = Kyphosis();
    struct Case {
        int criterion;
        global_800::MeasurementLevel target;
        const char* engine;
        int stored;
    };
    const Case cases[] = {{0, global_800::kNominal, "Gini", 0},
                          {1, global_800::kNominal, "Twoing", 1},
                          {2, global_800::kOrdinal, "OrderedTwoing", 2},
                          {2, global_800::kNominal, "Gini", 2},
                          {3, global_800::kNominal, "Gini", 0}};
    for (const Case& c : cases) {
        TreeOptions o;
        o.criterion = c.criterion;
        auto settings = KyphosisSettings(recs, o);
        settings->GetCoreSettings().GetTargetSettings()->SetMeasureLevel(c.target);
        GrownTree tree(std::move(settings), TreeRows(recs), false);
        ASSERT_TRUE(tree.fpTree);
        const cart_800::ClsEngine* engine = tree.fpTree->GetEngine();
        const std::string name = dynamic_cast<const cart_800::OrderedTwoingEngine*>(engine) != nullptr ? "OrderedTwoing"
                                 : dynamic_cast<const cart_800::TwoingEngine*>(engine) != nullptr      ? "Twoing"
                                 : dynamic_cast<const cart_800::GiniEngine*>(engine) != nullptr        ? "Gini"
                                                                                                       : "none";
        EXPECT_EQ(name, c.engine) << c.criterion;
        const std::unique_ptr<tree_800::AlgSettings> settingsCopy(tree.fpTree->GetAlgSettings());
        const auto& copy = dynamic_cast<const tree_800::CCartSettings&>(*settingsCopy);
        EXPECT_EQ(static_cast<int>(copy.GetSplitCriteria()), c.stored) << c.criterion;
    }
}

TEST(CartAlgorithm, ViewsFollowSurrogatesAndPredictorLevels) {
    // Kyphosis has three continuous predictors; make the second nominal for some cases.
    struct Case {
        int surrogates;
        bool nominal;
        std::vector<int> predictorsPerView;  // predictors in each view, view 0 first
    };
    const Case cases[] = {{0, false, {1, 1, 1}},   // no base view: the sorted views only
                          {0, true, {1, 1, 1}},    // base view of the nominal one, 2 sorted views
                          {3, false, {3, 1, 1, 1}},
                          {3, true, {3, 1, 1}}};
    Records recs = Kyphosis();
    for (const Case& c : cases) {
        Records r = recs;
        r.nominal[1] = c.nominal;
        TreeOptions o;
        o.surrogates = c.surrogates;
        GrownTree tree(KyphosisSettings(r, o), TreeRows(r), false);
        ASSERT_TRUE(tree.fRootStatus.IsOK());
        const auto& views = tree.Root()->GetDataSource()->GetNodeDataViews();
        ASSERT_EQ(views.size(), c.predictorsPerView.size()) << c.surrogates << c.nominal;
        for (std::size_t v = 0; v < views.size(); ++v) {
            EXPECT_EQ(views[v]->GetTemplate().GetNumPredictors(), c.predictorsPerView[v]) << c.surrogates << c.nominal;
        }
        // The first ordered predictor is read from view 0 when there is no base view.
        const std::unique_ptr<tree_800::AlgSettings> copy(tree.fpTree->GetAlgSettings());
        const int preferred = statcom_800::AlgSettingsUtil::GetPreferredViewIndex(copy.get(), 0);
        EXPECT_EQ(preferred, c.surrogates == 0 && !c.nominal ? 0 : 1);
        // Start (predictor 2) is the only column of its sorted view and absent from Age's.
        const skg_800::ViewTemplate& last = views.back()->GetTemplate();
        EXPECT_EQ(CartNode::PredictorIndexInView(&last, 2), 0);
        EXPECT_EQ(CartNode::PredictorIndexInView(&views[static_cast<std::size_t>(preferred)]->GetTemplate(), 2), -1);
    }
}

TEST(CartAlgorithm, RootLoadRefusesWhatTheCountsCannotHold) {
    const Records recs = Kyphosis();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> bad;  // a row added to kyphosis
        long status;
        double rootSize;
    };
    const Case cases[] = {
        {{-1e300, 50, 3, 5}, 0, 81},  // missing class code: skipped
        {{nan, 50, 3, 5}, 0, 81},     // NaN class: skipped
        {{0.5, 50, 3, 5}, 0, 81},     // fractional class: skipped
        {{1e9, 50, 3, 5}, codes::kTooManyClasses, 0},
        {{1000, 50, 3, 5}, codes::kTooManyClasses, 0},
        {{999, 50, 3, 5}, codes::kClassesAdjusted, 81},  // the classes grow; the node table keeps its 2
        {{1, -1, -1, -1}, 0, 81},  // no predictor present: skipped
    };
    for (const Case& c : cases) {
        std::vector<std::vector<double>> rows = TreeRows(recs);
        rows.insert(rows.begin() + 10, c.bad);
        GrownTree tree(KyphosisSettings(recs), rows, false);
        ASSERT_TRUE(tree.fpTree);
        EXPECT_EQ(tree.fRootStatus.GetErrorCode(), c.status) << c.bad[0];
        if (c.rootSize > 0) {
            EXPECT_EQ(tree.Root()->GetNodeSize(tree_800::kLearningSample), c.rootSize) << c.bad[0];
        }
    }
    // A nominal category code beyond 65535 or fractional is skipped.
    Records nominal = recs;
    nominal.nominal[1] = true;
    for (double code : {65536.0, 2.5, -3.0}) {
        std::vector<std::vector<double>> rows = TreeRows(nominal);
        rows.push_back({1, 50, code, 5});
        GrownTree tree(KyphosisSettings(nominal), rows, false);
        ASSERT_TRUE(tree.fRootStatus.IsOK()) << code;
        EXPECT_EQ(tree.Root()->GetNodeSize(tree_800::kLearningSample), 81) << code;
    }
}

TEST(CartAlgorithm, RecordsWithUnusableWeightsAreCountedAndReported) {
    // Kyphosis with a weight of 1 for each record and four more records whose frequency or case
    // weight is 0, below 0, NaN or infinite: they are left out, counted, and the root answers
    // warning 10036; a grown tree as without them.
    const Records recs = Kyphosis();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (bool freq : {true, false}) {
        std::vector<std::vector<double>> rows = TreeRows(recs);
        for (auto& r : rows) r.push_back(1.0);
        for (double w : {0.0, freq ? -1.0 : -0.5, nan, inf}) rows.push_back({1, 50, 3, 5, w});
        auto settings = KyphosisSettings(recs);
        settings->GetCoreSettings().SetFreqWeightFlag(freq);
        settings->GetCoreSettings().SetCaseWeightFlag(!freq);
        GrownTree tree(std::move(settings), rows, false);
        ASSERT_TRUE(tree.fpTree) << freq;
        EXPECT_EQ(tree.fRootStatus.GetErrorCode(), codes::kRecordsDroppedForWeight) << freq;
        EXPECT_TRUE(tree.fRootStatus.IsWarning()) << freq;
        EXPECT_EQ(tree.fpTree->GetNumRecordsDroppedForWeight(), 4) << freq;
        ASSERT_NE(tree.Root(), nullptr);
        EXPECT_EQ(tree.Root()->GetNodeSize(tree_800::kLearningSample), 81) << freq;
    }
}

TEST(CartAlgorithm, EmptyIteratorStopsAtTheRoot) {
    const Records recs = Kyphosis();
    GrownTree tree(KyphosisSettings(recs), {}, false);
    ASSERT_TRUE(tree.fpTree);
    EXPECT_TRUE(tree.fRootStatus.IsError());
    EXPECT_EQ(tree.fRootStatus.GetErrorCode(), codes::kEmptyRoot);
    EXPECT_EQ(tree.Destroy(), 0);
}

TEST(CartAlgorithm, AlteredPriorsLeaveUnitCostsForTheEngine) {
    const Records recs = Kyphosis();
    TreeOptions o;
    o.loss = {{0, 1}, {3, 0}};
    o.alteredPriors = true;
    GrownTree tree(KyphosisSettings(recs, o), TreeRows(recs), false);
    ASSERT_TRUE(tree.fRootStatus.IsOK());
    const std::unique_ptr<tree_800::AlgSettings> copy(tree.fpTree->GetAlgSettings());
    const tree_800::CostImp* cost = statcom_800::AlgSettingsUtil::GetCost(copy.get());
    EXPECT_TRUE(cost->IsDefaultMatrix(1));
    EXPECT_FALSE(cost->IsDefaultMatrix(0));
    // pi'_k proportional to pi_k * sum_j cost(j, k): 64/81 * 1 and 17/81 * 3.
    const double* pi = tree.fpTree->GetEngine()->GetPriors();
    EXPECT_NEAR(pi[0], 64.0 / (64.0 + 51.0), 1e-15);
    EXPECT_NEAR(pi[1], 51.0 / (64.0 + 51.0), 1e-15);
}

// The record-to-child map packs four records a byte; a child above 2 widens it to a byte per
// record without losing what was recorded, and ids far apart grow it.
TEST(CartGrowth, CaseToChildMapTable) {
    const Records recs = Kyphosis();
    GrownTree tree(KyphosisSettings(recs, TreeOptions()), TreeRows(recs), false);
    ASSERT_TRUE(tree.fRootStatus.IsOK());
    auto* root = const_cast<CartNode*>(tree.Root());
    struct Step { int id, child; };
    struct Probe { int id, expected; };
    const Step narrow[] = {{5, 1}, {0, 0}, {4, 2}, {6, 0}, {4095, 2}, {100001, 1}, {6, -1}, {-3, 1}};
    const Probe afterNarrow[] = {{5, 1}, {0, 0}, {4, 2}, {6, -1}, {7, -1}, {1, -1}, {4095, 2}, {4094, -1},
                                 {100001, 1}, {100000, -1}, {100002, -1}, {5000000, -1}, {-3, -1}};
    for (const Step& s : narrow) root->SetMapped(s.id, s.child);
    for (const Probe& p : afterNarrow) EXPECT_EQ(root->MappedChild(p.id), p.expected) << "id " << p.id;
    const Step wide[] = {{7, 3}, {300000, 0}};
    const Probe afterWide[] = {{7, 3}, {300000, 0}, {5, 1}, {0, 0}, {4, 2}, {6, -1}, {4095, 2}, {100001, 1},
                               {100000, -1}, {299999, -1}, {-1, -1}};
    for (const Step& s : wide) root->SetMapped(s.id, s.child);
    for (const Probe& p : afterWide) EXPECT_EQ(root->MappedChild(p.id), p.expected) << "wide id " << p.id;
    EXPECT_EQ(tree.Destroy(), 0);
}

TEST(CartGrowth, StatesWithAndWithoutSurrogates) {
    const Records recs = Kyphosis();
    for (int surrogates : {0, 3}) {
        TreeOptions o;
        o.surrogates = surrogates;
        GrownTree tree(KyphosisSettings(recs, o), TreeRows(recs), false);
        ASSERT_TRUE(tree.fRootStatus.IsOK());
        auto* root = const_cast<CartNode*>(tree.Root());
        // After the root's competitor analysis: primary chosen, no children yet.
        EXPECT_EQ(root->GetGrowthState(), CartNode::kPrimaryChosen) << surrogates;
        ASSERT_TRUE(tree.fpTree->GrowOneLevel(nullptr).IsOK());
        // The root is split; its data went to the children, except for cross-validation.
        EXPECT_EQ(root->GetGrowthState(), CartNode::kSplitDone) << surrogates;
        EXPECT_EQ(root->GetDataSource(), nullptr) << surrogates;
        EXPECT_EQ(root->GetNumSurrogates(), surrogates == 0 ? 0u : 1u) << surrogates;
        for (unsigned i = 0; i < 2; ++i) {
            const CartNode* child = root->GetCartChild(static_cast<int>(i));
            EXPECT_EQ(child->GetGrowthState(), child->IsTerminal() ? CartNode::kTerminal : CartNode::kPrimaryChosen)
                << surrogates << " child " << i;
            EXPECT_NE(child->GetDataSource(), nullptr);
        }
        EXPECT_EQ(root->GetCartChild(0)->GetNodeSize(tree_800::kLearningSample) +
                      root->GetCartChild(1)->GetNodeSize(tree_800::kLearningSample),
                  81);
        EXPECT_EQ(tree.Destroy(), 0) << "temporary files left";
    }
}

TEST(CartGrowth, CancelInSplitLeavesThePrimaryWithoutChildren) {
    const Records recs = Kyphosis();
    for (int after : {1, 2, 4, 8}) {
        GrownTree tree(KyphosisSettings(recs), TreeRows(recs), false);
        ASSERT_TRUE(tree.fRootStatus.IsOK());
        CancelAfter query(after);
        tree.fpTree->SetQueryCancel(&query);
        const AkTree_800::AkStatus s = tree.fpTree->GrowOneLevel(nullptr);
        tree.fpTree->SetQueryCancel(nullptr);
        const CartNode* root = tree.Root();
        EXPECT_EQ(s.GetErrorCode(), codes::kCancelled) << after;
        EXPECT_EQ(root->GetNumChildren(), 0u) << after;
        EXPECT_EQ(root->GetGrowthState(), CartNode::kPrimaryChosen) << after;
        // A later growth starts again and splits as before.
        ASSERT_TRUE(tree.fpTree->GrowOneLevel(nullptr).IsOK()) << after;
        EXPECT_EQ(root->GetNumChildren(), 2u) << after;
        EXPECT_EQ(root->GetCartChild(0)->GetNodeSize(tree_800::kLearningSample), 19) << after;
        EXPECT_EQ(tree.Destroy(), 0) << after;
    }
}

TEST(CartGrowth, MinimumImpurityChangeAndForcedSplit) {
    const Records recs = Kyphosis();
    TreeOptions o;
    o.minImprovement = 1.0;  // above any improvement of kyphosis
    GrownTree tree(KyphosisSettings(recs, o), TreeRows(recs));
    const CartNode* root = tree.Root();
    EXPECT_EQ(root->GetNumChildren(), 0u);
    EXPECT_NE(root->GetTerminalStatus() & CartNode::kNoUsefulSplit, 0u);
    EXPECT_EQ(root->GetGrowthState(), CartNode::kTerminal);
    EXPECT_EQ(tree.fGrowStatus.GetErrorCode(), codes::kNothingGrown);
    // A user's split on Start at 8.5 is made anyway.
    tree_800::OSplitRule rule(2, 8.5);
    const AkTree_800::AkStatus s = tree.fpTree->GrowOneLevel(tree_800::SplitRule(rule), nullptr);
    ASSERT_TRUE(s.IsOK()) << s.GetErrorCode();
    ASSERT_EQ(root->GetNumChildren(), 2u);
    EXPECT_EQ(root->GetCartChild(0)->GetNodeSize(tree_800::kLearningSample), 19);
    EXPECT_EQ(root->GetCartChild(1)->GetNodeSize(tree_800::kLearningSample), 62);
    EXPECT_TRUE(root->GetCompetitorImp(0)->HasProperty(tree_800::kRuleCustom));
}

TEST(CartGrowth, ChildSizeUndoesTheSplitWithoutFallingBack) {
    // A minimum child size of 20 refuses kyphosis's root split (19 | 62); the root becomes
    // terminal even though other competitors would leave larger children.
    const Records recs = Kyphosis();
    TreeOptions o;
    o.minChild = 20;
    GrownTree tree(KyphosisSettings(recs, o), TreeRows(recs));
    const CartNode* root = tree.Root();
    EXPECT_EQ(root->GetNumChildren(), 0u);
    EXPECT_EQ(root->GetGrowthState(), CartNode::kTerminal);
    EXPECT_NE(root->GetTerminalStatus() & statcom_800::StatNodeImp::kBelowChildSize, 0u);
    EXPECT_EQ(tree.fGrowStatus.GetErrorCode(), codes::kNothingGrown);
}

TEST(CartGrowth, PureNodeIsNotSplit) {
    const Records recs = LoadCsv(AK_TESTDATA_DIR "/iris.csv", "Species", {{"Species", {"setosa", "versicolor", "virginica"}}});
    GrownTree tree(TreeSettings(recs, true, 3, {}), TreeRows(recs));
    ASSERT_TRUE(tree.fGrowStatus.IsOK());
    auto* setosa = const_cast<CartNode*>(tree.Root()->GetCartChild(0));
    ASSERT_EQ(setosa->GetNodeSize(tree_800::kLearningSample), 50);
    EXPECT_NE(setosa->GetTerminalStatus() & statcom_800::StatNodeImp::kPure, 0u);
    EXPECT_EQ(setosa->GetNumChildren(), 0u);
    statcom_800::TreeProgressReport report;
    EXPECT_EQ(setosa->GrowCompetitors(nullptr, nullptr, report, nullptr), codes::kNothingGrown);
    EXPECT_EQ(setosa->Split(nullptr, nullptr, report, false), codes::kNothingGrown);
}


// A plain-text description of a grown tree, from which a replay outside this code can route
// records exactly as the growth does. Nodes are numbered 1 for the root and 2 id + c for child c
// of node id. Lines:
//   "node ID SIZE";
//   "rule ID K VAR ord CUT LOWCHILD": rule K (0 the primary, then the surrogates in order) of an
//     ordered predictor sends values <= CUT to child LOWCHILD, the others to the other child;
//   "rule ID K VAR nom C0 C1 ...": the child of each category code 0, 1, ... (-1 unplaced);
//   "default ID C": the child of a record that no rule places.
std::vector<std::vector<std::string>> DescribeTree(const tree_800::Node* root, const Records& recs) {
    std::vector<std::vector<std::string>> lines;
    auto number = [](double x) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", x);
        return std::string(buf);
    };
    std::vector<std::pair<long, const tree_800::Node*>> stack{{1, root}};
    while (!stack.empty()) {
        const auto [id, node] = stack.back();
        stack.pop_back();
        const std::string ids = std::to_string(id);
        lines.push_back({"node", ids, number(node->GetNodeSize(tree_800::kLearningSample))});
        if (node->GetNumChildren() == 0) continue;
        for (unsigned k = 0; k <= node->GetNumSurrogates(); ++k) {
            const tree_800::SplitRuleImp& r = k == 0 ? *node->GetCompetitorImp(0) : *node->GetSurrogateImp(k - 1);
            const auto p = static_cast<std::size_t>(r.GetPredictorIndex());
            std::vector<std::string> line{"rule", ids, std::to_string(k), recs.names[p]};
            if (const auto* o = dynamic_cast<const tree_800::OSplitRule*>(&r)) {
                line.insert(line.end(), {"ord", number(o->GetCutPoint()), o->IsReverse() ? "1" : "0"});
            } else {
                const auto& n = dynamic_cast<const tree_800::NSplitRule&>(r);
                double top = 0;
                for (const auto& x : recs.x) top = std::max(top, x[p]);
                line.push_back("nom");
                for (int c = 0; c <= static_cast<int>(top); ++c) line.push_back(std::to_string(n.GetCatMapping(c)));
            }
            lines.push_back(line);
        }
        lines.push_back({"default", ids, std::to_string(node->GetCompetitorImp(0)->GetDumbChildPos())});
        for (unsigned c = node->GetNumChildren(); c-- > 0;) stack.emplace_back(2 * id + c, node->GetChild(c));
    }
    return lines;
}

// cu.summary with missing Reliability and Mileage, grown with surrogates: every node holds
// exactly the records that the routing rule (primary, surrogates in order, default child) sends
// there from the root.
TEST(CartGrowth, MissingValuesRouteBySurrogatesThenTheDefaultChild) {
    const Records recs = LoadCsv(AK_TESTDATA_DIR "/cu_summary.csv", "Price", {});
    for (long openFiles : {0L, 2L}) {
        if (openFiles > 0) skg_800::NodeDataSource::SetOpenFilesLimitHook([] { return 2L; });
        GrownTree tree(TreeSettings(recs, false, 0, {}), TreeRows(recs));
        skg_800::NodeDataSource::SetOpenFilesLimitHook(nullptr);
        ASSERT_TRUE(tree.fGrowStatus.IsOK());
        const std::vector<std::vector<double>> rows = TreeRows(recs);
        int nodes = 0;
        int withMissing = 0;
        tree_800::PrefixNodeIterator it(tree.Root());
        while (const tree_800::Node* node = it.Next()) {
            ++nodes;
            double count = 0;
            double sum = 0;
            bool missingHere = false;
            for (const auto& row : rows) {
                std::vector<double> values(row.begin() + 1, row.end());
                if (!Reaches(tree.Root(), node, values)) continue;
                count += 1;
                sum += row[0];
                if (node->GetNumChildren() > 0 &&
                    values[static_cast<std::size_t>(node->GetCompetitorImp(0)->GetPredictorIndex())] == -1) {
                    missingHere = true;
                }
            }
            withMissing += missingHere ? 1 : 0;
            EXPECT_EQ(node->GetNodeSize(tree_800::kLearningSample), count) << "node " << node->GetId();
            EXPECT_NEAR(node->GetRegInfo(tree_800::kLearningSample)->GetMean(), sum / count, 1e-9 * sum / count);
        }
        EXPECT_GT(nodes, 7);
        EXPECT_GT(withMissing, 0) << "no split routed a missing value";
        EXPECT_EQ(tree.Destroy(), 0);
    }
}


// The same tree against a replay in R of its description (primary, surrogates in order, default
// child): the description must be the grown tree's, and each node must hold exactly the records
// that the replay sends there. CART_TREE_DESCRIPTION_OUT names a file to write the description
// to, for regenerating the committed one.
TEST(CartGrowth, RecordNodesMatchAReplayInR) {
    const Records recs = LoadCsv(AK_TESTDATA_DIR "/cu_summary.csv", "Price", {});
    GrownTree tree(TreeSettings(recs, false, 0, {}), TreeRows(recs));
    ASSERT_TRUE(tree.fGrowStatus.IsOK());
    const auto described = DescribeTree(tree.Root(), recs);
    if (const char* out = std::getenv("CART_TREE_DESCRIPTION_OUT")) {
        std::ofstream file(out);
        for (const auto& line : described) {
            for (std::size_t k = 0; k < line.size(); ++k) file << (k > 0 ? " " : "") << line[k];
            file << '\n';
        }
    }
    EXPECT_EQ(described, GoldenTokens("cu_summary_tree.txt")) << "the committed description is not this tree";

    // The replay's leaf of every record, and each node's count and target sum from them.
    std::vector<long> leafOf(recs.target.size(), 0);
    for (const auto& t : GoldenTokens("cu_summary_routing.txt")) {
        if (t[0] == "leaf") leafOf.at(std::stoul(t[1])) = std::stol(t[2]);
    }
    std::map<long, std::pair<double, double>> byNode;  // id -> (count, target sum)
    for (std::size_t i = 0; i < leafOf.size(); ++i) {
        ASSERT_GT(leafOf[i], 0) << "record " << i << " has no replayed leaf";
        for (long id = leafOf[i]; id >= 1; id /= 2) {
            byNode[id].first += 1;
            byNode[id].second += recs.target[i];
        }
    }
    int missingRouted = 0;
    std::vector<std::pair<long, const tree_800::Node*>> stack{{1, tree.Root()}};
    while (!stack.empty()) {
        const auto [id, node] = stack.back();
        stack.pop_back();
        const auto [count, sum] = byNode[id];
        EXPECT_EQ(node->GetNodeSize(tree_800::kLearningSample), count) << "node " << id;
        if (count > 0) {
            const double mean = sum / count;
            EXPECT_NEAR(node->GetRegInfo(tree_800::kLearningSample)->GetMean(), mean, 1e-12 * std::fabs(mean)) << "node " << id;
        }
        if (node->GetNumChildren() == 0) continue;
        const auto p = static_cast<std::size_t>(node->GetCompetitorImp(0)->GetPredictorIndex());
        for (std::size_t i = 0; i < leafOf.size(); ++i) {
            long up = leafOf[i];
            while (up > id) up /= 2;
            if (up == id && std::isnan(recs.x[i][p])) ++missingRouted;
        }
        for (unsigned c = 0; c < node->GetNumChildren(); ++c) stack.emplace_back(2 * id + c, node->GetChild(c));
    }
    EXPECT_GT(missingRouted, 0) << "no split met a missing primary value";
}


}  // namespace cart_growth_test
