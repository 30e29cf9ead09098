#ifndef STATBASE_IAKRECTMATRIX_H
#define STATBASE_IAKRECTMATRIX_H

#include <vector>

namespace ReVero_820 {

class AkRectMatrix;
class AkSparseVector;

/// The interface of rectangular matrices: dense (GetMatrixType 0, AkRectMatrix) and sparse
/// with a fixed number of stored elements per row (1, AkSparseRectMatrix). An operation that
/// needs a dense target tests its kind and refuses otherwise. Refusals are by result only:
/// false, -1 or the system-missing value. The order of the declarations below is the order
/// of the virtual table and must not change.
///
/// Notation: this matrix has r rows and c columns. Output vectors are resized to the length
/// they need; targets are shaped by the operation. The refusal rules are the dense kind's;
/// the sparse kind refuses what it cannot store (a row needing more than its per-row count).
class IAkRectMatrix {
public:
    virtual ~IAkRectMatrix();

    /// The kind code: 0 dense, 1 sparse.
    virtual int GetMatrixType() const = 0;
    /// False when the storage could not be allocated (dense: a negative count; sparse also
    /// without columns or with a per-row count outside [1, c]).
    virtual bool IsValidMatrix() const = 0;
    /// The number of rows r.
    virtual int GetNRows() const = 0;
    /// The number of columns c.
    virtual int GetNCols() const = 0;
    /// Element (i, j); the dense kind does not check the indices.
    virtual double GetElem(int i, int j) const = 0;
    /// v becomes row i (c values); false when i is outside [0, r).
    virtual bool GetRow(int i, std::vector<double>& v) const = 0;
    /// v becomes column j (r values); false when j is outside [0, c).
    virtual bool GetCol(int j, std::vector<double>& v) const = 0;
    /// Appends a zero row; answers the new row count.
    virtual int AddRow() = 0;
    /// Appends a row holding the sparse vector; answers the new row count, -1 (nothing
    /// appended) when the vector needs more than c positions.
    virtual int AddRow(const AkSparseVector& v) = 0;
    /// Sets every element to 0; the shape is kept.
    virtual void Clear() = 0;
    /// The Euclidean norm of column j (computed without overflow); missing for a bad j.
    virtual double ColNorm(int j) const = 0;
    /// target = this M (r x M's columns, target of either kind); false unless M has c rows.
    virtual bool ComputeMatrixProduct(const IAkRectMatrix& m, IAkRectMatrix& target) const = 0;
    /// target = this M' (r x M's rows); false unless M has c columns.
    virtual bool ComputeProductMatrixTrans(const IAkRectMatrix& m, AkRectMatrix& target) const = 0;
    /// out = this v (r values); false when v holds fewer than c values.
    virtual bool ComputeRV(const std::vector<double>& v, std::vector<double>& out) const = 0;
    /// out = v' this (c values); false when v holds fewer than r values.
    virtual bool ComputeVR(const std::vector<double>& v, std::vector<double>& out) const = 0;
    /// v becomes column j (r values; v is resized even when j is bad); false for a bad j.
    virtual bool CopyColToVec(int j, std::vector<double>& v) const = 0;
    /// This becomes rows first .. first+count-1 of M; false unless first >= 0, count > 0 and
    /// first + count <= M's rows.
    virtual bool CopyRows(const IAkRectMatrix& m, int first, int count) = 0;
    /// Copies row i into row k of target; false unless both rows exist, the column counts match
    /// and the target can hold the row (dense, or sparse with room).
    virtual bool CopyRowToRow(int i, int k, IAkRectMatrix& target) const = 0;
    /// target (dense) becomes the block-diagonal matrix of `copies` copies of this matrix;
    /// false unless copies > 0, r > 0, c > 0 and the target is dense.
    virtual bool CreateBlockDiagonal(int copies, IAkRectMatrix& target) const = 0;
    /// Dot product of columns j and k; missing for a bad index.
    virtual double DotProductCol(int j, int k) const = 0;
    /// Dot product of rows i and k; missing for a bad index.
    virtual double DotProductRows(int i, int k) const = 0;
    /// (this M)(i, k); missing for a bad index or when M has fewer than c rows.
    virtual double DotProductRowCol(int i, const IAkRectMatrix& m, int k) const = 0;
    /// (this M')(i, k), row i of this times row k of M; missing for a bad index or when M does
    /// not have c columns.
    virtual double DotProductRowRow(int i, const IAkRectMatrix& m, int k) const = 0;
    /// target becomes the listed columns in list order (indices outside [0, c) passed over);
    /// answers their number, -1 for a target this kind cannot fill or a last index >= c.
    virtual int ExtractColumns(const std::vector<int>& indices, IAkRectMatrix& target) const = 0;
    /// The same for rows: -1 for a target this kind cannot fill or a last index >= r.
    virtual int ExtractRows(const std::vector<int>& indices, IAkRectMatrix& target) const = 0;
    /// v[offset + i] += a * (i, j) for i < count. With test, false (v untouched) unless
    /// 0 <= j < c, 1 <= count <= r and v holds offset + count values; without it nothing is checked.
    virtual bool IncrVecByColumn(int j, std::vector<double>& v, int offset, int count, double a,
                                 bool test) const = 0;
    /// True when every element of row i is exactly 0; false for a bad i or c == 0.
    virtual bool IsRowZero(int i) const = 0;
    /// Changes the shape (negative counts: 0); the dense kind keeps its flat storage, not the
    /// rows. False when the storage cannot be allocated.
    virtual bool Resize(int rows, int cols) = 0;
    /// The Euclidean norm of row i (computed without overflow); missing for a bad i.
    virtual double RowNorm(int i) const = 0;
    /// Sets element (i, j). The dense kind does not check the indices and answers true; the
    /// sparse kind only overwrites a stored position and answers false for a non-zero x
    /// elsewhere (a zero there is accepted and changes nothing).
    virtual bool SetElem(int i, int j, double x) = 0;
    /// As Resize, then with zero every element is 0; answers the sizing result.
    virtual bool SetNRowsCols(int rows, int cols, bool zero) = 0;
    /// Row i becomes the sparse vector (0 elsewhere); false for a bad i or a vector that needs
    /// more than c positions.
    virtual bool SetRow(int i, const AkSparseVector& v) = 0;
    /// target (dense) becomes this matrix moved right by k columns, the first k columns 0;
    /// false unless k >= 0, r > 0, c > 0 and the target is dense and can be shaped.
    virtual bool ShiftColumns(int k, IAkRectMatrix& target) const = 0;
    /// The same downwards by k rows.
    virtual bool ShiftRows(int k, IAkRectMatrix& target) const = 0;
    /// Zeroes (i, first .. last); false unless 0 <= i < r and 0 <= first <= last < c.
    virtual bool ZeroOutRowPart(int i, int first, int last) = 0;
    /// Diagnostic dump through the display stream.
    virtual void Display() const = 0;
    /// Diagnostic dump, one full row per line.
    virtual void DisplayF() const = 0;

protected:
    IAkRectMatrix() = default;
    IAkRectMatrix(const IAkRectMatrix&) = default;
    IAkRectMatrix& operator=(const IAkRectMatrix&) = default;
};

} // namespace ReVero_820

#endif
