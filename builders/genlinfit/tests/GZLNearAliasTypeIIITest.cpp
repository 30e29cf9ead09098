// Type III tests on a near-collinear design: mlmRev's ScotsSec (testdata/scotssec_near.csv, GPL
// >= 2) with verbal5 = verbal plus 1e-4 times standard normal noise (condition number of the
// design 2.7e5), attain ~ verbal + verbal5 + sex by the normal identity model, whole builds
// through the factory. Every effect has one estimable parameter and is tested: with the scale
// estimated from the residuals the Wald and likelihood-ratio statistics of a one-parameter
// effect are R's F for dropping the term from lm (testdata/scotssec_near_lm_r.csv,
// tools/refgen/glmmfit_scotssec_nearalias.R), and so is the GEE Wald statistic under the
// independent working correlation with the model-based covariance; to 1e-4, as the cross
// products summed record by record leave the near-collinear pair's F 2e-5 from it.

#include "genlinfit/GEEAlgorithm.h"
#include "genlinfit/GEEInference.h"
#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkTestStats.h"

#include "GZLEndToEndFits.h"
#include "GZLFitFixture.h"
#include "NearAliasLmReference.h"
#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace gzl_near_alias_type_iii_test {

using GZLM_NAMESPACE_800::GZLSettings;

// Columns of the data file: attain verbal sex primary second sex2 w verbal5 verbal9.
enum Col { kAttain = 0, kVerbal, kSex, kPrimary, kSecond, kSex2, kW, kVerbal5 };

const std::string kTestData = std::string(AK_TESTDATA_DIR) + "/";

std::vector<std::vector<double>> Rows() {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(kTestData + "scotssec_near.csv");
    std::vector<std::vector<double>> rows;
    for (const quotedcsv::CsvRow& r : t.rows) {
        rows.emplace_back();
        for (const auto& cell : r) rows.back().push_back(quotedcsv::ParseNumber(cell.text));
    }
    EXPECT_EQ(rows.size(), 3435u);
    return rows;
}

// attain ~ verbal + verbal5 + sex, normal identity, Type III tests of the given statistic.
GZLSettings NearAliasSettings(GZLConst_800::EffectAnalysisStat statistic) {
    static const std::vector<int> vars = {kSex, kVerbal, kVerbal5};
    GZLSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(kAttain));
    EXPECT_GT(s.AddFactor(kSex, 2), 0);
    EXPECT_GT(s.AddCovariate(kVerbal), 0);
    EXPECT_GT(s.AddCovariate(kVerbal5), 0);
    s.SetDistType(AkConst::DIST_NORMAL);
    s.SetLinkType(AkConst::LINK_IDENTITY);
    s.SetScaleType(GZLConst_800::SCALE_PEARSON);
    s.SetEffectAnalysisStat(statistic);
    s.SetTestType(AkConst::TEST_CHI_SQUARE);
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kVerbal)));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kVerbal5)));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {kSex})));
    return s;
}

// Entries 1 .. 3 of the Type III list (after the intercept's) are verbal, verbal5 and sex, each
// with one df and R's F.
void ExpectEveryTermTested(const ReVero_820::AkModelTestStats* tests, double tolerance) {
    ASSERT_NE(tests, nullptr);
    ASSERT_EQ(tests->GetNTests(), 4);
    const std::map<std::string, double> f = aktest::NearAliasLmF();
    const char* terms[] = {"verbal", "verbal5", "sex"};
    for (int e = 1; e <= 3; ++e) {
        SCOPED_TRACE(terms[e - 1]);
        const ReVero_820::AkTestStats* t = tests->GetTestStats(e);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetDF(), 1.0);
        const double reference = f.at(terms[e - 1]);
        EXPECT_NEAR(t->GetWald(), reference, tolerance * reference);
    }
}

TEST(GZLNearAliasTypeIII, WaldTestsOfTheGeneralizedLinearModelAreLmsF) {
    gzle2e::Build b(NearAliasSettings(GZLConst_800::EFFECT_STAT_WALD), Rows());
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    ASSERT_NE(b.Algorithm().GetInference(), nullptr);
    ExpectEveryTermTested(b.Algorithm().GetInference()->GetTypeIIITestStats(), 1e-4);
}

TEST(GZLNearAliasTypeIII, LikelihoodRatioTestsOfTheGeneralizedLinearModelAreLmsF) {
    gzle2e::Build b(NearAliasSettings(GZLConst_800::EFFECT_STAT_LR), Rows());
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    ASSERT_NE(b.Algorithm().GetInference(), nullptr);
    ExpectEveryTermTested(b.Algorithm().GetInference()->GetTypeIIITestStats(), 1e-4);
}

TEST(GZLNearAliasTypeIII, GEEWaldTestsUnderIndependenceAreLmsF) {
    GZLSettings s = NearAliasSettings(GZLConst_800::EFFECT_STAT_WALD);
    s.SetGZLModelType(GZLConst_800::MODEL_GEE);
    EXPECT_TRUE(s.AddGEESubjectVar(kPrimary, 148));
    s.SetGEECorrType(GZLConst_800::CORR_INDEPENDENT);
    s.SetCovbType(AkConst::COVB_MODEL);
    EXPECT_TRUE(s.SetGEEPConverge(1e-12));
    gzle2e::Build b(s, Rows());
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    const auto& gee = static_cast<const GZLM_NAMESPACE_800::GEEAlgorithm&>(*b.algorithm);
    ASSERT_NE(gee.GetInference(), nullptr);
    ExpectEveryTermTested(gee.GetInference()->GetTypeIIITestStats(), 1e-4);
}

} // namespace gzl_near_alias_type_iii_test
