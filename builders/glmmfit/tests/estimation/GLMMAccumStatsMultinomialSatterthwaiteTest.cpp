// The Satterthwaite matrices of nominal and ordinal targets in the post-estimation pass: the
// single residual parameter is the scale phi, every record's block is R*_r = phi B_r with B_r
// fixed (nominal: A_r^-1 / w_r; ordinal: S_r A_r S_r' / w_r), so Rdot*_phi = R*_r / phi and
// W_phi = R*^-1 Rdot*_phi R*^-1 = R*^-1 / phi. The expected matrices are written out densely from
// the records of MultinomialFixture.h (each repeated f times under frequency weights):
//   derivC11[nG]              = sum over all records of X_r' W_phi X_r
//   wzzDeriv4RParams[s][0]    = sum over the records of super-subject s of Z_r' W_phi Z_r
//   wzxDeriv4RParams[s][0]    = sum over the records of super-subject s of Z_r' W_phi X_r
// at phi = 1.3, so that a missing or doubled factor 1/phi shows. Tolerance 1e-8 of
// sqrt(|a_ii b_jj|) of the diagonals involved (J x J block inverses and sums of at most 50
// records, conditioned below 1e3).
// Also: over a centred and scaled covariate the matrices equal those of the plain design; with
// the scale held at 1 there are none; records allocate nothing after the first super-subject.

#include "MultinomialFixture.h"

#include "ArmedAllocationCounter.h"
#include "glmmfit/estimation/GLMMYWAdapter.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace glmm_accum_stats_multinomial_satterthwaite_test {

using namespace multinomialtest;

constexpr double kPhi = 1.3;
constexpr double kTol = 1e-8;

struct Case {
    bool nominal;
    bool frequency;
    C::ThetaEstType type;

    std::string Label() const {
        return std::string(nominal ? "nominal" : "ordinal") + (frequency ? " frequency" : "") +
               (type == C::THETA_PL ? " PL" : " REPL");
    }
    int NG() const { return nominal ? 2 : 1; }
    std::vector<double> Thetas() const {
        return nominal ? std::vector<double>{0.7, 1.4, kPhi} : std::vector<double>{0.9, kPhi};
    }
};

const Case kCases[] = {
    {true, false, C::THETA_REPL}, {true, true, C::THETA_REPL},  {true, true, C::THETA_PL},
    {false, false, C::THETA_REPL}, {false, true, C::THETA_REPL}, {false, true, C::THETA_PL},
};

// The accumulator with Satterthwaite degrees of freedom: it reads the choice from the settings
// when it is made, so it is made again after the choice. transformed: the covariate is centred
// and scaled.
void Remake(Model& m, C::ThetaEstType type, bool transformed) {
    m.b.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
    if (transformed)
        m.b.design->ComputeScaleValues4Transformation();
    std::vector<int> superSubjects;
    m.b.settings.GetSuperSubjects(superSubjects);
    m.acc = std::make_unique<GLMMAccumStats>(m.manager->GetNTheta(), m.thetas, *m.b.design, *m.manager, type,
                                             1e-12, superSubjects, m.b.settings.GetRepeated().GetSubjectVars(),
                                             m.b.settings.GetFrequencyWeightVar(), m.b.settings.GetRegrWeightVar(),
                                             m.b.warnings, transformed, false);
}

// The fit of a later outer iteration (eta from the fixed beta and gamma) with Satterthwaite
// degrees of freedom.
std::unique_ptr<Fit> SatterthwaiteFit(const Case& c, const std::vector<std::vector<double>>& rows,
                                      const std::vector<double>& thetas) {
    auto fit = std::make_unique<Fit>(c.nominal, c.frequency, c.type, thetas, rows);
    fit->beta = c.nominal ? kNominalBeta : kOrdinalBeta;
    fit->SetGamma(c.nominal ? kNominalGamma : kOrdinalGamma);
    fit->adapter->IncrementJ();
    Remake(fit->m, c.type, false);
    fit->m.acc->SetYWAdapter(fit->adapter.get());
    return fit;
}

// The fit of the first outer iteration, with or without an intercept, on the plain or the
// transformed design: its probabilities are the starting ones of the observed categories,
// whatever the design, so that both designs see the same residual blocks.
struct FirstFit {
    Model m;
    std::vector<double> beta, gamma;
    std::unique_ptr<GLMMYWAdapter> adapter;
};

std::unique_ptr<FirstFit> FirstIterationFit(const Case& c, const std::vector<std::vector<double>>& rows,
                                            bool intercept, bool transformed) {
    auto fit = std::make_unique<FirstFit>();
    GLMMSettings s = Settings(c.nominal, c.frequency);
    s.SetInterceptUse(intercept);
    aktest::VectorRecordSource source(rows);
    Make(fit->m, s, source, {{kSubject, 5}}, c.type, c.Thetas());
    fit->adapter = std::make_unique<GLMMYWAdapter>(fit->m.b.settings, *fit->m.b.design, fit->beta, fit->gamma,
                                                   fit->m.b.warnings, false);
    Remake(fit->m, c.type, transformed);
    fit->m.acc->SetYWAdapter(fit->adapter.get());
    return fit;
}

bool PostEstPass(GLMMAccumStats& acc, const std::vector<std::vector<double>>& rows) {
    const auto kind = GLMMAccumStats::UPDATE_POST_ESTIMATION;
    if (!acc.UpdatePreparation(kind))
        return false;
    for (const auto& row : rows)
        if (acc.UpdateRecord(row.data(), kind) != GLMMAccumStats::kRowUsed)
            return false;
    return acc.FinishComputePostEst();
}

struct Expected {
    Matrix xwx;
    std::map<int, Matrix> zwz, zwx;  // by subject code
};

Expected DenseSums(const std::vector<DenseRecord>& records, double phi) {
    Expected e;
    const std::size_t p = records.front().x.front().size();
    e.xwx = Zeros(p, p);
    for (const DenseRecord& r : records) {
        Matrix w = Inverse(r.r);
        for (auto& line : w)
            for (double& v : line) v /= phi;
        const Matrix wx = Mul(w, r.x);
        const Matrix wz = Mul(w, r.z);
        densemm::AddTo(e.xwx, Mul(Trans(r.x), wx));
        const std::size_t q = r.z.front().size();
        if (!e.zwz.count(r.subject)) {
            e.zwz[r.subject] = Zeros(q, q);
            e.zwx[r.subject] = Zeros(q, p);
        }
        densemm::AddTo(e.zwz[r.subject], Mul(Trans(r.z), wz));
        densemm::AddTo(e.zwx[r.subject], Mul(Trans(r.z), wx));
    }
    return e;
}

double Scale(const Matrix& a, const Matrix& b, std::size_t i, std::size_t j) {
    return std::sqrt(std::fabs(a[i][i] * b[j][j]));
}

TEST(GLMMAccumStatsMultinomialSatterthwaite, ScaleParameterMatricesEqualDenseSums) {
    const std::vector<std::vector<double>> rows = Rows();
    for (const Case& c : kCases) {
        const std::string label = c.Label();
        SCOPED_TRACE(label);
        const std::unique_ptr<Fit> fit = SatterthwaiteFit(c, rows, c.Thetas());
        GLMMAccumStats& acc = *fit->m.acc;
        ASSERT_TRUE(acc.GetStatus().IsOK());
        ASSERT_TRUE(LLPass(acc, rows));
        ASSERT_TRUE(PostEstPass(acc, rows)) << acc.GetStatus().GetErrorCode();
        const Expected e = DenseSums(
            DenseRecords(*fit, rows, true, c.nominal ? kNominalGamma : kOrdinalGamma, kPhi, c.frequency), kPhi);

        const std::size_t nG = static_cast<std::size_t>(c.NG());
        const auto& c11 = acc.GetVecDerivC11();
        ASSERT_EQ(c11.size(), nG + 1);
        for (std::size_t k = 0; k < nG; ++k) EXPECT_EQ(c11[k], nullptr) << "G entry " << k;
        const ReVero_820::AkSymMatrix* xwx = c11[nG].get();
        ASSERT_NE(xwx, nullptr);
        const std::size_t p = e.xwx.size();
        ASSERT_EQ(xwx->GetNRows(), static_cast<int>(p));
        for (std::size_t i = 0; i < p; ++i)
            for (std::size_t j = 0; j < p; ++j)
                EXPECT_NEAR(xwx->GetElem(static_cast<int>(i), static_cast<int>(j)), e.xwx[i][j],
                            kTol * Scale(e.xwx, e.xwx, i, j))
                    << "X'WX " << i << "," << j;

        const auto& wzzs = acc.GetWZZDeriv4RParams();
        const auto& wzxs = acc.GetWZXDeriv4RParams();
        ASSERT_EQ(wzzs.size(), e.zwz.size());
        ASSERT_EQ(wzxs.size(), e.zwz.size());
        for (const auto& [subject, ze] : e.zwz) {
            const Matrix& zxe = e.zwx.at(subject);
            const int ss = fit->m.b.design->GetFactorTables()->GetSSIndex({subject});
            ASSERT_GE(ss, 0);
            ASSERT_EQ(wzzs[static_cast<std::size_t>(ss)].size(), 1u);
            const ReVero_820::AkSymMatrix* wzz = wzzs[static_cast<std::size_t>(ss)][0].get();
            const ReVero_820::AkRectMatrix* wzx = wzxs[static_cast<std::size_t>(ss)][0].get();
            ASSERT_TRUE(wzz != nullptr && wzx != nullptr) << "subject " << subject;
            const std::size_t q = ze.size();
            ASSERT_EQ(wzz->GetNRows(), static_cast<int>(q));
            ASSERT_EQ(wzx->GetNRows(), static_cast<int>(q));
            ASSERT_EQ(wzx->GetNCols(), static_cast<int>(p));
            for (std::size_t i = 0; i < q; ++i) {
                for (std::size_t j = 0; j < q; ++j)
                    EXPECT_NEAR(wzz->GetElem(static_cast<int>(i), static_cast<int>(j)), ze[i][j],
                                kTol * Scale(ze, ze, i, j))
                        << "Z'WZ subject " << subject << " " << i << "," << j;
                for (std::size_t j = 0; j < p; ++j)
                    EXPECT_NEAR(wzx->GetElem(static_cast<int>(i), static_cast<int>(j)), zxe[i][j],
                                kTol * Scale(ze, e.xwx, i, j))
                        << "Z'WX subject " << subject << " " << i << "," << j;
            }
        }
    }
}

// With a centred and scaled covariate the matrices go back to the scale of the plain design:
// with an intercept through S^-1 (nominal: S repeated per category block; ordinal: the
// thresholds' signs reversed), without one through the inverse of the scale factors (nominal:
// repeated per category block).
TEST(GLMMAccumStatsMultinomialSatterthwaite, TransformedDesignGivesTheUntransformedMatrices) {
    const std::vector<std::vector<double>> rows = Rows();
    for (bool intercept : {true, false})
        for (const Case& c : kCases) {
            if (!intercept && !c.nominal)
                continue;  // the thresholds are the intercepts of an ordinal target
            SCOPED_TRACE(c.Label() + (intercept ? "" : " without intercept"));
            const std::unique_ptr<FirstFit> plain = FirstIterationFit(c, rows, intercept, false);
            const std::unique_ptr<FirstFit> scaled = FirstIterationFit(c, rows, intercept, true);
            for (FirstFit* fit : {plain.get(), scaled.get()}) {
                ASSERT_TRUE(LLPass(*fit->m.acc, rows));
                ASSERT_TRUE(PostEstPass(*fit->m.acc, rows)) << fit->m.acc->GetStatus().GetErrorCode();
            }
            // The transformation is real.
            ASSERT_NE(scaled->m.acc->GetDiagScaleMatrix(), nullptr);
            EXPECT_NE(scaled->m.acc->GetScaleJacobian(), 1.0);
            const std::size_t nG = static_cast<std::size_t>(c.NG());
            const ReVero_820::AkSymMatrix* a = plain->m.acc->GetVecDerivC11()[nG].get();
            const ReVero_820::AkSymMatrix* b = scaled->m.acc->GetVecDerivC11()[nG].get();
            ASSERT_TRUE(a != nullptr && b != nullptr);
            ASSERT_EQ(a->GetNRows(), b->GetNRows());
            const int p = a->GetNRows();
            for (int i = 0; i < p; ++i)
                for (int j = 0; j < p; ++j)
                    EXPECT_NEAR(b->GetElem(i, j), a->GetElem(i, j),
                                kTol * std::sqrt(std::fabs(a->GetElem(i, i) * a->GetElem(j, j))))
                        << "X'WX " << i << "," << j;
            const auto& za = plain->m.acc->GetWZXDeriv4RParams();
            const auto& zb = scaled->m.acc->GetWZXDeriv4RParams();
            const auto& zz = plain->m.acc->GetWZZDeriv4RParams();
            ASSERT_EQ(za.size(), zb.size());
            for (std::size_t s = 0; s < za.size(); ++s) {
                ASSERT_TRUE(za[s][0] != nullptr && zb[s][0] != nullptr && zz[s][0] != nullptr) << s;
                for (int i = 0; i < za[s][0]->GetNRows(); ++i)
                    for (int j = 0; j < p; ++j)
                        EXPECT_NEAR(zb[s][0]->GetElem(i, j), za[s][0]->GetElem(i, j),
                                    kTol * std::sqrt(std::fabs(zz[s][0]->GetElem(i, i) * a->GetElem(j, j))))
                            << "Z'WX super-subject " << s << " " << i << "," << j;
            }
        }
}

// With the scale held at 1 there is no residual parameter: no scale matrices are made.
TEST(GLMMAccumStatsMultinomialSatterthwaite, FixedScaleMakesNoResidualMatrices) {
    const std::vector<std::vector<double>> rows = Rows();
    for (bool nominal : {true, false}) {
        SCOPED_TRACE(nominal ? "nominal" : "ordinal");
        const Case c{nominal, false, C::THETA_REPL};
        std::vector<double> thetas = c.Thetas();
        thetas.pop_back();
        Fit fit(nominal, false, c.type, thetas, rows, true);
        Model& m = fit.m;
        Remake(m, c.type, false);
        m.acc->SetYWAdapter(fit.adapter.get());
        ASSERT_TRUE(LLPass(*m.acc, rows));
        ASSERT_TRUE(PostEstPass(*m.acc, rows)) << m.acc->GetStatus().GetErrorCode();
        for (const auto& entry : m.acc->GetVecDerivC11()) EXPECT_EQ(entry, nullptr);
        for (const auto& perSS : m.acc->GetWZZDeriv4RParams()) EXPECT_TRUE(perSS.empty());
        for (const auto& perSS : m.acc->GetWZXDeriv4RParams()) EXPECT_TRUE(perSS.empty());
    }
}

// Records that do not close a super-subject allocate nothing once the first super-subject has
// sized the work areas; the largest subject comes first.
TEST(GLMMAccumStatsMultinomialSatterthwaite, RecordsAllocateNothing) {
    const std::vector<std::vector<double>> original = Rows();
    std::vector<std::vector<double>> rows;
    for (const auto& row : original)
        if (row[kSubject] == 2.0) rows.push_back(row);
    for (const auto& row : original)
        if (row[kSubject] != 2.0) rows.push_back(row);
    for (bool nominal : {true, false}) {
        const Case c{nominal, true, C::THETA_REPL};
        SCOPED_TRACE(c.Label());
        const std::unique_ptr<Fit> fit = SatterthwaiteFit(c, rows, c.Thetas());
        GLMMAccumStats& acc = *fit->m.acc;
        ASSERT_TRUE(LLPass(acc, rows));
        const auto kind = GLMMAccumStats::UPDATE_POST_ESTIMATION;
        ASSERT_TRUE(acc.UpdatePreparation(kind));
        long allocations = 0;
        int checked = 0;
        int subjects = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const bool closes = r > 0 && rows[r][kSubject] != rows[r - 1][kSubject];
            subjects += closes ? 1 : 0;
            if (subjects < 1 || closes) {
                ASSERT_EQ(acc.UpdateRecord(rows[r].data(), kind), GLMMAccumStats::kRowUsed);
                continue;
            }
            AllocationCounting::ArmedCounter counter;
            const int result = acc.UpdateRecord(rows[r].data(), kind);
            allocations += counter.Count();
            ++checked;
            ASSERT_EQ(result, GLMMAccumStats::kRowUsed);
        }
        EXPECT_GT(checked, 8);
        EXPECT_EQ(allocations, 0);
        ASSERT_TRUE(acc.FinishComputePostEst()) << acc.GetStatus().GetErrorCode();
    }
}

}  // namespace glmm_accum_stats_multinomial_satterthwaite_test
