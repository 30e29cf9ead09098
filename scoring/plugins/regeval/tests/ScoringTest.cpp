// Scoring of RegressionModel documents built through the factory: predictor contributions,
// category matching, missing and invalid inputs under the missing-value policies, the choice
// of the predicted category, result reuse and record layouts.

#include "ArmedElementVisitCounter.h"
#include "RegEvalDocuments.h"
#include "ThrownMessage.h"

#include "regeval/RegModelClsResult.h"
#include "regeval/RegModelRegResult.h"

#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace scoring_test {

using namespace regevaltest;

constexpr double kSysmis = NumericValue::gSysmisValue;
constexpr long k90027 = ScoreStatus::kNoMissingValueFallback;
constexpr long k90029 = ScoreStatus::kInvalidRecord;

// A regression model y = intercept + the given predictors over x (numeric) and g.
std::string RegressionDocument(const std::string& gField, const std::string& predictors, double intercept = 1.0,
                               const std::string& schemaExtra = "") {
    return Document(Continuous("x") + gField + Continuous("y"), "functionName=\"regression\" targetFieldName=\"y\"",
                    Schema({"x", "g"}, "y", schemaExtra) + "<RegressionTable intercept=\"" + std::to_string(intercept) +
                        "\">" + predictors + "</RegressionTable>");
}

double Predict(ScoreModel& model, const std::vector<Field>& fields, AkScore::AkStatus* status = nullptr) {
    OwnedResult owned;
    auto record = Record(fields);
    const AkScore::AkStatus s = model.GetScore(record.get(), owned.result, false);
    if (status != nullptr) *status = s;
    return owned.result != nullptr && owned.result->GetPrediction() != nullptr ? owned.result->GetPrediction()->GetDouble()
                                                                              : -999.0;
}

TEST(RegScoring, NumericPredictorPowers) {
    struct Case {
        const char* exponentAttribute;
        double x;
        double expected;  // intercept 1 + 0.5 x^n
    };
    const Case cases[] = {
        {"", 2.0, 2.0},                       // absent: 1
        {" exponent=\"3\"", 2.0, 5.0},        // 0.5 * 8
        {" exponent=\"0\"", 7.0, 1.5},        // x^0 = 1: the coefficient
        {" exponent=\"-1\"", 4.0, 1.125},     // 0.5 / 4
        {" exponent=\"-2\"", 2.0, 1.125},     // 0.5 / 4
        {" exponent=\"2\"", -3.0, 5.5},       // 0.5 * 9
    };
    for (const Case& c : cases) {
        auto model = Build(RegressionDocument(Continuous("g"), std::string("<NumericPredictor name=\"x\"") +
                                                                    c.exponentAttribute + " coefficient=\"0.5\"/>"));
        EXPECT_DOUBLE_EQ(Predict(*model, {Num("x", c.x), Num("g", 0.0)}), c.expected) << c.exponentAttribute;
    }
}

TEST(RegScoring, NonFiniteContributionIs90027) {
    auto model = Build(RegressionDocument(Continuous("g"), "<NumericPredictor name=\"x\" exponent=\"-1\" coefficient=\"2\"/>"));
    AkScore::AkStatus status;
    Predict(*model, {Num("x", 0.0), Num("g", 0.0)}, &status);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), k90027);
}

TEST(RegScoring, PredictorTermsMultiplyTheirFields) {
    auto model = Build(RegressionDocument(
        Continuous("g"), "<PredictorTerm coefficient=\"2\"><FieldRef field=\"x\"/><FieldRef field=\"g\"/></PredictorTerm>"
                         "<PredictorTerm coefficient=\"0.25\"><FieldRef field=\"x\"/><FieldRef field=\"x\"/></PredictorTerm>"));
    EXPECT_DOUBLE_EQ(Predict(*model, {Num("x", 3.0), Num("g", -0.5)}), 1.0 - 3.0 + 2.25);
}

// A number matches a category text only when the text is its key: "2" matches 2, "2.0" does
// not, and numbers that share their six-digit text keep distinct categories.
TEST(RegScoring, NumericCategoriesMatchByKey) {
    const std::string numericG = Categorical("g", "double", {"2", "2.5", "1234567", "1000001", "1000002"});
    struct Case {
        const char* category;
        double value;
        bool matches;
    };
    const Case cases[] = {
        {"2", 2.0, true},           {"2", 2.5, false},          {"2.0", 2.0, false},
        {"1234567", 1234567.0, true}, {"1000001", 1000001.0, true}, {"1000001", 1000002.0, false},
        {"1000002", 1000002.0, true},
    };
    for (const Case& c : cases) {
        auto model = Build(RegressionDocument(
            numericG, std::string("<CategoricalPredictor name=\"g\" value=\"") + c.category + "\" coefficient=\"3\"/>"));
        EXPECT_DOUBLE_EQ(Predict(*model, {Num("x", 0.0), Num("g", c.value)}), c.matches ? 4.0 : 1.0)
            << c.category << " vs " << c.value;
    }
}

TEST(RegScoring, StringCategoriesMatchExactly) {
    auto model = Build(RegressionDocument(Categorical("g", "string", {"a", "b"}),
                                          "<CategoricalPredictor name=\"g\" value=\"b\" coefficient=\"3\"/>"));
    EXPECT_DOUBLE_EQ(Predict(*model, {Num("x", 0.0), Text("g", "b")}), 4.0);
    EXPECT_DOUBLE_EQ(Predict(*model, {Num("x", 0.0), Text("g", "a")}), 1.0);
}

TEST(RegScoring, MissingAndInvalidInputs) {
    const std::string g = Categorical("g", "string", {"a", "b"});
    const std::string tables = "<NumericPredictor name=\"x\" coefficient=\"2\"/>"
                               "<CategoricalPredictor name=\"g\" value=\"b\" coefficient=\"3\"/>";
    // 1 + 2 x + 3 [g = b]
    auto model = Build(RegressionDocument(g, tables));
    AkScore::AkStatus status;
    // Default policy 1: a missing number gives a system-missing prediction and 90029.
    EXPECT_EQ(Predict(*model, {Num("x", kSysmis), Text("g", "a")}, &status), kSysmis);
    EXPECT_EQ(status.GetErrorCode(), k90029);
    // A field absent from the record is missing too.
    auto fresh = Build(RegressionDocument(g, tables));
    EXPECT_EQ(Predict(*fresh, {Text("g", "a")}, &status), kSysmis);
    EXPECT_EQ(status.GetErrorCode(), k90029);
    // A category the field does not declare is invalid: 90027, the result left as it was.
    OwnedResult owned;
    auto record = Record({Num("x", 1.0), Text("g", "zzz")});
    status = model->GetScore(record.get(), owned.result, false);
    EXPECT_EQ(status.GetErrorCode(), k90027);
    ASSERT_NE(owned.result, nullptr);
    EXPECT_EQ(owned.result->GetPrediction(), nullptr);

    // Policy 0 through a mining field's replacement value: the replacement is scored.
    auto withReplacement = Build(Document(Continuous("x") + g + Continuous("y"),
                                          "functionName=\"regression\" targetFieldName=\"y\"",
                                          "<MiningSchema><MiningField name=\"x\" missingValueReplacement=\"5\"/>"
                                          "<MiningField name=\"g\"/><MiningField name=\"y\" usageType=\"predicted\"/>"
                                          "</MiningSchema><RegressionTable intercept=\"1\">" +
                                              tables + "</RegressionTable>"));
    EXPECT_EQ(withReplacement->GetMissingValuePolicy(), 0);
    EXPECT_DOUBLE_EQ(Predict(*withReplacement, {Num("x", kSysmis), Text("g", "b")}, &status), 14.0);
    EXPECT_TRUE(status.IsOK());
    // Policy 0 without a replacement for g (absent from this shorter record, read by name):
    // the prediction is missing, 90029.
    EXPECT_EQ(Predict(*withReplacement, {Num("x", 1.0)}, &status), kSysmis);
    EXPECT_EQ(status.GetErrorCode(), k90029);
}

// A classification model over three categories of a string target.
std::string ClassificationDocument(const std::string& method, const std::vector<std::string>& tableCategories,
                                   const std::vector<double>& intercepts,
                                   const std::vector<std::string>& targetCategories = {"a", "b", "c"}) {
    std::string tables;
    for (size_t i = 0; i < tableCategories.size(); ++i) {
        tables += "<RegressionTable intercept=\"" + std::to_string(intercepts[i]) + "\" targetCategory=\"" +
                  tableCategories[i] + "\"><NumericPredictor name=\"x\" coefficient=\"0\"/></RegressionTable>";
    }
    return Document(Continuous("x") + Categorical("t", "string", targetCategories),
                    "functionName=\"classification\" normalizationMethod=\"" + method + "\"",
                    Schema({"x"}, "t") + tables);
}

TEST(RegScoring, ClassificationPredictsTheFirstLargestProbability) {
    // "none": y = (0.4, 0.2, 0.4) for tables (c, a, b): p = (0.4, 0.2, 0.4); the first wins.
    auto model = Build(ClassificationDocument("none", {"c", "a", "b"}, {0.4, 0.2, 9.0}));
    OwnedResult owned;
    auto record = Record({Num("x", 1.0)});
    ASSERT_TRUE(model->GetScore(record.get(), owned.result, false).IsOK());
    auto* cls = dynamic_cast<RegModelClsResult*>(owned.result);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetPrediction()->GetString(), "c");
    EXPECT_NEAR(cls->GetConfidence(), 0.4, 1e-15);
    ASSERT_EQ(cls->GetAllValuePercent().size(), 3U);
    EXPECT_EQ(cls->GetAllValuePercent()[0].first->GetString(), "a");
    EXPECT_NEAR(cls->GetAllValuePercent()[2].second, 0.4, 1e-15);
}

TEST(RegScoring, SimplemaxWithZeroSumIs90027) {
    auto model = Build(ClassificationDocument("simplemax", {"a", "b", "c"}, {-0.5, -0.5, 1.0}));
    OwnedResult owned;
    auto record = Record({Num("x", 1.0)});
    EXPECT_EQ(model->GetScore(record.get(), owned.result, false).GetErrorCode(), k90027);
}

// A table whose category the target lacks: nothing can be predicted, and a reused result keeps
// nothing of the record before.
TEST(RegScoring, TableOutsideTheTargetCategoriesIsRefusedPerRecord) {
    auto good = Build(ClassificationDocument("softmax", {"a", "b", "c"}, {0.1, 0.2, 0.3}));
    auto bad = Build(ClassificationDocument("softmax", {"a", "b", "zz"}, {0.1, 0.2, 0.3}));
    OwnedResult owned;
    auto record = Record({Num("x", 1.0)});
    ASSERT_TRUE(good->GetScore(record.get(), owned.result, false).IsOK());
    // The result is of the other model's target: replaced, and the new one stays empty.
    EXPECT_EQ(bad->GetScore(record.get(), owned.result, false).GetErrorCode(), k90027);
    EXPECT_EQ(owned.result->GetPrediction(), nullptr);
    EXPECT_TRUE(dynamic_cast<ScoreClsResult*>(owned.result)->GetAllValuePercent().empty());
}

// A classification table without "targetCategory" leaves its probability without a category:
// no record is answered, whether or not that table is the most probable, and no other category
// is answered in its place. "none": p = (0.1, 0.7, 0.2) for the tables (a, -, b), the empty
// one the best; then (0.1, 0.2, 0.7), b the best. The check that every table has a category
// of the target answers first (90027), before the best table's category is looked at (90038,
// which a read model therefore cannot reach).
TEST(RegScoring, TableWithoutCategoryAnswersNoRecord) {
    const auto document = [](double middle, double last) {
        std::string text = ClassificationDocument("none", {"a", "EMPTY", "b"}, {0.1, middle, last});
        const std::string empty = " targetCategory=\"EMPTY\"";
        text.erase(text.find(empty), empty.size());
        return text;
    };
    for (const auto& intercepts : {std::make_pair(0.7, 0.2), std::make_pair(0.2, 0.7)}) {
        auto model = Build(document(intercepts.first, intercepts.second));
        ASSERT_NE(model, nullptr);
        OwnedResult owned;
        auto record = Record({Num("x", 1.0)});
        const AkScore::AkStatus status = model->GetScore(record.get(), owned.result, false);
        EXPECT_EQ(status.GetErrorCode(), k90027) << intercepts.first;
        ASSERT_NE(owned.result, nullptr);
        EXPECT_EQ(owned.result->GetPrediction(), nullptr) << intercepts.first;
    }
}

TEST(RegScoring, PredictionOnlyGivesNoPairs) {
    auto model = Build(ClassificationDocument("softmax", {"a", "b", "c"}, {0.1, 0.2, 0.3}));
    model->SetPredictionOnly(true);
    OwnedResult owned;
    auto record = Record({Num("x", 1.0)});
    ASSERT_TRUE(model->GetScore(record.get(), owned.result, false).IsOK());
    EXPECT_EQ(owned.result->GetPrediction()->GetString(), "c");
    EXPECT_TRUE(dynamic_cast<ScoreClsResult*>(owned.result)->GetAllValuePercent().empty());
    EXPECT_EQ(owned.result->GetConfidence(), -1.0);
}

// Scoring into the same result again updates it in place; a reused result without a
// prediction gets one; a result of another kind is replaced.
TEST(RegScoring, ResultsAreReusedAndRepaired) {
    auto model = Build(
        Document(Continuous("x") + Categorical("t", "string", {"a", "b"}),
                 "functionName=\"classification\" normalizationMethod=\"logit\"",
                 Schema({"x"}, "t") +
                     "<RegressionTable intercept=\"0\" targetCategory=\"a\"><NumericPredictor name=\"x\" coefficient=\"1\"/>"
                     "</RegressionTable><RegressionTable intercept=\"0\" targetCategory=\"b\"/>"));
    OwnedResult owned;
    auto first = Record({Num("x", 2.0)});
    ASSERT_TRUE(model->GetScore(first.get(), owned.result, false).IsOK());
    ScoreResult* kept = owned.result;
    const ScoreValue* prediction = kept->GetPrediction();
    EXPECT_EQ(prediction->GetString(), "a");
    auto second = Record({Num("x", -2.0)});
    ASSERT_TRUE(model->GetScore(second.get(), owned.result, false).IsOK());
    EXPECT_EQ(owned.result, kept);
    EXPECT_EQ(owned.result->GetPrediction(), prediction);
    EXPECT_EQ(prediction->GetString(), "b");
    EXPECT_NEAR(owned.result->GetConfidence(), 1.0 / (1.0 + std::exp(-2.0)), 1e-15);

    owned.result->SetPrediction(nullptr);
    ASSERT_TRUE(model->GetScore(first.get(), owned.result, false).IsOK());
    ASSERT_NE(owned.result->GetPrediction(), nullptr);
    EXPECT_EQ(owned.result->GetPrediction()->GetString(), "a");

    delete owned.result;
    owned.result = new RegModelRegResult(model->GetTargetVar());
    ASSERT_TRUE(model->GetScore(first.get(), owned.result, false).IsOK());
    EXPECT_EQ(owned.result->GetScoreResultType(), ScoreResult::RT_REG_MODEL_CLS);
}

// Later records are read at the positions of the first; a shorter record by name.
TEST(RegScoring, RecordLayoutOfTheFirstRecord) {
    auto model = Build(RegressionDocument(Continuous("g"), "<NumericPredictor name=\"x\" coefficient=\"1\"/>"
                                                           "<NumericPredictor name=\"g\" coefficient=\"10\"/>"));
    EXPECT_DOUBLE_EQ(Predict(*model, {Num("other", 7.0), Num("x", 1.0), Num("g", 2.0)}), 22.0);
    EXPECT_DOUBLE_EQ(Predict(*model, {Num("other", 7.0), Num("x", 3.0), Num("g", 4.0)}), 44.0);
    EXPECT_DOUBLE_EQ(Predict(*model, {Num("g", 0.5), Num("x", 2.0)}), 8.0);
}

TEST(RegScoring, DerivedPredictors) {
    const std::string derived = "<TransformationDictionary><DerivedField name=\"x2\" optype=\"continuous\" "
                                "dataType=\"double\"><Apply function=\"*\"><FieldRef field=\"x\"/><Constant>2</Constant>"
                                "</Apply></DerivedField></TransformationDictionary>\n";
    const std::string tables = "<RegressionTable intercept=\"1\"><NumericPredictor name=\"x2\" coefficient=\"3\"/>"
                               "</RegressionTable>";
    auto model = Build(Document(Continuous("x") + Continuous("y"), "functionName=\"regression\" targetFieldName=\"y\"",
                                Schema({"x"}, "y") + tables, "4.1", derived));
    EXPECT_DOUBLE_EQ(Predict(*model, {Num("x", 2.0)}), 13.0);
    EXPECT_DOUBLE_EQ(Predict(*model, {Num("x", -1.0)}), -5.0);
    // Before PMML 3 there are no derived fields: the predictor names a field no dictionary has.
    EXPECT_EQ(thrown::Outcome([&] {
                  Build(Document(Continuous("x") + Continuous("y"), "functionName=\"regression\" targetFieldName=\"y\"",
                                 Schema({"x"}, "y") + tables, "2.1", derived));
              }),
              "E260125(x2;DataDictionary;TransformationDictionary)");
}

// A table of n terms x·g with the coefficients 1, 2, ..., n.
std::string ManyTerms(int n) {
    std::string terms;
    for (int k = 1; k <= n; ++k) {
        terms += "<PredictorTerm coefficient=\"" + std::to_string(k) + "\"><FieldRef field=\"x\"/><FieldRef field=\"g\"/>"
                 "</PredictorTerm>";
    }
    return RegressionDocument(Continuous("g"), terms);
}

// Every term of a long table is read (the prediction sums them all: 1 + x·g·n(n+1)/2), and four
// times the terms make about four times the element visits; reading the table's list of terms by
// index, its length and its item again for each term (a walk of the table each time), made it
// sixteen.
TEST(RegScoring, ATableOfManyTermsIsWalkedOnce) {
    const std::string small = ManyTerms(1000);
    const std::string large = ManyTerms(4000);
    auto model = Build(large);
    ASSERT_NE(model, nullptr);
    EXPECT_DOUBLE_EQ(Predict(*model, {Num("x", 0.5), Num("g", 0.25)}), 1.0 + 0.125 * 4000.0 * 4001.0 / 2.0);
    model.reset();
    const long long a = ElementVisitCounting::VisitsOf([&] { Build(small); });
    const long long b = ElementVisitCounting::VisitsOf([&] { Build(large); });
    ASSERT_GT(a, 0) << "the test binary does not count the XML library's element visits";
    EXPECT_LE(b, 5 * a) << a << " visits for 1,000 terms, " << b << " for 4,000";
}

}  // namespace scoring_test
