// The log-likelihood and derivative passes of a linear mixed model on the eliminated equations
// (GLMMEliminatedMME): one random effect's block-diagonal part of
// T = [X Z]'R^-1[X Z] + diag(0, G^-1) eliminated, the rest dense, so that crossed random effects
// cost the order of the smaller effect, not of both together.
//
// The equations give the derivative pieces of G's parameters (V_k = Z G_k Z', G_k = dG/dtheta_k,
// H = Z'PZ, u = Z'Py): tr(P V_k) = tr(H G_k), y'P V_k P y = u'G_k u, tr(P V_k P V_l) =
// tr(H G_k H G_l) and y'P V_k P V_l P y = u'G_k H G_l u. Those of sigma^2 (R = sigma^2 W^-1,
// V_sigma = W^-1) follow from P V P = P, G being linear in its parameters
// (V = sum theta_k V_k + sigma^2 V_sigma, tr(P V) = N - rank X):
//   sum_k theta_k tr(P V_k P V_m) + sigma^2 tr(P V_sigma P V_m) = tr(P V_m), and the same for the
//   quadratic forms. The gradient of the objective is tr(P V_m) - y'P V_m P y, the expected
//   information tr(P V_m P V_n) and the Newton-Raphson Hessian 2 y'P V_m P V_n P y minus it;
//   they are stored as the dense road stores its parts (hessCommon = -information, hessNewton
//   the quadratic forms, no further restricted-likelihood part), so that either Hessian follows.
// The likelihood (ML) takes the same forms with V^-1 for P in the traces (H = Z'V^-1Z, from the
// random part's inverse (Z'R^-1Z + G^-1)^-1, and tr(V^-1 V) = N). Its quadratic forms are those
// above, with T^-1 and b: the residual y - X beta at the estimated beta moves with the thetas,
// which is what P's Z'PZ carries.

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

bool GLMMAccumStats::WereEliminatedSecondOrderSumsByPairs() const {
    return fpEliminated != nullptr && fpEliminated->WereSecondOrderSumsByPairs();
}

namespace {

// The largest block of one subject's random parameters that the eliminated equations factor
// block by block.
constexpr int kMaxEliminatedBlock = 16;

} // namespace

bool GLMMAccumStats::EliminationApplies() {
    fbEliminatedPass = false;
    const int q = fNRandom;
    if (q < 1 || fNGParams < 1 || fNRParams != 1 || fNTheta != fNGParams + 1 || fbIsNominal || fbIsOrdinal ||
        fpYWAdapter != nullptr || !fbDiagonalR || fpCovManager == nullptr || fpDesignMatrix == nullptr ||
        fpTheta == nullptr || static_cast<int>(fpTheta->size()) < fNTheta)
        return false;
    if (!fpCovManager->IsDefalutRepeatedSpec() || fpDesignMatrix->GetNSuperSubjects() > 1)
        return false;
    if (fEliminationLayout < 0) {
        fEliminationLayout = 0;
        const std::vector<GLMMCovar_800::GLMMThetaDescriptor>& descriptors = fpCovManager->GetThetaDescriptors();
        const std::vector<std::vector<int>>& effectParams = fpDesignMatrix->GetVvNRandEffectParams();
        std::vector<GLMMEliminatedMME::Parameter> parameters(Z(fNGParams));
        AkDiagMatrix diagonal;
        AkSymMatrix full;
        // The widest span that can be eliminated: a variance of one random effect (a record
        // has one nonzero there), or a group of parameters over the copies of a block.
        int eliminatedFirst = -1;
        int eliminatedCount = 0;
        int eliminatedBlock = 0;
        for (int k = 0; k < fNGParams; ++k) {
            for (int l = 0; l <= k; ++l) {
                if (!fpCovManager->IsSecondDerivThetaGZero(k, l))
                    return false;
            }
            int offset = 0;
            int count = 0;
            const ReVero_820::IAkSymMatrix* pattern = nullptr;
            if (fpCovManager->IsGBlockDiagonal(k)) {
                if (!fpCovManager->GetGThetaFirstDeriv(k, diagonal, offset, count))
                    return false;
                pattern = &diagonal;
            } else {
                if (!fpCovManager->GetGThetaFirstDeriv(k, full, offset, count))
                    return false;
                pattern = &full;
            }
            const int b = pattern->GetNRows();
            if (b < 1 || count < 1 || offset < 0 || offset + count * b > q)
                return false;
            bool identity = true;
            std::vector<double> dense(Z(b) * Z(b));
            for (int i = 0; i < b; ++i)
                for (int j = 0; j < b; ++j) {
                    const double v = pattern->GetElem(i, j);
                    dense[Z(i) * Z(b) + Z(j)] = v;
                    identity = identity && v == (i == j ? 1.0 : 0.0);
                }
            const int span = count * b;
            parameters[Z(k)].first = offset;
            parameters[Z(k)].count = span;
            int block = 1;
            bool eliminable = false;
            if (identity) {
                // A variance over its span: a group of blocks of one.
                const int spec = Z(k) < descriptors.size() ? descriptors[Z(k)].randomSpecIndex : -1;
                eliminable = spec >= 0 && Z(spec) < effectParams.size() && effectParams[Z(spec)].size() == 1;
            } else {
                block = b;
                eliminable = b <= kMaxEliminatedBlock;
                parameters[Z(k)].pattern = std::move(dense);
            }
            if (eliminable && span > eliminatedCount) {
                eliminatedFirst = offset;
                eliminatedCount = span;
                eliminatedBlock = block;
            }
        }
        if (eliminatedFirst < 0 || eliminatedCount < fEliminationMinLevels)
            return false;
        fvElimPatterns.assign(Z(fNGParams), {});
        for (int k = 0; k < fNGParams; ++k)
            fvElimPatterns[Z(k)] = parameters[Z(k)].pattern.empty() ? std::vector<double>{1.0} : parameters[Z(k)].pattern;
        if (fpEliminated == nullptr)
            fpEliminated = std::make_unique<GLMMEliminatedMME>();
        if (!fpEliminated->Configure(fNFixed, q, parameters, eliminatedFirst, eliminatedCount, eliminatedBlock))
            return false;
        fEliminationLayout = 1;
    }
    if (fEliminationLayout != 1)
        return false;
    // At these thetas: the residual variance positive; each group's block the same for every
    // copy, linear in the group's thetas, and no pivot of it so small beside the residual
    // variance that G^-1 would swamp the equations.
    const double residual = (*fpTheta)[Z(fNTheta - 1)];
    if (!(residual > 0.0) || !std::isfinite(residual))
        return false;
    const ReVero_820::AkSymBlockDiagMatrix& g = fpCovManager->GetG();
    if (g.GetNRows() != q)
        return false;
    const int groups = fpEliminated->GetNGroups();
    fvElimBlocks.resize(Z(groups));
    for (int group = 0; group < groups; ++group) {
        const int first = fpEliminated->GetGroupFirst(group);
        const int b = fpEliminated->GetGroupBlock(group);
        const int count = fpEliminated->GetGroupCount(group);
        std::vector<double>& sigma = fvElimBlocks[Z(group)];
        sigma.assign(Z(b) * Z(b), 0.0);
        for (int a = 0; a < b; ++a)
            for (int c = 0; c < b; ++c)
                sigma[Z(a) * Z(b) + Z(c)] = g.GetElem(first + a, first + c);
        for (int copy = first; copy < first + count; copy += b)
            for (int a = 0; a < b; ++a)
                for (int c = 0; c < b; ++c) {
                    if (g.GetElem(copy + a, copy + c) != sigma[Z(a) * Z(b) + Z(c)])
                        return false;
                }
        // G = sum_j theta_j G_j over the group, which the residual variance's derivatives rest on.
        std::vector<double> linear(Z(b) * Z(b), 0.0);
        for (int k = 0; k < fNGParams; ++k) {
            if (fpEliminated->GetGroupOf(k) != group)
                continue;
            const std::vector<double>& pattern = fvElimPatterns[Z(k)];
            for (std::size_t i = 0; i < linear.size() && i < pattern.size(); ++i)
                linear[i] += (*fpTheta)[Z(k)] * pattern[i];
        }
        double largest = 0.0;
        for (double v : sigma)
            largest = std::max(largest, std::fabs(v));
        for (std::size_t i = 0; i < linear.size(); ++i) {
            if (!(std::fabs(linear[i] - sigma[i]) <= 1e-12 * largest))
                return false;
        }
        // The block's pivots beside the residual variance.
        std::vector<double> factor(sigma.size(), 0.0);
        double logDet = 0.0;
        if (!densek::SmallCholesky(sigma.data(), b, factor.data(), fSingularityTol * residual, false, logDet))
            return false;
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
    if (!fpEliminated->Factor(fvElimBlocks, allFixed, false))
        return Fail(GLMMStatus::kNumericalFailure);
    // log |V| = log |R| (from the records) + log |G| + log |G^-1 + Z'R^-1Z|.
    if (fbLLPass)
        fLogDetV += fpEliminated->LogDetG() + fpEliminated->LogDetRandom();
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
    if (fpEliminated->GetNRows() == 0 || !fpEliminated->Factor(fvElimBlocks, allFixed, false) ||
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
    if (fpEliminated->GetNRows() == 0 || !fpEliminated->Factor(fvElimBlocks, fvElimKeep, false))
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
    // The eliminated equations hold one super-subject, whose robust covariance the pass's
    // preparation has already replaced by the model-based one.
    if (fCovbType == AkConst::COVB_ROBUST)
        return Fail(ReVero_820::AkLsqStatus::kBadRequest);
    double fitted = 0.0;
    for (int i = 0; i < p; ++i)
        fitted += fvXvNu[Z(i)] * fvBeta[Z(i)];
    fPearsonChiSq += nuVNu - fitted;
    return true;
}

bool GLMMAccumStats::FinishEliminatedDeriv() {
    const int p = fNFixed;
    // The restricted likelihood's traces are of T^-1, the likelihood's of the random part's
    // inverse, which the fixed parameters' rank does not enter.
    const bool restricted = fThetaEstType == GLMMConst_800::THETA_REPL;
    fvElimKeep.assign(Z(p), 0);
    int rank = 0;
    for (int i = 0; i < p; ++i) {
        if (fBetaRedundancy.IsIn(i)) {
            fvElimKeep[Z(i)] = 1;
            ++rank;
        }
    }
    GLMMEliminatedMME::DerivativeParts parts;
    if (fpEliminated->GetNRows() == 0 || !fpEliminated->Factor(fvElimBlocks, fvElimKeep, true) ||
        !fpEliminated->ComputeDerivativeParts(parts, fbWantHessian, restricted))
        return Fail(GLMMStatus::kNumericalFailure);
    const int nG = fNGParams;
    const int n = fNTheta;
    const double s2 = fElimResidual;
    std::vector<double> theta(Z(nG));
    for (int k = 0; k < nG; ++k)
        theta[Z(k)] = (*fpTheta)[Z(k)];
    // Traces, quadratic forms, information F and quadratic forms Y of the theta pairs.
    std::vector<double> trace(Z(n), 0.0);
    std::vector<double> quad(Z(n), 0.0);
    std::vector<double> info(Z(n) * Z(n), 0.0);
    std::vector<double> forms(Z(n) * Z(n), 0.0);
    for (int k = 0; k < nG; ++k) {
        trace[Z(k)] = parts.trace[Z(k)];
        quad[Z(k)] = parts.quad[Z(k)];
        if (!fbWantHessian)
            continue;
        for (int l = 0; l < nG; ++l) {
            info[Z(k) * Z(n) + Z(l)] = parts.info[Z(k) * Z(nG) + Z(l)];
            forms[Z(k) * Z(n) + Z(l)] = parts.forms[Z(k) * Z(nG) + Z(l)];
        }
    }
    const int r = nG;
    double traceSum = 0.0;
    double quadSum = 0.0;
    for (int k = 0; k < nG; ++k) {
        traceSum += theta[Z(k)] * trace[Z(k)];
        quadSum += theta[Z(k)] * quad[Z(k)];
    }
    trace[Z(r)] = (fNWCases - (restricted ? static_cast<double>(rank) : 0.0) - traceSum) / s2;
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
