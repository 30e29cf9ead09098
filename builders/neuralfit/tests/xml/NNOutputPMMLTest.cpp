// The PMML NeuralNetwork writer: reviewed documents of a perceptron with softmax outputs,
// one with two targets, one without hidden layer, a radial basis function network and a list
// with an unused field (tests/data/pmml_*.xml, the Timestamp masked), each valid against the
// PMML 4.1 schema; the header variants, the model identifier, derived names that clash with
// field names, and a network with a weight that is not a number, which writes nothing.

#include "NNNetworkSupport.h"
#include "NNTestSupport.h"
#include "SchemaLint.h"
#include "neuralfit/common/AkRandom.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/settings/MLPSettings.h"
#include "neuralfit/settings/RBFSettings.h"
#include "neuralfit/variables/NNVarList.h"
#include "neuralfit/variables/NNLinearEncoder.h"
#include "neuralfit/xml/NNOutputPMML.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"
#include "statbase/xml/AkApplicInfo4XML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <fstream>
#include <regex>
#include <sstream>

namespace nn_output_pmml_test {

using namespace AkNeural_820;
using namespace AkNNCommon_820;
using V = INNVariable;

// Builds small variable lists, settings and networks in memory, has NNOutputPMML write them as
// PMML, and checks the text. Write is the path the export tests share: it passes layers, optional
// importances and target categories to the writer, then collects document, model identifier and
// sizes in an Export. Most documents then go through ExpectValid for the schema and ExpectGolden
// for the exact text. Two further tests cover what the writer refuses, and a fixture loads an
// exported document into the scoring core and compares its predictions with the network's own.
const std::string kSchema = std::string(AK_SOURCE_TESTS_DIR) + "/../../../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";

// What one call of Write produced. A refused export leaves written false and is still returned, so
// a test can look at the document text after a failure.
struct Export {
    bool written = false;
    std::string document;
    std::string modelId;
    // One weight count for each target. Weights of a hidden layer that serves several targets are
    // counted again in each entry, so the entries can add up to more than the network holds.
    std::vector<int> sizes;
};

// The bound is inclusive: the vector holds one layer more than GetNLayers says, from index 0 on.
// The pointers are borrowed, nothing here deletes them, so the network has to stay alive while the
// vector is used.
std::vector<INLayer*> LayersOf(const NNetwork& net) {
    std::vector<INLayer*> layers;
    for (int i = 0; i <= net.GetNLayers(); ++i) layers.push_back(net.GetLayer(i));
    return layers;
}

// The imports come before CreateOutputPMML, which returns false when nothing was imported. A new
// writer is made on each call, so settings changed between two calls show up in the second
// document.
Export Write(const NNVarList& list, NeuralSettings& settings, const NNetwork& net,
             const AkCommon_820::AkApplicInfo4XML* app = nullptr, std::vector<double> importances = {}) {
    NNOutputPMML writer(&list, &settings, app);
    EXPECT_TRUE(writer.ImportNNLayerInfo(net.GetNInputs(), net.GetNLayers(), LayersOf(net)));
    // The writer refuses an empty importance vector, so an export without importances has to leave
    // this call out instead of passing the default.
    if (!importances.empty()) {
        EXPECT_TRUE(writer.ImportNNSensitivity(importances));
    }
    EXPECT_TRUE(writer.ImportNNOutVarInfo(static_cast<int>(net.GetNOutputCategories().size()), net.GetNOutputCategories()));
    Export result;
    std::ostringstream out;
    result.written = writer.CreateOutputPMML(out, result.modelId, result.sizes);
    result.document = out.str();
    return result;
}

// The time of writing differs from run to run; replacing it by a star makes two documents
// comparable. The pattern stops at the next tag, so the rest of the text is kept as it is.
std::string Masked(const std::string& document) {
    return std::regex_replace(document, std::regex("<Timestamp>[^<]*</Timestamp>"), "<Timestamp>*</Timestamp>");
}

void ExpectValid(const std::string& document) {
    const std::string xmllint = aktest::FindXmllint();
    // The skip returns from this helper only. The calling test goes on, so its golden comparison
    // still runs without xmllint, and a later mismatch is still reported as a failure.
    if (xmllint.empty()) GTEST_SKIP() << "no xmllint";
    const aktest::LintResult lint = aktest::Validate(xmllint, kSchema, document);
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

// Compares with the reviewed file; NEURALFIT_WRITE_GOLDEN=1 writes it instead, for review.
void ExpectGolden(const std::string& document, const char* name) {
    const std::string path = nntest::NetworkDataPath(name);
    // The presence of the variable decides, whatever its value, even an empty one. Nothing is
    // compared in this mode, so a run with it set says nothing about the document's text.
    if (std::getenv("NEURALFIT_WRITE_GOLDEN") != nullptr) {
        std::ofstream(path) << Masked(document);
        return;
    }
    std::ifstream in(path);
    std::stringstream expected;
    // A file that cannot be opened leaves the expected text empty, so a missing golden file shows
    // up as a mismatch and not as a pass.
    expected << in.rdbuf();
    EXPECT_EQ(Masked(document), expected.str()) << name;
}

// Four continuous inputs and a target with three categories.
NNVarList IrisList() {
    NNVarList list;
    list.AddContVar("sepalLength", "Sepal length", 4.3, 7.9, 5.84, 0.69, V::InputRole, V::RealStorage, 0);
    list.AddContVar("sepalWidth", "", 2.0, 4.4, 3.06, 0.19, V::InputRole, V::RealStorage, 0);
    list.AddContVar("petalLength", "", 1.0, 6.9, 3.76, 3.12, V::InputRole, V::RealStorage, 0);
    list.AddContVar("petalWidth", "", 0.1, 2.5, 1.2, 0.58, V::InputRole, V::RealStorage, 0);
    // Three categories make three output units. The label of versicolor is left empty, while the
    // other two categories carry one.
    list.AddCatVar("species", "Species", std::vector<std::string>{"setosa", "versicolor", "virginica"},
                   std::vector<std::string>{"Setosa", "", "Virginica"}, V::OutputRole, V::StringStorage);
    list.SetupContEncoders(StandRange, StandRange);
    return list;
}

// One entry of hidden makes one hidden layer: {5} is a single layer of five units, and {} sets the
// layer number to 0 and leaves the loop without a pass.
MLPSettings PerceptronSettings(const NNVarList& list, std::vector<int> hidden, ActivationFunction hiddenFn,
                               ActivationFunction outputFn) {
    MLPSettings settings(list, 100);
    settings.SetNumHiddenLayers(static_cast<int>(hidden.size()));
    // Hidden layers are numbered from 1, so the entry at index 0 sets layer 1.
    for (std::size_t l = 0; l < hidden.size(); ++l) settings.SetNumHiddenUnits(hidden[l], static_cast<int>(l) + 1);
    settings.SetActivFnHiddenLayer(hiddenFn);
    settings.SetActivFnOutputLayer(outputFn);
    return settings;
}

TEST(NNOutputPMML, SoftmaxPerceptronNumbersItsNeuronsAcrossTheLayers) {
    const NNVarList list = IrisList();
    MLPSettings settings = PerceptronSettings(list, {5}, ActTanH, ActSoftMax);
    NNetwork net(settings);
    // The fixed seed makes the weights repeatable. They are written into the golden file, so
    // another seed or another range in InitializeWeights needs a new file.
    AkNeuralMath_820::AkRandom rng(17, true);
    net.InitializeWeights(rng, -0.5, 0.5);
    const Export e = Write(list, settings, net, nullptr, {0.4, 0.1, 0.3, 0.2});
    ASSERT_TRUE(e.written);
    ExpectValid(e.document);
    ExpectGolden(e.document, "pmml_mlp_softmax.xml");
    // Five hidden units with four inputs and a bias give 25 weights, three outputs with five
    // hidden units and a bias give 18: 43 for the one target.
    EXPECT_EQ(e.sizes, std::vector<int>{5 * 5 + 3 * 6});
    EXPECT_EQ(e.modelId, "0");
    EXPECT_NE(e.document.find("<Header>\n"), std::string::npos) << "without application information only the Timestamp";
    // ctime's layout: "Wed Jun  3 21:49:08 1993", 24 characters.
    EXPECT_TRUE(std::regex_search(e.document, std::regex("<Header>\n<Timestamp>[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
                                                         "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}</Timestamp>\n</Header>")));

    // The same network is written again with only the confidence method changed, which has to
    // appear as the normalization of the outputs.
    settings.SetConfidenceMethod(NeuralSettings::ConfidenceSimpleMax);
    const Export simple = Write(list, settings, net);
    EXPECT_NE(simple.document.find("normalizationMethod=\"simplemax\""), std::string::npos);
    ExpectValid(simple.document);
}

TEST(NNOutputPMML, TwoTargetsShareOneOutputLayer) {
    NNVarList list;
    list.AddContVar("x1", "", 0, 1, 0.5, 0.1, V::InputRole, V::RealStorage, 0);
    // The blank at the end of the second category is part of its value, and the golden file fixes
    // how it is written. The two categories give two input units, so with x1 and x2 the network
    // has four.
    list.AddCatVar("colour", "", std::vector<std::string>{"red", "blue "}, V::InputRole, V::StringStorage);
    list.AddContVar("x2", "", -1, 1, 0, 0.3, V::InputRole, V::RealStorage, 0);
    list.AddContVar("y", "", 0, 10, 5, 4, V::OutputRole, V::RealStorage, 0);
    list.AddCatVar("k", "", std::vector<double>{0, 1}, V::OutputRole, V::IntegerStorage);
    list.SetupContEncoders(StandZScore, StandRange);
    MLPSettings settings = PerceptronSettings(list, {5}, ActTanH, ActTanH);
    settings.SetModelID(12);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(23, true);
    net.InitializeWeights(rng, -0.5, 0.5);
    AkCommon_820::AkApplicInfo4XML app;
    const Export e = Write(list, settings, net, &app);
    ASSERT_TRUE(e.written);
    ExpectValid(e.document);
    ExpectGolden(e.document, "pmml_mlp_two_targets.xml");
    // The hidden layer has 5 * (4 + 1) = 25 weights, and both targets count it. The continuous y
    // adds one output unit with 6 weights, which makes 31; k adds two units with 12, which makes
    // 37.
    EXPECT_EQ(e.sizes, (std::vector<int>{5 * 5 + 6, 5 * 5 + 2 * 6}));
    EXPECT_EQ(e.modelId, "12");
}

TEST(NNOutputPMML, PerceptronWithoutHiddenLayer) {
    const NNVarList list = IrisList();
    // The tanh passed for the hidden layers has no layer to act on; the checks below expect
    // identity as the activation of the whole network.
    MLPSettings settings = PerceptronSettings(list, {}, ActTanH, ActSoftMax);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(29, true);
    net.InitializeWeights(rng, -0.5, 0.5);
    AkCommon_820::AkApplicInfo4XML app;
    app.fAppName = "Host";
    app.fAppVersion = "2.5";
    app.fCopyright = "(c) the host";
    const Export e = Write(list, settings, net, &app);
    ASSERT_TRUE(e.written);
    ExpectValid(e.document);
    ExpectGolden(e.document, "pmml_mlp_no_hidden.xml");
    EXPECT_NE(e.document.find("<NeuralNetwork functionName=\"classification\" algorithmName=\"MLP\" activationFunction=\"identity\">"),
              std::string::npos);
    EXPECT_NE(e.document.find("<NeuralLayer numberOfNeurons=\"3\" activationFunction=\"identity\" normalizationMethod=\"softmax\">"),
              std::string::npos)
        << "softmax outputs without hidden layer are identity units normalized by softmax";
}

TEST(NNOutputPMML, RadialBasisFunctionNetwork) {
    NNVarList list;
    list.AddContVar("a", "", 0, 1, 0.5, 0.1, V::InputRole, V::RealStorage, 0);
    list.AddContVar("b", "", 0, 2, 1, 0.3, V::InputRole, V::RealStorage, 0);
    list.AddContVar("y", "", 0, 10, 5, 4, V::OutputRole, V::RealStorage, 0);
    list.SetupContEncoders(StandRange, StandRange);
    RBFSettings settings(list, 100);
    settings.SetNumHiddenUnits(2, 1);
    NNetwork net(settings);
    std::valarray<double> w(net.GetNumberOfWeights());
    // The weights are 0.25, 0.375, 0.5 and so on: multiples of an eighth, which a double holds
    // exactly. They are all different, so a weight written in the wrong place changes the
    // document.
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = 0.25 + 0.125 * static_cast<double>(i);
    net.WeightsIn(w);
    const Export e = Write(list, settings, net);
    ASSERT_TRUE(e.written);
    ExpectValid(e.document);
    ExpectGolden(e.document, "pmml_rbf.xml");
}

// The unused fields stand at positions 0 and 2, so x is at position 1 of the list but is the first
// input, and k is at position 3 but is the first target. A mix-up of the two ways of counting
// would describe the wrong field.
TEST(NNOutputPMML, AnUnusedFieldShiftsNoDescription) {
    NNVarList list;
    list.AddContVar("id", "", 0, 1000, 500, 1, V::UnusedRole, V::IntegerStorage, 0);
    list.AddContVar("x", "", 0, 1, 0.5, 0.1, V::InputRole, V::RealStorage, 0);
    list.AddContVar("skip", "", 0, 1, 0.5, 0.1, V::UnusedRole, V::RealStorage, 0);
    list.AddCatVar("k", "", std::vector<double>{3, 5, 7}, V::OutputRole, V::IntegerStorage);
    list.SetupContEncoders(StandRange, StandRange);
    MLPSettings settings = PerceptronSettings(list, {2}, ActSigmoid, ActSoftMax);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(31, true);
    net.InitializeWeights(rng, -0.5, 0.5);
    const Export e = Write(list, settings, net);
    ASSERT_TRUE(e.written);
    ExpectValid(e.document);
    ExpectGolden(e.document, "pmml_unused_field.xml");
    // The quotes belong to the search text, so only a complete attribute value matches and not a
    // longer name that contains these letters.
    EXPECT_EQ(e.document.find("\"id\""), std::string::npos);
    EXPECT_EQ(e.document.find("\"skip\""), std::string::npos);
}

// The normalized form of age would be called ageNorm, which is already the name of the second
// field. It becomes ageNorm_1, and the second field's own derived name is ageNormNorm.
TEST(NNOutputPMML, DerivedNamesThatClashWithFieldsAreMadeUnique) {
    NNVarList list;
    list.AddContVar("age", "", 0, 100, 50, 100, V::InputRole, V::RealStorage, 0);
    list.AddContVar("ageNorm", "", 0, 1, 0.5, 0.1, V::InputRole, V::RealStorage, 0);
    list.AddContVar("y", "", 0, 1, 0.5, 0.1, V::OutputRole, V::RealStorage, 0);
    list.SetupContEncoders(StandRange, StandRange);
    MLPSettings settings = PerceptronSettings(list, {}, ActTanH, ActIdentity);
    NNetwork net(settings);
    const Export e = Write(list, settings, net);
    ASSERT_TRUE(e.written);
    ExpectValid(e.document);
    EXPECT_NE(e.document.find("<DerivedField optype=\"continuous\" dataType=\"double\" name=\"ageNorm_1\">"), std::string::npos);
    // The reference has to follow the renaming; with the plain ageNorm it would point at the raw
    // second field.
    EXPECT_NE(e.document.find("<FieldRef field=\"ageNorm_1\"/>"), std::string::npos);
    EXPECT_NE(e.document.find("name=\"ageNormNorm\""), std::string::npos);
}

TEST(NNOutputPMML, ANumberThatIsNotFiniteWritesNothing) {
    const NNVarList list = IrisList();
    MLPSettings settings = PerceptronSettings(list, {5}, ActTanH, ActSoftMax);
    NNetwork net(settings);
    // A valarray takes the value first and the count second, the other way round from a vector.
    std::valarray<double> w(0.1, net.GetNumberOfWeights());
    // The network has 43 weights, so index 7 is in range, and one bad value among them is enough
    // to stop the export.
    w[7] = std::nan("");
    net.WeightsIn(w);
    const Export e = Write(list, settings, net);
    EXPECT_FALSE(e.written);
    // The stream stays empty, so a caller does not find the beginning of a document in it after a
    // failure.
    EXPECT_TRUE(e.document.empty());
}

TEST(NNOutputPMML, ImportsThatDoNotMatchAreRefused) {
    const NNVarList list = IrisList();
    MLPSettings settings = PerceptronSettings(list, {5}, ActTanH, ActSoftMax);
    NNetwork net(settings);
    NNOutputPMML writer(&list, &settings, nullptr);
    // Four inputs fit the list; it is the layer number 3 that does not fit the layers handed over.
    EXPECT_FALSE(writer.ImportNNLayerInfo(4, 3, LayersOf(net)));
    EXPECT_FALSE(writer.ImportNNSensitivity({}));
    // Two importances do not fit four inputs, and below two targets do not fit a list that has
    // one.
    EXPECT_FALSE(writer.ImportNNSensitivity({1.0, 2.0}));
    EXPECT_FALSE(writer.ImportNNOutVarInfo(2, {3, 1}));
    std::string id;
    std::vector<int> sizes;
    std::ostringstream out;
    EXPECT_FALSE(writer.CreateOutputPMML(out, id, sizes)) << "nothing imported";
    EXPECT_TRUE(out.str().empty());
}

// Points the scoring core at the build's plug-ins for the test, and back at nothing after it.
class NNOutputPMMLReadBack : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, while TearDown still runs. The folder
    // is set through a static call and outlives the fixture object, hence the reset.
    void SetUp() override { ASSERT_TRUE(AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

TEST_F(NNOutputPMMLReadBack, TheScoringPluginPredictsAsTheNetwork) {
    namespace Score = AkVelmoraScore_820;
    NNVarList list;
    list.AddContVar("a", "", -2, 3, 0.5, 1.2, V::InputRole, V::RealStorage, 0);
    list.AddContVar("b", "", 0, 10, 4, 6, V::InputRole, V::RealStorage, 0);
    list.AddContVar("y", "", -5, 5, 0, 2, V::OutputRole, V::RealStorage, 0);
    list.SetupContEncoders(StandZScore, StandRange);
    MLPSettings settings = PerceptronSettings(list, {3}, ActTanH, ActIdentity);
    NNetwork net(settings);
    AkNeuralMath_820::AkRandom rng(41, true);
    net.InitializeWeights(rng, -1.0, 1.0);
    const Export e = Write(list, settings, net);
    ASSERT_TRUE(e.written);
    std::istringstream in(e.document);
    std::unique_ptr<Score::ScoreModel> model;
    try {
        model.reset(Score::ModelFactory::MakeModelFromXML(in, {"NeuralNetwork"}, "UTF-8"));
    } catch (const Score::VlmException& ex) {
        FAIL() << "the document was refused: " << ex.GetErrorCode() << " " << ex.GetErrorMessage();
    }
    ASSERT_NE(model, nullptr);
    // The casts are unchecked and hold because the three variables are continuous. A categorical
    // variable put at one of these positions would make them invalid.
    const auto* a = static_cast<const NNLinearEncoder*>(list.GetEncoderAt(0));
    const auto* b = static_cast<const NNLinearEncoder*>(list.GetEncoderAt(1));
    const auto* y = static_cast<const NNLinearEncoder*>(list.GetEncoderAt(2));
    Score::ScoreResult* result = nullptr;
    for (int i = 0; i < 25; ++i) {
        // a runs up from -2.0 to 2.8 while b runs down from 10.0 to 1.12, so both stay inside
        // their declared ranges.
        const double va = -2.0 + 0.2 * i, vb = 10.0 - 0.37 * i;
        // The network works on normalized units, while the document takes raw values and does the
        // conversion itself. So the inputs are normalized and the output is converted back here
        // before the two are compared.
        const double units[] = {a->Normalize(va), b->Normalize(vb)};
        double out = 0.0;
        ASSERT_TRUE(net.Score(units, &out).IsOK());
        const double expected = y->Unnormalize(out);
        Score::CaseRecord record;
        record.Add("a", new Score::NumericValue(va));
        record.Add("b", new Score::NumericValue(vb));
        // The same result pointer goes into each call: null at first, then the object of the case
        // before. It is deleted once, after the loop.
        const AkScore::AkStatus scored = model->GetScore(&record, result, false);
        ASSERT_TRUE(scored.IsOK()) << scored.GetErrorCode();
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetScoreResultType(), Score::ScoreResult::RT_NNET_REG);
        ASSERT_NE(result->GetPrediction(), nullptr);
        // The document holds the numbers to 15 significant digits.
        EXPECT_NEAR(result->GetPrediction()->GetDouble(), expected, 1e-12 * std::max(1.0, std::fabs(expected))) << i;
    }
    delete result;
}

}  // namespace nn_output_pmml_test
