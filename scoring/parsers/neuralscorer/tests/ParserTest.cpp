// The network reader over small documents: a perceptron read and scored against a hand
// calculation, and the refusals, each with its code and message arguments at a recording
// formatter. This file holds the test binary's counting allocation functions.
#include "neuralscorer/ScoringNNetParser.h"
#include "neuralscorer/ScoringNNetScorer.h"
#include "pmmlcore/VectorValue.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXSafeParser.h"
#include "CountingOperatorNew.h"
#include "EdgeForms.h"
#include "NeuralDocumentFixture.h"
#include "QuotedCsv.h"
#include "RestoredNetwork.h"

#include <xercesc/dom/DOM.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace parser_test {

using namespace AkScoring_820;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

// The fragments from here to kOutputs are joined into one network and are also searched as plain
// text by the refusal tests. A change of attribute order, spacing or value can make a replacement
// there miss its target, so edit both together.
const char* const kDictionary =
    R"(<DataDictionary><DataField name="x" optype="continuous" dataType="double"/>)"
    R"(<DataField name="c" optype="categorical" dataType="string"><Value value="a"/><Value value="b"/><Value value="d"/></DataField>)"
    R"(<DataField name="t" optype="categorical" dataType="string"><Value value="no"/><Value value="yes"/></DataField>)"
    R"(</DataDictionary>)";

const char* const kSchema =
    R"(<MiningSchema><MiningField name="x"/><MiningField name="c"/><MiningField name="t" usageType="predicted"/></MiningSchema>)";

// The two points of x stand in descending order on purpose; the reader must still arrive at x /
// 10, so 4 becomes 0.4. Units 1 to 3 are the indicators of c in dictionary order, and exactly one
// of them is 1 for a known category.
const char* const kInputs =
    R"(<NeuralInputs numberOfInputs="4">)"
    R"(<NeuralInput id="0"><DerivedField optype="continuous" dataType="double"><NormContinuous field="x">)"
    R"(<LinearNorm orig="10" norm="1"/><LinearNorm orig="0" norm="0"/></NormContinuous></DerivedField></NeuralInput>)"
    R"(<NeuralInput id="1"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="c" value="a"/></DerivedField></NeuralInput>)"
    R"(<NeuralInput id="2"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="c" value="b"/></DerivedField></NeuralInput>)"
    R"(<NeuralInput id="3"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="c" value="d"/></DerivedField></NeuralInput>)"
    R"(</NeuralInputs>)";

// The hidden layer names no activation and takes the network's logistic one, while the output
// layer overrides it with identity and adds a softmax. Neuron h2 leaves out inputs 1 and 3, so
// sources have to be matched by id and not by position. The ids are texts such as h1, not numbers.
const char* const kLayers =
    R"(<NeuralLayer numberOfNeurons="2">)"
    R"(<Neuron id="h1" bias="0.1"><Con from="0" weight="0.5"/><Con from="1" weight="-1"/><Con from="2" weight="0.3"/><Con from="3" weight="0.2"/></Neuron>)"
    R"(<Neuron id="h2" bias="-0.2"><Con from="0" weight="-0.4"/><Con from="2" weight="1.5"/></Neuron></NeuralLayer>)"
    R"(<NeuralLayer activationFunction="identity" normalizationMethod="softmax">)"
    R"(<Neuron id="o1" bias="0.3"><Con from="h1" weight="1.2"/><Con from="h2" weight="-0.7"/></Neuron>)"
    R"(<Neuron id="o2" bias="-0.1"><Con from="h1" weight="-0.8"/><Con from="h2" weight="0.9"/></Neuron></NeuralLayer>)";

const char* const kOutputs =
    R"(<NeuralOutputs><NeuralOutput outputNeuron="o1"><DerivedField optype="categorical" dataType="string"><NormDiscrete field="t" value="no"/></DerivedField></NeuralOutput>)"
    R"(<NeuralOutput outputNeuron="o2"><DerivedField optype="categorical" dataType="string"><NormDiscrete field="t" value="yes"/></DerivedField></NeuralOutput></NeuralOutputs>)";

// Adds the classification function only when the caller's attributes do not name a function,
// because an attribute written twice would make the XML ill-formed and the document would fail for
// the wrong reason. The body goes in as it is, so a caller can leave out whole sections.
std::string Document(const std::string& version, const std::string& networkAttributes, const std::string& body) {
    const std::string function =
        networkAttributes.find("functionName") == std::string::npos ? "functionName=\"classification\" " : "";
    return "<PMML version=\"" + version + "\">" + kDictionary + "<NeuralNetwork " + function +
           networkAttributes + ">" + body + "</NeuralNetwork></PMML>";
}

// The baseline document that the refusal tests alter by one edit at a time. It must stay readable
// itself, otherwise a refusal would no longer show the effect of that edit. Its version is the
// first 4.2 in the text, which the version case relies on.
std::string Perceptron(const std::string& layers = kLayers) {
    return Document("4.2", "activationFunction=\"logistic\"", std::string(kSchema) + kInputs + layers + kOutputs);
}

using neuralscorertest::MakeRecord;
using neuralscorertest::Restored;

double Logistic(double v) { return 1.0 / (1.0 + std::exp(-v)); }

TEST(NNetParser, PerceptronScoresAsHandCalculation) {
    Restored r(Perceptron());
    ASSERT_TRUE(r.status.IsOK()) << r.status.GetErrorCode() << " " << (r.formater.fParams.empty() ? std::string() : r.formater.fParams[0].at(0));
    ASSERT_NE(r.scorer, nullptr);
    auto* scorer = dynamic_cast<ScoringNNetScorer*>(r.scorer.get());
    EXPECT_EQ(scorer->GetType(), "NNETWORK_MLP");
    EXPECT_EQ(scorer->GetConfMethod(), ScoringNNetScorer::kSimpleMaxConf); // identity under softmax
    // One unit for the continuous x and three for the categories of c.
    EXPECT_EQ(scorer->GetNumInputUnits(), 4);
    struct Row {
        double x;
        const char* c;
    };
    // The rows pick a different category each, so each indicator is 1 once. For x = 4 and c = b,
    // h1 = Logistic(0.6) = 0.6457 and h2 = Logistic(1.14) = 0.7577, which gives o1 = 0.5444, o2 =
    // 0.0654 and a probability of about 0.6175 for no.
    for (const Row row : {Row{4.0, "b"}, Row{9.5, "a"}, Row{0.0, "d"}}) {
        SCOPED_TRACE(row.c);
        const double xn = row.x / 10.0;
        const double u1 = std::string(row.c) == "a", u2 = std::string(row.c) == "b", u3 = std::string(row.c) == "d";
        const double h1 = Logistic(0.1 + 0.5 * xn - u1 + 0.3 * u2 + 0.2 * u3);
        const double h2 = Logistic(-0.2 - 0.4 * xn + 1.5 * u2);
        const double o1 = 0.3 + 1.2 * h1 - 0.7 * h2, o2 = -0.1 - 0.8 * h1 + 0.9 * h2;
        // A softmax over two units depends on their difference alone: dividing both terms by
        // exp(o1) leaves 1 / (1 + exp(o2 - o1)).
        const double pNo = 1.0 / (1.0 + std::exp(o2 - o1));
        ValueRecord in, out;
        in.Add("x", Value(row.x));
        in.Add("c", Value(row.c));
        ASSERT_TRUE(scorer->Scorable(out).IsOK());
        ASSERT_TRUE(scorer->Score(in, out).IsOK());
        EXPECT_EQ(out.Get("prediction").GetString(), pNo > 0.5 ? "no" : "yes");
        Value members = out.Get("probcategory");
        EXPECT_NEAR(members["no"].GetReal(), pNo, 1e-15);
        EXPECT_NEAR(members["yes"].GetReal(), 1.0 - pNo, 1e-15);
        // The single probability field belongs to the predicted category, so it is the larger of
        // the two members.
        EXPECT_NEAR(out.Get("probability").GetReal(), std::max(pNo, 1.0 - pNo), 1e-15);
    }
}

TEST(NNetParser, Refusals) {
    const std::string noLayer = Document("4.2", "activationFunction=\"logistic\"", std::string(kSchema) + kInputs + kOutputs);
    std::string unknown = kLayers;
    unknown.replace(unknown.find("identity"), 8, "wobbly");
    // The first quoted 2 in the layers is the neuron count of the hidden layer; the connections
    // from input 2 come later and stay untouched.
    const std::string badCount = std::string(kLayers).replace(std::string(kLayers).find("\"2\""), 3, "\"two\"");
    // The function is given here, so Document adds none. The network carries no kohonen dimension
    // extensions, and that is the error the reader reports for it.
    const std::string map = Document("4.2", "activationFunction=\"radialBasis\" functionName=\"clustering\"",
                                     std::string(kSchema) + kInputs + kLayers);
    struct Case {
        std::string what, document;
        long code;
        std::vector<std::vector<std::string>> messages;
    };
    // In the last column an empty list means that no message was recorded at all, while a list
    // holding one empty list means one message without arguments. The document that is not
    // scorable has neither inputs nor layers and still gets 260023, so that check must come before
    // the ones for missing content.
    const Case cases[] = {
        {"version 3", Perceptron().replace(Perceptron().find("4.2"), 3, "3.2"), 260022, {}},
        {"not scorable", Document("4.2", "isScorable=\"FALSE\"", kSchema), 260023, {{"isScorable", "PMML"}}},
        {"no layer", noLayer, 260036, {{"NeuralLayer", "NeuralNetwork"}}},
        // Declined to the scoring core, which names the value.
        {"unknown activation", Perceptron(unknown), 260022, {}},
        {"map without dimensions", map, 260040, {{"x-kohonenXDimension", "x-kohonenYDimension", "NeuralNetwork"}}},
        {"neuron count not a number", Perceptron(badCount), 260003, {{}}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Restored r(t.document);
        EXPECT_EQ(r.scorer, nullptr);
        EXPECT_EQ(r.status.GetErrorCode(), t.code);
        EXPECT_TRUE(r.status.IsError());
        // Comparing the whole list also fixes the number of messages: a second message after the
        // right one would fail the case.
        EXPECT_EQ(r.formater.fParams, t.messages);
    }
}

// Changes the first occurrence only. A fragment that is not found fails the test by name and the
// text comes back unaltered; without that check a case could go on with the unedited document and
// fail in a confusing way.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(NNetParser, FieldReaderRefusals) {
    struct Case {
        std::string what, from, to;
        long code;
        std::vector<std::string> arguments;
    };
    // Each case is one edit of the readable perceptron: the text in from is swapped for the text
    // in to, and an empty to deletes it. Removing the point at orig 0, for example, leaves x with
    // a single norm point, too few for a line, and gives 260073.
    const Case cases[] = {
        {"only a target", R"(<MiningField name="x"/><MiningField name="c"/>)", "", 260035, {}},
        {"no target", R"(<MiningField name="t" usageType="predicted"/>)", "", 260033, {}},
        {"empty usage", R"(<MiningField name="x"/>)", R"(<MiningField name="x" usageType=""/>)", 260075, {"usageType", "MiningField"}},
        {"unknown mining field", R"(<MiningField name="x"/>)", R"(<MiningField name="q"/>)", 260037, {"q", "DataDictionary", "TransformationDictionary"}},
        {"not a category", R"(field="c" value="b")", R"(field="c" value="zz")", 260052, {"zz", "c"}},
        {"no value", R"(field="c" value="b")", R"(field="c")", 260036, {"value", "NormDiscrete"}},
        {"one norm point", R"(<LinearNorm orig="0" norm="0"/>)", "", 260073, {"LinearNorm", "NeuralInputs"}},
        {"derived field without child", R"(<NormDiscrete field="c" value="d"/>)", "", 260072, {"DerivedField"}},
        {"output not a category", R"(field="t" value="yes")", R"(field="t" value="maybe")", 260032, {"maybe", "t"}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Restored r(Replaced(Perceptron(), t.from, t.to));
        EXPECT_EQ(r.scorer, nullptr);
        EXPECT_EQ(r.status.GetErrorCode(), t.code);
        // Must come before the next line and must be fatal: it establishes that exactly one
        // message was recorded, so that element 0 exists.
        ASSERT_EQ(r.formater.fIds, std::vector<int>{static_cast<int>(t.code)});
        EXPECT_EQ(r.formater.fParams[0], t.arguments);
    }
}

// The refusals of the map layers, the input count and the target fields, each from the smallest
// document that reaches it.
TEST(NNetParser, MapInputAndTargetRefusals) {
    const std::string dimensions =
        R"(<Extension name="kohonenXDimension" value="2"/><Extension name="kohonenYDimension" value="1"/>)";
    // A map of two units over the four input units: eight connections.
    auto mapLayer = [](int connections) {
        std::string layer = R"(<NeuralLayer numberOfNeurons="2">)";
        for (int unit = 0; unit < 2; ++unit) {
            layer += "<Neuron id=\"k" + std::to_string(unit) + "\">";
            // The connections are numbered through both units, four to a unit, and writing stops
            // once the requested count is reached. With 7, unit 0 gets its four and unit 1 only
            // three; with 8 both are full. The loop cannot write more than 8, so the case with a
            // ninth connection adds it by text replacement.
            for (int j = 0; j < 4 && unit * 4 + j < connections; ++j)
                layer += "<Con from=\"" + std::to_string(j) + "\" weight=\"0.5\"/>";
            layer += "</Neuron>";
        }
        return layer + "</NeuralLayer>";
    };
    // The dimension extensions are placed as direct children of the network, ahead of the mining
    // schema. With them in place a map gets past the dimension check that stops the map in the
    // Refusals test, and reaches the checks on its layer and connections.
    auto map = [&](const std::string& layers) {
        return Document("4.2", R"(activationFunction="radialBasis" functionName="clustering")",
                        dimensions + kSchema + kInputs + layers);
    };
    const std::string derivedFieldsExtension = R"(<Extension extender=")" + AkPMMLTags::XML_VAL_VORNCOM +
                                               R"(" name="DerivedFields"/>)";
    struct Case {
        std::string what, document;
        long code;
        std::vector<std::vector<std::string>> messages;
    };
    // Seven and nine connections give the same refusal, so the count has to match units times
    // inputs exactly, here 2 * 4 = 8. The first case hides a complete layer inside an Extension:
    // it is in the document but not directly under the network, and gets its own code instead of
    // the 260036 of a network without any layer. The case without categories empties t alone; the
    // values of c remain.
    const Case cases[] = {
        {"a map whose only layer is no child of the network",
         map("<Extension name=\"kept\">" + mapLayer(8) + "</Extension>"), 260024, {{}}},
        {"a map layer one connection short", map(mapLayer(7)), 260055, {{"Con", "weight"}}},
        {"a map layer with a connection too many",
         map(Replaced(mapLayer(8), "</Neuron></NeuralLayer>", R"(<Con from="0" weight="1"/></Neuron></NeuralLayer>)")),
         260055, {{"Con", "weight"}}},
        {"inputs of a field the mining schema leaves out", Replaced(Perceptron(), R"(<MiningField name="c"/>)", ""),
         260034, {{}}},
        {"a target without categories",
         Replaced(Perceptron(), R"(<Value value="no"/><Value value="yes"/></DataField>)", "</DataField>"), 260038,
         {{"t"}}},
        {"the suite's DerivedFields extension without a mining field",
         Replaced(Perceptron(), "<MiningSchema>", "<MiningSchema>" + derivedFieldsExtension), 260039,
         {{"MiningField", "Extension"}}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Restored r(t.document);
        EXPECT_EQ(r.scorer, nullptr);
        EXPECT_EQ(r.status.GetErrorCode(), t.code);
        EXPECT_TRUE(r.status.IsError());
        EXPECT_EQ(r.formater.fParams, t.messages);
    }
    // The same map with its eight connections is read.
    Restored good(map(mapLayer(8)));
    // Shows that the dimensions, schema and inputs shared by the map cases are acceptable, so the
    // refusals above come from the layers alone.
    EXPECT_NE(good.scorer, nullptr) << good.status.GetErrorCode();
}

// A two-category field written as one NormDiscrete is a flag with a single input unit: the
// network's input total counts it once and its other category leaves the unit at 0.
TEST(NNetParser, OneDiscreteOfTwoCategoriesIsAFlagUnit) {
    // The field has two categories but the network below writes an indicator for yes only. The
    // target is continuous and its norm maps 0..1 onto itself, so the output neuron's value is the
    // prediction unchanged.
    const std::string dictionary = R"(<DataDictionary><DataField name="w" optype="categorical" dataType="string">)"
                                   R"(<Value value="no"/><Value value="yes"/></DataField>)"
                                   R"(<DataField name="y" optype="continuous" dataType="double"/></DataDictionary>)";
    const std::string text =
        R"(<PMML version="4.3">)" + dictionary +
        R"(<NeuralNetwork functionName="regression" activationFunction="identity">)"
        R"(<MiningSchema><MiningField name="w"/><MiningField name="y" usageType="predicted"/></MiningSchema>)"
        R"(<NeuralInputs><NeuralInput id="in"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="w" value="yes"/></DerivedField></NeuralInput></NeuralInputs>)"
        R"(<NeuralLayer><Neuron id="o" bias="1"><Con from="in" weight="5"/></Neuron></NeuralLayer>)"
        R"(<NeuralOutputs><NeuralOutput outputNeuron="o"><DerivedField optype="continuous" dataType="double"><NormContinuous field="y"><LinearNorm orig="0" norm="0"/><LinearNorm orig="1" norm="1"/></NormContinuous></DerivedField></NeuralOutput></NeuralOutputs>)"
        R"(</NeuralNetwork></PMML>)";
    Restored r(text);
    ASSERT_NE(r.scorer, nullptr) << r.status.GetErrorCode();
    auto* scorer = dynamic_cast<ScoringNNetScorer*>(r.scorer.get());
    // The entry is the number of input units of the field and not of its categories: 1, although w
    // has two. The total on the next line must agree with it, because the activation vector is
    // laid out from these counts.
    EXPECT_EQ(scorer->GetInputCategs(), std::vector<int>{1});
    EXPECT_EQ(scorer->GetNumInputUnits(), 1);
    // For yes the unit is 1 and the result 1 + 5 * 1 = 6; for no it is 0 and the bias 1 is left.
    // These are small whole numbers, so exact comparison is fine.
    for (const auto& [value, expected] : std::vector<std::pair<const char*, double>>{{"yes", 6.0}, {"no", 1.0}}) {
        ValueRecord in, out;
        in.Add("w", Value(value));
        scorer->Scorable(out);
        ASSERT_TRUE(scorer->Score(in, out).IsOK());
        EXPECT_EQ(out.Get("prediction").GetReal(), expected) << value;
    }
}

// Numeric categories beyond six digits keep their own keys when read and when looked up: the
// residual category 1234568 is found next to the unit of 1234567.
TEST(NNetParser, LongNumericCategoriesKeepTheirKeys) {
    // Both weights are 0, so the units always give their biases 0.1 and 0.2, and the category
    // without a unit gets 1 - 0.1 - 0.2 = 0.7 and wins. Written with six significant digits,
    // 1234567 and 1234568 would both become 1.23457e+06 and share one key, and the residual
    // category could not be told from the second unit's.
    const std::string text =
        R"(<PMML version="4.3"><DataDictionary><DataField name="x" optype="continuous" dataType="double"/>)"
        R"(<DataField name="t" optype="categorical" dataType="double"><Value value="5"/><Value value="1234567"/><Value value="1234568"/></DataField></DataDictionary>)"
        R"(<NeuralNetwork functionName="classification" activationFunction="identity">)"
        R"(<MiningSchema><MiningField name="x"/><MiningField name="t" usageType="predicted"/></MiningSchema>)"
        R"(<NeuralInputs><NeuralInput id="in"><DerivedField optype="continuous" dataType="double"><NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="1" norm="1"/></NormContinuous></DerivedField></NeuralInput></NeuralInputs>)"
        R"(<NeuralLayer><Neuron id="o1" bias="0.1"><Con from="in" weight="0"/></Neuron><Neuron id="o2" bias="0.2"><Con from="in" weight="0"/></Neuron></NeuralLayer>)"
        R"(<NeuralOutputs><NeuralOutput outputNeuron="o1"><DerivedField optype="categorical" dataType="double"><NormDiscrete field="t" value="5"/></DerivedField></NeuralOutput>)"
        R"(<NeuralOutput outputNeuron="o2"><DerivedField optype="categorical" dataType="double"><NormDiscrete field="t" value="1234567"/></DerivedField></NeuralOutput></NeuralOutputs>)"
        R"(</NeuralNetwork></PMML>)";
    Restored r(text);
    ASSERT_NE(r.scorer, nullptr) << r.status.GetErrorCode();
    ValueRecord in, out;
    in.Add("x", Value(0.5));
    r.scorer->Scorable(out);
    ASSERT_TRUE(r.scorer->Score(in, out).IsOK());
    EXPECT_EQ(out.Get("prediction").GetReal(), 1234568.0);
    EXPECT_NEAR(out.Get("probability").GetReal(), 0.7, 1e-15);
    Value members = out.Get("probcategory");
    // The names are ordered as texts, which is why 5 comes last and not first.
    EXPECT_EQ(members.Names(), (std::vector<std::string>{"1234567", "1234568", "5"}));
    // The unit's own share stays with 1234567 and is not merged with its neighbour's 0.7.
    EXPECT_NEAR(members["1234567"].GetReal(), 0.2, 1e-15);
}

// The reference networks of the neural plug-in (scikit-learn and nnet fits with their
// predictions, tools/refgen): the same documents read and scored here.
std::string ReferencePath(const std::string& name) {
    return std::string(AK_SOURCE_TESTS_DIR "/../../../plugins/neuraleval/tests/data/") + name;
}

// Reads the file in binary mode so that the parser gets its bytes unaltered. A missing file or a
// failed read is reported but does not stop the test, so callers have to check the scorer for null
// before using it. The returned object owns the scorer.
std::unique_ptr<Restored> RestoreReference(const std::string& name) {
    std::ifstream file(ReferencePath("documents/" + name + ".xml"), std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    std::ostringstream text;
    text << file.rdbuf();
    auto r = std::make_unique<Restored>(text.str());
    EXPECT_TRUE(r->status.IsOK()) << name << " " << r->status.GetErrorCode();
    return r;
}

// An empty category list marks a regression: only the prediction is compared then. A fatal failure
// in here leaves this function but not the calling test, which goes on to the next network unless
// it checks for it.
void CheckReference(const std::string& name, const std::vector<std::string>& categories, double tolerance) {
    const std::unique_ptr<Restored> restored = RestoreReference(name);
    Restored& r = *restored;
    ASSERT_NE(r.scorer, nullptr);
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(ReferencePath(name + ".csv"));
    // Guards against a truncated or empty table, with which the loop below would pass without
    // comparing anything.
    ASSERT_GT(table.rows.size(), 30u);
    ValueRecord out;
    ASSERT_TRUE(r.scorer->Scorable(out).IsOK());
    for (const quotedcsv::CsvRow& row : table.rows) {
        const ValueRecord in = MakeRecord(r, table, row);
        ASSERT_TRUE(r.scorer->Score(in, out).IsOK()) << name;
        const std::string& predicted = row[table.Column("predicted")].text;
        if (categories.empty()) {
            const double expected = quotedcsv::ParseNumber(predicted);
            // The tolerance is relative for predictions, since their size depends on the target:
            // at 20 and 1e-12 the allowed error is 2e-11. The probabilities further down lie
            // between 0 and 1 and use it as an absolute bound.
            EXPECT_NEAR(out.Get("prediction").GetReal(), expected, tolerance * std::fabs(expected)) << name;
            continue;
        }
        EXPECT_EQ(out.Get("prediction").GetString(), predicted) << name;
        Value members = out.Get("probcategory");
        for (const std::string& c : categories)
            EXPECT_NEAR(members[c].GetReal(), quotedcsv::ParseNumber(row[table.Column("p_" + c)].text), tolerance)
                << name << " " << c;
    }
}

TEST(NNetParser, AgreesWithReferenceFits) {
    // The category names have to match both the target's values in the document and the p_ columns
    // of the table, since each one is used for both lookups. The fits from nnet are held to 1e-10,
    // a hundred times looser than those from scikit-learn.
    CheckReference("sk_iris_softmax", {"setosa", "versicolor", "virginica"}, 1e-12);
    CheckReference("nnet_iris_softmax", {"setosa", "versicolor", "virginica"}, 1e-10);
    CheckReference("sk_mtcars_reg", {}, 1e-12);
    CheckReference("nnet_mtcars_linout", {}, 1e-10);
}

// Every activation and both radial basis networks against a numpy forward pass.
TEST(NNetParser, ActivationsAgreeWithNumpyPass) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(ReferencePath("activations.csv"));
    std::map<std::string, std::unique_ptr<Restored>> networks;
    for (const quotedcsv::CsvRow& row : table.rows) {
        const std::string& name = row[0].text;
        // Looking the name up inserts an empty slot the first time, and the reference lets the
        // next line fill it. Each network is thus parsed once, however many rows of the table name
        // it.
        std::unique_ptr<Restored>& network = networks[name];
        if (network == nullptr) network = RestoreReference(name);
        ASSERT_NE(network->scorer, nullptr) << name;
        ValueRecord in, out;
        in.Add("x1", Value(quotedcsv::ParseNumber(row[1].text)));
        in.Add("x2", Value(quotedcsv::ParseNumber(row[2].text)));
        network->scorer->Scorable(out);
        ASSERT_TRUE(network->scorer->Score(in, out).IsOK()) << name;
        const double expected = quotedcsv::ParseNumber(row[3].text);
        // The bound is absolute up to a magnitude of 1 and relative above it: an expected value of
        // 50 allows 5e-13. A purely relative bound would demand exact equality where the expected
        // value is 0.
        EXPECT_NEAR(out.Get("prediction").GetReal(), expected, 1e-14 * std::max(1.0, std::fabs(expected)))
            << name << " at " << row[1].text << ", " << row[2].text;
    }
    // Shows that the table really covered all the networks. It stands before the lookup by name
    // below, because operator[] on a map adds an entry for a name it does not find.
    EXPECT_EQ(networks.size(), 14u);
    EXPECT_EQ(networks["rbf_plain"]->scorer->GetType(), "NNETWORK_RBF");
}

// A kohonen::som map of iris on a 4 by 3 grid: every row (ties aside) wins the unit
// kohonen::map reports, at (unit / 3, unit % 3).
TEST(NNetParser, MapAgreesWithKohonen) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(ReferencePath("kohonen_iris.csv"));
    const std::unique_ptr<Restored> r = RestoreReference("kohonen_iris");
    ASSERT_NE(r->scorer, nullptr);
    EXPECT_EQ(r->scorer->GetType(), "NNETWORK_SOM");
    ValueRecord out;
    r->scorer->Scorable(out);
    for (const quotedcsv::CsvRow& row : table.rows) {
        // In a marked row two units are equally near, and which of them is reported depends on the
        // order of comparison, so the reference is no measure there.
        if (row[table.Column("tie")].text == "1") continue;
        ValueRecord in;
        for (const char* field : {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"})
            in.Add(field, Value(quotedcsv::ParseNumber(row[table.Column(field)].text)));
        ASSERT_TRUE(r->scorer->Score(in, out).IsOK());
        // The table counts units from 1, the position formula from 0. Unit 8 becomes 7 and sits at
        // (7 / 3, 7 % 3) = (2, 1); the integer division is intended.
        const int unit = static_cast<int>(quotedcsv::ParseNumber(row[table.Column("unit")].text)) - 1;
        Value position = out.Get("prediction");
        ASSERT_EQ(position.Size(), 2);
        EXPECT_EQ(position[0].GetReal(), unit / 3);
        EXPECT_EQ(position[1].GetReal(), unit % 3);
    }
}

// Once a record has been scored into an output record, scoring further records into it
// allocates nothing, for a classifier, a regression and a map, and along every path of value
// preparation (replaced continuous and text values, a flag by its missing-value number and by its
// default, numeric categories and their missing-value number); the answers stay those of a fresh
// output record.
TEST(NNetParser, ReusedOutputAllocatesNothing) {
    struct Network {
        std::string name, document;
        quotedcsv::CsvTable table;
    };
    std::vector<Network> networks;
    for (const char* name : {"sk_iris_softmax", "sk_mtcars_reg", "kohonen_iris"})
        networks.push_back({name, neuraltest::ReadText(ReferencePath(std::string("documents/") + name + ".xml")),
                            quotedcsv::ReadCsvFile(ReferencePath(std::string(name) + ".csv"))});
    // The empty cells move through the columns: x is missing in the second row, c in the third and
    // f in the fourth, so each field takes its missing-value path once. The first row is complete
    // and serves as the warm-up below.
    networks.push_back({"replacements", edgeforms::Replacements(),
                        neuralscorertest::Table("x,c,f\n4,A,no\n,B,yes\n7,,no\n2,C,\n3,A,maybe\n12,B,yes\n")});
    networks.push_back({"numeric categories", edgeforms::NumericCategories(),
                        neuralscorertest::Table("x,c,f\n4,1,no\n9.5,2,yes\n7,,yes\n0,3,no\n")});
    for (const Network& network : networks) {
        const std::string& name = network.name;
        const auto r = std::make_unique<Restored>(network.document);
        ASSERT_NE(r->scorer, nullptr) << name;
        std::vector<ValueRecord> records;
        // The input records are built before anything is counted, so that parsing numbers and
        // copying texts from the table is not charged to the scorer.
        for (const quotedcsv::CsvRow& row : network.table.rows) records.push_back(MakeRecord(*r, network.table, row));
        ValueRecord reused;
        ASSERT_TRUE(r->scorer->Scorable(reused).IsOK());
        // The first row is scored without counting: this is where the output record and the scorer
        // may acquire the storage that later rows reuse. The counted loop therefore starts at row
        // 1.
        ASSERT_TRUE(r->scorer->Score(records[0], reused).IsOK()) << name;
        long allocations = 0;
        for (size_t i = 1; i < records.size(); ++i) {
            {
                // The inner block limits the counting to one Score call. The fresh record below
                // needs storage of its own and must lie outside it.
                AllocationCounting::ArmedCounter counter;
                ASSERT_TRUE(r->scorer->Score(records[i], reused).IsOK()) << name;
                allocations += counter.Count();
            }
            ValueRecord fresh;
            r->scorer->Scorable(fresh);
            ASSERT_TRUE(r->scorer->Score(records[i], fresh).IsOK()) << name;
            // A field that a network does not write is treated as a null value on both sides, so
            // one loop serves the classifiers, the regression and the map. A field present with a
            // value in only one of the two records still fails.
            for (const char* tag : {"prediction", "probability", "confidence", "probcategory"})
                ASSERT_EQ(reused.Contains(tag) ? reused.Get(tag) : Value(), fresh.Contains(tag) ? fresh.Get(tag) : Value())
                    << name << " row " << i << " " << tag;
        }
        EXPECT_EQ(allocations, 0) << name;
    }
}

// The neural plug-in read through the model factory scores every reference row as this
// library does: each category's probability and the predicted category, or the prediction of a
// continuous target, to 1e-12.
void CompareWithPlugin(const std::string& name, const quotedcsv::CsvTable& table,
                       const std::vector<const quotedcsv::CsvRow*>& rows) {
    std::vector<std::string> categories;
    // The test rfind(..., 0) == 0 asks whether the column begins with p_; the rest of the name is
    // the category. A table without such columns leaves the list empty.
    for (const std::string& column : table.header)
        if (column.rfind("p_", 0) == 0) categories.push_back(column.substr(2));
    const std::string document = neuraltest::ReadText(ReferencePath("documents/" + name + ".xml"));
    neuralscorertest::ExpectPluginAgreement(name, document, document, categories, table, rows, true);
}

class PluginAgreement : public neuraltest::PluginFolderTest {};

TEST_F(PluginAgreement, EveryReferenceRowScoresAlike) {
    for (const char* name : {"sk_iris_softmax", "nnet_iris_softmax", "sk_iris_binary", "sk_mtcars_reg", "nnet_mtcars_linout"}) {
        const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(ReferencePath(std::string(name) + ".csv"));
        std::vector<const quotedcsv::CsvRow*> rows;
        // The rows are handed on as pointers into the table, so the table has to stay alive and
        // unchanged until the comparison is done.
        for (const quotedcsv::CsvRow& row : table.rows) rows.push_back(&row);
        ASSERT_GT(rows.size(), 30u) << name;
        CompareWithPlugin(name, table, rows);
    }
    // The activation and radial basis networks over their grid of inputs.
    const quotedcsv::CsvTable grid = quotedcsv::ReadCsvFile(ReferencePath("activations.csv"));
    // One table holds the rows of several networks. Grouping them by the first column lets each
    // network's document be read once and compared over all its rows.
    std::map<std::string, std::vector<const quotedcsv::CsvRow*>> byNetwork;
    for (const quotedcsv::CsvRow& row : grid.rows) byNetwork[row[0].text].push_back(&row);
    EXPECT_EQ(byNetwork.size(), 14u);
    for (const auto& [name, rows] : byNetwork) CompareWithPlugin(name, grid, rows);
}

// The map read by the neural plug-in through the model factory places every row, the rows with
// two equally near units included, at the position this library gives it.
TEST_F(PluginAgreement, MapPlacesEveryRowAlike) {
    using namespace AkVelmoraScore_820;
    const std::string document = neuraltest::ReadText(ReferencePath("documents/kohonen_iris.xml"));
    Restored r(document);
    ASSERT_NE(r.scorer, nullptr);
    const auto model = neuraltest::ReadNetwork(document);
    ASSERT_NE(model, nullptr);
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(ReferencePath("kohonen_iris.csv"));
    ASSERT_EQ(table.rows.size(), 150u);
    ValueRecord out;
    ASSERT_TRUE(r.scorer->Scorable(out).IsOK());
    // Starts as null, is handed to GetScore for each row and is deleted once after the loop, so
    // nothing inside the loop may delete it or keep its pointers beyond the next row.
    ScoreResult* result = nullptr;
    std::set<std::pair<double, double>> positions;
    for (size_t i = 0; i < table.rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_TRUE(r.scorer->Score(MakeRecord(r, table, table.rows[i]), out).IsOK());
        const auto record = neuraltest::MakeRecord(*model, table, table.rows[i]);
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_NN_KOHONEN);
        const auto* coordinates = dynamic_cast<const VectorValue<double>*>(result->GetPrediction());
        // The cast yields null if the prediction is of another kind, so this check has to be fatal
        // before the coordinates are read.
        ASSERT_NE(coordinates, nullptr);
        ASSERT_EQ(coordinates->GetElements().size(), 2u);
        Value position = out.Get("prediction");
        ASSERT_EQ(position.Size(), 2);
        // Both sides produce whole grid positions, not measured distances, so they are compared
        // exactly, also for the rows marked as ties that the comparison with kohonen::map skips.
        EXPECT_EQ(position[0].GetReal(), coordinates->GetElements()[0]);
        EXPECT_EQ(position[1].GetReal(), coordinates->GetElements()[1]);
        positions.emplace(position[0].GetReal(), position[1].GetReal());
    }
    // Agreement alone would also hold if both sides put all the rows on the same unit; more than
    // six distinct positions out of twelve rule that out.
    EXPECT_GT(positions.size(), 6u); // the rows spread over the 4 by 3 map
    delete result;
}

}  // namespace parser_test
