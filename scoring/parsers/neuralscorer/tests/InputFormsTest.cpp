// The neural plug-in's documents of neural inputs in the forms other tools write them (FieldRef
// inputs without transformations, NormContinuous with more than two points and its outlier
// methods, NormDiscrete indicators for fewer categories than the field has, connections that
// name no input or earlier neuron), read here and through the front end: each record scores the
// value worked by hand, as the plug-in scores it through the model factory, or each document is
// refused with a message naming what is wrong.
#include "EdgeDocument.h"
#include "NeuralInputForms.h"
#include "RestoredNetwork.h"
#include "genericscorer/AkScorerFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace input_forms_test {

using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using neuralscorertest::Restored;

// Every value here is a few additions and products of short decimals.
constexpr double kTolerance = 1e-12;

// The input record: a text that reads whole as a number is that number, any other a text; an
// empty text is a missing value.
ValueRecord Record(const neuraltest::ScoredForm& form) {
    ValueRecord in;
    for (const auto& [name, text] : form.record) {
        char* end = nullptr;
        const double number = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
        if (text.empty())
            in.Add(name, Value());
        else if (end != nullptr && *end == '\0')
            in.Add(name, Value(number));
        else
            in.Add(name, Value(text));
    }
    return in;
}

// The prediction, NaN when the record is not scored.
double Prediction(AkCommon_820::AkStatus status, const ValueRecord& out) {
    if (!status.IsOK()) return neuraltest::kNotScored;
    const Value prediction = out.Get("prediction");
    return prediction.IsNull() ? neuraltest::kNotScored : prediction.GetReal();
}

void ExpectPrediction(double expected, double actual, const std::string& what) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << ": scored " << actual;
    else
        EXPECT_NEAR(actual, expected, kTolerance) << what;
}

// Each form read by this library's parser and by the whole front end, scored on both (the
// front end alone when parserReads is false).
void ExpectForms(const std::vector<neuraltest::ScoredForm>& forms, bool parserReads = true) {
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        // The parser alone knows the data dictionary's fields only: the derived fields of a
        // transformation dictionary other than its normalisations are the front end's.
        if (parserReads && form.document.find("<Apply") == std::string::npos) {
            Restored r(form.document);
            ASSERT_NE(r.scorer, nullptr) << r.status.GetErrorCode();
            ValueRecord out;
            ASSERT_TRUE(r.scorer->Scorable(out).IsOK());
            ValueRecord in = Record(form);
            ExpectPrediction(form.y, Prediction(r.scorer->Score(in, out), out), "parser");
        }

        AkXML_820::AkSettings settings;
        AkScoring_820::AkScorerFactory factory;
        std::istringstream text(form.document);
        std::unique_ptr<AkXML_820::IAkScoreComputer> computer(factory.CreateAkScoringObject(settings, text));
        ASSERT_NE(computer, nullptr) << factory.GetStatus().GetErrorCode();
        ValueRecord frontOut;
        ASSERT_TRUE(computer->Scorable(frontOut).IsOK());
        ValueRecord frontIn = Record(form);
        ExpectPrediction(form.y, Prediction(computer->Score(frontIn, frontOut, false), frontOut), "front end");
    }
}

// The document refused by this library's parser with the code and first three message texts.
void ExpectRefusal(const std::string& document, long code, const std::vector<std::string>& texts) {
    Restored r(document);
    EXPECT_EQ(r.scorer, nullptr);
    EXPECT_EQ(r.status.GetErrorCode(), code);
    ASSERT_EQ(r.formater.fIds, std::vector<int>{static_cast<int>(code)});
    EXPECT_EQ(r.formater.fParams[0], texts);
}

TEST(NeuralInputFormsBothRoads, FieldRefInputsFeedTheirUnits) { ExpectForms(neuraltest::FieldRefForms()); }

TEST(NeuralInputFormsBothRoads, DerivedFieldsOfBothDictionariesFeedTheirUnits) {
    ExpectForms(neuraltest::DictionaryForms());
}

// Inputs of an expression of their own are computed by the scoring core: this parser declines
// them without a message, and the front end scores them through the core.
class ComputedInputs : public neuraltest::PluginFolderTest {};

TEST_F(ComputedInputs, ThroughTheScoringCore) {
    for (const auto& form : neuraltest::ComputedForms()) {
        Restored r(form.document);
        EXPECT_EQ(r.scorer, nullptr) << form.what;
        EXPECT_EQ(r.status.GetErrorCode(), 260022) << form.what;
        EXPECT_TRUE(r.formater.fIds.empty()) << form.what;
    }
    ExpectForms(neuraltest::ComputedForms(), false);
}

TEST(NeuralInputFormsBothRoads, NormContinuousInterpolatesBetweenNeighbours) {
    ExpectForms(neuraltest::NormContinuousForms());
}

TEST(NeuralInputFormsBothRoads, IndicatorsForFewerCategoriesThanTheFieldHas) { ExpectForms(neuraltest::IndicatorForms()); }

TEST(NeuralInputFormsBothRoads, ConnectionsThatNameTheirSources) { ExpectForms(neuraltest::ConnectionForms()); }

TEST(NeuralInputFormsRefused, EachRefusalNamesWhatIsWrong) {
    for (const auto& [from, hidden] : neuraltest::RefusedConnections()) {
        SCOPED_TRACE(from);
        ExpectRefusal(neuraltest::ConnectionFrom(from, hidden), 260088, {from, "from", "Con"});
    }
    // A map of two units over x and the three indicators of c (the flag input left out).
    const std::string map = neuraltest::EdgeVariant(
        {{"<MiningField name=\"f\"/>", ""},
         {"<NeuralInput id=\"4\"><DerivedField optype=\"continuous\" dataType=\"double\"><MapValues outputColumn=\"out\"><FieldColumnPair field=\"f\" column=\"in\"/><InlineTable><row><in>no</in><out>0</out></row><row><in>yes</in><out>1</out></row></InlineTable></MapValues></DerivedField></NeuralInput>", ""},
         {"<Con from=\"4\" weight=\"0.5\"/>", ""}, {"<Con from=\"4\" weight=\"0.5\"/>", ""}},
        neuraltest::KohonenVariant(
            "<Extension name=\"kohonenXDimension\" value=\"2\"/><Extension name=\"kohonenYDimension\" value=\"1\"/>", "", 10));
    Restored good(map);
    EXPECT_NE(good.scorer, nullptr) << good.status.GetErrorCode();
    ExpectRefusal(neuraltest::EdgeVariant({{"<Con from=\"3\" weight=\"0.5\"/>", "<Con from=\"+3\" weight=\"0.5\"/>"}}, map),
                  260088, {"+3", "from", "Con"});
    ExpectRefusal(neuraltest::NormalisedX(
                      "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"1\" norm=\"0.5\"/><LinearNorm orig=\"1\" norm=\"1\"/>", ""),
                  260087, {"orig", "LinearNorm", "x"});
    ExpectRefusal(neuraltest::Replaced(neuraltest::kFieldRefRepro,
                                       "<DataField name=\"x2\" optype=\"continuous\" dataType=\"double\"/>",
                                       "<DataField name=\"x2\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/></DataField>"),
                  260089, {"FieldRef", "x2", "a field read as it is must be continuous"});
}

} // namespace input_forms_test
