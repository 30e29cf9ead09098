#include "neuralscorer/ScoringLinearEncoder.h"

#include <cmath>
#include <limits>

namespace AkScoring_820 {

ScoringLinearEncoder::ScoringLinearEncoder(double min, double normAtMin, double max, double normAtMax)
    : ScoringLinearEncoder(std::vector<double>{min, max}, std::vector<double>{normAtMin, normAtMax}, kAsIs, false, 0.0) {}

ScoringLinearEncoder::ScoringLinearEncoder(const std::vector<double>& origs, const std::vector<double>& norms,
                                           Outliers outliers, bool hasMapMissingTo, double mapMissingTo)
    : fvOrigs(origs), fvNorms(norms), fOutliers(outliers), fHasMapMissingTo(hasMapMissingTo), fMapMissingTo(mapMissingTo) {
    if (fvNorms.size() > fvOrigs.size()) fvNorms.resize(fvOrigs.size());
    if (fvOrigs.size() > fvNorms.size()) fvOrigs.resize(fvNorms.size());
    for (size_t i = 0; i + 1 < fvOrigs.size(); ++i) {
        const double min = fvOrigs[i];
        const double max = fvOrigs[i + 1];
        const double normAtMin = fvNorms[i];
        const double normAtMax = fvNorms[i + 1];
        fvSlopes.push_back((normAtMax - normAtMin) / (max - min));
        fvIntercepts.push_back((normAtMin * max - min * normAtMax) / (max - min));
    }
    if (!fvSlopes.empty()) {
        fMin = fvOrigs.front();
        fMax = fvOrigs.back();
        fSlope = fvSlopes.front();
        fIntercept = fvIntercepts.front();
    }
}

size_t ScoringLinearEncoder::SegmentOf(double x) const {
    const size_t segments = fvSlopes.size();
    if (x <= fvOrigs.front()) return 0;
    for (size_t i = 0; i < segments; ++i)
        if (x <= fvOrigs[i + 1]) return i;
    return segments - 1;
}

double ScoringLinearEncoder::Normalize(double x) const {
    if (fvSlopes.empty()) return x * fSlope + fIntercept;
    if (x < fvOrigs.front() || x > fvOrigs.back()) {
        if (fOutliers == kAsExtremeValues) return x < fvOrigs.front() ? fvNorms.front() : fvNorms.back();
        if (fOutliers == kAsMissingValues) return fHasMapMissingTo ? fMapMissingTo : std::numeric_limits<double>::quiet_NaN();
    }
    const size_t k = SegmentOf(x);
    return x * fvSlopes[k] + fvIntercepts[k];
}

double ScoringLinearEncoder::Unnormalize(double y) const {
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

void ScoringLinearEncoder::Display(std::ostream& os) const {
    // The closing text is spelt as hosts and stored dumps have it.
    os << "Linear Encoder display: \n"
       << "fMin = " << fMin << "; fMax = " << fMax << "; fSlope = " << fSlope << "; fIntercept = " << fIntercept
       << "\n    End of Linear Enconder\n\n";
}

} // namespace AkScoring_820
