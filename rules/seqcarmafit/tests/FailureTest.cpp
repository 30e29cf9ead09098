// A customer whose handling runs out of memory in a phase-II pass ends the pass with its status.
// This file replaces the binary's global allocation functions: one armed allocation fails.
#include "SeqFixtures.h"

#include "seqcarmafit/CarmaSequentialAlgorithm.h"
#include "seqcarmafit/SeqCarmaStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gFailNext{false};

void* Allocate(std::size_t size) {
    if (gFailNext.exchange(false)) throw std::bad_alloc();
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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
