#ifndef STATBASE_SRC_AKNUMBERCAST_H
#define STATBASE_SRC_AKNUMBERCAST_H

#include <climits>
#include <cmath>

// Conversions of reals to integers that never leave the target's range: the real is truncated
// toward zero; NaN gives the minimum, values beyond either end give that end.
namespace AkXML_820 {
namespace detail {

inline int SaturateToInt(double d) {
    if (std::isnan(d))
        return INT_MIN;
    if (d >= 2147483648.0)  // 2^31
        return INT_MAX;
    if (d <= -2147483649.0)  // everything above it truncates into range
        return INT_MIN;
    return static_cast<int>(d);
}

inline long long SaturateToLongLong(double d) {
    if (std::isnan(d))
        return LLONG_MIN;
    if (d >= 9223372036854775808.0)  // 2^63
        return LLONG_MAX;
    if (d < -9223372036854775808.0)  // -2^63 itself is in range
        return LLONG_MIN;
    return static_cast<long long>(d);
}

} // namespace detail
} // namespace AkXML_820

#endif
