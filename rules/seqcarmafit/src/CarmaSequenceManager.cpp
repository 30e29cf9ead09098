/*
 * Handles one customer sequence at a time against the shared dictionary of stored sequences. For
 * each timed set, the stored items and their same-time combinations go into one queue, and each of
 * those is then joined to every entry that stood in the extension queue before the set, which
 * starts with the empty sequence. The joined sequences end up in the working rows, pass the size,
 * gap and window tests, and are counted, completed or recounted depending on the pass. One small
 * dictionary remembers what this customer has already counted and another where each sequence was
 * first queued; both are reset after each handled customer. The working, check and same-time rows
 * are shared scratch space, so a method must finish with them before it calls another that fills
 * them.
 */
#include "seqcarmafit/CarmaSequenceManager.h"

#include "seqbase/SeqExceptions.h"
#include "seqcarmafit/SeqCarmaStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <memory>

namespace SEQUENCE_NAMESPACE_800 {

bool kTraceOnPhaseI = false;

namespace {

using AkCommon_820::AkStatus;

// Initial bucket counts of the two per-customer dictionaries, levels 0 to 7.
constexpr int kSmallTableSizes[kSizedLevels] = {4, 41, 179, 89, 89, 89, 89, 89};

// Only the level count and the starting table sizes differ from the defaults. These dictionaries
// hold what a single customer touches, so they start small.
SeqDictionarySettings SmallDictionarySettings(int levelCount) {
    SeqDictionarySettings settings;
    settings.levelCount = levelCount;
    for (int k = 0; k < kSizedLevels; ++k) settings.initialTableSizes[k] = kSmallTableSizes[k];
    return settings;
}

// Lets a whole count that matches a computed threshold except for rounding be treated as equal to
// it.
bool Tolerant(double a, double b) { return ReVero_820::AkPower::AlmostEqual(a, b, 100.0); }

// Where the trace lines go: the display stream, standard output unless the host points it
// elsewhere.
std::ostream& TraceOut() { return *AkDisplay_820::GetOutStream(); }

void TraceRows(const char* label, int** rows, int n) {
    TraceOut() << label << "<";
    for (int i = 0; i < n; ++i) {
        TraceOut() << "(";
        for (int j = 1; j <= rows[i][0]; ++j) TraceOut() << (j > 1 ? " " : "") << rows[i][j];
        TraceOut() << ")";
    }
    TraceOut() << ">\n";
}

} // namespace

// The row pointers aim into the inner vectors, so those vectors must not be resized or replaced
// without calling this again. Slot 0 of a row is its item count, which is why the width is one
// more than the items a row can take.
void CarmaSequenceManager::Rows::Allocate(int rowCount, int width) {
    fvData.assign(rowCount, std::vector<int>(width, 0));
    fvRows.resize(rowCount);
    for (int i = 0; i < rowCount; ++i) fvRows[i] = fvData[i].data();
    fvStarts.assign(rowCount, 0.0);
    fvEnds.assign(rowCount, 0.0);
    fSets = 0;
}

// Sums the item counts of the sets in use only; rows from fSets on may still hold values of an
// earlier sequence.
int CarmaSequenceManager::Rows::Size() const {
    int total = 0;
    for (int i = 0; i < fSets; ++i) total += fvData[i][0];
    return total;
}

CarmaSequenceManager::CarmaSequenceManager(SequenceDictionary* dictionary, SeqCarmaSettings settings)
    : fpMain(dictionary), fpCounted(nullptr), fpQueueIndex(nullptr), fSettings(settings),
      fInStoreLimit(settings.GetMaxInStoreSequences()), fMaxWindow(settings.GetMaxWindow()),
      fSlidingWindow(settings.GetSlidingWindow()),
      // Nothing above kMaxItems items can be stored or packed.
      fMaxSize(std::max(0, std::min(settings.GetMaxSequenceSize(), kMaxItems))),
      fMaxItems(std::max(1, settings.GetMaxItems())) {
    // One level more than the largest size, because level 0 is the empty sequence.
    const SeqDictionarySettings small = SmallDictionarySettings(fMaxSize + 1);
    fpCounted = new SequenceDictionary(small);
    // The destructor does not run when a constructor throws, so the first dictionary has to be
    // released here by hand.
    try {
        fpQueueIndex = new SequenceDictionary(small);
    } catch (...) {
        delete fpCounted;
        throw;
    }
    // A set may gain another set's items before the candidate is checked: rows hold the largest
    // sequence plus one set, each as wide as a sequence plus a set of the maximum items.
    const int width = fMaxSize + fMaxItems + 1;
    // With a sequence limit of 31 and 40 items per set this gives 33 rows of 72 ints: the count
    // slot, 31 sequence items and 40 more from a joined set.
    const int rowCount = fMaxSize + 2;
    fCheck.Allocate(rowCount, width);
    fWork.Allocate(rowCount, width);
    fSameResult.Allocate(rowCount, width);
    fvMergeBuffer.assign(width, 0);
    fvSegments.reserve(64);
}

// Walks all entries, not just the first fLength, because the queues keep used entries for the next
// customer. The main dictionary was handed in and is not deleted here.
CarmaSequenceManager::~CarmaSequenceManager() {
    for (PackedSequence* p : fExtQueue.fvEntries) delete p;
    for (PackedSequence* p : fSameQueue.fvEntries) delete p;
    delete fpCounted;
    delete fpQueueIndex;
}

int CarmaSequenceManager::getNumberOfSequences() const { return fpMain->NumberOfSequences(); }

// Nothing is checked against the buffers: the caller provides a row for each set, each with room
// for the set's items plus the count slot, and as many times.
void CarmaSequenceManager::toArray(const Sequence* s, int** rows, double* times, int& n) {
    n = s->Length();
    for (int i = 0; i < n; ++i) {
        const TimedItemSet& set = (*s)[i];
        rows[i][0] = set.Size();
        std::copy(set.Begin(), set.End(), rows[i] + 1);
        times[i] = set.GetTime();
    }
}

Sequence* CarmaSequenceManager::toSequence(int** rows, const double* times, int n) {
    Sequence* out = new Sequence(n);
    TimedItemSet set;
    for (int i = 0; i < n; ++i) {
        set.AddAllItems(rows[i] + 1, rows[i][0], times[i]);
        out->AddTimedItemSet(&set);
    }
    return out;
}

namespace {

// Unpacks a compact sequence into rows with its spans.
void Unpack(const PackedSequence& p, int** rows, double* starts, double* ends, int& n) {
    // Bit count-1-k of the pattern tells whether item k closes its set, so the first item has the
    // highest bit. Items 1, 2, 3 with pattern binary 011 give <(1 2)(3)>: item 1 has a 0 bit and
    // stays open, items 2 and 3 each close a set. No items give n = 0.
    const int* items = p.getItems();
    const int count = p.size();
    const std::int64_t pattern = p.getPattern();
    n = 0;
    int k = 0;
    while (k < count) {
        int* row = rows[n];
        int m = 0;
        while (k < count) {
            row[++m] = items[k];
            const bool last = ((pattern >> (count - 1 - k)) & 1) != 0;
            ++k;
            if (last) break;
        }
        row[0] = m;
        const std::pair<double, double> span = p.getTimeForSet(n);
        starts[n] = span.first;
        ends[n] = span.second;
        ++n;
    }
}

} // namespace

// Entries past fLength are left over from earlier sets or customers and are overwritten in place,
// so emptying a queue just means setting fLength to 0. Entries are held by pointer, so a reference
// to one stays good when the vector grows, but its content changes once its slot is reused.
void CarmaSequenceManager::Push(Queue& queue, int** rows, const double* starts, const double* ends, int n) {
    if (queue.fLength < static_cast<int>(queue.fvEntries.size())) {
        queue.fvEntries[queue.fLength]->reuseAs(rows, starts, ends, n);
    } else {
        // The unique_ptr keeps the entry until the vector has taken the pointer, so a failing
        // push_back does not leak it.
        std::unique_ptr<PackedSequence> entry(new PackedSequence(rows, starts, ends, n));
        queue.fvEntries.push_back(entry.get());
        entry.release();
    }
    ++queue.fLength;
}

void CarmaSequenceManager::addToExtSeq(int** rows, const double* starts, const double* ends, int n,
                                       bool allowDuplicates) {
    // The empty sequence (n = 0) is never indexed and is always queued. A repeat is queued again
    // only on request, and the index then still points to the first entry.
    if (n > 0 && fpQueueIndex->hasSequence(rows, n)) {
        if (allowDuplicates) Push(fExtQueue, rows, starts, ends, n);
        return;
    }
    if (n > 0) {
        // The index uses the count field of its descriptor for a queue position, not for a number
        // of customers. It must be set before Push moves fLength on; the recounting pass reads it
        // back to find the entry.
        fPositionTemplate.setCount(fExtQueue.fLength);
        fpQueueIndex->addSequence(rows, n, &fPositionTemplate);
    }
    Push(fExtQueue, rows, starts, ends, n);
}

// A sequence with a set above the maximum items is dropped without a sign to the caller. The times
// serve as both start and end, since a set of one customer has a single time.
void CarmaSequenceManager::addToSameTimeExtSeq(int** rows, const double* starts, int n) {
    for (int i = 0; i < n; ++i)
        if (rows[i][0] > fMaxItems) return;
    Push(fSameQueue, rows, starts, starts, n);
}

// Appends the item at the end without sorting, so the row stays in increasing order only if the
// customer's sets list their items that way; the merges further down depend on that order. Answers
// 0 when the entry's set is already full, otherwise the new size.
int CarmaSequenceManager::combineSameTimeSequence(const PackedSequence& entry, int item, Rows& out) {
    const int m = entry.getSizeOfSet(0);
    if (m >= fMaxItems) return 0;
    int* row = out.fvRows[0];
    const int* items = entry.getItems();
    for (int i = 0; i < m; ++i) row[i + 1] = items[i];
    row[m + 1] = item;
    row[0] = m + 1;
    out.fvStarts[0] = out.fvEnds[0] = entry.getTimeForSet(0).first;
    out.fSets = 1;
    return m + 1;
}

// Places a set at its time within queue entry k and answers the total number of items. With entry
// <(3)(7)> at times 1 and 5, the set (4) at time 3 gives <(3)(4)(7)>, while at time 5 it joins the
// last set and gives <(3)(4 7)>. The queue entry itself is not changed.
int CarmaSequenceManager::combineSequence(int k, const int* items, int size, double t) {
    // Unpack the entry into the check rows, then write the combination into the working rows.
    int n = 0;
    const PackedSequence& entry = *fExtQueue.fvEntries[k];
    // The answer is one above the size limit, so the caller discards the combination and never
    // uses the working rows, which still hold an earlier sequence.
    if (entry.getNSets() + 1 > static_cast<int>(fCheck.fvRows.size())) return fMaxSize + 1;
    Unpack(entry, fCheck.rows(), fCheck.fvStarts.data(), fCheck.fvEnds.data(), n);
    int** out = fWork.rows();
    int w = 0;
    bool placed = false;
    int total = 0;
    auto copySet = [&](const int* row, double a, double b) {
        std::copy(row, row + row[0] + 1, out[w]);
        fWork.fvStarts[w] = a;
        fWork.fvEnds[w] = b;
        total += row[0];
        ++w;
    };
    auto writeS = [&]() {
        out[w][0] = size;
        std::copy(items, items + size, out[w] + 1);
        fWork.fvStarts[w] = fWork.fvEnds[w] = t;
        total += size;
        ++w;
        placed = true;
    };
    for (int j = 0; j < n; ++j) {
        const int* row = fCheck.fvRows[j];
        const double a = fCheck.fvStarts[j];
        const double b = fCheck.fvEnds[j];
        // Sets that end before t are copied as they are, and so is everything after the new set
        // has found its place; the set is thus used exactly once.
        if (placed || t > b) {
            copySet(row, a, b);
        } else if (a <= t) {
            // Union of the set and S in increasing order, no item twice.
            int* dst = out[w];
            int i1 = 1, i2 = 0, m = 0;
            while (i1 <= row[0] || i2 < size) {
                int v;
                if (i2 >= size || (i1 <= row[0] && row[i1] < items[i2])) {
                    v = row[i1++];
                } else if (i1 > row[0] || items[i2] < row[i1]) {
                    v = items[i2++];
                } else {
                    v = row[i1++];
                    ++i2;
                }
                dst[++m] = v;
            }
            dst[0] = m;
            // A set that takes in the new items keeps its own span, because t already lies within
            // it.
            fWork.fvStarts[w] = a;
            fWork.fvEnds[w] = b;
            total += m;
            ++w;
            placed = true;
        } else {
            writeS();
            copySet(row, a, b);
        }
    }
    // Reached when t is later than every set, or when the entry is the empty sequence, which gives
    // the set on its own.
    if (!placed) writeS();
    fWork.fSets = w;
    return total;
}

// Joins neighbouring sets into the working rows, with the highest of the n-1 bits for the first
// boundary. For three sets, pattern binary 10 joins sets 0 and 1 and leaves set 2 alone; pattern 0
// joins nothing. The answer tells whether the result keeps the gaps and the window.
bool CarmaSequenceManager::mergeSequence(long long pattern, const PackedSequence& source) {
    int n = 0;
    Unpack(source, fCheck.rows(), fCheck.fvStarts.data(), fCheck.fvEnds.data(), n);
    int** out = fWork.rows();
    int w = 0;
    int i = 0;
    while (i < n) {
        // The group of sets i..j joined by the pattern's boundary bits.
        int j = i;
        while (j < n - 1 && ((pattern >> (n - 2 - j)) & 1) != 0) ++j;
        int m = 0;
        int* merged = fvMergeBuffer.data();
        for (int g = i; g <= j; ++g) {
            const int* row = fCheck.fvRows[g];
            // Merge into the buffer: union in increasing order.
            int a = 0, b = 1, k = 0;
            int* dst = out[w];
            while (a < m || b <= row[0]) {
                int v;
                if (b > row[0] || (a < m && merged[a] < row[b])) {
                    v = merged[a++];
                } else if (a >= m || row[b] < merged[a]) {
                    v = row[b++];
                } else {
                    v = merged[a++];
                    ++b;
                }
                dst[++k] = v;
            }
            m = k;
            // The union goes to the output row first and is then copied back, because the next set
            // of the group is merged with the buffer while the output row is being overwritten.
            std::copy(dst + 1, dst + 1 + k, merged);
        }
        out[w][0] = m;
        // A joined set spans from the start of its first member to the end of its last.
        fWork.fvStarts[w] = fCheck.fvStarts[i];
        fWork.fvEnds[w] = fCheck.fvEnds[j];
        ++w;
        i = j + 1;
    }
    fWork.fSets = w;
    return GapsAndWindowOk();
}

// The minimum gap runs from the end of one set to the start of the next, the maximum gap from the
// start of one to the end of the next. Spans 1-2 and 5-6 give 3 for the minimum test and 5 for the
// maximum test and the window. Values equal to a limit pass, and fewer than two sets always pass.
bool CarmaSequenceManager::GapsAndWindowOk() const {
    const int n = fWork.fSets;
    const double* s = fWork.fvStarts.data();
    const double* e = fWork.fvEnds.data();
    for (int j = 1; j < n; ++j) {
        if (s[j] - e[j - 1] < fSettings.GetMinGap()) return false;
        if (e[j] - s[j - 1] > fSettings.GetMaxGap()) return false;
    }
    return n < 2 || e[n - 1] - s[0] <= fMaxWindow;
}

bool CarmaSequenceManager::SetsWithinMaxItems() const {
    for (int i = 0; i < fWork.fSets; ++i)
        if (fWork.fvData[i][0] > fMaxItems) return false;
    return true;
}

// Stores a sequence first met at this customer with a count of 1. It also goes into the
// per-customer dictionary, so that a second occurrence in the same customer is not counted again.
// At the in-store limit it throws before anything is changed, and handleSequence turns that into a
// customer failure.
void CarmaSequenceManager::AddNew(int** rows, int n, int maxMissed) {
    if (fInStoreCount >= fInStoreLimit) throw SeqExceptions::DictionaryFailure();
    fTemplate.setCount(1);
    fTemplate.setOrdinalOfEntry(fCustomer);
    fTemplate.setMaxMissed(maxMissed);
    fpMain->addSequence(rows, n, &fTemplate);
    fpCounted->addSequence(rows, n, &fTemplate);
    ++fOperations;
    ++fInStoreCount;
}

// Running means that need no stored history: the old mean is weighted with the divisor-1 customers
// before. A mean of 4 after two customers and a new value of 10 give (10 + 4 * 2) / 3 = 6. The
// divisor must therefore be the 1-based number of the current customer.
void CarmaSequenceManager::CountCustomer(int operations, int divisor) {
    if (divisor <= 0) return;
    fMeanQueue = (fExtQueue.fLength + fMeanQueue * (divisor - 1)) / divisor;
    fMeanOperations = (operations + fMeanOperations * (divisor - 1)) / divisor;
}

// Phase I: one item x of a set at time t, then its same-time combinations.
void CarmaSequenceManager::SameTimeItem(int item, double t, double threshold, bool trace) {
    int** rows = fWork.rows();
    rows[0][0] = 1;
    rows[0][1] = item;
    fWork.fvStarts[0] = fWork.fvEnds[0] = t;
    fWork.fSets = 1;
    if (trace) TraceOut() << "Item " << item << "\n";
    bool combine = true;
    // The item was already counted in an earlier set of this customer, so its count is left alone.
    // It is queued again only if it was stored before this customer and its count is above the
    // threshold.
    if (fpCounted->hasSequence(rows, 1)) {
        if (trace) TraceOut() << "Been Counted this Customer " << item << "\n";
        SequenceCounter* counter = fpMain->getDescriptor(rows, 1);
        if (counter != nullptr) {
            const double count = counter->getCount();
            if (count > threshold && !Tolerant(count, threshold) && counter->getOrdinalOfEntry() < fCustomer) {
                addToSameTimeExtSeq(rows, fWork.fvStarts.data(), 1);
            } else {
                combine = false;
            }
        }
    } else {
        if (trace) TraceOut() << "Item Not Counted\n";
        SequenceCounter* counter = fpMain->incrementCount(rows, 1);
        if (counter == nullptr) {
            // A single item is stored at once, without a subsequence check and with nothing
            // missed. It is not combined now, since extendable refuses a candidate with an item
            // that entered at the current customer.
            AddNew(rows, 1, 0);
            if (trace) TraceOut() << "Item Added to Dictionary " << item << "\n";
            combine = false;
        } else {
            if (trace) TraceOut() << "Item In Dictionary\n";
            ++fOperations;
            const double count = counter->getCount();
            if (count >= threshold || Tolerant(count, threshold)) {
                addToSameTimeExtSeq(rows, fWork.fvStarts.data(), 1);
                if (trace) TraceOut() << "Item Added to STE.\n";
            }
            fpCounted->addSequence(rows, 1, counter);
        }
    }
    if (!combine) return;
    // The length is taken before the loop, so combinations queued below are not joined with the
    // same item once more.
    const int m = fSameQueue.fLength;
    for (int k = 0; k + 1 < m; ++k) {
        const int r = combineSameTimeSequence(*fSameQueue.fvEntries[k], item, fSameResult);
        if (r <= 0 || r > fMaxSize) continue;
        int** combined = fSameResult.rows();
        if (trace) TraceRows("After Combine Same time ", combined, 1);
        if (fpCounted->hasSequence(combined, 1)) {
            addToSameTimeExtSeq(combined, fSameResult.fvStarts.data(), 1);
            continue;
        }
        SequenceCounter* counter = fpMain->incrementCount(combined, 1);
        if (counter != nullptr) {
            ++fOperations;
            addToSameTimeExtSeq(combined, fSameResult.fvStarts.data(), 1);
            fpCounted->addSequence(combined, 1, counter);
            continue;
        }
        // A new combination is stored but not queued, so it is not extended with the later items
        // of this set.
        int maxMissed = 0;
        if (extendable(maxMissed, combined, 1, fMaxSize, trace)) {
            AddNew(combined, 1, maxMissed);
            if (trace) TraceOut() << "Added To Dictionary \n";
        }
    }
}

AkStatus CarmaSequenceManager::handleSequence(const Sequence* s, double previousAverage, double sigma,
                                              double threshold, int customer, bool trace) {
    using namespace SeqBuilderStatus;
    if (fCancelled.load()) return Error(kCancelled);
    fInRecount = false;
    try {
        // Taken afresh for each customer because the dictionary may have changed between calls;
        // within the customer AddNew keeps it up to date.
        fInStoreCount = fpMain->NumberOfSequences();
        fSigma = sigma;
        fPreviousAverage = previousAverage;
        fCustomer = customer;
        fExtQueue.fLength = 0;
        if (trace) {
            TraceOut() << "--- Customer sequence #" << customer << "\n";
            TraceOut() << "Sigma% " << sigma << "\n";
        }
        // Counts the empty sequence, which every customer contains. With n = 0 the content of the
        // rows does not matter.
        fpMain->incrementCount(fWork.rows(), 0);
        ++fOperations;
        // The empty sequence heads the queue, so that joining a set to it yields the one-set
        // sequences from which longer ones grow.
        addToExtSeq(fWork.rows(), fWork.fvStarts.data(), fWork.fvEnds.data(), 0, true);
        const int length = s->Length();
        for (int i = 0; i < length; ++i) {
            const TimedItemSet& set = (*s)[i];
            const double t = set.GetTime();
            fSameQueue.fLength = 0;
            for (const int* it = set.Begin(); it != set.End(); ++it) {
                if (fCancelled.load()) return Error(kCancelled);
                SameTimeItem(*it, t, threshold, trace);
            }
            if (fSameQueue.fLength > 0) {
                // The queue length is fixed before the set is joined, so entries added for this
                // set are not extended with the same set again.
                const int q = fExtQueue.fLength;
                for (int k = 0; k < fSameQueue.fLength; ++k) {
                    const PackedSequence& entry = *fSameQueue.fvEntries[k];
                    ExtendDifferentSets(Pass::kPhaseI, trace, 0, q, entry.getItems(), entry.size(), t, 0);
                }
            }
        }
        // Both dictionaries describe this customer alone. Left filled, they would make the next
        // customer's sequences look already counted or queued.
        fpCounted->reset();
        fpQueueIndex->reset();
        CountCustomer(fOperations, customer);
        fOperations = 0;
    } catch (...) {
        return Error(kCustomerFailed);
    }
    return AkStatus();
}

// Joins one set of items to the queue entries from first up to, but not including, last. The items
// belong to the same-time queue, which does not change here, as new entries go to the extension
// queue.
void CarmaSequenceManager::ExtendDifferentSets(Pass pass, bool trace, int first, int last, const int* items,
                                               int size, double t, int largest) {
    // The counting pass walks the queue backwards, the others forwards.
    const bool backwards = pass == Pass::kCounting;
    for (int step = 0; step < last - first; ++step) {
        const int k = backwards ? last - 1 - step : first + step;
        const int r = combineSequence(k, items, size, t);
        if (trace) TraceRows("After Combine ", fWork.rows(), fWork.fSets);
        // A combination whose set outgrew the maximum items is no candidate.
        if (r > fMaxSize || !SetsWithinMaxItems()) continue;
        // In phase II nothing is added, so a sequence above the largest stored size cannot find a
        // counter.
        if (pass != Pass::kPhaseI && r > largest) continue;
        const int n = fWork.fSets;
        if (fSlidingWindow > 0.0 && n >= 2) {
            // Each mergeSequence call overwrites the working rows, so the unmerged combination is
            // kept packed and every pattern starts from it.
            fMergeSource.reuseAs(fWork.rows(), fWork.fvStarts.data(), fWork.fvEnds.data(), n);
            // Merge patterns are tried up to 31 boundaries: mergeOk takes an int mask.
            if (n - 1 > 31) continue;
            // The shift is done in long long because 31 boundaries would overflow an int. Three
            // sets have two boundaries and four patterns; pattern 0, the sequence with no sets
            // joined, is tested along with the others.
            const long long patterns = 1LL << (n - 1);
            for (long long p = 0; p < patterns; ++p) {
                if (!fMergeSource.mergeOk(static_cast<int>(p), fSlidingWindow)) continue;
                if (!mergeSequence(p, fMergeSource)) continue;
                if (!SetsWithinMaxItems()) continue;
                Consider(pass, p, trace, largest);
            }
        } else if (r > 0 && GapsAndWindowOk()) {
            Consider(pass, 0, trace, largest);
        }
    }
}

void CarmaSequenceManager::Consider(Pass pass, long long pattern, bool trace, int largest) {
    // A merge may join sets sharing items: the size is the working sequence's own.
    const int r = fWork.Size();
    switch (pass) {
    case Pass::kPhaseI:
        considerSequencePhaseI(r, trace);
        break;
    case Pass::kCounting:
        considerSequencePhaseII(pattern, r, largest);
        break;
    case Pass::kRecount:
        considerSequencePhaseIINewData(pattern, r, largest);
        break;
    }
}

void CarmaSequenceManager::considerSequencePhaseI(int r, bool trace) {
    int** rows = fWork.rows();
    const int n = fWork.fSets;
    const bool duplicates = fSettings.GetAllowDuplicates();
    // One-set sequences arrive here too, already counted by SameTimeItem, and this is how they
    // enter the extension queue. A sequence stored by this same customer is not queued, since
    // anything grown from it would fail the check that all subsequences are older.
    if (fpCounted->hasSequence(rows, n)) {
        if (trace) TraceOut() << "been counted \n";
        SequenceCounter* counter = fpMain->getDescriptor(rows, n);
        if (counter != nullptr && counter->getOrdinalOfEntry() < fCustomer && r < fMaxSize)
            addToExtSeq(rows, fWork.fvStarts.data(), fWork.fvEnds.data(), n, duplicates);
        return;
    }
    SequenceCounter* counter = fpMain->incrementCount(rows, n);
    if (counter != nullptr) {
        if (trace) TraceOut() << "In Dictionary  \n";
        ++fOperations;
        // At the maximum size a sequence is counted but not queued, because it has no room for a
        // further item.
        if (r < fMaxSize) addToExtSeq(rows, fWork.fvStarts.data(), fWork.fvEnds.data(), n, duplicates);
        fpCounted->addSequence(rows, n, counter);
        return;
    }
    if (trace) TraceOut() << "NOT In Dictionary  \n";
    int maxMissed = 0;
    if (r >= 1 && extendable(maxMissed, rows, n, fMaxSize, trace)) {
        // Added but not queued: the new candidate can be extended from the next customer on.
        AddNew(rows, n, maxMissed);
        if (trace) TraceOut() << "Added To Dictionary \n";
    }
}

// Tests the subsequence in the check rows: stored, entered before this customer and frequent
// enough counting its missed bound; narrows d.
bool CarmaSequenceManager::SubsequenceOk(int& d, bool trace) {
    SequenceCounter* counter = fpMain->getDescriptor(fCheck.rows(), fCheck.fSets);
    if (counter == nullptr) {
        if (trace) TraceOut() << "reject, not in the dictionary \n";
        return false;
    }
    if (counter->getOrdinalOfEntry() >= fCustomer) {
        if (trace) TraceOut() << "reject, not in before " << counter->getOrdinalOfEntry() << "\n";
        return false;
    }
    // The most occurrences the counter stands for, held at the int range.
    const int bound = static_cast<int>(std::min<long long>(
        static_cast<long long>(counter->getCount()) + counter->getMaxMissed(), std::numeric_limits<int>::max()));
    // The test uses the largest possible count, so a subsequence that entered late is not refused
    // for occurrences it may have missed. Count 6 and missed bound 2 at customer 100 give 0.08,
    // enough for a support of 0.05.
    if (static_cast<double>(bound) / fCustomer < fSigma) {
        if (trace) TraceOut() << "reject, not enough support " << bound << "\n";
        return false;
    }
    // A candidate cannot have occurred in more customers than its subsequence. One is taken off
    // because the current customer is already in the candidate's own count of 1; in the example
    // above, d is at most 7.
    d = std::min(d, bound - 1);
    return true;
}

// Decides whether a candidate may be stored and finds the most occurrences it can have missed. The
// check rows are overwritten with subsequences, so the candidate must lie in other rows; callers
// pass the working or the same-time rows.
bool CarmaSequenceManager::extendable(int& maxMissed, int** rows, int n, int maxSize, bool trace) {
    if (trace) TraceOut() << "Check Extendable \n";
    int r = 0;
    for (int i = 0; i < n; ++i) r += rows[i][0];
    if (r > maxSize) return false;
    const int c = fCustomer;
    // Starting bound from the average support so far, never above the number of earlier customers.
    // For 3 items at customer 101 with an average of 0.05 it is 3 + 5 - 1 = 7. The subsequences
    // can only lower it.
    int d = std::min(r + static_cast<int>(std::trunc((c - 1) * fPreviousAverage + 0.5)) - 1, c - 1);
    if (trace) TraceOut() << "InitialMaxMissed " << d << "\n";
    // The subsequences of a pair are its two items, so they are looked up singly and judged by
    // their counts alone, without a missed bound.
    if (r == 2) {
        if (trace) TraceOut() << "size less than or equal 2\n";
        int** one = fCheck.rows();
        fCheck.fSets = 1;
        one[0][0] = 1;
        for (int i = 0; i < n; ++i) {
            for (int j = 1; j <= rows[i][0]; ++j) {
                one[0][1] = rows[i][j];
                SequenceCounter* counter = fpMain->getDescriptor(one, 1);
                if (counter == nullptr) continue;
                if (counter->getOrdinalOfEntry() >= c) {
                    if (trace) TraceOut() << "reject singleton, not in before " << one[0][1] << "\n";
                    return false;
                }
                if (static_cast<double>(counter->getCount()) / c < fSigma) {
                    if (trace) TraceOut() << "reject, singleton not enough support " << one[0][1] << "\n";
                    return false;
                }
                d = std::min(d, counter->getCount() - 1);
            }
        }
    } else if (r >= 3) {
        // Each subsequence has one item less. For <(1 2)(3)> these are <(2)(3)>, <(1)(3)> and <(1
        // 2)>; the last comes from dropping a one-item set whole, as an empty set must not remain.
        int** sub = fCheck.rows();
        for (int i = 0; i < n; ++i) {
            const int m = rows[i][0];
            if (m >= 2) {
                for (int leave = 1; leave <= m; ++leave) {
                    // The candidate without item `leave` of set i.
                    for (int k = 0; k < n; ++k) {
                        if (k != i) {
                            std::copy(rows[k], rows[k] + rows[k][0] + 1, sub[k]);
                            continue;
                        }
                        int w = 0;
                        for (int j = 1; j <= m; ++j)
                            if (j != leave) sub[k][++w] = rows[k][j];
                        sub[k][0] = w;
                    }
                    fCheck.fSets = n;
                    if (trace) TraceOut() << "one less for set " << i << "\n";
                    if (!SubsequenceOk(d, trace)) return false;
                }
            } else {
                // Dropping an inner one-item set brings two distant sets next to each other. With
                // a maximum gap the result may be too wide to be counted, so its absence says
                // nothing against the candidate.
                if (fSettings.GetContiguous() && i > 0 && i < n - 1) continue;
                int w = 0;
                for (int k = 0; k < n; ++k)
                    if (k != i) std::copy(rows[k], rows[k] + rows[k][0] + 1, sub[w++]);
                fCheck.fSets = w;
                if (trace) TraceOut() << "dropping " << i << "\n";
                if (!SubsequenceOk(d, trace)) return false;
            }
        }
    }
    // The bound stored for a checked candidate is at least 1, even when the subsequences would
    // allow 0.
    maxMissed = std::max(d, 1);
    if (trace) TraceOut() << "extendable result " << maxMissed << "\n";
    return true;
}

// Phase II: one item x of a set; only stored sequences take part.
void CarmaSequenceManager::SameTimeItemPhaseII(int item, double t, int largest) {
    int** rows = fWork.rows();
    rows[0][0] = 1;
    rows[0][1] = item;
    fWork.fvStarts[0] = fWork.fvEnds[0] = t;
    fWork.fSets = 1;
    // An item without a stored sequence of its own is left out, along with all combinations that
    // would contain it.
    if (!fpMain->hasSequence(rows, 1)) return;
    addToSameTimeExtSeq(rows, fWork.fvStarts.data(), 1);
    const int m = fSameQueue.fLength;
    // The last entry is the item itself, queued just above, so the loop stops before it. If
    // everything is stored, the set (1 2 3) queues 1, then 2 and (1 2), then 3, (1 3), (2 3) and
    // (1 2 3).
    for (int k = 0; k + 1 < m; ++k) {
        const int r = combineSameTimeSequence(*fSameQueue.fvEntries[k], item, fSameResult);
        if (r <= 0 || r > fMaxSize || r > largest) continue;
        if (fpMain->hasSequence(fSameResult.rows(), 1))
            addToSameTimeExtSeq(fSameResult.rows(), fSameResult.fvStarts.data(), 1);
    }
}

AkStatus CarmaSequenceManager::RunPhaseII(const Sequence* s, bool trace, int largest, Pass pass) {
    using namespace SeqBuilderStatus;
    if (fCancelled.load()) return Error(kCancelled);
    // Without a new pass number, sequences marked in an earlier recount would go on from their old
    // counts.
    if (pass == Pass::kRecount && !fInRecount) beginRecountPass();
    if (pass != Pass::kRecount) fInRecount = false;
    try {
        ++fPhaseIICustomers;
        fExtQueue.fLength = 0;
        fSameQueue.fLength = 0;
        fSameResult.fSets = 0;
        addToExtSeq(fWork.rows(), fWork.fvStarts.data(), fWork.fvEnds.data(), 0, true);
        // Segment j of the queue: the entries queued while set j - 1 was handled (0: the empty
        // sequence).
        fvSegments.clear();
        fvSegments.push_back(0);
        fvSegments.push_back(fExtQueue.fLength);
        const int length = s->Length();
        for (int i = 0; i < length; ++i) {
            if (fCancelled.load()) return Error(kCancelled);
            const TimedItemSet& set = (*s)[i];
            const double t = set.GetTime();
            fSameQueue.fLength = 0;
            for (const int* it = set.Begin(); it != set.End(); ++it) {
                if (fCancelled.load()) return Error(kCancelled);
                SameTimeItemPhaseII(*it, t, largest);
            }
            if (fSameQueue.fLength > 0) {
                const int q = fExtQueue.fLength;
                for (int k = 0; k < fSameQueue.fLength; ++k) {
                    const PackedSequence& entry = *fSameQueue.fvEntries[k];
                    if (pass == Pass::kCounting) {
                        ExtendDifferentSets(pass, trace, 0, q, entry.getItems(), entry.size(), t, largest);
                        continue;
                    }
                    // The recount goes from the newest segment back to the empty sequence, so the
                    // most recently queued prefixes are joined first. For the third set (i = 2) it
                    // takes segments 2, 1 and 0.
                    for (int j = i; j >= 0; --j)
                        ExtendDifferentSets(pass, trace, fvSegments[j], fvSegments[j + 1], entry.getItems(),
                                            entry.size(), t, largest);
                }
            }
            // Closes the segment of this set, even if nothing was queued for it; an empty segment
            // keeps the numbers in step with the sets.
            fvSegments.push_back(fExtQueue.fLength);
        }
        fpCounted->reset();
        fpQueueIndex->reset();
        CountCustomer(fOperations, fPhaseIICustomers);
        fOperations = 0;
    } catch (...) {
        return Error(kCustomerFailed);
    }
    return AkStatus();
}

AkStatus CarmaSequenceManager::handlePhaseIISequence(const Sequence* s, bool trace, int largest) {
    return RunPhaseII(s, trace, largest, Pass::kCounting);
}

AkStatus CarmaSequenceManager::handlePhaseIINewData(const Sequence* s, bool trace, int largest) {
    return RunPhaseII(s, trace, largest, Pass::kRecount);
}

void CarmaSequenceManager::considerSequencePhaseII(long long, int r, int largest) {
    int** rows = fWork.rows();
    const int n = fWork.fSets;
    SequenceCounter* counter = fpMain->getDescriptor(rows, n);
    if (counter == nullptr) return;
    if (!fpCounted->hasSequence(rows, n)) {
        // A sequence that entered at customer 10 has missed only customers 1 to 9. Finding it
        // there raises the count and lowers the missed bound by one; customer 10 and later ones
        // were counted in phase I.
        if (fPhaseIICustomers < counter->getOrdinalOfEntry()) {
            // This customer came before the sequence entered: its occurrence was missed.
            counter->setCount(counter->getCount() + 1);
            if (counter->getMaxMissed() > 0) counter->setMaxMissed(counter->getMaxMissed() - 1);
            ++fOperations;
        } else {
            // By now all customers before the entry have been read again, so no missed occurrence
            // remains and the count is exact.
            counter->setMaxMissed(0);
        }
        fpCounted->addSequence(rows, n, counter);
    }
    // Sequences of the largest stored size are not queued, as no longer one is stored.
    if (r < largest) addToExtSeq(rows, fWork.fvStarts.data(), fWork.fvEnds.data(), n, fSettings.GetAllowDuplicates());
}

// The first gap creates the bucket and sets its starting values; later gaps update it.
void CarmaSequenceManager::doGapStats(SequenceCounter* counter, double gap) {
    StatsBucket* bucket = counter->getStatsBucket();
    if (bucket != nullptr) {
        bucket->UpdateGap(gap);
        return;
    }
    bucket = new StatsBucket();
    bucket->InitialGap(gap);
    counter->setStatsBucket(bucket);
}

void CarmaSequenceManager::considerSequencePhaseIINewData(long long pattern, int r, int largest) {
    int** rows = fWork.rows();
    const int n = fWork.fSets;
    const double* s = fWork.fvStarts.data();
    double gap = 0.0;
    // Gaps are taken between set starts. Sets at 1, 4 and 9 give a last gap of 5 and a total gap
    // of 8; a single set gives 0.
    if (n >= 2) gap = fSettings.GetLastGapStats() ? s[n - 1] - s[n - 2] : s[n - 1] - s[0];
    SequenceCounter* counter = fpMain->getDescriptor(rows, n);
    if (counter == nullptr) return;
    const bool timeStats = fSettings.GetTimeStatistics();
    // Without time statistics a sequence made by joining sets is counted but not queued, so only
    // unmerged ones are extended.
    const bool queue = r <= largest && (pattern == 0 || timeStats);
    if (fpCounted->hasSequence(rows, n)) {
        if (queue) addToExtSeq(rows, fWork.fvStarts.data(), fWork.fvEnds.data(), n, true);
        if (n >= 2) {
            // Finds the first queue entry of a sequence met again in this customer. If the new
            // occurrence starts later, the entry's first set takes that later start, which
            // shortens the window used by further extensions, and the new gap is recorded when
            // time statistics are on.
            SequenceCounter* position = fpQueueIndex->getDescriptor(rows, n);
            if (position != nullptr && position->getCount() < fExtQueue.fLength) {
                PackedSequence* entry = fExtQueue.fvEntries[position->getCount()];
                const std::pair<double, double> span = entry->getTimeForSet(0);
                if (span.first < s[0]) {
                    entry->setTimeForSet(std::make_pair(s[0], span.second), 0);
                    if (timeStats) doGapStats(counter, gap);
                }
            }
        }
        return;
    }
    // A per-pass mark tells a sequence met earlier in this pass, with or without time statistics.
    if (counter->getPassMark() == fRecountPass) {
        counter->setCount(counter->getCount() + 1);
    } else {
        // The first meeting in a pass replaces the old count with 1, so a pass can begin without
        // clearing the whole dictionary. Later customers of the same pass find the mark and add to
        // the count.
        counter->setPassMark(fRecountPass);
        counter->setCount(1);
        // The pass starts the sequence's gap statistics afresh.
        if (timeStats) counter->setStatsBucket(nullptr);
    }
    ++fOperations;
    // Marks the sequence as counted for this customer, so further occurrences take the branch
    // above and leave the count alone.
    fpCounted->addSequence(rows, n, counter);
    if (queue) addToExtSeq(rows, fWork.fvStarts.data(), fWork.fvEnds.data(), n, true);
    if (timeStats) doGapStats(counter, gap);
}

} // namespace SEQUENCE_NAMESPACE_800
