// The parameter, factor and covariate lists read into a model: numbering, the constant term,
// repeated names, the intercept test, the predictors' checks and the linear regression's
// parameter-per-predictor rule.
#include "ParsedDocument.h"
#include "ThrownMessage.h"
#include "genregeval/GeneralRegressionTranslator.h"
#include "genregeval/RegressionModel.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/TransformationDictionary.h"

#include <xercesc/dom/DOMElement.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace translator_lists_test {

using namespace AkVelmoraScore_820;

// The fields cover the distinctions the predictor checks make: "f" and "o" have categories and can
// be factors, "e" is categorical without any, and "d" is derived as x1 + 1. The ordinal "o" is
// stored as a double, which still does not make it acceptable as a covariate.
const std::string kDictionary =
    "<DataDictionary>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"x1\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"x2\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"f\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/>"
    "</DataField>"
    "<DataField name=\"o\" optype=\"ordinal\" dataType=\"double\"><Value value=\"1\"/><Value value=\"2\"/>"
    "</DataField>"
    "<DataField name=\"e\" optype=\"categorical\" dataType=\"string\"/>"
    "</DataDictionary>"
    "<TransformationDictionary><DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\">"
    "<Apply function=\"+\"><FieldRef field=\"x1\"/><Constant>1</Constant></Apply></DerivedField>"
    "</TransformationDictionary>";

// A model of the kind with the dictionaries given and the model element's lists in a reading.
class ListsFixture {
public:
    // The constructor does the work that precedes the lists. The kind is passed in directly
    // because the type text "t" would not get through the dispatch.
    ListsFixture(int kind, const std::string& body, bool oneCategory = false)
        : fDocument("<PMML version=\"4.1\">" + kDictionary + "<GeneralRegressionModel modelType=\"t\">" + body +
                    "</GeneralRegressionModel></PMML>") {
        fTranslator.CreateTranscoder("UTF-8");
        XERCES_CPP_NAMESPACE::DOMElement* root = fDocument.Root();
        fModel.reset(GeneralRegressionTranslator::CreateModel(kind, "t"));
        fReading.root = root;
        fReading.modelElement = GeneralRegressionTranslator::GetChildByTag(root, "GeneralRegressionModel");
        // This text comes back as the last argument of the intercept error, which is why the tests
        // expect "E260192(intercept;label;t)".
        fReading.modelTypeText = "t";
        fReading.modelKind = kind;
        fReading.oneCategoryTarget = oneCategory;
        // The reading borrows the model; the unique_ptr of the fixture keeps ownership.
        fReading.model = fModel.get();
        // The data dictionary has to be parsed before the transformations, which take it as an
        // argument: the derived field "d" refers to "x1".
        fReading.dataDict =
            fTranslator.ParseDictionary(GeneralRegressionTranslator::GetChildByTag(root, "DataDictionary"), true);
        fModel->SetScoreDictionary(fReading.dataDict);
        fReading.transformDict = fTranslator.HandleTransformationDictionary(
            GeneralRegressionTranslator::GetChildByTag(root, "TransformationDictionary"), fReading.dataDict);
        fReading.transformDict->SetUpDerivedCaseRecord();
        fModel->SetTransformationScoreDictionary(fReading.transformDict);
    }

    // The three steps share the one reading. The predictors come last because the linear
    // regression's rule compares the two lists and needs both of them.
    void ReadAll() {
        fTranslator.ReadParameterList(fReading);
        fTranslator.AddParameters(fReading);
        fTranslator.ReadPredictorLists(fReading);
    }
    // Gives "ok" or the text of the error. Reading adds to the model and the reading, so every
    // fixture in these tests is read once.
    std::string Outcome() {
        return thrown::Outcome([&] { ReadAll(); });
    }
    RegressionModel* Model() { return fModel.get(); }
    // Writable, so that a test can change the parsed state between construction and reading, as
    // the last test does with a field of the dictionary.
    GenRegReading& Reading() { return fReading; }

private:
    // Declared first and therefore destroyed last: the reading below holds raw pointers to
    // elements of this document.
    ParsedDocument fDocument;
    GeneralRegressionTranslator fTranslator;
    std::unique_ptr<RegressionModel> fModel;
    GenRegReading fReading;
};

std::string Parameters(const std::string& body) { return "<ParameterList>" + body + "</ParameterList>"; }

TEST(TranslatorListsTest, NumbersParametersWithTheConstantLast) {
    // Four entries give three parameters. "A" takes 0, the constant is held back, "B" takes 1, the
    // second "A" is dropped, and the constant is put at the end as 2.
    ListsFixture f(kGenRegGeneralLinear,
                   Parameters("<Parameter name=\"A\" label=\"first\"/><Parameter name=\"(Constant)\" label=\"c\"/>"
                              "<Parameter name=\"B\"/><Parameter name=\"A\" label=\"again\"/>"));
    f.ReadAll();
    const RegressionModel* model = f.Model();
    EXPECT_EQ(model->GetParameterIndex("A"), 0);
    EXPECT_EQ(model->GetParameterIndex("B"), 1);
    EXPECT_EQ(model->GetParameterIndex("(Constant)"), 2);
    ASSERT_EQ(model->GetParamLabels().size(), 3u);
    EXPECT_EQ(model->GetParamLabels()[0], "first");  // the repeat is ignored
    // A parameter without a label still occupies a slot with an empty text, which keeps the labels
    // aligned with the parameter numbers.
    EXPECT_EQ(model->GetParamLabels()[1], "");
    // The constant's label is its own name; the "c" given in the document is not kept.
    EXPECT_EQ(model->GetParamLabels()[2], "(Constant)");
}

TEST(TranslatorListsTest, LinearRegressionAlwaysHasAConstant) {
    ListsFixture f(kGenRegLinearRegression, Parameters("<Parameter name=\"p0\"/>") +
                                                "<CovariateList><Predictor name=\"x1\"/></CovariateList>");
    f.ReadAll();
    EXPECT_EQ(f.Model()->GetParameterIndex("p0"), 0);
    // The list names no constant, so one is added after "p0".
    EXPECT_EQ(f.Model()->GetParameterIndex("(Constant)"), 1);
    EXPECT_EQ(f.Model()->GetParamLabels().back(), "(Constant)");
    // Other kinds get no constant they did not name.
    ListsFixture general(kGenRegGeneralLinear, Parameters("<Parameter name=\"p0\"/>"));
    general.ReadAll();
    // -1 is the lookup's answer for a name the model does not have.
    EXPECT_EQ(general.Model()->GetParameterIndex("(Constant)"), -1);
}

// "p" appears twice, with 1.5 and then 7, and the first value stands. The empty text given for "q"
// counts as absent: it produces no entry and no conversion error, whereas "mid" is refused in the
// table of faulty lists.
TEST(TranslatorListsTest, KeepsTheFirstReferencePoint) {
    ListsFixture f(kGenRegCox, Parameters("<Parameter name=\"p\" referencePoint=\"1.5\"/>"
                                          "<Parameter name=\"p\" referencePoint=\"7\"/><Parameter name=\"q\" "
                                          "referencePoint=\"\"/>"));
    f.ReadAll();
    ASSERT_EQ(f.Reading().basePoints.size(), 1u);
    EXPECT_EQ(f.Reading().basePoints.at("p"), 1.5);
}

TEST(TranslatorListsTest, RefusesFaultyLists) {
    const std::string x1Covariate = "<CovariateList><Predictor name=\"x1\"/></CovariateList>";
    // Two codes separate the directions of a count mismatch in a linear regression, with the
    // constant left out of the count. Parameters "a" and "b" against "x1" are 2 to 1, too many,
    // and give E260131. The constant alone against "x1" is 0 to 1, too few, and gives E260130.
    const struct {
        int kind;
        std::string body;
        std::string expected;
    } cases[] = {
        {kGenRegGeneralLinear, "", "E260114(ParameterList)"},
        {kGenRegGeneralLinear, Parameters("<Parameter name=\"a\"/><Param name=\"b\"/>"),
         "E260153(Param;Parameter;ParameterList)"},
        {kGenRegGeneralLinear, Parameters("<Parameter label=\"a\"/>"), "E260120(name;Parameter)"},
        {kGenRegCox, Parameters("<Parameter name=\"a\" referencePoint=\"mid\"/>"), "E260151(mid;double)"},
        {kGenRegGeneralLinear, Parameters(""), "E260283(ParameterList)"},
        {kGenRegGeneralLinear, Parameters("<Parameter name=\"a\"/>") + "<FactorList><Covariate name=\"f\"/></FactorList>",
         "E260153(Covariate;Predictor;FactorList)"},
        {kGenRegGeneralLinear, Parameters("<Parameter name=\"a\"/>") + "<FactorList><Predictor/></FactorList>",
         "E260120(name;Predictor)"},
        {kGenRegGeneralLinear, Parameters("<Parameter name=\"a\"/>") + "<FactorList><Predictor name=\"x1\"/></FactorList>",
         "E260153(continuous;optype;x1)"},
        {kGenRegGeneralLinear, Parameters("<Parameter name=\"a\"/>") + "<FactorList><Predictor name=\"zz\"/></FactorList>",
         "E260125(zz;DataDictionary;TransformationDictionary)"},
        {kGenRegGeneralLinear,
         Parameters("<Parameter name=\"a\"/>") + "<CovariateList><Predictor name=\"o\"/></CovariateList>",
         "E260180(continuous;optype;o)"},
        {kGenRegGeneralLinear,
         Parameters("<Parameter name=\"a\"/>") + "<CovariateList><Parameter name=\"x1\"/></CovariateList>",
         "E260153(Parameter;Predictor;CovariateList)"},
        // A linear regression pairs each non-constant parameter with one predictor.
        {kGenRegLinearRegression, Parameters("<Parameter name=\"a\"/><Parameter name=\"b\"/>") + x1Covariate,
         "E260131(ParameterList;CovariateList)"},
        {kGenRegLinearRegression, Parameters("<Parameter name=\"a\"/>"), "E260131(ParameterList;CovariateList)"},
        {kGenRegLinearRegression,
         Parameters("<Parameter name=\"(Constant)\"/>") + x1Covariate, "E260130(ParameterList;CovariateList)"},
        {kGenRegLinearRegression,
         Parameters("<Parameter name=\"a\"/>") + "<CovariateList><Predictor name=\"x1\"/><Predictor name=\"x2\"/>"
                                                 "</CovariateList>",
         "E260130(ParameterList;CovariateList)"},
        // Conditional logistic models: no intercept and a one-category target.
        {kGenRegConditionalLogistic, Parameters("<Parameter name=\"a\"/>"), "E260192(intercept;label;t)"},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, because a reading that stops halfway leaves its model
        // partly filled.
        ListsFixture f(c.kind, c.body);
        EXPECT_EQ(f.Outcome(), c.expected) << c.body;
    }
}

TEST(TranslatorListsTest, AcceptsListsThatMeetTheCountRules) {
    // An empty parameter list is an error for a general linear model but not for these two kinds.
    // For the linear regression the counts still agree: no parameters besides the constant and no
    // predictors. In the last row "a" pairs with "x1", and the constant is not counted.
    const struct {
        int kind;
        std::string body;
    } cases[] = {
        {kGenRegCox, Parameters("")},
        {kGenRegLinearRegression, Parameters("")},
        {kGenRegLinearRegression, Parameters("<Parameter name=\"a\"/><Parameter name=\"(Constant)\"/>") +
                                      "<CovariateList><Predictor name=\"x1\"/></CovariateList>"},
    };
    for (const auto& c : cases) {
        ListsFixture f(c.kind, c.body);
        EXPECT_EQ(f.Outcome(), "ok") << c.body;
    }
}

TEST(TranslatorListsTest, DetectsAnInterceptOnlyWithAOneCategoryTarget) {
    // An intercept can show itself in two ways: by the label "Intercept", as here, or by a
    // parameter that no cell of the PPMatrix mentions.
    const std::string labelled = Parameters("<Parameter name=\"a\" label=\"Intercept\"/><Parameter name=\"b\"/>");
    const std::string ppTwo = "<PPMatrix><PPCell parameterName=\"a\"/><PPCell parameterName=\"b\"/></PPMatrix>";
    // "a" has no cell here while the matrix exists, so it is taken for an intercept. If the matrix
    // is missing altogether, as in the second row of the table, nothing is concluded from it.
    const std::string ppOne = "<PPMatrix><PPCell parameterName=\"b\"/></PPMatrix>";
    const std::string plain = Parameters("<Parameter name=\"a\"/><Parameter name=\"b\"/>");
    // The first and last rows have the same body and differ in the flag, so the last refusal comes
    // from the target and not from an intercept.
    const struct {
        std::string body;
        bool oneCategory;
        std::string expected;
    } cases[] = {
        {plain + ppTwo, true, "ok"},
        {plain, true, "ok"},
        {labelled + ppTwo, true, "E260192(intercept;label;t)"},
        {plain + ppOne, true, "E260192(intercept;label;t)"},
        {plain + ppTwo, false, "E260192(intercept;label;t)"},
    };
    for (const auto& c : cases) {
        ListsFixture f(kGenRegConditionalLogistic, c.body, c.oneCategory);
        EXPECT_EQ(thrown::Outcome([&] { f.ReadAll(); }), c.expected) << c.body;
    }
    // Other kinds record the intercept and go on.
    ListsFixture general(kGenRegMultinomial, labelled, true);
    general.ReadAll();
    // Both marks are set from the label alone, as this document has no PPMatrix.
    EXPECT_TRUE(general.Reading().interceptSeen);
    EXPECT_TRUE(general.Reading().impliedIntercept);
    ListsFixture manyCategories(kGenRegMultinomial, labelled, false);
    manyCategories.ReadAll();
    // The lists are the same as above, so the intercept test depends on the one-category flag and
    // not just on the label.
    EXPECT_FALSE(manyCategories.Reading().interceptSeen);
}

TEST(TranslatorListsTest, NumbersFactorsBeforeCovariatesAndGivesRoles) {
    // The covariates come first in this document, yet the factors get 0 to 2 and the covariates 3
    // and 4. Within each list the document's order is kept.
    ListsFixture f(kGenRegGeneralLinear,
                   Parameters("<Parameter name=\"a\"/>") +
                       "<CovariateList><Predictor name=\"x2\"/><Predictor name=\"d\"/></CovariateList>"
                       "<FactorList><Predictor name=\"o\"/><Predictor name=\"f\"/><Predictor name=\"e\"/></FactorList>");
    f.ReadAll();
    const RegressionModel* model = f.Model();
    EXPECT_EQ(model->GetPredictorIndex("o"), 0);
    EXPECT_EQ(model->GetPredictorIndex("f"), 1);
    EXPECT_EQ(model->GetPredictorIndex("e"), 2);  // declared without categories: accepted
    EXPECT_EQ(model->GetPredictorIndex("x2"), 3);
    EXPECT_EQ(model->GetPredictorIndex("d"), 4);
    EXPECT_EQ(model->GetVarRole("f"), ScoreModel::kRoleFactor);
    EXPECT_EQ(model->GetVarRole("x2"), ScoreModel::kRoleCovariate);
    EXPECT_TRUE(model->NeedDerivedPredictor());  // d is a derived field
}

// The dictionary of the fixture contains the derived "d" here as well. What counts is whether a
// predictor uses a derived field, not whether one is declared.
TEST(TranslatorListsTest, DataFieldPredictorsNeedNoDerivedValues) {
    ListsFixture f(kGenRegGeneralLinear, Parameters("<Parameter name=\"a\"/>") +
                                             "<CovariateList><Predictor name=\"x1\"/></CovariateList>");
    f.ReadAll();
    EXPECT_FALSE(f.Model()->NeedDerivedPredictor());
}

TEST(TranslatorListsTest, RefusesAFactorWithoutCategoriesUnlessDeclaredSo) {
    ListsFixture f(kGenRegGeneralLinear,
                   Parameters("<Parameter name=\"a\"/>") + "<FactorList><Predictor name=\"e\"/></FactorList>");
    // Parsing marks "e" as declared without categories, which is why the earlier test accepts it
    // as a factor. Clearing the mark before the lists are read leaves a factor whose missing
    // categories have no explanation, and it is refused by name.
    f.Reading().dataDict->GetVar("e")->SetEmptyCateValues(false);
    EXPECT_EQ(f.Outcome(), "E260126(e)");
}

}  // namespace translator_lists_test
