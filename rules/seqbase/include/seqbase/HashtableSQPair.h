#ifndef SEQBASE_HASHTABLESQPAIR_H
#define SEQBASE_HASHTABLESQPAIR_H

// The separately chained hash table from compact sequences to their counters. The table owns
// the keys and counters stored in it. Iteration survives the removal of the entry just passed.

#include "seqbase/NTSequence.h"
#include "seqbase/SequenceCounter.h"

#include <cstdint>
#include <iosfwd>
#include <type_traits>
#include <utility>

namespace SEQUENCE_NAMESPACE_800 {

// One stored entry; counter may be null in tables that only collect keys.
struct ISQCPair {
    NTSequence* sequence = nullptr;
    SequenceCounter* counter = nullptr;

    // Deletes the key and the counter.
    void clear();
    // The key's object, then the counter's; throws IOException (writing nothing) without a counter.
    int writeObject(std::ostream& out) const;
    int writeObjectXML(std::ostream& out) const;
};

struct SQCPairNode {
    ISQCPair pair;
    SQCPairNode* next = nullptr;
};

// Chain helpers.
SQCPairNode* listHeadInsert(SQCPairNode*& head, const ISQCPair& pair);
SQCPairNode* listInsert(SQCPairNode* node, const ISQCPair& pair);
// The last node whose key equals the pair's key (hash first), or null.
SQCPairNode* listSearch(SQCPairNode* head, const ISQCPair& pair);
// The first node whose key equals the pair's key (hash first), or null: the same node as
// listSearch's in a chain that holds each key once.
SQCPairNode* listFind(SQCPairNode* head, const ISQCPair& pair);
// Unlinks and deletes the head node (its key and counter stay).
void listHeadRemove(SQCPairNode*& head);
// Deletes the node's key and counter, moves the head's pair into the node and unlinks the head.
void listRemove(SQCPairNode*& head, SQCPairNode* node);
void listClear(SQCPairNode*& head);
void listClearSimple(SQCPairNode*& head);
int listCount(const SQCPairNode* head);
SQCPairNode* listCopy(const SQCPairNode* head);
void showList(const SQCPairNode* head);

class HashtableSQPair {
public:
    template <bool IsConst>
    class Iterator {
    public:
        using Table = typename std::conditional<IsConst, const HashtableSQPair, HashtableSQPair>::type;
        using Pair = typename std::conditional<IsConst, const ISQCPair, ISQCPair>::type;

        Iterator() = default;
        Iterator(Table* table, SQCPairNode* node, int bucket) : fpTable(table), fpNode(node), fBucket(bucket) {}

        Pair& operator*() const { return fpNode->pair; }
        Pair* operator->() const { return &fpNode->pair; }
        Iterator& operator++() {
            Advance();
            return *this;
        }
        Iterator operator++(int) {
            Iterator previous = *this;
            Advance();
            return previous;
        }
        bool operator==(const Iterator& other) const {
            return fpTable == other.fpTable && fpNode == other.fpNode && fBucket == other.fBucket;
        }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        void Advance() {
            if (fpNode == nullptr) return;
            if (fpNode->next != nullptr) {
                fpNode = fpNode->next;
                return;
            }
            for (++fBucket; fBucket < fpTable->fBucketCount; ++fBucket) {
                if (fpTable->fpBuckets[fBucket] != nullptr) {
                    fpNode = fpTable->fpBuckets[fBucket];
                    return;
                }
            }
            fpNode = nullptr;
            fBucket = fpTable->fBucketCount;
        }

        Table* fpTable = nullptr;
        SQCPairNode* fpNode = nullptr;
        int fBucket = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    // n empty buckets (n >= 1; below 1 throws std::invalid_argument).
    explicit HashtableSQPair(int n);
    HashtableSQPair(const HashtableSQPair&) = delete;
    HashtableSQPair& operator=(const HashtableSQPair&) = delete;
    ~HashtableSQPair();

    int size() const { return fEntryCount; }
    int bucketCount() const { return fBucketCount; }
    int threshold() const { return fThreshold; }
    int rehashCount() const { return fRehashCount; }
    // Names the table's contents: another table, or this one after an entry was added,
    // replaced or removed, has another version. Entries stay where they are between changes.
    std::pair<std::uint64_t, std::uint64_t> version() const { return {fCreated, fChanges}; }

    // False (storing nothing) when an equal key is stored; else stores the pair, growing first
    // when needed.
    bool put(NTSequence* key, SequenceCounter* counter);
    // Replaces the stored pair of an equal key (deleting its old objects) or inserts.
    void putOverwrite(NTSequence* key, SequenceCounter* counter);
    ISQCPair* get(const NTSequence* key);
    const ISQCPair* get(const NTSequence* key) const;
    bool containsKey(const NTSequence* key) const;
    // Deletes the stored entry of an equal key; false when there is none.
    bool remove(const NTSequence* key);
    // Deletes every entry; the bucket count stays.
    void clear();

    iterator begin();
    iterator end() { return iterator(this, nullptr, fBucketCount); }
    const_iterator begin() const;
    const_iterator end() const { return const_iterator(this, nullptr, fBucketCount); }

    // "Bucket i : " per bucket, then "End of Hashtable." on the display stream.
    void display() const;
    // Chain-length histogram on the display stream; the mean length of the non-empty chains.
    double freqTable() const;

    // Persistence: binary tag "HT", savexml object "HashtableSQPair". The readers take the
    // item count every key must have (-1: any) and throw IOException on a key that does not fit.
    int writeObject(std::ostream& out) const;
    int readObject(std::istream& in, int level = -1);
    int writeObjectXML(std::ostream& out) const;
    int readObjectXML(std::istream& in, int level = -1);
    // Throws IOException when an entry has no counter (the writers check before writing).
    void checkCounters() const;

private:
    int BucketOf(const NTSequence* key, int bucketCount) const;
    SQCPairNode* Find(const NTSequence* key) const;
    void Rehash();
    void Insert(NTSequence* key, SequenceCounter* counter);

    SQCPairNode** fpBuckets;
    int fBucketCount;
    int fEntryCount;
    int fThreshold;
    float fLoadFactor;
    int fRehashCount;
    std::uint64_t fCreated;
    std::uint64_t fChanges = 0;
};

} // namespace SEQUENCE_NAMESPACE_800

#endif
