// The reader of the penalized quasi-likelihood reference fits and their data files: both models,
// their names and layouts, the full indicator fixed effects against R's coding, and the data
// rows against counts known for the data sets.

#include "GlmmPqlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace glmm_pql_fixture_test {

using glmmestimationtest::GlmmPqlData;
using glmmestimationtest::GlmmPqlFit;
using glmmestimationtest::GlmmPqlFitOf;
using glmmestimationtest::ReadGlmmPqlData;
using glmmestimationtest::ReadGlmmPqlFits;

TEST(GlmmPqlFixture, HoldsBothModels) {
    const std::vector<GlmmPqlFit> fits = ReadGlmmPqlFits();
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[0].model, "cbpp");
    EXPECT_EQ(fits[1].model, "poisson_ri");

    const GlmmPqlFit cbpp = fits[0];
    EXPECT_EQ(cbpp.fixefNames, (std::vector<std::string>{"(Intercept)", "period2", "period3", "period4"}));
    EXPECT_EQ(cbpp.betaNames, (std::vector<std::string>{"(Intercept)", "period1", "period2", "period3", "period4"}));
    EXPECT_EQ(cbpp.records, 56);
    // The classification table of cbpp's 842 animals, 99 of them cases, rows observed.
    ASSERT_EQ(cbpp.classification.size(), 4u);
    EXPECT_EQ(cbpp.classification[0] + cbpp.classification[1], 842.0 - 99.0);
    EXPECT_EQ(cbpp.classification[2] + cbpp.classification[3], 99.0);
    EXPECT_EQ(cbpp.accuracy, (cbpp.classification[0] + cbpp.classification[3]) / 842.0);
    EXPECT_GT(cbpp.halfDistance, 1e-3);
    const GlmmPqlFit poisson = fits[1];
    EXPECT_EQ(poisson.fixefNames, (std::vector<std::string>{"(Intercept)", "x", "gB"}));
    EXPECT_EQ(poisson.betaNames, (std::vector<std::string>{"(Intercept)", "x", "gA", "gB"}));
    EXPECT_EQ(poisson.records, 120);

    for (const GlmmPqlFit& f : fits) {
        ASSERT_EQ(f.glmmPqlFixef.size(), f.fixef.size()) << f.model;
        EXPECT_EQ(f.beta.back(), 0.0) << f.model;
        EXPECT_GT(f.sigma2, 0.1) << f.model;
        EXPECT_TRUE(std::isfinite(f.objective)) << f.model;
        EXPECT_GE(f.iterations, 1) << f.model;
        EXPECT_LT(f.iterations, 100) << f.model;
        // glmmPQL's looser stop lies within the comparison tolerance of the fits, 1e-4 relative.
        for (std::size_t i = 0; i < f.fixef.size(); ++i)
            EXPECT_NEAR(f.glmmPqlFixef[i], f.fixef[i], 1e-4 * std::fabs(f.fixef[i])) << f.model << " " << i;
        EXPECT_NEAR(f.glmmPqlSigma2, f.sigma2, 1e-4 * f.sigma2) << f.model;
    }
}

// The last level as reference: the intercept gains the last level's effect under R's coding,
// and every other level loses it. R's two codings were fitted separately to a relative change of
// eta of 1e-10, so they agree to about 1e-9.
TEST(GlmmPqlFixture, FullIndicatorBetaIsRsFitWithTheLastLevelAsReference) {
    const GlmmPqlFit cbpp = GlmmPqlFitOf("cbpp");
    ASSERT_EQ(cbpp.fixef.size(), 4u);
    ASSERT_EQ(cbpp.beta.size(), 5u);
    const double last = cbpp.fixef[3];
    const std::vector<double> expected = {cbpp.fixef[0] + last, -last, cbpp.fixef[1] - last, cbpp.fixef[2] - last, 0.0};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(cbpp.beta[i], expected[i], 1e-8) << i;

    const GlmmPqlFit poisson = GlmmPqlFitOf("poisson_ri");
    ASSERT_EQ(poisson.fixef.size(), 3u);
    ASSERT_EQ(poisson.beta.size(), 4u);
    const std::vector<double> expectedPoisson = {poisson.fixef[0] + poisson.fixef[2], poisson.fixef[1],
                                                 -poisson.fixef[2], 0.0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(poisson.beta[i], expectedPoisson[i], 1e-8) << i;
}

// cbpp: 15 herds, 4 periods, 99 cases out of 842 animals (lme4's data set); the Poisson
// fixture: 15 groups of 8, g balanced. Records come grouped by the subject.
TEST(GlmmPqlFixture, DataRowsForARecordSource) {
    const GlmmPqlData cbpp = ReadGlmmPqlData("cbpp");
    EXPECT_EQ(cbpp.columns, (std::vector<std::string>{"herd", "period", "incidence", "size"}));
    ASSERT_EQ(cbpp.rows.size(), 56u);
    double incidence = 0, size = 0;
    for (std::size_t i = 0; i < cbpp.rows.size(); ++i) {
        const std::vector<double>& r = cbpp.rows[i];
        EXPECT_TRUE(r[0] >= 0 && r[0] <= 14 && r[1] >= 0 && r[1] <= 3 && r[2] <= r[3]) << i;
        if (i > 0) {
            EXPECT_GE(r[0], cbpp.rows[i - 1][0]) << i;
        }
        incidence += r[2];
        size += r[3];
    }
    EXPECT_EQ(cbpp.rows.back()[0], 14.0);
    EXPECT_EQ(incidence, 99.0);
    EXPECT_EQ(size, 842.0);

    const GlmmPqlData poisson = ReadGlmmPqlData("poisson_ri");
    EXPECT_EQ(poisson.columns, (std::vector<std::string>{"group", "x", "g", "y"}));
    ASSERT_EQ(poisson.rows.size(), 120u);
    const int cGroup = poisson.Column("group"), cG = poisson.Column("g");
    double nB = 0;
    for (std::size_t i = 0; i < poisson.rows.size(); ++i) {
        EXPECT_EQ(poisson.rows[i][cGroup], static_cast<double>(i / 8)) << i;
        nB += poisson.rows[i][cG];
    }
    EXPECT_EQ(nB, 60.0);

    aktest::VectorRecordSource source = cbpp.Source();
    ASSERT_EQ(source.NewPass(), 0);
    int n = 0;
    while (source.HasMore()) {
        const AkCommon_820::Record* r = source.Next();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Size(), 4);
        ++n;
    }
    EXPECT_EQ(n, 56);
}

}  // namespace glmm_pql_fixture_test
