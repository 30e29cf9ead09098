// Cells, L rows, status codes and edge cases of the marginal-means engine, checked by hand.
#include "lsqcore/AkMarginals.h"

#include "DisplayCapture.h"
#include "MarginalsFixture.h"
#include "NoRandomPart.h"
#include "RecordHelpers.h"
#include "lsqcore/AkFactorCounts.h"
#include "lsqcore/AkLsqSwitches.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ReVero_820 {
namespace ak_marginals_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using namespace emmtest;

// Answers yes to both queries, so the first poll made through an AkCancelInfo built on it stops
// the work.
class AlwaysCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return true; }
    bool CheckCancel() const override { return true; }
};

// Builds the covariance of uncorrelated estimates, so the variance of a row l is the sum of l[j]^2
// * d[j]. For example, the row (1, -1) with d = {1, 1} has variance 2.
AkSymMatrix Diagonal(const std::vector<double>& d) {
    AkSymMatrix v(static_cast<int>(d.size()), true);
    for (std::size_t i = 0; i < d.size(); ++i) v.SetElem(static_cast<int>(i), static_cast<int>(i), d[i]);
    return v;
}

// intercept, A0 A1 A2, B0 B1, A0B0 .. A2B1, X: thirteen parameters.
class InteractionModel : public ::testing::Test {
protected:
    // The values 0, 0.5, 1.0 .. 6.0 are all different, so a row that picks a wrong column changes
    // the estimate. With the unit covariance, a standard error depends on the coefficients of the
    // row alone.
    InteractionModel() : model(true), b(13, 0.0), v(Diagonal(std::vector<double>(13, 1.0))), redundant(13) {
        for (int i = 0; i < 13; ++i) b[i] = 0.5 * i;
    }
    // Builds an engine on the fixture's current settings, design and b. A test that needs other
    // settings must change them before this call, because the constructor already checks them. The
    // value 1.5 stands for X when a request gives none of its own.
    AkMarginals Make(const std::vector<AkEmmeansSpec>& specs, const AkFactorCounts* counts = nullptr) {
        return AkMarginals(model.settings, specs, model.design, b, cancel, {1.5}, counts, AkConst::LINK_IDENTITY,
                           0.0);
    }
    Model model;
    std::vector<double> b;
    AkSymMatrix v;
    AkBitSet redundant;
    AkCancelInfo cancel;
};

TEST_F(InteractionModel, RequestWithoutFactorsIsTheOverallMean) {
    AkEmmeansSpec spec;
    // The request's own value 2.0 must win over the 1.5 handed to the constructor. The last
    // element of the expected row shows which one was used.
    spec.AddCovariate(kX, 2.0);
    AkMarginals e(model.settings, {spec}, model.design, b, cancel, {1.5}, nullptr, AkConst::LINK_IDENTITY, 0.0);
    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).IsOK());
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(e.GetEmmeansStats(0, out, l, stats).IsOK());
    ASSERT_EQ(l->GetNRows(), 1);
    // Averaging gives each level of A the weight 1/3, each level of B 1/2 and each of the six
    // cells 1/6. With b[j] = 0.5 * j the mean is 0 + 1 + 2.25 + 4.25 + 12 = 19.5. The squares add
    // up to 1 + 1/3 + 1/2 + 1/6 + 4 = 6, so the standard error is sqrt(6).
    const double third = 1.0 / 3.0, sixth = 1.0 / 6.0;
    const double expected[] = {1, third, third, third, 0.5, 0.5, sixth, sixth, sixth, sixth, sixth, sixth, 2.0};
    double mean = 0.0;
    for (int j = 0; j < 13; ++j) {
        EXPECT_DOUBLE_EQ(l->GetElem(0, j), expected[j]) << j;
        mean += expected[j] * b[j];
    }
    EXPECT_TRUE(stats[0].categories.empty());
    EXPECT_NEAR(stats[0].mean, mean, 1e-12);
    // The unit covariance gives the sum of squares of the row.
    double ss = 0.0;
    for (double x : expected) ss += x * x;
    EXPECT_NEAR(stats[0].standardError, std::sqrt(ss), 1e-12);
}

// Separates errors that belong to one query from errors that stay with the engine. Each rejected
// input gets its own engine, because a failed SetEmmeansTesting can decide what later queries
// return.
TEST_F(InteractionModel, StatusesBeforeAndAroundTesting) {
    AkEmmeansSpec spec;
    spec.AddFactor(kA);
    AkMarginals e = Make({spec});
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    // Means need the covariance, so a query before SetEmmeansTesting returns 303. The engine's own
    // status stays OK, and the same object is used successfully further down.
    EXPECT_EQ(e.GetEmmeansStats(0, out, l, stats).GetErrorCode(), 303);
    EXPECT_TRUE(e.GetStatus().IsOK());

    // A 2 x 2 covariance cannot belong to thirteen parameters. The resulting 336 is kept: the next
    // query returns it too, instead of the 303 of an engine that was not yet set up.
    AkSymMatrix small = Diagonal({1.0, 1.0});
    AkMarginals wrong = Make({spec});
    EXPECT_EQ(wrong.SetEmmeansTesting(&small, redundant, 10.0, nullptr).GetErrorCode(), 336);
    EXPECT_EQ(wrong.GetEmmeansStats(0, out, l, stats).GetErrorCode(), 336);
    // A null covariance and a negative residual df are both refused with 303.
    AkMarginals none = Make({spec});
    EXPECT_EQ(none.SetEmmeansTesting(nullptr, redundant, 10.0, nullptr).GetErrorCode(), 303);
    AkMarginals negative = Make({spec});
    EXPECT_EQ(negative.SetEmmeansTesting(&v, redundant, -1.0, nullptr).GetErrorCode(), 303);

    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).IsOK());
    // With a single request the only valid index is 0. The status carries the index asked for (1)
    // and then the largest valid one (0).
    const AkStatus bad = e.GetEmmeansStats(1, out, l, stats);
    EXPECT_EQ(bad.GetErrorCode(), 328);
    EXPECT_EQ(bad.GetDiscreteDatum(0), 1);
    EXPECT_EQ(bad.GetDiscreteDatum(1), 0);
    AkStatus st;
    // The count is returned directly, so -1 marks an error and the reason goes into st. A result
    // of 0 is a real answer, as the next query shows.
    EXPECT_EQ(e.GetNEmmeansTests(3, st), -1);
    EXPECT_EQ(st.GetErrorCode(), 328);
    // Without a compare factor there is nothing to test.
    EXPECT_EQ(e.GetNEmmeansTests(0, st), 0);
    AkMarginals::TableFactors tf;
    std::vector<int> cats;
    AkEmmeansStats s;
    EXPECT_EQ(e.GetPairwiseEmmeansTests(0, 0, 0, tf, cats, s).GetErrorCode(), 303);
}

// The design has an intercept column but the settings deny it. The constructor finds the conflict,
// and the later calls repeat 335 rather than work on a mismatched L matrix.
TEST_F(InteractionModel, InconsistentInterceptIsError335) {
    model.settings.SetInterceptUse(false);
    AkEmmeansSpec spec;
    spec.AddFactor(kA);
    AkMarginals e = Make({spec});
    EXPECT_EQ(e.GetStatus().GetErrorCode(), 335);
    EXPECT_EQ(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).GetErrorCode(), 335);
    AkStatus st;
    EXPECT_EQ(e.GetNEmmeansTests(0, st), -1);
    EXPECT_EQ(st.GetErrorCode(), 335);
}

// A has an explicit nesting level and B has none, so the two cannot be ordered. Construction and
// SetEmmeansTesting still succeed; the error appears when the request is queried, and stats stays
// empty.
TEST_F(InteractionModel, NestingLevelsOfSomeFactorsOnlyGive303) {
    AkEmmeansSpec spec;
    spec.AddFactor(kA, 1);
    spec.AddFactor(kB);
    AkMarginals e = Make({spec});
    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).IsOK());
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    EXPECT_EQ(e.GetEmmeansStats(0, out, l, stats).GetErrorCode(), 303);
    EXPECT_TRUE(stats.empty());
}

// A compare factor that is not among the request's factors: the combination order cannot
// be formed, and every query of the request says so instead of indexing empty positions.
TEST_F(InteractionModel, MultipleCompareFactorOutsideTheFactorsGives303) {
    // B is compared but is not a factor of the request. The second, valid request shares the
    // engine to show that the failure stays with index 0.
    AkEmmeansSpec spec = Spec({kA}, {kA, kB});
    AkEmmeansSpec good;
    good.AddFactor(kA);
    AkMarginals e = Make({spec, good});
    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).IsOK());
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    EXPECT_EQ(e.GetEmmeansStats(0, out, l, stats).GetErrorCode(), 303);
    AkStatus st;
    EXPECT_EQ(e.GetNEmmeansTests(0, st), -1);
    EXPECT_EQ(st.GetErrorCode(), 303);
    AkMarginals::TableFactors tf;
    std::vector<int> cats;
    AkEmmeansStats s;
    EXPECT_TRUE(e.GetPairwiseEmmeansTests(0, 0, 0, tf, cats, s).IsError());
    // The engine itself is unharmed.
    EXPECT_TRUE(e.GetEmmeansStats(1, out, l, stats).IsOK());
    EXPECT_EQ(stats.size(), 3u);
}

// With one compare factor the absence is no error: the count is 0 and the status is OK. This
// differs from the case of several compare factors, where the same mistake gives 303 and -1.
TEST_F(InteractionModel, SingleCompareFactorOutsideTheFactorsHasNoTests) {
    AkEmmeansSpec spec = Spec({kA}, {kB});
    AkMarginals e = Make({spec});
    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).IsOK());
    AkStatus st;
    EXPECT_EQ(e.GetNEmmeansTests(0, st), 0);
    EXPECT_TRUE(st.IsOK());
}

// Comparing A within each level of B gives one test per level of B, hence two tests with indices 0
// and 1.
TEST_F(InteractionModel, TestIndexOutOfRangeIs329) {
    AkEmmeansSpec spec = Spec({kA, kB}, {kA});
    spec.SetContrastType(AkConst::CONTRAST_DEVIATION);
    AkMarginals e = Make({spec});
    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).IsOK());
    AkStatus st;
    ASSERT_EQ(e.GetNEmmeansTests(0, st), 2);
    AkMarginals::TableFactors tf;
    std::vector<int> cats;
    AkRectMatrix* kl = nullptr;
    std::vector<AkTestStats> tests;
    AkTestStats overall;
    // Index 2 is one past the end. The second datum of the status is the largest valid index, 1.
    const AkStatus bad = e.GetEmmeansTests(0, 2, tf, cats, kl, tests, overall);
    EXPECT_EQ(bad.GetErrorCode(), 329);
    EXPECT_EQ(bad.GetDiscreteDatum(1), 1);
    // Test 1 holds B at category 1, which tf reports. Deviation contrasts compare each of the
    // three categories of A with their mean, so there are three rows, one more than the contrasts
    // that leave out a reference category.
    ASSERT_TRUE(e.GetEmmeansTests(0, 1, tf, cats, kl, tests, overall).IsOK());
    EXPECT_EQ(tf, (AkMarginals::TableFactors{{kB, 1}}));
    EXPECT_EQ(tests.size(), 3u);
}

// Contrast settings are checked in the constructor and kept per request, so GetSpecStatus can be
// asked before SetEmmeansTesting. A has three categories: two metric values are too few (error
// 325), while four are merely too many (warning 326).
TEST_F(InteractionModel, PreparationStatusesOfTheContrasts) {
    AkEmmeansSpec poly = Spec({kA}, {kA});
    poly.SetContrastType(AkConst::CONTRAST_POLYNOMIAL);
    AkEmmeansSpec shortList(poly);
    shortList.SetMetricValueList({1, 2});
    AkEmmeansSpec longList(poly);
    longList.SetMetricValueList({1, 2, 3, 4});
    AkEmmeansSpec simple = Spec({kA}, {kA});
    simple.SetContrastType(AkConst::CONTRAST_SIMPLE);
    // A has only the categories 0, 1 and 2, so reference 7 does not exist. The warning 327 carries
    // the request's index, 3, as its first datum.
    simple.SetRefCateg(7);
    AkMarginals e = Make({poly, shortList, longList, simple});
    EXPECT_TRUE(e.GetSpecStatus(0).IsOK());
    EXPECT_EQ(e.GetSpecStatus(1).GetErrorCode(), 325);
    EXPECT_TRUE(e.GetSpecStatus(1).IsError());
    EXPECT_EQ(e.GetSpecStatus(2).GetErrorCode(), 326);
    EXPECT_TRUE(e.GetSpecStatus(2).IsWarning());
    EXPECT_EQ(e.GetSpecStatus(3).GetErrorCode(), 327);
    EXPECT_EQ(e.GetSpecStatus(3).GetDiscreteDatum(0), 3);

    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).IsOK());
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    // The request gave no metric. The spec handed back through out holds the equally spaced
    // default 1, 2, 3 that was filled in for the three categories.
    ASSERT_TRUE(e.GetEmmeansStats(0, out, l, stats).IsOK());
    EXPECT_EQ(out->GetMetricValueList(), (std::vector<double>{1, 2, 3}));
    // A request whose status is an error still gets its means, not its tests.
    EXPECT_TRUE(e.GetEmmeansStats(1, out, l, stats).IsOK());
    EXPECT_EQ(stats.size(), 3u);
    AkMarginals::TableFactors tf;
    std::vector<int> cats;
    AkRectMatrix* kl = nullptr;
    std::vector<AkTestStats> tests;
    AkTestStats overall;
    EXPECT_EQ(e.GetEmmeansTests(1, 0, tf, cats, kl, tests, overall).GetErrorCode(), 325);
    // The absent reference falls back to the last category, with the warning.
    const AkStatus w = e.GetEmmeansTests(3, 0, tf, cats, kl, tests, overall);
    EXPECT_EQ(w.GetErrorCode(), 327);
    EXPECT_TRUE(w.IsWarning());
    EXPECT_EQ(cats, (std::vector<int>{0, 1, 2}));
    // The reference is not compared with itself, so three categories give two tests. The first is
    // category 0 minus category 2: the intercept, B and X cancel, and each interaction column
    // weighs 1/2. In numbers: 0.5 - 1.5 + 0.5 * (3 + 3.5 - 5 - 5.5) = -3.
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_NEAR(tests[0].GetContrastEstimate(), b[1] - b[3] + 0.5 * (b[6] + b[7] - b[10] - b[11]), 1e-12);
}

// Factor counts with an empty category 1 of A: it is not a present category.
class EmptyCategory : public ::testing::Test {
protected:
    // The design has no column for category 1 of A, so the five parameters are intercept, A0, A2,
    // B0 and B1. The intercept gets variance 0; it cancels in the comparisons made here anyway.
    EmptyCategory()
        : model(false, 3, 2, {}, {0, 2}, false),
          counts({kA, kB}, {3, 2}, -1, -1, 0, 0, -1, 0.0, AkConst::OFFSET_NONE),
          b{1.0, 0.5, 2.0, 0.25, -0.25},
          v(Diagonal({0.0, 1.0, 1.0, 1.0, 1.0})),
          redundant(5) {
        // Records (0,0), (0,1), (2,0) and (2,1), one each. The counts for A are therefore 2, 0 and
        // 2, which is what marks category 1 as empty.
        for (double a : {0.0, 2.0})
            for (double bc : {0.0, 1.0}) counts.Update(lsqtest::Rec({a, bc}));
    }
    Model model;
    AkFactorCounts counts;
    std::vector<double> b;
    AkSymMatrix v;
    AkBitSet redundant;
    AkCancelInfo cancel;
};

TEST_F(EmptyCategory, ProfileHasAMissingMeanAtTheEmptyCategory) {
    // This constructor takes no requests, and the profile means need no covariance: they are
    // available without SetEmmeansTesting.
    AkMarginals e(model.settings, model.design, b, cancel, {}, &counts);
    ASSERT_TRUE(e.GetStatus().IsOK());
    EXPECT_EQ(e.GetFactorCategories(0), (std::vector<int>{0, 2}));
    const AkRectMatrix* l = nullptr;
    std::vector<double> means;
    // The means are indexed by category value, with a missing value at the empty category, while L
    // has rows only for the two present categories. The two therefore must not be read with the
    // same index. The means are 1.5 and 3.0, since B0 and B1 average to 0.
    ASSERT_TRUE(e.GetFactorEmmeans(kA, l, means).IsOK());
    ASSERT_EQ(means.size(), 3u);
    EXPECT_DOUBLE_EQ(means[0], 1.0 + 0.5 + 0.5 * (0.25 - 0.25));
    EXPECT_TRUE(AkMV::IsMissing(means[1]));
    EXPECT_DOUBLE_EQ(means[2], 1.0 + 2.0);
    EXPECT_EQ(l->GetNRows(), 2);
    // The counts also run over all three categories, with 0 for the empty one, and GetNCategories
    // says 3 although GetFactorCategories lists only two.
    const std::unique_ptr<std::vector<double>> c = e.GetCountsPtr(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(*c, (std::vector<double>{2.0, 0.0, 2.0}));
    EXPECT_EQ(e.GetNCategories(0), 3);
}

// Combinations of A and B are reported by their category values: the comparison of (0, 0) with
// (2, 0) names category 2 of A, not its position 1 among the present categories.
TEST_F(EmptyCategory, CompareCombinationsAreLabelledByCategoryValues) {
    AkEmmeansSpec spec = Spec({kA, kB}, {kA, kB}, AkConst::EMM_SCALE_TRANSFORMED);
    AkMarginals e(model.settings, {spec}, model.design, b, cancel, {}, &counts, AkConst::LINK_IDENTITY, 0.0);
    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).IsOK());
    AkStatus st;
    ASSERT_EQ(e.GetNEmmeansTests(0, st), 1);
    // Four combinations are present, and each is compared with the other three in both directions:
    // 4 * 3 = 12 ordered pairs.
    ASSERT_EQ(e.GetNPairwiseEmmeansTests(0, 0), 12);
    AkMarginals::TableFactors tf;
    std::vector<int> cats;
    AkEmmeansStats s;
    ASSERT_TRUE(e.GetPairwiseEmmeansTests(0, 0, 0, tf, cats, s).IsOK());
    // The pairs run with the left side slowest, and a combination skips itself. Index 1 is the
    // second partner of (0,0), which is (2,0). The left side comes back in cats and the right side
    // in s.categories. The estimate is A0 - A2 = -1.5, with variance 1 + 1.
    ASSERT_TRUE(e.GetPairwiseEmmeansTests(0, 0, 1, tf, cats, s).IsOK());
    EXPECT_EQ(cats, (std::vector<int>{0, 0}));
    EXPECT_EQ(s.categories, (std::vector<int>{2, 0}));
    EXPECT_DOUBLE_EQ(s.mean, 0.5 - 2.0);
    EXPECT_DOUBLE_EQ(s.standardError, std::sqrt(2.0));
    // The last index is the third partner of (2,1). As (2,1) skips itself, that partner is (2,0),
    // and only B1 - B0 = -0.5 remains.
    ASSERT_TRUE(e.GetPairwiseEmmeansTests(0, 0, 11, tf, cats, s).IsOK());
    EXPECT_EQ(cats, (std::vector<int>{2, 1}));
    EXPECT_EQ(s.categories, (std::vector<int>{2, 0}));
    EXPECT_DOUBLE_EQ(s.mean, -0.25 - 0.25);
    std::vector<std::vector<int>> pw;
    ASSERT_TRUE(e.GetPWCombinations(0, pw));
    EXPECT_EQ(pw, (std::vector<std::vector<int>>{{0, 0}, {0, 1}, {2, 0}, {2, 1}}));

    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(e.GetEmmeansStats(0, out, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 4u);
    // The rows of the means use the same labels as the comparisons: the third row is category 2 of
    // A, not position 1.
    EXPECT_EQ(stats[2].categories, (std::vector<int>{2, 0}));
}

TEST_F(EmptyCategory, CompareFactorWithOnePresentCategoryIs324) {
    // Both records have B = 0, so B has a single present category and nothing to be compared with,
    // while A still has categories 0 and 2.
    AkFactorCounts one({kA, kB}, {3, 2}, -1, -1, 0, 0, -1, 0.0, AkConst::OFFSET_NONE);
    one.Update(lsqtest::Rec({0.0, 0.0}));
    one.Update(lsqtest::Rec({2.0, 0.0}));
    AkEmmeansSpec spec = Spec({kA, kB}, {kB});
    AkMarginals e(model.settings, {spec}, model.design, b, cancel, {}, &one, AkConst::LINK_IDENTITY, 0.0);
    EXPECT_EQ(e.GetSpecStatus(0).GetErrorCode(), 324);
    EXPECT_EQ(e.GetSpecStatus(0).GetDiscreteDatum(0), 0);
    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).IsOK());
    AkStatus st;
    // The count is 0 and not -1, although st carries 324. A caller that looks only at the count
    // would miss the reason.
    EXPECT_EQ(e.GetNEmmeansTests(0, st), 0);
    EXPECT_EQ(st.GetErrorCode(), 324);
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(e.GetEmmeansStats(0, out, l, stats).IsOK());
    // The means do not depend on the comparison: the present combinations (0,0) and (2,0) still
    // give two rows.
    EXPECT_EQ(stats.size(), 2u);
}

// intercept, A0 A1 A2, B0 B1 without covariates, for the scale edge cases.
class ScaleEdges : public ::testing::Test {
protected:
    // The chi-square test type makes the bounds use the normal quantile, so the expected values do
    // not depend on the residual df of 10 passed below.
    ScaleEdges() : model(false, 3, 2, {}, {}, false), redundant(6) {
        model.settings.SetTestType(AkConst::TEST_CHI_SQUARE);
    }
    // Returns the overall mean under the given link. The intercept has weight 1, so tests that
    // fill only b[0] and the first variance control eta and its variance directly. The checks are
    // EXPECT and not ASSERT because ASSERT needs a function that returns void.
    std::vector<AkEmmeansStats> Overall(AkConst::LinkType link, double parameter, const std::vector<double>& b,
                                        const AkSymMatrix& v) {
        AkEmmeansSpec spec;
        AkMarginals e(model.settings, {spec}, model.design, b, cancel, {}, nullptr, link, parameter);
        EXPECT_TRUE(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).IsOK());
        const AkEmmeansSpec* out = nullptr;
        const AkRectMatrix* l = nullptr;
        std::vector<AkEmmeansStats> stats;
        EXPECT_TRUE(e.GetEmmeansStats(0, out, l, stats).IsOK());
        return stats;
    }
    Model model;
    AkBitSet redundant;
    AkCancelInfo cancel;
};

TEST_F(ScaleEdges, LogLinkAtEtaZero) {
    // At eta = 0 the mean and the derivative of exp are both 1, so the standard error stays 0.2.
    // The bounds are transformed from the eta scale, giving about 0.676 and 1.480, and are not
    // symmetric around 1.
    const auto s = Overall(AkConst::LINK_LOG, 0.0, std::vector<double>(6, 0.0), Diagonal({0.04, 0, 0, 0, 0, 0}));
    ASSERT_EQ(s.size(), 1u);
    const double c = 1.959963984540054; // qnorm(0.975)
    EXPECT_NEAR(s[0].mean, 1.0, 1e-15);
    EXPECT_NEAR(s[0].standardError, 0.2, 1e-15);
    EXPECT_NEAR(s[0].lower, std::exp(-0.2 * c), 1e-9);
    EXPECT_NEAR(s[0].upper, std::exp(0.2 * c), 1e-9);
}

TEST_F(ScaleEdges, DecreasingInverseLinkKeepsTheBoundsInOrder) {
    // Power link with exponent -1: mu = 1 / eta, decreasing.
    const auto s = Overall(AkConst::LINK_POWER, -1.0, {2.0, 0, 0, 0, 0, 0}, Diagonal({0.01, 0, 0, 0, 0, 0}));
    EXPECT_NEAR(s[0].mean, 0.5, 1e-12);
    EXPECT_NEAR(s[0].standardError, 0.1 * 0.25, 1e-12);
    EXPECT_LT(s[0].lower, s[0].mean);
    EXPECT_GT(s[0].upper, s[0].mean);
}

TEST_F(ScaleEdges, NegativeVarianceCountsAsZero) {
    // The square root of -0.001 would be NaN and spread to both bounds. Taken as 0, the variance
    // leaves a standard error of exactly 0, and both bounds fall on the mean.
    const auto s = Overall(AkConst::LINK_IDENTITY, 0.0, {3.0, 0, 0, 0, 0, 0}, Diagonal({-1e-3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s[0].standardError, 0.0);
    EXPECT_EQ(s[0].lower, 3.0);
    EXPECT_EQ(s[0].upper, 3.0);
}

TEST(AkMarginalsPercentiles, QuantilesByTestTypeAndAdjustment) {
    Model model(false, 3, 2, {}, {}, false);
    AkCancelInfo cancel;
    const std::vector<double> b(6, 0.0);
    AkMarginals e(model.settings, {AkEmmeansSpec()}, model.design, b, cancel, {}, nullptr, AkConst::LINK_IDENTITY, 0);
    AkSymMatrix v(6, true);
    AkBitSet redundant(6);
    // The residual df given here, 17, is the one the quantiles use.
    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 17.0, nullptr).IsOK());
    // R: qt(0.975, 17), qt(1 - 0.05 / 6, 17), qt(0.5 + 0.5 * 0.95^(1/3), 17).
    EXPECT_NEAR(e.ComputePercentile(), 2.1098155778333165, 1e-9);
    // For three comparisons Bonferroni divides 0.05 by 3 and puts half in each tail. Sidak takes
    // the cube root of 0.95 as the level of one comparison, which gives a slightly smaller
    // quantile. The sequential method has no single quantile, because its step depends on the rank
    // of the p-value, so the result is missing.
    EXPECT_NEAR(e.ComputeAdjPercentile(AkConst::PADJ_BONFERRONI, 3, 0), 2.6549955835548409, 1e-9);
    EXPECT_NEAR(e.ComputeAdjPercentile(AkConst::PADJ_SIDAK, 3, 0), 2.6468157240281402, 1e-9);
    EXPECT_TRUE(AkMV::IsMissing(e.ComputeAdjPercentile(AkConst::PADJ_SEQ_BONFERRONI, 3, 0)));
    // A missing df falls back to the residual df.
    EXPECT_EQ(e.ComputePercentile(AkMV::Missing()), e.ComputePercentile());

    model.settings.SetTestType(AkConst::TEST_CHI_SQUARE);
    // A second engine is built after the change of test type. Its quantile is the normal one
    // although the residual df is 3, where a t quantile would be about 3.18.
    AkMarginals chi(model.settings, {AkEmmeansSpec()}, model.design, b, cancel, {}, nullptr, AkConst::LINK_IDENTITY,
                    0);
    ASSERT_TRUE(chi.SetEmmeansTesting(&v, redundant, 3.0, nullptr).IsOK());
    EXPECT_NEAR(chi.ComputePercentile(), 1.959963984540054, 1e-9);

    AkRectMatrix m(1, 2, true);
    // Only one element is set. The other is 0 from the constructor and becomes exp(0) = 1, which
    // shows that the inverse link is applied in place to each element and uses the link set after
    // construction.
    m.SetElem(0, 1, 2.0);
    ASSERT_TRUE(chi.SetLinkFunction(AkConst::LINK_LOG, 0.0));
    ASSERT_TRUE(chi.ComputeInverseMatrix(m));
    EXPECT_EQ(m.GetElem(0, 0), 1.0);
    EXPECT_NEAR(m.GetElem(0, 1), std::exp(2.0), 1e-12);
}

// Two empty cells: B = 1 meets only A = 0, a test of one row.
TEST(AkMarginalsIncomplete, TestOfOneRowGives330) {
    // Leaving out the cells (1,1) and (2,1) drops their two columns, so eleven of the thirteen
    // parameters remain.
    Model model(true, 3, 2, {{1, 1}, {2, 1}});
    AkCancelInfo cancel;
    const std::vector<double> b(11, 1.0);
    AkSymMatrix v = Diagonal(std::vector<double>(11, 1.0));
    AkBitSet redundant(11);
    // Both requests compare A within B. Test 0 (B = 0) has three cells, while test 1 (B = 1) has
    // only the cell of A = 0.
    AkEmmeansSpec pairwise = Spec({kA, kB}, {kA});
    AkEmmeansSpec helmert(pairwise);
    helmert.SetContrastType(AkConst::CONTRAST_HELMERT);
    AkMarginals e(model.settings, {pairwise, helmert}, model.design, b, cancel, {0.0}, nullptr,
                  AkConst::LINK_IDENTITY, 0.0);
    ASSERT_TRUE(e.GetStatus().IsOK());
    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).IsOK());
    AkStatus st;
    ASSERT_EQ(e.GetNEmmeansTests(0, st), 2);
    // One cell forms no pair, yet the count is 1 and not 0. That single index leads to the warning
    // 330, with empty categories and a missing mean.
    EXPECT_EQ(e.GetNPairwiseEmmeansTests(0, 1), 1);
    AkMarginals::TableFactors tf;
    std::vector<int> cats;
    AkEmmeansStats s;
    const AkStatus w = e.GetPairwiseEmmeansTests(0, 1, 0, tf, cats, s);
    EXPECT_EQ(w.GetErrorCode(), 330);
    EXPECT_TRUE(w.IsWarning());
    EXPECT_TRUE(cats.empty());
    EXPECT_TRUE(AkMV::IsMissing(s.mean));

    ASSERT_EQ(e.GetNEmmeansTests(1, st), 2);
    AkRectMatrix* kl = nullptr;
    std::vector<AkTestStats> tests;
    AkTestStats overall;
    // For contrasts the same code 330 is an error, not a warning, so callers must look at the
    // severity as well as the code. Test 0 of the same request still works: its three cells give
    // two Helmert contrasts.
    const AkStatus err = e.GetEmmeansTests(1, 1, tf, cats, kl, tests, overall);
    EXPECT_EQ(err.GetErrorCode(), 330);
    EXPECT_TRUE(err.IsError());
    EXPECT_EQ(err.GetDiscreteDatum(0), 1);
    EXPECT_TRUE(e.GetEmmeansTests(1, 0, tf, cats, kl, tests, overall).IsOK());
    EXPECT_EQ(tests.size(), 2u);
}

TEST(AkMarginalsIncomplete, CancelWhileBuildingCellTablesIsStatus1) {
    // The empty cell (2,1) makes the design incomplete, so the constructor has to build cell
    // tables, and there it polls for cancellation. The status 1 is kept and returned by
    // SetEmmeansTesting as well.
    Model model(true, 3, 2, {{2, 1}});
    AlwaysCancel always;
    AkCancelInfo cancel(&always);
    const std::vector<double> b(12, 1.0);
    AkEmmeansSpec spec;
    spec.AddFactor(kA);
    AkMarginals e(model.settings, {spec}, model.design, b, cancel, {0.0}, nullptr, AkConst::LINK_IDENTITY, 0.0);
    EXPECT_EQ(e.GetStatus().GetErrorCode(), 1);
    AkSymMatrix v = Diagonal(std::vector<double>(12, 1.0));
    AkBitSet redundant(12);
    EXPECT_EQ(e.SetEmmeansTesting(&v, redundant, 10.0, nullptr).GetErrorCode(), 1);
}

TEST(AkMarginalsDisplay, DumpNamesTheEngineState) {
    Model model(false, 3, 2, {}, {}, false);
    AkCancelInfo cancel;
    const std::vector<double> b(6, 0.0);
    AkEmmeansSpec spec;
    spec.AddFactor(kA);
    AkMarginals e(model.settings, {spec}, model.design, b, cancel, {}, nullptr, AkConst::LINK_IDENTITY, 0.0);
    // SetEmmeansTesting was not called, so the covariance and the tests are still unset and print
    // as 0.
    const std::string text = displaytest::Captured([&] { e.Display(); });
    for (const char* label : {"AkMarginals display start", "Number of emmeans specifications",
                              "True if model design is complete", "fpPECovar is 0", "fpModelTests is 0",
                              "Categories for each factor", "AkMarginals display end"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    // With this global switch on, the constructor prints the dump by itself. It has to be switched
    // off again, or engines built by later tests in the same process would print too.
    bDisplayMarginals = true;
    const std::string shown = displaytest::Captured(
        [&] { AkMarginals again(model.settings, {spec}, model.design, b, cancel, {}, nullptr, AkConst::LINK_IDENTITY, 0); });
    bDisplayMarginals = false;
    EXPECT_NE(shown.find("AkMarginals display start"), std::string::npos);
}

}  // namespace ak_marginals_test
} // namespace ReVero_820

namespace ReVero_820 {
namespace ak_marginals_test {

// Intercept-only model of a balanced one-way random-intercept design (a = 5 groups of n = 4):
// Satterthwaite's df of the mean is a - 1 = 4, so the bounds use qt(0.975, 4) instead of the
// residual df.
TEST(AkMarginalsSatterthwaite, RowDegreesOfFreedomSetTheBounds) {
    const double a = 5, n = 4, su2 = 2.0, se2 = 3.0;
    // With these values lambda = 3 + 4 * 2 = 11, and the variance of the mean is v = 11 / 20 =
    // 0.55.
    const double lambda = se2 + n * su2;
    const double v = lambda / (a * n);
    AkSymMatrix c11(1, true), du(1, true), de(1, true), hinv(2, true);
    c11.SetElem(0, 0, v);
    // The derivatives of v are 1/a = 0.2 for su2 and 1/(a * n) = 0.05 for se2. Dividing by v * v
    // turns them into the derivatives of 1/v with the sign reversed, so multiplying by c11 on both
    // sides gives 0.2 and 0.05 back.
    du.SetElem(0, 0, 1.0 / a / (v * v));
    de.SetElem(0, 0, 1.0 / (a * n) / (v * v));
    // The variances of the two mean squares are 2 * 121 / 4 = 60.5 and 2 * 9 / 15 = 1.2. As su2 is
    // their difference divided by n, its variance is 61.7 / 16 and its covariance with se2 is -1.2
    // / 4. hinv holds half of these values.
    const double varLambda = 2 * lambda * lambda / (a - 1);
    const double varE = 2 * se2 * se2 / (a * (n - 1));
    hinv.SetElem(0, 0, 0.5 * (varLambda + varE) / (n * n));
    hinv.SetElem(1, 0, 0.5 * -varE / n);
    hinv.SetElem(1, 1, 0.5 * varE);
    std::vector<AkSymMatrix*> d{&du, &de};
    const std::vector<double> beta{10.0};
    AkSatterthwaite sat(hinv, c11, beta, d, a * n - 1);
    const lsqtest::NoRandomPart none;
    none.GiveTo(sat);

    AkRegSettings settings;
    settings.SetDependent(0);
    AkLiteDesignMatrix design({}, {}, {});
    design.AddModelEffect(AkModelEffect(), {AkRegrParameter()});
    AkCancelInfo cancel;
    AkMarginals e(settings, {AkEmmeansSpec()}, design, beta, cancel, {}, nullptr, AkConst::LINK_IDENTITY, 0.0);
    ASSERT_TRUE(e.GetStatus().IsOK());
    AkBitSet redundant(1);
    // The df follow as 2 * v^2 / Var(v) = 2 * 0.3025 / 0.15125 = 4, where Var(v) = 60.5 / 400. The
    // residual df of 19 is passed as well, but would give narrower bounds, with a quantile of
    // about 2.09.
    ASSERT_TRUE(e.SetEmmeansTesting(&c11, redundant, a * n - 1, &sat).IsOK());
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(e.GetEmmeansStats(0, out, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 1u);
    const double q = 2.7764451051977934; // qt(0.975, 4)
    EXPECT_DOUBLE_EQ(stats[0].mean, 10.0);
    EXPECT_NEAR(stats[0].standardError, std::sqrt(v), 1e-14);
    EXPECT_NEAR(stats[0].lower, 10.0 - q * std::sqrt(v), 1e-9);
    EXPECT_NEAR(stats[0].upper, 10.0 + q * std::sqrt(v), 1e-9);
}

}  // namespace ak_marginals_test
} // namespace ReVero_820
