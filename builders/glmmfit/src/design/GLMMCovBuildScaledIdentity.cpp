#include "GLMMCovBuildScaledIdentity.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/design/IGLMMCovarBuilder.h"

#include <cmath>
#include <limits>

namespace GLMMCovar_800 {
namespace ScaledIdentity {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

namespace {

// Fills the diagonal of a zeroed n x n matrix with value.
bool SetDiagonal(int n, double value, AkSymMatrix& out) {
    if (!MakeZero(out, n))
        return false;
    for (int i = 0; i < n; ++i)
        out.SetElem(i, i, value);
    return true;
}

bool WriteSpan(int dim, double value, std::vector<double>& diag, int start) {
    if (!SpanFits(diag, start, dim))
        return false;
    for (int i = 0; i < dim; ++i)
        diag[static_cast<std::size_t>(start + i)] = value;
    return true;
}

} // namespace

int GetNParams(int dim) { return dim < 1 ? -1 : 1; }

bool IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) {
    return RunFits(GetNParams(dim), thetas, offset) && thetas[static_cast<std::size_t>(offset)] >= 0.0;
}

int CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) {
    if (!IsValidMatrix(dim, thetas, offset))
        return 2;
    return std::fabs(thetas[static_cast<std::size_t>(offset)]) < kCovarPdTolerance ? 1 : 0;
}

bool GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    return SetDiagonal(dim, thetas[static_cast<std::size_t>(offset)], out);
}

bool GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag, int start) {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    return WriteSpan(dim, thetas[static_cast<std::size_t>(offset)], diag, start);
}

bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k, AkSymMatrix& out) {
    if (k != 0 || !RunFits(GetNParams(dim), thetas, offset))
        return false;
    return SetDiagonal(dim, 1.0, out);
}

bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k, std::vector<double>& diag,
                   int start) {
    if (k != 0 || !RunFits(GetNParams(dim), thetas, offset))
        return false;
    return WriteSpan(dim, 1.0, diag, start);
}

bool GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l, AkSymMatrix& out) {
    if (k != 0 || l != 0 || !RunFits(GetNParams(dim), thetas, offset))
        return false;
    return MakeZero(out, dim);
}

bool GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                    std::vector<double>& diag, int start) {
    if (k != 0 || l != 0 || !RunFits(GetNParams(dim), thetas, offset))
        return false;
    return WriteSpan(dim, 0.0, diag, start);
}

GLMMThetaDescriptor* AppendDescriptor(int dim, std::vector<GLMMThetaDescriptor>& list) {
    if (GetNParams(dim) < 0)
        return nullptr;
    const int n = static_cast<int>(list.size());
    GLMMThetaDescriptor d;
    d.paramType = GLMMConst_800::PARAM_VARIANCE;
    d.boundType = 0;
    d.minValue = 0.0;
    d.maxValue = std::numeric_limits<double>::max();
    d.thetaIndex = n;
    d.outputIndex = 0;
    d.isRowVariance = false;
    d.blockStartIndex = n;
    d.nParamsInBlock = 1;
    d.blockSize = dim;
    list.push_back(d);
    return &list.back();
}

int GetInitThetas(int dim, double variance, std::vector<double>& thetas) {
    if (GetNParams(dim) < 0 || !(variance >= 0.0))
        return -1;
    thetas.push_back(variance);
    return 1;
}

bool IsThetaInSegmentMat(const std::vector<int>& segment, int k) { return k == 0 && !segment.empty(); }

bool ComputeRinvRdotRinv(int k, const IAkSymMatrix& rInv, const IAkSymMatrix& rDot, IAkSymMatrix& out) {
    if (k != 0)
        return false;
    return rInv.ComputeGSG(rDot, out);
}

bool ComputeRinvRdot1RinvRdot2Rinv(int k, int l, const IAkSymMatrix& rInv, const std::vector<IAkSymMatrix*>& rDots,
                                   const std::vector<IAkSymMatrix*>& rInvRdotRinvs, IAkSymMatrix& out) {
    if (k != 0 || l != 0 || rDots.empty() || rInvRdotRinvs.empty() || rDots[0] == nullptr ||
        rInvRdotRinvs[0] == nullptr)
        return false;
    return rDots[0]->ComputeMGN(rInv, *rInvRdotRinvs[0], out);
}

} // namespace ScaledIdentity
} // namespace GLMMCovar_800
