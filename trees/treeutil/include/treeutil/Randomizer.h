#ifndef TREEUTIL_RANDOMIZER_H
#define TREEUTIL_RANDOMIZER_H

namespace skg_800 {

// A seeded uniform generator (L'Ecuyer's combined linear congruential generator, 1988) and
// the binomial draws of cross-validation sampling. The same positive seed gives the same
// sequence; a seed of 0 or below seeds from the clock.
class Randomizer {
public:
    static constexpr long INITSEED1 = 314159;

    Randomizer(long seed, double p, bool countSuccesses);

    // A uniform number in (0, 1).
    double GetUniformRand();
    // The number of successes with probability p among f trials (or f minus it without the
    // count-successes flag); above the threshold p * 9000000 * (1 - p) the expected count
    // floor(p * f + 0.5) is used instead of drawing.
    double GetRandomFreq(double f);
    // Back to the first number of the sequence.
    void Reset();

private:
    long fSeed;
    long fState1;
    long fState2;
    double fP;
    bool fCountSuccesses;
    double fThreshold;
};

} // namespace skg_800

#endif
