// The nominal record scorer: warpbreaks against nnet::multinom (tests/data/multinomial_scoring_r.csv,
// tools/refgen/glmmfit_multinomial_scoring.R) with multinom's coefficients injected into a model
// without random effects; edge cases of the probabilities and of the predicted category; the
// handling of the request list; the PQL and MQL forms of a model with a random intercept against
// the dense L C L' of made-up inverse blocks; no allocation per record.

#include "ArmedAllocationCounter.h"
#include "DisplayCapture.h"
#include "MultinomialFixture.h"
#include "MultinomialScorerFixture.h"

#include "glmmfit/estimation/GLMMNominalScoreStats.h"
#include "glmmfit/estimation/GLMMNominalScorer.h"
#include "glmmfit/estimation/GLMMOrdinalScorer.h"
#include "glmmfit/estimation/GLMMScorer.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/dist/AkDistFun.h"

#include <cmath>
#include <string>
#include <vector>

namespace glmm_nominal_scorer_test {

using namespace multinomialscorertest;
using AkGLMM_800::GLMMNominalScorer;
using AkGLMM_800::GLMMScorer;
using AkGLMM_800::GLMMScoreStats;
using scorertest::IsMissing;
using scorertest::MakeRecord;
using scorertest::Values;

// Both model fixtures below, Warpbreaks and Small, are built with this link, so the nominal tests
// on them share one link setting.
constexpr AkConst::LinkType kGeneralizedLogit = AkConst::LinkType(15);

// Model, reference values and injected coefficients in one place. The member initialisers run
// before the constructor body, so the rows and the reference are ready when the model is built.
// The coefficients come from the reference and not from a fit, so the tests measure the scorer
// alone.
struct Warpbreaks {
    std::vector<std::vector<double>> rows = WarpbreaksRows();
    Model m;
    scorertest::ScoringReference ref = scorertest::ReadScoringReference(ScoringPath());
    std::vector<double> beta;
    // Stays empty: the model has no random effects, and the scorers still take the vector.
    std::vector<double> gamma;
    Warpbreaks() {
        aktest::VectorRecordSource source(rows);
        Make(m, WarpbreaksSettings(true, kGeneralizedLogit), source, {}, C::THETA_PL);
        beta = Values(ref, "nominal", "beta");
    }
    // The checked at() makes a reference column shorter than the data fail by exception instead of
    // reading past its end.
    double At(const std::string& q, std::size_t i) const { return Values(ref, "nominal", q).at(i); }
};

// multinom's probabilities through the dispatcher; PQL and MQL agree without random effects, the
// category is that of the largest probability (no near ties in these data).
TEST(GLMMNominalScorer, ProbabilitiesEqualMultinom) {
    Warpbreaks w;
    // Two non-reference categories times four design columns: the intercept, two indicators of one
    // factor and a covariate. The redundant indicator keeps its place, so the injected vector
    // needs eight entries.
    ASSERT_EQ(w.m.b.design->GetNFixedParameters(), 8);
    const std::vector<C::ScoreType> types = {C::SCORE_PROBABILITIES, C::SCORE_MQL_PROBABILITIES, C::SCORE_XBPRED,
                                             C::SCORE_MEANPRED,      C::SCORE_MQL_MEANPRED,      C::SCORE_CONF_HIGHEST,
                                             C::SCORE_CONF_DIFFERENCE};
    // No inverse blocks are needed here, because the requested types ask for neither standard
    // errors nor intervals.
    GLMMScorer scorer(w.beta, w.gamma, w.m.thetas, w.m.b.settings, w.m.b.design.get(), nullptr, w.m.acc.get(), -1,
                      types, false, false);
    // The dispatcher must have picked the nominal scorer and left the general one unset; otherwise
    // the checks below would be testing another path.
    ASSERT_NE(scorer.GetNominalScorer(), nullptr);
    ASSERT_EQ(scorer.GetGeneralScorer(), nullptr);
    GLMMScoreStats s;
    for (std::size_t i = 0; i < w.rows.size(); ++i) {
        // The result object is reused for each record, so it is reset first; a value left from the
        // record before could otherwise pass for this one's.
        s.Reset();
        ASSERT_TRUE(scorer.Score(MakeRecord(w.rows[i]), s).IsOK()) << i;
        ASSERT_EQ(s.predProbabilities.size(), 3u);
        ASSERT_EQ(s.xbPredCat.size(), 2u);
        std::vector<double> p(3);
        for (int k = 0; k < 3; ++k) {
            p[k] = w.At("prob_" + std::to_string(k), i);
            EXPECT_NEAR(s.predProbabilities[k], p[k], 1e-12) << "record " << i << " category " << k;
            EXPECT_NEAR(s.mqlPredProbabilities[k], p[k], 1e-12) << "record " << i << " category " << k;
        }
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(s.xbPredCat[k], w.At("eta_" + std::to_string(k), i), 1e-12) << "record " << i;
        // max_element takes the first of equal maxima, while the scorer settles near ties by
        // training weight. The two rules agree only because no record here is nearly tied.
        const int best = static_cast<int>(std::max_element(p.begin(), p.end()) - p.begin());
        EXPECT_EQ(s.predCategory, best) << i;
        EXPECT_EQ(s.mqlPredCategory, best) << i;
        EXPECT_NEAR(s.confidenceHighest, p[best], 1e-12) << i;
        // Sorted ascending, so the confidence difference is the last entry minus the middle one:
        // for 0.2, 0.5, 0.3 it is 0.5 - 0.3 = 0.2.
        std::vector<double> sorted = p;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_NEAR(s.confidenceDifference, sorted[2] - sorted[1], 1e-12) << i;
    }
}

// With multinom's vcov as C11 (no random effects): the standard errors of the two linear
// predictors and the delta-method intervals of the three probabilities at t(0.975, 50), in both
// forms, to 1e-12 (the same sums in another order).
TEST(GLMMNominalScorer, StandardErrorsAndIntervalsEqualTheDeltaMethod) {
    Warpbreaks w;
    const ReVero_820::AkSymMatrix c11 = SymFromRowMajor(Values(w.ref, "nominal", "vcov"), 8);
    // Each form requests only one end of the interval, lower for PQL and upper for MQL, yet both
    // ends are checked below: either request fills the whole pair.
    const std::vector<C::ScoreType> types = {C::SCORE_XBSTDERROR, C::SCORE_CIMEAN_LOWER, C::SCORE_MQL_XBSTDERROR,
                                             C::SCORE_MQL_CIMEAN_UPPER};
    GLMMNominalScorer scorer(w.m.b.design.get(), &c11, nullptr, nullptr, w.m.acc.get(), w.beta, w.gamma,
                             w.m.b.settings, types, false);
    // Must come before Score: with neither this t nor a Satterthwaite calculator the intervals
    // stay missing.
    const double t = scorer.SetNDfByResidualMethod(50.0);
    EXPECT_NEAR(t, 2.0085591121007611, 1e-12);  // qt(0.975, 50)
    GLMMScoreStats s;
    for (std::size_t i = 0; i < w.rows.size(); ++i) {
        s.Reset();
        ASSERT_TRUE(scorer.Score(MakeRecord(w.rows[i]), s).IsOK()) << i;
        ASSERT_EQ(s.ciPairs.size(), 3u);
        ASSERT_EQ(s.mqlCiPairs.size(), 3u);
        for (int k = 0; k < 2; ++k) {
            const double se = w.At("se_" + std::to_string(k), i);
            // The tolerance is relative for the standard errors, which have no fixed scale, and
            // absolute for the bounds, which lie between 0 and 1.
            EXPECT_NEAR(s.xbStdErrorCat[k], se, 1e-12 * se) << i;
            EXPECT_NEAR(s.mqlXbStdErrorCat[k], se, 1e-12 * se) << i;
        }
        for (int k = 0; k < 3; ++k) {
            const double lower = w.At("lower_" + std::to_string(k), i);
            const double upper = w.At("upper_" + std::to_string(k), i);
            EXPECT_NEAR(s.ciPairs[k].first, lower, 1e-12) << i << " " << k;
            EXPECT_NEAR(s.ciPairs[k].second, upper, 1e-12) << i << " " << k;
            EXPECT_NEAR(s.mqlCiPairs[k].first, lower, 1e-12) << i << " " << k;
            EXPECT_NEAR(s.mqlCiPairs[k].second, upper, 1e-12) << i << " " << k;
            // The delta-method interval is symmetric about the probability and can leave [0, 1],
            // so the scorer has to clip it. A probability of 0.05 with half-width 0.08 gives (0,
            // 0.13).
            EXPECT_TRUE(s.ciPairs[k].first >= 0.0 && s.ciPairs[k].second <= 1.0);
        }
    }
}

// With a Satterthwaite calculator each category's interval takes the t of its own degrees of
// freedom, those of L_i = sum_e g_e x_e (g the gradient of p_i, x_e the row of category e), in
// both forms alike without random effects.
TEST(GLMMNominalScorer, SatterthwaiteIntervalsUseEachCategorysDegreesOfFreedom) {
    Warpbreaks w;
    const ReVero_820::AkSymMatrix c11 = SymFromRowMajor(Values(w.ref, "nominal", "vcov"), 8);
    FixedOnlySatterthwaite satterthwaite(c11, w.beta, 11);
    const std::vector<C::ScoreType> types = {C::SCORE_MQL_CIMEAN_LOWER, C::SCORE_CIMEAN_UPPER};
    // Gets neither a residual df nor a calculator; it serves the missing-interval check at the end
    // of the test.
    GLMMNominalScorer noT(w.m.b.design.get(), &c11, nullptr, nullptr, w.m.acc.get(), w.beta, w.gamma,
                          w.m.b.settings, types, false);
    GLMMNominalScorer direct(w.m.b.design.get(), &c11, nullptr, nullptr, w.m.acc.get(), w.beta, w.gamma,
                             w.m.b.settings, types, false);
    // Both sources of df are set on purpose. The expected bounds use the calculator's df, so the
    // test also requires the calculator to win over the residual 50.
    direct.SetNDfByResidualMethod(50.0);
    direct.SetSatterthwaite(satterthwaite.calculator.get());
    bool dfDiffer = false;
    GLMMScoreStats s;
    for (std::size_t r = 0; r < w.rows.size(); r += 5) {
        s.Reset();
        ASSERT_TRUE(direct.Score(MakeRecord(w.rows[r]), s).IsOK()) << r;
        ASSERT_EQ(s.ciPairs.size(), 3u);
        // The design row shared by both linear predictors: intercept, the factor's two indicators,
        // covariate. Category e holds its coefficients for it at positions 4e to 4e + 3.
        const std::vector<double> x = {1.0, w.rows[r][1] == 0.0 ? 1.0 : 0.0, w.rows[r][1] == 0.0 ? 0.0 : 1.0,
                                       w.rows[r][2]};
        std::vector<double> p(3);
        for (int k = 0; k < 3; ++k) p[k] = w.At("prob_" + std::to_string(k), r);
        // The 2 x 2 covariance of the linear predictors: sigma[e][i] is x' C x, with C the 4 x 4
        // block of C11 at row 4e and column 4i.
        Matrix sigma(2, std::vector<double>(2, 0.0));
        for (int e = 0; e < 2; ++e)
            for (int i = 0; i < 2; ++i)
                for (int a = 0; a < 4; ++a)
                    for (int b = 0; b < 4; ++b) sigma[e][i] += x[a] * c11.GetElem(4 * e + a, 4 * i + b) * x[b];
        std::vector<double> dfs;
        for (int i = 0; i < 3; ++i) {
            std::vector<double> g(2), l(8, 0.0);
            for (int e = 0; e < 2; ++e) {
                // The gradient of p_i in eta_e. With p = (0.5, 0.3, 0.2), category 0 gives (0.25,
                // -0.15). The reference category i = 2 never equals e, so it gives only the
                // products (-0.10, -0.06).
                g[e] = (i == e ? p[i] : 0.0) - p[i] * p[e];
                // Spreads the gradient over the eight coefficients, so that l' C11 l equals g'
                // sigma g. The df therefore belongs to the same linear combination whose variance
                // is computed below.
                for (int a = 0; a < 4; ++a) l[4 * e + a] = g[e] * x[a];
            }
            const double df = satterthwaite.calculator->ComputeDF4XRow(l);
            ASSERT_FALSE(IsMissing(df));
            dfs.push_back(df);
            double v = 0.0;
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) v += g[a] * sigma[a][b] * g[b];
            const double half = ReVero_820::AkDistFun::IdfT(0.975, df) * std::sqrt(v);
            // Without random effects the two forms have the same linear predictors and covariance,
            // so one expected interval serves both.
            for (const auto* pairs : {&s.ciPairs, &s.mqlCiPairs}) {
                EXPECT_NEAR((*pairs)[i].first, std::max(0.0, p[i] - half), 1e-12) << r << " " << i;
                EXPECT_NEAR((*pairs)[i].second, std::min(1.0, p[i] + half), 1e-12) << r << " " << i;
            }
            // Read after Score, since these are the df of the record just scored; the next call
            // replaces them.
            EXPECT_NEAR(direct.GetCategoryDF()[i], df, 1e-9 * df) << r << " " << i;
        }
        // Looks for at least one record whose first two categories have clearly different df.
        dfDiffer = dfDiffer || std::fabs(dfs[0] - dfs[1]) > 1e-6 * dfs[0];
    }
    // If the df were alike in every record, a scorer using one df for all categories would pass
    // the interval checks too. This makes sure the data can tell the two apart.
    EXPECT_TRUE(dfDiffer);
    // Without a calculator or residual df there is no t: the pairs stay missing.
    s.Reset();
    // A missing t is no error: the status is OK and the three pairs are there, but their bounds
    // are missing.
    ASSERT_TRUE(noT.Score(MakeRecord(w.rows[0]), s).IsOK());
    ASSERT_EQ(s.ciPairs.size(), 3u);
    for (const auto& pair : s.ciPairs) EXPECT_TRUE(IsMissing(pair.first) && IsMissing(pair.second));
}

// ---- edge cases on the small model: intercepts a0, a1 of the two non-reference categories ----

struct Small {
    // Three categories with a chosen training weight each, and probabilities set directly through
    // the two intercepts.
    Model m;
    std::vector<double> beta;
    std::vector<double> gamma;
    Small(const std::vector<double>& weights, double a0, double a1) {
        const auto rows = WeightRows(weights);
        aktest::VectorRecordSource source(rows);
        Make(m, WeightSettings(true, 3, kGeneralizedLogit), source, {}, C::THETA_PL);
        // Two coefficients per non-reference category, intercept then slope. The slopes are zero,
        // so eta is (a0, a1) whatever the record's covariate is.
        beta = {a0, 0.0, a1, 0.0};
    }
};

TEST(GLMMNominalScorer, ProbabilitiesAndCategoryEdgeCases) {
    const double third = 1.0 / 3.0;
    // eta = (d, 0): p = (e^d, 1, 1) / (e^d + 2).
    const auto shifted = [](double d) {
        // Holds only for a1 = 0, when category 1 and the reference share the same probability;
        // both tie cases below are of that kind.
        const double e = std::exp(d);
        return std::vector<double>{e / (e + 2.0), 1.0 / (e + 2.0), 1.0 / (e + 2.0)};
    };
    struct Case {
        const char* what;
        double a0, a1;
        std::vector<double> weights;
        std::vector<double> probs;
        int category;
    };
    const Case cases[] = {
        // m = 0: S = 2, three equal probabilities; the training weights decide.
        {"equal, equal weights", 0.0, 0.0, {1, 1, 1}, {third, third, third}, 0},
        {"equal, category 1 heaviest", 0.0, 0.0, {1, 5, 2}, {third, third, third}, 1},
        {"equal, reference heaviest", 0.0, 0.0, {1, 2, 7}, {third, third, third}, 2},
        {"equal, 1 and 2 heaviest alike", 0.0, 0.0, {1, 4, 4}, {third, third, third}, 1},
        // m = 800 > 0: exp(-800) scales the sum; no overflow.
        {"eta (800, 0)", 800.0, 0.0, {1, 5, 5}, {1.0, 0.0, 0.0}, 0},
        {"eta (0, 800)", 0.0, 800.0, {5, 1, 5}, {0.0, 1.0, 0.0}, 1},
        {"eta (-800, -800)", -800.0, -800.0, {5, 5, 1}, {0.0, 0.0, 1.0}, 2},
        // p0 - p1 = 3.3e-10 < eps = 2^-26 / 4 = 3.7e-9: tied, the heavier category 1 wins.
        {"within eps", 1e-9, 0.0, {1, 5, 1}, shifted(1e-9), 1},
        // p0 - p1 = 3.3e-7: no tie, the weights do not matter.
        {"beyond eps", 1e-6, 0.0, {1, 5, 1}, shifted(1e-6), 0},
    };
    const std::vector<C::ScoreType> types = {C::SCORE_MEANPRED, C::SCORE_MQL_MEANPRED, C::SCORE_CONF_HIGHEST};
    for (const Case& c : cases) {
        // A new model for each case, because the weights and intercepts are fixed when Small is
        // constructed.
        Small f(c.weights, c.a0, c.a1);
        GLMMNominalScorer scorer(f.m.b.design.get(), nullptr, nullptr, nullptr, f.m.acc.get(), f.beta, f.gamma,
                                 f.m.b.settings, types, false);
        GLMMScoreStats s;
        ASSERT_TRUE(scorer.Score(MakeRecord({0.0, 1.0, 1.0}), s).IsOK()) << c.what;
        ASSERT_EQ(s.predProbabilities.size(), 3u) << c.what;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(s.predProbabilities[k], c.probs[k], 1e-12) << c.what << " " << k;
            // exp(800) is beyond the range of a double, so dividing plain exponentials would give
            // inf / inf, a NaN. The scaled sum has to keep each of the three probabilities finite.
            EXPECT_TRUE(std::isfinite(s.predProbabilities[k])) << c.what;
        }
        EXPECT_EQ(s.predCategory, c.category) << c.what;
        EXPECT_EQ(s.mqlPredCategory, c.category) << c.what;
        // The confidence is the probability of the predicted category, not the largest one. In the
        // "within eps" case category 1 is predicted although p0 is 3.3e-10 larger; only the exact
        // comparison sees the difference.
        EXPECT_EQ(s.confidenceHighest, s.predProbabilities[c.category]) << c.what;
    }
}

// Types the scorer does not produce are skipped wherever they stand; a failing step fails the
// record with 230055 and keeps what came before it; an empty list is 230055.
TEST(GLMMNominalScorer, RequestListHandling) {
    Small f({1, 2, 3}, 0.4, -0.2);
    struct Case {
        const char* what;
        std::vector<C::ScoreType> types;
        bool ok;
        bool category;  // predCategory written
    };
    const Case cases[] = {
        {"[5, 2]", {C::SCORE_RESID_LINK, C::SCORE_MEANPRED}, true, true},
        {"[2, 5]", {C::SCORE_MEANPRED, C::SCORE_RESID_LINK}, true, true},
        {"not produced, then 2",
         {C::ScoreType(19), C::ScoreType(21), C::SCORE_PROPENSITY, C::SCORE_MQL_PROPENSITY, C::SCORE_PEARSON,
          C::SCORE_MEANPRED},
         true,
         true},
        {"[5] alone", {C::SCORE_RESID_LINK}, true, false},
        {"empty", {}, false, false},
        // No C11: the standard errors fail after the category was written.
        {"[2, 1]", {C::SCORE_MEANPRED, C::SCORE_XBSTDERROR}, false, true},
        {"[1, 2]", {C::SCORE_XBSTDERROR, C::SCORE_MEANPRED}, false, false},
    };
    for (const Case& c : cases) {
        // Construction takes any list, even an empty one; a bad request shows only in the status
        // that Score returns.
        GLMMNominalScorer scorer(f.m.b.design.get(), nullptr, nullptr, nullptr, f.m.acc.get(), f.beta, f.gamma,
                                 f.m.b.settings, c.types, false);
        GLMMScoreStats s;
        const AkCommon_820::AkStatus st = scorer.Score(MakeRecord({1.0, 0.7, 1.0}), s);
        EXPECT_EQ(st.IsOK(), c.ok) << c.what;
        if (!c.ok) {
            // A warning would also be not OK, so the severity is checked as well as the code.
            EXPECT_TRUE(st.IsError()) << c.what;
            EXPECT_EQ(st.GetErrorCode(), AkGLMM_800::GLMMStatus::kInternalError) << c.what;
        }
        // A negative category marks one not written. In [2, 1] it is set before the standard
        // errors fail; in [1, 2] the failure comes first and it stays negative.
        EXPECT_EQ(s.predCategory >= 0, c.category) << c.what;
        // Checked for each list, including those that request the link residual or the propensity:
        // a skipped type must leave its field missing and not zero.
        EXPECT_TRUE(IsMissing(s.xbResid) && IsMissing(s.propensity)) << c.what;
    }
}

// ---- a random intercept per subject and category (MultinomialFixture), made-up inverse blocks ----

TEST(GLMMNominalScorer, RandomInterceptFormsEqualTheDenseComputation) {
    using namespace multinomialtest;
    const auto rows = Rows();
    Fit fit(true, false, C::THETA_PL, {}, rows);
    // A fatal assertion raised while the fit is being built leaves only the function it is in, so
    // the test has to stop itself before using a half-built model.
    if (HasFatalFailure())
        return;
    fit.beta = kNominalBeta;
    fit.SetGamma(kNominalGamma);
    const int p = fit.m.b.design->GetNFixedParameters();
    const int q = fit.Q();
    const int nss = fit.m.b.design->GetNSuperSubjects();
    // Four fixed parameters are (1, x) for each of two categories, and q = 2 is one random
    // intercept for each. The index arithmetic below depends on these sizes.
    ASSERT_EQ(p, 4);
    ASSERT_EQ(q, 2);
    ASSERT_EQ(nss, 5);
    InverseBlocks blocks;
    // Supplies the same matrix in two shapes: the separate blocks go to the scorer, and the
    // assembled full matrix goes to the dense check.
    MakeInverseBlocks(blocks, p, nss, q, 52);
    const std::vector<C::ScoreType> types = {C::SCORE_XBPRED,     C::SCORE_XBSTDERROR,     C::SCORE_CIMEAN_UPPER,
                                             C::SCORE_MQL_XBPRED, C::SCORE_MQL_XBSTDERROR, C::SCORE_MQL_CIMEAN_LOWER};
    GLMMNominalScorer scorer(fit.m.b.design.get(), &blocks.c11, &blocks.c21l, &blocks.c22f, fit.m.acc.get(), fit.beta,
                             fit.gamma, fit.m.b.settings, types, false);
    // The returned t also enters the expected half-widths, so this test checks how t is used and
    // not the quantile itself.
    const double t = scorer.SetNDfByResidualMethod(12.0);
    GLMMScoreStats s;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        s.Reset();
        ASSERT_TRUE(scorer.Score(MakeRecord(rows[r]), s).IsOK()) << r;
        const int subject = static_cast<int>(rows[r][kSubject]);
        // The inverse blocks are laid out by super-subject index, but kNominalGamma by subject
        // value. The two need not agree, so ss is used for the dense row and subject for the
        // random effect.
        const int ss = fit.m.b.design->GetFactorTables()->GetSSIndex({subject});
        const double x = rows[r][kX];
        // Dense rows (x_e, z_e) over (beta, gamma): category blocks (1, x), one random intercept
        // per category within the record's super-subject.
        std::vector<std::vector<double>> l(2, std::vector<double>(static_cast<std::size_t>(p + nss * q), 0.0));
        std::vector<double> etaPql(2), etaMql(2);
        for (int e = 0; e < 2; ++e) {
            l[e][2 * e] = 1.0;
            l[e][2 * e + 1] = x;
            // Random effects follow the p fixed ones, q for each super-subject. With p = 4, q = 2,
            // ss = 3 and e = 1 the position is 4 + 6 + 1 = 11 in a row of 14.
            l[e][static_cast<std::size_t>(p + ss * q + e)] = 1.0;
            etaMql[e] = fit.beta[2 * e] + fit.beta[2 * e + 1] * x;
            etaPql[e] = etaMql[e] + kNominalGamma[static_cast<std::size_t>(subject * q + e)];
        }
        // Form 0 is PQL, with the random effects in eta and in the variance; form 1 is MQL, with
        // the fixed part only.
        for (int form = 0; form < 2; ++form) {
            const bool pql = form == 0;
            const std::vector<double>& eta = pql ? etaPql : etaMql;
            const std::vector<double>& xb = pql ? s.xbPredCat : s.mqlXbPredCat;
            const std::vector<double>& se = pql ? s.xbStdErrorCat : s.mqlXbStdErrorCat;
            const auto& ci = pql ? s.ciPairs : s.mqlCiPairs;
            ASSERT_EQ(se.size(), 2u);
            ASSERT_EQ(ci.size(), 3u);
            Matrix sigma(2, std::vector<double>(2));
            for (int e = 0; e < 2; ++e)
                for (int i = 0; i < 2; ++i) {
                    std::vector<double> le = l[e], li = l[i];
                    // Zeroing everything from p on leaves only the C11 part of the variance. It is
                    // done on the copies le and li, so the rows in l stay whole for the other
                    // pairs.
                    if (!pql)
                        for (std::size_t k = static_cast<std::size_t>(p); k < le.size(); ++k) le[k] = li[k] = 0.0;
                    sigma[e][i] = Bilinear(le, blocks.full, li);
                }
            // The 1 is exp(0) of the reference category, whose linear predictor is fixed at zero.
            const double denominator = 1.0 + std::exp(eta[0]) + std::exp(eta[1]);
            const std::vector<double> probs = {std::exp(eta[0]) / denominator, std::exp(eta[1]) / denominator,
                                               1.0 / denominator};
            for (int e = 0; e < 2; ++e) {
                EXPECT_NEAR(xb[e], eta[e], 1e-12) << r << " form " << form;
                EXPECT_NEAR(se[e], std::sqrt(sigma[e][e]), 1e-12) << r << " form " << form;
            }
            for (int i = 0; i < 3; ++i) {
                std::vector<double> g(2);
                // Same gradient as for the fixed-effects model; for the reference, i = 2, the
                // first term drops out.
                for (int j = 0; j < 2; ++j) g[j] = (i == j ? probs[i] : 0.0) - probs[i] * probs[j];
                double v = 0.0;
                for (int a = 0; a < 2; ++a)
                    for (int b = 0; b < 2; ++b) v += g[a] * sigma[a][b] * g[b];
                const double half = t * std::sqrt(v);
                EXPECT_NEAR(ci[i].first, std::max(0.0, probs[i] - half), 1e-12) << r << " form " << form;
                EXPECT_NEAR(ci[i].second, std::min(1.0, probs[i] + half), 1e-12) << r << " form " << form;
            }
        }
    }
}

// Every request over every record: nothing allocated after the first record.
TEST(GLMMNominalScorer, NoAllocationPerRecordAfterTheFirst) {
    using namespace multinomialtest;
    const auto rows = Rows();
    Fit fit(true, false, C::THETA_PL, {}, rows);
    if (HasFatalFailure())
        return;
    fit.beta = kNominalBeta;
    fit.SetGamma(kNominalGamma);
    InverseBlocks blocks;
    // The sizes 4, 5 and 2 are p, the number of super-subjects and q, as asserted for this model
    // in the test above.
    MakeInverseBlocks(blocks, 4, 5, 2, 7);
    std::vector<C::ScoreType> types;
    // Includes types that the nominal scorer does not produce. It skips them, so Score still has
    // to return OK for the whole list.
    for (int v = 0; v <= 27; ++v) types.push_back(C::ScoreType(v));
    GLMMNominalScorer scorer(fit.m.b.design.get(), &blocks.c11, &blocks.c21l, &blocks.c22f, fit.m.acc.get(), fit.beta,
                             fit.gamma, fit.m.b.settings, types, false);
    scorer.SetNDfByResidualMethod(12.0);
    // Built before the counter is armed, since making a record may allocate and that would be
    // counted against the scorer.
    std::vector<AkCommon_820::Record> records;
    for (const auto& row : rows) records.push_back(MakeRecord(row));
    GLMMScoreStats s;
    // This first call, outside the count, lets the scorer and the result object size their
    // buffers.
    ASSERT_TRUE(scorer.Score(records[0], s).IsOK());
    // Counting runs from here on, so nothing that might allocate, such as building a record,
    // belongs in the loop.
    AllocationCounting::ArmedCounter counter;
    bool ok = true;
    for (const auto& record : records) {
        // Reset is inside the counted part, so it must clear the vectors without giving up their
        // capacity; otherwise the next Score would allocate again.
        s.Reset();
        // Score stands to the left of && so that it still runs for each record after a failure;
        // the result is collected here and asserted after the count is read.
        ok = scorer.Score(record, s).IsOK() && ok;
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_TRUE(ok);
    // Shows that the loop did real work: the last record has an upper bound for its last category,
    // so a scorer that skipped the intervals would not pass.
    EXPECT_FALSE(IsMissing(s.ciPairs[2].second));
}

// The dumps: the stand-alone result record in its member order between its start and end lines,
// and the scorers' settings.
TEST(GLMMNominalScorer, Display) {
    AkGLMM_800::GLMMNominalScoreStats stats;
    EXPECT_TRUE(stats.xbPredCat.empty() && stats.ciPairs.empty());
    // Unlike in GLMMScoreStats, where a category not written is negative, this record starts at
    // category 0.
    EXPECT_EQ(stats.predCategory, 0);
    EXPECT_EQ(stats.confidenceDifference, 0.0);
    stats.predProbabilities = {0.25, 0.75};
    stats.mqlPredCategory = 1;
    const std::string text = displaytest::Captured([&] { stats.Display(); });
    // Matched letter for letter against the dump, so the spellings and the spaces before or after
    // the colons must stay as the display code writes them.
    const std::vector<std::string> order = {"GLMMNomianlScoreStats display begin",
                                            "Predicated probabilities for each category for PQL-type : ",
                                            "Predicated category for MQL-type : ",
                                            "Confidence intervals for MQL-type : ",
                                            "Confidence using second method for MQL-type: ",
                                            "GLMMNomianlScoreStats display end"};
    std::size_t at = 0;
    for (const std::string& line : order) {
        // Each search starts where the last hit ended, so the lines must appear in this order and
        // not merely somewhere in the text.
        const std::size_t found = text.find(line, at);
        // Has to be fatal: going on with npos would make the next start position wrap around.
        ASSERT_NE(found, std::string::npos) << line;
        at = found + line.size();
    }
    EXPECT_NE(text.find("0.75"), std::string::npos);

    Small f({1, 2, 3}, 0.4, -0.2);
    const std::vector<C::ScoreType> types = {C::SCORE_MEANPRED};
    // Null inverse blocks are enough, because the scorer is only displayed and never scores a
    // record.
    GLMMNominalScorer nominal(f.m.b.design.get(), nullptr, nullptr, nullptr, f.m.acc.get(), f.beta, f.gamma,
                              f.m.b.settings, types, false);
    nominal.SetNDfByResidualMethod(20.0);
    const std::string nominalText = displaytest::Captured([&] { nominal.Display(); });
    EXPECT_NE(nominalText.find("GLMMNominalScorer display begin"), std::string::npos);
    EXPECT_NE(nominalText.find("Number of categories = 3"), std::string::npos) << nominalText;
    EXPECT_NE(nominalText.find("GLMMNominalScorer display end"), std::string::npos);
    // Built on the same nominal model just for its dump. Three categories give 3 - 1 = 2
    // thresholds.
    AkGLMM_800::GLMMOrdinalScorer ordinal(f.m.b.design.get(), nullptr, nullptr, nullptr, f.m.acc.get(), f.beta,
                                          f.gamma, f.m.b.settings, types, false);
    const std::string ordinalText = displaytest::Captured([&] { ordinal.Display(); });
    EXPECT_NE(ordinalText.find("Number of thresholds = 2"), std::string::npos) << ordinalText;
    EXPECT_NE(ordinalText.find("GLMMOrdinalScorer display end"), std::string::npos);
}

}  // namespace glmm_nominal_scorer_test
