// The information update of the packed iteration pass reads a block's rows where they lie: for
// every order and row count, with values and weights over many magnitudes and of both signs,
// it gives the plain row-by-row sums to the bit, over one block and over many. Each block is held in
// storage of exactly its size, so that a read past its last row is caught by the address
// sanitizer of the development build.

#include "../src/lanes/GZLLanes.h"
#include "genlinfit/GZLGradientVector.h"
#include "genlinfit/GZLHessianMatrix.h"
#include "genlinfit/GZLSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace gzl_packed_block_update_test {

using namespace GZLM_NAMESPACE_800;
using ReVero_820::AkSymMatrix;

// Design values whose columns range from 1e-100 to 1e100, with zeros and both signs, and
// weights from 1e-40 to 1e40: every product stays finite and normal.
struct Block {
    std::vector<double> x;
    std::vector<double> w;
};

Block MakeBlock(int rows, int n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Block b;
    b.x.resize(static_cast<std::size_t>(rows) * n);
    b.w.resize(static_cast<std::size_t>(rows));
    for (int t = 0; t < rows; ++t) {
        b.w[static_cast<std::size_t>(t)] = std::ldexp(1.0 + std::fabs(unit(rng)), (t * 37) % 266 - 133);
        for (int j = 0; j < n; ++j) {
            const int scale = ((j * 53) % 665) - 332;
            double v = std::ldexp(unit(rng), scale);
            if ((t + j) % 11 == 0)
                v = 0.0;
            else if (j == 0)
                v = 1.0;
            b.x[static_cast<std::size_t>(t) * n + j] = v;
        }
    }
    return b;
}

void PlainSums(const Block& b, int rows, int n, std::vector<double>& sums) {
    for (int t = 0; t < rows; ++t) {
        const double* xt = b.x.data() + static_cast<std::size_t>(t) * n;
        const double wt = b.w[static_cast<std::size_t>(t)];
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j <= i; ++j) {
                sums[AkSymMatrix::PackedIndex(i, j)] += wt * xt[i] * xt[j];
            }
        }
    }
}

GZLSettings PoissonSettings() {
    GZLSettings s;
    s.SetDependent(0);
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    return s;
}

// Every element of the lower triangle equal to the plain sum, bit for bit.
void ExpectSameBits(const AkSymMatrix& got, const std::vector<double>& sums, int n, const std::string& where) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            const double want = sums[AkSymMatrix::PackedIndex(i, j)];
            const double have = got.GetElem(i, j);
            EXPECT_EQ(std::memcmp(&want, &have, sizeof want), 0)
                << where << " (" << i << ", " << j << "): " << have << " vs " << want;
        }
}

TEST(GZLPackedBlockUpdateTest, OneBlockEqualsRowByRowSumsToTheBit) {
    const GZLSettings s = PoissonSettings();
    const int orders[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 21, 24, 33};
    const int counts[] = {1, 2, 3, 7, 64, GZLHessianMatrix::kPackedBlockRows};
    for (int n : orders) {
        for (int rows : counts) {
            const Block b = MakeBlock(rows, n, static_cast<unsigned>(n * 1000 + rows));
            GZLHessianMatrix h(n, s, nullptr, false);
            h.Initialize(1.0, true);
            ASSERT_TRUE(h.AddPackedBlock(b.x.data(), rows, n, b.w.data()));
            std::vector<double> sums(AkSymMatrix::PackedSize(n), 0.0);
            PlainSums(b, rows, n, sums);
            ExpectSameBits(h.GetValueWithoutScalePart(), sums, n, "n " + std::to_string(n) + " rows " + std::to_string(rows));
        }
    }
}

// Several blocks, some of a single row: every element is still the row-by-row sum to the bit.
TEST(GZLPackedBlockUpdateTest, ManyBlocksEqualRowByRowSums) {
    const GZLSettings s = PoissonSettings();
    for (int n : {1, 3, 8, 21}) {
        GZLHessianMatrix h(n, s, nullptr, false);
        h.Initialize(1.0, true);
        std::vector<double> sums(AkSymMatrix::PackedSize(n), 0.0);
        for (int k = 0; k < 9; ++k) {
            const int rows = k % 3 == 2 ? 1 : GZLHessianMatrix::kPackedBlockRows - k;
            const Block b = MakeBlock(rows, n, static_cast<unsigned>(77 + k));
            ASSERT_TRUE(h.AddPackedBlock(b.x.data(), rows, n, b.w.data()));
            PlainSums(b, rows, n, sums);
        }
        ExpectSameBits(h.GetValueWithoutScalePart(), sums, n, "n " + std::to_string(n));
    }
}

// Every order from 1 to 41 over blocks of several sizes, each block in storage of exactly its
// rows: the row-by-row sums to the bit, on the processor's own lanes.
TEST(GZLPackedBlockUpdateTest, EveryOrderOverBlocksOfSeveralSizes) {
    const GZLSettings s = PoissonSettings();
    for (int n = 1; n <= 41; ++n) {
        GZLHessianMatrix h(n, s, nullptr, false);
        h.Initialize(1.0, true);
        std::vector<double> sums(AkSymMatrix::PackedSize(n), 0.0);
        int k = 0;
        for (int rows : {37, 1, GZLHessianMatrix::kPackedBlockRows, 5}) {
            const Block b = MakeBlock(rows, n, static_cast<unsigned>(n * 17 + k++));
            ASSERT_TRUE(h.AddPackedBlock(b.x.data(), rows, n, b.w.data()));
            PlainSums(b, rows, n, sums);
        }
        ExpectSameBits(h.GetValueWithoutScalePart(), sums, n, "n " + std::to_string(n));
    }
}

// Each lane count the processor runs (the scalar road and two everywhere, four with AVX2, eight
// everywhere, in its registers with AVX-512F) gives the same bits, for the weighted rows and for the product: the rows read in place with as many
// readable zeros after the last one as the update provides.
class GZLPackedBlockUpdateLanesTest : public ::testing::TestWithParam<int> {};

TEST_P(GZLPackedBlockUpdateLanesTest, EqualRowByRowSums) {
    const int lanes = GetParam();
    if (GZLInline::UsableLanes(lanes) != lanes)
        GTEST_SKIP() << "the processor runs no " << lanes << "-lane road";
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 21, 24, 25, 33}) {
        for (int rows : {1, 2, 5, GZLHessianMatrix::kPackedBlockRows}) {
            Block b = MakeBlock(rows, n, static_cast<unsigned>(n * 31 + rows));
            std::vector<double> z(b.x.size());
            for (std::size_t k = 0; k < z.size(); ++k)
                z[k] = b.w[k / static_cast<std::size_t>(n)] * b.x[k];
            b.x.resize(b.x.size() + GZLInline::kRowProductReach, 0.0);
            // The weighted rows in lanes, with the room after the last row that they need.
            std::vector<double> weighted(z.size() + GZLInline::kRowProductReach);
            GZLInline::WeightRowsInLanes(lanes, b.x.data(), b.w.data(), rows, n, weighted.data());
            EXPECT_EQ(std::memcmp(weighted.data(), z.data(), z.size() * sizeof(double)), 0)
                << "weighted rows, n " << n << " rows " << rows;
            std::vector<double> h(AkSymMatrix::PackedSize(n), 0.0), sums(h.size(), 0.0);
            GZLInline::AddRowProductInLanes(lanes, h.data(), n, z.data(), static_cast<std::size_t>(n), b.x.data(),
                                            static_cast<std::size_t>(n), rows);
            PlainSums(b, rows, n, sums);
            EXPECT_EQ(std::memcmp(h.data(), sums.data(), h.size() * sizeof(double)), 0)
                << "n " << n << " rows " << rows;
        }
    }
}

// The product added to a matrix that already holds values: every element is its value plus its
// rows' terms one after another, to the bit, for every order from 1 to 41 (every strip and tile
// shape of each lane count, the heads of columns that do not fill a vector) and row counts that
// are not multiples of anything. The rows, the weighted rows and the matrix are each held in
// storage of exactly their size, so that a read or write past any of them is caught by the
// address sanitizer of the development build.
TEST_P(GZLPackedBlockUpdateLanesTest, EveryOrderAddsToTheMatrixInRowOrder) {
    const int lanes = GetParam();
    if (GZLInline::UsableLanes(lanes) != lanes)
        GTEST_SKIP() << "the processor runs no " << lanes << "-lane road";
    for (int n = 1; n <= 41; ++n) {
        for (int rows : {1, 3, 37, GZLHessianMatrix::kPackedBlockRows - 1}) {
            const Block b = MakeBlock(rows, n, static_cast<unsigned>(n * 131 + rows));
            std::vector<double> z(b.x.size());
            GZLInline::WeightRowsInLanes(lanes, b.x.data(), b.w.data(), rows, n, z.data());
            std::vector<double> h(AkSymMatrix::PackedSize(n));
            for (std::size_t k = 0; k < h.size(); ++k)
                h[k] = std::ldexp(1.0 + static_cast<double>(k % 7) / 8.0, static_cast<int>(k % 41) - 20);
            std::vector<double> want = h;
            for (int t = 0; t < rows; ++t) {
                const double* xt = b.x.data() + static_cast<std::size_t>(t) * n;
                for (int i = 0; i < n; ++i) {
                    const double zi = b.w[static_cast<std::size_t>(t)] * xt[i];
                    for (int j = 0; j <= i; ++j)
                        want[AkSymMatrix::PackedIndex(i, j)] += zi * xt[j];
                }
            }
            GZLInline::AddRowProductInLanes(lanes, h.data(), n, z.data(), static_cast<std::size_t>(n), b.x.data(),
                                            static_cast<std::size_t>(n), rows);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j <= i; ++j) {
                    const std::size_t at = AkSymMatrix::PackedIndex(i, j);
                    EXPECT_EQ(std::memcmp(&h[at], &want[at], sizeof(double)), 0)
                        << "n " << n << " rows " << rows << " (" << i << ", " << j << "): " << h[at] << " vs "
                        << want[at];
                }
        }
    }
}

// The gradient's sums of a run of rows, x_t times the row's factor added to each element in row
// order, give the row-by-row sums to the bit on each lane count, with rows at a stride wider than
// their values and orders past the columns the lanes take at once. The rows are held in storage
// that ends with the last row's values, so that any read past them is caught by the address
// sanitizer of the development build.
TEST_P(GZLPackedBlockUpdateLanesTest, GradientEqualsRowByRowSums) {
    const int lanes = GetParam();
    if (GZLInline::UsableLanes(lanes) != lanes)
        GTEST_SKIP() << "the processor runs no " << lanes << "-lane road";
    for (int n : {1, 2, 3, 5, 8, 9, 16, 17, 21, 32, 33, 40}) {
        for (int pad : {0, 3}) {
            for (int rows : {1, 2, 5, GZLHessianMatrix::kPackedBlockRows}) {
                const Block b = MakeBlock(rows, n + pad, static_cast<unsigned>(n * 7 + rows + pad));
                const std::size_t stride = static_cast<std::size_t>(n + pad);
                const std::vector<double> x(b.x.begin(), b.x.end() - pad);
                std::vector<double> g(static_cast<std::size_t>(n)), want(g.size());
                for (int j = 0; j < n; ++j)
                    g[static_cast<std::size_t>(j)] = want[static_cast<std::size_t>(j)] = std::ldexp(1.5, j % 9 - 4);
                for (int t = 0; t < rows; ++t)
                    for (int j = 0; j < n; ++j)
                        want[static_cast<std::size_t>(j)] +=
                            x[static_cast<std::size_t>(t) * stride + j] * b.w[static_cast<std::size_t>(t)];
                GZLInline::AddScaledRowsInLanes(lanes, g.data(), n, x.data(), stride, b.w.data(), rows);
                EXPECT_EQ(std::memcmp(g.data(), want.data(), g.size() * sizeof(double)), 0)
                    << "n " << n << " stride " << stride << " rows " << rows;
            }
        }
    }
}

// The update with the gradient's sums as a row of its last strip gives what the two separate
// calls give, the information and the gradient to the bit, for every order from 1 to 23 (each
// strip shape and head, the orders below the lanes) and every row count of a block. The rows
// hold negative values and zeros of both signs, the factors too, and columns of zeros whose
// terms are all -0 start from a gradient of -0, which must stay -0: the sums start from the
// gradient's values, not from zeros. The tiles that form the weighted values from the weights
// (two and four lanes), with and without the gradient, give the same bits as the weighted rows
// written first. Every array is held in storage of exactly its size, so that a read or write
// past one is caught by the address sanitizer of the development build.
TEST_P(GZLPackedBlockUpdateLanesTest, GradientWithTheUpdateEqualsTheSeparateCalls) {
    const int lanes = GetParam();
    if (GZLInline::UsableLanes(lanes) != lanes)
        GTEST_SKIP() << "the processor runs no " << lanes << "-lane road";
    std::mt19937_64 rng(20261229);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int n = 1; n <= 23; ++n) {
        for (int rows = 1; rows <= GZLHessianMatrix::kPackedBlockRows; ++rows) {
            const std::size_t size = static_cast<std::size_t>(rows) * static_cast<std::size_t>(n);
            std::vector<double> x(size), f(static_cast<std::size_t>(rows)), w(f.size());
            for (int t = 0; t < rows; ++t) {
                // Every seventh factor -0 (taken as +0, as AddScaledRowsInLanes takes it), every
                // fifth +0.
                const double ft = unit(rng);
                f[static_cast<std::size_t>(t)] = t % 7 == 3 ? -0.0 : t % 5 == 1 ? 0.0 : ft;
                // Weights of both signs of zero among them (a refused row weighs 0).
                w[static_cast<std::size_t>(t)] =
                    t % 13 == 5 ? 0.0 : t % 17 == 8 ? -0.0 : 0.25 + std::fabs(unit(rng));
                for (int j = 0; j < n; ++j) {
                    double v = std::ldexp(unit(rng), (j * 5 + t) % 13 - 6);
                    if (j == 1 || j % 6 == 4)
                        v = 0.0;
                    else if ((t + j) % 9 == 0)
                        v = -0.0;
                    x[static_cast<std::size_t>(t) * n + j] = v;
                }
            }
            // Columns 1 and 4 (mod 6), in the head of a strip and in its wide vectors, are +0 in
            // every row: with factors of both signs their terms are +0 and -0. Their gradient
            // starts at -0 and, where all the factors are negative, must stay -0.
            std::vector<double> h(AkSymMatrix::PackedSize(n)), g(static_cast<std::size_t>(n));
            for (std::size_t k = 0; k < h.size(); ++k)
                h[k] = k % 5 == 2 ? -0.0 : std::ldexp(unit(rng), static_cast<int>(k % 9) - 4);
            for (int j = 0; j < n; ++j)
                g[static_cast<std::size_t>(j)] = j % 3 == 1 || j % 6 == 4 ? -0.0 : std::ldexp(unit(rng), j % 7 - 3);
            if (rows == 2) {
                // Every factor negative: the -0 columns take only -0 terms.
                f[0] = -0.5;
                f[1] = -0.25;
            }
            std::vector<double> z(size);
            GZLInline::WeightRowsInLanes(lanes, x.data(), w.data(), rows, n, z.data());
            std::vector<double> hWant = h, gWant = g;
            // The tiles that form the weighted values themselves, with and without the gradient;
            // the first also asks for memory while it runs (the weighted rows, as a next block's
            // rows would be), which must change nothing.
            std::vector<double> hWeighted = h, gWeighted = g, hWeightedOnly = h;
            const bool formed = GZLInline::AddWeightedRowProductInLanes(
                lanes, hWeighted.data(), n, w.data(), x.data(), static_cast<std::size_t>(n), rows, gWeighted.data(),
                f.data(), z.data(), z.size() * sizeof(double));
            const bool formedOnly = GZLInline::AddWeightedRowProductInLanes(
                lanes, hWeightedOnly.data(), n, w.data(), x.data(), static_cast<std::size_t>(n), rows);
            ASSERT_EQ(formed, lanes < 8);
            ASSERT_EQ(formedOnly, lanes < 8);
            GZLInline::AddScaledRowsInLanes(lanes, gWant.data(), n, x.data(), static_cast<std::size_t>(n), f.data(),
                                            rows);
            GZLInline::AddRowProductInLanes(lanes, hWant.data(), n, z.data(), static_cast<std::size_t>(n), x.data(),
                                            static_cast<std::size_t>(n), rows);
            // The scalar road, from the rows themselves.
            std::vector<double> hScalar = h, gScalar = g;
            const bool formedScalar = GZLInline::AddWeightedRowProductInLanes(
                1, hScalar.data(), n, w.data(), x.data(), static_cast<std::size_t>(n), rows, gScalar.data(), f.data());
            ASSERT_TRUE(formedScalar);
            GZLInline::AddRowProductAndScaledRowsInLanes(lanes, h.data(), n, z.data(), static_cast<std::size_t>(n),
                                                         x.data(), static_cast<std::size_t>(n), rows, g.data(),
                                                         f.data());
            ASSERT_EQ(std::memcmp(gScalar.data(), gWant.data(), g.size() * sizeof(double)), 0)
                << "gradient on the scalar road, n " << n << " rows " << rows;
            ASSERT_EQ(std::memcmp(hScalar.data(), hWant.data(), h.size() * sizeof(double)), 0)
                << "information on the scalar road, n " << n << " rows " << rows;
            ASSERT_EQ(std::memcmp(g.data(), gWant.data(), g.size() * sizeof(double)), 0)
                << "gradient, n " << n << " rows " << rows;
            ASSERT_EQ(std::memcmp(h.data(), hWant.data(), h.size() * sizeof(double)), 0)
                << "information, n " << n << " rows " << rows;
            if (formed) {
                ASSERT_EQ(std::memcmp(gWeighted.data(), gWant.data(), g.size() * sizeof(double)), 0)
                    << "gradient with the weights in the tiles, n " << n << " rows " << rows;
                ASSERT_EQ(std::memcmp(hWeighted.data(), hWant.data(), h.size() * sizeof(double)), 0)
                    << "information with the weights in the tiles, n " << n << " rows " << rows;
                ASSERT_EQ(std::memcmp(hWeightedOnly.data(), hWant.data(), h.size() * sizeof(double)), 0)
                    << "information alone with the weights in the tiles, n " << n << " rows " << rows;
            }
            if (rows == 2) {
                for (int j = 1; j < n; j += j == 1 ? 3 : 6)
                    EXPECT_TRUE(std::signbit(g[static_cast<std::size_t>(j)])) << "n " << n << " column " << j;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LaneCounts, GZLPackedBlockUpdateLanesTest, ::testing::Values(1, 2, 4, 8));

TEST(GZLPackedBlockUpdateTest, RefusesAnotherOrderOrTooManyRows) {
    const GZLSettings s = PoissonSettings();
    GZLHessianMatrix h(3, s, nullptr, false);
    h.Initialize(1.0, true);
    std::vector<double> x(static_cast<std::size_t>(GZLHessianMatrix::kPackedBlockRows + 1) * 4, 1.0);
    std::vector<double> w(GZLHessianMatrix::kPackedBlockRows + 1, 1.0);
    EXPECT_FALSE(h.AddPackedBlock(x.data(), 2, 4, w.data()));
    EXPECT_FALSE(h.AddPackedBlock(x.data(), GZLHessianMatrix::kPackedBlockRows + 1, 3, w.data()));
    EXPECT_TRUE(h.AddPackedBlock(x.data(), 0, 3, w.data()));
    EXPECT_EQ(h.GetValueWithoutScalePart().Trace(), 0.0);
}

// The block call that takes the gradient's factors adds to the gradient object's sums what its
// AddPackedFactors adds, and to the information what the plain block call adds, to the bit;
// for another order it still adds the gradient's terms (and refuses the information).
TEST(GZLPackedBlockUpdateTest, BlockWithGradientEqualsTheSeparateCalls) {
    const GZLSettings s = PoissonSettings();
    for (int n : {1, 4, 6, 21}) {
        GZLHessianMatrix fused(n, s, nullptr, false), separate(n, s, nullptr, false);
        GZLGradientVector fusedGradient(n, s, nullptr), separateGradient(n, s, nullptr);
        fused.Initialize(1.0, true);
        separate.Initialize(1.0, true);
        fusedGradient.Initialize(1.0);
        separateGradient.Initialize(1.0);
        for (int k = 0; k < 4; ++k) {
            const int rows = k == 1 ? 1 : GZLHessianMatrix::kPackedBlockRows - 3 * k;
            const Block b = MakeBlock(rows, n, static_cast<unsigned>(n * 13 + k));
            const Block factors = MakeBlock(rows, 1, static_cast<unsigned>(n * 29 + k));
            ASSERT_TRUE(fused.AddPackedBlock(b.x.data(), rows, n, b.w.data(), factors.w.data(),
                                             fusedGradient.PackedSums(n)));
            ASSERT_TRUE(separate.AddPackedBlock(b.x.data(), rows, n, b.w.data()));
            separateGradient.AddPackedFactors(b.x.data(), static_cast<std::size_t>(n), n, factors.w.data(), rows);
        }
        const std::vector<double> g = fusedGradient.GetValueWithoutScalePart();
        const std::vector<double> want = separateGradient.GetValueWithoutScalePart();
        EXPECT_EQ(std::memcmp(g.data(), want.data(), g.size() * sizeof(double)), 0) << "n " << n;
        const std::vector<double>& wantInformation = separate.GetValueWithoutScalePart().AsVectorConst();
        ExpectSameBits(fused.GetValueWithoutScalePart(), wantInformation, n, "n " + std::to_string(n));
    }
    GZLHessianMatrix h(3, s, nullptr, false);
    GZLGradientVector gradient(4, s, nullptr);
    h.Initialize(1.0, true);
    gradient.Initialize(1.0);
    EXPECT_EQ(gradient.PackedSums(3), nullptr);
    const Block b = MakeBlock(5, 4, 3u);
    EXPECT_FALSE(h.AddPackedBlock(b.x.data(), 5, 4, b.w.data(), b.w.data(), gradient.PackedSums(4)));
    EXPECT_EQ(h.GetValueWithoutScalePart().Trace(), 0.0);
    GZLGradientVector want(4, s, nullptr);
    want.Initialize(1.0);
    want.AddPackedFactors(b.x.data(), 4, 4, b.w.data(), 5);
    EXPECT_EQ(gradient.GetValueWithoutScalePart(), want.GetValueWithoutScalePart());
}

} // namespace gzl_packed_block_update_test
