// The radial basis function layers against a numpy transcription, the widths from cluster
// variances, and the guards on counts.

#include "NNNetworkSupport.h"
#include "NNRecordBytes.h"
#include "NNTestSupport.h"

#include "neuralfit/common/AkRandom.h"
#include "neuralfit/network/RBFLayers.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <valarray>

namespace rbf_layers_test {

using namespace AkNNCommon_820;
using AkNeural_820::RBFHiddenLayer;
using AkNeural_820::RBFInputLayer;
using AkNeural_820::RBFOutputLayer;

// Uses the constructor that copies from a pointer and a length, not the one that repeats a value.
std::valarray<double> ToValarray(const std::vector<double>& v) { return std::valarray<double>(v.data(), v.size()); }

// Each case in the file is a heading, the centres, the widths and the output weights on a line
// each, then any number of rows with the expected values.
TEST(RBFLayersReference, ActivationsAndOutputsEqualNumpy) {
    const std::vector<nntest::GoldenLine> lines = nntest::ReadGolden("rbf_numpy.txt");
    int cases = 0;
    // The index is moved on inside the body: by four past a case's fixed lines, then past its
    // rows, which leaves it at the next heading or at the end.
    for (std::size_t at = 0; at < lines.size();) {
        ASSERT_EQ(lines[at].key, "rbf");
        const std::vector<double> head = lines[at].Numbers();
        const auto activation = static_cast<ActivationFunction>(static_cast<int>(head[0]));
        const int nin = static_cast<int>(head[1]);
        const int ncenters = static_cast<int>(head[2]);
        const int nout = static_cast<int>(head[3]);
        SCOPED_TRACE("case " + std::to_string(cases));
        RBFInputLayer input(nin);
        RBFHiddenLayer hidden(ncenters, &input, activation);
        RBFOutputLayer output(nout, &hidden, {nout});
        std::vector<double> block = lines[at + 1].Numbers();
        const std::vector<double> widths = lines[at + 2].Numbers();
        // The hidden layer loads one block, all centre coordinates first and then one squared
        // width per centre, hence ncenters * (nin + 1) values.
        block.insert(block.end(), widths.begin(), widths.end());
        ASSERT_EQ(hidden.WeightsIn(ToValarray(block), 0), ncenters * (nin + 1));
        ASSERT_EQ(output.WeightsIn(ToValarray(lines[at + 3].Numbers()), 0), output.GetNWeights());
        at += 4;
        for (; at < lines.size() && lines[at].key == "row"; ++at) {
            // A row holds the inputs, the expected activations and the expected outputs in turn.
            // With 2 inputs and 3 centres the outputs start at position 5.
            const std::vector<double> v = lines[at].Numbers();
            input.StoreInputs(v.data(), nin);
            // The order matters: the hidden layer reads the units that StoreInputs filled, and the
            // output layer reads the hidden units.
            hidden.ComputeActivatedValues(false);
            output.ComputeActivatedValues(false);
            double sum = 0.0;
            for (int i = 0; i < ncenters; ++i) {
                const double expected = v[nin + i];
                EXPECT_NEAR(hidden.GetPtrUnitValues()[i], expected, 1e-14 * std::max(1.0, std::fabs(expected)));
                sum += hidden.GetPtrUnitValues()[i];
            }
            // Normalised activations are shares of their total, so they must add up to 1; plain
            // ones need not.
            if (activation == ActNormRadialBasis) {
                EXPECT_NEAR(sum, 1.0, 1e-14);
            }
            for (int u = 0; u < nout; ++u) {
                const double expected = v[nin + ncenters + u];
                EXPECT_NEAR(output.GetPtrUnitValues()[u], expected, 1e-14 * std::max(1.0, std::fabs(expected)));
            }
        }
        ++cases;
    }
    // Guards against a short or empty file, with which the loop would check too little and still
    // pass.
    EXPECT_EQ(cases, 3);
}

TEST(RBFHiddenLayer, WidthsFromClusterVariances) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> variances;
        double overlap;
        std::vector<double> widths;
    };
    // A centre's width is the mean of its variances. In the first case the means are 0, 2 and 4,
    // and the 0 is replaced by 2, the smallest other. In the second, -1 and 6 count as 0 and 6 and
    // give 3. Only when every mean is 0 does the overlap factor decide.
    const Case cases[] = {
        {"zero mean takes the smallest non-zero", {{0.0, 0.0}, {1.0, 3.0}, {4.0, 4.0}}, 0.0, {2.0, 2.0, 4.0}},
        {"negative counts as 0", {{-2.0, 0.0}, {-1.0, 6.0}, {5.0, 3.0}}, 0.0, {3.0, 3.0, 4.0}},
        {"all zero take the overlap factor", {{0.0, 0.0}, {0.0, -1.0}, {0.0, 0.0}}, 0.0, {1.0, 1.0, 1.0}},
        {"a set overlap factor", {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}}, 2.5, {2.5, 2.5, 2.5}},
        {"0 and -1 leave the factor", {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}}, -1.0, {1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RBFInputLayer input(2);
        RBFHiddenLayer hidden(3, &input, ActRadialBasis);
        hidden.SetOverlapFactor(c.overlap);
        // Setting 0 must be ignored: the factor of 2.5 set just before has to survive it, and
        // where nothing valid was set the factor stays 1.
        hidden.SetOverlapFactor(0.0);
        // Points into the layer's own storage, so the loop below fills the layer directly, by
        // centre and then by input.
        RBFHiddenLayer::CenterList* variances = hidden.GetVariances();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) (*variances)[i][j] = c.variances[i][j];
        hidden.AdjustVariances();
        ASSERT_EQ(hidden.GetSquaredWidths().size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(hidden.GetSquaredWidths()[i], c.widths[i]);
    }
}

TEST(RBFHiddenLayer, RecordOnACentreAndCountsBeyondTheUnits) {
    RBFInputLayer input(2);
    RBFHiddenLayer hidden(1, &input, ActNormRadialBasis);
    // One centre at (0.5, -0.5) with squared width 0.7.
    const std::valarray<double> block = {0.5, -0.5, 0.7};
    hidden.WeightsIn(block, 0);
    // The record lies on the centre, so its distance is 0 and the activation must be exactly 1.
    const double x[] = {0.5, -0.5};
    input.StoreInputs(x, 2);
    hidden.ComputeActivatedValues(false);
    EXPECT_EQ(hidden.GetPtrUnitValues()[0], 1.0);
    // More centres or inputs than there are units: refused, nothing changes.
    EXPECT_EQ(hidden.GetCenters(2), nullptr);
    EXPECT_EQ(hidden.GetNCenters(), 1);
    // Three values for two units: the call must refuse them all and not store the first two, so
    // the unit keeps 0.5.
    const double many[] = {9.0, 9.0, 9.0};
    input.StoreInputs(many, 3);
    EXPECT_EQ(input.GetPtrUnitValues()[0], 0.5);
    // A vector shorter than the block loads nothing.
    EXPECT_EQ(hidden.WeightsIn(std::valarray<double>(1.0, 2), 0), 0);
    std::vector<double> parameters;
    double width = 0.0;
    hidden.GetUnitParameters(0, parameters, width);
    EXPECT_EQ(parameters, (std::vector<double>{0.5, -0.5}));
    // The layer stores squared widths but hands out the root, about 0.837 for 0.7.
    EXPECT_DOUBLE_EQ(width, std::sqrt(0.7));
}

TEST(RBFLayers, WeightCountsExportAndRecords) {
    RBFInputLayer input(4);
    RBFHiddenLayer hidden(5, &input, ActRadialBasis);
    RBFOutputLayer output(3, &hidden, {3});
    // Three outputs with five hidden units and a bias each make 18. The hidden layer has no bias:
    // 5 * 4 coordinates and 5 widths make 25.
    EXPECT_EQ(output.GetNWeights(), 18);
    EXPECT_EQ(hidden.GetNWeights(), 25);
    AkNeuralMath_820::AkRandom rng(11, true);
    EXPECT_EQ(hidden.InitializeWeights(rng), 40);
    output.InitializeWeights(rng);
    // These layers write into a vector at an offset, so the caller has to size it first.
    std::valarray<double> block(25);
    hidden.WeightsOut(block, 0);
    RBFHiddenLayer other(5, &input, ActRadialBasis);
    other.WeightsIn(block, 0);
    std::valarray<double> again(25);
    other.WeightsOut(again, 0);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(again[i], block[i]);
    // No change to the current count: the weights stay.
    const double kept = output.GetWeights()[4];
    output.ChangeNHiddenUnits(5);
    EXPECT_EQ(output.GetWeights()[4], kept);
    RBFHiddenLayer normalized(5, &input, ActNormRadialBasis);
    // Over normalised hidden units the output layer has no bias, which leaves 3 * 5 weights.
    EXPECT_EQ(RBFOutputLayer(3, &normalized, {3}).GetNWeights(), 15);

    int nValues = 0;
    AkXML_820::XMLElement* element = hidden.ExportLayerXML(4, true, 0, nValues);
    std::string text;
    AkXML_820::ExportFormat format;
    element->ToString(text, format);
    delete element;
    EXPECT_EQ(nValues, 20);
    char width[64];
    // The widths follow the 20 centre coordinates in the block, so entry 20 is the first centre's
    // squared width, exported as its root.
    std::snprintf(width, sizeof width, "width=\"%.15g\"", std::sqrt(block[20]));
    EXPECT_NE(text.find(width), std::string::npos) << text;
    // The four inputs have ids 0 to 3; id 4 is already this layer's first neuron and must not be
    // named as a source.
    EXPECT_NE(text.find("from=\"3\""), std::string::npos);
    EXPECT_EQ(text.find("from=\"4\""), std::string::npos);

    for (const RBFHiddenLayer* layer : {&hidden}) {
        int written = 0;
        const std::string record =
            nntest::BinaryRecord([&](std::fstream& out) { return layer->WriteObject(out); }, &written);
        EXPECT_EQ(written, static_cast<int>(record.size()));
        RBFHiddenLayer back(&input);
        const nntest::BinaryReadResult result =
            nntest::ReadBinary(record, [&](std::fstream& in) { return back.ReadObject(in); });
        EXPECT_EQ(result.bytes, written);
        EXPECT_TRUE(result.atEnd);
        std::valarray<double> restored(25);
        back.WeightsOut(restored, 0);
        for (int i = 0; i < 25; ++i) EXPECT_EQ(restored[i], block[i]);
        // More centres than units, and a centre count the stream cannot hold: refused.
        std::string message;
        // Six is one more than the layer's five units, and the other count is over a billion
        // centres, far beyond what the record holds.
        for (std::int32_t centres : {6, 0x40000000}) {
            std::string damaged = record;
            std::memcpy(&damaged[6 + 12], &centres, 4);
            EXPECT_TRUE(nntest::BinaryReadThrows(damaged, [&](std::fstream& in) { return back.ReadObject(in); },
                                                 &message));
        }
        EXPECT_EQ(message, "Error reading RBFHiddenLayer!\n");
    }
    int written = 0;
    const std::string record = nntest::BinaryRecord([&](std::fstream& out) { return output.WriteObject(out); }, &written);
    // Eighteen weights of 8 bytes and one category count of 4 beside the fixed 26 bytes make 174.
    EXPECT_EQ(written, 26 + 8 * 18 + 4);
    std::string damaged = record;
    // One less than the 3 * 6 weights that the layer's sizes call for, so the record contradicts
    // itself.
    const std::int32_t weights = 17;
    std::memcpy(&damaged[6 + 12], &weights, 4);
    RBFOutputLayer back(&hidden);
    std::string message;
    EXPECT_TRUE(nntest::BinaryReadThrows(damaged, [&](std::fstream& in) { return back.ReadObject(in); }, &message));
    EXPECT_EQ(message, "Error reading RBFOutputLayer!\n");
}

}  // namespace rbf_layers_test
