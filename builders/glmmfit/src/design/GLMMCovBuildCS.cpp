#include "glmmfit/design/GLMMCovBuildCS.h"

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

// The common covariance: free, bounded only through its sum with the offset before it.
constexpr ThetaKind kCommonCovarianceKind{GLMMConst_800::PARAM_GENERAL, 2, std::numeric_limits<double>::lowest(),
                                          std::numeric_limits<double>::max()};

// Work vectors of the rank-one products: the vector of ones, R⁻¹ 1 and P_l 1. They keep their
// capacity between calls, so the per-record products allocate nothing once they have seen the
// largest segment.
thread_local std::vector<double> gOnes;
thread_local std::vector<double> gRinvOnes;
thread_local std::vector<double> gProdOnes;

// gRinvOnes = rInv 1 with 1 the vector of ones of order n.
bool RinvTimesOnes(const IAkSymMatrix& rInv, int n) {
    if (n < 0 || rInv.GetNRows() != n)
        return false;
    gOnes.assign(static_cast<std::size_t>(n), 1.0);
    return rInv.ComputeSV(gOnes, gRinvOnes);
}

} // namespace

GLMMCovBuildCS::~GLMMCovBuildCS() = default;

GLMMConst_800::CovarType GLMMCovBuildCS::GetCovType() const { return GLMMConst_800::COVAR_CS; }

int GLMMCovBuildCS::GetNParams(int dim) const {
    return VarianceAndSharedNParams(dim);
}

bool GLMMCovBuildCS::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset,
                           [](int k) { return (k == 0 ? kVarianceKind : kCommonCovarianceKind).boundType; });
}

// The block is θ0 I + θ1 J: its eigenvalues are θ0 (n - 1 times) and θ0 + n θ1.
int GLMMCovBuildCS::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    if (!IsValidMatrix(dim, thetas, offset))
        return 2;
    const double offsetTheta = Theta(thetas, offset, 0);
    if (std::fabs(offsetTheta) < kCovarPdTolerance)
        return 1;
    if (dim == 1)
        return std::isfinite(offsetTheta) ? 0 : 2;
    return CommonCorrelationPdCode(offsetTheta + dim * Theta(thetas, offset, 1));
}

bool GLMMCovBuildCS::IsDiagonal() const { return false; }

bool GLMMCovBuildCS::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    if (out.GetNRows() != dim && !out.SetNRows(dim, false))
        return false;
    const double common = dim == 1 ? 0.0 : Theta(thetas, offset, 1);
    const double diagonal = Theta(thetas, offset, 0) + common;
    double* dst = out.AsVector().data();
    for (int i = 0; i < dim; ++i) {
        for (int j = 0; j < i; ++j)
            *dst++ = common;
        *dst++ = diagonal;
    }
    return true;
}

bool GLMMCovBuildCS::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                               int start) const {
    return OrderOneMatrix(OrderOneTheta::kVariance, dim, thetas, offset, diag, start);
}

bool GLMMCovBuildCS::IsSecondDerivZero(int, int, int) const { return true; }

bool GLMMCovBuildCS::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamFits(p, thetas, offset, k) || !MakeZero(out, dim))
        return false;
    for (int i = 0; i < dim; ++i) {
        out.SetElem(i, i, 1.0);
        if (k == 1) {
            for (int j = 0; j < i; ++j)
                out.SetElem(i, j, 1.0);
        }
    }
    return true;
}

// The derivative by the diagonal offset is the identity for every order; the one by the common
// covariance is not diagonal.
bool GLMMCovBuildCS::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   std::vector<double>& diag, int start) const {
    if (k != 0 || !RunFits(GetNParams(dim), thetas, offset) || !SpanFits(diag, start, dim))
        return false;
    for (int i = 0; i < dim; ++i)
        diag[static_cast<std::size_t>(start + i)] = 1.0;
    return true;
}

bool GLMMCovBuildCS::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l))
        return false;
    return MakeZero(out, dim);
}

// Every second derivative is the zero matrix, which is diagonal for any order.
bool GLMMCovBuildCS::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    std::vector<double>& diag, int start) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l) || !SpanFits(diag, start, dim))
        return false;
    for (int i = 0; i < dim; ++i)
        diag[static_cast<std::size_t>(start + i)] = 0.0;
    return true;
}

int GLMMCovBuildCS::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        const bool offsetTheta = k == 0;
        AppendDescriptor(
            list, GLMMConst_800::COVAR_CS, offsetTheta ? kVarianceKind : kCommonCovarianceKind,
            {k, offsetTheta ? GLMMXMLTags_800::XML_VAL_CSDIAG0FFECT : GLMMXMLTags_800::XML_VAL_CSCOVARIANCE, -1, false},
            n, k, p, dim);
    }
    return p;
}

int GLMMCovBuildCS::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    return AppendInitThetas(GetNParams(dim), variance, thetas, IsFirstTheta);
}

// Both parameters enter every element, so every non-empty segment holds them.
bool GLMMCovBuildCS::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    return !segment.empty() && (k == 0 || k == 1);
}

// The derivative by the common covariance is J = 1 1', so R⁻¹ J R⁻¹ = v v' with v = R⁻¹ 1.
bool GLMMCovBuildCS::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                         const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                         IAkSymMatrix& out) const {
    if (k == 0)
        return Sandwich(rInv, rDot, out);
    if (k != 1 || out.GetType() != 0 || !RinvTimesOnes(rInv, rDot.GetNRows()))
        return false;
    return static_cast<AkSymMatrix&>(out).SetToVV(gRinvOnes);
}

// With v = R⁻¹ 1: for two common covariances R⁻¹ J R⁻¹ J R⁻¹ twice is 2 (1' R⁻¹ 1) v v'; for the
// common covariance and another parameter l, R⁻¹ J P_l + P_l J R⁻¹ = v w' + w v' with w = P_l 1.
bool GLMMCovBuildCS::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                   int l, const IAkSymMatrix& rInv,
                                                   const std::vector<IAkSymMatrix*>& rDots,
                                                   const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                   IAkSymMatrix& out) const {
    if (k == 0)
        return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
    if (k != 1 || l < 0 || out.GetType() != 0)
        return false;
    const int n = rInv.GetNRows();
    AkSymMatrix& target = static_cast<AkSymMatrix&>(out);
    if (l == 1) {
        if (!RinvTimesOnes(rInv, n))
            return false;
        const double s = rInv.ComputeVSV(gOnes);
        if (!target.SetToVV(gRinvOnes))
            return false;
        target.MultiplyByNumber(2.0 * s);
        return true;
    }
    if (static_cast<std::size_t>(l) >= rInvRdotRinvs.size())
        return false;
    const IAkSymMatrix* prod = rInvRdotRinvs[static_cast<std::size_t>(l)];
    if (prod == nullptr || prod->GetNRows() != n || !RinvTimesOnes(rInv, n) || !prod->ComputeSV(gOnes, gProdOnes))
        return false;
    return target.SetToVW(gRinvOnes, gProdOnes);
}

bool GLMMCovBuildCS::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int, int,
                                              const IAkSymMatrix& rInv, const IAkSymMatrix&,
                                              const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return MakeZero(out, rInv.GetNRows());
}

bool GLMMCovBuildCS::IsFirstDerivDiagonal(int k) const { return k == 0; }

void GLMMCovBuildCS::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildCS"); }

} // namespace GLMMCovar_800
