#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <cstddef>
#include <string>
#include <vector>

#include "ChaidFixtures.h"
#include "QuotedCsv.h"
#include "TaggedGoldenLines.h"
#include "chaidgrow/ChaidTreeAlgorithm.h"
#include "treecommon/TreeStatusCodes.h"

namespace chaid_tree_test {

using namespace chaid_800;
using namespace chaidtest;
namespace codes = AkTree_800::TreeStatusCodes;

const char* const kTreeGolden = "chaid_tree_r.txt";

// The records of testdata/<file> (target, predictors, frequency weight, case weight when
// present); the frequency and case-weight columns are dropped when the fixture uses none.
std::vector<std::vector<double>> Rows(const std::string& file, bool freq, bool caseWeight, size_t predictors) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR "/") + file);
    const bool hasCase = table.header.size() == predictors + 3;
    std::vector<std::vector<double>> rows;
    for (const quotedcsv::CsvRow& row : table.rows) {
        std::vector<double> r;
        for (const quotedcsv::CsvField& field : row) r.push_back(quotedcsv::ParseNumber(field.text));
        if (hasCase && !caseWeight) r.pop_back();
        if (!freq) r.erase(r.begin() + 1 + static_cast<std::ptrdiff_t>(predictors));
        rows.push_back(r);
    }
    return rows;
}

struct Fixture {
    int id;
    int classes;  // 0 for a scale target
    global_800::MeasurementLevel target;
    std::vector<global_800::MeasurementLevel> predictors;
    bool freq;
    int kinds;
    double statTol;  // relative, for the statistic
    double pTol;     // relative, for the adjusted p-value
    int depth = 3;
    double mergeLevel = 0.05;
    bool caseWeight = false;
    // Re-splits of merged categories at this merge-split level (none when negative).
    double splitMergeLevel = -1.0;
    const char* file = "";
};

const global_800::MeasurementLevel N = global_800::kNominal;
const global_800::MeasurementLevel O = global_800::kOrdinal;

const Fixture kFixtures[] = {
    {0, 2, N, {N, N, N}, true, 2, 1e-12, 1e-10, 3, 0.05, false, -1, "chaid_titanic.csv"},
    {1, 3, O, {O, N, N}, true, 1, 1e-8, 1e-8, 3, 0.05, false, -1, "chaid_housing.csv"},  // ordinal target
    {2, 0, global_800::kContinuous, {N, N, N, N, O, O}, false, 1, 1e-10, 1e-10, 3, 0.05, false, -1,
     "chaid_birthwt.csv"},
    {3, 3, N, {N}, true, 2, 1e-12, 1e-10, 1, 0.95, false, -1, "chaid_40categories.csv"},  // 37 groups by Kass
    {4, 3, N, {N, O}, true, 2, 1e-8, 1e-8, 3, 0.05, true, -1, "chaid_generated.csv"},  // missing, case weights
    // The generated records without their case weights, with re-splits of merged categories.
    {5, 3, N, {N, O}, true, 2, 1e-12, 1e-10, 1, 0.01, false, 0.05, "chaid_generated.csv"},
    {6, 3, O, {O, N, N}, true, 1, 1e-8, 1e-8, 3, 0.05, true, -1, "chaid_housing_weighted.csv"},
    {7, 0, global_800::kContinuous, {N, N, N, N, O, O}, false, 1, 1e-8, 1e-8, 3, 0.05, true, -1,
     "chaid_birthwt_weighted.csv"},
};

std::vector<std::vector<double>> Rows(const Fixture& f) {
    return Rows(f.file, f.freq, f.caseWeight, f.predictors.size());
}

std::unique_ptr<tree_800::ChaidSettings> FixtureSettings(const Fixture& f, int alg, int kind) {
    std::unique_ptr<tree_800::ChaidSettings> s;
    if (f.classes > 0) {
        auto c = std::make_unique<tree_800::CChaidSettingsImp>(
            ClsSettings(f.classes, f.predictors, f.freq, f.caseWeight));
        c->GetCoreSettings().GetTargetSettings()->SetMeasureLevel(f.target);
        c->GetScores().Resize(f.classes);
        c->GetScores().SetDefault();
        s = std::move(c);
    } else {
        auto r = std::make_unique<tree_800::RChaidSettingsImp>(
            ClsSettings(2, f.predictors, f.freq, f.caseWeight).GetCoreSettings());
        r->GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kContinuous);
        Permissive(*r);
        s = std::move(r);
    }
    s->SetSplitMergeMethod(alg);
    s->SetChiSquareKind(kind);
    s->SetMergeLevel(f.mergeLevel);
    s->GetStopRule().SetMaxDepth(f.depth);
    s->SetSplitLevel(0.05);
    s->SetBonferroniFlag(true);
    s->SetMaxCompetitors(10);
    if (f.splitMergeLevel >= 0) {
        s->SetSplitMergeFlag(true);
        s->SetSplitMergeLevel(f.splitMergeLevel);
    }
    // Expected counts fitted to convergence, as the reference fits are.
    s->SetTolerance(1e-13);
    s->SetMaxIterations(500);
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

// The rule against an oracle line whose statistic is at `at` (then df, p, adjusted p, the child
// of each code and of the missing values): the statistic, df, the adjusted p-value (or the
// plain one without the adjustment), the groups and where missing values go.
void CheckRule(const Fixture& fx, const tree_800::SplitRuleImp& rule, const std::vector<double>& line, size_t at,
               bool adjusted, const std::string& where) {
    double stat = 0, df = 0, p = 0;
    const auto statFlag = fx.classes > 0 ? tree_800::kChiSquare : tree_800::kFStatistic;
    ASSERT_TRUE(rule.GetStatistic(statFlag, &stat)) << where;
    ASSERT_TRUE(rule.GetStatistic(tree_800::kDF1, &df)) << where;
    ASSERT_TRUE(rule.GetStatistic(adjusted ? tree_800::kAdjustedPValue : tree_800::kPValue, &p)) << where;
    ExpectRel(line[at], stat, fx.statTol, where + " statistic");
    EXPECT_EQ(df, line[at + 1]) << where;
    ExpectRel(line[adjusted ? at + 3 : at + 2], p, fx.pTol, where + (adjusted ? " adjusted p" : " p"));
    EXPECT_GE(p, 0.0);
    EXPECT_LE(p, 1.0);
    // Every category present in the node goes to the oracle's child.
    std::vector<double> values(fx.predictors.size(), 0.0);
    const size_t first = at + 4;
    const size_t missing = line.size() - 1;
    for (size_t c = first; c < missing; ++c) {
        if (line[c] < 0) continue;
        values[static_cast<size_t>(rule.GetPredictorIndex())] = static_cast<double>(c - first);
        EXPECT_EQ(rule.Route(values.data()), static_cast<int>(line[c])) << where << " code " << c - first;
    }
    if (line[missing] >= 0) {
        EXPECT_EQ(rule.GetMissingValueMapping(), static_cast<int>(line[missing])) << where;
    }
}

// The root's every predictor against the oracle's "c" lines: groups, statistic, degrees of
// freedom and the adjusted (or, without the adjustment, the plain) p-value; a predictor the
// oracle gives no split has no competitor.
void CheckRootPredictors(const Fixture& fx, const statcom_800::StatNodeImp& root, int alg, int kind, bool adjusted,
                         const std::string& name) {
    size_t seen = 0;
    for (const auto& c : GoldenLines(kTreeGolden, "c")) {
        if (c[0] != fx.id || c[1] != alg || c[2] != kind) continue;
        ++seen;
        const int predictor = static_cast<int>(c[3]);
        const std::string where = name + " predictor " + std::to_string(predictor);
        const tree_800::SplitRuleImp* rule = nullptr;
        for (unsigned i = 0; i < root.GetNumCompetitors(); ++i) {
            if (root.GetCompetitorImp(i)->GetPredictorIndex() == predictor) rule = root.GetCompetitorImp(i);
        }
        if (c[4] < 0) {
            EXPECT_EQ(rule, nullptr) << where;
            continue;
        }
        ASSERT_NE(rule, nullptr) << where;
        CheckRule(fx, *rule, c, 4, adjusted, where);
    }
    EXPECT_EQ(seen, fx.predictors.size()) << name;
}

class ChaidOracle : public ::testing::TestWithParam<size_t> {};

// Trees grown by both algorithms (and both chi-square statistics for a nominal target) have
// the oracle's nodes, sizes, class counts, split predictors, groups and p-values, and every
// predictor at the root has the oracle's grouping and p-values (plain ones from a root grown
// without the adjustment). Fixtures: Titanic (nominal target, frequency weights), housing
// (ordinal target, an ordinal predictor), birthwt (scale target, the F test), a nominal
// predictor of 40 categories that Kass leaves in 37 groups (the Bonferroni multiplier of 40
// categories into 37), generated records with missing values and case weights (and grown once
// more without the case weights, with re-splits of merged categories), and housing and birthwt
// once more with case weights
// (row effects on weighted expected counts, weighted F).
TEST_P(ChaidOracle, TreeAndRootPredictors) {
    const Fixture& fx = kFixtures[GetParam()];
    const auto nodes = GoldenLines(kTreeGolden, "n");
    const auto splits = GoldenLines(kTreeGolden, "s");
    ASSERT_FALSE(nodes.empty());
    for (int alg = 0; alg <= 1; ++alg) {
        for (int kind = 0; kind < fx.kinds; ++kind) {
            const std::string name = "fixture " + std::to_string(fx.id) + " alg " + std::to_string(alg) + " kind " +
                                     std::to_string(kind);
            auto settings = FixtureSettings(fx, alg, kind);
            ChaidGrower g(*settings, Rows(fx));
            ASSERT_NE(g.fAlg, nullptr);
            ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0) << name;
            ASSERT_EQ(g.fAlg->Grow(nullptr).GetErrorCode(), 0) << name;
            std::map<long, const statcom_800::StatNodeImp*> tree;
            Collect(g.Root(), 1, tree);
            size_t expected = 0;
            for (const auto& n : nodes) {
                if (n[0] != fx.id || n[1] != alg || n[2] != kind) continue;
                ++expected;
                const long code = static_cast<long>(n[3]);
                auto it = tree.find(code);
                ASSERT_NE(it, tree.end()) << name << " node " << code;
                const statcom_800::StatNodeImp* node = it->second;
                EXPECT_EQ(node->GetNodeSize(tree_800::kLearningSample), n[4]) << name << " node " << code;
                const statcom_800::StatClsInfoImp* info = node->GetStatClsInfoImp(tree_800::kLearningSample);
                for (int c = 0; c < fx.classes; ++c)
                    EXPECT_EQ(info->GetClassCount(c), n[5 + static_cast<size_t>(c)]) << name << " node " << code;
            }
            EXPECT_EQ(tree.size(), expected) << name;
            if (fx.id == 3 && alg == 0) {
                EXPECT_GE(g.Root()->GetNumChildren(), 36u);
            }
            for (const auto& s : splits) {
                if (s[0] != fx.id || s[1] != alg || s[2] != kind) continue;
                const long code = static_cast<long>(s[3]);
                const std::string where = name + " node " + std::to_string(code);
                auto it = tree.find(code);
                ASSERT_NE(it, tree.end()) << where;
                const tree_800::SplitRuleImp* rule = it->second->GetCompetitorImp(0);
                ASSERT_NE(rule, nullptr) << where;
                EXPECT_EQ(rule->GetPredictorIndex(), static_cast<int>(s[4])) << where;
                CheckRule(fx, *rule, s, 5, true, where);
            }
            CheckRootPredictors(fx, *g.Root(), alg, kind, true, name);

            settings->SetBonferroniFlag(false);
            ChaidGrower plain(*settings, Rows(fx));
            ASSERT_EQ(plain.fAlg->CreateRoot().GetErrorCode(), 0) << name;
            CheckRootPredictors(fx, *plain.Root(), alg, kind, false, name + " plain");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ChaidOracle,
                         ::testing::Range(size_t{0}, sizeof(kFixtures) / sizeof(kFixtures[0])));

}  // namespace chaid_tree_test
