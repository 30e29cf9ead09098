// The inference statistics at lme4's REML optima (tests/data/lmer_optimum_r.csv) against
// lmerTest and numDeriv (tests/data/lmer_inference_r.csv, tools/refgen/glmmfit_lmertest.R):
// fixed-effect standard errors and t to 1e-8 relative (vcov() at the same 17-digit thetas),
// Satterthwaite df to 1e-3 relative (lmerTest differentiates vcov numerically in its own
// parameters), Type III F to 1e-5 and their denominator df to 1e-3 relative (lmerTest's refit
// under contr.sum stops at a slightly different optimum), theta standard errors sqrt(2 diag H^-1)
// to 1e-5 relative (numDeriv's Richardson Hessian against the analytic one), and the
// information criteria to 1e-9 relative (the criterion at the same thetas).
//
// A centred and scaled design gives the same back-transformed estimates, covariance, C21 left
// part, tables and tests as the plain one.

#include "InferenceFixture.h"
#include "LmerOptimumFixture.h"
#include "QuotedCsv.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include <cmath>
#include <map>
#include <string>

namespace glmm_inference_reference_test {

using namespace inferencetest;
using AkCommon_820::AkMV;
using glmmestimationtest::LmerOptimumOf;

// quantity -> row -> value of one model.
using Reference = std::map<std::string, std::map<int, double>>;

Reference ReadReference(const std::string& model) {
    const quotedcsv::CsvTable t =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/lmer_inference_r.csv");
    const int cModel = t.Column("model"), cQuantity = t.Column("quantity"), cRow = t.Column("row");
    const int cValue = t.Column("value");
    Reference out;
    for (const quotedcsv::CsvRow& r : t.rows) {
        if (r[cModel].text != model)
            continue;
        out[r[cQuantity].text][glmmestimationtest::ParseIndex(r[cRow].text)] = quotedcsv::ParseNumber(r[cValue].text);
    }
    EXPECT_FALSE(out.empty()) << "no reference for " << model;
    return out;
}

void ExpectRel(double actual, double expected, double tol, const std::string& what) {
    EXPECT_NEAR(actual, expected, tol * std::fabs(expected)) << what;
}

struct Subject {
    std::string model;
    Case c;
    // Library Type III test of each of R's anova rows (the intercept's test comes first).
    std::vector<int> typeIIIOfRow;
};

std::vector<Subject> Subjects() {
    std::vector<Subject> out;
    out.push_back({"sleepstudy", Sleepstudy(LmerOptimumOf("sleepstudy", "REML").thetas), {1}});
    out.push_back({"Orthodont",
                   OrthodontAgeBySex(C::COVAR_UN, false, C::COVAR_UN, false, LmerOptimumOf("Orthodont", "REML").thetas),
                   {1, 2, 3}});
    for (Subject& s : out) s.c.settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
    return out;
}

TEST(GLMMInferenceReference, TablesTestsAndCriteriaEqualLmerTest) {
    for (Subject& s : Subjects()) {
        SCOPED_TRACE(s.model);
        Fitted f;
        FitAndInfer(f, s.c);
        ASSERT_TRUE(f.inference != nullptr);
        EXPECT_TRUE(f.thetaStatus.IsOK()) << f.thetaStatus.GetErrorCode();
        EXPECT_TRUE(f.betaStatus.IsOK()) << f.betaStatus.GetErrorCode();
        EXPECT_TRUE(f.testingStatus.IsOK()) << f.testingStatus.GetErrorCode();
        EXPECT_TRUE(f.testStatus.IsOK()) << f.testStatus.GetErrorCode();
        const GLMMInference& inf = *f.inference;
        const Reference ref = ReadReference(s.model);

        // Residual df: cases - rank(X).
        const double n = static_cast<double>(s.c.rows.size());
        const double rank = static_cast<double>(ref.at("se").size());
        EXPECT_EQ(inf.GetDF(), n - rank);

        // Fixed effects, by design column (aliased columns are redundant, without statistics).
        const auto& beta = inf.GetBetaParamStats();
        ASSERT_EQ(beta.size(), static_cast<std::size_t>(f.m.b.design->GetNFixedParameters()));
        for (std::size_t j = 0; j < beta.size(); ++j) {
            const int col = static_cast<int>(j);
            const std::string what = "beta " + std::to_string(j);
            EXPECT_EQ(beta[j].paramIndex, col) << what;
            if (!ref.at("se").count(col)) {
                EXPECT_TRUE(beta[j].redundant) << what;
                EXPECT_TRUE(AkMV::IsMissing(beta[j].stdError)) << what;
                EXPECT_TRUE(AkMV::IsMissing(beta[j].sig)) << what;
                EXPECT_TRUE(AkMV::IsMissing(beta[j].confLower)) << what;
                continue;
            }
            EXPECT_FALSE(beta[j].redundant) << what;
            ExpectRel(beta[j].stdError, ref.at("se").at(col), 1e-8, what + " se");
            // t in the chi-square field, df field 1.
            ExpectRel(beta[j].waldChiSquare, ref.at("t").at(col), 1e-8, what + " t");
            EXPECT_EQ(beta[j].df, 1.0) << what;
            EXPECT_FALSE(beta[j].expValues) << what;
            // The interval is symmetric about the estimate with half-width t(0.975, df_j) se,
            // and the significance is 2 P(T > |t|) at the same df_j: recover df_j from both.
            const double halfWidth = 0.5 * (beta[j].confUpper - beta[j].confLower);
            EXPECT_NEAR(0.5 * (beta[j].confUpper + beta[j].confLower), beta[j].estimate,
                        1e-12 * std::max(1.0, std::fabs(beta[j].estimate)))
                << what;
            const double dfRef = ref.at("df").at(col);
            const double q = ReVero_820::AkDistFun::IdfT(0.975, dfRef);
            ExpectRel(halfWidth / beta[j].stdError, q, 1e-4, what + " t quantile at the Satterthwaite df");
            const double sig = 2.0 * ReVero_820::AkDistFun::SigT(std::fabs(ref.at("t").at(col)), dfRef);
            EXPECT_NEAR(beta[j].sig, sig, 1e-4 * sig + 1e-300) << what;
        }
        // The Satterthwaite df themselves, one unit row per parameter.
        std::vector<double> dfs;
        ReVero_820::AkRectMatrix identity(static_cast<int>(beta.size()), static_cast<int>(beta.size()), true);
        for (std::size_t j = 0; j < beta.size(); ++j) identity.SetElem(static_cast<int>(j), static_cast<int>(j), 1.0);
        f.satterthwaite->ComputeDF4FixedOverallNIndiv(identity, inf.GetBeta(), dfs);
        for (const auto& [col, df] : ref.at("df")) ExpectRel(dfs[static_cast<std::size_t>(col)], df, 1e-3, "df");

        // Type III F and denominator df; the intercept's test is the library's first.
        const ReVero_820::AkModelTestStats* typeIII = inf.GetTypeIIITestStats();
        ASSERT_NE(typeIII, nullptr);
        EXPECT_EQ(typeIII->GetNTests(), static_cast<int>(s.typeIIIOfRow.size()) + 1);
        EXPECT_EQ(inf.GetTypeITestStats(), nullptr);
        for (std::size_t r = 0; r < s.typeIIIOfRow.size(); ++r) {
            const ReVero_820::AkTestStats* t = typeIII->GetTestStats(s.typeIIIOfRow[r]);
            ASSERT_NE(t, nullptr);
            const int row = static_cast<int>(r);
            ExpectRel(t->GetWald(), ref.at("F").at(row), 1e-5, "F " + std::to_string(r));
            EXPECT_EQ(t->GetDF(), ref.at("numdf").at(row));
            ExpectRel(t->GetDF2(), ref.at("dendf").at(row), 1e-3, "dendf " + std::to_string(r));
        }
        EXPECT_NE(inf.GetCorrectedModelTest(), nullptr);

        // Covariance parameters: sqrt(2 diag H^-1), Z tests, intervals on the log scale for the
        // variances and plain for the covariance G(1,0).
        const auto& theta = inf.GetThetaParamStats();
        ASSERT_EQ(theta.size(), ref.at("theta_se").size());
        const double z = 1.959963984540054;
        for (std::size_t k = 0; k < theta.size(); ++k) {
            const std::string what = "theta " + std::to_string(k);
            const double se = ref.at("theta_se").at(static_cast<int>(k));
            const double est = s.c.thetas[k];
            EXPECT_EQ(theta[k].estimate, est) << what;
            EXPECT_FALSE(theta[k].redundant) << what;
            ExpectRel(theta[k].stdError, se, 1e-5, what + " se");
            ExpectRel(theta[k].zStat, est / se, 1e-5, what + " Z");
            if (k == 1) {
                ExpectRel(theta[k].confLower, est - z * se, 1e-5 * z * se / std::fabs(est - z * se), what + " lower");
                ExpectRel(theta[k].confUpper, est + z * se, 1e-5 * z * se / std::fabs(est + z * se), what + " upper");
            } else {
                // The standard error's 1e-5 enters the log-scale bound as 1e-5 z se / est.
                const double tol = 1e-5 * std::max(1.0, z * se / est);
                ExpectRel(theta[k].confLower, est * std::exp(-z * se / est), tol, what + " lower");
                ExpectRel(theta[k].confUpper, est * std::exp(z * se / est), tol, what + " upper");
            }
        }

        // Information criteria of the restricted likelihood.
        const AkGLMM_800::GLMMGoodnessOfFit& gof = inf.GetGoodnessOfFit();
        ExpectRel(gof.GetLL(), ref.at("minus2ll").at(0), 1e-9, "-2LL");
        ExpectRel(gof.GetAICValue(), ref.at("aic").at(0), 1e-9, "AIC");
        ExpectRel(gof.GetAICCValue(), ref.at("aicc").at(0), 1e-9, "AICC");
        ExpectRel(gof.GetBICValue(), ref.at("bic").at(0), 1e-9, "BIC");
        ExpectRel(gof.GetCAICValue(), ref.at("caic").at(0), 1e-9, "CAIC");
    }
}

}  // namespace glmm_inference_reference_test
