#ifndef TREECACHE_MEMORYVIEW_H
#define TREECACHE_MEMORYVIEW_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "treecache/PackedRow.h"
#include "treecache/ViewTemplate.h"
#include "treecommon/TRecord.h"

namespace skg_800 {

// Asks the system to back a large block with huge pages (Linux; elsewhere nothing): fresh
// memory costs a fault on the first touch of every 4 KiB page, which on some virtual machines
// takes longer than the work done on it.
void AdviseHugePages(void* p, std::size_t bytes);

// A growable array of plain values for the in-memory cache: it grows without initialising the
// new room, and a large allocation asks for huge pages before it is first touched.
template <typename T>
class BigArray {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");

public:
    BigArray() = default;
    BigArray(const BigArray&) = delete;
    BigArray& operator=(const BigArray&) = delete;
    BigArray(BigArray&&) noexcept = default;
    BigArray& operator=(BigArray&&) noexcept = default;

    std::size_t size() const { return fSize; }
    bool empty() const { return fSize == 0; }
    T* data() { return fpData.get(); }
    const T* data() const { return fpData.get(); }
    T& operator[](std::size_t i) { return fpData[i]; }
    const T& operator[](std::size_t i) const { return fpData[i]; }
    void clear() { fSize = 0; }
    void swap(BigArray& other) {
        fpData.swap(other.fpData);
        std::swap(fSize, other.fSize);
        std::swap(fCapacity, other.fCapacity);
    }
    // Frees the room.
    void release() {
        fpData.reset();
        fSize = fCapacity = 0;
    }
    void reserve(std::size_t n) {
        if (n <= fCapacity) return;
        std::unique_ptr<T[]> grown(new T[n]);
        AdviseHugePages(grown.get(), n * sizeof(T));
        if (fSize > 0) std::memcpy(grown.get(), fpData.get(), fSize * sizeof(T));
        fpData.swap(grown);
        fCapacity = n;
    }
    // n values, those beyond the old size left as they are (not initialised).
    void resize(std::size_t n) {
        if (n > fCapacity) reserve(std::max(n, fCapacity * 2));
        fSize = n;
    }
    void push_back(T v) {
        if (fSize == fCapacity) reserve(std::max<std::size_t>(fCapacity * 2, 1024));
        fpData[fSize++] = v;
    }
    void append(const T* values, std::size_t n) {
        if (n == 0) return;
        const std::size_t at = fSize;
        resize(fSize + n);
        std::memcpy(fpData.get() + at, values, n * sizeof(T));
    }
    void assign(const T* values, std::size_t n) {
        fSize = 0;
        append(values, n);
    }

private:
    std::unique_ptr<T[]> fpData;
    std::size_t fSize = 0;
    std::size_t fCapacity = 0;
};

// The learning records of one root held in memory, once: a row of doubles per record id (ids
// 0 .. N - 1 in load order, each row `rowWidth` apart), the record's first `stride` values as the input record holds them
// (the target at 0, predictor k at k + 1, the weights at their record columns), the target and
// the weights also each in an array of its own. The frequency weight is rounded as the views
// store it. The in-memory views of the root's tree read their rows from here (a row a record,
// so that a view of ids reads a record's values from one or two cache lines).
class MemoryRecords {
public:
    // freqColumn and caseColumn: the weights' record columns, -1 without the weight;
    // maxRecords: the most records the root may hold (0: not known); rowWidth: the room of a
    // row, at least stride (the rest is left unset), so that a view of rows that wide can be
    // built in the records' block when it is the last to read them (MemoryView::HoldRows).
    // apartColumns: predictor columns held apart from the rows, each in packed rows by id (the
    // id, the target as a class code, the value), which the one view sorted by the column takes
    // as its own rows (TakeApartRows) rather than a copy in fresh memory: the records' rows are
    // narrower by as many values.
    MemoryRecords(std::size_t stride, int freqColumn, int caseColumn, std::size_t maxRecords = 0,
                  std::size_t rowWidth = 0, const std::vector<int>& apartColumns = {});

    // Appends the record (at least `stride` values: the caller checks).
    void Append(const AkTree_800::TRecord<double>& record);
    std::size_t GetNumRecords() const { return fRecords; }
    // The values a record's row holds (the record's first values but those held apart).
    std::size_t GetStride() const { return fStride; }
    std::size_t GetRowWidth() const { return fRowWidth; }
    // Frees the rows once every view holds its own (the target and the weights stay); the
    // predictors' values are gone from then on.
    void ReleaseValues();
    bool HasValues() const { return !fValuesReleased; }
    // Hands the rows over to the last view built from them (MemoryView::HoldRows), so that
    // its rows take memory already touched rather than fresh pages; the values are gone from
    // then on, as after ReleaseValues. Though const (views share the records read-only), it
    // empties them: only the last view built, from NodeDataSource::SortViews, may call it.
    BigArray<double> TakeValues() const;
    double Target(std::size_t id) const { return fTargets[id]; }
    // Whether every record's target fits a packed row (FitsPackedTarget): class codes.
    bool TargetsFitPackedRows() const;
    // The row of record id (while HasValues()).
    const double* RowOf(std::size_t id) const { return fValues.data() + id * fRowWidth; }

    // Where a view column of the given code is found: its offset in a row (0 or more), or one
    // of these.
    static constexpr int kIdColumn = -1;
    static constexpr int kUnitColumn = -2;  // a weight the records do not hold: 1
    static constexpr int kTargetColumn = -3;
    static constexpr int kFreqColumn = -4;
    static constexpr int kCaseColumn = -5;
    // A column held apart: kApartColumn - its index among them, and below.
    static constexpr int kApartColumn = -100;
    int OffsetOf(int code) const;
    // ValueAt(id, at) of the n records from id `first` on, into out[0], out[stride], ...
    void CopyColumn(int at, std::size_t first, std::size_t n, double* out, std::size_t stride) const;
    // The value of record id at an offset OffsetOf gave.
    double ValueAt(std::uint32_t id, int at) const {
        switch (at) {
            case kIdColumn: return static_cast<double>(id);
            case kUnitColumn: return 1.0;
            case kTargetColumn: return fTargets[id];
            case kFreqColumn: return fFreqWeights[id];
            case kCaseColumn: return fCaseWeights[id];
            default:
                if (at >= 0) return fValues[id * fRowWidth + static_cast<std::size_t>(at)];
                return fApartTargetsFit ? fApartRows[static_cast<std::size_t>(kApartColumn - at)][id].value
                                        : fApartValues[static_cast<std::size_t>(kApartColumn - at)][id];
        }
    }
    // Hands the packed rows of a column held apart (`at` as OffsetOf gives it) over to the view
    // sorted by it, when every record's target fits a packed row and no view took them yet;
    // its values are gone from then on. Though const, it empties the column: only the root's
    // view sorted by the column, the only one to read it, may call it.
    bool TakeApartRows(int at, BigArray<PackedRow>& rows) const;

    // Room for the rows a partition moves aside, shared by the root's views and their nodes'
    // (a tree partitions one view at a time), so that a split takes no fresh memory. The packed
    // rows' room is also the other half of the sort of a view's packed rows, which the root's
    // partitions then take over already touched.
    BigArray<double>& ScratchRows() const { return fScratchRows; }
    BigArray<std::uint32_t>& ScratchIds() const { return fScratchIds; }
    BigArray<PackedRow>& ScratchPackedRows() const { return fScratchPacked; }
    // Room for sorting a view of rows of doubles: keys and positions (twice, for a radix sort)
    // and sort values, kept from one view's sort to the next; the root frees it once its views
    // are sorted. Packed rows sort in place, with ScratchPackedRows as the other half.
    struct SortRoom {
        BigArray<std::uint64_t> keys[2];
        BigArray<std::uint32_t> positions[2];
        // One column carried along with the keys (the target), so that the sorted rows are
        // built without a random lookup of it.
        BigArray<double> carried[2];
        BigArray<double> values;
    };
    SortRoom& GetSortRoom() const { return fSortRoom; }
    void ReleaseSortRoom() const;
    // Room for a code per row of a view (which child a row goes to), two of them.
    BigArray<signed char>& ScratchCodes(int which) const { return fScratchCodes[which != 0 ? 1 : 0]; }

private:
    std::size_t fStride;
    std::size_t fRowWidth;
    // Per record column: where a record's row holds it, or kApartColumn - g for the column held
    // apart in fApartRows[g].
    std::vector<int> fSlots;
    // The record columns a row holds, in the row's order (when some are held apart).
    std::vector<std::size_t> fKept;
    mutable std::vector<BigArray<PackedRow>> fApartRows;
    std::vector<std::size_t> fApartColumns;
    // Whether every target so far fits a packed row; from the first that does not, the values
    // held apart are plain values (fApartValues), as no view takes packed rows.
    bool fApartTargetsFit = true;
    std::vector<BigArray<double>> fApartValues;
    int fFreqColumn;
    int fCaseColumn;
    std::size_t fRecords = 0;
    std::size_t fMaxRecords;
    mutable BigArray<double> fValues;
    mutable bool fValuesReleased = false;
    BigArray<double> fTargets;
    BigArray<double> fFreqWeights;
    BigArray<double> fCaseWeights;
    mutable BigArray<double> fScratchRows;
    mutable BigArray<std::uint32_t> fScratchIds;
    mutable BigArray<PackedRow> fScratchPacked;
    mutable BigArray<signed char> fScratchCodes[2];
    mutable SortRoom fSortRoom;
};

// One view of one node in memory. While the root loads, a view is the list of its records'
// ids, a row read built by the template's columns from the shared records. Sorting a view
// orders its ids by value (as the external sort orders a file's rows: ascending, stable, -0
// equal to +0, NaN after every number; the root loads its records in id order, so the order is
// that of value and id) and then holds the rows themselves in that order (id, target, sort
// value, weights: a few doubles), as a pass reads a sorted view in the order of its values and
// a lookup by id would cost a cache miss per column and record. A view of just the id, the
// target and the sort value whose targets are all class codes holds its rows packed (PackedRow:
// 16 bytes rather than 24, a third less fresh memory and traffic for the sort and the splits);
// read row by row, a packed row gives the same doubles, and a row stored unpacks the view.
//
// A view is a range of a block of rows that its node's relatives may share: a split's children
// get their views by Partition, which moves each child's rows together, in the order they had,
// so that every child's range keeps its parent's sort (no rows are copied into new memory). In
// place, the parent's range is left grouped by child; the parent puts its rows back in their
// order (id, or value and id) the next time it is read, which happens only once its children
// are gone. A row stored is appended; a view that shares its block first takes a copy of its
// rows. Rows stored in another order than the root's (a merge of leaves) are partitioned into
// a copy, as their order could not be put back.
class MemoryView : public ObservationsDepot {
public:
    MemoryView(const ViewTemplate& t, std::shared_ptr<const MemoryRecords> records);

    ObservationsDepot* Clone() override;
    int OpenRead() override;
    // Empties the view, as opening a file for writing does (a shared block is left alone).
    int OpenWrite() override;
    int Close() override;
    int Peek(Observation& o) override;
    // The next rows from the read position on, at most max of them, as Peek gives them, into
    // out one after another (the template's columns each); answers how many.
    std::size_t PeekRows(double* out, std::size_t max);
    // -1 for a row without a record id of the shared records.
    int Store(const Observation& o) override;
    // The record of that id stored in a view of ids (not holding rows), as Store of its row
    // would; -1, nothing stored, for a view holding rows or an id outside the records.
    int StoreId(std::uint32_t id);
    int Sort() override;
    // Reads the sort values of the given views (sorted views in memory whose ids are the
    // root's 0 .. N - 1, not sorted yet; others are left alone) from the records in one sweep,
    // each into the room its sorted rows will take, so that each view's Sort reads its values
    // in a row rather than one from every record's row.
    static void GatherSortValues(const std::vector<MemoryView*>& views);
    // An unsorted view from a list of ids to its rows themselves, in the same order (the root
    // does so once its records are loaded: a pass then reads its rows front to back without
    // a lookup in the records). Views cloned from it hold rows too. lastReader: no other view
    // reads the records' rows after this one, so its rows may be built in the records' own
    // block, front to back (when a row of the view is no wider than the room of a record's and
    // its ids ascend), which the records then no longer hold.
    void HoldRows(bool lastReader = false);
    bool HoldsRows() const { return fpBlock->rowsHeld; }

    // Hands each row of this view to the child view childOf[row] names (rows in the view's
    // order; a code outside 0 .. children.size() - 1 goes to none), every child's rows in
    // their order here. In place the children share this view's block and this view's rows
    // are left grouped by child until it is read again; else the children share a copy and
    // this view is left as it was. Answers false, nothing changed, when a child is not empty.
    bool Partition(const signed char* childOf, const std::vector<MemoryView*>& children, bool inPlace);

    std::size_t GetNumRows() const { return fEnd - fBegin; }
    // A sorted view's rows, one after another (GetNumRows rows of the template's columns);
    // null while the view is a list of ids, and when its rows are packed. Valid after OpenRead
    // until the view changes.
    const double* GetRows() const {
        return fpBlock->rowsHeld && !fpBlock->packed ? fpBlock->rows.data() + fBegin * fColumns : nullptr;
    }
    // A sorted view's rows when they are packed (a view of the id, a class code and the sort
    // value: PackedRow), else null. Valid after OpenRead until the view changes.
    const PackedRow* GetPackedRows() const {
        return fpBlock->rowsHeld && fpBlock->packed ? fpBlock->packedRows.data() + fBegin : nullptr;
    }
    const MemoryRecords& GetRecords() const { return *fpRecords; }
    const ViewTemplate& GetTemplate() const { return *fpTemplate; }
    // The bytes a record takes in a view of the template: its row, and its id while the root
    // loads.
    static int BytesPerRecord(const ViewTemplate& t) { return t.GetDataSize() + 4; }

private:
    struct Block {
        BigArray<std::uint32_t> ids;
        BigArray<double> rows;
        bool rowsHeld = false;
        // Rows held as packedRows rather than rows.
        bool packed = false;
        BigArray<PackedRow> packedRows;
        // A view's sort values, gathered before its sort (GatherSortValues) while the rows are
        // not held yet: by id in the values of packedRows when it has room for the view's
        // rows, else in the last GetNumRows() values of `rows`.
        bool valuesGathered = false;
        // The rows in the order the root's load and sort give: by id in an unsorted view, by
        // value and id in a sorted one. Only such rows are partitioned in place, as only their
        // order can be put back; rows stored in another order (a merge of leaves) are copied.
        bool canonical = true;
        // While the ids stored are 0, 1, 2, ... (the root's load) they are only counted.
        bool identity = true;
        std::size_t identityCount = 0;
        std::uint32_t IdAt(std::size_t i) const { return identity ? static_cast<std::uint32_t>(i) : ids[i]; }
        // The ids counted become a list.
        void ListIds() {
            if (!identity) return;
            ids.resize(identityCount);
            for (std::size_t i = 0; i < identityCount; ++i) ids[i] = static_cast<std::uint32_t>(i);
            identity = false;
        }
    };
    std::size_t BlockRows() const {
        const Block& b = *fpBlock;
        if (b.rowsHeld) return b.packed ? b.packedRows.size() : b.rows.size() / fColumns;
        return b.identity ? b.identityCount : b.ids.size();
    }
    void BuildRow(std::uint32_t id, double* out) const;
    // Appends the id to a view of ids.
    void AppendId(std::uint32_t id);
    // Puts the rows of a range left grouped by a partition back in their order.
    void Restore();
    // Makes the view the sole owner of a block holding just its rows.
    void OwnRows();
    // Packed rows become rows of the template's columns.
    void Unpack();

    const ViewTemplate* fpTemplate;
    std::shared_ptr<const MemoryRecords> fpRecords;
    // Per view column: where its value is found (MemoryRecords::OffsetOf).
    std::vector<int> fOffsets;
    std::size_t fColumns;
    bool fSorted;
    bool fGrouped = false;
    std::shared_ptr<Block> fpBlock;
    // The view's rows in the block: [fBegin, fEnd), counted in rows.
    std::size_t fBegin = 0;
    std::size_t fEnd = 0;
    std::size_t fPos = 0;
};

} // namespace skg_800

#endif
