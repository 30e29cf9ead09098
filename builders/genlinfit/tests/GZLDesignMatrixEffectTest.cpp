/*
 * Tests one effect of a design matrix: which columns it gets, what it writes into a row, and how
 * its columns are centred and scaled. For an effect with factors the path is to build the
 * settings, add the effect to them, construct the GZLDesignMatrixEffect from both, feed the
 * records, sort the factor table, and then look up offsets or write values. Sorting follows the
 * last record because it numbers the columns by key instead of by order of arrival. SetStart
 * places the effect within the full row, while GetParameterOffset counts from the effect's own
 * first column.
 */
#include "genlinfit/GZLDesignMatrixEffect.h"

#include "genlinfit/GZLDataStats.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace gzl_design_matrix_effect_test {

using AkCommon_820::AkMV;
using AkCommon_820::Record;
using GZLM_NAMESPACE_800::DataStat;
using GZLM_NAMESPACE_800::GZLDataStats;
using GZLM_NAMESPACE_800::GZLDesignMatrixEffect;
using GZLM_NAMESPACE_800::GZLSettings;
using ReVero_820::AkModelEffect;

// A value's position in the list is its variable index, so the list must reach the highest index a
// test reads: four values normally, five where index 4 is the frequency weight.
Record MakeRecord(const std::vector<double>& values) {
    Record r(static_cast<int>(values.size()));
    for (int i = 0; i < r.Size(); ++i)
        r[i] = values[i];
    return r;
}

// Records [A, B, X, y]: factor A (index 0, 6 categories), factor B (index 1, 3 categories),
// covariate X (index 2), dependent (index 3).
const std::vector<int> kVars = {0, 1, 2};

// The registrations run inside the EXPECT_EQ arguments, so removing a check also removes the
// variable. Factors and covariates are counted separately: the two factors return 1 and 2, the
// covariate starts again at 1.
GZLSettings MakeSettings(AkConst::DistType dist, bool intercept) {
    GZLSettings s;
    s.SetDependent(3);
    EXPECT_EQ(s.AddFactor(0, 6), 1);
    EXPECT_EQ(s.AddFactor(1, 3), 2);
    EXPECT_EQ(s.AddCovariate(2), 1);
    s.SetDistType(dist);
    s.SetInterceptUse(intercept);
    return s;
}

// Builds an effect over kVars, which is passed by address and has static storage, so that address
// outlives every effect returned. With nestSecond each factor after the first is added as a
// nesting factor: {1, 0} gives B within A.
AkModelEffect Effect(std::vector<int> factors, int xPower, bool nestSecond = false) {
    AkModelEffect e(2, 1, &kVars);
    for (std::size_t i = 0; i < factors.size(); ++i)
        e.AddNewFactor(factors[i], nestSecond && i > 0);
    // Adding the same covariate again raises its power: xPower 2 stands for X*X, so X = -3 yields
    // 9.
    for (int p = 0; p < xPower; ++p)
        e.AddCovariate(2);
    return e;
}

// Adds the effect to the settings and feeds the records through the first-pass calls.
void Feed(GZLDesignMatrixEffect& effect, const std::vector<std::vector<double>>& rows, bool transform) {
    // The record number passed to UpdateInteractionStat starts at 1, and the call comes after the
    // same record has entered the factor table.
    int n = 0;
    for (const auto& row : rows) {
        const Record r = MakeRecord(row);
        effect.AddFactorTableElem(r);
        if (transform)
            effect.UpdateInteractionStat(r, ++n);
    }
}

TEST(GZLDesignMatrixEffectTest, ColumnsFollowTheSortedCombinations) {
    GZLSettings s = MakeSettings(AkConst::DIST_NORMAL, true);
    const AkModelEffect covOnly = Effect({}, 1);
    const AkModelEffect a = Effect({0}, 0);
    ASSERT_TRUE(s.AddModelEffect(covOnly));
    ASSERT_TRUE(s.AddModelEffect(a));

    // An effect without factors still owns exactly one column, and its number of combinations is
    // 1, the empty product, not 0.
    GZLDesignMatrixEffect x(s, covOnly);
    EXPECT_EQ(x.GetSize(), 1);
    EXPECT_EQ(x.GetMaxFactorCombinations(), 1);

    GZLDesignMatrixEffect fa(s, a);
    EXPECT_EQ(fa.GetMaxFactorCombinations(), 6);
    // Four records but three distinct codes: the second 5 adds no column. Arrival order is 5, 0,
    // 2, so the columns expected below can only come from the sort.
    Feed(fa, {{5, 0, 1, 0}, {0, 0, 1, 0}, {2, 0, 1, 0}, {5, 1, 1, 0}}, false);
    EXPECT_EQ(fa.GetSize(), 3);
    fa.SortFactorTable();
    fa.SetStart(4);
    // Category 0 in column 4, 2 in column 5, 5 in column 6; an unseen category has no column.
    const struct {
        // Values are rounded to the nearest code before the look-up: 1.6 and 2.4 both become 2,
        // 4.6 becomes 5 and -0.4 becomes 0. By the same rule 5.6 becomes 6 and -0.6 becomes -1,
        // both outside the codes 0 to 5 of a factor with 6 categories.
        double a;
        int column;
    } cases[] = {{0, 4}, {2, 5}, {5, 6}, {2.4, 5}, {1.6, 5}, {4.6, 6}, {-0.4, 4}};
    for (const auto& c : cases) {
        std::vector<double> row(8, 0.0);
        // X is 7 here, yet the column receives 1.0, since the effect has no covariate to multiply
        // by.
        EXPECT_TRUE(fa.GetValues(MakeRecord({c.a, 0, 7, 0}), row)) << c.a;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(row[k], k == c.column ? 1.0 : 0.0) << "value " << c.a << " column " << k;
    }
    std::vector<double> row(8, 0.0);
    // The two writers differ in what they report for the unseen category 3: GetValues returns
    // false, GetTransformedValues returns true. Neither touches the row.
    EXPECT_FALSE(fa.GetValues(MakeRecord({3, 0, 7, 0}), row));
    EXPECT_EQ(row, std::vector<double>(8, 0.0));
    EXPECT_TRUE(fa.GetTransformedValues(MakeRecord({3, 0, 7, 0}), row));
    EXPECT_EQ(row, std::vector<double>(8, 0.0));
    // Values that are no category code: NaN, infinity, missing, beyond the size.
    for (double bad : {std::nan(""), HUGE_VAL, AkMV::Missing(), 5.6, -0.6})
        EXPECT_EQ(fa.GetParameterOffset(MakeRecord({bad, 0, 7, 0})), -1) << bad;
}

TEST(GZLDesignMatrixEffectTest, TableAndLookupRoundTheSameWay) {
    // 2.6 enters the table as category 3 and is found there again; 2.4 is category 2.
    GZLSettings s = MakeSettings(AkConst::DIST_NORMAL, true);
    const AkModelEffect a = Effect({0}, 0);
    ASSERT_TRUE(s.AddModelEffect(a));
    GZLDesignMatrixEffect fa(s, a);
    Feed(fa, {{2.6, 0, 1, 0}, {-0.4, 0, 1, 0}}, false);
    fa.SortFactorTable();
    // The exported keys hold the rounded codes in column order, so -0.4, fed second, comes first
    // as {0}.
    std::vector<std::vector<int>> keys;
    fa.GetFactorTable().ExportKeys(keys, true);
    EXPECT_EQ(keys, (std::vector<std::vector<int>>{{0}, {3}}));
    EXPECT_EQ(fa.GetParameterOffset(MakeRecord({2.6, 0, 0, 0})), 1);
    EXPECT_EQ(fa.GetParameterOffset(MakeRecord({3.0, 0, 0, 0})), 1);
    EXPECT_EQ(fa.GetParameterOffset(MakeRecord({-0.4, 0, 0, 0})), 0);
    EXPECT_EQ(fa.GetParameterOffset(MakeRecord({2.4, 0, 0, 0})), -1);
}

TEST(GZLDesignMatrixEffectTest, NestingLevelsOrderTheKeys) {
    GZLSettings s = MakeSettings(AkConst::DIST_NORMAL, true);
    // B(A): B added first, A added as nesting factor, so A is level 0 and keys read (A, B).
    const AkModelEffect bWithinA = Effect({1, 0}, 0, true);
    // GetFactors lists the variables in ascending order whatever order they were added in, and
    // GetFactorLevels runs parallel to it. Level 0 is the leading part of the sort key.
    ASSERT_EQ(bWithinA.GetFactors(), (std::vector<int>{0, 1}));
    ASSERT_EQ(bWithinA.GetFactorLevels(), (std::vector<int>{0, 1}));
    // A(B): keys read (B, A) although A comes first in the effect.
    const AkModelEffect aWithinB = Effect({0, 1}, 0, true);
    ASSERT_EQ(aWithinB.GetFactorLevels(), (std::vector<int>{1, 0}));
    ASSERT_TRUE(s.AddModelEffect(bWithinA));
    ASSERT_TRUE(s.AddModelEffect(aWithinB));
    const std::vector<std::vector<double>> rows = {{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}};
    GZLDesignMatrixEffect e1(s, bWithinA);
    GZLDesignMatrixEffect e2(s, aWithinB);
    Feed(e1, rows, false);
    Feed(e2, rows, false);
    e1.SortFactorTable();
    e2.SortFactorTable();
    // The upper limit is the product of the category counts, 6 x 3 = 18, although only four pairs
    // occur. Nesting doesn't reduce it.
    EXPECT_EQ(e1.GetMaxFactorCombinations(), 18);
    // (A, B) order: (0,1) (0,2) (1,0) (1,1).
    EXPECT_EQ(e1.GetParameterOffset(MakeRecord({0, 1, 0, 0})), 0);
    EXPECT_EQ(e1.GetParameterOffset(MakeRecord({0, 2, 0, 0})), 1);
    EXPECT_EQ(e1.GetParameterOffset(MakeRecord({1, 0, 0, 0})), 2);
    EXPECT_EQ(e1.GetParameterOffset(MakeRecord({1, 1, 0, 0})), 3);
    // (B, A) order: (0,1) (1,0) (1,1) (2,0).
    EXPECT_EQ(e2.GetParameterOffset(MakeRecord({1, 0, 0, 0})), 0);
    EXPECT_EQ(e2.GetParameterOffset(MakeRecord({0, 1, 0, 0})), 1);
    EXPECT_EQ(e2.GetParameterOffset(MakeRecord({1, 1, 0, 0})), 2);
    EXPECT_EQ(e2.GetParameterOffset(MakeRecord({0, 2, 0, 0})), 3);
    std::vector<std::vector<int>> keys;
    e2.GetFactorTable().ExportKeys(keys, true);
    // Each key is still written as (A, B); only the sequence of keys follows (B, A). {1, 0} leads
    // because its B is 0, and {0, 2} is last because its B is 2.
    EXPECT_EQ(keys, (std::vector<std::vector<int>>{{1, 0}, {0, 1}, {1, 1}, {0, 2}}));
}

TEST(GZLDesignMatrixEffectTest, CovariateProductAndOverflow) {
    GZLSettings s = MakeSettings(AkConst::DIST_NORMAL, true);
    const AkModelEffect xx = Effect({}, 2);
    const AkModelEffect ax = Effect({0}, 1);
    ASSERT_TRUE(s.AddModelEffect(xx));
    ASSERT_TRUE(s.AddModelEffect(ax));
    GZLDesignMatrixEffect e(s, xx);
    e.SetStart(1);
    std::vector<double> row(2, 0.0);
    EXPECT_TRUE(e.GetValues(MakeRecord({0, 0, -3, 0}), row));
    EXPECT_EQ(row[1], 9.0);
    // The square of 1e200 would be 1e400, beyond the largest double of about 1.8e308. The effect
    // then writes the missing value into its column and returns false, unlike the unseen category
    // above, which leaves the row alone.
    EXPECT_FALSE(e.GetValues(MakeRecord({0, 0, 1e200, 0}), row));
    EXPECT_TRUE(AkMV::IsMissing(row[1]));
    EXPECT_TRUE(AkMV::IsMissing(e.GetCovValue(MakeRecord({0, 0, AkMV::Missing(), 0}))));

    // With a factor and a covariate the column of the record's combination carries the covariate
    // itself, -2.5, in place of the indicator 1.
    GZLDesignMatrixEffect f(s, ax);
    Feed(f, {{1, 0, 1, 0}}, false);
    f.SortFactorTable();
    f.SetStart(0);
    std::vector<double> one(1, 0.0);
    EXPECT_TRUE(f.GetValues(MakeRecord({1, 0, -2.5, 0}), one));
    EXPECT_EQ(one[0], -2.5);
}

// Factor-by-covariate under transformation: each column's statistic is the covariate in its
// combination and 0 elsewhere, over all records, weighted by the frequency weight.
TEST(GZLDesignMatrixEffectTest, TransformedFactorByCovariateColumns) {
    GZLSettings s = MakeSettings(AkConst::DIST_NORMAL, true);
    ASSERT_TRUE(s.SetFrequencyWeightVar(4));
    s.SetTransformEffects(true);
    const AkModelEffect ax = Effect({0}, 1);
    ASSERT_TRUE(s.AddModelEffect(ax));
    GZLDesignMatrixEffect e(s, ax);
    // Combinations appear in the order 4, 1, 2 so that insertion and key order differ.
    const std::vector<std::vector<double>> rows = {
        {4, 0, 2.0, 0, 1}, {1, 0, 3.0, 0, 2}, {4, 0, -1.0, 0, 1}, {2, 0, 5.0, 0, 3}, {1, 0, 0.5, 0, 1}};
    Feed(e, rows, true);
    e.SortFactorTable();
    e.SetStart(1);
    // No record is fed to stats, so the centres and scales compared below come from what Feed
    // accumulated in the effect.
    const GZLDataStats stats({2}, -1, -1, 4, 3);
    std::vector<double> c, sc;
    e.GetTransformingValues4Effect(stats, c, sc);
    ASSERT_EQ(c.size(), 3u);
    // Hand computation: weights 1, 2, 1, 3, 1 (total 8); column values per record.
    const std::vector<double> w = {1, 2, 1, 3, 1};
    const std::vector<std::vector<double>> cols = {
        {0, 3.0, 0, 0, 0.5},   // combination 1
        {0, 0, 0, 5.0, 0},     // combination 2
        {2.0, 0, -1.0, 0, 0},  // combination 4
    };
    // Zeros count with their full weight. Combination 1 has the weighted sum 2 x 3 + 0.5 = 6.5
    // over the total weight 8, not over its own weight 3, so its mean is 0.8125. Its sum of
    // squares is 18.25 - 8 x 0.8125 squared = 12.96875, which is divided by 8 - 1 = 7.
    for (int j = 0; j < 3; ++j) {
        double sw = 0, sx = 0;
        for (int i = 0; i < 5; ++i) {
            sw += w[i];
            sx += w[i] * cols[j][i];
        }
        const double mean = sx / sw;
        double ss = 0;
        for (int i = 0; i < 5; ++i)
            ss += w[i] * (cols[j][i] - mean) * (cols[j][i] - mean);
        const double sd = std::sqrt(ss / (sw - 1));
        EXPECT_NEAR(c[j], mean, 1e-15) << j;
        EXPECT_NEAR(sc[j], sd, 1e-15) << j;
    }
    // A record of combination 2 (column 1 of the effect) writes all three columns.
    std::vector<double> row(4, 0.0);
    // A raw zero becomes -c/sc after the transformation, so the columns of the other combinations
    // must be written as well. Element 0 lies before the effect's start and stays 0.
    EXPECT_TRUE(e.GetTransformedValues(MakeRecord({2, 0, 4.0, 0, 1}), row));
    EXPECT_EQ(row[0], 0.0);
    EXPECT_DOUBLE_EQ(row[1], (0 - c[0]) / sc[0]);
    EXPECT_DOUBLE_EQ(row[2], (4.0 - c[1]) / sc[1]);
    EXPECT_DOUBLE_EQ(row[3], (0 - c[2]) / sc[2]);
    // An unseen combination writes nothing and is no failure.
    std::vector<double> other(4, 0.0);
    EXPECT_TRUE(e.GetTransformedValues(MakeRecord({3, 0, 4.0, 0, 1}), other));
    EXPECT_EQ(other, std::vector<double>(4, 0.0));
}

TEST(GZLDesignMatrixEffectTest, CentreAndScaleByModel) {
    // Where a centre can be absorbed and sd is above 0, the result is the mean and sd themselves.
    // Otherwise the centre is 0 and the scale is the root of mean squared plus sd squared: 4 and 3
    // give 5, 4 and 0 give 4. For mean 0 and sd 0 the scale falls back to 1, which keeps the
    // division defined.
    const struct {
        AkConst::DistType dist;
        bool intercept;
        double mean, sd, centre, scale;
    } cases[] = {
        {AkConst::DIST_NORMAL, true, 4, 3, 4, 3},
        {AkConst::DIST_NORMAL, false, 4, 3, 0, 5},
        {AkConst::DIST_POISSON, true, 4, 0, 0, 4},
        {AkConst::DIST_POISSON, true, 0, 0, 0, 1},
        {AkConst::DIST_NOMINAL_MULTINOMIAL, true, 4, 0, 0, 4},
        {AkConst::DIST_NOMINAL_MULTINOMIAL, true, 4, 3, 4, 3},
        // Without an intercept the nominal model has nothing to absorb a centre.
        {AkConst::DIST_NOMINAL_MULTINOMIAL, false, 4, 3, 0, 5},
        // The ordinal thresholds absorb it, with or without the intercept flag.
        {AkConst::DIST_ORDINAL_MULTINOMIAL, false, 4, 3, 4, 3},
        {AkConst::DIST_ORDINAL_MULTINOMIAL, true, 4, 0, 0, 4},
    };
    for (const auto& c : cases) {
        GZLSettings s = MakeSettings(c.dist, c.intercept);
        const AkModelEffect x = Effect({}, 1);
        ASSERT_TRUE(s.AddModelEffect(x));
        GZLDesignMatrixEffect e(s, x);
        // No case expects -1, so a value left unwritten by the call would show up as a failure.
        double centre = -1, scale = -1;
        e.GetTransformingVal4Var(c.mean, c.sd, true, centre, scale);
        EXPECT_EQ(centre, c.centre) << c.dist << " " << c.intercept;
        EXPECT_EQ(scale, c.scale) << c.dist << " " << c.intercept;
        // With the flag false the result is the identity, centre 0 and scale 1, whatever the
        // model, mean and sd.
        e.GetTransformingVal4Var(c.mean, c.sd, false, centre, scale);
        EXPECT_EQ(centre, 0.0);
        EXPECT_EQ(scale, 1.0);
    }
}

TEST(GZLDesignMatrixEffectTest, DoUpdateIsTheWeightedRunningUpdate) {
    DataStat s(0);
    for (auto [x, w] : std::vector<std::pair<double, double>>{{1, 1}, {2, 2}, {4, 1}})
        GZLDesignMatrixEffect::DoUpdateInteractionStat(s, x, w);
    // Weighted mean (1 + 4 + 4) / 4 = 2.25; sum of squares 1.5625 + 2 x 0.0625 + 3.0625 = 4.75.
    EXPECT_EQ(s.weightedCount, 4.0);
    EXPECT_EQ(s.unweightedCount, 3.0);
    EXPECT_DOUBLE_EQ(s.mean, 2.25);
    EXPECT_DOUBLE_EQ(s.sumOfSquares, 4.75);
    // The divisor 3 is the weighted count less one, 4 - 1. It equals the number of records here
    // only by coincidence.
    EXPECT_DOUBLE_EQ(s.stdDev, std::sqrt(4.75 / 3.0));
    EXPECT_EQ(s.minimum, 1.0);
    EXPECT_EQ(s.maximum, 4.0);
}

// Two million possible combinations: the effect finds its columns through a hash of the codes
// instead of a dense table; numbering and look-ups are the same.
TEST(GZLDesignMatrixEffectTest, ManyPossibleCombinations) {
    GZLSettings s;
    s.SetDependent(3);
    ASSERT_EQ(s.AddFactor(0, 2000), 1);
    ASSERT_EQ(s.AddFactor(1, 1000), 2);
    const AkModelEffect ab = Effect({0, 1}, 0);
    ASSERT_TRUE(s.AddModelEffect(ab));
    GZLDesignMatrixEffect e(s, ab);
    EXPECT_EQ(e.GetMaxFactorCombinations(), 2000000);
    // 4.6 rounds to 5, so the last record joins {1999, 5}, which occurs three times; three
    // distinct combinations remain.
    Feed(e, {{1999, 5, 0, 0}, {3, 999, 0, 0}, {1999, 5, 0, 0}, {3, 0, 0, 0}, {1999, 4.6, 0, 0}}, false);
    EXPECT_EQ(e.GetSize(), 3);
    e.SortFactorTable();
    e.SetStart(2);
    EXPECT_EQ(e.GetParameterOffset(MakeRecord({3, 0, 0, 0})), 0);
    EXPECT_EQ(e.GetParameterOffset(MakeRecord({3, 999, 0, 0})), 1);
    EXPECT_EQ(e.GetParameterOffset(MakeRecord({1999, 5, 0, 0})), 2);
    // Two different misses: 6 is a possible code of B but never occurred with 1999, while 2000
    // lies beyond the last code 1999 of the first factor.
    EXPECT_EQ(e.GetParameterOffset(MakeRecord({1999, 6, 0, 0})), -1);
    EXPECT_EQ(e.GetParameterOffset(MakeRecord({2000, 5, 0, 0})), -1);
    std::vector<double> row(5, 0.0);
    EXPECT_TRUE(e.GetValues(MakeRecord({3, 999, 0, 0}), row));
    // Start 2 plus offset 1 puts the indicator in element 3.
    EXPECT_EQ(row, (std::vector<double>{0, 0, 0, 1, 0}));
}

}  // namespace gzl_design_matrix_effect_test
