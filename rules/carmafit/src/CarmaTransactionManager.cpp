/*
 * Counts item sets over two passes of the transactions, keeping them in a dictionary the caller
 * passes in. The first pass counts the stored sets found in a transaction and enters new ones with
 * a bound on the occurrences missed so far. The second pass either replays the transactions in the
 * same order, filling in what was missed and dropping sets that fall short, or counts without
 * regard to order. Sets being extended live in three parallel vectors whose arrays come from a
 * pool. The replay relies on the total and the sigma left by the first pass.
 */
#include "carmafit/CarmaTransactionManager.h"

#include "carmafit/CarmaStatus.h"
#include "carmafit/Tolerant.h"

#include <algorithm>
#include <limits>

namespace ASSOC_NAMESPACE_800 {

using AkCommon_820::AkStatus;

namespace {
// A counter's count with its missed bound (the most occurrences it can stand for), held at the
// int range.
int Reach(const SetCounter& c) {
    const long long sum = static_cast<long long>(c.getCount()) + c.getMaxMissed();
    return static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
}
} // namespace

CarmaTransactionManager::CarmaTransactionManager(int maxSetLength, int maxTranLength)
    : fvItems(static_cast<size_t>(maxTranLength < 1 ? 1 : maxTranLength)),
      fvSubset(static_cast<size_t>(maxSetLength < 1 ? 1 : maxSetLength)),
      fpPool(new ArrayPool(maxSetLength)),
      fMaxSetLength(maxSetLength),
      fMaxTranLength(maxTranLength) {
    const size_t reserve = static_cast<size_t>(maxSetLength) * static_cast<size_t>(maxSetLength);
    fvExtArrays.reserve(reserve);
    fvExtLengths.reserve(reserve);
    fvExtCounters.reserve(reserve);
}

CarmaTransactionManager::~CarmaTransactionManager() {
    // The listed arrays go back to the pool, so the list is emptied while the pool still exists.
    ClearExtensions();
    delete fpPool;
}

// Leaves the pool null, after which the three transaction handlers return a default status at once
// without counting.
void CarmaTransactionManager::clearArrays() {
    ClearExtensions();
    delete fpPool;
    fpPool = nullptr;
}

void CarmaTransactionManager::setStatistics(double averageExtension, int maximumExtension, int longestCandidate,
                                            int longestAdded) {
    fAverageExtension = averageExtension;
    fMaximumExtension = maximumExtension;
    fLongestCandidate = longestCandidate;
    fLongestAdded = longestAdded;
}

// Hands back the arrays only; the counters come from the dictionary and are just forgotten.
void CarmaTransactionManager::ClearExtensions() {
    for (size_t i = fvExtArrays.size(); i-- > 0;) {
        if (fpPool != nullptr) {
            fpPool->saveArray(fvExtArrays[i], fvExtLengths[i]);
        } else {
            delete[] fvExtArrays[i];
        }
    }
    fvExtArrays.clear();
    fvExtLengths.clear();
    fvExtCounters.clear();
}

void CarmaTransactionManager::Append(int* a, int length, SetCounter* counter) {
    fvExtArrays.push_back(a);
    fvExtLengths.push_back(length);
    fvExtCounters.push_back(counter);
}

// Fills fvItems with distinct items in ascending order by insertion, so 5, 2, 5, 9 becomes 2, 5,
// 9. The duplicate test comes before the length test, so a repeat is accepted even when the buffer
// is full; one distinct item more than fMaxTranLength gives false.
bool CarmaTransactionManager::ReadItems(const SetDictionary& dictionary, const Transaction& t, bool filtered) {
    fItemCount = 0;
    const int m = t.GetNumItems();
    for (int i = 0; i < m; ++i) {
        const int item = t.GetItem(i);
        if (filtered && !dictionary.itemOk(item)) continue;
        int* begin = fvItems.data();
        int* end = begin + fItemCount;
        int* at = std::lower_bound(begin, end, item);
        if (at != end && *at == item) continue; // a repeated item counts once
        if (fItemCount == fMaxTranLength) return false;
        std::copy_backward(at, end, end + 1);
        *at = item;
        ++fItemCount;
    }
    return true;
}

// Returns a pool array that the caller must either append or give back. {2, 9} with 5 gives {2, 5,
// 9} and position 1; the handlers feed items in ascending order, so for them the new item lands at
// the end.
int* CarmaTransactionManager::Extend(size_t j, int item, int* position) {
    const int length = fvExtLengths[j];
    const int* from = fvExtArrays[j];
    int* a = fpPool->getArray(length + 1);
    int p = 0;
    while (p < length && from[p] < item) {
        a[p] = from[p];
        ++p;
    }
    a[p] = item;
    std::copy(from + p, from + length, a + p + 1);
    *position = p;
    return a;
}

AkStatus CarmaTransactionManager::handleTransaction(SetDictionary* dictionary, const Transaction& t, double prevSigma,
                                                    double sigma, double extensionThreshold) {
    if (fpPool == nullptr) return AkStatus();
    try {
        if (!ReadItems(*dictionary, t, false)) return BuilderStatus::Error(BuilderStatus::kSetRefused);
        // extendable reads both sigmas and fTransactions from the object, so they are set before a
        // candidate is tested.
        fSigma = sigma;
        fPrevSigma = prevSigma;
        const int m = fItemCount;
        ++fTransactions;
        const int ntr = fTransactions;
        // Running mean: an average of 4 over two transactions and a third of 7 items give (7 + 2 *
        // 4) / 3 = 5.
        fAverageTransactionLength = (m + (ntr - 1) * fAverageTransactionLength) / ntr;
        fMaxTransactionLengthSeen = std::max(fMaxTransactionLengthSeen, m);
        ++fTotalTransactions;

        dictionary->incrementCount(fvItems.data(), 0);
        ClearExtensions();

        const int singletonThreshold = Tolerant::Ceiling(extensionThreshold);
        const int entryThreshold = Tolerant::Ceiling(ntr * sigma);
        // Caps the missed occurrences of a pair. With ntr 110, sigma 0.05 and prevSigma 0.1,
        // entryThreshold is 5.5 rounded up to 6, and this is 10.9 rounded down plus 1, which is
        // 11.
        const int pairBoundFloor = Tolerant::Floor((ntr - 1) * prevSigma) + 1;
        bool refused = false;
        for (int k = 0; k < m && !refused; ++k) {
            const int item = fvItems[static_cast<size_t>(k)];
            int* single = fpPool->getArray(1);
            single[0] = item;
            // Taken before the item itself is appended, so only sets of earlier items are extended
            // and no set receives the item twice.
            const size_t e = fvExtArrays.size();
            SetCounter* s = dictionary->incrementCount(item);
            if (s == nullptr) {
                // The dictionary frees what it refuses.
                if (dictionary->addSet(single, 1, new CarmaSetDescriptor(1, ntr, 0)) != SetDictionary::kStored) {
                    refused = true;
                }
                fLongestAdded = std::max(fLongestAdded, 1);
                fpPool->saveArray(single, 1);
                // A set entered just now is not appended, so its supersets wait for a later
                // transaction.
                continue;
            }
            if (s->getCount() < singletonThreshold || fMaxSetLength < 2) {
                fpPool->saveArray(single, 1);
                continue;
            }
            Append(single, 1, s);
            // Going up through j keeps subsets ahead of supersets. If all are stored, items 1, 2,
            // 3 yield {1}, {2}, {1,2}, {3}, {1,3}, {2,3}, {1,2,3}, so the subsets of a candidate
            // are counted for this transaction before it is tested.
            for (size_t j = 0; j < e; ++j) {
                int p = 0;
                int* a = Extend(j, item, &p);
                const int length = fvExtLengths[j] + 1;
                fLongestCandidate = std::max(fLongestCandidate, length);
                SetCounter* q = dictionary->incrementCount(a, length);
                if (q != nullptr) {
                    if (length < fMaxSetLength) {
                        Append(a, length, q);
                    } else {
                        fpPool->saveArray(a, length);
                    }
                    continue;
                }
                const SetCounter* parent = fvExtCounters[j];
                const int u = Reach(*parent);
                // A superset cannot occur more often than its parent, so a parent that cannot
                // reach the threshold rules it out.
                if (u < entryThreshold) {
                    fpPool->saveArray(a, length);
                    continue;
                }
                int bound = 0;
                bool add = false;
                if (length == 2) {
                    // Both counts already include this transaction, which the new descriptor
                    // counts itself, hence the - 1 here and the + 1 below. Counts of 8 and 12 with
                    // a floor of 11 give a bound of 7, and a threshold of 6 passes because 6 <= 8.
                    bound = std::min(std::min(s->getCount() - 1, u - 1), pairBoundFloor);
                    add = entryThreshold <= bound + 1;
                } else {
                    add = extendable(dictionary, &bound, a, length, p, u - 1);
                }
                if (add) {
                    if (dictionary->addSet(a, length, new CarmaSetDescriptor(1, ntr, bound)) != SetDictionary::kStored) {
                        refused = true;
                    }
                    fLongestAdded = std::max(fLongestAdded, length);
                }
                fpPool->saveArray(a, length);
                if (refused) break;
            }
        }
        const int size = static_cast<int>(fvExtArrays.size());
        fMaximumExtension = std::max(fMaximumExtension, size);
        fAverageExtension = (size + (ntr - 1) * fAverageExtension) / ntr;
        if (refused) return BuilderStatus::Error(BuilderStatus::kSetRefused);
        return AkStatus();
    } catch (...) {
        return BuilderStatus::Error(BuilderStatus::kDictionary);
    }
}

// Tests a candidate by its subsets that are one item shorter, and writes *bound only when it
// returns true. The subset without position skip is the parent, which the caller has checked and
// passes in as startBound; a negative skip tests them all.
bool CarmaTransactionManager::extendable(SetDictionary* dictionary, int* bound, const int* set, int length, int skip,
                                         int startBound) {
    const int ntr = fTransactions;
    const int c = ntr - 1;
    int b = skip < 0 ? c : std::min(Tolerant::Floor(c * fPrevSigma) + length - 1, std::min(startBound, c));
    for (int i = 0; i < length; ++i) {
        if (i == skip) continue;
        int n = 0;
        for (int j = 0; j < length; ++j) {
            if (j != i) fvSubset[static_cast<size_t>(n++)] = set[j];
        }
        const SetCounter* d = dictionary->getDescriptor(fvSubset.data(), n);
        // A subset must have been entered by an earlier transaction, not by the current one.
        if (d == nullptr || d->getOrdinalOfEntry() >= ntr) return false;
        const int reach = Reach(*d);
        if (static_cast<double>(reach) / ntr < fSigma) return false;
        // The candidate can have been missed no more often than its rarest subset could have
        // occurred before now.
        b = std::min(b, reach - 1);
    }
    *bound = b;
    return true;
}

// Needs the transactions in first pass order, because fTransactionsII is compared with the ordinal
// at which each set was entered. For a set entered at 50, transactions 1 to 49 add their missed
// occurrences, and from 50 on the first pass has already counted them.
AkStatus CarmaTransactionManager::handlePhaseIITrans(SetDictionary* dictionary, const Transaction& t) {
    if (fpPool == nullptr) return AkStatus();
    try {
        ++fTransactionsII;
        const int n2 = fTransactionsII;
        if (!ReadItems(*dictionary, t, true)) return BuilderStatus::Error(BuilderStatus::kSetRefused);
        ClearExtensions();
        const int threshold = Tolerant::Ceiling(fTotalTransactions * fSigma);
        for (int k = 0; k < fItemCount; ++k) {
            const int item = fvItems[static_cast<size_t>(k)];
            const size_t e = fvExtArrays.size();
            int* single = fpPool->getArray(1);
            single[0] = item;
            // Single items carry no counter here: they are not recounted and serve only as
            // starting points for longer sets.
            Append(single, 1, nullptr);
            for (size_t j = 0; j < e; ++j) {
                if (fvExtLengths[j] >= fMaxSetLength) continue;
                int p = 0;
                int* a = Extend(j, item, &p);
                const int length = fvExtLengths[j] + 1;
                SetCounter* d = dictionary->getDescriptor(a, length);
                if (d == nullptr) {
                    fpPool->saveArray(a, length);
                    continue;
                }
                const int o = d->getOrdinalOfEntry();
                if (o > n2) {
                    d->incrementCount(); // phase I missed this occurrence
                } else if (o == n2 && d->getCount() < threshold) {
                    dictionary->remove(a, length);
                    fpPool->saveArray(a, length);
                    continue;
                }
                Append(a, length, d);
            }
        }
        return AkStatus();
    } catch (...) {
        return BuilderStatus::Error(BuilderStatus::kDictionary);
    }
}

// Reads no entry ordinals, so the order of the transactions does not matter. A longer set is
// reached through its leading items, {1,2,3} by way of {1,2}, and is counted only if that shorter
// set is stored as well.
AkStatus CarmaTransactionManager::handlePhaseIITransRandom(SetDictionary* dictionary, const Transaction& t) {
    if (fpPool == nullptr) return AkStatus();
    try {
        ++fTransactionsII;
        if (!ReadItems(*dictionary, t, true)) return BuilderStatus::Error(BuilderStatus::kSetRefused);
        ClearExtensions();
        dictionary->incrementCount(fvItems.data(), 0);
        for (int k = 0; k < fItemCount; ++k) {
            const int item = fvItems[static_cast<size_t>(k)];
            const size_t e = fvExtArrays.size();
            SetCounter* s = dictionary->incrementCount(item);
            if (s == nullptr) continue;
            int* single = fpPool->getArray(1);
            single[0] = item;
            Append(single, 1, s);
            for (size_t j = 0; j < e; ++j) {
                if (fvExtLengths[j] >= fMaxSetLength) continue;
                int p = 0;
                int* a = Extend(j, item, &p);
                const int length = fvExtLengths[j] + 1;
                SetCounter* q = dictionary->incrementCount(a, length);
                // The count has been taken by now; a set of full length is merely not kept for
                // extension.
                if (q != nullptr && length < fMaxSetLength) {
                    Append(a, length, q);
                } else {
                    fpPool->saveArray(a, length);
                }
            }
        }
        return AkStatus();
    } catch (...) {
        return BuilderStatus::Error(BuilderStatus::kDictionary);
    }
}

} // namespace ASSOC_NAMESPACE_800
