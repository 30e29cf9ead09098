/*
 * Checks the XML that AkPMMLRegrExporter produces for regression models, first as separate
 * fragments and then as whole PMML documents. Fragment tests flatten an element to a string and
 * compare it with literal text, so element order, attribute order and number format are all
 * pinned. Document tests go through LinearDocument or MultinomialDocument, which pass an exporter
 * to ModelElement, and the result is validated with xmllint or read back cell by cell. Parameters,
 * estimates and covariance rows share one zero-based index, while written names start at P0000001
 * and repeat when a parameter occurs for several target categories.
 */
#include "lsqcore/AkPMMLRegrExporter.h"

#include "PMMLDocumentTestUtil.h"
#include "RegrExportFixtures.h"

#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/XMLWriter.h"
#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXMLReadWrite.h"

#include "ScopedLocale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>

namespace ak_pmml_regr_exporter_test {

using namespace regrtest;
using AkCommon_820::AkMV;
using ReVero_820::AkPMMLRegrExporter;
namespace P = AkPMMLTags;
namespace X = AkXML_820;

// Planted in estimates, covariances and ANOVA figures to see how values without a decimal form are
// written. They differ from AkMV::Missing(), which is written as a finite-looking number in a
// cell.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// ------------------------------------------------------------------ documents

void AddIfNotNull(XMLElement& parent, XMLElement* child) {
    // The exporter returns null for an optional list with no entries, such as the factor list of a
    // model without factors, and the caller passes null when a model has no statistics. Skipping
    // it here leaves the element out of the document altogether.
    if (child != nullptr)
        parent.AddElement(child);
}

// The GeneralRegressionModel element in schema order, as a model writer assembles it.
XMLElement* ModelElement(const AkPMMLRegrExporter& exporter, const std::string& modelType,
                         const std::string& function, XMLElement* modelStats, const AkSymMatrix& covariance,
                         bool binaryTarget, int reference, const std::vector<double>* importance) {
    // The order of the calls below is the order of the elements in the file. The PMML schemas
    // define the children as a sequence, so moving one call makes the validation tests fail even
    // though the content is unchanged.
    XMLElement* model = XMLElement::Create("GeneralRegressionModel");
    model->AddAttribute("modelType", modelType);
    model->AddAttribute("functionName", function);
    model->AddElement(exporter.ExportMiningSchema(-1, -1, importance));
    AddIfNotNull(*model, modelStats);
    model->AddElement(exporter.ExportParameterList());
    AddIfNotNull(*model, exporter.ExportFactorList());
    AddIfNotNull(*model, exporter.ExportCovariateList());
    model->AddElement(exporter.ExportPPMatrix());
    // The covariance and parameter matrices must get the same binaryTarget and reference. Both
    // values decide which target category a cell names, so different pairs would label the same
    // estimate differently in the two matrices.
    model->AddElement(exporter.ExportPCovMatrix(covariance, AkConst::COVB_MODEL, binaryTarget, reference));
    model->AddElement(exporter.ExportParamMatrix(binaryTarget, reference));
    return model;
}

// Builds the complete document for the linear fixture. The three importances are matched by
// position to the predictors A, B and x. Passing a null ANOVA drops the target's statistics but
// keeps those of the covariate, which is what the 3.2 document needs.
std::string LinearDocument(const LinearModel& m, const Version& v, bool withAnova) {
    AkPMMLRegrExporter exporter(m.settings, m.vars, m.params, m.estimates, m.estimable, nullptr);
    const std::vector<double> importance{0.5, 0.2, 0.3};
    XMLElement* stats = exporter.ExportModelStats(m.covariateMeans, 20, withAnova ? &m.anova : nullptr);
    return Document(v, m.vars,
                    ModelElement(exporter, "generalLinear", "regression", stats, m.covariance, false, 0, &importance));
}

// Builds the complete document for the multinomial fixture without model statistics or
// importances. Reference 2 is the last of three target categories, so cells are written for
// categories 0 and 1, "low" and "mid".
std::string MultinomialDocument(const MultinomialModel& m, const Version& v) {
    AkPMMLRegrExporter exporter(m.settings, m.vars, m.params, m.estimates, m.estimable, nullptr);
    return Document(v, m.vars,
                    ModelElement(exporter, "multinomialLogistic", "classification", nullptr, m.covariance, false, 2,
                                 nullptr));
}

// A text shorter than the prefix gives false and does not throw: compare clamps the length to what
// is there, and position 0 is valid even for an empty string.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// ------------------------------------------------------------------ (a) linear model

TEST(AkPMMLRegrExporter, LinearModelParametersAndLabels) {
    const LinearModel m;
    const AkPMMLRegrExporter exporter(m.settings, m.vars, m.params, m.estimates, m.estimable, nullptr);
    // The numbers are indices into the variable list, not positions among the predictors. Index 0
    // is the target y, so A is 1, B is 2 and x is 3.
    EXPECT_EQ(exporter.GetActiveFactors(), (std::vector<int>{1, 2}));
    EXPECT_EQ(exporter.GetActiveCovariates(), (std::vector<int>{3}));

    // One intercept, three levels of A, two of B, the covariate and 3 * 2 interaction cells make
    // 13 parameters. In the interaction the last factor varies fastest, so [A=a1] * [B=b2] comes
    // before [A=a2] * [B=b1].
    const std::vector<std::string> labels{"Intercept",       "[A=a1]",          "[A=a2]",          "[A=a3]",
                                          "[B=b1]",          "[B=b2]",          "x",               "[A=a1] * [B=b1]",
                                          "[A=a1] * [B=b2]", "[A=a2] * [B=b1]", "[A=a2] * [B=b2]", "[A=a3] * [B=b1]",
                                          "[A=a3] * [B=b2]"};
    const auto& info = exporter.GetParamInfo();
    // This has to be an ASSERT, because the loop indexes labels by the size of info and would read
    // past the end if info were longer.
    ASSERT_EQ(info.size(), labels.size());
    for (std::size_t i = 0; i < info.size(); ++i) {
        char name[16];
        // Names are one-based and padded to seven digits: index 0 gives P0000001 and index 12
        // gives P0000013. The buffer also has room for the longest int, ten digits plus the letter
        // and the terminator.
        std::snprintf(name, sizeof name, "P%07d", static_cast<int>(i + 1));
        EXPECT_EQ(info[i].name, name);
        EXPECT_EQ(info[i].label, labels[i]);
    }

    // The prefix stops inside the third tag on purpose: it proves that another parameter follows
    // without repeating the whole list, whose names and labels the loop has already compared.
    EXPECT_TRUE(StartsWith(Flat(exporter.ExportParameterList()),
                           "<ParameterList><Parameter name=\"P0000001\" label=\"Intercept\"/>"
                           "<Parameter name=\"P0000002\" label=\"[A=a1]\"/><Para"));
    EXPECT_EQ(Flat(exporter.ExportFactorList()),
              "<FactorList><Predictor name=\"A\"/><Predictor name=\"B\"/></FactorList>");
    EXPECT_EQ(Flat(exporter.ExportCovariateList()), "<CovariateList><Predictor name=\"x\"/></CovariateList>");
}

TEST(AkPMMLRegrExporter, LinearModelParts) {
    const LinearModel m;
    const AkPMMLRegrExporter exporter(m.settings, m.vars, m.params, m.estimates, m.estimable, nullptr);
    const std::vector<double> importance{0.5, 0.2, 0.3};
    // Importances go to the predictors by position, factors first and then the covariate. The
    // target has no importance and is marked as predicted instead. The two -1 arguments mean that
    // there is no offset and no trials variable.
    EXPECT_EQ(Flat(exporter.ExportMiningSchema(-1, -1, &importance)),
              "<MiningSchema><MiningField importance=\"0.5\" name=\"A\"/><MiningField importance=\"0.2\" name=\"B\"/>"
              "<MiningField importance=\"0.3\" name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/>"
              "</MiningSchema>");

    // Factor cells first, then covariate cells; the intercept has none.
    const std::string pp = Flat(exporter.ExportPPMatrix());
    EXPECT_TRUE(StartsWith(pp, "<PPMatrix><PPCell value=\"a1\" predictorName=\"A\" parameterName=\"P0000002\"/>"
                               "<PPCell value=\"a2\" predictorName=\"A\" parameterName=\"P0000003\"/>"
                               "<PPCell value=\"a3\" "))
        << pp;
    // A covariate cell holds the exponent, so plain x has the value 1. An interaction parameter
    // gets one cell for each factor in it: P0000008 is [A=a1] * [B=b1] and therefore appears
    // twice, once for A and once for B.
    EXPECT_NE(pp.find("<PPCell value=\"1\" predictorName=\"x\" parameterName=\"P0000007\"/>"
                      "<PPCell value=\"a1\" predictorName=\"A\" parameterName=\"P0000008\"/>"
                      "<PPCell value=\"b1\" predictorName=\"B\" parameterName=\"P0000008\"/>"),
              std::string::npos);

    // The matrix is symmetric, so cells come from the lower triangle, row by row, with the column
    // never after the row. Zero elements are left out, which is why the cell after row 3 belongs
    // to row 5. The row and column names are the parameter names, as in P0000010 against P0000008
    // for element (9, 7).
    EXPECT_EQ(Flat(exporter.ExportPCovMatrix(m.covariance, AkConst::COVB_MODEL, false, 0)),
              "<PCovMatrix type=\"model\">"
              "<PCovCell pRow=\"P0000001\" pCol=\"P0000001\" value=\"0.01\"/>"
              "<PCovCell pRow=\"P0000002\" pCol=\"P0000001\" value=\"-0.004\"/>"
              "<PCovCell pRow=\"P0000002\" pCol=\"P0000002\" value=\"0.02\"/>"
              "<PCovCell pRow=\"P0000003\" pCol=\"P0000003\" value=\"0.03\"/>"
              "<PCovCell pRow=\"P0000005\" pCol=\"P0000005\" value=\"0.05\"/>"
              "<PCovCell pRow=\"P0000007\" pCol=\"P0000001\" value=\"-0.0021\"/>"
              "<PCovCell pRow=\"P0000007\" pCol=\"P0000007\" value=\"0.07\"/>"
              "<PCovCell pRow=\"P0000008\" pCol=\"P0000008\" value=\"0.08\"/>"
              "<PCovCell pRow=\"P0000010\" pCol=\"P0000008\" value=\"0.00125\"/>"
              "<PCovCell pRow=\"P0000010\" pCol=\"P0000010\" value=\"0.1\"/>"
              "</PCovMatrix>");

    const std::string params = Flat(exporter.ExportParamMatrix(false, 0));
    EXPECT_TRUE(StartsWith(params, "<ParamMatrix><PCell parameterName=\"P0000001\" beta=\"12.5\" df=\"1\"/>"
                                   "<PCell parameterName=\"P0000002\" beta=\"-1.25\" df=\"1\"/>"
                                   "<PCell parameterName=\"P0000003\" beta=\"0.75\" df=\"1\"/>"))
        << params;
    // The level [A=a3] has no free estimate, yet it keeps its cell with beta 0 and df 0. A reader
    // can thus find a coefficient for each name in the parameter list.
    EXPECT_NE(params.find("<PCell parameterName=\"P0000004\" beta=\"0\" df=\"0\"/>"), std::string::npos);
    // One third shows the number format: 15 significant digits, with no trailing zeros. A value
    // that needs 17 digits is therefore not restored bit for bit, and the read-back tests allow
    // for that.
    EXPECT_NE(params.find("<PCell parameterName=\"P0000010\" beta=\"0.333333333333333\" df=\"1\"/>"),
              std::string::npos);

    // The figures agree with one another: 250.5 / 6 = 41.75, 65 / 13 = 5 and 41.75 / 5 = 8.35, and
    // the total row is the sum of the other two. The Error row has no F or p value and the Total
    // row no mean square either. The p value is written with 16 fixed decimals, unlike the other
    // numbers. The target's statistics come before those of the covariate.
    EXPECT_EQ(Flat(exporter.ExportModelStats(m.covariateMeans, 20, &m.anova)),
              "<ModelStats><UnivariateStats field=\"y\"><Anova>"
              "<AnovaRow type=\"Model\" sumOfSquares=\"250.5\" degreesOfFreedom=\"6\" meanOfSquares=\"41.75\" "
              "fValue=\"8.35\" pValue=\"0.0001230000000000\"/>"
              "<AnovaRow type=\"Error\" sumOfSquares=\"65\" degreesOfFreedom=\"13\" meanOfSquares=\"5\"/>"
              "<AnovaRow type=\"Total\" sumOfSquares=\"315.5\" degreesOfFreedom=\"19\"/>"
              "</Anova></UnivariateStats>"
              "<UnivariateStats field=\"x\"><Counts totalFreq=\"20\"/>"
              "<NumericInfo minimum=\"0\" maximum=\"10\" mean=\"4.5\"/><ContStats/></UnivariateStats></ModelStats>");
}

// Under a German locale the printf family writes a decimal comma, which would turn -1.25 into
// -1,25 and make the attribute invalid as an XML number. Both number formats are checked, the
// general one through a beta and the fixed-decimal one through the p value.
TEST(AkPMMLRegrExporter, NumbersIgnoreTheProcessLocale) {
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const LinearModel m;
    const AkPMMLRegrExporter exporter(m.settings, m.vars, m.params, m.estimates, m.estimable, nullptr);
    const std::string params = Flat(exporter.ExportParamMatrix(false, 0));
    EXPECT_NE(params.find("beta=\"-1.25\""), std::string::npos);
    EXPECT_NE(Flat(exporter.ExportModelStats(m.covariateMeans, 20, &m.anova)).find("pValue=\"0.0001230000000000\""),
              std::string::npos);
}

// ------------------------------------------------------------------ (b) multinomial model

TEST(AkPMMLRegrExporter, MultinomialModelRepeatsParametersPerCategory) {
    const MultinomialModel m;
    const AkPMMLRegrExporter exporter(m.settings, m.vars, m.params, m.estimates, m.estimable, nullptr);
    // The fixture has eight estimates, four for each of two categories, but the parameter info
    // holds one entry per distinct parameter. The category is added only when matrix cells are
    // written.
    ASSERT_EQ(exporter.GetParamInfo().size(), 4u);
    EXPECT_EQ(Flat(exporter.ExportParameterList()),
              "<ParameterList><Parameter name=\"P0000001\" label=\"Intercept\"/>"
              "<Parameter name=\"P0000002\" label=\"[A=a1]\"/><Parameter name=\"P0000003\" label=\"[A=a2]\"/>"
              "<Parameter name=\"P0000004\" label=\"z\"/></ParameterList>");
    EXPECT_EQ(Flat(exporter.ExportPPMatrix()),
              "<PPMatrix><PPCell value=\"a1\" predictorName=\"A\" parameterName=\"P0000002\"/>"
              "<PPCell value=\"a2\" predictorName=\"A\" parameterName=\"P0000003\"/>"
              "<PPCell value=\"1\" predictorName=\"z\" parameterName=\"P0000004\"/></PPMatrix>");
    // Estimates are laid out in blocks, all parameters of "low" and then all of "mid". Index 5 is
    // thus the second parameter of the second block and gives P0000002 for "mid" with beta 2. The
    // reference category has no cells.
    EXPECT_EQ(Flat(exporter.ExportParamMatrix(false, 2)),
              "<ParamMatrix>"
              "<PCell targetCategory=\"low\" parameterName=\"P0000001\" beta=\"0.5\" df=\"1\"/>"
              "<PCell targetCategory=\"low\" parameterName=\"P0000002\" beta=\"-1.5\" df=\"1\"/>"
              "<PCell targetCategory=\"low\" parameterName=\"P0000003\" beta=\"0\" df=\"0\"/>"
              "<PCell targetCategory=\"low\" parameterName=\"P0000004\" beta=\"0.25\" df=\"1\"/>"
              "<PCell targetCategory=\"mid\" parameterName=\"P0000001\" beta=\"-0.75\" df=\"1\"/>"
              "<PCell targetCategory=\"mid\" parameterName=\"P0000002\" beta=\"2\" df=\"1\"/>"
              "<PCell targetCategory=\"mid\" parameterName=\"P0000003\" beta=\"0\" df=\"0\"/>"
              "<PCell targetCategory=\"mid\" parameterName=\"P0000004\" beta=\"1.125\" df=\"1\"/>"
              "</ParamMatrix>");
    // Rows and columns are split into category and parameter in the same way as the estimates.
    // Element (4, 0) becomes tRow "mid", tCol "low" with P0000001 on both sides, and element (7,
    // 5) becomes P0000004 against P0000002 within "mid". The source constant shows up as the type
    // attribute.
    EXPECT_EQ(Flat(exporter.ExportPCovMatrix(m.covariance, AkConst::COVB_ROBUST, false, 2)),
              "<PCovMatrix type=\"robust\">"
              "<PCovCell tRow=\"low\" tCol=\"low\" pRow=\"P0000001\" pCol=\"P0000001\" value=\"0.5\"/>"
              "<PCovCell tRow=\"low\" tCol=\"low\" pRow=\"P0000002\" pCol=\"P0000001\" value=\"-0.02\"/>"
              "<PCovCell tRow=\"low\" tCol=\"low\" pRow=\"P0000002\" pCol=\"P0000002\" value=\"0.25\"/>"
              "<PCovCell tRow=\"low\" tCol=\"low\" pRow=\"P0000004\" pCol=\"P0000004\" value=\"0.125\"/>"
              "<PCovCell tRow=\"mid\" tCol=\"low\" pRow=\"P0000001\" pCol=\"P0000001\" value=\"0.015\"/>"
              "<PCovCell tRow=\"mid\" tCol=\"mid\" pRow=\"P0000001\" pCol=\"P0000001\" value=\"0.1\"/>"
              "<PCovCell tRow=\"mid\" tCol=\"mid\" pRow=\"P0000002\" pCol=\"P0000002\" "
              "value=\"0.0833333333333333\"/>"
              "<PCovCell tRow=\"mid\" tCol=\"mid\" pRow=\"P0000004\" pCol=\"P0000002\" value=\"-0.0035\"/>"
              "<PCovCell tRow=\"mid\" tCol=\"mid\" pRow=\"P0000004\" pCol=\"P0000004\" value=\"0.0625\"/>"
              "</PCovMatrix>");
    EXPECT_EQ(Flat(exporter.ExportMiningSchema(-1, -1, nullptr)),
              "<MiningSchema><MiningField name=\"A\"/><MiningField name=\"z\"/>"
              "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>");
}

// ------------------------------------------------------------------ whole documents

TEST(AkPMMLRegrExporterDocument, ValidatesAgainstThePMMLSchemas) {
    // Validation needs an external program, so the test is skipped where xmllint is not found. The
    // other tests compare text or read it back and do not depend on it.
    const std::string xmllint = FindXmllint();
    if (xmllint.empty())
        GTEST_SKIP() << "xmllint is not installed";
    const LinearModel linear;
    const MultinomialModel multinomial;
    struct Case {
        const char* what;
        Version version;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"linear 4.1", kV41, LinearDocument(linear, kV41, true)},
        {"linear 4.0", kV40, LinearDocument(linear, kV40, true)},
        // PMML 3.2 has no Anova: its writers ask for the covariate statistics only.
        {"linear 3.2", kV32, LinearDocument(linear, kV32, false)},
        {"multinomial 4.1", kV41, MultinomialDocument(multinomial, kV41)},
        {"multinomial 4.0", kV40, MultinomialDocument(multinomial, kV40)},
        {"multinomial 3.2", kV32, MultinomialDocument(multinomial, kV32)},
    };
    // EXPECT inside the loop lets the remaining documents be validated after one fails. The case
    // name and the output of xmllint are printed together, so the message tells which PMML version
    // was rejected and why.
    for (const Case& c : cases) {
        const LintResult r = Validate(xmllint, kSchemas + c.version.schemaFile, c.text);
        EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.output;
    }

    // The validator does reject what the writer must never produce: a PCell without its beta.
    std::string text = LinearDocument(linear, kV41, true);
    const std::string beta = " beta=\"12.5\"";
    // Relies on the intercept estimate of the fixture being 12.5. If that text were not found,
    // erase would get npos as its position and throw std::out_of_range, so the check cannot pass
    // on an unchanged document.
    text.erase(text.find(beta), beta.size());
    EXPECT_NE(Validate(xmllint, kSchemas + kV41.schemaFile, text).exitCode, 0);
}

TEST(AkPMMLRegrExporterDocument, ParameterValuesReadBack) {
    const LinearModel linear;
    const std::vector<ReadCell> betas = ReadCells(LinearDocument(linear, kV41, true), "ParamMatrix", "PCell", "beta");
    // The counts must agree before the loop, since the same index is used for the cells read and
    // for the estimates.
    ASSERT_EQ(betas.size(), linear.estimates.size());
    for (std::size_t b = 0; b < betas.size(); ++b) {
        char name[16];
        std::snprintf(name, sizeof name, "P%07d", static_cast<int>(b + 1));
        EXPECT_EQ(betas[b].name, name);
        EXPECT_EQ(betas[b].read, 0);
        // A plain equality would fail here for the estimate of one third, which loses its last
        // digits when written with 15. The multinomial estimates below are short binary fractions
        // such as -1.5 and 1.125, which survive exactly and are compared with EXPECT_EQ.
        ExpectReadBack(linear.estimates[b], betas[b].value);
    }

    const MultinomialModel multinomial;
    const std::string document = MultinomialDocument(multinomial, kV41);
    const std::vector<ReadCell> cells = ReadCells(document, "ParamMatrix", "PCell", "beta");
    ASSERT_EQ(cells.size(), multinomial.estimates.size());
    for (std::size_t b = 0; b < cells.size(); ++b) {
        // Undoes the block layout: with four parameters per category, b = 5 lies in the second
        // block and is parameter 5 % 4 + 1 = 2, so the cell must say "mid" and P0000002. Adding
        // one digit to the fixed prefix works because the numbers stay below 10.
        EXPECT_EQ(cells[b].target, b < 4 ? "low" : "mid");
        EXPECT_EQ(cells[b].name, "P000000" + std::to_string(b % 4 + 1));
        EXPECT_EQ(cells[b].read, 0);
        EXPECT_EQ(cells[b].value, multinomial.estimates[b]);
    }

    // Every written covariance cell gives back its matrix element.
    const std::vector<ReadCell> cov = ReadCells(document, "PCovMatrix", "PCovCell", "value");
    ASSERT_EQ(cov.size(), 9u);
    for (const ReadCell& c : cov) {
        // Turns the names of a cell back into a matrix row. For "mid" and P0000004 the block
        // starts at 4, the digits after the letter parse to 4, and the row is 4 + 4 - 1 = 7.
        const int block = c.target == "low" ? 0 : 4;
        const int row = block + std::stoi(c.name.substr(1)) - 1;
        EXPECT_EQ(c.read, 0);
        bool found = false;
        // The column's category is not used, so all columns up to the diagonal are tried. In row 7
        // the name P0000002 fits columns 1 and 5, and it is the value that settles the match.
        for (int col = 0; col <= row; ++col) {
            const double element = multinomial.covariance.GetElem(row, col);
            // Rounding to 15 significant digits changes a number by at most 5e-15 of its size,
            // reached when the leading digits are near 1. The tolerance is relative because the
            // elements differ in magnitude. Zero elements are excluded, as they have no cell of
            // their own.
            if ("P000000" + std::to_string(col % 4 + 1) == c.col && element != 0.0 &&
                std::fabs(c.value - element) <= 5e-15 * std::fabs(element))
                found = true;
        }
        EXPECT_TRUE(found) << c.target << " " << c.name << " " << c.col << " " << c.text;
    }
}

// Required numbers that are missing, not a number or infinite keep their attribute, in a form
// the schema accepts; the missing value comes back as missing.
TEST(AkPMMLRegrExporterDocument, MissingAndNonFiniteRequiredValues) {
    // The fixture is copied fresh and then damaged. Index 3 is left alone because that parameter
    // is written with beta 0 and df 0, so the last planted estimate is at index 4, which is
    // P0000005.
    LinearModel m;
    m.estimates[0] = AkMV::Missing();
    m.estimates[1] = kNaN;
    m.estimates[2] = kInf;
    m.estimates[4] = -kInf;
    m.covariance.SetElem(2, 2, kNaN);
    m.covariance.SetElem(4, 4, AkMV::Missing());
    m.anova.totalDF = AkMV::Missing();
    m.anova.errorSS = kNaN;
    m.anova.modelMS = AkMV::Missing();

    const AkPMMLRegrExporter exporter(m.settings, m.vars, m.params, m.estimates, m.estimable, nullptr);
    const std::string params = Flat(exporter.ExportParamMatrix(false, 0));
    // The missing value is the negative limit of double cut to 15 digits. Rounding makes that text
    // slightly larger in size than the largest double, so a plain strtod would overflow to minus
    // infinity. The reader has to recognise it as missing, which the read-back below checks.
    EXPECT_NE(params.find("<PCell parameterName=\"P0000001\" beta=\"-1.79769313486232e+308\" df=\"1\"/>"
                          "<PCell parameterName=\"P0000002\" beta=\"NaN\" df=\"1\"/>"
                          "<PCell parameterName=\"P0000003\" beta=\"INF\" df=\"1\"/>"),
              std::string::npos)
        << params;
    EXPECT_NE(params.find("<PCell parameterName=\"P0000005\" beta=\"-INF\" df=\"1\"/>"), std::string::npos);
    const std::string cov = Flat(exporter.ExportPCovMatrix(m.covariance, AkConst::COVB_MODEL, false, 0));
    EXPECT_NE(cov.find("<PCovCell pRow=\"P0000003\" pCol=\"P0000003\" value=\"NaN\"/>"), std::string::npos) << cov;
    EXPECT_NE(cov.find("<PCovCell pRow=\"P0000005\" pCol=\"P0000005\" value=\"-1.79769313486232e+308\"/>"),
              std::string::npos);
    // Sums of squares and degrees of freedom are required; a missing or NaN one is written as
    // "NaN". An optional value that is missing is left out.
    const std::string stats = Flat(exporter.ExportModelStats(m.covariateMeans, 20, &m.anova));
    // The mean square of the model is missing, so fValue follows degreesOfFreedom directly. The F
    // value keeps its stored 8.35 and is not affected by the missing mean square it would normally
    // be derived from.
    EXPECT_NE(stats.find("<AnovaRow type=\"Model\" sumOfSquares=\"250.5\" degreesOfFreedom=\"6\" fValue=\"8.35\""),
              std::string::npos)
        << stats;
    EXPECT_NE(stats.find("<AnovaRow type=\"Error\" sumOfSquares=\"NaN\" degreesOfFreedom=\"13\" meanOfSquares=\"5\"/>"),
              std::string::npos);
    EXPECT_NE(stats.find("<AnovaRow type=\"Total\" sumOfSquares=\"315.5\" degreesOfFreedom=\"NaN\"/>"),
              std::string::npos);

    const std::string document = LinearDocument(m, kV41, true);
    const std::string xmllint = FindXmllint();
    // No skip here: without xmllint the validation is passed over and the read-back checks below
    // still run. The schema type for doubles accepts the literals NaN, INF and -INF, so the
    // document stays valid.
    if (!xmllint.empty()) {
        const LintResult r = Validate(xmllint, kSchemas + kV41.schemaFile, document);
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }

    const std::vector<ReadCell> betas = ReadCells(document, "ParamMatrix", "PCell", "beta");
    ASSERT_EQ(betas.size(), m.estimates.size());
    EXPECT_EQ(betas[0].read, 0);
    EXPECT_TRUE(AkMV::IsMissing(betas[0].value));
    // The system reads the not-a-number literal as the missing value.
    EXPECT_EQ(betas[1].read, 0);
    EXPECT_TRUE(AkMV::IsMissing(betas[1].value));
    // Infinities are compared as the text found in the document, so these two lines make no
    // statement about the number the reader turns them into.
    EXPECT_EQ(betas[2].text, "INF");
    EXPECT_EQ(betas[4].text, "-INF");
    const std::vector<ReadCell> cov2 = ReadCells(document, "PCovMatrix", "PCovCell", "value");
    // Starts as false so that a cell that was dropped fails the test just like one that was read
    // with the wrong value.
    bool missingCell = false;
    for (const ReadCell& c : cov2)
        if (c.name == "P0000005" && c.col == "P0000005")
            missingCell = c.read == 0 && AkMV::IsMissing(c.value);
    EXPECT_TRUE(missingCell);
}

// ------------------------------------------------------------------ labels

struct LabelCase {
    // One row of the label table. The vectors factors, levels and categories run in parallel, as
    // do covariates and powers. Categories are zero-based, so category 1 of variable 2 is b2.
    const char* what;
    std::vector<int> factors;       // variable indices (1 A, 2 B)
    std::vector<int> levels;        // their nesting levels
    std::vector<int> categories;
    std::vector<int> covariates;    // variable indices (3 x, 4 z)
    std::vector<int> powers;
    bool inParens;
    const char* label;
};

TEST(AkPMMLRegrExporter, ParameterLabels) {
    AkVarList vars;
    AddLabelVariables(vars);
    // Nesting follows the levels from high to low, with one parenthesis opened for each step down.
    // A at level 1 and B at level 0 give [A=a1]([B=b2]), while level 2 against 0 gives two
    // parentheses. A covariate power is spelled out as a repeated name, so x squared with z reads
    // x * x * z.
    const std::vector<LabelCase> cases = {
        {"intercept", {}, {}, {}, {}, {}, false, "Intercept"},
        {"crossed", {1, 2}, {0, 0}, {0, 1}, {}, {}, false, "[A=a1] * [B=b2]"},
        {"A within B", {1, 2}, {1, 0}, {0, 1}, {}, {}, false, "[A=a1]([B=b2])"},
        {"covariate power", {}, {}, {}, {3}, {2}, false, "x * x"},
        {"two covariates", {}, {}, {}, {3, 4}, {2, 1}, false, "x * x * z"},
        {"factor by covariate", {1}, {0}, {0}, {4}, {1}, false, "[A=a1] * z"},
        {"covariate within factor", {1}, {0}, {0}, {4}, {1}, true, "z([A=a1])"},
        // A level no factor uses still opens its parenthesis.
        {"empty level", {1, 2}, {2, 0}, {1, 0}, {}, {}, false, "[A=a2](([B=b1]))"},
    };
    for (const LabelCase& c : cases) {
        const AkRegrParameter p = LabelParam(c.factors, c.categories, c.levels, c.covariates, c.powers, 0);
        // The effect carries nothing but the parentheses flag. The factors and covariates that end
        // up in the label come from the parameter itself.
        AkModelEffect effect;
        effect.SetFactorsInParens(c.inParens);
        AkPMMLRegrExporter::ParamAttribute a;
        AkPMMLRegrExporter::BuildParamAttribute(p, {effect}, vars, a);
        EXPECT_EQ(a.label, c.label) << c.what;
        EXPECT_EQ(a.factorCells.size(), c.factors.size()) << c.what;
        // A power does not multiply the cells: x with power 2 gives one covariate cell, although
        // its name appears twice in the label.
        EXPECT_EQ(a.covariateCells.size(), c.covariates.size()) << c.what;
    }
}

TEST(AkPMMLRegrExporter, InterceptAndSquaredCovariate) {
    AkVarList vars;
    vars.AddContVar("y", "", IAkVariable::TargetRole);
    // The two numbers are the variable's minimum and maximum, and they come back in the
    // NumericInfo element checked at the end of this test.
    vars.AddContVar("x", "", 1.0, 3.0, IAkVariable::InputRole, false, 0);
    AkRegSettings settings;
    settings.SetDependent(0);
    settings.AddCovariate(1);
    const std::vector<int> slots{1};
    AkModelEffect squared(0, 1, &slots);
    // Adding the same covariate twice is how a square is expressed. The exporter folds the two
    // entries into a single cell with exponent 2 instead of writing two cells with 1.
    squared.AddCovariate(1);
    squared.AddCovariate(1);
    settings.AddModelEffect(squared);
    const std::vector<AkRegrParameter> params{Intercept(), Param(settings.GetModelEffects()[0], 0, {})};
    const std::vector<double> estimates{1.5, -0.25};
    const AkBitSet estimable = EstimableExcept(2, {});
    const AkPMMLRegrExporter exporter(settings, vars, params, estimates, estimable, nullptr);

    EXPECT_EQ(Flat(exporter.ExportParameterList()),
              "<ParameterList><Parameter name=\"P0000001\" label=\"Intercept\"/>"
              "<Parameter name=\"P0000002\" label=\"x * x\"/></ParameterList>");
    EXPECT_EQ(Flat(exporter.ExportPPMatrix()),
              "<PPMatrix><PPCell value=\"2\" predictorName=\"x\" parameterName=\"P0000002\"/></PPMatrix>");
    EXPECT_EQ(exporter.ExportFactorList(), nullptr);
    // A matrix of zeros gives the one fallback cell.
    EXPECT_EQ(Flat(exporter.ExportPCovMatrix(AkSymMatrix(2, true), AkConst::COVB_MODEL, false, 0)),
              "<PCovMatrix type=\"model\"><PCovCell pRow=\"P0000001\" pCol=\"P0000001\" value=\"0.0\"/>"
              "</PCovMatrix>");
    // The covariate's mean is looked up at its place in the settings' covariates.
    EXPECT_EQ(Flat(exporter.ExportModelStats({2.25}, 4, nullptr)),
              "<ModelStats><UnivariateStats field=\"x\"><Counts totalFreq=\"4\"/>"
              "<NumericInfo minimum=\"1\" maximum=\"3\" mean=\"2.25\"/><ContStats/></UnivariateStats></ModelStats>");
}

// A model with a target but no parameters separates two kinds of lists. The parameter list and the
// predictor matrix are written as empty elements, while the factor and covariate lists are null
// and disappear from the document.
TEST(AkPMMLRegrExporter, EmptyModelStillWritesRequiredLists) {
    AkVarList vars;
    vars.AddContVar("y", "", IAkVariable::TargetRole);
    AkRegSettings settings;
    settings.SetDependent(0);
    const std::vector<AkRegrParameter> params;
    const std::vector<double> estimates;
    const AkBitSet estimable;
    const AkPMMLRegrExporter exporter(settings, vars, params, estimates, estimable, nullptr);
    EXPECT_EQ(Flat(exporter.ExportParameterList()), "<ParameterList/>");
    EXPECT_EQ(Flat(exporter.ExportPPMatrix()), "<PPMatrix/>");
    EXPECT_EQ(exporter.ExportFactorList(), nullptr);
    EXPECT_EQ(exporter.ExportCovariateList(), nullptr);
    EXPECT_EQ(Flat(exporter.ExportMiningSchema(-1, -1, nullptr)),
              "<MiningSchema><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>");
}

// ------------------------------------------------------------------ other target layouts

TEST(AkPMMLRegrExporter, OrdinalThresholdsShareTheInterceptName) {
    // An ordinal target with four categories has three thresholds, one for each category but the
    // last, followed by coefficients shared by all categories. The five estimates are therefore
    // not divided into equal blocks as in the nominal case.
    AkVarList vars;
    vars.AddCatVar("y", "", std::vector<std::string>{"c1", "c2", "c3", "c4"}, IAkVariable::TargetRole);
    vars.AddCatVar("A", "", std::vector<std::string>{"a1", "a2"}, IAkVariable::InputRole);
    vars.AddContVar("z", "", IAkVariable::InputRole);
    TypedSettings settings(2);
    SetUpFactorAndCovariate(settings);
    const auto& e = settings.GetModelEffects();
    const std::vector<AkRegrParameter> params{Intercept(0), Intercept(1), Intercept(2), Param(e[0], 0, {0}),
                                              Param(e[1], 1, {})};
    const std::vector<double> estimates{-1, 0.5, 2, 0.75, -0.125};
    const AkBitSet estimable = EstimableExcept(5, {});
    const AkPMMLRegrExporter exporter(settings, vars, params, estimates, estimable, nullptr);

    const auto& info = exporter.GetParamInfo();
    ASSERT_EQ(info.size(), 5u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(info[k].name, "P0000001");
        EXPECT_EQ(info[k].label, "Intercept");
    }
    // Numbering counts distinct names, not positions. The three thresholds use up P0000001
    // together, so the parameter at index 3 is P0000002 and the one at index 4 is P0000003.
    EXPECT_EQ(info[3].name, "P0000002");
    EXPECT_EQ(info[4].name, "P0000003");
    EXPECT_EQ(Flat(exporter.ExportParameterList()),
              "<ParameterList><Parameter name=\"P0000001\" label=\"Intercept\"/>"
              "<Parameter name=\"P0000002\" label=\"[A=a1]\"/><Parameter name=\"P0000003\" label=\"z\"/>"
              "</ParameterList>");
    // The thresholds have the same name and can be told apart only by targetCategory. The shared
    // coefficients carry no category, and the last category, c4, is the reference and has no cell.
    EXPECT_EQ(Flat(exporter.ExportParamMatrix(false, 3)),
              "<ParamMatrix>"
              "<PCell targetCategory=\"c1\" parameterName=\"P0000001\" beta=\"-1\" df=\"1\"/>"
              "<PCell targetCategory=\"c2\" parameterName=\"P0000001\" beta=\"0.5\" df=\"1\"/>"
              "<PCell targetCategory=\"c3\" parameterName=\"P0000001\" beta=\"2\" df=\"1\"/>"
              "<PCell parameterName=\"P0000002\" beta=\"0.75\" df=\"1\"/>"
              "<PCell parameterName=\"P0000003\" beta=\"-0.125\" df=\"1\"/>"
              "</ParamMatrix>");
    AkSymMatrix cov(5, true);
    // Row 3 is a shared coefficient and column 2 is the third threshold, so the cell names a
    // category for the column, c3, and none for the row. Writing tRow as well would tie the
    // coefficient to a single category.
    cov.SetElem(3, 2, 0.5);
    cov.SetElem(4, 4, 0.25);
    EXPECT_EQ(Flat(exporter.ExportPCovMatrix(cov, AkConst::COVB_MODEL, false, 3)),
              "<PCovMatrix type=\"model\">"
              "<PCovCell tCol=\"c3\" pRow=\"P0000002\" pCol=\"P0000001\" value=\"0.5\"/>"
              "<PCovCell pRow=\"P0000003\" pCol=\"P0000003\" value=\"0.25\"/></PCovMatrix>");
    // The fallback cell stands for the first threshold against itself, so it names c1 twice. Its
    // category attributes come after the value, whereas ordinary cells have them first.
    EXPECT_EQ(Flat(exporter.ExportPCovMatrix(AkSymMatrix(5, true), AkConst::COVB_MODEL, false, 3)),
              "<PCovMatrix type=\"model\">"
              "<PCovCell pRow=\"P0000001\" pCol=\"P0000001\" value=\"0.0\" tRow=\"c1\" tCol=\"c1\"/></PCovMatrix>");
}

TEST(AkPMMLRegrExporter, NominalBlocksAndBinaryTarget) {
    // Three categories, six estimates: two blocks of three.
    const MultinomialModel three;
    // Takes the first three parameters of each block of four in the fixture and leaves out the
    // covariate z. The order by category must be kept, because the exporter derives the category
    // from the position.
    std::vector<AkRegrParameter> params(three.params.begin(), three.params.begin() + 3);
    params.insert(params.end(), three.params.begin() + 4, three.params.begin() + 7);
    const std::vector<double> estimates{1, 2, 3, 4, 5, 6};
    const AkBitSet estimable = EstimableExcept(6, {});
    const AkPMMLRegrExporter nominal(three.settings, three.vars, params, estimates, estimable, nullptr);
    const std::string cells = Flat(nominal.ExportParamMatrix(false, 2));
    // Six estimates over two non-reference categories give blocks of three. The estimate 5 is at
    // index 4, which is block 1, position 1: category "mid" and parameter P0000002.
    EXPECT_NE(cells.find("<PCell targetCategory=\"mid\" parameterName=\"P0000002\" beta=\"5\" df=\"1\"/>"),
              std::string::npos)
        << cells;
    EXPECT_EQ(Flat(nominal.ExportPCovMatrix(AkSymMatrix(6, true), AkConst::COVB_MODEL, false, 2)),
              "<PCovMatrix type=\"model\">"
              "<PCovCell pRow=\"P0000001\" pCol=\"P0000001\" value=\"0.0\" tRow=\"low\" tCol=\"low\"/></PCovMatrix>");

    // Two categories with reference 0: every cell names category 1.
    AkVarList vars;
    vars.AddCatVar("y", "", std::vector<std::string>{"no", "yes"}, IAkVariable::TargetRole);
    vars.AddContVar("z", "", IAkVariable::InputRole);
    TypedSettings settings(1);
    settings.SetDependent(0);
    settings.AddCovariate(1);
    const std::vector<int> slots{1};
    settings.AddModelEffect(Effect(slots, 0, {}, {1}, {1}));
    const std::vector<AkRegrParameter> binParams{Intercept(), Param(settings.GetModelEffects()[0], 0, {})};
    const std::vector<double> binEstimates{-0.5, 1.5};
    const AkBitSet binEstimable = EstimableExcept(2, {});
    const AkPMMLRegrExporter binary(settings, vars, binParams, binEstimates, binEstimable, nullptr);
    // The model has a single block of estimates, and they describe "yes" because "no" is the
    // reference. The binary flag is what makes both cells carry that category.
    EXPECT_EQ(Flat(binary.ExportParamMatrix(true, 0)),
              "<ParamMatrix><PCell targetCategory=\"yes\" parameterName=\"P0000001\" beta=\"-0.5\" df=\"1\"/>"
              "<PCell targetCategory=\"yes\" parameterName=\"P0000002\" beta=\"1.5\" df=\"1\"/></ParamMatrix>");
    AkSymMatrix cov(2, true);
    cov.SetElem(1, 0, 0.25);
    EXPECT_EQ(Flat(binary.ExportPCovMatrix(cov, AkConst::COVB_MODEL, true, 0)),
              "<PCovMatrix type=\"model\">"
              "<PCovCell tRow=\"yes\" tCol=\"yes\" pRow=\"P0000002\" pCol=\"P0000001\" value=\"0.25\"/></PCovMatrix>");
    // The fallback cell follows the same rule as the ordinary ones: it names the category that is
    // not the reference, here "yes" and not the first category in the list.
    EXPECT_EQ(Flat(binary.ExportPCovMatrix(AkSymMatrix(2, true), AkConst::COVB_MODEL, true, 0)),
              "<PCovMatrix type=\"model\">"
              "<PCovCell pRow=\"P0000001\" pCol=\"P0000001\" value=\"0.0\" tRow=\"yes\" tCol=\"yes\"/></PCovMatrix>");
}

// ------------------------------------------------------------------ mining schema

TEST(AkPMMLRegrExporter, MiningSchemaImportanceAndExtraFields) {
    LinearModel m;
    m.vars.AddContVar("n", "", IAkVariable::InputRole);       // 4: trials
    m.vars.AddContVar("offset", "", IAkVariable::InputRole);  // 5: offset
    const AkPMMLRegrExporter exporter(m.settings, m.vars, m.params, m.estimates, m.estimable, nullptr);
    const std::vector<double> wrongLength{0.5, 0.5};
    // The first argument is the offset variable and the second the trials variable, but trials is
    // written first. Two importances for three predictors cannot be matched by position, so none
    // is written at all, not even for A and B.
    EXPECT_EQ(Flat(exporter.ExportMiningSchema(5, 4, &wrongLength)),
              "<MiningSchema><MiningField name=\"A\"/><MiningField name=\"B\"/><MiningField name=\"x\"/>"
              "<MiningField name=\"y\" usageType=\"predicted\"/><MiningField name=\"n\"/>"
              "<MiningField name=\"offset\"/></MiningSchema>");
    // With the right length, the values are judged one by one: 1.5 and -1 lose their attribute
    // while the 1 for x is kept, so the upper limit itself is allowed.
    const std::vector<double> outOfRange{1.5, -1, 1};
    EXPECT_EQ(Flat(exporter.ExportMiningSchema(-1, -1, &outOfRange)),
              "<MiningSchema><MiningField name=\"A\"/><MiningField name=\"B\"/>"
              "<MiningField importance=\"1\" name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/>"
              "</MiningSchema>");

    // An effect subset limits the active variables to the selected effects.
    AkBitSet subset(4);
    // Bits stand for model effects, not variables. Effect 2 is the covariate x, after the main
    // effects of A and B. The parameters are still those of the full model, yet A and B are no
    // longer active and the factor list becomes null.
    subset.Set(2, true);
    const AkPMMLRegrExporter onlyX(m.settings, m.vars, m.params, m.estimates, m.estimable, &subset);
    EXPECT_TRUE(onlyX.GetActiveFactors().empty());
    EXPECT_EQ(onlyX.GetActiveCovariates(), (std::vector<int>{3}));
    EXPECT_EQ(onlyX.ExportFactorList(), nullptr);
}

}  // namespace ak_pmml_regr_exporter_test
