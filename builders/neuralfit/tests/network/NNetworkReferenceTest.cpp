// The network against scikit-learn and nnet: the same weights give the same outputs and the
// same error.

#include "NNNetworkSupport.h"

#include "neuralfit/network/NNetwork.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <valarray>

namespace n_network_reference_test {

using namespace AkNNCommon_820;
using AkNeural_820::NNetwork;
using nntest::GoldenLine;

// One network with its reference answers. sizes runs from the input layer to the output layer, and
// expected[r] holds the reference outputs for rows[r].
struct ReferenceCase {
    std::string name;
    std::vector<int> sizes;
    ActivationFunction hidden = ActTanH;
    ActivationFunction output = ActSoftMax;
    std::valarray<double> weights;
    std::vector<std::vector<double>> rows;  // inputs then targets
    std::vector<std::vector<double>> expected;
    double criterion = 0.0;
};

// A name outside the three listed, "identity" included, gives the identity.
ActivationFunction ActivationNamed(const std::string& name) {
    if (name == "tanh") return ActTanH;
    if (name == "logistic") return ActSigmoid;
    if (name == "softmax") return ActSoftMax;
    return ActIdentity;
}

// A "network" line opens a case and the lines after it fill the latest one, so it must come before
// its weights, rows and error.
std::vector<ReferenceCase> SklearnCases() {
    std::vector<ReferenceCase> cases;
    for (const GoldenLine& line : nntest::ReadGolden("network_sklearn.txt")) {
        if (line.key == "network") {
            ReferenceCase c;
            c.name = line.words[0];
            c.hidden = ActivationNamed(line.words[1]);
            c.output = ActivationNamed(line.words[2]);
            // Words 0 to 2 are the name and the two activations; the layer sizes begin at word 4.
            for (std::size_t i = 4; i < line.words.size(); ++i) c.sizes.push_back(std::stoi(line.words[i]));
            cases.push_back(c);
        } else if (line.key == "weights") {
            const std::vector<double> w = line.Numbers(1);
            cases.back().weights = std::valarray<double>(w.data(), w.size());
        } else if (line.key == "row") {
            ReferenceCase& c = cases.back();
            const std::vector<double> v = line.Numbers();
            const std::size_t nin = c.sizes.front();
            const std::size_t nout = c.sizes.back();
            // With 4 inputs and 3 outputs a line has 10 numbers: the first 7 are the record,
            // inputs then targets, and the last 3 are the reference outputs.
            c.rows.emplace_back(v.begin(), v.begin() + nin + nout);
            c.expected.emplace_back(v.begin() + nin + nout, v.end());
        } else if (line.key == "error") {
            cases.back().criterion = line.Numbers()[0];
        }
    }
    return cases;
}

// The braces make a vector with one element: 3 output units give {3}, not three zeros.
std::vector<int> TargetUnits(const ReferenceCase& c) {
    // One categorical target of all output units, or one continuous target.
    return {c.sizes.back()};
}

// Drops the first and the last layer: {4, 5, 3} gives {5}, and {4, 3} gives no hidden layer. At
// least two sizes are required.
std::vector<int> HiddenSizes(const ReferenceCase& c) { return std::vector<int>(c.sizes.begin() + 1, c.sizes.end() - 1); }

TEST(NNetworkReference, ScoresAndPassErrorsEqualScikitLearn) {
    const std::vector<ReferenceCase> cases = SklearnCases();
    ASSERT_EQ(cases.size(), 4u);
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        AkNeural_820::MLPSettings settings =
            nntest::MakeSettings(c.sizes.front(), TargetUnits(c), HiddenSizes(c), c.hidden, c.output);
        NNetwork net(settings);
        // The layout must need exactly as many weights as the file supplies before they are
        // loaded. They go in without reordering, so the file has to list them in the network's own
        // order.
        ASSERT_EQ(net.GetNumberOfWeights(), static_cast<int>(c.weights.size()));
        ASSERT_EQ(net.WeightsIn(c.weights), static_cast<int>(c.weights.size()));
        std::vector<double> out(c.sizes.back());
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            // The row also carries the targets behind the inputs; the network is built for
            // sizes.front() inputs, which stand first.
            net.Score(c.rows[r].data(), out.data());
            for (std::size_t u = 0; u < out.size(); ++u) EXPECT_NEAR(out[u], c.expected[r][u], 1e-12) << "row " << r;
        }
        aktest::VectorRecordSource source(c.rows);
        int passed = 0;
        // The error is accumulated over records, so it is reset before the pass whose total is
        // compared.
        net.ResetForBatch();
        net.PassRecords(source, 1000, passed, true, false);
        // The limit of 1000 lies above the 200 records, so the pass ends with the source and not
        // with the limit.
        EXPECT_EQ(passed, 200);
        // The tolerance scales with the criterion, because the total grows with the number of
        // records.
        EXPECT_NEAR(net.GetAccumError(), c.criterion, 1e-12 * c.criterion);
        EXPECT_EQ(net.GetErrorFunction(), c.output == ActSoftMax ? CrossEntropyError : SumOfSquaresError);
    }
}

TEST(NNetworkReference, FittedValuesAndCriterionEqualNnet) {
    std::vector<ReferenceCase> cases;
    for (const GoldenLine& line : nntest::ReadGolden("network_nnet.txt")) {
        if (line.key == "nnet") {
            ReferenceCase c;
            c.name = line.words[0];
            c.hidden = ActSigmoid;
            // The case name decides the output activation: "softmax" selects softmax, another name
            // the identity.
            c.output = c.name == "softmax" ? ActSoftMax : ActIdentity;
            // Exactly three sizes are read, so these networks have one hidden layer.
            for (std::size_t i = 1; i < 4; ++i) c.sizes.push_back(std::stoi(line.words[i]));
            cases.push_back(c);
        } else if (line.key == "weights") {
            const std::vector<double> w = line.Numbers(1);
            cases.back().weights = std::valarray<double>(w.data(), w.size());
        } else if (line.key == "value") {
            cases.back().criterion = line.Numbers()[0];
        } else if (line.key == "row") {
            ReferenceCase& c = cases.back();
            const std::vector<double> v = line.Numbers();
            // Numbers before the split are inputs and targets; those after it are the fitted
            // values.
            const std::size_t split = c.sizes.front() + c.sizes.back();
            c.rows.emplace_back(v.begin(), v.begin() + split);
            c.expected.emplace_back(v.begin() + split, v.end());
        }
    }
    ASSERT_EQ(cases.size(), 2u);
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        AkNeural_820::MLPSettings settings =
            nntest::MakeSettings(c.sizes.front(), TargetUnits(c), HiddenSizes(c), c.hidden, c.output);
        NNetwork net(settings);
        ASSERT_EQ(net.WeightsIn(c.weights), static_cast<int>(c.weights.size()));
        std::vector<double> out(c.sizes.back());
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            net.Score(c.rows[r].data(), out.data());
            // The tolerance is absolute up to a magnitude of 1 and relative beyond it: an expected
            // 250 allows 2.5e-8, an expected 0.01 allows 1e-10.
            for (std::size_t u = 0; u < out.size(); ++u)
                EXPECT_NEAR(out[u], c.expected[r][u], 1e-10 * std::max(1.0, std::fabs(c.expected[r][u])));
        }
        aktest::VectorRecordSource source(c.rows);
        int passed = 0;
        net.ResetForBatch();
        net.PassRecords(source, 1000, passed, true, false);
        // nnet's criterion is the entropy under softmax and the plain sum of squares otherwise,
        // twice the builder's half sum.
        const double ours = c.output == ActSoftMax ? net.GetAccumError() : 2.0 * net.GetAccumError();
        EXPECT_NEAR(ours, c.criterion, 1e-10 * c.criterion);
    }
}

}  // namespace n_network_reference_test
