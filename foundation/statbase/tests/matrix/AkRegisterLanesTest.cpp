// The processor's lane count and the lane counts the kernels may take.

#include "statbase/matrix/AkRegisterLanes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ak_register_lanes_test {

using ReVero_820::AkRegisterLanes;

TEST(AkRegisterLanes, UsableNeverExceedsWhatWasAskedOrWhatTheProcessorHas) {
    const int widest = AkRegisterLanes::Widest();
    EXPECT_TRUE(widest == 2 || widest == 4 || widest == 8);
    EXPECT_EQ(AkRegisterLanes::Widest(), widest);
#if defined(__x86_64__) && defined(__GNUC__)
    const int expected = __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx2") ? 4 : 2;
    EXPECT_EQ(widest, expected);
#endif
    // Asked, and what is given on a processor with 2, 4 and 8 lanes.
    struct Case {
        int asked, with2, with4, with8;
    };
    for (const Case& c : {Case{-1, 2, 2, 2}, Case{0, 2, 2, 2}, Case{1, 2, 2, 2}, Case{2, 2, 2, 2}, Case{3, 2, 2, 2},
                          Case{4, 2, 4, 4}, Case{7, 2, 4, 4}, Case{8, 2, 4, 8}, Case{16, 2, 4, 8}}) {
        const int want = widest == 8 ? c.with8 : widest == 4 ? c.with4 : c.with2;
        EXPECT_EQ(AkRegisterLanes::Usable(c.asked), want) << "asked " << c.asked;
    }
}

}  // namespace ak_register_lanes_test
