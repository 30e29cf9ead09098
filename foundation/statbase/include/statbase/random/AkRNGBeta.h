#ifndef STATBASE_AKRNGBETA_H
#define STATBASE_AKRNGBETA_H

#include "statbase/random/AkRNGenerator.h"

namespace ReVero_820 {

// Beta variates over an exchangeable uniform generator (shared with an inner normal
// generator): normal rejection for both shapes above 1, inversion of a power for a shape 1,
// Johnk's method otherwise, and the beta quantile of one more draw when 5000 rejection trials
// fail. Generator ownership as for AkRNGNormal.
class AkRNGBeta : public AkRNGenerator {
public:
    // Shapes not both above 0 are replaced by (1, 1).
    explicit AkRNGBeta(double a = 1.0, double b = 1.0);
    AkRNGBeta(const AkRNGBeta& other);
    AkRNGBeta& operator=(const AkRNGBeta& other);
    ~AkRNGBeta() override;

    void SetURNGenerator(AkRNGenerator& gen);
    void SetSeed(double seed) override;
    void SetParameters(double a, double b);
    double GetNext() override;
    // A draw with these shapes, the stored ones unchanged; -1 unless both exceed 0.
    double GetNext(double a, double b);

    class Impl;

private:
    Impl* fpImpl;
};

} // namespace ReVero_820

#endif
