#ifndef STATBASE_AKURANDOM_H
#define STATBASE_AKURANDOM_H

#include "statbase/random/AkRandom.h"

#include <cstdint>
#include <istream>
#include <ostream>

namespace ReVero_820 {

class AkRandomTwister;

// A selectable uniform source: the portable congruential generator (the seed is its running
// state), the Mersenne twister (portable and twister), the C library's rand() (not portable),
// or a generator supplied by the caller, which takes precedence over the others.
//
// Saved as a 20-byte binary record or as a savexml object holding the seed and the two
// flags. The record holds no twister state: a restored twister restarts from the seed.
// Owns its twister, never the caller's generator. Not thread-safe; the C library generator
// is process-wide state.
class AkURandom {
public:
    // The twister is used only when portable and twister are true and no user generator is
    // given; it is then created and seeded here. The C library generator is not seeded here.
    AkURandom(unsigned long seed, bool portable, bool twister, AkCommon_820::AkRandom* user);
    // Copies seed, flags and user generator; a twister is re-created from the seed (the copy
    // restarts the twister sequence instead of continuing it).
    AkURandom(const AkURandom& other);
    AkURandom& operator=(const AkURandom& other);
    ~AkURandom();

    // Not portable: srand(seed). Portable with twister: reseeds the twister. Portable without:
    // the seed is the new congruential state.
    void SetSeed(unsigned long seed);
    // Switching it off also stops and deletes the twister; switching it on creates nothing.
    void SetUsePortable(bool portable);
    bool GetUsePortable() const { return fPortable; }
    bool GetUseTwister() const { return fTwister; }
    AkCommon_820::AkRandom* GetUserRNG() const { return fpUser; }
    uint64_t GetSeed() const { return fSeed; }

    // The next uniform value: the user generator's, else the congruential step
    // (state * 397204094 mod 2^31 - 1, times 2^-31; a seed outside 1 ... 2147483646 is first
    // reduced modulo 2^31 - 1, 0 becoming 1), else rand() / 2147483647, else the twister's
    // GetRealOpen().
    double GetRandom();

    // Binary record (native byte order): "AkUR", the seed as a double, the portable and the
    // twister flag as 32-bit integers. Writing returns 20, or 0 when the stream is not good.
    int WriteObject(std::ostream& out) const;
    // Returns 20, or 0 with nothing changed when the stream is not good, the record is short,
    // its tag differs, its seed is not a number in [0, 2^64) or the twister flag is set
    // without the portable flag. A flag is true exactly when its integer is 1. Afterwards the
    // twister exists exactly when the twister flag is set, seeded from the read seed.
    int ReadObject(std::istream& in);

    // savexml object "AkURandom": the seed (Double), portable and twister flags (Int, 1 or 0).
    // Returns 5, or 0 when the stream failed.
    int WriteObjectXML(std::ostream& out, int indent) const;
    // Returns 5, or 0 after writing "Failure reading AkURandom!" to the standard error stream,
    // with the generator unchanged. A seed that is not a number in [0, 2^64), a flag other
    // than 1 or 0 and a twister flag without the portable flag are failures. After a read the
    // twister exists exactly when the twister flag is set, seeded from the seed.
    int ReadObjectXML(std::istream& in);

    void Display() const;

private:
    // Clears the twister flag without the portable flag, then makes the twister match the
    // flag, seeding a kept or new one from the seed.
    void SyncTwister();

    uint64_t fSeed;
    bool fPortable;
    bool fTwister;
    AkRandomTwister* fpMT;
    AkCommon_820::AkRandom* fpUser;
};

} // namespace ReVero_820

#endif
