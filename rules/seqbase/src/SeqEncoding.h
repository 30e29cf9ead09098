#ifndef SEQBASE_SRC_SEQENCODING_H
#define SEQBASE_SRC_SEQENCODING_H

// Walks over the flat encoding shared by NTSequence and PackedSequence: items in order and a
// pattern in which item j of n owns bit n - 1 - j, set when the item ends its set.

#include <cstdint>

namespace SEQUENCE_NAMESPACE_800 {
namespace SeqEncoding {

// Whether item k of n ends its set.
inline bool EndsSet(std::int64_t pattern, int n, int k) {
    return ((static_cast<std::uint64_t>(pattern) >> (n - 1 - k)) & 1u) != 0;
}

// The index range [begin, end) of set s; false when there is no set s.
bool SetRange(std::int64_t pattern, int n, int s, int& begin, int& end);

// Items of set s; 0 when there is no set s.
int SizeOfSet(std::int64_t pattern, int n, int s);
// The i-th item of set s; 0 when there is none.
int ItemInSet(const int* items, std::int64_t pattern, int n, int i, int s);

// The hash of the encoding: 0 for no items, the item for one, the two-item constants c0 and c1
// for two, the factor table for more. Computed in unsigned arithmetic (two's complement
// wrapping); the result is the magnitude as a 32-bit value, the most negative one staying itself.
int Hash(const int* items, int n, std::int64_t pattern, const std::int64_t* table, std::uint32_t c0,
         std::uint32_t c1);

// Copies the source without item k into items (room for n - 1) and gives the new pattern;
// true when item k was alone in its set.
bool RemoveItem(const int* source, int n, std::int64_t pattern, int k, int* items, std::int64_t& newPattern);

// Number of 1 bits of the pattern.
int CountSets(std::int64_t pattern);

} // namespace SeqEncoding
} // namespace SEQUENCE_NAMESPACE_800

#endif
