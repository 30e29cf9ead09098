#ifndef TESTSUPPORT_ARMEDEVENTCOUNTER_H
#define TESTSUPPORT_ARMEDEVENTCOUNTER_H

// A counter of the events a replaced library function counts while a test arms it: the function
// adds to `events` while `armed` holds. One pair of flags per kind of event.
//
// A count of zero passes many of the tests that use a counter, so every arming first makes one
// event of its kind through `probe` (which calls the replaced function as any caller would) and
// fails the running test when that event is not counted: a replacement that stopped taking the
// library's place, or a binary that lacks it, cannot pass such a test unnoticed. The probe's
// event is not part of the count.

#include <gtest/gtest.h>

#include <atomic>

namespace armedcount {

template <std::atomic<bool>& armed, std::atomic<long long>& events, void (&probe)()>
class ArmedEventCounter {
public:
    ArmedEventCounter() {
        const long long before = events.load();
        armed = true;
        probe();
        fStart = events.load();
        if (fStart == before) {
            ADD_FAILURE() << "the counting hook did not count its probe: the replaced library function is not "
                             "the one the binary calls, so every count of this counter would be 0";
        }
    }
    ~ArmedEventCounter() { armed = false; }
    ArmedEventCounter(const ArmedEventCounter&) = delete;
    ArmedEventCounter& operator=(const ArmedEventCounter&) = delete;
    long long Count() const { return events.load() - fStart; }

private:
    long long fStart = 0;
};

// The events that one call of read() makes.
template <typename Counter, typename Read>
long long EventsOf(Read read) {
    Counter counter;
    read();
    return counter.Count();
}

} // namespace armedcount

#endif
