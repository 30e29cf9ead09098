#ifndef TREEMETA_SRC_NUMBERCAST_H
#define TREEMETA_SRC_NUMBERCAST_H

#include <cmath>
#include <limits>

namespace mdt_800 {
namespace detail {

// A real truncated toward zero into the integer type I without leaving its range: NaN gives the
// minimum, values beyond either end give that end (the system-missing value gives the minimum).
template <class I>
I TruncateSaturated(double d) {
    constexpr I kMin = std::numeric_limits<I>::min();
    constexpr I kMax = std::numeric_limits<I>::max();
    // 2^(bits - 1), exact as a double: the first value above the range.
    constexpr double kSpan = -static_cast<double>(kMin);
    if (std::isnan(d) || d < -kSpan) return kMin;
    if (d >= kSpan) return kMax;
    return static_cast<I>(d);
}

} // namespace detail
} // namespace mdt_800

#endif
