#ifndef STATBASE_AKRNGENERATOR_H
#define STATBASE_AKRNGENERATOR_H

#include <cstdint>

namespace ReVero_820 {

// The generator interface of the uniform sources and the variate generators. Generators are
// plain values of their callers, not thread-safe.
class AkRNGenerator {
public:
    virtual ~AkRNGenerator() = default;
    virtual void SetSeed(double seed) = 0;
    virtual double GetNext() = 0;
};

// The multiplicative congruential generator state <- state * 397204094 mod (2^31 - 1),
// computed exactly in 64-bit integers; the value is state * 2^-31, in (0, 1). The state
// stays in 1 ... 2147483646, so it never sticks at zero.
class AkRNGUCongruential : public AkRNGenerator {
public:
    AkRNGUCongruential() = default;

    // s = floor(|x|); 0 (and a seed that is not a number) becomes 1, values above
    // 2147483646 become 2147483646.
    void SetSeed(double seed) override;
    double GetNext() override;

    // The running state.
    uint64_t GetState() const { return fState; }

private:
    uint64_t fState = 1;
};

// A Mersenne twister (MT19937) seeded from a double, returning values in [0, 1) with 53-bit
// resolution (two 32-bit outputs per value, as AkRandomTwister::GetRealRes53).
class AkRNGUTwister : public AkRNGenerator {
public:
    struct Data;

    // Unseeded: the first value seeds it with 5489.
    AkRNGUTwister();
    AkRNGUTwister(const AkRNGUTwister& other);
    AkRNGUTwister& operator=(const AkRNGUTwister& other);
    ~AkRNGUTwister() override;

    // A whole x in 0 ... 2147483647 seeds by one value; any other x seeds by an array of three
    // keys encoding its binary exponent, sign and 53 mantissa bits. A seed that is not a
    // number seeds like 0; an infinite one like the largest finite double of its sign.
    void SetSeed(double seed) override;
    double GetNext() override;

private:
    Data* fpData;
};

} // namespace ReVero_820

#endif
