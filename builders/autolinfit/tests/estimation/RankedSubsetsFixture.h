#ifndef AUTOLINFIT_TESTS_RANKEDSUBSETSFIXTURE_H
#define AUTOLINFIT_TESTS_RANKEDSUBSETSFIXTURE_H

// The ranked reference lists of the best-subsets search (tools/refgen/
// autolinfit_best_subsets_ranked.R): per case and criterion the kept models best first, each as
// its effect flags ('0'/'1' in effect order) and criterion value; the 20-predictor fixture
// (testdata/alm_subsets20.csv, y then x1 .. x20); and the comparison of a kept list with a
// reference list.

#include "SubsetSearchFixture.h"

#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace almtest {

using RankedList = std::vector<std::pair<std::string, double>>;

// The reference list of a case ("mtcars10_top10", "subsets20_top10", ...) under a criterion
// ("AICC" or "ARS"), best first.
inline RankedList ReadRanked(const std::string& caseName, const std::string& criterion) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(DataFile("best_subsets_ranked_r.csv"));
    const std::size_t cCase = static_cast<std::size_t>(table.Column("case"));
    const std::size_t cCriterion = static_cast<std::size_t>(table.Column("criterion"));
    const std::size_t cEffects = static_cast<std::size_t>(table.Column("effects"));
    const std::size_t cValue = static_cast<std::size_t>(table.Column("value"));
    RankedList list;
    for (const quotedcsv::CsvRow& row : table.rows)
        if (row[cCase].text == caseName && row[cCriterion].text == criterion)
            list.emplace_back(row[cEffects].text, quotedcsv::ParseNumber(row[cValue].text));
    EXPECT_FALSE(list.empty()) << "no reference list " << caseName << " " << criterion;
    return list;
}

// Column layout of Subsets20Records: the target, then the predictors x1 .. x20.
constexpr int kSubsets20Target = 0;
constexpr int kSubsets20Predictors = 20;

inline std::vector<std::vector<double>> Subsets20Records() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/alm_subsets20.csv");
    std::vector<std::vector<double>> records;
    records.reserve(table.rows.size());
    for (const quotedcsv::CsvRow& row : table.rows) {
        std::vector<double> r;
        for (const quotedcsv::CsvField& cell : row) r.push_back(quotedcsv::ParseNumber(cell.text));
        records.push_back(std::move(r));
    }
    return records;
}

// x1 .. x20 as effects 0 .. 19.
inline std::vector<MainEffect> Subsets20Covariates() {
    std::vector<MainEffect> effects;
    for (int c = 1; c <= kSubsets20Predictors; ++c) effects.push_back({c, 0});
    return effects;
}

// Whether the reference values at ranks k and k + 1 agree to kRelTol: models that fit alike
// (two of three aliased covariates) whose computed values differ by rounding only.
inline bool TiedWithNext(const RankedList& list, std::size_t k) {
    return k + 1 < list.size() &&
           std::fabs(list[k].second - list[k + 1].second) <= kRelTol * std::max(1.0, std::fabs(list[k].second));
}

// The kept list equals the reference: the values rank by rank to kRelTol relative, and the same
// effect sets in the same order. With untieRounding, ranks whose reference value another rank
// shares to kRelTol are compared by value only: the sweeps compute such models' values with
// errors above the keeper's tie distance of 1e-12, so their order among themselves (and which of
// them the cut at N keeps) follows the rounding.
inline void ExpectRankedEqual(const RankedList& expected, const RankedList& actual, const std::string& what,
                              bool untieRounding = false) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const bool tied = untieRounding && (TiedWithNext(expected, k) || (k > 0 && TiedWithNext(expected, k - 1)));
        if (!tied) {
            EXPECT_EQ(actual[k].first, expected[k].first) << what << ", rank " << k;
        }
        ExpectRelNear(expected[k].second, actual[k].second, what + ", rank " + std::to_string(k));
    }
}

} // namespace almtest

#endif
