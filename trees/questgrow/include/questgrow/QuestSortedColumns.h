#ifndef QUESTGROW_QUESTSORTEDCOLUMNS_H
#define QUESTGROW_QUESTSORTEDCOLUMNS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "questgrow/QuestNodeData.h"
#include "treecache/NodeDataSource.h"

namespace quest_800 {

// What a pass over the columns keeps of one record of the root: the slot of the node it reaches
// (kNoSlot for none), and for a surrogate pass its class and the child the node's primary split
// sends it to (kNotCounted when it counts into no surrogate cell: no child or no class).
struct SurrRow {
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
    static constexpr std::uint16_t kNotCounted = 2;
    std::uint32_t slot = kNoSlot;
    std::uint16_t cls = 0;
    std::uint16_t child = kNotCounted;
};

// Every predictor's values of the root's records, read once from the root's view, so that a pass
// updates each predictor's statistics in one sweep of its column instead of record by record
// through every predictor of a node. For the surrogate cells each column is also sorted by value,
// when first asked, so that a surrogate pass makes each node's cells of a predictor in one sweep
// in value order instead of looking every record's value up in a table per node and predictor.
// -0 and +0 sort as one value (the records of both in the order they came, each marked with its
// sign), and every NaN as one value after all others.
class QuestSortedColumns {
public:
    // The largest number of records the orders can hold (a position keeps one bit for the sign
    // of a zero).
    static constexpr std::size_t kMaxRows = std::size_t{1} << 31;
    // The bytes a record keeps while the columns of m predictors are held: a value and a sorted
    // position per predictor, and the slot, target, class, weight and the node its last drop
    // stopped at that the passes keep per record.
    static constexpr std::size_t BytesPerRow(std::size_t m) {
        return m * (sizeof(double) + sizeof(std::uint32_t)) + sizeof(SurrRow) + 2 * sizeof(double) +
               sizeof(std::int32_t) + sizeof(std::uint32_t);
    }
    // The most records whose columns of m predictors are held: below kMaxRows and within the
    // memory the tree cache may hold its views in (NodeDataSource::GetMemoryLimit), so that a
    // root too large for memory is read record by record, as its views go to files.
    static std::size_t MaxRows(std::size_t m);

    // Reads every record of the view (in the order its iteration gives, which the positions of
    // a pass are counted in) and sorts each predictor's records by value; viewPositions names
    // the column of each predictor. False, with nothing kept, when a position names no predictor
    // of the view or the view holds more than kMaxRows records.
    bool Build(skg_800::NodeDataView& view, const std::vector<int>& viewPositions);
    // The same from the values themselves, one vector per predictor, each a value per position;
    // false, with nothing kept, when they differ in length or hold MaxRows values or more.
    bool Build(std::vector<std::vector<double>> values);
    bool IsBuilt() const { return fBuilt; }
    std::size_t GetNumRows() const { return fRows; }
    void Clear();
    // Predictor p's values by position; null when there is no such column.
    const double* GetValues(int p) const;
    // Sorts predictor p's records by value unless they are sorted; CountCells reads the order.
    void Sort(int p);

    // Counts predictor p's cells (after Sort(p)) for every slot whose store is not null: each
    // record the rows give a slot and count (with its weight, 1 when weights is null), unless its
    // value is the missing value, goes to the cell of its value in that slot's store, with numClasses classes per
    // child. A cell's counts are sums of whole frequency weights, exact in any order; the cell of
    // 0 keeps the sign of the slot's first record in it, as a record-by-record count would.
    // missingSeen[s] becomes 1 when a record of slot s (counted or not) has the missing value.
    void CountCells(int p, const SurrRow* rows, const double* weights, double missing, std::size_t numClasses,
                    const std::vector<SurrDataStore*>& stores, std::vector<char>& missingSeen) const;

private:
    struct Column {
        std::vector<double> values;          // by position
        bool sorted = false;
        std::vector<std::uint32_t> order;    // positions by value; the top bit marks a -0
        std::vector<std::uint32_t> runEnds;  // the end of each run of one value in order
        std::vector<double> runValues;       // each run's value (+0 for the run of 0)
    };
    void ReleaseSortBuffers();

    std::vector<Column> fvColumns;
    // The sort's keys and positions and their scratch, kept from one column's sort to the next.
    std::vector<std::uint64_t> fvKeys;
    std::vector<std::uint64_t> fvKeyScratch;
    std::vector<std::uint32_t> fvPositions;
    std::vector<std::uint32_t> fvPositionScratch;
    std::size_t fRows = 0;
    bool fBuilt = false;
};

} // namespace quest_800

#endif
