#include "apriorifit/AprioriTransactionManager.h"

#include "carmafit/CarmaStatus.h"

#include "assocbase/SetCounter.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>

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
      fSubset(maxSetLength < 1 ? 1 : maxSetLength, 2),
      fMaxTranLength(maxTranLength),
      fMaxSetLength(maxSetLength),
      fTransactions(transactions),
      fSpillToDisk(spillToDisk) {
    fvRead.reserve(static_cast<size_t>(maxTranLength < 1 ? 1 : maxTranLength));
    fBatchWidth = maxSetLength < 1 ? 1 : maxSetLength;
    const size_t width = static_cast<size_t>(fBatchWidth);
    fvBatchItems.resize(kBatchSets * width);
    fvBatchPositions.resize(kBatchSets * width);
    fvSaved.reserve(width);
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

void AprioriTransactionManager::Without(const OrderedArray& positions, int j) {
    fSubset.clear();
    for (int i = 0; i < positions.getSize(); ++i) {
        if (i != j) fSubset.add(positions[i]);
    }
}

bool AprioriTransactionManager::Add(SetDictionary* dictionary) {
    // The dictionary frees a counter it refuses.
    if (dictionary->addSet(fItems, fPositions, new SetCounter(1, fTransactions)) == SetDictionary::kStored) return true;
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
        Without(fPositions, j);
        if (!dictionary->hasSet(fItems, fSubset)) return j;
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
    const int last = fItemCount - 1;

    // Completes the counts of the previous level's sets entered after this transaction's place.
    if (!fSpillToDisk && fItemCount >= k - 1) {
        First(fPositions, k - 1);
        bool done = false;
        while (!done) {
            const bool stored = dictionary->hasSetCheckTid(fItems, fPositions, fTransactions);
            if (k < 3 || stored) {
                done = bump(fPositions, last);
            } else {
                Without(fPositions, k - 2);
                done = dictionary->hasSet(fItems, fSubset) ? bump(fPositions, last) : bigBump(fPositions, last);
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
            bool batch = batching && fBatched + group <= Room(dictionary);
            if (batch && k >= 3) {
                Without(fPositions, k - 1);
                batch = dictionary->hasSet(fItems, fSubset);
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
