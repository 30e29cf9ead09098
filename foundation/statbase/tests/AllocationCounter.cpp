#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// The replaced allocation functions take their memory from malloc and give it back with
// free, every form of delete matching every form of new replaced here. The aligned forms are
// not replaced; they keep pairing with their own deletes.

namespace {

thread_local long tAllocations = 0;

void* Allocate(std::size_t size) {
    ++tAllocations;
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* AllocateNoThrow(std::size_t size) noexcept {
    ++tAllocations;
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace alloctest {

CountAllocations::CountAllocations() : fStart(tAllocations) {}
CountAllocations::~CountAllocations() = default;
long CountAllocations::Count() const { return tAllocations - fStart; }

} // namespace alloctest
