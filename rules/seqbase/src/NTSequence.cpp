/*
 * Stores a sequence of item sets as one flat item array plus a bit pattern that marks where the
 * sets end, and builds, edits, compares and prints that form. The SeqEncoding functions work on
 * the raw array and pattern, and both classes delegate to them. NTSequence holds items alone,
 * while PackedSequence adds a start and an end time per set. Each method that rebuilds the content
 * first makes room, then writes items and pattern, and finally sets the hash. Comparisons trust
 * the stored hash, so a change to items, count or pattern must be followed by computeHash.
 */
#include "seqbase/NTSequence.h"

#include "SeqEncoding.h"
#include "seqbase/Sequence.h"

#include <algorithm>
#include <bitset>
#include <ios>
#include <ostream>
#include <stdexcept>

namespace SEQUENCE_NAMESPACE_800 {

const std::int64_t ntfactors[40] = {9587, 9601, 9613, 9619, 9623, 9619, 9623, 9629, 9631, 9643,
                                    9649, 9661, 9677, 9679, 9689, 9697, 9719, 9721, 9733, 9739,
                                    9743, 9749, 9767, 9769, 9781, 9787, 9791, 9803, 9811, 9817,
                                    9829, 9833, 9839, 9851, 9857, 9859, 9871, 9883, 9887, 737279};
// Hash reads entries 0 to n for n items, so these 32 entries just cover the limit of 31 items.
// Raising the limit needs a longer table.
const std::int64_t factors[32] = {9631, 9643, 9649, 9661, 9677, 9679, 9689, 9697, 9719, 9721, 9733,
                                  9739, 9743, 9749, 9767, 9769, 9781, 9787, 9791, 9803, 9811, 9817,
                                  9829, 9833, 9839, 9851, 9857, 9859, 9871, 9883, 9887, 737279};

namespace {

// Two-item hash constants of the two encodings.
constexpr std::uint32_t kNTFirst = 9829;
constexpr std::uint32_t kNTSecond = 9817;
constexpr std::uint32_t kPackedFirst = 9887;
constexpr std::uint32_t kPackedSecond = 9883;
// Initial item buffer of an empty NTSequence.
constexpr int kInitialBuffer = 32;

// Callers check before they touch their buffers, so a sequence that is too long leaves the object
// as it was.
void CheckItemCount(long n) {
    if (n > kMaxItems) throw std::length_error("a compact sequence holds at most 31 items");
}

} // namespace

// Element 0 of each set array is its item count and the items follow from index 1. A negative
// count adds nothing, in line with the encoding loops, which then copy no items.
long CountSetArrayItems(int** sets, int n) {
    long total = 0;
    for (int s = 0; s < n; ++s) total += std::max(sets[s][0], 0);
    return total;
}

namespace SeqEncoding {

// Finds set s by counting end marks from the first item, and returns its items as the half-open
// range begin to end. For (1 2)(3), with pattern binary 011, set 1 gives begin 2 and end 3.
// Without such a set the two outputs stay untouched.
bool SetRange(std::int64_t pattern, int n, int s, int& begin, int& end) {
    if (s < 0) return false;
    int set = 0;
    int start = 0;
    for (int j = 0; j < n; ++j) {
        if (EndsSet(pattern, n, j)) {
            if (set == s) {
                begin = start;
                end = j + 1;
                return true;
            }
            ++set;
            start = j + 1;
        }
    }
    return false;
}

int SizeOfSet(std::int64_t pattern, int n, int s) {
    int begin = 0;
    int end = 0;
    return SetRange(pattern, n, s, begin, end) ? end - begin : 0;
}

// A missing set or index yields 0, so a caller cannot tell it from a stored item 0.
int ItemInSet(const int* items, std::int64_t pattern, int n, int i, int s) {
    int begin = 0;
    int end = 0;
    if (!SetRange(pattern, n, s, begin, end) || i < 0 || i >= end - begin) return 0;
    return items[begin + i];
}

// Mixes items, positions and set borders into one int. An empty sequence hashes to 0 and a single
// item to itself, so that result may be negative. The arithmetic is unsigned throughout, which
// makes overflow wrap in a defined way.
int Hash(const int* items, int n, std::int64_t pattern, const std::int64_t* table, std::uint32_t c0,
         std::uint32_t c1) {
    if (n == 0) return 0;
    if (n == 1) return items[0];
    std::uint32_t h;
    if (n == 2) {
        const std::uint32_t a = static_cast<std::uint32_t>(items[0]) * c0 + static_cast<std::uint32_t>(items[1]) * c1;
        // Two items have pattern 1 in one set and 3 in two sets, so the shift separates the cases.
        // With constants 9829 and 9817, items 1 and 2 give a = 29463, hence 88390 for (1 2) and
        // 265168 for (1)(2).
        const std::uint32_t s = a << (static_cast<std::uint64_t>(pattern) & 31u);
        h = s + a + 1u;
    } else {
        std::uint64_t acc = 0;
        std::uint64_t p = static_cast<std::uint64_t>(table[0]);
        for (int j = 0; j < n; ++j) {
            const std::uint64_t q = static_cast<std::uint64_t>(table[j + 1]);
            const std::uint64_t item = static_cast<std::uint64_t>(static_cast<std::int64_t>(items[j]));
            // Each position multiplies by its own pair of neighbouring table entries and doubles
            // the earlier sum, so the same items in another order usually hash differently.
            acc = item * p * q + 2u * acc;
            p = q;
        }
        h = static_cast<std::uint32_t>(acc) * static_cast<std::uint32_t>(static_cast<std::uint64_t>(pattern));
    }
    // Folds the upper half of the range to positive values. The pattern 0x80000000 is its own
    // negation and stays negative.
    if ((h & 0x80000000u) != 0) h = 0u - h;
    return static_cast<int>(h);
}

// Copies all items but item k and rebuilds the pattern bit by bit. Returns true when item k was
// alone in its set, so that the set disappears. The items buffer needs room for n - 1 values.
bool RemoveItem(const int* source, int n, std::int64_t pattern, int k, int* items, std::int64_t& newPattern) {
    const bool ends = EndsSet(pattern, n, k);
    const bool previousEnds = k == 0 || EndsSet(pattern, n, k - 1);
    std::uint64_t bits = 0;
    int out = 0;
    for (int j = 0; j < n; ++j) {
        if (j == k) continue;
        bool end = EndsSet(pattern, n, j);
        // When the removed item closed its set, its predecessor has to close it now. Removing item
        // 1 from (1 2)(3) turns 011 into 11, which is (1)(3). If the predecessor already ended the
        // set before, this changes nothing.
        if (j == k - 1 && ends) end = true;
        items[out++] = source[j];
        bits = (bits << 1) | (end ? 1u : 0u);
    }
    newPattern = static_cast<std::int64_t>(bits);
    return ends && previousEnds;
}

// Each set has exactly one end mark, so the number of one bits is the number of sets.
int CountSets(std::int64_t pattern) {
    return static_cast<int>(std::bitset<64>(static_cast<std::uint64_t>(pattern)).count());
}

} // namespace SeqEncoding

// --- NTSequence -------------------------------------------------------------------------

NTSequence::NTSequence()
    : fItemCount(0), fSetCount(0), fHash(0), fPattern(0), fpItems(new int[kInitialBuffer]),
      fCapacity(kInitialBuffer) {}

NTSequence::NTSequence(const Sequence* sequence) : NTSequence(*sequence, 0) {}

// Encodes all sets but the last k. A k beyond the length gives an empty sequence.
NTSequence::NTSequence(const Sequence& sequence, int k)
    : fItemCount(0), fSetCount(0), fHash(0), fPattern(0), fpItems(nullptr), fCapacity(0) {
    EncodeSequence(sequence, sequence.Length() - k);
}

NTSequence::NTSequence(int** sets, int n)
    : fItemCount(0), fSetCount(0), fHash(0), fPattern(0), fpItems(nullptr), fCapacity(0) {
    EncodeSets(sets, n);
}

NTSequence::NTSequence(int* set) : NTSequence(&set, 1) {}

NTSequence::NTSequence(const NTSequence& base, int item, int position)
    : fItemCount(0), fSetCount(0), fHash(0), fPattern(0), fpItems(nullptr), fCapacity(0) {
    Extend(base, item, position, false);
}

// Meant for a key that is refilled again and again, as it keeps a large buffer. The base must be
// another object, because its items are read while this buffer is written.
void NTSequence::assignExtension(const NTSequence& base, int item, int position) {
    Extend(base, item, position, true);
}

// An even position 2k adds the item to set k, and an odd position 2k + 1 puts a new set before set
// k, or at the end when k is the set count. With base (1 3)(5) and item 2, position 0 gives (1 2
// 3)(5), 1 gives (2)(1 3)(5), 2 gives (1 3)(2 5) and 5 gives (1 3)(5)(2).
void NTSequence::Extend(const NTSequence& base, int item, int position, bool keepRoom) {
    const int n = base.fSetCount;
    const int k = position / 2;
    const bool newSet = (position % 2) != 0;
    if (position < 0 || (newSet ? k > n : k >= n))
        throw std::invalid_argument("extension position outside the sequence");
    CheckItemCount(static_cast<long>(base.fItemCount) + 1);
    if (!keepRoom) {
        Resize(base.fItemCount + 1);
    } else if (fCapacity < base.fItemCount + 1) {
        // A reused key takes room for the longest sequence at once, so it is allocated once.
        int* fresh = new int[kMaxItems];
        delete[] fpItems;
        fpItems = fresh;
        fCapacity = kMaxItems;
    }
    std::uint64_t bits = 0;
    int out = 0;
    auto append = [&](int value, bool ends) {
        fpItems[out++] = value;
        bits = (bits << 1) | (ends ? 1u : 0u);
    };
    int set = 0;
    bool inserted = false;
    for (int j = 0; j < base.fItemCount; ++j) {
        const bool ends = base.endsSet(j);
        if (newSet && set == k && !inserted) {
            append(item, true);
            inserted = true;
        }
        // Keeps an ascending set ascending by inserting before the first larger item. An equal
        // item does not stop the search, so the new one goes behind it.
        if (!newSet && set == k && !inserted && base.fpItems[j] > item) {
            append(item, false);
            inserted = true;
        }
        // No item of the set was larger, so the new item goes last and takes over the end mark
        // from the old last item.
        if (!newSet && set == k && !inserted && ends) {
            append(base.fpItems[j], false);
            append(item, true);
            inserted = true;
        } else {
            append(base.fpItems[j], ends);
        }
        if (ends) ++set;
    }
    // Reached without an insertion when the new set belongs behind the last one, which also covers
    // an empty base.
    if (!inserted) append(item, true);
    fItemCount = out;
    fPattern = static_cast<std::int64_t>(bits);
    fSetCount = n + (newSet ? 1 : 0);
    computeHash();
}

// The buffer is cut to the item count but never below one element, and the hash is copied rather
// than computed again.
NTSequence::NTSequence(const NTSequence& other)
    : fItemCount(other.fItemCount), fSetCount(other.fSetCount), fHash(other.fHash), fPattern(other.fPattern),
      fpItems(new int[std::max(other.fItemCount, 1)]), fCapacity(std::max(other.fItemCount, 1)) {
    std::copy(other.fpItems, other.fpItems + other.fItemCount, fpItems);
}

NTSequence& NTSequence::operator=(const NTSequence& other) {
    if (this != &other) {
        // Must come before the item count is updated, because Resize compares the new count with
        // the old one.
        Resize(other.fItemCount);
        std::copy(other.fpItems, other.fpItems + other.fItemCount, fpItems);
        fItemCount = other.fItemCount;
        fSetCount = other.fSetCount;
        fHash = other.fHash;
        fPattern = other.fPattern;
    }
    return *this;
}

NTSequence::~NTSequence() { delete[] fpItems; }

void NTSequence::Resize(int itemCount) {
    // The buffer is replaced exactly when the item count changes (or it is too small).
    if (fpItems != nullptr && itemCount == fItemCount && itemCount <= fCapacity) return;
    // Allocated before the old buffer is freed, so a failed allocation leaves the object intact.
    // The old items are not carried over, and callers fill the buffer and set the count
    // themselves.
    int* fresh = new int[std::max(itemCount, 1)];
    delete[] fpItems;
    fpItems = fresh;
    fCapacity = std::max(itemCount, 1);
}

// Builds the pattern by shifting once per item and adding one after each set. For (1 2)(3) it runs
// 0, 0, 1 after the first set, then 2 and 3, which is binary 011.
void NTSequence::EncodeSets(int** sets, int n) {
    const long total = CountSetArrayItems(sets, n);
    CheckItemCount(total);
    Resize(static_cast<int>(total));
    std::int64_t pattern = 0;
    int out = 0;
    for (int s = 0; s < n; ++s) {
        for (int i = 1; i <= sets[s][0]; ++i) {
            fpItems[out++] = sets[s][i];
            pattern <<= 1;
        }
        pattern += 1;
    }
    fItemCount = out;
    fSetCount = n;
    fPattern = pattern;
    computeHash();
}

void NTSequence::EncodeSequence(const Sequence& sequence, int setLimit) {
    long total = 0;
    for (int s = 0; s < setLimit; ++s) total += sequence[s].Size();
    CheckItemCount(total);
    Resize(static_cast<int>(total));
    std::int64_t pattern = 0;
    int out = 0;
    int setCount = 0;
    for (int s = 0; s < setLimit; ++s) {
        const TimedItemSet& set = sequence[s];
        for (const int* it = set.Begin(); it != set.End(); ++it) {
            fpItems[out++] = *it;
            pattern <<= 1;
        }
        pattern += 1;
        // Counted here rather than taken from setLimit, which may be negative.
        ++setCount;
    }
    fItemCount = out;
    fSetCount = setCount;
    fPattern = pattern;
    computeHash();
}

int NTSequence::getSizeOfSet(int s) const { return SeqEncoding::SizeOfSet(fPattern, fItemCount, s); }

// The output needs room for getSizeOfSet(s) values. Nothing is written if the set does not exist.
void NTSequence::getSetAsArray(int s, int* out) const {
    int begin = 0;
    int end = 0;
    if (SeqEncoding::SetRange(fPattern, fItemCount, s, begin, end)) std::copy(fpItems + begin, fpItems + end, out);
}

int NTSequence::getItemInSet(int i, int s) const {
    return SeqEncoding::ItemInSet(fpItems, fPattern, fItemCount, i, s);
}

// Searches across all sets and returns the flat index of the first match, or -1.
int NTSequence::getItemIndex(int item) const {
    for (int j = 0; j < fItemCount; ++j)
        if (fpItems[j] == item) return j;
    return -1;
}

// Position 2 * s selects the existing set s. The extension is built in a temporary, since Extend
// cannot read from the object it writes to.
void NTSequence::addItemToSet(int item, int s) {
    if (s < 0 || s >= fSetCount) throw std::invalid_argument("no such set");
    *this = NTSequence(*this, item, 2 * s);
}

// Appends a new set with this one item. Unlike Resize, growing here copies the old items, because
// they are kept.
void NTSequence::addItemAfterLast(int item) {
    CheckItemCount(static_cast<long>(fItemCount) + 1);
    if (fItemCount + 1 > fCapacity) {
        int* fresh = new int[fItemCount + 1];
        std::copy(fpItems, fpItems + fItemCount, fresh);
        delete[] fpItems;
        fpItems = fresh;
        fCapacity = fItemCount + 1;
    }
    fpItems[fItemCount++] = item;
    // Shifts in the new item's bit already set: (1 2) has pattern 1, and adding 3 gives 3 for (1
    // 2)(3).
    fPattern = 2 * fPattern + 1;
    ++fSetCount;
    computeHash();
}

// Makes this object the source without item k and returns whether a set vanished. The source may
// be this object, because the result is gathered in a local array and the counts are read before
// any member changes.
bool NTSequence::removeItem(int k, const NTSequence* source) {
    if (k < 0 || k >= source->fItemCount) throw std::invalid_argument("no such item");
    int kept[kMaxItems];
    std::int64_t pattern = 0;
    const bool alone = SeqEncoding::RemoveItem(source->fpItems, source->fItemCount, source->fPattern, k, kept, pattern);
    const int count = source->fItemCount - 1;
    const int sets = source->fSetCount - (alone ? 1 : 0);
    if (count > fCapacity) {
        int* fresh = new int[count];
        delete[] fpItems;
        fpItems = fresh;
        fCapacity = count;
    }
    std::copy(kept, kept + count, fpItems);
    fItemCount = count;
    fSetCount = sets;
    fPattern = pattern;
    computeHash();
    return alone;
}

// Returns a new object that the caller must delete. The sets get the times 1, 2, 3 and so on, as
// no times are stored here.
Sequence* NTSequence::createSequence() const {
    Sequence* sequence = new Sequence(fSetCount);
    TimedItemSet set;
    int begin = 0;
    for (int j = 0, s = 0; j < fItemCount; ++j) {
        if (endsSet(j)) {
            set.AddAllItems(fpItems + begin, j + 1 - begin, static_cast<double>(s + 1));
            sequence->AddTimedItemSet(&set);
            begin = j + 1;
            ++s;
        }
    }
    return sequence;
}

void NTSequence::reuseAs(const Sequence* sequence) { EncodeSequence(*sequence, sequence->Length()); }

void NTSequence::reuseAs(int** sets, int n) { EncodeSets(sets, n); }

void NTSequence::reuseAs(const PackedSequence* packed) {
    Resize(packed->size());
    std::copy(packed->getItems(), packed->getItems() + packed->size(), fpItems);
    fItemCount = packed->size();
    fSetCount = packed->getNSets();
    fPattern = packed->getPattern();
    // The packed hash cannot be taken over, since the two classes hash with different tables and
    // constants.
    computeHash();
}

// The item count has to be compared too, because (1) and (1 2) share pattern 1. It also keeps the
// item comparison inside the other buffer.
bool NTSequence::operator==(const NTSequence& other) const {
    return fHash == other.fHash && fPattern == other.fPattern && fItemCount == other.fItemCount &&
           std::equal(fpItems, fpItems + fItemCount, other.fpItems);
}

bool NTSequence::operator<(const NTSequence& other) const {
    const int n = std::min(fItemCount, other.fItemCount);
    for (int j = 0; j < n; ++j) {
        if (fpItems[j] != other.fpItems[j]) return fpItems[j] < other.fpItems[j];
        const bool goesOn = !endsSet(j);
        const bool otherGoesOn = !other.endsSet(j);
        // With equal items so far, the sequence that ends its set here comes first, so (1)(2) is
        // less than (1 2). A sequence that is a prefix of another is also the smaller one.
        if (goesOn != otherGoesOn) return otherGoesOn;
    }
    return fItemCount < other.fItemCount;
}

void NTSequence::display(std::ostream& os) const {
    os << "HashCode  " << fHash << "\n";
    os << "Pattern  " << fPattern << "\n";
    os << "<";
    bool open = false;
    for (int j = 0; j < fItemCount; ++j) {
        os << (open ? " " : "(") << fpItems[j];
        open = true;
        if (endsSet(j)) {
            os << ")";
            open = false;
        }
    }
    os << ">\n";
}

int NTSequence::computeHash() {
    fHash = SeqEncoding::Hash(fpItems, fItemCount, fPattern, ntfactors, kNTFirst, kNTSecond);
    return fHash;
}

// --- PackedSequence ---------------------------------------------------------------------

PackedSequence::PackedSequence()
    : fItemCount(0), fItemCapacity(0), fSetCount(0), fSetCapacity(0), fHash(0), fPattern(0), fpItems(nullptr),
      fpStartTimes(nullptr), fpEndTimes(nullptr) {}

// Delegating to the default constructor first means the destructor runs if encoding throws, so
// buffers already allocated are freed.
PackedSequence::PackedSequence(const Sequence* sequence) : PackedSequence() { reuseAs(sequence); }

PackedSequence::PackedSequence(int** sets, const double* times, int n) : PackedSequence() {
    EncodeSets(sets, times, times, n);
}

PackedSequence::PackedSequence(int** sets, const double* starts, const double* ends, int n) : PackedSequence() {
    EncodeSets(sets, starts, ends, n);
}

PackedSequence::PackedSequence(const PackedSequence& other) : PackedSequence() { reuseAs(&other); }

PackedSequence& PackedSequence::operator=(const PackedSequence& other) {
    if (this != &other) reuseAs(&other);
    return *this;
}

PackedSequence::~PackedSequence() {
    delete[] fpItems;
    delete[] fpStartTimes;
    delete[] fpEndTimes;
}

// Grows buffers but never shrinks them, and does not keep their old content. One capacity covers
// both time arrays, so they are always replaced together.
void PackedSequence::Reserve(int itemCount, int setCount) {
    if (itemCount > fItemCapacity) {
        int* fresh = new int[itemCount];
        delete[] fpItems;
        fpItems = fresh;
        fItemCapacity = itemCount;
    }
    if (setCount > fSetCapacity) {
        double* starts = new double[setCount];
        double* ends = nullptr;
        // If the second allocation fails, the first array would leak without this handler.
        try {
            ends = new double[setCount];
        } catch (...) {
            delete[] starts;
            throw;
        }
        delete[] fpStartTimes;
        delete[] fpEndTimes;
        fpStartTimes = starts;
        fpEndTimes = ends;
        fSetCapacity = setCount;
    }
}

// Callers with a single time per set pass the same array as starts and ends.
void PackedSequence::EncodeSets(int** sets, const double* starts, const double* ends, int n) {
    const long total = CountSetArrayItems(sets, n);
    CheckItemCount(total);
    Reserve(static_cast<int>(total), n);
    std::int64_t pattern = 0;
    int out = 0;
    for (int s = 0; s < n; ++s) {
        for (int i = 1; i <= sets[s][0]; ++i) {
            fpItems[out++] = sets[s][i];
            pattern <<= 1;
        }
        pattern += 1;
        fpStartTimes[s] = starts[s];
        fpEndTimes[s] = ends[s];
    }
    fItemCount = out;
    fSetCount = n;
    fPattern = pattern;
    computeHash();
}

void PackedSequence::reuseAs(const PackedSequence* other) {
    if (other == this) return;
    Reserve(other->fItemCount, other->fSetCount);
    std::copy(other->fpItems, other->fpItems + other->fItemCount, fpItems);
    std::copy(other->fpStartTimes, other->fpStartTimes + other->fSetCount, fpStartTimes);
    std::copy(other->fpEndTimes, other->fpEndTimes + other->fSetCount, fpEndTimes);
    fItemCount = other->fItemCount;
    fSetCount = other->fSetCount;
    fPattern = other->fPattern;
    // Same class, same hash table, so the value can be copied.
    fHash = other->fHash;
}

void PackedSequence::reuseAs(const Sequence* sequence) {
    const int n = sequence->Length();
    CheckItemCount(sequence->Size());
    Reserve(sequence->Size(), n);
    std::int64_t pattern = 0;
    int out = 0;
    for (int s = 0; s < n; ++s) {
        const TimedItemSet& set = (*sequence)[s];
        for (const int* it = set.Begin(); it != set.End(); ++it) {
            fpItems[out++] = *it;
            pattern <<= 1;
        }
        pattern += 1;
        fpStartTimes[s] = set.GetTime();
        fpEndTimes[s] = set.GetTime();
    }
    fItemCount = out;
    fSetCount = n;
    fPattern = pattern;
    computeHash();
}

void PackedSequence::reuseAs(int** sets, const double* times, int n) { EncodeSets(sets, times, times, n); }

void PackedSequence::reuseAs(int** sets, const double* starts, const double* ends, int n) {
    EncodeSets(sets, starts, ends, n);
}

int PackedSequence::getSizeOfSet(int s) const { return SeqEncoding::SizeOfSet(fPattern, fItemCount, s); }

int PackedSequence::getItemInSet(int i, int s) const {
    return SeqEncoding::ItemInSet(fpItems, fPattern, fItemCount, i, s);
}

std::pair<double, double> PackedSequence::getTimeForSet(int s) const {
    if (s < 0 || s >= fSetCount) return {0.0, 0.0};
    return {fpStartTimes[s], fpEndTimes[s]};
}

// An unknown set is ignored. Times are not part of the hash, so it stays valid.
void PackedSequence::setTimeForSet(std::pair<double, double> t, int s) {
    if (s < 0 || s >= fSetCount) return;
    fpStartTimes[s] = t.first;
    fpEndTimes[s] = t.second;
}

// Bit n - 2 - i of the mask says that sets i and i + 1 are joined, so the highest used bit is the
// first gap. Each run of joined sets must fit the window, from the start of its first set to the
// end of its last. With 4 sets and mask binary 110, sets 0 to 2 form one run and set 3 stands
// alone. A span equal to the window is accepted.
bool PackedSequence::mergeOk(int mask, double window) const {
    const int n = fSetCount;
    const std::uint32_t bits = static_cast<std::uint32_t>(mask);
    int first = -1;
    for (int i = 0; i + 1 < n; ++i) {
        const bool joined = ((bits >> (n - 2 - i)) & 1u) != 0;
        if (joined) {
            if (first < 0) first = i;
        } else if (first >= 0) {
            if (fpEndTimes[i] - fpStartTimes[first] > window) return false;
            first = -1;
        }
    }
    // A run that reaches the last set has no open gap behind it to trigger the check in the loop.
    if (first >= 0 && fpEndTimes[n - 1] - fpStartTimes[first] > window) return false;
    return true;
}

// Works like the NTSequence version and also carries the times over through local arrays, so the
// source may be this object.
bool PackedSequence::removeItem(int k, const PackedSequence* source) {
    if (k < 0 || k >= source->fItemCount) throw std::invalid_argument("no such item");
    int kept[kMaxItems];
    double starts[kMaxItems];
    double ends[kMaxItems];
    std::int64_t pattern = 0;
    const bool alone = SeqEncoding::RemoveItem(source->fpItems, source->fItemCount, source->fPattern, k, kept, pattern);
    // The set of item k, whose times go when it vanishes.
    int setOfItem = 0;
    for (int j = 0; j < k; ++j)
        if (SeqEncoding::EndsSet(source->fPattern, source->fItemCount, j)) ++setOfItem;
    int sets = 0;
    for (int s = 0; s < source->fSetCount; ++s) {
        // Skipping the vanished set moves later times down by one: removing item 0 from (1)(2 3)
        // makes the times of set 1 those of set 0.
        if (alone && s == setOfItem) continue;
        starts[sets] = source->fpStartTimes[s];
        ends[sets] = source->fpEndTimes[s];
        ++sets;
    }
    const int count = source->fItemCount - 1;
    Reserve(count, sets);
    std::copy(kept, kept + count, fpItems);
    std::copy(starts, starts + sets, fpStartTimes);
    std::copy(ends, ends + sets, fpEndTimes);
    fItemCount = count;
    fSetCount = sets;
    fPattern = pattern;
    computeHash();
    return alone;
}

// Times are ignored, so sequences that differ in nothing else are equal.
bool PackedSequence::operator==(const PackedSequence& other) const {
    return fHash == other.fHash && fPattern == other.fPattern && fItemCount == other.fItemCount &&
           std::equal(fpItems, fpItems + fItemCount, other.fpItems);
}

void PackedSequence::display(std::ostream& os) const {
    os << "HashCode  " << fHash << "\n";
    os << "Pattern  " << fPattern << "\n";
    os << "<";
    bool open = false;
    int set = 0;
    for (int j = 0; j < fItemCount; ++j) {
        os << (open ? " " : "(") << fpItems[j];
        open = true;
        if (SeqEncoding::EndsSet(fPattern, fItemCount, j)) {
            // Times are printed without decimals, and the stream keeps this number format after
            // the call.
            os << std::fixed;
            os.precision(0);
            os << "[" << fpStartTimes[set] << "," << fpEndTimes[set] << "])";
            open = false;
            ++set;
        }
    }
    os << ">\n";
}

int PackedSequence::computeHash() {
    fHash = SeqEncoding::Hash(fpItems, fItemCount, fPattern, factors, kPackedFirst, kPackedSecond);
    return fHash;
}

} // namespace SEQUENCE_NAMESPACE_800
