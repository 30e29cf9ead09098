#include "genlinfit/GZLDataStats.h"
#include "genlinfit/GZLEventsCount.h"
#include "genlinfit/GZLFactorCounts.h"

#include "../src/lanes/GZLLanes.h"

#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace gzl_data_stats_test {

// The seven statistics columns of room values each, one after another in f.
GZLM_NAMESPACE_800::GZLInline::StatColumns StatColumnsOf(std::vector<double>& f, std::size_t room) {
    double* p = f.data();
    return GZLM_NAMESPACE_800::GZLInline::StatColumns{p,           p + room,     p + 2 * room, p + 3 * room,
                                                      p + 4 * room, p + 5 * room, p + 6 * room};
}

using AkCommon_820::AkMV;
using AkCommon_820::Record;
using GZLM_NAMESPACE_800::DataStat;
using GZLM_NAMESPACE_800::GZLDataStats;
using GZLM_NAMESPACE_800::GZLEventsCount;
using GZLM_NAMESPACE_800::GZLFactorCounts;

const double kMiss = AkMV::Missing();

Record MakeRecord(const std::vector<double>& values) {
    Record r(static_cast<int>(values.size()));
    for (int i = 0; i < r.Size(); ++i)
        r[i] = values[i];
    return r;
}

// One variable (index 0) fed value by value with the given weights.
DataStat Feed(const std::vector<double>& values, const std::vector<double>& weights) {
    DataStat s(0);
    for (std::size_t i = 0; i < values.size(); ++i)
        s.Update(MakeRecord({values[i]}), weights[i]);
    return s;
}

TEST(GZLDataStatsTest, DataStatWorkedCases) {
    const DataStat unit = Feed({1, 2, 3}, {1, 1, 1});
    EXPECT_EQ(unit.weightedCount, 3.0);
    EXPECT_EQ(unit.unweightedCount, 3.0);
    EXPECT_EQ(unit.mean, 2.0);
    EXPECT_EQ(unit.sumOfSquares, 2.0);
    EXPECT_EQ(unit.stdDev, 1.0);
    EXPECT_EQ(unit.minimum, 1.0);
    EXPECT_EQ(unit.maximum, 3.0);

    const DataStat twos = Feed({1, 2, 3}, {2, 2, 2});
    EXPECT_EQ(twos.weightedCount, 6.0);
    EXPECT_EQ(twos.mean, 2.0);
    EXPECT_EQ(twos.sumOfSquares, 4.0);
    EXPECT_EQ(twos.stdDev, std::sqrt(4.0 / 5.0));

    // A weighted count not above 1 leaves the standard deviation as it was.
    const DataStat half = Feed({7.5}, {0.5});
    EXPECT_EQ(half.stdDev, 0.0);
    EXPECT_EQ(half.mean, 7.5);
    const DataStat two = Feed({1.0, 3.0}, {0.5, 0.5});
    EXPECT_EQ(two.weightedCount, 1.0);
    EXPECT_EQ(two.stdDev, 0.0);
    EXPECT_EQ(two.mean, 2.0);

    // 0.15 + (-0.15) leaves 2.7755575615628914e-17, below 2 x eps x 0.15: exactly 0.
    const DataStat cancel = Feed({0.1, 0.2, -0.3}, {1, 1, 1});
    EXPECT_EQ(cancel.mean, 0.0);
    EXPECT_EQ(cancel.sumOfSquares, 0.14);
    EXPECT_EQ(cancel.stdDev, std::sqrt(0.07));

    // Missing values and negative variables are not counted.
    DataStat s(0);
    s.Update(MakeRecord({kMiss}), 1.0);
    EXPECT_EQ(s.unweightedCount, 0.0);
    EXPECT_EQ(s.minimum, DBL_MAX);
    EXPECT_EQ(s.maximum, -DBL_MAX);
    DataStat inert(-1);
    inert.Update(MakeRecord({4.0}), 1.0);
    EXPECT_EQ(inert.unweightedCount, 0.0);
    // A variable beyond the record's end counts as missing.
    DataStat beyond(3);
    beyond.Update(MakeRecord({4.0}), 1.0);
    EXPECT_EQ(beyond.unweightedCount, 0.0);
}

// Record layout of the GZLDataStats cases: 0 frequency weight, 1 scale weight, 2 dependent,
// 3 and 4 covariates, 5 offset.
TEST(GZLDataStatsTest, UpdateRoutesWeights) {
    GZLDataStats stats({3, 4}, 5, 1, 0, 2);
    stats.Update(MakeRecord({2.0, 3.0, 4.0, 10.0, 1.0, 0.5}));
    stats.Update(MakeRecord({kMiss, 3.0, 9.0, 99.0, 99.0, 99.0}));  // missing frequency weight
    stats.Update(MakeRecord({1.0, kMiss, 1.0, 20.0, kMiss, 1.5}));   // missing scale weight
    EXPECT_EQ(stats.GetStatOfNthCov(0).weightedCount, 3.0);
    EXPECT_EQ(stats.GetStatOfNthCov(0).mean, 10.0 + 10.0 / 3.0);
    EXPECT_EQ(stats.GetStatOfNthCov(1).weightedCount, 2.0);
    EXPECT_EQ(stats.GetStatOfNthCov(1).unweightedCount, 1.0);
    EXPECT_EQ(stats.GetOffsetStat().weightedCount, 3.0);
    EXPECT_EQ(stats.GetWeightStat().weightedCount, 2.0);
    EXPECT_EQ(stats.GetWeightStat().mean, 3.0);
    EXPECT_EQ(stats.GetDependentStat().weightedCount, 3.0);
    EXPECT_EQ(stats.GetDependentStat().mean, 3.0);
    // Both weights: only the first record (2 x 3).
    EXPECT_EQ(stats.GetDependentW2Stat().weightedCount, 6.0);
    EXPECT_EQ(stats.GetDependentW2Stat().unweightedCount, 1.0);
    // The sum of weight x dependent, not of squares.
    EXPECT_EQ(stats.GetDependentSS(), 6.0 * 4.0);

    EXPECT_EQ(stats.GetCovariateStat(4).variable, 4);
    EXPECT_EQ(stats.GetCovariateStat(4).weightedCount, 2.0);
    const DataStat none = stats.GetCovariateStat(2);
    EXPECT_EQ(none.variable, -1);
    EXPECT_EQ(none.minimum, DBL_MAX);
    EXPECT_EQ(none.maximum, -DBL_MAX);
    EXPECT_EQ(none.weightedCount, 0.0);
    EXPECT_EQ(stats.GetStatOfNthCov(2).variable, -1);
    EXPECT_EQ(stats.GetStatOfNthCov(-1).variable, -1);
    EXPECT_EQ(stats.GetCovariateStats().size(), 2u);
}

TEST(GZLDataStatsTest, DependentSumWithoutWeights) {
    GZLDataStats stats({}, -1, -1, -1, 0);
    stats.Update(MakeRecord({2.0}));
    stats.Update(MakeRecord({-2.0}));
    EXPECT_EQ(stats.GetDependentSS(), 0.0);
    EXPECT_EQ(stats.GetDependentStat().weightedCount, 2.0);
    EXPECT_EQ(stats.GetDependentW2Stat().weightedCount, 0.0);
    EXPECT_EQ(stats.GetWeightStat().weightedCount, 0.0);
}

// The generator of tools/refgen/genlinfit_datastats.py, draw for draw.
class Lcg {
public:
    explicit Lcg(uint64_t seed) : fState(seed) {}
    uint64_t Next() {
        fState = fState * 6364136223846793005ULL + 1442695040888963407ULL;
        return fState >> 33;
    }

private:
    uint64_t fState;
};

std::vector<std::vector<double>> GoldenRows() {
    Lcg g(20261216);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 10000; ++i) {
        std::vector<double> row(6);
        uint64_t r = g.Next(), k = g.Next();
        row[0] = r % 100 < 3 ? kMiss : static_cast<double>(1 + k % 40) / 8.0;
        r = g.Next(), k = g.Next();
        row[1] = r % 100 < 4 ? kMiss : static_cast<double>(1 + k % 64) / 16.0;
        r = g.Next(), k = g.Next();
        row[2] = r % 100 < 2 ? kMiss : static_cast<double>(k % 100000) / 1000.0 + 5.0;
        r = g.Next(), k = g.Next();
        row[3] = r % 100 < 2 ? kMiss : static_cast<double>(k % 1000000) / 1000.0 + 10.0;
        r = g.Next(), k = g.Next();
        row[4] = static_cast<double>(k % 5000) / 100.0 - 20.0;
        r = g.Next(), k = g.Next();
        row[5] = r % 100 < 1 ? kMiss : static_cast<double>(k % 2000) / 1000.0;
        rows.push_back(row);
    }
    return rows;
}

double ParseValue(const std::string& text) { return text == "miss" ? kMiss : std::stod(text); }

// Against statsmodels' DescrStatsW(ddof=1) and numpy over 10,000 rows with random frequency and
// scale weights, some missing (tools/refgen/genlinfit_datastats.py). The provisional-means
// updates and the reference's two-pass sums differ only in rounding: 1e-12 relative.
TEST(GZLDataStatsTest, MatchesStatsmodelsOnRandomWeights) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/datastats_golden.txt");
    ASSERT_TRUE(in.good());
    const auto rows = GoldenRows();
    std::map<std::string, std::vector<double>> golden;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string name, field;
        ls >> name;
        std::vector<double> values;
        while (ls >> field)
            values.push_back(ParseValue(field));
        golden[name] = values;
    }
    ASSERT_EQ(golden["rows"], std::vector<double>({10000.0}));
    // The generators agree.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(golden["row" + std::to_string(i)], rows[i]) << "row " << i;

    GZLDataStats stats({3, 4}, 5, 1, 0, 2);
    for (const auto& row : rows)
        stats.Update(MakeRecord(row));

    const double tol = 1e-12;
    auto expectStat = [&](const std::string& name, const DataStat& s) {
        const std::vector<double>& g = golden[name];
        ASSERT_EQ(g.size(), 6u) << name;
        EXPECT_NEAR(s.weightedCount, g[0], tol * std::fabs(g[0])) << name;
        EXPECT_EQ(s.unweightedCount, g[1]) << name;
        EXPECT_EQ(s.minimum, g[2]) << name;
        EXPECT_EQ(s.maximum, g[3]) << name;
        EXPECT_NEAR(s.mean, g[4], tol * std::fabs(g[4])) << name;
        EXPECT_NEAR(s.stdDev, g[5], tol * std::fabs(g[5])) << name;
    };
    expectStat("covA", stats.GetStatOfNthCov(0));
    expectStat("covB", stats.GetStatOfNthCov(1));
    expectStat("offset", stats.GetOffsetStat());
    expectStat("scale", stats.GetWeightStat());
    expectStat("dep", stats.GetDependentStat());
    expectStat("depW2", stats.GetDependentW2Stat());
    ASSERT_EQ(golden["depSS"].size(), 1u);
    EXPECT_NEAR(stats.GetDependentSS(), golden["depSS"][0], tol * golden["depSS"][0]);
}

TEST(GZLDataStatsTest, EventsCount) {
    GZLEventsCount c;
    EXPECT_TRUE(AkMV::IsMissing(c.GetNonEventsCount().first));
    EXPECT_TRUE(AkMV::IsMissing(c.GetNonEventsCount().second));
    EXPECT_FALSE(c.Update(MakeRecord({1, 2, 3, 4, 5, 6})));
    EXPECT_FALSE(c.Setup(-1, 5, -1));
    EXPECT_FALSE(c.Setup(4, -1, -1));
    EXPECT_FALSE(c.Setup(4, kMiss, -1));
    ASSERT_TRUE(c.Setup(4, 5, -1));
    EXPECT_EQ(c.GetEventsCount(), std::make_pair(0.0, 0.0));
    EXPECT_TRUE(c.Update(MakeRecord({0, 0, 0, 0, 1, 3})));
    EXPECT_TRUE(c.Update(MakeRecord({0, 0, 0, 0, 2, 2})));
    EXPECT_FALSE(c.Update(MakeRecord({0, 0, 0, 0, kMiss, 2})));
    EXPECT_FALSE(c.Update(MakeRecord({0, 0, 0, 0, 1, kMiss})));
    EXPECT_FALSE(c.Update(MakeRecord({0, 0, 0, 0, 1})));  // too short for the trials
    EXPECT_EQ(c.GetEventsCount(), std::make_pair(3.0, 3.0));
    EXPECT_EQ(c.GetNonEventsCount(), std::make_pair(2.0, 2.0));

    GZLEventsCount w;
    ASSERT_TRUE(w.Setup(1, 10.0, 0));
    EXPECT_TRUE(w.Update(MakeRecord({2.0, 3.0})));
    EXPECT_TRUE(w.Update(MakeRecord({0.5, 4.0})));
    EXPECT_FALSE(w.Update(MakeRecord({kMiss, 4.0})));
    EXPECT_EQ(w.GetEventsCount(), std::make_pair(8.0, 7.0));
    EXPECT_EQ(w.GetNonEventsCount(), std::make_pair(25.0 - 8.0, 20.0 - 7.0));
}

TEST(GZLDataStatsTest, FactorCounts) {
    // Factors at 0 (3 categories) and 1 (2 categories), frequency weight 2, dependent 3 with
    // 2 categories, offset variable 4.
    GZLFactorCounts c({0, 1}, {3, 2}, 2, 3, 2, 4, 0.0, AkConst::OFFSET_VARIABLE);
    EXPECT_EQ(c.GetNFactors(), 2);
    EXPECT_EQ(c.GetNCategories(0), 3);
    EXPECT_EQ(c.GetNCategories(2), -1);
    EXPECT_EQ(c.GetCountsPtr(2), nullptr);
    EXPECT_TRUE(c.Update(MakeRecord({1.2, 0.0, 2.0, 1.0, 0.5})));
    // Code 2.6 rounds to 3, out of range: the other factor still counts, the dependent not.
    EXPECT_FALSE(c.Update(MakeRecord({2.6, 1.0, 3.0, 0.0, 7.0})));
    const double hostile[] = {kMiss, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), 1e300, -1e300, 2147483647.0};
    for (double v : hostile)
        EXPECT_FALSE(c.Update(MakeRecord({v, 0.0, 1.0, 1.0, 0.0}))) << v;
    EXPECT_FALSE(c.Update(MakeRecord({0.0, 0.0, 1.0, 2.0, 0.0})));  // dependent out of range
    EXPECT_FALSE(c.Update(MakeRecord({0.0, 0.0, 1.0, kMiss, 0.0})));
    const auto& f0 = *c.GetCountsPtr(0);
    EXPECT_EQ(f0[0], std::make_pair(2.0, 2.0));
    EXPECT_EQ(f0[1], std::make_pair(2.0, 1.0));
    EXPECT_EQ(f0[2], std::make_pair(0.0, 0.0));
    const auto& f1 = *c.GetCountsPtr(1);
    EXPECT_EQ(f1[0], std::make_pair(2.0 + 6.0 + 2.0, 1.0 + 6.0 + 2.0));
    EXPECT_EQ(f1[1], std::make_pair(3.0, 1.0));
    ASSERT_NE(c.GetDependCountsPtr(), nullptr);
    EXPECT_EQ((*c.GetDependCountsPtr())[1], std::make_pair(2.0, 1.0));
    EXPECT_EQ((*c.GetDependCountsPtr())[0], std::make_pair(0.0, 0.0));
    EXPECT_EQ((*c.GetOffsetCountsForDepCatPtr())[1], std::make_pair(1.0, 2.0));
    EXPECT_EQ(c.GetNActiveCategories(0), 2);
    EXPECT_EQ(c.GetNActiveCategories(1), 2);
    EXPECT_EQ(c.GetNActiveCategories(5), -1);

    GZLFactorCounts copy(c);
    EXPECT_TRUE(copy.Update(MakeRecord({2.0, 1.0, 1.0, 0.0, 0.0})));
    EXPECT_EQ((*c.GetCountsPtr(0))[2], std::make_pair(0.0, 0.0));
    EXPECT_EQ((*copy.GetCountsPtr(0))[2], std::make_pair(1.0, 1.0));

    GZLFactorCounts noDep({0}, {2}, -1, -1, 0, -1, 0.0, AkConst::OFFSET_NONE);
    EXPECT_EQ(noDep.GetDependCountsPtr(), nullptr);
    EXPECT_EQ(noDep.GetOffsetCountsForDepCatPtr(), nullptr);
    EXPECT_TRUE(noDep.Update(MakeRecord({1.0})));
}

// Counts without factors through UpdateWithoutFactors, the first pass's road, against the same
// counts through Update on the same records: every offset form, with and without a frequency
// weight and dependent counts, the dependent on every side of its categories (codes rounding in
// and out, missing, NaN, infinite, huge), zero, negative and fractional weights, records too
// short for the weight or the offset. The same answers, and the same counts to the bit.
TEST(GZLDataStatsTest, CountsWithoutFactorsSameAsUpdate) {
    const double kInf = std::numeric_limits<double>::infinity();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int weight, dependent, categories, offsetVariable;
        double offsetValue;
        AkConst::AkOffsetType offset;
    };
    // Record layout: 0 dependent, 1 frequency weight, 2 offset.
    const std::vector<Case> cases = {
        {"dependent only", -1, 0, 2, -1, 0.0, AkConst::OFFSET_NONE},
        {"weighted, three categories", 1, 0, 3, -1, 0.0, AkConst::OFFSET_NONE},
        {"weighted, offset variable", 1, 0, 2, 2, 0.0, AkConst::OFFSET_VARIABLE},
        {"offset value", -1, 0, 2, -1, -1.25, AkConst::OFFSET_VALUE},
        {"no dependent counts", 1, -1, 0, 2, 0.0, AkConst::OFFSET_VARIABLE},
    };
    const double dependents[] = {0.0, 1.0, 0.49, 1.49, -0.5, -0.51, 1.5, 2.0, 2.49, -0.0,
                                 kMiss, kNaN, kInf, -kInf, 1e300, 3.0};
    const double weights[] = {1.0, 0.0, 2.5, -1.0, 0.125};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GZLFactorCounts inLine({}, {}, c.weight, c.dependent, c.categories, c.offsetVariable, c.offsetValue, c.offset);
        GZLFactorCounts updated({}, {}, c.weight, c.dependent, c.categories, c.offsetVariable, c.offsetValue, c.offset);
        for (std::size_t i = 0; i < 80; ++i) {
            std::vector<double> row = {dependents[i % 16], weights[i % 5], 0.25 * static_cast<double>(i % 7) - 0.5};
            if (i % 11 == 10)
                row.resize(i % 3 == 0 ? 1 : 2);
            const Record r = MakeRecord(row);
            EXPECT_EQ(inLine.UpdateWithoutFactors(r), updated.Update(r)) << "record " << i;
        }
        ASSERT_EQ(inLine.GetDependCountsPtr() == nullptr, updated.GetDependCountsPtr() == nullptr);
        if (updated.GetDependCountsPtr() == nullptr)
            continue;
        for (int k = 0; k < c.categories; ++k) {
            const auto a = (*inLine.GetDependCountsPtr())[k], b = (*updated.GetDependCountsPtr())[k];
            const auto oa = (*inLine.GetOffsetCountsForDepCatPtr())[k], ob = (*updated.GetOffsetCountsForDepCatPtr())[k];
            const double av[] = {a.first, a.second, oa.first, oa.second}, bv[] = {b.first, b.second, ob.first, ob.second};
            EXPECT_EQ(std::memcmp(av, bv, sizeof av), 0) << "category " << k << ": " << a.first << " " << a.second
                                                         << " " << oa.first << " " << oa.second;
        }
        EXPECT_GT((*updated.GetDependCountsPtr())[1].second, 0.0);
    }
}

TEST(GZLDataStatsTest, Displays) {
    const DataStat s = Feed({1, 2, 3}, {1, 1, 1});
    EXPECT_EQ(displaytest::Captured([&] { s.Display(); }),
              "\nDataStat display start\nVariable index = 0\nWeighted number of cases = 3"
              "\nUnweighted number of cases = 3\nMinimum value = 1\nMaximum value = 3\nMean value = 2"
              "\nStandard deviation = 1\nDataStat display end");

    GZLFactorCounts c({4}, {2}, -1, -1, 0, -1, 0.0, AkConst::OFFSET_NONE);
    ASSERT_TRUE(c.Update(MakeRecord({0, 0, 0, 0, 1.0})));
    EXPECT_EQ(displaytest::Captured([&] { c.Display(); }),
              "\nGZLFactorCounts display start\nThe number of factors = 1\nIndex of the weight variable = -1"
              "\nVector of factor indices (size = 1)\n  4\nVector of factor numbers of categories (size = 1)\n  2"
              "\nFactor number (starting from 0) = 0"
              "\nVector of weighted case counts for categories of this factor (size = 2)\n  0 1"
              "\nVector of unweighted case counts for categories of this factor (size = 2)\n  0 1"
              "\nIndex of the dependent categorical variable = -1\nNumber of categories for dependent variable = 0"
              "\nVector of case counts for categories of the dependent variable undefined"
              "\nGZLFactorCounts display end");

    GZLEventsCount e;
    EXPECT_EQ(displaytest::Captured([&] { e.Display(); }),
              "\nGZLEventsCount display start\nIndex of events variable = -1\nIndex of trials variable = -1"
              "\nConstant value of trials variable = miss\nThe count of weighted events = miss"
              "\nThe count of unweighted events = miss\nThe count of weighted trials = miss"
              "\nThe count of unweighted trials = miss\nGZLEventsCount display end");
}

// The record update leaves every statistic bit for bit as DataStat::Update leaves it, read in
// the middle of the data and at the end: frequency weights that are fractional, zero (first and
// later) and negative (taking the weighted count back below 1 after it was above), missing
// values, a variable beyond a short record, a mean that cancels to zero.
void ExpectSameBits(const DataStat& a, const DataStat& b, const std::string& what) {
    const double av[] = {a.weightedCount, a.unweightedCount, a.minimum, a.maximum, a.mean, a.stdDev, a.sumOfSquares};
    const double bv[] = {b.weightedCount, b.unweightedCount, b.minimum, b.maximum, b.mean, b.stdDev, b.sumOfSquares};
    for (int i = 0; i < 7; ++i) {
        std::uint64_t x, y;
        std::memcpy(&x, &av[i], sizeof x);
        std::memcpy(&y, &bv[i], sizeof y);
        EXPECT_EQ(x, y) << what << ", field " << i << ": " << av[i] << " vs " << bv[i];
    }
}

TEST(GZLDataStatsTest, RecordUpdateMatchesValueUpdateBitForBit) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> rows;  // frequency weight, dependent, covariate 2, covariate 3
        bool readMidway;                        // read the statistics after the third row too
    };
    const std::vector<Case> cases = {
        {"unit weights", {{1, 0.1, 1e-3, 5}, {1, 0.7, 2.5, 5}, {1, 3.3, -7.25, 5}, {1, 0.2, 1.0 / 3.0, 5}}, true},
        {"zero weight first", {{0, 1, 2, 3}, {0.5, 2, 4, 1}, {0.25, 3, 8, 9}, {2, 4, 1, 1}, {0.5, 1, 1, 1}}, true},
        {"negative weight back below one",
         {{1, 1, 2, 3}, {1, 2, 5, 4}, {1.5, 3, 7, 4}, {-2.75, 9, 11, 2}, {0.125, 4, 1, 6}, {-0.5, 2, 3, 3}}, false},
        {"negative weight, read midway",
         {{1, 1, 2, 3}, {1, 2, 5, 4}, {1.5, 3, 7, 4}, {-2.75, 9, 11, 2}, {0.125, 4, 1, 6}, {-0.5, 2, 3, 3}}, true},
        {"missing values", {{1, kMiss, 2, 3}, {2, 2, kMiss, 4}, {1, 3, 4}, {1, 4, 8, kMiss}, {3, 5, 16, 32}}, true},
        {"cancelling mean", {{1, 1, 1e-300, 1}, {1, -1, -1e-300, -1}, {1, 1, 0.1, 1}, {1, -1, -0.1, -1}}, false},
    };
    for (const Case& c : cases) {
        // Three covariates: two side by side and one alone; the third is the dependent's variable.
        GZLDataStats stats({2, 3, 1}, -1, -1, 0, 1);
        DataStat cov2(2), cov3(3), dep(1);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const Record r = MakeRecord(c.rows[i]);
            const double w = c.rows[i][0];
            stats.Update(r);
            cov2.Update(r, w);
            cov3.Update(r, w);
            dep.Update(r, w);
            const std::string at = std::string(c.name) + ", after row " + std::to_string(i);
            if (c.readMidway && i == 2) {
                ExpectSameBits(stats.GetStatOfNthCov(0), cov2, at);
                ExpectSameBits(stats.GetDependentStat(), dep, at);
            }
        }
        ExpectSameBits(stats.GetCovariateStats()[0], cov2, c.name);
        ExpectSameBits(stats.GetCovariateStats()[1], cov3, c.name);
        ExpectSameBits(stats.GetCovariateStats()[2], dep, c.name);
        ExpectSameBits(stats.GetCovariateStat(3), cov3, c.name);
        ExpectSameBits(stats.GetDependentStat(), dep, c.name);
    }
}

// Weights for the lanes cases: fractional, zero (first and later), negative (taking the count
// back below 1 after it was above, so that an owed root is taken in the middle of the lanes).
const std::vector<double> kLaneWeights = {0.0, 0.5, 0.25, 2.0, 1.0, -2.5, 0.125, 1.0, 3.0, -0.75, 1.0, 1.0};

// Eleven covariates (two groups of four lanes and three in the last) read from the record in
// scattered order: with one beyond a short record, one negative (inert) and missing values in
// some lanes of some records; and with every value present, where every count is the same and the
// updates after the count passes 1 look at neither missing values nor roots, until a read takes
// the roots and a negative weight takes the count back to 1 or below. The same with the
// covariates adjacent variables in their order (read side by side) and values missing, every
// fifth record too short for them. Each statistic bit for bit as DataStat::Update leaves it, read
// midway and at the end.
TEST(GZLDataStatsTest, ManyCovariatesMatchValueUpdateBitForBit) {
    for (int scenario = 0; scenario < 3; ++scenario) {
        const bool complete = scenario == 1;
        SCOPED_TRACE(scenario == 0 ? "values missing" : scenario == 1 ? "every value present" : "adjacent covariates");
        const std::vector<int> covariates = scenario == 0   ? std::vector<int>{5, 1, 9, 2, 12, 3, -1, 8, 4, 7, 6}
                                            : scenario == 1 ? std::vector<int>{5, 1, 9, 2, 11, 3, 10, 8, 4, 7, 6}
                                                            : std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        std::mt19937_64 rng(7u);
        std::normal_distribution<double> normal(3.0, 10.0);
        GZLDataStats stats(covariates, -1, -1, 0, -1);
        std::vector<DataStat> expected;
        for (int v : covariates)
            expected.emplace_back(v);
        for (std::size_t i = 0; i < 40; ++i) {
            // Record layout: 0 frequency weight, 1 .. 11 values; with values missing, every fifth
            // record (every thirteenth with adjacent covariates) stops before variable 9, so that
            // the covariates 9 and 12 are beyond it.
            const bool stops = scenario == 0 ? i % 5 == 4 : scenario == 2 && i % 13 == 12;
            std::vector<double> row(stops ? 9 : 12);
            row[0] = kLaneWeights[i % kLaneWeights.size()];
            // Back to a count of 1 after the read at row 23.
            if (complete && i == 24)
                row[0] = 1.0 - expected[0].weightedCount;
            for (std::size_t j = 1; j < row.size(); ++j)
                row[j] = !complete && (i * 7 + j) % 9 == 0 ? kMiss : normal(rng);
            const Record r = MakeRecord(row);
            stats.Update(r);
            for (DataStat& e : expected)
                e.Update(r, row[0]);
            if (i == 10 || i == 23 || i == 24) {
                for (std::size_t k = 0; k < covariates.size(); ++k)
                    ExpectSameBits(stats.GetStatOfNthCov(static_cast<int>(k)), expected[k],
                                   "covariate " + std::to_string(k) + " after row " + std::to_string(i));
            }
        }
        for (std::size_t k = 0; k < covariates.size(); ++k)
            ExpectSameBits(stats.GetCovariateStats()[k], expected[k], "covariate " + std::to_string(k));
        EXPECT_EQ(stats.GetCovariateStats()[6].unweightedCount, scenario == 0 ? 0.0 : scenario == 1 ? 40.0 : 36.0);
        EXPECT_GT(stats.GetCovariateStats()[0].unweightedCount, 20.0);
    }
}

// The update of records whose covariates the design matrix's checks accepted (every one within
// the record, neither missing nor an infinity nor a NaN) against the update that looks for
// missing values and against DataStat::Update, bit for bit, read midway and at the end: five
// covariates side by side read in place from records with missing, NaN, infinite and huge values
// after them (in the lanes past the covariates), the same in records that end with the last
// covariate, the covariates in another order, and four side by side (no lanes past them); with
// frequency weights that are fractional, zero and negative, a missing frequency weight, the
// offset, the scale weight and the dependent, whose values may be missing.
TEST(GZLDataStatsTest, UpdateOfAcceptedRecordsSameAsUpdate) {
    const double kInf = std::numeric_limits<double>::infinity();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Record layout: 0 frequency weight, 1 dependent, 2 offset, 3 scale weight, 4 .. 8
    // covariates, then (when the record is long) values that are no covariate's.
    struct Case {
        const char* name;
        std::vector<int> covariates;
        std::size_t size;
    };
    const std::vector<Case> cases = {
        {"five side by side, values after them", {4, 5, 6, 7, 8}, 14},
        {"five side by side, the record ends with them", {4, 5, 6, 7, 8}, 9},
        {"five in another order", {7, 4, 8, 5, 6}, 14},
        {"four side by side", {4, 5, 6, 7}, 8},
    };
    const double after[] = {kMiss, kNaN, kInf, -kInf, 1.7976931348623157e308};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 rng(11u);
        std::normal_distribution<double> normal(-2.0, 5.0);
        GZLDataStats accepted(c.covariates, 2, 3, 0, 1), checked(c.covariates, 2, 3, 0, 1);
        std::vector<DataStat> expected;
        for (int v : c.covariates)
            expected.emplace_back(v);
        DataStat offset(2), scaleWeight(3), dependent(1), dependentW2(1);
        double dependentSum = 0.0;
        for (std::size_t i = 0; i < 40; ++i) {
            std::vector<double> row(c.size);
            row[0] = i == 17 ? kMiss : kLaneWeights[i % kLaneWeights.size()];
            row[1] = i % 7 == 3 ? kMiss : std::floor(std::fabs(normal(rng)));
            row[2] = i % 11 == 5 ? kMiss : 0.125 * static_cast<double>(i % 4);
            row[3] = i % 13 == 8 ? kMiss : 0.5 + 0.25 * static_cast<double>(i % 3);
            for (std::size_t j = 4; j < c.size; ++j)
                row[j] = j <= 8 ? normal(rng) : after[(i + j) % 5];
            const Record r = MakeRecord(row);
            accepted.UpdateValid(r);
            checked.Update(r);
            const double w = row[0];
            if (!AkMV::IsMissing(w)) {
                for (DataStat& e : expected)
                    e.Update(r, w);
                offset.Update(r, w);
                scaleWeight.Update(r, w);
                dependent.Update(r, w);
                if (!AkMV::IsMissing(row[3])) {
                    dependentW2.Update(r, w * row[3]);
                    if (!AkMV::IsMissing(row[1]))
                        dependentSum += row[1] * (w * row[3]);
                }
            }
            if (i == 10 || i == 23 || i == 39) {
                const std::string at = " after row " + std::to_string(i);
                for (std::size_t k = 0; k < c.covariates.size(); ++k) {
                    const std::string what = "covariate " + std::to_string(k) + at;
                    ExpectSameBits(accepted.GetStatOfNthCov(static_cast<int>(k)), expected[k], what);
                    ExpectSameBits(checked.GetStatOfNthCov(static_cast<int>(k)), expected[k], what);
                }
                for (const GZLDataStats* stats : {&accepted, &checked}) {
                    ExpectSameBits(stats->GetOffsetStat(), offset, "offset" + at);
                    ExpectSameBits(stats->GetWeightStat(), scaleWeight, "scale weight" + at);
                    ExpectSameBits(stats->GetDependentStat(), dependent, "dependent" + at);
                    ExpectSameBits(stats->GetDependentW2Stat(), dependentW2, "dependent, both weights" + at);
                    const double sum = stats->GetDependentSS();
                    EXPECT_EQ(std::memcmp(&dependentSum, &sum, sizeof(double)), 0) << at;
                }
            }
        }
        EXPECT_EQ(accepted.GetCovariateStats()[0].unweightedCount, 39.0);
    }
}

// The lanes kernel on every lane count the processor runs (the scalar road's one included)
// against DataStat::Update value by value, with the standard deviations owed taken as
// GZLDataStats takes them, after every row: the same bits, missing values, unused lanes and a
// mean that cancels to exactly zero (statistic 2 after the third row) included.
TEST(GZLDataStatsTest, StatLanesSameOnEveryRoad) {
    namespace lanes = GZLM_NAMESPACE_800::GZLInline;
    constexpr std::size_t n = 7, room = 8;
    struct Road {
        int lanes = 1;
        std::vector<double> fields = std::vector<double>(7 * room, 0.0);
        std::vector<unsigned char> pending = std::vector<unsigned char>(room, 0);
        lanes::StatColumns Columns() {
            double* f = fields.data();
            return {f, f + room, f + 2 * room, f + 3 * room, f + 4 * room, f + 5 * room, f + 6 * room};
        }
    };
    std::vector<Road> roads;
    for (int count : lanes::LaneCountsRun()) {
        roads.emplace_back();
        roads.back().lanes = count;
    }
    for (Road& road : roads) {
        std::fill(road.fields.begin() + 2 * room, road.fields.begin() + 3 * room, DBL_MAX);
        std::fill(road.fields.begin() + 3 * room, road.fields.begin() + 4 * room, -DBL_MAX);
    }
    std::vector<DataStat> expected(n, DataStat(0));
    std::mt19937_64 rng(11u);
    std::uniform_real_distribution<double> uniform(-1e3, 1e3);
    const double cancelling[] = {0.1, 0.2, -0.3};
    for (std::size_t i = 0; i < 30; ++i) {
        std::vector<double> x(room, 0.0);
        for (std::size_t k = 0; k < n; ++k)
            x[k] = (i + 3 * k) % 7 == 0 ? kMiss : uniform(rng);
        if (i < 3)
            x[2] = cancelling[i];
        const double w = i < 3 ? 1.0 : kLaneWeights[i % kLaneWeights.size()];
        for (Road& road : roads)
            lanes::AddStatLanesInLanes(road.lanes, road.Columns(), n, x.data(), w, road.pending.data());
        for (std::size_t k = 0; k < n; ++k)
            expected[k].Update(MakeRecord({x[k]}), w);
        if (i == 2) {
            ASSERT_EQ(expected[2].mean, 0.0);
        }
        for (Road& road : roads) {
            for (std::size_t k = 0; k < n; ++k) {
                DataStat got(0);
                const lanes::StatColumns c = road.Columns();
                got.weightedCount = c.count[k];
                got.unweightedCount = c.unweighted[k];
                got.minimum = c.minimum[k];
                got.maximum = c.maximum[k];
                got.mean = c.mean[k];
                got.sumOfSquares = c.sumOfSquares[k];
                got.stdDev = road.pending[k] != 0 ? std::sqrt(c.sumOfSquares[k] / (c.count[k] - 1.0)) : c.stdDev[k];
                ExpectSameBits(got, expected[k], "lanes " + std::to_string(road.lanes) + ", statistic " +
                                                     std::to_string(k) + " after row " + std::to_string(i));
            }
            EXPECT_EQ(road.pending[n], 0) << "an unused lane owes no root";
        }
    }
}

// The lanes kernel that looks at neither missing values nor roots, taken wherever its conditions
// hold (no value missing, every count after the update above 1, every root owed), against the
// kernel that looks at both on the scalar road: the same bits after every row, on every lane
// count the processor runs.
TEST(GZLDataStatsTest, StatLanesOwedRoadSameAsFullRoad) {
    namespace lanes = GZLM_NAMESPACE_800::GZLInline;
    constexpr std::size_t n = 6, room = 8;
    for (int width : lanes::LaneCountsRun()) {
        SCOPED_TRACE("lanes " + std::to_string(width));
        std::vector<double> full(7 * room, 0.0), owed(7 * room, 0.0);
        std::vector<unsigned char> fullPending(room, 0), owedPending(room, 0);
        const auto columns = [](std::vector<double>& f) { return StatColumnsOf(f, room); };
        std::mt19937_64 rng(13u);
        std::uniform_real_distribution<double> uniform(-50.0, 50.0);
        int owedUpdates = 0;
        for (std::size_t i = 0; i < 40; ++i) {
            std::vector<double> x(room, 0.0);
            for (std::size_t k = 0; k < n; ++k)
                x[k] = i % 11 == 5 && k == 3 ? kMiss : uniform(rng);
            const double w = kLaneWeights[i % kLaneWeights.size()];
            bool allOwed = true;
            bool present = true;
            for (std::size_t k = 0; k < n; ++k) {
                allOwed = allOwed && owedPending[k] != 0 && owed[k] + w > 1.0;
                present = present && !AkMV::IsMissing(x[k]);
            }
            if (allOwed && present) {
                ++owedUpdates;
                lanes::AddStatLanesOwedInLanes(width, columns(owed), n, x.data(), w);
            } else {
                lanes::AddStatLanesInLanes(width, columns(owed), n, x.data(), w, owedPending.data());
            }
            lanes::AddStatLanesInLanes(1, columns(full), n, x.data(), w, fullPending.data());
            for (std::size_t k = 0; k < 7 * room; ++k) {
                if (k % room < n) {
                    ASSERT_EQ(std::memcmp(&full[k], &owed[k], sizeof(double)), 0) << "row " << i << ", value " << k;
                }
            }
            ASSERT_EQ(fullPending, owedPending) << "row " << i;
        }
        EXPECT_GT(owedUpdates, 10);
    }
}

}  // namespace gzl_data_stats_test

namespace gzl_data_stats_test {

// The road that looks at neither missing values nor roots on as many statistics as take whole
// groups of the widest lanes and a narrower group after them (8 lanes and then 4), on every lane
// count the processor runs: for every count of statistics against the road that looks at both
// on the scalar road,
// after every row, every field bit for bit; the columns hold the statistics up to a multiple of
// four, as GZLDataStats keeps them.
TEST(GZLDataStatsTest, StatLanesOwedRoadOfEveryWidthSameAsFullRoad) {
    namespace lanes = GZLM_NAMESPACE_800::GZLInline;
    for (int width : lanes::LaneCountsRun()) {
        for (std::size_t n : {3u, 4u, 8u, 11u, 12u, 16u, 20u, 23u}) {
            SCOPED_TRACE("lanes " + std::to_string(width) + ", statistics: " + std::to_string(n));
            const std::size_t room = (n + 3) / 4 * 4;
            std::vector<double> full(7 * room, 0.0), owed(7 * room, 0.0);
            for (std::vector<double>* f : {&full, &owed}) {
                std::fill(f->begin() + 2 * room, f->begin() + 3 * room, DBL_MAX);
                std::fill(f->begin() + 3 * room, f->begin() + 4 * room, -DBL_MAX);
            }
            std::vector<unsigned char> fullPending(room, 0), owedPending(room, 0);
            const auto columns = [room](std::vector<double>& f) { return StatColumnsOf(f, room); };
            std::mt19937_64 rng(17u + n);
            std::uniform_real_distribution<double> uniform(-50.0, 50.0);
            int owedUpdates = 0;
            for (std::size_t i = 0; i < 40; ++i) {
                // Room for the values a record's update reads; the lanes past n hold no statistic.
                std::vector<double> x(room, 0.0);
                for (std::size_t k = 0; k < n; ++k)
                    x[k] = i == 31 && k == n - 1 ? kMiss : uniform(rng);
                if (i < 3)
                    x[0] = i == 0 ? 0.1 : i == 1 ? 0.2 : -0.3;
                const double w = kLaneWeights[i % kLaneWeights.size()];
                bool allOwed = true;
                bool present = true;
                for (std::size_t k = 0; k < n; ++k) {
                    allOwed = allOwed && owedPending[k] != 0 && owed[k] + w > 1.0;
                    present = present && !AkMV::IsMissing(x[k]);
                }
                if (allOwed && present) {
                    ++owedUpdates;
                    lanes::AddStatLanesOwedInLanes(width, columns(owed), n, x.data(), w);
                } else {
                    lanes::AddStatLanesInLanes(width, columns(owed), n, x.data(), w, owedPending.data());
                }
                lanes::AddStatLanesInLanes(1, columns(full), n, x.data(), w, fullPending.data());
                for (std::size_t k = 0; k < 7 * room; ++k) {
                    if (k % room < n) {
                        ASSERT_EQ(std::memcmp(&full[k], &owed[k], sizeof(double)), 0)
                            << "row " << i << ", field " << k / room << " of statistic " << k % room;
                    }
                }
                for (std::size_t k = 0; k < n; ++k)
                    ASSERT_EQ(fullPending[k], owedPending[k]) << "row " << i << ", statistic " << k;
            }
            EXPECT_GT(owedUpdates, 10);
        }
    }
}

// Records without frequency weight, scale weight or offset whose covariates lie side by side:
// once the counts pass 1, UpdateValid adds the shared count once and the covariates without
// their counts. Against Update and DataStat::Update with weight 1, bit for bit, read midway
// (a read takes the roots and sends the next record the long way) and at the end: 1 to 23
// covariates, in records that end with the last covariate (no lanes past it) and in records
// with missing, NaN, infinite and huge values after it; covariates that are -0, denormal, near
// the largest number or cancel their mean to exactly 0; the dependent sometimes missing. Also
// the lanes on every lane count the processor runs against the owed road of weight 1 on the
// scalar road.
TEST(GZLDataStatsTest, UnitWeightRoadSameAsUpdate) {
    const double kInf = std::numeric_limits<double>::infinity();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double after[] = {kMiss, kNaN, kInf, -kInf, 1.7976931348623157e308, -0.0};
    const double special[] = {-0.0, 4.9e-324, 1.7976931348623157e308, -1e308, 1e-300, 0.0};
    for (int covariates : {1, 3, 4, 5, 8, 13, 20, 23}) {
        for (bool valuesAfter : {false, true}) {
            SCOPED_TRACE("covariates: " + std::to_string(covariates) + (valuesAfter ? ", values after" : ""));
            // Record layout: 0 dependent, 1 .. covariates, then (valuesAfter) three values.
            std::vector<int> variables;
            for (int j = 0; j < covariates; ++j)
                variables.push_back(1 + j);
            GZLDataStats accepted(variables, -1, -1, -1, 0), checked(variables, -1, -1, -1, 0);
            std::vector<DataStat> expected;
            for (int v : variables)
                expected.emplace_back(v);
            DataStat dependent(0);
            double dependentSum = 0.0;
            std::mt19937_64 rng(29u + static_cast<unsigned>(covariates));
            std::normal_distribution<double> normal(0.5, 3.0);
            for (std::size_t i = 0; i < 50; ++i) {
                std::vector<double> row(static_cast<std::size_t>(covariates) + 1 + (valuesAfter ? 3 : 0));
                row[0] = i % 9 == 4 ? kMiss : std::floor(std::fabs(normal(rng)));
                for (int j = 1; j <= covariates; ++j) {
                    double& x = row[static_cast<std::size_t>(j)];
                    if (j == 1)
                        x = i % 2 == 0 ? 0.1 * static_cast<double>(i / 2 + 1) : -0.1 * static_cast<double>(i / 2 + 1);
                    else if ((i + static_cast<std::size_t>(j)) % 7 == 0)
                        x = special[(i + static_cast<std::size_t>(j)) % 6];
                    else
                        x = normal(rng);
                }
                for (std::size_t j = static_cast<std::size_t>(covariates) + 1; j < row.size(); ++j)
                    row[j] = after[(i + j) % 6];
                const Record r = MakeRecord(row);
                accepted.UpdateValid(r);
                checked.Update(r);
                for (DataStat& e : expected)
                    e.Update(r, 1.0);
                dependent.Update(r, 1.0);
                if (!AkMV::IsMissing(row[0]))
                    dependentSum += row[0] * 1.0;
                if (i == 1 || i == 2 || i == 20 || i == 21 || i == 49) {
                    const std::string at = " after row " + std::to_string(i);
                    for (int k = 0; k < covariates; ++k) {
                        const std::string what = "covariate " + std::to_string(k) + at;
                        ExpectSameBits(accepted.GetStatOfNthCov(k), expected[static_cast<std::size_t>(k)], what);
                        ExpectSameBits(checked.GetStatOfNthCov(k), expected[static_cast<std::size_t>(k)], what);
                    }
                    for (const GZLDataStats* stats : {&accepted, &checked}) {
                        ExpectSameBits(stats->GetDependentStat(), dependent, "dependent" + at);
                        const double sum = stats->GetDependentSS();
                        EXPECT_EQ(std::memcmp(&dependentSum, &sum, sizeof(double)), 0) << at;
                    }
                }
            }
            EXPECT_EQ(accepted.GetCovariateStats().back().unweightedCount, 50.0);
        }
    }

    namespace lanes = GZLM_NAMESPACE_800::GZLInline;
    for (int width : lanes::LaneCountsRun()) {
        for (std::size_t n : {1u, 4u, 7u, 8u, 12u, 20u, 23u}) {
            SCOPED_TRACE("lanes " + std::to_string(width) + ", statistics: " + std::to_string(n));
            const std::size_t room = (n + 3) / 4 * 4;
            std::vector<double> unit(7 * room, 0.0), owed(7 * room, 0.0);
            for (std::vector<double>* f : {&unit, &owed}) {
                std::fill(f->begin() + 2 * room, f->begin() + 3 * room, DBL_MAX);
                std::fill(f->begin() + 3 * room, f->begin() + 4 * room, -DBL_MAX);
                // Two values of weight 1 already in: every count 2, every root owed.
                std::fill(f->begin(), f->begin() + 2 * room, 2.0);
            }
            const auto columns = [room](std::vector<double>& f) { return StatColumnsOf(f, room); };
            std::mt19937_64 rng(31u + n);
            std::uniform_real_distribution<double> uniform(-50.0, 50.0);
            for (std::size_t i = 0; i < 30; ++i) {
                std::vector<double> x(room, 0.0);
                for (std::size_t k = 0; k < n; ++k)
                    x[k] = (i + k) % 5 == 0 ? special[(i + k) % 6] : uniform(rng);
                lanes::AddStatLanesUnitWeightInLanes(width, columns(unit), n, x.data());
                lanes::AddStatLanesOwedInLanes(1, columns(owed), n, x.data(), 1.0);
                for (std::size_t k = 0; k < 7 * room; ++k) {
                    if (k % room < n) {
                        ASSERT_EQ(std::memcmp(&unit[k], &owed[k], sizeof(double)), 0)
                            << "row " << i << ", field " << k / room << " of statistic " << k % room;
                    }
                }
            }
        }
    }
}

// Twenty covariates side by side (the benchmark's design) and thirteen, read in place from the
// accepted records, against DataStat::Update value by value, bit for bit, read midway and at the
// end: unit weights, then fractional ones, then a negative one that takes every count back to 1
// (off the road that looks at neither missing values nor roots, and on it again).
TEST(GZLDataStatsTest, ManyAdjacentCovariatesOfAcceptedRecordsMatchValueUpdate) {
    for (int covariates : {20, 13}) {
        SCOPED_TRACE("covariates: " + std::to_string(covariates));
        // Record layout: 0 frequency weight, 1 dependent, 2 .. covariates + 1.
        std::vector<int> variables;
        for (int j = 0; j < covariates; ++j)
            variables.push_back(2 + j);
        GZLDataStats stats(variables, -1, -1, 0, 1);
        std::vector<DataStat> expected;
        for (int v : variables)
            expected.emplace_back(v);
        DataStat dependent(1);
        std::mt19937_64 rng(23u);
        std::normal_distribution<double> normal(1.0, 4.0);
        for (std::size_t i = 0; i < 60; ++i) {
            std::vector<double> row(static_cast<std::size_t>(covariates) + 2);
            row[0] = i < 20 ? 1.0 : i == 41 ? 1.0 - expected[0].weightedCount : 0.25 * static_cast<double>(i % 5 + 1);
            row[1] = std::floor(std::fabs(normal(rng)));
            for (std::size_t j = 2; j < row.size(); ++j)
                row[j] = normal(rng);
            const Record r = MakeRecord(row);
            stats.UpdateValid(r);
            for (DataStat& e : expected)
                e.Update(r, row[0]);
            dependent.Update(r, row[0]);
            if (i == 30 || i == 41 || i == 59) {
                const std::string at = " after row " + std::to_string(i);
                for (int k = 0; k < covariates; ++k)
                    ExpectSameBits(stats.GetStatOfNthCov(k), expected[static_cast<std::size_t>(k)],
                                   "covariate " + std::to_string(k) + at);
                ExpectSameBits(stats.GetDependentStat(), dependent, "dependent" + at);
            }
        }
        EXPECT_EQ(stats.GetCovariateStats()[static_cast<std::size_t>(covariates) - 1].unweightedCount, 60.0);
    }
}

}  // namespace gzl_data_stats_test
