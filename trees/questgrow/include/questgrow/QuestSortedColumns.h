#ifndef QUESTGROW_QUESTSORTEDCOLUMNS_H
#define QUESTGROW_QUESTSORTEDCOLUMNS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "questgrow/QuestNodeData.h"
#include "treecache/NodeDataSource.h"

namespace quest_800 {

// What a surrogate pass keeps of one record of the root: the slot of the node whose cells it
// counts into (kNoSlot when it counts into none), its class and the child the node's primary
// split sends it to.
struct SurrRow {
    static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
    std::uint32_t slot = kNoSlot;
    std::uint16_t cls = 0;
    std::uint16_t child = 0;
};

// Every predictor's records of the root in ascending order of value, made once from the root's
// view, so that a surrogate pass makes each node's cells of a predictor in one sweep in value
// order instead of looking every record's value up in a table per node and predictor. -0 and +0
// sort as one value (the records of both in the order they came, each marked with its sign), and
// every NaN as one value after all others.
class QuestSortedColumns {
public:
    // The largest number of records the orders can hold (a position keeps one bit for the sign
    // of a zero).
    static constexpr std::size_t kMaxRows = std::size_t{1} << 31;

    // Reads every record of the view (in the order its iteration gives, which the positions of
    // a pass are counted in) and sorts each predictor's records by value; viewPositions names
    // the column of each predictor. False, with nothing kept, when a position names no predictor
    // of the view or the view holds more than kMaxRows records.
    bool Build(skg_800::NodeDataView& view, const std::vector<int>& viewPositions);
    // The same from the values themselves, one vector per predictor, each a value per position;
    // false, with nothing kept, when they differ in length or hold kMaxRows values or more.
    bool Build(std::vector<std::vector<double>> values);
    bool IsBuilt() const { return fBuilt; }
    std::size_t GetNumRows() const { return fRows; }
    void Clear();

    // Counts predictor p's cells for every slot whose store is not null: each record the rows
    // give a slot (with its weight, 1 when weights is null), unless its value is the missing
    // value, goes to the cell of its value in that slot's store, with numClasses classes per
    // child. A cell's counts are sums of whole frequency weights, exact in any order; the cell of
    // 0 keeps the sign of the slot's first record in it, as a record-by-record count would.
    void CountCells(int p, const SurrRow* rows, const double* weights, double missing, std::size_t numClasses,
                    const std::vector<SurrDataStore*>& stores) const;

private:
    struct Column {
        std::vector<std::uint32_t> order;    // positions by value; the top bit marks a -0
        std::vector<std::uint32_t> runEnds;  // the end of each run of one value in order
        std::vector<double> runValues;       // each run's value (+0 for the run of 0)
    };
    std::vector<Column> fvColumns;
    std::size_t fRows = 0;
    bool fBuilt = false;
};

} // namespace quest_800

#endif
