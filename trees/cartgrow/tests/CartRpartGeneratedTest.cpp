#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "CartTreeHarness.h"
#include "treecache/NodeDataSource.h"
#include "treecache/TreeDump.h"

namespace cart_rpart_generated_test {

using namespace carttest;

// The missing-value code of every predictor: below every generated value.
constexpr double kMissing = -1e9;

struct GenNode {
    double n = 0;
    double dev = 0;
    std::vector<double> value;  // class probabilities, or the mean
    bool split = false;
    int var = -1;
    double improve = 0;
    bool ordered = true;
    double cut = 0;
    bool lowLeft = true;
    double lo = 0;  // the node's nearest values of the predictor below and above the cut
    double hi = 0;
    std::string dirs;
    std::vector<std::pair<int, double>> competitors;
};

struct GenCase {
    int classes = 0;  // 0: a scale target
    double n = 0;     // the records' total frequency weight
    std::vector<std::string> kinds;
    std::vector<int> codes;
    bool weighted = false;
    std::vector<std::vector<double>> rows;  // target, predictors (kMissing), frequency weight
    std::map<long, GenNode> nodes;
};

const std::map<std::string, GenCase>& Cases() {
    static const std::map<std::string, GenCase> cases = [] {
        std::map<std::string, GenCase> out;
        for (const auto& t : GoldenTokens("cart_rpart_generated.txt")) {
            GenCase& c = out[t[1]];
            if (t[0] == "case") {
                c.classes = std::stoi(t[2]);
            } else if (t[0] == "pred") {
                c.kinds.push_back(t[3]);
                c.codes.push_back(std::stoi(t[4]));
            } else if (t[0] == "row") {
                const double w = Number(t[2]);
                std::vector<double> row{Number(t[3])};
                for (std::size_t i = 4; i < t.size(); ++i) row.push_back(t[i] == "NA" ? kMissing : Number(t[i]));
                row.push_back(w);
                c.weighted = c.weighted || w != 1;
                c.n += w;
                c.rows.push_back(row);
            } else if (t[0] == "node") {
                GenNode& node = c.nodes[std::stol(t[2])];
                node.n = Number(t[3]);
                node.dev = Number(t[4]);
                for (std::size_t i = 5; i < t.size(); ++i) node.value.push_back(Number(t[i]));
            } else if (t[0] == "split") {
                GenNode& node = c.nodes[std::stol(t[2])];
                node.split = true;
                node.var = std::stoi(t[3]);
                node.improve = Number(t[4]);
                node.ordered = t[5] == "ord";
                if (node.ordered) {
                    node.cut = Number(t[6]);
                    node.lowLeft = t[7] == "1";
                    node.lo = Number(t[8]);
                    node.hi = Number(t[9]);
                } else {
                    node.dirs = t[6];
                }
            } else if (t[0] == "comp") {
                c.nodes[std::stol(t[2])].competitors.emplace_back(std::stoi(t[3]), Number(t[4]));
            }
        }
        // Without weights the flag stays off: the records then carry no weight column.
        for (auto& [name, c] : out) {
            if (c.weighted) continue;
            for (auto& row : c.rows) row.pop_back();
        }
        return out;
    }();
    return cases;
}

std::unique_ptr<tree_800::AlgSettings> GenSettings(const GenCase& c) {
    std::unique_ptr<tree_800::CartSettings> s;
    if (c.classes > 0) {
        s = std::make_unique<tree_800::CCartSettings>();
    } else {
        s = std::make_unique<tree_800::RCartSettings>();
    }
    tree_800::CoreSettings& core = s->GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(c.classes > 0 ? global_800::kNominal : global_800::kContinuous);
    core.GetTargetSettings()->SetMissingValueCode(-1e300);
    if (c.classes > 0) core.GetTargetSettings()->SetNumValues(c.classes);
    for (const std::string& kind : c.kinds) {
        tree_800::VariableSettings* v = core.AddPredictorSettings();
        v->SetMissingValueCode(kMissing);
        v->SetMeasureLevel(kind == "nom" ? global_800::kNominal : kind == "ord" ? global_800::kOrdinal : global_800::kContinuous);
    }
    core.SetFreqWeightFlag(c.weighted);
    const int p = static_cast<int>(c.kinds.size());
    s->SetMaxSurrogates(p);
    s->SetMaxCompetitors(p);
    tree_800::StopRule& stop = s->GetStopRule();
    stop.SetMaxDepth(4);
    stop.SetMinParentSize(2);
    stop.SetMinChildSize(1);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMinImpurityChange(0);
    return s;
}

// Where our tree and rpart's differ by definition: (case, rpart node, what).
//   "predictor tie": rpart lists a competitor that improves as much as its primary (within
//     1e-9 relative); ours takes the first predictor of that improvement, rpart another. The
//     trees part below.
//   "group tie": both split on the same nominal predictor with the same improvement, and ours
//     takes the first category set of the Gray-code order, rpart another. The trees part below.
//   "present weighting": for classes ours weighs a predictor's splits in every node with the
//     root's class counts among the records where that predictor is present, rpart with the
//     root's counts over every record. For a split predictor that misses values in the data the
//     improvements differ; the split, the children and everything below are compared.
//   "present weighting, split": as above, and the other weighting makes ours choose another
//     split than rpart's (another predictor, cut or category set, or none that lowers the
//     risk); one of the two predictors misses values in the data. The trees part below.
//   "present weighting, routing": the same split, whose predictor misses values in the node;
//     the surrogates that route those records (for classes weighed as above; for both kinds of
//     target ours keeps a surrogate that leaves a single record on a side, where rpart asks for
//     two) send some elsewhere than rpart's. The children differ in size or make-up and the
//     trees part below.
const std::vector<std::tuple<std::string, long, std::string>>& Known() {
    static const std::vector<std::tuple<std::string, long, std::string>> known = {
        {"g02", 1, "present weighting"},
        {"g02", 2, "present weighting"},
        {"g02", 3, "present weighting"},
        {"g02", 4, "present weighting"},
        {"g02", 5, "present weighting"},
        {"g02", 6, "present weighting"},
        {"g02", 7, "present weighting"},
        {"g02", 9, "present weighting"},
        {"g02", 10, "present weighting"},
        {"g02", 14, "present weighting"},
        {"g05", 1, "present weighting"},
        {"g05", 2, "present weighting"},
        {"g05", 3, "present weighting"},
        {"g05", 5, "present weighting"},
        {"g05", 6, "present weighting"},
        {"g05", 13, "present weighting"},
        {"g07", 1, "present weighting, routing"},
        {"g09", 12, "predictor tie"},
        {"g10", 1, "present weighting"},
        {"g10", 2, "present weighting"},
        {"g10", 3, "present weighting, routing"},
        {"g12", 1, "present weighting, split"},
        {"g15", 1, "present weighting"},
        {"g15", 2, "present weighting, routing"},
        {"g15", 3, "present weighting"},
        {"g15", 6, "present weighting"},
        {"g15", 7, "present weighting"},
        {"g15", 12, "present weighting, split"},
        {"g15", 15, "present weighting"},
        {"g18", 1, "present weighting"},
        {"g18", 2, "present weighting"},
        {"g18", 3, "present weighting"},
        {"g18", 4, "present weighting, split"},
        {"g18", 5, "present weighting"},
        {"g18", 6, "present weighting"},
        {"g18", 7, "present weighting, routing"},
        {"g18", 11, "present weighting, routing"},
        {"g18", 12, "present weighting"},
        {"g18", 13, "present weighting, split"},
        {"g21", 1, "present weighting, routing"},
        {"g23", 1, "present weighting, routing"},
        {"g25", 4, "present weighting, routing"},
        {"g25", 6, "present weighting, routing"},
        {"g26", 13, "group tie"},
        {"g27", 15, "group tie"},
    };
    return known;
}

const std::string* KnownAt(const std::string& name, long id) {
    for (const auto& [n, i, w] : Known()) {
        if (n == name && i == id) return &w;
    }
    return nullptr;
}

// The child a record takes at a node: primary, surrogates in order, then the default child.
int Route(const tree_800::Node& node, const std::vector<double>& row) {
    auto child = [&](const tree_800::SplitRuleImp& r) {
        const double v = row[static_cast<std::size_t>(r.GetPredictorIndex()) + 1];
        return r.RouteOne(v == kMissing ? systemMissingValue() : v);
    };
    const tree_800::SplitRuleImp* primary = node.GetCompetitorImp(0);
    int c = child(*primary);
    for (unsigned k = 0; c < 0 && k < node.GetNumSurrogates(); ++k) c = child(*node.GetSurrogateImp(k));
    return c >= 0 ? c : primary->GetDumbChildPos();
}

// Whether a record misses a value of predictor j.
bool Misses(const GenCase& c, int j) {
    for (const auto& row : c.rows) {
        if (j >= 0 && row[static_cast<std::size_t>(j) + 1] == kMissing) return true;
    }
    return false;
}

// Whether a record that reaches the node misses a value of predictor j.
bool MissesAt(const GenCase& c, const tree_800::Node* root, const tree_800::Node* target, int j) {
    for (const auto& row : c.rows) {
        const tree_800::Node* node = root;
        while (node != target && node->GetNumChildren() > 0) {
            node = node->GetChild(static_cast<unsigned>(Route(*node, row)));
        }
        if (node == target && j >= 0 && row[static_cast<std::size_t>(j) + 1] == kMissing) return true;
    }
    return false;
}

class CartRpartGenerated : public testing::TestWithParam<std::string> {};

// Our improvement in rpart's units: Gini improvements per root weight; anova improvements as
// rpart's share of the node's deviance per root weight.
double Expected(const GenCase& c, const GenNode& node, double improve) {
    return c.classes > 0 ? improve / c.n : improve * node.dev / c.n;
}

TEST_P(CartRpartGenerated, NodeByNodeAsRpart) {
    const std::string& name = GetParam();
    const GenCase& c = Cases().at(name);
    ASSERT_FALSE(c.nodes.empty()) << name;
    GrownTree tree(GenSettings(c), c.rows);
    ASSERT_TRUE(tree.fpTree);
    ASSERT_TRUE(tree.fRootStatus.IsOK()) << tree.fRootStatus.GetErrorCode();
    ASSERT_TRUE(tree.fGrowStatus.IsOK()) << tree.fGrowStatus.GetErrorCode();
    // rpart with cp = 0 keeps no split below which the training risk stays as it was (for
    // classes the misclassification risk, which a split of positive Gini improvement may leave
    // alone); ours grows them and removes them when pruning.
    tree.fpTree->PruneUselessBranches(tree.fpTree->GetRootImp(), false);
    const tree_800::Node* root = tree.Root();

    std::map<long, const tree_800::Node*> ours{{1, root}};
    std::set<long> parted;
    std::set<long> knownSeen;
    for (const auto& [id, rn] : c.nodes) {
        const std::string what = name + " node " + std::to_string(id);
        if (parted.count(id / 2) != 0) {
            parted.insert(id);
            continue;
        }
        const auto at = ours.find(id);
        ASSERT_NE(at, ours.end()) << what;
        const tree_800::Node* node = at->second;
        EXPECT_NEAR(node->GetNodeSize(tree_800::kLearningSample), rn.n, 1e-9) << what;
        if (c.classes > 0) {
            const tree_800::ClsInfoImp* info = node->GetClsInfo(tree_800::kLearningSample);
            for (int k = 0; k < c.classes; ++k) {
                EXPECT_NEAR(info->GetClassProbability(k), rn.value[static_cast<std::size_t>(k)], 1e-12)
                    << what << " class " << k;
            }
        } else {
            const tree_800::RegInfoImp* info = node->GetRegInfo(tree_800::kLearningSample);
            EXPECT_NEAR(info->GetPrediction(), rn.value[0], 1e-10 * (1 + std::fabs(rn.value[0]))) << what;
        }
        const std::string* known = KnownAt(name, id);
        if (known != nullptr) knownSeen.insert(id);
        const std::string reason = known != nullptr ? *known : "";
        if (reason == "present weighting, split") {
            // Ours may also leave the node a leaf: its own best split did not lower the risk.
            const int ourVar = node->GetNumChildren() > 0 ? node->GetCompetitorImp(0)->GetPredictorIndex() : -1;
            EXPECT_TRUE(rn.split) << what;
            EXPECT_TRUE(Misses(c, rn.var) || Misses(c, ourVar)) << what << ": no missing value of either split predictor";
            parted.insert(id);
            continue;
        }
        ASSERT_EQ(node->GetNumChildren() > 0, rn.split) << what << " " << reason;
        if (!rn.split) continue;
        ASSERT_EQ(node->GetNumChildren(), 2u) << what;
        const tree_800::SplitRuleImp& primary = *node->GetCompetitorImp(0);
        const double improvement = StatisticOf(primary, tree_800::kImprovement);
        const double expected = Expected(c, rn, rn.improve);
        if (reason == "predictor tie" || reason == "group tie") {
            // The tie is rpart's own: a competitor of the same improvement, or another group of
            // the same predictor with the same improvement.
            EXPECT_NEAR(improvement, expected, 1e-9 * expected) << what;
            if (reason == "predictor tie") {
                bool tie = false;
                for (const auto& [var, improve] : rn.competitors) {
                    tie = tie || std::fabs(improve - rn.improve) <= 1e-9 * rn.improve;
                }
                EXPECT_TRUE(tie) << what << ": rpart shows no tie";
            } else {
                EXPECT_EQ(primary.GetPredictorIndex(), rn.var) << what;
            }
            parted.insert(id);
            continue;
        }
        ASSERT_EQ(primary.GetPredictorIndex(), rn.var) << what;
        if (reason.empty()) {
            EXPECT_NEAR(improvement, expected, 1e-9 * expected) << what;
        } else {
            EXPECT_TRUE(Misses(c, rn.var)) << what << ": no missing value of the split predictor";
        }
        int left = -1;
        if (rn.ordered) {
            // Our child of the values below rpart's cut, and the values on either side of it.
            const int low = primary.RouteOne(rn.lo);
            ASSERT_TRUE(low == 0 || low == 1) << what;
            EXPECT_EQ(primary.RouteOne(rn.hi), 1 - low) << what;
            if (c.kinds[static_cast<std::size_t>(rn.var)] == "cont") {
                const auto& o = dynamic_cast<const tree_800::OSplitRule&>(primary);
                EXPECT_NEAR(o.GetCutPoint(), rn.cut, 1e-12 * std::fabs(rn.cut)) << what;
            }
            left = rn.lowLeft ? low : 1 - low;
        } else {
            const auto& nom = dynamic_cast<const tree_800::NSplitRule&>(primary);
            for (std::size_t k = 0; k < rn.dirs.size(); ++k) {
                if (rn.dirs[k] == 'L') left = nom.GetCatMapping(static_cast<int>(k));
            }
            ASSERT_TRUE(left == 0 || left == 1) << what;
            for (std::size_t k = 0; k < rn.dirs.size(); ++k) {
                if (rn.dirs[k] == '-') continue;
                EXPECT_EQ(nom.GetCatMapping(static_cast<int>(k)), rn.dirs[k] == 'L' ? left : 1 - left)
                    << what << " category " << k;
            }
        }
        if (reason == "present weighting, routing") {
            EXPECT_TRUE(MissesAt(c, root, node, rn.var)) << what << ": no record routed by a surrogate";
            parted.insert(id);
            continue;
        }
        ours[2 * id] = node->GetChild(static_cast<unsigned>(left));
        ours[2 * id + 1] = node->GetChild(static_cast<unsigned>(1 - left));
    }
    // Every difference the table lists is met.
    for (const auto& [n, id, w] : Known()) {
        if (n == name) {
            EXPECT_EQ(knownSeen.count(id), 1u) << name << " node " << id << " " << w << " not met";
        }
    }
}

// Sets the memory a root may hold its records in while it lives (0: every view in files).
class MemoryLimit {
public:
    explicit MemoryLimit(long long bytes) : fOld(skg_800::NodeDataSource::GetMemoryLimit()) {
        skg_800::NodeDataSource::SetMemoryLimit(bytes);
    }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;
    ~MemoryLimit() { skg_800::NodeDataSource::SetMemoryLimit(fOld); }

private:
    long long fOld;
};

// The whole tree as text, every number to the last digit: each node's table and counts, its
// competitors and surrogates with their cut points or category groups and improvements.
std::string TreeText(const GenCase& c, long long memory, bool* inMemory) {
    MemoryLimit limit(memory);
    GrownTree tree(GenSettings(c), c.rows, false);
    EXPECT_TRUE(tree.fpTree);
    if (!tree.fpTree) return {};
    EXPECT_TRUE(tree.fRootStatus.IsOK()) << tree.fRootStatus.GetErrorCode();
    // The root's records are loaded; growing frees its views.
    *inMemory = tree.Root()->GetDataSource()->IsInMemory();
    tree.fGrowStatus = tree.fpTree->Grow(nullptr);
    EXPECT_TRUE(tree.fGrowStatus.IsOK()) << tree.fGrowStatus.GetErrorCode();
    std::ostringstream out;
    out.precision(17);
    VisitTree(tree.fpTree.get(), &out);
    EXPECT_EQ(tree.Destroy(), 0);
    return out.str();
}

// The same tree whether the views are lists of record ids in memory, files, or moved from
// memory to files part way through the load.
TEST_P(CartRpartGenerated, SameTreeInMemoryAndInFiles) {
    const GenCase& c = Cases().at(GetParam());
    ASSERT_GE(c.rows.size(), 4u);
    bool inMemory = false;
    const std::string files = TreeText(c, 0, &inMemory);
    EXPECT_FALSE(inMemory);
    ASSERT_NE(files.find("Node index 1"), std::string::npos) << "the root splits";
    EXPECT_EQ(TreeText(c, 1LL << 30, &inMemory), files);
    EXPECT_TRUE(inMemory);
    // About half the records fit: the 8 bytes of each record value and 4 of each view's id.
    const long long perRecord = 8LL * static_cast<long long>(c.rows[0].size()) + 4LL * static_cast<long long>(c.kinds.size() + 1);
    EXPECT_EQ(TreeText(c, perRecord * static_cast<long long>(c.rows.size() / 2), &inMemory), files);
    EXPECT_FALSE(inMemory);
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& [name, c] : Cases()) names.push_back(name);
    return names;
}

// Generated data sets (tools/refgen/cart_rpart_generated.R): 2 to 12 classes and a scale
// target; continuous predictors with tied values, ordinal and nominal ones of 2 to 15
// categories; missing values; frequency weights. Each grows to depth 4 with a minimum child
// size of 1 and every surrogate, as rpart does with minsplit 2, minbucket 1, cp 0 on the
// records repeated by their weights; every node's size, class probabilities (or mean), split
// predictor, improvement and cut point or category groups equal rpart's, except where the
// table above says how the definitions differ.
INSTANTIATE_TEST_SUITE_P(Generated, CartRpartGenerated, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace cart_rpart_generated_test
