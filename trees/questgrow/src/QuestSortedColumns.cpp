/*
 * Holds predictor columns in memory and, per column, an order of the record positions by value, so
 * that class counts per distinct value can be made without sorting again at each tree node. Build
 * fills the columns, Sort orders one of them on demand, and CountCells then walks that order and
 * hands each slot's table to its store. The calls must come in that order, because Sort does
 * nothing before a successful Build and CountCells does nothing for an unsorted column. The sort
 * buffers are shared by the columns, so Sort changes common state, while CountCells only reads the
 * object.
 */
#include "questgrow/QuestSortedColumns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace quest_800 {

namespace {

// An entry of a column's order packs two things: the low 31 bits are the record position and the
// top bit marks a -0. Positions must therefore stay below 2^31.
constexpr std::uint32_t kNegativeZero = 0x80000000u;
constexpr std::uint32_t kPositionMask = 0x7fffffffu;

// An unsigned key in the order of the values: -0 as +0, every NaN the largest key.
std::uint64_t SortKey(double x) {
    if (std::isnan(x)) return ~std::uint64_t{0};
    if (x == 0) x = 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Negative numbers have all bits flipped, so a larger magnitude gives a smaller key; the
    // others get the top bit set and land above them. For example -2, -1 and 1 give keys starting
    // 0x3fff, 0x400f and 0xbff0.
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Sorts the positions by their keys, stably (least significant digit first, 16 bits a pass),
// skipping a digit every key shares.
void RadixSort(std::vector<std::uint64_t>& keys, std::vector<std::uint32_t>& positions,
               std::vector<std::uint64_t>& keyScratch, std::vector<std::uint32_t>& positionScratch) {
    constexpr int kDigits = 4;
    constexpr std::size_t kBuckets = std::size_t{1} << 16;
    const std::size_t n = keys.size();
    if (n < 2) return;
    // One read counts all four digits. The counts stay valid while the passes reorder the keys,
    // since they don't depend on order.
    std::vector<std::uint32_t> counts(kDigits * kBuckets, 0);
    for (std::uint64_t k : keys)
        for (int d = 0; d < kDigits; ++d) ++counts[static_cast<std::size_t>(d) * kBuckets + ((k >> (16 * d)) & 0xffff)];
    keyScratch.resize(n);
    positionScratch.resize(n);
    for (int d = 0; d < kDigits; ++d) {
        std::uint32_t* count = counts.data() + static_cast<std::size_t>(d) * kBuckets;
        if (count[(keys[0] >> (16 * d)) & 0xffff] == n) continue;
        std::uint32_t sum = 0;
        // Turns counts into the first index of each bucket: 2, 0, 3 become 0, 2, 2.
        for (std::size_t b = 0; b < kBuckets; ++b) {
            const std::uint32_t c = count[b];
            count[b] = sum;
            sum += c;
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Reading forward and advancing the bucket's index keeps equal digits in their earlier
            // order, which the next pass relies on.
            const std::uint32_t at = count[(keys[i] >> (16 * d)) & 0xffff]++;
            keyScratch[at] = keys[i];
            positionScratch[at] = positions[i];
        }
        keys.swap(keyScratch);
        positions.swap(positionScratch);
    }
}

} // namespace

void QuestSortedColumns::Clear() {
    fvColumns.clear();
    ReleaseSortBuffers();
    fRows = 0;
    fBuilt = false;
}

// A limit of zero makes Build refuse any set of one or more columns.
std::size_t QuestSortedColumns::MaxRows(std::size_t m) {
    const long long memory = skg_800::NodeDataSource::GetMemoryLimit();
    if (memory <= 0) return 0;
    return std::min(kMaxRows, static_cast<std::size_t>(memory) / BytesPerRow(m));
}

bool QuestSortedColumns::Build(skg_800::NodeDataView& view, const std::vector<int>& viewPositions) {
    Clear();
    const std::size_t m = viewPositions.size();
    for (int at : viewPositions)
        if (at < 0 || at >= view.GetTemplate().GetNumPredictors()) return false;
    const std::size_t limit = MaxRows(m);
    std::vector<std::vector<double>> values(m);
    std::unique_ptr<skg_800::NodeDataViewIterator> it(view.GetObservations());
    std::size_t rows = 0;
    while (it->HasMore() == 0) {
        const skg_800::Observation* o = it->Next();
        // Checked before the record is stored, so a view that is too large stops here instead of
        // filling memory first.
        if (rows >= limit) return false;
        ++rows;
        // A position the iteration gives no record for keeps a NaN; a pass counts nothing there.
        for (std::size_t p = 0; p < m; ++p) values[p].push_back(o != nullptr ? o->GetPredictorByIndex(viewPositions[p]) : NAN);
    }
    return Build(std::move(values));
}

// Takes the values over by move. Columns of unequal length are refused, and the row count must be
// strictly below the limit: with a limit of 1000, 999 rows pass. A refusal leaves the object
// cleared.
bool QuestSortedColumns::Build(std::vector<std::vector<double>> values) {
    Clear();
    const std::size_t m = values.size();
    const std::size_t rows = m > 0 ? values[0].size() : 0;
    for (const std::vector<double>& x : values)
        if (x.size() != rows || rows >= MaxRows(m)) return false;
    fRows = rows;
    fvColumns.resize(m);
    for (std::size_t p = 0; p < m; ++p) fvColumns[p].values = std::move(values[p]);
    fBuilt = true;
    return true;
}

// The pointer is in record order, not sorted order, and lasts until the next Clear or Build.
const double* QuestSortedColumns::GetValues(int p) const {
    if (!fBuilt || p < 0 || static_cast<std::size_t>(p) >= fvColumns.size()) return nullptr;
    return fvColumns[static_cast<std::size_t>(p)].values.data();
}

void QuestSortedColumns::Sort(int p) {
    if (!fBuilt || p < 0 || static_cast<std::size_t>(p) >= fvColumns.size()) return;
    Column& column = fvColumns[static_cast<std::size_t>(p)];
    if (column.sorted) return;
    const std::vector<double>& x = column.values;
    // The sort's buffers serve every column in turn (fresh memory costs a fault a page) and go
    // once every column is sorted.
    std::vector<std::uint64_t>& keys = fvKeys;
    std::vector<std::uint32_t>& positions = fvPositions;
    keys.resize(fRows);
    positions.resize(fRows);
    for (std::size_t i = 0; i < fRows; ++i) {
        keys[i] = SortKey(x[i]);
        positions[i] = static_cast<std::uint32_t>(i);
    }
    RadixSort(keys, positions, fvKeyScratch, fvPositionScratch);
    column.order.resize(fRows);
    for (std::size_t j = 0; j < fRows; ++j) {
        const std::uint32_t at = positions[j];
        const double v = x[at];
        // runValues stores both zeros as +0, so the sign survives only in this bit.
        column.order[j] = at | (v == 0 && std::signbit(v) ? kNegativeZero : 0u);
        // Values 3, 1, 3, -0 give positions 3 (marked), 1, 0, 2, with runValues 0, 1, 3 and
        // runEnds 1, 2, 4. Comparing keys rather than values keeps all NaNs in one run.
        if (j > 0 && keys[j] == keys[j - 1]) continue;
        if (j > 0) column.runEnds.push_back(static_cast<std::uint32_t>(j));
        column.runValues.push_back(v == 0 ? 0.0 : v);
    }
    if (fRows > 0) column.runEnds.push_back(static_cast<std::uint32_t>(fRows));
    column.runEnds.shrink_to_fit();
    column.runValues.shrink_to_fit();
    column.sorted = true;
    for (const Column& c : fvColumns)
        if (!c.sorted) return;
    ReleaseSortBuffers();
}

void QuestSortedColumns::ReleaseSortBuffers() {
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<std::uint64_t>().swap(fvKeys);
    std::vector<std::uint64_t>().swap(fvKeyScratch);
    std::vector<std::uint32_t>().swap(fvPositions);
    std::vector<std::uint32_t>().swap(fvPositionScratch);
}

// rows and weights are indexed by record position and need an entry for every row; null weights
// count each record as 1. A counted row's cls must be below numClasses, as it is used as an index
// unchecked.
void QuestSortedColumns::CountCells(int p, const SurrRow* rows, const double* weights, double missing,
                                    std::size_t numClasses, const std::vector<SurrDataStore*>& stores,
                                    std::vector<char>& missingSeen) const {
    if (!fBuilt || p < 0 || static_cast<std::size_t>(p) >= fvColumns.size() || numClasses == 0) return;
    const Column& column = fvColumns[static_cast<std::size_t>(p)];
    if (!column.sorted) return;
    const std::size_t slots = stores.size();
    missingSeen.assign(slots, 0);
    constexpr std::size_t kNoRun = ~std::size_t{0};
    std::vector<std::vector<double>> values(slots);
    std::vector<std::vector<double>> counts(slots);
    std::vector<std::size_t> lastRun(slots, kNoRun);
    const std::size_t width = 2 * numClasses;
    // Whether a slot counts, and the offset of its cell of the current run in its table.
    std::vector<char> counting(slots, 0);
    for (std::size_t s = 0; s < slots; ++s) counting[s] = stores[s] != nullptr ? 1 : 0;
    std::vector<std::size_t> cellAt(slots, 0);
    // The rows are read in the order of the values, at random: they are gathered a block at a
    // time in a loop of loads alone, which the processor overlaps, before the counting reads
    // them in turn, a run of one value at a time.
    constexpr std::size_t kBlock = 2048;
    SurrRow gathered[kBlock];
    double gatheredWeights[kBlock];
    std::size_t r = 0;
    for (std::size_t begin = 0; begin < fRows; begin += kBlock) {
        const std::size_t end = std::min(fRows, begin + kBlock);
        const std::uint32_t* order = column.order.data() + begin;
        for (std::size_t j = 0; j < end - begin; ++j) gathered[j] = rows[order[j] & kPositionMask];
        if (weights != nullptr)
            for (std::size_t j = 0; j < end - begin; ++j) gatheredWeights[j] = weights[order[j] & kPositionMask];
        // r carries over from block to block, since a run may cross a block's end; lastRun then
        // keeps the slot adding to the same cell.
        for (std::size_t j = begin; j < end;) {
            while (j >= column.runEnds[r]) ++r;
            const std::size_t stop = std::min<std::size_t>(end, column.runEnds[r]);
            const double v = column.runValues[r];
            // A missing value only marks the slot, even for a record with no counted child.
            if (v == missing) {
                for (; j < stop; ++j) {
                    const std::uint32_t slot = gathered[j - begin].slot;
                    if (slot < slots && counting[slot] != 0) missingSeen[slot] = 1;
                }
                continue;
            }
            for (; j < stop; ++j) {
                const SurrRow& row = gathered[j - begin];
                if (row.slot >= slots || counting[row.slot] == 0 || row.child >= SurrRow::kNotCounted) continue;
                std::vector<double>& table = counts[row.slot];
                if (lastRun[row.slot] != r) {
                    lastRun[row.slot] = r;
                    // The slot's first counted record in the run decides the sign of a zero; the
                    // sort is stable, so that is the earliest such record.
                    values[row.slot].push_back((order[j - begin] & kNegativeZero) != 0 ? -0.0 : v);
                    // An offset is kept rather than a pointer, because the resize may move the
                    // table.
                    cellAt[row.slot] = table.size();
                    table.resize(table.size() + width, 0.0);
                }
                // A cell holds numClasses sums for child 0, then as many for the other child: with
                // 3 classes, child 1 and class 2 add at offset 5.
                table[cellAt[row.slot] + (row.child != 0 ? numClasses : 0) + row.cls] +=
                    weights != nullptr ? gatheredWeights[j - begin] : 1.0;
            }
        }
    }
    // Each store given receives its values in ascending order, or empty tables if nothing was
    // counted.
    for (std::size_t s = 0; s < slots; ++s)
        if (stores[s] != nullptr) stores[s]->AssignOrdered(std::move(values[s]), std::move(counts[s]), numClasses);
}

} // namespace quest_800
