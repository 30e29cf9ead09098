#ifndef NEURALEVAL_LINEARENCODER_H
#define NEURALEVAL_LINEARENCODER_H

#include "statbase/pmml/AkPMMLNormLine.h"

#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

/// The normalisation of a continuous field between its raw scale and the network's scale: the
/// piecewise line through the points of a NormContinuous (statbase's `AkPMMLNormLine`: each
/// value between two neighbouring points interpolated on their segment; outside them the
/// outlier method; a missing raw value's own normalised value).
class LinearEncoder {
public:
    using Outliers = AkXML_820::AkPMMLNormLine::Outliers;
    static constexpr Outliers kAsIs = AkXML_820::AkPMMLNormLine::kAsIs;
    static constexpr Outliers kAsMissingValues = AkXML_820::AkPMMLNormLine::kAsMissingValues;
    static constexpr Outliers kAsExtremeValues = AkXML_820::AkPMMLNormLine::kAsExtremeValues;

    /// fMin -100, fMax 100, slope 1, intercept 0, no points: the identity.
    LinearEncoder() = default;
    /// The line through (x0, y0) and (x1, y1), extrapolated on both sides; x0 must be below x1
    /// (the translator refuses equal points with message 260157).
    LinearEncoder(double x0, double y0, double x1, double y1);
    /// The piecewise line through the points (origs[i], norms[i]): at least two, origs strictly
    /// ascending (the translator refuses other lists), with the outlier method and the value of
    /// a missing raw value (hasMapMissingTo false: none).
    LinearEncoder(const std::vector<double>& origs, const std::vector<double>& norms, Outliers outliers,
                  bool hasMapMissingTo, double mapMissingTo);
    virtual ~LinearEncoder() = default;

    /// The normalised value of a raw value (an outlier of "asMissingValues": the missing value's
    /// mapping, else NaN; callers ask IsMissingOutlier first).
    double Normalize(double x) const { return fLine.Normalize(x); }
    /// The raw value of a normalised value, segment by segment.
    double Unnormalize(double y) const { return fLine.Unnormalize(y); }
    /// Whether the raw value is an outlier that the normalisation makes missing.
    bool IsMissingOutlier(double x) const { return fLine.IsMissingOutlier(x); }
    bool HasMapMissingTo() const { return fLine.HasMapMissingTo(); }
    /// The normalised value of a missing raw value (meaningful when HasMapMissingTo).
    double GetMapMissingTo() const { return fLine.GetMapMissingTo(); }
    Outliers GetOutliers() const { return fLine.GetOutliers(); }
    /// The first segment's slope and intercept.
    double GetSlope() const { return fLine.GetFirstSlope(); }
    double GetIntercept() const { return fLine.GetFirstIntercept(); }
    double GetMin() const { return fLine.GetLowest(kDefaultMin); }
    double GetMax() const { return fLine.GetHighest(kDefaultMax); }
    /// "Linear Encoder display: " with the four members.
    void Display(std::ostream& out) const;

private:
    // The range shown for the identity.
    static constexpr double kDefaultMin = -100.0;
    static constexpr double kDefaultMax = 100.0;

    AkXML_820::AkPMMLNormLine fLine;
};

} // namespace AkVelmoraScore_820

#endif
