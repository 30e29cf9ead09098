#ifndef TESTSUPPORT_ARMEDALLOCATIONCOUNTER_H
#define TESTSUPPORT_ARMEDALLOCATIONCOUNTER_H

// Counts the allocations of a test binary while a test arms the counter. One source file of
// the binary includes CountingOperatorNew.h, which replaces the global allocation functions
// with ones that count their calls while the counter is armed.

#include <atomic>

namespace AllocationCounting {

inline std::atomic<bool> gArmed{false};
inline std::atomic<long> gAllocations{0};

// Counts the allocations made while it lives.
class ArmedCounter {
public:
    ArmedCounter() : fStart(gAllocations.load()) { gArmed = true; }
    ~ArmedCounter() { gArmed = false; }
    ArmedCounter(const ArmedCounter&) = delete;
    ArmedCounter& operator=(const ArmedCounter&) = delete;
    long Count() const { return gAllocations.load() - fStart; }

private:
    long fStart;
};

} // namespace AllocationCounting

#endif
