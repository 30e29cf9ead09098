/*
 * Produces uniform random numbers by combining two linear congruential generators, and uses them
 * to draw how many of f cases succeed with probability p. Reset repeats the sequence for a
 * positive seed.
 */
#include "treeutil/Randomizer.h"

#include <cmath>
#include <ctime>

namespace skg_800 {

Randomizer::Randomizer(long seed, double p, bool countSuccesses)
    : fSeed(seed), fState1(INITSEED1), fState2(seed > 0 ? seed : static_cast<long>(std::time(nullptr))),
      fP(p), fCountSuccesses(countSuccesses), fThreshold(p * 9000000.0 * (1.0 - p)) {}

double Randomizer::GetUniformRand() {
    // Splitting the state by quotient and remainder keeps the products small; a negative result is
    // wrapped by adding the modulus.
    fState1 = 40014 * (fState1 % 53668) - 12211 * (fState1 / 53668);
    if (fState1 < 0) fState1 += 2147483563;
    fState2 = 40692 * (fState2 % 52774) - 3791 * (fState2 / 52774);
    if (fState2 < 0) fState2 += 2147483399;
    long z = fState1 - fState2;
    if (z < 1) z += 2147483562;
    return static_cast<double>(z) / 2147483563.0;
}

double Randomizer::GetRandomFreq(double f) {
    double k = 0;
    if (f > fThreshold) {
        k = std::floor(fP * f + 0.5);
    } else {
        for (double trial = 0; trial < f; trial += 1) {
            if (GetUniformRand() < fP) k += 1;
        }
    }
    return fCountSuccesses ? k : f - k;
}

void Randomizer::Reset() {
    fState1 = INITSEED1;
    fState2 = fSeed;
}

} // namespace skg_800
