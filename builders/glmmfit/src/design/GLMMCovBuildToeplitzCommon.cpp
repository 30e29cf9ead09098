#include "GLMMCovBuildToeplitzCommon.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/design/GLMMCovBuildUN.h"
#include "glmmfit/settings/GLMMXMLTags.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace GLMMCovar_800 {
namespace ToeplitzCommon {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace CovBuildCommon;

namespace {

// The unstructured builder's Cholesky test and general R-inverse products serve the Toeplitz
// blocks unchanged; it holds no state, so one object serves every call.
const GLMMCovBuildUN gGeneralForm;
const std::vector<int> gNoSegment;
const std::vector<double> gNoThetas;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

} // namespace

int GetNParams(int dim, int band) { return dim < 1 ? -1 : std::min(dim, band); }

bool IsValidMatrix(int dim, int band, const std::vector<double>& thetas, int offset) {
    const int p = GetNParams(dim, band);
    if (!RunFits(p, thetas, offset) || !(thetas[At(offset)] >= 0.0))
        return false;
    for (int lag = 1; lag < p; ++lag) {
        const double rho = thetas[At(offset + lag)];
        if (!(rho >= -1.0 && rho <= 1.0))
            return false;
    }
    return true;
}

bool FillMatrix(double start, int dim, int band, const std::vector<double>& thetas, int offset, AkSymMatrix& out) {
    const int p = GetNParams(dim, band);
    if (!RunFits(p, thetas, offset) || !MakeZero(out, dim))
        return false;
    const double* rho = thetas.data() + offset;
    double* dst = out.AsVector().data();
    for (int i = 0; i < dim; ++i) {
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
    if (!RunFits(p, thetas, offset) || k < 0 || k >= p)
        return false;
    // By σ²: the correlation matrix; by ρ_k: σ² at lag k.
    if (k == 0)
        return FillMatrix(1.0, dim, band, thetas, offset, out);
    return FillDerivMatrix(thetas[At(offset)], dim, out, k);
}

bool GetSecondDeriv(int dim, int band, const std::vector<double>& thetas, int offset, int k, int l,
                    AkSymMatrix& out) {
    const int p = GetNParams(dim, band);
    if (!RunFits(p, thetas, offset) || k < 0 || k >= p || l < 0 || l >= p)
        return false;
    // The block is linear in σ² and in each ρ_L: only σ² with a correlation leaves a term.
    if ((k == 0) == (l == 0))
        return MakeZero(out, dim);
    return FillDerivMatrix(1.0, dim, out, std::max(k, l));
}

int GetParamDescriptors(int dim, int band, GLMMConst_800::CovarType type, std::vector<GLMMThetaDescriptor>& list) {
    const int p = GetNParams(dim, band);
    if (p < 0)
        return -1;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < p; ++k) {
        GLMMThetaDescriptor d;
        d.covType = type;
        if (k == 0) {
            d.paramType = GLMMConst_800::PARAM_VARIANCE;
            d.boundType = 0;
            d.minValue = 0.0;
            d.maxValue = std::numeric_limits<double>::max();
            d.pattern = GLMMXMLTags_800::XML_VAL_TPDIAG;
            d.patternIndex = -1;
        } else {
            d.paramType = GLMMConst_800::PARAM_CORRELATION;
            d.boundType = 1;
            d.minValue = -1.0;
            d.maxValue = 1.0;
            d.pattern = GLMMXMLTags_800::XML_VAL_TPRHO;
            d.patternIndex = k;
        }
        d.thetaIndex = n + k;
        d.outputIndex = k;
        d.isRowVariance = false;
        d.blockStartIndex = n;
        d.nParamsInBlock = p;
        d.blockSize = dim;
        list.push_back(d);
    }
    return p;
}

int GetInitThetas(int dim, int band, double variance, std::vector<double>& thetas) {
    const int p = GetNParams(dim, band);
    if (p < 0 || !(variance >= 0.0))
        return -1;
    thetas.push_back(variance);
    thetas.insert(thetas.end(), At(p - 1), 0.0);
    return p;
}

bool HasLagInSegment(const std::vector<int>& segment, int lag) {
    if (lag < 0)
        return false;
    for (int row : segment) {
        if (static_cast<std::int64_t>(row) + lag > segment.back())
            break;
        if (FindInSegment(segment, row + lag) >= 0)
            return true;
    }
    return false;
}

int CholeskyPdType(const AkSymMatrix& block) {
    return gGeneralForm.CheckMatrixPdType(block.GetNRows(), block.AsVectorConst(), 0);
}

bool SandwichByRinv(int k, int l, const IAkSymMatrix& rInv, const IAkSymMatrix& middle, IAkSymMatrix& out) {
    if (k < 0 || l < 0 || middle.GetNRows() != rInv.GetNRows())
        return false;
    return gGeneralForm.ComputeRinvRdotRinv(gNoSegment, gNoThetas, 0, k, rInv, middle, out);
}

bool RinvRdot1RinvRdot2Rinv(int k, int l, const IAkSymMatrix& rInv, const std::vector<IAkSymMatrix*>& rDots,
                            const std::vector<IAkSymMatrix*>& rInvRdotRinvs, IAkSymMatrix& out) {
    return gGeneralForm.ComputeRinvRdot1RinvRdot2Rinv(gNoSegment, gNoThetas, 0, k, l, rInv, rDots, rInvRdotRinvs,
                                                      out);
}

} // namespace ToeplitzCommon
} // namespace GLMMCovar_800
