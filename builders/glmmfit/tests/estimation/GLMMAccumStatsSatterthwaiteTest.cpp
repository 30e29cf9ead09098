// The Satterthwaite matrices of the post-estimation pass: per residual parameter f, with
// W_f = R*^-1 Rdot*_f R*^-1 (R* = D R D, D = diag(1/sqrt(w)); for a diagonal R the frequency
// weights multiply the diagonal of W_f), the sum of X'W_fX over the data and per super-subject
// Z'W_fZ and Z'W_fX.
//
// References:
// - tests/data/mixed_postest_r.csv (tools/refgen/glmmfit_mixed_derivatives.R, dense sums in R)
//   for the residual variance of sleepstudy, Dyestuff and Orthodont at lme4's REML optimum, to
//   1e-8 of sqrt(|a_ii b_jj|) of the diagonals involved;
// - a dense computation written here for models with several residual parameters: R blocks
//   from the covariance manager at the thetas, Rdot from central differences of those blocks
//   (exact up to rounding for UN and DIAG, truncation below 1e-9 relative for AR1), the
//   products written out; to 1e-8 of the same scale.

#include "ArmedAllocationCounter.h"
#include "DenseMixedModel.h"
#include "DerivFixture.h"
#include "MixedDerivativesFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace glmm_accum_stats_satterthwaite_test {

using namespace derivtest;
using glmmestimationtest::MixedPostEstimation;
using glmmestimationtest::ReadMixedPostEstimation;
using Row = std::vector<double>;
using Mat = std::vector<std::vector<double>>;

Mat Zeros(std::size_t r, std::size_t c) { return Mat(r, std::vector<double>(c, 0.0)); }

// One pass of a kind over the rows and its finishing operation; false at the first refusal.
bool Pass(GLMMAccumStats& acc, const std::vector<Row>& rows, GLMMAccumStats::UpdateRowTypes kind) {
    if (!acc.UpdatePreparation(kind))
        return false;
    for (const Row& r : rows) {
        if (acc.UpdateRecord(r.data(), kind) != GLMMAccumStats::kRowUsed)
            return false;
    }
    return kind == GLMMAccumStats::UPDATE_POST_ESTIMATION ? acc.FinishComputePostEst() : acc.FinishLLComputations();
}

// Log-likelihood pass then post-estimation pass.
bool PostEstimation(Model& m, const std::vector<Row>& rows) {
    if (!LLPass(*m.acc, rows))
        return false;
    const bool ok = Pass(*m.acc, rows, GLMMAccumStats::UPDATE_POST_ESTIMATION);
    EXPECT_TRUE(ok) << "status " << m.acc->GetStatus().GetErrorCode();
    return ok;
}

// ---- against the R reference ----

Case ReferenceModel(const std::string& model, const std::vector<double>& thetas, int& subjectVar) {
    if (model == "sleepstudy") {
        subjectVar = 2;
        return Sleepstudy(thetas);
    }
    if (model == "Dyestuff") {
        subjectVar = 1;
        return Dyestuff(thetas);
    }
    subjectVar = 2;
    return OrthodontAgeBySex(C::COVAR_UN, false, C::COVAR_ID, false, thetas);
}

void ExpectMatchesReference(const MixedPostEstimation& ref) {
    const std::string& label = ref.model;
    int subjectVar = -1;
    Case c = ReferenceModel(ref.model, ref.thetas, subjectVar);
    c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
    aktest::VectorRecordSource source(c.rows);
    Model m;
    Make(m, c.settings, source, c.nCats, C::THETA_REPL, ref.thetas);
    ASSERT_TRUE(m.acc != nullptr && m.acc->GetStatus().IsOK()) << label;
    ASSERT_TRUE(PostEstimation(m, c.rows)) << label;
    const GLMMAccumStats& acc = *m.acc;

    const int nSubjects = c.nCats.at(subjectVar);
    const int q = acc.GetDesignMatrix()->GetNRandParamsInSS();
    ASSERT_EQ(nSubjects * q, ref.NRandom()) << label;
    const std::vector<int>& f = ref.fixefColumns;
    const std::size_t k = f.size();
    const std::size_t nr = static_cast<std::size_t>(ref.NRandom());
    const int nG = static_cast<int>(ref.thetas.size()) - 1;

    const ReVero_820::AkSymMatrix* xwx = acc.GetVecDerivC11()[static_cast<std::size_t>(nG)].get();
    ASSERT_TRUE(xwx != nullptr) << label;
    const auto x = [&](std::size_t a, std::size_t b) { return ref.satterthwaiteXWX[a * k + b]; };
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b)
            EXPECT_NEAR(xwx->GetElem(f[a], f[b]), x(a, b), 1e-8 * std::sqrt(x(a, a) * x(b, b)))
                << label << " X'WX " << ref.fixefNames[a] << "," << ref.fixefNames[b];

    // Reference random column s q + j is parameter j of subject s; subject code s is
    // super-subject GetSSIndex({s}).
    const auto zz = [&](std::size_t a, std::size_t b) { return ref.satterthwaiteZWZ[a * nr + b]; };
    for (int s = 0; s < nSubjects; ++s) {
        const std::size_t ss = static_cast<std::size_t>(acc.GetDesignMatrix()->GetFactorTables()->GetSSIndex({s}));
        ASSERT_LT(ss, acc.GetWZZDeriv4RParams().size()) << label;
        const ReVero_820::AkSymMatrix* wzz = acc.GetWZZDeriv4RParams()[ss][0].get();
        const ReVero_820::AkRectMatrix* wzx = acc.GetWZXDeriv4RParams()[ss][0].get();
        ASSERT_TRUE(wzz != nullptr && wzx != nullptr) << label << " subject " << s;
        for (int i = 0; i < q; ++i) {
            const std::size_t ri = static_cast<std::size_t>(s * q + i);
            for (int j = 0; j < q; ++j) {
                const std::size_t rj = static_cast<std::size_t>(s * q + j);
                EXPECT_NEAR(wzz->GetElem(i, j), zz(ri, rj), 1e-8 * std::sqrt(zz(ri, ri) * zz(rj, rj)))
                    << label << " Z'WZ " << ref.randomNames[ri] << "," << ref.randomNames[rj];
            }
            for (std::size_t b = 0; b < k; ++b)
                EXPECT_NEAR(wzx->GetElem(i, f[b]), ref.satterthwaiteZWX[ri * k + b],
                            1e-8 * std::sqrt(zz(ri, ri) * x(b, b)))
                    << label << " Z'WX " << ref.randomNames[ri] << "," << ref.fixefNames[b];
        }
    }
}

TEST(GLMMAccumStatsSatterthwaite, ResidualVarianceEqualsTheDenseReference) {
    const std::vector<MixedPostEstimation> refs = ReadMixedPostEstimation();
    ASSERT_EQ(refs.size(), 3u);
    for (const MixedPostEstimation& ref : refs) ExpectMatchesReference(ref);
}

// ---- against a dense computation, several residual parameters ----

// The dense design of a record: fixed columns in design order, random columns of its subject,
// regression and frequency weights.
struct DenseDesign {
    std::function<std::vector<double>(const Row&)> x, z;
    std::function<double(const Row&)> w = [](const Row&) { return 1.0; };
    std::function<double(const Row&)> freq = [](const Row&) { return 1.0; };
    int subjectVar = 2;
};

// The expected matrices: per R parameter the X'WX sum; per super-subject index and R parameter
// Z'WZ and Z'WX of the super-subject's last run of records (a later run of the same index
// replaces an earlier one, as the pass does).
struct Expected {
    std::vector<Mat> xwx;
    std::map<int, std::vector<Mat>> zwz, zwx;
};

// R of the records' repeated measures in the group at the model's current thetas (element by
// element for a diagonal R).
Mat RBlock(Model& m, const std::vector<int>& segment, int group, bool diagonalR) {
    m.manager->ResetConceptRMat();
    const std::size_t n = segment.size();
    Mat out = Zeros(n, n);
    if (diagonalR) {
        for (std::size_t i = 0; i < n; ++i) out[i][i] = m.manager->GetRValue(segment[i], group);
        return out;
    }
    ReVero_820::AkSymMatrix r;
    EXPECT_TRUE(m.manager->GetRBlock(segment, group, r)) << "group " << group << " rows " << n;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) out[i][j] = r.GetElem(static_cast<int>(i), static_cast<int>(j));
    return out;
}

Mat Inverse(const Mat& a) {
    return densemm::Inverse(a);
}

Mat Mul(const Mat& a, const Mat& b) {
    Mat out = Zeros(a.size(), b.empty() ? 0 : b[0].size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t t = 0; t < b.size(); ++t)
            for (std::size_t j = 0; j < out[i].size(); ++j) out[i][j] += a[i][t] * b[t][j];
    return out;
}

Mat CrossProduct(const Mat& a, const Mat& w, const Mat& b) {
    Mat at = Zeros(a.empty() ? 0 : a[0].size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a[i].size(); ++j) at[j][i] = a[i][j];
    return Mul(Mul(at, w), b);
}

void AddTo(Mat& acc, const Mat& m) {
    for (std::size_t i = 0; i < acc.size(); ++i)
        for (std::size_t j = 0; j < acc[i].size(); ++j) acc[i][j] += m[i][j];
}

Expected DenseSums(Model& m, const std::vector<Row>& rows, const DenseDesign& d, bool diagonalR) {
    const int nTheta = static_cast<int>(m.thetas.size());
    const int nR = m.manager->GetNRepeatedCovParams();
    const int nG = nTheta - nR;
    const std::size_t p = d.x(rows.front()).size();
    const std::size_t q = d.z(rows.front()).size();
    const ReVero_820::AkBitSet& kept = m.acc->GetBetaRedundancy();
    Expected e;
    e.xwx.assign(static_cast<std::size_t>(nR), Zeros(p, p));
    std::size_t first = 0;
    while (first < rows.size()) {
        // One run: consecutive records of one subject and repeated group.
        const GLMMCovar_800::GLMMDesignMatrix& design = *m.b.design;
        const int group = design.GetRepeatedGroupIndex(rows[first].data());
        std::size_t last = first;
        while (last < rows.size() && rows[last][d.subjectVar] == rows[first][d.subjectVar] &&
               design.GetRepeatedGroupIndex(rows[last].data()) == group)
            ++last;
        std::vector<int> segment;
        Mat x, z;
        std::vector<double> dd, freq;
        for (std::size_t r = first; r < last; ++r) {
            segment.push_back(design.GetRepeatedMeasIndex(rows[r].data()));
            std::vector<double> xr = d.x(rows[r]);
            for (std::size_t j = 0; j < p; ++j)
                if (!kept.IsIn(static_cast<int>(j))) xr[j] = 0.0;
            x.push_back(xr);
            z.push_back(d.z(rows[r]));
            dd.push_back(1.0 / std::sqrt(d.w(rows[r])));
            freq.push_back(d.freq(rows[r]));
        }
        const std::size_t n = segment.size();
        const auto star = [&](const Mat& r) {
            Mat out = r;
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j) out[i][j] = dd[i] * r[i][j] * dd[j];
            return out;
        };
        const Mat rStarInv = Inverse(star(RBlock(m, segment, group, diagonalR)));
        const int ss = design.GetFactorTables()->GetSSIndex({static_cast<int>(rows[first][d.subjectVar])});
        std::vector<Mat>& zwz = e.zwz[ss];
        std::vector<Mat>& zwx = e.zwx[ss];
        zwz.assign(static_cast<std::size_t>(nR), Zeros(q, q));
        zwx.assign(static_cast<std::size_t>(nR), Zeros(q, p));
        for (int f = 0; f < nR; ++f) {
            double& theta = m.thetas[static_cast<std::size_t>(nG + f)];
            const double t0 = theta;
            const double h = 1e-5 * std::max(1.0, std::fabs(t0));
            theta = t0 + h;
            const Mat up = RBlock(m, segment, group, diagonalR);
            theta = t0 - h;
            const Mat down = RBlock(m, segment, group, diagonalR);
            theta = t0;
            Mat rdot = up;
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j) rdot[i][j] = (up[i][j] - down[i][j]) / (2.0 * h);
            Mat w = Mul(Mul(rStarInv, star(rdot)), rStarInv);
            if (diagonalR)
                for (std::size_t i = 0; i < n; ++i) w[i][i] *= freq[i];
            const std::size_t fi = static_cast<std::size_t>(f);
            AddTo(e.xwx[fi], CrossProduct(x, w, x));
            AddTo(zwz[fi], CrossProduct(z, w, z));
            AddTo(zwx[fi], CrossProduct(z, w, x));
        }
        m.manager->ResetConceptRMat();
        first = last;
    }
    return e;
}

double Diag(const Mat& a, std::size_t i) { return std::fabs(a[i][i]); }

// Compares the pass's matrices with the dense sums; a parameter whose dense sums are all zero
// (it enters no block) must be zero too.
void ExpectMatchesDense(const GLMMAccumStats& acc, const Expected& e, int nG, const std::string& label) {
    const std::size_t nR = e.xwx.size();
    for (std::size_t f = 0; f < nR; ++f) {
        const Mat& xe = e.xwx[f];
        const ReVero_820::AkSymMatrix* xwx = acc.GetVecDerivC11()[static_cast<std::size_t>(nG) + f].get();
        ASSERT_TRUE(xwx != nullptr) << label << " R parameter " << f;
        const std::size_t p = xe.size();
        ASSERT_EQ(static_cast<std::size_t>(xwx->GetNRows()), p) << label;
        double scaleX = 0.0;
        for (std::size_t i = 0; i < p; ++i) scaleX = std::max(scaleX, Diag(xe, i));
        for (std::size_t i = 0; i < p; ++i)
            for (std::size_t j = 0; j < p; ++j)
                EXPECT_NEAR(xwx->GetElem(static_cast<int>(i), static_cast<int>(j)), xe[i][j],
                            1e-8 * std::max(std::sqrt(Diag(xe, i) * Diag(xe, j)), 1e-6 * scaleX))
                    << label << " X'WX f " << f << " (" << i << "," << j << ")";
        for (const auto& [ss, zwzs] : e.zwz) {
            const Mat& ze = zwzs[f];
            const Mat& zxe = e.zwx.at(ss)[f];
            const ReVero_820::AkSymMatrix* wzz = acc.GetWZZDeriv4RParams()[static_cast<std::size_t>(ss)][f].get();
            const ReVero_820::AkRectMatrix* wzx = acc.GetWZXDeriv4RParams()[static_cast<std::size_t>(ss)][f].get();
            ASSERT_TRUE(wzz != nullptr && wzx != nullptr) << label << " super-subject " << ss << " f " << f;
            const std::size_t q = ze.size();
            double scaleZ = 0.0;
            for (std::size_t i = 0; i < q; ++i) scaleZ = std::max(scaleZ, Diag(ze, i));
            for (std::size_t i = 0; i < q; ++i) {
                for (std::size_t j = 0; j < q; ++j)
                    EXPECT_NEAR(wzz->GetElem(static_cast<int>(i), static_cast<int>(j)), ze[i][j],
                                1e-8 * std::max(std::sqrt(Diag(ze, i) * Diag(ze, j)), 1e-6 * scaleZ))
                        << label << " Z'WZ ss " << ss << " f " << f << " (" << i << "," << j << ")";
                for (std::size_t j = 0; j < p; ++j)
                    EXPECT_NEAR(wzx->GetElem(static_cast<int>(i), static_cast<int>(j)), zxe[i][j],
                                1e-8 * std::max(std::sqrt(Diag(ze, i) * Diag(xe, j)), 1e-6 * std::sqrt(scaleZ * scaleX)))
                        << label << " Z'WX ss " << ss << " f " << f << " (" << i << "," << j << ")";
            }
        }
    }
}

// Orthodont (DerivFixture): x = [1, Sex 0, Sex 1, age], z = [1, age]; weights in columns 6
// (regression) and 4 (frequency).
DenseDesign OrthodontDesign(bool regression, bool frequency) {
    DenseDesign d;
    d.x = [](const Row& r) { return std::vector<double>{1.0, r[3] == 0.0 ? 1.0 : 0.0, r[3] == 1.0 ? 1.0 : 0.0, r[1]}; };
    d.z = [](const Row& r) { return std::vector<double>{1.0, r[1]}; };
    if (regression) d.w = [](const Row& r) { return r[6]; };
    if (frequency) d.freq = [](const Row& r) { return r[4]; };
    return d;
}

// sleepstudy with a repeated block (DerivFixture): x = [1, Days], z = [1, Days], regression
// weight in column 4.
DenseDesign SleepstudyDesign() {
    DenseDesign d;
    d.x = [](const Row& r) { return std::vector<double>{1.0, r[1]}; };
    d.z = [](const Row& r) { return std::vector<double>{1.0, r[1]}; };
    d.w = [](const Row& r) { return r[4]; };
    return d;
}

struct DenseCase {
    std::string label;
    Case c;
    DenseDesign d;
    bool diagonalR;
};

// UN residual over Orthodont's four ages: 1 on the diagonal plus 0.3 per index, 0.5 off it.
std::vector<double> UnResidualThetas() {
    std::vector<double> t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j <= i; ++j) t.push_back(i == j ? 2.0 + 0.3 * i : 0.5);
    return t;
}

std::vector<DenseCase> DenseCases() {
    std::vector<DenseCase> cases;
    {
        // UN random, UN residual with regression weights, some ages missing so that some
        // residual parameters do not enter some blocks.
        OrthodontOptions o;
        o.regressionWeights = true;
        o.dropSomeAges = true;
        std::vector<double> t = {4.0, 0.1, 0.2};
        for (double v : UnResidualThetas()) t.push_back(v);
        cases.push_back({"Orthodont UN/UN weighted", Orthodont(C::COVAR_UN, true, C::COVAR_UN, o, t),
                         OrthodontDesign(true, false), false});
    }
    {
        // UN residual grouped by Sex: the parameters of the other group do not enter a block.
        OrthodontOptions o;
        o.groupBySex = true;
        std::vector<double> t = {4.0, 0.1, 0.2};
        for (int g = 0; g < 2; ++g)
            for (double v : UnResidualThetas()) t.push_back(v * (1.0 + 0.5 * g));
        cases.push_back({"Orthodont UN by Sex", Orthodont(C::COVAR_UN, true, C::COVAR_UN, o, t),
                         OrthodontDesign(false, false), false});
    }
    {
        // Diagonal residual (one variance per age) with frequency and regression weights.
        OrthodontOptions o;
        o.frequencyWeights = true;
        o.regressionWeights = true;
        cases.push_back({"Orthodont DIAG residual, frequency weights",
                         Orthodont(C::COVAR_DIAG, true, C::COVAR_DIAG, o, {3.0, 0.15, 1.5, 2.0, 2.5, 3.0}),
                         OrthodontDesign(true, true), true});
    }
    cases.push_back({"sleepstudy AR1 weighted",
                     SleepstudyRepeated(C::COVAR_AR1, true, {612.0, 9.6, 35.0, 700.0, 0.35}), SleepstudyDesign(),
                     false});
    return cases;
}

TEST(GLMMAccumStatsSatterthwaite, SeveralResidualParametersEqualDenseSums) {
    for (DenseCase& dc : DenseCases()) {
        dc.c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
        aktest::VectorRecordSource source(dc.c.rows);
        Model m;
        Make(m, dc.c.settings, source, dc.c.nCats, C::THETA_REPL, dc.c.thetas);
        ASSERT_TRUE(m.acc != nullptr && m.acc->GetStatus().IsOK()) << dc.label;
        ASSERT_TRUE(PostEstimation(m, dc.c.rows)) << dc.label;
        const int nG = static_cast<int>(m.thetas.size()) - m.manager->GetNRepeatedCovParams();
        ASSERT_GT(m.manager->GetNRepeatedCovParams(), 1) << dc.label;
        const Expected e = DenseSums(m, dc.c.rows, dc.d, dc.diagonalR);
        ExpectMatchesDense(*m.acc, e, nG, dc.label);
    }
}

// A second post-estimation pass replaces the matrices of the first (same values, nothing added
// twice; AddressSanitizer reports what a replacement fails to free), and records of a
// super-subject that come back after another one replace the matrices of its first run.
TEST(GLMMAccumStatsSatterthwaite, ReplacedMatricesAreFreedAndNotAccumulated) {
    DenseCase dc = DenseCases().front();
    dc.c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
    // Subject 0's records split: its first record first, then everything else, then its
    // remaining records.
    const int subject0 = static_cast<int>(dc.c.rows.front()[2]);
    std::vector<Row> head, middle, tail;
    for (const Row& r : dc.c.rows) {
        if (static_cast<int>(r[2]) == subject0)
            (head.empty() ? head : tail).push_back(r);
        else
            middle.push_back(r);
    }
    ASSERT_FALSE(tail.empty());
    std::vector<Row> rows = head;
    rows.insert(rows.end(), middle.begin(), middle.end());
    rows.insert(rows.end(), tail.begin(), tail.end());

    aktest::VectorRecordSource source(rows);
    Model m;
    Make(m, dc.c.settings, source, dc.c.nCats, C::THETA_REPL, dc.c.thetas);
    ASSERT_TRUE(m.acc != nullptr && m.acc->GetStatus().IsOK());
    const int nG = static_cast<int>(m.thetas.size()) - m.manager->GetNRepeatedCovParams();
    ASSERT_TRUE(PostEstimation(m, rows));
    ASSERT_TRUE(Pass(*m.acc, rows, GLMMAccumStats::UPDATE_POST_ESTIMATION));
    const Expected e = DenseSums(m, rows, dc.d, false);
    ExpectMatchesDense(*m.acc, e, nG, "split subject, second pass");

    // The expected matrices of subject 0 are those of its last run alone: they differ from
    // those of all its records.
    const int ss0 = m.b.design->GetFactorTables()->GetSSIndex({subject0});
    const ReVero_820::AkSymMatrix* wzz = m.acc->GetWZZDeriv4RParams()[static_cast<std::size_t>(ss0)][0].get();
    ASSERT_TRUE(wzz != nullptr);
    Model whole;
    aktest::VectorRecordSource wholeSource(dc.c.rows);
    Make(whole, dc.c.settings, wholeSource, dc.c.nCats, C::THETA_REPL, dc.c.thetas);
    ASSERT_TRUE(PostEstimation(whole, dc.c.rows));
    const ReVero_820::AkSymMatrix* all = whole.acc->GetWZZDeriv4RParams()[static_cast<std::size_t>(ss0)][0].get();
    ASSERT_TRUE(all != nullptr);
    EXPECT_GT(std::fabs(all->GetElem(0, 0) - wzz->GetElem(0, 0)), 1e-3 * std::fabs(all->GetElem(0, 0)));
}

// Per record the Satterthwaite pass allocates nothing once the first super-subject has sized
// the work areas; the per-super-subject matrices are made when a super-subject closes.
TEST(GLMMAccumStatsSatterthwaite, RecordsAllocateNothing) {
    for (DenseCase& dc : DenseCases()) {
        dc.c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
        aktest::VectorRecordSource source(dc.c.rows);
        Model m;
        Make(m, dc.c.settings, source, dc.c.nCats, C::THETA_REPL, dc.c.thetas);
        ASSERT_TRUE(m.acc != nullptr && m.acc->GetStatus().IsOK()) << dc.label;
        GLMMAccumStats& acc = *m.acc;
        ASSERT_TRUE(LLPass(acc, dc.c.rows)) << dc.label;
        const auto kind = GLMMAccumStats::UPDATE_POST_ESTIMATION;
        ASSERT_TRUE(acc.UpdatePreparation(kind)) << dc.label;
        long allocations = 0;
        int checked = 0;
        int subjects = 0;
        for (std::size_t r = 0; r < dc.c.rows.size(); ++r) {
            const bool closes = r > 0 && dc.c.rows[r][2] != dc.c.rows[r - 1][2];
            subjects += closes ? 1 : 0;
            if (subjects < 2 || closes) {
                ASSERT_EQ(acc.UpdateRecord(dc.c.rows[r].data(), kind), GLMMAccumStats::kRowUsed) << dc.label;
                continue;
            }
            AllocationCounting::ArmedCounter counter;
            const int result = acc.UpdateRecord(dc.c.rows[r].data(), kind);
            allocations += counter.Count();
            ++checked;
            ASSERT_EQ(result, GLMMAccumStats::kRowUsed) << dc.label;
        }
        EXPECT_GT(checked, 50) << dc.label;
        EXPECT_EQ(allocations, 0) << dc.label;
        ASSERT_TRUE(acc.FinishComputePostEst()) << dc.label;
    }
}

// ---- transformed fixed design ----

// The model of Make over a design whose covariates are centred and scaled.
void MakeTransformed(Model& m, const GLMMSettings& s, aktest::VectorRecordSource& rows, const std::map<int, int>& nCats,
                     const std::vector<double>& thetas) {
    Build(m.b, s, rows, nCats);
    ASSERT_TRUE(m.b.status.IsOK());
    const GLMMSettings& settings = m.b.settings;
    m.manager = std::make_unique<GLMMCovarManager>(m.thetas, *m.b.design, settings.GetRandomSpecs(),
                                                   settings.GetRepeated(), m.b.warnings, false);
    m.thetas = thetas;
    m.b.design->ComputeScaleValues4Transformation();
    std::vector<int> superSubjects;
    settings.GetSuperSubjects(superSubjects);
    m.acc = std::make_unique<GLMMAccumStats>(m.manager->GetNTheta(), m.thetas, *m.b.design, *m.manager,
                                             C::THETA_REPL, 1e-12, superSubjects,
                                             settings.GetRepeated().GetSubjectVars(), settings.GetFrequencyWeightVar(),
                                             settings.GetRegrWeightVar(), m.b.warnings, true, false);
}

TEST(GLMMAccumStatsSatterthwaite, TransformedDesignGivesTheUntransformedMatrices) {
    // With an intercept the matrices go back through S^-1, without one through diagScale^-1.
    std::vector<DenseCase> cases = DenseCases();
    for (DenseCase dc : DenseCases()) {
        dc.c.settings.SetInterceptUse(false);
        dc.label += " without intercept";
        cases.push_back(dc);
    }
    for (DenseCase& dc : cases) {
        dc.c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
        aktest::VectorRecordSource source(dc.c.rows);
        Model plain;
        Make(plain, dc.c.settings, source, dc.c.nCats, C::THETA_REPL, dc.c.thetas);
        ASSERT_TRUE(PostEstimation(plain, dc.c.rows)) << dc.label;
        aktest::VectorRecordSource source2(dc.c.rows);
        Model scaled;
        MakeTransformed(scaled, dc.c.settings, source2, dc.c.nCats, dc.c.thetas);
        ASSERT_TRUE(PostEstimation(scaled, dc.c.rows)) << dc.label;
        // The transformation is real: the covariates carry factors other than 1.
        ASSERT_NE(scaled.acc->GetDiagScaleMatrix(), nullptr) << dc.label;
        EXPECT_NE(scaled.acc->GetScaleJacobian(), 1.0) << dc.label;
        const auto& a = plain.acc->GetVecDerivC11();
        const auto& b = scaled.acc->GetVecDerivC11();
        ASSERT_EQ(a.size(), b.size()) << dc.label;
        const int nG = static_cast<int>(plain.thetas.size()) - plain.manager->GetNRepeatedCovParams();
        for (std::size_t k = static_cast<std::size_t>(nG); k < a.size(); ++k) {
            ASSERT_TRUE(a[k] != nullptr && b[k] != nullptr) << dc.label << k;
            for (int i = 0; i < a[k]->GetNRows(); ++i)
                for (int j = 0; j < a[k]->GetNRows(); ++j)
                    EXPECT_NEAR(b[k]->GetElem(i, j), a[k]->GetElem(i, j),
                                1e-9 * std::max(1.0, std::fabs(a[k]->GetElem(i, j))))
                        << dc.label << k << i << j;
        }
        const auto& za = plain.acc->GetWZXDeriv4RParams();
        const auto& zb = scaled.acc->GetWZXDeriv4RParams();
        ASSERT_EQ(za.size(), zb.size()) << dc.label;
        for (std::size_t s = 0; s < za.size(); ++s)
            for (std::size_t r = 0; r < za[s].size(); ++r) {
                if (za[s][r] == nullptr)
                    continue;
                ASSERT_NE(zb[s][r], nullptr) << dc.label << s << r;
                for (int i = 0; i < za[s][r]->GetNRows(); ++i)
                    for (int j = 0; j < za[s][r]->GetNCols(); ++j)
                        EXPECT_NEAR(zb[s][r]->GetElem(i, j), za[s][r]->GetElem(i, j),
                                    1e-9 * std::max(1.0, std::fabs(za[s][r]->GetElem(i, j))))
                            << dc.label << s << r << i << j;
            }
    }
}

}  // namespace glmm_accum_stats_satterthwaite_test
