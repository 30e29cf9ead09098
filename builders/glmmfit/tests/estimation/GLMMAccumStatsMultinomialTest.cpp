// Records of nominal and ordinal targets in the log-likelihood pass, against the dense computation
// of MultinomialFixture.h: every record gives J = C - 1 rows with the pseudo-responses of the adapter,
// its residual block is R*_r = phi / w_r A_r^-1 (nominal) or phi / w_r S_r A_r S_r' (ordinal),
// V = Z G Z' + blockdiag(R*_r) per subject, and
//   PL:   N ln(2 pi) + sum log|V_s| + r'V^-1 r
//   REPL: (N - k) ln(2 pi) + sum log|V_s| + r'V^-1 r + log|X'V^-1 X|,
// N the (frequency-weighted) number of records, not of rows: the pass counts a record once.
// Also the adapter's refusals, a missing adapter, the lists a derivative pass keeps per record,
// and the allocations.
//
// Tolerances: the objective to 1e-10 relative, beta and P to 1e-9 relative (both sides are direct
// factorizations of matrices of order at most 15, conditioned below 1e4).

#include "MultinomialFixture.h"

#include "ArmedAllocationCounter.h"
#include "glmmfit/estimation/GLMMYWAdapter.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"

#include <cmath>
#include <string>

namespace glmm_accum_stats_multinomial_test {


using namespace accumtest;
using namespace multinomialtest;
using AkGLMM_800::GLMMYWAdapter;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;
using densemm::Matrix;

void ExpectEqualsDense(const GLMMAccumStats& acc, const densemm::Result& dense, const std::string& label) {
    EXPECT_NEAR(acc.GetLL(), dense.objective, 1e-10 * std::fabs(dense.objective)) << label;
    ASSERT_EQ(acc.GetBeta().size(), dense.beta.size()) << label;
    for (std::size_t i = 0; i < dense.beta.size(); ++i)
        EXPECT_NEAR(acc.GetBeta()[i], dense.beta[i], 1e-9 * std::max(1.0, std::fabs(dense.beta[i]))) << label << i;
    const ReVero_820::AkSymMatrix& pm = acc.GetPMatrix();
    ASSERT_EQ(pm.GetNRows(), static_cast<int>(dense.beta.size())) << label;
    for (int i = 0; i < pm.GetNRows(); ++i)
        for (int k = 0; k < pm.GetNRows(); ++k) {
            const double scale = std::sqrt(dense.xvxInverse[i][i] * dense.xvxInverse[k][k]);
            EXPECT_NEAR(pm.GetElem(i, k), -dense.xvxInverse[i][k], 1e-9 * scale) << label << i << k;
        }
}


// ---- the pass against the dense computation

TEST(GLMMAccumStatsMultinomial, LogLikelihoodPassEqualsTheDenseModel) {
    const std::vector<std::vector<double>> rows = Rows();
    struct Case {
        bool nominal;
        bool later;      // after IncrementJ, eta from beta and gamma
        bool frequency;  // the dense side repeats each record f times
        C::ThetaEstType type;
    };
    const Case cases[] = {
        {true, false, false, C::THETA_PL},  {true, false, false, C::THETA_REPL}, {true, true, false, C::THETA_PL},
        {true, true, false, C::THETA_REPL}, {true, true, true, C::THETA_PL},     {true, true, true, C::THETA_REPL},
        {false, false, false, C::THETA_PL}, {false, false, false, C::THETA_REPL}, {false, true, false, C::THETA_PL},
        {false, true, false, C::THETA_REPL}, {false, true, true, C::THETA_PL},   {false, true, true, C::THETA_REPL},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.nominal ? "nominal" : "ordinal") + (c.later ? " j 1" : " j 0") +
                                  (c.frequency ? " frequency" : "") + (c.type == C::THETA_PL ? " PL" : " REPL");
        SCOPED_TRACE(label);
        // G thetas (one per nominal category), then the residual scale phi.
        const double phi = 1.3;
        const std::vector<double> thetas =
            c.nominal ? std::vector<double>{0.7, 1.4, phi} : std::vector<double>{0.9, phi};
        Fit fit(c.nominal, c.frequency, c.type, thetas, rows);
        ASSERT_EQ(fit.m.manager->GetNTheta(), static_cast<int>(thetas.size()));
        ASSERT_EQ(fit.m.b.design->GetNFixedParameters(), c.nominal ? 2 * kJ : kJ + 1);
        ASSERT_EQ(fit.Q(), c.nominal ? kJ : 1);
        if (c.later) {
            fit.beta = c.nominal ? kNominalBeta : kOrdinalBeta;
            fit.SetGamma(c.nominal ? kNominalGamma : kOrdinalGamma);
            fit.adapter->IncrementJ();
        }
        ASSERT_TRUE(LLPass(*fit.m.acc, rows));
        const Matrix g = c.nominal ? Matrix{{0.7, 0.0}, {0.0, 1.4}} : Matrix{{0.9}};
        const std::vector<DenseRecord> dense = DenseRecords(
            fit, rows, c.later, c.nominal ? kNominalGamma : kOrdinalGamma, phi, c.frequency);
        ExpectEqualsDense(*fit.m.acc, DenseObjective(dense, g, c.type == C::THETA_REPL), label);
        double weighted = 0.0;
        for (const auto& row : rows) weighted += c.frequency ? row[kF] : 1.0;
        EXPECT_EQ(fit.m.acc->GetNCases(), static_cast<double>(rows.size()));
        EXPECT_EQ(fit.m.acc->GetNWCases(), weighted);
    }
}

// ---- refusals

// Feeds the rows until one is refused; the index of that row (rows.size() when none is).
std::size_t FirstRefused(GLMMAccumStats& acc, const std::vector<std::vector<double>>& rows, int& result) {
    result = GLMMAccumStats::kRowUsed;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        result = acc.UpdateRecord(rows[r].data(), GLMMAccumStats::UPDATE_LOGLIKELIHOOD);
        if (result != GLMMAccumStats::kRowUsed) return r;
    }
    return rows.size();
}

TEST(GLMMAccumStatsMultinomial, AnAdapterRefusalStopsThePassWith230072) {
    std::vector<std::vector<double>> rows = Rows();
    int result = 0;
    {
        // Ordinal: a cumulative probability of 1 (a threshold far beyond the data) has no link
        // derivative; the adapter's 230110 is not a skipped record here.
        Fit fit(false, false, C::THETA_PL, {0.9, 1.3}, rows);
        fit.beta = {-0.5, 60.0, 0.7};
        fit.SetGamma(kOrdinalGamma);
        fit.adapter->IncrementJ();
        ASSERT_TRUE(fit.m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
        EXPECT_EQ(FirstRefused(*fit.m.acc, rows, result), 0u);
        EXPECT_EQ(result, GLMMAccumStats::kRowFailed);
        EXPECT_EQ(fit.m.acc->GetStatus().GetErrorCode(), S::kNumericalFailure);
    }
    {
        // Nominal: gamma does not reach the third subject's random effects (the adapter's 303).
        Fit fit(true, false, C::THETA_PL, {0.7, 1.4, 1.3}, rows);
        fit.beta = kNominalBeta;
        fit.SetGamma(kNominalGamma);
        const int third = fit.m.b.design->GetFactorTables()->GetSSIndex({2});
        fit.gamma.resize(static_cast<std::size_t>(std::min(third * kJ, static_cast<int>(fit.gamma.size()))));
        fit.adapter->IncrementJ();
        ASSERT_TRUE(fit.m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
        const std::size_t refused = FirstRefused(*fit.m.acc, rows, result);
        ASSERT_LT(refused, rows.size());
        EXPECT_GE(fit.m.b.design->GetFactorTables()->GetSSIndex({static_cast<int>(rows[refused][kSubject])}), third);
        EXPECT_EQ(result, GLMMAccumStats::kRowFailed);
        EXPECT_EQ(fit.m.acc->GetStatus().GetErrorCode(), S::kNumericalFailure);
    }
}

TEST(GLMMAccumStatsMultinomial, WithoutAnAdapterTheRecordIsRefused) {
    const std::vector<std::vector<double>> rows = Rows();
    for (bool nominal : {true, false}) {
        SCOPED_TRACE(nominal ? "nominal" : "ordinal");
        Fit fit(nominal, false, C::THETA_PL, nominal ? std::vector<double>{0.7, 1.4, 1.3} : std::vector<double>{0.9, 1.3},
                rows);
        fit.m.acc->SetYWAdapter(nullptr);
        ASSERT_TRUE(fit.m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
        // The update itself says 303; the record step turns every multinomial failure into 230072.
        const bool updated = nominal ? fit.m.acc->UpdateW0ForNominal(rows[0].data())
                                     : fit.m.acc->UpdateW0ForOrdinal(rows[0].data());
        EXPECT_FALSE(updated);
        EXPECT_EQ(fit.m.acc->GetStatus().GetErrorCode(), ReVero_820::AkLsqStatus::kBadRequest);
        ASSERT_TRUE(fit.m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
        EXPECT_EQ(fit.m.acc->UpdateRecord(rows[0].data(), GLMMAccumStats::UPDATE_LOGLIKELIHOOD),
                  GLMMAccumStats::kRowFailed);
        EXPECT_EQ(fit.m.acc->GetStatus().GetErrorCode(), S::kNumericalFailure);
        EXPECT_EQ(fit.m.acc->GetNCases(), 0.0);
    }
}

// ---- what a derivative pass keeps per record

TEST(GLMMAccumStatsMultinomial, ADerivativePassKeepsEachRecordsProbabilitiesAndRows) {
    const std::vector<std::vector<double>> rows = Rows();
    for (bool nominal : {true, false}) {
        SCOPED_TRACE(nominal ? "nominal" : "ordinal");
        const double phi = 1.3;
        Fit fit(nominal, false, C::THETA_PL, nominal ? std::vector<double>{0.7, 1.4, phi} : std::vector<double>{0.9, phi},
                rows);
        fit.beta = nominal ? kNominalBeta : kOrdinalBeta;
        fit.SetGamma(nominal ? kNominalGamma : kOrdinalGamma);
        fit.adapter->IncrementJ();
        GLMMAccumStats& acc = *fit.m.acc;
        ASSERT_TRUE(acc.UpdatePreparation(GLMMAccumStats::UPDATE_GRADIENT));
        // The first subject's four records (the close of a super-subject belongs to the
        // derivative computations).
        const std::size_t n = 4;
        for (std::size_t r = 0; r < n; ++r)
            ASSERT_EQ(acc.UpdateRecord(rows[r].data(), GLMMAccumStats::UPDATE_GRADIENT), GLMMAccumStats::kRowUsed);
        EXPECT_EQ(acc.GetLastRBlock(), static_cast<int>(n));
        const std::vector<DenseRecord> dense = DenseRecords(fit, {rows.begin(), rows.begin() + n}, true,
                                                            nominal ? kNominalGamma : kOrdinalGamma, phi, false);
        for (std::size_t r = 0; r < n; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(acc.GetRBlockWeights()[r], rows[r][kW]);
            ASSERT_EQ(acc.GetRBlockY()[r].size(), static_cast<std::size_t>(kJ));
            for (int i = 0; i < kJ; ++i) EXPECT_NEAR(acc.GetRBlockY()[r][i], dense[r].y[i], 1e-14);
            ASSERT_EQ(acc.GetRecordProbs()[r].size(), static_cast<std::size_t>(kJ));
            // X: (1, x) of one category block (nominal), or threshold J - 1 and -x (ordinal); Z:
            // the random intercept counted from 0 within one block.
            const double x = rows[r][kX];
            if (nominal) {
                EXPECT_EQ(acc.GetRecordXIndices()[r], (std::vector<int>{0, 1}));
                EXPECT_EQ(acc.GetRecordXValues()[r], (std::vector<double>{1.0, x}));
                EXPECT_EQ(acc.GetRecordZValues()[r], (std::vector<double>{1.0}));
            } else {
                EXPECT_EQ(acc.GetRecordXIndices()[r], (std::vector<int>{kJ - 1, kJ}));
                EXPECT_EQ(acc.GetRecordXValues()[r], (std::vector<double>{1.0, -x}));
                EXPECT_EQ(acc.GetRecordZValues()[r], (std::vector<double>{-1.0}));
                ASSERT_EQ(acc.GetRecordDerivs()[r].size(), static_cast<std::size_t>(kJ));
            }
            EXPECT_EQ(acc.GetRecordZIndices()[r], (std::vector<int>{0}));
            // The kept probabilities rebuild the record's residual block.
            const std::vector<double>& pi = acc.GetRecordProbs()[r];
            Matrix a(kJ, std::vector<double>(kJ, 0.0));
            for (int k = 0; k < kJ; ++k)
                for (int l = 0; l < kJ; ++l) a[k][l] = (k == l ? pi[k] : 0.0) - pi[k] * pi[l];
            Matrix block;
            if (nominal) {
                block = Inverse(a);
            } else {
                const std::vector<double>& d = acc.GetRecordDerivs()[r];
                block.assign(kJ, std::vector<double>(kJ, 0.0));
                for (int k = 0; k < kJ; ++k)
                    for (int l = 0; l < kJ; ++l)
                        for (int u = 0; u <= k; ++u)
                            for (int v = 0; v <= l; ++v) block[k][l] += a[u][v] / (d[k] * d[l]);
            }
            for (int k = 0; k < kJ; ++k)
                for (int l = 0; l < kJ; ++l)
                    EXPECT_NEAR(block[k][l] * phi / rows[r][kW], dense[r].r[k][l], 1e-12 * std::fabs(dense[r].r[k][l]) + 1e-14);
        }
        if (!nominal) {
            // S of the last record: 1/d_k on and below the diagonal, 0 above.
            const ReVero_820::AkRectMatrix* s = acc.GetOrdinalDerivTransform();
            ASSERT_NE(s, nullptr);
            const std::vector<double>& d = acc.GetRecordDerivs()[n - 1];
            for (int k = 0; k < kJ; ++k)
                for (int l = 0; l < kJ; ++l) EXPECT_EQ(s->GetElem(k, l), l <= k ? 1.0 / d[k] : 0.0);
        }
    }
}

// ---- allocations

TEST(GLMMAccumStatsMultinomial, NoAllocationPerRecordAfterTheFirstSuperSubject) {
    const std::vector<std::vector<double>> rows = Rows();
    for (bool nominal : {true, false}) {
        SCOPED_TRACE(nominal ? "nominal" : "ordinal");
        Fit fit(nominal, true, C::THETA_REPL, nominal ? std::vector<double>{0.7, 1.4, 1.3} : std::vector<double>{0.9, 1.3},
                rows);
        fit.beta = nominal ? kNominalBeta : kOrdinalBeta;
        fit.SetGamma(nominal ? kNominalGamma : kOrdinalGamma);
        fit.adapter->IncrementJ();
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_TRUE(fit.m.acc->UpdatePreparation(GLMMAccumStats::UPDATE_LOGLIKELIHOOD));
            // The first subject and the first record of the second, which closes it.
            std::size_t r = 0;
            for (; r < 5; ++r) ASSERT_EQ(fit.m.acc->UpdateRecord(rows[r].data(), 0), GLMMAccumStats::kRowUsed);
            long count = 0;
            bool used = true;
            {
                AllocationCounting::ArmedCounter counter;
                for (; r < rows.size(); ++r)
                    used = fit.m.acc->UpdateRecord(rows[r].data(), 0) == GLMMAccumStats::kRowUsed && used;
                count = counter.Count();
            }
            EXPECT_TRUE(used);
            EXPECT_EQ(count, 0) << "pass " << pass;
            ASSERT_TRUE(fit.m.acc->FinishLLComputations());
        }
    }
}

// ---- scale matrices of a transformed X

void ExpectMatrix(const ReVero_820::AkRectMatrix* m, const Matrix& expected, const std::string& label) {
    ASSERT_NE(m, nullptr) << label;
    ASSERT_EQ(m->GetNRows(), static_cast<int>(expected.size())) << label;
    ASSERT_EQ(m->GetNCols(), static_cast<int>(expected.size())) << label;
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(m->GetElem(static_cast<int>(i), static_cast<int>(k)), expected[i][k]) << label << i << k;
}

// S S^-1 = I: the two matrices undo each other.
void ExpectInverse(const ReVero_820::AkRectMatrix& s, const ReVero_820::AkRectMatrix& sInv, const std::string& label) {
    const int n = s.GetNRows();
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            double sum = 0.0;
            for (int l = 0; l < n; ++l) sum += s.GetElem(i, l) * sInv.GetElem(l, k);
            EXPECT_NEAR(sum, i == k ? 1.0 : 0.0, 1e-15) << label << i << k;
        }
}

TEST(GLMMAccumStatsMultinomial, ScaleMatricesOfACenteredCovariate) {
    // One covariate of mean 10 and standard deviation 2: factor 0.5, centre 10.
    const std::vector<std::vector<double>> rows = Rows();
    {
        // Nominal, C = 3: one category block (1, x) gives the worked example, then the blocks
        // are repeated and the Jacobian squared.
        Fit fit(true, false, C::THETA_REPL, {0.7, 1.4, 1.3}, rows);
        GLMMAccumStats& acc = *fit.m.acc;
        EXPECT_EQ(acc.GetRectScaleMatrix(), nullptr);
        EXPECT_FALSE(acc.ConstructScaleMatForNominal());  // no S yet
        ASSERT_TRUE(acc.SetDiagScaleFactors({0.5}));
        EXPECT_EQ(acc.GetScaleJacobian(), 0.5);
        EXPECT_FALSE(acc.ConstructScaleMatForIntercept({10.0, 1.0}));  // one centre per factor
        ASSERT_TRUE(acc.ConstructScaleMatForIntercept({10.0}));
        ExpectMatrix(acc.GetRectScaleMatrix(), {{1, -5}, {0, 0.5}}, "S");
        ExpectMatrix(acc.GetRectScaleMatrixInv(), {{1, 10}, {0, 2}}, "S^-1");
        ASSERT_TRUE(acc.ConstructScaleMatForNominal());
        ExpectMatrix(acc.GetRectScaleMatrix(), {{1, -5, 0, 0}, {0, 0.5, 0, 0}, {0, 0, 1, -5}, {0, 0, 0, 0.5}},
                     "nominal S");
        ExpectMatrix(acc.GetRectScaleMatrixInv(), {{1, 10, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 10}, {0, 0, 0, 2}},
                     "nominal S^-1");
        EXPECT_EQ(acc.GetScaleJacobian(), 0.25);
        // REPL carries the Jacobian: GetLL is the objective minus 2 ln 0.25.
        ASSERT_TRUE(LLPass(acc, rows));
        EXPECT_NEAR(acc.GetLL(), acc.GetObjective() - 2.0 * std::log(0.25), 1e-12);
    }
    {
        // Ordinal, C = 3: thresholds 0 and 1, then x; the threshold rows take the opposite signs.
        Fit fit(false, false, C::THETA_PL, {0.9, 1.3}, rows);
        GLMMAccumStats& acc = *fit.m.acc;
        ASSERT_TRUE(acc.SetDiagScaleFactors({0.5}));
        ASSERT_TRUE(acc.ConstructScaleMatForOrdinal({10.0}));
        ExpectMatrix(acc.GetRectScaleMatrix(), {{1, 0, 5}, {0, 1, 5}, {0, 0, 0.5}}, "ordinal S");
        ExpectMatrix(acc.GetRectScaleMatrixInv(), {{1, 0, -10}, {0, 1, -10}, {0, 0, 2}}, "ordinal S^-1");
        ExpectInverse(*acc.GetRectScaleMatrix(), *acc.GetRectScaleMatrixInv(), "ordinal");
        EXPECT_EQ(acc.GetScaleJacobian(), 0.5);
        EXPECT_FALSE(acc.ConstructScaleMatForNominal());
    }
    {
        // Nominal without an intercept: x only per category; the factors are repeated.
        GLMMSettings settings = Settings(true, false);
        settings.SetInterceptUse(false);
        aktest::VectorRecordSource source(rows);
        Model m;
        Make(m, settings, source, {{kSubject, 5}}, C::THETA_PL, {0.7, 1.4, 1.3});
        ASSERT_EQ(m.b.design->GetNFixedParameters(), 2);
        ASSERT_TRUE(m.acc->SetDiagScaleFactors({0.25}));
        ASSERT_TRUE(m.acc->ConstructScaleMatForNominal());
        const ReVero_820::AkDiagMatrix* d = m.acc->GetDiagScaleMatrix();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->AsVectorConst(), (std::vector<double>{0.25, 0.25}));
        EXPECT_EQ(m.acc->GetScaleJacobian(), 0.0625);
        EXPECT_EQ(m.acc->GetRectScaleMatrix(), nullptr);
    }
}

TEST(GLMMAccumStatsMultinomial, ScaleMatricesUndoEachOther) {
    // A factor that is not a power of two and a negative centre, nominal (repeated blocks) and
    // ordinal, checked through S S^-1 = I.
    const std::vector<std::vector<double>> rows = Rows();
    Fit nominal(true, false, C::THETA_PL, {0.7, 1.4, 1.3}, rows);
    ASSERT_TRUE(nominal.m.acc->SetDiagScaleFactors({1.0 / 3.0}));
    ASSERT_TRUE(nominal.m.acc->ConstructScaleMatForIntercept({-7.0}));
    ASSERT_TRUE(nominal.m.acc->ConstructScaleMatForNominal());
    ExpectInverse(*nominal.m.acc->GetRectScaleMatrix(), *nominal.m.acc->GetRectScaleMatrixInv(), "nominal");
    EXPECT_NEAR(nominal.m.acc->GetScaleJacobian(), 1.0 / 9.0, 1e-16);
    Fit ordinal(false, false, C::THETA_PL, {0.9, 1.3}, rows);
    ASSERT_TRUE(ordinal.m.acc->SetDiagScaleFactors({1.0 / 3.0}));
    ASSERT_TRUE(ordinal.m.acc->ConstructScaleMatForOrdinal({-7.0}));
    ExpectInverse(*ordinal.m.acc->GetRectScaleMatrix(), *ordinal.m.acc->GetRectScaleMatrixInv(), "ordinal");
    EXPECT_FALSE(ordinal.m.acc->SetDiagScaleFactors({}));
}



// The pass for the initial covariance parameters: every record gives its J rows (category or
// threshold columns, the adapter's pseudo-response), each weighted by the frequency weight.
// The residual sum of squares of the weighted least-squares fit over those rows, divided by the
// weighted record count, and the total sum of squares about the weighted mean equal a dense
// computation over the same rows with the records repeated f times.
TEST(GLMMAccumStatsMultinomial, InitialParameterPassTakesEveryCategoryRow) {
    const std::vector<std::vector<double>> rows = Rows();
    for (bool nominal : {true, false}) {
        SCOPED_TRACE(nominal ? "nominal" : "ordinal");
        Fit fit(nominal, true, C::THETA_PL,
                nominal ? std::vector<double>{0.7, 1.4, 1.3} : std::vector<double>{0.9, 1.3}, rows);
        GLMMAccumStats& acc = *fit.m.acc;
        acc.InitSSt();
        for (const auto& row : rows) ASSERT_TRUE(acc.UpdateZPrimeZ(row.data(), false).IsOK());
        EXPECT_TRUE(acc.GetStatus().IsOK());
        const std::vector<DenseRecord> dense = DenseRecords(fit, rows, false, {}, 1.3, true);
        const std::size_t p = dense.front().x.front().size();
        Matrix xx(p, std::vector<double>(p, 0.0));
        std::vector<double> xy(p, 0.0);
        double yy = 0.0, sum = 0.0, count = 0.0;
        for (const DenseRecord& d : dense)
            for (int i = 0; i < kJ; ++i) {
                const double y = d.y[static_cast<std::size_t>(i)];
                yy += y * y;
                sum += y;
                count += 1.0;
                for (std::size_t a = 0; a < p; ++a) {
                    xy[a] += d.x[i][a] * y;
                    for (std::size_t b = 0; b < p; ++b) xx[a][b] += d.x[i][a] * d.x[i][b];
                }
            }
        double logDet = 0.0;
        const std::vector<double> beta = densemm::Solve(densemm::Cholesky(xx, logDet), xy);
        double rss = yy;
        for (std::size_t a = 0; a < p; ++a) rss -= beta[a] * xy[a];
        const double sst = yy - sum * sum / count;
        EXPECT_NEAR(acc.GetSSt(), sst, 1e-10 * sst);
        double records = 0.0;
        for (const auto& row : rows) records += row[kF];
        EXPECT_EQ(acc.GetNWCases(), records);
        EXPECT_NEAR(acc.GetResidSumSquares(), rss / records, 1e-10 * rss / records);
    }
}


}  // namespace glmm_accum_stats_multinomial_test
