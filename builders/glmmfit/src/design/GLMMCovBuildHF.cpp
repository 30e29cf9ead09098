/*
 * Builds a covariance block with one variance per row and a shared parameter λ, where an
 * off-diagonal element is the mean of its two variances minus λ. λ sits at position 1 of the run,
 * between the first variance and the others, and the shared-second helpers translate between
 * positions and rows. Since the elements are linear in the parameters, first derivatives are
 * constants and second ones vanish. Definiteness has no such simple rule, so the block is built
 * and then factored. The inverse products use derivative matrices passed in by the caller.
 */
#include "glmmfit/design/GLMMCovBuildHF.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

#include <cstddef>
#include <limits>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

namespace {

// Position of λ in the run.
constexpr int kLambdaParam = 1;

// λ is free (no bound) and carries 0 as its lower value.
constexpr ThetaKind kLambdaKind{GLMMConst_800::PARAM_GENERAL, 3, 0.0, std::numeric_limits<double>::max()};

// Goes through the helper because λ interrupts the variances, so offset + row would be wrong from
// row 1 on. It does no range check; GetMatrix tests the run first.
double Variance(const std::vector<double>& thetas, int offset, int row) {
    return thetas[static_cast<std::size_t>(offset + SharedSecondRowParam(row))];
}

} // namespace

GLMMCovBuildHF::~GLMMCovBuildHF() = default;

GLMMConst_800::CovarType GLMMCovBuildHF::GetCovType() const { return GLMMConst_800::COVAR_HF; }

int GLMMCovBuildHF::GetNParams(int dim) const { return SharedSecondNParams(dim); }

// λ is free; only the variances are bounded.
bool GLMMCovBuildHF::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset,
                           [](int k) { return (k == kLambdaParam ? kLambdaKind : kVarianceKind).boundType; });
}

// No closed form: the block is factored like an unstructured one.
int GLMMCovBuildHF::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    AkSymMatrix block;
    // A run that does not fit cannot be built and is answered with 2; otherwise the code comes
    // from the factorization of this local copy.
    if (!GetMatrix(dim, thetas, offset, block))
        return 2;
    return CholeskyPdCode(block);
}

bool GLMMCovBuildHF::IsDiagonal() const { return false; }

bool GLMMCovBuildHF::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    // The storage is kept when the order already matches. Old contents do no harm, since the loop
    // writes each element of the lower triangle.
    if (out.GetNRows() != dim && !out.SetNRows(dim, false))
        return false;
    // A block of one row has no off-diagonal element, so λ has no effect there and position 1 of
    // the run is not read.
    const double lambda = dim == 1 ? 0.0 : thetas[static_cast<std::size_t>(offset + kLambdaParam)];
    // The elements are written in packed order, row by row up to the diagonal: (0,0), (1,0),
    // (1,1), (2,0) and so on. The loops must keep this order because dst only moves forward.
    // Variances 4 and 2 with λ = 1 give 4, then 0.5 * 6 - 1 = 2, then 2.
    double* dst = out.AsVector().data();
    for (int i = 0; i < dim; ++i) {
        const double vi = Variance(thetas, offset, i);
        for (int j = 0; j < i; ++j)
            *dst++ = 0.5 * (vi + Variance(thetas, offset, j)) - lambda;
        *dst++ = vi;
    }
    return true;
}

// The vector form is left to the order-one helper, told that the single theta is a variance.
bool GLMMCovBuildHF::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                               int start) const {
    return OrderOneMatrix(OrderOneTheta::kVariance, dim, thetas, offset, diag, start);
}

// Every element is linear in the parameters.
bool GLMMCovBuildHF::IsSecondDerivZero(int, int, int) const { return true; }

bool GLMMCovBuildHF::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    // out has to be zero before the elements are set, because neither branch below writes the
    // whole matrix.
    if (!ParamFits(p, thetas, offset, k) || !MakeZero(out, dim))
        return false;
    if (k == kLambdaParam) {
        // λ is subtracted from each off-diagonal element and from no diagonal one. With one row
        // the loop does not run and the derivative stays zero.
        for (int i = 1; i < dim; ++i)
            for (int j = 0; j < i; ++j)
                out.SetElem(i, j, -1.0);
        return true;
    }
    // Safe to use as a row index only because λ has been dealt with above; GetParamDescriptors
    // relies on a negative row for it.
    const int row = SharedSecondParamRow(k);
    // A variance enters its own diagonal element fully and the other elements of its row by half.
    // For row 1 of 3 this writes 0.5, 1, 0.5, and the symmetric storage covers the column as well.
    for (int j = 0; j < dim; ++j)
        out.SetElem(row, j, j == row ? 1.0 : 0.5);
    return true;
}

bool GLMMCovBuildHF::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildHF::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    // The thetas and both indices are still checked although the result is always zero, so a wrong
    // index is reported as false.
    if (!ParamsFit(p, thetas, offset, k, l))
        return false;
    return MakeZero(out, dim);
}

bool GLMMCovBuildHF::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(OrderOneTheta::kVariance, dim, thetas, offset, k, l, diag, start);
}

// The variances are numbered 0 .. n - 1 in the output (labelled from 1) and λ follows them as n.
int GLMMCovBuildHF::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        const int row = SharedSecondParamRow(k);
        // The sign of the row tells the two kinds apart. With dim = 3 the variances get output
        // numbers 0 to 2 and λ, though second in the run, gets 3.
        const bool variance = row >= 0;
        AppendDescriptor(list, GLMMConst_800::COVAR_HF, variance ? kVarianceKind : kLambdaKind,
                         variance ? ThetaLabel{row, GLMMXMLTags_800::XML_VAL_VAR, row + 1, true}
                                  : ThetaLabel{dim, GLMMXMLTags_800::XML_VAL_HFLAMBDA, -1, false},
                         n, k, p, dim);
    }
    return p;
}

int GLMMCovBuildHF::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    return AppendInitThetas(GetNParams(dim), variance, thetas, [](int k) { return k != kLambdaParam; });
}

bool GLMMCovBuildHF::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    return SharedSecondThetaInSegment(segment, k);
}

// The derivative matrices of this structure have off-diagonal elements, so the full product is
// formed. It rests on rDot alone, which must belong to parameter k and to the rows of rInv;
// segment and thetas are not consulted.
bool GLMMCovBuildHF::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                         const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                         IAkSymMatrix& out) const {
    return k >= 0 && Sandwich(rInv, rDot, out);
}

bool GLMMCovBuildHF::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                   int l, const IAkSymMatrix& rInv,
                                                   const std::vector<IAkSymMatrix*>& rDots,
                                                   const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                   IAkSymMatrix& out) const {
    return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
}

// The product is formed from whatever rDDot holds, without using that second derivatives vanish
// here; a caller can ask IsSecondDerivZero and spare the work.
bool GLMMCovBuildHF::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int k, int l,
                                              const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                              const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return k >= 0 && l >= 0 && Sandwich(rInv, rDDot, out);
}

bool GLMMCovBuildHF::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildHF::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildHF"); }

} // namespace GLMMCovar_800
