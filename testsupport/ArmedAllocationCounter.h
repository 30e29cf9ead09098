#ifndef TESTSUPPORT_ARMEDALLOCATIONCOUNTER_H
#define TESTSUPPORT_ARMEDALLOCATIONCOUNTER_H

// Counts the allocations of a test binary, the bytes they ask for, the largest single request
// and the largest growth of the live heap, while a test arms the counter. One source file of
// the binary includes CountingOperatorNew.h, which replaces the global allocation functions
// with ones that count their calls while the counter is armed.

#include <atomic>

namespace AllocationCounting {

inline std::atomic<bool> gArmed{false};
inline std::atomic<long> gAllocations{0};
inline std::atomic<unsigned long long> gAllocatedBytes{0};
inline std::atomic<unsigned long long> gLargestRequest{0};
// The bytes the allocator holds for the binary's allocations made less those given back while
// armed (both as the allocator's usable size), and the most they came to since the arming.
inline std::atomic<long long> gLiveBytes{0};
inline std::atomic<long long> gPeakLiveBytes{0};

// Counts the allocations made while it lives.
class ArmedCounter {
public:
    ArmedCounter() : fStart(gAllocations.load()), fStartBytes(gAllocatedBytes.load()) {
        gLargestRequest = 0;
        gLiveBytes = 0;
        gPeakLiveBytes = 0;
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
    // The largest amount by which the live heap grew above its size at the arming: memory given
    // back that was taken before the arming lowers it.
    long long PeakLiveBytes() const { return gPeakLiveBytes.load(); }

private:
    long fStart;
    unsigned long long fStartBytes;
};

} // namespace AllocationCounting

#endif
