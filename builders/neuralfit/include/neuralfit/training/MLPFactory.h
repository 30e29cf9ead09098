#ifndef NEURALFIT_MLPFACTORY_H
#define NEURALFIT_MLPFACTORY_H

#include "neuralfit/settings/MLPSettings.h"
#include "neuralfit/training/MLPAlgorithm.h"
#include "neuralfit/training/NNAlgorithmFactory.h"

namespace AkNeural_820 {

/// The host's entry point for multilayer perceptrons (the dictionary is converted with the
/// settings' correction).
class MLPFactory : public NNAlgorithmFactory<MLPSettings, MLPAlgorithm> {};

} // namespace AkNeural_820

#endif
