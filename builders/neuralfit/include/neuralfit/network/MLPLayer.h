#ifndef NEURALFIT_MLPLAYER_H
#define NEURALFIT_MLPLAYER_H

#include "neuralfit/network/INLayer.h"

#include <valarray>
#include <vector>

namespace AkNeural_820 {

/// A fully connected perceptron layer: one row of weights per unit, its bias first and then
/// one weight per unit of the layer below. Forward and backward computation allocate nothing;
/// storage changes only when the layer is built, read or grown or shrunk by a hidden unit.
class MLPLayer : public INLayer {
public:
    /// An input or hidden layer over lower (null for the input layer).
    MLPLayer(AkNNCommon_820::LayerType type, int nUnits, MLPLayer* lower, AkNNCommon_820::ActivationFunction f,
             double lo, double hi);
    /// An output layer whose softmax groups are the targets' unit counts.
    MLPLayer(AkNNCommon_820::LayerType type, int nUnits, MLPLayer* lower, AkNNCommon_820::ActivationFunction f,
             std::vector<int> categories, double lo, double hi);
    /// An empty layer over lower for a reader to fill.
    explicit MLPLayer(MLPLayer* lower);
    ~MLPLayer() override = default;
    MLPLayer(const MLPLayer&) = delete;
    MLPLayer& operator=(const MLPLayer&) = delete;

    AkNNCommon_820::LayerType GetLayerType() const override {
        return static_cast<AkNNCommon_820::LayerType>(fLayerType);
    }
    AkNNCommon_820::ActivationFunction GetActivationFunction() const override {
        return static_cast<AkNNCommon_820::ActivationFunction>(fActivFunc);
    }
    int GetNUnits() const override { return fNUnits; }
    int GetNUnitsLower() const override { return fNUnitsLower; }
    int GetNWeights() const override { return static_cast<int>(fLayerWeights.size()); }
    void ResetForWeights() override;
    void ResetForBatch() override;
    void ResetForCase() override;
    void StoreInputs(const double* values, int n) override;
    double* GetPtrUnitValues() const override {
        return fUnitValues.size() ? const_cast<double*>(&fUnitValues[0]) : nullptr;
    }
    double* GetWeights() override { return fLayerWeights.size() ? &fLayerWeights[0] : nullptr; }
    void ComputeActivatedValues(bool logSoftmax) override;
    int WeightsIn(const std::valarray<double>& v, int start) override;
    int WeightsOut(std::valarray<double>& v, int start) const override;
    int InitializeWeights(AkNeuralMath_820::AkRandom& rng, double lo, double hi) override;
    int InitializeWeights(AkNeuralMath_820::AkRandom& rng) override;
    int AddHiddenUnit(AkNeuralMath_820::AkRandom& rng) override;
    int RemoveHiddenUnit(int k) override;
    void OutputWithRemovedHiddenUnit(int k, bool logSoftmax) override;
    int WriteObject(std::fstream& out) const override;
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out) const override;
    int ReadObjectXML(std::ifstream& in) override;
    AkXML_820::XMLElement* ExportLayerXML(int firstId, bool withActivation, int target, int& nValues) override;
    void GetUnitParameters(int unit, std::vector<double>& parameters, double& width) const override;
    void Display(std::ostream& out) const override;

    /// Output layer: deltas (y - t) d of this case into the gradient and the lower layer's
    /// deltas; a log-softmax output is exponentiated first when expFirst is set. The lower
    /// layer's deltas must be 0 (its ResetForCase) before the case.
    void BackPropagate(const double* targets, bool expFirst);
    /// Hidden layer: the deltas set by the layer above into the gradient and the layer below.
    void BackPropagate();
    double* GetDeltas() { return fDeltas.size() ? &fDeltas[0] : nullptr; }
    /// Copies the weights into the by-input layout ComputeFromCachedWeights reads: the biases
    /// of all units, then per lower unit its weights into all units. The copy is valid until
    /// the weights change; a pass over records makes it once for all of them.
    void CacheWeightsByInput();
    /// ComputeActivatedValues from the cached copy: every unit's net input summed in the same
    /// order, so the values are the same to the bit, but the units are updated side by side.
    void ComputeFromCachedWeights(bool logSoftmax);
    /// Zeroes the deltas only: the one part of a case's state the next case accumulates into.
    void ClearDeltas();
    /// Copies the accumulated gradient to v[start..] (v must be long enough).
    int GradientOut(std::valarray<double>& v, int start) const;
    /// Loads the accumulated gradient from v[start..]; 0 and nothing changed when v is short.
    int GradientIn(const std::valarray<double>& v, int start);
    double GradientSSQ() const;
    const std::vector<int>& GetOutputCategories() const { return fNOutputCategories; }

private:
    bool IsSoftmaxLayer() const;
    void Activate(bool softmax, bool logSoftmax);
    void PropagateDeltas();
    void SizeCaseArrays();
    void ReadFields(int type, int units, int lower, int activ, double lo, double hi);

    int fLayerType;
    int fNUnits;
    int fNUnitsLower;
    int fActivFunc;
    double fInitWeightLower;
    double fInitWeightUpper;
    std::valarray<double> fLayerWeights;
    std::valarray<double> fUnitValues;
    std::valarray<double> fUnitCombinations;
    std::valarray<double> fDeltas;
    std::valarray<double> fAccumGradient;
    // The weights by lower unit (see CacheWeightsByInput).
    std::valarray<double> fWeightsByInput;
    MLPLayer* fpLower;
    std::vector<int> fNOutputCategories;
    // The softmax groups as the helpers take them, kept in step with fNOutputCategories.
    std::valarray<int> fvGroups;
};

} // namespace AkNeural_820

#endif
