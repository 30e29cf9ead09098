#ifndef GENLINFIT_GZLDICTIONARY_H
#define GENLINFIT_GZLDICTIONARY_H

#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// A map from keys (vectors of components of type K) to values of type V that numbers its keys.
// The keys can be stored with their components regrouped by sorting level, so that the entries,
// and the key list after Sort, are ordered by the level-0 components first (in the caller's
// component order), then the level-1 components, and so on; callers give and get keys in their
// own component order. The index of a key is its insertion number until Sort, its position in
// sorted order after. The dictionary owns copies of keys and values.
template <class K, class V>
class GZLDictionary {
public:
    using Key = std::vector<K>;

    GZLDictionary() : fNSortingLevels(1) {}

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
        if (key.empty())
            return false;
        Key stored = key;
        OrderKey(stored, fvSortingOrder);
        if (!fEntries.emplace(stored, value).second)
            return false;
        fIndex.emplace(stored, static_cast<int>(fvKeys.size()));
        fvKeys.push_back(std::move(stored));
        return true;
    }

    // The value of the key, null for an empty or unknown key.
    const V* operator[](const Key& key) const {
        if (key.empty())
            return nullptr;
        Key stored = key;
        OrderKey(stored, fvSortingOrder);
        const auto it = fEntries.find(stored);
        return it == fEntries.end() ? nullptr : &it->second;
    }

    // The value of the i-th key of the key list, null out of range.
    const V* operator[](int i) const {
        if (i < 0 || i >= static_cast<int>(fvKeys.size()))
            return nullptr;
        return &fEntries.find(fvKeys[i])->second;
    }

    // A copy of the i-th key, in the caller's component order when asked, else in stored form;
    // empty out of range.
    Key GetKey(int i, bool callerOrder) const {
        if (i < 0 || i >= static_cast<int>(fvKeys.size()))
            return Key();
        Key key = fvKeys[i];
        if (callerOrder)
            OrderKey(key, fvOriginalOrder);
        return key;
    }

    // Every key in key-list order, as GetKey gives it.
    void ExportKeys(std::vector<Key>& out, bool callerOrder) const {
        out.clear();
        for (int i = 0; i < static_cast<int>(fvKeys.size()); ++i)
            out.push_back(GetKey(i, callerOrder));
    }

    // Orders the key list as the entries (lexicographic order of the stored keys) and renumbers.
    void Sort() {
        std::sort(fvKeys.begin(), fvKeys.end());
        for (int i = 0; i < static_cast<int>(fvKeys.size()); ++i)
            fIndex[fvKeys[i]] = i;
    }

    // The key's position in the key list; -1 for an empty or unknown key.
    int GetIndex(const Key& key) const {
        if (key.empty())
            return -1;
        Key stored = key;
        OrderKey(stored, fvSortingOrder);
        const auto it = fIndex.find(stored);
        return it == fIndex.end() ? -1 : it->second;
    }

    int GetNKeys() const { return static_cast<int>(fvKeys.size()); }

    // Removes every entry and key, and returns to one sorting level.
    void Clear() {
        fEntries.clear();
        fvKeys.clear();
        fIndex.clear();
        fvSortingOrder.clear();
        fvOriginalOrder.clear();
        fNSortingLevels = 1;
    }

    void Display() const {
        using namespace AkDisplay_820;
        DisplayText(1L, "GZLDictionary display start");
        DisplayText(1L, "Contents of the dictionary:");
        for (const auto& entry : fEntries)
            DisplayKey(entry.first);
        DisplayI("Number of key sorting levels", fNSortingLevels);
        DisplayIV("Sorting order", fvSortingOrder);
        DisplayIV("Original order", fvOriginalOrder);
        DisplayText(1L, "GZLDictionary display end");
    }

private:
    static void DisplayKey(const std::vector<int>& key) { AkDisplay_820::DisplayIV("Key", key); }
    static void DisplayKey(const std::vector<double>& key) { AkDisplay_820::DisplayDV("Key", key, false); }

    std::map<Key, V> fEntries;
    int fNSortingLevels;
    // For each component position of a caller's key, its position in the stored key.
    std::vector<int> fvSortingOrder;
    // For each position of a stored key, the caller's component position.
    std::vector<int> fvOriginalOrder;
    std::vector<Key> fvKeys;
    std::map<Key, int> fIndex;
};

} // namespace GZLM_NAMESPACE_800

#endif
