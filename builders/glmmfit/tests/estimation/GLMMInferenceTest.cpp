// The inference statistics' rules on sleepstudy at lme4's REML optimum (the final passes run as
// the model builder runs them): the df each method gives the t tests, the exponentiated bounds
// of the log and logit type models, the calls made out of order, a transformed design without
// random effects, and the display. Expected values: the Student t functions of the library's
// distribution code at the df stated (1e-12 relative), exp of the bounds (bit for bit).

#include "InferenceFixture.h"
#include "LmerOptimumFixture.h"

#include "DisplayCapture.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include <cmath>
#include <string>

namespace glmm_inference_test {

using namespace inferencetest;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkDistFun;
using glmmestimationtest::LmerOptimumOf;
namespace S = AkGLMM_800::GLMMStatus;

// Builds a fresh case on each call: the sleepstudy model at the REML thetas read from the
// reference file, with the df method as the one setting that varies. Callers that don't care about
// the df get the residual method, whose df is the same for both parameters.
Case SleepstudyAtOptimum(C::DegreesFreedomType df = C::DF_RESIDUAL) {
    Case c = Sleepstudy(LmerOptimumOf("sleepstudy", "REML").thetas);
    c.settings.SetDegreesFreedomType(df);
    return c;
}

// Recomputes the t tests and intervals from the estimate, the standard error and the df of each
// parameter, so a wrong df shows up in both the significance and the bounds.
TEST(GLMMInference, ResidualMethodTestsEveryParameterAtTheResidualDf) {
    // Residual and between-within: n - rank(X) = 178 for every parameter; Satterthwaite: each
    // parameter its own (about 17 here, the subjects less one).
    for (C::DegreesFreedomType method : {C::DF_RESIDUAL, C::DF_BETWEEN_WITHIN, C::DF_SATTERTHWAITE}) {
        SCOPED_TRACE(static_cast<int>(method));
        Fitted f;
        FitAndInfer(f, SleepstudyAtOptimum(method));
        ASSERT_TRUE(f.inference && f.betaStatus.IsOK());
        const GLMMInference& inf = *f.inference;
        EXPECT_EQ(inf.GetDF(), 178.0);
        // The calculator exists under the Satterthwaite method alone, so the null check further
        // down also selects which df are expected.
        EXPECT_EQ(f.satterthwaite != nullptr, method == C::DF_SATTERTHWAITE);
        // Both parameters start at the residual df; under Satterthwaite the calculator overwrites
        // them.
        std::vector<double> dfs(2, 178.0);
        if (f.satterthwaite) {
            // Row j of the identity picks out parameter j, so dfs[j] becomes the df of that single
            // parameter.
            ReVero_820::AkRectMatrix identity(2, 2, true);
            identity.SetElem(0, 0, 1.0);
            identity.SetElem(1, 1, 1.0);
            f.satterthwaite->ComputeDF4FixedOverallNIndiv(identity, inf.GetBeta(), dfs);
            // Far below 178, which proves that the starting values were replaced.
            EXPECT_LT(dfs[1], 20.0);
        }
        for (std::size_t j = 0; j < 2; ++j) {
            const ReVero_820::AkRegrParameterStats& s = inf.GetBetaParamStats()[j];
            const double t = s.estimate / s.stdError;
            // The t statistic sits in the chi-square field and tStat stays missing. The df field
            // is 1, the df of a one-parameter test, and not the df of the t distribution, so a
            // reader of the table can't take the latter from there.
            EXPECT_EQ(s.waldChiSquare, t);
            EXPECT_EQ(s.df, 1.0);
            EXPECT_TRUE(AkMV::IsMissing(s.tStat));
            // SigT gives one tail, hence the factor 2 for the two-sided test.
            const double sig = 2.0 * AkDistFun::SigT(std::fabs(t), dfs[j]);
            EXPECT_NEAR(s.sig, sig, 1e-12 * sig) << j;
            // A 95% interval leaves 0.025 in each tail, so its half-width is the 0.975 quantile
            // times the standard error.
            const double q = AkDistFun::IdfT(0.975, dfs[j]);
            EXPECT_NEAR(s.confUpper, s.estimate + q * s.stdError, 1e-12 * std::fabs(s.confUpper)) << j;
            EXPECT_NEAR(s.confLower, s.estimate - q * s.stdError, 1e-12 * std::fabs(s.confLower)) << j;
        }
    }
}

// The rule depends on the distribution and the link together: Poisson is exponentiated with the
// log link but not with the identity, and the log link alone is not enough, as gamma shows.
TEST(GLMMInference, ExponentiatedBoundsForTheLogAndLogitModels) {
    struct DistLink {
        AkConst::DistType dist;
        AkConst::LinkType link;
        bool exponentiated;
    };
    const DistLink cases[] = {{AkConst::DIST_POISSON, AkConst::LINK_LOG, true},
                              {AkConst::DIST_POISSON, AkConst::LINK_IDENTITY, false},
                              {AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG, true},
                              {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, true},
                              {AkConst::DIST_BINOMIAL, AkConst::LINK_PROBIT, false},
                              {AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, true},
                              {AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_PROBIT, false},
                              {AkConst::DIST_NOMINAL_MULTINOMIAL, static_cast<AkConst::LinkType>(15), true},  // generalized logit,
                              {AkConst::DIST_GAMMA, AkConst::LINK_LOG, false},
                              {AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, false}};
    Fitted f;
    // The passes run once, and the inferences built in the loop all read the same accumulator.
    FinalPasses(f, SleepstudyAtOptimum());
    ASSERT_TRUE(f.m.acc != nullptr);
    GLMMAccumStats& acc = *f.m.acc;
    for (const DistLink& c : cases) {
        SCOPED_TRACE(std::to_string(c.dist) + " " + std::to_string(c.link));
        // The rule reads the settings only; the linear fit stands in for each model.
        GLMMSettings settings(f.m.b.settings);
        // The changes go to a copy, so the fixture's own settings stay linear for the next case.
        settings.SetDistType(c.dist);
        settings.SetLinkType(c.link);
        GLMMInference inf(settings, acc.GetBeta(), acc.GetGamma(), acc, *f.m.manager);
        // The covariance has to come first: without it the beta table is refused with a warning.
        ASSERT_TRUE(inf.ComputePECovar().IsOK());
        ASSERT_TRUE(inf.FillBetaParamStats().IsOK());
        for (const ReVero_820::AkRegrParameterStats& s : inf.GetBetaParamStats()) {
            EXPECT_EQ(s.expValues, c.exponentiated);
            if (c.exponentiated) {
                EXPECT_EQ(s.expLower, std::exp(s.confLower));
                EXPECT_EQ(s.expUpper, std::exp(s.confUpper));  // exp(about 271): finite
            } else {
                // Without exponentiation the bounds are marked missing, not left at zero or at the
                // plain bounds.
                EXPECT_TRUE(AkMV::IsMissing(s.expLower) && AkMV::IsMissing(s.expUpper));
            }
        }
    }
}

// Each block builds its own inference over the shared accumulator, because a stored warning or
// error would otherwise carry over into the next check.
TEST(GLMMInference, CallsOutOfOrder) {
    Fitted f;
    FinalPasses(f, SleepstudyAtOptimum());
    ASSERT_TRUE(f.m.acc != nullptr);
    GLMMAccumStats& acc = *f.m.acc;
    const GLMMSettings& settings = f.m.b.settings;

    // Before ComputePECovar: no covariance, so no table (warning 230056, kept) and no tester.
    {
        GLMMInference inf(settings, acc.GetBeta(), acc.GetGamma(), acc, *f.m.manager);
        EXPECT_EQ(inf.GetFixedPEMatrix(), nullptr);
        AkStatus s = inf.FillBetaParamStats();
        EXPECT_TRUE(s.IsWarning());
        EXPECT_EQ(s.GetErrorCode(), S::kFixedTableNotFilled);
        EXPECT_TRUE(inf.GetBetaParamStats().empty());
        EXPECT_EQ(inf.GetStatus().GetErrorCode(), S::kFixedTableNotFilled);
        // The stored warning stops a second attempt even once the covariance is there.
        EXPECT_TRUE(inf.ComputePECovar().IsWarning());
        // Asking again returns the first code, not a fresh result, so a caller that got the order
        // wrong needs a new inference object.
        EXPECT_EQ(inf.FillBetaParamStats().GetErrorCode(), S::kFixedTableNotFilled);
        EXPECT_TRUE(inf.GetBetaParamStats().empty());
    }
    {
        GLMMInference inf(settings, acc.GetBeta(), acc.GetGamma(), acc, *f.m.manager);
        // The missing covariance is an error here, whereas for the beta table it is a warning.
        AkStatus s = inf.SetModelTesting(acc.GetXPrimeX());
        EXPECT_TRUE(s.IsError());
        EXPECT_EQ(s.GetErrorCode(), S::kInternalError);
    }
    // No tester: the test, the estimable function and the L matrices are refused.
    {
        GLMMInference inf(settings, acc.GetBeta(), acc.GetGamma(), acc, *f.m.manager);
        ASSERT_TRUE(inf.ComputePECovar().IsOK());
        ReVero_820::AkRectMatrix* gef = nullptr;
        // Starts non-empty so that the check below proves the refused call clears the list.
        std::vector<int> indices = {7};
        EXPECT_EQ(inf.GetGeneralEstimableFunction(gef, indices).GetErrorCode(), S::kInternalError);
        EXPECT_EQ(gef, nullptr);
        EXPECT_TRUE(indices.empty());
        const ReVero_820::AkRectMatrix* l = nullptr;
        // This getter reports refusal through its bool result, not through a status.
        EXPECT_FALSE(inf.GetOriginalLMatrix(0, l, AkConst::ANALYSIS_TYPE_III));
        AkStatus s = inf.TestModelEffect();
        EXPECT_TRUE(s.IsError());
        EXPECT_EQ(s.GetErrorCode(), S::kInternalError);
    }
    // A second tester; a redundancy set of the wrong size.
    {
        GLMMInference inf(settings, acc.GetBeta(), acc.GetGamma(), acc, *f.m.manager);
        ASSERT_TRUE(inf.ComputePECovar().IsOK());
        // The tester is built from X'X, so the rows are accumulated before it is set.
        for (const std::vector<double>& r : SleepstudyAtOptimum().rows) ASSERT_TRUE(acc.UpdateXPrimeX(r.data(), true));
        EXPECT_TRUE(inf.SetModelTesting(acc.GetXPrimeX()).IsOK());
        EXPECT_TRUE(inf.TestModelEffect().IsOK());
        ReVero_820::AkRectMatrix* gef = nullptr;
        std::vector<int> indices;
        EXPECT_TRUE(inf.GetGeneralEstimableFunction(gef, indices).IsOK());
        // The list counts from 1: the two fixed parameters come back as 1 and 2, while paramIndex
        // in the tables starts at 0.
        EXPECT_EQ(indices, (std::vector<int>{1, 2}));
        // A tester can be set once per inference; a repeat is refused even though the first one
        // worked and has been used.
        AkStatus s = inf.SetModelTesting(acc.GetXPrimeX());
        EXPECT_EQ(s.GetErrorCode(), S::kInternalError);
        EXPECT_TRUE(s.IsError());
    }
    {
        GLMMInference inf(settings, acc.GetBeta(), acc.GetGamma(), acc, *f.m.manager);
        ASSERT_TRUE(inf.ComputePECovar().IsOK());
        // The model has four thetas, so a set of three bits doesn't match and no row is written.
        AkStatus s = inf.FillThetaParamStats(ReVero_820::AkBitSet(3));
        EXPECT_EQ(s.GetErrorCode(), S::kInternalError);
        EXPECT_TRUE(inf.GetThetaParamStats().empty());
        // The error is kept: the fixed table is not filled after it.
        EXPECT_EQ(inf.FillBetaParamStats().GetErrorCode(), S::kInternalError);
        EXPECT_TRUE(inf.GetBetaParamStats().empty());
    }
}

TEST(GLMMInference, ThetaTableMarksRedundantThetasAndTestsTheRest) {
    Fitted f;
    FitAndInfer(f, SleepstudyAtOptimum());
    ASSERT_TRUE(f.inference != nullptr);
    ReVero_820::AkBitSet kept(4);
    // The range includes both ends, so bits 0 to 3 are set. A set bit means the theta is kept;
    // clearing bit 1 makes the second theta redundant.
    kept.SetRange(0, 3, true);
    kept.Set(1, false);
    GLMMInference& inf = *f.inference;
    EXPECT_TRUE(inf.FillThetaParamStats(kept).IsOK());
    EXPECT_EQ(inf.GetThetaRedundancy(), kept);
    const auto& t = inf.GetThetaParamStats();
    // FitAndInfer has already filled this table, so four rows, not eight, show that a second fill
    // replaces the first.
    ASSERT_EQ(t.size(), 4u);
    for (std::size_t k = 0; k < t.size(); ++k) {
        EXPECT_EQ(t[k].paramIndex, static_cast<int>(k));
        EXPECT_EQ(t[k].redundant, k == 1);
        // The loop covers the redundant theta too: the flag marks its row but doesn't blank its
        // statistics.
        EXPECT_EQ(t[k].zStat, t[k].estimate / t[k].stdError);
        // Covariance parameters are tested against the standard normal, so no df method plays a
        // part.
        const double sig = 2.0 * AkDistFun::SigStdNorm(std::fabs(t[k].zStat));
        EXPECT_NEAR(t[k].sig, sig, 1e-12 * sig);
    }
}

TEST(GLMMInference, SingularThetaHessianDoesNotStopTheFixedTable) {
    // A Hessian without information: the theta table degenerates (intervals at the estimates,
    // standard errors 0, no Z tests) with warning 230038, which is answered but not kept, so the
    // fixed-effect table is still filled.
    Fitted f;
    FinalPasses(f, SleepstudyAtOptimum());
    ASSERT_TRUE(f.m.acc != nullptr);
    GLMMAccumStats& acc = *f.m.acc;
    // Replaces the Hessian after the passes have computed it and before the inference reads it.
    ASSERT_TRUE(acc.SetHessian(ReVero_820::AkSymMatrix(4, true)));
    GLMMInference inf(f.m.b.settings, acc.GetBeta(), acc.GetGamma(), acc, *f.m.manager);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    ReVero_820::AkBitSet kept(4);
    // All four thetas are kept, so the missing tests below come from the Hessian and not from
    // redundancy.
    kept.SetRange(0, 3, true);
    const AkStatus s = inf.FillThetaParamStats(kept);
    EXPECT_TRUE(s.IsWarning());
    EXPECT_EQ(s.GetErrorCode(), S::kSingularHessian);
    // A kept warning would make the next fill return early, as it does in CallsOutOfOrder.
    EXPECT_TRUE(inf.GetStatus().IsOK());
    for (const ReVero_820::AkRegrParameterStats& t : inf.GetThetaParamStats()) {
        EXPECT_EQ(t.stdError, 0.0);
        EXPECT_EQ(t.confLower, t.estimate);
        EXPECT_EQ(t.confUpper, t.estimate);
        // With a zero standard error, estimate / stdError has no usable value, so the test is
        // marked missing.
        EXPECT_TRUE(AkMV::IsMissing(t.zStat) && AkMV::IsMissing(t.sig));
    }
    EXPECT_TRUE(inf.FillBetaParamStats().IsOK());
    ASSERT_EQ(inf.GetBetaParamStats().size(), 2u);
    // The fixed-effect standard errors come from the coefficient covariance, which the replaced
    // Hessian doesn't touch.
    EXPECT_GT(inf.GetBetaParamStats()[1].stdError, 0.0);
}

TEST(GLMMInference, TransformedDesignWithoutRandomEffectsLeavesC21Empty) {
    // gamma empty: the covariance is carried back, the C21 left part is not formed.
    Fitted f;
    FinalPasses(f, SleepstudyAtOptimum(), true);
    ASSERT_TRUE(f.m.acc != nullptr);
    GLMMAccumStats& acc = *f.m.acc;
    GLMMInference inf(f.m.b.settings, acc.GetBeta(), {}, acc, *f.m.manager);
    ASSERT_TRUE(inf.ComputePECovar().IsOK());
    ASSERT_NE(inf.GetFixedPEMatrix(), nullptr);
    EXPECT_EQ(inf.GetFixedPEMatrix()->GetNRows(), 2);
    // Compares addresses: the covariance in the plain parameters is a separate matrix, and the
    // accumulator keeps its own for the transformed design.
    EXPECT_NE(inf.GetFixedPEMatrix(), acc.GetFixedEffectsCovbMatrix());
    // The matrix exists but has no rows, so code that uses it has to look at the row count and not
    // just for null.
    ASSERT_NE(inf.GetC21LeftPart(), nullptr);
    EXPECT_EQ(inf.GetC21LeftPart()->GetNRows(), 0);
    EXPECT_EQ(inf.GetC22FirstPart(), acc.GetC22FirstPart());
    // The inference holds the estimates carried back to the plain design, the accumulator those of
    // the scaled one.
    EXPECT_NE(inf.GetBeta(), acc.GetBeta());
}

TEST(GLMMInference, DisplayWritesTheLabelledTables) {
    Fitted f;
    FitAndInfer(f, SleepstudyAtOptimum());
    ASSERT_TRUE(f.inference != nullptr);
    const std::string text = displaytest::Captured([&f] { f.inference->Display(); });
    const char* labels[] = {"GLMMInference display start", "Model effects from the settings", "Intercept used",
                            "Model parameters (Beta) statistics:", "Beta RegrParameterStats display start",
                            "Standard Error ", "Model parameters (Theta) statistics:",
                            "Theta RegrParameterStats display end",
                            "Object *fpModelEffectTest of type AkModelEffectTest", "fpTypeIModelTestStats = 0",
                            "Object *fpTypeIIIModelTestStats type III for all effects", "Goodness of Fit statistics",
                            " The estimation method: REPL ", "End of GZLGoodnessOfFit display.",
                            "GLMMInference display end"};
    // Each search starts where the last label was found, so the labels must appear in this order.
    std::size_t at = 0;
    for (const char* label : labels) {
        const std::size_t found = text.find(label, at);
        EXPECT_NE(found, std::string::npos) << label;
        // A missing label leaves the position unchanged, so the remaining ones are still checked
        // and reported.
        if (found != std::string::npos) at = found;
    }
}

}  // namespace glmm_inference_test
