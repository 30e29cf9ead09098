#ifndef STATBASE_AKTIMEUTIL_H
#define STATBASE_AKTIMEUTIL_H

#include <cstdint>
#include <string>

namespace ReVero_820 {

// A named stopwatch of processor time (clock() ticks) that accumulates the time of repeated
// sections. Tick arithmetic is 32-bit and wraps.
class AkTimeUtil {
public:
    AkTimeUtil();
    explicit AkTimeUtil(const std::string& name);
    virtual ~AkTimeUtil() = default;

    // Start mark = now; accumulated ticks and calls 0.
    void Reset();
    // Start mark = now.
    void Start();
    // Adds the ticks since the start mark and counts a call; returns the accumulated ticks.
    int Accumulate();
    // Subtracts n ticks; returns the accumulated ticks.
    int Decrement(int n);
    // The accumulated ticks, the same in seconds, and the number of calls.
    void GetTime(int& ticks, double& seconds, int& calls) const;

    const std::string& GetName() const { return fName; }

    void Display() const;

private:
    static uint32_t Now();

    std::string fName;
    uint32_t fStart;
    uint32_t fAccumulated;
    int fCalls;
};

} // namespace ReVero_820

#endif
