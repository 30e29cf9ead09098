#ifndef NBEVAL_MARGINTEXT_H
#define NBEVAL_MARGINTEXT_H

// The text of a bin margin in the mismatch message of a Discretize: the whole part of the
// number. Header-only: both the naive Bayes and the Bayesian network translators compile it.
#include <climits>
#include <cmath>
#include <string>

namespace AkVelmoraScore_820 {
namespace MarginText {

/// x truncated toward zero, saturated to the 32-bit range (so the missing value, the most
/// negative finite double, reads -2147483648); NaN reads 0.
inline std::string Truncated(double x) {
    long long whole = 0;
    if (std::isnan(x)) {
        whole = 0;
    } else if (x >= static_cast<double>(INT_MAX)) {
        whole = INT_MAX;
    } else if (x <= static_cast<double>(INT_MIN)) {
        whole = INT_MIN;
    } else {
        whole = static_cast<long long>(std::trunc(x));
    }
    return std::to_string(whole);
}

} // namespace MarginText
} // namespace AkVelmoraScore_820

#endif
