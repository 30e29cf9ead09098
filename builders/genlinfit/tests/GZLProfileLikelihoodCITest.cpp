// Profile-likelihood confidence limits of whole GZLM builds, against R's profile by refit
// (tools/refgen/genlinfit_profile.R: the parameter moved into the offset, uniroot at 1e-12),
// MASS's confint, and the closed-form profiles of a normal fit with the maximum-likelihood
// scale; the order of the result pairs, the listener, cancellation and the iteration limits.

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLProfileLikelihoodCI.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include "DisplayCapture.h"
#include "GZLEndToEndFits.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gzl_profile_likelihood_ci_test {

using gzlfit::MakeEffect;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLAlgorithm;
using GZLM_NAMESPACE_800::GZLFactory;
using GZLM_NAMESPACE_800::GZLOptimizerForGZLM;
using GZLM_NAMESPACE_800::GZLOutputStats;
using GZLM_NAMESPACE_800::GZLProfileLikelihoodCI;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::IGZLAlgorithm;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;
using ReVero_820::AkRegrParameterStats;

// Fits of the reference: 0 warpbreaks Poisson (wool tension breaks f), 1 binomial events/trials
// with an offset, 4 negative binomial log with the ML k, 5 normal identity with the ML scale
// (a b x o trials events g z nb).
using gzle2e::kA;
using gzle2e::kB;
using gzle2e::kX;
using gzle2e::kZ;

// Limits of a converged search: |l - l*| < 1e-10 moves a limit by about 1e-10 times its
// standard error; R's roots are good to 1e-12.
constexpr double kRefitTolerance = 1e-6;
// MASS interpolates its profile by a spline through a few points.
constexpr double kMassTolerance = 1e-3;

// Profile limits of a fit converged to 1e-12, searched to 1e-10 in at most 100 iterations;
// the effects standardised when asked. No model yet.
GZLSettings ProfileSettings(bool transformEffects = false) {
    GZLSettings s;
    s.SetInterceptUse(true);
    s.SetTransformEffects(transformEffects);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    s.SetEffectAnalysisType(AkConst::ANALYSIS_NONE);
    s.SetCIType(GZLConst_800::CI_PROFILE);
    EXPECT_TRUE(s.SetMaxIterationsPLCI(100));
    EXPECT_TRUE(s.SetToleranceLogLikePLCI(1e-10));
    EXPECT_TRUE(s.SetToleranceHessianPLCI(1e-10));
    return s;
}

// Fits 0, 1, 3 and 4 of the end-to-end builds (GZLEndToEndFits.h); fit 5 is the normal
// identity model z ~ a + x with the ML scale.
GZLSettings Settings(int fit) {
    GZLSettings s = ProfileSettings();
    if (fit != 5) {
        gzle2e::AddModel(s, fit);
        return s;
    }
    static const std::vector<int> fixVars = {kA, kB, kX};
    EXPECT_GT(s.AddFactor(kA, 3), 0);
    EXPECT_GT(s.AddCovariate(kX), 0);
    EXPECT_TRUE(s.SetDependent(kZ));
    s.SetDistType(AkConst::DIST_NORMAL);
    s.SetLinkType(AkConst::LINK_IDENTITY);
    s.SetScaleType(GZLConst_800::SCALE_MLE);
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(fixVars, 2, {kA})));
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(fixVars, 2, {}, kX)));
    return s;
}

// The fixture's records; zFactor multiplies the normal response z, with exactLine z becomes
// 1 + 2x.
std::vector<std::vector<double>> Rows(int fit, double zFactor, bool exactLine) {
    GZLGoldenTable t = ReadGoldenTable(gzle2e::FixtureFile(fit));
    if (fit != 0)
        for (std::vector<double>& row : t.rows)
            row[kZ] = exactLine ? 1.0 + 2.0 * row[kX] : row[kZ] * zFactor;
    return t.rows;
}

struct Build : gzle2e::Build {
    Build(const GZLSettings& given, int fit, double zFactor = 1.0, bool exactLine = false)
        : gzle2e::Build(given, Rows(fit, zFactor, exactLine)) {}
    explicit Build(int fit) : Build(Settings(fit), fit) {}
    const std::vector<AkRegrParameterStats>& Stats() const { return Algorithm().GetInference()->GetParamStats(); }
    const GZLOptimizerForGZLM& Optimizer() const {
        return static_cast<const GZLOptimizerForGZLM&>(*Algorithm().GetOptimizer());
    }
};

void ExpectClose(double actual, double expected, double tol, const std::string& what) {
    ASSERT_FALSE(AkMV::IsMissing(actual)) << what;
    EXPECT_NEAR(actual, expected, tol * std::max(1.0, std::fabs(expected))) << what;
}

std::size_t RefRow(const GZLGoldenTable& ref, int fit, int param) {
    for (std::size_t r = 0; r < ref.rows.size(); ++r)
        if (static_cast<int>(ref.Get(r, "fit")) == fit && static_cast<int>(ref.Get(r, "param")) == param)
            return r;
    ADD_FAILURE() << "no reference row for fit " << fit << " parameter " << param;
    return 0;
}

// What one progress report said.
struct Report {
    int paramIndex;
    int upper;
    int iteration;
    double logLikelihood;
    std::vector<double> estimates;
};

class RecordingListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        const std::vector<double>* estimates =
            static_cast<AkCommon_820::ProgressReportVect*>(report)->VectorMeasure("paramEstim");
        fvReports.push_back({report->DiscreteMeasure("paramIndex"), report->DiscreteMeasure("upperBoundary"),
                             report->DiscreteMeasure("iterNum"), report->ScaleMeasure("loglike"),
                             estimates != nullptr ? *estimates : std::vector<double>()});
        if (fpArm != nullptr && fvReports.back().paramIndex == fCancelIndex && fvReports.back().upper == 0)
            *fpArm = true;
        return 0;
    }
    std::vector<Report> fvReports;
    bool* fpArm = nullptr;      // set when the lower search of fCancelIndex reports
    int fCancelIndex = -1;
};

// Cancels once armed.
class ArmedCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return fbArmed; }
    bool CheckCancel() const override { return fbArmed; }
    bool fbArmed = false;
};

TEST(GZLProfileLikelihoodCITest, LimitsMatchRProfileByRefit) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_profile_r.txt");
    ASSERT_FALSE(ref.rows.empty());
    for (int fit : {0, 1, 4, 5}) {
        SCOPED_TRACE("fit " + std::to_string(fit));
        Build b(fit);
        ASSERT_NE(b.algorithm, nullptr);
        ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
        const std::vector<AkRegrParameterStats>& stats = b.Stats();
        int checked = 0;
        for (std::size_t r = 0; r < ref.rows.size(); ++r) {
            if (static_cast<int>(ref.Get(r, "fit")) != fit)
                continue;
            const std::size_t i = static_cast<std::size_t>(ref.Get(r, "param"));
            ASSERT_LT(i, stats.size());
            const std::string what = "parameter " + std::to_string(i);
            ExpectClose(stats[i].confLower, ref.Get(r, "lower"), kRefitTolerance, what + " lower");
            ExpectClose(stats[i].confUpper, ref.Get(r, "upper"), kRefitTolerance, what + " upper");
            if (!std::isnan(ref.Get(r, "lower_mass"))) {
                EXPECT_NEAR(stats[i].confLower, ref.Get(r, "lower_mass"), kMassTolerance) << what;
                EXPECT_NEAR(stats[i].confUpper, ref.Get(r, "upper_mass"), kMassTolerance) << what;
            }
            ++checked;
        }
        EXPECT_GE(checked, 4);

        // Every searched position converged; the result view answers the same pairs.
        const GZLM_NAMESPACE_800::GZLInference& inf = *b.Algorithm().GetInference();
        EXPECT_TRUE(inf.GetPLCIStatus().IsOK());
        const std::size_t positions = stats.size() - 2 + (fit >= 4 ? 1 : 0);
        ASSERT_EQ(inf.GetProfileLikelihoodCIStatus().size(), positions);
        ASSERT_EQ(inf.GetPLCIStoppingCrits().size(), positions);
        for (std::size_t j = 0; j < positions; ++j) {
            const bool searched = j + 2 >= stats.size() || !stats[j].redundant;
            const int crit = searched ? GZLConst_800::STOP_CONVERGED : GZLConst_800::STOP_NONE;
            EXPECT_TRUE(inf.GetProfileLikelihoodCIStatus()[j].first.IsOK()) << j;
            EXPECT_TRUE(inf.GetProfileLikelihoodCIStatus()[j].second.IsOK()) << j;
            EXPECT_EQ(inf.GetPLCIStoppingCrits()[j].first, crit) << j;
            EXPECT_EQ(inf.GetPLCIStoppingCrits()[j].second, crit) << j;
        }
        GZLOutputStats* out = nullptr;
        ASSERT_TRUE(b.algorithm->GetOutputStats(out).IsOK());
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(out->GetPLCIStatus().IsOK());
        ASSERT_EQ(out->GetPLCIStatusForParam()->size(), positions);
        ASSERT_EQ(out->GetPLCIStoppingCrits()->size(), positions);
        EXPECT_EQ((*out->GetPLCIStoppingCrits())[0].first, GZLConst_800::STOP_CONVERGED);
        for (std::size_t r = 0; r < ref.rows.size(); ++r)
            if (static_cast<int>(ref.Get(r, "fit")) == fit) {
                const std::size_t i = static_cast<std::size_t>(ref.Get(r, "param"));
                EXPECT_EQ((*out->GetParamStats())[i].confUpper, stats[i].confUpper);
            }
    }
}

// The Poisson fit's aliased parameters (wool1, tension2 and four interaction columns) are not
// searched: no limits, statuses OK, no stopping criterion; the fixed scale's limits are exact.
TEST(GZLProfileLikelihoodCITest, RedundantParametersAreNotSearched) {
    Build b(0);
    ASSERT_FALSE(b.status.IsError());
    const std::vector<AkRegrParameterStats>& stats = b.Stats();
    const auto& statuses = b.Algorithm().GetInference()->GetProfileLikelihoodCIStatus();
    ASSERT_EQ(statuses.size(), 12u);
    for (std::size_t i : {2u, 5u, 8u, 9u, 10u, 11u}) {
        EXPECT_TRUE(stats[i].redundant) << i;
        EXPECT_TRUE(AkMV::IsMissing(stats[i].confLower)) << i;
        EXPECT_TRUE(AkMV::IsMissing(stats[i].confUpper)) << i;
        EXPECT_TRUE(statuses[i].first.IsOK() && statuses[i].second.IsOK()) << i;
    }
    EXPECT_EQ(stats[12].confLower, 1.0);
    EXPECT_EQ(stats[12].confUpper, 1.0);
}

// Searches run upper first; a cancel seen at the start of the first lower search ends it with
// error 1 and a missing lower limit while the upper limit stands: the limit pair is (lower,
// upper), the status and criterion pairs (upper search, lower search). Every later search is
// cancelled too; one good search keeps the overall status OK.
TEST(GZLProfileLikelihoodCITest, PairOrderAndCancellation) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_profile_r.txt");
    GZLSettings s = Settings(1);
    ArmedCancel cancel;
    RecordingListener listener;
    listener.fpArm = &cancel.fbArmed;
    listener.fCancelIndex = 0;
    s.SetCancelPointer(&cancel);
    s.SetIterProgressListenerPLCI(&listener);
    // The build makes no profile search; the test runs one on its fitted optimizer.
    s.SetCIType(GZLConst_800::CI_WALD);
    Build b(s, 1);
    ASSERT_FALSE(b.status.IsError());
    ASSERT_TRUE(listener.fvReports.empty());

    GZLProfileLikelihoodCI profile(b.Optimizer());
    EXPECT_TRUE(profile.ComputeIntervals().IsOK());
    const auto& limits = profile.GetProfileLikelihoodCI();
    const auto& statuses = profile.GetPLCIStatus();
    const auto& crits = profile.GetPLCIStoppingCrits();
    ASSERT_EQ(limits.size(), 5u);
    ExpectClose(limits[0].second, ref.Get(RefRow(ref, 1, 0), "upper"), kRefitTolerance, "upper limit");
    EXPECT_TRUE(AkMV::IsMissing(limits[0].first));
    EXPECT_TRUE(statuses[0].first.IsOK());
    EXPECT_EQ(statuses[0].second.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
    EXPECT_TRUE(statuses[0].second.IsError());
    EXPECT_EQ(crits[0].first, GZLConst_800::STOP_CONVERGED);
    EXPECT_EQ(crits[0].second, GZLConst_800::STOP_NONE);
    for (std::size_t j : {1u, 2u, 4u}) {
        EXPECT_EQ(statuses[j].first.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled) << j;
        EXPECT_EQ(statuses[j].second.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled) << j;
        EXPECT_TRUE(AkMV::IsMissing(limits[j].first) && AkMV::IsMissing(limits[j].second)) << j;
    }
}

// The profile listener alone hears the searches: one report at the start of each search
// (iteration 0, the fitted log-likelihood), parameters in order, the upper search first; the
// fit's own listener hears nothing of them.
TEST(GZLProfileLikelihoodCITest, SearchesReportToTheProfileListener) {
    GZLSettings s = Settings(1);
    RecordingListener fitListener;
    RecordingListener profileListener;
    s.SetIterProgressListener(&fitListener);
    s.SetIterProgressListenerPLCI(&profileListener);
    Build b(s, 1);
    ASSERT_FALSE(b.status.IsError());
    EXPECT_FALSE(fitListener.fvReports.empty());
    for (const Report& r : fitListener.fvReports)
        EXPECT_EQ(r.paramIndex, -1);

    const std::vector<Report>& reports = profileListener.fvReports;
    ASSERT_FALSE(reports.empty());
    const double fitted = b.Optimizer().GetFullLikelihoodValue();
    std::vector<std::pair<int, int>> starts;
    for (const Report& r : reports)
        if (r.iteration == 0) {
            starts.emplace_back(r.paramIndex, r.upper);
            EXPECT_NEAR(r.logLikelihood, fitted, 1e-9 * std::fabs(fitted));
        }
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}, {4, 1}, {4, 0}};
    EXPECT_EQ(starts, expected);
    for (std::size_t k = 1; k < reports.size(); ++k)
        EXPECT_GE(reports[k].paramIndex, reports[k - 1].paramIndex);
    // Each search reports again after its iterations.
    EXPECT_GT(reports.size(), 2 * expected.size());
}

// Iteration limits: with none (the settings' default) both limits equal the estimate and the
// statuses stay OK; with one, the search stops with warning 130051 and keeps its last point.
TEST(GZLProfileLikelihoodCITest, IterationLimits) {
    for (int maxIterations : {0, 1}) {
        SCOPED_TRACE("maximum " + std::to_string(maxIterations));
        GZLSettings s = Settings(1);
        ASSERT_TRUE(s.SetMaxIterationsPLCI(maxIterations));
        Build b(s, 1);
        ASSERT_FALSE(b.status.IsError());
        const std::vector<AkRegrParameterStats>& stats = b.Stats();
        const auto& statuses = b.Algorithm().GetInference()->GetProfileLikelihoodCIStatus();
        const auto& crits = b.Algorithm().GetInference()->GetPLCIStoppingCrits();
        ASSERT_EQ(statuses.size(), 5u);
        for (std::size_t i : {0u, 1u, 2u, 4u}) {
            ASSERT_FALSE(AkMV::IsMissing(stats[i].confLower)) << i;
            ASSERT_FALSE(AkMV::IsMissing(stats[i].confUpper)) << i;
            if (maxIterations == 0) {
                EXPECT_EQ(stats[i].confLower, stats[i].estimate) << i;
                EXPECT_EQ(stats[i].confUpper, stats[i].estimate) << i;
                EXPECT_TRUE(statuses[i].first.IsOK() && statuses[i].second.IsOK()) << i;
                EXPECT_EQ(crits[i].first, GZLConst_800::STOP_NONE) << i;
            } else {
                EXPECT_LT(stats[i].confLower, stats[i].estimate) << i;
                EXPECT_GT(stats[i].confUpper, stats[i].estimate) << i;
                for (const AkStatus& st : {statuses[i].first, statuses[i].second}) {
                    EXPECT_TRUE(st.IsWarning()) << i;
                    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kLoopIterLargeMaxIter) << i;
                }
                EXPECT_EQ(crits[i].first, GZLConst_800::STOP_MAX_ITERATIONS) << i;
                EXPECT_EQ(crits[i].second, GZLConst_800::STOP_MAX_ITERATIONS) << i;
            }
        }
        if (maxIterations == 0) {
            EXPECT_TRUE(b.Algorithm().GetInference()->GetPLCIStatus().IsOK());
        }
    }
}

// A normal response 100 times the fixture's puts the limits of the intercept about 25 from the
// estimate: the first search's initial step is scaled so that its largest component is 5, the
// second search (lower limit of the same parameter) takes its step as formed. The first
// iteration's report shows the parameters after that step.
TEST(GZLProfileLikelihoodCITest, OnlyTheFirstInitialStepIsCapped) {
    GZLSettings s = Settings(5);
    RecordingListener listener;
    s.SetIterProgressListenerPLCI(&listener);
    Build b(s, 5, 100.0);
    ASSERT_FALSE(b.status.IsError());
    const std::vector<AkRegrParameterStats>& stats = b.Stats();
    auto largestMove = [&](int upper) {
        for (const Report& r : listener.fvReports)
            if (r.paramIndex == 0 && r.upper == upper && r.iteration == 1) {
                double largest = 0.0;
                for (std::size_t i = 0; i < r.estimates.size(); ++i)
                    largest = std::max(largest, std::fabs(r.estimates[i] - stats[i].estimate));
                return largest;
            }
        ADD_FAILURE() << "no first-iteration report of the search";
        return 0.0;
    };
    EXPECT_NEAR(largestMove(1), 5.0, 1e-12);
    EXPECT_GT(largestMove(0), 10.0);
    EXPECT_TRUE(b.Algorithm().GetInference()->GetPLCIStatus().IsOK());
    EXPECT_GT(stats[0].confUpper - stats[0].estimate, 10.0);
}

// With the scale held at the deviance estimate the normal log-likelihood is quadratic in the
// coefficients: the profile limits are est -+ sqrt(qchisq(0.95, 1)) se, the Wald limits of
// gzlalg_params_r.txt (qnorm(0.975) = sqrt(qchisq(0.95, 1))), and the scale's limits are the
// scale itself.
TEST(GZLProfileLikelihoodCITest, NormalFitWithDevianceScaleGivesWaldLimits) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_params_r.txt");
    Build b(3);
    ASSERT_FALSE(b.status.IsError());
    const std::vector<AkRegrParameterStats>& stats = b.Stats();
    ASSERT_EQ(stats.size(), 15u);
    int checked = 0;
    for (std::size_t r = 0; r < ref.rows.size(); ++r) {
        if (static_cast<int>(ref.Get(r, "fit")) != 3 || ref.Get(r, "aliased") != 0.0)
            continue;
        const std::size_t i = static_cast<std::size_t>(ref.Get(r, "param"));
        const std::string what = "parameter " + std::to_string(i);
        if (i == 13) {
            EXPECT_EQ(stats[i].confLower, stats[i].estimate);
            EXPECT_EQ(stats[i].confUpper, stats[i].estimate);
            continue;
        }
        if (i > 13)
            continue;
        ExpectClose(stats[i].confLower, ref.Get(r, "lower"), 1e-7, what + " lower");
        ExpectClose(stats[i].confUpper, ref.Get(r, "upper"), 1e-7, what + " upper");
        ++checked;
    }
    EXPECT_EQ(checked, 7);
}

// The diagnostic switch dumps the search state between the class's start and end lines.
TEST(GZLProfileLikelihoodCITest, DisplaySwitch) {
    GZLSettings s = Settings(1);
    s.SetCIType(GZLConst_800::CI_WALD);
    Build b(s, 1);
    ASSERT_FALSE(b.status.IsError());
    GZLProfileLikelihoodCI profile(b.Optimizer());
    bDisplayProfilelikelihoodCI = true;
    GZLProfileLikelihoodCI traced(b.Optimizer());
    bDisplayProfilelikelihoodCI = false;
    EXPECT_EQ(displaytest::Captured([&] { EXPECT_TRUE(profile.ComputeIntervals().IsOK()); }), "");
    const std::string text = displaytest::Captured([&] { EXPECT_TRUE(traced.ComputeIntervals().IsOK()); });
    EXPECT_NE(text.find("GZLProfileLikelihoodCI display start"), std::string::npos);
    EXPECT_NE(text.find("Parameter upper boundary"), std::string::npos);
    EXPECT_NE(text.find("GZLProfileLikelihoodCI display end"), std::string::npos);
    EXPECT_EQ(profile.GetProfileLikelihoodCI(), traced.GetProfileLikelihoodCI());
}

// A response exactly on a line fits perfectly: the ML scale is 0 and the full log-likelihood
// missing, so no profile limits can be computed: every record loses its limits and the
// profile status stays error 130087 with empty pair lists.
TEST(GZLProfileLikelihoodCITest, PerfectFitHasNoProfileLimits) {
    Build b(Settings(5), 5, 1.0, true);
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    ASSERT_EQ(b.Optimizer().GetScale(), 0.0);
    const GZLM_NAMESPACE_800::GZLInference& inf = *b.Algorithm().GetInference();
    ASSERT_EQ(inf.GetParamStats().size(), 7u);
    for (const AkRegrParameterStats& p : inf.GetParamStats()) {
        EXPECT_TRUE(AkMV::IsMissing(p.confLower)) << p.paramIndex;
        EXPECT_TRUE(AkMV::IsMissing(p.confUpper)) << p.paramIndex;
    }
    EXPECT_EQ(inf.GetPLCIStatus().GetErrorCode(), GZLStatus::kNoValidPLCIStats);
    EXPECT_TRUE(inf.GetPLCIStatus().IsError());
    EXPECT_TRUE(inf.GetProfileLikelihoodCIStatus().empty());
    EXPECT_TRUE(inf.GetPLCIStoppingCrits().empty());
}

// Level 0: the target is the fitted maximum itself, so each search converges where it starts
// and both limits are the estimate (to the fit's own convergence).
TEST(GZLProfileLikelihoodCITest, LevelZeroGivesTheEstimates) {
    GZLSettings s = Settings(1);
    s.SetConfidenceLevel(0.0);
    ASSERT_EQ(s.GetConfidenceLevel(), 0.0);
    Build b(s, 1);
    ASSERT_FALSE(b.status.IsError());
    const std::vector<AkRegrParameterStats>& stats = b.Stats();
    for (std::size_t i : {0u, 1u, 2u, 4u}) {
        EXPECT_NEAR(stats[i].confLower, stats[i].estimate, 1e-8) << i;
        EXPECT_NEAR(stats[i].confUpper, stats[i].estimate, 1e-8) << i;
    }
    EXPECT_TRUE(b.Algorithm().GetInference()->GetPLCIStatus().IsOK());
}

// Poisson log fit y ~ a + x with x far from 0 (mean about 50; tools/refgen/
// genlinfit_profile_transformed.R). Standardising the effects changes the estimation scale only:
// with and without it the limits are R's profile limits of the original parameters, the
// intercept's and the covariate's included, every search converges and the fit warns nothing.
TEST(GZLProfileLikelihoodCITest, TransformedEffectsGiveTheLimitsOfTheOriginalParameters) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlprofile_transformed_r.txt");
    const GZLGoldenTable data = ReadGoldenTable("gzlprofile_transformed_fixture_r.txt");
    ASSERT_EQ(ref.rows.size(), 4u);
    ASSERT_EQ(data.rows.size(), 60u);
    static const std::vector<int> vars = {0, 1};
    for (bool transform : {false, true}) {
        SCOPED_TRACE(transform ? "transformed" : "untransformed");
        GZLSettings s = ProfileSettings(transform);
        ASSERT_GT(s.AddFactor(0, 3), 0);
        ASSERT_GT(s.AddCovariate(1), 0);
        ASSERT_TRUE(s.SetDependent(2));
        s.SetDistType(AkConst::DIST_POISSON);
        s.SetLinkType(AkConst::LINK_LOG);
        s.SetScaleType(GZLConst_800::SCALE_FIXED);
        ASSERT_TRUE(s.AddModelEffect(MakeEffect(vars, 1, {0})));
        ASSERT_TRUE(s.AddModelEffect(MakeEffect(vars, 1, {}, 1)));
        gzle2e::Build b(s, data.rows);
        ASSERT_NE(b.algorithm, nullptr);
        EXPECT_TRUE(b.status.IsOK()) << b.status.GetErrorCode();
        const std::vector<AkRegrParameterStats>& stats = b.Algorithm().GetInference()->GetParamStats();
        ASSERT_EQ(stats.size(), 7u);
        EXPECT_TRUE(stats[3].redundant);
        EXPECT_TRUE(b.Algorithm().GetInference()->GetPLCIStatus().IsOK());
        for (std::size_t r = 0; r < ref.rows.size(); ++r) {
            const std::size_t i = static_cast<std::size_t>(ref.Get(r, "param"));
            const std::string what = "parameter " + std::to_string(i);
            EXPECT_NEAR(stats[i].estimate, ref.Get(r, "estimate"), 1e-9 * std::max(1.0, std::fabs(stats[i].estimate)))
                << what;
            ExpectClose(stats[i].confLower, ref.Get(r, "lower"), kRefitTolerance, what + " lower");
            ExpectClose(stats[i].confUpper, ref.Get(r, "upper"), kRefitTolerance, what + " upper");
            EXPECT_NEAR(stats[i].confLower, ref.Get(r, "lower_mass"), kMassTolerance) << what;
            EXPECT_NEAR(stats[i].confUpper, ref.Get(r, "upper_mass"), kMassTolerance) << what;
            const auto& statuses = b.Algorithm().GetInference()->GetProfileLikelihoodCIStatus();
            EXPECT_TRUE(statuses[i].first.IsOK() && statuses[i].second.IsOK()) << what;
            EXPECT_EQ(b.Algorithm().GetInference()->GetPLCIStoppingCrits()[i].first, GZLConst_800::STOP_CONVERGED)
                << what;
            EXPECT_EQ(b.Algorithm().GetInference()->GetPLCIStoppingCrits()[i].second, GZLConst_800::STOP_CONVERGED)
                << what;
        }
    }
}

// The maps of the other model forms: the ordinal model's thresholds and the nominal model's
// logits are combinations of the standardised parameters too. Standardising leaves every limit
// where the untransformed fit puts it (searches converged to 1e-10 in the log-likelihood).
TEST(GZLProfileLikelihoodCITest, TransformedMultinomialFitsKeepTheirLimits) {
    const GZLGoldenTable data = ReadGoldenTable("gzlalg_multinomial_fixture_r.txt");
    ASSERT_FALSE(data.rows.empty());
    for (bool ordinal : {true, false}) {
        SCOPED_TRACE(ordinal ? "ordinal" : "nominal");
        std::vector<AkRegrParameterStats> plain;
        for (bool transform : {false, true}) {
            GZLSettings s = ProfileSettings(transform);
            gzle2e::AddMultinomialModel(s, ordinal);
            gzle2e::Build b(s, data.rows);
            ASSERT_NE(b.algorithm, nullptr);
            ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
            EXPECT_TRUE(b.Algorithm().GetInference()->GetPLCIStatus().IsOK());
            const std::vector<AkRegrParameterStats>& stats = b.Algorithm().GetInference()->GetParamStats();
            if (!transform) {
                plain = stats;
                continue;
            }
            ASSERT_EQ(stats.size(), plain.size());
            int compared = 0;
            for (std::size_t i = 0; i + 2 < stats.size(); ++i) {
                if (plain[i].redundant || AkMV::IsMissing(plain[i].confLower))
                    continue;
                const std::string what = "parameter " + std::to_string(i);
                ExpectClose(stats[i].confLower, plain[i].confLower, kRefitTolerance, what + " lower");
                ExpectClose(stats[i].confUpper, plain[i].confUpper, kRefitTolerance, what + " upper");
                ++compared;
            }
            EXPECT_GE(compared, 4);
        }
    }
}

}  // namespace gzl_profile_likelihood_ci_test
