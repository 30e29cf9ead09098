#include "neuraleval/VlmMLPLayers.h"

#include "neuraleval/VlmNeuron.h"

#include <algorithm>

namespace AkVelmoraScore_820 {

VlmMLPLayers::VlmMLPLayers(int layerType, int nUnits, const std::vector<VlmNeuron*>& neurons, int activation,
                           int outCategories, double threshold)
    : fLayerType(layerType),
      fNUnits(std::clamp(nUnits, 0, static_cast<int>(neurons.size()))),
      fActivationFunction(activation),
      fThreshold(threshold),
      fOutCategories(outCategories),
      fvNeurons(neurons) {
    VlmNeuron::FillIds(fvNeurons, fvIndexes, fvFromIndexes);
    fvWeights = VlmNeuron::FlattenWeights(fvNeurons);
    fvNetInputs.reserve(static_cast<size_t>(fNUnits));
}

VlmMLPLayers::~VlmMLPLayers() {
    for (VlmNeuron* neuron : fvNeurons) delete neuron;
}

std::vector<double> VlmMLPLayers::ComputeActivatedValues(std::vector<double>& activations) {
    std::vector<double> out;
    Compute(activations, out);
    return out;
}

void VlmMLPLayers::Compute(std::vector<double>& activations, std::vector<double>& out) {
    const size_t units = static_cast<size_t>(fNUnits);
    out.assign(units, 0.0);
    fvNetInputs.assign(units, 0.0);
    const size_t positions = activations.size();
    // Code 2 on a hidden layer: a softmax over that layer's units.
    const bool softmax = fActivationFunction == kSoftmax;
    for (size_t i = 0; i < units; ++i) {
        const double z = fvNeurons[i]->NetInput(activations);
        fvNetInputs[i] = z;
        if (!softmax) out[i] = Activate(fActivationFunction, z, fThreshold);
    }
    if (softmax) {
        const int covered = fLayerType == kOutputLayer ? std::min(fOutCategories, fNUnits) : fNUnits;
        SoftmaxAllVar(fvNetInputs, covered, out);
    }
    for (size_t i = 0; i < units; ++i) {
        const size_t at = static_cast<size_t>(fvNeurons[i]->GetIndex());
        if (at < positions) activations[at] = out[i];
    }
}

} // namespace AkVelmoraScore_820
