// The derivative, beta-and-gamma and post-estimation passes against the dense references of
// tools/refgen/glmmfit_mixed_derivatives.R (MixedDerivativesFixture.h): each reference model is
// built here as the script defines it (formula, covariance structures, the repeated measure,
// the theta order, the weights), set to the reference thetas, and run through one
// log-likelihood pass and one derivative pass.
//
// mixed_derivatives_r.csv, per model and criterion (PL, REPL):
//   objective to 1e-10 relative; beta to 1e-8 of max(1, |beta|); the gradient to 1e-8 of its
//   largest entry; the Newton-Raphson Hessian to 1e-8 of sqrt(|H_kk H_ll|); the Fisher form
//   (from a Fisher-scoring pass and from ComputeFisherHess after the Newton-Raphson pass) to
//   1e-8 of sqrt(|F_kk F_ll|).
// mixed_postest_r.csv, at lme4's REML optimum: gamma against ranef() to 1e-7 of max(1, |gamma|),
//   with the records in the file's order and with the subjects in descending order; C11 (the
//   post-estimation pMatrix), C21 = -C21L C11 and C22 = C22F + C21L C11 C21L' to 1e-8 of
//   sqrt(|c_ii c_jj|); the robust covariance to 1e-8 of sqrt(r_ii r_jj); Pearson to 1e-9
//   relative. The Satterthwaite matrices of the file are compared in
//   GLMMAccumStatsSatterthwaiteTest.cpp.
//
// The tolerances are those of two different factorizations of the same matrices from thetas
// given to 17 digits: the matrices are of order at most 4 per subject and well conditioned,
// except Orthodont_UN_UN, whose Hessian is singular (G and R are not identified together) but
// whose entries are still sums of well-conditioned traces.

#include "DerivFixture.h"
#include "MixedDerivativesFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace glmm_accum_stats_r_reference_test {

using namespace derivtest;
using glmmestimationtest::MixedDerivatives;
using glmmestimationtest::MixedPostEstimation;
using glmmestimationtest::ReadMixedDerivatives;
using glmmestimationtest::ReadMixedPostEstimation;
using Row = std::vector<double>;

// The model of a reference entry, built as the script defines it; secondDerivs is set for the
// structures whose V has nonzero second derivatives in the thetas (AR1).
Case DerivativeModel(const std::string& model, const std::vector<double>& thetas, bool& secondDerivs) {
    secondDerivs = false;
    if (model == "sleepstudy_UN_ID") return Sleepstudy(thetas);
    if (model == "Orthodont_DIAG_freq") return OrthodontAgeBySex(C::COVAR_DIAG, false, C::COVAR_ID, true, thetas);
    if (model == "Orthodont_UN_UN") return OrthodontAgeBySex(C::COVAR_UN, true, C::COVAR_UN, false, thetas);
    if (model == "sleepstudy_UN_CS") return SleepstudyRepeated(C::COVAR_CS, false, thetas);
    secondDerivs = true;
    if (model == "sleepstudy_UN_AR1") return SleepstudyRepeated(C::COVAR_AR1, false, thetas);
    if (model == "sleepstudy_UN_AR1_w") return SleepstudyRepeated(C::COVAR_AR1, true, thetas);
    ADD_FAILURE() << "no model for " << model;
    return Case();
}

double Entry(const std::vector<double>& m, int n, int k, int l) {
    return m[static_cast<std::size_t>(k) * static_cast<std::size_t>(n) + static_cast<std::size_t>(l)];
}

void ExpectSymNear(const ReVero_820::AkSymMatrix& got, const std::vector<double>& expected, int n,
                   const std::string& label) {
    ASSERT_EQ(got.GetNRows(), n) << label;
    for (int k = 0; k < n; ++k)
        for (int l = 0; l <= k; ++l) {
            const double scale = std::sqrt(std::fabs(Entry(expected, n, k, k) * Entry(expected, n, l, l)));
            EXPECT_NEAR(got.GetElem(k, l), Entry(expected, n, k, l), 1e-8 * scale) << label << " " << k << "," << l;
        }
}

void ExpectDerivativesMatchReference(const MixedDerivatives& ref) {
    const std::string label = ref.model + " " + ref.criterion;
    bool secondDerivs = false;
    Case c = DerivativeModel(ref.model, ref.thetas, secondDerivs);
    aktest::VectorRecordSource source(c.rows);
    Model m;
    Make(m, c.settings, source, c.nCats, ref.criterion == "PL" ? C::THETA_PL : C::THETA_REPL, ref.thetas);
    ASSERT_TRUE(m.acc != nullptr && m.acc->GetStatus().IsOK()) << label;
    const int n = ref.NTheta();
    ASSERT_EQ(m.manager->GetNTheta(), n) << label;

    ASSERT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_GRADIENT_HESSIAN, AkConst::HESSIAN_NEWTON_RAPHSON))
        << label;
    EXPECT_NEAR(m.acc->GetObjective(), ref.objective, 1e-10 * std::fabs(ref.objective)) << label;

    // beta over the design's columns; the reference has no entry for an aliased column.
    const std::vector<double>& beta = m.acc->GetBeta();
    for (std::size_t i = 0; i < ref.fixef.size(); ++i) {
        const int col = ref.fixefColumns[i];
        ASSERT_LT(col, static_cast<int>(beta.size())) << label;
        EXPECT_NEAR(beta[static_cast<std::size_t>(col)], ref.fixef[i], 1e-8 * std::max(1.0, std::fabs(ref.fixef[i])))
            << label << " beta " << ref.fixefNames[i];
    }
    EXPECT_EQ(beta.size() - ref.fixef.size(), ref.model.rfind("Orthodont", 0) == 0 ? 2u : 0u) << label;

    const std::vector<double>& gradient = m.acc->GetGradient();
    ASSERT_EQ(static_cast<int>(gradient.size()), n) << label;
    double largest = 0.0;
    for (double g : ref.gradient) largest = std::max(largest, std::fabs(g));
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR(gradient[static_cast<std::size_t>(k)], ref.gradient[static_cast<std::size_t>(k)], 1e-8 * largest)
            << label << " gradient " << ref.thetaNames[static_cast<std::size_t>(k)];

    ReVero_820::AkSymMatrix newton;
    m.acc->GetHessian(newton);
    ExpectSymNear(newton, ref.hessian, n, label + " Newton-Raphson Hessian");

    // The library's Fisher form is -(hessCommon + hessREML). Without second derivatives of V that
    // is the expected information; AR1's form keeps the traces of V^-1 ddV (and, under REPL, of
    // A X'V^-1 ddV V^-1 X), so there it is compared with the reference's parts instead.
    std::vector<double> fisher = ref.fisher;
    if (secondDerivs) {
        // The traces set the two forms apart well beyond the tolerance.
        double apart = 0.0;
        for (int k = 0; k < n; ++k)
            for (int l = 0; l < n; ++l) {
                const std::size_t i = static_cast<std::size_t>(k * n + l);
                fisher[i] = -(ref.hessCommon[i] + (ref.hessReml.empty() ? 0.0 : ref.hessReml[i]));
                const double scale = std::sqrt(std::fabs(Entry(ref.fisher, n, k, k) * Entry(ref.fisher, n, l, l)));
                apart = std::max(apart, std::fabs(fisher[i] - ref.fisher[i]) / scale);
            }
        EXPECT_GT(apart, 1e-4) << label;
    }
    ReVero_820::AkSymMatrix fromNewton;
    m.acc->ComputeFisherHess();
    m.acc->GetHessian(fromNewton);
    ExpectSymNear(fromNewton, fisher, n, label + " Fisher form after Newton-Raphson");

    ASSERT_TRUE(DerivPass(m, c.rows, GLMMAccumStats::UPDATE_HESSIAN, AkConst::HESSIAN_FISHER_SCORING)) << label;
    ReVero_820::AkSymMatrix scoring;
    m.acc->GetHessian(scoring);
    ExpectSymNear(scoring, fisher, n, label + " Fisher-scoring Hessian");
}

TEST(GLMMAccumStatsRReference, DerivativesEqualTheDenseReference) {
    const std::vector<MixedDerivatives> refs = ReadMixedDerivatives();
    ASSERT_EQ(refs.size(), 12u);
    for (const MixedDerivatives& ref : refs) ExpectDerivativesMatchReference(ref);
}

// ---- beta-and-gamma and post-estimation passes at lme4's REML optimum ----

Case PostEstimationModel(const std::string& model, const std::vector<double>& thetas, int& subjectVar) {
    if (model == "sleepstudy") {
        subjectVar = 2;
        return Sleepstudy(thetas);
    }
    if (model == "Dyestuff") {
        subjectVar = 1;
        return Dyestuff(thetas);
    }
    if (model == "Orthodont") {
        subjectVar = 2;
        return OrthodontAgeBySex(C::COVAR_UN, false, C::COVAR_ID, false, thetas);
    }
    ADD_FAILURE() << "no model for " << model;
    return Case();
}

// One pass of a kind over the rows and its finishing operation; false at the first refusal.
bool Pass(GLMMAccumStats& acc, const std::vector<Row>& rows, GLMMAccumStats::UpdateRowTypes kind) {
    if (!acc.UpdatePreparation(kind))
        return false;
    for (const Row& r : rows) {
        if (acc.UpdateRecord(r.data(), kind) != GLMMAccumStats::kRowUsed)
            return false;
    }
    return kind == GLMMAccumStats::UPDATE_BETA_GAMMA ? acc.FinishComputeGamma() : acc.FinishComputePostEst();
}

// The layout position of each reference random column. The reference numbers subject s (in
// sorted order of the subject texts, which is the order of the codes) at s q + j; the layout
// sorts the super-subjects too, whatever the order of the records, so code s is super-subject s.
std::vector<int> LayoutOfReferenceColumns(const Model& m, int nSubjects, int q) {
    std::vector<int> at;
    for (int s = 0; s < nSubjects; ++s) {
        const int ss = m.b.design->GetFactorTables()->GetSSIndex({s});
        EXPECT_EQ(ss, s);
        for (int j = 0; j < q; ++j) at.push_back(ss * q + j);
    }
    return at;
}

void ExpectPostEstimationMatchesReference(const MixedPostEstimation& ref, bool descending) {
    const std::string label = ref.model + (descending ? " descending" : "");
    int subjectVar = -1;
    Case c = PostEstimationModel(ref.model, ref.thetas, subjectVar);
    if (descending) {
        std::stable_sort(c.rows.begin(), c.rows.end(),
                         [subjectVar](const Row& a, const Row& b) { return a[subjectVar] > b[subjectVar]; });
    }
    c.settings.SetCovbType(AkConst::COVB_ROBUST);
    aktest::VectorRecordSource source(c.rows);
    Model m;
    Make(m, c.settings, source, c.nCats, C::THETA_REPL, ref.thetas);
    ASSERT_TRUE(m.acc != nullptr && m.acc->GetStatus().IsOK()) << label;
    GLMMAccumStats& acc = *m.acc;
    ASSERT_TRUE(LLPass(acc, c.rows)) << label;

    const int nSubjects = c.nCats.at(subjectVar);
    const int q = acc.GetDesignMatrix()->GetNRandParamsInSS();
    ASSERT_EQ(nSubjects * q, ref.NRandom()) << label;
    const std::vector<int> z = LayoutOfReferenceColumns(m, nSubjects, q);
    const std::vector<int>& f = ref.fixefColumns;
    const std::size_t k = f.size();

    ASSERT_TRUE(Pass(acc, c.rows, GLMMAccumStats::UPDATE_BETA_GAMMA))
        << label << " status " << acc.GetStatus().GetErrorCode();
    const std::vector<double>& gamma = acc.GetGamma();
    ASSERT_EQ(static_cast<int>(gamma.size()), ref.NRandom()) << label;
    for (int i = 0; i < ref.NRandom(); ++i) {
        const double expected = ref.ranef[static_cast<std::size_t>(i)];
        EXPECT_NEAR(gamma[static_cast<std::size_t>(z[i])], expected, 1e-7 * std::max(1.0, std::fabs(expected)))
            << label << " gamma " << ref.randomNames[static_cast<std::size_t>(i)];
    }
    if (descending) return;

    ASSERT_TRUE(Pass(acc, c.rows, GLMMAccumStats::UPDATE_POST_ESTIMATION))
        << label << " status " << acc.GetStatus().GetErrorCode();
    const int p = acc.GetDesignMatrix()->GetNFixedParameters();
    const ReVero_820::AkSymMatrix& pm = acc.GetPMatrix();
    ASSERT_EQ(pm.GetNRows(), p) << label;
    auto c11 = [&](std::size_t a, std::size_t b) { return ref.c11[a * k + b]; };
    auto c22 = [&](std::size_t a, std::size_t b) { return ref.c22[a * ref.NRandom() + b]; };
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b)
            EXPECT_NEAR(pm.GetElem(f[a], f[b]), c11(a, b), 1e-8 * std::sqrt(c11(a, a) * c11(b, b)))
                << label << " C11 " << ref.fixefNames[a] << "," << ref.fixefNames[b];

    // L C11 with L = C21L (random x fixed, layout order), then C21 and C22 in reference order.
    const ReVero_820::AkRectMatrix* c21l = acc.GetC21LeftPart();
    const ReVero_820::AkSymBlockDiagMatrix* c22f = acc.GetC22FirstPart();
    ASSERT_TRUE(c21l != nullptr && c22f != nullptr) << label;
    ASSERT_EQ(c21l->GetNRows(), ref.NRandom()) << label;
    ASSERT_EQ(c21l->GetNCols(), p) << label;
    const std::size_t nr = static_cast<std::size_t>(ref.NRandom());
    std::vector<std::vector<double>> lc(nr, std::vector<double>(static_cast<std::size_t>(p), 0.0));
    for (std::size_t i = 0; i < nr; ++i)
        for (int j = 0; j < p; ++j)
            for (int t = 0; t < p; ++t) lc[i][static_cast<std::size_t>(j)] += c21l->GetElem(z[i], t) * pm.GetElem(t, j);
    for (std::size_t i = 0; i < nr; ++i) {
        for (std::size_t b = 0; b < k; ++b) {
            const double expected = ref.c21[i * k + b];
            EXPECT_NEAR(-lc[i][static_cast<std::size_t>(f[b])], expected, 1e-8 * std::sqrt(c22(i, i) * c11(b, b)))
                << label << " C21 " << ref.randomNames[i] << "," << ref.fixefNames[b];
        }
        for (std::size_t j = 0; j <= i; ++j) {
            double got = c22f->GetElem(z[i], z[j]);
            for (int t = 0; t < p; ++t) got += lc[i][static_cast<std::size_t>(t)] * c21l->GetElem(z[j], t);
            EXPECT_NEAR(got, c22(i, j), 1e-8 * std::sqrt(c22(i, i) * c22(j, j)))
                << label << " C22 " << ref.randomNames[i] << "," << ref.randomNames[j];
        }
    }

    const ReVero_820::AkSymMatrix* robust = acc.GetFixedEffectsCovbMatrix();
    ASSERT_TRUE(robust != nullptr && robust != &pm) << label;
    ASSERT_EQ(robust->GetNRows(), p) << label;
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b) {
            const double expected = ref.robust[a * k + b];
            const double scale = std::sqrt(ref.robust[a * k + a] * ref.robust[b * k + b]);
            EXPECT_NEAR(robust->GetElem(f[a], f[b]), expected, 1e-8 * scale)
                << label << " robust " << ref.fixefNames[a] << "," << ref.fixefNames[b];
        }

    EXPECT_NEAR(acc.GetPearsonChiSquare(), ref.pearson, 1e-9 * ref.pearson) << label;
}

TEST(GLMMAccumStatsRReference, PostEstimationAtTheLmerOptimumEqualsTheDenseReference) {
    const std::vector<MixedPostEstimation> refs = ReadMixedPostEstimation();
    ASSERT_EQ(refs.size(), 3u);
    for (const MixedPostEstimation& ref : refs) ExpectPostEstimationMatchesReference(ref, false);
}

// Orthodont's records already come in another order than the layout's; the subjects in
// descending order make every data set do so.
TEST(GLMMAccumStatsRReference, GammaEqualsRanefWithSubjectsInDescendingOrder) {
    for (const MixedPostEstimation& ref : ReadMixedPostEstimation()) ExpectPostEstimationMatchesReference(ref, true);
}

}  // namespace glmm_accum_stats_r_reference_test
