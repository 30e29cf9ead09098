#include "glmmfit/design/GLMMCovBuildFA1.h"

#include "GLMMCovBuildCommon.h"
#include "GLMMCovBuildFACommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <limits>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;
using namespace CovBuildFA;

namespace {

// Position of the shared diagonal offset in the block's run.
constexpr int kOffsetParam = 1;

// Position of row i's loading in the run: 0 for row 0, i + 1 after the offset.
int LoadingPos(int i) { return i == 0 ? 0 : i + 1; }

// Row of the loading at position k (k != kOffsetParam).
int LoadingRow(int k) { return k == 0 ? 0 : k - 1; }

} // namespace

GLMMCovBuildFA1::~GLMMCovBuildFA1() = default;

GLMMConst_800::CovarType GLMMCovBuildFA1::GetCovType() const { return GLMMConst_800::COVAR_FA1; }

int GLMMCovBuildFA1::GetNParams(int dim) const { return dim < 1 || dim > kMaxTwoPerRowDim ? -1 : dim + 1; }

bool GLMMCovBuildFA1::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset,
                           [](int k) { return (k == kOffsetParam ? kOffsetKind : kFreeKind).boundType; });
}

// lambda lambda' has rank 1 and d I shifts every eigenvalue by d, so the block is positive
// definite exactly when d > 0 (for two or more rows; a single row with d = 0 and a nonzero
// loading is answered singular as well).
int GLMMCovBuildFA1::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    if (!IsValidMatrix(dim, thetas, offset))
        return 2;
    const int p = GetNParams(dim);
    for (int k = 0; k < p; ++k) {
        if (!std::isfinite(thetas[static_cast<std::size_t>(offset + k)]))
            return 2;
    }
    // Without an offset λλ' has rank 1: singular from two rows on, while a block of one row,
    // λ_0², is singular only when its loading vanishes as well.
    if (std::fabs(thetas[static_cast<std::size_t>(offset + kOffsetParam)]) < kCovarPdTolerance &&
        (dim > 1 || std::fabs(thetas[static_cast<std::size_t>(offset)]) < kCovarPdTolerance))
        return 1;
    return 0;
}

bool GLMMCovBuildFA1::IsDiagonal() const { return false; }

bool GLMMCovBuildFA1::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    const double* run = thetas.data() + offset;
    const double d = run[kOffsetParam];
    return FillBlock(dim, [run](int i) { return run[LoadingPos(i)]; }, [d](int) { return d; }, out);
}

bool GLMMCovBuildFA1::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                int start) const {
    return OrderOneBlock(dim, thetas, offset, diag, start);
}

bool GLMMCovBuildFA1::IsSecondDerivZero(int dim, int k, int l) const {
    return dim >= 1 && (k == kOffsetParam || l == kOffsetParam);
}

bool GLMMCovBuildFA1::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamFits(p, thetas, offset, k) || !MakeZero(out, dim))
        return false;
    if (k == kOffsetParam) {
        out.AddToDiagonal(1.0);
        return true;
    }
    const double* run = thetas.data() + offset;
    SetLoadingDeriv(dim, LoadingRow(k), [run](int i) { return run[LoadingPos(i)]; }, out);
    return true;
}

bool GLMMCovBuildFA1::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildFA1::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l) || !MakeZero(out, dim))
        return false;
    if (k != kOffsetParam && l != kOffsetParam)
        SetLoadingSecondDeriv(LoadingRow(k), LoadingRow(l), out);
    return true;
}

bool GLMMCovBuildFA1::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(dim, thetas, offset, k, l, diag, start);
}

int GLMMCovBuildFA1::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        // The offset comes first in the output numbering, then the loadings by row.
        const bool isOffset = k == kOffsetParam;
        AppendDescriptor(
            list, GLMMConst_800::COVAR_FA1, isOffset ? kOffsetKind : kFreeKind,
            isOffset ? ThetaLabel{0, GLMMXMLTags_800::XML_VAL_FA1DIAGOFFSET, -1, false}
                     : ThetaLabel{LoadingRow(k) + 1, GLMMXMLTags_800::XML_VAL_FA1LAMBDA, LoadingRow(k) + 1, false},
            n, k, p, dim);
    }
    return p;
}

int GLMMCovBuildFA1::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    // Zero loadings and the variance as the offset: the starting block is variance times I.
    return AppendInitThetas(GetNParams(dim), variance, thetas, [](int k) { return k == kOffsetParam; });
}

bool GLMMCovBuildFA1::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    if (k < 0 || segment.empty())
        return false;
    return k == kOffsetParam || FindInSegment(segment, LoadingRow(k)) >= 0;
}

bool GLMMCovBuildFA1::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                          const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                          IAkSymMatrix& out) const {
    return k >= 0 && Sandwich(rInv, rDot, out);
}

bool GLMMCovBuildFA1::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                    int l, const IAkSymMatrix& rInv,
                                                    const std::vector<IAkSymMatrix*>& rDots,
                                                    const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                    IAkSymMatrix& out) const {
    return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildFA1::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                               int l, const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                               const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return k >= 0 && l >= 0 && Sandwich(rInv, rDDot, out);
}

bool GLMMCovBuildFA1::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildFA1::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildFA1"); }

} // namespace GLMMCovar_800
