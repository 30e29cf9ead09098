/*
 * Checks how raw records become design matrix rows, first through the response, weight and offset
 * strategies alone and then through GZLDesignMatrix. The strategies are created from a
 * GZLSettings, vet a record, and write their values into a shared GZLDesignMatrixRow. For
 * single-variable binomial and multinomial responses, InputData groups the records into patterns.
 * The tests then call SetMultiPassData and NewPass, and read the grouped rows with NextForDP until
 * it returns null. One further test takes the pattern hash by itself. Expected values are small
 * enough to be recomputed by hand from the records.
 */
#include "genlinfit/GZLBIStrategy.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/IGZLDPStrategy.h"

#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace gzl_strategy_test {

using AkCommon_820::AkMV;
using AkCommon_820::Record;
using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLDesignMatrixRow;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::IGZLDPStrategy;
using GZLM_NAMESPACE_800::IGZLFWStrategy;
using GZLM_NAMESPACE_800::IGZLOFStrategy;
using GZLM_NAMESPACE_800::IGZLOWStrategy;
using ReVero_820::AkModelEffect;

// The missing-value code and a plain NaN are kept apart so that the strategies are tested against
// both.
const double kMiss = AkMV::Missing();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A braced argument lists the fields themselves: {10} makes one field holding 10, not ten fields,
// and {} makes a record with no fields. The tests rely on both.
Record MakeRecord(const std::vector<double>& values) {
    Record r(static_cast<int>(values.size()));
    for (int i = 0; i < r.Size(); ++i)
        r[i] = values[i];
    return r;
}

// The distribution and the response form held in the settings decide which values are acceptable,
// so the same record can pass one strategy and fail another: -1 fails for Poisson and passes for
// normal.
TEST(GZLStrategyTest, ResponseForms) {
    GZLSettings poisson;
    poisson.SetDependent(0);
    poisson.SetDistType(AkConst::DIST_POISSON);
    std::unique_ptr<IGZLDPStrategy> p(IGZLDPStrategy::CreateDPStrategy(poisson));
    EXPECT_FALSE(p->HasValidValues(MakeRecord({-1})));
    EXPECT_TRUE(p->HasValidValues(MakeRecord({0})));
    EXPECT_FALSE(p->HasValidValues(MakeRecord({kNaN})));
    GZLSettings normal;
    normal.SetDependent(0);
    normal.SetDistType(AkConst::DIST_NORMAL);
    std::unique_ptr<IGZLDPStrategy> n(IGZLDPStrategy::CreateDPStrategy(normal));
    EXPECT_TRUE(n->HasValidValues(MakeRecord({-1})));
    EXPECT_FALSE(n->HasValidValues(MakeRecord({kMiss})));
    // The dependent variable is field 0, which an empty record does not have; the strategy has to
    // reject it rather than read past the end.
    EXPECT_FALSE(n->HasValidValues(MakeRecord({})));

    GZLSettings et;
    ASSERT_TRUE(et.SetEventsTrials(0, 1));
    std::unique_ptr<IGZLDPStrategy> e(IGZLDPStrategy::CreateDPStrategy(et));
    // Four ways to fail: 3 events in 2 trials, no trials at all, a negative event count, and an
    // unusable trial count beside a good event count.
    EXPECT_FALSE(e->HasValidValues(MakeRecord({3, 2})));
    EXPECT_FALSE(e->HasValidValues(MakeRecord({0, 0})));
    EXPECT_FALSE(e->HasValidValues(MakeRecord({-1, 2})));
    EXPECT_FALSE(e->HasValidValues(MakeRecord({1, kNaN})));
    ASSERT_TRUE(e->HasValidValues(MakeRecord({2, 4})));
    GZLDesignMatrixRow row;
    // GetValues turns the pair into a proportion, 2 / 4 = 0.5, and keeps both counts in the row as
    // well.
    e->GetValues(MakeRecord({2, 4}), row);
    EXPECT_EQ(row.dependent, 0.5);
    EXPECT_EQ(row.events, 2.0);
    EXPECT_EQ(row.trials, 4.0);

    GZLSettings ec;
    ASSERT_TRUE(ec.SetEventsConstTrials(0, 10.0));
    std::unique_ptr<IGZLDPStrategy> c(IGZLDPStrategy::CreateDPStrategy(ec));
    // Events equal to the constant number of trials are the upper limit and pass, giving 10 / 10 =
    // 1; 10.5 lies above the limit and fails.
    ASSERT_TRUE(c->HasValidValues(MakeRecord({10})));
    c->GetValues(MakeRecord({10}), row);
    EXPECT_EQ(row.dependent, 1.0);
    EXPECT_EQ(row.trials, 10.0);
    EXPECT_FALSE(c->HasValidValues(MakeRecord({10.5})));

    // Settings with no response yield a null strategy, so a caller has to test the pointer before
    // using it.
    GZLSettings none;
    EXPECT_EQ(IGZLDPStrategy::CreateDPStrategy(none), nullptr);
}

TEST(GZLStrategyTest, WeightsAndOffset) {
    GZLSettings s;
    s.SetDependent(0);
    // This strategy is created while the settings have no weight variable; those below are created
    // after the variables are set, because the factory chooses by what the settings hold at the
    // call.
    std::unique_ptr<IGZLFWStrategy> noWeight(IGZLFWStrategy::CreateFWStrategy(s));
    GZLDesignMatrixRow row;
    EXPECT_TRUE(noWeight->HasValidValue(MakeRecord({1})));
    noWeight->GetValue(MakeRecord({1}), row);
    EXPECT_EQ(row.frequencyWeight, 1.0);
    ASSERT_TRUE(s.SetFrequencyWeightVar(1));
    ASSERT_TRUE(s.SetRegrWeightVar(2));
    ASSERT_TRUE(s.SetOffset(3));
    std::unique_ptr<IGZLFWStrategy> fw(IGZLFWStrategy::CreateFWStrategy(s));
    std::unique_ptr<IGZLOWStrategy> ow(IGZLOWStrategy::CreateOWStrategy(s));
    std::unique_ptr<IGZLOFStrategy> of(IGZLOFStrategy::CreateOFStrategy(s));
    // The bad value goes into one weight's field while the other weight stays 1, so a rejection
    // can come only from the field under test. Zero counts as invalid for both weights.
    for (double bad : {0.0, -1.0, kMiss, kNaN}) {
        EXPECT_FALSE(fw->HasValidValue(MakeRecord({1, bad, 1, 0}))) << bad;
        EXPECT_FALSE(ow->HasValidValue(MakeRecord({1, 1, bad, 0}))) << bad;
    }
    EXPECT_FALSE(of->HasValidValue(MakeRecord({1, 1, 1, kNaN})));
    // These values are exact in binary, so they can be compared with EXPECT_EQ. The offset, unlike
    // the weights, may be negative.
    const Record r = MakeRecord({1, 2.5, 0.5, -0.25});
    fw->GetValue(r, row);
    ow->GetValue(r, row);
    of->GetValue(r, row);
    EXPECT_EQ(row.frequencyWeight, 2.5);
    EXPECT_EQ(row.omegaWeight, 0.5);
    EXPECT_EQ(row.offset, -0.25);

    GZLSettings constant;
    ASSERT_TRUE(constant.SetOffsetValue(1.5));
    std::unique_ptr<IGZLOFStrategy> value(IGZLOFStrategy::CreateOFStrategy(constant));
    // A constant offset reads no field, so an empty record is enough; 1.5 must replace the -0.25
    // left in the row by the previous strategy.
    value->GetValue(MakeRecord({}), row);
    EXPECT_EQ(row.offset, 1.5);
}

// Records [x, y, events, trials, scale weight]; covariate x.
GZLSettings Binomial(bool single) {
    GZLSettings s;
    // The response is either field 1 as a 0/1 category or the events and trials in fields 2 and 3;
    // the tests below depend on this choice for whether records are grouped.
    if (single)
        EXPECT_TRUE(s.SetDependent(1));
    else
        EXPECT_TRUE(s.SetEventsTrials(2, 3));
    EXPECT_EQ(s.AddCovariate(0), 1);
    // The effect is given the address of this list, and the settings are returned to the caller,
    // so the list is static to outlive this function.
    static const std::vector<int> vars = {0};
    AkModelEffect x(0, 1, &vars);
    x.AddCovariate(0);
    EXPECT_TRUE(s.AddModelEffect(x));
    EXPECT_TRUE(s.SetRegrWeightVar(4));
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetInterceptUse(true);
    return s;
}

// With events and trials in the record, the scale weight 0.5 is multiplied by the 20 trials to
// give 10, and the response is 5 / 20 = 0.25. Records in this form are not grouped, hence the zero
// rows for NextForDP.
TEST(GZLStrategyTest, BinomialEventsFormScalesTheWeightByTrials) {
    const GZLSettings s = Binomial(false);
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource src({{1, 0, 5, 20, 0.5}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    GZLDesignMatrixRow row;
    ASSERT_TRUE(dm.NewRow(MakeRecord({1, 0, 5, 20, 0.5}), row, false).IsOK());
    EXPECT_EQ(row.omegaWeight, 10.0);
    EXPECT_EQ(row.dependent, 0.25);
    EXPECT_EQ(dm.GetNumOfRowsForDP(), 0);
}

// The response is taken to the nearest integer before it is checked against 0 and 1: 0.4 becomes 0
// and 1.2 becomes 1, while 1.6 becomes 2 and -0.6 becomes -1, which are no binomial categories.
TEST(GZLStrategyTest, BinomialCategoryCheck) {
    const GZLSettings s = Binomial(true);
    GZLDesignMatrix dm(s);
    for (double y : {0.0, 1.0, 0.4, 1.2})
        EXPECT_TRUE(dm.CheckRecord(MakeRecord({1, y, 0, 0, 1}), false).IsOK()) << y;
    for (double y : {1.6, 2.0, -0.6, kNaN})
        EXPECT_FALSE(dm.CheckRecord(MakeRecord({1, y, 0, 0, 1}), false).IsOK()) << y;
}

// Patterns A, B, A, C with events 1, 0, 0, 1: three rows A, B, C.
TEST(GZLStrategyTest, BinomialPatternsInOrderOfFirstOccurrence) {
    const GZLSettings s = Binomial(true);
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource src({{10, 1, 0, 0, 1}, {20, 0, 0, 0, 1}, {10, 0, 0, 0, 1}, {30, 1, 0, 0, 1}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    ASSERT_EQ(dm.GetNumOfRowsForDP(), 3);
    dm.SetMultiPassData(src);
    // Without NewPass the position has not been reset, but the source is exhausted: nothing.
    EXPECT_EQ(dm.NextForDP(), nullptr);
    ASSERT_TRUE(dm.NewPass());
    // Columns are covariate, events, trials and their ratio. Covariate 10 occurs twice, once with
    // y = 1 and once with y = 0, hence 1 event in 2 trials and 0.5.
    const double expected[3][4] = {{10, 1, 2, 0.5}, {20, 0, 1, 0}, {30, 1, 1, 1}};
    for (const auto& e : expected) {
        const GZLDesignMatrixRow* row = dm.NextForDP();
        ASSERT_NE(row, nullptr);
        // The leading 1 is the intercept column, ahead of the covariate value.
        EXPECT_EQ(row->effectValues, (std::vector<double>{1, e[0]}));
        EXPECT_EQ(row->events, e[1]);
        EXPECT_EQ(row->trials, e[2]);
        EXPECT_EQ(row->dependent, e[3]);
    }
    EXPECT_EQ(dm.NextForDP(), nullptr);
}

// Records that differ only in their offset are different subpopulations, each keeping its
// own offset.
TEST(GZLStrategyTest, OffsetIsPartOfThePattern) {
    GZLSettings s = Binomial(true);
    ASSERT_TRUE(s.SetOffset(5));
    GZLDesignMatrix dm(s);
    // The covariate is 10 throughout, so the offset in field 5 alone splits the records: offset 0
    // collects the first and third (2 events in 2 trials), offset 1 the second (0 in 1).
    aktest::VectorRecordSource src({{10, 1, 0, 0, 1, 0.0}, {10, 0, 0, 0, 1, 1.0}, {10, 1, 0, 0, 1, 0.0}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    ASSERT_EQ(dm.GetNumOfRowsForDP(), 2);
    dm.SetMultiPassData(src);
    ASSERT_TRUE(dm.NewPass());
    const GZLDesignMatrixRow* row = dm.NextForDP();
    EXPECT_EQ(row->offset, 0.0);
    EXPECT_EQ(row->events, 2.0);
    EXPECT_EQ(row->trials, 2.0);
    row = dm.NextForDP();
    EXPECT_EQ(row->offset, 1.0);
    EXPECT_EQ(row->events, 0.0);
    EXPECT_EQ(row->trials, 1.0);

    // Without predictors but with an offset variable, the offset still separates records.
    GZLSettings offsetOnly;
    ASSERT_TRUE(offsetOnly.SetDependent(1));
    ASSERT_TRUE(offsetOnly.SetOffset(5));
    offsetOnly.SetDistType(AkConst::DIST_BINOMIAL);
    offsetOnly.SetInterceptUse(true);
    GZLDesignMatrix dm2(offsetOnly);
    // The source has already been read by the first matrix and must be rewound before another one
    // can take its input from the start.
    ASSERT_EQ(src.NewPass(), 0);
    ASSERT_TRUE(dm2.InputData(src).IsOK());
    EXPECT_EQ(dm2.GetNumOfRowsForDP(), 2);
}

// The pattern hash of the first pass: equal patterns (a negative zero equal to zero) hash
// alike; patterns that differ in one component, in the order of two components in the same or
// in different lanes of the hash, or by the smallest step, hash apart.
TEST(GZLStrategyTest, PatternHashSeparatesNearPatterns) {
    GZLSettings s;
    ASSERT_TRUE(s.SetDependent(0));
    s.SetDistType(AkConst::DIST_BINOMIAL);
    for (int v = 1; v <= 9; ++v)
        s.AddCovariate(v);
    // The covariates are taken by value because a dummy response is put in front of them: field 0
    // is the dependent variable and the covariates start at field 1.
    const auto hash = [&s](std::vector<double> covariates) {
        GZLM_NAMESPACE_800::GZLPatternKey key(s);
        covariates.insert(covariates.begin(), 1.0);
        key.Load(MakeRecord(covariates));
        return key.Hash();
    };
    // The values differ from one another, so every swap below really changes the pattern; the zero
    // at index 6 is there for the signed-zero case.
    const std::vector<double> base = {0.5, -1.25, 3.0, 7.0, 1e-300, 2.0, 0.0, 42.0, -3.5};
    std::vector<double> negativeZero = base;
    negativeZero[6] = -0.0;
    EXPECT_EQ(hash(base), hash(base));
    EXPECT_EQ(hash(base), hash(negativeZero));
    std::vector<std::vector<double>> near;
    for (std::size_t i = 0; i < base.size(); ++i) {
        std::vector<double> changed = base;
        // The next representable double towards 1e9 changes a component by the least possible
        // amount; for the 0.0 entry that is the smallest subnormal number.
        changed[i] = std::nextafter(base[i], 1e9);
        near.push_back(changed);
    }
    for (const auto& [i, j] : std::vector<std::pair<int, int>>{{0, 1}, {0, 4}, {3, 7}, {1, 8}, {4, 8}}) {
        std::vector<double> swapped = base;
        std::swap(swapped[static_cast<std::size_t>(i)], swapped[static_cast<std::size_t>(j)]);
        near.push_back(swapped);
    }
    near.push_back(std::vector<double>(9, 0.0));
    near.push_back(std::vector<double>(9, 1.0));
    // Comparing the variants with one another as well as with the base catches two different
    // changes that end in the same hash.
    for (std::size_t k = 0; k < near.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(hash(near[k]), hash(base));
        for (std::size_t m = k + 1; m < near.size(); ++m)
            EXPECT_NE(hash(near[k]), hash(near[m])) << m;
    }
}

// J = 3, one pattern seen with categories 0, 2, 2 and weights 1, 2, 1: counts (1, 0, 3), total 4.
TEST(GZLStrategyTest, MultinomialCountsAndNullModel) {
    GZLSettings s;
    ASSERT_TRUE(s.SetDependent(1));
    EXPECT_EQ(s.AddCovariate(0), 1);
    ASSERT_TRUE(s.SetFrequencyWeightVar(2));
    s.SetDistType(AkConst::DIST_ORDINAL_MULTINOMIAL);
    s.SetDependentSize(3);
    GZLDesignMatrix dm(s);
    // Fields are covariate, category and frequency weight. The weights, not the number of records,
    // are summed: covariate 5 has weight 1 in category 0 and 2 + 1 in category 2.
    aktest::VectorRecordSource src({{5, 0, 1}, {5, 2, 2}, {6, 1, 1}, {5, 1.6, 1}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    ASSERT_EQ(dm.GetNumOfRowsForDP(), 2);
    dm.SetMultiPassData(src);
    ASSERT_TRUE(dm.NewPass());
    const GZLDesignMatrixRow* row = dm.NextForDP();
    ASSERT_NE(row, nullptr);
    // 1.6 is category 2, counted as such.
    EXPECT_EQ(row->categoryCounts, (std::vector<double>{1, 0, 3}));
    EXPECT_EQ(row->trials, 4.0);
    row = dm.NextForDP();
    EXPECT_EQ(row->categoryCounts, (std::vector<double>{0, 1, 0}));

    // With no predictors all records share one pattern, the intercept alone, so the counts run
    // over both covariate values: 1, 1 and 2 + 1 = 3, total 5.
    GZLSettings null;
    ASSERT_TRUE(null.SetDependent(1));
    null.SetDistType(AkConst::DIST_NOMINAL_MULTINOMIAL);
    null.SetDependentSize(3);
    null.SetInterceptUse(true);
    ASSERT_TRUE(null.SetFrequencyWeightVar(2));
    GZLDesignMatrix nm(null);
    ASSERT_EQ(src.NewPass(), 0);
    ASSERT_TRUE(nm.InputData(src).IsOK());
    ASSERT_EQ(nm.GetNumOfRowsForDP(), 1);
    nm.SetMultiPassData(src);
    ASSERT_TRUE(nm.NewPass());
    row = nm.NextForDP();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->effectValues, (std::vector<double>{1.0}));
    EXPECT_EQ(row->categoryCounts, (std::vector<double>{1, 1, 3}));
    EXPECT_EQ(row->trials, 5.0);
    EXPECT_EQ(nm.NextForDP(), nullptr);
}

// The single intercept row sums the frequency weights: events 2 + 1 = 3, trials 2 + 1 + 1 = 4,
// ratio 0.75.
TEST(GZLStrategyTest, BinomialNullModel) {
    GZLSettings s;
    ASSERT_TRUE(s.SetDependent(0));
    ASSERT_TRUE(s.SetFrequencyWeightVar(1));
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetInterceptUse(true);
    GZLDesignMatrix dm(s);
    aktest::VectorRecordSource src({{1, 2}, {0, 1}, {1, 1}});
    ASSERT_TRUE(dm.InputData(src).IsOK());
    dm.SetMultiPassData(src);
    ASSERT_TRUE(dm.NewPass());
    const GZLDesignMatrixRow* row = dm.NextForDP();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->events, 3.0);
    EXPECT_EQ(row->trials, 4.0);
    EXPECT_EQ(row->dependent, 0.75);
    // The weights are already contained in the events and trials, so the row's own weight is 1;
    // carrying them here too would count them twice.
    EXPECT_EQ(row->frequencyWeight, 1.0);
    EXPECT_EQ(dm.NextForDP(), nullptr);
    // A pass that has run to its end can be restarted, and the grouped row is delivered again
    // without another InputData.
    ASSERT_TRUE(dm.NewPass());
    EXPECT_NE(dm.NextForDP(), nullptr);
}

}  // namespace gzl_strategy_test
