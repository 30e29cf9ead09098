// The ordinal record scorer: warpbreaks against MASS::polr (tests/data/multinomial_scoring_r.csv,
// tools/refgen/glmmfit_multinomial_scoring.R) for the five cumulative links, polr's thresholds and
// coefficients injected into a model without random effects; the predicted category and its
// ties; confidence measures that take the category probabilities of their own form whatever the
// request order; the PQL and MQL variances with a random intercept against the dense L C L' of
// made-up inverse blocks; no allocation per record.

#include "ArmedAllocationCounter.h"
#include "MultinomialFixture.h"
#include "MultinomialScorerFixture.h"

#include "glmmfit/estimation/GLMMOrdinalScorer.h"
#include "glmmfit/estimation/GLMMScorer.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/dist/AkDistFun.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace glmm_ordinal_scorer_test {

using namespace multinomialscorertest;
using AkGLMM_800::GLMMOrdinalScorer;
using AkGLMM_800::GLMMScorer;
using AkGLMM_800::GLMMScoreStats;
using scorertest::IsMissing;
using scorertest::MakeRecord;
using scorertest::Values;

// One link under test, tying the reference results to the model settings: method completes the key
// "ordinal_" + method under which the reference values are stored, type goes into the settings of
// the model being scored.
struct Link {
    const char* method;  // polr's name
    AkConst::LinkType type;
};
// The entries pair by function and not by spelling: polr's "loglog" is the negative log-log link
// here. A changed method string no longer matches its reference key.
const Link kLinks[] = {{"logistic", AkConst::LINK_CUM_LOGIT},
                       {"probit", AkConst::LINK_CUM_PROBIT},
                       {"cloglog", AkConst::LINK_CUM_CLOGLOG},
                       {"loglog", AkConst::LINK_CUM_NEGATIVE_LOGLOG},
                       {"cauchit", AkConst::LINK_CUM_CAUCHIT}};

// polr's cumulative probabilities pfun(zeta_j - x'b) and category probabilities through the
// dispatcher, to 1e-12; with polr's vcov as C11 the standard errors of eta_j and the intervals
// pfun(eta_j -/+ t se_j) at t(0.975, 50), to 1e-12.
TEST(GLMMOrdinalScorer, CumulativeProbabilitiesEqualPolrForEveryLink) {
    const auto rows = WarpbreaksRows();
    const scorertest::ScoringReference ref = scorertest::ReadScoringReference(ScoringPath());
    // The order matters: the first six types need no covariance and are cut off below as the
    // dispatcher's list, while the last two need C11. A new type that needs no covariance belongs
    // among the first six, with the count in the cut raised.
    const std::vector<C::ScoreType> types = {C::SCORE_PROBABILITIES, C::SCORE_MQL_PROBABILITIES, C::SCORE_XBPRED,
                                             C::SCORE_MEANPRED,      C::SCORE_CONF_HIGHEST,      C::SCORE_CONF_DIFFERENCE,
                                             C::SCORE_MQL_XBSTDERROR, C::SCORE_CIMEAN_LOWER};
    for (const Link& link : kLinks) {
        const std::string model = std::string("ordinal_") + link.method;
        Model m;
        aktest::VectorRecordSource source(rows);
        Make(m, WarpbreaksSettings(false, link.type), source, {}, C::THETA_PL);
        // Two thresholds, two indicator columns for the factor and one covariate. The injected
        // beta and the 5 x 5 vcov rely on this order, thresholds first.
        ASSERT_EQ(m.b.design->GetNFixedParameters(), 5) << model;
        const std::vector<double> beta = Values(ref, model, "beta");
        const std::vector<double> gamma;
        // Without C11 (dispatcher, no inference) only the probabilities; the standard errors and
        // intervals from a scorer given polr's vcov.
        const std::vector<C::ScoreType> probabilityTypes(types.begin(), types.begin() + 6);
        GLMMScorer scorer(beta, gamma, m.thetas, m.b.settings, m.b.design.get(), nullptr, m.acc.get(), -1,
                          probabilityTypes, false, false);
        ASSERT_NE(scorer.GetOrdinalScorer(), nullptr);
        // polr's covariance matrix stands in for the fixed-effects block of the inverse, so the
        // standard errors can be compared with polr's without an estimation.
        const ReVero_820::AkSymMatrix c11 = SymFromRowMajor(Values(ref, model, "vcov"), 5);
        GLMMOrdinalScorer withCovariance(m.b.design.get(), &c11, nullptr, nullptr, m.acc.get(), beta, gamma,
                                         m.b.settings, types, false);
        // Fixes the degrees of freedom, and so the t quantile, before any record is scored.
        withCovariance.SetNDfByResidualMethod(50.0);
        // Looks up one reference value for record i. The checked at() throws when a reference
        // column is shorter than the data, where plain indexing would read past its end.
        const auto v = [&](const std::string& q, std::size_t i) { return Values(ref, model, q).at(i); };
        GLMMScoreStats s, c;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Both results are reused for all records, so they are cleared first; otherwise a
            // value left by the previous record could hide one that was not written.
            s.Reset();
            c.Reset();
            const AkCommon_820::Record record = MakeRecord(rows[i]);
            ASSERT_TRUE(scorer.Score(record, s).IsOK()) << model << " " << i;
            ASSERT_TRUE(withCovariance.Score(record, c).IsOK()) << model << " " << i;
            // Three categories give two cumulative probabilities, since the last one is 1 by
            // definition. The check is fatal because the loop below indexes both entries.
            ASSERT_EQ(s.predProbabilities.size(), 2u);
            ASSERT_EQ(c.ciPairs.size(), 2u);
            const std::string at = model + " record " + std::to_string(i);
            for (int j = 0; j < 2; ++j) {
                const std::string k = std::to_string(j);
                EXPECT_NEAR(s.predProbabilities[j], v("cum_" + k, i), 1e-12) << at;
                // Without random effects there is no gamma to subtract, so the MQL form has to
                // give the same numbers as the PQL form.
                EXPECT_NEAR(s.mqlPredProbabilities[j], v("cum_" + k, i), 1e-12) << at;
                // Absolute tolerance up to a magnitude of 1 and relative above it: an eta of 3 may
                // be off by 3e-12, an eta of 0.2 by 1e-12.
                EXPECT_NEAR(s.xbPredCat[j], v("eta_" + k, i), 1e-12 * std::max(1.0, std::fabs(v("eta_" + k, i)))) << at;
                const double se = v("se_" + k, i);
                EXPECT_NEAR(c.mqlXbStdErrorCat[j], se, 1e-12 * se) << at;
                // The PQL standard error was not requested by itself; the request for the lower
                // interval end fills it.
                EXPECT_NEAR(c.xbStdErrorCat[j], se, 1e-12 * se) << at;
                EXPECT_NEAR(c.ciPairs[j].first, v("lower_" + k, i), 1e-12) << at;
                // Only the lower end was requested, yet both ends of the pair are expected.
                EXPECT_NEAR(c.ciPairs[j].second, v("upper_" + k, i), 1e-12) << at;
            }
            std::vector<double> p(3);
            for (int k = 0; k < 3; ++k) p[k] = v("prob_" + std::to_string(k), i);
            // max_element returns the first of equal maxima, so the weights play no part in this
            // expectation; the tie rule has its own test, CategoryEdgeCases.
            const int best = static_cast<int>(std::max_element(p.begin(), p.end()) - p.begin());
            EXPECT_EQ(s.predCategory, best) << at;
            EXPECT_NEAR(s.confidenceHighest, p[best], 1e-12) << at;
            std::vector<double> sorted = p;
            std::sort(sorted.begin(), sorted.end());
            // Largest minus second largest probability: (0.2, 0.5, 0.3) gives category 1, highest
            // 0.5 and difference 0.2.
            EXPECT_NEAR(s.confidenceDifference, sorted[2] - sorted[1], 1e-12) << at;
        }
    }
}

// With a Satterthwaite calculator each threshold's interval takes the t of the degrees of
// freedom of its own row (e_j, -x), in both forms alike without random effects.
TEST(GLMMOrdinalScorer, SatterthwaiteIntervalsUseEachThresholdsDegreesOfFreedom) {
    const auto rows = WarpbreaksRows();
    const scorertest::ScoringReference ref = scorertest::ReadScoringReference(ScoringPath());
    const std::string model = "ordinal_logistic";
    Model m;
    aktest::VectorRecordSource source(rows);
    Make(m, WarpbreaksSettings(false, AkConst::LINK_CUM_LOGIT), source, {}, C::THETA_PL);
    const std::vector<double> beta = Values(ref, model, "beta");
    const std::vector<double> gamma;
    const ReVero_820::AkSymMatrix c11 = SymFromRowMajor(Values(ref, model, "vcov"), 5);
    // Declared before the scorer, which is handed a raw pointer to its calculator, and therefore
    // destroyed after it.
    FixedOnlySatterthwaite satterthwaite(c11, beta, 13);
    // One end from each form is enough to have both pairs filled, and all four ends are checked
    // below.
    const std::vector<C::ScoreType> types = {C::SCORE_CIMEAN_UPPER, C::SCORE_MQL_CIMEAN_LOWER};
    GLMMOrdinalScorer scorer(m.b.design.get(), &c11, nullptr, nullptr, m.acc.get(), beta, gamma, m.b.settings, types,
                             false);
    scorer.SetNDfByResidualMethod(50.0);
    // The residual degrees of freedom of 50 are already set, but the expected intervals use the
    // calculator's value for each row, so the calculator has to take precedence.
    scorer.SetSatterthwaite(satterthwaite.calculator.get());
    // Records whether the two thresholds ever get different degrees of freedom. If they never did,
    // a scorer using one value for both would pass unnoticed.
    bool dfDiffer = false;
    GLMMScoreStats s;
    for (std::size_t r = 0; r < rows.size(); r += 5) {
        s.Reset();
        ASSERT_TRUE(scorer.Score(MakeRecord(rows[r]), s).IsOK()) << r;
        std::vector<double> dfs;
        for (int j = 0; j < 2; ++j) {
            // The row of eta_j = theta_j - x'b: 1 at threshold j and the negated covariate columns
            // after it. With column 1 equal to 0 and column 2 equal to 1, threshold 0 gives (1, 0,
            // -1, 0, -1).
            const std::vector<double> l = {j == 0 ? 1.0 : 0.0, j == 1 ? 1.0 : 0.0, rows[r][1] == 0.0 ? -1.0 : 0.0,
                                           rows[r][1] == 0.0 ? 0.0 : -1.0, -rows[r][2]};
            const double df = satterthwaite.calculator->ComputeDF4XRow(l);
            ASSERT_FALSE(IsMissing(df));
            dfs.push_back(df);
            // The 0.975 quantile leaves 2.5 percent in each tail, which makes a two-sided 95
            // percent interval.
            const double t = ReVero_820::AkDistFun::IdfT(0.975, df);
            const double eta = Values(ref, model, "eta_" + std::to_string(j)).at(r);
            const double se = Values(ref, model, "se_" + std::to_string(j)).at(r);
            // The inverse logit, which fits only because this test uses the logistic model. It is
            // increasing, so the lower end of eta stays the lower end of the probability.
            const auto h = [](double v) { return 1.0 / (1.0 + std::exp(-v)); };
            for (const auto* pairs : {&s.ciPairs, &s.mqlCiPairs}) {
                ASSERT_EQ(pairs->size(), 2u);
                EXPECT_NEAR((*pairs)[j].first, h(eta - t * se), 1e-12) << r << " " << j;
                EXPECT_NEAR((*pairs)[j].second, h(eta + t * se), 1e-12) << r << " " << j;
            }
        }
        // The difference is taken relative to the value, so that rounding alone does not count as
        // a difference.
        dfDiffer = dfDiffer || std::fabs(dfs[0] - dfs[1]) > 1e-6 * dfs[0];
    }
    EXPECT_TRUE(dfDiffer);
}

// ---- edge cases on the small model: thresholds set by the test, the covariate's coefficient 0 ----

struct Small {
    Model m;
    std::vector<double> beta;
    std::vector<double> gamma;
    // Builds a model with as many response categories as weights. The thresholds must therefore
    // number one fewer than the weights: three weights go with two thresholds.
    Small(const std::vector<double>& weights, const std::vector<double>& thresholds, AkConst::LinkType link) {
        const auto rows = WeightRows(weights);
        aktest::VectorRecordSource source(rows);
        Make(m, WeightSettings(false, static_cast<int>(weights.size()), link), source, {}, C::THETA_PL);
        beta = thresholds;
        // With a coefficient of 0 each eta_j equals its threshold, whatever covariate value the
        // scored record has.
        beta.push_back(0.0);
    }
};

// The chosen category is the most probable one unless probabilities tie within a small tolerance.
// Then the heaviest category wins, and among equally heavy ones the lowest index: weights (2, 4,
// 4) on a three-way tie give category 1. Outside a tie the weights do not count, as (5, 1, 5) with
// the middle category most probable shows.
TEST(GLMMOrdinalScorer, CategoryEdgeCases) {
    // The inverse logit of -ln 2 is 1 / (1 + 2) = 1/3 and that of ln 2 is 2/3, so thresholds at
    // -ln 2 and ln 2 give three probabilities of 1/3.
    const double ln2 = std::log(2.0);
    struct Case {
        const char* what;
        std::vector<double> thresholds;
        std::vector<double> weights;
        std::vector<double> cumulative;
        int category;
        // conf1 is the probability of the chosen category, which in a tie need not be the largest:
        // at F0 = 0.5 + 2.5e-10 with category 1 heavier it is 0.5 - 2.5e-10. conf2 is the gap
        // between the two largest and stays nonnegative, here 5e-10.
        double conf1, conf2;
    };
    // Cumulative logit. eta = (-1, 1): F = (0.2689, 0.7311), pi = (0.2689, 0.4621, 0.2689).
    const double f0 = 1.0 / (1.0 + std::exp(1.0)), f1 = 1.0 / (1.0 + std::exp(-1.0));
    // K = 2: eps = 2^-26 / 3 = 4.97e-9; F0 - 0.5 = eta / 4 decides against eps / 2.
    const Case cases[] = {
        {"eta (-1, 1)", {-1.0, 1.0}, {5, 1, 5}, {f0, f1}, 1, f1 - f0, f1 - 2.0 * f0},
        {"three-way tie, equal weights", {-ln2, ln2}, {2, 2, 2}, {1.0 / 3, 2.0 / 3}, 0, 1.0 / 3, 0.0},
        {"three-way tie, last heaviest", {-ln2, ln2}, {2, 3, 4}, {1.0 / 3, 2.0 / 3}, 2, 1.0 / 3, 0.0},
        {"three-way tie, middle heaviest", {-ln2, ln2}, {2, 4, 4}, {1.0 / 3, 2.0 / 3}, 1, 1.0 / 3, 0.0},
        {"K = 2, F0 - 0.5 = 2.5e-8", {1e-7}, {1, 3}, {0.5 + 2.5e-8}, 0, 0.5 + 2.5e-8, 5e-8},
        {"K = 2, 0.5 - F0 = 2.5e-8", {-1e-7}, {3, 1}, {0.5 - 2.5e-8}, 1, 0.5 + 2.5e-8, 5e-8},
        {"K = 2 tie, 1 heavier", {1e-9}, {1, 3}, {0.5 + 2.5e-10}, 1, 0.5 - 2.5e-10, 5e-10},
        {"K = 2 tie, 0 heavier", {-1e-9}, {3, 1}, {0.5 - 2.5e-10}, 0, 0.5 - 2.5e-10, 5e-10},
        {"K = 2 tie, equal weights", {-1e-9}, {2, 2}, {0.5 - 2.5e-10}, 0, 0.5 - 2.5e-10, 5e-10},
    };
    const std::vector<C::ScoreType> types = {C::SCORE_MEANPRED, C::SCORE_CONF_HIGHEST, C::SCORE_CONF_DIFFERENCE,
                                             C::SCORE_MQL_MEANPRED};
    for (const Case& c : cases) {
        Small f(c.weights, c.thresholds, AkConst::LINK_CUM_LOGIT);
        // No covariance blocks are passed because none of the requested types needs a standard
        // error.
        GLMMOrdinalScorer scorer(f.m.b.design.get(), nullptr, nullptr, nullptr, f.m.acc.get(), f.beta, f.gamma,
                                 f.m.b.settings, types, false);
        GLMMScoreStats s;
        ASSERT_TRUE(scorer.Score(MakeRecord({0.0, 1.0, 1.0}), s).IsOK()) << c.what;
        ASSERT_EQ(s.predProbabilities.size(), c.cumulative.size()) << c.what;
        for (std::size_t j = 0; j < c.cumulative.size(); ++j)
            EXPECT_NEAR(s.predProbabilities[j], c.cumulative[j], 1e-15) << c.what;
        EXPECT_EQ(s.predCategory, c.category) << c.what;
        EXPECT_EQ(s.mqlPredCategory, c.category) << c.what;
        // The tolerance has to stay far below 2.5e-10, or the tie cases could not tell the chosen
        // category's probability from the larger one.
        EXPECT_NEAR(s.confidenceHighest, c.conf1, 1e-15) << c.what;
        EXPECT_NEAR(s.confidenceDifference, c.conf2, 1e-15) << c.what;
    }
}

// The order of the requests does not matter, and types without a meaning for an ordinal response
// are accepted and leave their values missing. An empty list, or a standard error requested
// without C11, is an internal error.
TEST(GLMMOrdinalScorer, RequestListHandling) {
    Small f({1, 2, 3}, {-0.5, 0.8}, AkConst::LINK_CUM_PROBIT);
    // ok is the expected outcome of Score; category says whether the PQL predicted category is
    // expected to be set, which is independent of ok.
    struct Case {
        const char* what;
        std::vector<C::ScoreType> types;
        bool ok;
        bool category;
    };
    // The numbers in the labels are the ScoreType values. The third list does ask for a predicted
    // mean, but for the MQL one, so the PQL category stays unset.
    const Case cases[] = {
        {"[5, 2]", {C::SCORE_RESID_LINK, C::SCORE_MEANPRED}, true, true},
        {"[2, 5]", {C::SCORE_MEANPRED, C::SCORE_RESID_LINK}, true, true},
        {"[19, 21, 24, 27, 8, 11]",
         {C::ScoreType(19), C::ScoreType(21), C::SCORE_PROPENSITY, C::SCORE_MQL_PROPENSITY, C::SCORE_PEARSON,
          C::SCORE_MQL_MEANPRED},
         true,
         false},
        {"empty", {}, false, false},
        {"[2, 10] without C11", {C::SCORE_MEANPRED, C::SCORE_MQL_XBSTDERROR}, false, true},
    };
    for (const Case& c : cases) {
        GLMMOrdinalScorer scorer(f.m.b.design.get(), nullptr, nullptr, nullptr, f.m.acc.get(), f.beta, f.gamma,
                                 f.m.b.settings, c.types, false);
        GLMMScoreStats s;
        const AkCommon_820::AkStatus st = scorer.Score(MakeRecord({1.0, 0.7, 1.0}), s);
        EXPECT_EQ(st.IsOK(), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(st.GetErrorCode(), AkGLMM_800::GLMMStatus::kInternalError) << c.what;
        }
        // A negative category means not set. In the last case the category is there although Score
        // fails: the error does not take back what was already computed.
        EXPECT_EQ(s.predCategory >= 0, c.category) << c.what;
        EXPECT_TRUE(IsMissing(s.xbResid) && IsMissing(s.propensity)) << c.what;
    }
}

// ---- a random intercept per subject (MultinomialFixture), made-up inverse blocks ----

struct RandomIntercept {
    // Initialized before the constructor body runs, which hands the rows to the fit.
    std::vector<std::vector<double>> rows = multinomialtest::Rows();
    std::unique_ptr<multinomialtest::Fit> fit;
    InverseBlocks blocks;
    RandomIntercept() {
        fit = std::make_unique<multinomialtest::Fit>(false, false, C::THETA_PL, std::vector<double>{}, rows);
        fit->beta = multinomialtest::kOrdinalBeta;
        fit->SetGamma(multinomialtest::kOrdinalGamma);
        // Sizes of the made-up inverse: 3 fixed parameters (two thresholds and one coefficient), 5
        // super-subjects and 1 random effect for each.
        MakeInverseBlocks(blocks, 3, 5, 1, 25);
    }
};

// The confidence measures of each form come from that form's category probabilities, whatever
// the other requests before them: [2, 25] and [11, 2, 25] agree, as do [2, 26] and [11, 2, 26],
// and the PQL ones do not depend on an MQL request either.
TEST(GLMMOrdinalScorer, ConfidenceMeasuresUseTheirOwnForm) {
    RandomIntercept f;
    // A fatal assertion in a helper only leaves that helper, so the test has to ask for it and
    // stop before using a half-built fit.
    if (HasFatalFailure())
        return;
    // The first list has only PQL probabilities at hand when the MQL measures are due, the second
    // computes both forms beforehand, and the third asks for no mean prediction, so the measures
    // must obtain the probabilities themselves.
    const std::vector<std::vector<C::ScoreType>> lists = {
        {C::SCORE_MEANPRED, C::SCORE_MQL_CONF_HIGHEST, C::SCORE_MQL_CONF_DIFFERENCE, C::SCORE_CONF_HIGHEST,
         C::SCORE_CONF_DIFFERENCE},
        {C::SCORE_MQL_MEANPRED, C::SCORE_MEANPRED, C::SCORE_MQL_CONF_HIGHEST, C::SCORE_MQL_CONF_DIFFERENCE,
         C::SCORE_CONF_HIGHEST, C::SCORE_CONF_DIFFERENCE},
        {C::SCORE_MQL_CONF_DIFFERENCE, C::SCORE_CONF_DIFFERENCE, C::SCORE_MQL_CONF_HIGHEST, C::SCORE_CONF_HIGHEST}};
    // Set once gamma makes the two forms disagree for some record; without such a record a mix-up
    // of the forms would not show.
    bool formsDiffer = false;
    for (const auto& row : f.rows) {
        std::vector<GLMMScoreStats> results(lists.size());
        for (std::size_t l = 0; l < lists.size(); ++l) {
            GLMMOrdinalScorer scorer(f.fit->m.b.design.get(), nullptr, nullptr, nullptr, f.fit->m.acc.get(),
                                     f.fit->beta, f.fit->gamma, f.fit->m.b.settings, lists[l], false);
            ASSERT_TRUE(scorer.Score(MakeRecord(row), results[l]).IsOK());
        }
        // The expected values from eta written out: MQL eta_j = theta_j - b x, PQL minus gamma.
        const double x = row[multinomialtest::kX];
        const double g = multinomialtest::kOrdinalGamma[static_cast<std::size_t>(row[multinomialtest::kSubject])];
        for (int form = 0; form < 2; ++form) {
            std::vector<double> pi(3);
            // Form 0 is PQL and subtracts the subject's gamma from both etas; form 1 is MQL and
            // leaves it out.
            const double shift = form == 0 ? g : 0.0;
            const double c0 = 1.0 / (1.0 + std::exp(-(f.fit->beta[0] - f.fit->beta[2] * x - shift)));
            const double c1 = 1.0 / (1.0 + std::exp(-(f.fit->beta[1] - f.fit->beta[2] * x - shift)));
            // Category probabilities are differences of neighbouring cumulative ones: c0 = 0.2 and
            // c1 = 0.7 give (0.2, 0.5, 0.3).
            pi = {c0, c1 - c0, 1.0 - c1};
            std::vector<double> sorted = pi;
            std::sort(sorted.begin(), sorted.end());
            for (const GLMMScoreStats& s : results) {
                const double highest = form == 0 ? s.confidenceHighest : s.mqlConfidenceHighest;
                const double difference = form == 0 ? s.confidenceDifference : s.mqlConfidenceDifference;
                EXPECT_NEAR(highest, sorted[2], 1e-14) << "form " << form;
                EXPECT_NEAR(difference, sorted[2] - sorted[1], 1e-14) << "form " << form;
            }
        }
        formsDiffer = formsDiffer || results[0].confidenceHighest != results[0].mqlConfidenceHighest;
    }
    EXPECT_TRUE(formsDiffer);
}

// Variances x_j'C11x_j + 2 z'C21x_j + z'C22z (PQL) and x_j'C11x_j (MQL) against l'Cl with the
// dense inverse; intervals h(eta -/+ t se) at t(0.975, 12).
TEST(GLMMOrdinalScorer, RandomInterceptFormsEqualTheDenseComputation) {
    RandomIntercept f;
    if (HasFatalFailure())
        return;
    // No MQL standard error is requested, yet it is checked below: the request for the MQL
    // interval has to fill it.
    const std::vector<C::ScoreType> types = {C::SCORE_XBPRED,     C::SCORE_CIMEAN_LOWER,  C::SCORE_XBSTDERROR,
                                             C::SCORE_MQL_XBPRED, C::SCORE_MQL_CIMEAN_UPPER};
    GLMMOrdinalScorer scorer(f.fit->m.b.design.get(), &f.blocks.c11, &f.blocks.c21l, &f.blocks.c22f,
                             f.fit->m.acc.get(), f.fit->beta, f.fit->gamma, f.fit->m.b.settings, types, false);
    // Returns the t quantile for these degrees of freedom, which the expected intervals reuse.
    const double t = scorer.SetNDfByResidualMethod(12.0);
    const auto h = [](double eta) { return 1.0 / (1.0 + std::exp(-eta)); };
    GLMMScoreStats s;
    for (std::size_t r = 0; r < f.rows.size(); ++r) {
        s.Reset();
        ASSERT_TRUE(scorer.Score(MakeRecord(f.rows[r]), s).IsOK()) << r;
        const int subject = static_cast<int>(f.rows[r][multinomialtest::kSubject]);
        const int ss = f.fit->m.b.design->GetFactorTables()->GetSSIndex({subject});
        const double x = f.rows[r][multinomialtest::kX];
        // Gamma is looked up by the subject's value in the data, but the position in the inverse
        // by the super-subject index from the factor tables. The two need not agree, so one must
        // not replace the other.
        const double g = multinomialtest::kOrdinalGamma[static_cast<std::size_t>(subject)];
        for (int form = 0; form < 2; ++form) {
            const bool pql = form == 0;
            const auto& xb = pql ? s.xbPredCat : s.mqlXbPredCat;
            const auto& se = pql ? s.xbStdErrorCat : s.mqlXbStdErrorCat;
            const auto& ci = pql ? s.ciPairs : s.mqlCiPairs;
            ASSERT_EQ(se.size(), 2u);
            ASSERT_EQ(ci.size(), 2u);
            for (int j = 0; j < 2; ++j) {
                // (e_j, -x | -1 at the record's super-subject); MQL without the random part.
                std::vector<double> l(3 + 5, 0.0);
                l[static_cast<std::size_t>(j)] = 1.0;
                // The signs follow eta_j = theta_j - b x - gamma and matter for the cross terms.
                // With a threshold variance of 4, a covariance of 1 and a gamma variance of 2, the
                // entries (1, -1) give 4 - 2 + 2 = 4, while (1, 1) would give 8.
                l[2] = -x;
                if (pql)
                    l[static_cast<std::size_t>(3 + ss)] = -1.0;
                const double eta = f.fit->beta[j] - f.fit->beta[2] * x - (pql ? g : 0.0);
                const double sd = std::sqrt(Bilinear(l, f.blocks.full, l));
                EXPECT_NEAR(xb[j], eta, 1e-12) << r << " form " << form;
                EXPECT_NEAR(se[j], sd, 1e-12) << r << " form " << form;
                EXPECT_NEAR(ci[j].first, h(eta - t * sd), 1e-12) << r << " form " << form;
                EXPECT_NEAR(ci[j].second, h(eta + t * sd), 1e-12) << r << " form " << form;
            }
        }
    }
}

// Scoring may allocate while it sizes its buffers for the first record; after that, Reset and
// Score have to work within the memory they hold, even with every type from 0 to 27 requested.
TEST(GLMMOrdinalScorer, NoAllocationPerRecordAfterTheFirst) {
    RandomIntercept f;
    if (HasFatalFailure())
        return;
    std::vector<C::ScoreType> types;
    for (int v = 0; v <= 27; ++v) types.push_back(C::ScoreType(v));
    GLMMOrdinalScorer scorer(f.fit->m.b.design.get(), &f.blocks.c11, &f.blocks.c21l, &f.blocks.c22f,
                             f.fit->m.acc.get(), f.fit->beta, f.fit->gamma, f.fit->m.b.settings, types, false);
    scorer.SetNDfByResidualMethod(12.0);
    // All records are built before the counter starts, so that their own allocations are not
    // counted.
    std::vector<AkCommon_820::Record> records;
    for (const auto& row : f.rows) records.push_back(MakeRecord(row));
    GLMMScoreStats s;
    // The warm-up call: it lets the vectors in s and in the scorer reach their final size. The
    // same s must be used in the counted loop.
    ASSERT_TRUE(scorer.Score(records[0], s).IsOK());
    AllocationCounting::ArmedCounter counter;
    bool ok = true;
    for (const auto& record : records) {
        s.Reset();
        // Score stands on the left of && so that it still runs after an earlier failure. The
        // outcome is only collected here, which keeps test assertions and their possible
        // allocations out of the counted loop.
        ok = scorer.Score(record, s).IsOK() && ok;
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_TRUE(ok);
    // The upper interval end of the last threshold is present, so the counted calls did the full
    // work and did not skip the intervals.
    EXPECT_FALSE(IsMissing(s.ciPairs[1].second));
}

}  // namespace glmm_ordinal_scorer_test
