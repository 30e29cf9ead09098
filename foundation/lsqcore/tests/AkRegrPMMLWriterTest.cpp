// Fitted models written as PMML: a general linear model (AkGLMComponent, the fixture of
// AkGLMGoldenTest) and multinomial logistic models (AkLogComponent, the fixture of
// AkLogComponentTest) through AkRegrPMMLWriter, validated against the PMML schemas with xmllint
// and read back through the system's DOM reader. The numbers read back are compared with the
// fitted ones and with the references of those fixtures: R's lm (tools/refgen/lsqcore_glm_fit.R)
// and statsmodels' MNLogit (tools/refgen/lsqcore_mnlogit.py).
#include "lsqcore/AkRegrPMMLWriter.h"

#include "GlmFixture.h"
#include "PMMLDocumentTestUtil.h"
#include "TestData.h"
#include "RegrExportFixtures.h"

#include "lsqcore/AkGLMComponent.h"
#include "lsqcore/AkLogComponent.h"
#include "lsqcore/AkLogOutputStats.h"
#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/IAkRegOutputStats.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

// The shared in-memory source of testsupport (not this folder's own copy).
#include <VectorRecordSource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ak_regr_pmml_writer_test {


using namespace regrtest;
using ReVero_820::AkGLMComponent;
using ReVero_820::AkLogComponent;
using ReVero_820::AkLogOutputStats;
using ReVero_820::AkLogRegSettings;
using ReVero_820::AkRegrPMMLWriter;
using ReVero_820::IAkRegOutputStats;

using Rows = std::vector<std::vector<double>>;
using Golden = std::map<std::string, std::vector<double>>;


// Lines "name v1 v2 ..." (separator: blank or comma after the name's key); '#' lines skipped.
Golden ReadGolden(const std::string& file, const std::string& prefix, char separator) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + file);
    Golden g;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::replace(line.begin(), line.end(), separator, ' ');
        std::istringstream s(line.substr(prefix.size()));
        s.imbue(std::locale::classic());
        std::string key;
        s >> key;
        double v;
        while (s >> v)
            g[key].push_back(v);
    }
    return g;
}

double Column(const Rows& rows, int c, bool max) {
    double v = rows.at(0).at(static_cast<std::size_t>(c));
    for (const auto& r : rows)
        v = max ? std::max(v, r[static_cast<std::size_t>(c)]) : std::min(v, r[static_cast<std::size_t>(c)]);
    return v;
}

// "P0000003" -> 2.
int ParamIndex(const std::string& name) { return std::stoi(name.substr(1)) - 1; }

// ------------------------------------------------------------------ general linear model

// glm_fixture.csv: 0 A (3 levels), 1 B (2 levels), 2 x, 3 z, 4 f (frequency weight),
// 5 r (regression weight), 6 y. Model y ~ A + B + A*B + x + z + A*x with an intercept: 16
// parameters of which 8 are estimable (one A*B cell is never observed; z is aliased).
struct LinearFit {
    Rows rows = lsqtest::ReadNumberRows("glm_fixture.csv");
    AkVarList vars;
    ReVero_820::AkRegSettings settings;
    std::unique_ptr<AkGLMComponent> component;
    IAkRegOutputStats* results = nullptr;

    LinearFit() {
        vars.AddCatVar("A", "", std::vector<double>{0, 1, 2}, IAkVariable::InputRole);
        vars.AddCatVar("B", "", std::vector<double>{0, 1}, IAkVariable::InputRole);
        for (int c : {2, 3, 4, 5, 6}) {
            static const char* names[] = {"", "", "x", "z", "f", "r", "y"};
            vars.AddContVar(names[c], "", Column(rows, c, false), Column(rows, c, true),
                            c == 6 ? IAkVariable::TargetRole : IAkVariable::InputRole, false, 0);
        }
        EXPECT_TRUE(lsqtest::SetUpGlmFixture(settings, true));

        component = std::make_unique<AkGLMComponent>(settings);
        aktest::VectorRecordSource source(rows);
        source.NewPass();
        EXPECT_TRUE(component->BuildModel(source).IsOK());
        EXPECT_TRUE(component->GetOutputStats(results).IsOK());
    }
};

// ------------------------------------------------------------------ multinomial logistic

// mnlogit_data.csv: 0 Y (3 categories), 1 A (factor, 3 levels), 2 X, 3 F (frequency weight).
// Model Y ~ A + X with an intercept: per non-reference category intercept, A0, A1, A2 (aliased),
// X. The categories carry texts that differ from their codes, so a category written by code
// instead of by text shows.
struct LogisticFit {
    Rows rows = lsqtest::ReadNumberRows("mnlogit_data.csv");
    AkVarList vars;
    AkLogRegSettings settings;
    std::unique_ptr<AkLogComponent> component;
    IAkRegOutputStats* results = nullptr;

    // reference: the settings' reference category (-1 the last, -2 the first, else a code);
    // yLevels: the category texts of Y in the variable list.
    LogisticFit(int reference, const std::vector<std::string>& yLevels) {
        vars.AddCatVar("Y", "", yLevels, IAkVariable::TargetRole);
        vars.AddCatVar("A", "", std::vector<std::string>{"a0", "a1", "a2"}, IAkVariable::InputRole);
        vars.AddContVar("X", "", Column(rows, 2, false), Column(rows, 2, true), IAkVariable::InputRole, false, 0);
        vars.AddContVar("F", "", Column(rows, 3, false), Column(rows, 3, true), IAkVariable::InputRole, false, 0);
        for (int i : {0, 1})
            vars.GetVarAt(i)->SetVariableStorage(IAkVariable::StringStorage);
        settings.SetDependent(0);
        settings.AddFactor(1, 3);
        settings.AddCovariate(2);
        settings.SetFrequencyWeightVar(3);
        settings.SetDependentRefCat(reference, static_cast<int>(yLevels.size()));
        const std::vector<int> slots = {1, 2};
        AkModelEffect a(1, 1, &slots);
        a.AddNewFactor(1, false);
        AkModelEffect x(1, 1, &slots);
        x.AddCovariate(2);
        settings.AddModelEffect(a);
        settings.AddModelEffect(x);

        component = std::make_unique<AkLogComponent>(settings);
        aktest::VectorRecordSource source(rows);
        source.NewPass();
        EXPECT_FALSE(component->BuildModel(source).IsError());
        EXPECT_TRUE(component->GetOutputStats(results).IsOK());
    }
};

const std::vector<std::string> kYLevels{"y0", "y1", "y2"};

std::string WriterDocument(const AkRegrPMMLWriter& writer, const AkVarList& vars, const Version& v) {
    if (v.version == P::XML_VAL_PMMLVERSION41) {
        std::ostringstream out;
        EXPECT_TRUE(writer.WriteDocument(out, "fitted model").IsOK());
        return out.str();
    }
    return Document(v, vars, writer.ExportModel(v.version));
}

// Validates when xmllint is there (FittedModelsValidateInEverySupportedVersion reports a skip
// when it is not).
void ExpectValid(const std::string& document, const Version& v, const std::string& what) {
    const std::string xmllint = FindXmllint();
    if (xmllint.empty())
        return;
    const LintResult r = Validate(xmllint, kSchemas + v.schemaFile, document);
    EXPECT_EQ(r.exitCode, 0) << what << " PMML " << v.version << "\n" << r.output;
}

// ------------------------------------------------------------------ tests

TEST(AkRegrPMMLWriter, FittedModelsValidateInEverySupportedVersion) {
    if (FindXmllint().empty())
        GTEST_SKIP() << "xmllint is not installed";
    const LinearFit linear;
    ASSERT_NE(linear.results, nullptr);
    const AkRegrPMMLWriter linearWriter(linear.settings, linear.vars, *linear.results);
    ASSERT_TRUE(linearWriter.GetStatus().IsOK());
    const LogisticFit logistic(-1, kYLevels);
    ASSERT_NE(logistic.results, nullptr);
    const AkRegrPMMLWriter logisticWriter(logistic.settings, logistic.vars, *logistic.results);
    ASSERT_TRUE(logisticWriter.GetStatus().IsOK());

    for (const Version& v : {kV41, kV40, kV32}) {
        const std::string linearDoc = WriterDocument(linearWriter, linear.vars, v);
        ExpectValid(linearDoc, v, "general linear model");
        EXPECT_EQ(ModelAttribute(linearDoc, "modelType"), "generalLinear");
        EXPECT_EQ(ModelAttribute(linearDoc, "functionName"), "regression");

        const std::string logisticDoc = WriterDocument(logisticWriter, logistic.vars, v);
        ExpectValid(logisticDoc, v, "multinomial logistic model");
        EXPECT_EQ(ModelAttribute(logisticDoc, "modelType"), "multinomialLogistic");
        EXPECT_EQ(ModelAttribute(logisticDoc, "functionName"), "classification");
        // PMML 3.2 has no reference category attribute.
        EXPECT_EQ(ModelAttribute(logisticDoc, "targetReferenceCategory"), v.version == "3.2" ? "" : "y2");
    }
}

// Estimates and the covariance of the estimates read back from the document equal the fitted
// ones and R's: lm's coefficients and cov.unscaled times the residual variance rss / (sum f -
// rank), the frequency weights counting as cases.
TEST(AkRegrPMMLWriter, LinearModelValuesReadBack) {
    const LinearFit fit;
    ASSERT_NE(fit.results, nullptr);
    const AkRegrPMMLWriter writer(fit.settings, fit.vars, *fit.results);
    ASSERT_TRUE(writer.GetStatus().IsOK());
    std::ostringstream out;
    ASSERT_TRUE(writer.WriteDocument(out, "general linear model").IsOK());
    const std::string document = out.str();

    const Golden g = ReadGolden("glm_golden.csv", "intercept,", ',');
    const std::vector<double>& coef = g.at("coef");
    const std::vector<double>& unscaled = g.at("cov");
    const int p = static_cast<int>(coef.size());
    ASSERT_EQ(p, 16);
    const double variance = g.at("rss")[0] / (g.at("sumf")[0] - g.at("rank")[0]);

    const std::vector<double>& fitted = fit.results->GetParamEstimates();
    const std::vector<ReadCell> betas = ReadCells(document, "ParamMatrix", "PCell", "beta");
    ASSERT_EQ(static_cast<int>(betas.size()), p);
    const std::vector<ReadCell> dfs = ReadCells(document, "ParamMatrix", "PCell", "df");
    for (int i = 0; i < p; ++i) {
        const ReadCell& c = betas[static_cast<std::size_t>(i)];
        EXPECT_EQ(ParamIndex(c.name), i);
        EXPECT_TRUE(c.target.empty());
        ASSERT_EQ(c.read, 0) << c.text;
        ExpectReadBack(fitted[static_cast<std::size_t>(i)], c.value);
        // The sweep and lm's QR differ by rounding only (as in AkGLMGoldenTest).
        EXPECT_NEAR(c.value, coef[static_cast<std::size_t>(i)], 1e-10 * std::max(1.0, std::fabs(coef[i]))) << i;
        const bool aliased = unscaled[static_cast<std::size_t>(i * p + i)] == 0.0;
        EXPECT_EQ(dfs[static_cast<std::size_t>(i)].value, aliased ? 0.0 : 1.0) << i;
    }

    // The written matrix is the fitted (X'WX)^-1 times the residual variance.
    const ReVero_820::AkSymMatrix* scaled = writer.GetParameterCovariance();
    ASSERT_NE(scaled, nullptr);
    const ReVero_820::AkSymMatrix* fittedCov = fit.results->GetCovarianceMatrix();
    ASSERT_NE(fittedCov, nullptr);
    const std::vector<ReadCell> cells = ReadCells(document, "PCovMatrix", "PCovCell", "value");
    int nonZero = 0;
    for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j)
            nonZero += scaled->GetElem(i, j) != 0.0 ? 1 : 0;
    EXPECT_EQ(static_cast<int>(cells.size()), nonZero);
    EXPECT_GE(nonZero, 8);
    for (const ReadCell& c : cells) {
        const int i = ParamIndex(c.name);
        const int j = ParamIndex(c.col);
        ASSERT_TRUE(i >= 0 && i < p && j >= 0 && j <= i) << c.name << " " << c.col;
        ASSERT_EQ(c.read, 0) << c.text;
        ExpectReadBack(scaled->GetElem(i, j), c.value);
        EXPECT_NEAR(c.value, fittedCov->GetElem(i, j) * variance, 1e-12 * std::max(1.0, std::fabs(c.value)));
        const double r = unscaled[static_cast<std::size_t>(i * p + j)] * variance;
        EXPECT_NEAR(c.value, r, 1e-9 * std::max(1.0, std::fabs(r))) << c.name << " " << c.col;
    }
}

// statsmodels' parameters per category: const, A0, A1, X; ours: intercept, A0, A1, A2 (aliased), X.
int OurIndex(int golden) {
    static const int kMap[4] = {0, 1, 2, 4};
    return (golden / 4) * 5 + kMap[golden % 4];
}

TEST(AkRegrPMMLWriter, MultinomialModelValuesReadBack) {
    const LogisticFit fit(-1, kYLevels);
    ASSERT_NE(fit.results, nullptr);
    const AkRegrPMMLWriter writer(fit.settings, fit.vars, *fit.results);
    ASSERT_TRUE(writer.GetStatus().IsOK());
    std::ostringstream out;
    ASSERT_TRUE(writer.WriteDocument(out, "multinomial logistic model").IsOK());
    const std::string document = out.str();

    const std::vector<double>& fitted = fit.results->GetParamEstimates();
    ASSERT_EQ(fitted.size(), 10u);
    const std::vector<ReadCell> betas = ReadCells(document, "ParamMatrix", "PCell", "beta");
    ASSERT_EQ(betas.size(), fitted.size());
    for (std::size_t b = 0; b < betas.size(); ++b) {
        EXPECT_EQ(betas[b].target, b < 5 ? "y0" : "y1");
        EXPECT_EQ(ParamIndex(betas[b].name), static_cast<int>(b % 5));
        ASSERT_EQ(betas[b].read, 0);
        ExpectReadBack(fitted[b], betas[b].value);
    }
    // Against statsmodels: both fits stop on their own convergence tests (AkLogComponentTest).
    const Golden g = ReadGolden("mnlogit_golden.txt", "", ' ');
    const std::vector<double>& params = g.at("params");
    const std::vector<double>& cov = g.at("cov");
    ASSERT_EQ(params.size(), 8u);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(betas[static_cast<std::size_t>(OurIndex(k))].value, params[static_cast<std::size_t>(k)], 1e-7)
            << k;

    // The covariance is the inverse information as fitted; every cell names its category and
    // parameter by block.
    const ReVero_820::AkSymMatrix* fittedCov = fit.results->GetCovarianceMatrix();
    ASSERT_NE(fittedCov, nullptr);
    ASSERT_EQ(writer.GetParameterCovariance()->GetElem(9, 4), fittedCov->GetElem(9, 4));
    const std::vector<ReadCell> cells = ReadCells(document, "PCovMatrix", "PCovCell", "value");
    int nonZero = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j <= i; ++j)
            nonZero += fittedCov->GetElem(i, j) != 0.0 ? 1 : 0;
    EXPECT_EQ(static_cast<int>(cells.size()), nonZero);
    int matched = 0;
    for (const ReadCell& c : cells) {
        ASSERT_TRUE(c.target == "y0" || c.target == "y1") << c.target;
        const int i = (c.target == "y0" ? 0 : 5) + ParamIndex(c.name);
        int found = -1;
        for (int j = 0; j <= i; ++j)
            if (j % 5 == ParamIndex(c.col) && fittedCov->GetElem(i, j) != 0.0 &&
                std::fabs(c.value - fittedCov->GetElem(i, j)) <= 5e-15 * std::fabs(fittedCov->GetElem(i, j)))
                found = j;
        EXPECT_GE(found, 0) << c.target << " " << c.name << " " << c.col << " " << c.text;
        // The diagonal against statsmodels.
        for (int k = 0; k < 8; ++k)
            if (found == i && OurIndex(k) == i) {
                EXPECT_NEAR(c.value, cov[static_cast<std::size_t>(k * 8 + k)], 1e-6) << k;
                ++matched;
            }
    }
    EXPECT_EQ(matched, 8);
}

// The model numbers its blocks over the categories present in the data, the reference last.
// The document must name each block's category by its text whatever the reference is and
// whatever categories the variable knows beyond those in the data.
TEST(AkRegrPMMLWriter, MultinomialCategoriesFollowTheModel) {
    struct Case {
        const char* what;
        int reference;
        std::vector<std::string> levels;
        std::vector<std::string> blocks;  // targetCategory of the blocks in order
        std::string referenceText;
    };
    const std::vector<Case> cases = {
        {"last category as reference", -1, kYLevels, {"y0", "y1"}, "y2"},
        {"first category as reference", -2, kYLevels, {"y1", "y2"}, "y0"},
        {"reference by code", 1, kYLevels, {"y0", "y2"}, "y1"},
        // A fourth category that no record has: three blocks' worth of categories, not four.
        {"category absent from the data", -1, {"y0", "y1", "y2", "y3"}, {"y0", "y1"}, "y2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LogisticFit fit(c.reference, c.levels);
        ASSERT_NE(fit.results, nullptr);
        const auto* logistic = dynamic_cast<const AkLogOutputStats*>(fit.results);
        ASSERT_NE(logistic, nullptr);
        ASSERT_EQ(logistic->GetDependCategories().size(), 3u);
        const AkRegrPMMLWriter writer(fit.settings, fit.vars, *fit.results);
        ASSERT_TRUE(writer.GetStatus().IsOK());
        EXPECT_EQ(writer.GetReferenceCategory(), c.referenceText);

        std::ostringstream out;
        ASSERT_TRUE(writer.WriteDocument(out, c.what).IsOK());
        const std::string document = out.str();
        ExpectValid(document, kV41, c.what);
        EXPECT_EQ(ModelAttribute(document, "targetReferenceCategory"), c.referenceText);
        const std::vector<ReadCell> betas = ReadCells(document, "ParamMatrix", "PCell", "beta");
        const std::vector<double>& fitted = fit.results->GetParamEstimates();
        ASSERT_EQ(betas.size(), fitted.size());
        ASSERT_EQ(betas.size(), 10u);
        for (std::size_t b = 0; b < betas.size(); ++b) {
            EXPECT_EQ(betas[b].target, c.blocks[b / 5]) << b;
            EXPECT_EQ(ParamIndex(betas[b].name), static_cast<int>(b % 5));
            ExpectReadBack(fitted[b], betas[b].value);
        }
        // The model's own record of the categories: block k is local category k.
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_EQ(c.levels[static_cast<std::size_t>(logistic->GetDependCategories()[k])], c.blocks[k]);
    }
}

TEST(AkRegrPMMLWriter, ResultsThatDoNotFitTheSettingsAreRefused) {
    const LogisticFit logistic(-1, kYLevels);
    ASSERT_NE(logistic.results, nullptr);
    // Linear settings over multinomial results.
    const LinearFit linear;
    const AkRegrPMMLWriter mixed(linear.settings, logistic.vars, *logistic.results);
    EXPECT_EQ(mixed.GetStatus().GetErrorCode(), 303);
    EXPECT_EQ(mixed.GetExporter(), nullptr);
    EXPECT_EQ(mixed.ExportModel("4.1"), nullptr);
    std::ostringstream out;
    EXPECT_EQ(mixed.WriteDocument(out, "").GetErrorCode(), 303);
    EXPECT_TRUE(out.str().empty());

    // A dependent that is not categorical in the variable list.
    AkVarList continuous;
    continuous.AddContVar("Y", "", 0.0, 2.0, IAkVariable::TargetRole, false, 0);
    continuous.AddCatVar("A", "", std::vector<std::string>{"a0", "a1", "a2"}, IAkVariable::InputRole);
    continuous.AddContVar("X", "", -3.0, 3.0, IAkVariable::InputRole, false, 0);
    continuous.AddContVar("F", "", 1.0, 2.0, IAkVariable::InputRole, false, 0);
    const AkRegrPMMLWriter notCategorical(logistic.settings, continuous, *logistic.results);
    EXPECT_EQ(notCategorical.GetStatus().GetErrorCode(), 303);

    // A dependent whose encoder lacks a category the model has.
    AkVarList shortList;
    shortList.AddCatVar("Y", "", std::vector<std::string>{"y0", "y1"}, IAkVariable::TargetRole);
    shortList.AddCatVar("A", "", std::vector<std::string>{"a0", "a1", "a2"}, IAkVariable::InputRole);
    shortList.AddContVar("X", "", -3.0, 3.0, IAkVariable::InputRole, false, 0);
    shortList.AddContVar("F", "", 1.0, 2.0, IAkVariable::InputRole, false, 0);
    const AkRegrPMMLWriter unknownCategory(logistic.settings, shortList, *logistic.results);
    EXPECT_EQ(unknownCategory.GetStatus().GetErrorCode(), 303);
}


}  // namespace ak_regr_pmml_writer_test
