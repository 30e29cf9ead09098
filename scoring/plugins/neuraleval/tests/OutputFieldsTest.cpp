// A network's Output element read through the scoring core's model factory: every result holds
// the document's Output fields under their names. The expected values are worked by hand: the
// classifier's two output units are x and 0 under a softmax layer, so P(A) = e^x / (e^x + 1);
// the regression network is y = 2 x + 1.
#include "NeuralDocumentFixture.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResultField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace output_fields_test {

using namespace AkVelmoraScore_820;

using NeuralOutputFields = neuraltest::PluginFolderTest;

// The NormContinuous maps 0 to 0 and 1 to 1, so x passes unchanged, and its line is extended
// beyond 0..1, which the test needs at ln 3 (about 1.0986) and -ln 3. Weights 1 and 0 with zero
// biases make the two units x and 0 before the softmax. Percent_A refers to the output field P_A
// by name, so renaming P_A means changing that FieldRef too.
const char* const kClassifier = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
<DataDictionary numberOfFields="2">
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="t" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/></DataField>
</DataDictionary>
<NeuralNetwork functionName="classification" activationFunction="identity">
<MiningSchema><MiningField name="x"/><MiningField name="t" usageType="predicted"/></MiningSchema>
<Output>
<OutputField name="Predicted" feature="predictedValue" dataType="string"/>
<OutputField name="P_A" feature="probability" value="A"/>
<OutputField name="P_B" feature="probability" value="B"/>
<OutputField name="Percent_A" feature="transformedValue" dataType="double"><Apply function="*"><FieldRef field="P_A"/><Constant>100</Constant></Apply></OutputField>
<OutputField name="Node" feature="entityId" dataType="string"/>
</Output>
<NeuralInputs>
<NeuralInput id="0"><DerivedField optype="continuous" dataType="double"><NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="1" norm="1"/></NormContinuous></DerivedField></NeuralInput>
</NeuralInputs>
<NeuralLayer normalizationMethod="softmax">
<Neuron id="1" bias="0"><Con from="0" weight="1"/></Neuron>
<Neuron id="2" bias="0"><Con from="0" weight="0"/></Neuron>
</NeuralLayer>
<NeuralOutputs>
<NeuralOutput outputNeuron="1"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="t" value="A"/></DerivedField></NeuralOutput>
<NeuralOutput outputNeuron="2"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="t" value="B"/></DerivedField></NeuralOutput>
</NeuralOutputs>
</NeuralNetwork>
</PMML>
)";

// Weight 2 and bias 1 under the identity activation give the line, and x goes through the same
// unit-slope normalisation as in the classifier. Fitted_minus_x mixes two kinds of reference, an
// earlier output field and an input field of the record: x = 2.5 gives 6 - 2.5 = 3.5.
const char* const kRegression = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
<DataDictionary numberOfFields="2">
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="y" optype="continuous" dataType="double"/>
</DataDictionary>
<NeuralNetwork functionName="regression" activationFunction="identity">
<MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
<Output>
<OutputField name="Fitted" feature="predictedValue"/>
<OutputField name="Fitted_minus_x" feature="transformedValue" dataType="double"><Apply function="-"><FieldRef field="Fitted"/><FieldRef field="x"/></Apply></OutputField>
</Output>
<NeuralInputs>
<NeuralInput id="0"><DerivedField optype="continuous" dataType="double"><NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="1" norm="1"/></NormContinuous></DerivedField></NeuralInput>
</NeuralInputs>
<NeuralLayer>
<Neuron id="1" bias="1"><Con from="0" weight="2"/></Neuron>
</NeuralLayer>
<NeuralOutputs>
<NeuralOutput outputNeuron="1"><DerivedField optype="continuous" dataType="double"><FieldRef field="y"/></DerivedField></NeuralOutput>
</NeuralOutputs>
</NeuralNetwork>
</PMML>
)";

// Reaches the Output fields through the ScoreResultField side of a result. A null result, or one
// without that side, gives null, so the callers' ASSERT_NE checks catch this as well as a lookup
// that finds nothing. The callers read the value in place and do not delete it.
const ScoreValue* FieldValue(const ScoreResult* result, const std::string& name) {
    const auto* fields = dynamic_cast<const ScoreResultField*>(result);
    if (fields == nullptr) return nullptr;
    return fields->GetResultValue(name);
}

TEST_F(NeuralOutputFields, ClassifierFieldsUnderTheirNames) {
    const auto model = neuraltest::ReadNetwork(kClassifier);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetResultDictionary(), nullptr);
    // Comparing the vectors checks order as well as names: the dictionary must list the fields in
    // the order of the Output element.
    EXPECT_EQ(model->GetResultDictionary()->GetVarNames(),
              (std::vector<std::string>{"Predicted", "P_A", "P_B", "Percent_A", "Node"}));
    struct Case {
        double x;
        const char* predicted;
        double pA;
    };
    // e^x / (e^x + 1) at x = ln 3, 0 and -ln 3: 3/4, 1/2 (a tie goes to the first unit), 1/4.
    const std::vector<Case> cases = {{std::log(3.0), "A", 0.75}, {0.0, "A", 0.5}, {-std::log(3.0), "B", 0.25}};
    CaseRecord record;
    // Add creates the field once. This 0.0 is a placeholder, since the loop overwrites it through
    // SetValue before each GetScore.
    record.Add("x", new NumericValue(0.0));
    ScoreResult* result = nullptr; // reused from record to record
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        record.SetValue("x", c.x);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        // Looked up again after each GetScore, so that the checks read what this record left in
        // the reused result. The expected probability differs from case to case, so a value left
        // over from the previous record would fail.
        const ScoreValue* predicted = FieldValue(result, "Predicted");
        const ScoreValue* pA = FieldValue(result, "P_A");
        const ScoreValue* pB = FieldValue(result, "P_B");
        const ScoreValue* percent = FieldValue(result, "Percent_A");
        ASSERT_NE(predicted, nullptr);
        ASSERT_NE(pA, nullptr);
        ASSERT_NE(pB, nullptr);
        ASSERT_NE(percent, nullptr);
        EXPECT_EQ(predicted->GetString(), c.predicted);
        EXPECT_NEAR(pA->GetDouble(), c.pA, 1e-14);
        // At x = ln 3 the second unit's share is e^0 / (3 + 1) = 0.25, which is 1 - 0.75.
        EXPECT_NEAR(pB->GetDouble(), 1.0 - c.pA, 1e-14);
        // The tolerance is scaled with the value: an error of 1e-14 in P_A becomes 1e-12 after the
        // multiplication by 100.
        EXPECT_NEAR(percent->GetDouble(), 100.0 * c.pA, 1e-12);
        // A network names no entity: the text field is missing (the empty text), never a
        // made-up id.
        const ScoreValue* node = FieldValue(result, "Node");
        // Either form of a missing value passes, no value object or an empty text. The null test
        // comes first so that GetString is not called through a null pointer.
        EXPECT_TRUE(node == nullptr || node->GetString().empty());
    }
    // The result handed out through the pointer belongs to the test, which frees it once, after
    // the last record has used it.
    delete result;
}

TEST_F(NeuralOutputFields, RegressionFieldsUnderTheirNames) {
    const auto model = neuraltest::ReadNetwork(kRegression);
    ASSERT_NE(model, nullptr);
    CaseRecord record;
    record.Add("x", new NumericValue(0.0));
    ScoreResult* result = nullptr;
    // Zero leaves the bias alone (1 and 1), 2.5 gives 6 and 3.5, and -4 gives -7 and -3. The last
    // two lie on either side of the 0..1 span of the normalisation, so they also cover its
    // extension in both directions.
    for (const double x : {0.0, 2.5, -4.0}) {
        SCOPED_TRACE(x);
        record.SetValue("x", x);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        const ScoreValue* fitted = FieldValue(result, "Fitted");
        const ScoreValue* rest = FieldValue(result, "Fitted_minus_x");
        ASSERT_NE(fitted, nullptr);
        ASSERT_NE(rest, nullptr);
        EXPECT_NEAR(fitted->GetDouble(), 2.0 * x + 1.0, 1e-14);
        EXPECT_NEAR(rest->GetDouble(), x + 1.0, 1e-14);
    }
    delete result;
}

}  // namespace output_fields_test
