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
using neuraltest::IdentityNetwork;
using neuraltest::Input;

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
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

TEST_F(NeuralInputForms, FieldRefInputsFeedTheirUnits) {
    const std::string withReplacement = [] {
        std::string text = neuraltest::kFieldRefRepro;
        text.replace(text.find("<MiningField name=\"x2\"/>"), 24, "<MiningField name=\"x2\" missingValueReplacement=\"4\"/>");
        return text;
    }();
    // x1 x2 times two with a product of both from the transformations: y = 1 + 2 x1 + 3 x1 x2.
    const std::string product = [] {
        std::string text = neuraltest::kFieldRefRepro;
        text.replace(text.find("</DataDictionary>"), 17,
                     "</DataDictionary><TransformationDictionary><DerivedField name=\"p\" optype=\"continuous\" dataType=\"double\">"
                     "<Apply function=\"*\"><FieldRef field=\"x1\"/><FieldRef field=\"x2\"/></Apply></DerivedField></TransformationDictionary>");
        text.replace(text.find("<FieldRef field=\"x2\"/></DerivedField>"), 22, "<FieldRef field=\"p\"/>");
        return text;
    }();
    const struct {
        const char* what;
        const std::string& document;
        const char* x1;
        const char* x2;
        double y;
    } cases[] = {
        {"the document that showed the fault", neuraltest::kFieldRefRepro, "1", "2", 9.0},
        {"other values", neuraltest::kFieldRefRepro, "-3", "0.5", 1.0 - 6.0 + 1.5},
        {"zeros", neuraltest::kFieldRefRepro, "0", "0", 1.0},
        {"a missing x2 without replacement", neuraltest::kFieldRefRepro, "1", "", kMissing},
        {"a missing x2 replaced", withReplacement, "1", "", 1.0 + 2.0 + 12.0},
        {"a derived product", product, "1", "2", 1.0 + 2.0 + 6.0},
        {"a derived product, other values", product, "2", "3", 1.0 + 4.0 + 18.0},
    };
    for (const auto& c : cases) {
        const auto model = neuraltest::ReadNetwork(c.document);
        ASSERT_NE(model, nullptr) << c.what;
        ExpectPrediction(c.y, Predict(*model, {{"x1", c.x1}, {"x2", c.x2}}), c.what);
    }
}

TEST_F(NeuralInputForms, FieldRefToACategoricalFieldIsRefused) {
    std::string text = neuraltest::kFieldRefRepro;
    text.replace(text.find("<DataField name=\"x2\" optype=\"continuous\" dataType=\"double\"/>"), 61,
                 "<DataField name=\"x2\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/></DataField>");
    EXPECT_EQ(neuraltest::ReadOutcome(text), "E260180(continuous;optype;x2)");
}

// The points of the repro document, and four points with a flat segment.
const char* const kThree = "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"1\" norm=\"0.5\"/><LinearNorm orig=\"11\" norm=\"1\"/>";
const char* const kFour = "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"2\" norm=\"1\"/><LinearNorm orig=\"4\" norm=\"1\"/><LinearNorm orig=\"8\" norm=\"3\"/>";

TEST_F(NeuralInputForms, NormContinuousInterpolatesBetweenNeighbours) {
    const struct {
        const char* points;
        const char* attributes;
        const char* x;
        double y;
    } cases[] = {
        {kThree, "", "6", 0.5 + 0.5 * 5.0 / 10.0},
        {kThree, "", "0.5", 0.25},
        {kThree, "", "1", 0.5},
        {kThree, "", "11", 1.0},
        {kThree, "", "0", 0.0},
        // asIs (the default) extrapolates the end segment nearest to the value.
        {kThree, "", "-1", -0.5},
        {kThree, " outliers=\"asIs\"", "21", 1.0 + 0.05 * 10.0},
        {kThree, " outliers=\"asExtremeValues\"", "-1", 0.0},
        {kThree, " outliers=\"asExtremeValues\"", "21", 1.0},
        {kThree, " outliers=\"asExtremeValues\"", "6", 0.75},
        {kThree, " outliers=\"asMissingValues\" mapMissingTo=\"0.2\"", "-1", 0.2},
        {kThree, " outliers=\"asMissingValues\" mapMissingTo=\"0.2\"", "21", 0.2},
        {kThree, " outliers=\"asMissingValues\" mapMissingTo=\"0.2\"", "6", 0.75},
        {kThree, " outliers=\"asMissingValues\"", "21", kMissing},
        {kThree, " outliers=\"asMissingValues\"", "2", 0.5 + 0.05},
        // A missing x takes the normalisation's mapping, else the record is not scored.
        {kThree, " mapMissingTo=\"0.2\"", "", 0.2},
        {kThree, "", "", kMissing},
        {kFour, "", "3", 1.0},
        {kFour, "", "6", 2.0},
        {kFour, "", "9", 3.5},
        {kFour, "", "-2", -1.0},
        {kFour, " outliers=\"asExtremeValues\"", "9", 3.0},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.points) + c.attributes + " x=" + c.x;
        const auto model = neuraltest::ReadNetwork(neuraltest::NormalisedX(c.points, c.attributes));
        ASSERT_NE(model, nullptr) << what;
        ExpectPrediction(c.y, Predict(*model, {{"x", c.x}}), what);
    }
    const auto repro = neuraltest::ReadNetwork(neuraltest::kNormContinuousRepro);
    ASSERT_NE(repro, nullptr);
    ExpectPrediction(0.75, Predict(*repro, {{"x", "6"}}), "the document that showed the fault");
}

TEST_F(NeuralInputForms, OutputNormalisationInvertsItsSegments) {
    const char* const points = "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"10\" norm=\"0.5\"/><LinearNorm orig=\"20\" norm=\"1\"/>";
    const auto model = neuraltest::ReadNetwork(neuraltest::UnnormalisedX(points));
    ASSERT_NE(model, nullptr);
    const std::pair<const char*, double> cases[] = {{"0.75", 15.0}, {"0.25", 5.0}, {"0.5", 10.0}, {"1.25", 25.0}, {"-0.1", -2.0}};
    for (const auto& [x, y] : cases) ExpectPrediction(y, Predict(*model, {{"x", x}}), x);
}

TEST_F(NeuralInputForms, NormContinuousPointsOnOneRawValueAreRefused) {
    EXPECT_EQ(neuraltest::ReadOutcome(neuraltest::NormalisedX(
                  "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"1\" norm=\"0.5\"/><LinearNorm orig=\"1\" norm=\"1\"/>", "")),
              "E260157(x)");
}

TEST_F(NeuralInputForms, IndicatorsForFewerCategoriesThanTheFieldHas) {
    const std::string abc = "<Value value=\"A\"/><Value value=\"B\"/><Value value=\"C\"/>";
    const std::string abcd = abc + "<Value value=\"D\"/>";
    const std::string numbers = "<Value value=\"1\"/><Value value=\"2\"/><Value value=\"3\"/>";
    const struct {
        const char* what;
        std::string document;
        const char* c;
        double y;
    } cases[] = {
        // R's form: every category but the reference level A.
        {"reference level", neuraltest::Indicators("string", abc, "B", "C"), "A", 1.0 + 4.0},
        {"first indicator", neuraltest::Indicators("string", abc, "B", "C"), "B", 1.0 + 4.0 + 2.0},
        {"second indicator", neuraltest::Indicators("string", abc, "B", "C"), "C", 1.0 + 4.0 + 3.0},
        {"no category of the field", neuraltest::Indicators("string", abc, "B", "C"), "Z", kMissing},
        {"a missing category", neuraltest::Indicators("string", abc, "B", "C"), "", kMissing},
        {"a missing category replaced",
         neuraltest::Indicators("string", abc, "B", "C", false, " missingValueReplacement=\"C\""), "", 1.0 + 4.0 + 3.0},
        {"indicators before the continuous input", neuraltest::Indicators("string", abc, "B", "C", true), "C", 1.0 + 4.0 + 3.0},
        {"indicators before the continuous input, reference level", neuraltest::Indicators("string", abc, "B", "C", true), "A", 5.0},
        {"two of four categories", neuraltest::Indicators("string", abcd, "B", "D"), "C", 5.0},
        {"two of four categories, the second", neuraltest::Indicators("string", abcd, "B", "D"), "D", 8.0},
        {"one of three categories", neuraltest::Indicators("string", abc, "C", ""), "C", 1.0 + 4.0 + 2.0},
        {"one of three categories, another", neuraltest::Indicators("string", abc, "C", ""), "B", 5.0},
        {"numeric categories", neuraltest::Indicators("integer", numbers, "2", "3"), "1", 5.0},
        {"numeric categories, the last", neuraltest::Indicators("integer", numbers, "2", "3"), "3", 8.0},
    };
    for (const auto& c : cases) {
        const auto model = neuraltest::ReadNetwork(c.document);
        ASSERT_NE(model, nullptr) << c.what;
        ExpectPrediction(c.y, Predict(*model, {{"x", "4"}, {"c", c.c}}), c.what);
    }
    const auto model = neuraltest::ReadNetwork(neuraltest::Indicators("string", abc, "B", "C"));
    ASSERT_NE(model, nullptr);
    const auto* network = dynamic_cast<const NNetworkModel*>(model.get());
    EXPECT_EQ(network->GetInputCategs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(network->GetNumInputUnits(), 3);
}

TEST_F(NeuralInputForms, ConnectionFromNamesAnInputOrAnEarlierNeuron) {
    const std::string reason = ";from;Con;the id of a NeuralInput or of a Neuron of an earlier layer)";
    const struct {
        std::string document;
        std::string outcome;
    } cases[] = {
        {neuraltest::ConnectionFrom("3"), "ok"},
        {neuraltest::ConnectionFrom("+3"), "E260179(+3" + reason},
        {neuraltest::ConnectionFrom(" 3 "), "E260179( 3 " + reason},
        {neuraltest::ConnectionFrom("3e0"), "E260179(3e0" + reason},
        {neuraltest::ConnectionFrom("nobody"), "E260179(nobody" + reason},
        {neuraltest::ConnectionFrom(""), "E260179(" + reason},
        {neuraltest::ConnectionFrom("3", true), "ok"},
        {neuraltest::ConnectionFrom("h1", true), "E260179(h1" + reason},
        {neuraltest::ConnectionFrom("o", true), "E260179(o" + reason},
        {neuraltest::EdgeVariant({{"<Con from=\"5\" weight=\"-0.5\"/>", "<Con from=\"9\" weight=\"-0.5\"/>"}}), "E260179(9" + reason},
        {neuraltest::KohonenVariant("<Extension name=\"kohonenXDimension\" value=\"2\"/><Extension name=\"kohonenYDimension\" value=\"1\"/>", "", 10),
         "ok"},
        {neuraltest::EdgeVariant({{"<Con from=\"3\" weight=\"0.5\"/>", "<Con from=\"+3\" weight=\"0.5\"/>"}},
                                 neuraltest::KohonenVariant("<Extension name=\"kohonenXDimension\" value=\"2\"/><Extension name=\"kohonenYDimension\" value=\"1\"/>", "", 10)),
         "E260179(+3;from;Con;the id of a NeuralInput)"},
    };
    for (const auto& c : cases) EXPECT_EQ(neuraltest::ReadOutcome(c.document), c.outcome) << c.document;
    // The accepted networks score 1 + 2 x1 + 3 x2.
    for (bool hidden : {false, true}) {
        const auto model = neuraltest::ReadNetwork(neuraltest::ConnectionFrom("3", hidden));
        ASSERT_NE(model, nullptr);
        ExpectPrediction(1.0 + 2.0 + 6.0, Predict(*model, {{"x1", "1"}, {"x2", "2"}}), hidden ? "hidden" : "one layer");
    }
}

} // namespace neural_input_forms_test
