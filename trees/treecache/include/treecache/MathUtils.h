#ifndef TREECACHE_MATHUTILS_H
#define TREECACHE_MATHUTILS_H

#include <cstddef>
#include <vector>

// Tolerant comparisons, the rounding rule of the growers and small matrices.
namespace statcom_800 {

// 1 when a is greater, -1 when smaller, 0 when they count as equal: two positive infinities,
// an exact difference of 0, or, when neither is exactly 0, a finite difference within
// 2.220446049250313e-14 of the larger magnitude. A NaN operand compares as 0.
int CompareDoubles(double a, double b);
bool IsGreaterThan(double a, double b);
bool IsLessThan(double a, double b);
// Exactly equal, or neither exactly 0 and within 2.220446049250313e-14 of the larger
// magnitude. Unlike CompareDoubles, two positive infinities and NaN are never equal.
bool IsEqualTo(double a, double b);

class MathUtils {
public:
    // The absolute tolerance below which a weighted count or a deviation counts as zero.
    static double TOLERANCE;
    // floor(x + 0.5)
    static double Round(double x);
};

// C = A * B for n x n matrices given as arrays of row pointers; C must not share rows with A
// or B. Nothing happens for n <= 0.
void SquareMatrixMult(double** A, double** B, double** C, int n);
// Transposes A in place.
void SquareMatrixTrans(double** A, int n);

// A packed symmetric n x n matrix: (i, j) and (j, i) are one cell. Indices are not checked.
class SymMatrix {
public:
    explicit SymMatrix(unsigned long n = 0) : fCells(n * (n + 1) / 2, 0.0), fN(n) {}
    double GetAt(unsigned long i, unsigned long j) const { return fCells[Index(i, j)]; }
    void SetAt(unsigned long i, unsigned long j, double x) { fCells[Index(i, j)] = x; }
    void AddAt(unsigned long i, unsigned long j, double x) { fCells[Index(i, j)] += x; }
    unsigned long GetSize() const { return fN; }
    std::size_t GetNumCells() const { return fCells.size(); }

private:
    static std::size_t Index(unsigned long i, unsigned long j) {
        return i >= j ? j + i * (i + 1) / 2 : i + j * (j + 1) / 2;
    }
    std::vector<double> fCells;
    unsigned long fN;
};

} // namespace statcom_800

// As IsEqualTo with the tolerance k * 2.220446049250313e-16 of the larger magnitude.
bool IsZeroDiff(double a, double b, double k);

#endif
