#include "glmmfit/design/GLMMCovBuildAD1.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

namespace {

// Reads the alternating standard deviations and neighbour correlations of one block's run.
// Every product of correlations is multiplied up from its factors, never obtained by dividing
// a longer product, so a zero correlation leaves the products without it finite and exact.
class RunReader {
public:
    RunReader(const std::vector<double>& thetas, int offset) : fpRun(thetas.data() + offset) {}
    double Sigma(int i) const { return fpRun[2 * i]; }
    // Correlation of rows m and m + 1.
    double Rho(int m) const { return fpRun[2 * m + 1]; }
    // ρ_from ρ_from+1 ... ρ_to-1 (1 when to <= from).
    double Product(int from, int to) const {
        double prod = 1.0;
        for (int m = from; m < to; ++m)
            prod *= Rho(m);
        return prod;
    }

private:
    const double* fpRun;
};

bool IsSigma(int k) { return k % 2 == 0; }

} // namespace

GLMMCovBuildAD1::~GLMMCovBuildAD1() = default;

GLMMConst_800::CovarType GLMMCovBuildAD1::GetCovType() const { return GLMMConst_800::COVAR_AD1; }

int GLMMCovBuildAD1::GetNParams(int dim) const {
    if (dim < 1 || dim > kMaxTwoPerRowDim)
        return -1;
    return 2 * dim - 1;
}

bool GLMMCovBuildAD1::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    return RunWithinBounds(GetNParams(dim), thetas, offset,
                           [](int k) { return (IsSigma(k) ? kVarianceKind : kCorrelationKind).boundType; });
}

// The block is D C D with D the diagonal of standard deviations and C the correlation matrix
// of the ante-dependence chain, whose determinant is the product of the 1 - ρ_i²: it is
// positive definite exactly when no standard deviation is 0 and no correlation is ±1.
int GLMMCovBuildAD1::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    if (!IsValidMatrix(dim, thetas, offset))
        return 2;
    const RunReader run(thetas, offset);
    for (int i = 0; i < dim; ++i) {
        if (std::fabs(run.Sigma(i)) < kCovarPdTolerance)
            return 1;
    }
    for (int m = 0; m + 1 < dim; ++m) {
        if (IsCorrelationAtBound(run.Rho(m)))
            return 1;
    }
    return 0;
}

bool GLMMCovBuildAD1::IsDiagonal() const { return false; }

bool GLMMCovBuildAD1::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    if (!RunFits(GetNParams(dim), thetas, offset))
        return false;
    // Every element is written below: a matrix of the block's order is reused as it is.
    if (out.GetNRows() != dim && !out.SetNRows(dim, false))
        return false;
    const RunReader run(thetas, offset);
    for (int j = 0; j < dim; ++j) {
        const double sj = run.Sigma(j);
        out.SetElem(j, j, sj * sj);
        double prod = 1.0;
        for (int i = j + 1; i < dim; ++i) {
            prod *= run.Rho(i - 1);
            out.SetElem(i, j, run.Sigma(i) * sj * prod);
        }
    }
    return true;
}

bool GLMMCovBuildAD1::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                                int start) const {
    return OrderOneMatrix(OrderOneTheta::kStdDev, dim, thetas, offset, diag, start);
}

// Only a correlation with itself enters the block linearly; every other pair leaves a nonzero
// entry for some thetas.
bool GLMMCovBuildAD1::IsSecondDerivZero(int dim, int k, int l) const {
    const int p = GetNParams(dim);
    if (p < 0 || k < 0 || k >= p || l < 0 || l >= p)
        return false;
    return dim >= 2 && k == l && !IsSigma(k);
}

bool GLMMCovBuildAD1::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamFits(p, thetas, offset, k) || !MakeZero(out, dim))
        return false;
    const RunReader run(thetas, offset);
    if (IsSigma(k)) {
        // Row and column a: the other row's standard deviation times the correlation product.
        const int a = k / 2;
        out.SetElem(a, a, 2.0 * run.Sigma(a));
        double prod = 1.0;
        for (int j = a - 1; j >= 0; --j) {
            prod *= run.Rho(j);
            out.SetElem(a, j, run.Sigma(j) * prod);
        }
        prod = 1.0;
        for (int i = a + 1; i < dim; ++i) {
            prod *= run.Rho(i - 1);
            out.SetElem(i, a, run.Sigma(i) * prod);
        }
        return true;
    }
    // ρ_g enters every element (i, j) with j <= g < i; the product without it is the part
    // from row j up to g times the part from g + 1 up to i.
    const int g = k / 2;
    double left = 1.0;
    for (int j = g; j >= 0; --j) {
        if (j < g)
            left *= run.Rho(j);
        double right = 1.0;
        for (int i = g + 1; i < dim; ++i) {
            if (i > g + 1)
                right *= run.Rho(i - 1);
            out.SetElem(i, j, run.Sigma(i) * run.Sigma(j) * left * right);
        }
    }
    return true;
}

bool GLMMCovBuildAD1::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                    std::vector<double>& diag, int start) const {
    return OrderOneFirstDeriv(OrderOneTheta::kStdDev, dim, thetas, offset, k, diag, start);
}

bool GLMMCovBuildAD1::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!ParamsFit(p, thetas, offset, k, l) || !MakeZero(out, dim))
        return false;
    const RunReader run(thetas, offset);
    const bool kSigma = IsSigma(k), lSigma = IsSigma(l);
    if (kSigma && lSigma) {
        const int a = std::max(k, l) / 2, h = std::min(k, l) / 2;
        out.SetElem(a, h, a == h ? 2.0 : run.Product(h, a));
        return true;
    }
    if (!kSigma && !lSigma) {
        if (k == l)
            return true;  // a correlation enters linearly
        // Elements (i, j) with j <= lo and hi < i hold both correlations.
        const int lo = std::min(k, l) / 2, hi = std::max(k, l) / 2;
        const double middle = run.Product(lo + 1, hi);
        double left = 1.0;
        for (int j = lo; j >= 0; --j) {
            if (j < lo)
                left *= run.Rho(j);
            double right = 1.0;
            for (int i = hi + 1; i < dim; ++i) {
                if (i > hi + 1)
                    right *= run.Rho(i - 1);
                out.SetElem(i, j, run.Sigma(i) * run.Sigma(j) * left * middle * right);
            }
        }
        return true;
    }
    // σ_h with ρ_o: the elements of row or column h that hold ρ_o, without σ_h and ρ_o.
    const int h = (kSigma ? k : l) / 2;
    const int o = (kSigma ? l : k) / 2;
    if (h > o) {
        // Row h: columns j <= o.
        const double right = run.Product(o + 1, h);
        double left = 1.0;
        for (int j = o; j >= 0; --j) {
            if (j < o)
                left *= run.Rho(j);
            out.SetElem(h, j, run.Sigma(j) * left * right);
        }
    } else {
        // Column h: rows i > o.
        const double left = run.Product(h, o);
        double right = 1.0;
        for (int i = o + 1; i < dim; ++i) {
            if (i > o + 1)
                right *= run.Rho(i - 1);
            out.SetElem(i, h, run.Sigma(i) * left * right);
        }
    }
    return true;
}

bool GLMMCovBuildAD1::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                     std::vector<double>& diag, int start) const {
    return OrderOneSecondDeriv(OrderOneTheta::kStdDev, dim, thetas, offset, k, l, diag, start);
}

int GLMMCovBuildAD1::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    // The output numbers the standard deviations first and the correlations after them.
    for (int k = 0; k < p; ++k) {
        const int m = k / 2;
        if (IsSigma(k))
            AppendDescriptor(list, GLMMConst_800::COVAR_AD1, kVarianceKind,
                             {m, GLMMXMLTags_800::XML_VAL_VAR, m + 1, true}, n, k, p, dim);
        else
            AppendDescriptor(list, GLMMConst_800::COVAR_AD1, kCorrelationKind,
                             {dim + m, GLMMXMLTags_800::XML_VAL_AD1RHO, dim + m + 1, false}, n, k, p, dim);
    }
    return p;
}

int GLMMCovBuildAD1::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    // The variance itself starts every standard deviation, not its square root.
    return AppendInitThetas(GetNParams(dim), variance, thetas, IsSigma);
}

// A correlation ρ_m is counted in whenever the segment reaches beyond row m, even when all its
// rows lie beyond m and the derivative on the segment is zero; the product computed then is
// zero.
bool GLMMCovBuildAD1::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    if (k < 0 || segment.empty())
        return false;
    if (IsSigma(k))
        return FindInSegment(segment, k / 2) >= 0;
    return segment.back() > k / 2;
}

bool GLMMCovBuildAD1::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                          const IAkSymMatrix& rInv, const IAkSymMatrix& rDot, IAkSymMatrix& out) const {
    return k >= 0 && Sandwich(rInv, rDot, out);
}

bool GLMMCovBuildAD1::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                    int l, const IAkSymMatrix& rInv,
                                                    const std::vector<IAkSymMatrix*>& rDots,
                                                    const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                    IAkSymMatrix& out) const {
    return PairProduct(k, l, rInv, rDots, rInvRdotRinvs, out);
}

bool GLMMCovBuildAD1::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int, int,
                                               const IAkSymMatrix& rInv, const IAkSymMatrix& rDDot,
                                               const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return Sandwich(rInv, rDDot, out);
}

bool GLMMCovBuildAD1::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildAD1::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildAD1"); }

} // namespace GLMMCovar_800
