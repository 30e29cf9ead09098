// A customer whose handling runs out of memory in a phase-II pass ends the pass with its status.
// This file replaces the binary's global allocation functions: one armed allocation fails, and
// allocations are counted for the tests that bound them.
#include "ArmedAllocationCounter.h"
#include "SeqFixtures.h"

#include "seqcarmafit/CarmaSequentialAlgorithm.h"
#include "seqcarmafit/SeqCarmaStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
std::atomic<bool> gFailNext{false};

// Counts for AllocationCounting::ArmedCounter as CountingOperatorNew.h does, which this file's
// allocation functions replace in the binary.
void* Allocate(std::size_t size) {
    if (gFailNext.exchange(false)) throw std::bad_alloc();
    using namespace AllocationCounting;
    if (gArmed.load(std::memory_order_relaxed)) {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
        gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
        unsigned long long largest = gLargestRequest.load(std::memory_order_relaxed);
        while (size > largest && !gLargestRequest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
        }
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    if (gArmed.load(std::memory_order_relaxed)) {
        const auto held = static_cast<long long>(malloc_usable_size(p));
        const long long live = gLiveBytes.fetch_add(held, std::memory_order_relaxed) + held;
        long long peak = gPeakLiveBytes.load(std::memory_order_relaxed);
        while (live > peak && !gPeakLiveBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void Free(void* p) noexcept {
    if (p != nullptr && AllocationCounting::gArmed.load(std::memory_order_relaxed))
        AllocationCounting::gLiveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)),
                                                 std::memory_order_relaxed);
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

using namespace SEQUENCE_NAMESPACE_800;
using namespace seqtest;

namespace {

// Arms the failure when the second pass hands out its customer k (0-based).
class FailingAt : public VectorSequenceSource {
public:
    FailingAt(const Customers& c, size_t k) : VectorSequenceSource(c), fAt(k) {}
    Sequence* Next() override {
        if (Passes() == 1 && Position() == fAt) gFailNext = true;
        return VectorSequenceSource::Next();
    }

private:
    size_t fAt;
};

} // namespace

TEST(SeqCarmaFailures, TheFirstFailingCustomerEndsAPhaseIIPass) {
    const Customers shop = Parse("1@1|2@2;1@1|2@3|3@4;1 2@1|3@5;2@1|3@2;1@1|3@2;1@2|2@4|3@6");
    for (bool recount : {false, true}) {
        ConstantSequenceSupport schedule(0.3);
        FailingAt source(shop, 2);
        SeqCarmaSettings s;
        s.SetMaxSequenceSize(3);
        s.SetSupportSource(&schedule);
        CarmaSequentialAlgorithm b(s, &source);
        ASSERT_TRUE(b.RunPhaseI(10).IsOK());
        const AkCommon_820::AkStatus status = recount ? b.RunPhaseIIRandom() : b.RunPhaseII();
        gFailNext = false;
        EXPECT_EQ(status.GetErrorCode(), SeqBuilderStatus::kCustomerFailed);
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(source.Position(), 3u); // no customer after the failing one
        EXPECT_EQ(b.GetPhaseIICustomers(), 3);
        // The recounting pass still builds the lattice; the counting pass leaves it unbuilt.
        EXPECT_EQ(b.IsLatticeBuilt(), recount);
        EXPECT_EQ(b.GetStatus().GetErrorCode(), SeqBuilderStatus::kCustomerFailed);
    }
}
