#ifndef STATBASE_AKEXTREMENUM_H
#define STATBASE_AKEXTREMENUM_H

namespace ReVero_820 {

// Arithmetic on values whose squares may overflow.
class AkExtremeNum {
public:
    // out = sqrt(+-p^2*|u| +- q^2*|w|), each sign negative when its weight (u or w) is
    // negative, formed by factoring out the larger of |p|*sqrt|u| and |q|*sqrt|w| so that no
    // square overflows. False (out untouched) when the radicand is negative.
    static bool SumSqRoot(double p, double u, double q, double w, double& out);
};

} // namespace ReVero_820

#endif
