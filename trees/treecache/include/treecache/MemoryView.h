#ifndef TREECACHE_MEMORYVIEW_H
#define TREECACHE_MEMORYVIEW_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "treecache/ViewTemplate.h"
#include "treecommon/TRecord.h"

namespace skg_800 {

// The learning records of one root held in memory, once: a row of doubles per record id (ids
// 0 .. N - 1 in load order), the record's first `stride` values as the input record holds them
// (the target at 0, predictor k at k + 1, the weights at their record columns), the target and
// the weights also each in an array of its own. The frequency weight is rounded as the views
// store it. The unsorted in-memory views of the root's tree read their rows from here.
class MemoryRecords {
public:
    // freqColumn and caseColumn: the weights' record columns, -1 without the weight.
    MemoryRecords(std::size_t stride, int freqColumn, int caseColumn);

    // Appends the record (at least `stride` values: the caller checks).
    void Append(const AkTree_800::TRecord<double>& record);
    std::size_t GetNumRecords() const { return fRecords; }
    std::size_t GetStride() const { return fStride; }
    const double* Row(std::size_t id) const { return fValues.data() + id * fStride; }
    double Target(std::size_t id) const { return fTargets[id]; }
    double FreqWeight(std::size_t id) const { return fFreqWeights[id]; }
    double CaseWeight(std::size_t id) const { return fCaseWeights[id]; }

    // Where a view column of the given code is found: its offset in a row (0 or more), or one
    // of these.
    static constexpr int kIdColumn = -1;
    static constexpr int kUnitColumn = -2;  // a weight the records do not hold: 1
    static constexpr int kTargetColumn = -3;
    static constexpr int kFreqColumn = -4;
    static constexpr int kCaseColumn = -5;
    int OffsetOf(int code) const;

    // Room for the rows a partition moves aside, shared by the root's views and their nodes'
    // (a tree partitions one view at a time), so that a split takes no fresh memory.
    std::vector<double>& ScratchRows() const { return fScratchRows; }
    std::vector<std::uint32_t>& ScratchIds() const { return fScratchIds; }
    // Room for a code per row of a view (which child a row goes to), two of them.
    std::vector<signed char>& ScratchCodes(int which) const { return fScratchCodes[which != 0 ? 1 : 0]; }

private:
    std::size_t fStride;
    int fFreqColumn;
    int fCaseColumn;
    std::size_t fRecords = 0;
    std::vector<double> fValues;
    std::vector<double> fTargets;
    std::vector<double> fFreqWeights;
    std::vector<double> fCaseWeights;
    mutable std::vector<double> fScratchRows;
    mutable std::vector<std::uint32_t> fScratchIds;
    mutable std::vector<signed char> fScratchCodes[2];
};

// One view of one node in memory. An unsorted view is a list of record ids, a row read built
// by the template's columns from the shared records (the ids come in increasing order, so the
// rows are read front to back). A sorted view holds its rows themselves (id, target, sort value,
// weights: a few doubles), as a pass reads it in the order of its values and a lookup by id
// would then cost a cache miss per column and record. Sort orders the view as the external sort
// orders a file's rows: ascending, stable, -0 equal to +0, NaN after every number; as the root
// loads its records in id order, a sorted view's rows are then in the order of (value, id).
//
// A view is a range of a block of rows that its node's relatives may share: a split's children
// get their views by Partition, which moves each child's rows together, in the order they had,
// so that every child's range keeps its parent's sort (no rows are copied into new memory). In
// place, the parent's range is left grouped by child; the parent puts its rows back in their
// order (id, or value and id) the next time it is read, which happens only once its children
// are gone. A row stored is appended; a view that shares its block first takes a copy of its
// rows.
class MemoryView : public ObservationsDepot {
public:
    MemoryView(const ViewTemplate& t, std::shared_ptr<const MemoryRecords> records);

    ObservationsDepot* Clone() override;
    int OpenRead() override;
    // Empties the view, as opening a file for writing does (a shared block is left alone).
    int OpenWrite() override;
    int Close() override;
    int Peek(Observation& o) override;
    // -1 for a row without a record id of the shared records.
    int Store(const Observation& o) override;
    int Sort() override;

    // Hands each row of this view to the child view childOf[row] names (rows in the view's
    // order; a code outside 0 .. children.size() - 1 goes to none), every child's rows in
    // their order here. In place the children share this view's block and this view's rows
    // are left grouped by child until it is read again; else the children share a copy and
    // this view is left as it was. Answers false, nothing changed, when a child is not empty.
    bool Partition(const signed char* childOf, const std::vector<MemoryView*>& children, bool inPlace);

    std::size_t GetNumRows() const { return fEnd - fBegin; }
    // A sorted view's rows, one after another (GetNumRows rows of the template's columns);
    // null for an unsorted view. Valid after OpenRead until the view changes.
    const double* GetRows() const { return fSorted ? fpBlock->rows.data() + fBegin * fColumns : nullptr; }
    const MemoryRecords& GetRecords() const { return *fpRecords; }
    const ViewTemplate& GetTemplate() const { return *fpTemplate; }
    // The bytes a record takes in a view of the template: its id, or its row when sorted.
    static int BytesPerRecord(const ViewTemplate& t) { return t.GetSortColumn() >= 0 ? t.GetDataSize() : 4; }

private:
    struct Block {
        std::vector<std::uint32_t> ids;
        std::vector<double> rows;
    };
    std::size_t BlockRows() const { return fSorted ? fpBlock->rows.size() / fColumns : fpBlock->ids.size(); }
    // Puts the rows of a range left grouped by a partition back in their order.
    void Restore();
    // Makes the view the sole owner of a block holding just its rows.
    void OwnRows();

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
