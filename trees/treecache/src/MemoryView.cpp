#include "treecache/MemoryView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace skg_800 {

void AdviseHugePages(void* p, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    // Only blocks of several huge pages gain; the advice covers the whole pages inside.
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (p == nullptr || bytes < 2 * kHuge) return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

namespace {

// The key as an unsigned number in the external sort's order: -0 and +0 alike, every NaN last
// and equal to every other NaN.
std::uint64_t OrderedBits(double key) {
    if (std::isnan(key)) return ~std::uint64_t{0};
    if (key == 0) key = 0;
    std::uint64_t u;
    std::memcpy(&u, &key, sizeof u);
    return (u >> 63) != 0 ? ~u : (u | (std::uint64_t{1} << 63));
}

// The value whose ordered bits are key: the bits turned back, except for a zero (its sign is
// lost in the bits) and NaN, which are read from the values at position from.
double ValueOfBits(std::uint64_t key, const double* values, std::uint32_t from) {
    const std::uint64_t top = std::uint64_t{1} << 63;
    const std::uint64_t u = (key & top) != 0 ? (key & ~top) : ~key;
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v == 0 || std::isnan(v) ? values[from] : v;
}

// Orders positions 0 .. n - 1 stably by their keys: a least-significant-digit radix sort of
// 8-bit digits (eight passes; a pass whose digit is the same for every key is skipped). The
// counts of every digit are taken in one pass over the keys. With 256 places a pass writes to
// few enough places at once to stay in the processor's cache: a million keys sort in about a
// sixth less time than with four passes of 16-bit digits (65,536 places). The order ends in
// room.positions[answer], the keys and the carried column in the same order in
// room.keys[answer] and room.carried[answer]; room.carried[0] holds that column on entry.
int SortByKey(MemoryRecords::SortRoom& room, std::size_t n) {
    constexpr unsigned kBits = 8;
    constexpr unsigned kPasses = (64 + kBits - 1) / kBits;
    constexpr std::size_t kPlaces = std::size_t{1} << kBits;
    constexpr std::uint64_t kMask = kPlaces - 1;
    int from = 0;
    for (int side = 0; side < 2; ++side) {
        room.keys[side].resize(n);
        room.positions[side].resize(n);
        room.carried[side].resize(n);
    }
    for (std::size_t i = 0; i < n; ++i) room.positions[0][i] = static_cast<std::uint32_t>(i);
    if (n < 2) return 0;
    std::vector<std::size_t> counts(kPasses * kPlaces, 0);
    {
        const std::uint64_t* keys = room.keys[0].data();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t key = keys[i];
            for (unsigned p = 0; p < kPasses; ++p) ++counts[p * kPlaces + ((key >> (p * kBits)) & kMask)];
        }
    }
    for (unsigned p = 0; p < kPasses; ++p) {
        const unsigned shift = p * kBits;
        std::size_t* count = counts.data() + p * kPlaces;
        const std::uint64_t* keys = room.keys[from].data();
        if (count[(keys[0] >> shift) & kMask] == n) continue;
        const std::uint32_t* positions = room.positions[from].data();
        const double* carried = room.carried[from].data();
        std::size_t sum = 0;
        for (std::size_t d = 0; d < kPlaces; ++d) {
            const std::size_t here = count[d];
            count[d] = sum;
            sum += here;
        }
        std::uint64_t* toKeys = room.keys[1 - from].data();
        std::uint32_t* toPositions = room.positions[1 - from].data();
        double* toCarried = room.carried[1 - from].data();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t to = count[(keys[i] >> shift) & kMask]++;
            toKeys[to] = keys[i];
            toPositions[to] = positions[i];
            toCarried[to] = carried[i];
        }
        from = 1 - from;
    }
    return from;
}

// Rows from which the sort of packed rows takes digits of 16 bits rather than 8.
constexpr std::size_t kRowsForWideDigits = std::size_t{1} << 16;

// Orders n packed rows stably by their values in the external sort's order (OrderedBits), in
// place: a least-significant-digit radix sort that moves the rows themselves between `rows` and
// `scratch` (a pass whose digit is the same for every row is skipped), the digit worked out from
// the row's value at every pass rather than kept beside it. The rows keep their values to the
// bit (-0, NaN), and the sort takes no room but the scratch's n rows: the rows of a view are 16
// bytes, where the keys, positions and carried targets of SortByKey are 20 a row, twice. When
// the order ends in the scratch, the two blocks are swapped, so the sorted rows end in `rows`
// (with the scratch's room) either way. Many rows take four passes of 16-bit digits rather than
// eight of 8 bits: the rows move in one block, so the 65,536 places a pass writes to cost less
// than the passes saved (a million rows of rounded normal values sorted in about 17 ms rather
// than 24 ms in a separate timing; 11 and 13 bits fell between); fewer rows keep 8-bit digits,
// whose counts take less to clear.
void SortPackedRows(BigArray<PackedRow>& rows, BigArray<PackedRow>& scratch) {
    const std::size_t n = rows.size();
    if (n < 2) return;
    const unsigned bits = n >= kRowsForWideDigits ? 16 : 8;
    const unsigned passes = 64 / bits;
    const std::size_t places = std::size_t{1} << bits;
    const std::uint64_t mask = places - 1;
    if (scratch.size() < n) scratch.resize(n);
    std::vector<std::size_t> counts(passes * places, 0);
    PackedRow* from = rows.data();
    PackedRow* to = scratch.data();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = OrderedBits(from[i].value);
        for (unsigned p = 0; p < passes; ++p) ++counts[p * places + ((key >> (p * bits)) & mask)];
    }
    const std::uint64_t firstKey = OrderedBits(from[0].value);
    for (unsigned p = 0; p < passes; ++p) {
        const unsigned shift = p * bits;
        std::size_t* count = counts.data() + p * places;
        if (count[(firstKey >> shift) & mask] == n) continue;
        std::size_t sum = 0;
        for (std::size_t d = 0; d < places; ++d) {
            const std::size_t here = count[d];
            count[d] = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < n; ++i) to[count[(OrderedBits(from[i].value) >> shift) & mask]++] = from[i];
        std::swap(from, to);
    }
    if (from != rows.data()) {
        rows.swap(scratch);
        rows.resize(n);
    }
}

} // namespace

// ---- MemoryRecords ---------------------------------------------------------------------------

MemoryRecords::MemoryRecords(std::size_t stride, int freqColumn, int caseColumn, std::size_t maxRecords,
                             std::size_t rowWidth, const std::vector<int>& apartColumns)
    : fStride(std::max<std::size_t>(stride, 1)), fRowWidth(0), fFreqColumn(freqColumn), fCaseColumn(caseColumn),
      fMaxRecords(maxRecords) {
    // The target and the weights stay in the rows.
    const std::size_t columns = fStride;
    fSlots.assign(columns, 0);
    std::vector<bool> apart(columns, false);
    for (int c : apartColumns) {
        if (c > 0 && static_cast<std::size_t>(c) < columns && c != freqColumn && c != caseColumn && !apart[static_cast<std::size_t>(c)]) {
            apart[static_cast<std::size_t>(c)] = true;
            fApartColumns.push_back(static_cast<std::size_t>(c));
        }
    }
    for (std::size_t c = 0; c < columns; ++c) {
        if (!apart[c]) {
            fSlots[c] = static_cast<int>(fKept.size());
            fKept.push_back(c);
        }
    }
    for (std::size_t g = 0; g < fApartColumns.size(); ++g) fSlots[fApartColumns[g]] = kApartColumn - static_cast<int>(g);
    fApartRows.resize(fApartColumns.size());
    fStride = fKept.size();
    fRowWidth = std::max(fStride, rowWidth);
    if (fFreqColumn >= 0) fFreqColumn = fSlots[static_cast<std::size_t>(fFreqColumn)];
    if (fCaseColumn >= 0) fCaseColumn = fSlots[static_cast<std::size_t>(fCaseColumn)];
}

void MemoryRecords::Append(const AkTree_800::TRecord<double>& r) {
    // Past 65,536 records the arrays take room for the most records the root may hold (at most
    // 4 million at once) rather than doubling: the room is not touched until used, and every
    // doubling would copy the records into fresh memory.
    constexpr std::size_t kSmall = std::size_t{1} << 16;
    constexpr std::size_t kLargestStep = std::size_t{1} << 22;
    const std::size_t room = std::min(fMaxRecords, kLargestStep);
    const bool large = fRecords >= kSmall && fMaxRecords > 2 * kSmall;
    if (fRecords == kSmall && large) {
        fValues.reserve(room * fRowWidth);
        fTargets.reserve(room);
        if (fFreqColumn >= 0) fFreqWeights.reserve(room);
        if (fCaseColumn >= 0) fCaseWeights.reserve(room);
        for (BigArray<PackedRow>& rows : fApartRows) rows.reserve(room);
        for (BigArray<double>& values : fApartValues) values.reserve(room);
    }
    const std::size_t base = fValues.size();
    fValues.resize(base + fRowWidth);
    double* row = fValues.data() + base;
    if (fApartColumns.empty()) {
        for (std::size_t k = 0; k < fStride; ++k) row[k] = r[k];
    } else {
        for (std::size_t k = 0; k < fStride; ++k) row[k] = r[fKept[k]];
        const double target = r[0];
        if (fApartTargetsFit && !FitsPackedTarget(target)) {
            // A target that is not a class code: no view takes the packed rows, so the values
            // held apart become plain values, 8 bytes each as in the rows.
            fApartTargetsFit = false;
            fApartValues.resize(fApartRows.size());
            for (std::size_t g = 0; g < fApartRows.size(); ++g) {
                BigArray<double>& values = fApartValues[g];
                values.reserve(large ? room : fRecords);
                values.resize(fRecords);
                for (std::size_t i = 0; i < fRecords; ++i) values[i] = fApartRows[g][i].value;
                fApartRows[g].release();
            }
        }
        for (std::size_t g = 0; g < fApartColumns.size(); ++g) {
            const double value = r[fApartColumns[g]];
            if (fApartTargetsFit) {
                fApartRows[g].push_back({static_cast<std::uint32_t>(fRecords), static_cast<std::int32_t>(target), value});
            } else {
                fApartValues[g].push_back(value);
            }
        }
    }
    // The views store the frequency weight rounded to a whole number.
    if (fFreqColumn >= 0) {
        row[fFreqColumn] = std::floor(row[fFreqColumn] + 0.499999999);
        fFreqWeights.push_back(row[fFreqColumn]);
    }
    if (fCaseColumn >= 0) fCaseWeights.push_back(row[fCaseColumn]);
    fTargets.push_back(row[0]);
    ++fRecords;
}

void MemoryRecords::CopyColumn(int at, std::size_t first, std::size_t n, double* out, std::size_t stride) const {
    switch (at) {
        case kIdColumn:
            for (std::size_t i = 0; i < n; ++i) out[i * stride] = static_cast<double>(static_cast<std::uint32_t>(first + i));
            return;
        case kUnitColumn:
            for (std::size_t i = 0; i < n; ++i) out[i * stride] = 1.0;
            return;
        case kTargetColumn:
            for (std::size_t i = 0; i < n; ++i) out[i * stride] = fTargets[first + i];
            return;
        case kFreqColumn:
            for (std::size_t i = 0; i < n; ++i) out[i * stride] = fFreqWeights[first + i];
            return;
        case kCaseColumn:
            for (std::size_t i = 0; i < n; ++i) out[i * stride] = fCaseWeights[first + i];
            return;
        default:
            if (at >= 0) {
                const double* values = fValues.data() + first * fRowWidth + static_cast<std::size_t>(at);
                for (std::size_t i = 0; i < n; ++i) out[i * stride] = values[i * fRowWidth];
                return;
            }
            // A column held apart, in packed rows or as plain values.
            const std::size_t g = static_cast<std::size_t>(kApartColumn - at);
            if (fApartTargetsFit) {
                const PackedRow* rows = fApartRows[g].data() + first;
                for (std::size_t i = 0; i < n; ++i) out[i * stride] = rows[i].value;
            } else {
                const double* values = fApartValues[g].data() + first;
                for (std::size_t i = 0; i < n; ++i) out[i * stride] = values[i];
            }
    }
}

void MemoryRecords::ReleaseValues() {
    fValues.release();
    for (BigArray<PackedRow>& rows : fApartRows) rows.release();
    for (BigArray<double>& values : fApartValues) values.release();
    fValuesReleased = true;
}

bool MemoryRecords::TakeApartRows(int at, BigArray<PackedRow>& rows) const {
    if (at > kApartColumn || fValuesReleased || !fApartTargetsFit) return false;
    const std::size_t g = static_cast<std::size_t>(kApartColumn - at);
    if (g >= fApartRows.size() || fApartRows[g].size() != fRecords) return false;
    rows.release();
    rows.swap(fApartRows[g]);
    return true;
}

BigArray<double> MemoryRecords::TakeValues() const {
    BigArray<double> values;
    values.swap(fValues);
    fValuesReleased = true;
    return values;
}

bool MemoryRecords::TargetsFitPackedRows() const {
    for (std::size_t i = 0; i < fRecords; ++i) {
        if (!FitsPackedTarget(fTargets[i])) return false;
    }
    return true;
}

void MemoryRecords::ReleaseSortRoom() const {
    for (int side = 0; side < 2; ++side) {
        fSortRoom.keys[side].release();
        fSortRoom.positions[side].release();
        fSortRoom.carried[side].release();
    }
    fSortRoom.values.release();
}

int MemoryRecords::OffsetOf(int code) const {
    switch (code) {
        case ViewTemplate::kRecordId: return kIdColumn;
        case ViewTemplate::kTarget: return kTargetColumn;
        case ViewTemplate::kFreqWeight: return fFreqColumn >= 0 ? kFreqColumn : kUnitColumn;
        case ViewTemplate::kCaseWeight: return fCaseColumn >= 0 ? kCaseColumn : kUnitColumn;
        default:  // a predictor's record column
            return code >= 0 && static_cast<std::size_t>(code) < fSlots.size() ? fSlots[static_cast<std::size_t>(code)] : code;
    }
}

// ---- MemoryView ------------------------------------------------------------------------------

MemoryView::MemoryView(const ViewTemplate& t, std::shared_ptr<const MemoryRecords> records)
    : fpTemplate(&t), fpRecords(std::move(records)), fColumns(static_cast<std::size_t>(std::max(1, t.GetNumColumns()))),
      fSorted(t.GetSortColumn() >= 0 && t.GetSortColumn() < t.GetNumColumns()), fpBlock(std::make_shared<Block>()) {
    for (int code : t.GetColumnCodes()) fOffsets.push_back(fpRecords->OffsetOf(code));
}

ObservationsDepot* MemoryView::Clone() {
    auto* view = new MemoryView(*fpTemplate, fpRecords);
    view->fpBlock->rowsHeld = fpBlock->rowsHeld;
    return view;
}

int MemoryView::OpenRead() {
    if (fGrouped) Restore();
    fPos = fBegin;
    return 0;
}

int MemoryView::OpenWrite() {
    if (fpBlock.use_count() > 1) {
        const bool rows = fpBlock->rowsHeld;
        fpBlock = std::make_shared<Block>();
        fpBlock->rowsHeld = rows;
    } else {
        fpBlock->ids.clear();
        fpBlock->rows.clear();
        fpBlock->identity = true;
        fpBlock->identityCount = 0;
        fpBlock->canonical = true;
        fpBlock->valuesGathered = false;
        fpBlock->packed = false;
        fpBlock->packedRows.clear();
    }
    fBegin = fEnd = fPos = 0;
    fGrouped = false;
    return 0;
}

int MemoryView::Close() {
    fPos = fBegin;
    return 0;
}

void MemoryView::BuildRow(std::uint32_t id, double* out) const {
    const MemoryRecords& records = *fpRecords;
    const std::size_t n = fOffsets.size();
    for (std::size_t c = 0; c < n; ++c) out[c] = records.ValueAt(id, fOffsets[c]);
}

int MemoryView::Peek(Observation& o) {
    if (fPos >= fEnd) return -1;
    if (fpBlock->rowsHeld && fpBlock->packed) {
        WidenPackedRow(fpBlock->packedRows[fPos], *fpTemplate, o.getBuffer());
    } else if (fpBlock->rowsHeld) {
        std::memcpy(o.getBuffer(), fpBlock->rows.data() + fPos * fColumns, fColumns * sizeof(double));
    } else {
        BuildRow(fpBlock->IdAt(fPos), o.getBuffer());
    }
    ++fPos;
    return 0;
}

std::size_t MemoryView::PeekRows(double* out, std::size_t max) {
    const std::size_t n = fPos < fEnd ? std::min(max, fEnd - fPos) : 0;
    const Block& block = *fpBlock;
    if (block.rowsHeld) {
        for (std::size_t i = 0; i < n; ++i) {
            double* row = out + i * fColumns;
            if (block.packed) {
                WidenPackedRow(block.packedRows[fPos + i], *fpTemplate, row);
            } else {
                std::memcpy(row, block.rows.data() + (fPos + i) * fColumns, fColumns * sizeof(double));
            }
        }
    } else if (block.identity) {
        // The ids counted are the positions: the rows are built from the records a column at a
        // time, the column's kind looked at once.
        for (std::size_t c = 0; c < fOffsets.size(); ++c) fpRecords->CopyColumn(fOffsets[c], fPos, n, out + c, fColumns);
    } else {
        for (std::size_t i = 0; i < n; ++i) BuildRow(block.ids[fPos + i], out + i * fColumns);
    }
    fPos += n;
    return n;
}

void MemoryView::OwnRows() {
    if (fGrouped) Restore();
    if (fpBlock.use_count() == 1 && fBegin == 0 && fEnd == BlockRows()) return;
    auto own = std::make_shared<Block>();
    own->rowsHeld = fpBlock->rowsHeld;
    own->canonical = fpBlock->canonical;
    own->packed = fpBlock->packed;
    if (own->rowsHeld && own->packed) {
        own->packedRows.assign(fpBlock->packedRows.data() + fBegin, fEnd - fBegin);
    } else if (own->rowsHeld) {
        own->rows.assign(fpBlock->rows.data() + fBegin * fColumns, (fEnd - fBegin) * fColumns);
    } else {
        fpBlock->ListIds();
        own->identity = false;
        own->ids.assign(fpBlock->ids.data() + fBegin, fEnd - fBegin);
    }
    fpBlock = std::move(own);
    fPos -= std::min(fPos, fBegin);
    fEnd -= fBegin;
    fBegin = 0;
}

void MemoryView::Unpack() {
    Block& block = *fpBlock;
    if (!block.rowsHeld || !block.packed) return;
    const std::size_t n = block.packedRows.size();
    block.rows.resize(n * fColumns);
    for (std::size_t i = 0; i < n; ++i) WidenPackedRow(block.packedRows[i], *fpTemplate, block.rows.data() + i * fColumns);
    block.packedRows.release();
    block.packed = false;
}

int MemoryView::Store(const Observation& o) {
    const int id = o.GetID();
    if (id < 0 || static_cast<std::size_t>(id) >= fpRecords->GetNumRecords()) return -1;
    OwnRows();
    // A stored row may not fit a packed row.
    if (fpBlock->rowsHeld && fpBlock->packed) Unpack();
    Block& block = *fpBlock;
    if (block.rowsHeld) {
        block.rows.append(o.getBuffer(), fColumns);
        block.canonical = false;
    } else {
        AppendId(static_cast<std::uint32_t>(id));
    }
    ++fEnd;
    return 0;
}

void MemoryView::AppendId(std::uint32_t id) {
    Block& block = *fpBlock;
    if (block.identity && id == block.identityCount) {
        ++block.identityCount;
        return;
    }
    if (!block.ids.empty() && block.ids[block.ids.size() - 1] >= id) block.canonical = false;
    if (block.identity && id < block.identityCount) block.canonical = false;
    block.ListIds();
    block.ids.push_back(id);
}

int MemoryView::StoreId(std::uint32_t id) {
    if (id >= fpRecords->GetNumRecords()) return -1;
    OwnRows();
    if (fpBlock->rowsHeld) return -1;
    AppendId(id);
    ++fEnd;
    return 0;
}

int MemoryView::Sort() {
    if (!fSorted) return 0;
    OwnRows();
    if (fpBlock->rowsHeld && fpBlock->packed) Unpack();
    const std::size_t key = static_cast<std::size_t>(fpTemplate->GetSortColumn());
    const std::size_t n = fEnd;
    Block& block = *fpBlock;
    // The target column travels with the keys.
    std::size_t carriedColumn = fColumns;
    for (std::size_t c = 0; c < fColumns; ++c) {
        if (c != key && fOffsets[c] == MemoryRecords::kTargetColumn) carriedColumn = c;
    }
    // Values gathered beforehand lie in the room of the rows, which the sorted rows then take:
    // in the values of packed rows by id, or at the end of the rows.
    const bool gatheredPacked = !block.rowsHeld && block.valuesGathered && block.packedRows.size() == n;
    const bool gathered = !block.rowsHeld && block.valuesGathered && !gatheredPacked && block.rows.size() == n * fColumns;
    // A view of the id, the target and the sort value whose targets are all whole numbers an
    // int32 holds (class codes; not -0) keeps its rows packed, and sorts them in place.
    bool targetsFit = !block.rowsHeld && carriedColumn < fColumns && HasPackedShape(*fpTemplate);
    // The root's view sorted by a column the records hold apart takes their packed rows of it,
    // the ids, targets and values in id order.
    BigArray<PackedRow> packedRows;
    const bool apart = targetsFit && block.identity && n == fpRecords->GetNumRecords() &&
                       fpRecords->TakeApartRows(fOffsets[key], packedRows);
    for (std::size_t i = 0; i < n && targetsFit && !apart; ++i) targetsFit = FitsPackedTarget(fpRecords->Target(block.IdAt(i)));
    if (apart) {
        SortPackedRows(packedRows, fpRecords->ScratchPackedRows());
    } else if (targetsFit) {
        if (gatheredPacked) {
            packedRows.swap(block.packedRows);
        } else {
            packedRows.resize(n);
        }
        const double* values = gathered ? block.rows.data() + (n * fColumns - n) : nullptr;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t id = block.IdAt(i);
            const double v = gatheredPacked ? packedRows[i].value : (gathered ? values[i] : fpRecords->ValueAt(id, fOffsets[key]));
            packedRows[i] = {id, static_cast<std::int32_t>(fpRecords->Target(id)), v};
        }
        SortPackedRows(packedRows, fpRecords->ScratchPackedRows());
    }
    if (apart || targetsFit) {
        auto sorted = std::make_shared<Block>();
        sorted->rowsHeld = true;
        sorted->canonical = block.canonical;
        sorted->packed = true;
        sorted->packedRows.swap(packedRows);
        fpBlock = std::move(sorted);
        fBegin = fPos = 0;
        fEnd = n;
        return 0;
    }
    // The sort values are gathered in the view's order first, so that the rows are then built
    // without a lookup in the records' rows.
    MemoryRecords::SortRoom& room = fpRecords->GetSortRoom();
    room.keys[0].resize(n);
    room.carried[0].resize(n);
    room.values.resize(n);
    BigArray<double> rows;
    if (gatheredPacked || gathered) {
        const double* values = nullptr;
        if (gathered) {
            rows.swap(block.rows);
            values = rows.data() + (n * fColumns - n);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const double v = gathered ? values[i] : block.packedRows[i].value;
            room.values[i] = v;
            room.keys[0][i] = OrderedBits(v);
            room.carried[0][i] = carriedColumn < fColumns ? fpRecords->Target(block.IdAt(i)) : 0;
        }
        block.packedRows.release();
    }
    for (std::size_t i = 0; i < n && !gathered && !gatheredPacked; ++i) {
        double v;
        double carried = 0;
        if (block.rowsHeld) {
            v = block.rows[i * fColumns + key];
            if (carriedColumn < fColumns) carried = block.rows[i * fColumns + carriedColumn];
        } else {
            const std::uint32_t id = block.IdAt(i);
            v = fpRecords->ValueAt(id, fOffsets[key]);
            if (carriedColumn < fColumns) carried = fpRecords->ValueAt(id, fOffsets[carriedColumn]);
        }
        room.values[i] = v;
        room.keys[0][i] = OrderedBits(v);
        room.carried[0][i] = carried;
    }
    const int side = SortByKey(room, n);
    const std::uint32_t* order = room.positions[side].data();
    const std::uint64_t* keys = room.keys[side].data();
    const double* carried = room.carried[side].data();
    auto sorted = std::make_shared<Block>();
    sorted->rowsHeld = true;
    sorted->canonical = block.canonical;
    rows.resize(n * fColumns);
    for (std::size_t i = 0; i < n; ++i) {
        double* out = rows.data() + i * fColumns;
        const std::uint32_t from = order[i];
        if (block.rowsHeld && carriedColumn == fColumns) {
            std::memcpy(out, block.rows.data() + from * fColumns, fColumns * sizeof(double));
            continue;
        }
        const std::uint32_t id = block.rowsHeld ? 0 : block.IdAt(from);
        for (std::size_t c = 0; c < fColumns; ++c) {
            if (c == key) {
                out[c] = ValueOfBits(keys[i], room.values.data(), from);
            } else if (c == carriedColumn) {
                out[c] = carried[i];
            } else {
                out[c] = block.rowsHeld ? block.rows[from * fColumns + c] : fpRecords->ValueAt(id, fOffsets[c]);
            }
        }
    }
    sorted->rows.swap(rows);
    // The old block (its ids or unsorted rows) goes.
    fpBlock = std::move(sorted);
    fBegin = fPos = 0;
    fEnd = n;
    return 0;
}

void MemoryView::GatherSortValues(const std::vector<MemoryView*>& views) {
    struct Target {
        std::size_t at;   // the value's offset in a record's row
        double* values;   // where the view's values go, by id
        PackedRow* packed;  // or in these rows' values, by id
    };
    std::vector<Target> targets;
    const MemoryRecords* records = nullptr;
    std::size_t n = 0;
    bool packable = false;
    for (MemoryView* view : views) {
        if (view == nullptr || !view->fSorted) continue;
        Block& block = *view->fpBlock;
        const int at = view->fOffsets[static_cast<std::size_t>(view->fpTemplate->GetSortColumn())];
        // Only the root's views before their sort: all the records' ids in order, in a block
        // of their own, the sort value a column of the records.
        if (block.rowsHeld || !block.identity || view->fpBlock.use_count() != 1 || view->fBegin != 0 ||
            view->fEnd != block.identityCount || at < 0) {
            continue;
        }
        if (records == nullptr) {
            records = view->fpRecords.get();
            n = view->fEnd;
            packable = records->TargetsFitPackedRows();
        }
        if (view->fpRecords.get() != records || view->fEnd != n || !records->HasValues() || n == 0) continue;
        block.valuesGathered = true;
        if (HasPackedShape(*view->fpTemplate) && packable) {
            block.packedRows.resize(n);
            targets.push_back({static_cast<std::size_t>(at), nullptr, block.packedRows.data()});
        } else {
            block.rows.resize(n * view->fColumns);
            targets.push_back({static_cast<std::size_t>(at), block.rows.data() + (n * view->fColumns - n), nullptr});
        }
    }
    if (targets.empty()) return;
    for (std::size_t id = 0; id < n; ++id) {
        const double* row = records->RowOf(id);
        for (const Target& t : targets) {
            if (t.packed != nullptr) {
                t.packed[id].value = row[t.at];
            } else {
                t.values[id] = row[t.at];
            }
        }
    }
}

void MemoryView::HoldRows(bool lastReader) {
    if (fpBlock->rowsHeld) return;
    OwnRows();
    const std::size_t n = fEnd;
    const MemoryRecords& records = *fpRecords;
    const std::size_t stride = records.GetStride();
    const std::size_t width = records.GetRowWidth();
    bool inRecords = lastReader && records.HasValues() && fColumns <= width;
    // Row i of the view is written over records 0 .. i at most; with ascending ids the record
    // read for it (id i or later) is still whole.
    if (inRecords && !fpBlock->identity) {
        for (std::size_t i = 1; i < n && inRecords; ++i) inRecords = fpBlock->ids[i - 1] < fpBlock->ids[i];
    }
    if (inRecords) {
        BigArray<double> rows = records.TakeValues();
        std::vector<double> record(stride);
        const std::size_t columns = fOffsets.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t id = fpBlock->IdAt(i);
            std::memcpy(record.data(), rows.data() + id * width, stride * sizeof(double));
            double* out = rows.data() + i * fColumns;
            for (std::size_t c = 0; c < columns; ++c) {
                const int at = fOffsets[c];
                out[c] = at >= 0 ? record[static_cast<std::size_t>(at)] : records.ValueAt(id, at);
            }
        }
        rows.resize(n * fColumns);
        auto held = std::make_shared<Block>();
        held->rowsHeld = true;
        held->canonical = fpBlock->canonical;
        held->rows.swap(rows);
        fpBlock = std::move(held);
        fBegin = fPos = 0;
        fEnd = n;
        return;
    }
    auto held = std::make_shared<Block>();
    held->rowsHeld = true;
    held->canonical = fpBlock->canonical;
    held->rows.resize(n * fColumns);
    for (std::size_t i = 0; i < n; ++i) BuildRow(fpBlock->IdAt(i), held->rows.data() + i * fColumns);
    fpBlock = std::move(held);
    fBegin = fPos = 0;
    fEnd = n;
}

void MemoryView::Restore() {
    fGrouped = false;
    Block& block = *fpBlock;
    if (!block.rowsHeld) block.ListIds();
    const std::size_t n = fEnd - fBegin;
    if (!fSorted && !block.rowsHeld) {
        std::sort(block.ids.data() + fBegin, block.ids.data() + fEnd);
        return;
    }
    // The rows were in the order of (value, id), or of id in an unsorted view: the root loaded
    // its records in id order and sorted them stably, and partitions keep the order.
    const std::size_t key = fSorted ? static_cast<std::size_t>(fpTemplate->GetSortColumn()) : 0;
    struct Row {
        std::uint64_t key;
        double id;
        std::uint32_t at;
    };
    std::vector<Row> order(n);
    const int idPos = fpTemplate->GetIDPosition();
    for (std::size_t i = 0; i < n; ++i) {
        if (block.rowsHeld && block.packed) {
            const PackedRow& row = block.packedRows[fBegin + i];
            order[i] = {OrderedBits(row.value), static_cast<double>(row.id), static_cast<std::uint32_t>(i)};
        } else if (block.rowsHeld) {
            const double* row = block.rows.data() + (fBegin + i) * fColumns;
            order[i] = {fSorted ? OrderedBits(row[key]) : 0, idPos >= 0 ? row[idPos] : 0.0, static_cast<std::uint32_t>(i)};
        } else {
            const std::uint32_t id = block.ids[fBegin + i];
            order[i] = {OrderedBits(fpRecords->ValueAt(id, fOffsets[key])), static_cast<double>(id), static_cast<std::uint32_t>(i)};
        }
    }
    std::sort(order.begin(), order.end(), [](const Row& a, const Row& b) {
        return a.key != b.key ? a.key < b.key : (a.id != b.id ? a.id < b.id : a.at < b.at);
    });
    if (block.rowsHeld && block.packed) {
        std::vector<PackedRow> rows(n);
        PackedRow* base = block.packedRows.data() + fBegin;
        for (std::size_t i = 0; i < n; ++i) rows[i] = base[order[i].at];
        std::copy(rows.begin(), rows.end(), base);
    } else if (block.rowsHeld) {
        std::vector<double> rows(n * fColumns);
        double* base = block.rows.data() + fBegin * fColumns;
        for (std::size_t i = 0; i < n; ++i) std::memcpy(rows.data() + i * fColumns, base + order[i].at * fColumns, fColumns * sizeof(double));
        if (!rows.empty()) std::memcpy(base, rows.data(), rows.size() * sizeof(double));
    } else {
        std::vector<std::uint32_t> ids(n);
        for (std::size_t i = 0; i < n; ++i) ids[i] = block.ids[fBegin + order[i].at];
        if (!ids.empty()) std::memcpy(block.ids.data() + fBegin, ids.data(), n * sizeof(std::uint32_t));
    }
}

namespace {

// Copies one item of W elements (W 0: width elements); a fixed width lets the compiler copy
// without a call.
template <std::size_t W, typename T>
inline void CopyItem(T* to, const T* from, std::size_t width) {
    if (W != 0) {
        for (std::size_t k = 0; k < W; ++k) to[k] = from[k];
    } else {
        std::memmove(to, from, width * sizeof(T));
    }
}

// GroupByChild for one or two children (a binary split, rows of no child aside): the counts
// and the three places the next item goes are kept in registers, and the place is chosen by
// bit masks: with a table of places indexed by the child, every item waited for the store of
// the item before it to the same child's place, and a branch on the child (the codes follow
// another predictor's order) would be mispredicted half the time.
template <std::size_t W, typename T>
void GroupByTwoChildren(T* items, std::size_t n, std::size_t width, const signed char* childOf, std::size_t children,
                        BigArray<T>& scratch, std::vector<std::size_t>& counts) {
    // The second child's code, or one that no item has.
    const int second = children == 2 ? 1 : 1000;
    // Counted by arithmetic on a code's byte c (0 to 255, no child 255): c - 1 wraps for 0
    // alone, c - 2 for 0 and 1, which the compiler does not turn into branches; in runs of a
    // fixed length, which it takes in its vector lanes.
    constexpr std::size_t kRun = 32;
    std::size_t first = 0;
    std::size_t firstOrSecond = 0;
    std::size_t row = 0;
    for (; row + kRun <= n; row += kRun) {
        std::uint32_t runFirst = 0;
        std::uint32_t runFirstOrSecond = 0;
        for (std::size_t q = 0; q < kRun; ++q) {
            const std::uint32_t c = static_cast<std::uint8_t>(childOf[row + q]);
            runFirst += (c - 1) >> 31;
            runFirstOrSecond += (c - 2) >> 31;
        }
        first += runFirst;
        firstOrSecond += runFirstOrSecond;
    }
    for (; row < n; ++row) {
        const std::uint32_t c = static_cast<std::uint8_t>(childOf[row]);
        first += (c - 1) >> 31;
        firstOrSecond += (c - 2) >> 31;
    }
    const std::size_t other = children == 2 ? firstOrSecond - first : 0;
    counts.assign(children + 1, 0);
    counts[0] = first;
    if (children == 2) counts[1] = other;
    counts[children] = n - first - other;
    const std::size_t moved = n - first;
    if (scratch.size() < moved * width) scratch.resize(moved * width);
    T* room = scratch.data();
    std::uintptr_t toFirst = reinterpret_cast<std::uintptr_t>(items);
    std::uintptr_t toOther = reinterpret_cast<std::uintptr_t>(room);
    std::uintptr_t toNone = reinterpret_cast<std::uintptr_t>(room + other * width);
    const std::uintptr_t step = width * sizeof(T);
    for (std::size_t r = 0; r < n; ++r) {
        const int code = childOf[r];
        const std::uintptr_t isFirst = 0 - static_cast<std::uintptr_t>(code == 0);
        const std::uintptr_t isOther = 0 - static_cast<std::uintptr_t>(code == second);
        const std::uintptr_t isNone = ~(isFirst | isOther);
        T* to = reinterpret_cast<T*>((toFirst & isFirst) | (toOther & isOther) | (toNone & isNone));
        CopyItem<W>(to, items + r * width, width);
        toFirst += step & isFirst;
        toOther += step & isOther;
        toNone += step & isNone;
    }
    if (moved > 0) std::memcpy(items + first * width, room, moved * width * sizeof(T));
}

// Stable partition of n items of `width` elements by their child codes: child 0's items stay
// at the front in place, the others pass through the scratch, and every group keeps its order.
// counts: the items per child; items of no child go last.
template <std::size_t W, typename T>
void GroupByChild(T* items, std::size_t n, std::size_t width, const signed char* childOf, std::size_t children,
                  BigArray<T>& scratch, std::vector<std::size_t>& counts) {
    if (children <= 2) {
        GroupByTwoChildren<W>(items, n, width, childOf, children, scratch, counts);
        return;
    }
    counts.assign(children + 1, 0);
    for (std::size_t r = 0; r < n; ++r) {
        const int c = childOf[r];
        ++counts[c >= 0 && static_cast<std::size_t>(c) < children ? static_cast<std::size_t>(c) : children];
    }
    const std::size_t moved = n - counts[0];
    if (scratch.size() < moved * width) scratch.resize(moved * width);
    // Where each group's next item goes: child 0's at the front of the items (never past the
    // item read), the others' in the scratch (children 1 .. n, then the rest). The item is
    // copied to its group's place without a branch on the child: the children's codes follow
    // another predictor's order, so a branch would be mispredicted half the time.
    std::vector<T*> next(children + 1);
    T* room = scratch.data();
    next[0] = items;
    std::size_t at = 0;
    for (std::size_t c = 1; c <= children; ++c) {
        next[c] = room + at * width;
        at += counts[c];
    }
    for (std::size_t r = 0; r < n; ++r) {
        const int code = childOf[r];
        const std::size_t c = code >= 0 && static_cast<std::size_t>(code) < children ? static_cast<std::size_t>(code) : children;
        T* to = next[c];
        CopyItem<W>(to, items + r * width, width);
        next[c] = to + width;
    }
    const std::size_t front = counts[0];
    if (moved > 0) std::memcpy(items + front * width, room, moved * width * sizeof(T));
}

template <typename T>
void GroupByChildAnyWidth(T* items, std::size_t n, std::size_t width, const signed char* childOf, std::size_t children,
                          BigArray<T>& scratch, std::vector<std::size_t>& counts) {
    switch (width) {
        case 1: GroupByChild<1>(items, n, width, childOf, children, scratch, counts); break;
        case 3: GroupByChild<3>(items, n, width, childOf, children, scratch, counts); break;
        case 4: GroupByChild<4>(items, n, width, childOf, children, scratch, counts); break;
        case 5: GroupByChild<5>(items, n, width, childOf, children, scratch, counts); break;
        case 6: GroupByChild<6>(items, n, width, childOf, children, scratch, counts); break;
        default: GroupByChild<0>(items, n, width, childOf, children, scratch, counts); break;
    }
}

} // namespace

bool MemoryView::Partition(const signed char* childOf, const std::vector<MemoryView*>& children, bool inPlace) {
    if (children.empty()) return false;
    for (const MemoryView* c : children) {
        if (c == nullptr || c == this || c->GetNumRows() != 0) return false;
    }
    if (fGrouped) Restore();
    std::shared_ptr<Block> target = fpBlock;
    std::size_t begin = fBegin;
    const std::size_t n = fEnd - fBegin;
    // Only rows in the root's order can be put back (a sorted view's ids before its sort are
    // in id order, not in its own).
    if (!fpBlock->canonical || (fSorted && !fpBlock->rowsHeld)) inPlace = false;
    if (!inPlace) {
        target = std::make_shared<Block>();
        target->rowsHeld = fpBlock->rowsHeld;
        target->canonical = fpBlock->canonical;
        target->packed = fpBlock->packed;
        if (target->rowsHeld && target->packed) {
            target->packedRows.assign(fpBlock->packedRows.data() + fBegin, n);
        } else if (target->rowsHeld) {
            target->rows.assign(fpBlock->rows.data() + fBegin * fColumns, n * fColumns);
        } else {
            fpBlock->ListIds();
            target->identity = false;
            target->ids.assign(fpBlock->ids.data() + fBegin, n);
        }
        begin = 0;
    }
    if (!target->rowsHeld) target->ListIds();
    std::vector<std::size_t> counts;
    if (target->rowsHeld && target->packed) {
        GroupByChild<1>(target->packedRows.data() + begin, n, 1, childOf, children.size(), fpRecords->ScratchPackedRows(),
                        counts);
    } else if (target->rowsHeld) {
        GroupByChildAnyWidth(target->rows.data() + begin * fColumns, n, fColumns, childOf, children.size(),
                     fpRecords->ScratchRows(), counts);
    } else {
        GroupByChildAnyWidth(target->ids.data() + begin, n, 1, childOf, children.size(), fpRecords->ScratchIds(), counts);
    }
    std::size_t at = begin;
    for (std::size_t c = 0; c < children.size(); ++c) {
        MemoryView& child = *children[c];
        child.fpBlock = target;
        child.fBegin = child.fPos = at;
        at += counts[c];
        child.fEnd = at;
        child.fGrouped = false;
    }
    if (inPlace) fGrouped = true;
    return true;
}

} // namespace skg_800
