// The arithmetic of a continuous target's Target: bounds first, then factor and constant, then
// the cast; a missing value stays missing. Expected values worked by hand.
#include "pmmlcore/TargetRescale.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

namespace target_rescale_core_test {

using AkVelmoraScore_820::NumericValue;
using AkVelmoraScore_820::TargetRescale;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TargetRescaleArithmetic, BoundsThenRescaleThenCast) {
    struct Case {
        TargetRescale rescale;
        double x;
        double expected;
    };
    const Case cases[] = {
        {TargetRescale(), 2.5, 2.5},
        {TargetRescale(2.0, 5.0, -kInf, kInf, TargetRescale::kCastNone), 3.0, 11.0},
        // Held to 4 first: 4 * 2 + 1 = 9 (not 13 held to 4).
        {TargetRescale(2.0, 1.0, 0.0, 4.0, TargetRescale::kCastNone), 6.0, 9.0},
        {TargetRescale(2.0, 1.0, 0.0, 4.0, TargetRescale::kCastNone), -3.0, 1.0},
        {TargetRescale(1.0, 0.0, -kInf, kInf, TargetRescale::kCastRound), 2.5, 3.0},    // halves away from 0
        {TargetRescale(1.0, 0.0, -kInf, kInf, TargetRescale::kCastRound), -2.5, -3.0},
        {TargetRescale(1.0, 0.0, -kInf, kInf, TargetRescale::kCastCeiling), -1.2, -1.0},
        {TargetRescale(1.0, 0.0, -kInf, kInf, TargetRescale::kCastFloor), -1.2, -2.0},
        {TargetRescale(-0.5, 0.0, -kInf, kInf, TargetRescale::kCastFloor), 3.0, -2.0},  // -1.5 down to -2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.rescale.Apply(c.x), c.expected);
    }
}

TEST(TargetRescaleArithmetic, MissingStaysMissingAndIdentityIsKnown) {
    const TargetRescale rescale(2.0, 5.0, 0.0, 10.0, TargetRescale::kCastRound);
    EXPECT_FALSE(rescale.IsIdentity());
    EXPECT_EQ(rescale.Apply(NumericValue::gSysmisValue), NumericValue::gSysmisValue);
    EXPECT_TRUE(std::isnan(rescale.Apply(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(TargetRescale().IsIdentity());
    EXPECT_TRUE(TargetRescale(1.0, 0.0, -kInf, kInf, TargetRescale::kCastNone).IsIdentity());
}

TEST(TargetRescaleArithmetic, TextsAreReadOrRefused) {
    const TargetRescale read = TargetRescale::FromTexts("0.5", "-1", "", "8", "ceiling");
    EXPECT_EQ(read.Apply(9.0), 3.0);   // 8 * 0.5 - 1
    EXPECT_EQ(read.Apply(2.2), 1.0);   // 0.1 up to 1
    EXPECT_TRUE(TargetRescale::FromTexts("", "", "", "", "").IsIdentity());
    for (const auto& [factor, cast, code] : {std::make_tuple("x", "", 260151), std::make_tuple("1", "truncate", 260153)}) {
        int thrown = 0;
        try {
            (void)TargetRescale::FromTexts(factor, "", "", "", cast);
        } catch (const AkVelmoraScore_820::VlmException& error) {
            thrown = error.GetErrorCode();
        }
        EXPECT_EQ(thrown, code) << factor << " " << cast;
    }
}

} // namespace target_rescale_core_test
