// Outlier and Box-Cox statistics: the robust mean and SD of the fixture against the binning and
// trimming written out in R, hand-built trimming cases, the weights that sum to 1 or less, and
// the Box-Cox log-likelihoods against MASS::boxcox.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPOutlierBoxCox.h"

#include "ADPStatisticsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace adp_outlier_box_cox_test {

using namespace ADPStatistic_8_0_0;
using adptest::Near;
using aktest::RawMissing;
using aktest::RawReal;
using aktest::RawText;
namespace Status = AkADP_8_0_0::ADPStatus;

// Near multiplies this by max(1, |expected|), so the tolerance is relative for references larger
// than 1 and absolute for smaller ones.
constexpr double kTol = 1e-12;

// The robust statistics take two passes over the same records. The first fills the plain mean, SD,
// weight sum and valid count, and these place the bins of the second, so the univariate statistic
// must be collected before the outlier statistic is constructed.
TEST(ADPOutlierTest, RobustStatisticsEqualR) {
    const auto records = adptest::FixtureRecords();
    const adptest::Golden golden;
    for (const char* scheme : {"unit", "wt"}) {
        const auto settings = adptest::FixtureSettings(std::string(scheme) == "wt");
        for (const auto& field : {std::make_pair("x1", adptest::kX1), std::make_pair("x2", adptest::kX2),
                                  std::make_pair("tcont", adptest::kTcont)}) {
            // The scheme picks the weight settings and also starts the reference name, as in
            // "wt.x1.outlier.mean", so both have to change together.
            const std::string p = std::string(scheme) + "." + field.first + ".";
            SCOPED_TRACE(p);
            ADPUnivarCont univariate(*settings, field.second);
            adptest::Feed(univariate, records);
            ADPOutlier outlier(*settings, field.second, univariate.GetMean(), univariate.GetSD(),
                               univariate.GetWX(), univariate.GetNumberOfValid());
            adptest::Feed(outlier, records);
            EXPECT_TRUE(Near(outlier.GetRobustMean(), golden(p + "outlier.mean"), kTol));
            EXPECT_TRUE(Near(outlier.GetRobustSD(), golden(p + "outlier.sd"), kTol));
        }
    }
}

TEST(ADPOutlierTest, BoundsAroundTheMean) {
    const auto settings = adptest::FixtureSettings(false);
    ADPOutlier outlier(*settings, 0, 10.0, 2.0, 50.0, 50);
    // Eight bins have seven inner boundaries, mean + (k - 3) SD for k = 0 to 6. With mean 10 and
    // SD 2 they run from 10 - 6 = 4 to 10 + 6 = 16, and only these seven are compared.
    const std::vector<double> bounds(outlier.GetUpperBounds().begin(), outlier.GetUpperBounds().begin() + 7);
    EXPECT_EQ(bounds, (std::vector<double>{4, 6, 8, 10, 12, 14, 16}));
}

// Fills the eight bins with the given numbers of unit-weight records (bin k gets values
// m + (k - 3.5) s, inside the bin) and answers the statistic.
std::unique_ptr<ADPOutlier> Binned(const AkADP_8_0_0::ADPSettings& settings, const std::vector<int>& counts) {
    int n = 0;
    for (int c : counts) n += c;
    // Mean 0 and SD 1 put the boundaries at -3 to 3, so k - 3.5 is -3.5 for bin 0 and 3.5 for bin
    // 7. With unit weights the number of records serves as weight sum and as count.
    auto outlier = std::make_unique<ADPOutlier>(settings, 0, 0.0, 1.0, n, n);
    for (int k = 0; k < 8; ++k) {
        // The offset of 0.01 per record keeps the values of a bin distinct. It stays below the
        // next boundary for up to 50 records in a bin, where the last offset is 0.49; a larger
        // count would spill into the bin above.
        for (int i = 0; i < counts[k]; ++i) outlier->DoStatistics(adptest::RecordOf({RawReal(k - 3.5 + 0.01 * i)}));
    }
    outlier->CollectStatisticInfo();
    return outlier;
}

// Whole bins are dropped from whichever end holds less, as long as the total dropped stays below 5
// %. The counts of each case add up to 100, so they read directly as percentages.
TEST(ADPOutlierTest, TrimsTheThinnerEndBelowFivePercent) {
    const auto settings = adptest::FixtureSettings(false);
    struct Case {
        const char* name;
        std::vector<int> counts;
        // First and last bin expected to survive, both inclusive.
        int lo;
        int hi;
    };
    const Case cases[] = {
        // 2 % and 4 % low, 1 % high: bin 7, then bin 0; bin 1 would reach 7 % and is kept.
        {"2-4-1", {2, 4, 20, 24, 24, 15, 10, 1}, 1, 6},
        // A lone bin of exactly 5 % is never trimmed.
        {"lone 5", {5, 20, 25, 25, 15, 10, 0, 0}, 0, 5},
        // Ties go to the low end (bin 0 first), then bins 7 and 6; bin 5 would reach 10 %.
        {"tie", {1, 30, 20, 20, 20, 7, 1, 1}, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outlier = Binned(*settings, c.counts);
        // The pooled bins written out: the unit-weight mean and SD of the values kept.
        double sum = 0.0;
        double n = 0.0;
        for (int k = c.lo; k <= c.hi; ++k)
            for (int i = 0; i < c.counts[k]; ++i) { sum += k - 3.5 + 0.01 * i; n += 1.0; }
        // In the first case bins 1 to 6 hold 4 + 20 + 24 + 24 + 15 + 10 = 97 values, so the mean
        // divides by 97 and the variance below by 96.
        const double mean = sum / n;
        double squares = 0.0;
        for (int k = c.lo; k <= c.hi; ++k)
            for (int i = 0; i < c.counts[k]; ++i) squares += std::pow(k - 3.5 + 0.01 * i - mean, 2);
        EXPECT_TRUE(Near(outlier->GetRobustMean(), mean, kTol));
        EXPECT_TRUE(Near(outlier->GetRobustSD(), std::sqrt(squares / (n - 1.0)), kTol));
    }
}

// One record among ten already weighs 10 %, so no occupied bin can fall under the 5 % limit. All
// the values are kept, and the robust results must match the plain ones.
TEST(ADPOutlierTest, WithoutTrimmingEqualsMeanAndSD) {
    const auto settings = adptest::FixtureSettings(false);
    const std::vector<double> values = {9.0, 9.5, 10.0, 10.2, 10.4, 10.9, 11.0, 9.8, 10.1, 10.3};
    ADPUnivarCont univariate(*settings, 0);
    for (double x : values) univariate.DoStatistics(adptest::RecordOf({RawReal(x)}));
    univariate.CollectStatisticInfo();
    ADPOutlier outlier(*settings, 0, univariate.GetMean(), univariate.GetSD(), univariate.GetWX(), univariate.GetNumberOfValid());
    for (double x : values) outlier.DoStatistics(adptest::RecordOf({RawReal(x)}));
    outlier.CollectStatisticInfo();
    EXPECT_TRUE(Near(outlier.GetRobustMean(), univariate.GetMean(), kTol));
    EXPECT_TRUE(Near(outlier.GetRobustSD(), univariate.GetSD(), kTol));
}

TEST(ADPOutlierTest, WeightsSummingToOneOrLessStayFinite) {
    // Analysis weights 0.2 on five records sum to W = 1, and to 0.4 on two: the weighted SD falls
    // back to the plain one, and a single kept record gives a robust SD of 0.
    const auto settings = adptest::FixtureSettings(false);
    struct Case {
        double sumOfWeights;
        long long n;
        std::vector<double> values;
    };
    // The small weight sums reach the statistic only through its constructor. The settings name no
    // weight fields, so the records themselves count with weight 1.
    const Case cases[] = {{1.0, 5, {1, 2, 3, 4, 5}}, {0.4, 2, {1, 3}}, {0.2, 1, {7}}};
    for (const Case& c : cases) {
        ADPOutlier outlier(*settings, 0, 3.0, 1.5, c.sumOfWeights, c.n);
        for (int k = 0; k < 7; ++k) EXPECT_TRUE(std::isfinite(outlier.GetUpperBounds()[k])) << c.sumOfWeights;
        // The lowest boundary is 3 - 4.5 = -1.5 in all three cases, which shows that the weight
        // sum does not alter the given SD here.
        EXPECT_DOUBLE_EQ(outlier.GetUpperBounds()[0], 3.0 - 3 * 1.5);
        for (double x : c.values) outlier.DoStatistics(adptest::RecordOf({RawReal(x)}));
        outlier.CollectStatisticInfo();
        EXPECT_TRUE(std::isfinite(outlier.GetRobustMean())) << c.sumOfWeights;
        EXPECT_TRUE(std::isfinite(outlier.GetRobustSD())) << c.sumOfWeights;
        // A single value has no spread and n - 1 is 0, so the result has to be exactly 0 and not
        // the NaN of 0 / 0.
        if (c.n == 1) {
            EXPECT_EQ(outlier.GetRobustSD(), 0.0);
        }
    }
}

TEST(ADPOutlierTest, RejectsTextValues) {
    const auto settings = adptest::FixtureSettings(false);
    ADPOutlier outlier(*settings, 0, 0.0, 1.0, 3.0, 3);
    // The fixture passes 3 for blank cells of its text fields. A missing value of that kind is
    // accepted, while a text that is present is an error.
    EXPECT_TRUE(outlier.DoStatistics(adptest::RecordOf({RawMissing(3)})).IsOK());
    EXPECT_EQ(outlier.DoStatistics(adptest::RecordOf({RawText("x")})).GetErrorCode(), Status::kUnusableValueType);
}

TEST(ADPBoxCoxTest, LogLikelihoodsEqualMassBoxcox) {
    const auto records = adptest::FixtureRecords();
    const adptest::Golden golden;
    const auto settings = adptest::FixtureSettings(false);
    ADPUnivarCont univariate(*settings, adptest::kTcont);
    adptest::Feed(univariate, records);
    ADPBoxCox boxcox(*settings, adptest::kTcont, -3, 3, 0.5, univariate.GetMin(), 1.0, 0.0);
    // From -3 to 3 in steps of 0.5 there are 6 / 0.5 + 1 = 13 exponents, both ends included.
    ASSERT_EQ(boxcox.GetLambdas().size(), 13u);
    adptest::Feed(boxcox, records);
    const std::vector<double>& ll = boxcox.GetLogLikelihoods();
    // Only differences from the first exponent are compared, so a constant added to all
    // log-likelihoods may differ from R's. Such a constant cannot move the maximum.
    for (size_t i = 0; i < ll.size(); ++i)
        EXPECT_TRUE(Near(ll[i] - ll[0], golden("boxcox.dll." + std::to_string(i)), 1e-10)) << i;
    EXPECT_EQ(boxcox.GetLambda(), golden("boxcox.lambda"));
    // With c one below the minimum, x - c is at least 1 for all the data, so the logarithm and
    // negative powers are defined.
    EXPECT_EQ(boxcox.GetC(), univariate.GetMin() - 1.0);
    EXPECT_TRUE(Near(boxcox.GetMean(), golden("boxcox.mean"), kTol));
    EXPECT_TRUE(Near(boxcox.GetSD(), golden("boxcox.sd"), kTol));

    // The derived target's statistics: rescaled to the requested mean and SD.
    ADPUnivarCont derived(*settings, adptest::kTcont);
    // The derived statistic starts from the original target's, because the update turns the
    // original minimum and maximum into those of the new scale.
    ASSERT_TRUE(derived.SetStatisticInfo(&univariate).IsOK());
    ASSERT_TRUE(boxcox.UpateUnivarStatistics(&derived).IsOK());
    EXPECT_EQ(derived.GetMean(), 0.0);
    EXPECT_EQ(derived.GetSD(), 1.0);
    const double lambda = boxcox.GetLambda();
    // The transformation rises with x for every exponent, so the minimum stays the minimum. There
    // x - c = 1 and y = 0 whatever the exponent, which makes the expected derived minimum -mean /
    // SD.
    const auto y = [&](double x) { return lambda != 0 ? (std::pow(x - boxcox.GetC(), lambda) - 1) / lambda : std::log(x - boxcox.GetC()); };
    EXPECT_TRUE(Near(derived.GetMin(), (y(univariate.GetMin()) - boxcox.GetMean()) / boxcox.GetSD(), kTol));
    EXPECT_TRUE(Near(derived.GetMax(), (y(univariate.GetMax()) - boxcox.GetMean()) / boxcox.GetSD(), kTol));
}

TEST(ADPBoxCoxTest, GridAndRefusedRanges) {
    const auto settings = adptest::FixtureSettings(false);
    ADPBoxCox grid(*settings, 0, -1, 1, 0.75, 2.0, 1.0, 0.0);
    // The steps give -1, -0.25 and 0.5; the next, 1.25, would pass the upper end, so the end
    // itself closes the grid.
    EXPECT_EQ(grid.GetLambdas(), (std::vector<double>{-1, -0.25, 0.5, 1}));
    struct Case {
        double lower, upper, step;
    };
    // Equal ends, reversed ends, a zero step and a negative step are each refused. The constructor
    // reports this through GetStatus, and c stays 0 instead of becoming 2 - 1 = 1.
    for (const Case& c : {Case{1, 1, 0.5}, Case{2, 1, 0.5}, Case{-1, 1, 0}, Case{-1, 1, -0.5}}) {
        ADPBoxCox refused(*settings, 0, c.lower, c.upper, c.step, 2.0, 1.0, 0.0);
        EXPECT_EQ(refused.GetStatus().GetErrorCode(), Status::kStatisticMismatch);
        EXPECT_TRUE(refused.GetLambdas().empty());
        EXPECT_EQ(refused.GetC(), 0.0);
    }
}

TEST(ADPBoxCoxTest, TiesTakeTheSmallerLambdaAndMissingValues) {
    const auto settings = adptest::FixtureSettings(false);
    // Grid -1, 1 with c = 0; the values 0.5 and 2 give both exponents the spread 1.5 and a sum of
    // logs of 0, so the log-likelihoods tie exactly and the smaller exponent is chosen.
    ADPBoxCox boxcox(*settings, 0, -1, 1, 2, 1.0, 1.0, 0.0);
    ASSERT_EQ(boxcox.GetLambdas(), (std::vector<double>{-1, 1}));
    for (double x : {0.5, 2.0}) boxcox.DoStatistics(adptest::RecordOf({RawReal(x)}));
    EXPECT_TRUE(boxcox.DoStatistics(adptest::RecordOf({RawMissing(2)})).IsOK());
    boxcox.CollectStatisticInfo();
    ASSERT_EQ(boxcox.GetLogLikelihoods()[0], boxcox.GetLogLikelihoods()[1]);
    EXPECT_EQ(boxcox.GetLambda(), -1.0);
    // Exponent -1 turns 0.5 and 2 into -1 and 0.5, and exponent 1 into -0.5 and 1. Both deviate by
    // 0.75 from their mean, so the SD is sqrt(2 * 0.5625 / 1) = sqrt(1.125). The count is still 2
    // because the missing record adds nothing.
    EXPECT_EQ(boxcox.GetLogLikelihoods()[0], ADPBoxCox::LogLikelihood(2, std::sqrt(1.125), -1, 0.0));
    ADPUnivarNumericCat notCont(*settings, 0, false);
    EXPECT_EQ(boxcox.UpateUnivarStatistics(&notCont).GetErrorCode(), Status::kWrongClass);
}

// With c = 3 - 1 = 2 every record has x - c = 1, so y is 0 for each exponent and the SD is 0.
// Rescaling would divide by it, so the update has to return an error.
TEST(ADPBoxCoxTest, ConstantTargetCannotBeRescaled) {
    const auto settings = adptest::FixtureSettings(false);
    ADPBoxCox boxcox(*settings, 0, -1, 1, 1, 3.0, 1.0, 0.0);
    for (int i = 0; i < 3; ++i) boxcox.DoStatistics(adptest::RecordOf({RawReal(3.0)}));
    boxcox.CollectStatisticInfo();
    EXPECT_EQ(boxcox.GetSD(), 0.0);
    ADPUnivarCont derived(*settings, 0);
    // A known minimum set beforehand shows that the refused update leaves the target statistic as
    // it was.
    derived.SetMin(3.0);
    EXPECT_EQ(boxcox.UpateUnivarStatistics(&derived).GetErrorCode(), Status::kValueOutOfRange);
    EXPECT_EQ(derived.GetMin(), 3.0);
    EXPECT_EQ(boxcox.DoStatistics(adptest::RecordOf({RawText("x")})).GetErrorCode(), Status::kUnusableValueType);
}

}  // namespace adp_outlier_box_cox_test
