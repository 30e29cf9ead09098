/*
 * Stores a matrix whose rows all own the same number of slots, fiM, in two parallel flat arrays:
 * one column index and one value per slot. An index of -1 marks an empty slot, and lookups rely on
 * ascending indices within a row. Appending and sizing methods enlarge the storage before they
 * change the row count, so a failed allocation leaves the old rows readable. Products and
 * extractions walk the slots, and their results leave through SetElem or as whole rows through
 * WriteRow. Several const methods share the two work arrays as scratch, so such calls on one
 * object must not overlap.
 */
#include "statbase/matrix/AkSparseRectMatrix.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkMathFun.h"
#include "statbase/matrix/AkRectMatrix.h"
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

// Both values must agree with what GetMatrixType returns, because a static_cast to the concrete
// class follows the comparison with no further check.
constexpr int kDense = 0;
constexpr int kSparse = 1;

// Widens before multiplying, so products such as rows times slots are formed in size_t and not in
// int. A negative argument would wrap to a huge number, so callers check the sign first.
inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction and storage

AkSparseRectMatrix::AkSparseRectMatrix(int capacity, int columns, int m)
    : fiNRows(0), fiCapacity(capacity > 0 ? capacity : 0), fiNCols(columns > 0 ? columns : 0), fiM(m > 0 ? m : 0),
      fvWorkValues(U(m > 0 ? m : 0), 0.0), fvWorkIndices(U(m > 0 ? m : 0), 0) {
    // Negative arguments have already become 0. Capacity 10 with m 3 gives 30 slots, each empty:
    // index -1 and value 0.
    SizeStorage();
}

AkSparseRectMatrix::~AkSparseRectMatrix() = default;

// Brings both arrays to fiCapacity times fiM slots. Since the row stride does not change, resize
// keeps every old row in its place and fills only the added slots. It reads fiCapacity, so callers
// set that first and put it back when the result is false.
bool AkSparseRectMatrix::SizeStorage() {
    const std::size_t len = U(fiCapacity) * U(fiM);
    try {
        fvValues.resize(len, 0.0);
        fvIndices.resize(len, -1);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// Makes room for one more row without counting it; the caller fills the slots and then raises
// fiNRows.
bool AkSparseRectMatrix::GrowForAppend() {
    if (fiNRows < fiCapacity)
        return true;
    // Grows by half, giving 10, 15, 22, 33. The jump to 10 is needed for tiny capacities: half of
    // 0 or 1 rounds to 0, so they would never grow. The sum is taken in 64 bits because it can
    // exceed int.
    const int64_t grown = fiCapacity <= 6 ? 10 : static_cast<int64_t>(fiCapacity) + fiCapacity / 2;
    if (grown > std::numeric_limits<int>::max())
        return false;
    const int old = fiCapacity;
    fiCapacity = static_cast<int>(grown);
    if (!SizeStorage()) {
        fiCapacity = old;
        return false;
    }
    return true;
}

// A matrix with no rows yet passes as long as it has capacity, columns and at least one slot per
// row. More slots than columns cannot hold distinct ascending indices, hence the upper limit on
// fiM.
bool AkSparseRectMatrix::IsValidMatrix() const {
    return fiNRows >= 0 && fiNRows <= fiCapacity && fiCapacity > 0 && fiNCols > 0 && fiM > 0 && fiM <= fiNCols;
}

// ---------------------------------------------------------------------------------------
// Element and row access

int AkSparseRectMatrix::FindIndex(int i, int j) const {
    // Returns the slot position within row i, not a column, or -1 if the row has no slot for j.
    // The row number is not checked here, so callers must pass an existing row.
    if (fiM <= 0)
        return -1;
    const int* idx = fvIndices.data() + Base(i);
    // The test on j keeps a search for -1 from matching an empty slot.
    if (fiM == 1)
        return idx[0] == j && j >= 0 ? 0 : -1;
    // With ascending indices the first and last slots bound the row. A row of nothing but empty
    // slots also ends here, since its last index, -1, is below any valid j.
    if (j < idx[0] || j > idx[fiM - 1] || j < 0)
        return -1;
    // Binary search: for indices 1, 4, 7, 9 and j 7, mid is first 1 (index 4, too small), then 2,
    // which matches and is returned.
    int lo = 0, hi = fiM - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (idx[mid] == j)
            return mid;
        if (idx[mid] < j)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// A column without a slot reads as 0. Present is asked as well because a narrowing Resize can
// leave stored indices beyond the last column.
double AkSparseRectMatrix::GetElem(int i, int j) const {
    const int k = FindIndex(i, j);
    return k < 0 || !Present(j) ? 0.0 : fvValues[Base(i) + U(k)];
}

bool AkSparseRectMatrix::SetElem(int i, int j, double x) {
    const int k = FindIndex(i, j);
    if (k >= 0 && Present(j)) {
        fvValues[Base(i) + U(k)] = x;
        return true;
    }
    // No slot can be added to a row, so a non-zero value for a column without one is refused.
    // Writing 0 there succeeds, because the element already reads as 0.
    return x == 0.0;
}

// Hands out the raw slots, fiM of each, so empty ones appear as index -1.
bool AkSparseRectMatrix::GetRow(int i, std::vector<int>& indices, std::vector<double>& values) const {
    if (!IsRow(i))
        return false;
    if (indices.size() != U(fiM))
        indices.resize(U(fiM));
    if (values.size() != U(fiM))
        values.resize(U(fiM));
    std::copy(fvIndices.begin() + static_cast<std::ptrdiff_t>(Base(i)),
              fvIndices.begin() + static_cast<std::ptrdiff_t>(Base(i + 1)), indices.begin());
    std::copy(fvValues.begin() + static_cast<std::ptrdiff_t>(Base(i)),
              fvValues.begin() + static_cast<std::ptrdiff_t>(Base(i + 1)), values.begin());
    return true;
}

// The pointers lead into this matrix's own arrays and cover fiM entries. Any call that reallocates
// the storage, such as AddRow or Resize, leaves them dangling.
bool AkSparseRectMatrix::GetRow(int i, const int*& indices, const double*& values) const {
    if (!IsRow(i))
        return false;
    indices = fvIndices.data() + Base(i);
    values = fvValues.data() + Base(i);
    return true;
}

bool AkSparseRectMatrix::GetRow(int i, std::vector<double>& v) const {
    if (!IsRow(i))
        return false;
    // Expands the row to one value per column; columns without a slot keep the 0 written here.
    v.assign(U(fiNCols), 0.0);
    const int* idx = fvIndices.data() + Base(i);
    const double* val = fvValues.data() + Base(i);
    for (int t = 0; t < fiM; ++t) {
        if (Present(idx[t]))
            v[U(idx[t])] = val[t];
    }
    return true;
}

bool AkSparseRectMatrix::GetCol(int j, std::vector<double>& v) const {
    if (j < 0 || j >= fiNCols)
        return false;
    v.assign(U(fiNRows), 0.0);
    // Compares slot by slot, so the result does not depend on the order of indices in a row. A row
    // without column j keeps its 0.
    for (int r = 0; r < fiNRows; ++r) {
        const int* idx = fvIndices.data() + Base(r);
        for (int t = 0; t < fiM; ++t) {
            if (idx[t] == j) {
                v[U(r)] = fvValues[Base(r) + U(t)];
                break;
            }
        }
    }
    return true;
}

bool AkSparseRectMatrix::CopyColToVec(int j, std::vector<double>& v) const {
    return GetCol(j, v);
}

// Turns row storage into one list of rows and values per column. Rows are visited in ascending
// order, so each list is ascending too: if rows 0 and 1 both store column 2, list 2 holds 0, 1. A
// stored zero is listed like any other value.
bool AkSparseRectMatrix::GetSparseMatrixColumns(std::vector<std::vector<int>>& colRows,
                                                std::vector<std::vector<double>>& colValues) const {
    // The lists are only appended to, so leftover content would mix with the new entries;
    // non-empty arguments are refused and left alone.
    if (!colRows.empty() || !colValues.empty())
        return false;
    colRows.resize(U(fiNCols));
    colValues.resize(U(fiNCols));
    for (int r = 0; r < fiNRows; ++r) {
        const int* idx = fvIndices.data() + Base(r);
        const double* val = fvValues.data() + Base(r);
        for (int t = 0; t < fiM; ++t) {
            if (!Present(idx[t]))
                continue;
            colRows[U(idx[t])].push_back(r);
            colValues[U(idx[t])].push_back(val[t]);
        }
    }
    return true;
}

bool AkSparseRectMatrix::CreateFullMatrix(AkRectMatrix& target) const {
    if (target.GetNRows() != fiNRows || target.GetNCols() != fiNCols) {
        if (!target.Resize(fiNRows, fiNCols))
            return false;
    }
    // The loop below writes stored columns only, so the rest of the target depends on this call.
    target.Clear();
    // The dense target is row-major: with 5 columns, row 2 column 3 is element 2 * 5 + 3 = 13.
    double* out = target.AsVector().data();
    for (int r = 0; r < fiNRows; ++r) {
        const int* idx = fvIndices.data() + Base(r);
        const double* val = fvValues.data() + Base(r);
        for (int t = 0; t < fiM; ++t) {
            if (Present(idx[t]))
                out[U(r) * U(fiNCols) + U(idx[t])] = val[t];
        }
    }
    return true;
}

void AkSparseRectMatrix::ExtractLastCol(std::vector<double>& out) const {
    out.clear();
    for (int r = 0; r < fiNRows; ++r) {
        // Ascending order means the last column can only sit in the last slot, so one look per row
        // is enough. With fiM 0 this subtraction wraps around, and the fiM test in the next
        // statement must come first to keep it from being used as a subscript.
        const std::size_t last = Base(r) + U(fiM) - 1;
        out.push_back(fiM > 0 && fvIndices[last] == fiNCols - 1 ? fvValues[last] : 0.0);
    }
}

// ---------------------------------------------------------------------------------------
// Appending and sizing

int AkSparseRectMatrix::AddRow() {
    // Returns the new row count, so the added row is that number minus one; -1 means the storage
    // could not grow.
    if (!GrowForAppend())
        return -1;
    return ++fiNRows;
}

int AkSparseRectMatrix::AddRow(const AkSparseVector& v) {
    // The vector must bring exactly fiM elements, since a row has neither spare slots nor room for
    // more. Checking all this before growing leaves the matrix untouched when the vector does not
    // fit.
    if (v.GetNElements() != fiM || v.GetMinVecSize() > fiNCols || (fiM > 0 && v.GetIndex(0) < 0))
        return -1;
    if (!GrowForAppend())
        return -1;
    const std::size_t b = Base(fiNRows);
    const std::vector<int>& idx = v.GetIndices();
    const std::vector<double>& val = v.GetValues();
    for (int t = 0; t < fiM; ++t) {
        fvIndices[b + U(t)] = idx[U(t)];
        fvValues[b + U(t)] = val[U(t)];
    }
    // The count is raised only after the slots are filled; the result is again the row count, not
    // the row number.
    return ++fiNRows;
}

// Appends fiM consecutive elements of v, beginning at position start, with offset subtracted from
// each index. For indices 2, 5, 6, 9, offset 5, start 1 and fiM 2, the new row holds columns 0 and
// 1.
int AkSparseRectMatrix::AddRow(const AkSparseVector& v, int offset, int start) {
    const int n = v.GetNElements();
    if (offset < 0 || offset >= v.GetMinVecSize() || n < fiM || fiM <= 0)
        return -1;
    const std::vector<int>& idx = v.GetIndices();
    const std::vector<double>& val = v.GetValues();
    // A negative start asks for the position to be searched from offset; if the search also yields
    // a negative number, the next test refuses the call.
    if (start < 0)
        start = AkMathFun::BinSearch(idx, 0, n - 1, offset, false);
    // The last element taken is start + fiM - 1 and must exist in v. The sum is 64-bit because a
    // large start could overflow int.
    if (start < 0 || static_cast<int64_t>(start) + fiM - 1 >= n)
        return -1;
    // The taken indices must land inside the row: not before column 0, not past the last.
    if (idx[U(start)] - offset < 0 || idx[U(start + fiM - 1)] - offset >= fiNCols)
        return -1;
    if (!GrowForAppend())
        return -1;
    const std::size_t b = Base(fiNRows);
    for (int t = 0; t < fiM; ++t) {
        fvIndices[b + U(t)] = idx[U(start + t)] - offset;
        fvValues[b + U(t)] = val[U(start + t)];
    }
    return ++fiNRows;
}

// Capacity and allocated memory stay as they are. Refilling the slots matters because AddRow
// without arguments exposes them as they stand, so old numbers would reappear.
void AkSparseRectMatrix::Clear() {
    fiNRows = 0;
    std::fill(fvValues.begin(), fvValues.end(), 0.0);
    std::fill(fvIndices.begin(), fvIndices.end(), -1);
}

bool AkSparseRectMatrix::Resize(int rows, int cols) {
    if (rows < 0)
        rows = 0;
    if (cols < 0)
        cols = 0;
    // Fewer columns than stored elements per row would change the row stride and turn every
    // stored row into another one: refused.
    if (cols < fiM)
        return false;
    // Kept so that a failed allocation can be undone; the row and column counts are not touched
    // until storage is there.
    const int oldCapacity = fiCapacity;
    if (rows > fiCapacity) {
        // Leaves headroom of half the request: 20 rows on a smaller capacity give 30. A request
        // within capacity changes the counts only and keeps the slots.
        const int64_t grown = static_cast<int64_t>(rows) + rows / 2;
        if (grown > std::numeric_limits<int>::max())
            return false;
        fiCapacity = static_cast<int>(grown);
    }
    if (!SizeStorage()) {
        fiCapacity = oldCapacity;
        return false;
    }
    fiNRows = rows;
    fiNCols = cols;
    return true;
}

bool AkSparseRectMatrix::SetNRowsCols(int rows, int cols, bool /*zero*/) {
    if (rows < 0)
        rows = 0;
    const int oldCapacity = fiCapacity;
    if (rows > fiCapacity) {
        // Adds one and a half times the request to the present capacity, unlike Resize, which
        // ignores the old one: capacity 10 and 20 rows give 40.
        const int64_t grown = static_cast<int64_t>(fiCapacity) + rows + rows / 2;
        if (grown > std::numeric_limits<int>::max())
            return false;
        fiCapacity = static_cast<int>(grown);
    }
    if (!SizeStorage()) {
        fiCapacity = oldCapacity;
        return false;
    }
    fiNRows = rows;
    // Where Resize refuses fewer columns than fiM, this sets the column count to 0 and still
    // returns true. A caller that needs the requested width has to compare the count afterwards,
    // as CopyRows does.
    fiNCols = cols < 0 || cols < fiM ? 0 : cols;
    return true;
}

// Replaces all slots of an existing row, so the old indices disappear too. The vector must meet
// the same conditions as in AddRow, and a refusal leaves the row as it was.
bool AkSparseRectMatrix::SetRow(int i, const AkSparseVector& v) {
    if (!IsRow(i) || v.GetNElements() != fiM || v.GetMinVecSize() > fiNCols || (fiM > 0 && v.GetIndex(0) < 0))
        return false;
    const std::size_t b = Base(i);
    const std::vector<int>& idx = v.GetIndices();
    const std::vector<double>& val = v.GetValues();
    for (int t = 0; t < fiM; ++t) {
        fvIndices[b + U(t)] = idx[U(t)];
        fvValues[b + U(t)] = val[U(t)];
    }
    return true;
}

bool AkSparseRectMatrix::WriteRow(IAkRectMatrix& target, int row, const std::vector<int>& idx,
                                  const std::vector<double>& val) {
    // A dense row is cleared and then filled from the pairs, ignoring indices outside it, so the
    // number of pairs is free. Other targets go through SetRow; for a sparse one the pairs must
    // then match its slots per row exactly, or false comes back.
    if (target.GetMatrixType() == kDense) {
        AkRectMatrix& d = static_cast<AkRectMatrix&>(target);
        const int cols = d.GetNCols();
        // This has to precede the pointer arithmetic below, which goes straight into the dense
        // storage.
        if (row < 0 || row >= d.GetNRows())
            return false;
        double* out = d.AsVector().data() + U(row) * U(cols);
        std::fill(out, out + cols, 0.0);
        for (std::size_t t = 0; t < idx.size(); ++t) {
            if (idx[t] >= 0 && idx[t] < cols)
                out[idx[t]] = val[t];
        }
        return true;
    }
    return target.SetRow(row, AkSparseVector(idx, val));
}

// ---------------------------------------------------------------------------------------
// Norms, products and dot products

double AkSparseRectMatrix::ColNorm(int j) const {
    // A column outside the matrix yields the missing value and not 0, which is the norm of a
    // column of zeros.
    if (j < 0 || j >= fiNCols)
        return AkMV::Missing();
    double s = 0.0;
    for (int r = 0; r < fiNRows; ++r) {
        const int k = FindIndex(r, j);
        // A row without a slot for j holds 0 there and adds nothing to the sum of squares.
        if (k >= 0) {
            const double x = fvValues[Base(r) + U(k)];
            s += x * x;
        }
    }
    return std::sqrt(s);
}

double AkSparseRectMatrix::RowNorm(int i) const {
    if (!IsRow(i))
        return AkMV::Missing();
    const double* val = fvValues.data() + Base(i);
    // Blas1 is called only for two or more values; one value is its own norm up to sign. All slots
    // are summed without looking at their indices, which works because empty slots are created
    // with value 0. Values 3 and 4 give 5.
    if (fiM < 2)
        return fiM == 0 ? 0.0 : std::fabs(val[0]);
    return Blas1::DNrm2(fiM, val, 1);
}

bool AkSparseRectMatrix::IsRowZero(int i) const {
    // False therefore also covers a bad row number or a matrix without columns.
    if (fiNCols == 0 || !IsRow(i))
        return false;
    const double* val = fvValues.data() + Base(i);
    for (int t = 0; t < fiM; ++t) {
        // NaN does not compare equal to 0, so it counts as non-zero.
        if (!(val[t] == 0.0))
            return false;
    }
    return true;
}

// Computes this matrix times m, one dot product per target element: 2 by 3 times 3 by 4 gives 2 by
// 4. The target must be a different object from both factors, because it is written while they are
// still being read.
bool AkSparseRectMatrix::ComputeMatrixProduct(const IAkRectMatrix& m, IAkRectMatrix& target) const {
    if (m.GetNRows() != fiNCols)
        return false;
    const int mc = m.GetNCols();
    if (target.GetNRows() != fiNRows || target.GetNCols() != mc) {
        if (!target.SetNRowsCols(fiNRows, mc, true))
            return false;
    }
    for (int i = 0; i < fiNRows; ++i)
        for (int j = 0; j < mc; ++j)
            target.SetElem(i, j, DotProductRowCol(i, m, j));
    return true;
}

// Multiplies by the transpose of m without forming it: element (i, j) is row i here times row j of
// m. That is why the column counts must agree and the target gets as many columns as m has rows.
bool AkSparseRectMatrix::ComputeProductMatrixTrans(const IAkRectMatrix& m, AkRectMatrix& target) const {
    if (m.GetNCols() != fiNCols)
        return false;
    const int mr = m.GetNRows();
    if (target.GetNRows() != fiNRows || target.GetNCols() != mr) {
        if (!target.SetNRowsCols(fiNRows, mr, true))
            return false;
    }
    for (int i = 0; i < fiNRows; ++i)
        for (int j = 0; j < mr; ++j)
            target.SetElem(i, j, DotProductRowRow(i, m, j));
    return true;
}

// Matrix times column vector. v may be longer than the column count, the surplus being ignored; a
// shorter one is refused before out is changed.
bool AkSparseRectMatrix::ComputeRV(const std::vector<double>& v, std::vector<double>& out) const {
    if (v.size() < U(fiNCols))
        return false;
    if (out.size() != U(fiNRows))
        out.resize(U(fiNRows));
    for (int r = 0; r < fiNRows; ++r) {
        const int* idx = fvIndices.data() + Base(r);
        const double* val = fvValues.data() + Base(r);
        double s = 0.0;
        for (int t = 0; t < fiM; ++t) {
            if (Present(idx[t]))
                s += val[t] * v[U(idx[t])];
        }
        out[U(r)] = s;
    }
    return true;
}

bool AkSparseRectMatrix::ComputeVR(const std::vector<double>& v, std::vector<double>& out) const {
    if (v.size() < U(fiNRows))
        return false;
    // Row vector times matrix adds up across rows, so out has to start at 0. With v 2, 3 and
    // column 1 holding 4 and 5, out[1] becomes 2 * 4 + 3 * 5 = 23.
    out.assign(U(fiNCols), 0.0);
    for (int r = 0; r < fiNRows; ++r) {
        const int* idx = fvIndices.data() + Base(r);
        const double* val = fvValues.data() + Base(r);
        const double x = v[U(r)];
        for (int t = 0; t < fiM; ++t) {
            if (Present(idx[t]))
                out[U(idx[t])] += val[t] * x;
        }
    }
    return true;
}

double AkSparseRectMatrix::DotProductCol(int j, int k) const {
    if (j < 0 || j >= fiNCols || k < 0 || k >= fiNCols)
        return AkMV::Missing();
    // Indices ascend within a row, so the scan can stop once it has passed the larger of the two
    // columns.
    const int top = std::max(j, k);
    double s = 0.0;
    for (int r = 0; r < fiNRows; ++r) {
        const int* idx = fvIndices.data() + Base(r);
        const double* val = fvValues.data() + Base(r);
        double a = 0.0, b = 0.0;
        bool ha = false, hb = false;
        for (int t = 0; t < fiM; ++t) {
            const int c = idx[t];
            if (c > top)
                break;
            // The two tests are independent and not an else chain, so j equal to k sets both sides
            // and gives the sum of squares.
            if (c == j) {
                a = val[t];
                ha = true;
            }
            if (c == k) {
                b = val[t];
                hb = true;
            }
        }
        // If either column has no slot in this row, its factor is 0 and the row is left out.
        if (ha && hb)
            s += a * b;
    }
    return s;
}

namespace {

// Sum of products over the columns present in both ascending rows.
double MergeDot(const int* ia, const double* va, int na, const int* ib, const double* vb, int nb, int cols) {
    double s = 0.0;
    // One cursor per row; the smaller column moves on. For 0, 3, 5 against 3, 4, 5 the cursor
    // passes 0, multiplies at 3, passes 4 and multiplies at 5. Rows that are not ascending would
    // lose matches.
    int p = 0, q = 0;
    while (p < na && q < nb) {
        const int a = ia[p], b = ib[q];
        // Empty slots must be passed over before the comparison, otherwise -1 in both rows would
        // count as a shared column.
        if (a < 0 || a >= cols) {
            ++p;
            continue;
        }
        if (b < 0 || b >= cols) {
            ++q;
            continue;
        }
        if (a == b) {
            s += va[p] * vb[q];
            ++p;
            ++q;
        } else if (a < b) {
            ++p;
        } else {
            ++q;
        }
    }
    return s;
}

} // namespace

// Passing the same row twice gives the sum of its squared values.
double AkSparseRectMatrix::DotProductRows(int i, int k) const {
    if (!IsRow(i) || !IsRow(k))
        return AkMV::Missing();
    return MergeDot(fvIndices.data() + Base(i), fvValues.data() + Base(i), fiM, fvIndices.data() + Base(k),
                    fvValues.data() + Base(k), fiM, fiNCols);
}

double AkSparseRectMatrix::DotProductRowCol(int i, const IAkRectMatrix& m, int k) const {
    if (!IsRow(i) || k < 0 || k >= m.GetNCols() || m.GetNRows() != fiNCols)
        return AkMV::Missing();
    const int* idx = fvIndices.data() + Base(i);
    const double* val = fvValues.data() + Base(i);
    double s = 0.0;
    for (int t = 0; t < fiM; ++t) {
        if (!Present(idx[t]))
            continue;
        // Only the columns stored in row i are looked up in m, so the work depends on fiM and not
        // on the column count.
        const double x = m.GetElem(idx[t], k);
        // A missing element of m is left out of the sum, as if it were 0, so one gap does not
        // spoil the whole result.
        if (!AkMV::IsMissing(x))
            s += val[t] * x;
    }
    return s;
}

double AkSparseRectMatrix::DotProductRowRow(int i, const IAkRectMatrix& m, int k) const {
    if (!IsRow(i) || k < 0 || k >= m.GetNRows() || m.GetNCols() != fiNCols)
        return AkMV::Missing();
    const int* idx = fvIndices.data() + Base(i);
    const double* val = fvValues.data() + Base(i);
    // Two sparse rows are merged directly on their slots, each with its own slot count, which
    // avoids a search in m for every element.
    if (m.GetMatrixType() == kSparse) {
        const AkSparseRectMatrix& s = static_cast<const AkSparseRectMatrix&>(m);
        return MergeDot(idx, val, fiM, s.fvIndices.data() + s.Base(k), s.fvValues.data() + s.Base(k), s.fiM,
                        fiNCols);
    }
    double s = 0.0;
    for (int t = 0; t < fiM; ++t) {
        if (!Present(idx[t]))
            continue;
        const double x = m.GetElem(k, idx[t]);
        if (!AkMV::IsMissing(x))
            s += val[t] * x;
    }
    return s;
}

// Adds a times column j to v, row r going to v[offset + r]. With a 0.5 and offset 2, a value of 4
// in row 1 adds 2 to v[3].
bool AkSparseRectMatrix::IncrVecByColumn(int j, std::vector<double>& v, int offset, int count, double a,
                                         bool test) const {
    // With test false nothing is checked, and the caller must guarantee that offset and count stay
    // inside v.
    if (test) {
        if (j < 0 || j >= fiNCols || count < 1 || count > fiNRows || offset < 0 ||
            static_cast<int64_t>(offset) + count > static_cast<int64_t>(v.size()))
            return false;
    }
    // Without the checks count may exceed the rows, so it is cut here to keep the row lookups
    // within existing rows.
    const int n = std::min(count, fiNRows);
    for (int r = 0; r < n; ++r) {
        const int k = FindIndex(r, j);
        if (k >= 0)
            v[U(offset + r)] += a * fvValues[Base(r) + U(k)];
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Copies, extraction and reshaping

bool AkSparseRectMatrix::CopyRows(const IAkRectMatrix& m, int first, int count) {
    if (first < 0 || count <= 0 || static_cast<int64_t>(first) + count > m.GetNRows() || fiM <= 0)
        return false;
    const int mc = m.GetNCols();
    // Gather first: a row with another number of non-zeros leaves this matrix unchanged.
    std::vector<int> idx;
    std::vector<double> val;
    idx.reserve(U(count) * U(fiM));
    val.reserve(U(count) * U(fiM));
    for (int r = 0; r < count; ++r) {
        int found = 0;
        for (int c = 0; c < mc; ++c) {
            const double x = m.GetElem(first + r, c);
            if (x != 0.0) {
                // Stops at the first surplus non-zero, which also keeps both lists within the
                // reserved size.
                if (++found > fiM)
                    return false;
                idx.push_back(c);
                val.push_back(x);
            }
        }
        if (found != fiM)
            return false;
    }
    // Nothing of m is read from here on, so m may even be this matrix.
    if (!SetNRowsCols(count, mc, true) || fiNCols != mc)
        return false;
    // The gathered lists hold fiM entries per row, back to back and in ascending column order.
    // That is the storage layout itself, so one straight copy fills rows 0 to count - 1.
    std::copy(idx.begin(), idx.end(), fvIndices.begin());
    std::copy(val.begin(), val.end(), fvValues.begin());
    return true;
}

bool AkSparseRectMatrix::CopyRowToRow(int i, int k, IAkRectMatrix& target) const {
    if (!IsRow(i) || k < 0 || k >= target.GetNRows() || target.GetNCols() != fiNCols)
        return false;
    const int* idx = fvIndices.data() + Base(i);
    const double* val = fvValues.data() + Base(i);
    if (target.GetMatrixType() == kSparse) {
        AkSparseRectMatrix& s = static_cast<AkSparseRectMatrix&>(target);
        // Raw slots are copied, empty ones included, so both matrices need the same number per
        // row.
        if (s.fiM != fiM)
            return false;
        std::copy(idx, idx + fiM, s.fvIndices.begin() + static_cast<std::ptrdiff_t>(s.Base(k)));
        std::copy(val, val + fiM, s.fvValues.begin() + static_cast<std::ptrdiff_t>(s.Base(k)));
        return true;
    }
    // The cast below is valid for a dense matrix only, so any other kind is turned away.
    if (target.GetMatrixType() != kDense)
        return false;
    AkRectMatrix& d = static_cast<AkRectMatrix&>(target);
    double* out = d.AsVector().data() + U(k) * U(fiNCols);
    std::fill(out, out + fiNCols, 0.0);
    for (int t = 0; t < fiM; ++t) {
        if (Present(idx[t]))
            out[idx[t]] = val[t];
    }
    return true;
}

bool AkSparseRectMatrix::CreateBlockDiagonal(int copies, IAkRectMatrix& target) const {
    if (copies <= 0 || fiNRows <= 0)
        return false;
    // Checked in 64 bits up front, so the int products for row and column shifts in the loops
    // cannot overflow.
    const int64_t rows = static_cast<int64_t>(fiNRows) * copies, cols = static_cast<int64_t>(fiNCols) * copies;
    if (rows > std::numeric_limits<int>::max() || cols > std::numeric_limits<int>::max())
        return false;
    if (!target.SetNRowsCols(static_cast<int>(rows), static_cast<int>(cols), true))
        return false;
    for (int b = 0; b < copies; ++b) {
        // Copy b begins at row b * fiNRows and column b * fiNCols. From a 2 by 3 matrix, element
        // (1, 2) of the first copy returns at (3, 5) in the second.
        const int shift = b * fiNCols;
        for (int r = 0; r < fiNRows; ++r) {
            const int* idx = fvIndices.data() + Base(r);
            const double* val = fvValues.data() + Base(r);
            for (int t = 0; t < fiM; ++t) {
                // Empty entries stay empty in every copy.
                fvWorkIndices[U(t)] = Present(idx[t]) ? idx[t] + shift : -1;
                fvWorkValues[U(t)] = Present(idx[t]) ? val[t] : 0.0;
            }
            // If one row is refused, the rows written before it stay in the target.
            if (!WriteRow(target, b * fiNRows + r, fvWorkIndices, fvWorkValues))
                return false;
        }
    }
    return true;
}

// Builds the target in the order of the list, repeats included: 4, 1, 4 gives three columns.
// Indices outside the matrix are dropped, and the result is the number of columns kept, or -1 if
// the target cannot be sized.
int AkSparseRectMatrix::ExtractColumns(const std::vector<int>& indices, IAkRectMatrix& target) const {
    int count = 0;
    for (int c : indices) {
        if (c >= 0 && c < fiNCols)
            ++count;
    }
    if (!target.SetNRowsCols(fiNRows, count, true))
        return -1;
    for (int r = 0; r < fiNRows; ++r) {
        int q = 0;
        for (int c : indices) {
            if (c < 0 || c >= fiNCols)
                continue;
            const int k = FindIndex(r, c);
            if (k >= 0)
                target.SetElem(r, q, fvValues[Base(r) + U(k)]);
            // Advances even when the row has no slot for c, because q counts target columns and
            // must stay in step across rows.
            ++q;
        }
    }
    return count;
}

// Like ExtractColumns, but for rows: with 3 rows, the list 2, 9, 0 yields rows 2 and 0 and returns
// 2. The target must be another matrix, since sizing it would change the rows being read.
int AkSparseRectMatrix::ExtractRows(const std::vector<int>& indices, IAkRectMatrix& target) const {
    int count = 0;
    for (int r : indices) {
        if (IsRow(r))
            ++count;
    }
    if (!target.SetNRowsCols(count, fiNCols, true))
        return -1;
    int q = 0;
    for (int r : indices) {
        if (!IsRow(r))
            continue;
        const int* idx = fvIndices.data() + Base(r);
        const double* val = fvValues.data() + Base(r);
        for (int t = 0; t < fiM; ++t) {
            if (Present(idx[t]))
                target.SetElem(q, idx[t], val[t]);
        }
        ++q;
    }
    return count;
}

// Puts k columns in front, so column c moves to c + k and row numbers stay. A shift of 0 gives a
// plain copy.
bool AkSparseRectMatrix::ShiftColumns(int k, IAkRectMatrix& target) const {
    if (k < 0 || fiNRows <= 0 || fiNCols <= 0)
        return false;
    const int64_t cols = static_cast<int64_t>(fiNCols) + k;
    if (cols > std::numeric_limits<int>::max())
        return false;
    if (!target.SetNRowsCols(fiNRows, static_cast<int>(cols), true))
        return false;
    for (int r = 0; r < fiNRows; ++r) {
        const int* idx = fvIndices.data() + Base(r);
        const double* val = fvValues.data() + Base(r);
        for (int t = 0; t < fiM; ++t) {
            fvWorkIndices[U(t)] = Present(idx[t]) ? idx[t] + k : -1;
            fvWorkValues[U(t)] = Present(idx[t]) ? val[t] : 0.0;
        }
        if (!WriteRow(target, r, fvWorkIndices, fvWorkValues))
            return false;
    }
    return true;
}

// Row r lands in row k + r with its columns unchanged. The first k target rows are not written
// here and are left as SetNRowsCols provides them.
bool AkSparseRectMatrix::ShiftRows(int k, IAkRectMatrix& target) const {
    if (k < 0 || fiNRows <= 0 || fiNCols <= 0)
        return false;
    const int64_t rows = static_cast<int64_t>(fiNRows) + k;
    if (rows > std::numeric_limits<int>::max())
        return false;
    if (!target.SetNRowsCols(static_cast<int>(rows), fiNCols, true))
        return false;
    for (int r = 0; r < fiNRows; ++r) {
        const int* idx = fvIndices.data() + Base(r);
        const double* val = fvValues.data() + Base(r);
        for (int t = 0; t < fiM; ++t) {
            fvWorkIndices[U(t)] = Present(idx[t]) ? idx[t] : -1;
            fvWorkValues[U(t)] = Present(idx[t]) ? val[t] : 0.0;
        }
        if (!WriteRow(target, k + r, fvWorkIndices, fvWorkValues))
            return false;
    }
    return true;
}

bool AkSparseRectMatrix::ZeroOutRowPart(int i, int first, int last) {
    if (!IsRow(i) || first < 0 || first > last || last > fiNCols)
        return false;
    const int* idx = fvIndices.data() + Base(i);
    double* val = fvValues.data() + Base(i);
    for (int t = 0; t < fiM; ++t) {
        // The end is inclusive: first 2 and last 4 clear columns 2, 3 and 4. Only values change;
        // the slots keep their indices, so SetElem can fill them again later.
        if (idx[t] >= first && idx[t] <= last)
            val[t] = 0.0;
    }
    return true;
}

bool AkSparseRectMatrix::ExtractSubSparseRectMat(int first, int count, int m2, AkSparseRectMatrix& target,
                                                 int start) const {
    // The target must be a separate matrix, since its slots are overwritten while this one's are
    // read.
    if (&target == this || fiM <= 0)
        return false;
    if (start < 0) {
        // The first row's pattern locates the columns; every row is assumed to share it.
        if (fvIndices.size() < U(fiM))
            return false;
        // Searches the first fiM entries of the array, which are the slots of row 0.
        start = AkMathFun::BinSearch(fvIndices, 0, fiM - 1, first, false);
    }
    // The target must already have count columns and m2 slots per row, because only its row count
    // can be adjusted below. start is a slot position, so start + m2 may not pass fiM.
    if (first < 0 || count <= 0 || static_cast<int64_t>(first) + count > fiNCols || target.fiNCols != count ||
        m2 <= 0 || m2 > fiM || target.fiM != m2 || start < 0 || static_cast<int64_t>(start) + m2 > fiM)
        return false;
    if (target.fiNRows != fiNRows) {
        if (!target.Resize(fiNRows, count))
            return false;
    }
    for (int r = 0; r < fiNRows; ++r) {
        const std::size_t from = Base(r) + U(start), to = target.Base(r);
        for (int t = 0; t < m2; ++t) {
            const int c = fvIndices[from + U(t)];
            // Columns are renumbered from first: slots 0, 3, 4, 7 with first 3, start 1 and m2 2
            // give columns 0 and 1. An empty slot stays -1 and is not shifted.
            target.fvIndices[to + U(t)] = Present(c) ? c - first : -1;
            target.fvValues[to + U(t)] = fvValues[from + U(t)];
        }
    }
    return true;
}

// Column j of m becomes row i here, so m needs as many rows as this matrix has columns, and the
// column exactly fiM non-zeros.
bool AkSparseRectMatrix::CopyColToRow(const IAkRectMatrix& m, int j, int i) {
    if (j < 0 || j >= m.GetNCols() || !IsRow(i) || m.GetNRows() != fiNCols)
        return false;
    int found = 0;
    const int mr = m.GetNRows();
    for (int r = 0; r < mr; ++r) {
        const double x = m.GetElem(r, j);
        if (x != 0.0) {
            // Tested before writing, because the work arrays have only fiM places. Gathering there
            // first leaves row i unchanged when the count turns out wrong.
            if (found == fiM)
                return false;
            fvWorkIndices[U(found)] = r;
            fvWorkValues[U(found)] = x;
            ++found;
        }
    }
    if (found != fiM)
        return false;
    std::copy(fvWorkIndices.begin(), fvWorkIndices.end(), fvIndices.begin() + static_cast<std::ptrdiff_t>(Base(i)));
    std::copy(fvWorkValues.begin(), fvWorkValues.end(), fvValues.begin() + static_cast<std::ptrdiff_t>(Base(i)));
    return true;
}

// Borders this square matrix with m below and its transpose on the right; the lower right block
// gets no entries. With n 2 and one row in m, m(0, 1) = 5 appears at (2, 1) and at (1, 2) of a 3
// by 3 target.
bool AkSparseRectMatrix::ExpandSquare(const IAkRectMatrix& m, IAkRectMatrix& target) const {
    const int n = fiNRows;
    if (n <= 0 || fiNCols != n || m.GetNCols() != n)
        return false;
    const int p = m.GetNRows();
    const int64_t size = static_cast<int64_t>(n) + p;
    if (size > std::numeric_limits<int>::max())
        return false;
    if (!target.SetNRowsCols(static_cast<int>(size), static_cast<int>(size), true))
        return false;
    std::vector<int> idx;
    std::vector<double> val;
    for (int r = 0; r < n; ++r) {
        idx.clear();
        val.clear();
        const int* ri = fvIndices.data() + Base(r);
        const double* rv = fvValues.data() + Base(r);
        for (int t = 0; t < fiM; ++t) {
            if (Present(ri[t])) {
                idx.push_back(ri[t]);
                val.push_back(rv[t]);
            }
        }
        // These indices begin at n, past every column of the square part, so appending them last
        // keeps the row ascending.
        for (int q = 0; q < p; ++q) {
            const double x = m.GetElem(q, r);
            if (x != 0.0) {
                idx.push_back(n + q);
                val.push_back(x);
            }
        }
        // The number of pairs varies with the zeros in m and with empty slots. A dense target
        // takes any number; a sparse one only rows that match its slot count.
        if (!WriteRow(target, r, idx, val))
            return false;
    }
    for (int q = 0; q < p; ++q) {
        idx.clear();
        val.clear();
        for (int c = 0; c < n; ++c) {
            const double x = m.GetElem(q, c);
            if (x != 0.0) {
                idx.push_back(c);
                val.push_back(x);
            }
        }
        if (!WriteRow(target, n + q, idx, val))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Diagnostic dumps

void AkSparseRectMatrix::Display() const {
    AkDisplay_820::DisplayText(1, "\r\n AkSparseRectMatrix display start");
    AkDisplay_820::DisplayI("Number of rows", fiNRows);
    AkDisplay_820::DisplayI("Number of columns", fiNCols);
    std::vector<double> row;
    for (int i = 0; i < fiNRows; ++i) {
        // Expands each row to fiNCols values, the length passed on below, so columns without a
        // slot are shown as 0.
        GetRow(i, row);
        AkDisplay_820::DisplayDA("row  " + std::to_string(i) + ": ", row.data(), fiNCols, false);
    }
    AkDisplay_820::DisplayText(1, "AkSparseRectMatrix display end. \r\n");
}

void AkSparseRectMatrix::DisplayF() const { rectkinds::DisplayFullRows(*this, "AkSparseRectMatrix"); }

} // namespace ReVero_820
