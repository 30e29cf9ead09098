#ifndef GLMMFIT_TESTS_MIXEDDERIVATIVESFIXTURE_H
#define GLMMFIT_TESTS_MIXEDDERIVATIVESFIXTURE_H

// Reference derivatives and post-estimation statistics of linear mixed models, written by
// tools/refgen/glmmfit_mixed_derivatives.R (its header defines every model: formulas, covariance
// structures, the repeated measure, the theta order, and how frequency weights enter).
//
// tests/data/mixed_derivatives_r.csv: per model and criterion ("PL" or "REPL") the thetas, the
// objective (minus twice the (restricted) log-likelihood), the generalized least-squares fixed
// effects, the gradient, the expected information ("fisher") and the observed second derivative
// ("hessian") in the thetas, with the Hessian's three parts: the trace terms ("hess_common"),
// the residual terms ("hess_newton") and, for REPL, the terms of the restricted likelihood
// ("hess_reml"); hessian = hess_common + hess_newton (+ hess_reml).
//
// tests/data/mixed_postest_r.csv: per model (criterion "REML", at the thetas of
// lmer_optimum_r.csv) the random-effect predictions, the blocks C11, C21, C22 of the inverse of
// the mixed-model coefficient matrix, the robust (sandwich) covariance, the Pearson statistic
// and the Satterthwaite matrices of the residual variance: sum X'WX, Z'WZ (nonzero only inside
// a subject's block) and Z'WX.
//
// Fixed effects are numbered by their column in the full indicator design (<set>_fixed_r.csv;
// aliased columns have no entry) and kept here in that order; random effects by their column
// in the random layout (subject in sorted order, then the parameter). Matrices are dense, row
// by row.

#include "LmerOptimumFixture.h"
#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace glmmestimationtest {

// One line of a long-format reference file.
struct LongEntry {
    int row = 0;
    int col = 0;
    std::string rowName;
    std::string colName;
    double value = 0.0;
};

// The lines of one model and criterion, by quantity, in file order.
struct LongCase {
    std::string model;
    std::string criterion;
    std::map<std::string, std::vector<LongEntry>> quantities;

    const std::vector<LongEntry>& Entries(const std::string& quantity) const {
        static const std::vector<LongEntry> kNone;
        const auto it = quantities.find(quantity);
        return it == quantities.end() ? kNone : it->second;
    }
};

// Every (model, criterion) of a long-format file in the order of first appearance.
inline std::vector<LongCase> ReadLongCases(const std::string& path) {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(path);
    const int cModel = t.Column("model"), cCriterion = t.Column("criterion");
    const int cQuantity = t.Column("quantity"), cRow = t.Column("row"), cCol = t.Column("col");
    const int cRowName = t.Column("rowname"), cColName = t.Column("colname"), cValue = t.Column("value");
    std::vector<LongCase> cases;
    for (const quotedcsv::CsvRow& r : t.rows) {
        const std::string& model = r[cModel].text;
        const std::string& criterion = r[cCriterion].text;
        std::size_t k = 0;
        while (k < cases.size() && !(cases[k].model == model && cases[k].criterion == criterion)) ++k;
        if (k == cases.size()) {
            cases.emplace_back();
            cases.back().model = model;
            cases.back().criterion = criterion;
        }
        LongEntry e;
        e.row = ParseIndex(r[cRow].text);
        e.col = ParseIndex(r[cCol].text);
        e.rowName = r[cRowName].text;
        e.colName = r[cColName].text;
        e.value = quotedcsv::ParseNumber(r[cValue].text);
        cases[k].quantities[r[cQuantity].text].push_back(std::move(e));
    }
    return cases;
}

// A vector quantity whose rows are 0 .. n - 1 in order (thetas, gradient, random effects).
inline std::vector<double> DenseVector(const LongCase& c, const std::string& quantity,
                                       std::vector<std::string>* names = nullptr) {
    std::vector<double> out;
    for (const LongEntry& e : c.Entries(quantity)) {
        EXPECT_EQ(e.row, static_cast<int>(out.size())) << c.model << " " << c.criterion << " " << quantity;
        EXPECT_EQ(e.col, 0) << c.model << " " << c.criterion << " " << quantity;
        out.push_back(e.value);
        if (names != nullptr) names->push_back(e.rowName);
    }
    return out;
}

// A matrix quantity over the given row and column indices (file indices), row by row; entries
// not in the file stay 0 when zeroOutside, else they are a test failure (NaN).
inline std::vector<double> DenseMatrix(const LongCase& c, const std::string& quantity, const std::vector<int>& rows,
                                       const std::vector<int>& cols, bool zeroOutside = false) {
    const double missing = zeroOutside ? 0.0 : std::numeric_limits<double>::quiet_NaN();
    std::vector<double> out(rows.size() * cols.size(), missing);
    for (const LongEntry& e : c.Entries(quantity)) {
        const auto i = std::find(rows.begin(), rows.end(), e.row);
        const auto j = std::find(cols.begin(), cols.end(), e.col);
        if (i == rows.end() || j == cols.end()) {
            ADD_FAILURE() << quantity << " entry (" << e.row << ", " << e.col << ") of " << c.model << " "
                          << c.criterion << " is outside its rows or columns";
            continue;
        }
        out[static_cast<std::size_t>(i - rows.begin()) * cols.size() + static_cast<std::size_t>(j - cols.begin())] =
            e.value;
    }
    for (double v : out) {
        if (v != v) {
            ADD_FAILURE() << quantity << " of " << c.model << " " << c.criterion << " incomplete";
            break;
        }
    }
    return out;
}

inline double ScalarOf(const LongCase& c, const std::string& quantity) {
    const std::vector<LongEntry>& e = c.Entries(quantity);
    EXPECT_EQ(e.size(), 1u) << quantity << " of " << c.model << " " << c.criterion;
    return e.empty() ? std::numeric_limits<double>::quiet_NaN() : e.front().value;
}

inline std::vector<int> Iota(int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
    return v;
}

// The gradient, expected information and observed Hessian of one model and criterion.
struct MixedDerivatives {
    std::string model;
    std::string criterion; // "PL" or "REPL"
    std::vector<std::string> thetaNames;
    std::vector<double> thetas;
    double objective = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::string> fixefNames;
    std::vector<int> fixefColumns; // column of each fixed effect in the full indicator design
    std::vector<double> fixef;
    std::vector<double> gradient;
    // nTheta x nTheta, row by row; hessReml is empty for PL.
    std::vector<double> fisher, hessian, hessCommon, hessNewton, hessReml;

    int NTheta() const { return static_cast<int>(thetas.size()); }
    double Fisher(int k, int l) const { return fisher[static_cast<std::size_t>(k) * thetas.size() + l]; }
    double Hessian(int k, int l) const { return hessian[static_cast<std::size_t>(k) * thetas.size() + l]; }
};

inline std::vector<MixedDerivatives> ReadMixedDerivatives(
    const std::string& path = std::string(AK_SOURCE_TESTS_DIR) + "/data/mixed_derivatives_r.csv") {
    std::vector<MixedDerivatives> out;
    for (const LongCase& c : ReadLongCases(path)) {
        MixedDerivatives d;
        d.model = c.model;
        d.criterion = c.criterion;
        d.thetas = DenseVector(c, "theta", &d.thetaNames);
        d.objective = ScalarOf(c, "objective");
        for (const LongEntry& e : c.Entries("fixef")) {
            EXPECT_TRUE(d.fixefColumns.empty() || e.row > d.fixefColumns.back()) << c.model;
            d.fixefColumns.push_back(e.row);
            d.fixefNames.push_back(e.rowName);
            d.fixef.push_back(e.value);
        }
        d.gradient = DenseVector(c, "gradient");
        const std::vector<int> t = Iota(d.NTheta());
        d.fisher = DenseMatrix(c, "fisher", t, t);
        d.hessian = DenseMatrix(c, "hessian", t, t);
        d.hessCommon = DenseMatrix(c, "hess_common", t, t);
        d.hessNewton = DenseMatrix(c, "hess_newton", t, t);
        if (!c.Entries("hess_reml").empty()) d.hessReml = DenseMatrix(c, "hess_reml", t, t);
        out.push_back(std::move(d));
    }
    return out;
}

inline MixedDerivatives MixedDerivativesOf(const std::string& model, const std::string& criterion) {
    for (MixedDerivatives& d : ReadMixedDerivatives()) {
        if (d.model == model && d.criterion == criterion) return d;
    }
    ADD_FAILURE() << "no reference derivatives for " << model << " " << criterion;
    return MixedDerivatives();
}

// What the post-estimation pass leaves, at lme4's REML optimum.
struct MixedPostEstimation {
    std::string model;
    std::string criterion;
    std::vector<std::string> thetaNames;
    std::vector<double> thetas;
    std::vector<std::string> fixefNames;
    std::vector<int> fixefColumns;   // k fixed effects, in design order
    std::vector<std::string> randomNames; // "308:(Intercept)", ...
    std::vector<double> ranef;       // nRandom
    std::vector<double> c11;         // k x k
    std::vector<double> c21;         // nRandom x k
    std::vector<double> c22;         // nRandom x nRandom
    std::vector<double> robust;      // k x k
    double pearson = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> satterthwaiteXWX; // k x k
    std::vector<double> satterthwaiteZWZ; // nRandom x nRandom, 0 outside the subjects' blocks
    std::vector<double> satterthwaiteZWX; // nRandom x k

    int NFixef() const { return static_cast<int>(fixefColumns.size()); }
    int NRandom() const { return static_cast<int>(ranef.size()); }
};

inline std::vector<MixedPostEstimation> ReadMixedPostEstimation(
    const std::string& path = std::string(AK_SOURCE_TESTS_DIR) + "/data/mixed_postest_r.csv") {
    std::vector<MixedPostEstimation> out;
    for (const LongCase& c : ReadLongCases(path)) {
        MixedPostEstimation p;
        p.model = c.model;
        p.criterion = c.criterion;
        p.thetas = DenseVector(c, "theta", &p.thetaNames);
        p.ranef = DenseVector(c, "ranef", &p.randomNames);
        // The fixed effects are the rows of C11 in the order they appear (ascending columns).
        for (const LongEntry& e : c.Entries("C11")) {
            if (std::find(p.fixefColumns.begin(), p.fixefColumns.end(), e.row) == p.fixefColumns.end()) {
                EXPECT_TRUE(p.fixefColumns.empty() || e.row > p.fixefColumns.back()) << c.model;
                p.fixefColumns.push_back(e.row);
                p.fixefNames.push_back(e.rowName);
            }
        }
        const std::vector<int> f = p.fixefColumns;
        const std::vector<int> z = Iota(p.NRandom());
        p.c11 = DenseMatrix(c, "C11", f, f);
        p.c21 = DenseMatrix(c, "C21", z, f);
        p.c22 = DenseMatrix(c, "C22", z, z);
        p.robust = DenseMatrix(c, "robust", f, f);
        p.pearson = ScalarOf(c, "pearson");
        p.satterthwaiteXWX = DenseMatrix(c, "satterthwaite_xwx", f, f);
        p.satterthwaiteZWZ = DenseMatrix(c, "satterthwaite_zwz", z, z, true);
        p.satterthwaiteZWX = DenseMatrix(c, "satterthwaite_zwx", z, f);
        out.push_back(std::move(p));
    }
    return out;
}

inline MixedPostEstimation MixedPostEstimationOf(const std::string& model) {
    for (MixedPostEstimation& p : ReadMixedPostEstimation()) {
        if (p.model == model) return p;
    }
    ADD_FAILURE() << "no reference post-estimation statistics for " << model;
    return MixedPostEstimation();
}

} // namespace glmmestimationtest

#endif
