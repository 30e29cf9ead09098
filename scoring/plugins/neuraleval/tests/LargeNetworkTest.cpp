// A network of many neurons is read in work linear in its size (counted in element visits): the
// neurons of a layer are read in order from one list, whose length (a walk of the layer) is read
// once.
#include "ArmedElementVisitCounter.h"
#include "EdgeDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace large_network_test {

using namespace neuraltest;

// The base document with a first hidden layer of n logistic units, each connected to the first
// input; the output layer reads the first two of them, as it reads the two of the base.
std::string WideHiddenLayer(int n) {
    std::string layer = "<NeuralLayer numberOfNeurons=\"" + std::to_string(n) + "\">";
    for (int unit = 0; unit < n; ++unit) {
        const std::string id = unit < 2 ? std::to_string(5 + unit) : "h" + std::to_string(unit);
        layer += "<Neuron id=\"" + id + "\" bias=\"0.1\"><Con from=\"0\" weight=\"0.5\"/></Neuron>";
    }
    layer += "</NeuralLayer>";
    std::string text = kEdgeBase;
    const size_t from = text.find("<NeuralLayer numberOfNeurons=\"2\">");
    const std::string end = "</NeuralLayer>";
    const size_t to = text.find(end, from) + end.size();
    text.replace(from, to - from, layer);
    return text;
}

// Four times the neurons make about four times the element visits; reading the length of the
// layer's list of neurons for each neuron made it sixteen.
TEST(LargeNetwork, ALayerOfManyNeuronsIsWalkedOnce) {
    const std::string small = WideHiddenLayer(800);
    const std::string large = WideHiddenLayer(3200);
    ASSERT_EQ(ReadOutcome(large), "ok");
    // The last neuron is read too: a weight that is no number there is refused.
    const std::string last = "<Neuron id=\"h3199\" bias=\"0.1\"><Con from=\"0\" weight=\"0.5\"/>";
    EXPECT_NE(ReadOutcome(EdgeVariant({{last, "<Neuron id=\"h3199\" bias=\"0.1\"><Con from=\"0\" weight=\"w\"/>"}},
                                      large)),
              "ok");
    const long long a = ElementVisitCounting::VisitsOf([&] { ReadOutcome(small); });
    const long long b = ElementVisitCounting::VisitsOf([&] { ReadOutcome(large); });
    ASSERT_GT(a, 0) << "the test binary does not count the XML library's element visits";
    EXPECT_LE(b, 5 * a) << a << " visits for 800 neurons, " << b << " for 3,200";
}

} // namespace large_network_test
