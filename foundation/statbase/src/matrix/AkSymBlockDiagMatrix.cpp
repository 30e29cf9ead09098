// The block-diagonal symmetric matrix: structure, element and row access, scalar,
// accumulation and extraction operations, and the dumps.

#include "statbase/matrix/AkSymBlockDiagMatrix.h"

#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/Blas1.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

// The label carries two spaces before the number, one from the prefix and one from the format: row
// 7 gives "row  7: ".
std::string RowLabel(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %d", i);
    return std::string("row ") + buf + ": ";
}

// The rows of idx that fall in [start, start + size), relative to start.
void GroupOf(const std::vector<int>& idx, std::size_t& pos, int start, int size, std::vector<int>& group) {
    // The position carries over from call to call, so blocks must be visited in order and idx must
    // ascend. With block sizes {3, 2} and idx {0, 2, 4}, the first call yields {0, 2} and the
    // second {1}.
    group.clear();
    while (pos < idx.size() && idx[pos] < start + size) {
        group.push_back(idx[pos] - start);
        ++pos;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction and structure

AkSymBlockDiagMatrix::AkSymBlockDiagMatrix() : nRows(0), nBlocks(0), blockStarts(1, 0) {}

// Chains the parts along the diagonal in the order given. Null pointers and unknown types are
// skipped, and the row lookup is built once at the end because the append helpers do not maintain
// it.
AkSymBlockDiagMatrix::AkSymBlockDiagMatrix(const std::vector<IAkSymMatrix*>& parts)
    : nRows(0), nBlocks(0), blockStarts(1, 0) {
    std::vector<double> d;
    for (const IAkSymMatrix* m : parts) {
        if (m == nullptr)
            continue;
        switch (m->GetType()) {
        case 0:
            AppendDense(*static_cast<const AkSymMatrix*>(m));
            break;
        case 1:
            m->GetDiagonal(d);
            AppendDiag(d);
            break;
        case 2: {
            const AkSymBlockDiagMatrix& bd = *static_cast<const AkSymBlockDiagMatrix*>(m);
            // A block-diagonal part is flattened into its own blocks instead of being nested, so a
            // block here is either dense or diagonal.
            for (int b = 0; b < bd.nBlocks; ++b) {
                if (bd.IsDiagBlock(b))
                    AppendDiag(bd.DiagOf(b));
                else
                    AppendDense(bd.DenseOf(b));
            }
            break;
        }
        default:
            break;
        }
    }
    SetBlockIndicesForRow();
}

AkSymBlockDiagMatrix::AkSymBlockDiagMatrix(const std::vector<int>& sizes, const AkBitSet& kinds)
    : nRows(0), nBlocks(0), blockStarts(1, 0) {
    SetStructure(sizes, kinds);
}

// The index arrays can be copied unchanged because kindIndex holds positions in the block lists,
// not pointers, and those lists are copied in the same order.
AkSymBlockDiagMatrix& AkSymBlockDiagMatrix::operator=(const AkSymBlockDiagMatrix& other) {
    if (this == &other)
        return *this;
    nRows = other.nRows;
    nBlocks = other.nBlocks;
    denseBlocks = other.denseBlocks;
    diagBlocks = other.diagBlocks;
    blockSizes = other.blockSizes;
    diagonalKinds = other.diagonalKinds;
    blockStarts = other.blockStarts;
    kindIndex = other.kindIndex;
    rowBlocks = other.rowBlocks;
    return *this;
}

AkSymBlockDiagMatrix::~AkSymBlockDiagMatrix() = default;

// Leaves a valid matrix with no rows, also after a failed SetStructure. blockStarts keeps its
// single 0, since it has one entry more than there are blocks and appending pushes only the new
// end.
void AkSymBlockDiagMatrix::ClearAll() {
    nRows = 0;
    nBlocks = 0;
    denseBlocks.clear();
    diagBlocks.clear();
    blockSizes.clear();
    diagonalKinds = AkBitSet();
    blockStarts.assign(1, 0);
    kindIndex.clear();
    rowBlocks.clear();
}

// The number of blocks comes from kinds, so surplus entries in sizes are ignored. A refused
// argument leaves the matrix as it was, while a failed allocation leaves it marked invalid with -1
// for both counts.
bool AkSymBlockDiagMatrix::SetStructure(const std::vector<int>& sizes, const AkBitSet& kinds) {
    const int nb = kinds.Size();
    // Every block needs a size, and a size is a row count: refused before anything changes.
    if (sizes.size() < U(nb))
        return false;
    // Summed in 64 bits so that sizes that fit an int individually cannot overflow before the
    // total is compared with the int limit.
    int64_t total = 0;
    for (int b = 0; b < nb; ++b) {
        if (sizes[U(b)] < 0)
            return false;
        total += sizes[U(b)];
    }
    if (total > std::numeric_limits<int>::max())
        return false;
    ClearAll();
    try {
        nBlocks = nb;
        diagonalKinds = kinds;
        blockSizes.assign(sizes.begin(), sizes.begin() + nb);
        blockStarts.assign(U(nb) + 1, 0);
        kindIndex.assign(U(nb), 0);
        int sum = 0;
        // Sizes {2, 3, 1} with kinds diagonal, dense, diagonal give blockStarts {0, 2, 5, 6} and
        // kindIndex {0, 0, 1}: each kind is numbered separately, within its own list.
        for (int b = 0; b < nb; ++b) {
            blockStarts[U(b)] = sum;
            const int size = sizes[U(b)];
            if (kinds.IsIn(b)) {
                kindIndex[U(b)] = static_cast<int>(diagBlocks.size());
                diagBlocks.emplace_back(U(size), 0.0);
            } else {
                kindIndex[U(b)] = static_cast<int>(denseBlocks.size());
                denseBlocks.emplace_back();
                // A refused resize is turned into the exception an allocation failure raises, so
                // both end in the same cleanup.
                if (!denseBlocks.back().Resize(size))
                    throw std::bad_alloc();
            }
            sum += size;
        }
        nRows = sum;
        blockStarts[U(nb)] = sum;
        SetBlockIndicesForRow();
    } catch (const std::bad_alloc&) {
        ClearAll();
        // The negative counts mark the matrix invalid: block loops run zero times, row range tests
        // fail, and AddBlock refuses to append.
        nRows = nBlocks = -1;
        return false;
    } catch (const std::length_error&) {
        ClearAll();
        nRows = nBlocks = -1;
        return false;
    }
    return true;
}

// Passes on the layout alone, not the values. The target loses its previous contents, and its
// diagonal blocks start at zero.
bool AkSymBlockDiagMatrix::CopyStructure(AkSymBlockDiagMatrix& target) const {
    return target.SetStructure(blockSizes, diagonalKinds);
}

// Compares block sizes and kinds in order, never the element values. The same rows split
// differently, such as {2, 3} against {3, 2}, do not match.
bool AkSymBlockDiagMatrix::IsSameStructure(const IAkSymMatrix& m) const {
    if (m.GetType() != 2)
        return false;
    const AkSymBlockDiagMatrix& o = static_cast<const AkSymBlockDiagMatrix&>(m);
    if (o.nRows != nRows || o.nBlocks != nBlocks)
        return false;
    for (int b = 0; b < nBlocks; ++b) {
        if (o.SizeOf(b) != SizeOf(b) || o.IsDiagBlock(b) != IsDiagBlock(b))
            return false;
    }
    return true;
}

// Extends all the parallel arrays together but leaves rowBlocks stale, so the caller must run
// SetBlockIndicesForRow before any row is looked up. kindIndex has to be taken before the push,
// while the list size still equals the new block's position.
void AkSymBlockDiagMatrix::AppendDense(const AkSymMatrix& m) {
    // A matrix reporting a negative row count is entered as an empty block, which keeps nRows from
    // going down.
    const int size = m.GetNRows() > 0 ? m.GetNRows() : 0;
    kindIndex.push_back(static_cast<int>(denseBlocks.size()));
    denseBlocks.push_back(m);
    blockSizes.push_back(size);
    diagonalKinds.Append(false);
    nRows += size;
    blockStarts.push_back(nRows);
    ++nBlocks;
}

void AkSymBlockDiagMatrix::AppendDiag(const std::vector<double>& values) {
    const int size = static_cast<int>(values.size());
    kindIndex.push_back(static_cast<int>(diagBlocks.size()));
    diagBlocks.push_back(values);
    blockSizes.push_back(size);
    diagonalKinds.Append(true);
    nRows += size;
    blockStarts.push_back(nRows);
    ++nBlocks;
}

// Rebuilds the map from row to block that element and row access depend on. Sizes {2, 3} give {0,
// 0, 1, 1, 1}. An empty block fills no entry, so a row lookup never lands on one.
void AkSymBlockDiagMatrix::SetBlockIndicesForRow() {
    if (nRows < 0)
        return;
    rowBlocks.resize(U(nRows));
    for (int b = 0; b < nBlocks; ++b)
        std::fill(rowBlocks.begin() + StartOf(b), rowBlocks.begin() + StartOf(b + 1), b);
}

// Returns the block count after the append, so the new block's index is one less than the result.
// Empty input and an invalid matrix give -1.
int AkSymBlockDiagMatrix::AddBlock(const std::vector<double>& values) {
    // An invalid matrix (failed SetStructure) has no chain to append to.
    if (values.empty() || nRows < 0)
        return -1;
    AppendDiag(values);
    SetBlockIndicesForRow();
    return nBlocks;
}

// A block-diagonal argument adds all its blocks, so the count may rise by more than one. The row
// map is rebuilt once, after the last append.
int AkSymBlockDiagMatrix::AddBlock(const IAkSymMatrix& m) {
    const int type = m.GetType();
    if (m.GetNRows() < 1 || type < 0 || type > 2 || nRows < 0)
        return -1;
    if (type == 0) {
        AppendDense(static_cast<const AkSymMatrix&>(m));
    } else if (type == 1) {
        AppendDiag(static_cast<const AkDiagMatrix&>(m).AsVectorConst());
    } else {
        // A copy first: m may be this matrix.
        const AkSymBlockDiagMatrix src(static_cast<const AkSymBlockDiagMatrix&>(m));
        for (int b = 0; b < src.nBlocks; ++b) {
            if (src.IsDiagBlock(b))
                AppendDiag(src.DiagOf(b));
            else
                AppendDense(src.DenseOf(b));
        }
    }
    SetBlockIndicesForRow();
    return nBlocks;
}

// Replacement never changes the layout: kind and size must match exactly, which is why neither the
// starts nor the row map needs updating. A block-diagonal argument overwrites a run of consecutive
// blocks beginning at b.
bool AkSymBlockDiagMatrix::ReplaceBlock(int b, const IAkSymMatrix& m) {
    if (b < 0 || b >= nBlocks || m.GetNRows() < 1)
        return false;
    switch (m.GetType()) {
    case 0:
        if (IsDiagBlock(b) || SizeOf(b) != m.GetNRows())
            return false;
        DenseOf(b) = static_cast<const AkSymMatrix&>(m);
        return true;
    case 1:
        if (!IsDiagBlock(b) || SizeOf(b) != m.GetNRows())
            return false;
        DiagOf(b) = static_cast<const AkDiagMatrix&>(m).AsVectorConst();
        return true;
    case 2: {
        const AkSymBlockDiagMatrix& o = static_cast<const AkSymBlockDiagMatrix&>(m);
        // Added in 64 bits, because b plus the other matrix's block count need not fit an int.
        if (static_cast<int64_t>(b) + o.nBlocks > nBlocks)
            return false;
        // All pairs are compared before the copying loop starts, so a mismatch in a later block
        // cannot leave the earlier ones already replaced.
        for (int k = 0; k < o.nBlocks; ++k) {
            if (o.IsDiagBlock(k) != IsDiagBlock(b + k) || o.SizeOf(k) != SizeOf(b + k))
                return false;
        }
        // With the same matrix on both sides the range test above lets only b = 0 through, so each
        // block would be copied onto itself.
        if (&o == this)
            return true;
        for (int k = 0; k < o.nBlocks; ++k) {
            if (o.IsDiagBlock(k))
                DiagOf(b + k) = o.DiagOf(k);
            else
                DenseOf(b + k) = o.DenseOf(k);
        }
        return true;
    }
    default:
        return false;
    }
}

bool AkSymBlockDiagMatrix::ReplaceBlock(int b, const std::vector<double>& values) {
    if (b < 0 || b >= nBlocks || !IsDiagBlock(b) || values.empty() || values.size() != U(SizeOf(b)))
        return false;
    DiagOf(b) = values;
    return true;
}

// ---------------------------------------------------------------------------------------
// Structure queries

int AkSymBlockDiagMatrix::GetBlockSize(int b) const {
    return b >= 0 && b < nBlocks ? SizeOf(b) : -1;
}

int AkSymBlockDiagMatrix::GetBlockStartIndex(int b) const {
    return b >= 0 && b < nBlocks ? StartOf(b) : -1;
}

bool AkSymBlockDiagMatrix::GetIsBlockDiagonal(int b) const {
    return b >= 0 && b < nBlocks && IsDiagBlock(b);
}

// Hands out a pointer into the matrix, not a copy, so it must not be used after the structure is
// cleared or rebuilt. On refusal out keeps its old value.
bool AkSymBlockDiagMatrix::GetDiagonalBlock(int b, const std::vector<double>*& out) const {
    if (b < 0 || b >= nBlocks || !IsDiagBlock(b))
        return false;
    out = &DiagOf(b);
    return true;
}

// Values may be changed through this pointer, but the vector's length must not be: blockSizes and
// blockStarts would no longer agree with it.
bool AkSymBlockDiagMatrix::GetDiagonalBlock(int b, std::vector<double>*& out) {
    if (b < 0 || b >= nBlocks || !IsDiagBlock(b))
        return false;
    out = &DiagOf(b);
    return true;
}

bool AkSymBlockDiagMatrix::GetDenseBlock(int b, const AkSymMatrix*& out) const {
    if (b < 0 || b >= nBlocks || IsDiagBlock(b))
        return false;
    out = &DenseOf(b);
    return true;
}

bool AkSymBlockDiagMatrix::GetDenseBlock(int b, AkSymMatrix*& out) {
    if (b < 0 || b >= nBlocks || IsDiagBlock(b))
        return false;
    out = &DenseOf(b);
    return true;
}

// Both indices must lie in [0, nRows), as they are not tested here. Returns the position within
// the list of the block's kind, or -1 when the element is a structural zero; isDiag is set in both
// cases, r and c only on success. On success r >= c, the order packed storage needs.
int AkSymBlockDiagMatrix::FindBlock(int i, int j, bool& isDiag, int& r, int& c) const {
    const int hi = std::max(i, j), lo = std::min(i, j);
    const int b = rowBlocks[U(hi)];
    const int s = StartOf(b);
    isDiag = IsDiagBlock(b);
    // With sizes {2, 3}, element (1, 3) picks block 1, which starts at 2; the smaller index 1 lies
    // before it, so nothing is stored. In a diagonal block only i == j has storage.
    if (isDiag ? i != j : lo < s)
        return -1;
    r = hi - s;
    c = lo - s;
    return kindIndex[U(b)];
}

// For sizes {2, 3}, row 4 gives block 1, start 2 and relative row 2. The outputs are left alone
// when the row is out of range.
bool AkSymBlockDiagMatrix::FindAbsBlockRelColIndex(int i, int& b, int& start, int& r, bool& isDiag) const {
    if (i < 0 || i >= nRows)
        return false;
    b = rowBlocks[U(i)];
    start = StartOf(b);
    r = i - start;
    isDiag = IsDiagBlock(b);
    return true;
}

// ---------------------------------------------------------------------------------------
// Element, row and diagonal access

double AkSymBlockDiagMatrix::GetElem(int i, int j) const {
    // The block holding the larger index decides: if the smaller one lies before that block's
    // start, the two are in different blocks and the element is zero by structure. Indices must be
    // within range, since this path does not test them.
    const int hi = std::max(i, j), lo = std::min(i, j);
    const int b = rowBlocks[U(hi)];
    const int s = StartOf(b);
    if (IsDiagBlock(b))
        return i == j ? DiagOf(b)[U(i - s)] : 0.0;
    if (lo < s)
        return 0.0;
    return DenseOf(b).AsVectorConst()[AkSymMatrix::PackedIndex(hi - s, lo - s)];
}

// Returns false for a position that has no storage, whatever x is, so writing even a zero between
// blocks is reported as refused.
bool AkSymBlockDiagMatrix::SetElem(int i, int j, double x) {
    const int hi = std::max(i, j), lo = std::min(i, j);
    const int b = rowBlocks[U(hi)];
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        if (i != j)
            return false;
        DiagOf(b)[U(i - s)] = x;
        return true;
    }
    if (lo < s)
        return false;
    return DenseOf(b).SetElem(hi - s, lo - s, x);
}

// Joins the block diagonals in block order, which is also row order. The scratch vector is reused
// across the dense blocks.
void AkSymBlockDiagMatrix::GetDiagonal(std::vector<double>& d) const {
    d.clear();
    d.reserve(U(nRows > 0 ? nRows : 0));
    std::vector<double> part;
    for (int b = 0; b < nBlocks; ++b) {
        if (IsDiagBlock(b)) {
            const std::vector<double>& v = DiagOf(b);
            d.insert(d.end(), v.begin(), v.end());
        } else {
            DenseOf(b).GetDiagonal(part);
            d.insert(d.end(), part.begin(), part.end());
        }
    }
}

bool AkSymBlockDiagMatrix::GetRow(int i, std::vector<double>& row) const {
    if (i < 0 || i >= nRows)
        return false;
    // The row is written at full length, zeros included, since only the columns of the row's own
    // block have stored values.
    row.assign(U(nRows), 0.0);
    const int b = rowBlocks[U(i)];
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        row[U(i)] = DiagOf(b)[U(i - s)];
        return true;
    }
    const AkSymMatrix& m = DenseOf(b);
    const int r = i - s;
    for (int c = 0; c < SizeOf(b); ++c)
        row[U(s + c)] = m.GetElem(r, c);
    return true;
}

// Takes a full-length row but reads just the part with storage: in a dense block the columns from
// the block's start up to the diagonal, in a diagonal block the single diagonal entry. Other
// values in row are ignored, not checked for zero.
bool AkSymBlockDiagMatrix::PutRow(int i, const std::vector<double>& row) {
    if (i < 0 || i >= nRows || row.size() < U(nRows))
        return false;
    const int b = rowBlocks[U(i)];
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        DiagOf(b)[U(i - s)] = row[U(i)];
        return true;
    }
    const int r = i - s;
    // Row r of the packed lower triangle is contiguous, so one starting pointer serves its r + 1
    // values.
    double* p = DenseOf(b).AsVector().data() + AkSymMatrix::PackedIndex(r, 0);
    for (int c = 0; c <= r; ++c)
        p[c] = row[U(s + c)];
    return true;
}

// Affects the row and column inside the block only; positions between blocks have no storage and
// remain zero. In a diagonal block that leaves just the diagonal element.
bool AkSymBlockDiagMatrix::SetRowColToConst(int i, double x) {
    if (i < 0 || i >= nRows)
        return false;
    const int b = rowBlocks[U(i)];
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        DiagOf(b)[U(i - s)] = x;
        return true;
    }
    return DenseOf(b).SetRowColToConst(i - s, x);
}

bool AkSymBlockDiagMatrix::ZeroOut(int i) {
    if (i < 0 || i >= nRows)
        return false;
    const int b = rowBlocks[U(i)];
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        DiagOf(b)[U(i - s)] = 0.0;
        return true;
    }
    return DenseOf(b).ZeroOut(i - s);
}

void AkSymBlockDiagMatrix::ZeroOutNonDiag(double ratio) {
    // Written as a negated comparison so that a NaN ratio is turned away too. Diagonal blocks are
    // not visited because they store no off-diagonal elements.
    if (!(ratio > 0.0))
        return;
    for (AkSymMatrix& m : denseBlocks)
        m.ZeroOutNonDiag(ratio);
}

// A row count alone does not say how the rows divide into blocks, so this is refused and nothing
// changes. SetStructure is the way to set the size.
bool AkSymBlockDiagMatrix::Resize(int) {
    return false;
}

bool AkSymBlockDiagMatrix::SetNRows(int, bool) {
    return false;
}

// ---------------------------------------------------------------------------------------
// Scalar and accumulation operations

void AkSymBlockDiagMatrix::Clear() {
    // Zeroes the values and keeps the block layout, unlike ClearAll, which drops the blocks as
    // well.
    for (std::vector<double>& v : diagBlocks)
        std::fill(v.begin(), v.end(), 0.0);
    for (AkSymMatrix& m : denseBlocks)
        m.Clear();
}

void AkSymBlockDiagMatrix::AddToDiagonal(double a) {
    for (std::vector<double>& v : diagBlocks)
        for (double& x : v)
            x += a;
    for (AkSymMatrix& m : denseBlocks)
        m.AddToDiagonal(a);
}

void AkSymBlockDiagMatrix::ChangeSign() {
    for (std::vector<double>& v : diagBlocks)
        for (double& x : v)
            x = -x;
    for (AkSymMatrix& m : denseBlocks)
        m.ChangeSign();
}

void AkSymBlockDiagMatrix::MultiplyByNumber(double a) {
    for (std::vector<double>& v : diagBlocks)
        for (double& x : v)
            x *= a;
    for (AkSymMatrix& m : denseBlocks)
        m.MultiplyByNumber(a);
}

// Adds a times x in place. The layout is fixed, so x is accepted only if this matrix has storage
// for its blocks; a refusal changes nothing.
bool AkSymBlockDiagMatrix::ComputeAXpY(double a, const IAkSymMatrix& x) {
    if (x.GetNRows() != nRows)
        return false;
    switch (x.GetType()) {
    case 0: {
        // A dense x can have nonzeros anywhere, so it fits only when one dense block spans the
        // whole matrix. The values are not inspected: a dense x full of zeros is refused too.
        if (nBlocks != 1 || IsDiagBlock(0))
            return false;
        std::vector<double>& y = DenseOf(0).AsVector();
        const std::vector<double>& xv = static_cast<const AkSymMatrix&>(x).AsVectorConst();
        // Equal row counts mean equal packed lengths, so both triangles can be added as flat
        // arrays.
        Blas1::Daxpy(static_cast<int>(y.size()), a, xv.data(), 1, y.data(), 1);
        return true;
    }
    case 1: {
        const std::vector<double>& xv = static_cast<const AkDiagMatrix&>(x).AsVectorConst();
        for (int b = 0; b < nBlocks; ++b) {
            const int s = StartOf(b), size = SizeOf(b);
            if (IsDiagBlock(b)) {
                std::vector<double>& v = DiagOf(b);
                for (int r = 0; r < size; ++r)
                    v[U(r)] += a * xv[U(s + r)];
            } else {
                double* p = DenseOf(b).AsVector().data();
                for (int r = 0; r < size; ++r)
                    p[AkSymMatrix::PackedIndex(r, r)] += a * xv[U(s + r)];
            }
        }
        return true;
    }
    case 2: {
        const AkSymBlockDiagMatrix& o = static_cast<const AkSymBlockDiagMatrix&>(x);
        // Every dense block of x must lie inside one dense block of this matrix.
        for (int k = 0; k < o.nBlocks; ++k) {
            // Diagonal blocks fit any layout because each diagonal element has storage. Empty
            // blocks are passed over since they have no first row to look up.
            if (o.IsDiagBlock(k) || o.SizeOf(k) == 0)
                continue;
            const int first = o.StartOf(k), last = o.StartOf(k + 1) - 1;
            const int b = rowBlocks[U(first)];
            // A dense block is refused over a diagonal one even when it has a single row. Testing
            // all blocks before the update loop keeps a refusal from leaving a half-added sum.
            if (IsDiagBlock(b) || StartOf(b + 1) - 1 < last)
                return false;
        }
        for (int k = 0; k < o.nBlocks; ++k) {
            const int xs = o.StartOf(k), size = o.SizeOf(k);
            if (size == 0)
                continue;
            if (o.IsDiagBlock(k)) {
                const std::vector<double>& xv = o.DiagOf(k);
                for (int r = 0; r < size; ++r) {
                    const int row = xs + r;
                    // Looked up row by row, because a diagonal block of x may span several blocks
                    // of this matrix, dense and diagonal mixed.
                    const int b = rowBlocks[U(row)];
                    const int rel = row - StartOf(b);
                    if (IsDiagBlock(b))
                        DiagOf(b)[U(rel)] += a * xv[U(r)];
                    else
                        DenseOf(b).AsVector()[AkSymMatrix::PackedIndex(rel, rel)] += a * xv[U(r)];
                }
            } else {
                const int b = rowBlocks[U(xs)];
                // The offset places x's block inside the larger one. If x has dense blocks {2, 2}
                // and this matrix one dense block of 4, the second has off = 2, and its row 1 is
                // added starting at packed position (3, 2).
                const int off = xs - StartOf(b);
                double* y = DenseOf(b).AsVector().data();
                const double* xp = o.DenseOf(k).AsVectorConst().data();
                // Runs through the source triangle without a break, while the target pointer is
                // recomputed for each row because its rows are longer than the source's.
                std::size_t pos = 0;
                for (int r = 0; r < size; ++r) {
                    double* yr = y + AkSymMatrix::PackedIndex(off + r, off);
                    for (int c = 0; c <= r; ++c, ++pos)
                        yr[c] += a * xp[pos];
                }
            }
        }
        return true;
    }
    default:
        return false;
    }
}

double AkSymBlockDiagMatrix::Trace() const {
    double t = 0.0;
    for (int b = 0; b < nBlocks; ++b) {
        if (IsDiagBlock(b)) {
            for (double x : DiagOf(b))
                t += x;
        } else {
            t += DenseOf(b).Trace();
        }
    }
    return t;
}

// ---------------------------------------------------------------------------------------
// Extraction

void AkSymBlockDiagMatrix::CopyBlockRowsIntoPacked(int b, int rows, double* p) const {
    // Copies the leading rows of one block into the packed triangle of the whole matrix, shifted
    // by the block's start. It writes stored elements only, so zeros between blocks and off the
    // diagonal must already be in place. rows must not exceed the block size.
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        const std::vector<double>& v = DiagOf(b);
        for (int r = 0; r < rows; ++r)
            p[AkSymMatrix::PackedIndex(s + r, s + r)] = v[U(r)];
        return;
    }
    const double* q = DenseOf(b).AsVectorConst().data();
    // Packed rows follow each other with lengths 1, 2, 3 and so on, so a plain running position
    // matches the (r, c) loops.
    std::size_t pos = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c <= r; ++c, ++pos)
            p[AkSymMatrix::PackedIndex(s + r, s + c)] = q[pos];
}

bool AkSymBlockDiagMatrix::FillDenseMatrix(AkSymMatrix& out) const {
    // The copying below touches only positions inside blocks; everything else stays as this call
    // leaves it.
    if (!out.SetNRows(nRows, true))
        return false;
    double* p = out.AsVector().data();
    for (int b = 0; b < nBlocks; ++b)
        CopyBlockRowsIntoPacked(b, SizeOf(b), p);
    return true;
}

void AkSymBlockDiagMatrix::ExtractFirstNRows(IAkSymMatrix& out) const {
    // Works from a copy when the output is this matrix, since the output is cleared or resized
    // before the blocks are read.
    if (&out == this) {
        const AkSymBlockDiagMatrix copy(*this);
        copy.ExtractFirstNRows(out);
        return;
    }
    if (nRows <= 1) {
        out.SetNRows(0, true);
        return;
    }
    // The result is the leading part without the last row and column. With sizes {2, 3}, m is 4
    // and last is 1, so block 0 goes over whole and block 1 gives its first 2 rows. Empty blocks
    // behind the last row are never reached.
    const int m = nRows - 1;
    const int last = rowBlocks[U(m)]; // the block holding the last row
    switch (out.GetType()) {
    case 0: {
        AkSymMatrix& t = static_cast<AkSymMatrix&>(out);
        // Resizing is skipped when the target already has the right size. If it fails the method
        // just returns, and there is no status for the caller to test.
        if (t.GetNRows() != m && !t.Resize(m))
            return;
        // Needed because the block copies do not write the zeros between blocks, and a reused
        // target may hold old values there.
        t.Clear();
        double* p = t.AsVector().data();
        for (int b = 0; b <= last; ++b) {
            CopyBlockRowsIntoPacked(b, b == last ? SizeOf(b) - 1 : SizeOf(b), p);
        }
        return;
    }
    case 1: {
        // A diagonal target is filled only when this matrix has no dense block at all, even one
        // whose off-diagonal elements are zero; otherwise it is left untouched. Past this test
        // DiagOf is valid for every block.
        if (!denseBlocks.empty())
            return;
        AkDiagMatrix& t = static_cast<AkDiagMatrix&>(out);
        if (t.GetNRows() != m && !t.Resize(m))
            return;
        std::vector<double>& v = t.AsVector();
        for (int b = 0; b <= last; ++b) {
            const int s = StartOf(b);
            const int size = b == last ? SizeOf(b) - 1 : SizeOf(b);
            const std::vector<double>& src = DiagOf(b);
            std::copy(src.begin(), src.begin() + size, v.begin() + s);
        }
        return;
    }
    case 2: {
        AkSymBlockDiagMatrix& t = static_cast<AkSymBlockDiagMatrix&>(out);
        // Clearing first also resets a target marked invalid, which AddBlock would otherwise
        // refuse.
        t.ClearAll();
        for (int b = 0; b < last; ++b) {
            if (IsDiagBlock(b))
                t.AddBlock(DiagOf(b));
            else
                t.AddBlock(DenseOf(b));
        }
        if (IsDiagBlock(last)) {
            const std::vector<double>& v = DiagOf(last);
            // When the last block has one row, the shortened vector is empty and AddBlock turns it
            // away, so the result simply has one block fewer.
            t.AddBlock(std::vector<double>(v.begin(), v.end() - 1));
        } else {
            // The leading block of a packed matrix is the front of its storage.
            AkSymMatrix shortened(DenseOf(last));
            // Resizing a copy keeps the source block intact. A result of zero rows is refused by
            // AddBlock, as in the diagonal case.
            if (shortened.Resize(SizeOf(last) - 1))
                t.AddBlock(shortened);
        }
        return;
    }
    default:
        return;
    }
}

// Selects rows and the same columns. The indices must be strictly ascending, which rules out
// duplicates and lets the end values alone prove the range. An empty selection is accepted.
bool AkSymBlockDiagMatrix::ExtractSubmatrix(const std::vector<int>& idx, IAkSymMatrix& out) const {
    if (idx.size() > U(nRows > 0 ? nRows : 0))
        return false;
    if (!idx.empty() && (idx.front() < 0 || idx.back() >= nRows))
        return false;
    for (std::size_t k = 1; k < idx.size(); ++k) {
        if (idx[k] <= idx[k - 1])
            return false;
    }
    const int type = out.GetType();
    if (type < 0 || type > 2)
        return false;
    // The output is cleared or resized while this matrix is still being read, so extracting into
    // itself needs a copy as the source.
    if (&out == this) {
        const AkSymBlockDiagMatrix copy(*this);
        return copy.ExtractSubmatrix(idx, out);
    }
    const int k = static_cast<int>(idx.size());
    std::vector<int> group;

    if (type == 1) {
        // The selection must itself be diagonal.
        std::size_t pos = 0;
        for (int b = 0; b < nBlocks; ++b) {
            // Called for diagonal blocks too, although they need no test, because it moves pos
            // past their indices; otherwise the next block would start from the wrong one.
            GroupOf(idx, pos, StartOf(b), SizeOf(b), group);
            if (IsDiagBlock(b))
                continue;
            const AkSymMatrix& m = DenseOf(b);
            // Only pairs within one block are compared, as elements across blocks are zero by
            // structure. The negated equality makes a NaN count as nonzero, and the target has not
            // been touched when this refuses.
            for (std::size_t p = 0; p < group.size(); ++p)
                for (std::size_t q = 0; q < p; ++q)
                    if (!(m.GetElem(group[p], group[q]) == 0.0))
                        return false;
        }
        AkDiagMatrix& t = static_cast<AkDiagMatrix&>(out);
        if (!t.SetNRows(k, true))
            return false;
        std::vector<double>& v = t.AsVector();
        for (int p = 0; p < k; ++p)
            v[U(p)] = GetElem(idx[U(p)], idx[U(p)]);
        return true;
    }

    if (type == 0) {
        AkSymMatrix& t = static_cast<AkSymMatrix&>(out);
        if (!t.SetNRows(k, true))
            return false;
        std::size_t pos = 0;
        // Counts the rows placed so far, so it is where the current group begins in the result.
        // For sizes {3, 2} and idx {0, 2, 4}, the groups land at 0 and 2.
        int at = 0;
        for (int b = 0; b < nBlocks; ++b) {
            GroupOf(idx, pos, StartOf(b), SizeOf(b), group);
            const int g = static_cast<int>(group.size());
            if (IsDiagBlock(b)) {
                const std::vector<double>& v = DiagOf(b);
                for (int p = 0; p < g; ++p)
                    t.SetElem(at + p, at + p, v[U(group[U(p)])]);
            } else {
                const AkSymMatrix& m = DenseOf(b);
                // Only the lower triangle is set; symmetry supplies the rest. Elements between
                // groups are not written and stay as SetNRows left them.
                for (int p = 0; p < g; ++p)
                    for (int q = 0; q <= p; ++q)
                        t.SetElem(at + p, at + q, m.GetElem(group[U(p)], group[U(q)]));
            }
            at += g;
        }
        return true;
    }

    AkSymBlockDiagMatrix& t = static_cast<AkSymBlockDiagMatrix&>(out);
    t.ClearAll();
    std::size_t pos = 0;
    std::vector<double> values;
    for (int b = 0; b < nBlocks; ++b) {
        GroupOf(idx, pos, StartOf(b), SizeOf(b), group);
        const int g = static_cast<int>(group.size());
        // A block with no selected rows leaves no trace, so the result can have fewer blocks than
        // this matrix.
        if (g == 0)
            continue;
        if (IsDiagBlock(b)) {
            const std::vector<double>& v = DiagOf(b);
            values.resize(U(g));
            for (int p = 0; p < g; ++p)
                values[U(p)] = v[U(group[U(p)])];
            t.AddBlock(values);
        } else {
            const AkSymMatrix& m = DenseOf(b);
            // Selecting from a dense block gives a dense block of the group's size, even if just
            // one row is chosen, so block kinds carry over to the result.
            AkSymMatrix sub(g, true);
            for (int p = 0; p < g; ++p)
                for (int q = 0; q <= p; ++q)
                    sub.SetElem(p, q, m.GetElem(group[U(p)], group[U(q)]));
            t.AddBlock(sub);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Diagonal queries

void AkSymBlockDiagMatrix::MaxMinDiag(double& max, double& min) const {
    // Without rows there is no extreme to report, and the caller's values are left as they were.
    if (nRows <= 0)
        return;
    double hi = -DBL_MAX, lo = DBL_MAX;
    for (int b = 0; b < nBlocks; ++b) {
        if (IsDiagBlock(b)) {
            for (double x : DiagOf(b)) {
                if (x > hi)
                    hi = x;
                if (x < lo)
                    lo = x;
            }
        } else {
            // These starting values are neutral: if a block sets nothing, merging them changes
            // neither hi nor lo.
            double bh = -DBL_MAX, bl = DBL_MAX;
            DenseOf(b).MaxMinDiag(bh, bl);
            hi = std::max(hi, bh);
            lo = std::min(lo, bl);
        }
    }
    max = hi;
    min = lo;
}

void AkSymBlockDiagMatrix::MaxMinDiagOffDiag(double& maxDiag, double& minDiag, double& maxOff,
                                             double& minOff) const {
    if (nRows <= 0)
        return;
    // The off-diagonal pair covers elements inside blocks; the zeros between blocks do not enter
    // it.
    double dh = -DBL_MAX, dl = DBL_MAX, oh = -DBL_MAX, ol = DBL_MAX;
    for (int b = 0; b < nBlocks; ++b) {
        if (IsDiagBlock(b)) {
            for (double x : DiagOf(b)) {
                if (x > dh)
                    dh = x;
                if (x < dl)
                    dl = x;
            }
            // A diagonal block's own off-diagonal elements are zeros.
            oh = std::max(oh, 0.0);
            ol = std::min(ol, 0.0);
        } else {
            double bdh = -DBL_MAX, bdl = DBL_MAX, boh = -DBL_MAX, bol = DBL_MAX;
            DenseOf(b).MaxMinDiagOffDiag(bdh, bdl, boh, bol);
            dh = std::max(dh, bdh);
            dl = std::min(dl, bdl);
            oh = std::max(oh, boh);
            ol = std::min(ol, bol);
        }
    }
    maxDiag = dh;
    minDiag = dl;
    maxOff = oh;
    minOff = ol;
}

// Writes a checked copy of the diagonal to ref and leaves the matrix unchanged. In a diagonal
// block ratio is an absolute limit: with ratio 0.01 and fill 1, values {5, 0.001} give {5, 1}.
void AkSymBlockDiagMatrix::GetNCheckDiagonal(std::vector<double>& ref, double ratio, double fill) const {
    const std::size_t n = U(nRows > 0 ? nRows : 0);
    if (ref.size() != n)
        ref.resize(n);
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        if (IsDiagBlock(b)) {
            const std::vector<double>& v = DiagOf(b);
            for (int r = 0; r < size; ++r)
                ref[U(s + r)] = v[U(r)] < ratio ? fill : v[U(r)];
        } else {
            // As the dense matrix does it: values below ratio times the block's largest
            // diagonal value (at least 0) are raised to that product.
            const double* p = DenseOf(b).AsVectorConst().data();
            double top = 0.0;
            for (int r = 0; r < size; ++r)
                top = std::max(top, p[AkSymMatrix::PackedIndex(r, r)]);
            // Here fill plays no part. Diagonal values {4, 0.001} with ratio 0.01 give a floor of
            // 0.04, so the second is reported as 0.04. If none is positive, the floor is 0 and
            // negative values become 0.
            const double floor = ratio * top;
            for (int r = 0; r < size; ++r) {
                const double d = p[AkSymMatrix::PackedIndex(r, r)];
                ref[U(s + r)] = d < floor ? floor : d;
            }
        }
    }
}

// Tests whether row i is zero over the columns in set. Columns past the end of set count as not
// selected, and an empty set or a row out of range gives false.
bool AkSymBlockDiagMatrix::IsZeroRow(int i, const AkBitSet& set) const {
    const int m = std::min(nRows, set.Size());
    if (m < 1 || i < 0 || i >= nRows)
        return false;
    const int b = rowBlocks[U(i)];
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        // The diagonal element is the only one that can be nonzero in this row, so the row is zero
        // when that column is not selected.
        if (i >= m || !set.IsIn(i))
            return true;
        return DiagOf(b)[U(i - s)] == 0.0;
    }
    // Cuts the set down to the block's columns. For a set of 5 and a block of size 4 starting at
    // 3, k is 2 and the subset covers columns 3 to 4. If the set ends before the block, k is not
    // positive and an empty set is passed.
    const int k = std::min(SizeOf(b), m - s);
    const AkBitSet part = k > 0 ? set.GetSubset(s, s + k - 1) : AkBitSet();
    return DenseOf(b).IsZeroRow(i - s, part);
}

// ---------------------------------------------------------------------------------------
// Diagnostic dumps

void AkSymBlockDiagMatrix::Display() const {
    AkDisplay_820::DisplayText(1, "Lower triangular of AkSymBlockDiagMatrix display start");
    AkDisplay_820::DisplayI("Number of rows", nRows);
    AkDisplay_820::DisplayI("Number of columns", nRows);
    AkDisplay_820::DisplayI("Number of blocks", nBlocks);
    AkDisplay_820::DisplayIV("Block sizes", blockSizes);
    AkDisplay_820::DisplayIV("Block indices", kindIndex);
    AkDisplay_820::DisplayIV("Start Indices", blockStarts);
    AkDisplay_820::DisplayIV("Block indices for each row", rowBlocks);
    std::vector<double> row;
    for (int i = 0; i < nRows; ++i) {
        GetRow(i, row);
        // Prints i + 1 values, which stops at the diagonal and gives the lower triangle. GetRow
        // supplies zeros for columns outside the block.
        AkDisplay_820::DisplayDA(RowLabel(i), row.data(), i + 1, false);
    }
}

void AkSymBlockDiagMatrix::DisplayF() const {
    AkDisplay_820::DisplayText(1, "AkSymBlockDiagMatrix display start");
    AkDisplay_820::DisplayI("Number of rows", nRows);
    AkDisplay_820::DisplayI("Number of columns", nRows);
    AkDisplay_820::DisplayI("Number of blocks", nBlocks);
    std::vector<double> row;
    for (int i = 0; i < nRows; ++i) {
        GetRow(i, row);
        // Prints the full row length, so both triangles and the zeros between blocks appear,
        // unlike Display.
        AkDisplay_820::DisplayDA(RowLabel(i), row.data(), nRows, true);
    }
}

} // namespace ReVero_820
