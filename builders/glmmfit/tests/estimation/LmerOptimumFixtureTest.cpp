// The reader of the reference optima: sizes, names and order of the entries, and two checks
// against numbers from elsewhere (the earlier reference fits and a hand computation of the
// fit without random effects from the weighted data file).

#include "LmerOptimumFixture.h"

#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace lmer_optimum_fixture_test {

using glmmestimationtest::LmerOptimum;
using glmmestimationtest::LmerOptimumOf;
using glmmestimationtest::ReadLmerOptima;

TEST(LmerOptimumFixture, HoldsEveryModelAndCriterion) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"sleepstudy", "REML"}, {"sleepstudy", "ML"}, {"Dyestuff", "REML"}, {"Orthodont", "REML"},
        {"sleepstudy_weighted", "REML"}, {"sleepstudy_q0", "PL"}};
    const std::vector<LmerOptimum> optima = ReadLmerOptima();
    ASSERT_EQ(optima.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(optima[k].model, expected[k].first);
        EXPECT_EQ(optima[k].criterion, expected[k].second);
        ASSERT_FALSE(optima[k].thetaNames.empty()) << optima[k].model;
        EXPECT_EQ(optima[k].thetaNames.back(), "sigma2") << optima[k].model;
    }
}

TEST(LmerOptimumFixture, ReadsSleepstudyRemlEntries) {
    const LmerOptimum o = LmerOptimumOf("sleepstudy", "REML");
    EXPECT_EQ(o.thetaNames, (std::vector<std::string>{"G(0,0)", "G(1,0)", "G(1,1)", "sigma2"}));
    ASSERT_EQ(o.thetas.size(), 4u);
    // The optimum as published for this model, 10 decimals; the tight refit sits about 1.5e-9
    // below it.
    EXPECT_NEAR(o.objective, 1743.6282719600, 1e-9 * 1743.6282719600);
    EXPECT_EQ(o.fixefNames, (std::vector<std::string>{"(Intercept)", "Days"}));
    EXPECT_EQ(o.fixefColumns, (std::vector<int>{0, 1}));
    ASSERT_EQ(o.NFixef(), 2);
    ASSERT_EQ(o.vcov.size(), 4u);
    EXPECT_EQ(o.Vcov(0, 1), o.Vcov(1, 0));
    EXPECT_GT(o.Vcov(0, 0), 0.0);
    EXPECT_GT(o.Vcov(1, 1), 0.0);
    const LmerOptimum ml = LmerOptimumOf("sleepstudy", "ML");
    EXPECT_NEAR(ml.objective, 1751.9393444890, 1e-9 * 1751.9393444890);
}

// lmer_fits_r.csv holds an independent REML fit of sleepstudy as lme4's relative Cholesky
// factor (theta packed by column: l00, l10, l11) and sigma; G = sigma^2 L L' read row by row
// must give the same thetas. The earlier fit stopped at a looser tolerance on a flat optimum
// (its G(0,0) is 1.7e-5 off), so they agree to 1e-4: enough to tell the packing order, where
// G(1,0) and G(1,1) differ by a factor of almost 4.
TEST(LmerOptimumFixture, SleepstudyThetasAreLambdaLambdaTransposedRowByRow) {
    const quotedcsv::CsvTable t =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/lmer_fits_r.csv");
    std::vector<double> lambda;
    double sigma = 0.0;
    for (const quotedcsv::CsvRow& r : t.rows) {
        if (r[t.Column("set")].text != "sleepstudy") continue;
        const std::string& quantity = r[t.Column("quantity")].text;
        const double value = quotedcsv::ParseNumber(r[t.Column("value")].text);
        if (quantity == "theta") lambda.push_back(value);
        if (quantity == "sigma") sigma = value;
    }
    ASSERT_EQ(lambda.size(), 3u);
    const double s2 = sigma * sigma;
    const double expected[] = {s2 * lambda[0] * lambda[0], s2 * lambda[1] * lambda[0],
                               s2 * (lambda[1] * lambda[1] + lambda[2] * lambda[2]), s2};
    const LmerOptimum o = LmerOptimumOf("sleepstudy", "REML");
    ASSERT_EQ(o.thetas.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(o.thetas[k], expected[k], 1e-4 * std::fabs(expected[k])) << k;
}

TEST(LmerOptimumFixture, OrthodontAliasedColumnsAreZeroInDesignOrder) {
    const LmerOptimum o = LmerOptimumOf("Orthodont", "REML");
    EXPECT_EQ(o.fixefColumns, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(o.fixefNames.back(), "age:SexFemale");
    const int p = 6;
    const std::vector<double> beta = o.BetaInDesignOrder(p);
    const std::vector<double> vcov = o.VcovInDesignOrder(p);
    EXPECT_EQ(beta[4], o.fixef[3]);
    EXPECT_EQ(vcov[2 * p + 4], o.Vcov(2, 3));
    for (int aliased : {3, 5}) {
        EXPECT_EQ(beta[aliased], 0.0);
        for (int j = 0; j < p; ++j) {
            EXPECT_EQ(vcov[aliased * p + j], 0.0);
            EXPECT_EQ(vcov[j * p + aliased], 0.0);
        }
    }
}

// Without random effects the pseudo-likelihood is that of weighted least squares with residual
// variance r / w_i and frequency weights f_i: recomputed here from the data file, the normal
// equations give the stored fixed effects and the log-densities the stored objective.
TEST(LmerOptimumFixture, NoRandomBlockMatchesTheWeightedDataFile) {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/sleepstudy_weighted.csv");
    ASSERT_EQ(t.rows.size(), 180u);
    const int cY = t.Column("Reaction"), cX = t.Column("Days"), cW = t.Column("w"), cF = t.Column("f");
    const LmerOptimum o = LmerOptimumOf("sleepstudy_q0", "PL");
    ASSERT_EQ(o.thetas.size(), 1u);
    ASSERT_EQ(o.NFixef(), 2);
    const double r = o.thetas[0];

    double s0 = 0, s1 = 0, s11 = 0, t0 = 0, t1 = 0;
    for (const quotedcsv::CsvRow& row : t.rows) {
        const double y = quotedcsv::ParseNumber(row[cY].text), x = quotedcsv::ParseNumber(row[cX].text);
        const double fw = quotedcsv::ParseNumber(row[cF].text) * quotedcsv::ParseNumber(row[cW].text);
        s0 += fw;
        s1 += fw * x;
        s11 += fw * x * x;
        t0 += fw * y;
        t1 += fw * x * y;
    }
    const double det = s0 * s11 - s1 * s1;
    EXPECT_NEAR(o.fixef[0], (s11 * t0 - s1 * t1) / det, 1e-10 * std::fabs(o.fixef[0]));
    EXPECT_NEAR(o.fixef[1], (s0 * t1 - s1 * t0) / det, 1e-10 * std::fabs(o.fixef[1]));
    EXPECT_NEAR(o.Vcov(1, 1), r * s0 / det, 1e-10 * o.Vcov(1, 1));

    const double ln2Pi = std::log(2.0 * std::acos(-1.0));
    double objective = 0.0;
    for (const quotedcsv::CsvRow& row : t.rows) {
        const double y = quotedcsv::ParseNumber(row[cY].text), x = quotedcsv::ParseNumber(row[cX].text);
        const double w = quotedcsv::ParseNumber(row[cW].text), f = quotedcsv::ParseNumber(row[cF].text);
        const double e = y - o.fixef[0] - o.fixef[1] * x;
        objective += f * (ln2Pi + std::log(r / w) + w * e * e / r);
    }
    EXPECT_NEAR(o.objective, objective, 1e-12 * objective);
}

}  // namespace lmer_optimum_fixture_test
