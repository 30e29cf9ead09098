// The second-order sums over the eliminated blocks of the eliminated equations'
// derivative parts (GLMMEliminatedMME::SecondOrderEliminatedSums; see GLMMEliminatedMME.cpp for
// the derivatives they enter).

#include "glmmfit/estimation/GLMMEliminatedMME.h"

#include "GLMMEliminatedKernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace AkGLMM_800 {

using densek::Z;
using elimk::AddScaledUnrolled;
using elimk::SmallTraceProd4;
using elimk::UnrolledDot;

namespace {

// The growth of E's fixed block (E_pp S_pp) above which the second-order sums go by pairs: the
// products' cancellation would cost about that many ulps of tr(E K E K).
constexpr double kProductGrowthLimit = 1e4;

} // namespace

void GLMMEliminatedMME::SecondOrderEliminatedSums(int n, const std::vector<std::vector<double>>& alpha,
                                                  double pairWork, std::vector<double>& quartic,
                                                  std::vector<double>& diagonal) {
    const int k = fBlock;
    const int kk = k * k;
    const int nE = static_cast<int>(alpha.size());
    const double* e = fvInverse.data();
    const int wide = fWidestRestBlock;
    quartic.assign(Z(nE) * Z(nE), 0.0);
    diagonal.assign(Z(nE) * Z(n) * Z(wide), 0.0);
    // The pattern of K_j = sum_c W_c' alpha_j W_c (the same for every j): each rest position's
    // blocks (in block order, with its slot there), and the nonzeros of its row, counted with a
    // marker per column; nothing of order n x n is held for it.
    std::vector<int>& rowStart = fvRowBlockStart;
    std::vector<int>& rowBlock = fvRowBlock;
    rowStart.assign(Z(n) + 1, 0);
    for (int c = 0; c < fNBlocks; ++c)
        for (int a = fvWStart[Z(c)]; a < fvWStart[Z(c) + 1]; ++a)
            ++rowStart[Z(fvWPos[Z(a)]) + 1];
    for (int r = 0; r < n; ++r)
        rowStart[Z(r) + 1] += rowStart[Z(r)];
    rowBlock.assign(Z(rowStart[Z(n)]) * 2, 0);
    {
        std::vector<int> next(rowStart.begin(), rowStart.end() - 1);
        for (int c = 0; c < fNBlocks; ++c)
            for (int a = fvWStart[Z(c)]; a < fvWStart[Z(c) + 1]; ++a) {
                const int at = next[Z(fvWPos[Z(a)])]++;
                rowBlock[Z(at) * 2] = c;
                rowBlock[Z(at) * 2 + 1] = a - fvWStart[Z(c)];
            }
    }
    std::vector<int>& mark = fvColumnMark;
    mark.assign(Z(n), -1);
    std::size_t nonzeros = 0;
    for (int r = 0; r < n; ++r)
        for (int x = rowStart[Z(r)]; x < rowStart[Z(r) + 1]; ++x) {
            const int c = rowBlock[Z(x) * 2];
            for (int b = fvWStart[Z(c)]; b < fvWStart[Z(c) + 1]; ++b) {
                const int column = fvWPos[Z(b)];
                if (mark[Z(column)] != r) {
                    mark[Z(column)] = r;
                    ++nonzeros;
                }
            }
        }
    const double productWork = static_cast<double>(nE) * (static_cast<double>(n) * static_cast<double>(nonzeros) +
                                                          2.0 * static_cast<double>(n) * static_cast<double>(n));
    // tr(E K E K) through A = E K sums products of both signs, the pairs only squares (of one
    // sign with blocks of one): where E's fixed block has grown far beyond S's entries
    // (near-collinear fixed columns, E_pp S_pp up to the square of their condition), the product
    // loses those digits, and the pairs are taken whatever they cost.
    double growth = 0.0;
    for (int p = fQRest; p < n && p < static_cast<int>(fvPivotReference.size()); ++p)
        growth = std::max(growth, std::fabs(e[Z(p) * Z(n) + Z(p)] * fvPivotReference[Z(p)]));
    const double productBytes = static_cast<double>(sizeof(double)) * static_cast<double>(nE) * static_cast<double>(n) *
                                static_cast<double>(n);
    fbSecondOrderByPairs =
        !(productWork < pairWork) || growth > kProductGrowthLimit || productBytes > fMaxProductBytes;
    if (!fbSecondOrderByPairs) {
        // A_j = E K_j, then tr(E K_j E K_l) = tr(A_j A_l) and (E K_j E)_pp = A_j row p . E row p.
        std::vector<double>& products = fvProducts;
        products.assign(Z(nE) * Z(n) * Z(n), 0.0);
        std::vector<int>& start = fvCrossRowStart;
        std::vector<int>& col = fvCrossCol;
        std::vector<double>& val = fvCrossVal;
        std::vector<double> q(Z(kk));
        // Row r of K_j summed in a row of n (its terms in block order, as a whole K_j summed block
        // by block would take them), then kept by its nonzeros in column order.
        std::vector<double>& rowSums = fvCrossOfRows;
        rowSums.assign(Z(n), 0.0);
        std::vector<int> touched;
        for (int j = 0; j < nE; ++j) {
            start.assign(Z(n) + 1, 0);
            col.clear();
            val.clear();
            std::fill(mark.begin(), mark.end(), -1);
            for (int r = 0; r < n; ++r) {
                touched.clear();
                for (int x = rowStart[Z(r)]; x < rowStart[Z(r) + 1]; ++x) {
                    const int c = rowBlock[Z(x) * 2];
                    const int a = rowBlock[Z(x) * 2 + 1];
                    const int w = fvWStart[Z(c) + 1] - fvWStart[Z(c)];
                    const int* wpos = fvWPos.data() + fvWStart[Z(c)];
                    const double* wv = fvW.data() + Z(k) * Z(fvWStart[Z(c)]);
                    // K_j's row r += (W_c' alpha_j W_c)'s row at the block's slot a.
                    for (int i = 0; i < k; ++i) {
                        double v = 0.0;
                        for (int t = 0; t < k; ++t)
                            v += alpha[Z(j)][Z(i) * Z(k) + Z(t)] * wv[Z(t) * Z(w) + Z(a)];
                        q[Z(i)] = v;
                    }
                    for (int b = 0; b < w; ++b) {
                        double v = 0.0;
                        for (int i = 0; i < k; ++i)
                            v += wv[Z(i) * Z(w) + Z(b)] * q[Z(i)];
                        const int column = wpos[Z(b)];
                        if (mark[Z(column)] != r) {
                            mark[Z(column)] = r;
                            touched.push_back(column);
                        }
                        rowSums[Z(column)] += v;
                    }
                }
                std::sort(touched.begin(), touched.end());
                for (const int column : touched) {
                    if (rowSums[Z(column)] != 0.0) {
                        col.push_back(column);
                        val.push_back(rowSums[Z(column)]);
                    }
                    rowSums[Z(column)] = 0.0;
                }
                start[Z(r) + 1] = static_cast<int>(col.size());
            }
            double* a = products.data() + Z(j) * Z(n) * Z(n);
            for (int r = 0; r < n; ++r) {
                const double* inverseRow = e + Z(r) * Z(n);
                double* out = a + Z(r) * Z(n);
                for (int t = 0; t < n; ++t) {
                    const double v = inverseRow[t];
                    if (v == 0.0)
                        continue;
                    for (int x = start[Z(t)]; x < start[Z(t) + 1]; ++x)
                        out[col[Z(x)]] += v * val[Z(x)];
                }
            }
            for (int r = 0; r < n && r < fQRest; ++r) {
                const int from = fvBlockFirstOfRest[Z(r)];
                for (int t = 0; t < fvBlockSizeOfRest[Z(r)]; ++t)
                    diagonal[(Z(j) * Z(n) + Z(r)) * Z(wide) + Z(t)] =
                        UnrolledDot(a + Z(r) * Z(n), e + Z(from + t) * Z(n), n);
            }
        }
        for (int j = 0; j < nE; ++j)
            for (int l = 0; l <= j; ++l) {
                const double* aj = products.data() + Z(j) * Z(n) * Z(n);
                const double* al = products.data() + Z(l) * Z(n) * Z(n);
                double sum = 0.0;
                for (int r = 0; r < n; ++r)
                    for (int c = 0; c < n; ++c)
                        sum += aj[Z(r) * Z(n) + Z(c)] * al[Z(c) * Z(n) + Z(r)];
                quartic[Z(j) * Z(nE) + Z(l)] = sum;
                quartic[Z(l) * Z(nE) + Z(j)] = sum;
            }
        // The products (n x n each) are not kept between passes: the post-estimation pass forms
        // dense matrices of the same order.
        std::vector<double>().swap(products);
        return;
    }
    // By pairs of blocks: Y_c = W_c E (k x n) one block at a time, F_cc' = Y_c W_c'' over the
    // earlier blocks' columns, and
    //   tr(E K_j E K_l) = sum_c tr(alpha_j F_cc alpha_l F_cc)
    //                     + sum_{c' < c} tr(alpha_j F alpha_l F') + tr(alpha_j F' alpha_l F),
    //   (E K_j E)_pp    = sum_c (Y_c' alpha_j Y_c)_pp.
    // Nothing of the order of the eliminated span times n is held.
    std::vector<double>& y = fvScaledRowsTimesInverse;
    std::vector<double> fcc(Z(kk));
    std::vector<double> ft(Z(kk));
    std::vector<double> work(Z(2) * Z(kk));
    std::vector<double> wOther;
    std::vector<int> posOther;
    // Wide blocks: the outer products of Y_c's rows over the rest's blocks, R_ab[p][t] =
    // sum_c Y_c[a][p] Y_c[b][from + t] (k^2 of n x wide), read against each alpha_j at the end,
    // and the pairs' traces through their sums.
    const bool traceSums = k >= elimk::kTraceSumsBlock;
    const int restRows = std::min(n, fQRest);
    std::vector<double> outer;
    elimk::TraceProductSums pairSums;
    if (traceSums) {
        outer.assign(Z(kk) * Z(n) * Z(wide), 0.0);
        pairSums.Start(k);
    }
    for (int c = 0; c < fNBlocks; ++c) {
        const int w = fvWStart[Z(c) + 1] - fvWStart[Z(c)];
        const int* wpos = fvWPos.data() + fvWStart[Z(c)];
        const double* wv = fvW.data() + Z(k) * Z(fvWStart[Z(c)]);
        y.assign(Z(k) * Z(n), 0.0);
        for (int i = 0; i < k; ++i)
            for (int t = 0; t < w; ++t)
                AddScaledUnrolled(wv[Z(i) * Z(w) + Z(t)], e + Z(wpos[Z(t)]) * Z(n), y.data() + Z(i) * Z(n), n);
        if (traceSums) {
            for (int a = 0; a < k; ++a)
                for (int b = 0; b < k; ++b) {
                    const double* ya = y.data() + Z(a) * Z(n);
                    const double* yb = y.data() + Z(b) * Z(n);
                    double* to = outer.data() + Z(a * k + b) * Z(n) * Z(wide);
                    for (int p = 0; p < restRows; ++p) {
                        const int from = fvBlockFirstOfRest[Z(p)];
                        double* out = to + Z(p) * Z(wide);
                        for (int t = 0; t < fvBlockSizeOfRest[Z(p)]; ++t)
                            out[t] += ya[p] * yb[from + t];
                    }
                }
        }
        for (int j = 0; j < nE && !traceSums; ++j)
            for (int a = 0; a < k; ++a)
                for (int b = 0; b < k; ++b) {
                    const double al = alpha[Z(j)][Z(a) * Z(k) + Z(b)];
                    if (al == 0.0)
                        continue;
                    const double* ya = y.data() + Z(a) * Z(n);
                    const double* yb = y.data() + Z(b) * Z(n);
                    for (int p = 0; p < n && p < fQRest; ++p) {
                        const int from = fvBlockFirstOfRest[Z(p)];
                        double* out = diagonal.data() + (Z(j) * Z(n) + Z(p)) * Z(wide);
                        for (int t = 0; t < fvBlockSizeOfRest[Z(p)]; ++t)
                            out[t] += al * ya[p] * yb[from + t];
                    }
                }
        if (k == 1) {
            // Blocks of one: F_cc' is a number, and the sum is alpha_j alpha_l (F_cc^2 + 2 sum F_cc'^2).
            double same = 0.0;
            double cross = 0.0;
            for (int other = 0; other <= c; ++other) {
                const int wo = fvWStart[Z(other) + 1] - fvWStart[Z(other)];
                const int* wpos = fvWPos.data() + fvWStart[Z(other)];
                const double* wv = fvW.data() + Z(fvWStart[Z(other)]);
                double v = 0.0;
                for (int t = 0; t < wo; ++t)
                    v += y[Z(wpos[Z(t)])] * wv[t];
                if (other == c)
                    same += v * v;
                else
                    cross += v * v;
            }
            for (int j = 0; j < nE; ++j)
                for (int l = 0; l < nE; ++l)
                    quartic[Z(j) * Z(nE) + Z(l)] += alpha[Z(j)][0] * alpha[Z(l)][0] * (same + 2.0 * cross);
            continue;
        }
        for (int other = 0; other <= c; ++other) {
            const int wo = fvWStart[Z(other) + 1] - fvWStart[Z(other)];
            const int* wpos = fvWPos.data() + fvWStart[Z(other)];
            const double* wv = fvW.data() + Z(k) * Z(fvWStart[Z(other)]);
            for (int a = 0; a < k; ++a)
                for (int b = 0; b < k; ++b) {
                    double v = 0.0;
                    for (int t = 0; t < wo; ++t)
                        v += y[Z(a) * Z(n) + Z(wpos[Z(t)])] * wv[Z(b) * Z(wo) + Z(t)];
                    fcc[Z(a) * Z(k) + Z(b)] = v;
                    ft[Z(b) * Z(k) + Z(a)] = v;
                }
            if (traceSums) {
                pairSums.Add(fcc.data(), ft.data());
                if (other != c)
                    pairSums.Add(ft.data(), fcc.data());
                continue;
            }
            for (int j = 0; j < nE; ++j)
                for (int l = 0; l < nE; ++l) {
                    double v = SmallTraceProd4(alpha[Z(j)].data(), fcc.data(), alpha[Z(l)].data(), ft.data(), k,
                                               work.data());
                    if (other != c)
                        v += SmallTraceProd4(alpha[Z(j)].data(), ft.data(), alpha[Z(l)].data(), fcc.data(), k,
                                             work.data());
                    quartic[Z(j) * Z(nE) + Z(l)] += v;
                }
        }
    }
    if (!traceSums)
        return;
    pairSums.AddTraces(alpha, quartic.data());
    for (int j = 0; j < nE; ++j)
        for (int ab = 0; ab < kk; ++ab) {
            const double al = alpha[Z(j)][Z(ab)];
            if (al == 0.0)
                continue;
            const double* from = outer.data() + Z(ab) * Z(n) * Z(wide);
            double* to = diagonal.data() + Z(j) * Z(n) * Z(wide);
            for (std::size_t i = 0; i < Z(restRows) * Z(wide); ++i)
                to[i] += al * from[i];
        }
}

} // namespace AkGLMM_800
