#ifndef GENLINFIT_GZLHASHTABLE_H
#define GENLINFIT_GZLHASHTABLE_H

#include "genlinfit/GZLKey.h"

#include <algorithm>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// A key and its value, both owned once filed in a table.
template <typename K, typename V>
struct GZLPair {
    GZLKey<K>* key = nullptr;
    V* value = nullptr;

    void clear() {
        delete key;
        delete value;
        key = nullptr;
        value = nullptr;
    }
};

// One entry of a bucket chain.
template <typename K, typename V>
struct PairNode {
    GZLPair<K, V> pair;
    PairNode* next = nullptr;
};

// A singly linked stack of recycled nodes.
template <typename K, typename V>
struct PairNodeStack {
    PairNode<K, V>* top = nullptr;

    PairNode<K, V>* Pop() {
        PairNode<K, V>* node = top;
        if (node != nullptr) {
            top = node->next;
            node->next = nullptr;
        } else {
            node = new PairNode<K, V>();
        }
        return node;
    }
    void Push(PairNode<K, V>* node) {
        node->next = top;
        top = node;
    }
    // Deletes every free node.
    void Release() {
        while (top != nullptr) {
            PairNode<K, V>* next = top->next;
            delete top;
            top = next;
        }
    }
};

template <typename K, typename V>
struct PairNodeList {
    // Takes a node from the free stack (or a new one), gives it the pair's pointers and links
    // it at the head of the chain.
    static PairNode<K, V>* listHeadInsert(PairNode<K, V>*& head, const GZLPair<K, V>& pair,
                                          PairNodeStack<K, V>& freeNodes) {
        PairNode<K, V>* node = freeNodes.Pop();
        node->pair = pair;
        node->next = head;
        head = node;
        return node;
    }
    // Deletes every node's key and value and pushes the nodes onto the free stack.
    static void listClear(PairNode<K, V>*& head, PairNodeStack<K, V>& freeNodes) {
        while (head != nullptr) {
            PairNode<K, V>* next = head->next;
            head->pair.clear();
            freeNodes.Push(head);
            head = next;
        }
    }
};

// A chained hash table owning its keys and values. The bucket of a key is its cached hash
// (GZLKey::GetHashCode, computed by the caller) modulo the bucket count. The table grows to
// 2n + 1 buckets before an insert that would take the size past n x load factor; new entries
// go to the head of their chain, and a rehash moves the nodes bucket by bucket, each to the
// head of its new chain.
template <typename K, typename V>
class GZLHashTable {
public:
    using Node = PairNode<K, V>;

    explicit GZLHashTable(int nBuckets)
        : fpBuckets(nullptr), fNBuckets(nBuckets > 0 ? nBuckets : 1), fSize(0), fThreshold(0),
          fLoadFactor(0.75f), fRehashCount(0) {
        fpBuckets = new Node*[fNBuckets]();
        fThreshold = static_cast<int>(static_cast<float>(fNBuckets) * fLoadFactor);
    }
    GZLHashTable(const GZLHashTable&) = delete;
    GZLHashTable& operator=(const GZLHashTable&) = delete;
    ~GZLHashTable() {
        if (fSize > 0) {
            for (int b = 0; b < fNBuckets; ++b) {
                if (fpBuckets[b] != nullptr) {
                    PairNodeList<K, V>::listClear(fpBuckets[b], fFreeNodes);
                }
            }
        }
        delete[] fpBuckets;
        fFreeNodes.Release();
    }

    // The node of the key equal to `key` (by cached hash and values), or null.
    Node* get(const GZLKey<K>& key) const {
        for (Node* node = fpBuckets[BucketOf(key)]; node != nullptr; node = node->next) {
            const GZLKey<K>* filed = node->pair.key;
            if (filed->GetHash() == key.GetHash() && *filed == key) {
                return node;
            }
        }
        return nullptr;
    }

    // Files key and value, which the table then owns. False, filing nothing (the caller keeps
    // ownership), when an equal key is present.
    bool put(GZLKey<K>* key, V* value) {
        if (get(*key) != nullptr) {
            return false;
        }
        if (fSize + 1 > fThreshold) {
            rehash();
        }
        GZLPair<K, V> pair;
        pair.key = key;
        pair.value = value;
        PairNodeList<K, V>::listHeadInsert(fpBuckets[BucketOf(*key)], pair, fFreeNodes);
        ++fSize;
        return true;
    }

    int GetNBuckets() const { return fNBuckets; }
    int GetSize() const { return fSize; }
    int GetThreshold() const { return fThreshold; }
    float GetLoadFactor() const { return fLoadFactor; }
    int GetRehashCount() const { return fRehashCount; }
    // The head of chain b (0 <= b < GetNBuckets()).
    const Node* GetBucket(int b) const { return fpBuckets[b]; }

private:
    int BucketOf(const GZLKey<K>& key) const {
        return static_cast<int>(key.GetHash() % static_cast<std::uint32_t>(fNBuckets));
    }

    void rehash() {
        const int oldCount = fNBuckets;
        Node** oldBuckets = fpBuckets;
        fNBuckets = 2 * oldCount + 1;
        fThreshold = static_cast<int>(static_cast<float>(fNBuckets) * fLoadFactor);
        fpBuckets = new Node*[fNBuckets]();
        for (int b = 0; b < oldCount; ++b) {
            Node* node = oldBuckets[b];
            while (node != nullptr) {
                Node* next = node->next;
                Node*& head = fpBuckets[BucketOf(*node->pair.key)];
                node->next = head;
                head = node;
                node = next;
            }
        }
        delete[] oldBuckets;
        ++fRehashCount;
    }

    Node** fpBuckets;
    int fNBuckets;
    int fSize;
    int fThreshold;
    float fLoadFactor;
    int fRehashCount;
    PairNodeStack<K, V> fFreeNodes;
};

// Sorts the nodes of a cell list ascending by key (shorter keys first, then lexicographically).
template <typename K, typename V>
void SortCellList(std::vector<PairNode<K, V>*>& cells) {
    std::sort(cells.begin(), cells.end(), [](const PairNode<K, V>* a, const PairNode<K, V>* b) {
        return *a->pair.key < *b->pair.key;
    });
}

// Files one design row under its cell. When the table holds no key equal to `key` (whose hash
// the caller has computed), a copy of the key with a zero count vector of nParams + 1 entries is
// filed and its node appended to `cells`. Then the counts at the first nEffects parameter
// indices (each in 0 .. nParams - 1) grow by 1, and so does the row count at entry nParams.
template <typename K>
void FileCellRow(GZLHashTable<K, std::vector<double>>& table,
                 std::vector<PairNode<K, std::vector<double>>*>& cells, const GZLKey<K>& key,
                 const std::vector<int>& indices, int nEffects, int nParams) {
    PairNode<K, std::vector<double>>* node = table.get(key);
    if (node == nullptr) {
        table.put(new GZLKey<K>(key), new std::vector<double>(nParams + 1, 0.0));
        node = table.get(key);
        cells.push_back(node);
    }
    std::vector<double>& counts = *node->pair.value;
    for (int e = 0; e < nEffects; ++e) {
        counts[indices[e]] += 1.0;
    }
    counts[nParams] += 1.0;
}

} // namespace GZLM_NAMESPACE_800

#endif
