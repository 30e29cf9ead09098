#ifndef STATBASE_AKEIGENVALUES_H
#define STATBASE_AKEIGENVALUES_H

#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <utility>
#include <vector>

namespace ReVero_820 {

// Eigenvalues and, on request, eigenvectors of a symmetric matrix H held as a packed
// AkSymMatrix: Householder reduction of the packed lower triangle to tridiagonal form, the
// implicit QL iteration with Wilkinson shift, and back-transformation of the vectors.
//
// With a positive semi-definite metric E (SetEMatrix, after SetHMatrix) the generalized
// problem H x = lambda E x is reduced to the standard one for V H V', V the generalized
// inverse of E's lower Cholesky factor; the eigenvalues are the generalized ones and the
// vectors are those of the reduced matrix (x = V' y).
//
// An object is set up with one H, computes once and holds its results; GetSorted computes
// only when nothing is held. Nothing throws or prints (except Display).
class AkEigenValues {
public:
    AkEigenValues();
    // A tolerance or iteration limit that is not positive is replaced by its default
    // (1e-12, 30).
    AkEigenValues(double tol, int maxIter);
    AkEigenValues(const AkSymMatrix& h, double tol, int maxIter);
    AkEigenValues(const AkSymMatrix& h, const AkSymMatrix& e, double tol, int maxIter);

    void SetHMatrix(const AkSymMatrix& h);
    // False (and no E) for an order other than H's, a failed factorization, a rank of 0 or a
    // failed reduction.
    bool SetEMatrix(const AkSymMatrix& e);
    // Accept only a positive value.
    bool SetTolerance(double tol);
    bool SetMaxIter(int maxIter);
    double GetTolerance() const { return fdTolerance; }
    int GetMaxIter() const { return fiMaxIter; }
    bool IsValidEMatrix() const { return fbValidE; }

    // Eigenvalues in the order the iteration leaves them. n on success; on a stalled
    // iteration the number l obtained before it (values[0 .. l) and zeros after; values
    // untouched when l is 0); -2 for an empty H.
    int Compute(std::vector<double>& values);
    // The same with the eigenvectors as the rows of vectors (copied when the result is
    // positive).
    int Compute(std::vector<double>& values, AkRectMatrix& vectors);
    // The eigenvalues obtained, sorted (the first count entries; zeros that stand for values
    // not obtained stay at the end).
    int GetSorted(std::vector<double>& values, bool descending);
    // Sorted eigenvalues with their eigenvectors as the rows of vectors in the same order.
    int GetSorted(std::vector<double>& values, AkRectMatrix& vectors, bool descending);

    // Whether every eigenvalue is at least tol (1e-6 when tol <= 0), in isPD; the result is
    // whether all eigenvalues were obtained (isPD is not written otherwise).
    bool IsPDHMatrix(double tol, bool& isPD);
    // out = H when every eigenvalue is at least tol (1e-6 when tol <= 0), else
    // sum of max(lambda_i, tol) v_i v_i' with changed set. Refused when an E is set (the
    // eigen decomposition is then that of the reduced matrix, not of H).
    bool GetPDHMatrix(double tol, AkSymMatrix& out, bool& changed);
    bool GetPDHMatrix(double tol, AkSymMatrix& out);

    // The steps.
    void TriDiag();
    void Tred3();
    int EigenValuesTQLI();
    void BackTransVectors();

    void Display() const;

private:
    int fiNRows;
    double fdTolerance;
    int fiMaxIter;
    bool fbComputeVectors;
    AkSymMatrix fmH;
    AkSymMatrix fmE;
    std::vector<double> fvEDiag;
    AkSymMatrix fmCholE;
    AkSymMatrix fmGenInvCholE;
    AkSymMatrix fmVHV;
    AkSymMatrix fmOrthInfo;
    AkSymMatrix fmVVTrans;
    int fiRankE;
    bool fbValidE;
    std::vector<double> fvDiag3;
    std::vector<double> fvSubdiag3;
    std::vector<double> fvEigenVal;
    int fiNComputed;
    AkRectMatrix fmEigenVectors;
    std::vector<std::pair<double, int>> fvEigPairs;
};

// Strict orderings for the sorts: descending (a > b) and ascending (a < b), on values and on
// the value of (value, index) pairs.
bool CompareD(double a, double b);
bool CompareA(double a, double b);
bool PCompareD(const std::pair<double, int>& a, const std::pair<double, int>& b);
bool PCompareA(const std::pair<double, int>& a, const std::pair<double, int>& b);

} // namespace ReVero_820

#endif
