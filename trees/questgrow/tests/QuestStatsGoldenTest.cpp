/*
 * Compares the QUEST statistics and category coordinates with reference numbers read by tag from
 * one golden file. One test streams the records through the ordinal and nominal accumulators, then
 * checks the F statistics, chi-square and their p-values. The other turns a contingency table into
 * coordinates and checks them up to a linear map.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TaggedGoldenLines.h"
#include "questgrow/NominalToContinuous.h"
#include "questgrow/QuestPredStats.h"
#include "treecache/ChiSquareTable.h"
#include "treecache/TreeDistributions.h"

namespace quest_stats_golden_test {

using namespace quest_800;

std::vector<std::vector<double>> Golden(const std::string& tag) { return GoldenLines("quest_stats_r.txt", tag); }

// The statistics on frequency-weighted records equal R's on the records repeated.
TEST(QuestStatsGolden, MatchesR) {
    const auto recs = Golden("rec");
    ASSERT_EQ(recs.size(), 40u);
    QuestOrdinalPredStats ord;
    VolatileOrdStats ov(&ord);
    QuestNominalPredStats nom;
    VolatileNomStats nv(&nom);
    for (const auto& r : recs) {
        ov.UpdateANOVAFStats(r[0], r[1], r[2], false);
        ASSERT_TRUE(nv.Update(r[0], r[3], r[2]));
    }
    // Levene's F is an ANOVA on distances from the group centres, which are known only once the
    // loop above has seen every record, hence a second pass.
    for (const auto& r : recs) ov.UpdateLevineFStats(r[0], r[1], r[2]);

    const auto anova = Golden("anova").at(0);
    const double f = ov.GetANOVAFstatistic();
    EXPECT_NEAR(f, anova[0], 1e-12 * anova[0]);
    EXPECT_EQ(ov.GetFirstDegreeOfFreedom(), anova[1]);
    EXPECT_EQ(ov.GetSecondDegreeOfFreedom(), anova[2]);
    EXPECT_NEAR(statcom_800::sigf(f, anova[1], anova[2]), anova[3], 1e-10);

    const auto levene = Golden("levene").at(0);
    const double lf = ov.GetLevineFstatistic();
    EXPECT_NEAR(lf, levene[0], 1e-12 * levene[0]);
    EXPECT_NEAR(statcom_800::sigf(lf, levene[1], levene[2]), levene[3], 1e-10);

    const auto chisq = Golden("chisq").at(0);
    EXPECT_NEAR(nv.GetChiSquared(), chisq[0], 1e-12 * chisq[0]);
    EXPECT_EQ(nv.GetDegreeOfFreedom(), chisq[1]);
    EXPECT_NEAR(ChiSquareTable::GetPValue(nv.GetChiSquared(), nv.GetDegreeOfFreedom()), chisq[2], 1e-10);
}

// The category coordinates are an affine image of MASS::lda's first discriminant scores.
TEST(QuestStatsGolden, CoordinatesMatchLda) {
    statcom_800::ContingencyTable t;
    for (const auto& c : Golden("lda")) t.Update(static_cast<int>(c[0]), static_cast<int>(c[1]), c[2]);
    // Rows pair with z by position: ld[k][0] is not read, so the ld1 lines must stand in category
    // order.
    const auto ld = Golden("ld1");
    ASSERT_EQ(ld.size(), 4u);
    std::vector<double> z(4, 0.0);
    NominalToContinuous(t, z);
    // Least-squares fit z = alpha + beta ld1, then the residuals.
    double mx = 0, my = 0;
    // Four equal weights suffice, since an exact affine relation leaves zero residuals under any
    // weighting.
    for (std::size_t k = 0; k < 4; ++k) {
        mx += ld[k][1] / 4;
        my += z[k] / 4;
    }
    double sxy = 0, sxx = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        sxy += (ld[k][1] - mx) * (z[k] - my);
        sxx += (ld[k][1] - mx) * (ld[k][1] - mx);
    }
    const double beta = sxy / sxx;
    // Without this a constant z would pass: z = 5 everywhere gives sxy = 0, beta = 0 and four zero
    // residuals. Either sign is accepted, as a discriminant axis has no fixed direction.
    EXPECT_GT(std::fabs(beta), 1e-6);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(z[k], my + beta * (ld[k][1] - mx), 1e-8) << k;
}

}  // namespace quest_stats_golden_test
