/*
 * Stores a symmetric matrix as its lower triangle, row after row in one vector: element (i, j)
 * with j <= i sits at i(i+1)/2 + j, and n rows take n(n+1)/2 doubles. Sizing and copying go
 * through ResizeNRows and ResizeNCopy, which catch allocation failures; the matrix is then left
 * with nRows = -1 and empty storage, so loops up to nRows do nothing. nBlocks and blockSize only
 * describe a grouping of the rows and don't affect where an element lies. Row and diagonal access
 * walks the packed vector with growing steps instead of computing each position anew.
 */
#include "statbase/matrix/AkSymMatrix.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

using Index = std::ptrdiff_t;

// Frees the storage without allocating.
inline void Release(std::vector<double>& v) {
    // Swapping with an empty temporary gives the memory back at once, which clear() would not do,
    // and it can't fail, so it is usable after a failed allocation.
    std::vector<double>().swap(v);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction, copying and sizing

AkSymMatrix::AkSymMatrix() : nRows(0), nBlocks(0), blockSize(0) {}

// blockSize is initialised from nRows, so nRows has to be declared ahead of it in the class.
AkSymMatrix::AkSymMatrix(int n, bool /*zero*/) : nRows(n < 0 ? 0 : n), nBlocks(1), blockSize(nRows) {
    // New storage is always zero.
    ResizeNRows(data, nRows);
}

AkSymMatrix::AkSymMatrix(int nb, int bs, bool /*zero*/) : nRows(0), nBlocks(0), blockSize(0) {
    if (nb <= 0 || bs <= 0)
        return;
    nBlocks = nb;
    blockSize = bs;
    // The product is taken in 64 bits, since two valid ints can overflow: 50000 blocks of 50000
    // rows would be 2500000000 rows, and the matrix is marked with -1 instead.
    const int64_t n = static_cast<int64_t>(nb) * bs;
    if (n > std::numeric_limits<int>::max()) {
        nRows = -1;
        return;
    }
    nRows = static_cast<int>(n);
    ResizeNRows(data, nRows);
}

AkSymMatrix::AkSymMatrix(const AkSymMatrix& other)
    : IAkSymMatrix(other), nRows(other.nRows), nBlocks(other.nBlocks), blockSize(other.blockSize) {
    if (!ResizeNCopy(data, other.data)) {
        nRows = -1;
        Release(data);
    }
}

// The sizes are copied before the data, and nRows is overwritten with -1 if the data copy fails.
// The old contents are not kept in that case.
AkSymMatrix& AkSymMatrix::operator=(const AkSymMatrix& other) {
    if (this == &other)
        return *this;
    nRows = other.nRows;
    nBlocks = other.nBlocks;
    blockSize = other.blockSize;
    if (!ResizeNCopy(data, other.data)) {
        nRows = -1;
        Release(data);
    }
    return *this;
}

AkSymMatrix::~AkSymMatrix() = default;

bool AkSymMatrix::ResizeNCopy(std::vector<double>& dst, const std::vector<double>& src) {
    try {
        dst = src;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// The parameters hide the members of the same names; callers pass those members, so failure is
// written straight into the matrix as nRows = -1. Growing or shrinking keeps the leading rows in
// place, because a packed row's position doesn't depend on the total size. Only newly added
// elements are set to zero.
bool AkSymMatrix::ResizeNRows(std::vector<double>& data, int& nRows) {
    if (nRows > 0) {
        try {
            data.resize(PackedSize(nRows), 0.0);
        } catch (const std::bad_alloc&) {
            nRows = -1;
        } catch (const std::length_error&) {
            nRows = -1;
        }
    }
    if (nRows <= 0)
        Release(data);
    return nRows >= 0;
}

// Keeps the values of the rows that remain and resets the grouping to one block. A negative n
// gives an empty matrix, not an error.
bool AkSymMatrix::Resize(int n) {
    if (n < 0) {
        nRows = 0;
        nBlocks = 1;
        blockSize = 0;
    } else {
        nRows = n;
        nBlocks = 1;
        blockSize = n;
    }
    return ResizeNRows(data, nRows);
}

bool AkSymMatrix::SetNRows(int n, bool zero) {
    if (n < 0) {
        nRows = 0;
        nBlocks = 0;
        blockSize = 0;
    } else {
        nRows = n;
        nBlocks = 1;
        blockSize = n;
    }
    bool ok = ResizeNRows(data, nRows);
    // Resizing zeroes only the added elements, so the old ones have to be cleared here when the
    // caller wants a zero matrix.
    if (ok && zero)
        std::fill(data.begin(), data.end(), 0.0);
    return ok;
}

// Changes the grouping only; the elements stay as they are. The rows must divide evenly: 6 rows
// accept 3 blocks of 2, while 4 blocks are refused and the old grouping stays.
bool AkSymMatrix::SetNBlocks(int b) {
    if (b <= 0 || nRows <= 0 || nRows % b != 0)
        return false;
    nBlocks = b;
    blockSize = nRows / b;
    return true;
}

void AkSymMatrix::SetData(const AkSymMatrix& m) {
    if (this == &m)
        return;
    nRows = m.GetNRows();
    nBlocks = m.nBlocks;
    blockSize = m.blockSize;
    if (!ResizeNCopy(data, m.data)) {
        nRows = -1;
        Release(data);
    }
}

bool AkSymMatrix::ReplaceFirstRows(const AkSymMatrix& m, int k) {
    if (k < 1 || nRows < k || m.nRows < k)
        return false;
    // The first k rows are one run at the front of both vectors, so one copy is enough: k = 3
    // moves 6 elements. Later rows of this matrix keep their values, including those in the first
    // k columns.
    const std::size_t count = PackedSize(k);
    std::copy(m.data.begin(), m.data.begin() + static_cast<Index>(count), data.begin());
    return true;
}

bool AkSymMatrix::DeleteOneRow(int k) {
    if (k < 0 || k >= nRows)
        return false;
    double* p = data.data();
    // Compacts in place: w never overtakes r, so an element is read before its place is
    // overwritten. With 3 rows and k = 1, positions 0, 3 and 5 survive and move to 0, 1 and 2.
    std::size_t w = 0, r = 0;
    for (int i = 0; i < nRows; ++i) {
        for (int j = 0; j <= i; ++j, ++r) {
            if (i != k && j != k)
                p[w++] = p[r];
        }
    }
    --nRows;
    blockSize = nRows;
    data.resize(PackedSize(nRows));
    if (nRows == 0)
        Release(data);
    return true;
}

// ---------------------------------------------------------------------------------------
// Element, row and diagonal access

bool AkSymMatrix::SetElem(int k, double x) {
    // k is a position in the packed vector, not a row: k = 4 is element (2, 1).
    if (k < 0 || static_cast<std::size_t>(k) >= PackedSize(nRows))
        return false;
    data[static_cast<std::size_t>(k)] = x;
    return true;
}

void AkSymMatrix::GetDiagonal(std::vector<double>& d) const {
    const int n = nRows > 0 ? nRows : 0;
    if (d.size() != static_cast<std::size_t>(n))
        d.resize(static_cast<std::size_t>(n));
    const double* p = data.data();
    Index pos = 0;
    for (int i = 0; i < n; ++i) {
        d[static_cast<std::size_t>(i)] = p[pos];
        // From the diagonal element of row i to the next one is i + 2 places, giving positions 0,
        // 2, 5, 9.
        pos += i + 2;
    }
}

// The row is read in two parts: up to the diagonal it lies in one run, and beyond it the elements
// come from column i of the later rows, by symmetry.
bool AkSymMatrix::GetRow(int i, std::vector<double>& row) const {
    if (i < 0 || i >= nRows)
        return false;
    if (row.size() != static_cast<std::size_t>(nRows))
        row.resize(static_cast<std::size_t>(nRows));
    const double* p = data.data();
    double* out = row.data();
    Index pos = static_cast<Index>(PackedIndex(i, 0));
    for (int j = 0; j <= i; ++j)
        out[j] = p[pos + j];
    // Moves from (i, 0) to (i + 1, i). For i = 1 in a 4-row matrix, pos goes from 1 to 4, and the
    // next step of 3 reaches 7, which is element (3, 1). The step grows by one per row because the
    // packed rows do.
    pos += i + (i + 1);
    Index step = static_cast<Index>(i) + 2;
    for (int j = i + 1; j < nRows; ++j) {
        out[j] = p[pos];
        pos += step++;
    }
    return true;
}

// Mirrors GetRow. As the matrix is symmetric, writing row i also changes column i. A longer input
// is accepted and its tail ignored.
bool AkSymMatrix::PutRow(int i, const std::vector<double>& row) {
    if (i < 0 || i >= nRows || row.size() < static_cast<std::size_t>(nRows))
        return false;
    double* p = data.data();
    const double* in = row.data();
    Index pos = static_cast<Index>(PackedIndex(i, 0));
    for (int j = 0; j <= i; ++j)
        p[pos + j] = in[j];
    pos += i + (i + 1);
    Index step = static_cast<Index>(i) + 2;
    for (int j = i + 1; j < nRows; ++j) {
        p[pos] = in[j];
        pos += step++;
    }
    return true;
}

bool AkSymMatrix::SetRowColToConst(int i, double x) {
    if (i < 0 || i >= nRows)
        return false;
    double* p = data.data();
    Index pos = static_cast<Index>(PackedIndex(i, 0));
    for (int j = 0; j <= i; ++j)
        p[pos + j] = x;
    pos += i + (i + 1);
    Index step = static_cast<Index>(i) + 2;
    for (int j = i + 1; j < nRows; ++j) {
        p[pos] = x;
        pos += step++;
    }
    return true;
}

// Spreads elements first to last of a row over out, |step| places apart. A negative step stores
// them in reverse: first = 1, last = 3, step = -2 writes positions 4, 2, 0. Places between them
// are left alone, and step 0 puts every element into position 0, so the last one stays. An empty
// range with first > last succeeds without writing.
bool AkSymMatrix::GetPCol(int row, int first, int last, std::vector<double>& out, int step) const {
    if (row < 0 || row >= nRows || first < 0 || first >= nRows || last < 0 || last >= nRows)
        return false;
    const int64_t span = static_cast<int64_t>(last) - first;
    const int64_t absStep = step < 0 ? -static_cast<int64_t>(step) : step;
    // 64-bit arithmetic keeps large steps and the negation of the smallest int from overflowing.
    // For three elements at step 2 this asks for 8 places, though the last one written is 4.
    int64_t need = (span + 1) * (absStep + 1) - 1;
    // The last position written is |step| * span; make sure it exists (with step 0 and
    // first == last the growth rule alone would leave an empty vector).
    if (span >= 0)
        need = std::max(need, absStep * span + 1);
    if (need > 0 && static_cast<uint64_t>(need) > out.size()) {
        try {
            out.resize(static_cast<std::size_t>(need));
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
    }
    if (span < 0)
        return true;
    Index pos = step >= 0 ? 0 : static_cast<Index>(absStep * span);
    for (int c = first; c <= last; ++c, pos += step)
        out[static_cast<std::size_t>(pos)] = AkSymMatrix::GetElem(row, c);
    return true;
}

bool AkSymMatrix::ExtractPartOfLastRow(int first, int m, std::vector<double>& out) const {
    if (first < 0 || m <= 0 || static_cast<int64_t>(first) + m > nRows)
        return false;
    if (out.size() < static_cast<std::size_t>(m))
        out.resize(static_cast<std::size_t>(m));
    // The last row is contiguous up to its diagonal, so any part of it can be copied as one run.
    // out grows if needed but is not shortened, and elements past m keep their old values.
    const double* p = data.data() + PackedIndex(nRows - 1, first);
    std::copy(p, p + m, out.begin());
    return true;
}

bool AkSymMatrix::CopyRowToRColumn(int i, AkRectMatrix& r, int col, int m) const {
    const int rows = r.GetNRows(), cols = r.GetNCols();
    if (i < 0 || i >= nRows || col < 0 || col >= cols)
        return false;
    // A negative m stands for the full height of r.
    if (m < 0)
        m = rows;
    const int count = std::min(nRows, m);
    // The column has only `rows` elements: a longer copy would write past the matrix.
    if (count > rows)
        return false;
    double* out = r.AsVector().data();
    for (int j = 0; j < count; ++j)
        out[static_cast<Index>(j) * cols + col] = AkSymMatrix::GetElem(i, j);
    return true;
}

// Raises small diagonal values to ratio times the largest one, in the copy only. For a diagonal of
// 4, 1 and 0.001 with ratio 0.01, the floor is 0.04 and the last value becomes 0.04. As top starts
// at 0, a diagonal without positive values gets floor 0, so negative values turn into 0.
void AkSymMatrix::GetNCheckDiagonal(std::vector<double>& ref, double ratio, double /*fill*/) const {
    GetDiagonal(ref);
    double top = 0.0;
    for (double d : ref) {
        if (d > top)
            top = d;
    }
    const double floor = ratio * top;
    for (double& d : ref) {
        if (d < floor)
            d = floor;
    }
}

void AkSymMatrix::GetNCheckDiagonalOld(std::vector<double>& ref, double threshold, double replacement) const {
    GetDiagonal(ref);
    for (double& d : ref) {
        if (d < threshold)
            d = replacement;
    }
}

// With no rows the arguments are left untouched, so the caller should set them beforehand if it
// can pass an empty matrix.
void AkSymMatrix::MaxMinDiag(double& max, double& min) const {
    if (nRows < 1)
        return;
    double hi = -DBL_MAX, lo = DBL_MAX;
    const double* p = data.data();
    Index pos = 0;
    for (int i = 0; i < nRows; ++i) {
        double d = p[pos];
        if (d > hi)
            hi = d;
        if (d < lo)
            lo = d;
        pos += i + 2;
    }
    max = hi;
    min = lo;
}

// One pass over the packed vector serves both pairs, as the diagonal element closes each row. A
// one-row matrix has no off-diagonal element, so maxOff comes back as -DBL_MAX and minOff as
// DBL_MAX.
void AkSymMatrix::MaxMinDiagOffDiag(double& maxDiag, double& minDiag, double& maxOff, double& minOff) const {
    if (nRows < 1)
        return;
    double dhi = -DBL_MAX, dlo = DBL_MAX, ohi = -DBL_MAX, olo = DBL_MAX;
    const double* p = data.data();
    Index pos = 0;
    for (int i = 0; i < nRows; ++i) {
        for (int j = 0; j < i; ++j, ++pos) {
            double x = p[pos];
            if (x > ohi)
                ohi = x;
            if (x < olo)
                olo = x;
        }
        double d = p[pos++];
        if (d > dhi)
            dhi = d;
        if (d < dlo)
            dlo = d;
    }
    maxDiag = dhi;
    minDiag = dlo;
    maxOff = ohi;
    minOff = olo;
}

bool AkSymMatrix::IsZeroRow(int i, const AkBitSet& set) const {
    const int m = std::min(nRows, set.Size());
    if (m < 1 || i < 0 || i >= nRows)
        return false;
    for (int j = 0; j < m; ++j) {
        // Written as a negated equality so that a NaN counts as non-zero. Only columns in the set
        // are looked at; if none of the first m is in it, the row counts as zero.
        if (set.IsIn(j) && !(AkSymMatrix::GetElem(i, j) == 0.0))
            return false;
    }
    return true;
}

// Adds a times the first m elements of row i to v from position start. With check false nothing is
// tested, and the caller must guarantee the same ranges, as both vectors are reached through raw
// pointers.
bool AkSymMatrix::IncrVecByRow(int i, std::vector<double>& v, int start, int m, double a, bool check) const {
    if (check) {
        if (i < 0 || i >= nRows || m < 1 || m > nRows || start < 0 ||
            static_cast<int64_t>(start) + m > static_cast<int64_t>(v.size()))
            return false;
    }
    const double* p = data.data();
    double* out = v.data() + start;
    // Row i is contiguous only up to its diagonal, and m may end before that. For i = 2 and m = 5,
    // three elements come from the row itself and the other two from positions 8 and 12, walking
    // down column 2.
    const int head = std::min(i + 1, m);
    const double* row = p + PackedIndex(i, 0);
    for (int j = 0; j < head; ++j)
        out[j] += a * row[j];
    Index pos = static_cast<Index>(PackedIndex(i, 0)) + i + (i + 1);
    Index step = static_cast<Index>(i) + 2;
    for (int j = i + 1; j < m; ++j) {
        out[j] += a * p[pos];
        pos += step++;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Scalar operations and zeroing rules

void AkSymMatrix::Clear() {
    std::fill(data.begin(), data.end(), 0.0);
}

void AkSymMatrix::AddToDiagonal(double a) {
    double* p = data.data();
    Index pos = 0;
    for (int i = 0; i < nRows; ++i) {
        p[pos] += a;
        pos += i + 2;
    }
}

bool AkSymMatrix::AddToDiagonalPart(int first, int count, double a) {
    if (first < 0 || count < 0 || static_cast<int64_t>(first) + count >= nRows)
        return false;
    double* p = data.data();
    for (int i = first; i < first + count; ++i)
        p[PackedIndex(i, i)] += a;
    return true;
}

void AkSymMatrix::ChangeSign() {
    for (double& x : data)
        x = -x;
}

void AkSymMatrix::MultiplyByNumber(double a) {
    for (double& x : data)
        x *= a;
}

bool AkSymMatrix::ZeroOut(int i) {
    return SetRowColToConst(i, 0.0);
}

bool AkSymMatrix::ZeroOutRedundant(const AkBitSet& set) {
    if (set.Size() < nRows)
        return false;
    for (int i = 0; i < nRows; ++i) {
        if (!set.IsIn(i))
            ZeroOut(i);
    }
    return true;
}

// The bound is ratio times the largest absolute diagonal value: with 10 and 0.001, everything
// below 0.01 in size is cleared, small diagonal elements included. The negated tests also turn
// away NaN, and an all-zero diagonal leaves the matrix unchanged.
void AkSymMatrix::ZeroOutAllSmall(double ratio) {
    if (!(ratio > 0.0))
        return;
    double d = 0.0;
    const double* p = data.data();
    Index pos = 0;
    for (int i = 0; i < nRows; ++i) {
        double a = std::fabs(p[pos]);
        if (a > d)
            d = a;
        pos += i + 2;
    }
    const double threshold = d * ratio;
    if (!(threshold > 0.0))
        return;
    for (double& x : data) {
        if (std::fabs(x) < threshold)
            x = 0.0;
    }
}

// Treats ratio as a limit on the correlation: beside diagonals 4 and 9 with ratio 0.5 the bound is
// 3, so -3 is cleared and 3.5 stays. The diagonal is never written, so the outcome doesn't depend
// on the order of the rows.
void AkSymMatrix::ZeroOutNonDiag(double ratio) {
    if (!(ratio > 0.0))
        return;
    double* p = data.data();
    Index pos = 0;
    for (int i = 0; i < nRows; ++i) {
        const double di = std::fabs(p[PackedIndex(i, i)]);
        for (int j = 0; j < i; ++j, ++pos) {
            const double dj = std::fabs(p[PackedIndex(j, j)]);
            // Beside a zero diagonal element the bound is 0; such an element is zeroed
            // whatever its size (a row without variance has no covariance).
            if (di == 0.0 || dj == 0.0 || std::fabs(p[pos]) <= ratio * std::sqrt(di * dj))
                p[pos] = 0.0;
        }
        ++pos; // the diagonal element
    }
}

void AkSymMatrix::ZeroOutRowsForSmallDiag(double ratio) {
    if (!(ratio > 0.0))
        return;
    double m = 0.0;
    for (int i = 0; i < nRows; ++i) {
        const double a = std::fabs(data[PackedIndex(i, i)]);
        if (a > m)
            m = a;
        if (m == 0.0 || a / m < ratio)
            ZeroOut(i);
    }
}

// Changes both matrices: a row whose diagonal is zero or negative in either one is cleared in
// both, so they end up with the same rows zeroed. ZeroOut(i) leaves other diagonal elements alone,
// and later tests are not affected by it.
bool AkSymMatrix::SetCovarZeros(AkSymMatrix& other) {
    if (other.nRows != nRows)
        return false;
    for (int i = 0; i < nRows; ++i) {
        const std::size_t k = PackedIndex(i, i);
        if (data[k] <= 0.0 || other.data[k] <= 0.0) {
            ZeroOut(i);
            other.ZeroOut(i);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Diagnostic dumps

void AkSymMatrix::Display() const {
    AkDisplay_820::DisplayText(1, "AkSymMatrix display start");
    AkDisplay_820::DisplayI("The number of rows", nRows);
    AkDisplay_820::DisplayI("The number of blocks", nBlocks);
    AkDisplay_820::DisplayI("The block size", blockSize);
    AkDisplay_820::DisplayDVTR("Lower triangular", data, nRows);
    AkDisplay_820::DisplayText(1, "AkSymMatrix display end");
}

void AkSymMatrix::DisplayF() const {
    AkDisplay_820::DisplayText(1, "AkSymMatrix full matrix display start");
    AkDisplay_820::DisplayI("Number of rows", nRows);
    std::vector<double> row;
    for (int i = 0; i < nRows; ++i) {
        GetRow(i, row);
        AkDisplay_820::DisplayDV("row " + std::to_string(i) + ": ", row, true);
    }
    AkDisplay_820::DisplayText(1, "AkSymMatrix display end");
}

void AkSymMatrix::DisplayS() const {
    AkDisplay_820::DisplayDVTRS(data, nRows);
}

// ---------------------------------------------------------------------------------------
// Free helpers

void VecExtract(const std::vector<double>& src, const std::vector<int>& idx, std::vector<double>& dst,
                bool /*unused*/) {
    // The size of dst decides how many elements are taken. idx must have at least that many
    // entries, all valid positions in src; nothing is checked.
    const std::size_t n = dst.size();
    for (std::size_t k = 0; k < n; ++k)
        dst[k] = src[static_cast<std::size_t>(idx[k])];
}

// Puts src at the positions in idx and zeros elsewhere: {5, 7} with idx {1, 3} and four places
// gives {0, 5, 0, 7}. On unusable input dst keeps its old contents, with no sign to the caller.
void VecExpand2(const std::vector<double>& src, const std::vector<int>& idx, std::vector<double>& dst) {
    const std::size_t n = idx.size();
    if (n == 0 || src.size() != n || idx[0] < 0)
        return;
    // Strictly rising indices rule out duplicates and make the last index the largest, so together
    // with the test of idx[0] only that one has to be compared with the size of dst.
    for (std::size_t k = 1; k < n; ++k) {
        if (idx[k] <= idx[k - 1])
            return;
    }
    if (static_cast<std::size_t>(idx[n - 1]) >= dst.size())
        return;
    std::fill(dst.begin(), dst.end(), 0.0);
    for (std::size_t k = 0; k < n; ++k)
        dst[static_cast<std::size_t>(idx[k])] = src[k];
}

} // namespace ReVero_820
