// The derivative passes against the objective they differentiate: the gradient equals central
// differences of the log-likelihood pass's objective, and the Newton-Raphson Hessian central
// differences of that gradient, for PL and REPL on sleepstudy (UN random, scaled-identity
// residual), Orthodont with a diagonal random block and frequency weights, Orthodont with a UN
// random block and a UN residual over the ages, Orthodont with AR1 blocks (whose second
// derivatives are not zero) on either side, without random effects, with ages missing (UN
// entries that do not enter every block) and regression weights, with a repeated block grouped
// by Sex, with a DIAG residual under both kinds of weight, and with two crossed variance
// components (InstEval).
//
// Tolerances: steps of 1e-4 times the theta (1e-4 for a correlation); the central differences'
// truncation error is then about 1e-8 relative and their rounding about 1e-9 of the objective's
// scale. Entries are compared to 1e-5 relative, relative to max(|entry|, 1e-3 * the largest
// entry of the vector or sqrt(|H_ii H_jj|)) so that an entry near 0 is judged at the scale of
// the others.

#include "DerivFixture.h"

#include "lsqcore/AkLsqStatus.h"

#include <algorithm>
#include <cmath>

namespace glmm_accum_stats_deriv_test {

using namespace derivtest;

constexpr double kRelTol = 1e-5;

double Step(double theta) { return 1e-4 * std::max(std::fabs(theta), 1.0e-2); }

struct Derivs {
    std::vector<double> gradient;
    ReVero_820::AkSymMatrix hessian;
};

Derivs AnalyticAt(Case& c, Model& m, const std::vector<double>& thetas, GLMMAccumStats::UpdateRowTypes kind) {
    m.thetas = thetas;
    Derivs d;
    EXPECT_TRUE(DerivPass(m, c.rows, kind, AkConst::HESSIAN_NEWTON_RAPHSON)) << c.label;
    d.gradient = m.acc->GetGradient();
    m.acc->GetHessian(d.hessian);
    return d;
}

void ExpectDerivativesMatchDifferences(Case c, C::ThetaEstType type) {
    const std::string label = c.label + (type == C::THETA_PL ? " PL" : " REPL");
    aktest::VectorRecordSource source(c.rows);
    Model m;
    Make(m, c.settings, source, c.nCats, type, c.thetas, c.fixedScale);
    ASSERT_TRUE(m.acc != nullptr) << label;
    ASSERT_TRUE(m.acc->GetStatus().IsOK()) << label;
    const int n = static_cast<int>(c.thetas.size());
    const Derivs at = AnalyticAt(c, m, c.thetas, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN);
    ASSERT_EQ(static_cast<int>(at.gradient.size()), n) << label;
    ASSERT_EQ(at.hessian.GetNRows(), n) << label;

    std::vector<double> fdGradient(static_cast<std::size_t>(n));
    std::vector<std::vector<double>> fdHessian(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (int j = 0; j < n; ++j) {
        const double h = Step(c.thetas[static_cast<std::size_t>(j)]);
        std::vector<double> plus = c.thetas, minus = c.thetas;
        plus[static_cast<std::size_t>(j)] += h;
        minus[static_cast<std::size_t>(j)] -= h;
        m.thetas = plus;
        const double fPlus = Objective(m, c.rows);
        m.thetas = minus;
        const double fMinus = Objective(m, c.rows);
        fdGradient[static_cast<std::size_t>(j)] = (fPlus - fMinus) / (2.0 * h);
        const std::vector<double> gPlus = AnalyticAt(c, m, plus, GLMMAccumStats::UPDATE_GRADIENT).gradient;
        const std::vector<double> gMinus = AnalyticAt(c, m, minus, GLMMAccumStats::UPDATE_GRADIENT).gradient;
        ASSERT_EQ(static_cast<int>(gPlus.size()), n) << label;
        for (int i = 0; i < n; ++i)
            fdHessian[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                (gPlus[static_cast<std::size_t>(i)] - gMinus[static_cast<std::size_t>(i)]) / (2.0 * h);
    }
    double largest = 0.0;
    for (double g : fdGradient) largest = std::max(largest, std::fabs(g));
    for (int i = 0; i < n; ++i) {
        const double fd = fdGradient[static_cast<std::size_t>(i)];
        EXPECT_NEAR(at.gradient[static_cast<std::size_t>(i)], fd, kRelTol * std::max(std::fabs(fd), 1e-3 * largest))
            << label << " gradient " << i;
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            const double fd = 0.5 * (fdHessian[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] +
                                     fdHessian[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)]);
            const double scale = std::sqrt(std::fabs(fdHessian[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] *
                                                     fdHessian[static_cast<std::size_t>(j)][static_cast<std::size_t>(j)]));
            EXPECT_NEAR(at.hessian.GetElem(i, j), fd, kRelTol * std::max(std::fabs(fd), 1e-3 * scale))
                << label << " Hessian " << i << "," << j;
        }
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back(Sleepstudy({500.0, 20.0, 40.0, 700.0}));
    {
        // A fixed residual scale: G parameters only.
        Case c = Sleepstudy({500.0, 20.0, 40.0});
        c.fixedScale = true;
        c.label = "sleepstudy UN, fixed scale";
        cases.push_back(c);
    }
    {
        Case c = Orthodont(C::COVAR_DIAG, false, C::COVAR_ID, true, {3.0, 0.04, 1.8});
        c.label = "Orthodont DIAG random, frequency weights";
        cases.push_back(c);
    }
    {
        Case c = Orthodont(C::COVAR_UN, true, C::COVAR_UN, false,
                           {3.0, -0.1, 0.03, 2.0, 0.6, 2.2, 0.5, 0.7, 2.4, 0.4, 0.5, 0.8, 2.6});
        c.label = "Orthodont UN random, UN repeated";
        cases.push_back(c);
    }
    {
        Case c = Orthodont(C::COVAR_UN, true, C::COVAR_AR1, false, {3.0, -0.1, 0.03, 2.0, 0.4});
        c.label = "Orthodont UN random, AR1 repeated";
        cases.push_back(c);
    }
    {
        Case c = Orthodont(C::COVAR_AR1, false, C::COVAR_ID, true, {2.5, 0.3, 1.9});
        c.label = "Orthodont AR1 random, frequency weights";
        cases.push_back(c);
    }
    {
        // Without random effects (q = 0) the R pieces stand alone.
        OrthodontOptions o;
        o.random = false;
        Case c = Orthodont(C::COVAR_UN, true, C::COVAR_AR1, o, {2.2, 0.5});
        c.label = "Orthodont no random effects, AR1 repeated";
        cases.push_back(c);
    }
    {
        // Missing ages: UN parameters of an absent age do not enter that subject's block;
        // regression weights make D R D differ from R.
        OrthodontOptions o;
        o.dropSomeAges = true;
        o.regressionWeights = true;
        Case c = Orthodont(C::COVAR_UN, true, C::COVAR_UN, o,
                           {3.0, -0.1, 0.03, 2.0, 0.6, 2.2, 0.5, 0.7, 2.4, 0.4, 0.5, 0.8, 2.6});
        c.label = "Orthodont UN random, UN repeated, missing ages, regression weights";
        cases.push_back(c);
    }
    {
        // A repeated block grouped by Sex: each group's thetas enter only its subjects' blocks.
        OrthodontOptions o;
        o.groupBySex = true;
        Case c = Orthodont(C::COVAR_DIAG, true, C::COVAR_AR1, o, {3.0, 0.04, 2.0, 0.4, 1.5, 0.2});
        c.label = "Orthodont DIAG random, AR1 repeated by Sex";
        cases.push_back(c);
    }
    {
        // A diagonal residual over the ages (DIAG) with regression and frequency weights.
        OrthodontOptions o;
        o.frequencyWeights = true;
        o.regressionWeights = true;
        o.dropSomeAges = true;
        Case c = Orthodont(C::COVAR_UN, true, C::COVAR_DIAG, o, {3.0, -0.1, 0.03, 2.0, 1.5, 2.5, 1.2});
        c.label = "Orthodont UN random, DIAG repeated, both weights, missing ages";
        cases.push_back(c);
    }
    // Two crossed variance components of 48 and 80 levels in one super-subject; the second
    // thetas put some leading diagonal entries within 1e-2 of 1, so that the pass sweeps the Z
    // rows after all.
    cases.push_back(Crossed({0.08, 0.25, 1.4}));
    {
        Case c = Crossed({0.002, 0.25, 1.4});
        c.label = "InstEval crossed, small student variance";
        cases.push_back(c);
    }
    return cases;
}

TEST(GLMMAccumStatsDeriv, GradientAndNewtonHessianEqualCentralDifferencesOfTheObjective) {
    for (const Case& c : Cases())
        for (C::ThetaEstType type : {C::THETA_PL, C::THETA_REPL}) ExpectDerivativesMatchDifferences(c, type);
}

using namespace derivtest;

// Kind 3 leaves the Hessian of the last pass as it was and kind 4 the gradient; finishing a
// derivative pass that was not prepared is error 303 and changes neither.
TEST(GLMMAccumStatsDeriv, GradientOnlyAndHessianOnlyPassesLeaveTheOtherPartAlone) {
    Case c = Sleepstudy({500.0, 20.0, 40.0, 700.0});
    aktest::VectorRecordSource source(c.rows);
    Model m;
    Make(m, c.settings, source, c.nCats, C::THETA_REPL, c.thetas);
    ASSERT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, AkConst::HESSIAN_NEWTON_RAPHSON));
    const std::vector<double> g0 = m.acc->GetGradient();
    ReVero_820::AkSymMatrix h0;
    m.acc->GetHessian(h0);

    m.thetas = {450.0, 25.0, 45.0, 650.0};
    ASSERT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_GRADIENT, AkConst::HESSIAN_NEWTON_RAPHSON));
    const std::vector<double> g1 = m.acc->GetGradient();
    ReVero_820::AkSymMatrix h1;
    m.acc->GetHessian(h1);
    EXPECT_NE(g1, g0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j <= i; ++j) EXPECT_EQ(h1.GetElem(i, j), h0.GetElem(i, j)) << i << j;

    ASSERT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_HESSIAN, AkConst::HESSIAN_NEWTON_RAPHSON));
    EXPECT_EQ(m.acc->GetGradient(), g1);
    ReVero_820::AkSymMatrix h2;
    m.acc->GetHessian(h2);
    EXPECT_NE(h2.GetElem(0, 0), h0.GetElem(0, 0));

    EXPECT_FALSE(m.acc->FinishComputeDeriv());
    EXPECT_EQ(m.acc->GetStatus().GetErrorCode(), ReVero_820::AkLsqStatus::kBadRequest);
    EXPECT_EQ(m.acc->GetGradient(), g1);
}

}  // namespace glmm_accum_stats_deriv_test
