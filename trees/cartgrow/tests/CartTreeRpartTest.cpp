/*
 * Grows trees with the C&RT algorithm over CSV records and compares them with reference trees that
 * rpart produced, read from a golden text file. Reference() parses that file once, and each test
 * case looks up its tree by name. The test walks the reference nodes by ascending id and records
 * our matching node for both children of a verified split, so a parent must be handled before its
 * children. Nodes under a known tie go into a set that excludes their subtrees and records from
 * later checks. Cases marked full go on to compare competitors, surrogates, the pruning sequence
 * and each record's leaf and prediction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "CartTreeHarness.h"
#include "treecache/Pruning.h"

namespace cart_tree_rpart_test {

using namespace carttest;

// One shape serves both primaries and surrogates. With ordered true, cut and lowLeft describe the
// split and dirs stays empty; otherwise only dirs counts.
struct RefRule {
    std::string var;
    double value = 0;  // improve (primary), adj (surrogate)
    double dev = 0;    // the node's deviance (primary)
    bool ordered = true;
    double cut = 0;
    bool lowLeft = true;
    // One character per category, in level order: 'L' goes to rpart's left child, '-' has no
    // direction to compare, and the others go right. "LR-" sends level 0 left and level 1 right.
    std::string dirs;
};

// A leaf keeps split false and its rule empty, so primary may only be read when split is true.
struct RefNode {
    double n = 0;
    bool split = false;
    RefRule primary;
    // The primary is not in this list, so our competitor count, which includes it at position 0,
    // is one higher.
    std::vector<std::pair<std::string, double>> competitors;
    std::vector<RefRule> surrogates;
};

// Nodes are keyed by rpart's numbering: the root is 1 and the children of id are 2*id (left) and
// 2*id+1 (right). The entries where[i] and pred[i] belong to record i, so both follow the order of
// the data rows.
struct RefTree {
    double n = 0;
    double rootDev = 0;
    std::map<std::string, std::vector<std::string>> levels;
    std::map<long, RefNode> nodes;
    std::vector<long> where;
    std::vector<std::vector<double>> pred;
    std::vector<double> alpha;
};

// Token at holds the kind of split. An "ord" rule also needs the cut and the low-side flag after
// it, any other kind only the directions; the indexing is unchecked, so the line must be long
// enough. The caller fills in var and value, because their positions differ between "split" and
// "surr" lines.
RefRule ParseRule(const std::vector<std::string>& t, std::size_t at) {
    RefRule r;
    r.ordered = t[at] == "ord";
    if (r.ordered) {
        r.cut = Number(t[at + 1]);
        r.lowLeft = t[at + 2] == "1";
    } else {
        r.dirs = t[at + 1];
    }
    return r;
}

const std::map<std::string, RefTree>& Reference() {
    static const std::map<std::string, RefTree> trees = [] {
        std::map<std::string, RefTree> out;
        for (const auto& t : GoldenTokens("cart_rpart_trees.txt")) {
            // The first mention of a case creates its tree, so the lines of different cases may be
            // mixed.
            RefTree& tree = out[t[1]];
            if (t[0] == "case") {
                tree.n = Number(t[2]);
                tree.rootDev = Number(t[3]);
            } else if (t[0] == "levels") {
                tree.levels[t[2]] = std::vector<std::string>(t.begin() + 3, t.end());
            } else if (t[0] == "node") {
                // Indexing the map creates a missing node, so a node's "node", "split", "comp" and
                // "surr" lines may come in any order.
                tree.nodes[std::stol(t[2])].n = Number(t[3]);
            } else if (t[0] == "split") {
                RefNode& node = tree.nodes[std::stol(t[2])];
                node.split = true;
                node.primary = ParseRule(t, 6);
                node.primary.var = t[3];
                node.primary.value = Number(t[4]);
                node.primary.dev = Number(t[5]);
            } else if (t[0] == "comp") {
                tree.nodes[std::stol(t[2])].competitors.emplace_back(t[3], Number(t[4]));
            } else if (t[0] == "surr") {
                RefRule r = ParseRule(t, 5);
                r.var = t[3];
                r.value = Number(t[4]);
                tree.nodes[std::stol(t[2])].surrogates.push_back(r);
            } else if (t[0] == "where") {
                for (std::size_t i = 2; i < t.size(); ++i) tree.where.push_back(std::stol(t[i]));
            } else if (t[0] == "pred") {
                std::vector<double> v;
                for (std::size_t i = 3; i < t.size(); ++i) v.push_back(Number(t[i]));
                // Rows are appended as they appear in the file, so "pred" lines must stand in
                // record order.
                tree.pred.push_back(v);
            } else if (t[0] == "alpha") {
                for (std::size_t i = 2; i < t.size(); ++i) tree.alpha.push_back(Number(t[i]));
            }
        }
        return out;
    }();
    return trees;
}

// The name picks the reference tree, and cases may share one: the same expected tree then has to
// come out under different options or file limits.
struct TreeCase {
    std::string name;
    std::string file;
    std::string target;
    std::vector<std::string> classLevels;  // empty: regression
    TreeOptions options;
    // Empirical priors and unit loss: competitors, surrogates, improvements, predictions and
    // leaves are compared too.
    bool full;
    // Open-files limit for the root's views (0: the default).
    long openFiles = 0;
};

// Installed for any openFiles above 0, so the limit is 2 whatever positive number the case gives.
long TwoFiles() { return 2; }

// Nodes where ours and rpart's differ by a documented tie rule: (case, rpart node, what).
bool Known(const std::string& name, long id, const std::string& what) {
    // The third field decides how much is excused. "tie" ends the comparison of the whole subtree,
    // "surrogate tie X" skips only the rule of X while its association is still checked, and
    // "extra surrogate X" accepts a surrogate that rpart doesn't list. Entries match by case name,
    // so those for cars_anova hold for both runs of it.
    static const std::vector<std::tuple<std::string, long, std::string>> known = {
        {"kyphosis_loss", 5, "tie"},
        {"cars_anova", 12, "tie"},  // HP and Mileage within 5e-15: ours takes the first predictor
        {"cars_anova", 3, "surrogate tie Weight"},
        {"cars_anova", 8, "surrogate tie Country"},  // Korea's records go left and right alike
        // rpart keeps no surrogate on this nominal predictor, which ours finds better than
        // the majority rule with 2 or more records on each side.
        {"cars_anova", 4, "extra surrogate Country"},
        {"cars_anova", 14, "extra surrogate Type"},
    };
    for (const auto& [n, i, w] : known) {
        if (n == name && i == id && w == what) return true;
    }
    return false;
}

std::string CaseName(const testing::TestParamInfo<TreeCase>& info) {
    // The suffixes keep test names unique, which GoogleTest requires, where cases share a
    // reference: kyphosis, kyphosis_viewset and kyphosis_nosurrogates.
    return info.param.name + (info.param.openFiles > 0 ? "_viewset" : "") +
           (info.param.options.surrogates == 0 ? "_nosurrogates" : "");
}

class CartTreeRpart : public testing::TestWithParam<TreeCase> {
protected:
    // The hook isn't tied to one test's objects, so it must be reset here. TearDown also runs
    // after an ASSERT has left the test body early, so the limit doesn't reach the next case.
    void TearDown() override { skg_800::NodeDataSource::SetOpenFilesLimitHook(nullptr); }
};

// Our child that holds rpart's left child of a split.
int OurLeft(const tree_800::SplitRuleImp& rule, const RefRule& r, const std::string& what) {
    if (r.ordered) {
        // A cast to a reference throws when our rule is of the other kind, which fails the test
        // instead of reading a wrong type.
        const auto& o = dynamic_cast<const tree_800::OSplitRule&>(rule);
        // In a reversed rule the low side is child 1. With lowLeft true the answer is then 1, with
        // lowLeft false it is 0.
        const int low = o.IsReverse() ? 1 : 0;
        return r.lowLeft ? low : 1 - low;
    }
    const auto& n = dynamic_cast<const tree_800::NSplitRule&>(rule);
    int left = -1;
    for (std::size_t c = 0; c < r.dirs.size(); ++c) {
        // The last 'L' level sets the child, and the loop below checks that the other levels
        // agree. For "LRL-" mapped to 1, 0, 1, the answer is 1: level 1 must be in child 0, and
        // level 3 is skipped.
        if (r.dirs[c] == 'L') left = n.GetCatMapping(static_cast<int>(c));
    }
    EXPECT_GE(left, 0) << what;
    for (std::size_t c = 0; c < r.dirs.size(); ++c) {
        const int ours = n.GetCatMapping(static_cast<int>(c));
        if (r.dirs[c] == '-') continue;
        EXPECT_EQ(ours, r.dirs[c] == 'L' ? left : 1 - left) << what << " level " << c;
    }
    return left;
}

// The rule equals rpart's: variable, cut point (or category directions) and, for a surrogate,
// its direction relative to the primary's children.
void ExpectRule(const tree_800::SplitRuleImp& rule, const RefRule& r, const Records& recs, int primaryLeft,
                const std::string& what) {
    EXPECT_EQ(recs.names[static_cast<std::size_t>(rule.GetPredictorIndex())], r.var) << what;
    // The EXPECT above doesn't stop the function. With another predictor the rule may be of
    // another kind, and the cast below would throw.
    if (recs.names[static_cast<std::size_t>(rule.GetPredictorIndex())] != r.var) return;
    if (r.ordered) {
        const auto& o = dynamic_cast<const tree_800::OSplitRule&>(rule);
        EXPECT_NEAR(o.GetCutPoint(), r.cut, 1e-12 * std::fabs(r.cut)) << what;
    }
    // Primaries pass -1, since our child order may be the mirror of rpart's. The caller then runs
    // OurLeft itself, which also checks a nominal primary's categories. A surrogate must send
    // rpart's left side to the same child as the primary does.
    if (primaryLeft >= 0) {
        EXPECT_EQ(OurLeft(rule, r, what), primaryLeft) << what;
    }
}

TEST_P(CartTreeRpart, NodeByNodeAsRpart) {
    const TreeCase& tc = GetParam();
    const RefTree& ref = Reference().at(tc.name);
    // This has to come before the GrownTree, whose constructor already creates the root and grows
    // the tree.
    if (tc.openFiles > 0) skg_800::NodeDataSource::SetOpenFilesLimitHook(&TwoFiles);
    std::map<std::string, std::vector<std::string>> levels = ref.levels;
    const bool classification = !tc.classLevels.empty();
    if (classification) levels[tc.target] = tc.classLevels;
    const Records recs = LoadCsv(std::string(AK_TESTDATA_DIR "/") + tc.file, tc.target, levels);
    const int classes = static_cast<int>(tc.classLevels.size());
    GrownTree tree(TreeSettings(recs, classification, classes, tc.options), TreeRows(recs));
    // The order of these checks matters: without a tree neither status was set, and without a good
    // root growth was never tried.
    ASSERT_TRUE(tree.fpTree);
    ASSERT_TRUE(tree.fRootStatus.IsOK()) << tree.fRootStatus.GetErrorCode();
    ASSERT_TRUE(tree.fGrowStatus.IsOK()) << tree.fGrowStatus.GetErrorCode();
    const double n = ref.n;

    // Walk both trees together: our node for each rpart node id.
    std::map<long, const tree_800::Node*> ours{{1, tree.Root()}};
    std::set<long> below;  // nodes under a tie, where the trees part
    // The map runs in ascending id order, so a parent (id / 2) comes before its children and has
    // already entered them in ours.
    for (const auto& [id, rn] : ref.nodes) {
        const std::string what = tc.name + " node " + std::to_string(id);
        if (below.count(id / 2) != 0) {
            // Adding the id passes the exclusion on downwards: a tie at node 5 skips 10 and 11,
            // and through them 20 to 23. The root can't be skipped, as 1 / 2 is 0.
            below.insert(id);
            continue;
        }
        auto at = ours.find(id);
        ASSERT_NE(at, ours.end()) << what;
        const tree_800::Node* node = at->second;
        EXPECT_EQ(node->GetNodeSize(tree_800::kLearningSample), rn.n) << what;
        // Fatal, because the code below reads the primary split of our node.
        ASSERT_EQ(node->GetNumChildren() > 0, rn.split) << what;
        if (!rn.split) continue;
        ASSERT_EQ(node->GetNumChildren(), 2u) << what;
        const tree_800::SplitRuleImp& primary = *node->GetCompetitorImp(0);
        if (Known(tc.name, id, "tie")) {
            // Two splits improve alike (within rounding): ours keeps the lower cut or the first
            // predictor, rpart another. The subtrees below differ.
            const double expected = classification ? rn.primary.value / n : rn.primary.value * rn.primary.dev / n;
            EXPECT_NEAR(StatisticOf(primary, tree_800::kImprovement), expected, 1e-10 * expected) << what;
            below.insert(id);
            continue;
        }
        ExpectRule(primary, rn.primary, recs, -1, what + " primary");
        const int left = OurLeft(primary, rn.primary, what + " primary");
        // For id 3 with left 1, node 6 is our child 1 and node 7 our child 0.
        ours[2 * id] = node->GetChild(static_cast<unsigned>(left));
        ours[2 * id + 1] = node->GetChild(static_cast<unsigned>(1 - left));
        // The children are entered before this, so that cases which aren't full still walk the
        // whole tree by its primaries.
        if (!tc.full) continue;
        const double improvement = StatisticOf(primary, tree_800::kImprovement);
        // Ours is an improvement per record of the whole data. rpart's classification value only
        // needs dividing by n, but its regression value is a share of the node's deviance: 0.4 of
        // a deviance of 50 with n = 100 gives 0.2.
        const double expected = classification ? rn.primary.value / n : rn.primary.value * rn.primary.dev / n;
        EXPECT_NEAR(improvement, expected, 1e-10 * expected) << what;
        // Competitors after the primary, in rpart's order; among improvements equal within
        // 1e-10 ours go by predictor order, rpart's by rounding noise.
        ASSERT_EQ(node->GetNumCompetitors(), rn.competitors.size() + 1) << what;
        for (std::size_t k = 0; k < rn.competitors.size(); ++k) {
            const tree_800::SplitRuleImp& c = *node->GetCompetitorImp(static_cast<unsigned>(k + 1));
            const std::string& name = recs.names[static_cast<std::size_t>(c.GetPredictorIndex())];
            bool found = false;
            for (const auto& [var, improve] : rn.competitors) {
                const double at = rn.competitors[k].second;
                // Position k accepts any predictor whose rpart improvement equals the k-th one.
                // With improvements 3, 2, 2 the last two may swap places.
                if (var == name && std::fabs(improve - at) <= 1e-10 * std::fabs(at)) found = true;
            }
            EXPECT_TRUE(found) << what << " competitor " << k << " " << name << " rpart " << rn.competitors[k].first;
        }
        // Surrogates: rpart's, with the same association, in the same order (among equal
        // associations ours go by their own improvement, rpart's by predictor order). rpart only
        // tries surrogate splits that leave at least 2 records on each side: ours may keep one
        // that leaves a single record on a side.
        std::vector<double> lambdas;
        for (unsigned j = 0; j < node->GetNumSurrogates(); ++j) {
            const tree_800::SplitRuleImp* c = node->GetSurrogateImp(j);
            const std::string& name = recs.names[static_cast<std::size_t>(c->GetPredictorIndex())];
            bool inRef = false;
            for (const RefRule& r : rn.surrogates) inRef = inRef || r.var == name;
            if (inRef) {
                lambdas.push_back(StatisticOf(*c, tree_800::kAssociation));
                continue;
            }
            if (Known(tc.name, id, "extra surrogate " + name)) continue;
            std::vector<int> sides(2, 0);
            for (std::size_t i = 0; i < recs.x.size(); ++i) {
                std::vector<double> values = TreeRows(recs)[i];
                // Drops the target in front, so that values[p] is predictor p, as the routing
                // functions expect.
                values.erase(values.begin());
                if (!Reaches(tree.Root(), node, values)) continue;
                const int side = c->RouteOne(values[static_cast<std::size_t>(c->GetPredictorIndex())]);
                if (side >= 0) ++sides[static_cast<std::size_t>(side)];
            }
            EXPECT_LT(std::min(sides[0], sides[1]), 2) << what << " surrogate " << name << " not in rpart's list";
        }
        // Finds surrogates of rpart that ours lacks, and guards the indexing of lambdas below.
        ASSERT_EQ(lambdas.size(), rn.surrogates.size()) << what;
        for (std::size_t k = 0; k < rn.surrogates.size(); ++k) {
            const RefRule& r = rn.surrogates[k];
            const std::string sw = what + " surrogate " + r.var;
            // Compares by rank, which checks the order of strength; the search by name below then
            // checks each predictor's own association, as equal ones may be ordered differently.
            EXPECT_NEAR(lambdas[k], r.value, 1e-12) << sw;
            const tree_800::SplitRuleImp* s = nullptr;
            for (unsigned j = 0; j < node->GetNumSurrogates(); ++j) {
                const tree_800::SplitRuleImp* c = node->GetSurrogateImp(j);
                if (recs.names[static_cast<std::size_t>(c->GetPredictorIndex())] == r.var) s = c;
            }
            ASSERT_NE(s, nullptr) << sw;
            EXPECT_NEAR(StatisticOf(*s, tree_800::kAssociation), r.value, 1e-12) << sw;
            // Several cut points agree alike: ours takes the lower cut, rpart another.
            if (!Known(tc.name, id, "surrogate tie " + r.var)) ExpectRule(*s, r, recs, left, sw);
        }
    }
    if (!tc.full) return;

    // The pruning sequence: every distinct weakest-link complexity, largest first, then 0 for
    // the full tree, equals rpart's CP x root deviance / N.
    {
        // Pruning works on a second tree, because the record checks below need the first one as it
        // was grown.
        GrownTree pruned(TreeSettings(recs, classification, classes, tc.options), TreeRows(recs));
        statcom_800::StatNodeImp* root = pruned.fpTree->GetRootImp();
        pruned.fpTree->PruneUselessBranches(root, false);
        statcom_800::PruningMap map;
        statcom_800::SetupPruningWork(root, map, tree_800::kLearningSample);
        std::vector<statcom_800::PruningWork> sequence;
        std::vector<const statcom_800::StatNodeImp*> cuts;
        statcom_800::BuildPruningSequence(root, map, &sequence, &cuts);
        std::vector<double> alpha;
        // Walks from the smallest tree back to the fullest, which yields the largest complexity
        // first. A sequence of fewer than two entries gives no step.
        for (std::size_t k = sequence.size(); k-- > 1;) {
            // The risk added per leaf removed: going from 4 leaves at risk 0.15 to 1 leaf at 0.21
            // gives 0.06 / 3 = 0.02.
            const double a = (sequence[k].fBranchRisk - sequence[k - 1].fBranchRisk) /
                             (sequence[k - 1].fLeaves - sequence[k].fLeaves);
            if (alpha.empty() || std::fabs(alpha.back() - a) > 1e-10 * std::fabs(a)) alpha.push_back(a);
        }
        alpha.push_back(0);
        ASSERT_EQ(alpha.size(), ref.alpha.size()) << tc.name;
        for (std::size_t k = 0; k < alpha.size(); ++k) {
            // The tolerance is scaled by the largest value, as the final 0 would leave a relative
            // one no room.
            EXPECT_NEAR(alpha[k], ref.alpha[k], 1e-10 * ref.alpha[0]) << tc.name << " step " << k;
        }
    }

    // Each record's leaf and its prediction.
    std::map<const tree_800::Node*, long> idOf;
    for (const auto& [id, node] : ours) idOf[node] = id;
    for (std::size_t i = 0; i < recs.x.size(); ++i) {
        std::vector<double> values = TreeRows(recs)[i];
        values.erase(values.begin());
        if (below.count(ref.where[i]) != 0) continue;
        const tree_800::Node* leaf = LeafOf(tree.Root(), values);
        // A leaf that isn't in the map yields 0, which is no rpart id, so the comparison fails.
        EXPECT_EQ(idOf[leaf], ref.where[i]) << tc.name << " record " << i;
        const std::vector<double>& p = ref.pred[i];
        if (classification) {
            const tree_800::ClsInfoImp* info = leaf->GetClsInfo(tree_800::kLearningSample);
            for (int c = 0; c < classes; ++c) {
                EXPECT_NEAR(info->GetClassProbability(c), p[static_cast<std::size_t>(c)], 1e-12)
                    << tc.name << " record " << i << " class " << c;
            }
        } else {
            const tree_800::RegInfoImp* info = leaf->GetRegInfo(tree_800::kLearningSample);
            EXPECT_NEAR(info->GetPrediction(), p[0], 1e-12 * std::fabs(p[0])) << tc.name << " record " << i;
        }
    }
}

std::vector<std::string> KyphosisClasses() { return {"0", "1"}; }

// Empty options mean the TreeOptions defaults, with one surrogate and one competitor per
// predictor. An empty class list makes the tree a regression.
INSTANTIATE_TEST_SUITE_P(
    Trees, CartTreeRpart,
    testing::Values(TreeCase{"kyphosis", "kyphosis.csv", "Kyphosis", KyphosisClasses(), {}, true},
                    TreeCase{"kyphosis", "kyphosis.csv", "Kyphosis", KyphosisClasses(), {}, true, 2},
                    // No surrogates and only ordered predictors: no base view.
                    TreeCase{"kyphosis", "kyphosis.csv", "Kyphosis", KyphosisClasses(),
                             [] {
                                 TreeOptions o;
                                 o.surrogates = 0;
                                 return o;
                             }(),
                             false},
                    TreeCase{"iris", "iris.csv", "Species", {"setosa", "versicolor", "virginica"}, {}, true},
                    TreeCase{"kyphosis_prior", "kyphosis.csv", "Kyphosis", KyphosisClasses(),
                             [] {
                                 TreeOptions o;
                                 // One prior per class, in the order of the class levels.
                                 o.priors = {0.5, 0.5};
                                 return o;
                             }(),
                             false},
                    TreeCase{"kyphosis_loss", "kyphosis.csv", "Kyphosis", KyphosisClasses(),
                             [] {
                                 TreeOptions o;
                                 // Predicting class 0 for an actual 1 costs 3, the opposite error
                                 // costs 1.
                                 o.loss = {{0, 1}, {3, 0}};
                                 o.alteredPriors = true;
                                 return o;
                             }(),
                             false},
                    TreeCase{"cars_anova", "car_test_frame.csv", "Price", {}, {}, true},
                    TreeCase{"cars_anova", "car_test_frame.csv", "Price", {}, {}, true, 2}),
    CaseName);

}  // namespace cart_tree_rpart_test
