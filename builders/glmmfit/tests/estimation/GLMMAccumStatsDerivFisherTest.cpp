// The Fisher-scoring Hessian of the derivative pass against the expected information written
// out with dense V per subject: tr(V^-1 Vdot_k V^-1 Vdot_l) summed over the subjects, and for
// REPL tr(P Vdot_k P Vdot_l), P = V^-1 - V^-1 X A^- X'V^-1, which adds
// -2 tr(A^-1 X'V^-1 Vdot_k V^-1 Vdot_l V^-1 X) + tr(A^-1 B_k A^-1 B_l) (A = X'V^-1X,
// B_k = X'V^-1 Vdot_k V^-1 X): the expectation of the Newton-Raphson form. The structures here (UN and scaled identity) are linear in their
// thetas, so there are no second-derivative terms. Vdot_k is Z E Z' for a G entry and E on the
// residual rows for an R entry, E the symmetric unit matrix of the entry. The same form comes
// from a Fisher-scoring pass and from ComputeFisherHess after a Newton-Raphson pass.
//
// Also: the G inverse of a variance held at 0 is finite (the entry is redundant, 0), and a
// derivative pass allocates nothing per record after the first super-subject.
//
// Tolerance of the Fisher form: 1e-8 relative to sqrt(F_kk F_ll) (both sides factor matrices of
// order at most 4 per subject, conditioned far below 1e4).

#include "DenseMixedModel.h"
#include "DerivFixture.h"

#include "ArmedAllocationCounter.h"

#include <cmath>

namespace glmm_accum_stats_deriv_fisher_test {

using namespace derivtest;
using densemm::AddTo;
using densemm::Inverse;
using densemm::Matrix;
using densemm::Mul;
using densemm::Trace;
using densemm::Trans;
using densemm::Zeros;

// The entry (a, b) of a matrix packed lower by rows at position k.
std::pair<int, int> Entry(int k) {
    int a = 0;
    while ((a + 1) * (a + 2) / 2 <= k) ++a;
    return {a, k - a * (a + 1) / 2};
}

// One subject's records: rows of X and Z and the residual measure of each.
struct Subject {
    Matrix x;
    Matrix z;
    std::vector<int> measure;
};

// The dense Fisher form over subjects for nG UN entries of G and, after them, either one
// scaled-identity variance (unRDim 0) or the UN entries of an R of order unRDim.
Matrix DenseFisher(const std::vector<Subject>& subjects, const std::vector<double>& thetas, int gDim, int unRDim,
                   bool reml) {
    const int nG = gDim * (gDim + 1) / 2;
    const int nTheta = static_cast<int>(thetas.size());
    Matrix g = Zeros(static_cast<std::size_t>(gDim), static_cast<std::size_t>(gDim));
    for (int k = 0; k < nG; ++k) {
        const auto [a, b] = Entry(k);
        g[a][b] = g[b][a] = thetas[static_cast<std::size_t>(k)];
    }
    const std::size_t p = subjects[0].x[0].size();
    Matrix fisher = Zeros(static_cast<std::size_t>(nTheta), static_cast<std::size_t>(nTheta));
    Matrix xvx = Zeros(p, p);
    std::vector<Matrix> b(static_cast<std::size_t>(nTheta), Zeros(p, p));
    std::vector<std::vector<Matrix>> q(static_cast<std::size_t>(nTheta),
                                       std::vector<Matrix>(static_cast<std::size_t>(nTheta), Zeros(p, p)));
    for (const Subject& s : subjects) {
        const std::size_t n = s.x.size();
        Matrix v = Mul(Mul(s.z, g), Trans(s.z));
        std::vector<Matrix> vdot;
        for (int k = 0; k < nTheta; ++k) {
            Matrix d = Zeros(n, n);
            if (k < nG) {
                const auto [a, c] = Entry(k);
                Matrix e = Zeros(static_cast<std::size_t>(gDim), static_cast<std::size_t>(gDim));
                e[a][c] = e[c][a] = 1.0;
                d = Mul(Mul(s.z, e), Trans(s.z));
            } else if (unRDim == 0) {
                for (std::size_t i = 0; i < n; ++i) d[i][i] = 1.0;
            } else {
                const auto [a, c] = Entry(k - nG);
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = 0; j < n; ++j)
                        if ((s.measure[i] == a && s.measure[j] == c) || (s.measure[i] == c && s.measure[j] == a))
                            d[i][j] = 1.0;
            }
            // R is linear in its thetas: R = sum theta_k Rdot_k.
            if (k >= nG)
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = 0; j < n; ++j) v[i][j] += thetas[static_cast<std::size_t>(k)] * d[i][j];
            vdot.push_back(d);
        }
        const Matrix vinv = Inverse(v);
        const Matrix vinvX = Mul(vinv, s.x);
        AddTo(xvx, Mul(Trans(s.x), vinvX));
        std::vector<Matrix> m;
        for (int k = 0; k < nTheta; ++k) m.push_back(Mul(vinv, vdot[static_cast<std::size_t>(k)]));
        for (int k = 0; k < nTheta; ++k) {
            AddTo(b[static_cast<std::size_t>(k)], Mul(Trans(vinvX), Mul(vdot[static_cast<std::size_t>(k)], vinvX)));
            for (int l = 0; l < nTheta; ++l) {
                fisher[k][l] += Trace(Mul(m[static_cast<std::size_t>(k)], m[static_cast<std::size_t>(l)]));
                AddTo(q[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)],
                      Mul(Trans(s.x), Mul(m[static_cast<std::size_t>(k)], Mul(m[static_cast<std::size_t>(l)], vinvX))));
            }
        }
    }
    if (reml) {
        const Matrix ainv = Inverse(xvx);
        for (int k = 0; k < nTheta; ++k)
            for (int l = 0; l < nTheta; ++l)
                fisher[k][l] += -2.0 * Trace(Mul(ainv, q[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)])) +
                                Trace(Mul(Mul(ainv, b[static_cast<std::size_t>(k)]),
                                          Mul(ainv, b[static_cast<std::size_t>(l)])));
    }
    return fisher;
}

std::vector<Subject> SleepstudySubjects(const std::vector<std::vector<double>>& rows) {
    std::vector<Subject> out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r == 0 || rows[r][2] != rows[r - 1][2]) out.emplace_back();
        out.back().x.push_back({1.0, rows[r][1]});
        out.back().z.push_back({1.0, rows[r][1]});
        out.back().measure.push_back(0);
    }
    return out;
}

// X spans the same columns as the full indicator coding of Sex (Female coded 0).
std::vector<Subject> OrthodontSubjects(const std::vector<std::vector<double>>& rows) {
    std::vector<Subject> out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r == 0 || rows[r][2] != rows[r - 1][2]) out.emplace_back();
        out.back().x.push_back({1.0, rows[r][3] == 0.0 ? 1.0 : 0.0, rows[r][1]});
        out.back().z.push_back({1.0, rows[r][1]});
        out.back().measure.push_back(static_cast<int>(rows[r][5]));
    }
    return out;
}

void ExpectFisherEqualsDense(Case c, const std::vector<Subject>& subjects, int unRDim) {
    for (C::ThetaEstType type : {C::THETA_PL, C::THETA_REPL}) {
        const std::string label = c.label + (type == C::THETA_PL ? " PL" : " REPL");
        const Matrix dense = DenseFisher(subjects, c.thetas, 2, unRDim, type == C::THETA_REPL);
        aktest::VectorRecordSource source(c.rows);
        Model m;
        Make(m, c.settings, source, c.nCats, type, c.thetas);
        ASSERT_TRUE(m.acc != nullptr) << label;
        const int n = static_cast<int>(c.thetas.size());
        ReVero_820::AkSymMatrix scoring, afterNewton;
        ASSERT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_HESSIAN, AkConst::HESSIAN_FISHER_SCORING)) << label;
        m.acc->GetHessian(scoring);
        ASSERT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, AkConst::HESSIAN_NEWTON_RAPHSON))
            << label;
        m.acc->ComputeFisherHess();
        m.acc->GetHessian(afterNewton);
        ASSERT_EQ(scoring.GetNRows(), n) << label;
        ASSERT_EQ(afterNewton.GetNRows(), n) << label;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                const double tol = 1e-8 * std::sqrt(std::fabs(dense[i][i] * dense[j][j]));
                EXPECT_NEAR(scoring.GetElem(i, j), dense[i][j], tol) << label << " " << i << "," << j;
                EXPECT_NEAR(afterNewton.GetElem(i, j), dense[i][j], tol) << label << " after NR " << i << "," << j;
            }
    }
}

TEST(GLMMAccumStatsDerivFisher, FisherScoringEqualsTheDenseExpectedInformation) {
    {
        Case c = Sleepstudy({500.0, 20.0, 40.0, 700.0});
        ExpectFisherEqualsDense(c, SleepstudySubjects(c.rows), 0);
    }
    {
        Case c = Orthodont(C::COVAR_UN, false, C::COVAR_ID, false, {3.0, -0.1, 0.03, 2.0});
        c.label = "Orthodont UN random, an aliased fixed column";
        ExpectFisherEqualsDense(c, OrthodontSubjects(c.rows), 0);
    }
    {
        Case c = Orthodont(C::COVAR_UN, true, C::COVAR_UN, false,
                           {3.0, -0.1, 0.03, 2.0, 0.6, 2.2, 0.5, 0.7, 2.4, 0.4, 0.5, 0.8, 2.6});
        c.label = "Orthodont UN random, UN repeated";
        ExpectFisherEqualsDense(c, OrthodontSubjects(c.rows), 4);
    }
}

TEST(GLMMAccumStatsDerivFisher, AGWithAZeroVarianceHasAFiniteInverse) {
    struct Row {
        C::CovarType type;
        std::vector<double> thetas;
        std::vector<std::vector<double>> inverse;  // by hand
    };
    const std::vector<Row> table = {
        {C::COVAR_DIAG, {4.0, 0.05, 1.8}, {{0.25, 0.0}, {0.0, 20.0}}},
        // The variance held on its bound: the entry is redundant and its inverse 0.
        {C::COVAR_DIAG, {0.0, 0.05, 1.8}, {{0.0, 0.0}, {0.0, 20.0}}},
        // [[4, 0.3], [0.3, 0.05]]^-1 = [[0.05, -0.3], [-0.3, 4]] / 0.11.
        {C::COVAR_UN, {4.0, 0.3, 0.05, 1.8}, {{0.05 / 0.11, -0.3 / 0.11}, {-0.3 / 0.11, 4.0 / 0.11}}},
        // A zero variance in a dense block: the Cholesky inverse leaves the pivot out.
        {C::COVAR_UN, {0.0, 0.0, 0.05, 1.8}, {{0.0, 0.0}, {0.0, 20.0}}},
    };
    for (const Row& row : table) {
        Case c = Orthodont(row.type, false, C::COVAR_ID, false, row.thetas);
        aktest::VectorRecordSource source(c.rows);
        Model m;
        Make(m, c.settings, source, c.nCats, C::THETA_REPL, c.thetas);
        ASSERT_TRUE(m.acc != nullptr);
        ASSERT_TRUE(m.acc->ComputeGInverse());
        const ReVero_820::AkSymBlockDiagMatrix* inv = m.acc->GetGInverse();
        ASSERT_TRUE(inv != nullptr);
        ASSERT_EQ(inv->GetNRows(), 2);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                EXPECT_TRUE(std::isfinite(inv->GetElem(i, j)));
                EXPECT_NEAR(inv->GetElem(i, j), row.inverse[i][j], 1e-12 * 40.0) << row.thetas[0] << " " << i << j;
            }
    }
}

// After the first super-subject (and the first record of the second, which closes it) a
// derivative pass allocates nothing per record: every work area has its size by then.
void ExpectNoAllocationAfterTheFirstSuperSubject(Case c, C::ThetaEstType type) {
    aktest::VectorRecordSource source(c.rows);
    Model m;
    Make(m, c.settings, source, c.nCats, type, c.thetas);
    ASSERT_TRUE(m.acc != nullptr) << c.label;
    for (int pass = 0; pass < 2; ++pass) {
        m.acc->Reset(AkConst::HESSIAN_NEWTON_RAPHSON, false);
        ASSERT_TRUE(LLPass(*m.acc, c.rows)) << c.label;
        const auto kind = GLMMAccumStats::UPDATE_GRADIENT_HESSIAN;
        ASSERT_TRUE(m.acc->UpdatePreparation(kind)) << c.label;
        std::size_t r = 0;
        for (; r == 0 || c.rows[r][2] == c.rows[r - 1][2]; ++r)
            ASSERT_EQ(m.acc->UpdateRecord(c.rows[r].data(), kind), GLMMAccumStats::kRowUsed) << c.label;
        ASSERT_EQ(m.acc->UpdateRecord(c.rows[r].data(), kind), GLMMAccumStats::kRowUsed) << c.label;
        ++r;
        long count = 0;
        bool used = true;
        {
            AllocationCounting::ArmedCounter counter;
            for (; r < c.rows.size(); ++r)
                used = m.acc->UpdateRecord(c.rows[r].data(), kind) == GLMMAccumStats::kRowUsed && used;
            count = counter.Count();
        }
        EXPECT_TRUE(used) << c.label;
        EXPECT_EQ(count, 0) << c.label << " pass " << pass;
        ASSERT_TRUE(m.acc->FinishComputeDeriv()) << c.label;
    }
}

TEST(GLMMAccumStatsDerivFisher, DerivativePassesAllocateNothingPerRecordAfterTheFirstSuperSubject) {
    ExpectNoAllocationAfterTheFirstSuperSubject(Sleepstudy({500.0, 20.0, 40.0, 700.0}), C::THETA_REPL);
    ExpectNoAllocationAfterTheFirstSuperSubject(
        Orthodont(C::COVAR_DIAG, false, C::COVAR_ID, true, {3.0, 0.04, 1.8}), C::THETA_PL);
    ExpectNoAllocationAfterTheFirstSuperSubject(
        Orthodont(C::COVAR_UN, true, C::COVAR_AR1, false, {3.0, -0.1, 0.03, 2.0, 0.4}), C::THETA_REPL);
}

using namespace derivtest;

// The post-estimation preparation with Satterthwaite degrees of freedom leaves G^-1 and, per G
// parameter, its derivative block repeated over the block's subjects with its first row; a
// second preparation refills the same blocks.
TEST(GLMMAccumStatsDerivFisher, PostEstimationPreparationKeepsGInverseAndTheGDerivativeBlocks) {
    Case c = Sleepstudy({500.0, 20.0, 40.0, 700.0});
    c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
    aktest::VectorRecordSource source(c.rows);
    Model m;
    Make(m, c.settings, source, c.nCats, C::THETA_REPL, c.thetas);
    ASSERT_TRUE(m.acc != nullptr);
    // dG/dtheta for G packed by rows: E00, E10 + E01, E11.
    const std::vector<std::vector<std::vector<double>>> expected = {
        {{1, 0}, {0, 0}}, {{0, 1}, {1, 0}}, {{0, 0}, {0, 1}}};
    const double det = 500.0 * 40.0 - 20.0 * 20.0;
    const std::vector<std::vector<double>> inverse = {{40.0 / det, -20.0 / det}, {-20.0 / det, 500.0 / det}};
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_POST_ESTIMATION))
            << m.acc->GetStatus().GetErrorCode();
        const auto& blocks = m.acc->GetNZDerivGBlk();
        ASSERT_EQ(blocks.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            ASSERT_TRUE(blocks[k].first != nullptr);
            EXPECT_EQ(blocks[k].second, 0);
            ASSERT_EQ(blocks[k].first->GetNRows(), 2) << "one subject per super-subject";
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) EXPECT_EQ(blocks[k].first->GetElem(i, j), expected[k][i][j]) << k;
        }
        const ReVero_820::AkSymBlockDiagMatrix* gInv = m.acc->GetGInverse();
        ASSERT_TRUE(gInv != nullptr);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) EXPECT_NEAR(gInv->GetElem(i, j), inverse[i][j], 1e-15);
    }
}

}  // namespace glmm_accum_stats_deriv_fisher_test
