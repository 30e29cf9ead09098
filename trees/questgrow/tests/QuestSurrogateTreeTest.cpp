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
// writes it, with 5 surrogates a node, to depth 4.
std::string GrownDump() {
    tree_800::QuestSettingsImp s = Settings({2, 2, 1, 0, 2}, 3, 4);
    s.SetMaxSurrogates(5);
    QuestGrower g(s, Generated());
    EXPECT_TRUE(g.fStatus.IsOK());
    EXPECT_TRUE(g.fAlg->CreateRoot().IsOK());
    EXPECT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    std::ostringstream text;
    text.precision(17);
    VisitTree(g.fAlg.get(), &text);
    return text.str();
}

// The tree pinned as the grower grew it when every surrogate candidate kept its values in an
// ordered set: searching surrogates another way must give the same tree to the last digit.
TEST(QuestSurrogateTree, SameTreeWithSurrogatesTiesAndMissingValues) {
    const std::string dump = GrownDump();
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/quest_surrogate_tree.txt"));
    ASSERT_TRUE(in.good());
    std::stringstream pinned;
    pinned << in.rdbuf();
    EXPECT_EQ(dump, pinned.str());
    EXPECT_NE(dump.find("urrogate"), std::string::npos);
}

// A memory limit too small for the root's columns: every pass reads the records one by one and
// grows the same tree.
TEST(QuestSurrogateTree, SameTreeWhenTheColumnsDoNotFitTheMemoryLimit) {
    const long long old = skg_800::NodeDataSource::GetMemoryLimit();
    skg_800::NodeDataSource::SetMemoryLimit(static_cast<long long>(100 * quest_800::QuestSortedColumns::BytesPerRow(5)));
    const std::string dump = GrownDump();
    skg_800::NodeDataSource::SetMemoryLimit(old);
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/quest_surrogate_tree.txt"));
    ASSERT_TRUE(in.good());
    std::stringstream pinned;
    pinned << in.rdbuf();
    EXPECT_EQ(dump, pinned.str());
}

} // namespace quest_surrogate_tree_test
