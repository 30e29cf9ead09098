// The derivative passes of 3-category nominal and ordinal targets with a random intercept, at
// fixed beta, gamma and outer iteration, against tests/data/multinomial_fisher_numpy.csv
// (tools/refgen/glmmfit_multinomial_fisher.py): the records, beta and gamma of MultinomialFixture.h,
// and per model (with and without frequency weights) and criterion the objective, the gradient,
// the Newton-Raphson Hessian and the Fisher form (the expected information tr(V^-1 Vdot_k V^-1
// Vdot_l), REPL tr(P Vdot_k P Vdot_l)) computed in numpy from the dense V of all rows; the
// script checks its gradient and Hessian against Richardson differences of its objective.
//
// Tolerances 1e-8: the objective relative to itself, gradient entries relative to the larger of
// themselves and sqrt(F_kk), matrix entries relative to sqrt(|H_kk H_ll|) of the larger of the
// two forms' diagonals (both sides are direct factorizations of matrices of order at most 80,
// conditioned below 1e4).

#include "DerivFixture.h"
#include "MixedDerivativesFixture.h"
#include "MultinomialFixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace glmm_accum_stats_multinomial_fisher_test {

using namespace multinomialtest;
using glmmestimationtest::DenseMatrix;
using glmmestimationtest::DenseVector;
using glmmestimationtest::Iota;
using glmmestimationtest::LongCase;
using glmmestimationtest::ScalarOf;

constexpr double kTol = 1e-8;

const std::vector<LongCase>& Reference() {
    static const std::vector<LongCase> cases =
        glmmestimationtest::ReadLongCases(std::string(AK_SOURCE_TESTS_DIR) + "/data/multinomial_fisher_numpy.csv");
    return cases;
}

const LongCase* Find(const std::string& model, const std::string& criterion) {
    for (const LongCase& c : Reference())
        if (c.model == model && c.criterion == criterion) return &c;
    return nullptr;
}

// The records of the reference: rows of the five variables of MultinomialFixture.h.
std::vector<std::vector<double>> ReferenceRows() {
    const LongCase* data = Find("data", "records");
    EXPECT_NE(data, nullptr);
    std::vector<std::vector<double>> rows;
    if (data == nullptr) return rows;
    for (const auto& e : data->Entries("record")) {
        if (e.row >= static_cast<int>(rows.size())) rows.resize(static_cast<std::size_t>(e.row) + 1, std::vector<double>(5, 0.0));
        rows[static_cast<std::size_t>(e.row)][static_cast<std::size_t>(e.col)] = e.value;
    }
    return rows;
}

struct Derivs {
    std::vector<double> gradient;
    ReVero_820::AkSymMatrix hessian;
};

Derivs DerivPassAt(Fit& fit, const std::vector<std::vector<double>>& rows, GLMMAccumStats::UpdateRowTypes kind,
                   AkConst::AkHessianCompMethod method) {
    Derivs d;
    EXPECT_TRUE(derivtest::DerivPass(fit.m, rows, kind, method));
    d.gradient = fit.m.acc->GetGradient();
    fit.m.acc->GetHessian(d.hessian);
    return d;
}

TEST(GLMMAccumStatsMultinomialFisher, ReferenceDataAreTheFixture) {
    // The script writes the records the fixture generates, and the fixture's beta and gamma.
    const std::vector<std::vector<double>> rows = ReferenceRows();
    const std::vector<std::vector<double>> fixture = Rows();
    ASSERT_EQ(rows.size(), fixture.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t k = 0; k < fixture[r].size(); ++k)
            EXPECT_NEAR(rows[r][k], fixture[r][k], 1e-15) << "record " << r << " variable " << k;
    const struct {
        const char* name;
        const std::vector<double>& beta;
        const std::vector<double>& gamma;
    } sets[] = {{"nominal", kNominalBeta, kNominalGamma}, {"ordinal", kOrdinalBeta, kOrdinalGamma}};
    for (const auto& s : sets) {
        const LongCase* c = Find("data", s.name);
        ASSERT_NE(c, nullptr) << s.name;
        EXPECT_EQ(DenseVector(*c, "beta"), s.beta) << s.name;
        EXPECT_EQ(DenseVector(*c, "gamma"), s.gamma) << s.name;
    }
}

TEST(GLMMAccumStatsMultinomialFisher, PassesEqualTheDenseReference) {
    const std::vector<std::vector<double>> rows = ReferenceRows();
    ASSERT_FALSE(rows.empty());
    for (bool nominal : {true, false})
        for (bool frequency : {false, true})
            for (C::ThetaEstType type : {C::THETA_PL, C::THETA_REPL}) {
                const std::string model = std::string(nominal ? "nominal" : "ordinal") + (frequency ? "_freq" : "");
                const std::string criterion = type == C::THETA_PL ? "PL" : "REPL";
                SCOPED_TRACE(model + " " + criterion);
                const LongCase* ref = Find(model, criterion);
                ASSERT_NE(ref, nullptr);
                const std::vector<double> thetas = DenseVector(*ref, "theta");
                const int n = static_cast<int>(thetas.size());
                const std::vector<double> gradient = DenseVector(*ref, "gradient");
                const std::vector<double> newton = DenseMatrix(*ref, "newton", Iota(n), Iota(n));
                const std::vector<double> fisher = DenseMatrix(*ref, "fisher", Iota(n), Iota(n));
                const auto at = [n](const std::vector<double>& m, int i, int j) {
                    return m[static_cast<std::size_t>(i * n + j)];
                };
                const auto scale = [&](int i, int j) {
                    return std::max(std::sqrt(std::fabs(at(newton, i, i) * at(newton, j, j))),
                                    std::sqrt(std::fabs(at(fisher, i, i) * at(fisher, j, j))));
                };

                Fit fit(nominal, frequency, type, thetas, rows);
                fit.beta = nominal ? kNominalBeta : kOrdinalBeta;
                fit.SetGamma(nominal ? kNominalGamma : kOrdinalGamma);
                fit.adapter->IncrementJ();

                const double objective = derivtest::Objective(fit.m, rows);
                const double refObjective = ScalarOf(*ref, "objective");
                EXPECT_NEAR(objective, refObjective, kTol * std::fabs(refObjective));

                const Derivs nr = DerivPassAt(fit, rows, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN,
                                              AkConst::HESSIAN_NEWTON_RAPHSON);
                ASSERT_EQ(nr.gradient.size(), gradient.size());
                ASSERT_EQ(nr.hessian.GetNRows(), n);
                for (int i = 0; i < n; ++i) {
                    const double g = gradient[static_cast<std::size_t>(i)];
                    EXPECT_NEAR(nr.gradient[static_cast<std::size_t>(i)], g,
                                kTol * std::max(std::fabs(g), std::sqrt(std::fabs(at(fisher, i, i)))))
                        << "gradient " << i;
                }
                // The Fisher form from the parts the Newton-Raphson pass left.
                fit.m.acc->ComputeFisherHess();
                ReVero_820::AkSymMatrix fisherAfterNewton;
                fit.m.acc->GetHessian(fisherAfterNewton);

                const Derivs scoring =
                    DerivPassAt(fit, rows, GLMMAccumStats::UPDATE_HESSIAN, AkConst::HESSIAN_FISHER_SCORING);
                ASSERT_EQ(scoring.hessian.GetNRows(), n);
                ASSERT_EQ(fisherAfterNewton.GetNRows(), n);
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j <= i; ++j) {
                        const double tol = kTol * scale(i, j);
                        EXPECT_NEAR(nr.hessian.GetElem(i, j), at(newton, i, j), tol) << "Newton " << i << "," << j;
                        EXPECT_NEAR(scoring.hessian.GetElem(i, j), at(fisher, i, j), tol)
                            << "Fisher " << i << "," << j;
                        EXPECT_NEAR(fisherAfterNewton.GetElem(i, j), at(fisher, i, j), tol)
                            << "Fisher after Newton-Raphson " << i << "," << j;
                    }
            }
}

}  // namespace glmm_accum_stats_multinomial_fisher_test
