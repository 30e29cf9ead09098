#ifndef STATBASE_SRC_AKMT19937_H
#define STATBASE_SRC_AKMT19937_H

// The MT19937 kernels shared by the two Mersenne twister classes: seeding by one value and
// by an array, regeneration of the 624 state words and tempering. The state words are
// templated so that one class may keep them in 64-bit words (masked to 32 bits) and the
// other in 32-bit words; every computation is done in 32-bit unsigned arithmetic.

#include <cstddef>
#include <cstdint>

namespace ReVero_820 {
namespace mt19937 {

constexpr int kN = 624;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;
constexpr uint32_t kDefaultSeed = 5489u;
constexpr uint32_t kArraySeed = 19650218u;

template <class W>
void Init(W* mt, uint32_t seed) {
    mt[0] = seed;
    for (int i = 1; i < kN; ++i) {
        const uint32_t prev = static_cast<uint32_t>(mt[i - 1]);
        mt[i] = static_cast<uint32_t>(1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i));
    }
}

// Seeding by an array of keys (each taken modulo 2^32); length must be at least 1.
template <class W, class K>
void InitByArray(W* mt, const K* keys, std::size_t length) {
    Init(mt, kArraySeed);
    int i = 1;
    std::size_t j = 0;
    for (std::size_t k = (static_cast<std::size_t>(kN) > length ? static_cast<std::size_t>(kN) : length); k > 0;
         --k) {
        const uint32_t prev = static_cast<uint32_t>(mt[i - 1]);
        const uint32_t cur = static_cast<uint32_t>(mt[i]);
        mt[i] = static_cast<uint32_t>((cur ^ ((prev ^ (prev >> 30)) * 1664525u)) + static_cast<uint32_t>(keys[j]) +
                                      static_cast<uint32_t>(j));
        ++i;
        ++j;
        if (i >= kN) {
            mt[0] = mt[kN - 1];
            i = 1;
        }
        if (j >= length)
            j = 0;
    }
    for (int k = kN - 1; k > 0; --k) {
        const uint32_t prev = static_cast<uint32_t>(mt[i - 1]);
        const uint32_t cur = static_cast<uint32_t>(mt[i]);
        mt[i] = static_cast<uint32_t>((cur ^ ((prev ^ (prev >> 30)) * 1566083941u)) - static_cast<uint32_t>(i));
        ++i;
        if (i >= kN) {
            mt[0] = mt[kN - 1];
            i = 1;
        }
    }
    mt[0] = kUpperMask;
}

template <class W>
void Regenerate(W* mt) {
    int k = 0;
    for (; k < kN - 1; ++k) {
        const uint32_t y = (static_cast<uint32_t>(mt[k]) & kUpperMask) | (static_cast<uint32_t>(mt[k + 1]) & kLowerMask);
        const int src = k + kM < kN ? k + kM : k + kM - kN;
        mt[k] = static_cast<uint32_t>(mt[src]) ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    const uint32_t y = (static_cast<uint32_t>(mt[kN - 1]) & kUpperMask) | (static_cast<uint32_t>(mt[0]) & kLowerMask);
    mt[kN - 1] = static_cast<uint32_t>(mt[kM - 1]) ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

inline uint32_t Temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

// The next tempered output; index kN + 1 marks a never seeded state (seeded with 5489 first),
// index kN a state whose words are all used.
template <class W, class I>
uint32_t Next(W* mt, I& index) {
    if (index >= kN) {
        if (index != kN)
            Init(mt, kDefaultSeed);
        Regenerate(mt);
        index = 0;
    }
    return Temper(static_cast<uint32_t>(mt[index++]));
}

} // namespace mt19937
} // namespace ReVero_820

#endif
