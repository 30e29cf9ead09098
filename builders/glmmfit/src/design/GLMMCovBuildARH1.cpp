/*
 * Builds the block sigma_i sigma_j rho^|i - j|, with a standard deviation for each row and one
 * shared correlation, along with its first and second derivatives. The run holds sigma_0, rho,
 * sigma_1, sigma_2 and so on, and Sigma, Rho and the SharedSecond helpers translate between rows
 * and positions in it. Methods that fill a matrix first check that the run fits, then clear the
 * output and write only the entries that can differ from zero. The R-inverse products are formed
 * in full from the matrices the caller supplies.
 */
#include "glmmfit/design/GLMMCovBuildARH1.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

namespace {

// Position in the run of the correlation; the standard deviations take the other positions,
// row by row.
constexpr int kRhoParam = 1;

// Indexes the run unchecked, so callers first make sure that the run fits the order. Row 0 is at
// position 0, row 1 at position 2 and row 2 at position 3.
double Sigma(const std::vector<double>& thetas, int offset, int row) {
    return thetas[static_cast<std::size_t>(offset + SharedSecondRowParam(row))];
}

// An order 1 run ends before the position of rho, which is why 0 is returned there without a read.
double Rho(const std::vector<double>& thetas, int offset, int dim) {
    return dim >= 2 ? thetas[static_cast<std::size_t>(offset + kRhoParam)] : 0.0;
}

} // namespace

GLMMCovBuildARH1::~GLMMCovBuildARH1() = default;

GLMMConst_800::CovarType GLMMCovBuildARH1::GetCovType() const { return GLMMConst_800::COVAR_ARH1; }

int GLMMCovBuildARH1::GetNParams(int dim) const { return SharedSecondNParams(dim); }

bool GLMMCovBuildARH1::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset,
                           [](int k) { return (k == kRhoParam ? kCorrelationKind : kVarianceKind).boundType; });
}

// At order n the determinant is the product of all sigma_i^2 times (1 - rho^2)^(n - 1), so one
// zero standard deviation or a rho of ±1 is enough to make the block singular. The first condition
// met decides the code.
int GLMMCovBuildARH1::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    if (!IsValidMatrix(dim, thetas, offset))
        return 2;
    if (dim >= 2) {
        const double rho = Rho(thetas, offset, dim);
        if (IsCorrelationAtBound(rho))
            return 1;
    }
    for (int i = 0; i < dim; ++i) {
        const double sigma = Sigma(thetas, offset, i);
        // A NaN would slip through the tolerance test, since comparisons with it are false.
        if (!std::isfinite(sigma))
            return 2;
        if (std::fabs(sigma) < kCovarPdTolerance)
            return 1;
    }
    return 0;
}

bool GLMMCovBuildARH1::IsDiagonal() const { return false; }

bool GLMMCovBuildARH1::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    // The run is checked first, so a run that does not fit leaves out untouched.
    if (!RunFits(GetNParams(dim), thetas, offset) || !MakeZero(out, dim))
        return false;
    // For the run 2, 0.5, 3, 4 the standard deviations are 2, 3, 4: the diagonal gets 4, 9, 16,
    // element (1, 0) gets 3 * 2 * 0.5 = 3 and element (2, 0) gets 4 * 2 * 0.25 = 2.
    const double rho = Rho(thetas, offset, dim);
    for (int i = 0; i < dim; ++i) {
        const double si = Sigma(thetas, offset, i);
        for (int j = 0; j < i; ++j)
            out.SetElem(i, j, si * Sigma(thetas, offset, j) * std::pow(rho, i - j));
        out.SetElem(i, i, si * si);
    }
    return true;
}

bool GLMMCovBuildARH1::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                 int start) const {
    return OrderOneMatrix(OrderOneTheta::kStdDev, dim, thetas, offset, diag, start);
}

// From order 3 on, lag 2 brings in rho^2, whose second derivative leaves 2 sigma_i sigma_j there.
bool GLMMCovBuildARH1::IsSecondDerivZero(int dim, int k, int l) const {
    // At order 2 the block is linear in rho; every other pair has a non-zero entry.
    return dim == 2 && k == kRhoParam && l == kRhoParam;
}

bool GLMMCovBuildARH1::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                     AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamFits(p, thetas, offset, k) || !MakeZero(out, dim))
        return false;
    const double rho = Rho(thetas, offset, dim);
    if (k == kRhoParam) {
        // L sigma_i sigma_j rho^(L - 1) at lag L >= 1.
        for (int i = 1; i < dim; ++i) {
            const double si = Sigma(thetas, offset, i);
            for (int j = 0; j < i; ++j) {
                const int lag = i - j;
                // std::pow(0, 0) is 1, so at rho = 0 the lag 1 entries keep their value sigma_i
                // sigma_j and the longer lags become 0.
                out.SetElem(i, j, lag * si * Sigma(thetas, offset, j) * std::pow(rho, lag - 1));
            }
        }
        return true;
    }
    // Row and column m: sigma_j rho^|m - j|, and 2 sigma_m on the diagonal.
    const int m = SharedSecondParamRow(k);
    // Elements outside row and column m do not contain sigma_m and stay zero. With standard
    // deviations 2, 3, 4, rho 0.5 and m = 1, row 1 gets 2 * 0.5 = 1, then 2 * 3 = 6 on the
    // diagonal, then 4 * 0.5 = 2.
    for (int j = 0; j < dim; ++j) {
        if (j != m)
            out.SetElem(m, j, Sigma(thetas, offset, j) * std::pow(rho, std::abs(m - j)));
    }
    out.SetElem(m, m, 2.0 * Sigma(thetas, offset, m));
    return true;
}

bool GLMMCovBuildARH1::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                     std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(OrderOneTheta::kStdDev, dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildARH1::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                      AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l) || !MakeZero(out, dim))
        return false;
    const double rho = Rho(thetas, offset, dim);
    if (k == kRhoParam && l == kRhoParam) {
        // L (L - 1) sigma_i sigma_j rho^(L - 2) at lag L >= 2.
        for (int i = 2; i < dim; ++i) {
            const double si = Sigma(thetas, offset, i);
            // Stopping at lag 2 keeps the exponent from going negative: at rho = 0, lag 1 would
            // multiply a zero factor by an infinite power and give NaN.
            for (int j = 0; j + 2 <= i; ++j) {
                const int lag = i - j;
                out.SetElem(i, j, lag * (lag - 1) * si * Sigma(thetas, offset, j) * std::pow(rho, lag - 2));
            }
        }
        return true;
    }
    // The pair may come in either order; m is the row of whichever index is not rho.
    if (k == kRhoParam || l == kRhoParam) {
        // sigma_m and rho: row m gets L sigma_j rho^(L - 1), L = |m - j|.
        const int m = SharedSecondParamRow(k == kRhoParam ? l : k);
        for (int j = 0; j < dim; ++j) {
            const int lag = std::abs(m - j);
            // The diagonal sigma_m^2 has no rho and stays zero. Computing it with the formula
            // would raise rho to -1, which gives NaN at rho = 0.
            if (lag >= 1)
                out.SetElem(m, j, lag * Sigma(thetas, offset, j) * std::pow(rho, lag - 1));
        }
        return true;
    }
    const int m = SharedSecondParamRow(k);
    const int q = SharedSecondParamRow(l);
    // Two different standard deviations meet in the single element sigma_m sigma_q rho^|m - q|,
    // which leaves the power of rho; sigma_m twice leaves 2 from sigma_m^2. With rho 0.5, rows 0
    // and 2 give 0.25.
    out.SetElem(m, q, m == q ? 2.0 : std::pow(rho, std::abs(m - q)));
    return true;
}

bool GLMMCovBuildARH1::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                      std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(OrderOneTheta::kStdDev, dim, thetas, offset, k, l, diag, start);
}

int GLMMCovBuildARH1::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    // The size before the first append, so all descriptors of this block receive the same n.
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        // The standard deviations are numbered by row, the correlation after them.
        const bool rho = k == kRhoParam;
        const int row = SharedSecondParamRow(k);
        // Position in the run and output number differ: at order 3 the run positions 0, 1, 2, 3
        // get the numbers 0, 3, 1, 2, because rho takes the number dim after the rows 0 to dim -
        // 1.
        AppendDescriptor(list, GLMMConst_800::COVAR_ARH1, rho ? kCorrelationKind : kVarianceKind,
                         rho ? ThetaLabel{dim, GLMMXMLTags_800::XML_VAL_ARH1RH0, -1, false}
                             : ThetaLabel{row, GLMMXMLTags_800::XML_VAL_VAR, row + 1, true},
                         n, k, p, dim);
    }
    return p;
}

int GLMMCovBuildARH1::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    // The variance value itself stands for every standard deviation.
    return AppendInitThetas(GetNParams(dim), variance, thetas, [](int k) { return k != kRhoParam; });
}

bool GLMMCovBuildARH1::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    return SharedSecondThetaInSegment(segment, k);
}

bool GLMMCovBuildARH1::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                           const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                           IAkSymMatrix& out) const {
    // No single parameter scales the whole block from order 2 on, so there is no shortcut by
    // division and the run is not needed; rDot must already be the derivative for k.
    return k >= 0 && Sandwich(rInv, rDot, out);
}

bool GLMMCovBuildARH1::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                     int l, const IAkSymMatrix& rInv,
                                                     const std::vector<IAkSymMatrix*>& rDots,
                                                     const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                     IAkSymMatrix& out) const {
    return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildARH1::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                int l, const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                                const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    // The indices are only checked for sign; the derivative itself arrives in rDDot, and the list
    // of first-order products is not used.
    return k >= 0 && l >= 0 && Sandwich(rInv, rDDot, out);
}

// From order 2 on, the derivative by a standard deviation fills a row and column and the one by
// rho lies wholly off the diagonal.
bool GLMMCovBuildARH1::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildARH1::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildARH1"); }

} // namespace GLMMCovar_800
