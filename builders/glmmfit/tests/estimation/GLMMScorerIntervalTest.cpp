// Confidence intervals of the mean at their edges, on the toy model (ToyScoringModel.h): the
// passes at the thetas give the inference blocks, the estimates are injected, and each record's
// offset places eta relative to d = t se so that one bound of the inverse link fails. Expected
// bounds are the inverse link written out at eta -/+ d, with t and se as the scorer reports them
// (their values are checked against R in GLMMScorerReferenceTest).

#include "ToyScoringModel.h"

#include "glmmfit/estimation/GLMMScorer.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace glmm_scorer_interval_test {

using namespace scorertest;
namespace C = GLMMConst_800;
using AkGLMM_800::GLMMScorer;
using AkGLMM_800::GLMMScoreStats;
using AkGLMM_800::GLMMSettings;

const std::vector<C::ScoreType> kIntervalTypes = {C::SCORE_XBPRED,        C::SCORE_XBSTDERROR,
                                                  C::SCORE_CIMEAN_UPPER,  C::SCORE_MEANPRED,
                                                  C::SCORE_MQL_XBPRED,    C::SCORE_MQL_XBSTDERROR,
                                                  C::SCORE_MQL_CIMEAN_LOWER, C::SCORE_MQL_MEANPRED};

struct IntervalCase {
    std::string name;
    bool random;
    std::function<void(GLMMSettings&)> settings;
    double df;                                   // residual degrees of freedom
    std::function<double(double d)> eta;         // the PQL eta wanted for a half width d
    std::function<void(Row&)> record;
    // Expected (lower, upper) from eta, d and the record; an entry may be missing.
    std::function<std::pair<double, double>(double eta, double d, const Row&)> expected;
};

double Missing() { return AkCommon_820::AkMV::Missing(); }
double Logit(double p) { return std::log(p / (1.0 - p)); }
double Expit(double eta) { return 1.0 / (1.0 + std::exp(-eta)); }

void WithOffset(GLMMSettings& s) { EXPECT_TRUE(s.SetOffset(3)); }
void Power(GLMMSettings& s, double lambda) {
    WithOffset(s);
    s.SetLinkType(AkConst::LINK_POWER);
    s.SetLinkParam(lambda);
}

std::vector<IntervalCase> Cases() {
    const auto asIs = [](Row&) {};
    return {
        {"identity: eta -/+ t se", true, WithOffset, 9.0, [](double) { return 2.0; }, asIs,
         [](double eta, double d, const Row&) { return std::make_pair(eta - d, eta + d); }},
        {"residual df 0: no percentile, no bounds", true, WithOffset, 0.0, [](double) { return 2.0; }, asIs,
         [](double, double, const Row&) { return std::make_pair(Missing(), Missing()); }},
        {"residual df -1: no percentile, no bounds", true, WithOffset, -1.0, [](double) { return 2.0; }, asIs,
         [](double, double, const Row&) { return std::make_pair(Missing(), Missing()); }},
        {"events and trials: bounds scaled by n = 10", true,
         [](GLMMSettings& s) {
             EXPECT_TRUE(s.SetEventsTrials(0, 4));
             s.SetDistType(AkConst::DIST_BINOMIAL);
             s.SetLinkType(AkConst::LINK_LOGIT);
             WithOffset(s);
         },
         9.0, [](double) { return Logit(0.25); }, [](Row& r) { r[4] = 10.0; },
         [](double eta, double d, const Row&) { return std::make_pair(10.0 * Expit(eta - d), 10.0 * Expit(eta + d)); }},
        {"log link, h(eta + d) overflows: the lower bound alone", true,
         [](GLMMSettings& s) {
             WithOffset(s);
             s.SetLinkType(AkConst::LINK_LOG);
         },
         9.0, [](double d) { return 709.0 - d / 2.0; }, asIs,
         [](double eta, double d, const Row&) { return std::make_pair(std::exp(eta - d), Missing()); }},
        {"power 2, h(eta - d) fails below 0 and h rises: the upper bound alone", true,
         [](GLMMSettings& s) { Power(s, 2.0); }, 9.0, [](double d) { return d / 2.0; }, asIs,
         [](double eta, double d, const Row&) { return std::make_pair(Missing(), std::sqrt(eta + d)); }},
        {"power -2, h(eta - d) fails below 0 and h falls: the lower bound alone", true,
         [](GLMMSettings& s) { Power(s, -2.0); }, 9.0, [](double d) { return d / 2.0; }, asIs,
         [](double eta, double d, const Row&) { return std::make_pair(1.0 / std::sqrt(eta + d), Missing()); }},
    };
}

TEST(GLMMScorerInterval, Table) {
    for (const IntervalCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        GLMMSettings form;
        c.settings(form);
        ToyModel t;
        MakeToy(t, ToySettings(c.random, form), {0.5, 1.0}, {0.0, 0.25, 0.0, 0.0}, {0.7, 1.3}, false, true);
        if (HasFatalFailure())
            return;
        GLMMScorer scorer(t.beta, t.gamma, t.m.thetas, t.m.b.settings, t.m.b.design.get(), t.inference.get(),
                          t.m.acc.get(), -1, kIntervalTypes, false, false);
        scorer.SetNDfByResidualMethod(c.df);
        Row row = t.rows[4];
        c.record(row);
        row[3] = 0.0;
        GLMMScoreStats probe;
        ASSERT_TRUE(scorer.Score(MakeRecord(row), probe).IsOK());
        ASSERT_FALSE(IsMissing(probe.xbStdError) || IsMissing(probe.mqlXbStdError));
        const double t95 = scorer.GetGeneralScorer()->GetTPercentile();
        const double d = IsMissing(t95) ? 1.0 : t95 * probe.xbStdError;
        // The offset moves eta where the case wants it; the standard errors do not depend on it.
        row[3] = c.eta(d) - probe.xbPred;
        GLMMScoreStats s;
        ASSERT_TRUE(scorer.Score(MakeRecord(row), s).IsOK());
        EXPECT_NEAR(s.xbStdError, probe.xbStdError, 1e-15 * probe.xbStdError);
        const std::pair<double, double> want = c.expected(s.xbPred, d, row);
        for (const auto& [actual, expected, what] :
             {std::make_tuple(s.lbCIMeanPred, want.first, "lower"), std::make_tuple(s.ubCIMeanPred, want.second, "upper")}) {
            if (IsMissing(expected))
                EXPECT_TRUE(IsMissing(actual)) << what << " " << actual;
            else
                EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
        }
        if (!IsMissing(t95)) {
            EXPECT_GT(t95, 2.0);
            // The marginal interval uses the same percentile with its own standard error.
            const double dM = t95 * s.mqlXbStdError;
            const std::pair<double, double> m = c.expected(s.mqlXbPred, dM, row);
            if (!IsMissing(m.first) && !IsMissing(m.second)) {
                EXPECT_NEAR(s.mqlLbCIMeanPred, m.first, 1e-12 * std::max(1.0, std::fabs(m.first)));
                EXPECT_NEAR(s.mqlUbCIMeanPred, m.second, 1e-12 * std::max(1.0, std::fabs(m.second)));
            }
        }
    }
}

// Without random effects the conditional standard error is sqrt(x'C11x), and both forms give the
// same interval.
TEST(GLMMScorerInterval, WithoutRandomEffectsBothFormsAgree) {
    GLMMSettings form;
    ToyModel t;
    MakeToy(t, ToySettings(false, form), {0.5, 1.0}, {}, {1.3}, false, true);
    if (HasFatalFailure())
        return;
    GLMMScorer scorer(t.beta, t.gamma, t.m.thetas, t.m.b.settings, t.m.b.design.get(), t.inference.get(),
                      t.m.acc.get(), -1, kIntervalTypes, false, false);
    scorer.SetNDfByResidualMethod(10.0);
    const ReVero_820::AkSymMatrix& c11 = *t.inference->GetFixedPEMatrix();
    for (const Row& row : t.rows) {
        GLMMScoreStats s;
        ASSERT_TRUE(scorer.Score(MakeRecord(row), s).IsOK());
        const double x[2] = {1.0, row[1]};
        double q = 0.0;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) q += x[i] * c11.GetElem(i, j) * x[j];
        EXPECT_NEAR(s.xbStdError, std::sqrt(q), 1e-14 * std::sqrt(q));
        // The two forms sum the quadratic form in another order: equal to rounding.
        EXPECT_NEAR(s.xbStdError, s.mqlXbStdError, 1e-14 * s.mqlXbStdError);
        EXPECT_EQ(s.xbPred, s.mqlXbPred);
        EXPECT_NEAR(s.lbCIMeanPred, s.mqlLbCIMeanPred, 1e-13 * std::max(1.0, std::fabs(s.mqlLbCIMeanPred)));
        EXPECT_NEAR(s.ubCIMeanPred, s.mqlUbCIMeanPred, 1e-13 * std::max(1.0, std::fabs(s.mqlUbCIMeanPred)));
    }
}

}  // namespace glmm_scorer_interval_test
