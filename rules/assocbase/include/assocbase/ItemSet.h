#ifndef ASSOCBASE_ITEMSET_H
#define ASSOCBASE_ITEMSET_H

#include <cstdint>
#include <istream>
#include <ostream>

namespace ASSOC_NAMESPACE_800 {

class OrderedArray;

/// The 47 consecutive primes from 7 to 229 that weight the items of a set in its hash.
extern const int factor[47];

/// A set of item ids in ascending order with a cached hash: the key of every table of the
/// association core. Keeping the items ascending and free of duplicates is the caller's part
/// for the constructors and updates that take items as given. The hash is the exclusive or,
/// over positions i, of the 32-bit wrapping product factor[i mod 47] x items[i]; the disk store
/// takes its slots from it read as unsigned 32 bits (GetBucketHash), so large or negative ids
/// still give a valid index. That hash takes few values for small ids (sets of three ids below
/// 100 share about 2,000 values), so the in-memory tables place sets by a second, well-mixed
/// hash of the items (GetMixedHash), cached beside the first. The queue links (next, previous) belong to the dictionary's small
/// queue: no constructor copies them.
class ItemSet {
public:
    ItemSet() = default;
    explicit ItemSet(int item);
    /// A copy of the items and the hash; links null.
    ItemSet(const ItemSet& other);
    /// The items of s with item inserted before the first item not less than it (a present
    /// item is inserted again).
    ItemSet(const ItemSet& s, int item);
    explicit ItemSet(const OrderedArray& a);
    /// all[idx[j]] for every position j of idx.
    ItemSet(const OrderedArray& all, const OrderedArray& idx);
    /// all[idx[j]] for j below n; the second argument is not used.
    ItemSet(const int* all, int unused, const int* idx, int n);
    /// The n ints as given.
    ItemSet(const int* items, int n);
    /// The items of a that are not in b, in a's order.
    ItemSet(const ItemSet& a, const ItemSet& b);
    ~ItemSet();

    /// Nothing when both share the array; otherwise copies the items (a new array when the
    /// sizes differ) and the hash. The links are left as they are.
    ItemSet& operator=(const ItemSet& other);

    /// The i-th item; unchecked (i below getSize()).
    int getItemAt(int i) const { return fpItems[i]; }
    int getSize() const { return fSize; }
    int getHash() const { return fHash; }
    /// The hash read as unsigned 32 bits: what tables take a remainder of.
    std::uint32_t GetBucketHash() const { return static_cast<std::uint32_t>(fHash); }
    /// The well-mixed hash of the items that places the set in a hash table.
    std::uint32_t GetMixedHash() const { return fMixedHash; }
    /// The items, getSize() of them (null for an empty set that never held items).
    const int* getItems() const { return fpItems; }

    /// Binary search: the index of item, -1 when absent.
    int getItemIndex(int item) const;
    bool hasItem(int item) const { return getItemIndex(item) >= 0; }
    /// Inserts item before the first item not less than it.
    void addItem(int item);
    /// Removes item when present (true); otherwise false and nothing changes.
    bool RemoveItem(int item);
    /// Size and hash 0; the array is kept.
    void clear() {
        fSize = 0;
        fHash = 0;
        fMixedHash = ComputeMixedHash(nullptr, 0);
    }

    // In-place refills (the size does not change) that recompute the hash; the dictionary
    // refills its lookup keys with them without allocating.
    void updateItemSet(const OrderedArray& a);
    void updateItemSet(const int* src, int unused);
    void updateItemSet(int item);
    void updateItemSet(const OrderedArray& all, const OrderedArray& idx);
    void updateItemSet(const int* all, int unused, const int* idx, int unused2);
    /// The item at index becomes value.
    void updateItemSet(int value, int index);

    /// A new set, owned by the caller, without the item at index i.
    ItemSet* omit(int i) const;
    /// A new set, owned by the caller: the ascending merge of both, common items once. other
    /// must not be null.
    ItemSet* setUnion(const ItemSet* other) const;
    /// A new set, owned by the caller: a copy of this set for a null other; the common items.
    ItemSet* intersect(const ItemSet* other) const;
    /// True for a null other; false when either is empty; whether the two share an item.
    bool hasOverlap(const ItemSet* other) const;
    /// False when either is empty; whether the set shares an element with the array.
    bool hasOverlap(const OrderedArray& a) const;
    /// True for a null other; whether every item of this set is in other.
    bool isSubsetOf(const ItemSet* other) const;

    bool operator==(const ItemSet& other) const;
    bool operator!=(const ItemSet& other) const { return !(*this == other); }

    ItemSet* getNext() const { return fpNext; }
    ItemSet* getPrevious() const { return fpPrevious; }
    void setNext(ItemSet* s) { fpNext = s; }
    void setPrevious(ItemSet* s) { fpPrevious = s; }

    /// A blank and the item for every item, then " End of Set \n", to the diagnostic stream.
    void display() const;
    void Display(std::ostream& out) const;
    /// The hash, the items and the queue neighbours, to the diagnostic stream.
    void displayAll() const;

    /// The binary form: "IS:" and a NUL, the size, the items. Answers 8 + 4 per item.
    int writeObject(std::ostream& out) const;
    /// Reads the binary form. 0 (after "Failure reading ItemSet!") for another tag or a cut
    /// stream; throws IOException after the same message for a negative size, more items than
    /// the stream holds, or items that do not ascend strictly. On failure the set is unchanged.
    int readObject(std::istream& in);
    /// The savexml object "ItemSet" at the given depth: the size and one value per item.
    int writeObjectXML(std::ostream& out, int depth) const;
    /// Reads the savexml object, failing as readObject does.
    int readObjectXML(std::istream& in);

    /// The hash of n items.
    static int ComputeHash(const int* items, int n);
    /// The mixed hash of n items. Inline: the counting loops hash every set they look up.
    static std::uint32_t ComputeMixedHash(const int* items, int n) {
        // Each item is folded in with a multiply and a shift, then the result is finished with
        // the avalanche of MurmurHash3's fmix32, so that nearby ids land far apart.
        std::uint32_t h = 0x9E3779B9u ^ static_cast<std::uint32_t>(n);
        for (int i = 0; i < n; ++i) {
            h ^= static_cast<std::uint32_t>(items[i]) * 0xCC9E2D51u;
            h = (h << 13) | (h >> 19);
            h = h * 5u + 0xE6546B64u;
        }
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return h;
    }

private:
    void Rehash() {
        fHash = ComputeHash(fpItems, fSize);
        fMixedHash = ComputeMixedHash(fpItems, fSize);
    }
    // Makes the array hold exactly n items (a new array when n differs from the size).
    void Reserve(int n);
    // Takes n read items (checked ascending) as the set's own; links cleared.
    void AssignRead(const int* items, int n);

    int* fpItems = nullptr;
    int fSize = 0;
    int fHash = 0;
    std::uint32_t fMixedHash = ComputeMixedHash(nullptr, 0);
    ItemSet* fpNext = nullptr;
    ItemSet* fpPrevious = nullptr;
};

/// Fewer items first; equal sizes by the first differing item.
bool operator<(const ItemSet& a, const ItemSet& b);

} // namespace ASSOC_NAMESPACE_800

#endif
