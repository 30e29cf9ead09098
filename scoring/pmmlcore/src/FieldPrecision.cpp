#include "pmmlcore/FieldPrecision.h"

#include "pmmlcore/NumericValue.h"

#include <cmath>
#include <limits>

namespace AkVelmoraScore_820 {

double ToSinglePrecision(double x) {
    if (std::isnan(x) || std::isinf(x) || x == NumericValue::GetSysmisValue()) return x;
    // Converting a double beyond the single range is undefined in C++. IEEE rounding gives the
    // largest single up to half a unit of its last place above it, and the infinity of its
    // sign from there on.
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (std::fabs(x) > kLargest) {
        const double halfUnit =
            std::ldexp(1.0, std::numeric_limits<float>::max_exponent - 1 - std::numeric_limits<float>::digits);
        const double rounded = std::fabs(x) < kLargest + halfUnit ? kLargest : std::numeric_limits<double>::infinity();
        return std::copysign(rounded, x);
    }
    return static_cast<double>(static_cast<float>(x));
}

} // namespace AkVelmoraScore_820
