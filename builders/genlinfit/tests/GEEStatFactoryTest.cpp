#include "genlinfit/GEEStatFactory.h"

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatFactory.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

#include "DisplayCapture.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gee_stat_factory_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelEffect;
using ReVero_820::AkSymMatrix;

// Columns of gee_passes_fixture.txt (tools/refgen/genlinfit_gee_passes.py).
enum Col { kSubj = 0, kTime, kX1, kX2, kO, kF, kW, kCount, kBin, kOrd, kYNorm };
const std::vector<int> kCovariates = {kX1, kX2};

// Every comparison with the numpy transcription: the sums are formed in another order and
// through another inverse, so they agree to a few units of the last digits relative to the
// largest term.
constexpr double kNumpyTolerance = 1e-10;

struct Model {
    AkConst::DistType dist;
    AkConst::LinkType link;
    int dependent;
    bool offsetAndScaleWeight = true;
    int nCovariates = 2;   // x1 and x2, x1 only, or none
    double linkParam = AkMV::Missing();
};

// Subjects by kSubj (8 categories), within-subject positions by kTime (4 categories), intercept
// and covariates, frequency weight kF, fixed scale 1 and the kernel log-likelihood unless a
// test changes them.
GZLSettings GeeSettings(const Model& m) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(m.dependent));
    if (m.dist == AkConst::DIST_BINOMIAL) {
        EXPECT_TRUE(s.SetDependentRefCateg(0));
    }
    if (m.dist == AkConst::DIST_ORDINAL_MULTINOMIAL)
        s.SetDependentSize(3);
    for (int i = 0; i < m.nCovariates; ++i) {
        EXPECT_EQ(s.AddCovariate(kCovariates[static_cast<std::size_t>(i)]), i + 1);
        AkModelEffect effect(0, 2, &kCovariates);
        effect.AddCovariate(kCovariates[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(s.AddModelEffect(effect));
    }
    if (m.offsetAndScaleWeight) {
        EXPECT_TRUE(s.SetOffset(kO));
        EXPECT_TRUE(s.SetRegrWeightVar(kW));
    }
    EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
    s.SetDistType(m.dist);
    s.SetLinkType(m.link);
    if (!AkMV::IsMissing(m.linkParam))
        s.SetLinkParam(m.linkParam);
    s.SetInterceptUse(true);
    s.SetGZLModelType(GZLConst_800::MODEL_GEE);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    s.SetLLType(GZLConst_800::LL_KERNEL);
    EXPECT_TRUE(s.AddGEESubjectVar(kSubj, 8));
    EXPECT_TRUE(s.AddGEEWSVar(kTime, 4));
    return s;
}

// A GEE design matrix over the settings and rows after its first pass.
struct GeeData {
    GeeData(const GZLSettings& s, std::vector<std::vector<double>> rows)
        : settings(s), src(std::move(rows)), dm(settings) {
        const AkStatus st = dm.InputData(src);
        EXPECT_TRUE(st.IsOK()) << st.GetErrorCode();
        dm.SetMultiPassData(src);
    }
    GZLSettings settings;
    aktest::VectorRecordSource src;
    GEEDesignMatrix dm;
};

// Lines "name v1 v2 ..." of a reference file; a name may repeat (one vector per line).
using Lines = std::map<std::string, std::vector<std::vector<double>>>;

Lines ReadLines(const std::string& name) {
    Lines out;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string key;
        fields >> key;
        std::vector<double> values;
        double v;
        while (fields >> v)
            values.push_back(v);
        out[key].push_back(values);
    }
    return out;
}

const std::vector<double>& Line(const Lines& lines, const std::string& name) {
    static const std::vector<double> kNone;
    const auto it = lines.find(name);
    EXPECT_NE(it, lines.end()) << name;
    return it == lines.end() ? kNone : it->second.front();
}

const Lines& Numpy() {
    static const Lines lines = ReadLines("gee_passes_numpy.txt");
    return lines;
}

std::vector<std::vector<double>> FixtureRows() {
    return ReadGoldenTable("gee_passes_fixture.txt").rows;
}

AkSymMatrix FromPacked(const std::vector<double>& packed) {
    int n = 0;
    while (AkSymMatrix::PackedSize(n) < packed.size())
        ++n;
    AkSymMatrix m(n, true);
    std::size_t k = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            m.SetElem(i, j, packed[k++]);
    return m;
}

AkSymMatrix Identity(int n) {
    AkSymMatrix m(n, true);
    for (int i = 0; i < n; ++i)
        m.SetElem(i, i, 1.0);
    return m;
}

void ExpectNear(double got, double want, double tol, const std::string& what) {
    EXPECT_NEAR(got, want, tol * std::max(1.0, std::fabs(want))) << what;
}

void ExpectVector(const std::vector<double>& got, const std::vector<double>& want, double tol, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        ExpectNear(got[i], want[i], tol, what + "[" + std::to_string(i) + "]");
}

void ExpectPacked(const AkSymMatrix& got, const std::vector<double>& want, double tol, const std::string& what) {
    ASSERT_EQ(AkSymMatrix::PackedSize(got.GetNRows()), want.size()) << what;
    std::size_t k = 0;
    for (int i = 0; i < got.GetNRows(); ++i)
        for (int j = 0; j <= i; ++j, ++k)
            ExpectNear(got.GetElem(i, j), want[k], tol, what + "(" + std::to_string(i) + "," + std::to_string(j) + ")");
}

void ExpectSame(const AkSymMatrix& a, const AkSymMatrix& b, double tol, const std::string& what) {
    ASSERT_EQ(a.GetNRows(), b.GetNRows()) << what;
    for (int i = 0; i < a.GetNRows(); ++i)
        for (int j = 0; j <= i; ++j)
            ExpectNear(a.GetElem(i, j), b.GetElem(i, j), tol, what);
}

// The statistics and post passes of the Poisson (log, exchangeable R), binomial (logit, R with
// distinct entries) and normal (identity, distinct R, scale fixed at 2) models at given
// parameters against the numpy transcription: gradient sum w D V^-1 (y - mu), Hessian
// sum w D V^-1 D', Pearson sum, robust middle part sum w u u' and quasi-likelihood. The fixture
// has one-record subjects and subjects whose positions come out of order (2, 0, 1 and 3, 1).
TEST(GEEStatFactoryTest, PassesMatchNumpy) {
    struct Case {
        const char* name;
        Model model;
        GZLConst_800::LLType ll;
    };
    const Case cases[] = {
        {"pois", {AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount}, GZLConst_800::LL_KERNEL},
        {"bin", {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kBin}, GZLConst_800::LL_FULL},
        {"norm", {AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, kYNorm}, GZLConst_800::LL_FULL},
    };
    const Lines& ref = Numpy();
    for (const Case& c : cases) {
        const std::string name = c.name;
        SCOPED_TRACE(name);
        const std::vector<double>& beta = Line(ref, name + "_beta");
        const double phi = Line(ref, name + "_phi")[0];
        GZLSettings s = GeeSettings(c.model);
        s.SetLLType(c.ll);
        ASSERT_TRUE(s.SetScaleValue(phi));
        GeeData data(s, FixtureRows());

        GEEStatFactory stat(data.dm);
        AkSymMatrix r = FromPacked(Line(ref, name + "_R"));
        bool transformed = false;
        const AkStatus st = stat.Compute(beta, r, phi, transformed);
        ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
        EXPECT_FALSE(transformed);
        EXPECT_EQ(stat.GetNBadRecords(), 0);
        ExpectVector(stat.GetGradientVector(), Line(ref, name + "_grad"), kNumpyTolerance, "gradient");
        ExpectPacked(stat.GetHessianMatrix(), Line(ref, name + "_hess"), kNumpyTolerance, "hessian");
        ExpectNear(stat.GetPhiValue(), Line(ref, name + "_pearson")[0], kNumpyTolerance, "pearson");

        GEEPostStatFactory post(data.dm);
        ASSERT_TRUE(post.Compute(beta, r, phi).IsOK());
        EXPECT_EQ(post.GetNBadRecords(), 0);
        ExpectPacked(post.GetPartRobCovMatrix(), Line(ref, name + "_robust"), kNumpyTolerance, "robust");
        ExpectNear(post.GetQuasiLikelihoodValue(), Line(ref, name + "_quasi")[0], kNumpyTolerance, "quasi");
    }
}

// Scale method 3 (fixed at 2) with a normal model and the full log-likelihood gives
// Q = deviance / -4; an estimated scale gives deviance / -2, twice that.
TEST(GEEStatFactoryTest, NormalFullLikelihoodQuasiIsScaledDeviance) {
    const Lines& ref = Numpy();
    const std::vector<double>& beta = Line(ref, "norm_beta");
    const double quarter = Line(ref, "norm_quasi")[0];
    for (GZLConst_800::ScaleMethod method : {GZLConst_800::SCALE_FIXED, GZLConst_800::SCALE_PEARSON}) {
        GZLSettings s = GeeSettings({AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, kYNorm});
        s.SetLLType(GZLConst_800::LL_FULL);
        s.SetScaleType(method);
        ASSERT_TRUE(s.SetScaleValue(2.0));
        GeeData data(s, FixtureRows());
        GEEPostStatFactory post(data.dm);
        EXPECT_TRUE(AkMV::IsMissing(post.GetQuasiLikelihoodValue()));
        ASSERT_TRUE(post.Compute(beta, FromPacked(Line(ref, "norm_R")), 2.0).IsOK());
        const double want = method == GZLConst_800::SCALE_FIXED ? quarter : 2.0 * quarter;
        ExpectNear(post.GetQuasiLikelihoodValue(), want, 1e-12, "quasi");
    }
}

// With the independence structure the GEE estimating function is the GLM score and H the Fisher
// information X'WX: both equal the maximum-likelihood pass at the same parameters and scale. The
// pre pass is the same information at the scale it is given (numpy's sum f omega mu x x' / s).
TEST(GEEStatFactoryTest, IndependenceEqualsGLMScoreAndInformation) {
    const Lines& ref = Numpy();
    const std::vector<double>& beta = Line(ref, "pois_beta");
    const double phi = Line(ref, "pois_phi")[0];
    GZLSettings s = GeeSettings({AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount});
    ASSERT_TRUE(s.SetScaleValue(phi));
    GeeData data(s, FixtureRows());

    GEEStatFactory stat(data.dm);
    AkSymMatrix r = Identity(4);
    bool transformed = false;
    ASSERT_TRUE(stat.Compute(beta, r, phi, transformed).IsOK());

    GZLStatFactory glm(data.dm);
    AkBitSet kept(3);
    kept.SetRange(0, 2, true);
    glm.SetInitRedunInfo(kept);
    ASSERT_TRUE(glm.Compute(beta, phi, true, false, false).IsOK());
    ExpectVector(stat.GetGradientVector(), glm.GradientRef(), 1e-12, "gradient");
    ExpectSame(stat.GetHessianMatrix(), glm.HessianRef(), 1e-12, "hessian");

    GEEPreStatFactory pre(data.dm);
    std::vector<double> values = beta;
    values.push_back(phi);
    ASSERT_TRUE(pre.Compute(values).IsOK());
    EXPECT_EQ(pre.GetNBadRecords(), 0);
    ExpectPacked(pre.GetHessianMatrix(), Line(ref, "pois_pre"), kNumpyTolerance, "pre");
    ExpectSame(pre.GetHessianMatrix(), stat.GetHessianMatrix(), 1e-12, "pre = independence H");
}

// Events/trials binomial (events bin, trials count + 1, logit): the row's scale weight carries
// the trials, so the Pearson sum is sum f omega m (y - mu)^2 / (mu (1 - mu)) for the proportion
// y = events / m, and the full quasi-likelihood counts the trials once:
// sum f omega m [y ln(mu / y) + (1 - y) ln((1 - mu) / (1 - y))] (a log term with a zero factor
// left out), both computed here from the fixture.
TEST(GEEStatFactoryTest, EventsTrialsCountTrialsOnce) {
    const Lines& ref = Numpy();
    const std::vector<double>& beta = Line(ref, "bin_beta");
    std::vector<std::vector<double>> rows = FixtureRows();
    double pearson = 0.0;
    double quasi = 0.0;
    for (std::vector<double>& x : rows) {
        x[kOrd] = x[kCount] + 1.0;
        const double m = x[kOrd];
        const double y = x[kBin] / m;
        const double mu = 1.0 / (1.0 + std::exp(-(beta[0] + beta[1] * x[kX1] + beta[2] * x[kX2] + x[kO])));
        const double c = x[kF] * x[kW] * m;
        pearson += c * (y - mu) * (y - mu) / (mu * (1.0 - mu));
        quasi += c * ((y > 0.0 ? y * std::log(mu / y) : 0.0) +
                      (y < 1.0 ? (1.0 - y) * std::log((1.0 - mu) / (1.0 - y)) : 0.0));
    }
    // Settings made with another dependent, which the events/trials roles then replace.
    GZLSettings s = GeeSettings({AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kYNorm});
    ASSERT_TRUE(s.SetEventsTrials(kBin, kOrd));
    ASSERT_TRUE(s.IsEventsTrialsForBinomial());
    s.SetLLType(GZLConst_800::LL_FULL);
    GeeData data(s, rows);
    AkSymMatrix r = FromPacked(Line(ref, "bin_R"));
    GEEStatFactory stat(data.dm);
    bool transformed = false;
    ASSERT_TRUE(stat.Compute(beta, r, 1.0, transformed).IsOK());
    ExpectNear(stat.GetPhiValue(), pearson, 1e-12, "pearson");
    GEEPostStatFactory post(data.dm);
    ASSERT_TRUE(post.Compute(beta, r, 1.0).IsOK());
    ExpectNear(post.GetQuasiLikelihoodValue(), quasi, 1e-12, "quasi");
}

// Hand calculation, normal identity model with the intercept only (mu = 0.25), phi = 2, R with
// R(1,0) = 0.45, R(2,0) = 0.2, R(2,1) = 0.35. Subject 0 has positions 2 then 0 with scale
// weights 1 and 4 (A = 1, 0.5): V = 2 [[1, 0.2 * 0.5], [0.1, 0.25]] = [[2, 0.2], [0.2, 0.5]],
// V^-1 = [[0.5, -0.2], [-0.2, 2]] / 0.96, so H0 = 2.1 / 0.96 = 2.1875 and with e = (0.75,
// -0.25) g0 = (0.3 * 0.75 - 1.8 * 0.25) / 0.96 = -0.234375. Reading R(0,1) = 0.45 (the places in
// the group) would give H0 = 1.6 / 0.7975. Subject 1 has one record at position 1 with weight 2:
// V = 2 / 2 = 1 through the diagonal inverse, H1 = 1, g1 = 0.25. Pearson: 0.5625 + 4 x 0.0625 +
// 2 x 0.0625 = 0.9375.
TEST(GEEStatFactoryTest, WithinSubjectPositionsAndOneRecordSubject) {
    Model m{AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, kYNorm};
    m.nCovariates = 0;
    // subj time x1 x2 o f w count bin ord ynorm
    const std::vector<std::vector<double>> rows = {
        {0, 2, 0, 0, 0, 1, 1.0, 0, 0, 0, 1.0},
        {0, 0, 0, 0, 0, 1, 4.0, 0, 0, 0, 0.0},
        {1, 1, 0, 0, 0, 1, 2.0, 0, 0, 0, 0.5},
    };
    GeeData data(GeeSettings(m), rows);
    AkSymMatrix r = FromPacked({1.0, 0.45, 1.0, 0.2, 0.35, 1.0});
    GEEStatFactory stat(data.dm);
    bool transformed = false;
    ASSERT_TRUE(stat.Compute({0.25}, r, 2.0, transformed).IsOK());
    ExpectVector(stat.GetGradientVector(), {-0.234375 + 0.25}, 1e-14, "gradient");
    ExpectPacked(stat.GetHessianMatrix(), {2.1875 + 1.0}, 1e-14, "hessian");
    ExpectNear(stat.GetPhiValue(), 0.9375, 1e-14, "pearson");
}

// An exchangeable R with -0.6 off the diagonal (eigenvalue 1 - 3 x 0.6 < 0) is repaired in the
// caller's matrix before use and the flag is set; the repaired R is positive definite, a second
// pass with it changes nothing and uses it as it is, and a pass never clears the flag.
TEST(GEEStatFactoryTest, NonPositiveDefiniteRIsRepairedInPlace) {
    const Lines& ref = Numpy();
    const std::vector<double>& beta = Line(ref, "pois_beta");
    GZLSettings s = GeeSettings({AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount});
    GeeData data(s, FixtureRows());
    AkSymMatrix r(4, true);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j <= i; ++j)
            r.SetElem(i, j, i == j ? 1.0 : -0.6);
    GEEStatFactory stat(data.dm);
    bool transformed = false;
    ASSERT_TRUE(stat.Compute(beta, r, 1.0, transformed).IsOK());
    EXPECT_TRUE(transformed);
    EXPECT_NE(r.GetElem(1, 0), -0.6);
    AkSymMatrix factor(r);
    std::vector<double> diag;
    factor.GetDiagonal(diag);
    EXPECT_EQ(factor.LTChol(diag, 1e-12, false), 0);
    const std::vector<double> first = stat.GetGradientVector();

    const AkSymMatrix repaired = r;
    bool again = false;
    ASSERT_TRUE(stat.Compute(beta, r, 1.0, again).IsOK());
    EXPECT_FALSE(again);
    ExpectSame(r, repaired, 0.0, "unchanged");
    EXPECT_EQ(stat.GetGradientVector(), first);

    bool kept = true;
    AkSymMatrix identity = Identity(4);
    ASSERT_TRUE(stat.Compute(beta, identity, 1.0, kept).IsOK());
    EXPECT_TRUE(kept);
}

// The mend fixture: normal, power link 2 (mu = sqrt(eta)), intercept and x1. Subject 0 has only
// unusable records (eta = 0: link derivative 2 mu = 0; eta = -2: no mean). It is skipped, the
// passes succeed and equal numpy over the other subjects; the result does not depend on where
// the subject lies in the data. The statistics pass counts both records as bad, the post pass
// only the one without a mean.
std::vector<std::vector<double>> MendRows(const Lines& ref) {
    std::vector<std::vector<double>> rows;
    for (const std::vector<double>& m : ref.at("mendrow"))
        rows.push_back({m[0], m[1], m[2], 0, 0, 1, 1, 0, 0, 0, m[3]});
    return rows;
}

Model MendModel() {
    Model m{AkConst::DIST_NORMAL, AkConst::LINK_POWER, kYNorm};
    m.offsetAndScaleWeight = false;
    m.nCovariates = 1;
    m.linkParam = 2.0;
    return m;
}

TEST(GEEStatFactoryTest, SubjectWithoutUsableRecordIsSkipped) {
    const Lines& ref = Numpy();
    const std::vector<double>& beta = Line(ref, "mend_beta");
    const double phi = Line(ref, "mend_phi")[0];
    const std::vector<std::vector<double>> rows = MendRows(ref);
    // The unusable subject first, in the middle and last.
    std::vector<std::vector<std::vector<double>>> orders = {rows, {}, {}};
    orders[1] = {rows[2], rows[3], rows[4], rows[0], rows[1], rows[5], rows[6], rows[7]};
    orders[2] = {rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[0], rows[1]};
    for (std::size_t k = 0; k < orders.size(); ++k) {
        SCOPED_TRACE("order " + std::to_string(k));
        GeeData data(GeeSettings(MendModel()), orders[k]);
        AkSymMatrix r = FromPacked(Line(ref, "mend_R"));
        GEEStatFactory stat(data.dm);
        bool transformed = false;
        const AkStatus st = stat.Compute(beta, r, phi, transformed);
        ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
        EXPECT_EQ(stat.GetNBadRecords(), static_cast<int>(Line(ref, "mend_bad")[0]));
        ExpectVector(stat.GetGradientVector(), Line(ref, "mend_grad"), kNumpyTolerance, "gradient");
        ExpectPacked(stat.GetHessianMatrix(), Line(ref, "mend_hess"), kNumpyTolerance, "hessian");
        ExpectNear(stat.GetPhiValue(), Line(ref, "mend_pearson")[0], kNumpyTolerance, "pearson");

        GEEPostStatFactory post(data.dm);
        ASSERT_TRUE(post.Compute(beta, r, phi).IsOK());
        EXPECT_EQ(post.GetNBadRecords(), 1);
        ExpectPacked(post.GetPartRobCovMatrix(), Line(ref, "mend_robust"), kNumpyTolerance, "robust");

        GEEPreStatFactory pre(data.dm);
        ASSERT_TRUE(pre.Compute({beta[0], beta[1], phi}).IsOK());
        EXPECT_EQ(pre.GetNBadRecords(), 2);
    }
}

// When no record of the whole pass is usable: 130018 from the statistics pass (its earlier
// results stay), 130090 from the post pass and 130073 from the pre pass.
TEST(GEEStatFactoryTest, NoUsableRecordFailsThePass) {
    const Lines& ref = Numpy();
    const std::vector<double>& beta = Line(ref, "mend_beta");
    const std::vector<std::vector<double>> all = MendRows(ref);
    // Subject 0 (eta 0 and -2) and a second subject with eta = -1.
    std::vector<std::vector<double>> rows = {all[0], all[1], all[0]};
    rows[2][kSubj] = 1.0;
    rows[2][kX1] = -2.0;
    GeeData data(GeeSettings(MendModel()), rows);
    AkSymMatrix r = FromPacked(Line(ref, "mend_R"));
    GEEStatFactory stat(data.dm);
    bool transformed = false;
    const AkStatus st = stat.Compute(beta, r, 1.0, transformed);
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kCantBuildModel);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(stat.GetNBadRecords(), 3);
    EXPECT_TRUE(stat.GetGradientVector().empty());

    GEEPostStatFactory post(data.dm);
    const AkStatus postStatus = post.Compute(beta, r, 1.0);
    EXPECT_TRUE(postStatus.IsError());
    EXPECT_EQ(postStatus.GetErrorCode(), GZLStatus::kPostEstimation);

    GEEPreStatFactory pre(data.dm);
    const AkStatus preStatus = pre.Compute({beta[0], beta[1], 1.0});
    EXPECT_TRUE(preStatus.IsError());
    EXPECT_EQ(preStatus.GetErrorCode(), GZLStatus::kAllInvalidRecordsForLinkFunction);
    EXPECT_EQ(pre.GetNBadRecords(), 3);
}

// Ordinal multinomial (3 categories, cumulative logit) under independence: every record gives
// the indicators of categories 0 and 1 with covariance diag(pi) - pi pi'; gradient, Hessian and
// robust middle part against numpy. The Pearson value of a multinomial pass is 0.
TEST(GEEStatFactoryTest, OrdinalIndependenceMatchesNumpy) {
    const Lines& ref = Numpy();
    const std::vector<double>& beta = Line(ref, "ord_beta");
    Model m{AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, kOrd};
    m.offsetAndScaleWeight = false;
    GeeData data(GeeSettings(m), FixtureRows());
    ASSERT_EQ(data.dm.GetParamSize(), 4);
    AkSymMatrix r = Identity(8);
    GEEStatFactory stat(data.dm);
    bool transformed = false;
    const AkStatus st = stat.Compute(beta, r, 1.0, transformed);
    ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
    EXPECT_FALSE(transformed);
    EXPECT_EQ(stat.GetNBadRecords(), 0);
    EXPECT_EQ(stat.GetPhiValue(), 0.0);
    ExpectVector(stat.GetGradientVector(), Line(ref, "ord_grad"), kNumpyTolerance, "gradient");
    ExpectPacked(stat.GetHessianMatrix(), Line(ref, "ord_hess"), kNumpyTolerance, "hessian");
    // The caller's R is left as it was: each subject works on its own copy.
    ExpectSame(r, Identity(8), 0.0, "R");

    GEEPostStatFactory post(data.dm);
    ASSERT_TRUE(post.Compute(beta, r, 1.0).IsOK());
    ExpectPacked(post.GetPartRobCovMatrix(), Line(ref, "ord_robust"), kNumpyTolerance, "robust");
    EXPECT_TRUE(AkMV::IsMissing(post.GetQuasiLikelihoodValue()));
}

// A record whose category probabilities are 0 or 1 (x1 = +-1000 puts every cumulative
// probability at 0 or at 1) gets A = 0 for those categories and no correlation with the others:
// its responses drop out of the generalized inverse and it adds nothing. Subjects 1 and 7 gain
// such a record at position 0; the results stay those of numpy without them.
TEST(GEEStatFactoryTest, OrdinalCategoryWithProbabilityZeroOrOneAddsNothing) {
    const Lines& ref = Numpy();
    const std::vector<double>& beta = Line(ref, "ord_beta");
    Model m{AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, kOrd};
    m.offsetAndScaleWeight = false;
    std::vector<std::vector<double>> rows = FixtureRows();
    for (double subject : {1.0, 7.0}) {
        const auto at = std::find_if(rows.begin(), rows.end(),
                                     [subject](const std::vector<double>& r) { return r[kSubj] == subject; });
        ASSERT_NE(at, rows.end());
        std::vector<double> extreme = *at;
        extreme[kTime] = 0.0;
        extreme[kX1] = subject == 1.0 ? 1000.0 : -1000.0;
        extreme[kOrd] = 1.0;
        rows.insert(at + 1, extreme);
    }
    GeeData data(GeeSettings(m), rows);
    AkSymMatrix r = Identity(8);
    GEEStatFactory stat(data.dm);
    bool transformed = false;
    const AkStatus st = stat.Compute(beta, r, 1.0, transformed);
    ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
    EXPECT_FALSE(transformed);
    ExpectVector(stat.GetGradientVector(), Line(ref, "ord_grad"), kNumpyTolerance, "gradient");
    ExpectPacked(stat.GetHessianMatrix(), Line(ref, "ord_hess"), kNumpyTolerance, "hessian");
    GEEPostStatFactory post(data.dm);
    ASSERT_TRUE(post.Compute(beta, r, 1.0).IsOK());
    ExpectPacked(post.GetPartRobCovMatrix(), Line(ref, "ord_robust"), kNumpyTolerance, "robust");
}

// A design matrix that refuses a new pass gives 130089 from all three; a cancel object that
// answers yes from its second call ends the statistics pass with code 1.
TEST(GEEStatFactoryTest, RefusedPassAndCancellation) {
    const Lines& ref = Numpy();
    const std::vector<double>& beta = Line(ref, "pois_beta");
    GeeData data(GeeSettings({AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount}), FixtureRows());
    AkSymMatrix r = Identity(4);
    bool transformed = false;
    {
        GEEStatFactory stat(data.dm);
        GEEPostStatFactory post(data.dm);
        GEEPreStatFactory pre(data.dm);
        data.src.FailNewPassWith(3);
        EXPECT_EQ(stat.Compute(beta, r, 1.0, transformed).GetErrorCode(), GZLStatus::kNewPass);
        EXPECT_EQ(post.Compute(beta, r, 1.0).GetErrorCode(), GZLStatus::kNewPass);
        EXPECT_EQ(pre.Compute({beta[0], beta[1], beta[2], 1.0}).GetErrorCode(), GZLStatus::kNewPass);
        data.src.FailNewPassWith(0);
    }
    gzlfit::CancelAt cancel(2);
    data.settings.SetCancelPointer(&cancel);
    GEEStatFactory stat(data.dm);
    const AkStatus st = stat.Compute(beta, r, 1.0, transformed);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
    data.settings.SetCancelPointer(nullptr);
}

// k reaches the passes only for the negative binomial; a Poisson model refuses it. After
// SetParam(0.5) the negative binomial Pearson sum is sum f omega (y - mu)^2 / (mu + 0.5 mu^2),
// computed here from the fixture. The statistics pass's dump shows both accumulators.
TEST(GEEStatFactoryTest, SetParamAndDisplay) {
    const std::vector<double>& beta = Line(Numpy(), "pois_beta");
    const std::vector<std::vector<double>> rows = FixtureRows();
    double pearson = 0.0;
    for (const std::vector<double>& x : rows) {
        const double mu = std::exp(beta[0] + beta[1] * x[kX1] + beta[2] * x[kX2] + x[kO]);
        pearson += x[kF] * x[kW] * (x[kCount] - mu) * (x[kCount] - mu) / (mu + 0.5 * mu * mu);
    }
    for (AkConst::DistType dist : {AkConst::DIST_POISSON, AkConst::DIST_NEGATIVE_BINOMIAL}) {
        GeeData data(GeeSettings({dist, AkConst::LINK_LOG, kCount}), rows);
        const bool negBin = dist == AkConst::DIST_NEGATIVE_BINOMIAL;
        GEEStatFactory stat(data.dm);
        GEEPostStatFactory post(data.dm);
        GEEPreStatFactory pre(data.dm);
        EXPECT_EQ(stat.SetParam(0.5), negBin);
        EXPECT_EQ(post.SetParam(0.5), negBin);
        EXPECT_EQ(pre.SetParam(0.5), negBin);
        AkSymMatrix r = Identity(4);
        bool transformed = false;
        ASSERT_TRUE(stat.Compute(beta, r, 1.0, transformed).IsOK());
        if (negBin) {
            ExpectNear(stat.GetPhiValue(), pearson, 1e-12, "pearson");
        } else {
            const std::string text = displaytest::Captured([&] { stat.Display(); });
            EXPECT_NE(text.find("GEEGradientVector display start"), std::string::npos);
            EXPECT_NE(text.find("GEEHessianMatrix display end"), std::string::npos);
        }
    }
}

}  // namespace gee_stat_factory_test
