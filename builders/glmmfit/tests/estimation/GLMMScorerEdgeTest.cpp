// Edge cases of the record scorer of general targets, on the toy model (ToyScoringModel.h) with
// injected estimates. Expected values are written out from the record, the estimates and the
// distribution's formulas.

#include "ToyScoringModel.h"

#include "glmmfit/estimation/GLMMScorer.h"
#include "glmmfit/settings/GLMMStatus.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace glmm_scorer_edge_test {

using namespace scorertest;
namespace C = GLMMConst_800;
using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMGeneralScorer;
using AkGLMM_800::GLMMScorer;
using AkGLMM_800::GLMMScoreStats;
using AkGLMM_800::GLMMSettings;

// A table of edge cases drives one scorer: each entry brings its settings, estimates, score types,
// a change to one toy record and a check. The Table test builds a new toy model for each entry,
// scores the changed record into a fresh result record and hands status, results, record and
// scorer to the check. Expected values are recomputed from the changed record, often with Logit
// turning a wanted mean into the intercept. Two further tests cover the choice of scorer by target
// distribution and the replacement of the score-type list.
double Logit(double p) { return std::log(p / (1.0 - p)); }

void Binomial(GLMMSettings& s) {
    s.SetDistType(AkConst::DIST_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
}
// A two-category target without a reference category: the reference becomes 1, the event 0.
void BinomialNoReference(GLMMSettings& s) {
    Binomial(s);
    EXPECT_TRUE(s.SetDependentRefCateg(-1));
}
void EventsTrials(GLMMSettings& s) {
    // Column 0 of a record holds the events and column 4 the trials, so the cases below set r[0]
    // and r[4].
    EXPECT_TRUE(s.SetEventsTrials(0, 4));
    Binomial(s);
}
void Poisson(GLMMSettings& s) {
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
}

// One table entry. The settings function edits an empty form before the model is built, while the
// record function edits a copy of a row afterwards, so a change to the record never alters the
// model it is scored against.
struct Edge {
    std::string name;
    bool random;
    std::function<void(GLMMSettings&)> settings;
    // With random effects there is one gamma for each of the four toy subjects, otherwise none.
    // The thetas list the random-effect variance first and the residual variance last: {0.7, 1.3}
    // has both, {1.3} has no random part.
    std::vector<double> beta, gammaBySubject, thetas;
    // When true, the thetas hold no residual variance, so {0.4} is the random-effect variance
    // alone.
    bool fixedScale;
    // Plain numbers, cast to the score-type enumeration in the Table test; their order is the
    // order of the request.
    std::vector<int> types;
    std::size_t row;                       // record of the toy data scored
    std::function<void(Row&)> record;      // changes to that record
    // Receives the record after its change, so expected values can be computed from it, and the
    // scorer, whose category and confidence functions some cases call directly.
    std::function<void(const AkStatus&, const GLMMScoreStats&, const Row&, GLMMGeneralScorer&)> check;
};

// Leaves the form as constructed; the cases using it expect the mean to equal the linear predictor
// and the residual variance to be the last theta.
const std::function<void(GLMMSettings&)> kNormal = [](GLMMSettings&) {};
const std::function<void(Row&)> kAsIs = [](Row&) {};

// Holds when no scalar result was written: each number is still missing and both categories are
// still -1. The per-category vectors are not looked at. The name only labels a failure.
void ExpectUntouched(const GLMMScoreStats& s, const std::string& name) {
    for (double v : {s.xbPred, s.xbStdError, s.predValue, s.lbCIMeanPred, s.ubCIMeanPred, s.xbResid, s.meanResid,
                     s.xbPearsonResid, s.pearsonResid, s.mqlXbPred, s.mqlXbStdError, s.mqlPredValue,
                     s.mqlLbCIMeanPred, s.mqlUbCIMeanPred, s.mqlXbResid, s.mqlMeanResid, s.mqlXbPearsonResid,
                     s.mqlPearsonResid, s.confidenceHighest, s.mqlConfidenceHighest, s.confidenceDifference,
                     s.mqlConfidenceDifference, s.propensity, s.mqlPropensity})
        EXPECT_TRUE(IsMissing(v)) << name;
    EXPECT_EQ(s.predCategory, -1) << name;
    EXPECT_EQ(s.mqlPredCategory, -1) << name;
}

// 5 to 8 are the conditional (PQL) residuals in the order link scale, original scale, link-scale
// Pearson, original-scale Pearson; 14 to 17 are their marginal (MQL) counterparts, each 9 higher.
const std::vector<int> kResidualTypes = {5, 6, 7, 8, 14, 15, 16, 17};

std::vector<Edge> EdgeCases() {
    std::vector<Edge> cases;
    // Toy record 4: x = -0.15, subject 1, offset 0, trials 8.
    cases.push_back({"19 and 21 produce nothing, the rest is scored", true, kNormal, {1.0, 2.0}, {0.0, 0.5, 0.0, 0.0},
                     {0.7, 1.3}, false, {19, 21, 0}, 4, kAsIs,
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row& r, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         // The offset r[3] is 0 in this record, so the value is 1.0 + 2.0 *
                         // (-0.15) + 0.5 = 1.2, with 0.5 being the gamma of subject 1.
                         EXPECT_NEAR(s.xbPred, 1.0 + 2.0 * r[1] + 0.5 + r[3], 1e-15);
                         EXPECT_TRUE(IsMissing(s.predValue) && IsMissing(s.mqlPredValue) && IsMissing(s.mqlXbPred));
                     }});
    cases.push_back({"an empty request scores nothing and is OK", true, kNormal, {1.0, 2.0}, {0.0, 0.5, 0.0, 0.0},
                     {0.7, 1.3}, false, {}, 4, kAsIs,
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row&, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         ExpectUntouched(s, "empty request");
                     }});
    cases.push_back({"without random effects the PQL and MQL predictors agree", false, kNormal, {1.0, 2.0}, {}, {1.3},
                     false, {0, 9, 5, 14, 7, 16}, 4, kAsIs,
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row& r, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         const double eta = 1.0 + 2.0 * r[1] + r[3];
                         EXPECT_NEAR(s.xbPred, eta, 1e-15);
                         // Compared exactly, without a tolerance: with no gamma to add, both forms
                         // have to arrive at the very same number.
                         EXPECT_EQ(s.xbPred, s.mqlXbPred);
                         EXPECT_EQ(s.xbResid, s.mqlXbResid);
                         // No random part in the marginal Pearson denominator: both (y - mu) / sigma.
                         EXPECT_NEAR(s.xbPearsonResid, (r[0] - eta) / std::sqrt(1.3), 1e-14);
                         EXPECT_EQ(s.xbPearsonResid, s.mqlXbPearsonResid);
                     }});
    // All gammas are 0, so the conditional and the marginal mean are both 0.7. The mean is the
    // probability of the event category, here 0, and being above one half it selects that
    // category.
    cases.push_back({"no reference: mu 0.7 gives the event category 0 in both forms", true, BinomialNoReference,
                     {Logit(0.7), 0.0}, {0.0, 0.0, 0.0, 0.0}, {0.4}, true, {2, 11, 18, 20, 22, 23, 24, 25, 26, 27}, 4,
                     kAsIs, [](const AkStatus& st, const GLMMScoreStats& s, const Row&, GLMMGeneralScorer& g) {
                         EXPECT_TRUE(st.IsOK());
                         EXPECT_EQ(g.GetReferenceCategory(), 1);
                         EXPECT_EQ(g.GetEventCategory(), 0);
                         EXPECT_EQ(s.predCategory, 0);
                         EXPECT_EQ(s.mqlPredCategory, 0);
                         EXPECT_NEAR(s.predValue, 0.7, 1e-15);
                         EXPECT_NEAR(s.mqlPredValue, 0.7, 1e-15);
                         EXPECT_NEAR(s.confidenceHighest, 0.7, 1e-15);
                         // The gap between the two category probabilities: 0.7 - 0.3 = 0.4.
                         EXPECT_NEAR(s.mqlConfidenceDifference, 0.4, 1e-15);
                         // True category 1 (the fixture's true index): the propensity is p.
                         EXPECT_NEAR(s.propensity, 0.7, 1e-15);
                         EXPECT_NEAR(s.mqlPropensity, 0.7, 1e-15);
                         // The functions take a mean directly. For 0.3 the larger probability is 1
                         // - 0.3 = 0.7, and the gap between the two is again 0.4.
                         EXPECT_NEAR(g.GetConf1(0.3), 0.7, 1e-15);
                         EXPECT_NEAR(g.GetConf2(0.3), 0.4, 1e-15);
                         // With true index 0 the propensity is the complement, 1 - 0.3 = 0.7,
                         // where index 1 gave p itself. Index 2 names no category of a
                         // two-category target and gives the missing value.
                         EXPECT_NEAR(g.GetRawPropensity(0, 0.3), 0.7, 1e-15);
                         EXPECT_TRUE(IsMissing(g.GetRawPropensity(2, 0.3)));
                         EXPECT_TRUE(IsMissing(g.GetConf1(AkCommon_820::AkMV::Missing())));
                     }});
    // The generalized linear settings' default reference category is 0.
    cases.push_back({"reference 0: mu 0.7 gives the event category 1", true, Binomial,
                     {Logit(0.7), 0.0}, {0.0, 0.0, 0.0, 0.0}, {0.4}, true, {2, 11}, 4, kAsIs,
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row&, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         EXPECT_EQ(s.predCategory, 1);
                         EXPECT_EQ(s.mqlPredCategory, 1);
                     }});
    // The gamma of subject 1 cancels the intercept: the conditional predictor is Logit(0.7) +
    // Logit(0.3) - Logit(0.7) = Logit(0.3), while the marginal one leaves gamma out and stays at
    // Logit(0.7). The two forms therefore fall on opposite sides of one half.
    cases.push_back({"PQL mu 0.3 and MQL mu 0.7: reference and event category, two-category residuals", true,
                     BinomialNoReference, {Logit(0.7), 0.0}, {0.0, Logit(0.3) - Logit(0.7), 0.0, 0.0}, {0.4}, true,
                     {2, 11, 5, 6, 14, 15}, 4, [](Row& r) { r[0] = 0.0; },
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row&, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         EXPECT_EQ(s.predCategory, 1);
                         EXPECT_EQ(s.mqlPredCategory, 0);
                         // y = 0 is the event: indicator 1; d = 1 / (mu (1 - mu)).
                         EXPECT_NEAR(s.meanResid, 0.7, 1e-14);
                         EXPECT_NEAR(s.mqlMeanResid, 0.3, 1e-14);
                         // mu (1 - mu) is 0.3 * 0.7 = 0.21 for both means, which makes the link
                         // residuals about 3.333 and 1.429.
                         EXPECT_NEAR(s.xbResid, 0.7 / 0.21, 1e-13);
                         EXPECT_NEAR(s.mqlXbResid, 0.3 / 0.21, 1e-13);
                     }});
    cases.push_back({"events and trials: n 10 and mu 0.25 give the mean 2.5", true, EventsTrials, {Logit(0.25), 0.0},
                     {0.0, 0.0, 0.0, 0.0}, {0.4}, true, {2, 11, 6, 8}, 4,
                     [](Row& r) {
                         r[4] = 10.0;
                         r[0] = 4.0;
                     },
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row&, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         // The prediction is on the scale of the event count, n mu = 10 * 0.25 =
                         // 2.5, and so is the residual, 4 - 2.5 = 1.5.
                         EXPECT_NEAR(s.predValue, 2.5, 1e-14);
                         EXPECT_NEAR(s.mqlPredValue, 2.5, 1e-14);
                         EXPECT_NEAR(s.meanResid, 1.5, 1e-14);
                         // (y / n - mu) / sqrt(mu (1 - mu) / n).
                         EXPECT_NEAR(s.pearsonResid, 0.15 / std::sqrt(0.1875 / 10.0), 1e-13);
                         // Types 2 and 11 also set a category for two-category targets; a count of
                         // events has none, so -1 stays.
                         EXPECT_EQ(s.predCategory, -1);
                     }});
    // A fractional, a zero and a negative number of trials are treated alike. The whole record is
    // refused: even the linear predictors, types 0 and 9, stay missing.
    for (double trials : {2.5, 0.0, -3.0}) {
        // The record function captures trials by value because it runs only after this loop has
        // ended.
        cases.push_back({"events and trials: trials " + std::to_string(trials) + " is not scored", true, EventsTrials,
                         {0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}, {0.4}, true, {0, 1, 2, 5, 9, 11}, 4,
                         [trials](Row& r) { r[4] = trials; },
                         [](const AkStatus& st, const GLMMScoreStats& s, const Row&, GLMMGeneralScorer&) {
                             EXPECT_TRUE(st.IsWarning());
                             EXPECT_EQ(st.GetErrorCode(), AkGLMM_800::GLMMStatus::kRecordNotScored);
                             ExpectUntouched(s, "trials");
                         }});
    }
    // Column 2 holds the subject, and 7 is not one of the model's subjects, so no gamma belongs to
    // it. The marginal predictor, type 9, uses no gamma but is withheld as well, since the record
    // is refused as a whole.
    cases.push_back({"a record of an unknown subject is not scored", true, kNormal, {1.0, 2.0}, {0.0, 0.5, 0.0, 0.0},
                     {0.7, 1.3}, false, {0, 9}, 4, [](Row& r) { r[2] = 7.0; },
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row&, GLMMGeneralScorer&) {
                         EXPECT_EQ(st.GetErrorCode(), AkGLMM_800::GLMMStatus::kRecordNotScored);
                         EXPECT_TRUE(st.IsWarning());
                         ExpectUntouched(s, "unknown subject");
                     }});
    // A Poisson response must be a whole count. Unlike bad trials, this leaves the status OK and
    // blanks only the residuals; types 0 and 9 stand last in the request, so a missing residual
    // must not stop the types after it.
    cases.push_back({"Poisson y 2.5: every residual missing, the predictors stay", true, Poisson, {0.2, 0.5},
                     {0.0, 0.3, 0.0, 0.0}, {0.4}, true, {5, 6, 7, 8, 14, 15, 16, 17, 0, 9}, 4,
                     [](Row& r) { r[0] = 2.5; },
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row& r, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         for (double v : {s.xbResid, s.meanResid, s.xbPearsonResid, s.pearsonResid, s.mqlXbResid,
                                          s.mqlMeanResid, s.mqlXbPearsonResid, s.mqlPearsonResid})
                             EXPECT_TRUE(IsMissing(v));
                         // With r[3] = 0 this is 0.2 - 0.075 + 0.3 = 0.425.
                         EXPECT_NEAR(s.xbPred, 0.2 + 0.5 * r[1] + 0.3 + r[3], 1e-15);
                     }});
    cases.push_back({"Poisson y 3 with an offset: link residuals leave the offset out", true,
                     [](GLMMSettings& s) {
                         Poisson(s);
                         EXPECT_TRUE(s.SetOffset(3));
                     },
                     {0.2, 0.5}, {0.0, 0.3, 0.0, 0.0}, {0.4}, true, kResidualTypes, 5,
                     [](Row& r) {
                         r[0] = 3.0;
                         r[3] = 0.6;
                     },
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row& r, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         // The offset 0.6 is part of both means; the marginal mean below differs
                         // only by leaving out the gamma 0.3.
                         const double mu = std::exp(0.2 + 0.5 * r[1] + 0.3 + 0.6);
                         const double muM = std::exp(0.2 + 0.5 * r[1] + 0.6);
                         // The link residual is (y - mu) times the link derivative, which is 1 /
                         // mu for the log link. No offset is added to it or taken from it.
                         EXPECT_NEAR(s.xbResid, (3.0 - mu) / mu, 1e-14);
                         EXPECT_NEAR(s.mqlXbResid, (3.0 - muM) / muM, 1e-14);
                         EXPECT_NEAR(s.meanResid, 3.0 - mu, 1e-13);
                         // Both conditional Pearson forms agree here: (y - mu) / mu divided by
                         // sqrt(1 / mu) is (y - mu) / sqrt(mu).
                         EXPECT_NEAR(s.xbPearsonResid, (3.0 - mu) / std::sqrt(mu), 1e-13);
                         EXPECT_NEAR(s.pearsonResid, (3.0 - mu) / std::sqrt(mu), 1e-13);
                         // Marginal: z'Gz = 0.4 joins V d^2 = 1 / mu.
                         EXPECT_NEAR(s.mqlXbPearsonResid, (3.0 - muM) / muM / std::sqrt(0.4 + 1.0 / muM), 1e-13);
                         // With a random block the marginal Pearson residual exists on the link
                         // scale only. The later case without a random block shows when the
                         // original-scale one is given.
                         EXPECT_TRUE(IsMissing(s.mqlPearsonResid));
                     }});
    // A missing offset is not a reason to refuse the record: the status stays OK, unlike for an
    // unknown subject, but all requested values depend on the predictor and so are missing.
    cases.push_back({"a missing offset value leaves every prediction and residual missing", true,
                     [](GLMMSettings& s) { EXPECT_TRUE(s.SetOffset(3)); }, {1.0, 2.0}, {0.0, 0.5, 0.0, 0.0},
                     {0.7, 1.3}, false, {0, 2, 5, 6, 7, 8, 9, 11, 14, 15, 16, 17}, 4,
                     [](Row& r) { r[3] = AkCommon_820::AkMV::Missing(); },
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row&, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         ExpectUntouched(s, "missing offset");
                     }});
    cases.push_back({"without a random block the marginal original-scale Pearson residual exists", false, kNormal,
                     {1.0, 2.0}, {}, {1.3}, false, {17, 8}, 4, kAsIs,
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row& r, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         EXPECT_NEAR(s.mqlPearsonResid, (r[0] - 1.0 - 2.0 * r[1]) / std::sqrt(1.3), 1e-14);
                         // Without a random part there is no gamma in the mean and no extra
                         // variance in the denominator, so the two forms must match exactly.
                         EXPECT_EQ(s.mqlPearsonResid, s.pearsonResid);
                     }});
    // The weight divides the residual variance, so a zero, negative or missing weight leaves no
    // usable denominator. The raw and link residuals do not use the weight and keep their values,
    // and the status stays OK.
    for (double w : {0.0, -1.0, AkCommon_820::AkMV::Missing()}) {
        cases.push_back({"weight " + std::to_string(w) + ": Pearson residuals missing, raw residuals kept", true,
                         [](GLMMSettings& s) { EXPECT_TRUE(s.SetRegrWeightVar(5)); }, {1.0, 2.0},
                         {0.0, 0.5, 0.0, 0.0}, {0.7, 1.3}, false, kResidualTypes, 4, [w](Row& r) { r[5] = w; },
                         [](const AkStatus& st, const GLMMScoreStats& s, const Row& r, GLMMGeneralScorer&) {
                             EXPECT_TRUE(st.IsOK());
                             EXPECT_NEAR(s.meanResid, r[0] - (1.0 + 2.0 * r[1] + 0.5), 1e-14);
                             EXPECT_NEAR(s.mqlXbResid, r[0] - (1.0 + 2.0 * r[1]), 1e-14);
                             for (double v : {s.xbPearsonResid, s.pearsonResid, s.mqlXbPearsonResid})
                                 EXPECT_TRUE(IsMissing(v));
                         }});
    }
    cases.push_back({"weight 4: the Pearson residuals shrink by 2", true,
                     [](GLMMSettings& s) { EXPECT_TRUE(s.SetRegrWeightVar(5)); }, {1.0, 2.0}, {0.0, 0.5, 0.0, 0.0},
                     {0.7, 1.3}, false, kResidualTypes, 4, [](Row& r) { r[5] = 4.0; },
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row& r, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         const double e = r[0] - (1.0 + 2.0 * r[1] + 0.5);
                         const double eM = r[0] - (1.0 + 2.0 * r[1]);
                         // Weight 4 reduces the residual variance from 1.3 to 0.325, so this
                         // residual is twice its unweighted value.
                         EXPECT_NEAR(s.xbPearsonResid, e / std::sqrt(1.3 / 4.0), 1e-14);
                         // The weight acts on the residual variance alone: 0.7 + 0.325 = 1.025
                         // against 2.0 without a weight, a factor of about 1.4 instead of 2.
                         EXPECT_NEAR(s.mqlXbPearsonResid, eM / std::sqrt(0.7 + 1.3 / 4.0), 1e-14);
                     }});
    // The Pearson types 8 and 16 come before the predictions they build on, and 5, 8 and 16 appear
    // twice, so no type may rely on an earlier one having been requested or be changed by a second
    // pass.
    cases.push_back({"requests in any order and repeated give the same values", true, kNormal, {1.0, 2.0},
                     {0.0, 0.5, 0.0, 0.0}, {0.7, 1.3}, false, {8, 5, 5, 16, 2, 0, 8, 16}, 4, kAsIs,
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row& r, GLMMGeneralScorer&) {
                         EXPECT_TRUE(st.IsOK());
                         const double eta = 1.0 + 2.0 * r[1] + 0.5;
                         EXPECT_NEAR(s.xbPred, eta, 1e-15);
                         EXPECT_NEAR(s.predValue, eta, 1e-15);
                         EXPECT_NEAR(s.xbResid, r[0] - eta, 1e-15);
                         EXPECT_NEAR(s.pearsonResid, (r[0] - eta) / std::sqrt(1.3), 1e-14);
                         // Adding 0.5 takes the gamma out of eta again, 1.2 - 0.5 = 0.7, and the
                         // variance is the sum of both thetas, 0.7 + 1.3 = 2.0.
                         EXPECT_NEAR(s.mqlXbPearsonResid, (r[0] - eta + 0.5) / std::sqrt(0.7 + 1.3), 1e-14);
                     }});
    // Category confidences and propensities have no meaning for this target; asking for them is
    // not an error, and the direct call gives missing even for a valid mean.
    cases.push_back({"two-category extras are missing for other targets", true, kNormal, {1.0, 2.0},
                     {0.0, 0.5, 0.0, 0.0}, {0.7, 1.3}, false, {18, 20, 22, 23, 24, 25, 26, 27}, 4, kAsIs,
                     [](const AkStatus& st, const GLMMScoreStats& s, const Row&, GLMMGeneralScorer& g) {
                         EXPECT_TRUE(st.IsOK());
                         ExpectUntouched(s, "extras");
                         EXPECT_TRUE(IsMissing(g.GetConf1(0.3)));
                     }});
    return cases;
}

TEST(GLMMScorerEdge, Table) {
    for (const Edge& e : EdgeCases()) {
        SCOPED_TRACE(e.name);
        GLMMSettings form;
        e.settings(form);
        const GLMMSettings settings = ToySettings(e.random, form);
        ToyModel t;
        // The last argument is false because these cases need no inference blocks; the scorer
        // below accordingly gets a null pointer in their place.
        MakeToy(t, settings, e.beta, e.gammaBySubject, e.thetas, e.fixedScale, false);
        // A failed assertion inside MakeToy returns only from that function, so the test must stop
        // here before using a half-built model.
        if (HasFatalFailure())
            return;
        std::vector<C::ScoreType> types;
        for (int v : e.types) types.push_back(static_cast<C::ScoreType>(v));
        // The argument 1 after the accumulator is the true category index that the propensity
        // cases rely on; the other tests here pass -1.
        GLMMScorer scorer(t.beta, t.gamma, t.m.thetas, t.m.b.settings, t.m.b.design.get(), nullptr, t.m.acc.get(), 1,
                          types, false, false);
        // Must hold before the check runs, because the general scorer is dereferenced for it
        // below.
        ASSERT_TRUE(scorer.GetGeneralScorer() != nullptr);
        Row row = t.rows[e.row];
        e.record(row);
        // A new result record for each entry, so a value found missing in the check was not
        // written for this record.
        GLMMScoreStats stats;
        const AkStatus status = scorer.Score(MakeRecord(row), stats);
        e.check(status, stats, row, *scorer.GetGeneralScorer());
    }
}

// Nominal and ordinal targets go to their own scorers; over the toy design, which has no target
// categories, their steps fail with 230055.
TEST(GLMMScorerEdge, MultinomialTargetsGoToTheirScorers) {
    ToyModel t;
    MakeToy(t, ToySettings(true), {1.0, 2.0}, {0.0, 0.0, 0.0, 0.0}, {0.7, 1.3}, false, false);
    if (HasFatalFailure())
        return;
    for (AkConst::DistType dist : {AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::DIST_NOMINAL_MULTINOMIAL}) {
        // Only this copy changes its distribution. The model and its design were built for the toy
        // target and keep no target categories, which is what makes the scoring below fail.
        GLMMSettings settings = t.m.b.settings;
        settings.SetDistType(dist);
        GLMMScorer scorer(t.beta, t.gamma, t.m.thetas, settings, t.m.b.design.get(), nullptr, t.m.acc.get(), -1,
                          {C::SCORE_XBPRED}, false, false);
        EXPECT_TRUE(scorer.GetGeneralScorer() == nullptr);
        EXPECT_EQ(scorer.GetOrdinalScorer() != nullptr, dist == AkConst::DIST_ORDINAL_MULTINOMIAL) << dist;
        EXPECT_EQ(scorer.GetNominalScorer() != nullptr, dist == AkConst::DIST_NOMINAL_MULTINOMIAL) << dist;
        GLMMScoreStats stats;
        const AkStatus status = scorer.Score(MakeRecord(t.rows[0]), stats);
        // An error, in contrast to the warning given for a single record that cannot be scored.
        EXPECT_TRUE(status.IsError()) << dist;
        EXPECT_EQ(status.GetErrorCode(), AkGLMM_800::GLMMStatus::kInternalError) << dist;
    }
}

// The score-type list is the dispatcher's copy: replacing it changes the next record's results.
TEST(GLMMScorerEdge, ReplacedScoreTypesTakeEffectAtTheNextRecord) {
    ToyModel t;
    MakeToy(t, ToySettings(true), {1.0, 2.0}, {0.0, 0.5, 0.0, 0.0}, {0.7, 1.3}, false, false);
    if (HasFatalFailure())
        return;
    std::vector<C::ScoreType> types = {C::SCORE_XBPRED};
    GLMMScorer scorer(t.beta, t.gamma, t.m.thetas, t.m.b.settings, t.m.b.design.get(), nullptr, t.m.acc.get(), -1,
                      types, false, false);
    types.push_back(C::SCORE_MQL_XBPRED);  // the caller's list is not read again
    GLMMScoreStats stats;
    ASSERT_TRUE(scorer.Score(MakeRecord(t.rows[4]), stats).IsOK());
    EXPECT_FALSE(IsMissing(stats.xbPred));
    EXPECT_TRUE(IsMissing(stats.mqlXbPred));
    scorer.SetScoreTypes({C::SCORE_MQL_XBPRED});
    // Clears the xbPred left by the first call, so the missing value below shows that the new list
    // replaced the old one instead of extending it.
    stats.Reset();
    ASSERT_TRUE(scorer.Score(MakeRecord(t.rows[4]), stats).IsOK());
    EXPECT_TRUE(IsMissing(stats.xbPred));
    // The marginal predictor leaves out the gamma 0.5 of subject 1: 1.0 + 2.0 * (-0.15) = 0.7.
    EXPECT_NEAR(stats.mqlXbPred, 1.0 + 2.0 * t.rows[4][1], 1e-15);
}

}  // namespace glmm_scorer_edge_test
