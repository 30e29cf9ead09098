#ifndef STATBASE_IAKRECTMATRIX_H
#define STATBASE_IAKRECTMATRIX_H

#include <vector>

namespace ReVero_820 {

class AkRectMatrix;
class AkSparseVector;

// The interface of rectangular matrices: dense (GetMatrixType 0, AkRectMatrix) and sparse
// with a fixed number of stored elements per row (1, AkSparseRectMatrix). An operation that
// needs a dense target tests its kind and refuses otherwise. Refusals are by result only:
// false, -1 or the system-missing value. The order of the declarations below is the order
// of the virtual table and must not change.
class IAkRectMatrix {
public:
    virtual ~IAkRectMatrix();

    virtual int GetMatrixType() const = 0;
    virtual bool IsValidMatrix() const = 0;
    virtual int GetNRows() const = 0;
    virtual int GetNCols() const = 0;
    virtual double GetElem(int i, int j) const = 0;
    virtual bool GetRow(int i, std::vector<double>& v) const = 0;
    virtual bool GetCol(int j, std::vector<double>& v) const = 0;
    virtual int AddRow() = 0;
    virtual int AddRow(const AkSparseVector& v) = 0;
    virtual void Clear() = 0;
    virtual double ColNorm(int j) const = 0;
    virtual bool ComputeMatrixProduct(const IAkRectMatrix& m, IAkRectMatrix& target) const = 0;
    virtual bool ComputeProductMatrixTrans(const IAkRectMatrix& m, AkRectMatrix& target) const = 0;
    virtual bool ComputeRV(const std::vector<double>& v, std::vector<double>& out) const = 0;
    virtual bool ComputeVR(const std::vector<double>& v, std::vector<double>& out) const = 0;
    virtual bool CopyColToVec(int j, std::vector<double>& v) const = 0;
    virtual bool CopyRows(const IAkRectMatrix& m, int first, int count) = 0;
    virtual bool CopyRowToRow(int i, int k, IAkRectMatrix& target) const = 0;
    virtual bool CreateBlockDiagonal(int copies, IAkRectMatrix& target) const = 0;
    virtual double DotProductCol(int j, int k) const = 0;
    virtual double DotProductRows(int i, int k) const = 0;
    virtual double DotProductRowCol(int i, const IAkRectMatrix& m, int k) const = 0;
    virtual double DotProductRowRow(int i, const IAkRectMatrix& m, int k) const = 0;
    virtual int ExtractColumns(const std::vector<int>& indices, IAkRectMatrix& target) const = 0;
    virtual int ExtractRows(const std::vector<int>& indices, IAkRectMatrix& target) const = 0;
    virtual bool IncrVecByColumn(int j, std::vector<double>& v, int offset, int count, double a,
                                 bool test) const = 0;
    virtual bool IsRowZero(int i) const = 0;
    virtual bool Resize(int rows, int cols) = 0;
    virtual double RowNorm(int i) const = 0;
    virtual bool SetElem(int i, int j, double x) = 0;
    virtual bool SetNRowsCols(int rows, int cols, bool zero) = 0;
    virtual bool SetRow(int i, const AkSparseVector& v) = 0;
    virtual bool ShiftColumns(int k, IAkRectMatrix& target) const = 0;
    virtual bool ShiftRows(int k, IAkRectMatrix& target) const = 0;
    virtual bool ZeroOutRowPart(int i, int first, int last) = 0;
    virtual void Display() const = 0;
    virtual void DisplayF() const = 0;

protected:
    IAkRectMatrix() = default;
    IAkRectMatrix(const IAkRectMatrix&) = default;
    IAkRectMatrix& operator=(const IAkRectMatrix&) = default;
};

} // namespace ReVero_820

#endif
