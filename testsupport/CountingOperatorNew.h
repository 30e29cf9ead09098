#ifndef TESTSUPPORT_COUNTINGOPERATORNEW_H
#define TESTSUPPORT_COUNTINGOPERATORNEW_H

// The global allocation functions of a test binary, replaced: every form takes its memory from
// malloc and gives it back with free (the aligned forms are left alone and keep pairing with
// their own deletes), and calls, their bytes, the largest request and the live heap are counted
// while an AllocationCounting::ArmedCounter lives.
// Include this header in exactly one source file of the binary.

#include "ArmedAllocationCounter.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace AllocationCounting {

inline void* CountedAllocate(std::size_t size) noexcept {
    if (gArmed.load(std::memory_order_relaxed)) {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
        gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
        unsigned long long largest = gLargestRequest.load(std::memory_order_relaxed);
        while (size > largest && !gLargestRequest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
        }
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr && gArmed.load(std::memory_order_relaxed)) {
        const auto held = static_cast<long long>(malloc_usable_size(p));
        const long long live = gLiveBytes.fetch_add(held, std::memory_order_relaxed) + held;
        long long peak = gPeakLiveBytes.load(std::memory_order_relaxed);
        while (live > peak && !gPeakLiveBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
        }
    }
    return p;
}

inline void CountedFree(void* p) noexcept {
    if (p != nullptr && gArmed.load(std::memory_order_relaxed)) {
        gLiveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    std::free(p);
}

inline void* CountedAllocateOrThrow(std::size_t size) {
    void* p = CountedAllocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

} // namespace AllocationCounting

void* operator new(std::size_t size) { return AllocationCounting::CountedAllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocationCounting::CountedAllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocationCounting::CountedAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocationCounting::CountedAllocate(size);
}
void operator delete(void* p) noexcept { AllocationCounting::CountedFree(p); }
void operator delete[](void* p) noexcept { AllocationCounting::CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { AllocationCounting::CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { AllocationCounting::CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { AllocationCounting::CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { AllocationCounting::CountedFree(p); }

#endif
