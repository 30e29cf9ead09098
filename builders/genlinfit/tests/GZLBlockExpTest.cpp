// The exponential of the packed iteration pass: within 2.3e-16 relative of std::exp over the
// range the log and logit links use, at its ends and around the reduction's boundaries, and the
// same bit for bit whichever lanes the processor gives it.

#include "../src/lanes/GZLLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace gzl_block_exp_test {

using GZLM_NAMESPACE_800::GZLInline::BlockExpInLanes;
using GZLM_NAMESPACE_800::GZLInline::UsableLanes;

std::vector<double> Arguments() {
    std::mt19937_64 rng(5u);
    std::uniform_real_distribution<double> wide(-708.0, 709.0);
    std::uniform_real_distribution<double> narrow(-40.0, 40.0);
    std::vector<double> x = {-708.0, 709.0, 0.0, -0.0, 1e-300, -1e-300, 1e-17, 1.0, -1.0, 708.999, -707.999,
                             0.34657359027997264, -0.34657359027997264, 0.34657359027997270, 0.6931471805599453,
                             -0.6931471805599453, 700.0 * 0.6931471805599453, -700.0 * 0.6931471805599453};
    for (int i = 0; i < 200000; ++i)
        x.push_back(i % 2 == 0 ? wide(rng) : narrow(rng));
    // An odd count leaves a value for the end of each road.
    x.push_back(3.25);
    return x;
}

TEST(GZLBlockExpTest, WithinTwoUnitsOfStdExp) {
    const std::vector<double> x = Arguments();
    std::vector<double> y(x.size());
    GZLM_NAMESPACE_800::GZLInline::BlockExp(x.data(), y.data(), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double expected = std::exp(x[i]);
        ASSERT_NEAR(y[i], expected, 2.3e-16 * expected) << "x = " << x[i];
    }
}

TEST(GZLBlockExpTest, SameOnEveryRoad) {
    const std::vector<double> x = Arguments();
    std::vector<double> wide(x.size()), scalar(x.size());
    GZLM_NAMESPACE_800::GZLInline::BlockExp(x.data(), wide.data(), static_cast<int>(x.size()));
    BlockExpInLanes(1, x.data(), scalar.data(), static_cast<int>(x.size()));
    // One at a time (the end of each road) gives what the lanes give.
    for (std::size_t i = 0; i < 64; ++i) {
        double one = 0.0;
        GZLM_NAMESPACE_800::GZLInline::BlockExp(&x[i], &one, 1);
        EXPECT_EQ(std::memcmp(&one, &wide[i], sizeof one), 0) << "x = " << x[i];
    }
    EXPECT_EQ(std::memcmp(wide.data(), scalar.data(), wide.size() * sizeof(double)), 0);
}

// Each lane count the processor runs (eight everywhere, in its registers with AVX-512F; four with
// AVX2; two) gives the bits of the scalar road, over the long run of arguments and over short runs that leave
// every number of values for the end of the road.
class GZLBlockExpLanesTest : public ::testing::TestWithParam<int> {};

TEST_P(GZLBlockExpLanesTest, SameBitsAsScalarRoad) {
    const int lanes = GetParam();
    if (UsableLanes(lanes) != lanes)
        GTEST_SKIP() << "the processor runs no " << lanes << "-lane road";
    const std::vector<double> x = Arguments();
    const int n = static_cast<int>(x.size());
    std::vector<double> got(x.size()), pairs(x.size());
    BlockExpInLanes(lanes, x.data(), got.data(), n);
    BlockExpInLanes(1, x.data(), pairs.data(), n);
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_EQ(std::memcmp(&got[i], &pairs[i], sizeof(double)), 0) << "x = " << x[i];
        const double expected = std::exp(x[i]);
        ASSERT_NEAR(got[i], expected, 2.3e-16 * expected) << "x = " << x[i];
    }
    for (int count = 1; count <= 2 * lanes + 1; ++count) {
        std::vector<double> shortRun(static_cast<std::size_t>(count));
        BlockExpInLanes(lanes, x.data() + 5, shortRun.data(), count);
        EXPECT_EQ(std::memcmp(shortRun.data(), pairs.data() + 5, shortRun.size() * sizeof(double)), 0)
            << count << " values";
    }
}

INSTANTIATE_TEST_SUITE_P(LaneCounts, GZLBlockExpLanesTest, ::testing::Values(2, 4, 8));

} // namespace gzl_block_exp_test
