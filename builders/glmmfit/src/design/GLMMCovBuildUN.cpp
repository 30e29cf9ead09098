#include "glmmfit/design/GLMMCovBuildUN.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace GLMMCovar_800 {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

namespace {

// Largest order whose packed triangle still counts in an int.
constexpr int kMaxDim = 65535;

int PackedPos(int r, int c) { return static_cast<int>(static_cast<std::int64_t>(r) * (r + 1) / 2 + c); }

} // namespace

GLMMCovBuildUN::~GLMMCovBuildUN() = default;

GLMMConst_800::CovarType GLMMCovBuildUN::GetCovType() const { return GLMMConst_800::COVAR_UN; }

int GLMMCovBuildUN::GetNParams(int dim) const {
    if (dim <= 0 || dim > kMaxDim)
        return -1;
    return PackedPos(dim, 0);
}

void GLMMCovBuildUN::GetThetaRowColIndex(const int& k, int& r, int& c) {
    r = static_cast<int>(std::sqrt(2.0 * k + 0.25) - 0.5);
    // Rounding of the square root can leave r one off for large k: settle it exactly.
    while (r > 0 && PackedPos(r, 0) > k)
        --r;
    while (PackedPos(r + 1, 0) <= k)
        ++r;
    c = k - PackedPos(r, 0);
}

bool GLMMCovBuildUN::IsValidMatrix(int dim, const std::vector<double>& thetas, int offset) const {
    const int p = GetNParams(dim);
    if (!RunFits(p, thetas, offset))
        return false;
    for (int r = 0; r < dim; ++r) {
        if (thetas[static_cast<std::size_t>(offset + PackedPos(r, r))] < 0.0)
            return false;
    }
    return true;
}

int GLMMCovBuildUN::CheckMatrixPdType(int dim, const std::vector<double>& thetas, int offset) const {
    AkSymMatrix block;
    if (!GetMatrix(dim, thetas, offset, block))
        return 2;
    // A NaN or infinite element would pass through the factorization as a zeroed pivot and
    // look singular; such a block is not computable.
    for (double v : block.AsVectorConst()) {
        if (!std::isfinite(v))
            return 2;
    }
    // The factorization zeroes a pivot that is not above the tolerance times its row's
    // diagonal, so an indefinite block ends with a zero pivot and answers 1 like a singular one.
    double minDiag = 0.0;
    if (block.LTChol(kCovarPdTolerance, minDiag, false) < 0)
        return 2;
    if (!std::isfinite(minDiag) || minDiag < -kCovarPdTolerance)
        return 2;
    if (std::fabs(minDiag) < kCovarPdTolerance)
        return 1;
    return 0;
}

bool GLMMCovBuildUN::IsDiagonal() const { return false; }

bool GLMMCovBuildUN::GetMatrix(int dim, const std::vector<double>& thetas, int offset, AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!RunFits(p, thetas, offset))
        return false;
    if (out.GetNRows() != dim && !out.SetNRows(dim, false))
        return false;
    const double* src = thetas.data() + offset;
    std::vector<double>& dst = out.AsVector();
    for (int k = 0; k < p; ++k)
        dst[static_cast<std::size_t>(k)] = src[k];
    return true;
}

bool GLMMCovBuildUN::GetMatrix(int dim, const std::vector<double>& thetas, int offset, std::vector<double>& diag,
                               int start) const {
    if (dim != 1 || !RunFits(1, thetas, offset) || !SpanFits(diag, start, 1))
        return false;
    diag[static_cast<std::size_t>(start)] = thetas[static_cast<std::size_t>(offset)];
    return true;
}

bool GLMMCovBuildUN::IsSecondDerivZero(int, int, int) const { return true; }

bool GLMMCovBuildUN::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!RunFits(p, thetas, offset) || k < 0 || k >= p)
        return false;
    int r = 0, c = 0;
    GetThetaRowColIndex(k, r, c);
    if (!MakeZero(out, dim))
        return false;
    out.SetElem(r, c, 1.0);
    return true;
}

bool GLMMCovBuildUN::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int k,
                                   std::vector<double>& diag, int start) const {
    if (dim != 1 || k != 0 || !RunFits(1, thetas, offset) || !SpanFits(diag, start, 1))
        return false;
    diag[static_cast<std::size_t>(start)] = 1.0;
    return true;
}

bool GLMMCovBuildUN::GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int r, int c,
                                   AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (p < 0 || offset < 0 || c < 0 || r < c || r >= dim)
        return false;
    const int k = PackedPos(r, c);
    if (k >= p || static_cast<std::int64_t>(offset) + k >= static_cast<std::int64_t>(thetas.size()))
        return false;
    if (!MakeZero(out, dim))
        return false;
    out.SetElem(r, c, 1.0);
    return true;
}

bool GLMMCovBuildUN::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    AkSymMatrix& out) const {
    const int p = GetNParams(dim);
    if (!RunFits(p, thetas, offset) || k < 0 || k >= p || l < 0 || l >= p)
        return false;
    return MakeZero(out, dim);
}

bool GLMMCovBuildUN::GetSecondDeriv(int dim, const std::vector<double>& thetas, int offset, int k, int l,
                                    std::vector<double>& diag, int start) const {
    if (dim != 1 || k != 0 || l != 0 || !RunFits(1, thetas, offset) || !SpanFits(diag, start, 1))
        return false;
    diag[static_cast<std::size_t>(start)] = 0.0;
    return true;
}

int GLMMCovBuildUN::GetParamDescriptors(int dim, std::vector<GLMMThetaDescriptor>& list) const {
    const int p = GetNParams(dim);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        int r = 0, c = 0;
        GetThetaRowColIndex(k, r, c);
        const bool variance = r == c;
        GLMMThetaDescriptor d;
        d.covType = GLMMConst_800::COVAR_UN;
        d.paramType = variance ? GLMMConst_800::PARAM_VARIANCE : GLMMConst_800::PARAM_GENERAL;
        d.boundType = variance ? 0 : 3;
        d.minValue = variance ? 0.0 : std::numeric_limits<double>::lowest();
        d.maxValue = std::numeric_limits<double>::max();
        d.thetaIndex = n + k;
        d.outputIndex = k;
        d.pattern = GLMMXMLTags_800::XML_VAL_PATTERNUN;
        d.patternIndex = k + 1;
        d.isRowVariance = false;
        d.blockStartIndex = n;
        d.nParamsInBlock = p;
        d.blockSize = dim;
        list.push_back(d);
    }
    return p;
}

int GLMMCovBuildUN::GetInitThetas(int dim, double variance, std::vector<double>& thetas) const {
    const int p = GetNParams(dim);
    // A NaN variance is refused like a negative one.
    if (p < 0 || !(variance >= 0.0))
        return -1;
    for (int r = 0; r < dim; ++r) {
        for (int c = 0; c < r; ++c)
            thetas.push_back(0.0);
        thetas.push_back(variance);
    }
    return p;
}

bool GLMMCovBuildUN::IsThetaInSegmentMat(const std::vector<int>& segment, int k) const {
    if (k < 0 || segment.empty())
        return false;
    int r = 0, c = 0;
    GetThetaRowColIndex(k, r, c);
    if (segment.back() < r)
        return false;
    return FindInSegment(segment, r) >= 0 && FindInSegment(segment, c) >= 0;
}

bool GLMMCovBuildUN::ComputeRinvRdotRinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                         const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                         IAkSymMatrix& out) const {
    if (k < 0)
        return false;
    return rInv.ComputeGSG(rDot, out);
}

bool GLMMCovBuildUN::ComputeRinvRdot1RinvRdot2Rinv(const std::vector<int>&, const std::vector<double>&, int, int k,
                                                   int l, const IAkSymMatrix& rInv,
                                                   const std::vector<IAkSymMatrix*>& rDots,
                                                   const std::vector<IAkSymMatrix*>& rInvRdotRinvs,
                                                   IAkSymMatrix& out) const {
    if (k < 0 || l < 0 || static_cast<std::size_t>(k) >= rDots.size() ||
        static_cast<std::size_t>(l) >= rInvRdotRinvs.size() || rDots[static_cast<std::size_t>(k)] == nullptr ||
        rInvRdotRinvs[static_cast<std::size_t>(l)] == nullptr)
        return false;
    return rDots[static_cast<std::size_t>(k)]->ComputeMGN(rInv, *rInvRdotRinvs[static_cast<std::size_t>(l)], out);
}

bool GLMMCovBuildUN::ComputeRinvR2ndDerivRinv(const std::vector<int>&, const std::vector<double>&, int, int, int,
                                              const IAkSymMatrix& rInv, const IAkSymMatrix&,
                                              const std::vector<IAkSymMatrix*>&, IAkSymMatrix& out) const {
    return MakeZero(out, rInv.GetNRows());
}

bool GLMMCovBuildUN::IsFirstDerivDiagonal(int) const { return false; }

void GLMMCovBuildUN::Display() const { AkDisplay_820::DisplayText(2L, "GLMMCovar::GLMMCovBuildUN"); }

} // namespace GLMMCovar_800
