#include "glmmfit/design/GLMMCovBuildCSR.h"

#include "GLMMCovBuildCSFamilyCommon.h"
#include "GLMMCovBuildCommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;
using namespace CovBuildCSFamily;

namespace {

// Common start of the R-inverse products: out becomes the zero matrix of rInv's order. Answers
// false when the block's variance cannot be read or out cannot take the order; small is set
// when the variance is below the threshold and the zero result stands (R⁻¹ scales as 1/σ², and
// its products with the derivatives would only carry rounding noise of a vanishing block).
bool ZeroStart(const std::vector<double>& thetas, int offset, const IAkSymMatrix& rInv, IAkSymMatrix& out,
               bool& small) {
    if (!RunFits(1, thetas, offset) || !MakeZero(out, rInv.GetNRows()))
        return false;
    small = Theta(thetas, offset, 0) < kRInvShortcutThreshold;
    return true;
}

} // namespace

GLMMCovBuildCSR::~GLMMCovBuildCSR() = default;

GLMMConst_800::CovarType GLMMCovBuildCSR::GetCovType() const { return GLMMConst_800::COVAR_CSR; }

int GLMMCovBuildCSR::GetNParams(int dim) const {
    return VarianceAndSharedNParams(dim);
}

bool GLMMCovBuildCSR::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset, VarianceThenCorrelationsBound);
}

// The block is σ² times the correlation matrix of the common ρ, whose eigenvalues are 1 - ρ
// (n - 1 times) and 1 + (n - 1) ρ.
int GLMMCovBuildCSR::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    if (!IsValidMatrix(dim, thetas, offset))
        return 2;
    const double variance = Theta(thetas, offset, 0);
    if (std::fabs(variance) < kCovarPdTolerance)
        return 1;
    if (!std::isfinite(variance))
        return 2;
    if (dim == 1)
        return 0;
    const double rho = Theta(thetas, offset, 1);
    if (std::fabs(rho - 1.0) < kCovarPdTolerance)
        return 1;
    return CommonCorrelationPdCode((dim - 1) * rho + 1.0);
}

bool GLMMCovBuildCSR::IsDiagonal() const { return false; }

bool GLMMCovBuildCSR::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    if (out.GetNRows() != dim && !out.SetNRows(dim, false))
        return false;
    const double variance = Theta(thetas, offset, 0);
    const double covariance = dim == 1 ? 0.0 : variance * Theta(thetas, offset, 1);
    double* dst = out.AsVector().data();
    for (int i = 0; i < dim; ++i) {
        for (int j = 0; j < i; ++j)
            *dst++ = covariance;
        *dst++ = variance;
    }
    return true;
}

bool GLMMCovBuildCSR::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                int start) const {
    return OrderOneMatrix(OrderOneTheta::kVariance, dim, thetas, offset, diag, start);
}

// The off-diagonal elements σ² ρ are the only product of two parameters.
bool GLMMCovBuildCSR::IsSecondDerivZero(int dim, int k, int l) const {
    return !(dim >= 2 && ((k == 0 && l == 1) || (k == 1 && l == 0)));
}

bool GLMMCovBuildCSR::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamFits(p, thetas, offset, k) || !MakeZero(out, dim))
        return false;
    // By σ²: 1 on the diagonal and ρ elsewhere; by ρ: σ² off the diagonal.
    const double diagonal = k == 0 ? 1.0 : 0.0;
    const double offDiagonal = dim == 1 ? 0.0 : Theta(thetas, offset, k == 0 ? 1 : 0);
    for (int i = 0; i < dim; ++i) {
        for (int j = 0; j < i; ++j)
            out.SetElem(i, j, offDiagonal);
        out.SetElem(i, i, diagonal);
    }
    return true;
}

bool GLMMCovBuildCSR::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildCSR::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l) || !MakeZero(out, dim))
        return false;
    if (k != l) {
        for (int i = 1; i < dim; ++i)
            for (int j = 0; j < i; ++j)
                out.SetElem(i, j, 1.0);
    }
    return true;
}

bool GLMMCovBuildCSR::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, l, diag, start);
}

int GLMMCovBuildCSR::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        const bool variance = k == 0;
        AppendDescriptor(list, GLMMConst_800::COVAR_CSR, variance ? kVarianceKind : kCorrelationKind,
                         {k, variance ? GLMMXMLTags_800::XML_VAL_CSRDIAG : GLMMXMLTags_800::XML_VAL_CSRRHO, -1, false},
                         n, k, p, dim);
    }
    return p;
}

int GLMMCovBuildCSR::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    return AppendInitThetas(GetNParams(dim), variance, thetas, IsFirstTheta);
}

// σ² enters every element; ρ only the covariances, which need two rows.
bool GLMMCovBuildCSR::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    if (segment.empty())
        return false;
    return k == 0 || (k == 1 && segment.size() >= 2);
}

bool GLMMCovBuildCSR::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>& thetas, int offset,
                                          int k, const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                          IAkSymMatrix& out) const {
    bool small = false;
    if (k < 0 || rInv.GetNRows() != rDot.GetNRows() || !ZeroStart(thetas, offset, rInv, out, small))
        return false;
    return small || rInv.ComputeGSG(rDot, out);
}

bool GLMMCovBuildCSR::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>& thetas,
                                                    int offset, int k, int l, const IAkSymMatrix& rInv,
                                                    const std::vector<IAkSymMatrix*>& rDots,
                                                    const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                    IAkSymMatrix& out) const {
    bool small = false;
    if (k < 0 || l < 0 || !ZeroStart(thetas, offset, rInv, out, small))
        return false;
    return small || PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildCSR::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>& thetas, int offset,
                                               int k, int l, const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                               const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    bool small = false;
    if (k < 0 || l < 0 || rInv.GetNRows() != rDDot.GetNRows() || !ZeroStart(thetas, offset, rInv, out, small))
        return false;
    return small || rInv.ComputeGSG(rDDot, out);
}

bool GLMMCovBuildCSR::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildCSR::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildCSR"); }

} // namespace GLMMCovar_800
