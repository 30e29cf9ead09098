// Blocked Cholesky factorization, factor inverse and L'L on a full column-major scratch.
// Element (i, j) of the scratch F is F[i + j n]; only its lower triangle is read or written.
// The work is done by one product kernel, C += alpha op(A) op(B)', which packs its operands in
// groups of four rows and runs the 4 x 4 register tile over them; triangular operands are
// read through a mask instead of being copied.

#include "matrix/AkSymMatrixBlocked.h"

#include "matrix/AkPanelKernels.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace ReVero_820 {
namespace symblocked {

namespace {

using panel::Index;
using panel::kGroup;
using panel::Pair;
using panel::RoundUpToGroup;

// Columns of a panel of the factorization and of the inverses: wide enough that the rank-nb
// updates run at the tile's speed, narrow enough that the column-by-column work inside a
// panel stays small and the panel stays in cache.
constexpr int kPanel = 32;
// Length of the sums one packed pair of operands carries (the tile's k).
constexpr int kDepth = 128;

std::size_t U(Index i) { return static_cast<std::size_t>(i); }

// Which elements of a triangular operand are read as zero: element (i, t) with t > i, or with
// t < i (i the operand's row, t the summation index).
enum class Mask { kNone, kZeroAbove, kZeroBelow };

// An operand of the product: element (i, t) at p[i rs + t cs].
struct Operand {
    const double* p;
    Index rs;
    Index cs;
    Mask mask;

    double At(int i, int t) const {
        if ((mask == Mask::kZeroAbove && t > i) || (mask == Mask::kZeroBelow && t < i))
            return 0.0;
        return p[i * rs + t * cs];
    }
};

// The scratch: the full matrix, the packed operands and the small work matrices. Nothing in
// it is read before the call that uses it has written it.
struct Work {
    std::vector<double> full;
    std::vector<double> packA;
    std::vector<double> packB;
    std::vector<double> side;  // n x kPanel
    std::vector<double> small; // kPanel x kPanel
};

// Up to this order the scratch is kept per thread and only grows, so that a run of
// factorizations does not pay for fresh pages on every call (the full matrix alone is 8 n^2
// bytes, 8 MB at this order); a larger order gets a scratch of its own for the call, whose
// pages cost little beside its n^3 work.
constexpr int kKeptOrder = 1024;

template <class T>
void Grow(std::vector<T>& v, std::size_t size) {
    if (v.size() < size)
        v.resize(size);
}

class WorkLease {
public:
    explicit WorkLease(int n) : fpWork(n <= kKeptOrder ? &Kept() : &fOwn) {
        const std::size_t groups = U(RoundUpToGroup(n));
        Grow(fpWork->full, U(n) * U(n));
        Grow(fpWork->packA, groups * kDepth);
        Grow(fpWork->packB, 2 * groups * kDepth);
        Grow(fpWork->side, U(n) * kPanel);
        Grow(fpWork->small, U(kPanel) * kPanel);
    }
    Work& Get() { return *fpWork; }

private:
    static Work& Kept() {
        thread_local Work kept;
        return kept;
    }

    Work fOwn;
    Work* fpWork;
};

// The packed rows are copied (and taken back) sixteen at a time, so that each column of the
// scratch is written (read) in runs of sixteen consecutive elements rather than one at a time.
constexpr int kCopyRows = 16;

void Unpack(const double* p, int n, double* f) {
    for (int i0 = 0; i0 < n; i0 += kCopyRows) {
        const int i1 = std::min(i0 + kCopyRows, n);
        for (int j = 0; j < i1; ++j)
            for (int i = std::max(i0, j); i < i1; ++i)
                f[i + static_cast<Index>(j) * n] = p[AkSymMatrix::PackedIndex(i, j)];
    }
}

void Pack(const double* f, int n, double* p) {
    for (int i0 = 0; i0 < n; i0 += kCopyRows) {
        const int i1 = std::min(i0 + kCopyRows, n);
        for (int j = 0; j < i1; ++j)
            for (int i = std::max(i0, j); i < i1; ++i)
                p[AkSymMatrix::PackedIndex(i, j)] = f[i + static_cast<Index>(j) * n];
    }
}

// C(i, j) += alpha sum over t < k of a(i, t) b(j, t), i < m, j < n, C(i, j) at c[i + j ldc];
// with lower only the elements with i >= j. Tiles whose part of a is all zero by its mask
// are skipped.
void Gemm(int m, int n, int k, double alpha, const Operand& a, const Operand& b, double* c, Index ldc, bool lower,
          Work& w) {
    if (m <= 0 || n <= 0 || k <= 0)
        return;
    const int mGroups = RoundUpToGroup(m) / kGroup, nGroups = RoundUpToGroup(n) / kGroup;
    double* pa = w.packA.data();
    double* pb = w.packB.data();
    double tile[kGroup * kGroup];
    for (int t0 = 0; t0 < k; t0 += kDepth) {
        const int kc = std::min(kDepth, k - t0);
        for (int g = 0; g < mGroups; ++g) {
            double* out = pa + static_cast<Index>(g) * kc * kGroup;
            for (int t = 0; t < kc; ++t)
                for (int r = 0; r < kGroup; ++r) {
                    const int i = g * kGroup + r;
                    out[t * kGroup + r] = i < m ? a.At(i, t0 + t) : 0.0;
                }
        }
        for (int g = 0; g < nGroups; ++g) {
            double* out = pb + static_cast<Index>(g) * kc * 2 * kGroup;
            for (int t = 0; t < kc; ++t)
                for (int r = 0; r < kGroup; ++r) {
                    const int j = g * kGroup + r;
                    const double v = j < n ? b.At(j, t0 + t) : 0.0;
                    out[(t * kGroup + r) * 2] = v;
                    out[(t * kGroup + r) * 2 + 1] = v;
                }
        }
        for (int gj = 0; gj < nGroups; ++gj) {
            const double* bj = pb + static_cast<Index>(gj) * kc * 2 * kGroup;
            for (int gi = 0; gi < mGroups; ++gi) {
                const int i0 = gi * kGroup, j0 = gj * kGroup;
                if (lower && i0 + kGroup - 1 < j0)
                    continue;
                if (a.mask == Mask::kZeroAbove && i0 + kGroup - 1 < t0)
                    continue;
                panel::Tile(pa + static_cast<Index>(gi) * kc * kGroup, bj, kc, tile);
                for (int r = 0; r < kGroup && i0 + r < m; ++r) {
                    for (int q = 0; q < kGroup && j0 + q < n; ++q) {
                        if (lower && i0 + r < j0 + q)
                            break;
                        c[(i0 + r) + static_cast<Index>(j0 + q) * ldc] += alpha * tile[r * kGroup + q];
                    }
                }
            }
        }
    }
}

// y[i] -= a x[i] for i < len, two at a time.
void SubScaled(double* y, const double* x, double a, int len) {
    const Pair av = {a, a};
    int i = 0;
    for (; i + 2 <= len; i += 2) {
        Pair v = panel::Load(y + i);
        v -= panel::Load(x + i) * av;
        std::memcpy(y + i, &v, sizeof v);
    }
    for (; i < len; ++i)
        y[i] -= x[i] * a;
}

// t = the inverse of the lower-triangular jb x jb block at l (column stride ld), into the
// column-major jb x jb t (column stride jb), column by column from the last; the part above the
// diagonal of t is not written.
void InvertSmallLower(const double* l, Index ld, int jb, double* t) {
    for (int j = jb - 1; j >= 0; --j) {
        const double d = 1.0 / l[j + j * ld];
        t[j + j * jb] = d;
        for (int i = j + 1; i < jb; ++i) {
            double s = 0.0;
            for (int k = j + 1; k <= i; ++k)
                s += t[i + k * jb] * l[k + j * ld];
            t[i + j * jb] = -s * d;
        }
    }
}

int FactorFull(double* f, int n, const double* thresh, AkBitSet* kept, Work& w) {
    int redundant = 0;
    for (int k0 = 0; k0 < n; k0 += kPanel) {
        const int k1 = std::min(k0 + kPanel, n);
        // The panel column by column: the pivot test on the updated diagonal element, the
        // column below divided by the pivot (or cleared with it), the panel's later columns
        // updated from it.
        for (int j = k0; j < k1; ++j) {
            double* cj = f + static_cast<Index>(j) * n;
            const double h = cj[j];
            if (thresh[j] < h) {
                const double d = std::sqrt(h);
                cj[j] = d;
                for (int i = j + 1; i < n; ++i)
                    cj[i] = cj[i] / d;
                if (kept != nullptr)
                    kept->Set(j, true);
            } else {
                for (int i = j; i < n; ++i)
                    cj[i] = 0.0;
                ++redundant;
            }
            for (int c = j + 1; c < k1; ++c) {
                const double lcj = cj[c];
                if (lcj != 0.0)
                    SubScaled(f + c + static_cast<Index>(c) * n, cj + c, lcj, n - c);
            }
        }
        // The trailing matrix less the panel's rank-nb product.
        if (k1 < n) {
            const Operand l21{f + k1 + static_cast<Index>(k0) * n, 1, n, Mask::kNone};
            Gemm(n - k1, n - k1, k1 - k0, -1.0, l21, l21, f + k1 + static_cast<Index>(k1) * n, n, true, w);
        }
    }
    return redundant;
}

void InvertFactorFull(double* f, int n, Work& w) {
    // A zero pivot's row and column are cleared and its diagonal made one, which makes the
    // matrix the direct sum of the factor without them and the identity; after the inversion
    // the diagonal element is cleared again.
    std::vector<int> zero;
    for (int k = 0; k < n; ++k) {
        if (f[k + static_cast<Index>(k) * n] != 0.0)
            continue;
        zero.push_back(k);
        for (int j = 0; j < k; ++j)
            f[k + static_cast<Index>(j) * n] = 0.0;
        for (int i = k; i < n; ++i)
            f[i + static_cast<Index>(k) * n] = 0.0;
        f[k + static_cast<Index>(k) * n] = 1.0;
    }
    double* t = w.small.data();
    double* side = w.side.data();
    const int last = (n - 1) / kPanel * kPanel;
    // Block columns from the last: with L22 already inverted, L21 becomes -inv(L22) L21 inv(L11).
    for (int j0 = last; j0 >= 0; j0 -= kPanel) {
        const int j1 = std::min(j0 + kPanel, n), jb = j1 - j0, m = n - j1;
        double* d11 = f + j0 + static_cast<Index>(j0) * n;
        InvertSmallLower(d11, n, jb, t);
        if (m > 0) {
            double* l21 = f + j1 + static_cast<Index>(j0) * n;
            // side = inv(L22) L21 (m x jb, column stride m).
            std::fill(side, side + static_cast<Index>(m) * jb, 0.0);
            const Operand inv22{f + j1 + static_cast<Index>(j1) * n, 1, n, Mask::kZeroAbove};
            const Operand l21t{l21, n, 1, Mask::kNone};
            Gemm(m, jb, m, 1.0, inv22, l21t, side, m, false, w);
            // L21 = -side inv(L11).
            for (int q = 0; q < jb; ++q)
                std::fill(l21 + static_cast<Index>(q) * n, l21 + static_cast<Index>(q) * n + m, 0.0);
            const Operand s{side, 1, m, Mask::kNone};
            const Operand inv11t{t, jb, 1, Mask::kZeroBelow};
            Gemm(m, jb, jb, -1.0, s, inv11t, l21, n, false, w);
        }
        for (int q = 0; q < jb; ++q)
            for (int r = q; r < jb; ++r)
                d11[r + static_cast<Index>(q) * n] = t[r + q * jb];
    }
    for (int k : zero) {
        for (int j = 0; j < k; ++j)
            f[k + static_cast<Index>(j) * n] = 0.0;
        for (int i = k; i < n; ++i)
            f[i + static_cast<Index>(k) * n] = 0.0;
    }
}

void LTransLFull(double* f, int n, Work& w) {
    // Row block I = [i0, i1) of L'L is L11' L(I, 0:i1) + L(i1:n, I)' L(i1:n, 0:i1), with L11'
    // upper triangular; it needs only rows of L from I down, so that the blocks are done from
    // the first, each into the side scratch first (ib x i1, column stride ib).
    double* side = w.side.data();
    for (int i0 = 0; i0 < n; i0 += kPanel) {
        const int i1 = std::min(i0 + kPanel, n), ib = i1 - i0;
        std::fill(side, side + static_cast<Index>(ib) * i1, 0.0);
        // L11'(i, t) = L(i0 + t, i0 + i), zero for t < i.
        const Operand l11t{f + i0 + static_cast<Index>(i0) * n, n, 1, Mask::kZeroBelow};
        const Operand rowsI{f + i0, n, 1, Mask::kNone};
        Gemm(ib, i0, ib, 1.0, l11t, rowsI, side, ib, false, w);
        Gemm(ib, ib, ib, 1.0, l11t, l11t, side + static_cast<Index>(i0) * ib, ib, true, w);
        if (i1 < n) {
            const Operand below{f + i1 + static_cast<Index>(i0) * n, n, 1, Mask::kNone};
            const Operand belowAll{f + i1, n, 1, Mask::kNone};
            Gemm(ib, i1, n - i1, 1.0, below, belowAll, side, ib, false, w);
        }
        for (int j = 0; j < i1; ++j)
            for (int r = std::max(0, j - i0); r < ib; ++r)
                f[(i0 + r) + static_cast<Index>(j) * n] = side[r + static_cast<Index>(j) * ib];
    }
}

} // namespace

int Factor(double* p, int n, const double* thresh, AkBitSet* kept) {
    WorkLease lease(n);
    Work& w = lease.Get();
    Unpack(p, n, w.full.data());
    const int redundant = FactorFull(w.full.data(), n, thresh, kept, w);
    Pack(w.full.data(), n, p);
    return redundant;
}

void InvertFactor(double* p, int n) {
    WorkLease lease(n);
    Work& w = lease.Get();
    Unpack(p, n, w.full.data());
    InvertFactorFull(w.full.data(), n, w);
    Pack(w.full.data(), n, p);
}

void LTransL(double* p, int n) {
    WorkLease lease(n);
    Work& w = lease.Get();
    Unpack(p, n, w.full.data());
    LTransLFull(w.full.data(), n, w);
    Pack(w.full.data(), n, p);
}

int CholInverse(double* p, int n, const double* thresh, AkBitSet* kept, double* minPivot) {
    WorkLease lease(n);
    Work& w = lease.Get();
    double* f = w.full.data();
    Unpack(p, n, f);
    const int redundant = FactorFull(f, n, thresh, kept, w);
    if (minPivot != nullptr && n > 0) {
        double lo = f[0];
        for (int i = 1; i < n; ++i)
            lo = std::min(lo, f[i + static_cast<Index>(i) * n]);
        *minPivot = lo;
    }
    InvertFactorFull(f, n, w);
    LTransLFull(f, n, w);
    Pack(f, n, p);
    return redundant;
}

} // namespace symblocked
} // namespace ReVero_820
