#ifndef TESTSUPPORT_ARMEDNODELISTCOUNTER_H
#define TESTSUPPORT_ARMEDNODELISTCOUNTER_H

// Counts the lists of descendants by tag name that readers ask of elements of parsed documents
// while a test arms the counter. The XML library keeps every such list in one table per
// document and searches that table at every request, so a reader that asks one list of each of
// n elements spends time in the square of n, though each list walks only its own subtree. One
// source file of the binary includes CountingNodeLists.h, which replaces the library's request
// with one that counts.

#include "ArmedEventCounter.h"

#include <atomic>

namespace NodeListCounting {

inline std::atomic<bool> gArmed{false};
inline std::atomic<long long> gRequests{0};

// Asks one list of descendants of an element of a small document of its own; defined beside the
// counting replacement (CountingNodeLists.h).
void ProbeOneRequest();

// Counts the list requests made while it lives.
using ArmedCounter = armedcount::ArmedEventCounter<gArmed, gRequests, ProbeOneRequest>;

// The list requests that one call of read() makes.
template <typename Read>
long long RequestsOf(Read read) {
    return armedcount::EventsOf<ArmedCounter>(read);
}

} // namespace NodeListCounting

#endif
