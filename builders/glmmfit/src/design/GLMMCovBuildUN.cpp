/*
 * Covariance builder for an unstructured block, where each element of the lower triangle is a
 * theta of its own, stored row by row. Because the run has the same layout as the packed matrix,
 * GetMatrix is a plain copy, first derivatives hold a single 1 and second derivatives vanish.
 * GetThetaRowColIndex turns a theta's place in the run back into its row and column, and the
 * derivative, descriptor, starting value and segment methods rely on it. The object is driven by
 * dim, the theta vector and an offset passed on each call.
 */
#include "glmmfit/design/GLMMCovBuildUN.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

GLMMCovBuildUN::~GLMMCovBuildUN() = default;

GLMMConst_800::CovarType GLMMCovBuildUN::GetCovType() const { return GLMMConst_800::COVAR_UN; }

int GLMMCovBuildUN::GetNParams(int dim) const { return PackedNParams(dim); }

// Inverts the packed position r(r + 1)/2 + c. The larger root of r(r + 1)/2 = k gives the row and
// the remainder is the column. For k = 4 the root is about 2.37, so r = 2, and c = 4 - 3 = 1.
void GLMMCovBuildUN::GetThetaRowColIndex(const int& k, int& r, int& c) {
    r = static_cast<int>(std::sqrt(2.0 * k + 0.25) - 0.5);
    // Rounding of the square root can leave r one off for large k: settle it exactly.
    while (r > 0 && PackedPos(r, 0) > k)
        --r;
    while (PackedPos(r + 1, 0) <= k)
        ++r;
    c = k - PackedPos(r, 0);
}

// Tests the variances alone: zero passes and covariances may have either sign. Whether the block
// as a whole is positive definite is left to CheckMatrixPdType.
bool GLMMCovBuildUN::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    const int p = GetNParams(dim);
    if (!RunFits(p, thetas, offset))
        return false;
    for (int r = 0; r < dim; ++r) {
        if (thetas[static_cast<std::size_t>(offset + PackedPos(r, r))] < 0.0)
            return false;
    }
    return true;
}

// A block that cannot be built answers 2. GLMMCovarManager accepts nothing but 0 as positive
// definite.
int GLMMCovBuildUN::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    AkSymMatrix block;
    if (!GetMatrix(dim, thetas, offset, block))
        return 2;
    return CholeskyPdCode(block);
}

bool GLMMCovBuildUN::IsDiagonal() const { return false; }

bool GLMMCovBuildUN::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!RunFits(p, thetas, offset))
        return false;
    // A matrix that already has the right order is reused, since the copy below overwrites all p
    // packed elements.
    if (out.GetNRows() != dim && !out.SetNRows(dim, false))
        return false;
    const double* src = thetas.data() + offset;
    std::vector<double>& dst = out.AsVector();
    for (int k = 0; k < p; ++k)
        dst[static_cast<std::size_t>(k)] = src[k];
    return true;
}

// Serves a block of order 1, which GLMMCovarManager treats as diagonal whatever its structure. The
// single theta is then the variance itself.
bool GLMMCovBuildUN::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                               int start) const {
    return OrderOneMatrix(OrderOneTheta::kVariance, dim, thetas, offset, diag, start);
}

// The matrix is linear in its thetas, so the answer holds for any pair and the arguments are not
// read.
bool GLMMCovBuildUN::IsSecondDerivZero(int, int, int) const { return true; }

bool GLMMCovBuildUN::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamFits(p, thetas, offset, k))
        return false;
    int r = 0, c = 0;
    GetThetaRowColIndex(k, r, c);
    if (!MakeZero(out, dim))
        return false;
    // One call sets the element and its mirror image: for k = 4 the entries (2, 1) and (1, 2)
    // become 1.
    out.SetElem(r, c, 1.0);
    return true;
}

bool GLMMCovBuildUN::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, diag, start);
}

// Addresses the theta by its element instead of its place in the run. The element must lie in the
// lower triangle, r >= c. The vector has to reach that one theta, not the end of the run, and the
// sum is taken in 64 bits so that a large offset cannot wrap.
bool GLMMCovBuildUN::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int r, int c,
                                   AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (p < 0 || offset < 0 || c < 0 || r < c || r >= dim)
        return false;
    const int k = PackedPos(r, c);
    if (k >= p || static_cast<std::int64_t>(offset) + k >= static_cast<std::int64_t>(thetas.size()))
        return false;
    if (!MakeZero(out, dim))
        return false;
    out.SetElem(r, c, 1.0);
    return true;
}

bool GLMMCovBuildUN::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l))
        return false;
    return MakeZero(out, dim);
}

bool GLMMCovBuildUN::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, l, diag, start);
}

int GLMMCovBuildUN::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    // Taken before the loop, because appending makes the list longer while n has to stay the place
    // where this block begins.
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        int r = 0, c = 0;
        GetThetaRowColIndex(k, r, c);
        AppendDescriptor(list, GLMMConst_800::COVAR_UN, r == c ? kVarianceKind : kFreeKind,
                         {k, GLMMXMLTags_800::XML_VAL_PATTERNUN, k + 1, false}, n, k, p, dim);
    }
    return p;
}

int GLMMCovBuildUN::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    // The variances on the diagonal, the covariances 0.
    return AppendInitThetas(GetNParams(dim), variance, thetas, [](int k) {
        // For dim 3 the variance goes to run positions 0, 2 and 5.
        int r = 0, c = 0;
        GetThetaRowColIndex(k, r, c);
        return r == c;
    });
}

bool GLMMCovBuildUN::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    if (k < 0 || segment.empty())
        return false;
    int r = 0, c = 0;
    GetThetaRowColIndex(k, r, c);
    // c is at most r and the segment ascends, so a last row below r settles the answer without a
    // search. Theta 4, element (2, 1), is used by the segment {1, 2} but not by {0, 2}.
    if (segment.back() < r)
        return false;
    return FindInSegment(segment, r) >= 0 && FindInSegment(segment, c) >= 0;
}

bool GLMMCovBuildUN::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                         const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                         IAkSymMatrix& out) const {
    return k >= 0 && Sandwich(rInv, rDot, out);
}

bool GLMMCovBuildUN::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                   int l, const IAkSymMatrix& rInv,
                                                   const std::vector<IAkSymMatrix*>& rDots,
                                                   const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                   IAkSymMatrix& out) const {
    return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
}

// The second derivative of R is zero, so the product is the zero matrix of the order of rInv and
// no multiplication is done.
bool GLMMCovBuildUN::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int, int,
                                              const IAkSymMatrix& rInv, const IAkSymMatrix&,
                                              const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return MakeZero(out, rInv.GetNRows());
}

// False for a variance too, although its derivative has just one diagonal entry; the manager then
// keeps it in symmetric storage.
bool GLMMCovBuildUN::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildUN::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildUN"); }

} // namespace GLMMCovar_800
