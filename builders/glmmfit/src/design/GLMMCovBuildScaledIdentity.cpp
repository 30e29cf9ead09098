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

int GetParamDescriptors(int dim, GLMMConst_800::CovarType type, const std::string& pattern, int patternIndex,
                        std::vector<GLMMThetaDescriptor>& list) {
    if (GetNParams(dim) < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    AppendDescriptor(list, type, kVarianceKind, {0, pattern, patternIndex, false}, n, 0, 1, dim);
    return 1;
}

int GetInitThetas(int dim, double variance, std::vector<double>& thetas) {
    return AppendInitThetas(GetNParams(dim), variance, thetas, IsFirstTheta);
}

bool IsThetaInSegmentMat(const std::vector<int>& segment, int k) { return k == 0 && !segment.empty(); }

bool ComputeRinvRdotRinv(int k, const IAkSymMatrix& rInv, const IAkSymMatrix& rDot, IAkSymMatrix& out) {
    return k == 0 && Sandwich(rInv, rDot, out);
}

bool ComputeRinvRdot1RinvRdot2Rinv(int k, int l, const IAkSymMatrix& rInv, const std::vector<IAkSymMatrix*>& rDots,
                                   const std::vector<IAkSymMatrix*>& rInvRdotRinvs, IAkSymMatrix& out) {
    return k == 0 && l == 0 && PairProduct(0, 0, rInv, rDots, rInvRdotRinvs, out);
}

} // namespace ScaledIdentity
} // namespace GLMMCovar_800
