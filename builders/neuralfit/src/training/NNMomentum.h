#ifndef NEURALFIT_SRC_NNMOMENTUM_H
#define NEURALFIT_SRC_NNMOMENTUM_H

// The momentum step shared by the gradient descent optimizers.

#include "neuralfit/common/NNCommon.h"

#include <valarray>

namespace AkNeural_820 {

// Cuts the momentum back below the gradient term when alpha |dw| > eta |g|: alpha becomes
// eta |g| / |dw| x reduction. The caller keeps the reduced value for the rest of its run.
inline void CapMomentum(double& alpha, double eta, const std::valarray<double>& g, const std::valarray<double>& dw,
                        double reduction) {
    const double changeNorm = AkNNCommon_820::VectorNorm(dw);
    const double gradientTerm = eta * AkNNCommon_820::VectorNorm(g);
    if (alpha * changeNorm > gradientTerm) alpha = gradientTerm / changeNorm * reduction;
}

// trial = w - eta g + alpha dw, element by element into storage the caller sized.
inline void MomentumTrial(std::valarray<double>& trial, const std::valarray<double>& w, double eta,
                          const std::valarray<double>& g, double alpha, const std::valarray<double>& dw) {
    const std::size_t n = w.size();
    for (std::size_t i = 0; i < n; ++i) trial[i] = w[i] - eta * g[i] + alpha * dw[i];
}

} // namespace AkNeural_820

#endif
