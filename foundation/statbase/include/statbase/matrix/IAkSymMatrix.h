#ifndef STATBASE_IAKSYMMATRIX_H
#define STATBASE_IAKSYMMATRIX_H

#include <vector>

namespace ReVero_820 {

class AkBitSet;
class AkSymMatrix;
class IAkRectMatrix;

/// The interface of the symmetric matrix kinds: packed (GetType 0, AkSymMatrix), diagonal
/// (1, AkDiagMatrix) and block-diagonal (2, AkSymBlockDiagMatrix). Operations that take
/// another IAkSymMatrix dispatch on its kind. Refusals are by result only: false, -1, 0 or
/// the system-missing value; nothing is thrown or printed, and a refused call changes nothing.
/// The order of the declarations below is the order of the virtual table and must not change.
///
/// Notation: S is this matrix of order n; "plain" means kind 0. L is the lower triangle of a
/// matrix, diagonal included, read as a lower-triangular matrix (after LTChol: the Cholesky
/// factor). A packed vector P holds another symmetric matrix's lower triangle by rows,
/// element (i, j), i >= j, at i(i+1)/2 + j. Output vectors and matrices are resized by the
/// operation unless a comment says "grown". The operand and target kinds listed are those the
/// packed kind accepts; the diagonal and block-diagonal kinds accept the operands they can
/// compute with (mostly their own kind) and refuse the others in the same way.
class IAkSymMatrix {
public:
    virtual ~IAkSymMatrix();

    /// The kind code: 0 packed, 1 diagonal, 2 block-diagonal.
    virtual int GetType() const = 0;
    /// The order n; -1 for a matrix whose storage could not be allocated.
    virtual int GetNRows() const = 0;
    /// False when the storage could not be allocated (GetNRows() == -1).
    virtual bool IsValidMatrix() const = 0;
    /// Element (i, j) of either triangle. Indices are not checked.
    virtual double GetElem(int i, int j) const = 0;
    /// d becomes the n diagonal elements.
    virtual void GetDiagonal(std::vector<double>& d) const = 0;
    /// row becomes the full row i (n values); false when i is outside [0, n).
    virtual bool GetRow(int i, std::vector<double>& row) const = 0;
    /// Adds a to every diagonal element.
    virtual void AddToDiagonal(double a) = 0;
    /// Negates every element.
    virtual void ChangeSign() = 0;
    /// inv becomes the generalized inverse of S through a pivot-tolerant Cholesky factor of a
    /// copy (pivot i accepted when above ref[i] * tol; refused pivots give zero rows and
    /// columns). Answers the rank; -1 (inv untouched) when inv is not of this matrix's kind
    /// (the diagonal kind writes any kind, ignores ref and accepts values above tol).
    virtual int CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv) const = 0;
    /// The same; bit i of kept is set for every accepted pivot.
    virtual int CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                            AkBitSet& kept) const = 0;
    /// The same; minPivot becomes the smallest diagonal element of the factor (missing when
    /// the call is refused). The diagonal kind answers -1 for n == 0 or a negative value.
    virtual int CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                            double& minPivot) const = 0;
    /// Sets every element to 0; the size is kept.
    virtual void Clear() = 0;
    /// S += a X for X of any kind with n rows; false (no change) otherwise.
    virtual bool ComputeAXpY(double a, const IAkSymMatrix& x) = 0;
    /// The determinant of S as det[0] * 10^det[1], 1 <= |det[0]| < 10 (or both 0 for a
    /// singular matrix, a pivot at or below tol times the floored diagonal); false when n == 0
    /// or tol < 0. S is not changed.
    virtual bool ComputeDeterminant(double tol, double* det) const = 0;
    /// Dot product of full rows i and j, (S S)(i, j); 0 when i or j is outside [0, n).
    virtual double ComputeDotProduct2Rows(int i, int j) const = 0;
    /// out = S G S with G given as a packed vector; false unless g holds n(n+1)/2 values.
    virtual bool ComputeGMG(const std::vector<double>& g, AkSymMatrix& out) const = 0;
    /// out = S (G S N + N S G) S, the product that the second derivative of an inverse
    /// matrix needs: work first receives the symmetric middle factor G S N + N S G (packed;
    /// grown to n(n+1)/2 values when shorter), then out = S work S. G, N and out must be of
    /// this matrix's kind with n rows (for the block-diagonal kind: G, N of the same block
    /// structure), else false. A diagonal S gives out_ii = 2 s_i^3 g_i n_i.
    virtual bool ComputeGMGNG(const IAkSymMatrix& g, const IAkSymMatrix& n, IAkSymMatrix& out,
                              std::vector<double>& work) const = 0;
    /// out = G S N + N S G for G and N both plain or both diagonal with n rows and a plain out;
    /// false for any other pair (the block-diagonal kind always answers false).
    virtual bool ComputeMGN(const IAkSymMatrix& g, const IAkSymMatrix& n, IAkSymMatrix& out) const = 0;
    /// out = S T S for T plain, diagonal or block-diagonal of n rows; false unless out is plain.
    virtual bool ComputeGSG(const IAkSymMatrix& s, IAkSymMatrix& out) const = 0;
    /// out = L S L' (m x m) with L the lower triangle of l (plain or block-diagonal, m <= n rows;
    /// not diagonal); false otherwise or when out is not plain.
    virtual bool ComputeLSLTrans(const IAkSymMatrix& l, IAkSymMatrix& out) const = 0;
    /// out = L~' S L~ with L~ the block-diagonal matrix of `copies` copies of the lower triangle
    /// of l; false unless copies > 0, copies * (rows of l) == n and out is plain.
    virtual bool ComputeLTransSL(const IAkSymMatrix& l, IAkSymMatrix& out, int copies) const = 0;
    /// out = L' v with L the lower triangle held; false unless v has n values.
    virtual bool ComputeLTransV(const std::vector<double>& v, std::vector<double>& out) const = 0;
    /// out = L' v for a sparse v (ascending indices, values); indices >= n are skipped; false
    /// for lists of unequal length.
    virtual bool ComputeLTransV(const std::vector<int>& idx, const std::vector<double>& val,
                                std::vector<double>& out) const = 0;
    /// out = L v with L the lower triangle held; false unless v has n values.
    virtual bool ComputeLV(const std::vector<double>& v, std::vector<double>& out) const = 0;
    /// out = L v for a sparse v (ascending indices, values); false for lists of unequal length.
    virtual bool ComputeLV(const std::vector<int>& idx, const std::vector<double>& val,
                           std::vector<double>& out) const = 0;
    /// (S M)(i, j) for a plain M of order n; missing for another kind, 0 for i or j outside
    /// [0, n).
    virtual double ComputeRowDotProductS(int i, const IAkSymMatrix& m, int j) const = 0;
    /// (S P)(i, j) for P a packed vector of exactly n(n+1)/2 values; 0 when refused.
    virtual double ComputeRowDotProductS(int i, const std::vector<double>& packed, int j) const = 0;
    /// out = R S (r x n) for a dense R of n columns and a dense out; false otherwise.
    virtual bool ComputeRS(const IAkRectMatrix& r, IAkRectMatrix& out) const = 0;
    /// out = R S R' (r x r) for a dense or sparse R of n columns and a plain out; false
    /// otherwise (the block-diagonal kind always answers false).
    virtual bool ComputeRSRTrans(const IAkRectMatrix& r, IAkSymMatrix& out) const = 0;
    /// out = R' S (c x n) for a dense or sparse R of n rows and a dense out; false otherwise.
    virtual bool ComputeRTransS(const IAkRectMatrix& r, IAkRectMatrix& out) const = 0;
    /// out = R' S R (c x c) for a dense or sparse R of n rows and a plain out; false otherwise.
    virtual bool ComputeRTransSR(const IAkRectMatrix& r, IAkSymMatrix& out) const = 0;
    /// out = R' S v (c values) for a dense or sparse R of n rows and v of n values; false
    /// otherwise.
    virtual bool ComputeRTransSV(const IAkRectMatrix& r, const std::vector<double>& v,
                                 std::vector<double>& out) const = 0;
    /// Row i of S times the strided vector r[0], r[stride], ...; 0 when i is outside [0, n)
    /// or r holds fewer than n * stride values.
    virtual double ComputeRVD(int i, const std::vector<double>& r, int stride) const = 0;
    /// The same on a raw array (its length is not checked).
    virtual double ComputeRVD(int i, const double* r, int stride) const = 0;
    /// out = S S2 as a full n x n matrix, for S2 of n rows (plain for the packed kind) and a
    /// dense out; false otherwise.
    virtual bool ComputeSS(const IAkSymMatrix& s2, IAkRectMatrix& out) const = 0;
    /// out = S' S (= S S); nothing happens unless out is plain.
    virtual void ComputeSTransS(IAkSymMatrix& out) const = 0;
    /// out = S v; false unless v has at least n values.
    virtual bool ComputeSV(const std::vector<double>& v, std::vector<double>& out) const = 0;
    /// out[0, m) = S_m v with S_m the leading m x m block; out grown to m; false unless
    /// 0 <= m <= n and v has at least m values.
    virtual bool ComputeSV(int m, const std::vector<double>& v, std::vector<double>& out) const = 0;
    /// v' S v; 0 unless v has n values.
    virtual double ComputeVSV(const std::vector<double>& v) const = 0;
    /// r' S r for the given row r of R (n columns); missing for a sparse R, 0 for a row out
    /// of range or another column count.
    virtual double ComputeVSV(const IAkRectMatrix& r, int row) const = 0;
    /// v' S w; 0 unless both have n values.
    virtual double ComputeVSW(const std::vector<double>& v, const std::vector<double>& w) const = 0;
    /// v' S w with v and w read with the given strides; nothing is checked.
    virtual double ComputeVSW(const double* v, int vstride, const double* w, int wstride) const = 0;
    /// Element (a, b) of C P C', C the first m columns of S and P a packed vector of order m:
    /// sum over i, j < m of S(b, i) P(i, j) S(a, j). 0 unless m <= n, packed holds at least
    /// m(m+1)/2 values and 0 <= a, b < m.
    virtual double ComputeVSW(const std::vector<double>& packed, int m, int a, int b) const = 0;
    /// v' S w over the leading parts: sum over i < min(q, n), j < min(p, n) of w_i S(i, j) v_j;
    /// 0 when v has fewer than p or w fewer than q values, or the w part is empty.
    virtual double ComputeVSWParts(const std::vector<double>& v, int p, const std::vector<double>& w,
                                   int q) const = 0;
    /// The same on raw arrays (their lengths are not checked).
    virtual double ComputeVSWParts(const double* v, int p, const double* w, int q) const = 0;
    /// out becomes S without its last row and column (0 x 0 for n <= 1); nothing happens when
    /// out is of a kind this matrix cannot write (packed: not plain) or cannot be resized.
    virtual void ExtractFirstNRows(IAkSymMatrix& out) const = 0;
    /// out becomes the rows and columns idx (strictly increasing, in [0, n)) of S; false for
    /// another index list or an out that is not plain. An empty list gives a 0 x 0 out.
    virtual bool ExtractSubmatrix(const std::vector<int>& idx, IAkSymMatrix& out) const = 0;
    /// ref becomes the reference diagonal the Cholesky routines judge pivots against. Packed
    /// kind (and dense blocks): each diagonal element raised to at least ratio * max(0, largest
    /// diagonal element), fill not used. Diagonal kind (and diagonal blocks): a value below
    /// ratio is replaced by fill.
    virtual void GetNCheckDiagonal(std::vector<double>& ref, double ratio, double fill) const = 0;
    /// v[start + j] += a * S(i, j) for j < m. With check, false (v untouched) unless
    /// 0 <= i < n, 1 <= m <= n and [start, start + m) lies inside v; without it nothing is checked.
    virtual bool IncrVecByRow(int i, std::vector<double>& v, int start, int m, double a,
                              bool check) const = 0;
    /// True when S(i, j) is exactly 0 for every j < min(n, set size) whose bit is set (a NaN
    /// counts as non-zero); false for i outside [0, n) or an empty range.
    virtual bool IsZeroRow(int i, const AkBitSet& set) const = 0;
    /// Pivot-tolerant Cholesky factorization in place: S becomes L with L L' = S on the
    /// accepted rows; pivot i is accepted when above ref[i] * tol, otherwise its column of L is
    /// zero. Answers the number of refused pivots (n minus the rank); with check, -1 (nothing
    /// changed) when tol < 0 or a reference value is negative.
    virtual int LTChol(const std::vector<double>& ref, double tol, bool check) = 0;
    /// The same; kept is sized to n bits and bit i is set for every accepted pivot.
    virtual int LTChol(const std::vector<double>& ref, double tol, AkBitSet& kept, bool check) = 0;
    /// The same with the reference diagonal of GetNCheckDiagonal(ref, tol, ...); minPivot
    /// becomes the smallest diagonal element of the factor (missing when refused).
    virtual int LTChol(double tol, double& minPivot, bool check) = 0;
    /// Works on the factor L held: when job % 10 != 0, det[0] * 10^det[1] becomes det(L) (both
    /// 0 when a pivot is 0); when job / 10 != 0, L becomes its generalized inverse (zero rows
    /// and columns for zero pivots). Job 1: determinant, 10: inverse, 11: both. Answers the
    /// number of zero pivots.
    virtual int LTDetInverse(double* det, int job) = 0;
    /// Replaces the factor L held by the generalized inverse of L L'. Answers true.
    virtual bool LTInverse() = 0;
    /// Replaces the lower triangle L held by L L'.
    virtual void LTLLTrans() = 0;
    /// Replaces the lower triangle L held by L' L.
    virtual void LTLTransL() = 0;
    /// Factors S in place with its own diagonal as reference and solves L L' x = b (x_i = 0 for
    /// a refused pivot); the factor stays in S. Answers the number of refused pivots, or -1
    /// (nothing changed) unless tol > 0 and b has at least n values.
    virtual int LTSolve(const std::vector<double>& b, double tol, std::vector<double>& x) = 0;
    /// The largest and the smallest diagonal element; the outputs are untouched when n < 1.
    virtual void MaxMinDiag(double& max, double& min) const = 0;
    /// The same, plus the largest and smallest element below the diagonal (-DBL_MAX and
    /// +DBL_MAX when there is none); the outputs are untouched when n < 1.
    virtual void MaxMinDiagOffDiag(double& maxDiag, double& minDiag, double& maxOff,
                                   double& minOff) const = 0;
    /// Multiplies every element by a.
    virtual void MultiplyByNumber(double a) = 0;
    /// Sets row and column i to row[0, n); false unless 0 <= i < n and row has at least n
    /// values.
    virtual bool PutRow(int i, const std::vector<double>& row) = 0;
    /// Changes the order to n (negative: 0), keeping the leading block and zeroing new elements;
    /// false when the storage cannot be allocated (the matrix is then invalid).
    virtual bool Resize(int n) = 0;
    /// Sets element (i, j) and so (j, i); indices are not checked by the packed kind, which
    /// always answers true. The diagonal kind refuses an off-diagonal position.
    virtual bool SetElem(int i, int j, double x) = 0;
    /// As Resize, then with zero every element is 0; false when the storage cannot be allocated.
    virtual bool SetNRows(int n, bool zero) = 0;
    /// Sets row and column i, diagonal included, to x; false when i is outside [0, n).
    virtual bool SetRowColToConst(int i, double x) = 0;
    /// The sum of the diagonal (0 for n <= 0).
    virtual double Trace() const = 0;
    /// trace(S M) for a plain M; missing for another kind, 0 when the orders differ or n < 1.
    virtual double TraceOfProduct(const IAkSymMatrix& m) const = 0;
    /// trace(S A B) for plain A and B; missing for another kind, 0 when an order differs.
    virtual double TraceOfProductOfThree(const IAkSymMatrix& a, const IAkSymMatrix& b) const = 0;
    /// Sets row and column i, diagonal included, to 0; false when i is outside [0, n).
    virtual bool ZeroOut(int i) = 0;
    /// Sets to 0 every off-diagonal S(i, j) with |S(i, j)| <= ratio * sqrt(|S(i, i) S(j, j)|);
    /// nothing happens unless ratio > 0.
    virtual void ZeroOutNonDiag(double ratio) = 0;
    /// Diagnostic dump of the storage through the display stream.
    virtual void Display() const = 0;
    /// Diagnostic dump, one full row per line.
    virtual void DisplayF() const = 0;

protected:
    IAkSymMatrix() = default;
    IAkSymMatrix(const IAkSymMatrix&) = default;
    IAkSymMatrix& operator=(const IAkSymMatrix&) = default;
};

} // namespace ReVero_820

#endif
