#ifndef GLMMFIT_TESTS_MULTINOMIALFIXTURE_H
#define GLMMFIT_TESTS_MULTINOMIALFIXTURE_H

// A 3-category target (nominal or ordinal) with a random intercept per subject over five subjects,
// the accumulator with an adapter the test owns, and the dense reference: every record gives
// J = C - 1 rows with the pseudo-responses of the adapter and the residual block
// R*_r = phi / w_r A_r^-1 (nominal) or phi / w_r S_r A_r S_r' (ordinal), V = Z G Z' +
// blockdiag(R*_r) per subject.

#include "AccumStatsFixture.h"
#include "DenseMixedModel.h"

#include "glmmfit/estimation/GLMMYWAdapter.h"

#include <cmath>
#include <memory>
#include <vector>

namespace multinomialtest {

using namespace accumtest;
using AkGLMM_800::GLMMYWAdapter;
namespace C = GLMMConst_800;
using densemm::Inverse;
using densemm::Matrix;
using densemm::Mul;
using densemm::Trans;
using densemm::Zeros;

constexpr int kCategories = 3;
constexpr int kJ = kCategories - 1;

// Variables: 0 y (category 0 .. 2), 1 x, 2 subject, 3 w (regression weight), 4 f (frequency).
enum Var : int { kY = 0, kX, kSubject, kW, kF };

inline std::vector<std::vector<double>> Rows() {
    // Five subjects with 3 to 5 records; every category occurs within most subjects.
    const int counts[] = {4, 3, 5, 4, 3};
    std::vector<std::vector<double>> rows;
    for (int s = 0; s < 5; ++s)
        for (int k = 0; k < counts[s]; ++k) {
            const double x = -1.0 + 0.45 * k + 0.3 * s + 0.1 * std::sin(2.0 * s + k);
            const double y = static_cast<double>((s + 2 * k + (k > 2 ? 1 : 0)) % kCategories);
            const double w = 0.6 + 0.2 * ((s + k) % 4);
            const double f = 1.0 + (s + k) % 3;
            rows.push_back({y, x, double(s), w, f});
        }
    return rows;
}

// y ~ 1 + x with a random intercept per subject (its super-subject), regression weight w and,
// when asked, frequency weight f; PQL. A reference category r >= 0 is recorded as a custom one
// given for the target; -1 leaves the record's default. The random intercept is stated over the
// model's variables, as the settings generator states it.
inline GLMMSettings Settings(bool nominal, bool frequency, int reference = -1) {
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetDistType(nominal ? AkConst::DIST_NOMINAL_MULTINOMIAL : AkConst::DIST_ORDINAL_MULTINOMIAL);
    EXPECT_TRUE(s.SetDependent(kY));
    s.SetDependentSize(kCategories);
    if (reference >= 0) {
        s.SetRefCategOfTarget(reference);
        EXPECT_TRUE(s.SetDependentRefCateg(reference));
    }
    s.SetLinkType(nominal ? AkConst::LinkType(15) : AkConst::LINK_CUM_LOGIT);
    s.SetLinearApprType(C::LINEAR_PQL);
    EXPECT_TRUE(s.SetRegrWeightVar(kW));
    if (frequency) {
        EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
    }
    const std::vector<int> vars = {kX};
    EXPECT_GT(s.AddCovariate(kX), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {kX})));
    GLMMRandomSpec block;
    block.AddEffect(Effect(vars, 0, {}));
    block.AddSubjectVar(kSubject);
    EXPECT_TRUE(s.AddRandomSpec(block));
    return s;
}

// The model of Make with an adapter over beta and gamma that the test owns.
struct Fit {
    Model m;
    std::vector<double> beta;
    std::vector<double> gamma;
    std::unique_ptr<GLMMYWAdapter> adapter;
    bool nominal = true;

    // fixedScale: the residual scale is held at 1 and is no theta.
    Fit(bool nominalTarget, bool frequency, C::ThetaEstType type, const std::vector<double>& thetas,
        const std::vector<std::vector<double>>& rows, bool fixedScale = false) {
        nominal = nominalTarget;
        aktest::VectorRecordSource source(rows);
        Make(m, Settings(nominal, frequency), source, {{kSubject, 5}}, type, thetas, fixedScale);
        adapter = std::make_unique<GLMMYWAdapter>(m.b.settings, *m.b.design, beta, gamma, m.b.warnings, false);
        m.acc->SetYWAdapter(adapter.get());
    }
    int Q() const { return m.b.design->GetNRandParamsInSS(); }
    // gamma in super-subject order from per-subject-code values perSubject[code * q + k].
    void SetGamma(const std::vector<double>& perSubject) {
        const int q = Q();
        gamma.assign(perSubject.size(), 0.0);
        for (int code = 0; code * q < static_cast<int>(perSubject.size()); ++code) {
            const int s = m.b.design->GetFactorTables()->GetSSIndex({code});
            ASSERT_GE(s, 0);
            for (int k = 0; k < q; ++k)
                gamma[static_cast<std::size_t>(s * q + k)] = perSubject[static_cast<std::size_t>(code * q + k)];
        }
    }
};

// ---- the dense reference

struct DenseRecord {
    int subject;
    Matrix x;               // J rows of p
    Matrix z;               // J rows of q
    std::vector<double> y;  // J pseudo-responses
    Matrix r;               // J x J residual block
};

inline densemm::Result DenseObjective(const std::vector<DenseRecord>& records, const Matrix& g, bool reml) {
    const std::size_t p = records.front().x.front().size();
    Matrix xvx(p, std::vector<double>(p, 0.0));
    std::vector<double> xvy(p, 0.0);
    double yvy = 0.0;
    double logDetV = 0.0;
    for (std::size_t first = 0; first < records.size();) {
        std::size_t last = first;
        while (last < records.size() && records[last].subject == records[first].subject) ++last;
        // The subject's rows, record major.
        Matrix x, z;
        std::vector<double> y;
        for (std::size_t r = first; r < last; ++r)
            for (int i = 0; i < kJ; ++i) {
                x.push_back(records[r].x[i]);
                z.push_back(records[r].z[i]);
                y.push_back(records[r].y[i]);
            }
        const std::size_t n = y.size();
        Matrix v(n, std::vector<double>(n, 0.0));
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = 0; b < n; ++b) {
                double zgz = 0.0;
                for (std::size_t k = 0; k < g.size(); ++k)
                    for (std::size_t l = 0; l < g.size(); ++l) zgz += z[a][k] * g[k][l] * z[b][l];
                const std::size_t ra = a / kJ, rb = b / kJ;
                v[a][b] = zgz + (ra == rb ? records[first + ra].r[a % kJ][b % kJ] : 0.0);
            }
        double logDet = 0.0;
        const Matrix l = densemm::Cholesky(v, logDet);
        logDetV += logDet;
        const std::vector<double> vy = densemm::Solve(l, y);
        for (std::size_t i = 0; i < n; ++i) yvy += y[i] * vy[i];
        for (std::size_t c = 0; c < p; ++c) {
            std::vector<double> xc(n);
            for (std::size_t i = 0; i < n; ++i) xc[i] = x[i][c];
            const std::vector<double> vx = densemm::Solve(l, xc);
            for (std::size_t i = 0; i < n; ++i) {
                xvy[c] += vx[i] * y[i];
                for (std::size_t d = 0; d < p; ++d) xvx[d][c] += x[i][d] * vx[i];
            }
        }
        first = last;
    }
    densemm::Result out;
    double logDetXVX = 0.0;
    const Matrix lx = densemm::Cholesky(xvx, logDetXVX);
    out.beta = densemm::Solve(lx, xvy);
    out.xvxInverse = Inverse(xvx);
    double quad = yvy;
    for (std::size_t c = 0; c < p; ++c) quad -= out.beta[c] * xvy[c];
    const double ln2pi = std::log(2.0 * 3.14159265358979323846);
    const double n = static_cast<double>(records.size());
    out.objective = reml ? (n - static_cast<double>(p)) * ln2pi + logDetV + quad + logDetXVX
                         : n * ln2pi + logDetV + quad;
    return out;
}

// The dense records of the rows (each repeated f times when frequency): design rows written
// out by hand, eta from beta and gamma at j > 0 (zeros at j = 0, as the pass gives them),
// pi, nu and the link derivatives from the adapter.
inline std::vector<DenseRecord> DenseRecords(const Fit& fit, const std::vector<std::vector<double>>& rows, bool later,
                                      const std::vector<double>& gammaBySubject, double phi, bool frequency) {
    const std::size_t j = kJ;
    std::vector<DenseRecord> out;
    for (const auto& row : rows) {
        const int s = static_cast<int>(row[kSubject]);
        const double x = row[kX];
        DenseRecord d;
        d.subject = s;
        std::vector<double> eta(j, 0.0), pi(j), nu(j), derivs(j);
        for (std::size_t i = 0; i < j; ++i) {
            if (fit.nominal) {
                // Category blocks (1, x) of beta; one random intercept per category.
                std::vector<double> xr(2 * j, 0.0), zr(j, 0.0);
                xr[2 * i] = 1.0;
                xr[2 * i + 1] = x;
                zr[i] = 1.0;
                d.x.push_back(xr);
                d.z.push_back(zr);
                if (later) eta[i] = fit.beta[2 * i] + fit.beta[2 * i + 1] * x + gammaBySubject[s * j + i];
            } else {
                // Thresholds first, then x; x and the random intercept enter with a minus sign.
                std::vector<double> xr(j + 1, 0.0);
                xr[i] = 1.0;
                xr[j] = -x;
                d.x.push_back(xr);
                d.z.push_back({-1.0});
                if (later) eta[i] = fit.beta[i] - fit.beta[j] * x - gammaBySubject[static_cast<std::size_t>(s)];
            }
        }
        const AkCommon_820::AkStatus st = fit.nominal
                                              ? fit.adapter->ComputePiNu(row.data(), eta, pi, nu)
                                              : fit.adapter->ComputeNuPiLambdaDeriv(row.data(), eta, derivs, pi, nu);
        EXPECT_TRUE(st.IsOK());
        d.y = nu;
        Matrix a(j, std::vector<double>(j, 0.0));
        for (std::size_t k = 0; k < j; ++k)
            for (std::size_t l = 0; l < j; ++l) a[k][l] = (k == l ? pi[k] : 0.0) - pi[k] * pi[l];
        Matrix block;
        if (fit.nominal) {
            block = Inverse(a);
        } else {
            Matrix sm(j, std::vector<double>(j, 0.0));
            for (std::size_t k = 0; k < j; ++k)
                for (std::size_t l = 0; l <= k; ++l) sm[k][l] = 1.0 / derivs[k];
            block.assign(j, std::vector<double>(j, 0.0));
            for (std::size_t k = 0; k < j; ++k)
                for (std::size_t l = 0; l < j; ++l)
                    for (std::size_t u = 0; u < j; ++u)
                        for (std::size_t v = 0; v < j; ++v) block[k][l] += sm[k][u] * a[u][v] * sm[l][v];
        }
        for (auto& line : block)
            for (double& e : line) e *= phi / row[kW];
        d.r = block;
        const int copies = frequency ? static_cast<int>(row[kF]) : 1;
        for (int c = 0; c < copies; ++c) out.push_back(d);
    }
    return out;
}

// beta and per-subject gamma of the later iteration (nominal: category blocks (1, x); ordinal:
// thresholds, then x).
inline const std::vector<double> kNominalBeta = {0.4, -0.6, -0.3, 0.8};
inline const std::vector<double> kNominalGamma = {0.3, -0.2, -0.4, 0.1, 0.2, 0.25, -0.1, -0.3, 0.05, 0.15};
inline const std::vector<double> kOrdinalBeta = {-0.5, 0.9, 0.7};
inline const std::vector<double> kOrdinalGamma = {0.3, -0.4, 0.2, -0.1, 0.05};

} // namespace multinomialtest

#endif
