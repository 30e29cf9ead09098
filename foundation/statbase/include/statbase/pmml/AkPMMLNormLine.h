#ifndef STATBASE_PMML_AKPMMLNORMLINE_H
#define STATBASE_PMML_AKPMMLNORMLINE_H

#include <cstddef>
#include <vector>

namespace AkXML_820 {

/// The normalisation of a PMML NormContinuous: the piecewise line through its LinearNorm points,
/// a raw value between two neighbouring points interpolated on their segment, a raw value on an
/// inner point on the segment to its left. PMML lists the points strictly ascending; two points
/// at one raw value (or a pair that descends) make no segment, so a value there is on the line
/// of its real neighbour: the value at a raw value listed twice is the left segment's, or the
/// right one's when there is none on the left. A raw value below or above every point is
/// extrapolated on the nearest real end segment ("asIs"), takes the normalised value of the end
/// point listed first or last ("asExtremeValues") or is missing ("asMissingValues"); a missing
/// raw value may have a normalised value of its own ("mapMissingTo"). Without a real segment the
/// line is the identity. The scoring core's derived fields and the neural readers both
/// normalise through this class.
class AkPMMLNormLine {
public:
    /// The treatment of a raw value outside the points.
    enum Outliers { kAsIs = 0, kAsMissingValues = 1, kAsExtremeValues = 2 };

    /// The identity, without points.
    AkPMMLNormLine() = default;
    /// The line through (origs[i], norms[i]): the shorter list's length counts; each segment's
    /// slope and intercept computed from its two points.
    AkPMMLNormLine(const std::vector<double>& origs, const std::vector<double>& norms, Outliers outliers,
                   bool hasMapMissingTo, double mapMissingTo);
    /// The same line with the segments given (segment i joins points i and i + 1; a segment
    /// whose slope or intercept is not given makes none).
    AkPMMLNormLine(const std::vector<double>& origs, const std::vector<double>& norms,
                   const std::vector<double>& slopes, const std::vector<double>& intercepts, Outliers outliers,
                   bool hasMapMissingTo, double mapMissingTo);

    /// The normalised value of a raw value; an outlier of "asMissingValues" gives the missing
    /// value's mapping when there is one, else NaN (callers ask IsMissingOutlier first).
    double Normalize(double x) const;
    /// The raw value of a normalised value: the inverse of the first real segment whose
    /// normalised values hold y, else of the real end segment nearest to y (NaN when that
    /// segment is flat).
    double Unnormalize(double y) const;
    /// Whether the raw value is an outlier that the normalisation makes missing.
    bool IsMissingOutlier(double x) const {
        return fOutliers == kAsMissingValues && HasSegments() && (x < fLowest || x > fHighest);
    }
    bool HasMapMissingTo() const { return fHasMapMissingTo; }
    /// The normalised value of a missing raw value (meaningful when HasMapMissingTo).
    double GetMapMissingTo() const { return fMapMissingTo; }
    Outliers GetOutliers() const { return fOutliers; }
    /// Whether the line has a real segment (false: the identity).
    bool HasSegments() const { return !fvReal.empty(); }
    /// The first real segment's slope and intercept, the lowest and highest raw values (1, 0 and
    /// the given defaults for the identity).
    double GetFirstSlope() const { return HasSegments() ? fvSlopes[fvReal.front()] : 1.0; }
    double GetFirstIntercept() const { return HasSegments() ? fvIntercepts[fvReal.front()] : 0.0; }
    double GetLowest(double otherwise) const { return HasSegments() ? fLowest : otherwise; }
    double GetHighest(double otherwise) const { return HasSegments() ? fHighest : otherwise; }

private:
    // Finds the real segments and the range of the raw values.
    void Index();
    // The real segment holding x: the first whose points enclose it, else the nearest end one.
    size_t SegmentOf(double x) const;
    double On(size_t segment, double x) const { return x * fvSlopes[segment] + fvIntercepts[segment]; }

    std::vector<double> fvOrigs;
    std::vector<double> fvNorms;
    std::vector<double> fvSlopes;
    std::vector<double> fvIntercepts;
    // The segments whose first raw value is below their second, in order.
    std::vector<size_t> fvReal;
    double fLowest = 0.0;
    double fHighest = 0.0;
    Outliers fOutliers = kAsIs;
    bool fHasMapMissingTo = false;
    double fMapMissingTo = 0.0;
};

} // namespace AkXML_820

#endif
