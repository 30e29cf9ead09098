#ifndef STATBASE_AKRANDOM_H
#define STATBASE_AKRANDOM_H

namespace AkCommon_820 {

// A uniform random source implemented by a caller and attached to an AkURandom, which then
// draws from it instead of its own generators. The caller owns it.
class AkRandom {
public:
    virtual ~AkRandom() = default;
    // The next value, in (0, 1).
    virtual double GetRandom() = 0;
};

} // namespace AkCommon_820

#endif
