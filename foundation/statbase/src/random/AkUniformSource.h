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
        : fOwned(other.fOwned ? new AkRNGUCongruential(*other.fOwned) : nullptr),
          fGen(other.fOwned ? fOwned.get() : other.fGen) {}
    AkUniformSource& operator=(const AkUniformSource& other) {
        if (this != &other) {
            fOwned.reset(other.fOwned ? new AkRNGUCongruential(*other.fOwned) : nullptr);
            fGen = other.fOwned ? fOwned.get() : other.fGen;
        }
        return *this;
    }

    bool HasGenerator() const { return fGen != nullptr; }
    AkRNGenerator* Generator() const { return fGen; }

    // Creates the owned generator (state 1) when none is attached; true when it did.
    bool Ensure() {
        if (fGen != nullptr)
            return false;
        fOwned.reset(new AkRNGUCongruential);
        fGen = fOwned.get();
        return true;
    }

    // Attaches the caller's generator, releasing an owned one.
    void Attach(AkRNGenerator& gen) {
        fOwned.reset();
        fGen = &gen;
    }

    double Next() { return fGen->GetNext(); }

private:
    std::unique_ptr<AkRNGUCongruential> fOwned;
    AkRNGenerator* fGen = nullptr;
};

} // namespace ReVero_820

#endif
