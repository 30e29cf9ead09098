#ifndef SEQBASE_NTSEQUENCE_H
#define SEQBASE_NTSEQUENCE_H

// The flat encodings in which the dictionary stores sequences: the items of all sets in order
// and a bit string marking the last item of each set (item j of n owns bit n - 1 - j). A
// compact sequence holds at most kMaxItems items; the constructors and the changing operations
// throw std::length_error beyond that.

#include <cstdint>
#include <iosfwd>
#include <utility>

namespace SEQUENCE_NAMESPACE_800 {

class Sequence;
class PackedSequence;

// Hash factors of NTSequence (40 entries; 9619 and 9623 repeat) and of PackedSequence (32).
extern const std::int64_t ntfactors[40];
extern const std::int64_t factors[32];

// The most items a compact sequence holds: the set walks test the pattern with a 32-bit mask.
constexpr int kMaxItems = 31;

// Total number of items of n length-prefixed set arrays (element 0 of each is its item count;
// a negative count counts as 0).
long CountSetArrayItems(int** sets, int n);

class NTSequence {
public:
    NTSequence();
    explicit NTSequence(const Sequence* sequence);
    // The sequence without its last k sets.
    NTSequence(const Sequence& sequence, int k);
    NTSequence(int** sets, int n);
    explicit NTSequence(int* set);
    // The base extended by one item: an even position 2k puts it into set k after equal items,
    // an odd position 2k + 1 makes it a new set after the first k sets. Throws
    // std::invalid_argument for a position outside those.
    NTSequence(const NTSequence& base, int item, int position);
    NTSequence(const NTSequence& other);
    NTSequence& operator=(const NTSequence& other);
    ~NTSequence();

    int size() const { return fItemCount; }
    std::int64_t getPattern() const { return fPattern; }
    int getNSets() const { return fSetCount; }
    int getHash() const { return fHash; }
    const int* getItems() const { return fpItems; }

    // Items of set s; 0 when there is no set s.
    int getSizeOfSet(int s) const;
    // Copies the items of set s to out (nothing when there is no set s).
    void getSetAsArray(int s, int* out) const;
    // The i-th item of set s; 0 when there is none.
    int getItemInSet(int i, int s) const;
    // Index of the first item equal to the item, or -1.
    int getItemIndex(int item) const;
    // Whether item k (0-based) is the last of its set.
    bool endsSet(int k) const { return ((fPattern >> (fItemCount - 1 - k)) & 1) != 0; }

    // Inserts the item into set s after its items not greater than it.
    void addItemToSet(int item, int s);
    // Appends a new set holding the item.
    void addItemAfterLast(int item);
    // Makes this the source without its item k; true when that item was alone in its set.
    bool removeItem(int k, const NTSequence* source);
    // A new sequence (the caller's) with the same sets at times 1, 2, ...
    Sequence* createSequence() const;

    // Re-encode in place; the item buffer is reallocated only when the item count changes.
    void reuseAs(const Sequence* sequence);
    void reuseAs(int** sets, int n);
    void reuseAs(const PackedSequence* packed);
    // Makes this the base (another object) extended as by the constructor; the buffer, once
    // grown, has room for kMaxItems items and is kept, so a reused key allocates only once.
    void assignExtension(const NTSequence& base, int item, int position);

    bool operator==(const NTSequence& other) const;
    // Lexicographic order of the (item, continues) pairs, a proper prefix first.
    bool operator<(const NTSequence& other) const;

    // "HashCode  " hash, "Pattern  " pattern, then <(..)(..)> on three lines.
    void display(std::ostream& os) const;
    int computeHash();

    // Persistence: binary tag "NT:" with its zero byte, savexml object "NTSequence".
    int writeObject(std::ostream& out) const;
    int readObject(std::istream& in);
    int writeObjectXML(std::ostream& out) const;
    int readObjectXML(std::istream& in);

private:
    void Resize(int itemCount);
    void Extend(const NTSequence& base, int item, int position, bool keepRoom);
    void EncodeSets(int** sets, int n);
    void EncodeSequence(const Sequence& sequence, int setLimit);
    // Takes the checked content a reader has read.
    void AssignRead(const int* items, int itemCount, int setCount, std::int64_t pattern);

    int fItemCount;
    int fSetCount;
    int fHash;
    std::int64_t fPattern;
    int* fpItems;
    int fCapacity;
};

class PackedSequence {
public:
    PackedSequence();
    explicit PackedSequence(const Sequence* sequence);
    PackedSequence(int** sets, const double* times, int n);
    PackedSequence(int** sets, const double* starts, const double* ends, int n);
    PackedSequence(const PackedSequence& other);
    PackedSequence& operator=(const PackedSequence& other);
    ~PackedSequence();

    int size() const { return fItemCount; }
    std::int64_t getPattern() const { return fPattern; }
    int getNSets() const { return fSetCount; }
    int getHash() const { return fHash; }
    const int* getItems() const { return fpItems; }
    int getSizeOfSet(int s) const;
    int getItemInSet(int i, int s) const;

    // (start, end) of set s; (0, 0) when there is no set s.
    std::pair<double, double> getTimeForSet(int s) const;
    void setTimeForSet(std::pair<double, double> t, int s);

    // Sliding-window test: the sets joined by the mask's boundary bits (bit n - 2 - i joins set
    // i and i + 1) must span no more than the window.
    bool mergeOk(int mask, double window) const;
    // Makes this the source without its item k (sets keep their times); true when the item's
    // set vanished.
    bool removeItem(int k, const PackedSequence* source);

    // Re-encode in place; storage is replaced only when a capacity is exceeded.
    void reuseAs(const PackedSequence* other);
    void reuseAs(const Sequence* sequence);
    void reuseAs(int** sets, const double* times, int n);
    void reuseAs(int** sets, const double* starts, const double* ends, int n);

    // Items and boundaries equal; times ignored.
    bool operator==(const PackedSequence& other) const;

    void display(std::ostream& os) const;
    int computeHash();

private:
    void Reserve(int itemCount, int setCount);
    void EncodeSets(int** sets, const double* starts, const double* ends, int n);

    int fItemCount;
    int fItemCapacity;
    int fSetCount;
    int fSetCapacity;
    int fHash;
    std::int64_t fPattern;
    int* fpItems;
    double* fpStartTimes;
    double* fpEndTimes;
};

} // namespace SEQUENCE_NAMESPACE_800

#endif
