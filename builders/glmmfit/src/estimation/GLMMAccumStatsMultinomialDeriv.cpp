// The residual blocks of nominal and ordinal records in the derivative passes. Each kept record
// is one R block of J = C - 1 rows whose residual covariance is the last theta phi times a fixed
// matrix M (M = (s A)^-1 nominal, M = T A T' / s ordinal, s the regression weight), so that
// Rdot* = dR*/dphi = M = R* / phi, Rddot* = 0 and W_phi = R*^-1 M R*^-1. A record with frequency
// weight f stands for f copies of its whole block: every trace and weight matrix of the block
// counts f times. The block goes through the same dense work areas as a repeated subject of a
// general target (GLMMAccumStatsDerivR.cpp).

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "GLMMAccumStatsDense.h"

#include <vector>

namespace AkGLMM_800 {

using ReVero_820::AkSymMatrix;
using densek::Z;

namespace {

// The dense row-major copy of an n x n symmetric matrix.
void DenseCopy(const AkSymMatrix& m, int n, std::vector<double>& out) {
    double* d = densek::Zeroed(out, Z(n) * Z(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) d[Z(i) * Z(n) + Z(j)] = m.GetElem(i, j);
}

// W = R*^-1 M R*^-1 of the one R parameter of a multinomial block (n x n, row major).
void SetScaleParameterBlock(int n, const std::vector<double>& rInv, std::vector<std::vector<double>>& rDot,
                            std::vector<std::vector<double>>& w, std::vector<double>& work) {
    double* t = densek::Zeroed(work, Z(n) * Z(n));
    densek::Mul(rInv.data(), rDot[0].data(), n, n, n, t);
    densek::Mul(t, rInv.data(), n, n, n, densek::Zeroed(w[0], Z(n) * Z(n)));
}

} // namespace

bool GLMMAccumStats::BuildRInfoForNominal(int a) {
    const std::size_t ai = Z(a);
    if (fNTheta < 1 || fNRParams != 1 || ai >= fvRecordProbs.size() || ai >= fvRBlockWeights.size() ||
        ai >= fvRecordFreqs.size())
        return false;
    const std::vector<double>& pi = fvRecordProbs[ai];
    const int n = static_cast<int>(pi.size());
    const double s = fvRBlockWeights[ai];
    const double phi = (*fpTheta)[Z(fNTheta - 1)];
    if (n < 1 || s == 0.0 || phi == 0.0)
        return false;
    // W = s A into rStar; R*^-1 = W / phi; Rdot* = W^-1.
    AkSymMatrix& w = static_cast<AkSymMatrix&>(*fpRStar);
    if (!ComputeAMatForMultinomial(pi, w))
        return false;
    w.MultiplyByNumber(s);
    DenseCopy(w, n, fvBlkRInv);
    for (double& v : fvBlkRInv) v /= phi;
    w.GetNCheckDiagonal(fvRStarReference, fSingularityTol, 1.0);
    if (w.CholInverse(fvRStarReference, fSingularityTol, *fpRStarInv) < 0)
        return false;
    fvBlkRDot.resize(1);
    fvBlkW.resize(1);
    DenseCopy(static_cast<const AkSymMatrix&>(*fpRStarInv), n, fvBlkRDot[0]);
    FinishMultinomialBlock(n, ai);
    return true;
}

// The block of one record with J rows: the scale parameter's W from R*^-1 and Rdot, no
// diagonal form, the record's frequency weight counting the whole block, unit row weights.
void GLMMAccumStats::FinishMultinomialBlock(int n, std::size_t record) {
    SetScaleParameterBlock(n, fvBlkRInv, fvBlkRDot, fvBlkW, fvBlkWork1);
    fBlkN = n;
    fbBlkDiag = false;
    fBlkCopies = fvRecordFreqs[record];
    fvBlkUsed.assign(1, 1);
    densek::Zeroed(fvBlkFreq, Z(n));
    for (double& v : fvBlkFreq) v = 1.0;
}

bool GLMMAccumStats::BuildRInfoForOrdinal(int a) {
    const std::size_t ai = Z(a);
    if (fNTheta < 1 || fNRParams != 1 || fpOrdinalDerivTransform == nullptr || ai >= fvRecordProbs.size() ||
        ai >= fvRecordDerivs.size() || ai >= fvRBlockWeights.size() || ai >= fvRecordFreqs.size())
        return false;
    const std::vector<double>& pi = fvRecordProbs[ai];
    const std::vector<double>& d = fvRecordDerivs[ai];
    const int n = static_cast<int>(pi.size());
    const double s = fvRBlockWeights[ai];
    const double phi = (*fpTheta)[Z(fNTheta - 1)];
    if (n < 1 || d.size() != pi.size() || s == 0.0 || phi == 0.0 || fpOrdinalDerivTransform->GetNRows() != n)
        return false;
    // T carries the category residuals to the cumulative scale of each threshold.
    ReVero_820::AkRectMatrix& t = *fpOrdinalDerivTransform;
    for (int k = 0; k < n; ++k) {
        const double inverse = 1.0 / d[Z(k)];
        for (int l = 0; l <= k; ++l) t.SetElem(k, l, inverse);
    }
    AkSymMatrix& am = static_cast<AkSymMatrix&>(*fpRBlock);
    AkSymMatrix& rStar = static_cast<AkSymMatrix&>(*fpRStar);
    if (!ComputeAMatForMultinomial(pi, am) || !am.ComputeRSRTrans(t, rStar))
        return false;
    rStar.MultiplyByNumber(phi / s);
    rStar.GetNCheckDiagonal(fvRStarReference, fSingularityTol, 1.0);
    if (rStar.CholInverse(fvRStarReference, fSingularityTol, *fpRStarInv) < 0)
        return false;
    DenseCopy(static_cast<const AkSymMatrix&>(*fpRStarInv), n, fvBlkRInv);
    // R* is linear in phi: its derivative is R* / phi.
    fvBlkRDot.resize(1);
    fvBlkW.resize(1);
    DenseCopy(rStar, n, fvBlkRDot[0]);
    for (double& v : fvBlkRDot[0]) v /= phi;
    FinishMultinomialBlock(n, ai);
    return true;
}

bool GLMMAccumStats::BuildXZMatForNominal(int a) {
    const std::size_t ai = Z(a);
    const int n = fNCategories - 1;
    if (n < 1 || fBlkN != n || ai >= fvRecordXIndices.size() || ai >= fvRecordZIndices.size() ||
        ai >= fvRBlockY.size() || fvRBlockY[ai].size() != Z(n))
        return false;
    const int p = fNFixed;
    const int q = fNRandom;
    const int p0 = p / n;
    const int q0 = q / n;
    const std::vector<int>& xi = fvRecordXIndices[ai];
    const std::vector<double>& xv = fvRecordXValues[ai];
    const std::vector<int>& zi = fvRecordZIndices[ai];
    const std::vector<double>& zv = fvRecordZValues[ai];
    double* xd = densek::Zeroed(fvBlkX, Z(n) * Z(p));
    double* zd = densek::Zeroed(fvBlkZ, Z(n) * Z(q));
    for (int c = 0; c < n; ++c) {
        for (std::size_t t = 0; t < xi.size(); ++t) {
            if (xi[t] < 0) continue;
            const int column = xi[t] + c * p0;
            if (column >= p)
                return false;
            xd[Z(c) * Z(p) + Z(column)] += xv[t];
        }
        for (std::size_t t = 0; t < zi.size(); ++t) {
            if (zi[t] < 0) continue;
            const int column = zi[t] + c * q0;
            if (column >= q)
                return false;
            zd[Z(c) * Z(q) + Z(column)] += zv[t];
        }
    }
    BlockZRowsFromDense(n);
    AdjustBlockRows(fvRBlockY[ai]);
    return true;
}

bool GLMMAccumStats::BuildXZMatForOrdinal(int a) {
    const std::size_t ai = Z(a);
    const int n = fNCategories - 1;
    if (n < 1 || fBlkN != n || ai >= fvRecordXIndices.size() || ai >= fvRecordZIndices.size() ||
        ai >= fvRBlockY.size() || fvRBlockY[ai].size() != Z(n))
        return false;
    const int p = fNFixed;
    const int q = fNRandom;
    const std::vector<int>& xi = fvRecordXIndices[ai];
    const std::vector<double>& xv = fvRecordXValues[ai];
    const std::vector<int>& zi = fvRecordZIndices[ai];
    const std::vector<double>& zv = fvRecordZValues[ai];
    if (p > 0 && xi.empty())
        return false;
    double* xd = densek::Zeroed(fvBlkX, Z(n) * Z(p));
    double* zd = densek::Zeroed(fvBlkZ, Z(n) * Z(q));
    for (int i = 0; i < n; ++i) {
        // The first stored entry is the threshold column: threshold i for row i.
        for (std::size_t t = 0; t < xi.size(); ++t) {
            const int column = t == 0 ? i : xi[t];
            if (column < 0) continue;
            if (column >= p)
                return false;
            xd[Z(i) * Z(p) + Z(column)] += xv[t];
        }
        for (std::size_t t = 0; t < zi.size(); ++t) {
            if (zi[t] < 0) continue;
            if (zi[t] >= q)
                return false;
            zd[Z(i) * Z(q) + Z(zi[t])] += zv[t];
        }
    }
    BlockZRowsFromDense(n);
    AdjustBlockRows(fvRBlockY[ai]);
    return true;
}

} // namespace AkGLMM_800
