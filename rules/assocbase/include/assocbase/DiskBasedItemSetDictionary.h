#ifndef ASSOCBASE_DISKBASEDITEMSETDICTIONARY_H
#define ASSOCBASE_DISKBASEDITEMSETDICTIONARY_H

#include "assocbase/ItemSet.h"
#include "assocbase/SetCounter.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ASSOC_NAMESPACE_800 {

class SetDictionary;

/// A failure of the set dictionary's disk spill: the file could not be read or written, or the
/// sets drained back found memory full.
class DictionaryFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The overflow of the level being counted: an open-addressing table of fixed-size slots in one
/// preformatted binary file, each slot one set of setLength items with its count. The file is
/// private to the store: made with mkstemp (mode 0600) in the temporary folder, named after the
/// last component of the label given, and removed when the store is destroyed. Layout (native
/// 4-byte ints): setLength + 1 at offset 0, a 4-byte gap, then kSlotCount slots of 4 setLength + 9
/// bytes: a state byte (0 empty, 1 in use, 2 deleted), the hash, the items, the count. Sets are
/// placed by linear probing from slot (hash as unsigned 32 bits) mod kSlotCount, wrapping
/// around; deleted slots are passed over and never reused.
class DiskBasedItemSetDictionary {
public:
    static constexpr std::int64_t kSlotCount = 737279;
    /// The offset of the first slot; search results below it are codes.
    static constexpr std::int64_t kFirstSlot = 8;
    /// Codes of addSet and the slot search.
    static constexpr int kNoFile = 1;
    static constexpr int kOtherLength = 2;
    static constexpr int kCorruptSlot = 5;
    static constexpr int kTableFull = 4;

    /// Creates and preformats the file for sets of setLength items; when that fails the store
    /// has no file and answers every call as empty. maxLevel is not used.
    DiskBasedItemSetDictionary(SetDictionary* owner, const char* label, int maxLevel, int setLength);
    DiskBasedItemSetDictionary(const DiskBasedItemSetDictionary&) = delete;
    DiskBasedItemSetDictionary& operator=(const DiskBasedItemSetDictionary&) = delete;
    /// Closes and removes the file.
    ~DiskBasedItemSetDictionary();

    /// Stores the set's items and the counter's count (neither is kept): 0; kNoFile, kOtherLength
    /// for a set of another size (nothing written), kTableFull when no empty slot is left. A set
    /// already stored is left as it is (0).
    int addSet(const ItemSet* s, const SetCounter* c);
    bool hasSet(const ItemSet* s);
    /// Adds one to the stored count: a counter owned by the store holding the new count, valid
    /// until the next increment; null when the set is not stored.
    SetCounter* incrementCount(const ItemSet* s);
    /// A new counter, owned by the caller, with the stored count; null when not stored.
    SetCounter* getDescriptor(const ItemSet* s);
    /// Marks the set's slot deleted.
    void remove(const ItemSet* s);
    /// Hands every set of the level whose count reaches the threshold of x back to the owner
    /// (moveSetToStore) and drops the others; the number dropped. Throws DictionaryFailure when
    /// memory cannot take a set back.
    int reduceDictionary(int level, double x);
    int reduceAll(double x) { return reduceDictionary(fSetLength, x); }
    int countSetsOfSize(int k) const { return IsOpen() && k == fSetLength ? fNumberOfSets : 0; }
    int numberOfSets() const { return IsOpen() ? fNumberOfSets : 0; }
    int getSetLength() const { return fSetLength; }
    bool IsOpen() const { return fFd >= 0; }
    /// The file's path; empty without a file.
    const std::string& GetPath() const { return fPath; }
    /// Closes the file (it is still removed by the destructor).
    void cancel();

private:
    struct Seek {
        std::int64_t offset; // a slot's offset, or a code below kFirstSlot
        bool found;
    };
    bool Create(const char* label);
    Seek SeekSlot(const ItemSet& s);
    std::int64_t SlotOffset(std::int64_t slot) const { return kFirstSlot + slot * fSlotBytes; }
    // Writes n bytes at offset; throws DictionaryFailure when the file refuses them.
    void WriteAt(std::int64_t offset, const void* bytes, std::size_t n);
    int SlotCount() const;
    std::int64_t HomeSlot(const ItemSet& s) const {
        return static_cast<std::int64_t>(s.GetBucketHash() % static_cast<std::uint32_t>(kSlotCount));
    }

    std::vector<bool> fvOccupied;
    int fFd = -1; // the open file, -1 without one
    SetDictionary* fpOwner;
    int fNumberOfSets = 0;
    int fSetLength;
    std::int64_t fSlotBytes;
    std::string fPath;
    std::vector<char> fvSlot;  // the bytes of the slot a search ended on
    std::vector<char> fvProbe; // the block of slots a search reads
    SetCounter fResultCounter{1, 0};
};

} // namespace ASSOC_NAMESPACE_800

#endif
