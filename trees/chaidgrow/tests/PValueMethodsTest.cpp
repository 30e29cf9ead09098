#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "TaggedGoldenLines.h"
#include "chaidgrow/CellFrequencies.h"
#include "chaidgrow/PValueMethods.h"

namespace p_value_methods_test {

using namespace chaid_800;

const char* kFile = "chaid_tests_r.txt";

struct Record {
    int tgt, cat;
    double f, w, y;
};

std::vector<Record> Records() {
    std::vector<Record> out;
    for (const auto& r : GoldenLines(kFile, "rec"))
        out.push_back({static_cast<int>(r[0]), r[1] < 0 ? kMissingCategory : static_cast<int>(r[1]), r[2], r[3], r[4]});
    return out;
}

std::map<int, std::vector<int>> Lists() {
    std::map<int, std::vector<int>> lists;
    for (const auto& l : GoldenLines(kFile, "list")) {
        std::vector<int>& v = lists[static_cast<int>(l[0])];
        for (size_t i = 1; i < l.size(); ++i) v.push_back(l[i] < 0 ? kMissingCategory : static_cast<int>(l[i]));
    }
    return lists;
}

// The node's classification data: node 0 every record, node 1 the records without class 0.
// weighted = false: the weight table repeats the frequencies (no case weights).
ClassificationStats NodeStats(const std::vector<Record>& recs, int node, bool weighted) {
    ClassificationData d;
    for (const Record& r : recs) {
        if (node == 1 && r.tgt == 0) continue;
        d.freqTable.Update(r.tgt, r.cat, r.f);
        d.weightTable.Update(r.tgt, r.cat, weighted ? r.f * r.w : r.f);
        d.targetValues.insert(r.tgt);
        if (r.cat >= 0) d.predictorValues.insert(r.cat);
    }
    ClassificationStats s;
    s.InitFromData(d);
    s.SetWeightedExpectations(weighted);
    return s;
}

RegressionStats NodeRegression(const std::vector<Record>& recs, int node) {
    RegressionData d;
    d.categoryStats.resize(7);
    for (auto& s : d.categoryStats) s.Init(10);
    d.missingStats.Init(10);
    for (const Record& r : recs) {
        if (node == 1 && r.tgt == 0) continue;
        if (r.cat == kMissingCategory) {
            d.missingStats.Update(r.y, r.f, r.w);
        } else {
            d.categoryStats[r.cat].Update(r.y, r.f, r.w);
            d.predictorValues.insert(r.cat);
        }
    }
    RegressionStats s;
    s.InitFromData(d);
    return s;
}

tree_800::CChaidSettingsImp Settings(int kind) {
    tree_800::CChaidSettingsImp s;
    s.SetChiSquareKind(kind);
    s.SetTolerance(1e-13);
    s.SetMaxIterations(500);
    return s;
}

void ExpectRel(double got, double want, double tol, const std::string& what) {
    EXPECT_NEAR(got, want, tol * std::fabs(want) + 1e-300) << what;
}

// Pearson and likelihood ratio from the margins: statistics to 1e-12 relative, p-values 1e-10.
TEST(PValueMethods, MarginTestsAgreeWithR) {
    const auto recs = Records();
    ASSERT_EQ(recs.size(), 1000u);
    const auto lists = Lists();
    const auto rows = GoldenLines(kFile, "chi");
    ASSERT_GE(rows.size(), 12u);
    for (const auto& row : rows) {
        const int node = static_cast<int>(row[0]), id = static_cast<int>(row[1]);
        const std::vector<int>& list = lists.at(id);
        const std::string what = "node " + std::to_string(node) + " list " + std::to_string(id);
        const ClassificationStats stats = NodeStats(recs, node, false);
        for (int kind : {0, 1}) {
            const tree_800::CChaidSettingsImp settings = Settings(kind);
            NominalMethod m(stats, settings);
            m.UsePredictorValues(list);
            ExpectRel(m.GetTestStatistics(), row[2 + kind], 1e-12, what);
            EXPECT_EQ(m.GetDegreeOfFreedom(), static_cast<int>(row[4])) << what;
            ExpectRel(m.GetPValue(), row[5 + kind], 1e-10, what);
            const AllStatistics all = m.GetStatistics();
            EXPECT_EQ(all.pValue, m.GetPValue());
            EXPECT_EQ(all.df2, systemMissingValue());
        }
    }
}

// Case weights: the independence table of glm(f ~ tgt + cat, poisson, offset = log(c)) to 1e-10
// relative, and the statistics against it.
TEST(PValueMethods, WeightedIndependenceAgreesWithRGlm) {
    const auto recs = Records();
    const auto lists = Lists();
    std::map<std::pair<int, int>, std::vector<std::vector<double>>> fits;
    for (const auto& f : GoldenLines(kFile, "fit")) fits[{static_cast<int>(f[0]), static_cast<int>(f[1])}].push_back(f);
    const auto rows = GoldenLines(kFile, "wchi");
    ASSERT_GE(rows.size(), 12u);
    for (const auto& row : rows) {
        const int node = static_cast<int>(row[0]), id = static_cast<int>(row[1]);
        const std::vector<int>& list = lists.at(id);
        const std::string what = "node " + std::to_string(node) + " list " + std::to_string(id);
        const ClassificationStats stats = NodeStats(recs, node, true);
        const IndependenceCellFreq table(stats.GetFreqTable(), stats.GetWeightTable(), list, 500, 1e-13);
        for (const auto& f : fits.at({node, id})) {
            const double got = table.GetCellValue(static_cast<int>(f[2]), static_cast<int>(f[3]));
            EXPECT_NEAR(got, f[4], 1e-10 * f[4] + 1e-12) << what << " cell " << f[2] << "," << f[3];
        }
        for (int kind : {0, 1}) {
            const tree_800::CChaidSettingsImp settings = Settings(kind);
            NominalMethod m(stats, settings);
            m.UsePredictorValues(list);
            EXPECT_NEAR(m.GetTestStatistics(), row[2 + kind], 1e-9 * std::fabs(row[2 + kind]) + 1e-9) << what;
        }
    }
}

// Ordinal target, scores 1, 2, 4, 7 by class code: the row-effects table of
// glm(f ~ tgt + cat + cat:s, poisson, offset = log(c)) and G^2 the deviance difference, 1e-9,
// with and without case weights; node 1 lacks class 0, so its rows take the scores 2, 4, 7.
TEST(PValueMethods, RowEffectsAgreeWithRGlm) {
    const auto recs = Records();
    const auto lists = Lists();
    const std::vector<double> scores{1, 2, 4, 7};
    std::map<std::vector<int>, std::vector<std::vector<double>>> fits;
    for (const auto& f : GoldenLines(kFile, "refit"))
        fits[{static_cast<int>(f[0]), static_cast<int>(f[1]), static_cast<int>(f[2])}].push_back(f);
    const auto rows = GoldenLines(kFile, "ord");
    ASSERT_GE(rows.size(), 12u);
    for (const auto& row : rows) {
        const int node = static_cast<int>(row[0]), id = static_cast<int>(row[1]), weighted = static_cast<int>(row[2]);
        const std::vector<int>& list = lists.at(id);
        const std::string what = "node " + std::to_string(node) + " list " + std::to_string(id) + " weighted " +
                                 std::to_string(weighted);
        const ClassificationStats stats = NodeStats(recs, node, weighted != 0);
        const RowEffectsCellFreq table(stats.GetFreqTable(), stats.GetWeightTable(), list, scores, 500, 1e-13);
        for (const auto& f : fits.at({node, id, weighted})) {
            const double got = table.GetCellValue(static_cast<int>(f[3]), static_cast<int>(f[4]));
            EXPECT_NEAR(got, f[5], 1e-9 * f[5] + 1e-9) << what << " cell " << f[3] << "," << f[4];
        }
        const tree_800::CChaidSettingsImp settings = Settings(0);
        OrdinalMethod m(stats, scores, settings);
        m.UsePredictorValues(list);
        EXPECT_NEAR(m.GetTestStatistics(), row[3], 1e-9 * row[3] + 1e-9) << what;
        EXPECT_EQ(m.GetDegreeOfFreedom(), static_cast<int>(list.size()) - 1) << what;
        EXPECT_NEAR(m.GetPValue(), row[4], 1e-8 * row[4] + 1e-9) << what;
    }
}

// F, both degrees of freedom and p against anova(lm(y ~ g, weights = w)), 1e-10.
TEST(PValueMethods, RegressionAgreesWithRAnova) {
    const auto recs = Records();
    const auto lists = Lists();
    const auto rows = GoldenLines(kFile, "anova");
    ASSERT_GE(rows.size(), 10u);
    for (const auto& row : rows) {
        const int node = static_cast<int>(row[0]), id = static_cast<int>(row[1]);
        const std::string what = "node " + std::to_string(node) + " list " + std::to_string(id);
        const RegressionStats stats = NodeRegression(recs, node);
        RegressionMethod m(stats);
        m.UsePredictorValues(lists.at(id));
        ExpectRel(m.GetTestStatistics(), row[2], 1e-10, what);
        EXPECT_EQ(m.GetFirstDegreeOfFreedom(), static_cast<int>(row[3])) << what;
        EXPECT_EQ(m.GetSecondDegreeOfFreedom(), static_cast<int>(row[4])) << what;
        ExpectRel(m.GetPValue(), row[5], 1e-10, what);
        EXPECT_EQ(m.GetStatistics().df2, row[4]);
    }
    // Every category: the whole node.
    const RegressionStats stats = NodeRegression(recs, 0);
    RegressionMethod all(stats);
    all.UseAllCategories();
    RegressionMethod listed(stats);
    listed.UsePredictorValues(lists.at(5));
    EXPECT_EQ(all.GetTestStatistics(), listed.GetTestStatistics());
}

TEST(PValueMethods, EdgeCases) {
    const auto recs = Records();
    const ClassificationStats stats = NodeStats(recs, 0, false);
    const tree_800::CChaidSettingsImp settings = Settings(0);
    // One class holds every case of the pair: statistic 0, p 1, 0 degrees of freedom.
    NominalMethod one(stats, settings);
    one.UsePredCatsIndexes(4, 5);
    EXPECT_EQ(one.GetTestStatistics(), 0.0);
    EXPECT_EQ(one.GetPValue(), 1.0);
    EXPECT_EQ(one.GetDegreeOfFreedom(), 0);
    // The order of the list does not matter.
    NominalMethod ab(stats, settings), ba(stats, settings);
    ab.UsePredictorValues({0, 2, kMissingCategory});
    ba.UsePredictorValues({kMissingCategory, 2, 0});
    EXPECT_NEAR(ab.GetTestStatistics(), ba.GetTestStatistics(), 1e-12 * ab.GetTestStatistics());
    // Equal scores: the row-effects fit is the independence fit, statistic 0 and p 1.
    const std::vector<double> flat{3, 3, 3, 3};
    OrdinalMethod equal(stats, flat, settings);
    equal.UsePredictorValues({0, 1, 2});
    EXPECT_EQ(equal.GetTestStatistics(), 0.0);
    EXPECT_EQ(equal.GetPValue(), 1.0);
    EXPECT_EQ(equal.GetDegreeOfFreedom(), 2);
    // Without case weights the independence model is the margin product after one iteration.
    int d = 0, p = 0;
    const std::vector<int> list{0, 1, 3};
    const std::vector<FreqCell> cells = CreateFreqCellTable(stats.GetFreqTable(), stats.GetWeightTable(), list, d, p);
    const std::vector<double> once = ExpCellFreqEngine(cells.data(), p, d, 1e-300, 0).ComputeIndepModel();
    const std::vector<double> twice = ExpCellFreqEngine(cells.data(), p, d, 1e-300, 1).ComputeIndepModel();
    for (int j = 0; j < p - 1; ++j)
        for (int i = 0; i < d - 1; ++i) {
            const double e = cells[(p - 1) * d + i].f * cells[j * d + d - 1].f /
                             (cells[(p - 1) * d + d - 1].f + [&] {
                                 double n = 0;
                                 for (int k = 0; k < d - 1; ++k) n += cells[(p - 1) * d + k].f;
                                 return n;
                             }());
            EXPECT_NEAR(once[j * d + i], e, 1e-12 * e);
            EXPECT_NEAR(twice[j * d + i], once[j * d + i], 1e-12 * e);
        }
    // A regression test with no spread within the groups: F = +inf, p = 0.
    RegressionData rd;
    rd.categoryStats.resize(2);
    for (auto& s : rd.categoryStats) s.Init(10);
    rd.missingStats.Init(10);
    rd.categoryStats[0].Update(1, 2, 1);
    rd.categoryStats[1].Update(5, 3, 1);
    rd.predictorValues = {0, 1};
    RegressionStats rs;
    rs.InitFromData(rd);
    RegressionMethod flatF(rs);
    flatF.UsePredCatsIndexes(0, 1);
    EXPECT_EQ(flatF.GetTestStatistics(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(flatF.GetPValue(), 0.0);
}

// Categories that each hold a single class drive their row effects without bound: the fit
// runs its iterations and every fitted cell stays finite, the empty cells tending to 0.
TEST(PValueMethods, DivergentRowEffectsStayFinite) {
    // Two classes (rows) by two categories (columns), column by column with totals.
    const std::vector<FreqCell> cells{{10, 10}, {0, 0}, {10, 10}, {0, 0}, {10, 10}, {10, 10},
                                      {10, 10}, {10, 10}, {0, 0}};
    const std::vector<double> scores{0, 1000};
    const std::vector<double> m =
        ExpCellFreqEngine(cells.data(), 3, 3, 1e-300, 500).ComputeRowEffectsModel(scores, {0, 1});
    for (double v : m) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, 0.0);
    }
    // The approach to the boundary is slow: after 500 iterations the empty cells hold about 0.005.
    EXPECT_NEAR(m[0], 10.0, 0.05);
    EXPECT_LT(m[1], 0.05);
    EXPECT_LT(m[3], 0.05);
    EXPECT_NEAR(m[4], 10.0, 0.05);
}

// An exponent reaching 709 in the row-effects update ends the fit at once: the overflowing
// row's cells from that one on stay 0, the other rows are computed; the independence fit has no
// such stop.
TEST(PValueMethods, RowEffectsExponentLimitEndsTheFit) {
    // Two classes by one category; base weights c = f/w of 1e308 and 1e300.
    const std::vector<FreqCell> cells{{1e308, 1}, {1, 1e-300}, {1e308 + 1, 1}, {1e308, 1}, {1, 1e-300}, {0, 0}};
    const std::vector<double> m =
        ExpCellFreqEngine(cells.data(), 2, 3, 1e-13, 100).ComputeRowEffectsModel({0, 1}, {0, 1});
    EXPECT_EQ(m[0], 0.0);
    EXPECT_NEAR(m[1], 1e300, 1e-6 * 1e300);
    EXPECT_EQ(m[2], m[1]);  // the column total of the table as it stood
    const std::vector<double> indep = ExpCellFreqEngine(cells.data(), 2, 3, 1e-13, 100).ComputeIndepModel();
    EXPECT_NEAR(indep[0], 1e308, 1e-6 * 1e308);
    EXPECT_NEAR(indep[1], 1.0, 1e-6);
}

}  // namespace p_value_methods_test
