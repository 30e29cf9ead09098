#ifndef NEURALFIT_AKRANDOM_H
#define NEURALFIT_AKRANDOM_H

#include <cstdint>
#include <fstream>
#include <ostream>

namespace AkNeuralMath_820 {

/// The random generator of the neural network builder: every random decision (initial
/// weights, shuffling, sampling) draws from it, and it is saved with the training state. The
/// portable generator is the multiplicative congruential (Lehmer) generator with multiplier
/// 397204094 and modulus 2^31 - 1, whose state lives wholly in the object, so equal seeds give
/// equal sequences on every platform; the other choice is the C library's process-wide rand.
class AkRandom {
public:
    static constexpr std::int64_t kMultiplier = 397204094;
    static constexpr std::int64_t kModulus = 2147483647;  // 2^31 - 1
    static constexpr double kScale = 4.656612873077393e-10;  // 2^-31
    /// Bytes of the binary record: the tag, the seed as a double, the flag.
    static constexpr int kRecordBytes = 16;
    /// Lines of the savexml object: start, seed, flag, end.
    static constexpr int kXMLLines = 4;

    /// Stores both; does not seed the system generator.
    AkRandom(unsigned long seed, bool usePortable);

    /// Stores the seed; with the system generator also calls srand with its low 32 bits.
    void SetSeed(unsigned long seed);
    unsigned long GetSeed() const { return static_cast<unsigned long>(fSeed); }
    void SetUsePortable(bool usePortable) { fUsePortable = usePortable; }
    bool GetUsePortable() const { return fUsePortable; }

    /// The next uniform number: portable in (0, 1) for any state other than 0 (a state of 0 or
    /// 2^31 - 1 draws 0 forever); system rand() / (2^31 - 1), in [0, 1].
    double GetRandom();

    /// The binary record "AkRa", seed as a double, flag as 1 or 0; answers 16.
    int WriteObject(std::fstream& out) const;
    /// Reads it back; answers 16. A wrong tag or a seed that is no unsigned 64-bit number
    /// writes "Error reading AkRandom!" to the standard error stream and throws a new
    /// AkNeural_820::IOException by pointer. Does not call srand.
    int ReadObject(std::fstream& in);
    /// The savexml object "AkRandom": the seed as a Double, the flag as an Int; answers 4.
    int WriteObjectXML(std::ostream& out, int depth) const;
    /// Reads it back; answers 4. Any failure writes "Failure reading AkRandom!" and throws.
    int ReadObjectXML(std::ifstream& in);

    void Display(std::ostream& out) const;

private:
    // A stored seed as an unsigned 64-bit number; false for NaN, negatives and values at or
    // above 2^64, which no writer produces.
    static bool SeedFromDouble(double stored, std::uint64_t& seed);

    std::uint64_t fSeed;
    bool fUsePortable;
};

} // namespace AkNeuralMath_820

#endif
