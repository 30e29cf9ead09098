/*
 * Builds a covariance block with sigma^2 at lag 0 and sigma^2 phi rho^(L - 1) at lag L >= 1, its
 * derivatives, and the R-inverse products that use them. Two fillers produce nearly all the
 * matrices; the getters steer them by passing 1 in place of the parameter they differentiate by.
 * The product methods receive R^-1 and the derivatives from the caller and use the block's
 * linearity to replace triple products with scaled copies. The pair and second-derivative products
 * read the first-derivative products, so those must already be computed for the same R^-1 and
 * thetas.
 */
#include "glmmfit/design/GLMMCovBuildARMA11.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/matrix/AkDiagMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace GLMMCovar_800 {

using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

namespace {

// Positions inside the block's run of thetas. The order matters: smaller blocks drop parameters
// from the end, and the methods taking a pair swap it so that k >= l, then test only the
// combinations possible under this numbering.
constexpr int kVarianceParam = 0;
constexpr int kPhiParam = 1;
constexpr int kRhoParam = 2;

// Work matrices of the R-inverse products. They keep their storage between calls, so the
// per-record passes allocate nothing once they have seen the largest segment, and carry nothing
// from one call to the next; one set per thread lets one builder serve several fits at once.
thread_local AkDiagMatrix gWorkDiag;
thread_local AkSymMatrix gWorkSym;

// The matrix d of order n with value on its diagonal; resized only when its order differs.
bool SetScalarDiag(AkDiagMatrix& d, int n, double value) {
    if (d.GetNRows() != n && !d.SetNRows(n, true))
        return false;
    std::vector<double>& v = d.AsVector();
    // Every entry is rewritten even when the order is unchanged, because the work matrix still
    // holds the scalar of an earlier call.
    std::fill(v.begin(), v.end(), value);
    return true;
}

// out = (2 / phi) prod - (sigma^2 / phi) (rInv prod + prod rInv): the pair product of a
// derivative with the one by phi.
bool PairWithPhi(double variance, double phi, const IAkSymMatrix& rInv, const IAkSymMatrix& prod, IAkSymMatrix& out) {
    // The work product first, so that out may be one of the inputs.
    if (!SetScalarDiag(gWorkDiag, rInv.GetNRows(), variance / phi) || !gWorkDiag.ComputeMGN(rInv, prod, gWorkSym))
        return false;
    // From R = sigma^2 I + phi Rdot_phi follows R^-1 Rdot_phi = (I - sigma^2 R^-1) / phi; applying
    // this on both sides of prod gives the two terms. It divides by phi, so callers must first
    // rule out a phi near zero.
    return ScaledCopy(prod, 2.0 / phi, out) && out.ComputeAXpY(-1.0, gWorkSym);
}

} // namespace

GLMMCovBuildARMA11::~GLMMCovBuildARMA11() = default;

GLMMConst_800::CovarType GLMMCovBuildARMA11::GetCovType() const { return GLMMConst_800::COVAR_ARMA11; }

// Order 1 has only sigma^2, order 2 adds phi at lag 1, and rho needs a lag of 2, so order 3 and
// above have all three. An order below 1 gives -1, which is not a count.
int GLMMCovBuildARMA11::GetNParams(int dim) const {
    if (dim < 1)
        return -1;
    return std::min(dim, 3);
}

bool GLMMCovBuildARMA11::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset, VarianceThenCorrelationsBound);
}

// Definiteness is read from a Cholesky factorization of the built block, not from eigenvalues in
// closed form. Thetas from which no block can be built give 2, the same code as an indefinite
// block.
int GLMMCovBuildARMA11::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    AkSymMatrix block;
    if (!GetMatrix(dim, thetas, offset, block))
        return 2;
    return CholeskyPdCode(block);
}

bool GLMMCovBuildARMA11::IsDiagonal() const { return false; }

// Writes start at lag 0 and start phi rho^(L - 1) beyond it, by repeated multiplication. With
// start 4, phi 0.5, rho 0.5 and order 4 the lags hold 4, 2, 1 and 0.5. Each lag is written, so old
// contents of out do not survive. zeroDiagonal serves derivatives by phi, which lag 0 does not
// contain.
bool GLMMCovBuildARMA11::FillMatrix(double start, double phi, int dim, const std::vector<double>& thetas, int offset,
                                    AkSymMatrix& out, bool zeroDiagonal) const {
    if (out.GetNRows() != dim && !out.SetNRows(dim, true))
        return false;
    // Below order 3 the run has no rho, and reading that position would pick up a value outside
    // the block's own thetas. The 0 never reaches an element, since lag 1 is written before the
    // first multiplication.
    const double rho = dim >= 3 ? Theta(thetas, offset, kRhoParam) : 0.0;
    SetLag(out, dim, 0, zeroDiagonal ? 0.0 : start);
    double value = start * phi;
    for (int lag = 1; lag < dim; ++lag) {
        SetLag(out, dim, lag, value);
        value *= rho;
    }
    return true;
}

// Derivative by rho of what FillMatrix writes: (L - 1) start phi rho^(L - 2) from lag 2 on. Lags 0
// and 1 are free of rho and are not written in the loop, so the matrix has to be zeroed first.
// With start 4, phi 0.5 and rho 0.5, lags 2, 3 and 4 hold 2, 2 and 1.5.
bool GLMMCovBuildARMA11::FillDerivMatrix(double start, double phi, int dim, const std::vector<double>& thetas,
                                         int offset, AkSymMatrix& out) const {
    if (!MakeZero(out, dim))
        return false;
    const double rho = dim >= 3 ? Theta(thetas, offset, kRhoParam) : 0.0;
    // Starting the power at 1 avoids dividing by rho, so lag 2 still gets start phi when rho is 0.
    double power = 1.0;  // rho^(lag - 2)
    for (int lag = 2; lag < dim; ++lag) {
        SetLag(out, dim, lag, (lag - 1) * start * phi * power);
        power *= rho;
    }
    return true;
}

bool GLMMCovBuildARMA11::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    const double phi = dim >= 2 ? Theta(thetas, offset, kPhiParam) : 0.0;
    return FillMatrix(Theta(thetas, offset, kVarianceParam), phi, dim, thetas, offset, out, false);
}

// The one theta of an order-1 block is the variance itself, hence kVariance; a builder whose theta
// is a standard deviation passes kStdDev.
bool GLMMCovBuildARMA11::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                   int start) const {
    return OrderOneMatrix(OrderOneTheta::kVariance, dim, thetas, offset, diag, start);
}

bool GLMMCovBuildARMA11::IsSecondDerivZero(int dim, int k, int l) const {
    if (k != l || dim < 1)
        return false;
    // Linear in sigma^2 and in phi; in rho only when lag 2 is the largest lag.
    if (k == kVarianceParam || k == kPhiParam)
        return true;
    // At order 3 the largest element power is sigma^2 phi rho, linear in rho. Order 4 adds sigma^2
    // phi rho^2, whose second derivative 2 sigma^2 phi need not vanish.
    return k == kRhoParam && dim == 3;
}

bool GLMMCovBuildARMA11::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                       AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamFits(p, thetas, offset, k))
        return false;
    const double variance = Theta(thetas, offset, kVarianceParam);
    const double phi = dim >= 2 ? Theta(thetas, offset, kPhiParam) : 0.0;
    switch (k) {
    // The block is proportional to sigma^2, so its derivative is the same block with a start of 1.
    case kVarianceParam: return FillMatrix(1.0, phi, dim, thetas, offset, out, false);
    // Off the diagonal the block is proportional to phi, so phi becomes 1; the diagonal sigma^2
    // does not depend on phi and must be 0 here.
    case kPhiParam: return FillMatrix(variance, 1.0, dim, thetas, offset, out, true);
    default: return FillDerivMatrix(variance, phi, dim, thetas, offset, out);
    }
}

bool GLMMCovBuildARMA11::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                       std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildARMA11::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                        AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l))
        return false;
    // Mixed derivatives do not depend on the order of the parameters, so one ordering covers both
    // and the tests below need only k >= l.
    if (k < l)
        std::swap(k, l);
    const double variance = Theta(thetas, offset, kVarianceParam);
    const double phi = dim >= 2 ? Theta(thetas, offset, kPhiParam) : 0.0;
    if (k == kPhiParam && l == kVarianceParam)  // rho^(L - 1) at lag L >= 1
        return FillMatrix(1.0, 1.0, dim, thetas, offset, out, true);
    if (k == kRhoParam && l == kVarianceParam)  // (L - 1) phi rho^(L - 2)
        return FillDerivMatrix(1.0, phi, dim, thetas, offset, out);
    if (k == kRhoParam && l == kPhiParam)  // (L - 1) sigma^2 rho^(L - 2)
        return FillDerivMatrix(variance, 1.0, dim, thetas, offset, out);
    // What remains is one parameter taken twice. For sigma^2 and phi the zero matrix is already
    // the answer.
    if (!MakeZero(out, dim))
        return false;
    if (k == kRhoParam) {  // rho twice: (L - 1)(L - 2) sigma^2 phi rho^(L - 3) at lag L >= 3
        const double rho = Theta(thetas, offset, kRhoParam);
        double power = 1.0;
        // Lag 3 gets 2 sigma^2 phi and lag 4 gets 6 sigma^2 phi rho. At order 3 the loop does not
        // run and the matrix stays zero, in agreement with IsSecondDerivZero.
        for (int lag = 3; lag < dim; ++lag) {
            SetLag(out, dim, lag, (lag - 1) * (lag - 2) * variance * phi * power);
            power *= rho;
        }
    }
    return true;
}

bool GLMMCovBuildARMA11::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                        std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, l, diag, start);
}

int GLMMCovBuildARMA11::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    // Taken before the loop, because each append lengthens the list while all descriptors of this
    // block need the same starting position.
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        // The output documents list rho before phi.
        ThetaLabel label{0, GLMMXMLTags_800::XML_VAL_ARMA11DIAGONAL, -1, false};
        if (k == kPhiParam) {
            // Phi moves behind rho only when there is a rho: it has number 1 at order 2 and number
            // 2 from order 3 on.
            label.outputIndex = dim >= 3 ? 2 : 1;
            label.pattern = GLMMXMLTags_800::XML_VAL_ARMA11PHI;
        } else if (k == kRhoParam) {
            label.outputIndex = 1;
            label.pattern = GLMMXMLTags_800::XML_VAL_ARMA11RH0;
        }
        AppendDescriptor(list, GLMMConst_800::COVAR_ARMA11, k == kVarianceParam ? kVarianceKind : kCorrelationKind,
                         label, n, k, p, dim);
    }
    return p;
}

int GLMMCovBuildARMA11::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    return AppendInitThetas(GetNParams(dim), variance, thetas, IsFirstTheta);
}

// The segment must hold distinct positions in ascending order, as the last minus the first is
// taken as the largest lag. Positions {0, 2} contain rho although there are only two of them,
// while {0, 1} contain just sigma^2 and phi.
bool GLMMCovBuildARMA11::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    if (segment.empty())
        return false;
    switch (k) {
    case kVarianceParam: return true;
    case kPhiParam: return segment.size() >= 2;
    // rho enters only at lag 2 and beyond.
    case kRhoParam: return segment.back() - segment.front() >= 2;
    default: return false;
    }
}

bool GLMMCovBuildARMA11::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>& thetas, int offset,
                                             int k, const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                             IAkSymMatrix& out) const {
    // Phi is required only for k beyond sigma^2, as an order-1 block has none. The value of rho is
    // not read even for k = rho, because rDot already carries it.
    if (k < 0 || k > kRhoParam || !RunFits(k == kVarianceParam ? 1 : 2, thetas, offset) ||
        rDot.GetNRows() != rInv.GetNRows())
        return false;
    const int n = rInv.GetNRows();
    const double variance = Theta(thetas, offset, kVarianceParam);
    // A variance below the threshold, negative ones included, yields a zero product before any
    // division by it.
    if (variance < kRInvShortcutThreshold)
        return MakeZero(out, n);
    // Rdot is R / sigma^2 here, so the triple product collapses to R^-1 / sigma^2.
    if (k == kVarianceParam)
        return ScaledCopy(rInv, 1.0 / variance, out);
    const double phi = Theta(thetas, offset, kPhiParam);
    if (k == kPhiParam) {
        // Tested before the general formula, which divides by phi. With no correlation left, both
        // factors R^-1 reduce to 1 / sigma^2, giving Rdot / sigma^4.
        if (std::fabs(phi) < kRInvShortcutThreshold)  // R^-1 is I / sigma^2
            return ScaledCopy(rDot, 1.0 / (variance * variance), out);
        // (R^-1 - sigma^2 R^-1 R^-1) / phi
        if (!SetScalarDiag(gWorkDiag, n, variance) || !rInv.ComputeGSG(gWorkDiag, gWorkSym))
            return false;
        if (!ScaledCopy(rInv, 1.0, out) || !out.ComputeAXpY(-1.0, gWorkSym))
            return false;
        out.MultiplyByNumber(1.0 / phi);
        return true;
    }
    if (std::fabs(phi) < kRInvShortcutThreshold)  // the derivative by rho carries phi
        return MakeZero(out, n);
    return rInv.ComputeGSG(rDot, out);
}

bool GLMMCovBuildARMA11::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>& thetas,
                                                       int offset, int k, int l, const IAkSymMatrix& rInv,
                                                       const std::vector<IAkSymMatrix*>& rDots,
                                                       const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                       IAkSymMatrix& out) const {
    if (k < 0 || l < 0 || k > kRhoParam || l > kRhoParam)
        return false;
    // After the swap prodK belongs to the later parameter, and k equal to sigma^2 implies that l
    // is sigma^2 too.
    if (k < l)
        std::swap(k, l);
    if (!RunFits(k == kVarianceParam ? 1 : 2, thetas, offset))
        return false;
    const int n = rInv.GetNRows();
    const IAkSymMatrix* prodK = ListEntry(rInvRdotRinvs, k);
    // Only recorded here, not enforced: the branches for sigma^2 twice and for a small phi work
    // without this product, so a missing entry fails only where it is read.
    const bool prodOk = prodK != nullptr && prodK->GetNRows() == n;
    const double variance = Theta(thetas, offset, kVarianceParam);
    if (variance < kRInvShortcutThreshold)
        return MakeZero(out, n);
    if (k == kVarianceParam)
        return ScaledCopy(rInv, 2.0 / (variance * variance), out);
    // R^-1 Rdot is I / sigma^2 for sigma^2, so each of the two orderings contributes prodK /
    // sigma^2.
    if (l == kVarianceParam)
        return prodOk && ScaledCopy(*prodK, 2.0 / variance, out);
    const double phi = Theta(thetas, offset, kPhiParam);
    const bool smallPhi = std::fabs(phi) < kRInvShortcutThreshold;
    if (k == kPhiParam) {
        if (!smallPhi)
            return prodOk && PairWithPhi(variance, phi, rInv, *prodK, out);
        // R^-1 = I / sigma^2: 2 Rdot_phi Rdot_phi / sigma^6.
        const IAkSymMatrix* rDot = ListEntry(rDots, kPhiParam);
        if (rDot == nullptr || rDot->GetNRows() != n ||
            !SetScalarDiag(gWorkDiag, n, 1.0 / (variance * variance * variance)))
            return false;
        // The same matrix on both sides makes the two symmetric terms equal, which supplies the
        // factor 2; the diagonal holds only 1 / sigma^6.
        return gWorkDiag.ComputeMGN(*rDot, *rDot, out);
    }
    if (smallPhi)  // the derivative by rho carries phi
        return MakeZero(out, n);
    if (l == kPhiParam)
        return prodOk && PairWithPhi(variance, phi, rInv, *prodK, out);
    // Rho twice has no linear shortcut, so this case takes the general pair product.
    return PairProduct(kRhoParam, kRhoParam, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildARMA11::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>& thetas,
                                                  int offset, int k, int l, const IAkSymMatrix& rInv,
                                                  const IAkSymMatrix& rDDot,
                                                  const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                  IAkSymMatrix& out) const {
    if (k < 0 || l < 0 || k > kRhoParam || l > kRhoParam)
        return false;
    if (k < l)
        std::swap(k, l);
    if (!RunFits(k == kVarianceParam ? 1 : 2, thetas, offset) || rDDot.GetNRows() != rInv.GetNRows())
        return false;
    const int n = rInv.GetNRows();
    const double variance = Theta(thetas, offset, kVarianceParam);
    // sigma^2 twice: the block is linear in sigma^2 (and phi is not needed, an order-1 block has
    // none).
    if (variance < kRInvShortcutThreshold || k == kVarianceParam)
        return MakeZero(out, n);
    const double phi = Theta(thetas, offset, kPhiParam);
    // This must precede the use of prodK. For (rho, phi) the second derivative is sigma^2 at lag 2
    // even when phi is 0, but ComputeRinvRdotRinv returns zero for rho there, so the result has to
    // come from rDDot.
    if (std::fabs(phi) < kRInvShortcutThreshold)  // R^-1 is I / sigma^2
        return ScaledCopy(rDDot, 1.0 / (variance * variance), out);
    if (k == kPhiParam && l == kPhiParam)
        return MakeZero(out, n);
    if (k == kRhoParam && l == kRhoParam)
        return rInv.ComputeGSG(rDDot, out);
    // (phi, sigma^2), (rho, sigma^2) and (rho, phi): the second derivative is a first one over
    // a parameter, Rdot_phi / sigma^2, Rdot_rho / sigma^2 and Rdot_rho / phi.
    const IAkSymMatrix* prodK = ListEntry(rInvRdotRinvs, k);
    if (prodK == nullptr || prodK->GetNRows() != n)
        return false;
    // Since k >= l, the divisor is the parameter l that the second derivative removes from the
    // first: sigma^2 for the first two pairs, phi for (rho, phi).
    return ScaledCopy(*prodK, 1.0 / (l == kVarianceParam ? variance : phi), out);
}

// Not even the derivative by sigma^2 is diagonal, as it has phi at lag 1.
bool GLMMCovBuildARMA11::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildARMA11::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildARMA11"); }

} // namespace GLMMCovar_800
