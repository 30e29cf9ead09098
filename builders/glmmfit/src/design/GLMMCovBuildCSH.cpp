/*
 * Builds a covariance block with its own standard deviation for each row and one correlation rho
 * shared by all pairs: sigma_i^2 on the diagonal, rho sigma_i sigma_j elsewhere. The run of thetas
 * keeps rho at position 1 among the standard deviations, so the code converts between rows and
 * positions through the SharedSecond helpers. Matrices and derivatives are written element by
 * element from the thetas. The R-inverse products use no special structure and go through the
 * general helpers with the derivatives supplied by the caller.
 */
#include "glmmfit/design/GLMMCovBuildCSH.h"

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

// Position of the common correlation in the run.
constexpr int kRhoParam = 1;

// Indexes without a range check, so callers first confirm that the run fits. The row is not the
// theta position, because rho lies in between.
double Sigma(const std::vector<double>& thetas, int offset, int row) {
    return thetas[static_cast<std::size_t>(offset + SharedSecondRowParam(row))];
}

// Valid only from order 2 on: an order-1 run has no rho, and position 1 would lie outside it.
// Callers therefore branch on the order or reach this only with two different rows.
double Rho(const std::vector<double>& thetas, int offset) {
    return thetas[static_cast<std::size_t>(offset + kRhoParam)];
}

} // namespace

GLMMCovBuildCSH::~GLMMCovBuildCSH() = default;

GLMMConst_800::CovarType GLMMCovBuildCSH::GetCovType() const { return GLMMConst_800::COVAR_CSH; }

int GLMMCovBuildCSH::GetNParams(int dim) const { return SharedSecondNParams(dim); }

bool GLMMCovBuildCSH::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset,
                           [](int k) { return (k == kRhoParam ? kCorrelationKind : kVarianceKind).boundType; });
}

// The block is D C D with D the standard deviations and C the correlation matrix of the common
// ρ, whose eigenvalues are 1 - ρ (n - 1 times) and 1 + (n - 1) ρ.
int GLMMCovBuildCSH::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    // The bounds come first, then the scales in D, then the eigenvalues of C. A standard deviation
    // near zero makes the block singular whatever rho is, hence code 1 without looking at rho.
    if (!IsValidMatrix(dim, thetas, offset))
        return 2;
    for (int i = 0; i < dim; ++i) {
        const double sigma = Sigma(thetas, offset, i);
        if (std::fabs(sigma) < kCovarPdTolerance)
            return 1;
        if (!std::isfinite(sigma))
            return 2;
    }
    if (dim == 1)
        return 0;
    const double rho = Rho(thetas, offset);
    if (std::fabs(rho - 1.0) < kCovarPdTolerance)
        return 1;
    // At order 3 a rho of 0.5 gives 2 and code 0, -0.5 gives 0 and code 1, and -0.75 gives -0.5
    // and code 2. The larger the order, the less negative rho may be.
    return CommonCorrelationPdCode((dim - 1) * rho + 1.0);
}

bool GLMMCovBuildCSH::IsDiagonal() const { return false; }

bool GLMMCovBuildCSH::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    if (out.GetNRows() != dim && !out.SetNRows(dim, false))
        return false;
    const double rho = dim == 1 ? 0.0 : Rho(thetas, offset);
    // Fills the packed lower triangle in storage order, each row ending with its diagonal, so the
    // loops must keep this order. Standard deviations 2 and 3 with rho 0.5 are stored as 4, 3, 9.
    // Every element is written, so the storage need not be zeroed beforehand.
    double* dst = out.AsVector().data();
    for (int i = 0; i < dim; ++i) {
        const double si = Sigma(thetas, offset, i);
        for (int j = 0; j < i; ++j)
            *dst++ = rho * si * Sigma(thetas, offset, j);
        *dst++ = si * si;
    }
    return true;
}

// The theta of an order-1 block is a standard deviation, so kStdDev is passed and the variance is
// its square, as in the full matrix.
bool GLMMCovBuildCSH::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                int start) const {
    return OrderOneMatrix(OrderOneTheta::kStdDev, dim, thetas, offset, diag, start);
}

// Only the correlation enters linearly in every element; each standard deviation enters its
// own variance squared and, for n >= 2, its row's covariances together with ρ.
bool GLMMCovBuildCSH::IsSecondDerivZero(int dim, int k, int l) const {
    return dim >= 2 && k == kRhoParam && l == kRhoParam;
}

bool GLMMCovBuildCSH::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamFits(p, thetas, offset, k) || !MakeZero(out, dim))
        return false;
    // The variances do not contain rho, so only elements below the diagonal are set and the
    // diagonal keeps the zeros from MakeZero.
    if (k == kRhoParam) {
        for (int i = 1; i < dim; ++i) {
            const double si = Sigma(thetas, offset, i);
            for (int j = 0; j < i; ++j)
                out.SetElem(i, j, si * Sigma(thetas, offset, j));
        }
        return true;
    }
    const int row = SharedSecondParamRow(k);
    const double rho = dim == 1 ? 0.0 : Rho(thetas, offset);
    // Only the row and column of this standard deviation depend on it. With sigma 2 and 3 and rho
    // 0.5, the derivative by the first has 4 at (0, 0) and 1.5 at (0, 1). For j > row the call
    // names the upper triangle and relies on SetElem reaching the one symmetric element.
    for (int j = 0; j < dim; ++j)
        out.SetElem(row, j, j == row ? 2.0 * Sigma(thetas, offset, row) : rho * Sigma(thetas, offset, j));
    return true;
}

bool GLMMCovBuildCSH::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(OrderOneTheta::kStdDev, dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildCSH::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l) || !MakeZero(out, dim))
        return false;
    // Each element is at most linear in rho, so the zeroed matrix is already the result.
    if (k == kRhoParam && l == kRhoParam)
        return true;
    if (k == kRhoParam || l == kRhoParam) {
        // By σ_i and ρ: σ_j at (i, j) for every j != i.
        const int row = SharedSecondParamRow(k == kRhoParam ? l : k);
        for (int j = 0; j < dim; ++j) {
            if (j != row)
                out.SetElem(row, j, Sigma(thetas, offset, j));
        }
        return true;
    }
    // Sigma_i twice leaves only the 2 from its own variance, since the covariances are linear in
    // it. Two different standard deviations meet in a single element, rho sigma_i sigma_j, which
    // leaves rho; different rows also imply order 2 or more, so rho exists.
    const int rowK = SharedSecondParamRow(k);
    const int rowL = SharedSecondParamRow(l);
    if (rowK == rowL)
        out.SetElem(rowK, rowK, 2.0);
    else
        out.SetElem(rowK, rowL, Rho(thetas, offset));
    return true;
}

bool GLMMCovBuildCSH::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(OrderOneTheta::kStdDev, dim, thetas, offset, k, l, diag, start);
}

// The standard deviations are numbered 0 .. n - 1 in the output and the correlation follows
// them as n, so that every output number stays inside the block's p positions.
int GLMMCovBuildCSH::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        const int row = SharedSecondParamRow(k);
        // A negative row marks the correlation, which belongs to no single row and is therefore
        // labelled with the order as its number and -1 as its row.
        const bool sigma = row >= 0;
        AppendDescriptor(list, GLMMConst_800::COVAR_CSH, sigma ? kVarianceKind : kCorrelationKind,
                         sigma ? ThetaLabel{row, GLMMXMLTags_800::XML_VAL_VAR, row, true}
                               : ThetaLabel{dim, GLMMXMLTags_800::XML_VAL_CSHRHO, -1, false},
                         n, k, p, dim);
    }
    return p;
}

int GLMMCovBuildCSH::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    // The predicate is true for all positions except that of rho, so it singles out every standard
    // deviation and not just the first theta.
    return AppendInitThetas(GetNParams(dim), variance, thetas, [](int k) { return k != kRhoParam; });
}

bool GLMMCovBuildCSH::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    return SharedSecondThetaInSegment(segment, k);
}

bool GLMMCovBuildCSH::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                          const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                          IAkSymMatrix& out) const {
    // Thetas and segment are not consulted, so rDot must already be the derivative by k for the
    // same rows as rInv.
    return k >= 0 && Sandwich(rInv, rDot, out);
}

bool GLMMCovBuildCSH::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                    int l, const IAkSymMatrix& rInv,
                                                    const std::vector<IAkSymMatrix*>& rDots,
                                                    const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                    IAkSymMatrix& out) const {
    // The derivative by one standard deviation is not a multiple of the block, so there is no
    // scaled-copy shortcut here, and the general pair product receives both lists.
    return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildCSH::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                               int l, const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                               const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    // Rho taken twice gets no branch of its own: the zero rDDot from GetSecondDeriv gives a zero
    // product.
    return k >= 0 && l >= 0 && Sandwich(rInv, rDDot, out);
}

// From order 2 on, the derivative by sigma_i has rho sigma_j beside the diagonal, and the one by
// rho has nothing on it.
bool GLMMCovBuildCSH::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildCSH::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildCSH"); }

} // namespace GLMMCovar_800
