// The vector kernels of the dense products: the vector road gives the scalar road's bits on
// every shape the eliminated equations' factor and inverse take (triangles, strides, zero terms
// left out, tails of rows and columns), writes nothing outside its product, and agrees with the
// product summed independently in long double.

#include "../../src/estimation/GLMMAccumStatsDense.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace glmm_dense_lanes_test {

using namespace AkGLMM_800::densek;

struct Case {
    const char* name;
    int rows;
    int cols;
    int depth;
    bool aTransposed;  // a's element (i, t) at a[t * ld + i] (as X'X reads X) instead of a[i * ld + t]
    bool lower;
    bool add;
    ProductZeros zeros;
    int zeroOffset;
};

// Values of a's and b's known zeros (those the case says may be left out) are written as zeros.
bool KnownZero(const Case& c, int i, int j, int t) {
    if (c.zeros == ProductZeros::kBelowColumn)
        return t < j + c.zeroOffset;
    if (c.zeros == ProductZeros::kBelowRow)
        return t < i + c.zeroOffset;
    return false;
}

struct Operands {
    std::vector<double> a;
    std::vector<double> b;
    std::vector<double> c;
    ProductShape shape;
};

constexpr std::size_t kPad = 3;  // columns of c past the product, which must stay as they are

Operands Make(const Case& k, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Operands o;
    const std::size_t aLd = static_cast<std::size_t>(k.aTransposed ? k.rows : k.depth) + 2;
    const std::size_t ldb = static_cast<std::size_t>(k.cols) + 1;
    const std::size_t ldc = static_cast<std::size_t>(k.cols) + kPad;
    o.a.assign(aLd * static_cast<std::size_t>(k.aTransposed ? k.depth : k.rows), 0.0);
    o.b.assign(ldb * static_cast<std::size_t>(k.depth), 0.0);
    o.c.assign(ldc * static_cast<std::size_t>(k.rows), 0.0);
    for (double& v : o.c) v = u(rng);
    o.shape.rows = k.rows;
    o.shape.cols = k.cols;
    o.shape.depth = k.depth;
    o.shape.aRow = k.aTransposed ? 1 : aLd;
    o.shape.aDepth = k.aTransposed ? aLd : 1;
    o.shape.ldb = ldb;
    o.shape.ldc = ldc;
    o.shape.lower = k.lower;
    o.shape.add = k.add;
    o.shape.zeros = k.zeros;
    o.shape.zeroOffset = k.zeroOffset;
    for (int i = 0; i < k.rows; ++i)
        for (int t = 0; t < k.depth; ++t) {
            const bool zero = k.zeros == ProductZeros::kBelowRow && t < i + k.zeroOffset;
            o.a[static_cast<std::size_t>(i) * o.shape.aRow + static_cast<std::size_t>(t) * o.shape.aDepth] =
                zero ? 0.0 : u(rng);
        }
    for (int t = 0; t < k.depth; ++t)
        for (int j = 0; j < k.cols; ++j) {
            const bool zero = k.zeros == ProductZeros::kBelowColumn && t < j + k.zeroOffset;
            o.b[static_cast<std::size_t>(t) * ldb + static_cast<std::size_t>(j)] = zero ? 0.0 : u(rng);
        }
    return o;
}

const Case kCases[] = {
    // The factor's trailing update: the transposed panel times itself, lower triangle.
    {"trailing update", 70, 70, 64, true, true, false, ProductZeros::kNone, 0},
    {"trailing update, short", 5, 5, 3, true, true, false, ProductZeros::kNone, 0},
    {"trailing update, one row", 1, 1, 64, true, true, false, ProductZeros::kNone, 0},
    // L^-1's block rows: rows of L times the earlier rows of L^-1 (zero above its diagonal).
    {"inverse factor rows", 64, 131, 131, false, false, false, ProductZeros::kBelowColumn, 0},
    {"inverse factor rows, tails", 7, 37, 37, false, false, false, ProductZeros::kBelowColumn, 0},
    // X'X a block of X's rows at a time, added into the lower triangle.
    {"inverse product", 150, 150, 22, true, true, true, ProductZeros::kBelowRow, -128},
    {"inverse product, first block", 97, 97, 97, true, true, true, ProductZeros::kBelowRow, 0},
    {"rectangle, added", 9, 45, 17, false, false, true, ProductZeros::kNone, 0},
};

class DenseLanesShapes : public ::testing::TestWithParam<Case> {};

TEST_P(DenseLanesShapes, VectorRoadGivesTheScalarBitsAndTheProduct) {
    const Case& k = GetParam();
    const Operands start = Make(k, 181);
    Operands scalar = start;
    Operands vector = start;
    MultiplyInLanes(1, scalar.shape, scalar.a.data(), scalar.b.data(), scalar.c.data());
    MultiplyInLanes(kDenseVectorLanes, vector.shape, vector.a.data(), vector.b.data(), vector.c.data());
    ASSERT_EQ(scalar.c.size(), vector.c.size());
    EXPECT_EQ(std::memcmp(scalar.c.data(), vector.c.data(), scalar.c.size() * sizeof(double)), 0) << k.name;
    const std::size_t ldc = start.shape.ldc;
    for (int i = 0; i < k.rows; ++i)
        for (std::size_t j = 0; j < ldc; ++j) {
            const std::size_t at = static_cast<std::size_t>(i) * ldc + j;
            const bool inside = static_cast<int>(j) < k.cols && (!k.lower || static_cast<int>(j) <= i);
            if (!inside) {
                EXPECT_EQ(vector.c[at], start.c[at]) << k.name << " wrote outside at " << i << ", " << j;
                continue;
            }
            long double sum = 0.0L;
            for (int t = 0; t < k.depth; ++t) {
                if (KnownZero(k, i, static_cast<int>(j), t))
                    continue;
                sum += static_cast<long double>(start.a[static_cast<std::size_t>(i) * start.shape.aRow +
                                                        static_cast<std::size_t>(t) * start.shape.aDepth]) *
                       static_cast<long double>(start.b[static_cast<std::size_t>(t) * start.shape.ldb + j]);
            }
            const long double expected = k.add ? start.c[at] + sum : start.c[at] - sum;
            EXPECT_NEAR(static_cast<double>(expected), vector.c[at], 1e-13 * (1.0 + k.depth)) << k.name;
        }
}

INSTANTIATE_TEST_SUITE_P(GLMMDenseLanes, DenseLanesShapes, ::testing::ValuesIn(kCases));

TEST(GLMMDenseLanes, SubtractScaledGivesTheScalarBitsOnEveryLength) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int n : {0, 1, 7, 8, 9, 16, 63, 130}) {
        std::vector<double> y(static_cast<std::size_t>(n) + 1);
        std::vector<double> x(static_cast<std::size_t>(n) + 1);
        for (double& v : y) v = u(rng);
        for (double& v : x) v = u(rng);
        std::vector<double> scalar = x;
        std::vector<double> vector = x;
        SubtractScaledInLanes(1, 0.37, y.data(), scalar.data(), n);
        SubtractScaledInLanes(kDenseVectorLanes, 0.37, y.data(), vector.data(), n);
        EXPECT_EQ(std::memcmp(scalar.data(), vector.data(), vector.size() * sizeof(double)), 0) << n;
        EXPECT_EQ(vector.back(), x.back()) << n;
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(scalar[static_cast<std::size_t>(k)], x[static_cast<std::size_t>(k)] - 0.37 * y[static_cast<std::size_t>(k)]);
    }
}

TEST(GLMMDenseLanes, TheScalarOnlyBuildTakesOneLane) {
#if defined(AK_SCALAR_KERNELS)
    EXPECT_EQ(DenseLanes(), 1);
#else
    EXPECT_EQ(DenseLanes(), kDenseVectorLanes);
#endif
}

} // namespace glmm_dense_lanes_test
