#ifndef CARMAFIT_CARMATRANSACTIONMANAGER_H
#define CARMAFIT_CARMATRANSACTIONMANAGER_H

#include "carmafit/ArrayPool.h"
#include "carmafit/HostInterfaces.h"

#include "assocbase/SetCounter.h"
#include "assocbase/SetDictionary.h"
#include "statbase/core/AkStatus.h"

#include <istream>
#include <ostream>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

/// The per-transaction work of the CARMA builder: counting the stored sets a transaction holds
/// and adding candidates with a bound on what they missed (phase I), completing late sets
/// (phase II) and recounting (random phase II). Subsets are enumerated through an extension
/// list of stored sets grown item by item; arrays come from an ArrayPool. A transaction's
/// repeated items count once; one with more distinct items than the maximum transaction length
/// is refused with code 3 before anything is counted.
class CarmaTransactionManager {
public:
    CarmaTransactionManager(int maxSetLength, int maxTranLength);
    CarmaTransactionManager(const CarmaTransactionManager&) = delete;
    CarmaTransactionManager& operator=(const CarmaTransactionManager&) = delete;
    ~CarmaTransactionManager();

    /// Phase I. The OK status, or code 3 error (a set refused or a transaction too long) or
    /// 40001 error (the dictionary threw).
    AkCommon_820::AkStatus handleTransaction(SetDictionary* dictionary, const Transaction& t, double prevSigma,
                                             double sigma, double extensionThreshold);
    /// Phase II: completes the counts of the sets entered after this transaction's position.
    AkCommon_820::AkStatus handlePhaseIITrans(SetDictionary* dictionary, const Transaction& t);
    /// Random phase II: counts every stored set the transaction holds.
    AkCommon_820::AkStatus handlePhaseIITransRandom(SetDictionary* dictionary, const Transaction& t);
    /// Whether the L-set may enter: every subset but the one without position skip is stored,
    /// entered before this transaction and reaches sigma; bound gets the missed bound.
    bool extendable(SetDictionary* dictionary, int* bound, const int* set, int length, int skip, int startBound);

    int getNumberOfTransactions() const { return fTransactions; }
    void setNumberOfTransactions(int n) { fTransactions = n; }
    void setTotalTrans(int n) { fTotalTransactions = n; }
    void setLastSigma(double sigma) { fSigma = sigma; }
    int getNumberOfTransII() const { return fTransactionsII; }
    double getAverageTransactionLength() const { return fAverageTransactionLength; }
    int getMaximumTransactionLength() const { return fMaxTransactionLengthSeen; }
    double getAverageExtension() const { return fAverageExtension; }
    int getMaximumExtension() const { return fMaximumExtension; }
    int getLongestCandidate() const { return fLongestCandidate; }
    int getLongestAdded() const { return fLongestAdded; }
    /// The four saved statistics.
    void setStatistics(double averageExtension, int maximumExtension, int longestCandidate, int longestAdded);
    /// Frees the pool; the handlers then return at once.
    void clearArrays();

private:
    // Reads the transaction's distinct items, ascending, keeping only those the filter passes
    // (when filtered); false when more than the maximum transaction length remain.
    bool ReadItems(const SetDictionary& dictionary, const Transaction& t, bool filtered);
    void ClearExtensions();
    void Append(int* a, int length, SetCounter* counter);
    // A pool array of entry j's items with item inserted in order; position gets its place.
    int* Extend(size_t j, int item, int* position);

    std::vector<int> fvItems;
    int fItemCount = 0;
    std::vector<int> fvSubset;
    ArrayPool* fpPool = nullptr;
    int fTransactions = 0;
    int fTransactionsII = 0;
    double fSigma = 1.0;
    double fPrevSigma = 0.0;
    int fTotalTransactions = 0;
    std::vector<int*> fvExtArrays;
    std::vector<int> fvExtLengths;
    std::vector<SetCounter*> fvExtCounters;
    int fMaxSetLength;
    int fMaxTranLength;
    double fAverageTransactionLength = 0.0;
    int fMaxTransactionLengthSeen = 0;
    double fAverageExtension = 0.0;
    int fMaximumExtension = 0;
    int fLongestCandidate = 0;
    int fLongestAdded = 0;
};

} // namespace ASSOC_NAMESPACE_800

#endif
