/*
 * Builds a diagonal covariance block with one variance per row, its derivatives, and the products
 * with the inverse block. The parameters come in with the call, as a run of dim thetas from offset
 * on in the caller's vector. Results go into a symmetric matrix or, in the second form, into dim
 * entries of a plain vector from start on. Since theta k touches only element (k, k), the
 * derivatives are constants and the inverse products come down to powers of one diagonal element,
 * located through the segment.
 */
#include "glmmfit/design/GLMMCovBuildDIAG.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <limits>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

GLMMCovBuildDIAG::~GLMMCovBuildDIAG() = default;

GLMMConst_800::CovarType GLMMCovBuildDIAG::GetCovType() const { return GLMMConst_800::COVAR_DIAG; }

// Theta k is the variance of row k, so the count equals the order. An order below 1 gives -1,
// which GetParamDescriptors hands on as its own result.
int GLMMCovBuildDIAG::GetNParams(int dim) const { return dim < 1 ? -1 : dim; }

bool GLMMCovBuildDIAG::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset, [](int) { return kVarianceKind.boundType; });
}

// Answers 2 for a run outside its bounds, 1 for a singular block and 0 for a positive definite
// one. The determinant is the product of the variances, so one that is nearly zero is enough: (4,
// 0, 1) gives 1.
int GLMMCovBuildDIAG::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    if (!IsValidMatrix(dim, thetas, offset))
        return 2;
    for (int i = 0; i < dim; ++i) {
        if (std::fabs(thetas[static_cast<std::size_t>(offset + i)]) < kCovarPdTolerance)
            return 1;
    }
    return 0;
}

bool GLMMCovBuildDIAG::IsDiagonal() const { return true; }

bool GLMMCovBuildDIAG::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    // MakeZero stands last in the condition so that a run that does not fit leaves out as it was.
    // It also clears the off-diagonal elements, which the loop below never writes.
    if (!RunFits(GetNParams(dim), thetas, offset) || !MakeZero(out, dim))
        return false;
    for (int i = 0; i < dim; ++i)
        out.SetElem(i, i, thetas[static_cast<std::size_t>(offset + i)]);
    return true;
}

bool GLMMCovBuildDIAG::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                 int start) const {
    // Both ranges are tested before the first write, so a refused call leaves diag unchanged.
    if (!RunFits(GetNParams(dim), thetas, offset) || !SpanFits(diag, start, dim))
        return false;
    for (int i = 0; i < dim; ++i)
        diag[static_cast<std::size_t>(start + i)] = thetas[static_cast<std::size_t>(offset + i)];
    return true;
}

bool GLMMCovBuildDIAG::IsSecondDerivZero(int, int, int) const { return true; }

bool GLMMCovBuildDIAG::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                     AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset) || k < 0 || k >= dim || !MakeZero(out, dim))
        return false;
    // The block is linear in its variances, so the derivative does not depend on the theta values;
    // they are only checked for fit.
    out.SetElem(k, k, 1.0);
    return true;
}

bool GLMMCovBuildDIAG::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                     std::vector<double>& diag, int start) const {
    if (!RunFits(GetNParams(dim), thetas, offset) || k < 0 || k >= dim || !SpanFits(diag, start, dim))
        return false;
    // The span may hold older values, so it is cleared before the single 1 is set. With dim = 3, k
    // = 1 and start = 3, entries 3 to 5 become 0, 1, 0.
    for (int i = 0; i < dim; ++i)
        diag[static_cast<std::size_t>(start + i)] = 0.0;
    diag[static_cast<std::size_t>(start + k)] = 1.0;
    return true;
}

bool GLMMCovBuildDIAG::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                      AkSymMatrix& out) const {
    // The answer is zero for each valid pair, yet k and l are still checked, so that a wrong index
    // returns false and not a zero matrix.
    if (!RunFits(GetNParams(dim), thetas, offset) || k < 0 || k >= dim || l < 0 || l >= dim)
        return false;
    return MakeZero(out, dim);
}

bool GLMMCovBuildDIAG::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                      std::vector<double>& diag, int start) const {
    if (!RunFits(GetNParams(dim), thetas, offset) || k < 0 || k >= dim || l < 0 || l >= dim ||
        !SpanFits(diag, start, dim))
        return false;
    for (int i = 0; i < dim; ++i)
        diag[static_cast<std::size_t>(start + i)] = 0.0;
    return true;
}

int GLMMCovBuildDIAG::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    // Taken before the loop, because the list grows with each append while the descriptors of this
    // block share one base.
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k)
        AppendDescriptor(list, GLMMConst_800::COVAR_DIAG, kVarianceKind, {k, GLMMXMLTags_800::XML_VAL_VAR, k, true}, n,
                         k, p, dim);
    return p;
}

int GLMMCovBuildDIAG::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    return AppendInitThetas(GetNParams(dim), variance, thetas, [](int) { return true; });
}

// Parameter and row numbers coincide here, so k itself is looked up among the rows of the segment.
bool GLMMCovBuildDIAG::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    return k >= 0 && FindInSegment(segment, k) >= 0;
}

// The derivative by v_k is the unit matrix at (k, k), so R⁻¹ Ṙ_k R⁻¹ of the diagonal R⁻¹
// has the single entry rInv(i, i)² at the position i of row k in the segment.
bool GLMMCovBuildDIAG::ComputeRinvRdotRinv(const std::vector<int>& segment, const std::vector<double>&, int, int k,
                                           const IAkSymMatrix& rInv, const IAkSymMatrix&, IAkSymMatrix& out) const {
    const int n = rInv.GetNRows();
    // The segment must name one block row for each row of rInv, otherwise position i below would
    // not match an element of rInv.
    if (k < 0 || static_cast<int>(segment.size()) != n || !MakeZero(out, n))
        return false;
    // A row absent from the segment leaves out zero, and that is a success. With segment (0, 2)
    // and k = 2, i is 1, and rInv(1, 1) = 0.5 gives 0.25 there.
    const int i = FindInSegment(segment, k);
    if (i >= 0) {
        const double a = rInv.GetElem(i, i);
        out.SetElem(i, i, a * a);
    }
    return true;
}

bool GLMMCovBuildDIAG::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>& segment, const std::vector<double>&,
                                                     int, int k, int l, const IAkSymMatrix& rInv,
                                                     const std::vector<IAkSymMatrix*>&,
                                                     const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    const int n = rInv.GetNRows();
    if (k < 0 || l < 0 || static_cast<int>(segment.size()) != n || !MakeZero(out, n))
        return false;
    // Unit matrices at two different diagonal places have a zero product with a diagonal matrix
    // between them, so the zero matrix already in out is the result.
    if (k != l)
        return true;
    const int i = FindInSegment(segment, k);
    if (i >= 0) {
        const double a = rInv.GetElem(i, i);
        // The factor 2 counts the product in both orders of the two derivatives, which are equal
        // here: a = 0.5 gives 2 * 0.125 = 0.25.
        out.SetElem(i, i, 2.0 * a * a * a);
    }
    return true;
}

bool GLMMCovBuildDIAG::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int, int,
                                                const IAkSymMatrix& rInv, const IAkSymMatrix&,
                                                const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return MakeZero(out, rInv.GetNRows());
}

bool GLMMCovBuildDIAG::IsFirstDerivDiagonal(int) const { return true; }

void GLMMCovBuildDIAG::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildDIAG"); }

} // namespace GLMMCovar_800
