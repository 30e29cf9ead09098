#ifndef STATBASE_SRC_AKKINDERMANRAMAGE_H
#define STATBASE_SRC_AKKINDERMANRAMAGE_H

// Standard normal variates by the Kinderman-Ramage method, shared by AkRNGNormal and
// AkRandomValues. The uniform source is a callable returning the next value in (0, 1).

#include <algorithm>
#include <cmath>

namespace ReVero_820 {
namespace kinderman {

constexpr double kA = 2.216035867166471;
constexpr double kHalfA2 = 2.455407482284127;  // A^2 / 2

// g(x) = 0.3989422804014327 e^(-x^2/2) - 0.180025191068563 max(0, A - |x|), at least 0.
inline double AuxF(double x) {
    const double v = 0.3989422804014327 * std::exp(-x * x / 2.0) - 0.180025191068563 * std::max(0.0, kA - std::fabs(x));
    return v < 0.0 ? 0.0 : v;
}

template <class Uniform>
double StandardNormal(Uniform&& uniform) {
    const double u1 = uniform();
    if (u1 < 0.884070402298758) {
        const double u2 = uniform();
        return kA * (1.13113163544418 * u1 + u2 - 1.0);
    }
    if (u1 >= 0.973310954173898) {
        double t;
        for (;;) {
            const double u2 = uniform();
            const double u3 = uniform();
            t = kHalfA2 - std::log(u3);
            if (u2 * u2 * t <= kHalfA2)
                break;
        }
        const double z = std::sqrt(2.0 * t);
        return u1 >= 0.986655477086949 ? -z : z;
    }
    for (;;) {
        const double u2 = uniform();
        const double u3 = uniform();
        const double lo = std::min(u2, u3);
        const double hi = std::max(u2, u3);
        const double diff = std::fabs(u2 - u3);
        double t;
        bool accept;
        if (u1 >= 0.958720824790463) {
            t = kA - 0.63083480192196 * lo;
            accept = hi <= 0.755591531667601 || AuxF(t) >= 0.034240503750111 * diff;
        } else if (u1 >= 0.911312780288703) {
            t = 0.479727404222441 + 1.10547366102207 * lo;
            accept = hi <= 0.87283497667179 || AuxF(t) >= 0.049264496373128 * diff;
        } else {
            t = 0.479727404222441 - 0.59550713801594 * lo;
            accept = hi <= 0.805577924423817 || (t >= 0.0 && AuxF(t) >= 0.053377549506886 * diff);
        }
        if (accept)
            return u2 < u3 ? t : -t;
    }
}

} // namespace kinderman
} // namespace ReVero_820

#endif
