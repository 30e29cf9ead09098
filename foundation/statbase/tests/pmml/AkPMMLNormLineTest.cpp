// The piecewise line of a NormContinuous against values worked by hand: interpolation between
// neighbouring points, each outlier method, the missing value's mapping and the way back.
#include "statbase/pmml/AkPMMLNormLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ak_pmml_norm_line_test {

using AkXML_820::AkPMMLNormLine;

// A few products and sums of short decimals.
constexpr double kTolerance = 1e-15;

TEST(AkPMMLNormLine, NormalisesSegmentBySegment) {
    // (0, 0), (1, 0.5), (11, 1): slopes 0.5 and 0.05.
    const std::vector<double> origs{0, 1, 11};
    const std::vector<double> norms{0, 0.5, 1};
    const AkPMMLNormLine asIs(origs, norms, AkPMMLNormLine::kAsIs, false, 0.0);
    const AkPMMLNormLine extreme(origs, norms, AkPMMLNormLine::kAsExtremeValues, false, 0.0);
    const AkPMMLNormLine missing(origs, norms, AkPMMLNormLine::kAsMissingValues, true, 0.2);
    const struct {
        const AkPMMLNormLine& line;
        double x;
        double y;
    } cases[] = {
        {asIs, 6, 0.75},   {asIs, 0.5, 0.25}, {asIs, 1, 0.5},     {asIs, 11, 1},       {asIs, -1, -0.5},
        {asIs, 21, 1.5},   {extreme, -1, 0},  {extreme, 21, 1},   {extreme, 6, 0.75},  {missing, -1, 0.2},
        {missing, 21, 0.2}, {missing, 6, 0.75},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.line.Normalize(c.x), c.y, kTolerance) << c.x;
    EXPECT_TRUE(missing.IsMissingOutlier(21));
    EXPECT_FALSE(missing.IsMissingOutlier(11));
    EXPECT_FALSE(asIs.IsMissingOutlier(21));
    EXPECT_TRUE(std::isnan(AkPMMLNormLine(origs, norms, AkPMMLNormLine::kAsMissingValues, false, 0.0).Normalize(21)));
    EXPECT_EQ(AkPMMLNormLine().Normalize(3.5), 3.5);
}

TEST(AkPMMLNormLine, UnnormalisesSegmentBySegment) {
    // (0, 0), (10, 0.5), (20, 1), and four points with a flat middle segment.
    const AkPMMLNormLine line({0, 10, 20}, {0, 0.5, 1}, AkPMMLNormLine::kAsIs, false, 0.0);
    const std::pair<double, double> cases[] = {{0.75, 15}, {0.25, 5}, {0.5, 10}, {1.25, 25}, {-0.1, -2}};
    for (const auto& [y, x] : cases) EXPECT_NEAR(line.Unnormalize(y), x, 1e-14) << y;
    const AkPMMLNormLine flat({0, 2, 4, 8}, {0, 1, 1, 3}, AkPMMLNormLine::kAsIs, false, 0.0);
    EXPECT_NEAR(flat.Normalize(3), 1.0, kTolerance);
    EXPECT_NEAR(flat.Normalize(6), 2.0, kTolerance);
    EXPECT_NEAR(flat.Unnormalize(2), 6.0, kTolerance);
    EXPECT_NEAR(flat.Unnormalize(1), 2.0, kTolerance); // the first segment holding 1
    EXPECT_EQ(AkPMMLNormLine().Unnormalize(-4.0), -4.0);
}

// Past the end points of a line that is not straight the way back extrapolates the end segment
// nearest to y: (0, 0), (1, 0.5), (11, 1) at 1.5 is on the last segment (slope 0.05, intercept
// 0.45): (1.5 - 0.45) / 0.05 = 21; at -0.5 on the first (slope 0.5): -1. The first segment's
// extrapolation would give 3 for 1.5, a straight line through the end points 16.5.
TEST(AkPMMLNormLine, UnnormalisesPastTheEndsOfALineThatIsNotStraight) {
    const AkPMMLNormLine line({0, 1, 11}, {0, 0.5, 1}, AkPMMLNormLine::kAsIs, false, 0.0);
    EXPECT_NEAR(line.Unnormalize(1.5), 21, 1e-13);
    EXPECT_NEAR(line.Unnormalize(-0.5), -1, 1e-13);
    EXPECT_NEAR(line.Unnormalize(1), 11, 1e-13);
}

} // namespace ak_pmml_norm_line_test
