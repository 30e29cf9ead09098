// What a model sees and answers beside its own scoring, on both roads (the model plug-in through
// ModelFactory, and the front end): a MiningModel's own Output fields (a transformed value among
// them), the derived fields of a MiningModel's LocalTransformations in its segments, and a
// RegressionModel's LocalTransformations beside the document's TransformationDictionary (as SAS
// writes them). Values worked by hand in each case.
#include "EndToEndFixture.h"

#include "pmmlcore/ScoreResultField.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace model_scope_test {

using namespace e2e;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

// Sums and products of small whole numbers and halves.
constexpr double kTolerance = 1e-12;

const char* const kHead =
    "<?xml version=\"1.0\"?><PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><Header/>"
    "<DataDictionary numberOfFields=\"2\"><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/></DataDictionary>";
const char* const kSchema =
    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>";

std::string StepTree(const std::string& field, double cut, double low, double high) {
    std::ostringstream out;
    out << "<TreeModel functionName=\"regression\">" << kSchema << "<Node score=\"" << low << "\"><True/>"
        << "<Node score=\"" << low << "\"><SimplePredicate field=\"" << field << "\" operator=\"lessOrEqual\" value=\""
        << cut << "\"/></Node><Node score=\"" << high << "\"><True/></Node></Node></TreeModel>";
    return out.str();
}

// The sum of (x <= 0 ? 1 : 2) and (x <= 5 ? 10 : 20); Output: the prediction, the prediction
// doubled and the prediction plus x.
const std::string kMiningOutputs =
    std::string(kHead) + "<MiningModel functionName=\"regression\">" + kSchema +
    "<Output><OutputField name=\"Pred\" feature=\"predictedValue\"/>"
    "<OutputField name=\"Twice\" dataType=\"double\" feature=\"transformedValue\"><Apply function=\"*\">"
    "<FieldRef field=\"Pred\"/><Constant>2</Constant></Apply></OutputField>"
    "<OutputField name=\"PlusX\" dataType=\"double\" feature=\"transformedValue\"><Apply function=\"+\">"
    "<FieldRef field=\"Pred\"/><FieldRef field=\"x\"/></Apply></OutputField></Output>"
    "<Segmentation multipleModelMethod=\"sum\"><Segment id=\"1\"><True/>" + StepTree("x", 0, 1, 2) +
    "</Segment><Segment id=\"2\"><True/>" + StepTree("x", 5, 10, 20) + "</Segment></Segmentation></MiningModel></PMML>";

// The MiningModel derives h = x / 2 and its segments split on h, as R writes random forests over
// derived fields: (h <= 1 ? 1 : 2) + (h <= 2 ? 10 : 20); the segments' predicates also read h.
// The document also has a TransformationDictionary, which must not hide the local field.
const std::string kMiningLocal =
    std::string(kHead) + "<TransformationDictionary><DerivedField name=\"g\" optype=\"continuous\" dataType=\"double\">"
    "<FieldRef field=\"x\"/></DerivedField></TransformationDictionary>"
    "<MiningModel functionName=\"regression\">" + kSchema +
    "<LocalTransformations><DerivedField name=\"h\" optype=\"continuous\" dataType=\"double\"><Apply function=\"/\">"
    "<FieldRef field=\"g\"/><Constant>2</Constant></Apply></DerivedField></LocalTransformations>"
    "<Segmentation multipleModelMethod=\"sum\">"
    "<Segment id=\"1\"><SimplePredicate field=\"h\" operator=\"greaterThan\" value=\"-100\"/>" + StepTree("h", 1, 1, 2) +
    "</Segment><Segment id=\"2\"><True/>" + StepTree("h", 2, 10, 20) + "</Segment></Segmentation></MiningModel></PMML>";

// y = 3 + 2 _1_0 - 1 _2_0 with _1_0 = x + 1 from the document and _2_0 = 2 _1_0 local (the
// local field reads the document's).
const std::string kRegressionLocal =
    std::string(kHead) + "<TransformationDictionary><DerivedField name=\"_1_0\" optype=\"continuous\" dataType=\"double\">"
    "<Apply function=\"+\"><FieldRef field=\"x\"/><Constant>1</Constant></Apply></DerivedField></TransformationDictionary>"
    "<RegressionModel functionName=\"regression\">" + kSchema +
    "<LocalTransformations><DerivedField name=\"_2_0\" optype=\"continuous\" dataType=\"double\"><Apply function=\"*\">"
    "<FieldRef field=\"_1_0\"/><Constant>2</Constant></Apply></DerivedField></LocalTransformations>"
    "<RegressionTable intercept=\"3\"><NumericPredictor name=\"_1_0\" coefficient=\"2\"/>"
    "<NumericPredictor name=\"_2_0\" coefficient=\"-0.5\"/></RegressionTable></RegressionModel></PMML>";

struct Case {
    const char* what;
    const std::string* document;
    double x;
    std::vector<std::pair<const char*, double>> expected;  // "prediction" is the prediction
};

std::vector<Case> Cases() {
    return {
        {"MiningModel outputs, x = -1", &kMiningOutputs, -1.0, {{"prediction", 11.0}, {"Pred", 11.0}, {"Twice", 22.0}, {"PlusX", 10.0}}},
        {"MiningModel outputs, x = 3", &kMiningOutputs, 3.0, {{"prediction", 12.0}, {"Pred", 12.0}, {"Twice", 24.0}, {"PlusX", 15.0}}},
        {"MiningModel outputs, x = 7.5", &kMiningOutputs, 7.5, {{"prediction", 22.0}, {"Pred", 22.0}, {"Twice", 44.0}, {"PlusX", 29.5}}},
        // h = 1: 1 + 10; h = 3: 2 + 20; h = 1.5: 2 + 10.
        {"MiningModel local fields, x = 2", &kMiningLocal, 2.0, {{"prediction", 11.0}}},
        {"MiningModel local fields, x = 6", &kMiningLocal, 6.0, {{"prediction", 22.0}}},
        {"MiningModel local fields, x = 3", &kMiningLocal, 3.0, {{"prediction", 12.0}}},
        // x = 1: _1_0 = 2, _2_0 = 4: 3 + 4 - 2 = 5; x = -3: _1_0 = -2, _2_0 = -4: 3 - 4 + 2 = 1.
        {"RegressionModel local fields, x = 1", &kRegressionLocal, 1.0, {{"prediction", 5.0}}},
        {"RegressionModel local fields, x = -3", &kRegressionLocal, -3.0, {{"prediction", 1.0}}},
    };
}

TEST(ModelScope, ModelFactoryRoad) {
    using namespace AkVelmoraScore_820;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ScoreModel> model;
        try {
            std::istringstream in(*c.document);
            model.reset(ModelFactory::MakeModelFromXML(in, ModelElements(), "UTF-8"));
        } catch (const VlmException& error) {
            FAIL() << error.GetErrorMessage();
        }
        ASSERT_NE(model, nullptr);
        CaseRecord record(1);
        record.Add("x", new NumericValue(c.x));
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        ASSERT_NE(result, nullptr);
        for (const auto& [name, number] : c.expected) {
            if (std::string(name) == "prediction") {
                ASSERT_NE(result->GetPrediction(), nullptr);
                EXPECT_NEAR(result->GetPrediction()->GetDouble(), number, kTolerance);
                continue;
            }
            auto* named = dynamic_cast<ScoreResultField*>(result);
            ASSERT_NE(named, nullptr);
            const ScoreValue* value = named->GetResultValue(name);
            ASSERT_NE(value, nullptr) << name;
            EXPECT_NEAR(value->GetDouble(), number, kTolerance) << name;
        }
        delete result;
    }
}

TEST(ModelScope, FrontEndRoad) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        AkXML_820::AkSettings settings;
        auto computer = Computer(*c.document, settings);
        ASSERT_NE(computer, nullptr);
        ValueRecord out;
        ASSERT_TRUE(computer->Scorable(out).IsOK());
        Block block;
        block.fields = {{"x", true}};
        std::ostringstream x;
        x << c.x;
        ValueRecord in = InputRecord(block, {{x.str()}, {}});
        ASSERT_TRUE(computer->Score(in, out, false).IsOK());
        for (const auto& [name, number] : c.expected) {
            ASSERT_GE(out.IndexOf(name), 0) << name;
            const Value value = out.Get(name);
            ASSERT_NE(value.GetType(), Value::STRING_TYPE) << name;
            EXPECT_NEAR(value.GetReal(), number, kTolerance) << name;
        }
    }
}

}  // namespace model_scope_test
