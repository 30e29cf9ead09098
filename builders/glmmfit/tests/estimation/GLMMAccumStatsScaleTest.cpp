// The scale matrices of a transformed X built from the factor tables' covariate statistics:
// one covariate x of mean m and standard deviation s gives factor 1/s and centre m with an
// intercept, S = [[1, -m/s], [0, 1/s]] per category block (thresholds with the opposite sign for
// an ordinal target), and without an intercept factor 1/sqrt(m^2 + s^2). Before a pass has swept
// the fixed parameters every parameter counts as redundant and keeps factor 1.

#include "MultinomialFixture.h"

#include <cmath>
#include <string>

namespace glmm_accum_stats_scale_test {

using namespace accumtest;
using namespace multinomialtest;
namespace C = GLMMConst_800;

void CovariateStats(const Model& m, double& mean, double& sd) {
    const auto* tables = m.b.design->GetFactorTables();
    ASSERT_FALSE(tables->GetCovEffectMeans().empty());
    mean = tables->GetCovEffectMeans()[0];
    sd = tables->GetCovEffectStddev()[0];
    ASSERT_GT(sd, 0.0);
}

void ExpectMatrix(const ReVero_820::AkRectMatrix* m, const std::vector<std::vector<double>>& expected,
                  const std::string& label) {
    ASSERT_NE(m, nullptr) << label;
    ASSERT_EQ(m->GetNRows(), static_cast<int>(expected.size())) << label;
    ASSERT_EQ(m->GetNCols(), static_cast<int>(expected.size())) << label;
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(m->GetElem(static_cast<int>(i), static_cast<int>(k)), expected[i][k],
                        1e-14 * std::max(1.0, std::fabs(expected[i][k])))
                << label << i << k;
}

TEST(GLMMAccumStatsScale, NominalWithInterceptRepeatsTheCategoryBlock) {
    const std::vector<std::vector<double>> rows = Rows();
    Fit fit(true, false, C::THETA_PL, {0.7, 1.4, 1.3}, rows);
    GLMMAccumStats& acc = *fit.m.acc;
    ASSERT_TRUE(LLPass(acc, rows));
    double m = 0.0;
    double s = 0.0;
    CovariateStats(fit.m, m, s);
    ASSERT_TRUE(acc.ComputeScaleMatrix());
    ASSERT_NE(acc.GetDiagScaleMatrix(), nullptr);
    EXPECT_EQ(acc.GetDiagScaleMatrix()->AsVectorConst(), (std::vector<double>{1.0 / s}));
    ExpectMatrix(acc.GetRectScaleMatrix(), {{1, -m / s, 0, 0}, {0, 1 / s, 0, 0}, {0, 0, 1, -m / s}, {0, 0, 0, 1 / s}},
                 "S");
    ExpectMatrix(acc.GetRectScaleMatrixInv(), {{1, m, 0, 0}, {0, s, 0, 0}, {0, 0, 1, m}, {0, 0, 0, s}}, "S^-1");
    EXPECT_NEAR(acc.GetScaleJacobian(), 1.0 / (s * s), 1e-15);
}

TEST(GLMMAccumStatsScale, OrdinalThresholdsTakeTheOppositeSign) {
    const std::vector<std::vector<double>> rows = Rows();
    Fit fit(false, false, C::THETA_PL, {0.9, 1.3}, rows);
    GLMMAccumStats& acc = *fit.m.acc;
    ASSERT_TRUE(LLPass(acc, rows));
    double m = 0.0;
    double s = 0.0;
    CovariateStats(fit.m, m, s);
    ASSERT_TRUE(acc.ComputeScaleMatrix());
    ExpectMatrix(acc.GetRectScaleMatrix(), {{1, 0, m / s}, {0, 1, m / s}, {0, 0, 1 / s}}, "S");
    ExpectMatrix(acc.GetRectScaleMatrixInv(), {{1, 0, -m}, {0, 1, -m}, {0, 0, s}}, "S^-1");
    EXPECT_NEAR(acc.GetScaleJacobian(), 1.0 / s, 1e-15);
}

TEST(GLMMAccumStatsScale, NominalWithoutInterceptScalesByTheRootMeanSquare) {
    const std::vector<std::vector<double>> rows = Rows();
    GLMMSettings settings = Settings(true, false);
    settings.SetInterceptUse(false);
    aktest::VectorRecordSource source(rows);
    Model model;
    Make(model, settings, source, {{kSubject, 5}}, C::THETA_PL, {0.7, 1.4, 1.3});
    std::vector<double> beta;
    std::vector<double> gamma;
    AkGLMM_800::GLMMYWAdapter adapter(model.b.settings, *model.b.design, beta, gamma, model.b.warnings, false);
    model.acc->SetYWAdapter(&adapter);
    ASSERT_TRUE(LLPass(*model.acc, rows));
    double m = 0.0;
    double s = 0.0;
    CovariateStats(model, m, s);
    ASSERT_TRUE(model.acc->ComputeScaleMatrix());
    const double factor = 1.0 / std::sqrt(m * m + s * s);
    const std::vector<double>& d = model.acc->GetDiagScaleMatrix()->AsVectorConst();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(d[0], factor, 1e-15);
    EXPECT_NEAR(d[1], factor, 1e-15);
    EXPECT_NEAR(model.acc->GetScaleJacobian(), factor * factor, 1e-15);
    EXPECT_EQ(model.acc->GetRectScaleMatrix(), nullptr);
}

TEST(GLMMAccumStatsScale, ARedundantParameterKeepsFactorOne) {
    // No pass has swept the fixed parameters yet: none is known to be estimable.
    const std::vector<std::vector<double>> rows = Rows();
    Fit fit(true, false, C::THETA_PL, {0.7, 1.4, 1.3}, rows);
    GLMMAccumStats& acc = *fit.m.acc;
    ASSERT_TRUE(acc.ComputeScaleMatrix());
    EXPECT_EQ(acc.GetDiagScaleMatrix()->AsVectorConst(), (std::vector<double>{1.0}));
    ExpectMatrix(acc.GetRectScaleMatrix(), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, "S");
    EXPECT_EQ(acc.GetScaleJacobian(), 1.0);
}

}  // namespace glmm_accum_stats_scale_test
