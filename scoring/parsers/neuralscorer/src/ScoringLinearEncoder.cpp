#include "neuralscorer/ScoringLinearEncoder.h"

namespace AkScoring_820 {

ScoringLinearEncoder::ScoringLinearEncoder(double min, double normAtMin, double max, double normAtMax)
    : fMin(min),
      fMax(max),
      fSlope((normAtMax - normAtMin) / (max - min)),
      fIntercept((normAtMin * max - min * normAtMax) / (max - min)) {}

void ScoringLinearEncoder::Display(std::ostream& os) const {
    // The closing text is spelt as hosts and stored dumps have it.
    os << "Linear Encoder display: \n"
       << "fMin = " << fMin << "; fMax = " << fMax << "; fSlope = " << fSlope << "; fIntercept = " << fIntercept
       << "\n    End of Linear Enconder\n\n";
}

} // namespace AkScoring_820
