// Whole GZLM builds through the factory, checked against R (tools/refgen/genlinfit_algorithm.R)
// and statsmodels (genlinfit_algorithm.py): estimates, standard errors, Wald statistics and
// limits, significances, the goodness-of-fit table, the Type I, Type III and corrected-model Wald
// tests and the robust covariance.

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkMV.h"

#include "GZLEndToEndFits.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gzl_algorithm_end_to_end_test {

using gzlfit::MakeEffect;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLAlgorithm;
using GZLM_NAMESPACE_800::GZLFactory;
using GZLM_NAMESPACE_800::GZLGoodnessOfFit;
using GZLM_NAMESPACE_800::GZLInference;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::IGZLAlgorithm;
using ReVero_820::AkModelEffect;
using ReVero_820::AkModelTestStats;
using ReVero_820::AkRegrParameterStats;

// Takes the settings by value and hands back the copy, so the call fits inside a constructor's
// initializer list. With robust false they pass through unchanged.
GZLSettings Robust(GZLSettings s, bool robust) {
    if (robust)
        s.SetCovbType(AkConst::COVB_ROBUST);
    return s;
}

// The base class receives finished settings and fixture rows, so the covariance type is chosen
// before the base constructor runs. Tests check status straight after construction and only then
// ask for Inference().
struct Build : gzle2e::Build {
    explicit Build(int fit, bool robust = false)
        : gzle2e::Build(Robust(gzle2e::EndToEndSettings(fit), robust), ReadGoldenTable(gzle2e::FixtureFile(fit)).rows) {}
    const GZLInference* Inference() const { return Algorithm().GetInference(); }
};

// NaN in a reference table means the statistic must be missing here, not merely close. This is
// tested first because EXPECT_NEAR can't succeed against NaN.
void ExpectClose(double actual, double expected, double tol, const std::string& what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(AkMV::IsMissing(actual)) << what << " = " << actual;
        return;
    }
    // The tolerance is relative above magnitude 1 and absolute below it. With tol 1e-7, an
    // expected 250 allows a difference of 2.5e-5, while an expected 0.01 allows 1e-7.
    EXPECT_NEAR(actual, expected, tol * std::max(1.0, std::fabs(expected))) << what;
}

TEST(GZLAlgorithmEndToEndTest, ParametersMatchR) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_params_r.txt");
    ASSERT_FALSE(ref.rows.empty());
    for (int fit = 0; fit < 5; ++fit) {
        SCOPED_TRACE("fit " + std::to_string(fit));
        Build b(fit);
        // These are fatal assertions because the lines after them dereference the algorithm and
        // read its inference results.
        ASSERT_NE(b.algorithm, nullptr);
        ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
        ASSERT_TRUE(b.algorithm->IsModelBuilt());
        const std::vector<AkRegrParameterStats>& stats = b.Inference()->GetParamStats();
        // The table holds the rows of all fits together, so each pass picks out its own by the fit
        // column.
        for (std::size_t r = 0; r < ref.rows.size(); ++r) {
            if (static_cast<int>(ref.Get(r, "fit")) != fit)
                continue;
            const int i = static_cast<int>(ref.Get(r, "param"));
            // A negative index fails here too, since the cast to an unsigned type makes it huge.
            ASSERT_LT(static_cast<std::size_t>(i), stats.size());
            const AkRegrParameterStats& s = stats[static_cast<std::size_t>(i)];
            const std::string what = "parameter " + std::to_string(i);
            const bool aliased = ref.Get(r, "aliased") != 0.0;
            // The last two records are the scale and k, and the ones before them are regression
            // parameters. With 7 records, indexes 0 to 4 are regression parameters and 5 and 6 are
            // not.
            const bool regression = i < static_cast<int>(stats.size()) - 2;
            if (regression) {
                // The flag is compared for aliased and estimable parameters alike. An aliased one
                // stops there, with no check of its estimate or its other statistics.
                EXPECT_EQ(s.redundant, aliased) << what;
                if (aliased)
                    continue;
                ExpectClose(s.estimate, ref.Get(r, "est"), 1e-7, what + " estimate");
                ExpectClose(s.waldChiSquare, ref.Get(r, "wald"), 1e-6, what + " Wald");
                // The fit with the ML scale converges to about 1e-10 in its estimates (a further
                // step gains less than rounding), which moves its p-values by up to 2e-9.
                EXPECT_NEAR(s.sig, ref.Get(r, "p"), fit == 2 ? 5e-9 : 1e-10) << what << " p";
            } else if (!std::isnan(ref.Get(r, "est"))) {
                ExpectClose(s.estimate, ref.Get(r, "est"), 1e-6, what + " scale or k");
            } else {
                // A NaN estimate for the scale or k skips the row entirely, so here NaN does not
                // assert a missing value as it does in ExpectClose.
                continue;
            }
            // Reached by estimable regression parameters and by a scale or k that has a reference
            // estimate, so both kinds share the error and limit checks.
            ExpectClose(s.stdError, ref.Get(r, "se"), 1e-6, what + " standard error");
            ExpectClose(s.confLower, ref.Get(r, "lower"), 1e-6, what + " lower");
            ExpectClose(s.confUpper, ref.Get(r, "upper"), 1e-6, what + " upper");
        }
    }
}

TEST(GZLAlgorithmEndToEndTest, GoodnessOfFitMatchesR) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_fit_r.txt");
    // Rows are addressed by fit number below, without reading a fit column, so the table must hold
    // exactly one row per fit, in order 0 to 4.
    ASSERT_EQ(ref.rows.size(), 5u);
    for (std::size_t fit = 0; fit < 5; ++fit) {
        SCOPED_TRACE("fit " + std::to_string(fit));
        Build b(static_cast<int>(fit));
        ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
        const GZLGoodnessOfFit& g = b.Inference()->GetGoodnessOfFit();
        ExpectClose(g.GetDevianceValue(), ref.Get(fit, "deviance"), 1e-7, "deviance");
        ExpectClose(g.GetPearsonValue(), ref.Get(fit, "pearson"), 1e-7, "Pearson");
        ExpectClose(g.GetLogLikelihood(), ref.Get(fit, "loglik"), 1e-7, "log-likelihood");
        EXPECT_EQ(g.GetDValue(), ref.Get(fit, "fD"));
        ExpectClose(g.GetDF(), ref.Get(fit, "df"), 1e-12, "df");
        ExpectClose(g.GetScaledDevianceValue(), ref.Get(fit, "scaledDeviance"), 1e-7, "scaled deviance");
        ExpectClose(g.GetScaledPearsonValue(), ref.Get(fit, "scaledPearson"), 1e-7, "scaled Pearson");
        ExpectClose(g.GetDevianceDividedByDF(), ref.Get(fit, "devianceDF"), 1e-7, "deviance / df");
        ExpectClose(g.GetPearsonDividedByDF(), ref.Get(fit, "pearsonDF"), 1e-7, "Pearson / df");
        ExpectClose(g.GetAICValue(), ref.Get(fit, "aic"), 1e-7, "AIC");
        ExpectClose(g.GetAICCValue(), ref.Get(fit, "aicc"), 1e-7, "AICC");
        ExpectClose(g.GetBICValue(), ref.Get(fit, "bic"), 1e-7, "BIC");
        ExpectClose(g.GetCAICValue(), ref.Get(fit, "caic"), 1e-7, "CAIC");
    }
}

// Type I (normal fit), Type III (Poisson and normal fits) and the corrected model (every fit).
TEST(GZLAlgorithmEndToEndTest, WaldEffectTestsMatchR) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_tests_r.txt");
    ASSERT_FALSE(ref.rows.empty());
    for (int fit = 0; fit < 5; ++fit) {
        SCOPED_TRACE("fit " + std::to_string(fit));
        Build b(fit);
        ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
        const GZLInference* inf = b.Inference();
        for (std::size_t r = 0; r < ref.rows.size(); ++r) {
            if (static_cast<int>(ref.Get(r, "fit")) != fit)
                continue;
            const int type = static_cast<int>(ref.Get(r, "type"));
            const int effect = static_cast<int>(ref.Get(r, "effect"));
            // Types 1 and 3 choose their own table; any other type number falls through to the
            // corrected model.
            const AkModelTestStats* stats = type == 1   ? inf->GetTypeITestStats()
                                            : type == 3 ? inf->GetTypeIIITestStats()
                                                        : inf->GetCorrectedModelTest();
            const std::string what = "type " + std::to_string(type) + " effect " + std::to_string(effect);
            // Fails when the reference lists a test that the fit did not produce, before the
            // pointer is used.
            ASSERT_NE(stats, nullptr) << what;
            // A negative effect number in the table names no single effect and reads test 0
            // instead.
            const int i = effect < 0 ? 0 : effect;
            ASSERT_LT(i, stats->GetNTests()) << what;
            ExpectClose(stats->GetTestStats(i)->GetWald(), ref.Get(r, "chisq"), 1e-8, what + " chi-square");
            EXPECT_EQ(stats->GetTestStats(i)->GetDF(), ref.Get(r, "df")) << what;
            // This tolerance is absolute, so p-values far below 1e-10 count as equal to zero. The
            // chi-square check above is what tells such strong effects apart.
            EXPECT_NEAR(stats->GetTestStats(i)->GetSig(), ref.Get(r, "p"), 1e-10) << what;
        }
    }
}

// The robust covariance of the Poisson fit equals statsmodels' HC0 with frequency weights.
TEST(GZLAlgorithmEndToEndTest, RobustCovarianceMatchesStatsmodels) {
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_robust_statsmodels.txt");
    ASSERT_FALSE(ref.rows.empty());
    Build b(0, true);
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    const ReVero_820::AkSymMatrix* cov = b.Inference()->GetPEMatrix();
    ASSERT_NE(cov, nullptr);
    // The largest absolute covariance sets one tolerance for the whole matrix, so it needs a full
    // pass before any comparison. If it were 0.04, every element would be allowed 4e-8, and
    // elements near zero are not held to their own tiny size.
    double largest = 0.0;
    for (std::size_t r = 0; r < ref.rows.size(); ++r)
        largest = std::max(largest, std::fabs(ref.Get(r, "cov")));
    for (std::size_t r = 0; r < ref.rows.size(); ++r) {
        const int i = static_cast<int>(ref.Get(r, "i"));
        const int j = static_cast<int>(ref.Get(r, "j"));
        EXPECT_NEAR(cov->GetElem(i, j), ref.Get(r, "cov"), 1e-6 * largest) << i << "," << j;
    }
}

// Multinomial builds (columns a x ord nom ord023 nom013): 0 ordinal ord, 1 nominal nom with the
// reference 2, against MASS::polr and nnet::multinom refined to full precision; the standard
// errors of the expected information (the settings' Fisher scoring).
TEST(GZLAlgorithmEndToEndTest, MultinomialFitsMatchR) {
    const GZLGoldenTable fix = ReadGoldenTable("gzlalg_multinomial_fixture_r.txt");
    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_multinomial_r.txt");
    ASSERT_FALSE(ref.rows.empty());
    // fit selects the reference rows and ordinal selects the model to build, so the two must agree
    // with the table's numbering.
    struct Case {
        int fit;
        bool ordinal;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE("fit " + std::to_string(c.fit));
        GZLSettings s;
        gzle2e::AddMultinomialModel(s, c.ordinal);
        s.SetInterceptUse(true);
        // The convergence criterion is far tighter than the 1e-6 comparisons below, to keep
        // leftover iteration error from deciding the result.
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-12));
        ASSERT_TRUE(s.IsValid());
        // Each case gets a fresh source, because a build leaves the source at the end of its last
        // pass.
        aktest::VectorRecordSource src(fix.rows);
        std::unique_ptr<IGZLAlgorithm> alg(GZLFactory().CreateAlgorithm(s, false));
        ASSERT_NE(alg, nullptr);
        const AkStatus st = alg->BuildModel(src);
        ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
        // The downcast has no runtime check, so it relies on the factory creating a GZLAlgorithm
        // for these settings.
        const std::vector<AkRegrParameterStats>& stats =
            static_cast<const GZLAlgorithm*>(alg.get())->GetInference()->GetParamStats();
        int checked = 0;
        for (std::size_t r = 0; r < ref.rows.size(); ++r) {
            if (static_cast<int>(ref.Get(r, "fit")) != c.fit)
                continue;
            const std::size_t i = static_cast<std::size_t>(ref.Get(r, "param"));
            ASSERT_LT(i, stats.size());
            const std::string what = "parameter " + std::to_string(i);
            // The se column serves only to mark redundant parameters by NaN. The numbers compared
            // below come from se_expected.
            if (std::isnan(ref.Get(r, "se"))) {
                EXPECT_TRUE(stats[i].redundant) << what;
                continue;
            }
            ExpectClose(stats[i].estimate, ref.Get(r, "est"), 1e-6, what + " estimate");
            ExpectClose(stats[i].stdError, ref.Get(r, "se_expected"), 1e-6, what + " standard error");
            ++checked;
        }
        // Guards against passing with nothing compared: if the fit filter matched no rows, the
        // loop would end without a failure. At least five estimable parameters must have been
        // checked.
        EXPECT_GT(checked, 4);
    }
}

}  // namespace gzl_algorithm_end_to_end_test
