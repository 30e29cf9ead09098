// Preparation of a pass of the accumulated statistics: pass flags, the G factor at the current
// thetas, the working matrices and the counts.

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/estimation/GLMMEliminatedMME.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"

namespace AkGLMM_800 {

using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymBlockDiagMatrix;
using ReVero_820::AkSymMatrix;

bool GLMMAccumStats::RefreshG() {
    if (fNRandom <= 0)
        return true;
    *fpGCholesky = fpCovManager->GetG();
    double minPivot = 0.0;
    if (fpGCholesky->LTChol(fSingularityTol, minPivot, true) == -1)
        return Fail(GLMMStatus::kNumericalFailure);
    return true;
}

bool GLMMAccumStats::SizeMatrices() {
    // A pass on the eliminated equations does not use the dense mixed-model matrix.
    bool sized = fbEliminatedPass ? fMmeMatrix.SetNRows(0, true) : fMmeMatrix.SetNRows(2 * fNRandom + fNFixed + 1, true);
    if (fbEliminatedPass) {
        fpEliminated->StartPass();
        // The cross products of the columns of groups at 0, when the pass's equations leave them out.
        const std::size_t zeros = ElimPassReduced() ? fvElimZeroColumns.size() : 0;
        const std::size_t width = static_cast<std::size_t>(fNFixed + ElimPassRandomColumns() + 1);
        fvElimZeroCross.assign(zeros * width, 0.0);
        fvElimZeroZero.assign(zeros * zeros, 0.0);
    }
    sized = fXvxBlock.SetNRows(fNFixed + 1, true) && sized;
    if (!sized)
        return Fail(GLMMStatus::kInsufficientMemory);
    fNWCases = 0.0;
    fNCases = 0.0;
    fvSuperSubjectValues.clear();
    fbSuperSubjectOpen = false;
    // What a failed pass may have left of its repeated subjects.
    fvRBlockRows.clear();
    fvRBlockWeights.clear();
    fvCurRowFactors.clear();
    fvCurRInvDiag.clear();
    fvCurY.clear();
    fvRBlockGroups.clear();
    fLastRBlock = 0;
    fNKeptRBlocks = 0;
    for (auto& rows : fvRBlockXRows)
        if (rows != nullptr)
            rows->Clear();
    for (auto& rows : fvRBlockZRows)
        if (rows != nullptr)
            rows->Clear();
    if (fpXzyRows != nullptr)
        fpXzyRows->Clear();
    fpCovManager->ResetConceptRMat();
    return true;
}

bool GLMMAccumStats::UpdatePreparation(UpdateRowTypes kind) {
    if (kind < UPDATE_LOGLIKELIHOOD || kind > UPDATE_POST_ESTIMATION)
        return Fail(ReVero_820::AkLsqStatus::kBadRequest);
    // One kind of pass at a time: flags a failed pass left behind are dropped.
    fbLLPass = false;
    fbDerivPass = false;
    fbWantHessian = false;
    fbWantGradient = false;
    fbPostEstPass = false;
    fbEliminatedPass = false;

    switch (kind) {
    case UPDATE_LOGLIKELIHOOD:
    case UPDATE_LOGLIKELIHOOD_KEEP:
        if (!RefreshG())
            return false;
        EliminationApplies();
        fbLLPass = true;
        fLogDetV = 0.0;
        fResidQuad = 0.0;
        fLogDetXVX = 0.0;
        return SizeMatrices();

    case UPDATE_GRADIENT_HESSIAN:
    case UPDATE_GRADIENT:
    case UPDATE_HESSIAN: {
        fbDerivPass = true;
        bool sized = true;
        const int q = fNRandom;
        const int p = fNFixed;
        // The eliminated equations need none of the dense road's q x q work areas; they read
        // G's factor at these thetas for a group of lower rank.
        if (q > 0 && !RefreshG())
            return false;
        const bool eliminated = EliminationApplies();
        if (kind != UPDATE_GRADIENT) {
            fbWantHessian = true;
            fHessian.Clear();
            fHessCommon.Clear();
            if (fHessianMethod == AkConst::HESSIAN_NEWTON_RAPHSON && fpHessNewton != nullptr)
                fpHessNewton->Clear();
            if (fThetaEstType == GLMMConst_800::THETA_REPL) {
                if (fpHessREML != nullptr)
                    fpHessREML->Clear();
                for (auto& m : fvXvdvX)
                    sized = m->SetNRows(p, true) && sized;
                for (auto& m : fvZRdVxPerR) {
                    if (eliminated)
                        break;
                    sized = m->Resize(q, p) && sized;
                    m->Clear();
                }
            }
            for (auto& m : fvCzzZWzPerR) {
                if (eliminated)
                    break;
                sized = m->Resize(q, q) && sized;
                m->Clear();
            }
        }
        if (kind != UPDATE_HESSIAN) {
            fbWantGradient = true;
            fvGradTraceG.assign(static_cast<std::size_t>(fNGParams), 0.0);
            fvGradQuadG.assign(static_cast<std::size_t>(fNGParams), 0.0);
            fvGradREMLG.assign(static_cast<std::size_t>(fNGParams), 0.0);
            fvGradTraceR.assign(static_cast<std::size_t>(fNRParams), 0.0);
            fvGradQuadR.assign(static_cast<std::size_t>(fNRParams), 0.0);
            fvGradREMLR.assign(static_cast<std::size_t>(fNRParams), 0.0);
            fvGradient.assign(static_cast<std::size_t>(std::max(fNTheta, 0)), 0.0);
        }
        if (fbWantHessian && fHessianMethod == AkConst::HESSIAN_NEWTON_RAPHSON)
            for (auto& w : fvXvdvResid)
                w.assign(static_cast<std::size_t>(p), 0.0);
        for (AkSymMatrix& m : fvZWzPerR)
            sized = m.SetNRows(eliminated ? 0 : q, true) && sized;
        // P and beta of the preceding log-likelihood pass at the same thetas, the G derivatives
        // at these thetas, and the set of R parameters met in a super-subject.
        fvDenseP.assign(static_cast<std::size_t>(p) * static_cast<std::size_t>(p), 0.0);
        if (fPMatrix.GetNRows() == p)
            for (int i = 0; i < p; ++i)
                for (int j = 0; j < p; ++j)
                    fvDenseP[static_cast<std::size_t>(i * p + j)] = fPMatrix.GetElem(i, j);
        // Without a preceding log-likelihood pass beta is 0 and every fixed parameter kept.
        if (static_cast<int>(fvBeta.size()) != p)
            fvBeta.assign(static_cast<std::size_t>(p), 0.0);
        if (fBetaRedundancy.Size() != p)
            fBetaRedundancy.Resize(p, true);
        if (fRParamsUsed.Size() != std::max(fNRParams, 1))
            fRParamsUsed.Resize(std::max(fNRParams, 1), false);
        fRParamsUsed.SetRange(0, std::max(fNRParams, 1) - 1, false);
        if (q > 0 && !CacheGDerivatives())
            return false;
        sized = fZRinvX.Resize(q, p) && sized;
        fZRinvX.Clear();
        sized = fZRinvZ.SetNRows(eliminated ? 0 : q, true) && sized;
        if (!sized)
            return Fail(GLMMStatus::kInsufficientMemory);
        return SizeMatrices();
    }

    case UPDATE_BETA_GAMMA:
        if (fNRandom > 0) {
            fpGMatrix = &fpCovManager->GetG();
            if (!RefreshG())
                return false;
            EliminationApplies();
        }
        // q predictions per super-subject, at the super-subject's index times q.
        fvGamma.assign(static_cast<std::size_t>(std::max(fpDesignMatrix->GetNSuperSubjects(), 1)) *
                           static_cast<std::size_t>(fNRandom),
                       0.0);
        return SizeMatrices();

    case UPDATE_POST_ESTIMATION: {
        const int q = fNRandom;
        const int p = fNFixed;
        // The sandwich sums the super-subjects' scores X'V^-1 (nu - X beta); the one score of a
        // single super-subject vanishes at beta, and with it the sandwich: as without
        // super-subjects, the model-based covariance is used.
        if (fCovbType == AkConst::COVB_ROBUST && fpDesignMatrix != nullptr && fpDesignMatrix->GetNSuperSubjects() < 2) {
            frWarnings.AddWarning(GLMMStatus::Warning(GLMMStatus::kRobustWithoutSubjects), 1);
            frWarnings.AddWarning(GLMMStatus::Warning(GLMMStatus::kRobustSEWithoutSubjects), 1);
            fCovbType = AkConst::COVB_MODEL;
        }
        if (p > 0 && fCovbType == AkConst::COVB_ROBUST) {
            fpRobustMeat = std::make_unique<AkSymMatrix>(p, true);
            if (fpRobustMeat->GetNRows() <= 0)
                return Fail(GLMMStatus::kInsufficientMemory);
            fpCovbMatrix = std::make_unique<AkSymMatrix>();
        }
        bool factored = true;
        if (q > 0) {
            fpC22FirstPart = std::make_unique<AkSymBlockDiagMatrix>();
            fpC21LeftPart = std::make_unique<AkRectMatrix>(0, p, true);
            fpGMatrix = &fpCovManager->GetG();
            factored = RefreshG();
            // The sandwich sums each super-subject's score, which equations holding every
            // super-subject at once do not form: the dense road's pass, one super-subject at a time.
            if (factored && EliminationApplies() && fCovbType == AkConst::COVB_ROBUST && EliminatedSpansSuperSubjects())
                fbEliminatedPass = false;
            if (factored && !fZRinvX.Resize(q, p))
                return Fail(GLMMStatus::kInsufficientMemory);
            if (!fpCovManager->IsGMatPd()) {
                const AkCommon_820::AkStatus warning = GLMMStatus::Warning(GLMMStatus::kGNotPositiveDefinite);
                frWarnings.AddWarning(warning, 0);
                if (!fStatus.IsError())
                    fStatus = warning;
            }
        }
        if (fbWantSatterthwaite) {
            if (p > 0) {
                fvDerivC11.clear();
                fvDerivC11.resize(static_cast<std::size_t>(std::max(fNTheta, 0)));
                for (int i = fNGParams; i < fNTheta; ++i)
                    fvDerivC11[static_cast<std::size_t>(i)] = std::make_unique<AkSymMatrix>(p, true);
                if (q > 0) {
                    const int n = fpDesignMatrix->GetNSuperSubjects();
                    fvWzxDeriv4RParams.clear();
                    fvWzzDeriv4RParams.clear();
                    fvWzxDeriv4RParams.resize(static_cast<std::size_t>(n));
                    fvWzzDeriv4RParams.resize(static_cast<std::size_t>(n));
                    for (int s = 0; s < n; ++s) {
                        fvWzxDeriv4RParams[static_cast<std::size_t>(s)].resize(static_cast<std::size_t>(fNRParams));
                        fvWzzDeriv4RParams[static_cast<std::size_t>(s)].resize(static_cast<std::size_t>(fNRParams));
                    }
                }
            }
            // G^-1 and the first G derivatives at the final thetas, for the degrees of freedom.
            if (q > 0 && (!ComputeGInverse() || !ComputeFirstDerivG()))
                return false;
        }
        fPearsonChiSq = 0.0;
        // The scale matrices relate the transformed fixed parameters to the untransformed ones.
        const bool scaled = !fbTransformedX || ComputeScaleMatrix();
        fbPostEstPass = true;
        if (!factored)
            return false;
        return SizeMatrices() && scaled;
    }
    }
    return Fail(ReVero_820::AkLsqStatus::kBadRequest);
}

} // namespace AkGLMM_800
