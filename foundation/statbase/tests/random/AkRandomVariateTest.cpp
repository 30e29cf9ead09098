// Random variate generators: the generator classes (normal, beta, binomial) over exchangeable
// uniform generators and the configurable AkRandomValues.
//
// Distribution tests draw 100,000 values with a fixed seed, so they are deterministic. A
// Kolmogorov-Smirnov test rejects when D > 1.94947 / sqrt(n), the asymptotic critical value at
// the 0.001 level (0.006165 for n = 100,000); a chi-square test rejects above the 0.999
// quantile of its degrees of freedom (cells with expected counts below 5 pooled). The
// reference distribution functions are AkDistFun's (checked against R elsewhere) or erfc.

#include "statbase/core/AkDisplay.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/core/AkMV.h"
#include "statbase/random/AkRNGBeta.h"
#include "statbase/random/AkRNGBinomial.h"
#include "statbase/random/AkRNGNormal.h"
#include "statbase/random/AkRNGenerator.h"
#include "statbase/random/AkRandomValues.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/random/AkURandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ak_random_variate_test {

using namespace ReVero_820;
using AkCommon_820::AkMV;

constexpr int kDraws = 100000;
// The bound holds only for samples of kDraws values; a Kolmogorov-Smirnov check on a sample of
// another size would need its own critical value.
const double kKsCritical = 1.94947 / std::sqrt(static_cast<double>(kDraws));

// Phi(x) by way of erfc, which keeps its relative precision in the lower tail, where 0.5 * (1 +
// erf) would cancel. At x = 0 it gives 0.5 * erfc(0) = 0.5.
double StdNormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Kolmogorov-Smirnov statistic of the sample against the distribution function.
double KsStatistic(std::vector<double> sample, const std::function<double(double)>& cdf) {
    // The sample is taken by value, so sorting here leaves the caller's draws in their original
    // order.
    std::sort(sample.begin(), sample.end());
    const double n = static_cast<double>(sample.size());
    double d = 0.0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const double f = cdf(sample[i]);
        // The empirical distribution jumps from i/n to (i + 1)/n at the i-th sorted value, so the
        // gap is measured on both sides of the jump. For {0.2, 0.9} against the uniform, i = 0
        // gives 0.2 and 0.3, i = 1 gives 0.4 and 0.1, so D = 0.4. An empty sample returns 0 and
        // would pass any bound.
        d = std::max({d, f - i / n, (i + 1) / n - f});
    }
    return d;
}

// Calls draw n times in order, so the generator captured by the lambda moves on by n variates, and
// a later Sample on it continues the stream instead of repeating it.
std::vector<double> Sample(const std::function<double()>& draw, int n = kDraws) {
    std::vector<double> out(n);
    for (double& v : out)
        v = draw();
    return out;
}

// Pearson chi-square of integer draws against point probabilities pdf(0 ... maxValue): cells
// are closed from the left once their expected count reaches 5 and what remains to the right
// does too, so every cell expects at least 5; df receives the number of cells minus one.
double ChiSquareStatistic(const std::vector<double>& draws, int maxValue, const std::function<double(int)>& pdf,
                          int& df) {
    const double n = static_cast<double>(draws.size());
    std::vector<double> observed(maxValue + 1, 0.0);
    std::vector<double> expected(maxValue + 1, 0.0);
    for (double v : draws) {
        EXPECT_EQ(v, std::floor(v));
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, maxValue);
        // The EXPECT checks above record a failure but do not stop the function, so this guard
        // keeps a bad draw from indexing outside the vector.
        if (v >= 0.0 && v <= maxValue)
            observed[static_cast<int>(v)] += 1.0;
    }
    // One element longer than the other vectors, so that rest[k + 1] exists and is 0 when k is
    // maxValue.
    std::vector<double> rest(maxValue + 2, 0.0);  // expected count of k ... maxValue
    // Runs downwards because each tail sum builds on the one to its right; the pooling loop below
    // can then look ahead without summing again.
    for (int k = maxValue; k >= 0; --k) {
        expected[k] = n * pdf(k);
        rest[k] = rest[k + 1] + expected[k];
    }
    double stat = 0.0;
    int cells = 0;
    double obs = 0.0, expect = 0.0;
    for (int k = 0; k <= maxValue; ++k) {
        obs += observed[k];
        expect += expected[k];
        // Expected counts 3, 4, 10, 2, 1 show the pooling: k = 0 holds only 3; k = 1 reaches 7
        // with 13 to the right and closes; k = 2 reaches 10 but only 3 remain, so it stays open
        // and closes at k = 4 with 13. That gives two cells and df = 1. The test for maxValue
        // closes the last cell whatever it holds, so no count is dropped.
        if ((expect >= 5.0 && rest[k + 1] >= 5.0) || k == maxValue) {
            stat += (obs - expect) * (obs - expect) / expect;
            ++cells;
            obs = expect = 0.0;
        }
    }
    // One degree is lost because the counts must add up to n; no more are subtracted, since the
    // probabilities are given and not fitted to the draws.
    df = cells - 1;
    return stat;
}

double ChiSquareCritical(int df) { return AkDistFun::IdfChi(0.999, df); }

// A caller's generator that counts its draws.
class CountingGenerator : public AkRNGenerator {
public:
    // Seeding leaves the counter alone, so the tests compare Calls() before and after a step and
    // do not rely on its absolute value.
    void SetSeed(double seed) override { fInner.SetSeed(seed); }
    double GetNext() override {
        ++fCalls;
        return fInner.GetNext();
    }
    int Calls() const { return fCalls; }

private:
    AkRNGUCongruential fInner;
    int fCalls = 0;
};

// ---------------------------------------------------------------------------------------
// AkRNGNormal
// ---------------------------------------------------------------------------------------

TEST(AkRNGNormal, StandardNormalDistribution) {
    // The uniform source is declared before the generator that draws from it, so it is destroyed
    // after it. The attached source is shared, not copied, and must live as long as it is in use.
    AkRNGUTwister u;
    u.SetSeed(20240601.0);
    AkRNGNormal normal(0.0, 1.0);
    normal.SetURNGenerator(u);
    const std::vector<double> s = Sample([&] { return normal.GetNext(); });
    EXPECT_LT(KsStatistic(s, StdNormalCdf), kKsCritical);
    double mean = 0.0, sq = 0.0;
    for (double v : s) {
        mean += v;
        sq += v * v;
    }
    mean /= kDraws;
    // Dividing by n instead of n - 1 shifts the variance by about 1e-5, which is negligible beside
    // the tolerance of 5 * sqrt(2e-5), about 0.022.
    const double var = sq / kDraws - mean * mean;
    // Five standard errors: sd(mean) = 1/sqrt(n), sd(variance) = sqrt(2/n).
    EXPECT_NEAR(mean, 0.0, 5.0 / std::sqrt(kDraws));
    EXPECT_NEAR(var, 1.0, 5.0 * std::sqrt(2.0 / kDraws));
}

// The second parameter of AkRNGNormal is the standard deviation, hence the division by 3.
// AkRandomValues::SetParamNormal takes a variance instead. No source is attached here, so SetSeed
// acts on the generator's own one.
TEST(AkRNGNormal, LocationScaleAndTails) {
    AkRNGNormal normal(10.0, 3.0);
    normal.SetSeed(77);
    const std::vector<double> s = Sample([&] { return normal.GetNext(); });
    EXPECT_LT(KsStatistic(s, [](double x) { return StdNormalCdf((x - 10.0) / 3.0); }), kKsCritical);
    // Each of the five regions of the method shows up in its share: beyond |z| > 2.216 lies
    // 2 * (1 - Phi(2.216)) = 2.67% of the mass.
    int tail = 0;
    for (double v : s)
        tail += std::fabs((v - 10.0) / 3.0) > 2.216035867166471;
    // About 2,670 draws are expected in the tails, and five times its square root allows roughly
    // 258 either way. The separate count matters because the Kolmogorov-Smirnov distance reacts
    // weakly to errors in the tails.
    const double expectTail = 2.0 * (1.0 - StdNormalCdf(2.216035867166471)) * kDraws;
    EXPECT_NEAR(tail, expectTail, 5.0 * std::sqrt(expectTail));
}

TEST(AkRNGNormal, NegativeSdMeansStandard) {
    AkRNGNormal a(0.0, -1.0), b(0.0, 1.0), c(4.0, 2.0), d;
    for (AkRNGNormal* g : {&a, &b, &c, &d})
        g->SetSeed(99);
    // The exact comparisons work only while all four generators use the same number of uniforms
    // per draw. One extra uniform taken for the replaced parameters would put the streams out of
    // step from then on.
    for (int i = 0; i < 50; ++i) {
        const double expect = b.GetNext();
        EXPECT_EQ(a.GetNext(), expect);
        EXPECT_EQ(c.GetNext(5.0, -2.0), expect);  // (0, 1), the stored (4, 2) untouched
        EXPECT_EQ(d.GetNext(), expect);           // default (0, 1)
    }
    AkRNGNormal e(4.0, 2.0), f;
    e.SetSeed(3);
    f.SetSeed(3);
    // Exact equality ties the result to the form mean + sd * z; a rearranged formula could round
    // differently and fail here.
    EXPECT_EQ(e.GetNext(), 4.0 + 2.0 * f.GetNext());
    // Both streams have given one normal by now, so the next check also shows that changing the
    // parameters neither reseeds the source nor draws from it.
    e.SetParameters(1.0, -5.0);
    EXPECT_EQ(e.GetNext(), f.GetNext());
}

TEST(AkRNGNormal, OwnedGeneratorStartsAtStateOne) {
    // Neither generator is seeded: one that creates its own source must match, draw for draw, one
    // attached to a freshly constructed AkRNGUCongruential.
    AkRNGNormal owned;
    AkRNGUCongruential state1;
    AkRNGNormal attached;
    attached.SetURNGenerator(state1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(owned.GetNext(), attached.GetNext());
}

TEST(AkRNGNormal, CopiesAndSharedGenerators) {
    AkRNGNormal a(1.0, 2.0);
    a.SetSeed(12345);
    // Moves the stream past its seed before copying, so a copy that only took the seed and started
    // over would be caught.
    a.GetNext();
    AkRNGNormal b(a);  // own congruential generator in the same state
    // Starts with the default parameters (0, 1), so the assignment has to carry over mean and sd
    // as well as the state of the source.
    AkRNGNormal c;
    c = a;
    for (int i = 0; i < 30; ++i) {
        const double v = a.GetNext();
        EXPECT_EQ(b.GetNext(), v);
        EXPECT_EQ(c.GetNext(), v);
    }
    // Copies of a generator over the caller's source share that source.
    CountingGenerator source;
    source.SetSeed(5);
    AkRNGNormal d;
    d.SetURNGenerator(source);
    AkRNGNormal e(d);
    d.GetNext();
    const int afterD = source.Calls();
    e.GetNext();
    // Tests for more calls, not an exact number, because the count of uniforms behind one normal
    // can vary with the region and with rejections.
    EXPECT_GT(source.Calls(), afterD);
    // Seeding goes to the caller's generator.
    d.SetSeed(8);
    CountingGenerator probe;
    probe.SetSeed(8);
    EXPECT_EQ(source.GetNext(), probe.GetNext());
    // Attaching another generator releases the owned one (the leak checker sees the rest).
    AkRNGNormal f;
    f.SetSeed(1);
    f.SetURNGenerator(source);
    f.GetNext();
}

// ---------------------------------------------------------------------------------------
// AkRNGBeta
// ---------------------------------------------------------------------------------------

TEST(AkRNGBeta, Distributions) {
    // Normal rejection (both shapes above 1), the power forms (a shape of 1) and Johnk's
    // method (the rest).
    struct Shapes {
        double a, b;
    } cases[] = {{2.5, 4.0}, {30.0, 1.5}, {1.0, 3.0}, {2.0, 1.0}, {0.5, 0.7}, {0.4, 3.0}, {5.0, 0.6}};
    // The seed is raised before each use, so the cases run with 18, 35, 52 and so on. Inserting a
    // case in the middle changes the seeds, and so the samples, of those after it.
    double seed = 1.0;
    for (const Shapes& sh : cases) {
        AkRNGUTwister u;
        u.SetSeed(seed += 17.0);
        AkRNGBeta beta(sh.a, sh.b);
        beta.SetURNGenerator(u);
        const std::vector<double> s = Sample([&] { return beta.GetNext(); });
        for (double v : s) {
            // ASSERT ends the test at the first value out of range, where EXPECT could report the
            // same fault up to 100,000 times.
            ASSERT_GE(v, 0.0);
            ASSERT_LE(v, 1.0);
        }
        EXPECT_LT(KsStatistic(s, [&](double x) { return AkDistFun::CdfBeta(x, sh.a, sh.b); }), kKsCritical)
            << "beta(" << sh.a << ", " << sh.b << ")";
    }
}

TEST(AkRNGBeta, EdgesAndParameters) {
    // Beta(1, 1) is the uniform draw itself.
    AkRNGUCongruential u1, u2;
    // Equal seeds let u2 replay what u1 delivers, so the loop also proves that a flat draw uses
    // exactly one uniform.
    u1.SetSeed(4242);
    u2.SetSeed(4242);
    AkRNGBeta flat(1.0, 1.0);
    flat.SetURNGenerator(u1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(flat.GetNext(), u2.GetNext());
    // Invalid shapes given in the call return -1, which cannot be a beta value. Shapes stored by
    // the constructor or SetParameters are handled differently, as the next checks show.
    EXPECT_EQ(flat.GetNext(0.0, 2.0), -1.0);
    EXPECT_EQ(flat.GetNext(2.0, -1.0), -1.0);
    // Invalid shapes are replaced by (1, 1).
    AkRNGBeta bad(-1.0, 3.0), good(1.0, 1.0);
    // The pair is replaced as a whole: although b = 3 is valid by itself, the draw equals that of
    // (1, 1), not of (1, 3). The same holds for (2, 0) below.
    bad.SetSeed(9);
    good.SetSeed(9);
    EXPECT_EQ(bad.GetNext(), good.GetNext());
    bad.SetParameters(2.0, 0.0);
    EXPECT_EQ(bad.GetNext(), good.GetNext());
    // b = 1 is u^(1/a); a = 1 is 1 - u^(1/b).
    AkRNGBeta pa(2.0, 1.0), pb(1.0, 4.0);
    AkRNGUCongruential r;
    pa.SetSeed(31);
    r.SetSeed(31);
    // EXPECT_DOUBLE_EQ allows 4 units in the last place, which leaves room for another way of
    // computing the same power. The reference is reseeded before each use because every beta draw
    // here takes one uniform.
    EXPECT_DOUBLE_EQ(pa.GetNext(), std::pow(r.GetNext(), 0.5));
    pb.SetSeed(31);
    r.SetSeed(31);
    EXPECT_DOUBLE_EQ(pb.GetNext(), 1.0 - std::pow(r.GetNext(), 0.25));
}

TEST(AkRNGBeta, CopiesContinueTheSameSequence) {
    AkRNGBeta a(2.5, 3.5);
    a.SetSeed(1234);
    a.GetNext();
    AkRNGBeta b(a);
    // Starts with shapes that use another method than (2.5, 3.5), so an assignment that left any
    // of the parameters behind would give a different sequence.
    AkRNGBeta c(0.5, 0.5);
    c = a;
    for (int i = 0; i < 200; ++i) {
        const double v = a.GetNext();
        ASSERT_EQ(b.GetNext(), v);
        ASSERT_EQ(c.GetNext(), v);
    }
}

// ---------------------------------------------------------------------------------------
// AkRNGBinomial
// ---------------------------------------------------------------------------------------

TEST(AkRNGBinomial, Distributions) {
    // The trial count is a double because the generator takes it as one. The cases lie on both
    // sides of the 99-trial limit, with 99 itself at the edge, and include even and odd counts
    // above it.
    struct Params {
        double n, p;
    } cases[] = {{50.0, 0.3}, {1000.0, 0.3}, {1001.0, 0.02}, {100000.0, 0.6}, {99.0, 0.5}};
    double seed = 5.0;
    for (const Params& c : cases) {
        AkRNGUTwister u;
        u.SetSeed(seed += 101.0);
        AkRNGBinomial bin(c.n, c.p);
        bin.SetURNGenerator(u);
        const std::vector<double> s = Sample([&] { return bin.GetNext(); });
        int df = 0;
        const double stat = ChiSquareStatistic(
            s, static_cast<int>(c.n),
            [&](int k) {
                int64_t st = 0;
                return AkDistFun::PdfBin(k, c.n, c.p, st);
            },
            df);
        // Guards against a check that proves nothing: if the reference probabilities came back as
        // 0, pooling would leave a single cell and df = 0.
        EXPECT_GT(df, 5);
        EXPECT_LT(stat, ChiSquareCritical(df)) << "binomial(" << c.n << ", " << c.p << ") df " << df;
    }
}

TEST(AkRNGBinomial, EdgesAndParameters) {
    AkRNGBinomial bin(20.0, 0.4);
    bin.SetSeed(3);
    // Invalid arguments give 0: a fractional, negative or too large count, or a probability above
    // 1. Since 0 is also a proper result for p = 0 or n = 0, a caller can't tell the cases apart
    // from the value.
    EXPECT_EQ(bin.GetNext(10.5, 0.3), 0.0);
    EXPECT_EQ(bin.GetNext(10.0, 1.2), 0.0);
    EXPECT_EQ(bin.GetNext(-1.0, 0.3), 0.0);
    EXPECT_EQ(bin.GetNext(3e9, 0.3), 0.0);  // beyond a 32-bit trial count
    EXPECT_EQ(bin.GetNext(50.0, 1.0), 50.0);
    EXPECT_EQ(bin.GetNext(50.0, 0.0), 0.0);
    EXPECT_EQ(bin.GetNext(0.0, 0.5), 0.0);
    // p = 1 above 99 trials: every split counts, whatever the rounding of the intervals.
    for (double n : {100.0, 1000.0, 12345.0, 1e6})
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(bin.GetNext(n, 1.0), n);
    bin.SetParameters(10.5, 0.3);  // invalid: (0, 0)
    EXPECT_EQ(bin.GetNext(), 0.0);
}

TEST(AkRNGBinomial, SmallCountsUseOneDrawPerTrial) {
    CountingGenerator g;
    g.SetSeed(77);
    AkRNGBinomial bin(60.0, 0.3);
    bin.SetURNGenerator(g);
    // The counting generator wraps the same type of source, so with the same seed this one replays
    // its stream and the expected count can be worked out trial by trial.
    AkRNGUCongruential ref;
    ref.SetSeed(77);
    for (int rep = 0; rep < 5; ++rep) {
        const int before = g.Calls();
        const double k = bin.GetNext();
        // Exactly 60 calls for 60 trials: the loop over the trials has no early exit and no extra
        // draw, which keeps ref in step through all five repetitions.
        EXPECT_EQ(g.Calls() - before, 60);
        int expect = 0;
        for (int i = 0; i < 60; ++i)
            expect += ref.GetNext() <= 0.3;
        EXPECT_EQ(k, expect);
    }
    // Above 99 trials far fewer draws are needed than trials.
    const int before = g.Calls();
    bin.GetNext(1e6, 0.5);
    // A million trials must cost fewer than 20,000 uniforms, so a fall back to one draw per trial
    // would show at once.
    EXPECT_LT(g.Calls() - before, 20000);
}

TEST(AkRNGBinomial, CopiesContinueTheSameSequence) {
    // 500 trials lie above the 99-trial limit, so the copies are compared on the method that needs
    // few draws. The default-constructed c has to receive n and p along with the state.
    AkRNGBinomial a(500.0, 0.25);
    a.SetSeed(2718);
    a.GetNext();
    AkRNGBinomial b(a);
    AkRNGBinomial c;
    c = a;
    for (int i = 0; i < 100; ++i) {
        const double v = a.GetNext();
        ASSERT_EQ(b.GetNext(), v);
        ASSERT_EQ(c.GetNext(), v);
    }
}

// ---------------------------------------------------------------------------------------
// AkRandomValues
// ---------------------------------------------------------------------------------------

TEST(AkRandomValues, DefaultsDrawFromTheSeededTwister) {
    AkRandomValues rv;
    EXPECT_EQ(rv.GetSeed(), 34567u);
    EXPECT_EQ(rv.GetTolerance(), 1e-12);
    EXPECT_EQ(rv.GetKind(), AkRandomValues::kUniform);
    EXPECT_TRUE(rv.IsUnivariate());
    EXPECT_TRUE(rv.IsStandard());
    // The third argument is true for the twister here; the tests further down pass false to get
    // the congruential source.
    AkURandom ref(34567, true, true, nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rv.GetRandom(), ref.GetRandom());
    // Ten values have been drawn by now, so the match with a new source shows that SetSeed starts
    // a fresh stream and doesn't continue the old one.
    rv.SetSeed(11);
    AkURandom ref11(11, true, true, nullptr);
    EXPECT_EQ(rv.GetRandom(), ref11.GetRandom());
}

TEST(AkRandomValues, UniformNormalChiSquareAndGammaDistributions) {
    AkRandomValues rv;
    rv.SetSeed(2024);

    // One object serves all the checks in this test, so each sample continues where the last one
    // stopped. Reordering or adding checks changes the samples that follow.
    ASSERT_TRUE(rv.SetParamUniform(2.0, 5.0));
    EXPECT_FALSE(rv.IsStandard());
    // The line (x - 2) / 3 is the distribution function only on [2, 5], yet a draw outside still
    // counts against the test: it yields a value below 0 or above 1 and so widens the distance.
    EXPECT_LT(KsStatistic(Sample([&] { return rv.GetRandom(); }), [](double x) { return (x - 2.0) / 3.0; }),
              kKsCritical);

    ASSERT_TRUE(rv.SetParamNormal(-1.0, 4.0));  // variance 4
    EXPECT_LT(KsStatistic(Sample([&] { return rv.GetRandom(); }), [](double x) { return StdNormalCdf((x + 1.0) / 2.0); }),
              kKsCritical);
    // RVSNor ignores the stored mean -1 and variance 4 and stays standard normal.
    EXPECT_LT(KsStatistic(Sample([&] { return rv.RVSNor(); }), StdNormalCdf), kKsCritical);

    ASSERT_TRUE(rv.SetParamChi(3.5));
    EXPECT_LT(KsStatistic(Sample([&] { return rv.GetRandom(); }), [](double x) { return AkDistFun::CdfChi(x, 3.5); }),
              kKsCritical);

    // Gamma with shape below 1 (GS method), 1 (exponential) and above 1; rate 2.
    for (double shape : {0.3, 0.9, 1.0, 2.5, 40.0}) {
        EXPECT_LT(KsStatistic(Sample([&] { return rv.RVGam(shape, 2.0); }),
                              [&](double x) { return AkDistFun::CdfGam(x, shape, 2.0); }),
                  kKsCritical)
            << "shape " << shape;
    }
    // The parameter of RVExp is the rate, so 0.5 stands for a mean of 2.
    EXPECT_LT(KsStatistic(Sample([&] { return rv.RVExp(0.5); }), [](double x) { return 1.0 - std::exp(-0.5 * x); }),
              kKsCritical);
}

TEST(AkRandomValues, SingleDrawEdges) {
    AkRandomValues rv;
    // Single draws accept a degenerate case and return its only value: equal bounds, or a standard
    // deviation of 0. Reversed bounds and a negative deviation give the missing value. AkRNGNormal
    // differs, as it reads a negative deviation as a request for (0, 1).
    EXPECT_EQ(rv.RVUni(3.0, 3.0), 3.0);
    EXPECT_TRUE(AkMV::IsMissing(rv.RVUni(4.0, 3.0)));
    EXPECT_EQ(rv.RVNor(1.5, 0.0), 1.5);
    EXPECT_TRUE(AkMV::IsMissing(rv.RVNor(1.5, -1.0)));
    EXPECT_TRUE(AkMV::IsMissing(rv.RVChi(0.0)));
    EXPECT_TRUE(AkMV::IsMissing(rv.RVExp(0.0)));
    EXPECT_TRUE(AkMV::IsMissing(rv.RVGam(0.0, 1.0)));
    EXPECT_TRUE(AkMV::IsMissing(rv.RVGam(1.0, -1.0)));
    EXPECT_NEAR(rv.RVAuxF(0.0), 0.0, 1e-15);  // the two terms cancel at 0
    // 3 lies beyond 2.216, where only the density term is left.
    EXPECT_NEAR(rv.RVAuxF(3.0), 0.3989422804014327 * std::exp(-4.5), 1e-16);
    // Within 2.216 a linear term is subtracted: at 1 the result is about 0.24197 - 0.18003 *
    // 1.21604 = 0.02305.
    EXPECT_NEAR(rv.RVAuxF(1.0), 0.3989422804014327 * std::exp(-0.5) - 0.180025191068563 * (2.216035867166471 - 1.0),
                1e-16);
}

TEST(AkRandomValues, ConfigurationChecks) {
    AkRandomValues rv;
    // The range [3, 4] doesn't overlap the rejected one, so draws inside it show that the failed
    // call neither stored its bounds nor went back to the defaults.
    ASSERT_TRUE(rv.SetParamUniform(3.0, 4.0));
    EXPECT_FALSE(rv.SetParamUniform(2.0, 1.0));  // rejected: the previous settings stay
    for (int i = 0; i < 100; ++i) {
        const double v = rv.GetRandom();
        ASSERT_GE(v, 3.0);
        ASSERT_LE(v, 4.0);
    }
    EXPECT_FALSE(rv.SetParamUniform(0));
    EXPECT_FALSE(rv.SetParamUniform({0.0, 1.0}, {1.0}));
    // The second variate has equal bounds. A configuration refuses that, though the single draw
    // RVUni(3, 3) accepts it; likewise a variance of 0 is refused below.
    EXPECT_FALSE(rv.SetParamUniform({0.0, 1.0}, {1.0, 1.0}));
    EXPECT_FALSE(rv.SetParamNormal(0.0, 0.0));
    EXPECT_FALSE(rv.SetParamNormal(0));
    EXPECT_FALSE(rv.SetParamChi(0.0));
    EXPECT_FALSE(rv.SetParamWishart(3, 2.0));  // M < P
    EXPECT_FALSE(rv.SetParamWishart(0, 2.0));
    EXPECT_FALSE(rv.SetParamWishart(2, 3.0, AkSymMatrix(3, true)));
    EXPECT_FALSE(rv.SetTolerance(0.0));
    EXPECT_TRUE(rv.SetTolerance(1e-8));
    // The refused normal, chi-square and Wishart calls must not have changed the distribution kind
    // either.
    EXPECT_EQ(rv.GetKind(), AkRandomValues::kUniform);

    EXPECT_TRUE(rv.SetParamUniform(1));
    EXPECT_TRUE(rv.IsUnivariate());
    EXPECT_TRUE(rv.IsStandard());
    EXPECT_TRUE(rv.SetParamUniform({0.0, 0.0}, {1.0, 1.0}));
    EXPECT_TRUE(rv.IsStandard());
    EXPECT_FALSE(rv.IsUnivariate());
    EXPECT_EQ(rv.GetNVariates(), 2);

    // Vector draws only for multivariate uniform and normal settings.
    std::vector<double> out;
    AkSymMatrix w;
    EXPECT_TRUE(rv.SetParamNormal(0.0, 1.0));
    EXPECT_FALSE(rv.GetRandom(out));
    EXPECT_FALSE(rv.GetRandom(w));
    EXPECT_TRUE(rv.SetParamChi(2.0));
    EXPECT_FALSE(rv.GetRandom(out));
    EXPECT_TRUE(rv.SetParamWishart(2, 3.0));
    EXPECT_FALSE(rv.GetRandom(out));
    // A scalar draw has no status to return, so a setting that yields a vector or matrix answers
    // with the missing value instead.
    EXPECT_TRUE(AkMV::IsMissing(rv.GetRandom()));
    EXPECT_TRUE(rv.SetParamNormal(3));
    EXPECT_TRUE(AkMV::IsMissing(rv.GetRandom()));
    EXPECT_TRUE(rv.GetRandom(out));
    EXPECT_EQ(out.size(), 3u);
}

TEST(AkRandomValues, MultivariateUniformAndNormal) {
    AkRandomValues rv;
    rv.SetSeed(99);
    ASSERT_TRUE(rv.SetParamUniform({0.0, -5.0, 10.0}, {1.0, 5.0, 10.5}));
    EXPECT_FALSE(rv.IsStandard());
    std::vector<double> out;
    std::vector<double> second;
    for (int i = 0; i < kDraws; ++i) {
        ASSERT_TRUE(rv.GetRandom(out));
        ASSERT_EQ(out.size(), 3u);
        ASSERT_TRUE(out[0] >= 0.0 && out[0] <= 1.0 && out[1] >= -5.0 && out[1] <= 5.0 && out[2] >= 10.0 &&
                    out[2] <= 10.5);
        // Only the middle variate is collected, one value per vector, so that the sample holds
        // independent draws of a single distribution.
        second.push_back(out[1]);
    }
    EXPECT_LT(KsStatistic(second, [](double x) { return (x + 5.0) / 10.0; }), kKsCritical);

    // Covariance s * Sigma with s = 2 and Sigma = [[1, 0.6, 0], [0.6, 2, -0.5], [0, -0.5, 1.5]].
    AkSymMatrix sigma(3, true);
    // Only the lower triangle is filled. Element (2, 0) is not set and stays 0 from construction,
    // and the checks below read the matrix in both index orders.
    sigma.SetElem(0, 0, 1.0);
    sigma.SetElem(1, 0, 0.6);
    sigma.SetElem(1, 1, 2.0);
    sigma.SetElem(2, 1, -0.5);
    sigma.SetElem(2, 2, 1.5);
    const std::vector<double> means{1.0, -2.0, 0.5};
    ASSERT_TRUE(rv.SetParamNormal(means, 2.0, sigma));
    EXPECT_FALSE(rv.IsUnivariate());
    std::vector<double> sum(3, 0.0);
    std::vector<double> cross(9, 0.0);
    std::vector<double> first;
    for (int i = 0; i < kDraws; ++i) {
        ASSERT_TRUE(rv.GetRandom(out));
        for (int a = 0; a < 3; ++a) {
            sum[a] += out[a];
            for (int b = 0; b < 3; ++b)
                cross[a * 3 + b] += (out[a] - means[a]) * (out[b] - means[b]);
        }
        // Kept apart from the sums because the moments alone don't show that a variate is normal;
        // its distribution is tested after the loop.
        first.push_back(out[0]);
    }
    for (int a = 0; a < 3; ++a) {
        const double var = 2.0 * sigma.GetElem(a, a);
        // The deviations in cross are taken from the true means, not the sample means, so dividing
        // by kDraws is unbiased and needs no n - 1 correction.
        EXPECT_NEAR(sum[a] / kDraws, means[a], 5.0 * std::sqrt(var / kDraws)) << a;
        for (int b = 0; b < 3; ++b) {
            // sd of a sample covariance: sqrt((s_ab^2 + s_aa s_bb) / n).
            const double sab = 2.0 * sigma.GetElem(a, b);
            // The factor 4 is s * s with s = 2, one for each variance. For elements 0 and 1, sab =
            // 1.2 and se = sqrt((1.44 + 8) / 100000), about 0.0097, so the covariance may be off
            // by about 0.049.
            const double se = std::sqrt((sab * sab + 4.0 * sigma.GetElem(a, a) * sigma.GetElem(b, b)) / kDraws);
            EXPECT_NEAR(cross[a * 3 + b] / kDraws, sab, 5.0 * se) << a << "," << b;
        }
    }
    EXPECT_LT(KsStatistic(first, [](double x) { return StdNormalCdf((x - 1.0) / std::sqrt(2.0)); }), kKsCritical);
}

TEST(AkRandomValues, NormalConfigurationsWithFactorizationResults) {
    AkRandomValues rv;
    // A zero covariance has every pivot redundant: false, but the new settings stay.
    AkSymMatrix zero(2, true);
    // Unlike the refused calls in ConfigurationChecks, this false comes with changed settings, so
    // the return value alone doesn't say which configuration is in force.
    EXPECT_FALSE(rv.SetParamNormal({4.0, 5.0}, 1.0, zero));
    std::vector<double> out;
    ASSERT_TRUE(rv.GetRandom(out));
    // Exact equality is right here, as a zero factor adds nothing to the means.
    EXPECT_EQ(out, (std::vector<double>{4.0, 5.0}));
    // Rank 1 of 2 is accepted.
    AkSymMatrix rank1(2, true);
    // The matrix is v v' with v = (1, 2). Its factor has 1 and 2 in the first column, and the
    // second pivot is 4 - 2 * 2 = 0, so the second variate must be twice the first.
    rank1.SetElem(0, 0, 1.0);
    rank1.SetElem(1, 0, 2.0);
    rank1.SetElem(1, 1, 4.0);
    EXPECT_TRUE(rv.SetParamNormal({0.0, 0.0}, 1.0, rank1));
    ASSERT_TRUE(rv.GetRandom(out));
    EXPECT_NEAR(out[1], 2.0 * out[0], 1e-12);
    // One variate: the univariate normal with variance s * sigma(0, 0).
    AkSymMatrix one(1, true);
    one.SetElem(0, 0, 4.0);
    AkRandomValues a, b;
    // The variance is 2.25 * 4 = 9, so the reference draws with standard deviation 3. Both objects
    // keep the default seed and therefore share the same stream.
    ASSERT_TRUE(a.SetParamNormal({3.0}, 2.25, one));
    EXPECT_TRUE(a.IsUnivariate());
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(a.GetRandom(), b.RVNor(3.0, 3.0));
    AkSymMatrix nonPositive(1, true);
    EXPECT_FALSE(a.SetParamNormal({3.0}, 1.0, nonPositive));
    EXPECT_FALSE(a.SetParamNormal({1.0, 2.0}, 1.0, one));  // order mismatch
}

TEST(AkRandomValues, WishartMeanIsMTimesScale) {
    AkRandomValues rv;
    rv.SetSeed(777);
    AkSymMatrix sigma(3, true);
    sigma.SetElem(0, 0, 2.0);
    sigma.SetElem(1, 0, 0.5);
    sigma.SetElem(1, 1, 1.0);
    sigma.SetElem(2, 0, -0.3);
    sigma.SetElem(2, 1, 0.2);
    sigma.SetElem(2, 2, 0.8);
    const double m = 7.0;
    ASSERT_TRUE(rv.SetParamWishart(3, m, sigma));
    const int draws = 20000;
    // Holds the lower triangle row by row: (0,0), (1,0), (1,1), (2,0), (2,1), (2,2). The loops
    // that fill and read it must advance k in the same order; element (2, 1) is at k = 4.
    std::vector<double> mean(6, 0.0);
    AkSymMatrix w;
    for (int i = 0; i < draws; ++i) {
        ASSERT_TRUE(rv.GetRandom(w));
        ASSERT_EQ(w.GetNRows(), 3);
        for (int r = 0, k = 0; r < 3; ++r)
            for (int c = 0; c <= r; ++c, ++k)
                mean[k] += w.GetElem(r, c) / draws;
    }
    // Var(W_ij) = M (s_ij^2 + s_ii s_jj); five standard errors of the mean.
    for (int r = 0, k = 0; r < 3; ++r)
        for (int c = 0; c <= r; ++c, ++k) {
            const double s = sigma.GetElem(r, c);
            // For element (0, 0), s = 2 gives a mean of 14 and se = sqrt(7 * (4 + 4) / 20000),
            // about 0.053, so the tolerance is about 0.26.
            const double se = std::sqrt(m * (s * s + sigma.GetElem(r, r) * sigma.GetElem(c, c)) / draws);
            EXPECT_NEAR(mean[k], m * s, 5.0 * se) << r << "," << c;
        }

    // Standard Wishart with M = P: mean M times the identity.
    ASSERT_TRUE(rv.SetParamWishart(2, 2.0));
    std::vector<double> smean(3, 0.0);
    for (int i = 0; i < draws; ++i) {
        ASSERT_TRUE(rv.GetRandom(w));
        smean[0] += w.GetElem(0, 0) / draws;
        smean[1] += w.GetElem(1, 0) / draws;
        smean[2] += w.GetElem(1, 1) / draws;
    }
    // With the identity as scale, the variance is 2 * (1 + 1) = 4 on the diagonal and 2 * (0 + 1)
    // = 2 beside it, which gives tolerances of about 0.07 and 0.05.
    EXPECT_NEAR(smean[0], 2.0, 5.0 * std::sqrt(2.0 * 2.0 / draws));
    EXPECT_NEAR(smean[1], 0.0, 5.0 * std::sqrt(2.0 / draws));
    EXPECT_NEAR(smean[2], 2.0, 5.0 * std::sqrt(2.0 * 2.0 / draws));
}

TEST(AkRandomValues, WishartDrawIsTheBartlettProduct) {
    // The draw with scale Sigma = L L' is L (T T') L', T drawn row by row: the diagonal
    // sqrt(chi-square(M - i)) first, then the normals below it.
    AkSymMatrix sigma(2, true);
    sigma.SetElem(0, 0, 4.0);
    sigma.SetElem(1, 0, 2.0);
    sigma.SetElem(1, 1, 5.0);
    // L = [[2, 0], [1, 2]] by hand.
    const double l[2][2] = {{2.0, 0.0}, {1.0, 2.0}};
    AkRandomValues rv, ref;
    rv.SetSeed(5);
    ref.SetSeed(5);
    ASSERT_TRUE(rv.SetParamWishart(2, 3.0, sigma));
    AkSymMatrix w;
    ASSERT_TRUE(rv.GetRandom(w));
    // These three calls must stay in this order, because ref has to use up its stream just as rv
    // did. Drawing the normal before the second chi-square would give other values for all that
    // follows.
    const double t00 = std::sqrt(ref.RVChi(3.0));
    const double t11 = std::sqrt(ref.RVChi(2.0));
    const double t10 = ref.RVSNor();
    const double t[2][2] = {{t00, 0.0}, {t10, t11}};
    double a[2][2];  // T T'
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            a[i][j] = t[i][0] * t[j][0] + t[i][1] * t[j][1];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j <= i; ++j) {
            double v = 0.0;
            for (int p = 0; p < 2; ++p)
                for (int q = 0; q < 2; ++q)
                    v += l[i][p] * a[p][q] * l[j][q];
            // The tolerance is relative for elements above 1 in size and absolute below, so small
            // elements aren't held to a finer accuracy than rounding allows.
            EXPECT_NEAR(w.GetElem(i, j), v, 1e-12 * std::max(1.0, std::fabs(v))) << i << "," << j;
        }
}

TEST(AkRandomValues, SourceSwitching) {
    AkRandomValues rv;
    // Both sources are local objects, so rv must only refer to them; deleting one when it switches
    // would be an error.
    AkURandom first(10, true, false, nullptr);
    AkURandom second(20, true, false, nullptr);
    EXPECT_FALSE(rv.SetURNGPtr(nullptr));
    EXPECT_TRUE(rv.SetURNGPtr(&first));
    EXPECT_EQ(rv.GetURNGPtr(), &first);
    AkURandom ref10(10, true, false, nullptr);
    EXPECT_EQ(rv.GetRandom(), ref10.GetRandom());
    // Over a source the caller attached, a new one is taken all the same; the old one stays
    // the caller's and remains usable.
    EXPECT_TRUE(rv.SetURNGPtr(&second));
    EXPECT_EQ(rv.GetURNGPtr(), &second);
    AkURandom ref20(20, true, false, nullptr);
    EXPECT_EQ(rv.GetRandom(), ref20.GetRandom());
    // first and ref10 have each given one value, so equality shows that the switch neither reset
    // the old source nor drew from it. The check on second at the end works the same way.
    EXPECT_EQ(first.GetRandom(), ref10.GetRandom());
    // SetSeed installs an owned source again and leaves the caller's alone.
    rv.SetSeed(30);
    EXPECT_NE(rv.GetURNGPtr(), &second);
    EXPECT_EQ(second.GetRandom(), ref20.GetRandom());
}

TEST(AkRandomValues, PortableSourceSeededZeroDoesNotStick) {
    // A congruential source seeded 0 would stay at 0 for ever, and the gamma and beta draws
    // that redraw zeros would never return.
    AkURandom zero(0, true, false, nullptr);
    AkRandomValues rv;
    ASSERT_TRUE(rv.SetURNGPtr(&zero));
    // Coming to an end is part of what is tested: a source stuck at 0 would keep the loop from
    // finishing.
    for (int i = 0; i < 100; ++i) {
        const double g = rv.RVGam(0.4, 1.0);
        ASSERT_GE(g, 0.0);
        ASSERT_FALSE(AkMV::IsMissing(g));
    }
}

TEST(AkRandomValues, Display) {
    std::ostringstream text;
    // The output stream is shared by the whole program, so it is saved and put back before the
    // text is compared. No ASSERT stands in between, since leaving early would keep it pointing at
    // a destroyed local stream.
    std::ostream* saved = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(text);
    AkRandomValues rv;
    // The second argument is the variance, which is why the expected text shows sigma squared 4
    // and sigma 2.
    rv.SetParamNormal(1.5, 4.0);
    rv.Display();
    AkDisplay_820::SetOutStream(*saved);
    const std::string expect =
        "\nAkRandomValues display start\nCurrent seed = 34567\nComputational tolerance = 1e-12"
        "\nStandard uniform random number generator is defined\nDistribution type: Normal"
        "\nDistribution is univariate\nDistribution is not standard\nNormal mean = 1.5"
        "\nNormal sigma squared = 4\nNormal sigma = 2\nAkRandomValues display end";
    EXPECT_EQ(text.str(), expect);

    std::ostringstream wishart;
    AkDisplay_820::SetOutStream(wishart);
    // The scale is the identity, yet the text below expects "not standard": passing a scale matrix
    // is enough to make a Wishart setting non-standard.
    AkSymMatrix sigma(2, true);
    sigma.SetElem(0, 0, 1.0);
    sigma.SetElem(1, 1, 1.0);
    rv.SetParamWishart(2, 4.0, sigma);
    rv.Display();
    AkDisplay_820::SetOutStream(*saved);
    const std::string w = wishart.str();
    // Searches for fragments because the matrix elements are printed by AkSymMatrix, whose format
    // this test doesn't fix beyond its opening line.
    EXPECT_NE(w.find("\nDistribution type: Wishart\nDistribution is multivariate\nNumber of variates = 2"
                     "\nDistribution is not standard\nWishart parameter P = 2\nWishart parameter M = 4"
                     "\nWishart scale matrix:\nAkSymMatrix display start"),
              std::string::npos)
        << w;
    EXPECT_NE(w.find("\nCholesky factor fmWishartChol:\nAkSymMatrix display start"), std::string::npos);
}

}  // namespace ak_random_variate_test
