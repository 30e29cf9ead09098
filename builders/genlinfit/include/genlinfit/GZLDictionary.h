#ifndef GENLINFIT_GZLDICTIONARY_H
#define GENLINFIT_GZLDICTIONARY_H

#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// A map from keys (vectors of components of type K) to values of type V that numbers its keys.
// The keys can be stored with their components regrouped by sorting level, so that the entries,
// and the key list after Sort, are ordered by the level-0 components first (in the caller's
// component order), then the level-1 components, and so on; callers give and get keys in their
// own component order. The index of a key is its insertion number until Sort, its position in
// sorted order after. The dictionary owns copies of keys and values.
//
// Each key is stored once: the components of the keys lie end to end in blocks that are never
// moved (a full block is followed by a new one, so growing the dictionary copies nothing), in
// insertion order, found again through an open-addressing hash of their contents; the key list
// and the sorted order are permutations of insertion numbers. A look-up allocates nothing (a key
// that must be regrouped by level goes through a reused buffer), so a dictionary of a million
// covariate patterns costs little beyond the components themselves. The dictionary can be moved
// but not copied.
template <class K, class V>
class GZLDictionary {
public:
    using Key = std::vector<K>;

    GZLDictionary() : fNSortingLevels(1), fBlockUsed(0) {}
    GZLDictionary(const GZLDictionary&) = delete;
    GZLDictionary& operator=(const GZLDictionary&) = delete;
    GZLDictionary(GZLDictionary&&) = default;
    GZLDictionary& operator=(GZLDictionary&&) = default;

    // One level per key component (0, 1, ...; none negative). Called once, on an empty
    // dictionary, before the first insertion. An empty vector, or one whose levels are all 0,
    // keeps the caller's component order.
    void SetSortingLevels(const std::vector<int>& levels) {
        if (levels.empty())
            return;
        const int maxLevel = *std::max_element(levels.begin(), levels.end());
        fNSortingLevels = maxLevel + 1;
        if (fNSortingLevels <= 1)
            return;
        fvOriginalOrder.clear();
        for (int level = 0; level <= maxLevel; ++level) {
            for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
                if (levels[i] == level)
                    fvOriginalOrder.push_back(i);
            }
        }
        fvSortingOrder.assign(fvOriginalOrder.size(), 0);
        for (int i = 0; i < static_cast<int>(fvOriginalOrder.size()); ++i)
            fvSortingOrder[fvOriginalOrder[i]] = i;
    }

    // With at least two sorting levels and a non-empty key as long as the permutation, moves
    // element i of the key to position permutation[i]; otherwise leaves the key as it is. With
    // the sorting order it turns a caller's key into its stored form, with the caller order back.
    void OrderKey(Key& key, const std::vector<int>& permutation) const {
        if (fNSortingLevels < 2 || key.empty() || permutation.empty() || key.size() != permutation.size())
            return;
        Key ordered(key.size());
        for (std::size_t i = 0; i < key.size(); ++i)
            ordered[permutation[i]] = key[i];
        key.swap(ordered);
    }

    // False for an empty key, and for a key already present (whose value is kept).
    bool Insert(const Key& key, const V value) {
        bool inserted = false;
        FindOrInsert(key.data(), static_cast<int>(key.size()), value, inserted);
        return inserted;
    }

    // The value of the key given as n components in the caller's order, after inserting the key
    // with the value when it is new (inserted tells which); one hash and one probe either way.
    // Null, nothing inserted, for an empty key.
    V* FindOrInsert(const K* key, int n, const V& value, bool& inserted) {
        inserted = false;
        if (key == nullptr || n <= 0)
            return nullptr;
        const K* stored = StoredForm(key, n);
        const std::size_t hash = Hash(stored, n);
        const int found = FindId(stored, n, hash);
        if (found >= 0)
            return &fvValues[found];
        const int id = static_cast<int>(fvValues.size());
        fvKeys.push_back(StoreComponents(stored, n));
        fvLengths.push_back(n);
        fvValues.push_back(value);
        fvPosition.push_back(static_cast<int>(fvList.size()));
        fvList.push_back(id);
        AddToBuckets(id, hash);
        inserted = true;
        return &fvValues[id];
    }

    // The value of the key, null for an empty or unknown key.
    const V* operator[](const Key& key) const { return Find(key.data(), static_cast<int>(key.size())); }

    // The same for a key given as n components in the caller's order; the value may be changed.
    V* Find(const K* key, int n) {
        return const_cast<V*>(static_cast<const GZLDictionary&>(*this).Find(key, n));
    }
    const V* Find(const K* key, int n) const {
        if (key == nullptr || n <= 0)
            return nullptr;
        const K* stored = StoredForm(key, n);
        const int id = FindId(stored, n, Hash(stored, n));
        return id < 0 ? nullptr : &fvValues[id];
    }

    // The value of the i-th key of the key list, null out of range.
    const V* operator[](int i) const {
        if (i < 0 || i >= static_cast<int>(fvList.size()))
            return nullptr;
        return &fvValues[fvList[i]];
    }

    // The components of the i-th key of the key list in stored form and their number (null and
    // 0 out of range): a view into the dictionary, valid until the next insertion.
    const K* GetStoredKey(int i, int& length) const {
        length = 0;
        if (i < 0 || i >= static_cast<int>(fvList.size()))
            return nullptr;
        const int id = fvList[i];
        length = fvLengths[id];
        return fvKeys[id];
    }

    // A copy of the i-th key, in the caller's component order when asked, else in stored form;
    // empty out of range.
    Key GetKey(int i, bool callerOrder) const {
        int length;
        const K* stored = GetStoredKey(i, length);
        if (stored == nullptr)
            return Key();
        Key key(stored, stored + length);
        if (callerOrder)
            OrderKey(key, fvOriginalOrder);
        return key;
    }

    // Every key in key-list order, as GetKey gives it.
    void ExportKeys(std::vector<Key>& out, bool callerOrder) const {
        out.clear();
        for (int i = 0; i < static_cast<int>(fvList.size()); ++i)
            out.push_back(GetKey(i, callerOrder));
    }

    // Orders the key list as the entries (lexicographic order of the stored keys) and renumbers.
    void Sort() {
        std::sort(fvList.begin(), fvList.end(), [this](int a, int b) { return Less(a, b); });
        for (int i = 0; i < static_cast<int>(fvList.size()); ++i)
            fvPosition[fvList[i]] = i;
    }

    // The key's position in the key list; -1 for an empty or unknown key.
    int GetIndex(const Key& key) const { return GetIndex(key.data(), static_cast<int>(key.size())); }
    int GetIndex(const K* key, int n) const {
        if (key == nullptr || n <= 0)
            return -1;
        const K* stored = StoredForm(key, n);
        const int id = FindId(stored, n, Hash(stored, n));
        return id < 0 ? -1 : fvPosition[id];
    }

    int GetNKeys() const { return static_cast<int>(fvList.size()); }

    // Removes every entry and key, and returns to one sorting level.
    void Clear() {
        fvBlocks.clear();
        fBlockUsed = 0;
        fvKeys.clear();
        fvLengths.clear();
        fvValues.clear();
        fvList.clear();
        fvPosition.clear();
        fvBuckets.clear();
        fvSortingOrder.clear();
        fvOriginalOrder.clear();
        fNSortingLevels = 1;
    }

    void Display() const {
        using namespace AkDisplay_820;
        DisplayText(1L, "GZLDictionary display start");
        DisplayText(1L, "Contents of the dictionary:");
        std::vector<int> ordered(fvValues.size());
        for (int id = 0; id < static_cast<int>(ordered.size()); ++id)
            ordered[id] = id;
        std::sort(ordered.begin(), ordered.end(), [this](int a, int b) { return Less(a, b); });
        for (int id : ordered)
            DisplayKey(Key(fvKeys[id], fvKeys[id] + fvLengths[id]));
        DisplayI("Number of key sorting levels", fNSortingLevels);
        DisplayIV("Sorting order", fvSortingOrder);
        DisplayIV("Original order", fvOriginalOrder);
        DisplayText(1L, "GZLDictionary display end");
    }

private:
    static void DisplayKey(const std::vector<int>& key) { AkDisplay_820::DisplayIV("Key", key); }
    static void DisplayKey(const std::vector<double>& key) { AkDisplay_820::DisplayDV("Key", key, false); }

    // Components that compare equal hash equally: -0.0 hashes as 0.0.
    static std::size_t HashComponent(int x) { return static_cast<std::size_t>(static_cast<unsigned int>(x)); }
    static std::size_t HashComponent(double x) {
        if (x == 0.0)
            x = 0.0;
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return static_cast<std::size_t>(bits ^ (bits >> 29));
    }
    static std::size_t Hash(const K* key, int n) {
        uint64_t h = 0x9e3779b97f4a7c15ULL ^ static_cast<uint64_t>(n);
        for (int i = 0; i < n; ++i) {
            h ^= HashComponent(key[i]) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            h *= 0xbf58476d1ce4e5b9ULL;
        }
        return static_cast<std::size_t>(h ^ (h >> 31));
    }

    // The caller's key in stored form: the key itself with one sorting level, else the reused
    // buffer holding it regrouped (a key of another length is stored as given).
    const K* StoredForm(const K* key, int n) const {
        if (fNSortingLevels < 2 || n != static_cast<int>(fvSortingOrder.size()))
            return key;
        fvScratch.resize(n);
        for (int i = 0; i < n; ++i)
            fvScratch[fvSortingOrder[i]] = key[i];
        return fvScratch.data();
    }

    bool Equal(int id, const K* key, int n) const {
        if (fvLengths[id] != n)
            return false;
        const K* stored = fvKeys[id];
        for (int i = 0; i < n; ++i) {
            if (!(stored[i] == key[i]))
                return false;
        }
        return true;
    }

    // A copy of the n components in the current block, or in a new one when they do not fit.
    const K* StoreComponents(const K* key, int n) {
        const std::size_t size = static_cast<std::size_t>(n);
        if (fvBlocks.empty() || fBlockUsed + size > fvBlocks.back().size) {
            fvBlocks.push_back(Block{std::unique_ptr<K[]>(new K[std::max(kBlockComponents, size)]),
                                     std::max(kBlockComponents, size)});
            fBlockUsed = 0;
        }
        K* at = fvBlocks.back().data.get() + fBlockUsed;
        std::copy(key, key + n, at);
        fBlockUsed += size;
        return at;
    }

    // Lexicographic order of two stored keys, a proper prefix first.
    bool Less(int a, int b) const {
        return std::lexicographical_compare(fvKeys[a], fvKeys[a] + fvLengths[a], fvKeys[b], fvKeys[b] + fvLengths[b]);
    }

    int FindId(const K* stored, int n, std::size_t hash) const {
        if (fvBuckets.empty())
            return -1;
        const std::size_t mask = fvBuckets.size() - 1;
        const uint32_t tag = static_cast<uint32_t>(hash);
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = fvBuckets[at];
            if (slot.id < 0)
                return -1;
            // The stored hash bits spare the key comparison (and the key's memory) for every
            // other key on the probe sequence.
            if (slot.tag == tag && Equal(slot.id, stored, n))
                return slot.id;
        }
    }

    // Keeps the table at most half full, so that probes stay short. The slots carry the low
    // 32 bits of their key's hash, which place them again when the table doubles (the table
    // never reaches 2^32 slots) without reading any key.
    void AddToBuckets(int id, std::size_t hash) {
        if (2 * (fvValues.size()) > fvBuckets.size()) {
            std::vector<Slot> old;
            old.swap(fvBuckets);
            fvBuckets.assign(std::max<std::size_t>(16, 2 * old.size()), Slot{-1, 0});
            for (const Slot& slot : old) {
                if (slot.id >= 0 && slot.id != id)
                    Place(slot.id, slot.tag);
            }
        }
        Place(id, static_cast<uint32_t>(hash));
    }
    void Place(int id, uint32_t tag) {
        const std::size_t mask = fvBuckets.size() - 1;
        std::size_t at = tag & mask;
        while (fvBuckets[at].id >= 0)
            at = (at + 1) & mask;
        fvBuckets[at] = Slot{id, tag};
    }

    int fNSortingLevels;
    // For each component position of a caller's key, its position in the stored key.
    std::vector<int> fvSortingOrder;
    // For each position of a stored key, the caller's component position.
    std::vector<int> fvOriginalOrder;
    // Stored keys end to end in insertion order, in blocks of at least kBlockComponents
    // components (a longer key gets a block of its own); key id has fvLengths[id] components
    // from fvKeys[id].
    static constexpr std::size_t kBlockComponents = std::size_t{1} << 15;
    struct Block {
        std::unique_ptr<K[]> data;
        std::size_t size;
    };
    std::vector<Block> fvBlocks;
    std::size_t fBlockUsed;
    std::vector<const K*> fvKeys;
    std::vector<int> fvLengths;
    std::vector<V> fvValues;
    // Key list: position -> insertion id; and insertion id -> position.
    std::vector<int> fvList;
    std::vector<int> fvPosition;
    // Open-addressing hash of the insertion ids (-1 empty) with their hash bits, a power of two
    // in size.
    struct Slot {
        int id;
        uint32_t tag;
    };
    std::vector<Slot> fvBuckets;
    mutable Key fvScratch;
};

} // namespace GZLM_NAMESPACE_800

#endif
