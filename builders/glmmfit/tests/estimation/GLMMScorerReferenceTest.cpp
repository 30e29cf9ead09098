// Record scores against R (tests/data/glmm_scoring_r.csv, tools/refgen/glmmfit_scoring.R).
//
// Linear mixed models (sleepstudy, Orthodont; REML) with the thetas at lme4's optimum: the
// log-likelihood, derivative, beta-and-gamma and post-estimation passes run on the accumulated
// statistics, the inference takes C11, C21L and C22F from them, and the scorer scores every
// record in the data's order. Tolerances: eta to 1e-10 of max(1, |eta|) (predict() and the
// passes' generalized least-squares beta and gamma at the same 17-digit thetas); standard errors
// to 1e-10 of max(1, se) (the dense inverse of the coefficient matrix in R); interval bounds to
// 1e-6 (t quantiles and, for Satterthwaite, lmerTest's numerical Hessian); residuals to 1e-10.

#include "DerivFixture.h"
#include "ArmedAllocationCounter.h"
#include "ScorerFixture.h"

#include "glmmfit/estimation/GLMMInference.h"
#include "glmmfit/estimation/GLMMScorer.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkSatterthwaite.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace glmm_scorer_reference_test {

using namespace derivtest;
using namespace scorertest;
using AkGLMM_800::GLMMInference;
using AkGLMM_800::GLMMScorer;
using AkGLMM_800::GLMMScoreStats;
using glmmestimationtest::LmerOptimumOf;

const std::vector<C::ScoreType> kAllGeneralTypes = {
    C::SCORE_XBPRED,           C::SCORE_XBSTDERROR,        C::SCORE_MEANPRED,         C::SCORE_CIMEAN_LOWER,
    C::SCORE_RESID_LINK,       C::SCORE_RESID,             C::SCORE_PEARSON_LINK,     C::SCORE_PEARSON,
    C::SCORE_MQL_XBPRED,       C::SCORE_MQL_XBSTDERROR,    C::SCORE_MQL_MEANPRED,     C::SCORE_MQL_CIMEAN_UPPER,
    C::SCORE_MQL_RESID_LINK,   C::SCORE_MQL_RESID,         C::SCORE_MQL_PEARSON_LINK, C::SCORE_MQL_PEARSON};

// A linear mixed model at lme4's REML optimum after every pass the scorer reads, with its
// inverse blocks in an inference and the Satterthwaite calculator of the builder.
struct FittedLmm {
    Case c;
    Model m;
    ReVero_820::AkSymMatrix hessianInverse;  // H^-1, H the Hessian of -2 log L_R in the thetas
    std::vector<ReVero_820::AkSymMatrix*> c11Derivs;
    std::unique_ptr<GLMMInference> inference;
    std::unique_ptr<ReVero_820::AkSatterthwaite> satterthwaite;
};

void Fit(FittedLmm& f, const std::string& model) {
    const std::vector<double> thetas = LmerOptimumOf(model, "REML").thetas;
    f.c = model == "sleepstudy" ? Sleepstudy(thetas) : OrthodontAgeBySex(C::COVAR_UN, false, C::COVAR_ID, false, thetas);
    f.c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
    aktest::VectorRecordSource source(f.c.rows);
    Make(f.m, f.c.settings, source, f.c.nCats, C::THETA_REPL, thetas);
    ASSERT_TRUE(f.m.acc != nullptr && f.m.acc->GetStatus().IsOK()) << model;
    GLMMAccumStats& acc = *f.m.acc;
    ASSERT_TRUE(DerivPass(f.m, f.c.rows, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, AkConst::HESSIAN_NEWTON_RAPHSON))
        << model;
    for (GLMMAccumStats::UpdateRowTypes kind : {GLMMAccumStats::UPDATE_BETA_GAMMA, GLMMAccumStats::UPDATE_POST_ESTIMATION}) {
        ASSERT_TRUE(acc.UpdatePreparation(kind)) << model;
        for (const Row& r : f.c.rows) ASSERT_EQ(acc.UpdateRecord(r.data(), kind), GLMMAccumStats::kRowUsed) << model;
        ASSERT_TRUE(kind == GLMMAccumStats::UPDATE_BETA_GAMMA ? acc.FinishComputeGamma() : acc.FinishComputePostEst())
            << model << " status " << acc.GetStatus().GetErrorCode();
    }
    f.inference = std::make_unique<GLMMInference>(f.m.b.settings, acc.GetBeta(), acc.GetGamma(), acc, *f.m.manager);
    ASSERT_TRUE(f.inference->ComputePECovar().IsOK()) << model;

    // The calculator takes the inverse Hessian of -2 log L_R: nu = v^2 / (g'H^-1 g) equals
    // 2 v^2 / (g'A g) with A = 2 H^-1 the asymptotic covariance of the thetas.
    ReVero_820::AkSymMatrix h;
    acc.GetHessian(h);
    std::vector<double> reference;
    h.GetNCheckDiagonal(reference, 1e-12, 1.0);
    ReVero_820::AkBitSet redundant;
    ASSERT_EQ(h.CholInverse(reference, 1e-12, f.hessianInverse, redundant), h.GetNRows()) << model;
    for (const auto& d : acc.GetVecDerivC11()) f.c11Derivs.push_back(d.get());
    f.satterthwaite = std::make_unique<ReVero_820::AkSatterthwaite>(
        f.hessianInverse, *f.inference->GetFixedPEMatrix(), acc.GetBeta(), f.c11Derivs, f.inference->GetDF());
}

TEST(GLMMScorerReference, LinearMixedModelsEqualPredictAndTheDenseInverse) {
    const ScoringReference ref = ReadScoringReference();
    for (const std::string model : {"sleepstudy", "Orthodont"}) {
        FittedLmm f;
        Fit(f, model);
        if (HasFatalFailure())
            return;
        GLMMAccumStats& acc = *f.m.acc;
        ASSERT_EQ(f.inference->GetDF(), Values(ref, model, "df_residual").at(0)) << model;

        GLMMScorer scorer(acc.GetBeta(), acc.GetGamma(), f.m.thetas, f.m.b.settings, f.m.b.design.get(),
                          f.inference.get(), &acc, -1, kAllGeneralTypes, false, false);
        scorer.SetNDfByResidualMethod(f.inference->GetDF());
        const auto v = [&](const char* q, std::size_t i) { return Values(ref, model, q).at(i); };
        ASSERT_EQ(Values(ref, model, "eta_pql").size(), f.c.rows.size());
        GLMMScoreStats s;
        for (std::size_t i = 0; i < f.c.rows.size(); ++i) {
            const AkCommon_820::Record record = MakeRecord(f.c.rows[i]);
            s.Reset();
            ASSERT_TRUE(scorer.Score(record, s).IsOK()) << model << " record " << i;
            const std::string at = model + " record " + std::to_string(i) + " ";
            ExpectClose(s.xbPred, v("eta_pql", i), 1e-10, at + "PQL eta");
            ExpectClose(s.mqlXbPred, v("eta_mql", i), 1e-10, at + "MQL eta");
            ExpectClose(s.xbStdError, v("se_pql", i), 1e-10, at + "PQL se");
            ExpectClose(s.mqlXbStdError, v("se_mql", i), 1e-10, at + "MQL se");
            // Identity link: the mean is eta, the intervals are eta -/+ t se.
            ExpectClose(s.predValue, v("eta_pql", i), 1e-10, at + "PQL mean");
            ExpectClose(s.mqlPredValue, v("eta_mql", i), 1e-10, at + "MQL mean");
            ExpectClose(s.lbCIMeanPred, v("ci_pql_lower", i), 1e-6, at + "PQL lower");
            ExpectClose(s.ubCIMeanPred, v("ci_pql_upper", i), 1e-6, at + "PQL upper");
            ExpectClose(s.mqlLbCIMeanPred, v("ci_mql_lower", i), 1e-6, at + "MQL lower");
            ExpectClose(s.mqlUbCIMeanPred, v("ci_mql_upper", i), 1e-6, at + "MQL upper");
            ExpectClose(s.xbResid, v("resid_pql", i), 1e-10, at + "PQL link residual");
            ExpectClose(s.meanResid, v("resid_pql", i), 1e-10, at + "PQL residual");
            ExpectClose(s.mqlXbResid, v("resid_mql", i), 1e-10, at + "MQL link residual");
            ExpectClose(s.mqlMeanResid, v("resid_mql", i), 1e-10, at + "MQL residual");
            ExpectClose(s.xbPearsonResid, v("pearson_pql", i), 1e-10, at + "PQL link Pearson");
            ExpectClose(s.pearsonResid, v("pearson_pql", i), 1e-10, at + "PQL Pearson");
            ExpectClose(s.mqlXbPearsonResid, v("pearson_link_mql", i), 1e-10, at + "MQL link Pearson");
            // A model with a random block has no marginal original-scale Pearson residual.
            EXPECT_TRUE(IsMissing(s.mqlPearsonResid)) << at;
            // Not requested: keeps its reset value.
            EXPECT_TRUE(IsMissing(s.confidenceHighest)) << at;
            EXPECT_EQ(s.predCategory, -1) << at;
        }
    }
}

// Satterthwaite: the marginal intervals at the degrees of freedom of the record's fixed row
// (lmerTest's contest1D); the conditional ones at those of the record's fixed and random rows,
// which lie between 1 and the residual degrees of freedom.
TEST(GLMMScorerReference, SatterthwaiteIntervalsUseTheDegreesOfFreedomOfTheRow) {
    const ScoringReference ref = ReadScoringReference();
    for (const std::string model : {"sleepstudy", "Orthodont"}) {
        FittedLmm f;
        Fit(f, model);
        if (HasFatalFailure())
            return;
        GLMMAccumStats& acc = *f.m.acc;
        const std::vector<C::ScoreType> types = {C::SCORE_CIMEAN_LOWER, C::SCORE_MQL_CIMEAN_LOWER,
                                                 C::SCORE_XBSTDERROR, C::SCORE_MQL_XBSTDERROR};
        GLMMScorer scorer(acc.GetBeta(), acc.GetGamma(), f.m.thetas, f.m.b.settings, f.m.b.design.get(),
                          f.inference.get(), &acc, -1, types, false, false);
        scorer.SetSatterthwaite(f.satterthwaite.get());
        const double tResidual = scorer.GetGeneralScorer()->ComputePercentile(f.inference->GetDF());
        const auto v = [&](const char* q, std::size_t i) { return Values(ref, model, q).at(i); };
        GLMMScoreStats s;
        for (std::size_t i = 0; i < f.c.rows.size(); ++i) {
            const AkCommon_820::Record record = MakeRecord(f.c.rows[i]);
            s.Reset();
            ASSERT_TRUE(scorer.Score(record, s).IsOK()) << model << " record " << i;
            const std::string at = model + " record " + std::to_string(i) + " ";
            ExpectClose(s.mqlLbCIMeanPred, v("ci_mql_satt_lower", i), 1e-6, at + "MQL lower");
            ExpectClose(s.mqlUbCIMeanPred, v("ci_mql_satt_upper", i), 1e-6, at + "MQL upper");
            // PQL: eta -/+ t se with t between the residual one and that of 1 df.
            const double halfWidth = (s.ubCIMeanPred - s.lbCIMeanPred) / 2.0;
            ASSERT_FALSE(IsMissing(s.lbCIMeanPred) || IsMissing(s.ubCIMeanPred)) << at;
            EXPECT_GE(halfWidth, tResidual * s.xbStdError * (1.0 - 1e-12)) << at;
            EXPECT_LE(halfWidth, 12.7062047361747 * s.xbStdError) << at;
        }
    }
}

// After the first record has sized the work areas, scoring allocates nothing: every type of a
// general target on sleepstudy, with the inverse blocks and the residual degrees of freedom.
TEST(GLMMScorerReference, ScoringAllocatesNothingPerRecord) {
    FittedLmm f;
    Fit(f, "sleepstudy");
    if (HasFatalFailure())
        return;
    GLMMAccumStats& acc = *f.m.acc;
    std::vector<C::ScoreType> types = kAllGeneralTypes;
    for (C::ScoreType extra : {C::SCORE_CIMEAN_UPPER, C::SCORE_MQL_CIMEAN_LOWER, C::SCORE_PROBABILITIES,
                               C::SCORE_CONF_HIGHEST, C::SCORE_MQL_PROPENSITY})
        types.push_back(extra);
    GLMMScorer scorer(acc.GetBeta(), acc.GetGamma(), f.m.thetas, f.m.b.settings, f.m.b.design.get(),
                      f.inference.get(), &acc, -1, types, false, false);
    scorer.SetNDfByResidualMethod(f.inference->GetDF());
    std::vector<AkCommon_820::Record> records;
    for (const Row& r : f.c.rows) records.push_back(MakeRecord(r));
    GLMMScoreStats s;
    ASSERT_TRUE(scorer.Score(records.front(), s).IsOK());
    long allocations = 0;
    {
        AllocationCounting::ArmedCounter counter;
        for (const AkCommon_820::Record& record : records) {
            s.Reset();
            if (!scorer.Score(record, s).IsOK())
                break;
        }
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_FALSE(IsMissing(s.xbStdError) || IsMissing(s.mqlXbPearsonResid) || IsMissing(s.ubCIMeanPred));
}

}  // namespace glmm_scorer_reference_test
