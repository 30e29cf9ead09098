// The linear predictors of the packed iteration passes: rows summed side by side, or in lanes
// across rows with their values transposed, give each row's sum in column order, as a
// row-at-a-time loop forms it, bit for bit, for every width (full and partial chunks of eight or
// four columns), every row count (the rows left after the last group of interleaved rows or lanes
// included), an offset read per row or once, values with zeros of either sign, huge and
// subnormal ones among them, on every lane count the processor has, and read nothing past
// storage of exactly the rows' size.

#include "../src/GZLInlineForms.h"
#include "../src/lanes/GZLLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace gzl_linear_predictors_test {

using GZLM_NAMESPACE_800::GZLInline::kLinearPredictorLaneRows;
using GZLM_NAMESPACE_800::GZLInline::LinearPredictors;
using GZLM_NAMESPACE_800::GZLInline::LinearPredictorsInLanes;
using GZLM_NAMESPACE_800::GZLInline::UsableLanes;

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Values of mixed signs and magnitudes, so that a different order of the additions shows in the
// last bits.
double Value(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-12, 12);
    return std::ldexp(unit(rng), scale(rng));
}

// A row's value: mostly Value's, now and then a zero of either sign, a huge value (whose
// products with Value's coefficients stay finite) or a tiny one (their products subnormal or
// zero).
double RowValue(std::mt19937_64& rng) {
    std::uniform_int_distribution<int> kind(0, 15);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    switch (kind(rng)) {
    case 0:
        return -0.0;
    case 1:
        return 0.0;
    case 2:
        return std::ldexp(unit(rng), std::uniform_int_distribution<int>(600, 1000)(rng));
    case 3:
        return std::ldexp(unit(rng), std::uniform_int_distribution<int>(-1074, -1000)(rng));
    default:
        return Value(rng);
    }
}

// The road the pass takes, or with lanes > 0 the one of that many lanes.
constexpr int kPassRoad = 0;

void CheckEveryShape(int lanes) {
    std::mt19937_64 rng(41u);
    for (int width = 1; width <= 41; ++width) {
        std::vector<double> beta(static_cast<std::size_t>(width));
        for (double& b : beta)
            b = Value(rng);
        for (int rows = 1; rows <= 5 * kLinearPredictorLaneRows; ++rows) {
            for (std::size_t offsetStride : {std::size_t{1}, std::size_t{0}}) {
                const std::size_t values = static_cast<std::size_t>(rows) * static_cast<std::size_t>(width);
                // Exactly sized heap storage: a read past the last row's values is caught by the
                // address sanitizer.
                std::unique_ptr<double[]> x(new double[values]);
                for (std::size_t i = 0; i < values; ++i)
                    x[i] = RowValue(rng);
                const std::size_t offsets = offsetStride == 0 ? 1 : static_cast<std::size_t>(rows);
                std::unique_ptr<double[]> offset(new double[offsets]);
                for (std::size_t i = 0; i < offsets; ++i)
                    offset[i] = RowValue(rng);
                // A middle row whose offset and products are all -0, so its sum is -0 (a sum
                // started from +0 would give +0); with odd widths also for a shared offset.
                const std::size_t negativeZeroRow = static_cast<std::size_t>(rows / 2);
                const bool negativeZeroSum = offsetStride == 1 || width % 2 == 1;
                if (negativeZeroSum) {
                    offset[negativeZeroRow * offsetStride] = -0.0;
                    for (int i = 0; i < width; ++i)
                        x[negativeZeroRow * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)] =
                            std::copysign(0.0, -beta[static_cast<std::size_t>(i)]);
                }
                std::unique_ptr<double[]> eta(new double[static_cast<std::size_t>(rows)]);
                if (lanes == kPassRoad)
                    LinearPredictors(x.get(), width, rows, beta.data(), offset.get(), offsetStride, eta.get());
                else
                    LinearPredictorsInLanes(lanes, x.get(), width, rows, beta.data(), offset.get(), offsetStride,
                                            eta.get());
                for (int t = 0; t < rows; ++t) {
                    const std::size_t at = static_cast<std::size_t>(t);
                    double expected = offset[at * offsetStride];
                    for (int i = 0; i < width; ++i)
                        expected += x[at * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)] *
                                    beta[static_cast<std::size_t>(i)];
                    if (negativeZeroSum && at == negativeZeroRow) {
                        ASSERT_TRUE(expected == 0.0 && std::signbit(expected));
                    }
                    ASSERT_TRUE(SameBits(eta[at], expected))
                        << "width " << width << ", rows " << rows << ", offset stride " << offsetStride
                        << ", row " << t << ": " << eta[at] << " vs " << expected;
                }
            }
        }
    }
}

TEST(GZLLinearPredictorsTest, EachRowSummedInColumnOrder) {
    CheckEveryShape(kPassRoad);
}

class GZLLinearPredictorsLanesTest : public ::testing::TestWithParam<int> {};

TEST_P(GZLLinearPredictorsLanesTest, EachRowSummedInColumnOrder) {
    const int lanes = GetParam();
    if (UsableLanes(lanes) != lanes)
        GTEST_SKIP() << "the processor runs no " << lanes << "-lane road";
    CheckEveryShape(lanes);
}

INSTANTIATE_TEST_SUITE_P(LaneCounts, GZLLinearPredictorsLanesTest, ::testing::Values(1, 2, 4, 8));

TEST(GZLLinearPredictorsTest, NoRowsWritesNothing) {
    const double x[3] = {1.0, 2.0, 3.0};
    const double beta[3] = {0.5, 0.25, 0.125};
    const double offset = 0.0;
    double eta[1] = {-7.0};
    LinearPredictors(x, 3, 0, beta, &offset, 0, eta);
    EXPECT_EQ(eta[0], -7.0);
}

} // namespace gzl_linear_predictors_test
