#ifndef LSQCORE_AKHASHTABLE_H
#define LSQCORE_AKHASHTABLE_H

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkHashKey.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ReVero_820 {

// One entry of an AkHashtable: the key and the value, both owned by the table once stored.
template <class T>
struct AkHashPair {
    AkHashKey* key = nullptr;
    T* value = nullptr;

    // Deletes the key and the value.
    void Clear() {
        delete key;
        delete value;
        key = nullptr;
        value = nullptr;
    }
};

// A chain node: the entry and the next node of its bucket.
template <class T>
struct PairNode {
    AkHashPair<T> pair;
    PairNode* next = nullptr;
};

// The nodes no chain uses, reused before a new node is allocated.
template <class T>
class PairNodeStack {
public:
    PairNodeStack() = default;
    PairNodeStack(const PairNodeStack&) = delete;
    PairNodeStack& operator=(const PairNodeStack&) = delete;
    ~PairNodeStack() {
        while (fpTop != nullptr) {
            PairNode<T>* n = fpTop;
            fpTop = n->next;
            delete n;
        }
    }

    void Push(PairNode<T>* node) {
        node->next = fpTop;
        fpTop = node;
    }
    // A free node, or null when there is none.
    PairNode<T>* Pop() {
        PairNode<T>* n = fpTop;
        if (n != nullptr)
            fpTop = n->next;
        return n;
    }

private:
    PairNode<T>* fpTop = nullptr;
};

// The two chain operations of the table.
template <class T>
struct PairNodeList {
    // Links a node holding the pair at the head of the chain (a recycled node when there is one)
    // and answers it.
    static PairNode<T>* listHeadInsert(PairNode<T>*& head, const AkHashPair<T>& pair, PairNodeStack<T>& freeNodes) {
        PairNode<T>* n = freeNodes.Pop();
        if (n == nullptr)
            n = new PairNode<T>;
        n->pair = pair;
        n->next = head;
        head = n;
        return n;
    }
    // Clears every entry of the chain (key and value deleted) and moves its nodes onto the stack.
    static void listClear(PairNode<T>*& head, PairNodeStack<T>& freeNodes) {
        while (head != nullptr) {
            PairNode<T>* n = head;
            head = n->next;
            n->pair.Clear();
            freeNodes.Push(n);
        }
    }
};

// Orders entry pointers: entries before absent ones (a null pointer or key), entries by their
// keys (AkHashKey order: the shorter key first, equal lengths element by element).
struct AkHashPairPointerLess {
    template <class T>
    bool operator()(const AkHashPair<T>* a, const AkHashPair<T>* b) const {
        const bool aAbsent = a == nullptr || a->key == nullptr;
        const bool bAbsent = b == nullptr || b->key == nullptr;
        if (aAbsent || bAbsent)
            return !aAbsent && bAbsent;
        return *a->key < *b->key;
    }
};

// The dump of a stored value: ints and vectors of doubles are written as lists, any other value
// type dumps itself through its Display().
inline void DisplayHashValue(const int& v) {
    AkDisplay_820::DisplayI("\t Value", v);
}
inline void DisplayHashValue(const std::vector<double>& v) {
    AkDisplay_820::DisplayDV("\t Value", v, false);
}
template <class T>
void DisplayHashValue(const T& v) {
    v.Display();
}

// A chained hash table from a key (AkHashKey) to an owned value. The bucket of a key is its
// stored hash code, taken as an unsigned 32-bit number, modulo the bucket count; the holder of a
// key recomputes its hash code after changing its elements. A new entry goes to the head of its
// chain; the table grows to 2n + 1 buckets before an insertion that would pass n x 0.75 entries,
// moving the nodes of each old bucket, in bucket order and each chain from its head, to the head
// of their new bucket. The order in which the table is walked (buckets in index order, each
// chain from its head) therefore depends on the insertion history, and callers that sum over
// the walk rely on it being exactly this.
template <class T>
class AkHashtable {
public:
    // n empty buckets (at least 1).
    explicit AkHashtable(int n)
        : fvBuckets(n > 0 ? n : 1, nullptr), fBucketCount(n > 0 ? n : 1), fCount(0), fLoadFactor(0.75f),
          fRehashCount(0) {
        fThreshold = static_cast<int>(fBucketCount * fLoadFactor);
    }
    AkHashtable(const AkHashtable&) = delete;
    AkHashtable& operator=(const AkHashtable&) = delete;
    ~AkHashtable() { Clear(); }

    // Stores the pair and takes ownership of key and value; false, storing nothing and taking
    // nothing, when the key is null or an equal key is present.
    bool Put(AkHashKey* key, T* value) { return PutEntry(key, value) != nullptr; }

    // Put that answers the stored entry (stable until the table is cleared or destroyed), or null.
    AkHashPair<T>* PutEntry(AkHashKey* key, T* value) {
        if (key == nullptr || Find(key) != nullptr)
            return nullptr;
        if (fThreshold < fCount + 1 && fBucketCount < (INT32_MAX - 1) / 2)
            Grow();
        PairNode<T>* n =
            PairNodeList<T>::listHeadInsert(fvBuckets[Bucket(*key, fBucketCount)], AkHashPair<T>{key, value}, fFree);
        ++fCount;
        return &n->pair;
    }

    // The entry whose key equals `key`, or null.
    const AkHashPair<T>* Get(const AkHashKey* key) const { return key != nullptr ? Find(key) : nullptr; }
    AkHashPair<T>* Get(const AkHashKey* key) { return key != nullptr ? Find(key) : nullptr; }

    // Deletes every key and value; the nodes are kept for reuse.
    void Clear() {
        for (PairNode<T>*& head : fvBuckets)
            PairNodeList<T>::listClear(head, fFree);
        fCount = 0;
    }

    int GetNBuckets() const { return fBucketCount; }
    int GetCount() const { return fCount; }
    int GetThreshold() const { return fThreshold; }
    int GetRehashCount() const { return fRehashCount; }

    // Walks the entries: buckets in index order, each chain from its head.
    class const_iterator {
    public:
        const AkHashPair<T>& operator*() const { return fpNode->pair; }
        const AkHashPair<T>* operator->() const { return &fpNode->pair; }
        const_iterator& operator++() {
            fpNode = fpNode->next;
            if (fpNode == nullptr)
                Settle(fBucket + 1);
            return *this;
        }
        bool operator==(const const_iterator& o) const { return fpNode == o.fpNode && fBucket == o.fBucket; }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }

    private:
        friend class AkHashtable;
        const_iterator(const AkHashtable* table, int bucket) : fpTable(table), fpNode(nullptr), fBucket(bucket) {}
        // Moves to the head of the first non-empty bucket from b on, or to the end.
        void Settle(int b) {
            const int n = fpTable->fBucketCount;
            while (b < n && fpTable->fvBuckets[b] == nullptr)
                ++b;
            fBucket = b;
            fpNode = b < n ? fpTable->fvBuckets[b] : nullptr;
        }
        const AkHashtable* fpTable;
        const PairNode<T>* fpNode;
        int fBucket;
    };

    const_iterator begin() const {
        const_iterator it(this, 0);
        it.Settle(0);
        return it;
    }
    const_iterator end() const { return const_iterator(this, fBucketCount); }

    void Display() const {
        AkDisplay_820::DisplayText(1L, "Start of Hashtable.");
        for (int b = 0; b < fBucketCount; ++b) {
            if (fvBuckets[b] == nullptr)
                continue;
            AkDisplay_820::DisplayText(1L, "Bucket " + std::to_string(b) + " :");
            for (const PairNode<T>* n = fvBuckets[b]; n != nullptr; n = n->next) {
                if (n->pair.key != nullptr)
                    n->pair.key->Display();
                if (n->pair.value != nullptr)
                    DisplayHashValue(*n->pair.value);
            }
        }
        AkDisplay_820::DisplayText(1L, "End of Hashtable.");
    }

private:
    static int Bucket(const AkHashKey& key, int n) {
        return static_cast<int>(key.GetUnsignedHashCode() % static_cast<uint32_t>(n));
    }

    AkHashPair<T>* Find(const AkHashKey* key) const {
        for (PairNode<T>* n = fvBuckets[Bucket(*key, fBucketCount)]; n != nullptr; n = n->next) {
            if (*n->pair.key == *key)
                return &n->pair;
        }
        return nullptr;
    }

    void Grow() {
        const int newCount = 2 * fBucketCount + 1;
        std::vector<PairNode<T>*> buckets(newCount, nullptr);
        for (PairNode<T>*& head : fvBuckets) {
            while (head != nullptr) {
                PairNode<T>* n = head;
                head = n->next;
                PairNode<T>*& target = buckets[Bucket(*n->pair.key, newCount)];
                n->next = target;
                target = n;
            }
        }
        fvBuckets.swap(buckets);
        fBucketCount = newCount;
        ++fRehashCount;
        fThreshold = static_cast<int>(fBucketCount * fLoadFactor);
    }

    std::vector<PairNode<T>*> fvBuckets;
    int fBucketCount;
    int fCount;
    int fThreshold;
    float fLoadFactor;
    int fRehashCount;
    PairNodeStack<T> fFree;
};

} // namespace ReVero_820

#endif
