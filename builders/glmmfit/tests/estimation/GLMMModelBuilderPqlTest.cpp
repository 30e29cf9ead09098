// Generalized fits through the model builder against MASS::glmmPQL with the residual scale
// fixed at 1 and its loop carried on to the fixed point (tests/data/glmmpql_r.csv,
// tools/refgen/glmmfit_glmmpql.R; ML inside, so the pseudo-likelihood here is PL): cbpp's
// binomial events/trials incidence out of size ~ period + (1 | herd), and a Poisson
// random-intercept fixture y ~ x + g + (1 | group). The fixed effects (over the full indicator
// design, the last level of a factor aliased) and the random-intercept variance to 1e-4
// relative: the outer loop stops when every theta changed by less than 1e-6 relative, so the
// fixed point is met to a few units of 1e-6 on both sides.

#include "GlmmPqlFixture.h"
#include "ModelBuilderFixture.h"

#include "glmmfit/settings/GLMMStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace glmm_model_builder_pql_test {

using namespace buildertest;
using glmmestimationtest::GlmmPqlData;
using glmmestimationtest::GlmmPqlFit;
using glmmestimationtest::GlmmPqlFitOf;
using glmmestimationtest::ReadGlmmPqlData;
using glmmestimationtest::CbppCategories;
using glmmestimationtest::CbppSettings;
using glmmestimationtest::PoissonRiCategories;
using glmmestimationtest::PoissonRiSettings;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;

constexpr double kRelativeTolerance = 1e-4;

void ExpectFitMatches(const GLMMSettings& s, const GlmmPqlData& data, const std::map<int, int>& nCats,
                      const GlmmPqlFit& ref) {
    Fit f;
    RunFit(f, s, data.rows, nCats);
    ASSERT_TRUE(f.status.IsOK()) << ref.model << " status " << f.status.GetErrorCode();
    ASSERT_TRUE(f.builder->IsModelBuilt());
    EXPECT_FALSE(f.HasWarning(S::kIterationLimit)) << ref.model;
    EXPECT_TRUE(f.builder->IsFixedScale());

    const std::vector<double>& theta = f.builder->GetTheta();
    ASSERT_EQ(theta.size(), 1u) << ref.model;  // the random-intercept variance, no residual one
    EXPECT_NEAR(theta[0], ref.sigma2, kRelativeTolerance * ref.sigma2) << ref.model;

    const std::vector<double>& beta = f.builder->GetBeta();
    ASSERT_EQ(beta.size(), ref.beta.size()) << ref.model;
    for (std::size_t i = 0; i < beta.size(); ++i) {
        if (ref.beta[i] == 0.0) {
            EXPECT_EQ(beta[i], 0.0) << ref.model << " " << ref.betaNames[i];
        } else {
            EXPECT_NEAR(beta[i], ref.beta[i], kRelativeTolerance * std::fabs(ref.beta[i]))
                << ref.model << " " << ref.betaNames[i];
        }
    }
    EXPECT_EQ(f.builder->GetDesignMatrix()->GetFactorTables()->GetSampleSize(), ref.records);
    // The objective of the last linearized model at the final thetas: its working response is
    // that of a linearization point met to the loop's 1e-6, so 1e-8 relative.
    EXPECT_NEAR(f.builder->GetAccumStats()->GetObjective(), ref.objective, 1e-8 * std::fabs(ref.objective))
        << ref.model;
}

TEST(GLMMModelBuilderPql, CbppBinomialEventsTrials) {
    const GlmmPqlData data = ReadGlmmPqlData("cbpp");
    ExpectFitMatches(CbppSettings(data), data, CbppCategories(data), GlmmPqlFitOf("cbpp"));
}

TEST(GLMMModelBuilderPql, PoissonRandomIntercept) {
    const GlmmPqlData data = ReadGlmmPqlData("poisson_ri");
    ExpectFitMatches(PoissonRiSettings(data), data, PoissonRiCategories(data), GlmmPqlFitOf("poisson_ri"));
}

}  // namespace glmm_model_builder_pql_test
