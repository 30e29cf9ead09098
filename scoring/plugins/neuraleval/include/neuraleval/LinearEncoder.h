#ifndef NEURALEVAL_LINEARENCODER_H
#define NEURALEVAL_LINEARENCODER_H

#include <ostream>

namespace AkVelmoraScore_820 {

/// The straight line between a continuous field's raw scale and the network's normalised
/// scale, through two points (raw x0 to normalised y0, raw x1 to normalised y1). No clipping.
class LinearEncoder {
public:
    /// fMin -100, fMax 100, slope 1, intercept 0.
    LinearEncoder() = default;
    /// The line through (x0, y0) and (x1, y1); x0 must differ from x1 (the translator refuses
    /// equal points with message 260157).
    LinearEncoder(double x0, double y0, double x1, double y1);
    virtual ~LinearEncoder() = default;

    double Normalize(double x) const { return x * fSlope + fIntercept; }
    double Unnormalize(double y) const { return (y - fIntercept) / fSlope; }
    double GetSlope() const { return fSlope; }
    double GetIntercept() const { return fIntercept; }
    double GetMin() const { return fMin; }
    double GetMax() const { return fMax; }
    /// "Linear Encoder display: " with the four members.
    void Display(std::ostream& out) const;

private:
    double fMin = -100.0;
    double fMax = 100.0;
    double fSlope = 1.0;
    double fIntercept = 0.0;
};

} // namespace AkVelmoraScore_820

#endif
