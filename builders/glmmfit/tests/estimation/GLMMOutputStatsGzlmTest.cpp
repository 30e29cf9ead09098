// The output statistics made from a generalized linear model fit (a model without random
// effects): the scale parameter as the single covariance parameter, the exponentiated bounds of
// odds and rate ratios, the log-likelihood as minus twice the right one, and the marginal-means
// queries that go to the fit. Reference numbers by hand: the normal fit by maximum likelihood is
// ordinary least squares, its scale RSS / n and -2 log L = n (log(2 pi RSS / n) + 1); the fit
// stops at a relative change below 1e-6 of the parameters, so those to 1e-6 relative.

#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/estimation/GLMMRecordValidator.h"
#include "glmmfit/estimation/GLMMScoringDataPass.h"
#include "glmmfit/estimation/GLMMUtils.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "glmmfit/settings/GLMMXMLTags.h"

#include "../design/DesignFixture.h"
#include "ModelBuilderFixture.h"

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace glmm_output_stats_gzlm_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkGLMM_800::GLMMOutputStats;
using AkGLMM_800::GLMMSettings;
using GZLM_NAMESPACE_800::GZLOutputStats;
using ReVero_820::AkRegrParameterStats;

// Fits stop on a relative change in the parameters, so the hand-computed numbers below are
// compared with this tolerance times their own size. Values that are merely handed on from the fit
// are compared exactly instead.
constexpr double kFitTolerance = 1e-6;

// Columns: 0 y (normal), 1 x, 2 a count, 3 a 0/1 outcome, 4 a three-level factor.
enum Col : int { kY = 0, kX, kCount, kBinary, kFactor };

// Fixed formulas instead of random draws, so that each run fits the same 24 records. Row i = 0 has
// x = -2, y = 3 - 3 + 0 = 0, count = floor(exp(-0.2)) = 0, outcome 0 because 0 - 0.8 is not
// positive, and factor level 0. The sine terms keep the target off the exact line, so the residual
// sum of squares and with it the scale stay above zero. The push order must match Col.
std::vector<std::vector<double>> Rows() {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 24; ++i) {
        const double x = 0.25 * i - 2.0;
        const double y = 3.0 + 1.5 * x + std::sin(2.1 * i);
        const double count = std::floor(std::exp(0.4 + 0.3 * x) + 1.7 * std::fabs(std::sin(1.3 * i)));
        const double binary = (std::sin(1.7 * i) + 0.4 * x > 0.0) ? 1.0 : 0.0;
        rows.push_back({y, x, count, binary, static_cast<double>(i % 3)});
    }
    return rows;
}

// target ~ 1 + x + factor without random effects.
GLMMSettings Settings(int target, AkConst::DistType dist, AkConst::LinkType link, GZLConst_800::ScaleMethod scale) {
    const std::vector<int> vars = {kFactor, kX};
    GLMMSettings s;
    s.SetInterceptUse(true);
    // EXPECT and not ASSERT in this helper: a fatal assertion returns without a value, which does
    // not compile in a function that returns settings.
    EXPECT_TRUE(s.SetDependent(target));
    s.SetDistType(dist);
    s.SetLinkType(link);
    s.SetScaleType(scale);
    EXPECT_GT(s.AddFactor(kFactor, 3), 0);
    EXPECT_GT(s.AddCovariate(kX), 0);
    EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 1, {}, {kX})));
    EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 1, {kFactor})));
    return s;
}

// A GZLM fit as the mixed-model algorithm makes it, and the output statistics over it.
struct GzlmOutput {
    // The order of the members matters. They are destroyed in reverse, so stats goes first, before
    // the cancel info, the validator, the algorithm and the settings it was built from.
    GLMMSettings settings;
    aktest::VectorRecordSource source;
    std::unique_ptr<GZLM_NAMESPACE_800::IGZLAlgorithm> algorithm;
    // Filled by the algorithm's GetOutputStats and not deleted here. It stays null if the
    // algorithm hands nothing out.
    GZLOutputStats* gzl = nullptr;
    AkGLMM_800::GLMMRecordValidator validator;
    ReVero_820::AkCancelInfo cancel;
    std::unique_ptr<GLMMOutputStats> stats;

    GzlmOutput(const GLMMSettings& s, const std::vector<std::vector<double>>& rows) : settings(s), source(rows) {
        // Uses the member settings and not the argument s, so the algorithm is given an object
        // that lives as long as this struct does.
        algorithm.reset(GZLM_NAMESPACE_800::GZLFactory().CreateAlgorithm(settings, false));
        const AkStatus built = algorithm->BuildModel(source);
        EXPECT_FALSE(built.IsError()) << built.GetErrorCode();
        EXPECT_FALSE(algorithm->GetOutputStats(gzl).IsError());
        // A constructor cannot use ASSERT, so a fit without output statistics leaves stats null.
        // That is why the tests check o.stats against null before they read it.
        if (gzl != nullptr) stats = std::make_unique<GLMMOutputStats>(settings, *gzl, validator, cancel);
    }
};

// Fits y on x alone, without the factor, so that closed formulas for a straight line give the
// slope, the scale, the likelihood and the grand mean to compare with.
TEST(GLMMOutputStatsGzlm, NormalMaximumLikelihoodScaleIsTheOneCovarianceParameter) {
    const std::vector<std::vector<double>> rows = Rows();
    GLMMSettings s;
    s.SetInterceptUse(true);
    ASSERT_TRUE(s.SetDependent(kY));
    s.SetDistType(AkConst::DIST_NORMAL);
    s.SetLinkType(AkConst::LINK_IDENTITY);
    s.SetScaleType(GZLConst_800::SCALE_MLE);
    ASSERT_GT(s.AddCovariate(kX), 0);
    ASSERT_TRUE(s.AddModelEffect(glmmdesigntest::Effect({kX}, 0, {}, {kX})));
    GzlmOutput o(s, rows);
    ASSERT_NE(o.stats, nullptr);
    const GLMMOutputStats& stats = *o.stats;
    EXPECT_TRUE(stats.GetStatus().IsOK()) << stats.GetStatus().GetErrorCode();

    // Least squares by hand.
    const double n = static_cast<double>(rows.size());
    // The means are accumulated first, because the centred sums in the next loop need them
    // complete.
    double mx = 0.0, my = 0.0;
    for (const auto& r : rows) {
        mx += r[kX] / n;
        my += r[kY] / n;
    }
    double sxy = 0.0, sxx = 0.0;
    for (const auto& r : rows) {
        sxy += (r[kX] - mx) * (r[kY] - my);
        sxx += (r[kX] - mx) * (r[kX] - mx);
    }
    const double slope = sxy / sxx, intercept = my - slope * mx;
    double rss = 0.0;
    for (const auto& r : rows) rss += std::pow(r[kY] - intercept - slope * r[kX], 2);
    // Divided by n and not by n - 2, as maximum likelihood has it. With 24 records the unbiased
    // estimate would be 24 / 22 of this, about 9 percent more, so the tolerance tells the two
    // apart clearly.
    const double scale = rss / n;

    ASSERT_EQ(stats.GetNFixedParameters(), 2);
    EXPECT_NEAR(stats.GetBetaParamEtimates()[1], slope, kFitTolerance * std::fabs(slope));
    // The fit has no covariance parameters of its own, so the scale is put where a mixed model has
    // its residual variance: one theta, counted as residual and not as random.
    ASSERT_EQ(stats.GetThetaParamEtimates().size(), 1u);
    EXPECT_NEAR(stats.GetThetaParamEtimates()[0], scale, kFitTolerance * scale);
    EXPECT_EQ(stats.GetNThetaResidual(), 1);
    EXPECT_EQ(stats.GetNThetaRandom(), 0);

    // The scale row stays after the fixed parameters' rows, marked estimated, and is the theta row.
    const std::vector<AkRegrParameterStats>& beta = stats.GetBetaParamStats();
    // Index 2 is the row after the intercept and the slope. The size check comes first because the
    // lines below index that row directly.
    ASSERT_GT(beta.size(), stats.GetBetaParameters().size());
    EXPECT_FALSE(beta[2].redundant);
    EXPECT_EQ(beta[2].estimate, stats.GetThetaParamEtimates()[0]);
    ASSERT_EQ(stats.GetThetaParamStats().size(), 1u);
    EXPECT_EQ(stats.GetThetaParamStats()[0].estimate, beta[2].estimate);
    EXPECT_EQ(stats.GetThetaParamStats()[0].stdError, beta[2].stdError);
    ASSERT_EQ(stats.GetRedundancyIndicatorsTheta().Size(), 1);
    // The set holds index 0 because the scale was estimated. With a fixed scale the same set is
    // expected to be empty, as the next test checks.
    EXPECT_TRUE(stats.GetRedundancyIndicatorsTheta().IsIn(0));
    ASSERT_EQ(stats.GetThetaParameters().size(), 1u);
    const GLMMCovar_800::GLMMThetaDescriptor& d = stats.GetThetaParameters()[0];
    // The descriptor has to read like that of a plain residual variance: not random, identity
    // type, a block of size 1 with one parameter, and -1 as the pattern index.
    EXPECT_FALSE(d.isRandom);
    EXPECT_EQ(d.covType, GLMMConst_800::COVAR_ID);
    EXPECT_EQ(d.paramType, GLMMConst_800::PARAM_VARIANCE);
    EXPECT_EQ(d.pattern, GLMMXMLTags_800::XML_VAL_VARIANCE);
    EXPECT_EQ(d.patternIndex, -1);
    EXPECT_EQ(d.nParamsInBlock, 1);
    EXPECT_EQ(d.blockSize, 1);

    // -2 log L of the normal fit at the ML scale.
    const double minus2LL = n * (std::log(2.0 * M_PI * scale) + 1.0);
    EXPECT_NEAR(stats.GetLogLikehood(), minus2LL, kFitTolerance * std::fabs(minus2LL));

    // The grand mean of a model with intercept and the covariate at its mean is the mean of y.
    ReVero_820::AkEmmeansStats grand;
    ASSERT_TRUE(stats.GetOverallEmmeans(grand).IsOK());
    // The intercept was computed as my - slope * mx, so the prediction at x = mx is my again,
    // whatever the slope.
    EXPECT_NEAR(grand.mean, my, kFitTolerance * std::fabs(my));

    EXPECT_TRUE(stats.GetGBlocks().empty());
    EXPECT_TRUE(stats.GetGammaParamEtimates().empty());
    EXPECT_TRUE(AkMV::IsMissing(stats.GetTotalRegrWeight()));
    // Without random effects there are no subjects to split the records by, so they count as one.
    // No weight field is set either, so the total frequency weight is the plain record count, 24.
    EXPECT_EQ(stats.GetNSuperSubjects(), 1);
    EXPECT_EQ(stats.GetTotalFreqWeight(), n);
    EXPECT_EQ(stats.GetUnweightedCount(), n);
}

// A scale that is not estimated still gets a theta value, a statistics row and a descriptor. What
// tells it from an estimated one is the residual count of 0 and the empty indicator set.
TEST(GLMMOutputStatsGzlm, FixedScaleIsOneForPoissonAndZeroForNormal) {
    struct Case {
        std::string what;
        int target;
        AkConst::DistType dist;
        AkConst::LinkType link;
        double value;
    };
    const Case cases[] = {{"Poisson", kCount, AkConst::DIST_POISSON, AkConst::LINK_LOG, 1.0},
                          {"normal", kY, AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GzlmOutput o(Settings(c.target, c.dist, c.link, GZLConst_800::SCALE_FIXED), Rows());
        ASSERT_NE(o.stats, nullptr);
        const GLMMOutputStats& stats = *o.stats;
        EXPECT_EQ(stats.GetNThetaResidual(), 0);
        // Compared exactly, since a fixed scale is a set number and not the result of iterations.
        // The vector comparison also checks that there is one element.
        EXPECT_EQ(stats.GetThetaParamEtimates(), std::vector<double>({c.value}));
        ASSERT_EQ(stats.GetThetaParamStats().size(), 1u);
        const AkRegrParameterStats& row = stats.GetThetaParamStats()[0];
        EXPECT_EQ(row.estimate, c.value);
        EXPECT_FALSE(row.redundant);
        // A normal scale fixed at 0 has zeros for its standard error and bounds, not missing
        // values. The Poisson row is checked for its estimate and redundancy flag alone.
        if (c.value == 0.0) {
            EXPECT_EQ(row.stdError, 0.0);
            EXPECT_EQ(row.confLower, 0.0);
            EXPECT_EQ(row.confUpper, 0.0);
        }
        EXPECT_EQ(stats.GetRedundancyIndicatorsTheta().Size(), 0);
        ASSERT_EQ(stats.GetThetaParameters().size(), 1u);
        EXPECT_EQ(stats.GetThetaParameters()[0].pattern, GLMMXMLTags_800::XML_VAL_VARIANCE);
        EXPECT_FALSE(stats.GetThetaParameters()[0].isRandom);
    }
}

// The logit link makes exp(beta) an odds ratio and the log link a rate ratio. The probit and
// identity cases stand beside them as links for which no exponentiated bounds are required.
TEST(GLMMOutputStatsGzlm, OddsAndRateRatiosHaveExponentiatedBounds) {
    struct Case {
        std::string what;
        int target;
        AkConst::DistType dist;
        AkConst::LinkType link;
        bool exponentiated;
    };
    const Case cases[] = {
        {"binomial logit", kBinary, AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, true},
        {"Poisson log", kCount, AkConst::DIST_POISSON, AkConst::LINK_LOG, true},
        {"binomial probit", kBinary, AkConst::DIST_BINOMIAL, AkConst::LINK_PROBIT, false},
        {"normal identity", kY, AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GzlmOutput o(Settings(c.target, c.dist, c.link, GZLConst_800::SCALE_FIXED), Rows());
        ASSERT_NE(o.stats, nullptr);
        const std::vector<AkRegrParameterStats>& rows = o.stats->GetBetaParamStats();
        // The fit's own rows, parallel to those of the output statistics, so index k means the
        // same parameter in both.
        const std::vector<AkRegrParameterStats>& own = *o.gzl->GetParamStats();
        ASSERT_EQ(rows.size(), own.size());
        int withEstimate = 0;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (AkMV::IsMissing(rows[k].estimate)) {
                // A row without an estimate must not gain the expValues flag. It may carry the
                // flag if the fit's own row already does, hence the test of both and not of
                // rows[k] alone.
                EXPECT_FALSE(rows[k].expValues && !own[k].expValues) << k;
                continue;
            }
            ++withEstimate;
            if (!c.exponentiated) continue;
            EXPECT_TRUE(rows[k].expValues) << k;
            // A missing bound is skipped, because the exponent of the missing value would be a
            // meaningless number to compare with.
            if (!AkMV::IsMissing(rows[k].confLower)) {
                EXPECT_DOUBLE_EQ(rows[k].expLower, std::exp(rows[k].confLower)) << k;
            }
            if (!AkMV::IsMissing(rows[k].confUpper)) {
                EXPECT_DOUBLE_EQ(rows[k].expUpper, std::exp(rows[k].confUpper)) << k;
            }
        }
        // Guards against a loop that passes because it skipped the rows: intercept, x and two free
        // levels of the factor are four independent parameters, so at least three estimates must
        // be there.
        EXPECT_GE(withEstimate, 3);
    }
}

// exp(800) is beyond the largest double, which ends near exp(709), so the answer is missing and
// not infinity. exp(-800) is below the smallest one and gives a plain 0. A missing input stays
// missing.
TEST(GLMMOutputStatsGzlm, ExponentOfABoundIsGuarded) {
    struct Case {
        double x;
        double expected;
    };
    const Case cases[] = {{800.0, AkMV::Missing()}, {-800.0, 0.0}, {0.0, 1.0}, {AkMV::Missing(), AkMV::Missing()}};
    for (const Case& c : cases)
        EXPECT_EQ(AkGLMM_800::GLMMUtils::ExponentOrMissing(c.x), c.expected) << c.x;
    EXPECT_DOUBLE_EQ(AkGLMM_800::GLMMUtils::ExponentOrMissing(1.0), std::exp(1.0));
}

// With the scale by maximum likelihood the fit's full log-likelihood is taken. With a deviance or
// Pearson scale it is the one at the fixed scale.
TEST(GLMMOutputStatsGzlm, LogLikelihoodIsMinusTwiceTheScaleMethodsOne) {
    struct Case {
        GZLConst_800::ScaleMethod scale;
        bool scaleFixed;  // the log-likelihood at the fixed scale
    };
    const Case cases[] = {{GZLConst_800::SCALE_MLE, false},
                          {GZLConst_800::SCALE_DEVIANCE, true},
                          {GZLConst_800::SCALE_PEARSON, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        GzlmOutput o(Settings(kY, AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, c.scale), Rows());
        ASSERT_NE(o.stats, nullptr);
        const double own = c.scaleFixed ? o.gzl->GetLogLikehoodScaleFixed() : o.gzl->GetLogLikehood();
        // Has to come before the comparison, since -2 times a missing value would be an
        // ordinary-looking number.
        ASSERT_FALSE(AkMV::IsMissing(own));
        // Exact equality is fair here, because a multiplication by 2 does not round in binary
        // floating point.
        EXPECT_EQ(o.stats->GetLogLikehood(), -2.0 * own);
    }
}

TEST(GLMMOutputStatsGzlm, MarginalMeansQueriesGoToTheFit) {
    GzlmOutput o(Settings(kY, AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, GZLConst_800::SCALE_MLE), Rows());
    ASSERT_NE(o.stats, nullptr);
    GLMMOutputStats& stats = *o.stats;
    // The factor effect is significant or not as its Type III test says; the grand mean is there.
    ReVero_820::AkEmmeansStats grand;
    EXPECT_TRUE(stats.GetOverallEmmeans(grand).IsOK());

    const ReVero_820::AkEmmeansSpec* spec = nullptr;
    const ReVero_820::AkRectMatrix* l = nullptr;
    std::vector<ReVero_820::AkEmmeansStats> mine, theirs;
    // The same question is put to the fit directly, and its error code is the expected answer,
    // whether that is success or failure. The test thus does not depend on what the fit makes of
    // request 0.
    const AkStatus expected = o.gzl->GetEmmeansStats(0, spec, l, theirs);
    const AkStatus got = stats.GetEmmeansStats(0, spec, mine);
    EXPECT_EQ(got.GetErrorCode(), expected.GetErrorCode());
    // GetStatus reports the latest query, so it is read here, before GetNEmmeansTests replaces it.
    EXPECT_EQ(stats.GetStatus().GetErrorCode(), expected.GetErrorCode());
    AkStatus mineStatus, theirStatus;
    EXPECT_EQ(stats.GetNEmmeansTests(0, mineStatus), o.gzl->GetNEmmeansTests(0, theirStatus));
    EXPECT_EQ(mineStatus.GetErrorCode(), theirStatus.GetErrorCode());
    EXPECT_EQ(stats.GetStatus().GetErrorCode(), theirStatus.GetErrorCode());
}

TEST(GLMMOutputStatsGzlm, NegativeBinomialKIsTheEstimateWhenEstimated) {
    GLMMSettings s = Settings(kCount, AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG, GZLConst_800::SCALE_FIXED);
    s.SetDistParamType(GZLConst_800::DIST_PARAM_MLE);
    const std::vector<std::vector<double>> rows = Rows();
    GzlmOutput o(s, rows);
    ASSERT_NE(o.stats, nullptr);
    const double k = o.gzl->GetNegBinK();
    ASSERT_FALSE(AkMV::IsMissing(k));
    // If the estimate equalled the value in the settings, the next check could not tell which of
    // the two was returned.
    ASSERT_NE(k, s.GetDistParam());
    EXPECT_EQ(o.stats->GetNegBinK(), k);

    // The target histogram's r is 1 / k of the fit.
    const AkXML_820::AkVarList vars = buildertest::VarListOf(5, {{kFactor, 3}});
    // The pass gets the settings that the fit was made with and the number of records to come. The
    // variable list covers the five columns of Rows, with the factor declared at three levels.
    AkGLMM_800::GLMMScoringDataPass pass(o.settings, vars, static_cast<double>(rows.size()));
    for (const auto& row : rows) {
        AkCommon_820::Record record(5);
        for (int i = 0; i < 5; ++i) record[i] = row[static_cast<std::size_t>(i)];
        // The observed count serves as its own prediction, since what is checked afterwards is the
        // histogram of the target and its parameter r.
        pass.AddRecord(record, row[kCount]);
    }
    o.stats->SetScoringDataPass(pass);
    const AkXML_820::AkVariateData* hist = o.stats->GetTargetHistogram();
    ASSERT_NE(hist, nullptr);
    // Names and values are parallel lists, so the value is found by its name. Without this flag a
    // histogram that has no r at all would pass; with it, k = 0.5, say, must show up as r = 2.
    bool found = false;
    for (std::size_t i = 0; i < hist->fStatNames.size(); ++i) {
        if (hist->fStatNames[i] != "r") continue;
        EXPECT_DOUBLE_EQ(hist->fStatValues[i], 1.0 / k);
        found = true;
    }
    EXPECT_TRUE(found);
}

}  // namespace glmm_output_stats_gzlm_test
