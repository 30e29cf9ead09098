#ifndef AUTOLINFIT_SRC_ALMBLOCKSWEEP_H
#define AUTOLINFIT_SRC_ALMBLOCKSWEEP_H

// The sweep of one pivot over the leading block of a packed symmetric matrix, written for the
// best-subsets enumeration, whose blocks are small (a few rows at most steps) and swept about
// twice per subset: the swept flags one byte per row, and for blocks of up to kFixedOrder rows
// one routine per order and pivot whose loops the compiler unrolls, picked from a table.
//
// Every value is formed by the operations of AkSymMatrix::SweepLeading in the same order (the
// quotients, products and differences rounded alike, no fused multiply-add), so the results
// agree with it bit for bit, refusals included.

#include "statbase/matrix/AkSymMatrix.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace AkALM_820 {
namespace blocksweep {

using Index = std::ptrdiff_t;

// The largest order with routines of its own.
constexpr int kFixedOrder = 8;

inline Index RowStart(int k) { return static_cast<Index>(ReVero_820::AkSymMatrix::PackedIndex(k, 0)); }

// The order n and pivot k of a sweep, as constants or as values.
template <int N, int K>
struct Fixed {
    static constexpr int n = N;
    static constexpr int k = K;
};
struct Given {
    int n;
    int k;
};

// The sweep of pivot d.k over the leading block of order d.n of the packed storage p. col:
// 2 n values of scratch. With test (an unswept pivot), refused unless the pivot a is above
// tol times its reference (ref null: a itself) and no swept row i of the block would be left
// with (S(i, i) - S(i, k)^2 / a) * tol * ref[i] <= -1; false then, nothing changed. Accepted:
// with target null, every row but k loses f_i = S(i, k) / a times column k, row and column k
// become the factors divided by |a|, the pivot -1 / a; with target, only S(0, 0) is formed,
// into *target, and the storage is left as it was.
template <class D>
inline bool SweepWith(const D& d, double* p, double tol, const double* ref, const unsigned char* swept, bool test,
                      double* target, double* col) {
    const int n = d.n;
    const int k = d.k;
    const Index rowk = RowStart(k);
    const double a = p[rowk + k];
    // Column k: row k's head, 0 at k, then the walk down column k.
    for (int j = 0; j < k; ++j)
        col[j] = p[rowk + j];
    col[k] = 0.0;
    for (int j = k + 1; j < n; ++j)
        col[j] = p[RowStart(j) + k];

    if (test) {
        if (!(a > (ref != nullptr ? ref[k] : a) * tol))
            return false;
        // A swept row whose diagonal and reference are both at most 0 passes whatever S(i, k)
        // is (a > 0, tol > 0: the product is at least 0 or NaN): no division for it.
        const bool skipNonPositive = a > 0.0 && tol > 0.0;
        for (int i = 0; i < n; ++i) {
            if (i == k || swept[i] == 0)
                continue;
            const double b = p[RowStart(i) + i];
            const double refI = ref != nullptr ? ref[i] : b;
            if (skipNonPositive && b <= 0.0 && refI <= 0.0)
                continue;
            if ((b - col[i] * col[i] / a) * tol * refI <= -1.0)
                return false;
        }
    }

    if (target != nullptr) {
        const double f0 = col[0] / a;
        *target = p[0] - f0 * col[0];
        return true;
    }

    double* f = col + n;
    for (int j = 0; j < n; ++j)
        f[j] = col[j] / a;
    for (int i = 0; i < n; ++i) {
        if (i == k)
            continue;
        double* r = p + RowStart(i);
        const double fi = f[i];
        // Column k of a row below k is overwritten with the row's factor afterwards.
        const int head = i < k ? i + 1 : k;
        for (int j = 0; j < head; ++j)
            r[j] -= fi * col[j];
        for (int j = k + 1; j <= i; ++j)
            r[j] -= fi * col[j];
    }
    // x / -y is exactly -(x / y): a negative pivot negates the factors, unless one of them is
    // NaN, whose sign only the division gives.
    bool divide = !(a > 0.0);
    if (a < 0.0) {
        bool nan = false;
        for (int j = 0; j < n; ++j) {
            nan = nan || f[j] != f[j];
            f[j] = -f[j];
        }
        divide = nan;
    }
    if (divide) {
        const double absA = std::fabs(a);
        for (int j = 0; j < n; ++j)
            f[j] = col[j] / absA;
    }
    for (int j = 0; j < k; ++j)
        p[rowk + j] = f[j];
    for (int j = k + 1; j < n; ++j)
        p[RowStart(j) + k] = f[j];
    p[rowk + k] = -1.0 / a;
    return true;
}

using SweepRoutine = bool (*)(double*, double, const double*, const unsigned char*, bool, double*, double*);

template <int N, int K>
bool SweepFixed(double* p, double tol, const double* ref, const unsigned char* swept, bool test, double* target,
                double* col) {
    return SweepWith(Fixed<N, K>(), p, tol, ref, swept, test, target, col);
}

// The routines of the orders 1 .. kFixedOrder, order by order, pivot by pivot.
template <int N, std::size_t... K>
constexpr void FillOrder(SweepRoutine* out, std::index_sequence<K...>) {
    ((out[K] = &SweepFixed<N, static_cast<int>(K)>), ...);
}
template <std::size_t... M>
constexpr void FillAll(SweepRoutine* out, std::index_sequence<M...>) {
    ((FillOrder<static_cast<int>(M) + 1>(out + M * (M + 1) / 2, std::make_index_sequence<M + 1>())), ...);
}
struct RoutineTable {
    SweepRoutine at[kFixedOrder * (kFixedOrder + 1) / 2] = {};
    constexpr RoutineTable() { FillAll(at, std::make_index_sequence<kFixedOrder>()); }
};
inline constexpr RoutineTable kRoutines{};

// The routine of pivot k in a block of order n; null above kFixedOrder.
inline SweepRoutine Routine(int n, int k) {
    return n >= 1 && n <= kFixedOrder && k >= 0 && k < n ? kRoutines.at[ReVero_820::AkSymMatrix::PackedIndex(n - 1, k)]
                                                          : nullptr;
}

// The sweep of pivot k over the leading block of order n (see SweepWith).
inline bool Sweep(double* p, int n, int k, double tol, const double* ref, const unsigned char* swept, bool test,
                  double* target, double* col) {
    if (n <= kFixedOrder)
        return kRoutines.at[ReVero_820::AkSymMatrix::PackedIndex(n - 1, k)](p, tol, ref, swept, test, target, col);
    return SweepWith(Given{n, k}, p, tol, ref, swept, test, target, col);
}

} // namespace blocksweep
} // namespace AkALM_820

#endif
