#ifndef ASSOCBASE_SETDICTIONARY_H
#define ASSOCBASE_SETDICTIONARY_H

#include "assocbase/AssociationRule.h"
#include "assocbase/AssociationSettings.h"
#include "assocbase/DiskBasedItemSetDictionary.h"
#include "assocbase/HashtablePair.h"
#include "assocbase/ItemSet.h"
#include "assocbase/SemiLattice.h"
#include "assocbase/SetCounter.h"
#include "assocbase/SimpleArray.h"

#include "statbase/core/AkStatus.h"

#include <atomic>
#include <map>
#include <ostream>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

/// The store in which the association builders count candidate item sets: one hash table per
/// set size (level k holds the k-item sets, level 0 the empty set), lookups and increments that
/// refill reusable keys instead of allocating, a cap on the sets held in memory with eviction
/// through a small queue or a spill of the level being counted to the disk store, and pruning by
/// support. Level tables have at least 2 buckets whatever the settings say. Disk store failures
/// leave addSet, incrementCount and reduceDictionary as DictionaryFailure. Used by one thread
/// at a time; only Cancel may come from another.
class SetDictionary : public SemiLattice {
public:
    /// What addSet answers.
    static constexpr int kStored = 0;     // the set was stored (or was there already)
    static constexpr int kMemoryFull = 3; // memory full and no set could make room
    /// What moveSetToStore answers when memory is full.
    static constexpr int kNoRoom = 5;
    /// The bits of the item signature; item i is bit i mod this (as unsigned 32 bits).
    static constexpr int kSignatureBits = 368639;

    /// The bytes of the pointer slots (SlotsAskedFor) that a dictionary's settings may ask for.
    /// One bound serves a run and a restore: a builder refuses settings that ask for more, and
    /// a restore refuses a state whose settings do before it makes any table, so that every
    /// state a builder saves restores and a small damaged state allocates at most this much
    /// before its sets are read (within the 64 MB a hostile input may cost beyond its size).
    static constexpr long long kMaxTableBytes = 48LL << 20;

    /// Level tables sized from the settings, numberOfFixedSets lowered to maxLevel + 1 (and
    /// written back) when larger. settings must outlive the dictionary, which does not free it.
    /// Throws DictionaryFailure, making nothing, when the settings ask for more than
    /// kMaxTableBytes (TablesFit).
    SetDictionary(int maxLevel, DictionarySettings* settings, bool carmaMode);
    /// The pointer slots the settings' sizes ask for: the level tables such a dictionary starts
    /// with and the tables and heap of a rule query (the boundary size twice, the boundary
    /// search size twice).
    static long long SlotsAskedFor(int maxLevel, const DictionarySettings& settings);
    /// Whether the slots the settings ask for fit kMaxTableBytes.
    static bool TablesFit(int maxLevel, const DictionarySettings& settings);
    /// Adopts the maxLevel + 1 level tables (a built lattice): dictLevel 1, default settings
    /// of its own.
    SetDictionary(HashtablePair** levels, int setsInStore, int maxLevel, bool carmaMode);
    SetDictionary(const SetDictionary&) = delete;
    SetDictionary& operator=(const SetDictionary&) = delete;
    /// Deletes every level table with its sets and counters.
    ~SetDictionary() override;

    // --- SemiLattice ---
    int NumberOfSets() const override;
    int LongestSet() const override;
    int CountSetsOfSize(int k) const override;
    int CountSetsBiggerThan(int k) const override;
    void DisplayTables() const override;
    void Cancel() override { fCancelled = true; }

    /// The binary form: "SD", maxLevel, dictLevel, setsInStore, maxInStoreSets,
    /// leaveInMainStoreCount, numberOfFixedSets, '1' or '0' for the spill switch and for CARMA
    /// mode, then the tables of levels 0 to maxLevel; flushes. Sets held on disk are not saved.
    /// A bad stream: IOException after "Bad stream for saving SetDictionary!".
    virtual int writeObject(std::ostream& out) const;
    /// Replaces the dictionary's sets by the binary form's (the sets held are deleted, the small
    /// queue and the disk store dropped). Each counter is built by the class its tag names, and a
    /// lattice counter marks the dictionary lattice-built; an Apriori dictionary then marks in
    /// the signature the items of level dictLevel - 1. Throws IOException (after its message)
    /// for another tag, a maxLevel or numberOfFixedSets other than this dictionary's, a set in a
    /// level of another size, or any table that does not read.
    virtual int readObject(std::istream& in);
    /// The savexml object "SetDictionary" (depth 1): the lattice flag, maxLevel, dictLevel,
    /// setsInStore, maxInStoreSets, leaveInMainStoreCount, L = LongestSet(), the spill and
    /// CARMA flags, then the tables of levels 0 to L.
    virtual int writeObjectXML(std::ostream& out) const;
    /// Reads the savexml object as readObject does; the counters are lattice descriptors when
    /// the lattice flag is 1, else CARMA or plain counters by the mode.
    virtual int readObjectXML(std::istream& in);
    /// Whether a dictionary just read is one its builder can have saved after `transactions`
    /// transactions: level 0 holds the empty set; every count, entry ordinal and missed bound
    /// lies in 0..transactions; every set of k >= 1 items has its k subsets of k - 1 items
    /// stored (so that the lattice can be built over it), none of them with a count and missed
    /// bound below the set's count; and in a lattice-built dictionary the
    /// adjacent items of every set are exactly the items that extend it to a stored set.
    bool IsConsistentRead(int transactions) const;

    /// Stores the empty set with counter c (owned) in level 0; setsInStore becomes 1.
    virtual void defineLevel0(SetCounter* c);
    virtual bool containsKey(const ItemSet* s, int level) const;
    virtual bool hasSet(const OrderedArray& a) const;
    virtual bool hasSet(const OrderedArray& all, const OrderedArray& idx) const;
    virtual bool hasSet(const ItemSet* s) const;
    /// hasSet of the n items (ascending), looked up without refilling a key.
    bool hasSet(const int* items, int n) const;
    /// hasSet of n sets of k items laid out one after the other (set r is sets[r k] to
    /// sets[r k + k - 1]) into stored[r] (1 or 0), the buckets, nodes and sets of the later sets
    /// loaded ahead as incrementCounts does.
    void hasSets(const int* sets, int k, int n, char* stored) const;
    /// Adds one to the count of the set when it was entered after transaction tid; false when
    /// the set is not stored.
    virtual bool hasSetCheckTid(const OrderedArray& all, const OrderedArray& idx, int tid);
    /// hasSetCheckTid of n sets of k items laid out one after the other (set r is sets[r k] to
    /// sets[r k + k - 1]), without the answers: each stored set counts exactly as
    /// hasSetCheckTid counts it; the batch loads the buckets, nodes, sets and counters of the
    /// later sets ahead, as incrementCounts does.
    void checkTids(const int* sets, int k, int n, int tid);
    /// The stored counter (still the dictionary's); for a set held only in the disk store a new
    /// counter of its count, which the caller owns; null when not stored.
    virtual SetCounter* getDescriptor(const ItemSet* s) const;
    virtual SetCounter* getDescriptor(const OrderedArray& a) const;
    virtual SetCounter* getDescriptor(int item) const;
    virtual SetCounter* getDescriptor(const int* items, int n) const;
    virtual int getCount(const ItemSet* s) const;
    virtual int getCount(int item) const;
    /// The count of the empty set; 0 when level 0 is not defined.
    virtual int getCountOfEmpty() const;
    /// Stores a set not yet held with its counter; the dictionary owns both. kStored; for a set
    /// already held, the stored pair stays and what was given is freed (kStored too);
    /// kMemoryFull when the cap is reached and no queued set can be evicted (what was given is
    /// freed, except the set of the ItemSet* form). With spill on, a full memory sends the oldest
    /// queued set, else the new one, to the disk store (which keeps only items and count): the
    /// store's code (0 stored, 2 a set of another length than the level being counted).
    virtual int addSet(const OrderedArray& a, SetCounter* c);
    virtual int addSet(const OrderedArray& all, const OrderedArray& idx, SetCounter* c);
    virtual int addSet(ItemSet* s, SetCounter* c);
    virtual int addSet(const int* items, int n, SetCounter* c);
    virtual int addSet(const int* all, int unused, const int* idx, int n, SetCounter* c);
    /// Adds one to the stored count and returns the counter; null when not stored.
    virtual SetCounter* incrementCount(const OrderedArray& a);
    virtual SetCounter* incrementCount(int item);
    virtual SetCounter* incrementCount(const int* items, int n);
    virtual SetCounter* incrementCount(const ItemSet* s);
    virtual SetCounter* incrementCount(const OrderedArray& all, const OrderedArray& idx);
    /// incrementCount of n sets of k items laid out one after the other (set r is sets[r k] to
    /// sets[r k + k - 1]), in turn; for a set that is not stored, missing(r) is called (the
    /// caller adds the set there) before the next set is counted. Each set counts exactly as
    /// incrementCount counts it, in the same order; the batch only loads the buckets, nodes,
    /// sets and counters of the later sets ahead, so that their cache misses overlap.
    template <typename Missing>
    void incrementCounts(const int* sets, int k, int n, Missing&& missing) {
        using Fn = std::remove_reference_t<Missing>;
        IncrementCounts(sets, k, n, [](void* f, int r) { (*static_cast<Fn*>(f))(r); },
                        const_cast<void*>(static_cast<const void*>(&missing)));
    }

    /// Stores a pair when memory has room (kStored, its items marked in the signature), else
    /// kNoRoom and nothing stored.
    int moveSetToStore(ItemSet* s, SetCounter* c);
    /// Opens the disk store for sets of dictLevel items.
    void setupDiskBasedDict();
    /// The disk store; null when none is open.
    const DiskBasedItemSetDictionary* getDiskStore() const { return fpDiskStore.get(); }

    // --- pruning, removal and the item signature ---
    /// Removes the sets of the level whose count is below the threshold of x; the number
    /// removed. Apriori: the signature then marks the items of the surviving sets.
    int reduceDictionary(int level, double x);
    /// reduceDictionary of levels 1 up, stopping at the first empty level; the total removed.
    int reduceAll(double x);
    /// The CARMA pruning: removes the sets whose count plus missed bound is below the threshold
    /// of x, from level 1 (withSingletons) or 2.
    int removeSmall(double x, bool withSingletons);
    /// Removes the sets entered after transaction tid (levels 1 to maxLevel - 1); the others
    /// take their missed bound into their count.
    AkCommon_820::AkStatus dropAfter(int tid);
    /// Every count and missed bound 0; 0, or one more than the last level with a pair without
    /// a counter.
    int resetAllCounts();
    /// Removes the pair of a set equal to s (s is only the key): 0; s's size when it is longer
    /// than maxLevel.
    int remove(ItemSet* s);
    void remove(const int* items, int n);
    void remove(const OrderedArray& a);
    /// The next level is counted; the finished level's free nodes move to it. Refused (false,
    /// nothing changes) at the top level.
    bool nextLevel();
    /// The integer count threshold of a support count x: x rounded when it is a whole number
    /// within 100 units of the last place, else x truncated plus 1.
    static int Threshold(double x);

    void setSignature(const ItemSet* s);
    void clearSignature(const ItemSet* s);
    void clearSignature();
    void setSignature(int level);
    void clearSignature(int level);
    bool itemOk(int item) const { return fvSignature[SignatureBit(item)]; }

    // --- the lattice ---
    /// Replaces every counter of levels 0 to LongestSet() by a LatticeSetDescriptor (same
    /// count, ordinal and missed bound; the empty set's keeps them only in CARMA mode) whose
    /// adjacent items are the items that extend the set to a stored set one level up. The set
    /// objects are kept. A subset that is not stored is reported and skipped.
    void buildLattice();
    /// Whether every stored set of k >= 1 items has its k subsets of k - 1 items stored, so that
    /// buildLattice finds every one.
    bool HoldsEverySubset() const;
    /// Drops from the set's adjacent items every item whose extension is no longer stored, then
    /// trims the list. A set without a lattice counter is reported.
    void cleanAdjacentList(const ItemSet* set);
    /// cleanAdjacentList of every stored set of levels 0 to LongestSet().
    void cleanLattice();
    /// Puts every stored pair whose count is at least minCount into out (shared pointers: the
    /// caller clears out), level by level, then numbers their missed bounds 0, 1, 2, ... in
    /// out's iteration order. The dictionary's OK status.
    AkCommon_820::AkStatus* findAllSets(int minCount, HashtablePair* out);
    /// Puts into out every stored set reachable upward from the set of the n items (not the set
    /// itself), walking each adjacent list from its last item. OK (the dictionary's status) when
    /// the set is not stored or longer than maxLevel; a set without a counter ends the walk
    /// with a new status 40001, which the caller deletes.
    AkCommon_820::AkStatus* SuperSets(const int* items, int n, HashtablePair* out) override;
    /// As SuperSets, taking only sets whose count is at least minCount and walking each list
    /// from its first item; the empty set gives findAllSets. A set without a counter or below
    /// minCount met by the walk gives a new status 40001 and the walk goes on.
    AkCommon_820::AkStatus* FindItemSets(const ItemSet* set, int minCount, HashtablePair* out) override;
    /// Copies into out the stored sets reachable upward from set (set included) whose count
    /// lies in minCount..maxCount and size in minLen..maxLen, walking only through sets of at
    /// least minCount. A set without a counter (or below minCount) met by the walk gives a new
    /// status 40001 and the walk goes on; else the dictionary's OK status.
    virtual AkCommon_820::AkStatus* FindItemSets(const ItemSet* set, int minCount, int maxCount, int minLen, int maxLen,
                                                 std::set<ItemSet>& out);
    /// The same walk extending only by the items of within.
    virtual AkCommon_820::AkStatus* FindItemSets(const ItemSet* set, ItemSet* within, int minCount, int maxCount,
                                                 int minLen, int maxLen, std::set<ItemSet>& out);
    /// Every stored set within the bounds that holds a seed item and is reachable through sets of
    /// at least minCount. OK.
    virtual AkCommon_820::AkStatus* FindItemSetsNew(ItemSet* seeds, int minCount, int maxCount, int minLen, int maxLen,
                                                    std::set<ItemSet>& out);
    /// A new built lattice (owned by the caller) of the sets whose count reaches the empty set's
    /// count x minSupport and, with a filter that is not null and does not hold as many items as
    /// level 1 holds sets, that are subsets of the filter. Copying stops at the first level j
    /// below LongestSet() that keeps at most j sets (level j kept when not empty); the copy's
    /// lists are then cleaned.
    SetDictionary* GetSubLattice(double minSupport, ItemSet* filter) override;
    /// As GetSubLattice, keeping the sets that reach the count and share an item with items, or
    /// whose adjacent list does. Only the empty set when items or level 1 is empty.
    SetDictionary* GetMinSubLattice(double minSupport, ItemSet* items) override;
    /// The dictionary's OK status.
    AkCommon_820::AkStatus* GetOkStatus() { return &fStatus; }

    // --- rules ---
    /// Appends every rule A => S - A of a stored set S whose count reaches the threshold of
    /// minSupport x N (N the empty set's count) with confidence at least minConfidence (only the
    /// non-redundant ones when asked; that needs the lattice), then sorts the whole vector by
    /// confidence. 40002 (warning) for a dictionary without item sets; 1 when cancelled; 40001
    /// for a set without a counter. Progress goes to the listener every reportFrequency sets.
    AkCommon_820::AkStatus* CreateNgetRules(double minSupport, double minConfidence,
                                                    std::vector<AssociationRule>& rules,
                                                    AkCommon_820::ProgressListener* listener, bool nonredundant) override;
    /// The antecedents of the pair's set whose rule reaches the confidence, into a new table
    /// (owned by the caller); visited and heap are the caller's empty scratch, emptied again.
    AkCommon_820::AkStatus* createNgetBoundary(ISCPair* pair, double minConfidence, HashtablePair*& boundary,
                                               HashtablePair* visited, Heap* heap, bool nonredundant);
    void sortRulesBySupport(std::vector<AssociationRule>& rules) const;
    void sortRulesByConfidence(std::vector<AssociationRule>& rules) const;
    void sortRulesByLift(std::vector<AssociationRule>& rules) const;
    /// Appends the candidates in item order, sorts all of out by confidence and keeps the first
    /// maxItems (a negative maxItems keeps all).
    void sortItemsByConfidence(std::map<int, ConsequentDescriptor>& candidates, int maxItems,
                               std::vector<ConsequentDescriptor>& out) const;
    /// The count bound of r: r rounded when within 100 units of the last place of a whole
    /// number, else r truncated; INT_MAX for r not a number or at least INT_MAX (a confidence
    /// of 0), INT_MIN at or below INT_MIN.
    static int countThreshold(double r);
    bool isCancelSeen() const { return fCancelSeen; }

    // --- queries ---
    /// The rules of the sets holding antHas and conHas whose support, confidence and lift lie in
    /// the ranges, whose antecedent holds antHas, lies in antIn and has antMinLen..antMaxLen
    /// items, and whose consequent likewise (conHas, conIn, conMinLen..conMaxLen); appended to
    /// rules, which is then sorted by orderBy ('S', 'C', 'L'; other values leave the order) and
    /// cut to maxRules (negative: no cut). Null constraints constrain nothing. 40002 (new
    /// warning) without item sets; 1 when cancelled (no rules made; sort and cut still run).
    AkCommon_820::AkStatus* GetRulesSpecial(double minConfidence, double maxConfidence, double minSupport,
                                                    double maxSupport, double minLift, char orderBy, ItemSet* antHas,
                                                    ItemSet* antIn, int antMinLen, int antMaxLen, ItemSet* conHas,
                                                    ItemSet* conIn, int conMinLen, int conMaxLen, int maxRules,
                                                    bool nonredundant, std::vector<AssociationRule>& rules,
                                                    AkCommon_820::ProgressListener* listener) override;
    /// The single items that GetRulesSpecial's one-item consequents predict, each once, in the
    /// rules' order, at most maxItems.
    AkCommon_820::AkStatus* GetItemsSpecial(double minConfidence, double maxConfidence, double minSupport,
                                                    double maxSupport, double minLift, char orderBy, ItemSet* antHas,
                                                    ItemSet* antIn, int antMinLen, int antMaxLen, ItemSet* conIn,
                                                    int maxItems, std::vector<ConsequentDescriptor>& out,
                                                    AkCommon_820::ProgressListener* listener) override;
    /// The antecedents of set within the constraints whose confidence lies in the range, into a
    /// new table (owned by the caller); visited is the caller's empty scratch, emptied again.
    AkCommon_820::AkStatus* createNgetBoundary(ItemSet* set, const ItemSet* antHas, const ItemSet* antIn,
                                               const ItemSet* conHas, const ItemSet* conIn, double minConfidence,
                                               double maxConfidence, int antMinLen, int antMaxLen, int conMinLen,
                                               int conMaxLen, bool nonredundant, HashtablePair*& boundary,
                                               HashtablePair* visited);
    /// Recommends items for a basket: for each item outside it, the best-confidence rule from a
    /// stored part of the basket (first found wins ties), sorted by confidence and cut to
    /// maxItems. A null basket gives the single items (support = confidence, lift 1). 40002
    /// (new warning) without item sets; a stored part without a counter throws DictionaryFailure.
    AkCommon_820::AkStatus* GetItems(ItemSet* basket, int maxItems, std::vector<ConsequentDescriptor>& out) override;
    /// The support of the k-th set taken, best count first, among the set and its stored
    /// supersets (each taken once); -1 when the set is not stored or fewer than k are.
    double FindSupport(const ItemSet* set, int k) override;
    /// A new set (the caller's) of the single items whose adjacent list is not empty; empty
    /// before the lattice is built.
    virtual ItemSet* GetItemsWithRecommendations();

    // --- documents ---
    /// Writes the lattice document (root "AssocLattice" with its document type): the single
    /// items with their counts, then every stored set of levels 0 to LongestSet() in table
    /// order with its count, support (count / N', N' = N or 1 when N is 0), items and adjacent
    /// items. minSupport is only recorded. The dictionary's OK status; stream errors stay in
    /// the stream.
    AkCommon_820::AkStatus* ExportLatticeXML(std::ostream& out, double minSupport) const override;
    /// Generates the rules (CreateNgetRules) and writes them as a PMML 3.2 AssociationModel
    /// document: the rules' items, their item sets with supports, and the rules in confidence
    /// order. When rule generation is not OK nothing is written and its status (the caller's)
    /// is returned; else the dictionary's OK status.
    AkCommon_820::AkStatus* ExportRulesXML(std::ostream& out, double minSupport, double minConfidence,
                                                   bool nonredundant, AkCommon_820::ProgressListener* listener) override;

    // --- the small queue (sets threaded through their own links, oldest first) ---
    void addToSmallQueue(ItemSet* s);
    ItemSet* removeFirstFromSmallQueue();
    void removeFromSmallQueue(ItemSet* s);
    ItemSet* getSmallQueueHead() const { return fpSmallQueueHead; }

    int getSetsInStore() const { return fSetsInStore; }
    void setLeaveInMainStoreCount(int n) { fLeaveInMainStoreCount = n; }
    int getLeaveInMainStoreCount() const { return fLeaveInMainStoreCount; }
    void setMaxInStoreSets(int n) { fMaxInStoreSets = n; }
    int getMaxInStoreSets() const { return fMaxInStoreSets; }
    void setSpillToDisk(bool on) { fSpillToDisk = on; }
    bool isLatticeBuilt() const { return fLatticeBuilt; }
    int getDictLevel() const { return fDictLevel; }
    void setDictLevel(int level) { fDictLevel = level; }
    int getMaxLevel() const { return fMaxLevel; }
    int getNumberOfFixedSets() const { return fNumberOfFixedSets; }
    bool isCarmaMode() const { return fCarmaMode; }
    void setCancel() { fCancelled = true; }
    bool isCancelled() const { return fCancelled; }
    bool traverse() const { return true; }
    SemiLattice* getLattice() { return this; }
    int intHashCode(int x) const { return x; }
    /// The table of a level (0 to maxLevel), still the dictionary's.
    HashtablePair* getLevel(int level) const { return fvLevels[static_cast<size_t>(level)]; }

private:
    // The loop of incrementCounts; missing(context, r) for each set r not stored.
    void IncrementCounts(const int* sets, int k, int n, void (*missing)(void*, int), void* context);
    // The lookup key of n items (items[j], or all[idx[j]]): the fixed key n refilled in place,
    // else a temporary set kept in temp; null for a set longer than maxLevel.
    const ItemSet* KeyOf(const int* items, int n, std::unique_ptr<ItemSet>& temp) const;
    const ItemSet* KeyOf(const int* all, const int* idx, int n, std::unique_ptr<ItemSet>& temp) const;

    void BuildFixedKeys();
    static int SignatureBit(int item) {
        return static_cast<int>(static_cast<unsigned>(item) % static_cast<unsigned>(kSignatureBits));
    }
    SetCounter* Lookup(const ItemSet& key) const;
    // The counter of the n items' pair in memory, found without refilling a key; null when the
    // set is not in memory or has no counter.
    SetCounter* InMemory(const int* items, int n) const;
    SetCounter* Increment(const ItemSet& key);
    // Whether the disk store may hold a set of k items (spill on, a store, k == dictLevel).
    bool DiskMayHold(int k) const { return fSpillToDisk && fpDiskStore != nullptr && k == fDictLevel; }
    // Counts one more for a stored pair and keeps the small queue in order; null for null.
    SetCounter* Increment(const ISCPair* pair);
    // After a count of a queued set: leaves the small queue when the count passes the main
    // store's, else moves to the newest place when it passes the queue's largest count.
    void KeepQueueOrder(ItemSet* set, const SetCounter* counter);
    // Stores a set built or given by an addSet form; owned tells whether s is to be freed when
    // it is not stored.
    int Add(ItemSet* s, SetCounter* c, bool owned);
    void DeletePair(HashtablePair& table, ItemSet* key);
    // The spill path of Add once memory is full.
    int Spill(ItemSet* s, SetCounter* c, bool owned);
    // The ordered-set walk of FindItemSets and FindItemSetsNew from the sets of work: within
    // (when not null) limits the extensions; quiet skips sets below minCount without a report.
    AkCommon_820::AkStatus* WalkUp(std::set<ItemSet>& work, const ItemSet* within, int minCount, int maxCount, int minLen,
                                   int maxLen, bool quiet, const char* message, std::set<ItemSet>& out);
    // The sub-lattice of the sets that keep says to keep.
    template <typename Keep>
    SetDictionary* CopySubLattice(double minSupport, bool onlyEmpty, Keep keep);
    // The stored pair of s (level of its size), null when absent or longer than maxLevel.
    ISCPair* StoredPair(const ItemSet& s) const;
    // Deletes every stored pair and drops the small queue and the disk store before a read.
    void ClearForRead();
    // After a read: every set of level k has k items (else IOException), and the signature of
    // an Apriori dictionary marks the items of level dictLevel - 1.
    void FinishRead(const char* message, int levels);

    std::vector<ItemSet*> fvFixedSets;
    // Buffers that GetItems reuses from query to query: the sets met, breadth first (each one's
    // items in fvQueryItems from its offset), the key of an extension, the best candidate per
    // item in ascending item order.
    struct QueuedSet {
        std::size_t offset;
        int size;
        SetCounter* counter;
    };
    std::vector<QueuedSet> fvQueryQueue;
    std::vector<int> fvQueryItems;
    std::vector<int> fvQueryKey;
    std::vector<ConsequentDescriptor> fvQueryCandidates;
    std::vector<HashtablePair*> fvLevels;
    std::vector<bool> fvSignature;
    int fDictLevel = 1;
    ItemSet fEmptySet;
    int fMaxLevel = 0;
    int fSetsInStore = 0;
    int fMaxInStoreSets = 0;
    bool fSpillToDisk = false;
    std::unique_ptr<DiskBasedItemSetDictionary> fpDiskStore;
    // The counters answered for sets found in the disk store, one per set, kept for the
    // dictionary's life so that callers treat them like the counters held in memory; each
    // lookup refreshes the set's counter from the disk.
    mutable std::map<ItemSet, std::unique_ptr<SetCounter>> fDiskDescriptors;
    DictionarySettings* fpSettings = nullptr;
    DictionarySettings fOwnSettings;
    ItemSet* fpSmallQueueHead = nullptr;
    int fSmallQueueMaxCount = 0;
    int fLeaveInMainStoreCount = 0;
    std::atomic<bool> fCancelled{false};
    bool fCancelSeen = false;
    bool fCarmaMode = false;
    AkCommon_820::AkStatus fStatus;
    bool fLatticeBuilt = false;
    int fNumberOfFixedSets = 0;
};

} // namespace ASSOC_NAMESPACE_800

#endif
