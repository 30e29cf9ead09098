#ifndef APRIORIFIT_APRIORITRANSACTIONMANAGER_H
#define APRIORIFIT_APRIORITRANSACTIONMANAGER_H

#include "carmafit/HostInterfaces.h"

#include "assocbase/SetDictionary.h"
#include "assocbase/SimpleArray.h"
#include "statbase/core/AkStatus.h"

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

private:
    // The positions 0, 1, ..., n - 1.
    static void First(OrderedArray& positions, int n);
    // positions without entry j, into fSubset.
    void Without(const OrderedArray& positions, int j);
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

    static constexpr int kBatchSets = 256;

    double fAverageBump = 0.0;
    OrderedArray fItems;
    int fItemCount = 0;
    OrderedArray fPositions;
    OrderedArray fSubset;
    int fMaxTranLength;
    int fMaxSetLength;
    int fTransactions;
    bool fSpillToDisk;
    std::vector<int> fvRead; // the transaction's items before they are made distinct
    std::vector<int> fvBatchItems;     // the laid-out combinations' items, k per combination
    std::vector<int> fvBatchPositions; // and their positions
    std::vector<int> fvSaved;          // the enumerated combination while a batch is counted
    int fBatched = 0;
    int fBatchWidth = 1; // the longest combination a batch holds
    bool fAddFailed = false;
};

} // namespace ASSOC_NAMESPACE_800

#endif
