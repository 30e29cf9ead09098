// A network of many neurons and many normalised inputs asks the XML library for no list of
// descendants per neuron or per input: the library searches all the lists of a document at every
// request, so a list per neuron (its connections) or per input (its LinearNorms) took the
// square of their number.
#include "EdgeDocument.h"

#include "ArmedNodeListCounter.h"

#include <gtest/gtest.h>

#include <string>

namespace neuron_list_scale_test {

using namespace neuraltest;

// The base document with n more fields v<i>, each an input normalised by a NormContinuous, and a
// first hidden layer of n logistic units, each connected to the first input and the last of the
// new inputs; the output layer reads the first two of them, as it reads the two of the base.
std::string ManyUnits(int n) {
    std::string fields;
    std::string schema;
    std::string inputs;
    for (int i = 0; i < n; ++i) {
        const std::string name = "v" + std::to_string(i);
        fields += "<DataField name=\"" + name + "\" optype=\"continuous\" dataType=\"double\"/>";
        schema += "<MiningField name=\"" + name + "\"/>";
        inputs += "<NeuralInput id=\"in" + std::to_string(i) + "\"><DerivedField optype=\"continuous\" dataType=\"double\">"
                  "<NormContinuous field=\"" + name + "\"><LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"" +
                  std::to_string(i + 1) + "\" norm=\"1\"/></NormContinuous></DerivedField></NeuralInput>";
    }
    std::string layer = "<NeuralLayer numberOfNeurons=\"" + std::to_string(n) + "\">";
    const std::string lastInput = "in" + std::to_string(n - 1);
    for (int unit = 0; unit < n; ++unit) {
        const std::string id = unit < 2 ? std::to_string(5 + unit) : "h" + std::to_string(unit);
        layer += "<Neuron id=\"" + id + "\" bias=\"0.1\"><Con from=\"0\" weight=\"0.5\"/><Con from=\"" + lastInput +
                 "\" weight=\"0.25\"/></Neuron>";
    }
    layer += "</NeuralLayer>";
    std::string text = kEdgeBase;
    text.replace(text.find("<DataDictionary numberOfFields=\"5\">"), std::string("<DataDictionary numberOfFields=\"5\">").size(),
                 "<DataDictionary>" + fields);
    const std::string schemaStart = "<MiningSchema>";
    text.insert(text.find(schemaStart) + schemaStart.size(), schema);
    const std::string inputsEnd = "</NeuralInputs>";
    text.insert(text.find(inputsEnd), inputs);
    const size_t from = text.find("<NeuralLayer numberOfNeurons=\"2\">");
    const std::string end = "</NeuralLayer>";
    const size_t to = text.find(end, from) + end.size();
    text.replace(from, to - from, layer);
    return text;
}

TEST(NeuronListScale, ListRequestsDoNotGrowWithTheUnits) {
    long long requests[2] = {0, 0};
    const int sizes[2] = {300, 1200};
    for (int k = 0; k < 2; ++k) {
        const std::string text = ManyUnits(sizes[k]);
        std::string outcome;
        requests[k] = NodeListCounting::RequestsOf([&] { outcome = ReadOutcome(text); });
        ASSERT_EQ(outcome, "ok") << sizes[k];
    }
    EXPECT_EQ(requests[1], requests[0]) << requests[0] << " list requests for " << sizes[0] << " units, " << requests[1]
                                        << " for " << sizes[1];
    // The lists' checks are kept: the last neuron's second connection and the last input's
    // second LinearNorm are read.
    const std::string text = ManyUnits(sizes[0]);
    const std::string lastCon = "<Con from=\"in299\" weight=\"0.25\"/></Neuron></NeuralLayer>";
    EXPECT_NE(ReadOutcome(EdgeVariant({{lastCon, "<Con from=\"in299\" weight=\"w\"/></Neuron></NeuralLayer>"}}, text)), "ok");
    const std::string lastNorm = "<LinearNorm orig=\"300\" norm=\"1\"/>";
    EXPECT_NE(ReadOutcome(EdgeVariant({{lastNorm, ""}}, text)), "ok");
}

} // namespace neuron_list_scale_test
