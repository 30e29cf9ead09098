// Series, transformations and forecast bands.
#include "TsTestSupport.h"

#include "statbase/dist/AkDistFun.h"
#include "tseval/TSData.h"

#include <cmath>

namespace series_test {

using namespace AkVelmoraScore_820;
using tstest::kNA;
using tstest::Series;

// Copies the series into a vector, so that one comparison covers the length and the missing places
// as well.
std::vector<double> Values(const TSDataSeries& s) {
    std::vector<double> v;
    for (unsigned long i = 0; i < s.Length(); ++i) v.push_back(s[i]);
    return v;
}

// Input and output are separate arrays here, so the input is still intact after the call. The
// season length m matters only for seasonal differences.
std::vector<double> Transformed(const TSTransformSpec& spec, const std::vector<double>& in, unsigned m) {
    std::vector<double> out(in.size());
    spec.Transform(in.data(), out.data(), in.size(), m);
    return out;
}

TEST(TSSpan, RestrictTable) {
    // The result is the overlap of the two windows with the horizon of self. In the first row
    // times 2 to 6 and 4 to 13 share 4 to 6, so start 4 and length 3; the horizon of other is
    // never taken over.
    struct Case { TSSpan self, other; unsigned long start, length, horizon; };
    const Case cases[] = {
        {{2, 5, 7}, {4, 10, 0}, 4, 3, 7},
        {{2, 0, 1}, {4, 10, 0}, 2, 0, 1},   // an empty window stays
        {{2, 5, 7}, {4, 0, 0}, 0, 0, 7},    // an empty other empties it
        {{2, 3, 0}, {5, 4, 0}, 0, 0, 0},    // disjoint
        {{0, 10, 2}, {3, 2, 9}, 3, 2, 2},
    };
    for (const Case& c : cases) {
        TSSpan s = c.self;
        s.Restrict(c.other);
        EXPECT_EQ(c.start, s.start);
        EXPECT_EQ(c.length, s.length);
        EXPECT_EQ(c.horizon, s.horizon);
    }
}

TEST(TSDataSeries, ResizeRefillsWithMissing) {
    TSDataSeries s = Series({1, 2, 3});
    // Changing the length does not keep the old values: even the first three places are missing
    // afterwards. Values that are still needed have to be copied first.
    s.SetLength(5);
    for (double v : Values(s)) EXPECT_EQ(kNA, v);
    // The series covers the time before the window, the window and the horizon: 2 + 3 + 4 = 9.
    TSDataSeries t(TSSpan(2, 3, 4), true);
    EXPECT_EQ(9u, t.Length());
    s = Series({7, 8});
    EXPECT_EQ(2u, s.Length());
    EXPECT_EQ(8.0, s[1]);
    // Assigning a number sets the values and leaves the length at 2, as the null pointer for index
    // 2 and the valid address for index 1 show.
    s = 4.0;
    EXPECT_EQ(4.0, s[0]);
    EXPECT_EQ(nullptr, s.PointerToArray(2));
    EXPECT_EQ(&s[1], s.PointerToArray(1));
}

TEST(TSDataSeries, CountsMasksAndSubseries) {
    TSDataSeries s = Series({1, kNA, 3, kNA, 5});
    EXPECT_EQ(3u, s.NonMissingCount(TSSpan(0, 5, 0)));
    std::valarray<bool> mask;
    // Despite its name, the mask is true where a value is present: index 1 is missing and gives
    // false, index 3 - 1 = 2 holds a 3 and gives true. Mask positions count from the start of the
    // span.
    EXPECT_EQ(1u, s.MissingMask(TSSpan(1, 2, 0), mask));
    ASSERT_EQ(2u, mask.size());
    EXPECT_FALSE(mask[0]);
    EXPECT_TRUE(mask[1]);
    // The span reaches to index 12, and the part beyond the end of the series is ignored; the
    // series does not grow.
    s.SetSubseries(TSSpan(3, 10, 0), 9.0);
    EXPECT_EQ((std::vector<double>{1, kNA, 3, 9, 9}), Values(s));
    TSDataSeries other = Series({0, 0});
    // Values are copied between equal indexes. The span asks for 1 to 4 but other ends at index 1,
    // so only that one value changes.
    s.CopySubseries(other, TSSpan(1, 4, 0));
    EXPECT_EQ((std::vector<double>{1, 0, 3, 9, 9}), Values(s));
    // Only start plus length has to fit: 2 + 3 = 5 does, whatever the horizon, and 2 + 4 = 6 does
    // not.
    EXPECT_TRUE(s.HasSpan(TSSpan(2, 3, 9)));
    EXPECT_FALSE(s.HasSpan(TSSpan(2, 4, 0)));
}

TEST(TSDataSeries, SlopeUsesTheIndexAsAbscissa) {
    // The odd start value shows later whether a failed call has written to the slope.
    double slope = -7.0;
    // A default span stands for the whole series here.
    EXPECT_TRUE(Series({1, 3, 5}).Slope(slope, TSSpan()));
    EXPECT_DOUBLE_EQ(2.0, slope);
    // Indexes 1 and 4 of the series, not positions 0 and 1 of the present values.
    EXPECT_TRUE(Series({kNA, 2, kNA, kNA, 8}).Slope(slope, TSSpan(1, 4, 0)));
    // The points are (1, 2) and (4, 8), so the slope is 6 / 3 = 2. Counting only the present
    // values would give 6.
    EXPECT_DOUBLE_EQ(2.0, slope);
    slope = -7.0;
    // One present value fixes no line: the call returns false and leaves the slope as it was.
    EXPECT_FALSE(Series({kNA, 2, kNA}).Slope(slope, TSSpan()));
    EXPECT_EQ(-7.0, slope);
}

// The tolerance is relative to the size of the values. A spread of about 1.8e-15 around 1 still
// counts as constant and 4e-15 does not, while next to 0 even 1e-20 is a difference. Missing
// values are skipped, so a series with nothing else is constant.
TEST(TSDataSeries, IsConstantTable) {
    struct Case { std::vector<double> v; bool constant; };
    const Case cases[] = {
        {{5, 5, kNA}, true},
        {{kNA, kNA}, true},
        {{-1, 1}, false},
        {{0, 1e-20}, false},
        {{-1e-20, 0}, false},
        {{1, 1 + 1.7763568394002505e-15}, true},
        {{1, 1 + 4e-15}, false},
        {{-3, -3 * (1 + 1e-15)}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.constant, Series(c.v).IsConstant(TSSpan())) << c.v[0];
}

TEST(TSDataSeries, InnerProductWalksBackwardsForNegativeCounts) {
    TSDataSeries s = Series({1, 2, 3, 4});
    std::valarray<double> v = {10, 100, 1000};
    EXPECT_EQ(0.0, s.InnerProduct(1, v, 0, 0));
    EXPECT_EQ(2 * 10 + 3 * 100 + 4 * 1000.0, s.InnerProduct(1, v, 0, 3));
    // A negative count walks the series backwards from index 3 while the vector still runs
    // forwards from 1: 4 * 100 + 3 * 1000 = 3400.
    EXPECT_EQ(4 * 100 + 3 * 1000.0, s.InnerProduct(3, v, 1, -2));
}

TEST(TSTransformSpec, TransformTable) {
    const double e = std::exp(1.0);
    // The function comes first, then the ordinary differences, then the seasonal ones. In the row
    // with both, 1, 2, 4, 7, 11 becomes 1, 2, 3, 4 after one missing place, and lag 2 then gives 3
    // - 1 and 4 - 2. Each difference makes as many leading places missing as its lag, here 1 + 2 =
    // 3.
    struct Case { TSTransformSpec spec; unsigned m; std::vector<double> in, out; };
    const Case cases[] = {
        {{TSTransformSpec::kLog, 0, 0}, 1, {1, 0, kNA, e}, {0, kNA, kNA, 1}},
        {{TSTransformSpec::kSquareRoot, 0, 0}, 1, {4, 0, -1}, {2, 0, kNA}},
        {{TSTransformSpec::kNone, 1, 0}, 1, {1, 4, 9, 16}, {kNA, 3, 5, 7}},
        {{TSTransformSpec::kNone, 2, 0}, 1, {1, 4, 9, 16}, {kNA, kNA, 2, 2}},
        {{TSTransformSpec::kNone, 1, 1}, 2, {1, 2, 4, 7, 11}, {kNA, kNA, kNA, 2, 2}},
        {{TSTransformSpec::kNone, 0, 1}, 1, {1, 2, 4}, {1, 2, 4}},  // no season length, no seasonal step
        {{TSTransformSpec::kNone, 5, 0}, 1, {1, 2}, {kNA, kNA}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = Transformed(c.spec, c.in, c.m);
        ASSERT_EQ(c.out.size(), got.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(c.out[i], got[i], 1e-15) << i;
    }
}

TEST(TSTransformSpec, DifferenceInPlaceWithLagBeyondTheData) {
    double x[2] = {1, 2};
    // With a lag of at least the length no value has a predecessor, so the whole array becomes
    // missing.
    DifferenceInPlace(x, 2, 3);
    EXPECT_EQ(kNA, x[0]);
    EXPECT_EQ(kNA, x[1]);
    double y[4] = {1, kNA, 4, 8};
    DifferenceInPlace(y, 4, 1);
    EXPECT_EQ(kNA, y[0]);
    EXPECT_EQ(kNA, y[1]);
    EXPECT_EQ(kNA, y[2]);
    // This is 8 - 4 with the original 4, although y[2] itself ends up missing. Working in place
    // therefore has to run from the end to the start: the other way round, y[2] would be
    // overwritten before y[3] needs it.
    EXPECT_EQ(4.0, y[3]);
}

TEST(TSTransformSpec, BackTransformLimits) {
    const TSTransformSpec log(TSTransformSpec::kLog, 0, 0);
    const TSTransformSpec root(TSTransformSpec::kSquareRoot, 0, 0);
    // This argument is the logarithm of the largest double. There the result is the missing value
    // rather than infinity, and the root has the same kind of limit at the square root of the
    // largest double.
    EXPECT_EQ(kNA, log.FuncBackTransform(709.782712893384));
    EXPECT_DOUBLE_EQ(std::exp(709.78), log.FuncBackTransform(709.78));
    EXPECT_EQ(kNA, root.FuncBackTransform(1.3407807929942596e154));
    // Squaring loses the sign, which matters for the lower limits of a square root band.
    EXPECT_EQ(9.0, root.FuncBackTransform(-3.0));
    EXPECT_EQ(kNA, log.FuncTransform(0.0));
    EXPECT_EQ(kNA, root.FuncBackTransform(kNA));
    EXPECT_EQ(-2.5, TSTransformSpec().FuncBackTransform(-2.5));
}

TEST(TSTransformSpec, GaussBackTransform) {
    const double mean[3] = {1.0, kNA, 709.0};
    const double var[3] = {0.5, 1.0, 2.0};
    double out[3];
    // These are means on the original scale, not plain back-transforms. For the logarithm this is
    // exp(mean + variance / 2), so exp(1.25) in the first place; in the last, exp(710) would
    // overflow and becomes missing.
    EXPECT_FALSE(TSTransformSpec(TSTransformSpec::kLog, 0, 0).GaussBackTransform(mean, var, out, 3));
    EXPECT_DOUBLE_EQ(std::exp(1.25), out[0]);
    EXPECT_EQ(kNA, out[1]);
    EXPECT_EQ(kNA, out[2]);
    EXPECT_TRUE(TSTransformSpec(TSTransformSpec::kSquareRoot, 0, 0).GaussBackTransform(mean, var, out, 1));
    // The mean of a squared normal value is mean squared plus variance, 1 + 0.5.
    EXPECT_DOUBLE_EQ(1.5, out[0]);
}

TEST(TSTransformSpec, CheckValuesTable) {
    // The result is the sign of the smallest present value. The first list holds a zero as well as
    // a negative value and must still give -1.
    const std::vector<double> neg = {1, kNA, -1, 0}, zero = {1, 0, kNA}, pos = {kNA, 2};
    EXPECT_EQ(-1, TSTransformSpec::CheckValues(neg.data(), neg.size()));
    EXPECT_EQ(0, TSTransformSpec::CheckValues(zero.data(), zero.size()));
    EXPECT_EQ(1, TSTransformSpec::CheckValues(pos.data(), pos.size()));
}

TEST(TSForecastBand, LevelsAndQuantiles) {
    const std::valarray<double> f = {10.0, 20.0, kNA};
    const std::valarray<double> se = {1.0, 2.0, 1.0};
    const double z = ReVero_820::AkDistFun::IdfNorm(0.975, 0, 1);
    std::valarray<double> up, lo;
    TSForecastBand normal(TSSpan(0, 3, 0), TSTransformSpec(), 0, f, se);
    // Levels outside the open interval from 0 to 1 are replaced by 0.95, so each pass expects the
    // same limits. A missing forecast gives missing limits even though its standard error is
    // known.
    for (double level : {0.95, 1.5, 0.0, -2.0}) {
        normal.GetConfidenceLimits(level, up, lo);
        EXPECT_DOUBLE_EQ(20.0 + 2.0 * z, up[1]) << level;
        EXPECT_DOUBLE_EQ(20.0 - 2.0 * z, lo[1]) << level;
        EXPECT_EQ(kNA, up[2]);
        EXPECT_EQ(kNA, lo[2]);
    }
    // A two-sided level of 0.8 leaves 0.1 in each tail, hence the 0.9 quantile.
    normal.GetConfidenceLimits(0.8, up, lo);
    EXPECT_NEAR(10.0 + 1.2815515655446008, up[0], 1e-13);  // qnorm(0.9)
    // Ten degrees of freedom switch from the normal to the t quantile. The level 1.5 falls back to
    // 0.95 here as well.
    TSForecastBand t10(TSSpan(0, 3, 0), TSTransformSpec(), 10, f, se);
    t10.GetConfidenceLimits(1.5, up, lo);
    EXPECT_NEAR(10.0 - 2.2281388519862739, lo[0], 1e-12);  // qt(0.975, 10)
    std::valarray<double> pred;
    normal.GetForecasts(pred);
    EXPECT_EQ(20.0, pred[1]);
    EXPECT_EQ(kNA, pred[2]);
}

TEST(TSForecastBand, SquareRootBand) {
    const double z = ReVero_820::AkDistFun::IdfNorm(0.975, 0, 1);
    TSForecastBand band(TSSpan(0, 2, 0), TSTransformSpec(TSTransformSpec::kSquareRoot, 0, 0), 0,
                        std::valarray<double>{3.0, 1.0}, std::valarray<double>{1.0, 2.0});
    std::valarray<double> pred, up, lo;
    band.GetForecasts(pred);
    band.GetConfidenceLimits(0.95, up, lo);
    // The prediction is the mean 3 * 3 + 1 * 1 = 10, while the limits are the squared limits of
    // the root scale. It is therefore not the middle of the band.
    EXPECT_DOUBLE_EQ(10.0, pred[0]);
    EXPECT_DOUBLE_EQ((3 + z) * (3 + z), up[0]);
    EXPECT_DOUBLE_EQ((3 - z) * (3 - z), lo[0]);
    // 1 - 2z < 0: squaring would give 8.5 above the prediction 5; the lower limit is 0.
    EXPECT_DOUBLE_EQ(5.0, pred[1]);
    EXPECT_EQ(0.0, lo[1]);
    EXPECT_DOUBLE_EQ((1 + 2 * z) * (1 + 2 * z), up[1]);
}

TEST(TSForecastBand, LogBandAndCopies) {
    const double z = ReVero_820::AkDistFun::IdfNorm(0.975, 0, 1);
    TSForecastBand band(TSSpan(5, 1, 0), TSTransformSpec(TSTransformSpec::kLog, 0, 0), 0,
                        std::valarray<double>{2.0}, std::valarray<double>{0.5});
    // The checks run on the copy, so it has to carry the span, transformation, forecasts and
    // errors of the original.
    TSForecastBand copy(band);
    std::valarray<double> pred, up, lo;
    copy.GetForecasts(pred);
    copy.GetConfidenceLimits(0.95, up, lo);
    // The prediction adds half the variance, 0.5 * 0.5 / 2 = 0.125. The limits below are plain
    // exponentials without that term.
    EXPECT_DOUBLE_EQ(std::exp(2.125), pred[0]);
    EXPECT_DOUBLE_EQ(std::exp(2 + 0.5 * z), up[0]);
    EXPECT_DOUBLE_EQ(std::exp(2 - 0.5 * z), lo[0]);
    EXPECT_EQ(5u, copy.GetSpan().start);
}

}  // namespace series_test
