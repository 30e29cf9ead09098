#ifndef TESTSUPPORT_ARMEDELEMENTVISITCOUNTER_H
#define TESTSUPPORT_ARMEDELEMENTVISITCOUNTER_H

// Counts the elements of parsed documents that the XML library's DOM visits while a test arms
// the counter: every read of an element's tag name, which a list of descendants by tag name
// makes once for each element it walks past, and the readers' own name checks make once for
// each element they look at. A reading that walks a document once visits a number of elements
// proportional to its size; one that walks it again for each item visits the square. One source
// file of the binary includes CountingElementVisits.h, which replaces the library's tag name
// read with one that counts.

#include "ArmedEventCounter.h"

#include <atomic>
#include <string>

namespace ElementVisitCounting {

inline std::atomic<bool> gArmed{false};
inline std::atomic<long long> gVisits{0};

// Reads the tag name of an element of a small document of its own; defined beside the counting
// replacement (CountingElementVisits.h).
void ProbeOneVisit();

// Counts the element visits made while it lives.
using ArmedCounter = armedcount::ArmedEventCounter<gArmed, gVisits, ProbeOneVisit>;

// The element visits that one call of read() makes.
template <typename Read>
long long VisitsOf(Read read) {
    return armedcount::EventsOf<ArmedCounter>(read);
}

// The elements of a document's text: its start and empty-element tags.
inline long long ElementsIn(const std::string& text) {
    long long elements = 0;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (next != '/' && next != '!' && next != '?') ++elements;
    }
    return elements;
}

} // namespace ElementVisitCounting

#endif
