#ifndef STATBASE_AKHASHKEY_H
#define STATBASE_AKHASHKEY_H

#include <cstdint>

namespace ReVero_820 {

// A key made of a short array of ints with a precomputed hash code. The holder fills the
// elements and calls ComputeHashCode after every change and before every lookup. Keys order
// by length first, then element by element; the hash code takes no part in the order.
class AkHashKey {
public:
    // Offset added to every element before hashing (0 at load).
    static int ADD_LOWER_BOUND;
    // The odd primes 3, 5, 7, ..., 229.
    static const int PRIME_FACTOR[49];

    static void SetElementOffset(int offset);
    static int GetElementOffset();
    // Elements below this bound keep every product of the hash below 2^31:
    // 9377657 (= floor(2^31 / 229)) minus the element offset.
    static int GetElementUpperBound();

    AkHashKey();
    // n elements, left for the caller to fill (zero-initialised).
    explicit AkHashKey(int n);
    AkHashKey(const AkHashKey& other);
    AkHashKey& operator=(const AkHashKey& other);
    ~AkHashKey();

    // h = XOR over i of (offset + element(i)) * PRIME_FACTOR[i mod 49], in wrapping 32-bit
    // arithmetic.
    void ComputeHashCode();

    int GetHashCode() const { return fHashCode; }
    // The same bits as an unsigned number: hash tables take their bucket from this.
    uint32_t GetUnsignedHashCode() const { return static_cast<uint32_t>(fHashCode); }
    int GetLength() const { return fLength; }
    int* GetElements() { return fpElements; }
    const int* GetElements() const { return fpElements; }
    int& operator[](int i) { return fpElements[i]; }
    int operator[](int i) const { return fpElements[i]; }

    // Equal hash codes, lengths and elements.
    bool operator==(const AkHashKey& other) const;
    bool operator!=(const AkHashKey& other) const { return !(*this == other); }

    // One line: "\t Key: " followed by "  %d" for each element.
    void Display() const;

private:
    int* fpElements;
    int fLength;
    int fHashCode;
};

// A shorter key is smaller; keys of equal length compare element by element.
bool operator<(const AkHashKey& a, const AkHashKey& b);

} // namespace ReVero_820

#endif
