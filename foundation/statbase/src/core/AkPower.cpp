/*
 * Computes powers and products through logarithms and one guarded exp, so range errors come back
 * with a substitute result: 0 for underflow, the missing value for overflow. Power sorts out zero
 * and negative bases before taking a logarithm, which needs a positive argument.
 * IsOneOverOddInteger decides which fractional exponents a negative base may have.
 */
#include "statbase/core/AkPower.h"

#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"

#include <cmath>

namespace ReVero_820 {

using AkCommon_820::AkMV;
namespace AkStatusCodes = AkCommon_820::AkStatusCodes;

// exp(709) is about 8.2e307, still finite, and exp(-708.39) is still a normal double.
const double AkPower::gMachineMaxExp = 709.0;
const double AkPower::gMachineMinExp = -708.39;
const int AkPower::gMachineMaxInt = 2147483647;
const double AkPower::gMachineEpsilon = 2.220446049250313e-16;

// A NaN fails both range tests and comes out as NaN with status 0.
int AkPower::Exponent(double x, double& out) {
    if (x < gMachineMinExp) {
        out = 0.0;
        return AkStatusCodes::kPowerUnderflow;
    }
    if (x > gMachineMaxExp) {
        out = AkMV::Missing();
        return AkStatusCodes::kPowerOverflow;
    }
    out = std::exp(x);
    return 0;
}

int AkPower::Power(double base, double e, double& out) {
    // Stays missing for zero to a negative power and for a negative base with an unsupported
    // exponent.
    out = AkMV::Missing();
    if (base == 0.0) {
        if (e == 0.0) {
            out = 1.0;
            return AkStatusCodes::kPowerZeroZero;
        }
        if (e < 0.0)
            return AkStatusCodes::kPowerZeroNegative;
        out = 0.0;
        return 0;
    }
    if (base > 0.0) {
        if (e == 0.0) {
            out = 1.0;
            return 0;
        }
        return Exponent(std::log(base) * e, out);
    }

    // Negative base (or a base that is not a number).
    if (e == 0.0) {
        out = 1.0;
        return AkStatusCodes::kPowerNegativeBaseZero;
    }
    const double maxInt = static_cast<double>(gMachineMaxInt);
    const bool whole = std::floor(e) == e;
    if (e > maxInt || !whole) {
        // Base -8 with exponent 1/3 passes and yields about -2; exponent 0.5 is refused.
        if (!IsOneOverOddInteger(e, 32.0))
            return AkStatusCodes::kPowerNegativeBase;
    } else if (std::floor(e / 2.0) == e / 2.0) {
        // Even whole exponent: positive result.
        return Exponent(std::log(-base) * e, out);
    }

    // Odd whole exponent or the reciprocal of an odd integer: negative result.
    int status = Exponent(std::log(-base) * e, out);
    if (AkMV::IsMissing(out)) {
        // An overflow stays the missing value: negating it would give the largest finite double.
        if (e > 0.0)
            status = AkStatusCodes::kPowerNegativeOverflow;
        return status;
    }
    out = -out;
    return status;
}

// Drops the status of Exponent, so a caller sees an overflow only as the missing value. Zero is
// handled first because log(0) is minus infinity.
double AkPower::Multiply(double a, double b) {
    if (a == 0.0 || b == 0.0)
        return 0.0;
    double out = 0.0;
    if (a > 0.0 && b > 0.0) {
        Exponent(std::log(a) + std::log(b), out);
        return out;
    }
    if (a < 0.0 && b < 0.0) {
        Exponent(std::log(-a) + std::log(-b), out);
        return out;
    }
    Exponent(std::log(std::fabs(a)) + std::log(std::fabs(b)), out);
    if (AkMV::IsMissing(out))
        return out;
    return -out;
}

// The gap divided by the larger magnitude may be at most k machine epsilons. Zero equals only
// zero, and opposite signs never match.
bool AkPower::AlmostEqual(double a, double b, double k) {
    if (a == 0.0 && b == 0.0)
        return true;
    if (a == 0.0 || b == 0.0)
        return false;
    if (std::isnan(a) || std::isnan(b))
        return false;
    if ((a < 0.0) != (b < 0.0))
        return false;
    const double fa = std::fabs(a);
    const double fb = std::fabs(b);
    const double larger = fa > fb ? fa : fb;
    return std::fabs(fa - fb) / larger <= k * gMachineEpsilon;
}

bool AkPower::IsOneOverOddInteger(double x, double k) {
    if (x == 0.0)
        return false;
    const double inv = 1.0 / x;
    if (inv > static_cast<double>(gMachineMaxInt))
        return false;
    // An odd n makes n / 2 + 0.5 whole: 3 gives 2, while 4 gives 2.5. floor(y + 0.5) is the
    // nearest whole number, and the tolerance absorbs the rounding of 1 / x.
    const double y = inv / 2.0 + 0.5;
    return AlmostEqual(y, std::floor(y + 0.5), k);
}

bool AkPower::IsOneOverEvenInteger(double x, double k) {
    if (x == 0.0)
        return false;
    const double inv = 1.0 / x;
    if (inv > static_cast<double>(gMachineMaxInt))
        return false;
    const double y = inv / 2.0;
    return AlmostEqual(y, std::floor(y + 0.5), k);
}

} // namespace ReVero_820
