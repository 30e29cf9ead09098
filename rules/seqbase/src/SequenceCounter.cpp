/*
 * Keeps the running figures for one sequence: its count, entry ordinal, missed bound, gap
 * statistics and the items found adjacent to it. The counter owns its bucket and its adjacency
 * set, and frees the old one when a setter replaces it. Adjacent pairs are held twice, sorted by
 * item and sorted by position, so that both kinds of lookup can use binary search.
 */
#include "seqbase/SequenceCounter.h"

#include "seqbase/SeqExceptions.h"

#include <algorithm>
#include <new>
#include <ostream>

namespace SEQUENCE_NAMESPACE_800 {

namespace {
constexpr int kGapPrecision = 2;
} // namespace

// Starts the figures from one gap, so minimum and maximum begin at a real value. UpdateGap builds
// on that: gaps 2, 5 and 3 give a sum of 10, a minimum of 2, a maximum of 5 and a mean of about
// 3.33.
void StatsBucket::InitialGap(double gap) {
    fNOfGaps = 1.0;
    fSumOfGaps = gap;
    fMinOfGaps = gap;
    fMaxOfGaps = gap;
}

void StatsBucket::UpdateGap(double gap) {
    fNOfGaps += 1.0;
    fSumOfGaps += gap;
    if (gap < fMinOfGaps) fMinOfGaps = gap;
    if (gap > fMaxOfGaps) fMaxOfGaps = gap;
}

double StatsBucket::GetMeanOfGaps() const { return fNOfGaps == 0.0 ? 0.0 : fSumOfGaps / fNOfGaps; }

namespace {

bool ByPosition(const AdjacencySet::value_type& a, const AdjacencySet::value_type& b) {
    return a.second < b.second || (a.second == b.second && a.first < b.first);
}

} // namespace

// Adds the pair to both vectors or to neither. The flag is false for a pair already present, and
// the iterator then points at the stored one. A later insert may invalidate iterators and the
// pointers from atPosition.
std::pair<AdjacencySet::const_iterator, bool> AdjacencySet::insert(const value_type& pair) {
    // Pairs mostly come in ascending order (saved states, documents): append without a search.
    const_iterator stored;
    if (fPairs.empty() || fPairs.back() < pair) {
        fPairs.push_back(pair);
        stored = fPairs.end() - 1;
    } else {
        auto at = std::lower_bound(fPairs.begin(), fPairs.end(), pair);
        // The last pair is not less than the new one on this branch, so the search cannot return
        // the end and the dereference is valid.
        if (*at == pair) return {at, false};
        stored = fPairs.insert(at, pair);
    }
    try {
        fByPosition.insert(std::upper_bound(fByPosition.begin(), fByPosition.end(), pair, ByPosition), pair);
    } catch (...) {
        // The second vector failed to grow, so the pair is taken out of the first again to keep
        // the two in step.
        fPairs.erase(stored);
        throw;
    }
    return {stored, true};
}

// Returns a half-open range. With (1,0), (4,0) and (2,1) stored, position 0 yields (1,0) and
// (4,0); a position without pairs yields an empty range. Searching on position alone works because
// ByPosition sorts by it first.
std::pair<const AdjacencySet::value_type*, const AdjacencySet::value_type*> AdjacencySet::atPosition(int position) const {
    const value_type* first = fByPosition.data();
    const value_type* last = first + fByPosition.size();
    const value_type* from = std::lower_bound(first, last, position, [](const value_type& p, int v) { return p.second < v; });
    const value_type* to = std::upper_bound(from, last, position, [](int v, const value_type& p) { return v < p.second; });
    return {from, to};
}

AdjacencySet::const_iterator AdjacencySet::find(const value_type& pair) const {
    auto at = std::lower_bound(fPairs.begin(), fPairs.end(), pair);
    return at != fPairs.end() && *at == pair ? at : fPairs.end();
}

SequenceCounter::SequenceCounter(int ordinalOfEntry, int count, StatsBucket* bucket)
    : fCount(count), fOrdinalOfEntry(ordinalOfEntry), fMaxMissed(0), fpStatsBucket(bucket), fpAdjacentItems(nullptr) {}

SequenceCounter::~SequenceCounter() {
    delete fpStatsBucket;
    delete fpAdjacentItems;
}

void SequenceCounter::setStatsBucket(StatsBucket* bucket) {
    // Setting the bucket already held must not delete it, or the counter would keep a dangling
    // pointer.
    if (bucket == fpStatsBucket) return;
    delete fpStatsBucket;
    fpStatsBucket = bucket;
}

void SequenceCounter::setAdjacentItems(AdjacencySet* items) {
    if (items == fpAdjacentItems) return;
    delete fpAdjacentItems;
    fpAdjacentItems = items;
}

int SequenceCounter::getNAdjacent() const {
    return fpAdjacentItems == nullptr ? 0 : static_cast<int>(fpAdjacentItems->size());
}

// The set is created at the first item, so counters without neighbours carry just a null pointer.
// Running out of memory surfaces as a dictionary failure.
void SequenceCounter::addAdjacentItem(int item, int position) {
    try {
        if (fpAdjacentItems == nullptr) fpAdjacentItems = new AdjacencySet;
        fpAdjacentItems->insert(std::make_pair(item, position));
    } catch (const std::bad_alloc&) {
        throw SeqExceptions::DictionaryFailure();
    }
}

void SequenceCounter::clearAdjacentItems() {
    if (fpAdjacentItems != nullptr) fpAdjacentItems->clear();
}

void SequenceCounter::display(std::ostream& os, bool withAdjacency) const {
    os << " count " << fCount << " ordinalOfEntry " << fOrdinalOfEntry << " max missed " << fMaxMissed << "\n";
    if (fpStatsBucket != nullptr) {
        os.precision(kGapPrecision);
        os << " Occurrences " << fpStatsBucket->GetNOfGaps() << "\n";
        // When the gaps sum to zero, just the number of occurrences is printed.
        if (fpStatsBucket->GetSumOfGaps() > 0.0) {
            os << " mean " << fpStatsBucket->GetMeanOfGaps() << "\n min " << fpStatsBucket->GetMinOfGaps() << "\n max "
               << fpStatsBucket->GetMaxOfGaps() << "\n";
        }
    }
    if (fpAdjacentItems != nullptr && withAdjacency) {
        os << "Adjacent list " << "{";
        for (const auto& pair : *fpAdjacentItems) os << "(item " << pair.first << " position " << pair.second << ")\n";
        os << "}End Adjacent list " << "\n";
    }
    os.flush();
}

} // namespace SEQUENCE_NAMESPACE_800
