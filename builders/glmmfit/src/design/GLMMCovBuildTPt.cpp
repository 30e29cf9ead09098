#include "glmmfit/design/GLMMCovBuildTPt.h"

#include "GLMMCovBuildCommon.h"
#include "GLMMCovBuildToeplitzCommon.h"
#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <cstddef>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

namespace {

// The band count a constructor argument below 1 stands for: a tridiagonal block.
constexpr int kDefaultBandCount = 2;
constexpr double kPi = 3.141592653589793;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

} // namespace

GLMMCovBuildTPt::GLMMCovBuildTPt(int t) : fBandCount(t > 0 ? t : kDefaultBandCount) {}

GLMMCovBuildTPt::~GLMMCovBuildTPt() = default;

GLMMConst_800::CovarType GLMMCovBuildTPt::GetCovType() const { return GLMMConst_800::COVAR_TPT; }

int GLMMCovBuildTPt::GetNParams(int dim) const { return ToeplitzCommon::GetNParams(dim, fBandCount); }

bool GLMMCovBuildTPt::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return ToeplitzCommon::IsValidMatrix(dim, fBandCount, thetas, offset);
}

// A tridiagonal Toeplitz block has the eigenvalues σ² (1 + 2 ρ_1 cos(jπ / (n + 1))), j = 1 .. n;
// the smallest over both signs of ρ_1 is σ² (1 + 2 |ρ_1| cos(nπ / (n + 1))). Other bands are
// factored.
int GLMMCovBuildTPt::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    if (fBandCount != 2) {
        AkSymMatrix block;
        if (!GetMatrix(dim, thetas, offset, block))
            return 2;
        return CholeskyPdCode(block);
    }
    if (!IsValidMatrix(dim, thetas, offset))
        return 2;
    if (std::fabs(thetas[At(offset)]) < kCovarPdTolerance)
        return 1;
    if (dim == 1)
        return 0;
    const double c = std::cos(dim * kPi / (dim + 1));
    const double b = 1.0 + 2.0 * std::fabs(thetas[At(offset + 1)]) * c;
    if (b < 0.0)
        return 2;
    if (b < kCovarPdTolerance)
        return 1;
    return 0;
}

bool GLMMCovBuildTPt::IsDiagonal() const { return fBandCount == 1; }

bool GLMMCovBuildTPt::FillMatrix(double start, int dim, const std::vector<double>& thetas, int offset,
                                 AkSymMatrix& out) const {
    return ToeplitzCommon::FillMatrix(start, dim, fBandCount, thetas, offset, out);
}

bool GLMMCovBuildTPt::FillDerivMatrix(double value, int dim, AkSymMatrix& out, int lag) const {
    if (fBandCount < 2)
        return dim >= 1 && lag >= 0 && MakeZero(out, dim);
    return ToeplitzCommon::FillDerivMatrix(value, dim, out, lag);
}

bool GLMMCovBuildTPt::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    return FillMatrix(thetas[At(offset)], dim, thetas, offset, out);
}

// The vector forms serve one row, and with one band a block of any order: σ² I, whose
// derivative by σ² is I and whose second derivative is 0.
bool GLMMCovBuildTPt::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                int start) const {
    if (dim < 1 || (dim > 1 && fBandCount != 1) || !RunFits(1, thetas, offset) || !SpanFits(diag, start, dim))
        return false;
    for (int i = 0; i < dim; ++i)
        diag[At(start + i)] = thetas[At(offset)];
    return true;
}

bool GLMMCovBuildTPt::IsSecondDerivZero(int dim, int k, int l) const {
    return dim == 1 || fBandCount == 1 || (k == 0) == (l == 0);
}

bool GLMMCovBuildTPt::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    AkSymMatrix& out) const {
    return ToeplitzCommon::GetFirstDeriv(dim, fBandCount, thetas, offset, k, out);
}

bool GLMMCovBuildTPt::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    std::vector<double>& diag, int start) const {
    if (dim < 1 || (dim > 1 && fBandCount != 1) || k != 0 || !RunFits(1, thetas, offset) ||
        !SpanFits(diag, start, dim))
        return false;
    for (int i = 0; i < dim; ++i)
        diag[At(start + i)] = 1.0;
    return true;
}

bool GLMMCovBuildTPt::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     AkSymMatrix& out) const {
    return ToeplitzCommon::GetSecondDeriv(dim, fBandCount, thetas, offset, k, l, out);
}

bool GLMMCovBuildTPt::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     std::vector<double>& diag, int start) const {
    if (dim < 1 || (dim > 1 && fBandCount != 1) || k != 0 || l != 0 || !RunFits(1, thetas, offset) ||
        !SpanFits(diag, start, dim))
        return false;
    for (int i = 0; i < dim; ++i)
        diag[At(start + i)] = 0.0;
    return true;
}

int GLMMCovBuildTPt::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    return ToeplitzCommon::GetParamDescriptors(dim, fBandCount, GLMMConst_800::COVAR_TPT, list);
}

int GLMMCovBuildTPt::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    return ToeplitzCommon::GetInitThetas(dim, fBandCount, variance, thetas);
}

bool GLMMCovBuildTPt::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    if (k < 0 || k >= fBandCount || segment.empty())
        return false;
    return k == 0 || ToeplitzCommon::HasLagInSegment(segment, k);
}

bool GLMMCovBuildTPt::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                          const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                          IAkSymMatrix& out) const {
    return k >= 0 && Sandwich(rInv, rDot, out);
}

bool GLMMCovBuildTPt::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                    int l, const IAkSymMatrix& rInv,
                                                    const std::vector<IAkSymMatrix*>& rDots,
                                                    const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                    IAkSymMatrix& out) const {
    return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildTPt::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                               int l, const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                               const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return k >= 0 && l >= 0 && Sandwich(rInv, rDDot, out);
}

// With one band the derivative by σ² is the identity whatever the order, so a diagonal residual
// block keeps diagonal derivatives, as the scaled identity's do.
bool GLMMCovBuildTPt::IsFirstDerivDiagonal(int) const { return fBandCount == 1; }

void GLMMCovBuildTPt::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildTPt"); }

} // namespace GLMMCovar_800
