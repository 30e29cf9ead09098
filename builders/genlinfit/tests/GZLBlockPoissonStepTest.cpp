// The Poisson log form's row step in lanes: for every plain row the kernel term, gradient factor
// and information weight of the row-by-row forms bit for bit, on eight, four and two lanes, with the
// response and weights read per row or once; rows at the link's limits, with a tiny mean, a zero
// weight or a missing or undefined linear predictor are handed back to the row-by-row road.

#include "../src/lanes/GZLLanes.h"

#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace gzl_block_poisson_step_test {

using GZLM_NAMESPACE_800::GZLInline::BlockExp;
using GZLM_NAMESPACE_800::GZLInline::BlockPoissonLogStep;
using GZLM_NAMESPACE_800::GZLInline::BlockPoissonLogStepInLanes;
using GZLM_NAMESPACE_800::GZLInline::UsableLanes;

struct Rows {
    std::vector<double> eta, e, y, f, w;
};

Rows MakeRows() {
    Rows r;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double missing = AkCommon_820::AkMV::Missing();
    r.eta = {0.0, -708.0, 709.0, -708.5, 709.5, nan, missing, -230.0, -231.0, 1.5, -3.25, 700.0, -0.0, 2.0, 12.0,
             -45.0, 0.125};
    r.y = {0.0, 0.0, 3.0, 1.0, 2.0, 1.0, 0.0, 0.0, 4.0, 7.0, 0.0, 1e6, 1.0, 2.0, 150000.0, 1.0, 3.0};
    r.f = {1.0, 2.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 3.0, 0.0, 1.0, 0.5, 1.0, 1e-300, 1.0, 2.0};
    r.w = {1.0, 1.0, 0.25, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 2.0, 1.0, 1.0, 1.0, 0.0, 1.0, 1e300, 1.0};
    for (int i = 0; i < 23; ++i) {
        r.eta.push_back(-20.0 + 1.7 * i);
        r.y.push_back(static_cast<double>(i % 5));
        r.f.push_back(1.0 + (i % 3));
        r.w.push_back(0.5 * (1 + i % 2));
    }
    r.e.resize(r.eta.size());
    // The exponential the pass hands the step: BlockExp clamps the arguments outside the range.
    BlockExp(r.eta.data(), r.e.data(), static_cast<int>(r.eta.size()));
    return r;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The row-by-row forms: the kernel term of IncrKernelLogLink, the gradient factor of
// IncrementPacked and the weight of PackedRowWeight with v = mu, g1 = 1 / mu.
void RowByRow(double eta, double mu, double y, double f, double w, double phiK, double phiG, double phiH,
              bool& plain, double& term, double& factor, double& weight) {
    const double c = f * w / phiK;
    plain = eta >= -708.0 && eta <= 709.0 && mu >= 1e-100 && c != 0.0;
    term = y == 0.0 ? -c * mu : c * (y * eta - mu);
    const double v = mu;
    const double g1 = 1.0 / mu;
    factor = f * w * (y - mu) / (v * g1 * phiG);
    weight = f * w / (phiH * v * g1 * g1);
}

// The road the pass takes, or with lanes > 0 the one of that many lanes.
constexpr int kPassRoad = 0;

void CheckRoad(int lanes, const Rows& r, int n, std::size_t weightStride, double phiK, double phiG, double phiH) {
    std::vector<double> term(n), factor(n), weight(n);
    std::vector<long long> plain(n, 7);
    if (lanes == kPassRoad)
        BlockPoissonLogStep(r.eta.data(), r.e.data(), r.y.data(), 1, r.f.data(), weightStride, r.w.data(),
                            weightStride, n, phiK, phiG, phiH, term.data(), factor.data(), weight.data(),
                            plain.data());
    else
        BlockPoissonLogStepInLanes(lanes, r.eta.data(), r.e.data(), r.y.data(), 1, r.f.data(), weightStride,
                                   r.w.data(), weightStride, n, phiK, phiG, phiH, term.data(), factor.data(),
                                   weight.data(), plain.data());
    for (int t = 0; t < n; ++t) {
        const std::size_t at = static_cast<std::size_t>(t);
        bool expectPlain;
        double expectTerm, expectFactor, expectWeight;
        RowByRow(r.eta[at], r.e[at], r.y[at], r.f[at * weightStride], r.w[at * weightStride], phiK, phiG, phiH,
                 expectPlain, expectTerm, expectFactor, expectWeight);
        ASSERT_EQ(plain[at] != 0, expectPlain) << "row " << t << " of " << n;
        if (!expectPlain)
            continue;
        EXPECT_TRUE(SameBits(term[at], expectTerm)) << "row " << t << ": " << term[at] << " vs " << expectTerm;
        EXPECT_TRUE(SameBits(factor[at], expectFactor)) << "row " << t << ": " << factor[at] << " vs "
                                                        << expectFactor;
        EXPECT_TRUE(SameBits(weight[at], expectWeight)) << "row " << t << ": " << weight[at] << " vs "
                                                        << expectWeight;
    }
}

TEST(GZLBlockPoissonStepTest, PlainRowsGiveTheRowByRowBits) {
    const Rows r = MakeRows();
    const int all = static_cast<int>(r.eta.size());
    // Every count of rows from 1 leaves 0 to 7 rows for the lanes' tail.
    for (int n = 1; n <= all; ++n) {
        for (std::size_t stride : {std::size_t{1}, std::size_t{0}}) {
            CheckRoad(kPassRoad, r, n, stride, 1.0, 1.0, 1.0);
            CheckRoad(2, r, n, stride, 1.0, 1.0, 1.0);
        }
    }
    CheckRoad(kPassRoad, r, all, 1, 0.7, 1.3, 2.5);
    CheckRoad(2, r, all, 1, 0.7, 1.3, 2.5);
}

// Each lane count the processor runs (the scalar road, two, four with AVX2, eight everywhere)
// gives the row-by-row bits for every count of rows.
class GZLBlockPoissonStepLanesTest : public ::testing::TestWithParam<int> {};

TEST_P(GZLBlockPoissonStepLanesTest, PlainRowsGiveTheRowByRowBits) {
    const int lanes = GetParam();
    if (UsableLanes(lanes) != lanes)
        GTEST_SKIP() << "the processor runs no " << lanes << "-lane road";
    const Rows r = MakeRows();
    const int all = static_cast<int>(r.eta.size());
    for (int n = 1; n <= all; ++n)
        for (std::size_t stride : {std::size_t{1}, std::size_t{0}})
            CheckRoad(lanes, r, n, stride, 1.0, 1.0, 1.0);
    CheckRoad(lanes, r, all, 1, 0.7, 1.3, 2.5);
}

// Weights kept once (both strides 0): every row shares f w and f w / phiKernel, worked out once;
// a product that is 0, or underflows to 0 after the division, leaves every row off the plain road.
TEST_P(GZLBlockPoissonStepLanesTest, WeightsKeptOnceGiveTheRowByRowBits) {
    const int lanes = GetParam();
    if (UsableLanes(lanes) != lanes)
        GTEST_SKIP() << "the processor runs no " << lanes << "-lane road";
    struct Weights {
        double f, w, phiK;
    };
    const Weights cases[] = {{3.0, 0.25, 0.7}, {0.0, 1.0, 1.0}, {2.0, 0.0, 1.0}, {1e-300, 1e-20, 1e10},
                             {1e300, 1e10, 1e-300}, {0.5, 4.0, 3.0}};
    Rows r = MakeRows();
    const int all = static_cast<int>(r.eta.size());
    for (const Weights& c : cases) {
        r.f[0] = c.f;
        r.w[0] = c.w;
        for (int n = 1; n <= all; ++n) {
            CheckRoad(lanes, r, n, 0, c.phiK, 1.3, 2.5);
            CheckRoad(kPassRoad, r, n, 0, c.phiK, 0.9, 1.1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LaneCounts, GZLBlockPoissonStepLanesTest, ::testing::Values(1, 2, 4, 8));

TEST(GZLBlockPoissonStepTest, RowsOffThePlainRoadAreMarked) {
    const Rows r = MakeRows();
    const int n = static_cast<int>(r.eta.size());
    std::vector<double> term(n), factor(n), weight(n);
    std::vector<long long> plain(n);
    BlockPoissonLogStep(r.eta.data(), r.e.data(), r.y.data(), 1, r.f.data(), 1, r.w.data(), 1, n, 1.0, 1.0, 1.0,
                        term.data(), factor.data(), weight.data(), plain.data());
    // 709 is inside; beyond the range, a NaN or missing eta, a mean below 1e-100 (eta -708, -231)
    // and a zero frequency or scale weight are not.
    const bool expected[] = {true, false, true, false, false, false, false, true, false, true, false, true, true,
                             false, true, true, true};
    for (std::size_t t = 0; t < sizeof expected / sizeof expected[0]; ++t)
        EXPECT_EQ(plain[t] != 0, expected[t]) << "row " << t;
}

} // namespace gzl_block_poisson_step_test
