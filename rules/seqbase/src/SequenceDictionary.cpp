/*
 * Stores sequences and their counters in one hash table per level, where the level is the number
 * of items in the sequence. Level 0 holds the empty sequence, whose count serves as the total when
 * a minimum count is turned into a support. Most lookups encode the wanted sequence into one
 * shared key, then search the table of that key's size. That key is overwritten by the next such
 * lookup, so even queries change the object and must not run concurrently. Pruning walks the
 * tables and drops entries by count or by ordinal of entry.
 */
#include "seqbase/SequenceDictionary.h"

#include "SeqQueryScratch.h"
#include "seqbase/SeqExceptions.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <ostream>

namespace SEQUENCE_NAMESPACE_800 {

namespace {
// Units of 2^-52 within which a count bound counts as a whole number.
constexpr double kWholeCountTolerance = 100.0;
// Default initial bucket counts of levels 0 to 7.
constexpr int kDefaultSizes[kSizedLevels] = {2, 11519, 23039, 23039, 23039, 23039, 11519, 11519};
constexpr int kDefaultTableSize = 89;
constexpr int kDefaultLevelCount = 10;
} // namespace

SeqDictionarySettings::SeqDictionarySettings() : defaultTableSize(kDefaultTableSize), levelCount(kDefaultLevelCount) {
    for (int k = 0; k < kSizedLevels; ++k) initialTableSizes[k] = kDefaultSizes[k];
}

// Checks the level count first, then that each level has at least one bucket and that all buckets
// together, at one pointer each, fit the byte limit. The sum is a long long so large sizes do not
// overflow it. The eight default sizes add up to 126715 buckets, about 1 MB with 8-byte pointers.
bool SeqDictionarySettings::IsUsable() const {
    if (levelCount < kMinLevelCount || levelCount > kMaxLevelCount) return false;
    long long buckets = 0;
    for (int k = 0; k < levelCount; ++k) {
        if (TableSizeOfLevel(k) < 1) return false;
        buckets += TableSizeOfLevel(k);
    }
    return buckets * static_cast<long long>(sizeof(void*)) <= kMaxTableBytes;
}

SequenceDictionary::SequenceDictionary()
    : fLevelCount(0), fMinSupport(0.0), fSlidingWindow(0.0), fMinGap(0.0), fMaxGap(0.0), fpLevels(nullptr),
      fpTableSizes(nullptr), fCancelled(false), fLatticeBuilt(false), fpLookupKey(nullptr),
      fpScratch(nullptr) {}

SequenceDictionary::SequenceDictionary(int levelCount) : SequenceDictionary() {
    SeqDictionarySettings settings;
    settings.levelCount = levelCount;
    createDictionary(settings);
}

SequenceDictionary::SequenceDictionary(SeqDictionarySettings settings) : SequenceDictionary() {
    createDictionary(settings);
}

SequenceDictionary::SequenceDictionary(HashtableSQPair** tables, int levelCount) : SequenceDictionary() {
    // Refused before the tables are taken: the caller keeps them.
    if (tables == nullptr || levelCount < kMinLevelCount || levelCount > kMaxLevelCount)
        throw SeqExceptions::DictionaryFailure();
    fSettings.levelCount = levelCount;
    fLevelCount = levelCount;
    // From here on the dictionary owns the tables and the array, even if an allocation below
    // fails: ReleaseStorage then deletes them and the caller must not.
    fpLevels = tables;
    fLatticeBuilt = true;
    try {
        fpLookupKey = new NTSequence;
        fpTableSizes = new int[static_cast<std::size_t>(levelCount) + 1];
    } catch (const std::bad_alloc&) {
        ReleaseStorage();
        throw SeqExceptions::DictionaryFailure();
    }
    for (int k = 0; k <= levelCount; ++k) fpTableSizes[k] = fSettings.TableSizeOfLevel(k);
}

SequenceDictionary::~SequenceDictionary() { ReleaseStorage(); }

// Can run twice, because each pointer is nulled after its delete. This matters when a constructor
// body throws: the delegated constructor has already finished, so the destructor runs as well.
// fLevelCount must still match the array being freed.
void SequenceDictionary::ReleaseStorage() {
    if (fpLevels != nullptr) {
        for (int k = 0; k < fLevelCount; ++k) delete fpLevels[k];
        delete[] fpLevels;
        fpLevels = nullptr;
    }
    delete[] fpTableSizes;
    fpTableSizes = nullptr;
    delete fpLookupKey;
    fpLookupKey = nullptr;
    delete fpScratch;
    fpScratch = nullptr;
}

void SequenceDictionary::createDictionary(SeqDictionarySettings settings) {
    // Unusable settings are refused before anything is released, so the present content survives
    // the exception.
    if (!settings.IsUsable()) throw SeqExceptions::DictionaryFailure();
    ReleaseStorage();
    fCancelled = false;
    fSettings = settings;
    // Changed after ReleaseStorage, which needs the old count to free the old tables.
    fLevelCount = settings.levelCount;
    try {
        fpLookupKey = new NTSequence;
        fpTableSizes = new int[static_cast<std::size_t>(fLevelCount) + 1];
        for (int k = 0; k <= fLevelCount; ++k) fpTableSizes[k] = settings.TableSizeOfLevel(k);
        // The trailing parentheses set the pointers to null, so if a later table cannot be
        // allocated, ReleaseStorage deletes null for the levels not yet built.
        fpLevels = new HashtableSQPair*[static_cast<std::size_t>(fLevelCount)]();
        for (int k = 0; k < fLevelCount; ++k) fpLevels[k] = new HashtableSQPair(fpTableSizes[k]);
        defineLevel0();
    } catch (const std::bad_alloc&) {
        ReleaseStorage();
        // With no levels, lookups find nothing and getLevel returns null, so the freed tables are
        // not touched.
        fLevelCount = 0;
        throw SeqExceptions::DictionaryFailure();
    }
}

// Puts the empty sequence with a zero count into level 0. The smart pointers let go only after
// putOverwrite has returned; if it throws, they free both objects.
void SequenceDictionary::defineLevel0() {
    try {
        std::unique_ptr<NTSequence> key(new NTSequence);
        std::unique_ptr<SequenceCounter> counter(new CarmaSequenceDescriptor(0, 0, 0));
        fpLevels[0]->putOverwrite(key.get(), counter.get());
        key.release();
        counter.release();
    } catch (const std::bad_alloc&) {
        throw SeqExceptions::DictionaryFailure();
    }
}

// Empties the tables but keeps them allocated, then restores the empty sequence that clearing
// level 0 removed.
void SequenceDictionary::reset() {
    for (int k = 0; k < fLevelCount; ++k) fpLevels[k]->clear();
    defineLevel0();
}

HashtableSQPair* SequenceDictionary::getLevel(int k) const {
    return (k >= 0 && k < fLevelCount) ? fpLevels[k] : nullptr;
}

// Loads the shared key and returns false for a sequence too long to be stored. A true result also
// guarantees that the key's size is a valid index into fpLevels, which the callers use without a
// further check.
bool SequenceDictionary::EncodeLookup(int** sets, int n) {
    // The size is checked before encoding: the hash reads one factor per item.
    const long items = CountSetArrayItems(sets, n);
    if (items >= fLevelCount || items > kMaxItems) return false;
    try {
        fpLookupKey->reuseAs(sets, n);
    } catch (const std::bad_alloc&) {
        throw SeqExceptions::DictionaryFailure();
    }
    return true;
}

bool SequenceDictionary::EncodeLookup(const Sequence* sequence) {
    const long items = sequence->Size();
    if (items >= fLevelCount || items > kMaxItems) return false;
    try {
        fpLookupKey->reuseAs(sequence);
    } catch (const std::bad_alloc&) {
        throw SeqExceptions::DictionaryFailure();
    }
    return true;
}

bool SequenceDictionary::hasSequence(int** sets, int n) {
    // The order matters: the left side fills the key that the right side reads.
    return EncodeLookup(sets, n) && fpLevels[fpLookupKey->size()]->containsKey(fpLookupKey);
}

// Returns the key stored in the table rather than the shared lookup key, so a later lookup does
// not change it.
NTSequence* SequenceDictionary::getSequence(int** sets, int n) {
    if (!EncodeLookup(sets, n)) return nullptr;
    ISQCPair* pair = fpLevels[fpLookupKey->size()]->get(fpLookupKey);
    return pair == nullptr ? nullptr : pair->sequence;
}

SequenceCounter* SequenceDictionary::getDescriptor(int** sets, int n) {
    return EncodeLookup(sets, n) ? getDescriptor(fpLookupKey) : nullptr;
}

SequenceCounter* SequenceDictionary::getDescriptor(const Sequence* sequence) {
    return EncodeLookup(sequence) ? getDescriptor(fpLookupKey) : nullptr;
}

// Null can mean a null key, a sequence too long for the levels, one not found, or one stored
// without a counter.
SequenceCounter* SequenceDictionary::getDescriptor(const NTSequence* key) const {
    if (key == nullptr || key->size() >= fLevelCount) return nullptr;
    const ISQCPair* pair = fpLevels[key->size()]->get(key);
    return pair == nullptr ? nullptr : pair->counter;
}

// Stores a new key and a new descriptor carrying the ordinal, missed bound and count; gap
// statistics and adjacent items are not carried over, and the caller keeps its counter. Exceeding
// kMaxItems throws, whereas a sequence that merely exceeds the levels is ignored: with 4 levels,
// up to 3 items are stored.
void SequenceDictionary::addSequence(int** sets, int n, SequenceCounter* counter) {
    const long items = CountSetArrayItems(sets, n);
    if (items > kMaxItems) throw SeqExceptions::DictionaryFailure();
    if (items >= fLevelCount) return;
    try {
        std::unique_ptr<NTSequence> key(new NTSequence(sets, n));
        std::unique_ptr<SequenceCounter> stored;
        if (counter != nullptr)
            stored.reset(new CarmaSequenceDescriptor(counter->getOrdinalOfEntry(), counter->getMaxMissed(),
                                                     counter->getCount()));
        fpLevels[key->size()]->putOverwrite(key.get(), stored.get());
        key.release();
        stored.release();
    } catch (const std::bad_alloc&) {
        throw SeqExceptions::DictionaryFailure();
    }
}

// Does not add a missing sequence; the null result tells the caller that nothing was counted.
SequenceCounter* SequenceDictionary::incrementCount(int** sets, int n) {
    SequenceCounter* counter = getDescriptor(sets, n);
    if (counter != nullptr) counter->setCount(counter->getCount() + 1);
    return counter;
}

void SequenceDictionary::remove(const Sequence* sequence) {
    if (EncodeLookup(sequence)) fpLevels[fpLookupKey->size()]->remove(fpLookupKey);
}

void SequenceDictionary::remove(int** sets, int n) {
    if (EncodeLookup(sets, n)) fpLevels[fpLookupKey->size()]->remove(fpLookupKey);
}

void SequenceDictionary::remove(NTSequence* key) {
    if (key == nullptr || key->size() >= fLevelCount) return;
    fpLevels[key->size()]->remove(key);
}

int SequenceDictionary::CountSequencesOfSize(int k) const {
    return (k >= 0 && k < fLevelCount) ? fpLevels[k]->size() : 0;
}

// Includes the empty sequence in level 0, so four added sequences give 5.
int SequenceDictionary::NumberOfSequences() const {
    int total = 0;
    for (int k = 0; k < fLevelCount; ++k) total += fpLevels[k]->size();
    return total;
}

// Stops at the first empty level: with levels 1 and 2 filled, 3 empty and 4 filled, the result is
// 2.
int SequenceDictionary::LargestSequence() const {
    int k = 0;
    while (k + 1 < fLevelCount && fpLevels[k + 1]->size() > 0) ++k;
    return k;
}

// Removes sequences that entered after the given ordinal and folds the missed bound of the others
// into their count. With ordinal 100, an entry from 120 goes, while one from 80 with count 7 and
// missed 3 ends with count 10 and missed 0. Level 0 and entries without a counter are left alone.
AkCommon_820::AkStatus SequenceDictionary::dropAfter(int ordinal) {
    for (int k = 1; k < fLevelCount; ++k) {
        HashtableSQPair& table = *fpLevels[k];
        for (HashtableSQPair::iterator it = table.begin(); it != table.end();) {
            ISQCPair& pair = *it;
            // Step on before the entry may be removed, since the iterator would otherwise stand on
            // a deleted entry.
            ++it;
            SequenceCounter* counter = pair.counter;
            if (counter == nullptr) continue;
            if (counter->getOrdinalOfEntry() > ordinal) {
                table.remove(pair.sequence);
            } else {
                // The count with its missed bound, held at the int range.
                const long long bound = static_cast<long long>(counter->getCount()) + counter->getMaxMissed();
                counter->setCount(static_cast<int>(std::min<long long>(bound, std::numeric_limits<int>::max())));
                counter->setMaxMissed(0);
            }
        }
    }
    return AkCommon_820::AkStatus();
}

// Turns a fractional bound into the smallest whole count that meets it: 2.5 gives 3. A value a
// rounding error above a whole number, such as 3.0000000000000004, gives 3 rather than 4. The
// negated comparison also catches NaN, which then acts as a bound nothing reaches.
long long SequenceDictionary::CountThreshold(double minCount) {
    // Bounds beyond the range of a count: nothing reaches the threshold, or everything does.
    if (!(minCount < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<long long>::max();
    if (minCount < static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    const long long whole = static_cast<long long>(minCount);
    if (ReVero_820::AkPower::AlmostEqual(minCount, static_cast<double>(whole), kWholeCountTolerance))
        return static_cast<long long>(minCount + 0.5);
    return whole + 1;
}

// Shared pruning loop: countOf picks the figure compared with the threshold. Entries without a
// counter stay, an invalid level removes nothing, and the result is the number removed.
template <typename Test>
int SequenceDictionary::ReduceLevel(int level, double minCount, Test countOf) {
    if (level < 0 || level >= fLevelCount) return 0;
    const long long threshold = CountThreshold(minCount);
    HashtableSQPair& table = *fpLevels[level];
    int removed = 0;
    for (HashtableSQPair::iterator it = table.begin(); it != table.end();) {
        ISQCPair& pair = *it;
        ++it;
        if (pair.counter == nullptr) continue;
        if (countOf(*pair.counter) < threshold) {
            table.remove(pair.sequence);
            ++removed;
        }
    }
    return removed;
}

// Judges by the highest count possible, the count plus what may have been missed. With a bound of
// 6, count 4 and missed 2 survive here but not in reduceDictionaryWithCount. Widening before the
// addition avoids int overflow.
int SequenceDictionary::reduceDictionary(int level, double minCount) {
    return ReduceLevel(level, minCount, [](const SequenceCounter& c) {
        return static_cast<long long>(c.getCount()) + static_cast<long long>(c.getMaxMissed());
    });
}

int SequenceDictionary::reduceDictionaryWithCount(int level, double minCount) {
    return ReduceLevel(level, minCount, [](const SequenceCounter& c) { return static_cast<long long>(c.getCount()); });
}

// Prunes from level 1 up to the first level found empty, then records the bound as a share of the
// empty sequence's count: a bound of 20 with a count of 400 gives 0.05. Level 0 is spared because
// that count is read afterwards.
int SequenceDictionary::reduceAll(double minCount) {
    int removed = 0;
    for (int k = 1; k < fLevelCount && fpLevels[k]->size() > 0; ++k) removed += reduceDictionary(k, minCount);
    const NTSequence emptySequence;
    const SequenceCounter* empty = getDescriptor(&emptySequence);
    const double n = empty == nullptr ? 0.0 : static_cast<double>(empty->getCount());
    fMinSupport = minCount / n;
    return removed;
}

// Visits each level from 1 on, even past an empty one, and leaves fMinSupport unchanged.
int SequenceDictionary::reduceAllWithCount(double minCount) {
    int removed = 0;
    for (int k = 1; k < fLevelCount; ++k) removed += reduceDictionaryWithCount(k, minCount);
    return removed;
}

// Treats last as a zero-based index: 2 shows up to three entries, and a negative value still shows
// one. Entries come in the table's own iteration order.
void SequenceDictionary::displaySize(int level, int last, std::ostream& os) const {
    if (level < 0 || level >= fLevelCount) return;
    int number = 0;
    const HashtableSQPair& table = *fpLevels[level];
    for (HashtableSQPair::const_iterator it = table.begin(); it != table.end() && (number <= last || number == 0); ++it, ++number) {
        it->sequence->display(os);
        if (it->counter != nullptr) it->counter->display(os, false);
    }
}

} // namespace SEQUENCE_NAMESPACE_800
