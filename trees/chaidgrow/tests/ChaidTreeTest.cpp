#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "ChaidFixtures.h"
#include "TaggedGoldenLines.h"
#include "chaidgrow/ChaidTreeAlgorithm.h"
#include "treecommon/TreeStatusCodes.h"

using namespace chaid_800;
using namespace chaidtest;
namespace codes = AkTree_800::TreeStatusCodes;

namespace {

const char* const kTreeGolden = "chaid_tree_r.txt";

std::vector<std::vector<double>> TitanicRows() { return GoldenLines(kTreeGolden, "d"); }

tree_800::CChaidSettingsImp TitanicSettings(int alg, int kind) {
    tree_800::CChaidSettingsImp s =
        ClsSettings(2, {global_800::kNominal, global_800::kNominal, global_800::kNominal}, true, false);
    s.SetSplitMergeMethod(alg);
    s.SetChiSquareKind(kind);
    s.SetMergeLevel(0.05);
    s.SetSplitLevel(0.05);
    s.SetBonferroniFlag(true);
    return s;
}

void ExpectRel(double want, double got, double tol, const std::string& what) {
    EXPECT_LE(std::fabs(want - got), tol * std::fabs(want) + 1e-300) << what << " want " << want << " got " << got;
}

// Every node of the tree by its number (1 the root, 10 x parent + position + 1 below).
void Collect(const statcom_800::StatNodeImp* node, long code, std::map<long, const statcom_800::StatNodeImp*>& out) {
    out[code] = node;
    for (unsigned i = 0; i < node->GetNumChildren(); ++i)
        Collect(node->GetStatChild(static_cast<int>(i)), code * 10 + i + 1, out);
}

} // namespace

// Trees grown to depth 3 by both algorithms and both chi-square statistics have the oracle's
// nodes, sizes, class counts, split predictors, groups and p-values.
TEST(ChaidTree, TitanicTreesMatchOracle) {
    const auto nodes = GoldenLines(kTreeGolden, "n");
    const auto splits = GoldenLines(kTreeGolden, "s");
    ASSERT_FALSE(nodes.empty());
    for (int alg = 0; alg <= 1; ++alg) {
        for (int kind = 0; kind <= 1; ++kind) {
            const std::string name = "alg " + std::to_string(alg) + " kind " + std::to_string(kind);
            ChaidGrower g(TitanicSettings(alg, kind), TitanicRows());
            ASSERT_NE(g.fAlg, nullptr);
            ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0) << name;
            ASSERT_EQ(g.fAlg->Grow(nullptr).GetErrorCode(), 0) << name;
            std::map<long, const statcom_800::StatNodeImp*> tree;
            Collect(g.Root(), 1, tree);
            size_t expected = 0;
            for (const auto& n : nodes) {
                if (n[0] != alg || n[1] != kind) continue;
                ++expected;
                const long code = static_cast<long>(n[2]);
                auto it = tree.find(code);
                ASSERT_NE(it, tree.end()) << name << " node " << code;
                const statcom_800::StatNodeImp* node = it->second;
                EXPECT_EQ(node->GetNodeSize(tree_800::kLearningSample), n[3]) << name << " node " << code;
                const statcom_800::StatClsInfoImp* info = node->GetStatClsInfoImp(tree_800::kLearningSample);
                EXPECT_EQ(info->GetClassCount(0), n[4]) << name << " node " << code;
                EXPECT_EQ(info->GetClassCount(1), n[5]) << name << " node " << code;
            }
            EXPECT_EQ(tree.size(), expected) << name;
            for (const auto& s : splits) {
                if (s[0] != alg || s[1] != kind) continue;
                const long code = static_cast<long>(s[2]);
                const std::string where = name + " node " + std::to_string(code);
                auto it = tree.find(code);
                ASSERT_NE(it, tree.end()) << where;
                const tree_800::SplitRuleImp* rule = it->second->GetCompetitorImp(0);
                ASSERT_NE(rule, nullptr) << where;
                EXPECT_EQ(rule->GetPredictorIndex(), static_cast<int>(s[3])) << where;
                double stat = 0, df = 0, p = 0;
                ASSERT_TRUE(rule->GetStatistic(tree_800::kChiSquare, &stat)) << where;
                ASSERT_TRUE(rule->GetStatistic(tree_800::kDF1, &df)) << where;
                ASSERT_TRUE(rule->GetStatistic(tree_800::kAdjustedPValue, &p)) << where;
                ExpectRel(s[4], stat, 1e-12, where + " statistic");
                EXPECT_EQ(df, s[5]) << where;
                ExpectRel(s[7], p, 1e-10, where + " adjusted p");
                EXPECT_GE(p, 0.0);
                EXPECT_LE(p, 1.0);
                // The groups: every category present in the node goes to the oracle's child.
                std::vector<double> values(3, 0.0);
                for (size_t c = 8; c < s.size(); ++c) {
                    if (s[c] < 0) continue;
                    values[static_cast<size_t>(s[3])] = static_cast<double>(c - 8);
                    EXPECT_EQ(rule->Route(values.data()), static_cast<int>(s[c])) << where << " code " << c - 8;
                }
            }
        }
    }
}
