#ifndef CARTGROW_TMATRIX_H
#define CARTGROW_TMATRIX_H

#include <algorithm>
#include <cstddef>
#include <new>

namespace cart_800 {

// A growable matrix stored row by row. The row length is the column capacity; the used sizes
// are one past the highest row and column written. Growing copies the old rows into the new
// row length and zero-fills the rest when zero-filling is on.
template <typename T>
class TMatrix {
public:
    explicit TMatrix(bool zeroFill = true) : fZeroFill(zeroFill) {}
    TMatrix(const TMatrix&) = delete;
    TMatrix& operator=(const TMatrix&) = delete;
    ~TMatrix() { delete[] fpData; }

    // New storage of rows x cols replacing the old (whose values are dropped); the used sizes
    // are kept. False when the storage cannot be had, nothing changed.
    bool Init(int rows, int cols) {
        if (rows < 0 || cols < 0) return false;
        T* data = new (std::nothrow) T[Cells(rows, cols) + 1];
        if (data == nullptr) return false;
        if (fZeroFill) std::fill(data, data + Cells(rows, cols), T());
        delete[] fpData;
        fpData = data;
        fRowCapacity = rows;
        fColCapacity = cols;
        return true;
    }

    // Room for at least rows x cols, keeping the present cells.
    bool Grow(int rows, int cols) {
        const int newRows = std::max(rows, fRowCapacity);
        const int newCols = std::max(cols, fColCapacity);
        if (newRows == fRowCapacity && newCols == fColCapacity && fpData != nullptr) return true;
        if (newRows < 0 || newCols < 0) return false;
        T* data = new (std::nothrow) T[Cells(newRows, newCols) + 1];
        if (data == nullptr) return false;
        std::fill(data, data + Cells(newRows, newCols), T());
        for (int r = 0; r < fRowCapacity; ++r) {
            std::copy(fpData + Cells(r, fColCapacity), fpData + Cells(r, fColCapacity) + fColCapacity,
                      data + Cells(r, newCols));
        }
        delete[] fpData;
        fpData = data;
        fRowCapacity = newRows;
        fColCapacity = newCols;
        return true;
    }

    // Adds v to cell (r, c) without a bounds check.
    void AddAt(int r, int c, const T& v) {
        fpData[Cells(r, fColCapacity) + static_cast<std::size_t>(c)] += v;
        fUsedRows = std::max(fUsedRows, r + 1);
        fUsedCols = std::max(fUsedCols, c + 1);
    }
    // Counts cell (r, c) as written, as AddAt does, for callers that add to the cells of
    // GetRow themselves.
    void MarkUsed(int r, int c) {
        fUsedRows = std::max(fUsedRows, r + 1);
        fUsedCols = std::max(fUsedCols, c + 1);
    }
    bool AddAtGrow(int r, int c, const T& v) { return AddAtGrow(r, c, 0, 0, v); }
    // Grows to (r + extraRows + 1) x (c + extraCols + 1) when either index reaches the
    // capacity, then adds v to cell (r, c).
    bool AddAtGrow(int r, int c, int extraRows, int extraCols, const T& v) {
        if (r < 0 || c < 0) return false;
        if ((r + extraRows >= fRowCapacity || c + extraCols >= fColCapacity) &&
            !Grow(std::max(fRowCapacity, r + extraRows + 1), std::max(fColCapacity, c + extraCols + 1))) {
            return false;
        }
        AddAt(r, c, v);
        return true;
    }

    // Every cell 0; the used sizes 0.
    void Zero() {
        if (fpData != nullptr) std::fill(fpData, fpData + Cells(fRowCapacity, fColCapacity), T());
        fUsedRows = 0;
        fUsedCols = 0;
    }
    void Free() {
        delete[] fpData;
        fpData = nullptr;
        fRowCapacity = fColCapacity = fUsedRows = fUsedCols = 0;
    }

    int GetRowCapacity() const { return fRowCapacity; }
    int GetColCapacity() const { return fColCapacity; }
    int GetUsedRows() const { return fUsedRows; }
    int GetUsedCols() const { return fUsedCols; }
    // Row r (null without storage or outside the row capacity).
    const T* GetRow(int r) const {
        return fpData != nullptr && r >= 0 && r < fRowCapacity ? fpData + Cells(r, fColCapacity) : nullptr;
    }
    T* GetRow(int r) {
        return fpData != nullptr && r >= 0 && r < fRowCapacity ? fpData + Cells(r, fColCapacity) : nullptr;
    }
    // Cell (r, c); 0 outside the capacity.
    T Get(int r, int c) const {
        return fpData != nullptr && r >= 0 && r < fRowCapacity && c >= 0 && c < fColCapacity
                   ? fpData[Cells(r, fColCapacity) + static_cast<std::size_t>(c)]
                   : T();
    }

private:
    static std::size_t Cells(int rows, int cols) {
        return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    }

    T* fpData = nullptr;
    int fRowCapacity = 0;
    int fColCapacity = 0;
    int fUsedRows = 0;
    int fUsedCols = 0;
    bool fZeroFill;
};

} // namespace cart_800

#endif
