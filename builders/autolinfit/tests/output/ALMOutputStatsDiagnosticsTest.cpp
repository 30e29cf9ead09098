// The residual diagnostics the output statistics copy from a diagnostics pass over mtcars
// (R's fit of mpg ~ cyl + gear + disp + hp + wt, frequency weights 4 and 3), and where the
// pass's warnings go in the final warning list.
#include "autolinfit/output/ALMOutputStats.h"

#include "DiagnosticsPassOutputs.h"

#include "autolinfit/output/ALMScoringDataPass.h"
#include "autolinfit/settings/ALMSettings.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/stats/AkProvMeans.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace AkALM_820 {
namespace alm_output_stats_diagnostics_test {

// Joins the googletest fixture with the shared diagnostics inputs. The second base is protected,
// yet the tests can use `out` and `RunPass` directly, because each TEST_F body is a member of a
// class derived from this one.
class OutputStatsDiagnosticsTest : public ::testing::Test, protected almtest::DiagnosticsPassOutputs {};

// Compares doubles exactly, since the histogram held by the statistics has to be a plain copy and
// no rounding is allowed. Both callers wrap it in a SCOPED_TRACE, which tells the two histograms
// apart in a failure message.
void ExpectSameHistogram(const ALMHistogram& got, const ALMHistogram& want) {
    EXPECT_EQ(got.binMeans, want.binMeans);
    EXPECT_EQ(got.binCounts, want.binCounts);
    EXPECT_EQ(got.mean, want.mean);
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.stdDeviation, want.stdDeviation);
}

TEST_F(OutputStatsDiagnosticsTest, SetScoringDataPassCopiesEveryResult) {
    // The empty state is checked first, so that the equalities after the pass cannot be met by
    // values that were there from the start.
    EXPECT_EQ(out->GetReComputedSSE(), 0.0);
    EXPECT_EQ(out->GetNumberOfOutlier(), 0);
    EXPECT_TRUE(out->GetTopNCooksDistInfo().empty());
    EXPECT_TRUE(out->GetQQPlotInfo().quantiles.empty());

    // 100 is the weighted number of cases, the same count both histograms report below. It is a
    // sum of frequency weights, not the number of mtcars rows.
    const double threshold = 4.0 / (100.0 - almtest::kMtcarsNonRedundant);
    std::unique_ptr<ALMScoringDataPass> pass = RunPass(threshold);
    out->SetScoringDataPass(pass.get());
    // The copies outlive the pass.
    const ALMScoringDataPass& p = *pass;
    // These locals are held by value because `p` refers into the pass and dangles once the pass is
    // reset below.
    const std::vector<ALMCooksDistInfo> cooks = p.GetTopNCooksDistInfo();
    const ALMScatterPlotInfo scatter = p.GetScatterPlotInfo();
    const ALMQQPlotInfo qq = p.GetQQPlotInfo();
    const ALMPPPlotInfo pp = p.GetPPPlotInfo();
    const ALMHistogram residuals = p.GetHistogramOfResidual();
    const ALMHistogram target = p.GetHistogramOfTarget();
    const double sse = p.GetReComputedSSE();
    const double outliers = p.GetNumberOfOutlier();
    // The pass is destroyed before the comparisons, so the output statistics must answer from
    // their own storage.
    pass.reset();

    // A positive sum differs from the 0.0 checked at the start, so the next equality shows that a
    // value really was copied.
    EXPECT_GT(sse, 0.0);
    EXPECT_EQ(out->GetReComputedSSE(), sse);
    // With an empty list the element loop below would check nothing.
    ASSERT_FALSE(cooks.empty());
    // The pass reports the outlier count as a double and the output statistics as an int, hence
    // the cast.
    EXPECT_EQ(out->GetNumberOfOutlier(), static_cast<int>(outliers));
    EXPECT_EQ(out->GetNumberOfOutlier(), static_cast<int>(cooks.size()));
    ASSERT_EQ(out->GetTopNCooksDistInfo().size(), cooks.size());
    for (std::size_t i = 0; i < cooks.size(); ++i) {
        EXPECT_EQ(out->GetTopNCooksDistInfo()[i].recordID, cooks[i].recordID);
        EXPECT_EQ(out->GetTopNCooksDistInfo()[i].cooksDistance, cooks[i].cooksDistance);
    }
    // Two empty vectors would compare equal, so each plot is first shown to hold data.
    EXPECT_FALSE(scatter.counts.empty());
    EXPECT_EQ(out->GetScatterPlotInfo().meansObservedPredicted, scatter.meansObservedPredicted);
    EXPECT_EQ(out->GetScatterPlotInfo().counts, scatter.counts);
    EXPECT_FALSE(qq.quantiles.empty());
    EXPECT_EQ(out->GetQQPlotInfo().quantiles, qq.quantiles);
    EXPECT_EQ(out->GetQQPlotInfo().normalQuantiles, qq.normalQuantiles);
    EXPECT_FALSE(pp.cumulativeProportions.empty());
    EXPECT_EQ(out->GetPPPlotInfo().cumulativeProportions, pp.cumulativeProportions);
    EXPECT_EQ(out->GetPPPlotInfo().normalProbabilities, pp.normalProbabilities);
    {
        SCOPED_TRACE("studentized residuals");
        EXPECT_EQ(residuals.count, 100.0);
        ExpectSameHistogram(out->GetHistogramOfResidual(), residuals);
    }
    {
        SCOPED_TRACE("target");
        EXPECT_EQ(target.count, 100.0);
        ExpectSameHistogram(out->GetHistogramOfTarget(), target);
    }
}

// The builder's messages first, then the pass's warning (no record beyond the threshold), then
// the removed records; no inference, so nothing is said about the selected effects.
TEST_F(OutputStatsDiagnosticsTest, PassWarningsFollowTheBuildersMessages) {
    // The threshold is set so high that no record exceeds it, which leaves the pass with the one
    // warning asserted next.
    std::unique_ptr<ALMScoringDataPass> pass = RunPass(1e9);
    ASSERT_EQ(pass->GetWarnings().GetMessages().size(), 1u);
    ALMErrorHelpers builder;
    builder.AddMessage(ALMErrorHelper(ALMStatus::Warning(ALMStatus::kPerfectFit)));
    // The builder's messages, the pass and the removed count are handed over before
    // ManagementWarningMessages, which completes the list.
    out->AddWarnings(builder);
    out->SetScoringDataPass(pass.get());
    out->SetRemovedCasesCount(2.0);
    out->ManagementWarningMessages();

    const std::vector<ALMErrorHelper>& messages = out->GetWarnings().GetMessages();
    const std::vector<long> codes = {ALMStatus::kPerfectFit, ALMStatus::kNoCooksOutlier, ALMStatus::kRecordsExcluded};
    ASSERT_EQ(messages.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(messages[i].GetStauts().GetErrorCode(), codes[i]) << i;
    // The removed count travels with the message as its single number parameter.
    EXPECT_EQ(messages[2].GetNumberParams(), std::vector<double>{2.0});
}

}  // namespace alm_output_stats_diagnostics_test
} // namespace AkALM_820
