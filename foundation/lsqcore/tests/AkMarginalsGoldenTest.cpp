// Marginal means, standard errors and pairwise comparisons against reference grids computed
// with R (tools/refgen/lsqcore_emmeans.R): OLS with an interaction, a design with an empty cell
// and a Poisson log-link fit.
#include "lsqcore/AkMarginals.h"

#include "MarginalsFixture.h"
#include "lsqcore/AkMultiCompareMarginals.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ReVero_820 {
namespace ak_marginals_golden_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using namespace emmtest;

// The means are sums of a dozen products of numbers of order 1: 1e-10 leaves room for the
// rounding of both programs and nothing for a wrong weight.
const double kTol = 1e-10;

// Shared state for the least-squares tests: the reference grids, the fitted model and its 13
// estimates with their covariance. The engines are locals of the test bodies, so the covariance,
// redundancy set and cancel object held here outlive each of them.
class OlsGolden : public ::testing::Test {
protected:
    OlsGolden() : model(true) {
        g = ReadLabelled("emmeans_r.txt");
        b = g["ols_b"];
        // The order matters here: the covariance has to be filled before Redundant() derives the
        // redundant parameters from it. Its dimension, 13, must equal the length of b, which fits
        // an intercept, three A, two B and six A x B parameters plus the covariate slope in last
        // place.
        v = Covariance(g, "ols_V", 13);
        redundant = Redundant(v);
        df = g["ols_df"][0];
        xbar = g["ols_xbar"][0];
    }

    // Builds an engine for the given specs and hands it the covariance, redundancy set and error
    // degrees of freedom that the standard errors and tests rest on. The checks are EXPECT because
    // ASSERT needs a function returning void; a failure is therefore recorded, but the engine is
    // still returned.
    std::unique_ptr<AkMarginals> Engine(const std::vector<AkEmmeansSpec>& specs) {
        auto e = std::make_unique<AkMarginals>(model.settings, specs, model.design, b, cancel,
                                               std::vector<double>{xbar}, nullptr, AkConst::LINK_IDENTITY, 0.0);
        EXPECT_TRUE(e->GetStatus().IsOK());
        EXPECT_TRUE(e->SetEmmeansTesting(&v, redundant, df, nullptr).IsOK());
        return e;
    }

    // The A x B cell mean of R's grid (A slowest).
    double CellMean(int a, int bcat) { return g["ols_AB_mean"][a * 2 + bcat]; }

    // operator[] on this map inserts an empty vector for a label it does not hold, so a label used
    // in a test must match the reference file exactly before its elements are indexed.
    std::map<std::string, std::vector<double>> g;
    Model model;
    std::vector<double> b;
    AkSymMatrix v;
    AkBitSet redundant;
    double df = 0.0;
    double xbar = 0.0;
    AkCancelInfo cancel;
};

TEST_F(OlsGolden, MeansOfAOnBothScalesMatchTheReferenceGrid) {
    ASSERT_EQ(b.size(), 13u);
    // With the identity link the original and the transformed scale coincide, so one reference
    // grid serves both passes.
    for (AkConst::AkEmmScaleType scale : {AkConst::EMM_SCALE_ORIGINAL, AkConst::EMM_SCALE_TRANSFORMED}) {
        AkEmmeansSpec spec;
        spec.AddFactor(kA);
        // A missing covariate value asks the engine to use the covariate mean. The spec handed
        // back by GetEmmeansStats must show the value filled in, and it is compared exactly
        // because xbar is passed through and not recomputed.
        spec.AddCovariate(kX, AkMV::Missing());
        spec.SetEmmScaleType(scale);
        auto e = Engine({spec});
        const AkEmmeansSpec* out = nullptr;
        const AkRectMatrix* l = nullptr;
        std::vector<AkEmmeansStats> stats;
        ASSERT_TRUE(e->GetEmmeansStats(0, out, l, stats).IsOK());
        ASSERT_EQ(stats.size(), 3u);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetCovariates()[0].second, xbar);
        const double q = 2.1098155778333165; // qt(0.975, 17)
        for (int a = 0; a < 3; ++a) {
            SCOPED_TRACE(a);
            EXPECT_EQ(stats[a].categories, std::vector<int>{a});
            EXPECT_NEAR(stats[a].mean, g["ols_A_mean"][a], kTol);
            EXPECT_NEAR(stats[a].standardError, g["ols_A_se"][a], kTol);
            // The bounds are mean -/+ q x SE and also depend on the library's own t quantile,
            // hence a wider tolerance than for the mean and its error.
            EXPECT_NEAR(stats[a].lower, g["ols_A_mean"][a] - q * g["ols_A_se"][a], 1e-9);
            EXPECT_NEAR(stats[a].upper, g["ols_A_mean"][a] + q * g["ols_A_se"][a], 1e-9);
            // A row of means carries no hypothesis test, so its significance stays missing;
            // p-values belong to the comparison calls.
            EXPECT_TRUE(AkMV::IsMissing(stats[a].significance));
        }
    }
}

TEST_F(OlsGolden, ProfileOfFactorAndCovariate) {
    // This constructor takes no specs, and SetEmmeansTesting is not called: the profile calls
    // below return means only, for which the estimates suffice and no covariance is needed.
    AkMarginals e(model.settings, model.design, b, cancel, {xbar}, nullptr);
    ASSERT_TRUE(e.GetStatus().IsOK());
    const AkRectMatrix* l = nullptr;
    std::vector<double> means;
    ASSERT_TRUE(e.GetFactorEmmeans(kA, l, means).IsOK());
    ASSERT_EQ(means.size(), 3u);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(means[a], g["ols_A_mean"][a], kTol);
    // kX is a covariate, so asking for its factor means is refused with code 328.
    EXPECT_EQ(e.GetFactorEmmeans(kX, l, means).GetErrorCode(), 328);

    // At X = x the average of the six cells moves by the slope times (x - mean).
    std::vector<double> values;
    ASSERT_TRUE(e.GetCovarEmmeans(kX, 0.0, 1.0, 5, l, values, means).IsOK());
    // Five points include both ends of the range, giving a step of (1 - 0) / 4 = 0.25. Quarters
    // are exact in binary, which allows an exact comparison.
    EXPECT_EQ(values, (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
    double grand = 0.0;
    // Each of the six cells gets the same weight 1/6, whatever the number of cases in it.
    for (double m : g["ols_AB_mean"]) grand += m / 6.0;
    // b[12] is the covariate slope, the last parameter. At the second point the expected mean is
    // grand + b[12] * (0.25 - xbar); at x = xbar the shift vanishes.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(means[i], grand + b[12] * (values[i] - xbar), kTol);
    // A range whose ends coincide cannot be divided into steps and gives error 303.
    EXPECT_EQ(e.GetCovarEmmeans(kX, 1.0, 1.0, 5, l, values, means).GetErrorCode(), 303);
}

// Pairwise comparisons of A with Bonferroni and Holm, on both scales (identity link).
TEST_F(OlsGolden, PairwiseDifferencesOfAMatchR) {
    // One run of the comparison loop: the adjustment, the scale and the label of the reference
    // column with the matching p-values. The LSD case reads the plain p column because LSD leaves
    // p-values unadjusted.
    struct Case {
        AkConst::AkPAdjustMethod method;
        AkConst::AkEmmScaleType scale;
        const char* sig;
    };
    const Case cases[] = {{AkConst::PADJ_BONFERRONI, AkConst::EMM_SCALE_TRANSFORMED, "ols_A_diff_bonferroni"},
                          {AkConst::PADJ_BONFERRONI, AkConst::EMM_SCALE_ORIGINAL, "ols_A_diff_bonferroni"},
                          {AkConst::PADJ_SEQ_BONFERRONI, AkConst::EMM_SCALE_TRANSFORMED, "ols_A_diff_holm"},
                          {AkConst::PADJ_SEQ_BONFERRONI, AkConst::EMM_SCALE_ORIGINAL, "ols_A_diff_holm"},
                          {AkConst::PADJ_LSD, AkConst::EMM_SCALE_TRANSFORMED, "ols_A_diff_p"}};
    // Ordered pairs (0,1) (0,2) (1,0) (1,2) (2,0) (2,1): the unordered pair and its sign.
    const int pairOf[] = {0, 1, 0, 2, 1, 2};
    const double sign[] = {1, 1, -1, 1, -1, -1};
    const int first[] = {0, 0, 1, 1, 2, 2};
    const int second[] = {1, 2, 0, 2, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sig);
        AkEmmeansSpec spec = Spec({kA}, {kA});
        spec.SetPAdjust(c.method);
        spec.SetEmmScaleType(c.scale);
        auto e = Engine({spec});
        AkStatus st;
        ASSERT_EQ(e->GetNEmmeansTests(0, st), 1);
        // Three categories give 3 x 2 = 6 ordered comparisons, since each pair is reported in both
        // directions.
        ASSERT_EQ(e->GetNPairwiseEmmeansTests(0, 0), 6);
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            AkMarginals::TableFactors tf;
            std::vector<int> cats;
            AkEmmeansStats s;
            ASSERT_TRUE(e->GetPairwiseEmmeansTests(0, 0, k, tf, cats, s).IsOK());
            EXPECT_TRUE(tf.empty());
            // The first category of the pair comes back in cats and the second in s.categories;
            // s.mean is first minus second.
            EXPECT_EQ(cats, std::vector<int>{first[k]});
            EXPECT_EQ(s.categories, std::vector<int>{second[k]});
            const int u = pairOf[k];
            EXPECT_NEAR(s.mean, sign[k] * g["ols_A_diff"][u], kTol);
            EXPECT_NEAR(s.standardError, g["ols_A_diff_se"][u], kTol);
            // The p-value is two-sided, so both directions of a pair share it, as they share the
            // standard error.
            EXPECT_NEAR(s.significance, g[c.sig][u], 1e-9);
            EXPECT_EQ(s.df, 17.0);
            if (c.method == AkConst::PADJ_BONFERRONI) {
                const double lo = g["ols_A_diff_bonf_lower"][u];
                const double hi = g["ols_A_diff_bonf_upper"][u];
                // Reversing a difference negates its interval and swaps the ends: [1, 3] for first
                // minus second becomes [-3, -1] for second minus first.
                EXPECT_NEAR(s.lower, sign[k] > 0 ? lo : -hi, 1e-9);
                EXPECT_NEAR(s.upper, sign[k] > 0 ? hi : -lo, 1e-9);
            }
            if (c.scale == AkConst::EMM_SCALE_TRANSFORMED) {
                EXPECT_NEAR(s.t, sign[k] * g["ols_A_diff_t"][u], 1e-9);
            }
        }
    }
}

// Sequential Sidak: the running maximum of 1 - (1 - p)^c over the sorted p-values, c = 3, 2, 1
// (the step-down rule written out by hand on R's unadjusted p-values).
TEST_F(OlsGolden, SequentialSidakIsTheStepDownOfRsPValues) {
    AkEmmeansSpec spec = Spec({kA}, {kA});
    spec.SetPAdjust(AkConst::PADJ_SEQ_SIDAK);
    spec.SetEmmScaleType(AkConst::EMM_SCALE_TRANSFORMED);
    auto e = Engine({spec});
    AkStatus st;
    ASSERT_EQ(e->GetNEmmeansTests(0, st), 1);
    std::vector<double> p = g["ols_A_diff_p"];
    std::vector<int> order{0, 1, 2};
    // Sorts positions, not values, so that each adjusted p-value can be written back to the pair
    // it came from.
    std::sort(order.begin(), order.end(), [&](int x, int y) { return p[x] < p[y]; });
    std::vector<double> expected(3);
    double running = 0.0;
    for (int r = 0; r < 3; ++r) {
        // The running maximum keeps adjusted values from falling as p rises. With p = 0.010 and
        // 0.011 the first step gives 1 - 0.99^3 = 0.0297 and the second 1 - 0.989^2 = 0.0219,
        // which is raised to 0.0297.
        running = std::max(running, 1.0 - std::pow(1.0 - p[order[r]], 3 - r));
        expected[order[r]] = running;
    }
    const int pairOf[] = {0, 1, 0, 2, 1, 2};
    for (int k = 0; k < 6; ++k) {
        AkMarginals::TableFactors tf;
        std::vector<int> cats;
        AkEmmeansStats s;
        ASSERT_TRUE(e->GetPairwiseEmmeansTests(0, 0, k, tf, cats, s).IsOK());
        EXPECT_NEAR(s.significance, expected[pairOf[k]], 1e-9) << k;
        // There is no reference column for these bounds, so the test only requires that they
        // enclose the mean.
        EXPECT_LT(s.lower, s.mean);
        EXPECT_GT(s.upper, s.mean);
    }
}

// A x B as compare factors: one test of six combinations (B fastest) and thirty ordered
// comparisons in the pair order (0,1), (0,2), ..., (0,5), (1,0), (1,2), ...
TEST_F(OlsGolden, CombinationsOfTwoCompareFactorsInPairOrder) {
    AkEmmeansSpec spec = Spec({kA, kB}, {kA, kB});
    spec.SetPAdjust(AkConst::PADJ_BONFERRONI);
    spec.SetEmmScaleType(AkConst::EMM_SCALE_TRANSFORMED);
    auto e = Engine({spec});

    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(e->GetEmmeansStats(0, out, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 6u);
    for (int r = 0; r < 6; ++r) {
        // Row 3 is (3 / 2, 3 % 2) = (1, 1). The same decoding turns a combination index into its
        // categories in the comparison loop further down.
        EXPECT_EQ(stats[r].categories, (std::vector<int>{r / 2, r % 2}));
        EXPECT_NEAR(stats[r].mean, g["ols_AB_mean"][r], kTol);
        EXPECT_NEAR(stats[r].standardError, g["ols_AB_se"][r], kTol);
    }

    AkStatus st;
    ASSERT_EQ(e->GetNEmmeansTests(0, st), 1);
    ASSERT_EQ(e->GetNPairwiseEmmeansTests(0, 0), 30);
    // Index of the unordered pair (i, j), i < j, in R's combn order.
    auto unordered = [](int i, int j) {
        int u = 0;
        for (int a = 0; a < i; ++a) u += 5 - a;
        return u + (j - i - 1);
    };
    for (int k = 0; k < 30; ++k) {
        SCOPED_TRACE(k);
        std::vector<int> pair;
        // Each first index has five partners, so k = 5 is the pair (1, 0). It maps to the stored
        // pair (0, 1), u = 0, with sign -1.
        AkMultiCompareMarginals::ComputePairIndices(k, 6, pair);
        AkMarginals::TableFactors tf;
        std::vector<int> cats;
        AkEmmeansStats s;
        ASSERT_TRUE(e->GetPairwiseEmmeansTests(0, 0, k, tf, cats, s).IsOK());
        EXPECT_TRUE(tf.empty());
        EXPECT_EQ(cats, (std::vector<int>{pair[0] / 2, pair[0] % 2}));
        EXPECT_EQ(s.categories, (std::vector<int>{pair[1] / 2, pair[1] % 2}));
        const int i = std::min(pair[0], pair[1]);
        const int j = std::max(pair[0], pair[1]);
        const double sgn = pair[0] < pair[1] ? 1.0 : -1.0;
        const int u = unordered(i, j);
        EXPECT_NEAR(s.mean, sgn * g["ols_AB_diff"][u], kTol);
        EXPECT_NEAR(s.standardError, g["ols_AB_diff_se"][u], kTol);
        EXPECT_NEAR(s.significance, g["ols_AB_diff_bonferroni"][u], 1e-9);
    }
    // Comparison 0 is (a0, b0) against (a0, b1).
    std::vector<int> pair;
    AkMultiCompareMarginals::ComputePairIndices(0, 6, pair);
    EXPECT_EQ(pair, (std::vector<int>{0, 1}));
}

// Factors [A, B] with compare factor A: B slowest, A fastest; categories in (A, B) order.
TEST_F(OlsGolden, CompareFactorVariesFastest) {
    AkEmmeansSpec spec = Spec({kA, kB}, {kA}, AkConst::EMM_SCALE_TRANSFORMED);
    auto e = Engine({spec});
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(e->GetEmmeansStats(0, out, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 6u);
    for (int r = 0; r < 6; ++r) {
        // Row 4 is A = 1, B = 1. Keeping the compared categories adjacent makes each run of three
        // rows the set for one test.
        const int a = r % 3, bc = r / 3;
        EXPECT_EQ(stats[r].categories, (std::vector<int>{a, bc}));
        EXPECT_NEAR(stats[r].mean, CellMean(a, bc), kTol);
    }
    AkStatus st;
    // B is not compared, so each of its two levels gets a test of its own.
    ASSERT_EQ(e->GetNEmmeansTests(0, st), 2);
    // The second test compares A within B = 1.
    ASSERT_EQ(e->GetNPairwiseEmmeansTests(0, 1), 6);
    AkMarginals::TableFactors tf;
    std::vector<int> cats;
    AkEmmeansStats s;
    ASSERT_TRUE(e->GetPairwiseEmmeansTests(0, 1, 0, tf, cats, s).IsOK());
    // The table factors name what is held fixed in the test, here B = 1; the compared factor A
    // appears only in the categories.
    EXPECT_EQ(tf, (AkMarginals::TableFactors{{kB, 1}}));
    EXPECT_NEAR(s.mean, CellMean(0, 1) - CellMean(1, 1), kTol);
}

// Nesting levels: the highest level first; the compare factor runs fastest but keeps its own
// place in the reported categories.
TEST_F(OlsGolden, NestingLevelsOrderTheCells) {
    AkEmmeansSpec nested;
    nested.AddFactor(kA, 0);
    nested.AddFactor(kB, 1);
    nested.SetEmmScaleType(AkConst::EMM_SCALE_TRANSFORMED);
    AkEmmeansSpec compared;
    compared.AddFactor(kB, 0);
    compared.AddFactor(kA, 1);
    compared.AddCompareFactor(kA);
    compared.SetEmmScaleType(AkConst::EMM_SCALE_TRANSFORMED);
    // One engine serves both specs; the first argument of the Get calls selects the spec by its
    // position in this list.
    auto e = Engine({nested, compared});
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(e->GetEmmeansStats(0, out, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 6u);
    for (int r = 0; r < 6; ++r) {
        // Order (B, A): B slowest.
        const int bc = r / 3, a = r % 3;
        EXPECT_EQ(stats[r].categories, (std::vector<int>{bc, a}));
        EXPECT_NEAR(stats[r].mean, CellMean(a, bc), kTol);
    }
    // The cells come in the same sequence as for the first spec, but the categories are reported
    // the other way round: row 5 is {1, 2} there and {2, 1} here.
    ASSERT_TRUE(e->GetEmmeansStats(1, out, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 6u);
    for (int r = 0; r < 6; ++r) {
        // Reordered (A, B); A compared, so it runs fastest.
        const int bc = r / 3, a = r % 3;
        EXPECT_EQ(stats[r].categories, (std::vector<int>{a, bc}));
        EXPECT_NEAR(stats[r].mean, CellMean(a, bc), kTol);
    }
}

// Contrast tests: simple contrast against A = 0 (moved to the end of the categories).
TEST_F(OlsGolden, SimpleContrastAgainstAChosenReference) {
    AkEmmeansSpec spec = Spec({kA}, {kA});
    spec.SetContrastType(AkConst::CONTRAST_SIMPLE);
    spec.SetRefCateg(0);
    spec.SetEmmScaleType(AkConst::EMM_SCALE_TRANSFORMED);
    auto e = Engine({spec});
    AkStatus st;
    ASSERT_EQ(e->GetNEmmeansTests(0, st), 1);
    AkMarginals::TableFactors tf;
    std::vector<int> cats;
    AkRectMatrix* kl = nullptr;
    std::vector<AkTestStats> tests;
    AkTestStats overall;
    ASSERT_TRUE(e->GetEmmeansTests(0, 0, tf, cats, kl, tests, overall).IsOK());
    // Category 0 is the reference and goes last, so the contrast rows follow the remaining order:
    // row 0 is A = 1 against 0, row 1 is A = 2 against 0. Three categories leave two rows, and the
    // overall test has 2 degrees of freedom.
    EXPECT_EQ(cats, (std::vector<int>{1, 2, 0}));
    ASSERT_EQ(tests.size(), 2u);
    ASSERT_NE(kl, nullptr);
    EXPECT_EQ(kl->GetNRows(), 2);
    // A1 - A0 and A2 - A0 are the negated differences (0,1) and (0,2).
    EXPECT_NEAR(tests[0].GetContrastEstimate(), -g["ols_A_diff"][0], kTol);
    EXPECT_NEAR(tests[1].GetContrastEstimate(), -g["ols_A_diff"][1], kTol);
    EXPECT_NEAR(tests[1].GetStandardError(), g["ols_A_diff_se"][1], kTol);
    EXPECT_EQ(overall.GetDF(), 2.0);

    // A pairwise request has no contrast tests.
    AkEmmeansSpec pairwise = Spec({kA}, {kA});
    auto e2 = Engine({pairwise});
    EXPECT_EQ(e2->GetEmmeansTests(0, 0, tf, cats, kl, tests, overall).GetErrorCode(), 303);
    // Its overall test of equal means exists all the same: F with 2 numerator df.
    ASSERT_TRUE(e2->GetPairwiseOverallTest(0, 0, tf, overall).IsOK());
    EXPECT_EQ(overall.GetDF(), 2.0);
    EXPECT_LT(overall.GetSig(), 0.001);
}

// An empty A x B cell: the design is incomplete, the cell has no row.
class EmptyCellGolden : public ::testing::Test {
protected:
    // The pair {2, 1} leaves the cell A = 2, B = 1 without data. The model then has 12 parameters
    // instead of 13, as the interaction parameter of that cell does not exist.
    EmptyCellGolden() : model(true, 3, 2, {{2, 1}}) {
        g = ReadLabelled("emmeans_r.txt");
        b = g["empty_b"];
        v = Covariance(g, "empty_V", 12);
        redundant = Redundant(v);
    }
    std::unique_ptr<AkMarginals> Engine(const std::vector<AkEmmeansSpec>& specs) {
        auto e = std::make_unique<AkMarginals>(model.settings, specs, model.design, b, cancel,
                                               std::vector<double>{g["empty_xbar"][0]}, nullptr,
                                               AkConst::LINK_IDENTITY, 0.0);
        EXPECT_TRUE(e->GetStatus().IsOK());
        EXPECT_FALSE(e->IsCompleteDesign());
        EXPECT_TRUE(e->SetEmmeansTesting(&v, redundant, g["empty_df"][0], nullptr).IsOK());
        return e;
    }
    // Finds a cell mean by its categories, because with a cell absent the position can no longer
    // be computed as in CellMean. The absent cell (2, 1) yields the missing value.
    double Reference(int a, int bc) {
        for (int i = 0; i < 5; ++i)
            if (g["empty_cells_A"][i] == a && g["empty_cells_B"][i] == bc) return g["empty_cell_mean"][i];
        return AkMV::Missing();
    }
    std::map<std::string, std::vector<double>> g;
    Model model;
    std::vector<double> b;
    AkSymMatrix v;
    AkBitSet redundant;
    AkCancelInfo cancel;
};

TEST_F(EmptyCellGolden, FiveRowsAndWarning332ForTheShortTest) {
    ASSERT_EQ(b.size(), 12u);
    AkEmmeansSpec spec = Spec({kA, kB}, {kA}, AkConst::EMM_SCALE_TRANSFORMED);
    auto e = Engine({spec});
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(e->GetEmmeansStats(0, out, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 5u);
    const int expectA[] = {0, 1, 2, 0, 1};
    const int expectB[] = {0, 0, 0, 1, 1};
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(stats[r].categories, (std::vector<int>{expectA[r], expectB[r]}));
        EXPECT_NEAR(stats[r].mean, Reference(expectA[r], expectB[r]), kTol);
    }
    for (int i = 0; i < 5; ++i) {
        // Converts a reference cell to its output row, with B slowest: (A, B) = (1, 1) is row 1 *
        // 3 + 1 = 4. The absent cell would be row 5, the last, so no other row shifts.
        const int r = static_cast<int>(g["empty_cells_B"][i]) * 3 + static_cast<int>(g["empty_cells_A"][i]);
        EXPECT_NEAR(stats[r].standardError, g["empty_cell_se"][i], kTol);
    }

    AkStatus st;
    ASSERT_EQ(e->GetNEmmeansTests(0, st), 2);
    EXPECT_TRUE(st.IsOK());
    EXPECT_EQ(e->GetNPairwiseEmmeansTests(0, 0), 6);
    // Only A = 0 and A = 1 exist within B = 1, leaving 2 x 1 = 2 ordered comparisons.
    EXPECT_EQ(e->GetNPairwiseEmmeansTests(0, 1), 2);
    AkMarginals::TableFactors tf;
    std::vector<int> cats;
    AkEmmeansStats s;
    // The status is kept for inspection because a warning does not mean an empty result: the table
    // factors, categories and difference are still filled in.
    const AkStatus w = e->GetPairwiseEmmeansTests(0, 1, 0, tf, cats, s);
    EXPECT_TRUE(w.IsWarning());
    EXPECT_EQ(w.GetErrorCode(), 332);
    EXPECT_EQ(w.GetDiscreteDatum(0), 1);
    EXPECT_EQ(tf, (AkMarginals::TableFactors{{kB, 1}}));
    EXPECT_NEAR(s.mean, Reference(0, 1) - Reference(1, 1), kTol);
    EXPECT_EQ(s.categories, std::vector<int>{1});
    // The complete test has no warning.
    EXPECT_TRUE(e->GetPairwiseEmmeansTests(0, 0, 0, tf, cats, s).IsOK());
}

TEST_F(EmptyCellGolden, CombinationsOfTwoCompareFactorsWithAnEmptyCell) {
    AkEmmeansSpec spec = Spec({kA, kB}, {kA, kB}, AkConst::EMM_SCALE_TRANSFORMED);
    auto e = Engine({spec});
    AkStatus st;
    ASSERT_EQ(e->GetNEmmeansTests(0, st), 1);
    ASSERT_EQ(e->GetNPairwiseEmmeansTests(0, 0), 20);
    // The existing combinations with B fastest and (2, 1) left out. Pair indices refer to
    // positions in this list, so the count given to ComputePairIndices must be 5, not 6.
    const std::vector<std::vector<int>> combos{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        std::vector<int> pair;
        AkMultiCompareMarginals::ComputePairIndices(k, 5, pair);
        AkMarginals::TableFactors tf;
        std::vector<int> cats;
        AkEmmeansStats s;
        const AkStatus w = e->GetPairwiseEmmeansTests(0, 0, k, tf, cats, s);
        // All twenty comparisons belong to the one test that lacks a combination, so each carries
        // the warning, even when its own two cells have data.
        EXPECT_EQ(w.GetErrorCode(), 332);
        EXPECT_TRUE(w.IsWarning());
        EXPECT_EQ(cats, combos[pair[0]]);
        EXPECT_EQ(s.categories, combos[pair[1]]);
        EXPECT_NEAR(s.mean,
                    Reference(combos[pair[0]][0], combos[pair[0]][1]) -
                        Reference(combos[pair[1]][0], combos[pair[1]][1]),
                    kTol);
    }
    std::vector<std::vector<int>> pw;
    ASSERT_TRUE(e->GetPWCombinations(0, pw));
    EXPECT_EQ(pw, combos);
}

// Marginal means of A alone on the incomplete design: A = 2 meets only B = 0, so its row is
// that cell; the other rows average the two B cells (hand calculation on R's cell means).
TEST_F(EmptyCellGolden, MeansOfAAverageTheCellsThatExist) {
    AkEmmeansSpec spec = Spec({kA}, {}, AkConst::EMM_SCALE_TRANSFORMED);
    auto e = Engine({spec});
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(e->GetEmmeansStats(0, out, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_NEAR(stats[0].mean, 0.5 * (Reference(0, 0) + Reference(0, 1)), kTol);
    EXPECT_NEAR(stats[1].mean, 0.5 * (Reference(1, 0) + Reference(1, 1)), kTol);
    // The weight is 1 over the cells present, here 1; a fixed weight of 0.5 would halve this mean.
    EXPECT_NEAR(stats[2].mean, Reference(2, 0), kTol);
}

// Poisson log-link: response-scale means are mu = exp(eta) with SE = mu x se(eta).
TEST(PoissonGolden, ResponseScaleMeansAreExpEtaWithDeltaMethodErrors) {
    auto g = ReadLabelled("emmeans_r.txt");
    Model model(false);
    // The test type is set before the engine is built from these settings. The bounds below are
    // checked against normal quantiles; a t quantile at the 1e6 degrees of freedom passed later
    // would still differ by about 2.4e-6.
    model.settings.SetTestType(AkConst::TEST_CHI_SQUARE);
    const std::vector<double> b = g["pois_b"];
    ASSERT_EQ(b.size(), 7u);
    const AkSymMatrix v = Covariance(g, "pois_V", 7);
    const AkBitSet redundant = Redundant(v);
    AkCancelInfo cancel;
    AkEmmeansSpec original;
    original.AddFactor(kA);
    // The copy differs only in its scale. The first spec sets none, and its results are expected
    // on the response scale, so that is the default.
    AkEmmeansSpec transformed(original);
    transformed.SetEmmScaleType(AkConst::EMM_SCALE_TRANSFORMED);
    AkMarginals e(model.settings, {original, transformed}, model.design, b, cancel, {g["ols_xbar"][0]}, nullptr,
                  AkConst::LINK_LOG, 0.0);
    ASSERT_TRUE(e.GetStatus().IsOK());
    ASSERT_TRUE(e.SetEmmeansTesting(&v, redundant, 1e6, nullptr).IsOK());
    const AkEmmeansSpec* out = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(e.GetEmmeansStats(0, out, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 3u);
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        // The averaging over B happens on the linear predictor, before exp. Cells with eta 0 and 2
        // would give exp(1) = 2.718, not the average of exp(0) and exp(2), 4.195.
        EXPECT_NEAR(stats[a].mean, g["pois_A_mu"][a], kTol);
        EXPECT_NEAR(stats[a].standardError, g["pois_A_se_mu"][a], kTol);
        // qnorm(0.975) enters the bounds: the library's quantile agrees to about 1e-9.
        EXPECT_NEAR(stats[a].lower, g["pois_A_lower"][a], 1e-8);
        EXPECT_NEAR(stats[a].upper, g["pois_A_upper"][a], 1e-8);
    }
    ASSERT_TRUE(e.GetEmmeansStats(1, out, l, stats).IsOK());
    for (int a = 0; a < 3; ++a) {
        // On the transformed scale the same combination of estimates is reported without exp, and
        // its standard error without the factor mu.
        EXPECT_NEAR(stats[a].mean, g["pois_A_eta"][a], kTol);
        EXPECT_NEAR(stats[a].standardError, g["pois_A_se_eta"][a], kTol);
    }
}

}  // namespace ak_marginals_golden_test
} // namespace ReVero_820
