// The buffered cross-product accumulator against the record-by-record rank-one update.

#include "statbase/matrix/AkCrossProductAccumulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ak_cross_product_accumulator_test {

using ReVero_820::AkCrossProductAccumulator;
using ReVero_820::AkSymMatrix;

// Rows of order n in which every third column is always zero and the others are zero half of
// the time, with weights of both signs.
struct Records {
    std::vector<std::vector<double>> rows;
    std::vector<double> weights;
};

Records Make(int n, int count, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> normal(0.0, 3.0);
    std::bernoulli_distribution keep(0.5);
    Records r;
    for (int i = 0; i < count; ++i) {
        std::vector<double> x(static_cast<std::size_t>(n), 0.0);
        for (int j = 0; j < n; ++j) {
            if (j % 3 != 2 && keep(gen))
                x[static_cast<std::size_t>(j)] = normal(gen);
        }
        r.rows.push_back(x);
        r.weights.push_back(i % 7 == 3 ? -0.5 : 1.0 + 0.01 * i);
    }
    return r;
}

// Rows shaped like a model's design at order n: the first n / 3 columns are the indicators of
// factors of six levels (one level of each set per row), every seventh column is always zero,
// and the others are covariates that are zero in one row of twenty. Within a block the
// covariates are gathered densely and the indicators are not.
Records MakeDesignLike(int n, int count, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> normal(1.0, 2.0);
    std::uniform_int_distribution<int> level(0, 5);
    std::bernoulli_distribution missing(0.05);
    const int indicators = n / 3;
    Records r;
    for (int i = 0; i < count; ++i) {
        std::vector<double> x(static_cast<std::size_t>(n), 0.0);
        for (int f = 0; f + 6 <= indicators; f += 6)
            x[static_cast<std::size_t>(f + level(gen))] = i % 3 == 0 ? 1.0 : normal(gen);
        for (int j = indicators; j < n; ++j) {
            if (j % 7 != 3 && !missing(gen))
                x[static_cast<std::size_t>(j)] = normal(gen);
        }
        r.rows.push_back(x);
        r.weights.push_back(i % 11 == 5 ? -0.75 : 0.5 + 0.001 * (i % 100));
    }
    return r;
}

// Accumulates the records with AddRow into one matrix and with AddSparseRow into another.
void Accumulate(const Records& r, int n, int blockRows, AkSymMatrix& dense, AkSymMatrix& sparse) {
    AkCrossProductAccumulator acc(dense, blockRows);
    AkCrossProductAccumulator accSparse(sparse, blockRows);
    std::vector<int> idx;
    std::vector<double> val;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        ASSERT_TRUE(acc.AddRow(r.rows[i].data(), n, r.weights[i]));
        idx.clear();
        val.clear();
        for (int j = 0; j < n; ++j) {
            if (r.rows[i][static_cast<std::size_t>(j)] != 0.0) {
                idx.push_back(j);
                val.push_back(r.rows[i][static_cast<std::size_t>(j)]);
            }
        }
        ASSERT_TRUE(
            accSparse.AddSparseRow(idx.data(), val.data(), static_cast<int>(idx.size()), r.weights[i]));
    }
} // the destructors apply the last partial block

void ExpectClose(const AkSymMatrix& got, const AkSymMatrix& want) {
    const std::vector<double>& g = got.AsVectorConst();
    const std::vector<double>& w = want.AsVectorConst();
    ASSERT_EQ(g.size(), w.size());
    double scale = 0.0;
    for (double v : w)
        scale = std::max(scale, std::fabs(v));
    for (std::size_t k = 0; k < g.size(); ++k)
        EXPECT_NEAR(g[k], w[k], 1e-13 * scale) << "packed position " << k;
}

TEST(AkCrossProductAccumulator, DenseAndSparseRowsEqualTheRankOneUpdate) {
    for (int blockRows : {1, 5, 64, 128, 256}) {
        const int n = 23;
        const Records r = Make(n, 1000, 7u + static_cast<unsigned>(blockRows));
        AkSymMatrix want(n, true), dense(n, true), sparse(n, true);
        for (std::size_t i = 0; i < r.rows.size(); ++i)
            ASSERT_TRUE(want.UpdateXXPosNegW(r.rows[i], r.weights[i]));
        {
            AkCrossProductAccumulator acc(dense, blockRows);
            AkCrossProductAccumulator accSparse(sparse, blockRows);
            std::vector<int> idx;
            std::vector<double> val;
            for (std::size_t i = 0; i < r.rows.size(); ++i) {
                ASSERT_TRUE(acc.AddRow(r.rows[i].data(), n, r.weights[i]));
                idx.clear();
                val.clear();
                for (int j = 0; j < n; ++j) {
                    if (r.rows[i][static_cast<std::size_t>(j)] != 0.0) {
                        idx.push_back(j);
                        val.push_back(r.rows[i][static_cast<std::size_t>(j)]);
                    }
                }
                ASSERT_TRUE(accSparse.AddSparseRow(idx.data(), val.data(), static_cast<int>(idx.size()),
                                                   r.weights[i]));
            }
        } // the destructors apply the last partial block
        ExpectClose(dense, want);
        ExpectClose(sparse, want);
    }
}

TEST(AkCrossProductAccumulator, FlushMakesTheTargetCurrentAndAddsToWhatItHeld) {
    const int n = 4;
    AkSymMatrix s(n, true);
    s.AsVector()[0] = 10.0;
    AkCrossProductAccumulator acc(s, 8);
    const double x[] = {1.0, 0.0, 2.0, -1.0};
    ASSERT_TRUE(acc.AddRow(x, n, 2.0));
    EXPECT_EQ(acc.GetBufferedRows(), 1);
    EXPECT_EQ(s.AsVectorConst()[0], 10.0); // not applied yet
    acc.Flush();
    EXPECT_EQ(acc.GetBufferedRows(), 0);
    EXPECT_EQ(s.GetElem(0, 0), 12.0);
    EXPECT_EQ(s.GetElem(2, 0), 4.0);
    EXPECT_EQ(s.GetElem(3, 2), -4.0);
    EXPECT_EQ(s.GetElem(1, 1), 0.0);
    acc.Flush(); // nothing buffered: nothing changes
    EXPECT_EQ(s.GetElem(0, 0), 12.0);
}

TEST(AkCrossProductAccumulator, RefusesRowsThatDoNotFitAndAddsNothing) {
    const int n = 3;
    AkSymMatrix s(n, true);
    AkCrossProductAccumulator acc(s, 4);
    const double x[] = {1.0, 2.0, 3.0, 4.0};
    EXPECT_FALSE(acc.AddRow(x, 4, 1.0));
    const int outside[] = {0, 3};
    const int unordered[] = {2, 1};
    const int repeated[] = {1, 1};
    const int negative[] = {-1, 0};
    for (const int* idx : {outside, unordered, repeated, negative})
        EXPECT_FALSE(acc.AddSparseRow(idx, x, 2, 1.0));
    EXPECT_FALSE(acc.AddSparseRow(outside, x, -1, 1.0));
    EXPECT_EQ(acc.GetBufferedRows(), 0);
    acc.Flush();
    for (double v : s.AsVectorConst())
        EXPECT_EQ(v, 0.0);
}

TEST(AkCrossProductAccumulator, DesignLikeRowsAtLargeOrderEqualTheRankOneUpdate) {
    // Order, records and block lengths: a last partial block in every case, blocks of one row
    // (every column dense) and blocks where indicators and covariates are told apart.
    struct Case {
        int n, records, blockRows;
    };
    for (const Case& c : {Case{250, 700, 128}, Case{250, 300, 1}, Case{40, 2000, 64}, Case{40, 1500, 256}}) {
        const Records r = MakeDesignLike(c.n, c.records, 91u + static_cast<unsigned>(c.n + c.blockRows));
        AkSymMatrix want(c.n, true), dense(c.n, true), sparse(c.n, true);
        for (std::size_t i = 0; i < r.rows.size(); ++i)
            ASSERT_TRUE(want.UpdateXXPosNegW(r.rows[i], r.weights[i]));
        Accumulate(r, c.n, c.blockRows, dense, sparse);
        SCOPED_TRACE("order " + std::to_string(c.n) + ", block " + std::to_string(c.blockRows));
        ExpectClose(dense, want);
        ExpectClose(sparse, want);
        // The always-zero columns stay exactly zero.
        for (int j = c.n / 3; j < c.n; ++j) {
            if (j % 7 != 3)
                continue;
            for (int k = 0; k < c.n; ++k)
                ASSERT_EQ(dense.GetElem(j, k), 0.0) << j << "," << k;
        }
    }
}

TEST(AkCrossProductAccumulator, RowsGivenDenselyAndSparselyMixInOneAccumulator) {
    // Runs of each form of different lengths, so that blocks end on a change of form as well
    // as on a full block.
    const int n = 40;
    const Records r = MakeDesignLike(n, 900, 5u);
    AkSymMatrix want(n, true), got(n, true);
    for (std::size_t i = 0; i < r.rows.size(); ++i)
        ASSERT_TRUE(want.UpdateXXPosNegW(r.rows[i], r.weights[i]));
    {
        AkCrossProductAccumulator acc(got, 64);
        std::vector<int> idx;
        std::vector<double> val;
        for (std::size_t i = 0; i < r.rows.size(); ++i) {
            if ((i / 37) % 3 == 1 || i % 5 == 0) {
                idx.clear();
                val.clear();
                for (int j = 0; j < n; ++j) {
                    if (r.rows[i][static_cast<std::size_t>(j)] != 0.0) {
                        idx.push_back(j);
                        val.push_back(r.rows[i][static_cast<std::size_t>(j)]);
                    }
                }
                ASSERT_TRUE(acc.AddSparseRow(idx.data(), val.data(), static_cast<int>(idx.size()), r.weights[i]));
            } else {
                ASSERT_TRUE(acc.AddRow(r.rows[i].data(), n, r.weights[i]));
            }
            ASSERT_LE(acc.GetBufferedRows(), 64);
        }
    }
    ExpectClose(got, want);
}

}  // namespace ak_cross_product_accumulator_test
