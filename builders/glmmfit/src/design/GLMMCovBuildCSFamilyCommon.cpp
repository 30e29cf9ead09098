#include "GLMMCovBuildCSFamilyCommon.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/design/GLMMCovBuildUN.h"

#include <cmath>
#include <limits>

namespace GLMMCovar_800 {
namespace CovBuildCSFamily {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;

namespace {

// The unstructured builder holds no state; its Cholesky test and general products serve the
// family's blocks once they are written out as a packed triangle.
const GLMMCovBuildUN gUnstructured;

const std::vector<int> gNoSegment;
const std::vector<double> gNoThetas;

} // namespace

int HeteroNParams(int dim) {
    if (dim < 1 || dim == std::numeric_limits<int>::max())
        return -1;
    return dim == 1 ? 1 : dim + 1;
}

bool HeteroThetaInSegment(const std::vector<int>& segment, int k) {
    if (k < 0 || segment.empty())
        return false;
    if (k == 1)
        return segment.size() >= 2;
    return CovBuildCommon::FindInSegment(segment, HeteroParamRow(k)) >= 0;
}

int CommonCorrelationPdCode(double s) {
    if (!std::isfinite(s) || s < -kCovarPdTolerance)
        return 2;
    if (std::fabs(s) < kCovarPdTolerance)
        return 1;
    return 0;
}

int CholeskyPdCode(const AkSymMatrix& block) {
    return gUnstructured.CheckMatrixPdType(block.GetNRows(), block.AsVectorConst(), 0);
}

bool SandwichSameOrder(const IAkSymMatrix& rInv, const IAkSymMatrix& m, IAkSymMatrix& out) {
    if (rInv.GetNRows() != m.GetNRows())
        return false;
    return rInv.ComputeGSG(m, out);
}

bool GeneralRinvRdot1RinvRdot2Rinv(int k, int l, const IAkSymMatrix& rInv, const std::vector<IAkSymMatrix*>& rDots,
                                   const std::vector<IAkSymMatrix*>& rInvRdotRinvs, IAkSymMatrix& out) {
    return gUnstructured.ComputeRinvRdot1RinvRdot2Rinv(gNoSegment, gNoThetas, 0, k, l, rInv, rDots, rInvRdotRinvs,
                                                       out);
}

} // namespace CovBuildCSFamily
} // namespace GLMMCovar_800
