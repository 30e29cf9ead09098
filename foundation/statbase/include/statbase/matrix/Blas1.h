#ifndef STATBASE_BLAS1_H
#define STATBASE_BLAS1_H

namespace ReVero_820 {

// Level-1 BLAS kernels on raw arrays of doubles, computing what the double-precision
// reference routines of the same names compute, with the same loop structure (unrolled
// loops at unit increments). A vector is a pointer to its first element, a count n and an
// increment; for the two-vector routines a negative increment walks the same elements from
// the far end. Nothing is checked: callers guarantee the pointers and lengths.
class Blas1 {
public:
    // Sum of |x|. n <= 0 or inc <= 0 gives 0.
    static double DASum(int n, const double* x, int inc);
    // y := a*x + y; nothing when n <= 0 or a == 0.
    static void Daxpy(int n, double a, const double* x, int incx, double* y, int incy);
    // y := x.
    static void DCopy(int n, const double* x, int incx, double* y, int incy);
    // Sum of x*y; at unit increments the products are summed in groups of five.
    static double DDot(int n, const double* x, int incx, const double* y, int incy);
    // Euclidean norm by a scaled sum of squares (no overflow). n <= 0 or inc <= 0 gives 0.
    static double DNrm2(int n, const double* x, int inc);
    // Plane rotation: x' = c*x + s*y, y' = c*y - s*x.
    static void DRot(int n, double* x, int incx, double* y, int incy, double c, double s);
    // Givens rotation: on return *a = r and *b = z.
    static void DRotG(double* a, double* b, double* c, double* s);
    // x := a*x (always multiplies, also for a == 0).
    static void DScal(int n, double a, double* x, int inc);
    // Exchanges x and y.
    static void DSwap(int n, double* x, int incx, double* y, int incy);
    // 1-based index of the first element of largest magnitude; 0 when n <= 0 or inc <= 0.
    static int IDAMax(int n, const double* x, int inc);

    // Machine constants computed at run time: 1 epsilon, 2 tiny, 3 huge. Another job code
    // is reported through XErBla and answers 0.
    static double DMach(int job);
    // Reports an illegal parameter on standard output and returns.
    static void XErBla(const char* routine, int parameter);
    // Equal characters, ASCII letters compared without case.
    static bool LSame(char a, char b);

    static double D_Abs(double x) { return x >= 0.0 ? x : -x; }
    static double D_Max(double a, double b) { return a > b ? a : b; }
    // -1 for x < 0, else +1 (also for zeros and NaN).
    static double D_Sign(double x) { return x < 0.0 ? -1.0 : 1.0; }
    static int I_Max(int a, int b) { return a > b ? a : b; }
    static int I_Min(int a, int b) { return a < b ? a : b; }
};

} // namespace ReVero_820

#endif
