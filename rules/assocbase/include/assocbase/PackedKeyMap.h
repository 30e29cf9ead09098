#ifndef ASSOCBASE_PACKEDKEYMAP_H
#define ASSOCBASE_PACKEDKEYMAP_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

/// A packed item set (PackItems) holds its items in the low kPackedItemBits bits and its item
/// count in the four bits above them; at most kMaxPackedItems items pack.
constexpr int kPackedItemBits = 60;
constexpr int kMaxPackedItems = 15;

/// The bits each item takes in a packed set of n items (1 to kMaxPackedItems).
constexpr int PackedBitsPerItem(int n) { return kPackedItemBits / n; }

/// The count field of a packed set of n items.
constexpr std::uint64_t PackedCountField(int n) { return static_cast<std::uint64_t>(n) << kPackedItemBits; }

/// Packs an item set into 64 bits when it has at most kMaxPackedItems items, each in
/// 0 .. 2^PackedBitsPerItem(n) - 1 (n the item count): the count field, then the items in
/// order from the highest bits down, PackedBitsPerItem(n) bits each. True and the key then.
/// The packing is one to one, so a set that packs can only equal a set that packs, and two
/// sets are equal exactly when their keys are.
inline bool PackItems(const int* items, int n, std::uint64_t& key) {
    if (n < 0 || n > kMaxPackedItems) return false;
    std::uint64_t packed = 0;
    if (n > 0) {
        const int bits = PackedBitsPerItem(n);
        const std::uint64_t limit = std::uint64_t{1} << bits;
        for (int i = 0; i < n; ++i) {
            if (items[i] < 0 || static_cast<std::uint64_t>(items[i]) >= limit) return false;
            packed = (packed << bits) | static_cast<std::uint64_t>(items[i]);
        }
    }
    key = packed | PackedCountField(n);
    return true;
}

/// The vacancy test of a map whose values are pointers: a slot is vacant when its value is null.
struct NullValueVacant {
    template <typename Value>
    bool operator()(const Value& v) const {
        return v == nullptr;
    }
};

/// An open-addressing map from packed item sets (PackItems) to values held in its slots: linear
/// probing at a load of at most one half; an erasure shifts the following slots of its run
/// back, so no slot is a tombstone. A slot whose value Vacant()(value) finds vacant is empty;
/// such a value is never entered. A pointer that find answers stays valid until the next
/// insert or erase (both may move slots).
template <typename Value, typename Vacant = NullValueVacant>
class PackedKeyMap {
public:
    /// The value of key, or null.
    Value* find(std::uint64_t key) {
        if (fCount == 0) return nullptr;
        for (std::size_t i = SlotOf(key);; i = (i + 1) & fMask) {
            Slot& slot = fvSlots[i];
            if (Vacant()(slot.value)) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }
    const Value* find(std::uint64_t key) const { return const_cast<PackedKeyMap*>(this)->find(key); }
    /// The slot where key's probe begins, for loading ahead of a find; null when nothing is
    /// entered (find then reads no slot).
    const void* probeStart(std::uint64_t key) const { return fCount != 0 ? &fvSlots[SlotOf(key)] : nullptr; }
    /// Enters key with value (not vacant); key must not be entered.
    void insert(std::uint64_t key, const Value& value) {
        if (2 * (static_cast<std::size_t>(fCount) + 1) > fvSlots.size()) Grow();
        std::size_t i = SlotOf(key);
        while (!Vacant()(fvSlots[i].value)) i = (i + 1) & fMask;
        fvSlots[i] = Slot{key, value};
        ++fCount;
    }
    /// Removes key when entered.
    void erase(std::uint64_t key) {
        if (fCount == 0) return;
        std::size_t i = SlotOf(key);
        while (!Vacant()(fvSlots[i].value) && fvSlots[i].key != key) i = (i + 1) & fMask;
        if (Vacant()(fvSlots[i].value)) return;
        // A later slot of the run moves back into the hole when its probe starts at or before it.
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & fMask; !Vacant()(fvSlots[j].value); j = (j + 1) & fMask) {
            const std::size_t home = SlotOf(fvSlots[j].key);
            if (((j - home) & fMask) >= ((j - hole) & fMask)) {
                fvSlots[hole] = fvSlots[j];
                hole = j;
            }
        }
        fvSlots[hole] = Slot{};
        --fCount;
    }
    /// No key entered; the slots are kept.
    void clear() {
        if (fCount == 0) return;
        std::fill(fvSlots.begin(), fvSlots.end(), Slot{});
        fCount = 0;
    }
    /// visit(value) for every value entered, in slot order.
    template <typename Visit>
    void forEach(Visit visit) {
        if (fCount == 0) return;
        for (Slot& slot : fvSlots) {
            if (!Vacant()(slot.value)) visit(slot.value);
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        Value value{};
    };
    std::size_t SlotOf(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> fShift) & fMask;
    }
    void Grow() {
        std::vector<Slot> old;
        old.swap(fvSlots);
        const std::size_t capacity = old.empty() ? 16 : 2 * old.size();
        fvSlots.assign(capacity, Slot{});
        fMask = capacity - 1;
        int bits = 0;
        while ((std::size_t{1} << bits) < capacity) ++bits;
        fShift = 64 - bits;
        for (const Slot& slot : old) {
            if (Vacant()(slot.value)) continue;
            std::size_t i = SlotOf(slot.key);
            while (!Vacant()(fvSlots[i].value)) i = (i + 1) & fMask;
            fvSlots[i] = slot;
        }
    }

    std::vector<Slot> fvSlots;
    std::size_t fMask = 0;
    int fShift = 64;
    int fCount = 0;
};

} // namespace ASSOC_NAMESPACE_800

#endif
