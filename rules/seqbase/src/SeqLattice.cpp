// The lattice of the sequence dictionary: the links from each stored sequence to its stored
// one-item extensions, and the queries that walk them.

#include "seqbase/SeqExceptions.h"
#include "seqbase/SeqStatus.h"
#include "seqbase/SequenceDictionary.h"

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

AkCommon_820::AkStatus SequenceDictionary::getSubsequencesInSequence(std::vector<NTSequence*>& out,
                                                                    const Sequence* input, int t) {
    const int kept = input->Length() - t;
    if (kept <= 0) return AkCommon_820::AkStatus();
    // The filtered input: of each kept set the items stored as one-item sequences.
    std::vector<std::vector<int>> filtered;
    int itemTotal = 0;
    bool lastKept = false;
    for (int s = 0; s < kept; ++s) {
        const TimedItemSet& set = (*input)[s];
        std::vector<int> items;
        for (const int* it = set.Begin(); it != set.End(); ++it) {
            int single[2] = {1, *it};
            int* sets[1] = {single};
            if (hasSequence(sets, 1)) items.push_back(*it);
        }
        lastKept = !items.empty();
        if (!items.empty()) {
            itemTotal += static_cast<int>(items.size());
            filtered.push_back(std::move(items));
        }
    }
    if (!lastKept) return AkCommon_820::AkStatus();
    const int m = static_cast<int>(filtered.size());
    const int largest = LargestSequence();
    const std::vector<int>& lastSet = filtered[static_cast<std::size_t>(m - 1)];
    std::set<NTSequence> result;
    auto appendNew = [&](const NTSequence& value) {
        if (result.insert(value).second) out.push_back(new NTSequence(value));
    };
    if (largest <= 2) {
        for (int x : lastSet) {
            int single[2] = {1, x};
            appendNew(NTSequence(single));
        }
        return AkCommon_820::AkStatus();
    }
    std::vector<std::set<NTSequence>> anchored(static_cast<std::size_t>(m));
    for (int x : lastSet) {
        int single[2] = {1, x};
        const NTSequence seed(single);
        appendNew(seed);
        anchored[static_cast<std::size_t>(m - 1)].insert(seed);
    }
    // The last of F0..Fa holding the item, below limit (a + 1 for joining, a for a new set).
    auto lastHolding = [&](int item, int limit) {
        for (int b = limit - 1; b >= 0; --b) {
            const std::vector<int>& items = filtered[static_cast<std::size_t>(b)];
            if (std::find(items.begin(), items.end(), item) != items.end()) return b;
        }
        return -1;
    };
    for (int a = m - 1; a >= 0; --a) {
        std::set<NTSequence>& here = anchored[static_cast<std::size_t>(a)];
        while (!here.empty()) {
            const NTSequence s = *here.begin();
            const SequenceCounter* counter =
                s.size() < itemTotal && s.getNSets() <= m && s.size() < largest ? getDescriptor(&s) : nullptr;
            if (counter != nullptr && counter->getNAdjacent() > 0) {
                for (const auto& pair : *counter->getAdjacentItems()) {
                    const int x = pair.first;
                    const int p = pair.second;
                    if (p != 0 && p != 1) continue;
                    int b = -1;
                    if (p == 1) {
                        b = lastHolding(x, a);
                    } else if (lastHolding(x, a + 1) == a) {
                        b = a;
                    }
                    if (b < 0) continue;
                    const NTSequence extension(s, x, p);
                    if (extension.getNSets() <= m && extension.size() <= itemTotal && extension.size() <= largest)
                        appendNew(extension);
                    anchored[static_cast<std::size_t>(b)].insert(extension);
                }
            }
            here.erase(s);
        }
    }
    return AkCommon_820::AkStatus();
}

} // namespace SEQUENCE_NAMESPACE_800
