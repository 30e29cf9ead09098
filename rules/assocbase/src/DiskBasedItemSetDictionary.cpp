// The disk spill store: a preformatted file of fixed-size slots, searched by linear probing.
#include "assocbase/DiskBasedItemSetDictionary.h"

#include "assocbase/SetDictionary.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace ASSOC_NAMESPACE_800 {

namespace {

// Preformatting fills the slots with zero bytes, so 0 has to mean an empty slot. The three states
// differ in how they steer a probe walk: an empty slot ends it, a used one ends it only on a
// match, and a deleted one is always passed.
constexpr char kEmpty = 0;
constexpr char kInUse = 1;
constexpr char kDeleted = 2;
// Bytes written at a time while the file is preformatted.
constexpr std::size_t kFormatBlock = 1 << 20;
// A slot is packed without padding: state byte at 0, hash at 1, items from 5, then the count. With
// three items that makes 21 bytes, with the items at 5 to 16 and the count at 17 to 20.
constexpr int kIntBytes = 4;
// Slots read at a time by a probe walk.
constexpr std::int64_t kProbeBlockSlots = 128;
// Slots read at a time while a level is drained.
constexpr std::int64_t kReduceBlockSlots = 8192;

std::ostream& Diagnostics() { return *AkDisplay_820::GetOutStream(); }

// Goes through memcpy because the packed slots put ints at offsets such as 1 and 5, where a direct
// int read would be misaligned.
int IntAt(const char* p) {
    int v = 0;
    std::memcpy(&v, p, kIntBytes);
    return v;
}

} // namespace

// A failed Create does not throw. It is undone here, leaving fFd at -1 and fPath empty, so the
// destructor then has nothing to close or unlink. A negative setLength is taken as 0.
DiskBasedItemSetDictionary::DiskBasedItemSetDictionary(SetDictionary* owner, const char* label, int, int setLength)
    : fvOccupied(static_cast<std::size_t>(kSlotCount), false), fpOwner(owner), fSetLength(setLength > 0 ? setLength : 0),
      fSlotBytes(static_cast<std::int64_t>(kIntBytes) * fSetLength + 9),
      fvSlot(static_cast<std::size_t>(fSlotBytes), 0) {
    if (!Create(label)) {
        if (fFd >= 0) ::close(fFd);
        fFd = -1;
        if (!fPath.empty()) ::unlink(fPath.c_str());
        fPath.clear();
    }
}

bool DiskBasedItemSetDictionary::Create(const char* label) {
    // A private file: a unique name under the temporary folder, the label's last component as
    // its prefix, mode 0600.
    std::string prefix = std::filesystem::path(label != nullptr ? label : "").filename().string();
    // filename() is empty for a null or empty label and for one that ends in a slash, and may be a
    // dot name; the default name replaces all of these.
    if (prefix.empty() || prefix == "." || prefix == "..") prefix = DictionarySettings::kDefaultSpillFileName;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return false;
    std::string name = (folder / (prefix + "_XXXXXX")).string();
    // mkstemp overwrites the six X characters in place, so it needs the writable buffer, and fPath
    // can take the name only afterwards.
    fFd = ::mkstemp(&name[0]);
    if (fFd < 0) return false;
    fPath = name;
    try {
        const int header[2] = {fSetLength + 1, 0};
        WriteAt(0, header, sizeof header);
        const std::vector<char> zeros(kFormatBlock, 0);
        const std::int64_t end = SlotOffset(kSlotCount);
        for (std::int64_t at = kFirstSlot; at < end; at += static_cast<std::int64_t>(kFormatBlock)) {
            // The last block is cut to the bytes left before end, so the file stops exactly after
            // the last slot. Later block reads rely on that, since they treat a short read as an
            // error.
            WriteAt(at, zeros.data(), static_cast<std::size_t>(std::min<std::int64_t>(end - at, kFormatBlock)));
        }
    } catch (const DictionaryFailure&) {
        return false;
    }
    return true;
}

// pwrite may store fewer bytes than asked, so the loop goes on from where it stopped; a result of
// 0 or less throws. The offset is explicit, so the descriptor's file position plays no part.
void DiskBasedItemSetDictionary::WriteAt(std::int64_t offset, const void* bytes, std::size_t n) {
    const char* p = static_cast<const char*>(bytes);
    while (n > 0) {
        const ssize_t written = ::pwrite(fFd, p, n, static_cast<off_t>(offset));
        if (written <= 0) throw DictionaryFailure("cannot write the spill file");
        p += written;
        offset += written;
        n -= static_cast<std::size_t>(written);
    }
}

DiskBasedItemSetDictionary::~DiskBasedItemSetDictionary() {
    if (fFd >= 0) ::close(fFd);
    if (!fPath.empty()) ::unlink(fPath.c_str());
}

// Closes the file but keeps fPath, so the file itself is still unlinked by the destructor.
void DiskBasedItemSetDictionary::cancel() {
    if (fFd >= 0) ::close(fFd);
    fFd = -1;
}

// Reads from fvSlot, not from the file, so the value is meaningful only straight after a SeekSlot
// that found its set.
int DiskBasedItemSetDictionary::SlotCount() const {
    return IntAt(fvSlot.data() + 5 + static_cast<std::ptrdiff_t>(kIntBytes) * fSetLength);
}

// Yields the offset of the matching slot, or of the first empty slot on the walk, where the set
// would be added. That slot is also copied to fvSlot for the caller. Without either, offset holds
// a code, which callers detect by comparing with kFirstSlot.
DiskBasedItemSetDictionary::Seek DiskBasedItemSetDictionary::SeekSlot(const ItemSet& s) {
    if (!IsOpen()) return {kNoFile, false};
    // The probe walks from the home slot, wrapping around, reading the slots in blocks (small
    // hashes crowd the first slots, so runs of used slots are long).
    const std::int64_t home = HomeSlot(s);
    const std::size_t itemBytes = static_cast<std::size_t>(kIntBytes) * fSetLength;
    std::int64_t slot = home;
    std::int64_t visited = 0;
    while (visited < kSlotCount) {
        // A read stops at the end of the table and never covers a slot twice. Starting 40 slots
        // before the end, the first read takes 40 slots, and the next starts at slot 0 with up to
        // 128.
        const std::int64_t n = std::min({kProbeBlockSlots, kSlotCount - slot, kSlotCount - visited});
        const std::size_t bytes = static_cast<std::size_t>(n * fSlotBytes);
        fvProbe.resize(bytes);
        if (::pread(fFd, fvProbe.data(), bytes, static_cast<off_t>(SlotOffset(slot))) != static_cast<ssize_t>(bytes)) {
            throw DictionaryFailure("cannot read the spill file");
        }
        for (std::int64_t j = 0; j < n; ++j) {
            const char* p = fvProbe.data() + j * fSlotBytes;
            const char state = p[0];
            // The items are compared as raw bytes, so two sets match only when their items stand
            // in the same order.
            const bool match = state == kInUse && IntAt(p + 1) == s.getHash() && std::memcmp(p + 5, s.getItems(), itemBytes) == 0;
            if (state == kEmpty || match) {
                std::memcpy(fvSlot.data(), p, static_cast<std::size_t>(fSlotBytes));
                return {SlotOffset(slot + j), match};
            }
            if (state != kInUse && state != kDeleted) {
                Diagnostics() << "Default Never Correct " << static_cast<int>(state) << '\n';
                throw DictionaryFailure("a corrupt slot in the spill file");
            }
        }
        visited += n;
        slot = slot + n < kSlotCount ? slot + n : 0;
    }
    Diagnostics() << "Looped " << '\n' << "Not Found In Primary" << '\n';
    return {kTableFull, false};
}

// Returns 0 or a code for the failure. Adding a set already in the file also returns 0, but leaves
// the stored count as it was and ignores c. The items and count are copied into the slot, so
// neither pointer is kept.
int DiskBasedItemSetDictionary::addSet(const ItemSet* s, const SetCounter* c) {
    if (!IsOpen()) return kNoFile;
    if (s->getSize() != fSetLength) return kOtherLength;
    const Seek at = SeekSlot(*s);
    if (at.offset < kFirstSlot) {
        Diagnostics() << "Bad OFFSET " << at.offset << '\n';
        s->displayAll();
        return static_cast<int>(at.offset);
    }
    if (at.found) {
        Diagnostics() << "STRANGE ADD on disk" << '\n';
        s->displayAll();
        return 0;
    }
    std::vector<char>& slot = fvSlot;
    slot[0] = kInUse;
    const int hash = s->getHash();
    std::memcpy(slot.data() + 1, &hash, kIntBytes);
    std::memcpy(slot.data() + 5, s->getItems(), static_cast<std::size_t>(kIntBytes) * fSetLength);
    const int count = c->getCount();
    std::memcpy(slot.data() + 5 + static_cast<std::ptrdiff_t>(kIntBytes) * fSetLength, &count, kIntBytes);
    WriteAt(at.offset, slot.data(), static_cast<std::size_t>(fSlotBytes));
    // The flag belongs to the home slot, not to the slot written, which may lie further on.
    // Lookups test it first and skip the file when no set with that home was ever added. Removal
    // leaves it set, as other sets may share the home.
    fvOccupied[static_cast<std::size_t>(HomeSlot(*s))] = true;
    ++fNumberOfSets;
    return 0;
}

bool DiskBasedItemSetDictionary::hasSet(const ItemSet* s) {
    if (!IsOpen() || s->getSize() != fSetLength) return false;
    if (!fvOccupied[static_cast<std::size_t>(HomeSlot(*s))]) return false;
    const Seek at = SeekSlot(*s);
    return at.offset < kFirstSlot || at.found;
}

// The result points to the member fResultCounter, so the caller must not delete it, and the next
// successful call overwrites it. Null means that no count was raised.
SetCounter* DiskBasedItemSetDictionary::incrementCount(const ItemSet* s) {
    if (!IsOpen() || s->getSize() != fSetLength) return nullptr;
    if (!fvOccupied[static_cast<std::size_t>(HomeSlot(*s))]) return nullptr;
    const Seek at = SeekSlot(*s);
    if (at.offset < kFirstSlot) {
        Diagnostics() << "Seek Failed to find place" << '\n';
        return nullptr;
    }
    if (!at.found) return nullptr;
    const int count = SlotCount() + 1;
    // Only the four count bytes are rewritten; the state, hash and items stay as they are.
    WriteAt(at.offset + 5 + static_cast<std::int64_t>(kIntBytes) * fSetLength, &count, kIntBytes);
    fResultCounter.setCount(count);
    return &fResultCounter;
}

// The counter returned is a new object that the caller must delete. It is a snapshot: changing it
// does not alter the count in the file.
SetCounter* DiskBasedItemSetDictionary::getDescriptor(const ItemSet* s) {
    if (!IsOpen() || s->getSize() != fSetLength) return nullptr;
    if (!fvOccupied[static_cast<std::size_t>(HomeSlot(*s))]) return nullptr;
    const Seek at = SeekSlot(*s);
    if (at.offset < kFirstSlot) {
        Diagnostics() << "Failure to Seek " << at.offset << '\n';
        s->Display(Diagnostics());
        return nullptr;
    }
    return at.found ? new SetCounter(SlotCount(), 0) : nullptr;
}

void DiskBasedItemSetDictionary::remove(const ItemSet* s) {
    if (!IsOpen() || s->getSize() != fSetLength) return;
    if (!fvOccupied[static_cast<std::size_t>(HomeSlot(*s))]) {
        Diagnostics() << "NOT THERE TO DELETE" << '\n';
        s->Display(Diagnostics());
        return;
    }
    const Seek at = SeekSlot(*s);
    if (at.offset < kFirstSlot) {
        Diagnostics() << "Error seeking Set" << '\n';
        s->Display(Diagnostics());
    } else if (!at.found) {
        Diagnostics() << "NOT IN USE " << fNumberOfSets << '\n';
    } else {
        // The slot must become deleted, not empty. If two sets share home slot 10 and the second
        // sits in 11, emptying 10 would end every walk for the second set too early.
        WriteAt(at.offset, &kDeleted, 1);
        --fNumberOfSets;
    }
}

// Drains the file when level is its set length. Only dropped sets are counted in the result, not
// those moved to memory. With a threshold of 5, a set counted 4 times is dropped and one counted 5
// times is moved.
int DiskBasedItemSetDictionary::reduceDictionary(int level, double x) {
    if (level != fSetLength || !IsOpen()) return 0;
    const int t = SetDictionary::Threshold(x);
    int dropped = 0;
    // The slots are read in blocks, in order; each set in use goes back to memory or is dropped
    // and its slot marked deleted.
    std::vector<char> block(static_cast<std::size_t>(kReduceBlockSlots * fSlotBytes));
    std::vector<int> items(static_cast<std::size_t>(fSetLength));
    // The scan ends as soon as no set is left, so the rest of the file need not be read.
    for (std::int64_t first = 0; first < kSlotCount && fNumberOfSets > 0; first += kReduceBlockSlots) {
        const std::int64_t n = std::min<std::int64_t>(kReduceBlockSlots, kSlotCount - first);
        const std::size_t bytes = static_cast<std::size_t>(n * fSlotBytes);
        if (::pread(fFd, block.data(), bytes, static_cast<off_t>(SlotOffset(first))) != static_cast<ssize_t>(bytes)) {
            throw DictionaryFailure("cannot read the spill file");
        }
        for (std::int64_t j = 0; j < n && fNumberOfSets > 0; ++j) {
            const char* slot = block.data() + j * fSlotBytes;
            if (slot[0] != kInUse) continue;
            const int count = IntAt(slot + 5 + static_cast<std::ptrdiff_t>(kIntBytes) * fSetLength);
            if (count < t) {
                ++dropped;
            } else {
                std::memcpy(items.data(), slot + 5, static_cast<std::size_t>(kIntBytes) * fSetLength);
                auto set = std::make_unique<ItemSet>(items.data(), fSetLength);
                auto counter = std::make_unique<SetCounter>(count, 0);
                // A result of 0 means the owner has taken over both objects, so they are released
                // only after the test. On any other result the unique_ptrs still free them as the
                // exception leaves.
                if (fpOwner->moveSetToStore(set.get(), counter.get()) != 0) {
                    throw DictionaryFailure("memory is full: the spilled sets cannot come back");
                }
                set.release();
                counter.release();
            }
            // Marked only after the move succeeded. When a move throws, its set is therefore still
            // in use in the file, while the sets moved before it are already marked and not held
            // twice.
            WriteAt(SlotOffset(first + j), &kDeleted, 1);
            --fNumberOfSets;
        }
    }
    return dropped;
}

} // namespace ASSOC_NAMESPACE_800
