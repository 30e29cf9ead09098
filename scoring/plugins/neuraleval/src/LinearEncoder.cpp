#include "neuraleval/LinearEncoder.h"

#include <cmath>
#include <limits>

namespace AkVelmoraScore_820 {

LinearEncoder::LinearEncoder(double x0, double y0, double x1, double y1)
    : LinearEncoder(std::vector<double>{x0, x1}, std::vector<double>{y0, y1}, kAsIs, false, 0.0) {}

LinearEncoder::LinearEncoder(const std::vector<double>& origs, const std::vector<double>& norms, Outliers outliers,
                             bool hasMapMissingTo, double mapMissingTo)
    : fvOrigs(origs), fvNorms(norms), fOutliers(outliers), fHasMapMissingTo(hasMapMissingTo), fMapMissingTo(mapMissingTo) {
    if (fvNorms.size() > fvOrigs.size()) fvNorms.resize(fvOrigs.size());
    if (fvOrigs.size() > fvNorms.size()) fvOrigs.resize(fvNorms.size());
    for (size_t i = 0; i + 1 < fvOrigs.size(); ++i) {
        const double x0 = fvOrigs[i];
        const double x1 = fvOrigs[i + 1];
        const double y0 = fvNorms[i];
        const double y1 = fvNorms[i + 1];
        fvSlopes.push_back((y1 - y0) / (x1 - x0));
        fvIntercepts.push_back((y0 * x1 - x0 * y1) / (x1 - x0));
    }
    if (!fvSlopes.empty()) {
        fMin = fvOrigs.front();
        fMax = fvOrigs.back();
        fSlope = fvSlopes.front();
        fIntercept = fvIntercepts.front();
    }
}

size_t LinearEncoder::SegmentOf(double x) const {
    const size_t segments = fvSlopes.size();
    if (x <= fvOrigs.front()) return 0;
    for (size_t i = 0; i < segments; ++i) {
        if (x <= fvOrigs[i + 1]) return i;
    }
    return segments - 1;
}

double LinearEncoder::Normalize(double x) const {
    if (fvSlopes.empty()) return x * fSlope + fIntercept;
    if (x < fvOrigs.front() || x > fvOrigs.back()) {
        if (fOutliers == kAsExtremeValues) return x < fvOrigs.front() ? fvNorms.front() : fvNorms.back();
        if (fOutliers == kAsMissingValues) {
            return fHasMapMissingTo ? fMapMissingTo : std::numeric_limits<double>::quiet_NaN();
        }
    }
    const size_t k = SegmentOf(x);
    return x * fvSlopes[k] + fvIntercepts[k];
}

double LinearEncoder::Unnormalize(double y) const {
    if (fvSlopes.empty()) return (y - fIntercept) / fSlope;
    const size_t segments = fvSlopes.size();
    for (size_t i = 0; i < segments; ++i) {
        const double a = fvNorms[i];
        const double b = fvNorms[i + 1];
        if (a != b && std::fmin(a, b) <= y && y <= std::fmax(a, b)) return (y - fvIntercepts[i]) / fvSlopes[i];
    }
    const size_t k = std::fabs(y - fvNorms.front()) <= std::fabs(y - fvNorms.back()) ? 0 : segments - 1;
    return (y - fvIntercepts[k]) / fvSlopes[k];
}

void LinearEncoder::Display(std::ostream& out) const {
    out << "Linear Encoder display: \n"
        << "fMin = " << fMin << "; fMax = " << fMax << "; fSlope = " << fSlope << "; fIntercept = " << fIntercept
        << "\n    End of Linear Enconder\n\n";
}

} // namespace AkVelmoraScore_820
