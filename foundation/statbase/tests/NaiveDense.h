/*
 * Computes expected matrix results with simple loops and draws the random operands for them. Of
 * copies a library matrix into a Dense element by element, the free functions combine such copies,
 * and Near compares the outcome with what the library produced. Operand shapes are not checked by
 * the arithmetic functions, so callers must pass matching ones; only Near tests them. Gen draws
 * everything from one generator, so a test's values depend on the seed and on the order of its
 * calls.
 */
#ifndef STATBASE_TESTS_NAIVEDENSE_H
#define STATBASE_TESTS_NAIVEDENSE_H

// A plain row-major dense matrix with the textbook products, used as the reference that the
// packed, diagonal, block-diagonal and sparse kinds are checked against, and random operands
// of every kind (block-diagonal matrices with blocks of size 0 included).

#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSparseRectMatrix.h"
#include "statbase/matrix/AkSparseVector.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace naive {

// Element (i, j) is stored at i * cols + j: in a 2 x 3 matrix (1, 2) is a[5]. The length of a must
// stay rows * cols, and indices are not range-checked.
struct Dense {
    int rows = 0;
    int cols = 0;
    std::vector<double> a;

    Dense() = default;
    Dense(int r, int c) : rows(r), cols(c), a(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), 0.0) {}
    // Widening i first makes the whole index computation run in size_t, so a large matrix does not
    // overflow int.
    double& operator()(int i, int j) { return a[static_cast<std::size_t>(i) * cols + j]; }
    double operator()(int i, int j) const { return a[static_cast<std::size_t>(i) * cols + j]; }
};

// x.cols must equal y.rows. The sums build up in place, which relies on the constructor having
// filled z with zeros.
inline Dense Mul(const Dense& x, const Dense& y) {
    Dense z(x.rows, y.cols);
    for (int i = 0; i < x.rows; ++i)
        for (int k = 0; k < x.cols; ++k)
            for (int j = 0; j < y.cols; ++j)
                z(i, j) += x(i, k) * y(k, j);
    return z;
}

inline Dense T(const Dense& x) {
    Dense z(x.cols, x.rows);
    for (int i = 0; i < x.rows; ++i)
        for (int j = 0; j < x.cols; ++j)
            z(j, i) = x(i, j);
    return z;
}

// Elements are paired by their position in the flat arrays, so both operands need the same shape.
inline Dense Add(const Dense& x, const Dense& y) {
    Dense z = x;
    for (std::size_t k = 0; k < z.a.size(); ++k)
        z.a[k] += y.a[k];
    return z;
}

// The lower triangle, diagonal included.
inline Dense Lower(const Dense& x) {
    Dense z = x;
    for (int i = 0; i < x.rows; ++i)
        for (int j = i + 1; j < x.cols; ++j)
            z(i, j) = 0.0;
    return z;
}

// copies of x down the diagonal.
inline Dense Copies(const Dense& x, int copies) {
    // x need not be square: two copies of a 2 x 3 matrix give a 4 x 6 one, with the second copy
    // starting at (2, 3). Elements outside the copies keep the constructor's zeros.
    Dense z(x.rows * copies, x.cols * copies);
    for (int b = 0; b < copies; ++b)
        for (int i = 0; i < x.rows; ++i)
            for (int j = 0; j < x.cols; ++j)
                z(b * x.rows + i, b * x.cols + j) = x(i, j);
    return z;
}

// The r x c part of x whose top left element is (r0, c0), counted from 0; it must lie wholly
// inside x.
inline Dense Block(const Dense& x, int r0, int c0, int r, int c) {
    Dense z(r, c);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            z(i, j) = x(r0 + i, c0 + j);
    return z;
}

// Both triangles are read through GetElem, so the library's access to the upper one is exercised
// too.
inline Dense Of(const ReVero_820::IAkSymMatrix& m) {
    const int n = m.GetNRows();
    Dense z(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            z(i, j) = m.GetElem(i, j);
    return z;
}

inline Dense Of(const ReVero_820::IAkRectMatrix& m) {
    Dense z(m.GetNRows(), m.GetNCols());
    for (int i = 0; i < z.rows; ++i)
        for (int j = 0; j < z.cols; ++j)
            z(i, j) = m.GetElem(i, j);
    return z;
}

// v needs at least x.cols entries.
inline std::vector<double> MulV(const Dense& x, const std::vector<double>& v) {
    std::vector<double> out(static_cast<std::size_t>(x.rows), 0.0);
    for (int i = 0; i < x.rows; ++i)
        for (int k = 0; k < x.cols; ++k)
            out[static_cast<std::size_t>(i)] += x(i, k) * v[static_cast<std::size_t>(k)];
    return out;
}

// With a single column the row-major layout is the vector itself, so the data can be assigned
// whole.
inline Dense Column(const std::vector<double>& v) {
    Dense z(static_cast<int>(v.size()), 1);
    z.a = v;
    return z;
}

// Runs over the rows, so x must have at least as many columns as rows.
inline double Trace(const Dense& x) {
    double t = 0.0;
    for (int i = 0; i < x.rows; ++i)
        t += x(i, i);
    return t;
}

// Every product below is a sum of at most a few thousand products of factors below 2 in
// magnitude: the rounding of either summation order stays far below 1e-12 relative to
// 1 + |value|.
constexpr double kTol = 1e-12;

// The 1 in the bound keeps it usable near zero, while large values get a relative bound: want = 0
// allows 1e-12, want = 999 allows 1e-9.
inline ::testing::AssertionResult Near(double got, double want, const std::string& what = "") {
    if (std::fabs(got - want) <= kTol * (1.0 + std::fabs(want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": got " << got << ", want " << want;
}

// The shapes are compared first, since each operand is indexed by its own dimensions. The first
// element out of tolerance, in row order, is the one reported.
inline ::testing::AssertionResult Near(const Dense& got, const Dense& want) {
    if (got.rows != want.rows || got.cols != want.cols)
        return ::testing::AssertionFailure() << "shape " << got.rows << "x" << got.cols << ", want " << want.rows
                                             << "x" << want.cols;
    for (int i = 0; i < want.rows; ++i)
        for (int j = 0; j < want.cols; ++j)
            if (std::fabs(got(i, j) - want(i, j)) > kTol * (1.0 + std::fabs(want(i, j))))
                return ::testing::AssertionFailure()
                       << "element (" << i << ", " << j << "): got " << got(i, j) << ", want " << want(i, j);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(const std::vector<double>& got, const std::vector<double>& want) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "length " << got.size() << ", want " << want.size();
    for (std::size_t i = 0; i < want.size(); ++i)
        if (std::fabs(got[i] - want[i]) > kTol * (1.0 + std::fabs(want[i])))
            return ::testing::AssertionFailure() << "element " << i << ": got " << got[i] << ", want " << want[i];
    return ::testing::AssertionSuccess();
}

// ---- random operands ----

class Gen {
public:
    // The same seed and the same sequence of calls repeat the same operands with a given standard
    // library.
    explicit Gen(unsigned seed) : rng(seed) {}

    double U() { return std::uniform_real_distribution<double>(-1.0, 1.0)(rng); }
    // Both ends are included, unlike U, whose upper end is excluded.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    std::vector<double> Vec(int n) {
        std::vector<double> v(static_cast<std::size_t>(n));
        for (double& x : v)
            x = U();
        return v;
    }
    // Sets the lower triangle only, drawing n(n + 1) / 2 values: 6 for n = 3.
    ReVero_820::AkSymMatrix Plain(int n) {
        ReVero_820::AkSymMatrix m(n, true);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                m.SetElem(i, j, U());
        return m;
    }
    ReVero_820::AkDiagMatrix Diag(int n) { return ReVero_820::AkDiagMatrix(Vec(n)); }
    // Blocks of the given sizes (0 allowed); kinds[b] true for a diagonal block.
    ReVero_820::AkSymBlockDiagMatrix BlockDiag(const std::vector<int>& sizes, const std::vector<bool>& kinds) {
        ReVero_820::AkSymBlockDiagMatrix m(sizes, ReVero_820::AkBitSet(kinds));
        const std::vector<int>& starts = m.GetStartingIndices();
        for (std::size_t b = 0; b < sizes.size(); ++b) {
            const int s = starts[b];
            // Indices inside the block are shifted by its start s. A diagonal block skips its
            // off-diagonal elements and draws nothing for them, so a block of size 3 uses 3 values
            // if diagonal and 6 if full. A block of size 0 uses none.
            for (int i = 0; i < sizes[b]; ++i)
                for (int j = 0; j <= i; ++j)
                    if (!kinds[b] || i == j)
                        m.SetElem(s + i, s + j, U());
        }
        return m;
    }
    // A random chain of blocks of total order n: sizes 0..3, both kinds, at least one empty
    // block whenever n > 0.
    ReVero_820::AkSymBlockDiagMatrix BlockDiag(int n) {
        std::vector<int> sizes;
        std::vector<bool> kinds;
        int left = n;
        bool empty = false;
        while (left > 0) {
            // A draw of 0 adds an empty block and leaves the remaining order as it was; the cap
            // keeps the sizes from summing to more than n.
            int s = std::min(left, Int(0, 3));
            // If the first block was not empty, the second is forced to be. For n = 5 and a first
            // draw of 2 the sizes start 2, 0, and the remaining 3 are shared out afterwards.
            if (!empty && sizes.size() == 1)
                s = 0;
            empty = empty || s == 0;
            sizes.push_back(s);
            // One block in three is diagonal on average.
            kinds.push_back(Int(0, 2) == 0);
            left -= s;
        }
        // Reached without an empty block when the first one took the whole order: n = 2 drawn as 2
        // becomes sizes 2, 0. For n = 0 the loop never runs and the single size is 0.
        if (!empty) {
            sizes.push_back(0);
            kinds.push_back(false);
        }
        return BlockDiag(sizes, kinds);
    }
    ReVero_820::AkRectMatrix Rect(int r, int c) {
        ReVero_820::AkRectMatrix m(r, c, true);
        for (double& x : m.AsVector())
            x = U();
        return m;
    }
    // A sparse matrix of r rows with m stored elements per row at random ascending columns.
    void Sparse(ReVero_820::AkSparseRectMatrix& z, int r, int c, int m) {
        std::vector<int> cols(static_cast<std::size_t>(c));
        for (int k = 0; k < c; ++k)
            cols[static_cast<std::size_t>(k)] = k;
        std::vector<int> idx(static_cast<std::size_t>(m));
        std::vector<double> val(static_cast<std::size_t>(m));
        for (int i = 0; i < r; ++i) {
            // Taking the first m entries of a shuffled list of all columns gives distinct indices,
            // which separate draws would not; m must not exceed c. With c = 5, m = 2 and the order
            // 3 0 4 1 2, the row gets columns 0 and 3 after sorting.
            std::shuffle(cols.begin(), cols.end(), rng);
            std::copy(cols.begin(), cols.begin() + m, idx.begin());
            std::sort(idx.begin(), idx.end());
            for (double& x : val)
                x = U();
            // idx and val are reused and overwritten for the next row.
            z.AddRow(ReVero_820::AkSparseVector(idx, val));
        }
    }

    std::mt19937_64 rng;
};

} // namespace naive

#endif
