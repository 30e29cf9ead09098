/*
 * Covariance builder for an unstructured block written as standard deviations and correlations:
 * element (i, j) is σ_i·σ_j·ρ_ij. The run goes row by row, each row giving its σ first and then
 * its correlations with the earlier rows, so it is as long as the packed triangle but ordered
 * differently. LocateTheta translates a run position into a σ or a ρ, and RunReader fetches values
 * by row. The matrix is not linear in σ, so second derivatives have to be worked out case by case.
 */
#include "glmmfit/design/GLMMCovBuildUNR.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/design/GLMMCovBuildUN.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

#include <cstdint>
#include <limits>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

namespace {

// Position in the run of σ_r, the first theta of row r (the packed position of (r, 0)).
int RowStart(int r) { return PackedPos(r, 0); }

// Theta k of the run: σ_r (answers true, c = r) or the correlation ρ_rc, c < r (answers false).
bool LocateTheta(int k, int& r, int& c) {
    int pos = 0;
    GLMMCovBuildUN::GetThetaRowColIndex(k, r, pos);
    if (pos == 0) {
        c = r;
        return true;
    }
    c = pos - 1;
    return false;
}

// Reads the standard deviations and correlations of one block's run.
class RunReader {
public:
    RunReader(const std::vector<double>& thetas, int offset) : fpRun(thetas.data() + offset) {}
    double Sigma(int r) const { return fpRun[RowStart(r)]; }
    // ρ of rows i and j, i != j, in either order.
    double Rho(int i, int j) const { return i > j ? fpRun[RowStart(i) + 1 + j] : fpRun[RowStart(j) + 1 + i]; }

private:
    const double* fpRun;
};

} // namespace

GLMMCovBuildUNR::~GLMMCovBuildUNR() = default;

GLMMConst_800::CovarType GLMMCovBuildUNR::GetCovType() const { return GLMMConst_800::COVAR_UNR; }

int GLMMCovBuildUNR::GetNParams(int dim) const { return PackedNParams(dim); }

// Each theta is held to the bound of its own kind. Correlations within their bounds do not by
// themselves make the block positive definite, which is why CheckMatrixPdType factors it.
bool GLMMCovBuildUNR::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset, [](int k) {
        int r = 0, c = 0;
        return (LocateTheta(k, r, c) ? kVarianceKind : kCorrelationKind).boundType;
    });
}

int GLMMCovBuildUNR::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    AkSymMatrix block;
    if (!GetMatrix(dim, thetas, offset, block))
        return 2;
    // No closed form: the block is factored as an unstructured one is.
    return CholeskyPdCode(block);
}

bool GLMMCovBuildUNR::IsDiagonal() const { return false; }

bool GLMMCovBuildUNR::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    // Every element is written below: a matrix of the block's order is reused as it is.
    if (out.GetNRows() != dim && !out.SetNRows(dim, false))
        return false;
    // Run {2, 3, 0.5} means σ_0 = 2, σ_1 = 3 and ρ_10 = 0.5. The matrix has 4 and 9 on the
    // diagonal and 3 · 2 · 0.5 = 3 beside it.
    const RunReader run(thetas, offset);
    double* dst = out.AsVector().data();
    for (int i = 0; i < dim; ++i) {
        const double si = run.Sigma(i);
        double* row = dst + RowStart(i);
        for (int j = 0; j < i; ++j)
            row[j] = si * run.Sigma(j) * run.Rho(i, j);
        row[i] = si * si;
    }
    return true;
}

// For a block of order 1, whose single theta is a standard deviation, hence kStdDev where the
// unstructured builder passes kVariance.
bool GLMMCovBuildUNR::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                int start) const {
    return OrderOneMatrix(OrderOneTheta::kStdDev, dim, thetas, offset, diag, start);
}

bool GLMMCovBuildUNR::IsSecondDerivZero(int dim, int k, int l) const {
    const int p = GetNParams(dim);
    // Order 1 has the single element σ², whose second derivative is 2, so the answer is false.
    // Indexes outside the run also answer false.
    if (dim < 2 || k < 0 || k >= p || l < 0 || l >= p)
        return false;
    int rk = 0, ck = 0, rl = 0, cl = 0;
    const bool kSigma = LocateTheta(k, rk, ck);
    const bool lSigma = LocateTheta(l, rl, cl);
    if (kSigma == lSigma)
        return !kSigma;  // two correlations: zero; two standard deviations: never
    // σ_i with ρ_rc: nonzero only at (r, c), and only when i is one of its rows.
    const int i = kSigma ? rk : rl;
    const int r = kSigma ? rl : rk;
    const int c = kSigma ? cl : ck;
    // In a block of order 3, σ_0 with ρ_21 gives true, while σ_2 or σ_1 with ρ_21 gives false.
    return i != r && i != c;
}

bool GLMMCovBuildUNR::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamFits(p, thetas, offset, k) || !MakeZero(out, dim))
        return false;
    const RunReader run(thetas, offset);
    int r = 0, c = 0;
    if (LocateTheta(k, r, c)) {
        // σ_r enters the elements of row and column r. With run {2, 3, 0.5}, the derivative by σ_1
        // has 2 · 3 = 6 at (1, 1) and 2 · 0.5 = 1 at (1, 0).
        out.SetElem(r, r, 2.0 * run.Sigma(r));
        for (int j = 0; j < dim; ++j) {
            // The diagonal is already set, and Rho does not accept equal rows.
            if (j != r)
                out.SetElem(r, j, run.Sigma(j) * run.Rho(r, j));
        }
    } else {
        // ρ_rc occurs in one element, so the rest stays at the zero left by MakeZero.
        out.SetElem(r, c, run.Sigma(r) * run.Sigma(c));
    }
    return true;
}

bool GLMMCovBuildUNR::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(OrderOneTheta::kStdDev, dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildUNR::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l) || !MakeZero(out, dim))
        return false;
    const RunReader run(thetas, offset);
    int rk = 0, ck = 0, rl = 0, cl = 0;
    const bool kSigma = LocateTheta(k, rk, ck);
    const bool lSigma = LocateTheta(l, rl, cl);
    if (kSigma && lSigma) {
        // The same σ twice leaves 2 from σ²; two different ones meet in a single element and leave
        // its correlation.
        if (rk == rl)
            out.SetElem(rk, rk, 2.0);
        else
            out.SetElem(rk, rl, run.Rho(rk, rl));
    } else if (kSigma != lSigma) {
        const int i = kSigma ? rk : rl;
        const int r = kSigma ? rl : rk;
        const int c = kSigma ? cl : ck;
        // Differentiating σ_r·σ_c·ρ_rc by ρ and one of the two σ leaves the other σ. A σ of some
        // third row leaves the zero matrix.
        if (i == r)
            out.SetElem(r, c, run.Sigma(c));
        else if (i == c)
            out.SetElem(r, c, run.Sigma(r));
    }
    // Two correlations: the zero matrix.
    return true;
}

bool GLMMCovBuildUNR::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(OrderOneTheta::kStdDev, dim, thetas, offset, k, l, diag, start);
}

int GLMMCovBuildUNR::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    // Standard deviations are numbered first in the output, the correlations after them.
    int correlations = 0;
    // For dim 3 the run order σ_0, σ_1, ρ_10, σ_2, ρ_20, ρ_21 receives output positions 0, 1, 3,
    // 2, 4, 5.
    for (int k = 0; k < p; ++k) {
        int r = 0, c = 0;
        if (LocateTheta(k, r, c)) {
            AppendDescriptor(list, GLMMConst_800::COVAR_UNR, kVarianceKind,
                             {r, GLMMXMLTags_800::XML_VAL_VAR, r + 1, true}, n, k, p, dim);
        } else {
            AppendDescriptor(list, GLMMConst_800::COVAR_UNR, kCorrelationKind,
                             {dim + correlations, GLMMXMLTags_800::XML_VAL_CORR, correlations + 1, false}, n, k, p,
                             dim);
            ++correlations;
        }
    }
    return p;
}

int GLMMCovBuildUNR::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    // The variance itself starts every standard deviation, not its square root.
    return AppendInitThetas(GetNParams(dim), variance, thetas, [](int k) {
        // For dim 3 the run positions 0, 1 and 3 take the variance and 2, 4 and 5 start at 0.
        int r = 0, c = 0;
        return LocateTheta(k, r, c);
    });
}

bool GLMMCovBuildUNR::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    if (k < 0 || segment.empty())
        return false;
    int r = 0, c = 0;
    LocateTheta(k, r, c);
    // For σ_r, c is r itself.
    return FindInSegment(segment, r) >= 0 && FindInSegment(segment, c) >= 0;
}

bool GLMMCovBuildUNR::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                          const IAkSymMatrix& rInv, const IAkSymMatrix& rDot, IAkSymMatrix& out) const {
    return k >= 0 && Sandwich(rInv, rDot, out);
}

bool GLMMCovBuildUNR::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                    int l, const IAkSymMatrix& rInv,
                                                    const std::vector<IAkSymMatrix*>& rDots,
                                                    const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                    IAkSymMatrix& out) const {
    return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
}

// Unlike in the unstructured builder the second derivative can be nonzero, so rDDot is really
// multiplied.
bool GLMMCovBuildUNR::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int, int,
                                               const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                               const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return Sandwich(rInv, rDDot, out);
}

bool GLMMCovBuildUNR::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildUNR::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildUNR"); }

} // namespace GLMMCovar_800
