#include "glmmfit/design/GLMMCovBuildTPH.h"

#include "GLMMCovBuildCommon.h"
#include "GLMMCovBuildToeplitzCommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Positions in the run: σ_i at 2i, ρ_L at 2L - 1.
double Sigma(const std::vector<double>& thetas, int offset, int i) { return thetas[At(offset + 2 * i)]; }
double Rho(const std::vector<double>& thetas, int offset, int lag) { return thetas[At(offset + 2 * lag - 1)]; }

bool IsSigma(int k) { return k % 2 == 0; }

} // namespace

GLMMCovBuildTPH::~GLMMCovBuildTPH() = default;

GLMMConst_800::CovarType GLMMCovBuildTPH::GetCovType() const { return GLMMConst_800::COVAR_TPH; }

int GLMMCovBuildTPH::GetNParams(int dim) const { return dim < 1 || dim > kMaxTwoPerRowDim ? -1 : 2 * dim - 1; }

bool GLMMCovBuildTPH::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset,
                           [](int k) { return (IsSigma(k) ? kVarianceKind : kCorrelationKind).boundType; });
}

int GLMMCovBuildTPH::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    AkSymMatrix block;
    if (!GetMatrix(dim, thetas, offset, block))
        return 2;
    return CholeskyPdCode(block);
}

bool GLMMCovBuildTPH::IsDiagonal() const { return false; }

bool GLMMCovBuildTPH::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset) || !MakeZero(out, dim))
        return false;
    double* dst = out.AsVector().data();
    for (int i = 0; i < dim; ++i) {
        double* row = dst + static_cast<std::int64_t>(i) * (i + 1) / 2;
        const double si = Sigma(thetas, offset, i);
        for (int j = 0; j < i; ++j)
            row[j] = si * Sigma(thetas, offset, j) * Rho(thetas, offset, i - j);
        row[i] = si * si;
    }
    return true;
}

bool GLMMCovBuildTPH::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                int start) const {
    return OrderOneMatrix(OrderOneTheta::kStdDev, dim, thetas, offset, diag, start);
}

// Two correlations: the block is linear in each. Every other pair has a term, also for one row
// (σ_0² has the second derivative 2).
bool GLMMCovBuildTPH::IsSecondDerivZero(int dim, int k, int l) const {
    return dim >= 2 && !IsSigma(k) && !IsSigma(l);
}

bool GLMMCovBuildTPH::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamFits(p, thetas, offset, k) || !MakeZero(out, dim))
        return false;
    if (IsSigma(k)) {
        // By σ_g: row and column g, 2σ_g on the diagonal and ρ_|g-j| σ_j elsewhere.
        const int g = k / 2;
        for (int j = 0; j < dim; ++j) {
            if (j == g)
                out.SetElem(g, g, 2.0 * Sigma(thetas, offset, g));
            else
                out.SetElem(g, j, Rho(thetas, offset, std::abs(g - j)) * Sigma(thetas, offset, j));
        }
        return true;
    }
    const int lag = (k + 1) / 2;
    for (int i = lag; i < dim; ++i)
        out.SetElem(i, i - lag, Sigma(thetas, offset, i) * Sigma(thetas, offset, i - lag));
    return true;
}

bool GLMMCovBuildTPH::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(OrderOneTheta::kStdDev, dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildTPH::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l) || !MakeZero(out, dim))
        return false;
    if (IsSigma(k) && IsSigma(l)) {
        const int a = k / 2;
        const int g = l / 2;
        out.SetElem(a, g, a == g ? 2.0 : Rho(thetas, offset, std::abs(a - g)));
    } else if (IsSigma(k) != IsSigma(l)) {
        // σ_g with ρ_L: the entries of lag L in row and column g carry the other row's σ.
        const int g = (IsSigma(k) ? k : l) / 2;
        const int lag = ((IsSigma(k) ? l : k) + 1) / 2;
        if (g - lag >= 0)
            out.SetElem(g, g - lag, Sigma(thetas, offset, g - lag));
        if (g + lag < dim)
            out.SetElem(g, g + lag, Sigma(thetas, offset, g + lag));
    }
    return true;
}

bool GLMMCovBuildTPH::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(OrderOneTheta::kStdDev, dim, thetas, offset, k, l, diag, start);
}

// Standard deviations are numbered 0 .. dim - 1 in the output and correlations after them,
// although the two alternate in the run.
int GLMMCovBuildTPH::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        const int m = k / 2;
        const int lag = (k + 1) / 2;
        if (IsSigma(k))
            AppendDescriptor(list, GLMMConst_800::COVAR_TPH, kVarianceKind,
                             {m, GLMMXMLTags_800::XML_VAL_VAR, m + 1, true}, n, k, p, dim);
        else
            AppendDescriptor(list, GLMMConst_800::COVAR_TPH, kCorrelationKind,
                             {dim + lag - 1, GLMMXMLTags_800::XML_VAL_TPHRHO, lag, false}, n, k, p, dim);
    }
    return p;
}

// Every standard deviation starts at the variance value itself, every correlation at 0.
int GLMMCovBuildTPH::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    return AppendInitThetas(GetNParams(dim), variance, thetas, IsSigma);
}

bool GLMMCovBuildTPH::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    if (k < 0 || segment.empty())
        return false;
    if (IsSigma(k))
        return FindInSegment(segment, k / 2) >= 0;
    return ToeplitzCommon::HasLagInSegment(segment, (k + 1) / 2);
}

bool GLMMCovBuildTPH::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                          const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                          IAkSymMatrix& out) const {
    return k >= 0 && Sandwich(rInv, rDot, out);
}

bool GLMMCovBuildTPH::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                    int l, const IAkSymMatrix& rInv,
                                                    const std::vector<IAkSymMatrix*>& rDots,
                                                    const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                    IAkSymMatrix& out) const {
    return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildTPH::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                               int l, const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                               const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return k >= 0 && l >= 0 && Sandwich(rInv, rDDot, out);
}

bool GLMMCovBuildTPH::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildTPH::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildTPH"); }

} // namespace GLMMCovar_800
