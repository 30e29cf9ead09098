// Residuals of generalized mixed models against R (tests/data/glmm_scoring_r.csv,
// tools/refgen/glmmfit_scoring.R): a Poisson model with an offset and a binomial events-and-trials
// model, one random intercept, fixed scale. beta, gamma and theta are lme4's glmer estimates
// injected into the scorer; eta, the means and the raw and Pearson residuals equal the script's
// transcription to 1e-12 of max(1, |value|) (the same formulas evaluated in another order).

#include "DerivFixture.h"
#include "ScorerFixture.h"

#include "glmmfit/estimation/GLMMScorer.h"

#include <string>
#include <vector>

namespace glmm_scorer_glmm_test {

using namespace derivtest;
using namespace scorertest;
using AkGLMM_800::GLMMScorer;
using AkGLMM_800::GLMMScoreStats;

const std::vector<C::ScoreType> kAllGeneralTypes = {
    C::SCORE_XBPRED,           C::SCORE_XBSTDERROR,        C::SCORE_MEANPRED,         C::SCORE_CIMEAN_LOWER,
    C::SCORE_RESID_LINK,       C::SCORE_RESID,             C::SCORE_PEARSON_LINK,     C::SCORE_PEARSON,
    C::SCORE_MQL_XBPRED,       C::SCORE_MQL_XBSTDERROR,    C::SCORE_MQL_MEANPRED,     C::SCORE_MQL_CIMEAN_UPPER,
    C::SCORE_MQL_RESID_LINK,   C::SCORE_MQL_RESID,         C::SCORE_MQL_PEARSON_LINK, C::SCORE_MQL_PEARSON};

// ---- generalized models with injected estimates ----

struct Glmm {
    std::vector<Row> rows;
    GLMMSettings settings;
    Model m;
    std::vector<double> beta, gamma;
};

// 0 y, 1 x, 2 g, 3 o, 4 n; y ~ 1 + x, random intercept by g (8 groups), R fixed at 1.
void MakeGlmm(Glmm& f, const std::string& model, const ScoringReference& ref) {
    f.rows = ReadGlmmData(model);
    ASSERT_FALSE(f.rows.empty()) << model;
    const std::vector<int> vars = {1};
    GLMMSettings& s = f.settings;
    s.SetInterceptUse(true);
    if (model == "poisson") {
        ASSERT_TRUE(s.SetDependent(0));
        s.SetDistType(AkConst::DIST_POISSON);
        s.SetLinkType(AkConst::LINK_LOG);
        ASSERT_TRUE(s.SetOffset(3));
    } else {
        ASSERT_TRUE(s.SetEventsTrials(0, 4));
        s.SetDistType(AkConst::DIST_BINOMIAL);
        s.SetLinkType(AkConst::LINK_LOGIT);
    }
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {1})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(2);
    EXPECT_TRUE(s.AddRandomSpec(block));
    aktest::VectorRecordSource source(f.rows);
    const std::vector<double> theta = Values(ref, model, "theta");
    Make(f.m, s, source, {{2, 8}}, C::THETA_PL, theta, true);
    ASSERT_TRUE(f.m.acc != nullptr && f.m.acc->GetStatus().IsOK()) << model;
    f.beta = Values(ref, model, "beta");
    ASSERT_EQ(f.m.b.design->GetNFixedParameters(), 2) << model;
    const std::vector<double>& gammaByGroup = Values(ref, model, "gamma");
    f.gamma.assign(gammaByGroup.size(), 0.0);
    for (int g = 0; g < static_cast<int>(gammaByGroup.size()); ++g) {
        const int ss = f.m.b.design->GetFactorTables()->GetSSIndex({g});
        ASSERT_TRUE(ss >= 0 && ss < static_cast<int>(f.gamma.size())) << model << " group " << g;
        f.gamma[static_cast<std::size_t>(ss)] = gammaByGroup[static_cast<std::size_t>(g)];
    }
}

TEST(GLMMScorerGlmm, PoissonAndEventsTrialsResidualsEqualTheTranscription) {
    const ScoringReference ref = ReadScoringReference();
    for (const std::string model : {"poisson", "binomial"}) {
        Glmm f;
        MakeGlmm(f, model, ref);
        if (HasFatalFailure())
            return;
        GLMMScorer scorer(f.beta, f.gamma, f.m.thetas, f.m.b.settings, f.m.b.design.get(), nullptr, f.m.acc.get(), -1,
                          kAllGeneralTypes, false, false);
        scorer.SetNDfByResidualMethod(30.0);
        const auto v = [&](const char* q, std::size_t i) { return Values(ref, model, q).at(i); };
        GLMMScoreStats s;
        for (std::size_t i = 0; i < f.rows.size(); ++i) {
            s.Reset();
            ASSERT_TRUE(scorer.Score(MakeRecord(f.rows[i]), s).IsOK()) << model << " record " << i;
            const std::string at = model + " record " + std::to_string(i) + " ";
            ExpectClose(s.xbPred, v("eta_pql", i), 1e-12, at + "PQL eta");
            ExpectClose(s.mqlXbPred, v("eta_mql", i), 1e-12, at + "MQL eta");
            ExpectClose(s.predValue, v("mean_pql", i), 1e-12, at + "PQL mean");
            ExpectClose(s.mqlPredValue, v("mean_mql", i), 1e-12, at + "MQL mean");
            ExpectClose(s.xbResid, v("resid_link_pql", i), 1e-12, at + "PQL link residual");
            ExpectClose(s.mqlXbResid, v("resid_link_mql", i), 1e-12, at + "MQL link residual");
            ExpectClose(s.meanResid, v("resid_pql", i), 1e-12, at + "PQL residual");
            ExpectClose(s.mqlMeanResid, v("resid_mql", i), 1e-12, at + "MQL residual");
            ExpectClose(s.xbPearsonResid, v("pearson_link_pql", i), 1e-12, at + "PQL link Pearson");
            ExpectClose(s.mqlXbPearsonResid, v("pearson_link_mql", i), 1e-12, at + "MQL link Pearson");
            ExpectClose(s.pearsonResid, v("pearson_pql", i), 1e-12, at + "PQL Pearson");
            EXPECT_TRUE(IsMissing(s.mqlPearsonResid)) << at;
            // Without the inference blocks there is no standard error and so no interval.
            EXPECT_TRUE(IsMissing(s.xbStdError) && IsMissing(s.lbCIMeanPred) && IsMissing(s.mqlUbCIMeanPred)) << at;
        }
    }
}

}  // namespace glmm_scorer_glmm_test
