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
        First(fPositions, k);
        int steps = 0;
        bool done = false;
        while (!done) {
            ++steps;
            if (dictionary->incrementCount(fItems, fPositions) != nullptr) {
                done = bump(fPositions, last);
                continue;
            }
            int missing = -1;
            if (k >= 3) {
                for (int j = k - 1; j >= 0; --j) {
                    Without(fPositions, j);
                    if (!dictionary->hasSet(fItems, fSubset)) {
                        missing = j;
                        break;
                    }
                }
            }
            if (missing < 0) {
                if (!Add(dictionary)) return BS::Error(BS::kDictionary);
                done = bump(fPositions, last);
            } else {
                done = missing == k - 1 ? bigBump(fPositions, last) : bump(fPositions, last);
            }
        }
        fAverageBump = (steps + (fTransactions - 1) * fAverageBump) / fTransactions;
    }
    return AkStatus();
}

} // namespace ASSOC_NAMESPACE_800
