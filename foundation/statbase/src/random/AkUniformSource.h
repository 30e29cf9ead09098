#ifndef STATBASE_SRC_AKUNIFORMSOURCE_H
#define STATBASE_SRC_AKUNIFORMSOURCE_H

// The uniform generator of a variate generator's implementation: either one the caller
// attached (never deleted here) or an owned congruential generator created on first need.

#include "statbase/random/AkRNGenerator.h"

#include <memory>

namespace ReVero_820 {

class AkUniformSource {
public:
    AkUniformSource() = default;
    // A copy of an owned generator is a new congruential generator in the same state; a
    // caller's generator is shared.
    AkUniformSource(const AkUniformSource& other)
        : fpOwned(other.fpOwned ? new AkRNGUCongruential(*other.fpOwned) : nullptr),
          fpGen(other.fpOwned ? fpOwned.get() : other.fpGen) {}
    AkUniformSource& operator=(const AkUniformSource& other) {
        if (this != &other) {
            fpOwned.reset(other.fpOwned ? new AkRNGUCongruential(*other.fpOwned) : nullptr);
            fpGen = other.fpOwned ? fpOwned.get() : other.fpGen;
        }
        return *this;
    }

    bool HasGenerator() const { return fpGen != nullptr; }
    AkRNGenerator* Generator() const { return fpGen; }

    // Creates the owned generator (state 1) when none is attached; true when it did.
    bool Ensure() {
        if (fpGen != nullptr)
            return false;
        fpOwned.reset(new AkRNGUCongruential);
        fpGen = fpOwned.get();
        return true;
    }

    // Attaches the caller's generator, releasing an owned one.
    void Attach(AkRNGenerator& gen) {
        fpOwned.reset();
        fpGen = &gen;
    }

    double Next() { return fpGen->GetNext(); }

private:
    std::unique_ptr<AkRNGUCongruential> fpOwned;
    AkRNGenerator* fpGen = nullptr;
};

} // namespace ReVero_820

#endif
