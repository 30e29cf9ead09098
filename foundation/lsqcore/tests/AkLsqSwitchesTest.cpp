/*
 * Checks the values seven global switches hold at load, then flips display_chisq on a second
 * thread. join() orders that store before the read, and the flip is undone so that other tests in
 * the process find the switch off.
 */
#include "lsqcore/AkLsqSwitches.h"

#include <gtest/gtest.h>

#include <thread>

namespace ak_lsq_switches_test {

TEST(AkLsqSwitchesTest, BehaviourSwitchesAreOnAndDisplaySwitchesOffAtLoad) {
    EXPECT_TRUE(compute_estimates.load());
    EXPECT_TRUE(compute_variances.load());
    EXPECT_TRUE(usePacking.load());
    EXPECT_FALSE(bDisplayMarginals.load());
    EXPECT_FALSE(bDisplayLMatrix.load());
    EXPECT_FALSE(display_hessian.load());
    EXPECT_FALSE(display_chisq.load());
}

TEST(AkLsqSwitchesTest, AFlipOnAnotherThreadIsSeenWhole) {
    std::thread host([] { display_chisq.store(true); });
    host.join();
    EXPECT_TRUE(display_chisq.load());
    display_chisq.store(false);
    EXPECT_FALSE(display_chisq.load());
}

}  // namespace ak_lsq_switches_test
