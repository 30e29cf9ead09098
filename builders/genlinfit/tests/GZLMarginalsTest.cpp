// Estimated marginal means of a Poisson log fit with two factors and a covariate, checked against
// R's glm (tools/refgen/genlinfit_marginals.R): cell means on both scales with the covariate at
// its mean and at a given value, the L rows of a request, and cancellation while L is built.

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLMarginals.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkLsqSwitches.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"

#include "GZLMarginalsFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gzl_marginals_test {

using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLAlgorithm;
using GZLM_NAMESPACE_800::GZLCancelInfo;
using GZLM_NAMESPACE_800::GZLFactory;
using GZLM_NAMESPACE_800::GZLMarginals;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::IGZLAlgorithm;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkEmmeansStats;
using ReVero_820::AkRectMatrix;

using gzlemm::kA;
using gzlemm::kB;
using gzlemm::kX;
constexpr double kListedX = 0.75;

// Requests in the order of the reference grid: for x at its mean, then at 0.75; for the response
// scale, then the linear predictor; cells of a, of b, of a x b.
std::vector<AkEmmeansSpec> Requests() { return gzlemm::GridRequests(3, kListedX); }

GZLSettings Settings() { return gzlemm::PoissonSettings(Requests()); }

struct Fit : gzlemm::Fit {
    Fit() : gzlemm::Fit(Settings(), "gzlemm_fixture_r.txt") {}
};

using gzlemm::CancelAfter;

TEST(GZLMarginals, CellMeansEqualRGridOnBothScales) {
    Fit fit;
    ASSERT_FALSE(fit.status.IsError());
    GZLCancelInfo cancel;
    GZLMarginals m(fit.settings, *fit.algorithm, cancel);
    ASSERT_TRUE(m.ComputeEmmeans().IsOK());
    EXPECT_TRUE(m.IsCompleteDesign());
    ASSERT_TRUE(m.SetEmmeansTesting(fit.Covariance(), 40.0).IsOK());
    EXPECT_NEAR(m.GetPercentile(), 1.959963984540054, 1e-12);

    const GZLGoldenTable ref = ReadGoldenTable("gzlemm_means_r.txt");
    for (int xat = 0; xat < 2; ++xat)
        for (int scale = 0; scale < 2; ++scale)
            for (int req = 0; req < 3; ++req) {
                const int s = xat * 6 + scale * 3 + req;
                const AkEmmeansSpec* spec = nullptr;
                const AkRectMatrix* l = nullptr;
                std::vector<AkEmmeansStats> stats;
                ASSERT_TRUE(m.GetEmmeansStats(s, spec, l, stats).IsOK()) << s;
                ASSERT_NE(spec, nullptr);
                ASSERT_NE(l, nullptr);
                std::size_t cell = 0;
                for (std::size_t r = 0; r < ref.rows.size(); ++r) {
                    if (ref.Get(r, "request") != req || ref.Get(r, "xat") != xat)
                        continue;
                    ASSERT_LT(cell, stats.size()) << s;
                    const AkEmmeansStats& st = stats[cell++];
                    std::vector<int> cats;
                    if (req != 1)
                        cats.push_back(static_cast<int>(ref.Get(r, "a")));
                    if (req != 0)
                        cats.push_back(static_cast<int>(ref.Get(r, "b")));
                    EXPECT_EQ(st.categories, cats) << s;
                    gzlemm::ExpectCellMatches(st, ref, r, scale == 1, 1.959963984540054, 1e-7, s);
                }
                EXPECT_EQ(cell, stats.size()) << s;
            }
}

// A request on a: intercept 1, the a parameter of the cell 1, every b parameter 1/3, the a x b
// parameters with the cell's a category 1/3, the covariate at its value, 0 elsewhere.
TEST(GZLMarginals, RowOfAFactorAveragesTheOtherFactorEqually) {
    Fit fit;
    ASSERT_FALSE(fit.status.IsError());
    GZLCancelInfo cancel;
    GZLMarginals m(fit.settings, *fit.algorithm, cancel);
    ASSERT_TRUE(m.ComputeEmmeans().IsOK());
    ASSERT_TRUE(m.SetEmmeansTesting(fit.Covariance(), 40.0).IsOK());
    const AkEmmeansSpec* spec = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(m.GetEmmeansStats(6, spec, l, stats).IsOK());
    ASSERT_EQ(l->GetNRows(), 2);
    ASSERT_EQ(l->GetNCols(), 13);
    const double t = 1.0 / 3.0;
    const std::vector<std::vector<double>> want = {
        {1, 1, 0, t, t, t, t, t, t, 0, 0, 0, kListedX},
        {1, 0, 1, t, t, t, 0, 0, 0, t, t, t, kListedX}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 13; ++j)
            EXPECT_EQ(l->GetElem(i, j), want[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) << i << " " << j;
}

TEST(GZLMarginals, CancelWhileBuildingLGivesErrorOneAndNoMeans) {
    Fit fit;
    ASSERT_FALSE(fit.status.IsError());
    CancelAfter query(1);
    GZLCancelInfo cancel(&query);
    GZLMarginals m(fit.settings, *fit.algorithm, cancel);
    ASSERT_TRUE(m.ComputeEmmeans().IsOK());
    ASSERT_TRUE(m.SetEmmeansTesting(fit.Covariance(), 40.0).IsOK());
    gzlemm::ExpectCancelledWithoutMeans(m, 2, 0);
}

// The library's diagnostic switches: the preparation dumps the object, each means query its L
// matrix and the estimates.
TEST(GZLMarginals, DisplaySwitchesDumpTheObjectAndTheLMatrix) {
    Fit fit;
    ASSERT_FALSE(fit.status.IsError());
    std::ostringstream out;
    std::ostream* previous = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    bDisplayMarginals = true;
    bDisplayLMatrix = true;
    GZLCancelInfo cancel;
    GZLMarginals m(fit.settings, *fit.algorithm, cancel);
    const AkStatus computed = m.ComputeEmmeans();
    const AkStatus testing = m.SetEmmeansTesting(fit.Covariance(), 40.0);
    const AkEmmeansSpec* spec = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    const AkStatus means = m.GetEmmeansStats(0, spec, l, stats);
    bDisplayMarginals = false;
    bDisplayLMatrix = false;
    AkDisplay_820::SetOutStream(*previous);
    ASSERT_TRUE(computed.IsOK());
    ASSERT_TRUE(testing.IsOK());
    ASSERT_TRUE(means.IsOK());
    const std::string text = out.str();
    EXPECT_LT(text.find("GZLMarginals display start"), text.find("GZLMarginals display end"));
    EXPECT_NE(text.find("GZLMarginals display end"), std::string::npos);
    EXPECT_LT(text.find("Emmeans L matrix for spec"), text.find("Parameter Estimates"));
    EXPECT_NE(text.find("Parameter Estimates"), std::string::npos);
}

// A second testing set-up with another covariance recomputes the pairwise comparisons of a test
// read before it.
TEST(GZLMarginals, NewTestingSetUpRecomputesPairwiseResults) {
    AkEmmeansSpec pairwise;
    pairwise.AddFactor(kA);
    pairwise.AddFactor(kB);
    pairwise.AddCompareFactor(kB);
    pairwise.SetContrastType(AkConst::CONTRAST_PAIRWISE);
    gzlemm::Fit fit(gzlemm::PoissonSettings({pairwise}), "gzlemm_fixture_r.txt");
    ASSERT_FALSE(fit.status.IsError());
    GZLCancelInfo cancel;
    GZLMarginals m(fit.settings, *fit.algorithm, cancel);
    ASSERT_TRUE(m.ComputeEmmeans().IsOK());
    ASSERT_TRUE(m.SetEmmeansTesting(fit.Covariance(), 40.0).IsOK());
    AkStatus status;
    ASSERT_EQ(m.GetNEmmeansTests(0, status), 2);
    ASSERT_EQ(m.GetNPairwiseEmmeansTests(0, 0), 6);
    GZLMarginals::TableFactors factors;
    std::vector<int> categories;
    AkEmmeansStats before;
    ASSERT_FALSE(m.GetPairwiseEmmeansTests(0, 0, 1, factors, categories, before).IsError());
    ReVero_820::AkSymMatrix quadrupled = *fit.Covariance();
    for (int i = 0; i < quadrupled.GetNRows(); ++i)
        for (int j = 0; j <= i; ++j)
            quadrupled.SetElem(i, j, 4.0 * quadrupled.GetElem(i, j));
    ASSERT_TRUE(m.SetEmmeansTesting(&quadrupled, 40.0).IsOK());
    AkEmmeansStats after;
    ASSERT_FALSE(m.GetPairwiseEmmeansTests(0, 0, 1, factors, categories, after).IsError());
    EXPECT_DOUBLE_EQ(after.mean, before.mean);
    EXPECT_NEAR(after.standardError, 2.0 * before.standardError, 1e-12);
}

}  // namespace gzl_marginals_test
