#ifndef GLMMFIT_SRC_GLMMCOVBUILDCSFAMILYCOMMON_H
#define GLMMFIT_SRC_GLMMCOVBUILDCSFAMILYCOMMON_H

// Pieces shared by the compound symmetry family (CS, CSH, CSR) and Huynh-Feldt: the parameter
// layout of the heterogeneous forms, the closed-form definiteness code of a block with one
// common correlation, and the general R-inverse products of the unstructured builder.

#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <vector>

namespace GLMMCovar_800 {
namespace CovBuildCSFamily {

// Parameter count of CSH and HF: one per row plus the shared parameter once the block has two
// rows; -1 when dim is not acceptable.
int HeteroNParams(int dim);

// Position in the run of row i's own parameter in CSH and HF: the shared parameter stands at
// position 1, so row 0 keeps position 0 and row i >= 1 moves to i + 1.
inline int HeteroRowParam(int i) { return i == 0 ? 0 : i + 1; }

// The row that parameter k of CSH or HF belongs to; -1 for the shared parameter (k = 1) and
// for k < 0.
inline int HeteroParamRow(int k) { return k < 0 || k == 1 ? -1 : (k == 0 ? 0 : k - 1); }

// Whether parameter k of CSH or HF enters the segment's submatrix: the shared parameter when
// the segment has two rows or more, a row's own parameter when its row is in the segment.
bool HeteroThetaInSegment(const std::vector<int>& segment, int k);

// Definiteness code from the eigenvalue s that a block with one common correlation has besides
// its repeated one: 2 when s is clearly negative, 1 when it is 0 within the tolerance, else 0.
int CommonCorrelationPdCode(double s);

// Definiteness code of a built block through the unstructured builder's Cholesky test.
int CholeskyPdCode(const ReVero_820::AkSymMatrix& block);

// out = rInv m rInv; false when rInv and m differ in order.
bool SandwichSameOrder(const ReVero_820::IAkSymMatrix& rInv, const ReVero_820::IAkSymMatrix& m,
                       ReVero_820::IAkSymMatrix& out);

// The general form of R⁻¹ Ṙ_k R⁻¹ Ṙ_l R⁻¹ + R⁻¹ Ṙ_l R⁻¹ Ṙ_k R⁻¹ from the derivative list and the
// products R⁻¹ Ṙ R⁻¹, as the unstructured builder computes it; false for negative k or l or an
// entry missing from the lists.
bool GeneralRinvRdot1RinvRdot2Rinv(int k, int l, const ReVero_820::IAkSymMatrix& rInv,
                                   const std::vector<ReVero_820::IAkSymMatrix*>& rDots,
                                   const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs,
                                   ReVero_820::IAkSymMatrix& out);

} // namespace CovBuildCSFamily
} // namespace GLMMCovar_800

#endif
