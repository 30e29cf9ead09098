// The lattice of the sequence dictionary: the links from each stored sequence to its stored
// one-item extensions, and the queries that walk them.

#include "seqbase/SeqExceptions.h"
#include "seqbase/SeqStatus.h"
#include "seqbase/SequenceDictionary.h"

#include "SeqQueryScratch.h"

#include <algorithm>
#include <memory>
#include <new>

namespace SEQUENCE_NAMESPACE_800 {

namespace {

// Initial bucket count of the work tables of a containment search.
constexpr int kWaveTableSize = 89;

// Whether (item, position) names an extension of a sequence of n sets.
bool ValidPosition(int position, int n) { return position >= 0 && position <= 2 * n + 1 && position != 2 * n; }

// The set index of each item of the key.
void SetIndices(const NTSequence& key, int* sets) {
    int set = 0;
    for (int j = 0; j < key.size(); ++j) {
        sets[j] = set;
        if (key.endsSet(j)) ++set;
    }
}

} // namespace

bool SequenceDictionary::IsConsistentRead(int customers) const {
    if (customers < 0 || fLevelCount < 1 || fpLevels[0]->size() != 1) return false;
    const NTSequence emptyKey;
    if (getDescriptor(&emptyKey) == nullptr) return false;
    const auto within = [customers](int v) { return v >= 0 && v <= customers; };
    NTSequence smaller;
    int setOf[kMaxItems];
    long long links = 0;
    long long extensions = 0;
    for (int k = 0; k < fLevelCount; ++k) {
        const HashtableSQPair& table = *fpLevels[k];
        for (HashtableSQPair::const_iterator it = table.begin(); it != table.end(); ++it) {
            const SequenceCounter* c = it->counter;
            const NTSequence& key = *it->sequence;
            if (c == nullptr || key.size() != k || !within(c->getCount()) || !within(c->getOrdinalOfEntry()) ||
                !within(c->getMaxMissed()))
                return false;
            if (fLatticeBuilt && c->getAdjacentItems() != nullptr) extensions += c->getNAdjacent();
            SetIndices(key, setOf);
            for (int j = 0; j < k; ++j) {
                const bool alone = smaller.removeItem(j, &key);
                const SequenceCounter* below = getDescriptor(&smaller);
                if (below == nullptr ||
                    c->getCount() > static_cast<long long>(below->getCount()) + below->getMaxMissed())
                    return false;
                if (!fLatticeBuilt) continue;
                const AdjacencySet* adjacent = below->getAdjacentItems();
                const AdjacencySet::value_type link(key.getItems()[j], 2 * setOf[j] + (alone ? 1 : 0));
                if (adjacent == nullptr || adjacent->count(link) == 0) return false;
                ++links;
            }
        }
    }
    // Every extension named is one of the stored sequences' links.
    return !fLatticeBuilt || links == extensions;
}

AkCommon_820::AkStatus SequenceDictionary::buildLattice() {
    try {
        const int largest = LargestSequence();
        const NTSequence emptyKey;
        SequenceCounter* empty = getDescriptor(&emptyKey);
        if (empty != nullptr) empty->setAdjacentItems(new AdjacencySet);
        NTSequence smaller;
        int setOf[kMaxItems];
        for (int k = 1; k <= largest; ++k) {
            HashtableSQPair& table = *fpLevels[k];
            for (HashtableSQPair::iterator it = table.begin(); it != table.end(); ++it) {
                if (it->counter != nullptr) it->counter->setAdjacentItems(new AdjacencySet);
                const NTSequence& key = *it->sequence;
                SetIndices(key, setOf);
                for (int j = 0; j < key.size(); ++j) {
                    const bool alone = smaller.removeItem(j, &key);
                    SequenceCounter* target = getDescriptor(&smaller);
                    if (target != nullptr) target->addAdjacentItem(key.getItems()[j], 2 * setOf[j] + (alone ? 1 : 0));
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return SeqStatus::Error(SeqStatus::kNoMemory);
    } catch (const SeqExceptions::DictionaryFailure&) {
        return SeqStatus::Error(SeqStatus::kNoMemory);
    }
    fLatticeBuilt = true;
    return AkCommon_820::AkStatus();
}

AkCommon_820::AkStatus SequenceDictionary::getSequencesOfSize(std::vector<const Sequence*>& out, int size,
                                                             bool onlyWithoutExtensions) const {
    if (size < 0 || size >= fLevelCount) return AkCommon_820::AkStatus();
    try {
        const HashtableSQPair& table = *fpLevels[size];
        TimedItemSet set;
        std::vector<int> items;
        for (HashtableSQPair::const_iterator it = table.begin(); it != table.end(); ++it) {
            if (onlyWithoutExtensions && it->counter != nullptr && it->counter->getNAdjacent() > 0) continue;
            const NTSequence& key = *it->sequence;
            std::unique_ptr<Sequence> sequence(new Sequence(key.getNSets()));
            for (int j = 0; j < key.getNSets(); ++j) {
                items.resize(static_cast<std::size_t>(key.getSizeOfSet(j)));
                key.getSetAsArray(j, items.data());
                set.AddAllItems(items.data(), static_cast<int>(items.size()), static_cast<double>(j));
                sequence->AddTimedItemSet(&set);
            }
            out.push_back(sequence.get());
            sequence.release();
        }
    } catch (const std::bad_alloc&) {
        return SeqStatus::Error(SeqStatus::kNoMemory);
    }
    return AkCommon_820::AkStatus();
}

AkCommon_820::AkStatus SequenceDictionary::FindSequences(const Sequence* query, std::set<Sequence*>& out,
                                                         int minCount, int maxCount) {
    return FindContaining(query, out, minCount, maxCount, Follow::kAll);
}

AkCommon_820::AkStatus SequenceDictionary::FindSequencesBeginning(const Sequence* query, std::set<Sequence*>& out,
                                                                  int minCount, int maxCount) {
    return FindContaining(query, out, minCount, maxCount, Follow::kBeginning);
}

AkCommon_820::AkStatus SequenceDictionary::FindSequencesEnding(const Sequence* query, std::set<Sequence*>& out,
                                                               int minCount, int maxCount) {
    return FindContaining(query, out, minCount, maxCount, Follow::kEnding);
}

AkCommon_820::AkStatus SequenceDictionary::FindContaining(const Sequence* query, std::set<Sequence*>& out,
                                                          int minCount, int maxCount, Follow follow) {
    if (!EncodeLookup(query)) return AkCommon_820::AkStatus();
    const SequenceCounter* start = getDescriptor(fpLookupKey);
    if (start == nullptr || start->getCount() < minCount) return AkCommon_820::AkStatus();
    std::unique_ptr<HashtableSQPair> current(new HashtableSQPair(kWaveTableSize));
    std::unique_ptr<HashtableSQPair> next(new HashtableSQPair(kWaveTableSize));
    current->put(new NTSequence(*fpLookupKey), nullptr);
    while (current->size() > 0) {
        for (HashtableSQPair::iterator it = current->begin(); it != current->end(); ++it) {
            const NTSequence& key = *it->sequence;
            const SequenceCounter* counter = getDescriptor(&key);
            if (counter == nullptr) continue;
            const int n = key.getNSets();
            if (counter->getAdjacentItems() != nullptr) {
                for (const auto& pair : *counter->getAdjacentItems()) {
                    const int p = pair.second;
                    const bool followed = follow == Follow::kAll || p % 2 == 0 ||
                                          (follow == Follow::kBeginning ? p > 2 * n : p == 1);
                    if (!followed || !ValidPosition(p, n) || key.size() + 1 >= fLevelCount) continue;
                    std::unique_ptr<NTSequence> extension(new NTSequence(key, pair.first, p));
                    if (next->containsKey(extension.get())) continue;
                    const SequenceCounter* stored = getDescriptor(extension.get());
                    if (stored == nullptr || stored->getCount() < minCount) continue;
                    next->put(extension.get(), nullptr);
                    extension.release();
                }
            }
            if (counter->getCount() <= maxCount) {
                std::unique_ptr<Sequence> found(key.createSequence());
                if (out.insert(found.get()).second) found.release();
            }
        }
        current->clear();
        std::swap(current, next);
    }
    return AkCommon_820::AkStatus();
}

int SequenceDictionary::CountSequencesBiggerThan(int k) const {
    const int largest = LargestSequence();
    int total = 0;
    for (int level = std::max(k, 0); level <= largest; ++level) total += fpLevels[level]->size();
    return total;
}

const ISQCPair* SequenceDictionary::Stored(const NTSequence& key) const {
    return key.size() < fLevelCount ? fpLevels[key.size()]->get(&key) : nullptr;
}

AkCommon_820::AkStatus SequenceDictionary::getSubsequencesInSequence(std::vector<NTSequence*>& out,
                                                                    const Sequence* input, int t) {
    FindStoredSubsequences(input, t);
    const std::vector<const ISQCPair*>& found = Scratch().found;
    out.reserve(out.size() + found.size());
    for (const ISQCPair* entry : found) out.push_back(new NTSequence(*entry->sequence));
    return AkCommon_820::AkStatus();
}

void SequenceDictionary::FindStoredSubsequences(const Sequence* input, int t) {
    FilterInput(input);
    SearchFiltered(input->Length() - t);
}

namespace {

std::size_t SlotOf(const ISQCPair* base, int item, int position, std::size_t mask) {
    std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(base)) * 0x9E3779B97F4A7C15ULL;
    const std::uint64_t pair = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(item)) << 8) |
                               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(position)) & 0xFFU);
    h ^= pair * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<std::size_t>(h ^ (h >> 29)) & mask;
}

// Initial slots of the remembered extensions (a power of two).
constexpr std::size_t kInitialExtensionSlots = 1024;

} // namespace

void SequenceDictionary::CheckExtensions() {
    QueryScratch& scratch = Scratch();
    std::vector<std::pair<std::uint64_t, std::uint64_t>>& versions = scratch.versions;
    bool same = versions.size() == static_cast<std::size_t>(fLevelCount);
    for (int k = 0; same && k < fLevelCount; ++k) same = versions[static_cast<std::size_t>(k)] == fpLevels[k]->version();
    if (same && !scratch.extensions.empty()) return;
    versions.resize(static_cast<std::size_t>(fLevelCount));
    for (int k = 0; k < fLevelCount; ++k) versions[static_cast<std::size_t>(k)] = fpLevels[k]->version();
    scratch.extensions.assign(kInitialExtensionSlots, QueryScratch::Extension{nullptr, 0, 0, nullptr});
    scratch.extensionsUsed = 0;
}

const ISQCPair* SequenceDictionary::StoredExtension(const ISQCPair& base, int item, int position) {
    QueryScratch& scratch = Scratch();
    std::vector<QueryScratch::Extension>& slots = scratch.extensions;
    std::size_t mask = slots.size() - 1;
    std::size_t at = SlotOf(&base, item, position, mask);
    for (; slots[at].base != nullptr; at = (at + 1) & mask) {
        const QueryScratch::Extension& e = slots[at];
        if (e.base == &base && e.item == item && e.position == position) return e.stored;
    }
    scratch.key.assignExtension(*base.sequence, item, position);
    const ISQCPair* stored = Stored(scratch.key);
    if (2 * (scratch.extensionsUsed + 1) > slots.size()) {
        // At most half full: twice the slots, every remembered extension placed again.
        std::vector<QueryScratch::Extension> old(2 * slots.size(), QueryScratch::Extension{nullptr, 0, 0, nullptr});
        old.swap(slots);
        mask = slots.size() - 1;
        for (const QueryScratch::Extension& e : old) {
            if (e.base == nullptr) continue;
            std::size_t to = SlotOf(e.base, e.item, e.position, mask);
            while (slots[to].base != nullptr) to = (to + 1) & mask;
            slots[to] = e;
        }
        at = SlotOf(&base, item, position, mask);
        while (slots[at].base != nullptr) at = (at + 1) & mask;
    }
    slots[at] = QueryScratch::Extension{&base, item, position, stored};
    ++scratch.extensionsUsed;
    return stored;
}

void SequenceDictionary::FilterInput(const Sequence* input) {
    QueryScratch& scratch = Scratch();
    CheckExtensions();
    scratch.countOfEmpty = CountOfEmpty();
    // The filtered input: of each set the items stored as one-item sequences, with their entries.
    std::vector<int>& items = scratch.items;
    items.clear();
    scratch.itemEntries.clear();
    scratch.starts.assign(1, 0);
    scratch.filteredSets.clear();
    if (fLevelCount <= 1) return;
    for (int s = 0; s < input->Length(); ++s) {
        const TimedItemSet& set = (*input)[s];
        const std::size_t before = items.size();
        for (const int* it = set.Begin(); it != set.End(); ++it) {
            scratch.single.assignExtension(scratch.empty, *it, 1);
            const ISQCPair* entry = fpLevels[1]->get(&scratch.single);
            if (entry == nullptr) continue;
            items.push_back(*it);
            scratch.itemEntries.push_back(entry);
        }
        if (items.size() > before) scratch.starts.push_back(static_cast<int>(items.size()));
        // A set none of whose items is stored adds no filtered set.
        scratch.filteredSets.push_back(items.size() > before ? static_cast<int>(scratch.starts.size()) - 1 : 0);
    }
}

void SequenceDictionary::SearchFiltered(int kept) {
    QueryScratch& scratch = Scratch();
    scratch.found.clear();
    scratch.seen.clear();
    if (kept <= 0 || fLevelCount <= 1 || kept > static_cast<int>(scratch.filteredSets.size())) return;
    // The search sees the filtered sets of the first kept sets; the last of them must hold some.
    const int m = scratch.filteredSets[static_cast<std::size_t>(kept) - 1];
    if (m == 0) return;
    const std::vector<int>& items = scratch.items;
    const std::vector<int>& starts = scratch.starts;
    const int itemTotal = starts[static_cast<std::size_t>(m)];
    const int largest = LargestSequence();
    // Every sequence met is a stored one, so one address names one value.
    auto appendNew = [&](const ISQCPair* entry) {
        auto at = std::lower_bound(scratch.seen.begin(), scratch.seen.end(), entry);
        if (at != scratch.seen.end() && *at == entry) return;
        scratch.seen.insert(at, entry);
        scratch.found.push_back(entry);
    };
    auto lastSeeds = [&](auto&& take) {
        for (int i = starts[static_cast<std::size_t>(m - 1)]; i < itemTotal; ++i)
            take(scratch.itemEntries[static_cast<std::size_t>(i)]);
    };
    if (largest <= 2) {
        lastSeeds(appendNew);
        return;
    }
    if (scratch.anchored.size() < static_cast<std::size_t>(m)) scratch.anchored.resize(static_cast<std::size_t>(m));
    for (int a = 0; a < m; ++a) scratch.anchored[static_cast<std::size_t>(a)].clear();
    // Each list is kept in descending order of the keys, without repeats: its smallest is last.
    auto anchor = [&](int b, const ISQCPair* entry) {
        std::vector<const ISQCPair*>& list = scratch.anchored[static_cast<std::size_t>(b)];
        auto at = std::lower_bound(list.begin(), list.end(), entry, [](const ISQCPair* x, const ISQCPair* y) {
            return *y->sequence < *x->sequence;
        });
        if (at != list.end() && *at == entry) return;
        list.insert(at, entry);
    };
    lastSeeds([&](const ISQCPair* seed) {
        appendNew(seed);
        anchor(m - 1, seed);
    });
    // The last of F0..Fa holding the item, below limit (a + 1 for joining, a for a new set).
    auto lastHolding = [&](int item, int limit) {
        for (int b = limit - 1; b >= 0; --b) {
            const int* first = items.data() + starts[static_cast<std::size_t>(b)];
            const int* last = items.data() + starts[static_cast<std::size_t>(b) + 1];
            if (std::find(first, last, item) != last) return b;
        }
        return -1;
    };
    for (int a = m - 1; a >= 0; --a) {
        std::vector<const ISQCPair*>& here = scratch.anchored[static_cast<std::size_t>(a)];
        while (!here.empty()) {
            const ISQCPair* entry = here.back();
            here.pop_back();
            const NTSequence& s = *entry->sequence;
            const SequenceCounter* counter =
                s.size() < itemTotal && s.getNSets() <= m && s.size() < largest ? entry->counter : nullptr;
            if (counter == nullptr || counter->getNAdjacent() <= 0) continue;
            // The pairs of positions 0 and 1, merged in (item, position) order.
            const auto [join, joinEnd] = counter->getAdjacentItems()->atPosition(0);
            const auto [before, beforeEnd] = counter->getAdjacentItems()->atPosition(1);
            for (const AdjacencySet::value_type *j = join, *f = before; j != joinEnd || f != beforeEnd;) {
                const bool joins = f == beforeEnd || (j != joinEnd && j->first <= f->first);
                const int x = joins ? (j++)->first : (f++)->first;
                int b = -1;
                if (!joins) {
                    b = lastHolding(x, a);
                } else if (lastHolding(x, a + 1) == a) {
                    b = a;
                }
                if (b < 0) continue;
                // An extension that is not stored has no counter: nothing is found through it.
                const ISQCPair* extension = StoredExtension(*entry, x, joins ? 0 : 1);
                if (extension == nullptr) continue;
                const NTSequence& e = *extension->sequence;
                if (e.getNSets() <= m && e.size() <= itemTotal && e.size() <= largest) appendNew(extension);
                anchor(b, extension);
            }
        }
    }
}

} // namespace SEQUENCE_NAMESPACE_800
