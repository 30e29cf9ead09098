/*
 * Checks the significance tests that AkModelTests computes for linear contrasts L b of parameter
 * estimates, on the linear scale and, through a link function, on the scale of the means. Each
 * test hands over estimates, their covariance, a redundancy set and a denominator df, then sets
 * test type, adjustment and confidence level before calling a Compute method, because those
 * settings decide what the call yields. Expected numbers come from labelled R and statsmodels
 * files, from quantiles written in the code, or from a hand calculation next to the check.
 * Undefined results are expected as the AkMV missing value rather than as NaN, while rejected
 * input shows up in the returned AkStatus.
 */
#include "lsqcore/AkModelTests.h"

#include "lsqcore/AkLinkFunctions.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/protocol/AkQueryCancel.h"

#include "DisplayCapture.h"
#include "TestData.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ReVero_820 {
namespace ak_model_tests_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using lsqtest::ReadLabelled;

// Only the diagonal is written, so the tests rely on the constructor's true flag leaving zeros
// elsewhere. As a covariance this gives each estimate variance 1 and no correlation.
AkSymMatrix Identity(int n) {
    AkSymMatrix m(n, true);
    for (int i = 0; i < n; ++i) m.SetElem(i, i, 1.0);
    return m;
}

// The column count is taken from the first row, so the list must hold at least one row and no row
// may be longer than the first. A matrix without rows therefore has to be built with the
// AkRectMatrix constructor, as the empty L test does.
AkRectMatrix Rows(const std::vector<std::vector<double>>& rows) {
    AkRectMatrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), true);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) m.SetElem(static_cast<int>(r), static_cast<int>(c), rows[r][c]);
    return m;
}

// Seven chi-square tests of estimates with unit variances, one per row of the identity.
class AdjustmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        r_ = ReadLabelled("model_tests_r.txt");
        py_ = ReadLabelled("model_tests_sidak.txt");
        // Indexing a map with an unknown label inserts an empty vector, so this size check also
        // catches a label missing from the data file. A fatal failure here keeps the test body
        // from running.
        ASSERT_EQ(r_["b"].size(), 7u);
        b_ = r_["b"];
        cov_ = Identity(7);
        redundant_ = AkBitSet(7);
        // With an identity L, row i estimates b_[i] itself, which makes each expected statistic a
        // plain function of one estimate.
        l_ = AkRectMatrix(7, 7, true);
        for (int i = 0; i < 7; ++i) l_.SetElem(i, i, 1.0);
    }
    // Builds a new AkModelTests for each method, so no setting carries over between cases. The
    // last argument 0 leaves the family size to be counted from the rows of L, here 7, and the
    // zero vector holds one hypothesized value per row.
    std::vector<AkTestStats> Run(AkConst::AkPAdjustMethod method, AkTestStats& overall) {
        AkModelTests tests(b_, redundant_, cov_, 20.0, nullptr);
        tests.SetTestType(AkConst::TEST_CHI_SQUARE);
        tests.SetPAdjustment(method);
        tests.SetConfidenceLevel(0.95);
        std::vector<AkTestStats> rows;
        EXPECT_TRUE(tests.ComputeOvAndIndTests(l_, std::vector<double>(7, 0.0), rows, overall, 0).IsOK());
        return rows;
    }
    std::map<std::string, std::vector<double>> r_, py_;
    std::vector<double> b_;
    AkSymMatrix cov_;
    AkBitSet redundant_;
    AkRectMatrix l_;
};

// Significances are 1 - CDF, compared absolutely to 1e-12.
TEST_F(AdjustmentTest, MatchRPAdjustAndStatsmodelsMultipletests) {
    // The first case applies no adjustment, so its expected values are the raw significances. The
    // two Sidak methods are compared with the statsmodels file and the others with R.
    const struct {
        AkConst::AkPAdjustMethod method;
        std::vector<double> expected;
    } cases[] = {{AkConst::PADJ_LSD, r_["sig"]},
                 {AkConst::PADJ_BONFERRONI, r_["bonferroni"]},
                 {AkConst::PADJ_SEQ_BONFERRONI, r_["holm"]},
                 {AkConst::PADJ_SIDAK, py_["sidak"]},
                 {AkConst::PADJ_SEQ_SIDAK, py_["holm-sidak"]}};
    for (const auto& c : cases) {
        ASSERT_EQ(c.expected.size(), 7u);
        AkTestStats overall;
        const std::vector<AkTestStats> rows = Run(c.method, overall);
        ASSERT_EQ(rows.size(), 7u);
        // Starts above any possible probability, so the first row always replaces it. The overall
        // adjusted significance must equal the smallest adjusted row significance, not an
        // adjustment of the overall one.
        double smallest = 2.0;
        for (int i = 0; i < 7; ++i) {
            EXPECT_NEAR(rows[i].GetSig(), r_["sig"][i], 1e-12) << c.method << " row " << i;
            EXPECT_NEAR(rows[i].GetAdjSig(), c.expected[i], 1e-12) << c.method << " row " << i;
            // With variance 1 and hypothesized value 0, (b - 0)^2 / 1 is just b squared.
            EXPECT_NEAR(rows[i].GetWald(), b_[i] * b_[i], 1e-13) << i;
            EXPECT_EQ(rows[i].GetNNonRedunRows(), 7);
            EXPECT_TRUE(rows[i].IsUsedInOverallTest());
            smallest = std::min(smallest, c.expected[i]);
        }
        EXPECT_NEAR(overall.GetAdjSig(), smallest, 1e-12) << c.method;
        EXPECT_EQ(overall.GetDF(), 7.0);
        EXPECT_EQ(overall.GetNNonRedunRows(), 7);
        // The covariance is the identity, so the joint quadratic form has no cross terms and
        // reduces to the sum of the squared estimates, on 7 df.
        double w = 0;
        for (double x : b_) w += x * x;
        EXPECT_NEAR(overall.GetWald(), w, 1e-12);
    }
}

// In a step-down method the bounds of a row depend on how many tests are left when its turn comes,
// so the most significant row gets the widest interval. The standard errors are 1, which makes the
// half width equal to the normal quantile.
TEST_F(AdjustmentTest, StepDownBoundsUseTheRunningAdjustment) {
    AkTestStats overall;
    const std::vector<AkTestStats> rows = Run(AkConst::PADJ_SEQ_BONFERRONI, overall);
    // Smallest significance (row 2): m = 7, bound probability 1 - 0.05 / 14.
    const double q7 = 2.690109527158866; // qnorm(1 - 0.05 / 14)
    EXPECT_NEAR(rows[2].GetLowerConfidenceInterval(), b_[2] - q7, 1e-9);
    EXPECT_NEAR(rows[2].GetUpperConfidenceInterval(), b_[2] + q7, 1e-9);
    // Second smallest (row 4): 6 tests left.
    const double q6 = 2.6382572734767509; // qnorm(1 - 0.05 / 12)
    EXPECT_NEAR(rows[4].GetLowerConfidenceInterval(), b_[4] - q6, 1e-9);
}

TEST(AkModelTestsTest, OverallFTestMatchesLmFStatistic) {
    auto r = ReadLabelled("model_tests_r.txt");
    const std::vector<double> b = r["lm_coef"];
    ASSERT_EQ(b.size(), 5u);
    AkSymMatrix cov(5, true);
    for (int i = 0; i < 5; ++i) {
        const std::vector<double>& row = r["lm_vcov_row" + std::to_string(i)];
        // Only the lower triangle is filled, since the matrix type is symmetric and element (j, i)
        // is the same as (i, j).
        for (int j = 0; j <= i; ++j) cov.SetElem(i, j, row[j]);
    }
    const AkBitSet redundant(5);
    AkModelTests tests(b, redundant, cov, r["lm_df"][0], nullptr);
    tests.SetTestType(AkConst::TEST_WALD_F);
    // Every parameter but the intercept.
    const AkRectMatrix l = Rows({{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}});
    AkTestStats t;
    ASSERT_TRUE(tests.ComputeOverallTest(l, t).IsOK());
    // The tolerance is scaled by the F value, so it asks for relative rather than absolute
    // agreement.
    EXPECT_NEAR(t.GetWald(), r["lm_F"][0], 1e-9 * r["lm_F"][0]);
    // The numerator df is the rank of L, four independent rows, and the denominator df is the one
    // passed to the constructor.
    EXPECT_EQ(t.GetDF(), 4.0);
    EXPECT_EQ(t.GetDF2(), 13.0);
    EXPECT_NEAR(t.GetSig(), r["lm_F_p"][0], 1e-12);
    EXPECT_TRUE(t.IsUsedInOverallTest());
    EXPECT_TRUE(AkMV::IsMissing(t.GetAdjSig())); // no adjustment asked for

    // The same test appended to a list.
    AkModelTestStats list;
    EXPECT_TRUE(tests.ComputeModelTest(l, AkStatus(), list).IsOK());
    ASSERT_EQ(list.GetNTests(), 1);
    EXPECT_NEAR(list.GetTestStats(0)->GetWald(), r["lm_F"][0], 1e-9 * r["lm_F"][0]);
    EXPECT_TRUE(list.GetStatus(0)->IsOK());
    EXPECT_EQ(list.GetLMatrix(0)->GetNRows(), 4);

    // One t test of x1: t = b / se with 13 df.
    AkTestStats row;
    tests.SetConfidenceLevel(0.95);
    ASSERT_TRUE(tests.ComputeIndivTest(l, 0, 0.0, 1, row, true));
    const double se = std::sqrt(r["lm_vcov_row1"][1]);
    EXPECT_NEAR(row.GetStandardError(), se, 1e-15);
    // For a row test under the F type the Wald field holds the signed t ratio, not its square.
    EXPECT_NEAR(row.GetWald(), b[1] / se, 1e-10);
    EXPECT_EQ(row.GetDF(), 1.0);
    EXPECT_EQ(row.GetDF2(), 13.0);
    EXPECT_NEAR(row.GetLowerConfidenceInterval(), b[1] - 2.1603686564627917 * se, 1e-10); // qt(0.975, 13)
}

TEST(AkModelTestsTest, ModelTestPassesPriorStatusesAndFlagsEmptyL) {
    const std::vector<double> b{1.0, 2.0};
    const AkSymMatrix cov = Identity(2);
    const AkBitSet redundant(2);
    AkModelTests tests(b, redundant, cov, 10.0, nullptr);
    AkModelTestStats list;
    // An empty L is answered with 321, yet it still adds an entry. All four calls append to the
    // list, refused ones included, so the indices used below follow the order of the calls.
    EXPECT_EQ(tests.ComputeModelTest(AkRectMatrix(0, 2, true), AkStatus(), list).GetErrorCode(), 321);
    EXPECT_EQ(tests.ComputeModelTest(Rows({{1, 0}}), AkLsqStatus::Error(AkLsqStatus::kBadRequest), list).GetErrorCode(), 303);
    EXPECT_EQ(tests.ComputeModelTest(Rows({{1, 0}}), AkStatus(5, true), list).GetErrorCode(), 5);
    // A prior 321 warning is tested.
    EXPECT_TRUE(tests.ComputeModelTest(Rows({{1, 0}}), AkLsqStatus::Warning(AkLsqStatus::kNothingToTest), list).IsOK());
    ASSERT_EQ(list.GetNTests(), 4);
    EXPECT_EQ(list.GetTestStats(0)->GetDF(), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(list.GetTestStats(1)->GetWald()));
    // The contrast picks b[0] = 1 with variance 1, so the statistic is 1 * 1 / 1 = 1.
    EXPECT_NEAR(list.GetTestStats(3)->GetWald(), 1.0, 1e-15);
    // Wrong column count.
    AkTestStats t;
    const AkStatus s = tests.ComputeOverallTest(Rows({{1, 0, 0}}), t);
    EXPECT_EQ(s.GetErrorCode(), 322);
    EXPECT_TRUE(s.IsError());
    // The status carries the column count found in L first, then the number of parameters it
    // should match.
    EXPECT_EQ(s.GetDiscreteDatum(0), 3);
    EXPECT_EQ(s.GetDiscreteDatum(1), 2);
}

TEST(AkModelTestsTest, ZeroVarianceAndZeroRank) {
    const std::vector<double> b{1.5, 0.0, 2.0};
    AkSymMatrix cov(3, true);
    cov.SetElem(2, 2, 4.0); // parameters 0 and 1 have no variance
    const AkBitSet redundant(3);
    AkModelTests tests(b, redundant, cov, 10.0, nullptr);
    tests.SetTestType(AkConst::TEST_WALD_F);
    AkTestStats row;
    // An estimate of 1.5 with zero standard error is infinitely far from the hypothesized 0, hence
    // significance 0. The second contrast below is 0 over 0, which decides nothing and leaves the
    // significance missing.
    ASSERT_TRUE(tests.ComputeIndivTest(Rows({{1, 0, 0}}), 0, 0.0, 1, row, false));
    EXPECT_EQ(row.GetSig(), 0.0);
    EXPECT_EQ(row.GetAdjSig(), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(row.GetDF()));
    EXPECT_EQ(row.GetDF2(), 10.0);
    AkTestStats zero;
    ASSERT_TRUE(tests.ComputeIndivTest(Rows({{0, 1, 0}}), 0, 0.0, 1, zero, false));
    EXPECT_TRUE(AkMV::IsMissing(zero.GetSig()));

    // L Sigma L' = 0 with L b != 0: rank 0, Sig 0, DF missing.
    AkTestStats overall;
    ASSERT_TRUE(tests.ComputeOverallTest(Rows({{1, 0, 0}, {0, 1, 0}}), overall).IsOK());
    EXPECT_TRUE(AkMV::IsMissing(overall.GetDF()));
    EXPECT_EQ(overall.GetSig(), 0.0);
    EXPECT_TRUE(overall.IsUsedInOverallTest());
    // All-zero rows: rank 0 and no significance.
    AkTestStats none;
    ASSERT_TRUE(tests.ComputeOverallTest(AkRectMatrix(2, 3, true), none).IsOK());
    EXPECT_TRUE(AkMV::IsMissing(none.GetDF()));
    EXPECT_TRUE(AkMV::IsMissing(none.GetSig()));
}

TEST(AkModelTestsTest, CheckRowsCountsMultiplesOnce) {
    const AkRectMatrix l = Rows({{1, 2, 0}, {0, 0, 0}, {2, 4, 0}, {0, 1, 1}, {-0.5, -1, 0}});
    std::vector<int> cls;
    int m = 0;
    // A class of -1 marks a row that counts as a test of its own, -2 a row of zeros, and a value
    // from 0 up is the index of the earlier row it is a multiple of. Row 2 is 2 times row 0 and
    // row 4 is -0.5 times row 0, so only rows 0 and 3 count and m is 2.
    CheckRows(l, nullptr, cls, m);
    EXPECT_EQ(cls, (std::vector<int>{-1, -2, 0, -1, 0}));
    EXPECT_EQ(m, 2);
    // Hypothesized values that are not in proportion break the multiple.
    const double h[] = {1, 0, 3, 0, -0.5};
    CheckRows(l, h, cls, m);
    EXPECT_EQ(cls, (std::vector<int>{-1, -2, -1, -1, 0}));
    EXPECT_EQ(m, 3);
}

TEST(AkModelTestsTest, ProportionalRowsShareTheSequentialAdjustment) {
    const std::vector<double> b{0.9, -2.0, 0.3};
    const AkSymMatrix cov = Identity(3);
    const AkBitSet redundant(3);
    AkModelTests tests(b, redundant, cov, 10.0, nullptr);
    tests.SetPAdjustment(AkConst::PADJ_SEQ_BONFERRONI);
    tests.SetConfidenceLevel(0.95);
    const AkRectMatrix l = Rows({{1, 0, 0}, {0, 1, 0}, {2, 0, 0}});
    std::vector<AkTestStats> rows;
    AkTestStats overall;
    ASSERT_TRUE(tests.ComputeOvAndIndTests(l, {0, 0, 0}, rows, overall, 0).IsOK());
    // Row 2 is twice row 0 and tests the same hypothesis, so counting it would make the sequential
    // adjustment too strict.
    EXPECT_EQ(overall.GetNNonRedunRows(), 2);
    // Row 1 first (m = 2), then row 0 with one test left; row 2 copies row 0.
    EXPECT_NEAR(rows[1].GetAdjSig(), 2.0 * rows[1].GetSig(), 1e-15);
    // The running maximum keeps adjusted significances from falling as the steps go on: row 0 may
    // not end below row 1, which was handled before it.
    EXPECT_NEAR(rows[0].GetAdjSig(), std::max(rows[0].GetSig(), rows[1].GetAdjSig()), 1e-15);
    EXPECT_EQ(rows[2].GetAdjSig(), rows[0].GetAdjSig());
    // Row 2 estimates 2 * 0.9 = 1.8 with twice the standard error, so its interval is that of row
    // 0 stretched by 2, not a plain copy.
    const double half0 = rows[0].GetContrastEstimate() - rows[0].GetLowerConfidenceInterval();
    EXPECT_NEAR(rows[2].GetLowerConfidenceInterval(), 1.8 - 2.0 * half0, 1e-12);
    EXPECT_NEAR(rows[2].GetUpperConfidenceInterval(), 1.8 + 2.0 * half0, 1e-12);
    // Family of five tests given by the caller.
    ASSERT_TRUE(tests.ComputeOvAndIndTests(Rows({{0, 1, 0}}), {0}, rows, overall, 5).IsOK());
    EXPECT_NEAR(rows[0].GetAdjSig(), 5.0 * rows[0].GetSig(), 1e-15);
}

TEST(AkModelTestsTest, CriticalValuesForTheAdjustments) {
    const std::vector<double> b{0.0};
    const AkSymMatrix cov = Identity(1);
    const AkBitSet redundant(1);
    AkModelTests tests(b, redundant, cov, 13.0, nullptr);
    tests.SetTestType(AkConst::TEST_CHI_SQUARE);
    // R: qnorm(0.975), qnorm(1 - 0.05/6), qnorm(0.5 + 0.5 * 0.95^(1/3)).
    EXPECT_NEAR(tests.ComputeAdjPercentile(AkConst::PADJ_LSD, 0.05, 3, 0.0), 1.9599639845400536, 1e-12);
    EXPECT_NEAR(tests.ComputeAdjPercentile(AkConst::PADJ_BONFERRONI, 0.05, 3, 0.0), 2.3939797998185104, 1e-12);
    EXPECT_NEAR(tests.ComputeAdjPercentile(AkConst::PADJ_SIDAK, 0.05, 3, 0.0), 2.3877378870708172, 1e-12);
    // A sequential method has no single critical value, because the quantile changes with the
    // step, so the answer is missing.
    EXPECT_TRUE(AkMV::IsMissing(tests.ComputeAdjPercentile(AkConst::PADJ_SEQ_SIDAK, 0.05, 3, 0.0)));
    tests.SetTestType(AkConst::TEST_WALD_F);
    // The second argument 0 leaves the 13 df given to the constructor in force.
    EXPECT_NEAR(tests.ComputePercentile(0.975, 0.0), 2.1603686564627917, 1e-12); // qt(0.975, 13)
    tests.SetTestType(static_cast<AkConst::AkTestType>(7));
    EXPECT_TRUE(AkMV::IsMissing(tests.ComputePercentile(0.975, 5.0)));
}

TEST(AkModelTestsTest, Display) {
    const std::vector<double> b{1.0};
    const AkSymMatrix cov = Identity(1);
    const AkBitSet redundant(1);
    AkModelTests tests(b, redundant, cov, 13.0, nullptr);
    std::string text = displaytest::Captured([&] { tests.Display(); });
    EXPECT_NE(text.find("AkModelTests display start"), std::string::npos);
    EXPECT_NE(text.find("Degrees of freedom = 13"), std::string::npos);
    // The percentile is displayed only once a confidence level has been set, so it must be absent
    // here and present after the next call.
    EXPECT_EQ(text.find("Percentile"), std::string::npos);
    tests.SetConfidenceLevel(0.9);
    text = displaytest::Captured([&] { tests.Display(); });
    EXPECT_NE(text.find("Percentile"), std::string::npos);
    EXPECT_NE(text.find("AkModelTests display end"), std::string::npos);
}

// With the identity link the original scale is the linear scale of the contrasts L X.
TEST(AkModelTestsTest, OriginalScaleWithIdentityLinkIsTheLinearTestOfLX) {
    const std::vector<double> b{0.5, -1.2, 2.0};
    AkSymMatrix cov(3, true);
    const double c[3][3] = {{0.30, 0.05, -0.02}, {0.05, 0.20, 0.04}, {-0.02, 0.04, 0.50}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j) cov.SetElem(i, j, c[i][j]);
    const AkBitSet redundant(3);
    const AkRectMatrix x = Rows({{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}});
    // Rows 1 and 2 of X each differ from row 0 in one column, so L X comes out as (0, 1, 0) and
    // (0, 0, 1). The contrasts are then simply b[1] = -1.2 and b[2] = 2.0.
    const AkRectMatrix l = Rows({{-1, 1, 0, 0}, {-1, 0, 1, 0}});
    AkRectMatrix lx;
    ASSERT_TRUE(l.ComputeMatrixProduct(x, lx));
    AkLinkIdentity identity;
    for (AkConst::AkTestType type : {AkConst::TEST_WALD_F, AkConst::TEST_CHI_SQUARE}) {
        AkModelTests tests(b, redundant, cov, 12.0, nullptr);
        tests.SetTestType(type);
        tests.SetPAdjustment(AkConst::PADJ_BONFERRONI);
        tests.SetConfidenceLevel(0.95);
        tests.SetLinkFunction(&identity);
        AkTestStats original, linear;
        ASSERT_TRUE(tests.ComputeOriginalOverallTest(x, b, l, original).IsOK());
        ASSERT_TRUE(tests.ComputeOverallTest(lx, linear).IsOK());
        EXPECT_EQ(original.GetDF(), 2.0);
        EXPECT_NEAR(original.GetWald(), linear.GetWald(), 1e-12 * linear.GetWald());
        EXPECT_NEAR(original.GetSig(), linear.GetSig(), 1e-12);
        EXPECT_NEAR(original.GetAdjSig(), linear.GetAdjSig(), 1e-12);
        std::vector<AkTestStats> rows;
        AkTestStats overall;
        ASSERT_TRUE(tests.ComputeOriginalOvAndIndTests(x, b, l, rows, overall, 0).IsOK());
        ASSERT_EQ(rows.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            AkTestStats expected;
            // The family size 2 is given by hand here, whereas the joint call above was passed 0
            // and has to find the same 2 from its two independent rows.
            ASSERT_TRUE(tests.ComputeIndivTest(lx, k, 0.0, 2, expected, true));
            EXPECT_NEAR(rows[k].GetContrastEstimate(), expected.GetContrastEstimate(), 1e-14);
            EXPECT_NEAR(rows[k].GetStandardError(), expected.GetStandardError(), 1e-14);
            EXPECT_NEAR(rows[k].GetAdjSig(), expected.GetAdjSig(), 1e-12);
            EXPECT_NEAR(rows[k].GetLowerConfidenceInterval(), expected.GetLowerConfidenceInterval(), 1e-12);
            EXPECT_NEAR(rows[k].GetUpperConfidenceInterval(), expected.GetUpperConfidenceInterval(), 1e-12);
        }
    }
}

// Log link: the difference of two means exp(eta), with the delta-method variance by hand.
TEST(AkModelTestsTest, OriginalScaleDeltaMethodWithLogLink) {
    const std::vector<double> b{0.2, 0.5};
    AkSymMatrix cov(2, true);
    cov.SetElem(0, 0, 0.04);
    cov.SetElem(1, 0, -0.01);
    cov.SetElem(1, 1, 0.09);
    const AkBitSet redundant(2);
    const AkRectMatrix x = Rows({{1, 0}, {1, 1}});
    const AkRectMatrix l = Rows({{-1, 1}});
    AkLinkLog log;
    AkModelTests tests(b, redundant, cov, 30.0, nullptr);
    tests.SetLinkFunction(&log);
    // The linear predictors are 0.2 and 0.2 + 0.5 = 0.7. The derivative of exp(eta) is the mean
    // itself, which is why the means also serve as the diagonal weights in w.
    const double mu1 = std::exp(0.2), mu2 = std::exp(0.7);
    // w = l' diag(mu) X = (mu2 - mu1, mu2).
    const double w0 = mu2 - mu1, w1 = mu2;
    // This is w' cov w, with the off-diagonal term counted twice. In numbers, w is about (0.792,
    // 2.014) and the sum 0.0251 - 0.0319 + 0.3650 is about 0.358, which gives a Wald statistic
    // near 1.75.
    const double variance = w0 * w0 * 0.04 + 2 * w0 * w1 * -0.01 + w1 * w1 * 0.09;
    double v = 0, df2 = 0;
    // One call returns the contrast of the means and fills in its variance and denominator df.
    // ComputeOriginalDenom below must reach the same variance on its own.
    EXPECT_NEAR(tests.ComputeOriginalEstimDenomDf(l, 0, x, b, v, df2), mu2 - mu1, 1e-15);
    EXPECT_NEAR(v, variance, 1e-15);
    EXPECT_EQ(df2, 30.0);
    EXPECT_NEAR(tests.ComputeOriginalDenom(l, 0, x, b), variance, 1e-15);
    AkRectMatrix d;
    ASSERT_TRUE(tests.ComputeDiagMatrix(x, b, d));
    EXPECT_NEAR(d.GetElem(0, 0), mu1, 1e-15);
    EXPECT_NEAR(d.GetElem(1, 1), mu2, 1e-15);
    EXPECT_EQ(d.GetElem(0, 1), 0.0);

    AkTestStats t;
    ASSERT_TRUE(tests.ComputeOriginalOverallTest(x, b, l, t).IsOK());
    const double wald = (mu2 - mu1) * (mu2 - mu1) / variance;
    EXPECT_NEAR(t.GetWald(), wald, 1e-12 * wald);
    EXPECT_EQ(t.GetDF(), 1.0);
    // A chi-square with one df is a squared standard normal, so its upper tail at w is erfc(sqrt(w
    // / 2)). No test type was set, and the 30 df do not enter this value.
    EXPECT_NEAR(t.GetSig(), std::erfc(std::sqrt(wald / 2.0)), 1e-12); // one-df chi-square tail
    // Method 0: the overall adjusted significance is the smallest row significance.
    EXPECT_NEAR(t.GetAdjSig(), t.GetSig(), 1e-12);

    // Wrong column count of X.
    EXPECT_EQ(tests.ComputeOriginalOverallTest(Rows({{1, 0, 0}}), b, l, t).GetErrorCode(), 322);
    // A mean that overflows leaves its contrast undefined.
    const std::vector<double> huge{800.0, 0.0};
    // Both linear predictors are 800, and exp(800) is beyond the range of a double, so the
    // contrast would be infinity minus infinity. It must come back as missing.
    EXPECT_TRUE(AkMV::IsMissing(tests.ComputeOriginalEstimate(l, 0, x, huge)));
}

// Answers yes to both cancel queries, so a computation that asks even once is told to stop.
class CancelNow : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return true; }
    bool CheckCancel() const override { return true; }
};

TEST(AkModelTestsTest, CancelledOriginalOverallTestEndsWithStatusOne) {
    const std::vector<double> b{0.2, 0.5};
    const AkSymMatrix cov = Identity(2);
    const AkBitSet redundant(2);
    CancelNow cancel;
    AkLinkLog log;
    AkModelTests tests(b, redundant, cov, 30.0, &cancel);
    tests.SetLinkFunction(&log);
    AkTestStats t;
    const AkStatus s = tests.ComputeOriginalOverallTest(Rows({{1, 0}, {0, 1}}), b, Rows({{-1, 1}}), t);
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(s.GetErrorCode(), 1);
    // The cancellation is kept in the object as well as returned, so a caller can still read it
    // afterwards.
    EXPECT_EQ(tests.GetStatus().GetErrorCode(), 1);
}

TEST(AkModelTestsTest, TestTypesWithoutOverallStatisticAndRankAboveTheDenominatorDf) {
    const std::vector<double> b{1.0, -2.0, 0.5};
    const AkSymMatrix cov = Identity(3);
    const AkBitSet redundant(3);
    const AkRectMatrix l = Rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    AkModelTests tests(b, redundant, cov, 2.0, nullptr);
    // Type 3: no overall statistic, chi-square row tests.
    tests.SetTestType(AkConst::TEST_CHI_SQUARE_T);
    AkTestStats overall;
    // A type without an overall statistic is not an error: the status is OK, while a df of 0 and a
    // missing Wald show that nothing was computed.
    ASSERT_TRUE(tests.ComputeOverallTest(l, overall).IsOK());
    EXPECT_EQ(overall.GetDF(), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(overall.GetWald()));
    std::vector<AkTestStats> rows;
    AkTestStats ov;
    ASSERT_TRUE(tests.ComputeOvAndIndTests(l, {0, 0, 0}, rows, ov, 0).IsOK());
    EXPECT_EQ(ov.GetDF(), 0.0);
    EXPECT_NEAR(rows[1].GetWald(), 4.0, 1e-15);
    // The row statistic is (-2)^2 / 1 = 4, and its one-df chi-square tail is erfc(sqrt(4 / 2)).
    EXPECT_NEAR(rows[1].GetSig(), std::erfc(std::sqrt(2.0)), 1e-12);
    // Type 1: t row tests.
    tests.SetTestType(AkConst::TEST_T);
    ASSERT_TRUE(tests.ComputeOvAndIndTests(l, {0, 0, 0}, rows, ov, 0).IsOK());
    // The t statistic keeps the sign of the estimate, unlike the squared chi-square value of 4
    // checked above.
    EXPECT_NEAR(rows[1].GetWald(), -2.0, 1e-15);
    EXPECT_EQ(rows[1].GetDF2(), 2.0);
    // Type 0 with rank 3 above the denominator df 2: the F test is left out.
    tests.SetTestType(AkConst::TEST_WALD_F);
    AkTestStats f;
    ASSERT_TRUE(tests.ComputeOvAndIndTests(l, {0, 0, 0}, rows, f, 0).IsOK());
    // The rank is still reported as df although the statistic and its significance are missing, so
    // a df above 0 does not prove that a test was made.
    EXPECT_EQ(f.GetDF(), 3.0);
    EXPECT_TRUE(AkMV::IsMissing(f.GetWald()));
    EXPECT_TRUE(AkMV::IsMissing(f.GetSig()));
    // Hypothesized values enter the statistic: row 1 against -2 is exactly met.
    ASSERT_TRUE(tests.ComputeOvAndIndTests(l, {0, -2, 0}, rows, f, 0).IsOK());
    EXPECT_EQ(rows[1].GetWald(), 0.0);
}

}  // namespace ak_model_tests_test
} // namespace ReVero_820
