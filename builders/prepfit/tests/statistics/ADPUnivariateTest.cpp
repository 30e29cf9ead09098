// Univariate statistics: counts, moments, median, mode and histograms of the fixture against R
// (mean, sd, e1071 skewness type 2, quantile type 1, table, findInterval; weighted forms written
// out in tools/refgen/prepfit_statistics.R), and the edge cases of counting and binning.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPUnivariate.h"

#include "ADPStatisticsFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace adp_univariate_test {

using namespace ADPStatistic_8_0_0;
using adptest::Near;
using aktest::RawInteger;
using aktest::RawMissing;
using aktest::RawReal;
using aktest::RawText;
namespace Status = AkADP_8_0_0::ADPStatus;

// Feeds a fixed set of records to the univariate statistics and compares the results with numbers
// computed in R, once with unit weights and once with the weight field. Golden values are looked
// up by keys built from scheme, field and quantity, such as "wt.x1.mean". A statistic first takes
// its records one by one and is then collected; a histogram also needs a univariate statistic with
// the range before its first record. The later tests use small hand-made records to pin down ties,
// counting limits, errors that persist, copies and bin edges.
constexpr double kTol = 1e-12;

// One numeric field and how to treat it. The flag nominal matters only when continuous is false,
// because the continuous class takes no such argument.
struct NumericCase {
    const char* name;
    int index;
    bool continuous;
    bool nominal;
};

// "ord" has both flags false, so it is the one field checked for moments and for the mode; "nom"
// is only counted, and the continuous fields are checked for W in place of the mode.
const NumericCase kNumericCases[] = {
    {"nom", adptest::kNom, false, true},
    {"ord", adptest::kOrd, false, false},
    {"x1", adptest::kX1, true, false},
    {"x2", adptest::kX2, true, false},
    {"tcont", adptest::kTcont, true, false},
};

// The class chosen here is what the casts in NumericFieldsEqualR rely on: continuous yields
// ADPUnivarCont, otherwise ADPUnivarNumericCat. Change both together.
std::unique_ptr<ADPUnivarNumeric> MakeNumeric(const AkADP_8_0_0::ADPSettings& settings, const NumericCase& c) {
    if (c.continuous) return std::make_unique<ADPUnivarCont>(settings, c.index);
    return std::make_unique<ADPUnivarNumericCat>(settings, c.index, c.nominal);
}

TEST(ADPUnivariateTest, NumericFieldsEqualR) {
    const auto records = adptest::FixtureRecords();
    const adptest::Golden golden;
    for (const char* scheme : {"unit", "wt"}) {
        const auto settings = adptest::FixtureSettings(std::string(scheme) == "wt");
        for (const NumericCase& c : kNumericCases) {
            const std::string p = std::string(scheme) + "." + c.name + ".";
            SCOPED_TRACE(p);
            const auto stat = MakeNumeric(*settings, c);
            adptest::Feed(*stat, records);
            // Counts, median, minimum, maximum and mode are compared exactly, since they are
            // counts or values taken from the data; mean, SD, skewness and W come from
            // floating-point sums and get the relaxed comparison.
            EXPECT_EQ(stat->GetNumberOfValid(), golden(p + "valid"));
            EXPECT_EQ(stat->GetNumberOfMissing(), golden(p + "missing"));
            size_t counted = 0;
            // The categories are driven from the R side: each golden key that starts with the
            // prefix and "count." names one category.
            for (const auto& entry : golden.All()) {
                if (entry.first.rfind(p + "count.", 0) != 0) continue;
                ++counted;
                // The category value is the rest of the key after the prefix and the six
                // characters of "count.": for "unit.nom.count.3" the prefix has 9 characters, so
                // the number is read from position 15 and gives 3.
                EXPECT_EQ(stat->GetNumberOfEachCat(std::stod(entry.first.substr(p.size() + 6))), entry.second) << entry.first;
            }
            // The loop above looks up only categories known to R; this comparison catches
            // additional ones in the statistic.
            EXPECT_EQ(stat->GetNumberOfCats(), counted);
            EXPECT_EQ(stat->GetMedian(), golden(p + "median"));
            if (c.nominal) {
                // Only counted: the moments stay at their initial values.
                EXPECT_EQ(stat->GetMin(), std::numeric_limits<double>::max());
                // Minimum and maximum start at opposite extremes so that the first value replaces
                // both; a field that is only counted keeps them.
                EXPECT_EQ(stat->GetMax(), std::numeric_limits<double>::lowest());
                EXPECT_EQ(stat->GetMean(), 0.0);
                EXPECT_EQ(stat->GetSD(), 0.0);
                // Leaves out the skewness and the mode too, so neither is checked for a nominal
                // field.
                continue;
            }
            EXPECT_EQ(stat->GetMin(), golden(p + "min"));
            EXPECT_EQ(stat->GetMax(), golden(p + "max"));
            EXPECT_TRUE(Near(stat->GetMean(), golden(p + "mean"), kTol));
            EXPECT_TRUE(Near(stat->GetSD(), golden(p + "sd"), kTol));
            EXPECT_TRUE(stat->IsSkewnessValid());
            EXPECT_TRUE(Near(stat->GetSkewness(), golden(p + "skew"), kTol));
            if (c.continuous) {
                // The base type returned by MakeNumeric is cast down without a runtime check;
                // testing c.continuous first is what makes the cast valid.
                EXPECT_TRUE(Near(static_cast<ADPUnivarCont&>(*stat).GetWX(), golden(p + "W"), kTol));
            } else {
                EXPECT_EQ(static_cast<ADPUnivarNumericCat&>(*stat).GetMode(), golden(p + "mode"));
            }
        }
    }
}

TEST(ADPUnivariateTest, StringFieldEqualsRTable) {
    const auto records = adptest::FixtureRecords();
    const adptest::Golden golden;
    for (const char* scheme : {"unit", "wt"}) {
        const auto settings = adptest::FixtureSettings(std::string(scheme) == "wt");
        ADPUnivarStringCat stat(*settings, adptest::kS);
        adptest::Feed(stat, records);
        const std::string p = std::string(scheme) + ".s.";
        EXPECT_EQ(stat.GetNumberOfValid(), golden(p + "valid"));
        EXPECT_EQ(stat.GetNumberOfMissing(), golden(p + "missing"));
        // Byte-wise order: "B" before "a".
        const std::vector<std::string> cats = stat.GetCats();
        // Stops the test on a mismatch, because the mode check below indexes into this vector.
        ASSERT_EQ(cats, (std::vector<std::string>{"B", "a", "c"}));
        for (const std::string& cat : cats) EXPECT_EQ(stat.GetNumberOfEachCat(cat), golden(p + "count." + cat));
        // R supplies the mode as a position counted from 0 in the byte-wise order, so 0 means "B"
        // and 1 means "a".
        EXPECT_EQ(stat.GetMode(), cats[static_cast<size_t>(golden(p + "modeindex"))]);
    }
}

// Needs two passes over the same records: the first finds the range of the field, the second sorts
// the values into bins across that range.
TEST(ADPUnivariateTest, HistogramEqualsFindInterval) {
    const auto records = adptest::FixtureRecords();
    const adptest::Golden golden;
    for (const char* scheme : {"unit", "wt"}) {
        const auto settings = adptest::FixtureSettings(std::string(scheme) == "wt");
        for (const NumericCase& c : kNumericCases) {
            if (!c.continuous) continue;
            const std::string p = std::string(scheme) + "." + c.name + ".hist.";
            ADPUnivarCont univariate(*settings, c.index);
            adptest::Feed(univariate, records);
            ADPUnivarContHistogram histogram(*settings, c.index);
            ASSERT_TRUE(histogram.SetUnivarStatistics(&univariate).IsOK());
            adptest::Feed(histogram, records);
            for (unsigned long i = 0; i < ADPUnivarContHistogram::kNumberOfBins; ++i) {
                // findInterval numbers the bins from 0 as well; empty bins are absent.
                const std::string bin = p + std::to_string(i) + ".";
                if (!golden.Has(bin + "count")) {
                    // A bin without a golden entry must be exactly empty, so a record put in the
                    // wrong bin fails here even if R has nothing to compare it with.
                    EXPECT_EQ(histogram.GetNumberOfEachCat()[i], 0) << bin;
                    continue;
                }
                EXPECT_EQ(histogram.GetNumberOfEachCat()[i], golden(bin + "count")) << bin;
                EXPECT_TRUE(Near(histogram.GetMeanOfEachCat()[i], golden(bin + "mean"), kTol)) << bin;
            }
        }
    }
}

// One record has no spread, and two are still too few for skewness: the type 2 formula divides by
// n - 2.
TEST(ADPUnivariateTest, OneAndTwoRecords) {
    const auto settings = adptest::FixtureSettings(false);
    ADPUnivarCont one(*settings, 0);
    one.DoStatistics(adptest::RecordOf({RawReal(4.0)}));
    one.CollectStatisticInfo();
    EXPECT_EQ(one.GetSD(), 0.0);
    EXPECT_FALSE(one.IsSkewnessValid());

    ADPUnivarCont two(*settings, 0);
    two.DoStatistics(adptest::RecordOf({RawReal(4.0)}));
    two.DoStatistics(adptest::RecordOf({RawInteger(6)}));
    two.CollectStatisticInfo();
    // For 4 and 6 the mean is 5 and the squared deviations sum to 2; divided by n - 1 = 1 this
    // gives the root of 2. The second value is an integer, which a continuous field accepts
    // alongside reals.
    EXPECT_DOUBLE_EQ(two.GetSD(), std::sqrt(2.0));
    EXPECT_FALSE(two.IsSkewnessValid());

    ADPUnivarCont none(*settings, 0);
    none.DoStatistics(adptest::RecordOf({RawMissing(2)}));
    none.CollectStatisticInfo();
    EXPECT_EQ(none.GetNumberOfValid(), 0);
    EXPECT_EQ(none.GetNumberOfMissing(), 1);
    // A missing value is counted but never reaches the moments, so a field without valid values
    // reports the starting extremes. Callers must look at the number of valid records before using
    // the range.
    EXPECT_EQ(none.GetMin(), std::numeric_limits<double>::max());
    EXPECT_EQ(none.GetMax(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(none.GetMean(), 0.0);
}

TEST(ADPUnivariateTest, CountingStopsForGoodBeyondTheLimit) {
    auto settings = adptest::FixtureSettings(false);
    settings->SetCheckMeasureLevelForFeature(true);
    // With a threshold of 3, the fourth distinct value is still stored and ends the counting. Of
    // 1, 2, 3, 4, 5, 1 only the first four records enter the category counts.
    settings->SetRecastContThreshold(3);
    ADPUnivarCont stat(*settings, 0);
    for (double x : {1.0, 2.0, 3.0, 4.0, 5.0, 1.0}) stat.DoStatistics(adptest::RecordOf({RawReal(x)}));
    stat.CollectStatisticInfo();
    EXPECT_EQ(stat.GetNumberOfCats(), 4u);
    EXPECT_EQ(stat.GetNumberOfEachCat(5.0), 0);
    EXPECT_EQ(stat.GetNumberOfEachCat(1.0), 1);  // a known value is not counted either once stopped
    // The median is derived from the category counts and stays 0 when they are incomplete; with
    // full counts it would be 2 here.
    EXPECT_EQ(stat.GetMedian(), 0.0);
    // Stopping affects the category counts alone; the number of valid records goes on to include
    // all six.
    EXPECT_EQ(stat.GetNumberOfValid(), 6);
}

// The median is the smallest value whose cumulative count reaches half of the records, never an
// average: 1, 2, 3, 4 gives 2, not 2.5. Among equally frequent values the smallest is the mode, so
// 1, 1, 2, 2 gives 1.
TEST(ADPUnivariateTest, MedianAndModeTies) {
    const auto settings = adptest::FixtureSettings(false);
    struct Case {
        std::vector<int> values;
        double median;
        double mode;
    };
    const Case cases[] = {{{1, 1, 2, 2}, 1, 1}, {{1, 2, 3, 4}, 2, 1}, {{3, 3, 1, 2}, 2, 3}, {{5}, 5, 5}};
    for (const Case& c : cases) {
        ADPUnivarNumericCat stat(*settings, 0, false);
        for (int v : c.values) stat.DoStatistics(adptest::RecordOf({RawInteger(v)}));
        stat.CollectStatisticInfo();
        EXPECT_EQ(stat.GetMedian(), c.median);
        EXPECT_EQ(stat.GetMode(), c.mode);
    }
}

TEST(ADPUnivariateTest, UnusableValuesAndCopies) {
    const auto settings = adptest::FixtureSettings(false);
    ADPUnivarCont cont(*settings, 0);
    EXPECT_EQ(cont.DoStatistics(adptest::RecordOf({RawText("x")})).GetErrorCode(), Status::kUnusableValueType);
    // The rejected value does not count as valid.
    EXPECT_EQ(cont.GetNumberOfValid(), 0);
    ADPUnivarCont stamp(*settings, 0);
    EXPECT_TRUE(stamp.DoStatistics(adptest::RecordOf({RawReal(1e9, 6)})).IsOK());
    EXPECT_EQ(stamp.GetNumberOfValid(), 1);
    ADPUnivarStringCat text(*settings, 0);
    EXPECT_EQ(text.DoStatistics(adptest::RecordOf({RawReal(1.0)})).GetErrorCode(), Status::kUnusableValueType);
    EXPECT_TRUE(text.DoStatistics(adptest::RecordOf({RawMissing(2)})).IsError());  // the error stays
    // A new object is needed because the previous one keeps its error; here a missing value alone
    // is accepted. This object also serves as the text source for the failed copy below.
    ADPUnivarStringCat fresh(*settings, 0);
    EXPECT_TRUE(fresh.DoStatistics(adptest::RecordOf({RawMissing(1)})).IsOK());
    EXPECT_EQ(fresh.GetNumberOfMissing(), 1u);

    // Copies: numeric from numeric, text only from text.
    ADPUnivarCont source(*settings, 0);
    for (double x : {1.0, 2.0, 4.0}) source.DoStatistics(adptest::RecordOf({RawReal(x)}));
    source.CollectStatisticInfo();
    ADPUnivarNumericCat copy(*settings, 0, false);
    EXPECT_TRUE(copy.SetStatisticInfo(&source).IsOK());
    // The copy was neither fed nor collected itself: the moments, the category counts and the
    // collected state all arrive from the source.
    EXPECT_TRUE(copy.IsInfoCollected());
    EXPECT_EQ(copy.GetMean(), source.GetMean());
    EXPECT_EQ(copy.GetNumberOfEachCat(4.0), 1);
    // The two directions fail with different codes: a numeric statistic reports a wrong class for
    // a text source, while a text statistic reports unfit statistics for a numeric one.
    EXPECT_EQ(ADPUnivarCont(*settings, 0).SetStatisticInfo(&fresh).GetErrorCode(), Status::kWrongClass);
    EXPECT_EQ(ADPUnivarStringCat(*settings, 0).SetStatisticInfo(&source).GetErrorCode(), Status::kUnivariateStatsUnfit);
}

TEST(ADPUnivariateTest, StringCountsStopAtTheLimit) {
    auto settings = adptest::FixtureSettings(false);
    // As for numeric fields, one category beyond the limit is kept: with 2, "c" is still stored
    // and "d" is not, though it counts as valid.
    settings->SetScreeningThresholdForNominal(2);
    ADPUnivarStringCat stat(*settings, 0);
    for (const char* v : {"a", "b", "c", "d"}) stat.DoStatistics(adptest::RecordOf({RawText(v)}));
    stat.CollectStatisticInfo();
    EXPECT_EQ(stat.GetCats(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(stat.GetMode(), "");  // counts incomplete: no mode
    EXPECT_EQ(stat.GetNumberOfValid(), 4u);
}

TEST(ADPUnivariateTest, HistogramBounds) {
    const auto settings = adptest::FixtureSettings(false);
    ADPUnivarCont univariate(*settings, 0);
    // The range is set by hand, without feeding or collecting anything; 0 to 400 over bins 0 to
    // 399 makes each bin 1 wide.
    univariate.SetMin(0.0);
    univariate.SetMax(400.0);
    ADPUnivarContHistogram histogram(*settings, 0);
    ASSERT_TRUE(histogram.SetUnivarStatistics(&univariate).IsOK());
    struct Case {
        double x;
        long bin;
    };
    // Bins include their upper edge: 1.0 belongs to bin 0 and 1.5 to bin 1. A value a rounding
    // error above an edge still goes to the lower bin. Values below the minimum go to the first
    // bin, and the maximum itself to the last.
    const Case cases[] = {{0.5, 0}, {1.0, 0}, {1.0 + 5e-15, 0}, {1.5, 1}, {-3.0, 0}, {399.5, 399}, {400.0, 399}};
    for (const Case& c : cases) {
        // A fresh histogram per case keeps the count at 1 and the bin mean equal to the single
        // value.
        ADPUnivarContHistogram h(*settings, 0);
        h.SetUnivarStatistics(&univariate);
        ASSERT_TRUE(h.DoStatistics(adptest::RecordOf({RawReal(c.x)})).IsOK()) << c.x;
        EXPECT_EQ(h.GetNumberOfEachCat()[c.bin], 1) << c.x;
        EXPECT_EQ(h.GetMeanOfEachCat()[c.bin], c.x) << c.x;
    }
    // The ends are not symmetric: -3.0 was accepted into bin 0, but a value this far above the
    // maximum is an error.
    EXPECT_EQ(histogram.DoStatistics(adptest::RecordOf({RawReal(401.5)})).GetErrorCode(), Status::kValueOutOfRange);
    ADPUnivarNumericCat notCont(*settings, 0, false);
    // Being numeric is not enough as a source of the range; the statistic must be of the
    // continuous class.
    EXPECT_EQ(ADPUnivarContHistogram(*settings, 0).SetUnivarStatistics(&notCont).GetErrorCode(), Status::kWrongClass);
}

TEST(ADPUnivariateTest, Names) {
    EXPECT_EQ(ADPStatistics::GetStatisticsTypeString(ADPStatistics::UnivarContHistogram), "UnivarContHistogram");
    // Casting a number without a matching name must yield the fallback text, for both the types
    // and the actions.
    EXPECT_EQ(ADPStatistics::GetStatisticsTypeString(static_cast<ADPStatistics::StatisticsType>(12)), "unrecognized");
    EXPECT_EQ(GetStatisticsActionString(CreateBivariatePredictivePower), "CreateBivariatePredictivePower");
    EXPECT_EQ(GetStatisticsActionString(static_cast<StatisticsAction>(6)), "unrecognized");
    const auto settings = adptest::FixtureSettings(false);
    ADPUnivarCont stat(*settings, 0);
    std::ostringstream out;
    stat.Display(out);
    // The statistic was never collected, which the text states; the comparison includes the
    // leading line break and the trailing blank.
    EXPECT_EQ(out.str(), "\nDisplay ADPStatistics, Type = UnivariateCont; [Info Isnot Collected] ");
}

}  // namespace adp_univariate_test
