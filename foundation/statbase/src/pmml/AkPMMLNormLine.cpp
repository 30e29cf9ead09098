/*
 * Maps values through a piecewise linear curve, given as points or as points with ready slopes and
 * intercepts, and maps results back. Both constructors trim the lists to matching lengths and then
 * call Index, which picks the segments that ascend and the outer bounds. Normalize and Unnormalize
 * work on those segments, so Index must run again after a change to the points.
 */
#include "statbase/pmml/AkPMMLNormLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AkXML_820 {

AkPMMLNormLine::AkPMMLNormLine(const std::vector<double>& origs, const std::vector<double>& norms, Outliers outliers,
                               bool hasMapMissingTo, double mapMissingTo)
    : fvOrigs(origs), fvNorms(norms), fOutliers(outliers), fHasMapMissingTo(hasMapMissingTo), fMapMissingTo(mapMissingTo) {
    const size_t n = std::min(fvOrigs.size(), fvNorms.size());
    fvOrigs.resize(n);
    fvNorms.resize(n);
    // Each segment as the line x * slope + intercept through its two points.
    for (size_t i = 0; i + 1 < n; ++i) {
        const double x0 = fvOrigs[i];
        const double x1 = fvOrigs[i + 1];
        const double y0 = fvNorms[i];
        const double y1 = fvNorms[i + 1];
        // For points (1, 3) and (3, 7) the slope is 4 / 2 = 2 and the intercept is (9 - 7) / 2 =
        // 1. Equal x values divide by zero here, but Index leaves such a jump out.
        fvSlopes.push_back((y1 - y0) / (x1 - x0));
        fvIntercepts.push_back((y0 * x1 - x0 * y1) / (x1 - x0));
    }
    Index();
}

AkPMMLNormLine::AkPMMLNormLine(const std::vector<double>& origs, const std::vector<double>& norms,
                               const std::vector<double>& slopes, const std::vector<double>& intercepts,
                               Outliers outliers, bool hasMapMissingTo, double mapMissingTo)
    : fvOrigs(origs), fvNorms(norms), fvSlopes(slopes), fvIntercepts(intercepts), fOutliers(outliers),
      fHasMapMissingTo(hasMapMissingTo), fMapMissingTo(mapMissingTo) {
    const size_t n = std::min(fvOrigs.size(), fvNorms.size());
    fvOrigs.resize(n);
    fvNorms.resize(n);
    // With no points, n - 1 would wrap to a huge unsigned value, hence the test.
    const size_t segments = std::min(std::min(fvSlopes.size(), fvIntercepts.size()), n > 0 ? n - 1 : 0);
    fvSlopes.resize(segments);
    fvIntercepts.resize(segments);
    Index();
}

void AkPMMLNormLine::Index() {
    fvReal.clear();
    for (size_t i = 0; i < fvSlopes.size(); ++i) {
        // The strict test drops jumps and descending pairs, so lookups never use their slopes.
        if (fvOrigs[i] < fvOrigs[i + 1]) fvReal.push_back(i);
    }
    if (fvOrigs.empty()) return;
    const auto bounds = std::minmax_element(fvOrigs.begin(), fvOrigs.end());
    fLowest = *bounds.first;
    fHighest = *bounds.second;
}

// A point shared by two segments belongs to the earlier one. fvReal must not be empty here.
size_t AkPMMLNormLine::SegmentOf(double x) const {
    for (size_t i : fvReal) {
        if (fvOrigs[i] <= x && x <= fvOrigs[i + 1]) return i;
    }
    // Outside the points (or in a gap a descending pair leaves): the nearer end segment.
    return std::fabs(x - fLowest) <= std::fabs(x - fHighest) ? fvReal.front() : fvReal.back();
}

double AkPMMLNormLine::Normalize(double x) const {
    if (!HasSegments()) return x;
    if (x < fLowest || x > fHighest) {
        // The normalised value of the end point as listed, also when that end is a jump.
        if (fOutliers == kAsExtremeValues) return x < fLowest ? fvNorms.front() : fvNorms.back();
        if (fOutliers == kAsMissingValues) return fHasMapMissingTo ? fMapMissingTo : std::numeric_limits<double>::quiet_NaN();
    }
    // Values outside the points get here when neither outlier rule applied, and use the nearer end
    // segment.
    return On(SegmentOf(x), x);
}

double AkPMMLNormLine::Unnormalize(double y) const {
    if (!HasSegments()) return y;
    for (size_t i : fvReal) {
        const double a = fvNorms[i];
        const double b = fvNorms[i + 1];
        // Flat segments are skipped because one y has no single x there; of several matches the
        // first wins.
        if (a != b && std::fmin(a, b) <= y && y <= std::fmax(a, b)) return (y - fvIntercepts[i]) / fvSlopes[i];
    }
    const size_t first = fvReal.front();
    const size_t last = fvReal.back();
    const size_t k = std::fabs(y - fvNorms[first]) <= std::fabs(y - fvNorms[last + 1]) ? first : last;
    if (fvSlopes[k] == 0.0) return std::numeric_limits<double>::quiet_NaN();
    return (y - fvIntercepts[k]) / fvSlopes[k];
}

} // namespace AkXML_820
