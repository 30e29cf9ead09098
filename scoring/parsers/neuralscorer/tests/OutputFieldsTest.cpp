// A network's Output fields through this library's scorer and through the front end: the output
// record gets one field per OutputField, under its name, and every record fills them. Expected
// values by hand. The three-category network has output units A = 0.2 + 0.1 x and B = 0.4; C,
// which no unit names, gets the rest 1 - A - B.
#include "RestoredNetwork.h"
#include "genericscorer/AkScorerFactory.h"
#include "statbase/settings/AkSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace output_fields_test {

using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using neuralscorertest::Restored;

// B's connection has weight 0, so B stays at 0.4 while A grows with x, and C's remainder comes to
// 0.4 - 0.1 x. The Output list mixes fields the network can fill with ones it cannot: Z is no
// category of t, and Twice is an expression over P_A. Its last entry repeats the name Predicted
// for another feature, which puts two claims on one name in the output record.
const char* const kThreeCategories = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
<DataDictionary numberOfFields="2">
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="t" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/><Value value="C"/></DataField>
</DataDictionary>
<NeuralNetwork functionName="classification" activationFunction="identity">
<MiningSchema><MiningField name="x"/><MiningField name="t" usageType="predicted"/></MiningSchema>
<Output>
<OutputField name="Predicted" feature="predictedValue"/>
<OutputField name="P_A" feature="probability" value="A"/>
<OutputField name="P_C" feature="probability" value="C"/>
<OutputField name="P_Z" feature="probability" value="Z"/>
<OutputField name="Node" feature="entityId"/>
<OutputField name="Twice" feature="transformedValue" dataType="double"><Apply function="*"><FieldRef field="P_A"/><Constant>2</Constant></Apply></OutputField>
<OutputField name="Predicted" feature="probability" value="A"/>
</Output>
<NeuralInputs>
<NeuralInput id="0"><DerivedField optype="continuous" dataType="double"><NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="1" norm="1"/></NormContinuous></DerivedField></NeuralInput>
</NeuralInputs>
<NeuralLayer>
<Neuron id="1" bias="0.2"><Con from="0" weight="0.1"/></Neuron>
<Neuron id="2" bias="0.4"><Con from="0" weight="0"/></Neuron>
</NeuralLayer>
<NeuralOutputs>
<NeuralOutput outputNeuron="1"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="t" value="A"/></DerivedField></NeuralOutput>
<NeuralOutput outputNeuron="2"><DerivedField optype="continuous" dataType="double"><NormDiscrete field="t" value="B"/></DerivedField></NeuralOutput>
</NeuralOutputs>
</NeuralNetwork>
</PMML>
)";

// The unit computes 1 + 2 x on the normalised scale, and the target's norm stretches that by 10 on
// the way out, so x = 0 is fitted as 10. The standardError field has no source in this network and
// is here to show what such a field holds.
const char* const kRegression = R"(<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
<DataDictionary numberOfFields="2">
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="y" optype="continuous" dataType="double"/>
</DataDictionary>
<NeuralNetwork functionName="regression" activationFunction="identity">
<MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
<Output><OutputField name="Fitted" feature="predictedValue"/><OutputField name="Error" feature="standardError"/></Output>
<NeuralInputs>
<NeuralInput id="0"><DerivedField optype="continuous" dataType="double"><NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="1" norm="1"/></NormContinuous></DerivedField></NeuralInput>
</NeuralInputs>
<NeuralLayer><Neuron id="1" bias="1"><Con from="0" weight="2"/></Neuron></NeuralLayer>
<NeuralOutputs>
<NeuralOutput outputNeuron="1"><DerivedField optype="continuous" dataType="double"><NormContinuous field="y"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous></DerivedField></NeuralOutput>
</NeuralOutputs>
</NeuralNetwork>
</PMML>
)";

// One hand-worked row for the three-category network. B's share is left out because it is 0.4 at
// any x; pC is the remainder that no output unit computes.
struct ClassCase {
    double x;
    const char* predicted;
    double pA;
    double pC;
};
// (A, B, C) = (0.1, 0.4, 0.5), (0.3, 0.4, 0.3), (0.6, 0.4, 0).
const ClassCase kClassCases[] = {{-1.0, "C", 0.1, 0.5}, {1.0, "B", 0.3, 0.3}, {4.0, "A", 0.6, 0.0}};

// Shared by the scorer test and the front-end test, so both roads are held to the same answers. It
// expects a record that has just been scored successfully. Probabilities get a small tolerance
// because the remainder is a difference of doubles: at x = 4 it is 1 - 0.6 - 0.4, which need not
// come out as exactly 0.
void ExpectClassFields(const ValueRecord& out, const ClassCase& c) {
    // The name Predicted appears twice in the Output list. Finding the category text here shows
    // that the first entry keeps the name and the later probability entry does not overwrite it.
    EXPECT_EQ(out.Get("Predicted").GetString(), c.predicted);
    EXPECT_NEAR(out.Get("P_A").GetReal(), c.pA, 1e-14);
    EXPECT_NEAR(out.Get("P_C").GetReal(), c.pC, 1e-14);
    // A category the target does not have, an entity and an expression the network cannot
    // answer: missing values of the field's kind.
    EXPECT_EQ(out.Get("P_Z").GetReal(), Value::GetSysmisValue());
    EXPECT_EQ(out.Get("Node").GetString(), "");
    // At x = 1 the expression would be 2 * 0.3 = 0.6, but the field is expected to hold the
    // missing number instead. Exact comparison fits, since the marker is stored and not
    // calculated.
    EXPECT_EQ(out.Get("Twice").GetReal(), Value::GetSysmisValue());
    // The scorer's own outputs are still written beside them.
    EXPECT_EQ(out.Get("prediction").GetString(), c.predicted);
}

TEST(NNetOutputFields, ScorerFillsEveryFieldUnderItsName) {
    Restored r(kThreeCategories);
    ASSERT_NE(r.scorer, nullptr) << r.status.GetErrorCode();
    ValueRecord out;
    ASSERT_TRUE(r.scorer->Scorable(out).IsOK());
    // The names are looked up before anything is scored, so they must come from Scorable alone;
    // Score then fills the fields already laid out.
    for (const char* name : {"Predicted", "P_A", "P_C", "P_Z", "Node", "Twice", "prediction"})
        EXPECT_GE(out.IndexOf(name), 0) << name;
    // The three rows share one output record and have different winners (C, B, A), so a field left
    // over from the row before would show up as a wrong answer.
    for (const ClassCase& c : kClassCases) {
        SCOPED_TRACE(c.x);
        ValueRecord in;
        in.Add("x", Value(c.x));
        ASSERT_TRUE(r.scorer->Score(in, out).IsOK());
        ExpectClassFields(out, c);
    }
    // A record that cannot be scored leaves no value of the record before.
    ValueRecord missing;
    // After the loop the record still holds A with 0.6 from x = 4. The status of this call is
    // ignored on purpose: what counts is that those values are gone afterwards.
    missing.Add("x", Value());
    (void)r.scorer->Score(missing, out);
    EXPECT_EQ(out.Get("Predicted").GetString(), "");
    EXPECT_EQ(out.Get("P_A").GetReal(), Value::GetSysmisValue());
}

TEST(NNetOutputFields, FrontEndWritesTheFieldsOfBothKinds) {
    AkXML_820::AkSettings settings;
    AkScoring_820::AkScorerFactory factory;
    std::istringstream classifier(kThreeCategories);
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer(factory.CreateAkScoringObject(settings, classifier));
    ASSERT_NE(computer, nullptr);
    ValueRecord out;
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    for (const ClassCase& c : kClassCases) {
        SCOPED_TRACE(c.x);
        ValueRecord in;
        in.Add("x", Value(c.x));
        ASSERT_TRUE(computer->Score(in, out, false).IsOK());
        ExpectClassFields(out, c);
    }

    AkXML_820::AkSettings regressionSettings;
    std::istringstream regression(kRegression);
    // The same factory serves a second document. The new object is created first and then replaces
    // the classifier's, which reset deletes.
    computer.reset(factory.CreateAkScoringObject(regressionSettings, regression));
    ASSERT_NE(computer, nullptr);
    ValueRecord fitted;
    ASSERT_TRUE(computer->Scorable(fitted).IsOK());
    // y = 10 (1 + 2 x): the unit's value through the target's norm, 0..10 onto 0..1.
    for (const double x : {0.0, 0.25, -1.5}) {
        SCOPED_TRACE(x);
        ValueRecord in;
        in.Add("x", Value(x));
        ASSERT_TRUE(computer->Score(in, fitted, false).IsOK());
        // Two of the inputs leave the 0..1 range of the target's norm: x = 0.25 gives a unit value
        // of 1.5 and a fit of 15, x = -1.5 gives -2 and -20. The way back therefore extends the
        // line and does not clip at 0 or 10.
        EXPECT_NEAR(fitted.Get("Fitted").GetReal(), 10.0 * (1.0 + 2.0 * x), 1e-12);
        EXPECT_EQ(fitted.Get("Error").GetReal(), Value::GetSysmisValue());
    }
}

}  // namespace output_fields_test
