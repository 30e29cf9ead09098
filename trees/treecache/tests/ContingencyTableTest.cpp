/*
 * Checks a table of weighted counts keyed by raw dependent and predictor values, and an iterator
 * that walks through the subsets of n elements. Update gives each new raw value the next code,
 * counted from 0 on its own side, and adds the weight to the cell of the two codes. Lookups go
 * back through those codes, so the expectations rest on the order of the earlier updates in the
 * same test. Update answers 0 when the weight was added, 1 when the dependent value is refused and
 * 2 when the predictor value is.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "TablesGolden.h"
#include "treecache/ContingencyTable.h"

namespace contingency_table_test {

using namespace statcom_800;

TEST(ContingencyTable, SmallTable) {
    ContingencyTable t;
    EXPECT_EQ(t.GetNumDependentValues(), 256);  // the largest code of an empty coder is 255
    EXPECT_EQ(t.GetNumPredictorValues(), 256);
    EXPECT_EQ(t.GetMarginalTotal(nullptr), 0.0);
    // 5 and 7 take code 0 on their sides here; the third update gives 3 and 9 code 1. The total is
    // 1 + 2 + 1 = 4.
    EXPECT_EQ(t.Update(5, 7, 1.0), 0);
    EXPECT_EQ(t.Update(5, 7, 2.0), 0);
    EXPECT_EQ(t.Update(3, 9, 1.0), 0);
    EXPECT_EQ(t.GetCellValue(5, 7), 3.0);
    // 3 and 7 are both coded but were not counted together, while 4 has no code. Both lookups
    // answer 0, so a 0 alone does not show whether a value is known.
    EXPECT_EQ(t.GetCellValue(3, 7), 0.0);
    EXPECT_EQ(t.GetCellValue(4, 7), 0.0);
    EXPECT_EQ(t.GetDepMarginalTotal(5, nullptr), 3.0);
    EXPECT_EQ(t.GetDepMarginalTotal(4, nullptr), 0.0);
    EXPECT_EQ(t.GetPredMarginalTotal(9), 1.0);
    EXPECT_EQ(t.GetPredMarginalTotal(8), 0.0);
    EXPECT_EQ(t.GetMarginalTotal(nullptr), 4.0);
    const std::vector<int> only9{9}, uncoded{1, 2};
    EXPECT_EQ(t.GetDependentValues(nullptr), (std::vector<int>{3, 5}));
    // Only 3 was counted with predictor 9, so the list filters out 5.
    EXPECT_EQ(t.GetDependentValues(&only9), (std::vector<int>{3}));
    EXPECT_EQ(t.GetPredictorValues(), (std::vector<int>{7, 9}));
    EXPECT_EQ(t.GetNumDependentValues(), 2);
    EXPECT_EQ(t.GetNumPredictorValues(), 2);
    EXPECT_EQ(t.GetEncDepValue(3), 1);
    EXPECT_EQ(t.GetEncDepValue(4), -1);
    EXPECT_EQ(t.GetEncPredValue(9), 1);
    EXPECT_EQ(t.GetBiggestDepCategory(), 5);
    EXPECT_EQ(t.GetBiggestPredCategory(), 9);
    // A list of uncoded predictors selects nothing, whereas a null pointer selects the whole
    // table.
    EXPECT_EQ(t.GetMarginalTotal(&uncoded), 0.0);
    EXPECT_EQ(t.GetDepMarginalTotal(5, &uncoded), 0.0);

    // Reset keeps the codes: a known pair adds to a zero cell.
    t.Reset(0);
    EXPECT_EQ(t.GetMarginalTotal(nullptr), 0.0);
    EXPECT_EQ(t.Update(5, 7, 0.5), 0);
    EXPECT_EQ(t.GetCellValue(5, 7), 0.5);
    EXPECT_EQ(t.GetEncDepValue(3), 1);

    // Resize never shrinks and keeps the rows equally long.
    t.Resize(4, 3);
    t.Resize(1, 1);
    EXPECT_EQ(t.GetCellValue(5, 7), 0.5);
    EXPECT_EQ(t.Update(11, 9, 1.0), 0);
    EXPECT_EQ(t.GetCellValue(11, 9), 1.0);
    EXPECT_EQ(t.GetDepMarginalTotal(11, nullptr), 1.0);
}

// The weighted 3 x 4 fixture against xtabs, with totals over predictor lists.
TEST(ContingencyTable, AgreesWithXtabs) {
    ContingencyTable t;
    for (const auto& e : GoldenLines("entry"))
        ASSERT_EQ(t.Update(static_cast<int>(e[0]), static_cast<int>(e[1]), e[2]), 0);
    const auto cells = GoldenLines("xtab");
    ASSERT_EQ(cells.size(), 12u);
    double total = 0;
    for (const auto& c : cells) {
        EXPECT_EQ(t.GetCellValue(static_cast<int>(c[0]), static_cast<int>(c[1])), c[2]) << c[0] << " " << c[1];
        total += c[2];
    }
    EXPECT_EQ(t.GetMarginalTotal(nullptr), total);
    // The second field of a deptotal line is the index into these lists. The empty list goes in as
    // a valid pointer, which is a different call from passing null.
    const std::vector<int> lists[3] = {{}, {3, 9}, {9, 42}};
    const auto totals = GoldenLines("deptotal");
    ASSERT_EQ(totals.size(), 9u);
    for (const auto& d : totals) {
        const std::vector<int>& list = lists[static_cast<int>(d[1])];
        EXPECT_EQ(t.GetDepMarginalTotal(static_cast<int>(d[0]), &list), d[2]) << d[0] << " list " << d[1];
    }
    // First-seen codes: 30, 10, 20 and 9, 3, 7, 1.
    EXPECT_EQ(t.GetEncDepValue(30), 0);
    EXPECT_EQ(t.GetEncDepValue(20), 2);
    EXPECT_EQ(t.GetEncPredValue(1), 3);
    const std::vector<int> some{3, 9};
    // With a list the values come in code order; with null they come sorted.
    EXPECT_EQ(t.GetDependentValues(&some), (std::vector<int>{30, 10, 20}));
    EXPECT_EQ(t.GetDependentValues(nullptr), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(t.GetPredictorValues(), (std::vector<int>{1, 3, 7, 9}));
    // The three terms are exact binary fractions with sum 9, so no tolerance is needed.
    EXPECT_EQ(t.GetMarginalTotal(&some), 5.5 + 1.25 + 2.25);
}

TEST(ContingencyTable, RefusesTheHundredAndTwentyNinthValue) {
    ContingencyTable t;
    for (int v = 0; v < 128; ++v) ASSERT_EQ(t.Update(1000 + v, 1, 1.0), 0);
    // The first 128 values hold codes 0 to 127. The refused weight 7 reaches neither the cell nor
    // the total, yet the value keeps its code, so having a code does not imply having a cell.
    EXPECT_EQ(t.Update(5000, 1, 7.0), 1);  // code 128
    EXPECT_EQ(t.GetMarginalTotal(nullptr), 128.0);
    EXPECT_EQ(t.GetCellValue(5000, 1), 0.0);
    EXPECT_EQ(t.GetEncDepValue(5000), 128);  // stays coded
    EXPECT_EQ(t.Update(1000, 1, 1.0), 0);
    EXPECT_EQ(t.GetCellValue(1000, 1), 2.0);

    ContingencyTable p;
    for (int v = 0; v < 128; ++v) ASSERT_EQ(p.Update(1, v, 1.0), 0);
    EXPECT_EQ(p.Update(1, 500, 1.0), 2);
    EXPECT_EQ(p.Update(2, 501, 1.0), 2);  // a new dependent value is still accepted
    EXPECT_EQ(p.GetMarginalTotal(nullptr), 128.0);
    // Past 256 values the coder itself is full: still refused, never thrown.
    for (int v = 0; v < 200; ++v) EXPECT_EQ(p.Update(1, 10000 + v, 1.0), 2);
}

TEST(ContingencyTable, Merge) {
    ContingencyTable a, b;
    a.Update(5, 7, 1.0);
    a.Update(3, 9, 1.0);
    b.Update(5, 7, 2.0);
    // Cells are matched by raw value: (5, 7) becomes 1 + 2 = 3, and the source table keeps its own
    // 2.
    EXPECT_EQ(a.Merge(b), 0);
    EXPECT_EQ(a.GetCellValue(5, 7), 3.0);
    EXPECT_EQ(a.GetCellValue(3, 9), 1.0);
    EXPECT_EQ(b.GetCellValue(5, 7), 2.0);
    EXPECT_EQ(b.GetMarginalTotal(nullptr), 2.0);

    // The union passing 128 values: the merge stops at the first refused update and answers it.
    ContingencyTable big, more;
    for (int v = 0; v < 100; ++v) big.Update(v, 1, 1.0);
    for (int v = 100; v < 160; ++v) more.Update(v, 1, 1.0);
    // Values 100 to 127 still fit and 128 is refused, so the total is 100 + 28. A failed merge
    // leaves the updates made before it in place.
    EXPECT_EQ(big.Merge(more), 1);
    EXPECT_EQ(big.GetMarginalTotal(nullptr), 128.0);
}

TEST(SetIterator, GrayCodeOfThree) {
    SetIterator it;
    it.Init(3);
    EXPECT_TRUE(it.IsTrivialSet(0));
    EXPECT_FALSE(it.IsTrivialSet(1));
    EXPECT_EQ(it.GetLastChanged(), -1);
    // The last element changes first. Advance answers 1 when it switches an element on, -1 when it
    // switches one off and 0 at the end, where the last set stays readable.
    const int expected[7][3] = {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}, {1, 0, 0}};
    const int results[7] = {1, 1, -1, 1, 1, -1, -1};
    for (int s = 0; s < 7; ++s) {
        EXPECT_EQ(it.Advance(), results[s]) << s;
        for (int e = 0; e < 3; ++e) EXPECT_EQ(it.GetSet()[e], expected[s][e]) << s;
        // The argument is the value that all elements must share: 1 matches only {1, 1, 1}, the
        // fifth set.
        EXPECT_EQ(it.IsTrivialSet(1), s == 4);
    }
    EXPECT_EQ(it.Advance(), 0);
    EXPECT_EQ(it.GetSet()[0], 1);

    SetIterator one;
    one.Init(1);
    EXPECT_EQ(one.Advance(), 1);
    EXPECT_EQ(one.GetSet()[0], 1);
    EXPECT_EQ(one.Advance(), 0);

    // Without Init there is nothing to visit, so the first Advance already reports the end.
    SetIterator none;
    EXPECT_EQ(none.Advance(), 0);
}

// n = 1 .. 12: every non-empty subset once, one change per step with the right sign, then 0;
// Compare agrees with the visiting order on every pair for n <= 6.
TEST(SetIterator, VisitsEverySubsetOnce) {
    SetIterator it;
    for (int n = 1; n <= 12; ++n) {
        it.Init(n);
        std::set<unsigned> seen;
        // The order starts with the empty set, the state before the first Advance, so for n = 3
        // Compare is tried on 8 x 8 pairs.
        std::vector<std::vector<int>> order{std::vector<int>(n, 0)};
        std::vector<int> prev(n, 0);
        for (int step = 0; step < (1 << n) - 1; ++step) {
            const int r = it.Advance();
            ASSERT_NE(r, 0) << n << " step " << step;
            const int* s = it.GetSet();
            int changed = 0;
            unsigned mask = 0;
            for (int e = 0; e < n; ++e) {
                if (s[e] != prev[e]) {
                    ++changed;
                    EXPECT_EQ(e, it.GetLastChanged());
                    EXPECT_EQ(r, s[e] == 1 ? 1 : -1);
                }
                mask |= static_cast<unsigned>(s[e]) << e;
            }
            EXPECT_EQ(changed, 1);
            EXPECT_NE(mask, 0u);
            EXPECT_TRUE(seen.insert(mask).second) << n << " repeats " << mask;
            prev.assign(s, s + n);
            if (n <= 6) order.push_back(prev);
        }
        EXPECT_EQ(it.Advance(), 0) << n;
        // The masks are nonzero and distinct, so reaching 2^n - 1 of them proves that no subset
        // was left out.
        EXPECT_EQ(seen.size(), (1u << n) - 1);
        for (size_t i = 0; i < order.size(); ++i)
            for (size_t j = 0; j < order.size(); ++j) {
                const int want = i < j ? -1 : (i > j ? 1 : 0);
                // Compare takes the index of the last element, not the number of elements.
                ASSERT_EQ(SetIterator::Compare(n - 1, order[i].data(), order[j].data()), want) << n;
            }
    }
    // Two elements are visited as 00, 01, 11, 10, so 11 comes before 10, unlike in plain binary
    // order.
    const int a[2] = {0, 1}, b[2] = {1, 1}, c[2] = {1, 0};
    EXPECT_EQ(SetIterator::Compare(1, a, b), -1);
    EXPECT_EQ(SetIterator::Compare(1, b, c), -1);
    EXPECT_EQ(SetIterator::Compare(1, c, a), 1);
}

}  // namespace contingency_table_test
