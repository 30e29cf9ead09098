/*
 * Computes the square root of p*p*u + q*q*w by factoring out the larger term, so only a ratio of
 * at most 1 is squared and large terms do not overflow there.
 */
#include "statbase/core/AkExtremeNum.h"

#include <cmath>

namespace ReVero_820 {

bool AkExtremeNum::SumSqRoot(double p, double u, double q, double w, double& out) {
    const double h = std::fabs(p) * std::sqrt(std::fabs(u));
    const double f = std::fabs(q) * std::sqrt(std::fabs(w));
    if (u < 0.0) {
        if (w < 0.0 || h > f)
            return false;
        if (h < f) {
            const double r = h / f;
            out = f * std::sqrt(1.0 - r * r);
        } else {
            out = 0.0;
        }
        return true;
    }
    if (w < 0.0) {
        if (h < f)
            return false;
        if (h > f) {
            const double r = f / h;
            out = h * std::sqrt(1.0 - r * r);
        } else {
            out = 0.0;
        }
        return true;
    }
    // With p = 3, q = 4 and u = w = 1, r is 0.75 and out is 4 * 1.25 = 5.
    if (h > f) {
        const double r = f / h;
        out = h * std::sqrt(1.0 + r * r);
    } else if (h < f) {
        const double r = h / f;
        out = f * std::sqrt(1.0 + r * r);
    } else {
        out = h * std::sqrt(2.0);
    }
    return true;
}

} // namespace ReVero_820
