#ifndef STATBASE_AKRNGNORMAL_H
#define STATBASE_AKRNGNORMAL_H

#include "statbase/random/AkRNGenerator.h"

namespace ReVero_820 {

// Normal variates (Kinderman-Ramage) over an exchangeable uniform generator. Without an
// attached generator the object creates and owns a congruential generator (state 1) on its
// first seeding or draw; a generator the caller attaches is never deleted here.
// A value type: a copy owning its generator gets its own in the same state.
class AkRNGNormal : public AkRNGenerator {
public:
    // A negative (or not a number) standard deviation gives (0, 1).
    explicit AkRNGNormal(double mean = 0.0, double sd = 1.0);
    AkRNGNormal(const AkRNGNormal& other);
    AkRNGNormal& operator=(const AkRNGNormal& other);
    ~AkRNGNormal() override;

    // Attaches the caller's uniform generator (not owned), releasing an owned one.
    void SetURNGenerator(AkRNGenerator& gen);
    // Seeds the attached generator, creating the owned one first when none is attached.
    void SetSeed(double seed) override;
    void SetParameters(double mean, double sd);
    double GetNext() override;
    // A draw with these parameters, the stored ones unchanged; a negative sd means (0, 1).
    double GetNext(double mean, double sd);

    class Impl;

private:
    Impl* fpImpl;
};

} // namespace ReVero_820

#endif
