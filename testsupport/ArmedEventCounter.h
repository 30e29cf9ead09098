#ifndef TESTSUPPORT_ARMEDEVENTCOUNTER_H
#define TESTSUPPORT_ARMEDEVENTCOUNTER_H

// A counter of the events a replaced library function counts while a test arms it: the function
// adds to `events` while `armed` holds. One pair of flags per kind of event.

#include <atomic>

namespace armedcount {

template <std::atomic<bool>& armed, std::atomic<long long>& events>
class ArmedEventCounter {
public:
    ArmedEventCounter() : fStart(events.load()) { armed = true; }
    ~ArmedEventCounter() { armed = false; }
    ArmedEventCounter(const ArmedEventCounter&) = delete;
    ArmedEventCounter& operator=(const ArmedEventCounter&) = delete;
    long long Count() const { return events.load() - fStart; }

private:
    long long fStart;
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
