#ifndef GLMMFIT_SRC_GLMMCOVBUILDTOEPLITZCOMMON_H
#define GLMMFIT_SRC_GLMMCOVBUILDTOEPLITZCOMMON_H

// The homogeneous Toeplitz block σ² (1 at lag 0, ρ_L at lag L) over a band of lags, shared by the
// Toeplitz builder (every lag of the block) and the banded Toeplitz builder (lags below its band
// count), and the lag test of a segment that all three Toeplitz builders share.

#include "glmmfit/design/GLMMThetaDescriptor.h"
#include "glmmfit/settings/GLMMConst.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <limits>
#include <vector>

namespace GLMMCovar_800 {
namespace ToeplitzCommon {

// The band of a Toeplitz block that keeps every lag.
inline constexpr int kAllLags = std::numeric_limits<int>::max();

// p = the smaller of dim and band (σ² and one correlation per kept lag above 0); -1 for dim < 1.
int GetNParams(int dim, int band);
// σ² >= 0 and every ρ_L within -1 .. 1 (a NaN fails).
bool IsValidMatrix(int dim, int band, const std::vector<double>& thetas, int offset);
// out becomes the dim x dim matrix with start at lag 0, θ[offset + L] · start at lags
// 1 <= L < band and 0 beyond; false when the run does not fit or out cannot be sized.
bool FillMatrix(double start, int dim, int band, const std::vector<double>& thetas, int offset,
                ReVero_820::AkSymMatrix& out);
// out becomes the dim x dim zero matrix with value at every entry of the given lag (none for a
// lag of dim or more); false for a negative lag or when out cannot be sized.
bool FillDerivMatrix(double value, int dim, ReVero_820::AkSymMatrix& out, int lag);
bool GetFirstDeriv(int dim, int band, const std::vector<double>& thetas, int offset, int k,
                   ReVero_820::AkSymMatrix& out);
bool GetSecondDeriv(int dim, int band, const std::vector<double>& thetas, int offset, int k, int l,
                    ReVero_820::AkSymMatrix& out);
// The σ² descriptor ("TPDiagonal") and one ρ_L descriptor ("TPRho", number L) per kept lag.
int GetParamDescriptors(int dim, int band, GLMMConst_800::CovarType type, std::vector<GLMMThetaDescriptor>& list);
// The variance followed by p - 1 zeros.
int GetInitThetas(int dim, int band, double variance, std::vector<double>& thetas);

// True when two rows of the ascending segment are exactly lag apart.
bool HasLagInSegment(const std::vector<int>& segment, int lag);

} // namespace ToeplitzCommon
} // namespace GLMMCovar_800

#endif
