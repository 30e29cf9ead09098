// The R-parameter side of the derivative passes.
//
// With V = Z G Z' + R* (R* block diagonal over the repeated subjects), C = (Z'R*^-1Z + G^-1)^-1
// and gamma-hat = C Z'R*^-1 r, V^-1 restricted to the rows of one R block m is reached through
// Xt_m = X_m - Z_m C Z'R*^-1X and e_m = r_m - Z_m gamma-hat: V^-1X = R*^-1 Xt and V^-1r =
// R*^-1 e block by block. With W_f = R*^-1 Rdot*_f R*^-1 (its diagonal times the frequency
// weights for a diagonal R) the pieces of one super-subject are
//   tr(V^-1 Rdot_f)              = sum_m tr(R*^-1 Rdot*_f) - tr(C S_f),   S_f = sum_m Z_m'W_f Z_m
//   r'V^-1 Rdot_f V^-1 r         = sum_m e_m'W_f e_m
//   X'V^-1 Rdot_f V^-1 r         = sum_m Xt_m'W_f e_m
//   X'V^-1 Rdot_f V^-1 X         = sum_m Xt_m'W_f Xt_m
// and the pairs of R parameters add, with Y = R*^-1(Rdot_j R*^-1 Rdot_t + Rdot_t R*^-1 Rdot_j
// - Rddot_jt)R*^-1, per block -tr(W_j Rdot*_t) + tr(R*^-1 Rddot*_jt) + tr(C Z'YZ), e'Ye and
// -tr(Xt'Y Xt P), and over the blocks -tr(C S_i C S_j), 2 a_i'(-C)a_j and
// -2 tr(F_i'(-C)F_j P) with a_f = -sum Z'W_f e and F_f = -sum Z'W_f Xt.

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "GLMMAccumStatsDense.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace AkGLMM_800 {

using ReVero_820::AkSparseRectMatrix;
using ReVero_820::AkSymMatrix;
using densek::Z;

namespace {

constexpr long kBadRequest = ReVero_820::AkLsqStatus::kBadRequest;

// Row i of a kept sparse matrix appended to cols and vals as the nonzeros of the dense row
// DenseRow makes of it: in increasing column order, repeated columns summed in their order.
void AppendNonzeros(const AkSparseRectMatrix& m, int i, int ncols, std::vector<int>& cols, std::vector<double>& vals) {
    const int* idx = nullptr;
    const double* val = nullptr;
    if (!m.GetRow(i, idx, val))
        return;
    const std::size_t base = cols.size();
    for (int t = 0; t < m.GetNNZRowElements(); ++t) {
        if (idx[t] < 0 || idx[t] >= ncols)
            continue;
        // Insertion in column order after the entries of the same column (a few entries).
        std::size_t at = cols.size();
        cols.push_back(idx[t]);
        vals.push_back(val[t]);
        for (; at > base && cols[at - 1] > idx[t]; --at) {
            cols[at] = cols[at - 1];
            vals[at] = vals[at - 1];
        }
        cols[at] = idx[t];
        vals[at] = val[t];
    }
    std::size_t out = base;
    for (std::size_t e = base; e < cols.size();) {
        double sum = 0.0;
        const int c = cols[e];
        for (; e < cols.size() && cols[e] == c; ++e) sum += vals[e];
        if (sum == 0.0)
            continue;
        cols[out] = c;
        vals[out] = sum;
        ++out;
    }
    cols.resize(out);
    vals.resize(out);
}

// Row i of a kept sparse matrix into the dense row out (ncols entries, zeroed first).
void DenseRow(const AkSparseRectMatrix& m, int i, int ncols, double* out) {
    for (int j = 0; j < ncols; ++j) out[j] = 0.0;
    const int* idx = nullptr;
    const double* val = nullptr;
    if (!m.GetRow(i, idx, val))
        return;
    for (int t = 0; t < m.GetNNZRowElements(); ++t)
        if (idx[t] >= 0 && idx[t] < ncols)
            out[idx[t]] += val[t];
}

} // namespace

bool GLMMAccumStats::BuildRInfo(int m) {
    const int q = fNRandom;
    const int p = fNFixed;
    const std::size_t mi = Z(m);
    if (mi >= fvRBlockRowLists.size() || mi >= fvRBlockWeightLists.size() || mi >= fvRBlockGroups.size() ||
        mi >= fvRBlockY.size())
        return Fail(kBadRequest);
    const std::vector<int>& segment = fvRBlockRowLists[mi];
    const std::vector<double>& weights = fvRBlockWeightLists[mi];
    const std::vector<double>& y = fvRBlockY[mi];
    const int group = fvRBlockGroups[mi];
    const int n = static_cast<int>(segment.size());
    if (n == 0 || weights.size() != segment.size() || y.size() != segment.size())
        return Fail(kBadRequest);
    fBlkN = n;
    fbBlkDiag = fbDiagonalR;
    const bool diag = fbBlkDiag;

    // R*^-1: the kept diagonal of R^-1 scaled by D^-2, or the Cholesky inverse of D R D.
    if (diag) {
        if (mi >= fvRBlockRInvDiag.size() || fvRBlockRInvDiag[mi].size() != segment.size())
            return Fail(GLMMStatus::kInsufficientMemory);
        double* rinv = densek::Zeroed(fvBlkRInv, Z(n));
        for (int i = 0; i < n; ++i) {
            const double d = weights[Z(i)];
            rinv[i] = std::fabs(d) < fSingularityTol ? 0.0 : fvRBlockRInvDiag[mi][Z(i)] / (d * d);
        }
    } else {
        if (!ComputeRInverse(segment, weights, group))
            return Fail(kBadRequest);
        const AkSymMatrix& inv = static_cast<const AkSymMatrix&>(*fpRStarInv);
        double* rinv = densek::Zeroed(fvBlkRInv, Z(n) * Z(n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) rinv[Z(i) * Z(n) + Z(j)] = inv.GetElem(i, j);
    }
    double* freq = densek::Zeroed(fvBlkFreq, Z(n));
    const bool hasFreq = diag && fRowFactorVar >= 0 && mi < fvRBlockRowFactors.size() &&
                         fvRBlockRowFactors[mi].size() == segment.size();
    for (int i = 0; i < n; ++i) freq[i] = hasFreq ? fvRBlockRowFactors[mi][Z(i)] : 1.0;

    fBlkCopies = 1.0;
    double* xd = densek::Zeroed(fvBlkX, Z(n) * Z(p));
    fvBlkZStart.assign(Z(n) + 1, 0);
    fvBlkZCols.clear();
    fvBlkZVals.clear();
    for (int i = 0; i < n; ++i) {
        if (p > 0)
            DenseRow(*fvRBlockXRows[mi], i, p, xd + Z(i) * Z(p));
        if (q > 0)
            AppendNonzeros(*fvRBlockZRows[mi], i, q, fvBlkZCols, fvBlkZVals);
        fvBlkZStart[Z(i) + 1] = static_cast<int>(fvBlkZCols.size());
    }
    AdjustBlockRows(y);

    // Rdot*_o = D Rdot_o D and W_o = R*^-1 Rdot*_o R*^-1 for the group's parameters in the block.
    const int nParams = fNRParamsInGroup;
    fvBlkRDot.resize(Z(nParams));
    fvBlkW.resize(Z(nParams));
    fvBlkUsed.assign(Z(nParams), 0);
    for (int o = 0; o < nParams; ++o) {
        const int theta = fNGParams + nParams * group + o;
        if (!fpCovManager->IsThetaParamUsedInRBlock(theta, segment, group))
            continue;
        fvBlkUsed[Z(o)] = 1;
        if (diag) {
            double* rd = densek::Zeroed(fvBlkRDot[Z(o)], Z(n));
            double* w = densek::Zeroed(fvBlkW[Z(o)], Z(n));
            fvSegmentOne.resize(1);
            // The derivative of a record's diagonal entry depends on its repeated measure only:
            // it is asked again only when the measure differs from the previous record's.
            double derivative = 0.0;
            for (int i = 0; i < n; ++i) {
                if (i == 0 || segment[Z(i)] != fvSegmentOne[0]) {
                    fvSegmentOne[0] = segment[Z(i)];
                    if (!fpCovManager->GetRThetaFirstDeriv(fvSegmentOne, group, theta, fRDerivDiagOut) ||
                        fRDerivDiagOut.GetNRows() != 1)
                        return Fail(kBadRequest);
                    derivative = fRDerivDiagOut.GetElem(0, 0);
                }
                rd[i] = weights[Z(i)] * derivative * weights[Z(i)];
                w[i] = fvBlkRInv[Z(i)] * rd[i] * fvBlkRInv[Z(i)];
            }
        } else {
            if (!fpCovManager->GetRThetaFirstDeriv(segment, group, theta, fRDerivSymOut) ||
                fRDerivSymOut.GetNRows() != n)
                return Fail(kBadRequest);
            double* rd = densek::Zeroed(fvBlkRDot[Z(o)], Z(n) * Z(n));
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    rd[Z(i) * Z(n) + Z(j)] = weights[Z(i)] * fRDerivSymOut.GetElem(i, j) * weights[Z(j)];
            double* t = densek::Zeroed(fvBlkWork1, Z(n) * Z(n));
            densek::Mul(fvBlkRInv.data(), rd, n, n, n, t);
            densek::Mul(t, fvBlkRInv.data(), n, n, n, densek::Zeroed(fvBlkW[Z(o)], Z(n) * Z(n)));
        }
    }
    return true;
}

void GLMMAccumStats::AdjustBlockRows(const std::vector<double>& y) {
    // Xt = X + Z (-C Z'R*^-1X) and e = r + Z (-gamma-hat), in place of the dense rows.
    const int n = fBlkN;
    const int q = fNRandom;
    const int p = fNFixed;
    double* xd = fvBlkX.data();
    double* e = densek::Zeroed(fvBlkE, Z(n));
    for (int i = 0; i < n; ++i) {
        e[i] = y[Z(i)];
        for (int j = 0; j < p; ++j) {
            double& x = xd[Z(i) * Z(p) + Z(j)];
            if (!fBetaRedundancy.IsIn(j))
                x = 0.0;
            e[i] -= x * fvBeta[Z(j)];
        }
        if (q < 1)
            continue;
        for (int g = fvBlkZStart[Z(i)]; g < fvBlkZStart[Z(i) + 1]; ++g) {
            const int t = fvBlkZCols[Z(g)];
            const double z = fvBlkZVals[Z(g)];
            e[i] += z * fvDNegGamma[Z(t)];
            for (int j = 0; j < p; ++j) xd[Z(i) * Z(p) + Z(j)] += z * fvDNegCZRX[Z(t) * Z(p) + Z(j)];
        }
    }
}

void GLMMAccumStats::BlockZRowsFromDense(int n) {
    const int q = fNRandom;
    fvBlkZStart.assign(Z(n) + 1, 0);
    fvBlkZCols.clear();
    fvBlkZVals.clear();
    for (int i = 0; i < n; ++i) {
        for (int t = 0; t < q; ++t) {
            const double z = fvBlkZ[Z(i) * Z(q) + Z(t)];
            if (z == 0.0) continue;
            fvBlkZCols.push_back(t);
            fvBlkZVals.push_back(z);
        }
        fvBlkZStart[Z(i) + 1] = static_cast<int>(fvBlkZCols.size());
    }
}

void GLMMAccumStats::AddZWZ(const double* w, bool diag, int n, double* out) {
    // Z'WZ of the block into out (q x q): for a diagonal W straight from Z's nonzeros, else
    // through the dense n x q product W Z (a block of a correlated R is one repeated subject).
    const int q = fNRandom;
    if (diag) {
        densek::CrossMulSparseScaled(fvBlkZStart, fvBlkZCols, fvBlkZVals, w, n, q, out);
        return;
    }
    double* wz = densek::Zeroed(fvBlkWZ, Z(n) * Z(q));
    densek::MulDenseSparse(w, fvBlkZStart, fvBlkZCols, fvBlkZVals, n, q, wz);
    densek::CrossMulSparseLeft(fvBlkZStart, fvBlkZCols, fvBlkZVals, wz, n, q, q, out, true);
}

bool GLMMAccumStats::ComputeGradientForRParams() {
    const int q = fNRandom;
    const int p = fNFixed;
    const int nG = fNGParams;
    const bool newton = fbWantHessian && fHessianMethod == AkConst::HESSIAN_NEWTON_RAPHSON;
    const bool reml = fThetaEstType == GLMMConst_800::THETA_REPL;
    if (q >= 1) {
        fvDS.resize(Z(fNRParams));
        fvDA.resize(Z(fNRParams));
        fvDF.resize(Z(fNRParams));
        for (int f = 0; f < fNRParams; ++f) {
            densek::Zeroed(fvDS[Z(f)], Z(q) * Z(q));
            densek::Zeroed(fvDA[Z(f)], Z(q));
            densek::Zeroed(fvDF[Z(f)], Z(q) * Z(p));
        }
    }
    // A nominal or ordinal target keeps one block per record, of the one scale parameter.
    const bool multinomial = fbIsNominal || fbIsOrdinal;
    const int nBlocks = multinomial ? fLastRBlock : fNKeptRBlocks;
    for (int m = 0; m < nBlocks; ++m) {
        if (multinomial) {
            const bool built = fbIsNominal ? BuildRInfoForNominal(m) && BuildXZMatForNominal(m)
                                           : BuildRInfoForOrdinal(m) && BuildXZMatForOrdinal(m);
            if (!built)
                return Fail(kBadRequest);
        } else if (!BuildRInfo(m)) {
            return false;
        }
        const int n = fBlkN;
        const bool diag = fbBlkDiag;
        const int group = multinomial ? 0 : fvRBlockGroups[Z(m)];
        for (int o = 0; o < fNRParamsInGroup; ++o) {
            if (!fvBlkUsed[Z(o)])
                continue;
            const int f = fNRParamsInGroup * group + o;
            fRParamsUsed.Set(f, true);
            // W with the frequency weights on its diagonal (and the copies of the whole block).
            const std::vector<double>& w = fvBlkW[Z(o)];
            double* wf = densek::Zeroed(fvBlkWork2, w.size());
            for (std::size_t i = 0; i < w.size(); ++i) wf[i] = fBlkCopies * w[i];
            double trace = 0.0;
            const std::vector<double>& rd = fvBlkRDot[Z(o)];
            for (int i = 0; i < n; ++i) {
                const double fi = fvBlkFreq[Z(i)];
                if (diag) {
                    wf[i] *= fi;
                    trace += fi * fvBlkRInv[Z(i)] * rd[Z(i)];
                } else {
                    wf[Z(i) * Z(n) + Z(i)] *= fi;
                    double rr = 0.0;
                    for (int j = 0; j < n; ++j) rr += fvBlkRInv[Z(i) * Z(n) + Z(j)] * rd[Z(j) * Z(n) + Z(i)];
                    trace += fi * rr;
                }
            }
            trace *= fBlkCopies;
            double* we = densek::Zeroed(fvBlkWE, Z(n));
            densek::SymApply(wf, diag, n, fvBlkE.data(), 1, we);
            if (fbWantGradient) {
                fvGradTraceR[Z(f)] += trace;
                fvGradQuadR[Z(f)] -= densek::Dot(fvBlkE.data(), we, n);
            }
            if (q >= 1) {
                AddZWZ(wf, diag, n, fvDS[Z(f)].data());
                std::vector<double>& a = fvDA[Z(f)];
                for (int i = 0; i < n; ++i)
                    for (int g = fvBlkZStart[Z(i)]; g < fvBlkZStart[Z(i) + 1]; ++g)
                        a[Z(fvBlkZCols[Z(g)])] -= fvBlkZVals[Z(g)] * we[i];
            }
            if (p >= 1) {
                double* wx = densek::Zeroed(fvBlkWX, Z(n) * Z(p));
                densek::SymApply(wf, diag, n, fvBlkX.data(), p, wx);
                if (newton) {
                    std::vector<double>& v = fvXvdvResid[Z(nG + f)];
                    if (v.size() != Z(p))
                        v.assign(Z(p), 0.0);
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j < p; ++j) v[Z(j)] += fvBlkX[Z(i) * Z(p) + Z(j)] * we[i];
                }
                if (reml) {
                    double* t = densek::Zeroed(fvSmallWork1, Z(p) * Z(p));
                    densek::CrossMul(fvBlkX.data(), wx, n, p, p, t, false);
                    if (fbWantGradient)
                        fvGradREMLR[Z(f)] += densek::TraceWithP(t, fvDenseP, p);
                    if (fbWantHessian) {
                        AkSymMatrix& acc = *fvXvdvX[Z(nG + f)];
                        for (int i = 0; i < p; ++i)
                            for (int j = 0; j <= i; ++j)
                                acc.SetElem(i, j, acc.GetElem(i, j) + t[Z(i) * Z(p) + Z(j)]);
                        if (q >= 1) {
                            std::vector<double>& ff = fvDF[Z(f)];
                            for (int i = 0; i < n; ++i)
                                for (int g = fvBlkZStart[Z(i)]; g < fvBlkZStart[Z(i) + 1]; ++g) {
                                    const int s = fvBlkZCols[Z(g)];
                                    const double z = fvBlkZVals[Z(g)];
                                    for (int j = 0; j < p; ++j) ff[Z(s) * Z(p) + Z(j)] -= z * wx[Z(i) * Z(p) + Z(j)];
                                }
                        }
                    }
                }
            }
        }
        if (fbWantHessian && !ComputePartHessian4RBySubj(m))
            return false;
        ClearTempMat4RDeriv();
    }
    if (q >= 1) {
        fvDNegCS.resize(Z(fNRParams));
        if (fbWantHessian)
            fvDKS.resize(Z(fNRParams));
        for (int f = 0; f < fNRParams; ++f) {
            if (!fRParamsUsed.IsIn(f))
                continue;
            // -C S_f, whose trace completes tr(V^-1 Rdot_f). S_f holds a few entries a row (the
            // random columns that share records), so the products walk its nonzeros only.
            densek::RowPattern(fvDS[Z(f)].data(), q, q, fvPatternStart, fvPatternCols);
            std::vector<double>& ncs = fvDNegCS[Z(f)];
            densek::MulSparseRight(fvDNegC.data(), fvDS[Z(f)].data(), fvPatternStart, fvPatternCols, q, q, q,
                                   densek::Zeroed(ncs, Z(q) * Z(q)));
            if (fbWantHessian)
                densek::MulSparseRight(fvDK.data(), fvDS[Z(f)].data(), fvPatternStart, fvPatternCols, q, q, q,
                                       densek::Zeroed(fvDKS[Z(f)], Z(q) * Z(q)));
            if (fbWantGradient)
                for (int i = 0; i < q; ++i) fvGradTraceR[Z(f)] += ncs[Z(i) * Z(q) + Z(i)];
        }
        if (fbWantHessian) {
            // K a_f and K F_f for the R-G entries (K S_f is formed above).
            fvDKA.resize(Z(fNRParams));
            fvDKF.resize(Z(fNRParams));
            for (int f = 0; f < fNRParams; ++f) {
                if (!fRParamsUsed.IsIn(f))
                    continue;
                densek::Mul(fvDK.data(), fvDA[Z(f)].data(), q, q, 1, densek::Zeroed(fvDKA[Z(f)], Z(q)));
                densek::Mul(fvDK.data(), fvDF[Z(f)].data(), q, q, p, densek::Zeroed(fvDKF[Z(f)], Z(q) * Z(p)));
            }
            if (!ComputePartHessian4RBySuperSubj())
                return false;
        }
    }
    // The kept blocks of the super-subject are done with.
    for (int m = 0; m < fNKeptRBlocks; ++m) {
        if (Z(m) < fvRBlockXRows.size() && fvRBlockXRows[Z(m)] != nullptr)
            fvRBlockXRows[Z(m)]->Clear();
        if (Z(m) < fvRBlockZRows.size() && fvRBlockZRows[Z(m)] != nullptr)
            fvRBlockZRows[Z(m)]->Clear();
    }
    if (multinomial) {
        // The per-record lists keep their storage for the next super-subject.
        for (int a = 0; a < fLastRBlock; ++a) {
            fvRecordProbs[Z(a)].clear();
            fvRecordXIndices[Z(a)].clear();
            fvRecordXValues[Z(a)].clear();
            fvRecordZIndices[Z(a)].clear();
            fvRecordZValues[Z(a)].clear();
            fvRBlockY[Z(a)].clear();
            if (fbIsOrdinal)
                fvRecordDerivs[Z(a)].clear();
        }
    }
    fNKeptRBlocks = 0;
    fvRBlockGroups.clear();
    fLastRBlock = 0;
    return true;
}

bool GLMMAccumStats::ComputePartHessian4RBySubj(int m) {
    const int q = fNRandom;
    const int p = fNFixed;
    const int n = fBlkN;
    const bool diag = fbBlkDiag;
    const bool newton = fHessianMethod == AkConst::HESSIAN_NEWTON_RAPHSON;
    const bool reml = fThetaEstType == GLMMConst_800::THETA_REPL && p >= 1;
    // A multinomial block is linear in its one parameter: no second derivative, no segment.
    const bool multinomial = fbIsNominal || fbIsOrdinal;
    static const std::vector<int> kNoSegment;
    static const std::vector<double> kNoWeights;
    const int group = multinomial ? 0 : fvRBlockGroups[Z(m)];
    const std::vector<int>& segment = multinomial ? kNoSegment : fvRBlockRowLists[Z(m)];
    const std::vector<double>& weights = multinomial ? kNoWeights : fvRBlockWeightLists[Z(m)];
    const int base = fNGParams + fNRParamsInGroup * group;
    for (int j = 0; j < fNRParamsInGroup; ++j) {
        if (!fvBlkUsed[Z(j)])
            continue;
        for (int t = 0; t <= j; ++t) {
            if (!fvBlkUsed[Z(t)])
                continue;
            const std::vector<double>& wj = fvBlkW[Z(j)];
            const std::vector<double>& wt = fvBlkW[Z(t)];
            const std::vector<double>& rdj = fvBlkRDot[Z(j)];
            const std::vector<double>& rdt = fvBlkRDot[Z(t)];
            const bool second = !multinomial && !fpCovManager->IsSecondDerivThetaRZero(base + j, base + t);
            double c = 0.0;
            double* y = nullptr;
            if (diag) {
                y = densek::Zeroed(fvBlkY, Z(n));
                for (int i = 0; i < n; ++i) {
                    c -= fvBlkFreq[Z(i)] * wj[Z(i)] * rdt[Z(i)];
                    y[i] = 2.0 * wj[Z(i)] * rdt[Z(i)] * fvBlkRInv[Z(i)];
                }
                if (second) {
                    fvSegmentOne.resize(1);
                    for (int i = 0; i < n; ++i) {
                        fvSegmentOne[0] = segment[Z(i)];
                        if (!fpCovManager->GetRThetaSecondDeriv(fvSegmentOne, group, base + j, base + t,
                                                                fRDerivDiagOut) ||
                            fRDerivDiagOut.GetNRows() != 1)
                            return Fail(kBadRequest);
                        const double rdd = weights[Z(i)] * fRDerivDiagOut.GetElem(0, 0) * weights[Z(i)];
                        const double ri = fvBlkRInv[Z(i)];
                        c += fvBlkFreq[Z(i)] * ri * rdd;
                        y[i] -= ri * rdd * ri;
                    }
                }
                for (int i = 0; i < n; ++i) y[i] *= fvBlkFreq[Z(i)];
            } else {
                const std::size_t nn = Z(n) * Z(n);
                c -= densek::TraceProd(wj.data(), rdt.data(), n);
                // Y = W_j Rdot*_t R*^-1 + W_t Rdot*_j R*^-1 (- R*^-1 Rddot* R*^-1).
                double* a = densek::Zeroed(fvBlkWork1, nn);
                double* b = densek::Zeroed(fvBlkWork2, nn);
                y = densek::Zeroed(fvBlkY, nn);
                densek::Mul(wj.data(), rdt.data(), n, n, n, a);
                densek::Mul(a, fvBlkRInv.data(), n, n, n, b);
                for (std::size_t i = 0; i < nn; ++i) y[i] = b[i];
                densek::Mul(wt.data(), rdj.data(), n, n, n, a);
                densek::Mul(a, fvBlkRInv.data(), n, n, n, b);
                for (std::size_t i = 0; i < nn; ++i) y[i] += b[i];
                if (second) {
                    if (!fpCovManager->GetRThetaSecondDeriv(segment, group, base + j, base + t, fRDerivSymOut) ||
                        fRDerivSymOut.GetNRows() != n)
                        return Fail(kBadRequest);
                    for (int r = 0; r < n; ++r)
                        for (int s = 0; s < n; ++s)
                            a[Z(r) * Z(n) + Z(s)] = weights[Z(r)] * fRDerivSymOut.GetElem(r, s) * weights[Z(s)];
                    c += densek::TraceProd(fvBlkRInv.data(), a, n);
                    densek::Mul(fvBlkRInv.data(), a, n, n, n, b);
                    densek::Mul(b, fvBlkRInv.data(), n, n, n, a);
                    for (std::size_t i = 0; i < nn; ++i) y[i] -= a[i];
                }
                for (int i = 0; i < n; ++i) y[Z(i) * Z(n) + Z(i)] *= fvBlkFreq[Z(i)];
            }
            if (fBlkCopies != 1.0) {
                c *= fBlkCopies;
                for (std::size_t i = 0; i < (diag ? Z(n) : Z(n) * Z(n)); ++i) y[i] *= fBlkCopies;
            }
            const int ej = base + j;
            const int et = base + t;
            if (q >= 1) {
                double* zyz = densek::Zeroed(fvSmallWork1, Z(q) * Z(q));
                AddZWZ(y, diag, n, zyz);
                c -= densek::TraceProd(fvDNegC.data(), zyz, q);
            }
            AddToHess(fHessCommon, ej, et, c);
            if (newton) {
                double* ye = densek::Zeroed(fvBlkWE, Z(n));
                densek::SymApply(y, diag, n, fvBlkE.data(), 1, ye);
                AddToHess(*fpHessNewton, ej, et, densek::Dot(fvBlkE.data(), ye, n));
            }
            if (reml) {
                double* yx = densek::Zeroed(fvBlkWX, Z(n) * Z(p));
                densek::SymApply(y, diag, n, fvBlkX.data(), p, yx);
                double* xyx = densek::Zeroed(fvSmallWork2, Z(p) * Z(p));
                densek::CrossMul(fvBlkX.data(), yx, n, p, p, xyx, false);
                AddToHess(*fpHessREML, ej, et, -densek::TraceWithP(xyx, fvDenseP, p));
            }
        }
    }
    return true;
}

bool GLMMAccumStats::ComputePartHessian4RBySuperSubj() {
    const int q = fNRandom;
    const int p = fNFixed;
    const int nG = fNGParams;
    const bool newton = fHessianMethod == AkConst::HESSIAN_NEWTON_RAPHSON;
    const bool reml = fThetaEstType == GLMMConst_800::THETA_REPL && p >= 1;
    for (int i = 0; i < fNRParams; ++i) {
        if (!fRParamsUsed.IsIn(i))
            continue;
        double* nf = nullptr;
        if (reml) {
            // (-C) F_i, q x p.
            nf = densek::Zeroed(fvSmallWork2, Z(q) * Z(p));
            densek::Mul(fvDNegC.data(), fvDF[Z(i)].data(), q, q, p, nf);
        }
        for (int j = 0; j <= i; ++j) {
            if (!fRParamsUsed.IsIn(j))
                continue;
            AddToHess(fHessCommon, nG + i, nG + j, -densek::TraceProd(fvDNegCS[Z(i)].data(), fvDNegCS[Z(j)].data(), q));
            if (newton)
                AddToHess(*fpHessNewton, nG + i, nG + j,
                          2.0 * densek::Quad(fvDA[Z(i)].data(), fvDNegC.data(), fvDA[Z(j)].data(), q));
            if (reml) {
                // F_j' (-C) F_i, p x p.
                double* t = densek::Zeroed(fvSmallWork3, Z(p) * Z(p));
                densek::CrossMul(fvDF[Z(j)].data(), nf, q, p, p, t, false);
                AddToHess(*fpHessREML, nG + i, nG + j, -2.0 * densek::TraceWithP(t, fvDenseP, p));
            }
        }
    }
    return true;
}

void GLMMAccumStats::ClearTempMat4RDeriv() {
    // The block buffers keep their capacity for the next block; only their contents go.
    fBlkN = 0;
    fvBlkWZ.clear();
    fvBlkWX.clear();
    fvBlkWE.clear();
    fvBlkY.clear();
}

} // namespace AkGLMM_800
