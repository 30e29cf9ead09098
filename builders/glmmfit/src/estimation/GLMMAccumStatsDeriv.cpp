// The derivative passes: gradient and Hessian of the objective in the covariance parameters.
//
// Per super-subject the swept mixed-model matrix holds Z'V^-1Z, Z'V^-1X and Z'V^-1y; with
// u = Z'V^-1 r (r = y - X beta) and D_k the derivative of G by theta_k (its block repeated over
// the block's subjects) the G pieces are
//   gradient   tr(V^-1 Vdot_k) - r'V^-1 Vdot_k V^-1 r (- tr((X'V^-1X)^-1 B_k) under REPL),
//   Hessian    -tr(V^-1 Vdot_k V^-1 Vdot_l) + tr(V^-1 Vddot_kl)            (hessCommon)
//              + 2 r'V^-1 Vdot_k V^-1 Vdot_l V^-1 r - r'V^-1 Vddot_kl V^-1 r (hessNewton)
//              + 2 tr(A^-1 X'V^-1 Vdot_k V^-1 Vdot_l V^-1 X) - tr(A^-1 B_kl)   (hessREML)
// with B_k = X'V^-1 Vdot_k V^-1 X and A = X'V^-1X. The terms that need A^-1 over the whole
// data (2 w_k'P w_l and -tr(B_k P B_l P), P = -A^- of the preceding log-likelihood pass) are
// added when the pass finishes. Newton-Raphson = hessCommon + hessNewton (+ hessREML); Fisher
// scoring = -hessCommon (REPL: hessREML - hessCommon).

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "GLMMAccumStatsDense.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace AkGLMM_800 {

using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSymBlockDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using densek::Z;

namespace {

constexpr long kBadRequest = ReVero_820::AkLsqStatus::kBadRequest;

// The dense row-major copy of a b x b symmetric or diagonal block.
void DenseBlock(const IAkSymMatrix& m, int b, std::vector<double>& out) {
    out.assign(Z(b) * Z(b), 0.0);
    for (int i = 0; i < b; ++i)
        for (int j = 0; j < b; ++j) out[Z(i) * Z(b) + Z(j)] = m.GetElem(i, j);
}

} // namespace

void GLMMAccumStats::AddToHess(AkSymMatrix& h, int i, int j, double v) {
    if (i < j)
        std::swap(i, j);
    h.SetElem(i, j, h.GetElem(i, j) + v);
}

bool GLMMAccumStats::GetNZBlockInFirstDerivGMat(int k, IAkSymMatrix*& block, int& offset, int& count) {
    if (fpCovManager->IsGBlockDiagonal(k)) {
        if (!fpCovManager->GetGThetaFirstDeriv(k, fGDerivDiagWork, offset, count))
            return Fail(kBadRequest);
        block = &fGDerivDiagWork;
    } else {
        if (!fpCovManager->GetGThetaFirstDeriv(k, fGDerivWork, offset, count))
            return Fail(kBadRequest);
        block = &fGDerivWork;
    }
    return true;
}

bool GLMMAccumStats::CacheGDerivatives() {
    const int nG = fNGParams;
    fvGDot.resize(Z(nG));
    fvGDotSize.assign(Z(nG), 0);
    fvGDotOffset.assign(Z(nG), 0);
    fvGDotCount.assign(Z(nG), 0);
    const std::size_t pairs = Z(nG) * Z(nG + 1) / 2;
    fvGDDot.resize(pairs);
    fvGDDotOffset.assign(pairs, 0);
    fvGDDotCount.assign(pairs, 0);
    for (int k = 0; k < nG; ++k) {
        IAkSymMatrix* block = nullptr;
        int offset = 0;
        int count = 0;
        if (!GetNZBlockInFirstDerivGMat(k, block, offset, count))
            return false;
        const int b = block->GetNRows();
        DenseBlock(*block, b, fvGDot[Z(k)]);
        fvGDotSize[Z(k)] = b;
        fvGDotOffset[Z(k)] = offset;
        fvGDotCount[Z(k)] = count;
        if (offset < 0 || count < 0 || offset + count * b > fNRandom)
            return Fail(kBadRequest);
        for (int l = 0; l <= k; ++l) {
            const std::size_t e = Z(k) * Z(k + 1) / 2 + Z(l);
            fvGDDot[e].clear();
            if (fpCovManager->IsSecondDerivThetaGZero(k, l))
                continue;
            int off2 = 0;
            int count2 = 0;
            bool ok = false;
            if (fpCovManager->IsGBlockDiagonal(k)) {
                ok = fpCovManager->GetGThetaSecondDeriv(k, l, fGDerivDiagWork, off2, count2);
                if (ok)
                    DenseBlock(fGDerivDiagWork, fGDerivDiagWork.GetNRows(), fvGDDot[e]);
            } else {
                ok = fpCovManager->GetGThetaSecondDeriv(k, l, fGDerivWork, off2, count2);
                if (ok)
                    DenseBlock(fGDerivWork, fGDerivWork.GetNRows(), fvGDDot[e]);
            }
            if (!ok)
                return Fail(kBadRequest);
            fvGDDotOffset[e] = off2;
            fvGDDotCount[e] = count2;
        }
    }
    return true;
}

bool GLMMAccumStats::ProcessSuperSubjectDeriv() {
    const int q = fNRandom;
    const int p = fNFixed;
    if (q >= 1) {
        // Dense copies of the swept products of the super-subject.
        const int zRow = q + p;
        const int yRow = 2 * q + p;
        double* zvz = densek::Zeroed(fvDZVZ, Z(q) * Z(q));
        double* zvx = densek::Zeroed(fvDZVX, Z(q) * Z(p));
        double* u = densek::Zeroed(fvDU, Z(q));
        if (fbZFromLeading) {
            // With A = I + L Z'WZ L (L diagonal) swept: -A^-1 in the leading block and A^-1 B
            // beside it, B = L Z'W [X nu]. Then Z'V^-1 [X nu] = L^-1 A^-1 B and
            // Z'V^-1Z = L^-1 (I - A^-1) L^-1.
            const int nuRow = 2 * q + p;
            for (int i = 0; i < q; ++i) {
                const double li = fpGCholesky->GetElem(i, i);
                for (int j = 0; j < q; ++j) {
                    const double lj = fpGCholesky->GetElem(j, j);
                    zvz[Z(i) * Z(q) + Z(j)] = ((i == j ? 1.0 : 0.0) + fMmeMatrix.GetElem(i, j)) / li / lj;
                }
                double fitted = 0.0;
                for (int j = 0; j < p; ++j) {
                    const double x = fBetaRedundancy.IsIn(j) ? fMmeMatrix.GetElem(q + j, i) / li : 0.0;
                    zvx[Z(i) * Z(p) + Z(j)] = x;
                    fitted += x * fvBeta[Z(j)];
                }
                u[i] = fMmeMatrix.GetElem(nuRow, i) / li - fitted;
            }
        }
        for (int i = 0; i < q && !fbZFromLeading; ++i) {
            for (int j = 0; j < q; ++j) zvz[Z(i) * Z(q) + Z(j)] = fMmeMatrix.GetElem(zRow + i, zRow + j);
            double fitted = 0.0;
            for (int j = 0; j < p; ++j) {
                const double x = fBetaRedundancy.IsIn(j) ? fMmeMatrix.GetElem(zRow + i, q + j) : 0.0;
                zvx[Z(i) * Z(p) + Z(j)] = x;
                fitted += x * fvBeta[Z(j)];
            }
            u[i] = fMmeMatrix.GetElem(yRow, zRow + i) - fitted;
        }
        if (!ComputeGradientForGParams())
            return Fail(kBadRequest);
    }
    if (fNRParams >= 1) {
        if (q >= 1) {
            // -C = L S L' with S the swept leading block, -(I + L'Z'R*^-1 Z L)^-1.
            double* s = densek::Zeroed(fvSmallWork1, Z(q) * Z(q));
            double* l = densek::Zeroed(fvSmallWork2, Z(q) * Z(q));
            for (int i = 0; i < q; ++i)
                for (int j = 0; j < q; ++j) {
                    s[Z(i) * Z(q) + Z(j)] = fMmeMatrix.GetElem(i, j);
                    if (j <= i)
                        l[Z(i) * Z(q) + Z(j)] = fpGCholesky->GetElem(i, j);
                }
            double* ls = densek::Zeroed(fvSmallWork3, Z(q) * Z(q));
            densek::Mul(l, s, q, q, q, ls);
            // (L S) L' over the nonzeros of L's rows (L is block diagonal), in the order of t.
            densek::RowPattern(l, q, q, fvPatternStart, fvPatternCols);
            double* negC = densek::Zeroed(fvDNegC, Z(q) * Z(q));
            for (int i = 0; i < q; ++i)
                for (int j = 0; j < q; ++j) {
                    double v = 0.0;
                    for (int e = fvPatternStart[Z(j)]; e < fvPatternStart[Z(j) + 1]; ++e) {
                        const int t = fvPatternCols[Z(e)];
                        v += ls[Z(i) * Z(q) + Z(t)] * l[Z(j) * Z(q) + Z(t)];
                    }
                    negC[Z(i) * Z(q) + Z(j)] = v;
                }
            // K = I + (Z'R*^-1 Z)(-C), so that Z'V^-1 = K Z'R*^-1.
            double* zrz = densek::Zeroed(fvSmallWork1, Z(q) * Z(q));
            for (int i = 0; i < q; ++i)
                for (int j = 0; j < q; ++j) zrz[Z(i) * Z(q) + Z(j)] = fZRinvZ.GetElem(i, j);
            double* k = densek::Zeroed(fvDK, Z(q) * Z(q));
            densek::Mul(zrz, negC, q, q, q, k);
            for (int i = 0; i < q; ++i) k[Z(i) * Z(q) + Z(i)] += 1.0;
            double* negGamma = densek::Zeroed(fvDNegGamma, Z(q));
            for (int i = 0; i < q; ++i)
                for (int j = 0; j < q; ++j) negGamma[i] += negC[Z(i) * Z(q) + Z(j)] * fvZRinvResid[Z(j)];
            double* zrx = densek::Zeroed(fvSmallWork2, Z(q) * Z(p));
            for (int i = 0; i < q; ++i)
                for (int j = 0; j < p; ++j)
                    zrx[Z(i) * Z(p) + Z(j)] = fBetaRedundancy.IsIn(j) ? fZRinvX.GetElem(i, j) : 0.0;
            densek::Mul(negC, zrx, q, q, p, densek::Zeroed(fvDNegCZRX, Z(q) * Z(p)));
        }
        if (!ComputeGradientForRParams())
            return false;
    }
    if (q >= 1 && fbWantHessian && !ComputeHessianForGParams())
        return Fail(kBadRequest);
    // The super-subject's scratch.
    fRParamsUsed.SetRange(0, std::max(fNRParams, 1) - 1, false);
    fZRinvZ.Clear();
    fZRinvX.Clear();
    fMmeMatrix.Clear();
    return true;
}

bool GLMMAccumStats::ComputeGradientForGParams() {
    const int q = fNRandom;
    const int p = fNFixed;
    const bool newton = fbWantHessian && fHessianMethod == AkConst::HESSIAN_NEWTON_RAPHSON;
    const bool reml = fThetaEstType == GLMMConst_800::THETA_REPL;
    fvDGZVZ.resize(Z(fNGParams));
    fvDGuDense.resize(Z(fNGParams));
    fvDGZVX.resize(Z(fNGParams));
    for (int k = 0; k < fNGParams; ++k) {
        const std::vector<double>& gd = fvGDot[Z(k)];
        const int b = fvGDotSize[Z(k)];
        const int o = fvGDotOffset[Z(k)];
        const int n = fvGDotCount[Z(k)];
        // D_k Z'V^-1Z, D_k u and D_k Z'V^-1X: rows outside the slice of k stay 0.
        double* dz = densek::Zeroed(fvDGZVZ[Z(k)], Z(q) * Z(q));
        double* du = densek::Zeroed(fvDGuDense[Z(k)], Z(q));
        double* dx = densek::Zeroed(fvDGZVX[Z(k)], Z(q) * Z(p));
        double trace = 0.0;
        double quad = 0.0;
        for (int c = 0; c < n; ++c) {
            const int base = o + c * b;
            for (int a = 0; a < b; ++a) {
                const int row = base + a;
                for (int t = 0; t < b; ++t) {
                    const double g = gd[Z(a) * Z(b) + Z(t)];
                    if (g == 0.0) continue;
                    const int col = base + t;
                    for (int j = 0; j < q; ++j) dz[Z(row) * Z(q) + Z(j)] += g * fvDZVZ[Z(col) * Z(q) + Z(j)];
                    for (int j = 0; j < p; ++j) dx[Z(row) * Z(p) + Z(j)] += g * fvDZVX[Z(col) * Z(p) + Z(j)];
                    du[row] += g * fvDU[Z(col)];
                }
            }
            for (int a = 0; a < b; ++a) {
                const int row = base + a;
                trace += dz[Z(row) * Z(q) + Z(row)];
                quad += fvDU[Z(row)] * du[row];
            }
        }
        if (fbWantGradient) {
            fvGradTraceG[Z(k)] += trace;
            fvGradQuadG[Z(k)] -= quad;
        }
        if (newton && p > 0) {
            std::vector<double>& w = fvXvdvResid[Z(k)];
            if (w.size() != Z(p))
                w.assign(Z(p), 0.0);
            for (int j = 0; j < p; ++j)
                for (int i = 0; i < q; ++i) w[Z(j)] += fvDZVX[Z(i) * Z(p) + Z(j)] * du[i];
        }
        if (reml && p > 0) {
            double* bk = densek::Zeroed(fvSmallWork1, Z(p) * Z(p));
            densek::CrossMul(fvDZVX.data(), dx, q, p, p, bk, false);
            if (fbWantGradient)
                fvGradREMLG[Z(k)] += densek::TraceWithP(bk, fvDenseP, p);
            if (fbWantHessian) {
                AkSymMatrix& acc = *fvXvdvX[Z(k)];
                for (int i = 0; i < p; ++i)
                    for (int j = 0; j <= i; ++j) acc.SetElem(i, j, acc.GetElem(i, j) + bk[Z(i) * Z(p) + Z(j)]);
            }
        }
    }
    return true;
}

bool GLMMAccumStats::ComputeHessianForGParams() {
    const int q = fNRandom;
    const int p = fNFixed;
    const int nG = fNGParams;
    const bool newton = fHessianMethod == AkConst::HESSIAN_NEWTON_RAPHSON;
    const bool reml = fThetaEstType == GLMMConst_800::THETA_REPL && p > 0;
    AkSymMatrix& hessNewton = *fpHessNewton;
    for (int k = 0; k < nG; ++k) {
        const std::vector<double>& dzk = fvDGZVZ[Z(k)];
        const std::vector<double>& duk = fvDGuDense[Z(k)];
        const std::vector<double>& dxk = fvDGZVX[Z(k)];
        const int bk = fvGDotSize[Z(k)];
        const int ok = fvGDotOffset[Z(k)];
        const int mk = bk * fvGDotCount[Z(k)];
        // R-G entries: -tr(D_k K S_f K'), -2 (K a_f)' D_k u and 2 tr((K F_f)' D_k Z'V^-1X P).
        for (int f = 0; f < fNRParams; ++f) {
            if (!fRParamsUsed.IsIn(f))
                continue;
            const int e = nG + f;
            const double* ks = fvDKS[Z(f)].data();
            const double* kk = fvDK.data();
            double common = 0.0;
            // tr(D_k K S_f K') over the copies of the block: only the entries of K S_f K' in the
            // diagonal blocks of D_k are formed, each (K S_f K')(i, j) = K S_f row i . K row j.
            const std::vector<double>& gd = fvGDot[Z(k)];
            const int n = fvGDotCount[Z(k)];
            for (int c = 0; c < n; ++c) {
                const int base = ok + c * bk;
                for (int a = 0; a < bk; ++a)
                    for (int t = 0; t < bk; ++t) {
                        const double* ksRow = ks + Z(base + t) * Z(q);
                        const double* kRow = kk + Z(base + a) * Z(q);
                        double ksk = 0.0;
                        for (int u = 0; u < q; ++u) ksk += ksRow[u] * kRow[u];
                        common += gd[Z(a) * Z(bk) + Z(t)] * ksk;
                    }
            }
            AddToHess(fHessCommon, e, k, -common);
            if (newton)
                AddToHess(hessNewton, e, k, -2.0 * densek::Dot(fvDKA[Z(f)].data(), duk.data(), q));
            if (reml) {
                // (K F_f)' (D_k Z'V^-1X): p x p.
                double* m = densek::Zeroed(fvSmallWork1, Z(p) * Z(p));
                densek::CrossMul(fvDKF[Z(f)].data(), dxk.data(), q, p, p, m, false);
                AddToHess(*fpHessREML, e, k, 2.0 * densek::TraceWithP(m, fvDenseP, p));
            }
        }
        // G-G entries.
        for (int l = 0; l <= k; ++l) {
            const std::vector<double>& dzl = fvDGZVZ[Z(l)];
            const int ol = fvGDotOffset[Z(l)];
            const int ml = fvGDotSize[Z(l)] * fvGDotCount[Z(l)];
            double common = 0.0;
            for (int i = ok; i < ok + mk; ++i)
                for (int j = ol; j < ol + ml; ++j) common += dzk[Z(i) * Z(q) + Z(j)] * dzl[Z(j) * Z(q) + Z(i)];
            double hc = -common;
            double hn = 0.0;
            if (newton)
                hn = 2.0 * densek::Quad(duk.data(), fvDZVZ.data(), fvDGuDense[Z(l)].data(), q);
            double* t = nullptr;
            if (reml) {
                // T = (D_k Z'V^-1X)' Z'V^-1Z (D_l Z'V^-1X).
                double* zd = densek::Zeroed(fvSmallWork2, Z(q) * Z(p));
                densek::Mul(fvDZVZ.data(), fvDGZVX[Z(l)].data(), q, q, p, zd);
                t = densek::Zeroed(fvSmallWork1, Z(p) * Z(p));
                densek::CrossMul(dxk.data(), zd, q, p, p, t, false);
            }
            // The terms of G's second derivative, tr(P V_kl) - y'P V_kl P y, have expectation 0:
            // they are the Newton-Raphson Hessian's only, so that the expected information stays
            // tr(P V_k P V_l).
            const std::size_t pe = Z(k) * Z(k + 1) / 2 + Z(l);
            const std::vector<double>& gdd = fvGDDot[pe];
            if (newton && !gdd.empty()) {
                const int b2 = static_cast<int>(std::lround(std::sqrt(static_cast<double>(gdd.size()))));
                const int o2 = fvGDDotOffset[pe];
                const int n2 = fvGDDotCount[pe];
                if (o2 < 0 || o2 + n2 * b2 > q)
                    return Fail(kBadRequest);
                double* bkl = reml ? densek::Zeroed(fvSmallWork3, Z(p) * Z(p)) : nullptr;
                for (int c = 0; c < n2; ++c) {
                    const int base = o2 + c * b2;
                    for (int a = 0; a < b2; ++a)
                        for (int s = 0; s < b2; ++s) {
                            const double g = gdd[Z(a) * Z(b2) + Z(s)];
                            if (g == 0.0) continue;
                            const int ia = base + a;
                            const int is = base + s;
                            hn += g * (fvDZVZ[Z(is) * Z(q) + Z(ia)] - fvDU[Z(ia)] * fvDU[Z(is)]);
                            if (bkl != nullptr)
                                for (int i = 0; i < p; ++i)
                                    for (int j = 0; j < p; ++j)
                                        bkl[Z(i) * Z(p) + Z(j)] +=
                                            g * fvDZVX[Z(ia) * Z(p) + Z(i)] * fvDZVX[Z(is) * Z(p) + Z(j)];
                        }
                }
                if (bkl != nullptr)
                    hn += densek::TraceWithP(bkl, fvDenseP, p);
            }
            AddToHess(fHessCommon, k, l, hc);
            if (newton)
                AddToHess(hessNewton, k, l, hn);
            if (t != nullptr)
                AddToHess(*fpHessREML, k, l, -2.0 * densek::TraceWithP(t, fvDenseP, p));
        }
    }
    return true;
}

bool GLMMAccumStats::FinishComputeDeriv() {
    if (!fbDerivPass)
        return Fail(kBadRequest);
    if (fbEliminatedPass)
        return FinishEliminatedDeriv();
    if (fbDiagonalR && !fbIsNominal && !fbIsOrdinal)
        CollectDataInfoForRDeriv();
    if (!ProcessSuperSubject())
        return Fail(kBadRequest);
    const bool reml = fThetaEstType == GLMMConst_800::THETA_REPL;
    if (fbWantGradient) {
        for (int k = 0; k < fNGParams; ++k)
            fvGradient[Z(k)] =
                fvGradTraceG[Z(k)] + fvGradQuadG[Z(k)] + (reml ? fvGradREMLG[Z(k)] : 0.0);
        for (int k = 0; k < fNRParams; ++k)
            fvGradient[Z(fNGParams + k)] =
                fvGradTraceR[Z(k)] + fvGradQuadR[Z(k)] + (reml ? fvGradREMLR[Z(k)] : 0.0);
    }
    if (fbWantHessian) {
        const int p = fNFixed;
        const bool newton = fHessianMethod == AkConst::HESSIAN_NEWTON_RAPHSON;
        if (p > 0 && (newton || reml)) {
            for (int i = 0; i < fNTheta; ++i) {
                for (int j = 0; j <= i; ++j) {
                    if (newton) {
                        const std::vector<double>& wi = fvXvdvResid[Z(i)];
                        const std::vector<double>& wj = fvXvdvResid[Z(j)];
                        if (wi.size() == Z(p) && wj.size() == Z(p))
                            AddToHess(*fpHessNewton, i, j, 2.0 * densek::Quad(wi.data(), fvDenseP.data(), wj.data(), p));
                    }
                    if (reml) {
                        // -tr(B_i P B_j P).
                        const AkSymMatrix& bi = *fvXvdvX[Z(i)];
                        const AkSymMatrix& bj = *fvXvdvX[Z(j)];
                        double* a = densek::Zeroed(fvSmallWork1, Z(p) * Z(p));
                        double* b = densek::Zeroed(fvSmallWork2, Z(p) * Z(p));
                        for (int r = 0; r < p; ++r)
                            for (int c = 0; c < p; ++c) {
                                a[Z(r) * Z(p) + Z(c)] = bi.GetElem(r, c);
                                b[Z(r) * Z(p) + Z(c)] = bj.GetElem(r, c);
                            }
                        double* ap = densek::Zeroed(fvSmallWork3, Z(p) * Z(p));
                        densek::Mul(a, fvDenseP.data(), p, p, p, ap);
                        double* bp = densek::Zeroed(fvBlkWork1, Z(p) * Z(p));
                        densek::Mul(b, fvDenseP.data(), p, p, p, bp);
                        AddToHess(*fpHessREML, i, j, -densek::TraceProd(ap, bp, p));
                    }
                }
            }
        }
        if (newton) {
            ComputeNewtonHess();
            for (auto& w : fvXvdvResid)
                w.clear();
        } else {
            ComputeFisherHess();
        }
    }
    fbDerivPass = false;
    fbWantHessian = false;
    fbWantGradient = false;
    return true;
}

void GLMMAccumStats::ComputeNewtonHess() {
    const int n = fHessCommon.GetNRows();
    const bool reml = fThetaEstType == GLMMConst_800::THETA_REPL && fpHessREML != nullptr;
    fHessian.SetNRows(n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double v = fHessCommon.GetElem(i, j);
            if (fpHessNewton != nullptr)
                v += fpHessNewton->GetElem(i, j);
            if (reml)
                v += fpHessREML->GetElem(i, j);
            fHessian.SetElem(i, j, v);
        }
}

// The expected information: minus the trace terms, and for the restricted likelihood minus its
// own terms as well, which makes tr(P Vdot_k P Vdot_l), the expectation of the Newton-Raphson
// form (its residual terms have expectation -2 times the trace terms).
void GLMMAccumStats::ComputeFisherHess() {
    const int n = fHessCommon.GetNRows();
    const bool reml = fThetaEstType == GLMMConst_800::THETA_REPL && fpHessREML != nullptr;
    fHessian.SetNRows(n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            fHessian.SetElem(i, j, -(fHessCommon.GetElem(i, j) + (reml ? fpHessREML->GetElem(i, j) : 0.0)));
}

bool GLMMAccumStats::ComputeGInverse() {
    const AkSymBlockDiagMatrix& g = fpCovManager->GetG();
    fpGInverse = std::make_unique<AkSymBlockDiagMatrix>();
    AkSymMatrix dense;
    AkSymMatrix inverse;
    std::vector<double> diag;
    for (int b = 0; b < g.GetNBlocks(); ++b) {
        const int n = g.GetBlockSize(b);
        const int start = g.GetBlockStartIndex(b);
        if (n <= 0 || start < 0)
            return Fail(kBadRequest);
        if (g.GetIsBlockDiagonal(b)) {
            // A variance held at 0 (on its bound) is redundant: its entry of the inverse is 0
            // rather than an infinity, as the Cholesky inverse does for a dense block.
            double largest = 0.0;
            for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(g.GetElem(start + i, start + i)));
            AkDiagMatrix inv(n, true);
            std::vector<double>& values = inv.AsVector();
            for (int i = 0; i < n; ++i) {
                const double v = g.GetElem(start + i, start + i);
                values[Z(i)] = v > fSingularityTol * largest && v > 0.0 ? 1.0 / v : 0.0;
            }
            if (fpGInverse->AddBlock(inv) < 0)
                return Fail(kBadRequest);
            continue;
        }
        if (!dense.SetNRows(n, true))
            return Fail(kBadRequest);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) dense.SetElem(i, j, g.GetElem(start + i, start + j));
        dense.GetNCheckDiagonal(diag, fSingularityTol, 1.0);
        if (dense.CholInverse(diag, fSingularityTol, inverse) < 0)
            return Fail(kBadRequest);
        if (fpGInverse->AddBlock(inverse) < 0)
            return Fail(kBadRequest);
    }
    return true;
}

bool GLMMAccumStats::ComputeFirstDerivG() {
    if (fvNzDerivGBlk.empty())
        fvNzDerivGBlk.assign(Z(fNGParams), {nullptr, 0});
    if (fvOwnedDerivGBlk.size() != Z(fNGParams))
        fvOwnedDerivGBlk.resize(Z(fNGParams));
    for (int k = 0; k < fNGParams; ++k) {
        IAkSymMatrix* block = nullptr;
        int offset = 0;
        int count = 0;
        if (!GetNZBlockInFirstDerivGMat(k, block, offset, count))
            return false;
        std::unique_ptr<AkSymBlockDiagMatrix>& owned = fvOwnedDerivGBlk[Z(k)];
        if (owned == nullptr)
            owned = std::make_unique<AkSymBlockDiagMatrix>();
        else
            owned->ClearAll();
        for (int c = 0; c < count; ++c)
            if (owned->AddBlock(*block) < 0)
                return Fail(kBadRequest);
        fvNzDerivGBlk[Z(k)] = {owned.get(), offset};
    }
    return true;
}

} // namespace AkGLMM_800
