#ifndef TESTSUPPORT_SPLITMIX64_H
#define TESTSUPPORT_SPLITMIX64_H

// The splitmix64 generator with which reference scripts in tools/refgen draw values that a
// test regenerates instead of reading them from a golden file (tools/refgen/refgen_random.py
// is the scripts' side).

#include <cstdint>

namespace testsupport {

// Advances state and answers the next 64-bit draw.
inline uint64_t SplitMix64(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace testsupport

#endif
