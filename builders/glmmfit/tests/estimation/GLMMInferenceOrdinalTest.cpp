// The effect tester of an ordinal target sees the thresholds as one intercept parameter: with C
// categories every effect after the first starts C - 2 parameters earlier, and the tester widens
// its L matrices back over the C - 1 thresholds. A 3-category target with y ~ 1 + x (parameters
// threshold 1, threshold 2, x): the Type III L of x is the unit row of x, and its test the Wald
// test of x alone, F = x^2 / var(x).

#include "MultinomialFixture.h"

#include "glmmfit/estimation/GLMMInference.h"

#include <cmath>

namespace glmm_inference_ordinal_test {

using namespace multinomialtest;
using AkGLMM_800::GLMMInference;

TEST(GLMMInferenceOrdinal, EffectsAfterTheThresholdsShiftForTheTester) {
    const std::vector<std::vector<double>> rows = Rows();
    Fit fit(false, false, C::THETA_PL, {0.9, 1.3}, rows);
    fit.beta = {-0.4, 0.6, 0.3};
    fit.SetGamma({0.1, -0.2, 0.05, 0.0, 0.15});
    GLMMAccumStats& acc = *fit.m.acc;
    ASSERT_TRUE(LLPass(acc, rows));
    ASSERT_TRUE(acc.UpdatePreparation(GLMMAccumStats::UPDATE_POST_ESTIMATION));
    for (const std::vector<double>& r : rows)
        ASSERT_EQ(acc.UpdateRecord(r.data(), GLMMAccumStats::UPDATE_POST_ESTIMATION), GLMMAccumStats::kRowUsed);
    ASSERT_TRUE(acc.FinishComputePostEst()) << acc.GetStatus().GetErrorCode();
    ASSERT_EQ(acc.GetDesignMatrix()->GetVBeginEffectParams(), (std::vector<int>{0, 2}));
    ASSERT_EQ(acc.GetDesignMatrix()->GetVNEffectParams(), (std::vector<int>{2, 1}));
    for (const std::vector<double>& r : rows) ASSERT_TRUE(acc.UpdateXPrimeX(r.data(), true));

    GLMMSettings settings(fit.m.b.settings);
    settings.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I_AND_III);
    GLMMInference inf(settings, acc.GetBeta(), acc.GetGamma(), acc, *fit.m.manager);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    const ReVero_820::AkSymMatrix* cov = inf.GetFixedPEMatrix();
    ASSERT_TRUE(cov != nullptr && cov->GetNRows() == 3);
    ASSERT_TRUE(inf.SetModelTesting(acc.GetXPrimeX()).IsOK());
    const AkCommon_820::AkStatus s = inf.TestModelEffect();
    EXPECT_FALSE(s.IsError()) << s.GetErrorCode();

    const ReVero_820::AkRectMatrix* l = nullptr;
    ASSERT_TRUE(inf.GetOriginalLMatrix(1, l, AkConst::ANALYSIS_TYPE_III));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->GetNRows(), 1);
    ASSERT_EQ(l->GetNCols(), 3);
    EXPECT_EQ(l->GetElem(0, 0), 0.0);
    EXPECT_EQ(l->GetElem(0, 1), 0.0);
    EXPECT_NE(l->GetElem(0, 2), 0.0);

    const ReVero_820::AkModelTestStats* typeIII = inf.GetTypeIIITestStats();
    ASSERT_NE(typeIII, nullptr);
    ASSERT_EQ(typeIII->GetNTests(), 2);
    const ReVero_820::AkTestStats* t = typeIII->GetTestStats(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetDF(), 1.0);
    const double x = acc.GetBeta()[2];
    EXPECT_NEAR(t->GetWald(), x * x / cov->GetElem(2, 2), 1e-10 * std::fabs(t->GetWald()));
}

}  // namespace glmm_inference_ordinal_test
