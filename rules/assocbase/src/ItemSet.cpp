// Item sets: ascending item ids with a cached hash.
#include "assocbase/ItemSet.h"

#include "assocbase/SimpleArray.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace ASSOC_NAMESPACE_800 {

// Holds a set of integers as an ascending array with cached hashes, so unequal sets are usually
// told apart without comparing items. Binary search, the merges and the overlap and subset tests
// all depend on that order, yet the constructors and updates that take arrays store the values as
// given, so callers must supply them ascending. Every change of items ends with Rehash, and must,
// since equality trusts the cached hash. The sets returned by omit, setUnion and intersect are new
// objects that the caller deletes.
const int factor[47] = {7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,  53,  59,  61,  67,
                        71,  73,  79,  83,  89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139, 149,
                        151, 157, 163, 167, 173, 179, 181, 191, 193, 197, 199, 211, 223, 227, 229};

namespace {
// Must match the length of factor, as the hash uses it to wrap around: the 48th item is multiplied
// by 7 again.
constexpr int kFactorCount = 47;
} // namespace

// XORs each item times the factor of its position: {2, 5} gives 14 ^ 55 = 57, while 5, 2 would
// give 35 ^ 22 = 53. Equal sets hash alike only because their items are in the same order. An
// empty set gives 0.
int ItemSet::ComputeHash(const int* items, int n) {
    // Unsigned arithmetic: the product wraps at 32 bits instead of overflowing.
    // The factor index wraps by a compare instead of a division: this runs on every lookup.
    std::uint32_t h = 0;
    for (int i = 0, f = 0; i < n; ++i, f = f + 1 == kFactorCount ? 0 : f + 1) {
        h ^= static_cast<std::uint32_t>(factor[f]) * static_cast<std::uint32_t>(items[i]);
    }
    return static_cast<int>(h);
}

// Old items are not carried over when the size changes, so callers fill the array and call Rehash
// afterwards.
void ItemSet::Reserve(int n) {
    if (n < 0) n = 0;
    if (n == fSize && (fpItems != nullptr || n == 0)) return;
    delete[] fpItems;
    fpItems = n > 0 ? new int[n] : nullptr;
    fSize = n;
}

ItemSet::ItemSet(int item) : fpItems(new int[1]{item}), fSize(1) { Rehash(); }

ItemSet::ItemSet(const ItemSet& other) : fSize(other.fSize), fHash(other.fHash), fMixedHash(other.fMixedHash) {
    if (fSize > 0) {
        fpItems = new int[fSize];
        std::copy(other.fpItems, other.fpItems + fSize, fpItems);
    }
}

// Inserts item at its sorted place: {2, 7} and 5 give {2, 5, 7}. There is no duplicate test, so an
// item already in s would be stored twice.
ItemSet::ItemSet(const ItemSet& s, int item) : fpItems(new int[s.fSize + 1]), fSize(s.fSize + 1) {
    int j = 0;
    while (j < s.fSize && s.fpItems[j] < item) {
        fpItems[j] = s.fpItems[j];
        ++j;
    }
    fpItems[j] = item;
    for (; j < s.fSize; ++j) fpItems[j + 1] = s.fpItems[j];
    Rehash();
}

ItemSet::ItemSet(const OrderedArray& a) : ItemSet(a.getData(), a.getSize()) {}

ItemSet::ItemSet(const OrderedArray& all, const OrderedArray& idx)
    : ItemSet(all.getData(), all.getSize(), idx.getData(), idx.getSize()) {}

// Picks by position: all = 3, 8, 9 with idx = 0, 2 gives {3, 9}. The indexes must lie within all,
// and the result ascends when both arrays do.
ItemSet::ItemSet(const int* all, int, const int* idx, int n) {
    Reserve(n);
    for (int j = 0; j < n; ++j) fpItems[j] = all[idx[j]];
    Rehash();
}

ItemSet::ItemSet(const int* items, int n) {
    Reserve(n > 0 ? n : 0);
    for (int j = 0; j < fSize; ++j) fpItems[j] = items[j];
    Rehash();
}

// Builds the items of a that are not in b. The first pass counts them so that the array can be
// allocated at its exact size.
ItemSet::ItemSet(const ItemSet& a, const ItemSet& b) {
    int n = 0;
    for (int i = 0; i < a.fSize; ++i) n += b.hasItem(a.fpItems[i]) ? 0 : 1;
    Reserve(n);
    int k = 0;
    for (int i = 0; i < a.fSize; ++i) {
        if (!b.hasItem(a.fpItems[i])) fpItems[k++] = a.fpItems[i];
    }
    Rehash();
}

ItemSet::~ItemSet() { delete[] fpItems; }

ItemSet& ItemSet::operator=(const ItemSet& other) {
    // Equal pointers mean self-assignment or two sets without an array; going on with the former
    // could delete the source.
    if (fpItems == other.fpItems) return *this;
    if (fSize != other.fSize || (fpItems == nullptr && other.fSize > 0)) {
        delete[] fpItems;
        fpItems = other.fSize > 0 ? new int[other.fSize] : nullptr;
    }
    fSize = other.fSize;
    std::copy(other.fpItems, other.fpItems + other.fSize, fpItems);
    fHash = other.fHash;
    fMixedHash = other.fMixedHash;
    return *this;
}

// Returns a position, not an item, or -1 when the item is absent.
int ItemSet::getItemIndex(int item) const {
    int lo = 0;
    int hi = fSize - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (fpItems[mid] == item) return mid;
        if (fpItems[mid] < item) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

// As in the constructor that adds an item, the caller must make sure that item is not yet present.
void ItemSet::addItem(int item) {
    int* items = new int[fSize + 1];
    int j = 0;
    while (j < fSize && fpItems[j] < item) {
        items[j] = fpItems[j];
        ++j;
    }
    items[j] = item;
    for (; j < fSize; ++j) items[j + 1] = fpItems[j];
    delete[] fpItems;
    fpItems = items;
    ++fSize;
    Rehash();
}

// The array keeps its allocation, so it may be longer than the size says.
bool ItemSet::RemoveItem(int item) {
    const int at = getItemIndex(item);
    if (at < 0) return false;
    for (int j = at + 1; j < fSize; ++j) fpItems[j - 1] = fpItems[j];
    --fSize;
    Rehash();
    return true;
}

// The updateItemSet forms overwrite the items in place without allocating, so one object can serve
// for many lookups. The size stays as it is, and the source must supply that many values. Don't
// use them on a set stored in a hash table, whose bucket follows from the old hash.
void ItemSet::updateItemSet(const OrderedArray& a) {
    for (int j = 0; j < fSize; ++j) fpItems[j] = a[j];
    Rehash();
}

void ItemSet::updateItemSet(const int* src, int) {
    for (int j = 0; j < fSize; ++j) fpItems[j] = src[j];
    Rehash();
}

// Writes the first item only, so the set must already have at least one.
void ItemSet::updateItemSet(int item) {
    fpItems[0] = item;
    Rehash();
}

void ItemSet::updateItemSet(const OrderedArray& all, const OrderedArray& idx) {
    for (int j = 0; j < fSize; ++j) fpItems[j] = all[idx[j]];
    Rehash();
}

void ItemSet::updateItemSet(const int* all, int, const int* idx, int) {
    for (int j = 0; j < fSize; ++j) fpItems[j] = all[idx[j]];
    Rehash();
}

// The value comes first and the position second; the caller keeps the order ascending.
void ItemSet::updateItemSet(int value, int index) {
    fpItems[index] = value;
    Rehash();
}

// Takes a position, not an item: omit(1) on {2, 5, 7} gives {2, 7}. It must be below the size, or
// one item too many would be written.
ItemSet* ItemSet::omit(int i) const {
    auto* out = new ItemSet();
    out->Reserve(fSize - 1);
    int k = 0;
    for (int j = 0; j < fSize; ++j) {
        if (j != i) out->fpItems[k++] = fpItems[j];
    }
    out->Rehash();
    return out;
}

ItemSet* ItemSet::setUnion(const ItemSet* other) const {
    if (fSize == 0) return new ItemSet(*other);
    if (other->fSize == 0) return new ItemSet(*this);
    // Sized for sets with nothing in common. {1, 3} and {3, 4} reserve four places but fill three,
    // and the new set copies just those.
    int* merged = new int[fSize + other->fSize];
    const int n = static_cast<int>(std::set_union(fpItems, fpItems + fSize, other->fpItems,
                                                  other->fpItems + other->fSize, merged) - merged);
    auto* out = new ItemSet(merged, n);
    delete[] merged;
    return out;
}

ItemSet* ItemSet::intersect(const ItemSet* other) const {
    // A null set stands for no restriction, so the result is a full copy; the overlap and subset
    // tests treat null the same way and return true.
    if (other == nullptr) return new ItemSet(*this);
    if (fSize == 0 || other->fSize == 0) return new ItemSet();
    int* common = new int[fSize < other->fSize ? fSize : other->fSize];
    const int n = static_cast<int>(std::set_intersection(fpItems, fpItems + fSize, other->fpItems,
                                                         other->fpItems + other->fSize, common) - common);
    auto* out = new ItemSet(common, n);
    delete[] common;
    return out;
}

namespace {
bool SortedOverlap(const int* a, int n, const int* b, int m) {
    int i = 0;
    int j = 0;
    while (i < n && j < m) {
        if (a[i] == b[j]) return true;
        // The smaller item can't occur later in the other ascending array, so its side moves on.
        if (a[i] < b[j]) ++i;
        else ++j;
    }
    return false;
}
} // namespace

bool ItemSet::hasOverlap(const ItemSet* other) const {
    if (other == nullptr) return true;
    if (fSize == 0 || other->fSize == 0) return false;
    return SortedOverlap(fpItems, fSize, other->fpItems, other->fSize);
}

bool ItemSet::hasOverlap(const OrderedArray& a) const {
    if (fSize == 0 || a.getSize() == 0) return false;
    return SortedOverlap(fpItems, fSize, a.getData(), a.getSize());
}

bool ItemSet::isSubsetOf(const ItemSet* other) const {
    if (other == nullptr) return true;
    if (other->fSize < fSize) return false;
    // With equal sizes a subset must be the same set, and equality can reject it by hash.
    if (other->fSize == fSize) return *this == *other;
    int j = 0;
    for (int i = 0; i < fSize; ++i) {
        while (j < other->fSize && other->fpItems[j] < fpItems[i]) ++j;
        // Items skipped in the other set are smaller than every item still to be matched, so one
        // pass is enough.
        if (j == other->fSize || other->fpItems[j] != fpItems[i]) return false;
        ++j;
    }
    return true;
}

bool ItemSet::operator==(const ItemSet& other) const {
    if (fHash != other.fHash || fSize != other.fSize) return false;
    for (int i = 0; i < fSize; ++i) {
        if (fpItems[i] != other.fpItems[i]) return false;
    }
    return true;
}

// Orders by size before items, so {9} comes before {1, 2}. Ordered containers of sets therefore
// hand out the shortest ones first, which WalkUp relies on.
bool operator<(const ItemSet& a, const ItemSet& b) {
    if (a.getSize() != b.getSize()) return a.getSize() < b.getSize();
    for (int i = 0; i < a.getSize(); ++i) {
        if (a.getItemAt(i) != b.getItemAt(i)) return a.getItemAt(i) < b.getItemAt(i);
    }
    return false;
}

void ItemSet::Display(std::ostream& out) const {
    for (int i = 0; i < fSize; ++i) out << ' ' << fpItems[i];
    out << " End of Set \n";
    out.flush();
}

void ItemSet::display() const { Display(*AkDisplay_820::GetOutStream()); }

void ItemSet::displayAll() const {
    std::ostream& out = *AkDisplay_820::GetOutStream();
    out << "HashCode=" << fHash << ", " << "Elements: ";
    Display(out);
    out << "Previous: ";
    if (fpPrevious != nullptr) fpPrevious->Display(out);
    else out << "NULL\n";
    out << "Next: ";
    if (fpNext != nullptr) fpNext->Display(out);
    else out << "NULL\n";
    out.flush();
}

} // namespace ASSOC_NAMESPACE_800
