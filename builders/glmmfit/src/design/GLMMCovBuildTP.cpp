#include "glmmfit/design/GLMMCovBuildTP.h"

#include "GLMMCovBuildCommon.h"
#include "GLMMCovBuildToeplitzCommon.h"
#include "statbase/core/AkDisplay.h"

#include <cstddef>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;
using ToeplitzCommon::kAllLags;

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// σ² of the run at offset; false when offset is outside the theta vector.
bool ReadVariance(const std::vector<double>& thetas, int offset, double& variance) {
    if (!RunFits(1, thetas, offset))
        return false;
    variance = thetas[At(offset)];
    return true;
}

// The product P_k of the list, when it is there and of order n.
const IAkSymMatrix* ProductOf(const std::vector<IAkSymMatrix*>& products, int k, int n) {
    const IAkSymMatrix* prod = ListEntry(products, k);
    return prod != nullptr && prod->GetNRows() == n ? prod : nullptr;
}

} // namespace

GLMMCovBuildTP::~GLMMCovBuildTP() = default;

GLMMConst_800::CovarType GLMMCovBuildTP::GetCovType() const { return GLMMConst_800::COVAR_TP; }

int GLMMCovBuildTP::GetNParams(int dim) const { return ToeplitzCommon::GetNParams(dim, kAllLags); }

bool GLMMCovBuildTP::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return ToeplitzCommon::IsValidMatrix(dim, kAllLags, thetas, offset);
}

int GLMMCovBuildTP::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    AkSymMatrix block;
    if (!GetMatrix(dim, thetas, offset, block))
        return 2;
    return CholeskyPdCode(block);
}

bool GLMMCovBuildTP::IsDiagonal() const { return false; }

bool GLMMCovBuildTP::FillMatrix(double start, int dim, const std::vector<double>& thetas, int offset,
                                AkSymMatrix& out) const {
    return ToeplitzCommon::FillMatrix(start, dim, kAllLags, thetas, offset, out);
}

bool GLMMCovBuildTP::FillDerivMatrix(double value, int dim, AkSymMatrix& out, int lag) const {
    return ToeplitzCommon::FillDerivMatrix(value, dim, out, lag);
}

bool GLMMCovBuildTP::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    return FillMatrix(thetas[At(offset)], dim, thetas, offset, out);
}

bool GLMMCovBuildTP::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                               int start) const {
    return OrderOneMatrix(OrderOneTheta::kVariance, dim, thetas, offset, diag, start);
}

bool GLMMCovBuildTP::IsSecondDerivZero(int dim, int k, int l) const { return dim == 1 || (k == 0) == (l == 0); }

bool GLMMCovBuildTP::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   AkSymMatrix& out) const {
    return ToeplitzCommon::GetFirstDeriv(dim, kAllLags, thetas, offset, k, out);
}

bool GLMMCovBuildTP::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildTP::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    AkSymMatrix& out) const {
    return ToeplitzCommon::GetSecondDeriv(dim, kAllLags, thetas, offset, k, l, out);
}

bool GLMMCovBuildTP::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, l, diag, start);
}

int GLMMCovBuildTP::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    return ToeplitzCommon::GetParamDescriptors(dim, kAllLags, GLMMConst_800::COVAR_TP, list);
}

int GLMMCovBuildTP::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    return ToeplitzCommon::GetInitThetas(dim, kAllLags, variance, thetas);
}

bool GLMMCovBuildTP::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    if (k < 0 || segment.empty())
        return false;
    return k == 0 || ToeplitzCommon::HasLagInSegment(segment, k);
}

// Ṙ_σ² = R / σ² on every segment, so R⁻¹ Ṙ_σ² R⁻¹ = R⁻¹ / σ².
bool GLMMCovBuildTP::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>& thetas, int offset,
                                         int k, const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                         IAkSymMatrix& out) const {
    double variance = 0.0;
    if (k < 0 || rDot.GetNRows() != rInv.GetNRows() || !ReadVariance(thetas, offset, variance))
        return false;
    return VarianceScaledRinvRdotRinv(k, variance, rInv, rDot, out);
}

// With Ṙ_σ² = R / σ²: both by σ², 2 R⁻¹ / σ⁴; σ² with ρ_L, 2 P_L / σ²; two correlations, the
// general form.
bool GLMMCovBuildTP::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>& thetas,
                                                   int offset, int k, int l, const IAkSymMatrix& rInv,
                                                   const std::vector<IAkSymMatrix*>& rDots,
                                                   const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                   IAkSymMatrix& out) const {
    const int n = rInv.GetNRows();
    double variance = 0.0;
    if (k < 0 || l < 0 || !ReadVariance(thetas, offset, variance))
        return false;
    if (k != 0 && l != 0 && variance >= kRInvShortcutThreshold)
        return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
    const IAkSymMatrix* other = nullptr;
    if (variance >= kRInvShortcutThreshold && (k == 0) != (l == 0)) {
        other = ProductOf(rInvRdotRinvs, k == 0 ? l : k, n);
        if (other == nullptr)
            return false;
    }
    if (!MakeZero(out, n))
        return false;
    if (variance < kRInvShortcutThreshold)
        return true;
    if (other == nullptr)
        return out.ComputeAXpY(2.0 / (variance * variance), rInv);
    return out.ComputeAXpY(2.0 / variance, *other);
}

// R̈ by σ² and ρ_L is Ṙ_ρL / σ², so R⁻¹ R̈ R⁻¹ = P_L / σ²; every other second derivative is 0.
bool GLMMCovBuildTP::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>& thetas,
                                              int offset, int k, int l, const IAkSymMatrix& rInv,
                                              const IAkSymMatrix& rDDot,
                                              const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                              IAkSymMatrix& out) const {
    const int n = rInv.GetNRows();
    double variance = 0.0;
    if (k < 0 || l < 0 || rDDot.GetNRows() != n || !ReadVariance(thetas, offset, variance))
        return false;
    const bool mixed = (k == 0) != (l == 0) && variance >= kRInvShortcutThreshold;
    const IAkSymMatrix* other = mixed ? ProductOf(rInvRdotRinvs, k == 0 ? l : k, n) : nullptr;
    if ((mixed && other == nullptr) || !MakeZero(out, n))
        return false;
    if (!mixed)
        return true;
    return out.ComputeAXpY(1.0 / variance, *other);
}

bool GLMMCovBuildTP::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildTP::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildTP"); }

} // namespace GLMMCovar_800
