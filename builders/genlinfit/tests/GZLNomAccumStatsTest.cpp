#include "genlinfit/GZLNomAccumStats.h"

#include "genlinfit/IGZLDevianceFunc.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "genlinfit/IGZLPearsonFunc.h"
#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"
#include "GZLMultinomialTestData.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace gzl_nom_accum_stats_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

AkBitSet AllSet(int n) {
    AkBitSet b(n);
    b.SetRange(0, n - 1, true);
    return b;
}

void FillRow(GZLDesignMatrixRow& row, const GZLMultinomialTestData::Row& r) {
    row.Initialize(3);
    row.effectValues = {1.0, r.x1, r.x2};
    row.dependent = r.c;
    row.frequencyWeight = r.f;
    row.omegaWeight = r.w;
    row.offset = r.o;
}

// The packed lower triangle of m against a numpy reference, relative to the largest reference
// element: the references are Richardson-extrapolated differences accurate to far better than
// the 1e-6 allowed.
void ExpectPacked(const AkSymMatrix& m, const std::vector<double>& want, double tol, const char* what) {
    double big = 0.0;
    for (double v : want)
        big = std::max(big, std::fabs(v));
    std::size_t at = 0;
    for (int i = 0; i < m.GetNRows(); ++i)
        for (int j = 0; j <= i; ++j, ++at)
            EXPECT_NEAR(m.GetElem(i, j), want[at], tol * big) << what << " " << i << "," << j;
    EXPECT_EQ(at, want.size()) << what;
}

// Log-likelihood, gradient and information of the iteration pass, and the robust middle matrix
// of the second post-estimation pass, against numpy differences of the same log-likelihood on a
// 50-row fixture with weights and offsets.
TEST(GZLNomAccumStatsTest, MatchesNumpyDifferences) {
    const GZLMultinomialTestData d = ReadMultinomialTestData();
    ASSERT_EQ(d.rows.size(), 50u);
    const std::vector<double>& beta = d.Get("nominal", "params");
    GZLNomAccumStats acc(3, 3);
    acc.Reset(true);
    const AkBitSet all = AllSet(3);
    double minObs = 1.0, maxObs = 0.0, minProb = 1.0;
    GZLDesignMatrixRow row;
    for (const auto& r : d.rows) {
        FillRow(row, r);
        ASSERT_TRUE(acc.UpdateForRow(row, beta, all, minObs, maxObs, minProb, false));
    }
    const double ll = d.Get("nominal", "ll")[0];
    EXPECT_NEAR(acc.GetLL(), ll, 1e-12 * std::fabs(ll));
    const std::vector<double>& g = d.Get("nominal", "grad");
    for (std::size_t i = 0; i < g.size(); ++i)
        EXPECT_NEAR(acc.GetGradient()[i], g[i], 1e-6 * std::max(1.0, std::fabs(g[i]))) << i;
    AkSymMatrix h;
    acc.GetHessian(h);
    ASSERT_EQ(h.GetNRows(), 6);
    ExpectPacked(h, d.Get("nominal", "info"), 1e-6, "information");
    int valid = 0, invalid = 0;
    double weight = 0.0, sumFw = 0.0;
    for (const auto& r : d.rows)
        sumFw += r.f * r.w;
    acc.GetCounts(valid, invalid, weight);
    EXPECT_EQ(valid, 50);
    EXPECT_EQ(invalid, 0);
    EXPECT_NEAR(weight, sumFw, 1e-12 * sumFw);
    EXPECT_GT(minObs, 0.0);
    EXPECT_LE(minProb, minObs);
    EXPECT_LT(maxObs, 1.0);

    // The robust middle matrix: sum of f s s' with s the row's score of (w / phi) ln p_c.
    GZLSettings s;
    s.SetCovbType(AkConst::COVB_ROBUST);
    const std::vector<double>& rob = d.Get("nominal", "robust");
    const double phi = rob[0];
    GZLLogLikeNominal nominal;
    nominal.Initialize(phi);
    GZLNomAccumStatsPostSec sec(s, 3, 3, &nominal);
    AkSymMatrix robust(6, true);
    int failures = 0;
    for (const auto& r : d.rows) {
        FillRow(row, r);
        ASSERT_TRUE(sec.UpdateForRow(row, beta, phi, failures, robust));
    }
    EXPECT_EQ(failures, 0);
    ExpectPacked(robust, std::vector<double>(rob.begin() + 1, rob.end()), 1e-6, "robust");
    EXPECT_NEAR(nominal.GetKernelValue(), ll / phi, 1e-12 * std::fabs(ll));
}

struct ProbCase {
    int k;
    std::vector<double> beta;   // one coefficient per non-reference category, x = (1)
    std::vector<double> probs;
    double logRef;
};

TEST(GZLNomAccumStatsTest, ProbabilityGuards) {
    const double log2 = std::log(2.0);
    const std::vector<ProbCase> cases = {
        {2, {0.0}, {0.5, 0.5}, -log2},
        // 1000 and 0: the reference and the second term fall below the exponent range.
        {3, {1000.0, 0.0}, {1.0, 0.0, 0.0}, -1000.0},
        {3, {800.0, 800.0}, {0.5, 0.5, 0.0}, -800.0 - log2},
        {3, {-800.0, -800.0}, {0.0, 0.0, 1.0}, 0.0},
        // Unequal predictors all below the exponent range: the reference takes the whole mass
        // (shifting by the largest predictor alone would overflow exp(800)).
        {3, {-800.0, -720.0}, {0.0, 0.0, 1.0}, 0.0},
        {4, {-750.0, -800.0, -710.0}, {0.0, 0.0, 0.0, 1.0}, 0.0},
        {3, {std::log(2.0), std::log(3.0)}, {2.0 / 6.0, 3.0 / 6.0, 1.0 / 6.0}, -std::log(6.0)},
    };
    const std::vector<int> pos{0};
    const std::vector<double> val{1.0};
    const GZLSparseVector x(pos, val);
    for (const auto& c : cases) {
        GZLNomAccumStatsBase base(1, c.k);
        std::vector<double> probs;
        double logRef = 1.0;
        ASSERT_TRUE(base.ComputeProbabilities(x, c.beta, 0.0, probs, logRef)) << c.beta[0];
        ASSERT_EQ(probs.size(), static_cast<std::size_t>(c.k));
        for (int j = 0; j < c.k; ++j)
            EXPECT_NEAR(probs[static_cast<std::size_t>(j)], c.probs[static_cast<std::size_t>(j)], 1e-15) << c.beta[0];
        EXPECT_NEAR(logRef, c.logRef, 1e-13 * std::max(1.0, std::fabs(c.logRef))) << c.beta[0];
    }
    // A predictor that is not a number: false, the caller's probabilities untouched.
    GZLNomAccumStatsBase base(1, 3);
    std::vector<double> probs{0.2, 0.3, 0.5};
    double logRef = 7.0;
    EXPECT_FALSE(base.ComputeProbabilities(x, {std::numeric_limits<double>::quiet_NaN(), 0.0}, 0.0, probs, logRef));
    EXPECT_EQ(probs, (std::vector<double>{0.2, 0.3, 0.5}));
    EXPECT_EQ(logRef, 7.0);
    // The offset enters every non-reference predictor.
    ASSERT_TRUE(base.ComputeProbabilities(x, {0.0, 0.0}, std::log(2.0), probs, logRef));
    EXPECT_NEAR(probs[2], 0.2, 1e-15);
}

TEST(GZLNomAccumStatsTest, RowRules) {
    GZLNomAccumStats acc(2, 3);
    acc.Reset(false);
    const AkBitSet all = AllSet(2);
    double minObs = 1.0, maxObs = 0.0, minProb = 1.0;
    GZLDesignMatrixRow row;
    row.Initialize(2);
    row.effectValues = {1.0, 0.0};
    row.frequencyWeight = 2.0;
    row.omegaWeight = 1.5;
    // A row of the reference category adds logRef f w and nothing from a block of its own:
    // with beta 0 every probability is 1/3.
    row.dependent = 2.0;
    const std::vector<double> zero(4, 0.0);
    ASSERT_TRUE(acc.UpdateForRow(row, zero, all, minObs, maxObs, minProb, false));
    EXPECT_NEAR(acc.GetLL(), 3.0 * std::log(1.0 / 3.0), 1e-14);
    EXPECT_NEAR(acc.GetGradient()[0], -1.0, 1e-14);   // (0 - 1/3) f w
    EXPECT_NEAR(acc.GetGradient()[2], -1.0, 1e-14);
    // A NaN predictor: the row is refused and counted as an invalid call.
    row.dependent = 0.0;
    row.effectValues = {std::numeric_limits<double>::quiet_NaN(), 0.0};
    EXPECT_FALSE(acc.UpdateForRow(row, zero, all, minObs, maxObs, minProb, false));
    // beta of the wrong length likewise.
    row.effectValues = {1.0, 0.0};
    EXPECT_FALSE(acc.UpdateForRow(row, std::vector<double>(3, 0.0), all, minObs, maxObs, minProb, false));
    // A dependent that is not a category is refused without a count.
    row.dependent = 3.0;
    EXPECT_FALSE(acc.UpdateForRow(row, zero, all, minObs, maxObs, minProb, false));
    int valid = 0, invalid = 0;
    double weight = 0.0;
    acc.GetCounts(valid, invalid, weight);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(invalid, 2);
    // An aliased column drops out of the predictors: beta 5 on column 1 is ignored.
    row.dependent = 0.0;
    row.effectValues = {1.0, 1.0};
    AkBitSet first(2);
    first.Set(0, true);
    acc.Reset(false);
    ASSERT_TRUE(acc.UpdateForRow(row, {0.0, 5.0, 0.0, 5.0}, first, minObs, maxObs, minProb, true));
    EXPECT_NEAR(acc.GetLL(), 3.0 * std::log(1.0 / 3.0), 1e-14);
    EXPECT_EQ(acc.GetGradient(), std::vector<double>(4, 0.0));   // llOnly

    // q = 0: every category 1/K.
    GZLNomAccumStats none(0, 4);
    none.Reset(false);
    row.Initialize(0);
    row.dependent = 1.0;
    ASSERT_TRUE(none.UpdateForRow(row, {}, AkBitSet(0), minObs, maxObs, minProb, false));
    EXPECT_NEAR(none.GetLL(), std::log(0.25), 1e-15);
}

TEST(GZLNomAccumStatsTest, PostPassAndDisplay) {
    // One covariate pattern with counts (2, 1, 0) of 3 under probabilities 1/3 each: deviance
    // 2 [2 ln 2 + 1 ln 1], Pearson 1 + 0 + 1, constant ln(3! / (2! 1! 0!)).
    GZLDevianceNominal dev;
    GZLPearsonNominal pear;
    GZLLogLikeNominal ll;
    ll.Initialize(1.0);
    GZLNomAccumStatsPost post(1, 3, &dev, &pear, &ll);
    GZLDesignMatrixRow row;
    row.Initialize(1);
    row.effectValues = {1.0};
    row.categoryCounts = {2.0, 1.0, 0.0};
    row.trials = 3.0;
    EXPECT_TRUE(post.UpdateForRow(row, {0.0, 0.0}));
    EXPECT_NEAR(dev.GetValue(), 4.0 * std::log(2.0), 1e-14);
    EXPECT_NEAR(pear.GetValue(), 2.0, 1e-14);
    EXPECT_NEAR(ll.GetNonKernelPart(), std::log(3.0), 1e-14);
    row.effectValues = {std::numeric_limits<double>::quiet_NaN()};
    EXPECT_FALSE(post.UpdateForRow(row, {0.0, 0.0}));
    EXPECT_NEAR(dev.GetValue(), 4.0 * std::log(2.0), 1e-14);

    const std::string text = displaytest::Captured([&] { post.Display(); });
    for (const char* label : {"GZLNomAccumStatsPost display start", "GZLNomAccumStatsBase display start",
                              "Deviance function", "Pearson function", "Log-likelihood function",
                              "GZLNomAccumStatsPost display end"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

}  // namespace gzl_nom_accum_stats_test
