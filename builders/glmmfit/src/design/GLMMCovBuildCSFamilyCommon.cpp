/*
 * Grades one eigenvalue as a definiteness code, rejecting non-finite values first because a NaN
 * would otherwise pass both comparisons as 0.
 */
#include "GLMMCovBuildCSFamilyCommon.h"

#include "glmmfit/design/IGLMMCovarBuilder.h"

#include <cmath>

namespace GLMMCovar_800 {
namespace CovBuildCSFamily {

int CommonCorrelationPdCode(double s) {
    if (!std::isfinite(s) || s < -kCovarPdTolerance)
        return 2;
    if (std::fabs(s) < kCovarPdTolerance)
        return 1;
    return 0;
}

} // namespace CovBuildCSFamily
} // namespace GLMMCovar_800
