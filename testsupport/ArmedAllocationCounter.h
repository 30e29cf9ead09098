#ifndef TESTSUPPORT_ARMEDALLOCATIONCOUNTER_H
#define TESTSUPPORT_ARMEDALLOCATIONCOUNTER_H

// Counts the allocations of a test binary, the bytes they ask for and the largest single
// request, while a test arms the counter. One source file of the binary includes CountingOperatorNew.h, which replaces the
// global allocation functions with ones that count their calls while the counter is armed.

#include <atomic>

namespace AllocationCounting {

inline std::atomic<bool> gArmed{false};
inline std::atomic<long> gAllocations{0};
inline std::atomic<unsigned long long> gAllocatedBytes{0};
inline std::atomic<unsigned long long> gLargestRequest{0};

// Counts the allocations made while it lives.
class ArmedCounter {
public:
    ArmedCounter() : fStart(gAllocations.load()), fStartBytes(gAllocatedBytes.load()) {
        gLargestRequest = 0;
        gArmed = true;
    }
    ~ArmedCounter() { gArmed = false; }
    ArmedCounter(const ArmedCounter&) = delete;
    ArmedCounter& operator=(const ArmedCounter&) = delete;
    long Count() const { return gAllocations.load() - fStart; }
    // The bytes those allocations asked for, whether or not they were given back since.
    unsigned long long Bytes() const { return gAllocatedBytes.load() - fStartBytes; }
    // The largest single request among them.
    unsigned long long Largest() const { return gLargestRequest.load(); }

private:
    long fStart;
    unsigned long long fStartBytes;
};

} // namespace AllocationCounting

#endif
