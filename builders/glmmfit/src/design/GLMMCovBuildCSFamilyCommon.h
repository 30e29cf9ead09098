#ifndef GLMMFIT_SRC_GLMMCOVBUILDCSFAMILYCOMMON_H
#define GLMMFIT_SRC_GLMMCOVBUILDCSFAMILYCOMMON_H

// The closed-form definiteness code shared by the compound symmetry family (CS, CSH, CSR): a
// block with one common correlation.

namespace GLMMCovar_800 {
namespace CovBuildCSFamily {

// Definiteness code from the eigenvalue s that a block with one common correlation has besides
// its repeated one: 2 when s is clearly negative, 1 when it is 0 within the tolerance, else 0.
int CommonCorrelationPdCode(double s);

} // namespace CovBuildCSFamily
} // namespace GLMMCovar_800

#endif
