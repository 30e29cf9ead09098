#ifndef NEURALEVAL_LINEARENCODER_H
#define NEURALEVAL_LINEARENCODER_H

#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

/// The normalisation of a continuous field between its raw scale and the network's scale: the
/// piecewise line through the points of a NormContinuous (raw values ascending), each value
/// between two neighbouring points interpolated on their segment. A value outside the points is
/// treated by the normalisation's outlier method: extrapolated on the nearest end segment
/// ("asIs"), the normalised value of the nearest end point ("asExtremeValues"), or missing
/// ("asMissingValues"). A missing raw value may be mapped to a normalised value of its own.
class LinearEncoder {
public:
    /// The treatment of a raw value outside the points.
    enum Outliers { kAsIs = 0, kAsMissingValues = 1, kAsExtremeValues = 2 };

    /// fMin -100, fMax 100, slope 1, intercept 0, no points.
    LinearEncoder() = default;
    /// The line through (x0, y0) and (x1, y1), extrapolated on both sides; x0 must differ from
    /// x1 (the translator refuses equal points with message 260157).
    LinearEncoder(double x0, double y0, double x1, double y1);
    /// The piecewise line through the points (origs[i], norms[i]): at least two, origs strictly
    /// ascending (the translator refuses other lists), with the outlier method and the value of
    /// a missing raw value (hasMapMissingTo false: none).
    LinearEncoder(const std::vector<double>& origs, const std::vector<double>& norms, Outliers outliers,
                  bool hasMapMissingTo, double mapMissingTo);
    virtual ~LinearEncoder() = default;

    /// The normalised value of a raw value. An outlier of "asMissingValues" gives the missing
    /// value's mapping when there is one, else NaN: callers ask IsMissingOutlier first.
    double Normalize(double x) const;
    /// The raw value of a normalised value: the inverse of the segment whose normalised values
    /// hold y, else of the end segment nearest to y.
    double Unnormalize(double y) const;
    /// Whether the raw value is an outlier that the normalisation makes missing.
    bool IsMissingOutlier(double x) const {
        return fOutliers == kAsMissingValues && fvOrigs.size() >= 2 && (x < fvOrigs.front() || x > fvOrigs.back());
    }
    bool HasMapMissingTo() const { return fHasMapMissingTo; }
    /// The normalised value of a missing raw value (meaningful when HasMapMissingTo).
    double GetMapMissingTo() const { return fMapMissingTo; }
    /// The first segment's slope and intercept.
    double GetSlope() const { return fSlope; }
    double GetIntercept() const { return fIntercept; }
    double GetMin() const { return fMin; }
    double GetMax() const { return fMax; }
    Outliers GetOutliers() const { return fOutliers; }
    /// "Linear Encoder display: " with the four members.
    void Display(std::ostream& out) const;

private:
    // The segment holding x: the first whose points enclose it, else the end segment nearest.
    size_t SegmentOf(double x) const;

    double fMin = -100.0;
    double fMax = 100.0;
    double fSlope = 1.0;
    double fIntercept = 0.0;
    // The points and, per segment between neighbours, its slope and intercept (empty for the
    // default encoder, which uses fSlope and fIntercept alone).
    std::vector<double> fvOrigs;
    std::vector<double> fvNorms;
    std::vector<double> fvSlopes;
    std::vector<double> fvIntercepts;
    Outliers fOutliers = kAsIs;
    bool fHasMapMissingTo = false;
    double fMapMissingTo = 0.0;
};

} // namespace AkVelmoraScore_820

#endif
