/*
 * Provides vectors, symmetric matrices kept as a packed lower triangle, and the routines that
 * solve a symmetric linear system with them. DSymMat::Solve factors a copy of the matrix with
 * LaMath::DChol into a lower triangle L, then runs a forward pass (DLtrSolve) and a backward pass
 * (DUtrSolve) that overwrite the right-hand side with the solution. These steps share one index
 * rule, element (i, j) with i >= j at i(i+1)/2 + j, so a change of layout has to reach them
 * together.
 */
#include "tseval/LaMath.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/Blas1.h"

#include <cmath>
#include <ostream>
#include <vector>

using ReVero_820::AkSymMatrix;
using ReVero_820::Blas1;

namespace AkVelmoraScore_820 {

namespace {

// Swaps the indices when j > i, so both halves of the matrix map to one stored element: Packed(2,
// 1) and Packed(1, 2) both give 2*3/2 + 1 = 4.
unsigned long Packed(unsigned long i, unsigned long j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }

std::ostream& Out() { return *AkDisplay_820::GetOutStream(); }

void BoundsLine(bool checking) {
    Out() << "Bounds checking is " << (checking ? "en" : "dis") << "abled" << std::endl;
}

} // namespace

DMathVec& DMathVec::operator=(const DMathVec& other) {
    if (this == &other)
        return *this;
    fSize = other.fSize;
    fBoundsChecking = other.fBoundsChecking;
    fValues.resize(other.fValues.size());
    fValues = other.fValues;
    return *this;
}

// valarray::resize does not keep old contents: after this call every element is 0, even if the
// vector only grew.
void DMathVec::Resize(unsigned long n) {
    fSize = n;
    fValues.resize(n, 0.0);
}

// With checking off, the index goes straight to valarray's operator[], which does no range check,
// so the caller must keep i below fSize.
double& DMathVec::operator()(unsigned long i) {
    if (fBoundsChecking && i >= fSize)
        throw IndexException();
    return fValues[i];
}

const double& DMathVec::operator()(unsigned long i) const {
    if (fBoundsChecking && i >= fSize)
        throw IndexException();
    return fValues[i];
}

void DMathVec::Display(const std::string& name) const {
    Out() << std::endl;
    Out() << "DMathVec " << name << std::endl;
    Out() << "Number of elements = " << fSize << std::endl;
    BoundsLine(fBoundsChecking);
    for (unsigned long i = 0; i < fSize; ++i)
        Out() << ' ' << fValues[i];
    Out() << std::endl;
}

DSymMat& DSymMat::operator=(const DSymMat& other) {
    if (this == &other)
        return *this;
    fRows = other.fRows;
    fBoundsChecking = other.fBoundsChecking;
    fPacked.resize(other.fPacked.size());
    fPacked = other.fPacked;
    return *this;
}

// The second dimension is ignored because a symmetric matrix is square. Order 3 takes 3*4/2 = 6
// packed elements, and all of them are 0 afterwards.
void DSymMat::Resize(unsigned long n, unsigned long m) {
    (void)m;
    fRows = n;
    fPacked.resize(n * (n + 1) / 2, 0.0);
}

// Derives the order from the number of packed values by solving n(n+1)/2 = k for n. With k = 6 the
// root is sqrt(49) = 7 and n = (7-1)/2 = 3. A size that is no triangular number gives the largest
// order that fits, so 7 values also give 3 and the last one is not copied.
void DSymMat::Reset(const std::valarray<double>& packed) {
    const double k = static_cast<double>(packed.size());
    unsigned long n = static_cast<unsigned long>((std::sqrt(8.0 * k + 1.0) - 1.0) / 2.0);
    // The root of a square is exact in floating point, so no fit is lost at the boundary.
    while ((n + 1) * (n + 2) / 2 <= packed.size())
        ++n;
    while (n > 0 && n * (n + 1) / 2 > packed.size())
        --n;
    Resize(n, n);
    for (unsigned long i = 0; i < fPacked.size(); ++i)
        fPacked[i] = packed[i];
}

double& DSymMat::operator()(unsigned long i, unsigned long j) {
    if (fBoundsChecking && (i >= fRows || j >= fRows))
        throw IndexException();
    return fPacked[Packed(i, j)];
}

const double& DSymMat::operator()(unsigned long i, unsigned long j) const {
    if (fBoundsChecking && (i >= fRows || j >= fRows))
        throw IndexException();
    return fPacked[Packed(i, j)];
}

unsigned long DSymMat::Solve(std::valarray<double>& b) const {
    if (fRows == 0)
        return 0;
    // DChol overwrites its input, so it works on a copy; that keeps this method const and the
    // matrix usable for further right-hand sides.
    std::valarray<double> factor(fPacked);
    const unsigned long refused = LaMath::DChol(&factor[0], kSolveTolerance, fRows);
    if (refused != 0)
        return refused;
    const unsigned long lower = LaMath::DLtrSolve(&factor[0], &b[0], fRows);
    if (lower != 0)
        return lower;
    return LaMath::DUtrSolve(&factor[0], &b[0], fRows);
}

unsigned long DSymMat::Solve(DMathVec& b) const { return Solve(b.Values()); }

void DSymMat::Display(const std::string& name) const {
    Out() << std::endl;
    Out() << "DSymMat " << name << std::endl;
    Out() << "Number of rows = " << fRows << std::endl;
    BoundsLine(fBoundsChecking);
    for (unsigned long i = 0; i < fRows; ++i) {
        Out() << "row " << i << ":";
        for (unsigned long j = 0; j < fRows; ++j)
            Out() << ' ' << fPacked[Packed(i, j)];
        Out() << std::endl;
    }
}

// A length of 0 yields 0.0 without calling Blas1; DLtrSolve relies on this for row 0, which has
// nothing to its left.
double LaMath::DDot(const double* x, const double* y, long n) {
    return n <= 0 ? 0.0 : Blas1::DDot(static_cast<int>(n), x, 1, y, 1);
}

// Takes the dot product of x with elements of y whose spacing grows by one each time. With incr =
// 2 it reads y[0], y[2], y[5], which is how one column runs down a packed lower triangle.
double LaMath::DDotIIncr(const double* x, const double* y, long n, long incr) {
    double sum = 0.0;
    long j = 0;
    for (long i = 0; i < n; ++i) {
        sum += x[i] * y[j];
        j += incr + i;
    }
    return sum;
}

unsigned long LaMath::DChol(double* a, double tol, unsigned long n) {
    // statbase's packed factorisation applies the same pivot rule (refused when the reduced
    // pivot is at most tol times the original diagonal element, its column then zero).
    const int order = static_cast<int>(n);
    AkSymMatrix m(order, false);
    std::vector<double>& packed = m.AsVector();
    const std::size_t size = AkSymMatrix::PackedSize(order);
    std::vector<double> diagonal(n);
    for (std::size_t k = 0; k < size; ++k)
        packed[k] = a[k];
    // LTChol receives the original diagonal separately, since its pivot test compares against
    // values that factoring replaces.
    for (unsigned long i = 0; i < n; ++i)
        diagonal[i] = a[i * (i + 1) / 2 + i];
    const int refused = m.LTChol(diagonal, tol, false);
    for (std::size_t k = 0; k < size; ++k)
        a[k] = packed[k];
    return static_cast<unsigned long>(refused);
}

// Solves L*y = b from the top row down. When row i is reached, b[0..i-1] already hold solved
// values, so one dot product with the packed row removes their share.
unsigned long LaMath::DLtrSolve(const double* l, double* b, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i) {
        const double* row = l + i * (i + 1) / 2;
        if (row[i] == 0.0)
            return i;
        b[i] = (b[i] - DDot(row, b, static_cast<long>(i))) / row[i];
    }
    return 0;
}

// Solves with the transpose of L from the last row up, reading column i of L in place of a row of
// the transpose. For n = 3 and i = 0 the column starts at packed index 1 and the next step is 2,
// giving indices 1 and 3, the elements (1, 0) and (2, 0).
unsigned long LaMath::DUtrSolve(const double* l, double* b, unsigned long n) {
    for (unsigned long i = n; i-- > 0;) {
        const double lii = l[i * (i + 1) / 2 + i];
        if (lii == 0.0)
            return i;
        // Column i below the diagonal: (k, i) for k > i, packed at k(k+1)/2 + i.
        double sum = 0.0;
        if (i + 1 < n)
            sum = DDotIIncr(b + i + 1, l + (i + 1) * (i + 2) / 2 + i, static_cast<long>(n - i - 1),
                            static_cast<long>(i + 2));
        b[i] = (b[i] - sum) / lii;
    }
    return 0;
}

} // namespace AkVelmoraScore_820
