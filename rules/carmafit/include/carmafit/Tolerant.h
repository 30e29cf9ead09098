#ifndef CARMAFIT_TOLERANT_H
#define CARMAFIT_TOLERANT_H

#include "statbase/core/AkPower.h"

#include <cmath>

// Roundings of a count threshold x >= 0 that take a product landing a hair off a whole number
// (1000 x 0.003) as that number: r = trunc(x + 0.5) when x is within 100 units of the last
// place of r.
namespace ASSOC_NAMESPACE_800 {
namespace Tolerant {

inline bool Near(double x, double r) { return ReVero_820::AkPower::AlmostEqual(x, r, 100.0); }

inline int Floor(double x) {
    const double r = std::trunc(x + 0.5);
    return Near(x, r) ? static_cast<int>(r) : static_cast<int>(std::trunc(x));
}

inline int Ceiling(double x) {
    const double r = std::trunc(x + 0.5);
    return Near(x, r) ? static_cast<int>(r) : static_cast<int>(std::trunc(x)) + 1;
}

} // namespace Tolerant
} // namespace ASSOC_NAMESPACE_800

#endif
