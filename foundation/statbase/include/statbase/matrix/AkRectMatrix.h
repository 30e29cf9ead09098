#ifndef STATBASE_AKRECTMATRIX_H
#define STATBASE_AKRECTMATRIX_H

#include "statbase/matrix/IAkRectMatrix.h"

#include <cstddef>
#include <vector>

namespace ReVero_820 {

class AkBitSet;
class AkDiagMatrix;
class AkSparseRectMatrix;
class AkSparseVector;
class AkSymBlockDiagMatrix;
class AkSymMatrix;
class IAkSymMatrix;

// The dense rectangular matrix: elements in row-major order, (i, j) at i * cols + j.
// A value type, copied deeply. An allocation failure sets both counts to -1 (invalid).
// GetElem and SetElem do not check their indices.
class AkRectMatrix : public IAkRectMatrix {
public:
    AkRectMatrix();
    AkRectMatrix(int rows, int cols, bool zero);
    AkRectMatrix(const AkRectMatrix& other);
    AkRectMatrix& operator=(const AkRectMatrix& other);
    ~AkRectMatrix() override;

    // Sizes the storage for rows x cols (values kept at their flat positions, new ones 0);
    // an allocation failure sets both counts to -1; storage is emptied when either count
    // is not positive. False when rows < 0, else whether cols >= 0.
    static bool ResizeNRowsCols(std::vector<double>& data, int& rows, int& cols);

    std::vector<double>& AsVector() { return fvData; }
    const std::vector<double>& AsVectorConst() const { return fvData; }
    // Pointer to (i, 0) or (0, j); null for an index out of range.
    double* GetRowPtr(int i);
    const double* GetRowPtr(int i) const;
    double* GetColPtr(int j);
    const double* GetColPtr(int j) const;

    // ---- IAkRectMatrix, in the interface's order ----
    int GetMatrixType() const override { return 0; }
    bool IsValidMatrix() const override { return fiNRows >= 0 && fiNCols >= 0; }
    int GetNRows() const override { return fiNRows; }
    int GetNCols() const override { return fiNCols; }
    double GetElem(int i, int j) const override {
        return fvData[static_cast<std::size_t>(i) * static_cast<std::size_t>(fiNCols) + static_cast<std::size_t>(j)];
    }
    bool GetRow(int i, std::vector<double>& v) const override;
    bool GetCol(int j, std::vector<double>& v) const override;
    int AddRow() override;
    int AddRow(const AkSparseVector& v) override;
    void Clear() override;
    double ColNorm(int j) const override;
    bool ComputeMatrixProduct(const IAkRectMatrix& m, IAkRectMatrix& target) const override;
    bool ComputeProductMatrixTrans(const IAkRectMatrix& m, AkRectMatrix& target) const override;
    bool ComputeRV(const std::vector<double>& v, std::vector<double>& out) const override;
    bool ComputeVR(const std::vector<double>& v, std::vector<double>& out) const override;
    bool CopyColToVec(int j, std::vector<double>& v) const override;
    bool CopyRows(const IAkRectMatrix& m, int first, int count) override;
    bool CopyRowToRow(int i, int k, IAkRectMatrix& target) const override;
    bool CreateBlockDiagonal(int copies, IAkRectMatrix& target) const override;
    double DotProductCol(int j, int k) const override;
    double DotProductRows(int i, int k) const override;
    double DotProductRowCol(int i, const IAkRectMatrix& m, int k) const override;
    double DotProductRowRow(int i, const IAkRectMatrix& m, int k) const override;
    int ExtractColumns(const std::vector<int>& indices, IAkRectMatrix& target) const override;
    int ExtractRows(const std::vector<int>& indices, IAkRectMatrix& target) const override;
    bool IncrVecByColumn(int j, std::vector<double>& v, int offset, int count, double a,
                         bool test) const override;
    bool IsRowZero(int i) const override;
    bool Resize(int rows, int cols) override;
    double RowNorm(int i) const override;
    bool SetElem(int i, int j, double x) override {
        fvData[static_cast<std::size_t>(i) * static_cast<std::size_t>(fiNCols) + static_cast<std::size_t>(j)] = x;
        return true;
    }
    bool SetNRowsCols(int rows, int cols, bool zero) override;
    bool SetRow(int i, const AkSparseVector& v) override;
    bool ShiftColumns(int k, IAkRectMatrix& target) const override;
    bool ShiftRows(int k, IAkRectMatrix& target) const override;
    bool ZeroOutRowPart(int i, int first, int last) override;
    void Display() const override;
    void DisplayF() const override;

    // ---- operations of the dense kind ----
    // Appends a zero column; answers the new column count.
    int AddColumn();
    // Column j += a * column k of m.
    bool AddToColumn(int j, const AkRectMatrix& m, int k, double a);
    // (i, i) += a for a square matrix.
    bool AddToDiagonal(double a);
    bool ColScale(int j, double a);
    bool ZeroOutCol(int j);
    void Transpose();
    bool DeleteOneRow(int i);
    bool DeleteOneCol(int j);
    // Column j into column k of a target with the same row count.
    bool CopyColToCol(int j, int k, AkRectMatrix& target) const;
    // Row i of this = column j of m.
    bool CopyColToRow(const AkRectMatrix& m, int j, int i);
    // This becomes columns first .. first + count - 1 of m.
    bool CopyColumns(const AkRectMatrix& m, int first, int count);
    double DotProductColCol(int j, const AkRectMatrix& m, int k) const;
    // out = this * v on raw arrays; nothing checked.
    bool ComputeRV(const double* v, double* out) const;
    // this * v and v' * this for a sparse v (ascending indices with values).
    bool ComputeRV(const std::vector<int>& idx, const std::vector<double>& val, std::vector<double>& out) const;
    bool ComputeVR(const std::vector<int>& idx, const std::vector<double>& val, std::vector<double>& out) const;
    // v' * this * w for two sparse vectors; missing for indices out of range.
    double ComputeVRW(const std::vector<int>& vIdx, const std::vector<double>& vVal, const std::vector<int>& wIdx,
                      const std::vector<double>& wVal) const;
    double ComputeSpVRSpW(int rowOffset, const std::vector<int>& vIdx, const std::vector<double>& vVal,
                          int colOffset, const std::vector<int>& wIdx, const std::vector<double>& wVal) const;
    // (I_b (x) this) * v, b = length of v / cols.
    bool ComputeRDiagV(const std::vector<double>& v, std::vector<double>& out) const;
    // This becomes v * w'.
    void ComputeVecProduct(const std::vector<double>& v, const std::vector<double>& w);
    // Spreads the columns (or rows) of this over the positions flagged in the set.
    bool Expand(const AkBitSet& set, bool byRows, AkRectMatrix& target) const;
    // Appends the rows of m below this.
    bool ExpandRectangular(const AkRectMatrix& m);
    // [this m'; m 0] for a square this.
    bool ExpandSquare(const AkRectMatrix& m, AkRectMatrix& target) const;

    // ---- products with the other matrix kinds ----
    // this = D * this: row i scaled by d_i; false unless D has as many values as this has rows.
    bool ComputeDiagR(const AkDiagMatrix& d);
    // this = B * S[r0+k .. r0+k+nB-1, c0 .. c0+m-1], a window of S's lower triangle (c0 + m <=
    // r0 + 1) whose rows lie inside the h rows from r0 (k + nB <= h, r0 + h <= S's order).
    bool ComputeBlockDiagSR(const AkSymBlockDiagMatrix& b, int k, const AkSymMatrix& s, int r0, int c0, int h,
                            int m);
    // this(i, j) = sum over a, b of R1(a, i) S(base + o1 + a, base + o2 + b) R2(b, j): R1' S_w R2
    // for the principal window S_w of order len at base (m x m, m the common column count).
    bool ComputeR1TransSR2(const AkRectMatrix& r1, int o1, const AkRectMatrix& r2, int o2, const AkSymMatrix& s,
                           int base, int len);
    // this -= a * S for a square this of S's order.
    bool SubtractSymMatrix(const AkSymMatrix& s, double a);
    // out = trace(this * S) for a square this of S's order (out untouched when refused).
    bool TraceOfProductSqS(const IAkSymMatrix& s, double& out) const;
    // out = trace(W * S), W the principal block of this at (k, k) of S's order.
    bool TraceOfProductSubMatSym(int k, const IAkSymMatrix& s, double& out) const;

    // ---- redundancy, QR and projections ----
    // Elements within tol of +1 or -1 become exactly that (nothing when tol <= 0).
    void CheckForOnes(double tol);
    // Zeroes column j when its norm is negligible next to 10000 x, else the entries that are
    // negligible relative to the norm. False when j is not a column.
    bool ColClean(int j, double x);
    // The first column with |(i, j)| > tol; -1 for none, a bad row or tol <= 0.
    int FindFirstNonZeroInRow(int i, double tol) const;
    // With pivot the first column whose element in row i exceeds tol: every other column c
    // gains (i, c) times column pivot, then column pivot is zeroed.
    bool ZeroOutPivotRow(int i, double tol, int& pivot);
    // Whether row i has exactly one non-zero element among the columns flagged in the set or
    // beyond its size (column: the first one found).
    bool IsRowZeroButOne(int i, const AkBitSet& set, int& column) const;
    // Every element of column j is exactly 0 (false for no rows or a bad j).
    bool IsColZero(int j) const;
    // result = the candidate columns that are not the sole non-zero element of some row;
    // answers how many of them are not entirely zero.
    int CheckAddColRedundancies(const AkBitSet& candidates, AkBitSet& result) const;
    // Whether row i extended by ei is factor times row k extended by ek (to 2^-52 relative
    // to the largest magnitude of row i); factor written only on true.
    bool IsERowMultipleOfAnother(int i, int k, double ei, double ek, double& factor) const;
    // The pivot-tolerant Cholesky factorization (tolerance tol^2, the matrix's own diagonal
    // as reference) of R'R, or of R R' by rows: the number of redundant columns (rows), the
    // others flagged in kept; -1 when tol < 0.
    int FindRedundancies(double tol, AkBitSet& kept, bool byRows) const;
    // The same, answering the non-redundant indices in increasing order and their number.
    int FindNonRedunIndices(double tol, std::vector<int>& indices, bool byRows) const;
    // target = the non-redundant columns (rows) of this; answers their number.
    int ExtractFullRank(double tol, AkRectMatrix& target, std::vector<int>& indices, bool byRows) const;
    // this x = b for a square matrix by LINPACK's LU factorization when the reciprocal
    // condition estimate exceeds tol (x untouched otherwise).
    bool SolveLinearSquare(const std::vector<double>& b, std::vector<double>& x, double tol) const;
    // A square solve when it succeeds (0), else the least-squares solution through R'R with
    // redundant components dropped (the number of redundant pivots); -1 when refused.
    int EstimateLinearGI(const std::vector<double>& b, std::vector<double>& x, double tol) const;
    // Whether every row of this (linear functions L) is reproduced, to tol relative to its
    // norm, by H applied to its kept components.
    bool IsEstimable(const AkRectMatrix& h, const AkBitSet& kept, double tol) const;
    // Householder QR: this = Q R (this' = Q R when there are fewer rows than columns), Q
    // orthogonal of order max(rows, cols), R upper triangular of order min(rows, cols) held
    // through SetElem(k, c) for c >= k. Builds M x M matrices: for small inputs. False (R
    // and Q partial) when a column to reduce is exactly zero.
    bool QRDecompositionH(AkSymMatrix& r, AkRectMatrix& q) const;
    // This (Y) becomes its residuals after projection on the columns of X kept by sweeping
    // X'X with tol; keptX flags those columns and keptY the columns of Y whose residual sum
    // of squares still exceeds tol times their own.
    bool ResidOfOrthProjection(const AkRectMatrix& x, double tol, AkBitSet& keptX, AkBitSet& keptY);

private:
    // Row i of this against the stored elements of row k of a sparse m.
    double DotProductRowSparseRow(int i, const AkSparseRectMatrix& m, int k) const;

    std::size_t Pos(int i, int j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(fiNCols) + static_cast<std::size_t>(j);
    }
    // Copies a computed dense result into a target of either kind.
    static bool AssignTo(const AkRectMatrix& result, IAkRectMatrix& target);

    int fiNRows;
    int fiNCols;
    std::vector<double> fvData;
};

} // namespace ReVero_820

#endif
