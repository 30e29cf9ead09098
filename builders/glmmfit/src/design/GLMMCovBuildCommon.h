#ifndef GLMMFIT_SRC_GLMMCOVBUILDCOMMON_H
#define GLMMFIT_SRC_GLMMCOVBUILDCOMMON_H

// Steps shared by the covariance builders: run, index and bound checks, the parameter layouts
// several structures have in common, initial thetas, the order-1 vector forms, descriptor
// filling, lag filling, the Cholesky positive-definiteness code, and the general and
// variance-scaled forms of the R-inverse products.

#include "glmmfit/design/GLMMThetaDescriptor.h"
#include "glmmfit/design/IGLMMCovarBuilder.h"
#include "glmmfit/settings/GLMMConst.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace GLMMCovar_800 {
namespace CovBuildCommon {

// Theta k of the run starting at offset (the caller has checked that the run fits).
inline double Theta(const std::vector<double>& thetas, int offset, int k) {
    return thetas[static_cast<std::size_t>(offset + k)];
}

// The count of the structures with a variance and one shared parameter: 1 for a block of one
// row, 2 from two rows on; -1 below one row.
inline int VarianceAndSharedNParams(int dim) { return dim < 1 ? -1 : (dim == 1 ? 1 : 2); }

// The run of p thetas from offset lies inside the theta vector (p = -1 never fits).
inline bool RunFits(int p, const std::vector<double>& thetas, int offset) {
    return p >= 0 && offset >= 0 &&
           static_cast<std::int64_t>(offset) + p <= static_cast<std::int64_t>(thetas.size());
}

// The run of p thetas fits and k names one of them.
inline bool ParamFits(int p, const std::vector<double>& thetas, int offset, int k) {
    return RunFits(p, thetas, offset) && k >= 0 && k < p;
}

// The run of p thetas fits and both k and l name one of them.
inline bool ParamsFit(int p, const std::vector<double>& thetas, int offset, int k, int l) {
    return ParamFits(p, thetas, offset, k) && l >= 0 && l < p;
}

// Position of element (r, c), c <= r, in a packed lower triangle; for c = 0 the number of
// elements of the rows above r.
inline int PackedPos(int r, int c) { return static_cast<int>(static_cast<std::int64_t>(r) * (r + 1) / 2 + c); }

// Largest order of the structures with a theta per element of the triangle (UN, UNR): their
// dim(dim + 1)/2 thetas must still count in an int.
inline constexpr int kMaxPackedDim = 65535;

// dim(dim + 1)/2, the theta count of UN and UNR; -1 when dim is not acceptable.
inline int PackedNParams(int dim) { return dim <= 0 || dim > kMaxPackedDim ? -1 : PackedPos(dim, 0); }

// Largest order of the structures with two thetas per row (AD1, TPH, FAH1; FA1 keeps the same
// bound): their 2 dim thetas must still count in an int.
inline constexpr int kMaxTwoPerRowDim = std::numeric_limits<int>::max() / 2;

// count entries from start lie inside the output vector.
inline bool SpanFits(const std::vector<double>& diag, int start, int count) {
    return start >= 0 && count >= 0 &&
           static_cast<std::int64_t>(start) + count <= static_cast<std::int64_t>(diag.size());
}

// out becomes the n x n zero matrix: cleared when it already has n rows (no allocation),
// resized otherwise.
inline bool MakeZero(ReVero_820::IAkSymMatrix& out, int n) {
    if (out.GetNRows() == n) {
        out.Clear();
        return true;
    }
    return out.SetNRows(n, true);
}

// Every entry (i, i - lag) of the order-dim packed matrix becomes value.
inline void SetLag(ReVero_820::AkSymMatrix& out, int dim, int lag, double value) {
    double* p = out.AsVector().data();
    for (int i = lag; i < dim; ++i)
        p[static_cast<std::size_t>(i) * static_cast<std::size_t>(i + 1) / 2 + static_cast<std::size_t>(i - lag)] =
            value;
}

// A correlation within kCovarPdTolerance of -1 or 1: a block of a chain of such correlations
// (AR1, ARH1, AD1) is singular there.
inline bool IsCorrelationAtBound(double rho) {
    return std::fabs(rho - 1.0) < kCovarPdTolerance || std::fabs(rho + 1.0) < kCovarPdTolerance;
}

// Position of row in the ascending segment; -1 when absent.
int FindInSegment(const std::vector<int>& segment, int row);

// Below this variance (AR1, ARMA11, CSR, TP) or absolute value of phi (ARMA11) the R-inverse
// products do not use the identities that divide by the parameter: the products are then the
// zero matrix or formed as if R^-1 were I / sigma^2.
inline constexpr double kRInvShortcutThreshold = 1e-7;

// The layout of the structures with one parameter per row and one shared parameter (ARH1, CSH,
// HF): row 0's parameter at position 0, the shared one at position 1, row i >= 1's at i + 1.
// Parameter count: one per row plus the shared parameter once the block has two rows; -1 when
// dim is not acceptable.
int SharedSecondNParams(int dim);
// Position in the run of row i's own parameter.
inline int SharedSecondRowParam(int i) { return i == 0 ? 0 : i + 1; }
// The row that parameter k belongs to; -1 for the shared parameter (k = 1) and for k < 0.
inline int SharedSecondParamRow(int k) { return k < 0 || k == 1 ? -1 : (k == 0 ? 0 : k - 1); }
// Whether parameter k enters the segment's submatrix: the shared parameter when the segment has
// two rows or more, a row's own parameter when its row is in the segment.
bool SharedSecondThetaInSegment(const std::vector<int>& segment, int k);

// What the first theta of a structure stands for in a block of one row, which its vector forms
// serve: the variance itself (block t, first derivative 1, second derivative 0) or a standard
// deviation (block t², first derivative 2t, second derivative 2).
enum class OrderOneTheta { kVariance, kStdDev };

// The vector forms of a block of one row: diag[start] becomes the block, its derivative by theta
// 0 or its second derivative by theta 0 twice. False, diag untouched, for dim != 1, another
// parameter, a run without its first theta or a start outside diag.
bool OrderOneMatrix(OrderOneTheta kind, int dim, const std::vector<double>& thetas, int offset,
                    std::vector<double>& diag, int start);
bool OrderOneFirstDeriv(OrderOneTheta kind, int dim, const std::vector<double>& thetas, int offset, int k,
                        std::vector<double>& diag, int start);
bool OrderOneSecondDeriv(OrderOneTheta kind, int dim, const std::vector<double>& thetas, int offset, int k, int l,
                         std::vector<double>& diag, int start);

// Appends the initial run of p thetas: the variance value itself where isVariance(k) holds (a
// variance, a standard deviation, a diagonal offset: the starting block is the variance times I),
// 0 elsewhere. Answers p; -1, appending nothing, when p < 0 or the variance is negative or NaN.
template <class IsVariance>
int AppendInitThetas(int p, double variance, std::vector<double>& thetas, IsVariance isVariance) {
    if (p < 0 || !(variance >= 0.0))
        return -1;
    for (int k = 0; k < p; ++k)
        thetas.push_back(isVariance(k) ? variance : 0.0);
    return p;
}

// The isVariance of AppendInitThetas for the structures whose first theta alone is a variance.
inline bool IsFirstTheta(int k) { return k == 0; }

// Type and bounds of one theta in its descriptor.
struct ThetaKind {
    GLMMConst_800::CovarParamType paramType;
    int boundType;
    double minValue;
    double maxValue;
};

// A variance or standard deviation: at least 0.
inline constexpr ThetaKind kVarianceKind{GLMMConst_800::PARAM_VARIANCE, 0, 0.0, std::numeric_limits<double>::max()};
// A correlation: within -1 .. 1.
inline constexpr ThetaKind kCorrelationKind{GLMMConst_800::PARAM_CORRELATION, 1, -1.0, 1.0};
// A free parameter (covariance, loading).
inline constexpr ThetaKind kFreeKind{GLMMConst_800::PARAM_GENERAL, 3, std::numeric_limits<double>::lowest(),
                                     std::numeric_limits<double>::max()};

// True when the run of p thetas fits and every theta k keeps the bound of its descriptor,
// boundTypeOf(k): 0 at least 0, 1 within -1 .. 1, 2 its sum with the theta before it at least 0
// (compared as theta >= -previous), 3 none. A NaN fails every bound but none.
template <class BoundTypeOf>
bool RunWithinBounds(int p, const std::vector<double>& thetas, int offset, BoundTypeOf boundTypeOf) {
    if (!RunFits(p, thetas, offset))
        return false;
    const double* run = thetas.data() + offset;
    for (int k = 0; k < p; ++k) {
        const double v = run[k];
        switch (boundTypeOf(k)) {
        case 0:
            if (!(v >= 0.0))
                return false;
            break;
        case 1:
            if (!(v >= -1.0 && v <= 1.0))
                return false;
            break;
        case 2:
            if (k == 0 || !(v >= -run[k - 1]))
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

// The bound of theta k of a run whose theta 0 is a variance and every other theta a correlation
// (AR1, ARMA11, CSR, TP, TPt).
inline int VarianceThenCorrelationsBound(int k) { return (k == 0 ? kVarianceKind : kCorrelationKind).boundType; }

// Where one theta goes in the output documents.
struct ThetaLabel {
    int outputIndex;
    std::string pattern;
    int patternIndex;
    bool isRowVariance;
};

// Appends the descriptor of theta k of a block of order dim with p thetas whose first descriptor
// stands at blockStart of the list.
void AppendDescriptor(std::vector<GLMMThetaDescriptor>& list, GLMMConst_800::CovarType type, const ThetaKind& kind,
                      const ThetaLabel& label, int blockStart, int k, int p, int dim);

// 0 positive definite, 1 singular, 2 not computable, from the pivot-tolerant Cholesky
// factorization of the block (factored in place): a non-finite element, a refused
// factorization or a smallest factor diagonal below -kCovarPdTolerance or not finite gives 2,
// one within the tolerance of 0 gives 1. A pivot that is not above the tolerance times its
// row's diagonal is zeroed, so an indefinite block answers 1 like a singular one.
int CholeskyPdCode(ReVero_820::AkSymMatrix& block);

// The matrix at position k of a list of the R-inverse products or derivatives; null when the
// list has no matrix there.
inline const ReVero_820::IAkSymMatrix* ListEntry(const std::vector<ReVero_820::IAkSymMatrix*>& list, int k) {
    if (k < 0 || static_cast<std::size_t>(k) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(k)];
}

// out = rInv * middle * rInv, the general form of R⁻¹ Ṙ R⁻¹ and R⁻¹ R̈ R⁻¹; false when the
// orders differ or the product is refused.
bool Sandwich(const ReVero_820::IAkSymMatrix& rInv, const ReVero_820::IAkSymMatrix& middle,
              ReVero_820::IAkSymMatrix& out);

// The general form of R⁻¹ Ṙ_k R⁻¹ Ṙ_l R⁻¹ + R⁻¹ Ṙ_l R⁻¹ Ṙ_k R⁻¹: out = rInv Ṙ_k P_l + P_l Ṙ_k
// rInv with Ṙ_k = rDots[k] and P_l = rInvRdotRinvs[l]; false when a list has no matrix at its
// index (negative indices included) or the product is refused.
bool PairProduct(int k, int l, const ReVero_820::IAkSymMatrix& rInv,
                 const std::vector<ReVero_820::IAkSymMatrix*>& rDots,
                 const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs, ReVero_820::IAkSymMatrix& out);

// out = factor * src, out first made the zero matrix of src's order (src may be out itself);
// false when out cannot take src's kind. The shortcut products of the structures whose
// derivatives are multiples of R or of another derivative.
bool ScaledCopy(const ReVero_820::IAkSymMatrix& src, double factor, ReVero_820::IAkSymMatrix& out);

// R⁻¹ Ṙ_k R⁻¹ of a block σ² C with σ² its theta 0 and C free of σ² (AR1, TP): the zero matrix
// of rInv's order below kRInvShortcutThreshold, R⁻¹ / σ² for k = 0 (Ṙ_σ² = R / σ²), the
// general sandwich with rDot otherwise. The caller checks k and the orders.
bool VarianceScaledRinvRdotRinv(int k, double variance, const ReVero_820::IAkSymMatrix& rInv,
                                const ReVero_820::IAkSymMatrix& rDot, ReVero_820::IAkSymMatrix& out);

} // namespace CovBuildCommon
} // namespace GLMMCovar_800

#endif
