// Contrast matrices of factors read from document fragments: the three forms, what the binary
// logistic and Cox models receive, the refusals with their exact messages, and a binary logistic
// model under a sum-to-zero contrast read from fragments that scores as R's fit.
#include "MatrixReadingFixture.h"
#include "ThrownMessage.h"

#include "genregeval/BLRModel.h"
#include "genregeval/CoxRegModel.h"
#include "genregeval/GLRModel.h"
#include "genregeval/MLRResult.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreValue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace translator_contrast_test {

using namespace AkVelmoraScore_820;
using namespace matrixreading;

// Roles that pair with a name in ModelSpec::predictors. The factor role is what Spec gives to the
// variable under test; the covariate role is needed just by the golden-model test at the end, for
// x.
constexpr int kFactor = ScoreModel::kRoleFactor;
constexpr int kCovariate = ScoreModel::kRoleCovariate;

// The attributes are pasted straight behind the type attribute, so the caller must bring the
// leading blank: Row("1 0", " n=\"3\"") gives an Array with type and n, then the text 1 0. The
// numbers are not counted, which lets a case declare an n that contradicts them.
std::string Row(const std::string& numbers, const std::string& attributes = "") {
    return "<Array type=\"real\"" + attributes + ">" + numbers + "</Array>";
}
// The declared sizes are independent of the body on purpose. A case can declare three rows and
// supply one or four, or declare zero or negative columns, and so reach the reader's size checks.
std::string Matrix(int rows, int cols, const std::string& body) {
    return "<Matrix nbRows=\"" + std::to_string(rows) + "\" nbCols=\"" + std::to_string(cols) + "\">" + body +
           "</Matrix>";
}
// The order of the values is the order of the elements, and that order pairs them with the matrix
// rows: the first category belongs to the first Array, whatever its place among the factor's own
// values.
std::string Categories(const std::vector<std::string>& values) {
    std::string out = "<Categories>";
    for (const std::string& v : values) out += "<Category value=\"" + v + "\"/>";
    return out + "</Categories>";
}
// With typed false the contrastMatrixType attribute is left out. For a binary logistic model this
// decides whether a bare Matrix is read: the same three-row matrix on n is stored when typed and
// passed over when not. The basis and extension cases are written untyped.
std::string Predictor(const std::string& name, const std::string& body, bool typed = true) {
    return "<FactorList><Predictor name=\"" + name + "\"" + (typed ? " contrastMatrixType=\"sum\"" : "") + ">" +
           body + "</Predictor></FactorList>";
}
// The row tag follows from the outer tag, so x-Basis holds x-BasisRow and X-Basis holds
// X-BasisRow. Each pair in r is a category value and the row's numbers, written as plain text
// without an Array. As in Matrix, the declared sizes need not fit the rows given.
std::string Basis(const char* tag, int rows, int cols, const std::vector<std::pair<std::string, std::string>>& r) {
    const std::string rowTag = std::string(tag) + "Row";
    std::string out = "<" + std::string(tag) + " nRow=\"" + std::to_string(rows) + "\" nCol=\"" +
                      std::to_string(cols) + "\">";
    for (const auto& row : r) out += "<" + rowTag + " value=\"" + row.first + "\">" + row.second + "</" + rowTag + ">";
    return out + "</" + tag + ">";
}

// Sum-to-zero coding of three levels in two columns: the last row is the negative sum of the
// others, so each column adds up to zero (1 + 0 - 1 and 0 + 1 - 1). Cases append a fourth row to
// it to overrun the declared count.
const std::string kSum3 = Row("1 0") + Row("0 1") + Row("-1 -1");

// Returns a new model as a raw pointer. The tests pass it straight to MatrixReading, reach it
// again through Model() and never delete it themselves. A kind that is neither binary logistic nor
// Cox gets a GLRModel, so a new kind needs its own case here and in TypeText.
RegressionModel* NewModel(int kind) {
    switch (kind) {
    case kGenRegBinaryLogistic:
        return new BLRModel();
    case kGenRegCox:
        return new CoxRegModel(26);
    default:
        return new GLRModel();
    }
}

// Must stay in step with NewModel, and the spelling matters beyond the spec: the refusal of a
// basis quotes the model type, as in E260302(x-Basis;CoxRegression).
const char* TypeText(int kind) {
    switch (kind) {
    case kGenRegBinaryLogistic:
        return "binaryLogistic";
    case kGenRegCox:
        return "CoxRegression";
    default:
        return "generalLinear";
    }
}

// An empty factor name leaves the predictor list empty. The variable can still be looked up by the
// test, but the model does not know it as a predictor, which is how the E260162 cases make the
// model turn down a matrix that was read.
ModelSpec Spec(int kind, const std::string& factor) {
    ModelSpec spec;
    spec.kind = kind;
    spec.modelType = TypeText(kind);
    if (!factor.empty()) spec.predictors = {{factor, kFactor}};
    return spec;
}

// Reads the factor's contrast matrix as the factor list does.
std::string ReadFactor(MatrixReading& r, const std::string& factor) {
    // Outcome turns the call into text, "ok" when nothing is thrown and otherwise the message, so
    // one string comparison covers both success and refusal.
    return thrown::Outcome([&] {
        r.Translator().ReadContrastMatrix(r.Reading(), r.Element("Predictor"), r.Var(factor));
    });
}

// Rows are joined by a bar and numbers by a blank, so {{1, 0}, {-1, -1}} becomes "1 0|-1 -1". The
// stream keeps its default six significant digits; that is enough for the small whole numbers
// compared here, but would hide a difference in later digits.
std::string Text(const std::vector<std::vector<double>>& matrix) {
    std::ostringstream out;
    for (size_t i = 0; i < matrix.size(); ++i) {
        out << (i > 0 ? "|" : "");
        for (size_t j = 0; j < matrix[i].size(); ++j) out << (j > 0 ? " " : "") << matrix[i][j];
    }
    return out.str();
}
// Same form for a single vector, used for the factor levels: {2, 0, 1} becomes "2 0 1".
std::string Text(const std::vector<double>& values) {
    std::ostringstream out;
    for (size_t i = 0; i < values.size(); ++i) out << (i > 0 ? " " : "") << values[i];
    return out.str();
}

// One row of the table: the fragment to read and what must come of it. The factor names used are
// s, whose values are a, b and c, and n, whose labels are 1, 2 and 3.
struct BinaryCase {
    const char* name;
    std::string factor;
    std::string body;     // the FactorList
    std::string outcome;  // "ok" or the message
    // Empty for a refusal, and also for an "ok" reading that stores no matrix, such as an
    // extension with another name. In both cases the loop expects the model to hold no matrix at
    // all.
    std::string levels;   // of the model's only matrix, when ok
    std::string matrix;
};

// Levels and matrix rows run in parallel: entry i of the levels is the category of row i. With the
// categories listed as c, a, b the rows stay in document order and the levels become 2 0 1, so c,
// whose index is 2, owns the row 1 0. Sorting one side without the other would give categories the
// wrong contrasts.
TEST(TranslatorContrast, BinaryLogisticFormsAndRefusals) {
    // In the basis case with a row left out, three rows are declared but just c and a are named.
    // They take the first two places, the remaining label b (index 1) takes the third with a zero
    // row, hence levels 2 0 1 and matrix 1|2|0. In the count refusals the message puts the
    // declared number first and the found one after the attribute: 3 declared by nbRows against 2
    // Category elements reads E260246(3;nbRows;2;Category;Categories).
    const std::vector<BinaryCase> cases = {
        {"4.1 with categories: string levels are encoder indexes", "s",
         Predictor("s", Categories({"a", "b", "c"}) + Matrix(3, 2, kSum3)), "ok", "0 1 2", "1 0|0 1|-1 -1"},
        {"4.1 in another order keeps the rows with their categories", "s",
         Predictor("s", Categories({"c", "a", "b"}) + Matrix(3, 2, kSum3)), "ok", "2 0 1", "1 0|0 1|-1 -1"},
        {"4.1 without categories: numeric levels from the labels", "n", Predictor("n", Matrix(3, 2, kSum3)), "ok",
         "1 2 3", "1 0|0 1|-1 -1"},
        {"fewer rows than declared keep zeros", "n", Predictor("n", Matrix(3, 2, Row("1 0"))), "ok", "1 2 3",
         "1 0|0 0|0 0"},
        {"x-Basis", "s",
         Predictor("s", Basis("x-Basis", 3, 1, {{"b", "1"}, {"a", "2"}, {"c", "3"}}), false), "ok", "1 0 2",
         "1|2|3"},
        {"x-Basis with a row left out: its category is the unnamed label", "s",
         Predictor("s", Basis("x-Basis", 3, 1, {{"c", "1"}, {"a", "2"}}), false), "ok", "2 0 1", "1|2|0"},
        {"X-Basis in the contrastMatrix extension", "n",
         Predictor("n",
                   "<Extension name=\"contrastMatrix\">" +
                       Basis("X-Basis", 3, 1, {{"1", "5"}, {"2", "6"}, {"3", "7"}}) + "</Extension>",
                   false),
         "ok", "1 2 3", "5|6|7"},
        {"categories count differs from nbRows", "s", Predictor("s", Categories({"a", "b"}) + Matrix(3, 2, kSum3)),
         "E260246(3;nbRows;2;Category;Categories)", "", ""},
        {"nbRows differs from the factor's categories", "s",
         Predictor("s", Categories({"a", "b"}) + Matrix(2, 2, Row("1 0") + Row("0 1"))), "E260249(2;nbRows;3;s)",
         "", ""},
        {"a category outside the factor's values", "s",
         Predictor("s", Categories({"a", "z", "c"}) + Matrix(3, 2, kSum3)), "E260127(z;s)", "", ""},
        {"a child of Categories that is not Category", "s",
         Predictor("s", "<Categories><Category value=\"a\"/><Other/></Categories>" + Matrix(3, 2, kSum3)),
         "E260178(Other;Category;Categories)", "", ""},
        {"Category without value", "s", Predictor("s", "<Categories><Category/></Categories>" + Matrix(3, 2, kSum3)),
         "E260120(value;Category)", "", ""},
        {"no Matrix after Categories", "s", Predictor("s", Categories({"a", "b", "c"}) + "<Other/>"),
         "E260115(Matrix;Predictor)", "", ""},
        {"no Matrix at all", "s", Predictor("s", "<Other/>"), "E260115(Matrix;x-Basis)", "", ""},
        {"type attribute without children", "s", Predictor("s", ""), "E260115(x-Basis;Predictor)", "", ""},
        {"a row whose n differs from nbCols", "s",
         Predictor("s", Categories({"a", "b", "c"}) + Matrix(3, 2, Row("1 0", " n=\"3\"") + Row("0 1") + Row("1 1"))),
         "E260214(3;n;Matrix;2;nbCols;Matrix)", "", ""},
        {"a row more than nbRows", "s",
         Predictor("s", Categories({"a", "b", "c"}) + Matrix(3, 2, kSum3 + Row("5 5"))),
         "E260246(3;nbRows;4;Array;Matrix)", "", ""},
        {"a row more than the labels", "n", Predictor("n", Matrix(3, 2, kSum3 + Row("5 5"))), "E260292(3;n)", "",
         ""},
        {"no columns", "s", Predictor("s", Categories({"a", "b", "c"}) + Matrix(3, 0, "")),
         "E260153(0;nbCols;Matrix)", "", ""},
        {"negative columns", "n", Predictor("n", Matrix(3, -2, "")), "E260153(-2;nbCols;Matrix)", "", ""},
        {"nbCols absent", "n", Predictor("n", "<Matrix nbRows=\"3\"/>"), "E260120(nbCols;Matrix)", "", ""},
        {"a row with too few numbers", "n", Predictor("n", Matrix(3, 2, Row("1"))), "E260241(2;nbCols;1)", "", ""},
        {"a row with more numbers than its own n", "s",
         Predictor("s", Categories({"a", "b", "c"}) + Matrix(3, 2, Row("1 0 0", " n=\"2\""))), "E260241(2;n;3)",
         "", ""},
        {"x-Basis row count differs from the categories", "s",
         Predictor("s", Basis("x-Basis", 2, 1, {{"a", "1"}, {"b", "2"}}), false), "E260249(2;nRow;3;s)", "", ""},
        {"x-Basis row value not a category", "s",
         Predictor("s", Basis("x-Basis", 3, 1, {{"a", "1"}, {"q", "2"}}), false), "E260127(q;s)", "", ""},
        {"x-Basis row more than nRow", "s",
         Predictor("s", Basis("x-Basis", 3, 1, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"a", "4"}}), false),
         "E260246(3;nRow;4;x-BasisRow;x-Basis)", "", ""},
        {"x-Basis without nCol", "s", Predictor("s", "<x-Basis nRow=\"3\"/>", false), "E260120(nCol;x-Basis)", "",
         ""},
        {"extension without name", "s", Predictor("s", "<Extension/>", false), "E260120(name;Extension)", "", ""},
        {"another extension: no matrix", "s", Predictor("s", "<Extension name=\"other\"/>", false), "ok", "", ""},
        {"a bare Matrix is not read for this kind", "n", Predictor("n", Matrix(3, 2, kSum3), false), "ok", "", ""},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model and reading for each case, so the matrix at index 0 can come from no other
        // case.
        MatrixReading r(NewModel(kGenRegBinaryLogistic), Spec(kGenRegBinaryLogistic, c.factor), c.body);
        // A wrong outcome ends the whole test here, because the expectations below mean nothing
        // for a reading that ended differently.
        ASSERT_EQ(ReadFactor(r, c.factor), c.outcome);
        const auto* model = static_cast<BLRModel*>(r.Model());
        if (c.levels.empty()) {
            EXPECT_TRUE(model->GetContrastMatrices().empty());
            continue;
        }
        // Guards the two index accesses that follow; with no matrix stored they would read past
        // the end.
        ASSERT_EQ(model->GetContrastMatrices().size(), 1u);
        EXPECT_EQ(Text(model->GetFactorLevels()[0]), c.levels);
        EXPECT_EQ(Text(model->GetContrastMatrices()[0]), c.matrix);
    }
}

// The first argument of the message is the element that held the matrix, in the spelling of the
// document: x-Basis and X-Basis stay distinct. The X-Basis case has no rows at all and is still
// offered to the model, so the refusal does not depend on the row contents.
TEST(TranslatorContrast, ModelRefusingTheFactorGives260162ByForm) {
    // The factor is no predictor of the model, so the model refuses its matrix.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Predictor("n", Matrix(3, 1, Row("1") + Row("2") + Row("3"))), "E260162(Matrix;n)"},
        {Predictor("n", Basis("x-Basis", 3, 1, {{"1", "1"}}), false), "E260162(x-Basis;n)"},
        {Predictor("n", "<Extension name=\"contrastMatrix\">" + Basis("X-Basis", 3, 1, {}) + "</Extension>", false),
         "E260162(X-Basis;n)"},
    };
    for (const auto& c : cases) {
        MatrixReading r(NewModel(kGenRegBinaryLogistic), Spec(kGenRegBinaryLogistic, ""), c.first);
        EXPECT_EQ(ReadFactor(r, "n"), c.second) << c.first;
    }
    // The Cox model is offered a bare Matrix whether or not the contrastMatrixType attribute is
    // present, so both spellings end in the same refusal. Here the basis sits inside the
    // extension; as a direct child of Predictor it would be refused earlier, with E260302.
    const std::vector<std::pair<std::string, std::string>> coxCases = {
        {Predictor("n", Matrix(3, 1, Row("1"))), "E260162(Matrix;n)"},
        {Predictor("n", Matrix(3, 1, Row("1")), false), "E260162(Matrix;n)"},
        {Predictor("n", "<Extension name=\"contrastMatrix\">" + Basis("x-Basis", 3, 1, {}) + "</Extension>", false),
         "E260162(x-Basis;n)"},
    };
    for (const auto& c : coxCases) {
        MatrixReading r(NewModel(kGenRegCox), Spec(kGenRegCox, ""), c.first);
        EXPECT_EQ(ReadFactor(r, "n"), c.second) << c.first;
    }
}

// For a general linear model the Matrix form is still read through its checks, so a faulty one is
// refused although a sound one gives "ok". A basis directly under Predictor is turned down for
// this kind and for Cox alike.
TEST(TranslatorContrast, OtherKindsCheckThe41FormAndRefuseTheBasis) {
    MatrixReading checked(NewModel(kGenRegGeneralLinear), Spec(kGenRegGeneralLinear, "n"),
                          Predictor("n", Matrix(3, 2, kSum3)));
    EXPECT_EQ(ReadFactor(checked, "n"), "ok");
    // Two rows are declared while three are supplied and n has three categories. The comparison of
    // nbRows with the categories is the one that reports, not the one for surplus rows.
    MatrixReading faulty(NewModel(kGenRegGeneralLinear), Spec(kGenRegGeneralLinear, "n"),
                         Predictor("n", Matrix(2, 2, kSum3)));
    EXPECT_EQ(ReadFactor(faulty, "n"), "E260249(2;nbRows;3;n)");
    // One row stands where three are declared, yet the message names the tag and the model type:
    // the form itself is refused before its rows count.
    MatrixReading basis(NewModel(kGenRegGeneralLinear), Spec(kGenRegGeneralLinear, "n"),
                        Predictor("n", Basis("x-Basis", 3, 1, {{"1", "1"}}), false));
    EXPECT_EQ(ReadFactor(basis, "n"), "E260302(x-Basis;generalLinear)");
    MatrixReading coxBasis(NewModel(kGenRegCox), Spec(kGenRegCox, "n"),
                           Predictor("n", Basis("x-Basis", 3, 1, {{"1", "1"}}), false));
    EXPECT_EQ(ReadFactor(coxBasis, "n"), "E260302(x-Basis;CoxRegression)");
}

// The factor e starts without values, so the Categories list is the source of its two categories.
// They must be added before nbRows is compared with the category count; otherwise a matrix of two
// rows would meet a factor with no categories and be refused.
TEST(TranslatorContrast, CategoriesListTeachesAFactorDeclaredWithoutValues) {
    MatrixReading r(NewModel(kGenRegBinaryLogistic), Spec(kGenRegBinaryLogistic, "e"),
                    Predictor("e", Categories({"p", "q"}) + Matrix(2, 1, Row("1") + Row("-1"))));
    ASSERT_EQ(ReadFactor(r, "e"), "ok");
    EXPECT_EQ(r.Var("e")->GetNumberOfCats(), 2);
    EXPECT_EQ(Text(static_cast<BLRModel*>(r.Model())->GetContrastMatrices()[0]), "1|-1");
    // The new categories are encoded, so a record's p and q find their rows.
    EXPECT_EQ(Text(static_cast<BLRModel*>(r.Model())->GetFactorLevels()[0]), "0 1");
    // A factor with declared values gains none (covered by the 260127 case of the table).
    EXPECT_EQ(r.Var("s")->GetNumberOfCats(), 3);
}

// The category value of each row, as the Cox model receives them.
std::string CategoryTexts(const std::vector<ScoreValue*>& values) {
    std::string out;
    // A null entry becomes the word null, so a row without a category shows up as a readable
    // mismatch instead of a crash inside the test.
    for (size_t i = 0; i < values.size(); ++i) out += (i > 0 ? " " : "") + (values[i] ? values[i]->GetString() : "null");
    return out;
}

// Each matrix is read twice. The direct call of HandleContrastMatrixEx exposes the rows and
// category values; the second reading goes through the factor list and shows whether the model
// took the matrix. With three rows declared and just 1 0 supplied, the result is 1 0|0 0|0 0 with
// categories 1, 2 and 3.
TEST(TranslatorContrast, CoxMatrixRowsTakeTheLabelsAndEveryRowHasACategory) {
    struct Case {
        const char* name;
        // Just the Matrix element; the loop wraps it in an untyped Predictor, which is enough for
        // a Cox model.
        std::string matrix;
        std::string outcome;
        std::string categories;
        std::string rows;
    };
    const std::vector<Case> cases = {
        {"all rows", Matrix(3, 2, kSum3), "ok", "1 2 3", "1 0|0 1|-1 -1"},
        {"one row: the others keep zeros and still have their categories", Matrix(3, 2, Row("1 0")), "ok", "1 2 3",
         "1 0|0 0|0 0"},
        {"no rows", Matrix(3, 2, ""), "ok", "1 2 3", "0 0|0 0|0 0"},
        {"nbRows differs from the categories", Matrix(2, 2, kSum3), "E260249(2;nbRows;3;n)", "", ""},
        {"a row more than the labels", Matrix(3, 2, kSum3 + Row("0 0")), "E260292(3;n)", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixReading r(NewModel(kGenRegCox), Spec(kGenRegCox, "n"), Predictor("n", c.matrix, false));
        GeneralRegressionTranslator::Matrix matrix;
        std::vector<ScoreValue*> categories;
        // The lambda fills matrix and categories by reference. After a refusal their contents are
        // left uncompared, since reading may have stopped part way.
        const std::string outcome = thrown::Outcome([&] {
            r.Translator().HandleContrastMatrixEx(r.Element("Matrix"), matrix, categories, r.Var("n"));
        });
        EXPECT_EQ(outcome, c.outcome);
        if (outcome == "ok") {
            EXPECT_EQ(CategoryTexts(categories), c.categories);
            EXPECT_EQ(Text(matrix), c.rows);
        }
        // The category values belong to the caller after this direct call. The loop stands outside
        // the "ok" branch so that values created before a refusal are released too.
        for (ScoreValue* v : categories) delete v;
        // Through the factor list the Cox model takes the same matrix.
        MatrixReading whole(NewModel(kGenRegCox), Spec(kGenRegCox, "n"), Predictor("n", c.matrix, false));
        EXPECT_EQ(ReadFactor(whole, "n"), c.outcome);
        const auto* cox = static_cast<CoxRegModel*>(whole.Model());
        // A refused matrix must leave nothing behind in the model, hence a count of zero and not
        // merely an error message.
        EXPECT_EQ(cox->GetContrastMatrices().size(), c.outcome == "ok" ? 1u : 0u);
    }
}

// The element inside the extension is called AnyBasis and is accepted, while its rows keep the
// name x-BasisRow. The rows stand in the order b, a, c, and the stored matrix 2|1|3 keeps that
// order instead of sorting by category.
TEST(TranslatorContrast, CoxTakesTheExtensionBasisWithoutCheckingItsTag) {
    MatrixReading r(NewModel(kGenRegCox), Spec(kGenRegCox, "s"),
                    Predictor("s",
                              "<Extension name=\"contrastMatrix\"><AnyBasis nRow=\"3\" nCol=\"1\">"
                              "<x-BasisRow value=\"b\">2</x-BasisRow><x-BasisRow value=\"a\">1</x-BasisRow>"
                              "<x-BasisRow value=\"c\">3</x-BasisRow></AnyBasis></Extension>",
                              false));
    ASSERT_EQ(ReadFactor(r, "s"), "ok");
    const auto* cox = static_cast<CoxRegModel*>(r.Model());
    ASSERT_EQ(cox->GetContrastMatrices().size(), 1u);
    EXPECT_EQ(Text(cox->GetContrastMatrices()[0]), "2|1|3");
}

// ---- A binary logistic model read from fragments scores as R's glm under contr.sum.

struct GoldenSum {
    // One row per level of the factor, two columns wide.
    std::vector<std::vector<double>> contrast;
    // The names, betas, levels and exponents are parallel vectors: index i in all four describes
    // the same parameter, and the param branch of the reader appends to all of them together.
    std::vector<std::string> paramNames;
    std::vector<std::string> betas;  // as written, so the document carries the full digits
    std::vector<std::string> level;  // "-" for none
    std::vector<std::string> exponent;
    std::vector<std::vector<double>> rows; // f, x, p1
};

// The data file is read line by line, and the first word decides what the rest means. A model line
// opens a section, and lines count just while the section is the one named sum; the next model
// line with another id closes it again.
GoldenSum ReadSumModel() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/genreg_binary_r.txt");
    // A fatal assertion cannot be used in a function that returns a value. If the file cannot be
    // opened, the loop reads nothing and the caller's size checks stop the test.
    EXPECT_TRUE(in.good());
    GoldenSum g;
    bool inSum = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream tokens(line);
        std::string keyword;
        tokens >> keyword;
        if (keyword == "model") {
            std::string id;
            tokens >> id;
            inSum = id == "sum";
        }
        if (!inSum) continue;
        if (keyword == "contrast") {
            std::vector<double> row;
            double v = 0;
            while (tokens >> v) row.push_back(v);
            g.contrast.push_back(row);
        } else if (keyword == "param") {
            // Beta is taken as text and later pasted into the document unchanged, so no digits are
            // lost by converting to double and back.
            std::string name, beta, level, exponent;
            tokens >> name >> beta >> level >> exponent;
            g.paramNames.push_back(name);
            g.betas.push_back(beta);
            g.level.push_back(level);
            g.exponent.push_back(exponent);
        } else if (keyword == "pred") {
            // The running index has to be read to reach the columns after it, but it is not kept.
            int index = 0;
            double f = 0, x = 0, p = 0;
            tokens >> index >> f >> x >> p;
            g.rows.push_back({f, x, p});
        }
    }
    return g;
}

// The whole path from document to probability: the golden numbers are written out as a FactorList,
// a ParamMatrix and a PPMatrix, read by the translator, set up in the model and scored row by row
// against the stored predictions.
TEST(TranslatorContrast, SumContrastModelFromFragmentsScoresAsR) {
    const GoldenSum g = ReadSumModel();
    // These sizes also protect the loops below: with an empty golden record nothing would be
    // scored and the test would pass without comparing a single prediction.
    ASSERT_EQ(g.contrast.size(), 3u);
    ASSERT_EQ(g.rows.size(), 18u);
    std::string rows;
    for (const auto& row : g.contrast) {
        std::ostringstream out;
        // Seventeen significant digits are enough to bring a double back exactly from its text,
        // which the tight tolerance at the end relies on.
        out << std::setprecision(17) << row[0] << " " << row[1];
        rows += Row(out.str());
    }
    std::string body = Predictor("n", Matrix(3, 2, rows)) + "<ParamMatrix>";
    for (size_t i = 0; i < g.paramNames.size(); ++i) {
        body += "<PCell targetCategory=\"1\" parameterName=\"" + g.paramNames[i] + "\" beta=\"" + g.betas[i] +
                "\" df=\"1\"/>";
    }
    body += "</ParamMatrix><PPMatrix>";
    // Each parameter gets a cell for n if it has a level and another for x if it has an exponent.
    // One with both therefore gets two cells, and one with "-" in both places gets none and
    // depends on neither predictor.
    for (size_t i = 0; i < g.paramNames.size(); ++i) {
        if (g.level[i] != "-") {
            body += "<PPCell value=\"" + g.level[i] + "\" predictorName=\"n\" parameterName=\"" + g.paramNames[i] + "\"/>";
        }
        if (g.exponent[i] != "-") {
            body += "<PPCell value=\"" + g.exponent[i] + "\" predictorName=\"x\" parameterName=\"" + g.paramNames[i] +
                    "\"/>";
        }
    }
    body += "</PPMatrix>";

    ModelSpec spec = Spec(kGenRegBinaryLogistic, "n");
    spec.predictors.push_back({"x", kCovariate});
    spec.parameters = g.paramNames;
    MatrixReading r(new BLRModel(), spec, body);
    // The order matters: the contrast matrix is read before Setup, the parameter matrices between
    // Setup and FinishSetup, and scoring comes last.
    ASSERT_EQ(ReadFactor(r, "n"), "ok");
    ASSERT_TRUE(r.Model()->Setup());
    ASSERT_EQ(thrown::Outcome([&] { r.Translator().ReadMatrices(r.Reading()); }), "ok");
    r.Model()->FinishSetup();
    const auto* model = static_cast<BLRModel*>(r.Model());
    ASSERT_NE(model->GetRefCategory(), nullptr);
    EXPECT_EQ(model->GetRefCategory()->GetDouble(), 1.0);

    // Starts as null, is passed to GetScore for every row and is deleted once after the loop, so
    // the test must not delete it in between.
    ScoreResult* result = nullptr;
    for (const auto& row : g.rows) {
        CaseRecord record;
        record.Add("n", new NumericValue(row[0]));
        record.Add("x", new NumericValue(row[1]));
        ASSERT_TRUE(r.Model()->GetScore(&record, result, false).IsOK());
        const auto* mlr = dynamic_cast<const MLRResult*>(result);
        ASSERT_NE(mlr, nullptr);
        const NumericValue one(1.0);
        const NumericValue zero(0.0);
        // GetPercent is compared as a fraction, not on a scale of hundred: a stored p1 of 0.25
        // expects 0.25 for the value 1 and 0.75 for the value 0.
        EXPECT_NEAR(mlr->GetPercent(&one), row[2], 1e-12) << "f " << row[0] << " x " << row[1];
        EXPECT_NEAR(mlr->GetPercent(&zero), 1.0 - row[2], 1e-12);
    }
    delete result;
}

}  // namespace translator_contrast_test
