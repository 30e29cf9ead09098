// The beta-and-gamma pass and the post-estimation pass of the accumulated statistics.
//
// Both close a super-subject as the log-likelihood pass does (augmentation of mmeMatrix with the
// Cholesky factor L of G, sweep of the q leading pivots), and then read what the sweep leaves:
// with rows [augmented random block (q) | X (p) | Z (q) | nu], the Z rows hold Z'V^-1X and
// Z'V^-1nu, the X rows X'V^-1X and X'V^-1nu, the last element nu'V^-1nu, and the leading block
// -(I + L'Z'R*^-1 Z L)^-1, so that L (that block) L' = -(Z'R*^-1 Z + G^-1)^-1.
//
// The beta-and-gamma pass predicts the random effects, G Z'V^-1(nu - X beta) with the beta held
// before the pass, and recomputes beta from its totals. Each super-subject's predictions go to
// position (super-subject index) * q, the rank the response adapter and the scorer read them by,
// whatever order the records come in.
//
// The post-estimation pass leaves C11 = (X'V^-1X)^- in pMatrix, per super-subject the first term
// of C22, (Z'R*^-1 Z + G^-1)^-1, as block (super-subject index) of c22FirstPart and the left
// factor G Z'V^-1X of C21 = -G Z'V^-1X C11 as rows (index) * q .. of c21LeftPart, so that both
// follow the random-parameter layout as gamma and the Satterthwaite matrices do, the sandwich C11 (sum u u') C11 with
// u = X'V^-1(nu - X beta) per super-subject under robust covariance, and the Pearson statistic
// sum (nu'V^-1nu - beta'X'V^-1nu).

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace AkGLMM_800 {

using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

namespace {

constexpr long kBadRequest = ReVero_820::AkLsqStatus::kBadRequest;

} // namespace

bool GLMMAccumStats::CloseRandomBlock() {
    const int q = fNRandom;
    const int p = fNFixed;
    if (!fMmeMatrix.AugmentUsingBlockDiagL(p, q, *fpGCholesky))
        return Fail(kBadRequest);
    ZeroOutDiagonal(fMmeMatrix);
    if (fSuperSubjectKept.Size() != q)
        fSuperSubjectKept.Resize(q, false);
    double logDet = 0.0;
    return SweepLeading(fMmeMatrix, q, fSuperSubjectKept, logDet);
}

bool GLMMAccumStats::ComputeGammaBySuperSubj() {
    if (fbEliminatedPass)
        return EliminatedGamma();
    const int q = fNRandom;
    const int p = fNFixed;
    if (!fbIsNominal && !fbIsOrdinal && !fbDiagonalR && !fvRBlockRows.empty() && !ProcessRBlock())
        return Fail(kBadRequest);
    if (q > 0) {
        if (!CloseRandomBlock())
            return false;
        const std::size_t first = static_cast<std::size_t>(fSSIndex) * static_cast<std::size_t>(q);
        if (fSSIndex < 0 || first + static_cast<std::size_t>(q) > fvGamma.size() || fpGMatrix == nullptr)
            return Fail(kBadRequest);
        // a = Z'V^-1 nu - Z'V^-1X beta, then gamma = G a.
        fvZVinvResid.resize(static_cast<std::size_t>(q));
        if (!fMmeMatrix.ExtractPartOfLastRow(q + p, q, fvZVinvResid))
            return Fail(kBadRequest);
        if (p > 0) {
            bool ok = fZRinvX.Resize(q, p);
            fZRinvX.Clear();
            ok = ok && fMmeMatrix.ExtractBlockInLowTriangular(q + p, q, q, p, fZRinvX);
            ok = ok && fZRinvX.ComputeRV(fvBeta, fvZRinvResid);
            if (!ok)
                return Fail(kBadRequest);
            for (std::size_t i = 0; i < static_cast<std::size_t>(q); ++i)
                fvZVinvResid[i] -= fvZRinvResid[i];
        }
        if (!fpGMatrix->ComputeSV(fvZVinvResid, fvZRinvResid))
            return Fail(kBadRequest);
        std::copy(fvZRinvResid.begin(), fvZRinvResid.begin() + q, fvGamma.begin() + static_cast<std::ptrdiff_t>(first));
    }
    if (p > 0 && !fMmeMatrix.ExtractBlockAndLastRow(q, p, fXvxBlock))
        return Fail(kBadRequest);
    fMmeMatrix.Clear();
    return true;
}

bool GLMMAccumStats::FinishComputeGamma() {
    // A pass without records has no super-subject to close.
    if (fbSuperSubjectOpen && !ComputeGammaBySuperSubj())
        return false;
    const int p = fNFixed;
    if (p > 0) {
        fBetaRedundancy.Resize(p, false);
        fBetaRedundancy.SetRange(0, p - 1, false);
        double logDet = 0.0;
        if (!SweepFixedBlock(fBetaRedundancy, logDet))
            return false;
        fvBeta.resize(static_cast<std::size_t>(p));
        for (int i = 0; i < p; ++i)
            fvBeta[static_cast<std::size_t>(i)] = fBetaRedundancy.IsIn(i) ? fXvxBlock.GetElem(p, i) : 0.0;
    }
    return true;
}

bool GLMMAccumStats::CollectSatterthwaiteBySuperSubj() {
    if (!fbIsNominal && !fbIsOrdinal)
        return ComputeMats4Satterthwaite();
    // Multinomial targets: the pass's cross products already carry the weights divided by the
    // last theta (the scale parameter); the derivative by it divides once more.
    const int q = fNRandom;
    const int p = fNFixed;
    const double scale = 1.0 / (*fpTheta)[static_cast<std::size_t>(fNTheta - 1)];
    if (p > 0) {
        AkSymMatrix* c11 = fvDerivC11[static_cast<std::size_t>(fNGParams)].get();
        if (c11 == nullptr || !fMmeMatrix.ExtractDiagBlock(q, p, *c11))
            return Fail(kBadRequest);
    }
    // The per-super-subject lists exist when the preparation sized them (p > 0 and q > 0).
    if (q < 1 || fvWzzDeriv4RParams.empty())
        return true;
    const std::size_t s = static_cast<std::size_t>(fSSIndex);
    if (fSSIndex < 0 || s >= fvWzzDeriv4RParams.size() || fvWzzDeriv4RParams[s].empty() ||
        s >= fvWzxDeriv4RParams.size() || fvWzxDeriv4RParams[s].empty())
        return Fail(kBadRequest);
    auto wzx = std::make_unique<AkRectMatrix>(q, p, true);
    if (!fMmeMatrix.ExtractBlockInLowTriangular(q + p, q, q, p, *wzx))
        return Fail(kBadRequest);
    for (int i = 0; i < q; ++i)
        for (int j = 0; j < p; ++j)
            wzx->SetElem(i, j, wzx->GetElem(i, j) * scale);
    auto wzz = std::make_unique<AkSymMatrix>(q, true);
    if (!fMmeMatrix.ExtractDiagBlock(q + p, q, *wzz))
        return Fail(kBadRequest);
    wzz->MultiplyByNumber(scale);
    fvWzxDeriv4RParams[s][0] = std::move(wzx);
    fvWzzDeriv4RParams[s][0] = std::move(wzz);
    return true;
}

bool GLMMAccumStats::SizeRandomPostEstParts() {
    if (fpC22FirstPart == nullptr || fpC21LeftPart == nullptr)
        return false;
    const int q = fNRandom;
    const int nSuperSubjects = std::max(fpDesignMatrix->GetNSuperSubjects(), 1);
    if (fSSIndex < 0 || fSSIndex >= nSuperSubjects)
        return false;
    if ((fSweptLBlock.GetNRows() != q && !fSweptLBlock.SetNRows(q, true)) ||
        (fNegCzz.GetNRows() != q && !fNegCzz.SetNRows(q, true)))
        return false;
    if (fpC22FirstPart->GetNBlocks() == nSuperSubjects)
        return true;
    // A zero block per super-subject; a super-subject without records keeps it.
    fNegCzz.Clear();
    for (int s = fpC22FirstPart->GetNBlocks(); s < nSuperSubjects; ++s) {
        if (fpC22FirstPart->AddBlock(fNegCzz) < 0)
            return false;
    }
    if (!fpC21LeftPart->Resize(nSuperSubjects * q, fNFixed))
        return false;
    fpC21LeftPart->Clear();
    return true;
}

bool GLMMAccumStats::ComputePostEstBySuperSubj() {
    if (fbEliminatedPass)
        return EliminatedPostEst();
    const int q = fNRandom;
    const int p = fNFixed;
    if (!fbIsNominal && !fbIsOrdinal && !fbDiagonalR && !fvRBlockRows.empty() && !ProcessRBlock())
        return Fail(kBadRequest);
    // The Satterthwaite step keeps its own status (303, 230023, or 230055 while it is missing).
    if (fbWantSatterthwaite && fNRParams > 0 && !CollectSatterthwaiteBySuperSubj())
        return false;
    // Redundant fixed parameters take no part.
    for (int i = 0; i < p; ++i) {
        if (!fBetaRedundancy.IsIn(i))
            fMmeMatrix.ZeroOut(q + i);
    }
    if (q >= 1) {
        if (!CloseRandomBlock())
            return false;
        if (fpGMatrix == nullptr || !SizeRandomPostEstParts())
            return Fail(kBadRequest);
        // (Z'R*^-1 Z + G^-1)^-1 = -L (swept leading block) L', the super-subject's block.
        if (!fMmeMatrix.ExtractDiagBlock(0, q, fSweptLBlock) || !fSweptLBlock.ComputeLSLTrans(*fpGCholesky, fNegCzz))
            return Fail(kBadRequest);
        fNegCzz.MultiplyByNumber(-1.0);
        if (!fpC22FirstPart->ReplaceBlock(fSSIndex, fNegCzz))
            return Fail(kBadRequest);
        fSweptLBlock.Clear();
        fNegCzz.Clear();
        if (p > 0) {
            // (Z'V^-1X)' G (p x q), written transposed: the super-subject's q rows G Z'V^-1X.
            bool ok = fZRinvX.Resize(q, p);
            fZRinvX.Clear();
            ok = ok && fMmeMatrix.ExtractBlockInLowTriangular(q + p, q, q, p, fZRinvX);
            ok = ok && fpGMatrix->ComputeRTransS(fZRinvX, fRDerivRectWork);
            if (!ok)
                return Fail(kBadRequest);
            const int first = fSSIndex * q;
            for (int i = 0; i < q; ++i)
                for (int j = 0; j < p; ++j)
                    fpC21LeftPart->SetElem(first + i, j, fRDerivRectWork.GetElem(j, i));
            fZRinvX.Clear();
        }
    }
    const int last = 2 * q + p;
    const double nuVNu = fMmeMatrix.GetElem(last, last);
    if (p < 1) {
        fPearsonChiSq += nuVNu;
    } else {
        // v = X'V^-1 nu.
        fvXvNu.resize(static_cast<std::size_t>(p));
        if (!fMmeMatrix.ExtractPartOfLastRow(q, p, fvXvNu))
            return Fail(kBadRequest);
        if (fCovbType == AkConst::COVB_ROBUST) {
            // u = X'V^-1 (nu - X beta) = v - (X'V^-1X) beta.
            if (fpRobustMeat == nullptr || !fMmeMatrix.SubSymSV(p, q, fvBeta, fvZVinvResid))
                return Fail(kBadRequest);
            fvZVinvResid.resize(static_cast<std::size_t>(p));
            for (std::size_t i = 0; i < static_cast<std::size_t>(p); ++i)
                fvZVinvResid[i] = fvXvNu[i] - fvZVinvResid[i];
            fpRobustMeat->IncrementByVV(fvZVinvResid.data(), 1.0);
        }
        if (!fMmeMatrix.ExtractBlockAndLastRow(q, p, fXvxBlock))
            return Fail(kBadRequest);
        double fitted = 0.0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(p); ++i)
            fitted += fvXvNu[i] * fvBeta[i];
        fPearsonChiSq += nuVNu - fitted;
    }
    fMmeMatrix.Clear();
    return true;
}

bool GLMMAccumStats::FinishComputePostEst() {
    // Only a post-estimation pass has the sums this finish reads.
    if (!fbPostEstPass)
        return Fail(kBadRequest);
    const bool satterthwaite = fbWantSatterthwaite && fNRParams > 0;
    if (!fbIsNominal && !fbIsOrdinal && fbDiagonalR && satterthwaite)
        CollectDataInfoForRDeriv();
    if (fbSuperSubjectOpen && !ComputePostEstBySuperSubj()) {
        // A missing step keeps its own code; anything else is a numerical failure of the pass.
        if (fStatus.GetErrorCode() != GLMMStatus::kInternalError)
            Fail(GLMMStatus::kNumericalFailure);
        return false;
    }
    const int p = fNFixed;
    if (p >= 1) {
        ReVero_820::AkBitSet swept(p);
        double logDet = 0.0;
        if (!SweepFixedBlock(swept, logDet))
            return false;
        fXvxBlock.ExtractFirstNRows(fPMatrix);
        for (int i = 0; i < p; ++i) {
            if (!fBetaRedundancy.IsIn(i))
                fPMatrix.ZeroOut(i);
        }
        // The sweep leaves -(X'V^-1X)^-; the covariance of the estimates has the other sign.
        fPMatrix.MultiplyByNumber(-1.0);
        if (fCovbType == AkConst::COVB_ROBUST) {
            if (fpRobustMeat == nullptr || fpCovbMatrix == nullptr ||
                !fPMatrix.ComputeGSG(*fpRobustMeat, *fpCovbMatrix))
                return Fail(GLMMStatus::kNumericalFailure);
            fpRobustMeat.reset();
        }
    }
    if (satterthwaite && !FinishMats4Satterthwaite())
        return false;
    fbPostEstPass = false;
    return true;
}

bool GLMMAccumStats::FinishMats4Satterthwaite() {
    if (fbIsNominal || fbIsOrdinal) {
        AkSymMatrix* last = fNTheta > 0 ? fvDerivC11[static_cast<std::size_t>(fNTheta - 1)].get() : nullptr;
        if (last != nullptr)
            last->MultiplyByNumber(1.0 / (*fpTheta)[static_cast<std::size_t>(fNTheta - 1)]);
    }
    if (!fbTransformedX || fNFixed < 1)
        return true;
    // Back to the scale of the untransformed X: by the inverse of the rectangular scale matrix
    // with an intercept, by the inverse of the diagonal scale factors without one.
    const bool intercept = fpDesignMatrix->GetSettings().GetInterceptUse();
    const int p = fNFixed;
    if (intercept ? fpRectScaleInv == nullptr : fpDiagScale == nullptr)
        return Fail(kBadRequest);
    if (!intercept) {
        if (!fRWorkRect2.Resize(p, p))
            return Fail(kBadRequest);
        fRWorkRect2.Clear();
        const std::vector<double>& d = fpDiagScale->AsVectorConst();
        if (static_cast<int>(d.size()) != p)
            return Fail(kBadRequest);
        for (int i = 0; i < p; ++i)
            fRWorkRect2.SetElem(i, i, d[static_cast<std::size_t>(i)] != 0.0 ? 1.0 / d[static_cast<std::size_t>(i)] : 0.0);
    }
    const AkRectMatrix& inverse = intercept ? *fpRectScaleInv : fRWorkRect2;
    for (int k = 0; k < fNRParams; ++k) {
        AkSymMatrix* c11 = fvDerivC11[static_cast<std::size_t>(fNGParams + k)].get();
        if (c11 == nullptr)
            continue;
        if (!c11->ComputeRTransSR(inverse, fPPWork1))
            return Fail(kBadRequest);
        *c11 = fPPWork1;
        for (auto& perSS : fvWzxDeriv4RParams) {
            AkRectMatrix* wzx = k < static_cast<int>(perSS.size()) ? perSS[static_cast<std::size_t>(k)].get() : nullptr;
            if (wzx == nullptr)
                continue;
            if (!wzx->ComputeMatrixProduct(inverse, fRWorkRect))
                return Fail(kBadRequest);
            *wzx = fRWorkRect;
        }
    }
    return true;
}

} // namespace AkGLMM_800
