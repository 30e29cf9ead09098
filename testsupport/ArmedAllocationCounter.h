#ifndef TESTSUPPORT_ARMEDALLOCATIONCOUNTER_H
#define TESTSUPPORT_ARMEDALLOCATIONCOUNTER_H

// Counts the allocations of a test binary, the bytes they ask for, the largest single request
// and the largest growth of the live heap, while a test arms the counter. One source file of
// the binary includes CountingOperatorNew.h, which replaces the global allocation functions
// with ones that count their calls while the counter is armed.

#include <gtest/gtest.h>

#include <atomic>
#include <utility>

namespace AllocationCounting {

inline std::atomic<bool> gArmed{false};
inline std::atomic<long> gAllocations{0};
inline std::atomic<unsigned long long> gAllocatedBytes{0};
inline std::atomic<unsigned long long> gLargestRequest{0};
// The bytes the allocator holds for the binary's allocations made less those given back while
// armed (both as the allocator's usable size), and the most they came to since the arming.
inline std::atomic<long long> gLiveBytes{0};
inline std::atomic<long long> gPeakLiveBytes{0};

// Counts the allocations made while it lives. Every arming first allocates once through the
// global allocation function and fails the running test when that is not counted: a binary whose
// replacement is missing or not the one called would pass every bound with a count of 0. The
// probe's allocation is not part of the counts.
class ArmedCounter {
public:
    ArmedCounter() {
        const long before = gAllocations.load();
        gArmed = true;
        ::operator delete(::operator new(1));
        if (gAllocations.load() == before) {
            ADD_FAILURE() << "the allocation counter did not count its probe: the binary's global allocation "
                             "functions are not the counting ones, so every count would be 0";
        }
        fStart = gAllocations.load();
        fStartBytes = gAllocatedBytes.load();
        gLargestRequest = 0;
        gLiveBytes = 0;
        gPeakLiveBytes = 0;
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
    long fStart = 0;
    unsigned long long fStartBytes = 0;
};

// Makes one T by a new-expression and deletes it, the pointer held in a volatile object: an
// optimised build may leave out a new-expression whose object nothing reads, pairing it with its
// delete, and a test that the counter sees an allocation would then see none.
template <class T, class... Args>
void NewAndDelete(Args&&... args) {
    T* volatile object = new T(std::forward<Args>(args)...);
    delete object;
}

} // namespace AllocationCounting

#endif
