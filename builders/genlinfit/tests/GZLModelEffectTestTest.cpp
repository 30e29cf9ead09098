#include "genlinfit/GZLModelEffectTest.h"

#include "genlinfit/GZLDataImpl.h"
#include "genlinfit/GZLDefaultModelEffectTest.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gzl_model_effect_test_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkModelEffect;
using ReVero_820::AkModelTestStats;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

// wald_fixture_r.csv columns: wool (2 levels), tension (3 levels), x, xc (a copy of x), breaks.
enum WCol { kWool = 0, kTension, kX, kXc, kBreaks };
const std::vector<int> kWVars = {kWool, kTension, kX, kXc};

enum Term { kTWool, kTTension, kTInteraction, kTX, kTXc };

AkModelEffect Term(int t) {
    AkModelEffect e(2, 2, &kWVars);
    if (t == kTWool || t == kTInteraction)
        e.AddNewFactor(kWool, false);
    if (t == kTTension || t == kTInteraction)
        e.AddNewFactor(kTension, false);
    if (t == kTX)
        e.AddCovariate(kX);
    if (t == kTXc)
        e.AddCovariate(kXc);
    return e;
}

// Every factor level kept (the last aliased), intercept, fixed scale, chi-square tests.
GZLSettings WarpSettings(AkConst::DistType dist, AkConst::LinkType link, double scale, const std::vector<int>& terms,
                         AkConst::AkEffectAnalysisType analysis) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(kBreaks));
    EXPECT_EQ(s.AddFactor(kWool, 2), 1);
    EXPECT_EQ(s.AddFactor(kTension, 3), 2);
    EXPECT_EQ(s.AddCovariate(kX), 1);
    EXPECT_EQ(s.AddCovariate(kXc), 2);
    s.SetDistType(dist);
    s.SetLinkType(link);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.SetScaleValue(scale));
    s.SetInterceptUse(true);
    s.SetTestType(AkConst::TEST_CHI_SQUARE);
    s.SetEffectAnalysisType(analysis);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-9));
    for (int t : terms)
        EXPECT_TRUE(s.AddModelEffect(Term(t)));
    return s;
}

const std::vector<int> kWarpTerms = {kTWool, kTTension, kTInteraction, kTX};

// A fit and its covariance: minus the inverse of the final Hessian, which carries the
// log-likelihood sign and, with a fixed scale, is the covariance at that scale. With transformed
// predictors the inverse is on the estimation scale: A V A' takes it to the original one.
struct WaldFit {
    WaldFit(const GZLSettings& s, const std::vector<std::vector<double>>& rows) : fx(s, rows), opt(fx.dm) {
        status = opt.BuildModel();
        AkSymMatrix v = opt.GetHessianInvMatrix();
        v.ChangeSign();
        if (!fx.dm.IsTransformedScale() || !v.ComputeRSRTrans(fx.dm.GetScaleMatrix(), cov))
            cov = v;
    }
    gzlfit::Fitted fx;
    GZLOptimizerForGZLM opt;
    AkStatus status;
    AkSymMatrix cov;
};

// The expected rows of one reference fit: effect -> (wald, df).
struct Expected {
    std::vector<double> wald;
    std::vector<double> df;
};

Expected ReferenceFor(const GZLGoldenTable& t, int fit) {
    Expected e;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (static_cast<int>(t.Get(r, "fit")) != fit)
            continue;
        e.wald.push_back(t.Get(r, "wald"));
        e.df.push_back(t.Get(r, "df"));
    }
    return e;
}

double Scale(const GZLGoldenTable& t, int fit) {
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        if (static_cast<int>(t.Get(r, "fit")) == fit)
            return t.Get(r, "scale");
    return AkMV::Missing();
}

// Statistics of R's Wald tests reproduced to 1e-8 relative: the sweeps and the generalized
// inverse of L V L' lose a few digits of the fit's 1e-12 accuracy.
void ExpectMatches(const AkModelTestStats* stats, const Expected& want, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_NE(stats, nullptr);
    ASSERT_EQ(stats->GetNTests(), static_cast<int>(want.wald.size()));
    for (int i = 0; i < stats->GetNTests(); ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        EXPECT_TRUE(stats->GetStatus(i)->IsOK()) << i << ": " << stats->GetStatus(i)->GetErrorCode();
        EXPECT_NEAR(stats->GetTestStats(i)->GetWald(), want.wald[k], 1e-8 * want.wald[k]) << "effect " << i;
        EXPECT_EQ(stats->GetTestStats(i)->GetDF(), want.df[k]) << "effect " << i;
    }
}

class WaldTest : public ::testing::Test {
protected:
    void SetUp() override {
        fix = ReadGoldenTable("wald_fixture_r.csv");
        ref = ReadGoldenTable("wald_expected_r.csv");
        ASSERT_EQ(fix.rows.size(), 54u);
    }
    GZLGoldenTable fix;
    GZLGoldenTable ref;
};

// Normal identity with both analyses at R's residual mean square: Type I = df x F of the
// sequential anova(lm) (the intercept n ybar^2 / sigma^2), Type III = the Wald tests of the
// effects' coefficients of the contr.sum fit; Type III runs first, so the Type I sweeps of the
// shared X'WX do not reach it.
TEST_F(WaldTest, NormalTypeIAndTypeIIIMatchR) {
    const double sigma2 = Scale(ref, 0);
    WaldFit f(WarpSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, sigma2, kWarpTerms,
                           AkConst::ANALYSIS_TYPE_I_AND_III),
              fix.rows);
    ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
    GZLModelEffectTest test(f.fx.settings, f.opt, &f.cov, 54 - 6);
    ASSERT_TRUE(test.GetStatus().IsOK());
    EXPECT_TRUE(test.TestModelEffect().IsOK());
    ExpectMatches(test.GetTypeITestStats(), ReferenceFor(ref, 0), "Type I");
    ExpectMatches(test.GetTypeIIITestStats(), ReferenceFor(ref, 1), "Type III");
    const AkModelTestStats* corrected = test.GetCorrectedModelTestStats(nullptr);
    ExpectMatches(corrected, ReferenceFor(ref, 2), "corrected model");
    // Computed once: a later call with a scale matrix answers the first result.
    AkRectMatrix identity(13, 13, true);
    for (int i = 0; i < 13; ++i)
        identity.SetElem(i, i, 2.0);
    EXPECT_EQ(test.GetCorrectedModelTestStats(&identity), corrected);

    // Row indices: the 1-based parameters of the effect that were not aliased (intercept 1,
    // wool 2 3, tension 4 5 6, interaction 7 .. 12 with tension fastest, x 13), one per row
    // before rank reduction.
    const AkModelTestStats* typeI = test.GetTypeITestStats();
    EXPECT_EQ(*typeI->GetRowIndices(0), std::vector<int>({1}));
    EXPECT_EQ(*typeI->GetRowIndices(1), std::vector<int>({2}));
    EXPECT_EQ(*typeI->GetRowIndices(2), std::vector<int>({4, 5}));
    EXPECT_EQ(*typeI->GetRowIndices(3), std::vector<int>({7, 8}));
    EXPECT_EQ(*typeI->GetRowIndices(4), std::vector<int>({13}));
    EXPECT_EQ(typeI->GetLMatrix(3)->GetNCols(), 13);
}

// Poisson log at scale 1: Type III = the Wald tests of the contr.sum glm coefficients, the
// corrected model = the joint test of every coefficient but the intercept.
TEST_F(WaldTest, PoissonTypeIIIMatchesR) {
    WaldFit f(WarpSettings(AkConst::DIST_POISSON, AkConst::LINK_LOG, 1.0, kWarpTerms, AkConst::ANALYSIS_TYPE_III),
              fix.rows);
    ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
    GZLModelEffectTest test(f.fx.settings, f.opt, &f.cov, 0.0);
    EXPECT_TRUE(test.TestModelEffect().IsOK());
    EXPECT_EQ(test.GetTypeITestStats(), nullptr);
    ExpectMatches(test.GetTypeIIITestStats(), ReferenceFor(ref, 3), "Type III");
    ExpectMatches(test.GetCorrectedModelTestStats(nullptr), ReferenceFor(ref, 4), "corrected model");
}

// Which result lists exist for each analysis type.
TEST_F(WaldTest, AnalysisTypes) {
    struct Case {
        AkConst::AkEffectAnalysisType analysis;
        bool typeI;
        bool typeIII;
    };
    const Case cases[] = {{AkConst::ANALYSIS_TYPE_I, true, false},
                          {AkConst::ANALYSIS_TYPE_III, false, true},
                          {AkConst::ANALYSIS_TYPE_I_AND_III, true, true},
                          {AkConst::ANALYSIS_NONE, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.analysis));
        WaldFit f(WarpSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, 100.0, kWarpTerms, c.analysis),
                  fix.rows);
        GZLModelEffectTest test(f.fx.settings, f.opt, &f.cov, 48.0);
        EXPECT_EQ(test.GetTypeITestStats(), nullptr);
        EXPECT_TRUE(test.TestModelEffect().IsOK());
        EXPECT_EQ(test.GetTypeITestStats() != nullptr, c.typeI);
        EXPECT_EQ(test.GetTypeIIITestStats() != nullptr, c.typeIII);
        if (c.typeI) {
            EXPECT_EQ(test.GetTypeITestStats()->GetNTests(), 5);
        }
    }
}

// A covariate that copies another: Type I leaves it no parameter (warning 321, statistics
// missing), Type III neither of the two; the effects after them are still tested, and the
// factor tests of Type III are those of the model without the copy.
TEST_F(WaldTest, AliasedEffectWarns321AndStopsNothing) {
    const double sigma2 = Scale(ref, 0);
    WaldFit f(WarpSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, sigma2,
                           {kTX, kTXc, kTWool, kTTension, kTInteraction}, AkConst::ANALYSIS_TYPE_I_AND_III),
              fix.rows);
    ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
    GZLModelEffectTest test(f.fx.settings, f.opt, &f.cov, 48.0);
    const AkStatus st = test.TestModelEffect();
    EXPECT_TRUE(st.IsWarning());
    EXPECT_EQ(st.GetErrorCode(), ReVero_820::AkLsqStatus::kNothingToTest);

    const AkModelTestStats* typeI = test.GetTypeITestStats();
    ASSERT_EQ(typeI->GetNTests(), 6);
    EXPECT_EQ(typeI->GetStatus(2)->GetErrorCode(), ReVero_820::AkLsqStatus::kNothingToTest);
    EXPECT_TRUE(AkMV::IsMissing(typeI->GetTestStats(2)->GetWald()));
    EXPECT_EQ(typeI->GetLMatrix(2)->GetNRows(), 0);
    for (int i : {0, 1, 3, 4, 5}) {
        EXPECT_TRUE(typeI->GetStatus(i)->IsOK()) << i;
        EXPECT_FALSE(AkMV::IsMissing(typeI->GetTestStats(i)->GetWald())) << i;
    }

    const AkModelTestStats* typeIII = test.GetTypeIIITestStats();
    ASSERT_EQ(typeIII->GetNTests(), 6);
    const Expected want = ReferenceFor(ref, 1);   // intercept, wool, tension, interaction, x
    for (int i : {1, 2}) {
        EXPECT_EQ(typeIII->GetStatus(i)->GetErrorCode(), ReVero_820::AkLsqStatus::kNothingToTest) << i;
        EXPECT_TRUE(AkMV::IsMissing(typeIII->GetTestStats(i)->GetWald())) << i;
    }
    const int wantIndex[] = {0, -1, -1, 1, 2, 3};
    for (int i : {0, 3, 4, 5}) {
        const double w = want.wald[static_cast<std::size_t>(wantIndex[i])];
        EXPECT_TRUE(typeIII->GetStatus(i)->IsOK()) << i;
        EXPECT_NEAR(typeIII->GetTestStats(i)->GetWald(), w, 1e-8 * w) << i;
    }
}

// An analysis whose contrast of one effect cannot be formed; the others are the Type I ones.
class FailingAt : public GZLModelEffectTestTypeI {
public:
    explicit FailingAt(int effect) : fEffect(effect) {}
    bool ComputeEffectContrast(int effect, std::vector<int>& rowIndices) const override {
        if (effect == fEffect)
            return false;
        return GZLModelEffectTestTypeI::ComputeEffectContrast(effect, rowIndices);
    }
    int fEffect;
};

// An effect whose L cannot be formed: warning 130094 for it and every later effect, all recorded
// without statistics; the effects before it keep theirs.
TEST_F(WaldTest, ContrastFailureStopsLaterStatistics) {
    WaldFit f(WarpSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, 100.0, kWarpTerms, AkConst::ANALYSIS_TYPE_I),
              fix.rows);
    GZLDataImpl data(f.fx.settings, f.opt, 48.0);
    ASSERT_TRUE(data.SetModelTesting(&f.cov).IsOK());
    FailingAt test(2);
    test.SetDataImp(&data);
    const AkStatus st = test.TestModelEffect();
    EXPECT_TRUE(st.IsWarning());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInternalError);
    const AkModelTestStats* stats = test.GetTestStats();
    ASSERT_EQ(stats->GetNTests(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        if (i < 2) {
            EXPECT_TRUE(stats->GetStatus(i)->IsOK());
            EXPECT_FALSE(AkMV::IsMissing(stats->GetTestStats(i)->GetWald()));
        } else {
            EXPECT_EQ(*stats->GetStatus(i), GZLStatus::Warning(GZLStatus::kInternalError));
            EXPECT_TRUE(AkMV::IsMissing(stats->GetTestStats(i)->GetWald()));
        }
    }
}

// Set-up and request errors: a null covariance (kept and returned, nothing tested), the
// general estimable function when the settings do not ask for it.
TEST_F(WaldTest, StatusRules) {
    WaldFit f(WarpSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, 100.0, kWarpTerms,
                           AkConst::ANALYSIS_TYPE_I_AND_III),
              fix.rows);
    {
        GZLModelEffectTest test(f.fx.settings, f.opt, nullptr, 48.0);
        EXPECT_EQ(test.GetStatus(), GZLStatus::Error(GZLStatus::kInternalError));
        EXPECT_EQ(test.TestModelEffect(), GZLStatus::Error(GZLStatus::kInternalError));
        EXPECT_EQ(test.GetTypeITestStats(), nullptr);
        EXPECT_EQ(test.GetTypeIIITestStats(), nullptr);
        EXPECT_EQ(test.GetCorrectedModelTestStats(nullptr), nullptr);
    }
    {
        GZLModelEffectTest test(f.fx.settings, f.opt, &f.cov, 48.0);
        AkRectMatrix dummy;
        AkRectMatrix* gef = &dummy;
        std::vector<int> indices = {7};
        EXPECT_EQ(test.GetGeneralEstimableFunction(gef, indices), GZLStatus::Error(GZLStatus::kInternalError));
        EXPECT_EQ(gef, &dummy);
    }
}

// The general estimable function: one row per non-aliased parameter, with 1 at its own column
// and 0 at every other non-aliased one, so that each row estimates its parameter plus
// combinations of aliased ones.
TEST_F(WaldTest, GeneralEstimableFunction) {
    GZLSettings s = WarpSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, 100.0, kWarpTerms,
                                 AkConst::ANALYSIS_TYPE_III);
    s.SetGEFTest(true);
    WaldFit f(s, fix.rows);
    GZLModelEffectTest test(f.fx.settings, f.opt, &f.cov, 48.0);
    ASSERT_TRUE(test.TestModelEffect().IsOK());
    AkRectMatrix* gef = nullptr;
    std::vector<int> indices;
    ASSERT_TRUE(test.GetGeneralEstimableFunction(gef, indices).IsOK());
    ASSERT_NE(gef, nullptr);
    EXPECT_EQ(indices, std::vector<int>({1, 2, 4, 5, 7, 8, 13}));
    ASSERT_EQ(gef->GetNRows(), 7);
    ASSERT_EQ(gef->GetNCols(), 13);
    for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(gef->GetElem(r, indices[static_cast<std::size_t>(k)] - 1), r == k ? 1.0 : 0.0) << r << "," << k;
    // Wool level 2 (aliased) enters the intercept's function with the all-levels weight: the
    // intercept row estimates mu + wool2 + tension3 + wool2:tension3 (the reference cell).
    EXPECT_NEAR(gef->GetElem(0, 2), 1.0, 1e-12);
    EXPECT_NEAR(gef->GetElem(0, 5), 1.0, 1e-12);
    EXPECT_NEAR(gef->GetElem(0, 11), 1.0, 1e-12);
}

// Predictors centred and scaled for estimation: the functions are carried back to the original
// scale (Type I through the inverse scale matrix, Type III through the Type III scale matrices,
// the corrected model through the scale matrix), so with the original-scale covariance the tests
// are R's.
TEST_F(WaldTest, TransformedScaleMatchesR) {
    const double sigma2 = Scale(ref, 0);
    GZLSettings s = WarpSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, sigma2, kWarpTerms,
                                 AkConst::ANALYSIS_TYPE_I_AND_III);
    s.SetTransformEffects(true);
    WaldFit f(s, fix.rows);
    ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
    ASSERT_TRUE(f.fx.dm.IsTransformedScale());
    GZLModelEffectTest test(f.fx.settings, f.opt, &f.cov, 48.0);
    EXPECT_TRUE(test.TestModelEffect().IsOK());
    ExpectMatches(test.GetTypeITestStats(), ReferenceFor(ref, 0), "Type I");
    ExpectMatches(test.GetTypeIIITestStats(), ReferenceFor(ref, 1), "Type III");
    ExpectMatches(test.GetCorrectedModelTestStats(&f.fx.dm.GetScaleMatrix()), ReferenceFor(ref, 2),
                  "corrected model");
}

// An intercept-only model tests the intercept alone (n ybar^2 / sigma^2 in both analyses); a
// model without intercept starts with its first effect, whose Type I test is then that of every
// wool mean: the sum over the levels of n_w ybar_w^2 / sigma^2.
TEST_F(WaldTest, InterceptOnlyAndNoIntercept) {
    const double sigma2 = Scale(ref, 0);
    {
        WaldFit f(WarpSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, sigma2, {},
                               AkConst::ANALYSIS_TYPE_I_AND_III),
                  fix.rows);
        ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
        GZLModelEffectTest test(f.fx.settings, f.opt, &f.cov, 53.0);
        EXPECT_TRUE(test.TestModelEffect().IsOK());
        const Expected want = ReferenceFor(ref, 0);
        for (const AkModelTestStats* stats : {test.GetTypeITestStats(), test.GetTypeIIITestStats()}) {
            ASSERT_NE(stats, nullptr);
            ASSERT_EQ(stats->GetNTests(), 1);
            EXPECT_NEAR(stats->GetTestStats(0)->GetWald(), want.wald[0], 1e-8 * want.wald[0]);
        }
    }
    {
        GZLSettings s = WarpSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, sigma2, {kTWool, kTTension},
                                     AkConst::ANALYSIS_TYPE_I);
        s.SetInterceptUse(false);
        WaldFit f(s, fix.rows);
        ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
        GZLModelEffectTest test(f.fx.settings, f.opt, &f.cov, 50.0);
        EXPECT_TRUE(test.TestModelEffect().IsOK());
        const AkModelTestStats* stats = test.GetTypeITestStats();
        ASSERT_EQ(stats->GetNTests(), 2);
        double sum[2] = {0.0, 0.0};
        double count[2] = {0.0, 0.0};
        for (const auto& row : fix.rows) {
            const int w = static_cast<int>(row[kWool]);
            sum[w] += row[kBreaks];
            count[w] += 1.0;
        }
        const double want = (sum[0] * sum[0] / count[0] + sum[1] * sum[1] / count[1]) / sigma2;
        EXPECT_NEAR(stats->GetTestStats(0)->GetWald(), want, 1e-8 * want);
        EXPECT_EQ(stats->GetTestStats(0)->GetDF(), 2.0);
        EXPECT_EQ(stats->GetTestStats(1)->GetDF(), 2.0);
    }
}

// A model whose only parameter is aliased (no intercept, a covariate that is 0 everywhere): the
// tests stop with error 130030 and record nothing.
TEST_F(WaldTest, EveryParameterAliased) {
    std::vector<std::vector<double>> rows = fix.rows;
    for (auto& row : rows)
        row[kXc] = 0.0;
    GZLSettings s = WarpSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, 100.0, {kTXc},
                                 AkConst::ANALYSIS_TYPE_I_AND_III);
    s.SetInterceptUse(false);
    s.SetGEFTest(true);
    WaldFit f(s, rows);
    GZLModelEffectTest test(f.fx.settings, f.opt, &f.cov, 53.0);
    ASSERT_TRUE(test.GetStatus().IsOK()) << test.GetStatus().GetErrorCode();
    EXPECT_EQ(test.TestModelEffect(), GZLStatus::Error(GZLStatus::kGEFMatrixEmpty));
    EXPECT_EQ(test.GetTypeITestStats()->GetNTests(), 0);
    EXPECT_EQ(test.GetTypeIIITestStats()->GetNTests(), 0);
    AkRectMatrix* gef = nullptr;
    std::vector<int> indices;
    EXPECT_EQ(test.GetGeneralEstimableFunction(gef, indices), GZLStatus::Error(GZLStatus::kGEFMatrixEmpty));
    EXPECT_EQ(gef, nullptr);
}

// The factor a and covariate x of the shared estimation fixture, both analyses, chi-square tests.
GZLSettings LayoutSettings(AkConst::DistType dist, AkConst::LinkType link, int dependent) {
    GZLSettings s = gzlfit::ModelSettings({dist, link, dependent, false, false});
    s.SetTestType(AkConst::TEST_CHI_SQUARE);
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I_AND_III);
    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL)
        s.SetDependentSize(3);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-6));
    return s;
}

// Multinomial layouts of L against the single-predictor L of a normal fit on the same design
// (X'WX differs only by a factor, which leaves the functions unchanged): the nominal L is the
// block diagonal of J - 1 = 2 copies; the ordinal L has J - 2 = 1 leading zero column (the
// intercept lands on the last threshold), and its X'WX carries -x for the effects, so its
// elements agree in magnitude.
TEST(WaldLayoutTest, MultinomialLMatrices) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    WaldFit normal(LayoutSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, gzlfit::kG), fix.rows);
    WaldFit nominal(LayoutSettings(AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LINK_LOGIT, gzlfit::kNom), fix.rows);
    WaldFit ordinal(LayoutSettings(AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, gzlfit::kOrd),
                    fix.rows);
    for (WaldFit* f : {&normal, &nominal, &ordinal})
        ASSERT_FALSE(f->status.IsError()) << f->status.GetErrorCode();
    ASSERT_EQ(nominal.opt.GetNParameters(), 10);
    ASSERT_EQ(ordinal.opt.GetNParameters(), 6);
    GZLModelEffectTest tNormal(normal.fx.settings, normal.opt, &normal.cov, 0.0);
    GZLModelEffectTest tNominal(nominal.fx.settings, nominal.opt, &nominal.cov, 0.0);
    GZLModelEffectTest tOrdinal(ordinal.fx.settings, ordinal.opt, &ordinal.cov, 0.0);
    ASSERT_TRUE(tNormal.TestModelEffect().IsOK());
    ASSERT_TRUE(tNominal.TestModelEffect().IsOK());
    ASSERT_TRUE(tOrdinal.TestModelEffect().IsOK());

    const char* names[] = {"Type I", "Type III"};
    for (int analysis = 0; analysis < 2; ++analysis) {
        SCOPED_TRACE(names[analysis]);
        auto list = [analysis](const GZLModelEffectTest& t) {
            return analysis == 0 ? t.GetTypeITestStats() : t.GetTypeIIITestStats();
        };
        const AkModelTestStats* base = list(tNormal);
        const AkModelTestStats* nom = list(tNominal);
        const AkModelTestStats* ord = list(tOrdinal);
        ASSERT_EQ(base->GetNTests(), 3);   // intercept (thresholds), a, x
        ASSERT_EQ(nom->GetNTests(), 3);
        ASSERT_EQ(ord->GetNTests(), 3);
        for (int e = 0; e < 3; ++e) {
            SCOPED_TRACE(e);
            const AkRectMatrix& l = *base->GetLMatrix(e);
            const AkRectMatrix& ln = *nom->GetLMatrix(e);
            const AkRectMatrix& lo = *ord->GetLMatrix(e);
            const int r = l.GetNRows();
            ASSERT_EQ(l.GetNCols(), 5);
            ASSERT_EQ(ln.GetNRows(), 2 * r);
            ASSERT_EQ(ln.GetNCols(), 10);
            for (int i = 0; i < 2 * r; ++i)
                for (int j = 0; j < 10; ++j) {
                    const bool inBlock = i / r == j / 5;
                    const double want = inBlock ? l.GetElem(i % r, j % 5) : 0.0;
                    EXPECT_NEAR(ln.GetElem(i, j), want, 1e-10) << i << "," << j;
                }
            ASSERT_EQ(lo.GetNRows(), r);
            ASSERT_EQ(lo.GetNCols(), 6);
            for (int i = 0; i < r; ++i) {
                EXPECT_EQ(lo.GetElem(i, 0), 0.0);
                for (int j = 0; j < 5; ++j)
                    EXPECT_NEAR(std::fabs(lo.GetElem(i, j + 1)), std::fabs(l.GetElem(i, j)), 1e-10) << i << "," << j;
            }
            EXPECT_EQ(*nom->GetRowIndices(e), *base->GetRowIndices(e));
            EXPECT_EQ(*ord->GetRowIndices(e), *base->GetRowIndices(e));
            EXPECT_FALSE(AkMV::IsMissing(nom->GetTestStats(e)->GetWald()));
            EXPECT_FALSE(AkMV::IsMissing(ord->GetTestStats(e)->GetWald()));
            EXPECT_EQ(nom->GetTestStats(e)->GetDF(), 2.0 * base->GetTestStats(e)->GetDF());
        }
    }
    // The thresholds' Type I function is the last threshold alone.
    const AkRectMatrix& thresholds = *tOrdinal.GetTypeITestStats()->GetLMatrix(0);
    EXPECT_EQ(thresholds.GetElem(0, 1), 1.0);
}

// The dump of both analyses: Type III first, each wrapped in its own start and end lines around
// the shared dump.
TEST_F(WaldTest, DisplayOrder) {
    WaldFit f(WarpSettings(AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, 100.0, kWarpTerms,
                           AkConst::ANALYSIS_TYPE_I_AND_III),
              fix.rows);
    GZLModelEffectTest test(f.fx.settings, f.opt, &f.cov, 48.0);
    ASSERT_TRUE(test.TestModelEffect().IsOK());
    const std::string text = displaytest::Captured([&] { test.Display(); });
    const char* order[] = {"GZLModelEffectTest display start",
                           "The type III test is displayed",
                           "GZLModelEffectTestTypeIII display start",
                           "GZLDefaultModelEffectTest display start",
                           "The original SSCP matrix X'*W*X",
                           "Model test statistics",
                           "GZLDefaultModelEffectTest display end",
                           "GZLModelEffectTestTypeIII display end",
                           "The type I test is displayed",
                           "GZLModelEffectTestTypeI display start",
                           "GZLModelEffectTestTypeI display end",
                           "GZLModelEffectTest display end"};
    std::size_t at = 0;
    for (const char* line : order) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + 1;
    }
}

// Multinomial fits with transformed predictors, tested with the covariance taken to the original
// scale by the extended scale matrix, give the tests of the untransformed fits; the ordinal
// thresholds have no Type I function on the original scale (warning 321), which stops nothing.
// Both fits converge to 1e-9 in the parameters, which leaves errors near 1e-8 in a statistic:
// 1e-7, relative above 1.
TEST(WaldLayoutTest, TransformedMultinomialMatchesUntransformed) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    struct Case {
        AkConst::DistType dist;
        AkConst::LinkType link;
        int dependent;
    };
    const Case cases[] = {{AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, gzlfit::kOrd},
                          {AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LINK_LOGIT, gzlfit::kNom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dist));
        const bool ordinal = c.dist == AkConst::DIST_ORDINAL_MULTINOMIAL;
        GZLSettings plain = LayoutSettings(c.dist, c.link, c.dependent);
        ASSERT_TRUE(plain.SetParamEstConCriterion(1e-9));
        GZLSettings transformed = plain;
        transformed.SetTransformEffects(true);
        WaldFit fp(plain, fix.rows);
        WaldFit ft(transformed, fix.rows);
        ASSERT_FALSE(fp.status.IsError());
        ASSERT_FALSE(ft.status.IsError());
        AkSymMatrix v = ft.opt.GetHessianInvMatrix();
        v.ChangeSign();
        AkSymMatrix cov;
        ASSERT_TRUE(v.ComputeRSRTrans(
            ordinal ? ft.fx.dm.GetExtendedScaleMatrix() : ft.fx.dm.GetExtendedScaleMatrixNominal(), cov));
        GZLModelEffectTest tp(fp.fx.settings, fp.opt, &fp.cov, 0.0);
        GZLModelEffectTest tt(ft.fx.settings, ft.opt, &cov, 0.0);
        EXPECT_TRUE(tp.TestModelEffect().IsOK());
        const AkStatus st = tt.TestModelEffect();
        EXPECT_EQ(st, ordinal ? ReVero_820::AkLsqStatus::Warning(ReVero_820::AkLsqStatus::kNothingToTest) : AkStatus());
        for (int analysis = 0; analysis < 2; ++analysis) {
            const AkModelTestStats* want = analysis == 0 ? tp.GetTypeITestStats() : tp.GetTypeIIITestStats();
            const AkModelTestStats* got = analysis == 0 ? tt.GetTypeITestStats() : tt.GetTypeIIITestStats();
            ASSERT_EQ(got->GetNTests(), 3);
            for (int e = 0; e < 3; ++e) {
                SCOPED_TRACE(std::to_string(analysis) + " " + std::to_string(e));
                if (ordinal && analysis == 0 && e == 0) {
                    EXPECT_EQ(got->GetStatus(e)->GetErrorCode(), ReVero_820::AkLsqStatus::kNothingToTest);
                    EXPECT_TRUE(AkMV::IsMissing(got->GetTestStats(e)->GetWald()));
                    continue;
                }
                const double w = want->GetTestStats(e)->GetWald();
                EXPECT_NEAR(got->GetTestStats(e)->GetWald(), w, 1e-7 * std::max(1.0, w));
                EXPECT_EQ(got->GetTestStats(e)->GetDF(), want->GetTestStats(e)->GetDF());
            }
        }
    }
}

}  // namespace gzl_model_effect_test_test
