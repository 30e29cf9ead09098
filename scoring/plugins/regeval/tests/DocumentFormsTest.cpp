// Document forms other writers use: a classification target declared without a Value list (its
// categories named by the tables only), mining fields of a later PMML version, refused with a
// message that names the version, and Output fields, whose values the result holds under their
// names.

#include "RegEvalDocuments.h"
#include "ScopedLocale.h"
#include "ThrownMessage.h"

#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreResultField.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace document_forms_test {

using namespace regevaltest;

// Phi(0.5) and Phi(-0.9), the standard normal distribution function (R: pnorm).
constexpr double kPhiHalf = 0.69146246127401310;
constexpr double kPhiMinus09 = 0.18406012534675947;
// The probit mean goes through the suite's normal distribution function.
constexpr double kProbitTolerance = 1e-14;

std::string ProbitDocument(const std::string& targetField, const std::string& version = "4.1",
                           const std::string& usage = "predicted", const std::string& output = "") {
    return Document(Continuous("x") + targetField, "functionName=\"classification\" normalizationMethod=\"probit\"",
                    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"Adjusted\" usageType=\"" + usage +
                        "\"/></MiningSchema>" + output +
                        "<RegressionTable intercept=\"-0.2\" targetCategory=\"1\">"
                        "<NumericPredictor name=\"x\" coefficient=\"0.7\"/></RegressionTable>"
                        "<RegressionTable intercept=\"0\" targetCategory=\"0\"/>",
                    version);
}

// The target field as a writer that lists no categories declares it.
const std::string kTargetWithoutValues = "<DataField name=\"Adjusted\" optype=\"categorical\" dataType=\"integer\"/>\n";

TEST(RegDocumentForms, TargetWithoutValueListTakesTheTablesCategories) {
    std::unique_ptr<ScoreModel> model;
    ASSERT_EQ(thrown::Outcome([&] { model = Build(ProbitDocument(kTargetWithoutValues)); }), "ok");
    ASSERT_NE(model, nullptr);
    OwnedResult owned;
    struct Case {
        double x;
        double probabilityOne;
        double predicted;
    };
    // eta = -0.2 + 0.7 x: 0.5 at x = 1, -0.9 at x = -1.
    for (const Case& c : {Case{1.0, kPhiHalf, 1.0}, Case{-1.0, kPhiMinus09, 0.0}}) {
        SCOPED_TRACE(c.x);
        auto record = Record({Num("x", c.x)});
        ASSERT_TRUE(model->GetScore(record.get(), owned.result, false).IsOK());
        auto* cls = dynamic_cast<ScoreClsResult*>(owned.result);
        ASSERT_NE(cls, nullptr);
        ASSERT_NE(cls->GetPrediction(), nullptr);
        EXPECT_EQ(cls->GetPrediction()->GetDouble(), c.predicted);
        ASSERT_EQ(cls->GetAllValuePercent().size(), 2U);
        for (const auto& pair : cls->GetAllValuePercent()) {
            const double expected = pair.first->GetDouble() == 1.0 ? c.probabilityOne : 1.0 - c.probabilityOne;
            EXPECT_NEAR(pair.second, expected, kProbitTolerance) << pair.first->GetDouble();
        }
    }
}

TEST(RegDocumentForms, RefusalsNameTheRealReason) {
    struct Case {
        const char* label;
        std::string document;
        const char* outcome;
    };
    const Case cases[] = {
        // A usage type that PMML 4.1 does not have: the document is of a later version.
        {"4.3 target usage", ProbitDocument(kTargetWithoutValues, "4.3", "target"), "E260303(4.3;version)"},
        {"4.1 target usage", ProbitDocument(kTargetWithoutValues, "4.1", "target"), "E260303(target;usageType)"},
        // A later version written with the vocabulary of 4.1 is read.
        {"4.3, 4.1 vocabulary", ProbitDocument(kTargetWithoutValues, "4.3"), "ok"},
        // A category text the target's type cannot hold, and a target no table names.
        {"category not an integer",
         Document(Continuous("x") + kTargetWithoutValues, "functionName=\"classification\"",
                  Schema({"x"}, "Adjusted") + "<RegressionTable intercept=\"0\" targetCategory=\"yes\"/>"
                                              "<RegressionTable intercept=\"0\" targetCategory=\"0\"/>"),
         "E260151(yes;double)"},
        {"no table names a category",
         Document(Continuous("x") + kTargetWithoutValues, "functionName=\"classification\" targetFieldName=\"Adjusted\"",
                  Schema({"x"}, "Adjusted") + "<RegressionTable intercept=\"0\"/><RegressionTable intercept=\"1\"/>"),
         "E260226(Adjusted)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thrown::Outcome([&] { Build(c.document); }), c.outcome) << c.label;
    }
}

// The Output element as R's exporters write it, and a field of a feature a regression model has
// no value for (held as a missing value: an entity id is a text, so the empty text).
const std::string kOutput =
    "<Output><OutputField name=\"Predicted_Adjusted\" feature=\"predictedValue\"/>"
    "<OutputField name=\"Probability_1\" optype=\"continuous\" dataType=\"double\" feature=\"probability\" value=\"1\"/>"
    "<OutputField name=\"Probability_0\" optype=\"continuous\" dataType=\"double\" feature=\"probability\" value=\"0\"/>"
    "<OutputField name=\"Confidence\" feature=\"probability\"/>"
    "<OutputField name=\"Label\" feature=\"predictedDisplayValue\"/>"
    "<OutputField name=\"Node\" feature=\"entityId\"/></Output>";

TEST(RegDocumentForms, OutputFieldsAreHeldUnderTheirNames) {
    std::unique_ptr<ScoreModel> model;
    ASSERT_EQ(thrown::Outcome([&] { model = Build(ProbitDocument(kTargetWithoutValues, "4.1", "predicted", kOutput)); }),
              "ok");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetResultDictionary(), nullptr);
    EXPECT_EQ(model->GetResultDictionary()->GetVarNames(),
              (std::vector<std::string>{"Predicted_Adjusted", "Probability_1", "Probability_0", "Confidence", "Label",
                                        "Node"}));
    OwnedResult owned;
    // eta = -0.2 + 0.7 x: 0.5 at x = 1, -0.9 at x = -1; the result is reused for the second.
    for (const auto& [x, p1] : {std::pair<double, double>{1.0, kPhiHalf}, {-1.0, kPhiMinus09}}) {
        SCOPED_TRACE(x);
        auto record = Record({Num("x", x)});
        ASSERT_TRUE(model->GetScore(record.get(), owned.result, false).IsOK());
        const auto* fields = dynamic_cast<const ScoreResultField*>(owned.result);
        ASSERT_NE(fields, nullptr);
        const double predicted = p1 >= 0.5 ? 1.0 : 0.0;
        ASSERT_NE(fields->GetResultValue("Predicted_Adjusted"), nullptr);
        EXPECT_EQ(fields->GetResultValue("Predicted_Adjusted")->GetDouble(), predicted);
        ASSERT_NE(fields->GetResultValue("Probability_1"), nullptr);
        EXPECT_NEAR(fields->GetResultValue("Probability_1")->GetDouble(), p1, kProbitTolerance);
        ASSERT_NE(fields->GetResultValue("Probability_0"), nullptr);
        EXPECT_NEAR(fields->GetResultValue("Probability_0")->GetDouble(), 1.0 - p1, kProbitTolerance);
        ASSERT_NE(fields->GetResultValue("Confidence"), nullptr);
        EXPECT_NEAR(fields->GetResultValue("Confidence")->GetDouble(), std::max(p1, 1.0 - p1), kProbitTolerance);
        ASSERT_NE(fields->GetResultValue("Label"), nullptr);
        EXPECT_EQ(fields->GetResultValue("Label")->GetString(), predicted == 1.0 ? "1" : "0");
        ASSERT_NE(fields->GetResultValue("Node"), nullptr);
        EXPECT_EQ(fields->GetResultValue("Node")->GetString(), "");  // an id: a text field
    }
}

// A caller may replace the result's named values between records: the Output fields are then
// written by name again (a value of another kind left as it is, as the setters leave it), and in
// place into the new values on the records after.
TEST(RegDocumentForms, OutputFieldsFollowNamedValuesTheCallerReplaced) {
    std::unique_ptr<ScoreModel> model;
    ASSERT_EQ(thrown::Outcome([&] { model = Build(ProbitDocument(kTargetWithoutValues, "4.1", "predicted", kOutput)); }),
              "ok");
    ASSERT_NE(model, nullptr);
    OwnedResult owned;
    auto first = Record({Num("x", 1.0)});
    ASSERT_TRUE(model->GetScore(first.get(), owned.result, false).IsOK());
    auto* fields = dynamic_cast<ScoreResultField*>(owned.result);
    ASSERT_NE(fields, nullptr);
    EXPECT_NEAR(fields->GetResultValue("Probability_0")->GetDouble(), 1.0 - kPhiHalf, kProbitTolerance);

    // The caller keeps one name only, now holding a text; every value held before is deleted.
    const StringValue text("kept");
    fields->SetMapResultValue(ScoreResultField::ValueMap{{"Probability_1", const_cast<StringValue*>(&text)}});
    auto second = Record({Num("x", -1.0)});
    ASSERT_TRUE(model->GetScore(second.get(), owned.result, false).IsOK());
    ASSERT_EQ(fields->GetResultSize(), 6);
    EXPECT_EQ(fields->GetResultValue("Probability_1")->GetString(), "kept");
    EXPECT_NEAR(fields->GetResultValue("Probability_0")->GetDouble(), 1.0 - kPhiMinus09, kProbitTolerance);
    EXPECT_EQ(fields->GetResultValue("Label")->GetString(), "0");
    const ScoreValue* held = fields->GetResultValue("Probability_0");

    ASSERT_TRUE(model->GetScore(first.get(), owned.result, false).IsOK());
    EXPECT_EQ(fields->GetResultValue("Probability_0"), held);
    EXPECT_NEAR(fields->GetResultValue("Probability_0")->GetDouble(), 1.0 - kPhiHalf, kProbitTolerance);
    EXPECT_EQ(fields->GetResultValue("Probability_1")->GetString(), "kept");
    EXPECT_EQ(fields->GetResultValue("Label")->GetString(), "1");
    EXPECT_EQ(fields->GetResultValue("Predicted_Adjusted")->GetDouble(), 1.0);
}

// The categories of a numeric target with fractions, named by the Output fields' values: the
// values are read as numbers in the classic locale whatever locale the host runs in.
TEST(RegDocumentForms, OutputFieldValuesWithFractionsNameTheirCategoriesInEveryLocale) {
    const std::string target =
        "<DataField name=\"Adjusted\" optype=\"categorical\" dataType=\"double\">"
        "<Value value=\"0.5\"/><Value value=\"1.5\"/></DataField>\n";
    const std::string output =
        "<Output><OutputField name=\"P_high\" optype=\"continuous\" dataType=\"double\" feature=\"probability\" "
        "value=\"1.5\"/>"
        "<OutputField name=\"P_low\" optype=\"continuous\" dataType=\"double\" feature=\"probability\" "
        "value=\"0.50\"/></Output>";
    const std::string document =
        Document(Continuous("x") + target, "functionName=\"classification\" normalizationMethod=\"probit\"",
                 "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"Adjusted\" usageType=\"predicted\"/>"
                 "</MiningSchema>" +
                     output +
                     "<RegressionTable intercept=\"-0.2\" targetCategory=\"1.5\">"
                     "<NumericPredictor name=\"x\" coefficient=\"0.7\"/></RegressionTable>"
                     "<RegressionTable intercept=\"0\" targetCategory=\"0.5\"/>");
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        xmltest::ScopedProcessLocale scoped(locale);
        if (!scoped.ok()) GTEST_SKIP() << locale << " is not installed (scripts/setup-deps.sh makes it)";
        std::unique_ptr<ScoreModel> model;
        ASSERT_EQ(thrown::Outcome([&] { model = Build(document); }), "ok");
        ASSERT_NE(model, nullptr);
        OwnedResult owned;
        // eta = -0.2 + 0.7 x = 0.5 at x = 1: P(1.5) = Phi(0.5).
        auto record = Record({Num("x", 1.0)});
        ASSERT_TRUE(model->GetScore(record.get(), owned.result, false).IsOK());
        const auto* fields = dynamic_cast<const ScoreResultField*>(owned.result);
        ASSERT_NE(fields, nullptr);
        ASSERT_NE(fields->GetResultValue("P_high"), nullptr);
        EXPECT_NEAR(fields->GetResultValue("P_high")->GetDouble(), kPhiHalf, kProbitTolerance);
        ASSERT_NE(fields->GetResultValue("P_low"), nullptr);
        EXPECT_NEAR(fields->GetResultValue("P_low")->GetDouble(), 1.0 - kPhiHalf, kProbitTolerance);
    }
}

}  // namespace document_forms_test
