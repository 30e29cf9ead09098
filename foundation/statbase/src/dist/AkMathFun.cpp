/*
 * Supplies vector kernels addressed by offset and increment, kernels for lower triangles packed
 * row by row, an ordered-array search, the digamma and trigamma functions, and small scans and
 * comparisons. The routines share no state and hand results back as return values or in the
 * caller's vectors. In the strided kernels a negative increment starts from the far end through
 * WalkStart or, for two or more elements, ends the call early. Element (i, j), j <= i, of a packed
 * triangle sits at i(i+1)/2 + j, so a walk down a column needs a step that grows by one per row.
 * Apart from DASum, the strided kernels do not compare positions with the vector length, so
 * offsets and counts must fit.
 */
#include "statbase/dist/AkMathFun.h"

#include "statbase/core/AkMV.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

using Index = std::ptrdiff_t;

// First position of a strided walk of n elements: the far end for a negative increment,
// so that it visits the same positions as the absolute increment in reverse order.
inline Index WalkStart(int n, int off, int inc) {
    // With n = 4, off = 0, inc = -2 the start is 0 + (1 - 4) * -2 = 6, and the walk visits 6, 4,
    // 2, 0.
    return inc < 0 ? static_cast<Index>(off) + static_cast<Index>(1 - n) * inc : static_cast<Index>(off);
}

} // namespace

double AkMathFun::DASum(int n, const std::vector<double>& x, int inc, int off) {
    double sum = 0.0;
    if (n <= 0 || x.empty())
        return sum;
    const double* px = x.data();
    const Index size = static_cast<Index>(x.size());
    Index p = WalkStart(n, off, inc);
    for (int k = 0; k < n; ++k, p += inc) {
        // Positions outside the vector add nothing to the sum, so a walk may run past either end.
        if (p >= 0 && p < size)
            sum += std::fabs(px[p]);
    }
    return sum;
}

void AkMathFun::Daxpy(int n, double a, const std::vector<double>& x, int xoff, int incx,
                      std::vector<double>& y, int yoff, int incy) {
    // With a = 0, y is left untouched, so a NaN or infinity in x does not reach it.
    if (n <= 0 || a == 0.0)
        return;
    const double* px = x.data();
    double* py = y.data();
    Index ix, iy;
    // Both branches give the same start for positive increments. Increments of opposite sign pair
    // the vectors in reverse: n = 3, incx = 1, incy = -1 adds x[0] to y[2].
    if (incx == incy && incx > 0) {
        ix = xoff;
        iy = yoff;
    } else {
        ix = WalkStart(n, xoff, incx);
        iy = WalkStart(n, yoff, incy);
    }
    if (a == 1.0) {
        for (int k = 0; k < n; ++k, ix += incx, iy += incy)
            py[iy] += px[ix];
    } else if (a == -1.0) {
        for (int k = 0; k < n; ++k, ix += incx, iy += incy)
            py[iy] -= px[ix];
    } else {
        for (int k = 0; k < n; ++k, ix += incx, iy += incy)
            py[iy] += a * px[ix];
    }
}

double AkMathFun::DDot(int n, const std::vector<double>& x, int xoff, int incx,
                       const std::vector<double>& y, int yoff, int incy) {
    double sum = 0.0;
    if (n <= 0)
        return sum;
    const double* px = x.data();
    const double* py = y.data();
    Index ix, iy;
    if (incx == incy && incx > 0) {
        ix = xoff;
        iy = yoff;
    } else {
        ix = WalkStart(n, xoff, incx);
        iy = WalkStart(n, yoff, incy);
    }
    for (int k = 0; k < n; ++k, ix += incx, iy += incy)
        sum += px[ix] * py[iy];
    return sum;
}

double AkMathFun::DNrm2(int n, const std::vector<double>& x, int off, int inc) {
    if (n <= 0)
        return 0.0;
    const double* px = x.data();
    // A single element is handled before the increment is looked at, so its sign does not matter
    // here.
    if (n == 1)
        return std::fabs(px[off]);
    if (inc < 0)
        return 0.0;
    // Scaled sum of squares: scale is the largest magnitude so far and scale^2 * ssq the sum of
    // squares, so large values are never squared directly. For 3, 4: first scale = 3, ssq = 1;
    // then ssq = 1 + (3/4)^2 = 1.5625, scale = 4, and the result is 4 * 1.25 = 5.
    double scale = 0.0, ssq = 1.0;
    Index p = off;
    for (int k = 0; k < n; ++k, p += inc) {
        double v = px[p];
        // Zeros must be skipped: while scale is still 0 a zero would produce 0 / 0.
        if (v != 0.0) {
            double t = std::fabs(v);
            if (t <= scale) {
                double r = t / scale;
                ssq += r * r;
            } else {
                double r = scale / t;
                ssq = 1.0 + ssq * r * r;
                scale = t;
            }
        }
    }
    return scale * std::sqrt(ssq);
}

void AkMathFun::DScal(int n, double a, std::vector<double>& x, int off, int inc) {
    // A negative increment leaves x unchanged unless there is just one element to scale.
    if (n <= 0 || (n >= 2 && inc < 0) || a == 1.0)
        return;
    double* px = x.data();
    Index p = off;
    // Storing 0 instead of multiplying also clears NaN and infinite elements, which 0 * x would
    // keep as NaN.
    if (a == 0.0) {
        for (int k = 0; k < n; ++k, p += inc)
            px[p] = 0.0;
    } else if (a == -1.0) {
        for (int k = 0; k < n; ++k, p += inc)
            px[p] = -px[p];
    } else {
        for (int k = 0; k < n; ++k, p += inc)
            px[p] *= a;
    }
}

void AkMathFun::DLoad(int n, double a, std::vector<double>& x, int off, int inc) {
    if (n <= 0 || off < 0 || (n >= 2 && inc < 0))
        return;
    double* px = x.data();
    Index p = off;
    for (int k = 0; k < n; ++k, p += inc)
        px[p] = a;
}

double AkMathFun::DSum(int n, const std::vector<double>& x, int inc) {
    if (n <= 0 || x.empty())
        return 0.0;
    const double* px = x.data();
    // A zero increment counts the first element n times.
    if (inc == 0)
        return n * px[0];
    double sum = 0.0;
    Index p = WalkStart(n, 0, inc);
    for (int k = 0; k < n; ++k, p += inc)
        sum += px[p];
    return sum;
}

// Both increments grow by one after each step. Offset 0 with increment 1 visits 0, 1, 3, 6, the
// first column of a packed triangle; increment 2 visits 0, 2, 5, 9, its diagonal.
void AkMathFun::IIAxpy(int n, double a, const std::vector<double>& x, int xoff, int incx,
                       std::vector<double>& y, int yoff, int incy) {
    const double* px = x.data();
    double* py = y.data();
    Index p = xoff, q = yoff, sx = incx, sy = incy;
    for (int k = 0; k < n; ++k) {
        py[q] = a * px[p] + py[q];
        p += sx++;
        q += sy++;
    }
}

// Both sides take growing steps, so this cannot pair a triangle column with an evenly spaced
// vector; RVD and VSV run their own walks for that.
double AkMathFun::IIDot(int n, const std::vector<double>& x, int xoff, int incx,
                        const std::vector<double>& y, int yoff, int incy) {
    double sum = 0.0;
    const double* px = x.data();
    const double* py = y.data();
    Index p = xoff, q = yoff, sx = incx, sy = incy;
    for (int k = 0; k < n; ++k) {
        sum += px[p] * py[q];
        p += sx++;
        q += sy++;
    }
    return sum;
}

void AkMathFun::IIInit(int n, double a, std::vector<double>& x, int off, int inc) {
    double* px = x.data();
    Index p = off, s = inc;
    for (int k = 0; k < n; ++k) {
        px[p] = a;
        p += s++;
    }
}

// Unlike DScal there is no shortcut for a = 0, so NaN elements stay NaN.
void AkMathFun::IIScal(int n, double a, std::vector<double>& x, int off, int inc) {
    double* px = x.data();
    Index p = off, s = inc;
    for (int k = 0; k < n; ++k) {
        px[p] *= a;
        p += s++;
    }
}

void AkMathFun::LRZero(std::vector<double>& x, int off, int n) {
    double* px = x.data();
    for (int k = 0; k < n; ++k)
        px[static_cast<Index>(off) + k] = 0.0;
}

// Replaces the packed lower triangle L by the lower triangle of L'L. Packed 2, 3, 4 becomes 2*2 +
// 3*3 = 13, 4*3 = 12, 4*4 = 16.
void AkMathFun::LTGltl(int n, std::vector<double>& x) {
    double* px = x.data();
    for (int j = 0; j < n; ++j) {
        // The ascending order of j and k makes the in-place update work: entry (k, j) is
        // overwritten only after its last use, since later sums read rows below k in column j or
        // columns to the right of j.
        for (int k = j; k < n; ++k) {
            // Walk down columns k and j from row k: (m, k) and (m, j) for m = k .. n-1.
            Index pk = static_cast<Index>(k) * (k + 1) / 2 + k;
            Index pj = static_cast<Index>(k) * (k + 1) / 2 + j;
            Index step = static_cast<Index>(k) + 1;
            double sum = 0.0;
            for (int m = k; m < n; ++m) {
                sum += px[pk] * px[pj];
                pk += step;
                pj += step;
                ++step;
            }
            px[static_cast<Index>(k) * (k + 1) / 2 + j] = sum;
        }
    }
}

// Row r of a symmetric matrix, stored as its packed lower triangle, times v. The part right of the
// diagonal is read from column r by symmetry. The walk over v begins at v[0], so inc must not be
// negative when n exceeds 1.
double AkMathFun::RVD(const std::vector<double>& s, int n, int r, const std::vector<double>& v, int inc) {
    if (n <= 0 || r < 0 || r >= n)
        return AkMV::Missing();
    const double* ps = s.data();
    const double* pv = v.data();
    Index rowStart = static_cast<Index>(r) * (r + 1) / 2;
    double sum = 0.0;
    Index pvi = 0;
    for (int j = 0; j <= r; ++j, pvi += inc)
        sum += ps[rowStart + j] * pv[pvi];
    // Below the diagonal: down column r, an increasing-increment walk.
    Index p = rowStart + r + (r + 1);
    // The walk starts at (r+1, r), and the next row lies r + 2 further on. For r = 1 it reads
    // positions 4, 7, 11.
    Index step = static_cast<Index>(r) + 2;
    for (int j = r + 1; j < n; ++j, pvi += inc) {
        sum += ps[p] * pv[pvi];
        p += step++;
    }
    return sum;
}

// Quadratic form v'Sv, built as the sum of v[i] times row i of S times v. Packed S = 2, 1, 3 with
// v = (1, 2) gives rows 4 and 7, so 4*1 + 7*2 = 18. An empty form is 0; a negative n or storage
// that is too short gives Missing.
double AkMathFun::VSV(const std::vector<double>& s, int n, const std::vector<double>& v) {
    if (n == 0)
        return 0.0;
    if (n < 0 || v.size() < static_cast<std::size_t>(n) ||
        s.size() < static_cast<std::size_t>(n) * (static_cast<std::size_t>(n) + 1) / 2)
        return AkMV::Missing();
    const double* ps = s.data();
    const double* pv = v.data();
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        Index rowStart = static_cast<Index>(i) * (i + 1) / 2;
        double t = 0.0;
        for (int j = 0; j <= i; ++j)
            t += ps[rowStart + j] * pv[j];
        Index p = rowStart + i + (i + 1);
        Index step = static_cast<Index>(i) + 2;
        for (int j = i + 1; j < n; ++j) {
            t += ps[p] * pv[j];
            p += step++;
        }
        total += t * pv[i];
    }
    return total;
}

namespace {

// Finds where key belongs in ascending v within [lo, hi]: -2 for bad bounds, -1 for a key outside
// the range, otherwise a position from lo to hi. On a match, after selects the position behind the
// matched element. With repeated values that is whichever equal element is probed first: in 3, 3,
// 3, 5 over the full range, key 3 gives 1, or 2 with after.
template <typename T>
int BinSearchImpl(const std::vector<T>& v, int lo, int hi, T key, bool after) {
    if (lo < 0 || hi < lo || static_cast<std::size_t>(hi) >= v.size())
        return -2;
    // Written so that a key that does not compare (NaN) lies outside the range.
    if (!(key <= v[hi]) || (key == v[hi] && after))
        return -1;
    // The element before lo is the lower limit of the range. With lo = 0 there is none, and a key
    // below v[0] gets position 0.
    if (lo > 0 && (key < v[lo - 1] || (key == v[lo - 1] && !after)))
        return -1;
    if (lo == hi)
        return lo;
    // v[hi] needs no probe, because the checks above already place the key at or before it.
    int top = hi - 1;
    int mid = lo;
    while (lo <= top) {
        mid = lo + (top - lo) / 2;
        if (v[mid] == key)
            return after ? mid + 1 : mid;
        if (v[mid] < key)
            lo = mid + 1;
        else
            top = mid - 1;
    }
    // Without a match the last probe is next to the insertion point. In 10, 20, 30, 40, key 25
    // probes 20, then 30, and returns 2; key 35 probes the same two and returns 3.
    return v[mid] < key ? mid + 1 : mid;
}

} // namespace

int AkMathFun::BinSearch(const std::vector<double>& v, int lo, int hi, double key, bool after) {
    return BinSearchImpl<double>(v, lo, hi, key, after);
}

int AkMathFun::BinSearch(const std::vector<int>& v, int lo, int hi, int key, bool after) {
    return BinSearchImpl<int>(v, lo, hi, key, after);
}

// psi(x) by the recurrence psi(x) = psi(x + 10) - sum 1/(x + j), j = 0..9, and the
// asymptotic series at z = x + 10. The terms of the sum are formed as x + j rather than
// z - k: both are the same number in exact arithmetic, but z = x + 10 is already rounded,
// and z - 10 would carry that rounding into 1/x (a relative error near 1e-10 for x near 1e-5).
double AkMathFun::Digamma(double x) {
    // The negated test sends NaN to Missing along with zero and negative arguments.
    if (!(x > 1e-16))
        return AkMV::Missing();
    // Near zero the first two terms of the expansion suffice: the next is about 1.64 x, tiny
    // beside 1/x.
    if (x < 1e-5)
        return -1.0 / x - 0.5772156649015329;
    double z = x + 10.0;
    double f = 1.0 / (z * z);
    // Since z is at least 10, f is at most 0.01 and the series terms shrink quickly.
    double p = (((((0.021092796092796094 * f - 0.007575757575757576) * f + 0.004166666666666667) * f -
                  0.003968253968253968) * f + 0.008333333333333333) * f - 0.08333333333333333);
    // Runs from x + 9 down to x, adding the smallest terms first and the dominant 1/x last, which
    // limits rounding.
    double sum = 0.0;
    for (int k = 1; k <= 10; ++k)
        sum += 1.0 / (x + static_cast<double>(10 - k));
    return std::log(z) - 0.5 / z + f * p - sum;
}

// psi'(x) by the same recurrence: psi'(x) = psi'(x + 10) + sum 1/(x + j)^2.
double AkMathFun::Trigamma(double x) {
    if (!(x > 1e-16))
        return AkMV::Missing();
    if (x < 1e-5)
        return 1.0 / x / x;
    double z = x + 10.0;
    double f = 1.0 / (z * z);
    // Series factor of 1/z; the 1/(2 z^2) term is added separately on return. For x = 1 the total
    // comes to pi^2/6, about 1.644934.
    double q = ((((((-0.2531135531135531 * f + 0.07575757575757576) * f - 0.03333333333333333) * f +
                   0.023809523809523808) * f - 0.03333333333333333) * f + 0.16666666666666666) * f + 1.0);
    double sum = 0.0;
    for (int k = 1; k <= 10; ++k) {
        double d = x + static_cast<double>(10 - k);
        sum += 1.0 / (d * d);
    }
    return q / z + 0.5 * f + sum;
}

void AkMathFun::FindTwoLargest(const std::vector<double>& v, double& first, double& second) {
    first = AkMV::Missing();
    second = AkMV::Missing();
    const std::size_t n = v.size();
    if (n == 0)
        return;
    if (n == 1) {
        first = v[0];
        return;
    }
    if (v[0] >= v[1]) {
        first = v[0];
        second = v[1];
    } else {
        first = v[1];
        second = v[0];
    }
    // Ties count separately: a value equal to first still passes the second test, so 3, 7, 7, 5
    // gives 7 and 7.
    for (std::size_t i = 2; i < n; ++i) {
        double d = v[i];
        if (d > first) {
            second = first;
            first = d;
        } else if (d > second) {
            second = d;
        }
    }
}

void AkMathFun::FindTwoLargestNonMiss(const std::vector<double>& v, double& first, double& second) {
    first = AkMV::Missing();
    second = AkMV::Missing();
    const std::size_t n = v.size();
    if (n == 0)
        return;
    if (n == 1) {
        first = v[0];
        return;
    }
    // Counts the non-missing values so far, so that neither output is compared before it holds a
    // real value. With fewer than two such values, second stays Missing.
    int seen = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double d = v[i];
        if (AkMV::IsMissing(d))
            continue;
        if (seen == 0) {
            first = d;
        } else if (seen == 1) {
            if (d > first) {
                second = first;
                first = d;
            } else {
                second = d;
            }
        } else if (d > first) {
            second = first;
            first = d;
        } else if (d > second) {
            second = d;
        }
        ++seen;
    }
}

bool AkMathFun::IsValidDouble(double x) {
    // NaN fails both comparisons and the infinities fail one, so only finite values pass.
    return x >= -DBL_MAX && x <= DBL_MAX;
}

bool AkMathFun::QLReps(double a, double b) {
    // The bound is strict and b must be positive, so a = 0 with b = 0 gives false.
    return b > 0.0 && std::fabs(a) < b * 2.220446049250313e-16;
}

double AkMathFun::ReplaceIfSmall(double x, double t) {
    if (std::fabs(x) >= t)
        return x;
    // Keeps the sign: with t = 0.01, -0.003 becomes -0.01, while zero becomes 0.01. NaN fails both
    // tests and yields -t.
    return x >= 0.0 ? t : -t;
}

// Largest |a - b| / (|b| + eps) over the common length. The measure is relative to b, so swapping
// the arguments can change it; eps is made positive to keep the divisor above zero when b is 0.
double AkMathFun::VMaxRelDiff(const std::vector<double>& a, const std::vector<double>& b, double eps) {
    if (eps < 0.0)
        eps = -eps;
    else if (eps == 0.0)
        eps = 1e-6;
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    double best = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double d = std::fabs(a[i] - b[i]) / (std::fabs(b[i]) + eps);
        if (d > best)
            best = d;
    }
    return best;
}

// Returns the largest absolute difference, not the sum: (1, 5) against (2, 2) gives 3. Elements
// beyond the shorter vector are ignored, and NaN differences never replace the maximum.
double AkMathFun::VNrm1Diff(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    double best = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double d = std::fabs(a[i] - b[i]);
        if (d > best)
            best = d;
    }
    return best;
}

} // namespace ReVero_820
