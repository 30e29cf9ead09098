// The value of a continuous target is decoded from the output neuron by the NeuralOutput's own
// DerivedField: a FieldRef of the target is the neuron's value, a NormContinuous of the target
// (or a FieldRef of a derived field that normalises the target) is inverted; a normalisation of
// the target that no NeuralOutput uses decodes nothing. Values by hand.
#include "NeuralDocumentFixture.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"

#include <cmath>
#include <limits>

namespace output_decoder_test {

using namespace AkVelmoraScore_820;

// x* = x/10 feeds h = x*, the output neuron is o = 0.5 + h; the LocalTransformations hold y* =
// y/100. x = 4 gives o = 0.9.
std::string Network(const std::string& output) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">
 <Header/>
 <DataDictionary numberOfFields="2">
  <DataField name="x" optype="continuous" dataType="double"/>
  <DataField name="y" optype="continuous" dataType="double"/>
 </DataDictionary>
 <NeuralNetwork functionName="regression" activationFunction="identity">
  <MiningSchema><MiningField name="x"/><MiningField name="y" usageType="predicted"/></MiningSchema>
  <LocalTransformations>
   <DerivedField name="y*" optype="continuous" dataType="double">
    <NormContinuous field="y"><LinearNorm orig="0" norm="0"/><LinearNorm orig="100" norm="1"/></NormContinuous>
   </DerivedField>
   <DerivedField name="x*" optype="continuous" dataType="double">
    <NormContinuous field="x"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous>
   </DerivedField>
  </LocalTransformations>
  <NeuralInputs numberOfInputs="1">
   <NeuralInput id="0"><DerivedField optype="continuous" dataType="double"><FieldRef field="x*"/></DerivedField></NeuralInput>
  </NeuralInputs>
  <NeuralLayer><Neuron id="1" bias="0"><Con from="0" weight="1"/></Neuron></NeuralLayer>
  <NeuralLayer><Neuron id="2" bias="0.5"><Con from="1" weight="1"/></Neuron></NeuralLayer>
  <NeuralOutputs numberOfOutputs="1">
   <NeuralOutput outputNeuron="2"><DerivedField optype="continuous" dataType="double">)" +
           output + R"(</DerivedField></NeuralOutput>
  </NeuralOutputs>
 </NeuralNetwork>
</PMML>)";
}

class NeuralOutputDecoder : public neuraltest::PluginFolderTest {};

TEST_F(NeuralOutputDecoder, EachOutputIsDecodedByItsOwnDerivedField) {
    const struct {
        const char* what;
        std::string output;
        double expected;  // at x = 4, o = 0.9
    } cases[] = {
        {"a FieldRef of the target: the neuron's value", R"(<FieldRef field="y"/>)", 0.9},
        {"a FieldRef of the derived field normalising the target", R"(<FieldRef field="y*"/>)", 90.0},
        {"its own NormContinuous of the target",
         R"(<NormContinuous field="y"><LinearNorm orig="0" norm="0"/><LinearNorm orig="10" norm="1"/></NormContinuous>)", 9.0},
        {"its own NormContinuous of three points (0.9 between 0.5 and 1)",
         R"(<NormContinuous field="y"><LinearNorm orig="-1" norm="0"/><LinearNorm orig="1" norm="0.5"/><LinearNorm orig="3" norm="1"/></NormContinuous>)",
         2.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string failure;
        std::unique_ptr<ScoreModel> model = neuraltest::ReadNetwork(Network(c.output), &failure);
        ASSERT_NE(model, nullptr) << failure;
        CaseRecord record;
        record.Add("x", new NumericValue(4.0));
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        const std::unique_ptr<ScoreResult> owned(result);
        ASSERT_NE(result->GetPrediction(), nullptr);
        EXPECT_NEAR(result->GetPrediction()->GetDouble(), c.expected, 1e-12 * std::max(1.0, c.expected));
    }
}

// A record whose output overflows has no prediction: 1e308 and DBL_MAX overflow the decoded
// prediction (o times 100) to an infinity, and the record is refused (90027) rather than
// answered with it.
TEST_F(NeuralOutputDecoder, AnOutputThatIsNotFiniteIsRefused) {
    std::unique_ptr<ScoreModel> model = neuraltest::ReadNetwork(Network(R"(<FieldRef field="y*"/>)"));
    ASSERT_NE(model, nullptr);
    const struct {
        double x;
        long code;
    } cases[] = {
        {1e308, 90027},
        {-1e308, 90027},
        {std::numeric_limits<double>::max(), 90027},
        // -DBL_MAX is the system-missing value: a missing input (90029).
        {-std::numeric_limits<double>::max(), 90029},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        CaseRecord record;
        record.Add("x", new NumericValue(c.x));
        ScoreResult* result = nullptr;
        const AkScore::AkStatus status = model->GetScore(&record, result, false);
        const std::unique_ptr<ScoreResult> owned(result);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), c.code);
    }
    // A large value that does not overflow is answered: x = 1e300 gives 0.5 + 1e299, times 100.
    CaseRecord record;
    record.Add("x", new NumericValue(1e300));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    const std::unique_ptr<ScoreResult> owned(result);
    EXPECT_NEAR(result->GetPrediction()->GetDouble(), 1e301, 1e287);
}

} // namespace output_decoder_test
