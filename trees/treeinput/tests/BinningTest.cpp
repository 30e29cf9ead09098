/*
 * Checks the cut values that binning computes from a column, against reference results in a data
 * file and against small cases worked by hand. The algorithm needs two inputs in order: column
 * statistics gathered record by record in the spec's body, then, for equal percentiles, the
 * records sorted by value. Equal intervals work from the statistics alone. Further tests cover the
 * spec itself: ignored settings, shared copies and the treatment of missing values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VectorTreeRecords.h"
#include "treecommon/SystemMissing.h"
#include "treeinput/BinningSpec.h"

namespace binning_test {

using tia::BinningAlg;
using tia::BinningSpec;
using tia::BinningSpecImp;

// The two vectors run in parallel: weights[i] belongs to values[i], so they must have the same
// length.
struct Column {
    std::vector<double> values;  // system-missing for a missing value
    std::vector<double> weights;
};

// Runs the equal-percentile binning as the encoding pass does: the column's statistics counted
// record by record, then the records read back sorted by value.
std::vector<double> Percentiles(const Column& column, int k, int rule, bool weighted) {
    BinningSpec spec(k, BinningSpecImp::kEqualPercentiles);
    spec.SetTieRule(rule);
    // The spec gives out its body as const, but the statistics have to be counted into that very
    // body. The body belongs to spec, which lives until the binning is done.
    BinningSpecImp& body = const_cast<BinningSpecImp&>(*static_cast<const BinningSpecImp*>(spec));
    std::vector<std::vector<double>> rows;
    for (std::size_t i = 0; i < column.values.size(); ++i) {
        body.UpdateColumnInfo(column.values[i], column.weights[i]);
        if (weighted) {
            // A record is value and weight, or the value alone when the weight column is left out.
            rows.push_back({column.values[i], column.weights[i]});
        } else {
            rows.push_back({column.values[i]});
        }
    }
    // Ties must lie next to each other to form one group. A missing value is sorted by its number
    // like the rest and left for the binning to skip.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    VectorTreeRecords sorted(rows);
    return BinningAlg::DoBinning(body, &sorted);
}

TEST(BinningReference, EqualPercentilesMatchRanksGroupedByBin) {
    // A case is a head line with tag, name, k, rule and n, then n lines of tag, value and weight,
    // then one line with a tag, the number of cuts m and the m cuts.
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/binning_r.txt");
    ASSERT_TRUE(in) << "missing golden file";
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        std::string tag, name;
        int k = 0, rule = 0, n = 0;
        head >> tag >> name >> k >> rule >> n;
        ASSERT_EQ(tag, "case");
        Column column;
        bool allUnit = true;
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(std::getline(in, line));
            std::istringstream row(line);
            std::string x;
            double w = 0;
            // The value is read as text first because it may be "NA", which would put the stream
            // into a failed state if read as a number.
            row >> tag >> x >> w;
            column.values.push_back(x == "NA" ? systemMissingValue() : std::stod(x));
            column.weights.push_back(w);
            allUnit = allUnit && w == 1.0;
        }
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream cutLine(line);
        std::size_t m = 0;
        cutLine >> tag >> m;
        std::vector<double> expected(m);
        for (double& c : expected) cutLine >> c;
        SCOPED_TRACE(name + " rule " + std::to_string(rule));
        // The doubles are compared exactly, without a tolerance.
        EXPECT_EQ(Percentiles(column, k, rule, true), expected);
        // Unit weights may come without a weight column: the first record decides.
        if (allUnit) {
            EXPECT_EQ(Percentiles(column, k, rule, false), expected);
        }
        ++cases;
    }
    // An empty file would run no case and pass unnoticed without this.
    EXPECT_GT(cases, 0);
}

TEST(Binning, HeavyRecordFormsOneGroupAndFractionalWeights) {
    // A record of weight 30 among 100 stays one group in one bin.
    Column column;
    for (int i = 1; i <= 70; ++i) {
        column.values.push_back(i);
        column.weights.push_back(1);
    }
    column.values.push_back(500);
    column.weights.push_back(30);
    // The total weight is 70 + 30 = 100. The value 500 covers ranks 71 to 100, the width of three
    // of the ten bins, yet it may appear just once, as the last cut.
    const std::vector<double> cuts = Percentiles(column, 10, BinningSpecImp::kMeanRank, true);
    EXPECT_EQ(cuts.back(), 500);
    EXPECT_EQ(std::count(cuts.begin(), cuts.end(), 500.0), 1);
    // Groups lighter than 1 take the lower ranks of rules 0 and 2.
    Column light{{1, 2, 3, 4}, {0.5, 0.5, 0.5, 0.5}};
    EXPECT_EQ(Percentiles(light, 2, BinningSpecImp::kLowestRank, true), (std::vector<double>{3, 4}));
    EXPECT_EQ(Percentiles(light, 2, BinningSpecImp::kMeanRank, true), (std::vector<double>{3, 4}));
}

TEST(Binning, EqualIntervals) {
    struct Case {
        std::vector<double> values;
        int k;
        std::vector<double> cuts;
    };
    const double missing = systemMissingValue();
    // Values from 0 to 100 in 4 intervals have a width of 25, giving 25, 50 and 75; the last
    // interval is open up to DBL_MAX. With equal values the width is 0 and the first cut is the
    // value itself.
    const std::vector<Case> cases = {
        {{50, 0, 100, 20}, 4, {25, 50, 75, DBL_MAX}},
        {{7, 7}, 2, {7, DBL_MAX}},
        // No counted value: no cut values rather than cuts at the system-missing value.
        {{missing, missing}, 4, {}},
        {{}, 4, {}},
    };
    for (const Case& c : cases) {
        BinningSpec spec(c.k, BinningSpecImp::kEqualIntervals);
        BinningSpecImp& body = const_cast<BinningSpecImp&>(*static_cast<const BinningSpecImp*>(spec));
        for (double v : c.values) body.UpdateColumnInfo(v, 1.0);
        // No records are passed: the statistics counted above are enough for equal intervals.
        EXPECT_EQ(BinningAlg::DoBinning(body, nullptr), c.cuts);
    }
}

TEST(Binning, SettersIgnoreInvalidValuesAndCopiesShareOneBody) {
    BinningSpec spec;
    EXPECT_EQ(spec.GetNumIntervals(), 10);
    EXPECT_EQ(spec.GetBinOption(), 0);
    EXPECT_EQ(spec.GetTieRule(), 2);
    // One interval, option 2 and tie rules 4 and -1 lie outside what the setters accept, and the
    // defaults must survive.
    spec.SetNumIntervals(1);
    spec.SetBinOption(2);
    spec.SetTieRule(4);
    spec.SetTieRule(-1);
    EXPECT_EQ(spec.GetNumIntervals(), 10);
    EXPECT_EQ(spec.GetBinOption(), 0);
    EXPECT_EQ(spec.GetTieRule(), 2);

    BinningSpec copy(spec);
    // It starts with a body of its own, which the assignment has to replace by the shared one.
    BinningSpec assigned(3, 1);
    assigned = spec;
    assigned = *&assigned;  // self-assignment (through *& so that clang does not take it for a slip)
    copy.SetNumIntervals(4);
    EXPECT_EQ(spec.GetNumIntervals(), 4);
    EXPECT_EQ(assigned.GetNumIntervals(), 4);
    EXPECT_EQ(static_cast<const BinningSpecImp*>(copy), static_cast<const BinningSpecImp*>(spec));
    // The three holders are spec, copy and assigned. The self-assignment must leave the count
    // unchanged.
    EXPECT_EQ(static_cast<const BinningSpecImp*>(spec)->GetRefCount(), 3);
}

TEST(Binning, MissingValueCountsNowhere) {
    BinningSpecImp body;
    body.SetMissingValue(99);
    // Value 99 is declared missing, so its weight of 5 stays out of the total and just the 2 of
    // the next record counts.
    body.UpdateColumnInfo(99, 5);
    body.UpdateColumnInfo(1, 2);
    EXPECT_EQ(body.GetTotalWeight(), 2);
    // The missing record is still among the sorted ones, so the binning has to skip it there as
    // well; otherwise 99 would turn up as a cut.
    VectorTreeRecords sorted({{1, 2}, {99, 5}});
    EXPECT_EQ(BinningAlg::DoEqualPercentileBinning(body, sorted), (std::vector<double>{1}));
    // Equal percentiles over a total weight of 0: no cut values.
    BinningSpecImp empty;
    VectorTreeRecords none({{3, 0}});
    EXPECT_TRUE(BinningAlg::DoBinning(empty, &none).empty());
}

}  // namespace binning_test
