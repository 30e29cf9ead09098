// Whole restricted-likelihood fits through the component (factory, algorithm and the model
// builder it runs) with structured residual and random-effect covariances, against nlme's optima
// (tests/data/nlme_structures_r.csv, tools/refgen/glmmfit_nlme_structures.R: gls and lme with
// tolerance 1e-12, their optima checked there to lie within 1e-5 of each parameter of the minimum
// by a Newton step):
//   Orthodont distance ~ age * Sex with a residual block over the age within Subject and no
//   random block: AR1, CS, ARMA11, UN, ARH1 and CSH against gls with corAR1, corCompSymm,
//   corARMA(1, 1), corSymm + varIdent, corAR1 + varIdent and corCompSymm + varIdent;
//   Ovary follicles ~ sin(2 pi Time) + cos(2 pi Time) with a DIAG random block (intercept and
//   sin) by Mare and an AR1 residual over the observation's index within Mare, against lme with
//   pdDiag and corAR1.
// The covariance parameters agree to 1e-4 relative, the fixed effects to 1e-5 relative, and the
// objective, minus twice the restricted log-likelihood with (n - rank X) ln 2 pi as nlme counts
// it, to 1e-8 relative of -2 logLik: so differences of the objective between two structures on
// the same data equal those of -2 logLik to 1e-5.
// The fits run with the settings' default optimizer options (Fisher scoring, relative parameter
// change below 1e-6) except the iteration limit, raised from 100 to 200: Fisher scoring of ARMA11
// on Orthodont (rho near 0.96, phi and rho strongly dependent) converges linearly and needs more
// than 100 iterations; the others stop well before.

#include "AlgorithmFixture.h"
#include "DerivFixture.h"
#include "LmerOptimumFixture.h"
#include "ModelBuilderFixture.h"

#include "glmmfit/settings/GLMMStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace glmm_cov_structure_fit_test {

using namespace buildertest;
using derivtest::Case;
using glmmestimationtest::LmerOptimum;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;

constexpr double kThetaTolerance = 1e-4;     // relative, covariance parameters
constexpr double kBetaTolerance = 1e-5;      // relative, fixed effects
constexpr double kObjectiveTolerance = 1e-8; // relative, objective against -2 logLik
constexpr double kDifferenceTolerance = 1e-5; // absolute, objective differences
constexpr int kMaxIterations = 200;           // optimizer iterations of one fit

const std::vector<LmerOptimum>& References() {
    static const std::vector<LmerOptimum> optima =
        glmmestimationtest::ReadLmerOptima(std::string(AK_SOURCE_TESTS_DIR) + "/data/nlme_structures_r.csv");
    return optima;
}

const LmerOptimum& ReferenceOf(const std::string& model) {
    for (const LmerOptimum& o : References()) {
        if (o.model == model) return o;
    }
    static const LmerOptimum kNone;
    ADD_FAILURE() << "no reference for " << model;
    return kNone;
}

void Tighten(GLMMSettings& s) {
    s.SetThetaEstType(C::THETA_REPL);
    EXPECT_TRUE(s.SetMaxIterations(kMaxIterations));
}

// The Orthodont model of the fixture with the iteration limit raised.
Case OrthodontRepeated(C::CovarType residual) {
    Case c = derivtest::OrthodontRepeated(residual);
    Tighten(c.settings);
    return c;
}

// Ovary: 0 follicles, 1 sin(2 pi Time), 2 cos(2 pi Time), 3 Mare, 4 the observation's index
// within Mare in time order (0 .. 30). follicles ~ 1 + sin + cos; random intercept and sin by
// Mare, DIAG; AR1 residual over the index within Mare.
Case OvaryDiagAr1() {
    Case c;
    c.label = "Ovary";
    constexpr double kTwoPi = 2.0 * 3.141592653589793;
    const std::vector<std::vector<double>> data = accumtest::ReadRows(
        std::string(AK_TESTDATA_DIR) + "/Ovary.csv", {"follicles", "Time", "Mare"}, {"Mare"});
    std::map<double, std::vector<double>> times; // the sorted times of each mare
    for (const std::vector<double>& r : data) times[r[2]].push_back(r[1]);
    int maxCount = 0;
    for (auto& [mare, t] : times) {
        std::sort(t.begin(), t.end());
        maxCount = std::max(maxCount, static_cast<int>(t.size()));
    }
    for (const std::vector<double>& r : data) {
        const std::vector<double>& t = times[r[2]];
        const auto index = std::lower_bound(t.begin(), t.end(), r[1]) - t.begin();
        c.rows.push_back({r[0], std::sin(kTwoPi * r[1]), std::cos(kTwoPi * r[1]), r[2], static_cast<double>(index)});
    }
    EXPECT_EQ(maxCount, 31);
    const std::vector<int> vars = {4, 1, 2};
    GLMMSettings& s = c.settings;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddFactor(4, maxCount), 0);
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_GT(s.AddCovariate(2), 0);
    EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 1, {}, {1})));
    EXPECT_TRUE(s.AddModelEffect(glmmdesigntest::Effect(vars, 1, {}, {2})));
    AkGLMM_800::GLMMRandomSpec block;
    block.AddEffect(ReVero_820::AkModelEffect());
    block.AddEffect(glmmdesigntest::Effect(vars, 1, {}, {1}));
    block.AddSubjectVar(3);
    block.SetCovarianceType(C::COVAR_DIAG);
    EXPECT_TRUE(s.AddRandomSpec(block));
    AkGLMM_800::GLMMRandomSpec rep;
    rep.AddEffect(glmmdesigntest::Effect(vars, 1, {4}));
    rep.AddSubjectVar(3);
    rep.SetCovarianceType(C::COVAR_AR1);
    EXPECT_TRUE(s.SetRepeated(rep));
    c.nCats = {{3, static_cast<int>(times.size())}, {4, maxCount}};
    Tighten(s);
    return c;
}

// Fits the case and compares thetas, fixed effects and the objective with the reference;
// answers the objective (NaN when the fit failed).
double ExpectFitMatches(const Case& c, const LmerOptimum& ref, const std::string& label) {
    algotest::AlgoRun run;
    algotest::RunAlgorithm(run, c.settings, c.rows, c.nCats);
    EXPECT_TRUE(run.status.IsOK()) << label << " status " << run.status.GetErrorCode();
    if (!run.status.IsOK() || run.algorithm == nullptr || !run.algorithm->IsModelBuilt()) return std::nan("");
    EXPECT_FALSE(run.HasWarning(true, S::kIterationLimit)) << label;
    // Every case has a random or a non-default repeated block: the mixed-model builder fits it.
    const AkGLMM_800::GLMMModelBuilder* builder = run.algorithm->GetModelBuilder();
    EXPECT_NE(builder, nullptr) << label;
    if (builder == nullptr) return std::nan("");

    const std::vector<double>& theta = builder->GetTheta();
    EXPECT_EQ(theta.size(), ref.thetas.size()) << label;
    for (std::size_t k = 0; k < theta.size() && k < ref.thetas.size(); ++k)
        EXPECT_NEAR(theta[k], ref.thetas[k], kThetaTolerance * std::fabs(ref.thetas[k]))
            << label << " " << ref.thetaNames[k];

    const std::vector<double>& beta = builder->GetBeta();
    for (int i = 0; i < ref.NFixef(); ++i) {
        const auto col = static_cast<std::size_t>(ref.fixefColumns[static_cast<std::size_t>(i)]);
        EXPECT_LT(col, beta.size()) << label;
        if (col >= beta.size()) continue;
        const double b = ref.fixef[static_cast<std::size_t>(i)];
        EXPECT_NEAR(beta[col], b, kBetaTolerance * std::fabs(b)) << label << " " << ref.fixefNames[static_cast<std::size_t>(i)];
    }

    const double objective = builder->GetAccumStats()->GetObjective();
    EXPECT_NEAR(objective, ref.objective, kObjectiveTolerance * std::fabs(ref.objective)) << label;
    return objective;
}

TEST(GLMMCovStructureFit, OrthodontResidualStructuresAgainstGls) {
    struct StructureCase {
        C::CovarType type;
        const char* model;
    };
    const StructureCase cases[] = {{C::COVAR_AR1, "Orthodont_AR1"},   {C::COVAR_CS, "Orthodont_CS"},
                                   {C::COVAR_ARMA11, "Orthodont_ARMA11"}, {C::COVAR_UN, "Orthodont_UN"},
                                   {C::COVAR_ARH1, "Orthodont_ARH1"}, {C::COVAR_CSH, "Orthodont_CSH"}};
    std::vector<double> objectives;
    std::vector<double> references;
    for (const StructureCase& sc : cases) {
        const LmerOptimum& ref = ReferenceOf(sc.model);
        objectives.push_back(ExpectFitMatches(OrthodontRepeated(sc.type), ref, sc.model));
        references.push_back(ref.objective);
    }
    // Every structure against the first: the objectives differ as nlme's criteria do.
    for (std::size_t k = 1; k < objectives.size(); ++k)
        EXPECT_NEAR(objectives[k] - objectives[0], references[k] - references[0], kDifferenceTolerance)
            << cases[k].model << " - " << cases[0].model;
}

TEST(GLMMCovStructureFit, OvaryDiagonalRandomBlockWithAr1ResidualAgainstLme) {
    ExpectFitMatches(OvaryDiagAr1(), ReferenceOf("Ovary_DIAG_AR1"), "Ovary DIAG + AR1");
}

using namespace buildertest;
using derivtest::Case;
namespace C = GLMMConst_800;

// ARMA11 with phi = rho is AR1 with that rho: V_ARMA(s2, r, r) = V_AR1(s2, r). By the chain rule
// the AR1 gradient in rho is the sum of the ARMA11 gradients in phi and rho, and each Hessian
// (Newton-Raphson and the Fisher form) in rho is the sum over the ARMA11 (phi, rho) block: a check
// of the ARMA11 R-inverse products inside the accumulated statistics against the AR1 ones.
TEST(GLMMCovStructureFit, Arma11WithPhiEqualRhoIsAr1InTheDerivativePasses) {
    constexpr double kRelative = 1e-9; // the two structures' rounding differs only in the sums
    const double s2 = 5.2, r = 0.6;
    for (const AkConst::AkHessianCompMethod method : {AkConst::HESSIAN_FISHER_SCORING, AkConst::HESSIAN_NEWTON_RAPHSON}) {
        ReVero_820::AkSymMatrix ar1, arma;
        std::vector<double> gAr1, gArma;
        for (const bool isArma : {false, true}) {
            const Case c = OrthodontRepeated(isArma ? C::COVAR_ARMA11 : C::COVAR_AR1);
            aktest::VectorRecordSource source(c.rows);
            accumtest::Model m;
            accumtest::Make(m, c.settings, source, c.nCats, C::THETA_REPL,
                            isArma ? std::vector<double>{s2, r, r} : std::vector<double>{s2, r});
            ASSERT_TRUE(derivtest::DerivPass(m, c.rows, AkGLMM_800::GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, method));
            m.acc->GetHessian(isArma ? arma : ar1);
            (isArma ? gArma : gAr1) = m.acc->GetGradient();
        }
        ASSERT_EQ(gAr1.size(), 2u);
        ASSERT_EQ(gArma.size(), 3u);
        auto near = [&](double got, double want, const char* what) {
            EXPECT_NEAR(got, want, kRelative * std::max(1.0, std::fabs(want))) << what << " method " << method;
        };
        near(gArma[0], gAr1[0], "gradient sigma2");
        near(gArma[1] + gArma[2], gAr1[1], "gradient rho");
        near(arma.GetElem(0, 0), ar1.GetElem(0, 0), "H(sigma2, sigma2)");
        near(arma.GetElem(1, 0) + arma.GetElem(2, 0), ar1.GetElem(1, 0), "H(rho, sigma2)");
        near(arma.GetElem(1, 1) + 2.0 * arma.GetElem(2, 1) + arma.GetElem(2, 2), ar1.GetElem(1, 1), "H(rho, rho)");
    }
}

}  // namespace glmm_cov_structure_fit_test
