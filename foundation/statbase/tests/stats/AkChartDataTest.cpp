/*
 * Exercises the accumulators behind charts: a histogram, a bar chart, a scatter plot and a
 * classification matrix. Records enter one at a time through UpdateData, which returns false for a
 * value or category it cannot place. For the three plots, a generating call then turns the totals
 * into an AkVariateData of counts and parallel coordinate lists, where empty bins, bars and cells
 * are left out. Repeated requests must not append to those lists or normalise them twice. Expected
 * numbers are worked by hand or read from a reference computed in R.
 */
#include "statbase/stats/AkBarChartData.h"
#include "statbase/stats/AkClassificationMatrix.h"
#include "statbase/stats/AkHistogramData.h"
#include "statbase/core/AkMV.h"
#include "statbase/stats/AkScatterPlotData.h"

#include "AccumulatorReference.h"
#include "AllocationCounter.h"
#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ak_chart_data_test {

using AkCommon_820::AkMV;
using AkXML_820::AkVariateData;
using ReVero_820::AkBarChartData;
using ReVero_820::AkClassificationMatrix;
using ReVero_820::AkHistogramData;
using ReVero_820::AkScatterPlotData;

const double kMissing = AkMV::Missing();
const double kInf = std::numeric_limits<double>::infinity();

TEST(AkHistogramData, BinsAndClamping) {
    // Bins are 0.5 wide and closed on the left, so 0.49 falls in bin 0 and 0.5 in bin 1. The upper
    // limit 10.0 gives the quotient 20, one past the last bin, and is clamped to 19.
    AkHistogramData h(20, 0.0, 10.0, false);
    EXPECT_EQ(h.GetNBins(), 20);
    EXPECT_EQ(h.GetBinWidth(), 0.5);
    struct Case {
        double value;
        int bin;
    };
    // Clamping happens on the real quotient: values far outside the range and infinities
    // land in the edge bins instead of converting out of the int range.
    for (const Case& c : {Case{10.0, 19}, Case{-3.0, 0}, Case{0.0, 0}, Case{0.5, 1}, Case{0.49, 0}, Case{9.99, 19},
                          Case{5.0, 10}, Case{1e300, 19}, Case{-1e300, 0}, Case{kInf, 19}, Case{-kInf, 0},
                          Case{3e9, 19}, Case{-3e9, 0}, Case{kMissing, -1}, Case{std::nan(""), -1}})
        EXPECT_EQ(h.BinIndex(c.value), c.bin) << c.value;

    // The missing value and NaN have no bin and are not counted.
    EXPECT_FALSE(h.UpdateData(1.0, 1.0, kMissing));
    EXPECT_FALSE(h.UpdateData(1.0, 1.0, std::nan("")));
    EXPECT_EQ(h.GetRecordCount(), 0.0);
    // Before any record is accepted the overall mean reads 0, not the missing value.
    EXPECT_EQ(h.GetMean(), 0.0);
    EXPECT_TRUE(h.UpdateData(1.0, 1.0, 1e300));
    EXPECT_EQ(h.GetBinFrequencies()[19], 1.0);

    // Fewer than two bins, or a range that is empty or reversed, collapses to one bin of width 0
    // that takes every number given here. The loop variable is a copy because the elements of an
    // initializer list are const and UpdateData changes the object.
    for (AkHistogramData one : {AkHistogramData(0, 0.0, 10.0, false), AkHistogramData(-4, 0.0, 10.0, false),
                                AkHistogramData(1, 0.0, 10.0, false), AkHistogramData(10, 5.0, 5.0, false),
                                AkHistogramData(10, 6.0, 5.0, false)}) {
        EXPECT_EQ(one.GetNBins(), 1);
        EXPECT_EQ(one.GetBinWidth(), 0.0);
        EXPECT_TRUE(one.UpdateData(1.0, 1.0, -100.0));
        EXPECT_TRUE(one.UpdateData(2.0, 1.0, 100.0));
        // Both records share the bin, so their frequency weights add up: 1 + 2 = 3.
        EXPECT_EQ(one.GetBinFrequencies(), std::vector<double>{3.0});
    }
}

// The clamped bins against R's hist(right = FALSE), the weighted bin and overall means and the
// standard deviation against weighted.mean and the weighted sum of squares.
TEST(AkHistogramData, MatchesRHist) {
    const accref::Reference ref;
    AkHistogramData counts(20, 0.0, 10.0, false);
    AkHistogramData weighted(20, 0.0, 10.0, true);
    // The reference has no stored length; the loop ends at the first index without an entry, and
    // the count of 60 below confirms that the whole sample was read.
    for (int t = 0; ref.Has("hx", {t}); ++t) {
        const double x = ref.Get("hx", {t});
        EXPECT_TRUE(counts.UpdateData(1.0, 1.0, x));
        EXPECT_TRUE(weighted.UpdateData(ref.Get("hf", {t}), ref.Get("hr", {t}), x));
    }
    EXPECT_EQ(counts.GetRecordCount(), 60.0);
    for (int b = 0; b < 20; ++b) {
        EXPECT_EQ(counts.GetBinFrequencies()[b], ref.Get("hcount", {b})) << b;
        // A bin that received no record has the missing value as its mean. This differs from a bin
        // whose records have zero combined weight, which reads 0 in MeansAndMoments.
        if (ref.Get("hcount", {b}) == 0.0) {
            EXPECT_EQ(weighted.GetBinMeans()[b], kMissing) << b;
            continue;
        }
        EXPECT_EQ(weighted.GetBinFrequencies()[b], ref.Get("hfreq", {b})) << b;
        EXPECT_NEAR(weighted.GetBinMeans()[b], ref.Get("hmean", {b}), 1e-12) << b;
    }
    EXPECT_NEAR(weighted.GetMean(), ref.Get("hwmean", {0}), 1e-12);
    EXPECT_NEAR(weighted.GetStdDev(), ref.Get("hsd", {0}), 1e-12);

    const AkVariateData& data = weighted.GenerateAkVariateData("age");
    ASSERT_EQ(data.fCounts.size(), 1u);
    // The reported total is the frequency weight alone, without the regression weight.
    EXPECT_EQ(data.fCounts[0].fTotalFreq, weighted.GetTotalWeight());
    ASSERT_EQ(data.fCoordinates.size(), 2u);
    EXPECT_EQ(data.fCoordinates[0].fFeature, "observed");
    EXPECT_EQ(data.fCoordinates[0].fField, "age");
    EXPECT_EQ(data.fCoordinates[0].fType, 1);
    EXPECT_EQ(data.fCoordinates[1].fFeature, "frequency");
    EXPECT_EQ(data.fCoordinates[1].fType, 1);
    std::vector<double> means, freqs;
    // The expected lists are built by walking the bins in order and skipping the empty ones, so
    // position k in the output is the k-th filled bin and not bin k. The x position of a filled
    // bin is its weighted mean, not its midpoint.
    for (int b = 0; b < 20; ++b) {
        if (ref.Get("hcount", {b}) > 0.0) {
            means.push_back(weighted.GetBinMeans()[b]);
            freqs.push_back(ref.Get("hfreq", {b}));
        }
    }
    EXPECT_EQ(data.fCoordinates[0].fDoubleValues, means);
    EXPECT_EQ(data.fCoordinates[1].fDoubleValues, freqs);
    EXPECT_FALSE(data.fStatIsText);
    EXPECT_EQ(data.fStatNames, (std::vector<std::string>{"mean", "stdDeviation"}));
    ASSERT_EQ(data.fStatValues.size(), 2u);
    // Statistic values run parallel to their names, so index 1 is the standard deviation.
    EXPECT_NEAR(data.fStatValues[1], ref.Get("hsd", {0}), 1e-12);

    // A second request returns the same data without duplicating the lists.
    const AkVariateData& again = weighted.GenerateAkVariateData("other");
    EXPECT_EQ(again.fCounts.size(), 1u);
    EXPECT_EQ(again.fCoordinates.size(), 2u);
    // The field name from the first call stays and "other" is ignored, unlike the scatter plot,
    // whose names follow each call.
    EXPECT_EQ(again.fCoordinates[0].fField, "age");
    EXPECT_EQ(again.fStatNames.size(), 2u);
}

TEST(AkHistogramData, MeansAndMoments) {
    AkHistogramData h(5, 0.0, 10.0, true);
    EXPECT_EQ(h.GetSecondMoment(), kMissing);
    EXPECT_TRUE(h.UpdateData(1.0, 1.0, 3.0));
    EXPECT_EQ(h.GetStdDev(), 0.0);  // T = 1
    EXPECT_TRUE(h.UpdateData(2.0, 0.5, 3.0));
    EXPECT_EQ(h.GetMean(), 3.0);
    EXPECT_EQ(h.GetStdDev(), 0.0);
    EXPECT_EQ(h.GetTotalWeight(), 3.0);
    // The combined weight is the sum of frequency times regression weight, 1 * 1 + 2 * 0.5 = 2,
    // while the total above sums the frequencies alone, 1 + 2 = 3.
    EXPECT_EQ(h.GetTotalCombinedWeight(), 2.0);

    // The mean is set to exactly 0 when the update cancels it down to rounding noise.
    AkHistogramData z(1, 0.0, 0.0, false);
    z.UpdateData(1.0, 1.0, 0.1);
    z.UpdateData(1.0, 1.0, -0.09999999999999998);
    EXPECT_EQ(z.GetMean(), 0.0);
    // Guards the test itself: the plain running-mean formula must leave a tiny nonzero remainder
    // for these inputs, or the 0 above would prove nothing.
    ASSERT_NE(0.1 + (-0.09999999999999998 - 0.1) * 1.0 / 2.0, 0.0);
    AkHistogramData nz(1, 0.0, 0.0, false);
    nz.UpdateData(1.0, 1.0, 0.1);
    nz.UpdateData(1.0, 1.0, -0.09);
    // A mean that is small but real is kept: 0.1 + (-0.09 - 0.1) / 2 = 0.005.
    EXPECT_NEAR(nz.GetMean(), 0.005, 1e-15);

    // Without tracking there is no standard deviation or statistic for it.
    AkHistogramData plain(5, 0.0, 10.0, false);
    plain.UpdateData(1.0, 1.0, 1.0);
    plain.UpdateData(1.0, 1.0, 2.0);
    EXPECT_EQ(plain.GetStdDev(), 0.0);
    EXPECT_EQ(plain.GenerateAkVariateData("").fStatNames, std::vector<std::string>{"mean"});
    EXPECT_EQ(plain.GenerateAkVariateData("").fCoordinates[0].fField, "");

    // A record of zero combined weight counts but moves no mean.
    AkHistogramData zero(5, 0.0, 10.0, true);
    // The combined weight is 1 * 0 = 0, so dividing by the total would give 0/0. The frequency
    // weight still counts, and with bins 2 wide the value 4.0 lands in bin 2.
    zero.UpdateData(1.0, 0.0, 4.0);
    EXPECT_EQ(zero.GetRecordCount(), 1.0);
    EXPECT_EQ(zero.GetBinFrequencies()[2], 1.0);
    EXPECT_EQ(zero.GetMean(), 0.0);
    EXPECT_EQ(zero.GetBinMeans()[2], 0.0);
    zero.UpdateData(1.0, 2.0, 6.0);
    // Only the second record carries combined weight, so it alone sets the mean.
    EXPECT_EQ(zero.GetMean(), 6.0);
    EXPECT_FALSE(std::isnan(zero.GetSecondMoment()));

    // The placeholder has no bins to count in.
    AkHistogramData placeholder;
    EXPECT_FALSE(placeholder.UpdateData(1.0, 1.0, 0.0));
}

TEST(AkBarChartData, NormalisedBarsSkipEmptyCategories) {
    AkBarChartData bar(3, true);
    EXPECT_TRUE(bar.UpdateData(1.0, 0.0));
    EXPECT_TRUE(bar.UpdateData(3.0, 1.7));  // category 1
    // -0.5 is refused rather than truncated to category 0, and 3.0 is the first code past the end.
    // The weight of 5 is not added for any of them, which leaves the total at 1 + 3 = 4.
    for (double c : {-0.5, 3.0, 7.0, std::nan(""), kInf, kMissing})
        EXPECT_FALSE(bar.UpdateData(5.0, c)) << c;
    EXPECT_EQ(bar.GetTotalWeight(), 4.0);

    const AkVariateData& data = bar.GenerateAkVariateData("colour", {"red", "green", "blue"});
    ASSERT_EQ(data.fCounts.size(), 1u);
    EXPECT_EQ(data.fCounts[0].fTotalFreq, 4.0);
    ASSERT_EQ(data.fCoordinates.size(), 2u);
    // Type 2 goes with a list held in fStringValues and type 1 with one held in fDoubleValues.
    EXPECT_EQ(data.fCoordinates[0].fType, 2);
    EXPECT_EQ(data.fCoordinates[0].fFeature, "observed");
    EXPECT_EQ(data.fCoordinates[0].fField, "colour");
    // No weight reached "blue", so its label is dropped along with its bar; the two lists must
    // stay aligned. The bars are 1 / 4 and 3 / 4, while the count above keeps the unscaled total
    // of 4.
    EXPECT_EQ(data.fCoordinates[0].fStringValues, (std::vector<std::string>{"red", "green"}));
    EXPECT_EQ(data.fCoordinates[1].fType, 1);
    EXPECT_EQ(data.fCoordinates[1].fFeature, "frequency");
    EXPECT_EQ(data.fCoordinates[1].fDoubleValues, (std::vector<double>{0.25, 0.75}));
    // Once only: the bars are not divided again and the lists not repeated.
    const AkVariateData& again = bar.GenerateAkVariateData("colour", {"red", "green", "blue"});
    EXPECT_EQ(again.fCoordinates.size(), 2u);
    EXPECT_EQ(again.fCoordinates[1].fDoubleValues, (std::vector<double>{0.25, 0.75}));

    // Unnormalised, without a name, and with fewer labels than categories.
    AkBarChartData raw(3, false);
    raw.UpdateData(2.0, 0.0);
    raw.UpdateData(5.0, 2.0);
    const AkVariateData& r = raw.GenerateAkVariateData("", {"only"});
    EXPECT_EQ(r.fCoordinates[0].fFeature, "");
    EXPECT_EQ(r.fCoordinates[0].fField, "");
    // Category 1 is empty and skipped. Category 2 has weight but lies beyond the single label, so
    // it gets an empty string instead of being dropped.
    EXPECT_EQ(r.fCoordinates[0].fStringValues, (std::vector<std::string>{"only", ""}));
    EXPECT_EQ(r.fCoordinates[1].fDoubleValues, (std::vector<double>{2.0, 5.0}));

    // Displayed after generating, the total is still 2 + 5 = 7.
    const std::string text = displaytest::Captured([&] { raw.Display(); });
    for (const char* label : {"AkBarChartData display start", "The number of categories = 3",
                              "N cases of each category considering frequency weight", "Total frequency weight = 7",
                              "AkBarChartData display end"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

TEST(AkScatterPlotData, RawPointsKeepUpdateOrder) {
    // With the last argument false no grid is used, so the points 7.0 and -4.0 are stored as given
    // although they lie outside the ranges from 0 to 1.
    AkScatterPlotData s(20, 20, 0.0, 0.0, 1.0, 1.0, false);
    EXPECT_TRUE(s.UpdateData(2.0, 1.0, 0.5, 7.0));
    EXPECT_TRUE(s.UpdateData(1.0, 3.0, -4.0, 0.25));
    EXPECT_FALSE(s.UpdateData(1.0, 1.0, kMissing, 0.25));
    EXPECT_FALSE(s.UpdateData(1.0, 1.0, 0.5, std::nan("")));
    // Raw mode does not feed this total; the frequency sum 2 + 1 = 3 appears in fCounts once the
    // data is requested.
    EXPECT_EQ(s.GetTotalWeight(), 0.0);
    const AkVariateData& d = s.GetAkVariateData("x", "predicted", "mean", "y", "observed", "value");
    ASSERT_EQ(d.fCounts.size(), 1u);
    EXPECT_EQ(d.fCounts[0].fTotalFreq, 3.0);
    ASSERT_EQ(d.fCoordinates.size(), 3u);
    EXPECT_EQ(d.fCoordinates[0].fDoubleValues, (std::vector<double>{0.5, -4.0}));
    EXPECT_EQ(d.fCoordinates[1].fDoubleValues, (std::vector<double>{7.0, 0.25}));
    // The third list holds the frequency weights only. The regression weight 3.0 of the second
    // point does not show up in it.
    EXPECT_EQ(d.fCoordinates[2].fDoubleValues, (std::vector<double>{2.0, 1.0}));
    EXPECT_EQ(d.fCoordinates[0].fField, "x");
    EXPECT_EQ(d.fCoordinates[0].fFeature, "predicted");
    EXPECT_EQ(d.fCoordinates[0].fStatistic, "mean");
    EXPECT_EQ(d.fCoordinates[1].fField, "y");
    EXPECT_EQ(d.fCoordinates[1].fFeature, "observed");
    EXPECT_EQ(d.fCoordinates[1].fStatistic, "value");
    EXPECT_EQ(d.fCoordinates[2].fFeature, "frequency");
    for (const auto& c : d.fCoordinates)
        EXPECT_EQ(c.fType, 1);

    AkScatterPlotData placeholder;
    EXPECT_FALSE(placeholder.UpdateData(1.0, 1.0, 0.0, 0.0));
    // Without a bin setup the request still returns a valid object, but with no coordinate lists
    // to index.
    EXPECT_TRUE(placeholder.GetAkVariateData("a", "b", "c", "d", "e", "f").fCoordinates.empty());
}

TEST(AkScatterPlotData, GridCellsHoldWeightedMeans) {
    // X: 2 bins over [0, 4]; Y: 1 bin because its range is empty.
    AkScatterPlotData s(2, 5, 0.0, 3.0, 4.0, 3.0, true);
    // The last four constructor numbers are minimum X, minimum Y, maximum X and maximum Y. Y runs
    // from 3 to 3, so the five bins asked for become one.
    EXPECT_EQ(s.GetNBinsX(), 2);
    EXPECT_EQ(s.GetNBinsY(), 1);
    EXPECT_TRUE(s.UpdateData(1.0, 1.0, 1.0, 10.0));
    EXPECT_TRUE(s.UpdateData(1.0, 3.0, 3.0, 20.0));  // weight 3
    EXPECT_TRUE(s.UpdateData(2.0, 0.5, 9.0, 0.0));   // weight 1, clamped into X bin 1
    // Negative infinity is clamped into X bin 0, away from the cell checked below.
    EXPECT_TRUE(s.UpdateData(1.0, 1.0, -kInf, 1.0));
    EXPECT_FALSE(s.UpdateData(1.0, 1.0, kMissing, 1.0));
    // This total sums frequency weights only: 1 + 1 + 2 + 1 = 5.
    EXPECT_EQ(s.GetTotalWeight(), 5.0);
    EXPECT_EQ(s.GetCellFrequencies()[1][0], 3.0);
    EXPECT_EQ(s.GetCellWeights()[1][0], 4.0);
    // Clamping picks the cell but does not alter the value: the mean uses 9.0 itself, giving (3 *
    // 3 + 1 * 9) / 4 = 4.5. The cell is indexed by X bin first, then Y bin.
    EXPECT_EQ(s.GetXMeans()[1][0], (3.0 * 3.0 + 9.0) / 4.0);
    EXPECT_EQ(s.GetYMeans()[1][0], 60.0 / 4.0);

    AkScatterPlotData g(2, 2, 0.0, 0.0, 2.0, 2.0, true);
    g.UpdateData(1.0, 1.0, 1.5, 0.5);  // cell (1, 0)
    g.UpdateData(2.0, 1.0, 0.5, 1.5);  // cell (0, 1)
    g.UpdateData(1.0, 1.0, 0.25, 1.75);
    const AkVariateData& d = g.GetAkVariateData("x", "", "", "y", "", "");
    EXPECT_EQ(d.fCounts[0].fTotalFreq, 4.0);
    // Cells are written with X as the outer index, so (0, 1) comes before (1, 0) although it was
    // filled later, and the two empty cells are skipped. Cell (0, 1) pools weights 2 and 1, which
    // gives the divisor 3.
    EXPECT_EQ(d.fCoordinates[0].fDoubleValues, (std::vector<double>{(2 * 0.5 + 0.25) / 3, 1.5}));
    EXPECT_EQ(d.fCoordinates[1].fDoubleValues, (std::vector<double>{(2 * 1.5 + 1.75) / 3, 0.5}));
    EXPECT_EQ(d.fCoordinates[2].fDoubleValues, (std::vector<double>{3.0, 1.0}));
    // The grid is written once; the names follow every call.
    const AkVariateData& again = g.GetAkVariateData("x2", "f", "s", "y2", "", "");
    // Still two entries: a second request does not append the cells again.
    EXPECT_EQ(again.fCoordinates[0].fDoubleValues.size(), 2u);
    EXPECT_EQ(again.fCoordinates[0].fField, "x2");
    EXPECT_EQ(again.fCoordinates[0].fStatistic, "s");

    const std::string text = displaytest::Captured([&] { g.Display(); });
    // The case count of 3 ignores weights, whereas the frequency total of the same records is 4.
    for (const char* label :
         {"AkScatterPlotData display start", "The number of bins for X = 2", "The means for X in each bin ",
          "The means for Y in each bin ", "N cases of each bin considering frequency weight only",
          "The weighted (frequency and regression weight) N cases", "Maximum Y value from constructor",
          "The total unweighted number of cases = 3", "AkScatterPlotData display end"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

TEST(AkClassificationMatrix, AcceptsPositiveWeightsInRange) {
    AkClassificationMatrix m(3);
    EXPECT_TRUE(m.UpdateData(2.0, 0, 2));
    EXPECT_TRUE(m.UpdateData(0.5, 0, 2));
    EXPECT_TRUE(m.UpdateData(1.0, 2, 1));
    // A weight of 0 or less is refused here, unlike in the category and continuous statistics,
    // where it counts as 1. NaN is refused as well.
    EXPECT_FALSE(m.UpdateData(0.0, 1, 1));
    EXPECT_FALSE(m.UpdateData(-1.0, 1, 1));
    EXPECT_FALSE(m.UpdateData(std::nan(""), 1, 1));
    // Valid indices are 0 to 2, so 3 is the first one refused, for the row as well as for the
    // column.
    EXPECT_FALSE(m.UpdateData(1.0, 3, 0));
    EXPECT_FALSE(m.UpdateData(1.0, 0, 3));
    EXPECT_FALSE(m.UpdateData(1.0, -1, 0));
    EXPECT_EQ(m.GetTotalWeight(), 3.5);
    // The second argument of UpdateData is the row and the third the column; repeated pairs add
    // up, 2 + 0.5 = 2.5.
    EXPECT_EQ(m.GetMatrix().GetElem(0, 2), 2.5);
    EXPECT_EQ(m.GetMatrix().GetElem(2, 1), 1.0);
    EXPECT_EQ(m.GetMatrix().GetElem(1, 1), 0.0);
    EXPECT_EQ(m.GetMatrix().GetNRows(), 3);
}

TEST(AkHistogramData, UpdatesAllocateNothing) {
    // The accumulators are built before counting starts, so storage taken by their constructors is
    // not charged to the updates.
    AkHistogramData h(20, 0.0, 10.0, true);
    AkScatterPlotData s(20, 20, 0.0, 0.0, 10.0, 10.0, true);
    AkBarChartData bar(4, false);
    AkClassificationMatrix m(4);
    long count = 0;
    {
        alloctest::CountAllocations allocations;
        for (int t = 0; t < 200; ++t) {
            // Values reach 0.07 * 199 = 13.93, past the upper limit of 10, so the clamped path is
            // covered too.
            h.UpdateData(1.0, 0.5, 0.07 * t);
            s.UpdateData(1.0, 2.0, 0.05 * t, 10.0 - 0.05 * t);
            bar.UpdateData(1.0, t % 4);
            // The column advances once per four steps, so the pairs run through all 16 cells of
            // the matrix.
            m.UpdateData(1.0, t % 4, (t / 4) % 4);
        }
        // The count is read while the counter is still in scope, and the assertions run after the
        // block, where their own allocations cannot matter.
        count = allocations.Count();
    }
    EXPECT_EQ(count, 0);
    // Shows that the histogram accepted the 200 records; refused updates would also allocate
    // nothing.
    EXPECT_EQ(h.GetRecordCount(), 200.0);
}

TEST(AkHistogramData, DisplayNamesTheParts) {
    AkHistogramData h(2, 0.0, 1.0, true);
    // One record of weight 1 fixes the printed numbers: its value is the mean and the second
    // moment is 0. The second bin stays empty.
    h.UpdateData(1.0, 1.0, 0.25);
    const std::string text = displaytest::Captured([&] { h.Display(); });
    // Each label is searched for from the start of the text, so their order is not checked.
    for (const char* label :
         {"AkHistogramData display start", "The number of bins = 2", "The length of a bin = 0.5",
          "The means of each bin",
          "N cases of each bin considering frequency weight only",
          "The weighted (both frequency and regression weight) N cases", "Minimum value from constructor = 0",
          "Maximum value from constructor = 1", "Weighted number of cases including both weights = 1",
          "Total frequency weight = 1", "The total unweighted number of cases = 1", "The mean of all cases = 0.25",
          "The second moment around mean = 0", "AkHistogramData display end"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

}  // namespace ak_chart_data_test
