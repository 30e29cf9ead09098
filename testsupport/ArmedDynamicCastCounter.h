#ifndef TESTSUPPORT_ARMEDDYNAMICCASTCOUNTER_H
#define TESTSUPPORT_ARMEDDYNAMICCASTCOUNTER_H

// Counts the dynamic casts a test binary makes while a test arms the counter. The XML library's
// DOM makes one whenever it reaches a node's parent, child or value part through the node's
// interface (a node's parent, an attribute's value, a child appended or released), so the count
// tells how much of that work a reading asks of the library. One source file of the binary
// includes CountingDynamicCasts.h, which replaces the C++ runtime's cast with one that counts.

#include "ArmedEventCounter.h"

#include <atomic>

namespace DynamicCastCounting {

inline std::atomic<bool> gArmed{false};
inline std::atomic<long long> gCasts{0};

// Makes one dynamic cast the compiler cannot resolve, so that the runtime's cast is called.
struct ProbeBase {
    virtual ~ProbeBase() = default;
};
struct ProbeDerived : ProbeBase {};
inline void ProbeOneCast() {
    static ProbeDerived object;
    static ProbeBase* volatile opaque = &object;
    ProbeBase* base = opaque;
    if (dynamic_cast<ProbeDerived*>(base) == nullptr) ADD_FAILURE() << "the probe's cast failed";
}

// Counts the dynamic casts made while it lives.
using ArmedCounter = armedcount::ArmedEventCounter<gArmed, gCasts, ProbeOneCast>;

// The dynamic casts that one call of read() makes.
template <typename Read>
long long CastsOf(Read read) {
    return armedcount::EventsOf<ArmedCounter>(read);
}

} // namespace DynamicCastCounting

#endif
