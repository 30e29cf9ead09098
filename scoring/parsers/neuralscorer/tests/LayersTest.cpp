// The network's computing pieces against hand calculations: activations, softmax, the layers'
// passes over an activation vector, the encoder line, the input units and the map's winner.
#include "neuralscorer/ScoringINLayers.h"
#include "neuralscorer/ScoringInputLayer.h"
#include "neuralscorer/ScoringLinearEncoder.h"
#include "neuralscorer/ScoringNeuron.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace layers_test {

using namespace AkScoring_820;

constexpr double kMissing = -1.7976931348623157e308;

ScoringNeuron* Neuron(int index, double bias, std::vector<int> from, std::vector<double> weights, double width = 1.0) {
    auto* n = new ScoringNeuron(index);
    n->SetBias(bias);
    n->SetFromIndexes(from);
    n->SetWeights(weights);
    n->SetWidth(width);
    return n;
}

TEST(Activation, LogisticFloorAndSoftmax) {
    EXPECT_EQ(Sigmoid(-710.0), 0.0);
    EXPECT_EQ(Sigmoid(-709.782712893384), 0.0);
    EXPECT_GT(Sigmoid(-709.78), 0.0);
    EXPECT_EQ(Sigmoid(0.0), 0.5);

    std::vector<double> out{9.0, 9.0};
    SoftmaxAllVar({1.0, 2.0}, 2, out);
    EXPECT_NEAR(out[0], 1.0 / (1.0 + std::exp(1.0)), 1e-15);
    EXPECT_NEAR(out[1], 1.0 / (1.0 + std::exp(-1.0)), 1e-15);
    EXPECT_NEAR(out[0], 0.2689, 1e-4);
    std::vector<double> untouched{9.0, 9.0};
    SoftmaxAllVar({1.0, 2.0}, 0, untouched);
    EXPECT_EQ(untouched, (std::vector<double>{9.0, 9.0}));
    // Large values: the maximum is subtracted first, so nothing overflows.
    SoftmaxAllVar({1000.0, 1000.0}, 2, out);
    EXPECT_EQ(out[0], 0.5);
}

// One unit with net input v = bias (no connections) under every activation with a formula.
TEST(Activation, EveryPerceptronFunction) {
    struct Case {
        int code;
        double v;
        double expected;
    };
    const double pi = 3.141592653589793;
    const Case cases[] = {
        {ScoringINLayers::kTanHAF, 0.5, std::tanh(0.5)},
        {ScoringINLayers::kSigmoidAF, 0.5, 1.0 / (1.0 + std::exp(-0.5))},
        {ScoringINLayers::kIdentityAF, -2.25, -2.25},
        {ScoringINLayers::kExponentialAF, 0.5, std::exp(0.5)},
        {ScoringINLayers::kReciprocalAF, 4.0, 0.25},
        {ScoringINLayers::kSquareAF, -3.0, 9.0},
        {ScoringINLayers::kGaussAF, 0.5, std::exp(-0.25)},
        {ScoringINLayers::kSineAF, 0.5, std::sin(0.5)},
        {ScoringINLayers::kCosineAF, 0.5, std::cos(0.5)},
        {ScoringINLayers::kElliottAF, -3.0, -0.75},
        {ScoringINLayers::kArctanAF, 1.0, 0.5},  // 2 atan(1) / pi
        {ScoringINLayers::kArctanAF, 0.5, 2.0 * std::atan(0.5) / pi},
    };
    for (const Case& c : cases) {
        ScoringMLPLayers layer(1, 1, {Neuron(1, c.v, {}, {})}, c.code, 1, kMissing);
        std::vector<double> act(2, 0.0);
        const std::vector<double> out = layer.ComputeActivatedValues(act);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_DOUBLE_EQ(out[0], c.expected) << c.code;
        EXPECT_EQ(act[1], out[0]);
    }
}

TEST(Activation, ThresholdIsStrict) {
    ScoringMLPLayers layer(1, 2, {Neuron(1, 0.5, {}, {}), Neuron(2, 0.75, {}, {})}, ScoringINLayers::kThresholdAF, 1,
                           0.5);
    std::vector<double> act(3, 0.0);
    EXPECT_EQ(layer.ComputeActivatedValues(act), (std::vector<double>{0.0, 1.0}));
    // Without a threshold (the missing number) every finite net input is above it.
    ScoringMLPLayers open(1, 1, {Neuron(1, -1e300, {}, {})}, ScoringINLayers::kThresholdAF, 1, kMissing);
    EXPECT_EQ(open.ComputeActivatedValues(act), (std::vector<double>{1.0}));
}

TEST(Layers, PerceptronReadsSourcesAndWritesItsUnits) {
    // Inputs at 0 and 1; two hidden units at 2 and 3; a softmax output over two categories at 4, 5.
    std::vector<double> act{1.0, -2.0, 0.0, 0.0, 0.0, 0.0};
    ScoringMLPLayers hidden(1, 2, {Neuron(2, 0.5, {0, 1}, {1.0, 0.25}), Neuron(3, 0.0, {1}, {-1.0})},
                            ScoringINLayers::kIdentityAF, 1, kMissing);
    EXPECT_EQ(hidden.GetFromIndexes(), (std::vector<int>{0, 1}));
    EXPECT_EQ(hidden.GetIndexes(), (std::vector<int>{2, 3}));
    EXPECT_EQ(hidden.ComputeActivatedValues(act), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(act[2], 1.0);
    EXPECT_EQ(act[3], 2.0);

    ScoringMLPLayers output(2, 2, {Neuron(4, 0.0, {2}, {1.0}), Neuron(5, 0.0, {3}, {1.0})}, ScoringINLayers::kSoftmaxAF, 2,
                            kMissing);
    const std::vector<double> p = output.ComputeActivatedValues(act);
    EXPECT_NEAR(p[0], 1.0 / (1.0 + std::exp(1.0)), 1e-15);
    EXPECT_NEAR(p[0] + p[1], 1.0, 1e-15);
    EXPECT_EQ(act[4], p[0]);

    // More categories than units: the softmax covers the units only.
    ScoringMLPLayers wide(2, 1, {Neuron(4, 3.0, {}, {})}, ScoringINLayers::kSoftmaxAF, 5, kMissing);
    EXPECT_EQ(wide.ComputeActivatedValues(act), (std::vector<double>{1.0}));
}

TEST(Layers, RadialBasisPlainAndNormalised) {
    // Two units with centres (0, 0) width 1 and (1, 1) width 2 over inputs (1, 0).
    auto units = [] {
        return std::vector<ScoringNeuron*>{Neuron(2, 0.0, {0, 1}, {0.0, 0.0}, 1.0), Neuron(3, 0.0, {0, 1}, {1.0, 1.0}, 2.0)};
    };
    const double e0 = -0.5 * 1.0 / 1.0;
    const double e1 = -0.5 * 1.0 / 4.0;
    std::vector<double> act{1.0, 0.0, 0.0, 0.0, 0.0};
    ScoringRBFLayer plain(2, units(), false);
    EXPECT_EQ(plain.GetActivationFunction(), ScoringINLayers::kRadialBasisAF);
    const std::vector<double> whole = plain.ComputeActivatedValues(act);
    ASSERT_EQ(whole.size(), 5u);  // the whole activation vector
    EXPECT_DOUBLE_EQ(whole[2], std::exp(e0));
    EXPECT_DOUBLE_EQ(whole[3], std::exp(e1));

    ScoringRBFLayer normalised(2, units(), true);
    EXPECT_EQ(normalised.GetActivationFunction(), ScoringINLayers::kNormRadialBasisAF);
    normalised.ComputeActivatedValues(act);
    const double s = std::exp(e0 - e1) + 1.0;
    EXPECT_NEAR(act[2], std::exp(e0 - e1) / s, 1e-15);
    EXPECT_NEAR(act[3], 1.0 / s, 1e-15);

    ScoringRBFOutputLayer out(1, {Neuron(4, 0.5, {2, 3}, {2.0, -1.0})}, 1);
    EXPECT_EQ(out.GetActivationFunction(), ScoringINLayers::kIdentityAF);
    const std::vector<double> y = out.ComputeActivatedValues(act);
    EXPECT_DOUBLE_EQ(y[0], 0.5 + 2.0 * act[2] - act[3]);
}

TEST(Layers, FillIdsIsAUnionInFirstSeenOrder) {
    std::vector<ScoringNeuron*> neurons{Neuron(5, 0, {0, 1}, {1, 1}), Neuron(6, 0, {1, 2}, {1, 1}),
                                        Neuron(7, 0, {0, 1, 2}, {1, 1, 1})};
    std::vector<int> indexes, from;
    ScoringNeuron::FillIds(neurons, indexes, from);
    EXPECT_EQ(indexes, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(from, (std::vector<int>{0, 1, 2}));
    for (ScoringNeuron* n : neurons) delete n;
    ScoringNeuron::FillIds({}, indexes, from);
    EXPECT_TRUE(indexes.empty());
    EXPECT_TRUE(from.empty());
}

TEST(Layers, KohonenWinnerAndPosition) {
    // Twelve units on a 3 x 4 map, weights unit after unit over two inputs; unit u sits at (u, u).
    std::vector<double> weights;
    for (int u = 0; u < 12; ++u) {
        weights.push_back(u);
        weights.push_back(u);
    }
    ScoringKohonenLayer map(12, weights, 0);
    map.SetDemensions(3, 4);
    std::vector<double> in{9.1, 8.9};
    EXPECT_EQ(map.ComputeActivatedValues(in), (std::vector<double>{2.0, 1.0}));  // winner 9
    // Units 2 and 3 at the same distance from (2.5, 2.5): the lower index wins.
    std::vector<double> tie{2.5, 2.5};
    EXPECT_EQ(map.ComputeActivatedValues(tie), (std::vector<double>{0.0, 2.0}));
}

TEST(Encoder, TwoExtremePointsAndDisplay) {
    // Points (0, 0.1), (5, 0.2), (10, 0.9): the line through the extremes maps 5 to 0.5.
    ScoringLinearEncoder encoder(0.0, 0.1, 10.0, 0.9);
    EXPECT_DOUBLE_EQ(encoder.Normalize(5.0), 0.5);
    EXPECT_DOUBLE_EQ(encoder.Unnormalize(0.5), 5.0);
    EXPECT_DOUBLE_EQ(encoder.GetSlope(), 0.08);

    ScoringLinearEncoder plain;
    std::ostringstream text;
    plain.Display(text);
    EXPECT_EQ(text.str(), "Linear Encoder display: \nfMin = -100; fMax = 100; fSlope = 1; fIntercept = 0\n"
                          "    End of Linear Enconder\n\n");
}

TEST(Inputs, UnitsOfOneRecord) {
    ScoringLinearEncoder scale(0.0, 0.0, 10.0, 1.0);
    // Predictors: continuous (encoded), categorical of 3 units, flag, categorical of 3 units,
    // continuous without an encoder left.
    const std::vector<bool> isFlag{false, false, true, false, false};
    const std::vector<bool> isCategorical{false, true, true, true, false};
    const std::vector<int> units{1, 3, 1, 3, 1};
    struct Case {
        std::vector<double> values;
        std::vector<bool> present;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{5.0, 1.0, 1.0, 0.0, 7.0}, {true, true, true, true, true}, {0.5, 0, 1, 0, 1, 1, 0, 0, 7.0}},
        // A code outside its block (3 of 3 units, -1) sets no unit; a replaced flag gives 0.5.
        {{5.0, 3.0, 1.0, -1.0, 7.0}, {true, true, false, true, true}, {0.5, 0, 0, 0, 0.5, 0, 0, 0, 7.0}},
        // The missing number as a code sets no unit either.
        {{0.0, kMissing, 0.0, 2.0, 7.0}, {true, false, true, true, true}, {0.0, 0, 0, 0, 0, 0, 0, 1, 7.0}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got =
            ScoringInputLayer::ProcessInputs({&scale}, false, isFlag, units, 9, c.values, c.present, isCategorical);
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace layers_test
