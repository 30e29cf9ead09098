#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "questgrow/QuestNodeData.h"
#include "questgrow/QuestSortedColumns.h"

namespace quest_sorted_columns_test {

using namespace quest_800;

constexpr double kMissing = -1e300;

struct Record {
    double x;
    std::uint32_t slot;
    std::uint16_t cls;
    std::uint16_t child;
    double w;
};

// The cells of every slot counted from the sorted column, and record by record through
// SurrDataStore::Update in the records' order (the missing value skipped, as Update skips it).
void ExpectSameCells(const std::vector<Record>& records, std::size_t slots, std::size_t numClasses) {
    std::vector<double> column;
    std::vector<SurrRow> rows;
    std::vector<double> weights;
    for (const Record& r : records) {
        column.push_back(r.x);
        SurrRow row;
        row.slot = r.slot;
        row.cls = r.cls;
        row.child = r.child;
        rows.push_back(row);
        weights.push_back(r.w);
    }
    QuestSortedColumns sorted;
    ASSERT_TRUE(sorted.Build({column}));
    std::vector<SurrDataStore> counted(slots);
    std::vector<SurrDataStore*> stores;
    for (SurrDataStore& s : counted) stores.push_back(&s);
    sorted.Sort(0);
    std::vector<char> missingSeen;
    sorted.CountCells(0, rows.data(), weights.data(), kMissing, numClasses, stores, missingSeen);
    std::vector<SurrDataStore> expected(slots);
    for (const Record& r : records)
        if (r.slot < slots && r.child < SurrRow::kNotCounted && r.x != kMissing)
            expected[r.slot].Update(r.cls, r.x, r.w, r.child);
    for (std::size_t s = 0; s < slots; ++s) {
        const std::vector<SurrDataCell>& got = counted[s].GetCells();
        const std::vector<SurrDataCell>& want = expected[s].GetCells();
        ASSERT_EQ(got.size(), want.size()) << "slot " << s;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const double a = got[i].GetValue(), b = want[i].GetValue();
            EXPECT_TRUE((std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b)))
                << "slot " << s << " cell " << i << ": " << a << " against " << b;
            for (int child = 0; child < 2; ++child)
                for (std::size_t c = 0; c < numClasses; ++c)
                    EXPECT_EQ(got[i].GetCount(child, c), want[i].GetCount(child, c))
                        << "slot " << s << " cell " << i << " child " << child << " class " << c;
        }
    }
}

TEST(QuestSortedColumns, ZeroKeepsTheSignOfTheSlotsFirstRecord) {
    const std::uint32_t none = SurrRow::kNoSlot;
    // Slot 0 sees +0 first, slot 1 -0 first; a -0 of a record outside every slot comes before both.
    const std::vector<Record> records = {
        {-0.0, none, 0, 0, 1}, {0.0, 0, 0, 1, 1}, {-0.0, 1, 1, 0, 2}, {-0.0, 0, 1, 0, 1}, {0.0, 1, 0, 1, 1},
        {-1.5, 0, 0, 0, 1},    {NAN, 1, 1, 1, 3},  {kMissing, 0, 1, 1, 1}, {2.0, 1, 0, 0, 1}};
    std::vector<double> column;
    std::vector<SurrRow> rows;
    std::vector<double> weights;
    for (const Record& r : records) {
        column.push_back(r.x);
        rows.push_back(SurrRow{r.slot, r.cls, r.child});
        weights.push_back(r.w);
    }
    QuestSortedColumns sorted;
    ASSERT_TRUE(sorted.Build({column}));
    SurrDataStore s0, s1;
    sorted.Sort(0);
    std::vector<char> missingSeen;
    sorted.CountCells(0, rows.data(), weights.data(), kMissing, 2, {&s0, &s1}, missingSeen);
    // Only slot 0 has a record of the missing value.
    EXPECT_EQ(missingSeen, (std::vector<char>{1, 0}));
    // Slot 0: -1.5, 0 (as +0), the missing value left out.
    const std::vector<SurrDataCell>& c0 = s0.GetCells();
    ASSERT_EQ(c0.size(), 2u);
    EXPECT_EQ(c0[0].GetValue(), -1.5);
    EXPECT_EQ(c0[1].GetValue(), 0.0);
    EXPECT_FALSE(std::signbit(c0[1].GetValue()));
    EXPECT_EQ(c0[1].GetCount(1, 0), 1.0);
    EXPECT_EQ(c0[1].GetCount(0, 1), 1.0);
    // Slot 1: 0 (as -0, weight 2 in class 1 of child 0 and 1 in class 0 of child 1), 2, NaN last.
    const std::vector<SurrDataCell>& c1 = s1.GetCells();
    ASSERT_EQ(c1.size(), 3u);
    EXPECT_EQ(c1[0].GetValue(), 0.0);
    EXPECT_TRUE(std::signbit(c1[0].GetValue()));
    EXPECT_EQ(c1[0].GetCount(0, 1), 2.0);
    EXPECT_EQ(c1[0].GetCount(1, 0), 1.0);
    EXPECT_EQ(c1[1].GetValue(), 2.0);
    EXPECT_TRUE(std::isnan(c1[2].GetValue()));
    EXPECT_EQ(c1[2].GetCount(1, 1), 3.0);
    ExpectSameCells(records, 2, 2);
}

TEST(QuestSortedColumns, AsRecordByRecordOnRandomRecords) {
    // Few distinct values (ties, both zeros, NaN, the missing value, values that differ only in
    // the low bits of the mantissa), several slots and records in none, three classes, weights.
    const double values[] = {-3.25, -1.0, -0.0, 0.0, 1e-300, 0.1, 0.1 + 1e-17 * 8, 7.5, NAN, kMissing, 1e300};
    std::mt19937 rng(160);
    for (int round = 0; round < 20; ++round) {
        std::vector<Record> records;
        const int n = 50 + 40 * round;
        for (int i = 0; i < n; ++i) {
            Record r;
            r.x = values[rng() % (sizeof values / sizeof values[0])];
            r.slot = rng() % 6 == 0 ? SurrRow::kNoSlot : static_cast<std::uint32_t>(rng() % 4);
            r.cls = static_cast<std::uint16_t>(rng() % 3);
            // Some records reach a slot but count into no cell (no child or no class).
            r.child = static_cast<std::uint16_t>(rng() % 7 == 0 ? SurrRow::kNotCounted : rng() % 2);
            r.w = 1.0 + static_cast<double>(rng() % 3);
            records.push_back(r);
        }
        ExpectSameCells(records, 4, 3);
    }
}

// Without weights every record counts 1, and a slot without a store counts nothing (nor marks
// its missing values): long runs of one value spread over many slots, as in a deep level.
TEST(QuestSortedColumns, UnweightedRunsOverManySlots) {
    std::mt19937 rng(1603);
    constexpr std::size_t kSlots = 40;
    std::vector<double> column;
    std::vector<SurrRow> rows;
    for (int i = 0; i < 6000; ++i) {
        const unsigned pick = rng() % 9;
        column.push_back(pick == 0 ? kMissing : pick == 1 ? (i % 2 == 0 ? -0.0 : 0.0) : static_cast<double>(pick % 4));
        SurrRow row;
        row.slot = rng() % 10 == 0 ? SurrRow::kNoSlot : static_cast<std::uint32_t>(rng() % kSlots);
        row.cls = static_cast<std::uint16_t>(rng() % 2);
        row.child = static_cast<std::uint16_t>(rng() % 9 == 0 ? SurrRow::kNotCounted : rng() % 2);
        rows.push_back(row);
    }
    QuestSortedColumns sorted;
    ASSERT_TRUE(sorted.Build({column}));
    sorted.Sort(0);
    std::vector<SurrDataStore> counted(kSlots);
    std::vector<SurrDataStore*> stores;
    for (std::size_t s = 0; s < kSlots; ++s) stores.push_back(s % 7 == 3 ? nullptr : &counted[s]);
    std::vector<char> missingSeen;
    sorted.CountCells(0, rows.data(), nullptr, kMissing, 2, stores, missingSeen);
    std::vector<SurrDataStore> expected(kSlots);
    std::vector<char> expectedMissing(kSlots, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SurrRow& row = rows[i];
        if (row.slot >= kSlots || stores[row.slot] == nullptr) continue;
        if (column[i] == kMissing) {
            expectedMissing[row.slot] = 1;
        } else if (row.child < SurrRow::kNotCounted) {
            expected[row.slot].Update(row.cls, column[i], 1.0, row.child);
        }
    }
    EXPECT_EQ(missingSeen, expectedMissing);
    for (std::size_t s = 0; s < kSlots; ++s) {
        if (stores[s] == nullptr) {
            EXPECT_EQ(counted[s].GetNumCells(), 0u);
            continue;
        }
        const std::vector<SurrDataCell>& got = counted[s].GetCells();
        const std::vector<SurrDataCell>& want = expected[s].GetCells();
        ASSERT_EQ(got.size(), want.size()) << "slot " << s;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].GetValue(), want[i].GetValue());
            EXPECT_EQ(std::signbit(got[i].GetValue()), std::signbit(want[i].GetValue())) << "slot " << s;
            for (int child = 0; child < 2; ++child)
                for (std::size_t c = 0; c < 2; ++c) EXPECT_EQ(got[i].GetCount(child, c), want[i].GetCount(child, c));
        }
    }
}

TEST(QuestSortedColumns, RefusesColumnsOfDifferentLengths) {
    QuestSortedColumns sorted;
    EXPECT_FALSE(sorted.Build({{1.0, 2.0}, {1.0}}));
    EXPECT_FALSE(sorted.IsBuilt());
    ASSERT_TRUE(sorted.Build({{2.0, 1.0}, {1.0, 1.0}}));
    EXPECT_EQ(sorted.GetNumRows(), 2u);
}

// The columns are held only within the memory the tree cache may hold its views in: a root of
// more records is read record by record, as its views go to files.
TEST(QuestSortedColumns, HeldOnlyWithinTheMemoryLimit) {
    const long long old = skg_800::NodeDataSource::GetMemoryLimit();
    const std::size_t perRow = QuestSortedColumns::BytesPerRow(2);
    skg_800::NodeDataSource::SetMemoryLimit(static_cast<long long>(10 * perRow));
    EXPECT_EQ(QuestSortedColumns::MaxRows(2), 10u);
    QuestSortedColumns sorted;
    EXPECT_TRUE(sorted.Build({std::vector<double>(9, 1.0), std::vector<double>(9, 2.0)}));
    EXPECT_FALSE(sorted.Build({std::vector<double>(10, 1.0), std::vector<double>(10, 2.0)}));
    EXPECT_FALSE(sorted.IsBuilt());
    skg_800::NodeDataSource::SetMemoryLimit(old);
    EXPECT_TRUE(sorted.Build({std::vector<double>(10, 1.0), std::vector<double>(10, 2.0)}));
}

} // namespace quest_sorted_columns_test
