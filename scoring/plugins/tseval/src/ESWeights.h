#ifndef TSEVAL_ESWEIGHTS_H
#define TSEVAL_ESWEIGHTS_H

#include "tseval/TSData.h"

#include <cmath>
#include <valarray>

namespace AkVelmoraScore_820 {
namespace esweights {

// Running sums of the h-step variances sigma^2 (1 + psi_1^2 + ... + psi_k^2), k = 0 .. n-1,
// term by term, handed to emit(k, variance).
template <typename Psi, typename Emit>
void Variances(double sigma2, unsigned long n, Psi psi, Emit emit) {
    double sum = 1.0;
    for (unsigned long k = 0; k < n; ++k) {
        if (k > 0) {
            const double w = psi(k);
            sum += w * w;
        }
        emit(k, sigma2 * sum);
    }
}

// The standard errors of horizons 1 .. n from the weights.
template <typename Psi>
void StandardErrors(double sigma2, unsigned long n, Psi psi, std::valarray<double>& se) {
    se.resize(n);
    Variances(sigma2, n, psi, [&se](unsigned long k, double v) { se[k] = std::sqrt(v); });
}

// Forecast variances of horizons 1 .. n into a series of n entries.
template <typename Psi>
void ForecastVariances(double sigma2, unsigned long n, Psi psi, TSDataSeries& variances) {
    Variances(sigma2, n, psi, [&variances](unsigned long k, double v) { variances[k] = v; });
}

} // namespace esweights
} // namespace AkVelmoraScore_820

#endif
