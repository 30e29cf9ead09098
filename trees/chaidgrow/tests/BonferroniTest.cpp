/*
 * Checks the Kass and Biggs Bonferroni adjustments in two ways: small cases whose multipliers can
 * be counted by hand, and a golden table from R. Multiplier recovers the factor from the adjusted
 * p-value, so both tests exercise the public functions without needing the factor itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TaggedGoldenLines.h"
#include "chaidgrow/Bonferroni.h"

namespace bonferroni_test {

using namespace chaid_800;

// The multiplier a function applies, read through a p-value small enough that min(1, B p) is
// B p wherever B < 1e300.
double Multiplier(double (*fn)(unsigned long, unsigned long, double), unsigned long r, unsigned long c) {
    return fn(r, c, 1e-300) / 1e-300;
}

TEST(Bonferroni, EdgeCases) {
    using Fn = double (*)(unsigned long, unsigned long, double);
    const Fn all[] = {GetKassOrdinalBonfAdj,  GetKassFloatingBonfAdj,  GetKassNominalBonfAdj,
                      GetBiggsOrdinalBonfAdj, GetBiggsFloatingBonfAdj, GetBiggsNominalBonfAdj};
    for (Fn fn : all) {
        EXPECT_EQ(fn(5, 5, 0.03), 0.03);  // nothing merged
        // A single group also leaves the p-value unchanged.
        EXPECT_EQ(fn(1, 5, 0.03), 0.03);
        // Even the ordinal Kass multiplier, 39 possible cuts, gives 39 x 0.3 = 11.7, which is
        // capped at 1.
        EXPECT_EQ(fn(2, 40, 0.3), 1.0);   // a large multiplier with a moderate p
        EXPECT_LE(fn(3, 100, 0.9), 1.0);
    }
    // Four ordered categories have three places to cut.
    EXPECT_NEAR(Multiplier(GetKassOrdinalBonfAdj, 2, 4), 3, 1e-14);
    // With one category floating, it either stands alone (1 way) or joins a side of one of the 2
    // cuts of the other three (4 ways).
    EXPECT_NEAR(Multiplier(GetKassFloatingBonfAdj, 2, 4), 5, 1e-14);
    EXPECT_NEAR(Multiplier(GetKassNominalBonfAdj, 2, 4), 7, 1e-14);
    EXPECT_NEAR(Multiplier(GetKassNominalBonfAdj, 2, 3), 3, 1e-14);
    // Three groups out of four categories means joining one pair, and there are 6 pairs.
    EXPECT_NEAR(Multiplier(GetKassNominalBonfAdj, 3, 4), 6, 1e-14);
    // The Biggs multipliers depend on c alone: 6 is 3 + 2 + 1 and 10 is 6 + 3 + 1, whichever r is
    // given.
    for (unsigned long r : {2ul, 3ul}) {
        EXPECT_NEAR(Multiplier(GetBiggsOrdinalBonfAdj, r, 4), 6, 1e-14);
        EXPECT_NEAR(Multiplier(GetBiggsFloatingBonfAdj, r, 4), 6, 1e-14);
        EXPECT_NEAR(Multiplier(GetBiggsNominalBonfAdj, r, 4), 10, 1e-14);
    }
    // A large multiplier with a tiny p gives B p.
    EXPECT_NEAR(GetKassNominalBonfAdj(3, 4, 1e-3), 6e-3, 1e-17);
    EXPECT_NEAR(GetBiggsNominalBonfAdj(3, 4, 0.05), 0.5, 1e-15);
    EXPECT_EQ(LogFactorial(1), 0.0);
    EXPECT_NEAR(LogFactorial(5), std::log(120.0), 1e-14);
    EXPECT_EQ(Factorial(0), 1.0);
    EXPECT_EQ(Factorial(6), 720.0);
    EXPECT_NEAR(Combination(10, 3), 120, 1e-12);
}

// Every multiplier for c = 2 .. 127 and r = 1 .. c against R's table, 1e-12 relative wherever
// B < 1e300; no result is missing, negative or above 1.
TEST(Bonferroni, AgreesWithR) {
    const auto kass = GoldenLines("chaid_bonferroni_r.txt", "k");
    const auto biggs = GoldenLines("chaid_bonferroni_r.txt", "b");
    ASSERT_EQ(biggs.size(), 126u);
    // This is the sum of c - 2 over c = 2 .. 127, one row for each r strictly between 1 and c.
    ASSERT_EQ(kass.size(), 125u * 126u / 2u);
    for (const auto& k : kass) {
        const auto c = static_cast<unsigned long>(k[0]), r = static_cast<unsigned long>(k[1]);
        const double want[3] = {k[2], k[3], k[4]};
        const double got[3] = {Multiplier(GetKassOrdinalBonfAdj, r, c), Multiplier(GetKassFloatingBonfAdj, r, c),
                               Multiplier(GetKassNominalBonfAdj, r, c)};
        for (int i = 0; i < 3; ++i) {
            // Beyond this bound the cap at 1 hides the multiplier, so only the range checks below
            // apply.
            if (want[i] < 1e300) {
                ASSERT_NEAR(got[i], want[i], 1e-12 * want[i]) << "c " << c << " r " << r << " kind " << i;
            }
        }
        for (double p : {1e-200, 0.5}) {
            for (double v : {GetKassOrdinalBonfAdj(r, c, p), GetKassFloatingBonfAdj(r, c, p),
                             GetKassNominalBonfAdj(r, c, p)}) {
                // Fails for a multiplier below 1 and also for NaN, which compares false.
                ASSERT_GE(v, p);
                ASSERT_LE(v, 1.0);
            }
        }
    }
    for (const auto& b : biggs) {
        const auto c = static_cast<unsigned long>(b[0]);
        // Leaves out r = 1 and r = c, where EdgeCases expects the p-value back unchanged; for c =
        // 2 no r remains.
        for (unsigned long r = 2; r < c; ++r) {
            ASSERT_NEAR(Multiplier(GetBiggsOrdinalBonfAdj, r, c), b[1], 1e-12 * b[1]) << c;
            // Ordinal and floating predictors share one column of the table.
            ASSERT_NEAR(Multiplier(GetBiggsFloatingBonfAdj, r, c), b[1], 1e-12 * b[1]) << c;
            ASSERT_NEAR(Multiplier(GetBiggsNominalBonfAdj, r, c), b[2], 1e-12 * b[2]) << c;
        }
    }
}

}  // namespace bonferroni_test
