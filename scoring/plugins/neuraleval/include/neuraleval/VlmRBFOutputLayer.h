#ifndef NEURALEVAL_VLMRBFOUTPUTLAYER_H
#define NEURALEVAL_VLMRBFOUTPUTLAYER_H

#include "neuraleval/VlmINLayers.h"

namespace AkVelmoraScore_820 {

class VlmNeuron;

/// The linear output layer of a radial basis network: each unit is its bias plus the weighted
/// values it reads, without activation. Owns its neurons.
class VlmRBFOutputLayer : public VlmINLayers {
public:
    /// nUnits neurons of the list are computed (at most the list's length). Takes ownership of
    /// the neurons.
    VlmRBFOutputLayer(int nUnits, const std::vector<VlmNeuron*>& neurons, int outCategories);
    VlmRBFOutputLayer(const VlmRBFOutputLayer&) = delete;
    VlmRBFOutputLayer& operator=(const VlmRBFOutputLayer&) = delete;
    /// Deletes the neurons.
    ~VlmRBFOutputLayer() override;

    int GetLayerType() const override { return kOutputLayer; }
    int GetActivationFunction() const override { return kIdentity; }
    double GetThreshold() const override;
    int GetNUnits() const override { return fNUnits; }
    std::vector<double> GetWeights() const override { return fvWeights; }
    /// The layer's unit values, also written into the activation vector.
    std::vector<double> ComputeActivatedValues(std::vector<double>& activations) override;
    std::vector<int> GetFromIndexes() const override { return fvFromIndexes; }
    std::vector<int> GetIndexes() const override { return fvIndexes; }
    void Compute(std::vector<double>& activations, std::vector<double>& out) override;
    virtual int GetOutCategories() const { return fOutCategories; }

private:
    int fNUnits;
    std::vector<double> fvWeights;
    int fOutCategories;
    std::vector<int> fvFromIndexes;
    std::vector<int> fvIndexes;
    std::vector<VlmNeuron*> fvNeurons;
};

} // namespace AkVelmoraScore_820

#endif
