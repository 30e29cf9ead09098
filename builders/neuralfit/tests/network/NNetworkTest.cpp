// The network's gradient, hidden-unit changes, accuracy, saved record and the guards on
// weight vectors and stored counts.

#include "NNNetworkSupport.h"
#include "NNRecordBytes.h"
#include "NNTestSupport.h"

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/network/MLPLayer.h"
#include "neuralfit/network/NNetwork.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"

#include "ArmedAllocationCounter.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <valarray>

namespace n_network_test {

using namespace AkNNCommon_820;
using AkNeural_820::MLPLayer;
using AkNeural_820::NNetwork;

// Rows of inputs in [-1, 1] and targets fitting the output: one-hot for softmax and
// continuous targets in (0, 1) otherwise (inside the range of every output activation).
aktest::VectorRecordSource MakeRows(int inputs, const std::vector<int>& categories, int n, unsigned long seed) {
    AkNeuralMath_820::AkRandom rng(seed, true);
    aktest::VectorRecordSource source;
    for (int r = 0; r < n; ++r) {
        std::vector<double> row;
        // Stretches a draw to the input range: 0.25 becomes -0.5 and 0.5 becomes 0.
        for (int i = 0; i < inputs; ++i) row.push_back(2.0 * rng.GetRandom() - 1.0);
        for (int c : categories) {
            if (c == 1) {
                // Keeps a continuous target between 0.1 and 0.9, a little inside the limits that a
                // sigmoid or tanh output can only approach.
                row.push_back(0.1 + 0.8 * rng.GetRandom());
            } else {
                // The draw is scaled to a category index, so 0.7 with three categories gives 2.
                // The remainder covers a draw of exactly 1.0, which would otherwise give index 3
                // and a target without any 1.
                const int hit = static_cast<int>(rng.GetRandom() * c) % c;
                for (int k = 0; k < c; ++k) row.push_back(k == hit ? 1.0 : 0.0);
            }
        }
        // A finished row holds the inputs first and then the targets in order, so 3 inputs with
        // categories {3, 2} make 8 values.
        source.Add(row);
    }
    return source;
}

// Error over all rows with the weights w, from a pass that computes no gradient. The network keeps
// w afterwards, so a caller that still needs the earlier weights or the gradient must take them
// out first.
double PassError(NNetwork& net, aktest::VectorRecordSource& rows, const std::valarray<double>& w) {
    // The reset has to come before the load, because resetting a layer for weights sets its
    // weights to zero.
    net.ResetForWeights();
    net.WeightsIn(w);
    int passed = 0;
    // The previous pass left the source at its end; without the rewind this one would find no rows
    // and add no error.
    rows.NewPass();
    net.PassRecords(rows, 1 << 20, passed, true, false);
    return net.GetAccumError();
}

// One network shape. An empty hidden list means the inputs feed the outputs directly; categories
// has one entry per target, 1 for a continuous one and more for a one-hot group.
struct Pairing {
    std::vector<int> hidden;
    ActivationFunction hiddenActivation;
    ActivationFunction outputActivation;
    std::vector<int> categories;
};

// Takes the gradient from one pass, then moves each weight a little up and down and compares the
// slope of the error with the gradient's entry for that weight.
TEST(NNetworkGradient, EqualsCentralDifferencesForEveryActivationPairing) {
    // Without a hidden layer the hidden activation has nothing to act on. Categories {1, 1} give
    // two continuous outputs, {3, 2} give five outputs in two softmax groups.
    const std::vector<Pairing> pairings = {
        {{}, ActTanH, ActIdentity, {1, 1}},
        {{}, ActTanH, ActSoftMax, {3}},
        {{}, ActTanH, ActSigmoid, {1}},
        {{4}, ActTanH, ActTanH, {1, 1}},
        {{4}, ActTanH, ActSigmoid, {1}},
        {{4}, ActTanH, ActIdentity, {1}},
        {{4}, ActTanH, ActSoftMax, {3, 2}},
        {{4}, ActSigmoid, ActTanH, {1}},
        {{4}, ActSigmoid, ActSigmoid, {1, 1}},
        {{4}, ActSigmoid, ActIdentity, {1}},
        {{4}, ActSigmoid, ActSoftMax, {3}},
        {{4, 3}, ActTanH, ActSoftMax, {3}},
        {{4, 3}, ActSigmoid, ActIdentity, {1, 1}},
        {{3, 5}, ActSigmoid, ActTanH, {1}},
    };
    for (std::size_t p = 0; p < pairings.size(); ++p) {
        const Pairing& pairing = pairings[p];
        SCOPED_TRACE("pairing " + std::to_string(p));
        AkNeural_820::MLPSettings settings = nntest::MakeSettings(3, pairing.categories, pairing.hidden,
                                                                  pairing.hiddenActivation, pairing.outputActivation);
        NNetwork net(settings);
        AkNeuralMath_820::AkRandom rng(1000 + p, true);
        net.InitializeWeights(rng, -1.0, 1.0);
        aktest::VectorRecordSource rows = MakeRows(3, pairing.categories, 25, 77 + p);
        std::valarray<double> w;
        // The starting weights are saved here since each PassError call below replaces those in
        // the network. The vector starts empty and is sized by the call.
        net.WeightsOut(w);
        net.ResetForBatch();
        int passed = 0;
        net.PassRecords(rows, 1 << 20, passed, false, false);
        std::valarray<double> gradient;
        // Read before the difference loop, whose passes reset the network. The count is asserted
        // because the loop uses the weight index for the gradient as well.
        ASSERT_EQ(net.GradientOut(gradient), net.GetNumberOfWeights());
        // A step this small leaves a truncation error of the order of h squared, 1e-10, while
        // rounding in the difference, divided by 2h, stays near 1e-11 for errors around 1. Both
        // lie well under the tolerance of 1e-6; a much smaller step would let the rounding grow.
        const double h = 1e-5;
        for (std::size_t i = 0; i < w.size(); ++i) {
            // Starts again from the saved weights for every i, so that exactly one weight is off
            // its place.
            std::valarray<double> moved = w;
            moved[i] = w[i] + h;
            const double up = PassError(net, rows, moved);
            moved[i] = w[i] - h;
            const double down = PassError(net, rows, moved);
            // The two errors lie 2h apart. For an error of w * w at w = 1 this gives (1.00001² -
            // 0.99999²) / 0.00002 = 2, the true slope.
            const double numeric = (up - down) / (2.0 * h);
            // The tolerance is absolute up to a slope of 1 and relative above it: a slope of 50
            // may differ by 5e-5.
            EXPECT_NEAR(gradient[i], numeric, 1e-6 * std::max(1.0, std::fabs(numeric))) << "weight " << i;
        }
    }
}

TEST(NNetworkPass, AllocatesNothing) {
    AkNeural_820::MLPSettings settings = nntest::MakeSettings(3, {3, 1}, {4, 3}, ActTanH, ActIdentity);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(2, true);
    net.InitializeWeights(rng);
    aktest::VectorRecordSource rows = MakeRows(3, {3, 1}, 30, 6);
    int passed = 0;
    // The source's first record sizes its own buffer; the pass itself must allocate nothing.
    rows.Next();
    // Rewinds past the record just read, so the counted pass sees all 30 rows again.
    rows.NewPass();
    // Both kinds of averages are switched on before the counter exists, so any setup they need is
    // not counted while their work during the pass is.
    net.SetComputeAverages(true);
    net.SetComputeErrorAverages(true);
    // Counting starts with this object, so the batch reset is held to the same rule as the pass.
    AllocationCounting::ArmedCounter counter;
    net.ResetForBatch();
    net.PassRecords(rows, 1000, passed, false, true);
    EXPECT_EQ(counter.Count(), 0);
    // Shows that the zero above comes from a pass that really ran over every row.
    EXPECT_EQ(passed, 30);
}

// A pass computes every unit from a copy of the weights laid out by lower unit; its values must
// be those of a forward sweep over the weights themselves to the bit, and the copy must follow
// weights loaded between passes. Unit counts around the block of four, two hidden layers and a
// log-softmax output included.
TEST(NNetworkPass, UnitValuesEqualTheForwardSweepToTheBit) {
    // The hidden sizes cover each remainder against blocks of four: 4 fills one block, 9 and 5
    // leave one unit over, 10 leaves two, 7 leaves three, and 3 does not fill a block.
    const std::vector<Pairing> pairings = {
        {{10}, ActTanH, ActIdentity, {1}},
        {{3}, ActSigmoid, ActTanH, {1, 1}},
        {{4, 7}, ActTanH, ActSoftMax, {3, 2}},
        {{9, 5}, ActSigmoid, ActSigmoid, {1}},
        {{}, ActTanH, ActSoftMax, {5}},
    };
    for (std::size_t p = 0; p < pairings.size(); ++p) {
        const Pairing& pairing = pairings[p];
        SCOPED_TRACE("pairing " + std::to_string(p));
        AkNeural_820::MLPSettings settings = nntest::MakeSettings(6, pairing.categories, pairing.hidden,
                                                                  pairing.hiddenActivation, pairing.outputActivation);
        NNetwork net(settings);
        AkNeuralMath_820::AkRandom rng(300 + p, true);
        net.InitializeWeights(rng, -1.5, 1.5);
        aktest::VectorRecordSource rows = MakeRows(6, pairing.categories, 12, 41 + p);
        // Layer 0 is the input layer, so the output layer's index is one more than the number of
        // hidden layers: 3 for {4, 7} and 1 for an empty list.
        const int last = settings.GetNumHiddenLayers() + 1;
        const int outputs = net.GetNUnits(last);
        // The loop walks the rows in step with the source's own position. Each pass takes one
        // record, and there is no rewind, so the record passed is the row in hand.
        for (const std::vector<double>& row : rows.Rows()) {
            net.ResetForBatch();
            int passed = 0;
            net.PassRecords(rows, 1, passed, false, false);
            ASSERT_EQ(passed, 1);
            // Copied out because the forward sweep below writes its values to the same units.
            const std::vector<double> fromPass(net.GetPtrUnitValues(last), net.GetPtrUnitValues(last) + outputs);
            net.ResetForCase();
            // Each row begins with its inputs, so its data pointer can serve as the input vector
            // although targets follow.
            net.ForwardPropagate(row.data(), true);
            for (int u = 0; u < outputs; ++u) EXPECT_EQ(fromPass[static_cast<std::size_t>(u)], net.GetPtrUnitValues(last)[u]) << u;
            // New weights before the next record's pass.
            std::valarray<double> w;
            net.WeightsOut(w);
            // The shift depends on the index, so weights change unevenly: 1.0 at index 3 becomes
            // 0.93. A pass still using its old copy would then differ from the forward sweep.
            for (std::size_t i = 0; i < w.size(); ++i) w[i] = w[i] * 0.9 + 0.01 * static_cast<double>(i % 7);
            net.WeightsIn(w);
        }
    }
}

TEST(NNetworkGradient, ShortVectorsChangeNothing) {
    AkNeural_820::MLPSettings settings = nntest::MakeSettings(3, {2}, {4}, ActTanH, ActSoftMax);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(5, true);
    net.InitializeWeights(rng, -1.0, 1.0);
    std::valarray<double> before;
    net.WeightsOut(before);
    // The constructor takes the value first, then the count: 25 nines for a network of 4 * 4 + 2 *
    // 5 = 26 weights. Nine lies outside the initial range of -1 to 1, so even a partial load would
    // show.
    const std::valarray<double> shorter(9.0, net.GetNumberOfWeights() - 1);
    EXPECT_EQ(net.WeightsIn(shorter), 0);
    EXPECT_EQ(net.GradientIn(shorter), 0);
    std::valarray<double> after;
    net.WeightsOut(after);
    std::valarray<double> gradient;
    // No pass has run, so the gradient must still be zero throughout; a nine here would mean that
    // the refused vector was partly taken.
    net.GradientOut(gradient);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i], before[i]);
        EXPECT_EQ(gradient[i], 0.0);
    }
}

// Finds the weakest unit the slow way, by really removing each unit from a network of its own and
// measuring the error, and expects the search on the intact network to name the same one.
TEST(NNetworkHiddenUnits, WeakestUnitIsTheOneWhoseRemovalLeavesTheLeastError) {
    AkNeural_820::MLPSettings settings = nntest::MakeSettings(3, {1}, {5}, ActTanH, ActIdentity);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(31, true);
    net.InitializeWeights(rng, -1.0, 1.0);
    std::valarray<double> w;
    net.WeightsOut(w);
    aktest::VectorRecordSource rows = MakeRows(3, {1}, 40, 9);
    std::vector<double> byHand;
    for (int k = 0; k < 5; ++k) {
        // Removal changes the network for good, so each k gets a new one with the saved weights,
        // and k counts in the original numbering.
        NNetwork copy(settings);
        copy.WeightsIn(w);
        copy.RemoveHiddenUnit(k);
        int passed = 0;
        rows.NewPass();
        copy.ResetForBatch();
        copy.PassRecords(rows, 1000, passed, true, false);
        byHand.push_back(copy.GetAccumError());
    }
    // The comparison with >= lets a later unit replace an earlier one of equal error, the same
    // rule the search follows for ties.
    int expected = 0;
    for (int k = 1; k < 5; ++k)
        if (byHand[expected] >= byHand[k]) expected = k;
    rows.NewPass();
    int weakest = -1;
    // A marker value that the search must leave in place, although it has to add up errors of its
    // own to compare the units.
    net.SetAccumError(12.5);
    net.WeakestHiddenUnit(rows, 1000, weakest);
    EXPECT_EQ(weakest, expected);
    EXPECT_EQ(net.GetAccumError(), 12.5);
}

TEST(NNetworkHiddenUnits, EqualSumsGoToTheLaterUnit) {
    // Units 1 and 2 are the same unit twice: removing either leaves the same error, the least
    // when the other three carry large output weights.
    AkNeural_820::MLPSettings settings = nntest::MakeSettings(1, {1}, {4}, ActTanH, ActIdentity);
    NNetwork net(settings);
    // Hidden rows (bias, weight) then the output row (bias, four weights).
    const std::valarray<double> w = {0.1, 1.0, 0.2, 0.5, 0.2, 0.5, -0.3, 2.0, 0.0, 3.0, 0.01, 0.01, -3.0};
    // Thirteen weights are four hidden rows of two and an output row of five. Units 1 and 2 reach
    // the output with weight 0.01, so losing one moves it by less than 0.01, while units 0 and 3
    // have weights 3 and -3.
    ASSERT_EQ(net.WeightsIn(w), 13);
    aktest::VectorRecordSource rows = MakeRows(1, {1}, 20, 4);
    int weakest = -1;
    net.WeakestHiddenUnit(rows, 1000, weakest);
    EXPECT_EQ(weakest, 2);

    // With a single hidden unit there is nothing to compare it with, yet the search must still
    // report index 0 and not leave the -1.
    AkNeural_820::MLPSettings single = nntest::MakeSettings(1, {1}, {1}, ActTanH, ActIdentity);
    NNetwork one(single);
    rows.NewPass();
    weakest = -1;
    one.WeakestHiddenUnit(rows, 1000, weakest);
    EXPECT_EQ(weakest, 0);
}

TEST(NNetworkHiddenUnits, AddAndRemoveResizeBothLayers) {
    AkNeural_820::MLPSettings settings = nntest::MakeSettings(4, {2}, {3}, ActTanH, ActSoftMax);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(8, true);
    net.InitializeWeights(rng);
    std::valarray<double> before;
    net.WeightsOut(before);
    // Every row has a bias in front: three hidden rows of 4 + 1 and two output rows of 3 + 1 make
    // 23. A fourth hidden unit adds a hidden row and lengthens both output rows, which makes 30.
    EXPECT_EQ(net.GetNumberOfWeights(), 3 * 5 + 2 * 4);
    EXPECT_EQ(net.AddHiddenUnit(rng), 4);
    EXPECT_EQ(net.GetNumberOfWeights(), 4 * 5 + 2 * 5);
    std::valarray<double> grown;
    net.WeightsOut(grown);
    // The old hidden rows stay; each output row keeps its values and gets one at its end.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(grown[i], before[i]);
    // The output rows now begin at 20 and are five long, where they began at 15 and were four
    // long. For u = 1 and j = 2, entry 27 must equal the old entry 21.
    for (int u = 0; u < 2; ++u)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(grown[20 + u * 5 + j], before[15 + u * 4 + j]);
    EXPECT_EQ(net.RemoveHiddenUnit(0), 3);
    std::valarray<double> shrunk;
    net.WeightsOut(shrunk);
    ASSERT_EQ(shrunk.size(), 23u);
    // Row 0 of the hidden layer and position 1 of every output row are gone.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(shrunk[i], grown[5 + i]);
    // The bias at position 0 stays where it was, and the weights behind the removed position move
    // down by one: for u = 0 and j = 1, shrunk[16] comes from grown[22].
    for (int u = 0; u < 2; ++u) {
        EXPECT_EQ(shrunk[15 + u * 4], grown[20 + u * 5]);
        for (int j = 1; j < 4; ++j) EXPECT_EQ(shrunk[15 + u * 4 + j], grown[20 + u * 5 + j + 1]);
    }
}

TEST(NNetworkAccuracy, MeanOverTargetsOfTheShareClassifiedCorrectly) {
    // Two categorical targets of 3 and 2 categories: a network without hidden layer whose
    // outputs copy its inputs predicts the input's category.
    AkNeural_820::MLPSettings settings = nntest::MakeSettings(5, {3, 2}, {}, ActTanH, ActIdentity);
    NNetwork net(settings);
    std::valarray<double> w(0.0, 5 * 6);
    // Position 0 of each row of six is the bias, so input u sits at 1 + u. For u = 2 this sets
    // w[15], and output 2 repeats input 2.
    for (int u = 0; u < 5; ++u) w[u * 6 + 1 + u] = 1.0;
    net.WeightsIn(w);
    aktest::VectorRecordSource rows;
    for (int r = 0; r < 100; ++r) {
        const int first = r % 3;
        const int second = r % 2;
        // Five inputs followed by five target values. Row 80, for example, shows categories 2 and
        // 0 in its inputs; its first target is set to 0, a miss, and its second to 0, a hit.
        std::vector<double> row(10, 0.0);
        row[first] = 1.0;
        row[3 + second] = 1.0;
        // Targets: right for the first target in 75 and the second in 50 of 100 cases.
        row[5 + (r < 75 ? first : (first + 1) % 3)] = 1.0;
        row[8 + (r % 4 < 2 ? second : 1 - second)] = 1.0;
        rows.Add(row);
    }
    int passed = 0;
    net.ResetForBatch();
    net.PassRecords(rows, 1000, passed, true, true);
    // The mean of the two shares, (0.75 + 0.50) / 2.
    EXPECT_DOUBLE_EQ(net.GetAccuracy(), 0.625);
    // Nothing passed: the accuracy stays.
    net.PassRecords(rows, 0, passed, true, true);
    EXPECT_EQ(passed, 0);
    EXPECT_DOUBLE_EQ(net.GetAccuracy(), 0.625);
}

TEST(MLPLayerExport, IdsWeightsAndSoftmaxWrittenAsIdentity) {
    MLPLayer input(InputLayer, 4, nullptr, ActIdentity, 0.0, 0.0);
    MLPLayer hidden(HiddenLayer, 3, &input, ActTanH, -1.0, 1.0);
    MLPLayer output(OutputLayer, 5, &hidden, ActSoftMax, {3, 2}, -1.0, 1.0);
    // The four inputs and the bias, which counts as a lower unit, so three hidden units have 3 * 5
    // weights.
    EXPECT_EQ(hidden.GetNUnitsLower(), 5);
    EXPECT_EQ(hidden.GetNWeights(), 15);
    std::valarray<double> w(15);
    // Each weight equals its position, so a number in the exported text tells which weight was
    // written there.
    for (int i = 0; i < 15; ++i) w[i] = i;
    hidden.WeightsIn(w, 0);
    EXPECT_EQ(hidden.GetWeights()[2 * 5 + 1], 11.0);  // unit 2 from lower unit 0
    int nValues = 0;
    // Neuron ids run on through the layers: inputs 1 to 4, hidden units from 5, outputs from 8.
    // The caller owns the returned element and deletes it.
    AkXML_820::XMLElement* element = hidden.ExportLayerXML(5, true, 0, nValues);
    std::string text;
    AkXML_820::ExportFormat format;
    element->ToString(text, format);
    delete element;
    // Line breaks are taken out so that a search can span a neuron's tag and its first connection.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    EXPECT_EQ(nValues, 15);
    EXPECT_NE(text.find("numberOfNeurons=\"3\" activationFunction=\"tanh\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Neuron id=\"5\" bias=\"0\"><Con from=\"1\" weight=\"1\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Con from=\"4\" weight=\"14\"/>"), std::string::npos) << text;
    // The bias is an attribute of the neuron and must not appear as a connection too.
    EXPECT_EQ(text.find("from=\"0\""), std::string::npos) << text;

    element = output.ExportLayerXML(8, true, 1, nValues);
    text.clear();
    element->ToString(text, format);
    delete element;
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    // Two units with three weights and a bias each, for the second target only. The variable still
    // held 15 before the call, so the count is set and not added to.
    EXPECT_EQ(nValues, 2 * 4);
    EXPECT_NE(text.find("numberOfNeurons=\"2\" activationFunction=\"identity\" normalizationMethod=\"softmax\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Con from=\"5\""), std::string::npos) << text;
}

TEST(MLPLayerSoftmax, GroupsAreNormalisedSeparately) {
    MLPLayer input(InputLayer, 2, nullptr, ActIdentity, 0.0, 0.0);
    MLPLayer output(OutputLayer, 5, &input, ActSoftMax, {3, 2}, -1.0, 1.0);
    AkNeuralMath_820::AkRandom rng(3, true);
    output.InitializeWeights(rng);
    const double x[] = {0.3, -0.7};
    input.StoreInputs(x, 2);
    output.ComputeActivatedValues(false);
    const double* y = output.GetPtrUnitValues();
    // Each group sums to 1 by itself. A single softmax over all five outputs would leave both sums
    // below 1.
    EXPECT_NEAR(y[0] + y[1] + y[2], 1.0, 1e-15);
    EXPECT_NEAR(y[3] + y[4], 1.0, 1e-15);
    output.ResetForWeights();
    EXPECT_EQ(output.GetWeights()[0], 0.0);
    EXPECT_EQ(output.GetPtrUnitValues()[0], 0.0);
}

// A network record written and read back scores the same; a record whose sizes disagree, or
// whose counts ask for more than the stream holds, is refused before anything is sized.
TEST(NNetworkRecord, RoundTripAndDamagedRecordsRefused) {
    AkNeural_820::MLPSettings settings = nntest::MakeSettings(3, {3}, {4}, ActSigmoid, ActSoftMax);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(12, true);
    net.InitializeWeights(rng);
    int written = 0;
    const std::string record =
        nntest::BinaryRecord([&](std::fstream& out) { return net.WriteObject(out); }, &written);
    EXPECT_EQ(written, static_cast<int>(record.size()));
    // 60 + the layers (42 + 8 per weight + 4 per category) + 4 per target + 8 per unit.
    EXPECT_EQ(written, 60 + 42 + (42 + 8 * 16) + (42 + 8 * 15 + 4 * 1) + 4 + 8 * 3);
    NNetwork back;
    const nntest::BinaryReadResult result =
        nntest::ReadBinary(record, [&](std::fstream& in) { return back.ReadObject(in); });
    // Reading must use up exactly what was written, or an object stored behind the network would
    // be read from the wrong place.
    EXPECT_EQ(result.bytes, written);
    EXPECT_TRUE(result.atEnd);
    const double x[] = {0.2, -0.4, 0.9};
    double a[3], b[3];
    net.Score(x, a);
    back.Score(x, b);
    for (int u = 0; u < 3; ++u) EXPECT_EQ(a[u], b[u]);

    // The weight count stored after the layers, then the algorithm type and a layer's unit count.
    const std::size_t weightCountAt = record.size() - 8 - 8 * 3 - 8 - 4 - 4 - 4 - 4 - 4 - 4;
    std::string message;
    struct Damage {
        const char* what;
        std::size_t at;
        std::int32_t value;
    };
    const std::size_t hiddenUnitsAt = 4 + 4 + 4 + 42 + 6 + 4;
    // Each entry overwrites one 32-bit field. The true weight count is 31, and 5 hidden units
    // contradict output rows made for 4. The last value is the largest 32-bit integer, which must
    // be refused before it is used as a size.
    const Damage damages[] = {
        {"weight count", weightCountAt, 99},
        {"unknown algorithm type", 4, 7},
        {"layer count", 8, 9},
        {"hidden units against the output layer", hiddenUnitsAt, 5},
        {"hidden units huge", hiddenUnitsAt, 0x7fffffff},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Damages a new copy each time, so only one field is wrong when the record is read.
        std::string damaged = record;
        std::memcpy(&damaged[d.at], &d.value, sizeof d.value);
        NNetwork target;
        EXPECT_TRUE(nntest::BinaryReadThrows(damaged, [&](std::fstream& in) { return target.ReadObject(in); }, &message));
    }
    // Without its first 12 bytes the record starts in the middle, at the input layer, and the
    // network's heading cannot be recognised.
    EXPECT_TRUE(nntest::BinaryReadThrows(record.substr(4 + 4 + 4),
                                         [&](std::fstream& in) { return back.ReadObject(in); }, &message));
    EXPECT_EQ(message, "Error reading NNetwork!\n");
}

TEST(NNetworkRecord, SavexmlRoundTrip) {
    AkNeural_820::MLPSettings settings = nntest::MakeSettings(3, {1, 2}, {2, 3}, ActTanH, ActIdentity);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(14, true);
    net.InitializeWeights(rng);
    const std::string document = nntest::SaveDocument([&](std::ostream& out) { net.WriteObjectXML(out); });
    NNetwork back;
    const nntest::XMLReadResult result =
        nntest::ReadDocument(document, [&](std::ifstream& in) { return back.ReadObjectXML(in); });
    EXPECT_TRUE(result.atEnd);
    std::valarray<double> a, b;
    net.WeightsOut(a);
    back.WeightsOut(b);
    ASSERT_EQ(a.size(), b.size());
    // Exact equality: the text form must carry every weight without losing a bit.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
    std::string message;
    // A changed count no longer fits the rest of the document, so the reader must throw and not
    // build a network from it.
    EXPECT_TRUE(nntest::DocumentReadThrows(nntest::Replaced(document, "<Int value=\"3\"/>", "<Int value=\"4\"/>"),
                                           [&](std::ifstream& in) { return back.ReadObjectXML(in); }, &message));
}

}  // namespace n_network_test
