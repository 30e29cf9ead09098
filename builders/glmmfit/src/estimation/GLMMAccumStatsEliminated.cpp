// The log-likelihood and derivative passes of a linear mixed model on the eliminated equations
// (GLMMEliminatedMME): one random effect's block-diagonal part of
// T = [X Z]'R^-1[X Z] + diag(0, G^-1) eliminated, the rest dense, so that crossed random effects
// cost the order of the smaller effect, not of both together.
//
// The equations give the derivative pieces of G's parameters (V_k = Z G_k Z', G_k = dG/dtheta_k,
// H = Z'PZ, u = Z'Py): tr(P V_k) = tr(H G_k), y'P V_k P y = u'G_k u, tr(P V_k P V_l) =
// tr(H G_k H G_l) and y'P V_k P V_l P y = u'G_k H G_l u. Those of sigma^2 (R = sigma^2 W^-1,
// V_sigma = W^-1) follow from P V P = P, G being linear in the equations' parameters
// (V = sum theta_k V_k + sigma^2 V_sigma, tr(P V) = N - rank X; a block not linear in its
// structure's parameters is held by its entries, and the derivatives in the structure's
// parameters follow by the chain rule):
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
#include <utility>
#include <vector>

namespace AkGLMM_800 {

using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSymMatrix;
using densek::Z;

int GLMMAccumStats::GetEliminatedDenseOrder() const {
    return fbEliminatedPass && fpEliminated != nullptr ? fpEliminated->GetLargestDenseOrder() : 0;
}

bool GLMMAccumStats::WasLastPassLinearInThetas() const {
    if (!fbEliminatedPass)
        return false;
    for (int entry : fvElimParamEntry) {
        if (entry >= 0)
            return false;
    }
    return true;
}

bool GLMMAccumStats::WereEliminatedSecondOrderSumsByPairs() const {
    return fpEliminated != nullptr && fpEliminated->WereSecondOrderSumsByPairs();
}

long GLMMAccumStats::GetEliminatedLeadingFactorings() const {
    return fpEliminated != nullptr ? fpEliminated->GetLeadingFactorings() : 0;
}

namespace {

// The largest block of one subject's random parameters that the eliminated equations factor
// block by block.
constexpr int kMaxEliminatedBlock = 16;

// Whether the parameters' sum gives the block again, to 1e-12 of its largest entry.
bool SumGivesBlock(const std::vector<double>& sum, const std::vector<double>& block) {
    double largest = 0.0;
    for (double v : block)
        largest = std::max(largest, std::fabs(v));
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (!(std::fabs(sum[i] - block[i]) <= 1e-12 * largest))
            return false;
    }
    return true;
}

} // namespace

bool GLMMAccumStats::EliminationApplies() {
    fbEliminatedPass = false;
    const int q = fNRandom;
    // A generalized single-response model's records come with their working responses and
    // weights, R = sigma^2 W^-1 as a weighted linear model's; its scale is the residual variance,
    // or fixed at 1 with no residual parameter.
    if (q < 1 || fNGParams < 1 || fNRParams > 1 || fNTheta != fNGParams + fNRParams || fbIsNominal || fbIsOrdinal ||
        !fbDiagonalR || fpCovManager == nullptr || fpDesignMatrix == nullptr || fpTheta == nullptr ||
        static_cast<int>(fpTheta->size()) < fNTheta)
        return false;
    if (!fpCovManager->IsDefalutRepeatedSpec())
        return false;
    if (fEliminationLayout < 0) {
        fEliminationLayout = 0;
        fvElimPositionOf.clear();
        fElimSuperSubjects = 1;
        const std::vector<GLMMCovar_800::GLMMThetaDescriptor>& descriptors = fpCovManager->GetThetaDescriptors();
        const std::vector<std::vector<int>>& effectParams = fpDesignMatrix->GetVvNRandEffectParams();
        // Each theta's span of Z (its group), block size and derivative block.
        std::vector<int> thetaFirst(Z(fNGParams));
        std::vector<int> thetaSpan(Z(fNGParams));
        std::vector<int> thetaBlock(Z(fNGParams));
        std::vector<std::vector<double>> thetaPattern(Z(fNGParams));
        std::vector<char> thetaIdentity(Z(fNGParams));
        AkDiagMatrix diagonal;
        AkSymMatrix full;
        for (int k = 0; k < fNGParams; ++k) {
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
            std::vector<double>& dense = thetaPattern[Z(k)];
            dense.assign(Z(b) * Z(b), 0.0);
            for (int i = 0; i < b; ++i)
                for (int j = 0; j < b; ++j) {
                    const double v = pattern->GetElem(i, j);
                    dense[Z(i) * Z(b) + Z(j)] = v;
                    identity = identity && v == (i == j ? 1.0 : 0.0);
                }
            thetaFirst[Z(k)] = offset;
            thetaSpan[Z(k)] = count * b;
            thetaBlock[Z(k)] = b;
            thetaIdentity[Z(k)] = identity ? 1 : 0;
        }
        // A group whose block is not linear in its thetas (a correlation or a power among them)
        // is held by its block's entries, in which G is linear: the derivatives in its thetas
        // follow by the chain rule (FinishEliminatedDeriv).
        std::vector<char> byEntries(Z(fNGParams), 0);
        for (int k = 0; k < fNGParams; ++k)
            for (int l = 0; l <= k; ++l) {
                if (fpCovManager->IsSecondDerivThetaGZero(k, l))
                    continue;
                if (thetaFirst[Z(k)] != thetaFirst[Z(l)] || thetaSpan[Z(k)] != thetaSpan[Z(l)] ||
                    thetaBlock[Z(k)] != thetaBlock[Z(l)] || thetaBlock[Z(k)] < 2)
                    return false;
                byEntries[Z(k)] = byEntries[Z(l)] = 1;
            }
        for (int k = 0; k < fNGParams; ++k)
            for (int l = 0; l < fNGParams; ++l) {
                if (byEntries[Z(k)] != 0 && thetaFirst[Z(l)] == thetaFirst[Z(k)])
                    byEntries[Z(l)] = 1;
            }
        // The equations' parameters: a theta of a linear group, or an entry (r, c), r >= c, of
        // a group's block held by its entries, whose derivative is E_rc + E_cr.
        std::vector<GLMMEliminatedMME::Parameter> parameters;
        fvElimParamTheta.clear();
        fvElimParamEntry.clear();
        fvElimParamSpan.clear();
        fvElimThetaSpan = thetaFirst;
        for (int k = 0; k < fNGParams; ++k) {
            const int b = thetaBlock[Z(k)];
            GLMMEliminatedMME::Parameter parameter;
            parameter.first = thetaFirst[Z(k)];
            parameter.count = thetaSpan[Z(k)];
            if (byEntries[Z(k)] == 0) {
                if (thetaIdentity[Z(k)] == 0)
                    parameter.pattern = thetaPattern[Z(k)];
                parameters.push_back(parameter);
                fvElimParamTheta.push_back(k);
                fvElimParamEntry.push_back(-1);
                fvElimParamSpan.push_back(thetaFirst[Z(k)]);
                continue;
            }
            bool first = true;
            for (int l = 0; l < k; ++l)
                first = first && !(byEntries[Z(l)] != 0 && thetaFirst[Z(l)] == thetaFirst[Z(k)]);
            if (!first)
                continue;
            for (int r = 0; r < b; ++r)
                for (int c = 0; c <= r; ++c) {
                    parameter.pattern.assign(Z(b) * Z(b), 0.0);
                    parameter.pattern[Z(r) * Z(b) + Z(c)] = 1.0;
                    parameter.pattern[Z(c) * Z(b) + Z(r)] = 1.0;
                    parameters.push_back(parameter);
                    fvElimParamTheta.push_back(-1);
                    fvElimParamEntry.push_back(r * b + c);
                    fvElimParamSpan.push_back(thetaFirst[Z(k)]);
                }
        }
        // The widest span that can be eliminated: a variance of one random effect (a record
        // has one nonzero there), or a group of parameters over the copies of a block.
        int eliminatedFirst = -1;
        int eliminatedCount = 0;
        int eliminatedBlock = 0;
        // Each span that can be eliminated (by its first column) and its block there.
        std::vector<std::pair<int, int>> eliminableSpans;
        for (int k = 0; k < fNGParams; ++k) {
            const int span = thetaSpan[Z(k)];
            int block = 1;
            bool eliminable = false;
            if (thetaIdentity[Z(k)] != 0 && byEntries[Z(k)] == 0) {
                // A variance over its span: a group of blocks of one.
                const int spec = Z(k) < descriptors.size() ? descriptors[Z(k)].randomSpecIndex : -1;
                eliminable = spec >= 0 && Z(spec) < effectParams.size() && effectParams[Z(spec)].size() == 1;
            } else {
                block = thetaBlock[Z(k)];
                eliminable = block <= kMaxEliminatedBlock;
            }
            if (eliminable)
                eliminableSpans.emplace_back(thetaFirst[Z(k)], block);
            if (eliminable && span > eliminatedCount) {
                eliminatedFirst = thetaFirst[Z(k)];
                eliminatedCount = span;
                eliminatedBlock = block;
            }
        }
        if (eliminatedFirst < 0)
            return false;
        const int superSubjects = std::max(fpDesignMatrix->GetNSuperSubjects(), 1);
        if (superSubjects > 1) {
            // The super-subjects' random parameters, q each, in one set of equations, with each
            // span's copies of every super-subject together: the spans (disjoint, covering Z in
            // their order) at superSubjects times their first column, super-subject s's copies at
            // s times the span's width within it. Each record's nonzeros of E stay in one block.
            std::vector<std::pair<int, int>> spans;
            for (const GLMMEliminatedMME::Parameter& parameter : parameters)
                spans.emplace_back(parameter.first, parameter.count);
            std::sort(spans.begin(), spans.end());
            spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
            int next = 0;
            for (const std::pair<int, int>& span : spans) {
                if (span.first != next)
                    return false;
                next = span.first + span.second;
            }
            if (next != q)
                return false;
            // One Schur complement over every super-subject's other random parameters beside
            // the dense blocks of order 2q + p + 1 that the super-subjects would each form.
            const double rest = static_cast<double>(superSubjects) * (q - eliminatedCount) + fNFixed + 1;
            const double dense = 2.0 * q + fNFixed + 1;
            if (rest * rest * rest > static_cast<double>(superSubjects) * dense * dense * dense)
                return false;
            fvElimPositionOf.assign(Z(superSubjects) * Z(q), 0);
            for (const std::pair<int, int>& span : spans)
                for (int ss = 0; ss < superSubjects; ++ss)
                    for (int j = 0; j < span.second; ++j)
                        fvElimPositionOf[Z(ss) * Z(q) + Z(span.first + j)] =
                            superSubjects * span.first + ss * span.second + j;
            for (GLMMEliminatedMME::Parameter& parameter : parameters) {
                parameter.first *= superSubjects;
                parameter.count *= superSubjects;
            }
            eliminatedFirst *= superSubjects;
            eliminatedCount *= superSubjects;
            fElimSuperSubjects = superSubjects;
        }
        if (eliminatedCount < fEliminationMinLevels) {
            fvElimPositionOf.clear();
            fElimSuperSubjects = 1;
            return false;
        }
        fvElimPatterns.assign(parameters.size(), {});
        for (std::size_t a = 0; a < parameters.size(); ++a)
            fvElimPatterns[a] = parameters[a].pattern.empty() ? std::vector<double>{1.0} : parameters[a].pattern;
        if (fpElimFull == nullptr)
            fpElimFull = std::make_unique<GLMMEliminatedMME>();
        fvElimFullParameters = parameters;
        fvElimReducedKey.clear();
        if (!fpElimFull->Configure(fNFixed, q * fElimSuperSubjects, parameters, eliminatedFirst, eliminatedCount,
                                   eliminatedBlock)) {
            fvElimPositionOf.clear();
            fElimSuperSubjects = 1;
            return false;
        }
        // Which of the full equations' groups could be eliminated instead of E, and in blocks
        // of what size, should E's block be 0 at some thetas.
        const int fullGroups = fpElimFull->GetNGroups();
        fvElimGroupBlockIfEliminated.assign(Z(fullGroups), 0);
        for (int group = 0; group < fullGroups; ++group) {
            const int first = fpElimFull->GetGroupFirst(group) / fElimSuperSubjects;
            for (const std::pair<int, int>& span : eliminableSpans) {
                if (span.first == first)
                    fvElimGroupBlockIfEliminated[Z(group)] = span.second;
            }
        }
        fEliminationLayout = 1;
    }
    if (fEliminationLayout != 1)
        return false;
    // At these thetas: the residual variance positive; each group's block the same for every
    // copy, linear in the group's thetas, and no pivot of it so small beside the residual
    // variance that G^-1 would swamp the equations.
    const double residual = fNRParams == 1 ? (*fpTheta)[Z(fNTheta - 1)] : 1.0;
    if (!(residual > 0.0) || !std::isfinite(residual))
        return false;
    const ReVero_820::AkSymBlockDiagMatrix& g = fpCovManager->GetG();
    if (g.GetNRows() != q)
        return false;
    const GLMMEliminatedMME& full = *fpElimFull;
    const int groups = full.GetNGroups();
    fvElimBlocks.resize(Z(groups));
    fvElimParamValue.assign(fvElimParamTheta.size(), 0.0);
    fvElimZeroGroups.assign(Z(groups), 0);
    fvElimLowRankFactor.resize(Z(groups));
    bool anyZero = false;
    bool eliminatedBasis = false;
    for (int group = 0; group < groups; ++group) {
        // G's own columns: one super-subject's span.
        const int first = full.GetGroupFirst(group) / fElimSuperSubjects;
        const int b = full.GetGroupBlock(group);
        const int count = full.GetGroupCount(group) / fElimSuperSubjects;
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
        // G = sum_a phi_a G_a over the group, the equations' parameters phi (thetas, or the
        // block's entries), which the residual variance's derivatives rest on.
        std::vector<double> linear(Z(b) * Z(b), 0.0);
        for (std::size_t a = 0; a < fvElimParamTheta.size(); ++a) {
            if (full.GetGroupOf(static_cast<int>(a)) != group)
                continue;
            const int theta = fvElimParamTheta[a];
            const double value = theta >= 0 ? (*fpTheta)[Z(theta)] : sigma[Z(fvElimParamEntry[a])];
            fvElimParamValue[a] = value;
            const std::vector<double>& pattern = fvElimPatterns[a];
            for (std::size_t i = 0; i < linear.size() && i < pattern.size(); ++i)
                linear[i] += value * pattern[i];
        }
        if (linear.size() != sigma.size() || !SumGivesBlock(linear, sigma))
            return false;
        double largest = 0.0;
        for (double v : sigma)
            largest = std::max(largest, std::fabs(v));
        // A block of 0 (a variance on its bound): the group's random effects are 0 and leave
        // V, whose equations are those without the group (another group eliminated when it is
        // E). So is a block whose every entry lies below the least pivot the equations take
        // beside the residual variance (a variance on its way to the bound): what it adds to V
        // lies below that rounding.
        if (largest <= fSingularityTol * residual) {
            fvElimZeroGroups[Z(group)] = 1;
            anyZero = true;
            continue;
        }
        // The block as G's tolerant factor leaves it: a pivot at or below the factor's tolerance
        // is set to 0 with its column, and the dense road's V holds Z_g L L' Z_g'.
        int rank = 0;
        if (!LowRankFactorOfGroup(group, rank))
            return false;
        if (rank == 0) {
            // Every pivot at or below the tolerance: the block is 0 in V, as for a group at 0
            // (its parameters' values 0 there).
            if (!LowRankParameterValues(group))
                return false;
            fvElimZeroGroups[Z(group)] = 1;
            anyZero = true;
            continue;
        }
        if (rank < b && group == 0) {
            // E's own block: its columns in the basis of its factor, those of L's columns set to
            // 0 at 0 beside the others' identity blocks.
            if (!LowRankParameterValues(group))
                return false;
            eliminatedBasis = true;
            continue;
        }
        if (rank < b) {
            if (!LowRankParameterValues(group))
                return false;
            fvElimZeroGroups[Z(group)] = static_cast<char>(1 + rank);
            fvElimLowRankBlock.resize(Z(groups));
            fvElimLowRankBlock[Z(group)] = sigma;
            anyZero = true;
            continue;
        }
        fvElimLowRankFactor[Z(group)].clear();
        // The block's pivots beside the residual variance.
        std::vector<double> factor(sigma.size(), 0.0);
        double logDet = 0.0;
        if (!densek::SmallCholesky(sigma.data(), b, factor.data(), fSingularityTol * residual, false, logDet))
            return false;
    }
    // E in its basis beside a group at 0 or of lower rank: the dense road.
    if (eliminatedBasis && anyZero)
        return false;
    // The predictions take the thetas' block (G's, as the dense road does) times Z_E'V^-1 w.
    if (!fpElimFull->SetEliminatedBasis(eliminatedBasis ? fvElimBasis : std::vector<double>(),
                                        eliminatedBasis ? fvElimBasisOutside : std::vector<char>(),
                                        eliminatedBasis ? fvElimBlocks[0] : std::vector<double>()))
        return false;
    if (eliminatedBasis)
        fvElimBlocks[0] = densek::IdentityBlock(full.GetGroupBlock(0));
    fpEliminated = fpElimFull.get();
    if (anyZero) {
        if (fvElimZeroGroups != fvElimReducedKey && !ConfigureReducedEquations())
            return false;
        fpEliminated = fpElimReduced.get();
        // The blocks of the groups kept, in the reduced equations' order.
        std::vector<std::vector<double>> kept;
        for (int group : fvElimReducedGroupOf) {
            if (group >= 0) {
                kept.push_back(fvElimBlocks[Z(group)]);
                continue;
            }
            // A group of lower rank's W: identity blocks of its rank.
            kept.push_back(densek::IdentityBlock(fvElimZeroGroups[Z(-1 - group)] - 1));
        }
        if (static_cast<int>(kept.size()) != fpEliminated->GetNGroups())
            return false;
        fvElimBlocks.swap(kept);
    }
    // Each caller position's place in the pass's equations.
    fvElimCallerPosition.clear();
    const bool reduced = ElimPassReduced();
    if (!fvElimPositionOf.empty() || reduced) {
        const std::size_t positions = Z(q) * Z(fElimSuperSubjects);
        fvElimCallerPosition.resize(positions);
        for (std::size_t i = 0; i < positions; ++i) {
            const int position = fvElimPositionOf.empty() ? static_cast<int>(i) : fvElimPositionOf[i];
            int at = reduced ? fvElimReducedOf[Z(position)] : position;
            if (at < 0) {
                const int zero = fvElimZeroIndexOf[Z(position)];
                at = fvElimZeroLowRank[Z(zero)].first >= 0 ? -2 - zero : -1;
            }
            fvElimCallerPosition[i] = at;
        }
    }
    fElimResidual = residual;
    fbEliminatedPass = true;
    return true;
}

bool GLMMAccumStats::LowRankFactorOfGroup(int group, int& rank) {
    // The group's block of G's factor (lower triangle) at its first copy, the same at every copy;
    // its nonzero columns (a column set to 0 with its pivot) kept as the group's L.
    const GLMMEliminatedMME& full = *fpElimFull;
    const ReVero_820::AkSymBlockDiagMatrix& lower = *fpGCholesky;
    const int first = full.GetGroupFirst(group) / fElimSuperSubjects;
    const int b = full.GetGroupBlock(group);
    const int count = full.GetGroupCount(group) / fElimSuperSubjects;
    if (lower.GetNRows() != fNRandom || first < 0 || first + count > fNRandom)
        return false;
    std::vector<double> l(Z(b) * Z(b), 0.0);
    for (int a = 0; a < b; ++a)
        for (int c = 0; c <= a; ++c)
            l[Z(a) * Z(b) + Z(c)] = lower.GetElem(first + a, first + c);
    for (int copy = first + b; copy < first + count; copy += b)
        for (int a = 0; a < b; ++a)
            for (int c = 0; c <= a; ++c) {
                if (lower.GetElem(copy + a, copy + c) != l[Z(a) * Z(b) + Z(c)])
                    return false;
            }
    std::vector<int> columns;
    for (int c = 0; c < b; ++c) {
        bool nonzero = false;
        for (int a = c; a < b; ++a)
            nonzero = nonzero || l[Z(a) * Z(b) + Z(c)] != 0.0;
        if (nonzero)
            columns.push_back(c);
    }
    rank = static_cast<int>(columns.size());
    if (group == 0) {
        // E's basis: L's nonzero columns, a unit vector in place of each column set to 0.
        fvElimBasisOutside.assign(Z(b), 1);
        for (int c : columns)
            fvElimBasisOutside[Z(c)] = 0;
        fvElimBasis.assign(Z(b) * Z(b), 0.0);
        for (int a = 0; a < b; ++a)
            for (int c = 0; c < b; ++c)
                fvElimBasis[Z(a) * Z(b) + Z(c)] =
                    fvElimBasisOutside[Z(c)] != 0 ? (a == c ? 1.0 : 0.0) : l[Z(a) * Z(b) + Z(c)];
    }
    std::vector<double>& factor = fvElimLowRankFactor[Z(group)];
    factor.assign(Z(b) * Z(rank), 0.0);
    for (int a = 0; a < b; ++a)
        for (int c = 0; c < rank; ++c)
            factor[Z(a) * Z(rank) + Z(c)] = l[Z(a) * Z(b) + Z(columns[Z(c)])];
    return true;
}

bool GLMMAccumStats::LowRankParameterValues(int group) {
    // The equations' parameters phi of the group at the block L L' that V holds, so that the
    // residual variance's derivatives, which rest on V = sum phi_a V_a + sigma^2 V_sigma, read
    // that V: each parameter's value from the block's entry at its pattern's first nonzero, the
    // patterns' sum then checked to give the block again (false when they do not span it).
    const GLMMEliminatedMME& full = *fpElimFull;
    const int b = full.GetGroupBlock(group);
    const std::vector<double>& factor = fvElimLowRankFactor[Z(group)];
    const int rank = b > 0 ? static_cast<int>(factor.size()) / b : 0;
    std::vector<double> block(Z(b) * Z(b), 0.0);
    for (int i = 0; i < b; ++i)
        for (int j = 0; j < b; ++j)
            for (int c = 0; c < rank; ++c)
                block[Z(i) * Z(b) + Z(j)] += factor[Z(i) * Z(rank) + Z(c)] * factor[Z(j) * Z(rank) + Z(c)];
    const auto pattern = [&](std::size_t a, int i, int j) {
        const std::vector<double>& m = fvElimPatterns[a];
        return m.size() == 1 ? (i == j ? m[0] : 0.0) : m[Z(i) * Z(b) + Z(j)];
    };
    std::vector<double> linear(block.size(), 0.0);
    for (std::size_t a = 0; a < fvElimParamTheta.size(); ++a) {
        if (full.GetGroupOf(static_cast<int>(a)) != group)
            continue;
        int at = -1;
        for (int e = 0; e < b * b && at < 0; ++e) {
            if (pattern(a, e / b, e % b) != 0.0)
                at = e;
        }
        if (at < 0)
            return false;
        const double value = block[Z(at)] / pattern(a, at / b, at % b);
        fvElimParamValue[a] = value;
        for (int i = 0; i < b; ++i)
            for (int j = 0; j < b; ++j)
                linear[Z(i) * Z(b) + Z(j)] += value * pattern(a, i, j);
    }
    return SumGivesBlock(linear, block);
}

void GLMMAccumStats::ElimOutsideProducts(const std::vector<double>& solved, std::vector<double>& own) const {
    const int qr = ElimPassRandomColumns();
    const std::size_t width = Z(fNFixed + qr + 1);
    for (std::size_t z = 0; z < own.size(); ++z) {
        if (fvElimZeroLowRank[z].first < 0)
            continue;
        const double* cross = fvElimZeroCross.data() + z * width + Z(fNFixed);
        double product = own[z];
        for (int r = 0; r < qr; ++r)
            product -= cross[r] * solved[Z(r)];
        own[z] = product;
    }
}

double GLMMAccumStats::ElimCallerProduct(int position, const std::vector<double>& solved,
                                         const std::vector<double>& outside) const {
    if (position >= 0)
        return solved[Z(position)];
    if (position == -1)
        return 0.0;
    const int zero = -2 - position;
    const ElimLowRankColumn& column = fvElimZeroLowRank[Z(zero)];
    const std::vector<double>& sigma = fvElimLowRankBlock[Z(column.group)];
    const int b = fpElimFull->GetGroupBlock(column.group);
    double value = 0.0;
    for (int j = 0; j < b; ++j)
        value += sigma[Z(column.row) * Z(b) + Z(j)] * outside[Z(zero - column.row + j)];
    return value;
}

int GLMMAccumStats::ElimPassRandomColumns() const {
    const int all = fNRandom * fElimSuperSubjects;
    return ElimPassReduced() ? all - static_cast<int>(fvElimZeroColumns.size()) + fElimLowRankColumns : all;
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
    // Every super-subject's predictions at once when the equations hold several.
    const bool spanning = EliminatedSpansSuperSubjects();
    const std::size_t first = spanning ? 0 : static_cast<std::size_t>(fSSIndex) * static_cast<std::size_t>(q);
    const std::size_t length = Z(q) * Z(fElimSuperSubjects);
    if (fSSIndex < 0 || first + length > fvGamma.size())
        return Fail(ReVero_820::AkLsqStatus::kBadRequest);
    std::vector<double> beta = fvBeta;
    beta.resize(Z(fNFixed), 0.0);
    std::vector<double> prediction;
    const std::vector<int>& positions = fvElimCallerPosition;
    if (fpEliminated->GetNRows() == 0 || !fpEliminated->Factor(fvElimBlocks, allFixed, false) ||
        !fpEliminated->RandomPrediction(beta, prediction) || (positions.empty() && prediction.size() != length) ||
        (!positions.empty() && positions.size() != length))
        return Fail(GLMMStatus::kNumericalFailure);
    if (!positions.empty()) {
        // A random effect of a group at 0 predicts 0, one of a group of lower rank its block
        // times Z_g'V^-1 (nu - X beta) (ElimCallerProduct).
        const int p = fNFixed;
        const std::size_t width = Z(p + ElimPassRandomColumns() + 1);
        std::vector<double> own(fvElimZeroColumns.size(), 0.0);
        for (std::size_t z = 0; z < own.size() && fElimLowRankColumns > 0; ++z) {
            const double* cross = fvElimZeroCross.data() + z * width;
            double v = cross[width - 1];
            for (int i = 0; i < p; ++i)
                v -= cross[i] * beta[Z(i)];
            own[z] = v;
        }
        if (fElimLowRankColumns > 0)
            ElimOutsideProducts(prediction, own);
        for (std::size_t i = 0; i < length; ++i)
            fvGamma[first + i] = ElimCallerProduct(positions[i], prediction, own);
    } else {
        std::copy(prediction.begin(), prediction.end(), fvGamma.begin() + static_cast<std::ptrdiff_t>(first));
    }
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
    // The first part of C22 is (Z'R^-1Z + G^-1)^-1 held by its factors (every super-subject's
    // block, in the order of the super-subjects), and G Z'V^-1X = (Z'R^-1Z + G^-1)^-1 Z'R^-1X the
    // rows of C21's left factor. Formed before the Satterthwaite blocks, whose cross products of
    // the rest's order would otherwise stand beside the inverse's work.
    std::unique_ptr<GLMMEliminatedRandomInverse> inverse = fpEliminated->MakeRandomInverse();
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
            for (int i = 0; i < wzx->GetNRows(); ++i)
                wzx->SetElem(i, j, 0.0);
        }
        if (!fvWzzDeriv4RParams.empty() && !EliminatedSatterthwaiteBlocks(scale, std::move(wzx)))
            return false;
    }
    const bool spanning = EliminatedSpansSuperSubjects();
    const std::vector<int>& positions = fvElimCallerPosition;
    const int rows = q * fElimSuperSubjects;
    const int held = fpEliminated->GetNRows() > 0 && inverse != nullptr ? inverse->GetNRows() : 0;
    ReVero_820::AkRectMatrix zx;
    AkSymMatrix xx;
    if (inverse == nullptr || (fSSIndex != 0 && !spanning) || fpC21LeftPart == nullptr ||
        !fpC21LeftPart->Resize(rows, p) || !fpEliminated->FixedCrossProducts(1.0, zx, xx) ||
        (positions.empty() ? held != rows : static_cast<int>(positions.size()) != rows))
        return Fail(GLMMStatus::kNumericalFailure);
    fpC21LeftPart->Clear();
    std::vector<double> column(Z(held));
    std::vector<double> solved;
    const std::size_t width = Z(p + ElimPassRandomColumns() + 1);
    std::vector<double> own(fvElimZeroColumns.size(), 0.0);
    // E held in a basis: G Z'V^-1X from the equations' factor, E's rows in its own columns.
    const bool basis = fpEliminated->HasEliminatedBasis();
    for (int j = 0; j < p; ++j) {
        if (fvElimKeep[Z(j)] == 0)
            continue;
        if (basis) {
            if (!fpEliminated->RandomTimesFixedColumn(j, solved))
                return Fail(GLMMStatus::kNumericalFailure);
        } else {
            for (int i = 0; i < held; ++i)
                column[Z(i)] = zx.GetElem(i, j);
            if (!inverse->ComputeSV(column, solved))
                return Fail(GLMMStatus::kNumericalFailure);
        }
        for (std::size_t z = 0; z < own.size() && fElimLowRankColumns > 0; ++z)
            own[z] = fvElimZeroCross[z * width + Z(j)];
        if (fElimLowRankColumns > 0)
            ElimOutsideProducts(solved, own);
        // The rows of a group at 0 stay 0; those of a group of lower rank are its block times
        // Z_g'V^-1X (ElimCallerProduct).
        for (int i = 0; i < rows; ++i) {
            const int at = positions.empty() ? i : positions[Z(i)];
            if (at != -1)
                fpC21LeftPart->SetElem(i, j, ElimCallerProduct(at, solved, own));
        }
    }
    // A random effect of a group of lower rank stands in C22 for its row of L over its copy's
    // columns of W.
    std::vector<GLMMEliminatedRandomInverse::Combination> combinations(fvElimZeroLowRank.size());
    for (std::size_t z = 0; z < fvElimZeroLowRank.size(); ++z) {
        const ElimLowRankColumn& column = fvElimZeroLowRank[z];
        if (column.first < 0)
            continue;
        const double* l = fvElimLowRankFactor[Z(column.group)].data() + Z(column.row) * Z(column.rank);
        combinations[z].first = column.first;
        combinations[z].count = column.rank;
        combinations[z].coefficients.assign(l, l + column.rank);
    }
    if (basis) {
        // E's random effect i of subject c stands for its row of L over the subject's columns in
        // the basis (L's columns set to 0 with coefficient 0).
        const GLMMEliminatedMME& full = *fpElimFull;
        const int k = full.GetGroupBlock(0);
        const int first = full.GetGroupFirst(0);
        const int span = full.GetGroupCount(0);
        std::vector<int> order(Z(rows));
        for (int i = 0; i < rows; ++i) {
            const int at = positions.empty() ? i : positions[Z(i)];
            order[Z(i)] = at;
            if (at < first || at >= first + span)
                continue;
            const int subject = (at - first) / k;
            const int row = at - first - subject * k;
            GLMMEliminatedRandomInverse::Combination combination;
            combination.first = first + subject * k;
            combination.count = k;
            combination.coefficients.assign(Z(k), 0.0);
            for (int t = 0; t < k; ++t) {
                if (fvElimBasisOutside[Z(t)] == 0)
                    combination.coefficients[Z(t)] = fvElimBasis[Z(row) * Z(k) + Z(t)];
            }
            order[Z(i)] = -2 - static_cast<int>(combinations.size());
            combinations.push_back(std::move(combination));
        }
        if (!inverse->SetCallerOrder(std::move(order), std::move(combinations)))
            return Fail(GLMMStatus::kNumericalFailure);
    } else if (!positions.empty() && !inverse->SetCallerOrder(positions, std::move(combinations))) {
        return Fail(GLMMStatus::kNumericalFailure);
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

bool GLMMAccumStats::EliminatedSatterthwaiteBlocks(double scale, std::unique_ptr<ReVero_820::AkRectMatrix> wzx) {
    // The residual variance's Z'WZ and Z'WX of each super-subject: the one of a single
    // super-subject held by its parts, the blocks of several read from the parts of all.
    const int q = fNRandom;
    const int p = fNFixed;
    const std::size_t superSubjects = Z(fElimSuperSubjects);
    if (wzx == nullptr || fvWzzDeriv4RParams.size() < superSubjects || fvWzxDeriv4RParams.size() < superSubjects)
        return Fail(ReVero_820::AkLsqStatus::kBadRequest);
    for (std::size_t s = 0; s < superSubjects; ++s) {
        if (fvWzzDeriv4RParams[s].empty() || fvWzxDeriv4RParams[s].empty())
            return Fail(ReVero_820::AkLsqStatus::kBadRequest);
    }
    if (fvElimCallerPosition.empty()) {
        const std::size_t s = Z(fSSIndex);
        if (fSSIndex < 0 || s >= fvWzzDeriv4RParams.size())
            return Fail(ReVero_820::AkLsqStatus::kBadRequest);
        fvWzzDeriv4RParams[s][0] = fpEliminated->MakeCrossProducts(scale);
        fvWzxDeriv4RParams[s][0] = std::move(wzx);
        return true;
    }
    // Each super-subject's block of the equations (the entries of a group at 0 read as 0: the
    // degrees of freedom weigh them by its C22 and C21 rows, which are 0; those of a group of
    // lower rank from its columns' cross products, taken beside the pass).
    std::shared_ptr<const GLMMEliminatedCrossProducts> whole = fpEliminated->MakeCrossProducts(scale);
    if (whole == nullptr)
        return Fail(GLMMStatus::kNumericalFailure);
    std::shared_ptr<GLMMEliminatedCrossProductsBlock::OutsideColumns> outside;
    if (fElimLowRankColumns > 0 && ElimPassReduced()) {
        outside = std::make_shared<GLMMEliminatedCrossProductsBlock::OutsideColumns>();
        outside->width = p + ElimPassRandomColumns() + 1;
        outside->randomFirst = p;
        outside->cross = fvElimZeroCross;
        outside->outside = fvElimZeroZero;
        outside->scale = scale;
    }
    for (std::size_t s = 0; s < superSubjects; ++s) {
        const auto first = fvElimCallerPosition.begin() + static_cast<std::ptrdiff_t>(s * Z(q));
        std::vector<int> positions(first, first + q);
        auto block = std::make_unique<ReVero_820::AkRectMatrix>(q, p, true);
        for (int i = 0; i < q; ++i)
            for (int j = 0; j < p; ++j) {
                const int at = positions[Z(i)];
                double value = 0.0;
                if (at >= 0)
                    value = wzx->GetElem(at, j);
                else if (at <= -2 && outside != nullptr && fvElimKeep[Z(j)] != 0)
                    value = scale * outside->cross[Z(-2 - at) * Z(outside->width) + Z(j)];
                block->SetElem(i, j, value);
            }
        fvWzxDeriv4RParams[s][0] = std::move(block);
        fvWzzDeriv4RParams[s][0] =
            std::make_unique<GLMMEliminatedCrossProductsBlock>(whole, std::move(positions), outside);
    }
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
    fpEliminated->SetMaxProductBytes(fElimMaxProductBytes);
    if (fpEliminated->GetNRows() == 0 || !fpEliminated->Factor(fvElimBlocks, fvElimKeep, true) ||
        !fpEliminated->ComputeDerivativeParts(parts, fbWantHessian, restricted))
        return Fail(GLMMStatus::kNumericalFailure);
    // First in the equations' parameters phi (G linear in them) and the residual variance last
    // (none with a fixed scale).
    const int nG = static_cast<int>(fvElimParamTheta.size());
    const int n = nG + fNRParams;
    const double s2 = fElimResidual;
    const std::vector<double>& theta = fvElimParamValue;
    // The pass's equations hold every parameter, or those of the groups not at 0 (in their
    // order: fvElimReducedParam gives each one's place among all).
    const bool reduced = ElimPassReduced();
    const int held = reduced ? static_cast<int>(fvElimReducedParam.size()) : nG;
    if (static_cast<int>(theta.size()) != nG || static_cast<int>(parts.trace.size()) != held)
        return Fail(ReVero_820::AkLsqStatus::kBadRequest);
    // Traces, quadratic forms, information F and quadratic forms Y of the parameter pairs.
    std::vector<double> trace(Z(n), 0.0);
    std::vector<double> quad(Z(n), 0.0);
    std::vector<double> info(Z(n) * Z(n), 0.0);
    std::vector<double> forms(Z(n) * Z(n), 0.0);
    for (int a = 0; a < held; ++a) {
        // A group of lower rank's W has no parameter of the model.
        const int k = reduced ? fvElimReducedParam[Z(a)] : a;
        if (k < 0)
            continue;
        trace[Z(k)] = parts.trace[Z(a)];
        quad[Z(k)] = parts.quad[Z(a)];
        if (!fbWantHessian)
            continue;
        for (int b = 0; b < held; ++b) {
            const int l = reduced ? fvElimReducedParam[Z(b)] : b;
            if (l < 0)
                continue;
            info[Z(k) * Z(n) + Z(l)] = parts.info[Z(a) * Z(held) + Z(b)];
            forms[Z(k) * Z(n) + Z(l)] = parts.forms[Z(a) * Z(held) + Z(b)];
        }
    }
    if (reduced && !ZeroGroupParts(restricted, trace, quad, info, forms, n))
        return false;
    // A fixed scale (R = W^-1) has no residual parameter: G's pieces are the whole derivative.
    if (n > nG) {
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
    }
    for (double v : info) {
        if (!std::isfinite(v))
            return Fail(GLMMStatus::kNumericalFailure);
    }
    // In phi: the gradient tr(P V_m) - y'P V_m P y, the Hessian's parts -F (hessCommon) and 2 Y
    // (hessNewton).
    std::vector<double> gradient(Z(n));
    for (int m = 0; m < n; ++m)
        gradient[Z(m)] = trace[Z(m)] - quad[Z(m)];
    std::vector<double> common(Z(n) * Z(n));
    std::vector<double> newton(Z(n) * Z(n));
    for (std::size_t e = 0; e < common.size(); ++e) {
        common[e] = -info[e];
        newton[e] = 2.0 * forms[e];
    }
    // In the thetas, phi = phi(theta) with Jacobian J (phi's row, theta's column): the gradient
    // J'g, the expected information J'FJ (hessCommon -J'FJ), and the Newton-Raphson Hessian's
    // further part J'(2Y)J plus the terms of the thetas' second derivatives of G,
    // tr(P V_kl) - y'P V_kl P y = sum_a g_a d2 phi_a / dtheta_k dtheta_l, whose expectation is 0.
    const int nTheta = fNTheta;
    if (!ElimThetaParts(gradient, common, newton))
        return false;

    if (fbWantGradient)
        fvGradient = gradient;
    if (fbWantHessian) {
        const bool method = fHessianMethod == AkConst::HESSIAN_NEWTON_RAPHSON;
        if (fHessCommon.GetNRows() != nTheta && !fHessCommon.SetNRows(nTheta, true))
            return Fail(GLMMStatus::kInsufficientMemory);
        if (fpHessREML != nullptr)
            fpHessREML->Clear();
        for (int i = 0; i < nTheta; ++i)
            for (int j = 0; j <= i; ++j) {
                fHessCommon.SetElem(i, j, common[Z(i) * Z(nTheta) + Z(j)]);
                if (fpHessNewton != nullptr)
                    fpHessNewton->SetElem(i, j, newton[Z(i) * Z(nTheta) + Z(j)]);
            }
        if (method)
            ComputeNewtonHess();
        else
            ComputeFisherHess();
    }
    fbDerivPass = false;
    fbWantHessian = false;
    fbWantGradient = false;
    return true;
}

bool GLMMAccumStats::ElimThetaParts(std::vector<double>& gradient, std::vector<double>& common,
                                    std::vector<double>& newton) {
    const int nPhi = static_cast<int>(gradient.size());
    const int nTheta = fNTheta;
    const int nG = fNGParams;
    const int nGPhi = nPhi - fNRParams;
    if (nGPhi != static_cast<int>(fvElimParamTheta.size()) || nTheta != nG + fNRParams)
        return Fail(ReVero_820::AkLsqStatus::kBadRequest);
    bool identity = nPhi == nTheta;
    for (int a = 0; identity && a < nGPhi; ++a)
        identity = fvElimParamTheta[Z(a)] == a;
    if (identity)
        return true;
    // J: a theta's own parameter 1; an entry of a group's block, its theta's derivative block
    // there; the residual variance its own.
    std::vector<double> jacobian(Z(nPhi) * Z(nTheta), 0.0);
    for (int a = 0; a < nGPhi; ++a) {
        const int theta = fvElimParamTheta[Z(a)];
        if (theta >= 0) {
            jacobian[Z(a) * Z(nTheta) + Z(theta)] = 1.0;
            continue;
        }
        const int entry = fvElimParamEntry[Z(a)];
        for (int k = 0; k < nG; ++k) {
            if (fvElimThetaSpan[Z(k)] != fvElimParamSpan[Z(a)])
                continue;
            const std::vector<double>& dot = fvGDot[Z(k)];
            if (entry < 0 || Z(entry) >= dot.size() || fvGDotOffset[Z(k)] != fvElimThetaSpan[Z(k)])
                return Fail(ReVero_820::AkLsqStatus::kBadRequest);
            jacobian[Z(a) * Z(nTheta) + Z(k)] = dot[Z(entry)];
        }
    }
    if (fNRParams == 1)
        jacobian[Z(nPhi - 1) * Z(nTheta) + Z(nTheta - 1)] = 1.0;
    std::vector<double> thetaGradient(Z(nTheta), 0.0);
    densek::CrossMul(jacobian.data(), gradient.data(), nPhi, nTheta, 1, thetaGradient.data(), false);
    // J'AJ of a phi square A.
    const auto transform = [&](const std::vector<double>& a) {
        std::vector<double> half(Z(nPhi) * Z(nTheta), 0.0);
        densek::Mul(a.data(), jacobian.data(), nPhi, nPhi, nTheta, half.data());
        std::vector<double> out(Z(nTheta) * Z(nTheta), 0.0);
        densek::CrossMul(jacobian.data(), half.data(), nPhi, nTheta, nTheta, out.data(), false);
        return out;
    };
    std::vector<double> thetaCommon = transform(common);
    std::vector<double> thetaNewton = transform(newton);
    // The entries' second derivatives in the thetas of their group, weighted by the gradient:
    // the Newton-Raphson Hessian's only.
    for (int a = 0; a < nGPhi; ++a) {
        const int entry = fvElimParamEntry[Z(a)];
        if (entry < 0)
            continue;
        for (int k = 0; k < nG; ++k)
            for (int l = 0; l <= k; ++l) {
                if (fvElimThetaSpan[Z(k)] != fvElimParamSpan[Z(a)] || fvElimThetaSpan[Z(l)] != fvElimParamSpan[Z(a)])
                    continue;
                const std::vector<double>& second = fvGDDot[Z(k) * Z(k + 1) / 2 + Z(l)];
                if (second.empty())
                    continue;
                if (Z(entry) >= second.size())
                    return Fail(ReVero_820::AkLsqStatus::kBadRequest);
                const double v = gradient[Z(a)] * second[Z(entry)];
                thetaNewton[Z(k) * Z(nTheta) + Z(l)] += v;
                if (k != l)
                    thetaNewton[Z(l) * Z(nTheta) + Z(k)] += v;
            }
    }
    gradient.swap(thetaGradient);
    common.swap(thetaCommon);
    newton.swap(thetaNewton);
    return true;
}

} // namespace AkGLMM_800
