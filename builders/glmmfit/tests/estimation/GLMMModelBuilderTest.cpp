// Whole fits through the model builder on a multi-pass record source against lme4's optima
// (tests/data/lmer_optimum_r.csv, tools/refgen/glmmfit_lmer_optimum.R, refitted there with
// bobyqa at rhoend 1e-12):
//   the objective (minus twice the restricted or plain log-likelihood) at most 1e-8 relative
//   above lme4's, the thetas to 1e-4 relative and the fixed effects to 1e-5 relative.
// Linear models take one inner estimation, here with the settings' default optimizer options
// (adjusting-direction method, Fisher-scoring Hessians, relative parameter change below 1e-6):
// no tolerance needs tightening to meet these.

#include "LmerOptimumFixture.h"
#include "ModelBuilderFixture.h"

#include "glmmfit/settings/GLMMStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace buildertest;
using derivtest::Case;
using glmmestimationtest::LmerOptimum;
using glmmestimationtest::LmerOptimumOf;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;

constexpr double kObjectiveTolerance = 1e-8;
constexpr double kThetaTolerance = 1e-4;
constexpr double kBetaTolerance = 1e-5;

void ExpectFitMatches(const Case& c, C::ThetaEstType type, const LmerOptimum& ref, const std::string& label) {
    GLMMSettings s = c.settings;
    s.SetThetaEstType(type);
    Fit f;
    RunFit(f, s, c.rows, c.nCats);
    ASSERT_TRUE(f.status.IsOK()) << label << " status " << f.status.GetErrorCode();
    ASSERT_TRUE(f.builder->IsModelBuilt()) << label;

    const double objective = f.builder->GetAccumStats()->GetObjective();
    EXPECT_LE(objective, ref.objective + kObjectiveTolerance * std::fabs(ref.objective)) << label;
    // Below lme4's optimum only by what its own stopping left.
    EXPECT_GE(objective, ref.objective - 1e-6 * std::fabs(ref.objective)) << label;

    const std::vector<double>& theta = f.builder->GetTheta();
    ASSERT_EQ(theta.size(), ref.thetas.size()) << label;
    for (std::size_t k = 0; k < theta.size(); ++k)
        EXPECT_NEAR(theta[k], ref.thetas[k], kThetaTolerance * std::fabs(ref.thetas[k]))
            << label << " " << ref.thetaNames[k];

    const std::vector<double>& beta = f.builder->GetBeta();
    for (int i = 0; i < ref.NFixef(); ++i) {
        const int col = ref.fixefColumns[static_cast<std::size_t>(i)];
        ASSERT_LT(col, static_cast<int>(beta.size())) << label;
        const double b = ref.fixef[static_cast<std::size_t>(i)];
        EXPECT_NEAR(beta[static_cast<std::size_t>(col)], b, kBetaTolerance * std::fabs(b))
            << label << " " << ref.fixefNames[static_cast<std::size_t>(i)];
    }
    EXPECT_FALSE(f.HasWarning(S::kIterationLimit)) << label;
}

TEST(GLMMModelBuilderLmer, SleepstudyRandomSlopeRestricted) {
    ExpectFitMatches(derivtest::Sleepstudy({}), C::THETA_REPL, LmerOptimumOf("sleepstudy", "REML"),
                     "sleepstudy REPL");
}

TEST(GLMMModelBuilderLmer, SleepstudyRandomSlopeMaximumLikelihood) {
    ExpectFitMatches(derivtest::Sleepstudy({}), C::THETA_PL, LmerOptimumOf("sleepstudy", "ML"), "sleepstudy PL");
}

// The default residual written out as a repeated ID block over the day within subject is the
// same model.
TEST(GLMMModelBuilderLmer, SleepstudyWithAnExplicitIdentityResidual) {
    ExpectFitMatches(derivtest::SleepstudyRepeated(C::COVAR_ID, false, {}), C::THETA_REPL,
                     LmerOptimumOf("sleepstudy", "REML"), "sleepstudy repeated ID REPL");
}

TEST(GLMMModelBuilderLmer, DyestuffRandomIntercept) {
    ExpectFitMatches(derivtest::Dyestuff({}), C::THETA_REPL, LmerOptimumOf("Dyestuff", "REML"), "Dyestuff REPL");
}

TEST(GLMMModelBuilderLmer, OrthodontAgeBySexWithRandomSlope) {
    ExpectFitMatches(derivtest::OrthodontAgeBySex(C::COVAR_UN, false, C::COVAR_ID, false, {}), C::THETA_REPL,
                     LmerOptimumOf("Orthodont", "REML"), "Orthodont REPL");
}

} // namespace
