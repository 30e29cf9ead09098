#ifndef SEQBASE_SEQUENCEDICTIONARY_H
#define SEQBASE_SEQUENCEDICTIONARY_H

// The leveled store of counted sequences: level k holds the sequences of exactly k items, each
// with its counter; level 0 holds the empty sequence, whose count is the number of counted
// customer sequences. A sequence of levelCount or more items is never stored and never found.

#include "seqbase/HashtableSQPair.h"
#include "seqbase/SeqDictionarySettings.h"
#include "seqbase/SeqRules.h"
#include "seqbase/Sequence.h"
#include "seqbase/SequenceSemiLattice.h"
#include "statbase/core/AkStatus.h"

#include <atomic>
#include <iosfwd>
#include <map>
#include <set>
#include <vector>

namespace SEQUENCE_NAMESPACE_800 {

// Orders pointers to compact sequences by the pointed-to values: ascending with direction 0,
// descending otherwise.
template <typename T>
class SeqCarmaCmp {
public:
    explicit SeqCarmaCmp(int direction = 0) : fDirection(direction) {}
    bool operator()(const T* a, const T* b) const { return fDirection == 0 ? *a < *b : *b < *a; }

private:
    int fDirection;
};

class SequenceDictionary final : public SequenceSemiLattice {
public:
    // Default settings with the given level count. DictionaryFailure for a level count outside
    // 1..32 or when memory runs out.
    explicit SequenceDictionary(int levelCount);
    // DictionaryFailure for unusable settings or when memory runs out.
    explicit SequenceDictionary(SeqDictionarySettings settings);
    // Over levelCount tables the caller filled (an array made with new[]); takes both.
    // DictionaryFailure (the caller keeping the tables) for a level count outside 1..32.
    SequenceDictionary(HashtableSQPair** tables, int levelCount);
    // A shell to be filled by readObject or readObjectXML.
    SequenceDictionary();
    SequenceDictionary(const SequenceDictionary&) = delete;
    SequenceDictionary& operator=(const SequenceDictionary&) = delete;
    ~SequenceDictionary();  // not virtual: never destroyed through the interface

    // Builds the storage (releasing any earlier one). DictionaryFailure for unusable settings or
    // when memory runs out.
    void createDictionary(SeqDictionarySettings settings);
    // Stores the empty sequence with a fresh counter in level 0.
    void defineLevel0();
    // Only the empty sequence with count 0 remains.
    void reset();

    bool hasSequence(int** sets, int n);
    NTSequence* getSequence(int** sets, int n);
    SequenceCounter* getDescriptor(int** sets, int n);
    SequenceCounter* getDescriptor(const Sequence* sequence);
    SequenceCounter* getDescriptor(const NTSequence* key) const;
    // Stores the sequence with a new CarmaSequenceDescriptor copying the counter's three numbers
    // (or no counter), replacing an equal entry. A sequence of levelCount or more items is not
    // stored; more than 31 items throw DictionaryFailure.
    void addSequence(int** sets, int n, SequenceCounter* counter);
    // Adds 1 to the stored counter and returns it; null when absent.
    SequenceCounter* incrementCount(int** sets, int n);
    void remove(const Sequence* sequence);
    void remove(int** sets, int n);
    void remove(NTSequence* key);

    int CountSequencesOfSize(int k) const override;
    int NumberOfSequences() const override;
    // Largest k with levels 1..k all non-empty.
    int LargestSequence() const override;

    // Removes entries created after the ordinal and folds maxMissed into count for the others.
    AkCommon_820::AkStatus dropAfter(int ordinal);
    // Removes the level's entries whose count + maxMissed is below the threshold of minCount.
    int reduceDictionary(int level, double minCount);
    // reduceDictionary on levels 1.. up to the first empty one; minSupport = minCount / N.
    int reduceAll(double minCount);
    int reduceDictionaryWithCount(int level, double minCount);
    int reduceAllWithCount(double minCount);
    // The smallest whole count not below minCount, tolerating rounding noise above an integer.
    static long long CountThreshold(double minCount);

    void setSlidingWindow(double value) { fSlidingWindow = value; }
    void setMinGap(double value) { fMinGap = value; }
    void setMaxGap(double value) { fMaxGap = value; }
    // The cancel flag may be set from another thread while a long operation polls it.
    void setCancel() { fCancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return fCancelled.load(std::memory_order_relaxed); }
    bool isLatticeBuilt() const { return fLatticeBuilt; }
    // Whether a dictionary just read is one the builder can have saved after `customers`
    // customers: level 0 holds the empty sequence alone; every count, entry ordinal and missed
    // bound lies in 0..customers; every sequence of k >= 1 items has each sequence one item
    // shorter stored, none with a count and missed bound below its count; and in a
    // lattice-built dictionary the extensions of every sequence are exactly the stored ones.
    bool IsConsistentRead(int customers) const;
    double getMinSupport() const { return fMinSupport; }
    double getSlidingWindow() const { return fSlidingWindow; }
    double getMinGap() const { return fMinGap; }
    double getMaxGap() const { return fMaxGap; }
    int getLevelCount() const { return fLevelCount; }
    const SeqDictionarySettings& getSettings() const { return fSettings; }
    // The table of a level, null outside 0..levelCount-1.
    HashtableSQPair* getLevel(int k) const;

    // Links every stored sequence's counter to the stored one-item extensions of it (the
    // adjacent items). OK, or 60000 when memory runs out (latticeBuilt then stays unset).
    AkCommon_820::AkStatus buildLattice();
    // Appends a new Sequence (the caller's; set j at time j) for every stored sequence of size
    // items, with the flag only for those without adjacent items. OK, or 60000.
    AkCommon_820::AkStatus getSequencesOfSize(std::vector<const Sequence*>& out, int size,
                                              bool onlyWithoutExtensions) const;
    // Writes the lattice document ("SequentialAssociationLattice") of every stored sequence of
    // levels 0 to LargestSequence() with its count and adjacent items; minimumSupport is the
    // larger of minSupport and supportLevel. Always OK.
    AkCommon_820::AkStatus ExportLatticeXML(std::ostream& out, double supportLevel) const override;

    // The stored sequences that contain the query (anywhere, at their beginning, at their end),
    // reached through the adjacent items with a count of at least minCount, and inserted into out
    // (as new Sequences, the caller's) when their count is at most maxCount. Always OK.
    AkCommon_820::AkStatus FindSequences(const Sequence* query, std::set<Sequence*>& out, int minCount, int maxCount) override;
    AkCommon_820::AkStatus FindSequencesBeginning(const Sequence* query, std::set<Sequence*>& out, int minCount,
                                                  int maxCount) override;
    AkCommon_820::AkStatus FindSequencesEnding(const Sequence* query, std::set<Sequence*>& out, int minCount,
                                               int maxCount) override;
    // Stored sequences of k or more items, on levels k to LargestSequence().
    int CountSequencesBiggerThan(int k) const override;
    // The stored sequences found in the input without its last t sets that end in its last
    // considered set, grown backwards by the greedy match; appended to out as new objects (the
    // caller's). Always OK.
    AkCommon_820::AkStatus getSubsequencesInSequence(std::vector<NTSequence*>& out, const Sequence* input, int t);

    // Items that complete the input's last set, best first, at most maxItems appended to out.
    // A null or empty input gives the prior predictions of the one-item sequences. OK, or 60000.
    AkCommon_820::AkStatus GetCurrentItems(std::vector<SeqConsequentDescriptor>& out, const Sequence* input, int maxItems) override;
    // Items of a later set, predicted from the input's end and (unless onlyFromEnd) from every
    // earlier point without the items bought after it. OK, 1 when cancelled (nothing
    // appended), or 60000.
    AkCommon_820::AkStatus GetFutureItems(std::vector<SeqConsequentDescriptor>& out, const Sequence* input, int maxItems,
                                          bool onlyFromEnd) override;
    // The rules (all sets but the last => the last set) of the stored sequences of two or more
    // sets within the bounds, sorted by the key ('A' cause, 'C' confidence, 'S' support), the
    // largest first. OK, 1 when cancelled, or 60000; nothing is appended unless OK.
    AkCommon_820::AkStatus GetRules(std::vector<SeqAssociationRule>& rules, double lowestSupport, double highestSupport,
                                    double lowestConfidence, double highestConfidence, double lowestCause,
                                    double highestCause, char sortKey, bool maximalOnly) const override;
    // Generates the rules as GetRules does and writes them as a PMML 3.2 SequenceModel document
    // with the items, item sets and sequences they use. Returns GetRules' status; the stream is
    // written only when it is OK.
    AkCommon_820::AkStatus ExportRulesXML(std::ostream& out, double lowestSupport, double highestSupport,
                                          double lowestConfidence, double highestConfidence, double lowestCause,
                                          double highestCause, int maxItemsPerTransaction,
                                          double avgItemsPerTransaction, char sortKey, bool maximalOnly) const override;
    // The largest whole count not above maxCount, tolerating rounding noise below an integer.
    static long long HighestCountWithin(double maxCount);

    // Entries 0..last of the level: each key's display and its counter's (without adjacency).
    void displaySize(int level, int last, std::ostream& os) const;

    // Persistence: binary tag "SD", savexml object "SequenceDictionary". Writers throw
    // IOException (writing nothing) on a bad stream or an entry without a counter; readers
    // throw IOException on a malformed object, or answer 0.
    int writeObject(std::ostream& out) const;
    int readObject(std::istream& in);
    int writeObjectXML(std::ostream& out) const;
    int readObjectXML(std::istream& in);
    int readObjectXML(std::istream& in, const char* version);

private:
    struct QueryScratch;
    QueryScratch& Scratch();
    // The stored entry of the key, or null.
    const ISQCPair* Stored(const NTSequence& key) const;
    // The stored sequences that getSubsequencesInSequence finds, in the same order, as entries
    // of the tables in the scratch's found list (valid until the next search).
    void FindStoredSubsequences(const Sequence* input, int t);
    // The two halves of that search: the input's items stored as one-item sequences, kept in
    // the scratch, then the search within its first kept sets (the repeated future search
    // filters once).
    void FilterInput(const Sequence* input);
    void SearchFiltered(int kept);
    // The stored entry of the base's one-item extension (item, position), or null; remembered
    // in the scratch while the tables do not change.
    const ISQCPair* StoredExtension(const ISQCPair& base, int item, int position);
    // Forgets the remembered extensions when a level table changed since they were looked up.
    void CheckExtensions();
    void ReleaseStorage();
    // Encodes into the lookup key; false when the sequence cannot be stored.
    bool EncodeLookup(int** sets, int n);
    bool EncodeLookup(const Sequence* sequence);
    template <typename Test>
    int ReduceLevel(int level, double minCount, Test countOf);
    void CheckWritable(std::ostream& out, const char* message) const;
    // Which adjacent pairs a containment search follows.
    enum class Follow { kAll, kBeginning, kEnding };
    double CountOfEmpty() const;
    AkCommon_820::AkStatus PriorItems(std::vector<SeqConsequentDescriptor>& out, int maxItems) const;
    // Offers the item's candidate from the matched sequence and its extension at the position.
    void OfferExtension(const ISQCPair& matched, int item, int position);
    template <typename Keep>
    void OfferFromFound(int (*positionOf)(int), Keep keep);
    // Appends the best of the scratch's candidates to out.
    void FinishBest(std::vector<SeqConsequentDescriptor>& out, int maxItems);
    AkCommon_820::AkStatus FindContaining(const Sequence* query, std::set<Sequence*>& out, int minCount, int maxCount,
                                          Follow follow);

    int fLevelCount;
    double fMinSupport;
    double fSlidingWindow;
    double fMinGap;
    double fMaxGap;
    SeqDictionarySettings fSettings;
    HashtableSQPair** fpLevels;
    int* fpTableSizes;
    std::atomic<bool> fCancelled;
    bool fLatticeBuilt;
    NTSequence* fpLookupKey;
    QueryScratch* fpScratch;
};

} // namespace SEQUENCE_NAMESPACE_800

#endif
