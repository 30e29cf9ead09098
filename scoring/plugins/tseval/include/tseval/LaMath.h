#ifndef TSEVAL_LAMATH_H
#define TSEVAL_LAMATH_H

#include <string>
#include <valarray>

namespace AkVelmoraScore_820 {

// Thrown by element access when bounds checking is on and an index is out of range.
class IndexException {};

// A dense vector of doubles.
class DMathVec {
public:
    DMathVec() = default;
    DMathVec(unsigned long n, double v) : fSize(n), fValues(v, n) {}
    DMathVec(const DMathVec&) = default;
    DMathVec& operator=(const DMathVec& other);

    void Resize(unsigned long n);
    double& operator()(unsigned long i);
    const double& operator()(unsigned long i) const;
    unsigned long Size() const { return fSize; }
    std::valarray<double>& Values() { return fValues; }
    // Writes the vector to the diagnostic display stream.
    void Display(const std::string& name) const;

private:
    unsigned long fSize = 0;
    bool fBoundsChecking = false;
    std::valarray<double> fValues;
};

// A symmetric matrix, the lower triangle packed by rows: (i, j), j <= i, at i(i+1)/2 + j.
class DSymMat {
public:
    // Pivot tolerance of Solve's Cholesky factorisation, relative to the pivot's diagonal element.
    static constexpr double kSolveTolerance = 1e-8;

    DSymMat() = default;
    DSymMat(unsigned long n, double v) : fRows(n), fPacked(v, n * (n + 1) / 2) {}
    DSymMat(unsigned long n, unsigned long m, double v) : DSymMat(n, v) { (void)m; }
    DSymMat(const DSymMat&) = default;
    DSymMat& operator=(const DSymMat& other);

    void Resize(unsigned long n, unsigned long m);
    // The largest order whose triangle fits in the packed values, filled from their start.
    void Reset(const std::valarray<double>& packed);
    double& operator()(unsigned long i, unsigned long j);
    const double& operator()(unsigned long i, unsigned long j) const;
    unsigned long Rows() const { return fRows; }
    std::valarray<double>& AsArray() { return fPacked; }
    // Solves this x = b in place by Cholesky; answers 0, else the number of refused pivots
    // (b untouched) or the row of a zero diagonal element of the factor.
    unsigned long Solve(std::valarray<double>& b) const;
    unsigned long Solve(DMathVec& b) const;
    // Writes the full square to the diagnostic display stream.
    void Display(const std::string& name) const;

private:
    unsigned long fRows = 0;
    bool fBoundsChecking = false;
    std::valarray<double> fPacked;
};

// Kernels on packed lower triangles.
class LaMath {
public:
    static double DDot(const double* x, const double* y, long n);
    // Sum of x[i] * y[j_i], j_0 = 0, j_{i+1} = j_i + incr + i: a walk down a packed column.
    static double DDotIIncr(const double* x, const double* y, long n, long incr);
    // A = L L' in place. A pivot s <= tol * a(i, i) is refused: counted, L(i, i) = 0 and the
    // column below it 0. Answers the number of refused pivots.
    static unsigned long DChol(double* a, double tol, unsigned long n);
    // L y = b and L' x = b in place; answer the row of a zero diagonal element, else 0.
    static unsigned long DLtrSolve(const double* l, double* b, unsigned long n);
    static unsigned long DUtrSolve(const double* l, double* b, unsigned long n);
};

} // namespace AkVelmoraScore_820

#endif
