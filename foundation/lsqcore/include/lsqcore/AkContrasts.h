#ifndef LSQCORE_AKCONTRASTS_H
#define LSQCORE_AKCONTRASTS_H

#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/core/AkStatus.h"

#include <vector>

namespace ReVero_820 {

// Coefficient matrices of contrasts among the n levels of one factor: one row per comparison,
// one column per level, levels in the caller's order. Every operation resizes and fills the
// caller's matrix and answers OK, or answers error 320 and leaves the matrix as it was when n
// is below 2 (and for the further conditions each operation names).
class AkContrasts {
public:
    // (n-1) x n: each level but the reference (0 .. n-1; else 320) against the reference.
    static AkCommon_820::AkStatus ComputeSimpleContrast(int n, int reference, AkRectMatrix& m);
    // n x n: each level against the mean of all levels.
    static AkCommon_820::AkStatus ComputeDeviationContrast(int n, AkRectMatrix& m);
    // (n-1) x n: each level against the mean of the later levels.
    static AkCommon_820::AkStatus ComputeHelmertContrast(int n, AkRectMatrix& m);
    // (n-1) x n: each level against the mean of the earlier levels.
    static AkCommon_820::AkStatus ComputeDifferenceContrast(int n, AkRectMatrix& m);
    // (n-1) x n: each level against the next one.
    static AkCommon_820::AkStatus ComputeRepeatedContrast(int n, AkRectMatrix& m);
    // (n-1) x n: the orthonormal polynomials of degrees 1 .. n-1 over the first n metric values
    // (320 when fewer are given, or when the first n are not spread: largest not above smallest).
    static AkCommon_820::AkStatus ComputePolynomialContrast(int n, const std::vector<double>& metric,
                                                            AkRectMatrix& m);
    // n(n-1) x n: every ordered pair; row i(n-1) + j compares level i with the j-th other level.
    static AkCommon_820::AkStatus ComputePairwiseContrast(int n, AkRectMatrix& m);
};

} // namespace ReVero_820

#endif
