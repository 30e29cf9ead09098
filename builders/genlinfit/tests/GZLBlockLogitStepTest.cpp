// The binomial logit form's row step in lanes: for every plain row the mean, the kernel term (its
// coefficient times std::log of the fitted probability of the observed outcome), the gradient
// factor and the information weight that the row-by-row step's own objects give, bit for bit, on
// four lanes and on two, with the weights read per row or once; rows at or near the link's limits
// (a variance below 1e-100, a mean rounded to 0 or 1) or with a missing or undefined linear
// predictor are handed back to the row-by-row road. The event indicators of a block's stored
// values 0 and 1, chosen in lanes, are the settings' answers.

#include "../src/lanes/GZLLanes.h"
#include "../src/GZLInlineForms.h"

#include "genlinfit/GZLGradientVector.h"
#include "genlinfit/GZLHessianMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "../src/GZLEventIndicator.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace gzl_block_logit_step_test {

using AkCommon_820::AkMV;
using GZLM_NAMESPACE_800::GZLGradientVector;
using GZLM_NAMESPACE_800::GZLHessianMatrix;
using GZLM_NAMESPACE_800::GZLLogLikeBinomial;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::GZLInline::BlockEventIndicators;
using GZLM_NAMESPACE_800::GZLInline::BlockExp;
using GZLM_NAMESPACE_800::GZLInline::BlockLogitStep;
using GZLM_NAMESPACE_800::GZLInline::BlockLogitStepInLanes;

struct Rows {
    std::vector<double> eta, e, y, f, w;
};

Rows MakeRows() {
    Rows r;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double missing = AkMV::Missing();
    // 36 keeps a mean below 1, 37 and 38 round it to 1; e^-230 is a variance just above 1e-100,
    // e^-231 one below it.
    r.eta = {0.0,    -708.0, 709.0, -708.5, 709.5, nan,  missing, -230.0, -231.0, 1.5,  -3.25,
             36.0,   37.0,   38.0,  -36.0,  -0.0,  2.0,  12.0,    -45.0,  0.125, -20.0, 700.0};
    r.y = {0.0, 1.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0,
           0.0, 1.0, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 1.0};
    r.f = {1.0, 2.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 3.0, 0.0,
           1.0, 0.5, 1.0, 1e-300, 1.0, 2.0, 1.0, 1.0, 2.0, 1.0, 1.0};
    r.w = {1.0, 1.0, 0.25, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 2.0, 1.0,
           1.0, 1.0, 0.0, 1.0, 1e300, 1.0, 3.0, 1.0, 1.0, 0.5, 1.0};
    for (int i = 0; i < 23; ++i) {
        r.eta.push_back(-18.0 + 1.6 * i);
        r.y.push_back(static_cast<double>(i % 2));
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

GZLSettings LogitSettings() {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_TRUE(s.SetDependentRefCateg(0));
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    return s;
}

struct Expected {
    bool plain;
    double mu, term, gradient, weight;
};

// The row-by-row step: the inline logit mean and link forms, then the kernel, gradient and
// information objects the pass adds the row to (the gradient of a one-column row of value 1 is
// the row's factor added to 0).
Expected RowByRow(const GZLSettings& s, double eta, double e, double y, double f, double w, double phiK, double phiG,
                  double phiH, bool fisher) {
    Expected out{};
    double mu = 0.0;
    if (!GZLM_NAMESPACE_800::GZLInline::LogitMeanFrom(eta, e, mu))
        return out;
    const double v = (1.0 - mu) * mu;
    out.plain = eta >= -708.0 && eta <= 709.0 && v >= 1e-100;
    if (!out.plain)
        return out;
    out.mu = mu;
    const double d = 1.0 / v;
    const double d2 = (2.0 * mu - 1.0) / v / v;
    GZLLogLikeBinomial kernel;
    kernel.Initialize(phiK);
    out.term = kernel.IncrKernel(y, mu, f, w, AkMV::Missing(), AkMV::Missing());
    GZLGradientVector gradient(1, s, nullptr);
    gradient.Initialize(phiG);
    const double one = 1.0;
    EXPECT_TRUE(gradient.IncrementPacked(&one, 1, y, f, w, mu, v, d));
    out.gradient = gradient.GetValueWithoutScalePart()[0];
    GZLHessianMatrix information(1, s, nullptr, false);
    information.Initialize(phiH, fisher);
    EXPECT_TRUE(information.PackedRowWeight(&one, 1, y, f, w, mu, v, 1.0 - 2.0 * mu, d, d2, out.weight));
    return out;
}

// The step in `lanes` lanes, or (lanes 0) on the pass's own road.
void CheckRoad(int lanes, const Rows& r, int n, std::size_t weightStride, double phiK, double phiG, double phiH,
               bool fisher) {
    const GZLSettings s = LogitSettings();
    std::vector<double> mu(n), observed(n), coef(n), factor(n), weight(n);
    std::vector<long long> plain(n, 7);
    if (lanes == 0) {
        BlockLogitStep(r.eta.data(), r.e.data(), r.y.data(), r.f.data(), weightStride, r.w.data(), weightStride, n,
                       phiK, phiG, phiH, mu.data(), observed.data(), coef.data(), factor.data(), weight.data(),
                       plain.data());
    } else {
        BlockLogitStepInLanes(lanes, r.eta.data(), r.e.data(), r.y.data(), r.f.data(), weightStride, r.w.data(),
                              weightStride, n, phiK, phiG, phiH, mu.data(), observed.data(), coef.data(),
                              factor.data(), weight.data(), plain.data());
    }
    for (int t = 0; t < n; ++t) {
        const std::size_t at = static_cast<std::size_t>(t);
        const Expected x = RowByRow(s, r.eta[at], r.e[at], r.y[at], r.f[at * weightStride], r.w[at * weightStride],
                                    phiK, phiG, phiH, fisher);
        ASSERT_EQ(plain[at] != 0, x.plain) << "row " << t << " of " << n;
        if (!x.plain)
            continue;
        // The pass adds the term to the running kernel (0 for a lone row, which makes -0 +0).
        const double term = 0.0 + coef[at] * std::log(observed[at]);
        EXPECT_TRUE(SameBits(mu[at], x.mu)) << "row " << t << ": " << mu[at] << " vs " << x.mu;
        EXPECT_TRUE(SameBits(term, x.term)) << "row " << t << ": " << term << " vs " << x.term;
        EXPECT_TRUE(SameBits(0.0 + factor[at], x.gradient)) << "row " << t << ": " << factor[at] << " vs "
                                                            << x.gradient;
        EXPECT_TRUE(SameBits(weight[at], x.weight)) << "row " << t << ": " << weight[at] << " vs " << x.weight;
    }
}

TEST(GZLBlockLogitStepTest, PlainRowsGiveTheRowByRowBits) {
    const Rows r = MakeRows();
    const int all = static_cast<int>(r.eta.size());
    // Every count of rows from 1 leaves 0 to 7 rows for the lanes' tail; the scalar road and each
    // lane count (four, where the processor lacks AVX2, takes two).
    for (int lanes : {0, 1, 2, 4, 8}) {
        SCOPED_TRACE(lanes == 0 ? std::string("the pass's road") : std::to_string(lanes) + " lanes");
        for (int n = 1; n <= all; ++n) {
            for (std::size_t stride : {std::size_t{1}, std::size_t{0}})
                CheckRoad(lanes, r, n, stride, 1.0, 1.0, 1.0, true);
        }
        for (bool fisher : {true, false})
            CheckRoad(lanes, r, all, 1, 0.7, 1.3, 2.5, fisher);
    }
}

TEST(GZLBlockLogitStepTest, RowsOffThePlainRoadAreMarked) {
    const Rows r = MakeRows();
    const int n = static_cast<int>(r.eta.size());
    std::vector<double> mu(n), observed(n), coef(n), factor(n), weight(n);
    std::vector<long long> plain(n);
    BlockLogitStep(r.eta.data(), r.e.data(), r.y.data(), r.f.data(), 1, r.w.data(), 1, n, 1.0, 1.0, 1.0, mu.data(),
                   observed.data(), coef.data(), factor.data(), weight.data(), plain.data());
    // -708 and 709 lie inside the range but their means are 0 and 1; beyond it, a NaN or missing
    // eta, a variance below 1e-100 (eta -231) and a mean rounded to 1 (eta 37, 38) are not plain.
    // Zero or extreme weights are.
    const bool expected[] = {true, false, false, false, false, false, false, true, false, true, true,
                             true, false, false, true,  true,  true,  true,  true,  true,  true, false};
    for (std::size_t t = 0; t < sizeof expected / sizeof expected[0]; ++t)
        EXPECT_EQ(plain[t] != 0, expected[t]) << "row " << t << " eta " << r.eta[t];
}

// The event indicators of a block's stored values for the usual codes: the settings' answer for
// 1 where a value has the bits of 1, the answer for 0 elsewhere, and whether every value has the
// bits of 0 or of 1; with either reference category, values one after another (lanes and their
// tails: every count of rows up to 19) or apart (stride 3) or one for every row (stride 0), and
// each other value (-0, numbers next to 0 and 1, NaN, the missing value) at every position.
TEST(GZLBlockLogitStepTest, EventIndicatorsOfZeroAndOne) {
    const double others[] = {-0.0,
                             std::numeric_limits<double>::denorm_min(),
                             std::nextafter(1.0, 0.0),
                             std::nextafter(1.0, 2.0),
                             0.5,
                             2.0,
                             -1.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             AkMV::Missing()};
    for (int reference : {0, 1}) {
        GZLSettings s = LogitSettings();
        ASSERT_TRUE(s.SetDependentRefCateg(reference));
        const GZLM_NAMESPACE_800::GZLEventIndicator indicator(s);
        const double ofZero = indicator(0.0), ofOne = indicator(1.0);
        ASSERT_NE(ofZero, ofOne);
        for (std::size_t stride : {std::size_t{1}, std::size_t{3}, std::size_t{0}}) {
            for (int n = 1; n <= 19; ++n) {
                SCOPED_TRACE("reference " + std::to_string(reference) + ", stride " + std::to_string(stride) +
                             ", " + std::to_string(n) + " rows");
                std::vector<double> y(static_cast<std::size_t>(n) * 3 + 1);
                for (std::size_t i = 0; i < y.size(); ++i)
                    y[i] = (i * 7 + i / 3) % 5 < 2 ? 1.0 : 0.0;
                const auto check = [&](int other) {
                    std::vector<double> event(static_cast<std::size_t>(n), 7.0);
                    const bool all = BlockEventIndicators(y.data(), stride, n, ofZero, ofOne, event.data());
                    EXPECT_EQ(all, other < 0) << "other value at row " << other;
                    for (int t = 0; t < n; ++t) {
                        const double value = y[static_cast<std::size_t>(t) * stride];
                        const double want = value == 1.0 && !std::signbit(value) ? ofOne : ofZero;
                        if ((value == 0.0 && !std::signbit(value)) || value == 1.0) {
                            EXPECT_EQ(event[static_cast<std::size_t>(t)], indicator(value)) << "row " << t;
                        }
                        EXPECT_EQ(event[static_cast<std::size_t>(t)], want) << "row " << t;
                    }
                };
                check(-1);
                const int rowsRead = stride == 0 ? 1 : n;
                for (int at = 0; at < rowsRead; ++at) {
                    for (const double value : others) {
                        const std::size_t i = static_cast<std::size_t>(at) * stride;
                        const double kept = y[i];
                        y[i] = value;
                        check(at);
                        y[i] = kept;
                    }
                }
            }
        }
    }
}

} // namespace gzl_block_logit_step_test
