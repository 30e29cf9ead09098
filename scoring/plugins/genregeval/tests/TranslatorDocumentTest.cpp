// The translator's document route, head, model kind dispatch, target checks and order of
// reading, and the plug-in reached through the model factory.
#include "GenRegDocument.h"

#include "genregeval/GZLRModel.h"
#include "genregeval/GeneralRegressionTranslator.h"
#include "genregeval/MLRResult.h"
#include "genregeval/RegressionModel.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <sstream>
#include <string>
#include <vector>

namespace translator_document_test {

using namespace AkVelmoraScore_820;
using genregdoc::Document;
using genregdoc::Outcome;

// Accepted texts start with 3 or 4 and have two or three numeric parts, and a part may run past
// one digit, so "4.10" counts as a 4 version. A bare major number, a trailing dot, an empty part,
// a sign, a letter, a leading space or a fourth part makes the text unrecognised. A leading 3 is
// not enough by itself: a later test has "3.3" refused by its version.
TEST(TranslatorVersionTest, ClassesVersionTexts) {
    const struct {
        const char* text;
        GenRegVersionClass expected;
    } cases[] = {
        {"3.1", kGenRegVersion3}, {"3.2", kGenRegVersion3},           {"4.0", kGenRegVersion4},
        {"4.1", kGenRegVersion4}, {"4.2", kGenRegVersion4},           {"4.4", kGenRegVersion4},
        {"4.10", kGenRegVersion4}, {"4.4.1", kGenRegVersion4}, {"4.0.1", kGenRegVersion4},
        {"4.1.0", kGenRegVersion4}, {"3.2.1", kGenRegVersion3}, {"3.0", kGenRegVersion3},
        {"4", kGenRegVersionUnrecognised}, {"4.", kGenRegVersionUnrecognised}, {"4.1a", kGenRegVersionUnrecognised},
        {"4.4.1.", kGenRegVersionUnrecognised}, {"4.4.1.2", kGenRegVersionUnrecognised},
        {"4..1", kGenRegVersionUnrecognised}, {"4.-1", kGenRegVersionUnrecognised},
        {" 4.1", kGenRegVersionUnrecognised}, {"5.0", kGenRegVersionUnrecognised}, {"", kGenRegVersionUnrecognised},
    };
    for (const auto& c : cases) {
        // The quotes around the text keep the empty string and the one with a leading space
        // visible in a failure message.
        EXPECT_EQ(GeneralRegressionTranslator::ClassifyVersion(c.text), c.expected) << '"' << c.text << '"';
    }
}

// Every row of the dispatch table, tried in order, and the link function rule for procedures
// the table does not name.
TEST(TranslatorDispatchTest, ChoosesTheModelKindOfEveryRow) {
    // Short aliases keep each row of the table on one line. The class matters because the same
    // procedure name can lead to another kind once the version is unrecognised:
    // "multinomialLogistic" with "conditionalLogistic" gives 5 under version 3 and 0 under none.
    const GenRegVersionClass v4 = kGenRegVersion4, v3 = kGenRegVersion3, none = kGenRegVersionUnrecognised;
    // The first six columns follow the argument order of ChooseModelKind, then come the returned
    // kind and the value expected in the output flag. A known procedure name beats the link:
    // "Halvek" with "logit" stays 2, while "other" with "logit" becomes 8. With an unrecognised
    // version the link is not consulted for these types, so "GZLM" with "logit" gives 2.
    // "CoxRegression" gives 10 whatever the version or name.
    const struct {
        const char* type;
        GenRegVersionClass version;
        const char* name;
        const char* distribution;
        const char* function;
        const char* link;
        int kind;
        bool continuous;
    } cases[] = {
        {"multinomialLogistic", v4, "x-contrastLogistic", "", "", "", 6, true},
        {"multinomialLogistic", v3, "conditionalLogistic", "", "", "", 5, true},
        {"multinomialLogistic", v4, "GZLM", "", "", "", 1, true},
        {"multinomialLogistic", v4, "GEE", "binomial", "", "", 8, false},
        {"multinomialLogistic", v4, "GLMM", "multinomial", "", "", 1, true},
        {"multinomialLogistic", v4, "Mirelt", "binomial", "", "", 0, true},
        {"multinomialLogistic", v4, "", "", "", "", 0, true},
        {"multinomialLogistic", none, "conditionalLogistic", "", "", "", 0, true},
        {"multinomialLogistic", none, "GZLM", "binomial", "", "", 0, true},
        {"regression", v4, "GZLM", "", "", "", 3, true},
        {"regression", none, "", "", "", "logit", 3, true},
        {"generalLinear", v4, "GZLM", "", "", "", 8, true},
        {"generalizedLinear", v4, "GEE", "binomial", "classification", "", 8, false},
        {"generalizedLinear", v3, "GLMM", "", "regression", "", 8, true},
        {"generalLinear", v4, "Halvek", "", "", "logit", 2, true},
        {"generalizedLinear", v4, "mixedLinear", "", "", "", 2, true},
        {"generalLinear", v4, "ALM", "", "", "", 2, true},
        {"generalizedLinear", v4, "Plenth", "", "", "", 10, true},
        {"generalLinear", v3, "Dravon", "", "", "", 11, true},
        {"generalizedLinear", v4, "other", "", "", "", 2, true},
        {"generalizedLinear", v4, "other", "", "", "identity", 2, true},
        {"generalizedLinear", v4, "", "binomial", "", "logit", 8, true},
        {"generalizedLinear", v4, "other", "binomial", "classification", "logit", 8, false},
        {"generalLinear", v4, "", "poisson", "regression", "log", 8, true},
        {"generalizedLinear", none, "GZLM", "", "", "logit", 2, true},
        {"generalizedLinear", none, "Plenth", "", "", "", 2, true},
        {"CoxRegression", none, "anything", "", "", "", 10, true},
        {"CoxRegression", v4, "Dravon", "", "", "", 10, true},
        {"ordinalMultinomial", none, "Mirelt", "", "", "", 7, true},
        {"ordinalMultinomial", none, "GZLM", "", "", "", 9, true},
        {"ordinalMultinomial", v4, "GEE", "", "", "", 7, true},
        {"ordinalMultinomial", v4, "", "", "", "", 7, true},
    };
    for (const auto& c : cases) {
        // The flag starts as the opposite of the expected value, so a call that leaves it
        // untouched fails the check below instead of passing by luck.
        bool continuous = !c.continuous;
        EXPECT_EQ(GeneralRegressionTranslator::ChooseModelKind(c.type, c.version, c.name, c.distribution, c.function,
                                                               c.link, continuous),
                  c.kind)
            << c.type << " " << c.version << " " << c.name << " " << c.link;
        // For "multinomialLogistic" a binomial distribution is enough to clear the flag when the
        // kind is 8. For "generalizedLinear" it takes the function "classification" as well:
        // binomial with "logit" and no function keeps it true.
        EXPECT_EQ(continuous, c.continuous) << c.type << " " << c.name;
    }
}

// Unlike an unknown procedure name, which falls back to a default kind, an unknown model type is
// an error.
TEST(TranslatorDispatchTest, RefusesUnknownModelTypesAndKinds) {
    // The comparison is case-sensitive: "Regression" and "coxRegression" differ from accepted
    // types in one letter's case and are still refused. The empty text is refused too, with an
    // empty first argument in the message.
    for (const char* type : {"logLinear", "", "Regression", "coxRegression"}) {
        EXPECT_EQ(thrown::Outcome([&] {
                      bool continuous = true;
                      GeneralRegressionTranslator::ChooseModelKind(type, kGenRegVersion4, "", "", "", "", continuous);
                  }),
                  "E260153(" + std::string(type) + ";modelType;GeneralRegressionModel)");
    }
    // 4 is a gap inside the range of kinds, and -1 and 12 lie just outside its two ends, 0 and 11.
    for (int kind : {4, -1, 12}) {
        // The message carries the text handed in, here "odd", and not the number. The delete frees
        // the model should the call return one instead of throwing.
        EXPECT_EQ(thrown::Outcome([&] { delete GeneralRegressionTranslator::CreateModel(kind, "odd"); }),
                  "E260153(odd;modelType;GeneralRegressionModel)");
    }
}

TEST(TranslatorDispatchTest, CreatesTheKindsModelClass) {
    // Two pairs of kinds share a model type: 0 and 1 both give 1, and 7 and 9 both give 7.
    // GetModelType therefore cannot tell the kinds in a pair apart, and code that needs the
    // difference has to keep the kind itself.
    const struct {
        int kind;
        int modelType;
    } cases[] = {{0, 1}, {1, 1}, {2, 5}, {3, 3}, {5, 2}, {6, 4}, {7, 7}, {8, 6}, {9, 7}, {10, 26}, {11, 27}};
    for (const auto& c : cases) {
        std::unique_ptr<RegressionModel> model(GeneralRegressionTranslator::CreateModel(c.kind, "t"));
        // Stops the test here on a null model, since the next line dereferences it.
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetModelType(), c.modelType) << "kind " << c.kind;
    }
}

// The text replaces the model element's attributes as a whole, so a caller has to supply modelType
// and the target name itself when the case needs them. The other parts of the document keep their
// defaults.
Document WithModel(const std::string& attributes) {
    Document d;
    d.modelAttributes = attributes;
    return d;
}

// Refusals of the document head and of the steps before the matrices, with their exact
// arguments; the model is deleted on the way (the sanitizer reports a leak otherwise).
TEST(TranslatorDocumentTest, RefusesFaultyDocumentsWithTheirMessage) {
    // These schemas move the predicted role to a categorical field, "c" with two categories or "g"
    // with three, so that the checks on the number and type of target categories can be reached.
    const std::string twoCategorySchema = "<MiningSchema><MiningField name=\"c\" usageType=\"predicted\"/>"
                                          "<MiningField name=\"x1\"/></MiningSchema>";
    const std::string threeCategorySchema = "<MiningSchema><MiningField name=\"g\" usageType=\"predicted\"/>"
                                            "<MiningField name=\"x1\"/></MiningSchema>";
    // Each case holds its own copy of the document. The blocks below rely on this: they push a
    // document, change one part of it and push it again without altering the case already stored.
    struct Case {
        const char* what;
        Document document;
        std::string expected;
    };
    std::vector<Case> cases;
    {
        Document d;
        // The root still has an attribute, but not the version, and the message names both the
        // missing attribute and the root element.
        d.rootAttributes = "xmlns=\"urn:x\"";
        cases.push_back({"no version", d, "E260120(version;PMML)"});
    }
    {
        Document d;
        d.version = "5.0";
        d.modelAttributes = "modelType=\"regression\"";
        cases.push_back({"unrecognised version without target name", d, "E260303(5.0;version)"});
        // Just the version changes between these two cases, so the missing target name is shown to
        // be harmless and the version alone decides the outcome.
        d.version = "4.4.1";
        cases.push_back({"revision of a 4 version without target name", d, "ok"});
    }
    // The word is matched without regard to case, down to the mixed "fAlSe". Texts that merely
    // resemble a negative answer are covered by AcceptsIsScorableTextsOtherThanFalse.
    for (const char* value : {"false", "FALSE", "False", "fAlSe"}) {
        cases.push_back({"isScorable", WithModel(std::string("modelType=\"regression\" isScorable=\"") + value + "\""),
                         "E260281(isScorable;PMML)"});
    }
    cases.push_back({"no modelType", WithModel("targetVariableName=\"y\""),
                     "E260120(modelType;GeneralRegressionModel)"});
    // The type is refused by the dispatch, so this message is the one seen when ChooseModelKind is
    // called directly.
    cases.push_back({"logLinear", WithModel("modelType=\"logLinear\" targetVariableName=\"y\""),
                     "E260153(logLinear;modelType;GeneralRegressionModel)"});
    {
        Document d;
        d.dictionary = "";
        cases.push_back({"no data dictionary", d, "E260114(DataDictionary)"});
    }
    {
        Document d;
        d.schema = "";
        cases.push_back({"recognised version without schema", d, "E260115(MiningSchema;PMML)"});
        // The missing schema is refused alike for a 3 version and for 4 versions, because both
        // belong to the recognised classes.
        d.version = "3.2";
        cases.push_back({"3.x without schema", d, "E260115(MiningSchema;PMML)"});
        d.version = "4.3";
        cases.push_back({"4.3 without schema", d, "E260115(MiningSchema;PMML)"});
    }
    {
        Document d;
        // This document has three faults: an unknown version, no schema and a target "q" that no
        // dictionary declares. The version is the one reported, which pins that check ahead of the
        // other two.
        d.version = "2.0";
        d.schema = "";
        d.modelAttributes = "modelType=\"regression\" targetVariableName=\"q\"";
        cases.push_back({"unrecognised version, target in no dictionary", d, "E260303(2.0;version)"});
        // With the version made acceptable, the next fault surfaces: the missing schema is
        // reported before the unknown target "q".
        d.version = "4.4.1";
        cases.push_back({"revision of a 4 version without schema", d, "E260115(MiningSchema;PMML)"});
    }
    {
        Document d;
        // The field "x2" exists, but it is not the one the schema marks as predicted. A target
        // name in the attributes has to agree with the schema.
        d.modelAttributes = "modelType=\"regression\" targetVariableName=\"x2\"";
        cases.push_back({"target name differs from schema", d, "E260202(x2;DataDictionary)"});
    }
    {
        Document d;
        // The schema is present but gives no field the predicted role, which is a different error
        // from having no schema at all.
        d.schema = "<MiningSchema><MiningField name=\"x1\"/></MiningSchema>";
        cases.push_back({"schema without target", d, "E260133()"});
    }
    {
        // A multinomial logistic type with a binomial distribution is dispatched to the
        // generalized linear kind with the continuous flag cleared, so the target must have two
        // categories. "g" has three.
        Document d = WithModel("modelType=\"multinomialLogistic\" algorithmName=\"GZLM\" distribution=\"binomial\" "
                               "targetVariableName=\"g\"");
        d.schema = threeCategorySchema;
        cases.push_back({"binomial with three categories", d, "E260181(Value;g)"});
    }
    {
        // This model name selects a kind that compares two categories, and the same error results
        // without any distribution being given.
        Document d = WithModel("modelType=\"multinomialLogistic\" modelName=\"x-contrastLogistic\" "
                               "targetVariableName=\"g\"");
        d.schema = threeCategorySchema;
        cases.push_back({"binary logistic with three categories", d, "E260181(Value;g)"});
    }
    {
        // Without the function "classification" the dispatch leaves its continuous flag set, so
        // the categorical "c" is refused even though it has the right number of categories. The
        // last test of this file adds the function and a binomial distribution, and "c" is then
        // accepted.
        Document d = WithModel("modelType=\"generalizedLinear\" algorithmName=\"GZLM\" targetVariableName=\"c\"");
        d.schema = twoCategorySchema;
        cases.push_back({"generalized linear regression with categorical target", d,
                         "E260184(c;continuous;optype)"});
    }
    {
        // The algorithm name beats the model name: GZLM with a binomial distribution, not conditional.
        Document d = WithModel("modelType=\"multinomialLogistic\" modelName=\"conditionalLogistic\" "
                               "algorithmName=\"GZLM\" distribution=\"binomial\" targetVariableName=\"g\"");
        // The message tells the two readings apart. Had the model name won, the conditional model
        // would have failed with E260192, as in ConditionalLogisticNeedsAOneCategoryTarget;
        // E260181 belongs to the binomial category count.
        d.schema = threeCategorySchema;
        cases.push_back({"algorithm name wins", d, "E260181(Value;g)"});
    }
    {
        Document d;
        // The body is put together by hand to place Targets between the schema and the parameter
        // list. It holds no matrices, so the targets are refused before that absence can count.
        d.modelBody = d.schema + "<Targets><Target field=\"nowhere\"/></Targets>" + d.parameters + d.predictors;
        cases.push_back({"targets refused", d, "E260304()"});
    }
    {
        Document d;
        d.parameters = "";
        cases.push_back({"no parameter list", d, "E260114(ParameterList)"});
    }
    // The whole document is printed on a failure, because a case shows just the parts it changed.
    for (const Case& c : cases) {
        EXPECT_EQ(Outcome(c.document.Text()), c.expected) << c.what << "\n" << c.document.Text();
    }
}

// The attribute blocks scoring when its entire text is "false" in some case. "falsey" shows that a
// prefix does not count, and "no", "0" and the empty text are taken as permission.
TEST(TranslatorDocumentTest, AcceptsIsScorableTextsOtherThanFalse) {
    for (const char* value : {"no", "0", "", "true", "falsey"}) {
        Document d = WithModel(std::string("modelType=\"regression\" targetVariableName=\"y\" isScorable=\"") +
                               value + "\"");
        EXPECT_EQ(Outcome(d.Text()), "ok") << value;
    }
}

TEST(TranslatorDocumentTest, BuildsALinearRegression) {
    Document d;
    d.schema = "<MiningSchema><MiningField name=\"y\" usageType=\"predicted\"/><MiningField name=\"x1\"/>"
               "<MiningField name=\"x2\"/></MiningSchema>";
    // The constant is deliberately listed first here, yet it receives the last index, 2. The other
    // parameters keep their list order, so "p0" is 0 and "p1" is 1. Code that matches coefficients
    // by position in the document would be off by one.
    d.parameters = "<ParameterList><Parameter name=\"(Constant)\"/><Parameter name=\"p0\" label=\"x1\"/>"
                   "<Parameter name=\"p1\" label=\"x2\"/></ParameterList>";
    d.predictors = "<CovariateList><Predictor name=\"x1\"/><Predictor name=\"x2\"/></CovariateList>";
    d.matrices = "<PPMatrix><PPCell value=\"1\" predictorName=\"x1\" parameterName=\"p0\"/>"
                 "<PPCell value=\"1\" predictorName=\"x2\" parameterName=\"p1\"/></PPMatrix>"
                 "<ParamMatrix><PCell parameterName=\"(Constant)\" beta=\"1\" df=\"1\"/>"
                 "<PCell parameterName=\"p0\" beta=\"2\" df=\"1\"/><PCell parameterName=\"p1\" beta=\"-3\" df=\"1\"/>"
                 "</ParamMatrix>";
    std::unique_ptr<ScoreModel> model = genregdoc::Translate(d.Text());
    ASSERT_NE(model, nullptr);
    // The translator hands back the base class. The checked cast confirms the class before the
    // regression's own lookups are used.
    auto* regression = dynamic_cast<RegressionModel*>(model.get());
    ASSERT_NE(regression, nullptr);
    EXPECT_EQ(regression->GetModelType(), 3);
    EXPECT_EQ(regression->GetTargetVar()->GetName(), "y");
    EXPECT_EQ(regression->GetParameterIndex("p0"), 0);
    EXPECT_EQ(regression->GetParameterIndex("p1"), 1);
    // Listed first in the document, numbered last in the model.
    EXPECT_EQ(regression->GetParameterIndex("(Constant)"), 2);
    EXPECT_EQ(regression->GetPredictorIndex("x1"), 0);
    EXPECT_EQ(regression->GetPredictorIndex("x2"), 1);
    EXPECT_EQ(regression->GetVarRole("x1"), ScoreModel::kRoleCovariate);
    EXPECT_EQ(regression->GetVarRole("y"), ScoreModel::kRoleTarget);
}

TEST(TranslatorDocumentTest, BuildsAGeneralLinearModelWithAFactor) {
    Document d = WithModel("modelType=\"generalLinear\" modelName=\"Halvek\" targetVariableName=\"y\"");
    // The schema names "x1" before "f", the reverse of the predictor numbers checked below, so the
    // numbering cannot have come from the schema.
    d.schema = "<MiningSchema><MiningField name=\"y\" usageType=\"predicted\"/><MiningField name=\"x1\"/>"
               "<MiningField name=\"f\"/></MiningSchema>";
    d.parameters = "<ParameterList><Parameter name=\"P0\" label=\"Intercept\"/><Parameter name=\"P1\" label=\"f=a\"/>"
                   "<Parameter name=\"P2\" label=\"f=b\"/><Parameter name=\"P3\" label=\"x1\"/></ParameterList>";
    d.predictors = "<FactorList><Predictor name=\"f\"/></FactorList><CovariateList><Predictor name=\"x1\"/>"
                   "</CovariateList>";
    // Each cell ties a parameter to a predictor and, for a factor, to one category: "P1" applies
    // when "f" is "a" and "P2" when it is "b". "P0" has no cell, and this kind of model accepts
    // such a parameter, unlike the conditional logistic one.
    d.matrices = "<PPMatrix><PPCell value=\"a\" predictorName=\"f\" parameterName=\"P1\"/>"
                 "<PPCell value=\"b\" predictorName=\"f\" parameterName=\"P2\"/>"
                 "<PPCell value=\"1\" predictorName=\"x1\" parameterName=\"P3\"/></PPMatrix>"
                 "<ParamMatrix><PCell parameterName=\"P0\" beta=\"1\" df=\"1\"/>"
                 "<PCell parameterName=\"P1\" beta=\"0.5\" df=\"1\"/><PCell parameterName=\"P2\" beta=\"-0.5\" df=\"1\"/>"
                 "<PCell parameterName=\"P3\" beta=\"2\" df=\"1\"/></ParamMatrix>";
    std::unique_ptr<ScoreModel> model = genregdoc::Translate(d.Text());
    ASSERT_NE(model, nullptr);
    auto* regression = dynamic_cast<RegressionModel*>(model.get());
    ASSERT_NE(regression, nullptr);
    EXPECT_EQ(regression->GetModelType(), 5);
    EXPECT_EQ(regression->GetPredictorIndex("f"), 0);  // factors before covariates
    EXPECT_EQ(regression->GetPredictorIndex("x1"), 1);
    EXPECT_EQ(regression->GetVarRole("f"), ScoreModel::kRoleFactor);
    EXPECT_EQ(regression->GetVarRole("x1"), ScoreModel::kRoleCovariate);
}

// A later 4 version with a link other than the identity and a procedure name the dispatch
// does not know is a generalized linear model.
TEST(TranslatorDocumentTest, ReadsALaterVersionLogLinkDocumentAsGeneralizedLinear) {
    // "fit" is not in the dispatch table, so the link decides. "log" is not the identity, which
    // gives kind 8, and kind 8 creates a model of type 6. With no link the same document would
    // fall to kind 2, of type 5.
    Document d = WithModel("modelType=\"generalizedLinear\" modelName=\"fit\" distribution=\"poisson\" "
                           "linkFunction=\"log\" targetVariableName=\"y\"");
    d.version = "4.4";
    std::unique_ptr<ScoreModel> model = genregdoc::Translate(d.Text());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), 6);
}

// A version whose vocabulary the reader does not know is refused by its version, with or
// without a target name and a schema, whatever the model: never read as a general linear model
// that scores a logit model's linear predictor.
TEST(TranslatorDocumentTest, UnrecognisedVersionIsRefusedByItsVersion) {
    for (const char* version : {"4.x", "5.0", "3.3", "2.1", "4", "4.4.1.2", "4.4.1a"}) {
        for (const bool schema : {true, false}) {
            for (const char* target : {" targetVariableName=\"y\"", ""}) {
                // A new document for each combination keeps an emptied schema from carrying over
                // into the next one.
                Document d;
                d.version = version;
                if (!schema) d.schema = "";
                d.modelAttributes = std::string("modelType=\"generalizedLinear\" algorithmName=\"GZLM\" "
                                                "distribution=\"binomial\" linkFunction=\"logit\"") + target;
                // One exact message for all combinations means the version check comes before
                // those for the schema and the target.
                EXPECT_EQ(Outcome(d.Text()), "E260303(" + std::string(version) + ";version)")
                    << version << " schema " << schema << target;
            }
        }
    }
}

TEST(TranslatorDocumentTest, TargetNameMayComeFromTheSchemaAlone) {
    // The attributes give no target name, so the field with the predicted role in the schema
    // supplies it.
    Document d = WithModel("modelType=\"regression\"");
    std::unique_ptr<ScoreModel> model = genregdoc::Translate(d.Text());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(static_cast<RegressionModel*>(model.get())->GetTargetVar()->GetName(), "y");
}

// The one-category flag: a conditional logistic document needs a one-category target.
TEST(TranslatorDocumentTest, ConditionalLogisticNeedsAOneCategoryTarget) {
    Document d = WithModel("modelType=\"multinomialLogistic\" modelName=\"conditionalLogistic\" "
                           "targetVariableName=\"c\"");
    d.schema = "<MiningSchema><MiningField name=\"c\" usageType=\"predicted\"/><MiningField name=\"x1\"/>"
               "</MiningSchema>";
    // "c" has two categories, so the document fails although its parameter list is the default
    // one. The code is the same as for an intercept, which means the message alone does not tell
    // which of the two conditions was broken.
    EXPECT_EQ(Outcome(d.Text()), "E260192(intercept;label;multinomialLogistic)");
}

TEST(TranslatorDocumentTest, OlderDocumentRootIsNotReadAsPmml) {
    // No "version" and no GeneralRegressionModel: the PMML head would refuse both.
    const std::string outcome = Outcome("<vorn-ml><dictionary/></vorn-ml>");
    // The outcome itself is left open. These two checks merely rule out the complaints that the
    // PMML route would make about the root's version and the model element.
    EXPECT_NE(outcome, "E260120(version;vorn-ml)");
    EXPECT_EQ(outcome.find("E260114(GeneralRegressionModel)"), std::string::npos);
}

// The factory loads the plug-in from the plug-in folder by the model element's name and its
// translator reads the document.
TEST(TranslatorPluginTest, FactoryReachesTheTranslator) {
    // The folder is held in static state and must be set before the factory is asked for a model,
    // because that is where it looks for the plug-in.
    ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
    Document d = WithModel("functionName=\"regression\" modelType=\"regression\" targetVariableName=\"y\" isScorable=\"False\"");
    std::istringstream in(d.Text());
    int id = 0;
    // The id stays 0 if nothing is thrown, so a document that is wrongly accepted fails the
    // comparison below. The delete then frees the model it produced.
    try {
        delete ModelFactory::MakeModelFromXML(in, {"GeneralRegressionModel"}, "UTF-8");
    } catch (const VlmException& e) {
        id = e.GetErrorCode();
    }
    // This is the code the direct translation gives for isScorable, which shows that the refusal
    // came from the translator and not from a failure to load the plug-in.
    EXPECT_EQ(id, 260281);

    // The same attributes without isScorable now yield a model, so the refusal above was due to
    // that attribute alone.
    std::istringstream good(WithModel("functionName=\"regression\" modelType=\"regression\" targetVariableName=\"y\"").Text());
    std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(good, {"GeneralRegressionModel"}, "UTF-8"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), 3);
    // The setting is static and would otherwise outlast this test. The model is still alive at
    // this point and is destroyed when the scope ends.
    VlmDynamicLoadedLibrary::SetPluginFolder("");
}

// A generalized linear model of a two-category target, read from a document, scores the
// probability of the first category and predicts a category.
TEST(TranslatorDocumentTest, BinaryGeneralizedLinearTargetScoresItsFirstCategory) {
    Document d;
    // "classification" together with "binomial" clears the dispatch's continuous flag, which lets
    // the two-category "c" be the target.
    d.modelAttributes = "modelType=\"generalizedLinear\" algorithmName=\"GZLM\" functionName=\"classification\" "
                        "distribution=\"binomial\" linkFunction=\"logit\" targetVariableName=\"c\"";
    d.schema = "<MiningSchema><MiningField name=\"c\" usageType=\"predicted\"/>"
               "<MiningField name=\"x1\"/></MiningSchema>";
    // Both coefficients belong to the category "no", so the linear predictor 1 + 2 * x1 is the
    // logit of "no". The category "yes" has no cells and gets the remaining probability.
    d.matrices = "<PPMatrix><PPCell value=\"1\" predictorName=\"x1\" parameterName=\"p0\"/></PPMatrix>"
                 "<ParamMatrix><PCell targetCategory=\"no\" parameterName=\"p0\" beta=\"2\" df=\"1\"/>"
                 "<PCell targetCategory=\"no\" parameterName=\"(Constant)\" beta=\"1\" df=\"1\"/></ParamMatrix>";
    auto model = genregdoc::Translate(d.Text());
    ASSERT_NE(model, nullptr);
    auto* gzlr = dynamic_cast<GZLRModel*>(model.get());
    ASSERT_NE(gzlr, nullptr);
    EXPECT_TRUE(gzlr->IsBinaryTarget());

    struct Case { double x1; const char* predicted; };
    // The inputs fall on either side of the even point x1 = -0.5. For 0.5 the predictor is 1 + 2 *
    // 0.5 = 2 and "no" has probability about 0.881. For -1 it is -1, "no" drops to about 0.269 and
    // "yes" is predicted.
    for (const Case& c : {Case{0.5, "no"}, Case{-1.0, "yes"}}) {
        CaseRecord record;
        record.Add("x1", new NumericValue(c.x1));
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        // The score comes back through a raw pointer that the caller must delete. Taking ownership
        // at once matters because a failing ASSERT below returns from the function early.
        std::unique_ptr<ScoreResult> owned(result);
        // The result type has to be checked first, since the static_cast on the next line does no
        // checking of its own.
        ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_MLR);
        const auto* mlr = static_cast<const MLRResult*>(result);
        // The inverse logit is worked out independently of the model, from the coefficients in the
        // document.
        const double pFirst = 1.0 / (1.0 + std::exp(-(1.0 + 2.0 * c.x1)));
        EXPECT_EQ(mlr->GetPrediction()->GetString(), c.predicted);
        ASSERT_EQ(mlr->GetAllValuePercent().size(), 2u);
        // The probabilities follow the category order and not their size: "no" stays first even in
        // the case where "yes" is predicted.
        EXPECT_EQ(mlr->GetAllValuePercent()[0].first->GetString(), "no");
        // Doubles just below 1 are about 1.1e-16 apart, so this tolerance leaves room for a few
        // rounding steps and nothing more.
        EXPECT_NEAR(mlr->GetAllValuePercent()[0].second, pFirst, 1e-15);
        EXPECT_NEAR(mlr->GetAllValuePercent()[1].second, 1.0 - pFirst, 1e-15);
    }
}

}  // namespace translator_document_test
