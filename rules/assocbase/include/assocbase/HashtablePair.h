#ifndef ASSOCBASE_HASHTABLEPAIR_H
#define ASSOCBASE_HASHTABLEPAIR_H

#include "assocbase/ItemSet.h"
#include "assocbase/PackedKeyMap.h"
#include "assocbase/SetCounter.h"

#include <cstdint>
#include <istream>
#include <ostream>

namespace ASSOC_NAMESPACE_800 {

/// The class of counter a saved table's reader builds for each pair: a plain SetCounter ('A'),
/// a CarmaSetDescriptor ('C'), a LatticeSetDescriptor ('L'), or, in the binary form only, the
/// class whose tag the saved counter carries ('T').
constexpr char kDescPlain = 'A';
constexpr char kDescCarma = 'C';
constexpr char kDescLattice = 'L';
constexpr char kDescByTag = 'T';

/// An item set and its counter, as a table stores them.
struct ISCPair {
    ItemSet* set;
    SetCounter* counter;

    /// The binary form: the set, then the counter by its own class. Answers their counts.
    int writeObject(std::ostream& out) const;
    /// Reads a set and a counter of the class descType names into set and counter, which the
    /// caller then owns: their counts. 0 (set and counter null, nothing kept) when the set does
    /// not read or descType is unknown; the counter's IOException passes through.
    int readObject(std::istream& in, char descType);
    /// The savexml object "ISCPair" (depth 3) holding the set's and the counter's objects.
    int writeObjectXML(std::ostream& out) const;
    /// Reads the savexml object as readObject does ('T' is unknown here).
    int readObjectXML(std::istream& in, char descType);
};

/// PackItems of the set's items.
inline bool PackSet(const ItemSet& s, std::uint64_t& key) { return PackItems(s.getItems(), s.getSize(), key); }

/// A chain node: a pair, its set's mixed hash (ItemSet::GetMixedHash, kept beside the pair so
/// that a lookup passes over the other sets of a chain without loading them) and the next node
/// of its chain (null at the end).
struct PairNode {
    ISCPair pair;
    PairNode* next;
    std::uint32_t hash;
};

/// What a table's index holds for a set that packs: its chain node and that node's counter,
/// kept beside the node so that counting reads the slot and the counter, not the node too.
struct PackedEntry {
    PairNode* node;
    SetCounter* counter;
};

/// The vacancy test of the index: a slot without a node is empty.
struct PackedEntryVacant {
    bool operator()(const PackedEntry& e) const { return e.node == nullptr; }
};

/// Nodes that are in no chain, linked through next; reused before any node is allocated.
struct PairNodeStack {
    PairNode* head = nullptr;

    /// Pushes a node.
    void push(PairNode* node) {
        node->next = head;
        head = node;
    }
    /// A node of the stack, else a new one; next is unset.
    PairNode* take() {
        if (head == nullptr) return new PairNode;
        PairNode* node = head;
        head = node->next;
        return node;
    }
    /// Deletes every node.
    void release();
};

/// Chain helpers over PairNode lists and a stack of free nodes.
void listHeadInsert(PairNode*& head, const ISCPair& p, PairNodeStack& s);
void listInsert(PairNode* after, const ISCPair& p, PairNodeStack& s);
/// The first node whose set equals p's set, or null.
PairNode* listSearch(PairNode* head, const ISCPair& p);
/// A new chain of nodes holding the same pairs in the same order (nodes from s first).
PairNode* listCopy(PairNode* head, PairNodeStack& s);
/// Moves every node of the chain onto s without deleting sets or counters.
void listClearSimple(PairNode*& head, PairNodeStack& s);
/// Moves the head node onto s.
void listHeadRemove(PairNode*& head, PairNodeStack& s);
/// Removes n: directly when it is the head, otherwise by copying the head's pair into n and
/// moving the head node onto s.
void listRemove(PairNode*& head, PairNode* n, PairNodeStack& s);
/// Deletes each node's set and counter and moves the node onto s.
void listClear(PairNode*& head, PairNodeStack& s);
/// The per-node texts of HashtablePair::display (to the diagnostic stream) and Display.
void showList(PairNode* head);
void showList(PairNode* head, std::ostream& out);

class HashtablePair;

/// Walks the pairs of a table: buckets ascending, each chain from its head. Stays valid when
/// the pair just left behind is removed (advance first, then remove).
class HashIterator {
public:
    HashIterator() = default;
    HashIterator(HashtablePair* table, PairNode* node, int bucket) : fpTable(table), fpNode(node), fBucket(bucket) {}
    ISCPair& operator*() const { return fpNode->pair; }
    ISCPair* operator->() const { return &fpNode->pair; }
    HashIterator& operator++();
    HashIterator operator++(int) {
        HashIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const HashIterator& o) const {
        return fpNode == o.fpNode && fBucket == o.fBucket && fpTable == o.fpTable;
    }
    bool operator!=(const HashIterator& o) const { return !(*this == o); }
    HashtablePair* table() const { return fpTable; }
    PairNode* node() const { return fpNode; }
    int bucket() const { return fBucket; }

private:
    HashtablePair* fpTable = nullptr;
    PairNode* fpNode = nullptr;
    int fBucket = 0;
};

/// The reading form of HashIterator.
class const_HashIterator {
public:
    const_HashIterator() = default;
    const_HashIterator(const HashtablePair* table, PairNode* node, int bucket)
        : fpTable(table), fpNode(node), fBucket(bucket) {}
    const_HashIterator(const HashIterator& it) : fpTable(it.table()), fpNode(it.node()), fBucket(it.bucket()) {}
    const ISCPair& operator*() const { return fpNode->pair; }
    const ISCPair* operator->() const { return &fpNode->pair; }
    const_HashIterator& operator++();
    const_HashIterator operator++(int) {
        const_HashIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const const_HashIterator& o) const {
        return fpNode == o.fpNode && fBucket == o.fBucket && fpTable == o.fpTable;
    }
    bool operator!=(const const_HashIterator& o) const { return !(*this == o); }
    PairNode* _Mynode() const { return fpNode; }

private:
    const HashtablePair* fpTable = nullptr;
    PairNode* fpNode = nullptr;
    int fBucket = 0;
};

inline bool operator==(const const_HashIterator& a, const HashIterator& b) { return a == const_HashIterator(b); }
inline bool operator!=(const const_HashIterator& a, const HashIterator& b) { return !(a == b); }
inline bool operator==(const HashIterator& a, const const_HashIterator& b) { return const_HashIterator(a) == b; }
inline bool operator!=(const HashIterator& a, const const_HashIterator& b) { return !(a == b); }

/// A chained hash table from item sets to their counters, with recycled nodes. A set's bucket
/// is its mixed hash (ItemSet::GetMixedHash) modulo the bucket count. The table owns the sets and
/// counters of its pairs as far as its destructor and clearDeep delete them; clear, the copy
/// constructor and assignment treat pairs as shared. Every table needs at least one bucket
/// (the core builds them with 2 or more).
class HashtablePair {
public:
    /// n buckets, no pairs, load factor 0.75, threshold n x 0.75 (single precision, truncated).
    explicit HashtablePair(int n);
    /// Deletes every set and counter held, the buckets and every node.
    ~HashtablePair();
    /// Node-for-node copies of the other's chains, pointing to the same sets and counters (nodes
    /// from the other's free stack first). Empty the copy with clear before destroying it while
    /// the other keeps the pairs.
    HashtablePair(HashtablePair& other);
    /// Deletes the pairs held, then copies the other's chains as the copy constructor does.
    HashtablePair& operator=(const HashtablePair& other);

    /// Stores the pair unless an equal set is stored (false: s and c stay the caller's). Grows
    /// first when the count would pass the threshold. True: the table owns s and c.
    bool put(ItemSet* s, SetCounter* c);
    /// Replaces the pair of an equal set (its former set and counter deleted unless they are s
    /// and c), else as put.
    bool putOverwrite(ItemSet* s, SetCounter* c);
    /// The stored pair of a set equal to s, or null; it stays the table's.
    ISCPair* get(const ItemSet* s) const;
    bool containsKey(const ItemSet* s) const { return get(s) != nullptr; }
    /// The first node of the chain whose set equals s, or null.
    PairNode* findInBucket(PairNode* chain, const ItemSet* s) const;
    /// Unlinks the pair of a set equal to s and returns it as a new pair owned by the caller
    /// (with its set and counter); null when none is stored.
    ISCPair* remove(ItemSet* s);
    /// Moves every node to the free stack without deleting sets or counters.
    void clear();
    /// As clear, deleting each set and counter.
    void clearDeep();
    /// 2n + 1 buckets; nodes are relinked, not reallocated.
    void rehash();
    /// Appends the other's free nodes to this table's free stack.
    void moveFreeStack(HashtablePair& other);

    HashIterator begin();
    HashIterator end() { return HashIterator(this, nullptr, fBucketCount); }
    const_HashIterator begin() const;
    const_HashIterator end() const { return const_HashIterator(this, nullptr, fBucketCount); }

    int size() const { return fEntryCount; }
    int getBucketCount() const { return fBucketCount; }
    int getThreshold() const { return fThreshold; }
    float getLoadFactor() const { return fLoadFactor; }
    int getRehashCount() const { return fRehashCount; }
    /// How many nodes wait on the free stack.
    int FreeNodeCount() const;

    /// Bucket i's chain head (null when empty); i below the bucket count.
    PairNode* BucketHead(int i) const { return fpBuckets[i]; }
    /// The first non-empty bucket at or after i; the bucket count when none is.
    int NextNonEmptyBucket(int i) const;

    /// The bucket of a set whose mixed hash is h.
    int BucketOf(std::uint32_t h) const { return static_cast<int>(h % static_cast<std::uint32_t>(fBucketCount)); }
    /// The stored pair of the set of the n items items[0..n-1] whose mixed hash is h and bucket
    /// b (BucketOf(h)), or null: what get answers for that set, found through its chain without
    /// building a key (the way for a set that does not pack). Inline: the counting batches call
    /// it for every such set.
    ISCPair* Find(int b, std::uint32_t h, const int* items, int n) const {
        for (PairNode* node = fpBuckets[b]; node != nullptr; node = node->next) {
            if (node->hash != h) continue;
            const ItemSet* s = node->pair.set;
            if (s->getSize() != n) continue;
            const int* stored = s->getItems();
            int j = 0;
            while (j < n && stored[j] == items[j]) ++j;
            if (j == n) return &node->pair;
        }
        return nullptr;
    }

    /// The stored pair of the set of the n items, or null (as get, without a key).
    ISCPair* Find(const int* items, int n) const {
        if (std::uint64_t key = 0; PackItems(items, n, key)) return FindPacked(key);
        const std::uint32_t h = ItemSet::ComputeMixedHash(items, n);
        return Find(BucketOf(h), h, items, n);
    }
    /// The stored pair of the set packed as key (PackItems), or null.
    ISCPair* FindPacked(std::uint64_t key) const {
        const PackedEntry* entry = fIndex.find(key);
        return entry != nullptr ? &entry->node->pair : nullptr;
    }
    /// The index entry of the set packed as key, or null: its node's pair is what FindPacked
    /// answers, its counter that pair's counter. Valid until the next change of the table.
    const PackedEntry* FindPackedEntry(std::uint64_t key) const { return fIndex.find(key); }
    // What a later lookup reads first, for a caller that loads it ahead (LoadAhead) so that
    // the cache misses of several lookups overlap: the index slot where the probe of key
    // begins (null when the index is empty); the bucket slot of bucket b.
    const void* PackedProbeStart(std::uint64_t key) const { return fIndex.probeStart(key); }
    const void* BucketSlot(int b) const { return &fpBuckets[b]; }

    /// The buckets and pairs, to the diagnostic stream.
    void display() const;
    void Display(std::ostream& out) const;

    /// The binary form: "HT", the pair count, every pair in iteration order. Answers 6 + the
    /// pairs' counts. A pair without a counter cannot be read back: IOException.
    int writeObject(std::ostream& out) const;
    /// Empties the table (clear: the pairs held are not deleted), then reads the binary form:
    /// b = n x 1.55 buckets (truncated, then made divisible by neither 2 nor 3) and the n pairs,
    /// their counters of the class descType names. 6 for a table saved empty. Throws
    /// IOException for another tag, a negative count or one the stream cannot hold, a pair that
    /// does not read, a set saved twice or a cut stream; what was read stays in the table.
    int readObject(std::istream& in, char descType);
    /// The savexml object "HashtablePair" (depth 2): the pair count and every pair's object.
    int writeObjectXML(std::ostream& out) const;
    /// Reads the savexml object as readObject does; a miss throws IOException.
    int readObjectXML(std::istream& in, char descType);
    /// The bucket count a table saved with n pairs is restored with.
    static int RestoredBucketCount(int n);

private:
    // Empties the table into the free stack and gives it b buckets.
    void ResetBuckets(int b);
    int BucketOf(const ItemSet* s) const { return BucketOf(s->GetMixedHash()); }
    void CopyChainsFrom(const HashtablePair& other, PairNodeStack& nodes);
    // Enters a node just linked into a chain in the index when its set packs.
    void IndexNode(PairNode* node);
    static int ThresholdOf(int buckets, float loadFactor) {
        return static_cast<int>(static_cast<float>(buckets) * loadFactor);
    }

    PairNode** fpBuckets = nullptr;
    int fBucketCount = 0;
    int fEntryCount = 0;
    int fThreshold = 0;
    float fLoadFactor = 0.75f;
    int fRehashCount = 0;
    PairNodeStack fFreeNodes;
    // The chain node and counter of every pair whose set packs, so that a lookup reads one slot
    // instead of a bucket, a node, a set and its items; the chains answer for the sets that do
    // not pack. Every change of a node's pair changes its entry with it.
    PackedKeyMap<PackedEntry, PackedEntryVacant> fIndex;
};

} // namespace ASSOC_NAMESPACE_800

#endif
