#ifndef AUTOLINFIT_TESTS_RANKEDSUBSETSFIXTURE_H
#define AUTOLINFIT_TESTS_RANKEDSUBSETSFIXTURE_H

// The ranked reference lists of the best-subsets search (tools/refgen/
// autolinfit_best_subsets_ranked.R): per case and criterion the kept models best first, each as
// its effect flags ('0'/'1' in effect order) and criterion value; and the comparison of a kept
// list with a reference list. Free of the design fixtures, so that the builder's end-to-end
// tests (over the shared dictionary's mtcars names) can use it too.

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
    const quotedcsv::CsvTable table =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/best_subsets_ranked_r.csv");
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

// The predictors x1 .. x20 of testdata/alm_subsets20.csv (after the target y).
constexpr int kSubsets20Predictors = 20;

// The kept values are those of a sweep of the correlation matrix, the reference's those of
// QR: they agree to about eleven digits of sixteen.
constexpr double kRankedRelTol = 1e-10;

// Whether the reference values at ranks k and k + 1 agree to kRankedRelTol: models that fit alike
// (two of three aliased covariates) whose computed values differ by rounding only.
inline bool TiedWithNext(const RankedList& list, std::size_t k) {
    return k + 1 < list.size() &&
           std::fabs(list[k].second - list[k + 1].second) <= kRankedRelTol * std::max(1.0, std::fabs(list[k].second));
}

// The kept list equals the reference: the values rank by rank to kRankedRelTol relative, and the same
// effect sets in the same order. With untieRounding, ranks whose reference value another rank
// shares to kRankedRelTol are compared by value only: the sweeps compute such models' values with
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
        EXPECT_NEAR(actual[k].second, expected[k].second, kRankedRelTol * std::max(1.0, std::fabs(expected[k].second)))
            << what << ", rank " << k;
    }
}

} // namespace almtest

#endif
