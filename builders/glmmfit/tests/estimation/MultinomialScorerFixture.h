#ifndef GLMMFIT_TESTS_MULTINOMIALSCORERFIXTURE_H
#define GLMMFIT_TESTS_MULTINOMIALSCORERFIXTURE_H

// Models for the nominal and ordinal record scorers:
// - warpbreaks (testdata/warpbreaks.csv): tension (L 0, M 1, H 2) ~ 1 + wool + breaks without
//   random effects, the estimates and covariances of nnet::multinom and MASS::polr written by
//   tools/refgen/glmmfit_multinomial_scoring.R to tests/data/multinomial_scoring_r.csv;
// - a small model y ~ 1 + x with one record per category whose frequency weights are the
//   categories' training weights (the tie-break), estimates set by the test;
// - the inverse blocks of the mixed-model equations of a model with random effects, made up
//   (C11 p x p, C21L r x p, C22F one q x q block per super-subject, all from a seeded
//   generator), with the full dense inverse C = [C11, C21'; C21, C22] they stand for.

#include "AccumStatsFixture.h"
#include "ScorerFixture.h"

#include "glmmfit/estimation/GLMMScoreStats.h"
#include "lsqcore/AkSatterthwaite.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace multinomialscorertest {

using namespace accumtest;
namespace C = GLMMConst_800;
using Matrix = std::vector<std::vector<double>>;

// ---- warpbreaks ----

// Variables: 0 tension (L 0, M 1, H 2), 1 wool (A 0, B 1), 2 breaks.
inline std::vector<std::vector<double>> WarpbreaksRows() {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/warpbreaks.csv");
    const int cBreaks = t.Column("breaks"), cWool = t.Column("wool"), cTension = t.Column("tension");
    std::vector<std::vector<double>> rows;
    for (const quotedcsv::CsvRow& r : t.rows) {
        const std::string& tension = r[cTension].text;
        const double y = tension == "L" ? 0.0 : tension == "M" ? 1.0 : 2.0;
        rows.push_back({y, r[cWool].text == "A" ? 0.0 : 1.0, quotedcsv::ParseNumber(r[cBreaks].text)});
    }
    return rows;
}

// tension ~ 1 + wool + breaks: parameters per category (nominal) intercept, wool A, wool B,
// breaks; ordinal the two thresholds, wool A, wool B, breaks.
inline GLMMSettings WarpbreaksSettings(bool nominal, AkConst::LinkType link) {
    const std::vector<int> vars = {1, 2};
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetDistType(nominal ? AkConst::DIST_NOMINAL_MULTINOMIAL : AkConst::DIST_ORDINAL_MULTINOMIAL);
    EXPECT_TRUE(s.SetDependent(0));
    s.SetDependentSize(3);
    s.SetLinkType(link);
    EXPECT_GT(s.AddFactor(1, 2), 0);
    EXPECT_GT(s.AddCovariate(2), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {1})));
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 1, {}, {2})));
    return s;
}

inline const std::string& ScoringPath() {
    static const std::string path = std::string(AK_SOURCE_TESTS_DIR) + "/data/multinomial_scoring_r.csv";
    return path;
}

// A p x p symmetric matrix from its row-major values.
inline ReVero_820::AkSymMatrix SymFromRowMajor(const std::vector<double>& values, int p) {
    ReVero_820::AkSymMatrix m(p, true);
    EXPECT_EQ(values.size(), static_cast<std::size_t>(p * p));
    for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j) m.SetElem(i, j, values[static_cast<std::size_t>(i * p + j)]);
    return m;
}

// ---- the small model with training weights ----

// Variables 0 y, 1 x, 2 f (frequency weight); one record per category, f = its weight.
inline std::vector<std::vector<double>> WeightRows(const std::vector<double>& weights) {
    std::vector<std::vector<double>> rows;
    for (std::size_t k = 0; k < weights.size(); ++k)
        rows.push_back({double(k), 0.5 + 0.25 * double(k), weights[k]});
    return rows;
}

inline GLMMSettings WeightSettings(bool nominal, int categories, AkConst::LinkType link) {
    const std::vector<int> vars = {1};
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetDistType(nominal ? AkConst::DIST_NOMINAL_MULTINOMIAL : AkConst::DIST_ORDINAL_MULTINOMIAL);
    EXPECT_TRUE(s.SetDependent(0));
    s.SetDependentSize(categories);
    s.SetLinkType(link);
    EXPECT_TRUE(s.SetFrequencyWeightVar(2));
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {1})));
    return s;
}

// ---- made-up inverse blocks ----

// Deterministic values in (-1, 1).
struct Draws {
    unsigned long long state;
    explicit Draws(unsigned long long seed) : state(seed) {}
    double Next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>((state >> 11) & ((1ULL << 52) - 1)) / static_cast<double>(1ULL << 52) * 2.0 - 1.0;
    }
};

// A A' / n + d I for a random n x n A: symmetric positive definite.
inline Matrix RandomSpd(int n, Draws& draws, double d) {
    Matrix a(n, std::vector<double>(n));
    for (auto& row : a)
        for (double& v : row) v = draws.Next();
    Matrix m(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k) m[i][j] += a[i][k] * a[j][k] / n;
            if (i == j) m[i][j] += d;
        }
    return m;
}

struct InverseBlocks {
    ReVero_820::AkSymMatrix c11;
    ReVero_820::AkRectMatrix c21l;
    ReVero_820::AkSymBlockDiagMatrix c22f;
    Matrix full;  // the dense inverse, fixed parameters first
};

// p fixed parameters, s super-subjects of q random parameters.
inline void MakeInverseBlocks(InverseBlocks& b, int p, int s, int q, unsigned long long seed) {
    Draws draws(seed);
    const Matrix c11 = RandomSpd(p, draws, 0.2);
    b.c11 = ReVero_820::AkSymMatrix(p, true);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j) b.c11.SetElem(i, j, c11[i][j]);
    const int r = s * q;
    b.c21l = ReVero_820::AkRectMatrix(r, p, true);
    Matrix lambda(r, std::vector<double>(p));
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < p; ++j) {
            lambda[i][j] = 0.5 * draws.Next();
            b.c21l.SetElem(i, j, lambda[i][j]);
        }
    Matrix c22f(r, std::vector<double>(r, 0.0));
    for (int k = 0; k < s; ++k) {
        const Matrix block = RandomSpd(q, draws, 0.3);
        ReVero_820::AkSymMatrix m(q, true);
        for (int i = 0; i < q; ++i)
            for (int j = 0; j < q; ++j) {
                c22f[k * q + i][k * q + j] = block[i][j];
                if (j <= i) m.SetElem(i, j, block[i][j]);
            }
        EXPECT_GT(b.c22f.AddBlock(m), 0);
    }
    // C21 = -C21L C11, C22 = C22F + C21L C11 C21L'.
    Matrix c21(r, std::vector<double>(p, 0.0));
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < p; ++j)
            for (int k = 0; k < p; ++k) c21[i][j] -= lambda[i][k] * c11[k][j];
    b.full.assign(p + r, std::vector<double>(p + r, 0.0));
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) b.full[i][j] = c11[i][j];
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < p; ++j) b.full[p + i][j] = b.full[j][p + i] = c21[i][j];
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < r; ++j) {
            double v = c22f[i][j];
            for (int k = 0; k < p; ++k) v -= c21[i][k] * lambda[j][k];
            b.full[p + i][p + j] = v;
        }
}

// l' C m for dense rows over (fixed, random).
inline double Bilinear(const std::vector<double>& l, const Matrix& c, const std::vector<double>& m) {
    double v = 0.0;
    for (std::size_t i = 0; i < l.size(); ++i)
        for (std::size_t j = 0; j < m.size(); ++j) v += l[i] * c[i][j] * m[j];
    return v;
}

// A Satterthwaite calculator of a model without random effects: one covariance parameter with
// H^-1 = 1/2 and dC11/dtheta = D (made up, positive definite), so that
// nu = 2 (x'C11x)^2 / ((C11x)'D(C11x))^2 differs from row to row; capped at 1000.
struct FixedOnlySatterthwaite {
    ReVero_820::AkSymMatrix hInverse{1, true};
    ReVero_820::AkSymMatrix d;
    std::vector<ReVero_820::AkSymMatrix*> derivatives;
    std::vector<double> noGamma;
    ReVero_820::AkSymBlockDiagMatrix noG;
    ReVero_820::AkRectMatrix noLambda;
    ReVero_820::AkSymBlockDiagMatrix noC22;
    ReVero_820::AkSatterthwaite::BlockList noBlocks;
    std::vector<std::vector<ReVero_820::AkRectMatrix*>> noA;
    std::vector<std::vector<ReVero_820::AkSymMatrix*>> noW;
    std::unique_ptr<ReVero_820::AkSatterthwaite> calculator;

    FixedOnlySatterthwaite(const ReVero_820::AkSymMatrix& c11, const std::vector<double>& beta, unsigned long long seed) {
        const int p = c11.GetNRows();
        hInverse.SetElem(0, 0, 0.5);
        Draws draws(seed);
        const Matrix m = RandomSpd(p, draws, 0.1);
        d = ReVero_820::AkSymMatrix(p, true);
        for (int i = 0; i < p; ++i)
            for (int j = 0; j <= i; ++j) d.SetElem(i, j, m[i][j]);
        derivatives.push_back(&d);
        calculator = std::make_unique<ReVero_820::AkSatterthwaite>(hInverse, c11, beta, derivatives, 1000.0);
        // No G parameters: the one parameter is a residual one.
        calculator->SetAdditionalInfo(noGamma, noG, noLambda, noC22, noBlocks, noA, noW);
    }
};

} // namespace multinomialscorertest

#endif
