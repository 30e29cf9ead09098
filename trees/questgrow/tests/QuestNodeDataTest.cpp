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

// The cells in order of value read without making them (value and counts of the i-th cell) are
// the cells GetCells makes, for a store counted record by record (values in every order, -0 and
// +0, a NaN, classes widened on the way, read before and after more records) and one handed
// cells in order.
TEST(QuestNodeData, SurrogateStoreOrderedCellsWithoutMakingThem) {
    auto expectSame = [](const SurrDataStore& store) {
        const std::size_t k = store.GetNumClasses();
        const std::vector<SurrDataCell>& cells = store.GetCells();
        ASSERT_EQ(cells.size(), store.GetNumCells());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const double v = store.GetOrderedValue(i);
            EXPECT_TRUE((std::isnan(v) && std::isnan(cells[i].GetValue())) ||
                        (v == cells[i].GetValue() && std::signbit(v) == std::signbit(cells[i].GetValue())))
                << i;
            const double* counts = store.GetOrderedCounts(i);
            for (std::size_t c = 0; c < k; ++c) {
                EXPECT_EQ(counts[c], cells[i].GetCount(0, c)) << i;
                EXPECT_EQ(counts[k + c], cells[i].GetCount(1, c)) << i;
            }
        }
    };
    SurrDataStore byRecord;
    const double values[] = {3.5, -0.0, NAN, -2.0, 0.0, 3.5, 1e300, -2.0, 0.25};
    for (int i = 0; i < 9; ++i) byRecord.Update(i % 2, values[i], 1.0 + i, i % 3 == 0 ? 1 : 0);
    expectSame(byRecord);
    byRecord.Update(3, -7.0, 2.0, 1);
    byRecord.Update(2, 0.25, 1.5, 0);
    expectSame(byRecord);
    EXPECT_EQ(byRecord.GetOrderedValue(0), -7.0);
    EXPECT_EQ(byRecord.GetOrderedCounts(0)[byRecord.GetNumClasses() + 3], 2.0);
    SurrDataStore ordered;
    ordered.AssignOrdered({-1.0, -0.0, 4.0, NAN}, {1, 0, 2, 1, 0, 3, 0, 0, 5, 1, 1, 0, 0, 2, 2, 2}, 2);
    expectSame(ordered);
    EXPECT_TRUE(std::signbit(ordered.GetOrderedValue(1)));
}

// The surrogate search's sums from a cell's counts of fewer classes than the search's are the
// sums from the cell (a class beyond the counts counts 0).
TEST(QuestNodeData, SurrogateSearchFromCountsAsFromCells) {
    std::vector<statcom_800::SymMatrix> m(3, statcom_800::SymMatrix(2));
    for (int c = 0; c < 3; ++c) m[static_cast<std::size_t>(c)].SetAt(0, 1, 4.0 + c);
    const PairwiseCounts counts(m, 0, 1);
    const double priors[] = {0.2, 0.5, 0.3};
    const std::vector<std::vector<double>> cellCounts = {{1, 2, 0, 3}, {2, 0, 1, 1}, {0, 1, 4, 0}};
    SurrWork fromCells(priors, counts, 3, 0.4);
    SurrWork fromCounts(priors, counts, 3, 0.4);
    std::vector<SurrDataCell> cells;
    for (const std::vector<double>& c : cellCounts) cells.push_back(Cell(0.0, {c[0], c[1]}, {c[2], c[3]}));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        fromCells.AddCellToTotals(cells[i]);
        fromCounts.AddCellToTotals(cellCounts[i].data(), 2);
    }
    for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
        fromCells.UpdateDeltaCounts(cells[i], false);
        fromCounts.UpdateDeltaCounts(cellCounts[i].data(), 2, false);
        EXPECT_EQ(fromCells.UpdateDeltaCorrelation(), fromCounts.UpdateDeltaCorrelation());
        EXPECT_EQ(fromCells.GetLowest(), fromCounts.GetLowest());
        EXPECT_EQ(fromCells.GetHighest(), fromCounts.GetHighest());
    }
    fromCells.UpdateDeltaCounts(cells[0], true);
    fromCounts.UpdateDeltaCounts(cellCounts[0].data(), 2, true);
    EXPECT_EQ(fromCells.UpdateDeltaCorrelation(), fromCounts.UpdateDeltaCorrelation());
    double a = 0, b = 0;
    bool pa = false, pb = false;
    fromCells.GetAssociation(&a, &pa, true);
    fromCounts.GetAssociation(&b, &pb, true);
    EXPECT_EQ(a, b);
    EXPECT_EQ(pa, pb);
    EXPECT_GT(a, 0.0);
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
