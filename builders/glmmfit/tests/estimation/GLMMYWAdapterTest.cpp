// The pseudo-response and weight adapter: hand-computed starting values and rejections, the
// linear predictor under both approximations, the row and size checks, and every family and
// link against the numpy transcription of tools/refgen/glmmfit_pseudo_response.py.

#include "glmmfit/estimation/GLMMYWAdapter.h"

#include "ArmedAllocationCounter.h"
#include "DisplayCapture.h"
#include "design/DesignFixture.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace glmmyw_adapter_test {

using namespace glmmdesigntest;
using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMYWAdapter;
namespace GLMMStatus = AkGLMM_800::GLMMStatus;

constexpr long kBadRequest = ReVero_820::AkLsqStatus::kBadRequest;
// The two rejection codes below come back as warnings about a single record, while kBadRequest
// stands for input or a model that the adapter refuses with an error. The tests check the severity
// along with the code in several places.
constexpr long kLinkRejected = GLMMStatus::kRecordInvalidForLink;
constexpr long kVarianceRejected = GLMMStatus::kRecordInvalidForDistribution;

// Variables of every fixture record.
enum Var : int { kYCont = 0, kYCount, kYBin, kYCat, kX, kSubject, kOffset, kWeight, kTrials, kNVars };

// The model of a fixture: intercept + x, a random intercept per subject (the super-subject).
struct ModelSpec {
    // The defaults describe a Poisson model with a log link, PQL, and an offset and a weight read
    // from the record. A test changes just the fields it is about, so a changed default reaches
    // many tests at once.
    AkConst::DistType dist = AkConst::DIST_POISSON;
    AkConst::LinkType link = AkConst::LINK_LOG;
    // Handed to the settings for the power and odds power links only, as distParam is for the
    // negative binomial and Tweedie distributions only. Under another link or distribution a value
    // set here has no effect.
    double linkParam = 0.0;
    double distParam = 0.0;
    int target = kYCount;
    int form = 1;              // 1 single target, 2 events/trials, 3 events with constant trials
    double constTrials = 5.0;  // form 3
    bool pql = true;
    bool offsetVar = true;
    bool weightVar = true;
    int nCategories = 0;       // multinomial targets
};

// The checks are EXPECT and not ASSERT because a fatal assertion returns without a value, which a
// function returning settings does not allow. After a failed check the function therefore still
// hands back settings that are incomplete.
GLMMSettings MakeSettings(const ModelSpec& m) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetDistType(m.dist);
    if (m.form == 2) {
        EXPECT_TRUE(s.SetEventsTrials(m.target, kTrials));
    } else if (m.form == 3) {
        EXPECT_TRUE(s.SetEventsConstTrials(m.target, m.constTrials));
    } else {
        EXPECT_TRUE(s.SetDependent(m.target));
    }
    if (m.nCategories > 0) s.SetDependentSize(m.nCategories);
    s.SetLinkType(m.link);
    if (m.link == AkConst::LINK_POWER || m.link == AkConst::LINK_ODDS_POWER) s.SetLinkParam(m.linkParam);
    if (m.dist == AkConst::DIST_NEGATIVE_BINOMIAL || m.dist == AkConst::DIST_TWEEDIE) {
        EXPECT_TRUE(s.SetDistParam(m.distParam));
    }
    if (m.offsetVar) {
        EXPECT_TRUE(s.SetOffset(kOffset));
    }
    if (m.weightVar) {
        EXPECT_TRUE(s.SetRegrWeightVar(kWeight));
    }
    s.SetLinearApprType(m.pql ? GLMMConst_800::LINEAR_PQL : GLMMConst_800::LINEAR_MQL);
    const std::vector<int> vars = {kX};
    EXPECT_GT(s.AddCovariate(kX), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {kX})));
    GLMMRandomSpec block;
    // An effect without variables is the intercept; together with the subject variable it gives
    // one random intercept for each subject, hence one gamma per super-subject.
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(kSubject);
    EXPECT_TRUE(s.AddRandomSpec(block));
    return s;
}

// A design over the records with beta and gamma that the adapter reads through its pointers.
struct Fit {
    // The adapter keeps the addresses of beta and gamma, which is why tests can assign them after
    // construction and it sees the new values. It also uses the design in built. These members are
    // declared before the adapter so that they are destroyed after it, and a Fit has to stay where
    // it was constructed.
    BuiltDesign built;
    std::vector<double> beta;
    std::vector<double> gamma;
    std::unique_ptr<GLMMYWAdapter> adapter;
    std::vector<int> indices;
    std::vector<double> values;
    std::vector<int> ssValues;

    Fit(const ModelSpec& m, const std::vector<std::vector<double>>& records) {
        aktest::VectorRecordSource rows(records);
        Build(built, MakeSettings(m), rows, {{kSubject, 3}});
        EXPECT_TRUE(built.status.IsOK());
        adapter = std::make_unique<GLMMYWAdapter>(built.settings, *built.design, beta, gamma, built.warnings, false);
    }
    // gamma from per-subject-code values: perSubject[code * q + k] goes to the super-subject's slot k.
    void SetGamma(const std::vector<double>& perSubject) {
        // Super-subject numbers need not follow the subject codes, so each value is placed through
        // the factor tables. With q = 1 and {0.2, 50, -0.7}, the -0.7 of code 2 goes to gamma[s],
        // where s is the number the tables give code 2. The input length must be a multiple of q.
        // A failed ASSERT leaves this method only; the calling test goes on.
        const int q = built.design->GetNRandParamsInSS();
        gamma.assign(perSubject.size(), 0.0);
        for (int code = 0; code * q < static_cast<int>(perSubject.size()); ++code) {
            const int s = built.design->GetFactorTables()->GetSSIndex({code});
            ASSERT_GE(s, 0);
            for (int k = 0; k < q; ++k) gamma[static_cast<std::size_t>(s * q + k)] = perSubject[code * q + k];
        }
    }
    // The record's X | Z | response row with random columns numbered within its super-subject.
    void Expand(const std::vector<double>& record, int category) {
        // Overwrites indices, values and ssValues, so the row of one record or category has to be
        // used before the next call. Single responses pass category -1; multinomial targets pass
        // the number of the equation.
        ASSERT_TRUE(built.design->ExpandRowXZNu(record.data(), indices, values, false, false, true, category));
        ssValues.assign(1, static_cast<int>(record[kSubject]));
    }
    AkStatus NuW(const std::vector<double>& record, double& nu, double& w) {
        // Expands and computes in one step for single responses. Tests that need to damage a row,
        // or to pass another super-subject, call Expand and ComputeNuW themselves.
        Expand(record, -1);
        return adapter->ComputeNuW(indices, values, ssValues, record.data(), nu, w);
    }
};

std::vector<double> Record(double yCont, double yCount, double yBin, double yCat, double x, double subject,
                           double offset, double weight, double trials) {
    // The order must be that of the enumeration Var, because settings and tests address the fields
    // by those numbers.
    return {yCont, yCount, yBin, yCat, x, subject, offset, weight, trials};
}

// Three subjects, so that the factor tables know every super-subject.
std::vector<std::vector<double>> SmallRecords() {
    // The subject codes are 0, 1 and 2, and the categorical target also takes the values 0, 1 and
    // 2, so the same records serve the models with three categories.
    return {Record(1.5, 1, 1, 0, 0.5, 0, 0, 1, 1), Record(2, 0, 0, 1, -1, 1, 0, 1, 2),
            Record(0.5, 3, 1, 2, 2, 2, 0, 1, 4)};
}

// ---- starting values, rejections and the linear predictor, computed by hand

TEST(GLMMYWAdapter, StartingValuesAndRejectionsAtTheFirstIteration) {
    // IncrementJ is not called and beta and gamma stay empty, so the results can come only from
    // the response itself. That is what the first iteration has to do, as no estimates exist yet.
    struct Case {
        const char* name;
        AkConst::DistType dist;
        AkConst::LinkType link;
        int target;
        double y;
        long code;    // 0: OK
        double nu, w; // when OK
    };
    const double ln3 = std::log(3.0);
    // The codes also fix the order of the checks. For a Poisson response of 0 the variance is 0
    // under both links, yet the log link reports a link rejection and the identity link a variance
    // rejection: the link is examined first, and the variance decides only if the link accepts the
    // value.
    const Case cases[] = {
        // mu = 1.5/2 = 0.75; g' = 1/0.1875; w = 1/(V g'^2) = 0.1875.
        {"binomial logit y = 1", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kYBin, 1, 0, ln3 + 4.0 / 3.0, 0.1875},
        // mu = 0.25: nu = -ln 3 + (0 - 0.25)/0.1875.
        {"binomial logit y = 0", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kYBin, 0, 0, -ln3 - 4.0 / 3.0,
         0.1875},
        {"normal log y = 0", AkConst::DIST_NORMAL, AkConst::LINK_LOG, kYCont, 0, kLinkRejected, 0, 0},
        // mu = y = 2: nu = ln 2, w = 1/(1 * 1/4) = 4.
        {"normal log y = 2", AkConst::DIST_NORMAL, AkConst::LINK_LOG, kYCont, 2, 0, std::log(2.0), 4.0},
        {"poisson identity y = 0", AkConst::DIST_POISSON, AkConst::LINK_IDENTITY, kYCount, 0, kVarianceRejected, 0,
         0},
        {"poisson log y = 0", AkConst::DIST_POISSON, AkConst::LINK_LOG, kYCount, 0, kLinkRejected, 0, 0},
        // mu = 3: nu = ln 3, w = 1/(3 / 9) = 3.
        {"poisson log y = 3", AkConst::DIST_POISSON, AkConst::LINK_LOG, kYCount, 3, 0, ln3, 3.0},
        {"gamma identity y = 0", AkConst::DIST_GAMMA, AkConst::LINK_IDENTITY, kYCont, 0, kVarianceRejected, 0, 0},
        {"inverse Gaussian identity y = 0", AkConst::DIST_INVERSE_GAUSSIAN, AkConst::LINK_IDENTITY, kYCont, 0,
         kVarianceRejected, 0, 0},
        {"negative binomial identity y = 0", AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_IDENTITY, kYCount, 0,
         kVarianceRejected, 0, 0},
        // Tweedie is not among the families whose variance rejects a record: V(0) = 0 is a link failure.
        {"tweedie identity y = 0", AkConst::DIST_TWEEDIE, AkConst::LINK_IDENTITY, kYCont, 0, kLinkRejected, 0, 0},
        {"tweedie log y = 0", AkConst::DIST_TWEEDIE, AkConst::LINK_LOG, kYCont, 0, kLinkRejected, 0, 0},
        // Gamma identity y = 2: w = 1/4.
        {"gamma identity y = 2", AkConst::DIST_GAMMA, AkConst::LINK_IDENTITY, kYCont, 2, 0, 2.0, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelSpec m;
        m.dist = c.dist;
        m.link = c.link;
        m.target = c.target;
        m.distParam = c.dist == AkConst::DIST_TWEEDIE ? 1.5 : 1.0;
        m.offsetVar = false;
        m.weightVar = false;
        Fit fit(m, SmallRecords());
        EXPECT_TRUE(fit.adapter->GetStatus().IsOK());
        // The same response is written to the continuous, count and binary fields, so whichever
        // field the case names as target holds c.y.
        std::vector<double> record = Record(c.y, c.y, c.y, 0, 0.5, 0, 0, 1, 1);
        double nu = -99, w = -99;
        const AkStatus st = fit.NuW(record, nu, w);
        if (c.code == 0) {
            ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
            EXPECT_NEAR(nu, c.nu, 1e-14);
            EXPECT_NEAR(w, c.w, 1e-14);
        } else {
            // A rejected record is a warning and not an error, unlike the refused trials in the
            // next test, so a caller has to treat the two differently.
            EXPECT_TRUE(st.IsWarning());
            EXPECT_EQ(st.GetErrorCode(), c.code);
        }
    }
}

TEST(GLMMYWAdapter, BinomialFormsScaleTheResponseAndTheWeightByTheTrials) {
    // y = 3 events, weight 2, offset 0.5.
    struct Case {
        int form;
        double trials; // field (form 2) or constant (form 3)
    };
    // Traced for 3 events in 4 trials: mu = 3.5/5 = 0.7 and the link derivative is 1/0.21, so nu =
    // ln(0.7/0.3) + (0.75 - 0.7)/0.21 - 0.5 and w = 2 * 4 * 0.21 = 1.68. Forms 2 and 3 must agree
    // on it.
    for (const Case& c : {Case{2, 4.0}, Case{3, 4.0}, Case{2, 1.0}}) {
        SCOPED_TRACE(c.form);
        ModelSpec m;
        m.dist = AkConst::DIST_BINOMIAL;
        m.link = AkConst::LINK_LOGIT;
        m.form = c.form;
        m.constTrials = c.trials;
        Fit fit(m, SmallRecords());
        // With a single trial there can be at most one event, so that case uses 1 and gives mu =
        // 1.5/2 = 0.75, the same as a binary response of 1.
        const double events = c.trials == 1.0 ? 1.0 : 3.0;
        // For form 3 the trials field holds 9, which must be ignored: using it instead of the
        // constant 4 would change both nu and w.
        const std::vector<double> record = Record(0, events, 0, 0, 0.5, 0, 0.5, 2, c.form == 2 ? c.trials : 9);
        double nu = 0, w = 0;
        ASSERT_TRUE(fit.NuW(record, nu, w).IsOK());
        const double mu = (events + 0.5) / (c.trials + 1.0);
        const double gp = 1.0 / (mu * (1.0 - mu));
        EXPECT_NEAR(nu, std::log(mu / (1 - mu)) + (events / c.trials - mu) * gp - 0.5, 1e-14);
        EXPECT_NEAR(w, 2.0 * c.trials / (mu * (1 - mu) * gp * gp), 1e-14);
    }
    // Trials of 0 or missing in the field are refused.
    ModelSpec m;
    m.dist = AkConst::DIST_BINOMIAL;
    m.link = AkConst::LINK_LOGIT;
    m.form = 2;
    Fit fit(m, SmallRecords());
    // The same adapter is asked three times, so each call must judge its own record. These are
    // errors and not rejections, as no proportion can be formed from such trials.
    for (double trials : {0.0, -1.0, AkCommon_820::AkMV::Missing()}) {
        double nu = 0, w = 0;
        const std::vector<double> record = Record(0, 0, 0, 0, 0.5, 0, 0, 1, trials);
        const AkStatus st = fit.NuW(record, nu, w);
        EXPECT_TRUE(st.IsError()) << trials;
        EXPECT_EQ(st.GetErrorCode(), kBadRequest) << trials;
    }
}

TEST(GLMMYWAdapter, LinearPredictorAddsTheOffsetAndTheRandomEffectsOnlyWithPQL) {
    // Poisson log: eta = 0.3 - 0.4 x + gamma(subject); mu = exp(eta + o).
    for (bool pql : {true, false}) {
        SCOPED_TRACE(pql);
        ModelSpec m;
        m.pql = pql;
        Fit fit(m, SmallRecords());
        fit.beta = {0.3, -0.4};
        // Huge random effects: with MQL they must not matter.
        fit.SetGamma({0.2, 50.0, -0.7});
        // Leaves the first iteration: from here on the predictor comes from beta and gamma and no
        // longer from the response.
        fit.adapter->IncrementJ();
        const std::vector<double> record = Record(0, 2, 0, 0, 0.5, 2, std::log(2.0), 1.5, 1);
        double nu = 0, w = 0;
        ASSERT_TRUE(fit.NuW(record, nu, w).IsOK());
        // With PQL eta = 0.1 - 0.7 = -0.6 and mu = 2 exp(-0.6), about 1.098; with MQL eta = 0.1
        // and mu is about 2.21. The offset ln 2 goes into mu but is taken off nu again, so the
        // pseudo-response is on the scale of eta without the offset. PQL thus gives nu of about
        // 0.222 and w of about 1.646.
        const double eta = 0.3 - 0.2 + (pql ? -0.7 : 0.0);
        const double mu = 2.0 * std::exp(eta);
        EXPECT_NEAR(nu, std::log(mu) + (2.0 - mu) / mu - std::log(2.0), 1e-13);
        EXPECT_NEAR(w, 1.5 * mu, 1e-13);
    }
}

TEST(GLMMYWAdapter, ConstantOffsetIsUsedWithoutAnOffsetField) {
    ModelSpec m;
    m.offsetVar = false;
    m.weightVar = false;
    // Fit builds its settings from a ModelSpec, which has no constant offset, so this test changes
    // the settings and assembles the adapter by hand. The offset has to be set before Build
    // receives them.
    GLMMSettings s = MakeSettings(m);
    ASSERT_TRUE(s.SetOffsetValue(0.25));
    aktest::VectorRecordSource rows(SmallRecords());
    BuiltDesign b;
    Build(b, s, rows, {{kSubject, 3}});
    std::vector<double> beta = {0.1, 0.0}, gamma = {0, 0, 0};
    GLMMYWAdapter adapter(b.settings, *b.design, beta, gamma, b.warnings, false);
    adapter.IncrementJ();
    std::vector<int> indices;
    std::vector<double> values;
    // The offset field holds 99 but is not declared as an offset variable, so it must not be read.
    // The predictor is 0.1 and the constant adds 0.25, which gives mu = exp(0.35).
    const std::vector<double> record = Record(0, 1, 0, 0, 0.5, 0, 99, 1, 1);
    ASSERT_TRUE(b.design->ExpandRowXZNu(record.data(), indices, values, false, false, true, -1));
    double nu = 0, w = 0;
    ASSERT_TRUE(adapter.ComputeNuW(indices, values, {0}, record.data(), nu, w).IsOK());
    const double mu = std::exp(0.35);
    EXPECT_NEAR(nu, 0.35 + (1.0 - mu) / mu - 0.25, 1e-14);
    EXPECT_NEAR(w, mu, 1e-14);
}

TEST(GLMMYWAdapter, LinkAndVarianceFailuresAfterTheFirstIteration) {
    // Poisson identity with eta + o < 0: the inverse link is fine, the variance is not.
    ModelSpec m;
    m.link = AkConst::LINK_IDENTITY;
    Fit fit(m, SmallRecords());
    fit.beta = {-1.0, 0.0};
    fit.SetGamma({0, 0, 0});
    fit.adapter->IncrementJ();
    double nu = 0, w = 0;
    // All three models read this record: the count 1 for the Poisson models, the continuous value
    // 0 for the normal one. The slope is 0 in each, so eta equals the intercept and x does not
    // matter.
    const std::vector<double> record = Record(0, 1, 0, 0, 0.5, 0, 0, 1, 1);
    EXPECT_EQ(fit.NuW(record, nu, w).GetErrorCode(), kVarianceRejected);
    // Normal with the log complement link at eta > 0: mu < 0 is taken by the link, and the
    // derivative is not 0, so the normal record is fine.
    ModelSpec n;
    n.dist = AkConst::DIST_NORMAL;
    n.link = AkConst::LINK_LOG_COMPLEMENT;
    n.target = kYCont;
    n.offsetVar = false;
    n.weightVar = false;
    Fit normal(n, SmallRecords());
    normal.beta = {1.0, 0.0};
    normal.SetGamma({0, 0, 0});
    normal.adapter->IncrementJ();
    ASSERT_TRUE(normal.NuW(record, nu, w).IsOK());
    // mu is about -1.718 and the link derivative is -1/e, so nu = 1 - (e - 1)/e = 1/e, about
    // 0.368. A negative mean is no reason to reject a normal record, whose variance does not
    // depend on it.
    const double mu = 1.0 - std::exp(1.0);
    EXPECT_NEAR(nu, 1.0 + (0.0 - mu) * (-1.0 / (1.0 - mu)), 1e-13);
    // The inverse log link overflows: a link failure.
    ModelSpec l;
    Fit logFit(l, SmallRecords());
    // exp(800) lies beyond the largest double, which is near exp(709.8), so the inverse link gives
    // no finite mean.
    logFit.beta = {800.0, 0.0};
    logFit.SetGamma({0, 0, 0});
    logFit.adapter->IncrementJ();
    EXPECT_EQ(logFit.NuW(record, nu, w).GetErrorCode(), kLinkRejected);
}

TEST(GLMMYWAdapter, InconsistentRowsAndUnknownSuperSubjectsAreErrors) {
    ModelSpec m;
    Fit fit(m, SmallRecords());
    fit.beta = {0.3, -0.4};
    fit.SetGamma({0.2, 0.1, -0.7});
    const std::vector<double> record = Record(0, 2, 0, 0, 0.5, 1, 0, 1, 1);
    fit.Expand(record, -1);
    // Copies of one good row; each case below damages a single thing, so a refusal can be traced
    // to it. The record always belongs to subject 1, and the super-subject comes from the separate
    // argument.
    const std::vector<int> goodIndices = fit.indices;
    const std::vector<double> goodValues = fit.values;
    double nu = 0, w = 0;
    auto code = [&](const std::vector<int>& idx, const std::vector<double>& val, const std::vector<int>& ss) {
        return fit.adapter->ComputeNuW(idx, val, ss, record.data(), nu, w).GetErrorCode();
    };
    // Lengths differ, or nothing past the fixed entries: refused even at the first iteration.
    std::vector<double> shortValues(goodValues.begin(), goodValues.end() - 1);
    EXPECT_EQ(code(goodIndices, shortValues, {1}), kBadRequest);
    // The two entries are the intercept and x, which leaves neither a random column nor a response
    // behind the fixed part.
    EXPECT_EQ(code({goodIndices[0], goodIndices[1]}, {goodValues[0], goodValues[1]}, {1}), kBadRequest);
    EXPECT_EQ(code(goodIndices, goodValues, {1}), 0);

    fit.adapter->IncrementJ();
    EXPECT_EQ(code(goodIndices, goodValues, {1}), 0);
    // A super-subject the factor tables have not seen.
    EXPECT_EQ(code(goodIndices, goodValues, {7}), kBadRequest);
    // A random index outside gamma: gamma too short for super-subject 2, or an index below p.
    fit.gamma.resize(2);
    EXPECT_EQ(code(goodIndices, goodValues, {2}), kBadRequest);
    fit.SetGamma({0.2, 0.1, -0.7});
    std::vector<int> badRandom = goodIndices;
    // Entry 2 is the first one after the two fixed entries, so it is the random intercept. An
    // index below the number of fixed parameters would give a negative position within the
    // super-subject.
    badRandom[2] = -5;
    EXPECT_EQ(code(badRandom, goodValues, {1}), kBadRequest);
    // A fixed index outside beta.
    std::vector<int> badFixed = goodIndices;
    badFixed[1] = 40;
    EXPECT_EQ(code(badFixed, goodValues, {1}), kBadRequest);
    // With MQL the random part is not read at all.
    ModelSpec mql;
    mql.pql = false;
    Fit mqlFit(mql, SmallRecords());
    mqlFit.beta = {0.3, -0.4};
    mqlFit.adapter->IncrementJ();
    // Gamma is still empty here and super-subject 7 is unknown, and either would be an error with
    // PQL. Passing shows that MQL skips the lookup and not merely the addition.
    EXPECT_TRUE(mqlFit.adapter->ComputeNuW(goodIndices, goodValues, {7}, record.data(), nu, w).IsOK());
}

// ---- multinomial targets

ModelSpec Multinomial(AkConst::DistType dist, AkConst::LinkType link, int nCategories) {
    // The weight variable is switched off, but the offset stays on by default, so the expected
    // values in the multinomial tests still subtract an offset.
    ModelSpec m;
    m.dist = dist;
    m.link = link;
    m.target = kYCat;
    m.nCategories = nCategories;
    m.weightVar = false;
    return m;
}

TEST(GLMMYWAdapter, NominalStartingValues) {
    Fit fit(Multinomial(AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LinkType(15), 3), SmallRecords());
    EXPECT_TRUE(fit.adapter->GetStatus().IsOK());
    // The eta of zeros would give each of the three categories 1/3, so the expected 2/3 and 1/6
    // show that the first iteration takes its probabilities from the observed category and ignores
    // eta.
    std::vector<double> eta(2, 0.0), pi(2, -1.0), nu(2, -1.0);
    // y = 0: pi = (2/3, 1/6), pi_ref = 1/6; A^-1 r = diag(1/pi) r + 1 (sum r)/pi_ref = (1.5, 0).
    std::vector<double> record = Record(0, 0, 0, 0, 0.5, 0, 0.25, 1, 1);
    ASSERT_TRUE(fit.adapter->ComputePiNu(record.data(), eta, pi, nu).IsOK());
    EXPECT_NEAR(pi[0], 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(pi[1], 1.0 / 6.0, 1e-15);
    EXPECT_NEAR(nu[0], std::log(4.0) + 1.5 - 0.25, 1e-13);
    EXPECT_NEAR(nu[1], 0.0 + 0.0 - 0.25, 1e-13);
    // y = 2, the reference: pi = (1/6, 1/6), pi_ref = 2/3; A^-1 r = -1 - 0.5 each.
    record[kYCat] = 2;
    ASSERT_TRUE(fit.adapter->ComputePiNu(record.data(), eta, pi, nu).IsOK());
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(pi[i], 1.0 / 6.0, 1e-15);
        EXPECT_NEAR(nu[i], -std::log(4.0) - 1.5 - 0.25, 1e-13);
    }
    // ComputeEta leaves eta as the caller set it at the first iteration, whatever the category.
    fit.Expand(record, 0);
    double e = 7.5;
    EXPECT_TRUE(fit.adapter->ComputeEta(record.data(), fit.indices, fit.values, fit.ssValues, 0, e).IsOK());
    EXPECT_EQ(e, 7.5);
    // Category 9 does not exist in this model. At the first iteration it passes, because nothing
    // is computed; after IncrementJ a category out of range is refused, as the size checks show.
    EXPECT_TRUE(fit.adapter->ComputeEta(record.data(), fit.indices, fit.values, fit.ssValues, 9, e).IsOK());
    EXPECT_EQ(e, 7.5);
}

TEST(GLMMYWAdapter, NominalProbabilitiesDoNotOverflow) {
    Fit fit(Multinomial(AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LinkType(15), 3), SmallRecords());
    fit.adapter->IncrementJ();
    const std::vector<double> record = Record(0, 0, 0, 1, 0.5, 0, 0.5, 1, 1);
    std::vector<double> pi(2), nu(2);
    // c = max(0, eta) keeps every exponential finite; a singular A is inverted generalized.
    for (const std::vector<double>& eta : {std::vector<double>{800.0, 0.0}, std::vector<double>{-800.0, -790.0}}) {
        ASSERT_TRUE(fit.adapter->ComputePiNu(record.data(), eta, pi, nu).IsOK());
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(std::isfinite(pi[i]));
            EXPECT_TRUE(std::isfinite(nu[i]));
        }
    }
    std::vector<double> eta = {800.0, 0.0};
    ASSERT_TRUE(fit.adapter->ComputePiNu(record.data(), eta, pi, nu).IsOK());
    // Exact comparison is possible because exp(-800) underflows to exactly 0, which leaves 1 as
    // the whole sum.
    EXPECT_EQ(pi[0], 1.0);
    EXPECT_EQ(pi[1], 0.0);
    // Moderate eta: pi_i = e^eta_i / (1 + sum e^eta).
    eta = {1.0, -0.5};
    ASSERT_TRUE(fit.adapter->ComputePiNu(record.data(), eta, pi, nu).IsOK());
    const double d = 1.0 + std::exp(1.0) + std::exp(-0.5);
    EXPECT_NEAR(pi[0], std::exp(1.0) / d, 1e-15);
    EXPECT_NEAR(pi[1], std::exp(-0.5) / d, 1e-15);
}

TEST(GLMMYWAdapter, MultinomialSizeAndCategoryChecks) {
    Fit nominal(Multinomial(AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LinkType(15), 3), SmallRecords());
    const std::vector<double> record = Record(0, 0, 0, 1, 0.5, 0, 0, 1, 1);
    std::vector<double> two(2), three(3);
    // Three categories need vectors of two entries. Each call makes one argument too long, so the
    // size of eta, pi and nu is checked separately.
    EXPECT_EQ(nominal.adapter->ComputePiNu(record.data(), three, two, two).GetErrorCode(), kBadRequest);
    EXPECT_EQ(nominal.adapter->ComputePiNu(record.data(), two, three, two).GetErrorCode(), kBadRequest);
    EXPECT_EQ(nominal.adapter->ComputePiNu(record.data(), two, two, three).GetErrorCode(), kBadRequest);
    nominal.adapter->IncrementJ();
    nominal.Expand(record, 1);
    double e = 0;
    // With three categories the valid equations are 0 and 1. The value 2 is a valid response code,
    // the reference, but has no predictor of its own.
    for (int category : {-1, 2}) {
        EXPECT_EQ(nominal.adapter->ComputeEta(record.data(), nominal.indices, nominal.values, nominal.ssValues,
                                              category, e)
                      .GetErrorCode(),
                  kBadRequest)
            << category;
    }
    std::vector<double> shorter(nominal.values.begin(), nominal.values.end() - 1);
    EXPECT_EQ(nominal.adapter->ComputeEta(record.data(), nominal.indices, shorter, nominal.ssValues, 1, e)
                  .GetErrorCode(),
              kBadRequest);

    // The ordinal form computes nothing for vectors of another size, and says OK.
    Fit ordinal(Multinomial(AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, 3), SmallRecords());
    // Here just d has the wrong size, and the fives show that no output was touched. As the status
    // is still OK, a caller cannot learn of a wrong size from it and has to size the vectors
    // itself.
    std::vector<double> d = {5, 5, 5}, pi = {5, 5}, nu = {5, 5};
    EXPECT_TRUE(ordinal.adapter->ComputeNuPiLambdaDeriv(record.data(), two, d, pi, nu).IsOK());
    EXPECT_EQ(d, (std::vector<double>{5, 5, 5}));
    EXPECT_EQ(pi, (std::vector<double>{5, 5}));
    EXPECT_EQ(nu, (std::vector<double>{5, 5}));
}

TEST(GLMMYWAdapter, OrdinalStartingValuesAndRejections) {
    Fit fit(Multinomial(AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, 3), SmallRecords());
    EXPECT_TRUE(fit.adapter->GetStatus().IsOK());
    // In this test gamma in the notes stands for the cumulative probabilities, not for the random
    // effects: 2/3, then 2/3 + 1/6 = 5/6. The starting values again come from the category, so eta
    // may stay 0.
    std::vector<double> eta(2, 0.0), d(2), pi(2), nu(2);
    // y = 0: pi = (2/3, 1/6), gamma = (2/3, 5/6), d = gamma (1 - gamma) = (2/9, 5/36);
    // nu_i = logit(gamma_i) + (1 - gamma_i) / d_i - o.
    const std::vector<double> record = Record(0, 0, 0, 0, 0.5, 0, 0.5, 1, 1);
    ASSERT_TRUE(fit.adapter->ComputeNuPiLambdaDeriv(record.data(), eta, d, pi, nu).IsOK());
    EXPECT_NEAR(pi[0], 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(pi[1], 1.0 / 6.0, 1e-15);
    EXPECT_NEAR(d[0], 2.0 / 9.0, 1e-15);
    EXPECT_NEAR(d[1], 5.0 / 36.0, 1e-15);
    EXPECT_NEAR(nu[0], std::log(2.0) + 1.5 - 0.5, 1e-13);
    EXPECT_NEAR(nu[1], std::log(5.0) + 1.2 - 0.5, 1e-13);
    // A threshold so large that gamma is 1: the derivative of the link rejects it.
    fit.adapter->IncrementJ();
    // Eta is handed in directly, so beta and gamma can stay empty even after IncrementJ. In double
    // precision the inverse logit of 800 is exactly 1, which makes gamma (1 - gamma) equal to 0, a
    // value the pseudo-response would divide by.
    eta = {0.0, 800.0};
    EXPECT_EQ(fit.adapter->ComputeNuPiLambdaDeriv(record.data(), eta, d, pi, nu).GetErrorCode(), kLinkRejected);
}

TEST(GLMMYWAdapter, AdapterWithoutAUsableLinkIsRefused) {
    // The generalized logit is no link object: an ordinal or single-response model with it has
    // nothing to linearize with.
    ModelSpec m;
    m.link = AkConst::LinkType(15);
    Fit fit(m, SmallRecords());
    // The constructor reports the failure through GetStatus and leaves an object that can still be
    // called. ComputeNuW then repeats the error, so a caller who did not ask for the status still
    // gets no numbers.
    EXPECT_EQ(fit.adapter->GetStatus().GetErrorCode(), kBadRequest);
    double nu = 0, w = 0;
    EXPECT_EQ(fit.NuW(SmallRecords()[0], nu, w).GetErrorCode(), kBadRequest);
}

TEST(GLMMYWAdapter, DisplayLabelsInOrder) {
    ModelSpec m;
    Fit fit(m, SmallRecords());
    fit.beta = {0.5, 0.25};
    const std::string text = displaytest::Captured([&] { fit.adapter->Display(); });
    std::size_t at = 0;
    for (const char* label : {"GLMMYWAdapter display start", "Using Gamma?", "Binomial distribution?", "Index j",
                              "Dependent Index", "Scale Weight Index", "Beta", "0.25", "Gamma",
                              "GLMMYWAdapter display end"}) {
        // Each search starts at the previous hit, which fixes the order of the labels. It also
        // keeps "Gamma" from matching inside the earlier "Using Gamma?". The 0.25 is the second
        // beta, so the values must be printed between the two headings.
        const std::size_t found = text.find(label, at);
        ASSERT_NE(found, std::string::npos) << label << "\n" << text;
        at = found;
    }
}

// ---- the numpy transcription

struct Golden {
    // Records and parameters are converted to numbers when read, while the rows of single and
    // multi stay text, because their columns mix names, codes and values and each test converts
    // what it needs.
    std::vector<std::vector<double>> records;
    std::map<std::string, std::vector<double>> beta, gamma;
    std::vector<std::vector<std::string>> single, multi;
};

double Number(const std::string& s) {
    if (s == "nan") return std::nan("");
    double v = 0.0;
    // The whole field has to be consumed, so a stray character such as a trailing blank fails
    // instead of being cut off. The conversion does not depend on the locale, unlike the stream
    // operators.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << s;
    return v;
}

Golden ReadGolden() {
    Golden g;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/pseudo_response_numpy.csv");
    EXPECT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, ',')) f.push_back(field);
        std::vector<double> numbers;
        // The first field names the kind of row. For records and parameters the numbers begin at
        // field 2; field 1 is the key of a parameter vector and is passed over for a record. Rows
        // of an unknown kind are ignored.
        if (f[0] == "record") {
            for (std::size_t k = 2; k < f.size(); ++k) numbers.push_back(Number(f[k]));
            g.records.push_back(numbers);
        } else if (f[0] == "beta" || f[0] == "gamma") {
            for (std::size_t k = 2; k < f.size(); ++k) numbers.push_back(Number(f[k]));
            (f[0] == "beta" ? g.beta : g.gamma)[f[1]] = numbers;
        } else if (f[0] == "single") {
            g.single.push_back(f);
        } else if (f[0] == "multi") {
            g.multi.push_back(f);
        }
    }
    return g;
}

// Relative to the size of the value, absolute below 1: the formulas are transcribed operation
// for operation, so only rounding of a few steps separates the two.
void ExpectClose(double actual, double expected, const std::string& what) {
    // An expected value of 250 allows a difference of 2.5e-10, while 0.01 still allows 1e-12.
    // Without the floor of 1, values near 0 would demand more than rounding permits.
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(GLMMYWAdapter, SingleResponseFamiliesMatchTheTranscription) {
    const Golden g = ReadGolden();
    ASSERT_EQ(g.records.size(), 8u);
    ASSERT_GT(g.single.size(), 300u);
    long checked = 0, rejected = 0;
    // Eight consecutive rows, one for each record, belong to one model, and the first of them
    // supplies the specification. The position in the block is also the number of the record.
    for (std::size_t start = 0; start < g.single.size(); start += g.records.size()) {
        const std::vector<std::string>& head = g.single[start];
        ModelSpec m;
        m.dist = AkConst::DistType(std::stoi(head[2]));
        m.link = AkConst::LinkType(std::stoi(head[3]));
        m.linkParam = Number(head[4]);
        m.distParam = Number(head[5]);
        m.target = std::stoi(head[6]);
        m.form = std::stoi(head[7]);
        m.pql = head[8] == "1";
        const int j = std::stoi(head[9]);
        const std::string name = head[1] + " pql " + head[8] + " j " + head[9];
        SCOPED_TRACE(name);
        Fit fit(m, g.records);
        fit.beta = g.beta.at("single");
        fit.SetGamma(g.gamma.at("single"));
        // The column j is the number of IncrementJ calls: 0 checks the starting values, anything
        // higher the predictor from beta and gamma.
        for (int k = 0; k < j; ++k) fit.adapter->IncrementJ();
        for (std::size_t i = 0; i < g.records.size(); ++i) {
            const std::vector<std::string>& f = g.single[start + i];
            // Stops the test if the rows are no longer grouped in eights, since a record would
            // otherwise be compared with the results of another model.
            ASSERT_EQ(f[1] + " pql " + f[8] + " j " + f[9], name);
            double nu = 0, w = 0;
            const AkStatus st = fit.NuW(g.records[i], nu, w);
            const long code = std::stol(f[11]);
            const std::string what = name + " row " + f[10];
            // A rejected record has no results to compare, so the severity and the exact code are
            // all that is checked.
            if (code != 0) {
                EXPECT_TRUE(st.IsWarning()) << what;
                EXPECT_EQ(st.GetErrorCode(), code) << what;
                ++rejected;
                continue;
            }
            ASSERT_TRUE(st.IsOK()) << what << " code " << st.GetErrorCode();
            ExpectClose(nu, Number(f[12]), what + " nu");
            ExpectClose(w, Number(f[13]), what + " w");
            ++checked;
        }
    }
    // The floors keep the test from passing emptily, for instance with reference data in which
    // nearly all records are rejected or none are.
    EXPECT_GT(checked, 250);
    EXPECT_GT(rejected, 20);
}

TEST(GLMMYWAdapter, MultinomialTargetsMatchTheTranscription) {
    const Golden g = ReadGolden();
    const std::size_t nEq = 3;
    // Four categories give three equations, so a model takes 8 * 3 = 24 rows, ordered by record
    // and then by equation.
    const std::size_t block = g.records.size() * nEq;
    ASSERT_GT(g.multi.size(), 0u);
    ASSERT_EQ(g.multi.size() % block, 0u);
    for (std::size_t start = 0; start < g.multi.size(); start += block) {
        const std::vector<std::string>& head = g.multi[start];
        const bool nominal = head[2] == "8";
        ModelSpec m = Multinomial(AkConst::DistType(std::stoi(head[2])), AkConst::LinkType(std::stoi(head[3])), 4);
        m.pql = head[4] == "1";
        const int j = std::stoi(head[5]);
        const std::string name = head[1] + " link " + head[3] + " pql " + head[4] + " j " + head[5];
        SCOPED_TRACE(name);
        Fit fit(m, g.records);
        const std::string key = nominal ? "nominal" : "ordinal";
        fit.beta = g.beta.at(key);
        fit.SetGamma(g.gamma.at(key));
        ASSERT_EQ(fit.built.design->GetNFixedParameters(), static_cast<int>(fit.beta.size()));
        for (int k = 0; k < j; ++k) fit.adapter->IncrementJ();
        std::vector<double> eta(nEq), d(nEq), pi(nEq), nu(nEq);
        for (std::size_t i = 0; i < g.records.size(); ++i) {
            const std::vector<double>& record = g.records[i];
            // ComputeEta leaves its output alone at the first iteration, so without this reset the
            // comparison would see whatever the vector held before.
            std::fill(eta.begin(), eta.end(), 0.0);
            for (std::size_t k = 0; k < nEq; ++k) {
                // Each equation needs its own expansion, because Expand overwrites the row of the
                // one before. All three eta must be ready before the call that follows the loop,
                // since each probability depends on all of them.
                fit.Expand(record, static_cast<int>(k));
                ASSERT_TRUE(fit.adapter
                                ->ComputeEta(record.data(), fit.indices, fit.values, fit.ssValues,
                                             static_cast<int>(k), eta[k])
                                .IsOK());
            }
            const AkStatus st = nominal ? fit.adapter->ComputePiNu(record.data(), eta, pi, nu)
                                        : fit.adapter->ComputeNuPiLambdaDeriv(record.data(), eta, d, pi, nu);
            ASSERT_TRUE(st.IsOK()) << name << " row " << i << " code " << st.GetErrorCode();
            for (std::size_t k = 0; k < nEq; ++k) {
                // Record 2 and equation 1, for example, give row start + 7. The next assertion
                // confirms the record number stored in the row.
                const std::vector<std::string>& f = g.multi[start + i * nEq + k];
                const std::string what = name + " row " + f[6] + " k " + f[8];
                ASSERT_EQ(std::stoul(f[6]), i);
                ExpectClose(eta[k], Number(f[9]), what + " eta");
                ExpectClose(pi[k], Number(f[10]), what + " pi");
                ExpectClose(nu[k], Number(f[11]), what + " nu");
                if (!nominal) ExpectClose(d[k], Number(f[12]), what + " d");
            }
        }
    }
}

// ---- allocation

TEST(GLMMYWAdapter, ComputingAllocatesNothingAfterTheFirstRecord) {
    const Golden g = ReadGolden();
    struct Form {
        ModelSpec spec;
        std::string key;
    };
    ModelSpec poisson;
    const Form forms[] = {
        {poisson, "single"},
        {Multinomial(AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LinkType(15), 4), "nominal"},
        {Multinomial(AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_PROBIT, 4), "ordinal"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.key);
        Fit fit(form.spec, g.records);
        fit.beta = g.beta.at(form.key);
        fit.SetGamma(g.gamma.at(form.key));
        // The first iteration takes a shorter path, in which ComputeEta does nothing, so the count
        // is made on the path that uses beta and gamma.
        fit.adapter->IncrementJ();
        std::vector<double> eta(3), d(3), pi(3), nu(3);
        long failures = 0;
        // Failures are counted and not asserted, so that the text of a failed assertion does not
        // allocate while the counter is armed and blur the result.
        auto pass = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const std::vector<double>& record = g.records[i];
                if (form.key == "single") {
                    double n = 0, w = 0;
                    fit.Expand(record, -1);
                    if (!fit.adapter->ComputeNuW(fit.indices, fit.values, fit.ssValues, record.data(), n, w).IsOK())
                        ++failures;
                    continue;
                }
                for (int k = 0; k < 3; ++k) {
                    fit.Expand(record, k);
                    if (!fit.adapter->ComputeEta(record.data(), fit.indices, fit.values, fit.ssValues, k, eta[k])
                             .IsOK())
                        ++failures;
                }
                const AkStatus st = form.key == "nominal"
                                        ? fit.adapter->ComputePiNu(record.data(), eta, pi, nu)
                                        : fit.adapter->ComputeNuPiLambdaDeriv(record.data(), eta, d, pi, nu);
                if (!st.IsOK()) ++failures;
            }
        };
        // The first record lets the row vectors of the fit and the working storage grow to their
        // size. The counter is armed after that, so the remaining seven records must manage with
        // what is there, including the expansion of their rows.
        pass(0, 1);
        AllocationCounting::ArmedCounter counter;
        pass(1, g.records.size());
        // Read before the checks, so allocations made by the test library itself stay out of the
        // number.
        const long allocations = counter.Count();
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(failures, 0);
    }
}

}  // namespace glmmyw_adapter_test
