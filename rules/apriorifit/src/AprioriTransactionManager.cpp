#include "apriorifit/AprioriTransactionManager.h"

#include "carmafit/CarmaStatus.h"

#include "assocbase/SetCounter.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <tuple>

namespace ASSOC_NAMESPACE_800 {

using AkCommon_820::AkStatus;
namespace BS = BuilderStatus;

namespace {
std::ostream& Diagnostics() { return *AkDisplay_820::GetOutStream(); }
} // namespace

AprioriTransactionManager::AprioriTransactionManager(int maxTranLength, int maxSetLength, int transactions,
                                                     bool spillToDisk)
    : fItems(maxTranLength < 1 ? 1 : maxTranLength, 2),
      fPositions(maxSetLength < 1 ? 1 : maxSetLength, 2),
      fMaxTranLength(maxTranLength),
      fMaxSetLength(maxSetLength),
      fTransactions(transactions),
      fSpillToDisk(spillToDisk) {
    fvRead.reserve(static_cast<size_t>(maxTranLength < 1 ? 1 : maxTranLength));
    fvSubset.resize(static_cast<size_t>(maxSetLength < 1 ? 1 : maxSetLength));
    fBatchWidth = maxSetLength < 1 ? 1 : maxSetLength;
    const size_t width = static_cast<size_t>(fBatchWidth);
    fvBatchItems.resize(kBatchSets * width);
    fvBatchPositions.resize(kBatchSets * width);
    fvSaved.reserve(width);
    // Pascal's triangle; C(64, 32) still fits 64 bits.
    const size_t side = kMaxRecordedPositions + 1;
    fvBinomial.assign(side * side, 0);
    for (size_t n = 0; n < side; ++n) {
        fvBinomial[n * side] = 1;
        for (size_t r = 1; r <= n; ++r) {
            fvBinomial[n * side + r] = fvBinomial[(n - 1) * side + r - 1] + fvBinomial[(n - 1) * side + r];
        }
    }
    fvUses.resize(kMaxRecordedPositions);
    fvKept.reserve(kMaxRecordedPositions);
}

bool AprioriTransactionManager::bump(OrderedArray& p, int last) {
    const int k = p.getSize();
    for (int i = k - 1; i >= 0; --i) {
        if (p[i] < last - (k - 1 - i)) {
            ++p[i];
            for (int j = i + 1; j < k; ++j) p[j] = p[j - 1] + 1;
            return false;
        }
    }
    return true;
}

bool AprioriTransactionManager::bigBump(OrderedArray& p, int last) {
    const int k = p.getSize();
    for (int i = k - 2; i >= 0; --i) {
        if (p[i] < last - (k - 1 - i)) {
            ++p[i];
            for (int j = i + 1; j < k; ++j) p[j] = p[j - 1] + 1;
            return false;
        }
    }
    return true;
}

void AprioriTransactionManager::First(OrderedArray& positions, int n) {
    positions.clear();
    for (int i = 0; i < n; ++i) positions.add(i);
}

int AprioriTransactionManager::GatherSubset(int j) {
    const int n = fPositions.getSize();
    if (fvSubset.size() < static_cast<size_t>(n)) fvSubset.resize(static_cast<size_t>(n));
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (i != j) fvSubset[static_cast<size_t>(m++)] = fItems[fPositions[i]];
    }
    return m;
}

bool AprioriTransactionManager::SubsetStored(const SetDictionary* dictionary, int j) {
    const int m = GatherSubset(j);
    return dictionary->hasSet(fvSubset.data(), m);
}

bool AprioriTransactionManager::Add(SetDictionary* dictionary) {
    // The dictionary frees a counter it refuses.
    if (dictionary->addSet(fItems, fPositions, new SetCounter(1, fTransactions)) == SetDictionary::kStored) {
        if (fIndexedLevel != 0) {
            // An indexed pass sees the set from now on, with the counter the dictionary holds.
            const int n = GatherSubset(-1);
            std::uint64_t key = 0;
            if (PackItems(fvSubset.data(), n, key) && fPassIndex.find(key) == nullptr) {
                if (SetCounter* held = dictionary->getDescriptor(fvSubset.data(), n)) IndexAdded(key, held);
            }
        }
        return true;
    }
    Diagnostics() << "Add not OK!" << '\n';
    Diagnostics().flush();
    return false;
}

int AprioriTransactionManager::Room(const SetDictionary* dictionary) {
    return dictionary->getMaxInStoreSets() - dictionary->getSetsInStore();
}

int AprioriTransactionManager::MissingSubset(SetDictionary* dictionary, int k, int from) {
    if (k < 3) return -1;
    for (int j = from; j >= 0; --j) {
        if (!SubsetStored(dictionary, j)) return j;
    }
    return -1;
}

bool AprioriTransactionManager::Flush(SetDictionary* dictionary, int k) {
    if (fBatched == 0) return true;
    // The combination being enumerated is kept: the batch's callback reuses fPositions.
    OrderedArray& positions = fPositions;
    fvSaved.assign(positions.getData(), positions.getData() + k);
    dictionary->incrementCounts(fvBatchItems.data(), k, fBatched, [&](int r) {
        if (fAddFailed) return;
        positions.clear();
        for (int j = 0; j < k; ++j) positions.add(fvBatchPositions[static_cast<size_t>(r * k + j)]);
        // The prefix was found stored before the group was laid out.
        if (MissingSubset(dictionary, k, k - 2) < 0 && !Add(dictionary)) fAddFailed = true;
    });
    positions.clear();
    for (int j = 0; j < k; ++j) positions.add(fvSaved[static_cast<size_t>(j)]);
    fBatched = 0;
    return !fAddFailed;
}

void AprioriTransactionManager::StartAhead(int w, int last) {
    fAheadWidth = w;
    fAheadLast = last;
    fvAhead.resize(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i) fvAhead[static_cast<size_t>(i)] = i;
    fAheadEnd = w < 1 || w > last;
    fAheadCount = 0;
    fAheadNext = 0;
    const size_t room = static_cast<size_t>(kBatchSets) * static_cast<size_t>(w + 1);
    if (fvAheadPrefixes.size() < room) {
        fvAheadPrefixes.resize(room);
        fvAheadFirsts.resize(room);
    }
    fvAheadPrefixStored.resize(kBatchSets);
    fvAheadFirstStored.resize(kBatchSets);
}

std::pair<bool, bool> AprioriTransactionManager::NextAhead(const SetDictionary* dictionary) {
    if (fAheadNext == fAheadCount) {
        const int w = fAheadWidth;
        fAheadCount = 0;
        fAheadNext = 0;
        while (!fAheadEnd && fAheadCount < kBatchSets) {
            int* prefix = &fvAheadPrefixes[static_cast<size_t>(fAheadCount * w)];
            int* first = &fvAheadFirsts[static_cast<size_t>(fAheadCount * (w + 1))];
            for (int i = 0; i < w; ++i) prefix[i] = first[i] = fItems[fvAhead[static_cast<size_t>(i)]];
            first[w] = fItems[fvAhead[static_cast<size_t>(w - 1)] + 1];
            ++fAheadCount;
            // The next w-combination of 0 .. last - 1.
            int i = w - 1;
            while (i >= 0 && fvAhead[static_cast<size_t>(i)] >= fAheadLast - w + i) --i;
            if (i < 0) {
                fAheadEnd = true;
            } else {
                ++fvAhead[static_cast<size_t>(i)];
                for (int j = i + 1; j < w; ++j) fvAhead[static_cast<size_t>(j)] = fvAhead[static_cast<size_t>(j) - 1] + 1;
            }
        }
        dictionary->hasSets(fvAheadPrefixes.data(), w, fAheadCount, fvAheadPrefixStored.data());
        // The first combinations matter only after a prefix not stored: those are looked up,
        // packed together; the others count as stored.
        int missing = 0;
        for (int r = 0; r < fAheadCount; ++r) {
            if (fvAheadPrefixStored[static_cast<size_t>(r)] != 0) continue;
            if (missing != r) {
                std::copy_n(&fvAheadFirsts[static_cast<size_t>(r * (w + 1))], w + 1,
                            &fvAheadFirsts[static_cast<size_t>(missing * (w + 1))]);
            }
            ++missing;
        }
        dictionary->hasSets(fvAheadFirsts.data(), w + 1, missing, fvAheadFirstStored.data());
        for (int r = fAheadCount - 1; r >= 0; --r) {
            fvAheadFirstStored[static_cast<size_t>(r)] =
                fvAheadPrefixStored[static_cast<size_t>(r)] != 0 ? 1 : fvAheadFirstStored[static_cast<size_t>(--missing)];
        }
    }
    const size_t at = static_cast<size_t>(fAheadNext++);
    return {fvAheadPrefixStored[at] != 0, fvAheadFirstStored[at] != 0};
}

void AprioriTransactionManager::CompleteInBatches(SetDictionary* dictionary, int j, int last) {
    // The j-sets come in groups sharing their first j - 1 positions (the prefix). Where the
    // prefix is stored, every set of the group is checked (a set not stored is passed over), so
    // the group is laid out and checked in a batch; checks only count, so their order does not
    // matter. Where it is not, the sets are checked one at a time until one is not stored, and
    // the rest of the group is skipped.
    int batched = 0;
    const auto flush = [&] {
        if (batched > 0) dictionary->checkTids(fvBatchItems.data(), j, batched, fTransactions);
        batched = 0;
    };
    First(fPositions, j);
    // Nothing is added while the counts are completed: the prefixes are looked up ahead.
    if (j >= 2) StartAhead(j - 1, last);
    bool done = false;
    while (!done) {
        bool prefixStored = true;
        bool firstStored = true;
        if (j >= 2) std::tie(prefixStored, firstStored) = NextAhead(dictionary);
        if (!prefixStored && !firstStored) {
            // The group's first set is stored nowhere: its check counts nothing and fails, and
            // the rest of the group is skipped.
            done = bigBump(fPositions, last);
            continue;
        }
        if (prefixStored) {
            for (int p = fPositions[j - 1]; p <= last; ++p) {
                if (batched == kBatchSets) flush();
                int* items = &fvBatchItems[static_cast<size_t>(batched * j)];
                for (int i = 0; i < j - 1; ++i) items[i] = fItems[fPositions[i]];
                items[j - 1] = fItems[p];
                ++batched;
            }
            fPositions[j - 1] = last;
            done = bump(fPositions, last);
            continue;
        }
        for (bool groupDone = false; !groupDone;) {
            if (!dictionary->hasSetCheckTid(fItems, fPositions, fTransactions)) {
                done = bigBump(fPositions, last);
                groupDone = true;
            } else {
                groupDone = fPositions[j - 1] == last;
                done = bump(fPositions, last);
                groupDone = groupDone || done;
            }
        }
    }
    flush();
}

namespace {

// The next r-combination of the positions 0 .. n - 1 in lexicographic order; false after the
// last.
bool NextCombination(int* c, int r, int n) {
    int i = r - 1;
    while (i >= 0 && c[i] == n - r + i) --i;
    if (i < 0) return false;
    ++c[i];
    for (int j = i + 1; j < r; ++j) c[j] = c[j - 1] + 1;
    return true;
}

// The longest set an indexed pass counts: the longest set that packs.
constexpr int kMaxIndexedLevel = kMaxPackedItems;

} // namespace

void AprioriTransactionManager::startPass(SetDictionary* dictionary, int k) {
    endPass();
    if (dictionary == nullptr || fSpillToDisk || k < 3 || k > kMaxIndexedLevel || k > fBatchWidth ||
        k > dictionary->getMaxLevel()) {
        return;
    }
    // No set may leave memory during the pass, and every set of k items must be one the pass
    // adds: then a set of k items is stored only when all its subsets of k - 1 items are, as a
    // set of k - 1 items is stored only when all its subsets of k - 2 items are (the previous
    // pass added it so, or, for pairs, the pairs left after their pass are the frequent ones,
    // whose items are stored). The indexed pass relies on both: it records the transaction's
    // sets of k - 1 items found under stored prefixes only, and counts the combinations of
    // positions that stay in a stored set of k - 1 items often enough.
    if (dictionary->getLeaveInMainStoreCount() != 0 || dictionary->getSmallQueueHead() != nullptr ||
        dictionary->CountSetsOfSize(k) != 0) {
        return;
    }
    for (int level = k - 2; level <= k - 1; ++level) {
        const HashtablePair& table = *dictionary->getLevel(level);
        for (const_HashIterator it = table.begin(); it != table.end(); ++it) {
            std::uint64_t key = 0;
            if (it->counter == nullptr || !PackSet(*it->set, key)) {
                fPassIndex.clear();
                return;
            }
            fPassIndex.insert(key, PassEntry{it->counter, it->counter->getOrdinalOfEntry(), 0});
        }
    }
    fIndexedLevel = k;
}

void AprioriTransactionManager::endPass() {
    fPassIndex.forEach([](PassEntry& e) {
        if (e.pending > 0) e.counter->setCount(e.counter->getCount() + e.pending);
    });
    // The slots go too: a later pass, or none, may need far fewer.
    fPassIndex = PackedKeyMap<PassEntry, NoCounter>();
    fIndexedLevel = 0;
}

void AprioriTransactionManager::IndexAdded(std::uint64_t key, SetCounter* counter) {
    fPassIndex.insert(key, PassEntry{counter, fTransactions, 0});
}

bool AprioriTransactionManager::FitsIndex(int k) const {
    if (fIndexedLevel != k || fItemCount > kMaxRecordedPositions) return false;
    if (fItemCount == 0) return true;
    const std::uint64_t limit = std::uint64_t{1} << PackedBitsPerItem(k);
    if (fItems[0] < 0 || static_cast<std::uint64_t>(fItems[fItemCount - 1]) >= limit) return false;
    return fItemCount < k - 1 || Binomial(fItemCount, k - 1) <= kMaxRecorded;
}

AkStatus AprioriTransactionManager::HandleIndexed(SetDictionary* dictionary, int k) {
    const int m = fItemCount;
    const int last = m - 1;
    const int w = k - 1;
    const int tid = fTransactions;
    const int* items = fItems.getData();
    if (m < w) return AkStatus();

    // The completion: the sets of w items come in groups sharing their first w - 1 positions
    // (the prefix), as in the pass without the index. Each answer is recorded at the set's
    // rank, and each position counts the stored sets holding it.
    fvRecord.assign(static_cast<size_t>(Binomial(m, w)), 0);
    std::fill_n(fvUses.begin(), m, 0);
    int q[kMaxIndexedLevel];
    int combination[kMaxIndexedLevel];
    for (int i = 0; i < w - 1; ++i) q[i] = i;
    const int completionBits = PackedBitsPerItem(w);
    const std::uint64_t completionHead = PackedCountField(w);
    do {
        std::uint64_t partial = 0;
        std::uint64_t rank = 0;
        for (int i = 0; i < w - 1; ++i) {
            combination[i] = items[q[i]];
            partial = (partial << completionBits) | static_cast<std::uint64_t>(items[q[i]]);
            rank += Binomial(q[i], i + 1);
        }
        std::uint64_t prefixKey = 0;
        PackItems(combination, w - 1, prefixKey);
        const bool prefixStored = fPassIndex.find(prefixKey) != nullptr;
        int found = 0;
        for (int p = q[w - 2] + 1; p <= last; ++p) {
            const std::uint64_t key =
                completionHead | (partial << completionBits) | static_cast<std::uint64_t>(items[p]);
            PassEntry* e = fPassIndex.find(key);
            if (e == nullptr) {
                // Under a prefix not stored, the first set not stored ends the group.
                if (!prefixStored) break;
                continue;
            }
            fvRecord[static_cast<size_t>(rank + Binomial(p, w))] = 1;
            if (e->ordinal > tid) ++e->pending;
            ++fvUses[static_cast<size_t>(p)];
            ++found;
        }
        for (int i = 0; i < w - 1; ++i) fvUses[static_cast<size_t>(q[i])] += found;
    } while (NextCombination(q, w - 1, last));
    if (m < k) return AkStatus();

    // The steps of the counting: a group of a stored prefix (w positions, the last at p) takes
    // last - p steps, any other group one. In colexicographic order the combinations whose
    // last position is p have the ranks C(p, w) to C(p + 1, w) - 1.
    int steps = 0;
    for (int p = w - 1; p < last; ++p) {
        for (std::uint64_t r = Binomial(p, w); r < Binomial(p + 1, w); ++r) {
            steps += fvRecord[static_cast<size_t>(r)] != 0 ? last - p : 1;
        }
    }

    // A position held by fewer than w stored sets of w items is in no combination of k items
    // whose subsets are all stored, so it is in no stored set of k items and starts none.
    fvKept.clear();
    for (int p = 0; p < m; ++p) {
        if (fvUses[static_cast<size_t>(p)] >= w) fvKept.push_back(p);
    }
    const int kept = static_cast<int>(fvKept.size());
    if (kept >= k) {
        const int countingBits = PackedBitsPerItem(k);
        const std::uint64_t countingHead = PackedCountField(k);
        int t[kMaxIndexedLevel];
        int o[kMaxIndexedLevel];
        std::uint64_t dropRank[kMaxIndexedLevel];
        for (int i = 0; i < w; ++i) t[i] = i;
        do {
            std::uint64_t rank = 0;
            for (int i = 0; i < w; ++i) {
                o[i] = fvKept[static_cast<size_t>(t[i])];
                rank += Binomial(o[i], i + 1);
            }
            if (fvRecord[static_cast<size_t>(rank)] == 0) continue;
            std::uint64_t partial = 0;
            for (int j = 0; j < w; ++j) {
                partial = (partial << countingBits) | static_cast<std::uint64_t>(items[o[j]]);
                // The rank of the prefix without position j.
                std::uint64_t r = 0;
                for (int i = 0; i < w; ++i) {
                    if (i != j) r += Binomial(o[i], i < j ? i + 1 : i);
                }
                dropRank[j] = r;
            }
            for (int u = t[w - 1] + 1; u < kept; ++u) {
                const int p = fvKept[static_cast<size_t>(u)];
                const std::uint64_t key =
                    countingHead | (partial << countingBits) | static_cast<std::uint64_t>(items[p]);
                if (PassEntry* e = fPassIndex.find(key)) {
                    ++e->pending;
                    continue;
                }
                // Not stored: added when its other subsets of w items are stored too.
                const std::uint64_t top = Binomial(p, w);
                bool all = true;
                for (int j = w - 1; j >= 0 && all; --j) {
                    all = fvRecord[static_cast<size_t>(dropRank[j] + top)] != 0;
                }
                if (!all) continue;
                for (int i = 0; i < w; ++i) combination[i] = items[o[i]];
                combination[w] = items[p];
                auto* counter = new SetCounter(1, tid);
                if (dictionary->addSet(combination, k, counter) != SetDictionary::kStored) {
                    Diagnostics() << "Add not OK!" << '\n';
                    Diagnostics().flush();
                    return BS::Error(BS::kDictionary);
                }
                IndexAdded(key, counter);
            }
        } while (NextCombination(t, w, kept - 1));
    }
    fAverageBump = (steps + (fTransactions - 1) * fAverageBump) / fTransactions;
    return AkStatus();
}

AkStatus AprioriTransactionManager::handleTransaction(SetDictionary* dictionary, const Transaction& t, int k) {
    const int m = t.GetNumItems();
    fvRead.clear();
    for (int i = 0; i < m; ++i) {
        const int item = t.GetItem(i);
        if (k < 2 || dictionary->itemOk(item)) fvRead.push_back(item);
    }
    std::sort(fvRead.begin(), fvRead.end());
    fvRead.erase(std::unique(fvRead.begin(), fvRead.end()), fvRead.end());
    if (static_cast<int>(fvRead.size()) > fMaxTranLength) return BS::Error(BS::kSetRefused);

    ++fTransactions;
    fItems.clear();
    if (k < 2) {
        dictionary->incrementCount(fItems); // the empty set counts the transactions
        const int n = static_cast<int>(fvRead.size());
        if (n <= Room(dictionary) && dictionary->getMaxLevel() >= 1) {
            // Every add finds room, so none fails and the batch counts as the loop below.
            dictionary->incrementCounts(fvRead.data(), 1, n, [&](int r) {
                dictionary->addSet(&fvRead[static_cast<size_t>(r)], 1, new SetCounter(1, fTransactions));
            });
            return AkStatus();
        }
        for (int item : fvRead) {
            fItems.clear();
            fItems.add(item);
            if (dictionary->incrementCount(fItems) != nullptr) continue;
            if (dictionary->addSet(fItems, new SetCounter(1, fTransactions)) != SetDictionary::kStored) {
                Diagnostics() << "Add not OK for item=" << item << '\n';
                Diagnostics().flush();
                return BS::Error(BS::kDictionary);
            }
        }
        return AkStatus();
    }
    for (int item : fvRead) fItems.add(item);
    fItemCount = fItems.getSize();
    if (FitsIndex(k)) return HandleIndexed(dictionary, k);
    const int last = fItemCount - 1;

    // Completes the counts of the previous level's sets entered after this transaction's place.
    if (!fSpillToDisk && fItemCount >= k - 1) {
        if (k - 1 <= fBatchWidth && k - 1 <= dictionary->getMaxLevel()) {
            CompleteInBatches(dictionary, k - 1, last);
        } else {
            First(fPositions, k - 1);
            bool done = false;
            while (!done) {
                const bool stored = dictionary->hasSetCheckTid(fItems, fPositions, fTransactions);
                if (k < 3 || stored) {
                    done = bump(fPositions, last);
                } else {
                    done = SubsetStored(dictionary, k - 2) ? bump(fPositions, last) : bigBump(fPositions, last);
                }
            }
        }
    }

    if (fItemCount >= k) {
        // The combinations come in groups sharing their first k - 1 positions (the prefix). A
        // combination not stored is added when all its (k - 1)-subsets are stored; when its
        // prefix is not, the rest of the group is skipped. A group whose prefix is stored never
        // skips, so it is laid out and counted in a batch; the adds of a batch always find room,
        // so nothing is evicted and the stored (k - 1)-sets stay as they were when checked.
        const bool batching = k <= dictionary->getMaxLevel() && k <= fBatchWidth;
        // Without the small queue no stored set is evicted while the transaction is counted,
        // and a combination is only added in its own group: the prefixes and the groups' first
        // combinations can be looked up ahead.
        const bool ahead = batching && k >= 3 && dictionary->getLeaveInMainStoreCount() == 0 &&
                           dictionary->getSmallQueueHead() == nullptr;
        if (ahead) StartAhead(k - 1, last);
        int steps = 0;
        fBatched = 0;
        fAddFailed = false;
        First(fPositions, k);
        bool done = false;
        while (!done) {
            const int group = last - fPositions[k - 1] + 1;
            // The sets laid out so far are counted first when the group's adds could overfill.
            if (batching && fBatched + group > Room(dictionary) && !Flush(dictionary, k)) {
                return BS::Error(BS::kDictionary);
            }
            bool prefixStored = true;
            bool firstStored = true;
            if (ahead) std::tie(prefixStored, firstStored) = NextAhead(dictionary);
            bool batch = batching && fBatched + group <= Room(dictionary);
            bool prefixMissing = false;
            if (batch && k >= 3) {
                batch = ahead ? prefixStored : SubsetStored(dictionary, k - 1);
                prefixMissing = !batch;
            }
            if (batch) {
                for (int p = fPositions[k - 1]; p <= last; ++p) {
                    if (fBatched == kBatchSets && !Flush(dictionary, k)) return BS::Error(BS::kDictionary);
                    int* positions = &fvBatchPositions[static_cast<size_t>(fBatched * k)];
                    int* items = &fvBatchItems[static_cast<size_t>(fBatched * k)];
                    for (int j = 0; j < k - 1; ++j) positions[j] = fPositions[j];
                    positions[k - 1] = p;
                    for (int j = 0; j < k; ++j) items[j] = fItems[positions[j]];
                    ++fBatched;
                }
                steps += group;
                fPositions[k - 1] = last;
                done = bump(fPositions, last);
                continue;
            }
            if (prefixMissing && !(ahead ? firstStored : SubsetStored(dictionary, -1))) {
                // Counted one at a time, the group's first combination (stored nowhere) would be
                // found missing, its prefix not stored, nothing added and the group skipped:
                // nothing changes, so the laid-out sets can wait.
                ++steps;
                done = bigBump(fPositions, last);
                continue;
            }
            if (!Flush(dictionary, k)) return BS::Error(BS::kDictionary);
            // One at a time, as counted before batches: the group ends at its last combination
            // or when the prefix turns out not stored.
            bool groupDone = false;
            while (!groupDone) {
                ++steps;
                int missing = -1;
                if (dictionary->incrementCount(fItems, fPositions) == nullptr) {
                    missing = MissingSubset(dictionary, k, k - 1);
                    if (missing < 0 && !Add(dictionary)) return BS::Error(BS::kDictionary);
                }
                if (missing == k - 1) {
                    done = bigBump(fPositions, last);
                    groupDone = true;
                } else {
                    groupDone = fPositions[k - 1] == last;
                    done = bump(fPositions, last);
                }
            }
        }
        if (!Flush(dictionary, k)) return BS::Error(BS::kDictionary);
        fAverageBump = (steps + (fTransactions - 1) * fAverageBump) / fTransactions;
    }
    return AkStatus();
}

} // namespace ASSOC_NAMESPACE_800
