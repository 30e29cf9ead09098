// A naive Bayes document's Output element read through the plug-in: every result holds the
// document's Output fields under their names. Expected values by hand from the small document:
// priors (4 + 1) / (10 + 2) = 5/12 and 7/12; p(u|a) = 4/6, p(u|b) = 2/8, p(v|a) = 2/6,
// p(v|b) = 6/8.
#include "NbTestSupport.h"

#include "pmmlcore/ScoreResultField.h"

#include <string>
#include <vector>

namespace output_fields_test {

using namespace nbtest;

using NbOutputFields = NbPluginTest;

SmallDocument WithOutput() {
    SmallDocument doc;
    doc.miningSchema +=
        "<Output><OutputField name=\"Predicted\" feature=\"predictedValue\" dataType=\"string\"/>"
        "<OutputField name=\"P_a\" feature=\"probability\" value=\"a\"/>"
        "<OutputField name=\"P_b\" feature=\"probability\" value=\"b\"/>"
        "<OutputField name=\"Odds_a\" feature=\"transformedValue\" dataType=\"double\"><Apply function=\"/\">"
        "<FieldRef field=\"P_a\"/><FieldRef field=\"P_b\"/></Apply></OutputField>"
        "<OutputField name=\"Entity\" feature=\"entityId\"/></Output>";
    return doc;
}

TEST_F(NbOutputFields, FieldsUnderTheirNames) {
    std::unique_ptr<NaiveBayesModel> model = Build<NaiveBayesModel>(WithOutput().Text());
    ASSERT_TRUE(model);
    ASSERT_NE(model->GetResultDictionary(), nullptr);
    EXPECT_EQ(model->GetResultDictionary()->GetVarNames(),
              (std::vector<std::string>{"Predicted", "P_a", "P_b", "Odds_a", "Entity"}));
    // Priors 4/10 and 6/10; p(u|a) = 3/4, p(u|b) = 1/6, p(v|a) = 1/4, p(v|b) = 5/6.
    const double ua = 4.0 / 10 * 3 / 4, ub = 6.0 / 10 * 1 / 6;
    const double va = 4.0 / 10 * 1 / 4, vb = 6.0 / 10 * 5 / 6;
    struct Case {
        const char* c;  // "" leaves c out: the priors answer
        const char* predicted;
        double pa;
    };
    const Case cases[] = {{"u", "a", ua / (ua + ub)}, {"v", "b", va / (va + vb)}, {"", "b", 4.0 / 10}};
    ScoreResult* result = nullptr;  // reused from record to record
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        auto record = *c.c != '\0' ? Record({{"c", c.c}, {"x", "#1"}}) : Record({{"x", "#1"}});
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        const auto* fields = dynamic_cast<const ScoreResultField*>(result);
        ASSERT_NE(fields, nullptr);
        for (const char* name : {"Predicted", "P_a", "P_b", "Odds_a", "Entity"})
            ASSERT_NE(fields->GetResultValue(name), nullptr) << name;
        EXPECT_EQ(fields->GetResultValue("Predicted")->GetString(), c.predicted);
        EXPECT_NEAR(fields->GetResultValue("P_a")->GetDouble(), c.pa, 1e-14);
        EXPECT_NEAR(fields->GetResultValue("P_b")->GetDouble(), 1.0 - c.pa, 1e-14);
        EXPECT_NEAR(fields->GetResultValue("Odds_a")->GetDouble(), c.pa / (1.0 - c.pa), 1e-13);
        // A naive Bayes model names no entity.
        EXPECT_EQ(fields->GetResultValue("Entity")->GetString(), "");
    }
    delete result;
}

}  // namespace output_fields_test
