#ifndef GLMMFIT_SRC_GLMMCOVBUILDSCALEDIDENTITY_H
#define GLMMFIT_SRC_GLMMCOVBUILDSCALEDIDENTITY_H

// The block σ² I with its one parameter, shared by the scaled identity and the variance
// components builders, which differ only in their code, descriptor and name.

#include "glmmfit/design/GLMMThetaDescriptor.h"
#include "glmmfit/settings/GLMMConst.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <string>
#include <vector>

namespace GLMMCovar_800 {
namespace ScaledIdentity {

int GetNParams(int dim);
bool IsValidMatrix(int dim, const std::vector<double>& thetas, int offset);
int CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset);
bool GetMatrix(int dim, const std::vector<double>& thetas, int offset, ReVero_820::AkSymMatrix& out);
bool GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag, int start);
bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k, ReVero_820::AkSymMatrix& out);
bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k, std::vector<double>& diag,
                   int start);
bool GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                    ReVero_820::AkSymMatrix& out);
bool GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                    std::vector<double>& diag, int start);
// Appends the one descriptor, labelled with the structure's pattern and pattern index, and
// answers 1; -1, appending nothing, for dim < 1.
int GetParamDescriptors(int dim, GLMMConst_800::CovarType type, const std::string& pattern, int patternIndex,
                        std::vector<GLMMThetaDescriptor>& list);
int GetInitThetas(int dim, double variance, std::vector<double>& thetas);
bool IsThetaInSegmentMat(const std::vector<int>& segment, int k);
bool ComputeRinvRdotRinv(int k, const ReVero_820::IAkSymMatrix& rInv, const ReVero_820::IAkSymMatrix& rDot,
                         ReVero_820::IAkSymMatrix& out);
bool ComputeRinvRdot1RinvRdot2Rinv(int k, int l, const ReVero_820::IAkSymMatrix& rInv,
                                   const std::vector<ReVero_820::IAkSymMatrix*>& rDots,
                                   const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs,
                                   ReVero_820::IAkSymMatrix& out);

} // namespace ScaledIdentity
} // namespace GLMMCovar_800

#endif
