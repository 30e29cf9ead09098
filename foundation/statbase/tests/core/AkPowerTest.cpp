/*
 * Checks the guarded arithmetic of AkPower, where results outside the double range turn into a
 * status or a missing value instead of infinity or NaN. Exponent and Power return a status code
 * and write the result through their last argument, while Multiply returns the value itself and
 * has only the missing value to signal overflow. The remaining tests cover the relative comparison
 * and the recognition of exponents of the form 1/n, the odd ones being those for which a negative
 * base has a real root.
 */
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ak_power_test {

using namespace ReVero_820;
using AkCommon_820::AkMV;

// The missing value is a finite double, not a NaN, so EXPECT_EQ can compare against it.
const double kMissing = AkMV::Missing();

TEST(AkPower, Constants) {
    EXPECT_EQ(AkPower::gMachineMaxExp, 709.0);
    EXPECT_EQ(AkPower::gMachineMinExp, -708.39);
    EXPECT_EQ(AkPower::gMachineMaxInt, 2147483647);
    EXPECT_EQ(AkPower::gMachineEpsilon, std::ldexp(1.0, -52));
}

TEST(AkPower, Exponent) {
    // Starting from -1, which no exponential can give, shows that the call really wrote its
    // result.
    double out = -1.0;
    EXPECT_EQ(AkPower::Exponent(0.0, out), 0);
    EXPECT_EQ(out, 1.0);
    // Below the lower limit the status is 1 and the result is exactly 0.
    EXPECT_EQ(AkPower::Exponent(-709.0, out), 1);
    EXPECT_EQ(out, 0.0);
    // The limits themselves are taken.
    EXPECT_EQ(AkPower::Exponent(-708.39, out), 0);
    EXPECT_GT(out, 0.0);
    EXPECT_EQ(AkPower::Exponent(709.0, out), 0);
    EXPECT_EQ(out, std::exp(709.0));
    // exp(709.5) would still fit in a double; the status 2 comes from the limit 709, not from an
    // actual overflow.
    EXPECT_EQ(AkPower::Exponent(709.5, out), 2);
    EXPECT_EQ(out, kMissing);
}

TEST(AkPower, PowerStatusTable) {
    struct Row {
        double base, e;
        int status;
        double out;  // expected value (relative 1e-15), or the missing value
    };
    // As the rows show, 0 is success, 1 underflow to zero, 2 and 3 overflow of a positive and a
    // negative result, 4 a negative base with an exponent that is not accepted, 5 a negative base
    // to the power 0, 6 zero to a negative power and 7 zero to the power 0. Statuses 1, 5 and 7
    // still deliver a usable number, while 2, 3, 4 and 6 give the missing value.
    const Row rows[] = {
        {2.0, 10.0, 0, 1024.0},
        {9.0, 0.5, 0, 3.0},
        {5.0, 0.0, 0, 1.0},
        {0.0, 3.0, 0, 0.0},
        {0.0, 0.0, 7, 1.0},
        {0.0, -1.0, 6, kMissing},
        {-3.0, 0.0, 5, 1.0},
        {-2.0, 3.0, 0, -8.0},
        {-2.0, 2.0, 0, 4.0},
        {-2.0, -3.0, 0, -0.125},
        {-8.0, 1.0 / 3.0, 0, -2.0},   // odd root
        {-32.0, 0.2, 0, -2.0},        // 1/5
        {-8.0, 0.5, 4, kMissing},     // even root
        {-8.0, 2.5, 4, kMissing},
        {-2.0, 3e9, 4, kMissing},     // whole but beyond the integer range
        {-10.0, 400.0, 2, kMissing},  // positive result overflows
        {-10.0, 401.0, 3, kMissing},  // negative result overflows
        {10.0, 400.0, 2, kMissing},
        {10.0, -400.0, 1, 0.0},
    };
    for (const Row& r : rows) {
        double out = 123.0;
        EXPECT_EQ(AkPower::Power(r.base, r.e, out), r.status) << r.base << "^" << r.e;
        // Zero and missing need an exact match: a relative tolerance is 0 for the first, and for
        // the second, with its magnitude near 1.8e308, it would accept a huge range.
        if (AkMV::IsMissing(r.out) || r.out == 0.0)
            EXPECT_EQ(out, r.out) << r.base << "^" << r.e;
        else
            EXPECT_NEAR(out, r.out, std::fabs(r.out) * 1e-15) << r.base << "^" << r.e;
    }
}

TEST(AkPower, NegativeBaseUnderflowKeepsItsSign) {
    double out = 0.0;
    // The exponent -401 is odd, so the tiny result is negative and underflows to -0.0. Since -0.0
    // == 0.0 holds, only the sign bit tells them apart.
    EXPECT_EQ(AkPower::Power(-10.0, -401.0, out), 1);
    EXPECT_EQ(out, 0.0);
    EXPECT_TRUE(std::signbit(out));
}

TEST(AkPower, NegativeBaseOverflowWithNegativeExponentStaysMissing) {
    // (-1e-300)^-3 overflows. Negating the missing value would give the largest finite
    // double, a plausible-looking wrong answer; the result stays missing with status 2.
    double out = 0.0;
    EXPECT_EQ(AkPower::Power(-1e-300, -3.0, out), 2);
    EXPECT_EQ(out, kMissing);
    // The base is the smallest subnormal double; its reciprocal is about -2e323, beyond the
    // largest double of about 1.8e308.
    EXPECT_EQ(AkPower::Power(-5e-324, -1.0, out), 2);
    EXPECT_EQ(out, kMissing);
}

TEST(AkPower, Multiply) {
    // A zero factor on either side gives exactly 0, even beside a negative one.
    EXPECT_EQ(AkPower::Multiply(0.0, 5.0), 0.0);
    EXPECT_EQ(AkPower::Multiply(-5.0, 0.0), 0.0);
    // The product may differ from 12 in the last bits, hence the relative tolerance in all four
    // sign combinations.
    EXPECT_NEAR(AkPower::Multiply(3.0, 4.0), 12.0, 12.0 * 1e-15);
    EXPECT_NEAR(AkPower::Multiply(-3.0, 4.0), -12.0, 12.0 * 1e-15);
    EXPECT_NEAR(AkPower::Multiply(3.0, -4.0), -12.0, 12.0 * 1e-15);
    EXPECT_NEAR(AkPower::Multiply(-3.0, -4.0), 12.0, 12.0 * 1e-15);
    EXPECT_EQ(AkPower::Multiply(1e200, 1e200), kMissing);
    // Missing is the most negative finite double, so applying the product's sign to it would turn
    // it into the largest positive one.
    EXPECT_EQ(AkPower::Multiply(1e200, -1e200), kMissing);  // not negated
    EXPECT_EQ(AkPower::Multiply(1e-200, 1e-200), 0.0);
    // The true product, -1e-400, is too small for a double and comes back as zero.
    EXPECT_EQ(AkPower::Multiply(-1e-200, 1e-200), 0.0);
}

TEST(AkPower, AlmostEqual) {
    const double eps = std::ldexp(1.0, -52);
    EXPECT_TRUE(AkPower::AlmostEqual(0.0, 0.0, 1.0));
    // Zero equals only zero: no factor makes a relative tolerance reach from 0 to 1e-300.
    EXPECT_FALSE(AkPower::AlmostEqual(0.0, 1e-300, 1000.0));
    EXPECT_FALSE(AkPower::AlmostEqual(1e-300, 0.0, 1000.0));
    EXPECT_TRUE(AkPower::AlmostEqual(1.0, 1.0 + eps, 1.0));
    // The last argument scales the tolerance in units of epsilon: a gap of 4 epsilon fails with
    // factor 1 and passes with factor 4.
    EXPECT_FALSE(AkPower::AlmostEqual(1.0, 1.0 + 4.0 * eps, 1.0));
    EXPECT_TRUE(AkPower::AlmostEqual(1.0, 1.0 + 4.0 * eps, 4.0));
    EXPECT_TRUE(AkPower::AlmostEqual(-2.0, -2.0 * (1.0 + 2.0 * eps), 3.0));
    // With factor 1e30 the tolerance is about 2e14, far more than the relative gap, so the signs
    // alone decide.
    EXPECT_FALSE(AkPower::AlmostEqual(1e-20, -1e-20, 1e30));  // opposite signs never
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(AkPower::AlmostEqual(nan, nan, 1e30));
    EXPECT_FALSE(AkPower::AlmostEqual(1.0, nan, 1e30));
}

TEST(AkPower, OneOverOddOrEvenInteger) {
    // The test looks at the reciprocal, here 3; for 0.4 it is 2.5, neither odd nor even, and 0.0
    // has none.
    EXPECT_TRUE(AkPower::IsOneOverOddInteger(1.0 / 3.0, 32.0));
    EXPECT_TRUE(AkPower::IsOneOverOddInteger(-1.0 / 7.0, 32.0));
    EXPECT_TRUE(AkPower::IsOneOverOddInteger(1.0, 32.0));
    EXPECT_FALSE(AkPower::IsOneOverOddInteger(0.25, 32.0));
    EXPECT_FALSE(AkPower::IsOneOverOddInteger(0.4, 32.0));
    EXPECT_FALSE(AkPower::IsOneOverOddInteger(0.0, 32.0));
    // The reciprocal 4294967297 is 2^32 + 1, odd but too large for an int, so it is rejected.
    EXPECT_FALSE(AkPower::IsOneOverOddInteger(1.0 / 4294967297.0, 32.0));  // beyond the integer range
    EXPECT_TRUE(AkPower::IsOneOverEvenInteger(0.25, 32.0));
    EXPECT_TRUE(AkPower::IsOneOverEvenInteger(0.5, 32.0));
    EXPECT_FALSE(AkPower::IsOneOverEvenInteger(1.0 / 3.0, 32.0));
    EXPECT_FALSE(AkPower::IsOneOverEvenInteger(0.0, 32.0));
}

}  // namespace ak_power_test
