#ifndef NEURALSCORER_SCORINGLINEARENCODER_H
#define NEURALSCORER_SCORINGLINEARENCODER_H

#include <ostream>
#include <vector>

namespace AkScoring_820 {

/// A continuous field's normalisation onto its network scale and back: the piecewise line
/// through the points of a NormContinuous (raw values ascending), a value between two
/// neighbouring points interpolated on their segment. A value outside the points follows the
/// outlier method: extrapolated on the nearest end segment ("asIs"), the nearest end point's
/// normalised value ("asExtremeValues"), or missing ("asMissingValues"). A missing raw value may
/// have a normalised value of its own ("mapMissingTo").
class ScoringLinearEncoder {
public:
    /// The treatment of a raw value outside the points.
    enum Outliers { kAsIs = 0, kAsMissingValues = 1, kAsExtremeValues = 2 };

    /// Slope 1, intercept 0, range -100 to 100, no points: the identity.
    ScoringLinearEncoder() = default;
    /// The line through (min, normAtMin) and (max, normAtMax); min and max must differ.
    ScoringLinearEncoder(double min, double normAtMin, double max, double normAtMax);
    /// The piecewise line through (origs[i], norms[i]): at least two points, origs strictly
    /// ascending (the parser refuses other lists), the outlier method and the value of a
    /// missing raw value (hasMapMissingTo false: none).
    ScoringLinearEncoder(const std::vector<double>& origs, const std::vector<double>& norms, Outliers outliers,
                         bool hasMapMissingTo, double mapMissingTo);
    virtual ~ScoringLinearEncoder() = default;

    /// The normalised value; an outlier of "asMissingValues" gives the missing value's mapping
    /// when there is one, else NaN (callers ask IsMissingOutlier first).
    double Normalize(double x) const;
    /// The raw value of a normalised value: the inverse of the segment whose normalised values
    /// hold y, else of the end segment nearest to y.
    double Unnormalize(double y) const;
    /// Whether the raw value is an outlier that the normalisation makes missing.
    bool IsMissingOutlier(double x) const {
        return fOutliers == kAsMissingValues && fvOrigs.size() >= 2 && (x < fvOrigs.front() || x > fvOrigs.back());
    }
    bool HasMapMissingTo() const { return fHasMapMissingTo; }
    double GetMapMissingTo() const { return fMapMissingTo; }
    /// The first segment's slope.
    double GetSlope() const { return fSlope; }
    double GetMin() const { return fMin; }
    double GetMax() const { return fMax; }
    /// "Linear Encoder display: " with the four members, ending "End of Linear Enconder".
    void Display(std::ostream& os) const;

private:
    // The segment holding x: the first whose points enclose it, else the nearest end segment.
    size_t SegmentOf(double x) const;

    double fMin = -100.0;
    double fMax = 100.0;
    double fSlope = 1.0;
    double fIntercept = 0.0;
    // The points and each segment's slope and intercept (empty for the identity).
    std::vector<double> fvOrigs;
    std::vector<double> fvNorms;
    std::vector<double> fvSlopes;
    std::vector<double> fvIntercepts;
    Outliers fOutliers = kAsIs;
    bool fHasMapMissingTo = false;
    double fMapMissingTo = 0.0;
};

} // namespace AkScoring_820

#endif
