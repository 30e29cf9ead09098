#ifndef NEURALFIT_INLAYER_H
#define NEURALFIT_INLAYER_H

#include "neuralfit/common/NNCommon.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <valarray>
#include <vector>

namespace AkNeuralMath_820 {
class AkRandom;
}
namespace AkXML_820 {
class XMLElement;
}

namespace AkNeural_820 {

/// One layer of a feed-forward network. The network addresses its layers only through this
/// interface; the perceptron layer and the three radial basis function layers implement it.
class INLayer {
public:
    virtual ~INLayer() = default;

    virtual AkNNCommon_820::LayerType GetLayerType() const = 0;
    virtual AkNNCommon_820::ActivationFunction GetActivationFunction() const = 0;
    virtual int GetNUnits() const = 0;
    /// Width of the layer's weight rows (perceptron: lower units + 1 for the bias; input: 0).
    virtual int GetNUnitsLower() const = 0;
    virtual int GetNWeights() const = 0;
    /// ResetForBatch, then the weights 0 where the optimizers load them with WeightsIn.
    virtual void ResetForWeights() = 0;
    /// ResetForCase, then the accumulated gradient 0 where the layer keeps one.
    virtual void ResetForBatch() = 0;
    /// The per-case values 0.
    virtual void ResetForCase() = 0;
    /// Copies n values into the unit values (input layers); n above the unit count copies
    /// nothing.
    virtual void StoreInputs(const double* values, int n) = 0;
    virtual double* GetPtrUnitValues() const = 0;
    virtual double* GetWeights() = 0;
    /// The unit values from the layer below; a softmax output layer keeps log-softmax values
    /// when logSoftmax is set.
    virtual void ComputeActivatedValues(bool logSoftmax) = 0;
    /// Loads the weights from v[start..]; answers how many, 0 (nothing changed) when v is too
    /// short.
    virtual int WeightsIn(const std::valarray<double>& v, int start) = 0;
    /// Stores the weights into v[start..] (v must be long enough); answers how many.
    virtual int WeightsOut(std::valarray<double>& v, int start) const = 0;
    virtual int InitializeWeights(AkNeuralMath_820::AkRandom& rng, double lo, double hi) = 0;
    virtual int InitializeWeights(AkNeuralMath_820::AkRandom& rng) = 0;
    /// Grows by one hidden unit; the new weight count, 0 when the layer takes no part.
    virtual int AddHiddenUnit(AkNeuralMath_820::AkRandom& rng) = 0;
    /// Shrinks by hidden unit k; the new weight count, 0 when the layer takes no part.
    virtual int RemoveHiddenUnit(int k) = 0;
    /// The unit values with lower unit k left out.
    virtual void OutputWithRemovedHiddenUnit(int k, bool logSoftmax) = 0;
    /// Binary record; the bytes written.
    virtual int WriteObject(std::fstream& out) const = 0;
    /// Reads the binary record; the bytes read. Throws IOException on a wrong or damaged
    /// record.
    virtual int ReadObject(std::fstream& in) = 0;
    /// Savexml object; the items written.
    virtual int WriteObjectXML(std::ostream& out) const = 0;
    /// Reads the savexml object; the items read. Throws IOException when it does not parse.
    virtual int ReadObjectXML(std::ifstream& in) = 0;
    /// A new PMML NeuralLayer element owned by the caller (null for an input layer of a
    /// radial basis function network); nValues counts the biases and weights written.
    virtual AkXML_820::XMLElement* ExportLayerXML(int firstId, bool withActivation, int target,
                                                  int& nValues) = 0;
    /// The unit's parameter vector and width for the exported network structure.
    virtual void GetUnitParameters(int unit, std::vector<double>& parameters, double& width) const = 0;
    virtual void Display(std::ostream& out) const = 0;
};

} // namespace AkNeural_820

#endif
