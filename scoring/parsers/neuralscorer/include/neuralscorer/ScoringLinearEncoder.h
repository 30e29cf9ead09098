#ifndef NEURALSCORER_SCORINGLINEARENCODER_H
#define NEURALSCORER_SCORINGLINEARENCODER_H

#include <ostream>

namespace AkScoring_820 {

/// The straight line through a continuous field's two extreme normalisation points: maps the
/// field to its network scale and back. Points between the extremes are not used.
class ScoringLinearEncoder {
public:
    /// Slope 1, intercept 0, range -100 to 100.
    ScoringLinearEncoder() = default;
    /// The line through (min, normAtMin) and (max, normAtMax); min and max must differ.
    ScoringLinearEncoder(double min, double normAtMin, double max, double normAtMax);
    virtual ~ScoringLinearEncoder() = default;

    double Normalize(double x) const { return x * fSlope + fIntercept; }
    double Unnormalize(double y) const { return (y - fIntercept) / fSlope; }
    double GetSlope() const { return fSlope; }
    double GetMin() const { return fMin; }
    double GetMax() const { return fMax; }
    /// "Linear Encoder display: " with the four members, ending "End of Linear Enconder".
    void Display(std::ostream& os) const;

private:
    double fMin = -100.0;
    double fMax = 100.0;
    double fSlope = 1.0;
    double fIntercept = 0.0;
};

} // namespace AkScoring_820

#endif
