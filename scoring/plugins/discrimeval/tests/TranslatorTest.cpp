// Reading discriminant documents: the refusals with their messages, and what the reader makes
// of coefficient constants, function order, numeric and undeclared categories, triangles of
// inverse covariance matrices and absent priors. Documents are variations of the small
// document of DiscrimDocument.h.
#include "DiscrimDocument.h"

#include "discrimeval/DiscriminantTranslator.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmMessageIds.h"
#include "pmmlcore/XercesWrapper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace translator_test {

using namespace AkVelmoraScore_820;
using DiscrimTest::DocParts;
using DiscrimTest::FailureOf;
using DiscrimTest::ReadModel;

class DiscriminantTranslatorTest : public DiscrimTest::PluginFolderTest {};

// f1 takes x1 alone and f2 takes x2 alone, with no constants. The document has to declare two
// functions for this to be read; the refusal cases below pair it with declarations of three and of
// one.
const char* const kTwoFunctionCoefficients = R"(<function-coefficients>
  <cell row="x1" column="f1" value="1"/>
  <cell row="x2" column="f2" value="1"/>
</function-coefficients>)";

// Each case starts from the parts of the readable small document and changes what its label says,
// so the refusal can be put down to that change. Where a change breaks more than one thing, the
// expected code also shows which check comes first.
TEST_F(DiscriminantTranslatorTest, RefusalsCarryTheirMessages) {
    namespace Msg = VlmMessageId;
    const struct {
        const char* what;
        std::function<void(DocParts&)> change;
        int code;
        std::vector<std::string> params; // the leading texts of the message; empty: not checked
    } cases[] = {
        {"no prior-vector", [](DocParts& d) { d.priors.clear(); }, Msg::kMissingNode, {"prior-vector"}},
        {"no fgc-matrix", [](DocParts& d) { d.fgc.clear(); }, Msg::kMissingNode, {"fgc-matrix"}},
        {"no function-coefficients", [](DocParts& d) { d.coefficients.clear(); }, Msg::kMissingNode,
         {"function-coefficients"}},
        {"no number-functions", [](DocParts& d) { d.modelAttributes = R"(target-variable-name="g")"; },
         Msg::kMissingAttribute, {"number-functions", "discriminant-model"}},
        {"number-functions not an integer",
         [](DocParts& d) { d.modelAttributes = R"(target-variable-name="g" number-functions="one")"; },
         Msg::kInvalidValueOfType, {"one", "integer"}},
        {"three functions declared, two named",
         [](DocParts& d) {
             // Both parts change together: the count says 3 while the coefficient cells name f1
             // and f2. The message carries the declared count first and the number found after the
             // two names that locate it.
             d.modelAttributes = R"(target-variable-name="g" number-functions="3")";
             d.coefficients = kTwoFunctionCoefficients;
         },
         Msg::kValueCountMismatch, {"3", "number-functions", "discriminant-model", "2", "column", "function-coefficients"}},
        {"a function beyond the one declared", [](DocParts& d) { d.coefficients = kTwoFunctionCoefficients; },
         Msg::kValueCountMismatch, {"1", "number-functions", "discriminant-model", "2"}},
        {"target not in the dictionary",
         [](DocParts& d) { d.modelAttributes = R"(target-variable-name="h" number-functions="1")"; },
         Msg::kMissingVariable, {"h", "dictionary"}},
        {"coefficient row not a predictor",
         [](DocParts& d) { d.coefficients = R"(<function-coefficients><cell row="g" column="f1" value="1"/></function-coefficients>)"; },
         Msg::kMissingVariable, {"g", "dictionary"}},
        {"predictor stored as text",
         [](DocParts& d) {
             // This dictionary also lacks x2, which the coefficients still name, and declares no
             // categories for g. The expected refusal is about the storage of x1, so predictor
             // types are checked before the coefficient rows are matched.
             d.dictionary = R"(<dictionary>
  <variable name="x1" storage-type="STRING" measurement-level="NOMINAL"/>
  <variable name="g" storage-type="STRING" measurement-level="NOMINAL"/>
</dictionary>)";
         },
         Msg::kNotNumeric, {"x1"}},
        {"no predictor",
         [](DocParts& d) {
             // The target does not count as a predictor, so a dictionary that holds nothing else
             // leaves none. The coefficient rows x1 and x2 would have no match either, but the
             // missing predictor is reported first.
             d.dictionary = R"(<dictionary><variable name="g" storage-type="STRING" measurement-level="NOMINAL"/></dictionary>)";
         },
         Msg::kMissingPredictor, {}},
        {"centroid row not a declared category",
         [](DocParts& d) { d.fgc = R"(<fgc-matrix><cell row="c" column="f1" value="1"/></fgc-matrix>)"; },
         Msg::kMissingDefinitionOfIn, {"c", "variable", "dictionary"}},
        {"centroid column not a function",
         [](DocParts& d) { d.fgc = R"(<fgc-matrix><cell row="a" column="f9" value="1"/></fgc-matrix>)"; },
         Msg::kInvalidAttributeValueIn, {"f9", "column", "cell"}},
        {"no category at all",
         [](DocParts& d) {
             // Both changes are needed. A target without declared categories takes them from the
             // centroid rows, so the refusal comes when the centroid matrix is empty too.
             d.dictionary = R"(<dictionary>
  <variable name="x1" storage-type="NUMERIC" measurement-level="CONTINUOUS"/>
  <variable name="x2" storage-type="NUMERIC" measurement-level="CONTINUOUS"/>
  <variable name="g" storage-type="STRING" measurement-level="NOMINAL"/>
</dictionary>)";
             d.fgc = "<fgc-matrix/>";
         },
         Msg::kRequiredValueList, {"g"}},
        {"centroid cell without a row, categories undeclared",
         [](DocParts& d) {
             // With no declared categories, the one centroid cell supplies the category, and
             // without a row its name is empty. The refusal then comes later, at the prior of a,
             // which matches no category.
             d.dictionary = R"(<dictionary>
  <variable name="x1" storage-type="NUMERIC" measurement-level="CONTINUOUS"/>
  <variable name="x2" storage-type="NUMERIC" measurement-level="CONTINUOUS"/>
  <variable name="g" storage-type="STRING" measurement-level="NOMINAL"/>
</dictionary>)";
             // The value made for the empty category name was leaked (the leak checker tells).
             d.fgc = R"(<fgc-matrix><cell column="f1" value="1"/></fgc-matrix>)";
         },
         Msg::kInvalidAttributeValueIn, {"a", "target-category", "prior-value"}},
        {"wrong child of function-coefficients",
         [](DocParts& d) { d.coefficients = R"(<function-coefficients><row/></function-coefficients>)"; },
         Msg::kInvalidNodeExpect, {"row", "cell", "function-coefficients"}},
        {"wrong child of prior-vector", [](DocParts& d) { d.priors = "<prior-vector><cell/></prior-vector>"; },
         Msg::kInvalidNodeExpect, {"cell", "prior-value", "prior-vector"}},
        {"prior of an unknown category",
         [](DocParts& d) { d.priors = R"(<prior-vector><prior-value target-category="z" value="1"/></prior-vector>)"; },
         Msg::kInvalidAttributeValueIn, {"z", "target-category", "prior-value"}},
        {"prior that is no number",
         [](DocParts& d) { d.priors = R"(<prior-vector><prior-value target-category="a" value="one"/></prior-vector>)"; },
         Msg::kInvalidValueOfType, {"one", "double"}},
        {"prior with an empty value, which counts as none",
         [](DocParts& d) { d.priors = R"(<prior-vector><prior-value target-category="a" value=""/></prior-vector>)"; },
         Msg::kMissingAttribute, {"value", "prior-value"}},
        {"one category without an inverse covariance",
         [](DocParts& d) {
             // The matrix for a is complete for its one function; the refusal is due to b, which
             // has none. Leaving out all the matrices is accepted and gives identities, but
             // leaving out some of them is not.
             d.invCovs = R"(<inv-gcov-matrices><inv-gcov-matrix target-category="a">
  <cell row="f1" column="f1" value="2"/></inv-gcov-matrix></inv-gcov-matrices>)";
         },
         Msg::kUniqueValueCountMismatch, {"0", "number-functions", "discriminant-model", "column", "cell", "function-coefficients"}},
        {"inverse covariance of an unknown category",
         [](DocParts& d) { d.invCovs = R"(<inv-gcov-matrices><inv-gcov-matrix target-category="z"/></inv-gcov-matrices>)"; },
         Msg::kInvalidAttributeValueIn, {"z", "target-category", "inv-gcov-matrix"}},
        {"inverse covariance row not a function",
         [](DocParts& d) {
             // The small document has the single function f1, so the column is right and the row
             // f2 is what the message names.
             d.invCovs = R"(<inv-gcov-matrices><inv-gcov-matrix target-category="a">
  <cell row="f2" column="f1" value="2"/></inv-gcov-matrix></inv-gcov-matrices>)";
         },
         Msg::kInvalidAttributeValueIn, {"f2", "row", "cell"}},
        {"more functions than predictors",
         [](DocParts& d) {
             // Three functions are declared and three are named, so the count check is passed. The
             // small document has just two predictors, x1 and x2, and 3 functions on 2 predictors
             // are refused.
             d.modelAttributes = R"(target-variable-name="g" number-functions="3")";
             d.coefficients = R"(<function-coefficients>
  <cell row="x1" column="f1" value="1"/><cell row="x2" column="f2" value="1"/><cell row="x1" column="f3" value="1"/>
</function-coefficients>)";
         },
         Msg::kInvalidAttributeValueIn, {"3", "number-functions", "discriminant-model"}},
        {"wrong child of inv-gcov-matrices",
         [](DocParts& d) { d.invCovs = "<inv-gcov-matrices><cell/></inv-gcov-matrices>"; }, Msg::kInvalidNodeExpect,
         {"cell", "inv-gcov-matrix", "inv-gcov-matrices"}},
    };
    for (const auto& c : cases) {
        // A fresh set of parts for each case keeps one change from reaching the next case.
        DocParts parts;
        c.change(parts);
        const DiscrimTest::Failure failure = FailureOf(parts.Render());
        EXPECT_EQ(failure.code, c.code) << c.what;
        // Compares as many leading texts as the case lists; the message may have more. The ASSERT
        // stops the test before it would index past the end of a shorter message.
        for (size_t i = 0; i < c.params.size(); ++i) {
            ASSERT_LT(i, failure.params.size()) << c.what;
            EXPECT_EQ(failure.params[i], c.params[i]) << c.what << " text " << i;
        }
    }
}

// Reads the parts unchanged. This fixes the defaults that the other tests build on: predictors x1
// and x2, categories a and b, one function, equal priors.
TEST_F(DiscriminantTranslatorTest, SmallDocumentReadsAsWritten) {
    std::unique_ptr<DAModel> model = ReadModel(DocParts().Render());
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetVersionInfo(), nullptr);
    EXPECT_EQ(model->GetVersionInfo()->GetVersionInfo(), "2.0");
    std::string target;
    model->GetTargetVarName(target);
    EXPECT_EQ(target, "g");
    EXPECT_EQ(model->GetVarRole("g"), ScoreModel::kRoleTarget);
    EXPECT_EQ(model->GetVarRole("x2"), ScoreModel::kRolePredictor);
    // Predictors in dictionary order, the target left out wherever it stands.
    EXPECT_EQ(model->GetPredictorNames(), (std::vector<std::string>{"x1", "x2"}));
    EXPECT_EQ(model->GetCategoryNames(), (std::vector<std::string>{"a", "b"}));
    // A cell with a row sets a coefficient, one without sets the function's constant.
    EXPECT_EQ(model->GetFunctionCoefficients().GetElement(0, 0), 1.0);
    // Coefficients are indexed by predictor and then function, so (1, 0) is x2 in f1. The
    // constants form a single row with one column per function.
    EXPECT_EQ(model->GetFunctionCoefficients().GetElement(1, 0), 0.5);
    EXPECT_EQ(model->GetFunctionConstants().GetElement(0, 0), -1.0);
    // There is one centroid matrix per category, each a single row over the functions; index 1 is
    // b.
    EXPECT_EQ(model->GetFGCs()[1].GetElement(0, 0), 2.0);
    // Without inverse covariance matrices: identity and absolute determinant 1.
    EXPECT_EQ(model->GetInvCovs()[0].GetElement(0, 0), 1.0);
    EXPECT_EQ(model->GetAbsoluteDinv(), (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(model->GetPriorProbs(), (std::vector<double>{0.5, 0.5}));
}

// The function called second appears first and gets index 0, and the one called first gets index
// 1. The names run against their order of appearance, so sorting them, or numbering them by name,
// would fail here.
TEST_F(DiscriminantTranslatorTest, FunctionsAreNumberedByFirstAppearance) {
    DocParts parts;
    parts.modelAttributes = R"(target-variable-name="g" number-functions="2")";
    parts.coefficients = R"(<function-coefficients>
  <cell row="x1" column="second" value="3"/>
  <cell row="x2" column="first" value="4"/>
  <cell column="second" value="7"/>
</function-coefficients>)";
    // The centroids name their function by text, so this cell has to follow the numbering set by
    // the coefficients: category b, index 1, and function first, column 1. Category a has no cell
    // at all and keeps 0.
    parts.fgc = R"(<fgc-matrix><cell row="b" column="first" value="5"/></fgc-matrix>)";
    std::unique_ptr<DAModel> model = ReadModel(parts.Render());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetFunctionNames(), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(model->GetFunctionCoefficients().GetElement(0, 0), 3.0);
    EXPECT_EQ(model->GetFunctionCoefficients().GetElement(1, 1), 4.0);
    // No cell names x1 together with the function first, so that coefficient stays 0.
    EXPECT_EQ(model->GetFunctionCoefficients().GetElement(0, 1), 0.0);
    EXPECT_EQ(model->GetFunctionConstants().GetElement(0, 0), 7.0);
    EXPECT_EQ(model->GetFGCs()[1].GetElement(0, 1), 5.0);
    EXPECT_EQ(model->GetFGCs()[0].GetElement(0, 1), 0.0);
}

// The target lists no categories, so the rows of the centroid cells supply them: b, a, b gives b
// and a, with the repeated row adding nothing. Index 0 is therefore b, and its centroid is first 2
// and then 3.
TEST_F(DiscriminantTranslatorTest, UndeclaredCategoriesComeFromTheCentroidRowsInOrder) {
    DocParts parts;
    parts.dictionary = R"(<dictionary>
  <variable name="x1" storage-type="NUMERIC" measurement-level="CONTINUOUS"/>
  <variable name="x2" storage-type="NUMERIC" measurement-level="CONTINUOUS"/>
  <variable name="g" storage-type="STRING" measurement-level="NOMINAL"/>
</dictionary>)";
    parts.fgc = R"(<fgc-matrix>
  <cell row="b" column="f1" value="2"/>
  <cell row="a" column="f1" value="0"/>
  <cell row="b" column="f1" value="3"/>
</fgc-matrix>)";
    std::unique_ptr<DAModel> model = ReadModel(parts.Render());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetCategoryNames(), (std::vector<std::string>{"b", "a"}));
    // A later cell for the same place overwrites an earlier one.
    EXPECT_EQ(model->GetFGCs()[0].GetElement(0, 0), 3.0);
    // The target gains one value label per category, in that order.
    const ScoreValueLabelSet* labels = model->GetTargetVar()->GetValueLabels();
    ASSERT_NE(labels, nullptr);
    ASSERT_EQ(labels->GetAllValueLabels().size(), 2u);
    EXPECT_EQ(labels->GetAllValueLabels()[0]->GetValue()->GetString(), "b");
    EXPECT_EQ(labels->GetAllValueLabels()[1]->GetLabel(), "a");
}

// The target is stored as a number, so a category written in the document is matched by its value
// and not by its text. The names keep the text of the declaration: a centroid row 1.0 finds the
// category that is listed as 1.
TEST_F(DiscriminantTranslatorTest, NumericTargetCategoriesMatchByNumber) {
    const struct {
        const char* what;
        const char* labels;       // the category elements of the target
        const char* rows[2];      // the centroid rows of categories 0 and 1, as written
        std::vector<std::string> names;
    } cases[] = {
        {"1.0 names the category 1", R"(<category value="1"/><category value="2"/>)", {"1.0", "2"}, {"1", "2"}},
        // Categories filed by their six-digit text would both read "1e+06" and the second row
        // would land on the first category.
        {"1000001 and 1000002 stay apart", R"(<category value="1000001"/><category value="1000002"/>)",
         {"1000001", "1000002"}, {"1000001", "1000002"}},
    };
    for (const auto& c : cases) {
        DocParts parts;
        parts.dictionary = std::string(R"(<dictionary>
  <variable name="x1" storage-type="NUMERIC" measurement-level="CONTINUOUS"/>
  <variable name="x2" storage-type="NUMERIC" measurement-level="CONTINUOUS"/>
  <variable name="g" storage-type="NUMERIC" measurement-level="NOMINAL"><categories>)") +
                           c.labels + "</categories></variable></dictionary>";
        // The centroids -1 and 4 both differ from 0, which a place without a cell holds. If the
        // second row landed on the first category, index 0 would read 4 and index 1 would read 0.
        parts.fgc = std::string("<fgc-matrix><cell row=\"") + c.rows[0] + R"(" column="f1" value="-1"/><cell row=")" +
                    c.rows[1] + R"(" column="f1" value="4"/></fgc-matrix>)";
        // The second category alone gets a prior, so the check also shows that the prior is filed
        // under the right index and does not simply go to the first place.
        parts.priors = std::string("<prior-vector><prior-value target-category=\"") + c.rows[1] +
                       R"(" value="0.25"/></prior-vector>)";
        std::unique_ptr<DAModel> model = ReadModel(parts.Render());
        ASSERT_NE(model, nullptr) << c.what;
        EXPECT_EQ(model->GetCategoryNames(), c.names) << c.what;
        EXPECT_EQ(model->GetFGCs()[0].GetElement(0, 0), -1.0) << c.what;
        EXPECT_EQ(model->GetFGCs()[1].GetElement(0, 0), 4.0) << c.what;
        // A category without a prior has prior 0.
        EXPECT_EQ(model->GetPriorProbs(), (std::vector<double>{0.0, 0.25})) << c.what;
        // The category's name is turned into a number and looked up as a numeric value, as a
        // caller holding a number would do. This has to find index 1 for 1000002 as well as for 2.
        const NumericValue second(NumericValue(c.names[1]).GetDouble());
        EXPECT_EQ(model->Catindex(&second), 1) << c.what;
    }
}

// The matrix for b is given by its lower triangle and the one for a by its upper triangle, and b
// comes first in the document. So the test also shows that the matrices are stored in category
// order, whatever the order in which they are written.
TEST_F(DiscriminantTranslatorTest, OneTriangleOfAnInverseCovarianceMakesItSymmetric) {
    DocParts parts;
    parts.modelAttributes = R"(target-variable-name="g" number-functions="2")";
    parts.coefficients = kTwoFunctionCoefficients;
    parts.fgc = R"(<fgc-matrix><cell row="b" column="f2" value="1"/></fgc-matrix>)";
    parts.invCovs = R"(<inv-gcov-matrices>
  <inv-gcov-matrix target-category="b">
    <cell row="f1" column="f1" value="3"/><cell row="f2" column="f1" value="0.5"/><cell row="f2" column="f2" value="1"/>
  </inv-gcov-matrix>
  <inv-gcov-matrix target-category="a">
    <cell row="f1" column="f1" value="2"/><cell row="f1" column="f2" value="-1"/><cell row="f2" column="f2" value="4"/>
  </inv-gcov-matrix>
</inv-gcov-matrices>)";
    std::unique_ptr<DAModel> model = ReadModel(parts.Render());
    ASSERT_NE(model, nullptr);
    // The one cell off the diagonal is copied across it: -1 at (f1, f2) also fills (f2, f1) for a,
    // and 0.5 at (f2, f1) also fills (f1, f2) for b. The numbers are exact in binary, so plain
    // equality will do.
    EXPECT_TRUE(model->GetInvCovs()[0] == DMatrix(2, 2, {{2, -1}, {-1, 4}}));
    EXPECT_TRUE(model->GetInvCovs()[1] == DMatrix(2, 2, {{3, 0.5}, {0.5, 1}}));
    // |det|: 2·4 − 1 = 7 and 3·1 − 0.25 = 2.75.
    EXPECT_EQ(model->GetAbsoluteDinv(), (std::vector<double>{7.0, 2.75}));
}

// The cells of the centroid and inverse covariance matrices name their function and category;
// a text that reads as a position (past the end, negative, beyond every int, not whole) names
// none and is refused, never taken as an index.
TEST_F(DiscriminantTranslatorTest, CellsNamedByPositionAreRefused) {
    namespace Msg = VlmMessageId;
    // The small document's one function is called f1, so none of these texts is a name, though
    // some would convert to a number. In each document one attribute is wrong: the cell's row in
    // the first, its column in the second.
    for (const char* text : {"1", "2", "3", "0", "-5", "2147483648", "1.5", "1e3"}) {
        DocParts inverse;
        inverse.invCovs = std::string(R"(<inv-gcov-matrices><inv-gcov-matrix target-category="a"><cell row=")") + text +
                          R"(" column="f1" value="1"/></inv-gcov-matrix></inv-gcov-matrices>)";
        const DiscrimTest::Failure a = FailureOf(inverse.Render());
        EXPECT_EQ(a.code, Msg::kInvalidAttributeValueIn) << text;
        // Here the whole list of texts is compared, not just its start, so the message has to
        // quote the refused text unchanged and name the attribute that held it.
        EXPECT_EQ(a.params, (std::vector<std::string>{text, "row", "cell"})) << text;

        DocParts centroid;
        centroid.fgc = std::string(R"(<fgc-matrix><cell row="a" column=")") + text + R"(" value="0"/></fgc-matrix>)";
        const DiscrimTest::Failure c = FailureOf(centroid.Render());
        EXPECT_EQ(c.code, Msg::kInvalidAttributeValueIn) << text;
        EXPECT_EQ(c.params, (std::vector<std::string>{text, "column", "cell"})) << text;
    }
}

// Calls the lookup directly, without a document, to compare its two modes on the same names.
TEST(DiscriminantTranslatorIndexOf, TextOrNumber) {
    // Declared before the translator, so it is destroyed after it and outlives the transcoder that
    // the translator creates.
    XercesWrapper scope; // the transcoder belongs to the parser platform
    DiscriminantTranslator translator;
    translator.CreateTranscoder("UTF-8");
    const std::vector<std::string> names = {"2", "1", "1.0"};
    EXPECT_EQ(translator.IndexOf(names, std::string("1.0"), false), 2);
    // As text, 1.0 matches the third name alone. As a number it equals both 1 and 1.0, and the
    // first of them, index 1, is returned.
    EXPECT_EQ(translator.IndexOf(names, std::string("1.0"), true), 1);
    EXPECT_EQ(translator.IndexOf(names, std::string("3"), true), -1);
}

// A short document of p predictors and as many functions, c categories and one inverse
// covariance cell per category: the matrices it names would hold c * p * p cells.
std::string WideDocument(int p, int c) {
    // The text grows with p + c while the matrices it asks for grow with c * p * p. For p = 20 and
    // c = 4 that is 80 cells in all for the inverse covariances named by 4 written ones,
    // multiplied by another 20.
    std::ostringstream d;
    d << "<?xml version=\"1.0\"?>\n<vorn-ml version=\"2.0\"><dictionary>";
    for (int i = 0; i < p; ++i) {
        d << "<variable name=\"x" << i << "\" storage-type=\"NUMERIC\" measurement-level=\"CONTINUOUS\"/>";
    }
    d << "<variable name=\"g\" storage-type=\"STRING\" measurement-level=\"NOMINAL\"/></dictionary><model>"
      << "<discriminant-model target-variable-name=\"g\" number-functions=\"" << p << "\"><function-coefficients>";
    // Predictor i belongs to function i alone. This names exactly p functions for p predictors, so
    // neither the check of the declared count nor the one against more functions than predictors
    // can refuse the document first.
    for (int i = 0; i < p; ++i) d << "<cell row=\"x" << i << "\" column=\"f" << i << "\" value=\"1\"/>";
    d << "</function-coefficients><fgc-matrix>";
    // The target has no declared categories, so these rows also create the c categories, in the
    // order c0, c1 and so on.
    for (int k = 0; k < c; ++k) d << "<cell row=\"c" << k << "\" column=\"f0\" value=\"" << k << "\"/>";
    d << "</fgc-matrix><inv-gcov-matrices>";
    // One cell is enough to ask for a whole p × p matrix. Each category gets one, since a document
    // with matrices for just some categories is refused for that reason.
    for (int k = 0; k < c; ++k) {
        d << "<inv-gcov-matrix target-category=\"c" << k << "\"><cell row=\"f0\" column=\"f0\" value=\"1\"/>"
          << "</inv-gcov-matrix>";
    }
    d << "</inv-gcov-matrices><prior-vector>";
    for (int k = 0; k < c; ++k) d << "<prior-value target-category=\"c" << k << "\" value=\"" << 1.0 / c << "\"/>";
    d << "</prior-vector></discriminant-model></model></vorn-ml>";
    return d.str();
}

// 1,100 functions in 4 inverse covariance matrices would be 4.8 million cells (twice, as the
// model keeps a copy): refused before any matrix is sized, in a document of some 150 KB.
TEST_F(DiscriminantTranslatorTest, MatricesBeyondTheCellLimitAreRefusedBeforeSizing) {
    // 4 * 1100 * 1100 is 4,840,000 cells. The document is otherwise well formed, so what is left
    // to object to is the size, and the message names the function count that causes it.
    const std::string wide = WideDocument(1100, 4);
    // Keeps the example honest: the refusal has to come from the size of the matrices and not from
    // a long document.
    EXPECT_LT(wide.size(), 200000u);
    const DiscrimTest::Failure failure = FailureOf(wide);
    EXPECT_EQ(failure.code, VlmMessageId::kInvalidAttributeValueIn);
    EXPECT_EQ(failure.params, (std::vector<std::string>{"1100", "number-functions", "discriminant-model"}));
    // Within the limit the same shape reads (its matrices are then the model's business).
    const DiscrimTest::Failure small = FailureOf(WideDocument(20, 4));
    // 4 * 20 * 20 is 1,600 cells. The comparison rules out the limit's code and nothing else, so
    // the test still holds if such a document is read or is refused for a different reason.
    EXPECT_NE(small.code, VlmMessageId::kInvalidAttributeValueIn);
}

}  // namespace translator_test
