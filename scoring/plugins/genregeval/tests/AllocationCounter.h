#ifndef GENREGEVAL_TESTS_ALLOCATIONCOUNTER_H
#define GENREGEVAL_TESTS_ALLOCATIONCOUNTER_H

// Counts the allocations of the genregeval test binary. RegressionModelAllocTest.cpp replaces
// the global allocation functions; they count their calls while a counter is armed.

#include <atomic>

namespace AllocationCounting {

extern std::atomic<bool> gArmed;
extern std::atomic<long> gAllocations;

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
