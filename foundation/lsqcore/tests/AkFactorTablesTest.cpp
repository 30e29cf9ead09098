#include "lsqcore/AkFactorTables.h"

#include "RecordHelpers.h"
#include "lsqcore/AkFactorLevel.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace ReVero_820 {
namespace ak_factor_tables_test {

using AkCommon_820::AkMV;
using lsqtest::Rec;

AkFactorTables Tables(const std::vector<int>& factors, const std::vector<int>& sizes, int origin = 0,
                      int freqWeight = -1) {
    return AkFactorTables(factors, sizes, freqWeight, -1, 0, origin, -1, 0.0, AkConst::OFFSET_NONE);
}

// Which level of a one-factor table (5 categories, origin 1) a value counts into; -1 for none.
int CountedLevel(double value) {
    AkFactorCounts counts({0}, {5}, -1, -1, 0, 1, -1, 0.0, AkConst::OFFSET_NONE);
    const bool ok = counts.Update(Rec({value}));
    int level = -1;
    for (int l = 0; l < 5; ++l) {
        if ((*counts.GetCountsPtr(0))[l].second > 0.0)
            level = l;
    }
    EXPECT_EQ(ok, level >= 0) << value;
    return level;
}

TEST(AkFactorCountsTest, LevelIsTheValuePlusHalfTruncatedMinusTheOrigin) {
    EXPECT_EQ(CountedLevel(2.5), 2);   // (int)3.0 - 1
    EXPECT_EQ(CountedLevel(2.49), 1);  // (int)2.99 - 1
    EXPECT_EQ(CountedLevel(1.0), 0);
    EXPECT_EQ(CountedLevel(5.0), 4);
    EXPECT_EQ(CountedLevel(5.5), -1);  // level 5 is beyond the 5 categories
    EXPECT_EQ(CountedLevel(0.49), -1); // level -1
    EXPECT_EQ(CountedLevel(AkMV::Missing()), -1);
    EXPECT_EQ(CountedLevel(std::numeric_limits<double>::quiet_NaN()), -1);
    EXPECT_EQ(CountedLevel(std::numeric_limits<double>::infinity()), -1);
    EXPECT_EQ(CountedLevel(1e300), -1);
    EXPECT_EQ(CountedLevel(-1e300), -1);
    EXPECT_EQ(CountedLevel(3e9), -1);
}

TEST(AkFactorCountsTest, TruncationGoesTowardZero) {
    // -0.7 + 0.5 = -0.2 truncates to 0: origin 0 takes it as level 0.
    AkFactorCounts counts({0}, {2}, -1, -1, 0, 0, -1, 0.0, AkConst::OFFSET_NONE);
    EXPECT_TRUE(counts.Update(Rec({-0.7})));
    EXPECT_EQ((*counts.GetCountsPtr(0))[0].second, 1.0);
}

TEST(AkFactorCountsTest, InvalidFactorStillLetsTheOthersCount) {
    AkFactorCounts counts({0, 1, 2}, {2, 2, 2}, 3, -1, 0, 0, -1, 0.0, AkConst::OFFSET_NONE);
    EXPECT_FALSE(counts.Update(Rec({1, 7, 0, 2.5})));
    EXPECT_EQ((*counts.GetCountsPtr(0))[1], std::make_pair(2.5, 1.0));
    EXPECT_EQ((*counts.GetCountsPtr(2))[0], std::make_pair(2.5, 1.0));
    EXPECT_EQ(counts.GetNActiveCategories(1), 0);
    EXPECT_EQ(counts.GetNActiveCategories(0), 1);
    EXPECT_EQ(counts.GetNActiveCategories(3), -1);
    EXPECT_EQ(counts.GetNCategories(-1), -1);
    EXPECT_EQ(counts.GetCountsPtr(3), nullptr);
}

TEST(AkFactorCountsTest, DependentCountsAndOffsetSums) {
    // Factor 0, dependent 1 (3 categories), weight 2, offset variable 3.
    AkFactorCounts counts({0}, {2}, 2, 1, 3, 0, 3, 0.0, AkConst::OFFSET_VARIABLE);
    ASSERT_NE(counts.GetDependCountsPtr(), nullptr);
    EXPECT_TRUE(counts.Update(Rec({0, 2, 2.0, 0.5})));
    EXPECT_TRUE(counts.Update(Rec({1, 2, 1.0, 4.0})));
    EXPECT_FALSE(counts.Update(Rec({1, 3, 1.0, 4.0})));
    EXPECT_EQ((*counts.GetDependCountsPtr())[2], std::make_pair(3.0, 2.0));
    EXPECT_EQ((*counts.GetOffsetCountsForDepCatPtr())[2], std::make_pair(0.5 * 2.0 + 4.0 * 1.0, 3.0));

    AkFactorCounts fixed({0}, {2}, -1, 1, 3, 0, -1, 1.5, AkConst::OFFSET_VALUE);
    EXPECT_TRUE(fixed.Update(Rec({0, 1})));
    EXPECT_EQ((*fixed.GetOffsetCountsForDepCatPtr())[1], std::make_pair(1.5, 1.0));

    AkFactorCounts none({0}, {2}, -1, -1, 3, 0, -1, 0.0, AkConst::OFFSET_NONE);
    EXPECT_EQ(none.GetDependCountsPtr(), nullptr);
    EXPECT_EQ(none.GetOffsetCountsForDepCatPtr(), nullptr);
}

TEST(AkFactorCountsTest, ShortRecordIsRefusedWithoutCounting) {
    AkFactorCounts counts({0, 3}, {2, 2}, -1, -1, 0, 0, -1, 0.0, AkConst::OFFSET_NONE);
    EXPECT_FALSE(counts.Update(Rec({1, 1})));
    EXPECT_EQ(counts.GetNActiveCategories(0), 0);
}

// Effects (intercept, A, A*B); A levels {0, 1}; observed (A, B) pairs (1, 0), (0, 2), (0, 0):
// intercept 0, A=0 1, A=1 2, (0,0) 3, (0,2) 4, (1,0) 5.
class NumberingExample : public ::testing::Test {
protected:
    NumberingExample() : tables(Tables({0, 1}, {2, 3})) {
        tables.SetModelEffectFactors({{}, {0}, {0, 1}});
        for (const auto& r : {Rec({1, 0}), Rec({0, 2}), Rec({0, 0})})
            EXPECT_TRUE(tables.UpdateAll(r));
    }
    AkFactorTables tables;
};

TEST_F(NumberingExample, ParameterNumbers) {
    EXPECT_EQ(tables.CreateParameterIndices(0), 6);
    struct Row {
        double a, b;
        std::vector<int> expected;
    };
    for (const Row& row : {Row{0, 0, {0, 1, 3}}, Row{0, 2, {0, 1, 4}}, Row{1, 0, {0, 2, 5}}}) {
        const double values[] = {row.a, row.b};
        bool ok = false;
        EXPECT_EQ(tables.GetRowParameterIndices(values, ok), row.expected);
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(tables.GetParameterOffsets(), (std::vector<int>{0, 1, 3}));
    // Within its effect: A=1 is the second level, (1, 0) the third combination.
    const double last[] = {1, 0};
    bool ok = false;
    EXPECT_EQ(tables.GetRowLocalParamIndices(last, ok), (std::vector<int>{1, 2}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(tables.GetNEffectParameters(0), 1);
    EXPECT_EQ(tables.GetNEffectParameters(1), 2);
    EXPECT_EQ(tables.GetNEffectParameters(2), 3);
    EXPECT_EQ(tables.GetNEffectParameters(3), 0);
    std::vector<int> levels{9};
    EXPECT_TRUE(tables.GetParameterFactorValues(levels, 0, 0));
    EXPECT_TRUE(levels.empty());
    EXPECT_TRUE(tables.GetParameterFactorValues(levels, 2, 2));
    EXPECT_EQ(levels, (std::vector<int>{1, 0}));
    EXPECT_FALSE(tables.GetParameterFactorValues(levels, 2, 3));
    EXPECT_FALSE(tables.GetParameterFactorValues(levels, 3, 0));
}

TEST_F(NumberingExample, NumberingFromAnotherStartKeepsTheOffsets) {
    EXPECT_EQ(tables.CreateParameterIndices(5), 11);
    const double values[] = {0, 2};
    bool ok = false;
    EXPECT_EQ(tables.GetRowParameterIndices(values, ok), (std::vector<int>{5, 6, 9}));
    EXPECT_EQ(tables.GetParameterOffsets(), (std::vector<int>{0, 1, 3}));
}

TEST_F(NumberingExample, UnseenCombinationsAndNonLevelsAreUnknown) {
    tables.CreateParameterIndices(0);
    struct Row {
        double a, b;
    };
    for (const Row& row : {Row{1, 2}, Row{2, 0}, Row{-1.6, 0}, Row{AkMV::Missing(), 0},
                           Row{std::numeric_limits<double>::quiet_NaN(), 0}, Row{0, 1e12}}) {
        const double values[] = {row.a, row.b};
        bool ok = true;
        const std::vector<int>& indices = tables.GetRowParameterIndices(values, ok);
        EXPECT_FALSE(ok) << row.a << "," << row.b;
        EXPECT_EQ(indices[2], -1);
    }
    // Levels given directly, one per factor of the tables.
    EXPECT_EQ(tables.GetEffectParameterIndex(2, {0, 2}), 4);
    EXPECT_EQ(tables.GetEffectParameterIndex(2, {1, 2}), -1);
    EXPECT_EQ(tables.GetEffectParameterIndex(2, {1}), -1);
    EXPECT_EQ(tables.GetEffectParameterIndex(7, {1, 0}), -1);
    bool ok = false;
    EXPECT_EQ(tables.GetParameterIndices({1, 0}, ok), (std::vector<int>{0, 2, 5}));
    EXPECT_TRUE(ok);
}

TEST(AkFactorTablesTest, IncompleteEffectAndOriginInTheLevelValues) {
    // Codes 1 and 2 with origin 1; (A, B) cells (1,1), (1,2), (2,1) only.
    AkFactorTables tables = Tables({0, 1}, {2, 2}, 1);
    tables.SetModelEffectFactors({{0}, {1}, {0, 1}});
    for (const auto& r : {Rec({1, 1}), Rec({1, 2}), Rec({2, 1}), Rec({1, 1})})
        EXPECT_TRUE(tables.UpdateAll(r));
    EXPECT_EQ(tables.CreateParameterIndices(0), 7);
    EXPECT_EQ(tables.GetNEffectParameters(0), 2);
    EXPECT_EQ(tables.GetNEffectParameters(1), 2);
    EXPECT_EQ(tables.GetNEffectParameters(2), 3);
    EXPECT_EQ(tables.GetIncompleteEffectIndex(), 2);
    std::vector<int> levels;
    ASSERT_TRUE(tables.GetParameterFactorValues(levels, 2, 2));
    EXPECT_EQ(levels, (std::vector<int>{2, 1}));

    EXPECT_TRUE(tables.UpdateAll(Rec({2, 2})));
    tables.CreateParameterIndices(0);
    EXPECT_EQ(tables.GetIncompleteEffectIndex(), -1);
}

TEST(AkFactorTablesTest, RecordWithAnInvalidFactorLeavesTablesAndMeansAlone) {
    AkFactorTables tables = Tables({0, 1, 2}, {2, 2, 2});
    tables.SetModelEffectFactors({{0, 1}});
    tables.SetCovariates({3});
    EXPECT_FALSE(tables.UpdateAll(Rec({1, 5, 0, 8.0})));
    EXPECT_EQ(tables.GetSampleSize(), 0.0);
    EXPECT_EQ(tables.GetTotalWeight(), 0.0);
    EXPECT_EQ(tables.CreateParameterIndices(0), 0);
    EXPECT_EQ(tables.GetNActiveCategories(0), 1);
    EXPECT_EQ(tables.GetNActiveCategories(2), 1);
    EXPECT_TRUE(AkMV::IsMissing(tables.GetCovariateMeans()[0]));
}

TEST(AkFactorTablesTest, EffectOnAVariableThatIsNoFactorIsRefused) {
    AkFactorTables tables = Tables({0}, {2});
    tables.SetModelEffectFactors({{}, {0}, {0, 5}});
    EXPECT_FALSE(tables.UpdateAll(Rec({1, 0, 0, 0, 0, 1})));
    EXPECT_EQ(tables.CreateParameterIndices(0), 2);
    EXPECT_EQ(tables.GetNEffectParameters(2), 0);
    const double values[] = {1, 0, 0, 0, 0, 1};
    bool ok = true;
    const std::vector<int>& indices = tables.GetRowParameterIndices(values, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(indices, (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(tables.GetEffectParameterIndex(2, {1}), -1);
}

TEST(AkFactorTablesTest, CovariateMeans) {
    AkFactorTables tables = Tables({0}, {2}, 0, 2);
    tables.SetModelEffectFactors({{0}});
    tables.SetCovariates({1});
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(tables.UpdateAll(Rec({static_cast<double>(i % 2), 4.0, 1.0})));
    EXPECT_EQ(tables.GetCovariateMeans()[0], 4.0);

    AkFactorTables empty = Tables({0}, {2}, 0, 2);
    empty.SetCovariates({1});
    EXPECT_TRUE(empty.UpdateAll(Rec({0, 4.0, 0.0})));
    EXPECT_TRUE(AkMV::IsMissing(empty.GetCovariateMeans()[0]));
    // The first call fixes the means.
    EXPECT_TRUE(empty.UpdateAll(Rec({0, 4.0, 1.0})));
    EXPECT_TRUE(AkMV::IsMissing(empty.GetCovariateMeans()[0]));
}

TEST(AkFactorTablesTest, RunningMeansFollowTheUpdateRuleBitForBit) {
    // The running-mean rule of the counting pass, m + (x - m) / R * r with R the total regression
    // weight so far and a result below 2 eps |m| stored as 0, for an odd number of covariates
    // (the means are updated two at a time where the compiler allows, the last one alone),
    // with cancellations that trigger the zero rule, infinities and a NaN.
    // Factor 0; covariates 1 .. 5; frequency weight 6; regression weight 7.
    AkFactorTables tables = Tables({0}, {2}, 0, 6);
    tables.SetModelEffectFactors({{0}});
    tables.SetCovariates({1, 2, 3, 4, 5});
    tables.SetRegrWeightVar(7);
    std::mt19937 gen(102u);
    std::uniform_real_distribution<double> unif(-2.0, 2.0);
    std::uniform_int_distribution<int> weight(1, 4);
    std::vector<double> means(5, 0.0);
    double total = 0.0;
    int zeroed = 0;
    for (int i = 0; i < 400; ++i) {
        std::vector<double> x(5);
        for (double& v : x)
            v = unif(gen);
        // Large values whose means cancel almost exactly.
        x[1] = (i % 2 == 0 ? 1e20 : -1e20) + unif(gen);
        // Two records of weight 1 whose mean is about 5e283, below 2 eps x 1e300: stored as 0.
        x[3] = i == 0 ? 1e300 : i == 1 ? -1e300 + 1e284 : unif(gen);
        if (i == 300)
            x[4] = std::numeric_limits<double>::infinity();
        if (i == 350)
            x[2] = std::numeric_limits<double>::quiet_NaN();
        const double f = i < 2 ? 1.0 : weight(gen), rw = i < 2 ? 1.0 : 0.5 * weight(gen);
        EXPECT_TRUE(tables.UpdateAll(Rec({0, x[0], x[1], x[2], x[3], x[4], f, rw})));
        const double r = f * rw;
        total += r;
        for (int k = 0; k < 5; ++k) {
            const double m = means[static_cast<std::size_t>(k)];
            const double updated = m + (x[static_cast<std::size_t>(k)] - m) / total * r;
            const bool zero = std::fabs(updated) < 2.0 * 2.220446049250313e-16 * std::fabs(m);
            zeroed += zero ? 1 : 0;
            means[static_cast<std::size_t>(k)] = zero ? 0.0 : updated;
        }
    }
    EXPECT_GT(zeroed, 0);
    const std::vector<double>& got = tables.GetCovariateMeans();
    ASSERT_EQ(got.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        const double a = got[static_cast<std::size_t>(k)], b = means[static_cast<std::size_t>(k)];
        EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << k << ": " << a << " vs " << b;
    }
    EXPECT_TRUE(std::isnan(got[2]));
    EXPECT_TRUE(std::isnan(got[4])); // inf - inf after the infinity
}

TEST(AkFactorTablesTest, WeightedMeansAgainstDirectSums) {
    // Factor 0, covariates 1 and 2, frequency weight 3, regression weight 4, dependent 5.
    AkFactorTables tables = Tables({0}, {2}, 0, 3);
    tables.SetModelEffectFactors({{0}, {}});
    tables.SetCovariates({1, 2});
    tables.SetRegrWeightVar(4);
    tables.SetDepVar(5);
    tables.SetCovarEffects({-1, 0}, {{1, 2}});
    EXPECT_EQ(tables.GetDepMean(), 0.0);
    struct R {
        double x, z, f, r, y;
    };
    const R rows[] = {{1.5, 2.0, 2.0, 0.5, 3.0}, {-0.5, 4.0, 1.0, 2.0, -1.0}, {2.25, -1.0, 3.0, 1.0, 0.5},
                      {0.75, 0.5, 1.0, 1.5, 2.0}};
    double sw = 0, swr = 0, sx = 0, sz = 0, sy = 0, sp = 0;
    for (const R& r : rows) {
        EXPECT_TRUE(tables.UpdateAll(Rec({0, r.x, r.z, r.f, r.r, r.y})));
        sw += r.f;
        swr += r.f * r.r;
        sx += r.f * r.r * r.x;
        sz += r.f * r.r * r.z;
        sy += r.f * r.y;
        sp += r.f * r.x * r.z;
    }
    const double meanP = sp / sw;
    double ss = 0;
    for (const R& r : rows)
        ss += r.f * (r.x * r.z - meanP) * (r.x * r.z - meanP);
    const double tol = 1e-13;
    EXPECT_EQ(tables.GetTotalWeight(), sw);
    EXPECT_EQ(tables.GetTotalRegrWeight(), swr);
    EXPECT_EQ(tables.GetSampleSize(), 4.0);
    EXPECT_NEAR(tables.GetCovariateMeans()[0], sx / swr, tol);
    EXPECT_NEAR(tables.GetCovariateMeans()[1], sz / swr, tol);
    EXPECT_NEAR(tables.GetDepMean(), sy / sw, tol);
    EXPECT_EQ(tables.GetNCovEffects(), 1);
    EXPECT_EQ(tables.GetCovStatIndices(), (std::vector<int>{-1, 0}));
    EXPECT_NEAR(tables.GetCovEffectMeans()[0], meanP, tol);
    EXPECT_NEAR(tables.GetCovEffectStddev()[0], std::sqrt(ss / (sw - 1.0)), tol);
}

TEST(AkFactorTablesTest, CovariateEffectDeviationWaitsForTotalWeightAboveOne) {
    AkFactorTables tables = Tables({0}, {2}, 0, 2);
    tables.SetModelEffectFactors({{}});
    tables.SetCovarEffects({0}, {{1}});
    EXPECT_TRUE(tables.UpdateAll(Rec({0, 3.0, 0.5})));
    EXPECT_TRUE(tables.UpdateAll(Rec({0, 5.0, 0.5})));
    EXPECT_EQ(tables.GetCovEffectStddev()[0], 0.0);
    EXPECT_EQ(tables.GetCovEffectMeans()[0], 4.0);
    EXPECT_TRUE(tables.UpdateAll(Rec({0, 5.0, 1.0})));
    // W = 2: mean (1.5 + 2.5 + 5) / 2 = 4.5; SS 0.5(1.5)^2 + 0.5(0.5)^2 + (0.5)^2 = 1.5.
    EXPECT_DOUBLE_EQ(tables.GetCovEffectMeans()[0], 4.5);
    EXPECT_DOUBLE_EQ(tables.GetCovEffectStddev()[0], std::sqrt(1.5));
}

TEST(AkFactorTablesTest, MainEffectTablesAndAddedEffects) {
    AkFactorTables tables = Tables({0, 1}, {3, 2});
    tables.SetModelEffectFactors({{}, {0}, {1}});
    EXPECT_TRUE(tables.FillTables4MainEffects());
    AkRectMatrix cells(2, 3, true);
    cells.SetElem(0, 2, 1.0);
    cells.SetElem(1, 0, 4.0);
    cells.SetElem(1, 1, -1.0);
    EXPECT_EQ(tables.AddFactorFactorEffect(0, 1, &cells), 2);
    const std::vector<double> levels = {0.0, 2.0, 1.0};
    EXPECT_EQ(tables.AddFactorCovarEffect(1, 7, &levels), 2);
    EXPECT_EQ(tables.AddFactorFactorEffect(0, 9, nullptr), -1);
    EXPECT_EQ(tables.GetNModelEffects(), 6);
    EXPECT_EQ(tables.CreateParameterIndices(0), 1 + 3 + 2 + 2 + 2);
    std::vector<int> values;
    ASSERT_TRUE(tables.GetParameterFactorValues(values, 3, 0));
    EXPECT_EQ(values, (std::vector<int>{0, 1})); // cell (row 1, column 0): A level 0, B level 1
    ASSERT_TRUE(tables.GetParameterFactorValues(values, 3, 1));
    EXPECT_EQ(values, (std::vector<int>{2, 0}));
    ASSERT_TRUE(tables.GetParameterFactorValues(values, 4, 0));
    EXPECT_EQ(values, std::vector<int>{1});
    // Numbering: intercept 0, A 1..3, B 4..5, (A, B) 6..7, B levels {1, 2} 8..9.
    EXPECT_EQ(tables.GetEffectParameterIndex(4, {0, 1}), 8);
    EXPECT_EQ(tables.GetEffectParameterIndex(4, {0, 2}), 9);
    EXPECT_EQ(tables.GetEffectParameterIndex(4, {0, 0}), -1);
}

// The row lookups against the parameter numbering read back through GetParameterFactorValues:
// a record's parameter in an effect is the one whose level values equal the record's rounded
// codes, -1 (and ok false) when there is none; an effect without factors answers its one index.
class RowLookupAgainstNumbering : public ::testing::Test {
protected:
    // Factors at record positions 0 .. 5; 4 and 5 cross to more cells than a dense array holds.
    const std::vector<int> kFactors = {0, 1, 2, 3, 4, 5};
    const std::vector<int> kSizes = {3, 4, 2, 5, 300, 300};

    static std::vector<std::vector<int>> Effects(bool intercept) {
        std::vector<std::vector<int>> effects;
        if (intercept)
            effects.push_back({});
        // Main effects, an interaction, a three-factor effect in another factor order (as a nested
        // effect lists its factors), an effect without factors between them, an effect on a
        // variable that is no factor, and the large crossing.
        for (const std::vector<int>& e : std::vector<std::vector<int>>{
                 {0}, {1}, {0, 1}, {2, 1, 0}, {}, {3, 0}, {9}, {4, 5}, {3}})
            effects.push_back(e);
        return effects;
    }

    // A code drawn mostly from the valid levels, sometimes from values that are no level.
    static double Value(std::mt19937& gen, int size, int origin, bool counting) {
        std::uniform_int_distribution<int> level(0, size - 1);
        std::uniform_int_distribution<int> pick(0, counting ? 9 : 29);
        const int p = pick(gen);
        if (p < 10)
            return level(gen) + origin;
        static const double kOdd[] = {-1.0, -0.7, -0.3, 0.49, 2.5, 2.49, 4.5, 1e12, 3e9, -3e9,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(), AkMV::Missing()};
        if (p < 20)
            return size + origin + (p - 10); // beyond the last level
        return kOdd[(p - 20) % 13];
    }

    void Run(bool intercept, int origin, bool fillMainEffects) {
        SCOPED_TRACE(::testing::Message() << "intercept " << intercept << " origin " << origin << " fill "
                                          << fillMainEffects);
        AkFactorTables tables(kFactors, kSizes, -1, -1, 0, origin, -1, 0.0, AkConst::OFFSET_NONE);
        const std::vector<std::vector<int>> effects = Effects(intercept);
        tables.SetModelEffectFactors(effects);
        if (fillMainEffects) {
            EXPECT_FALSE(tables.FillTables4MainEffects()); // the effect on variable 9 has no table
        }
        std::mt19937 gen(20261216u + static_cast<unsigned>(origin));
        // Combinations stored per effect (codes, origin included), as counting must store them.
        std::vector<std::set<std::vector<int>>> stored(effects.size());
        for (std::size_t e = 0; e < effects.size() && fillMainEffects; ++e) {
            if (effects[e].size() == 1 && effects[e][0] < 6) {
                for (int l = 0; l < kSizes[static_cast<std::size_t>(effects[e][0])]; ++l)
                    stored[e].insert({l + origin});
            }
        }
        // The small factors take only their first two or three levels, so that some levels and
        // some crossings never occur.
        std::vector<std::vector<double>> counted;
        for (int r = 0; r < 120; ++r) {
            AkCommon_820::Record record(6);
            for (int i = 0; i < 6; ++i)
                record[i] = Value(gen, i < 4 ? 2 + i % 2 : kSizes[static_cast<std::size_t>(i)], origin, true);
            bool valid = true;
            for (int i = 0; i < 6; ++i) {
                int level = 0;
                valid = valid && AkValidLevel(record[i], origin, kSizes[static_cast<std::size_t>(i)], level);
            }
            EXPECT_EQ(tables.UpdateAll(record), false); // the effect without a table fails every record
            if (!valid)
                continue;
            counted.emplace_back(record.GetAll(), record.GetAll() + 6);
            for (std::size_t e = 0; e < effects.size(); ++e) {
                if (effects[e].empty() || effects[e][0] == 9)
                    continue;
                std::vector<int> codes;
                for (int f : effects[e])
                    codes.push_back(static_cast<int>(record[f] + 0.5));
                stored[e].insert(codes);
            }
        }
        const int first = 2;
        tables.CreateParameterIndices(first);

        // The numbering read back: combination codes -> parameter index.
        std::vector<std::map<std::vector<int>, int>> numbering(effects.size());
        const std::vector<int>& offsets = tables.GetParameterOffsets();
        for (std::size_t e = 0; e < effects.size(); ++e) {
            const int t = static_cast<int>(e);
            if (effects[e].empty())
                continue;
            std::set<std::vector<int>> seen;
            for (int k = 0; k < tables.GetNEffectParameters(t); ++k) {
                std::vector<int> levels;
                ASSERT_TRUE(tables.GetParameterFactorValues(levels, t, k));
                numbering[e][levels] = first + offsets[e] + k;
                seen.insert(levels);
            }
            EXPECT_EQ(seen, stored[e]) << "effect " << e;
        }

        int found = 0, unknown = 0;
        for (int r = 0; r < 3000; ++r) {
            double values[6];
            for (int i = 0; i < 6; ++i)
                values[i] = Value(gen, kSizes[static_cast<std::size_t>(i)], origin, false);
            // Now and then the large factors of a counted record, so that the large effect finds
            // its combinations too.
            if (r % 4 == 0 && !counted.empty()) {
                const std::vector<double>& c = counted[static_cast<std::size_t>(r / 4) % counted.size()];
                values[4] = c[4];
                values[5] = c[5];
            }
            std::vector<int> expected(effects.size(), -1);
            bool expectedOk = true;
            for (std::size_t e = 0; e < effects.size(); ++e) {
                if (effects[e].empty()) {
                    expected[e] = first + offsets[e];
                    continue;
                }
                std::vector<int> codes;
                bool coded = effects[e][0] != 9;
                for (int f : effects[e]) {
                    int code = 0;
                    int level = 0;
                    coded = coded && AkLevelOf(values[f], origin, level) && AkRoundCode(values[f], code);
                    codes.push_back(code);
                }
                const auto it = numbering[e].find(codes);
                if (coded && it != numbering[e].end())
                    expected[e] = it->second;
                expectedOk = expectedOk && expected[e] >= 0;
            }
            bool ok = !expectedOk;
            EXPECT_EQ(tables.GetRowParameterIndices(values, ok), expected) << "record " << r;
            EXPECT_EQ(ok, expectedOk) << "record " << r;
            for (std::size_t e = 0; e < effects.size(); ++e) {
                if (!effects[e].empty() && effects[e][0] != 9)
                    (expected[e] >= 0 ? found : unknown) += 1;
            }
        }
        // Both answers occur often enough for the comparison to mean something.
        EXPECT_GT(found, 3000);
        EXPECT_GT(unknown, 3000);
    }
};

TEST_F(RowLookupAgainstNumbering, WithIntercept) {
    Run(true, 0, false);
}

TEST_F(RowLookupAgainstNumbering, WithoutInterceptAndWithAnOrigin) {
    Run(false, 1, false);
}

TEST_F(RowLookupAgainstNumbering, MainEffectsFilledBeforeCounting) {
    Run(true, 0, true);
    Run(false, 3, true);
}

TEST(AkFactorTablesTest, CombinationStoredAfterNumberingIsLookedUpAsStored) {
    // A combination counted after the numbering holds index 0 until the next numbering; the row
    // lookup answers what the table holds, and the new numbering once it is made.
    AkFactorTables tables = Tables({0, 1}, {2, 3});
    tables.SetModelEffectFactors({{}, {0, 1}});
    EXPECT_TRUE(tables.UpdateAll(Rec({1, 2})));
    EXPECT_EQ(tables.CreateParameterIndices(0), 2);
    const double late[] = {0, 1};
    bool ok = false;
    EXPECT_EQ(tables.GetRowParameterIndices(late, ok)[1], -1);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(tables.UpdateAll(Rec({0, 1})));
    EXPECT_EQ(tables.GetRowParameterIndices(late, ok)[1], 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(tables.CreateParameterIndices(0), 3);
    EXPECT_EQ(tables.GetRowParameterIndices(late, ok), (std::vector<int>{0, 1}));
    const double early[] = {1, 2};
    EXPECT_EQ(tables.GetRowParameterIndices(early, ok), (std::vector<int>{0, 2}));
}

TEST(AkFactorTablesTest, AddedEffectLevelsBeyondTheCategoryCountAreLookedUp) {
    // The covariate-level effect stores level 2 of a two-level factor: the row lookup finds it as
    // the table does.
    AkFactorTables tables = Tables({0, 1}, {3, 2});
    tables.SetModelEffectFactors({{}, {1}});
    const std::vector<double> levels = {1.0, 0.0, 3.0};
    EXPECT_EQ(tables.AddFactorCovarEffect(1, 7, &levels), 2);
    EXPECT_EQ(tables.CreateParameterIndices(0), 3);
    const double beyond[] = {0, 2};
    bool ok = true;
    const std::vector<int>& indices = tables.GetRowParameterIndices(beyond, ok);
    EXPECT_EQ(indices[1], -1); // the main effect of B has no level 2
    EXPECT_EQ(indices[2], 2);
    EXPECT_FALSE(ok);
}

}  // namespace ak_factor_tables_test
} // namespace ReVero_820
