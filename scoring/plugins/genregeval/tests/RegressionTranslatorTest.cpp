// The older vorn-ml regression documents: R's lm, multinom and clogit fits of the reference
// files written as documents, read and scored against R's predictions; the reading rules
// (parameter order, categories, cells) on small documents; and a table of refused documents
// with their exact messages (a refused document leaves no model behind: the leak checker of
// the test build sees every path).
#include "ClogitGolden.h"
#include "GoldenFits.h"
#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include "genregeval/CLRModel.h"
#include "genregeval/LRModel.h"
#include "genregeval/LRResult.h"
#include "genregeval/MLRModel.h"
#include "genregeval/MLRResult.h"
#include "genregeval/PCovMatrix.h"
#include "genregeval/ParamTable.h"
#include "genregeval/RegressionTranslator.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreEncoder.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VersionInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace regression_translator_test {

using namespace AkVelmoraScore_820;

// A number as a document writes it: 17 significant digits, so it reads back exactly.
std::string Num(double x) {
    // The classic locale keeps the decimal mark a point and adds no digit grouping, whatever
    // global locale the test run has. The default float format drops trailing zeros, so Num(2.0)
    // gives 2 and Num(0.25) gives 0.25.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    out << x;
    return out.str();
}

// A scale variable has no categories element. The refused-document table relies on this to build a
// multinomial target without categories.
std::string Scale(const std::string& name) {
    return "<variable name=\"" + name + "\" storage-type=\"NUMERIC\" measurement-level=\"CONTINUOUS\"/>";
}

// The categories are written in the order of the vector, and that order matters: the first value
// gets code 0, the second code 1. Nothing is escaped here or in the other builders, so names and
// values must be free of quotes, angle brackets and ampersands unless a test means to write
// markup.
std::string Nominal(const std::string& name, const std::string& storage, const std::vector<std::string>& values) {
    std::string out = "<variable name=\"" + name + "\" storage-type=\"" + storage +
                      "\" measurement-level=\"NOMINAL\"><categories>";
    for (const std::string& v : values) out += "<category value=\"" + v + "\"/>";
    return out + "</categories></variable>";
}

std::string Elem(const std::string& tag, const std::string& attributes) { return "<" + tag + " " + attributes + "/>"; }

// The children are pasted in as finished markup, so calls nest, and a refused case can pass an
// element of the wrong name.
std::string Wrap(const std::string& tag, const std::string& children) {
    return "<" + tag + ">" + children + "</" + tag + ">";
}

std::string Param(const std::string& name) { return Elem("parameter", "name=\"" + name + "\""); }
std::string Predictor(const std::string& name) { return Elem("predictor", "name=\"" + name + "\""); }
// An empty category or df leaves that attribute out altogether instead of writing an empty one.
// PCell("", "b1", 2.0) gives a p-cell with parameter-name b1, beta 2 and df 1. Since beta is a
// double, a malformed beta has to be written with Elem.
std::string PCell(const std::string& category, const std::string& parameter, double beta, const std::string& df = "1") {
    std::string attributes = "parameter-name=\"" + parameter + "\" beta=\"" + Num(beta) + "\"";
    if (!category.empty()) attributes = "target-category=\"" + category + "\" " + attributes;
    if (!df.empty()) attributes += " df=\"" + df + "\"";
    return Elem("p-cell", attributes);
}
// The value is text, not a double, because a factor's cell holds a category such as blue, and
// because the refused cases need unreadable numbers such as one.
std::string PPCell(const std::string& parameter, const std::string& predictor, const std::string& value) {
    return Elem("pp-cell", "parameter-name=\"" + parameter + "\" predictor-name=\"" + predictor + "\" value=\"" +
                               value + "\"");
}
// The column's parameter comes first, then the row's. A refusal names them in the same order.
std::string PCovCell(const std::string& col, const std::string& row, double value) {
    return Elem("pcov-cell", "p-col=\"" + col + "\" p-row=\"" + row + "\" value=\"" + Num(value) + "\"");
}

// The parts of a document; each defaults to a valid linear regression y = 2 x1 - x2 + 0.5.
struct Parts {
    std::string root = "version=\"2.1\"";
    // z is declared but is not a predictor: the case of a pp-cell that names a known field outside
    // the predictor lists depends on it.
    std::string dictionary = Wrap("dictionary", Scale("y") + Scale("x1") + Scale("x2") + Scale("z"));
    std::string attributes = "model-type=\"regression\" target-variable-name=\"y\" model-df=\"12\"";
    // The names here must match those in pTable and ppMatrix below. The slopes stand in the order
    // of the covariates, b1 for x1 and b2 for x2, with the intercept last.
    std::string parameters = Wrap("parameter-list", Param("b1") + Param("b2") + Param("(Constant)"));
    std::string factors;
    std::string covariates = Wrap("covariate-list", Predictor("x1") + Predictor("x2"));
    std::string pTable =
        Wrap("p-table", PCell("", "b1", 2.0) + PCell("", "b2", -1.0) + PCell("", "(Constant)", 0.5));
    std::string ppMatrix = Wrap("pp-matrix", PPCell("b1", "x1", "1") + PPCell("b2", "x2", "1"));
    std::string pcov;
    std::string model; // replaces the whole "model" element when set

    // Assembles the text anew on each call, so a test may change members up to that point. When
    // model is set, the attributes and all lists and tables are ignored, while root and dictionary
    // still apply.
    std::string Xml() const {
        const std::string regression = "<regression-model " + attributes + ">" + parameters + factors + covariates +
                                       pTable + ppMatrix + pcov + "</regression-model>";
        return "<vorn-ml " + root + ">" + dictionary + (model.empty() ? Wrap("model", regression) : model) +
               "</vorn-ml>";
    }
};

// Parses the text, translates it and hands the caller a model of the wanted class. It returns null
// if the translator gives no model or one of another class, so callers assert on the pointer
// before using it. An exception from the translator passes through, which the refused-document
// test needs.
template <typename ModelClass = ScoreModel>
std::unique_ptr<ModelClass> Translate(const std::string& xml) {
    ParsedDocument doc(xml);
    RegressionTranslator translator;
    // The raw pointer goes straight into an owner, so the model is freed on each early return
    // below.
    std::unique_ptr<ScoreModel> model(translator.ParseFromTree(doc.Get(), ""));
    if (!model) return nullptr;
    auto* typed = dynamic_cast<ModelClass*>(model.get());
    // A fatal assertion cannot be used in a function that returns a value, so the mismatch is
    // recorded here and the next line leaves by hand.
    EXPECT_NE(typed, nullptr);
    if (typed == nullptr) return nullptr;
    // Ownership is given up only once the cast has succeeded. Released earlier, a model of the
    // wrong class would leak; not released at all, it would be deleted twice.
    model.release();
    return std::unique_ptr<ModelClass>(typed);
}

// Builds a record of numbers only. A test with a string field has to fill its CaseRecord itself,
// as the multinomial one with colour does.
std::unique_ptr<CaseRecord> Record(const std::vector<std::pair<std::string, double>>& values) {
    auto record = std::make_unique<CaseRecord>();
    for (const auto& [name, value] : values) record->Add(name, new NumericValue(value));
    return record;
}

// The tolerance is relative for values beyond 1 in size and absolute below that, so a fit near
// zero does not ask for impossible precision. With relative 1e-12, a value of 250 gives 2.5e-10
// and a value of 0.01 gives 1e-12.
double Tol(double x, double relative) { return std::max(std::fabs(x), 1.0) * relative; }

// ---- R's fits as documents ----

// The new rows of the reference file as records.
std::unique_ptr<CaseRecord> ClogitRow(size_t row) {
    const GoldenFits::File& file = GoldenFits::Scoring();
    auto record = std::make_unique<CaseRecord>();
    // Every column goes in, whether or not the model at hand uses it, so the same record serves
    // the lm and the multinomial fit.
    for (const std::string& column : file.columns) record->Add(column, new NumericValue(file.Value(row, column)));
    return record;
}

// The parameter's name in the document: R's intercept (a parameter without PP cells) becomes
// "(Constant)".
std::string DocParameterName(const GoldenFits::Model& g, int index) {
    // Parameter lists, p-cells and covariance cells must all take their names from here. If one of
    // them used R's own name for the intercept, its cells would point to a parameter that the
    // document does not declare.
    return g.CellsOf(index).empty() ? "(Constant)" : g.parameters.at(static_cast<size_t>(index)).name;
}

TEST(RegressionTranslatorGolden, LinearRegressionMatchesRsLm) {
    const GoldenFits::Model& g = GoldenFits::Scoring().Get("lm_cov");
    Parts parts;
    // The predictors are listed by hand, so the dictionary has to cover each predictor of the fit:
    // a covariate that is not declared gets the document refused.
    parts.dictionary = Wrap("dictionary", Scale(g.target) + Scale("x1") + Scale("x2") + Scale("x2sq"));
    parts.attributes = "model-type=\"regression\" target-variable-name=\"" + g.target + "\" model-df=\"" +
                       Num(g.df) + "\"";
    // The intercept written first still ends last, where the model expects it.
    std::string parameters = Param("(Constant)");
    // The intercept is skipped because it was already written in front; the slopes keep the order
    // of the fit.
    for (size_t k = 0; k < g.parameters.size(); ++k) {
        if (DocParameterName(g, static_cast<int>(k)) != "(Constant)") parameters += Param(g.parameters[k].name);
    }
    parts.parameters = Wrap("parameter-list", parameters);
    std::string covariates;
    for (const GoldenFits::Predictor& p : g.predictors) covariates += Predictor(p.name);
    parts.covariates = Wrap("covariate-list", covariates);
    // A regression's cells all go to its one row: the category text is never read.
    std::string cells;
    // Betas and parameters run in parallel: beta k belongs to parameter k, also where the
    // parameter list above was written in another order, because each cell names its parameter.
    for (size_t k = 0; k < g.betas.size(); ++k) {
        cells += PCell(k % 2 == 0 ? "junk" : "", DocParameterName(g, static_cast<int>(k)), g.betas[k]);
    }
    parts.pTable = Wrap("p-table", cells);
    std::string pp;
    // The fit's own names will do here, since the intercept is by definition the parameter without
    // PP cells. All predictors are covariates to the first power, hence the fixed 1; the squared
    // term is a column of its own, x2sq.
    for (const GoldenFits::PPCell& c : g.ppCells) pp += PPCell(g.parameters.at(c.parameter).name, c.predictor, "1");
    parts.ppMatrix = Wrap("pp-matrix", pp);
    std::string pcov;
    for (size_t i = 0; i < g.cov.size(); ++i) {
        // Only the lower triangle with the diagonal is written, so three parameters give 6 cells,
        // not 9. The standard errors below come out right only if the reader fills in the mirrored
        // cells.
        for (size_t j = 0; j <= i; ++j) {
            pcov += PCovCell(DocParameterName(g, static_cast<int>(i)), DocParameterName(g, static_cast<int>(j)),
                             g.cov[i][j]);
        }
    }
    parts.pcov = Wrap("pcov-matrix", pcov);

    auto model = Translate<LRModel>(parts.Xml());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetDF(), g.df);
    ASSERT_FALSE(g.lmPreds.empty());
    // The half-width of the expected interval is this factor times R's standard error. It depends
    // only on the degrees of freedom, so one value serves all rows.
    const double t = LRModel::t05(g.df);
    // One result pointer, null at first, is passed by reference to each call and deleted once
    // after the loop. This also covers scoring into a result left over from the row before.
    ScoreResult* result = nullptr;
    for (const GoldenFits::LmPred& p : g.lmPreds) {
        SCOPED_TRACE("row " + std::to_string(p.row));
        auto record = ClogitRow(static_cast<size_t>(p.row));
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        auto* lr = dynamic_cast<LRResult*>(result);
        ASSERT_NE(lr, nullptr);
        EXPECT_NEAR(lr->GetPrediction()->GetDouble(), p.fit, Tol(p.fit, 1e-12));
        EXPECT_NEAR(lr->GetStdDev(), p.se, 1e-9);
        EXPECT_NEAR(lr->GetCIBottom(), p.fit - p.se * t, Tol(p.fit, 1e-12));
        EXPECT_NEAR(lr->GetCITop(), p.fit + p.se * t, Tol(p.fit, 1e-12));
    }
    delete result;
}

// The multinomial fit with its categories written as "2.0" in some cells and "2" in others:
// both name one row of the numeric target.
TEST(RegressionTranslatorGolden, MultinomialLogisticMatchesRsMultinom) {
    const GoldenFits::Model& g = GoldenFits::Scoring().Get("mlr");
    // The document built here has no place for an offset, so a fit with one could not match R's
    // probabilities.
    ASSERT_EQ(g.offsetKind, "none");
    Parts parts;
    parts.dictionary = Wrap("dictionary", Nominal(g.target, "NUMERIC", g.categories) +
                                              Nominal("a", "NUMERIC", {"1", "2", "3"}) + Scale("x1") + Scale("x2"));
    parts.attributes = "model-type=\"multinomial-logistic\" target-variable-name=\"" + g.target + "\"";
    std::string parameters;
    // The intercept is written wherever the fit has it; the model moves it to the end by itself.
    for (size_t k = 0; k < g.parameters.size(); ++k) parameters += Param(DocParameterName(g, static_cast<int>(k)));
    parts.parameters = Wrap("parameter-list", parameters);
    std::string factors;
    std::string covariates;
    // The conditional picks the string to append to, so each predictor lands in exactly one of the
    // two lists, in the order of the fit.
    for (const GoldenFits::Predictor& p : g.predictors) (p.factor ? factors : covariates) += Predictor(p.name);
    parts.factors = Wrap("factor-list", factors);
    parts.covariates = Wrap("covariate-list", covariates);
    std::string cells;
    for (size_t i = 0; i < g.catBetas.size(); ++i) {
        const GoldenFits::CatBeta& b = g.catBetas[i];
        // Cells at even positions get the suffix, so category 2 is written as 2.0 there and as 2
        // elsewhere. This works only while the fit's categories are whole numbers without a
        // decimal point.
        cells += PCell(b.category + (i % 2 == 0 ? ".0" : ""), DocParameterName(g, b.parameter), b.value);
    }
    parts.pTable = Wrap("p-table", cells);
    std::string pp;
    for (const GoldenFits::PPCell& c : g.ppCells) {
        pp += PPCell(g.parameters.at(c.parameter).name, c.predictor, Num(c.value));
    }
    parts.ppMatrix = Wrap("pp-matrix", pp);

    auto model = Translate<MLRModel>(parts.Xml());
    ASSERT_TRUE(model);
    ScoreResult* result = nullptr;
    ASSERT_FALSE(g.mlrProbs.empty());
    for (const GoldenFits::MlrProb& p : g.mlrProbs) {
        SCOPED_TRACE("row " + std::to_string(p.row));
        auto record = ClogitRow(static_cast<size_t>(p.row));
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        auto* mlr = dynamic_cast<MLRResult*>(result);
        ASSERT_NE(mlr, nullptr);
        // The probabilities in p.p stand in the order of g.categories, so index c ties each one to
        // its category. The lookup itself goes by numeric value, not by position.
        for (size_t c = 0; c < g.categories.size(); ++c) {
            const NumericValue category(std::stod(g.categories[c]));
            EXPECT_NEAR(mlr->GetPercent(&category), p.p[c], 1e-12) << "category " << g.categories[c];
        }
        // Exact comparison is right here: the prediction is one of the category values, not a
        // computed quantity.
        EXPECT_EQ(mlr->GetPrediction()->GetDouble(), std::stod(p.predicted));
    }
    delete result;
}

TEST(RegressionTranslatorGolden, ConditionalLogisticMatchesRsClogit) {
    const GoldenClogit g = ReadClogitGolden();
    ASSERT_FALSE(g.rows.empty());
    Parts parts;
    // The event category is the target's first value.
    parts.dictionary = Wrap("dictionary", Nominal("case", "NUMERIC", {g.event, "0"}) +
                                              Nominal("a", "NUMERIC", {"1", "2", "3"}) + Scale("x"));
    parts.attributes = "model-type=\"conditional-logistic\" target-variable-name=\"case\"";
    std::string parameters;
    std::string cells;
    // No intercept is written, in the list or in the cells. The cells also carry no df, and they
    // all name the event category in its decimal form, which must find the row of the plain value.
    for (const auto& [name, beta] : g.params) {
        parameters += Param(name);
        cells += PCell(g.event + ".0", name, beta, "");
    }
    parts.parameters = Wrap("parameter-list", parameters);
    parts.factors = Wrap("factor-list", Predictor("a"));
    parts.covariates = Wrap("covariate-list", Predictor("x"));
    parts.pTable = Wrap("p-table", cells);
    std::string pp;
    for (const GoldenClogit::Cell& c : g.cells) pp += PPCell(c.param, c.predictor, c.text);
    parts.ppMatrix = Wrap("pp-matrix", pp);

    auto model = Translate<CLRModel>(parts.Xml());
    ASSERT_TRUE(model);
    ScoreResult* result = nullptr;
    for (const ClogitGoldenRow& row : g.rows) {
        SCOPED_TRACE("a " + Num(row.a) + " x " + Num(row.x));
        auto record = Record({{"a", row.a}, {"x", row.x}});
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        // The tolerance is purely relative, without the floor of 1 that Tol has, so a very small
        // share is still checked to 12 digits.
        EXPECT_NEAR(result->GetPrediction()->GetDouble(), row.share, 1e-12 * row.share);
    }
    delete result;
}

// ---- Reading rules on small documents ----

TEST(RegressionTranslator, SmallRegressionScoresByHand) {
    auto model = Translate<LRModel>(Parts().Xml());
    ASSERT_TRUE(model);
    ASSERT_NE(model->GetVersionInfo(), nullptr);
    EXPECT_EQ(model->GetVersionInfo()->GetVersionInfo(), "2.1");
    EXPECT_EQ(model->GetDF(), 12.0);
    EXPECT_EQ(model->GetTargetVar()->GetName(), "y");
    EXPECT_EQ(model->GetVarRole("x1"), ScoreModel::kRoleCovariate);
    ScoreResult* result = nullptr;
    // The points give 0.5 for (0, 0), then 3 + 2 + 0.5 = 5.5 for (1.5, -2), then -6 - 4.25 + 0.5 =
    // -9.75 for (-3, 4.25). The two slopes have different sizes and signs, so swapped predictors
    // would show.
    for (const auto& [x1, x2] : {std::pair<double, double>{0.0, 0.0}, {1.5, -2.0}, {-3.0, 4.25}}) {
        auto record = Record({{"x1", x1}, {"x2", x2}});
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        EXPECT_DOUBLE_EQ(result->GetPrediction()->GetDouble(), 2.0 * x1 - x2 + 0.5);
    }
    delete result;
}

TEST(RegressionTranslator, ParameterOrderLabelsAndCells) {
    Parts parts;
    // The intercept first, a repeated name, and a cell without df.
    parts.parameters = Wrap("parameter-list", Param("(Constant)") + Param("b1") + Param("b2") + Param("b1"));
    parts.pTable = Wrap("p-table", PCell("", "b1", 2.0, "") + PCell("", "b2", -1.0, "7") + PCell("", "(Constant)", 0.5));
    auto model = Translate<LRModel>(parts.Xml());
    ASSERT_TRUE(model);
    // Four names were listed, but the second b1 adds no parameter and the intercept moves behind
    // the slopes, which leaves b1, b2, (Constant) at 0, 1, 2.
    EXPECT_EQ(model->GetParameterIndex("b1"), 0);
    EXPECT_EQ(model->GetParameterIndex("b2"), 1);
    EXPECT_EQ(model->GetParameterIndex("(Constant)"), 2);
    EXPECT_EQ(model->GetParamLabels(), (std::vector<std::string>{" ", " ", " "}));
    const ParamTable* table = model->GetParamTable();
    // A missing df reads as 0, not as the 1 that PCell writes by default. The cells of a
    // regression sit in the one row keyed by kDummyCategory.
    EXPECT_EQ(table->GetCell(LRModel::kDummyCategory, "b1")->GetDf(), 0);
    EXPECT_EQ(table->GetCell(LRModel::kDummyCategory, "b2")->GetDf(), 7);
    EXPECT_EQ(table->GetCell(LRModel::kDummyCategory, "b2")->GetBeta(), -1.0);
}

TEST(RegressionTranslator, RegressionWithoutConstantGetsOne) {
    Parts parts;
    // Neither the list nor the table mentions an intercept. The model must add the parameter
    // itself, after both slopes, with beta 0, so the score for (1, 3) is 2 - 3 = -1.
    parts.parameters = Wrap("parameter-list", Param("b1") + Param("b2"));
    parts.pTable = Wrap("p-table", PCell("", "b1", 2.0) + PCell("", "b2", -1.0));
    auto model = Translate<LRModel>(parts.Xml());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetParameterIndex("(Constant)"), 2);
    EXPECT_EQ(model->GetParamLabels().back(), " ");
    ScoreResult* result = nullptr;
    auto record = Record({{"x1", 1.0}, {"x2", 3.0}});
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    EXPECT_DOUBLE_EQ(result->GetPrediction()->GetDouble(), -1.0); // intercept 0
    delete result;
}

TEST(RegressionTranslator, RegressionWithoutPredictorListsIsTheIntercept) {
    Parts parts;
    parts.parameters = Wrap("parameter-list", Param("(Constant)"));
    // Both elements are left out, not written empty. The default covariates have to go along with
    // the slopes, because predictors without matching slopes get the document refused.
    parts.covariates.clear();
    parts.ppMatrix.clear();
    parts.pTable = Wrap("p-table", PCell("", "(Constant)", 4.5));
    auto model = Translate<LRModel>(parts.Xml());
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->GetPredictorMap().empty());
    ScoreResult* result = nullptr;
    // x1 is in the record but is no predictor of this model, and must not change the score.
    auto record = Record({{"x1", 1.0}});
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    EXPECT_DOUBLE_EQ(result->GetPrediction()->GetDouble(), 4.5);
    delete result;
}

TEST(RegressionTranslator, RegressionCovarianceIsSymmetric) {
    Parts parts;
    // Only one of the two mirrored cells for b1 and the intercept is given. Cells that are not
    // mentioned do not make the document invalid.
    parts.pcov = Wrap("pcov-matrix", PCovCell("b1", "(Constant)", 0.25) + PCovCell("b2", "b2", 0.5));
    auto model = Translate<LRModel>(parts.Xml());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetPCovMatrix()->GetCell("b1", "(Constant)"), 0.25);
    EXPECT_EQ(model->GetPCovMatrix()->GetCell("(Constant)", "b1"), 0.25);
    EXPECT_EQ(model->GetPCovMatrix()->GetCell("b2", "b2"), 0.5);
}

// A multinomial document: a numeric target whose cells say "1.0" and "1", a string factor
// whose PP value is not yet a category, and a covariance matrix that is not read (its child
// would be refused in a regression).
Parts MultinomialParts() {
    Parts parts;
    parts.dictionary =
        Wrap("dictionary", Nominal("t", "NUMERIC", {"1", "2"}) + Nominal("colour", "STRING", {"red", "green"}) +
                               Scale("x"));
    parts.attributes = "model-type=\"multinomial-logistic\" target-variable-name=\"t\"";
    parts.parameters = Wrap("parameter-list", Param("(Constant)") + Param("blue") + Param("red") + Param("x"));
    parts.factors = Wrap("factor-list", Predictor("colour"));
    parts.covariates = Wrap("covariate-list", Predictor("x"));
    // There are no cells for category 2, the last one, which makes it the reference with all betas
    // 0. Three spellings of category 1 are mixed so that they must all land in the same row.
    parts.pTable = Wrap("p-table", PCell("1.0", "(Constant)", 0.25) + PCell("1", "blue", 1.5) +
                                       PCell("1.00", "red", -0.5) + PCell("1", "x", 2.0));
    parts.ppMatrix = Wrap("pp-matrix", PPCell("blue", "colour", "blue") + PPCell("red", "colour", "red") +
                                           PPCell("x", "x", "1"));
    parts.pcov = Wrap("pcov-matrix", "<cell/>");
    return parts;
}

TEST(RegressionTranslator, MultinomialCategoriesAndFactorValues) {
    auto model = Translate<MLRModel>(MultinomialParts().Xml());
    ASSERT_TRUE(model);
    const ParamTable* table = model->GetParamTable();
    EXPECT_EQ(table->GetCell("1", "(Constant)")->GetBeta(), 0.25);
    EXPECT_EQ(table->GetCell("1", "blue")->GetBeta(), 1.5);
    EXPECT_EQ(table->GetCell("1", "red")->GetBeta(), -0.5);
    // No p-cell names category 2, yet its row exists and holds zeros.
    EXPECT_EQ(table->GetCell("2", "x")->GetBeta(), 0.0);
    // The intercept moves from first to last, so blue, red and x get the indexes 0, 1 and 2. The
    // design matrix rows below are read by these indexes.
    EXPECT_EQ(model->GetParameterIndex("(Constant)"), 3);

    // "blue" joined the factor's categories after the declared ones, with the next code.
    const ScoreDictVar* colour = model->GetDictionary()->GetVar("colour");
    ASSERT_EQ(colour->GetValueLabels()->GetAllValueLabels().size(), 3u);
    const StringValue blue("blue");
    EXPECT_EQ(colour->GetEncoder()->EncodeConst(&blue), 2);
    const auto& pp = model->GetNumericPPMatrix();
    // Rows go by parameter and columns by predictor. For a factor the entry is the category's
    // code, not its text: blue is 2, red is 0. For a covariate it is the number from the document,
    // 1 for x.
    EXPECT_EQ(pp.at(0).at(static_cast<size_t>(model->GetPredictorIndex("colour"))), 2.0);
    EXPECT_EQ(pp.at(1).at(static_cast<size_t>(model->GetPredictorIndex("colour"))), 0.0);
    EXPECT_EQ(pp.at(2).at(static_cast<size_t>(model->GetPredictorIndex("x"))), 1.0);

    // Category 1 against 2: eta1 = 0.25 + 1.5 [blue] - 0.5 [red] + 2 x, eta2 = 0.
    ScoreResult* result = nullptr;
    auto record = std::make_unique<CaseRecord>();
    record->Add("colour", new StringValue("blue"));
    record->Add("x", new NumericValue(-0.5));
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    // The red term drops out and 2 x is -1, so eta is 0.75 and the probability of category 1 is
    // about 0.679. GetPercent gives a fraction between 0 and 1.
    const double eta = 0.25 + 1.5 - 1.0;
    const NumericValue one(1.0);
    EXPECT_NEAR(static_cast<MLRResult*>(result)->GetPercent(&one), 1.0 / (1.0 + std::exp(-eta)), 1e-15);
    delete result;
}

// ---- Refused documents ----

TEST(RegressionTranslator, RefusedDocuments) {
    // Each case holds a document and the exact text of its refusal. The text is an error code with
    // its arguments in parentheses, separated by semicolons; an empty argument stays visible, as
    // in E260151(;double).
    struct Case {
        const char* what;
        Parts parts;
        std::string message;
    };
    // Applies one change to a fresh copy of the valid default regression, so the refusal can only
    // come from that change and no case affects another.
    auto with = [](auto change) {
        Parts p;
        change(p);
        return p;
    };
    // The same for cases that need real categories or factors, starting from the multinomial
    // document.
    auto multinomial = [](auto change) {
        Parts p = MultinomialParts();
        change(p);
        return p;
    };
    const Case cases[] = {
        {"no model", with([](Parts& p) { p.model = "<other/>"; }), "E260114(model)"},
        {"no regression-model", with([](Parts& p) { p.model = "<model><tree-model/></model>"; }),
         "E260114(regression-model)"},
        {"another model type",
         with([](Parts& p) { p.attributes = "model-type=\"general-linear\" target-variable-name=\"y\""; }),
         "E260153(general-linear;model-type;regression-model)"},
        {"no model type", with([](Parts& p) { p.attributes = "target-variable-name=\"y\""; }),
         "E260153(;model-type;regression-model)"},
        {"bad model-df",
         with([](Parts& p) { p.attributes = "model-type=\"regression\" target-variable-name=\"y\" model-df=\"x\""; }),
         "E260151(x;double)"},
        {"no dictionary", with([](Parts& p) { p.dictionary.clear(); }), "E260114(dictionary)"},
        {"dictionary without variables", with([](Parts& p) { p.dictionary = "<dictionary/>"; }),
         "E260283(dictionary)"},
        {"target not in the dictionary",
         with([](Parts& p) { p.attributes = "model-type=\"regression\" target-variable-name=\"w\""; }),
         "E260124(w;dictionary)"},
        {"no parameter-list", with([](Parts& p) { p.parameters.clear(); }), "E260114(parameter-list)"},
        {"wrong child of parameter-list",
         with([](Parts& p) { p.parameters = Wrap("parameter-list", Param("b1") + "<param/>"); }),
         "E260153(param;parameter;parameter-list)"},
        {"wrong child of factor-list", with([](Parts& p) { p.factors = Wrap("factor-list", "<factor/>"); }),
         "E260153(factor;predictor;factor-list)"},
        {"wrong child of covariate-list",
         with([](Parts& p) { p.covariates = Wrap("covariate-list", Predictor("x1") + "<variable/>"); }),
         "E260153(variable;predictor;covariate-list)"},
        {"covariate not in the dictionary",
         with([](Parts& p) { p.covariates = Wrap("covariate-list", Predictor("x1") + Predictor("q")); }),
         "E260124(q;dictionary)"},
        {"more slopes than predictors",
         with([](Parts& p) { p.covariates = Wrap("covariate-list", Predictor("x1")); }),
         "E260131(parameter-list;covariate-list)"},
        {"fewer slopes than predictors",
         with([](Parts& p) { p.parameters = Wrap("parameter-list", Param("b1") + Param("(Constant)")); }),
         "E260130(parameter-list;covariate-list)"},
        {"no p-table", with([](Parts& p) { p.pTable.clear(); }), "E260114(p-table)"},
        {"wrong child of p-table", with([](Parts& p) { p.pTable = Wrap("p-table", "<cell/>"); }),
         "E260153(cell;p-cell;p-table)"},
        {"bad beta",
         with([](Parts& p) { p.pTable = Wrap("p-table", Elem("p-cell", "parameter-name=\"b1\" beta=\"1,5\"")); }),
         "E260151(1,5;double)"},
        {"bad df", with([](Parts& p) { p.pTable = Wrap("p-table", PCell("", "b1", 1.0, "1.5")); }),
         "E260151(1.5;integer)"},
        {"p-cell of an unknown parameter", with([](Parts& p) { p.pTable = Wrap("p-table", PCell("", "bx", 1.0)); }),
         "E260258(LRdummy;target-category;bx;parameter-name;p-cell)"},
        {"wrong child of pp-matrix", with([](Parts& p) { p.ppMatrix = Wrap("pp-matrix", "<cell/>"); }),
         "E260153(cell;pp-cell;pp-matrix)"},
        {"pp-cell of a field that is no predictor",
         with([](Parts& p) { p.ppMatrix = Wrap("pp-matrix", PPCell("b1", "z", "1")); }), "E260155(z)"},
        {"pp-cell of no field", with([](Parts& p) { p.ppMatrix = Wrap("pp-matrix", PPCell("b1", "nope", "1")); }),
         "E260155(nope)"},
        {"pp-cell of an unknown parameter",
         with([](Parts& p) { p.ppMatrix = Wrap("pp-matrix", PPCell("bx", "x1", "1")); }),
         "E260258(bx;parameter-name;x1;predictor-name;pp-cell)"},
        {"bad pp value", with([](Parts& p) { p.ppMatrix = Wrap("pp-matrix", PPCell("b1", "x1", "one")); }),
         "E260151(one;double)"},
        {"slope linked to another predictor",
         with([](Parts& p) { p.ppMatrix = Wrap("pp-matrix", PPCell("b1", "x2", "1") + PPCell("b2", "x1", "1")); }),
         "E260130(parameter-list;covariate-list)"},
        {"slope without its link", with([](Parts& p) { p.ppMatrix = Wrap("pp-matrix", PPCell("b1", "x1", "1")); }),
         "E260130(parameter-list;covariate-list)"},
        {"intercept linked to a predictor",
         with([](Parts& p) {
             // The two slopes keep their proper links, so the extra cell for the intercept is the
             // only thing wrong.
             p.ppMatrix = Wrap("pp-matrix", PPCell("b1", "x1", "1") + PPCell("b2", "x2", "1") +
                                                PPCell("(Constant)", "x1", "1"));
         }),
         "E260130(parameter-list;covariate-list)"},
        {"wrong child of pcov-matrix", with([](Parts& p) { p.pcov = Wrap("pcov-matrix", "<cell/>"); }),
         "E260178(cell;pcov-cell;pcov-matrix)"},
        {"pcov-cell of an unknown parameter",
         with([](Parts& p) { p.pcov = Wrap("pcov-matrix", PCovCell("bx", "b1", 1.0)); }),
         "E260258(bx;p-col;b1;p-row;pcov-cell)"},
        {"bad pcov value",
         with([](Parts& p) {
             // PCovCell takes a double and cannot write an empty value, so the cell is spelled
             // out.
             p.pcov = Wrap("pcov-matrix", Elem("pcov-cell", "p-col=\"b1\" p-row=\"b1\" value=\"\""));
         }),
         "E260151(;double)"},
        {"multinomial target without categories",
         multinomial([](Parts& p) {
             // t becomes a scale variable and so has no categories, while the rest of the document
             // still treats it as the multinomial target.
             p.dictionary = Wrap("dictionary", Scale("t") + Nominal("colour", "STRING", {"red"}) + Scale("x"));
         }),
         "E260304()"},
        {"multinomial cell of an unknown category",
         multinomial([](Parts& p) { p.pTable = Wrap("p-table", PCell("7.0", "x", 1.0)); }),
         "E260258(7.0;target-category;x;parameter-name;p-cell)"},
        {"multinomial pp-cell of a bad factor number",
         multinomial([](Parts& p) {
             // With a numeric factor, the text blue cannot join the categories as it does for the
             // string factor: it has to be read as a number, and that fails.
             p.dictionary = Wrap("dictionary", Nominal("t", "NUMERIC", {"1", "2"}) +
                                                   Nominal("colour", "NUMERIC", {"1", "2"}) + Scale("x"));
             p.ppMatrix = Wrap("pp-matrix", PPCell("blue", "colour", "blue"));
         }),
         "E260151(blue;double)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml = c.parts.Xml();
        // Translate is used with its default class, so the cast cannot fail and the outcome
        // depends on the translator alone. The XML is built before the call, so only parsing and
        // translation run inside it.
        EXPECT_EQ(thrown::Outcome([&] { Translate(xml); }), c.message);
    }
}

}  // namespace regression_translator_test
