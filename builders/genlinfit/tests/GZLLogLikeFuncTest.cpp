#include "genlinfit/IGZLLogLikeFunc.h"

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace gzl_log_like_func_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

const double kMiss = AkMV::Missing();

// Kernel plus non-kernel part of one record at scale phi.
double FullLogLike(IGZLLogLikeFunc& ll, double phi, double y, double mu, double f, double w) {
    ll.Initialize(phi);
    const double k = ll.IncrKernel(y, mu, f, w, kMiss, kMiss);
    const double c = ll.IncrNonKernelPart(y, f, w, kMiss, kMiss);
    EXPECT_FALSE(AkMV::IsMissing(k));
    EXPECT_FALSE(AkMV::IsMissing(c));
    return k + c;
}

// The kernel of one record as a function of ln phi (the record's derivatives are checked
// against its central differences).
double KernelAt(IGZLLogLikeFunc& ll, double phi, double y, double mu, double f, double w) {
    ll.Initialize(phi);
    return ll.IncrKernel(y, mu, f, w, kMiss, kMiss);
}

// Central first and second differences in ln phi, extrapolated (Richardson) from steps h and
// h / 2 with h = 2e-3: truncation of order h^4 times the fifth (sixth) derivative, rounding about
// eps |kernel| / h (/ h^2); both stay well below the 1e-6 the comparison allows relative to
// max(1, |value|, |kernel|) even for the Tweedie series, whose higher derivatives in ln phi grow
// with powers of alpha - 1.
void ExpectDerivatives(IGZLLogLikeFunc& ll, double phi, double y, double mu, double f, double w, std::size_t row) {
    const double k0 = KernelAt(ll, phi, y, mu, f, w);
    auto first = [&](double h) {
        return (KernelAt(ll, phi * std::exp(h), y, mu, f, w) - KernelAt(ll, phi * std::exp(-h), y, mu, f, w)) / (2.0 * h);
    };
    auto second = [&](double h) {
        return (KernelAt(ll, phi * std::exp(h), y, mu, f, w) - 2.0 * k0 + KernelAt(ll, phi * std::exp(-h), y, mu, f, w)) /
               (h * h);
    };
    const double h = 2e-3;
    const double d1 = (4.0 * first(h / 2.0) - first(h)) / 3.0;
    const double d2 = (4.0 * second(h / 2.0) - second(h)) / 3.0;
    // The derivatives read what the record's own kernel evaluation stored.
    KernelAt(ll, phi, y, mu, f, w);
    const double g1 = ll.Get1stDerivativeValue(mu, y, f, w);
    const double g2 = ll.Get2ndDerivativeValue(mu, y, f, w);
    const double scale = std::max(1.0, std::fabs(k0));
    EXPECT_NEAR(g1, d1, 1e-6 * std::max(scale, std::fabs(d1))) << "row " << row;
    EXPECT_NEAR(g2, d2, 1e-6 * std::max(scale, std::fabs(d2))) << "row " << row;
}

// Kernel plus constant part equals f times the log density of R's dnorm, dgamma, dpois,
// dnbinom and dbinom (tolerance 1e-12 relative to the largest of the two parts and the
// density: the sum may cancel, each part is a handful of rounded operations).
TEST(GZLLogLikeFuncTest, FullLogLikelihoodEqualsRDensities) {
    const GZLGoldenTable t = ReadGoldenTable("families_r.csv");
    ASSERT_FALSE(t.rows.empty());
    int checked = 0;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const double logd = t.Get(i, "logd");
        if (std::isnan(logd))
            continue;
        const auto code = static_cast<AkConst::DistType>(static_cast<int>(t.Get(i, "family")));
        const double y = t.Get(i, "y"), mu = t.Get(i, "mu"), f = t.Get(i, "f"), w = t.Get(i, "w");
        const double n = t.Get(i, "n"), phi = t.Get(i, "phi"), k = t.Get(i, "k");
        std::unique_ptr<IGZLLogLikeFunc> ll(CreateLogLikeFunction(code, 10.0, k, AkConst::LINK_LOG));
        double kernel, constant;
        ll->Initialize(phi);
        if (code == AkConst::DIST_BINOMIAL) {
            // The kernel of r events in n trials is that of the proportion with scale weight n.
            kernel = ll->IncrKernel(y, mu, 1.0, n, kMiss, kMiss);
            constant = static_cast<GZLLogLikeBinomial&>(*ll).IncrNonKernelPartSingleDependent(n, std::round(y * n));
        } else {
            kernel = ll->IncrKernel(y, mu, f, w, kMiss, kMiss);
            constant = ll->IncrNonKernelPart(y, f, w, kMiss, kMiss);
        }
        ASSERT_FALSE(AkMV::IsMissing(kernel)) << i;
        ASSERT_FALSE(AkMV::IsMissing(constant)) << i;
        const double scale = std::max({std::fabs(kernel), std::fabs(constant), std::fabs(logd)});
        EXPECT_NEAR(kernel + constant, logd, 1e-12 * scale) << "row " << i;
        ++checked;
    }
    EXPECT_GT(checked, 900);
}

TEST(GZLLogLikeFuncTest, InverseGaussianEqualsStatsmodels) {
    const GZLGoldenTable t = ReadGoldenTable("tweedie_statsmodels.csv");
    GZLLogLikeInvGaussian ll(5.0);
    int checked = 0;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        if (t.Get(i, "family") != 3.0)
            continue;
        const double y = t.Get(i, "y"), mu = t.Get(i, "mu"), f = t.Get(i, "f"), w = t.Get(i, "w");
        const double phi = t.Get(i, "phi"), logd = t.Get(i, "logd");
        const double got = FullLogLike(ll, phi, y, mu, f, w);
        EXPECT_NEAR(got, logd, 1e-12 * std::max(1.0, std::fabs(logd)) * 4.0) << "row " << i;
        ExpectDerivatives(ll, phi, y, mu, f, w, i);
        ++checked;
    }
    EXPECT_EQ(checked, 60);
}

TEST(GZLLogLikeFuncTest, ScaleDerivativesEqualDifferences) {
    const GZLGoldenTable t = ReadGoldenTable("families_r.csv");
    GZLLogLikeNormal normal(1.0);
    GZLLogLikeGamma gamma;
    for (std::size_t i = 0; i < t.rows.size(); i += 7) {
        const int code = static_cast<int>(t.Get(i, "family"));
        const double y = t.Get(i, "y"), mu = t.Get(i, "mu"), f = t.Get(i, "f"), w = t.Get(i, "w");
        const double phi = t.Get(i, "phi");
        if (code == AkConst::DIST_NORMAL)
            ExpectDerivatives(normal, phi, y, mu, f, w, i);
        if (code == AkConst::DIST_GAMMA && mu > 1e-3)
            ExpectDerivatives(gamma, phi, y, mu, f, w, i);
    }
}

// d / d ln k at a fixed linear predictor: with the log link the mean stays; with the negative
// binomial link, eta = ln(k mu / (1 + k mu)), the mean moves with k.
TEST(GZLLogLikeFuncTest, NegativeBinomialDerivativesInLogK) {
    const GZLGoldenTable t = ReadGoldenTable("families_r.csv");
    int checked = 0;
    for (bool nbLink : {false, true}) {
        for (std::size_t i = 0; i < t.rows.size(); i += 3) {
            if (t.Get(i, "family") != 4.0)
                continue;
            const double y = t.Get(i, "y"), mu = t.Get(i, "mu"), f = t.Get(i, "f"), k = t.Get(i, "k");
            const double w = 1.5, phi = 0.75;
            std::unique_ptr<ReVero_820::IAkLinkFunc> link(
                ReVero_820::CreateLinkFunction(AkConst::LINK_NEGATIVE_BINOMIAL, k));
            const double eta = link->Compute(mu, nullptr);
            auto kernel = [&](double logK) {
                const double kk = std::exp(logK);
                double m = mu;
                if (nbLink) {
                    link->SetParam(kk);
                    m = link->GetInverseValue(eta, nullptr);
                }
                GZLLogLikeNegBinomial ll(1.0, kk, nbLink);
                ll.Initialize(phi);
                return ll.IncrKernel(y, m, f, w, kMiss, kMiss);
            };
            const double lk = std::log(k), h1 = 1e-4, h2 = 1e-3;
            const double k0 = kernel(lk);
            const double d1 = (kernel(lk + h1) - kernel(lk - h1)) / (2.0 * h1);
            const double d2 = (kernel(lk + h2) - 2.0 * k0 + kernel(lk - h2)) / (h2 * h2);
            GZLLogLikeNegBinomial ll(1.0, k, nbLink);
            ll.Initialize(phi);
            const double scale = std::max(1.0, std::fabs(k0));
            EXPECT_NEAR(ll.Get1stDerivativeValue(mu, y, f, w), d1, 1e-6 * scale) << i << " link " << nbLink;
            EXPECT_NEAR(ll.Get2ndDerivativeValue(mu, y, f, w), d2, 1e-6 * scale) << i << " link " << nbLink;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

// Records [x, y, w] of a Tweedie model with power p and scale weights in variable 2.
struct TweedieDesign {
    TweedieDesign(double p, const std::vector<std::vector<double>>& rows) : source(rows) {
        EXPECT_TRUE(settings.SetDependent(1));
        EXPECT_TRUE(settings.SetRegrWeightVar(2));
        settings.SetDistType(AkConst::DIST_TWEEDIE);
        EXPECT_TRUE(settings.SetDistParam(p));
        settings.SetLinkType(AkConst::LINK_LOG);
        settings.SetInterceptUse(true);
        design = std::make_unique<GZLDesignMatrix>(settings);
        EXPECT_FALSE(design->InputData(source).IsError());
        design->SetMultiPassData(source);
    }
    AkStatus Search(GZLLogLikeTweedie& ll) {
        EXPECT_TRUE(design->NewPass());
        return ll.SearchCommonLU(*design);
    }
    GZLSettings settings;
    aktest::VectorRecordSource source;
    std::unique_ptr<GZLDesignMatrix> design;
};

// The series over the index range found for all records of one power equals scipy's sum of
// Poisson-weighted gamma densities (1e-8 relative to max(1, |log density|): the series drops
// terms below e^-37 of its largest, 1e-16 relative each), and the ln phi derivatives equal
// differences of the kernel.
TEST(GZLLogLikeFuncTest, TweedieSeriesEqualsCompoundPoissonGamma) {
    const GZLGoldenTable t = ReadGoldenTable("tweedie_statsmodels.csv");
    int checked = 0;
    for (double p : {1.2, 1.5, 1.8}) {
        std::vector<std::vector<double>> rows;
        std::vector<std::size_t> index;
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            if (t.Get(i, "family") == 7.0 && t.Get(i, "p") == p) {
                rows.push_back({0.0, t.Get(i, "y"), t.Get(i, "w")});
                index.push_back(i);
            }
        }
        ASSERT_EQ(rows.size(), 67u);
        TweedieDesign d(p, rows);
        GZLLogLikeTweedie ll(p);
        bool seenPositive = false;
        for (std::size_t i : index) {
            const double y = t.Get(i, "y"), mu = t.Get(i, "mu"), f = t.Get(i, "f"), w = t.Get(i, "w");
            const double phi = t.Get(i, "phi"), logd = t.Get(i, "logd");
            ll.Initialize(phi);
            ASSERT_TRUE(d.Search(ll).IsOK());
            ASSERT_TRUE(ll.LUComputed());
            const double got = FullLogLike(ll, phi, y, mu, f, w);
            EXPECT_NEAR(got, logd, 1e-8 * std::max(1.0, std::fabs(logd))) << "p " << p << " row " << i;
            ++checked;
            if (y == 0.0 && !seenPositive) {
                // A zero record before any positive one has no series values to read yet.
                EXPECT_TRUE(AkMV::IsMissing(ll.Get1stDerivativeValue(mu, y, f, w)));
                continue;
            }
            seenPositive = seenPositive || y > 0.0;
            ExpectDerivatives(ll, phi, y, mu, f, w, i);
        }
    }
    EXPECT_EQ(checked, 201);
}

TEST(GZLLogLikeFuncTest, TweedieSearchOutcomes) {
    {
        // All responses 0: OK, bounds stay unfound; zero records still contribute -Z.
        TweedieDesign d(1.5, {{0, 0.0, 1.0}, {0, 0.0, 2.0}});
        GZLLogLikeTweedie ll(1.5);
        ll.Initialize(1.0);
        EXPECT_TRUE(d.Search(ll).IsOK());
        EXPECT_FALSE(ll.LUComputed());
        ll.Initialize(2.0);
        // Z = (w / phi) f mu^(2-p) / (2-p) = (1/2) 1 2 / 0.5 for mu = 4.
        EXPECT_DOUBLE_EQ(ll.IncrKernel(0.0, 4.0, 1.0, 1.0, kMiss, kMiss), -2.0);
        EXPECT_TRUE(AkMV::IsMissing(ll.IncrKernel(1.0, 4.0, 1.0, 1.0, kMiss, kMiss)));
        // No positive record evaluated yet: the derivatives are missing even for y = 0.
        EXPECT_TRUE(AkMV::IsMissing(ll.Get1stDerivativeValue(4.0, 0.0, 1.0, 1.0)));
    }
    {
        // No usable record (a power outside (1, 2) makes every positive response unusable) and
        // not all responses 0: 130073.
        TweedieDesign d(1.5, {{0, 2.0, 1.0}, {0, 0.0, 1.0}});
        GZLLogLikeTweedie ll(2.5);
        ll.Initialize(1.0);
        const AkStatus st = d.Search(ll);
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kAllInvalidRecordsForLinkFunction);
        EXPECT_FALSE(ll.LUComputed());
    }
    {
        // A j_max of about 4e8 series terms: the search ends with 130018 instead of asking each
        // record for hundreds of millions of terms; a moderate one still works afterwards.
        GZLLogLikeTweedie ll(1.5);
        TweedieDesign big(1.5, {{0, 1e16, 1.0}});
        ll.Initialize(0.5);
        EXPECT_EQ(big.Search(ll).GetErrorCode(), GZLStatus::kCantBuildModel);
        EXPECT_FALSE(ll.LUComputed());
        TweedieDesign huge(1.5, {{0, 1e300, 1e300}});
        EXPECT_EQ(huge.Search(ll).GetErrorCode(), GZLStatus::kCantBuildModel);
        TweedieDesign ok(1.5, {{0, 400.0, 1.0}});
        EXPECT_TRUE(ok.Search(ll).IsOK());
        EXPECT_TRUE(ll.LUComputed());
        EXPECT_LE(ll.GetJL(), 40);
        EXPECT_GE(ll.GetJU(), 40);
    }
    for (double p : {1.0, 2.0, 2.5}) {
        // p outside (1, 2): positive responses missing, zeros still -Z.
        GZLLogLikeTweedie ll(p);
        ll.Initialize(1.0);
        EXPECT_TRUE(AkMV::IsMissing(ll.IncrKernel(1.0, 2.0, 1.0, 1.0, kMiss, kMiss))) << p;
        EXPECT_FALSE(AkMV::IsMissing(ll.IncrKernel(0.0, 2.0, 1.0, 1.0, kMiss, kMiss))) << p;
    }
}

TEST(GZLLogLikeFuncTest, EdgeCases) {
    GZLLogLikeBinomial bin;
    bin.Initialize(1.0);
    EXPECT_DOUBLE_EQ(bin.IncrKernel(0.0, -0.5, 1.0, 1.0, kMiss, kMiss), std::log(1.5));
    EXPECT_TRUE(AkMV::IsMissing(bin.IncrKernel(0.5, 1.0, 1.0, 1.0, kMiss, kMiss)));
    EXPECT_EQ(bin.IncrNonKernelPart(0.0, 1.0, 1.0, 5.0, 0.0), 0.0);
    EXPECT_EQ(bin.IncrNonKernelPart(1.0, 1.0, 1.0, 5.0, 5.0), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(bin.IncrNonKernelPart(0.0, 1.0, 1.0, 5.0, 6.0)));
    EXPECT_NEAR(bin.IncrNonKernelPart(0.4, 2.0, 1.5, 5.0, 2.0), 3.0 * std::log(10.0), 1e-13);

    GZLLogLikePoisson poisson;
    poisson.Initialize(1.0);
    EXPECT_EQ(poisson.IncrKernel(2.0, 3.0, 0.0, 1.0, kMiss, kMiss), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(poisson.IncrNonKernelPart(-1.0, 1.0, 1.0, kMiss, kMiss)));
    EXPECT_TRUE(AkMV::IsMissing(poisson.Get1stDerivativeValue(1.0, 1.0, 1.0, 1.0)));

    GZLLogLikeGamma gamma;
    gamma.Initialize(1.0);
    EXPECT_EQ(gamma.IncrNonKernelPart(0.0, 1.0, 1.0, kMiss, kMiss), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(gamma.IncrKernel(std::nan(""), 1.0, 1.0, 1.0, kMiss, kMiss)));

    // The multinomial kernel takes the category's probability; the vector constant part is the
    // log multinomial coefficient: 5! / (2! 3!) = 10.
    GZLLogLikeNominal nom;
    nom.Initialize(2.0);
    EXPECT_NEAR(nom.IncrKernel(1.0, 0.25, 2.0, 1.0, kMiss, kMiss), std::log(0.25), 1e-15);
    EXPECT_TRUE(AkMV::IsMissing(nom.IncrKernel(1.0, 0.0, 1.0, 1.0, kMiss, kMiss)));
    EXPECT_TRUE(AkMV::IsMissing(nom.IncrKernel(1.0, 1.5, 1.0, 1.0, kMiss, kMiss)));
    EXPECT_EQ(nom.IncrNonKernelPart(1.0, 1.0, 1.0, 1.0, 1.0), 0.0);
    EXPECT_NEAR(nom.IncrNonKernelPart(std::vector<double>{2.0, 0.0, 3.0}, 5.0), std::log(10.0) / 2.0, 1e-15);
    EXPECT_TRUE(AkMV::IsMissing(nom.IncrNonKernelPart(std::vector<double>{-2.0}, 5.0)));
    EXPECT_TRUE(AkMV::IsMissing(nom.GetNonKernelPart()));

    EXPECT_EQ(CreateLogLikeFunction(static_cast<AkConst::DistType>(9), 1.0, 1.0, AkConst::LINK_LOG), nullptr);
    std::unique_ptr<IGZLLogLikeFunc> nb(
        CreateLogLikeFunction(AkConst::DIST_NEGATIVE_BINOMIAL, 1.0, 0.5, AkConst::LINK_NEGATIVE_BINOMIAL));
    nb->Initialize(1.0);
    const double withLink = nb->Get1stDerivativeValue(2.0, 5.0, 1.0, 1.0);
    GZLLogLikeNegBinomial plain(1.0, 0.5, false);
    plain.Initialize(1.0);
    // E1 = k (y - mu) / (1 + k mu) = 0.75 enters only without the link, times f w / (phi k) = 2.
    EXPECT_NEAR(plain.Get1stDerivativeValue(2.0, 5.0, 1.0, 1.0) - withLink, 1.5, 1e-14);
}

TEST(GZLLogLikeFuncTest, DumpsNameTheClassAndItsValues) {
    GZLLogLikeTweedie tw(1.5);
    ASSERT_TRUE(tw.SetBounds(2, 9));
    const std::string t = displaytest::Captured([&] { tw.Display(); });
    for (const char* label : {"GZLLogLikeTweedie display start", "Kernel loglikelihood",
                              "Non-kernel part of the full loglikelihood", "Parameter phi", "The number of cases",
                              "GZLLogLikeTweedie display end"})
        EXPECT_NE(t.find(label), std::string::npos) << label;
    GZLLogLikeNegBinomial nb(3.0, 0.5, true);
    const std::string n = displaytest::Captured([&] { nb.Display(); });
    EXPECT_NE(n.find("Parameter k of the negative binomial distribution"), std::string::npos);
    // A range that starts below 1 or exceeds the term limit is refused and changes nothing.
    EXPECT_FALSE(tw.SetBounds(0, 5));
    EXPECT_FALSE(tw.SetBounds(1, 20000001));
    EXPECT_EQ(tw.GetJL(), 2);
    EXPECT_EQ(tw.GetJU(), 9);
}

// The non-kernel part over many records with the same count: ln 2! added a million times. A plain
// running sum rounds each addition the same way and ends 6.3e-6 from the total; the compensated
// sum ends within a few units in the last place of 1e6 ln 2 = 693147.18055994530942 (ln 2 to 20
// digits times 1e6, a hand calculation), as an extended-precision sum does.
// ln 0! + ln 1! + ... + ln 9! to 20 digits, summed in 40-digit decimals from ln 2 ... ln 9.
constexpr double kSumLogFactorialsTo9 = 48.961295178820227059;

TEST(GZLLogLikeFuncTest, NonKernelPartOfRepeatedCountsKeepsItsDigits) {
    GZLLogLikePoisson poisson;
    poisson.Initialize(1.0);
    for (int i = 0; i < 1000000; ++i)
        poisson.IncrNonKernelPart(2.0, 1.0, 1.0, kMiss, kMiss);
    EXPECT_NEAR(poisson.GetNonKernelPart(), -693147.18055994530942, 2.5e-10);
    // Counts 0 to 9 in turn, 100,000 each: minus 100,000 times the sum of ln y! for y = 0..9.
    poisson.Initialize(1.0);
    for (int i = 0; i < 1000000; ++i)
        poisson.IncrNonKernelPart(static_cast<double>(i % 10), 1.0, 1.0, kMiss, kMiss);
    EXPECT_NEAR(poisson.GetNonKernelPart(), -kSumLogFactorialsTo9 * 1e5, 4e-9);
}

}  // namespace gzl_log_like_func_test
