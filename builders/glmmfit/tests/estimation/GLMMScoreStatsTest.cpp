// The per-record result record: Reset keeps the vector lengths and clears every value; Display
// writes its sections in order.

#include "DisplayCapture.h"

#include "glmmfit/estimation/GLMMScoreStats.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glmm_score_stats_test {

using AkCommon_820::AkMV;
using AkGLMM_800::GLMMScoreStats;

// Two independent tests, each on its own default-constructed record. The first takes a record
// through the fresh, filled and reset states; the second captures the text that Display writes and
// walks through it with a moving search position. Both rest on the markers for "no value": the
// missing value for numbers and -1 for categories.
TEST(GLMMScoreStats, ResetClearsValuesAndKeepsLengths) {
    GLMMScoreStats s;
    EXPECT_TRUE(s.predProbabilities.empty() && s.ciPairs.empty());
    EXPECT_TRUE(AkMV::IsMissing(s.xbPred) && AkMV::IsMissing(s.mqlPropensity));
    EXPECT_EQ(s.predCategory, -1);
    s.xbPred = 1.0;
    s.mqlPearsonResid = 2.0;
    s.propensity = 0.3;
    s.predCategory = 2;
    // Category 0 is a real result, so a Reset that zeroed the field instead of writing -1 would be
    // caught below.
    s.mqlPredCategory = 0;
    s.xbPredCat = {1.0, 2.0};
    s.mqlPredProbabilities = {0.2, 0.3, 0.5};
    s.ciPairs = {{0.1, 0.2}};
    s.Reset();
    for (double v : {s.xbPred, s.mqlPearsonResid, s.propensity}) EXPECT_TRUE(AkMV::IsMissing(v));
    EXPECT_EQ(s.predCategory, -1);
    EXPECT_EQ(s.mqlPredCategory, -1);
    ASSERT_EQ(s.xbPredCat.size(), 2u);
    ASSERT_EQ(s.mqlPredProbabilities.size(), 3u);
    // Asserted rather than expected, because ciPairs[0] is read below and an emptied vector would
    // have no such element.
    ASSERT_EQ(s.ciPairs.size(), 1u);
    for (double v : s.xbPredCat) EXPECT_TRUE(AkMV::IsMissing(v));
    for (double v : s.mqlPredProbabilities) EXPECT_TRUE(AkMV::IsMissing(v));
    EXPECT_TRUE(AkMV::IsMissing(s.ciPairs[0].first) && AkMV::IsMissing(s.ciPairs[0].second));
}

TEST(GLMMScoreStats, DisplayWritesTheSectionsInOrder) {
    GLMMScoreStats s;
    s.xbPred = 1.25;
    s.propensity = 0.75;
    const std::string text = displaytest::Captured([&] { s.Display(); });
    const std::vector<std::string> inOrder = {
        "GLMMScoreStats display begin",
        "Predicted value of linear predictor for PQL-type : ",
        "Confidence intervals for the means for PQL-type : ",
        "Conditional Pearson-type residual on the original scale for PQL-type : ",
        "Predicted value of linear predictor for MQL-type : ",
        "Confidence using second method for MQL-type: ",
        "GLMMScoreStats display for multinomial begin",
        "Predicted probabilities for each category for PQL-type : ",
        "Confidence intervals for MQL-type : ",
        "GLMMScoreStats display end"};
    std::size_t at = 0;
    for (const std::string& piece : inOrder) {
        // Each search starts behind the previous match, so a heading written too early counts as
        // not found; other text between two headings is allowed.
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found + piece.size();
    }
    EXPECT_NE(text.find("1.25"), std::string::npos);
    // The propensities are not shown.
    EXPECT_EQ(text.find("0.75"), std::string::npos);
}

}  // namespace glmm_score_stats_test
