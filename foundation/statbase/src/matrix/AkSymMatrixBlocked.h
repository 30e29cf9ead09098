#ifndef STATBASE_SRC_AKSYMMATRIXBLOCKED_H
#define STATBASE_SRC_AKSYMMATRIXBLOCKED_H

// Blocked forms of the packed symmetric matrix's Cholesky factorization, the inverse of the
// factor and the product L'L, for large orders. Each unpacks the packed lower triangle (row i
// at i(i+1)/2) into a full column-major scratch once per call, works on it panel by panel with
// the register tiles of the rank-k updates, and packs the result back. They compute what the
// row-by-row forms compute, in another order of the additions.

#include "statbase/matrix/AkBitSet.h"

namespace ReVero_820 {
namespace symblocked {

// The order from which the blocked forms are used: below it the row-by-row forms run from
// the packed storage without the unpacking and are as fast.
constexpr int kMinOrder = 160;

// Factors the packed p of order n in place: pivot i is accepted when thresh[i] < h (h the
// pivot after the updates from the earlier columns), else its diagonal and the column below
// it become zero. kept, when given, gets bit i of each accepted pivot (it is cleared by the
// caller). Answers the number of refused pivots.
int Factor(double* p, int n, const double* thresh, AkBitSet* kept);

// Replaces the packed lower-triangular factor p of order n by its inverse; a zero diagonal
// element's row and column become zero, and the rest is the inverse of the factor without them.
void InvertFactor(double* p, int n);

// Replaces the packed lower triangle p of order n, a lower-triangular matrix L, by L'L.
void LTransL(double* p, int n);

// Factor, InvertFactor and LTransL in turn on one unpacked copy: p becomes the inverse of the
// non-redundant part (redundant rows and columns zero). minPivot, when given, gets the
// smallest diagonal element of the factor. Answers the number of refused pivots.
int CholInverse(double* p, int n, const double* thresh, AkBitSet* kept, double* minPivot);

} // namespace symblocked
} // namespace ReVero_820

#endif
