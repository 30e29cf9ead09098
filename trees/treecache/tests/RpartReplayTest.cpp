// rpart's kyphosis and mtcars trees replayed through the scripted grower: the node tables and
// the cost-complexity sequence must give rpart's frame and cptable.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "CacheFixtures.h"
#include "support/TreeFixtures.h"
#include "treecache/Pruning.h"
#include "treecache/TreeDump.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TreeStatusCodes.h"

namespace rpart_replay_test {

using statcom_800::PruningMap;
using statcom_800::PruningWork;
using statcom_800::StatNodeImp;
using tree_800::kLearningSample;

// One node line of the data file. The path is the key used to look the node up in the grown tree,
// and yval is a class index for a classification tree or the predicted value for a regression
// tree. dev is rpart's total over the node's records, not an average.
struct RpartNode {
    std::string path;
    double n;
    double yval;
    double dev;
};
// One row of rpart's cp table. cp and relError are both fractions of the root's risk, and nsplit
// counts splits, which in a binary tree is one less than the number of leaves.
struct RpartCp {
    double cp;
    int nsplit;
    double relError;
};
// Holds whatever one data file supplies. A file needs only the kinds of line its tests use: the
// lists for the other kinds stay empty and the two test figures stay at -1.
struct RpartTree {
    treetest::Script script;
    std::vector<RpartNode> nodes;
    std::vector<RpartCp> cptable;
    std::map<std::string, std::pair<double, double>> testCounts;
    double testRisk = -1;
    double testStdError = -1;
    // Rows with five different tags share this list, so the tag stays in field 0 for the tests to
    // filter on. The fields stay text because a value may be NA, which cannot be converted to a
    // number.
    std::vector<std::vector<std::string>> gains;
    // Numbers without the tag, in file order: the size and the target count accumulated so far,
    // then three fractions that the test multiplies by 100.
    std::vector<std::vector<double>> cumulative;
    // One pruning case per row: minimum risk flag, standard error factor, test sample flag and the
    // expected number of leaves.
    std::vector<std::vector<double>> prune;
};

// Splits at commas, with no support for quotes. An empty field between two commas is kept, which
// lets a node path be empty, and an empty line gives no fields at all.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string f;
    while (std::getline(in, f, ',')) out.push_back(f);
    // getline yields nothing after a final comma, so the last empty field is added by hand: "a,b,"
    // gives "a", "b" and "".
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

// Sorts the lines by the tag in their first field and passes over unknown tags. The check on the
// stream is an EXPECT because gtest's ASSERT macros need a function returning void; a file that
// cannot be opened is reported and gives an empty tree.
RpartTree ReadTree(const std::string& name) {
    RpartTree t;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f[0] == "split") {
            auto rule = std::make_shared<tree_800::OSplitRule>(std::stoi(f[2]), std::stod(f[3]));
            rule->SetReverse(f[4] == "1");
            rule->SetProperty(tree_800::kRuleProperty1, true);
            rule->SetMissingValueMapping(0);
            // The key uses the same path notation as the node lines, so the script and the
            // expected nodes line up. Each path gets a list of one rule, and a repeated path would
            // replace the earlier rule.
            t.script.fRules[f[1]] = {rule};
        } else if (f[0] == "node") {
            t.nodes.push_back({f[1], std::stod(f[2]), std::stod(f[3]), std::stod(f[4])});
        } else if (f[0] == "cp") {
            t.cptable.push_back({std::stod(f[1]), std::stoi(f[2]), std::stod(f[3])});
        } else if (f[0] == "test") {
            t.testCounts[f[1]] = {std::stod(f[2]), std::stod(f[3])};
        } else if (f[0] == "gains") {
            t.gains.push_back(f);
        } else if (f[0] == "testgains" || f[0] == "meangains" || f[0] == "pctgains" || f[0] == "profitgains") {
            t.gains.push_back(f);
        } else if (f[0] == "prune") {
            t.prune.push_back({std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), std::stod(f[4])});
        } else if (f[0] == "cumgains") {
            t.cumulative.push_back({std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), std::stod(f[4]), std::stod(f[5])});
        } else if (f[0] == "testrisk") {
            t.testRisk = std::stod(f[1]);
            t.testStdError = std::stod(f[2]);
        }
    }
    return t;
}

// The rows of a CSV file with a header line; `skip` leading columns are dropped.
std::vector<std::vector<double>> ReadCsv(const std::string& file, std::size_t skip) {
    std::ifstream in(std::string(AK_TESTDATA_DIR) + "/" + file);
    EXPECT_TRUE(in.good()) << file;
    std::string line;
    // The header is read and thrown away. Skipped columns below never reach stod, which throws on
    // text, so a leading column of names can be dropped this way.
    std::getline(in, line);
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        std::vector<double> row;
        for (std::size_t i = skip; i < f.size(); ++i) row.push_back(std::stod(f[i]));
        rows.push_back(row);
    }
    return rows;
}

// Every node's size, prediction and n x relative risk against rpart's frame.
void CheckNodes(const treetest::Grower& g, const RpartTree& tree, bool classification) {
    // The count and the lookups complement each other: the loop finds each expected path, and the
    // equal totals show that the grower made no further nodes. A failed ASSERT in the loop leaves
    // only this function, and the caller carries on.
    const StatNodeImp* root = g.fAlg->GetRootImp();
    const double total = root->GetNodeSize(kLearningSample);
    std::size_t nodes = 0;
    tree_800::PrefixNodeIterator it(root);
    while (it.Next() != nullptr) ++nodes;
    EXPECT_EQ(nodes, tree.nodes.size());
    for (const RpartNode& want : tree.nodes) {
        SCOPED_TRACE("node \"" + want.path + "\"");
        const StatNodeImp* node = g.Node(want.path.c_str());
        ASSERT_NE(node, nullptr);
        // Node sizes are whole record counts, which a double holds exactly, so no tolerance is
        // needed.
        EXPECT_EQ(node->GetNodeSize(kLearningSample), want.n);
        if (classification) {
            EXPECT_EQ(node->GetAssignment(), static_cast<int>(want.yval));
        } else {
            EXPECT_NEAR(node->GetStatRegInfoImp(kLearningSample)->GetPrediction(), want.yval,
                        1e-12 * std::fabs(want.yval));
        }
        // The relative risk is a share of all learning records, so multiplying by the root size
        // gives rpart's dev: 17/81 times 81 is 17. The tolerance grows with dev but does not fall
        // below 1e-10, which leaves room for rounding where dev is 0.
        EXPECT_NEAR(node->GetRelativeRisk(kLearningSample) * total, want.dev, 1e-10 * std::max(1.0, want.dev));
    }
}

// Grows the scripted tree, compares its nodes, then derives the pruning sequence from the same
// tree and compares that with the cp table. The rows are taken by value so that they can be moved
// into the grower.
void Replay(const tree_800::AlgSettings& settings, std::vector<std::vector<double>> rows, const RpartTree& tree,
            bool classification) {
    treetest::Grower g(settings, std::move(rows));
    ASSERT_TRUE(g.fStatus.IsOK());
    // The script has to be in place before Grow, because the splits come from it and not from a
    // search of the data.
    g.fAlg->GetScript() = tree.script;
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    CheckNodes(g, tree, classification);
    const StatNodeImp* root = g.fAlg->GetRootImp();

    PruningMap map;
    // The setup fills the map that BuildPruningSequence reads, so the two calls must stay in this
    // order.
    statcom_800::SetupPruningWork(root, map, kLearningSample);
    std::vector<PruningWork> sequence;
    std::vector<const StatNodeImp*> cuts;
    statcom_800::BuildPruningSequence(root, map, &sequence, &cuts);
    // Dividing by the root's own risk brings both risks and complexities to rpart's scale, on
    // which the root alone has relative error 1.
    const double rootRisk = sequence.front().fNodeRisk;
    // Rows are matched by leaf count, not by position, so a step of the sequence that rpart's
    // table lacks is simply skipped. The met flag makes a table row without a matching step fail.
    for (const RpartCp& row : tree.cptable) {
        SCOPED_TRACE(testing::Message() << "nsplit " << row.nsplit);
        bool met = false;
        for (std::size_t i = 0; i < sequence.size() && !met; ++i) {
            if (sequence[i].fLeaves != row.nsplit + 1) continue;
            met = true;
            EXPECT_NEAR(sequence[i].fBranchRisk / rootRisk, row.relError, 1e-10 * std::max(1e-3, row.relError));
            // A subtree becomes the best choice at the complexity where the one before it
            // collapses, so its cp comes from the previous entry; the first entry has none and
            // gets 0. With a root risk of 17/81, a complexity of 1/81 gives a cp of 1/17, about
            // 0.0588.
            const double cp = i == 0 ? 0.0 : sequence[i - 1].fMinComplexity / rootRisk;
            // The floor of 1e-3 keeps the tolerance at 1e-13 or more, so that a cp of 0 can still
            // be compared.
            EXPECT_NEAR(cp, row.cp, 1e-10 * std::max(1e-3, row.cp));
        }
        EXPECT_TRUE(met);
    }
    // Destroy comes after the last use of root, since the node pointers belong to the grown tree.
    EXPECT_EQ(g.Destroy(), 0);
}

tree_800::CCartSettings KyphosisSettings() {
    tree_800::CCartSettings s;
    tree_800::CoreSettings& core = s.GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    core.GetTargetSettings()->SetNumValues(2);
    for (int i = 0; i < 3; ++i) core.AddPredictorSettings();
    treetest::Permissive(s);
    // Set after Permissive so that this depth is the one that holds.
    s.GetStopRule().SetMaxDepth(30);
    return s;
}

TEST(TreeRpartReplay, KyphosisClassificationTree) {
    Replay(KyphosisSettings(), ReadCsv("kyphosis.csv", 0), ReadTree("rpart_kyphosis.txt"), true);
}

// rpart's kyphosis tree pruned with cp = 0.03, grown on every record, measured on the even ones.
TEST(TreeRpartReplay, KyphosisTestSample) {
    tree_800::CCartSettings s = KyphosisSettings();
    s.GetValidationSpec().SetValidationType(tree_800::kValidationTestSample);
    const std::vector<std::vector<double>> rows = ReadCsv("kyphosis.csv", 0);
    std::vector<std::vector<double>> even;
    // Starting at index 1 takes the 2nd, 4th and later records, which makes 40 of the 81.
    for (std::size_t i = 1; i < rows.size(); i += 2) even.push_back(rows[i]);
    const RpartTree tree = ReadTree("rpart_kyphosis_cp03.txt");
    // Test counts are keyed by path, so equal sizes mean the loop further down covers the whole
    // tree and not just a part of it.
    ASSERT_EQ(tree.testCounts.size(), tree.nodes.size());
    treetest::Grower g(s, rows, true, even);
    g.fAlg->GetScript() = tree.script;
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    CheckNodes(g, tree, true);

    tree_800::TreeStatistics stats;
    // Asked for before any test records were read, the statistics must be refused with the stale
    // status. This check and the flag check below only mean something ahead of
    // DoTestSampleValidation.
    EXPECT_EQ(g.fAlg->GetTreeStatistics(tree_800::kValidationTestSample, &stats),
              AkTree_800::AkStatus(AkTree_800::TreeStatusCodes::kTestStatisticsStale, false));
    EXPECT_EQ(g.fAlg->GetFlags() & statcom_800::CommonTreeAlgorithm::kTestRecordsRead, 0);
    ASSERT_EQ(g.fAlg->DoTestSampleValidation(nullptr), AkTree_800::AkStatus());
    EXPECT_TRUE(g.fAlg->AreTestStatisticsCurrent());
    EXPECT_NE(g.fAlg->GetFlags() & statcom_800::CommonTreeAlgorithm::kTestRecordsRead, 0);
    for (const auto& [path, counts] : tree.testCounts) {
        SCOPED_TRACE("node \"" + path + "\"");
        const statcom_800::StatClsInfoImp* info = g.Node(path.c_str())->GetStatClsInfoImp(tree_800::kTestSample);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetCountOf(0), counts.first);
        EXPECT_EQ(info->GetCountOf(1), counts.second);
        // The test sample information must carry the class assigned to the node, whichever class
        // its own counts favour.
        EXPECT_EQ(info->GetPrediction(), g.Node(path.c_str())->GetAssignment());
    }
    ASSERT_EQ(g.fAlg->GetTreeStatistics(tree_800::kValidationTestSample, &stats), AkTree_800::AkStatus());
    EXPECT_NEAR(stats.GetRisk(), tree.testRisk, 1e-12);
    EXPECT_NEAR(stats.GetStdError(), tree.testStdError, 1e-12);
    EXPECT_EQ(stats.GetValidationType(), tree_800::kValidationTestSample);
    // The dump, byte for byte.
    std::ostringstream dump;
    VisitTree(g.fAlg.get(), &dump);
    std::ifstream golden(std::string(AK_SOURCE_TESTS_DIR) + "/data/kyphosis_cp03_dump.txt");
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(dump.str(), want.str());
    // Gains of the test sample in the training order.
    tree_800::GainsSettings settings(2);
    settings.SetTargetCategory(1);
    settings.SetRevenue(1, 1.0);
    settings.SetDataSample(tree_800::kTestSample);
    tree_800::Gains gains;
    ASSERT_EQ(g.fAlg->GetGains(settings, &gains), AkTree_800::AkStatus());
    const tree_800::GainsIntf* t = gains.GetTable();
    std::vector<std::vector<std::string>> testRows;
    // The same file also holds gains rows for other tests, so only the rows with this tag are
    // compared.
    for (const auto& f : tree.gains) {
        if (f[0] == "testgains") testRows.push_back(f);
    }
    ASSERT_EQ(t->GetNumRows(), static_cast<int>(testRows.size()));
    const double missing = systemMissingValue();
    for (int r = 0; r < t->GetNumRows(); ++r) {
        const std::vector<std::string>& want = testRows[static_cast<std::size_t>(r)];
        SCOPED_TRACE("test row " + std::to_string(r) + " \"" + want[1] + "\"");
        // Comparing node pointers row by row checks the order of the table as well as its
        // contents.
        EXPECT_EQ(t->GetNode(r, 0), g.Node(want[1].c_str()));
        EXPECT_EQ(t->GetValue(r, 0), std::stod(want[2]));
        EXPECT_EQ(t->GetValue(r, 2), std::stod(want[3]));
        // Column 3 is the count in column 2 as a percentage of 8, so a leaf with 2 such records
        // shows 25.
        EXPECT_NEAR(t->GetValue(r, 3), 100 * std::stod(want[3]) / 8, 1e-12);
        // NA marks a ratio that has no value, for which the table must hold exactly the system
        // missing value. The branch comes first because stod would throw on the text.
        if (want[4] == "NA") {
            EXPECT_EQ(t->GetValue(r, 4), missing);
            EXPECT_EQ(t->GetValue(r, 5), missing);
        } else {
            EXPECT_NEAR(t->GetValue(r, 4), 100 * std::stod(want[4]), 1e-12);
            EXPECT_NEAR(t->GetValue(r, 5), 100 * std::stod(want[5]), 1e-12);
        }
    }
    // A second call without records reads nothing.
    ASSERT_EQ(g.fAlg->DoTestSampleValidation(nullptr), AkTree_800::AkStatus());
    // The single pass belongs to the first validation; the statistics, the dump, the gains and the
    // second call add none.
    EXPECT_EQ(g.fTest.GetPasses(), 1);
    // Other kinds of statistics.
    EXPECT_EQ(g.fAlg->GetTreeStatistics(tree_800::kValidationCross, &stats),
              AkTree_800::AkStatus(AkTree_800::TreeStatusCodes::kWrongValidationType, false));
    // Without validation the risk is that of the learning sample, so it can be worked out from
    // rpart's table: 0.17647 is 3/17, and 3/17 times 17/81 is 3/81, about 0.037.
    ASSERT_EQ(g.fAlg->GetTreeStatistics(tree_800::kValidationNone, &stats), AkTree_800::AkStatus());
    EXPECT_NEAR(stats.GetRisk(), 0.1764705882352941 * 17 / 81, 1e-12);  // rel error x root risk
    EXPECT_EQ(g.Destroy(), 0);
}

// The same replay for a regression tree. One leading column of the file is dropped, and the false
// flag makes CheckNodes compare predicted values instead of class assignments.
TEST(TreeRpartReplay, MtcarsRegressionTree) {
    tree_800::RCartSettings s;
    for (int i = 0; i < 10; ++i) s.GetCoreSettings().AddPredictorSettings();
    treetest::Permissive(s);
    s.GetStopRule().SetMaxDepth(30);
    Replay(s, ReadCsv("mtcars.csv", 1), ReadTree("rpart_mtcars.txt"), false);
}

// The gains of the pruned kyphosis tree for the class "present", by node and cumulative.
TEST(TreeRpartReplay, KyphosisGains) {
    // One grown tree serves four gains tables in turn: by node, cumulative, by percentile and by
    // average profit. The table pointer is fetched again after each GetGains call.
    const RpartTree tree = ReadTree("rpart_kyphosis_cp03.txt");
    treetest::Grower g(KyphosisSettings(), ReadCsv("kyphosis.csv", 0));
    g.fAlg->GetScript() = tree.script;
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    tree_800::GainsSettings settings(2);
    settings.SetTargetCategory(1);
    settings.SetRevenue(1, 1.0);
    tree_800::Gains gains;
    ASSERT_EQ(g.fAlg->GetGains(settings, &gains), AkTree_800::AkStatus());
    const tree_800::GainsIntf* t = gains.GetTable();
    std::vector<std::vector<std::string>> byNode;
    for (const auto& f : tree.gains) {
        if (f[0] == "gains") byNode.push_back(f);
    }
    ASSERT_EQ(t->GetNumRows(), static_cast<int>(byNode.size()));
    for (int r = 0; r < t->GetNumRows(); ++r) {
        const std::vector<std::string>& want = byNode[static_cast<std::size_t>(r)];
        SCOPED_TRACE("row " + std::to_string(r) + " \"" + want[1] + "\"");
        EXPECT_EQ(t->GetNode(r, 0), g.Node(want[1].c_str()));
        EXPECT_EQ(t->GetValue(r, 0), std::stod(want[2]));
        // Columns 1 and 3 are shares of the whole sample: a leaf of 27 records has 100 * 27 / 81,
        // or 33.3 percent, in column 1, and column 3 relates the count in column 2 to 17 in the
        // same way.
        EXPECT_NEAR(t->GetValue(r, 1), 100 * std::stod(want[2]) / 81, 1e-12);
        EXPECT_EQ(t->GetValue(r, 2), std::stod(want[3]));
        EXPECT_NEAR(t->GetValue(r, 3), 100 * std::stod(want[3]) / 17, 1e-12);
        EXPECT_NEAR(t->GetValue(r, 4), 100 * std::stod(want[4]), 1e-12);
        EXPECT_NEAR(t->GetValue(r, 5), 100 * std::stod(want[5]), 1e-12);
    }
    settings.SetCumulativeStatistics(true);
    ASSERT_EQ(g.fAlg->GetGains(settings, &gains), AkTree_800::AkStatus());
    t = gains.GetTable();
    ASSERT_EQ(t->GetNumRows(), static_cast<int>(tree.cumulative.size()));
    for (int r = 0; r < t->GetNumRows(); ++r) {
        const std::vector<double>& want = tree.cumulative[static_cast<std::size_t>(r)];
        SCOPED_TRACE("cumulative row " + std::to_string(r));
        EXPECT_EQ(t->GetValue(r, 0), want[0]);
        EXPECT_NEAR(t->GetValue(r, 1), 100 * want[0] / 81, 1e-12);
        EXPECT_EQ(t->GetValue(r, 2), want[1]);
        EXPECT_NEAR(t->GetValue(r, 3), 100 * want[2], 1e-12);
        EXPECT_NEAR(t->GetValue(r, 4), 100 * want[3], 1e-12);
        EXPECT_NEAR(t->GetValue(r, 5), 100 * want[4], 1e-12);
    }
    // Percentiles of 10.
    settings.SetCumulativeStatistics(false);
    // The cumulative switch was turned off just before, because the settings object is reused and
    // would otherwise ask for both kinds of table.
    settings.SetPercentileStatistics(true);
    settings.SetPercentileIncrement(10);
    ASSERT_EQ(g.fAlg->GetGains(settings, &gains), AkTree_800::AkStatus());
    t = gains.GetTable();
    std::vector<std::vector<std::string>> pct;
    std::vector<std::vector<std::string>> profit;
    for (const auto& f : tree.gains) {
        if (f[0] == "pctgains") pct.push_back(f);
        if (f[0] == "profitgains") profit.push_back(f);
    }
    ASSERT_EQ(t->GetNumRows(), static_cast<int>(pct.size()));
    for (int r = 0; r < t->GetNumRows(); ++r) {
        const std::vector<std::string>& want = pct[static_cast<std::size_t>(r)];
        SCOPED_TRACE("percentile row " + std::to_string(r));
        // Column 6 is the upper end of the percentile band: row 0 gives 10 and row 9 gives 100.
        EXPECT_EQ(t->GetValue(r, 6), 10.0 * (r + 1));
        EXPECT_EQ(t->GetValue(r, 7), std::stod(want[1]));
        // The count at a percentile can be fractional, and the table shows it rounded half up: 5.5
        // becomes 6 and 5.4 becomes 5. The percentages below are compared with the file's own
        // values, not with ones recomputed from the rounded count.
        EXPECT_EQ(t->GetValue(r, 2), std::floor(std::stod(want[2]) + 0.5));
        EXPECT_NEAR(t->GetValue(r, 3), 100 * std::stod(want[3]), 1e-12);
        EXPECT_NEAR(t->GetValue(r, 4), 100 * std::stod(want[4]), 1e-12);
        EXPECT_NEAR(t->GetValue(r, 5), 100 * std::stod(want[5]), 1e-12);
    }
    // By average profit: revenues 10 / 30, expenses 2 / 5.
    tree_800::GainsSettings money(2);
    money.SetTargetCategory(-1);
    money.SetAverageStatistics(true);
    money.SetRevenue(0, 10);
    money.SetRevenue(1, 30);
    money.SetExpense(0, 2);
    money.SetExpense(1, 5);
    ASSERT_EQ(g.fAlg->GetGains(money, &gains), AkTree_800::AkStatus());
    t = gains.GetTable();
    ASSERT_EQ(t->GetNumRows(), static_cast<int>(profit.size()));
    for (int r = 0; r < t->GetNumRows(); ++r) {
        const std::vector<std::string>& want = profit[static_cast<std::size_t>(r)];
        SCOPED_TRACE("profit row " + std::to_string(r) + " \"" + want[1] + "\"");
        EXPECT_EQ(t->GetNode(r, 0), g.Node(want[1].c_str()));
        EXPECT_EQ(t->GetValue(r, 0), std::stod(want[2]));
        // The average profit appears twice, here and in column 4, and both must agree with the
        // file.
        EXPECT_NEAR(t->GetValue(r, 11), std::stod(want[3]), 1e-12);
        EXPECT_NEAR(t->GetValue(r, 4), std::stod(want[3]), 1e-12);
        EXPECT_NEAR(t->GetValue(r, 5), 100 * std::stod(want[4]), 1e-12);
        EXPECT_NEAR(t->GetValue(r, 12), std::stod(want[5]), 1e-12);
        // Column 13 is the profit as a percentage of column 12: a profit of 12 against 3 gives
        // 400. The tolerance is wider because the quotient is scaled up by 100.
        EXPECT_NEAR(t->GetValue(r, 13), 100 * std::stod(want[3]) / std::stod(want[5]), 1e-10);
    }
    EXPECT_EQ(g.Destroy(), 0);
}

TEST(TreeRpartReplay, MtcarsGainsByMean) {
    const RpartTree tree = ReadTree("rpart_mtcars.txt");
    tree_800::RCartSettings s;
    for (int i = 0; i < 10; ++i) s.GetCoreSettings().AddPredictorSettings();
    treetest::Permissive(s);
    s.GetStopRule().SetMaxDepth(30);
    treetest::Grower g(s, ReadCsv("mtcars.csv", 1));
    g.fAlg->GetScript() = tree.script;
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    tree_800::GainsSettings settings;
    settings.SetTargetCategory(-1);
    tree_800::Gains gains;
    ASSERT_EQ(g.fAlg->GetGains(settings, &gains), AkTree_800::AkStatus());
    const tree_800::GainsIntf* t = gains.GetTable();
    // The gains rows are used without filtering by tag, so this data file must hold just one kind
    // of them.
    ASSERT_EQ(t->GetNumRows(), static_cast<int>(tree.gains.size()));
    for (int r = 0; r < t->GetNumRows(); ++r) {
        const std::vector<std::string>& want = tree.gains[static_cast<std::size_t>(r)];
        SCOPED_TRACE("row " + std::to_string(r) + " \"" + want[1] + "\"");
        EXPECT_EQ(t->GetNode(r, 0), g.Node(want[1].c_str()));
        EXPECT_EQ(t->GetValue(r, 0), std::stod(want[2]));
        EXPECT_NEAR(t->GetValue(r, 4), std::stod(want[3]), 1e-12 * std::stod(want[3]));
        EXPECT_NEAR(t->GetValue(r, 5), 100 * std::stod(want[4]), 1e-10);
    }
    EXPECT_EQ(g.Destroy(), 0);
}

// rpart's tree of the odd rows pruned by the minimum risk and by one standard error, on the
// learning sample and on the even rows as test sample: the leaves kept match an R transcription
// of the pruning rules.
TEST(TreeRpartReplay, KyphosisPruneOddAndEvenRows) {
    const RpartTree tree = ReadTree("prune_kyphosis.txt");
    // Pins the number of cases, so that a file that was not read cannot pass with an empty loop.
    ASSERT_EQ(tree.prune.size(), 4u);
    const std::vector<std::vector<double>> rows = ReadCsv("kyphosis.csv", 0);
    std::vector<std::vector<double>> odd;
    std::vector<std::vector<double>> even;
    // Odd and even count from 1, while i counts from 0: index 0 is the first, odd row. The 81 rows
    // split into 41 odd and 40 even ones.
    for (std::size_t i = 0; i < rows.size(); ++i) (i % 2 == 0 ? odd : even).push_back(rows[i]);
    for (const std::vector<double>& c : tree.prune) {
        SCOPED_TRACE(testing::Message() << "minimum risk " << c[0] << ", factor " << c[1] << ", test " << c[2]);
        tree_800::CCartSettings s = KyphosisSettings();
        s.GetPruningSpec().SetMinRiskFlag(c[0] == 1);
        s.GetPruningSpec().SetSEFactor(c[1]);
        if (c[2] == 1) s.GetValidationSpec().SetValidationType(tree_800::kValidationTestSample);
        // Each case gets its own settings and grower because Prune changes the tree. The test rows
        // are handed over only when the case measures risk on them.
        treetest::Grower g(s, odd, true, c[2] == 1 ? even : std::vector<std::vector<double>>{});
        g.fAlg->GetScript() = tree.script;
        ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
        ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
        // Prune is called straight after Grow, with no separate validation call, in the test
        // sample cases too.
        ASSERT_EQ(g.fAlg->Prune(), AkTree_800::AkStatus());
        int leaves = 0;
        double rowsBack = 0;
        tree_800::PrefixNodeIterator it(g.fAlg->GetRoot());
        while (const tree_800::Node* n = it.Next()) {
            if (n->GetNumChildren() != 0) continue;
            ++leaves;
            const auto* stat = static_cast<const StatNodeImp*>(n);
            // Counts the rows a leaf can reach through its first data view, and 0 when it has
            // none. A node that became a leaf by pruning must hold the rows of its former
            // descendants, or the sum falls short of 41.
            rowsBack += stat->GetDataSource()->GetNodeDataViews().empty()
                            ? 0
                            : static_cast<double>(cachetest::ReadView(*stat->GetDataSource()->GetNodeDataViews()[0]).size());
        }
        EXPECT_EQ(leaves, static_cast<int>(c[3]));
        EXPECT_EQ(rowsBack, 41.0);  // every learning row is in exactly one leaf again
        EXPECT_EQ(g.Destroy(), 0);
    }
}

}  // namespace rpart_replay_test
