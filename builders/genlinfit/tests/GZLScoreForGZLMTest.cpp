// Record scoring of built GZLM fits through GZLAlgorithm::Score, checked against R
// (tools/refgen/genlinfit_scoring.R: glm with contr.SAS, predict, residuals, hatvalues,
// rstandard, cooks.distance, rstudent), and the scoring edge cases.

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLScoreForGZLM.h"
#include "genlinfit/GZLScoreStats.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkSymMatrix.h"

#include "GZLFitFixture.h"
#include "GZLEndToEndFits.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gzl_score_for_gzlm_test {


using gzlfit::MakeEffect;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::Record;
using GZLM_NAMESPACE_800::GZLFactory;
using GZLM_NAMESPACE_800::GZLScore;
using GZLM_NAMESPACE_800::GZLScoreStats;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::IGZLAlgorithm;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;
using ReVero_820::AkModelEffect;

// Columns of gzlalg_fixture_r.txt plus the derived flag y01 = events * 2 > trials.
enum Col { kA = 0, kB, kX, kO, kTrials, kEvents, kG, kZ, kNB, kY01 };
constexpr long kAllScalar = 0xFFF;
constexpr long kClassify = GZLScore::kCATPRED | GZLScore::kConf1 | GZLScore::kConf2 | GZLScore::kRawPropensity;


// Fits 0 .. 5 of the reference script.
GZLSettings Settings(int fit) {
    static const std::vector<int> vars = {kA, kB, kX};
    GZLSettings s;
    s.SetInterceptUse(true);
    s.SetTestType(AkConst::TEST_CHI_SQUARE);
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    EXPECT_GT(s.AddFactor(kA, 3), 0);
    EXPECT_GT(s.AddCovariate(kX), 0);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    switch (fit) {
    case 0:
        EXPECT_TRUE(s.SetDependent(kNB));
        EXPECT_TRUE(s.SetOffset(kO));
        s.SetDistType(AkConst::DIST_POISSON);
        s.SetLinkType(AkConst::LINK_LOG);
        break;
    case 1:
        EXPECT_TRUE(s.SetEventsTrials(kEvents, kTrials));
        EXPECT_TRUE(s.SetOffset(kO));
        s.SetDistType(AkConst::DIST_BINOMIAL);
        s.SetLinkType(AkConst::LINK_LOGIT);
        break;
    case 2:
    case 3:
        EXPECT_TRUE(s.SetDependent(kY01));
        EXPECT_TRUE(s.SetDependentRefCateg(0));
        s.SetDistType(AkConst::DIST_BINOMIAL);
        s.SetLinkType(fit == 2 ? AkConst::LINK_LOGIT : AkConst::LINK_PROBIT);
        break;
    case 4:
        EXPECT_TRUE(s.SetDependent(kG));
        s.SetDistType(AkConst::DIST_GAMMA);
        s.SetLinkType(AkConst::LINK_LOG);
        s.SetScaleType(GZLConst_800::SCALE_MLE);
        break;
    default:
        EXPECT_TRUE(s.SetDependent(kZ));
        EXPECT_GT(s.AddFactor(kB, 2), 0);
        s.SetDistType(AkConst::DIST_NORMAL);
        s.SetLinkType(AkConst::LINK_IDENTITY);
        s.SetScaleType(GZLConst_800::SCALE_DEVIANCE);
        break;
    }
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 2, {kA})));
    if (fit == 5) {
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 2, {kB})));
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 2, {}, kX)));
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 2, {kA, kB})));
    } else {
        EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 2, {}, kX)));
    }
    return s;
}

std::vector<std::vector<double>> FixtureRows() {
    std::vector<std::vector<double>> rows = ReadGoldenTable("gzlalg_fixture_r.txt").rows;
    for (std::vector<double>& r : rows)
        r.push_back(r[kEvents] * 2 > r[kTrials] ? 1.0 : 0.0);
    return rows;
}

Record ToRecord(const std::vector<double>& v) {
    Record r(static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i)
        r[static_cast<int>(i)] = v[i];
    return r;
}

struct Fit {
    explicit Fit(int fit, bool transform = false) : settings(Settings(fit)), rows(FixtureRows()), src(rows) {
        settings.SetTransformEffects(transform);
        EXPECT_TRUE(settings.IsValid()) << fit;
        algorithm.reset(GZLFactory().CreateAlgorithm(settings, false));
        if (algorithm)
            status = algorithm->BuildModel(src);
    }
    GZLSettings settings;
    std::vector<std::vector<double>> rows;
    aktest::VectorRecordSource src;
    std::unique_ptr<IGZLAlgorithm> algorithm;
    AkStatus status;
};

void ExpectClose(double actual, double expected, double tol, const std::string& what) {
    if (std::isnan(expected)) {
        SUCCEED();
        return;
    }
    ASSERT_FALSE(AkMV::IsMissing(actual)) << what;
    EXPECT_NEAR(actual, expected, tol * std::max(1.0, std::fabs(expected))) << what;
}

// Every output of every training record, scored one at a time, equals R to 1e-7 (the fits
// converge to 1e-12 in their estimates; the diagnostics are a few operations on them).
// Fit 6 is fit 5 estimated on centred and scaled effects with a centred response: the
// predictions get the response mean back, the residuals and leverages are unchanged.
TEST(GZLScoreForGZLMTest, ScalarFitsMatchR) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlscore_r.txt");
    ASSERT_EQ(ref.rows.size(), 360u);
    for (int variant = 0; variant < 7; ++variant) {
        const int fit = std::min(variant, 5);
        SCOPED_TRACE("fit " + std::to_string(variant));
        Fit f(fit, variant == 6);
        ASSERT_NE(f.algorithm, nullptr);
        ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
        GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
        const long types = kAllScalar;
        for (std::size_t r = 0; r < ref.rows.size(); ++r) {
            if (static_cast<int>(ref.Get(r, "fit")) != fit)
                continue;
            const auto row = static_cast<std::size_t>(ref.Get(r, "row"));
            const Record record = ToRecord(f.rows[row]);
            const AkStatus s = f.algorithm->Score(record, stats, &types);
            ASSERT_TRUE(s.IsOK()) << s.GetErrorCode();
            const std::string at = " row " + std::to_string(row);
            ExpectClose(stats.GetXBPRED(), ref.Get(r, "xb"), 1e-7, "XBPRED" + at);
            ExpectClose(stats.GetXBSTDERROR(), ref.Get(r, "se"), 1e-7, "XBSTDERROR" + at);
            ExpectClose(stats.GetMEANPRED(), ref.Get(r, "mean"), 1e-7, "MEANPRED" + at);
            ExpectClose(stats.GetCIMEANPRED().first, ref.Get(r, "lower"), 1e-7, "CIMEANPRED lower" + at);
            ExpectClose(stats.GetCIMEANPRED().second, ref.Get(r, "upper"), 1e-7, "CIMEANPRED upper" + at);
            ExpectClose(stats.GetRESID(), ref.Get(r, "resid"), 1e-7, "RESID" + at);
            ExpectClose(stats.GetPEARSONRESID(), ref.Get(r, "pearson"), 1e-7, "PEARSONRESID" + at);
            ExpectClose(stats.GetDEVIANCERESID(), ref.Get(r, "deviance"), 1e-7, "DEVIANCERESID" + at);
            ExpectClose(stats.GetLEVERAGE(), ref.Get(r, "leverage"), 1e-7, "LEVERAGE" + at);
            ExpectClose(stats.GetSTDPEARSONRESID(), ref.Get(r, "stdpearson"), 1e-7, "STDPEARSONRESID" + at);
            ExpectClose(stats.GetSTDDEVIANCERESID(), ref.Get(r, "stddeviance"), 1e-7, "STDDEVIANCERESID" + at);
            ExpectClose(stats.GetLIKELIHOODRESID(), ref.Get(r, "likelihood"), 1e-7, "LIKELIHOODRESID" + at);
            ExpectClose(stats.GetCOOK(), ref.Get(r, "cook"), 1e-7, "COOK" + at);
        }
    }
}

// The flag target's classification outputs follow its mean: CATPRED the event category from a
// mean of 0.5 up, Conf1 the larger of mu and 1 - mu, Conf2 |1 - 2 mu|, the raw propensity mu
// (true index unset counts category 1 as true).
TEST(GZLScoreForGZLMTest, FlagTargetClassification) {
    Fit f(2);
    ASSERT_FALSE(f.status.IsError());
    GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
    const long types = kClassify | GZLScore::kMEANPRED;
    for (std::size_t row = 0; row < 10; ++row) {
        ASSERT_TRUE(f.algorithm->Score(ToRecord(f.rows[row]), stats, &types).IsOK());
        const double mu = stats.GetMEANPRED();
        EXPECT_EQ(stats.GetCATPRED(), mu >= 0.5 ? 1.0 : 0.0);
        EXPECT_DOUBLE_EQ(stats.GetConf1(), mu >= 0.5 ? mu : 1.0 - mu);
        EXPECT_DOUBLE_EQ(stats.GetConf2(), std::fabs(1.0 - 2.0 * mu));
        EXPECT_DOUBLE_EQ(stats.GetRawPropensity(), mu);
    }
}

// Records the scorer refuses, and the answers before a build and for a mask of 0.
TEST(GZLScoreForGZLMTest, RecordEdgeCases) {
    Fit f(0);
    ASSERT_FALSE(f.status.IsError());
    GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
    const long types = kAllScalar;
    std::vector<double> base = f.rows[0];
    struct Case {
        const char* what;
        double a;
        int size;
        long code;
    };
    const double huge = 1e300;
    const Case cases[] = {
        {"factor 2.4 reads category 2", 2.4, 10, 0},
        {"factor 2.6 is beyond the last category", 2.6, 10, GZLStatus::kCaseWithUnusedCategory},
        {"missing factor", AkMV::Missing(), 10, GZLStatus::kCaseWithUnusedCategory},
        {"huge factor", huge, 10, GZLStatus::kCaseWithUnusedCategory},
        {"NaN factor", std::nan(""), 10, GZLStatus::kCaseWithUnusedCategory},
        {"negative factor", -0.7, 10, GZLStatus::kCaseWithUnusedCategory},
        {"record without the factor", 0.0, 0, GZLStatus::kCaseWithUnusedCategory},
        {"record without the covariate", 0.0, 1, GZLStatus::kInvalidRecords},
    };
    double xb2 = AkMV::Missing();
    {
        std::vector<double> v = base;
        v[kA] = 2.0;
        ASSERT_TRUE(f.algorithm->Score(ToRecord(v), stats, &types).IsOK());
        xb2 = stats.GetXBPRED();
    }
    for (const Case& c : cases) {
        std::vector<double> v = base;
        v[kA] = c.a;
        v.resize(static_cast<std::size_t>(c.size));
        const AkStatus s = f.algorithm->Score(ToRecord(v), stats, &types);
        if (c.code == 0) {
            EXPECT_TRUE(s.IsOK()) << c.what;
            EXPECT_EQ(stats.GetXBPRED(), xb2) << c.what;
        } else {
            EXPECT_TRUE(s.IsError()) << c.what;
            EXPECT_EQ(s.GetErrorCode(), c.code) << c.what;
            EXPECT_TRUE(AkMV::IsMissing(stats.GetXBPRED())) << c.what;
        }
    }
    // A mask of 0 is not a valid request.
    const long none = 0;
    EXPECT_EQ(f.algorithm->Score(ToRecord(base), stats, &none).GetErrorCode(), GZLStatus::kInvalidScoreType);
}

// Ordinal (cumulative logit) and nominal (reference 2, the last) fits of ord ~ a + x and
// nom ~ a + x: the category probabilities equal MASS::polr's and nnet::multinom's to 1e-6 (the
// packages stop at a relative change of 1e-14 in the log-likelihood, about 1e-7 in the
// estimates); CATPRED names the most probable category and Conf1 is its probability.
TEST(GZLScoreForGZLMTest, MultinomialProbabilitiesMatchR) {
    const GZLGoldenTable fix = ReadGoldenTable("gzlalg_multinomial_fixture_r.txt");
    const GZLGoldenTable ref = ReadGoldenTable("gzlscore_multinomial_r.txt");
    ASSERT_EQ(ref.rows.size(), 200u);
    for (int fit = 0; fit < 2; ++fit) {
        SCOPED_TRACE("fit " + std::to_string(fit));
        const bool ordinal = fit == 0;
        const int k = ordinal ? 4 : 3;
        GZLSettings s;
        gzle2e::AddMultinomialModel(s, ordinal);
        s.SetTestType(AkConst::TEST_CHI_SQUARE);
        s.SetInterceptUse(true);
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-12));
        ASSERT_TRUE(s.IsValid());
        aktest::VectorRecordSource src(fix.rows);
        std::unique_ptr<IGZLAlgorithm> alg(GZLFactory().CreateAlgorithm(s, false));
        ASSERT_NE(alg, nullptr);
        ASSERT_FALSE(alg->BuildModel(src).IsError());
        GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
        const long types = 0xF | GZLScore::kCATPRED | GZLScore::kConf1 | GZLScore::kConf2;
        for (std::size_t r = 0; r < ref.rows.size(); ++r) {
            if (static_cast<int>(ref.Get(r, "fit")) != fit)
                continue;
            const auto row = static_cast<std::size_t>(ref.Get(r, "row"));
            ASSERT_TRUE(alg->Score(ToRecord(fix.rows[row]), stats, &types).IsOK()) << row;
            std::vector<double> expected;
            for (int j = 0; j < k; ++j)
                expected.push_back(ref.Get(r, "p" + std::to_string(j)));
            const std::vector<double>& means = stats.GetMEANPREDMULTINOMIAL();
            ASSERT_EQ(means.size(), static_cast<std::size_t>(ordinal ? k - 1 : k)) << row;
            ASSERT_EQ(stats.GetCIMEANPREDNOMINAL().size(), means.size()) << row;
            double cumulative = 0.0;
            for (std::size_t j = 0; j < means.size(); ++j) {
                cumulative += expected[j];
                EXPECT_NEAR(means[j], ordinal ? cumulative : expected[j], 1e-6) << row << " category " << j;
                const auto& ci = stats.GetCIMEANPREDNOMINAL()[j];
                EXPECT_LE(ci.first, means[j]) << row;
                EXPECT_GE(ci.second, means[j]) << row;
            }
            const auto best = std::max_element(expected.begin(), expected.end());
            EXPECT_EQ(stats.GetCATPRED(), static_cast<double>(best - expected.begin())) << row;
            EXPECT_NEAR(stats.GetConf1(), *best, 1e-6) << row;
        }
    }
}

// A flag target fitted on balanced data has the mean 0.5 exactly: it predicts the category that
// is not the reference, with Conf1 0.5 and Conf2 0. With reference -1 the reference is the last
// category (1), so category 0 is predicted.
TEST(GZLScoreForGZLMTest, FlagMeanOneHalf) {
    for (int reference : {0, 1, -1}) {
        SCOPED_TRACE("reference " + std::to_string(reference));
        GZLSettings s;
        ASSERT_TRUE(s.SetDependent(0));
        ASSERT_TRUE(s.SetDependentRefCateg(reference));
        s.SetDistType(AkConst::DIST_BINOMIAL);
        s.SetLinkType(AkConst::LINK_LOGIT);
        s.SetScaleType(GZLConst_800::SCALE_FIXED);
        s.SetTestType(AkConst::TEST_CHI_SQUARE);
        s.SetInterceptUse(true);
        ASSERT_TRUE(s.IsValid());
        aktest::VectorRecordSource src(std::vector<std::vector<double>>{{0}, {1}, {1}, {0}, {0}, {1}});
        std::unique_ptr<IGZLAlgorithm> alg(GZLFactory().CreateAlgorithm(s, false));
        ASSERT_FALSE(alg->BuildModel(src).IsError());
        GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
        const long types = kClassify | GZLScore::kMEANPRED;
        ASSERT_TRUE(alg->Score(ToRecord({1.0}), stats, &types).IsOK());
        ASSERT_EQ(stats.GetMEANPRED(), 0.5);
        EXPECT_EQ(stats.GetCATPRED(), reference == 0 ? 1.0 : 0.0);
        EXPECT_EQ(stats.GetConf1(), 0.5);
        EXPECT_EQ(stats.GetConf2(), 0.0);
    }
}

// Normal identity y ~ a with one record in category 2: that record's leverage is 1 up to
// rounding. A record
// whose response equals its fitted mean (up to the fit's rounding) has Pearson residual,
// STDPEARSONRESID and COOK near 0; another record of its category checks the scale.
TEST(GZLScoreForGZLMTest, LeverageOneAndZeroResidual) {
    static const std::vector<int> vars = {0};
    GZLSettings s;
    ASSERT_TRUE(s.SetDependent(1));
    ASSERT_GT(s.AddFactor(0, 3), 0);
    s.SetDistType(AkConst::DIST_NORMAL);
    s.SetLinkType(AkConst::LINK_IDENTITY);
    s.SetScaleType(GZLConst_800::SCALE_DEVIANCE);
    s.SetTestType(AkConst::TEST_CHI_SQUARE);
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.AddModelEffect(MakeEffect(vars, 1, {0})));
    ASSERT_TRUE(s.IsValid());
    aktest::VectorRecordSource src(std::vector<std::vector<double>>{{0, 1}, {0, 3}, {1, 2}, {1, 5}, {2, 4}});
    std::unique_ptr<IGZLAlgorithm> alg(GZLFactory().CreateAlgorithm(s, false));
    ASSERT_FALSE(alg->BuildModel(src).IsError());
    GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
    const long types = kAllScalar;
    ASSERT_TRUE(alg->Score(ToRecord({2, 4}), stats, &types).IsOK());
    EXPECT_NEAR(stats.GetLEVERAGE(), 1.0, 1e-12);
    // Category 0: mean 2, leverage 1/2, scale 13 / 4 (deviance 2 + 4.5 + 0 over 5 - 3).
    ASSERT_TRUE(alg->Score(ToRecord({0, 2}), stats, &types).IsOK());
    EXPECT_NEAR(stats.GetLEVERAGE(), 0.5, 1e-12);
    EXPECT_NEAR(stats.GetPEARSONRESID(), 0.0, 1e-12);
    EXPECT_NEAR(stats.GetSTDPEARSONRESID(), 0.0, 1e-12);
    EXPECT_NEAR(stats.GetCOOK(), 0.0, 1e-12);
    ASSERT_TRUE(alg->Score(ToRecord({0, 3}), stats, &types).IsOK());
    EXPECT_NEAR(stats.GetSTDPEARSONRESID(), 1.0 / std::sqrt(0.5 * 3.25), 1e-12);
    EXPECT_NEAR(stats.GetCOOK(), 1.0 / (0.5 * 3.25) * 0.5 / 0.5 / 3.0, 1e-12);
}

// Poisson log: a covariate value that puts eta at 700 with a confidence half-width beyond 9
// overflows the upper end only; the interval keeps its lower end and the upper is missing.
TEST(GZLScoreForGZLMTest, LogLinkOverflowOfUpperBound) {
    Fit f(0);
    ASSERT_FALSE(f.status.IsError());
    GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
    const long types = GZLScore::kXBPRED | GZLScore::kXBSTDERROR | GZLScore::kCIMEANPRED;
    std::vector<double> v = f.rows[0];
    v[kO] = 0.0;
    v[kX] = 0.0;
    ASSERT_TRUE(f.algorithm->Score(ToRecord(v), stats, &types).IsOK());
    const double eta0 = stats.GetXBPRED();
    v[kX] = 1.0;
    ASSERT_TRUE(f.algorithm->Score(ToRecord(v), stats, &types).IsOK());
    const double slope = stats.GetXBPRED() - eta0;
    ASSERT_NE(slope, 0.0);
    v[kX] = (700.0 - eta0) / slope;
    ASSERT_TRUE(f.algorithm->Score(ToRecord(v), stats, &types).IsOK());
    ASSERT_NEAR(stats.GetXBPRED(), 700.0, 1e-6);
    ASSERT_GT(1.959963984540054 * stats.GetXBSTDERROR(), 9.0);
    const double lower = std::exp(stats.GetXBPRED() - 1.959963984540054 * stats.GetXBSTDERROR());
    EXPECT_NEAR(stats.GetCIMEANPRED().first, lower, 1e-9 * lower);
    EXPECT_TRUE(AkMV::IsMissing(stats.GetCIMEANPRED().second));
}

// A scorer over a design matrix with chosen estimates and inverse Hessian: a normal identity
// model y ~ a (intercept and three indicator columns) with H = I / 2, so that the row of a
// category has x'Hx = 1 and leverage exactly 1; its standardized residuals, likelihood residual
// and Cook's distance are missing. A response equal to the mean gives residuals exactly 0.
TEST(GZLScoreForGZLMTest, LeverageExactlyOne) {
    static const std::vector<int> vars = {0};
    GZLSettings s;
    ASSERT_TRUE(s.SetDependent(1));
    ASSERT_GT(s.AddFactor(0, 3), 0);
    s.SetDistType(AkConst::DIST_NORMAL);
    s.SetLinkType(AkConst::LINK_IDENTITY);
    s.SetTestType(AkConst::TEST_CHI_SQUARE);
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.AddModelEffect(MakeEffect(vars, 1, {0})));
    aktest::VectorRecordSource src(std::vector<std::vector<double>>{{0, 1}, {1, 3}, {2, 4}});
    GZLM_NAMESPACE_800::GZLDesignMatrix dm(s);
    ASSERT_FALSE(dm.InputData(src).IsError());
    ReVero_820::AkSymMatrix h(4, true);
    for (int i = 0; i < 4; ++i)
        h.SetElem(i, i, 0.5);
    GZLM_NAMESPACE_800::GZLScoreForGZLM scorer(dm);
    scorer.SetEstimatedParameters({2.0, 0.0, 0.0, 0.0});
    scorer.SetSigmaMatrix(&h);
    scorer.SetHessianMatrix(&h);
    scorer.SetNumOfNonRedundants(3);
    scorer.SetScoringTypes(kAllScalar);
    ASSERT_TRUE(scorer.IsValid());
    GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
    ASSERT_TRUE(scorer.GetValues(ToRecord({1, 5}), stats).IsOK());
    EXPECT_EQ(stats.GetLEVERAGE(), 1.0);
    EXPECT_EQ(stats.GetRESID(), 3.0);
    EXPECT_TRUE(AkMV::IsMissing(stats.GetSTDPEARSONRESID()));
    EXPECT_TRUE(AkMV::IsMissing(stats.GetSTDDEVIANCERESID()));
    EXPECT_TRUE(AkMV::IsMissing(stats.GetLIKELIHOODRESID()));
    EXPECT_TRUE(AkMV::IsMissing(stats.GetCOOK()));
    ASSERT_TRUE(scorer.GetValues(ToRecord({1, 2}), stats).IsOK());
    EXPECT_EQ(stats.GetPEARSONRESID(), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(stats.GetSTDPEARSONRESID()));
    // Leverage 1/2 with a smaller H: STDPEARSONRESID and COOK are 0 for a zero residual.
    ReVero_820::AkSymMatrix half(4, true);
    for (int i = 0; i < 4; ++i)
        half.SetElem(i, i, 0.25);
    scorer.SetHessianMatrix(&half);
    ASSERT_TRUE(scorer.IsValid());
    ASSERT_TRUE(scorer.GetValues(ToRecord({1, 2}), stats).IsOK());
    EXPECT_EQ(stats.GetLEVERAGE(), 0.5);
    EXPECT_EQ(stats.GetSTDPEARSONRESID(), 0.0);
    EXPECT_EQ(stats.GetCOOK(), 0.0);
    ASSERT_TRUE(scorer.GetValues(ToRecord({1, 3}), stats).IsOK());
    EXPECT_DOUBLE_EQ(stats.GetSTDPEARSONRESID(), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(stats.GetCOOK(), 2.0 * 0.5 / 0.5 / 3.0);
}

// Ordinal target with three categories and no effects: thresholds chosen so that the category
// probabilities are (0.4, 0.4, 0.2) tie the first two, and the one with the larger training
// count wins (the lower index on equal counts); (0.3, 0.3 + 1e-10, 0.4 - 1e-10) picks 2.
TEST(GZLScoreForGZLMTest, OrdinalTies) {
    struct Case {
        double p0, p1;
        std::vector<double> training;
        double expected;
    };
    const Case cases[] = {
        {0.4, 0.4, {0, 1, 1, 2}, 1.0},
        {0.4, 0.4, {0, 0, 1, 2}, 0.0},
        {0.4, 0.4, {0, 1, 2}, 0.0},
        {0.3, 0.3 + 1e-10, {0, 1, 1, 2}, 2.0},
    };
    for (const Case& c : cases) {
        GZLSettings s;
        ASSERT_TRUE(s.SetDependent(0));
        s.SetDependentSize(3);
        s.SetDistType(AkConst::DIST_ORDINAL_MULTINOMIAL);
        s.SetLinkType(AkConst::LINK_CUM_LOGIT);
        s.SetTestType(AkConst::TEST_CHI_SQUARE);
        s.SetInterceptUse(true);
        aktest::VectorRecordSource src;
        for (double y : c.training)
            src.Add({y});
        GZLM_NAMESPACE_800::GZLDesignMatrix dm(s);
        ASSERT_FALSE(dm.InputData(src).IsError());
        GZLM_NAMESPACE_800::GZLScoreForGZLM scorer(dm);
        const double g0 = c.p0, g1 = c.p0 + c.p1;
        scorer.SetEstimatedParameters({std::log(g0 / (1 - g0)), std::log(g1 / (1 - g1))});
        scorer.SetScoringTypes(GZLScore::kCATPRED | GZLScore::kConf1 | GZLScore::kConf2);
        ASSERT_TRUE(scorer.IsValid());
        GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
        ASSERT_TRUE(scorer.GetValues(ToRecord({0}), stats).IsOK());
        EXPECT_EQ(stats.GetCATPRED(), c.expected) << c.p0 << " " << c.training.size();
        EXPECT_NEAR(stats.GetConf2(), c.expected == 2.0 ? 0.1 : 0.0, 1e-9);
    }
}

TEST(GZLScoreForGZLMTest, ScoreBeforeBuild) {
    GZLSettings s = Settings(0);
    std::unique_ptr<IGZLAlgorithm> a(GZLFactory().CreateAlgorithm(s, false));
    ASSERT_NE(a, nullptr);
    GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
    const long types = 1;
    EXPECT_EQ(a->Score(Record(10), stats, &types).GetErrorCode(), GZLStatus::kModelNotBuilt);
}

// The two families of per-category accessors share their lists; GEE records refuse the
// diagnostics.
TEST(GZLScoreStatsTest, SharedListsAndGEEDiagnostics) {
    GZLScoreStats s(GZLConst_800::MODEL_GZLM);
    EXPECT_TRUE(AkMV::IsMissing(s.GetXBPRED()));
    EXPECT_TRUE(AkMV::IsMissing(s.GetCIMEANPRED().first));
    EXPECT_TRUE(s.GetMEANPREDMULTINOMIAL().empty());
    s.SetMEANPREDNOMINAL({0.2, 0.3, 0.5});
    EXPECT_EQ(s.GetMEANPREDMULTINOMIAL(), (std::vector<double>{0.2, 0.3, 0.5}));
    s.SetCIMEANPREDMULTINOMIAL({{0.1, 0.2}});
    ASSERT_EQ(s.GetCIMEANPREDNOMINAL().size(), 1u);
    EXPECT_TRUE(s.SetLEVERAGE(0.3));
    s.Initialize();
    EXPECT_TRUE(s.GetMEANPREDNOMINAL().empty());
    EXPECT_TRUE(AkMV::IsMissing(s.GetLEVERAGE()));
    GZLScoreStats gee(GZLConst_800::MODEL_GEE);
    EXPECT_FALSE(gee.SetLEVERAGE(0.3));
    EXPECT_TRUE(AkMV::IsMissing(gee.GetLEVERAGE()));
    GZLScoreStats mixed(GZLConst_800::MODEL_GZLMMM);
    EXPECT_TRUE(mixed.SetCOOK(0.3));
    EXPECT_EQ(mixed.GetCOOK(), 0.3);
}


}  // namespace gzl_score_for_gzlm_test
