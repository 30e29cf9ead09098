#include "neuralfit/training/RBFFactory.h"

namespace AkNeural_820 {
// The radial basis function network converts the host's dictionary with correction 0.
inline double AdapterCorrection(const RBFSettings&) { return 0.0; }
} // namespace AkNeural_820

#include "NNAlgorithmFactory.tpp"

namespace AkNeural_820 {
template class NNAlgorithmFactory<RBFSettings, RBFAlgorithm>;
} // namespace AkNeural_820
