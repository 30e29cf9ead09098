#ifndef GLMMFIT_TESTS_GLMMPQLFIXTURE_H
#define GLMMFIT_TESTS_GLMMPQLFIXTURE_H

// Reference fits of generalized linear mixed models with a random intercept and the residual
// scale fixed at 1, by penalized quasi-likelihood with ML inside (tests/data/glmmpql_r.csv,
// written by tools/refgen/glmmfit_glmmpql.R with MASS::glmmPQL and its loop carried on to the
// fixed point), and their data files in testdata/ as rows for a VectorRecordSource:
//   "cbpp" (testdata/cbpp.csv): herd 0 ... 14, period 0 ... 3, incidence, size; binomial logit,
//     events incidence out of size trials, fixed effect period, random intercept per herd.
//   "poisson_ri" (testdata/poisson_ri.csv): group 0 ... 14, x, g 0 / 1, y; Poisson log, fixed
//     effects x and g, random intercept per group.
// Category codes are 0-based in level order; the records come grouped by herd or group.

#include "../design/DesignFixture.h"
#include "QuotedCsv.h"
#include "VectorRecordSource.h"

#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMRandomSpec.h"
#include "glmmfit/settings/GLMMSettings.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace glmmestimationtest {

struct GlmmPqlFit {
    std::string model;
    // At the fixed point of the linearization. R's coefficients under its default coding (the
    // first level of a factor the reference), with R's names ("(Intercept)", "period2", ...).
    std::vector<std::string> fixefNames;
    std::vector<double> fixef;
    // The fixed effects over the full indicator design (intercept, then each term's columns, a
    // factor with every level), the last level of the factor 0: the library's layout.
    std::vector<std::string> betaNames;
    std::vector<double> beta;
    double sigma2 = std::numeric_limits<double>::quiet_NaN(); // variance of the random intercept
    // -2 log-likelihood (ML, residual variance 1 / working weight) of the last linearized model.
    double objective = std::numeric_limits<double>::quiet_NaN();
    int iterations = -1; // linearizations glmmPQL made before its own stop
    int records = -1;
    // glmmPQL's own estimates where it stopped (within 1e-4 relative of the fixed point).
    std::vector<double> glmmPqlFixef;
    double glmmPqlSigma2 = std::numeric_limits<double>::quiet_NaN();
    // cbpp only: the classification table of the post-build scoring pass from the fitted
    // proportions (an event predicted at 0.5 or more), row by row, rows observed and columns
    // predicted; its accuracy; and how close the nearest fitted proportion came to 0.5.
    std::vector<double> classification;
    double accuracy = std::numeric_limits<double>::quiet_NaN();
    double halfDistance = std::numeric_limits<double>::quiet_NaN();
};

// The data file of a model: its column names and every row as numbers.
struct GlmmPqlData {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;

    int Column(const std::string& name) const {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] == name) return static_cast<int>(i);
        }
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
    aktest::VectorRecordSource Source() const { return aktest::VectorRecordSource(rows); }
};

inline int GlmmPqlIndex(const std::string& text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size() && value >= 0)
        << "not an index: " << text;
    return value;
}

// Every model of the file in the order of first appearance. Entries of one quantity come in row
// order; a gap or an unknown quantity is a test failure.
inline std::vector<GlmmPqlFit> ReadGlmmPqlFits(
    const std::string& path = std::string(AK_SOURCE_TESTS_DIR) + "/data/glmmpql_r.csv") {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(path);
    const int cModel = t.Column("model"), cQuantity = t.Column("quantity"), cRow = t.Column("row");
    const int cName = t.Column("name"), cValue = t.Column("value");
    std::vector<GlmmPqlFit> fits;
    for (const quotedcsv::CsvRow& r : t.rows) {
        const std::string& model = r[cModel].text;
        std::size_t k = 0;
        while (k < fits.size() && fits[k].model != model) ++k;
        if (k == fits.size()) {
            fits.emplace_back();
            fits.back().model = model;
        }
        GlmmPqlFit& f = fits[k];
        const std::string& quantity = r[cQuantity].text;
        const int row = GlmmPqlIndex(r[cRow].text);
        const std::string& name = r[cName].text;
        const double value = quotedcsv::ParseNumber(r[cValue].text);
        if (quantity == "fixef_r") {
            EXPECT_EQ(row, static_cast<int>(f.fixef.size())) << model;
            f.fixefNames.push_back(name);
            f.fixef.push_back(value);
        } else if (quantity == "beta") {
            EXPECT_EQ(row, static_cast<int>(f.beta.size())) << model;
            f.betaNames.push_back(name);
            f.beta.push_back(value);
        } else if (quantity == "sigma2") {
            f.sigma2 = value;
        } else if (quantity == "objective") {
            f.objective = value;
        } else if (quantity == "iterations") {
            f.iterations = static_cast<int>(value);
        } else if (quantity == "records") {
            f.records = static_cast<int>(value);
        } else if (quantity == "glmmpql_fixef_r") {
            EXPECT_EQ(row, static_cast<int>(f.glmmPqlFixef.size())) << model;
            f.glmmPqlFixef.push_back(value);
        } else if (quantity == "glmmpql_sigma2") {
            f.glmmPqlSigma2 = value;
        } else if (quantity == "classification") {
            EXPECT_EQ(row, static_cast<int>(f.classification.size())) << model;
            f.classification.push_back(value);
        } else if (quantity == "accuracy") {
            f.accuracy = value;
        } else if (quantity == "half_distance") {
            f.halfDistance = value;
        } else {
            ADD_FAILURE() << "unknown quantity " << quantity;
        }
    }
    return fits;
}

// The fit of one model; a test failure (and an empty fit) when it is absent.
inline GlmmPqlFit GlmmPqlFitOf(const std::string& model) {
    for (GlmmPqlFit& f : ReadGlmmPqlFits()) {
        if (f.model == model) return f;
    }
    ADD_FAILURE() << "no reference fit for " << model;
    return GlmmPqlFit();
}

// testdata/<model>.csv as numbers; a row of another width is a test failure.
inline GlmmPqlData ReadGlmmPqlData(const std::string& model) {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/" + model + ".csv");
    GlmmPqlData data;
    data.columns = t.header;
    for (const quotedcsv::CsvRow& r : t.rows) {
        EXPECT_EQ(r.size(), t.header.size()) << model;
        std::vector<double>& row = data.rows.emplace_back();
        for (const quotedcsv::CsvField& field : r) row.push_back(quotedcsv::ParseNumber(field.text));
    }
    return data;
}

// The reference fits' common part: fixed scale 1, PL inside PQL, a random intercept by the
// subject variable, stated over the model's variables (factor slots first) as the settings
// generator states it.
inline void FinishPqlSettings(AkGLMM_800::GLMMSettings& s, int subject, const std::vector<int>& vars,
                              int nFactors) {
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.SetScaleValue(1.0));
    s.SetThetaEstType(GLMMConst_800::THETA_PL);
    s.SetLinearApprType(GLMMConst_800::LINEAR_PQL);
    AkGLMM_800::GLMMRandomSpec block;
    block.AddEffect(glmmdesigntest::Effect(vars, nFactors, {}));
    block.AddSubjectVar(subject);
    EXPECT_TRUE(s.AddRandomSpec(block));
}

// cbpp: incidence events out of size trials ~ 1 + period (a factor), binomial logit, a random
// intercept per herd.
inline AkGLMM_800::GLMMSettings CbppSettings(const GlmmPqlData& data) {
    const int herd = data.Column("herd"), period = data.Column("period");
    const int incidence = data.Column("incidence"), size = data.Column("size");
    const std::vector<int> vars = {period};
    AkGLMM_800::GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetEventsTrials(incidence, size));
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    EXPECT_GT(s.AddFactor(period, 4), 0);
    EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 1, {period})));
    FinishPqlSettings(s, herd, vars, 1);
    return s;
}

inline std::map<int, int> CbppCategories(const GlmmPqlData& data) {
    return {{data.Column("herd"), 15}, {data.Column("period"), 4}};
}

// poisson_ri: y ~ 1 + x + g (a two-level factor), Poisson log, a random intercept per group.
inline AkGLMM_800::GLMMSettings PoissonRiSettings(const GlmmPqlData& data) {
    const int group = data.Column("group"), x = data.Column("x"), g = data.Column("g"), y = data.Column("y");
    const std::vector<int> vars = {g, x};
    AkGLMM_800::GLMMSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(y));
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    EXPECT_GT(s.AddFactor(g, 2), 0);
    EXPECT_GT(s.AddCovariate(x), 0);
    EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 1, {}, {x})));
    EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 1, {g})));
    FinishPqlSettings(s, group, vars, 1);
    return s;
}

inline std::map<int, int> PoissonRiCategories(const GlmmPqlData& data) {
    return {{data.Column("group"), 15}, {data.Column("g"), 2}};
}

} // namespace glmmestimationtest

#endif
