#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "questgrow/QuestNodeData.h"

namespace quest_node_data_test {

using namespace quest_800;

// Two classes, predictors 0 (surrogate) and 1 (primary), both valid in g records of each class.
std::vector<statcom_800::SymMatrix> PairCounts(double g0, double g1) {
    std::vector<statcom_800::SymMatrix> m(2, statcom_800::SymMatrix(2));
    m[0].SetAt(0, 1, g0);
    m[1].SetAt(0, 1, g1);
    return m;
}

SurrDataCell Cell(double v, std::vector<double> c0, std::vector<double> c1) {
    SurrDataCell cell(v);
    cell.fChild0 = std::move(c0);
    cell.fChild1 = std::move(c1);
    return cell;
}

// The ordered sweep over two cells: the association of the cut between them.
double Association(const std::vector<statcom_800::SymMatrix>& m, double p, const SurrDataCell& low,
                   const SurrDataCell& high, bool* positive) {
    const double priors[] = {0.5, 0.5};
    PairwiseCounts counts(m, 0, 1);
    SurrWork work(priors, counts, 2, p);
    work.AddCellToTotals(low);
    work.AddCellToTotals(high);
    work.UpdateDeltaCounts(low, false);
    work.UpdateDeltaCorrelation();
    double measure = -1;
    work.GetAssociation(&measure, positive, true);
    return measure;
}

TEST(QuestNodeData, PairCountsPerClass) {
    QuestNodeData data;
    data.SetMatrixSize(3);
    // Class 2 first: classes 0 and 1 get empty matrices of the matrix size.
    data.AddRecord(2, {1, 0, 1}, 2.0);
    data.AddRecord(2, {1, 1, 1}, 1.0);
    ASSERT_EQ(data.GetPairCounts().size(), 3u);
    EXPECT_EQ(data.GetPairCounts()[0].GetSize(), 3u);
    EXPECT_EQ(data.GetValidCasesCount(0, 2), 3.0);
    EXPECT_EQ(data.GetValidCasesCount(1, 2), 1.0);  // the missing value counts nowhere in row 1
    EXPECT_EQ(data.GetPairCounts()[2].GetAt(0, 2), 3.0);
    EXPECT_EQ(data.GetPairCounts()[2].GetAt(1, 0), 1.0);
    // A class never seen and a class above all seen count 0.
    EXPECT_EQ(data.GetValidCasesCount(0, 1), 0.0);
    EXPECT_EQ(data.GetValidCasesCount(0, 7), 0.0);
    EXPECT_EQ(PairwiseCounts(data.GetPairCounts(), 0, 2).GetPairwiseCount(9), 0.0);
    EXPECT_EQ(PairwiseCounts(data.GetPairCounts(), 0, 2).GetPairwiseCount(2), 3.0);
}

TEST(QuestNodeData, CoordinatesAndResize) {
    QuestNodeData data;
    data.InsertProjDirects(2, std::vector<double>{1.5, -2});
    EXPECT_TRUE(data.GetProjDirects(0).empty());
    EXPECT_EQ(data.GetProjDirects(2), (std::vector<double>{1.5, -2}));
    EXPECT_TRUE(data.GetProjDirects(5).empty());
    std::vector<int> v{7};
    localuse::ResizeVector<int>(v, 0, 3);
    EXPECT_EQ(v, (std::vector<int>{7, 0, 0, 0}));
}

TEST(QuestNodeData, SurrogateStoreCellsByValue) {
    SurrDataStore store;
    store.Update(1, 5.0, 2.0, 1);
    store.Update(0, 2.0, 1.0, 0);
    store.Update(0, 5.0, 3.0, 0);
    ASSERT_EQ(store.GetNumCells(), 2u);
    const SurrDataCell& first = *store.GetCells().begin();
    const SurrDataCell& second = *store.GetCells().rbegin();
    EXPECT_EQ(first.GetValue(), 2.0);
    EXPECT_EQ(second.GetCount(0, 0), 3.0);
    EXPECT_EQ(second.GetCount(1, 1), 2.0);
    EXPECT_EQ(second.GetCount(1, 0), 0.0);
    EXPECT_EQ(first.GetCount(1, 1), 0.0);  // beyond the cell's vector
}

TEST(QuestNodeData, SurrogateStoreCellsAsAnOrderedMapOfValues) {
    // Records with ties, -0 beside +0 and values in every order: the cells ascend by value, -0
    // and +0 share the cell of the first of them, and each count is the sum in the records'
    // order; updates after the cells were read go on counting into them.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> level(-20, 20);
    std::uniform_real_distribution<double> weight(0.1, 3.0);
    struct Record {
        int c;
        double x;
        double w;
        int child;
    };
    std::vector<Record> records;
    for (int i = 0; i < 3000; ++i) {
        const int v = level(rng);
        const double x = v == 0 ? (i % 3 == 0 ? -0.0 : 0.0) : v * 0.37;
        records.push_back({i % 4, x, weight(rng), i % 5 == 0 ? 1 : 0});
    }
    // The reference: a map from value to the counts by child and class (-0 == +0 as keys).
    std::map<double, std::pair<double, std::array<std::array<double, 4>, 2>>> want;
    SurrDataStore store;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        auto it = want.find(r.x);
        if (it == want.end()) it = want.emplace(r.x, std::make_pair(r.x, std::array<std::array<double, 4>, 2>{})).first;
        it->second.second[static_cast<std::size_t>(r.child)][static_cast<std::size_t>(r.c)] += r.w;
        store.Update(r.c, r.x, r.w, r.child);
        if (i == records.size() / 2) {
            ASSERT_EQ(store.GetNumCells(), store.GetCells().size());
        }
    }
    ASSERT_EQ(store.GetNumCells(), want.size());
    std::size_t i = 0;
    for (const auto& entry : want) {
        const SurrDataCell& cell = store.GetCells()[i++];
        EXPECT_EQ(std::signbit(cell.GetValue()), std::signbit(entry.second.first)) << entry.first;
        EXPECT_EQ(cell.GetValue(), entry.first);
        for (int child = 0; child < 2; ++child) {
            for (std::size_t c = 0; c < 4; ++c) {
                EXPECT_EQ(cell.GetCount(child, c), entry.second.second[static_cast<std::size_t>(child)][c]) << entry.first;
            }
        }
    }
}

TEST(QuestNodeData, Associations) {
    struct Case {
        double p;
        SurrDataCell low, high;
        double measure;
        bool positive;
    };
    const auto m = PairCounts(10, 10);
    const std::vector<Case> cases = {
        // Every record goes the primary's way: association 1.
        {0.5, Cell(0, {5, 5}, {0, 0}), Cell(1, {0, 0}, {5, 5}), 1.0, true},
        // The mirror image: association 1 on the reversed side.
        {0.5, Cell(0, {0, 0}, {5, 5}), Cell(1, {5, 5}, {0, 0}), 1.0, false},
        // Agreement 0.6 with a missing-value rule of 0.6: no better than the rule.
        {0.6, Cell(0, {3, 3}, {2, 2}), Cell(1, {2, 2}, {3, 3}), 0.0, true},
        // Agreement 0.8 against 0.5: (0.8 - 0.5) / 0.5.
        {0.5, Cell(0, {4, 4}, {1, 1}), Cell(1, {1, 1}, {4, 4}), 0.6, true},
    };
    for (const Case& c : cases) {
        bool positive = true;
        const double a = Association(m, c.p, c.low, c.high, &positive);
        EXPECT_NEAR(a, c.measure, 1e-12) << c.p;
        if (c.measure > 0) {
            EXPECT_EQ(positive, c.positive) << c.p;
        }
    }
}

TEST(QuestNodeData, MeasureLeavesOutClassesWithoutRootCounts) {
    const auto m = PairCounts(10, 0);
    PairwiseCounts counts(m, 0, 1);
    const double priors[] = {0.5, 0.5};
    const double x[] = {4, 100};
    EXPECT_DOUBLE_EQ(SurrWork::ComputeCorrelationMeasure(priors, counts, x, 2), 0.2);
}

}  // namespace quest_node_data_test
