/*
 * Builds the covariance block lambda lambda' plus a diagonal with a separate offset for each row,
 * along with its derivatives and inverse products. Loadings and offsets alternate in the theta
 * run, and small helpers translate between row and position, so the other methods depend on them
 * for the layout. Matrix forms are filled through the shared factor-analytic templates, while
 * vector forms go to the order-one functions and work for a single row only. The inverse products
 * are general matrix products over derivative matrices supplied by the caller.
 */
#include "glmmfit/design/GLMMCovBuildFAH1.h"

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

// Row i's loading stands at position 2i of the run, its offset at 2i + 1.
int LoadingPos(int i) { return 2 * i; }
// For three rows the run reads lambda_0, d_0, lambda_1, d_1, lambda_2, d_2, so row 2 has its
// loading at 4 and its offset at 5.
int OffsetPos(int i) { return 2 * i + 1; }

// Offsets are the odd positions; a parameter's row is half its position.
bool IsOffsetParam(int k) { return (k & 1) != 0; }
// Integer division maps both parameters of a row back to it: positions 4 and 5 give row 2.
int ParamRow(int k) { return k / 2; }

} // namespace

GLMMCovBuildFAH1::~GLMMCovBuildFAH1() = default;

GLMMConst_800::CovarType GLMMCovBuildFAH1::GetCovType() const { return GLMMConst_800::COVAR_FAH1; }

// The upper limit on dim is tested before the doubling, so an order above it gives -1 and 2 * dim
// is not computed.
int GLMMCovBuildFAH1::GetNParams(int dim) const { return dim < 1 || dim > kMaxTwoPerRowDim ? -1 : 2 * dim; }

bool GLMMCovBuildFAH1::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset,
                           [](int k) { return (IsOffsetParam(k) ? kOffsetKind : kFreeKind).boundType; });
}

// x'(lambda lambda' + D)x = (lambda'x)^2 + sum d_i x_i^2 with every d_i >= 0. It vanishes for
// some x != 0 exactly when a row has d_i = 0 and lambda_i = 0 (x the unit vector of that row),
// or two rows i, j have d_i = d_j = 0 (x on those rows with lambda_i x_i + lambda_j x_j = 0).
// A single zero offset with a nonzero loading leaves the block positive definite.
int GLMMCovBuildFAH1::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    // The run is read below without further range checks, so this test has to come first.
    if (!IsValidMatrix(dim, thetas, offset))
        return 2;
    const double* run = thetas.data() + offset;
    const int p = GetNParams(dim);
    for (int k = 0; k < p; ++k) {
        // A NaN offset would fail the >= comparison below and count as a zero offset, and an
        // infinite loading would pass as a nonzero one. Both are answered with 2 before that loop.
        if (!std::isfinite(run[k]))
            return 2;
    }
    int zeroOffsets = 0;
    for (int i = 0; i < dim; ++i) {
        if (std::fabs(run[OffsetPos(i)]) >= kCovarPdTolerance)
            continue;
        // The count is raised before the loading is looked at, so a second zero offset ends the
        // search whatever its loading is. Run (2, 1, 3, 0) has one zero offset with loading 3 and
        // yields 0; its block has the rows (5, 6) and (6, 9) with determinant 9. Run (2, 0, 3, 0)
        // yields 1.
        if (++zeroOffsets >= 2 || std::fabs(run[LoadingPos(i)]) < kCovarPdTolerance)
            return 1;
    }
    return 0;
}

bool GLMMCovBuildFAH1::IsDiagonal() const { return false; }

bool GLMMCovBuildFAH1::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    const double* run = thetas.data() + offset;
    // The lambdas hold a bare pointer into thetas, which is sound because FillBlock calls them
    // only before it returns. out must not share storage with thetas.
    return FillBlock(dim, [run](int i) { return run[LoadingPos(i)]; }, [run](int i) { return run[OffsetPos(i)]; },
                     out);
}

bool GLMMCovBuildFAH1::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                 int start) const {
    return OrderOneBlock(dim, thetas, offset, diag, start);
}

// An offset enters the block linearly and in no product with a loading, so a pair containing one
// has no second derivative. Two loadings always meet in some element, so that pair is not zero.
bool GLMMCovBuildFAH1::IsSecondDerivZero(int, int k, int l) const { return IsOffsetParam(k) || IsOffsetParam(l); }

bool GLMMCovBuildFAH1::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                     AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    // The index is checked before out is cleared, and the clearing is needed because the code
    // below writes one element or one row.
    if (!ParamFits(p, thetas, offset, k) || !MakeZero(out, dim))
        return false;
    const int row = ParamRow(k);
    if (IsOffsetParam(k)) {
        // Only this row's own diagonal element contains the offset. A loading instead reaches its
        // whole row: loadings (2, 3) and k = 0 give 4 at (0, 0) and 3 at (0, 1).
        out.SetElem(row, row, 1.0);
        return true;
    }
    const double* run = thetas.data() + offset;
    SetLoadingDeriv(dim, row, [run](int i) { return run[LoadingPos(i)]; }, out);
    return true;
}

bool GLMMCovBuildFAH1::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                     std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildFAH1::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                      AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l) || !MakeZero(out, dim))
        return false;
    // For a pair with an offset the zero matrix made above is the result, and the call still
    // succeeds.
    if (!IsOffsetParam(k) && !IsOffsetParam(l))
        SetLoadingSecondDeriv(ParamRow(k), ParamRow(l), out);
    return true;
}

// Unlike the matrix form, this one returns false for a pair that contains the offset and writes no
// 0; IsSecondDerivZero is what answers such pairs.
bool GLMMCovBuildFAH1::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                      std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(dim, thetas, offset, k, l, diag, start);
}

int GLMMCovBuildFAH1::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        // The offsets come first in the output numbering (0 .. dim - 1), then the loadings.
        const bool isOffset = IsOffsetParam(k);
        // For dim = 3, position 4 is the loading of row 2 and gets output number 3 + 2 = 5, while
        // position 5 is that row's offset and gets number 2.
        const int row = ParamRow(k);
        AppendDescriptor(list, GLMMConst_800::COVAR_FAH1, isOffset ? kOffsetKind : kFreeKind,
                         {isOffset ? row : dim + row,
                          isOffset ? GLMMXMLTags_800::XML_VAL_FA1DIAGOFFSET : GLMMXMLTags_800::XML_VAL_HFLAMBDA,
                          row + 1, false},
                         n, k, p, dim);
    }
    return p;
}

int GLMMCovBuildFAH1::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    // Zero loadings and the variance as every offset: the starting block is variance times I.
    return AppendInitThetas(GetNParams(dim), variance, thetas, IsOffsetParam);
}

// Both parameters of a row are present exactly when the row is, so positions 2 and 3 give the same
// answer for any segment.
bool GLMMCovBuildFAH1::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    return k >= 0 && FindInSegment(segment, ParamRow(k)) >= 0;
}

// The loading derivative fills a row and a column, so there is no shortcut through single elements
// as for a diagonal block. Segment and thetas are ignored: rDot must already be the derivative by
// parameter k for the rows that rInv covers.
bool GLMMCovBuildFAH1::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                           const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                           IAkSymMatrix& out) const {
    return k >= 0 && Sandwich(rInv, rDot, out);
}

bool GLMMCovBuildFAH1::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int,
                                                     int k, int l, const IAkSymMatrix& rInv,
                                                     const std::vector<IAkSymMatrix*>& rDots,
                                                     const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                     IAkSymMatrix& out) const {
    return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildFAH1::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                int l, const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                                const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return k >= 0 && l >= 0 && Sandwich(rInv, rDDot, out);
}

// The answer covers all parameters at once: an offset's derivative is diagonal, but a loading's is
// not in general.
bool GLMMCovBuildFAH1::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildFAH1::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildFAH1"); }

} // namespace GLMMCovar_800
