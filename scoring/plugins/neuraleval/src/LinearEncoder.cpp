#include "neuraleval/LinearEncoder.h"

namespace AkVelmoraScore_820 {

LinearEncoder::LinearEncoder(double x0, double y0, double x1, double y1)
    : fMin(x0), fMax(x1), fSlope((y1 - y0) / (x1 - x0)), fIntercept((y0 * x1 - x0 * y1) / (x1 - x0)) {}

void LinearEncoder::Display(std::ostream& out) const {
    out << "Linear Encoder display: \n"
        << "fMin = " << fMin << "; fMax = " << fMax << "; fSlope = " << fSlope << "; fIntercept = " << fIntercept
        << "\n    End of Linear Enconder\n\n";
}

} // namespace AkVelmoraScore_820
