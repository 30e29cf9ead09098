/*
 * Builds the homogeneous Toeplitz block and its derivatives from a run of thetas that starts with
 * σ² and goes on with the correlation of each kept lag. The band limits the run length through
 * GetNParams, and the other functions take their p from there, so values, derivatives, descriptors
 * and starting values agree on the layout. FillMatrix serves the derivative by σ² as well, and
 * FillDerivMatrix serves the remaining nonzero derivatives.
 */
#include "GLMMCovBuildToeplitzCommon.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/settings/GLMMXMLTags.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace GLMMCovar_800 {
namespace ToeplitzCommon {

using ReVero_820::AkSymMatrix;
using namespace CovBuildCommon;

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

} // namespace

int GetNParams(int dim, int band) { return dim < 1 ? -1 : std::min(dim, band); }

bool IsValidMatrix(int dim, int band, const std::vector<double>& thetas, int offset) {
    return RunWithinBounds(GetNParams(dim, band), thetas, offset, VarianceThenCorrelationsBound);
}

bool FillMatrix(double start, int dim, int band, const std::vector<double>& thetas, int offset, AkSymMatrix& out) {
    const int p = GetNParams(dim, band);
    if (!RunFits(p, thetas, offset) || !MakeZero(out, dim))
        return false;
    // rho[0] is the σ² slot. The lag loop starts at 1 and the scale comes from start, so that slot
    // is not read here.
    const double* rho = thetas.data() + offset;
    double* dst = out.AsVector().data();
    for (int i = 0; i < dim; ++i) {
        // Row i starts after the i(i + 1)/2 elements of the rows above it: row 3 starts at 6. The
        // product is formed in 64 bits.
        double* row = dst + static_cast<std::int64_t>(i) * (i + 1) / 2;
        row[i] = start;
        // Lags from 1 to the band's last lag that the row reaches; the rest stay 0.
        const int last = std::min(i, p - 1);
        for (int lag = 1; lag <= last; ++lag)
            row[i - lag] = rho[lag] * start;
    }
    return true;
}

bool FillDerivMatrix(double value, int dim, AkSymMatrix& out, int lag) {
    if (dim < 1 || lag < 0 || !MakeZero(out, dim))
        return false;
    for (int i = 0; i + lag < dim; ++i)
        out.SetElem(lag + i, i, value);
    return true;
}

bool GetFirstDeriv(int dim, int band, const std::vector<double>& thetas, int offset, int k, AkSymMatrix& out) {
    const int p = GetNParams(dim, band);
    if (!ParamFits(p, thetas, offset, k))
        return false;
    // By σ²: the correlation matrix; by ρ_k: σ² at lag k.
    if (k == 0)
        return FillMatrix(1.0, dim, band, thetas, offset, out);
    // An entry at lag k is σ²·ρ_k, so its derivative by ρ_k is σ², the first theta of the run.
    return FillDerivMatrix(thetas[At(offset)], dim, out, k);
}

bool GetSecondDeriv(int dim, int band, const std::vector<double>& thetas, int offset, int k, int l,
                    AkSymMatrix& out) {
    const int p = GetNParams(dim, band);
    if (!ParamsFit(p, thetas, offset, k, l))
        return false;
    // The block is linear in σ² and in each ρ_L: only σ² with a correlation leaves a term.
    if ((k == 0) == (l == 0))
        return MakeZero(out, dim);
    // σ² has index 0, so the larger index is the lag of the correlation: k = 0, l = 2 puts 1 at
    // lag 2.
    return FillDerivMatrix(1.0, dim, out, std::max(k, l));
}

int GetParamDescriptors(int dim, int band, GLMMConst_800::CovarType type, std::vector<GLMMThetaDescriptor>& list) {
    const int p = GetNParams(dim, band);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        if (k == 0)
            AppendDescriptor(list, type, kVarianceKind, {0, GLMMXMLTags_800::XML_VAL_TPDIAG, -1, false}, n, k, p, dim);
        else
            AppendDescriptor(list, type, kCorrelationKind, {k, GLMMXMLTags_800::XML_VAL_TPRHO, k, false}, n, k, p, dim);
    }
    return p;
}

int GetInitThetas(int dim, int band, double variance, std::vector<double>& thetas) {
    return AppendInitThetas(GetNParams(dim, band), variance, thetas, IsFirstTheta);
}

bool HasLagInSegment(const std::vector<int>& segment, int lag) {
    if (lag < 0)
        return false;
    for (int row : segment) {
        // Rows ascend, so later ones overshoot too. With {0, 2, 5}, lag 3 finds 2 and 5, while lag
        // 4 stops at 2 + 4 > 5.
        if (static_cast<std::int64_t>(row) + lag > segment.back())
            break;
        if (FindInSegment(segment, row + lag) >= 0)
            return true;
    }
    return false;
}

} // namespace ToeplitzCommon
} // namespace GLMMCovar_800
