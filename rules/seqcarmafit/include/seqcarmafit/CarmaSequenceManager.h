#ifndef SEQCARMAFIT_CARMASEQUENCEMANAGER_H
#define SEQCARMAFIT_CARMASEQUENCEMANAGER_H

// The per-customer work of the sequence builder. Phase I counts every stored sequence a customer
// holds once and grows candidates by same-time and different-set extension under the time
// constraints, admitting a candidate only when all its immediate subsequences are stored and
// frequent enough. The phase-II handlers complete the counts (counting pass) or count every
// stored sequence again with its time gaps (recounting pass); they add nothing.

#include "seqbase/NTSequence.h"
#include "seqbase/Sequence.h"
#include "seqbase/SequenceCounter.h"
#include "seqbase/SequenceDictionary.h"
#include "seqcarmafit/SeqCarmaSettings.h"
#include "statbase/core/AkStatus.h"

#include <atomic>
#include <vector>

namespace SEQUENCE_NAMESPACE_800 {

// Trace lines of phase I on the standard output; off at load and set by nobody but a debugger
// or a test.
extern bool kTraceOnPhaseI;

class CarmaSequenceManager {
public:
    CarmaSequenceManager(SequenceDictionary* dictionary, SeqCarmaSettings settings);
    CarmaSequenceManager(const CarmaSequenceManager&) = delete;
    CarmaSequenceManager& operator=(const CarmaSequenceManager&) = delete;
    ~CarmaSequenceManager();

    // Phase I for customer number c (1 for the first).
    AkCommon_820::AkStatus handleSequence(const Sequence* s, double previousAverage, double sigma, double threshold,
                                          int customer, bool trace);
    // Counting pass: completes the counts of sequences that entered after the customer in phase I.
    AkCommon_820::AkStatus handlePhaseIISequence(const Sequence* s, bool trace, int largest);
    // Recounting pass: counts every stored sequence from zero, with gap statistics when time
    // statistics are on. Call beginRecountPass before its first customer.
    AkCommon_820::AkStatus handlePhaseIINewData(const Sequence* s, bool trace, int largest);
    // Starts a recounting pass: no sequence counts as met in it yet.
    // (A recount that follows other handling starts a pass by itself.)
    void beginRecountPass() {
        ++fRecountPass;
        fInRecount = true;
    }

    // Starts a phase-II pass: its customers are numbered from 1 again.
    void beginPhaseIIPass() { fPhaseIICustomers = 0; }

    void setCancel() { fCancelled.store(true); }
    int getNumberOfSequences() const;
    double getMeanCountsPerCustomer() const { return fMeanOperations; }
    double getMeanQueueSize() const { return fMeanQueue; }
    int getPhaseIICustomers() const { return fPhaseIICustomers; }

    // A sequence as rows (row i: item count, then items), one time per set, and its set count.
    static void toArray(const Sequence* s, int** rows, double* times, int& n);
    // A new Sequence (the caller's) of n timed sets from rows.
    static Sequence* toSequence(int** rows, const double* times, int n);

private:
    // Row buffers with their times.
    struct Rows {
        std::vector<std::vector<int>> fvData;
        std::vector<int*> fvRows;
        std::vector<double> fvStarts;
        std::vector<double> fvEnds;
        int fSets = 0;
        void Allocate(int rows, int width);
        int** rows() { return fvRows.data(); }
        int Size() const;
    };
    struct Queue {
        std::vector<PackedSequence*> fvEntries;
        int fLength = 0;
    };

    void CountCustomer(int operations, int divisor);
    void Push(Queue& queue, int** rows, const double* starts, const double* ends, int n);
    void addToExtSeq(int** rows, const double* starts, const double* ends, int n, bool allowDuplicates);
    void addToSameTimeExtSeq(int** rows, const double* starts, int n);
    int combineSameTimeSequence(const PackedSequence& entry, int item, Rows& out);
    int combineSequence(int k, const int* items, int size, double t);
    bool mergeSequence(long long pattern, const PackedSequence& source);
    bool GapsAndWindowOk() const;
    bool SetsWithinMaxItems() const;
    void AddNew(int** rows, int n, int maxMissed);
    void SameTimeItem(int item, double t, double threshold, bool trace);
    void SameTimeItemPhaseII(int item, double t, int largest);

    enum class Pass { kPhaseI, kCounting, kRecount };
    void ExtendDifferentSets(Pass pass, bool trace, int first, int last, const int* items, int size, double t,
                             int largest);
    void Consider(Pass pass, long long pattern, bool trace, int largest);
    void considerSequencePhaseI(int r, bool trace);
    void considerSequencePhaseII(long long pattern, int r, int largest);
    void considerSequencePhaseIINewData(long long pattern, int r, int largest);
    bool extendable(int& maxMissed, int** rows, int n, int maxSize, bool trace);
    bool SubsequenceOk(int& d, bool trace);
    void doGapStats(SequenceCounter* counter, double gap);
    AkCommon_820::AkStatus RunPhaseII(const Sequence* s, bool trace, int largest, Pass pass);

    SequenceDictionary* fpMain;
    SequenceDictionary* fpCounted;
    SequenceDictionary* fpQueueIndex;
    Rows fCheck;
    SeqCarmaSettings fSettings;
    PackedSequence fMergeSource;
    std::atomic<bool> fCancelled{false};
    int fCustomer = 0;
    int fPhaseIICustomers = 0;
    int fInStoreLimit;
    int fInStoreCount = 0;
    Queue fExtQueue;
    Queue fSameQueue;
    Rows fWork;
    Rows fSameResult;
    std::vector<int> fvMergeBuffer;
    std::vector<int> fvSegments;
    double fSigma = 0.0;
    double fPreviousAverage = 0.0;
    double fMeanQueue = 0.0;
    double fMaxWindow;
    double fSlidingWindow;
    int fOperations = 0;
    double fMeanOperations = 0.0;
    int fMaxSize;
    int fMaxItems;
    int fRecountPass = 0;
    bool fInRecount = false;
    CarmaSequenceDescriptor fTemplate{0, 0, 0};
    CarmaSequenceDescriptor fPositionTemplate{0, 0, 0};
};

} // namespace SEQUENCE_NAMESPACE_800

#endif
