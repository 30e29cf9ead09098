/*
 * Sums spans of std::clock ticks into a running total and counts them. Construction, Reset and
 * Start set the beginning of a span, and Accumulate adds the time since then. Accumulate does not
 * move the beginning, so without a new Start the next call counts the same time again.
 */
#include "statbase/core/AkTimeUtil.h"

#include "statbase/core/AkDisplay.h"

#include <ctime>

namespace ReVero_820 {

uint32_t AkTimeUtil::Now() {
    return static_cast<uint32_t>(std::clock());
}

AkTimeUtil::AkTimeUtil() : fStart(Now()), fAccumulated(0), fCalls(0) {}

AkTimeUtil::AkTimeUtil(const std::string& name) : fName(name), fStart(Now()), fAccumulated(0), fCalls(0) {}

void AkTimeUtil::Reset() {
    fStart = Now();
    fAccumulated = 0;
    fCalls = 0;
}

void AkTimeUtil::Start() {
    fStart = Now();
}

int AkTimeUtil::Accumulate() {
    // Unsigned subtraction stays right across one wrap of the 32-bit count: from 4294967290 to 4
    // gives 10.
    fAccumulated += Now() - fStart;
    ++fCalls;
    return static_cast<int>(fAccumulated);
}

int AkTimeUtil::Decrement(int n) {
    fAccumulated -= static_cast<uint32_t>(n);
    return static_cast<int>(fAccumulated);
}

void AkTimeUtil::GetTime(int& ticks, double& seconds, int& calls) const {
    ticks = static_cast<int>(fAccumulated);
    seconds = static_cast<double>(ticks) / static_cast<double>(CLOCKS_PER_SEC);
    calls = fCalls;
}

void AkTimeUtil::Display() const {
    using namespace AkDisplay_820;
    const int ticks = static_cast<int>(fAccumulated);
    // Widened first, since 3000000 ticks times 1000 would overflow a 32-bit int.
    const int milliseconds =
        static_cast<int>(static_cast<long long>(ticks) * 1000 / static_cast<long long>(CLOCKS_PER_SEC));
    DisplayText(1L, "AkTimeUtil display start " + fName);
    DisplayI("Accumulated int milliseconds", milliseconds);
    DisplayI("Number of calls", fCalls);
    DisplayText(1L, "AkTimeUtil display end");
}

} // namespace ReVero_820
