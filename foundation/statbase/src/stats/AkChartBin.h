#ifndef STATBASE_SRC_AKCHARTBIN_H
#define STATBASE_SRC_AKCHARTBIN_H

#include "statbase/core/AkMV.h"

#include <cmath>

namespace ReVero_820 {
namespace detail {

// The equal-width bin of a value: (value - minimum) / width truncated toward zero and
// clamped to 0 .. nBins - 1, the clamping done on the real quotient so that values far
// outside the range and infinities land in the edge bins; 0 with fewer than two bins. A
// missing or NaN value has no bin: -1.
inline int ChartBinIndex(double value, double minimum, double width, int nBins) {
    if (AkCommon_820::AkMV::IsMissing(value) || std::isnan(value))
        return -1;
    if (nBins < 2)
        return 0;
    const double t = (value - minimum) / width;
    if (!(t > 0.0))
        return 0;
    if (t >= static_cast<double>(nBins - 1))
        return nBins - 1;
    return static_cast<int>(t);
}

} // namespace detail
} // namespace ReVero_820

#endif
