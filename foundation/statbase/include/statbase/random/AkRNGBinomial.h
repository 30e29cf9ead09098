#ifndef STATBASE_AKRNGBINOMIAL_H
#define STATBASE_AKRNGBINOMIAL_H

#include "statbase/random/AkRNGenerator.h"

namespace ReVero_820 {

// Binomial variates over an exchangeable uniform generator (shared with an inner beta
// generator): recursive median splitting with beta variates while more than 99 trials
// remain, then a count of uniform draws. Generator ownership as for AkRNGNormal.
class AkRNGBinomial : public AkRNGenerator {
public:
    // n must be a whole number in 0 ... 2147483647 and p in [0, 1]; otherwise (0, 0).
    explicit AkRNGBinomial(double n = 0.0, double p = 0.0);
    AkRNGBinomial(const AkRNGBinomial& other);
    AkRNGBinomial& operator=(const AkRNGBinomial& other);
    ~AkRNGBinomial() override;

    void SetURNGenerator(AkRNGenerator& gen);
    void SetSeed(double seed) override;
    void SetParameters(double n, double p);
    double GetNext() override;
    // A draw with these parameters, the stored ones unchanged; 0 for invalid ones.
    double GetNext(double n, double p);

    class Impl;

private:
    Impl* fpImpl;
};

} // namespace ReVero_820

#endif
