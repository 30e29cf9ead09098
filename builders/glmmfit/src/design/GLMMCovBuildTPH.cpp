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

// Largest order whose 2 dim - 1 parameters still count in an int.
constexpr int kMaxDim = std::numeric_limits<int>::max() / 2;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Positions in the run: σ_i at 2i, ρ_L at 2L - 1.
double Sigma(const std::vector<double>& thetas, int offset, int i) { return thetas[At(offset + 2 * i)]; }
double Rho(const std::vector<double>& thetas, int offset, int lag) { return thetas[At(offset + 2 * lag - 1)]; }

bool IsSigma(int k) { return k % 2 == 0; }

} // namespace

GLMMCovBuildTPH::~GLMMCovBuildTPH() = default;

GLMMConst_800::CovarType GLMMCovBuildTPH::GetCovType() const { return GLMMConst_800::COVAR_TPH; }

int GLMMCovBuildTPH::GetNParams(int dim) const { return dim < 1 || dim > kMaxDim ? -1 : 2 * dim - 1; }

bool GLMMCovBuildTPH::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    const int p = GetNParams(dim);
    if (!RunFits(p, thetas, offset))
        return false;
    for (int k = 0; k < p; ++k) {
        const double v = thetas[At(offset + k)];
        const bool ok = IsSigma(k) ? v >= 0.0 : (v >= -1.0 && v <= 1.0);
        if (!ok)
            return false;
    }
    return true;
}

int GLMMCovBuildTPH::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    AkSymMatrix block;
    if (!GetMatrix(dim, thetas, offset, block))
        return 2;
    return ToeplitzCommon::CholeskyPdType(block);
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
    if (dim != 1 || !RunFits(1, thetas, offset) || !SpanFits(diag, start, 1))
        return false;
    const double s = thetas[At(offset)];
    diag[At(start)] = s * s;
    return true;
}

// Two correlations: the block is linear in each. Every other pair has a term, also for one row
// (σ_0² has the second derivative 2).
bool GLMMCovBuildTPH::IsSecondDerivZero(int dim, int k, int l) const {
    return dim >= 2 && !IsSigma(k) && !IsSigma(l);
}

bool GLMMCovBuildTPH::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!RunFits(p, thetas, offset) || k < 0 || k >= p || !MakeZero(out, dim))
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
    if (dim != 1 || k != 0 || !RunFits(1, thetas, offset) || !SpanFits(diag, start, 1))
        return false;
    diag[At(start)] = 2.0 * thetas[At(offset)];
    return true;
}

bool GLMMCovBuildTPH::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!RunFits(p, thetas, offset) || k < 0 || k >= p || l < 0 || l >= p || !MakeZero(out, dim))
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
    if (dim != 1 || k != 0 || l != 0 || !RunFits(1, thetas, offset) || !SpanFits(diag, start, 1))
        return false;
    diag[At(start)] = 2.0;
    return true;
}

// Standard deviations are numbered 0 .. dim - 1 in the output and correlations after them,
// although the two alternate in the run.
int GLMMCovBuildTPH::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        GLMMThetaDescriptor d;
        d.covType = GLMMConst_800::COVAR_TPH;
        if (IsSigma(k)) {
            const int m = k / 2;
            d.paramType = GLMMConst_800::PARAM_VARIANCE;
            d.boundType = 0;
            d.minValue = 0.0;
            d.maxValue = std::numeric_limits<double>::max();
            d.outputIndex = m;
            d.pattern = GLMMXMLTags_800::XML_VAL_VAR;
            d.patternIndex = m + 1;
            d.isRowVariance = true;
        } else {
            const int lag = (k + 1) / 2;
            d.paramType = GLMMConst_800::PARAM_CORRELATION;
            d.boundType = 1;
            d.minValue = -1.0;
            d.maxValue = 1.0;
            d.outputIndex = dim + lag - 1;
            d.pattern = GLMMXMLTags_800::XML_VAL_TPHRHO;
            d.patternIndex = lag;
            d.isRowVariance = false;
        }
        d.thetaIndex = n + k;
        d.blockStartIndex = n;
        d.nParamsInBlock = p;
        d.blockSize = dim;
        list.push_back(d);
    }
    return p;
}

// Every standard deviation starts at the variance value itself, every correlation at 0.
int GLMMCovBuildTPH::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    const int p = GetNParams(dim);
    if (p < 0 || !(variance >= 0.0))
        return -1;
    for (int k = 0; k < p; ++k)
        thetas.push_back(IsSigma(k) ? variance : 0.0);
    return p;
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
    return ToeplitzCommon::SandwichByRinv(k, 0, rInv, rDot, out);
}

bool GLMMCovBuildTPH::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                    int l, const IAkSymMatrix& rInv,
                                                    const std::vector<IAkSymMatrix*>& rDots,
                                                    const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                    IAkSymMatrix& out) const {
    return ToeplitzCommon::RinvRdot1RinvRdot2Rinv(k, l, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildTPH::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                               int l, const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                               const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return ToeplitzCommon::SandwichByRinv(k, l, rInv, rDDot, out);
}

bool GLMMCovBuildTPH::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildTPH::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildTPH"); }

} // namespace GLMMCovar_800
