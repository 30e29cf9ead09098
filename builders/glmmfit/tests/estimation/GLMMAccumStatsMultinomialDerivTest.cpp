// The derivative passes of nominal and ordinal targets: a 3-category target with a random
// intercept per subject (one variance per nominal category) and the residual scale phi, at
// fixed beta, gamma and outer iteration, so that the pseudo-responses do not move with the
// thetas. Each record's residual block is phi times a fixed matrix, so dR*/dphi = R*/phi.
//
// - Gradient and Newton-Raphson Hessian, PL and REPL, with and without frequency weights (and
//   with the scale held at 1, the G variances alone), equal
//   central differences of the pass's objective and of its gradient (1e-5 relative; steps of
//   1e-4 times the theta leave a truncation error near 1e-8 relative).
// - The Fisher form equals tr(V^-1 Vdot_k V^-1 Vdot_l) (REPL: tr(P Vdot_k P Vdot_l),
//   P = V^-1 - V^-1 X (X'V^-1X)^-1 X'V^-1) computed from the dense V of all rows, records
//   repeated f times; to 1e-8 relative to sqrt(F_kk F_ll) (factorizations of matrices of order
//   at most 80, conditioned below 1e4). The blocks are linear in the thetas: no second
//   derivatives.
// - No allocation per record after the first super-subject.

#include "DerivFixture.h"
#include "MultinomialFixture.h"

#include "ArmedAllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace glmm_accum_stats_multinomial_deriv_test {

using namespace multinomialtest;

constexpr double kRelTol = 1e-5;
constexpr double kPhi = 1.3;

double Step(double theta) { return 1e-4 * std::max(std::fabs(theta), 1.0e-2); }

struct Case {
    bool nominal;
    bool frequency;
    C::ThetaEstType type;
    bool fixedScale = false;  // phi held at 1: the G variances alone, no kept records

    std::string Label() const {
        return std::string(nominal ? "nominal" : "ordinal") + (frequency ? " frequency" : "") +
               (fixedScale ? " fixed scale" : "") + (type == C::THETA_PL ? " PL" : " REPL");
    }
    double Phi() const { return fixedScale ? 1.0 : kPhi; }
    // The G variances (one per nominal category), then phi unless it is fixed.
    std::vector<double> Thetas() const {
        std::vector<double> t = nominal ? std::vector<double>{0.7, 1.4} : std::vector<double>{0.9};
        if (!fixedScale)
            t.push_back(kPhi);
        return t;
    }
};

const Case kCases[] = {
    {true, false, C::THETA_PL},         {true, false, C::THETA_REPL},       {true, true, C::THETA_PL},
    {true, true, C::THETA_REPL},        {false, false, C::THETA_PL},        {false, false, C::THETA_REPL},
    {false, true, C::THETA_PL},         {false, true, C::THETA_REPL},       {true, true, C::THETA_REPL, true},
    {false, false, C::THETA_PL, true},
};

// The fit of the later outer iteration: eta from the fixed beta and gamma.
std::unique_ptr<Fit> LaterFit(const Case& c, const std::vector<std::vector<double>>& rows) {
    auto fit = std::make_unique<Fit>(c.nominal, c.frequency, c.type, c.Thetas(), rows, c.fixedScale);
    fit->beta = c.nominal ? kNominalBeta : kOrdinalBeta;
    fit->SetGamma(c.nominal ? kNominalGamma : kOrdinalGamma);
    fit->adapter->IncrementJ();
    return fit;
}

struct Derivs {
    std::vector<double> gradient;
    ReVero_820::AkSymMatrix hessian;
};

Derivs AnalyticAt(Fit& fit, const std::vector<std::vector<double>>& rows, const std::vector<double>& thetas,
                  GLMMAccumStats::UpdateRowTypes kind, AkConst::AkHessianCompMethod method) {
    fit.m.thetas = thetas;
    Derivs d;
    EXPECT_TRUE(derivtest::DerivPass(fit.m, rows, kind, method));
    d.gradient = fit.m.acc->GetGradient();
    fit.m.acc->GetHessian(d.hessian);
    return d;
}

TEST(GLMMAccumStatsMultinomialDeriv, GradientAndNewtonHessianEqualCentralDifferences) {
    const std::vector<std::vector<double>> rows = Rows();
    for (const Case& c : kCases) {
        const std::string label = c.Label();
        SCOPED_TRACE(label);
        const std::unique_ptr<Fit> fit = LaterFit(c, rows);
        const std::vector<double> thetas = c.Thetas();
        const std::size_t n = thetas.size();
        const Derivs at =
            AnalyticAt(*fit, rows, thetas, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, AkConst::HESSIAN_NEWTON_RAPHSON);
        ASSERT_EQ(at.gradient.size(), n);
        ASSERT_EQ(at.hessian.GetNRows(), static_cast<int>(n));
        std::vector<double> fdGradient(n);
        Matrix fdHessian(n, std::vector<double>(n));
        for (std::size_t j = 0; j < n; ++j) {
            const double h = Step(thetas[j]);
            std::vector<double> plus = thetas, minus = thetas;
            plus[j] += h;
            minus[j] -= h;
            fit->m.thetas = plus;
            const double fPlus = derivtest::Objective(fit->m, rows);
            fit->m.thetas = minus;
            const double fMinus = derivtest::Objective(fit->m, rows);
            fdGradient[j] = (fPlus - fMinus) / (2.0 * h);
            const std::vector<double> gPlus =
                AnalyticAt(*fit, rows, plus, GLMMAccumStats::UPDATE_GRADIENT, AkConst::HESSIAN_NEWTON_RAPHSON).gradient;
            const std::vector<double> gMinus =
                AnalyticAt(*fit, rows, minus, GLMMAccumStats::UPDATE_GRADIENT, AkConst::HESSIAN_NEWTON_RAPHSON).gradient;
            ASSERT_EQ(gPlus.size(), n);
            ASSERT_EQ(gMinus.size(), n);
            for (std::size_t i = 0; i < n; ++i) fdHessian[i][j] = (gPlus[i] - gMinus[i]) / (2.0 * h);
        }
        double largest = 0.0;
        for (double g : fdGradient) largest = std::max(largest, std::fabs(g));
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR(at.gradient[i], fdGradient[i], kRelTol * std::max(std::fabs(fdGradient[i]), 1e-3 * largest))
                << "gradient " << i;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j <= i; ++j) {
                const double scale = std::sqrt(std::fabs(fdHessian[i][i] * fdHessian[j][j]));
                const double fd = 0.5 * (fdHessian[i][j] + fdHessian[j][i]);
                EXPECT_NEAR(at.hessian.GetElem(static_cast<int>(i), static_cast<int>(j)), fd,
                            kRelTol * std::max(std::fabs(fd), scale))
                    << "Hessian " << i << "," << j;
            }
    }
}

// ---- the dense expected information

double TraceProd(const Matrix& a, const Matrix& b) {
    double t = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a.size(); ++j) t += a[i][j] * b[j][i];
    return t;
}

// V of all rows (record major, J rows per record) and its derivatives: Z E_kk Z' within a
// subject for the G variance k, the record's block divided by phi for phi (phi 0: fixed, no
// theta).
Matrix DenseFisher(const std::vector<DenseRecord>& records, const std::vector<double>& gVariances, double phi,
                   bool reml) {
    const std::size_t rowsPerRecord = kJ;
    const std::size_t n = records.size() * rowsPerRecord;
    const std::size_t nG = gVariances.size();
    const std::size_t nTheta = nG + (phi > 0.0 ? 1 : 0);
    Matrix v = Zeros(n, n), x;
    std::vector<Matrix> vdot(nTheta, Zeros(n, n));
    for (std::size_t a = 0; a < n; ++a) {
        const DenseRecord& ra = records[a / rowsPerRecord];
        x.push_back(ra.x[a % rowsPerRecord]);
        for (std::size_t b = 0; b < n; ++b) {
            const DenseRecord& rb = records[b / rowsPerRecord];
            if (ra.subject == rb.subject)
                for (std::size_t k = 0; k < nG; ++k) {
                    const double zz = ra.z[a % rowsPerRecord][k] * rb.z[b % rowsPerRecord][k];
                    v[a][b] += gVariances[k] * zz;
                    vdot[k][a][b] = zz;
                }
            if (a / rowsPerRecord == b / rowsPerRecord) {
                const double r = ra.r[a % rowsPerRecord][b % rowsPerRecord];
                v[a][b] += r;
                if (nTheta > nG)
                    vdot[nG][a][b] = r / phi;
            }
        }
    }
    Matrix p = Inverse(v);
    if (reml) {
        const Matrix vinvX = Mul(p, x);
        const Matrix ainv = Inverse(Mul(Trans(x), vinvX));
        const Matrix h = Mul(Mul(vinvX, ainv), Trans(vinvX));
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) p[i][j] -= h[i][j];
    }
    std::vector<Matrix> pv;
    for (const Matrix& d : vdot) pv.push_back(Mul(p, d));
    Matrix fisher = Zeros(nTheta, nTheta);
    for (std::size_t k = 0; k < nTheta; ++k)
        for (std::size_t l = 0; l < nTheta; ++l) fisher[k][l] = TraceProd(pv[k], pv[l]);
    return fisher;
}

TEST(GLMMAccumStatsMultinomialDeriv, FisherFormEqualsTheDenseExpectedInformation) {
    const std::vector<std::vector<double>> rows = Rows();
    for (const Case& c : kCases) {
        const std::string label = c.Label();
        SCOPED_TRACE(label);
        const std::unique_ptr<Fit> fit = LaterFit(c, rows);
        const std::vector<double> thetas = c.Thetas();
        const std::vector<double> gVariances(thetas.begin(), thetas.begin() + (c.nominal ? 2 : 1));
        const Matrix dense =
            DenseFisher(DenseRecords(*fit, rows, true, c.nominal ? kNominalGamma : kOrdinalGamma, c.Phi(), c.frequency),
                        gVariances, c.fixedScale ? 0.0 : c.Phi(), c.type == C::THETA_REPL);
        const Derivs scoring =
            AnalyticAt(*fit, rows, thetas, GLMMAccumStats::UPDATE_HESSIAN, AkConst::HESSIAN_FISHER_SCORING);
        AnalyticAt(*fit, rows, thetas, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, AkConst::HESSIAN_NEWTON_RAPHSON);
        fit->m.acc->ComputeFisherHess();
        ReVero_820::AkSymMatrix afterNewton;
        fit->m.acc->GetHessian(afterNewton);
        const int n = static_cast<int>(thetas.size());
        ASSERT_EQ(scoring.hessian.GetNRows(), n);
        ASSERT_EQ(afterNewton.GetNRows(), n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                const double tol = 1e-8 * std::sqrt(std::fabs(dense[i][i] * dense[j][j]));
                EXPECT_NEAR(scoring.hessian.GetElem(i, j), dense[i][j], tol) << i << "," << j;
                EXPECT_NEAR(afterNewton.GetElem(i, j), dense[i][j], tol) << "after NR " << i << "," << j;
            }
    }
}

// After the first super-subject (and the first record of the second, which closes it) a
// derivative pass allocates nothing per record. The subject with the most records comes first,
// so that the per-record lists have their final number of entries by then.
TEST(GLMMAccumStatsMultinomialDeriv, NoAllocationPerRecordAfterTheFirstSuperSubject) {
    const std::vector<std::vector<double>> original = Rows();
    std::vector<std::vector<double>> rows;
    for (const auto& row : original)
        if (row[kSubject] == 2.0) rows.push_back(row);
    const std::size_t first = rows.size();
    for (const auto& row : original)
        if (row[kSubject] != 2.0) rows.push_back(row);
    for (bool nominal : {true, false}) {
        const Case c{nominal, true, C::THETA_REPL};
        SCOPED_TRACE(c.Label());
        const std::unique_ptr<Fit> fit = LaterFit(c, rows);
        GLMMAccumStats& acc = *fit->m.acc;
        for (int pass = 0; pass < 2; ++pass) {
            acc.Reset(AkConst::HESSIAN_NEWTON_RAPHSON, false);
            ASSERT_TRUE(LLPass(acc, rows, GLMMAccumStats::UPDATE_LOGLIKELIHOOD_KEEP));
            const auto kind = GLMMAccumStats::UPDATE_GRADIENT_HESSIAN;
            ASSERT_TRUE(acc.UpdatePreparation(kind));
            std::size_t r = 0;
            for (; r <= first; ++r) ASSERT_EQ(acc.UpdateRecord(rows[r].data(), kind), GLMMAccumStats::kRowUsed);
            long count = 0;
            bool used = true;
            {
                AllocationCounting::ArmedCounter counter;
                for (; r < rows.size(); ++r) used = acc.UpdateRecord(rows[r].data(), kind) == GLMMAccumStats::kRowUsed && used;
                count = counter.Count();
            }
            EXPECT_TRUE(used);
            EXPECT_EQ(count, 0) << "pass " << pass;
            ASSERT_TRUE(acc.FinishComputeDeriv()) << acc.GetStatus().GetErrorCode();
        }
    }
}

}  // namespace glmm_accum_stats_multinomial_deriv_test
