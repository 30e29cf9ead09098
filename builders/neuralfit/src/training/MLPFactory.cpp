#include "neuralfit/training/MLPFactory.h"

namespace AkNeural_820 {
// The perceptron converts the host's dictionary with its settings' correction.
inline double AdapterCorrection(const MLPSettings& settings) { return settings.GetCorrection(); }
} // namespace AkNeural_820

#include "NNAlgorithmFactory.tpp"

namespace AkNeural_820 {
template class NNAlgorithmFactory<MLPSettings, MLPAlgorithm>;
} // namespace AkNeural_820
