/*
 * Checks the cumulative-link ordinal accumulators by feeding them design rows and reading what
 * they leave in the collectors they were handed. A test builds settings, a link function and
 * collectors for log-likelihood, gradient and information, initializes the collectors, passes
 * their pointers to an accumulator and then calls UpdateForRow per row. One test compares whole
 * passes with numpy references; the others use inputs small enough to work out by hand. Parameter
 * vectors hold the K - 1 thresholds first and the coefficients after them, so three categories and
 * two covariates give four parameters.
 */
#include "genlinfit/GZLOrdAccumStats.h"

#include "genlinfit/GZLGradientVector.h"
#include "genlinfit/GZLHessianMatrix.h"
#include "genlinfit/IGZLDevianceFunc.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "genlinfit/IGZLPearsonFunc.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"
#include "GZLMultinomialTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace gzl_ord_accum_stats_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;
using ReVero_820::CreateLinkFunction;
using ReVero_820::IAkLinkFunc;

// One bit per parameter, set for those that take part in the predictor. SetRange includes both
// ends, hence n - 1: n = 4 sets bits 0 to 3.
AkBitSet AllSet(int n) {
    AkBitSet b(n);
    b.SetRange(0, n - 1, true);
    return b;
}

// Uses EXPECT_TRUE because the ASSERT macros of gtest return without a value and cannot stand in a
// function that returns one.
GZLSettings OrdinalSettings(AkConst::LinkType link, int categories) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(0));
    s.SetDistType(AkConst::DIST_ORDINAL_MULTINOMIAL);
    s.SetLinkType(link);
    s.SetDependentSize(categories);
    return s;
}

// Refills the same row object for each record, so every field the fixture varies must be assigned
// here; one left out would keep the previous record's value. Initialize comes before the two
// covariate values are set.
void FillRow(GZLDesignMatrixRow& row, const GZLMultinomialTestData::Row& r) {
    row.Initialize(2);
    row.effectValues = {r.x1, r.x2};
    row.dependent = r.c;
    row.frequencyWeight = r.f;
    row.omegaWeight = r.w;
    row.offset = r.o;
}

// The reference is the lower triangle row by row with the diagonal: element (i, j) sits at i(i +
// 1)/2 + j, so (2, 1) is entry 4 and a 4 x 4 matrix takes 10 values. One tolerance, scaled by the
// largest reference element, serves all entries, so tiny off-diagonals are not held to their own
// relative error.
void ExpectPacked(const AkSymMatrix& m, const std::vector<double>& want, double tol, const std::string& what) {
    double big = 0.0;
    for (double v : want)
        big = std::max(big, std::fabs(v));
    std::size_t at = 0;
    for (int i = 0; i < m.GetNRows(); ++i)
        for (int j = 0; j <= i; ++j, ++at)
            EXPECT_NEAR(m.GetElem(i, j), want[at], tol * big) << what << " " << i << "," << j;
    EXPECT_EQ(at, want.size()) << what;
}

// For the cumulative logit, probit and complementary log-log links: the kernel log-likelihood,
// gradient, observed and expected information of the iteration pass and the robust middle matrix
// of the second post-estimation pass against numpy on a 50-row fixture with weights and offsets
// (d = x b - o, so the offset lowers the predictor). Differences are accurate far beyond the
// 1e-6 allowed (relative to the largest element); the log-likelihood is a plain sum (1e-12).
TEST(GZLOrdAccumStatsTest, MatchesNumpyForThreeLinks) {
    const GZLMultinomialTestData d = ReadMultinomialTestData();
    ASSERT_EQ(d.rows.size(), 50u);
    const std::vector<std::pair<AkConst::LinkType, std::string>> links = {
        {AkConst::LINK_CUM_LOGIT, "ordinal_logit"},
        {AkConst::LINK_CUM_PROBIT, "ordinal_probit"},
        {AkConst::LINK_CUM_CLOGLOG, "ordinal_cloglog"}};
    GZLDesignMatrixRow row;
    for (const auto& [code, name] : links) {
        SCOPED_TRACE(name);
        GZLSettings s = OrdinalSettings(code, 3);
        s.SetCovbType(AkConst::COVB_ROBUST);
        std::unique_ptr<IAkLinkFunc> link(CreateLinkFunction(code, 0.0));
        const std::vector<double>& params = d.Get(name, "params");
        for (bool expected : {false, true}) {
            // The collectors sum over rows, so each round gets new ones; otherwise the observed
            // pass would leak into the expected one.
            GZLLogLikeOrdinal ll;
            GZLGradientVector grad(4, s, nullptr);
            GZLHessianMatrix hess(4, s, nullptr, false);
            ll.Initialize(1.0);
            grad.Initialize(1.0);
            hess.Initialize(1.0, expected);
            GZLOrdAccumStats acc(s, link.get(), &ll, &grad, &hess, 4);
            // Running extremes, updated row by row: the minima start at 1 and the maximum at 0, so
            // that real probabilities can replace them.
            double minObs = 1.0, maxObs = 0.0, minProb = 1.0;
            for (const auto& r : d.rows) {
                FillRow(row, r);
                ASSERT_TRUE(acc.UpdateForRow(row, params, expected, AllSet(4), minObs, maxObs, minProb));
            }
            const double want = d.Get(name, "ll")[0];
            EXPECT_NEAR(ll.GetKernelValue(), want, 1e-12 * std::fabs(want));
            const std::vector<double> g = grad.GetValue();
            const std::vector<double>& gw = d.Get(name, "grad");
            ASSERT_EQ(g.size(), 4u);
            // Relative tolerance above size 1, absolute below it: a reference of 250 allows
            // 2.5e-4, one of 0.01 allows 1e-6. A component near zero would otherwise demand almost
            // exact equality.
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(g[i], gw[i], 1e-6 * std::max(1.0, std::fabs(gw[i]))) << i;
            ExpectPacked(hess.GetValue(), d.Get(name, expected ? "expected" : "info"), 1e-6,
                         expected ? "expected" : "observed");
            EXPECT_GT(minObs, 0.0);
            // minProb covers all categories of a row, the observed one included, so it cannot
            // exceed minObs while the thresholds ascend.
            EXPECT_LE(minProb, minObs);
        }
        // The reference starts with the scale phi, followed by the packed matrix: 1 + 10 values
        // for four parameters.
        const std::vector<double>& rob = d.Get(name, "robust");
        const double phi = rob[0];
        GZLLogLikeOrdinal ll;
        ll.Initialize(phi);
        GZLOrdAccumStatsPostSec sec(s, link.get(), &ll, 4);
        AkSymMatrix robust(4, true);
        int llFailures = 0, robFailures = 0;
        for (const auto& r : d.rows) {
            FillRow(row, r);
            ASSERT_TRUE(sec.UpdateForRow(phi, row, params, llFailures, robFailures, robust));
        }
        EXPECT_EQ(llFailures, 0);
        EXPECT_EQ(robFailures, 0);
        ExpectPacked(robust, std::vector<double>(rob.begin() + 1, rob.end()), 1e-6, "robust");
    }
}

TEST(GZLOrdAccumStatsTest, ProbabilitiesAndRowRules) {
    GZLSettings s = OrdinalSettings(AkConst::LINK_CUM_LOGIT, 3);
    std::unique_ptr<IAkLinkFunc> link(CreateLinkFunction(AkConst::LINK_CUM_LOGIT, 0.0));
    GZLOrdAccumStatsBase base(s, link.get(), 3);
    const std::vector<int> pos{0};
    const std::vector<double> val{2.0};
    const GZLSparseVector x(pos, val);
    // Thresholds -1 and 1 at d = 0 (coefficient 0): logistic(-1), logistic(1) - logistic(-1),
    // 1 - logistic(1).
    const double l1 = 1.0 / (1.0 + std::exp(1.0));
    std::vector<double> probs;
    // Starts above any probability, so the check against l1 below shows that the call wrote it.
    double minProb = 9.0;
    EXPECT_TRUE(base.ComputeProbabilities(x, probs, {-1.0, 1.0, 0.0}, minProb, 0.0));
    ASSERT_EQ(probs.size(), 3u);
    EXPECT_NEAR(probs[0], l1, 1e-15);
    EXPECT_NEAR(probs[1], 1.0 - 2.0 * l1, 1e-15);
    EXPECT_NEAR(probs[2], l1, 1e-15);
    EXPECT_NEAR(minProb, l1, 1e-15);
    // d = x b - o: coefficient 0.5 on x = 2 with offset 1 gives d = 0 again.
    EXPECT_TRUE(base.ComputeProbabilities(x, probs, {-1.0, 1.0, 0.5}, minProb, 1.0));
    EXPECT_NEAR(probs[0], l1, 1e-15);
    // Category j has probability cum(j) - cum(j - 1). The ends are fixed at exactly 0 before the
    // first category and 1 at the last, K - 1 = 2; an index past that gives missing.
    EXPECT_EQ(base.ComputeCumProb(-1, 0.0, {-1.0, 1.0, 0.0}), 0.0);
    EXPECT_EQ(base.ComputeCumProb(2, 0.0, {-1.0, 1.0, 0.0}), 1.0);
    EXPECT_TRUE(AkMV::IsMissing(base.ComputeCumProb(3, 0.0, {-1.0, 1.0, 0.0})));
    // Thresholds out of order: category 1 has probability 0.
    EXPECT_TRUE(base.ComputeProbabilities(x, probs, {1.0, -1.0, 0.0}, minProb, 0.0));
    // The raw difference is logistic(-1) - logistic(1), about 0.269 - 0.731 = -0.462. It is
    // reported as 0, and the call still returns true.
    EXPECT_EQ(probs[1], 0.0);
    EXPECT_EQ(minProb, 0.0);

    // The iteration pass refuses a row observed in category 1 under those thresholds (pi < 0),
    // and the tracker of the observed probability goes below 0.
    GZLLogLikeOrdinal ll;
    ll.Initialize(1.0);
    GZLGradientVector grad(3, s, nullptr);
    GZLHessianMatrix hess(3, s, nullptr, false);
    grad.Initialize(1.0);
    hess.Initialize(1.0, false);
    GZLOrdAccumStats acc(s, link.get(), &ll, &grad, &hess, 3);
    GZLDesignMatrixRow row;
    row.Initialize(1);
    row.effectValues = {2.0};
    row.dependent = 1.0;
    double minObs = 1.0, maxObs = 0.0, minP = 1.0;
    EXPECT_FALSE(acc.UpdateForRow(row, {1.0, -1.0, 0.0}, false, AllSet(3), minObs, maxObs, minP));
    EXPECT_LT(minObs, 0.0);
    EXPECT_EQ(minP, 0.0);
    // A refused row must leave no partial contribution in the gradient.
    EXPECT_EQ(grad.GetValue(), std::vector<double>(3, 0.0));
    // A coefficient whose bit is clear contributes nothing to d: coefficient 100 ignored.
    AkBitSet thresholds(3);
    thresholds.SetRange(0, 1, true);
    // The refused row left about -0.462 here, and a running minimum would keep it.
    minObs = 1.0;
    // With its bit set, the coefficient would give d = 100 * 2 = 200 and push the middle
    // category's probability to practically 0 instead of about 0.462.
    ASSERT_TRUE(acc.UpdateForRow(row, {-1.0, 1.0, 100.0}, false, thresholds, minObs, maxObs, minP));
    EXPECT_NEAR(minObs, 1.0 - 2.0 * l1, 1e-15);
}

TEST(GZLOrdAccumStatsTest, RobustScoreAtTheEndCategories) {
    GZLSettings s = OrdinalSettings(AkConst::LINK_CUM_LOGIT, 3);
    std::unique_ptr<IAkLinkFunc> link(CreateLinkFunction(AkConst::LINK_CUM_LOGIT, 0.0));
    GZLLogLikeOrdinal ll;
    ll.Initialize(1.0);
    GZLOrdAccumStatsPostSec sec(s, link.get(), &ll, 3);
    const std::vector<int> pos{0};
    const std::vector<double> val{1.0};
    const GZLSparseVector x(pos, val);
    // Category 0: lo = 0 has density 0, so only threshold 0 gets a term: s = (b/p, 0, -b/p).
    AkSymMatrix robust(3, true);
    // b is the logistic density p(1 - p) = 0.25 * 0.75 = 0.1875, so b/p = 0.75 and its square is
    // the 0.5625 expected below.
    const double p = 0.25, b = 0.1875;
    // The matrix gains the outer product of the score, with the factor 2.0 entering once: 2 * 0.75
    // * 0.75 = 1.125 at (0, 0) and -1.125 at (2, 0).
    ASSERT_TRUE(sec.ComputePartRobCov(1.0, x, 2, 0.0, p, 0.0, b, robust, 2.0, 1.0));
    EXPECT_NEAR(robust.GetElem(0, 0), 2.0 * 0.5625, 1e-15);
    EXPECT_EQ(robust.GetElem(1, 1), 0.0);
    EXPECT_NEAR(robust.GetElem(2, 0), -2.0 * 0.5625, 1e-15);
    // Category K - 1: hi = 1 has density 0, only threshold K - 2 = 1.
    robust.Clear();
    // The densities swap places: the lower one is b, so s = (0, -b/p, b/p). The signs turn round,
    // but the products keep the same size and sign as for category 0.
    ASSERT_TRUE(sec.ComputePartRobCov(1.0, x, 2, 2.0, p, b, 0.0, robust, 1.0, 1.0));
    EXPECT_EQ(robust.GetElem(0, 0), 0.0);
    EXPECT_NEAR(robust.GetElem(1, 1), 0.5625, 1e-15);
    EXPECT_NEAR(robust.GetElem(2, 1), -0.5625, 1e-15);
    // The score divides by p, so a category probability of 0 is refused.
    EXPECT_FALSE(sec.ComputePartRobCov(1.0, x, 2, 1.0, 0.0, b, b, robust, 1.0, 1.0));
}

TEST(GZLOrdAccumStatsTest, PostPassAndDisplay) {
    GZLSettings s = OrdinalSettings(AkConst::LINK_CUM_LOGIT, 3);
    std::unique_ptr<IAkLinkFunc> link(CreateLinkFunction(AkConst::LINK_CUM_LOGIT, 0.0));
    GZLDevianceOrdinal dev;
    GZLPearsonOrdinal pear;
    GZLLogLikeOrdinal ll;
    ll.Initialize(1.0);
    GZLOrdAccumStatsPost post(s, link.get(), &dev, &pear, 3, &ll);
    // Thresholds -ln 2 and ln 2 at d = 0: probabilities 1/3 each. Counts (2, 1, 0) of 3.
    GZLDesignMatrixRow row;
    row.Initialize(1);
    row.effectValues = {0.0};
    // This pass reads grouped counts per category, with trials as their sum, rather than a single
    // observed category.
    row.categoryCounts = {2.0, 1.0, 0.0};
    row.trials = 3.0;
    EXPECT_TRUE(post.UpdateForRow(row, {-std::log(2.0), std::log(2.0), 0.0}));
    // Each expected count is 3 * 1/3 = 1, so the deviance is 2(2 ln 2 + 1 ln 1 + 0) = 4 ln 2; the
    // empty category adds nothing.
    EXPECT_NEAR(dev.GetValue(), 4.0 * std::log(2.0), 1e-14);
    // (2 - 1)^2 + (1 - 1)^2 + (0 - 1)^2 = 2, each over an expected count of 1; here the empty
    // category does count.
    EXPECT_NEAR(pear.GetValue(), 2.0, 1e-14);
    // The log of the multinomial coefficient, 3!/(2! 1! 0!) = 3, which the post pass puts into the
    // log-likelihood object.
    EXPECT_NEAR(ll.GetNonKernelPart(), std::log(3.0), 1e-14);
    const std::string text = displaytest::Captured([&] { post.Display(); });
    for (const char* label : {"GZLOrdAccumStatsPost display start", "fNCategories", "fOffsetOfIndex", "fParamSize",
                              "Deviance function", "GZLOrdAccumStatsPost display end"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

}  // namespace gzl_ord_accum_stats_test
