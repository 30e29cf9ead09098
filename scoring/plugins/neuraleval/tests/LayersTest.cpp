// The layer arithmetic on hand-made neurons: unit functions at their edges, the softmax, radial
// basis units, the Kohonen winner and the read positions of a layer.
#include "neuraleval/LinearEncoder.h"
#include "neuraleval/VlmKohonenLayer.h"
#include "neuraleval/VlmMLPLayers.h"
#include "neuraleval/VlmNeuron.h"
#include "neuraleval/VlmRBFLayer.h"
#include "neuraleval/VlmRBFOutputLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace layers_test {

using namespace AkVelmoraScore_820;

// A neuron at position index with a bias and connections (position, weight).
VlmNeuron* MakeNeuron(int index, double bias, const std::vector<std::pair<int, double>>& connections) {
    // Hands back a raw pointer. The tests that build a layer pass the neuron in and do not delete
    // it afterwards; the one that only calls VlmNeuron::FillIds deletes its neurons itself.
    auto* neuron = new VlmNeuron(index);
    neuron->SetBias(bias);
    // Split into two parallel vectors: entry i of from and entry i of weights describe the same
    // connection, so both must be filled in one pass.
    std::vector<int> from;
    std::vector<double> weights;
    for (const auto& [position, weight] : connections) {
        from.push_back(position);
        weights.push_back(weight);
    }
    neuron->SetFromIndexes(from);
    neuron->SetWeights(weights);
    return neuron;
}

// Unit value of one hidden unit whose net input is z (bias z, no connections).
double UnitValue(int activation, double z, double threshold = 0.0) {
    VlmMLPLayers layer(VlmINLayers::kHiddenLayer, 1, {MakeNeuron(0, z, {})}, activation, 1, threshold);
    // One slot is enough because the unit sits at position 0 and reads no other position.
    std::vector<double> activations(1, 0.0);
    return layer.ComputeActivatedValues(activations)[0];
}

// The logistic cases straddle the double range: e^709 is still finite, so the value at -709 is
// tiny but positive, while e^710 overflows and the value must be exactly 0, not merely close to
// it.
TEST(Layers, UnitFunctionsAtTheirEdges) {
    EXPECT_EQ(UnitValue(VlmINLayers::kLogistic, kLogisticUnderflow), 0.0);
    EXPECT_EQ(UnitValue(VlmINLayers::kLogistic, -710.0), 0.0);
    EXPECT_GT(UnitValue(VlmINLayers::kLogistic, -709.0), 0.0);
    EXPECT_EQ(UnitValue(VlmINLayers::kLogisticAlias, -800.0), 0.0);
    EXPECT_EQ(UnitValue(VlmINLayers::kThreshold, 0.3, 0.3), 0.0); // strictly above the threshold
    // This is the next double above 0.3, so the smallest possible step over the threshold already
    // switches the unit on.
    EXPECT_EQ(UnitValue(VlmINLayers::kThreshold, 0.30000000000000004, 0.3), 1.0);
    // Arctan is scaled by 2/pi: atan(1) is pi/4, which gives 0.5.
    EXPECT_DOUBLE_EQ(UnitValue(VlmINLayers::kArctan, 1.0), 0.5);
    // z / (1 + |z|) keeps the sign: -3 / 4 is -0.75.
    EXPECT_DOUBLE_EQ(UnitValue(VlmINLayers::kElliott, -3.0), -0.75);
    EXPECT_DOUBLE_EQ(UnitValue(VlmINLayers::kGauss, 2.0), std::exp(-4.0));
    EXPECT_DOUBLE_EQ(UnitValue(VlmINLayers::kReciprocal, 4.0), 0.25);
}

TEST(Layers, SoftmaxOutputLayerWritesItsProbabilities) {
    std::vector<VlmNeuron*> neurons = {MakeNeuron(1, 1.0, {}), MakeNeuron(2, 2.0, {}), MakeNeuron(3, 3.0, {})};
    VlmMLPLayers layer(VlmINLayers::kOutputLayer, 3, neurons, VlmINLayers::kSoftmax, 3, 0.0);
    // The units sit at positions 1 to 3, so the vector needs four slots; slot 0 belongs to no unit
    // of this layer.
    std::vector<double> activations(4, 0.0);
    const std::vector<double> out = layer.ComputeActivatedValues(activations);
    const double sum = std::exp(1.0) + std::exp(2.0) + std::exp(3.0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[0], 0.0900, 5e-5);
    EXPECT_NEAR(out[1], 0.2447, 5e-5);
    EXPECT_NEAR(out[2], 0.6652, 5e-5);
    EXPECT_DOUBLE_EQ(out[2], std::exp(3.0) / sum);
    // The returned vector counts from the layer's first unit, the activation vector by position,
    // so out[j] has to match activations[j + 1].
    EXPECT_EQ(activations[1], out[0]);
    EXPECT_EQ(activations[3], out[2]);
}

TEST(Layers, SoftmaxCoversTheSmallerOfCategoriesAndUnits) {
    const struct {
        int layerType;
        // Limits the softmax for output layers only. The hidden case passes 1 and still expects
        // all three units to share the sum; a limit of 1 would give 1, 0, 0.
        int outCategories;
        std::vector<double> expected;
    } cases[] = {
        // Two categories over three output units: the third unit stays 0.
        {VlmINLayers::kOutputLayer, 2, {std::exp(1.0) / (std::exp(1.0) + std::exp(2.0)), std::exp(2.0) / (std::exp(1.0) + std::exp(2.0)), 0.0}},
        // More categories than units: the softmax stops at the layer's units.
        {VlmINLayers::kOutputLayer, 7, {0.09003057317038046, 0.24472847105479764, 0.6652409557748218}},
        // A hidden softmax layer: over all its units.
        {VlmINLayers::kHiddenLayer, 1, {0.09003057317038046, 0.24472847105479764, 0.6652409557748218}},
    };
    for (const auto& c : cases) {
        std::vector<VlmNeuron*> neurons = {MakeNeuron(0, 1.0, {}), MakeNeuron(1, 2.0, {}), MakeNeuron(2, 3.0, {})};
        VlmMLPLayers layer(c.layerType, 3, neurons, VlmINLayers::kSoftmax, c.outCategories, 0.0);
        std::vector<double> activations(3, 0.0);
        const std::vector<double> out = layer.ComputeActivatedValues(activations);
        ASSERT_EQ(out.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-15) << c.outCategories << " " << i;
    }
}

TEST(Layers, RadialBasisUnits) {
    auto* centred = MakeNeuron(2, 0.0, {{0, 0.0}, {1, 0.0}});
    // The input (2, 0) lies at squared distance 4 from the centre (0, 0); divided by 2 * width *
    // width = 8 this gives the exponent -0.5 expected below.
    centred->SetWidth(2.0);
    VlmRBFLayer plain(1, {centred}, false);
    std::vector<double> activations = {2.0, 0.0, 0.0};
    EXPECT_EQ(plain.GetActivationFunction(), VlmINLayers::kRadialBasis);
    const std::vector<double> all = plain.ComputeActivatedValues(activations);
    // Unlike the perceptron layers above, which return just their own units, so the unit is read
    // at its position 2 and not at 0.
    ASSERT_EQ(all.size(), 3u); // the whole activation vector
    EXPECT_DOUBLE_EQ(all[2], std::exp(-0.5));

    // Equal distances: every normalised unit is 1 / units, however far the centres are.
    std::vector<VlmNeuron*> neurons;
    // Each centre is 40 away from the input on the first axis. With the default width of 1 the
    // exponent is -1600 / 2 = -800, and e^-800 is 0 in a double. Dividing the raw exponentials
    // would be 0 / 0, so 0.25 comes out only if the exponents are scaled before the exponential is
    // taken.
    for (int k = 0; k < 4; ++k) neurons.push_back(MakeNeuron(2 + k, 0.0, {{0, k % 2 == 0 ? 40.0 : -40.0}, {1, 0.0}}));
    VlmRBFLayer normalised(4, neurons, true);
    EXPECT_EQ(normalised.GetActivationFunction(), VlmINLayers::kRadialBasisNormalized);
    std::vector<double> far = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const std::vector<double> units = normalised.ComputeActivatedValues(far);
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(units[2 + k], 0.25);
}

TEST(Layers, RadialBasisOutputLayerIsLinear) {
    // Bias 0.5 plus 2 * 3 minus 1 * 4 gives 2.5, with no radial function applied. The same value
    // must land at the unit's position 2, and GetWeights puts the bias ahead of the connection
    // weights.
    VlmRBFOutputLayer layer(1, {MakeNeuron(2, 0.5, {{0, 2.0}, {1, -1.0}})}, 1);
    std::vector<double> activations = {3.0, 4.0, 0.0};
    EXPECT_EQ(layer.ComputeActivatedValues(activations), std::vector<double>{0.5 + 6.0 - 4.0});
    EXPECT_EQ(activations[2], 2.5);
    EXPECT_EQ(layer.GetWeights(), (std::vector<double>{0.5, 2.0, -1.0}));
}

TEST(Layers, KohonenWinnerAndItsCoordinates) {
    // Unit k's weight row is (k, 0): the input (7, 0) is nearest to unit 7.
    std::vector<double> weights;
    // The rows lie one after another in a flat vector, two weights per unit, 18 values in all.
    for (int k = 0; k < 9; ++k) weights.insert(weights.end(), {static_cast<double>(k), 0.0});
    VlmKohonenLayer map(9, weights, VlmINLayers::kIdentity);
    std::vector<double> input = {7.0, 0.0};
    EXPECT_EQ(map.ComputeActivatedValues(input), (std::vector<double>{7.0, 0.0})); // 1 by 1 until sized
    map.SetDemensions(3, 3);
    // Unit 7 in rows of three is (7 / 3, 7 % 3) = (2, 1); with a single column the same rule gave
    // (7, 0).
    EXPECT_EQ(map.ComputeActivatedValues(input), (std::vector<double>{2.0, 1.0}));
    // Halfway between units 3 and 4: the lower unit wins.
    std::vector<double> between = {3.5, 0.0};
    // Both units are 0.5 away. Unit 3 is (1, 0), and a tie going to unit 4 would show as (1, 1).
    EXPECT_EQ(map.ComputeActivatedValues(between), (std::vector<double>{1.0, 0.0}));
}

TEST(Layers, ReadPositionsAreTheUnionInFirstSeenOrder) {
    std::vector<VlmNeuron*> neurons = {MakeNeuron(5, 0, {{0, 1}, {1, 1}}), MakeNeuron(6, 0, {{1, 1}, {2, 1}}),
                                       MakeNeuron(7, 0, {{0, 1}, {1, 1}})};
    std::vector<int> indexes;
    std::vector<int> fromIndexes;
    VlmNeuron::FillIds(neurons, indexes, fromIndexes);
    EXPECT_EQ(indexes, (std::vector<int>{5, 6, 7}));
    // Positions 0 and 1 come from the first neuron and 2 from the second; the third adds nothing
    // new, and repeats are dropped.
    EXPECT_EQ(fromIndexes, (std::vector<int>{0, 1, 2}));
    // No layer was given these neurons, so the test frees them.
    for (VlmNeuron* neuron : neurons) delete neuron;
}

TEST(Layers, NeuronDefaults) {
    const VlmNeuron neuron(3);
    EXPECT_EQ(neuron.GetBias(), 0.0);
    EXPECT_EQ(neuron.GetWidth(), 1.0);
    // The lowest finite double, not the smallest positive one.
    EXPECT_EQ(neuron.GetAltitude(), -1.7976931348623157e308);
}

TEST(LinearEncoder, LineThroughTwoPoints) {
    const LinearEncoder tenth(0, 0, 10, 1);
    EXPECT_DOUBLE_EQ(tenth.Normalize(5), 0.5);
    EXPECT_DOUBLE_EQ(tenth.Normalize(20), 2.0); // no clipping
    EXPECT_DOUBLE_EQ(tenth.Unnormalize(0.5), 5.0);
    // The arguments are two points (2, -1) and (4, 1): the slope is 2 / 2 = 1 and the intercept -1
    // - 2 = -3.
    const LinearEncoder shifted(2, -1, 4, 1);
    EXPECT_DOUBLE_EQ(shifted.GetSlope(), 1.0);
    EXPECT_DOUBLE_EQ(shifted.GetIntercept(), -3.0);
    const LinearEncoder standard;
    EXPECT_EQ(standard.GetMin(), -100.0);
    EXPECT_EQ(standard.GetMax(), 100.0);
    std::ostringstream dump;
    tenth.Display(dump);
    // Compared as exact text, including line breaks and leading spaces, so a change in number
    // formatting fails here too.
    EXPECT_EQ(dump.str(), "Linear Encoder display: \nfMin = 0; fMax = 10; fSlope = 0.1; fIntercept = 0\n    End of Linear Enconder\n\n");
}

}  // namespace layers_test
