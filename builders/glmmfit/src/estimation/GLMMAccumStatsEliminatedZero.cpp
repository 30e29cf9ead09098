// The eliminated equations at thetas where a group's block is 0 (a variance on its bound, as a
// fit that ends there leaves it): the group's random effects are 0 and leave V, so the passes
// work on the equations without the group (the reduced equations), and the derivative pieces of
// the group's own parameters come from the cross products of its columns, taken beside the
// pass, and the reduced equations' factor.
//
// With C = Z_r'R^-1Z_r + G_r^-1 (the reduced random part) and a column z of a group at 0:
//   Z_r'V^-1 z = G_r^-1 C^-1 Z_r'R^-1 z,   X'V^-1 z = X'R^-1 z - (Z_r'R^-1X)' C^-1 Z_r'R^-1 z,
//   z'V^-1 w = z'R^-1 w - (Z_r'R^-1 z)' C^-1 Z_r'R^-1 w  (w another column at 0),
// the restricted likelihood's products with P = V^-1 - V^-1X (X'V^-1X)^- X'V^-1 from these, and
// z'Py = z'V^-1 (nu - X beta) with the pass's beta. Then, with H = Z'PZ (Z'V^-1Z for the
// likelihood's traces) and u = Z'Py, a parameter j of a group at 0 has tr(H G_j) and u'G_j u, and
// with any parameter l tr(H G_j H G_l) and u'G_j H G_l u, H G_l reading the columns at 0 against
// the reduced ones (or against each other).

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

using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;
using densek::Z;

namespace {

// The most entries of the cross products of the columns at 0 with the reduced equations' columns
// (8 bytes each): beyond it the pass takes the dense road.
constexpr double kMaxZeroCrossEntries = 4.0e6;

} // namespace

bool GLMMAccumStats::ConfigureReducedEquations() {
    fvElimReducedKey.clear();
    const GLMMEliminatedMME& full = *fpElimFull;
    const int groups = full.GetNGroups();
    const int total = fNRandom * fElimSuperSubjects;
    if (static_cast<int>(fvElimZeroGroups.size()) != groups ||
        static_cast<int>(fvElimGroupBlockIfEliminated.size()) != groups)
        return false;
    std::vector<int> layout(Z(total), 0);
    for (int group = 0; group < groups; ++group) {
        if (fvElimZeroGroups[Z(group)] == 0)
            continue;
        const int first = full.GetGroupFirst(group);
        const int count = full.GetGroupCount(group);
        if (first < 0 || count < 1 || first + count > total)
            return false;
        for (int j = first; j < first + count; ++j)
            layout[Z(j)] = -1;
    }
    std::vector<int> zeroIndex(Z(total), -1);
    std::vector<int> zeroColumns;
    int kept = 0;
    for (int j = 0; j < total; ++j) {
        if (layout[Z(j)] < 0) {
            zeroIndex[Z(j)] = static_cast<int>(zeroColumns.size());
            zeroColumns.push_back(j);
        } else {
            layout[Z(j)] = kept++;
        }
    }
    // The columns of W of each group of lower rank after the other random columns, copy by copy
    // (r each), and each of the group's columns at 0 its copy's first column of W and its row
    // of L.
    std::vector<ElimLowRankColumn> lowRank(zeroColumns.size());
    std::vector<int> lowRankFirst(Z(groups), -1);
    int lowRankColumns = 0;
    for (int group = 0; group < groups; ++group) {
        const int rank = fvElimZeroGroups[Z(group)] - 1;
        if (rank < 1)
            continue;
        const int first = full.GetGroupFirst(group);
        const int b = full.GetGroupBlock(group);
        lowRankFirst[Z(group)] = kept + lowRankColumns;
        for (int j = first; j < first + full.GetGroupCount(group); ++j) {
            ElimLowRankColumn& column = lowRank[Z(zeroIndex[Z(j)])];
            column.first = kept + lowRankColumns + (j - first) / b * rank;
            column.rank = rank;
            column.group = group;
            column.row = (j - first) % b;
        }
        lowRankColumns += full.GetGroupCount(group) / b * rank;
    }
    const double zeros = static_cast<double>(zeroColumns.size());
    if (zeros * (fNFixed + kept + lowRankColumns + 1 + zeros) > kMaxZeroCrossEntries)
        return false;
    // The group eliminated: E, or where E is at 0 the widest other group that can be.
    int eliminated = 0;
    if (fvElimZeroGroups[0] != 0) {
        eliminated = -1;
        for (int group = 1; group < groups; ++group) {
            if (fvElimZeroGroups[Z(group)] == 0 && fvElimGroupBlockIfEliminated[Z(group)] > 0 &&
                (eliminated < 0 || full.GetGroupCount(group) > full.GetGroupCount(eliminated)))
                eliminated = group;
        }
        if (eliminated < 0 || full.GetGroupCount(eliminated) < fEliminationMinLevels)
            return false;
    }
    // The full equations' parameters of the groups kept, in their order, at their reduced
    // positions.
    std::vector<GLMMEliminatedMME::Parameter> parameters;
    std::vector<int> reducedParam;
    for (std::size_t a = 0; a < fvElimFullParameters.size(); ++a) {
        if (fvElimZeroGroups[Z(full.GetGroupOf(static_cast<int>(a)))] != 0)
            continue;
        GLMMEliminatedMME::Parameter parameter = fvElimFullParameters[a];
        parameter.first = layout[Z(parameter.first)];
        parameters.push_back(std::move(parameter));
        reducedParam.push_back(static_cast<int>(a));
    }
    // Each group of lower rank's W: one parameter (none of the model's) over its identity blocks.
    for (int group = 0; group < groups; ++group) {
        const int rank = fvElimZeroGroups[Z(group)] - 1;
        if (rank < 1)
            continue;
        GLMMEliminatedMME::Parameter parameter;
        parameter.first = lowRankFirst[Z(group)];
        parameter.count = full.GetGroupCount(group) / full.GetGroupBlock(group) * rank;
        parameter.pattern = densek::IdentityBlock(rank);
        parameters.push_back(std::move(parameter));
        reducedParam.push_back(-1);
    }
    if (fpElimReduced == nullptr)
        fpElimReduced = std::make_unique<GLMMEliminatedMME>();
    const int eliminatedBlock = eliminated == 0 ? full.GetGroupBlock(0) : fvElimGroupBlockIfEliminated[Z(eliminated)];
    if (!fpElimReduced->Configure(fNFixed, kept + lowRankColumns, parameters, layout[Z(full.GetGroupFirst(eliminated))],
                                  full.GetGroupCount(eliminated), eliminatedBlock))
        return false;
    // Each reduced group's group of the full equations, by its first column (-1 - g for group
    // g's W).
    std::vector<int> groupOf;
    for (int r = 0; r < fpElimReduced->GetNGroups(); ++r) {
        int match = 0;
        bool found = false;
        for (int group = 0; group < groups; ++group) {
            const int first = fpElimReduced->GetGroupFirst(r);
            if (fvElimZeroGroups[Z(group)] == 0 && layout[Z(full.GetGroupFirst(group))] == first) {
                match = group;
                found = true;
            }
            if (lowRankFirst[Z(group)] == first) {
                match = -1 - group;
                found = true;
            }
        }
        if (!found)
            return false;
        groupOf.push_back(match);
    }
    fvElimReducedGroupOf = std::move(groupOf);
    fvElimReducedOf = std::move(layout);
    fvElimZeroIndexOf = std::move(zeroIndex);
    fvElimZeroColumns = std::move(zeroColumns);
    fvElimReducedParam = std::move(reducedParam);
    fvElimZeroLowRank = std::move(lowRank);
    fElimLowRankColumns = lowRankColumns;
    fElimLowRankWidest = 0;
    for (const ElimLowRankColumn& column : fvElimZeroLowRank)
        fElimLowRankWidest = std::max(fElimLowRankWidest, column.rank);
    fvElimReducedKey = fvElimZeroGroups;
    return true;
}

bool GLMMAccumStats::ZeroGroupParts(bool restricted, std::vector<double>& trace, std::vector<double>& quad,
                                    std::vector<double>& info, std::vector<double>& forms, int n) {
    GLMMEliminatedMME& eq = *fpEliminated;
    const GLMMEliminatedMME& full = *fpElimFull;
    const int p = fNFixed;
    const int nz = static_cast<int>(fvElimZeroColumns.size());
    const int qr = ElimPassRandomColumns();
    const std::size_t width = Z(p + qr + 1);
    if (nz < 1 || fvElimZeroCross.size() != Z(nz) * width || fvElimZeroZero.size() != Z(nz) * Z(nz))
        return Fail(ReVero_820::AkLsqStatus::kBadRequest);
    // The reduced random part's factor, its prediction at beta and Z_r'R^-1X.
    std::vector<double> beta = fvBeta;
    beta.resize(Z(p), 0.0);
    for (int i = 0; i < p; ++i) {
        if (fvElimKeep[Z(i)] == 0)
            beta[Z(i)] = 0.0;
    }
    std::vector<double> prediction;
    AkRectMatrix zx;
    AkSymMatrix xx;
    if (!eq.Factor(fvElimBlocks, fvElimKeep, false) || !eq.RandomPrediction(beta, prediction) ||
        static_cast<int>(prediction.size()) != qr || !eq.FixedCrossProducts(1.0, zx, xx))
        return Fail(GLMMStatus::kNumericalFailure);
    std::unique_ptr<GLMMEliminatedRandomInverse> inverse = eq.MakeRandomInverse();
    if (inverse == nullptr || inverse->GetNRows() != qr)
        return Fail(GLMMStatus::kNumericalFailure);
    // (X'V^-1X)^- over the kept fixed columns, from the Schur complement onto [X nu].
    std::vector<int> keptFixed;
    for (int i = 0; i < p; ++i) {
        if (fvElimKeep[Z(i)] != 0)
            keptFixed.push_back(i);
    }
    const int pk = static_cast<int>(keptFixed.size());
    const std::vector<double>& schur = eq.FixedSchur();
    if (static_cast<int>(schur.size()) != (pk + 1) * (pk + 1))
        return Fail(GLMMStatus::kNumericalFailure);
    std::vector<double> xvx(Z(pk) * Z(pk));
    for (int i = 0; i < pk; ++i)
        for (int j = 0; j < pk; ++j)
            xvx[Z(i) * Z(pk) + Z(j)] = schur[Z(i) * Z(pk + 1) + Z(j)];
    std::vector<double> factor(xvx.size(), 0.0);
    std::vector<double> xvxInverse(xvx.size(), 0.0);
    double logDet = 0.0;
    if (pk > 0) {
        if (!densek::SmallCholesky(xvx.data(), pk, factor.data(), 0.0, false, logDet))
            return Fail(GLMMStatus::kNumericalFailure);
        densek::SmallInverse(factor.data(), pk, xvxInverse.data());
    }
    // G_r^-1 applied in place over the reduced random positions: each group's block inverse
    // over its copies.
    const int groups = eq.GetNGroups();
    std::vector<std::vector<double>> groupInverse(Z(groups));
    for (int group = 0; group < groups; ++group) {
        const int b = eq.GetGroupBlock(group);
        std::vector<double> l(Z(b) * Z(b), 0.0);
        groupInverse[Z(group)].assign(Z(b) * Z(b), 0.0);
        if (!densek::SmallCholesky(fvElimBlocks[Z(group)].data(), b, l.data(), 0.0, false, logDet))
            return Fail(GLMMStatus::kNumericalFailure);
        densek::SmallInverse(l.data(), b, groupInverse[Z(group)].data());
    }
    std::vector<double> work;
    const auto applyGInverse = [&](std::vector<double>& v) {
        for (int group = 0; group < groups; ++group) {
            const int b = eq.GetGroupBlock(group);
            const int first = eq.GetGroupFirst(group);
            const double* gi = groupInverse[Z(group)].data();
            work.resize(Z(b));
            for (int copy = first; copy < first + eq.GetGroupCount(group); copy += b) {
                for (int i = 0; i < b; ++i) {
                    double sum = 0.0;
                    for (int t = 0; t < b; ++t)
                        sum += gi[i * b + t] * v[Z(copy + t)];
                    work[Z(i)] = sum;
                }
                std::copy(work.begin(), work.end(), v.begin() + copy);
            }
        }
    };
    // K = Z_r'V^-1X (qr x kept p), column by column.
    std::vector<double> k(Z(qr) * Z(pk), 0.0);
    std::vector<double> column(Z(qr));
    std::vector<double> solved;
    for (int j = 0; j < pk; ++j) {
        for (int i = 0; i < qr; ++i)
            column[Z(i)] = zx.GetElem(i, keptFixed[Z(j)]);
        if (!inverse->ComputeSV(column, solved))
            return Fail(GLMMStatus::kNumericalFailure);
        applyGInverse(solved);
        for (int i = 0; i < qr; ++i)
            k[Z(i) * Z(pk) + Z(j)] = solved[Z(i)];
    }
    // Per column c at 0: Z_r'V^-1 z_c (qr), X'V^-1 z_c (kept p), z_c'V^-1 z_d, and u_c.
    std::vector<double> rz(Z(qr) * Z(nz), 0.0);
    std::vector<double> xz(Z(pk) * Z(nz), 0.0);
    std::vector<double> zz(Z(nz) * Z(nz), 0.0);
    std::vector<double> uz(Z(nz), 0.0);
    std::vector<std::vector<double>> s(Z(nz));
    for (int c = 0; c < nz; ++c) {
        const double* cross = fvElimZeroCross.data() + Z(c) * width;
        for (int i = 0; i < qr; ++i)
            column[Z(i)] = cross[p + i];
        if (!inverse->ComputeSV(column, s[Z(c)]))
            return Fail(GLMMStatus::kNumericalFailure);
        std::vector<double> w = s[Z(c)];
        applyGInverse(w);
        for (int i = 0; i < qr; ++i)
            rz[Z(i) * Z(nz) + Z(c)] = w[Z(i)];
        for (int j = 0; j < pk; ++j) {
            const int x = keptFixed[Z(j)];
            double v = cross[x];
            for (int i = 0; i < qr; ++i)
                v -= zx.GetElem(i, x) * s[Z(c)][Z(i)];
            xz[Z(j) * Z(nz) + Z(c)] = v;
        }
        double u = cross[Z(p + qr)];
        for (int i = 0; i < p; ++i)
            u -= cross[i] * beta[Z(i)];
        for (int i = 0; i < qr; ++i)
            u -= cross[p + i] * prediction[Z(i)];
        uz[Z(c)] = u;
    }
    for (int c = 0; c < nz; ++c)
        for (int d = 0; d < nz; ++d) {
            const double* cross = fvElimZeroCross.data() + Z(d) * width;
            double v = fvElimZeroZero[Z(c) * Z(nz) + Z(d)];
            for (int i = 0; i < qr; ++i)
                v -= cross[p + i] * s[Z(c)][Z(i)];
            zz[Z(c) * Z(nz) + Z(d)] = v;
        }
    // P's products: subtract (. V^-1X) (X'V^-1X)^- (X'V^-1 z_c).
    std::vector<double> zzP = zz;
    std::vector<double> rzP = rz;
    std::vector<double> mx(Z(pk) * Z(nz), 0.0);  // (X'V^-1X)^- X'V^-1 z_c
    densek::Mul(xvxInverse.data(), xz.data(), pk, pk, nz, mx.data());
    std::vector<double> taken(Z(std::max(nz, qr)) * Z(nz), 0.0);
    densek::CrossMul(xz.data(), mx.data(), pk, nz, nz, taken.data(), false);
    for (std::size_t i = 0; i < zzP.size(); ++i)
        zzP[i] -= taken[i];
    densek::Mul(k.data(), mx.data(), qr, pk, nz, taken.data());
    for (std::size_t i = 0; i < rzP.size(); ++i)
        rzP[i] -= taken[i];
    // The traces' H (P's for the restricted likelihood, V^-1's otherwise), the forms' P; u of
    // the reduced columns G_r^-1 gamma.
    const std::vector<double>& zzH = restricted ? zzP : zz;
    const std::vector<double>& rzH = restricted ? rzP : rz;
    std::vector<double> ur = prediction;
    applyGInverse(ur);
    // Each parameter's group span in the columns at 0 or in the reduced equations, and pattern.
    const int nG = static_cast<int>(fvElimParamTheta.size());
    struct Span {
        bool zero = false;
        int first = 0;  // first column at 0 (index) or first reduced position
        int count = 0;
        int block = 1;
    };
    std::vector<Span> spans(Z(nG));
    for (int a = 0; a < nG; ++a) {
        const int group = full.GetGroupOf(a);
        Span& span = spans[Z(a)];
        span.block = full.GetGroupBlock(group);
        span.count = full.GetGroupCount(group);
        const int first = full.GetGroupFirst(group);
        span.zero = fvElimZeroGroups[Z(group)] != 0;
        span.first = span.zero ? fvElimZeroIndexOf[Z(first)] : fvElimReducedOf[Z(first)];
        if (span.first < 0)
            return Fail(ReVero_820::AkLsqStatus::kBadRequest);
    }
    const auto pattern = [&](int a, int i, int j) {
        const std::vector<double>& m = fvElimPatterns[Z(a)];
        const int b = spans[Z(a)].block;
        return m.size() == 1 ? (i == j ? m[0] : 0.0) : m[Z(i) * Z(b) + Z(j)];
    };
    for (int a = 0; a < nG; ++a) {
        const Span& sa = spans[Z(a)];
        if (!sa.zero)
            continue;
        const int b = sa.block;
        double t = 0.0;
        double qf = 0.0;
        for (int copy = sa.first; copy < sa.first + sa.count; copy += b)
            for (int i = 0; i < b; ++i)
                for (int j = 0; j < b; ++j) {
                    const double g = pattern(a, i, j);
                    t += zzH[Z(copy + j) * Z(nz) + Z(copy + i)] * g;
                    qf += uz[Z(copy + i)] * g * uz[Z(copy + j)];
                }
        trace[Z(a)] = t;
        quad[Z(a)] = qf;
    }
    if (!fbWantHessian)
        return true;
    // (G_a u)_c over the columns at 0 of a's span, and (G_l u) over l's reduced span.
    const auto scaledU = [&](int a, std::vector<double>& out, bool zero) {
        const Span& sa = spans[Z(a)];
        const int b = sa.block;
        const std::vector<double>& u = zero ? uz : ur;
        out.assign(u.size(), 0.0);
        for (int copy = sa.first; copy < sa.first + sa.count; copy += b)
            for (int i = 0; i < b; ++i) {
                double v = 0.0;
                for (int j = 0; j < b; ++j)
                    v += pattern(a, i, j) * u[Z(copy + j)];
                out[Z(copy + i)] = v;
            }
    };
    std::vector<double> gu;
    std::vector<double> gl;
    for (int a = 0; a < nG; ++a) {
        const Span& sa = spans[Z(a)];
        if (!sa.zero)
            continue;
        const int b = sa.block;
        scaledU(a, gu, true);
        for (int l = 0; l < nG; ++l) {
            const Span& sl = spans[Z(l)];
            const int bl = sl.block;
            double f = 0.0;
            double y = 0.0;
            if (sl.zero) {
                // tr(H G_a H G_l) and (G_a u)' H (G_l u) over the columns at 0.
                scaledU(l, gl, true);
                for (int ca = sa.first; ca < sa.first + sa.count; ca += b)
                    for (int cl = sl.first; cl < sl.first + sl.count; cl += bl)
                        for (int i = 0; i < b; ++i)
                            for (int i2 = 0; i2 < b; ++i2) {
                                const double ga = pattern(a, i2, i);
                                if (ga == 0.0)
                                    continue;
                                for (int j = 0; j < bl; ++j)
                                    for (int j2 = 0; j2 < bl; ++j2)
                                        f += ga * zzH[Z(ca + i) * Z(nz) + Z(cl + j)] * pattern(l, j, j2) *
                                             zzH[Z(cl + j2) * Z(nz) + Z(ca + i2)];
                            }
                for (int c = 0; c < nz; ++c)
                    for (int d = 0; d < nz; ++d)
                        y += gu[Z(c)] * zzP[Z(c) * Z(nz) + Z(d)] * gl[Z(d)];
            } else {
                // Against a reduced group: H's columns at 0 against its reduced positions.
                scaledU(l, gl, false);
                for (int ca = sa.first; ca < sa.first + sa.count; ca += b)
                    for (int i = 0; i < b; ++i)
                        for (int i2 = 0; i2 < b; ++i2) {
                            const double ga = pattern(a, i2, i);
                            if (ga == 0.0)
                                continue;
                            double inner = 0.0;
                            for (int cl = sl.first; cl < sl.first + sl.count; cl += bl)
                                for (int j = 0; j < bl; ++j)
                                    for (int j2 = 0; j2 < bl; ++j2)
                                        inner += rzH[Z(cl + j) * Z(nz) + Z(ca + i)] * pattern(l, j, j2) *
                                                 rzH[Z(cl + j2) * Z(nz) + Z(ca + i2)];
                            f += ga * inner;
                        }
                for (int c = 0; c < nz; ++c) {
                    if (gu[Z(c)] == 0.0)
                        continue;
                    double v = 0.0;
                    for (int r = 0; r < qr; ++r)
                        v += rzP[Z(r) * Z(nz) + Z(c)] * gl[Z(r)];
                    y += gu[Z(c)] * v;
                }
            }
            info[Z(a) * Z(n) + Z(l)] = info[Z(l) * Z(n) + Z(a)] = f;
            forms[Z(a) * Z(n) + Z(l)] = forms[Z(l) * Z(n) + Z(a)] = y;
        }
    }
    return true;
}

} // namespace AkGLMM_800
