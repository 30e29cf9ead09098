#ifndef STATBASE_AKRECTMATRIX_H
#define STATBASE_AKRECTMATRIX_H

#include "statbase/IAkRectMatrix.h"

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
