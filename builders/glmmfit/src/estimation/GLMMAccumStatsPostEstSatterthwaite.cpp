// The Satterthwaite matrices of a general target's super-subject in the post-estimation pass.
//
// For every residual parameter f and every kept R block m of the super-subject, with
// W_f = R*^-1 Rdot*_f R*^-1 (R* = D R D, D the block's 1/sqrt(weight) diagonal; for a diagonal R
// the frequency weights multiply its diagonal):
//   derivC11[nG + f]            += X_m' W_f X_m   (summed over all super-subjects)
//   wzzDeriv4RParams[s][f]      += Z_m' W_f Z_m   (super-subject s, by its index)
//   wzxDeriv4RParams[s][f]      += Z_m' W_f X_m
// The block's R^-1, Rdot and W come from the same block builder the derivative passes use; with
// the random-effect corrections set to zero its rows are the plain X and Z rows of the block.

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "GLMMAccumStatsDense.h"
#include "lsqcore/AkLsqStatus.h"

#include <memory>
#include <vector>

namespace AkGLMM_800 {

using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;
using densek::Z;

namespace {

constexpr long kBadRequest = ReVero_820::AkLsqStatus::kBadRequest;

} // namespace

bool GLMMAccumStats::ComputeMats4Satterthwaite() {
    const int q = fNRandom;
    const int p = fNFixed;
    const int nG = fNGParams;
    // The per-super-subject lists exist when the preparation sized them (p > 0 and q > 0).
    const bool perSuperSubject = q > 0 && fNRParams > 0 && !fvWzzDeriv4RParams.empty();
    const std::size_t s = static_cast<std::size_t>(fSSIndex);
    if (perSuperSubject) {
        if (fSSIndex < 0 || s >= fvWzzDeriv4RParams.size() || s >= fvWzxDeriv4RParams.size() ||
            fvWzzDeriv4RParams[s].size() != Z(fNRParams) || fvWzxDeriv4RParams[s].size() != Z(fNRParams))
            return Fail(kBadRequest);
        // A super-subject index met again (its records not contiguous) replaces, and so frees,
        // the matrices of its earlier run.
        for (int f = 0; f < fNRParams; ++f) {
            fvWzzDeriv4RParams[s][Z(f)] = std::make_unique<AkSymMatrix>(q, true);
            fvWzxDeriv4RParams[s][Z(f)] = std::make_unique<AkRectMatrix>(q, p, true);
            if (fvWzzDeriv4RParams[s][Z(f)]->GetNRows() != q || fvWzxDeriv4RParams[s][Z(f)]->GetNRows() != q)
                return Fail(kBadRequest);
        }
    }
    if (p > 0 && fvDerivC11.size() != Z(fNTheta))
        return Fail(kBadRequest);

    // No correction of the block rows by the random effects: X and Z as the records give them.
    densek::Zeroed(fvDNegGamma, Z(q));
    densek::Zeroed(fvDNegCZRX, Z(q) * Z(p));
    for (int m = 0; m < fNKeptRBlocks; ++m) {
        if (!BuildRInfo(m))
            return false;
        const int n = fBlkN;
        const bool diag = fbBlkDiag;
        const int group = fvRBlockGroups[Z(m)];
        for (int o = 0; o < fNRParamsInGroup; ++o) {
            if (!fvBlkUsed[Z(o)])
                continue;
            const int f = fNRParamsInGroup * group + o;
            if (f >= fNRParams)
                return Fail(kBadRequest);
            // W with the frequency weights on its diagonal.
            const std::vector<double>& w = fvBlkW[Z(o)];
            double* wf = densek::Zeroed(fvBlkWork2, w.size());
            for (std::size_t i = 0; i < w.size(); ++i) wf[i] = w[i];
            for (int i = 0; i < n; ++i) {
                const double fi = fvBlkFreq[Z(i)];
                if (diag)
                    wf[i] *= fi;
                else
                    wf[Z(i) * Z(n) + Z(i)] *= fi;
            }
            if (p > 0) {
                double* wx = densek::Zeroed(fvBlkWX, Z(n) * Z(p));
                densek::SymApply(wf, diag, n, fvBlkX.data(), p, wx);
                AkSymMatrix* c11 = fvDerivC11[Z(nG + f)].get();
                if (c11 == nullptr || c11->GetNRows() != p)
                    return Fail(kBadRequest);
                double* xwx = densek::Zeroed(fvSmallWork1, Z(p) * Z(p));
                densek::CrossMul(fvBlkX.data(), wx, n, p, p, xwx, false);
                for (int i = 0; i < p; ++i)
                    for (int j = 0; j <= i; ++j) c11->SetElem(i, j, c11->GetElem(i, j) + xwx[Z(i) * Z(p) + Z(j)]);
                if (perSuperSubject) {
                    double* zwx = densek::Zeroed(fvSmallWork2, Z(q) * Z(p));
                    densek::CrossMulSparseLeft(fvBlkZStart, fvBlkZCols, fvBlkZVals, wx, n, q, p, zwx, false);
                    AkRectMatrix& acc = *fvWzxDeriv4RParams[s][Z(f)];
                    for (int i = 0; i < q; ++i)
                        for (int j = 0; j < p; ++j) acc.SetElem(i, j, acc.GetElem(i, j) + zwx[Z(i) * Z(p) + Z(j)]);
                }
            }
            if (perSuperSubject) {
                double* zwz = densek::Zeroed(fvSmallWork3, Z(q) * Z(q));
                AddZWZ(wf, diag, n, zwz);
                AkSymMatrix& acc = *fvWzzDeriv4RParams[s][Z(f)];
                for (int i = 0; i < q; ++i)
                    for (int j = 0; j <= i; ++j) acc.SetElem(i, j, acc.GetElem(i, j) + zwz[Z(i) * Z(q) + Z(j)]);
            }
        }
        ClearTempMat4RDeriv();
    }

    // The kept blocks of the super-subject are done with; their storage stays for the next one.
    for (int m = 0; m < fNKeptRBlocks; ++m) {
        if (Z(m) < fvRBlockXRows.size() && fvRBlockXRows[Z(m)] != nullptr)
            fvRBlockXRows[Z(m)]->Clear();
        if (Z(m) < fvRBlockZRows.size() && fvRBlockZRows[Z(m)] != nullptr)
            fvRBlockZRows[Z(m)]->Clear();
    }
    fNKeptRBlocks = 0;
    fvRBlockGroups.clear();
    fLastRBlock = 0;
    return true;
}

} // namespace AkGLMM_800
