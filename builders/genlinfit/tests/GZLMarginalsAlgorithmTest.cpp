// Marginal means made by the model build and read through the output statistics: the same
// numbers as the reference grid, the covariance the build hands over, and the pairwise
// combinations the algorithm lists on demand.

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLMarginals.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"

#include "GZLMarginalsFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace gzl_marginals_algorithm_test {

using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLAlgorithm;
using GZLM_NAMESPACE_800::GZLOutputStats;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkEmmeansStats;
using ReVero_820::AkRectMatrix;

// Cells of a x b on the linear-predictor scale, x at its mean; b compared within a.
std::vector<AkEmmeansSpec> Requests() {
    AkEmmeansSpec s;
    s.AddFactor(gzlemm::kA);
    s.AddFactor(gzlemm::kB);
    s.AddCompareFactor(gzlemm::kB);
    s.SetContrastType(AkConst::CONTRAST_PAIRWISE);
    s.SetEmmScaleType(AkConst::EMM_SCALE_TRANSFORMED);
    return {s};
}

TEST(GZLMarginalsAlgorithm, BuildMakesTheMeansAndTheViewForwardsThem) {
    gzlemm::Fit fit(gzlemm::PoissonSettings(Requests()), "gzlemm_fixture_r.txt");
    ASSERT_FALSE(fit.status.IsError());
    auto& alg = static_cast<GZLAlgorithm&>(*fit.algorithm);
    ASSERT_NE(alg.GetMarginals(), nullptr);
    EXPECT_TRUE(alg.GetEmmeansWarnings()->empty());
    GZLOutputStats* view = nullptr;
    ASSERT_TRUE(alg.GetOutputStats(view).IsOK());

    const AkEmmeansSpec* spec = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> stats;
    ASSERT_TRUE(view->GetEmmeansStats(0, spec, l, stats).IsOK());
    ASSERT_EQ(stats.size(), 6u);
    const GZLGoldenTable ref = ReadGoldenTable("gzlemm_means_r.txt");
    std::size_t cell = 0;
    for (std::size_t r = 0; r < ref.rows.size(); ++r) {
        if (ref.Get(r, "request") != 2 || ref.Get(r, "xat") != 0)
            continue;
        ASSERT_LT(cell, stats.size());
        EXPECT_EQ(stats[cell].categories,
                  (std::vector<int>{static_cast<int>(ref.Get(r, "a")), static_cast<int>(ref.Get(r, "b"))}));
        EXPECT_NEAR(stats[cell].mean, ref.Get(r, "eta"), 1e-7);
        EXPECT_NEAR(stats[cell].standardError, ref.Get(r, "seeta"), 1e-7);
        ++cell;
    }
    EXPECT_EQ(cell, 6u);
    AkStatus status;
    EXPECT_EQ(view->GetNEmmeansTests(0, status), 2);
    EXPECT_TRUE(status.IsOK());
    EXPECT_EQ(view->GetEmmeansStats(1, spec, l, stats).GetErrorCode(), GZLM_NAMESPACE_800::GZLStatus::kInvalidEmmeansIndex);
}

TEST(GZLMarginalsAlgorithm, NoMeansWithOnlyBuildModelOrWithoutRequests) {
    {
        gzlemm::Fit fit(gzlemm::PoissonSettings({}), "gzlemm_fixture_r.txt");
        ASSERT_FALSE(fit.status.IsError());
        EXPECT_EQ(static_cast<GZLAlgorithm&>(*fit.algorithm).GetMarginals(), nullptr);
    }
    GZLM_NAMESPACE_800::GZLSettings settings = gzlemm::PoissonSettings(Requests());
    std::unique_ptr<GZLM_NAMESPACE_800::IGZLAlgorithm> alg(
        GZLM_NAMESPACE_800::GZLFactory().CreateAlgorithm(settings, false));
    ASSERT_NE(alg, nullptr);
    static_cast<GZLAlgorithm&>(*alg).SetOnlyBuildModel(true);
    aktest::VectorRecordSource src(ReadGoldenTable("gzlemm_fixture_r.txt").rows);
    ASSERT_FALSE(alg->BuildModel(src).IsError());
    EXPECT_EQ(static_cast<GZLAlgorithm&>(*alg).GetMarginals(), nullptr);
}

// With the display switch on the build dumps each request between its start and end lines, a
// pairwise request with the overall test of every test.
TEST(GZLMarginalsAlgorithm, DisplaySwitchDumpsTheResults) {
    std::ostringstream out;
    std::ostream* previous = AkDisplay_820::GetOutStream();
    AkDisplay_820::SetOutStream(out);
    bDisplay_EmmeansTest = true;
    gzlemm::Fit fit(gzlemm::PoissonSettings(Requests()), "gzlemm_fixture_r.txt");
    bDisplay_EmmeansTest = false;
    AkDisplay_820::SetOutStream(*previous);
    ASSERT_FALSE(fit.status.IsError());
    const std::string text = out.str();
    const std::size_t start = text.find("--- Emmeans results for spec 0 start ---");
    ASSERT_NE(start, std::string::npos);
    EXPECT_LT(start, text.find("--- Pairwise [ 0, 1] overall test start ---"));
    EXPECT_LT(text.find("--- Pairwise [ 0, 1] overall test end ---"), text.find("--- Emmeans results for spec 0 end ---"));
    EXPECT_NE(text.find("--- Emmeans results for spec 0 end ---"), std::string::npos);
}

// Before a build there is no design to list combinations from; after it the algorithm lists
// the compare levels of a pairwise request, also when the build made no means.
TEST(GZLMarginalsAlgorithm, PairwiseCombinationsOnDemand) {
    GZLM_NAMESPACE_800::GZLSettings settings = gzlemm::PoissonSettings(Requests());
    std::unique_ptr<GZLM_NAMESPACE_800::IGZLAlgorithm> alg(
        GZLM_NAMESPACE_800::GZLFactory().CreateAlgorithm(settings, false));
    ASSERT_NE(alg, nullptr);
    EXPECT_EQ(alg->GetPWCombins(0), nullptr);
    static_cast<GZLAlgorithm&>(*alg).SetOnlyBuildModel(true);
    aktest::VectorRecordSource src(ReadGoldenTable("gzlemm_fixture_r.txt").rows);
    ASSERT_FALSE(alg->BuildModel(src).IsError());
    const std::vector<std::vector<int>>* combinations = alg->GetPWCombins(0);
    ASSERT_NE(combinations, nullptr);
    EXPECT_EQ(*combinations, (std::vector<std::vector<int>>{{0}, {1}, {2}}));
    EXPECT_EQ(alg->GetPWCombins(5), nullptr);
}

}  // namespace gzl_marginals_algorithm_test
