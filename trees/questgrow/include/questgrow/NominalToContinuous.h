#ifndef QUESTGROW_NOMINALTOCONTINUOUS_H
#define QUESTGROW_NOMINALTOCONTINUOUS_H

#include <vector>

#include "treecache/ContingencyTable.h"

namespace quest_800 {

// Adds to coordinates[k] the coordinate of the table's k-th category (in increasing category
// order) on the largest discriminant coordinate of the dummy-coded predictor with respect to
// the table's classes. coordinates must hold at least as many entries as the table has
// categories; it is grown when shorter.
void NominalToContinuous(const statcom_800::ContingencyTable& table, std::vector<double>& coordinates);

// Singular value decomposition of the 1-based m x n matrix a (rows and columns 1 .. m, 1 .. n;
// index 0 is not used): a becomes U, w[1..n] the singular values (unsorted, non-negative) and
// v[1..n][1..n] the matrix V, so that the input equals U diag(w) V'.
void svdcmp(double** a, int m, int n, double* w, double** v);

// sqrt(a^2 + b^2) without destructive overflow or underflow.
double pythag(double a, double b);
// |a| with the sign of b (b >= 0, -0.0 included, gives |a|).
double SIGN(double a, double b);
double FMAX(double a, double b);
int IMIN(int a, int b);
double SQR(double x);
// Reports a numerical failure on the standard error stream; the caller carries on.
void nrerror(const char* text);

} // namespace quest_800

#endif
