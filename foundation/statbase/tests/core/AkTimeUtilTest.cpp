/*
 * Checks a timer that adds up the processor time of code sections. Each Start and Accumulate pair
 * adds one section to a tick total and one to a call count, and GetTime reads both along with the
 * total in seconds. The total is a 32-bit int that Decrement can also change directly, which lets
 * the wrap-around and display tests run without real waiting.
 */
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkTimeUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <iostream>
#include <sstream>

namespace ak_time_util_test {

using namespace ReVero_820;

// Burns processor time until clock() has advanced by at least the given ticks.
void Burn(std::clock_t ticks) {
    const std::clock_t start = std::clock();
    // The volatile variable makes each addition a real memory access, so the compiler cannot drop
    // the work.
    volatile double sink = 0.0;
    while (std::clock() - start < ticks)
        for (int i = 0; i < 1000; ++i)
            sink = sink + i;
}

TEST(AkTimeUtil, AccumulatesProcessorTimeOfSections) {
    AkTimeUtil timer("section");
    // The outputs start at -1, so the zeros below must come from GetTime.
    int ticks = -1, calls = -1;
    double seconds = -1.0;
    timer.GetTime(ticks, seconds, calls);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(calls, 0);

    // With 1000000 clock ticks per second this is 20000 ticks.
    const std::clock_t slice = CLOCKS_PER_SEC / 50;  // 20 ms
    timer.Start();
    Burn(slice);
    // Accumulate returns the running total, not the last section, so the second section is checked
    // as the difference of two results.
    const int first = timer.Accumulate();
    EXPECT_GE(first, static_cast<int>(slice));
    timer.Start();
    Burn(slice);
    const int second = timer.Accumulate();
    EXPECT_GE(second - first, static_cast<int>(slice));

    timer.GetTime(ticks, seconds, calls);
    EXPECT_EQ(ticks, second);
    EXPECT_EQ(calls, 2);
    // Seconds are derived from the tick total, so they agree with it to rounding.
    EXPECT_DOUBLE_EQ(seconds, static_cast<double>(second) / CLOCKS_PER_SEC);
    EXPECT_EQ(timer.GetName(), "section");

    // Decrement returns what is left; taking off the whole total gives 0, yet the two calls remain
    // counted until Reset.
    EXPECT_EQ(timer.Decrement(second), 0);
    timer.Reset();
    timer.GetTime(ticks, seconds, calls);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(calls, 0);
}

TEST(AkTimeUtil, TicksWrapInThirtyTwoBits) {
    AkTimeUtil timer;
    // The three calls build on each other: 0 goes to -1, then to INT_MAX, then to INT_MIN, so
    // their order matters.
    EXPECT_EQ(timer.Decrement(1), -1);
    EXPECT_EQ(timer.Decrement(-1 - INT_MAX), INT_MAX);  // -1 - (-2^31) = 2^31 - 1
    EXPECT_EQ(timer.Decrement(-1), INT_MIN);            // one past INT_MAX wraps
}

TEST(AkTimeUtil, Display) {
    AkTimeUtil timer("fit");
    // Subtracting a negative number adds time. With 1000000 ticks per second the argument is
    // -1500000, shown as 1500 milliseconds, and the call count stays 0 because no section was
    // accumulated.
    timer.Decrement(-3 * static_cast<int>(CLOCKS_PER_SEC) / 2);  // 1.5 s of ticks
    std::ostringstream out;
    AkDisplay_820::SetOutStream(out);
    timer.Display();
    // The shared display stream goes back to std::cout before the local one is destroyed.
    AkDisplay_820::SetOutStream(std::cout);
    EXPECT_EQ(out.str(),
              "\nAkTimeUtil display start fit\nAccumulated int milliseconds = 1500\nNumber of calls = 0"
              "\nAkTimeUtil display end");
}

}  // namespace ak_time_util_test
