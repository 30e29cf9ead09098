// The log-likelihood and derivative passes of a linear mixed model on the eliminated equations
// (GLMMEliminatedMME): one random effect's diagonal block of T = [X Z]'R^-1[X Z] + diag(0, G^-1)
// eliminated, the rest dense, so that crossed random effects cost the order of the smaller
// effect, not of both together.
//
// With G = theta_k I over span k (V_k = Z_k Z_k'), R = sigma^2 W^-1 (V_sigma = W^-1), E = T^-1
// and b the random part of the solution of the equations, the restricted likelihood's pieces
// follow from E's blocks (Z'PZ = G^-1 - G^-1 E_ZZ G^-1, Z'Py = G^-1 b):
//   tr(P V_k)            = n_k / theta_k - tr E_kk / theta_k^2
//   y'P V_k P y          = b_k'b_k / theta_k^2
//   tr(P V_k P V_l)      = [k = l] (n_k / theta_k^2 - 2 tr E_kk / theta_k^3) + ||E_kl||^2 / (theta_k theta_l)^2
//   y'P V_k P V_l P y    = [k = l] b_k'b_k / theta_k^3 - b_k'E_kl b_l / (theta_k theta_l)^2
// and those of sigma^2 from P V P = P (V = sum theta_k V_k + sigma^2 V_sigma, tr(P V) = N - rank X):
//   sum_k theta_k tr(P V_k P V_m) + sigma^2 tr(P V_sigma P V_m) = tr(P V_m), and the same for the
//   quadratic forms. The gradient of the objective is tr(P V_m) - y'P V_m P y, the expected
//   information tr(P V_m P V_n) and the Newton-Raphson Hessian 2 y'P V_m P V_n P y minus it;
//   they are stored as the dense road stores its parts (hessCommon = -information, hessNewton
//   the quadratic forms, no further restricted-likelihood part), so that either Hessian follows.

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "GLMMAccumStatsDense.h"
#include "glmmfit/estimation/GLMMEliminatedBlocks.h"
#include "glmmfit/estimation/GLMMEliminatedMME.h"
#include "glmmfit/settings/GLMMStatus.h"

#include "lsqcore/AkLsqStatus.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace AkGLMM_800 {

using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSymMatrix;
using densek::Z;

int GLMMAccumStats::GetEliminatedDenseOrder() const {
    return fbEliminatedPass && fpEliminated != nullptr ? fpEliminated->GetLargestDenseOrder() : 0;
}

bool GLMMAccumStats::EliminationApplies(bool derivatives) {
    fbEliminatedPass = false;
    const int q = fNRandom;
    if (q < 1 || fNGParams < 1 || fNRParams != 1 || fNTheta != fNGParams + 1 || fbIsNominal || fbIsOrdinal ||
        fpYWAdapter != nullptr || !fbDiagonalR || fpCovManager == nullptr || fpDesignMatrix == nullptr ||
        fpTheta == nullptr || static_cast<int>(fpTheta->size()) < fNTheta)
        return false;
    if (!fpCovManager->IsDefalutRepeatedSpec() || fpDesignMatrix->GetNSuperSubjects() > 1)
        return false;
    if (derivatives && fThetaEstType != GLMMConst_800::THETA_REPL)
        return false;
    if (fEliminationLayout < 0) {
        fEliminationLayout = 0;
        fvElimSpanFirst.clear();
        fvElimSpanCount.clear();
        const std::vector<GLMMCovar_800::GLMMThetaDescriptor>& descriptors = fpCovManager->GetThetaDescriptors();
        const std::vector<std::vector<int>>& effectParams = fpDesignMatrix->GetVvNRandEffectParams();
        int eliminated = -1;
        AkDiagMatrix derivative;
        for (int k = 0; k < fNGParams; ++k) {
            int offset = 0;
            int count = 0;
            if (!fpCovManager->IsGBlockDiagonal(k) ||
                !fpCovManager->GetGThetaFirstDeriv(k, derivative, offset, count))
                return false;
            // The derivative of G by theta_k is the identity over the span: G = theta_k I there.
            const std::vector<double>& ones = derivative.AsVector();
            if (ones.empty())
                return false;
            for (double v : ones) {
                if (v != 1.0)
                    return false;
            }
            for (int l = 0; l <= k; ++l) {
                if (!fpCovManager->IsSecondDerivThetaGZero(k, l))
                    return false;
            }
            const int span = count * static_cast<int>(ones.size());
            fvElimSpanFirst.push_back(offset);
            fvElimSpanCount.push_back(span);
            // A span of one random effect has at most one nonzero per record: its block of T is
            // diagonal.
            const int block = Z(k) < descriptors.size() ? descriptors[Z(k)].randomSpecIndex : -1;
            const bool oneEffect = block >= 0 && Z(block) < effectParams.size() && effectParams[Z(block)].size() == 1;
            if (oneEffect && span >= fEliminationMinLevels &&
                (eliminated < 0 || span > fvElimSpanCount[Z(eliminated)]))
                eliminated = k;
        }
        if (eliminated < 0)
            return false;
        if (fpEliminated == nullptr)
            fpEliminated = std::make_unique<GLMMEliminatedMME>();
        if (!fpEliminated->Configure(fNFixed, q, fvElimSpanFirst, fvElimSpanCount, eliminated))
            return false;
        fEliminationLayout = 1;
    }
    if (fEliminationLayout != 1)
        return false;
    // At these thetas: G positive and one value over each span, the residual variance positive,
    // and no variance so small beside the residual one that G^-1 would swamp the equations.
    const double residual = (*fpTheta)[Z(fNTheta - 1)];
    if (!(residual > 0.0) || !std::isfinite(residual))
        return false;
    const ReVero_820::AkSymBlockDiagMatrix& g = fpCovManager->GetG();
    if (g.GetNRows() != q)
        return false;
    fvElimG.resize(Z(q));
    for (std::size_t k = 0; k < fvElimSpanFirst.size(); ++k) {
        const int first = fvElimSpanFirst[k];
        const double value = g.GetElem(first, first);
        if (!(value > fSingularityTol * residual) || !std::isfinite(value))
            return false;
        for (int j = first; j < first + fvElimSpanCount[k]; ++j) {
            if (g.GetElem(j, j) != value)
                return false;
            fvElimG[Z(j)] = value;
        }
    }
    fElimResidual = residual;
    fbEliminatedPass = true;
    return true;
}

bool GLMMAccumStats::XvxFromEliminated(const std::vector<char>& keep) {
    // The Schur complement onto the kept fixed columns and nu, placed at their positions of
    // the (p + 1) square xvxBlock; the columns not kept stay 0.
    const int p = fNFixed;
    std::vector<int> position;
    for (int i = 0; i < p; ++i) {
        if (keep.empty() || keep[Z(i)] != 0)
            position.push_back(i);
    }
    position.push_back(p);
    const int n = static_cast<int>(position.size());
    const std::vector<double>& schur = fpEliminated->FixedSchur();
    const std::vector<double>& rounding = fpEliminated->FixedSchurRounding();
    if (static_cast<int>(schur.size()) != n * n || rounding.size() != schur.size() || !fXvxBlock.SetNRows(p + 1, true) ||
        !fXvxRounding.SetNRows(p + 1, true))
        return Fail(GLMMStatus::kNumericalFailure);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            fXvxBlock.SetElem(position[Z(i)], position[Z(j)], schur[Z(i) * Z(n) + Z(j)]);
            fXvxRounding.SetElem(position[Z(i)], position[Z(j)], rounding[Z(i) * Z(n) + Z(j)]);
        }
    return true;
}

bool GLMMAccumStats::ProcessEliminatedSuperSubject() {
    // An empty pass has nothing to close.
    if (fpEliminated->GetNRows() == 0)
        return true;
    static const std::vector<char> allFixed;
    if (!fpEliminated->Factor(fvElimG, allFixed, false))
        return Fail(GLMMStatus::kNumericalFailure);
    double logDetG = 0.0;
    for (double v : fvElimG)
        logDetG += std::log(v);
    // log |V| = log |R| (from the records) + log |G| + log |G^-1 + Z'R^-1Z|.
    if (fbLLPass)
        fLogDetV += logDetG + fpEliminated->LogDetRandom();
    return XvxFromEliminated(allFixed);
}

bool GLMMAccumStats::EliminatedGamma() {
    static const std::vector<char> allFixed;
    const int q = fNRandom;
    const std::size_t first = static_cast<std::size_t>(fSSIndex) * static_cast<std::size_t>(q);
    if (fSSIndex < 0 || first + static_cast<std::size_t>(q) > fvGamma.size())
        return Fail(ReVero_820::AkLsqStatus::kBadRequest);
    std::vector<double> beta = fvBeta;
    beta.resize(Z(fNFixed), 0.0);
    std::vector<double> prediction;
    if (fpEliminated->GetNRows() == 0 || !fpEliminated->Factor(fvElimG, allFixed, false) ||
        !fpEliminated->RandomPrediction(beta, prediction) || static_cast<int>(prediction.size()) != q)
        return Fail(GLMMStatus::kNumericalFailure);
    std::copy(prediction.begin(), prediction.end(), fvGamma.begin() + static_cast<std::ptrdiff_t>(first));
    return XvxFromEliminated(allFixed);
}

bool GLMMAccumStats::EliminatedPostEst() {
    const int q = fNRandom;
    const int p = fNFixed;
    fvElimKeep.assign(Z(p), 0);
    for (int i = 0; i < p; ++i)
        fvElimKeep[Z(i)] = fBetaRedundancy.IsIn(i) ? 1 : 0;
    if (fpEliminated->GetNRows() == 0 || !fpEliminated->Factor(fvElimG, fvElimKeep, false))
        return Fail(GLMMStatus::kNumericalFailure);
    if (fbWantSatterthwaite && fNRParams > 0 && p > 0) {
        // The residual variance's derivative matrices: with R = sigma^2 W^-1, R^-1 Rdot R^-1 =
        // W / sigma^4, so that they are the records' cross products over sigma^2; Z'WZ stays
        // held by its parts.
        const double scale = 1.0 / fElimResidual;
        AkSymMatrix* c11 = fvDerivC11[Z(fNGParams)].get();
        auto wzx = std::make_unique<ReVero_820::AkRectMatrix>();
        AkSymMatrix xx;
        if (c11 == nullptr || c11->GetNRows() != p || !fpEliminated->FixedCrossProducts(scale, *wzx, xx))
            return Fail(ReVero_820::AkLsqStatus::kBadRequest);
        // Redundant fixed parameters take no part, as in the other blocks.
        for (int i = 0; i < p; ++i)
            for (int j = 0; j <= i; ++j) {
                if (fvElimKeep[Z(i)] != 0 && fvElimKeep[Z(j)] != 0)
                    c11->SetElem(i, j, c11->GetElem(i, j) + xx.GetElem(i, j));
            }
        for (int j = 0; j < p; ++j) {
            if (fvElimKeep[Z(j)] != 0)
                continue;
            for (int i = 0; i < q; ++i)
                wzx->SetElem(i, j, 0.0);
        }
        const std::size_t s = Z(fSSIndex);
        if (!fvWzzDeriv4RParams.empty()) {
            if (fSSIndex < 0 || s >= fvWzzDeriv4RParams.size() || fvWzzDeriv4RParams[s].empty() ||
                s >= fvWzxDeriv4RParams.size() || fvWzxDeriv4RParams[s].empty())
                return Fail(ReVero_820::AkLsqStatus::kBadRequest);
            fvWzzDeriv4RParams[s][0] = fpEliminated->MakeCrossProducts(scale);
            fvWzxDeriv4RParams[s][0] = std::move(wzx);
        }
    }
    // One super-subject: its first part of C22 is (Z'R^-1Z + G^-1)^-1 held by its factors, and
    // G Z'V^-1X = (Z'R^-1Z + G^-1)^-1 Z'R^-1X the rows of C21's left factor.
    std::unique_ptr<GLMMEliminatedRandomInverse> inverse = fpEliminated->MakeRandomInverse();
    ReVero_820::AkRectMatrix zx;
    AkSymMatrix xx;
    if (inverse == nullptr || fSSIndex != 0 || fpC21LeftPart == nullptr || !fpC21LeftPart->Resize(q, p) ||
        !fpEliminated->FixedCrossProducts(1.0, zx, xx))
        return Fail(GLMMStatus::kNumericalFailure);
    fpC21LeftPart->Clear();
    std::vector<double> column(Z(q));
    std::vector<double> solved;
    for (int j = 0; j < p; ++j) {
        if (fvElimKeep[Z(j)] == 0)
            continue;
        for (int i = 0; i < q; ++i)
            column[Z(i)] = zx.GetElem(i, j);
        if (!inverse->ComputeSV(column, solved))
            return Fail(GLMMStatus::kNumericalFailure);
        for (int i = 0; i < q; ++i)
            fpC21LeftPart->SetElem(i, j, solved[Z(i)]);
    }
    fpC22FirstPart = std::move(inverse);
    if (!XvxFromEliminated(fvElimKeep))
        return false;
    const double nuVNu = fXvxBlock.GetElem(p, p);
    if (p < 1) {
        fPearsonChiSq += nuVNu;
        return true;
    }
    fvXvNu.resize(Z(p));
    for (int i = 0; i < p; ++i)
        fvXvNu[Z(i)] = fXvxBlock.GetElem(p, i);
    if (fCovbType == AkConst::COVB_ROBUST) {
        // u = X'V^-1 (nu - X beta) = v - (X'V^-1X) beta.
        if (fpRobustMeat == nullptr)
            return Fail(ReVero_820::AkLsqStatus::kBadRequest);
        fvZVinvResid.assign(Z(p), 0.0);
        for (int i = 0; i < p; ++i) {
            double fitted = 0.0;
            for (int j = 0; j < p; ++j)
                fitted += fXvxBlock.GetElem(i, j) * fvBeta[Z(j)];
            fvZVinvResid[Z(i)] = fvXvNu[Z(i)] - fitted;
        }
        fpRobustMeat->IncrementByVV(fvZVinvResid.data(), 1.0);
    }
    double fitted = 0.0;
    for (int i = 0; i < p; ++i)
        fitted += fvXvNu[Z(i)] * fvBeta[Z(i)];
    fPearsonChiSq += nuVNu - fitted;
    return true;
}

bool GLMMAccumStats::FinishEliminatedDeriv() {
    const int p = fNFixed;
    fvElimKeep.assign(Z(p), 0);
    int rank = 0;
    for (int i = 0; i < p; ++i) {
        if (fBetaRedundancy.IsIn(i)) {
            fvElimKeep[Z(i)] = 1;
            ++rank;
        }
    }
    GLMMEliminatedMME::DerivativeParts parts;
    if (fpEliminated->GetNRows() == 0 || !fpEliminated->Factor(fvElimG, fvElimKeep, true) ||
        !fpEliminated->ComputeDerivativeParts(parts, fbWantHessian))
        return Fail(GLMMStatus::kNumericalFailure);
    const int nG = fNGParams;
    const int n = fNTheta;
    const double s2 = fElimResidual;
    std::vector<double> theta(Z(nG));
    for (int k = 0; k < nG; ++k)
        theta[Z(k)] = fvElimG[Z(fvElimSpanFirst[Z(k)])];
    // Traces, quadratic forms, information F and quadratic forms Y of the theta pairs.
    std::vector<double> trace(Z(n), 0.0);
    std::vector<double> quad(Z(n), 0.0);
    std::vector<double> info(Z(n) * Z(n), 0.0);
    std::vector<double> forms(Z(n) * Z(n), 0.0);
    for (int k = 0; k < nG; ++k) {
        const double tk = theta[Z(k)];
        const double count = static_cast<double>(parts.count[Z(k)]);
        trace[Z(k)] = count / tk - parts.traceE[Z(k)] / (tk * tk);
        quad[Z(k)] = parts.bb[Z(k)] / (tk * tk);
        for (int l = 0; l < nG; ++l) {
            const double tl = theta[Z(l)];
            const double scale = 1.0 / (tk * tk * tl * tl);
            double f = parts.frobE[Z(k) * Z(nG) + Z(l)] * scale;
            double y = -parts.bEb[Z(k) * Z(nG) + Z(l)] * scale;
            if (k == l) {
                f += count / (tk * tk) - 2.0 * parts.traceE[Z(k)] / (tk * tk * tk);
                y += parts.bb[Z(k)] / (tk * tk * tk);
            }
            info[Z(k) * Z(n) + Z(l)] = f;
            forms[Z(k) * Z(n) + Z(l)] = y;
        }
    }
    const int r = nG;
    double traceSum = 0.0;
    double quadSum = 0.0;
    for (int k = 0; k < nG; ++k) {
        traceSum += theta[Z(k)] * trace[Z(k)];
        quadSum += theta[Z(k)] * quad[Z(k)];
    }
    trace[Z(r)] = (fNWCases - static_cast<double>(rank) - traceSum) / s2;
    quad[Z(r)] = (parts.yPy - quadSum) / s2;
    for (int k = 0; k < nG; ++k) {
        double f = trace[Z(k)];
        double y = quad[Z(k)];
        for (int l = 0; l < nG; ++l) {
            f -= theta[Z(l)] * info[Z(k) * Z(n) + Z(l)];
            y -= theta[Z(l)] * forms[Z(k) * Z(n) + Z(l)];
        }
        info[Z(k) * Z(n) + Z(r)] = info[Z(r) * Z(n) + Z(k)] = f / s2;
        forms[Z(k) * Z(n) + Z(r)] = forms[Z(r) * Z(n) + Z(k)] = y / s2;
    }
    double f = trace[Z(r)];
    double y = quad[Z(r)];
    for (int l = 0; l < nG; ++l) {
        f -= theta[Z(l)] * info[Z(l) * Z(n) + Z(r)];
        y -= theta[Z(l)] * forms[Z(l) * Z(n) + Z(r)];
    }
    info[Z(r) * Z(n) + Z(r)] = f / s2;
    forms[Z(r) * Z(n) + Z(r)] = y / s2;
    for (double v : info) {
        if (!std::isfinite(v))
            return Fail(GLMMStatus::kNumericalFailure);
    }

    if (fbWantGradient) {
        fvGradient.assign(Z(n), 0.0);
        for (int m = 0; m < n; ++m)
            fvGradient[Z(m)] = trace[Z(m)] - quad[Z(m)];
    }
    if (fbWantHessian) {
        const bool newton = fHessianMethod == AkConst::HESSIAN_NEWTON_RAPHSON;
        if (fHessCommon.GetNRows() != n && !fHessCommon.SetNRows(n, true))
            return Fail(GLMMStatus::kInsufficientMemory);
        if (fpHessREML != nullptr)
            fpHessREML->Clear();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                fHessCommon.SetElem(i, j, -info[Z(i) * Z(n) + Z(j)]);
                if (fpHessNewton != nullptr)
                    fpHessNewton->SetElem(i, j, 2.0 * forms[Z(i) * Z(n) + Z(j)]);
            }
        if (newton)
            ComputeNewtonHess();
        else
            ComputeFisherHess();
    }
    fbDerivPass = false;
    fbWantHessian = false;
    fbWantGradient = false;
    return true;
}

} // namespace AkGLMM_800
