// The buffered cross-product accumulator against the record-by-record rank-one update.

#include "statbase/matrix/AkCrossProductAccumulator.h"
#include "statbase/matrix/AkRegisterLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

namespace ak_cross_product_accumulator_lanes_test {

using ReVero_820::AkCrossProductAccumulator;
using ReVero_820::AkRegisterLanes;
using ReVero_820::AkSymMatrix;

// Rows of order n, one after another, and their weights.
struct Block {
    int n;
    std::vector<double> x;
    std::vector<double> w;
    const double* Row(std::size_t t) const { return x.data() + t * static_cast<std::size_t>(n); }
    std::size_t Rows() const { return w.size(); }
};

enum class Shape {
    kDense,      // every value non-zero: every column dense in every block
    kMixed,      // indicators of a factor and columns zero in most rows beside dense ones
    kLastSparse, // dense but for the last column, zero in most rows
};

Block MakeBlock(int n, int rows, Shape shape, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> normal(0.5, 2.0);
    std::uniform_int_distribution<int> level(0, 3);
    std::bernoulli_distribution rare(0.15);
    Block b{n, std::vector<double>(static_cast<std::size_t>(n) * static_cast<std::size_t>(rows), 0.0), {}};
    for (int t = 0; t < rows; ++t) {
        double* x = b.x.data() + static_cast<std::size_t>(t) * static_cast<std::size_t>(n);
        for (int j = 0; j < n; ++j) {
            double v = normal(gen);
            if (v == 0.0)
                v = 1.0;
            if (shape == Shape::kMixed && j % 5 == 1)
                v = rare(gen) ? v : 0.0;
            if (shape == Shape::kLastSparse && j == n - 1)
                v = rare(gen) ? v : 0.0;
            x[j] = v;
        }
        if (shape == Shape::kMixed && n >= 8) {
            // Four indicator columns from 2 on, one of them 1 in each row.
            for (int j = 2; j < 6; ++j)
                x[j] = 0.0;
            x[2 + level(gen)] = 1.0;
        }
        // Weights of both signs, some zero (skipped: they take no place in a block).
        b.w.push_back(t % 9 == 4 ? 0.0 : t % 7 == 3 ? -0.625 : 0.25 + 0.01 * (t % 50));
    }
    return b;
}

// Exact equality, zeros' signs included.
void ExpectSameBits(const AkSymMatrix& got, const AkSymMatrix& want) {
    const std::vector<double>& g = got.AsVectorConst();
    const std::vector<double>& w = want.AsVectorConst();
    ASSERT_EQ(g.size(), w.size());
    for (std::size_t k = 0; k < g.size(); ++k)
        ASSERT_EQ(std::memcmp(&g[k], &w[k], sizeof(double)), 0)
            << "packed position " << k << ": " << g[k] << " against " << w[k];
}

// Target values the accumulation adds to.
void Prefill(AkSymMatrix& s) {
    std::vector<double>& p = s.AsVector();
    for (std::size_t k = 0; k < p.size(); ++k)
        p[k] = 0.125 * static_cast<double>(k % 13) - 0.5;
}

// The lane counts to compare: two, and four and eight where the processor has them.
std::vector<int> LaneCounts() {
    std::vector<int> lanes = {2};
    for (int l : {4, 8})
        if (AkRegisterLanes::Usable(l) == l)
            lanes.push_back(l);
    return lanes;
}

TEST(AkCrossProductAccumulator, TakesTheWidestLanesUnlessSet) {
    AkSymMatrix s(3, true);
    AkCrossProductAccumulator acc(s);
    EXPECT_EQ(acc.GetLanes(), AkRegisterLanes::Widest());
    acc.SetLanes(3);
    EXPECT_EQ(acc.GetLanes(), 2);
    acc.SetLanes(8);
    EXPECT_EQ(acc.GetLanes(), AkRegisterLanes::Usable(8));
}

// Blocks of dense rows against their definition: each block's rows (those of non-zero weight,
// blockRows at a time) give every element of the lower triangle the sum, from zero and in row
// order, of the products (w x_i) x_j (i >= j), and that sum is added to the target's value.
// The orders run past ten groups of four columns, so that every pairing of the tiles meets
// every count of padding columns in the last group; a few values are -0.
TEST(AkCrossProductAccumulator, DenseBlocksAddTheirRowSumsToTheBitOnEveryLaneCount) {
    for (int blockRows : {1, 3, 7, 128}) {
        for (int n = 1; n <= 41; ++n) {
            Block b = MakeBlock(n, 5 * blockRows + 2 + n % 3, Shape::kDense,
                                11u * static_cast<unsigned>(n) + static_cast<unsigned>(blockRows));
            for (std::size_t t = 5; t < b.Rows(); t += 11)
                b.x[t * static_cast<std::size_t>(n) + t % static_cast<std::size_t>(n)] = -0.0;
            AkSymMatrix want(n, true);
            Prefill(want);
            {
                std::vector<std::size_t> block;
                auto apply = [&]() {
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j <= i; ++j) {
                            double s = 0.0;
                            for (std::size_t t : block)
                                s += b.w[t] * b.Row(t)[i] * b.Row(t)[j];
                            want.AsVector()[static_cast<std::size_t>(AkSymMatrix::PackedIndex(i, j))] += s;
                        }
                    block.clear();
                };
                for (std::size_t t = 0; t < b.Rows(); ++t) {
                    if (b.w[t] == 0.0)
                        continue;
                    block.push_back(t);
                    if (static_cast<int>(block.size()) == blockRows)
                        apply();
                }
                if (!block.empty())
                    apply();
            }
            for (int lanes : LaneCounts()) {
                SCOPED_TRACE("order " + std::to_string(n) + ", block " + std::to_string(blockRows) + ", lanes " +
                             std::to_string(lanes));
                AkSymMatrix got(n, true);
                Prefill(got);
                {
                    AkCrossProductAccumulator acc(got, blockRows);
                    acc.SetLanes(lanes);
                    ASSERT_EQ(acc.GetLanes(), lanes);
                    for (std::size_t t = 0; t < b.Rows(); ++t)
                        ASSERT_TRUE(acc.AddRow(b.Row(t), n, b.w[t]));
                }
                ExpectSameBits(got, want);
            }
        }
    }
}

// Blocks where some columns are not gathered into the panel (indicators, mostly-zero columns,
// the last column among them or not), in dense and in sparse form and both mixed: four and
// eight lanes give the two-lane result to the bit.
TEST(AkCrossProductAccumulator, MixedBlocksGiveTheTwoLaneBitsOnEveryLaneCount) {
    for (Shape shape : {Shape::kMixed, Shape::kLastSparse, Shape::kDense}) {
        for (int blockRows : {5, 64, 128}) {
            for (int n = 1; n <= 30; n += (n < 12 ? 1 : 5)) {
                const Block b = MakeBlock(n, 3 * blockRows + 1, shape,
                                          static_cast<unsigned>(n * 131 + blockRows + static_cast<int>(shape)));
                auto accumulate = [&](int lanes, AkSymMatrix& s) {
                    Prefill(s);
                    AkCrossProductAccumulator acc(s, blockRows);
                    acc.SetLanes(lanes);
                    std::vector<int> idx;
                    std::vector<double> val;
                    for (std::size_t t = 0; t < b.Rows(); ++t) {
                        if ((t / 29) % 3 == 2) {
                            idx.clear();
                            val.clear();
                            for (int j = 0; j < n; ++j)
                                if (b.Row(t)[j] != 0.0) {
                                    idx.push_back(j);
                                    val.push_back(b.Row(t)[j]);
                                }
                            ASSERT_TRUE(acc.AddSparseRow(idx.data(), val.data(), static_cast<int>(idx.size()),
                                                         b.w[t]));
                        } else {
                            ASSERT_TRUE(acc.AddRow(b.Row(t), n, b.w[t]));
                        }
                    }
                };
                AkSymMatrix two(n, true);
                accumulate(2, two);
                // And close to the record-by-record rank-one updates.
                AkSymMatrix rankOne(n, true);
                Prefill(rankOne);
                for (std::size_t t = 0; t < b.Rows(); ++t)
                    ASSERT_TRUE(rankOne.UpdateXXPosNegW(std::vector<double>(b.Row(t), b.Row(t) + n), b.w[t]));
                double scale = 0.0;
                for (double v : rankOne.AsVectorConst())
                    scale = std::max(scale, std::fabs(v));
                for (std::size_t k = 0; k < two.AsVectorConst().size(); ++k)
                    ASSERT_NEAR(two.AsVectorConst()[k], rankOne.AsVectorConst()[k], 1e-13 * scale) << k;
                for (int lanes : LaneCounts()) {
                    SCOPED_TRACE("shape " + std::to_string(static_cast<int>(shape)) + ", order " +
                                 std::to_string(n) + ", block " + std::to_string(blockRows) + ", lanes " +
                                 std::to_string(lanes));
                    AkSymMatrix got(n, true);
                    accumulate(lanes, got);
                    ExpectSameBits(got, two);
                }
            }
        }
    }
}

// Rows handed over many at a time, read where they lie (a stride past the row, its gap holding
// values that must not be read; the last column apart or in the row), give what AddRow gives
// row by row, to the bit: runs of every length, so that blocks start and end inside a run and
// across runs, with sparse rows between some runs. The caller's rows are spoilt after each run:
// what the accumulator still holds must be its own copy.
TEST(AkCrossProductAccumulator, RowsInPlaceGiveWhatAddRowGives) {
    const double kNotRead = std::nan("");
    for (Shape shape : {Shape::kDense, Shape::kMixed, Shape::kLastSparse}) {
        for (int n : {1, 2, 5, 9, 22, 30}) {
            for (bool lastApart : {false, true}) {
                for (int blockRows : {1, 6, 128}) {
                    const Block b = MakeBlock(n, 700, shape, static_cast<unsigned>(n * 7 + blockRows));
                    const int stride = n + 3;
                    for (int lanes : LaneCounts()) {
                        SCOPED_TRACE("shape " + std::to_string(static_cast<int>(shape)) + ", order " +
                                     std::to_string(n) + (lastApart ? ", last apart" : "") + ", block " +
                                     std::to_string(blockRows) + ", lanes " + std::to_string(lanes));
                        AkSymMatrix want(n, true), got(n, true);
                        Prefill(want);
                        Prefill(got);
                        AkCrossProductAccumulator rowByRow(want, blockRows);
                        AkCrossProductAccumulator inPlace(got, blockRows);
                        rowByRow.SetLanes(lanes);
                        inPlace.SetLanes(lanes);
                        const int runs[] = {1, 200, 0, 7, 128, 3, 129, 64, 168};
                        std::size_t t0 = 0;
                        for (std::size_t r = 0; t0 < b.Rows(); ++r) {
                            const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(runs[r % 9]),
                                                                        b.Rows() - t0);
                            std::vector<double> rows(m * static_cast<std::size_t>(stride), kNotRead);
                            std::vector<double> last(m, kNotRead);
                            for (std::size_t t = 0; t < m; ++t) {
                                const double* x = b.Row(t0 + t);
                                const int inRow = lastApart ? n - 1 : n;
                                std::copy(x, x + inRow, rows.begin() + static_cast<std::ptrdiff_t>(t) * stride);
                                if (lastApart)
                                    last[t] = x[n - 1];
                                ASSERT_TRUE(rowByRow.AddRow(x, n, b.w[t0 + t]));
                            }
                            const double* w = b.w.data() + t0;
                            if (lastApart)
                                ASSERT_TRUE(inPlace.AddRowsAndLastColumn(rows.data(), stride, last.data(), w,
                                                                         static_cast<int>(m)));
                            else
                                ASSERT_TRUE(inPlace.AddRows(rows.data(), stride, w, static_cast<int>(m)));
                            ASSERT_EQ(inPlace.GetBufferedRows(), rowByRow.GetBufferedRows());
                            std::fill(rows.begin(), rows.end(), kNotRead);
                            std::fill(last.begin(), last.end(), kNotRead);
                            if (r % 4 == 3) {
                                // A sparse row between runs ends the dense block in both.
                                const int idx[] = {0};
                                const double val[] = {1.5};
                                ASSERT_TRUE(rowByRow.AddSparseRow(idx, val, 1, 2.0));
                                ASSERT_TRUE(inPlace.AddSparseRow(idx, val, 1, 2.0));
                            }
                            t0 += m;
                        }
                        rowByRow.Flush();
                        inPlace.Flush();
                        ExpectSameBits(got, want);
                    }
                }
            }
        }
    }
}

TEST(AkCrossProductAccumulator, RowsInPlaceRefuseWhatCannotBeReadAndAddNothing) {
    const int n = 3;
    AkSymMatrix s(n, true);
    AkCrossProductAccumulator acc(s, 4);
    const double x[] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    const double w[] = {1.0, 2.0};
    EXPECT_FALSE(acc.AddRows(x, n, w, -1));
    EXPECT_FALSE(acc.AddRows(nullptr, n, w, 2));
    EXPECT_FALSE(acc.AddRows(x, n, nullptr, 2));
    EXPECT_FALSE(acc.AddRowsAndLastColumn(x, n - 1, nullptr, w, 2));
    EXPECT_EQ(acc.GetBufferedRows(), 0);
    EXPECT_TRUE(acc.AddRows(nullptr, n, nullptr, 0));
    const double zero[] = {0.0, 0.0};
    EXPECT_TRUE(acc.AddRows(x, n, zero, 2)); // zero weights add nothing
    EXPECT_EQ(acc.GetBufferedRows(), 0);
    acc.Flush();
    for (double v : s.AsVectorConst())
        EXPECT_EQ(v, 0.0);
    // Order 0: no row has an order - 1 values.
    AkSymMatrix empty(0, true);
    AkCrossProductAccumulator none(empty);
    EXPECT_FALSE(none.AddRowsAndLastColumn(x, 0, x, w, 1));
    EXPECT_TRUE(none.AddRows(x, 0, w, 2));
}

}  // namespace ak_cross_product_accumulator_lanes_test
