// What the translator builds from variants of the base document (EdgeDocument.h): layer kinds
// and activation codes, the confidence method, activation-vector positions, input category
// counts and tables, encoders, the old-product flag and the version.
#include "EdgeDocument.h"

#include "neuraleval/NNetworkModel.h"
#include "neuraleval/VlmKohonenLayer.h"
#include "pmmlcore/ScoreVersionInfo.h"

namespace translator_structure_test {

using namespace AkVelmoraScore_820;
using neuraltest::EdgeVariant;

// Keeps one model at a time. A test that reads several documents has to finish its checks on one
// network before it reads the next.
class TranslatorStructure : public neuraltest::PluginFolderTest {
protected:
    // The network of a document; the model is kept so that the pointer stays valid.
    const NNetworkModel* Read(const std::string& text) {
        // Assigning here destroys the model read before, so a pointer returned by an earlier call
        // must not be used afterwards.
        fModel = neuraltest::ReadNetwork(text);
        // Null when nothing was read or the model is of another class, which is why the tests
        // assert on the pointer before they use it.
        return dynamic_cast<const NNetworkModel*>(fModel.get());
    }
    std::unique_ptr<ScoreModel> fModel;
};

// The codes in layer order, so a whole network compares with one short list, the hidden layer
// first.
std::vector<int> Codes(const NNetworkModel& model) {
    std::vector<int> codes;
    for (int i = 0; i < model.GetLayerCount(); ++i) codes.push_back(model.GetLayer(i)->GetActivationFunction());
    return codes;
}

TEST_F(TranslatorStructure, ActivationCodesAndTheConfidenceMethod) {
    // The opening tags of the two layers, used as search texts: replacing one changes a layer's
    // attributes and leaves its neurons as they are.
    const std::string hidden2 = "<NeuralLayer numberOfNeurons=\"2\">";
    const std::string output = "<NeuralLayer activationFunction=\"identity\">";
    // The rows show how a code comes about: logistic reads as 1, tanh as 0, Elliott as 14 and
    // threshold as 6. Identity reads as 3, but as 2 on the output layer of a softmax network; tanh
    // on that layer keeps its 0. A layer without an activation takes the network's and not that of
    // the layer before: after an Elliott layer the output has code 1. The confidence method is
    // checked apart from the codes, since {1, 1} occurs with both ConfSoftmax and ConfSimplemax.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        std::vector<int> codes;
        NNetworkModel::ConfMethod method;
    } cases[] = {
        {"identity under a softmax network becomes the softmax", {}, {1, 2}, NNetworkModel::ConfSimplemax},
        {"identity without softmax stays", {{" normalizationMethod=\"softmax\"", ""}}, {1, 3}, NNetworkModel::ConfDifference},
        // The network's softmax normalises the tanh outputs: the confidence is the winner's probability.
        {"layers without their own activation take the network's", {{"activationFunction=\"logistic\"", "activationFunction=\"tanh\""}, {output, "<NeuralLayer>"}}, {0, 0}, NNetworkModel::ConfSimplemax},
        {"a layer's own activation holds for it only", {{hidden2, "<NeuralLayer numberOfNeurons=\"2\" activationFunction=\"Elliott\">"}, {output, "<NeuralLayer>"}}, {14, 1}, NNetworkModel::ConfSimplemax},
        {"the output layer's none keeps the network's confidence method", {{output, "<NeuralLayer normalizationMethod=\"none\">"}}, {1, 1}, NNetworkModel::ConfSoftmax},
        {"a layer's own activation", {{hidden2, "<NeuralLayer numberOfNeurons=\"2\" activationFunction=\"Elliott\">"}}, {14, 2}, NNetworkModel::ConfSimplemax},
        {"simplemax on the output layer after a softmax network", {{output, "<NeuralLayer activationFunction=\"logistic\" normalizationMethod=\"simplemax\">"}}, {1, 1}, NNetworkModel::ConfSimplemax},
        {"simplemax as an extension", {{" normalizationMethod=\"softmax\"", ""}, {"<MiningSchema>", "<Extension name=\"normalizationMethod\" value=\"simplemax\"/><MiningSchema>"}}, {1, 3}, NNetworkModel::ConfSimplemax},
        {"a threshold layer", {{hidden2, "<NeuralLayer numberOfNeurons=\"2\" activationFunction=\"threshold\" threshold=\"0.25\">"}}, {6, 2}, NNetworkModel::ConfSimplemax},
    };
    for (const auto& c : cases) {
        const NNetworkModel* model = Read(EdgeVariant(c.edits));
        // Ends the test at a null model, because the checks below dereference the pointer; a wrong
        // code or method only marks its row as failed.
        ASSERT_NE(model, nullptr) << c.name;
        EXPECT_EQ(Codes(*model), c.codes) << c.name;
        EXPECT_EQ(model->GetConfMethod(), c.method) << c.name;
        EXPECT_EQ(model->GetLayer(0)->GetLayerType(), VlmINLayers::kHiddenLayer) << c.name;
        EXPECT_EQ(model->GetLayer(1)->GetLayerType(), VlmINLayers::kOutputLayer) << c.name;
    }
    // The hidden layer's own threshold wins and the output layer, which has none, takes the
    // network's 0.75. Both numbers are exact in binary, so plain equality is enough.
    const NNetworkModel* threshold = Read(EdgeVariant({{hidden2, "<NeuralLayer numberOfNeurons=\"2\" threshold=\"0.25\">"}, {"normalizationMethod=\"softmax\"", "threshold=\"0.75\""}}));
    ASSERT_NE(threshold, nullptr);
    EXPECT_EQ(threshold->GetLayer(0)->GetThreshold(), 0.25);
    EXPECT_EQ(threshold->GetLayer(1)->GetThreshold(), 0.75);
}

TEST_F(TranslatorStructure, UnitCountsAndPositions) {
    const NNetworkModel* base = Read(neuraltest::kEdgeBase);
    ASSERT_NE(base, nullptr);
    // Five input units, two hidden and three output neurons. In the base document the ids run from
    // 0 to 9 in that order, so an id equals its position.
    EXPECT_EQ(base->GetIndexMap().size(), 10u);
    EXPECT_EQ(base->GetIndexMap().at("4"), 4);
    EXPECT_EQ(base->GetIndexMap().at("9"), 9);
    // Categories per input field: 1 for the continuous x, 3 for c and 2 for f. They add up to 6,
    // one more than the input units, because the two categories of the flag share a unit.
    EXPECT_EQ(base->GetInputCategs(), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(base->GetNumInputUnits(), 5); // the flag field has one unit
    EXPECT_EQ(base->GetEncodingMap().at("c"), (std::map<std::string, int>{{"A", 0}, {"B", 1}, {"C", 2}}));
    EXPECT_EQ(base->GetEncodingMap().at("f"), (std::map<std::string, int>{{"no", 0}, {"yes", 1}}));
    // Only x has a linear normalisation; its points (0, 0) and (10, 1) give the slope 1 / 10.
    ASSERT_EQ(base->GetInputEncoders().size(), 1u);
    EXPECT_DOUBLE_EQ(base->GetInputEncoders()[0]->GetSlope(), 0.1);
    EXPECT_EQ(base->GetModelType(), 18);
    EXPECT_FALSE(base->GetOldMarovane());
    EXPECT_EQ(base->GetVersionInfo()->GetVersionInfo(), "5.2");

    // A declared unit count above the neurons read is cut to them (below them it cuts the
    // layer). A connection from an id that names nothing is refused (ConnectionSourceTest.cpp).
    const NNetworkModel* stray = Read(EdgeVariant({{"<NeuralLayer numberOfNeurons=\"2\">", "<NeuralLayer numberOfNeurons=\"9\">"},
                                                   {"<NeuralLayer activationFunction=\"identity\">", "<NeuralLayer activationFunction=\"identity\" numberOfNeurons=\"2\">"},
                                                   {"<Header><Application name=\"APPNAME\" version=\"5.2\"/></Header>", ""}}));
    ASSERT_NE(stray, nullptr);
    // The output layer declares 2 units but has three neurons and is cut to 2, yet the index map
    // keeps ten entries: positions are given to the neurons read, not to the units that remain.
    EXPECT_EQ(stray->GetIndexMap().size(), 10u);
    EXPECT_EQ(stray->GetLayer(0)->GetNUnits(), 2);
    EXPECT_EQ(stray->GetLayer(1)->GetNUnits(), 2);
    // The version comes from the Application element of the header; without a header it falls back
    // to this one.
    EXPECT_EQ(stray->GetVersionInfo()->GetVersionInfo(), "2.1");
}

TEST_F(TranslatorStructure, CategoricalInputs) {
    // One NormDiscrete of a two-category field: a flag input {value -> 1}.
    const NNetworkModel* single = Read(EdgeVariant(
        {{"<MapValues outputColumn=\"out\"><FieldColumnPair field=\"f\" column=\"in\"/><InlineTable><row><in>no</in><out>0</out></row><row><in>yes</in><out>1</out></row></InlineTable></MapValues>",
          "<NormDiscrete field=\"f\" value=\"yes\"/>"},
         {"<Extension name=\"x-measure\" value=\"flag\"/>", ""}}));
    ASSERT_NE(single, nullptr);
    // Only the named category is encoded; "no" has no entry, unlike in the base document, where
    // the value map lists both.
    EXPECT_EQ(single->GetEncodingMap().at("f"), (std::map<std::string, int>{{"yes", 1}}));
    // Input fields count from 0 in the order x, c, f.
    EXPECT_TRUE(single->GetInputVars()[2]->IsFlagVariable());
    EXPECT_EQ(single->GetNumInputUnits(), 5);

    // Indicators for two of three categories at the end of the inputs: one unit each, the
    // third category sets none.
    const NNetworkModel* open = Read(EdgeVariant(
        {{"<NeuralInput id=\"3\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"c\" value=\"C\"/></DerivedField></NeuralInput>", ""},
         {"<NeuralInput id=\"4\"><DerivedField optype=\"continuous\" dataType=\"double\"><MapValues outputColumn=\"out\"><FieldColumnPair field=\"f\" column=\"in\"/><InlineTable><row><in>no</in><out>0</out></row><row><in>yes</in><out>1</out></row></InlineTable></MapValues></DerivedField></NeuralInput>", ""},
         {"<MiningField name=\"f\"/>", ""},
         {"<Con from=\"3\" weight=\"0.75\"/><Con from=\"4\" weight=\"-1\"/>", ""},
         {"<Con from=\"3\" weight=\"-0.25\"/><Con from=\"4\" weight=\"0.5\"/>", ""}}));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetEncodingMap().at("c"), (std::map<std::string, int>{{"A", 0}, {"B", 1}}));
    // Here a count of 2 stands for two units, so x and c give 1 + 2 = 3. For the flag field the
    // same count stands for one unit.
    EXPECT_EQ(open->GetInputCategs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(open->GetNumInputUnits(), 3);

    // A field declared without categories takes them from the NormDiscrete values in order.
    const NNetworkModel* filled = Read(EdgeVariant(
        {{"<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/><Value value=\"C\"/></DataField>",
          "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"/>"},
         {"field=\"c\" value=\"C\"", "field=\"c\" value=\"X\""}, {"field=\"c\" value=\"A\"", "field=\"c\" value=\"C\""},
         {"field=\"c\" value=\"X\"", "field=\"c\" value=\"A\""}}));
    // The edits are applied in order and swap A and C by way of X; without the detour two inputs
    // would name the same category. The document order is then C, B, A, and the codes 0, 1, 2
    // follow it.
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->GetEncodingMap().at("c"), (std::map<std::string, int>{{"C", 0}, {"B", 1}, {"A", 2}}));
    EXPECT_EQ(filled->GetInputCategs(), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(filled->GetNumInputUnits(), 5);
}

// Worked out by row: 0.3 / 5 = 0.06, with the steeper second segment (0.7 / 5) left out of the
// encoder; the points given in descending order still yield 0.1; and (1 + 1) / (4 - 2) = 1 with
// the intercept -1 - 1 * 2 = -3.
TEST_F(TranslatorStructure, NormalisationFirstSegment) {
    // The slope and intercept of the first segment between neighbouring points (raw values
    // ascending).
    const struct {
        const char* points;
        double slope;
        double intercept;
    } cases[] = {
        {"<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"5\" norm=\"0.3\"/><LinearNorm orig=\"10\" norm=\"1\"/>", 0.06, 0.0},
        {"<LinearNorm orig=\"10\" norm=\"1\"/><LinearNorm orig=\"0\" norm=\"0\"/>", 0.1, 0.0},
        {"<LinearNorm orig=\"2\" norm=\"-1\"/><LinearNorm orig=\"4\" norm=\"1\"/>", 1.0, -3.0},
    };
    for (const auto& c : cases) {
        // Both points of the base are replaced as one text, so a row may have any number of
        // points.
        const NNetworkModel* model = Read(EdgeVariant({{"<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"10\" norm=\"1\"/>", c.points}}));
        ASSERT_NE(model, nullptr) << c.points;
        ASSERT_EQ(model->GetInputEncoders().size(), 1u);
        EXPECT_DOUBLE_EQ(model->GetInputEncoders()[0]->GetSlope(), c.slope) << c.points;
        EXPECT_DOUBLE_EQ(model->GetInputEncoders()[0]->GetIntercept(), c.intercept) << c.points;
    }
}

TEST_F(TranslatorStructure, RadialBasisLayers) {
    // Only the activation is changed at the network, so its softmax is still there. Nevertheless
    // the identity output is expected as kIdentity, whereas under the logistic network above it
    // becomes the softmax code.
    const std::string text = EdgeVariant({{"activationFunction=\"logistic\"", "activationFunction=\"radialBasis\""},
                                          {"<NeuralLayer numberOfNeurons=\"2\">", "<NeuralLayer numberOfNeurons=\"2\" normalizationMethod=\"simplemax\">"}});
    const struct {
        const char* name;
        std::string text;
        int hiddenCode;
        int outputCode;
        int modelType;
    } cases[] = {
        {"normalised hidden layer, identity output", text, VlmINLayers::kRadialBasisNormalized, VlmINLayers::kIdentity, 19},
        {"radial basis output: the linear output layer", EdgeVariant({{"<NeuralLayer activationFunction=\"identity\">", "<NeuralLayer activationFunction=\"radialBasis\">"}}, text),
         VlmINLayers::kRadialBasisNormalized, VlmINLayers::kIdentity, 19},
        {"a clustering network with radial basis activation is a map", EdgeVariant({{"activationFunction=\"logistic\"", "activationFunction=\"radialBasis\""}}, neuraltest::KohonenVariant("<Extension name=\"kohonenXDimension\" value=\"2\"/><Extension name=\"kohonenYDimension\" value=\"1\"/>", "", 10)), 0, 0, 20},
    };
    for (const auto& c : cases) {
        const NNetworkModel* model = Read(c.text);
        ASSERT_NE(model, nullptr) << c.name;
        EXPECT_EQ(model->GetModelType(), c.modelType) << c.name;
        // The map has a single layer, so there is no second one to look at; the two zeros in its
        // row are placeholders that are not compared.
        if (c.modelType == 20) continue;
        EXPECT_EQ(model->GetLayer(0)->GetActivationFunction(), c.hiddenCode) << c.name;
        EXPECT_EQ(model->GetLayer(1)->GetActivationFunction(), c.outputCode) << c.name;
        EXPECT_EQ(model->GetLayer(1)->GetLayerType(), VlmINLayers::kOutputLayer) << c.name;
    }
    // The radial basis output layer is the linear one (weights with biases), the identity output
    // a perceptron layer under the network's kind.
    const NNetworkModel* linear = Read(EdgeVariant({{"<NeuralLayer activationFunction=\"identity\">", "<NeuralLayer activationFunction=\"radialBasis\">"}}, text));
    ASSERT_NE(linear, nullptr);
    // Nine values: three output units with two weights and one bias each. The hidden radial basis
    // layer reports no weights through the same getter.
    EXPECT_EQ(linear->GetLayer(1)->GetWeights(), (std::vector<double>{0.3, 1, -1, 0, -0.5, 2, -0.1, 0.2, 0.1}));
    EXPECT_TRUE(linear->GetLayer(0)->GetWeights().empty());
}

// The first extension for a dimension wins: X stays 8 although a later one says 3, even though the
// two spell the name differently.
TEST_F(TranslatorStructure, KohonenMapSizeFromTheFirstExtensions) {
    const NNetworkModel* model = Read(neuraltest::KohonenVariant(
        "<Extension name=\"x-kohonenXDimension\" value=\"8\"/><Extension name=\"kohonenYDimension\" value=\"6\"/>"
        "<Extension name=\"kohonenXDimension\" value=\"3\"/>",
        "", 10));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetLayerCount(), 1);
    const auto* map = dynamic_cast<const VlmKohonenLayer*>(model->GetLayer(0));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetXDimension(), 8);
    EXPECT_EQ(map->GetYDimension(), 6);
    // The units are the neurons read, not 8 times 6 = 48, and the weights follow them: 2 units
    // times 5 input units are 10.
    EXPECT_EQ(map->GetNUnits(), 2);
    EXPECT_EQ(map->GetWeights().size(), 10u);
    EXPECT_EQ(model->GetAlgorithmType(), NNetworkModel::AlgoKohonen);
}

}  // namespace translator_structure_test
