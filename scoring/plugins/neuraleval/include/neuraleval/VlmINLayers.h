#ifndef NEURALEVAL_VLMINLAYERS_H
#define NEURALEVAL_VLMINLAYERS_H

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// A layer of a neural network, computing its unit values for one record from the values
/// computed before it. All layers but the Kohonen map work on the activation vector (one value
/// per input unit and neuron of the whole network, indexed by position): they read the
/// positions their neurons are connected to and write each unit's value at the unit's own
/// position. The virtual slot order is part of the interface.
class VlmINLayers {
public:
    /// Layer type codes (GetLayerType).
    enum LayerType : int {
        kInputLayer = 0,
        kHiddenLayer = 1,
        kOutputLayer = 2,
        kRBFLayer = 3,
        kKohonenLayer = 4
    };
    /// Activation codes (GetActivationFunction); codes 5 and 7 are never read from a document.
    enum Activation : int {
        kTanh = 0,
        kLogistic = 1,
        kSoftmax = 2,
        kIdentity = 3,
        kRadialBasis = 4,
        kRadialBasisNormalized = 5,
        kThreshold = 6,
        kLogisticAlias = 7,
        kExponential = 8,
        kReciprocal = 9,
        kSquare = 10,
        kGauss = 11,
        kSine = 12,
        kCosine = 13,
        kElliott = 14,
        kArctan = 15
    };

    virtual ~VlmINLayers() = default;
    virtual int GetLayerType() const = 0;
    virtual int GetActivationFunction() const = 0;
    /// The threshold of threshold units; system-missing for layers without one.
    virtual double GetThreshold() const = 0;
    virtual int GetNUnits() const = 0;
    /// The layer's weights as one list (each neuron's bias followed by its weights, or the
    /// Kohonen weight rows); empty for a radial basis hidden layer.
    virtual std::vector<double> GetWeights() const = 0;
    /// The forward step for one record; see Compute for what is read, written and answered.
    virtual std::vector<double> ComputeActivatedValues(std::vector<double>& activations) = 0;
    /// The positions the layer reads; empty for the Kohonen map.
    virtual std::vector<int> GetFromIndexes() const = 0;
    /// The positions the layer writes; empty for the Kohonen map.
    virtual std::vector<int> GetIndexes() const = 0;

    /// The forward step writing its answer into out (resized; a buffer kept from record to
    /// record is not reallocated): the layer's unit values (a radial basis hidden layer answers
    /// the whole activation vector, a Kohonen map the winner's two coordinates). Positions
    /// outside the activation vector are read as 0 and not written.
    virtual void Compute(std::vector<double>& activations, std::vector<double>& out) = 0;

    /// The text the model's dump prints for a layer type code; empty outside 0 to 4.
    static std::string LayerTypeText(int layerType);
    /// The unit value of net input z under an activation code other than 2, 4 and 5, which act
    /// on a whole layer; the threshold is read by code 6 only. Codes without a unit function
    /// give 0.
    static double Activate(int activation, double z, double threshold);
};

/// The logistic function; exactly 0 at or below kLogisticUnderflow, where e^(-z) overflows.
double Sigmoid(double x);
/// Below this net input the logistic unit is exactly 0: e^(-z) would overflow a double.
constexpr double kLogisticUnderflow = -709.782712893384;

/// The softmax of values[0 .. n-1] into out[0 .. n-1], the largest value subtracted before
/// exponentiating; out from n on is not touched, and nothing is written for n < 1. n is cut to
/// the sizes of values and out.
void SoftmaxAllVar(const std::vector<double>& values, int n, std::vector<double>& out);

} // namespace AkVelmoraScore_820

#endif
