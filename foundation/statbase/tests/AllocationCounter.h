#ifndef STATBASE_TESTS_ALLOCATIONCOUNTER_H
#define STATBASE_TESTS_ALLOCATIONCOUNTER_H

// Counts the calls of the global operator new of this test binary (AllocationCounter.cpp
// replaces the ordinary forms), so that a test can check that a code path allocates nothing.

namespace alloctest {

// Counts the allocations made by this thread while it lives.
class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

    long Count() const;

private:
    long fStart;
};

} // namespace alloctest

#endif
