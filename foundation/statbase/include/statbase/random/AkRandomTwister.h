#ifndef STATBASE_AKRANDOMTWISTER_H
#define STATBASE_AKRANDOMTWISTER_H

#include <cstdint>

namespace ReVero_820 {

// The Mersenne twister MT19937 exactly as in the reference implementation mt19937ar:
// seeding by one value or by an array, 32-bit outputs and the four real-valued forms.
// Its sequence for a seed equals std::mt19937's.
//
// A value type: copying gives an independent generator that continues the same sequence.
// Not thread-safe; one thread uses a generator at a time.
class AkRandomTwister {
public:
    // Unseeded: the first output seeds it with 5489.
    AkRandomTwister();
    AkRandomTwister(const AkRandomTwister& other);
    AkRandomTwister& operator=(const AkRandomTwister& other);
    ~AkRandomTwister();

    // Seeding by one value (taken modulo 2^32).
    void Initialize(unsigned long seed);
    // Seeding by an array of keys (each taken modulo 2^32). An empty array (length 0 or a
    // null pointer) seeds like the one-key array {0}.
    void InitByArray(const unsigned long* keys, unsigned long length);

    // The next tempered 32-bit output.
    unsigned long GetInteger32();
    // The next output shifted right by one: [0, 2^31).
    long GetInteger31();
    // y / 4294967295: [0, 1].
    double GetRealClosed();
    // y * 2^-32: [0, 1).
    double GetRealClosedOpen();
    // (y + 0.5) * 2^-32: (0, 1).
    double GetRealOpen();
    // Two outputs a, b: ((a >> 5) * 67108864 + (b >> 6)) * 2^-53: [0, 1) with 53-bit resolution.
    double GetRealRes53();

private:
    struct State;
    State* fpState;
};

} // namespace ReVero_820

#endif
