// A numeric input holding NaN is a missing input in every model kind's reading of its record:
// the linear, general linear, generalized linear (also as its offset), Cox (also as its end time),
// ordinal, ordinal generalized linear, multinomial, binary and conditional logistic models built
// from documents through the model factory. A NaN answers as the absent input does: refused with
// the same status where the input has no replacement, the replacement's answer where it has one.
#include "genregeval/MLRResult.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace nan_input_test {

using namespace AkVelmoraScore_820;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The value a MiningField's missingValueReplacement gives x in the documents that have one.
constexpr double kReplacement = 1.5;

// One model kind's document: its model attributes, its target's MiningField name, the fields
// beyond x that it reads and its parameter cells (p0 the intercept or threshold, p1 of x).
struct Kind {
    const char* name;
    const char* modelAttributes;
    const char* target;
    std::vector<const char*> others;  // further inputs, each given 1 in every record
    const char* cells;
    const char* extra = "";           // content after the ParamMatrix
    bool replaces = true;             // false: the model substitutes no missing value
};

const char* const kDictionary =
    "<DataDictionary>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\"><Value value=\"no\"/><Value value=\"yes\"/>"
    "</DataField>"
    "<DataField name=\"k\" optype=\"categorical\" dataType=\"string\"><Value value=\"u\"/><Value value=\"v\"/>"
    "<Value value=\"w\"/></DataField>"
    "<DataField name=\"o\" optype=\"ordinal\" dataType=\"integer\"><Value value=\"1\"/><Value value=\"2\"/>"
    "<Value value=\"3\"/></DataField>"
    "<DataField name=\"s\" optype=\"categorical\" dataType=\"integer\"><Value value=\"0\"/><Value value=\"1\"/>"
    "</DataField>"
    "<DataField name=\"one\" optype=\"categorical\" dataType=\"string\"><Value value=\"chosen\"/></DataField>"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"off\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"t\" optype=\"continuous\" dataType=\"double\"/>"
    "</DataDictionary>";

const char* const kSlopeCells = "<PCell parameterName=\"p0\" beta=\"1\" df=\"1\"/>"
                                "<PCell parameterName=\"p1\" beta=\"0.5\" df=\"1\"/>";
const char* const kClassCells = "<PCell targetCategory=\"yes\" parameterName=\"p0\" beta=\"1\" df=\"1\"/>"
                                "<PCell targetCategory=\"yes\" parameterName=\"p1\" beta=\"0.5\" df=\"1\"/>";
const char* const kThreeClassCells = "<PCell targetCategory=\"v\" parameterName=\"p0\" beta=\"1\" df=\"1\"/>"
                                     "<PCell targetCategory=\"v\" parameterName=\"p1\" beta=\"0.5\" df=\"1\"/>"
                                     "<PCell targetCategory=\"w\" parameterName=\"p0\" beta=\"-1\" df=\"1\"/>"
                                     "<PCell targetCategory=\"w\" parameterName=\"p1\" beta=\"2\" df=\"1\"/>";
const char* const kThresholdCells = "<PCell targetCategory=\"1\" parameterName=\"p0\" beta=\"-0.5\" df=\"1\"/>"
                                    "<PCell targetCategory=\"2\" parameterName=\"p0\" beta=\"0.75\" df=\"1\"/>"
                                    "<PCell parameterName=\"p1\" beta=\"0.5\" df=\"1\"/>";

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"linear regression", "modelType=\"regression\"", "y", {}, kSlopeCells},
        {"general linear", "modelType=\"generalLinear\"", "y", {}, kSlopeCells},
        {"generalized linear, log link", "modelType=\"generalizedLinear\" distribution=\"poisson\" linkFunction=\"log\"",
         "y", {}, kSlopeCells},
        {"generalized linear, offset", "modelType=\"generalizedLinear\" distribution=\"poisson\" "
         "linkFunction=\"log\" offsetVariable=\"off\"", "y", {"off"}, kSlopeCells},
        {"generalized linear, binary logit", "modelType=\"generalizedLinear\" functionName=\"classification\" "
         "distribution=\"binomial\" linkFunction=\"logit\"", "c", {}, kClassCells},
        {"Cox", "modelType=\"CoxRegression\" endTimeVariable=\"t\" statusVariable=\"s\"", "s", {"t"},
         "<PCell parameterName=\"p1\" beta=\"0.5\" df=\"1\"/>",
         "<BaseCumHazardTables maxTime=\"3\"><BaselineCell time=\"0.5\" cumHazard=\"0.1\"/>"
         "<BaselineCell time=\"2\" cumHazard=\"0.3\"/></BaseCumHazardTables>"},
        {"ordinal", "modelType=\"ordinalMultinomial\" cumulativeLink=\"logit\"", "o", {}, kThresholdCells},
        {"ordinal generalized linear", "modelType=\"ordinalMultinomial\" algorithmName=\"GZLM\" "
         "cumulativeLink=\"logit\" distribution=\"multinomial\" linkFunction=\"cumlogit\"", "o", {}, kThresholdCells},
        {"multinomial logistic", "modelType=\"multinomialLogistic\"", "k", {}, kThreeClassCells},
        {"binary logistic", "modelType=\"multinomialLogistic\" modelName=\"x-contrastLogistic\" "
         "targetReferenceCategory=\"no\"", "c", {}, kClassCells},
        {"conditional logistic", "modelType=\"multinomialLogistic\" modelName=\"conditionalLogistic\"", "one", {},
         "<PCell targetCategory=\"chosen\" parameterName=\"p1\" beta=\"0.5\" df=\"1\"/>", "", false},
    };
    return kinds;
}

// The kind's document; x's MiningField has a missingValueReplacement when replaced (and the
// model then reads it as the missing x's value).
std::string Document(const Kind& kind, bool replaced) {
    std::string schema = "<MiningSchema><MiningField name=\"" + std::string(kind.target) + "\" usageType=\"predicted\"/>";
    schema += std::string("<MiningField name=\"x\"") + (replaced ? " missingValueReplacement=\"1.5\"" : "") + "/>";
    for (const char* other : kind.others) schema += "<MiningField name=\"" + std::string(other) + "\"/>";
    schema += "</MiningSchema>";
    const bool cox = std::string(kind.name) == "Cox";
    const bool conditional = std::string(kind.name) == "conditional logistic";
    const std::string parameters =
        cox || conditional ? "<ParameterList><Parameter name=\"p1\" label=\"x\"/></ParameterList>"
                           : "<ParameterList><Parameter name=\"p0\" label=\"Intercept\"/>"
                             "<Parameter name=\"p1\" label=\"x\"/></ParameterList>";
    std::string attributes = kind.modelAttributes;
    if (attributes.find("functionName") == std::string::npos) {
        const std::string target = kind.target;
        attributes += target == "y" || cox ? " functionName=\"regression\"" : " functionName=\"classification\"";
    }
    std::string text = std::string("<PMML version=\"4.1\"><Header/>") + kDictionary + "<GeneralRegressionModel " +
                       attributes + ">" + schema + parameters + "<FactorList/><CovariateList><Predictor name=\"x\"/>" +
                       "</CovariateList><PPMatrix><PPCell value=\"1\" predictorName=\"x\" parameterName=\"p1\"/>" +
                       "</PPMatrix><ParamMatrix>" + kind.cells + "</ParamMatrix>" + kind.extra +
                       "</GeneralRegressionModel></PMML>";
    // A linear regression's intercept is the parameter "(Constant)".
    if (std::string(kind.name) == "linear regression") {
        for (size_t at = text.find("\"p0\""); at != std::string::npos; at = text.find("\"p0\"", at)) {
            text.replace(at, 4, "\"(Constant)\"");
        }
    }
    return text;
}

std::unique_ptr<ScoreModel> Build(const std::string& text) {
    std::unique_ptr<ScoreModel> model;
    const std::string outcome = thrown::Outcome([&] {
        std::istringstream in(text);
        model.reset(ModelFactory::MakeModelFromXML(in, {"GeneralRegressionModel"}, "UTF-8"));
    });
    EXPECT_EQ(outcome, "ok");
    return model;
}

std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// What a model of the document answers a record: its status and, in a fresh result, the
// prediction and every category's probability, as text that two answers compare equal by. Each
// record gets a model of its own: a model takes the layout of the first record it scores for
// every later one, and an absent input changes the layout.
std::string Answer(const std::string& document, const std::vector<std::pair<std::string, double>>& inputs,
                   bool& ok) {
    ok = false;
    std::unique_ptr<ScoreModel> built = Build(document);
    if (built == nullptr) return "not built";
    ScoreModel& model = *built;
    CaseRecord record(static_cast<int>(inputs.size()));
    for (const auto& input : inputs) {
        if (input.first.empty()) continue;  // absent
        record.Add(input.first, new NumericValue(input.second));
    }
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model.GetScore(&record, result, false);
    ok = status.IsOK();
    std::string text = ok ? "OK" : "E" + std::to_string(status.GetErrorCode());
    if (result != nullptr && result->GetPrediction() != nullptr) {
        const ScoreValue* prediction = result->GetPrediction();
        text += " prediction ";
        if (prediction->IsSystemMissingValue()) text += "missing";
        else if (prediction->GetType() == ScoreValue::NUMERIC) text += Number(prediction->GetDouble());
        else text += prediction->GetString();
    }
    if (const auto* mlr = dynamic_cast<const MLRResult*>(result)) {
        for (const auto& pair : mlr->GetAllValuePercent()) {
            if (pair.first != nullptr) text += " P(" + pair.first->GetString() + ") " + Number(pair.second);
        }
    }
    delete result;
    return text;
}

class NaNInput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

// The inputs of a record: x as given (absent for an empty name), every further input 1.
std::vector<std::pair<std::string, double>> Inputs(const Kind& kind, const std::string& xName, double x) {
    std::vector<std::pair<std::string, double>> inputs = {{xName, x}};
    for (const char* other : kind.others) inputs.push_back({other, 1.0});
    return inputs;
}

// Without a replacement a NaN x is refused as the absent x is; with one it scores the
// replacement's answer, which is not the answer of x = 0.
TEST_F(NaNInput, ANaNCovariateAnswersAsTheAbsentOne) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        {
            const std::string document = Document(kind, false);
            bool absentOk = true, nanOk = true, givenOk = false;
            const std::string absent = Answer(document, Inputs(kind, "", 0.0), absentOk);
            const std::string nan = Answer(document, Inputs(kind, "x", kNaN), nanOk);
            const std::string given = Answer(document, Inputs(kind, "x", 0.25), givenOk);
            EXPECT_TRUE(givenOk) << given;
            EXPECT_FALSE(absentOk) << absent;
            EXPECT_EQ(nan, absent);
        }
        {
            const std::string document = Document(kind, true);
            bool absentOk = false, nanOk = false, replacementOk = false, zeroOk = false;
            const std::string absent = Answer(document, Inputs(kind, "", 0.0), absentOk);
            const std::string nan = Answer(document, Inputs(kind, "x", kNaN), nanOk);
            const std::string replacement = Answer(document, Inputs(kind, "x", kReplacement), replacementOk);
            const std::string zero = Answer(document, Inputs(kind, "x", 0.0), zeroOk);
            EXPECT_TRUE(replacementOk) << replacement;
            EXPECT_EQ(nan, absent);
            if (kind.replaces) {
                EXPECT_EQ(absent, replacement);
                EXPECT_NE(zero, replacement);
            } else {
                EXPECT_FALSE(absentOk) << absent;
            }
        }
    }
}

// The inputs a model reads beside its predictors: a generalized linear model's offset variable
// and a Cox model's end time. NaN in either is the absent value.
TEST_F(NaNInput, ANaNOffsetOrEndTimeAnswersAsTheAbsentOne) {
    for (const Kind& kind : Kinds()) {
        if (kind.others.empty()) continue;
        SCOPED_TRACE(kind.name);
        const std::string document = Document(kind, false);
        const std::string other = kind.others.front();
        bool givenOk = false, absentOk = true, nanOk = true;
        const std::string given = Answer(document, {{"x", 0.25}, {other, 1.0}}, givenOk);
        const std::string absent = Answer(document, {{"x", 0.25}, {"", 0.0}}, absentOk);
        const std::string nan = Answer(document, {{"x", 0.25}, {other, kNaN}}, nanOk);
        EXPECT_TRUE(givenOk) << given;
        EXPECT_FALSE(absentOk) << absent;
        EXPECT_EQ(nan, absent);
    }
}

// Hand-worked answers with the replacement 1.5: the linear model 1 + 0.5 * 1.5, the log-link
// model exp(1 + 0.5 * 1.5) and with the offset 1 exp(2.75).
TEST_F(NaNInput, TheReplacementOfANaNIsTheDocumentsValue) {
    const struct {
        size_t kind;
        std::vector<std::pair<std::string, double>> inputs;
        double expected;
    } cases[] = {
        {0, {{"x", kNaN}}, 1.75},
        {1, {{"x", kNaN}}, 1.75},
        {2, {{"x", kNaN}}, 5.754602676005731},
        {3, {{"x", kNaN}, {"off", 1.0}}, 15.642631884188171},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Kinds()[c.kind].name);
        bool ok = false;
        const std::string answer = Answer(Document(Kinds()[c.kind], true), c.inputs, ok);
        ASSERT_TRUE(ok) << answer;
        const double value = std::stod(answer.substr(answer.rfind(' ') + 1));
        EXPECT_NEAR(value, c.expected, 1e-14 * c.expected) << answer;
    }
}

// A log-link mean past the double range (1 + 0.5 x above 709.78, where exp overflows) cannot be
// computed: the record is refused without a prediction, never answered OK with a missing one;
// just below the range it scores exp(1 + 0.5 x). Also with the offset, which only adds to the
// linear predictor.
TEST_F(NaNInput, ALogLinkMeanPastTheDoubleRangeIsRefused) {
    const struct {
        size_t kind;
        double x;
        bool scores;
        double expected;
    } cases[] = {
        {2, 1400.0, true, 2.7569685642268427e304},  // exp(701)
        {2, 1420.0, false, 0.0},                     // exp(711) overflows
        {2, 1e308, false, 0.0},
        {3, 1400.0, true, 7.49421754977065e304},    // exp(702) with the offset 1
        {3, 1418.0, false, 0.0},                     // exp(711)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Kinds()[c.kind].name) + " x = " + Number(c.x));
        bool ok = false;
        const std::string answer = Answer(Document(Kinds()[c.kind], false), Inputs(Kinds()[c.kind], "x", c.x), ok);
        EXPECT_EQ(ok, c.scores) << answer;
        if (!c.scores) {
            EXPECT_EQ(answer.substr(0, 6), "E90027") << answer;
            EXPECT_TRUE(answer.find("prediction") == std::string::npos ||
                        answer.find("prediction missing") != std::string::npos)
                << answer;
            continue;
        }
        const double value = std::stod(answer.substr(answer.rfind(' ') + 1));
        EXPECT_NEAR(value, c.expected, 1e-13 * c.expected) << answer;
    }
}

}  // namespace nan_input_test
