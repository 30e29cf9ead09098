// Document forms other writers use: a logistic model whose covariate is a derived field of the
// model's LocalTransformations (SAS names such fields "_1_0"), mining fields of a later PMML
// version, refused with a message that names the version instead of a missing target, and a
// Cox model of version "4.4.1" without "targetVariableName", as R's exporter writes one.
#include "genregeval/CoxRegResult.h"
#include "genregeval/MLRResult.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace document_forms_test {

using namespace AkVelmoraScore_820;

// Two terms and one exponential.
constexpr double kTolerance = 1e-15;

std::unique_ptr<ScoreModel> Build(const std::string& text) {
    std::istringstream in(text);
    return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(in, {"GeneralRegressionModel"}, "UTF-8"));
}

// P(y = 1) = 1 / (1 + exp(-eta)), eta = 0.3 + 0.8 x - 1.2 [f = A]; "_1_0" is the indicator of
// f = A, derived in the model's LocalTransformations.
std::string LogisticDocument(const std::string& version = "4.1", const std::string& usage = "predicted") {
    return "<PMML version=\"" + version + "\"><Header/><DataDictionary numberOfFields=\"3\">"
           "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"0\"/><Value value=\"1\"/>"
           "</DataField><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
           "<DataField name=\"f\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/>"
           "</DataField></DataDictionary>"
           "<GeneralRegressionModel modelType=\"multinomialLogistic\" functionName=\"classification\" "
           "targetReferenceCategory=\"0\">"
           "<MiningSchema><MiningField name=\"y\" usageType=\"" + usage + "\"/><MiningField name=\"x\"/>"
           "<MiningField name=\"f\"/></MiningSchema>"
           "<LocalTransformations><DerivedField name=\"_1_0\" optype=\"continuous\" dataType=\"double\">"
           "<NormDiscrete field=\"f\" value=\"A\"/></DerivedField></LocalTransformations>"
           "<ParameterList><Parameter name=\"p0\" label=\"Intercept\"/><Parameter name=\"p1\" label=\"x\"/>"
           "<Parameter name=\"p2\" label=\"f A\"/></ParameterList>"
           "<CovariateList><Predictor name=\"x\"/><Predictor name=\"_1_0\"/></CovariateList>"
           "<PPMatrix><PPCell value=\"1\" predictorName=\"x\" parameterName=\"p1\"/>"
           "<PPCell value=\"1\" predictorName=\"_1_0\" parameterName=\"p2\"/></PPMatrix>"
           "<ParamMatrix><PCell targetCategory=\"1\" parameterName=\"p0\" beta=\"0.3\"/>"
           "<PCell targetCategory=\"1\" parameterName=\"p1\" beta=\"0.8\"/>"
           "<PCell targetCategory=\"1\" parameterName=\"p2\" beta=\"-1.2\"/></ParamMatrix>"
           "</GeneralRegressionModel></PMML>";
}

class GenRegDocumentForms : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

TEST_F(GenRegDocumentForms, CovariateDerivedInLocalTransformations) {
    std::unique_ptr<ScoreModel> model;
    ASSERT_EQ(thrown::Outcome([&] { model = Build(LogisticDocument()); }), "ok");
    ASSERT_NE(model, nullptr);
    struct Case {
        double x;
        const char* f;
        double eta;
    };
    ScoreResult* result = nullptr;
    for (const Case& c : {Case{1.0, "A", -0.1}, Case{2.0, "B", 1.9}, Case{-0.5, "A", -1.3}}) {
        SCOPED_TRACE(c.f);
        CaseRecord record(2);
        record.Add("x", new NumericValue(c.x));
        record.Add("f", new StringValue(c.f));
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        const auto* mlr = dynamic_cast<const MLRResult*>(result);
        ASSERT_NE(mlr, nullptr);
        const double p1 = 1.0 / (1.0 + std::exp(-c.eta));
        for (const auto& pair : mlr->GetAllValuePercent()) {
            EXPECT_NEAR(pair.second, pair.first->GetString() == "1" ? p1 : 1.0 - p1, kTolerance) << pair.first->GetString();
        }
        ASSERT_NE(mlr->GetPrediction(), nullptr);
        EXPECT_EQ(mlr->GetPrediction()->GetString(), p1 >= 0.5 ? "1" : "0");
    }
    delete result;
}

TEST_F(GenRegDocumentForms, UsageTypesOfALaterVersionAreRefusedByVersion) {
    struct Case {
        const char* version;
        const char* usage;
        const char* expected;
    };
    const Case cases[] = {
        {"4.3", "target", "E260303(4.3;version)"},
        {"4.1", "target", "E260303(target;usageType)"},
        {"4.3", "predicted", "ok"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thrown::Outcome([&] { Build(LogisticDocument(c.version, c.usage)); }), c.expected)
            << c.version << " " << c.usage;
    }
}

// h(t | x) = H0(t) exp(0.5 x) with H0 a step function: 0.1 from t = 1, 0.3 from t = 2 (the
// largest time 3); the target "status" is named by the mining schema (and by the optional
// "targetVariableName" when given) and the end time by "endTimeVariable".
std::string CoxDocument(const std::string& version, const std::string& targetAttribute = "") {
    return "<PMML version=\"" + version + "\" xmlns=\"http://www.dmg.org/PMML-4_4\"><Header/>"
           "<DataDictionary numberOfFields=\"3\">"
           "<DataField name=\"time\" optype=\"continuous\" dataType=\"double\"/>"
           "<DataField name=\"status\" optype=\"categorical\" dataType=\"integer\"><Value value=\"0\"/>"
           "<Value value=\"1\"/></DataField>"
           "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>"
           "<GeneralRegressionModel " + targetAttribute + "modelName=\"CoxPH_Model\" modelType=\"CoxRegression\" "
           "functionName=\"regression\" algorithmName=\"coxph\" endTimeVariable=\"time\" "
           "statusVariable=\"status\">"
           "<MiningSchema><MiningField name=\"time\" usageType=\"active\"/>"
           "<MiningField name=\"status\" usageType=\"predicted\"/><MiningField name=\"x\" usageType=\"active\"/>"
           "</MiningSchema>"
           "<ParameterList><Parameter name=\"p0\" label=\"x\"/></ParameterList><FactorList/>"
           "<CovariateList><Predictor name=\"x\"/></CovariateList>"
           "<PPMatrix><PPCell value=\"1\" predictorName=\"x\" parameterName=\"p0\"/></PPMatrix>"
           "<ParamMatrix><PCell parameterName=\"p0\" df=\"1\" beta=\"0.5\"/></ParamMatrix>"
           "<BaseCumHazardTables maxTime=\"3\"><BaselineCell time=\"1\" cumHazard=\"0.1\"/>"
           "<BaselineCell time=\"2\" cumHazard=\"0.3\"/></BaseCumHazardTables>"
           "</GeneralRegressionModel></PMML>";
}

// A revision of a 4 version ("4.4.1") is the 4.x vocabulary: the Cox model's end time variable
// is read, and every version scores the same hand-worked hazards and survivals.
TEST_F(GenRegDocumentForms, CoxModelOfARevisedVersionScoresItsHazards) {
    struct Case {
        double time;
        double x;
        double hazard;    // H0(time) exp(0.5 x)
        double survival;  // exp(-hazard)
    };
    const Case cases[] = {{1.5, 2.0, 0.27182818284590454, 0.7619851719668586},
                          {2.5, -2.0, 0.1103638323514327, 0.8955082611419644}};
    const struct {
        const char* version;
        const char* target;
    } documents[] = {{"4.1", ""}, {"4.4", ""}, {"4.4.1", "targetVariableName=\"status\" "}, {"4.4.1", ""}};
    for (const auto& d : documents) {
        SCOPED_TRACE(std::string(d.version) + " " + d.target);
        std::unique_ptr<ScoreModel> model;
        ASSERT_EQ(thrown::Outcome([&] { model = Build(CoxDocument(d.version, d.target)); }), "ok");
        ASSERT_NE(model, nullptr);
        ScoreResult* result = nullptr;
        for (const Case& c : cases) {
            CaseRecord record(2);
            record.Add("time", new NumericValue(c.time));
            record.Add("x", new NumericValue(c.x));
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << c.time;
            const auto* cox = dynamic_cast<const CoxRegResult*>(result);
            ASSERT_NE(cox, nullptr);
            EXPECT_NEAR(cox->GetCumHazardValue(), c.hazard, kTolerance) << c.time;
            ASSERT_NE(cox->GetPrediction(), nullptr);
            EXPECT_NEAR(cox->GetPrediction()->GetDouble(), c.survival, kTolerance) << c.time;
        }
        delete result;
    }
}

// A later 4 version and its revisions are read as 4.x by the logistic reader too, and a version
// this reader does not know is refused by its version, not by a target it does not lack.
TEST_F(GenRegDocumentForms, VersionsAreReadByTheirVocabulary) {
    const struct {
        const char* version;
        const char* expected;
    } cases[] = {
        {"4.4.1", "ok"},
        {"4.0.1", "ok"},
        {"3.2", "ok"},
        {"3.0", "ok"},
        {"5.0", "E260303(5.0;version)"},
        {"3.3", "E260303(3.3;version)"},
        {"4.1.x", "E260303(4.1.x;version)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thrown::Outcome([&] { Build(LogisticDocument(c.version)); }), c.expected) << c.version;
    }
}

}  // namespace document_forms_test
