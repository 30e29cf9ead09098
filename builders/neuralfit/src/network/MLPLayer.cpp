/*
 * Implements one layer of a multilayer perceptron: its weights, the forward and backward passes,
 * adding and removing hidden units, and saving and loading. Weights lie row by row, one row per
 * unit, with the bias in column 0 and the weight of lower unit j in column j + 1. A forward pass
 * runs from the input layer up, as each layer reads the unit values of the one below. The backward
 * pass starts with the targets at the output layer and goes down, each layer adding to its
 * gradient and to the deltas below. Deltas must be cleared between cases, while gradients add up
 * over a batch.
 */
#include "neuralfit/network/MLPLayer.h"

#include "NNLayerShared.h"

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/common/NNBinaryIO.h"
#include "neuralfit/xml/NNXMLTags.h"
#include "statbase/core/AkMV.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/XMLElement.h"

#include <cmath>
#include <cstddef>
#include <string>

using namespace AkNNCommon_820;
using namespace AkNeural_820::NNBinaryIO;

namespace AkNeural_820 {

namespace {

const char kTag[] = "MLPLay";
const char kClassName[] = "MLPLayer";
constexpr int kXMLDepth = 2;
// Tag, type, units, lower units, activation, two range bounds and the category count.
constexpr int kFixedBytes = 6 + 4 * kIntBytes + 2 * kDoubleBytes + kIntBytes;
// The four integers, the two bounds and the category count.
constexpr int kFixedXMLItems = 9;

// The derivative of an activation from the unit's value; 1 for every other activation.
inline double DerivativeFromValue(int activation, double y) {
    // Both derivatives need the output value alone: at y = 0.5 the sigmoid gives 0.25 and tanh
    // gives 0.5 * 1.5 = 0.75.
    if (activation == ActSigmoid) return y * (1.0 - y);
    if (activation == ActTanH) return (1.0 - y) * (1.0 + y);
    return 1.0;
}

inline double ActivateOne(int activation, double net) {
    if (activation == ActTanH) return std::tanh(net);
    if (activation == ActSigmoid) return Sigmoid(net);
    // Identity ends here, and so does softmax outside an output layer, because softmax needs a
    // whole group of units and is handled in Activate.
    return net;
}

} // namespace

using NNLayerShared::ResizeZero;

MLPLayer::MLPLayer(LayerType type, int nUnits, MLPLayer* lower, ActivationFunction f, double lo, double hi)
    : MLPLayer(type, nUnits, lower, f, std::vector<int>(), lo, hi) {}

// A negative unit count becomes 0. The pointer to the lower layer is kept and followed in later
// passes, so that layer must stay alive as long as this one is in use.
MLPLayer::MLPLayer(LayerType type, int nUnits, MLPLayer* lower, ActivationFunction f, std::vector<int> categories,
                   double lo, double hi)
    : fLayerType(type), fNUnits(nUnits < 0 ? 0 : nUnits), fNUnitsLower(0), fActivFunc(f), fInitWeightLower(lo),
      fInitWeightUpper(hi), fpLower(lower), fNOutputCategories(std::move(categories)) {
    // The extra column is the bias: 3 units above 4 lower units have rows of 5 and 15 weights. An
    // input layer keeps width 0 and so has no weights.
    if (lower != nullptr && type != InputLayer) fNUnitsLower = lower->GetNUnits() + 1;
    ResizeZero(fLayerWeights, static_cast<std::size_t>(fNUnits) * fNUnitsLower);
    ResizeZero(fAccumGradient, fLayerWeights.size());
    SizeCaseArrays();
}

// An empty shell for the two readers, which replace its type and sizes. The link to the lower
// layer has to be set beforehand, because they check the row width they read against it.
MLPLayer::MLPLayer(MLPLayer* lower) : MLPLayer(InputLayer, 0, lower, ActIdentity, 0.0, 0.0) {}

// Must run after any change to the unit count, the weight array's size or the categories, since
// the passes index these arrays without checking their sizes. An input layer has values but no net
// inputs or deltas.
void MLPLayer::SizeCaseArrays() {
    ResizeZero(fUnitValues, fNUnits);
    const std::size_t caseUnits = fLayerType == InputLayer ? 0 : static_cast<std::size_t>(fNUnits);
    ResizeZero(fUnitCombinations, caseUnits);
    ResizeZero(fDeltas, caseUnits);
    // Sized with the weights, so a pass that caches them allocates nothing.
    ResizeZero(fWeightsByInput, fLayerType == InputLayer ? 0 : fLayerWeights.size());
    // fvGroups repeats the category counts in the container the softmax functions take, so the two
    // must change together.
    fvGroups.resize(fNOutputCategories.size());
    for (std::size_t i = 0; i < fNOutputCategories.size(); ++i) fvGroups[i] = fNOutputCategories[i];
}

bool MLPLayer::IsSoftmaxLayer() const { return fLayerType == OutputLayer && fActivFunc == ActSoftMax; }

// The three resets nest: new weights clear the batch state, and a new batch clears the case state.
// The gradient survives ResetForCase, which is what lets it sum over the cases of a batch.
void MLPLayer::ResetForWeights() {
    ResetForBatch();
    fLayerWeights = 0.0;
}

void MLPLayer::ResetForBatch() {
    ResetForCase();
    fAccumGradient = 0.0;
}

void MLPLayer::ResetForCase() {
    fUnitValues = 0.0;
    fUnitCombinations = 0.0;
    fDeltas = 0.0;
}

void MLPLayer::StoreInputs(const double* values, int n) {
    // More values than units reject the whole call and leave the old inputs; fewer values
    // overwrite the first n units and leave the rest unchanged.
    if (values == nullptr || n < 0 || n > fNUnits) return;
    for (int i = 0; i < n; ++i) fUnitValues[i] = values[i];
}

// The unit values from the net inputs: softmax (or log-softmax) per target group, else the
// activation of each unit.
void MLPLayer::Activate(bool softmax, bool logSoftmax) {
    // With logSoftmax the stored unit values are logarithms, so the matching BackPropagate call
    // has to pass expFirst as true.
    if (softmax) {
        if (logSoftmax)
            LogSoftmaxAllVar(fUnitCombinations, fvGroups, fUnitValues);
        else
            SoftmaxAllVar(fUnitCombinations, fvGroups, fUnitValues);
        return;
    }
    for (int i = 0; i < fNUnits; ++i) fUnitValues[i] = ActivateOne(fActivFunc, fUnitCombinations[i]);
}

// Needs the lower layer's unit values to be up to date for the same case.
void MLPLayer::ComputeActivatedValues(bool logSoftmax) {
    if (fpLower == nullptr || fLayerType == InputLayer) return;
    const double* x = fpLower->GetPtrUnitValues();
    const int width = fNUnitsLower;
    const double* row = GetWeights();
    for (int i = 0; i < fNUnits; ++i, row += width) {
        double net = row[0];
        // Column j belongs to lower unit j - 1 because the bias takes column 0: the row 0.5, 2, -1
        // with lower values 3 and 4 gives 0.5 + 6 - 4 = 2.5.
        for (int j = 1; j < width; ++j) net += row[j] * x[j - 1];
        fUnitCombinations[i] = net;
    }
    Activate(IsSoftmaxLayer(), logSoftmax);
}

// Stores a transposed copy of the weights, so that the weights of all units for one input lie side
// by side. It is a snapshot: after any change to fLayerWeights this must run again before
// ComputeFromCachedWeights, or that pass works with the old weights.
void MLPLayer::CacheWeightsByInput() {
    if (fpLower == nullptr || fLayerType == InputLayer) return;
    const std::size_t size = fLayerWeights.size();
    if (fWeightsByInput.size() != size) fWeightsByInput.resize(size);
    if (size == 0) return;
    const int width = fNUnitsLower;
    const double* w = &fLayerWeights[0];
    double* t = &fWeightsByInput[0];
    // With 3 units and rows of 5, the weight of unit 2 in column 1 moves from index 2 * 5 + 1 = 11
    // to 1 * 3 + 2 = 5.
    for (int i = 0; i < fNUnits; ++i)
        for (int j = 0; j < width; ++j) t[static_cast<std::size_t>(j) * fNUnits + i] = w[static_cast<std::size_t>(i) * width + j];
}

void MLPLayer::ComputeFromCachedWeights(bool logSoftmax) {
    // The test for zero units also protects the element addresses taken below, which need
    // non-empty arrays.
    if (fpLower == nullptr || fLayerType == InputLayer || fNUnits == 0) return;
    const int n = fNUnits;
    const int lower = fNUnitsLower - 1;
    const double* __restrict x = fpLower->GetPtrUnitValues();
    const double* __restrict t = &fWeightsByInput[0];
    double* __restrict net = &fUnitCombinations[0];
    // Unit i's sum is bias, then + w[i][1] x[0], + w[i][2] x[1], ...: the order of
    // ComputeActivatedValues. Four units at a time keep four independent sums in registers.
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // Points at the biases of units i to i + 3; each step of n then moves to the same four
        // units' weights for the next input.
        const double* __restrict c = t + i;
        double a0 = c[0], a1 = c[1], a2 = c[2], a3 = c[3];
        for (int j = 0; j < lower; ++j) {
            c += n;
            const double xj = x[j];
            a0 += c[0] * xj;
            a1 += c[1] * xj;
            a2 += c[2] * xj;
            a3 += c[3] * xj;
        }
        net[i] = a0;
        net[i + 1] = a1;
        net[i + 2] = a2;
        net[i + 3] = a3;
    }
    // Takes the units left over from the blocks of four: with 10 units the blocks cover 0 to 7 and
    // this loop covers 8 and 9.
    for (; i < n; ++i) {
        const double* __restrict c = t + i;
        double a = c[0];
        for (int j = 0; j < lower; ++j) {
            c += n;
            a += c[0] * x[j];
        }
        net[i] = a;
    }
    Activate(IsSoftmaxLayer(), logSoftmax);
}

// The layer above adds into these deltas instead of setting them, so they must be zero before its
// backward pass for a new case.
void MLPLayer::ClearDeltas() { fDeltas = 0.0; }

// Gives this layer's output as if lower unit k didn't exist, without touching the weights. It
// overwrites the net inputs and unit values, so a normal forward pass is needed before
// back-propagating the full network.
void MLPLayer::OutputWithRemovedHiddenUnit(int k, bool logSoftmax) {
    if (fpLower == nullptr || fLayerType == InputLayer) return;
    const double* x = fpLower->GetPtrUnitValues();
    const int width = fNUnitsLower;
    const double* row = GetWeights();
    for (int i = 0; i < fNUnits; ++i, row += width) {
        double net = row[0];
        for (int j = 0; j < width - 1; ++j)
            if (j != k) net += row[j + 1] * x[j];
        fUnitCombinations[i] = net;
    }
    Activate(fActivFunc == ActSoftMax, logSoftmax);
}

// Expects fDeltas to hold the error's derivative by each unit's net input. From that it adds to
// the gradient and finishes the lower layer's deltas, so that the lower layer can call
// BackPropagate() next.
void MLPLayer::PropagateDeltas() {
    if (fpLower == nullptr || fNUnits == 0) return;
    const double* __restrict x = fpLower->GetPtrUnitValues();
    // An input layer has an empty delta array, and nothing lies below it to train, so the downward
    // step is skipped there.
    const bool lowerHasDeltas = fpLower->GetLayerType() != InputLayer;
    double* __restrict lowerDeltas = lowerHasDeltas ? fpLower->GetDeltas() : nullptr;
    const int width = fNUnitsLower;
    const int lower = width - 1;
    const double* row = GetWeights();
    double* grad = &fAccumGradient[0];
    const double* deltas = &fDeltas[0];
    for (int i = 0; i < fNUnits; ++i, row += width, grad += width) {
        const double delta = deltas[i];
        // The bias acts as a weight on a constant input of 1, so its gradient is the delta itself;
        // a lower value of 3 with delta 0.2 adds 0.6 to its weight's gradient.
        grad[0] += delta;
        // Element by element, so the compiler can run them side by side.
        double* __restrict g = grad + 1;
        for (int j = 0; j < lower; ++j) g[j] += x[j] * delta;
        if (lowerDeltas != nullptr) {
            const double* __restrict w = row + 1;
            for (int j = 0; j < lower; ++j) lowerDeltas[j] += w[j] * delta;
        }
    }
    // The derivative multiplies the finished sum, so this has to wait until all units above have
    // added their share. It also means that a second call without clearing would scale the old
    // part again.
    if (lowerDeltas != nullptr) {
        // The activation chosen once for the loop (the derivative of any other is 1).
        const int lowerActiv = fpLower->GetActivationFunction();
        if (lowerActiv == ActTanH) {
            for (int j = 0; j < lower; ++j) lowerDeltas[j] *= DerivativeFromValue(ActTanH, x[j]);
        } else if (lowerActiv == ActSigmoid) {
            for (int j = 0; j < lower; ++j) lowerDeltas[j] *= DerivativeFromValue(ActSigmoid, x[j]);
        }
    }
}

// Starts the backward pass at the output layer; targets must hold one value per unit. A sigmoid
// unit at 0.8 with target 1 gets -0.2 * 0.16 = -0.032. For identity and softmax the delta is just
// output minus target, which for softmax is the gradient of the cross-entropy error.
void MLPLayer::BackPropagate(const double* targets, bool expFirst) {
    for (int i = 0; i < fNUnits; ++i) {
        double y = fUnitValues[i];
        // Turns a stored log-softmax value back into a probability before it is compared with the
        // target.
        if (expFirst) y = ExpOflCheck(y);
        fDeltas[i] = (y - targets[i]) * DerivativeFromValue(fActivFunc, y);
    }
    PropagateDeltas();
}

// For hidden layers: the layer above must have gone first, because its pass fills the deltas used
// here.
void MLPLayer::BackPropagate() { PropagateDeltas(); }

// Weights and gradient have the same size and order, so flat vectors filled with the same start
// for each layer line up element by element. Loading weights doesn't refresh the transposed copy.
int MLPLayer::WeightsIn(const std::valarray<double>& v, int start) {
    return NNLayerShared::LoadBlock(fLayerWeights, v, start);
}

int MLPLayer::WeightsOut(std::valarray<double>& v, int start) const {
    return NNLayerShared::StoreBlock(fLayerWeights, v, start);
}

int MLPLayer::GradientOut(std::valarray<double>& v, int start) const {
    return NNLayerShared::StoreBlock(fAccumGradient, v, start);
}

int MLPLayer::GradientIn(const std::valarray<double>& v, int start) {
    return NNLayerShared::LoadBlock(fAccumGradient, v, start);
}

// No root is taken, so the results of several layers can simply be added up.
double MLPLayer::GradientSSQ() const {
    double sum = 0.0;
    for (std::size_t i = 0; i < fAccumGradient.size(); ++i) sum += fAccumGradient[i] * fAccumGradient[i];
    return sum;
}

int MLPLayer::InitializeWeights(AkNeuralMath_820::AkRandom& rng, double lo, double hi) {
    const int n = GetNWeights();
    // A draw r maps to lo + r * (hi - lo): bounds -0.5 and 0.5 with a draw of 0.75 give 0.25. The
    // draws follow storage order, so the same generator state gives the same weights.
    for (int i = 0; i < n; ++i) fLayerWeights[i] = lo + rng.GetRandom() * (hi - lo);
    return n;
}

int MLPLayer::InitializeWeights(AkNeuralMath_820::AkRandom& rng) {
    return InitializeWeights(rng, fInitWeightLower, fInitWeightUpper);
}

// Changes this layer alone. To add a unit to a network, call it on the hidden layer, which gains a
// row, and on the output layer above, which gains a column; the new unit comes last in both, so
// the indexes agree. An input layer returns 0.
int MLPLayer::AddHiddenUnit(AkNeuralMath_820::AkRandom& rng) {
    const double range = fInitWeightUpper - fInitWeightLower;
    if (fLayerType == OutputLayer) {
        const int oldWidth = fNUnitsLower;
        // Built as a new array because resizing a valarray discards its contents, and because a
        // wider row moves the old weights: with the width going from 3 to 4, unit 1's column 2
        // moves from index 5 to 6.
        std::valarray<double> grown(static_cast<std::size_t>(fNUnits) * (oldWidth + 1));
        for (int i = 0; i < fNUnits; ++i) {
            for (int j = 0; j < oldWidth; ++j) grown[i * (oldWidth + 1) + j] = fLayerWeights[i * oldWidth + j];
            grown[i * (oldWidth + 1) + oldWidth] = fInitWeightLower + rng.GetRandom() * range;
        }
        fLayerWeights.swap(grown);
        fNUnitsLower = oldWidth + 1;
    } else if (fLayerType == HiddenLayer) {
        const std::size_t oldSize = fLayerWeights.size();
        std::valarray<double> grown(oldSize + fNUnitsLower);
        for (std::size_t i = 0; i < oldSize; ++i) grown[i] = fLayerWeights[i];
        for (int j = 0; j < fNUnitsLower; ++j) grown[oldSize + j] = fInitWeightLower + rng.GetRandom() * range;
        fLayerWeights.swap(grown);
        fNUnits += 1;
    } else {
        return 0;
    }
    // Comes after the swap and the new count, since the sizes are taken from them. Values, deltas
    // and gradient from before the change no longer apply.
    SizeCaseArrays();
    ResizeZero(fAccumGradient, fLayerWeights.size());
    return GetNWeights();
}

// The counterpart of AddHiddenUnit, again needed on both layers with the same k. A k out of range
// returns 0 and changes nothing.
int MLPLayer::RemoveHiddenUnit(int k) {
    if (fLayerType == OutputLayer) {
        // k + 1 is the column of lower unit k, so a width of 5 admits k from 0 to 3 and the bias
        // column can't be removed.
        if (fNUnitsLower <= 0 || k < 0 || k + 1 >= fNUnitsLower) return 0;
        const int oldWidth = fNUnitsLower;
        std::valarray<double> shrunk(static_cast<std::size_t>(fNUnits) * (oldWidth - 1));
        for (int i = 0; i < fNUnits; ++i) {
            int out = 0;
            // out advances for kept columns only, which closes the gap: removing k = 1 from a row
            // of 4 keeps columns 0, 1 and 3.
            for (int j = 0; j < oldWidth; ++j)
                if (j != k + 1) shrunk[i * (oldWidth - 1) + out++] = fLayerWeights[i * oldWidth + j];
        }
        fLayerWeights.swap(shrunk);
        fNUnitsLower = oldWidth - 1;
    } else if (fLayerType == HiddenLayer) {
        if (fNUnits <= 0 || k < 0 || k >= fNUnits) return 0;
        std::valarray<double> shrunk(static_cast<std::size_t>(fNUnits - 1) * fNUnitsLower);
        int out = 0;
        for (int i = 0; i < fNUnits; ++i)
            if (i != k)
                for (int j = 0; j < fNUnitsLower; ++j) shrunk[out++] = fLayerWeights[i * fNUnitsLower + j];
        fLayerWeights.swap(shrunk);
        fNUnits -= 1;
    } else {
        return 0;
    }
    SizeCaseArrays();
    ResizeZero(fAccumGradient, fLayerWeights.size());
    return GetNWeights();
}

// Exports all units, or for an output layer with a valid target the units of that target alone.
// Neuron ids count up from firstId, and nValues returns the number of biases and connection
// weights written.
AkXML_820::XMLElement* MLPLayer::ExportLayerXML(int firstId, bool withActivation, int target, int& nValues) {
    using namespace NNXMLTags_820;
    int first = 0;
    int count = fNUnits;
    if (fLayerType == OutputLayer) NNLayerShared::TargetUnits(fNOutputCategories, fNUnits, target, first, count);
    AkXML_820::XMLElement* layer = AkXML_820::XMLElement::Create(XML_ELE_NEURALLAYER);
    const bool oneTarget = fLayerType == OutputLayer && target >= 0 &&
                           target < static_cast<int>(fNOutputCategories.size());
    // With categories 3 and 2, target 1 announces 2 neurons; without a valid target the layer
    // announces all 5.
    layer->AddAttribute(XML_ATT_NOFNEURONS, static_cast<double>(oneTarget ? fNOutputCategories[target] : fNUnits));
    if (withActivation) {
        if (fActivFunc == ActTanH) layer->AddAttribute(XML_ATT_ACTIVATION, XML_VAL_ACTIVTANH);
        if (fActivFunc == ActSigmoid) layer->AddAttribute(XML_ATT_ACTIVATION, XML_VAL_ACTIVSIGMOID);
        if (fActivFunc == ActIdentity) layer->AddAttribute(XML_ATT_ACTIVATION, XML_VAL_ACTIVIDENTITY);
        // Softmax is written as an identity activation plus a normalization over the layer.
        if (fActivFunc == ActSoftMax) {
            layer->AddAttribute(XML_ATT_ACTIVATION, XML_VAL_ACTIVIDENTITY);
            layer->AddAttribute(XML_ATT_NORMMATHOD, XML_VAL_SOFTMAX);
        }
    }
    nValues = 0;
    const int width = fNUnitsLower;
    for (int c = 0; c < count; ++c) {
        const int unit = first + c;
        const double* row = &fLayerWeights[static_cast<std::size_t>(unit) * width];
        AkXML_820::XMLElement* neuron = AkXML_820::XMLElement::Create(XML_ELE_NEURON);
        neuron->AddAttribute(XML_ATT_NEURONID, static_cast<double>(firstId + c));
        neuron->AddAttribute(XML_ATT_NEURONBIAS, row[0]);
        ++nValues;
        for (int j = 1; j < width; ++j) {
            // Assumes that the lower units have the ids just before firstId: with firstId 10 and
            // width 4, j = 1 to 3 gives the ids 7, 8 and 9.
            NNLayerShared::AddConnection(*neuron, firstId - width + j, row[j]);
            ++nValues;
        }
        layer->AddElement(neuron);
    }
    return layer;
}

// Returns the unit's row, bias first. width is set to 0 in all cases, and an input layer or an
// invalid unit gives an empty vector.
void MLPLayer::GetUnitParameters(int unit, std::vector<double>& parameters, double& width) const {
    width = 0.0;
    parameters.clear();
    if (fLayerType == InputLayer || unit < 0 || unit >= fNUnits) return;
    const double* row = &fLayerWeights[static_cast<std::size_t>(unit) * fNUnitsLower];
    parameters.assign(row, row + fNUnitsLower);
}

// The sizes a record announces must agree with each other and with the layer below before
// anything is sized from them.
void MLPLayer::ReadFields(int type, int units, int lower, int activ, double lo, double hi) {
    // Sets the scalars alone; the readers must still bring the arrays into line with them.
    fLayerType = type;
    fNUnits = units;
    fNUnitsLower = lower;
    fActivFunc = activ;
    fInitWeightLower = lo;
    fInitWeightUpper = hi;
}

namespace {

// The width must match the layer below, 5 for 4 lower units, so layers have to be read from the
// bottom up. The range test relies on InputLayer and OutputLayer being the lowest and highest
// type.
bool ShapeIsSound(int type, int units, int lower, const MLPLayer* below) {
    if (type < InputLayer || type > OutputLayer || units < 0 || lower < 0) return false;
    if (type == InputLayer) return lower == 0;
    if (below == nullptr) return false;
    return lower == below->GetNUnits() + 1;
}

} // namespace

// The order of the fields is the record format and must stay in step with ReadObject. An input
// layer writes no weights, but it does write its category count.
int MLPLayer::WriteObject(std::fstream& out) const {
    int bytes = WriteTag(out, kTag);
    bytes += WriteInt(out, fLayerType);
    bytes += WriteInt(out, fNUnits);
    bytes += WriteInt(out, fNUnitsLower);
    bytes += WriteInt(out, fActivFunc);
    bytes += WriteDouble(out, fInitWeightLower);
    bytes += WriteDouble(out, fInitWeightUpper);
    if (fLayerType != InputLayer)
        for (std::size_t i = 0; i < fLayerWeights.size(); ++i) bytes += WriteDouble(out, fLayerWeights[i]);
    bytes += WriteInt(out, static_cast<int>(fNOutputCategories.size()));
    for (int c : fNOutputCategories) bytes += WriteInt(out, c);
    return bytes;
}

int MLPLayer::ReadObject(std::fstream& in) {
    if (!ReadTag(in, kTag)) ThrowReadError(kClassName);
    const int type = ReadInt(in);
    const int units = ReadInt(in);
    const int lower = ReadInt(in);
    const int activ = ReadInt(in);
    const double lo = ReadDouble(in);
    const double hi = ReadDouble(in);
    if (!in || !ShapeIsSound(type, units, lower, fpLower)) ThrowReadError(kClassName);
    // Multiplied in 64 bits, because 100000 units with rows of 50000 already exceed a 32-bit int.
    // The result is checked against the stream before anything is allocated.
    const std::int64_t nWeights = type == InputLayer ? 0 : static_cast<std::int64_t>(units) * lower;
    if (!CountFits(in, nWeights, kDoubleBytes)) ThrowReadError(kClassName);
    ReadFields(type, units, lower, activ, lo, hi);
    ResizeZero(fLayerWeights, static_cast<std::size_t>(nWeights));
    for (std::int64_t i = 0; i < nWeights; ++i) fLayerWeights[i] = ReadDouble(in);
    int nCategories = 0;
    if (!ReadCount(in, nCategories, kIntBytes)) ThrowReadError(kClassName);
    fNOutputCategories.assign(nCategories, 0);
    int sum = 0;
    for (int& c : fNOutputCategories) {
        c = ReadInt(in);
        sum += c;
    }
    // Categories split the output units into groups, so 5 units may come with 3 and 2 but not with
    // 3 and 3. Having no categories is valid for any layer type.
    if (!in || (nCategories > 0 && (type != OutputLayer || sum != units))) ThrowReadError(kClassName);
    ResizeZero(fAccumGradient, fLayerWeights.size());
    SizeCaseArrays();
    return kFixedBytes + static_cast<int>(nWeights) * kDoubleBytes + nCategories * kIntBytes;
}

// Writes the same values in the same order as WriteObject; ReadObjectXML parses them by that
// order.
int MLPLayer::WriteObjectXML(std::ostream& out) const {
    const AkXML_820::XMLObj obj(kClassName, kXMLDepth);
    obj.StartObj(out);
    obj.WriteSubElement(out, fLayerType);
    obj.WriteSubElement(out, fNUnits);
    obj.WriteSubElement(out, fNUnitsLower);
    obj.WriteSubElement(out, fActivFunc);
    obj.WriteSubElement(out, fInitWeightLower);
    obj.WriteSubElement(out, fInitWeightUpper);
    int items = kFixedXMLItems;
    if (fLayerType != InputLayer) {
        for (std::size_t i = 0; i < fLayerWeights.size(); ++i) obj.WriteSubElement(out, fLayerWeights[i]);
        items += static_cast<int>(fLayerWeights.size());
    }
    obj.WriteSubElement(out, static_cast<int>(fNOutputCategories.size()));
    for (int c : fNOutputCategories) obj.WriteSubElement(out, c);
    obj.EndObj(out);
    return items + static_cast<int>(fNOutputCategories.size());
}

int MLPLayer::ReadObjectXML(std::ifstream& in) {
    int type = 0, units = 0, lower = 0, activ = 0;
    double lo = 0.0, hi = 0.0;
    // The tests run from left to right and stop at the first failure, so the shape is checked only
    // after all six values have been read.
    if (!AkXML_820::ParseStartObj(in, kClassName) || !AkXML_820::ParseValue(in, type) ||
        !AkXML_820::ParseValue(in, units) || !AkXML_820::ParseValue(in, lower) || !AkXML_820::ParseValue(in, activ) ||
        !AkXML_820::ParseValue(in, lo) || !AkXML_820::ParseValue(in, hi) || !ShapeIsSound(type, units, lower, fpLower))
        ThrowXMLReadFailure(kClassName);
    const std::int64_t nWeights = type == InputLayer ? 0 : static_cast<std::int64_t>(units) * lower;
    // Every value line is longer than 17 bytes; the stream must be able to hold them.
    if (!CountFits(in, nWeights, 17)) ThrowXMLReadFailure(kClassName);
    std::valarray<double> weights(static_cast<std::size_t>(nWeights));
    for (std::int64_t i = 0; i < nWeights; ++i)
        if (!AkXML_820::ParseValue(in, weights[i])) ThrowXMLReadFailure(kClassName);
    int nCategories = 0;
    if (!AkXML_820::ParseCount(in, nCategories)) ThrowXMLReadFailure(kClassName);
    std::vector<int> categories(nCategories, 0);
    int sum = 0;
    for (int& c : categories) {
        if (!AkXML_820::ParseValue(in, c)) ThrowXMLReadFailure(kClassName);
        sum += c;
    }
    if ((nCategories > 0 && (type != OutputLayer || sum != units)) || !AkXML_820::ParseEndObj(in))
        ThrowXMLReadFailure(kClassName);
    // Weights and categories were collected in locals, so the members change only after the end of
    // the record has parsed.
    ReadFields(type, units, lower, activ, lo, hi);
    fLayerWeights.swap(weights);
    fNOutputCategories.swap(categories);
    ResizeZero(fAccumGradient, fLayerWeights.size());
    SizeCaseArrays();
    return kFixedXMLItems + static_cast<int>(nWeights) + nCategories;
}

void MLPLayer::Display(std::ostream& out) const {
    out << "Start of MLPLayer display" << std::endl;
    out << "fLayerType = ";
    AkNNCommon_820::Display(out, static_cast<LayerType>(fLayerType));
    out << "fNUnits = " << fNUnits << std::endl;
    out << "fNUnitsLower = " << fNUnitsLower << std::endl;
    out << "fActivFunc = ";
    AkNNCommon_820::Display(out, static_cast<ActivationFunction>(fActivFunc));
    AkNNCommon_820::Display(out, "fInitWeightLower", fInitWeightLower);
    AkNNCommon_820::Display(out, "fInitWeightUpper", fInitWeightUpper);
    DisplayD(out, fLayerWeights, "fLayerWeights");
    // The layer doesn't record whether its last pass stored logarithms, so the label names both
    // possibilities.
    DisplayD(out, fUnitValues, IsSoftmaxLayer() ? "fUnitValues: unit values or their logarithm" : "fUnitValues");
    DisplayD(out, fUnitCombinations, "fUnitCombinations");
    DisplayD(out, fDeltas, "fDeltas");
    DisplayD(out, fAccumGradient, "fAccumGradient");
    DisplayI(out, fNOutputCategories, "fNOutputCategories");
    out << "End of MLPLayer display" << std::endl;
}

} // namespace AkNeural_820
