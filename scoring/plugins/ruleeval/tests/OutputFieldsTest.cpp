// A rule set's Output element read through the scoring core's model factory: every result holds
// the document's Output fields under their names, the fired rules' ids as ranked entity ids and
// their weights as affinities. Expected values by hand from the three rules: A (x > 1, weight
// 2, "yes"), B (x > 0, weight 5, "no"), C (x > 2, weight 3, "yes").
#include "RuleFixture.h"

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreResultField.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace output_fields_test {

using namespace AkVelmoraScore_820;

std::string Document(const std::string& criterion) {
    return std::string("<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\"><DataDictionary>"
                       "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
                       "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"><Value value=\"yes\"/><Value value=\"no\"/></DataField>"
                       "</DataDictionary><RuleSetModel functionName=\"classification\">"
                       "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"T\" usageType=\"predicted\"/></MiningSchema>"
                       "<Output><OutputField name=\"Predicted\" feature=\"predictedValue\" dataType=\"string\"/>"
                       "<OutputField name=\"Rule_1\" feature=\"entityId\"/>"
                       "<OutputField name=\"Rule_2\" feature=\"entityId\" rank=\"2\"/>"
                       "<OutputField name=\"Rule_3\" feature=\"entityId\" rank=\"3\"/>"
                       "<OutputField name=\"Weight_1\" feature=\"affinity\"/>"
                       "<OutputField name=\"Weight_2\" feature=\"affinity\" rank=\"2\"/>"
                       "</Output><RuleSet defaultScore=\"yes\" defaultConfidence=\"0.1\">"
                       "<RuleSelectionMethod criterion=\"") +
           criterion +
           "\"/>"
           "<SimpleRule id=\"A\" score=\"yes\" confidence=\"0.8\" weight=\"2\"><SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"1\"/></SimpleRule>"
           "<SimpleRule id=\"B\" score=\"no\" confidence=\"0.6\" weight=\"5\"><SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"0\"/></SimpleRule>"
           "<SimpleRule id=\"C\" score=\"yes\" confidence=\"0.7\" weight=\"3\"><SimplePredicate field=\"x\" operator=\"greaterThan\" value=\"2\"/></SimpleRule>"
           "</RuleSet></RuleSetModel></PMML>";
}

class RuleOutputFields : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

constexpr double kSysmis = -1.7976931348623157e308;

struct Case {
    const char* criterion;
    double x;
    const char* predicted;
    std::vector<std::string> ids;  // ranks 1..3, "" where no rule
    double weight1;
    double weight2;
};

const Case kCases[] = {
    // weightedMax: every fired rule, the larger weight first.
    {"weightedMax", 3.0, "no", {"B", "C", "A"}, 5.0, 3.0},
    {"weightedMax", 1.5, "no", {"B", "A", ""}, 5.0, 2.0},
    {"weightedMax", 0.5, "no", {"B", "", ""}, 5.0, kSysmis},
    // No rule fires: the default category, no entity.
    {"weightedMax", -1.0, "yes", {"", "", ""}, kSysmis, kSysmis},
    // weightedSum: no reaches 5 (B) before yes does (A 2, then C 3): a tie keeps the category
    // that got there first.
    {"weightedSum", 3.0, "no", {"B", "C", "A"}, 5.0, 3.0},
    // firstHit: evaluation stops at the first rule that fires.
    {"firstHit", 3.0, "yes", {"A", "", ""}, 2.0, kSysmis},
    {"firstHit", 0.5, "no", {"B", "", ""}, 5.0, kSysmis},
};

TEST_F(RuleOutputFields, FiredRulesRankedAsEntities) {
    for (const char* criterion : {"weightedMax", "weightedSum", "firstHit"}) {
        std::istringstream in(Document(criterion));
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"RuleSetModel"}, "UTF-8"));
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetResultDictionary(), nullptr);
        EXPECT_EQ(model->GetResultDictionary()->GetVarNames(),
                  (std::vector<std::string>{"Predicted", "Rule_1", "Rule_2", "Rule_3", "Weight_1", "Weight_2"}));
        CaseRecord record;
        record.Add("x", new NumericValue(0.0));
        ScoreResult* result = nullptr;  // reused from record to record
        for (const Case& c : kCases) {
            if (std::string(c.criterion) != criterion) continue;
            SCOPED_TRACE(std::string(criterion) + " x=" + std::to_string(c.x));
            record.SetValue("x", c.x);
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
            const auto* fields = dynamic_cast<const ScoreResultField*>(result);
            ASSERT_NE(fields, nullptr);
            const char* const names[] = {"Rule_1", "Rule_2", "Rule_3"};
            for (size_t r = 0; r < 3; ++r) {
                const ScoreValue* id = fields->GetResultValue(names[r]);
                ASSERT_NE(id, nullptr) << names[r];
                EXPECT_EQ(id->GetString(), c.ids[r]) << names[r];
            }
            ASSERT_NE(fields->GetResultValue("Predicted"), nullptr);
            EXPECT_EQ(fields->GetResultValue("Predicted")->GetString(), c.predicted);
            ASSERT_NE(fields->GetResultValue("Weight_1"), nullptr);
            ASSERT_NE(fields->GetResultValue("Weight_2"), nullptr);
            EXPECT_EQ(fields->GetResultValue("Weight_1")->GetDouble(), c.weight1);
            EXPECT_EQ(fields->GetResultValue("Weight_2")->GetDouble(), c.weight2);
        }
        delete result;
    }
}

}  // namespace output_fields_test
