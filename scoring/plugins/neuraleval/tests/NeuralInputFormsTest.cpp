// Neural inputs in the forms other tools write them, read through the model factory and scored
// against values worked by hand: FieldRef inputs without transformations, NormContinuous with
// more than two points and each outlier method, NormDiscrete indicators for fewer categories
// than the field has, and connections that name no input or earlier neuron.
#include "EdgeDocument.h"
#include "NeuralInputForms.h"

#include "neuraleval/NNetworkModel.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace neural_input_forms_test {

using namespace AkVelmoraScore_820;

constexpr double kMissing = neuraltest::kNotScored;
// Every value here is a few additions and products of short decimals.
constexpr double kTolerance = 1e-12;

// The record of the (field, text) pairs: a number or a text by the field's storage; an empty
// text is a missing value.
std::unique_ptr<CaseRecord> Record(const ScoreModel& model, const std::vector<std::pair<std::string, std::string>>& values) {
    auto record = std::make_unique<CaseRecord>();
    for (const auto& [name, text] : values) {
        const ScoreDictVar* field = model.GetDictionary()->GetVar(name);
        if (text.empty()) {
            record->Add(name, nullptr);
        } else if (field != nullptr && field->GetVarType() == ScoreDictVar::STRING_VAR) {
            record->Add(name, new StringValue(text));
        } else {
            record->Add(name, new NumericValue(std::stod(text)));
        }
    }
    return record;
}

// The predicted number; NaN when the record is not scored (an error status).
double Predict(const ScoreModel& model, const std::vector<std::pair<std::string, std::string>>& values) {
    const auto record = Record(model, values);
    ScoreResult* result = nullptr;
    const bool scored = const_cast<ScoreModel&>(model).GetScore(record.get(), result, false).IsOK();
    double y = kMissing;
    if (scored && result != nullptr && result->GetPrediction() != nullptr) y = result->GetPrediction()->GetDouble();
    delete result;
    return y;
}

void ExpectPrediction(double expected, double actual, const std::string& what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << ": scored " << actual;
    } else {
        EXPECT_NEAR(actual, expected, kTolerance) << what;
    }
}

class NeuralInputForms : public neuraltest::PluginFolderTest {};

// Each document read once; every record scored against its hand value.
void ExpectForms(const std::vector<neuraltest::ScoredForm>& forms) {
    for (const auto& form : forms) {
        const auto model = neuraltest::ReadNetwork(form.document);
        ASSERT_NE(model, nullptr) << form.what;
        ExpectPrediction(form.y, Predict(*model, form.record), form.what);
    }
}

TEST_F(NeuralInputForms, FieldRefInputsFeedTheirUnits) { ExpectForms(neuraltest::FieldRefForms()); }

// A TransformationDictionary of the document, even an empty one, hides none of the network's
// LocalTransformations.
TEST_F(NeuralInputForms, DerivedFieldsOfBothDictionariesFeedTheirUnits) { ExpectForms(neuraltest::DictionaryForms()); }

TEST_F(NeuralInputForms, ComputedInputsFeedTheirUnits) {
    ExpectForms(neuraltest::ComputedForms());
    // A missing category of a value map takes its mapMissingTo: 1 + 2 (-1) + 3.
    const std::string map = neuraltest::ComputedInput(
        "<MapValues outputColumn=\"out\" defaultValue=\"2\" mapMissingTo=\"-1\"><FieldColumnPair field=\"c\" column=\"in\"/>"
        "<InlineTable><row><in>A</in><out>0.5</out></row></InlineTable></MapValues>");
    ExpectForms({{"a value map, a missing category", map, {{"c", ""}, {"x2", "1"}}, 2.0}});
}

TEST_F(NeuralInputForms, FieldRefToACategoricalFieldIsRefused) {
    const std::string text = neuraltest::Replaced(
        neuraltest::kFieldRefRepro, "<DataField name=\"x2\" optype=\"continuous\" dataType=\"double\"/>",
        "<DataField name=\"x2\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/></DataField>");
    EXPECT_EQ(neuraltest::ReadOutcome(text), "E260180(continuous;optype;x2)");
}

TEST_F(NeuralInputForms, NormContinuousInterpolatesBetweenNeighbours) { ExpectForms(neuraltest::NormContinuousForms()); }

TEST_F(NeuralInputForms, NormContinuousPointsOnOneRawValueAreRefused) {
    EXPECT_EQ(neuraltest::ReadOutcome(neuraltest::NormalisedX(
                  "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"1\" norm=\"0.5\"/><LinearNorm orig=\"1\" norm=\"1\"/>", "")),
              "E260157(x)");
}

TEST_F(NeuralInputForms, IndicatorsForFewerCategoriesThanTheFieldHas) {
    ExpectForms(neuraltest::IndicatorForms());
    const auto model = neuraltest::ReadNetwork(neuraltest::Indicators(
        "string", "<Value value=\"A\"/><Value value=\"B\"/><Value value=\"C\"/>", "B", "C"));
    ASSERT_NE(model, nullptr);
    const auto* network = dynamic_cast<const NNetworkModel*>(model.get());
    EXPECT_EQ(network->GetInputCategs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(network->GetNumInputUnits(), 3);
}

TEST_F(NeuralInputForms, ConnectionFromNamesAnInputOrAnEarlierNeuron) {
    ExpectForms(neuraltest::ConnectionForms());
    const std::string reason = ";from;Con;the id of a NeuralInput or of a Neuron of an earlier layer)";
    for (const auto& [from, hidden] : neuraltest::RefusedConnections()) {
        EXPECT_EQ(neuraltest::ReadOutcome(neuraltest::ConnectionFrom(from, hidden)), "E260179(" + from + reason) << from;
    }
    // A neuron of the output layer read by another; a map's connection from no input.
    const std::string map = neuraltest::KohonenVariant(
        "<Extension name=\"kohonenXDimension\" value=\"2\"/><Extension name=\"kohonenYDimension\" value=\"1\"/>", "", 10);
    EXPECT_EQ(neuraltest::ReadOutcome(neuraltest::EdgeVariant({{"<Con from=\"5\" weight=\"-0.5\"/>", "<Con from=\"9\" weight=\"-0.5\"/>"}})),
              "E260179(9" + reason);
    EXPECT_EQ(neuraltest::ReadOutcome(map), "ok");
    EXPECT_EQ(neuraltest::ReadOutcome(neuraltest::EdgeVariant({{"<Con from=\"3\" weight=\"0.5\"/>", "<Con from=\"+3\" weight=\"0.5\"/>"}}, map)),
              "E260179(+3;from;Con;the id of a NeuralInput)");
}

} // namespace neural_input_forms_test
