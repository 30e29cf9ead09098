#ifndef APRIORIFIT_APRIORITRANSACTIONMANAGER_H
#define APRIORIFIT_APRIORITRANSACTIONMANAGER_H

#include "carmafit/HostInterfaces.h"

#include "assocbase/PackedKeyMap.h"
#include "assocbase/SetDictionary.h"
#include "assocbase/SimpleArray.h"
#include "statbase/core/AkStatus.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

/// Counts one level of candidate item sets in one transaction: the transaction's accepted items
/// are enumerated as k-item combinations (positions into the items) in lexicographic order; a
/// stored combination is counted, a new one is stored when all its (k - 1)-subsets are, and all
/// combinations sharing a prefix that is not stored are skipped at once. Repeated items count
/// once; a transaction with more distinct items than the maximum transaction length is refused
/// with code 3 before anything is counted.
class AprioriTransactionManager {
public:
    AprioriTransactionManager(int maxTranLength, int maxSetLength, int transactions, bool spillToDisk);

    /// The OK status, or code 3 error (too many items) or 40001 error (a set refused).
    AkCommon_820::AkStatus handleTransaction(SetDictionary* dictionary, const Transaction& t, int level);
    /// The next combination of the same size with entries at most last; true when there is none.
    static bool bump(OrderedArray& positions, int last);
    /// The next combination whose prefix (all entries but the last) differs; true when none.
    static bool bigBump(OrderedArray& positions, int last);

    int getNumberOfTransactions() const { return fTransactions; }
    double getAverageBump() const { return fAverageBump; }
    /// A new pass: no transactions, no steps.
    void reset() {
        fTransactions = 0;
        fAverageBump = 0.0;
    }

    /// Called before a pass over the sets of k items reads its first transaction. When the pass
    /// can neither evict nor spill a set and starts with no set of k items, the sets of k - 2
    /// and k - 1 items are indexed by their packed items for the pass, and the sets it adds
    /// join them: the pass's lookups then read the index, and the counts it makes wait there
    /// until endPass. Every count, add and step is what the pass makes without the index.
    void startPass(SetDictionary* dictionary, int k);
    /// Ends the pass: the counts waiting in the index go to the sets' counters. Nothing when no
    /// pass is indexed.
    void endPass();

private:
    // The positions 0, 1, ..., n - 1.
    static void First(OrderedArray& positions, int n);
    // Copies the items at fPositions without entry j (all of them for j = -1) to fvSubset;
    // answers how many.
    int GatherSubset(int j);
    // Whether the items at fPositions without entry j (all of them for j = -1) form a set stored
    // in memory or on disk.
    bool SubsetStored(const SetDictionary* dictionary, int j);
    // Stores the combination with a new counter; false (after the message) on a refusal.
    bool Add(SetDictionary* dictionary);
    // How many more sets the dictionary stores before it must evict or spill.
    static int Room(const SetDictionary* dictionary);
    // The largest j <= from whose subset without position j is not stored; -1 when all are
    // (and always below 3 items, whose subsets are not checked).
    int MissingSubset(SetDictionary* dictionary, int k, int from);
    // Counts the laid-out combinations in one batch, adding the new ones whose subsets are all
    // stored; false when an add was refused.
    bool Flush(SetDictionary* dictionary, int k);
    // The completion of the previous level's counts (hasSetCheckTid of the transaction's j-sets
    // of items 0..last, those with a missing prefix skipped) in batches.
    void CompleteInBatches(SetDictionary* dictionary, int j, int last);
    // The groups' prefixes looked up ahead, in batches: the w-combinations of the positions 0 to
    // last - 1 in lexicographic order, each with the combination of w + 1 positions that starts
    // its group (the prefix and the position after its last). Only while the stored sets of w
    // and w + 1 items cannot change other than by the sets the caller adds to its own groups.
    void StartAhead(int w, int last);
    // The next prefix in that order: whether it is stored, and whether its group's first
    // combination is (in memory or on disk).
    std::pair<bool, bool> NextAhead(const SetDictionary* dictionary);

    // A set the indexed pass looks up: its counter, its entry ordinal and the counts it waits
    // for, kept in the index's slot so that a count touches one place.
    struct PassEntry {
        SetCounter* counter = nullptr;
        int ordinal = 0;
        int pending = 0;
    };
    struct NoCounter {
        bool operator()(const PassEntry& e) const { return e.counter == nullptr; }
    };
    // Whether the transaction's sets of k items pack (PackItems) and its combinations of k - 1
    // positions can be recorded.
    bool FitsIndex(int k) const;
    // The indexed pass's handling of the transaction in fItems.
    AkCommon_820::AkStatus HandleIndexed(SetDictionary* dictionary, int k);
    // Enters a set the pass added with its counter.
    void IndexAdded(std::uint64_t key, SetCounter* counter);
    std::uint64_t Binomial(int n, int r) const {
        return fvBinomial[static_cast<size_t>(n) * (kMaxRecordedPositions + 1) + static_cast<size_t>(r)];
    }

    static constexpr int kBatchSets = 256;
    // The indexed pass records the answers for a transaction's combinations of k - 1 positions
    // by their rank, for transactions of at most kMaxRecordedPositions items with at most
    // kMaxRecorded such combinations; longer transactions take the pass's other road.
    static constexpr int kMaxRecordedPositions = 64;
    static constexpr std::uint64_t kMaxRecorded = std::uint64_t{1} << 16;

    double fAverageBump = 0.0;
    OrderedArray fItems;
    int fItemCount = 0;
    OrderedArray fPositions;
    std::vector<int> fvSubset;
    int fMaxTranLength;
    [[maybe_unused]] int fMaxSetLength;
    int fTransactions;
    bool fSpillToDisk;
    std::vector<int> fvRead; // the transaction's items before they are made distinct
    std::vector<int> fvBatchItems;     // the laid-out combinations' items, k per combination
    std::vector<int> fvBatchPositions; // and their positions
    std::vector<int> fvSaved;          // the enumerated combination while a batch is counted
    int fBatched = 0;
    int fBatchWidth = 1; // the longest combination a batch holds
    bool fAddFailed = false;
    // The look-ahead of the prefixes: the next prefix to lay out (fAheadEnd once all are), the
    // laid-out prefixes' and first combinations' items and answers.
    std::vector<int> fvAhead;
    bool fAheadEnd = true;
    int fAheadWidth = 0;
    int fAheadLast = 0;
    std::vector<int> fvAheadPrefixes;
    std::vector<int> fvAheadFirsts;
    std::vector<char> fvAheadPrefixStored;
    std::vector<char> fvAheadFirstStored;
    int fAheadCount = 0;
    int fAheadNext = 0;
    // The indexed pass: its level (0 when no pass is indexed), its sets and their index.
    int fIndexedLevel = 0;
    PackedKeyMap<PassEntry, NoCounter> fPassIndex;
    // C(n, r) for n and r up to kMaxRecordedPositions; per transaction, the answers for its
    // combinations of k - 1 positions (1 stored, 0 not) by rank, per position the stored ones
    // holding it, and the positions kept for the combinations of k.
    std::vector<std::uint64_t> fvBinomial;
    std::vector<signed char> fvRecord;
    std::vector<int> fvUses;
    std::vector<int> fvKept;
};

} // namespace ASSOC_NAMESPACE_800

#endif
