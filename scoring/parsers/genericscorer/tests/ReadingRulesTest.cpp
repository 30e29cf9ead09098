// Rules of reading that hold on both roads, the scoring core's model factory and the front end:
// a float field is held in single precision, NormContinuous points are ordered by orig (two at
// one orig make no line), the general regression documents of PMML 3.0 are read, a
// normalisation that does not go with the number of regression tables is refused naming both,
// and a network output that is no finite number refuses the record.
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace reading_rules_test {

using namespace e2e;
using AkCommon_820::ValueRecord;

constexpr double kSameValue = 1e-12;

// The front end's and the core's answers to one record of one numeric input.
struct BothAnswers {
    bool frontOk = false;
    AkCommon_820::Value frontPrediction;
    CoreScore core;
};

class TwoRoads {
public:
    explicit TwoRoads(const std::string& document, std::vector<Field> fields) : fCore(document) {
        fBlock.fields = std::move(fields);
        AkXML_820::AkSettings settings;
        fComputer = Computer(document, settings);
    }
    bool IsBuilt() const { return fComputer != nullptr && fCore.IsBuilt(); }
    BothAnswers Score(const std::vector<std::string>& values) {
        BothAnswers answers;
        const Row row{values, {}};
        ValueRecord out;
        if (!fComputer->Scorable(out).IsOK()) return answers;
        ValueRecord in = InputRecord(fBlock, row);
        answers.frontOk = fComputer->Score(in, out, false).IsOK();
        if (answers.frontOk) answers.frontPrediction = out.Get("prediction");
        answers.core = fCore.Score(fBlock, row);
        return answers;
    }

private:
    Block fBlock;
    CoreModel fCore;
    std::unique_ptr<AkXML_820::IAkScoreComputer> fComputer;
};

// The root, header and dictionary of most documents below: x and y, continuous doubles.
const std::string kHeadOfXAndY = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  <DataField name="y" optype="continuous" dataType="double"/>
 </DataDictionary>
)";

// Both roads score the record of the one input x and answer the number expected.
void ExpectBothAnswer(TwoRoads& roads, const std::string& x, double expected) {
    SCOPED_TRACE("x = " + x);
    const BothAnswers answers = roads.Score({x});
    ASSERT_TRUE(answers.frontOk);
    ASSERT_TRUE(answers.core.ok) << answers.core.code;
    EXPECT_TRUE(Near(answers.frontPrediction.GetReal(), expected, kSameValue)) << answers.frontPrediction.GetReal();
    EXPECT_TRUE(Near(answers.core.number, expected, kSameValue)) << answers.core.number;
}

// Both roads score the record of the one input x and answer the text expected: the core its
// prediction, the front end its output field frontOutput.
void ExpectBothTexts(const std::string& document, const char* frontOutput, const std::string& x, const std::string& expected) {
    SCOPED_TRACE("x = " + x);
    Block block;
    block.fields = {{"x"}};
    const Row row{{x}, {}};
    CoreModel core(document);
    ASSERT_TRUE(core.IsBuilt()) << CoreReading(document);
    const CoreScore score = core.Score(block, row);
    ASSERT_TRUE(score.ok) << score.code;
    EXPECT_EQ(score.text, expected) << "core";
    AkXML_820::AkSettings settings;
    auto computer = Computer(document, settings);
    ASSERT_NE(computer, nullptr) << FrontEndReading(document);
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    ValueRecord in = InputRecord(block, row);
    ASSERT_TRUE(computer->Score(in, out, false).IsOK());
    EXPECT_EQ(out.Get(frontOutput).GetString(), expected) << "front";
}

// A regression tree over the DataField x of dataType float: x <= 0.1 gives 1, else 2. PMML's
// float is single precision, so both x and the threshold are float(0.1) = 0.10000000149011612
// (numpy.float32): 0.1 and 0.10000000149011613, which rounds onto the same single, go left;
// 0.1000001 (float 0.10000010430812836) goes right. Held in double, the second goes right.
TEST(ReadingRules, AFloatFieldAndItsThresholdsAreSinglePrecision) {
    const std::string document = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="float"/>
  <DataField name="y" optype="continuous" dataType="double"/>
 </DataDictionary>
 <TreeModel functionName="regression">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <Node id="0" score="0"><True/>
   <Node id="1" score="1"><SimplePredicate field="x" operator="lessOrEqual" value="0.1"/></Node>
   <Node id="2" score="2"><SimplePredicate field="x" operator="greaterThan" value="0.1"/></Node>
  </Node>
 </TreeModel>
</PMML>)";
    TwoRoads roads(document, {{"x"}});
    ASSERT_TRUE(roads.IsBuilt());
    const struct {
        const char* x;
        double expected;
    } cases[] = {{"0.1", 1}, {"0.10000000149011613", 1}, {"0.1000001", 2}, {"-3", 1}, {"7.5", 2}};
    for (const auto& c : cases) ExpectBothAnswer(roads, c.x, c.expected);
}

// A derived field of dataType float holds its value in single precision, a double one keeps the
// double: y = xf * 2^24 over xf = FieldRef(x) answers float(x) * 2^24, so x = 1 + 2^-30 gives
// 2^24 from the float field (1 + 2^-30 rounds to 1) and 2^24 + 2^-6 from the double one.
TEST(ReadingRules, AFloatDerivedValueIsSinglePrecisionAndADoubleOneIsNot) {
    const std::string base = kHeadOfXAndY + R"( <TransformationDictionary>
  <DerivedField name="xf" optype="continuous" dataType="TYPE"><FieldRef field="x"/></DerivedField>
 </TransformationDictionary>
 <RegressionModel functionName="regression">
  <MiningSchema><MiningField name="y" usageType="predicted"/><MiningField name="x"/></MiningSchema>
  <RegressionTable intercept="0"><NumericPredictor name="xf" coefficient="16777216"/></RegressionTable>
 </RegressionModel>
</PMML>)";
    const double x = 1.0 + std::ldexp(1.0, -30);
    const struct {
        const char* type;
        double expected;
    } cases[] = {{"float", 16777216.0}, {"double", 16777216.0 + std::ldexp(1.0, -6)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string document = base;
        document.replace(document.find("TYPE"), 4, c.type);
        TwoRoads roads(document, {{"x"}});
        ASSERT_TRUE(roads.IsBuilt());
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", x);
        ExpectBothAnswer(roads, text, c.expected);
    }
}

// The regression document of normcont_descending_points with the points given.
std::string NormDocument(const std::string& points) {
    return kHeadOfXAndY + R"( <RegressionModel functionName="regression">
  <MiningSchema><MiningField name="y" usageType="predicted"/><MiningField name="x" usageType="active"/></MiningSchema>
  <LocalTransformations>
   <DerivedField name="xs" optype="continuous" dataType="double"><NormContinuous field="x">)" +
           points + R"(</NormContinuous></DerivedField>
  </LocalTransformations>
  <RegressionTable intercept="0"><NumericPredictor name="xs" coefficient="1"/></RegressionTable>
 </RegressionModel>
</PMML>)";
}

// Three points in no order, (10, 3), (0, 1), (4, 2): in order of orig the line is 1 + x/4 up to
// 4 and 2 + (x - 4)/6 beyond (by hand: x = 2 gives 1.5, x = 7 gives 2.5, x = 16 extends the last
// segment to 4, x = -4 the first to 0), on both roads.
TEST(ReadingRules, NormContinuousPointsInAnyOrderAreTheLineInOrderOfOrig) {
    const std::string document = NormDocument(R"(<LinearNorm orig="10" norm="3"/><LinearNorm orig="0" norm="1"/>)"
                                              R"(<LinearNorm orig="4" norm="2"/>)");
    TwoRoads roads(document, {{"x"}});
    ASSERT_TRUE(roads.IsBuilt());
    const struct {
        const char* x;
        double expected;
    } cases[] = {{"2", 1.5}, {"7", 2.5}, {"16", 4.0}, {"-4", 0.0}, {"4", 2.0}};
    for (const auto& c : cases) ExpectBothAnswer(roads, c.x, c.expected);
}

// Two points at one orig make no line: a tree over such a normalisation is refused on both
// roads, naming the field.
TEST(ReadingRules, NormContinuousPointsAtOneOrigAreRefused) {
    for (const char* points : {R"(<LinearNorm orig="0" norm="1"/><LinearNorm orig="0" norm="2"/>)",
                               R"(<LinearNorm orig="5" norm="0"/><LinearNorm orig="0" norm="1"/><LinearNorm orig="5" norm="2"/>)"}) {
        SCOPED_TRACE(points);
        const std::string document = kHeadOfXAndY + std::string(R"( <TransformationDictionary>
  <DerivedField name="xs" optype="continuous" dataType="double"><NormContinuous field="x">)") +
                                     points + R"(</NormContinuous></DerivedField>
 </TransformationDictionary>
 <TreeModel functionName="regression">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <Node score="0"><True/>
   <Node score="1"><SimplePredicate field="xs" operator="lessOrEqual" value="1"/></Node>
   <Node score="2"><True/></Node>
  </Node>
 </TreeModel>
</PMML>)";
        const std::string expected = "260157: Invalid value range of variable: 'x'.";
        EXPECT_EQ(CoreReading(document), expected);
        EXPECT_EQ(FrontEndReading(document), expected);
    }
}

// A classification RegressionModel with logit normalisation and three tables is refused on both
// roads with a message that names the normalisation and the number of tables.
TEST(ReadingRules, ANormalisationForAnotherNumberOfTablesIsNamedWithTheCount) {
    const std::string document = ReadFile(Source("scoring/parsers/genericscorer/tests/data/repro/"
                                                 "regression_logit_three_tables.xml"));
    ASSERT_FALSE(document.empty());
    const std::string expected = "260246: The value: 'logit' of attribute 'normalizationMethod' does not match the "
                                 "number : '3' of 'RegressionTable' element in 'RegressionModel'.";
    EXPECT_EQ(CoreReading(document), expected);
    EXPECT_EQ(FrontEndReading(document), expected);
}

// The document with its root's version (and namespace) of 4.1 given as version.
std::string AsVersion(std::string document, const std::string& version, const std::string& space) {
    const size_t at = document.find("version=\"4.1\"");
    if (at == std::string::npos) return std::string();
    document.replace(at, 13, "version=\"" + version + "\"");
    const size_t ns = document.find("http://www.dmg.org/PMML-4_1");
    if (ns != std::string::npos) document.replace(ns, 27, "http://www.dmg.org/PMML-" + space);
    return document;
}

// General regression documents of PMML 3.0 (a multinomial logit and a general linear model,
// written with the 3.0 vocabulary) are read on both roads and score what the same document
// scores as 3.1 (whose values R's predict() gives; see the plug-in's golden documents test).
TEST(ReadingRules, GeneralRegressionDocumentsOfVersion30AreRead) {
    const struct {
        const char* document;
        std::vector<Field> fields;
        std::vector<std::vector<std::string>> rows;
    } documents[] = {
        {"scoring/plugins/genregeval/tests/data/documents/lm_general.xml",
         {{"a"}, {"x1"}, {"x2"}},
         {{"1", "0.5", "0.3"}, {"2", "1.25", "-0.6"}, {"3", "1.9", "1.2"}}},
        {"scoring/plugins/genregeval/tests/data/documents/multinom.xml",
         {{"a"}, {"x1"}, {"x2"}},
         {{"1", "0.5", "0.3"}, {"2", "1.25", "-0.6"}, {"3", "1.9", "1.2"}}},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.document);
        const std::string original = ReadFile(Source(d.document));
        ASSERT_FALSE(original.empty());
        const std::string v30 = AsVersion(original, "3.0", "3_0");
        const std::string v31 = AsVersion(original, "3.1", "3_1");
        ASSERT_FALSE(v30.empty());
        TwoRoads read30(v30, d.fields);
        TwoRoads read31(v31, d.fields);
        ASSERT_TRUE(read30.IsBuilt()) << CoreReading(v30) << " / " << FrontEndReading(v30);
        ASSERT_TRUE(read31.IsBuilt());
        for (const auto& row : d.rows) {
            const BothAnswers a30 = read30.Score(row);
            const BothAnswers a31 = read31.Score(row);
            ASSERT_TRUE(a30.frontOk && a30.core.ok && a31.frontOk && a31.core.ok);
            EXPECT_EQ(a30.frontPrediction.GetString(), a31.frontPrediction.GetString());
            EXPECT_EQ(a30.core.textPrediction, a31.core.textPrediction);
            EXPECT_EQ(a30.core.text, a31.core.text);
            EXPECT_EQ(a30.core.number, a31.core.number);
            EXPECT_EQ(a30.core.percents, a31.core.percents);
        }
    }
}

// A two-output classifying network whose first output is -inf at x = 1e308 (weight -10: -1e309
// overflows) and 0.5 always at the second: the record is refused on both roads, never answered
// OK with a category chosen beside an infinite output. At x = -0.01 the outputs are 0.1 and 0.5:
// B on both roads.
TEST(ReadingRules, ANetworkWhoseFirstOutputIsInfiniteRefusesTheRecord) {
    const std::string document = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  <DataField name="t" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/></DataField>
 </DataDictionary>
 <NeuralNetwork functionName="classification" activationFunction="identity">
  <MiningSchema><MiningField name="x"/><MiningField name="t" usageType="predicted"/></MiningSchema>
  <NeuralInputs numberOfInputs="1">
   <NeuralInput id="0"><DerivedField optype="continuous" dataType="double"><FieldRef field="x"/></DerivedField></NeuralInput>
  </NeuralInputs>
  <NeuralLayer activationFunction="identity">
   <Neuron id="1" bias="0"><Con from="0" weight="-10"/></Neuron>
   <Neuron id="2" bias="0.5"><Con from="0" weight="0"/></Neuron>
  </NeuralLayer>
  <NeuralOutputs numberOfOutputs="2">
   <NeuralOutput outputNeuron="1"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="t" value="A"/></DerivedField></NeuralOutput>
   <NeuralOutput outputNeuron="2"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="t" value="B"/></DerivedField></NeuralOutput>
  </NeuralOutputs>
 </NeuralNetwork>
</PMML>)";
    TwoRoads roads(document, {{"x"}});
    ASSERT_TRUE(roads.IsBuilt()) << CoreReading(document) << " / " << FrontEndReading(document);
    const BothAnswers ordinary = roads.Score({"-0.01"});
    ASSERT_TRUE(ordinary.frontOk);
    ASSERT_TRUE(ordinary.core.ok) << ordinary.core.code;
    EXPECT_EQ(ordinary.frontPrediction.GetString(), "B");
    EXPECT_EQ(ordinary.core.text, "B");
    const BothAnswers overflowing = roads.Score({"1e308"});
    EXPECT_FALSE(overflowing.frontOk);
    EXPECT_FALSE(overflowing.core.ok);
}

// The models that read a record's number themselves (regression, general regression of both
// kinds, neural networks with a normalised or a plain input, support vector machines) read a
// float DataField in single precision and a double one in double: each below answers
// 2^24 x, so x = 1 + 2^-30 gives 2^24 from the float field (float(1 + 2^-30) = 1, as
// struct.pack('f') gives) and 2^24 + 2^-6 from the double one, on both roads.
TEST(ReadingRules, AFloatInputIsReadInSinglePrecisionByTheModelsThatReadNumbers) {
    const std::string schema = R"(<MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>)";
    const std::string networkHead = R"(<NeuralNetwork functionName="regression" activationFunction="identity">)" + schema +
                                    R"(<NeuralInputs numberOfInputs="1"><NeuralInput id="i"><DerivedField optype="continuous" dataType="double">)";
    const std::string networkTail = R"(</DerivedField></NeuralInput></NeuralInputs>
  <NeuralLayer numberOfNeurons="1"><Neuron id="o" bias="0"><Con from="i" weight="16777216"/></Neuron></NeuralLayer>
  <NeuralOutputs numberOfOutputs="1"><NeuralOutput outputNeuron="o"><DerivedField optype="continuous" dataType="double">
   <NormContinuous field="y"><LinearNorm orig="0" norm="0"/><LinearNorm orig="1" norm="1"/></NormContinuous></DerivedField></NeuralOutput></NeuralOutputs>
 </NeuralNetwork>)";
    const std::string generalHead = R"(<ParameterList><Parameter name="p0"/><Parameter name="p1"/></ParameterList>
  <CovariateList><Predictor name="x"/></CovariateList>
  <PPMatrix><PPCell value="1" predictorName="x" parameterName="p1"/></PPMatrix>
  <ParamMatrix><PCell parameterName="p0" beta="0" df="1"/><PCell parameterName="p1" beta="16777216" df="1"/></ParamMatrix>)";
    const struct {
        const char* name;
        std::string body;
    } models[] = {
        {"RegressionModel", R"(<RegressionModel functionName="regression">)" + schema +
                                R"(<RegressionTable intercept="0"><NumericPredictor name="x" coefficient="16777216"/></RegressionTable></RegressionModel>)"},
        {"general linear", R"(<GeneralRegressionModel modelType="generalLinear" functionName="regression">)" + schema +
                               generalHead + "</GeneralRegressionModel>"},
        {"generalized linear", R"(<GeneralRegressionModel modelType="generalizedLinear" functionName="regression" distribution="normal" linkFunction="identity">)" +
                                   schema + generalHead + "</GeneralRegressionModel>"},
        {"network over NormContinuous",
         networkHead + R"(<NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="1" norm="1"/></NormContinuous>)" + networkTail},
        {"network over FieldRef", networkHead + R"(<FieldRef field="x"/>)" + networkTail},
        {"SupportVectorMachineModel", R"(<SupportVectorMachineModel functionName="regression">)" + schema + R"(<LinearKernelType/>
  <VectorDictionary numberOfVectors="1"><VectorFields numberOfFields="1"><FieldRef field="x"/></VectorFields>
   <VectorInstance id="v1"><REAL-SparseArray n="1"><Indices>1</Indices><REAL-Entries>1</REAL-Entries></REAL-SparseArray></VectorInstance>
  </VectorDictionary>
  <SupportVectorMachine><SupportVectors numberOfAttributes="1" numberOfSupportVectors="1"><SupportVector vectorId="v1"/></SupportVectors>
   <Coefficients numberOfCoefficients="1" absoluteValue="0"><Coefficient value="16777216"/></Coefficients>
  </SupportVectorMachine>
 </SupportVectorMachineModel>)"},
    };
    const struct {
        const char* type;
        double expected;
    } types[] = {{"float", 16777216.0}, {"double", 16777216.0 + std::ldexp(1.0, -6)}};
    char x[64];
    std::snprintf(x, sizeof x, "%.17g", 1.0 + std::ldexp(1.0, -30));
    for (const auto& model : models) {
        for (const auto& type : types) {
            SCOPED_TRACE(std::string(model.name) + " over a " + type.type + " field");
            std::string head = kHeadOfXAndY;
            head.replace(head.find("double"), 6, type.type);
            const std::string document = head + " " + model.body + "\n</PMML>";
            TwoRoads roads(document, {{"x"}});
            ASSERT_TRUE(roads.IsBuilt()) << CoreReading(document) << " / " << FrontEndReading(document);
            ExpectBothAnswer(roads, x, type.expected);
        }
    }
}

// The models that compare a record's number themselves (clustering, rule sets) read a float
// DataField in single precision, a double one in double, on both roads:
// - centres 0 and 0.2000000001 (midway 0.10000000005): x = 0.1 is nearer the first in double
//   and, as float(0.1) = 0.10000000149011612 (struct.pack('f')), nearer the second in single;
// - the rule x > 0.1 gives B, else A: x = 0.10000000149011613 is above 0.1 in double, and it
//   and the threshold are both float(0.1) in single, so not above.
TEST(ReadingRules, AFloatInputIsComparedInSinglePrecisionByTheModelsThatCompareNumbers) {
    const struct {
        const char* name;
        std::string body;
        const char* x;
        const char* frontOutput;
        const char* floatAnswer;
        const char* doubleAnswer;
    } models[] = {
        {"ClusteringModel", R"(<ClusteringModel functionName="clustering" modelClass="centerBased" numberOfClusters="2">
  <MiningSchema><MiningField name="x"/></MiningSchema>
  <ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>
  <ClusteringField field="x"/>
  <Cluster id="1"><Array n="1" type="real">0</Array></Cluster>
  <Cluster id="2"><Array n="1" type="real">0.2000000001</Array></Cluster>
 </ClusteringModel>)",
         "0.1", "clustering-kmeans-clusterid", "2", "1"},
        {"RuleSetModel", R"(<RuleSetModel functionName="classification">
  <MiningSchema><MiningField name="x"/><MiningField name="t" usageType="predicted"/></MiningSchema>
  <RuleSet defaultScore="A"><RuleSelectionMethod criterion="firstHit"/>
   <SimpleRule score="B"><SimplePredicate field="x" operator="greaterThan" value="0.1"/></SimpleRule>
  </RuleSet>
 </RuleSetModel>)",
         "0.10000000149011613", "prediction", "A", "B"},
    };
    for (const auto& model : models) {
        for (const char* type : {"float", "double"}) {
            SCOPED_TRACE(std::string(model.name) + " over a " + type + " field");
            const std::string document = std::string(R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType=")") + type + R"("/>
  <DataField name="t" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/></DataField>
 </DataDictionary>
 )" + model.body + "\n</PMML>";
            ExpectBothTexts(document, model.frontOutput, model.x, std::string(type) == "float" ? model.floatAnswer : model.doubleAnswer);
        }
    }
}

// A general regression offset variable of a float field is read in single precision, a double
// one in double (struct.pack('f') gives the singles):
// - the Poisson log-linear model of the offset alone, mean exp(x), answers e = 2.718281828459045
//   at x = 1 + 2^-30 from the float field (float(x) = 1) and exp(1 + 2^-30) =
//   2.7182818309906422 from the double one;
// - the ordinal model with the threshold -16777216.5 for A and the offset x = 16777217 (float
//   16777216) has a linear predictor of 0.5 in double, whose cumulative logit gives P(A) = 0.62
//   (A predicted), and -0.5 in single, P(A) = 0.38 (B predicted).
TEST(ReadingRules, AFloatOffsetVariableIsReadInSinglePrecision) {
    char nearOne[64];
    std::snprintf(nearOne, sizeof nearOne, "%.17g", 1.0 + std::ldexp(1.0, -30));
    for (const char* type : {"float", "double"}) {
        SCOPED_TRACE(std::string("over a ") + type + " field");
        const bool single = std::string(type) == "float";
        std::string head = kHeadOfXAndY;
        head.replace(head.find("double"), 6, type);
        const std::string linear = head + R"( <GeneralRegressionModel modelType="generalizedLinear" functionName="regression" distribution="poisson" linkFunction="log" offsetVariable="x">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <ParameterList><Parameter name="p0"/></ParameterList>
  <ParamMatrix><PCell parameterName="p0" beta="0" df="1"/></ParamMatrix>
 </GeneralRegressionModel>
</PMML>)";
        TwoRoads roads(linear, {{"x"}});
        ASSERT_TRUE(roads.IsBuilt()) << CoreReading(linear) << " / " << FrontEndReading(linear);
        ExpectBothAnswer(roads, nearOne, single ? 2.718281828459045 : 2.7182818309906422);

        const std::string ordinal = std::string(R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType=")") + type + R"("/>
  <DataField name="t" optype="ordinal" dataType="string"><Value value="A"/><Value value="B"/></DataField>
 </DataDictionary>
 <GeneralRegressionModel targetVariableName="t" modelType="ordinalMultinomial" functionName="classification" cumulativeLink="logit" offsetVariable="x">
  <MiningSchema><MiningField name="x"/><MiningField name="t" usageType="predicted"/></MiningSchema>
  <ParameterList><Parameter name="p0"/></ParameterList>
  <ParamMatrix><PCell targetCategory="A" parameterName="p0" beta="-16777216.5" df="1"/></ParamMatrix>
 </GeneralRegressionModel>
</PMML>)";
        ExpectBothTexts(ordinal, "prediction", "16777217", single ? "B" : "A");
    }
}

// Discretize and MapValues over a float DataField bin and map its single-precision number, a
// double field's number as it is: d is 1 for x <= 0.1 (or x = 0.1 in the table) and 2 else.
// float(0.1) = 0.10000000149011612 (struct.pack('f')), so over the float field x = 0.1 and
// 0.10000000149011613, both float(0.1), give 1, the bin's margin being float(0.1) too; over the
// double field the second is above 0.1 and gives 2. 0.1000001 (float 0.10000010430812836)
// gives 2 over both.
TEST(ReadingRules, DiscretizeAndMapValuesReadAFloatInputInSinglePrecision) {
    const struct {
        const char* name;
        const char* expression;
    } expressions[] = {
        {"Discretize", R"(<Discretize field="x">
   <DiscretizeBin binValue="1"><Interval closure="openClosed" rightMargin="0.1"/></DiscretizeBin>
   <DiscretizeBin binValue="2"><Interval closure="openOpen" leftMargin="0.1"/></DiscretizeBin>
  </Discretize>)"},
        {"MapValues", R"(<MapValues outputColumn="out" defaultValue="2">
   <FieldColumnPair field="x" column="in"/>
   <InlineTable><row><in>0.1</in><out>1</out></row></InlineTable>
  </MapValues>)"},
    };
    const struct {
        const char* x;
        double overFloat;
        double overDouble;
    } cases[] = {{"0.1", 1, 1}, {"0.10000000149011613", 1, 2}, {"0.1000001", 2, 2}};
    for (const auto& expression : expressions) {
        for (const char* type : {"float", "double"}) {
            SCOPED_TRACE(std::string(expression.name) + " over a " + type + " field");
            std::string head = kHeadOfXAndY;
            head.replace(head.find("double"), 6, type);
            const std::string document = head + R"( <TransformationDictionary>
  <DerivedField name="d" optype="continuous" dataType="double">)" + expression.expression + R"(</DerivedField>
 </TransformationDictionary>
 <RegressionModel functionName="regression">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <RegressionTable intercept="0"><NumericPredictor name="d" coefficient="1"/></RegressionTable>
 </RegressionModel>
</PMML>)";
            TwoRoads roads(document, {{"x"}});
            ASSERT_TRUE(roads.IsBuilt()) << CoreReading(document) << " / " << FrontEndReading(document);
            for (const auto& c : cases) ExpectBothAnswer(roads, c.x, std::string(type) == "float" ? c.overFloat : c.overDouble);
        }
    }
}

// A nearest-neighbour model over a float field reads the record and the training instances in
// single precision, a double field in double: with the cases 16777220.9 (y = 1) and 16777215.4
// (y = 2), whose singles are 16777220 and 16777215 (struct.pack('f')), the record 16777217.4
// (single 16777218) is nearer the first over the float field (distances 2 and 3) and the second
// over the double one (3.5 and 2); rounding the record alone (2.9 and 2.6) or the cases alone
// (2.6 and 2.4) would answer the second. A record equal to a case answers that case's y.
TEST(ReadingRules, NearestNeighboursReadAFloatInputAndTheirCasesInSinglePrecision) {
    for (const char* type : {"float", "double"}) {
        SCOPED_TRACE(std::string("over a ") + type + " field");
        const std::string document = std::string(R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType=")") + type + R"("><Interval closure="closedClosed" leftMargin="16777200" rightMargin="16777230"/></DataField>
  <DataField name="y" optype="continuous" dataType="double"><Interval closure="closedClosed" leftMargin="0" rightMargin="10"/></DataField>
 </DataDictionary>
 <NearestNeighborModel functionName="regression" numberOfNeighbors="1">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <TrainingInstances>
   <InstanceFields><InstanceField field="x" column="x"/><InstanceField field="y" column="y"/></InstanceFields>
   <InlineTable><row><x>16777220.9</x><y>1</y></row><row><x>16777215.4</x><y>2</y></row></InlineTable>
  </TrainingInstances>
  <ComparisonMeasure kind="distance"><euclidean/></ComparisonMeasure>
  <KNNInputs><KNNInput field="x"/></KNNInputs>
 </NearestNeighborModel>
</PMML>)";
        TwoRoads roads(document, {{"x"}});
        ASSERT_TRUE(roads.IsBuilt()) << CoreReading(document) << " / " << FrontEndReading(document);
        ExpectBothAnswer(roads, "16777217.4", std::string(type) == "float" ? 1.0 : 2.0);
        ExpectBothAnswer(roads, "16777220.9", 1.0);
        ExpectBothAnswer(roads, "16777215.4", 2.0);
    }
}

}  // namespace reading_rules_test
