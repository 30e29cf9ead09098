// A continuous target's Target element on both roads (the model plug-in through ModelFactory, and
// the front end): the model's value is held between "min" and "max", then multiplied by
// "rescaleFactor" and "rescaleConstant" added, then made whole by "castInteger". One small
// document per model kind, each computing the value 6 for x = 6 before its Target, under a table
// of Targets whose answers are worked by hand below. The fields carry ranges, which the
// nearest-neighbour builder needs to scale its distances.
#include "EndToEndFixture.h"

#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace target_rescale_test {

using namespace e2e;
using AkCommon_820::ValueRecord;

// The arithmetic is a few exact operations on small binary fractions.
constexpr double kTolerance = 1e-12;

const char* const kHead =
    "<?xml version=\"1.0\"?><PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><Header/>"
    "<DataDictionary numberOfFields=\"2\"><DataField name=\"x\" optype=\"continuous\" dataType=\"double\">"
    "<Interval closure=\"closedClosed\" leftMargin=\"0\" rightMargin=\"10\"/></DataField>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\">"
    "<Interval closure=\"closedClosed\" leftMargin=\"0\" rightMargin=\"10\"/></DataField></DataDictionary>";
const char* const kSchema =
    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>";

// "@" marks the place of the Targets element.
struct Kind {
    const char* name;
    std::string body;
};

std::vector<Kind> Kinds() {
    const std::string schema = kSchema;
    return {
        // y = 0 + 1 x.
        {"RegressionModel",
         "<RegressionModel functionName=\"regression\">" + schema +
             "@<RegressionTable intercept=\"0\"><NumericPredictor name=\"x\" coefficient=\"1\"/></RegressionTable>"
             "</RegressionModel>"},
        // y = 0 + 1 x as a general linear model.
        {"GeneralRegressionModel",
         "<GeneralRegressionModel modelType=\"generalLinear\" functionName=\"regression\">" + schema +
             "@<ParameterList><Parameter name=\"p0\"/><Parameter name=\"p1\"/></ParameterList>"
             "<CovariateList><Predictor name=\"x\"/></CovariateList>"
             "<PPMatrix><PPCell value=\"1\" predictorName=\"x\" parameterName=\"p1\"/></PPMatrix>"
             "<ParamMatrix><PCell parameterName=\"p0\" beta=\"0\" df=\"1\"/><PCell parameterName=\"p1\" beta=\"1\" df=\"1\"/>"
             "</ParamMatrix></GeneralRegressionModel>"},
        // x > 5 reaches the leaf scoring 6.
        {"TreeModel",
         "<TreeModel functionName=\"regression\">" + schema +
             "@<Node score=\"0\"><True/><Node score=\"6\"><SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"5\"/>"
             "</Node><Node score=\"0\"><True/></Node></Node></TreeModel>"},
        // x normalised to x / 10, one identity neuron, its output read back as 10 o.
        {"NeuralNetwork",
         "<NeuralNetwork functionName=\"regression\" activationFunction=\"identity\">" + schema +
             "@<NeuralInputs numberOfInputs=\"1\"><NeuralInput id=\"i\"><DerivedField optype=\"continuous\" dataType=\"double\">"
             "<NormContinuous field=\"x\"><LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"10\" norm=\"1\"/></NormContinuous>"
             "</DerivedField></NeuralInput></NeuralInputs>"
             "<NeuralLayer numberOfNeurons=\"1\"><Neuron id=\"o\" bias=\"0\"><Con from=\"i\" weight=\"1\"/></Neuron></NeuralLayer>"
             "<NeuralOutputs numberOfOutputs=\"1\"><NeuralOutput outputNeuron=\"o\"><DerivedField optype=\"continuous\" dataType=\"double\">"
             "<NormContinuous field=\"y\"><LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"10\" norm=\"1\"/></NormContinuous>"
             "</DerivedField></NeuralOutput></NeuralOutputs></NeuralNetwork>"},
        // f(x) = 0.5 K(x, 2) with the linear kernel K(x, v) = x v.
        {"SupportVectorMachineModel",
         "<SupportVectorMachineModel functionName=\"regression\">" + schema +
             "@<LinearKernelType/>"
             "<VectorDictionary numberOfVectors=\"1\"><VectorFields numberOfFields=\"1\"><FieldRef field=\"x\"/></VectorFields>"
             "<VectorInstance id=\"v1\"><REAL-SparseArray n=\"1\"><Indices>1</Indices><REAL-Entries>2</REAL-Entries>"
             "</REAL-SparseArray></VectorInstance></VectorDictionary>"
             "<SupportVectorMachine><SupportVectors numberOfAttributes=\"1\" numberOfSupportVectors=\"1\">"
             "<SupportVector vectorId=\"v1\"/></SupportVectors>"
             "<Coefficients numberOfCoefficients=\"1\" absoluteValue=\"0\"><Coefficient value=\"0.5\"/></Coefficients>"
             "</SupportVectorMachine></SupportVectorMachineModel>"},
        // The one nearest training instance of x = 6 has y = 6.
        {"NearestNeighborModel",
         "<NearestNeighborModel functionName=\"regression\" numberOfNeighbors=\"1\">" + schema +
             "@<TrainingInstances><InstanceFields><InstanceField field=\"ID\" column=\"ID\"/>"
             "<InstanceField field=\"x\" column=\"x\"/><InstanceField field=\"y\" column=\"y\"/></InstanceFields>"
             "<InlineTable><row><ID>1</ID><x>1</x><y>1</y></row><row><ID>2</ID><x>6</x><y>6</y></row>"
             "<row><ID>3</ID><x>10</x><y>10</y></row></InlineTable></TrainingInstances>"
             "<ComparisonMeasure kind=\"distance\"><euclidean/></ComparisonMeasure>"
             "<KNNInputs><KNNInput field=\"x\"/></KNNInputs></NearestNeighborModel>"},
        // The sum of two segments, 2 + 4.
        {"MiningModel",
         "<MiningModel functionName=\"regression\">" + schema +
             "@<Segmentation multipleModelMethod=\"sum\">"
             "<Segment id=\"1\"><True/><TreeModel functionName=\"regression\">" + schema +
             "<Node score=\"2\"><True/></Node></TreeModel></Segment>"
             "<Segment id=\"2\"><True/><TreeModel functionName=\"regression\">" + schema +
             "<Node score=\"4\"><True/></Node></TreeModel></Segment></Segmentation></MiningModel>"},
        // The segment chosen first answers 6; its value is the ensemble's Target's to change.
        {"MiningModel selectFirst",
         "<MiningModel functionName=\"regression\">" + schema +
             "@<Segmentation multipleModelMethod=\"selectFirst\">"
             "<Segment id=\"1\"><SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"5\"/>"
             "<TreeModel functionName=\"regression\">" + schema +
             "<Node score=\"6\"><True/></Node></TreeModel></Segment>"
             "<Segment id=\"2\"><True/><TreeModel functionName=\"regression\">" + schema +
             "<Node score=\"0\"><True/></Node></TreeModel></Segment></Segmentation></MiningModel>"},
    };
}

std::string Document(const Kind& kind, const std::string& targetAttributes) {
    std::string body = kind.body;
    const std::string targets =
        targetAttributes.empty() ? std::string() : "<Targets><Target field=\"y\" " + targetAttributes + "/></Targets>";
    body.replace(body.find('@'), 1, targets);
    return std::string(kHead) + body + "</PMML>";
}

struct Case {
    const char* attributes;
    double expected;  // for the model's value 6
};

// Worked by hand from the value 6: bounds first, then factor and constant, then the cast.
const Case kCases[] = {
    {"", 6.0},
    {"rescaleFactor=\"2\" rescaleConstant=\"5\"", 17.0},                            // 6 * 2 + 5
    {"min=\"0\" max=\"4\" rescaleFactor=\"2\" rescaleConstant=\"1\"", 9.0},          // 4 * 2 + 1 (not 13 held to 4)
    {"min=\"7\" rescaleFactor=\"0.5\"", 3.5},                                        // 7 * 0.5
    {"rescaleFactor=\"0.25\" rescaleConstant=\"0.1\" castInteger=\"round\"", 2.0},   // 1.6 rounds to 2
    {"rescaleFactor=\"0.25\" rescaleConstant=\"0.1\" castInteger=\"floor\"", 1.0},   // 1.6 down to 1
    {"rescaleFactor=\"-1.5\" rescaleConstant=\"0.2\" castInteger=\"floor\"", -9.0},  // -8.8 down to -9
    {"rescaleFactor=\"-1.5\" rescaleConstant=\"0.2\" castInteger=\"ceiling\"", -8.0},// -8.8 up to -8
    {"rescaleFactor=\"-1.5\" rescaleConstant=\"0.2\" castInteger=\"round\"", -9.0},  // -8.8 to the nearest, -9
    {"max=\"-1\" rescaleConstant=\"-0.5\" castInteger=\"ceiling\"", -1.0},           // -1 - 0.5 = -1.5 up to -1
};

double CorePrediction(const std::string& document, double x, bool& ok) {
    std::unique_ptr<CoreModel> built;
    try {
        built = std::make_unique<CoreModel>(document);
    } catch (const AkVelmoraScore_820::VlmException& error) {
        ADD_FAILURE() << error.GetErrorMessage() << " " << error.GetDetail();
        ok = false;
        return 0.0;
    }
    CoreModel& core = *built;
    ok = core.IsBuilt();
    if (!ok) return 0.0;
    Block block;
    block.fields = {{"x", true}};
    const CoreScore score = core.Score(block, {{std::to_string(x)}, {}});
    ok = score.ok && !score.textPrediction;
    return score.number;
}

double FrontEndPrediction(const std::string& document, double x, bool& ok) {
    AkXML_820::AkSettings settings;
    auto computer = Computer(document, settings);
    ok = computer != nullptr;
    if (!ok) return 0.0;
    ValueRecord out;
    ok = computer->Scorable(out).IsOK() && out.IndexOf("prediction") >= 0;
    if (!ok) return 0.0;
    Block block;
    block.fields = {{"x", true}};
    ValueRecord in = InputRecord(block, {{std::to_string(x)}, {}});
    ok = computer->Score(in, out, false).IsOK();
    return out.Get("prediction").GetReal();
}

TEST(TargetRescale, EveryModelKindOnBothRoads) {
    for (const Kind& kind : Kinds()) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(kind.name) + " with " + c.attributes);
            const std::string document = Document(kind, c.attributes);
            bool ok = false;
            const double core = CorePrediction(document, 6.0, ok);
            ASSERT_TRUE(ok);
            EXPECT_NEAR(core, c.expected, kTolerance);
            const double front = FrontEndPrediction(document, 6.0, ok);
            ASSERT_TRUE(ok);
            EXPECT_NEAR(front, c.expected, kTolerance);
        }
    }
}

// The Target of a segment's model acts inside that segment, the ensemble's own on the
// combination: (3 * 1 + 2) * 2 + 5 = 15.
TEST(TargetRescale, SegmentTargetsActBeforeTheEnsemblesOwn) {
    const std::string schema = kSchema;
    const std::string document =
        std::string(kHead) + "<MiningModel functionName=\"regression\">" + schema +
        "<Targets><Target field=\"y\" rescaleConstant=\"5\" rescaleFactor=\"2\"/></Targets>"
        "<Segmentation multipleModelMethod=\"sum\">"
        "<Segment id=\"1\"><True/><TreeModel functionName=\"regression\">" + schema +
        "<Targets><Target field=\"y\" rescaleFactor=\"3\"/></Targets><Node score=\"1\"><True/></Node></TreeModel></Segment>"
        "<Segment id=\"2\"><True/><TreeModel functionName=\"regression\">" + schema +
        "<Node score=\"2\"><True/></Node></TreeModel></Segment></Segmentation></MiningModel></PMML>";
    bool ok = false;
    EXPECT_NEAR(CorePrediction(document, 6.0, ok), 15.0, kTolerance);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(FrontEndPrediction(document, 6.0, ok), 15.0, kTolerance);
    EXPECT_TRUE(ok);
    // Without a Target of the ensemble's own (the front end's ensemble parser combines the
    // segments itself): 3 * 1 + 2 = 5.
    std::string plain = document;
    const std::string own = "<Targets><Target field=\"y\" rescaleConstant=\"5\" rescaleFactor=\"2\"/></Targets>";
    plain.erase(plain.find(own), own.size());
    EXPECT_NEAR(CorePrediction(plain, 6.0, ok), 5.0, kTolerance);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(FrontEndPrediction(plain, 6.0, ok), 5.0, kTolerance);
    EXPECT_TRUE(ok);
}

// The document of the shared repro set: (1 + 2) * 2 + 5 = 11.
TEST(TargetRescale, MiningRescaleRepro) {
    const std::string document = ReadFile(Source("scoring/parsers/genericscorer/tests/data/mining_rescale.xml"));
    ASSERT_FALSE(document.empty());
    bool ok = false;
    EXPECT_NEAR(CorePrediction(document, 6.0, ok), 11.0, kTolerance);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(FrontEndPrediction(document, 6.0, ok), 11.0, kTolerance);
    EXPECT_TRUE(ok);
}

// Two Target elements for two fields: each rescales its own field. The model's target y takes
// its own Target (6 * 2 + 5 = 17), whichever comes first; the Target of z, a field of the data
// dictionary that the model does not predict, changes nothing of y (z's Target on y would give
// 6 * 100 - 1 = 599, both Targets 1699 or 1203).
TEST(TargetRescale, EachTargetRescalesItsOwnField) {
    const std::string own = "<Target field=\"y\" rescaleFactor=\"2\" rescaleConstant=\"5\"/>";
    const std::string other = "<Target field=\"z\" rescaleFactor=\"100\" rescaleConstant=\"-1\"/>";
    const std::string zField = "<DataField name=\"z\" optype=\"continuous\" dataType=\"double\">"
                               "<Interval closure=\"closedClosed\" leftMargin=\"0\" rightMargin=\"10\"/></DataField>";
    for (const Kind& kind : Kinds()) {
        for (const std::string& targets : {"<Targets>" + own + other + "</Targets>", "<Targets>" + other + own + "</Targets>"}) {
            SCOPED_TRACE(std::string(kind.name) + " with " + targets);
            std::string body = kind.body;
            body.replace(body.find('@'), 1, targets);
            std::string head = kHead;
            head.replace(head.find("numberOfFields=\"2\""), 18, "numberOfFields=\"3\"");
            head.insert(head.find("</DataDictionary>"), zField);
            const std::string document = head + body + "</PMML>";
            bool ok = false;
            const double core = CorePrediction(document, 6.0, ok);
            ASSERT_TRUE(ok);
            EXPECT_NEAR(core, 17.0, kTolerance);
            const double front = FrontEndPrediction(document, 6.0, ok);
            ASSERT_TRUE(ok);
            EXPECT_NEAR(front, 17.0, kTolerance);
        }
    }
}

// A castInteger text other than the three is refused on both roads: by the model factory with
// 260153 naming the text, the attribute and the element.
TEST(TargetRescale, UnknownCastIsRefused) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string document = Document(kind, "castInteger=\"truncate\"");
        std::istringstream in(document);
        int code = 0;
        std::string message;
        try {
            delete AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, ModelElements(), "UTF-8");
        } catch (const AkVelmoraScore_820::VlmException& error) {
            code = error.GetErrorCode();
            message = error.GetErrorMessage();
        }
        EXPECT_EQ(code, 260153);
        for (const char* text : {"truncate", "castInteger", "Target"}) EXPECT_NE(message.find(text), std::string::npos) << message;
        bool ok = true;
        (void)FrontEndPrediction(document, 6.0, ok);
        EXPECT_FALSE(ok);
    }
}

}  // namespace target_rescale_test
