// The parameter, covariance and predictor-to-parameter matrices read from document fragments
// into models of each kind after their Setup: the row each parameter cell goes to, the Cox base
// point table, the covariance cell rules, the PP cells with the category fill, and the
// refusals with their exact messages.
#include "MatrixReadingFixture.h"
#include "ThrownMessage.h"

#include "genregeval/BLRModel.h"
#include "genregeval/CoxRegModel.h"
#include "genregeval/GLRModel.h"
#include "genregeval/GZLRModel.h"
#include "genregeval/LRModel.h"
#include "genregeval/MLRModel.h"
#include "genregeval/ORModel.h"
#include "genregeval/PCovMatrix.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "pmmlcore/ScoreEncoder.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/ScoreValueLabelSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace translator_matrices_test {

using namespace AkVelmoraScore_820;
using namespace matrixreading;

constexpr int kFactor = ScoreModel::kRoleFactor;
constexpr int kCovariate = ScoreModel::kRoleCovariate;
// Three categories give an ordinal model two thresholds, at positions 0 and 1, so the slope p1
// lands at 2. Another count here would shift the ordinal positions expected in
// CovarianceCellsByCategoriesAndKind.
const std::string kThreeValues = "<Value value=\"0\"/><Value value=\"1\"/><Value value=\"2\"/>";

// One model kind as the tests use it: the codes put in the spec, a factory for the model and the
// target it needs. The case tables hold pointers to the constants below, so those must outlive the
// cases.
struct Kind {
    int kind;
    const char* modelType;
    // A factory and not a shared instance, because Setup and reading change the model. Prepared
    // calls it once per reading and hands the new object straight to MatrixReading.
    std::function<RegressionModel*()> make;
    // The kinds that set this to true are the ones whose parameter cells land in a dummy row in
    // ParameterCellRowsByKind; the others have categories to name their rows.
    bool continuous = false;
    std::string targetValues = kThreeValues;
};

const Kind kMultinomial{kGenRegMultinomial, "multinomialLogistic", [] { return new MLRModel(); }};
// Same class and modelType as kMultinomial under another kind code, so a different outcome comes
// from the code alone: a covariance cell without categories gives E260188 there and E260258 here.
const Kind kMultinomialGeneralized{kGenRegMultinomialGeneralized, "multinomialLogistic",
                                   [] { return new MLRModel(); }};
const Kind kGeneralLinear{kGenRegGeneralLinear, "generalLinear", [] { return new GLRModel(); }, true};
const Kind kRegression{kGenRegLinearRegression, "regression", [] { return new LRModel(); }, true};
// Both values are declared, so the refusal of category 0 in the binary test comes from its clash
// with the first cell's 1 and not from 0 being absent from the target.
const Kind kBinary{kGenRegBinaryLogistic, "binaryLogistic", [] { return new BLRModel(); }, false,
                   "<Value value=\"0\"/><Value value=\"1\"/>"};
const Kind kOrdinal{kGenRegOrdinal, "ordinalMultinomial", [] { return new ORModel(); }};
const Kind kGeneralized{kGenRegGeneralized, "generalizedLinear", [] { return new GZLRModel(); }, true};
const Kind kCox{kGenRegCox, "CoxRegression",
                [] {
                    // One unstratified baseline table, as the model needs to set up.
                    auto* model = new CoxRegModel(26);
                    model->SetCumHazardTable({{{1.0, 0.1}}}, {}, "");
                    // One minimum and one maximum, to go with the single table.
                    model->SetMinMaxTime({0.0}, {1.0});
                    return model;
                },
                true};

// A model of the kind over parameters p0, p1, p2 (LR: x, z and the constant) and the
// predictors x, z (covariates) and, when asked, the factors s, n and e; set up and ready for
// ReadMatrices.
std::unique_ptr<MatrixReading> Prepared(const Kind& k, const std::string& body, bool factors = false) {
    ModelSpec spec;
    spec.kind = k.kind;
    spec.modelType = k.modelType;
    spec.continuousTarget = k.continuous;
    spec.targetValues = k.targetValues;
    // Linear regression needs parameters named after its predictors, because reading its PP cells
    // checks that x links to x and z to z. The constant has no predictor and needs no cell.
    spec.parameters = k.kind == kGenRegLinearRegression ? std::vector<std::string>{"x", "z", "(Constant)"}
                                                         : std::vector<std::string>{"p0", "p1", "p2"};
    spec.predictors = {{"x", kCovariate}, {"z", kCovariate}};
    // Left out, these fields get no role in the model. PredictorCellRefusals depends on that for
    // its case of n, which is in the dictionary but has no role.
    if (factors) {
        spec.predictors.push_back({"s", kFactor});
        spec.predictors.push_back({"n", kFactor});
        spec.predictors.push_back({"e", kFactor});
    }
    auto r = std::make_unique<MatrixReading>(k.make(), spec, body);
    // EXPECT and not ASSERT, because the ASSERT macros need a function that returns void. A failed
    // Setup is reported with the model type and the reading is still returned.
    EXPECT_TRUE(r->Model()->Setup()) << k.modelType;
    return r;
}

// Gives "ok" when reading finishes, otherwise the text of what was thrown: the code, then its
// arguments in parentheses with semicolons between them, as in E260127(0;y). Comparing the whole
// text shows which check stopped the reading and what it complained about.
std::string Read(MatrixReading& r) {
    return thrown::Outcome([&] { r.Translator().ReadMatrices(r.Reading()); });
}

// An empty category leaves targetCategory out altogether instead of writing an empty value. The
// extra text is pasted in as it stands, so it must begin with a space, and no argument is escaped.
std::string PCell(const std::string& category, const std::string& parameter, const std::string& beta,
                  const std::string& extra = "") {
    return "<PCell" + (category.empty() ? std::string() : " targetCategory=\"" + category + "\"") +
           " parameterName=\"" + parameter + "\" beta=\"" + beta + "\"" + extra + "/>";
}
std::string ParamMatrix(const std::string& cells) { return "<ParamMatrix>" + cells + "</ParamMatrix>"; }

// "row/parameter=beta" of every cell with a non-zero beta, in row and column order.
std::string Betas(const RegressionModel* model) {
    // Names come from the keys of the two collections and positions from their values. The order
    // is that of the collections, not of the spec: Prepared lists (Constant) last, yet the
    // expected regression text has it before x.
    std::string out;
    const ParamTable* table = model->GetParamTable();
    for (const auto& row : model->GetCategoryVector()) {
        for (const auto& parameter : model->GetParameterVector()) {
            const ParamTableCell* cell = table->GetCell(row.second, parameter.second);
            // A stored beta of 0 looks the same as no cell here, so the cases use non-zero betas
            // wherever a cell has to show up.
            if (cell == nullptr || cell->GetBeta() == 0.0) continue;
            // The degrees of freedom follow a # when they are not zero: beta 1.5 with df 2 prints
            // as GLRdummy/p0=1.5#2.
            out += (out.empty() ? "" : " ") + row.first + "/" + parameter.first + "=" +
                   NumericValue(cell->GetBeta()).GetString() + (cell->GetDf() != 0 ? "#" + std::to_string(cell->GetDf()) : "");
        }
    }
    return out;
}

TEST(TranslatorMatrices, ParameterCellRowsByKind) {
    struct Case {
        const char* name;
        const Kind* kind;
        std::string cells;
        std::string betas;
    };
    // Categories match by numeric value, so 2e0 finds row 2. In the ordinal case the categories 0,
    // 1 and 2 leave 1 as the last one with a threshold. The p0 cells keep their own rows 0 and 1,
    // while p1 without a category and p2 with category 0 both go to row 1.
    const std::vector<Case> cases = {
        {"general linear: the dummy row whatever the category", &kGeneralLinear,
         PCell("7", "p0", "1.5", " df=\"2\"") + PCell("", "p1", "2"), "GLRdummy/p0=1.5#2 GLRdummy/p1=2"},
        {"generalized linear, continuous: the dummy row", &kGeneralized, PCell("", "p2", "-3"), "GZLRdummy/p2=-3"},
        {"linear regression: the dummy row", &kRegression, PCell("", "x", "4") + PCell("", "(Constant)", "5"),
         "LRdummy/(Constant)=5 LRdummy/x=4"},
        {"Cox: the dummy row", &kCox, PCell("", "p1", "0.25"), "CoxRegDummy/p1=0.25"},
        {"multinomial: 1.0 and 1 are one row", &kMultinomial,
         PCell("1.0", "p0", "1") + PCell("1", "p1", "2") + PCell("2e0", "p2", "3"), "1/p0=1 1/p1=2 2/p2=3"},
        {"ordinal: slopes go to the last threshold's row, their category unread", &kOrdinal,
         PCell("0", "p0", "-1") + PCell("1", "p0", "1") + PCell("", "p1", "0.5") + PCell("0", "p2", "0.75"),
         "0/p0=-1 1/p0=1 1/p1=0.5 1/p2=0.75"},
        {"extensions are passed over", &kGeneralLinear, "<Extension name=\"x\"/>" + PCell("", "p0", "1"),
         "GLRdummy/p0=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Prepared(*c.kind, ParamMatrix(c.cells));
        // A failed read ends the whole test here, since the betas of a model read halfway would
        // say nothing. The trace above names the case that stopped it.
        ASSERT_EQ(Read(*r), "ok");
        EXPECT_EQ(Betas(r->Model()), c.betas);
    }
}

// The first cell settles the referenced category and later cells must agree with it by value, not
// by text: 1 and 1.0 agree, while 0 after 1 is refused even though the target declares it.
TEST(TranslatorMatrices, BinaryLogisticCellsShareOneReferencedCategory) {
    auto same = Prepared(kBinary, ParamMatrix(PCell("1", "p0", "1") + PCell("1.0", "p1", "2")));
    ASSERT_EQ(Read(*same), "ok");
    // The cast holds because kBinary makes a BLRModel; a kind with another class would need its
    // own cast.
    const auto* model = static_cast<BLRModel*>(same->Model());
    ASSERT_NE(model->GetRefCategory(), nullptr);
    EXPECT_EQ(model->GetRefCategory()->GetDouble(), 1.0);
    EXPECT_EQ(Betas(model), "1/p0=1 1/p1=2");

    auto other = Prepared(kBinary, ParamMatrix(PCell("1", "p0", "1") + PCell("0", "p1", "2")));
    EXPECT_EQ(Read(*other), "E260127(0;y)");
}

TEST(TranslatorMatrices, ParameterCellRefusals) {
    struct Case {
        const char* name;
        const Kind* kind;
        std::string cells;
        std::string outcome;
    };
    // The cases for a missing or malformed attribute mostly use the general linear kind, which
    // asks for no category, so the attribute in question is the first fault met. For an unknown
    // parameter the message carries the row name, which is the category 1 for multinomial and
    // CoxRegDummy for Cox.
    const std::vector<Case> cases = {
        {"another element", &kGeneralLinear, "<Extension/><Other/>", "E260153(Other;PCell;ParamMatrix)"},
        {"no category", &kMultinomial, PCell("", "p0", "1"), "E260120(targetCategory;PCell)"},
        {"a category the target does not have", &kMultinomial, PCell("7", "p0", "1"), "E260127(7;y)"},
        {"a category that is no number", &kMultinomial, PCell("one", "p0", "1"), "E260127(one;y)"},
        {"no parameter name", &kGeneralLinear, "<PCell beta=\"1\"/>", "E260120(parameterName;PCell)"},
        {"no beta", &kGeneralLinear, "<PCell parameterName=\"p0\"/>", "E260120(beta;PCell)"},
        {"a beta that is no number", &kGeneralLinear, PCell("", "p0", "b"), "E260151(b;double)"},
        {"df not an integer", &kGeneralLinear, PCell("", "p0", "1", " df=\"1.5\""), "E260151(1.5;integer)"},
        {"an unknown parameter", &kMultinomial, PCell("1", "zz", "1"),
         "E260258(1;targetCategory;zz;parameterName;PCell)"},
        {"a dummy row cell of an unknown parameter", &kCox, PCell("", "zz", "1"),
         "E260258(CoxRegDummy;targetCategory;zz;parameterName;PCell)"},
    };
    for (const Case& c : cases) {
        auto r = Prepared(*c.kind, ParamMatrix(c.cells));
        EXPECT_EQ(Read(*r), c.outcome) << c.name;
    }
}

TEST(TranslatorMatrices, CoxBasePointsByParameterIndex) {
    struct Case {
        std::map<std::string, double> points;
        std::string outcome;
        std::vector<double> table;
    };
    // Base points are optional, so an empty map passes and leaves the table empty. One point for
    // three parameters fails on size, 1 against 3. With zz the size is right, but only p0 and p1
    // are found, so the message says 3 against 2. A refusal leaves the table empty too.
    const std::vector<Case> cases = {
        {{{"p2", 3.0}, {"p0", 1.0}, {"p1", 2.0}}, "ok", {1.0, 2.0, 3.0}},
        {{}, "ok", {}},
        {{{"p0", 1.0}}, "E260251(1;X-BasePoint;referencePoint;3;Parameter;ParameterList)", {}},
        {{{"p0", 1.0}, {"p1", 2.0}, {"zz", 3.0}}, "E260251(3;X-BasePoint;referencePoint;2;Parameter;ParameterList)",
         {}},
    };
    for (const Case& c : cases) {
        auto r = Prepared(kCox, "");
        // The points are set on the reading, not in the document, and must be there before Read
        // because ReadMatrices turns them into the table.
        r->Reading().basePoints = c.points;
        EXPECT_EQ(Read(*r), c.outcome);
        EXPECT_EQ(static_cast<CoxRegModel*>(r->Model())->GetBasePointTable(), c.table);
    }
    // Other kinds do not use the map.
    auto linear = Prepared(kGeneralLinear, "");
    linear->Reading().basePoints = {{"zz", 1.0}};
    // The same map would be refused for Cox, having one point for three parameters, so "ok" shows
    // that it is not consulted.
    EXPECT_EQ(Read(*linear), "ok");
}

std::string CovCell(const std::string& attributes) { return "<PCovCell " + attributes + "/>"; }
std::string CovMatrix(const std::string& cells) { return "<PCovMatrix>" + cells + "</PCovMatrix>"; }

// Worked positions: multinomial p0 of category 1 is 1 * 3 + 0 = 3 and p1 of category 2 is 2 * 3 +
// 1 = 7. In the ordinal layout a side with a category is a threshold and sits at that category,
// whatever its parameter. With tRow 1 alone the row side is 1 and p1 is 1 + 1 = 2; with tCol 0
// alone the column side is 0 and p0 is 0 + 1 = 1.
TEST(TranslatorMatrices, CovarianceCellsByCategoriesAndKind) {
    // Two different parameters, so the cell lies off the diagonal and its mirror is a separate
    // place to check.
    const std::string plain = "pCol=\"p1\" pRow=\"p0\" value=\"0.5\"";
    struct Case {
        const char* name;
        const Kind* kind;
        std::string cell;
        // A category that names no target value gives the same E260258 as an unknown parameter,
        // and its message lists the parameters, not the category. When general linear gets both
        // categories, tCol is the one reported.
        std::string outcome;
        // Refused cases put 0 in both, and the loop moves on before reading them.
        int row, col; // where 0.5 must be (and its mirror), when ok
    };
    // Ordinal layout with three categories: threshold c at c, parameter p at p + 1.
    // Multinomial layout: parameter p of category c at c * 3 + p.
    const std::vector<Case> cases = {
        {"multinomial without categories", &kMultinomial, plain, "E260188(tCol;tRow;multinomialLogistic)", 0, 0},
        {"multinomial with both", &kMultinomial, plain + " tRow=\"1\" tCol=\"2.0\"", "ok", 1 * 3 + 0, 2 * 3 + 1},
        // The generalized linear fit's multinomial model takes its categories as the plain one does.
        {"generalized multinomial with both", &kMultinomialGeneralized, plain + " tRow=\"1\" tCol=\"2.0\"", "ok",
         1 * 3 + 0, 2 * 3 + 1},
        // Without categories the cell goes to the plain form, which the multinomial layout refuses.
        {"generalized multinomial without categories", &kMultinomialGeneralized, plain,
         "E260258(p1;pCol;p0;pRow;PCovCell)", 0, 0},
        {"general linear without categories", &kGeneralLinear, plain, "ok", 0, 1},
        {"general linear with tCol only", &kGeneralLinear, plain + " tCol=\"1\"", "E260191(tCol;generalLinear)", 0,
         0},
        {"general linear with tRow only", &kGeneralLinear, plain + " tRow=\"1\"", "E260191(tRow;generalLinear)", 0,
         0},
        {"general linear with both", &kGeneralLinear, plain + " tRow=\"1\" tCol=\"1\"", "E260191(tCol;generalLinear)",
         0, 0},
        {"binary logistic with both: categories unused", &kBinary, plain + " tRow=\"1\" tCol=\"0\"", "ok", 0, 1},
        {"generalized linear with both", &kGeneralized, plain + " tRow=\"1\" tCol=\"0\"", "ok", 0, 1},
        {"ordinal with tRow only: threshold row", &kOrdinal, plain + " tRow=\"1\"", "ok", 1 + 1, 1},
        {"ordinal with tCol only", &kOrdinal, plain + " tCol=\"0\"", "ok", 0, 0 + 1},
        {"ordinal thresholds", &kOrdinal, "pCol=\"p0\" pRow=\"p0\" value=\"0.5\" tRow=\"0\" tCol=\"1\"", "ok", 0, 1},
        {"an unknown parameter", &kGeneralLinear, "pCol=\"zz\" pRow=\"p0\" value=\"1\"",
         "E260258(zz;pCol;p0;pRow;PCovCell)", 0, 0},
        // Categories are the target's values, never positions: a text past the three, negative,
        // beyond every int or not whole names none.
        {"multinomial tRow 3", &kMultinomial, plain + " tRow=\"3\" tCol=\"0\"", "E260258(p1;pCol;p0;pRow;PCovCell)", 0, 0},
        {"multinomial tRow -5", &kMultinomial, plain + " tRow=\"-5\" tCol=\"0\"", "E260258(p1;pCol;p0;pRow;PCovCell)", 0, 0},
        {"multinomial tCol 2147483648", &kMultinomial, plain + " tRow=\"0\" tCol=\"2147483648\"", "E260258(p1;pCol;p0;pRow;PCovCell)", 0, 0},
        {"multinomial tCol 1.5", &kMultinomial, plain + " tRow=\"0\" tCol=\"1.5\"", "E260258(p1;pCol;p0;pRow;PCovCell)", 0, 0},
        {"ordinal tRow 1e3", &kOrdinal, plain + " tRow=\"1e3\"", "E260258(p1;pCol;p0;pRow;PCovCell)", 0, 0},
        {"ordinal tCol -5", &kOrdinal, plain + " tCol=\"-5\"", "E260258(p1;pCol;p0;pRow;PCovCell)", 0, 0},
        {"no pRow", &kGeneralLinear, "pCol=\"p0\" value=\"1\"", "E260120(pRow;PCovCell)", 0, 0},
        {"no value", &kGeneralLinear, "pCol=\"p0\" pRow=\"p0\"", "E260120(value;PCovCell)", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading Extension element is in each case's matrix, so all of them also check that
        // it is passed over.
        auto r = Prepared(*c.kind, CovMatrix("<Extension/>" + CovCell(c.cell)));
        ASSERT_EQ(Read(*r), c.outcome);
        if (c.outcome != "ok") continue;
        const PCovMatrix* cov = r->Model()->GetPCovMatrix();
        ASSERT_NE(cov, nullptr);
        EXPECT_EQ(cov->GetCell(c.row, c.col), 0.5);
        // One cell in the document has to fill both halves of the symmetric matrix. This is also
        // why a case may give its two positions in either order.
        EXPECT_EQ(cov->GetCell(c.col, c.row), 0.5);
    }
    // A foreign element is refused here with E260178, while the parameter and PP matrices use
    // E260153 for the same fault.
    auto other = Prepared(kGeneralLinear, CovMatrix("<PCell/>"));
    EXPECT_EQ(Read(*other), "E260178(PCell;PCovCell;PCovMatrix)");
}

// Writes all three attributes, so the refusal cases that lack one spell out their element by hand.
std::string PPCell(const std::string& parameter, const std::string& predictor, const std::string& value) {
    return "<PPCell parameterName=\"" + parameter + "\" predictorName=\"" + predictor + "\" value=\"" + value + "\"/>";
}
std::string PPMatrix(const std::string& cells) { return "<PPMatrix>" + cells + "</PPMatrix>"; }

TEST(TranslatorMatrices, PredictorCellsAndTheNumericMatrix) {
    // Multinomial: the numeric PP matrix is sized by Setup (parameters by predictors).
    auto r = Prepared(kMultinomial, PPMatrix(PPCell("p0", "x", "2") + PPCell("p1", "s", "b") + PPCell("p2", "n", "3.0") +
                                          PPCell("p2", "z", "1")),
                   true);
    ASSERT_EQ(Read(*r), "ok");
    const RegressionModel* model = r->Model();
    // The cells keep typed values: a number for the covariate x and the numeric factor n, text for
    // the string factor s.
    const PPCMatrix* ppc = model->GetPPCMatrix();
    ASSERT_NE(ppc->GetCell("p0", "x"), nullptr);
    EXPECT_EQ(ppc->GetCell("p0", "x")->GetDouble(), 2.0);
    EXPECT_EQ(ppc->GetCell("p1", "s")->GetString(), "b");
    EXPECT_EQ(ppc->GetCell("p2", "n")->GetDouble(), 3.0);
    // Rows follow the parameter index, so p0 to p2 are 0 to 2, and columns are looked up by
    // predictor name. A numeric factor puts its own value in the matrix, 3.0 for n, whereas a
    // string factor puts in the code its encoder gives.
    const auto& numeric = model->GetNumericPPMatrix();
    const int x = model->GetPredictorIndex("x"), s = model->GetPredictorIndex("s"), n = model->GetPredictorIndex("n");
    EXPECT_EQ(numeric[0][x], 2.0);
    EXPECT_EQ(numeric[1][s], r->Var("s")->GetEncoder()->EncodeConst("b")); // the string's category index
    EXPECT_EQ(numeric[2][n], 3.0);
    // The text b is already one of the declared categories, so reading it adds none.
    EXPECT_EQ(r->Var("s")->GetNumberOfCats(), 3);
}

TEST(TranslatorMatrices, PredictorCellsFillFactorCategories) {
    // A string factor with declared categories gains a new one and its index; a factor declared
    // without values gains nothing and gets -1.
    auto r = Prepared(kMultinomial, PPMatrix(PPCell("p0", "s", "d") + PPCell("p1", "e", "q")), true);
    ASSERT_EQ(Read(*r), "ok");
    ScoreDictVar* s = r->Var("s");
    EXPECT_EQ(s->GetNumberOfCats(), 4);
    // Goes the other way round: the value stored in the cell must lead back to the label d, which
    // shows that the new category was given its label as well as its index.
    EXPECT_EQ(s->GetLabelOfValue(r->Model()->GetPPCMatrix()->GetCell("p0", "s")), "d");
    const auto& numeric = r->Model()->GetNumericPPMatrix();
    EXPECT_EQ(numeric[0][r->Model()->GetPredictorIndex("s")], s->GetEncoder()->EncodeConst("d"));
    // The equality above would hold for whatever code the encoder returned, even -1. With three
    // categories declared beforehand, a new one must have a code of 3 or more.
    EXPECT_GE(numeric[0][r->Model()->GetPredictorIndex("s")], 3.0);
    // A missing label set and an empty one both count as no categories.
    EXPECT_EQ(r->Var("e")->GetValueLabels() == nullptr ? 0 : r->Var("e")->GetValueLabels()->Size(), 0);
    EXPECT_EQ(numeric[1][r->Model()->GetPredictorIndex("e")], -1.0);
}

TEST(TranslatorMatrices, PredictorCellRefusals) {
    struct Case {
        const char* name;
        std::string cells;
        std::string outcome;
    };
    // Unlike the parameter and covariance matrices, this one refuses an Extension element. The
    // target gets the same message as a field without a role, since neither is a predictor. The
    // value two fails because x is a covariate and its value must parse as a number; for a string
    // factor such as s, text is accepted.
    const std::vector<Case> cases = {
        {"an extension", "<Extension/>", "E260153(Extension;PPCell;PPMatrix)"},
        {"the target as predictor", PPCell("p0", "y", "1"), "E260155(y)"},
        {"a field without a role", PPCell("p0", "n", "1"), "E260155(n)"},
        {"a field in neither dictionary", PPCell("p0", "q", "1"),
         "E260125(q;DataDictionary;TransformationDictionary)"},
        {"no predictor name", "<PPCell parameterName=\"p0\" value=\"1\"/>", "E260120(predictorName;PPCell)"},
        {"no value", "<PPCell parameterName=\"p0\" predictorName=\"x\"/>", "E260120(value;PPCell)"},
        {"a covariate exponent that is no number", PPCell("p0", "x", "two"), "E260151(two;double)"},
        {"an unknown parameter", PPCell("zz", "x", "1"), "E260258(zz;parameterName;x;predictorName;PPCell)"},
    };
    for (const Case& c : cases) {
        auto r = Prepared(kMultinomial, PPMatrix(c.cells));
        EXPECT_EQ(Read(*r), c.outcome) << c.name;
    }
}

TEST(TranslatorMatrices, LinearRegressionParametersLinkToTheirOwnPredictors) {
    struct Case {
        const char* name;
        std::string cells;
        std::string outcome;
    };
    // Each parameter other than the constant needs one cell, on the predictor of its own name.
    // Swapped has the right number of cells but the wrong pairs, and the last case has both right
    // pairs plus an extra link from x to z.
    const std::vector<Case> cases = {
        {"paired", PPCell("x", "x", "1") + PPCell("z", "z", "1"), "ok"},
        {"swapped", PPCell("x", "z", "1") + PPCell("z", "x", "1"), "E260130(ParameterList;CovariateList)"},
        {"a parameter without its cell", PPCell("x", "x", "1"), "E260130(ParameterList;CovariateList)"},
        {"a parameter on two predictors", PPCell("x", "x", "1") + PPCell("x", "z", "1") + PPCell("z", "z", "1"),
         "E260130(ParameterList;CovariateList)"},
    };
    for (const Case& c : cases) {
        auto r = Prepared(kRegression, PPMatrix(c.cells));
        EXPECT_EQ(Read(*r), c.outcome) << c.name;
    }
    // The pairing is checked when there are PP cells to check; a document without the matrix
    // passes, though one with half of the cells does not.
    auto none = Prepared(kRegression, "");
    EXPECT_EQ(Read(*none), "ok");
}

}  // namespace translator_matrices_test
