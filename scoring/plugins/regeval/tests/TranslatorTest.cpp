// Reading RegressionModel documents: the refusals with their messages, the combination table of
// function, target and method, the target checks, mining-field replacements and the categories
// that predictors add to a field declared without any.

#include "RegEvalDocuments.h"
#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include "regeval/RegModel.h"
#include "regeval/RegModelTranslator.h"

#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VersionInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace translator_test {

using namespace regevaltest;

// One dictionary serves most tests. x is the usual predictor and y the numeric target, while c3,
// c2 and o3 are string targets with three unordered, two unordered and three ordered categories.
// The category counts decide which table counts the Combinations rows may use, so adding or
// removing a value here changes what those rows mean.
const std::string kFields = Continuous("x") + Continuous("y") + Categorical("c3", "string", {"a", "b", "c"}) +
                            Categorical("c2", "string", {"a", "b"}) +
                            Categorical("o3", "string", {"lo", "mid", "hi"}, "ordinal");

// Builds n identical equations, 0.5 + 1 * x, that differ only in targetCategory. The index i % 3
// cycles through a, b, c, so Tables(3) covers the categories of c3 once each and a fourth table
// would repeat a. The attribute is written for regression targets too.
std::string Tables(int n) {
    std::string text;
    const char* categories[] = {"a", "b", "c", "lo", "mid", "hi"};
    for (int i = 0; i < n; ++i) {
        text += std::string("<RegressionTable intercept=\"0.5\" targetCategory=\"") + categories[i % 3] +
                "\"><NumericPredictor name=\"x\" coefficient=\"1\"/></RegressionTable>";
    }
    return text;
}

// Reduces one build to a comparable string: "ok" when Build returns, otherwise the error code with
// its parameters, such as E260221(RegressionModel). Build has to run inside the lambda so that its
// exception is caught and turned into text.
std::string Outcome(const std::string& attributes, const std::string& content, const std::string& fields = kFields) {
    return thrown::Outcome([&] { Build(Document(fields, attributes, content)); });
}

// function, target, method and table count: accepted or 260221; a normalisation of two tables
// over three tables of a three-category target is refused naming both (260246).
TEST(RegTranslator, Combinations) {
    struct Case {
        const char* function;
        const char* target;
        const char* method;
        int tables;
        bool accepted;
    };
    // Neighbouring rows differ in few values, so each shows which one decides. For example,
    // softmax with three tables is accepted for the unordered c3 but refused for the ordered o3
    // and for the two-category c2, and "none" is accepted for y with one table but refused with
    // two.
    const Case cases[] = {
        {"regression", "y", "", 1, true},          {"regression", "y", "exp", 1, true},
        {"regression", "y", "cauchit", 1, true},   {"regression", "y", "simplemax", 1, false},
        {"regression", "y", "none", 2, false},     {"classification", "c3", "softmax", 3, true},
        {"classification", "c3", "logit", 3, false}, {"classification", "c3", "simplemax", 3, true},
        {"classification", "c2", "probit", 2, true}, {"classification", "c2", "softmax", 3, false},
        {"classification", "c3", "exp", 2, false}, {"classification", "o3", "loglog", 3, true},
        {"classification", "o3", "softmax", 3, false}, {"classification", "o3", "none", 1, true},
        {"classification", "y", "none", 2, false}, {"clustering", "y", "none", 1, false},
    };
    for (const Case& c : cases) {
        // The normalizationMethod attribute is written even when the method is "", so the first
        // row covers an empty attribute, not an absent one.
        const std::string attributes = std::string("functionName=\"") + c.function + "\" normalizationMethod=\"" +
                                       c.method + "\" targetFieldName=\"" + c.target + "\"";
        const std::string outcome = Outcome(attributes, Schema({"x"}, c.target) + Tables(c.tables));
        // Picks the row with its own message by target and method alone. Only c3 with logit
        // matches; c3 with exp keeps the general refusal. The 3 in the expected text is fixed, so
        // another c3 and logit row with a different table count would need its own text.
        const bool twoTableMethodOverThree = std::string(c.target) == "c3" && std::string(c.method) == "logit";
        const std::string refusal = twoTableMethodOverThree
                                        ? "E260246(logit;normalizationMethod;3;RegressionTable;RegressionModel)"
                                        : "E260221(RegressionModel)";
        // The streamed values identify the failing row, because every pass of the loop reports the
        // same source line.
        EXPECT_EQ(outcome, c.accepted ? "ok" : refusal)
            << c.function << " " << c.target << " " << c.method << " " << c.tables;
    }
}

TEST(RegTranslator, Refusals) {
    const std::string schema = Schema({"x"}, "y");
    const std::string regression = "functionName=\"regression\" targetFieldName=\"y\"";
    struct Case {
        const char* what;
        std::string attributes;
        std::string content;
        const char* expected;
    };
    // Each refusal row changes one part of an otherwise loadable document. The isScorable="true"
    // row is the control: it loads, so the FALSE row beside it is refused for the attribute's
    // value and not for its presence. Expected texts hold the code, then the parameters in message
    // order joined by semicolons; with no target at all the parameter is empty, hence E260226().
    const Case cases[] = {
        {"no functionName", "targetFieldName=\"y\"", schema + Tables(1), "E260120(functionName;RegressionModel)"},
        {"isScorable FALSE", regression + " isScorable=\"FALSE\"", schema + Tables(1), "E260281(isScorable;PMML)"},
        {"isScorable true", regression + " isScorable=\"true\"", schema + Tables(1), "ok"},
        {"target not in the dictionary", "functionName=\"regression\" targetFieldName=\"zz\"",
         "<MiningSchema><MiningField name=\"x\"/></MiningSchema>" + Tables(1), "E260226(zz)"},
        {"no target at all", "functionName=\"regression\"", "<MiningSchema><MiningField name=\"x\"/></MiningSchema>" + Tables(1),
         "E260226()"},
        {"two targets", "functionName=\"regression\" targetFieldName=\"x\"", schema + Tables(1), "E260226(x)"},
        {"intercept not a number", regression, schema + "<RegressionTable intercept=\"abc\"/>", "E260151(abc;double)"},
        {"no intercept", regression, schema + "<RegressionTable/>", "E260120(intercept;RegressionTable)"},
        {"no coefficient", regression,
         schema + "<RegressionTable intercept=\"1\"><NumericPredictor name=\"x\"/></RegressionTable>",
         "E260120(coefficient;NumericPredictor)"},
        {"exponent not an integer", regression,
         schema + "<RegressionTable intercept=\"1\"><NumericPredictor name=\"x\" exponent=\"two\" coefficient=\"1\"/>"
                  "</RegressionTable>",
         "E260151(two;integer)"},
        {"FieldRef without field", regression,
         schema + "<RegressionTable intercept=\"1\"><PredictorTerm coefficient=\"1\"><FieldRef/></PredictorTerm>"
                  "</RegressionTable>",
         "E260120(field;FieldRef)"},
        {"unknown predictor", regression,
         schema + "<RegressionTable intercept=\"1\"><NumericPredictor name=\"nowhere\" coefficient=\"1\"/></RegressionTable>",
         "E260125(nowhere;DataDictionary;TransformationDictionary)"},
        {"unreadable replacement", regression,
         "<MiningSchema><MiningField name=\"x\" missingValueReplacement=\"abc\"/><MiningField name=\"y\" "
         "usageType=\"predicted\"/></MiningSchema>" + Tables(1),
         "E260151(abc;double)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Outcome(c.attributes, c.content), c.expected) << c.what;
    // A document without the model element (the factory itself refuses it before the plug-in
    // is asked; the translator's own check is seen directly).
    ParsedDocument document("<PMML version=\"4.1\"><DataDictionary/></PMML>");
    // Calling the translator directly bypasses the factory. The lambda deletes whatever
    // ParseFromTree returns, so a model would not leak if the expected exception failed to come.
    RegModelTranslator translator;
    EXPECT_EQ(thrown::Outcome([&] { delete translator.ParseFromTree(document.Get(), "UTF-8"); }),
              "E260114(RegressionModel)");
    // A null document is answered with a null model, not an exception, unlike a document that
    // lacks the model element. The cast gives the null pointer the document type.
    EXPECT_EQ(translator.ParseFromTree(static_cast<XERCES_CPP_NAMESPACE::DOMDocument*>(nullptr), "UTF-8"), nullptr);
}

TEST(RegTranslator, ModelAttributesAndRoles) {
    // No targetFieldName is given here, so the predicted mining field has to supply the target. z
    // is supplementary, which lets the role queries below tell an unused field from a predictor.
    auto built = Build(Document(kFields + "<DataField name=\"z\" optype=\"continuous\" dataType=\"double\"/>",
                                "functionName=\"classification\" normalizationMethod=\"softmax\"",
                                "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"z\" usageType=\"supplementary\"/>"
                                "<MiningField name=\"c3\" usageType=\"predicted\"/></MiningSchema>" +
                                    Tables(3)));
    // The cast pointer is borrowed: built still owns the model and must outlive every use of it.
    auto* model = dynamic_cast<RegModel*>(built.get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), RegModel::kModelTypeClassification);
    EXPECT_EQ(model->GetTargetFieldName(), "c3");  // taken from the mining schema
    EXPECT_EQ(model->GetNormalizationMethodType(), RegModel::NM_SOFTMAX);
    EXPECT_EQ(model->GetVersionInfo()->GetVersionInfo(), "7.5");
    EXPECT_EQ(model->GetPredictorVarNames(), std::vector<std::string>{"x"});
    EXPECT_EQ(model->GetRegressionTables().size(), 3U);
    EXPECT_FALSE(model->IsOrdinalOfTarget());
    // GetVarsOfRole hands over a new dictionary on each call, so the caller has to delete it; the
    // unique_ptr does that here.
    std::unique_ptr<ScoreDictionary> target(model->GetVarsOfRole(ScoreModel::kRoleTarget));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetVarNames(), std::vector<std::string>{"c3"});
    std::unique_ptr<ScoreDictionary> inputs(model->GetVarsOfRole(ScoreModel::kRolePredictor));
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->GetVarNames(), std::vector<std::string>{"x"});
    // A supplementary field is filed under kRoleNone, so it stays reachable without counting as a
    // predictor.
    std::unique_ptr<ScoreDictionary> others(model->GetVarsOfRole(ScoreModel::kRoleNone));
    ASSERT_NE(others, nullptr);
    EXPECT_EQ(others->GetVarNames(), std::vector<std::string>{"z"});
    // A role that no field has gives null, not an empty dictionary, so callers must check before
    // they dereference.
    EXPECT_EQ(model->GetVarsOfRole(ScoreModel::kRoleCovariate), nullptr);

    // Logit over three tables loads here because o3 is ordinal; the same method and table count
    // are refused for c3 in Combinations.
    auto ordinal = Build(Document(kFields, "functionName=\"classification\" normalizationMethod=\"logit\"",
                                  Schema({"x"}, "o3") + Tables(3)));
    EXPECT_TRUE(dynamic_cast<RegModel*>(ordinal.get())->IsOrdinalOfTarget());
}

TEST(RegTranslator, ExponentsAndReplacements) {
    // x appears in two predictors of one table, once with exponent -1 and once without an
    // exponent, so both must be kept as separate terms. The blanks around 2.5 are deliberate input
    // for the replacement check below.
    auto built = Build(Document(kFields, "functionName=\"regression\" targetFieldName=\"y\"",
                                "<MiningSchema><MiningField name=\"x\" missingValueReplacement=\" 2.5 \"/>"
                                "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
                                "<RegressionTable intercept=\"1\"><NumericPredictor name=\"x\" exponent=\"-1\" "
                                "coefficient=\"1\"/><NumericPredictor name=\"x\" coefficient=\"1\"/></RegressionTable>"));
    auto* model = dynamic_cast<RegModel*>(built.get());
    const auto& predictors = model->GetRegressionTables()[0]->GetAllPredictors();
    EXPECT_EQ(predictors[0]->GetPredictorExponent(), -1);
    // An omitted exponent counts as 1.
    EXPECT_EQ(predictors[1]->GetPredictorExponent(), 1);
    // One field with a missingValueReplacement is enough to switch the whole model to the replace
    // policy; y declares none.
    EXPECT_EQ(model->GetMissingValuePolicy(), ScoreModel::kMVPolicyReplace);
    const ScoreValue* replacement = RegModel::GetMissReplacement(model->GetDictionary()->GetVar("x"));
    ASSERT_NE(replacement, nullptr);
    // The surrounding blanks do not stop the text " 2.5 " from being read as a number, whereas
    // "abc" is refused with E260151 in the Refusals test.
    EXPECT_EQ(replacement->GetDouble(), 2.5);
}

TEST(RegTranslator, CategoricalPredictorFillsAFieldWithoutCategories) {
    auto built = Build(Document(Continuous("y") + "<DataField name=\"g\" optype=\"categorical\" dataType=\"string\"/>",
                                "functionName=\"regression\" targetFieldName=\"y\"",
                                Schema({"g"}, "y") +
                                    "<RegressionTable intercept=\"1\"><CategoricalPredictor name=\"g\" value=\"u\" "
                                    "coefficient=\"2\"/><CategoricalPredictor name=\"g\" value=\"v\" coefficient=\"3\"/>"
                                    "</RegressionTable>"));
    // g was declared without values, so its labels can only come from the two predictors. They
    // follow document order, u before v.
    const ScoreDictVar* g = built->GetDictionary()->GetVar("g");
    ASSERT_NE(g->GetValueLabels(), nullptr);
    const auto& labels = g->GetValueLabels()->GetAllValueLabels();
    ASSERT_EQ(labels.size(), 2U);
    EXPECT_EQ(labels[0]->GetValue()->GetString(), "u");
    // The label of an added category is the field's name, g, and not the category text.
    EXPECT_EQ(labels[0]->GetLabel(), "g");
    EXPECT_EQ(labels[1]->GetValue()->GetString(), "v");
    OwnedResult owned;
    auto record = Record({Text("g", "v")});
    ASSERT_TRUE(built->GetScore(record.get(), owned.result, false).IsOK());
    // The value v selects only the second predictor: intercept 1 plus coefficient 3 gives 4. Had u
    // counted as well, the sum would be 6.
    EXPECT_EQ(owned.result->GetPrediction()->GetDouble(), 4.0);
}

// Derived fields exist from PMML 3 on: an older document keeps none, a newer one takes them from
// the TransformationDictionary or else the model's LocalTransformations.
TEST(RegTranslator, DerivedFieldsByVersion) {
    const std::string derived = "<DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\">"
                                "<FieldRef field=\"x\"/></DerivedField>";
    const std::string content = Schema({"x"}, "y") + Tables(1);
    const std::string attributes = "functionName=\"regression\" targetFieldName=\"y\"";
    // The 2.1 and 3.2 documents differ only in their version, so the null here comes from the
    // version and not from the content.
    auto older = Build(Document(kFields, attributes, content, "2.1",
                                "<TransformationDictionary>" + derived + "</TransformationDictionary>"));
    EXPECT_EQ(older->GetTransformationDictionary(), nullptr);
    auto newer = Build(Document(kFields, attributes, content, "3.2",
                                "<TransformationDictionary>" + derived + "</TransformationDictionary>"));
    ASSERT_NE(newer->GetTransformationDictionary(), nullptr);
    EXPECT_NE(newer->GetTransformationDictionary()->GetVar("d"), nullptr);
    // This document has no TransformationDictionary, so a non-null result can only come from the
    // LocalTransformations inside the model element.
    auto local = Build(Document(kFields, attributes,
                                "<LocalTransformations>" + derived + "</LocalTransformations>" + content));
    ASSERT_NE(local->GetTransformationDictionary(), nullptr);
}

// A missing input of a model with a string target gives the empty text as prediction.
TEST(RegTranslator, MissingPredictionOfAStringTarget) {
    auto model = Build(Document(kFields, "functionName=\"classification\" normalizationMethod=\"softmax\"",
                                Schema({"x"}, "c3") + Tables(3)));
    OwnedResult owned;
    // A numeric input is marked missing by the system-missing value, not by leaving x out of the
    // record.
    auto record = Record({Num("x", NumericValue::gSysmisValue)});
    // Scoring reports error 90029 yet still fills the result, so a caller has to look at the
    // status to tell this empty prediction from a real one.
    EXPECT_EQ(model->GetScore(record.get(), owned.result, false).GetErrorCode(), 90029);
    ASSERT_NE(owned.result->GetPrediction(), nullptr);
    // The prediction keeps the target's string type even when there is no category to report, so
    // reading it with GetString stays valid.
    EXPECT_EQ(owned.result->GetPrediction()->GetType(), ScoreValue::STRING);
    EXPECT_EQ(owned.result->GetPrediction()->GetString(), "");
}

}  // namespace translator_test
