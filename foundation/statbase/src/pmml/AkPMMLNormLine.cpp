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
        fvSlopes.push_back((y1 - y0) / (x1 - x0));
        fvIntercepts.push_back((y0 * x1 - x0 * y1) / (x1 - x0));
    }
}

size_t AkPMMLNormLine::SegmentOf(double x) const {
    const size_t segments = fvSlopes.size();
    for (size_t i = 0; i < segments; ++i) {
        if (x <= fvOrigs[i + 1]) return i;
    }
    return segments - 1;
}

double AkPMMLNormLine::Normalize(double x) const {
    if (fvSlopes.empty()) return x;
    if (x < fvOrigs.front() || x > fvOrigs.back()) {
        if (fOutliers == kAsExtremeValues) return x < fvOrigs.front() ? fvNorms.front() : fvNorms.back();
        if (fOutliers == kAsMissingValues) return fHasMapMissingTo ? fMapMissingTo : std::numeric_limits<double>::quiet_NaN();
    }
    const size_t k = SegmentOf(x);
    return x * fvSlopes[k] + fvIntercepts[k];
}

double AkPMMLNormLine::Unnormalize(double y) const {
    if (fvSlopes.empty()) return y;
    const size_t segments = fvSlopes.size();
    for (size_t i = 0; i < segments; ++i) {
        const double a = fvNorms[i];
        const double b = fvNorms[i + 1];
        if (a != b && std::fmin(a, b) <= y && y <= std::fmax(a, b)) return (y - fvIntercepts[i]) / fvSlopes[i];
    }
    const size_t k = std::fabs(y - fvNorms.front()) <= std::fabs(y - fvNorms.back()) ? 0 : segments - 1;
    if (fvSlopes[k] == 0.0) return std::numeric_limits<double>::quiet_NaN();
    return (y - fvIntercepts[k]) / fvSlopes[k];
}

} // namespace AkXML_820
