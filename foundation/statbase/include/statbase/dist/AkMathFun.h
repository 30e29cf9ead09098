#ifndef STATBASE_AKMATHFUN_H
#define STATBASE_AKMATHFUN_H

#include <vector>

namespace ReVero_820 {

// Stateless numeric helpers on standard vectors: level-1 operations on strided views
// (element k of a view is v[off + k*inc]), increasing-increment walks down the columns of
// packed lower triangles (positions p0 = off, p(k+1) = p(k) + inc + k), products of packed
// symmetric matrices with vectors, binary search, digamma and trigamma, and small
// comparisons used by convergence and rank tests. Unless a routine says otherwise, callers
// guarantee that the positions it touches lie inside the vectors.
class AkMathFun {
public:
    // Sum of |x| over the view; positions outside the vector are skipped. Note the order:
    // increment before offset.
    static double DASum(int n, const std::vector<double>& x, int inc, int off);
    // y := a*x + y along two views; nothing when n <= 0 or a == 0.
    static void Daxpy(int n, double a, const std::vector<double>& x, int xoff, int incx,
                      std::vector<double>& y, int yoff, int incy);
    // Sum of x*y along two views, summed in order.
    static double DDot(int n, const std::vector<double>& x, int xoff, int incx,
                       const std::vector<double>& y, int yoff, int incy);
    // Euclidean norm of the view by a scaled sum of squares.
    static double DNrm2(int n, const std::vector<double>& x, int off, int inc);
    // x := a*x along the view; a == 0 stores 0, a == 1 leaves x untouched.
    static void DScal(int n, double a, std::vector<double>& x, int off, int inc);
    // Stores a along the view.
    static void DLoad(int n, double a, std::vector<double>& x, int off, int inc);
    // Plain sum of x[0], x[inc], ..., x[(n-1)*inc].
    static double DSum(int n, const std::vector<double>& x, int inc);

    static void IIAxpy(int n, double a, const std::vector<double>& x, int xoff, int incx,
                       std::vector<double>& y, int yoff, int incy);
    static double IIDot(int n, const std::vector<double>& x, int xoff, int incx,
                        const std::vector<double>& y, int yoff, int incy);
    static void IIInit(int n, double a, std::vector<double>& x, int off, int inc);
    static void IIScal(int n, double a, std::vector<double>& x, int off, int inc);

    // Sets x[off .. off+n) to 0.
    static void LRZero(std::vector<double>& x, int off, int n);
    // Replaces the packed lower-triangular L of order n in x by the packed L'L.
    static void LTGltl(int n, std::vector<double>& x);
    // Row r of the packed symmetric s of order n times the strided v; missing for a bad n or r.
    static double RVD(const std::vector<double>& s, int n, int r, const std::vector<double>& v, int inc);
    // v' S v for the packed symmetric s of order n; missing for bad sizes.
    static double VSV(const std::vector<double>& s, int n, const std::vector<double>& v);

    // Position of key in the ascending range v[lo..hi], or its insertion point; -1 when the
    // key lies outside the range, -2 for a bad range. With `after` an equal key answers the
    // position after it.
    static int BinSearch(const std::vector<double>& v, int lo, int hi, double key, bool after);
    static int BinSearch(const std::vector<int>& v, int lo, int hi, int key, bool after);

    // psi(x) and psi'(x); the missing value for x <= 1e-16 or NaN.
    static double Digamma(double x);
    static double Trigamma(double x);

    // Largest and second largest values (missing when absent).
    static void FindTwoLargest(const std::vector<double>& v, double& first, double& second);
    static void FindTwoLargestNonMiss(const std::vector<double>& v, double& first, double& second);

    static bool IsValidDouble(double x);
    // True when b > 0 and |a| < b * 2^-52.
    static bool QLReps(double a, double b);
    static double ReplaceIfSmall(double x, double t);
    static double VMaxRelDiff(const std::vector<double>& a, const std::vector<double>& b, double eps);
    static double VNrm1Diff(const std::vector<double>& a, const std::vector<double>& b);
};

} // namespace ReVero_820

#endif
