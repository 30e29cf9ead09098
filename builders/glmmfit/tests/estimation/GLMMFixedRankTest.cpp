// The rank of the fixed part comes from the fixed-effect design itself: a column that is a
// linear combination of earlier ones is redundant whatever the random-effect blocks make of
// X'V^-1X. 1,642 rows of mlmRev's egsingle (tests/data/egsingle14.csv, GPL >= 2; the build
// settings of math ~ year * size + female + (year | childid) unstructured + (1 | schoolid), REML,
// in tests/data/egsingle14_reml.xml), read as a host reads them and fitted through the component,
// against lmer's fit with contr.SAS (tests/data/egsingle14_lmer_r.csv,
// tools/refgen/glmmfit_egsingle_lmer.R). With the intercept, female = 1 is the complement of
// female = 0; with these variance components its pivot in the swept X'V^-1X stays above the
// default tolerance (one of 1e-8 finds it), so that a rank found there took it as estimable.

#include "DocumentFitFixture.h"
#include "QuotedCsv.h"

#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMInference.h"
#include "glmmfit/estimation/GLMMModelBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace glmm_fixed_rank_test {

using AkGLMM_800::GLMMSettings;

const std::string kData = std::string(AK_SOURCE_TESTS_DIR) + "/data/";

std::map<std::string, double> LmerFigures() {
    std::map<std::string, double> out;
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(kData + "egsingle14_lmer_r.csv");
    const int name = t.Column("quantity");
    const int value = t.Column("value");
    for (const auto& row : t.rows)
        out[row[static_cast<std::size_t>(name)].text] = quotedcsv::ParseNumber(row[static_cast<std::size_t>(value)].text);
    return out;
}

using Fit = glmmdocumentfit::DocumentFit;

// The document's settings over the CSV's rows, through the factory; adjust changes the generated
// record before the build.
void BuildEgsingle(Fit& fit, void (*adjust)(GLMMSettings&)) {
    glmmdocumentfit::BuildFromDocument(fit, kData + "egsingle14_reml.xml", kData + "egsingle14.csv", 1642, adjust);
}

void NearRelative(double ours, double reference, double tolerance, const char* what) {
    EXPECT_NEAR(ours, reference, tolerance * std::fabs(reference)) << what;
}

struct StartCase {
    const char* name;
    void (*adjust)(GLMMSettings&);
};

// lmer's thetas as the given start: the fit then never makes the residual-sum pass.
void StartAtLmer(GLMMSettings& s) {
    const std::map<std::string, double> r = LmerFigures();
    s.SetInitialValuesType(GLMMConst_800::INIT_USER);
    s.SetInitParams({r.at("var_child_intercept"), r.at("cov_child"), r.at("var_child_year"), r.at("var_school"),
                     r.at("sigma2")});
}

// Intercept, year, size, year * size, female = 0, female = 1: the last redundant, as in lmer,
// the estimates, their standard errors, the variance components and the REML criterion lmer's.
TEST(GLMMFixedRank, AComplementCategoryIsRedundantWhateverTheRandomBlocks) {
    const std::map<std::string, double> r = LmerFigures();
    for (const StartCase& c : {StartCase{"residual-sum start", nullptr}, StartCase{"lmer's thetas given", StartAtLmer}}) {
        SCOPED_TRACE(c.name);
        Fit fit;
        BuildEgsingle(fit, c.adjust);
        ASSERT_NE(fit.algorithm, nullptr);
        ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
        const AkGLMM_800::GLMMModelBuilder* builder = fit.algorithm->GetModelBuilder();
        ASSERT_NE(builder, nullptr);
        const ReVero_820::AkBitSet& kept = builder->GetBetaRedundancy();
        ASSERT_EQ(kept.Size(), 6);
        EXPECT_EQ(kept.InSet(), 5);
        EXPECT_FALSE(kept.IsIn(5));
        NearRelative(builder->GetAccumStats()->GetObjective(), r.at("REMLcrit"), 1e-10, "REML criterion");

        const std::vector<ReVero_820::AkRegrParameterStats>& table = builder->GetInference()->GetBetaParamStats();
        ASSERT_EQ(table.size(), 6u);
        const char* names[] = {"intercept", "year", "size", "year_size", "female0"};
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(names[k]);
            EXPECT_FALSE(table[static_cast<std::size_t>(k)].redundant);
            NearRelative(table[static_cast<std::size_t>(k)].estimate, r.at(std::string("b_") + names[k]), 1e-5,
                         "estimate");
            NearRelative(table[static_cast<std::size_t>(k)].stdError, r.at(std::string("se_") + names[k]), 1e-5,
                         "standard error");
        }
        EXPECT_TRUE(table[5].redundant);
        EXPECT_EQ(table[5].estimate, 0.0);

        const std::vector<double>& theta = builder->GetTheta();
        ASSERT_EQ(theta.size(), 5u);
        const char* thetas[] = {"var_child_intercept", "cov_child", "var_child_year", "var_school", "sigma2"};
        for (std::size_t k = 0; k < 5; ++k) NearRelative(theta[k], r.at(thetas[k]), 1e-5, thetas[k]);
    }
}

} // namespace glmm_fixed_rank_test
