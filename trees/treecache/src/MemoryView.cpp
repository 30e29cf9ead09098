#include "treecache/MemoryView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace skg_800 {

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

} // namespace

// ---- MemoryRecords ---------------------------------------------------------------------------

MemoryRecords::MemoryRecords(std::size_t stride, int freqColumn, int caseColumn)
    : fStride(std::max<std::size_t>(stride, 1)), fFreqColumn(freqColumn), fCaseColumn(caseColumn) {}

void MemoryRecords::Append(const AkTree_800::TRecord<double>& r) {
    const std::size_t base = fValues.size();
    fValues.resize(base + fStride);
    double* row = fValues.data() + base;
    for (std::size_t k = 0; k < fStride; ++k) row[k] = r[k];
    // The views store the frequency weight rounded to a whole number.
    if (fFreqColumn >= 0) {
        row[fFreqColumn] = std::floor(row[fFreqColumn] + 0.499999999);
        fFreqWeights.push_back(row[fFreqColumn]);
    }
    if (fCaseColumn >= 0) fCaseWeights.push_back(row[fCaseColumn]);
    fTargets.push_back(row[0]);
    ++fRecords;
}

int MemoryRecords::OffsetOf(int code) const {
    switch (code) {
        case ViewTemplate::kRecordId: return kIdColumn;
        case ViewTemplate::kTarget: return kTargetColumn;
        case ViewTemplate::kFreqWeight: return fFreqColumn >= 0 ? kFreqColumn : kUnitColumn;
        case ViewTemplate::kCaseWeight: return fCaseColumn >= 0 ? kCaseColumn : kUnitColumn;
        default: return code;  // a predictor's record column
    }
}

// ---- MemoryView ------------------------------------------------------------------------------

MemoryView::MemoryView(const ViewTemplate& t, std::shared_ptr<const MemoryRecords> records)
    : fpTemplate(&t), fpRecords(std::move(records)), fColumns(static_cast<std::size_t>(std::max(1, t.GetNumColumns()))),
      fSorted(t.GetSortColumn() >= 0 && t.GetSortColumn() < t.GetNumColumns()), fpBlock(std::make_shared<Block>()) {
    for (int code : t.GetColumnCodes()) fOffsets.push_back(fpRecords->OffsetOf(code));
}

ObservationsDepot* MemoryView::Clone() { return new MemoryView(*fpTemplate, fpRecords); }

int MemoryView::OpenRead() {
    if (fGrouped) Restore();
    fPos = fBegin;
    return 0;
}

int MemoryView::OpenWrite() {
    if (fpBlock.use_count() > 1) {
        fpBlock = std::make_shared<Block>();
    } else {
        fpBlock->ids.clear();
        fpBlock->rows.clear();
    }
    fBegin = fEnd = fPos = 0;
    fGrouped = false;
    return 0;
}

int MemoryView::Close() {
    fPos = fBegin;
    return 0;
}

int MemoryView::Peek(Observation& o) {
    if (fPos >= fEnd) return -1;
    double* out = o.getBuffer();
    if (fSorted) {
        std::memcpy(out, fpBlock->rows.data() + fPos * fColumns, fColumns * sizeof(double));
        ++fPos;
        return 0;
    }
    const std::uint32_t id = fpBlock->ids[fPos++];
    const MemoryRecords& records = *fpRecords;
    const double* row = records.Row(id);
    const std::size_t n = fOffsets.size();
    for (std::size_t c = 0; c < n; ++c) {
        const int at = fOffsets[c];
        double v;
        switch (at) {
            case MemoryRecords::kIdColumn: v = static_cast<double>(id); break;
            case MemoryRecords::kUnitColumn: v = 1.0; break;
            case MemoryRecords::kTargetColumn: v = records.Target(id); break;
            case MemoryRecords::kFreqColumn: v = records.FreqWeight(id); break;
            case MemoryRecords::kCaseColumn: v = records.CaseWeight(id); break;
            default: v = row[at]; break;
        }
        out[c] = v;
    }
    return 0;
}

void MemoryView::OwnRows() {
    if (fGrouped) Restore();
    if (fpBlock.use_count() == 1 && fBegin == 0 && fEnd == BlockRows()) return;
    auto own = std::make_shared<Block>();
    if (fSorted) {
        own->rows.assign(fpBlock->rows.begin() + static_cast<std::ptrdiff_t>(fBegin * fColumns),
                         fpBlock->rows.begin() + static_cast<std::ptrdiff_t>(fEnd * fColumns));
    } else {
        own->ids.assign(fpBlock->ids.begin() + static_cast<std::ptrdiff_t>(fBegin),
                        fpBlock->ids.begin() + static_cast<std::ptrdiff_t>(fEnd));
    }
    fpBlock = std::move(own);
    fPos -= std::min(fPos, fBegin);
    fEnd -= fBegin;
    fBegin = 0;
}

int MemoryView::Store(const Observation& o) {
    const int id = o.GetID();
    if (id < 0 || static_cast<std::size_t>(id) >= fpRecords->GetNumRecords()) return -1;
    OwnRows();
    if (fSorted) {
        fpBlock->rows.insert(fpBlock->rows.end(), o.getBuffer(), o.getBuffer() + fColumns);
    } else {
        fpBlock->ids.push_back(static_cast<std::uint32_t>(id));
    }
    ++fEnd;
    return 0;
}

int MemoryView::Sort() {
    if (!fSorted) return 0;
    OwnRows();
    const std::size_t key = static_cast<std::size_t>(fpTemplate->GetSortColumn());
    std::vector<double>& all = fpBlock->rows;
    const std::size_t n = fEnd - fBegin;
    // Keys with positions: sorting by both is the stable order by key.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(n);
    for (std::size_t i = 0; i < n; ++i) keyed[i] = {OrderedBits(all[i * fColumns + key]), static_cast<std::uint32_t>(i)};
    std::sort(keyed.begin(), keyed.end());
    std::vector<double> rows(all.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(rows.data() + i * fColumns, all.data() + keyed[i].second * fColumns, fColumns * sizeof(double));
    }
    all.swap(rows);
    return 0;
}

void MemoryView::Restore() {
    fGrouped = false;
    if (!fSorted) {
        std::sort(fpBlock->ids.begin() + static_cast<std::ptrdiff_t>(fBegin),
                  fpBlock->ids.begin() + static_cast<std::ptrdiff_t>(fEnd));
        return;
    }
    // Sorted rows were in the order of (value, id): the root loaded its records in id order
    // and sorted them stably, and partitions keep the order.
    const std::size_t key = static_cast<std::size_t>(fpTemplate->GetSortColumn());
    const int idPos = fpTemplate->GetIDPosition();
    const std::size_t n = fEnd - fBegin;
    double* base = fpBlock->rows.data() + fBegin * fColumns;
    struct Keyed {
        std::uint64_t key;
        double id;
        std::uint32_t at;
    };
    std::vector<Keyed> keyed(n);
    for (std::size_t i = 0; i < n; ++i) keyed[i] = {OrderedBits(base[i * fColumns + key]), idPos >= 0 ? base[i * fColumns + static_cast<std::size_t>(idPos)] : 0.0, static_cast<std::uint32_t>(i)};
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : (a.id != b.id ? a.id < b.id : a.at < b.at);
    });
    std::vector<double> rows(n * fColumns);
    for (std::size_t i = 0; i < n; ++i) std::memcpy(rows.data() + i * fColumns, base + keyed[i].at * fColumns, fColumns * sizeof(double));
    std::memcpy(base, rows.data(), rows.size() * sizeof(double));
}

namespace {

// Stable partition of n items of `width` elements by their child codes: child 0's items stay
// at the front in place, the others pass through the scratch, and every group keeps its order.
// counts: the items per child; items of no child go last.
template <typename T>
void GroupByChild(T* items, std::size_t n, std::size_t width, const signed char* childOf, std::size_t children,
                  std::vector<T>& scratch, std::vector<std::size_t>& counts) {
    counts.assign(children + 1, 0);
    for (std::size_t r = 0; r < n; ++r) {
        const int c = childOf[r];
        ++counts[c >= 0 && static_cast<std::size_t>(c) < children ? static_cast<std::size_t>(c) : children];
    }
    const std::size_t moved = n - counts[0];
    if (scratch.size() < moved * width) scratch.resize(moved * width);
    std::vector<std::size_t> at(children + 1, 0);
    // Where each group starts in the scratch (children 1 .. n, then the rest).
    for (std::size_t c = 2; c <= children; ++c) at[c] = at[c - 1] + counts[c - 1];
    std::size_t front = 0;
    for (std::size_t r = 0; r < n; ++r) {
        const int code = childOf[r];
        const std::size_t c = code >= 0 && static_cast<std::size_t>(code) < children ? static_cast<std::size_t>(code) : children;
        if (c == 0) {
            if (front != r) std::memmove(items + front * width, items + r * width, width * sizeof(T));
            ++front;
        } else {
            std::memcpy(scratch.data() + at[c] * width, items + r * width, width * sizeof(T));
            ++at[c];
        }
    }
    if (moved > 0) std::memcpy(items + front * width, scratch.data(), moved * width * sizeof(T));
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
    if (!inPlace) {
        target = std::make_shared<Block>();
        if (fSorted) {
            target->rows.assign(fpBlock->rows.begin() + static_cast<std::ptrdiff_t>(fBegin * fColumns),
                                fpBlock->rows.begin() + static_cast<std::ptrdiff_t>(fEnd * fColumns));
        } else {
            target->ids.assign(fpBlock->ids.begin() + static_cast<std::ptrdiff_t>(fBegin),
                               fpBlock->ids.begin() + static_cast<std::ptrdiff_t>(fEnd));
        }
        begin = 0;
    }
    const std::size_t n = fEnd - fBegin;
    std::vector<std::size_t> counts;
    if (fSorted) {
        GroupByChild(target->rows.data() + begin * fColumns, n, fColumns, childOf, children.size(),
                     fpRecords->ScratchRows(), counts);
    } else {
        GroupByChild(target->ids.data() + begin, n, 1, childOf, children.size(), fpRecords->ScratchIds(), counts);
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
