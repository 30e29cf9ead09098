/*
 * Builds the block sigma^2 rho^|i - j| and its derivatives from a run of thetas that holds sigma^2
 * and, from order 2 on, rho after it. FillMatrix writes a geometric sequence lag by lag and
 * FillDerivMatrix writes its derivative by rho; the block, its first derivatives and the mixed
 * second derivative are these two fills with different start values. The R-inverse products rely
 * on sigma^2 scaling the whole block, which turns most of them into scalings of R^-1 or of the
 * product for rho that the caller passes in rInvRdotRinvs at index 1.
 */
#include "glmmfit/design/GLMMCovBuildAR1.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <limits>
#include <utility>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

GLMMCovBuildAR1::~GLMMCovBuildAR1() = default;

GLMMConst_800::CovarType GLMMCovBuildAR1::GetCovType() const { return GLMMConst_800::COVAR_AR1; }

int GLMMCovBuildAR1::GetNParams(int dim) const {
    return VarianceAndSharedNParams(dim);
}

bool GLMMCovBuildAR1::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset, VarianceThenCorrelationsBound);
}

// At order n the determinant is (sigma^2)^n (1 - rho^2)^(n - 1), so a zero variance or a rho of ±1
// is what makes the block singular and no factorization is needed. The answer is 2 for not
// computable, 1 for singular, 0 for positive definite.
int GLMMCovBuildAR1::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    if (!IsValidMatrix(dim, thetas, offset))
        return 2;
    const double variance = Theta(thetas, offset, 0);
    // A NaN compares false with the tolerance below and would otherwise end up as positive
    // definite.
    if (!std::isfinite(variance))
        return 2;
    if (std::fabs(variance) < kCovarPdTolerance)
        return 1;
    if (dim >= 2) {
        const double rho = Theta(thetas, offset, 1);
        if (IsCorrelationAtBound(rho))
            return 1;
    }
    return 0;
}

bool GLMMCovBuildAR1::IsDiagonal() const { return false; }

// Writes start * rho^lag on every diagonal. All lags from 0 to dim - 1 are covered, so a matrix
// that already has the right order needs no clearing. With start 4, rho 0.5 and order 3 the lags
// get 4, 2 and 1. At order 1 the run has no rho and none is read.
bool GLMMCovBuildAR1::FillMatrix(double start, int dim, const std::vector<double>& thetas, int offset,
                                 AkSymMatrix& out) const {
    if (out.GetNRows() != dim && !out.SetNRows(dim, true))
        return false;
    const double rho = dim >= 2 ? Theta(thetas, offset, 1) : 0.0;
    double value = start;
    for (int lag = 0; lag < dim; ++lag) {
        SetLag(out, dim, lag, value);
        value *= rho;
    }
    return true;
}

// Writes lag * start * rho^(lag - 1) from lag 1 on; the diagonal does not depend on rho and keeps
// the zeros of MakeZero. With start 4, rho 0.5 and order 3, lag 1 gets 1 * 4 * 1 = 4 and lag 2
// gets 2 * 4 * 0.5 = 4. The power starts at 1 and is never divided, so rho = 0 is no special case.
bool GLMMCovBuildAR1::FillDerivMatrix(double start, int dim, const std::vector<double>& thetas, int offset,
                                      AkSymMatrix& out) const {
    if (!MakeZero(out, dim))
        return false;
    const double rho = dim >= 2 ? Theta(thetas, offset, 1) : 0.0;
    double power = 1.0;  // rho^(lag - 1)
    for (int lag = 1; lag < dim; ++lag) {
        SetLag(out, dim, lag, lag * start * power);
        power *= rho;
    }
    return true;
}

bool GLMMCovBuildAR1::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    // The length of the run is settled first because the Theta call and FillMatrix read from it
    // without a check of their own.
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    return FillMatrix(Theta(thetas, offset, 0), dim, thetas, offset, out);
}

bool GLMMCovBuildAR1::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                int start) const {
    return OrderOneMatrix(OrderOneTheta::kVariance, dim, thetas, offset, diag, start);
}

bool GLMMCovBuildAR1::IsSecondDerivZero(int dim, int k, int l) const {
    // An order 1 block is sigma^2 alone, so its second derivative vanishes; the indices are not
    // looked at here.
    if (dim == 1)
        return true;
    if (dim < 2)
        return false;
    // The block is linear in sigma^2, and at order 2 also in rho.
    return (k == 0 && l == 0) || (dim == 2 && k == 1 && l == 1);
}

bool GLMMCovBuildAR1::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamFits(p, thetas, offset, k))
        return false;
    // The derivative by sigma^2 is the correlation matrix, which is the same fill started at 1.
    if (k == 0)
        return FillMatrix(1.0, dim, thetas, offset, out);
    return FillDerivMatrix(Theta(thetas, offset, 0), dim, thetas, offset, out);
}

bool GLMMCovBuildAR1::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildAR1::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l))
        return false;
    // With both indices being 0 or 1, a sum of 1 means one of each, in either order. The mixed
    // derivative is the derivative by rho with sigma^2 replaced by 1.
    if (k + l == 1)  // sigma^2 and rho
        return FillDerivMatrix(1.0, dim, thetas, offset, out);
    // For sigma^2 taken twice this zero matrix is already the result.
    if (!MakeZero(out, dim))
        return false;
    if (k == 1) {  // rho twice: L (L - 1) sigma^2 rho^(L - 2) at lag L >= 2
        const double variance = Theta(thetas, offset, 0);
        const double rho = Theta(thetas, offset, 1);
        double power = 1.0;
        // With variance 4, rho 0.5 and order 4, lag 2 gets 2 * 1 * 4 * 1 = 8 and lag 3 gets 3 * 2
        // * 4 * 0.5 = 12. At order 2 the loop does not run, in agreement with IsSecondDerivZero.
        for (int lag = 2; lag < dim; ++lag) {
            SetLag(out, dim, lag, lag * (lag - 1) * variance * power);
            power *= rho;
        }
    }
    return true;
}

bool GLMMCovBuildAR1::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, l, diag, start);
}

int GLMMCovBuildAR1::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    // Taken before the loop appends anything, so both descriptors of the block receive the same n.
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        const bool variance = k == 0;
        AppendDescriptor(
            list, GLMMConst_800::COVAR_AR1, variance ? kVarianceKind : kCorrelationKind,
            {k, variance ? GLMMXMLTags_800::XML_VAL_AR1DIAGONAL : GLMMXMLTags_800::XML_VAL_AR1RH0, -1, false}, n, k, p,
            dim);
    }
    return p;
}

int GLMMCovBuildAR1::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    return AppendInitThetas(GetNParams(dim), variance, thetas, IsFirstTheta);
}

bool GLMMCovBuildAR1::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    if (segment.empty())
        return false;
    if (k == 0)
        return true;
    // A segment of one row gives the 1 x 1 matrix sigma^2; rho shows up only between two rows.
    return k == 1 && segment.size() >= 2;
}

// With R = sigma^2 C(rho), the derivative by sigma^2 is R / sigma^2, so R^-1 Rdot R^-1 =
// R^-1 / sigma^2 and the products with it reduce to scalings.
bool GLMMCovBuildAR1::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>& thetas, int offset,
                                          int k, const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                          IAkSymMatrix& out) const {
    // Only sigma^2 is read from the run, so one value is enough even when k is 1.
    if (k < 0 || k > 1 || !RunFits(1, thetas, offset) || rDot.GetNRows() != rInv.GetNRows())
        return false;
    return VarianceScaledRinvRdotRinv(k, Theta(thetas, offset, 0), rInv, rDot, out);
}

bool GLMMCovBuildAR1::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>& thetas,
                                                    int offset, int k, int l, const IAkSymMatrix& rInv,
                                                    const std::vector<IAkSymMatrix*>& rDots,
                                                    const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                    IAkSymMatrix& out) const {
    if (k < 0 || l < 0 || k > 1 || l > 1 || !RunFits(1, thetas, offset))
        return false;
    // The sum of the product and its transpose is the same for (k, l) and (l, k), so only k >= l
    // has to be handled below.
    if (k < l)
        std::swap(k, l);
    // The product for rho is looked up only for pairs that contain rho. A missing one fails the
    // call even when the variance is below the threshold.
    const IAkSymMatrix* p1 = k == 1 ? ListEntry(rInvRdotRinvs, 1) : nullptr;
    if (k == 1 && (p1 == nullptr || p1->GetNRows() != rInv.GetNRows()))
        return false;
    const double variance = Theta(thetas, offset, 0);
    if (variance < kRInvShortcutThreshold)
        return MakeZero(out, rInv.GetNRows());
    // Both factors are R / sigma^2, so each of the two mirrored terms is R^-1 / sigma^4. A
    // variance of 2 gives the factor 2 / 4 = 0.5.
    if (k == 0)
        return ScaledCopy(rInv, 2.0 / (variance * variance), out);
    // One factor is R / sigma^2, so each of the two terms is the rho product divided by sigma^2.
    // p1 is not null here because k is 1.
    if (l == 0)
        return ScaledCopy(*p1, 2.0 / variance, out);
    return PairProduct(1, 1, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildAR1::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>& thetas, int offset,
                                               int k, int l, const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                               const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                               IAkSymMatrix& out) const {
    if (k < 0 || l < 0 || k > 1 || l > 1 || !RunFits(1, thetas, offset))
        return false;
    if (k < l)
        std::swap(k, l);
    const IAkSymMatrix* p1 = ListEntry(rInvRdotRinvs, 1);
    // Each input is checked only for the pair that reads it: the rho product for the mixed pair,
    // rDDot for rho twice.
    if (k == 1 && l == 0 && (p1 == nullptr || p1->GetNRows() != rInv.GetNRows()))
        return false;
    if (k == 1 && l == 1 && rDDot.GetNRows() != rInv.GetNRows())
        return false;
    const double variance = Theta(thetas, offset, 0);
    // After the swap k == 0 means sigma^2 twice, where the second derivative is zero because the
    // block is linear in sigma^2.
    if (variance < kRInvShortcutThreshold || k == 0)
        return MakeZero(out, rInv.GetNRows());
    if (l == 0)  // the second derivative by sigma^2 and rho is Rdot_rho / sigma^2
        return ScaledCopy(*p1, 1.0 / variance, out);
    return rInv.ComputeGSG(rDDot, out);
}

bool GLMMCovBuildAR1::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildAR1::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildAR1"); }

} // namespace GLMMCovar_800
