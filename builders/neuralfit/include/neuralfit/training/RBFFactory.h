#ifndef NEURALFIT_RBFFACTORY_H
#define NEURALFIT_RBFFACTORY_H

#include "neuralfit/settings/RBFSettings.h"
#include "neuralfit/training/NNAlgorithmFactory.h"
#include "neuralfit/training/RBFAlgorithm.h"

namespace AkNeural_820 {

/// The host's entry point for radial basis function networks (the dictionary is converted with
/// correction 0).
class RBFFactory : public NNAlgorithmFactory<RBFSettings, RBFAlgorithm> {};

} // namespace AkNeural_820

#endif
