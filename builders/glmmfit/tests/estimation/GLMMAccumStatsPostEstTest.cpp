// The beta-and-gamma and post-estimation passes at lme4's optima (tests/data/lmer_optimum_r.csv),
// against the mixed-model equations written out densely (DenseMixedModel.h): the random-effect
// predictions G Z'V^-1(y - X beta), the inverse C of the coefficient matrix, the sandwich of the
// robust covariance and the Pearson statistic sum r'V^-1 r.
//
// Tolerances: pMatrix against vcov() and the blocks of C to 1e-8 of sqrt(c_ii c_jj) (the
// 17-digit thetas of the reference and two different factorizations); gamma to 1e-7 of
// max(1, |gamma|); Pearson to 1e-9 relative (a sum of positive terms).

#include "AccumStatsFixture.h"
#include "ArmedAllocationCounter.h"
#include "DenseMixedModel.h"
#include "LmerOptimumFixture.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <functional>
#include <string>

namespace glmm_accum_stats_post_est_test {

using namespace accumtest;
namespace C = GLMMConst_800;
using glmmestimationtest::LmerOptimum;
using glmmestimationtest::LmerOptimumOf;
using Row = std::vector<double>;

// One model over its data file: the settings, the rows, and per row the dense design (fixed
// columns of the reference fit, random columns of one subject) and response.
struct Case {
    std::string label;
    std::string model, criterion;
    GLMMSettings settings;
    std::map<int, int> nCats;
    std::vector<Row> rows;
    int subjectVar = -1;
    std::function<std::vector<double>(const Row&)> x, z;
    std::function<double(const Row&)> y, w;
};

// sleepstudy: 0 Reaction, 1 Days, 2 Subject (+ 3 w, 4 f); random intercept and Days, UN.
Case Sleepstudy(const std::string& model, const std::string& criterion, bool withFixed = true) {
    Case c;
    c.label = model + " " + criterion;
    c.model = model;
    c.criterion = criterion;
    const bool weighted = model == "sleepstudy_weighted";
    std::vector<std::string> columns = {"Reaction", "Days", "Subject"};
    if (weighted) {
        columns.push_back("w");
        columns.push_back("f");
    }
    c.rows = ReadRows(std::string(AK_TESTDATA_DIR) + (weighted ? "/sleepstudy_weighted.csv" : "/sleepstudy.csv"),
                      columns, {"Subject"});
    const std::vector<int> vars = {1};
    EXPECT_TRUE(c.settings.SetDependent(0));
    EXPECT_GT(c.settings.AddCovariate(1), 0);
    c.settings.SetInterceptUse(withFixed);
    if (withFixed) {
        EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 0, {}, {1})));
    }
    if (weighted) {
        EXPECT_TRUE(c.settings.SetRegrWeightVar(3));
    }
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddEffect(Effect(vars, 0, {}, {1}));
    block.AddSubjectVar(2);
    block.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(c.settings.AddRandomSpec(block));
    c.nCats = {{2, 18}};
    c.subjectVar = 2;
    c.x = [withFixed](const Row& r) { return withFixed ? std::vector<double>{1.0, r[1]} : std::vector<double>{}; };
    c.z = [](const Row& r) { return std::vector<double>{1.0, r[1]}; };
    c.y = [](const Row& r) { return r[0]; };
    c.w = [weighted](const Row& r) { return weighted ? r[3] : 1.0; };
    return c;
}

// Dyestuff: 0 Yield, 1 Batch; random intercept.
Case Dyestuff() {
    Case c;
    c.label = c.model = "Dyestuff";
    c.criterion = "REML";
    c.rows = ReadRows(std::string(AK_TESTDATA_DIR) + "/Dyestuff.csv", {"Yield", "Batch"}, {"Batch"});
    EXPECT_TRUE(c.settings.SetDependent(0));
    c.settings.SetInterceptUse(true);
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddSubjectVar(1);
    EXPECT_TRUE(c.settings.AddRandomSpec(block));
    c.nCats = {{1, 6}};
    c.subjectVar = 1;
    c.x = [](const Row&) { return std::vector<double>{1.0}; };
    c.z = [](const Row&) { return std::vector<double>{1.0}; };
    c.y = [](const Row& r) { return r[0]; };
    c.w = [](const Row&) { return 1.0; };
    return c;
}

// Orthodont: 0 distance, 1 age, 2 Subject, 3 Sex (0 Female, 1 Male); full indicator coding, so
// SexMale and age:SexMale (design columns 3 and 5) are aliased and the dense design keeps
// columns 0, 1, 2 and 4.
Case Orthodont() {
    Case c;
    c.label = c.model = "Orthodont";
    c.criterion = "REML";
    c.rows = ReadRows(std::string(AK_TESTDATA_DIR) + "/Orthodont.csv", {"distance", "age", "Subject", "Sex"},
                      {"Subject", "Sex"});
    const std::vector<int> vars = {3, 1};
    c.settings.SetInterceptUse(true);
    EXPECT_TRUE(c.settings.SetDependent(0));
    EXPECT_GT(c.settings.AddFactor(3, 2), 0);
    EXPECT_GT(c.settings.AddCovariate(1), 0);
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 1, {}, {1})));
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 1, {3})));
    EXPECT_TRUE(c.settings.AddModelEffect(Effect(vars, 1, {3}, {1})));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddEffect(Effect(vars, 1, {}, {1}));
    block.AddSubjectVar(2);
    block.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(c.settings.AddRandomSpec(block));
    c.nCats = {{2, 27}};
    c.subjectVar = 2;
    c.x = [](const Row& r) {
        const double female = r[3] == 0.0 ? 1.0 : 0.0;
        return std::vector<double>{1.0, r[1], female, r[1] * female};
    };
    c.z = [](const Row& r) { return std::vector<double>{1.0, r[1]}; };
    c.y = [](const Row& r) { return r[0]; };
    c.w = [](const Row&) { return 1.0; };
    return c;
}

// Rows of every subject kept together, subjects in descending order of their codes.
void SortSubjectsDescending(Case& c) {
    const int s = c.subjectVar;
    std::stable_sort(c.rows.begin(), c.rows.end(), [s](const Row& a, const Row& b) { return a[s] > b[s]; });
}

struct Fitted {
    Model m;
    LmerOptimum ref;
    densemm::PostEstimates dense;
    std::vector<int> fixedColumns;  // design column of each dense fixed column
};

// The model at the reference optimum after one log-likelihood pass, with the dense estimates;
// the record's subject in the dense model is its super-subject index.
void Fit(Fitted& f, Case& c, const std::vector<double>& thetas = {}) {
    f.ref = LmerOptimumOf(c.model, c.criterion);
    aktest::VectorRecordSource source(c.rows);
    Make(f.m, c.settings, source, c.nCats, c.criterion == "REML" ? C::THETA_REPL : C::THETA_PL,
         thetas.empty() ? f.ref.thetas : thetas);
    ASSERT_TRUE(f.m.acc != nullptr && f.m.acc->GetStatus().IsOK()) << c.label;
    ASSERT_TRUE(LLPass(*f.m.acc, c.rows)) << c.label << " " << f.m.acc->GetStatus().GetErrorCode();
    const std::vector<double>& t = f.m.thetas;
    const densemm::Matrix g = c.z(c.rows.front()).size() == 2
                                  ? densemm::Matrix{{t[0], t[1]}, {t[1], t[2]}}
                                  : densemm::Matrix{{t[0]}};
    std::vector<densemm::Record> records;
    for (const Row& r : c.rows) {
        const int s = f.m.b.design->GetFactorTables()->GetSSIndex({static_cast<int>(r[c.subjectVar])});
        records.push_back({s, c.x(r), c.z(r), c.y(r), 0, c.w(r)});
    }
    f.dense = densemm::PostEstimate(records, g, std::vector<densemm::Matrix>{densemm::Matrix{{t.back()}}}, true);
    f.fixedColumns = f.ref.fixefColumns;
}

double Scale(const densemm::Matrix& m, std::size_t i, std::size_t j) {
    return std::sqrt(std::fabs(m[i][i] * m[j][j]));
}

// C11 = pMatrix, C21 = -C21L C11 and C22 = C22F + C21L C11 C21L' against the dense inverse of the
// coefficient matrix; fixedColumns gives the design column of each dense fixed column.
void ExpectInverseCoefficientBlocks(const GLMMAccumStats& acc, const densemm::PostEstimates& dense,
                                    const std::vector<int>& fixedColumns, int nSubjects, const std::string& label) {
    const int p = acc.GetDesignMatrix()->GetNFixedParameters();
    const std::size_t k = fixedColumns.size();
    const int q = acc.GetDesignMatrix()->GetNRandParamsInSS();
    const ReVero_820::AkSymMatrix& pm = acc.GetPMatrix();
    // C21 = -C21L C11 and C22 = C22F + C21L C11 C21L' against the dense inverse; random
    // parameters in layout order follow the fixed ones there.
    const ReVero_820::AkRectMatrix* c21l = acc.GetC21LeftPart();
    const ReVero_820::AkSymBlockDiagMatrix* c22f = acc.GetC22FirstPart();
    ASSERT_TRUE(c21l != nullptr && c22f != nullptr) << label;
    const int nRandom = q * nSubjects;
    ASSERT_EQ(c21l->GetNRows(), nRandom) << label;
    ASSERT_EQ(c21l->GetNCols(), p) << label;
    ASSERT_EQ(c22f->GetNRows(), nRandom) << label;
    EXPECT_EQ(c22f->GetNBlocks(), nSubjects) << label;
    const densemm::Matrix& dc = dense.c;
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b)
            EXPECT_NEAR(pm.GetElem(fixedColumns[a], fixedColumns[b]), dc[a][b], 1e-8 * Scale(dc, a, b))
                << label << " C11 " << a << "," << b;
    // L C11 with L = C21L (nRandom x p).
    std::vector<std::vector<double>> lc(nRandom, std::vector<double>(p, 0.0));
    for (int i = 0; i < nRandom; ++i)
        for (int j = 0; j < p; ++j)
            for (int m = 0; m < p; ++m) lc[i][j] += c21l->GetElem(i, m) * pm.GetElem(m, j);
    for (int i = 0; i < nRandom; ++i) {
        for (std::size_t b = 0; b < k; ++b)
            EXPECT_NEAR(-lc[i][fixedColumns[b]], dc[k + i][b], 1e-8 * Scale(dc, k + i, b))
                << label << " C21 " << i << "," << b;
        for (int j = 0; j <= i; ++j) {
            double c22 = c22f->GetElem(i, j);
            for (int m = 0; m < p; ++m) c22 += lc[i][m] * c21l->GetElem(j, m);
            EXPECT_NEAR(c22, dc[k + i][k + j], 1e-8 * Scale(dc, k + i, k + j)) << label << " C22 " << i << "," << j;
        }
    }
}

// ---- post-estimation ----

TEST(GLMMAccumStatsPostEst, LeavesVcovAndTheBlocksOfTheInverseCoefficientMatrix) {
    std::vector<Case> cases = {Sleepstudy("sleepstudy", "REML"), Sleepstudy("sleepstudy", "ML"),
                               Sleepstudy("sleepstudy_weighted", "REML"), Dyestuff(), Orthodont()};
    for (Case& c : cases) {
        Fitted f;
        Fit(f, c);
        GLMMAccumStats& acc = *f.m.acc;
        ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_POST_ESTIMATION))
            << c.label << " status " << acc.GetStatus().GetErrorCode();
        EXPECT_FALSE(acc.IsPostEstPass()) << c.label;
        const int p = acc.GetDesignMatrix()->GetNFixedParameters();
        const int nSubjects = c.nCats.begin()->second;

        // C11 = (X'V^-1X)^-: vcov() with the covariance's sign, zero rows for aliased columns.
        const ReVero_820::AkSymMatrix& pm = acc.GetPMatrix();
        ASSERT_EQ(pm.GetNRows(), p) << c.label;
        const std::vector<double> vcov = f.ref.VcovInDesignOrder(p);
        for (int i = 0; i < p; ++i)
            for (int j = 0; j <= i; ++j) {
                const double scale = std::sqrt(vcov[i * p + i] * vcov[j * p + j]);
                EXPECT_NEAR(pm.GetElem(i, j), vcov[i * p + j], 1e-8 * std::max(scale, 1e-300))
                    << c.label << " " << i << "," << j;
            }
        EXPECT_EQ(acc.GetFixedEffectsCovbMatrix(), &pm) << c.label;

        ExpectInverseCoefficientBlocks(acc, f.dense, f.fixedColumns, nSubjects, c.label);

        // Pearson = sum r'V^-1 r at the generalized least-squares beta.
        EXPECT_NEAR(acc.GetPearsonChiSquare(), f.dense.pearson, 1e-9 * f.dense.pearson) << c.label;
    }
}

TEST(GLMMAccumStatsPostEst, RobustCovarianceIsThePerSubjectSandwich) {
    std::vector<Case> cases = {Sleepstudy("sleepstudy", "REML"), Sleepstudy("sleepstudy_weighted", "REML"),
                               Orthodont()};
    for (Case& c : cases) {
        c.settings.SetCovbType(AkConst::COVB_ROBUST);
        Fitted f;
        Fit(f, c);
        GLMMAccumStats& acc = *f.m.acc;
        ASSERT_EQ(acc.GetCovbType(), AkConst::COVB_ROBUST) << c.label;
        ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_POST_ESTIMATION))
            << c.label << " status " << acc.GetStatus().GetErrorCode();
        const ReVero_820::AkSymMatrix* covb = acc.GetFixedEffectsCovbMatrix();
        ASSERT_TRUE(covb != nullptr) << c.label;
        ASSERT_NE(covb, &acc.GetPMatrix()) << c.label;
        const int p = acc.GetDesignMatrix()->GetNFixedParameters();
        ASSERT_EQ(covb->GetNRows(), p) << c.label;
        const densemm::Matrix& r = f.dense.robust;
        const std::size_t k = f.fixedColumns.size();
        for (std::size_t a = 0; a < k; ++a)
            for (std::size_t b = 0; b < k; ++b)
                EXPECT_NEAR(covb->GetElem(f.fixedColumns[a], f.fixedColumns[b]), r[a][b], 1e-8 * Scale(r, a, b))
                    << c.label << " " << a << "," << b;
        // The sandwich differs from the model-based covariance, which stays in pMatrix.
        EXPECT_GT(std::fabs(covb->GetElem(1, 1) - acc.GetPMatrix().GetElem(1, 1)), 1e-3 * r[1][1]) << c.label;
        EXPECT_NEAR(acc.GetPMatrix().GetElem(1, 1), f.dense.c11[1][1], 1e-8 * f.dense.c11[1][1]) << c.label;
    }
}

// A correlated residual (UN over three measures, regression weights) with a UN random block, at
// chosen thetas, subjects in descending order: the residual blocks close with their
// super-subjects in both passes. Variables: 0 y, 1 x, 2 subject, 3 measure, 4 w.
TEST(GLMMAccumStatsPostEst, CorrelatedResidualBlocksEqualTheDenseModel) {
    const std::vector<std::vector<int>> measures = {{0, 1, 2}, {0, 2}, {1, 2}, {0, 1, 2}, {0, 1}, {2}};
    std::vector<Row> rows;
    for (int s = static_cast<int>(measures.size()) - 1; s >= 0; --s) {
        for (int t : measures[static_cast<std::size_t>(s)]) {
            const double x = t + 0.3 * s;
            rows.push_back({10.0 + 2.0 * x + 0.7 * std::sin(3.0 * s + 1.3 * t) + 0.4 * s, x, double(s), double(t),
                            0.5 + 0.25 * ((s + t) % 4)});
        }
    }
    const std::vector<int> vars = {3, 1};
    GLMMSettings settings;
    settings.SetInterceptUse(true);
    EXPECT_TRUE(settings.SetDependent(0));
    EXPECT_GT(settings.AddFactor(3, 3), 0);
    EXPECT_GT(settings.AddCovariate(1), 0);
    EXPECT_TRUE(settings.AddModelEffect(Effect(vars, 1, {}, {1})));
    EXPECT_TRUE(settings.SetRegrWeightVar(4));
    GLMMRandomSpec block;
    block.AddEffect(AkModelEffect());
    block.AddEffect(Effect(vars, 1, {}, {1}));
    block.AddSubjectVar(2);
    block.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(settings.AddRandomSpec(block));
    GLMMRandomSpec repeated;
    repeated.AddEffect(Effect(vars, 1, {3}));
    repeated.AddSubjectVar(2);
    repeated.SetCovarianceType(C::COVAR_UN);
    EXPECT_TRUE(settings.SetRepeated(repeated));
    settings.SetCovbType(AkConst::COVB_ROBUST);
    // G (UN, packed by rows), then R (UN over 3 measures, packed by rows).
    const std::vector<double> thetas = {2.0, 0.3, 0.5, 1.5, 0.6, 1.2, 0.2, 0.4, 1.8};
    const densemm::Matrix g = {{2.0, 0.3}, {0.3, 0.5}};
    const densemm::Matrix r = {{1.5, 0.6, 0.2}, {0.6, 1.2, 0.4}, {0.2, 0.4, 1.8}};
    aktest::VectorRecordSource source(rows);
    Model m;
    Make(m, settings, source, {{2, 6}, {3, 3}}, C::THETA_REPL, thetas);
    ASSERT_TRUE(m.acc != nullptr && m.acc->GetStatus().IsOK());
    ASSERT_FALSE(m.manager->IsRDiagonal());
    std::vector<densemm::Record> records;
    for (const Row& row : rows) {
        const int s = m.b.design->GetFactorTables()->GetSSIndex({static_cast<int>(row[2])});
        records.push_back({s, {1.0, row[1]}, {1.0, row[1]}, row[0], static_cast<int>(row[3]), row[4]});
    }
    ASSERT_NE(records.front().subject, 0);  // the data do not come in layout order
    const densemm::PostEstimates dense = densemm::PostEstimate(records, g, std::vector<densemm::Matrix>{r});

    GLMMAccumStats& acc = *m.acc;
    ASSERT_TRUE(LLPass(acc, rows));
    ASSERT_TRUE(PassOfKind(acc, rows, GLMMAccumStats::UPDATE_BETA_GAMMA)) << acc.GetStatus().GetErrorCode();
    ASSERT_EQ(acc.GetGamma().size(), dense.gamma.size());
    for (std::size_t i = 0; i < dense.gamma.size(); ++i)
        EXPECT_NEAR(acc.GetGamma()[i], dense.gamma[i], 1e-9 * std::max(1.0, std::fabs(dense.gamma[i]))) << i;
    ASSERT_TRUE(PassOfKind(acc, rows, GLMMAccumStats::UPDATE_POST_ESTIMATION)) << acc.GetStatus().GetErrorCode();
    ExpectInverseCoefficientBlocks(acc, dense, {0, 1}, 6, "correlated");
    EXPECT_NEAR(acc.GetPearsonChiSquare(), dense.pearson, 1e-9 * dense.pearson);
    const ReVero_820::AkSymMatrix* covb = acc.GetFixedEffectsCovbMatrix();
    ASSERT_TRUE(covb != nullptr && covb->GetNRows() == 2);
    for (std::size_t a = 0; a < 2; ++a)
        for (std::size_t b = 0; b < 2; ++b)
            EXPECT_NEAR(covb->GetElem(a, b), dense.robust[a][b], 1e-8 * Scale(dense.robust, a, b)) << a << "," << b;
}

// Without fixed effects only the Pearson statistic grows under robust covariance: y'V^-1y.
TEST(GLMMAccumStatsPostEst, RobustWithoutFixedEffectsOnlyGrowsPearson) {
    Case c = Sleepstudy("sleepstudy", "REML", false);
    c.settings.SetCovbType(AkConst::COVB_ROBUST);
    Fitted f;
    Fit(f, c);
    GLMMAccumStats& acc = *f.m.acc;
    ASSERT_EQ(acc.GetDesignMatrix()->GetNFixedParameters(), 0);
    ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_POST_ESTIMATION)) << acc.GetStatus().GetErrorCode();
    EXPECT_NEAR(acc.GetPearsonChiSquare(), f.dense.pearson, 1e-9 * f.dense.pearson);
    const ReVero_820::AkSymMatrix* covb = acc.GetFixedEffectsCovbMatrix();
    EXPECT_TRUE(covb == nullptr || covb->GetNRows() == 0);
    EXPECT_EQ(acc.GetPMatrix().GetNRows(), 0);
}

// Without fixed effects the log-likelihood pass ends with no beta, an empty P and minus twice
// the log-likelihood of the dense model (the restricted form has nothing to restrict).
TEST(GLMMAccumStatsPostEst, LogLikelihoodPassWithoutFixedEffects) {
    Case c = Sleepstudy("sleepstudy", "REML", false);
    Fitted f;
    Fit(f, c);
    const GLMMAccumStats& acc = *f.m.acc;
    ASSERT_EQ(acc.GetDesignMatrix()->GetNFixedParameters(), 0);
    EXPECT_TRUE(acc.GetBeta().empty());
    EXPECT_EQ(acc.GetPMatrix().GetNRows(), 0);
    // Per subject V = Z G Z' + sigma^2 I; -2 log L = n ln 2 pi + sum (ln |V| + y'V^-1 y).
    const std::vector<double>& t = f.m.thetas;
    const densemm::Matrix g = {{t[0], t[1]}, {t[1], t[2]}};
    std::map<double, std::vector<Row>> subjects;
    for (const Row& r : c.rows) subjects[r[c.subjectVar]].push_back(r);
    double objective = static_cast<double>(c.rows.size()) * std::log(2.0 * M_PI);
    for (const auto& [subject, rows] : subjects) {
        const std::size_t n = rows.size();
        densemm::Matrix v(n, std::vector<double>(n, 0.0));
        std::vector<double> y;
        for (std::size_t i = 0; i < n; ++i) {
            const std::vector<double> zi = c.z(rows[i]);
            y.push_back(c.y(rows[i]));
            for (std::size_t j = 0; j < n; ++j) {
                const std::vector<double> zj = c.z(rows[j]);
                for (std::size_t a = 0; a < 2; ++a)
                    for (std::size_t b = 0; b < 2; ++b) v[i][j] += zi[a] * g[a][b] * zj[b];
            }
            v[i][i] += t[3];
        }
        double logDet = 0.0;
        const densemm::Matrix l = densemm::Cholesky(v, logDet);
        const std::vector<double> vInvY = densemm::Solve(l, y);
        objective += logDet;
        for (std::size_t i = 0; i < n; ++i) objective += y[i] * vInvY[i];
    }
    EXPECT_NEAR(acc.GetLL(), objective, 1e-10 * objective);
}

// q = 0 (weighted least squares with frequency weights): nothing random is formed, and Pearson
// is sum f w (y - x'beta)^2 / r.
TEST(GLMMAccumStatsPostEst, NoRandomEffectsAppendNothing) {
    std::vector<Row> rows = ReadRows(std::string(AK_TESTDATA_DIR) + "/sleepstudy_weighted.csv",
                                     {"Reaction", "Days", "Subject", "w", "f"}, {"Subject"});
    GLMMSettings s;
    const std::vector<int> vars = {1};
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_TRUE(s.AddModelEffect(Effect(vars, 0, {}, {1})));
    EXPECT_TRUE(s.SetRegrWeightVar(3));
    EXPECT_TRUE(s.SetFrequencyWeightVar(4));
    const LmerOptimum ref = LmerOptimumOf("sleepstudy_q0", "PL");
    aktest::VectorRecordSource source(rows);
    Model m;
    Make(m, s, source, {}, C::THETA_PL, ref.thetas);
    ASSERT_TRUE(m.acc != nullptr && m.acc->GetStatus().IsOK());
    GLMMAccumStats& acc = *m.acc;
    ASSERT_TRUE(LLPass(acc, rows));
    ASSERT_TRUE(PassOfKind(acc, rows, GLMMAccumStats::UPDATE_BETA_GAMMA)) << acc.GetStatus().GetErrorCode();
    EXPECT_TRUE(acc.GetGamma().empty());
    ASSERT_TRUE(PassOfKind(acc, rows, GLMMAccumStats::UPDATE_POST_ESTIMATION)) << acc.GetStatus().GetErrorCode();
    EXPECT_TRUE(acc.GetC21LeftPart() == nullptr || acc.GetC21LeftPart()->GetNRows() == 0);
    EXPECT_TRUE(acc.GetC22FirstPart() == nullptr || acc.GetC22FirstPart()->GetNRows() == 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(acc.GetPMatrix().GetElem(i, j), ref.Vcov(i, j), 1e-8 * std::sqrt(ref.Vcov(i, i) * ref.Vcov(j, j)));
    double pearson = 0.0;
    for (const Row& r : rows) {
        const double e = r[0] - ref.fixef[0] - ref.fixef[1] * r[1];
        pearson += r[4] * r[3] * e * e / ref.thetas[0];
    }
    EXPECT_NEAR(acc.GetPearsonChiSquare(), pearson, 1e-9 * pearson);
}

// With the scaled identity residual R* = sigma2 D D (D = diag(1/sqrt(w))) the one residual
// parameter has Rdot* = D D and W = R*^-1 Rdot* R*^-1 = diag(w) / sigma2^2, so the Satterthwaite
// matrices are X'diag(w)X / sigma2^2 over the data and, per super-subject, Z'diag(w)Z and
// Z'diag(w)X over its records divided by sigma2^2; the G entries of the C11 derivatives stay
// empty. Also with a single super-subject, which the finishing operation closes. Tolerance 1e-12
// relative to the diagonal: sums of products of the data.
TEST(GLMMAccumStatsPostEst, SatterthwaiteMatricesOfTheScaledIdentity) {
    for (bool singleSubject : {false, true}) {
        for (const std::string model : {"sleepstudy", "sleepstudy_weighted"}) {
            Case c = Sleepstudy(model, "REML");
            const std::string label = c.label + (singleSubject ? " one subject" : "");
            c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
            if (singleSubject) {
                const int subject = static_cast<int>(c.rows.front()[c.subjectVar]);
                c.rows.erase(std::remove_if(c.rows.begin(), c.rows.end(),
                                            [&](const Row& r) { return static_cast<int>(r[c.subjectVar]) != subject; }),
                             c.rows.end());
            }
            Fitted f;
            Fit(f, c);
            GLMMAccumStats& acc = *f.m.acc;
            ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_POST_ESTIMATION))
                << label << " status " << acc.GetStatus().GetErrorCode();
            const double sigma2 = f.m.thetas.back();
            const int nTheta = static_cast<int>(f.m.thetas.size());
            const std::size_t nSS = static_cast<std::size_t>(acc.GetDesignMatrix()->GetNSuperSubjects());
            std::vector<std::vector<double>> xwx(2, std::vector<double>(2, 0.0));
            std::vector<std::vector<std::vector<double>>> zwz(nSS, xwx), zwx(nSS, xwx);
            for (const Row& r : c.rows) {
                const std::size_t s = static_cast<std::size_t>(
                    f.m.b.design->GetFactorTables()->GetSSIndex({static_cast<int>(r[c.subjectVar])}));
                const std::vector<double> x = c.x(r), z = c.z(r);
                const double w = c.w(r) / (sigma2 * sigma2);
                for (std::size_t i = 0; i < 2; ++i)
                    for (std::size_t j = 0; j < 2; ++j) {
                        xwx[i][j] += x[i] * w * x[j];
                        zwz[s][i][j] += z[i] * w * z[j];
                        zwx[s][i][j] += z[i] * w * x[j];
                    }
            }
            const auto& c11 = acc.GetVecDerivC11();
            ASSERT_EQ(c11.size(), static_cast<std::size_t>(nTheta)) << label;
            for (int k = 0; k + 1 < nTheta; ++k) EXPECT_EQ(c11[static_cast<std::size_t>(k)], nullptr) << label;
            const ReVero_820::AkSymMatrix* d = c11.back().get();
            ASSERT_TRUE(d != nullptr && d->GetNRows() == 2) << label;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    EXPECT_NEAR(d->GetElem(i, j), xwx[i][j], 1e-12 * std::sqrt(xwx[i][i] * xwx[j][j])) << label;
            const auto& wzz = acc.GetWZZDeriv4RParams();
            const auto& wzx = acc.GetWZXDeriv4RParams();
            ASSERT_EQ(wzz.size(), nSS) << label;
            ASSERT_EQ(wzx.size(), nSS) << label;
            for (std::size_t s = 0; s < nSS; ++s) {
                ASSERT_EQ(wzz[s].size(), 1u) << label;
                ASSERT_TRUE(wzz[s][0] != nullptr && wzx[s][0] != nullptr) << label << " super-subject " << s;
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j) {
                        const double scale = std::sqrt(zwz[s][i][i] * zwz[s][j][j]);
                        EXPECT_NEAR(wzz[s][0]->GetElem(i, j), zwz[s][i][j], 1e-12 * scale) << label << " " << s;
                        EXPECT_NEAR(wzx[s][0]->GetElem(i, j), zwx[s][i][j],
                                    1e-12 * std::sqrt(zwz[s][i][i] * xwx[j][j]))
                            << label << " " << s;
                    }
            }
        }
    }
}

// The finish of a post-estimation pass reads that pass's sums: after a log-likelihood pass it
// refuses with 303 and leaves P as it was.
TEST(GLMMAccumStatsPostEst, FinishOutsideItsPassIsRefused) {
    Case c = Sleepstudy("sleepstudy", "REML");
    Fitted f;
    Fit(f, c);
    const ReVero_820::AkSymMatrix before = f.m.acc->GetPMatrix();
    EXPECT_FALSE(f.m.acc->FinishComputePostEst());
    EXPECT_EQ(f.m.acc->GetStatus().GetErrorCode(), ReVero_820::AkLsqStatus::kBadRequest);
    ASSERT_EQ(f.m.acc->GetPMatrix().GetNRows(), before.GetNRows());
    for (int i = 0; i < before.GetNRows(); ++i) EXPECT_EQ(f.m.acc->GetPMatrix().GetElem(i, i), before.GetElem(i, i));
}

// ---- beta and gamma ----

// gamma = G Z_s'V_s^-1 (y_s - X_s beta), super-subject s at s q, whatever the order of the
// subjects in the data; beta is recomputed from the pass and P is left as the log-likelihood
// pass left it.
TEST(GLMMAccumStatsBetaGamma, PredictionsInLayoutOrder) {
    struct Order {
        Case c;
        bool descending;
    };
    std::vector<Order> cases = {{Sleepstudy("sleepstudy", "REML"), false}, {Sleepstudy("sleepstudy", "REML"), true},
                                {Sleepstudy("sleepstudy_weighted", "REML"), true}, {Orthodont(), true},
                                {Dyestuff(), true}};
    for (Order& o : cases) {
        Case& c = o.c;
        const std::string label = c.label + (o.descending ? " descending" : "");
        if (o.descending)
            SortSubjectsDescending(c);
        Fitted f;
        Fit(f, c);
        GLMMAccumStats& acc = *f.m.acc;
        const ReVero_820::AkSymMatrix pBefore = acc.GetPMatrix();
        ASSERT_TRUE(PassOfKind(acc, c.rows, GLMMAccumStats::UPDATE_BETA_GAMMA))
            << label << " status " << acc.GetStatus().GetErrorCode();
        const std::vector<double>& gamma = acc.GetGamma();
        ASSERT_EQ(gamma.size(), f.dense.gamma.size()) << label;
        for (std::size_t i = 0; i < gamma.size(); ++i)
            EXPECT_NEAR(gamma[i], f.dense.gamma[i], 1e-7 * std::max(1.0, std::fabs(f.dense.gamma[i])))
                << label << " " << i;
        if (o.descending) {
            // The subjects come in another order than their indices: appending the predictions
            // in data order would put other subjects' effects at these positions.
            const int q = static_cast<int>(c.z(c.rows.front()).size());
            std::vector<double> dataOrder;
            int last = -1;
            for (const Row& r : c.rows) {
                const int s = f.m.b.design->GetFactorTables()->GetSSIndex({static_cast<int>(r[c.subjectVar])});
                if (s == last)
                    continue;
                last = s;
                for (int k = 0; k < q; ++k) dataOrder.push_back(f.dense.gamma[static_cast<std::size_t>(s * q + k)]);
            }
            double largest = 0.0;
            for (std::size_t i = 0; i < gamma.size(); ++i) largest = std::max(largest, std::fabs(dataOrder[i] - gamma[i]));
            EXPECT_GT(largest, 1e-3) << label;
        }
        const std::vector<double> beta = f.ref.BetaInDesignOrder(acc.GetDesignMatrix()->GetNFixedParameters());
        ASSERT_EQ(acc.GetBeta().size(), beta.size()) << label;
        for (std::size_t i = 0; i < beta.size(); ++i)
            EXPECT_NEAR(acc.GetBeta()[i], beta[i], 1e-8 * std::max(1.0, std::fabs(beta[i]))) << label << " " << i;
        const ReVero_820::AkSymMatrix& pAfter = acc.GetPMatrix();
        ASSERT_EQ(pAfter.GetNRows(), pBefore.GetNRows()) << label;
        for (int i = 0; i < pAfter.GetNRows(); ++i)
            for (int j = 0; j <= i; ++j) EXPECT_EQ(pAfter.GetElem(i, j), pBefore.GetElem(i, j)) << label;
    }
}

// After the first super-subject has sized the work areas, records that do not close a
// super-subject allocate nothing in either pass.
TEST(GLMMAccumStatsBetaGamma, RecordsAllocateNothingAfterTheFirstSuperSubject) {
    Case c = Sleepstudy("sleepstudy", "REML");
    c.settings.SetCovbType(AkConst::COVB_ROBUST);
    Fitted f;
    Fit(f, c);
    GLMMAccumStats& acc = *f.m.acc;
    for (auto kind : {GLMMAccumStats::UPDATE_BETA_GAMMA, GLMMAccumStats::UPDATE_POST_ESTIMATION}) {
        ASSERT_TRUE(acc.UpdatePreparation(kind));
        long allocations = 0;
        int checked = 0;
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            const bool closes = r > 0 && c.rows[r][c.subjectVar] != c.rows[r - 1][c.subjectVar];
            if (r < 20 || closes) {
                ASSERT_EQ(acc.UpdateRecord(c.rows[r].data(), kind), GLMMAccumStats::kRowUsed);
                continue;
            }
            AllocationCounting::ArmedCounter counter;
            const int result = acc.UpdateRecord(c.rows[r].data(), kind);
            allocations += counter.Count();
            ++checked;
            ASSERT_EQ(result, GLMMAccumStats::kRowUsed);
        }
        EXPECT_GT(checked, 100);
        EXPECT_EQ(allocations, 0) << kind;
        ASSERT_TRUE(kind == GLMMAccumStats::UPDATE_BETA_GAMMA ? acc.FinishComputeGamma() : acc.FinishComputePostEst());
    }
}

}  // namespace glmm_accum_stats_post_est_test
