// Documents the suite cannot score are refused with a message that names the real cause, the
// same on both roads: the scoring core's model factory and the front end (factory, framework,
// score parser). Each document is small and of the form other tools write.
#include "EndToEndFixture.h"

#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

namespace refusal_cause_test {

using namespace e2e;

// What one road made of a document: a model, or a refusal with its code and text.
struct Outcome {
    bool built = false;
    long code = 0;
    std::string text;
};

Outcome CoreOutcome(const std::string& document) {
    Outcome outcome;
    try {
        std::istringstream in(document);
        std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
            AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, ModelElements(), "UTF-8"));
        outcome.built = model != nullptr;
    } catch (const AkVelmoraScore_820::VlmException& e) {
        outcome.code = e.GetErrorCode();
        outcome.text = e.ConstructMessage();
    }
    return outcome;
}

Outcome FrontEndOutcome(const std::string& document) {
    Outcome outcome;
    AkXML_820::AkSettings settings;
    AkScoring_820::AkScorerFactory factory;
    std::istringstream in(document);
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer(factory.CreateAkScoringObject(settings, in));
    outcome.built = computer != nullptr;
    if (!outcome.built) {
        outcome.code = factory.GetStatus().GetErrorCode();
        outcome.text = factory.GetMessage();
    }
    return outcome;
}

// Both roads refuse the document with the same code and text; an empty text: both build it.
void ExpectOnBothRoads(const std::string& document, long code, const std::string& text) {
    const Outcome core = CoreOutcome(document);
    const Outcome front = FrontEndOutcome(document);
    const bool refused = !text.empty();
    EXPECT_EQ(core.built, !refused) << core.code << " " << core.text;
    EXPECT_EQ(core.code, code);
    EXPECT_EQ(core.text, text);
    EXPECT_EQ(front.built, !refused) << front.code << " " << front.text;
    EXPECT_EQ(front.code, code);
    EXPECT_EQ(front.text, text);
}

// The document with every occurrence of `from` replaced by `to`.
std::string ReplacedAll(std::string document, const std::string& from, const std::string& to) {
    for (size_t at = document.find(from); at != std::string::npos; at = document.find(from, at + to.size()))
        document.replace(at, from.size(), to);
    return document;
}

const char* const kRoot41 = R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1">
 <Header/>
)";

// ---- user-defined functions ------------------------------------------------------------------

const char* const kTwice = R"(<DefineFunction name="twice" optype="continuous" dataType="double">
   <ParameterField name="v" optype="continuous"/>
   <Apply function="*"><FieldRef field="v"/><Constant dataType="double">2</Constant></Apply>
  </DefineFunction>)";

const char* const kXYDictionary = R"( <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  <DataField name="y" optype="continuous" dataType="double"/>
 </DataDictionary>
)";

// y = 1 + d, d derived from x by `expression`: in the model's LocalTransformations, as SAS
// writes it, or in the TransformationDictionary.
std::string RegressionOverDerived(const std::string& expression, bool local) {
    const std::string derived =
        "<DerivedField name=\"_1_0\" optype=\"continuous\" dataType=\"double\">" + expression + "</DerivedField>";
    return std::string(kRoot41) + kXYDictionary + " <TransformationDictionary>" + kTwice +
           (local ? "" : derived) + "</TransformationDictionary>\n" +
           R"( <RegressionModel functionName="regression">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  )" + (local ? "<LocalTransformations>" + derived + "</LocalTransformations>" : std::string()) +
           R"(
  <RegressionTable intercept="1"><NumericPredictor name="_1_0" coefficient="1"/></RegressionTable>
 </RegressionModel>
</PMML>)";
}

// A tree whose split reads a field of the TransformationDictionary: the tree reader takes it
// while the document is parsed.
std::string TreeOverDerived(const std::string& expression) {
    return std::string(kRoot41) + kXYDictionary + " <TransformationDictionary>" + kTwice +
           "<DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\">" + expression +
           "</DerivedField></TransformationDictionary>\n" + R"( <TreeModel functionName="regression">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <Node score="0"><True/>
   <Node score="1"><SimplePredicate field="d" operator="lessThan" value="5"/></Node>
   <Node score="2"><True/></Node>
  </Node>
 </TreeModel>
</PMML>)";
}

// A network whose first input is twice(x1), read by the front end's own network reader.
std::string NetworkOverDerived(const std::string& expression) {
    return std::string(kRoot41) + R"( <DataDictionary numberOfFields="3">
  <DataField name="x1" optype="continuous" dataType="double"/>
  <DataField name="x2" optype="continuous" dataType="double"/>
  <DataField name="y" optype="continuous" dataType="double"/>
 </DataDictionary>
 <TransformationDictionary>)" + kTwice + R"(</TransformationDictionary>
 <NeuralNetwork functionName="regression" activationFunction="identity" numberOfLayers="1">
  <MiningSchema><MiningField name="x1"/><MiningField name="x2"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <NeuralInputs numberOfInputs="2">
   <NeuralInput id="i1"><DerivedField optype="continuous" dataType="double">)" + expression + R"(</DerivedField></NeuralInput>
   <NeuralInput id="i2"><DerivedField optype="continuous" dataType="double"><FieldRef field="x2"/></DerivedField></NeuralInput>
  </NeuralInputs>
  <NeuralLayer numberOfNeurons="1">
   <Neuron id="o" bias="1"><Con from="i1" weight="2"/><Con from="i2" weight="3"/></Neuron>
  </NeuralLayer>
  <NeuralOutputs numberOfOutputs="1">
   <NeuralOutput outputNeuron="o"><DerivedField optype="continuous" dataType="double">
    <NormContinuous field="y"><LinearNorm orig="0" norm="0"/><LinearNorm orig="100" norm="100"/></NormContinuous>
   </DerivedField></NeuralOutput>
  </NeuralOutputs>
 </NeuralNetwork>
</PMML>)";
}

// An ensemble whose one segment reads a field of its own LocalTransformations, read by the
// front end's own ensemble reader.
std::string SegmentOverDerived(const std::string& expression) {
    return std::string(kRoot41) + kXYDictionary + " <TransformationDictionary>" + kTwice +
           R"(</TransformationDictionary>
 <MiningModel functionName="regression">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <Segmentation multipleModelMethod="average">
   <Segment id="1"><True/>
    <RegressionModel functionName="regression">
     <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
     <LocalTransformations><DerivedField name="d" optype="continuous" dataType="double">)" +
           expression + R"(</DerivedField></LocalTransformations>
     <RegressionTable intercept="1"><NumericPredictor name="d" coefficient="1"/></RegressionTable>
    </RegressionModel></Segment>
  </Segmentation>
 </MiningModel>
</PMML>)";
}

// No reader evaluates a DefineFunction: a field computed by one is refused by the function's
// name and the element, not blamed as a missing field where it is used. A DefineFunction that
// nothing applies is harmless, and so is an Apply inside a DefineFunction.
TEST(RefusalCause, AFieldOfAUserDefinedFunctionNamesTheDefineFunction) {
    const std::string twice = "<Apply function=\"twice\"><FieldRef field=\"x\"/></Apply>";
    const std::string builtIn = "<Apply function=\"*\"><FieldRef field=\"x\"/><Constant>2</Constant></Apply>";
    const std::string nested = "<Apply function=\"+\">" + twice + "<Constant>1</Constant></Apply>";
    const std::string refusal = "Unsupported value 'twice' of attribute 'function'.";
    const struct {
        const char* label;
        std::string document;
        long code;
        std::string text;
    } cases[] = {
        {"local, as SAS writes it", RegressionOverDerived(twice, true), 260302,
         refusal + "Unsupport element 'DefineFunction' in 'RegressionModel' model."},
        {"in the TransformationDictionary", RegressionOverDerived(twice, false), 260302,
         refusal + "Unsupport element 'DefineFunction' in 'RegressionModel' model."},
        {"nested in a built-in function", RegressionOverDerived(nested, true), 260302,
         refusal + "Unsupport element 'DefineFunction' in 'RegressionModel' model."},
        {"a tree read while parsed", TreeOverDerived(twice), 260302,
         refusal + "Unsupport element 'DefineFunction' in 'TreeModel' model."},
        {"a network input", NetworkOverDerived(twice), 260302,
         refusal + "Unsupport element 'DefineFunction' in 'NeuralNetwork' model."},
        {"defined, never applied", RegressionOverDerived(builtIn, true), 0, ""},
        {"a network, defined, never applied",
         NetworkOverDerived("<Apply function=\"*\"><FieldRef field=\"x1\"/><Constant>2</Constant></Apply>"), 0, ""},
        {"a segment, defined, never applied", SegmentOverDerived(builtIn), 0, ""},
        {"a tree, defined, never applied", TreeOverDerived(builtIn), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectOnBothRoads(c.document, c.code, c.text);
    }
    // The front end's ensemble reader scores each segment as a document of its own and passes a
    // segment's refusal on under its own code: the text is the scoring core's.
    const std::string segment = SegmentOverDerived(twice);
    const Outcome core = CoreOutcome(segment);
    EXPECT_EQ(core.code, 260302);
    EXPECT_EQ(core.text, refusal + "Unsupport element 'DefineFunction' in 'RegressionModel' model.");
    const Outcome front = FrontEndOutcome(segment);
    EXPECT_FALSE(front.built);
    EXPECT_EQ(front.text, core.text);
}

// The repro document itself scores its hand value once the function is written out: the
// refusal above is about the DefineFunction, nothing else in the document.
TEST(RefusalCause, TheSameRegressionWrittenWithoutTheFunctionScores) {
    const std::string document = RegressionOverDerived(
        "<Apply function=\"*\"><FieldRef field=\"x\"/><Constant dataType=\"double\">2</Constant></Apply>", true);
    CoreModel core(document);
    ASSERT_TRUE(core.IsBuilt());
    Block block;
    block.fields = {{"x"}};
    const CoreScore score = core.Score(block, Row{{"3"}, {}});
    ASSERT_TRUE(score.ok);
    EXPECT_DOUBLE_EQ(score.number, 7.0);  // 1 + 2 * 3
}

// ---- nearest neighbours ----------------------------------------------------------------------

// A nearest-neighbour clustering as converters write it: the ids of the nearest instances,
// no target. `dictionary` holds the DataFields, x and perhaps z; the instances carry the fields
// it declares.
std::string NeighbourClustering(const std::string& dictionary, const std::string& inputs) {
    const bool z = dictionary.find("name=\"z\"") != std::string::npos;
    auto row = [z](const char* id, const char* x, const char* zValue) {
        return std::string("<row><ID>") + id + "</ID><x>" + x + "</x>" + (z ? std::string("<z>") + zValue + "</z>" : "") +
               "</row>";
    };
    return std::string(kRoot41) + " <DataDictionary>" + dictionary + "</DataDictionary>\n" +
           R"( <NearestNeighborModel functionName="clustering" numberOfNeighbors="2" instanceIdVariable="ID">
  <MiningSchema>)" + inputs + R"(</MiningSchema>
  <TrainingInstances recordCount="3">
   <InstanceFields><InstanceField field="ID" column="ID"/><InstanceField field="x" column="x"/>)" +
           (z ? "<InstanceField field=\"z\" column=\"z\"/>" : "") + "</InstanceFields>\n   <InlineTable>" +
           row("a", "0", "1") + row("b", "5", "2") + row("c", "10", "3") + R"(</InlineTable>
  </TrainingInstances>
  <ComparisonMeasure kind="distance"><euclidean/></ComparisonMeasure>
  <KNNInputs><KNNInput field="x"/></KNNInputs>
 </NearestNeighborModel>
</PMML>)";
}

const char* const kBareX = R"(<DataField name="x" optype="continuous" dataType="double"/>)";
const char* const kBoundedX =
    R"(<DataField name="x" optype="continuous" dataType="double"><Interval closure="closedClosed" leftMargin="0" rightMargin="10"/></DataField>)";
const char* const kBoundedZ =
    R"(<DataField name="z" optype="continuous" dataType="double"><Interval closure="closedClosed" leftMargin="1" rightMargin="3"/></DataField>)";
const char* const kHalfBoundedZ =
    R"(<DataField name="z" optype="continuous" dataType="double"><Interval closure="closedInfinite" leftMargin="1"/></DataField>)";

// The nearest-neighbour model is rebuilt from its instances, and the rebuild rescales every
// continuous field by the range its DataField's Interval gives: a field without one is named,
// whether the model reads it or not. The function name "clustering" is not the cause: with the
// ranges given, the same document builds.
TEST(RefusalCause, ANeighbourModelNamesTheFieldWithoutARange) {
    const std::string x = "<MiningField name=\"x\"/>";
    const std::string xz = x + "<MiningField name=\"z\"/>";
    const struct {
        const char* label;
        std::string document;
        long code;
        std::string text;
    } cases[] = {
        {"the input without Interval", NeighbourClustering(kBareX, x), 260123,
         "Missing 'Interval' definition of 'x' in 'DataDictionary'."},
        {"the second input open above", NeighbourClustering(std::string(kBoundedX) + kHalfBoundedZ, xz), 260123,
         "Missing 'Interval' definition of 'z' in 'DataDictionary'."},
        {"a field no input uses", NeighbourClustering(std::string(kBoundedX) + kHalfBoundedZ, x), 260123,
         "Missing 'Interval' definition of 'z' in 'DataDictionary'."},
        {"every range given", NeighbourClustering(std::string(kBoundedX) + kBoundedZ, xz), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectOnBothRoads(c.document, c.code, c.text);
    }
}

// With its range, the clustering answers the nearest instances of x = 6: the second (x = 5),
// then the third (x = 10).
TEST(RefusalCause, ANeighbourClusteringWithItsRangeAnswersTheNearestInstances) {
    AkXML_820::AkSettings settings;
    const std::string document = NeighbourClustering(kBoundedX, "<MiningField name=\"x\"/>");
    auto computer = Computer(document, settings);
    ASSERT_NE(computer, nullptr) << FrontEndOutcome(document).text;
    AkCommon_820::ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    AkCommon_820::ValueRecord in;
    in.Add("x", AkCommon_820::Value(6.0));
    ASSERT_TRUE(computer->Score(in, out, false).IsOK());
    std::ostringstream shown;
    out.Display(shown);
    const std::string text = shown.str();
    const size_t first = text.find("knn-caseid:2,");
    const size_t second = text.find("knn-caseid:3,");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second) << text;
    EXPECT_EQ(text.find("knn-caseid:1,"), std::string::npos) << text;
}

// ---- support vector machines -----------------------------------------------------------------

std::string Machine(const std::string& function, const std::string& target, const std::string& machines) {
    return std::string(kRoot41) + R"( <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  )" + target + R"(
 </DataDictionary>
 <SupportVectorMachineModel functionName=")" + function + R"(" svmRepresentation="SupportVectors">
  <MiningSchema><MiningField name="x"/><MiningField name="class" usageType="predicted"/></MiningSchema>
  <LinearKernelType/>
  <VectorDictionary numberOfVectors="1"><VectorFields numberOfFields="1"><FieldRef field="x"/></VectorFields>
   <VectorInstance id="v"><REAL-SparseArray n="1"><Indices>1</Indices><REAL-Entries>1</REAL-Entries></REAL-SparseArray></VectorInstance></VectorDictionary>
  )" + machines + R"(
 </SupportVectorMachineModel>
</PMML>)";
}

const char* const kOneMachine = R"(<SupportVectorMachine targetCategory="yes" alternateTargetCategory="no">
   <SupportVectors numberOfSupportVectors="1" numberOfAttributes="1"><SupportVector vectorId="v"/></SupportVectors>
   <Coefficients numberOfCoefficients="1" absoluteValue="1"><Coefficient value="2"/></Coefficients></SupportVectorMachine>)";
const char* const kCategoricalClass =
    R"(<DataField name="class" optype="categorical" dataType="string"><Value value="no"/><Value value="yes"/></DataField>)";
const char* const kContinuousClass = R"(<DataField name="class" optype="continuous" dataType="double"/>)";

// A regression machine predicts a number and a classifier a category: a target of the other
// kind is named, with the function that cannot predict it. The document has no Targets element.
TEST(RefusalCause, AMachineWhoseTargetIsOfTheOtherKindNamesTheField) {
    const struct {
        const char* label;
        std::string document;
        long code;
        std::string text;
    } cases[] = {
        {"regression of a categorical field", Machine("regression", kCategoricalClass, kOneMachine), 260254,
         "The value 'regression' of attribute 'functionName' in 'SupportVectorMachineModel' does not match the "
         "definition of target variable: 'class' in 'DataDictionary'."},
        {"classification of a continuous field", Machine("classification", kContinuousClass, kOneMachine), 260254,
         "The value 'classification' of attribute 'functionName' in 'SupportVectorMachineModel' does not match the "
         "definition of target variable: 'class' in 'DataDictionary'."},
        {"regression of a continuous field", Machine("regression", kContinuousClass, kOneMachine), 0, ""},
        {"classification of a categorical field", Machine("classification", kCategoricalClass, kOneMachine), 0, ""},
        // The count of machines is still what the Targets check says.
        {"regression with two machines",
         Machine("regression", kContinuousClass, std::string(kOneMachine) + kOneMachine), 260221,
         "Error occurred in process 'Targets'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectOnBothRoads(c.document, c.code, c.text);
    }
}

// ---- trees -------------------------------------------------------------------------------------

// A tree over bootstrap samples, as random forests write them: the leaf's class counts are the
// records drawn (12 + 2), its recordCount the distinct ones (10).
const char* const kBootstrapTree = R"(<TreeModel functionName="classification">
   <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
   <Node score="B" recordCount="20"><True/>
    <ScoreDistribution value="A" recordCount="8"/><ScoreDistribution value="B" recordCount="12"/>
    <Node score="B" recordCount="10"><SimplePredicate field="x" operator="lessOrEqual" value="1"/>
     <ScoreDistribution value="A" recordCount="12"/><ScoreDistribution value="B" recordCount="2"/></Node>
    <Node score="A" recordCount="10"><SimplePredicate field="x" operator="greaterThan" value="1"/>
     <ScoreDistribution value="A" recordCount="5"/><ScoreDistribution value="B" recordCount="3"/></Node>
   </Node>
  </TreeModel>)";

const char* const kTreeFields = R"( <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  <DataField name="y" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/></DataField>
 </DataDictionary>
 )";

// A share of more records than its Node holds is no probability: both roads refuse it naming
// both counts, for a tree alone and for a tree in a forest.
TEST(RefusalCause, ADistributionOfMoreRecordsThanItsNodeNamesBothCounts) {
    const std::string tree = std::string(kRoot41) + kTreeFields + kBootstrapTree + "\n</PMML>";
    const std::string forest = std::string(kRoot41) + kTreeFields + R"(<MiningModel functionName="classification">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <Segmentation multipleModelMethod="majorityVote">
   <Segment id="1"><True/>)" + kBootstrapTree + R"(</Segment>
  </Segmentation>
 </MiningModel>
</PMML>)";
    const std::string refusal =
        "Mismatch between the number: '12' of 'recordCount' in 'ScoreDistribution' and the number: '10' of "
        "'recordCount' in 'Node'.";
    for (const std::string& document : {tree, forest}) {
        SCOPED_TRACE(document.find("MiningModel") != std::string::npos ? "forest" : "tree");
        ExpectOnBothRoads(document, 260153,
                          refusal + "Invalid value: '12' of attribute 'recordCount' in 'ScoreDistribution'.");
    }
}

// ---- documents without a model, and of later vocabulary --------------------------------------

// A document without a model element says so, naming its root, rather than calling a model
// of no name unsupported.
TEST(RefusalCause, ADocumentWithoutAModelSaysSo) {
    const std::string dictionaryOnly = std::string(kRoot41) + kXYDictionary + "</PMML>";
    ExpectOnBothRoads(dictionaryOnly, 260307, "No model element found in 'PMML'.");
}

const char* const kSegmentsWithoutTarget = R"( <MiningModel functionName="regression">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <Segmentation multipleModelMethod="sum">
   <Segment id="1"><True/>
    <TreeModel functionName="regression"><MiningSchema><MiningField name="x"/></MiningSchema>
     <Node score="0"><True/><Node score="1"><SimplePredicate field="x" operator="lessThan" value="5"/></Node><Node score="2"><True/></Node></Node>
    </TreeModel></Segment>
   <Segment id="2"><True/>
    <TreeModel functionName="regression"><MiningSchema><MiningField name="x"/></MiningSchema>
     <Node score="0"><True/><Node score="10"><SimplePredicate field="x" operator="lessThan" value="7"/></Node><Node score="20"><True/></Node></Node>
    </TreeModel></Segment>
  </Segmentation>
 </MiningModel>
</PMML>)";

const char* const kChainReadingAnOutput = R"( <MiningModel functionName="regression">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <Segmentation multipleModelMethod="modelChain">
   <Segment id="1"><True/>
    <RegressionModel functionName="regression" normalizationMethod="logit">
     <MiningSchema><MiningField name="x"/></MiningSchema>
     <Output><OutputField name="d" optype="continuous" dataType="double"/></Output>
     <RegressionTable intercept="0"><NumericPredictor name="x" coefficient="1"/></RegressionTable>
    </RegressionModel></Segment>
   <Segment id="2"><True/>
    <RegressionModel functionName="regression">
     <MiningSchema><MiningField name="d"/><MiningField name="y" usageType="predicted"/></MiningSchema>
     <RegressionTable intercept="0"><NumericPredictor name="d" coefficient="1"/></RegressionTable>
    </RegressionModel></Segment>
  </Segmentation>
 </MiningModel>
</PMML>)";

// Ensembles of later PMML versions, whose targets are of usage "target", get the version
// message on the front end too, whatever its ensemble reader would have tripped over first
// (segments without a target, a segment reading another's output); the same usage in a 4.1
// document is named itself.
TEST(RefusalCause, LaterVocabularyInAnEnsembleGetsTheVersionMessageOnBothRoads) {
    auto document = [](const char* version, const char* model) {
        const std::string root = ReplacedAll(kRoot41, "version=\"4.1\"", std::string("version=\"") + version + "\"");
        return ReplacedAll(root + kXYDictionary + model, "usageType=\"predicted\"", "usageType=\"target\"");
    };
    const struct {
        const char* version;
        const char* model;
        std::string text;
    } cases[] = {
        {"4.4", kSegmentsWithoutTarget, "Unsupported value '4.4' of attribute 'version'."},
        {"4.3", kChainReadingAnOutput, "Unsupported value '4.3' of attribute 'version'."},
        {"4.2.1", kChainReadingAnOutput, "Unsupported value '4.2.1' of attribute 'version'."},
        {"4.1", kSegmentsWithoutTarget, "Unsupported value 'target' of attribute 'usageType'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.text);
        ExpectOnBothRoads(document(c.version, c.model), 260303, c.text);
    }
}

} // namespace refusal_cause_test
