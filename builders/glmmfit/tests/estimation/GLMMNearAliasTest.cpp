// A near-copy of a covariate: mlmRev's ScotsSec (testdata/scotssec_near.csv, GPL >= 2) with
// verbal5 = verbal plus 1e-4 times standard normal noise, so that the fixed-effect design has
// condition number 2.7e5 and X'V^-1X about 7e10. The build settings of
//   attain ~ verbal + verbal5 + sex + (1 | primary) + (1 | second), REML (sex = 1 redundant),
// (tests/data/scotssec_near_reml.xml) read as a host reads them and fitted through the factory.
// References (tests/data/scotssec_near_lmer_r.csv, tools/refgen/glmmfit_scotssec_nearalias.R):
// lmer's variances, and at them a dense QR evaluation of the REML criterion, the exact fixed
// effects, their Type III F and the Satterthwaite df in the variances; lmerTest's F and df
// beside them (its df rest on a numerical derivative that this design's conditioning spoils).

#include "DocumentFitFixture.h"
#include "NearAliasLmReference.h"
#include "QuotedCsv.h"

#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMInference.h"
#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/estimation/GLMMOutputStats.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkTestStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace glmm_near_alias_test {

using AkGLMM_800::GLMMSettings;

const std::string kData = std::string(AK_SOURCE_TESTS_DIR) + "/data/";

std::map<std::string, double> Reference() {
    std::map<std::string, double> out;
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(kData + "scotssec_near_lmer_r.csv");
    const int name = t.Column("quantity");
    const int value = t.Column("value");
    for (const auto& row : t.rows)
        out[row[static_cast<std::size_t>(name)].text] = quotedcsv::ParseNumber(row[static_cast<std::size_t>(value)].text);
    return out;
}

struct Fit : glmmdocumentfit::DocumentFit {
    const AkGLMM_800::GLMMModelBuilder* builder = nullptr;
};

// Record columns in the document's order: attain verbal sex sex2 primary second w verbal5.
constexpr std::size_t kVerbal = 1;
constexpr std::size_t kVerbal5 = 7;

void CopyVerbal(std::vector<std::vector<double>>& rows) {
    for (std::vector<double>& r : rows) r[kVerbal5] = r[kVerbal];
}

// The document's settings over the CSV's rows, through the factory; adjust changes the generated
// settings, copyVerbal makes verbal5 an exact copy of verbal.
void BuildNearAlias(Fit& fit, void (*adjust)(GLMMSettings&), bool copyVerbal = false,
                    const char* document = "scotssec_near_reml.xml") {
    glmmdocumentfit::BuildFromDocument(fit, kData + document, std::string(AK_TESTDATA_DIR) + "/scotssec_near.csv",
                                       3435, adjust, copyVerbal ? CopyVerbal : nullptr);
    ASSERT_NE(fit.algorithm, nullptr);
    ASSERT_EQ(fit.vars.GetVarAt(static_cast<int>(kVerbal))->GetVariableName(), "verbal");
    ASSERT_EQ(fit.vars.GetVarAt(static_cast<int>(kVerbal5))->GetVariableName(), "verbal5");
    fit.builder = fit.algorithm->GetModelBuilder();
    if (fit.algorithm->GetGZLAlgorithm() != nullptr) return;
    ASSERT_NE(fit.builder, nullptr);
    ASSERT_NE(fit.builder->GetInference(), nullptr);
}

// lmer's variances given and kept: no iteration, so that every figure is the one at them.
void AtLmersVariances(GLMMSettings& s) {
    const std::map<std::string, double> r = Reference();
    s.SetInitialValuesType(GLMMConst_800::INIT_USER);
    s.SetInitParams({r.at("sigma2_primary"), r.at("sigma2_second"), r.at("sigma2")});
    s.SetMaxIterations(0);
}

void NearRelative(double ours, double reference, double tolerance, const std::string& what) {
    EXPECT_NEAR(ours, reference, tolerance * std::fabs(reference)) << what;
}

const char* const kTerms[] = {"verbal", "verbal5", "sex"};

// At lmer's variances the criterion is the dense QR's to 1e-9 relative and the four estimates
// the exact solution's to 2e-5 (lmer's own are 1e-5 from it); a solution from cross products
// summed without their rounding errors is 5e-5 from it and its criterion 9e-9 above.
TEST(GLMMNearAlias, AtGivenVariancesTheCriterionAndSolutionAreTheDenseQRs) {
    const std::map<std::string, double> r = Reference();
    Fit fit;
    BuildNearAlias(fit, AtLmersVariances);
    ASSERT_TRUE(fit.status.IsOK()) << fit.status.GetErrorCode();
    const std::vector<double>& theta = fit.builder->GetTheta();
    ASSERT_EQ(theta.size(), 3u);
    EXPECT_EQ(theta[0], r.at("sigma2_primary"));
    EXPECT_EQ(theta[2], r.at("sigma2"));
    NearRelative(fit.builder->GetAccumStats()->GetObjective(), r.at("crit_qr"), 1e-9, "REML criterion");
    const std::vector<ReVero_820::AkRegrParameterStats>& table = fit.builder->GetInference()->GetBetaParamStats();
    ASSERT_EQ(table.size(), 5u);
    const char* names[] = {"b_intercept", "b_verbal", "b_verbal5", "b_sex0"};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_FALSE(table[k].redundant) << names[k];
        NearRelative(table[k].estimate, r.at(names[k]), 2e-5, names[k]);
    }
    EXPECT_TRUE(table[4].redundant);
}

// Every effect is estimable and tested: one numerator df each, the F of the exact solution and
// covariance to 1e-6 and the Satterthwaite df in the variances to 2e-7 at lmer's variances (the
// residual variance's derivative of the near-collinear pair, taken from its cross products
// X'R^-2X rather than from the row's variance and the G terms, left it 1.2e-5 from it);
// lmerTest's F rests on lmer's less exact coefficients (1e-5 relative here).
TEST(GLMMNearAlias, EveryEstimableEffectIsTested) {
    const std::map<std::string, double> r = Reference();
    Fit fit;
    BuildNearAlias(fit, AtLmersVariances);
    ASSERT_TRUE(fit.status.IsOK()) << fit.status.GetErrorCode();
    const ReVero_820::AkModelTestStats* tests = fit.builder->GetInference()->GetTypeIIITestStats();
    ASSERT_NE(tests, nullptr);
    ASSERT_EQ(tests->GetNTests(), 4);
    for (int e = 1; e <= 3; ++e) {
        const std::string term = kTerms[e - 1];
        SCOPED_TRACE(term);
        const ReVero_820::AkTestStats* t = tests->GetTestStats(e);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(tests->GetStatus(e), nullptr);
        EXPECT_TRUE(tests->GetStatus(e)->IsOK()) << tests->GetStatus(e)->GetErrorCode();
        EXPECT_EQ(t->GetDF(), 1.0);
        NearRelative(t->GetWald(), r.at("F_" + term), 1e-6, "F");
        NearRelative(t->GetWald(), r.at("lmertest_F_" + term), 5e-5, "lmerTest's F");
        NearRelative(t->GetDF2(), r.at("df_" + term), 2e-7, "Satterthwaite df");
        EXPECT_GT(t->GetSig(), 0.0);
        EXPECT_LT(t->GetSig(), 1.0);
    }
}

// The fit from its own start: the estimates and tests are all there, and its optimum is no
// worse than lmer's (the criterion not above the dense QR's at lmer's variances).
TEST(GLMMNearAlias, TheFitTestsEveryEffectAtItsOwnOptimum) {
    const std::map<std::string, double> r = Reference();
    Fit fit;
    BuildNearAlias(fit, nullptr);
    ASSERT_TRUE(fit.status.IsOK()) << fit.status.GetErrorCode();
    EXPECT_LE(fit.builder->GetAccumStats()->GetObjective(), r.at("crit_qr") * (1.0 + 1e-12));
    const std::vector<ReVero_820::AkRegrParameterStats>& table = fit.builder->GetInference()->GetBetaParamStats();
    ASSERT_EQ(table.size(), 5u);
    NearRelative(table[1].estimate, r.at("b_verbal"), 1e-3, "verbal");
    const ReVero_820::AkModelTestStats* tests = fit.builder->GetInference()->GetTypeIIITestStats();
    ASSERT_NE(tests, nullptr);
    ASSERT_EQ(tests->GetNTests(), 4);
    for (int e = 1; e <= 3; ++e) {
        const std::string term = kTerms[e - 1];
        SCOPED_TRACE(term);
        EXPECT_EQ(tests->GetTestStats(e)->GetDF(), 1.0);
        NearRelative(tests->GetTestStats(e)->GetWald(), r.at("F_" + term), 1e-3, "F");
    }
}

// An exact copy is redundant: verbal5 is aliased, and neither copy can be tested by Type III
// (each is redundant given the other); their entries say so (321, no numerator df), the fit
// answers that warning, and the test of sex stands.
TEST(GLMMNearAlias, AnExactCopyLeavesBothCopiesUntestedAndSaysSo) {
    Fit fit;
    BuildNearAlias(fit, nullptr, true);
    ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
    const ReVero_820::AkBitSet& kept = fit.builder->GetBetaRedundancy();
    ASSERT_EQ(kept.Size(), 5);
    EXPECT_TRUE(kept.IsIn(1));
    EXPECT_FALSE(kept.IsIn(2));
    EXPECT_FALSE(kept.IsIn(4));
    const ReVero_820::AkModelTestStats* tests = fit.builder->GetInference()->GetTypeIIITestStats();
    ASSERT_NE(tests, nullptr);
    ASSERT_EQ(tests->GetNTests(), 4);
    for (int e = 1; e <= 2; ++e) {
        SCOPED_TRACE(kTerms[e - 1]);
        EXPECT_EQ(tests->GetTestStats(e)->GetDF(), 0.0);
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(tests->GetTestStats(e)->GetWald()));
        ASSERT_NE(tests->GetStatus(e), nullptr);
        EXPECT_EQ(tests->GetStatus(e)->GetErrorCode(), ReVero_820::AkLsqStatus::kNothingToTest);
    }
    EXPECT_EQ(tests->GetTestStats(3)->GetDF(), 1.0);
    EXPECT_GT(tests->GetTestStats(3)->GetWald(), 0.0);
}

// Without the random effects the generalized linear model library fits the fixed part: its Type
// III tests are R's F for dropping each term from lm (the cross products summed record by record
// leave them 2e-5 relative from it).
TEST(GLMMNearAlias, WithoutRandomEffectsTheLibraryTestsEveryEffect) {
    Fit fit;
    BuildNearAlias(fit, nullptr, false, "scotssec_near_fixed.xml");
    ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
    ASSERT_NE(fit.algorithm->GetGZLAlgorithm(), nullptr);
    ASSERT_NE(fit.algorithm->GetOutputStats(), nullptr);
    const ReVero_820::AkModelTestStats* tests = fit.algorithm->GetOutputStats()->GetTypeIIITestStats();
    ASSERT_NE(tests, nullptr);
    ASSERT_EQ(tests->GetNTests(), 4);
    const std::map<std::string, double> f = aktest::NearAliasLmF();
    for (int e = 1; e <= 3; ++e) {
        const std::string term = kTerms[e - 1];
        SCOPED_TRACE(term);
        EXPECT_EQ(tests->GetTestStats(e)->GetDF(), 1.0);
        NearRelative(tests->GetTestStats(e)->GetWald(), f.at(term), 1e-4, "F");
    }
}

} // namespace glmm_near_alias_test
