#ifndef STATBASE_LINPACK_H
#define STATBASE_LINPACK_H

namespace ReVero_820 {

// The double-precision LINPACK routines as static, stateless kernels on raw arrays. Each
// computes what the LINPACK routine of the same name computes, with the same loops, pivot
// choices and scaling rules, through the level-1 kernels of Blas1.
//
// Conventions shared by all of them:
// - A matrix is a pointer to its element (1,1) and a leading dimension lda: (i, j), 1-based,
//   is at (i-1) + (j-1)*lda (column-major). Nothing is allocated or copied.
// - Packed symmetric or triangular storage holds the upper triangle by columns: (i, j),
//   i <= j, at (i-1) + j(j-1)/2; the same memory as a packed AkSymMatrix.
// - Band storage: for the Dgb routines a(i, j) is at row ml+mu+1+i-j of column j (the first
//   ml rows are work space); for the Dpb routines a(i, j), i <= j, at row m+1+i-j.
// - Pivot vectors hold 1-based row or column numbers.
// - A determinant is det[0] * 10^det[1] with 1 <= |det[0]| < 10 or det[0] == 0.
// - LINPACK's info is the int result; rcond is the double result of the ...co routines.
// - No argument is validated: sizes, leading dimensions and job codes are the caller's
//   responsibility. Nothing throws or prints.
class Linpack {
public:
    // ---- general matrices ----
    // LU factorization with partial pivoting. Answers the index of the last zero pivot, 0
    // when none.
    static int Dgefa(double* a, int lda, int n, int* ipvt);
    // Dgefa plus the condition estimate; z receives an approximate null vector.
    static double Dgeco(double* a, int lda, int n, int* ipvt, double* z);
    // job 0 solves A x = b, any other value A' x = b; b is overwritten by x.
    static void Dgesl(double* a, int lda, int n, int* ipvt, double* b, int job);
    // job/10 != 0 determinant, job%10 != 0 inverse (in a).
    static void Dgedi(double* a, int lda, int n, int* ipvt, double* det, double* work, int job);

    // ---- general band matrices ----
    static int Dgbfa(double* abd, int lda, int n, int ml, int mu, int* ipvt);
    static double Dgbco(double* abd, int lda, int n, int ml, int mu, int* ipvt, double* z);
    static void Dgbsl(double* abd, int lda, int n, int ml, int mu, int* ipvt, double* b, int job);
    static void Dgbdi(double* abd, int lda, int n, int ml, int mu, int* ipvt, double* det);

    // ---- tridiagonal matrices ----
    // General tridiagonal solve (c, d, e sub-, main and superdiagonal, destroyed). Answers k
    // at the first zero pivot, n when the last is zero, else 0.
    static int Dgtsl(int n, double* c, double* d, double* e, double* b);
    // Positive definite tridiagonal solve, eliminating from both ends.
    static void Dptsl(int n, double* d, double* e, double* b);

    // ---- positive definite matrices: full, packed and band ----
    // A = R'R in the upper triangle; answers j when the leading minor of order j is not
    // positive definite, else 0.
    static int Dpofa(double* a, int lda, int n);
    // 0.0 when the factorization fails (a then holds the partial factor).
    static double Dpoco(double* a, int lda, int n, double* z);
    static void Dposl(double* a, int lda, int n, double* b);
    // job/10 != 0 determinant of A, job%10 != 0 inverse of A in the upper triangle.
    static void Dpodi(double* a, int lda, int n, double* det, int job);
    static int Dppfa(double* ap, int n);
    static double Dppco(double* ap, int n, double* z);
    static void Dppsl(double* ap, int n, double* b);
    static void Dppdi(double* ap, int n, double* det, int job);
    static int Dpbfa(double* abd, int lda, int n, int m);
    static double Dpbco(double* abd, int lda, int n, int m, double* z);
    static void Dpbsl(double* abd, int lda, int n, int m, double* b);
    static void Dpbdi(double* abd, int lda, int n, int m, double* det);

    // ---- triangular matrices ----
    // job 0 lower, any other value upper.
    static double Dtrco(double* t, int ldt, int n, double* z, int job);
    // Answers the index of the first zero diagonal element (b untouched), else solves: job's
    // last digit 0 lower / non-zero upper, tens digit non-zero the transposed system.
    static int Dtrsl(double* t, int ldt, int n, double* b, int job);
    // job/100 != 0 determinant; (job/10)%10 != 0 inverse, of an upper t when job%10 != 0,
    // else of a lower t. The diagonal is not tested beforehand: a zero diagonal element met
    // while inverting ends the routine with its index (the columns already processed stay
    // inverted). 0 when no inverse is requested or it completed.
    static int Dtrdi(double* t, int ldt, int n, double* det, int job);

    // ---- symmetric indefinite matrices (diagonal pivoting), full and packed ----
    // A = U D U'. Answers k for a zero pivot block (the lowest such k), else 0.
    static int Dsifa(double* a, int lda, int n, int* kpvt);
    static double Dsico(double* a, int lda, int n, int* kpvt, double* z);
    static void Dsisl(double* a, int lda, int n, int* kpvt, double* b);
    // job = abc: a inertia, b determinant, c inverse (upper triangle).
    static void Dsidi(double* a, int lda, int n, int* kpvt, double* det, int* inert, double* work, int job);
    static int Dspfa(double* ap, int n, int* kpvt);
    static double Dspco(double* ap, int n, int* kpvt, double* z);
    static void Dspsl(double* ap, int n, int* kpvt, double* b);
    static void Dspdi(double* ap, int n, int* kpvt, double* det, int* inert, double* work, int job);

    // ---- Cholesky decomposition with pivoting, updating, downdating and exchanges ----
    // Answers the order of the leading submatrix factored (p when complete).
    static int Dchdc(double* a, int lda, int p, double* work, int* jpvt, int job);
    static void Dchud(double* r, int ldr, int p, double* x, double* z, int ldz, int nz, double* y, double* rho,
                      double* c, double* s);
    // -1 when the downdate is impossible, 1 when some rho[j] could not be downdated, else 0.
    static int Dchdd(double* r, int ldr, int p, double* x, double* z, int ldz, int nz, double* y, double* rho,
                     double* c, double* s);
    // job 1 a right circular shift of columns k..l, any other value a left shift.
    static void Dchex(double* r, int ldr, int p, int k, int l, double* z, int ldz, int nz, double* c, double* s,
                      int job);

    // ---- QR decomposition and singular value decomposition ----
    static void Dqrdc(double* x, int ldx, int n, int p, double* qraux, int* jpvt, double* work, int job);
    // job = abcde: a Q y, any of bcde Q'y, c coefficients b, d residuals, e fitted values.
    static int Dqrsl(double* x, int ldx, int n, int k, double* qraux, double* y, double* qy, double* qty, double* b,
                     double* rsd, double* xb, int job);
    // job = ab: a 0 no left vectors, 1 all n, >= 2 the first min(n, p); b != 0 right vectors.
    // Answers the number of singular values not found within the iteration limit.
    static int Dsvdc(double* x, int ldx, int n, int p, double* s, double* e, double* u, int ldu, double* v, int ldv,
                     double* work, int job);
};

} // namespace ReVero_820

#endif
