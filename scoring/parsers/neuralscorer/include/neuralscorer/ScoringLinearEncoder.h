#ifndef NEURALSCORER_SCORINGLINEARENCODER_H
#define NEURALSCORER_SCORINGLINEARENCODER_H

#include "statbase/pmml/AkPMMLNormLine.h"

#include <ostream>
#include <vector>

namespace AkScoring_820 {

/// A continuous field's normalisation onto its network scale and back: the piecewise line
/// through the points of a NormContinuous (statbase's `AkPMMLNormLine`: each value between two
/// neighbouring points interpolated on their segment; outside them the outlier method; a
/// missing raw value's own normalised value), as the neural plug-in's `LinearEncoder`.
class ScoringLinearEncoder {
public:
    using Outliers = AkXML_820::AkPMMLNormLine::Outliers;
    static constexpr Outliers kAsIs = AkXML_820::AkPMMLNormLine::kAsIs;
    static constexpr Outliers kAsMissingValues = AkXML_820::AkPMMLNormLine::kAsMissingValues;
    static constexpr Outliers kAsExtremeValues = AkXML_820::AkPMMLNormLine::kAsExtremeValues;

    /// Slope 1, intercept 0, range -100 to 100, no points: the identity.
    ScoringLinearEncoder() = default;
    /// The line through (min, normAtMin) and (max, normAtMax); min must be below max.
    ScoringLinearEncoder(double min, double normAtMin, double max, double normAtMax);
    /// The piecewise line through (origs[i], norms[i]): at least two points, origs strictly
    /// ascending (the parser refuses other lists), the outlier method and the value of a
    /// missing raw value (hasMapMissingTo false: none).
    ScoringLinearEncoder(const std::vector<double>& origs, const std::vector<double>& norms, Outliers outliers,
                         bool hasMapMissingTo, double mapMissingTo);
    virtual ~ScoringLinearEncoder() = default;

    /// The normalised value (an outlier of "asMissingValues": the missing value's mapping, else
    /// NaN; callers ask IsMissingOutlier first).
    double Normalize(double x) const { return fLine.Normalize(x); }
    /// The raw value of a normalised value, segment by segment.
    double Unnormalize(double y) const { return fLine.Unnormalize(y); }
    /// Whether the raw value is an outlier that the normalisation makes missing.
    bool IsMissingOutlier(double x) const { return fLine.IsMissingOutlier(x); }
    bool HasMapMissingTo() const { return fLine.HasMapMissingTo(); }
    double GetMapMissingTo() const { return fLine.GetMapMissingTo(); }
    /// The first segment's slope.
    double GetSlope() const { return fLine.GetFirstSlope(); }
    double GetMin() const { return fLine.GetLowest(kDefaultMin); }
    double GetMax() const { return fLine.GetHighest(kDefaultMax); }
    /// "Linear Encoder display: " with the four members, ending "End of Linear Enconder".
    void Display(std::ostream& os) const;

private:
    // The range shown for the identity.
    static constexpr double kDefaultMin = -100.0;
    static constexpr double kDefaultMax = 100.0;

    AkXML_820::AkPMMLNormLine fLine;
};

} // namespace AkScoring_820

#endif
