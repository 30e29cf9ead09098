#include "GLMMCovBuildCommon.h"

#include "glmmfit/design/IGLMMCovarBuilder.h"

#include <algorithm>
#include <cmath>

namespace GLMMCovar_800 {
namespace CovBuildCommon {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;

namespace {

bool OrderOneFits(int dim, const std::vector<double>& thetas, int offset, const std::vector<double>& diag, int start) {
    return dim == 1 && RunFits(1, thetas, offset) && SpanFits(diag, start, 1);
}

} // namespace

int FindInSegment(const std::vector<int>& segment, int row) {
    const auto it = std::lower_bound(segment.begin(), segment.end(), row);
    if (it == segment.end() || *it != row)
        return -1;
    return static_cast<int>(it - segment.begin());
}

int SharedSecondNParams(int dim) {
    if (dim < 1 || dim == std::numeric_limits<int>::max())
        return -1;
    return dim == 1 ? 1 : dim + 1;
}

bool SharedSecondThetaInSegment(const std::vector<int>& segment, int k) {
    if (k < 0 || segment.empty())
        return false;
    if (k == 1)
        return segment.size() >= 2;
    return FindInSegment(segment, SharedSecondParamRow(k)) >= 0;
}

bool OrderOneMatrix(OrderOneTheta kind, int dim, const std::vector<double>& thetas, int offset,
                    std::vector<double>& diag, int start) {
    if (!OrderOneFits(dim, thetas, offset, diag, start))
        return false;
    const double t = thetas[static_cast<std::size_t>(offset)];
    diag[static_cast<std::size_t>(start)] = kind == OrderOneTheta::kVariance ? t : t * t;
    return true;
}

bool OrderOneFirstDeriv(OrderOneTheta kind, int dim, const std::vector<double>& thetas, int offset, int k,
                        std::vector<double>& diag, int start) {
    if (k != 0 || !OrderOneFits(dim, thetas, offset, diag, start))
        return false;
    diag[static_cast<std::size_t>(start)] =
        kind == OrderOneTheta::kVariance ? 1.0 : 2.0 * thetas[static_cast<std::size_t>(offset)];
    return true;
}

bool OrderOneSecondDeriv(OrderOneTheta kind, int dim, const std::vector<double>& thetas, int offset, int k, int l,
                         std::vector<double>& diag, int start) {
    if (k != 0 || l != 0 || !OrderOneFits(dim, thetas, offset, diag, start))
        return false;
    diag[static_cast<std::size_t>(start)] = kind == OrderOneTheta::kVariance ? 0.0 : 2.0;
    return true;
}

void AppendDescriptor(std::vector<GLMMThetaDescriptor>& list, GLMMConst_800::CovarType type, const ThetaKind& kind,
                      const ThetaLabel& label, int blockStart, int k, int p, int dim) {
    GLMMThetaDescriptor d;
    d.covType = type;
    d.paramType = kind.paramType;
    d.boundType = kind.boundType;
    d.minValue = kind.minValue;
    d.maxValue = kind.maxValue;
    d.thetaIndex = blockStart + k;
    d.outputIndex = label.outputIndex;
    d.pattern = label.pattern;
    d.patternIndex = label.patternIndex;
    d.isRowVariance = label.isRowVariance;
    d.blockStartIndex = blockStart;
    d.nParamsInBlock = p;
    d.blockSize = dim;
    list.push_back(d);
}

int CholeskyPdCode(AkSymMatrix& block) {
    // A NaN or infinite element would pass through the factorization as a zeroed pivot and
    // look singular; such a block is not computable.
    for (double v : block.AsVectorConst()) {
        if (!std::isfinite(v))
            return 2;
    }
    double minDiag = 0.0;
    if (block.LTChol(kCovarPdTolerance, minDiag, false) < 0)
        return 2;
    if (!std::isfinite(minDiag) || minDiag < -kCovarPdTolerance)
        return 2;
    if (std::fabs(minDiag) < kCovarPdTolerance)
        return 1;
    return 0;
}

bool Sandwich(const IAkSymMatrix& rInv, const IAkSymMatrix& middle, IAkSymMatrix& out) {
    if (middle.GetNRows() != rInv.GetNRows())
        return false;
    return rInv.ComputeGSG(middle, out);
}

bool PairProduct(int k, int l, const IAkSymMatrix& rInv, const std::vector<IAkSymMatrix*>& rDots,
                 const std::vector<IAkSymMatrix*>& rInvRdotRinvs, IAkSymMatrix& out) {
    const IAkSymMatrix* rDot = ListEntry(rDots, k);
    const IAkSymMatrix* prod = ListEntry(rInvRdotRinvs, l);
    if (rDot == nullptr || prod == nullptr)
        return false;
    return rDot->ComputeMGN(rInv, *prod, out);
}

bool ScaledCopy(const IAkSymMatrix& src, double factor, IAkSymMatrix& out) {
    if (&src == &out) {
        out.MultiplyByNumber(factor);
        return true;
    }
    if (!MakeZero(out, src.GetNRows()))
        return false;
    return out.ComputeAXpY(factor, src);
}

bool VarianceScaledRinvRdotRinv(int k, double variance, const IAkSymMatrix& rInv, const IAkSymMatrix& rDot,
                                IAkSymMatrix& out) {
    if (variance < kRInvShortcutThreshold)
        return MakeZero(out, rInv.GetNRows());
    if (k == 0)
        return ScaledCopy(rInv, 1.0 / variance, out);
    return rInv.ComputeGSG(rDot, out);
}

} // namespace CovBuildCommon
} // namespace GLMMCovar_800
