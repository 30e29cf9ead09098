#include "lsqcore/AkAccumStatsLogistic.h"

#include "lsqcore/AkRegSettings.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkPower.h"
#include "statbase/matrix/AkLanePair.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ReVero_820 {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
// At most this many predictors are kept compact, which bounds the compact matrices.
constexpr int kMaxDense = 256;
// Room for the pairs of compact and other predictors, in doubles.
constexpr std::size_t kMaxMixed = std::size_t(1) << 20;

std::size_t U(int i) { return static_cast<std::size_t>(i); }

// exp(y) for y at or above the smallest exponent the system takes, else 0.
inline double GuardedExp(double y) {
    return y >= AkPower::gMachineMinExp ? std::exp(y) : 0.0;
}

inline AkLanePair LoadPair(const double* p) {
    AkLanePair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double* p, AkLanePair v) {
    std::memcpy(p, &v, sizeof v);
}

// h[t] += m * z[t] for t < n, two elements at a time.
inline void AddScaledRun(double* h, const double* z, int n, double m) {
    const AkLanePair mm = {m, m};
    int t = 0;
    for (; t + 2 <= n; t += 2)
        StorePair(h + t, LoadPair(h + t) + mm * LoadPair(z + t));
    if (t < n)
        h[t] += m * z[t];
}

} // namespace

AkAccumStatsLogistic::AkAccumStatsLogistic(const AkRegSettings& settings, int nPar, int nCat,
                                           const std::vector<double>& estimates)
    : fSettings(settings),
      fNPar(nPar),
      fNCat(nCat),
      fpEstimates(&estimates),
      fLogLikelihood(0.0),
      fValidRows(0),
      fFailedRows(0),
      fAccumWeight(0.0),
      fMethod(AkConst::HESSIAN_FISHER_SCORING),
      fbSeparationCheck(false),
      fMinObservedProb(kLargest),
      fMaxObservedProb(-kLargest),
      fMinProb(kLargest),
      fbValid(false),
      fNBlocks(0),
      fCountedRows(0),
      fbDenseChosen(false),
      fDensePacked(0),
      fBufferedRows(0),
      fbMixed(false) {
    if (nPar < 0 || nCat <= 1 ||
        static_cast<int64_t>(estimates.size()) < static_cast<int64_t>(nPar) * (nCat - 1))
        return;
    const int q = nCat - 1;
    const int maxDense = std::min(nPar, kMaxDense);
    try {
        fvScores.assign(static_cast<std::size_t>(nPar) * static_cast<std::size_t>(q), 0.0);
        fvProbs.assign(static_cast<std::size_t>(nCat), 0.0);
        fvEta.assign(U(q), 0.0);
        fNBlocks = q * (q + 1) / 2;
        fvCoef.assign(U(fNBlocks), 0.0);
        fvPredictorRows.assign(U(nPar), 0);
        fvDenseLocal.assign(U(nPar), -1);
        fvDense.reserve(U(maxDense));
        fvDenseInfo.assign(U(fNBlocks) * AkSymMatrix::PackedSize(maxDense), 0.0);
        fvBufferX.assign(U(kBufferRows) * U(maxDense), 0.0);
        fvBufferY.assign(U(kBufferRows) * U(maxDense) * U(fNBlocks), 0.0);
        fvRowSparsePos.assign(U(nPar), 0);
        fvScaled.assign(U(fNBlocks), 0.0);
        fvMixed.assign(std::min(U(nPar) * U(fNBlocks) * U(maxDense), kMaxMixed), 0.0);
        fvDenseBelow.assign(U(nPar), 0);
    } catch (...) {
        fvScores.clear();
        return;
    }
    fbValid = fInformation.SetNRows(q, nPar, true);
    if (fbValid) {
        std::vector<AkSymMatrix>& blocks = fInformation.AsVectorSS();
        fvBlocks.assign(U(fNBlocks), nullptr);
        for (int b = 0; b < fNBlocks; ++b)
            fvBlocks[U(b)] = blocks[U(b)].AsVector().data();
    }
}

AkAccumStatsLogistic::~AkAccumStatsLogistic() = default;

void AkAccumStatsLogistic::Reset(AkConst::AkHessianCompMethod method, bool separationCheck) {
    fLogLikelihood = 0.0;
    std::fill(fvScores.begin(), fvScores.end(), 0.0);
    fInformation.Clear();
    fValidRows = 0;
    fFailedRows = 0;
    fAccumWeight = 0.0;
    fMethod = method;
    fbSeparationCheck = separationCheck;
    fMinObservedProb = kLargest;
    fMaxObservedProb = -kLargest;
    fMinProb = kLargest;
    if (!fbValid)
        return;
    fBufferedRows = 0;
    if (fCountedRows > 0) {
        ChooseDensePredictors();
    } else {
        std::fill(fvDenseInfo.begin(),
                  fvDenseInfo.begin() + static_cast<std::ptrdiff_t>(U(fNBlocks) * fDensePacked), 0.0);
        if (fbMixed)
            std::fill(fvMixed.begin(), fvMixed.begin() + static_cast<std::ptrdiff_t>(MixedAt(fNPar, 0, 0)), 0.0);
    }
}

// A predictor carried by at least half of the rows counted is kept compact: the compact update
// of a row costs one multiply-add per compact pair whether the row carries both predictors or
// not, the update pair by pair only the pairs it carries, at a few times the cost each.
void AkAccumStatsLogistic::ChooseDensePredictors() {
    fvDense.clear();
    std::fill(fvDenseLocal.begin(), fvDenseLocal.end(), -1);
    const std::size_t maxDense = std::min<std::size_t>(U(fNPar), U(kMaxDense));
    for (int a = 0; a < fNPar && fCountedRows > 0 && fvDense.size() < maxDense; ++a) {
        if (2 * static_cast<int64_t>(fvPredictorRows[U(a)]) >= fCountedRows) {
            fvDenseLocal[U(a)] = static_cast<int>(fvDense.size());
            fvDense.push_back(a);
        }
    }
    const int nd = static_cast<int>(fvDense.size());
    fDensePacked = AkSymMatrix::PackedSize(nd);
    double* to = fvDenseInfo.data();
    for (int b = 0; b < fNBlocks; ++b) {
        const double* block = fvBlocks[U(b)];
        for (int s = 0; s < nd; ++s) {
            const double* row = block + AkSymMatrix::PackedSize(fvDense[U(s)]);
            for (int t = 0; t <= s; ++t)
                *to++ = row[fvDense[U(t)]];
        }
    }
    int below = 0;
    for (int j = 0; j < fNPar; ++j) {
        fvDenseBelow[U(j)] = below;
        if (fvDenseLocal[U(j)] >= 0)
            ++below;
    }
    fbMixed = nd > 0 && MixedAt(fNPar, 0, 0) <= fvMixed.size();
    for (int j = 0; j < fNPar && fbMixed; ++j) {
        if (fvDenseLocal[U(j)] >= 0)
            continue;
        for (int b = 0; b < fNBlocks; ++b) {
            const double* block = fvBlocks[U(b)];
            for (int s = 0; s < nd; ++s) {
                const int a = fvDense[U(s)];
                fvMixed[MixedAt(j, b, s)] =
                    block[a > j ? AkSymMatrix::PackedIndex(a, j) : AkSymMatrix::PackedIndex(j, a)];
            }
        }
    }
    std::fill(fvPredictorRows.begin(), fvPredictorRows.end(), 0);
    fCountedRows = 0;
    fbDenseChosen = true;
}

void AkAccumStatsLogistic::BlockCoefficients(const double* p, double weight) {
    const int ref = fNCat - 1;
    double* c = fvCoef.data();
    for (int i = 0; i < ref; ++i) {
        for (int j = 0; j <= i; ++j)
            *c++ = i == j ? weight * p[i] * (1.0 - p[i]) : -weight * p[i] * p[j];
    }
}

int AkAccumStatsLogistic::UpdateForRow(const std::vector<int>& indices, const std::vector<double>& values,
                                       int category, double weight, bool logLikelihoodOnly) {
    if (!fbValid)
        return -1;
    // A sparse row: at least one entry, as many values as indices, strictly increasing indices
    // from 0 on.
    const int n = static_cast<int>(indices.size());
    const int* idx = indices.data();
    const double* val = values.data();
    bool sparseValid = n > 0 && values.size() == indices.size() && idx[0] >= 0;
    for (int k = 1; k < n && sparseValid; ++k)
        sparseValid = idx[k] > idx[k - 1];
    if (category < 0 || (fNPar > 0 && !sparseValid))
        return -1;
    if (category >= fNCat || !(weight > 0.0))
        return -1;

    const int ref = fNCat - 1;
    double* p = fvProbs.data();
    double* eta = fvEta.data();
    double logRef;
    if (fNPar == 0) {
        for (int k = 0; k < fNCat; ++k)
            p[k] = 1.0 / fNCat;
        logRef = std::log(1.0 / fNCat);
    } else {
        // The probabilities are a softmax of (eta_0, ..., eta_{K-2}, 0) computed relative to the
        // largest of those values, so that no exponential overflows and they sum to 1; a
        // predictor beyond the coefficients or a NaN predictor refuses the row.
        const std::vector<double>& b = *fpEstimates;
        if (idx[n - 1] >= fNPar || static_cast<int64_t>(b.size()) < static_cast<int64_t>(ref) * fNPar) {
            ++fFailedRows;
            return -1;
        }
        if (ref == 2) {
            // Three categories: both predictors in one sweep over the row.
            const double* b0 = b.data();
            const double* b1 = b0 + fNPar;
            double sum0 = 0.0;
            double sum1 = 0.0;
            for (int k = 0; k < n; ++k) {
                sum0 += val[k] * b0[idx[k]];
                sum1 += val[k] * b1[idx[k]];
            }
            eta[0] = sum0;
            eta[1] = sum1;
        } else {
            for (int c = 0; c < ref; ++c) {
                const double* bc = b.data() + static_cast<std::size_t>(c) * U(fNPar);
                double sum = 0.0;
                for (int k = 0; k < n; ++k)
                    sum += val[k] * bc[idx[k]];
                eta[c] = sum;
            }
        }
        double top = 0.0;
        int nInf = 0;
        for (int c = 0; c < ref; ++c) {
            if (std::isnan(eta[c])) {
                ++fFailedRows;
                return -1;
            }
            if (eta[c] > top)
                top = eta[c];
            if (eta[c] == std::numeric_limits<double>::infinity())
                ++nInf;
        }
        if (nInf > 0) {
            // The limit: the categories with an infinite predictor share the whole probability.
            for (int c = 0; c < ref; ++c)
                p[c] = eta[c] == std::numeric_limits<double>::infinity() ? 1.0 / nInf : 0.0;
            p[ref] = 0.0;
            logRef = -std::numeric_limits<double>::infinity();
        } else {
            const double eRef = GuardedExp(-top);
            double sum = eRef;
            for (int c = 0; c < ref; ++c) {
                const double e = GuardedExp(eta[c] - top);
                p[c] = e;
                sum += e;
            }
            for (int c = 0; c < ref; ++c)
                p[c] /= sum;
            p[ref] = eRef / sum;
            logRef = -top - std::log(sum);
        }
    }
    ++fValidRows;
    fAccumWeight += weight;

    if (fbSeparationCheck) {
        double m = 1.0;
        for (int k = 0; k < fNCat; ++k)
            m = std::min(m, p[k]);
        const double obs = p[category];
        if (obs < fMinObservedProb)
            fMinObservedProb = obs;
        if (obs > fMaxObservedProb)
            fMaxObservedProb = obs;
        if (m < fMinProb)
            fMinProb = m;
    }

    // log p(observed) = eta(observed) + log p(reference).
    fLogLikelihood += weight * logRef;
    if (category != ref && fNPar > 0)
        fLogLikelihood += weight * eta[category];

    if (fNPar == 0)
        return 0;
    int* counts = fvPredictorRows.data();
    for (int k = 0; k < n; ++k)
        ++counts[idx[k]];
    // The first choice is made early in the first pass, which then already uses it.
    if (++fCountedRows == kProbeRows && !fbDenseChosen)
        ChooseDensePredictors();
    if (logLikelihoodOnly)
        return 0;
    if (ref == 2) {
        const double a0 = category == 0 ? weight * (1.0 - p[0]) : -(weight * p[0]);
        const double a1 = category == 1 ? weight * (1.0 - p[1]) : -(weight * p[1]);
        double* s0 = fvScores.data();
        double* s1 = s0 + fNPar;
        for (int k = 0; k < n; ++k) {
            s0[idx[k]] += a0 * val[k];
            s1[idx[k]] += a1 * val[k];
        }
    } else {
        for (int i = 0; i < ref; ++i) {
            const double a = i == category ? weight * (1.0 - p[i]) : -(weight * p[i]);
            double* s = fvScores.data() + static_cast<std::size_t>(i) * U(fNPar);
            for (int k = 0; k < n; ++k)
                s[idx[k]] += a * val[k];
        }
    }
    BlockCoefficients(p, weight);
    AddInformation(idx, val, n);
    return 0;
}

namespace {

// blocks[b][at] += w[b] * v for the nb blocks.
inline void AddPairTerms(double* const* blocks, std::size_t at, const double* w, double v, int nb) {
    if (nb == 3) {
        blocks[0][at] += w[0] * v;
        blocks[1][at] += w[1] * v;
        blocks[2][at] += w[2] * v;
    } else {
        for (int b = 0; b < nb; ++b)
            blocks[b][at] += w[b] * v;
    }
}

} // namespace

// Element (a, a'), a >= a', of block b receives (c_b x_a) x_a'. The row's values over the
// compact predictors (zeros for those it lacks, whose terms are then zero) and their terms
// c_b x_s are buffered; the other pairs are added one by one. A term that is not finite would
// turn those zeros into NaN, so such a row takes the pairwise road throughout.
void AkAccumStatsLogistic::AddInformation(const int* idx, const double* val, int n) {
    const int nb = fNBlocks;
    const int nd = static_cast<int>(fvDense.size());
    const double* c = fvCoef.data();
    const int* local = fvDenseLocal.data();
    int* sparsePos = fvRowSparsePos.data();
    int ns = 0;
    if (nd > 0) {
        const int r = fBufferedRows;
        double* x = fvBufferX.data() + U(r) * U(nd);
        std::fill(x, x + nd, 0.0);
        // Every c_b x_a is finite when the coefficients are finite and the product of the largest
        // of them and the largest |x_a| is (rounding is monotonic); x holds no NaN, as its
        // predictor would be NaN.
        double largestX = 0.0;
        for (int k = 0; k < n; ++k) {
            const int s = local[idx[k]];
            if (s >= 0)
                x[s] = val[k];
            else
                sparsePos[ns++] = k;
            const double m = std::fabs(val[k]);
            if (m > largestX)
                largestX = m;
        }
        double largestC = 0.0;
        bool finite = true;
        for (int b = 0; b < nb; ++b) {
            finite = finite && std::isfinite(c[b]);
            largestC = std::max(largestC, std::fabs(c[b]));
        }
        if (!finite || !std::isfinite(largestC * largestX)) {
            ApplyBufferedRows();
            AddInformationPairwise(idx, val, n);
            return;
        }
        double* const yRow = fvBufferY.data() + U(r) * U(nb) * U(nd);
        double* y = yRow;
        for (int b = 0; b < nb; ++b, y += nd) {
            const AkLanePair cc = {c[b], c[b]};
            int s = 0;
            for (; s + 2 <= nd; s += 2)
                StorePair(y + s, cc * LoadPair(x + s));
            if (s < nd)
                y[s] = c[b] * x[s];
        }
        if (fbMixed && ns > 0)
            AddMixedPairs(idx, val, ns, x, yRow);
        if (++fBufferedRows == kBufferRows)
            ApplyBufferedRows();
        if (fbMixed)
            return;
    } else {
        for (int k = 0; k < n; ++k)
            sparsePos[ns++] = k;
    }
    if (ns == 0)
        return;

    double* const* blocks = fvBlocks.data();
    double* w = fvScaled.data();
    // Rows of the other predictors: every pair with an entry at or before them. Rows of the
    // compact predictors: their pairs with the other predictors before them.
    for (int i = 0; i < n; ++i) {
        const std::size_t base = AkSymMatrix::PackedSize(idx[i]);
        for (int b = 0; b < nb; ++b)
            w[b] = c[b] * val[i];
        if (local[idx[i]] < 0) {
            for (int j = 0; j <= i; ++j)
                AddPairTerms(blocks, base + U(idx[j]), w, val[j], nb);
        } else {
            for (int t = 0; t < ns && sparsePos[t] < i; ++t)
                AddPairTerms(blocks, base + U(idx[sparsePos[t]]), w, val[sparsePos[t]], nb);
        }
    }
}

// For each other predictor j of the row (value v): its run with the compact predictors s of
// block b takes (c_b v) x_s for the predictors before j and (c_b x_s) v for those after it; its
// pairs with the other predictors at or before it go to the blocks.
void AkAccumStatsLogistic::AddMixedPairs(const int* idx, const double* val, int ns, const double* x,
                                         const double* y) {
    const int nb = fNBlocks;
    const int nd = static_cast<int>(fvDense.size());
    const double* c = fvCoef.data();
    const int* sparsePos = fvRowSparsePos.data();
    double* const* blocks = fvBlocks.data();
    double* w = fvScaled.data();
    for (int q = 0; q < ns; ++q) {
        const int k = sparsePos[q];
        const int j = idx[k];
        const double v = val[k];
        const int low = fvDenseBelow[U(j)];
        for (int b = 0; b < nb; ++b) {
            w[b] = c[b] * v;
            double* run = fvMixed.data() + MixedAt(j, b, 0);
            AddScaledRun(run, x, low, w[b]);
            AddScaledRun(run + low, y + U(b) * U(nd) + U(low), nd - low, v);
        }
        const std::size_t base = AkSymMatrix::PackedSize(j);
        for (int t = 0; t <= q; ++t)
            AddPairTerms(blocks, base + U(idx[sparsePos[t]]), w, val[sparsePos[t]], nb);
    }
}

void AkAccumStatsLogistic::AddInformationPairwise(const int* idx, const double* val, int n) {
    const int nb = fNBlocks;
    const double* c = fvCoef.data();
    const int* local = fvDenseLocal.data();
    double* const* blocks = fvBlocks.data();
    double* dense = fvDenseInfo.data();
    for (int i = 0; i < n; ++i) {
        const int si = local[idx[i]];
        for (int b = 0; b < nb; ++b) {
            const double wi = c[b] * val[i];
            for (int j = 0; j <= i; ++j) {
                const int sj = local[idx[j]];
                double* target;
                if (si >= 0 && sj >= 0)
                    target = dense + U(b) * fDensePacked + AkSymMatrix::PackedIndex(si, sj);
                else if (fbMixed && si >= 0)
                    target = fvMixed.data() + MixedAt(idx[j], b, si);
                else if (fbMixed && sj >= 0)
                    target = fvMixed.data() + MixedAt(idx[i], b, sj);
                else
                    target = blocks[b] + AkSymMatrix::PackedIndex(idx[i], idx[j]);
                *target += wi * val[j];
            }
        }
    }
}

namespace {

// h[0..8) takes sum over the rows r of y[r * yStride] x[r * xStride + 0..8), one row after
// another; the sums stay in registers (written out, as the compiler keeps an array in memory).
inline void AddRowsToRun8(double* h, const double* y, std::size_t yStride, const double* x, std::size_t xStride,
                          int rows) {
    AkLanePair a0 = LoadPair(h), a1 = LoadPair(h + 2), a2 = LoadPair(h + 4), a3 = LoadPair(h + 6);
    for (int r = 0; r < rows; ++r, y += yStride, x += xStride) {
        const AkLanePair yy = {*y, *y};
        a0 += yy * LoadPair(x);
        a1 += yy * LoadPair(x + 2);
        a2 += yy * LoadPair(x + 4);
        a3 += yy * LoadPair(x + 6);
    }
    StorePair(h, a0);
    StorePair(h + 2, a1);
    StorePair(h + 4, a2);
    StorePair(h + 6, a3);
}

// The same for h[0..4).
inline void AddRowsToRun4(double* h, const double* y, std::size_t yStride, const double* x, std::size_t xStride,
                          int rows) {
    AkLanePair a0 = LoadPair(h), a1 = LoadPair(h + 2);
    for (int r = 0; r < rows; ++r, y += yStride, x += xStride) {
        const AkLanePair yy = {*y, *y};
        a0 += yy * LoadPair(x);
        a1 += yy * LoadPair(x + 2);
    }
    StorePair(h, a0);
    StorePair(h + 2, a1);
}

// The same for h[0..2).
inline void AddRowsToRun2(double* h, const double* y, std::size_t yStride, const double* x, std::size_t xStride,
                          int rows) {
    AkLanePair a0 = LoadPair(h);
    for (int r = 0; r < rows; ++r, y += yStride, x += xStride) {
        const AkLanePair yy = {*y, *y};
        a0 += yy * LoadPair(x);
    }
    StorePair(h, a0);
}

// Three blocks at once (three categories): h0, h1, h2 [0..4) take the rows' y0, y1, y2 (the
// same row's terms at y, y + yBlock, y + 2 yBlock) times x[0..4), sharing the loads of x.
inline void AddRowsToRun4Blocks3(double* h0, double* h1, double* h2, const double* y, std::size_t yBlock,
                                 std::size_t yStride, const double* x, std::size_t xStride, int rows) {
    AkLanePair a00 = LoadPair(h0), a01 = LoadPair(h0 + 2);
    AkLanePair a10 = LoadPair(h1), a11 = LoadPair(h1 + 2);
    AkLanePair a20 = LoadPair(h2), a21 = LoadPair(h2 + 2);
    for (int r = 0; r < rows; ++r, y += yStride, x += xStride) {
        const AkLanePair x0 = LoadPair(x), x1 = LoadPair(x + 2);
        const AkLanePair y0 = {y[0], y[0]};
        a00 += y0 * x0;
        a01 += y0 * x1;
        const AkLanePair y1 = {y[yBlock], y[yBlock]};
        a10 += y1 * x0;
        a11 += y1 * x1;
        const AkLanePair y2 = {y[2 * yBlock], y[2 * yBlock]};
        a20 += y2 * x0;
        a21 += y2 * x1;
    }
    StorePair(h0, a00);
    StorePair(h0 + 2, a01);
    StorePair(h1, a10);
    StorePair(h1 + 2, a11);
    StorePair(h2, a20);
    StorePair(h2 + 2, a21);
}

// The same for [0..2).
inline void AddRowsToRun2Blocks3(double* h0, double* h1, double* h2, const double* y, std::size_t yBlock,
                                 std::size_t yStride, const double* x, std::size_t xStride, int rows) {
    AkLanePair a0 = LoadPair(h0), a1 = LoadPair(h1), a2 = LoadPair(h2);
    for (int r = 0; r < rows; ++r, y += yStride, x += xStride) {
        const AkLanePair x0 = LoadPair(x);
        const AkLanePair y0 = {y[0], y[0]};
        const AkLanePair y1 = {y[yBlock], y[yBlock]};
        const AkLanePair y2 = {y[2 * yBlock], y[2 * yBlock]};
        a0 += y0 * x0;
        a1 += y1 * x0;
        a2 += y2 * x0;
    }
    StorePair(h0, a0);
    StorePair(h1, a1);
    StorePair(h2, a2);
}

} // namespace

// Row s of a compact matrix, elements (s, 0..s), takes sum over the buffered rows r of
// y(r, s) x_r(t); each element is held in a register while the rows are added in order.
void AkAccumStatsLogistic::ApplyBufferedRows() const {
    const int rows = fBufferedRows;
    fBufferedRows = 0;
    if (rows == 0)
        return;
    const int nb = fNBlocks;
    const int nd = static_cast<int>(fvDense.size());
    const double* xs = fvBufferX.data();
    const std::size_t yStride = U(nb) * U(nd);
    if (nb == 3) {
        // Three categories: the three blocks share the loads of the rows' values.
        double* const h0 = fvDenseInfo.data();
        double* const h1 = h0 + fDensePacked;
        double* const h2 = h1 + fDensePacked;
        for (int s = 0; s < nd; ++s) {
            const int len = s + 1;
            const std::size_t start = AkSymMatrix::PackedSize(s);
            const double* y = fvBufferY.data() + U(s);
            int t = 0;
            for (; t + 4 <= len; t += 4)
                AddRowsToRun4Blocks3(h0 + start + t, h1 + start + t, h2 + start + t, y, U(nd), yStride, xs + t,
                                     U(nd), rows);
            if (t + 2 <= len) {
                AddRowsToRun2Blocks3(h0 + start + t, h1 + start + t, h2 + start + t, y, U(nd), yStride, xs + t,
                                     U(nd), rows);
                t += 2;
            }
            if (t < len) {
                double a0 = h0[start + U(t)], a1 = h1[start + U(t)], a2 = h2[start + U(t)];
                for (int r = 0; r < rows; ++r) {
                    const double xt = xs[U(r) * U(nd) + U(t)];
                    const double* yr = y + U(r) * yStride;
                    a0 += yr[0] * xt;
                    a1 += yr[nd] * xt;
                    a2 += yr[2 * nd] * xt;
                }
                h0[start + U(t)] = a0;
                h1[start + U(t)] = a1;
                h2[start + U(t)] = a2;
            }
        }
        return;
    }
    for (int b = 0; b < nb; ++b) {
        double* hb = fvDenseInfo.data() + U(b) * fDensePacked;
        for (int s = 0; s < nd; ++s) {
            const int len = s + 1;
            double* h = hb + AkSymMatrix::PackedSize(s);
            const double* y = fvBufferY.data() + U(b) * U(nd) + U(s);
            int t = 0;
            for (; t + 8 <= len; t += 8)
                AddRowsToRun8(h + t, y, yStride, xs + t, U(nd), rows);
            if (t + 4 <= len) {
                AddRowsToRun4(h + t, y, yStride, xs + t, U(nd), rows);
                t += 4;
            }
            if (t + 2 <= len) {
                AddRowsToRun2(h + t, y, yStride, xs + t, U(nd), rows);
                t += 2;
            }
            if (t < len) {
                double a0 = h[t];
                for (int r = 0; r < rows; ++r)
                    a0 += y[U(r) * yStride] * xs[U(r) * U(nd) + U(t)];
                h[t] = a0;
            }
        }
    }
}

void AkAccumStatsLogistic::StoreDensePart() const {
    if (!fbValid)
        return;
    ApplyBufferedRows();
    const int nd = static_cast<int>(fvDense.size());
    const double* dense = fvDenseInfo.data();
    for (int b = 0; b < fNBlocks; ++b) {
        double* block = fvBlocks[U(b)];
        const double* from = dense + U(b) * fDensePacked;
        for (int s = 0; s < nd; ++s) {
            double* row = block + AkSymMatrix::PackedSize(fvDense[U(s)]);
            for (int t = 0; t <= s; ++t)
                row[fvDense[U(t)]] = *from++;
        }
    }
    for (int j = 0; j < fNPar && fbMixed; ++j) {
        if (fvDenseLocal[U(j)] >= 0)
            continue;
        for (int b = 0; b < fNBlocks; ++b) {
            double* block = fvBlocks[U(b)];
            for (int s = 0; s < nd; ++s) {
                const int a = fvDense[U(s)];
                block[a > j ? AkSymMatrix::PackedIndex(a, j) : AkSymMatrix::PackedIndex(j, a)] =
                    fvMixed[MixedAt(j, b, s)];
            }
        }
    }
}

int AkAccumStatsLogistic::GetHessian(AkSymMatrix& out) const {
    StoreDensePart();
    return fInformation.CopyToSymMatrix(out);
}

void AkAccumStatsLogistic::GetCounts(int& validRows, int& failedRows, double& accumulatedWeight) const {
    validRows = fValidRows;
    failedRows = fFailedRows;
    accumulatedWeight = fAccumWeight;
}

void AkAccumStatsLogistic::GetMinMaxProbabilities(double& minObserved, double& maxObserved, double& minAny) const {
    minObserved = fMinObservedProb;
    maxObserved = fMaxObservedProb;
    minAny = fMinProb;
}

void AkAccumStatsLogistic::Display(bool logLikelihoodOnly) const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkAccumStatsLogistic display start");
    if (logLikelihoodOnly) {
        DisplayD("Accumulated log-likelihood", fLogLikelihood);
    } else {
        DisplayI("Number of estimated parameters in the model", fNPar);
        DisplayI("Number of response categories of the dependent variable", fNCat);
        DisplayD("Accumulated log-likelihood", fLogLikelihood);
        DisplayDV("Accumulated vector of scores", fvScores, false);
        DisplayText(1L, "Accumulated Hessian:");
        StoreDensePart();
        fInformation.Display();
        DisplayI("Number of valid rows processed", fValidRows);
        DisplayI("Number of invalid calls to UpdateForRow()", fFailedRows);
        DisplayD("Accumulated weight", fAccumWeight);
        DisplayB("Separation check", fbSeparationCheck);
        DisplayD("Minimum probability of the observed response", fMinObservedProb);
        DisplayD("Maximum probability of the observed response", fMaxObservedProb);
        DisplayD("Minimum computed probability", fMinProb);
        DisplayB("Validity indicator", fbValid);
    }
    DisplayText(1L, "AkAccumStatsLogistic display end");
    (void)fSettings;
}

} // namespace ReVero_820
