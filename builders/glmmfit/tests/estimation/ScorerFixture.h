#ifndef GLMMFIT_TESTS_SCORERFIXTURE_H
#define GLMMFIT_TESTS_SCORERFIXTURE_H

// Reference scores of mixed models (tests/data/glmm_scoring_r.csv, written by
// tools/refgen/glmmfit_scoring.R): per model and quantity one value per record of the model's
// data (or per parameter for beta, gamma and theta); and the drawn data of the generalized
// models (tests/data/glmm_scoring_data_r.csv). Also a record built from a row of doubles.

#include "LmerOptimumFixture.h"
#include "QuotedCsv.h"

#include "glmmfit/estimation/GLMMScoreStats.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace scorertest {

using Row = std::vector<double>;

// (model, quantity) -> values in row order.
using ScoringReference = std::map<std::pair<std::string, std::string>, std::vector<double>>;

inline ScoringReference ReadScoringReference(
    const std::string& path = std::string(AK_SOURCE_TESTS_DIR) + "/data/glmm_scoring_r.csv") {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(path);
    const int cModel = t.Column("model"), cQuantity = t.Column("quantity"), cRow = t.Column("row");
    const int cValue = t.Column("value");
    ScoringReference ref;
    for (const quotedcsv::CsvRow& r : t.rows) {
        std::vector<double>& values = ref[{r[cModel].text, r[cQuantity].text}];
        EXPECT_EQ(glmmestimationtest::ParseIndex(r[cRow].text), static_cast<int>(values.size()))
            << r[cModel].text << " " << r[cQuantity].text;
        values.push_back(quotedcsv::ParseNumber(r[cValue].text));
    }
    return ref;
}

// The values of one quantity; a test failure (and an empty list) when absent.
inline const std::vector<double>& Values(const ScoringReference& ref, const std::string& model,
                                         const std::string& quantity) {
    static const std::vector<double> kNone;
    const auto it = ref.find({model, quantity});
    if (it == ref.end()) {
        ADD_FAILURE() << "no reference " << model << " " << quantity;
        return kNone;
    }
    return it->second;
}

// Rows of one generalized model: 0 y, 1 x, 2 g (group code), 3 o (offset), 4 n (trials).
inline std::vector<Row> ReadGlmmData(const std::string& model) {
    const quotedcsv::CsvTable t =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/glmm_scoring_data_r.csv");
    const int cModel = t.Column("model");
    std::vector<int> at;
    for (const char* c : {"y", "x", "g", "o", "n"}) at.push_back(t.Column(c));
    std::vector<Row> rows;
    for (const quotedcsv::CsvRow& r : t.rows) {
        if (r[cModel].text != model)
            continue;
        Row row;
        for (int c : at) row.push_back(quotedcsv::ParseNumber(r[c].text));
        rows.push_back(row);
    }
    return rows;
}

inline AkCommon_820::Record MakeRecord(const Row& row) {
    AkCommon_820::Record record(static_cast<int>(row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) record[static_cast<int>(i)] = row[i];
    return record;
}

inline bool IsMissing(double v) { return AkCommon_820::AkMV::IsMissing(v); }

// |a - b| <= tol max(1, |b|), with a readable message.
inline void ExpectClose(double actual, double expected, double tol, const std::string& what) {
    EXPECT_FALSE(IsMissing(actual)) << what;
    EXPECT_NEAR(actual, expected, tol * std::max(1.0, std::fabs(expected))) << what;
}

} // namespace scorertest

#endif
