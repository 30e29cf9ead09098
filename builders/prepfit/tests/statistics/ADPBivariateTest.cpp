// Bivariate statistics and the tests on them: pairwise covariances and correlations against R's
// cov and cor, per-category summaries against tapply, cross tables, Pearson's test against
// chisq.test, the weighted independence fit against a loop in R, the row-effects likelihood
// ratio against the deviance difference of two Poisson fits, the F test against oneway.test,
// and the predictive power from each kind of statistic.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/statistics/ADPBivariate.h"
#include "prepfit/statistics/ADPPredictivePower.h"
#include "prepfit/statistics/ADPUnivariate.h"

#include "ADPStatisticsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace adp_bivariate_test {

using namespace ADPStatistic_8_0_0;
using adptest::Near;
using aktest::RawInteger;
using aktest::RawMissing;
using aktest::RawReal;
using aktest::RawText;
namespace Status = AkADP_8_0_0::ADPStatus;

// For sums and moments. P-values get 1e-10 where they are compared with the golden data, and the
// row-effects fit gets 1e-3.
constexpr double kTol = 1e-12;

// Each name is both the prefix of the golden keys and the switch for weighting: "wt" asks
// FixtureSettings for weights, "unit" does not.
const char* const kSchemes[] = {"unit", "wt"};

// The univariate statistics of a categorical field of the fixture, collected.
std::unique_ptr<ADPStatistics> CatUnivariate(const AkADP_8_0_0::ADPSettings& settings, int index,
                                             const std::vector<AkCommon_820::RawRecord>& records) {
    std::unique_ptr<ADPStatistics> stat;
    // Fields kS and kTcat hold text; any other index is taken as a numeric category, with the last
    // argument true for kNom alone. A continuous field passed here would be treated as categorical
    // too.
    if (index == adptest::kS || index == adptest::kTcat) stat = std::make_unique<ADPUnivarStringCat>(settings, index);
    else stat = std::make_unique<ADPUnivarNumericCat>(settings, index, index == adptest::kNom);
    adptest::Feed(*stat, records);
    return stat;
}

TEST(ADPBivariateTest, PairsEqualRCovAndCor) {
    const auto records = adptest::FixtureRecords();
    const adptest::Golden golden;
    const std::vector<int> fields = {adptest::kTcont, adptest::kX1, adptest::kX2};
    for (const char* scheme : kSchemes) {
        const std::string p = scheme;
        const auto settings = adptest::FixtureSettings(p == "wt");
        ADPBivarContCont pairs(*settings, fields);
        adptest::Feed(pairs, records);
        for (int k = 0; k < 3; ++k) {
            // Only i <= k is visited, six of the nine cells, because the golden keys put the
            // larger index first. The swapped read below checks that the matrix answers the same
            // in either order.
            for (int i = 0; i <= k; ++i) {
                const std::string cell = "." + std::to_string(k) + "." + std::to_string(i);
                EXPECT_TRUE(Near(pairs.GetCovarianceSymMatrix().GetElem(k, i), golden(p + ".cov" + cell), kTol)) << p << cell;
                EXPECT_TRUE(Near(pairs.GetCovarianceSymMatrix().GetElem(i, k), golden(p + ".cov" + cell), kTol)) << p << cell;
                EXPECT_EQ(pairs.GetNumberOfValidSymMatrix().GetElem(k, i), golden(p + ".valid" + cell)) << p << cell;
                // The correlation divides by each field's own variance over all its records.
                const double r = golden(p + ".cov" + cell) /
                    std::sqrt(golden(p + ".cov." + std::to_string(k) + "." + std::to_string(k)) *
                              golden(p + ".cov." + std::to_string(i) + "." + std::to_string(i)));
                // The variances come from the diagonal cells, which use every valid record of
                // their field, while the covariance uses only records where both are valid. With
                // differing gaps, this differs from a purely pairwise correlation.
                EXPECT_TRUE(Near(pairs.GetCorrelationSymMatrix().GetElem(k, i), r, kTol)) << p << cell;
            }
        }
        // tcont and x1 are missing in the same record, so their correlation is R's pairwise one.
        if (p == "unit") {
            EXPECT_TRUE(Near(pairs.GetCorrelationSymMatrix().GetElem(1, 0), golden("unit.rcor.1.0"), kTol));
        }
    }
}

TEST(ADPBivariateTest, PairsWithOneRecordOrNoVariance) {
    const auto settings = adptest::FixtureSettings(false);
    ADPBivarContCont pairs(*settings, {0, 1, 2});
    // Field 0 holds 1, 2, 4, field 1 is constantly 5, and field 2 is valid only in the middle
    // record. One small table thus covers a normal field, one without variance and one with a
    // single value.
    pairs.DoStatistics(adptest::RecordOf({RawReal(1), RawReal(5), RawMissing(2)}));
    pairs.DoStatistics(adptest::RecordOf({RawReal(2), RawReal(5), RawReal(3)}));
    pairs.DoStatistics(adptest::RecordOf({RawInteger(4), RawReal(5), RawMissing(2)}));
    pairs.CollectStatisticInfo();
    EXPECT_EQ(pairs.GetNumberOfValidSymMatrix().GetElem(2, 2), 1.0);
    // A pair counts a record only if both fields are valid, so fields 2 and 0 share just the
    // middle one.
    EXPECT_EQ(pairs.GetNumberOfValidSymMatrix().GetElem(2, 0), 1.0);
    EXPECT_EQ(pairs.GetCovarianceSymMatrix().GetElem(2, 2), 0.0);  // one record: 0, not 0/0
    // The squares of 1, 2, 4 add up to 21, less 49/3 for the mean leaves 14/3, and dividing by n -
    // 1 = 2 gives 7/3.
    EXPECT_DOUBLE_EQ(pairs.GetCovarianceSymMatrix().GetElem(0, 0), 7.0 / 3.0);
    EXPECT_EQ(pairs.GetCorrelationSymMatrix().GetElem(1, 0), 0.0);  // constant field: 0
    EXPECT_EQ(pairs.GetCorrelationSymMatrix().GetElem(2, 0), 0.0);
    // Text in a continuous field is reported through the returned status.
    EXPECT_EQ(pairs.DoStatistics(adptest::RecordOf({RawReal(1), RawText("x"), RawReal(1)})).GetErrorCode(),
              Status::kUnusableValueType);

    // Built with no fields of its own, the copy must take over the source's field list along with
    // its statistics.
    ADPBivarContCont copy(*settings, {});
    ASSERT_TRUE(copy.SetStatisticInfo(&pairs).IsOK());
    EXPECT_EQ(copy.GetVariableIndex(), (std::vector<int>{0, 1, 2}));
    ADPBivarCatTargetCat table(*settings, 0, 1, true);
    // Statistics of another kind are refused, and the refusal must leave the table uncollected.
    EXPECT_EQ(table.SetStatisticInfo(&pairs).GetErrorCode(), Status::kStatisticMismatch);
    EXPECT_FALSE(table.IsInfoCollected());
}

// One row serves two classes: targetIsCat chooses which class is built and which side supplies the
// categories, while the other side is the continuous field being summarised.
struct SummaryCase {
    const char* name;
    int feature;
    int target;
    bool targetIsCat;  // the categories are the target's
};

TEST(ADPBivariateTest, CategorySummariesEqualR) {
    const auto records = adptest::FixtureRecords();
    const adptest::Golden golden;
    const SummaryCase cases[] = {{"x1_tcat", adptest::kX1, adptest::kTcat, true},
                                 {"tcont_ord", adptest::kOrd, adptest::kTcont, false},
                                 {"tcont_s", adptest::kS, adptest::kTcont, false}};
    for (const char* scheme : kSchemes) {
        const auto settings = adptest::FixtureSettings(std::string(scheme) == "wt");
        for (const SummaryCase& c : cases) {
            const std::string p = std::string(scheme) + "." + c.name + ".";
            SCOPED_TRACE(p);
            std::unique_ptr<ADPStatistics> stat;
            // Points into the object that `s` owns. Moving `s` into `stat` passes on ownership
            // without moving the object, so the pointer stays valid for as long as `stat` lives.
            const ADPBivarInfoContCat* info = nullptr;
            if (c.targetIsCat) {
                auto s = std::make_unique<ADPBivarCatTargetCont>(*settings, c.feature, c.target);
                const auto target = CatUnivariate(*settings, c.target, records);
                // The categories come from the univariate statistics, so they are set before any
                // record is fed. The continuous side needs none here and is passed as null.
                ASSERT_TRUE(s->SetUnivarStatistics(nullptr, target.get()).IsOK());
                info = &s->GetStatisticsInfo();
                stat = std::move(s);
            } else {
                auto s = std::make_unique<ADPBivarContTargetCat>(*settings, c.feature, c.target);
                const auto feature = CatUnivariate(*settings, c.feature, records);
                ASSERT_TRUE(s->SetUnivarStatistics(feature.get(), nullptr).IsOK());
                info = &s->GetStatisticsInfo();
                stat = std::move(s);
            }
            adptest::Feed(*stat, records);
            for (unsigned long k = 0; k < info->GetNumberOfCats(); ++k) {
                const std::string q = p + std::to_string(k) + ".";
                MMNWInfo m;
                ASSERT_TRUE(info->GetMMNWInfo(k, m));
                EXPECT_TRUE(Near(m.mean, golden(q + "mean"), kTol)) << q;
                EXPECT_TRUE(Near(m.M2, golden(q + "M2"), kTol)) << q;
                // N is a count of records and must match exactly; W is a sum of weights and gets
                // the tolerance.
                EXPECT_EQ(m.N, golden(q + "N")) << q;
                EXPECT_TRUE(Near(m.W, golden(q + "W"), kTol)) << q;
            }
            // MX2 is compared only where the target is the continuous field.
            if (!c.targetIsCat) {
                EXPECT_TRUE(Near(info->GetMX2(), golden(p + "MX2"), kTol));
            }
            EXPECT_EQ(info->GetNumberOfValid(), golden(p + "valid"));
        }
    }
    // The first category ("B", byte-wise before "a") against tapply.
    EXPECT_TRUE(Near(golden("unit.x1_tcat.0.mean"), golden("unit.x1_tcat.tapplymean.0"), kTol));
    EXPECT_TRUE(Near(golden("unit.x1_tcat.0.M2"), golden("unit.x1_tcat.tapplyss.0"), kTol));
}

// The cross table of a categorical fixture field against tcat.
std::unique_ptr<ADPBivarCatTargetCat> CrossTable(const AkADP_8_0_0::ADPSettings& settings, int feature,
                                                 const std::vector<AkCommon_820::RawRecord>& records) {
    auto table = std::make_unique<ADPBivarCatTargetCat>(settings, feature, adptest::kTcat, true);
    // Both univariate statistics end with this function while the returned table lives on, so the
    // table must not depend on them for the categories that callers read later.
    const auto f = CatUnivariate(settings, feature, records);
    const auto t = CatUnivariate(settings, adptest::kTcat, records);
    // An ASSERT would return without a value, which a function that returns the table cannot do,
    // so a failure is recorded and the function goes on.
    EXPECT_TRUE(table->SetUnivarStatistics(f.get(), t.get()).IsOK());
    adptest::Feed(*table, records);
    return table;
}

TEST(ADPBivariateTest, CrossTablesAndChiSquareEqualR) {
    const auto records = adptest::FixtureRecords();
    const adptest::Golden golden;
    for (const char* scheme : kSchemes) {
        const auto settings = adptest::FixtureSettings(std::string(scheme) == "wt");
        for (const auto& feature : {std::make_pair("nom", adptest::kNom), std::make_pair("s", adptest::kS),
                                    std::make_pair("ord", adptest::kOrd)}) {
            const std::string p = std::string(scheme) + "." + feature.first + ".tcat.";
            SCOPED_TRACE(p);
            const auto table = CrossTable(*settings, feature.second, records);
            const ADPBivarInfoCatCat& info = table->GetStatisticsInfo();
            // Byte order puts capital letters first: "B" is 66 and "a" is 97.
            EXPECT_EQ(info.GetStringTargetCats(), (std::vector<std::string>{"B", "a", "c"}));
            double total = 0.0;
            for (unsigned long i = 0; i < info.GetFeatureNumberOfCats(); ++i) {
                for (unsigned long j = 0; j < info.GetTargetNumberOfCats(); ++j) {
                    const std::string cell = std::to_string(i) + "." + std::to_string(j);
                    double n = 0.0;
                    double w = 0.0;
                    ASSERT_TRUE(info.GetNIJ(i, j, n));
                    ASSERT_TRUE(info.GetWIJ(i, j, w));
                    EXPECT_EQ(n, golden(p + "N." + cell));
                    EXPECT_TRUE(Near(w, golden(p + "W." + cell), kTol));
                    total += n;
                }
            }
            // The valid count must equal the sum over the cells, so no record is counted without
            // landing in one.
            EXPECT_EQ(info.GetNumberOfValid(), total);
            ADPPValueCatFeature test;
            // The flag picks the test: false runs Pearson's test against independence, true the
            // row-effects likelihood ratio for an ordinal target.
            const double pValue = test.Calculate(info, false);
            ASSERT_TRUE(test.GetStatus().IsOK());
            EXPECT_TRUE(Near(pValue, golden(p + "pX2"), 1e-10));
            if (std::string(scheme) == "unit") {
                // Unit weights: the fit is n_i. n_.j / n, and V follows the textbook formula.
                std::vector<std::vector<double>> rows;
                for (const NWNInfo& row : info.GetCells()) rows.push_back(row.NIJ);
                EXPECT_TRUE(Near(CalculatePPCatTargetCat(info.GetNumberOfValid(), rows), golden(p + "V"), 1e-10));
                // The fits read below belong to this call, so it has to come before them. The same
                // object ran Pearson's test above, and its status now speaks for the later run.
                const double g2p = test.Calculate(info, true);
                ASSERT_TRUE(test.GetStatus().IsOK());
                // Calculate returns only the p-value, so the statistic is rebuilt from the two
                // fits as the sum of 2 m1 ln(m1 / m0).
                double g2 = 0.0;
                for (size_t i = 0; i < rows.size(); ++i)
                    for (size_t j = 0; j < rows[i].size(); ++j) {
                        const double m1 = test.GetRowEffectsFit()[i][j];
                        const double m0 = test.GetIndependenceFit()[i][j];
                        // A cell with m0 = 0 would divide by zero. With m1 = 0 the product would
                        // be 0 times minus infinity, not a number, although its limit is 0. Both
                        // kinds of cell are left out of the sum.
                        if (m0 != 0.0 && m1 / m0 > 0.0) g2 += 2.0 * m1 * std::log(m1 / m0);
                    }
                EXPECT_TRUE(Near(g2, golden(p + "G2"), 1e-3)) << g2 << " vs " << golden(p + "G2");
                EXPECT_NEAR(g2p, golden(p + "pG2"), 1e-3);
            }
        }
    }
}

TEST(ADPBivariateTest, FTestEqualsOnewayTest) {
    const auto records = adptest::FixtureRecords();
    const adptest::Golden golden;
    const auto settings = adptest::FixtureSettings(false);
    ADPBivarCatTargetCont byTarget(*settings, adptest::kX1, adptest::kTcat);
    const auto target = CatUnivariate(*settings, adptest::kTcat, records);
    ASSERT_TRUE(byTarget.SetUnivarStatistics(nullptr, target.get()).IsOK());
    adptest::Feed(byTarget, records);
    // One calculator serves both tables below, so the status checked at the end is that of the
    // second calculation.
    ADPPValueCatFeature test;
    EXPECT_TRUE(Near(test.Calculate(byTarget.GetStatisticsInfo()), golden("unit.x1_tcat.pF"), 1e-10));

    ADPBivarContTargetCat byFeature(*settings, adptest::kOrd, adptest::kTcont);
    const auto feature = CatUnivariate(*settings, adptest::kOrd, records);
    ASSERT_TRUE(byFeature.SetUnivarStatistics(feature.get(), nullptr).IsOK());
    adptest::Feed(byFeature, records);
    EXPECT_TRUE(Near(test.Calculate(byFeature.GetStatisticsInfo()), golden("unit.tcont_ord.pF"), 1e-10));
    EXPECT_TRUE(test.GetStatus().IsOK());
}

TEST(ADPBivariateTest, FTestEdges) {
    struct Case {
        const char* name;
        std::vector<MMNWInfo> categories;
        double expected;
        long code;
    };
    // The numbers in braces are mean, M2, N and W. In the first case the means 1 and 5 lie around
    // 3, so the variation between is 3 * 4 + 3 * 4 = 24 with none within: F has no finite value
    // and p is 0. One category leaves r - 1 = 0 degrees of freedom between, and two records in two
    // categories leave N - r = 0 within. Both of these give -1 and an error.
    const Case cases[] = {
        {"no variation within", {{1, 0, 3, 3}, {5, 0, 3, 3}}, 0.0, 0},
        {"one category", {{1, 2, 5, 5}}, -1.0, Status::kComputationFailed},
        {"N equal to r", {{1, 0.5, 1, 1}, {2, 0.5, 1, 1}}, -1.0, Status::kComputationFailed},
    };
    for (const Case& c : cases) {
        ADPBivarInfoContCat info;
        // This call sets the number of categories, and the zeros are only placeholders. The
        // summaries can be put in their slots by index only once the slots exist.
        info.SetCatVariableValue(std::vector<double>(c.categories.size(), 0.0));
        for (size_t k = 0; k < c.categories.size(); ++k) info.SetMMNWInfo(k, c.categories[k], static_cast<double>(k));
        ADPPValueCatFeature test;
        EXPECT_EQ(test.Calculate(info), c.expected) << c.name;
        EXPECT_EQ(test.GetStatus().GetErrorCode(), c.code) << c.name;
    }
}

TEST(ADPBivariateTest, ChiSquareEdges) {
    ADPBivarInfoCatCat info;
    // The last argument names the side: false fills the feature's categories, true the target's.
    info.SetCatVariableValue(std::vector<double>{1, 2}, false);
    info.SetCatVariableValue(std::vector<double>{0}, true);
    info.SetNIJ(0, std::vector<double>{4});
    info.SetNIJ(1, std::vector<double>{6});
    info.SetWIJ(0, std::vector<double>{4});
    info.SetWIJ(1, std::vector<double>{6});
    ADPPValueCatFeature test;
    // Two feature categories against a single target category leave (2 - 1) * (1 - 1) = 0 degrees
    // of freedom, so neither test can be computed. Failure shows both as -1, outside the range of
    // a p-value, and in the status.
    EXPECT_EQ(test.Calculate(info, false), -1.0);
    EXPECT_EQ(test.GetStatus().GetErrorCode(), Status::kComputationFailed);
    EXPECT_EQ(test.Calculate(info, true), -1.0);
    EXPECT_EQ(test.GetStatus().GetErrorCode(), Status::kComputationFailed);

    // Scores in integers.
    ADPBivarInfoCatCat seven;
    seven.SetCatVariableValue(std::vector<double>{0, 1, 2, 3, 4, 5, 6}, true);
    std::vector<int> scores;
    // Seven categories are spread over 0 to 100 in steps of 100 / 6 and cut to integers, not
    // rounded: index 1 gives 16.67 and so 16, index 4 gives 66.67 and so 66.
    for (int j = 0; j < 7; ++j) scores.push_back(ADPPValueCatFeature::RescaleTargetOrder(seven, j));
    EXPECT_EQ(scores, (std::vector<int>{0, 16, 33, 50, 66, 83, 100}));

    // A 2x2 table: the independence fit is n_i. n_.j / n and Pearson's test is the textbook one.
    ADPBivarInfoCatCat square;
    square.SetCatVariableValue(std::vector<std::string>{"x", "y"}, false);
    square.SetCatVariableValue(std::vector<std::string>{"p", "q"}, true);
    square.SetNIJ(0, std::vector<double>{10, 20});
    square.SetNIJ(1, std::vector<double>{30, 15});
    square.SetWIJ(0, std::vector<double>{10, 20});
    square.SetWIJ(1, std::vector<double>{30, 15});
    // The calculator failed twice above, so this also shows that an earlier error does not spoil
    // the next calculation.
    const double p = test.Calculate(square, false);
    // Row 0 sums to 30, column 0 to 40 and the table to 75, so the fitted count is 16.
    EXPECT_DOUBLE_EQ(test.GetIndependenceFit()[0][0], 30.0 * 40.0 / 75.0);
    // Here 75 * 450 * 450 / 1890000 is about 8.04.
    const double x2 = 75.0 * std::pow(10.0 * 15.0 - 20.0 * 30.0, 2) / (30.0 * 45.0 * 40.0 * 35.0);
    // With one degree of freedom the upper tail of chi-square at x2 equals erfc(sqrt(x2 / 2)),
    // which gives a p-value independent of the library's own distribution code.
    EXPECT_NEAR(p, std::erfc(std::sqrt(x2 / 2.0)), 1e-12);
    double n = 0;
    // An index past the table is answered with false, for reading and for writing alike.
    EXPECT_FALSE(square.GetNIJ(2, 0, n));
    EXPECT_FALSE(square.SetNIJ(0, 2, 1.0));
    EXPECT_EQ(ADPPValueCatFeature::AccumulateNIJ(square, 5, true), 0.0);
    // False sums over a column: 20 + 15 = 35, where row 1 would give 45. An index outside the
    // table, as in the line above, sums to 0.
    EXPECT_EQ(ADPPValueCatFeature::AccumulateNIJ(square, 1, false), 35.0);
    // Comes last because it changes the table: feature category 0 goes and "y" moves up to index
    // 0.
    ASSERT_TRUE(square.RemoveInfo(0));
    EXPECT_EQ(square.GetStringFeatureCats(), (std::vector<std::string>{"y"}));
    EXPECT_EQ(square.GetFeatureNumberOfCats(), 1u);
}

TEST(ADPBivariateTest, EmptyRowOfAWeightedTable) {
    // The empty row's factor goes to 0 once and stays there (no 0/0): its fitted counts are 0 and
    // leave the statistic; the other rows are fitted as without it.
    ADPBivarInfoCatCat info;
    info.SetCatVariableValue(std::vector<double>{1, 2, 3}, false);
    info.SetCatVariableValue(std::vector<double>{0, 1}, true);
    info.SetNIJ(0, std::vector<double>{5, 3});
    info.SetNIJ(1, std::vector<double>{0, 0});
    info.SetNIJ(2, std::vector<double>{2, 7});
    info.SetWIJ(0, std::vector<double>{2.5, 6});
    info.SetWIJ(1, std::vector<double>{0, 0});
    info.SetWIJ(2, std::vector<double>{3, 7});
    // Both tests start from the independence fit, so the empty row must come through each of them.
    for (bool ordinal : {false, true}) {
        ADPPValueCatFeature test;
        const double p = test.Calculate(info, ordinal);
        ASSERT_TRUE(test.GetStatus().IsOK()) << ordinal;
        EXPECT_GE(p, 0.0) << ordinal;
        EXPECT_LE(p, 1.0) << ordinal;
        // Compared exactly: the fitted counts must be a true 0, and a NaN from 0/0 would fail
        // here.
        EXPECT_EQ(test.GetIndependenceFit()[1][0], 0.0);
        EXPECT_EQ(test.GetIndependenceFit()[1][1], 0.0);
        double fitted = 0.0;
        for (const auto& row : test.GetIndependenceFit()) fitted += row[0] + row[1];
        // The fit keeps the total of the counts, 5 + 3 + 2 + 7 = 17, and not that of the weights,
        // 18.5.
        EXPECT_NEAR(fitted, 17.0, 1e-9);
    }
}

TEST(ADPBivariateTest, CramersVLeavesOutEmptyRowsAndColumns) {
    // One empty row and one empty column: k = min(2, 2) - 1 = 1.
    const std::vector<std::vector<double>> table = {{5, 0, 1}, {0, 0, 0}, {2, 0, 6}};
    // The margins and cells below are the table without its empty row and column, so the statistic
    // can be worked out by hand.
    const double n = 14;
    const double r[] = {6, 8};
    const double c[] = {7, 7};
    const double cells[2][2] = {{5, 1}, {2, 6}};
    double x2 = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) x2 += std::pow(cells[i][j] - r[i] * c[j] / n, 2) / (r[i] * c[j] / n);
    // The fitted counts are 3, 3, 4, 4 and each cell is off by 2, so x2 = 4/3 + 4/3 + 1 + 1 = 14/3
    // and V = sqrt(1/3), about 0.577. Counting the empty row and column would make k = 2 and V
    // only about 0.408.
    EXPECT_DOUBLE_EQ(CalculatePPCatTargetCat(n, table), std::sqrt(x2 / n));
    // A single row makes k = 0, and an empty table has no records to divide by; both give 0.
    EXPECT_EQ(CalculatePPCatTargetCat(6, {{1, 2, 3}}), 0.0);
    EXPECT_EQ(CalculatePPCatTargetCat(0, {}), 0.0);
}

TEST(ADPBivariateTest, PredictivePowerOfAContinuousFeature) {
    const auto records = adptest::FixtureRecords();
    const auto settings = adptest::FixtureSettings(true);
    // Against the categorical target: bins as many as the target's categories.
    ADPUnivarCont x1(*settings, adptest::kX1);
    // The bins are laid over the feature's observed range, so its own pass has to finish before
    // SetUnivarStatistics.
    adptest::Feed(x1, records);
    const auto target = CatUnivariate(*settings, adptest::kTcat, records);
    ADPBivarCatTargetContPredictivePower binned(*settings, adptest::kX1, adptest::kTcat);
    ASSERT_TRUE(binned.SetUnivarStatistics(&x1, target.get()).IsOK());
    ASSERT_EQ(binned.GetFeatureNumberOfCats(), 3u);
    // The last bound lies one above the maximum, so the largest value falls inside the last bin
    // and not on its edge.
    EXPECT_EQ(binned.GetNumericFeatureCats()[2], x1.GetMax() + 1.0);
    adptest::Feed(binned, records);
    double counted = 0;
    for (const auto& row : binned.GetNIJ()) for (double v : row) counted += v;
    // Every valid record must sit in exactly one cell.
    EXPECT_EQ(counted, binned.GetNumberOfValid());
    ADPPredictivePowerCalculator calculator;
    ASSERT_TRUE(calculator.CalculateCatTargetCont(&binned).IsOK());
    EXPECT_DOUBLE_EQ(calculator.GetPredictivePowerValue(), CalculatePPCatTargetCat(binned.GetNumberOfValid(), binned.GetNIJ()));
    // The categorical statistics are handed over in the feature's place, where continuous ones are
    // required.
    EXPECT_EQ(ADPBivarCatTargetContPredictivePower(*settings, 0, 1).SetUnivarStatistics(target.get(), target.get()).GetErrorCode(),
              Status::kWrongClass);

    // Against the continuous target: from the pairs when they hold both, else from the records.
    ADPBivarContCont pairs(*settings, {adptest::kTcont, adptest::kX1});
    adptest::Feed(pairs, records);
    ADPBivarContTargetContPredictivePower fromPairs(*settings, adptest::kX1, adptest::kTcont);
    // These pairs already hold the feature and the target, so the correlation is ready without a
    // pass over the records.
    ASSERT_TRUE(fromPairs.SetStatisticInfo(&pairs).IsOK());
    EXPECT_TRUE(fromPairs.IsInfoCollected());
    ADPBivarContCont targetOnly(*settings, {adptest::kTcont});
    adptest::Feed(targetOnly, records);
    ADPBivarContTargetContPredictivePower fromRecords(*settings, adptest::kX1, adptest::kTcont);
    // Pairs that know only the target are accepted, but the object stays uncollected until the
    // records have been fed to it.
    ASSERT_TRUE(fromRecords.SetStatisticInfo(&targetOnly).IsOK());
    EXPECT_FALSE(fromRecords.IsInfoCollected());
    adptest::Feed(fromRecords, records);
    // The two routes, from the stored pairs and from a pass of its own, must reach the same
    // correlation.
    EXPECT_TRUE(Near(fromRecords.GetCorrelation(), fromPairs.GetCorrelation(), kTol));
    ASSERT_TRUE(calculator.CalculateContTargetCont(&fromPairs).IsOK());
    // For two continuous fields the power is the squared correlation, so its sign does not matter.
    EXPECT_DOUBLE_EQ(calculator.GetPredictivePowerValue(), fromPairs.GetCorrelation() * fromPairs.GetCorrelation());
    ADPBivarContCont noTarget(*settings, {adptest::kX1});
    // The target's statistics cannot be done without: pairs that lack the target are refused,
    // whereas pairs that lack only the feature were accepted above.
    EXPECT_EQ(ADPBivarContTargetContPredictivePower(*settings, 0, adptest::kTcont).SetStatisticInfo(&noTarget).GetErrorCode(),
              Status::kStatisticMismatch);
    EXPECT_EQ(calculator.CalculateContTargetCont(&binned).GetErrorCode(), Status::kWrongClass);
}

TEST(ADPBivariateTest, PredictivePowerEdges) {
    const auto settings = adptest::FixtureSettings(false);
    // A constant feature read from the records: variance 0, correlation 0.
    ADPBivarContCont targetOnly(*settings, {1});
    // Field 0, the feature, is constantly 3, and field 1, the target, varies. This pass collects
    // the target alone; the feature is read in the second pass below.
    for (double y : {1.0, 2.0, 4.0}) targetOnly.DoStatistics(adptest::RecordOf({RawReal(3), RawReal(y)}));
    targetOnly.CollectStatisticInfo();
    ADPBivarContTargetContPredictivePower constant(*settings, 0, 1);
    constant.SetStatisticInfo(&targetOnly);
    for (double y : {1.0, 2.0, 4.0}) constant.DoStatistics(adptest::RecordOf({RawReal(3), RawReal(y)}));
    constant.CollectStatisticInfo();
    EXPECT_EQ(constant.GetCorrelation(), 0.0);

    // A target without variation: the share explained is 0.
    ADPBivarContTargetCat flat(*settings, 0, 1);
    ADPBivarInfoContCat info;
    info.SetCatVariableValue(std::vector<double>{1, 2});
    // Both categories have mean 5 and M2 0, and MX2 is 0 as well, so a share computed directly
    // would be 0/0.
    info.SetMMNWInfo(0, {5, 0, 2, 2});
    info.SetMMNWInfo(1, {5, 0, 2, 2});
    info.SetMX2(0.0);
    flat.SetStatisticsInfo(info);
    // Statistics set from outside count as collected; no record has to be fed.
    EXPECT_TRUE(flat.IsInfoCollected());
    ADPPredictivePowerCalculator calculator;
    ASSERT_TRUE(calculator.CalculateContTargetCat(&flat).IsOK());
    EXPECT_EQ(calculator.GetPredictivePowerValue(), 0.0);

    // A value beyond the bins, or a target value without a category, ends the pass.
    ADPUnivarCont feature(*settings, 0);
    // The range 0 to 3 and the two target categories below give two bins of width 1.5: the first
    // ends at 1.5, the last at 3 + 1 = 4.
    for (double x : {0.0, 3.0}) feature.DoStatistics(adptest::RecordOf({RawReal(x), RawText("a")}));
    feature.CollectStatisticInfo();
    ADPUnivarStringCat target(*settings, 1);
    for (const char* t : {"a", "b"}) target.DoStatistics(adptest::RecordOf({RawReal(0), RawText(t)}));
    target.CollectStatisticInfo();
    ADPBivarCatTargetContPredictivePower binned(*settings, 0, 1);
    ASSERT_TRUE(binned.SetUnivarStatistics(&feature, &target).IsOK());
    EXPECT_TRUE(binned.DoStatistics(adptest::RecordOf({RawReal(1.5), RawText("a")})).IsOK());  // the bound closes bin 0
    EXPECT_TRUE(binned.DoStatistics(adptest::RecordOf({RawReal(3.0), RawText("b")})).IsOK());  // the maximum: last bin
    EXPECT_EQ(binned.GetNIJ()[0][0], 1.0);
    EXPECT_EQ(binned.GetNIJ()[1][1], 1.0);
    // The feature value fits a bin but "z" is no known category, and here that is an error. The
    // cross table of two categorical fields passes over such a record instead.
    EXPECT_EQ(binned.DoStatistics(adptest::RecordOf({RawReal(1.0), RawText("z")})).GetErrorCode(), Status::kValueOutOfRange);
}

TEST(ADPBivariateTest, CategoriesAndSkippedRecords) {
    const std::vector<std::string> texts = {"B", "a"};
    const std::vector<double> numbers = {1.0, 2.5};
    // Text is looked up among the texts and numbers among the numbers. Case counts, so "A" does
    // not match "a", an integer 1 matches 1.0, and an empty value gives -1.
    EXPECT_EQ(IndexInCats(RawText("a"), texts, numbers), 1);
    EXPECT_EQ(IndexInCats(RawText("A"), texts, numbers), -1);
    EXPECT_EQ(IndexInCats(RawReal(2.5), texts, numbers), 1);
    EXPECT_EQ(IndexInCats(RawInteger(1), texts, numbers), 0);
    EXPECT_EQ(IndexInCats(AkCommon_820::RawData(), texts, numbers), -1);

    const auto settings = adptest::FixtureSettings(false);
    ADPUnivarStringCat feature(*settings, 0);
    ADPUnivarStringCat target(*settings, 1);
    // Fed as "a" then "B", yet the categories are expected as "B", "a": the order is sorted, not
    // that of arrival.
    for (const char* v : {"a", "B"}) {
        feature.DoStatistics(adptest::RecordOf({RawText(v), RawText(v)}));
        target.DoStatistics(adptest::RecordOf({RawText(v), RawText(v)}));
    }
    feature.CollectStatisticInfo();
    target.CollectStatisticInfo();
    ADPBivarCatTargetCat table(*settings, 0, 1, true);
    ASSERT_TRUE(table.SetUnivarStatistics(&feature, &target).IsOK());
    EXPECT_EQ(table.GetStatisticsInfo().GetStringFeatureCats(), texts);
    // Of the three records only this one counts: "a" is row 1 and "B" column 0, the cell read
    // below. The others have an unknown feature category and a missing target.
    table.DoStatistics(adptest::RecordOf({RawText("a"), RawText("B")}));
    table.DoStatistics(adptest::RecordOf({RawText("new"), RawText("B")}));  // no category: left out
    table.DoStatistics(adptest::RecordOf({RawText("a"), RawMissing(3)}));
    table.CollectStatisticInfo();
    EXPECT_EQ(table.GetStatisticsInfo().GetNumberOfValid(), 1.0);
    double n = 0;
    table.GetStatisticsInfo().GetNIJ(1, 0, n);
    EXPECT_EQ(n, 1.0);
    ADPUnivarCont cont(*settings, 0);
    // Continuous statistics offer no categories, so they are refused for a categorical feature
    // even though the target's are fit.
    EXPECT_EQ(ADPBivarCatTargetCat(*settings, 0, 1, true).SetUnivarStatistics(&cont, &target).GetErrorCode(),
              Status::kUnivariateStatsUnfit);
}

}  // namespace adp_bivariate_test
