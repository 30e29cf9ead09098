#include "genlinfit/GZLModelEffectTest.h"

#include "genlinfit/GZLDataImpl.h"
#include "genlinfit/GZLDefaultModelEffectTest.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"

#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkModelEffect;
using ReVero_820::AkModelTestStats;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

namespace {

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
// log-likelihood sign and, with a fixed scale, is the covariance at that scale.
struct WaldFit {
    WaldFit(const GZLSettings& s, const std::vector<std::vector<double>>& rows) : fx(s, rows), opt(fx.dm) {
        status = opt.BuildModel();
        cov = opt.GetHessianInvMatrix();
        cov.ChangeSign();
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

} // namespace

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

namespace {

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

} // namespace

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
