/*
 * Implements a dense matrix held row by row in one flat vector, with element (i, j) fiNCols * i +
 * j places from the start. Methods that produce a new shape size their target first and then fill
 * it, so a target that is also an operand is handled through a temporary copy. Operands reached
 * through the interface are checked for the dense type code, which allows direct loops over the
 * storage, and other kinds go element by element. A failed allocation during sizing or copying is
 * not thrown but recorded as -1 rows and -1 columns with empty storage, which is why copies are
 * followed by IsValidMatrix. Index errors are reported as false, -1, a null pointer or the missing
 * value, depending on the return type.
 */
#include "statbase/matrix/AkRectMatrix.h"

#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSparseVector.h"
#include "statbase/matrix/Blas1.h"
#include "matrix/IAkRectMatrixUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

// The codes compared with GetMatrixType. A match with kDense is what permits the static_cast to
// AkRectMatrix throughout.
constexpr int kDense = 0;
constexpr int kSparse = 1;

// Sizes are summed or multiplied in 64 bits and tested here before they are narrowed. 50000 rows
// times 50000 copies is 2500000000, which is above the int limit and is refused.
inline bool FitsInt(int64_t v) {
    return v >= 0 && v <= std::numeric_limits<int>::max();
}

// Swapping with an empty temporary gives the memory back, whereas clear() would keep the capacity.
inline void Release(std::vector<double>& v) {
    std::vector<double>().swap(v);
}

// The sparse view refuses to be placed at a negative position.
inline bool HasNegativeIndex(const AkSparseVector& v) {
    // Looks at the first index alone, which speaks for the whole vector when the indices ascend.
    return v.GetNElements() > 0 && v.GetIndex(0) < 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction, copying and sizing

AkRectMatrix::AkRectMatrix() : fiNRows(0), fiNCols(0) {}

// Negative sizes become 0. The fields are passed by reference to ResizeNRowsCols, so a failed
// allocation turns them into -1. The vector starts empty here, so its elements are 0 even without
// the zero flag.
AkRectMatrix::AkRectMatrix(int rows, int cols, bool zero)
    : fiNRows(rows < 0 ? 0 : rows), fiNCols(cols < 0 ? 0 : cols) {
    if (ResizeNRowsCols(fvData, fiNRows, fiNCols) && zero)
        std::fill(fvData.begin(), fvData.end(), 0.0);
}

// Running out of memory does not escape as an exception: the new object is marked with -1 by -1
// instead. Code that copies a matrix has to test the copy before using it.
AkRectMatrix::AkRectMatrix(const AkRectMatrix& other)
    : IAkRectMatrix(other), fiNRows(other.fiNRows), fiNCols(other.fiNCols) {
    try {
        fvData = other.fvData;
    } catch (const std::bad_alloc&) {
        fiNRows = fiNCols = -1;
        Release(fvData);
    }
}

// The sizes are taken over after the data has been copied. When the copy fails the old contents
// are given up too, and this matrix becomes the -1 by -1 one.
AkRectMatrix& AkRectMatrix::operator=(const AkRectMatrix& other) {
    if (this == &other)
        return *this;
    try {
        fvData = other.fvData;
        fiNRows = other.fiNRows;
        fiNCols = other.fiNCols;
    } catch (const std::bad_alloc&) {
        fiNRows = fiNCols = -1;
        Release(fvData);
    }
    return *this;
}

AkRectMatrix::~AkRectMatrix() = default;

// Sizes the storage and reports failure through rows and cols, which both become -1. Old values
// keep their flat position, not their (i, j). Changing the number of rows therefore keeps the rows
// intact, while going from 2 x 3 to 2 x 4 makes the old (1, 0) at position 3 appear as (0, 3).
// Added elements are 0.
bool AkRectMatrix::ResizeNRowsCols(std::vector<double>& data, int& rows, int& cols) {
    if (rows > 0 && cols > 0) {
        try {
            data.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0);
        } catch (const std::bad_alloc&) {
            rows = cols = -1;
        } catch (const std::length_error&) {
            rows = cols = -1;
        }
    }
    // A shape with no elements, such as 0 x 5, is valid: it drops the storage but keeps its sizes,
    // and the result is true. The failure case passes here as well and loses its old values.
    if (rows <= 0 || cols <= 0)
        Release(data);
    if (rows < 0)
        return false;
    return cols >= 0;
}

// Leaves the surviving values in place, so a caller that needs zeros must clear the matrix or use
// SetNRowsCols with zero set.
bool AkRectMatrix::Resize(int rows, int cols) {
    fiNRows = rows < 0 ? 0 : rows;
    fiNCols = cols < 0 ? 0 : cols;
    return ResizeNRowsCols(fvData, fiNRows, fiNCols);
}

// The resize zeroes only elements that it adds, so Clear is needed to wipe those kept from the
// former shape.
bool AkRectMatrix::SetNRowsCols(int rows, int cols, bool zero) {
    bool ok = Resize(rows, cols);
    if (ok && zero)
        Clear();
    return ok;
}

// Returns null for a bad index and also for a matrix without columns. The pointer is invalidated
// by operations that reallocate the storage.
double* AkRectMatrix::GetRowPtr(int i) {
    return (i >= 0 && i < fiNRows && fiNCols > 0) ? fvData.data() + Pos(i, 0) : nullptr;
}

const double* AkRectMatrix::GetRowPtr(int i) const {
    return (i >= 0 && i < fiNRows && fiNCols > 0) ? fvData.data() + Pos(i, 0) : nullptr;
}

// Points at row 0 of column j. The next row's element is fiNCols places further on, not at the
// next address.
double* AkRectMatrix::GetColPtr(int j) {
    return (j >= 0 && j < fiNCols && fiNRows > 0) ? fvData.data() + j : nullptr;
}

const double* AkRectMatrix::GetColPtr(int j) const {
    return (j >= 0 && j < fiNCols && fiNRows > 0) ? fvData.data() + j : nullptr;
}

// Delivers a finished temporary to the real target. A dense target is assigned directly and then
// tested, because the assignment signals failure through its sizes. Another kind is sized to zeros
// and filled through SetElem.
bool AkRectMatrix::AssignTo(const AkRectMatrix& result, IAkRectMatrix& target) {
    if (target.GetMatrixType() == kDense) {
        AkRectMatrix& dense = static_cast<AkRectMatrix&>(target);
        dense = result;
        return dense.IsValidMatrix();
    }
    if (!target.SetNRowsCols(result.fiNRows, result.fiNCols, true))
        return false;
    for (int i = 0; i < result.fiNRows; ++i)
        for (int j = 0; j < result.fiNCols; ++j)
            target.SetElem(i, j, result.fvData[result.Pos(i, j)]);
    return true;
}

// ---------------------------------------------------------------------------------------
// Rows, columns and norms

bool AkRectMatrix::GetRow(int i, std::vector<double>& v) const {
    // A bad index leaves v as it was. Otherwise v is brought to exactly fiNCols elements.
    if (i < 0 || i >= fiNRows)
        return false;
    if (v.size() != static_cast<std::size_t>(fiNCols))
        v.resize(static_cast<std::size_t>(fiNCols));
    const double* p = fvData.data() + Pos(i, 0);
    std::copy(p, p + fiNCols, v.begin());
    return true;
}

bool AkRectMatrix::GetCol(int j, std::vector<double>& v) const {
    if (j < 0 || j >= fiNCols)
        return false;
    if (v.size() != static_cast<std::size_t>(fiNRows))
        v.resize(static_cast<std::size_t>(fiNRows));
    const double* p = fvData.data() + j;
    // Walks down the column by moving one row length at a time.
    for (int r = 0; r < fiNRows; ++r, p += fiNCols)
        v[static_cast<std::size_t>(r)] = *p;
    return true;
}

// Differs from GetCol on a bad index: v is still brought to the number of rows before false is
// returned. An invalid matrix with -1 rows counts as having none.
bool AkRectMatrix::CopyColToVec(int j, std::vector<double>& v) const {
    const std::size_t rows = static_cast<std::size_t>(fiNRows > 0 ? fiNRows : 0);
    if (v.size() != rows)
        v.resize(rows);
    return GetCol(j, v);
}

// Appends a row of zeros and returns the new number of rows, so the new row's index is the result
// minus 1. The existing rows keep their places because the row length does not change. A failed
// allocation loses the whole matrix.
int AkRectMatrix::AddRow() {
    if (fiNRows < 0 || fiNCols < 0)
        return -1;
    int rows = fiNRows + 1;
    int cols = fiNCols;
    if (!ResizeNRowsCols(fvData, rows, cols)) {
        fiNRows = fiNCols = -1;
        return -1;
    }
    fiNRows = rows;
    return fiNRows;
}

// The vector is checked before the matrix grows, so a refused one leaves the matrix unchanged.
int AkRectMatrix::AddRow(const AkSparseVector& v) {
    if (v.GetMinVecSize() > fiNCols || HasNegativeIndex(v))
        return -1;
    const int rows = AddRow();
    if (rows < 0)
        return rows;
    const std::vector<int>& idx = v.GetIndices();
    const std::vector<double>& val = v.GetValues();
    // Taking the smallest of the three counts keeps the loop inside both arrays. Positions that v
    // does not store keep the 0 they got from AddRow.
    const std::size_t n = std::min({static_cast<std::size_t>(v.GetNElements()), idx.size(), val.size()});
    double* row = fvData.data() + Pos(rows - 1, 0);
    for (std::size_t k = 0; k < n; ++k)
        row[idx[k]] = val[k];
    return rows;
}

void AkRectMatrix::Clear() {
    std::fill(fvData.begin(), fvData.end(), 0.0);
}

// Euclidean length of column j, with fiNCols as the stride between its elements. With one row it
// is the absolute value, and with none it is 0.
double AkRectMatrix::ColNorm(int j) const {
    if (j < 0 || j >= fiNCols)
        return AkMV::Missing();
    if (fiNRows < 2)
        return fiNRows == 0 ? 0.0 : std::fabs(fvData[static_cast<std::size_t>(j)]);
    return Blas1::DNrm2(fiNRows, fvData.data() + j, fiNCols);
}

double AkRectMatrix::RowNorm(int i) const {
    if (i < 0 || i >= fiNRows)
        return AkMV::Missing();
    if (fiNCols < 2)
        return fiNCols == 0 ? 0.0 : std::fabs(fvData[Pos(i, 0)]);
    return Blas1::DNrm2(fiNCols, fvData.data() + Pos(i, 0), 1);
}

// False also covers a bad index and a matrix without columns, so it does not prove that a non-zero
// element exists. A NaN fails the comparison with 0 and makes the row count as not zero.
bool AkRectMatrix::IsRowZero(int i) const {
    if (fiNCols <= 0 || i < 0 || i >= fiNRows)
        return false;
    const double* p = fvData.data() + Pos(i, 0);
    for (int j = 0; j < fiNCols; ++j) {
        if (!(p[j] == 0.0))
            return false;
    }
    return true;
}

// Replaces the row as a whole: the old values are wiped and then the stored entries of v are
// written. The checks come first, so a refused vector leaves the row intact. If an index occurs
// twice, the later value stays.
bool AkRectMatrix::SetRow(int i, const AkSparseVector& v) {
    if (i < 0 || i >= fiNRows || v.GetMinVecSize() > fiNCols || HasNegativeIndex(v))
        return false;
    double* row = fvData.data() + Pos(i, 0);
    std::fill(row, row + fiNCols, 0.0);
    const std::vector<int>& idx = v.GetIndices();
    const std::vector<double>& val = v.GetValues();
    const std::size_t n = std::min({static_cast<std::size_t>(v.GetNElements()), idx.size(), val.size()});
    for (std::size_t k = 0; k < n; ++k)
        row[idx[k]] = val[k];
    return true;
}

// Both ends belong to the range: first = 1 and last = 3 clear three elements. An empty range
// cannot be expressed and first > last is refused.
bool AkRectMatrix::ZeroOutRowPart(int i, int first, int last) {
    if (i < 0 || i >= fiNRows || first < 0 || first > last || last >= fiNCols)
        return false;
    double* row = fvData.data() + Pos(i, 0);
    std::fill(row + first, row + last + 1, 0.0);
    return true;
}

// Adds a times the top count elements of column j to v, starting at v[offset]. The arguments are
// checked only when test is set. Without it the caller must guarantee a valid column and enough
// room in v, while count is still capped at the number of rows.
bool AkRectMatrix::IncrVecByColumn(int j, std::vector<double>& v, int offset, int count, double a,
                                   bool test) const {
    if (test) {
        if (j < 0 || j >= fiNCols || count < 1 || count > fiNRows || offset < 0 ||
            static_cast<int64_t>(offset) + count > static_cast<int64_t>(v.size()))
            return false;
    }
    const int n = std::min(count, fiNRows);
    const double* p = fvData.data() + j;
    double* out = v.data() + offset;
    for (int r = 0; r < n; ++r, p += fiNCols)
        out[r] += a * *p;
    return true;
}

// ---------------------------------------------------------------------------------------
// Products

bool AkRectMatrix::ComputeMatrixProduct(const IAkRectMatrix& m, IAkRectMatrix& target) const {
    if (m.GetNRows() != fiNCols)
        return false;
    // Sizing the target wipes it, so a target that is this matrix or m would lose an operand
    // before it was read.
    if (&target == this || &target == &m) {
        AkRectMatrix result;
        return ComputeMatrixProduct(m, result) && AssignTo(result, target);
    }
    const int mc = m.GetNCols();
    // The dense loop adds into the target, so it has to start at zero.
    if (!target.SetNRowsCols(fiNRows, mc, true))
        return false;
    if (m.GetMatrixType() == kDense && target.GetMatrixType() == kDense) {
        const double* a = fvData.data();
        const double* b = static_cast<const AkRectMatrix&>(m).fvData.data();
        double* out = static_cast<AkRectMatrix&>(target).fvData.data();
        // Row i of the result accumulates (i, c) * row c of m for c in order, which adds
        // the terms of every element in the same order as DotProductRowCol.
        for (int i = 0; i < fiNRows; ++i) {
            double* o = out + static_cast<std::size_t>(i) * static_cast<std::size_t>(mc);
            const double* ai = a + Pos(i, 0);
            for (int c = 0; c < fiNCols; ++c) {
                const double aic = ai[c];
                const double* bc = b + static_cast<std::size_t>(c) * static_cast<std::size_t>(mc);
                for (int k = 0; k < mc; ++k)
                    o[k] += aic * bc[k];
            }
        }
        return true;
    }
    // For any other combination of kinds each element is computed by itself and stored through the
    // interface.
    for (int i = 0; i < fiNRows; ++i)
        for (int k = 0; k < mc; ++k)
            target.SetElem(i, k, DotProductRowCol(i, m, k));
    return true;
}

bool AkRectMatrix::ComputeProductMatrixTrans(const IAkRectMatrix& m, AkRectMatrix& target) const {
    // Computes this matrix times the transpose of m, so the column counts must agree. Element (i,
    // k) is the dot product of row i here with row k of m, and both rows are consecutive in
    // memory, so no transpose is formed.
    if (m.GetNCols() != fiNCols)
        return false;
    if (&target == this || static_cast<const IAkRectMatrix*>(&target) == &m) {
        AkRectMatrix result;
        if (!ComputeProductMatrixTrans(m, result))
            return false;
        target = result;
        return target.IsValidMatrix();
    }
    const int mr = m.GetNRows();
    if (!target.SetNRowsCols(fiNRows, mr, true))
        return false;
    double* out = target.fvData.data();
    if (m.GetMatrixType() == kDense) {
        const double* b = static_cast<const AkRectMatrix&>(m).fvData.data();
        for (int i = 0; i < fiNRows; ++i) {
            const double* ai = fvData.data() + Pos(i, 0);
            for (int k = 0; k < mr; ++k) {
                const double* bk = b + static_cast<std::size_t>(k) * static_cast<std::size_t>(fiNCols);
                double sum = 0.0;
                for (int c = 0; c < fiNCols; ++c)
                    sum += ai[c] * bk[c];
                out[static_cast<std::size_t>(i) * static_cast<std::size_t>(mr) + static_cast<std::size_t>(k)] = sum;
            }
        }
        return true;
    }
    for (int i = 0; i < fiNRows; ++i)
        for (int k = 0; k < mr; ++k)
            out[static_cast<std::size_t>(i) * static_cast<std::size_t>(mr) + static_cast<std::size_t>(k)] =
                DotProductRowRow(i, m, k);
    return true;
}

// Matrix times vector. v may be longer than the number of columns, and the excess is ignored. v
// and out must be different vectors, since out is written while v is still being read.
bool AkRectMatrix::ComputeRV(const std::vector<double>& v, std::vector<double>& out) const {
    if (v.size() < static_cast<std::size_t>(fiNCols))
        return false;
    if (out.size() != static_cast<std::size_t>(fiNRows))
        out.resize(static_cast<std::size_t>(fiNRows));
    ComputeRV(v.data(), out.data());
    return true;
}

// Checks nothing and has no failing path: v must supply fiNCols values and out must have room for
// fiNRows.
bool AkRectMatrix::ComputeRV(const double* v, double* out) const {
    const double* a = fvData.data();
    for (int i = 0; i < fiNRows; ++i) {
        const double* ai = a + Pos(i, 0);
        double sum = 0.0;
        for (int j = 0; j < fiNCols; ++j)
            sum += ai[j] * v[j];
        out[i] = sum;
    }
    return true;
}

// Vector times matrix. It adds v[i] times row i into out instead of taking a dot product per
// column, so the storage is read from front to back. out is zeroed before v is read, hence the two
// must not be the same vector.
bool AkRectMatrix::ComputeVR(const std::vector<double>& v, std::vector<double>& out) const {
    if (v.size() < static_cast<std::size_t>(fiNRows))
        return false;
    if (out.size() != static_cast<std::size_t>(fiNCols))
        out.resize(static_cast<std::size_t>(fiNCols));
    std::fill(out.begin(), out.end(), 0.0);
    double* o = out.data();
    for (int i = 0; i < fiNRows; ++i) {
        const double vi = v[static_cast<std::size_t>(i)];
        const double* ai = fvData.data() + Pos(i, 0);
        for (int j = 0; j < fiNCols; ++j)
            o[j] += vi * ai[j];
    }
    return true;
}

// The vector is given by its non-zero entries, and the result is a sum of scaled columns: idx {0,
// 2} with val {3, 5} gives 3 times column 0 plus 5 times column 2. Only the first and last index
// are range-checked, so the indices must ascend.
bool AkRectMatrix::ComputeRV(const std::vector<int>& idx, const std::vector<double>& val,
                             std::vector<double>& out) const {
    if (idx.size() != val.size())
        return false;
    if (!idx.empty() && (idx.back() >= fiNCols || idx.front() < 0))
        return false;
    if (out.size() != static_cast<std::size_t>(fiNRows))
        out.resize(static_cast<std::size_t>(fiNRows));
    std::fill(out.begin(), out.end(), 0.0);
    double* o = out.data();
    for (std::size_t k = 0; k < idx.size(); ++k) {
        const double x = val[k];
        const double* p = fvData.data() + idx[k];
        for (int i = 0; i < fiNRows; ++i, p += fiNCols)
            o[i] += *p * x;
    }
    return true;
}

// Counterpart for a sparse vector on the left: it adds up scaled rows, so the indices refer to
// rows here. The same ascending order is required for the check of the two ends to cover the rest.
bool AkRectMatrix::ComputeVR(const std::vector<int>& idx, const std::vector<double>& val,
                             std::vector<double>& out) const {
    if (idx.size() != val.size())
        return false;
    if (!idx.empty() && (idx.back() >= fiNRows || idx.front() < 0))
        return false;
    if (out.size() != static_cast<std::size_t>(fiNCols))
        out.resize(static_cast<std::size_t>(fiNCols));
    std::fill(out.begin(), out.end(), 0.0);
    double* o = out.data();
    for (std::size_t k = 0; k < idx.size(); ++k) {
        const double x = val[k];
        const double* row = fvData.data() + Pos(idx[k], 0);
        for (int j = 0; j < fiNCols; ++j)
            o[j] += row[j] * x;
    }
    return true;
}

// Computes v' R w for two sparse vectors placed at an offset in the matrix: with rowOffset = 2,
// vIdx {0, 3} reads rows 2 and 5. The ranges are tested at the first and last index, so both lists
// must ascend. An empty vector gives 0, and an index outside the matrix gives the missing value.
double AkRectMatrix::ComputeSpVRSpW(int rowOffset, const std::vector<int>& vIdx, const std::vector<double>& vVal,
                                    int colOffset, const std::vector<int>& wIdx,
                                    const std::vector<double>& wVal) const {
    const std::size_t nv = std::min(vIdx.size(), vVal.size());
    const std::size_t nw = std::min(wIdx.size(), wVal.size());
    if (nv > 0 && (static_cast<int64_t>(vIdx[nv - 1]) + rowOffset >= fiNRows ||
                   static_cast<int64_t>(vIdx[0]) + rowOffset < 0))
        return AkMV::Missing();
    if (nw > 0 && (static_cast<int64_t>(wIdx[nw - 1]) + colOffset >= fiNCols ||
                   static_cast<int64_t>(wIdx[0]) + colOffset < 0))
        return AkMV::Missing();
    // For each entry of w the inner sum gathers v' times that one column, which is then weighted
    // by the entry.
    double total = 0.0;
    for (std::size_t b = 0; b < nw; ++b) {
        const int col = wIdx[b] + colOffset;
        double inner = 0.0;
        for (std::size_t a = 0; a < nv; ++a)
            inner += vVal[a] * fvData[Pos(vIdx[a] + rowOffset, col)];
        total += wVal[b] * inner;
    }
    return total;
}

double AkRectMatrix::ComputeVRW(const std::vector<int>& vIdx, const std::vector<double>& vVal,
                                const std::vector<int>& wIdx, const std::vector<double>& wVal) const {
    return ComputeSpVRSpW(0, vIdx, vVal, 0, wIdx, wVal);
}

bool AkRectMatrix::ComputeRDiagV(const std::vector<double>& v, std::vector<double>& out) const {
    if (fiNRows <= 0 || fiNCols <= 0)
        return false;
    // v is treated as consecutive pieces of fiNCols values, and each piece is multiplied by the
    // same matrix. The division rounds down: a 2 x 3 matrix with 7 values makes 2 pieces and 4
    // results, and the seventh value is not used.
    const std::size_t b = v.size() / static_cast<std::size_t>(fiNCols);
    const std::size_t len = static_cast<std::size_t>(fiNRows) * b;
    if (out.size() != len)
        out.resize(len);
    for (std::size_t beta = 0; beta < b; ++beta)
        ComputeRV(v.data() + beta * static_cast<std::size_t>(fiNCols),
                  out.data() + beta * static_cast<std::size_t>(fiNRows));
    return true;
}

// Turns this matrix into the outer product v w'. Nothing is returned: vectors too long for an int
// leave the matrix unchanged, and a failed allocation shows in its sizes.
void AkRectMatrix::ComputeVecProduct(const std::vector<double>& v, const std::vector<double>& w) {
    if (!FitsInt(static_cast<int64_t>(v.size())) || !FitsInt(static_cast<int64_t>(w.size())))
        return;
    if (!Resize(static_cast<int>(v.size()), static_cast<int>(w.size())))
        return;
    // Every element is assigned, so the values that Resize left behind need no clearing.
    for (int i = 0; i < fiNRows; ++i) {
        double* row = fvData.data() + Pos(i, 0);
        const double vi = v[static_cast<std::size_t>(i)];
        for (int j = 0; j < fiNCols; ++j)
            row[j] = vi * w[static_cast<std::size_t>(j)];
    }
}

// ---------------------------------------------------------------------------------------
// Dot products

double AkRectMatrix::DotProductCol(int j, int k) const {
    if (j < 0 || j >= fiNCols || k < 0 || k >= fiNCols)
        return AkMV::Missing();
    // One pointer moves down the rows, and j and k are offsets within the current row.
    const double* p = fvData.data();
    double sum = 0.0;
    for (int r = 0; r < fiNRows; ++r, p += fiNCols)
        sum += p[j] * p[k];
    return sum;
}

double AkRectMatrix::DotProductRows(int i, int k) const {
    if (i < 0 || i >= fiNRows || k < 0 || k >= fiNRows)
        return AkMV::Missing();
    const double* a = fvData.data() + Pos(i, 0);
    const double* b = fvData.data() + Pos(k, 0);
    double sum = 0.0;
    for (int c = 0; c < fiNCols; ++c)
        sum += a[c] * b[c];
    return sum;
}

double AkRectMatrix::DotProductRowCol(int i, const IAkRectMatrix& m, int k) const {
    // m may have more rows than this matrix has columns, in which case the surplus rows do not
    // take part. ComputeMatrixProduct is stricter and asks for equality.
    if (i < 0 || i >= fiNRows || k < 0 || k >= m.GetNCols() || m.GetNRows() < fiNCols)
        return AkMV::Missing();
    const double* a = fvData.data() + Pos(i, 0);
    double sum = 0.0;
    if (m.GetMatrixType() == kDense) {
        const AkRectMatrix& dm = static_cast<const AkRectMatrix&>(m);
        const double* b = dm.fvData.data() + k;
        const std::size_t stride = static_cast<std::size_t>(dm.fiNCols);
        for (int c = 0; c < fiNCols; ++c, b += stride)
            sum += a[c] * *b;
        return sum;
    }
    for (int c = 0; c < fiNCols; ++c)
        sum += a[c] * m.GetElem(c, k);
    return sum;
}

double AkRectMatrix::DotProductColCol(int j, const AkRectMatrix& m, int k) const {
    if (j < 0 || j >= fiNCols || k < 0 || k >= m.fiNCols || m.fiNRows != fiNRows)
        return AkMV::Missing();
    const double* a = fvData.data() + j;
    const double* b = m.fvData.data() + k;
    double sum = 0.0;
    // The two matrices can differ in width, so each pointer advances by its own row length.
    for (int r = 0; r < fiNRows; ++r, a += fiNCols, b += m.fiNCols)
        sum += *a * *b;
    return sum;
}

// ---------------------------------------------------------------------------------------
// Copies, extraction and reshaping

bool AkRectMatrix::CopyRows(const IAkRectMatrix& m, int first, int count) {
    // Makes this matrix the rows first .. first + count - 1 of m. An empty selection is refused,
    // and the end is tested in 64 bits so that a large count cannot wrap around.
    if (first < 0 || count <= 0 || static_cast<int64_t>(first) + count > m.GetNRows())
        return false;
    const int type = m.GetMatrixType();
    if (type == kDense) {
        const int mc = m.GetNCols();
        // Taking rows from itself needs no temporary. The block moves towards the front, so the
        // forward copy reads a row before it is overwritten, and with first = 0 there is nothing
        // to move. The resize then cuts off the tail.
        if (&m == this) {
            // Moving a block of own rows to the front keeps the flat layout of each row.
            if (first > 0)
                std::copy(fvData.begin() + static_cast<std::ptrdiff_t>(Pos(first, 0)),
                          fvData.begin() + static_cast<std::ptrdiff_t>(Pos(first + count, 0)), fvData.begin());
            fiNRows = count;
            return ResizeNRowsCols(fvData, fiNRows, fiNCols);
        }
        if (!SetNRowsCols(count, mc, true))
            return false;
        const AkRectMatrix& dm = static_cast<const AkRectMatrix&>(m);
        std::copy(dm.fvData.begin() + static_cast<std::ptrdiff_t>(dm.Pos(first, 0)),
                  dm.fvData.begin() + static_cast<std::ptrdiff_t>(dm.Pos(first + count, 0)), fvData.begin());
        return true;
    }
    if (type == kSparse) {
        if (!SetNRowsCols(count, m.GetNCols(), true))
            return false;
        // A sparse source writes its own rows into this matrix, which has been set to zeros. If
        // one row fails, those already copied remain.
        for (int r = 0; r < count; ++r) {
            if (!m.CopyRowToRow(first + r, r, *this))
                return false;
        }
        return true;
    }
    return false;
}

// The target must be dense, already sized and of the same width, since this method does not resize
// it. Copying a row onto itself is answered at once, and two different rows of one matrix do not
// overlap.
bool AkRectMatrix::CopyRowToRow(int i, int k, IAkRectMatrix& target) const {
    if (i < 0 || i >= fiNRows || k < 0 || k >= target.GetNRows() || target.GetNCols() != fiNCols ||
        target.GetMatrixType() != kDense)
        return false;
    AkRectMatrix& t = static_cast<AkRectMatrix&>(target);
    if (&t == this && i == k)
        return true;
    const double* src = fvData.data() + Pos(i, 0);
    std::copy(src, src + fiNCols, t.fvData.data() + t.Pos(k, 0));
    return true;
}

// Places copies of this matrix along the diagonal of a zero target. Two copies of a 2 x 3 matrix
// give 4 x 6, and row 0 of the second copy starts at element (2, 3).
bool AkRectMatrix::CreateBlockDiagonal(int copies, IAkRectMatrix& target) const {
    if (copies <= 0 || fiNRows <= 0 || fiNCols <= 0 || target.GetMatrixType() != kDense)
        return false;
    const int64_t tr = static_cast<int64_t>(fiNRows) * copies;
    const int64_t tc = static_cast<int64_t>(fiNCols) * copies;
    if (!FitsInt(tr) || !FitsInt(tc))
        return false;
    // Sizing the target would wipe the source, so the work is repeated from a copy, provided that
    // the copy could be allocated.
    if (&target == this) {
        AkRectMatrix self(*this);
        return self.IsValidMatrix() && self.CreateBlockDiagonal(copies, target);
    }
    AkRectMatrix& t = static_cast<AkRectMatrix&>(target);
    if (!t.SetNRowsCols(static_cast<int>(tr), static_cast<int>(tc), true))
        return false;
    for (int beta = 0; beta < copies; ++beta) {
        for (int r = 0; r < fiNRows; ++r) {
            const double* src = fvData.data() + Pos(r, 0);
            std::copy(src, src + fiNCols, t.fvData.data() + t.Pos(beta * fiNRows + r, beta * fiNCols));
        }
    }
    return true;
}

// Returns the number of columns taken, or -1 on failure. The last index is tested up front and
// refuses the call when too large. Other indices out of range are skipped, so {-1, 0, 2} on three
// columns yields 2. The order of the list is kept, and a repeated index yields a repeated column.
int AkRectMatrix::ExtractColumns(const std::vector<int>& indices, IAkRectMatrix& target) const {
    if (target.GetMatrixType() != kDense)
        return -1;
    if (!indices.empty() && indices.back() >= fiNCols)
        return -1;
    if (&target == this) {
        AkRectMatrix self(*this);
        return self.IsValidMatrix() ? self.ExtractColumns(indices, target) : -1;
    }
    // Counts with the same condition that the copy loop uses for skipping, so the target has
    // exactly as many columns as q will fill.
    int count = 0;
    for (int c : indices)
        count += (c >= 0 && c < fiNCols) ? 1 : 0;
    AkRectMatrix& t = static_cast<AkRectMatrix&>(target);
    if (!t.SetNRowsCols(fiNRows, count, true))
        return -1;
    int q = 0;
    for (int c : indices) {
        if (c < 0 || c >= fiNCols)
            continue;
        for (int r = 0; r < fiNRows; ++r)
            t.fvData[t.Pos(r, q)] = fvData[Pos(r, c)];
        ++q;
    }
    return count;
}

// Row counterpart of ExtractColumns with the same return values and the same skipping rule. Rows
// are consecutive, so each is copied in one piece.
int AkRectMatrix::ExtractRows(const std::vector<int>& indices, IAkRectMatrix& target) const {
    if (target.GetMatrixType() != kDense)
        return -1;
    if (!indices.empty() && indices.back() >= fiNRows)
        return -1;
    if (&target == this) {
        AkRectMatrix self(*this);
        return self.IsValidMatrix() ? self.ExtractRows(indices, target) : -1;
    }
    int count = 0;
    for (int r : indices)
        count += (r >= 0 && r < fiNRows) ? 1 : 0;
    AkRectMatrix& t = static_cast<AkRectMatrix&>(target);
    if (!t.SetNRowsCols(count, fiNCols, true))
        return -1;
    int q = 0;
    for (int r : indices) {
        if (r < 0 || r >= fiNRows)
            continue;
        const double* src = fvData.data() + Pos(r, 0);
        std::copy(src, src + fiNCols, t.fvData.data() + t.Pos(q, 0));
        ++q;
    }
    return count;
}

// Puts k zero columns in front, so element (r, c) moves to (r, c + k). The zeros come from sizing
// the target.
bool AkRectMatrix::ShiftColumns(int k, IAkRectMatrix& target) const {
    if (k < 0 || fiNRows <= 0 || fiNCols <= 0 || target.GetMatrixType() != kDense)
        return false;
    const int64_t tc = static_cast<int64_t>(fiNCols) + k;
    if (!FitsInt(tc))
        return false;
    if (&target == this) {
        AkRectMatrix self(*this);
        return self.IsValidMatrix() && self.ShiftColumns(k, target);
    }
    AkRectMatrix& t = static_cast<AkRectMatrix&>(target);
    if (!t.SetNRowsCols(fiNRows, static_cast<int>(tc), true))
        return false;
    for (int r = 0; r < fiNRows; ++r) {
        const double* src = fvData.data() + Pos(r, 0);
        std::copy(src, src + fiNCols, t.fvData.data() + t.Pos(r, k));
    }
    return true;
}

bool AkRectMatrix::ShiftRows(int k, IAkRectMatrix& target) const {
    if (k < 0 || fiNRows <= 0 || fiNCols <= 0 || target.GetMatrixType() != kDense)
        return false;
    const int64_t tr = static_cast<int64_t>(fiNRows) + k;
    if (!FitsInt(tr))
        return false;
    if (&target == this) {
        AkRectMatrix self(*this);
        return self.IsValidMatrix() && self.ShiftRows(k, target);
    }
    AkRectMatrix& t = static_cast<AkRectMatrix&>(target);
    if (!t.SetNRowsCols(static_cast<int>(tr), fiNCols, true))
        return false;
    // The width stays the same, so the whole storage can be copied in one run behind the k zero
    // rows.
    std::copy(fvData.begin(), fvData.end(), t.fvData.begin() + static_cast<std::ptrdiff_t>(t.Pos(k, 0)));
    return true;
}

// Returns the new number of columns. The vector is lengthened first and the rows are then spread
// out within it. A 2 x 2 matrix stored as 1 2 3 4 becomes 1 2 0 3 4 0.
int AkRectMatrix::AddColumn() {
    if (fiNRows < 0 || fiNCols < 0)
        return -1;
    const int oldCols = fiNCols;
    int rows = fiNRows;
    int cols = fiNCols + 1;
    if (!ResizeNRowsCols(fvData, rows, cols)) {
        fiNRows = fiNCols = -1;
        return -1;
    }
    fiNCols = cols;
    // Move the rows to their wider places, the last row first.
    double* p = fvData.data();
    // Starting with row 0 would overwrite the beginning of row 1 before it had moved. Within a row
    // the copy runs from the end because the new place overlaps the old one to the right.
    for (int i = fiNRows - 1; i >= 0; --i) {
        double* src = p + static_cast<std::size_t>(i) * static_cast<std::size_t>(oldCols);
        double* dst = p + Pos(i, 0);
        std::copy_backward(src, src + oldCols, dst + oldCols);
        dst[oldCols] = 0.0;
    }
    return fiNCols;
}

// Adds a times column k of m to column j. m may be this matrix, even with k equal to j, because
// each row reads its own element before writing it.
bool AkRectMatrix::AddToColumn(int j, const AkRectMatrix& m, int k, double a) {
    if (j < 0 || j >= fiNCols || k < 0 || k >= m.fiNCols || m.fiNRows != fiNRows)
        return false;
    for (int r = 0; r < fiNRows; ++r)
        fvData[Pos(r, j)] += a * m.fvData[m.Pos(r, k)];
    return true;
}

// Requires a square matrix and refuses others unchanged.
bool AkRectMatrix::AddToDiagonal(double a) {
    if (fiNRows != fiNCols)
        return false;
    for (int i = 0; i < fiNRows; ++i)
        fvData[Pos(i, i)] += a;
    return true;
}

bool AkRectMatrix::ColScale(int j, double a) {
    if (j < 0 || j >= fiNCols)
        return false;
    for (int r = 0; r < fiNRows; ++r)
        fvData[Pos(r, j)] *= a;
    return true;
}

bool AkRectMatrix::ZeroOutCol(int j) {
    if (j < 0 || j >= fiNCols)
        return false;
    for (int r = 0; r < fiNRows; ++r)
        fvData[Pos(r, j)] = 0.0;
    return true;
}

// A square matrix is transposed in place by swapping each element below the diagonal with its
// mirror image. Other shapes go through a second vector, and if that cannot be allocated the
// matrix is lost and marked -1 by -1.
void AkRectMatrix::Transpose() {
    if (fiNRows < 0 || fiNCols < 0)
        return;
    if (fiNRows == fiNCols) {
        for (int i = 0; i < fiNRows; ++i)
            for (int j = 0; j < i; ++j)
                std::swap(fvData[Pos(i, j)], fvData[Pos(j, i)]);
        return;
    }
    std::vector<double> t;
    try {
        t.resize(fvData.size());
    } catch (const std::bad_alloc&) {
        fiNRows = fiNCols = -1;
        Release(fvData);
        return;
    }
    const std::size_t rows = static_cast<std::size_t>(fiNRows);
    // Rows of the result have the old row count as their length. In a 2 x 3 matrix the element (0,
    // 2) moves from position 2 to 2 * 2 + 0 = 4.
    for (int i = 0; i < fiNRows; ++i)
        for (int j = 0; j < fiNCols; ++j)
            t[static_cast<std::size_t>(j) * rows + static_cast<std::size_t>(i)] = fvData[Pos(i, j)];
    fvData.swap(t);
    std::swap(fiNRows, fiNCols);
}

// Cuts the row's stretch out of the storage so that later rows move up by one. Removing the last
// remaining row frees the storage but keeps the column count.
bool AkRectMatrix::DeleteOneRow(int i) {
    if (i < 0 || i >= fiNRows)
        return false;
    fvData.erase(fvData.begin() + static_cast<std::ptrdiff_t>(Pos(i, 0)),
                 fvData.begin() + static_cast<std::ptrdiff_t>(Pos(i + 1, 0)));
    --fiNRows;
    if (fiNRows == 0)
        Release(fvData);
    return true;
}

bool AkRectMatrix::DeleteOneCol(int j) {
    if (j < 0 || j >= fiNCols)
        return false;
    double* p = fvData.data();
    // r runs over the old positions and w over the kept ones. w never gets ahead of r, so the
    // values can be packed down in place. For 2 x 3 and j = 1 the positions 0, 2, 3 and 5 survive.
    std::size_t w = 0, r = 0;
    for (int i = 0; i < fiNRows; ++i) {
        for (int c = 0; c < fiNCols; ++c, ++r) {
            if (c != j)
                p[w++] = p[r];
        }
    }
    --fiNCols;
    fvData.resize(w);
    if (fiNCols == 0)
        Release(fvData);
    return true;
}

bool AkRectMatrix::CopyColToCol(int j, int k, AkRectMatrix& target) const {
    if (j < 0 || j >= fiNCols || k < 0 || k >= target.fiNCols || target.fiNRows != fiNRows)
        return false;
    for (int r = 0; r < fiNRows; ++r)
        target.fvData[target.Pos(r, k)] = fvData[Pos(r, j)];
    return true;
}

// Writes column j of m into row i, so m must have as many rows as this matrix has columns.
bool AkRectMatrix::CopyColToRow(const AkRectMatrix& m, int j, int i) {
    if (j < 0 || j >= m.fiNCols || i < 0 || i >= fiNRows || m.fiNRows != fiNCols)
        return false;
    // Within one matrix the row and the column cross. With i = 2 and j = 0 the first step
    // overwrites (2, 0), which the step c = 2 still has to read, so the column is taken from a
    // copy.
    if (&m == this) {
        AkRectMatrix self(*this);
        return self.IsValidMatrix() && CopyColToRow(self, j, i);
    }
    double* row = fvData.data() + Pos(i, 0);
    for (int c = 0; c < fiNCols; ++c)
        row[c] = m.fvData[m.Pos(c, j)];
    return true;
}

// Replaces this matrix with columns first .. first + count - 1 of m, so its former shape does not
// matter. When m is this matrix a copy serves as the source, because the resize discards the old
// layout.
bool AkRectMatrix::CopyColumns(const AkRectMatrix& m, int first, int count) {
    if (first < 0 || count < 1 || static_cast<int64_t>(first) + count > m.fiNCols)
        return false;
    if (&m == this) {
        AkRectMatrix self(*this);
        return self.IsValidMatrix() && CopyColumns(self, first, count);
    }
    if (!SetNRowsCols(m.fiNRows, count, true))
        return false;
    for (int r = 0; r < fiNRows; ++r) {
        const double* src = m.fvData.data() + m.Pos(r, first);
        std::copy(src, src + count, fvData.data() + Pos(r, 0));
    }
    return true;
}

// Spreads the rows or columns over the positions that are members of the set and leaves zeros at
// the others. With a set of size 4 holding 1 and 3, row 0 goes to row 1 and row 1 to row 3.
bool AkRectMatrix::Expand(const AkBitSet& set, bool byRows, AkRectMatrix& target) const {
    if (&target == this) {
        AkRectMatrix self(*this);
        return self.IsValidMatrix() && self.Expand(set, byRows, target);
    }
    const int s = set.Size();
    if (byRows) {
        if (!target.Resize(s, fiNCols))
            return false;
        target.Clear();
        // next is the source row to place and advances only at a member of the set. The walk ends
        // when either side runs out: surplus members keep zero rows, and surplus source rows are
        // not copied.
        int next = 0;
        for (int p = 0; p < s && next < fiNRows; ++p) {
            if (!set.IsIn(p))
                continue;
            const double* src = fvData.data() + Pos(next, 0);
            std::copy(src, src + fiNCols, target.fvData.data() + target.Pos(p, 0));
            ++next;
        }
    } else {
        if (!target.Resize(fiNRows, s))
            return false;
        target.Clear();
        int next = 0;
        for (int p = 0; p < s && next < fiNCols; ++p) {
            if (!set.IsIn(p))
                continue;
            for (int r = 0; r < fiNRows; ++r)
                target.fvData[target.Pos(r, p)] = fvData[Pos(r, next)];
            ++next;
        }
    }
    return true;
}

// Appends the rows of m below the own ones, and the widths must match.
bool AkRectMatrix::ExpandRectangular(const AkRectMatrix& m) {
    if (m.fiNCols != fiNCols || fiNRows < 0 || m.fiNRows < 0)
        return false;
    const int64_t rows = static_cast<int64_t>(fiNRows) + m.fiNRows;
    if (!FitsInt(rows))
        return false;
    // The joined data is built aside and swapped in at the end. A failed allocation therefore
    // leaves this matrix unchanged, unlike in AddRow, and m may be this matrix itself.
    std::vector<double> joined;
    try {
        joined.reserve(fvData.size() + m.fvData.size());
        joined.insert(joined.end(), fvData.begin(), fvData.end());
        joined.insert(joined.end(), m.fvData.begin(), m.fvData.end());
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    fvData.swap(joined);
    fiNRows = static_cast<int>(rows);
    return true;
}

// Borders this n by n matrix A with the rows of m, giving the square matrix with A at the upper
// left, m below it, m' to its right and zeros in the remaining corner. The target is sized before
// it is filled, so a target that is also an operand is built in a temporary.
bool AkRectMatrix::ExpandSquare(const AkRectMatrix& m, AkRectMatrix& target) const {
    const int n = fiNRows;
    if (n <= 0 || fiNCols != n || m.fiNCols != n || m.fiNRows < 0)
        return false;
    const int64_t order = static_cast<int64_t>(n) + m.fiNRows;
    if (!FitsInt(order))
        return false;
    if (&target == this || &target == &m) {
        AkRectMatrix result;
        if (!ExpandSquare(m, result))
            return false;
        target = result;
        return target.IsValidMatrix();
    }
    const int t = static_cast<int>(order);
    if (!target.SetNRowsCols(t, t, true))
        return false;
    double* out = target.fvData.data();
    const std::size_t st = static_cast<std::size_t>(t);
    for (int i = 0; i < n; ++i)
        std::copy(fvData.data() + Pos(i, 0), fvData.data() + Pos(i, 0) + n, out + static_cast<std::size_t>(i) * st);
    // Each element of m is written twice, at mirrored places. With n = 3 and two rows in m,
    // element (1, 0) goes to (4, 0) and (0, 4) of the 5 x 5 result.
    for (int q = 0; q < m.fiNRows; ++q) {
        for (int c = 0; c < n; ++c) {
            const double x = m.fvData[m.Pos(q, c)];
            out[static_cast<std::size_t>(n + q) * st + static_cast<std::size_t>(c)] = x;
            out[static_cast<std::size_t>(c) * st + static_cast<std::size_t>(n + q)] = x;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Diagnostic dumps

void AkRectMatrix::Display() const {
    AkDisplay_820::DisplayText(1, "AkRectMatrix display start");
    AkDisplay_820::DisplayI("Number of rows", fiNRows);
    AkDisplay_820::DisplayI("Number of columns", fiNCols);
    // A matrix without columns has no row data to point at, so only its sizes are shown. The sizes
    // printed above also reveal the -1 by -1 state after a failed allocation.
    if (fiNCols > 0) {
        for (int i = 0; i < fiNRows; ++i)
            AkDisplay_820::DisplayDA("row  " + std::to_string(i) + ": ", fvData.data() + Pos(i, 0), fiNCols, false);
    }
    AkDisplay_820::DisplayText(1, "AkRectMatrix display end");
}

void AkRectMatrix::DisplayF() const { rectkinds::DisplayFullRows(*this, "AkRectMatrix"); }

} // namespace ReVero_820
