#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "QuestFixture.h"
#include "questgrow/QuestSortedColumns.h"
#include "treecache/NodeDataSource.h"
#include "treecache/TreeDump.h"

namespace quest_surrogate_tree_test {

using namespace questtest;

// 600 records of three classes: x0 and x1 continuous, rounded to tenths (many ties, -0 beside
// +0), x2 ordinal (codes 0 .. 6), x3 nominal (5 categories), x4 continuous and close to x0 (a
// good surrogate); about a tenth of each predictor missing.
std::vector<std::vector<double>> Generated() {
    std::mt19937 rng(160);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double missing = systemMissingValue();
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 600; ++i) {
        const double x0 = std::round(normal(rng) * 10) / 10;
        const double x1 = std::round(normal(rng) * 10) / 10 * (i % 7 == 0 ? -1.0 : 1.0);
        const double x2 = std::floor(unit(rng) * 7);
        const double x3 = std::floor(unit(rng) * 5);
        const double x4 = std::round((x0 + 0.3 * normal(rng)) * 10) / 10;
        double y = x0 > 0.3 ? 2 : (x2 + x3 > 6 ? 1 : 0);
        if (unit(rng) < 0.15) y = std::floor(unit(rng) * 3);
        std::vector<double> r = {y, x0, x1 == 0 && i % 2 == 0 ? -0.0 : x1, x2, x3, x4};
        for (std::size_t j = 1; j < r.size(); ++j) {
            if (unit(rng) < 0.1) r[j] = missing;
        }
        rows.push_back(r);
    }
    return rows;
}

// The whole tree (every split, competitor and surrogate with its statistics) as the tree dump
// writes it, grown from rows with 5 surrogates a node.
std::string DumpOf(tree_800::QuestSettingsImp s, const std::vector<std::vector<double>>& rows) {
    s.SetMaxSurrogates(5);
    QuestGrower g(s, rows);
    EXPECT_TRUE(g.fStatus.IsOK());
    EXPECT_TRUE(g.fAlg->CreateRoot().IsOK());
    EXPECT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    std::ostringstream text;
    text.precision(17);
    VisitTree(g.fAlg.get(), &text);
    return text.str();
}

// The generated records' tree, to depth 4.
std::string GrownDump() { return DumpOf(Settings({2, 2, 1, 0, 2}, 3, 4), Generated()); }

// The tree as the grower grew it when every surrogate candidate kept its values in an ordered
// set.
std::string PinnedDump() {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/quest_surrogate_tree.txt"));
    EXPECT_TRUE(in.good());
    std::stringstream pinned;
    pinned << in.rdbuf();
    return pinned.str();
}

// The tree cache's memory limit set to what the columns of rows records of predictors
// predictors take, so that the passes read the records one by one; the old limit is put back.
class ColumnsOfAtMost {
public:
    ColumnsOfAtMost(std::size_t rows, std::size_t predictors) : fOld(skg_800::NodeDataSource::GetMemoryLimit()) {
        skg_800::NodeDataSource::SetMemoryLimit(
            static_cast<long long>(rows * quest_800::QuestSortedColumns::BytesPerRow(predictors)));
    }
    ColumnsOfAtMost(const ColumnsOfAtMost&) = delete;
    ColumnsOfAtMost& operator=(const ColumnsOfAtMost&) = delete;
    ~ColumnsOfAtMost() { skg_800::NodeDataSource::SetMemoryLimit(fOld); }

private:
    long long fOld;
};

// The tree pinned as the grower grew it when every surrogate candidate kept its values in an
// ordered set: searching surrogates another way must give the same tree to the last digit.
TEST(QuestSurrogateTree, SameTreeWithSurrogatesTiesAndMissingValues) {
    const std::string dump = GrownDump();
    EXPECT_EQ(dump, PinnedDump());
    EXPECT_NE(dump.find("urrogate"), std::string::npos);
}

// A memory limit too small for the root's columns: every pass reads the records one by one and
// grows the same tree.
TEST(QuestSurrogateTree, SameTreeWhenTheColumnsDoNotFitTheMemoryLimit) {
    const ColumnsOfAtMost limit(100, 5);
    EXPECT_EQ(GrownDump(), PinnedDump());
}

// 900 records of three classes with a frequency weight of 1 to 3: x0 .. x5 continuous (x3 and x5
// close to x0 and x1, rounded to hundredths), x6 ordinal (codes 0 .. 4), x7 nominal (4
// categories); about an eighth of each predictor missing. More ordered predictors than one
// sweep over the columns takes together, so that the sweeps of a pass split them into groups.
std::vector<std::vector<double>> ManyOrdered() {
    std::mt19937 rng(1601);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double missing = systemMissingValue();
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 900; ++i) {
        const double x0 = normal(rng);
        const double x1 = normal(rng);
        const double x2 = normal(rng) * 3;
        const double x3 = std::round((x0 + 0.4 * normal(rng)) * 100) / 100;
        const double x4 = unit(rng);
        const double x5 = std::round((x1 + 0.5 * normal(rng)) * 100) / 100;
        const double x6 = std::floor(unit(rng) * 5);
        const double x7 = std::floor(unit(rng) * 4);
        double y = x0 > 0.2 ? 2 : (x1 + 0.3 * x6 > 0.5 ? 1 : 0);
        if (unit(rng) < 0.2) y = std::floor(unit(rng) * 3);
        std::vector<double> r = {y, x0, x1, x2, x3, x4, x5, x6, x7};
        for (std::size_t j = 1; j < r.size(); ++j) {
            if (unit(rng) < 0.125) r[j] = missing;
        }
        r.push_back(1 + std::floor(unit(rng) * 3));
        rows.push_back(r);
    }
    return rows;
}

std::string ManyOrderedDump() { return DumpOf(Settings({2, 2, 2, 2, 2, 2, 1, 0}, 3, 4, true), ManyOrdered()); }

// The passes over the columns, their ordered predictors swept in groups, grow the tree the
// record-by-record passes grow (every statistic to the last digit), with weights and missing
// values.
TEST(QuestSurrogateTree, ManyOrderedPredictorsGrowTheTreeOfTheRecordByRecordPasses) {
    const std::string columns = ManyOrderedDump();
    std::string byRecord;
    {
        const ColumnsOfAtMost limit(100, 8);
        byRecord = ManyOrderedDump();
    }
    EXPECT_EQ(columns, byRecord);
    EXPECT_NE(columns.find("urrogate"), std::string::npos);
    EXPECT_NE(columns.find("Node index 6"), std::string::npos);
}

// The ManyOrdered tree grown, then edited as a host may edit it between growths: a branch
// below the root removed and grown again one level at a time, the whole tree removed and
// grown again, a branch grown on, and the root's children swapped before their branches are
// grown again. Each dump is taken after its edit.
std::vector<std::string> EditedDumps() {
    tree_800::QuestSettingsImp s = Settings({2, 2, 2, 2, 2, 2, 1, 0}, 3, 4, true);
    s.SetMaxSurrogates(5);
    QuestGrower g(s, ManyOrdered());
    EXPECT_TRUE(g.fStatus.IsOK());
    EXPECT_TRUE(g.fAlg->CreateRoot().IsOK());
    std::vector<std::string> dumps;
    auto dump = [&]() {
        std::ostringstream text;
        text.precision(17);
        VisitTree(g.fAlg.get(), &text);
        dumps.push_back(text.str());
    };
    EXPECT_TRUE(g.fAlg->GrowOneLevel(nullptr).IsOK());
    EXPECT_TRUE(g.fAlg->GrowOneLevel(nullptr).IsOK());
    dump();
    const tree_800::Node* root = g.fAlg->GetRoot();
    EXPECT_GT(root->GetNumChildren(), 0u);
    if (root->GetNumChildren() == 0) return dumps;
    const tree_800::Node* first = root->GetChild(0);
    EXPECT_TRUE(g.fAlg->RemoveBranch(first).IsOK());
    dump();
    EXPECT_TRUE(g.fAlg->GrowOneLevel(first).IsOK());
    EXPECT_TRUE(g.fAlg->GrowOneLevel(nullptr).IsOK());
    dump();
    EXPECT_TRUE(g.fAlg->RemoveBranch(root).IsOK());
    EXPECT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    dump();
    EXPECT_TRUE(g.fAlg->RemoveBranch(root->GetChild(root->GetNumChildren() - 1)).IsOK());
    EXPECT_TRUE(g.fAlg->Grow(root->GetChild(root->GetNumChildren() - 1)).IsOK());
    dump();
    // Two levels grown again, the root's children swapped (the root's split keeps its mapping,
    // so every record reaches the other branch), and a level grown on the leaves.
    EXPECT_TRUE(g.fAlg->RemoveBranch(root).IsOK());
    EXPECT_TRUE(g.fAlg->GrowOneLevel(nullptr).IsOK());
    EXPECT_TRUE(g.fAlg->GrowOneLevel(nullptr).IsOK());
    EXPECT_TRUE(g.fAlg->ReorderSiblings({root->GetChild(1), root->GetChild(0)}).IsOK());
    EXPECT_TRUE(g.fAlg->GrowOneLevel(nullptr).IsOK());
    dump();
    return dumps;
}

// Records start each pass over the columns at the node their last drop stopped at; after
// branches are removed and grown again (their nodes gone, new ones in their place) and
// siblings are reordered (the same nodes reached by other records) the tree is still the one
// the record-by-record passes grow after the same edits.
TEST(QuestSurrogateTree, EditedTreeGrowsAsTheRecordByRecordPassesGrowIt) {
    const std::vector<std::string> columns = EditedDumps();
    std::vector<std::string> byRecord;
    {
        const ColumnsOfAtMost limit(100, 8);
        byRecord = EditedDumps();
    }
    ASSERT_EQ(columns.size(), 6u);
    EXPECT_EQ(columns, byRecord);
    // The edits changed the tree: the removed branch is gone, then grown again.
    EXPECT_NE(columns[0], columns[1]);
    EXPECT_NE(columns[1], columns[2]);
    EXPECT_NE(columns[3].find("Node index 6"), std::string::npos);
}

} // namespace quest_surrogate_tree_test
