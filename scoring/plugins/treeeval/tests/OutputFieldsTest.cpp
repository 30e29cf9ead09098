// A tree document's Output fields read through the scoring core's model factory: every record's
// result holds each OutputField's value under its name, the node reached as its entity id,
// expressions over the record, a derived field and the output fields before them, and missing
// values for what a tree cannot answer. Expected values by hand from the document's leaf counts:
// P(yes) = 2/10 in node "L" (x < 5) and 6/8 in node "R".
#include "FactoryFixture.h"

#include "ThrownMessage.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreResultField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace output_fields_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

using TreeOutputFields = FactoryReading;

struct Row {
    double x;
    const char* predicted;
    double pYes;
    double pPredicted;
    const char* node;
    const char* band;  // x * x below 10 or not
};

TEST_F(TreeOutputFields, EveryOutputFieldUnderItsName) {
    std::unique_ptr<SkTreePMMLModel> model = Read(ReadFile(AK_TESTDATA_DIR "/pmml/output_fields_tree.xml"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetResultDictionary(), nullptr);
    EXPECT_EQ(model->GetResultDictionary()->GetVarNames(),
              (std::vector<std::string>{"Predicted_y", "P_yes", "P_predicted", "Node", "Twice_P_yes", "Scaled_x", "Band",
                                        "Yes01", "Affinity", "Decision"}));
    const std::vector<Row> rows = {
        {2.0, "no", 0.2, 0.8, "L", "low"},
        {7.0, "yes", 0.75, 0.75, "R", "high"},
        {3.5, "no", 0.2, 0.8, "L", "high"},   // x * x = 12.25
        {5.0, "yes", 0.75, 0.75, "R", "high"},
        {-1.0, "no", 0.2, 0.8, "L", "low"},
    };
    CaseRecord record;
    record.Add("x", new NumericValue(0.0));
    ScoreResult* result = nullptr;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        record.SetValue("x", row.x);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        const auto* fields = dynamic_cast<const ScoreResultField*>(result);
        ASSERT_NE(fields, nullptr);
        const auto value = [&](const char* name) {
            const ScoreValue* v = fields->GetResultValue(name);
            EXPECT_NE(v, nullptr) << name;
            return v;
        };
        ASSERT_NE(value("Predicted_y"), nullptr);
        EXPECT_EQ(value("Predicted_y")->GetString(), row.predicted);
        EXPECT_NEAR(value("P_yes")->GetDouble(), row.pYes, 1e-15);
        EXPECT_NEAR(value("P_predicted")->GetDouble(), row.pPredicted, 1e-15);
        EXPECT_EQ(value("Node")->GetString(), row.node);
        EXPECT_NEAR(value("Twice_P_yes")->GetDouble(), 2.0 * row.pYes, 1e-15);
        EXPECT_NEAR(value("Scaled_x")->GetDouble(), row.x / 10.0, 1e-15);
        EXPECT_EQ(value("Band")->GetString(), row.band);
        EXPECT_EQ(value("Yes01")->GetDouble(), std::string(row.predicted) == "yes" ? 1.0 : 0.0);
        EXPECT_TRUE(value("Affinity")->IsSystemMissingValue());
        EXPECT_EQ(value("Decision")->GetString(), "");  // a text field's missing value
    }
    delete result;
}

TEST_F(TreeOutputFields, ExpressionsReferToEarlierOutputFieldsOnly) {
    // A transformed value naming an output field declared after it is refused at load, with
    // the name it could not find.
    std::string text = ReadFile(AK_TESTDATA_DIR "/pmml/output_fields_tree.xml");
    const std::string reference = "<FieldRef field=\"P_yes\"/><Constant";
    const size_t at = text.find(reference);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, reference.size(), "<FieldRef field=\"Yes01\"/><Constant");
    std::unique_ptr<SkTreePMMLModel> model;
    const std::string outcome = thrown::Outcome([&] { model = Read(text); });
    EXPECT_EQ(outcome.rfind("E260125(Yes01", 0), 0u) << outcome;
    EXPECT_EQ(model, nullptr);
}

}  // namespace output_fields_test
