#include "statbase/core/AkExtremeNum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ak_extreme_num_test {

using namespace ReVero_820;

TEST(AkExtremeNum, SignedSumsOfSquares) {
    struct Row {
        double p, u, q, w;
        bool ok;
        double out;
    };
    const Row rows[] = {
        {3.0, 1.0, 4.0, 1.0, true, 5.0},
        {4.0, 1.0, 3.0, 1.0, true, 5.0},
        {3.0, -1.0, 4.0, 1.0, true, std::sqrt(7.0)},
        {4.0, 1.0, 3.0, -1.0, true, std::sqrt(7.0)},
        {4.0, -1.0, 3.0, 1.0, false, 0.0},
        {3.0, 1.0, 4.0, -1.0, false, 0.0},
        {3.0, -1.0, 4.0, -1.0, false, 0.0},
        {2.0, 4.0, 4.0, 1.0, true, 4.0 * std::sqrt(2.0)},  // equal terms: h sqrt 2
        {2.0, -4.0, 4.0, 1.0, true, 0.0},                  // equal terms cancel
        {1.0, 9.0, 2.0, 4.0, true, 5.0},                   // weights: sqrt(9 + 16)
        {-3.0, 1.0, -4.0, 1.0, true, 5.0},
    };
    for (const Row& r : rows) {
        double out = -7.0;
        EXPECT_EQ(AkExtremeNum::SumSqRoot(r.p, r.u, r.q, r.w, out), r.ok) << r.p << " " << r.u << " " << r.q << " "
                                                                          << r.w;
        if (r.ok)
            EXPECT_NEAR(out, r.out, 1e-14) << r.p << " " << r.u << " " << r.q << " " << r.w;
        else
            EXPECT_EQ(out, -7.0);  // untouched
    }
}

TEST(AkExtremeNum, NoOverflowOfTheSquares) {
    double out = 0.0;
    ASSERT_TRUE(AkExtremeNum::SumSqRoot(3e200, 1.0, 4e200, 1.0, out));
    EXPECT_NEAR(out, 5e200, 5e200 * 1e-15);
    ASSERT_TRUE(AkExtremeNum::SumSqRoot(5e200, 1.0, 4e200, -1.0, out));
    EXPECT_NEAR(out, 3e200, 3e200 * 1e-15);
    ASSERT_TRUE(AkExtremeNum::SumSqRoot(3e-200, 1.0, 4e-200, 1.0, out));
    EXPECT_NEAR(out, 5e-200, 5e-200 * 1e-15);
}

}  // namespace ak_extreme_num_test
