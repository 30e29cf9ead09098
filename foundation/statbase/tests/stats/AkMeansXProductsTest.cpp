#include "statbase/stats/AkMeansXProdData.h"
#include "statbase/stats/AkMeansXProducts.h"
#include "statbase/stats/AkProvMeans.h"
#include "statbase/matrix/AkRectMatrix.h"

#include "AccumulatorReference.h"
#include "AllocationCounter.h"
#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ak_means_x_products_test {

using ReVero_820::AkMeansXProdData;
using ReVero_820::AkMeansXProducts;
using ReVero_820::AkProvMeans;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

AkRectMatrix Block(const std::vector<std::vector<double>>& rows) {
    AkRectMatrix b(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), true);
    for (int i = 0; i < b.GetNRows(); ++i)
        for (int j = 0; j < b.GetNCols(); ++j)
            b.SetElem(i, j, rows[i][j]);
    return b;
}

// Bit-for-bit equality of two accumulators' statistics.
void ExpectSameStats(const AkMeansXProdData& a, const AkMeansXProdData& b) {
    EXPECT_EQ(a.GetNVars(), b.GetNVars());
    EXPECT_EQ(a.GetNCases(), b.GetNCases());
    EXPECT_EQ(a.GetMeans(), b.GetMeans());
    EXPECT_EQ(a.GetXProds().AsVectorConst(), b.GetXProds().AsVectorConst());
}

// Rows [first, first + count) of the weighted data with the weight columns of the case:
// 0 none, 1 the frequency weight, 2 both weights.
AkRectMatrix WeightedBlock(int first, int count, int wcase) {
    AkRectMatrix b(count, 3 + wcase, true);
    double row[5];
    for (int t = 0; t < count; ++t) {
        accref::WeightedRow(first + t, row);
        for (int j = 0; j < 3 + wcase; ++j)
            b.SetElem(t, j, row[j]);
    }
    return b;
}

// |got - want| <= tol * max(1, |want|).
void ExpectNear(double got, double want, double tol, const std::string& what) {
    EXPECT_LE(std::fabs(got - want), tol * std::fmax(1.0, std::fabs(want))) << what << ": " << got << " vs " << want;
}

// W, means and cross-products divided by W against weighted.mean and cov.wt(method = "ML");
// without the intercept, the cross-products against the weighted raw sums of products.
void ExpectReference(const accref::Reference& ref, const AkMeansXProdData& acc, int wcase, double tol,
                     const std::string& what) {
    ASSERT_EQ(acc.GetNVars(), 3);
    ExpectNear(acc.GetNCases(), ref.Get("wsum", {wcase}), tol, what + " W");
    for (int i = 0; i < 3; ++i) {
        ExpectNear(acc.GetMeans()[i], ref.Get("wmean", {wcase, i}), tol, what + " mean " + std::to_string(i));
        for (int j = 0; j <= i; ++j) {
            const std::string cell = what + " S(" + std::to_string(i) + "," + std::to_string(j) + ")";
            if (acc.IsIntercept())
                ExpectNear(acc.GetXProds().GetElem(i, j) / acc.GetNCases(), ref.Get("covml", {wcase, i, j}), tol,
                           cell);
            else
                ExpectNear(acc.GetXProds().GetElem(i, j) / ref.Get("rawxp", {wcase, i, j}), 1.0, tol, cell);
        }
    }
}

TEST(AkMeansXProdData, AddAndDeleteCases) {
    AkMeansXProdData acc(2, true);
    EXPECT_TRUE(acc.AddCase({1.0, 2.0}, 1.0));
    EXPECT_TRUE(acc.AddCase({3.0, 6.0}, 1.0));
    EXPECT_EQ(acc.GetNCases(), 2.0);
    EXPECT_EQ(acc.GetMeans(), (std::vector<double>{2.0, 4.0}));
    EXPECT_EQ(acc.GetXProds().GetElem(0, 0), 2.0);
    EXPECT_EQ(acc.GetXProds().GetElem(1, 0), 4.0);
    EXPECT_EQ(acc.GetXProds().GetElem(1, 1), 8.0);

    EXPECT_TRUE(acc.DeleteCase({3.0, 6.0}, 1.0));
    EXPECT_EQ(acc.GetNCases(), 1.0);
    EXPECT_EQ(acc.GetMeans(), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(acc.GetXProds().AsVectorConst(), (std::vector<double>{0.0, 0.0, 0.0}));

    // Without the intercept the cross-products are raw weighted sums.
    AkMeansXProdData raw(2, false);
    EXPECT_TRUE(raw.AddCase({1.0, 2.0}, 2.0));
    EXPECT_TRUE(raw.AddCase({3.0, 6.0}, 1.0));
    EXPECT_EQ(raw.GetXProds().AsVectorConst(), (std::vector<double>{11.0, 22.0, 44.0}));
    EXPECT_DOUBLE_EQ(raw.GetMeans()[0], 5.0 / 3.0);

    // x shorter than n is refused.
    EXPECT_FALSE(acc.AddCase({1.0}, 1.0));
    EXPECT_FALSE(acc.DeleteCase({1.0}, 1.0));
    EXPECT_EQ(acc.GetNCases(), 1.0);
}

// A total weight that is not above 0 is an empty accumulator: no division by it.
TEST(AkMeansXProdData, NoCaseLeavesANonPositiveTotal) {
    AkMeansXProdData acc(2, true);
    EXPECT_FALSE(acc.AddCase({5.0, 7.0}, 0.0));
    EXPECT_FALSE(acc.AddCase({5.0, 7.0}, -1.0));
    EXPECT_FALSE(acc.AddCase({5.0, 7.0}, std::nan("")));
    EXPECT_EQ(acc.GetNCases(), 0.0);
    EXPECT_EQ(acc.GetMeans(), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(acc.GetXProds().AsVectorConst(), (std::vector<double>{0.0, 0.0, 0.0}));

    EXPECT_TRUE(acc.AddCase({1.0, 2.0}, 2.0));
    const AkMeansXProdData before(acc);
    EXPECT_FALSE(acc.DeleteCase({1.0, 2.0}, 2.0));  // would leave W = 0
    EXPECT_FALSE(acc.DeleteCase({1.0, 2.0}, 3.0));  // would leave W < 0
    ExpectSameStats(acc, before);
    // A zero weight on a filled accumulator changes nothing.
    EXPECT_TRUE(acc.AddCase({9.0, 9.0}, 0.0));
    ExpectSameStats(acc, before);
}

TEST(AkProvMeans, UpdateAddsRemovesAndClears) {
    AkProvMeans acc(2, true);
    EXPECT_TRUE(acc.Update({1.0, 2.0}, 1.0));
    EXPECT_TRUE(acc.Update({3.0, 6.0}, 2.0));
    EXPECT_TRUE(acc.Update({3.0, 6.0}, -1.0));
    EXPECT_EQ(acc.GetNCases(), 2.0);
    EXPECT_NEAR(acc.GetMeans()[0], 2.0, 1e-14);
    EXPECT_NEAR(acc.GetMeans()[1], 4.0, 1e-14);
    EXPECT_NEAR(acc.GetXProds().GetElem(1, 1), 8.0, 1e-13);

    const AkProvMeans before(acc);
    EXPECT_FALSE(acc.Update({3.0, 6.0}, -2.5));  // W would become negative
    EXPECT_FALSE(acc.Update({3.0}, 1.0));        // too short
    ExpectSameStats(acc, before);
    EXPECT_TRUE(acc.Update({3.0, 6.0}, 0.0));
    ExpectSameStats(acc, before);

    EXPECT_TRUE(acc.Update({3.0, 6.0}, -2.0));  // W exactly 0: cleared
    EXPECT_EQ(acc.GetNCases(), 0.0);
    EXPECT_EQ(acc.GetMeans(), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(acc.GetXProds().AsVectorConst(), (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST(AkMeansXProdData, MergeEqualHalvesAndEmptyOperands) {
    AkMeansXProdData a(2, true), b(2, true);
    a.AddCase({1.0, 2.0}, 1.0);
    a.AddCase({3.0, 4.0}, 1.0);
    b.AddCase({0.0, 5.0}, 1.0);
    b.AddCase({4.0, 1.0}, 1.0);
    // Equal W and equal means: the correction terms vanish and the cross-products add.
    std::vector<double> sum = a.GetXProds().AsVectorConst();
    for (std::size_t k = 0; k < sum.size(); ++k)
        sum[k] += b.GetXProds().AsVectorConst()[k];
    EXPECT_TRUE(a.Merge(b));
    EXPECT_EQ(a.GetNCases(), 4.0);
    EXPECT_EQ(a.GetMeans(), (std::vector<double>{2.0, 3.0}));
    EXPECT_EQ(a.GetXProds().AsVectorConst(), sum);

    // Pooling different means: (1), (3) and (8) give mean 4, S = 26.
    AkMeansXProdData c(1, true), d(1, true);
    c.AddCase({1.0}, 1.0);
    c.AddCase({3.0}, 1.0);
    d.AddCase({8.0}, 1.0);
    EXPECT_TRUE(c.Merge(d));
    EXPECT_EQ(c.GetMeans()[0], 4.0);
    EXPECT_DOUBLE_EQ(c.GetXProds().GetElem(0, 0), 26.0);

    // An empty operand is skipped, whatever its means say.
    const AkMeansXProdData before(a);
    AkMeansXProdData empty(2, true);
    EXPECT_TRUE(a.Merge(empty));
    ExpectSameStats(a, before);
    // An empty accumulator pooled with a filled one becomes an exact copy of it.
    EXPECT_TRUE(empty.Merge(a));
    ExpectSameStats(empty, a);
    // An accumulator without variables adopts the other's shape.
    AkMeansXProdData none;
    EXPECT_TRUE(none.Merge(a));
    ExpectSameStats(none, a);
    EXPECT_TRUE(none.IsIntercept());

    // Mismatches are refused and change nothing.
    AkMeansXProdData three(3, true), noIntercept(2, false);
    noIntercept.AddCase({1.0, 1.0}, 1.0);
    EXPECT_FALSE(a.Merge(three));
    EXPECT_FALSE(a.Merge(noIntercept));
    ExpectSameStats(a, before);
}

// Weights that sum to 0 used to give 0/0 means, which a merge then spread into the pooled
// statistics.
TEST(AkMeansXProducts, BlockWithZeroTotalWeightIsEmpty) {
    AkMeansXProducts block(1, true, true, false);
    EXPECT_TRUE(block.Compute(Block({{2.0, 0.0}, {4.0, 0.0}}), 0));
    EXPECT_EQ(block.GetNCases(), 0.0);
    EXPECT_EQ(block.GetMeans(), std::vector<double>{0.0});
    EXPECT_TRUE(block.Compute(Block({{2.0, 1.0}, {4.0, -1.0}}), 0));
    EXPECT_EQ(block.GetNCases(), 0.0);
    EXPECT_EQ(block.GetMeans(), std::vector<double>{0.0});

    AkMeansXProducts acc(1, true, true, false);
    EXPECT_TRUE(acc.Compute(Block({{1.0, 1.0}, {3.0, 1.0}}), 0));
    const AkMeansXProdData before(acc);
    EXPECT_TRUE(acc.Merge(block));
    ExpectSameStats(acc, before);
    // Update with such a block keeps the statistics as they were.
    EXPECT_TRUE(acc.Update(Block({{2.0, 0.0}, {4.0, 0.0}}), 0));
    ExpectSameStats(acc, before);
    EXPECT_FALSE(std::isnan(acc.GetMeans()[0]));
}

TEST(AkMeansXProducts, ComputeKeepsConstantColumnsExact) {
    // 3.3 added r times and divided by r is not 3.3; the first value is kept instead.
    ASSERT_NE((3.3 + 3.3 + 3.3) / 3.0, 3.3);
    std::vector<std::vector<double>> rows(3, {3.3, 0.0, 1.0});
    for (int t = 0; t < 3; ++t)
        rows[t][1] = t;
    for (bool weighted : {false, true}) {
        AkMeansXProducts acc(2, true, weighted, false);
        std::vector<std::vector<double>> r = rows;
        if (!weighted)
            for (auto& row : r)
                row.pop_back();
        ASSERT_TRUE(acc.Compute(Block(r), 0));
        EXPECT_EQ(acc.GetMeans()[0], 3.3) << weighted;
        EXPECT_EQ(acc.GetXProds().GetElem(0, 0), 0.0) << weighted;
        EXPECT_EQ(acc.GetXProds().GetElem(1, 0), 0.0) << weighted;
    }
}

TEST(AkMeansXProducts, ComputeRowsUsedAndColumnCheck) {
    const AkRectMatrix b = Block({{1.0}, {2.0}, {6.0}});
    struct Case {
        int nRows;
        double w, mean;
    };
    for (const Case& c :
         {Case{0, 3.0, 3.0}, Case{-1, 3.0, 3.0}, Case{7, 3.0, 3.0}, Case{2, 2.0, 1.5}, Case{1, 1.0, 1.0}}) {
        AkMeansXProducts acc(1, true, false, false);
        ASSERT_TRUE(acc.Compute(b, c.nRows));
        EXPECT_EQ(acc.GetNCases(), c.w) << c.nRows;
        EXPECT_EQ(acc.GetMeans()[0], c.mean) << c.nRows;
    }

    AkMeansXProducts acc(1, true, true, true);  // needs 1 + 2 columns
    ASSERT_TRUE(acc.Compute(Block({{1.0, 2.0, 0.5}, {3.0, 1.0, 2.0}}), 0));
    EXPECT_EQ(acc.GetNCases(), 3.0);  // 2 * 0.5 + 1 * 2
    EXPECT_DOUBLE_EQ(acc.GetMeans()[0], 7.0 / 3.0);
    const AkMeansXProdData before(acc);
    EXPECT_FALSE(acc.Compute(Block({{1.0, 2.0}}), 0));
    EXPECT_FALSE(acc.Compute(Block({{1.0, 2.0, 1.0, 1.0}}), 0));
    EXPECT_FALSE(acc.Update(Block({{1.0, 2.0}}), 0));
    EXPECT_FALSE(acc.UpdateOnePass(Block({{1.0, 2.0}}), 0));
    ExpectSameStats(acc, before);
}

TEST(AkMeansXProducts, RawSumsWithoutInterceptButOnePassCentres) {
    const AkRectMatrix b = Block({{1.0, 2.0}, {3.0, 6.0}});
    AkMeansXProducts acc(2, false, false, false);
    ASSERT_TRUE(acc.Compute(b, 0));
    EXPECT_EQ(acc.GetXProds().AsVectorConst(), (std::vector<double>{10.0, 20.0, 40.0}));

    acc.StartUpdateOnePass();
    ASSERT_TRUE(acc.UpdateOnePass(b, 0));
    acc.FinishUpdateOnePass();
    EXPECT_EQ(acc.GetNCases(), 2.0);
    EXPECT_EQ(acc.GetMeans(), (std::vector<double>{2.0, 4.0}));
    EXPECT_EQ(acc.GetXProds().AsVectorConst(), (std::vector<double>{2.0, 4.0, 8.0}));

    // A one-pass total that is not above 0 leaves an empty accumulator.
    AkMeansXProducts w(1, true, true, false);
    w.StartUpdateOnePass();
    ASSERT_TRUE(w.UpdateOnePass(Block({{5.0, 1.0}, {7.0, -1.0}}), 0));
    w.FinishUpdateOnePass();
    EXPECT_EQ(w.GetNCases(), 0.0);
    EXPECT_EQ(w.GetMeans(), std::vector<double>{0.0});
}

// 10,000 weighted rows in four blocks of 2,500, against R's weighted.mean and
// cov.wt(method = "ML"). The two-pass and provisional forms agree to 1e-10; the one-pass form
// subtracts raw sums of about 1e10 for the third variable (mean about 1000), which leaves
// about 1e-16 * 1e10 / 1e4 of the scaled cross-products, so it is held to 1e-8.
TEST(AkMeansXProducts, WeightedRowsMatchR) {
    const accref::Reference ref;
    const int nBlock = accref::kWeightedRows / 4;
    for (int wcase = 0; wcase <= 2; ++wcase) {
        const std::string label = "case " + std::to_string(wcase);
        std::vector<AkRectMatrix> blocks;
        for (int b = 0; b < 4; ++b)
            blocks.push_back(WeightedBlock(b * nBlock, nBlock, wcase));
        const bool freq = wcase >= 1, regr = wcase == 2;

        // Four tasks, merged as a list.
        std::vector<AkMeansXProducts> tasks(4, AkMeansXProducts(3, true, freq, regr));
        std::vector<const AkMeansXProdData*> parts;
        for (int b = 0; b < 4; ++b) {
            ASSERT_TRUE(tasks[b].Compute(blocks[b], 0));
            parts.push_back(&tasks[b]);
        }
        parts.insert(parts.begin() + 2, nullptr);
        AkMeansXProdData merged;
        ASSERT_TRUE(merged.Merge(parts));
        ExpectReference(ref, merged, wcase, 1e-10, label + " merged");

        // One accumulator updated block by block.
        AkMeansXProducts updated(3, true, freq, regr);
        updated.StartUpdate();
        for (const AkRectMatrix& b : blocks)
            ASSERT_TRUE(updated.Update(b, 0));
        updated.FinishUpdate();
        ExpectReference(ref, updated, wcase, 1e-10, label + " updated");

        // Case by case.
        AkProvMeans prov(3, true);
        std::vector<double> x(3);
        double row[5];
        for (int t = 0; t < accref::kWeightedRows; ++t) {
            accref::WeightedRow(t, row);
            x.assign(row, row + 3);
            ASSERT_TRUE(prov.Update(x, wcase == 0 ? 1.0 : wcase == 1 ? row[3] : row[3] * row[4]));
        }
        ExpectReference(ref, prov, wcase, 1e-10, label + " provisional");

        // One pass.
        AkMeansXProducts onePass(3, false, freq, regr);
        onePass.StartUpdateOnePass();
        for (const AkRectMatrix& b : blocks)
            ASSERT_TRUE(onePass.UpdateOnePass(b, 0));
        onePass.FinishUpdateOnePass();
        onePass.SetIntercept(true);  // the one-pass form centres whatever the indicator says
        ExpectReference(ref, onePass, wcase, 1e-8, label + " one pass");

        // Raw sums of products without the intercept, merged.
        std::vector<AkMeansXProducts> rawTasks(4, AkMeansXProducts(3, false, freq, regr));
        AkMeansXProdData rawMerged(3, false);
        for (int b = 0; b < 4; ++b) {
            ASSERT_TRUE(rawTasks[b].Compute(blocks[b], 0));
            ASSERT_TRUE(rawMerged.Merge(rawTasks[b]));
        }
        ExpectReference(ref, rawMerged, wcase, 1e-12, label + " raw");
    }
}

TEST(AkMeansXProdData, MergeListRules) {
    AkMeansXProdData a(1, true), b(1, true), two(2, true);
    a.AddCase({1.0}, 1.0);
    b.AddCase({3.0}, 1.0);
    two.AddCase({1.0, 1.0}, 1.0);

    AkMeansXProdData acc;
    EXPECT_FALSE(acc.Merge(std::vector<AkMeansXProdData*>{}));
    EXPECT_FALSE(acc.Merge(std::vector<AkMeansXProdData*>{nullptr, nullptr}));
    AkMeansXProdData noVars;
    EXPECT_FALSE(acc.Merge(std::vector<AkMeansXProdData*>{&noVars}));
    // A list whose first entry has another n than a filled accumulator.
    EXPECT_FALSE(a.Merge(std::vector<AkMeansXProdData*>{&two}));
    EXPECT_EQ(a.GetNCases(), 1.0);

    // The first failing merge stops the work; earlier entries stay merged.
    EXPECT_FALSE(acc.Merge(std::vector<AkMeansXProdData*>{nullptr, &a, &two, &b}));
    EXPECT_EQ(acc.GetNVars(), 1);
    EXPECT_EQ(acc.GetNCases(), 1.0);
    EXPECT_EQ(acc.GetMeans()[0], 1.0);
    EXPECT_TRUE(acc.Merge(std::vector<AkMeansXProdData*>{&b}));
    EXPECT_EQ(acc.GetMeans()[0], 2.0);
}

TEST(AkMeansXProdData, SetNVarsAndClear) {
    AkMeansXProdData acc(1, true);
    acc.AddCase({4.0}, 2.0);
    EXPECT_FALSE(acc.SetNVars(-1));
    EXPECT_EQ(acc.GetNCases(), 2.0);
    EXPECT_TRUE(acc.SetNVars(3));
    EXPECT_EQ(acc.GetNCases(), 0.0);
    EXPECT_EQ(acc.GetMeans(), (std::vector<double>(3, 0.0)));
    EXPECT_EQ(acc.GetXProds().GetNRows(), 3);
    EXPECT_EQ(acc.GetXProds().AsVectorConst(), (std::vector<double>(6, 0.0)));
}

TEST(AkMeansXProducts, PerCaseUpdatesAllocateNothing) {
    AkProvMeans prov(4, true);
    AkMeansXProdData data(4, false);
    AkMeansXProducts onePass(4, true, true, true);
    const AkRectMatrix block = Block({{1.0, 2.0, 3.0, 4.0, 2.0, 0.5}, {2.0, 1.0, 0.0, 4.0, 1.0, 1.0}});
    onePass.StartUpdateOnePass();
    std::vector<double> x = {1.0, 2.0, 3.0, 4.0};
    long count = 0;
    {
        alloctest::CountAllocations allocations;
        for (int t = 0; t < 100; ++t) {
            x[t % 4] += 0.5;
            prov.Update(x, 1.0 + t % 3);
            data.AddCase(x, 2.0);
            onePass.UpdateOnePass(block, 0);
        }
        prov.Update(x, -1.0);
        data.DeleteCase(x, 2.0);
        count = allocations.Count();
    }
    EXPECT_EQ(count, 0);
    EXPECT_GT(prov.GetNCases(), 100.0);
}

TEST(AkMeansXProducts, DisplayNamesTheParts) {
    AkMeansXProducts acc(2, true, true, false);
    acc.Compute(Block({{1.0, 2.0, 1.0}}), 0);
    const std::string text = displaytest::Captured([&] { acc.Display(); });
    for (const char* label :
         {"AkMeansXProducts display start", "AkMeansXProdData display start", "Number of variables = 2",
          "Intercept indicator = true", "Weighted number of cases = 1", "Vector of means", "Matrix of cross-products:",
          "AkMeansXProdData display end", "Frequency weight indicator = true", "Regression weight indicator = false",
          "Weighted number of cases accumulated by UpdateOnePass", "Weighted sums accumulated by UpdateOnePass",
          "Weighted sums of products accumulated by UpdateOnePass", "AkMeansXProducts display end"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    EXPECT_LT(text.find("AkMeansXProdData display end"), text.find("Frequency weight indicator"));
}

}  // namespace ak_means_x_products_test
