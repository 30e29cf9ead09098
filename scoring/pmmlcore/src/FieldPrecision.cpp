#include "pmmlcore/FieldPrecision.h"

#include "pmmlcore/NumericValue.h"

#include <cmath>
#include <limits>

namespace AkVelmoraScore_820 {

double ToSinglePrecision(double x) {
    if (std::isnan(x) || std::isinf(x) || x == NumericValue::GetSysmisValue()) return x;
    // Converting a double beyond the single range is undefined in C++; IEEE rounding gives
    // the infinity of its sign there.
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (std::fabs(x) > kLargest) {
        const float rounded = static_cast<float>(std::copysign(kLargest, x));
        // Halfway between the largest single and the next power of two still rounds down.
        const double halfUlp = std::ldexp(1.0, std::numeric_limits<float>::max_exponent - 1 -
                                                   std::numeric_limits<float>::digits);
        if (std::fabs(x) < kLargest + halfUlp) return static_cast<double>(rounded);
        return std::copysign(std::numeric_limits<double>::infinity(), x);
    }
    return static_cast<double>(static_cast<float>(x));
}

} // namespace AkVelmoraScore_820
