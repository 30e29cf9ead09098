#ifndef GLMMFIT_TESTS_LMEROPTIMUMFIXTURE_H
#define GLMMFIT_TESTS_LMEROPTIMUMFIXTURE_H

// Reference optima of linear mixed models (tests/data/lmer_optimum_r.csv, written by
// tools/refgen/glmmfit_lmer_optimum.R): per model and criterion the covariance parameters in the
// library's order (G of one subject as its packed lower triangle row by row, then the residual
// variance), minus twice the (restricted) log-likelihood there, the fixed effects and their
// covariance. Fixed effects are numbered by their column in the full indicator design
// (<set>_fixed_r.csv); aliased columns have no entry.

#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace glmmestimationtest {

struct LmerOptimum {
    std::string model;
    std::string criterion; // "REML", "ML" or "PL"
    std::vector<std::string> thetaNames; // "G(1,0)", ..., "sigma2"
    std::vector<double> thetas;
    double objective = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::string> fixefNames; // R's coefficient names
    std::vector<int> fixefColumns; // column of each fixed effect in the full indicator design
    std::vector<double> fixef;
    std::vector<double> vcov; // k x k row by row, k = fixef.size(), in fixef order

    int NFixef() const { return static_cast<int>(fixef.size()); }
    double Vcov(int i, int j) const { return vcov[static_cast<std::size_t>(i) * fixef.size() + j]; }

    // The fixed effects over all p columns of the design, 0 for an aliased column.
    std::vector<double> BetaInDesignOrder(int p) const {
        std::vector<double> beta(static_cast<std::size_t>(p), 0.0);
        for (int i = 0; i < NFixef(); ++i) {
            if (fixefColumns[i] < p) beta[fixefColumns[i]] = fixef[i];
        }
        return beta;
    }

    // The covariance over all p columns, row by row, rows and columns of aliased columns 0.
    std::vector<double> VcovInDesignOrder(int p) const {
        std::vector<double> full(static_cast<std::size_t>(p) * p, 0.0);
        for (int i = 0; i < NFixef(); ++i) {
            for (int j = 0; j < NFixef(); ++j) {
                if (fixefColumns[i] < p && fixefColumns[j] < p)
                    full[static_cast<std::size_t>(fixefColumns[i]) * p + fixefColumns[j]] = Vcov(i, j);
            }
        }
        return full;
    }
};

inline int ParseIndex(const std::string& text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size() && value >= 0)
        << "not an index: " << text;
    return value;
}

// Every (model, criterion) of the file in the order of first appearance. Entries of one
// quantity come in index order; a gap, a vcov entry outside the fixed effects or a second
// objective is a test failure.
inline std::vector<LmerOptimum> ReadLmerOptima(
    const std::string& path = std::string(AK_SOURCE_TESTS_DIR) + "/data/lmer_optimum_r.csv") {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(path);
    const int cModel = t.Column("model"), cCriterion = t.Column("criterion");
    const int cQuantity = t.Column("quantity"), cRow = t.Column("row"), cCol = t.Column("col");
    const int cRowName = t.Column("rowname"), cValue = t.Column("value");
    std::vector<LmerOptimum> optima;
    // vcov entries wait until the fixed effects of their model are known.
    struct VcovEntry {
        std::size_t optimum;
        int row, col;
        double value;
    };
    std::vector<VcovEntry> vcovEntries;
    for (const quotedcsv::CsvRow& r : t.rows) {
        const std::string& model = r[cModel].text;
        const std::string& criterion = r[cCriterion].text;
        std::size_t k = 0;
        while (k < optima.size() && !(optima[k].model == model && optima[k].criterion == criterion)) ++k;
        if (k == optima.size()) {
            optima.emplace_back();
            optima.back().model = model;
            optima.back().criterion = criterion;
        }
        LmerOptimum& o = optima[k];
        const std::string& quantity = r[cQuantity].text;
        const int row = ParseIndex(r[cRow].text);
        const int col = ParseIndex(r[cCol].text);
        const double value = quotedcsv::ParseNumber(r[cValue].text);
        if (quantity == "theta") {
            EXPECT_EQ(row, static_cast<int>(o.thetas.size())) << model << " " << criterion;
            o.thetaNames.push_back(r[cRowName].text);
            o.thetas.push_back(value);
        } else if (quantity == "objective") {
            EXPECT_TRUE(o.objective != o.objective) << "second objective of " << model << " " << criterion;
            o.objective = value;
        } else if (quantity == "fixef") {
            EXPECT_TRUE(o.fixefColumns.empty() || row > o.fixefColumns.back()) << model << " " << criterion;
            o.fixefNames.push_back(r[cRowName].text);
            o.fixefColumns.push_back(row);
            o.fixef.push_back(value);
        } else if (quantity == "vcov") {
            vcovEntries.push_back({k, row, col, value});
        } else {
            ADD_FAILURE() << "unknown quantity " << quantity;
        }
    }
    for (LmerOptimum& o : optima) o.vcov.assign(o.fixef.size() * o.fixef.size(), std::numeric_limits<double>::quiet_NaN());
    for (const VcovEntry& e : vcovEntries) {
        LmerOptimum& o = optima[e.optimum];
        int i = -1, j = -1;
        for (int m = 0; m < o.NFixef(); ++m) {
            if (o.fixefColumns[m] == e.row) i = m;
            if (o.fixefColumns[m] == e.col) j = m;
        }
        if (i < 0 || j < 0) {
            ADD_FAILURE() << "vcov entry (" << e.row << ", " << e.col << ") of " << o.model << " " << o.criterion
                          << " is not a fixed effect";
            continue;
        }
        o.vcov[static_cast<std::size_t>(i) * o.fixef.size() + j] = e.value;
    }
    for (const LmerOptimum& o : optima) {
        for (double v : o.vcov) EXPECT_TRUE(v == v) << "vcov of " << o.model << " " << o.criterion << " incomplete";
    }
    return optima;
}

// The entry of one model and criterion; a test failure (and an empty entry) when it is absent.
inline LmerOptimum LmerOptimumOf(const std::string& model, const std::string& criterion) {
    for (LmerOptimum& o : ReadLmerOptima()) {
        if (o.model == model && o.criterion == criterion) return o;
    }
    ADD_FAILURE() << "no reference optimum for " << model << " " << criterion;
    return LmerOptimum();
}

} // namespace glmmestimationtest

#endif
