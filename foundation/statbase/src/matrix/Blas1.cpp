/*
 * Implements small vector operations on raw double arrays, along with machine constants, a routine
 * for reporting a bad argument and a letter comparison that ignores case. Vectors arrive as a
 * pointer, an element count and an increment, and the caller owns the storage. Routines that walk
 * two vectors, and DScal, get their starting offset from StartOf and so accept negative
 * increments, while DASum, DNrm2 and IDAMax treat an increment of zero or less as an empty vector.
 * Where a separate path exists for increment 1, it handles the leftover elements first and then
 * goes on in fixed-size groups.
 */
#include "statbase/matrix/Blas1.h"

#include "statbase/core/AkDisplay.h"

#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>

namespace ReVero_820 {

namespace {

// Position of the first element of a walk of n elements with increment inc: the far end
// for a negative increment, as the reference routines do.
inline std::ptrdiff_t StartOf(int n, int inc) {
    // For n = 4 and inc = -2 this is (1 - 4) * -2 = 6, so the walk visits 6, 4, 2, 0 and stays
    // inside the array. The cast comes before the multiplication so that the product is not formed
    // in int.
    return inc < 0 ? static_cast<std::ptrdiff_t>(1 - n) * inc : 0;
}

} // namespace

double Blas1::DASum(int n, const double* x, int inc) {
    double sum = 0.0;
    if (n <= 0 || inc <= 0)
        return sum;
    std::ptrdiff_t p = 0;
    for (int i = 0; i < n; ++i, p += inc)
        sum += std::fabs(x[p]);
    return sum;
}

void Blas1::Daxpy(int n, double a, const double* x, int incx, double* y, int incy) {
    // A zero factor leaves y untouched, even where x holds a NaN or an infinity that a real
    // multiplication would have spread.
    if (n <= 0 || a == 0.0)
        return;
    if (incx == 1 && incy == 1) {
        // The remainder goes first so that the grouped loop ends exactly at n: n = 10 gives m = 2,
        // then groups starting at 2 and 6.
        int m = n % 4;
        for (int i = 0; i < m; ++i)
            y[i] += a * x[i];
        for (int i = m; i < n; i += 4) {
            y[i] += a * x[i];
            y[i + 1] += a * x[i + 1];
            y[i + 2] += a * x[i + 2];
            y[i + 3] += a * x[i + 3];
        }
        return;
    }
    std::ptrdiff_t ix = StartOf(n, incx), iy = StartOf(n, incy);
    for (int i = 0; i < n; ++i, ix += incx, iy += incy)
        y[iy] += a * x[ix];
}

void Blas1::DCopy(int n, const double* x, int incx, double* y, int incy) {
    if (n <= 0)
        return;
    if (incx == 1 && incy == 1) {
        int m = n % 7;
        for (int i = 0; i < m; ++i)
            y[i] = x[i];
        for (int i = m; i < n; i += 7) {
            y[i] = x[i];
            y[i + 1] = x[i + 1];
            y[i + 2] = x[i + 2];
            y[i + 3] = x[i + 3];
            y[i + 4] = x[i + 4];
            y[i + 5] = x[i + 5];
            y[i + 6] = x[i + 6];
        }
        return;
    }
    // Increments of opposite sign reverse the vector: with n = 3, incx = 1 and incy = -1, x[0]
    // goes to y[2] and x[2] to y[0].
    std::ptrdiff_t ix = StartOf(n, incx), iy = StartOf(n, incy);
    for (int i = 0; i < n; ++i, ix += incx, iy += incy)
        y[iy] = x[ix];
}

double Blas1::DDot(int n, const double* x, int incx, const double* y, int incy) {
    double t = 0.0;
    if (n <= 0)
        return t;
    if (incx == 1 && incy == 1) {
        int m = n % 5;
        for (int i = 0; i < m; ++i)
            t += x[i] * y[i];
        // Each group of five is added to the running sum left to right.
        for (int i = m; i < n; i += 5)
            t = t + x[i] * y[i] + x[i + 1] * y[i + 1] + x[i + 2] * y[i + 2] +
                x[i + 3] * y[i + 3] + x[i + 4] * y[i + 4];
        return t;
    }
    std::ptrdiff_t ix = StartOf(n, incx), iy = StartOf(n, incy);
    for (int i = 0; i < n; ++i, ix += incx, iy += incy)
        t += x[ix] * y[iy];
    return t;
}

double Blas1::DNrm2(int n, const double* x, int inc) {
    if (n <= 0 || inc <= 0)
        return 0.0;
    if (n == 1)
        return std::fabs(x[0]);
    // After each element, scale * scale * ssq equals the sum of squares so far, with scale the
    // largest magnitude met; no raw square is formed that could overflow. For (3, 4), scale
    // becomes 3 with ssq 1, then 4 with ssq 1 + 0.75 * 0.75 = 1.5625, and the result is 4 * 1.25 =
    // 5.
    double scale = 0.0, ssq = 1.0;
    std::ptrdiff_t p = 0;
    for (int i = 0; i < n; ++i, p += inc) {
        // Skipping zeros also keeps scale nonzero in the division t / scale below.
        if (x[p] != 0.0) {
            double t = std::fabs(x[p]);
            if (scale < t) {
                double r = scale / t;
                ssq = 1.0 + ssq * r * r;
                scale = t;
            } else {
                double r = t / scale;
                ssq += r * r;
            }
        }
    }
    return scale * std::sqrt(ssq);
}

void Blas1::DRot(int n, double* x, int incx, double* y, int incy, double c, double s) {
    if (n <= 0)
        return;
    std::ptrdiff_t ix = StartOf(n, incx), iy = StartOf(n, incy);
    for (int i = 0; i < n; ++i, ix += incx, iy += incy) {
        // The new x value waits in t because the y update still needs the old x.
        double t = c * x[ix] + s * y[iy];
        y[iy] = c * y[iy] - s * x[ix];
        x[ix] = t;
    }
}

void Blas1::DRotG(double* a, double* b, double* c, double* s) {
    // The larger component gives r its sign, and b wins a tie. For a = 3 and b = 4, r is 5, c is
    // 0.6 and s is 0.8.
    double roe = std::fabs(*a) > std::fabs(*b) ? *a : *b;
    double scale = std::fabs(*a) + std::fabs(*b);
    double r, z;
    if (scale == 0.0) {
        *c = 1.0;
        *s = 0.0;
        r = 0.0;
        z = 0.0;
    } else {
        double as = *a / scale, bs = *b / scale;
        r = scale * std::sqrt(as * as + bs * bs);
        if (roe < 0.0)
            r = -r;
        *c = *a / r;
        *s = *b / r;
        // On return a holds r and b holds z, a single number from which c and s can be rebuilt: it
        // is s when a dominates, otherwise 1 / c, or 1 when c is zero.
        z = *s;
        if (*c != 0.0 && *s >= std::fabs(*c))
            z = 1.0 / *c;
    }
    *a = r;
    *b = z;
}

void Blas1::DScal(int n, double a, double* x, int inc) {
    if (n <= 0)
        return;
    if (inc == 1) {
        int m = n % 5;
        for (int i = 0; i < m; ++i)
            x[i] = a * x[i];
        for (int i = m; i < n; i += 5) {
            x[i] = a * x[i];
            x[i + 1] = a * x[i + 1];
            x[i + 2] = a * x[i + 2];
            x[i + 3] = a * x[i + 3];
            x[i + 4] = a * x[i + 4];
        }
        return;
    }
    std::ptrdiff_t p = StartOf(n, inc);
    for (int i = 0; i < n; ++i, p += inc)
        x[p] = a * x[p];
}

void Blas1::DSwap(int n, double* x, int incx, double* y, int incy) {
    if (n <= 0)
        return;
    if (incx == 1 && incy == 1) {
        int m = n % 3;
        for (int i = 0; i < m; ++i) {
            double t = x[i];
            x[i] = y[i];
            y[i] = t;
        }
        for (int i = m; i < n; i += 3) {
            double t = x[i];
            x[i] = y[i];
            y[i] = t;
            t = x[i + 1];
            x[i + 1] = y[i + 1];
            y[i + 1] = t;
            t = x[i + 2];
            x[i + 2] = y[i + 2];
            y[i + 2] = t;
        }
        return;
    }
    std::ptrdiff_t ix = StartOf(n, incx), iy = StartOf(n, incy);
    for (int i = 0; i < n; ++i, ix += incx, iy += incy) {
        double t = x[ix];
        x[ix] = y[iy];
        y[iy] = t;
    }
}

// The result is a 1-based position in the walk, not an array index, and 0 means an empty vector.
// With inc = 2, a result of 3 refers to x[4]. The strict comparison keeps the first of several
// equal maxima.
int Blas1::IDAMax(int n, const double* x, int inc) {
    if (n <= 0 || inc <= 0)
        return 0;
    if (n == 1)
        return 1;
    int best = 1;
    double dmax = std::fabs(x[0]);
    std::ptrdiff_t p = inc;
    for (int i = 2; i <= n; ++i, p += inc) {
        double t = std::fabs(x[p]);
        if (t > dmax) {
            best = i;
            dmax = t;
        }
    }
    return best;
}

double Blas1::DMach(int job) {
    // volatile keeps every step in double precision, whatever the optimiser does.
    volatile double eps = 1.0;
    while (1.0 + eps / 2.0 > 1.0)
        eps = eps / 2.0;
    volatile double s = 1.0;
    while (s * 0.0625 != 0.0)
        s = s * 0.0625;
    // The margin of 100 / eps keeps tiny far enough above the smallest positive value that its
    // reciprocal, huge, stays finite.
    double tiny = (s / eps) * 100.0;
    double huge = 1.0 / tiny;
    switch (job) {
    case 1:
        return eps;
    case 2:
        return tiny;
    case 3:
        return huge;
    default:
        XErBla("DMACH", 1);
        return 0.0;
    }
}

// The classic XERBLA report, written as it is (no framing) to the display stream, which is
// standard output unless the host points it elsewhere. It returns to its caller instead of ending
// the process.
void Blas1::XErBla(const char* routine, int parameter) {
    std::ostream& out = *AkDisplay_820::GetOutStream();
    out << "\n"
        << "XERBLA - Fatal error!\n"
        << "  On entry to routine " << (routine ? routine : "") << "\n"
        << "  input parameter number " << std::to_string(parameter) << " had an illegal value.\n";
    out.flush();
}

bool Blas1::LSame(char a, char b) {
    if (a == b)
        return true;
    auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; };
    char la = lower(a), lb = lower(b);
    // Only an ASCII letter matches its other case.
    return la == lb && la >= 'a' && la <= 'z';
}

} // namespace ReVero_820
