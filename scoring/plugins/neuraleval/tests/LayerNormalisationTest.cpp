// The output layer's activation and normalisation as documents of other writers give them (a
// layer's own normalizationMethod over the network's, an identity output under a network-level
// softmax, neuron ids holding commas, outputs bound to their neurons by outputNeuron), a field
// normalised by two inputs and continuous values that are no finite number; each scored against
// a hand calculation of the base network of EdgeDocument.h.
#include "EdgeDocument.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ScoreStatusCodes.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace layer_normalisation_test {

using namespace AkVelmoraScore_820;
using neuraltest::EdgeVariant;

using Triple = std::array<double, 3>;

double Logistic(double z) { return 1.0 / (1.0 + std::exp(-z)); }

// The output units' net inputs of the base network for x = 4 (unit 0.4), c = B, f = yes, with
// the hidden units' activation given.
Triple NetInputs(const std::function<double(double)>& hidden) {
    const double h5 = hidden(0.1 + 1.5 * 0.4 + 0.25 - 1.0);
    const double h6 = hidden(-0.2 - 2.0 * 0.4 + 1.0 + 0.5);
    return {0.3 + h5 - h6, -0.5 * h5 + 2.0 * h6, -0.1 + 0.2 * h5 + 0.1 * h6};
}

Triple Apply(Triple v, const std::function<double(double)>& f) {
    for (double& x : v) x = f(x);
    return v;
}

Triple Softmax(const Triple& v) {
    const double s = std::exp(v[0]) + std::exp(v[1]) + std::exp(v[2]);
    return {std::exp(v[0]) / s, std::exp(v[1]) / s, std::exp(v[2]) / s};
}

Triple Simplemax(const Triple& v) {
    const double s = v[0] + v[1] + v[2];
    return {v[0] / s, v[1] / s, v[2] / s};
}

// The probabilities of P, Q and R for the record x = 4, c = B, f = yes.
Triple Score(const std::string& text, std::string* failure) {
    const auto model = neuraltest::ReadNetwork(text, failure);
    if (model == nullptr) return {-1, -1, -1};
    CaseRecord record;
    record.Add("x", new NumericValue(4.0));
    record.Add("c", new StringValue("B"));
    record.Add("f", new StringValue("yes"));
    ScoreResult* result = nullptr;
    const bool scored = model->GetScore(&record, result, false).IsOK();
    Triple p = {-2, -2, -2};
    if (const auto* classification = dynamic_cast<const ScoreClsResult*>(result); scored && classification != nullptr) {
        for (int j = 0; j < 3; ++j) {
            const StringValue category(std::string(1, static_cast<char>('P' + j)));
            p[static_cast<size_t>(j)] = classification->GetPercent(&category);
        }
    }
    delete result;
    return p;
}

class LayerNormalisation : public neuraltest::PluginFolderTest {};

const char* const kOutputLayer = "<NeuralLayer activationFunction=\"identity\">";
const char* const kNetworkSoftmax = " normalizationMethod=\"softmax\"";

TEST_F(LayerNormalisation, OutputLayerActivationAndNormalisation) {
    const Triple logisticHidden = NetInputs(Logistic);
    const Triple tanhHidden = NetInputs([](double z) { return std::tanh(z); });
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        Triple expected;
    } cases[] = {
        {"an identity output under a network softmax", {}, Softmax(logisticHidden)},
        {"the same with the hidden layer's own activation",
         {{"<NeuralLayer numberOfNeurons=\"2\">", "<NeuralLayer numberOfNeurons=\"2\" activationFunction=\"tanh\">"}},
         Softmax(tanhHidden)},
        {"a hidden layer's own activation holds for it only: the output layer takes the network's",
         {{"<NeuralLayer numberOfNeurons=\"2\">", "<NeuralLayer numberOfNeurons=\"2\" activationFunction=\"tanh\">"}, {kOutputLayer, "<NeuralLayer>"}},
         Softmax(Apply(tanhHidden, Logistic))},
        {"a softmax on the output layer only", {{kNetworkSoftmax, ""}, {kOutputLayer, "<NeuralLayer activationFunction=\"identity\" normalizationMethod=\"softmax\">"}},
         Softmax(logisticHidden)},
        {"a simplemax on the output layer only",
         {{kNetworkSoftmax, ""}, {kOutputLayer, "<NeuralLayer activationFunction=\"logistic\" normalizationMethod=\"simplemax\">"}},
         Simplemax(Apply(logisticHidden, Logistic))},
        {"the output layer's simplemax over the network's softmax",
         {{kOutputLayer, "<NeuralLayer activationFunction=\"logistic\" normalizationMethod=\"simplemax\">"}},
         Simplemax(Apply(logisticHidden, Logistic))},
        {"the output layer's softmax over its logistic units",
         {{kNetworkSoftmax, ""}, {kOutputLayer, "<NeuralLayer activationFunction=\"logistic\" normalizationMethod=\"softmax\">"}},
         Softmax(Apply(logisticHidden, Logistic))},
        {"a network softmax over logistic output units", {{kOutputLayer, "<NeuralLayer activationFunction=\"logistic\">"}},
         Softmax(Apply(logisticHidden, Logistic))},
        {"a network simplemax over logistic output units",
         {{kNetworkSoftmax, " normalizationMethod=\"simplemax\""}, {kOutputLayer, "<NeuralLayer activationFunction=\"logistic\">"}},
         Simplemax(Apply(logisticHidden, Logistic))},
        {"the output layer's none over the network's softmax",
         {{kOutputLayer, "<NeuralLayer activationFunction=\"logistic\" normalizationMethod=\"none\">"}},
         Apply(logisticHidden, Logistic)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string failure;
        const Triple p = Score(EdgeVariant(c.edits), &failure);
        for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(p[j], c.expected[j], 1e-15) << j;
    }
}

// Ids as some writers give them: layer and unit joined by a comma.
std::string CommaIds(const std::string& text) {
    std::string out = text;
    const std::pair<const char*, const char*> ids[] = {
        {"\"0\"", "\"0,0\""}, {"\"1\"", "\"0,1\""}, {"\"2\"", "\"0,2\""}, {"\"3\"", "\"0,3\""}, {"\"4\"", "\"0,4\""},
        {"\"5\"", "\"1,0\""}, {"\"6\"", "\"1,1\""}, {"\"7\"", "\"2,0\""}, {"\"8\"", "\"2,1\""}, {"\"9\"", "\"2,2\""}};
    for (const auto& [from, to] : ids) {
        for (const char* attribute : {"id=", "from=", "outputNeuron="}) {
            const std::string old = std::string(attribute) + from;
            for (size_t at = out.find(old); at != std::string::npos; at = out.find(old, at)) {
                out.replace(at, old.size(), std::string(attribute) + to);
            }
        }
    }
    return out;
}

TEST_F(LayerNormalisation, NeuronIdsAndOutputNeurons) {
    const Triple base = Softmax(NetInputs(Logistic));
    const std::string outputP = "<NeuralOutput outputNeuron=\"7\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"t\" value=\"P\"/></DerivedField></NeuralOutput>";
    const std::string outputR = "<NeuralOutput outputNeuron=\"9\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"t\" value=\"R\"/></DerivedField></NeuralOutput>";
    // The outputs listed R, Q, P: each category still reads its own neuron.
    const std::string reordered = EdgeVariant({{outputP, "@P@"}, {outputR, outputP}, {"@P@", outputR}});
    const struct {
        const char* name;
        std::string text;
        Triple expected;
    } cases[] = {
        {"ids with commas", CommaIds(neuraltest::kEdgeBase), base},
        {"outputs listed in another order than their neurons", reordered, base},
        {"the same with ids with commas", CommaIds(reordered), base},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string failure;
        const Triple p = Score(c.text, &failure);
        for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(p[j], c.expected[j], 1e-15) << j;
    }
}

// x normalised by two inputs (the hidden units' x weight split between them) scores as the
// base network; the model owns each input's encoder once.
TEST_F(LayerNormalisation, AFieldNormalisedByTwoInputs) {
    const std::string twice = EdgeVariant(
        {{"<MiningField name=\"f\"/>", "<MiningField name=\"f\"/><MiningField name=\"z\"/>"},
         {"</NeuralInputs>", "<NeuralInput id=\"10\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormContinuous field=\"x\"><LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"10\" norm=\"1\"/></NormContinuous></DerivedField></NeuralInput></NeuralInputs>"},
         {"<Con from=\"0\" weight=\"1.5\"/>", "<Con from=\"0\" weight=\"1\"/><Con from=\"10\" weight=\"0.5\"/>"},
         {"<Con from=\"0\" weight=\"-2\"/>", "<Con from=\"0\" weight=\"-1.25\"/><Con from=\"10\" weight=\"-0.75\"/>"}});
    std::string failure;
    const Triple p = Score(twice, &failure);
    const Triple expected = Softmax(NetInputs(Logistic));
    for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(p[j], expected[j], 1e-15) << j;
}

// A continuous value that is no finite number is missing: the mining field's replacement stands
// for it, and without one the record fails as a record without the value does.
TEST_F(LayerNormalisation, NonFiniteValuesAreMissing) {
    using AkVelmoraScore_820::ScoreStatus::kInvalidRecord;
    const std::string replaced = EdgeVariant({{"<MiningField name=\"x\"/>", "<MiningField name=\"x\" missingValueReplacement=\"4\"/>"}});
    const auto withReplacement = neuraltest::ReadNetwork(replaced);
    const auto without = neuraltest::ReadNetwork(neuraltest::kEdgeBase);
    ASSERT_NE(withReplacement, nullptr);
    ASSERT_NE(without, nullptr);
    const Triple expected = Softmax(NetInputs(Logistic));
    for (double x : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        SCOPED_TRACE(x);
        auto record = [x] {
            auto r = std::make_unique<CaseRecord>();
            r->Add("x", new NumericValue(x));
            r->Add("c", new StringValue("B"));
            r->Add("f", new StringValue("yes"));
            return r;
        };
        ScoreResult* result = nullptr;
        ASSERT_TRUE(withReplacement->GetScore(record().get(), result, false).IsOK());
        const auto* classification = dynamic_cast<const ScoreClsResult*>(result);
        ASSERT_NE(classification, nullptr);
        for (int j = 0; j < 3; ++j) {
            const StringValue category(std::string(1, static_cast<char>('P' + j)));
            EXPECT_NEAR(classification->GetPercent(&category), expected[static_cast<size_t>(j)], 1e-15) << j;
        }
        EXPECT_EQ(without->GetScore(record().get(), result, false).GetErrorCode(), kInvalidRecord);
        delete result;
    }
}

}  // namespace layer_normalisation_test
