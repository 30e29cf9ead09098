#ifndef STATBASE_PMML_AKPMMLNORMLINE_H
#define STATBASE_PMML_AKPMMLNORMLINE_H

#include <cstddef>
#include <vector>

namespace AkXML_820 {

/// The normalisation of a PMML NormContinuous: the piecewise line through its LinearNorm points
/// (raw values strictly ascending), a raw value between two neighbouring points interpolated on
/// their segment. A raw value outside the points is extrapolated on the nearest end segment
/// ("asIs"), takes the nearest end point's normalised value ("asExtremeValues") or is missing
/// ("asMissingValues"); a missing raw value may have a normalised value of its own
/// ("mapMissingTo"). Without points the line is the identity.
class AkPMMLNormLine {
public:
    /// The treatment of a raw value outside the points.
    enum Outliers { kAsIs = 0, kAsMissingValues = 1, kAsExtremeValues = 2 };

    /// The identity, without points.
    AkPMMLNormLine() = default;
    /// The line through (origs[i], norms[i]): the shorter list's length counts; origs must be
    /// strictly ascending (readers refuse other lists), at least two for a line.
    AkPMMLNormLine(const std::vector<double>& origs, const std::vector<double>& norms, Outliers outliers,
                   bool hasMapMissingTo, double mapMissingTo);

    /// The normalised value of a raw value; an outlier of "asMissingValues" gives the missing
    /// value's mapping when there is one, else NaN (callers ask IsMissingOutlier first).
    double Normalize(double x) const;
    /// The raw value of a normalised value: the inverse of the first segment whose normalised
    /// values hold y, else of the end segment nearest to y (NaN when that segment is flat).
    double Unnormalize(double y) const;
    /// Whether the raw value is an outlier that the normalisation makes missing.
    bool IsMissingOutlier(double x) const {
        return fOutliers == kAsMissingValues && !fvSlopes.empty() && (x < fvOrigs.front() || x > fvOrigs.back());
    }
    bool HasMapMissingTo() const { return fHasMapMissingTo; }
    /// The normalised value of a missing raw value (meaningful when HasMapMissingTo).
    double GetMapMissingTo() const { return fMapMissingTo; }
    Outliers GetOutliers() const { return fOutliers; }
    /// Whether the line has segments (false: the identity).
    bool HasSegments() const { return !fvSlopes.empty(); }
    /// The first segment's slope and intercept, the lowest and highest raw values (1, 0 and
    /// the given defaults for the identity).
    double GetFirstSlope() const { return fvSlopes.empty() ? 1.0 : fvSlopes.front(); }
    double GetFirstIntercept() const { return fvIntercepts.empty() ? 0.0 : fvIntercepts.front(); }
    double GetLowest(double otherwise) const { return fvSlopes.empty() ? otherwise : fvOrigs.front(); }
    double GetHighest(double otherwise) const { return fvSlopes.empty() ? otherwise : fvOrigs.back(); }

private:
    // The segment holding x: the first whose points enclose it, else the nearest end segment.
    size_t SegmentOf(double x) const;

    std::vector<double> fvOrigs;
    std::vector<double> fvNorms;
    std::vector<double> fvSlopes;
    std::vector<double> fvIntercepts;
    Outliers fOutliers = kAsIs;
    bool fHasMapMissingTo = false;
    double fMapMissingTo = 0.0;
};

} // namespace AkXML_820

#endif
