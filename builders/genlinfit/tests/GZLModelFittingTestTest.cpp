// The omnibus test against R (tools/refgen/genlinfit_omnibus.R) on the fixtures of the
// end-to-end builds: statistic 2 (l1 - l0), df and p for Poisson, binomial, gamma and negative
// binomial fits (ML scale and k estimated in both models), the normal fit with the deviance
// scale (null log-likelihood at the fitted scale), a model without intercept, the ordinal and
// the nominal models; then the paths that change and restore shared state, and the errors.

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLModelFittingTest.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"
#include "GZLEndToEndFits.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gzl_model_fitting_test_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLAlgorithm;
using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLFactory;
using GZLM_NAMESPACE_800::GZLModelFittingTest;
using GZLM_NAMESPACE_800::GZLOptimizerForGZLM;
using GZLM_NAMESPACE_800::GZLOutputStats;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::IGZLAlgorithm;
using gzlfit::MakeEffect;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;

// The reference's fits: 0 warpbreaks Poisson (wool tension breaks f), 1 binomial events/trials
// with an offset, 2 gamma log with the ML scale, 3 normal identity with the deviance scale, 4
// negative binomial log with ML k (a b x o trials events g z nb), 5 warpbreaks Poisson without
// intercept (wool + tension), 6 ordinal ord ~ a + x (a x ord of the multinomial fixture), 7
// binomial with a single 0/1 response b ~ a + x (the columns of mlfit_fixture_r.csv, weights f),
// 8 nominal nom ~ a + x with the reference 2 (multinomial fixture).

// The statistic and the log-likelihoods come from converged fits (criterion 1e-12); the
// statistic is compared relative to its size, the significance relative to its own size.
constexpr double kStatTolerance = 1e-8;

GZLSettings Settings(int fit) {
    GZLSettings s;
    s.SetInterceptUse(true);
    s.SetEffectAnalysisType(AkConst::ANALYSIS_NONE);
    s.SetModelFittingTest(true);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    if (fit == 5) {
        gzle2e::AddWarpMainEffectsWithoutIntercept(s);
        return s;
    }
    if (fit == 7) {
        s = gzlfit::ModelSettings({AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, gzlfit::kB, false, true});
        s.SetEffectAnalysisType(AkConst::ANALYSIS_NONE);
        s.SetModelFittingTest(true);
        EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
        return s;
    }
    if (fit == 6 || fit == 8) {
        gzle2e::AddMultinomialModel(s, fit == 6);
        return s;
    }
    gzle2e::AddModel(s, fit);
    return s;
}

std::vector<std::vector<double>> Rows(int fit) {
    const char* file = fit == 0 || fit == 5 ? "gzlalg_warpbreaks_r.txt"
                       : fit == 6 || fit == 8 ? "gzlalg_multinomial_fixture_r.txt"
                       : fit == 7             ? "mlfit_fixture_r.csv"
                                              : "gzlalg_fixture_r.txt";
    return ReadGoldenTable(file).rows;
}

// A whole build through the factory.
struct Build : gzle2e::Build {
    Build(const GZLSettings& s, int fit) : gzle2e::Build(s, Rows(fit)) {}
    const GZLAlgorithm& Gzlm() const { return Algorithm(); }
};

// A fit made here, so that a test can run on a non-const optimizer of its own.
struct DirectFit {
    DirectFit(const GZLSettings& s, int fit) : settings(s), src(Rows(fit)), dm(settings) {
        EXPECT_FALSE(dm.InputData(src).IsError());
        src.NewPass();
        dm.SetMultiPassData(src);
        optimizer = std::make_unique<GZLOptimizerForGZLM>(dm);
        status = optimizer->BuildModel();
        if (!status.IsError())
            status = optimizer->ComputeScaleAndStats(false, 0.0);
    }
    GZLSettings settings;
    aktest::VectorRecordSource src;
    GZLDesignMatrix dm;
    std::unique_ptr<GZLOptimizerForGZLM> optimizer;
    AkStatus status;
};

void ExpectMatchesR(const GZLModelFittingTest& test, const GZLGoldenTable& ref, std::size_t row) {
    const double stat = ref.Get(row, "stat");
    EXPECT_NEAR(test.GetOmnibusValue(), stat, kStatTolerance * std::max(1.0, stat)) << "statistic";
    EXPECT_EQ(test.GetDegreesOfFreedom(), ref.Get(row, "df"));
    const double p = ref.Get(row, "p");
    EXPECT_NEAR(test.GetPValue(), p, 1e-7 * p + 1e-300) << "p-value";
    EXPECT_FALSE(test.GetFailedInitModel());
}

// The gamma null model (intercept and log scale) cannot better its log-likelihood in the last
// digits at the criterion 1e-12: at its optimum that is convergence, not a failed step halving
// (it used to end with warning 130024).
void ExpectStatus(const AkStatus& st, int) {
    EXPECT_TRUE(st.IsOK()) << st.GetErrorCode();
}

std::size_t RefRow(const GZLGoldenTable& ref, int fit) {
    for (std::size_t r = 0; r < ref.rows.size(); ++r) {
        if (static_cast<int>(ref.Get(r, "fit")) == fit)
            return r;
    }
    ADD_FAILURE() << "no reference row for fit " << fit;
    return 0;
}

// Every fit of the reference, with the full log-likelihood (the default) and, where the
// constant does not vanish from the difference by itself, the kernel form as well.
TEST(GZLModelFittingTestTest, OmnibusMatchesR) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_omnibus_r.txt");
    ASSERT_EQ(ref.rows.size(), 9u);
    struct Case {
        int fit;
        GZLConst_800::LLType form;
        bool transform = false;   // the design centres and scales the predictors
    };
    for (const Case c : {Case{0, GZLConst_800::LL_FULL}, Case{1, GZLConst_800::LL_FULL},
                         Case{1, GZLConst_800::LL_FULL, true}, Case{4, GZLConst_800::LL_FULL, true},
                         Case{5, GZLConst_800::LL_FULL, true}, Case{6, GZLConst_800::LL_FULL, true},
                         Case{8, GZLConst_800::LL_FULL, true},
                         Case{2, GZLConst_800::LL_FULL}, Case{2, GZLConst_800::LL_KERNEL},
                         Case{3, GZLConst_800::LL_FULL}, Case{3, GZLConst_800::LL_KERNEL},
                         Case{4, GZLConst_800::LL_FULL}, Case{5, GZLConst_800::LL_FULL},
                         Case{6, GZLConst_800::LL_FULL}, Case{6, GZLConst_800::LL_KERNEL},
                         Case{7, GZLConst_800::LL_FULL}, Case{8, GZLConst_800::LL_FULL}}) {
        SCOPED_TRACE("fit " + std::to_string(c.fit) + " form " + std::to_string(c.form) +
                     (c.transform ? " transformed" : ""));
        GZLSettings s = Settings(c.fit);
        s.SetLLType(c.form);
        s.SetTransformEffects(c.transform);
        Build b(s, c.fit);
        ASSERT_NE(b.algorithm, nullptr);
        ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
        const GZLModelFittingTest* test = b.Gzlm().GetModelFittingTest();
        ASSERT_NE(test, nullptr);
        ExpectStatus(test->GetStatus(), c.fit);
        ExpectMatchesR(*test, ref, RefRow(ref, c.fit));
        // The design is back at the full model's size (over all logits of a nominal model).
        EXPECT_EQ(static_cast<std::size_t>(b.Gzlm().GetModel()->GetDM().GetParamSize()),
                  b.algorithm->GetParameters()->size());
    }
}

// The full form reads the optimizer's full log-likelihood, the kernel form its kernel.
TEST(GZLModelFittingTestTest, FittedLogLikelihoodFollowsTheSettingsForm) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_omnibus_r.txt");
    GZLSettings s = Settings(3);
    DirectFit f(s, 3);
    ASSERT_FALSE(f.status.IsError());
    GZLModelFittingTest full(f.settings);
    const double ll1 = ref.Get(RefRow(ref, 3), "ll1");
    EXPECT_NEAR(full.GetFullModelStats(f.optimizer.get()), ll1, kStatTolerance * std::fabs(ll1));
    f.settings.SetLLType(GZLConst_800::LL_KERNEL);
    GZLModelFittingTest kernel(f.settings);
    EXPECT_EQ(kernel.GetFullModelStats(f.optimizer.get()), f.optimizer->GetKernelLikelihoodValue());
    EXPECT_NE(f.optimizer->GetKernelLikelihoodValue(), f.optimizer->GetFullLikelihoodValue());
    EXPECT_TRUE(AkMV::IsMissing(full.GetFullModelStats(nullptr)));
}

// The null fit starts from the first (and, with the ML scale, the last) initial value; the
// settings hold the caller's values again afterwards, and the design its parameter size.
TEST(GZLModelFittingTestTest, InitialValuesAndParameterSizeAreRestored) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_omnibus_r.txt");
    for (int fit : {0, 2}) {
        SCOPED_TRACE("fit " + std::to_string(fit));
        GZLSettings s = Settings(fit);
        // 12 warpbreaks parameters; 5 gamma parameters and the scale.
        const std::vector<double> init = fit == 0 ? std::vector<double>{3.0, 0.1, 0.0, 0.2, 0.1, 0.0,
                                                                        0.0, 0.0, 0.0, 0.0, 0.0, 0.0}
                                                  : std::vector<double>{0.5, 0.1, 0.1, 0.0, 0.1, 0.4};
        s.SetInitParams(init);
        DirectFit f(s, fit);
        ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
        const int size = f.dm.GetParamSize();
        GZLModelFittingTest test(f.settings);
        ExpectStatus(test.DoModelFittingTest(f.optimizer.get()), fit);
        ExpectMatchesR(test, ref, RefRow(ref, fit));
        EXPECT_EQ(f.settings.GetInitParams(), init);
        EXPECT_EQ(f.dm.GetParamSize(), size);
    }
}

// A null fit cancelled by the host: its error is the test's, the null model is marked failed,
// nothing is computed, and settings and design are as before.
TEST(GZLModelFittingTestTest, FailedNullFitRestoresSharedState) {
    GZLSettings s = Settings(1);
    const std::vector<double> init = {0.2, 0.5, -0.3, 0.0, 0.4};
    s.SetInitParams(init);
    gzlfit::CancelAt cancel(1 << 30);
    s.SetCancelPointer(&cancel);
    DirectFit f(s, 1);
    ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
    const int size = f.dm.GetParamSize();
    cancel.fAt = cancel.fCalls + 1;
    GZLModelFittingTest test(f.settings);
    const AkStatus st = test.DoModelFittingTest(f.optimizer.get());
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), 1);
    EXPECT_EQ(test.GetStatus(), st);
    EXPECT_TRUE(test.GetFailedInitModel());
    EXPECT_TRUE(AkMV::IsMissing(test.GetOmnibusValue()));
    EXPECT_TRUE(AkMV::IsMissing(test.GetPValue()));
    EXPECT_TRUE(AkMV::IsMissing(test.GetDegreesOfFreedom()));
    EXPECT_EQ(f.settings.GetInitParams(), init);
    EXPECT_EQ(f.dm.GetParamSize(), size);
}

// Without iterations the fitted model stays at its initial values; slopes far from the
// estimates make it fit worse than the null model at the same intercept: error 130076 and
// missing values. The same null model at the cumulative proportions equals an ordinal model
// whose slopes are 0, so the statistic is exactly 0 with p-value 1.
TEST(GZLModelFittingTestTest, NegativeStatisticIsAnErrorAndZeroHasPValueOne) {
    {
        GZLSettings s = Settings(0);
        ASSERT_TRUE(s.SetMaxIterations(0));
        s.SetInitParams({3.0, 1.5, 0.0, -1.5, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        DirectFit f(s, 0);
        ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
        GZLModelFittingTest test(f.settings);
        const AkStatus st = test.DoModelFittingTest(f.optimizer.get());
        EXPECT_EQ(st, GZLStatus::Error(GZLStatus::kOmnibusStatNegative));
        EXPECT_TRUE(AkMV::IsMissing(test.GetOmnibusValue()));
        EXPECT_TRUE(AkMV::IsMissing(test.GetPValue()));
        EXPECT_TRUE(AkMV::IsMissing(test.GetDegreesOfFreedom()));
        EXPECT_FALSE(test.GetFailedInitModel());
    }
    {
        GZLSettings s = Settings(6);
        // Thresholds at the logits of the cumulative proportions of ord, slopes 0.
        const GZLGoldenTable fix = ReadGoldenTable("gzlalg_multinomial_fixture_r.txt");
        std::vector<double> count(4, 0.0);
        for (const std::vector<double>& row : fix.rows)
            count[static_cast<std::size_t>(row[2])] += 1.0;
        std::vector<double> init(7, 0.0);
        double cumulative = 0.0;
        for (std::size_t j = 0; j < 3; ++j) {
            cumulative += count[j];
            const double pj = cumulative / static_cast<double>(fix.rows.size());
            init[j] = std::log(pj / (1.0 - pj));
        }
        s.SetInitParams(init);
        ASSERT_TRUE(s.SetMaxIterations(0));
        DirectFit f(s, 6);
        ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
        GZLModelFittingTest test(f.settings);
        const AkStatus st = test.DoModelFittingTest(f.optimizer.get());
        EXPECT_TRUE(st.IsOK()) << st.GetErrorCode();
        EXPECT_EQ(test.GetOmnibusValue(), 0.0);
        EXPECT_EQ(test.GetPValue(), 1.0);
        EXPECT_EQ(test.GetDegreesOfFreedom(), 3.0);
    }
}

TEST(GZLModelFittingTestTest, InvalidSettingsAnswer130009AndNoTest) {
    GZLSettings valid = Settings(1);
    DirectFit f(valid, 1);
    ASSERT_FALSE(f.status.IsError());
    const GZLSettings invalid;
    ASSERT_FALSE(invalid.IsValid());
    GZLModelFittingTest test(invalid);
    EXPECT_EQ(test.GetStatus(), GZLStatus::Error(GZLStatus::kInvalidSettings));
    EXPECT_EQ(test.DoModelFittingTest(f.optimizer.get()), GZLStatus::Error(GZLStatus::kInvalidSettings));
    EXPECT_TRUE(AkMV::IsMissing(test.GetOmnibusValue()));
    EXPECT_FALSE(test.GetFailedInitModel());

    GZLModelFittingTest noOptimizer(f.settings);
    EXPECT_EQ(noOptimizer.DoModelFittingTest(nullptr), GZLStatus::Error(GZLStatus::kInternalError));
}

// The algorithm runs the test only when asked, and the output statistics hand its values on.
TEST(GZLModelFittingTestTest, AlgorithmRunsTheTestAndTheViewForwardsIt) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_omnibus_r.txt");
    Build on(Settings(1), 1);
    ASSERT_FALSE(on.status.IsError()) << on.status.GetErrorCode();
    const GZLModelFittingTest* test = on.Gzlm().GetModelFittingTest();
    ASSERT_NE(test, nullptr);
    GZLOutputStats* view = nullptr;
    ASSERT_TRUE(on.algorithm->GetOutputStats(view).IsOK());
    ASSERT_NE(view, nullptr);
    const double stat = ref.Get(RefRow(ref, 1), "stat");
    EXPECT_NEAR(view->GetOmnibusDist(), stat, kStatTolerance * stat);
    EXPECT_EQ(view->GetOmnibusDist(), test->GetOmnibusValue());
    EXPECT_EQ(view->GetOmnibusDF(), 3.0);
    EXPECT_EQ(view->GetOmnibusSig(), test->GetPValue());
    EXPECT_FALSE(view->GetOmnibusFailedInitModel());
    // The test leaves the build's parameters and design alone: the parameter count is the
    // full model's.
    EXPECT_EQ(on.Gzlm().GetModel()->GetDM().GetParamSize(), 5);

    GZLSettings s = Settings(1);
    s.SetModelFittingTest(false);
    Build off(s, 1);
    ASSERT_FALSE(off.status.IsError());
    EXPECT_EQ(off.Gzlm().GetModelFittingTest(), nullptr);
    ASSERT_TRUE(off.algorithm->GetOutputStats(view).IsOK());
    EXPECT_TRUE(AkMV::IsMissing(view->GetOmnibusDist()));
    EXPECT_TRUE(AkMV::IsMissing(view->GetOmnibusDF()));
    EXPECT_TRUE(AkMV::IsMissing(view->GetOmnibusSig()));
}

class CountingListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport*) override { return ++fCalls; }
    int fCalls = 0;
};

// The null fit reports nothing: the iteration listener hears the same with and without the test.
TEST(GZLModelFittingTestTest, NullFitIsSilent) {
    int calls[2] = {0, 0};
    for (bool omnibus : {false, true}) {
        CountingListener listener;
        GZLSettings s = Settings(1);
        s.SetModelFittingTest(omnibus);
        s.SetIterProgressListener(&listener);
        Build b(s, 1);
        ASSERT_FALSE(b.status.IsError());
        EXPECT_EQ(b.Gzlm().GetModelFittingTest() != nullptr, omnibus);
        calls[omnibus ? 1 : 0] = listener.fCalls;
    }
    EXPECT_GT(calls[0], 0);
    EXPECT_EQ(calls[1], calls[0]);
}

// With only-build-model (the inner fit of a GEE model) the test still runs.
TEST(GZLModelFittingTestTest, RunsWithOnlyBuildModel) {
    GZLSettings s = Settings(0);
    aktest::VectorRecordSource src(Rows(0));
    GZLAlgorithm alg(s);
    alg.SetOnlyBuildModel(true);
    ASSERT_FALSE(alg.BuildModel(src).IsError());
    EXPECT_EQ(alg.GetInference(), nullptr);
    ASSERT_NE(alg.GetModelFittingTest(), nullptr);
    EXPECT_EQ(alg.GetModelFittingTest()->GetDegreesOfFreedom(), 5.0);
}

TEST(GZLModelFittingTestTest, DisplayWritesTheValues) {
    GZLSettings s = Settings(1);
    DirectFit f(s, 1);
    GZLModelFittingTest test(f.settings);
    test.DoModelFittingTest(f.optimizer.get());
    const std::string text = displaytest::Captured([&] { test.Display(); });
    for (const char* label : {"Omnibus test display start", "Test value", "Test p-value", "Degrees of freedom",
                              "Initial model failed indicator", "Omnibus test display end"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    EXPECT_NE(text.find("28.88"), std::string::npos) << text;
}

}  // namespace gzl_model_fitting_test_test
