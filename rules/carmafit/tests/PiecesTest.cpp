// The support ceilings, the tolerant roundings and the array pool of the CARMA builder.
#include "carmafit/ArrayPool.h"
#include "carmafit/CeilArray.h"
#include "carmafit/Tolerant.h"

#include <gtest/gtest.h>

namespace pieces_test {

using namespace ASSOC_NAMESPACE_800;

TEST(TolerantRounding, TakesProductsAHairOffAWholeNumberAsThatNumber) {
    struct Case {
        double x;
        int floor;
        int ceiling;
    };
    const Case cases[] = {
        {1000 * 0.003, 3, 3},  // 3.0000000000000004
        {2201 * 0.1, 220, 221}, // 220.10000000000002
        {2201 * 0.05, 110, 111},
        {0.0, 0, 0},
        {7.0, 7, 7},
        {7.5, 7, 8},
        {3.0 - 4e-16, 3, 3},   // just below a whole number
        {0.3 * 3, 0, 1},       // 0.8999999999999999: not near 1
        {99.99, 99, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tolerant::Floor(c.x), c.floor) << c.x;
        EXPECT_EQ(Tolerant::Ceiling(c.x), c.ceiling) << c.x;
    }
}

TEST(CeilArray, RaisesEarlierCeilingsAndKeepsEqualNeighboursApart) {
    CeilArray a(10);
    a.addValue(0.5);
    a.addValue(0.2);
    a.addValue(0.4);
    ASSERT_EQ(a.getChunks(), 2);
    EXPECT_EQ(a.getValue(0), 0.5);
    EXPECT_EQ(a.getCount(0), 1);
    EXPECT_EQ(a.getValue(1), 0.4);
    EXPECT_EQ(a.getCount(1), 2);
    EXPECT_DOUBLE_EQ(a.getAverage(), (0.5 + 0.4 + 0.4) / 3);
    EXPECT_EQ(a.getTotal(), 3);

    // A value raised to meet an earlier one stays in its own chunk.
    CeilArray b(10);
    b.addValue(0.5);
    b.addValue(0.2);
    b.addValue(0.5);
    ASSERT_EQ(b.getChunks(), 2);
    EXPECT_EQ(b.getValue(1), 0.5);
    EXPECT_DOUBLE_EQ(b.getAverage(), 0.5);

    CeilArray constant(10);
    for (int i = 0; i < 1000; ++i) constant.addValue(0.03);
    EXPECT_EQ(constant.getChunks(), 1);
    EXPECT_EQ(constant.getCount(0), 1000);
    EXPECT_DOUBLE_EQ(constant.getAverage(), 0.03);
}

TEST(CeilArray, FullChunksMergeTheLastTwoAtTheLargerCeiling) {
    CeilArray a(2);
    a.addValue(0.5);
    a.addValue(0.4);
    a.addValue(0.3); // the 0.4 chunk takes its neighbour's transactions at 0.5
    ASSERT_EQ(a.getChunks(), 2);
    EXPECT_EQ(a.getCount(0), 2);
    EXPECT_EQ(a.getValue(0), 0.5);
    EXPECT_EQ(a.getCount(1), 1);
    EXPECT_EQ(a.getValue(1), 0.3);
    EXPECT_DOUBLE_EQ(a.getAverage(), (0.5 + 0.5 + 0.3) / 3);

    CeilArray one(1);
    one.addValue(0.5);
    one.addValue(0.1);
    EXPECT_EQ(one.getChunks(), 1);
    EXPECT_EQ(one.getCount(0), 2);
    EXPECT_DOUBLE_EQ(one.getAverage(), 0.5);
}

TEST(ArrayPool, ServesListedLengthsFromStacksAndOthersFromTheHeap) {
    ArrayPool pool(10);
    EXPECT_EQ(pool.held(1), 3000);
    EXPECT_EQ(pool.held(4), 4000);
    EXPECT_EQ(pool.held(10), 10);
    EXPECT_EQ(pool.held(12), -1);
    int* a = pool.getArray(2);
    EXPECT_EQ(pool.held(2), 3999);
    pool.saveArray(a, 2);
    EXPECT_EQ(pool.held(2), 4000);
    int* big = pool.getArray(12);
    big[11] = 1; // a whole array of that length
    pool.saveArray(big, 12);
    // A stack that is full frees what comes back beyond its capacity.
    int* extra = new int[3];
    pool.saveArray(extra, 3);
    EXPECT_EQ(pool.held(3), 4000);
}

}  // namespace pieces_test
