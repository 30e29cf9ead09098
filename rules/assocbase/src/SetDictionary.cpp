// The set dictionary: level tables, lookups with reusable keys, adds under the memory cap,
// counting, pruning and the item signature.
#include "assocbase/SetDictionary.h"

#include "assocbase/LoadAhead.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <climits>
#include <ostream>

namespace ASSOC_NAMESPACE_800 {

namespace {

// Every level table holds at least this many buckets, whatever the settings give.
constexpr int kMinBuckets = 2;
// The relative tolerance, in units of 2^-52, within which a support count is a whole number.
constexpr double kThresholdUlps = 100.0;

int Buckets(int n) { return n >= kMinBuckets ? n : kMinBuckets; }

// The bucket count of a level from the settings.
int LevelBuckets(int level, const DictionarySettings& s) {
    // Below 1 the search size gives the fewest buckets on every level that derives from it.
    const int search = std::max(s.GetInitialBoundarySearchSize(), 1);
    switch (level) {
    case 0: return kMinBuckets;
    case 1:
    case 4:
    case 5: return Buckets(search);
    case 2:
    case 3: return Buckets(s.GetInitialHashtableSet23Size());
    case 6:
    case 7: return Buckets((search - 1) / 2);
    case 8: return Buckets((search - 1) / 4);
    default: return Buckets(s.GetInitialSetSize());
    }
}

std::ostream& Diagnostics() { return *AkDisplay_820::GetOutStream(); }

} // namespace

long long SetDictionary::SlotsAskedFor(int maxLevel, const DictionarySettings& settings) {
    long long n = 2LL * std::max(settings.GetInitialBoundarySize(), 1) +
                  2LL * std::max(settings.GetInitialBoundarySearchSize(), 1);
    for (int level = 0; level <= std::max(maxLevel, 0); ++level) n += LevelBuckets(level, settings);
    return n;
}

bool SetDictionary::TablesFit(int maxLevel, const DictionarySettings& settings) {
    return SlotsAskedFor(maxLevel, settings) * static_cast<long long>(sizeof(void*)) <= kMaxTableBytes;
}

SetDictionary::SetDictionary(int maxLevel, DictionarySettings* settings, bool carmaMode)
    : fvSignature(kSignatureBits, false), fMaxLevel(maxLevel > 0 ? maxLevel : 0),
      fMaxInStoreSets(settings->GetMaxInStoreSets()), fSpillToDisk(settings->GetDiskSpill()), fpSettings(settings),
      fLeaveInMainStoreCount(settings->GetLeaveInMainStoreCount()), fCarmaMode(carmaMode) {
    if (!TablesFit(fMaxLevel, *settings)) throw DictionaryFailure("the table sizes ask for more than the bound");
    for (int level = 0; level <= fMaxLevel; ++level) fvLevels.push_back(new HashtablePair(LevelBuckets(level, *settings)));
    fNumberOfFixedSets = settings->GetNumberOfFixedSets();
    if (fNumberOfFixedSets > fMaxLevel + 1) {
        fNumberOfFixedSets = fMaxLevel + 1;
        settings->SetNumberOfFixedSets(fNumberOfFixedSets);
    }
    BuildFixedKeys();
}

SetDictionary::SetDictionary(HashtablePair** levels, int setsInStore, int maxLevel, bool carmaMode)
    : fvSignature(kSignatureBits, false), fMaxLevel(maxLevel > 0 ? maxLevel : 0), fSetsInStore(setsInStore),
      fpSettings(&fOwnSettings), fCarmaMode(carmaMode), fLatticeBuilt(true), fNumberOfFixedSets(fMaxLevel + 1) {
    fMaxInStoreSets = fOwnSettings.GetMaxInStoreSets();
    for (int level = 0; level <= fMaxLevel; ++level) {
        fvLevels.push_back(levels[level] != nullptr ? levels[level] : new HashtablePair(kMinBuckets));
    }
    delete[] levels;
    BuildFixedKeys();
}

void SetDictionary::BuildFixedKeys() {
    std::vector<int> items;
    for (int k = 0; k < fNumberOfFixedSets; ++k) {
        fvFixedSets.push_back(new ItemSet(items.data(), k));
        items.push_back(k + 1);
    }
}

SetDictionary::~SetDictionary() {
    fpDiskStore.reset();
    for (ItemSet* key : fvFixedSets) delete key;
    for (HashtablePair* level : fvLevels) delete level;
}

const ItemSet* SetDictionary::KeyOf(const int* items, int n, std::unique_ptr<ItemSet>& temp) const {
    if (n < 0 || n > fMaxLevel) return nullptr;
    if (n < fNumberOfFixedSets) {
        ItemSet* key = fvFixedSets[static_cast<size_t>(n)];
        key->updateItemSet(items, n);
        return key;
    }
    temp = std::make_unique<ItemSet>(items, n);
    return temp.get();
}

const ItemSet* SetDictionary::KeyOf(const int* all, const int* idx, int n, std::unique_ptr<ItemSet>& temp) const {
    if (n < 0 || n > fMaxLevel) return nullptr;
    if (n < fNumberOfFixedSets) {
        ItemSet* key = fvFixedSets[static_cast<size_t>(n)];
        key->updateItemSet(all, 0, idx, n);
        return key;
    }
    temp = std::make_unique<ItemSet>(all, 0, idx, n);
    return temp.get();
}

// --- sizes ---------------------------------------------------------------------------------

int SetDictionary::CountSetsOfSize(int k) const {
    if (k < 0 || k > fMaxLevel) return 0;
    return fvLevels[static_cast<size_t>(k)]->size() + (DiskMayHold(k) ? fpDiskStore->countSetsOfSize(k) : 0);
}

int SetDictionary::CountSetsBiggerThan(int k) const {
    int n = 0;
    for (int level = std::max(k + 1, 0); level <= fMaxLevel; ++level) n += CountSetsOfSize(level);
    return n;
}

int SetDictionary::LongestSet() const {
    int longest = 0;
    while (longest < fMaxLevel && CountSetsOfSize(longest + 1) > 0) ++longest;
    return longest;
}

int SetDictionary::NumberOfSets() const {
    int n = 1;
    for (int k = 1; k <= fMaxLevel; ++k) n += CountSetsOfSize(k);
    return n;
}

void SetDictionary::DisplayTables() const {
    std::ostream& out = Diagnostics();
    out << "\nThe DICTIONARY:   total sets: " << fSetsInStore << '\n';
    const int longest = LongestSet();
    for (int i = 0; i <= longest; ++i) {
        out << " ---- LEVEL  " << i << " --------- " << CountSetsOfSize(i) << " sets -----------\n";
        fvLevels[static_cast<size_t>(i)]->display();
    }
    out.flush();
}

// --- lookups -------------------------------------------------------------------------------

void SetDictionary::defineLevel0(SetCounter* c) {
    fvLevels[0]->putOverwrite(new ItemSet(), c);
    fSetsInStore = 1;
}

int SetDictionary::getCountOfEmpty() const {
    const ISCPair* pair = fvLevels[0]->get(&fEmptySet);
    return pair != nullptr && pair->counter != nullptr ? pair->counter->getCount() : 0;
}

bool SetDictionary::containsKey(const ItemSet* s, int level) const {
    if (s == nullptr || level < 0 || level > fMaxLevel) return false;
    if (fvLevels[static_cast<size_t>(level)]->containsKey(s)) return true;
    return DiskMayHold(s->getSize()) && fpDiskStore->hasSet(s);
}

SetCounter* SetDictionary::Lookup(const ItemSet& key) const {
    if (key.getSize() > fMaxLevel) return nullptr;
    const ISCPair* pair = fvLevels[static_cast<size_t>(key.getSize())]->get(&key);
    return pair != nullptr ? pair->counter : nullptr;
}

bool SetDictionary::hasSet(const OrderedArray& a) const {
    std::unique_ptr<ItemSet> temp;
    const ItemSet* key = KeyOf(a.getData(), a.getSize(), temp);
    return key != nullptr && containsKey(key, key->getSize());
}

bool SetDictionary::hasSet(const OrderedArray& all, const OrderedArray& idx) const {
    std::unique_ptr<ItemSet> temp;
    const ItemSet* key = KeyOf(all.getData(), idx.getData(), idx.getSize(), temp);
    return key != nullptr && containsKey(key, key->getSize());
}

bool SetDictionary::hasSet(const ItemSet* s) const { return s != nullptr && containsKey(s, s->getSize()); }

bool SetDictionary::hasSet(const int* items, int n) const {
    if (n < 0 || n > fMaxLevel) return false;
    if (fvLevels[static_cast<size_t>(n)]->Find(items, n) != nullptr) return true;
    if (!DiskMayHold(n)) return false;
    std::unique_ptr<ItemSet> temp;
    const ItemSet* key = KeyOf(items, n, temp);
    return key != nullptr && fpDiskStore->hasSet(key);
}

bool SetDictionary::hasSetCheckTid(const OrderedArray& all, const OrderedArray& idx, int tid) {
    std::unique_ptr<ItemSet> temp;
    const ItemSet* key = KeyOf(all.getData(), idx.getData(), idx.getSize(), temp);
    SetCounter* counter = key != nullptr ? Lookup(*key) : nullptr;
    if (counter == nullptr) return key != nullptr && DiskMayHold(key->getSize()) && fpDiskStore->hasSet(key);
    if (fSpillToDisk) return true;
    if (counter->getOrdinalOfEntry() > tid) counter->incrementCount();
    return true;
}

SetCounter* SetDictionary::getDescriptor(const ItemSet* s) const {
    if (s == nullptr) return nullptr;
    if (SetCounter* held = Lookup(*s)) return held;
    if (!DiskMayHold(s->getSize())) return nullptr;
    // The disk store answers a new counter; the dictionary keeps it (or refreshes the one it
    // already gave out for this set), as it keeps the counters in memory.
    std::unique_ptr<SetCounter> stored(fpDiskStore->getDescriptor(s));
    if (stored == nullptr) return nullptr;
    std::unique_ptr<SetCounter>& kept = fDiskDescriptors[*s];
    if (kept == nullptr) {
        kept = std::move(stored);
    } else {
        *kept = *stored;
    }
    return kept.get();
}

SetCounter* SetDictionary::getDescriptor(const OrderedArray& a) const { return getDescriptor(a.getData(), a.getSize()); }

SetCounter* SetDictionary::getDescriptor(int item) const { return getDescriptor(&item, 1); }

SetCounter* SetDictionary::getDescriptor(const int* items, int n) const {
    std::unique_ptr<ItemSet> temp;
    const ItemSet* key = KeyOf(items, n, temp);
    return key != nullptr ? getDescriptor(key) : nullptr;
}

int SetDictionary::getCount(const ItemSet* s) const {
    if (s == nullptr) return 0;
    if (const SetCounter* held = Lookup(*s)) return held->getCount();
    if (!DiskMayHold(s->getSize())) return 0;
    const std::unique_ptr<SetCounter> stored(fpDiskStore->getDescriptor(s));
    return stored != nullptr ? stored->getCount() : 0;
}

int SetDictionary::getCount(int item) const {
    std::unique_ptr<ItemSet> temp;
    const ItemSet* key = KeyOf(&item, 1, temp);
    return getCount(key);
}

// --- adding --------------------------------------------------------------------------------

int SetDictionary::Add(ItemSet* s, SetCounter* c, bool owned) {
    const int k = s->getSize();
    if (k > fMaxLevel) {
        if (owned) delete s;
        delete c;
        return kMemoryFull;
    }
    HashtablePair& table = *fvLevels[static_cast<size_t>(k)];
    if (const ISCPair* stored = table.get(s)) {
        // Already held: the stored pair stays; what was given goes (never the stored objects).
        if (owned && s != stored->set) delete s;
        if (c != stored->counter) delete c;
        return kStored;
    }
    if (fSetsInStore < fMaxInStoreSets) {
        table.put(s, c);
        if (fLeaveInMainStoreCount > 0) {
            addToSmallQueue(s);
            fSmallQueueMaxCount = 1;
        }
        ++fSetsInStore;
        return kStored;
    }
    if (fSpillToDisk) return Spill(s, c, owned);
    // Memory is full: the oldest queued set makes room; without one the new set is refused.
    ItemSet* evicted = removeFirstFromSmallQueue();
    if (evicted == nullptr) {
        if (owned) delete s;
        delete c;
        return kMemoryFull;
    }
    DeletePair(*fvLevels[static_cast<size_t>(evicted->getSize())], evicted);
    table.put(s, c);
    addToSmallQueue(s);
    fSmallQueueMaxCount = 1;
    return kStored;
}

int SetDictionary::Spill(ItemSet* s, SetCounter* c, bool owned) {
    try {
        if (fpDiskStore == nullptr) setupDiskBasedDict();
        // The oldest queued set goes to disk and the new one takes its place in memory.
        if (ItemSet* evicted = removeFirstFromSmallQueue()) {
            HashtablePair& from = *fvLevels[static_cast<size_t>(evicted->getSize())];
            const ISCPair* pair = from.get(evicted);
            if (pair != nullptr && fpDiskStore->addSet(evicted, pair->counter) == kStored) {
                DeletePair(from, evicted);
                fvLevels[static_cast<size_t>(s->getSize())]->put(s, c);
                addToSmallQueue(s);
                fSmallQueueMaxCount = 1;
                return kStored;
            }
        }
        const int code = fpDiskStore->addSet(s, c);
        if (owned) delete s;
        delete c;
        return code;
    } catch (const std::exception&) {
        Diagnostics() << "addSet failed for the set: ";
        s->Display(Diagnostics());
        if (owned) delete s;
        delete c;
        throw DictionaryFailure("the disk spill failed");
    }
}

void SetDictionary::setupDiskBasedDict() {
    fpDiskStore = std::make_unique<DiskBasedItemSetDictionary>(this, fpSettings->GetSpillFileName(), fMaxLevel, fDictLevel);
}

void SetDictionary::DeletePair(HashtablePair& table, ItemSet* key) {
    ISCPair* pair = table.remove(key);
    if (pair == nullptr) return;
    delete pair->set;
    delete pair->counter;
    delete pair;
}

int SetDictionary::addSet(const OrderedArray& a, SetCounter* c) { return Add(new ItemSet(a), c, true); }

int SetDictionary::addSet(const OrderedArray& all, const OrderedArray& idx, SetCounter* c) {
    return Add(new ItemSet(all, idx), c, true);
}

int SetDictionary::addSet(ItemSet* s, SetCounter* c) { return Add(s, c, false); }

int SetDictionary::addSet(const int* items, int n, SetCounter* c) { return Add(new ItemSet(items, n), c, true); }

int SetDictionary::addSet(const int* all, int unused, const int* idx, int n, SetCounter* c) {
    return Add(new ItemSet(all, unused, idx, n), c, true);
}

int SetDictionary::moveSetToStore(ItemSet* s, SetCounter* c) {
    if (fSetsInStore >= fMaxInStoreSets || s->getSize() > fMaxLevel) return kNoRoom;
    fvLevels[static_cast<size_t>(s->getSize())]->put(s, c);
    ++fSetsInStore;
    setSignature(s);
    return kStored;
}

// --- counting ------------------------------------------------------------------------------

SetCounter* SetDictionary::Increment(const ISCPair* pair) {
    if (pair == nullptr || pair->counter == nullptr) return nullptr;
    SetCounter* counter = pair->counter;
    counter->incrementCount();
    KeepQueueOrder(pair->set, counter);
    return counter;
}

void SetDictionary::KeepQueueOrder(ItemSet* set, const SetCounter* counter) {
    if (fpSmallQueueHead == nullptr || set->getNext() == nullptr) return;
    if (counter->getCount() > fLeaveInMainStoreCount) {
        removeFromSmallQueue(set);
    } else if (counter->getCount() > fSmallQueueMaxCount) {
        removeFromSmallQueue(set);
        addToSmallQueue(set);
        fSmallQueueMaxCount = counter->getCount();
    }
}

SetCounter* SetDictionary::Increment(const ItemSet& key) {
    if (key.getSize() > fMaxLevel) return nullptr;
    if (SetCounter* held = Increment(fvLevels[static_cast<size_t>(key.getSize())]->get(&key))) return held;
    if (!fSpillToDisk || fpDiskStore == nullptr) return nullptr;
    try {
        return fpDiskStore->incrementCount(&key);
    } catch (const std::exception&) {
        Diagnostics() << "Increment failed for the set: ";
        key.Display(Diagnostics());
        throw DictionaryFailure("the disk spill failed");
    }
}

SetCounter* SetDictionary::incrementCount(const OrderedArray& a) { return incrementCount(a.getData(), a.getSize()); }

SetCounter* SetDictionary::incrementCount(int item) { return incrementCount(&item, 1); }

SetCounter* SetDictionary::incrementCount(const int* items, int n) {
    std::unique_ptr<ItemSet> temp;
    const ItemSet* key = KeyOf(items, n, temp);
    return key != nullptr ? Increment(*key) : nullptr;
}

SetCounter* SetDictionary::incrementCount(const ItemSet* s) { return s != nullptr ? Increment(*s) : nullptr; }

SetCounter* SetDictionary::incrementCount(const OrderedArray& all, const OrderedArray& idx) {
    std::unique_ptr<ItemSet> temp;
    const ItemSet* key = KeyOf(all.getData(), idx.getData(), idx.getSize(), temp);
    return key != nullptr ? Increment(*key) : nullptr;
}

namespace {

// Visits n sets of k items of the table in turn, visit(r, pair, counter) with the stored pair
// of set r and its counter (or null, null) found without building a key. The loads of later
// sets' lookups are started while set r is visited. A set that packs (PackItems) is found
// through the table's index, whose entry holds the counter: set r + 4 d has its slot loaded and
// r + 2 d the counter the slot names (only when the visit reads the counter: withCounter); the
// pair's node is not read. Any other set is found through its chain: r + 4 d has its bucket
// loaded, r + 3 d its head node, r + 2 d the head's set and counter (when the head's hash is the
// set's) and the second node, r + d the head's items and the second node's set and counter
// (when its hash is the set's); a node of another hash is never compared, so its set is not
// loaded. Each step reads what the step before loaded d sets earlier; the keys, mixed hashes and
// buckets wait in a ring. Every lookup itself is made when its set is visited. A visit that may
// have added sets returns true: the sets ahead take their new buckets when the table has grown.
// The loads are issued here, in the loop (LoadAhead.h says why).
template <bool withCounter, typename Visit>
void VisitAhead(const HashtablePair& table, const int* sets, int k, int n, Visit visit) {
    const auto items = [sets, k](int r) { return sets + static_cast<size_t>(r) * static_cast<size_t>(k); };
    constexpr int kStep = 4;
    constexpr int kAhead = 4 * kStep;
    constexpr int kRing = 2 * kAhead;
    // Slots are taken by masking: a ring of another size would let sets ahead overwrite each
    // other's hashes and buckets, and lookups would answer for the wrong sets.
    static_assert((kRing & (kRing - 1)) == 0, "the ring of sets ahead must hold a power of two");
    std::uint64_t keys[kRing];
    bool packed[kRing];
    std::uint32_t hashes[kRing];
    int buckets[kRing];
    const auto slot = [](int r) { return r & (kRing - 1); };
    const auto enter = [&](int r) {
        const int s = slot(r);
        packed[s] = PackItems(items(r), k, keys[s]);
        if (packed[s]) {
            if (const void* probe = table.PackedProbeStart(keys[s])) LoadAhead(probe);
            return;
        }
        hashes[s] = ItemSet::ComputeMixedHash(items(r), k);
        buckets[s] = table.BucketOf(hashes[s]);
        LoadAhead(table.BucketSlot(buckets[s]));
    };
    for (int r = 0; r < std::min(n, kAhead); ++r) enter(r);
    for (int r = 0; r < n; ++r) {
        if (r + kAhead < n) enter(r + kAhead);
        if (const int a = r + 3 * kStep; a < n && !packed[slot(a)]) {
            if (const PairNode* head = table.BucketHead(buckets[slot(a)])) LoadAhead(head);
        }
        if (const int a = r + 2 * kStep; a < n) {
            const int s = slot(a);
            if (!packed[s]) {
                if (const PairNode* head = table.BucketHead(buckets[s])) {
                    if (head->hash == hashes[s]) {
                        LoadAhead(head->pair.set);
                        LoadAhead(head->pair.counter);
                    }
                    if (head->next != nullptr) LoadAhead(head->next);
                }
            } else if (withCounter) {
                if (const PackedEntry* entry = table.FindPackedEntry(keys[s])) LoadAhead(entry->counter);
            }
        }
        if (const int a = r + kStep; a < n) {
            const int s = slot(a);
            if (!packed[s]) {
                if (const PairNode* head = table.BucketHead(buckets[s])) {
                    if (head->hash == hashes[s]) LoadAhead(head->pair.set->getItems());
                    if (const PairNode* second = head->next; second != nullptr && second->hash == hashes[s]) {
                        LoadAhead(second->pair.set);
                        LoadAhead(second->pair.counter);
                    }
                }
            }
        }
        const int before = table.getBucketCount();
        const int s = slot(r);
        const ISCPair* pair = nullptr;
        SetCounter* counter = nullptr;
        if (packed[s]) {
            if (const PackedEntry* entry = table.FindPackedEntry(keys[s])) {
                pair = &entry->node->pair;
                counter = entry->counter;
            }
        } else if ((pair = table.Find(buckets[s], hashes[s], items(r), k)) != nullptr) {
            counter = pair->counter;
        }
        if (!visit(r, pair, counter)) continue;
        if (table.getBucketCount() != before) {
            for (int ahead = r + 1; ahead < std::min(n, r + kAhead + 1); ++ahead) {
                if (!packed[slot(ahead)]) buckets[slot(ahead)] = table.BucketOf(hashes[slot(ahead)]);
            }
        }
    }
}

} // namespace

void SetDictionary::IncrementCounts(const int* sets, int k, int n, void (*missing)(void*, int), void* context) {
    if (k < 0 || k > fMaxLevel) {
        for (int r = 0; r < n; ++r) missing(context, r);
        return;
    }
    const auto items = [sets, k](int r) { return sets + static_cast<size_t>(r) * static_cast<size_t>(k); };
    VisitAhead<true>(*fvLevels[static_cast<size_t>(k)], sets, k, n, [&](int r, const ISCPair* pair, SetCounter* counter) {
        // A pair found with its counter counts as incrementCount counts it; anything else (not
        // in memory, no counter) takes incrementCount's own path, disk store included.
        if (counter != nullptr) {
            counter->incrementCount();
            // Only the small queue reads the pair's set.
            if (fpSmallQueueHead != nullptr) KeepQueueOrder(pair->set, counter);
            return false;
        }
        if (fSpillToDisk && fpDiskStore != nullptr) {
            // Without a disk store incrementCount would only look the set up again in memory.
            if (incrementCount(items(r), k) != nullptr) return false;
        }
        // The caller's add may grow the table.
        missing(context, r);
        return true;
    });
}

SetCounter* SetDictionary::InMemory(const int* items, int n) const {
    if (n < 0 || n > fMaxLevel) return nullptr;
    const ISCPair* pair = fvLevels[static_cast<size_t>(n)]->Find(items, n);
    return pair != nullptr ? pair->counter : nullptr;
}

void SetDictionary::hasSets(const int* sets, int k, int n, char* stored) const {
    if (k < 0 || k > fMaxLevel) {
        std::fill(stored, stored + n, 0);
        return;
    }
    std::unique_ptr<ItemSet> temp;
    VisitAhead<false>(*fvLevels[static_cast<size_t>(k)], sets, k, n, [&](int r, const ISCPair* pair, const SetCounter*) {
        bool found = pair != nullptr;
        if (!found && DiskMayHold(k)) {
            // As hasSet: a set not in memory may be on disk.
            const ItemSet* key = KeyOf(sets + static_cast<size_t>(r) * static_cast<size_t>(k), k, temp);
            found = key != nullptr && fpDiskStore->hasSet(key);
        }
        stored[r] = found ? 1 : 0;
        return false;
    });
}

void SetDictionary::checkTids(const int* sets, int k, int n, int tid) {
    if (k < 0 || k > fMaxLevel) return;
    VisitAhead<true>(*fvLevels[static_cast<size_t>(k)], sets, k, n, [&](int, const ISCPair*, SetCounter* counter) {
        // As hasSetCheckTid: a set in memory with a counter, not spilling, entered after tid
        // counts one more; a set found nowhere else than on disk counts nothing.
        if (counter != nullptr && !fSpillToDisk && counter->getOrdinalOfEntry() > tid) counter->incrementCount();
        return false;
    });
}

// --- the small queue -----------------------------------------------------------------------

void SetDictionary::addToSmallQueue(ItemSet* s) {
    if (fpSmallQueueHead == nullptr) {
        s->setNext(s);
        s->setPrevious(s);
        fpSmallQueueHead = s;
        return;
    }
    ItemSet* newest = fpSmallQueueHead->getPrevious();
    s->setPrevious(newest);
    s->setNext(fpSmallQueueHead);
    newest->setNext(s);
    fpSmallQueueHead->setPrevious(s);
}

ItemSet* SetDictionary::removeFirstFromSmallQueue() {
    ItemSet* first = fpSmallQueueHead;
    if (first != nullptr) removeFromSmallQueue(first);
    return first;
}

void SetDictionary::removeFromSmallQueue(ItemSet* s) {
    if (s == nullptr || s->getNext() == nullptr) return;
    if (s->getNext() == s) {
        fpSmallQueueHead = nullptr;
    } else {
        s->getPrevious()->setNext(s->getNext());
        s->getNext()->setPrevious(s->getPrevious());
        if (fpSmallQueueHead == s) fpSmallQueueHead = s->getNext();
    }
    s->setNext(nullptr);
    s->setPrevious(nullptr);
}

// --- pruning -------------------------------------------------------------------------------

int SetDictionary::Threshold(double x) {
    // A threshold past the int range (or none at all) is met by no count, one below it by all.
    if (!(x < static_cast<double>(INT_MAX))) return INT_MAX;
    if (x < static_cast<double>(INT_MIN) + 1.0) return INT_MIN + 1;
    const int r = static_cast<int>(x + 0.5);
    if (ReVero_820::AkPower::AlmostEqual(x, r, kThresholdUlps)) return r;
    return static_cast<int>(x) + 1;
}

int SetDictionary::reduceDictionary(int level, double x) {
    if (level < 0 || level > fMaxLevel) return 0;
    const int t = Threshold(x);
    if (!fCarmaMode && level > 1) clearSignature(level - 1);
    int removed = 0;
    if (level >= 1) {
        HashtablePair& table = *fvLevels[static_cast<size_t>(level)];
        HashIterator it = table.begin();
        while (it != table.end()) {
            const ISCPair pair = *it;
            ++it;
            if (!fCarmaMode) removeFromSmallQueue(pair.set);
            if (pair.counter == nullptr || pair.counter->getCount() < t) {
                DeletePair(table, pair.set);
                --fSetsInStore;
                ++removed;
            } else if (!fCarmaMode) {
                setSignature(pair.set);
            }
        }
    }
    if (fSpillToDisk && fpDiskStore != nullptr) {
        // The sets spilled to disk come back when they reach the threshold; the store goes.
        try {
            removed += fpDiskStore->reduceDictionary(level, x);
        } catch (const std::exception&) {
            Diagnostics() << "Failed to reduce dictionary on disk." << '\n';
            throw DictionaryFailure("the disk spill could not be drained");
        }
        fpDiskStore.reset();
    }
    return removed;
}

int SetDictionary::reduceAll(double x) {
    int removed = 0;
    for (int k = 1; k <= fMaxLevel && CountSetsOfSize(k) > 0; ++k) removed += reduceDictionary(k, x);
    if (fLatticeBuilt) cleanLattice();
    return removed;
}

int SetDictionary::removeSmall(double x, bool withSingletons) {
    const int start = withSingletons ? 1 : 2;
    if (LongestSet() < start) return 0;
    const int t = Threshold(x);
    int removed = 0;
    for (int level = start; level <= LongestSet(); ++level) {
        HashtablePair& table = *fvLevels[static_cast<size_t>(level)];
        HashIterator it = table.begin();
        while (it != table.end()) {
            const ISCPair pair = *it;
            ++it;
            if (pair.counter == nullptr) {
                Diagnostics() << "No descriptor in removeSmall for set:";
                if (pair.set != nullptr) pair.set->Display(Diagnostics());
                else Diagnostics() << " NULL\n";
                continue;
            }
            if (static_cast<long long>(pair.counter->getCount()) + pair.counter->getMaxMissed() < t) {
                remove(pair.set);
                ++removed;
            }
        }
    }
    return removed;
}

AkCommon_820::AkStatus SetDictionary::dropAfter(int tid) {
    for (int level = 1; level < fMaxLevel; ++level) {
        HashtablePair& table = *fvLevels[static_cast<size_t>(level)];
        HashIterator it = table.begin();
        while (it != table.end()) {
            const ISCPair pair = *it;
            ++it;
            if (pair.counter == nullptr) continue;
            if (pair.counter->getOrdinalOfEntry() > tid) {
                removeFromSmallQueue(pair.set);
                DeletePair(table, pair.set);
                --fSetsInStore;
            } else {
                // The count with its missed bound, held at the int range.
                const long long bound = static_cast<long long>(pair.counter->getCount()) + pair.counter->getMaxMissed();
                pair.counter->setCount(static_cast<int>(std::min<long long>(bound, INT_MAX)));
                pair.counter->setMaxMissed(0);
            }
        }
    }
    return AkCommon_820::AkStatus();
}

int SetDictionary::resetAllCounts() {
    int result = 0;
    const int longest = LongestSet();
    for (int level = 0; level <= longest; ++level) {
        for (HashIterator it = fvLevels[static_cast<size_t>(level)]->begin(); it != fvLevels[static_cast<size_t>(level)]->end();
             ++it) {
            SetCounter* counter = (*it).counter;
            if (counter == nullptr) {
                Diagnostics() << "Error in resetAllCounts: null descriptor for set: ";
                if ((*it).set != nullptr) (*it).set->Display(Diagnostics());
                else Diagnostics() << "NULL\n";
                Diagnostics() << "in level " << level << "\n";
                result = level + 1;
                continue;
            }
            counter->setMaxMissed(0);
            counter->setCount(0);
        }
    }
    return result;
}

int SetDictionary::remove(ItemSet* s) {
    if (s->getSize() > fMaxLevel) return s->getSize();
    HashtablePair& table = *fvLevels[static_cast<size_t>(s->getSize())];
    if (const ISCPair* stored = table.get(s)) {
        removeFromSmallQueue(stored->set);
        DeletePair(table, s);
        --fSetsInStore;
    }
    return 0;
}

void SetDictionary::remove(const int* items, int n) {
    if (n < 0 || n > fMaxLevel) return;
    ItemSet key(items, n);
    remove(&key);
}

void SetDictionary::remove(const OrderedArray& a) { remove(a.getData(), a.getSize()); }

bool SetDictionary::nextLevel() {
    if (fDictLevel >= fMaxLevel || fDictLevel < 0) return false;
    fvLevels[static_cast<size_t>(fDictLevel + 1)]->moveFreeStack(*fvLevels[static_cast<size_t>(fDictLevel)]);
    ++fDictLevel;
    return true;
}

// --- the item signature ----------------------------------------------------------------------

void SetDictionary::setSignature(const ItemSet* s) {
    for (int i = 0; i < s->getSize(); ++i) fvSignature[static_cast<size_t>(SignatureBit(s->getItemAt(i)))] = true;
}

void SetDictionary::clearSignature(const ItemSet* s) {
    for (int i = 0; i < s->getSize(); ++i) fvSignature[static_cast<size_t>(SignatureBit(s->getItemAt(i)))] = false;
}

void SetDictionary::clearSignature() { std::fill(fvSignature.begin(), fvSignature.end(), false); }

void SetDictionary::setSignature(int level) {
    if (level < 0 || level > fMaxLevel) return;
    for (HashIterator it = fvLevels[static_cast<size_t>(level)]->begin(); it != fvLevels[static_cast<size_t>(level)]->end(); ++it) {
        setSignature((*it).set);
    }
}

void SetDictionary::clearSignature(int level) {
    if (level < 0 || level > fMaxLevel) return;
    for (HashIterator it = fvLevels[static_cast<size_t>(level)]->begin(); it != fvLevels[static_cast<size_t>(level)]->end(); ++it) {
        clearSignature((*it).set);
    }
}

} // namespace ASSOC_NAMESPACE_800
