/*
 * Checks the variance, deviance and Pearson terms of the distribution families against reference
 * tables and values worked out by hand. In the table tests the variance computed for a record's
 * mean is passed on to the Pearson term, so the two are tested as a chain. Deviance and Pearson
 * objects keep a running total that Compute adds to and returns, so Initialize has to come before
 * a term that is to stand alone. Rejected input gives the missing code and leaves the total as it
 * was.
 */
#include "genlinfit/IGZLDevianceFunc.h"
#include "genlinfit/IGZLPearsonFunc.h"
#include "genlinfit/IGZLVarianceFunc.h"

#include "DisplayCapture.h"
#include "GZLGoldenTable.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace gzl_family_func_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;

const double kMiss = AkMV::Missing();

// Each unit term is a few logarithms and products of the record's values: 1e-12 relative holds
// the rounding of both sides. A unit deviance that cancels to about 0 (y close to mu) is compared
// relative to the size of the terms that cancel (2 f w (|y| + |mu|) n).
void ExpectClose(double got, double want, double scale, const char* what, std::size_t row) {
    ASSERT_FALSE(AkMV::IsMissing(got)) << what << " row " << row;
    // The bound is relative to the larger of |want| and scale; if both are 0 the match must be
    // exact. For y = 3, mu = 3.0001 and f = w = n = 1 the scale is 12.0002, which allows about
    // 1.2e-11. A NaN result fails too, since no comparison with NaN holds.
    EXPECT_LE(std::fabs(got - want), 1e-12 * std::max(std::fabs(want), scale)) << what << " row " << row
                                                                               << " got " << got << " want " << want;
}

// One record's term: a fresh total, one Compute.
double DevianceTerm(IGZLDevianceFunc& d, double mu, double y, double f, double w, double n) {
    // Without the reset, a second record on the same object would return the sum of both terms.
    d.Initialize();
    return d.Compute(mu, y, f, w, n, kMiss);
}

// Compares the rows of a golden table with the three functions for their family code; tweedie
// selects the parameter column p instead of k and a fixed n of 1.
void CheckTable(const GZLGoldenTable& t, bool tweedie) {
    ASSERT_FALSE(t.rows.empty());
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const auto code = static_cast<AkConst::DistType>(static_cast<int>(t.Get(i, "family")));
        // A row whose reference variance is NaN is left out as a whole, its deviance and Pearson
        // values included.
        if (std::isnan(t.Get(i, "var")))
            continue;
        const double param = tweedie ? t.Get(i, "p") : t.Get(i, "k");
        const double y = t.Get(i, "y"), mu = t.Get(i, "mu"), f = t.Get(i, "f"), w = t.Get(i, "w");
        const double n = tweedie ? 1.0 : t.Get(i, "n");
        std::unique_ptr<IGZLVarianceFunc> var(CreateVarianceFunction(code, param));
        std::unique_ptr<IGZLDevianceFunc> dev(CreateDevianceFunction(code, param));
        std::unique_ptr<IGZLPearsonFunc> pear(CreatePearsonFunction(code));
        const double v = var->Compute(mu);
        ExpectClose(v, t.Get(i, "var"), 0.0, "variance", i);
        const double scale = 2.0 * f * w * n * (std::fabs(y) + std::fabs(mu));
        ExpectClose(DevianceTerm(*dev, mu, y, f, w, n), t.Get(i, "dev"), scale, "deviance", i);
        pear->Initialize();
        ExpectClose(pear->Compute(mu, y, v, f, w, n), t.Get(i, "pear"), 0.0, "pearson", i);
    }
}

TEST(GZLFamilyFuncTest, TermsEqualRFamilies) { CheckTable(ReadGoldenTable("families_r.csv"), false); }

TEST(GZLFamilyFuncTest, TweedieTermsEqualStatsmodels) { CheckTable(ReadGoldenTable("tweedie_statsmodels.csv"), true); }

TEST(GZLFamilyFuncTest, FactoriesCoverTheirCodes) {
    for (int code = 0; code <= 9; ++code) {
        const auto c = static_cast<AkConst::DistType>(code);
        std::unique_ptr<IGZLVarianceFunc> v(CreateVarianceFunction(c, 1.5));
        std::unique_ptr<IGZLDevianceFunc> d(CreateDevianceFunction(c, 1.5));
        std::unique_ptr<IGZLPearsonFunc> p(CreatePearsonFunction(c));
        // Codes 6 and 8 are the multinomial families, which get no variance function; code 9 gets
        // a Pearson function only.
        EXPECT_EQ(v != nullptr, code <= 7 && code != 6) << code;
        EXPECT_EQ(d != nullptr, code <= 8) << code;
        ASSERT_NE(p, nullptr);
    }
    std::unique_ptr<IGZLPearsonFunc> ig(CreatePearsonFunction(AkConst::DIST_INVERSE_GAUSSIAN));
    EXPECT_NE(dynamic_cast<GZLPearson*>(ig.get()), nullptr);
    // The binomial has a Pearson class of its own: its term is multiplied by n, which the general
    // class ignores.
    std::unique_ptr<IGZLPearsonFunc> bin(CreatePearsonFunction(AkConst::DIST_BINOMIAL));
    EXPECT_NE(dynamic_cast<GZLPearsonBinomial*>(bin.get()), nullptr);
}

TEST(GZLFamilyFuncTest, VarianceGuards) {
    const double nan = std::nan("");
    GZLVarianceGamma gamma;
    // The gamma variance is mu squared, so the guard on V <= 0 catches mu = 0 but lets mu = -2
    // through with 4.
    EXPECT_TRUE(AkMV::IsMissing(gamma.Compute(0.0)));
    EXPECT_EQ(gamma.Compute(-2.0), 4.0);
    GZLVarianceBinomial bin;
    EXPECT_TRUE(AkMV::IsMissing(bin.Compute(1.0)));
    EXPECT_TRUE(AkMV::IsMissing(bin.Compute(1.5)));
    // "Missing when V <= 0" lets a NaN through.
    EXPECT_TRUE(std::isnan(bin.Compute(nan)));
    GZLVariancePoisson poisson;
    EXPECT_TRUE(AkMV::IsMissing(poisson.Compute(0.0)));
    GZLVarianceInvGaussian ig;
    EXPECT_TRUE(AkMV::IsMissing(ig.Compute(-1.0)));
    // The Tweedie variance takes any power AkPower forms, also outside (1, 2).
    GZLVarianceTweedie tw(3.0);
    EXPECT_DOUBLE_EQ(tw.Compute(2.0), 8.0);
    EXPECT_DOUBLE_EQ(tw.Get1stDerivativeValue(2.0), 12.0);
    EXPECT_TRUE(AkMV::IsMissing(GZLVarianceTweedie(1.5).Compute(-1.0)));
    tw.SetParam(1.5);
    // SetParam leaves the Tweedie power alone: 2^1.5 would be about 2.83, and the value is still
    // 2^3.
    EXPECT_DOUBLE_EQ(tw.Compute(2.0), 8.0);
    GZLVarianceNegBinomial nb(0.5);
    // V = mu + k mu^2: 2 + 0.5 x 4 = 4, then 2 + 1 x 4 = 6 after SetParam, which does change k
    // here. The derivative 1 + 2 k mu is then 5.
    EXPECT_DOUBLE_EQ(nb.Compute(2.0), 4.0);
    nb.SetParam(1.0);
    EXPECT_DOUBLE_EQ(nb.Compute(2.0), 6.0);
    EXPECT_DOUBLE_EQ(nb.Get1stDerivativeValue(2.0), 5.0);
}

TEST(GZLFamilyFuncTest, DevianceEdgeCases) {
    const double nan = std::nan("");
    GZLDevianceBinomial bin;
    // This object is not reset between calls, so its total stays visible: y = 1 at mu = 0.5 adds 2
    // ln(1 / 0.5), about 1.386.
    EXPECT_DOUBLE_EQ(bin.Compute(0.5, 1.0, 1.0, 1.0, 1.0, kMiss), 2.0 * std::log(2.0));
    // A proportion outside [0, 1] adds nothing and answers the total; mu = 1 is missing.
    EXPECT_DOUBLE_EQ(bin.Compute(0.5, 1.5, 1.0, 1.0, 1.0, kMiss), 2.0 * std::log(2.0));
    EXPECT_DOUBLE_EQ(bin.Compute(0.5, -1.0, 1.0, 1.0, 1.0, kMiss), 2.0 * std::log(2.0));
    EXPECT_TRUE(AkMV::IsMissing(bin.Compute(1.0, 1.0, 1.0, 1.0, 1.0, kMiss)));
    EXPECT_TRUE(AkMV::IsMissing(bin.Compute(nan, 1.0, 1.0, 1.0, 1.0, kMiss)));
    EXPECT_TRUE(AkMV::IsMissing(bin.Compute(0.5, 1.0, 1.0, 1.0, kMiss, kMiss)));
    EXPECT_DOUBLE_EQ(bin.GetValue(), 2.0 * std::log(2.0));

    // A perfect fit is a good record with unit deviance 0 for the negative binomial as for the
    // Poisson.
    GZLDevianceNegBinomial nb(0.7);
    GZLDeviancePoisson poisson;
    for (double y : {0.5, 3.0, 17.25}) {
        EXPECT_EQ(DevianceTerm(nb, y, y, 2.0, 1.5, 1.0), 0.0) << y;
        EXPECT_EQ(DevianceTerm(poisson, y, y, 2.0, 1.5, 1.0), 0.0) << y;
    }
    // The helper takes mu before y: here mu = -1 is rejected, and in the Poisson lines below f =
    // 0, w = 0, mu = 0 and a NaN y in turn.
    EXPECT_TRUE(AkMV::IsMissing(DevianceTerm(nb, -1.0, 2.0, 1.0, 1.0, 1.0)));
    EXPECT_TRUE(AkMV::IsMissing(DevianceTerm(poisson, 2.0, 1.0, 0.0, 1.0, 1.0)));
    EXPECT_TRUE(AkMV::IsMissing(DevianceTerm(poisson, 2.0, 1.0, 1.0, 0.0, 1.0)));
    EXPECT_TRUE(AkMV::IsMissing(DevianceTerm(poisson, 0.0, 1.0, 1.0, 1.0, 1.0)));
    EXPECT_TRUE(AkMV::IsMissing(DevianceTerm(poisson, 2.0, nan, 1.0, 1.0, 1.0)));

    GZLDevianceInvGaussian ig;
    // (y - mu)^2 / (mu^2 y) = 9 / 2: mu enters squared, so a negative mean still gives a value
    // while 0 does not.
    EXPECT_DOUBLE_EQ(DevianceTerm(ig, -1.0, 2.0, 1.0, 1.0, 1.0), 4.5);
    EXPECT_TRUE(AkMV::IsMissing(DevianceTerm(ig, 0.0, 2.0, 1.0, 1.0, 1.0)));
    GZLDevianceGamma gamma;
    EXPECT_TRUE(AkMV::IsMissing(DevianceTerm(gamma, -1.0, 2.0, 1.0, 1.0, 1.0)));
    EXPECT_TRUE(AkMV::IsMissing(DevianceTerm(gamma, 1.0, 0.0, 1.0, 1.0, 1.0)));

    for (double p : {1.0, 2.0, 0.5, 2.5}) {
        GZLDevianceTweedie tw(p);
        // The term needs a power strictly between 1 and 2. SetParam(1.5) below does not replace
        // the power given at construction, so the answer stays missing.
        EXPECT_TRUE(AkMV::IsMissing(DevianceTerm(tw, 1.0, 2.0, 1.0, 1.0, 1.0))) << p;
        tw.SetParam(1.5);
        EXPECT_TRUE(AkMV::IsMissing(DevianceTerm(tw, 1.0, 2.0, 1.0, 1.0, 1.0))) << p;
    }
    // y = 0: 2 f w mu^(2-p) / (2-p).
    GZLDevianceTweedie tw(1.5);
    EXPECT_NEAR(DevianceTerm(tw, 4.0, 0.0, 1.0, 1.0, 1.0), 2.0 * 2.0 / 0.5, 1e-13);

    // Scalar forms of the multinomial members add nothing.
    GZLDevianceNominal nom;
    EXPECT_TRUE(AkMV::IsMissing(nom.Compute(0.5, 1.0, 1.0, 1.0, 1.0, kMiss)));
    EXPECT_TRUE(AkMV::IsMissing(poisson.ComputeForNominal({1.0}, {1.0}, 1.0)));
}

TEST(GZLFamilyFuncTest, MultinomialForms) {
    // Counts (2, 0, 3) of n = 5 under probabilities (0.5, 0.2, 0.3): the deviance is
    // 2 [2 ln(2/2.5) + 3 ln(3/1.5)] and the Pearson chi-square the sum of (c - n p)^2 / (n p).
    const std::vector<double> c{2.0, 0.0, 3.0}, p{0.5, 0.2, 0.3};
    // Expected counts are 2.5, 1 and 1.5. The empty second category adds nothing to the deviance
    // but (0 - 1)^2 / 1 = 1 to the Pearson sum, which comes to 2.6.
    const double dev = 2.0 * (2.0 * std::log(2.0 / 2.5) + 3.0 * std::log(3.0 / 1.5));
    const double pear = 0.25 / 2.5 + 1.0 / 1.0 + 2.25 / 1.5;
    for (int code : {6, 8}) {
        std::unique_ptr<IGZLDevianceFunc> d(CreateDevianceFunction(static_cast<AkConst::DistType>(code), 0.0));
        std::unique_ptr<IGZLPearsonFunc> q(CreatePearsonFunction(static_cast<AkConst::DistType>(code)));
        const bool nominal = code == 8;
        auto devf = [&](const std::vector<double>& cc, const std::vector<double>& pp) {
            return nominal ? d->ComputeForNominal(cc, pp, 5.0) : d->ComputeForOrdinal(cc, pp, 5.0);
        };
        auto pearf = [&](const std::vector<double>& cc, const std::vector<double>& pp) {
            return nominal ? q->ComputeForNominal(cc, pp, 5.0) : q->ComputeForOrdinal(cc, pp, 5.0);
        };
        EXPECT_NEAR(devf(c, p), dev, 1e-14);
        EXPECT_NEAR(pearf(c, p), pear, 1e-14);
        // Unequal lengths: missing, totals unchanged; a zero probability is skipped.
        EXPECT_TRUE(AkMV::IsMissing(devf({1.0, 1.0}, p)));
        EXPECT_TRUE(AkMV::IsMissing(pearf({1.0, 1.0}, p)));
        // The first category has probability 0 and is skipped; the second has count 4 against 5 x
        // 0.8 = 4 and adds 0, so both totals stay.
        EXPECT_NEAR(devf({1.0, 4.0}, {0.0, 0.8}), dev, 1e-14);
        EXPECT_NEAR(pearf({1.0, 4.0}, {0.0, 0.8}), pear, 1e-14);
        EXPECT_TRUE(AkMV::IsMissing(d->Compute(0.5, 1.0, 1.0, 1.0, 1.0, kMiss)));
        EXPECT_TRUE(AkMV::IsMissing(q->Compute(0.5, 1.0, 0.25, 1.0, 1.0, 1.0)));
    }
}

TEST(GZLFamilyFuncTest, PearsonNeedsPositiveVariance) {
    GZLPearson p;
    EXPECT_TRUE(AkMV::IsMissing(p.Compute(1.0, 2.0, 0.0, 1.0, 1.0, 1.0)));
    // The binomial variance can hand on a NaN, so the Pearson term has to catch it itself.
    EXPECT_TRUE(AkMV::IsMissing(p.Compute(1.0, 2.0, std::nan(""), 1.0, 1.0, 1.0)));
    // 1.5 x 2 x (3 - 1)^2 / 2 = 6, and n = 7 plays no part. The two missing answers before it left
    // the total at 0.
    EXPECT_DOUBLE_EQ(p.Compute(1.0, 3.0, 2.0, 1.5, 2.0, 7.0), 6.0);
    GZLPearsonBinomial b;
    EXPECT_DOUBLE_EQ(b.Compute(0.25, 1.0, 0.1875, 1.0, 1.0, 4.0), 4.0 * 0.5625 / 0.1875);
}

TEST(GZLFamilyFuncTest, DumpsNameTheClassAndItsValues) {
    GZLDevianceNegBinomial nb(0.5);
    nb.Compute(1.0, 2.0, 1.0, 1.0, 1.0, kMiss);
    const std::string dev = displaytest::Captured([&] { nb.Display(); });
    for (const char* label : {"GZLDevianceNegBinomial display start", "Deviance value",
                              "Parameter k of the negative binomial distribution", "GZLDevianceNegBinomial display end"})
        EXPECT_NE(dev.find(label), std::string::npos) << label;
    std::unique_ptr<IGZLPearsonFunc> pear(CreatePearsonFunction(AkConst::DIST_POISSON));
    const std::string p = displaytest::Captured([&] { pear->Display(); });
    EXPECT_NE(p.find("GZLPearson display start"), std::string::npos);
    EXPECT_NE(p.find("Pearson value is:"), std::string::npos);
    GZLDevianceGamma gamma;
    // The gamma deviance takes no parameter k, so that label from the negative binomial dump must
    // not appear.
    EXPECT_EQ(displaytest::Captured([&] { gamma.Display(); }).find("Parameter k"), std::string::npos);
}

}  // namespace gzl_family_func_test
