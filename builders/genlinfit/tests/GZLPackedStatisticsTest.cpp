// The goodness-of-fit pass (deviance, Pearson chi-square, the constant part of the
// log-likelihood) over packed rows read in place gives what it gives over the records, for the
// Poisson log and binomial logit means formed in the pass and for families that keep the link
// calls, at ordinary and at extreme linear predictors (means beyond the exponent range, means
// underflowing to 0, probabilities of exactly 0 and 1); and the Poisson constant part, whose
// ln y! of small whole counts is worked out once, equals -sum f w ln y! computed here with
// std::lgamma, for small counts, counts beyond the kept range and counts that are not whole.

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLPostStatFactory.h"
#include "genlinfit/GZLSettings.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"

#include "GZLFitFixture.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace gzl_packed_statistics_test {

using AkCommon_820::AkMV;
using GZLM_NAMESPACE_800::GZLDesignMatrix;
using GZLM_NAMESPACE_800::GZLPostStatFactory;
using GZLM_NAMESPACE_800::GZLSettings;

constexpr double kRelative = 1e-12;

enum Col { kA = 0, kX, kF, kW, kCount, kPositive, kEvents, kTrials, kBinary };

// Generated records: a factor of 3 levels, a normal covariate, a frequency weight of 1 or 2, a
// scale weight that varies, a count (small whole numbers, every 50th record a count above 1024,
// every 70th one that is not whole), a positive response, events of 0 to 3 trials and a 0/1
// response.
std::vector<std::vector<double>> Records(int n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < n; ++i) {
        const double a = static_cast<double>(i % 3);
        const double x = normal(rng);
        const double f = uniform(rng) < 0.3 ? 2.0 : 1.0;
        const double w = 0.5 + 0.25 * static_cast<double>(i % 4);
        double count = std::floor(6.0 * uniform(rng));
        if (i % 50 == 7)
            count = 1024.0 + static_cast<double>(i);
        if (i % 70 == 3)
            count = 2.5 + static_cast<double>(i % 11);
        const double trials = 1.0 + static_cast<double>(i % 3);
        const double events = std::floor((trials + 1.0) * uniform(rng));
        rows.push_back({a, x, f, w, count, std::fabs(x) + 0.5, events > trials ? trials : events, trials,
                        uniform(rng) < 1.0 / (1.0 + std::exp(0.3 - 0.8 * x)) ? 1.0 : 0.0});
    }
    return rows;
}

struct Sums {
    double deviance;
    double pearson;
    double constant;
    int bad;
    long status;
    bool ownPatterns;  // every record its own pattern (single 0/1 dependent)
};

Sums PostPass(const GZLSettings& base, const std::vector<std::vector<double>>& rows, const std::vector<double>& beta,
              bool packed, bool constantOnly = false) {
    gzlfit::PackedFitted design(base, rows, packed);
    GZLDesignMatrix& dm = design.dm;
    GZLPostStatFactory post(dm);
    const AkCommon_820::AkStatus st = constantOnly ? post.ComputeConstantPart(beta, 1.0) : post.Compute(beta, 1.0);
    return {post.GetDevianceValue(), post.GetPearsonValue(), post.GetLikeliConstPartValue(), post.GetNBadRecords(),
            st.GetErrorCode(), dm.AggregateRowsAreRecordRows()};
}

void ExpectSame(double packed, double records, const std::string& what) {
    if (AkMV::IsMissing(records) || std::isnan(records)) {
        EXPECT_TRUE(AkMV::IsMissing(packed) || std::isnan(packed)) << what << " = " << packed;
        return;
    }
    if (std::isinf(records)) {  // a sum that overflowed overflows both ways
        EXPECT_EQ(packed, records) << what;
        return;
    }
    EXPECT_NEAR(packed, records, kRelative * std::max(std::fabs(records), 1e-300)) << what;
}

enum class Response { kOwn, kEventsTrials, kBinary };

// The factor a and the covariate x as effects; without the factor, x alone.
GZLSettings Settings(AkConst::DistType dist, AkConst::LinkType link, Response response, bool withFactor = true) {
    static const std::vector<int> vars = {kA, kX};
    GZLSettings s;
    s.SetInterceptUse(true);
    EXPECT_GT(s.AddFactor(kA, 3), 0);
    EXPECT_GT(s.AddCovariate(kX), 0);
    if (response == Response::kEventsTrials) {
        EXPECT_TRUE(s.SetEventsTrials(kEvents, kTrials));
    } else if (response == Response::kBinary) {
        EXPECT_TRUE(s.SetDependent(kBinary));
        EXPECT_TRUE(s.SetDependentRefCateg(0));
    } else {
        EXPECT_TRUE(s.SetDependent(dist == AkConst::DIST_POISSON ? kCount : kPositive));
    }
    EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
    EXPECT_TRUE(s.SetRegrWeightVar(kW));
    s.SetDistType(dist);
    s.SetLinkType(link);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    if (withFactor) {
        EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {kA})));
    }
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kX)));
    return s;
}

TEST(GZLPackedStatisticsTest, GoodnessOfFitPassAgreesWithAndWithoutPackedRows) {
    struct Case {
        const char* name;
        AkConst::DistType dist;
        AkConst::LinkType link;
        Response response;
        std::vector<double> beta;  // intercept, a = 0, 1, 2, x
    };
    const std::vector<Case> cases = {
        {"Poisson log", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn, {0.9, 0.1, -0.3, 0.0, 0.5}},
        {"Poisson log, predictors beyond the exponent range", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn,
         {0.0, 0.0, 0.0, 0.0, 400.0}},
        {"Poisson log, means underflowing to 0", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn,
         {-300.0, 0.0, 0.0, 0.0, 200.0}},
        {"binomial logit, events of trials", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kEventsTrials,
         {-0.2, 0.3, 0.0, 0.1, -0.8}},
        {"binomial logit, means at 0 and 1", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kEventsTrials,
         {0.0, 0.0, 0.0, 0.0, 800.0}},
        {"binomial logit, probabilities near 0 and 1", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT,
         Response::kEventsTrials, {0.0, 0.0, 0.0, 0.0, 30.0}},
        {"gamma log", AkConst::DIST_GAMMA, AkConst::LINK_LOG, Response::kOwn, {0.5, 0.1, 0.2, 0.0, 0.3}},
        {"Poisson identity", AkConst::DIST_POISSON, AkConst::LINK_IDENTITY, Response::kOwn, {3.0, 0.2, 0.1, 0.0, 0.3}},
    };
    const auto rows = Records(900, 23u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GZLSettings s = Settings(c.dist, c.link, c.response);
        const Sums p = PostPass(s, rows, c.beta, true);
        const Sums r = PostPass(s, rows, c.beta, false);
        EXPECT_EQ(p.status, r.status);
        EXPECT_EQ(p.bad, r.bad);
        ExpectSame(p.deviance, r.deviance, "deviance");
        ExpectSame(p.pearson, r.pearson, "Pearson chi-square");
        ExpectSame(p.constant, r.constant, "constant part");
    }
}

TEST(GZLPackedStatisticsTest, PoissonConstantPartIsMinusLogFactorials) {
    const auto rows = Records(900, 29u);
    double expected = 0.0;
    for (const auto& row : rows)
        expected -= row[kF] * row[kW] * std::lgamma(row[kCount] + 1.0);
    const GZLSettings s = Settings(AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn);
    for (bool packed : {true, false}) {
        SCOPED_TRACE(packed ? "packed rows" : "records");
        const Sums sums = PostPass(s, rows, {0.9, 0.1, -0.3, 0.0, 0.5}, packed);
        EXPECT_EQ(sums.status, 0);
        EXPECT_NEAR(sums.constant, expected, kRelative * std::fabs(expected));
    }
}

// The Poisson log form over packed rows sums its rows in line; each total equals to the bit the
// one the records give (the row-by-row road through the family's objects), with counts of 0, 1,
// beyond the kept ln y!, large and not whole, weights of all sizes, offsets, and rows at the
// link's limits (the mean defined up to eta 709 exactly, 0 below -708, where the row is bad).
std::uint64_t Bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

TEST(GZLPackedStatisticsTest, PoissonLogTotalsOverPackedRowsSameBitsAsRecords) {
    constexpr int kOffset = kBinary + 1;
    struct Special {
        double x, count, f, w, offset;
    };
    // Ordinary rows (three blocks and a part of one) with one special row every 37th.
    auto rowsWith = [](const std::vector<Special>& specials, unsigned seed) {
        std::mt19937_64 rng(seed);
        std::normal_distribution<double> normal(0.0, 1.0);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        std::vector<std::vector<double>> rows;
        std::size_t next = 0;
        for (int i = 0; i < 420; ++i) {
            double x = normal(rng), count = std::floor(-std::log(uniform(rng)) * 3.0);
            double f = uniform(rng) < 0.3 ? 3.0 : 1.0, w = 0.25 + uniform(rng), offset = 0.5 * normal(rng);
            if (i % 37 == 5 && next < specials.size()) {
                const Special& sp = specials[next++];
                x = sp.x, count = sp.count, f = sp.f, w = sp.w, offset = sp.offset;
            }
            rows.push_back({0.0, x, f, w, count, 1.0, 0.0, 1.0, 0.0, offset});
        }
        return rows;
    };
    struct Case {
        const char* name;
        std::vector<Special> specials;
        std::vector<double> beta;  // intercept, x
        int bad;                   // rows without a mean or a term: worked out by hand
    };
    const double above709 = std::nextafter(709.0, 800.0), below708 = std::nextafter(-708.0, -800.0);
    const std::vector<Case> cases = {
        {"ordinary rows", {}, {0.4, -0.7}, 0},
        {"counts 0, 1, 1023, 1024, beyond and not whole",
         {{0.1, 0.0, 1.0, 1.0, 0.0},
          {0.2, 1.0, 1.0, 1.0, 0.0},
          {1.0, 1023.0, 1.0, 1.0, 5.0},
          {1.0, 1024.0, 2.0, 1.0, 5.0},
          {2.0, 1.0e6, 1.0, 0.5, 12.0},
          {0.3, 2.5, 1.0, 1.0, 0.0},
          {0.3, 1.0e-3, 1.0, 1.0, 0.0},
          {0.3, 4.0, 1.0, 1.0, 0.0}},
         {0.4, -0.7},
         0},
        // (A weight of 0 fails the design's checks; two tiny ones make a product of 0.)
        {"weights tiny, huge and of a product 0",
         {{0.1, 2.0, 1.0, 1.0e-300, 0.0},
          {0.1, 3.0, 1.0e6, 1.0e-310, 0.0},
          {0.1, 3.0, 1.0e8, 1.0e8, 0.0},
          {0.1, 3.0, 1.0e-200, 1.0e-200, 0.0},
          {0.1, 0.0, 1.0e-200, 1.0e-200, 0.0}},
         {0.4, -0.7},
         2},
        {"predictors at the link's lower limit",
         {{-708.0, 0.0, 1.0, 1.0, 0.0},
          {-708.0, 2.0, 1.0, 1.0, 0.0},
          {below708, 0.0, 1.0, 1.0, 0.0},
          {below708, 2.0, 1.0, 1.0, 0.0},
          {-700.0, 3.0, 1.0, 1.0, -8.0},
          {-1.0e4, 1.0, 1.0, 1.0, 0.0}},
         {0.0, 1.0},
         3},
        {"a predictor at the upper limit", {{709.0, 3.0, 1.0, 1.0e-300, 0.0}}, {0.0, 1.0}, 0},
        {"a predictor above the upper limit", {{above709, 3.0, 1.0, 1.0, 0.0}}, {0.0, 1.0}, 1},
        {"an offset above the upper limit", {{0.0, 3.0, 1.0, 1.0, 710.0}}, {0.0, 1.0}, 1},
    };
    GZLSettings s = Settings(AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn, false);
    ASSERT_TRUE(s.SetOffset(kOffset));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = rowsWith(c.specials, 53u);
        const Sums p = PostPass(s, rows, c.beta, true);
        const Sums r = PostPass(s, rows, c.beta, false);
        EXPECT_EQ(p.status, r.status);
        EXPECT_EQ(p.bad, c.bad);
        EXPECT_EQ(r.bad, c.bad);
        EXPECT_EQ(Bits(p.deviance), Bits(r.deviance)) << p.deviance << " against " << r.deviance;
        EXPECT_EQ(Bits(p.pearson), Bits(r.pearson)) << p.pearson << " against " << r.pearson;
        EXPECT_EQ(Bits(p.constant), Bits(r.constant)) << p.constant << " against " << r.constant;
    }
}

// A single 0/1 dependent whose records have patterns of their own sums its packed rows in line
// under the logit link: each total equals to the bit the one its aggregated rows give, with
// means about 1/2, means rounded to 1 or beyond the link's range (rows left to the objects),
// rows at the range's ends, and large and small weights.
TEST(GZLPackedStatisticsTest, SingleBinaryLogitTotalsOverPackedRowsSameBitsAsAggregatedRows) {
    auto rows = Records(4200, 59u);
    const double specials[] = {709.0,  std::nextafter(709.0, 800.0),  -708.0, std::nextafter(-708.0, -800.0),
                               36.7,   37.0,  38.0, -745.0, -36.9, 1.0e-300, -0.0, 1.0e4};
    std::size_t at = 11;
    for (double x : specials) {
        for (double y : {0.0, 1.0}) {
            rows[at][kA] = y;  // a pattern of its own (the slope cases give a no weight)
            rows[at][kX] = x;
            rows[at][kBinary] = y;
            at += 97;
        }
    }
    rows[3100][kF] = 1.0e3;
    rows[3200][kW] = 1.0e-3;
    const GZLSettings s = Settings(AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kBinary);
    const std::vector<std::vector<double>> betas = {
        {-0.3, 0.1, 0.0, 0.2, 0.8}, {0.0, 0.0, 0.0, 0.0, 1.0}, {0.0, 0.0, 0.0, 0.0, 45.0}, {0.0, 0.0, 0.0, 0.0, 800.0}};
    for (const auto& beta : betas) {
        SCOPED_TRACE("slope " + std::to_string(beta[4]));
        const Sums p = PostPass(s, rows, beta, true);
        const Sums r = PostPass(s, rows, beta, false);
        EXPECT_TRUE(p.ownPatterns);
        EXPECT_EQ(p.status, r.status);
        EXPECT_EQ(p.bad, r.bad);
        EXPECT_EQ(Bits(p.deviance), Bits(r.deviance)) << p.deviance << " against " << r.deviance;
        EXPECT_EQ(Bits(p.pearson), Bits(r.pearson)) << p.pearson << " against " << r.pearson;
        EXPECT_EQ(Bits(p.constant), Bits(r.constant)) << p.constant << " against " << r.constant;
    }
}

// The constant part alone: the same total and the same status as the whole pass, also when the
// leading rows are rejected (means beyond the exponent range for the largest covariates) and
// when every row is (the whole pass fails, so does the short one).
TEST(GZLPackedStatisticsTest, ConstantPartAloneAgreesWithTheWholePass) {
    auto rows = Records(600, 31u);
    rows[0][kX] = 5.0;
    rows[1][kX] = 4.0;
    struct Case {
        const char* name;
        AkConst::DistType dist;
        AkConst::LinkType link;
        Response response;
        std::vector<double> beta;
    };
    const std::vector<Case> cases = {
        {"Poisson log", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn, {0.9, 0.1, -0.3, 0.0, 0.5}},
        {"Poisson log, the first rows rejected", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn,
         {0.0, 0.0, 0.0, 0.0, 150.0}},
        {"Poisson log, every row rejected", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn,
         {1000.0, 0.0, 0.0, 0.0, 0.0}},
        {"binomial logit, events of trials", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kEventsTrials,
         {-0.2, 0.3, 0.0, 0.1, -0.8}},
        {"gamma log", AkConst::DIST_GAMMA, AkConst::LINK_LOG, Response::kOwn, {0.5, 0.1, 0.2, 0.0, 0.3}},
    };
    for (const Case& c : cases) {
        for (bool packed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (packed ? ", packed rows" : ", records"));
            const GZLSettings s = Settings(c.dist, c.link, c.response);
            const Sums whole = PostPass(s, rows, c.beta, packed);
            const Sums alone = PostPass(s, rows, c.beta, packed, true);
            EXPECT_EQ(alone.status, whole.status);
            if (whole.status == 0) {
                EXPECT_EQ(alone.constant, whole.constant);
            }
        }
    }
}

// A single 0/1 dependent whose every record has a pattern of its own (more records than the
// strategy probes) sums over the packed rows themselves; with repeated patterns it keeps the
// aggregated rows.
TEST(GZLPackedStatisticsTest, SingleBinaryDependentOverItsOwnPatterns) {
    const auto distinct = Records(4200, 37u);
    auto repeated = distinct;
    for (std::size_t i = 1; i < repeated.size(); i += 2) {
        repeated[i][kA] = repeated[i - 1][kA];
        repeated[i][kX] = repeated[i - 1][kX];
    }
    const GZLSettings s = Settings(AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kBinary);
    struct Case {
        const char* name;
        const std::vector<std::vector<double>>* rows;
        bool ownPatterns;
        std::vector<double> beta;
    };
    const std::vector<Case> cases = {
        {"own patterns", &distinct, true, {-0.3, 0.1, 0.0, 0.2, 0.8}},
        {"own patterns, probabilities of 0 and 1", &distinct, true, {0.0, 0.0, 0.0, 0.0, 800.0}},
        {"repeated patterns", &repeated, false, {-0.3, 0.1, 0.0, 0.2, 0.8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sums p = PostPass(s, *c.rows, c.beta, true);
        const Sums r = PostPass(s, *c.rows, c.beta, false);
        EXPECT_EQ(p.ownPatterns, c.ownPatterns);
        EXPECT_EQ(p.status, r.status);
        EXPECT_EQ(p.bad, r.bad);
        ExpectSame(p.deviance, r.deviance, "deviance");
        ExpectSame(p.pearson, r.pearson, "Pearson chi-square");
        ExpectSame(p.constant, r.constant, "constant part");
        const Sums alone = PostPass(s, *c.rows, c.beta, true, true);
        EXPECT_EQ(alone.status, p.status);
        EXPECT_EQ(alone.constant, p.constant);
    }
}

// The constant part alone, whose single 0/1 dependent's event indicators are read a block at a
// time, gives the whole pass's part and status, asks cancel as often (once a row and once before)
// and stops where it is told to: for either reference category and with stored values that are
// neither the bits of 0 nor of 1 (-0, a category 0 taken from the settings).
TEST(GZLPackedStatisticsTest, ConstantPartAloneOfASingleBinaryDependentReadsAndCancelsAsTheWholePass) {
    const auto plain = Records(4200, 43u);
    auto negativeZeros = plain;
    for (std::size_t i = 0; i < negativeZeros.size(); i += 3) {
        if (negativeZeros[i][kBinary] == 0.0)
            negativeZeros[i][kBinary] = -0.0;
    }
    struct Case {
        const char* name;
        const std::vector<std::vector<double>>* rows;
        int referenceCategory;
    };
    const std::vector<Case> cases = {
        {"reference category 0", &plain, 0},
        {"reference category 1", &plain, 1},
        {"stored -0", &negativeZeros, 0},
        {"stored -0, reference category 1", &negativeZeros, 1},
    };
    const std::vector<double> beta = {-0.3, 0.1, 0.0, 0.2, 0.8};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GZLSettings s = Settings(AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kBinary);
        ASSERT_TRUE(s.SetDependentRefCateg(c.referenceCategory));
        gzlfit::PackedFitted design(s, *c.rows, true);
        ASSERT_TRUE(design.dm.AggregateRowsAreRecordRows());
        struct Pass {
            long status;
            double constant;
            int bad;
            int cancelCalls;
        };
        auto run = [&](bool constantOnly, int cancelAt) {
            gzlfit::CancelAt cancel(cancelAt);
            design.settings.SetCancelPointer(&cancel);
            GZLPostStatFactory post(design.dm);
            const AkCommon_820::AkStatus st =
                constantOnly ? post.ComputeConstantPart(beta, 1.0) : post.Compute(beta, 1.0);
            design.settings.SetCancelPointer(nullptr);
            return Pass{st.GetErrorCode(), post.GetLikeliConstPartValue(), post.GetNBadRecords(), cancel.fCalls};
        };
        const Pass whole = run(false, 1 << 30);
        const Pass alone = run(true, 1 << 30);
        EXPECT_EQ(whole.status, 0);
        EXPECT_EQ(alone.status, whole.status);
        EXPECT_EQ(alone.constant, whole.constant);
        EXPECT_EQ(alone.bad, whole.bad);
        EXPECT_EQ(alone.cancelCalls, whole.cancelCalls);
        EXPECT_EQ(alone.cancelCalls, static_cast<int>(c.rows->size()) + 1);
        // Told to stop within the second block of rows, both stop there.
        const Pass stoppedWhole = run(false, 400);
        const Pass stoppedAlone = run(true, 400);
        EXPECT_EQ(stoppedWhole.status, AkCommon_820::AkStatusCodes::kCancelled);
        EXPECT_EQ(stoppedAlone.status, AkCommon_820::AkStatusCodes::kCancelled);
        EXPECT_EQ(stoppedAlone.cancelCalls, 400);
    }
}

// A whole fit through ComputeScaleAndStats with and without packed rows: the goodness-of-fit
// pass and the second statistics pass (robust middle matrix, the Hessian for predictions, the
// score test of the scale) give the same, for a fixed, a Pearson and a maximum-likelihood
// scale, with Fisher scoring and Newton-Raphson.
TEST(GZLPackedStatisticsTest, StatisticsPassesAgreeWithAndWithoutPackedRows) {
    const auto rows = Records(4200, 41u);
    struct Case {
        const char* name;
        AkConst::DistType dist;
        AkConst::LinkType link;
        Response response;
        GZLConst_800::ScaleMethod scale;
    };
    const std::vector<Case> cases = {
        {"Poisson log", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn, GZLConst_800::SCALE_FIXED},
        {"Poisson log, Pearson scale", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn,
         GZLConst_800::SCALE_PEARSON},
        {"binomial logit, own patterns", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kBinary,
         GZLConst_800::SCALE_FIXED},
        {"binomial logit, events of trials", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kEventsTrials,
         GZLConst_800::SCALE_FIXED},
        {"gamma log, scale by maximum likelihood", AkConst::DIST_GAMMA, AkConst::LINK_LOG, Response::kOwn,
         GZLConst_800::SCALE_MLE},
    };
    struct Fit {
        long status;
        double deviance, pearson, loglik, lm, lmP;
        std::vector<double> robust, estimates;
    };
    for (const Case& c : cases) {
        for (bool newton : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (newton ? ", Newton-Raphson" : ", Fisher scoring"));
            GZLSettings s = Settings(c.dist, c.link, c.response);
            s.SetScaleType(c.scale);
            s.SetCovbType(AkConst::COVB_ROBUST);
            if (newton)
                s.SetHessianCompMethod(AkConst::HESSIAN_NEWTON_RAPHSON);
            auto fit = [&](bool packed) {
                GZLSettings settings = gzlfit::WithPackedRows(s, packed);
                GZLDesignMatrix dm(settings);
                aktest::VectorRecordSource src(rows);
                EXPECT_FALSE(dm.InputData(src).IsError());
                dm.SetMultiPassData(src);
                GZLM_NAMESPACE_800::GZLOptimizerForGZLM opt(dm);
                AkCommon_820::AkStatus st = opt.BuildModel();
                if (!st.IsError())
                    st = opt.ComputeScaleAndStats(false, 0.0);
                EXPECT_EQ(dm.HasPackedRows(), packed);
                return Fit{st.GetErrorCode(),        opt.GetDevianceValue(), opt.GetPearsonValue(),
                           opt.GetFullLikelihoodValue(), opt.GetLMValue(),  opt.GetLMPValue(),
                           opt.GetPartRobCovMatrix().AsVectorConst(), opt.GetParameters(true)};
            };
            const Fit p = fit(true);
            const Fit r = fit(false);
            ASSERT_EQ(p.status, r.status);
            ASSERT_EQ(p.status, 0);
            ExpectSame(p.deviance, r.deviance, "deviance");
            ExpectSame(p.pearson, r.pearson, "Pearson chi-square");
            ExpectSame(p.loglik, r.loglik, "log-likelihood");
            ExpectSame(p.lm, r.lm, "score test");
            ExpectSame(p.lmP, r.lmP, "score test p");
            ASSERT_EQ(p.estimates.size(), r.estimates.size());
            for (std::size_t i = 0; i < p.estimates.size(); ++i)
                ExpectSame(p.estimates[i], r.estimates[i], "estimate " + std::to_string(i));
            ASSERT_EQ(p.robust.size(), r.robust.size());
            ASSERT_FALSE(r.robust.empty());
            for (std::size_t i = 0; i < p.robust.size(); ++i)
                ExpectSame(p.robust[i], r.robust[i], "robust middle " + std::to_string(i));
        }
    }
}

// The second statistics pass without a robust matrix, a Hessian, a score test or the kernel at
// the final scale only counts the rows whose mean the link gives: over packed rows in place
// (filled by a later pass, or by the first pass for covariates alone) the same counts and status
// as over the records, also where the means leave the exponent range (rows rejected) and where
// every row is rejected.
TEST(GZLPackedStatisticsTest, SecondPassCountsAgreeWithAndWithoutPackedRows) {
    const auto rows = Records(1500, 43u);
    struct Case {
        const char* name;
        AkConst::DistType dist;
        AkConst::LinkType link;
        Response response;
        bool covariateOnly;
        std::vector<double> beta;
    };
    const std::vector<Case> cases = {
        {"Poisson log", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn, false, {0.9, 0.1, -0.3, 0.0, 0.5}},
        {"Poisson log, some means beyond the exponent range", AkConst::DIST_POISSON, AkConst::LINK_LOG,
         Response::kOwn, false, {0.0, 0.0, 0.0, 0.0, 400.0}},
        {"Poisson log, every mean beyond the exponent range", AkConst::DIST_POISSON, AkConst::LINK_LOG,
         Response::kOwn, false, {800.0, 0.0, 0.0, 0.0, 0.0}},
        {"Poisson log, covariate alone", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn, true,
         {0.0, 300.0}},
        {"binomial logit, events of trials", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kEventsTrials,
         false, {-0.2, 0.3, 0.0, 0.1, -0.8}},
        {"binomial logit, single dependent", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kBinary, false,
         {-0.2, 0.3, 0.0, 0.1, 900.0}},
        {"gamma log", AkConst::DIST_GAMMA, AkConst::LINK_LOG, Response::kOwn, true, {0.5, 720.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GZLSettings s = Settings(c.dist, c.link, c.response, !c.covariateOnly);
        struct Counts {
            int bad, score;
            long status;
        };
        auto run = [&](bool packed) {
            gzlfit::PackedFitted design(s, rows, packed);
            GZLM_NAMESPACE_800::GZLSecondPostStatFactory second(design.dm, nullptr, nullptr);
            const AkCommon_820::AkStatus st = second.Compute(1.0, c.beta);
            return Counts{second.GetNBadRecords(), second.GetNBadRecordsForScore(), st.GetErrorCode()};
        };
        const Counts p = run(true), r = run(false);
        EXPECT_EQ(p.bad, r.bad);
        EXPECT_EQ(p.score, r.score);
        EXPECT_EQ(p.status, r.status);
    }
}

// The second statistics pass that only counts the rows with a mean takes the goodness-of-fit
// pass's counts over the same packed rows at the same estimates instead of reading the rows:
// the counts equal those of its own pass (bad rows, the score's bad rows, the status), for
// the Poisson log and single 0/1 logit roads (means beyond the exponent range left to the row
// objects), the events-of-trials logit and a family whose link is called per row, also where
// every row is rejected. Records, aggregated patterns, the constant part alone and a
// cancelled pass leave the counts unknown, and unknown counts change nothing.
TEST(GZLPackedStatisticsTest, SecondPassTakesTheGoodnessOfFitPassCounts) {
    // More records than the single 0/1 dependent's pattern check probes.
    const auto rows = Records(4200, 47u);
    struct Case {
        const char* name;
        AkConst::DistType dist;
        AkConst::LinkType link;
        Response response;
        bool covariateOnly;
        std::vector<double> beta;
        int withoutMean;  // -1: some, not counted here
    };
    const std::vector<Case> cases = {
        {"Poisson log", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn, false, {0.9, 0.1, -0.3, 0.0, 0.5}, 0},
        {"Poisson log, some means beyond the exponent range", AkConst::DIST_POISSON, AkConst::LINK_LOG,
         Response::kOwn, false, {0.0, 0.0, 0.0, 0.0, 400.0}, -1},
        {"Poisson log, every mean beyond the exponent range", AkConst::DIST_POISSON, AkConst::LINK_LOG,
         Response::kOwn, false, {800.0, 0.0, 0.0, 0.0, 0.0}, 4200},
        {"Poisson log, covariate alone", AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn, true,
         {0.0, 300.0}, -1},
        {"binomial logit, events of trials", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kEventsTrials,
         false, {-0.2, 0.3, 0.0, 0.1, -0.8}, 0},
        {"binomial logit, single dependent, probabilities of 0 and 1", AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT,
         Response::kBinary, false, {-0.2, 0.3, 0.0, 0.1, 900.0}, 0},
        {"binomial probit, single dependent", AkConst::DIST_BINOMIAL, AkConst::LINK_PROBIT, Response::kBinary, false,
         {-0.2, 0.3, 0.0, 0.1, 0.7}, 0},
        {"gamma log, some means beyond the exponent range", AkConst::DIST_GAMMA, AkConst::LINK_LOG, Response::kOwn,
         true, {0.5, 720.0}, -1},
    };
    struct Counts {
        int bad, score;
        long status;
    };
    auto second = [](GZLDesignMatrix& dm, const std::vector<double>& beta,
                     const GZLM_NAMESPACE_800::GZLPackedMeanCounts* given) {
        GZLM_NAMESPACE_800::GZLSecondPostStatFactory pass(dm, nullptr, nullptr);
        if (given != nullptr)
            pass.UsePackedMeanCounts(*given);
        const AkCommon_820::AkStatus st = pass.Compute(1.0, beta);
        return Counts{pass.GetNBadRecords(), pass.GetNBadRecordsForScore(), st.GetErrorCode()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GZLSettings s = Settings(c.dist, c.link, c.response, !c.covariateOnly);
        gzlfit::PackedFitted design(s, rows, true);
        GZLPostStatFactory post(design.dm);
        post.Compute(c.beta, 1.0);
        const GZLM_NAMESPACE_800::GZLPackedMeanCounts counts = post.GetPackedMeanCounts();
        ASSERT_TRUE(counts.known);
        EXPECT_EQ(counts.withMean + counts.withoutMean, design.dm.GetPackedRowCount());
        if (c.withoutMean >= 0) {
            EXPECT_EQ(counts.withoutMean, c.withoutMean);
        } else {
            EXPECT_GT(counts.withoutMean, 0);
            EXPECT_GT(counts.withMean, 0);
        }
        const Counts own = second(design.dm, c.beta, nullptr);
        const Counts taken = second(design.dm, c.beta, &counts);
        EXPECT_EQ(taken.bad, own.bad);
        EXPECT_EQ(taken.score, own.score);
        EXPECT_EQ(taken.status, own.status);
        EXPECT_EQ(own.bad, counts.withoutMean);
    }

    const std::vector<double> beta = {0.0, 0.0, 0.0, 0.0, 400.0};
    const GZLSettings poisson = Settings(AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn);
    {
        SCOPED_TRACE("records");
        gzlfit::PackedFitted design(poisson, rows, false);
        GZLPostStatFactory post(design.dm);
        post.Compute(beta, 1.0);
        EXPECT_FALSE(post.GetPackedMeanCounts().known);
    }
    {
        SCOPED_TRACE("the constant part alone");
        gzlfit::PackedFitted design(poisson, rows, true);
        GZLPostStatFactory post(design.dm);
        post.Compute(beta, 1.0);
        post.ComputeConstantPart(beta, 1.0);
        EXPECT_FALSE(post.GetPackedMeanCounts().known);
    }
    {
        SCOPED_TRACE("a cancelled pass");
        gzlfit::CancelAt cancel(100);
        gzlfit::PackedFitted design(poisson, rows, true);
        design.settings.SetCancelPointer(&cancel);
        GZLPostStatFactory post(design.dm);
        EXPECT_EQ(post.Compute(beta, 1.0).GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
        EXPECT_FALSE(post.GetPackedMeanCounts().known);
    }
    {
        SCOPED_TRACE("repeated patterns of a single 0/1 dependent");
        auto repeated = rows;
        for (std::size_t i = 1; i < repeated.size(); i += 2) {
            repeated[i][kA] = repeated[i - 1][kA];
            repeated[i][kX] = repeated[i - 1][kX];
        }
        const GZLSettings binary = Settings(AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kBinary);
        gzlfit::PackedFitted design(binary, repeated, true);
        GZLPostStatFactory post(design.dm);
        post.Compute(beta, 1.0);
        const GZLM_NAMESPACE_800::GZLPackedMeanCounts counts = post.GetPackedMeanCounts();
        EXPECT_FALSE(counts.known);
        const Counts own = second(design.dm, beta, nullptr);
        const Counts taken = second(design.dm, beta, &counts);
        EXPECT_EQ(taken.bad, own.bad);
        EXPECT_EQ(taken.status, own.status);
    }
}

// The Poisson log pass over packed rows takes a constant part summed earlier over the same rows
// at the same scale (the one the starting point's pass found) instead of adding each row's term:
// the totals, the bad rows and the status are those of the pass that adds the terms itself, to
// the bit, with rows on the row objects' road (means beyond the exponent range, counts of 0,
// counts that are not whole or beyond the kept ln y!) and at scales 1 and 2.5; a part found at
// another scale is not taken. Records and a pass that fails leave the part unknown, and the
// logit has none.
TEST(GZLPackedStatisticsTest, PoissonPassTakesAKnownConstantPart) {
    const auto rows = Records(1500, 61u);
    const GZLSettings s = Settings(AkConst::DIST_POISSON, AkConst::LINK_LOG, Response::kOwn);
    const std::vector<double> start = {0.2, 0.0, 0.0, 0.0, 0.1};
    struct Case {
        const char* name;
        std::vector<double> beta;
        double phi;
        bool someBad;  // rows on the row objects' road without a mean
    };
    const std::vector<Case> cases = {
        {"ordinary rows", {0.9, 0.1, -0.3, 0.0, 0.5}, 1.0, false},
        {"ordinary rows at scale 2.5", {0.9, 0.1, -0.3, 0.0, 0.5}, 2.5, false},
        {"some means beyond the exponent range", {0.0, 0.0, 0.0, 0.0, 400.0}, 1.0, true},
    };
    struct Totals {
        double deviance, pearson, constant;
        int bad;
        long status;
    };
    auto pass = [](GZLDesignMatrix& dm, const std::vector<double>& beta, double phi,
                   const GZLM_NAMESPACE_800::GZLPackedConstantPart* given) {
        GZLPostStatFactory post(dm);
        if (given != nullptr)
            post.UsePackedConstantPart(*given);
        const AkCommon_820::AkStatus st = post.Compute(beta, phi);
        return Totals{post.GetDevianceValue(), post.GetPearsonValue(), post.GetLikeliConstPartValue(),
                      post.GetNBadRecords(), st.GetErrorCode()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gzlfit::PackedFitted design(s, rows, true);
        GZLPostStatFactory alone(design.dm);
        ASSERT_FALSE(alone.ComputeConstantPart(start, c.phi).IsError());
        const GZLM_NAMESPACE_800::GZLPackedConstantPart part = alone.GetPackedConstantPart();
        ASSERT_TRUE(part.known);
        EXPECT_EQ(part.phi, c.phi);
        EXPECT_EQ(Bits(part.value), Bits(alone.GetLikeliConstPartValue()));
        const Totals own = pass(design.dm, c.beta, c.phi, nullptr);
        const Totals taken = pass(design.dm, c.beta, c.phi, &part);
        EXPECT_EQ(taken.status, own.status);
        EXPECT_EQ(taken.bad, own.bad);
        EXPECT_EQ(own.bad > 0, c.someBad);
        EXPECT_EQ(Bits(taken.deviance), Bits(own.deviance));
        EXPECT_EQ(Bits(taken.pearson), Bits(own.pearson));
        EXPECT_EQ(Bits(taken.constant), Bits(own.constant)) << taken.constant << " against " << own.constant;
        // A part of another scale is the pass's own business again.
        const Totals other = pass(design.dm, c.beta, 2.0 * c.phi, &part);
        const Totals otherOwn = pass(design.dm, c.beta, 2.0 * c.phi, nullptr);
        EXPECT_EQ(Bits(other.constant), Bits(otherOwn.constant));
        EXPECT_NE(Bits(other.constant), Bits(part.value));
    }
    {
        SCOPED_TRACE("records");
        gzlfit::PackedFitted design(s, rows, false);
        GZLPostStatFactory post(design.dm);
        ASSERT_FALSE(post.ComputeConstantPart(start, 1.0).IsError());
        EXPECT_FALSE(post.GetPackedConstantPart().known);
    }
    {
        SCOPED_TRACE("every row rejected");
        gzlfit::PackedFitted design(s, rows, true);
        GZLPostStatFactory post(design.dm);
        EXPECT_TRUE(post.Compute({1000.0, 0.0, 0.0, 0.0, 0.0}, 1.0).IsError());
        EXPECT_FALSE(post.GetPackedConstantPart().known);
    }
    {
        SCOPED_TRACE("binomial logit");
        const GZLSettings binary = Settings(AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, Response::kBinary);
        gzlfit::PackedFitted design(binary, Records(4200, 61u), true);
        GZLPostStatFactory post(design.dm);
        ASSERT_FALSE(post.Compute({-0.3, 0.1, 0.0, 0.2, 0.8}, 1.0).IsError());
        EXPECT_FALSE(post.GetPackedConstantPart().known);
    }
}

} // namespace gzl_packed_statistics_test
