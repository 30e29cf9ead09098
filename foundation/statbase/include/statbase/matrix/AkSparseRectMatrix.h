#ifndef STATBASE_AKSPARSERECTMATRIX_H
#define STATBASE_AKSPARSERECTMATRIX_H

#include "statbase/matrix/IAkRectMatrix.h"

#include <cstddef>
#include <vector>

namespace ReVero_820 {

class AkRectMatrix;
class AkSparseVector;

// The sparse kind of rectangular matrix (GetMatrixType 1): every row stores the same fixed
// number m of elements as ascending column indices with their values, row r in entries
// r*m .. r*m + m - 1 of two flat vectors sized for the row capacity. An index of -1 marks an
// empty entry (value 0). Reading operations pass over empty entries, and also over an index
// that lies outside the current column range (left behind when the column count shrinks),
// so that a stored row is never read as a position outside a dense row.
//
// Rows are appended one record at a time; the capacity grows to 10 when it was at most 6,
// else by half. Valid: 0 <= rows <= capacity, capacity > 0, columns > 0, 0 < m <= columns.
// GetElem and SetElem do not check the row index. Not copyable.
class AkSparseRectMatrix : public IAkRectMatrix {
public:
    AkSparseRectMatrix(int capacity, int columns, int m);
    AkSparseRectMatrix(const AkSparseRectMatrix&) = delete;
    AkSparseRectMatrix& operator=(const AkSparseRectMatrix&) = delete;
    ~AkSparseRectMatrix() override;

    int GetNNZRowElements() const { return fiM; }
    int GetCapacity() const { return fiCapacity; }
    // The entry of column j in row i, or -1 (i must be a row).
    int FindIndex(int i, int j) const;
    // The row's m entries as stored (lists resized to m only when their length differs).
    bool GetRow(int i, std::vector<int>& indices, std::vector<double>& values) const;
    // Pointers to the row's first stored entry.
    bool GetRow(int i, const int*& indices, const double*& values) const;
    const std::vector<int>& NZColIndicesAsVector() const { return fvIndices; }
    std::vector<int>& NZColIndicesAsVector() { return fvIndices; }
    const std::vector<double>& NZElemsAsVector() const { return fvValues; }
    std::vector<double>& NZElemsAsVector() { return fvValues; }
    // Column-wise form: per column the rows and values of its stored elements, in row order.
    // Both outer lists must be empty on entry.
    bool GetSparseMatrixColumns(std::vector<std::vector<int>>& colRows,
                                std::vector<std::vector<double>>& colValues) const;
    // The target becomes this matrix in dense form.
    bool CreateFullMatrix(AkRectMatrix& target) const;
    // Appends m consecutive elements of v from element position start (a negative start:
    // the first index >= offset), their indices lowered by offset; -1 when refused.
    int AddRow(const AkSparseVector& v, int offset, int start);
    // out[r] = the value of row r's last entry when it stores the last column, else 0.
    void ExtractLastCol(std::vector<double>& out) const;
    // The columns first .. first + count - 1 of every row (entries start .. start + m2 - 1,
    // a negative start located in the first row) into a sparse target with m2 per row.
    bool ExtractSubSparseRectMat(int first, int count, int m2, AkSparseRectMatrix& target, int start) const;

    // ---- IAkRectMatrix, in the interface's order ----
    int GetMatrixType() const override { return 1; }
    bool IsValidMatrix() const override;
    int GetNRows() const override { return fiNRows; }
    int GetNCols() const override { return fiNCols; }
    double GetElem(int i, int j) const override;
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
    // A column count below m would change the row layout and is refused.
    bool Resize(int rows, int cols) override;
    double RowNorm(int i) const override;
    bool SetElem(int i, int j, double x) override;
    bool SetNRowsCols(int rows, int cols, bool zero) override;
    bool SetRow(int i, const AkSparseVector& v) override;
    bool ShiftColumns(int k, IAkRectMatrix& target) const override;
    bool ShiftRows(int k, IAkRectMatrix& target) const override;
    bool ZeroOutRowPart(int i, int first, int last) override;
    void Display() const override;
    void DisplayF() const override;

    // ---- the virtual operations this kind adds ----
    // Row i takes the non-zero elements of column j of m (exactly m of them, else false).
    virtual bool CopyColToRow(const IAkRectMatrix& m, int j, int i);
    // [this m'; m 0] for a square this.
    virtual bool ExpandSquare(const IAkRectMatrix& m, IAkRectMatrix& target) const;

private:
    std::size_t Base(int i) const { return static_cast<std::size_t>(i) * static_cast<std::size_t>(fiM); }
    // A stored index that names a column of the current range.
    bool Present(int c) const { return c >= 0 && c < fiNCols; }
    bool IsRow(int i) const { return i >= 0 && i < fiNRows; }
    // Sizes both vectors for the capacity (new values 0, new indices -1).
    bool SizeStorage();
    // Raises the capacity for one more row when full.
    bool GrowForAppend();
    // Writes one row, given as ascending indices with values, into a target of either kind.
    static bool WriteRow(IAkRectMatrix& target, int row, const std::vector<int>& idx,
                         const std::vector<double>& val);

    int fiNRows;
    int fiCapacity;
    int fiNCols;
    int fiM;
    std::vector<double> fvValues;
    std::vector<int> fvIndices;
    // Scratch lists of the operations that build a row before storing it.
    mutable std::vector<double> fvWorkValues;
    mutable std::vector<int> fvWorkIndices;
};

} // namespace ReVero_820

#endif
