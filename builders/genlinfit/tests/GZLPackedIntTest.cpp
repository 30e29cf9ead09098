#include "genlinfit/GZLPackedInt.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace gzl_packed_int_test {

using GZLM_NAMESPACE_800::GZLPackedInt;

// The largest product of value counts of a unit of two or more positions.
constexpr int64_t kUnitLimit = 9377657;

TEST(GZLPackedIntTest, OneUnitWorkedExample) {
    GZLPackedInt p(3, 1, {4, 5, 6});
    EXPECT_EQ(p.GetNUnits(), 1);
    EXPECT_EQ(p.GetProducts(), std::vector<int>({4, 20, 120}));
    std::vector<int> units;
    ASSERT_TRUE(p.Pack({2, 3, 4}, units, true));
    // (2-1) + 4 x (3-1) + 20 x (4-1)
    EXPECT_EQ(units, std::vector<int>({69}));
    std::vector<int> values;
    ASSERT_TRUE(p.Unpack(values, {69}));
    EXPECT_EQ(values, std::vector<int>({2, 3, 4}));
    EXPECT_EQ(p.GetNDiffVal(2), 6);
    EXPECT_EQ(p.GetNDiffVal(3), -1);
    EXPECT_EQ(p.GetNDiffVal(-1), -1);
}

TEST(GZLPackedIntTest, UnitsSplitAtTheBound) {
    struct Case {
        std::vector<int> d;
        std::vector<int> units;
    };
    const Case cases[] = {
        {{3000, 3000, 3000}, {0, 0, 1}},           // 9000000 fits, the third starts unit 1
        {{4000, 4000, 4000}, {0, 1, 2}},
        {{9377657, 1, 2}, {0, 0, 1}},              // exactly the bound, then one more value
        {{9377658, 1}, {0, 1}},                    // past the bound already: even a count of 1 moves on
        {{9377658, 2}, {0, 1}},
        {{2, 9377658, 2}, {0, 1, 2}},              // a count above the bound alone in its unit
    };
    for (const Case& c : cases) {
        GZLPackedInt p;
        ASSERT_TRUE(p.SetForSequence(static_cast<int>(c.d.size()), 0, c.d));
        EXPECT_EQ(p.GetUnitIndices(), c.units);
        EXPECT_EQ(p.GetNUnits(), c.units.back() + 1);
    }
}

// A first count above the bound keeps position 0 in unit 0, and packing round-trips.
TEST(GZLPackedIntTest, LargeFirstCountStaysInUnitZero) {
    GZLPackedInt p(3, -5, {2000000000, 3, 4});
    EXPECT_EQ(p.GetUnitIndices(), std::vector<int>({0, 1, 1}));
    EXPECT_EQ(p.GetNUnits(), 2);
    std::vector<int> units;
    const std::vector<int> values = {1999999994, -3, -2};
    ASSERT_TRUE(p.Pack(values, units, true));
    EXPECT_EQ(units, std::vector<int>({1999999999, 2 + 3 * 3}));
    std::vector<int> back;
    ASSERT_TRUE(p.Unpack(back, units));
    EXPECT_EQ(back, values);
}

TEST(GZLPackedIntTest, RefusedDefinitionsAndValues) {
    GZLPackedInt p;
    EXPECT_FALSE(p.SetForSequence(2, 0, {3, 0}));
    EXPECT_EQ(p.GetSeqSize(), 0);
    EXPECT_EQ(p.GetNDiffVal(0), -1);
    EXPECT_EQ(p.GetNUnits(), 0);
    EXPECT_FALSE(p.SetForSequence(3, 0, {3, 4}));
    EXPECT_FALSE(p.SetForSequence(0, 0, {3}));
    EXPECT_FALSE(p.SetForSequence(-1, 0, {3}));

    ASSERT_TRUE(p.SetForSequence(2, 1, {3, 4}));
    std::vector<int> units = {77, 88, 99};
    EXPECT_FALSE(p.Pack({1, 5}, units, true));  // lower bound + d[1]
    EXPECT_FALSE(p.Pack({0, 1}, units, true));  // below the lower bound
    EXPECT_FALSE(p.Pack({1}, units, true));     // too few values
    EXPECT_EQ(units, std::vector<int>({77, 88, 99}));
    ASSERT_TRUE(p.Pack({3, 4}, units, true));
    EXPECT_EQ(units, std::vector<int>({2 + 3 * 3}));
    std::vector<int> values;
    EXPECT_FALSE(p.Unpack(values, {}));
    // Longer value vectors keep their size; the first n values are written.
    values = {0, 0, 42};
    ASSERT_TRUE(p.Unpack(values, units));
    EXPECT_EQ(values, std::vector<int>({3, 4, 42}));

    GZLPackedInt copy(p);
    EXPECT_EQ(copy.GetProducts(), p.GetProducts());
    // Assigned to itself (through a second name, which is how it happens).
    const GZLPackedInt& same = copy;
    copy = same;
    EXPECT_EQ(copy.GetSeqSize(), 2);
}

// Random sequences pack and unpack to themselves; every unit of two or more positions keeps
// its count product within the bound, and every unit value fits 32 bits.
TEST(GZLPackedIntTest, RandomSequencesRoundTrip) {
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> lengthDist(1, 40);
    std::uniform_int_distribution<int> countDist(1, 5000);
    std::uniform_int_distribution<int> boundDist(-3, 3);
    for (int trial = 0; trial < 2000; ++trial) {
        const int n = lengthDist(rng);
        const int lower = boundDist(rng);
        std::vector<int> d(n);
        for (int& c : d)
            c = countDist(rng);
        GZLPackedInt p(n, lower, d);
        ASSERT_EQ(p.GetSeqSize(), n);
        const std::vector<int>& unitOf = p.GetUnitIndices();
        ASSERT_EQ(unitOf.front(), 0);
        std::vector<int64_t> unitProduct(p.GetNUnits(), 1);
        std::vector<int> unitSize(p.GetNUnits(), 0);
        for (int j = 0; j < n; ++j) {
            ASSERT_TRUE(j == 0 || unitOf[j] == unitOf[j - 1] || unitOf[j] == unitOf[j - 1] + 1);
            unitProduct[unitOf[j]] *= d[j];
            ++unitSize[unitOf[j]];
        }
        ASSERT_EQ(unitOf.back() + 1, p.GetNUnits());
        for (int u = 0; u < p.GetNUnits(); ++u) {
            if (unitSize[u] >= 2) {
                EXPECT_LE(unitProduct[u], kUnitLimit) << "trial " << trial << " unit " << u;
            }
            EXPECT_LE(unitProduct[u], INT32_MAX);
        }
        for (int rep = 0; rep < 5; ++rep) {
            std::vector<int> values(n);
            for (int j = 0; j < n; ++j)
                values[j] = lower + std::uniform_int_distribution<int>(0, d[j] - 1)(rng);
            if (rep == 0) {
                for (int j = 0; j < n; ++j)
                    values[j] = lower + d[j] - 1;  // every digit at its maximum
            }
            std::vector<int> units;
            ASSERT_TRUE(p.Pack(values, units, true));
            ASSERT_EQ(static_cast<int>(units.size()), p.GetNUnits());
            for (int u : units)
                ASSERT_GE(u, 0);
            std::vector<int> back;
            ASSERT_TRUE(p.Unpack(back, units));
            ASSERT_EQ(back, values) << "trial " << trial;
        }
    }
}

TEST(GZLPackedIntTest, Display) {
    const GZLPackedInt p(2, 1, {3, 4});
    EXPECT_EQ(displaytest::Captured([&] { p.Display(); }),
              "\ngzlpackedint display start\nThe sequence size = 2\nThe lower bound = 1"
              "\nThe vector of numbers of different values (size = 2)\n  3 4"
              "\nThe number of packed storage units = 1"
              "\nThe vector of packed storage unit indices (size = 2)\n  0 0"
              "\nThe vector of products (size = 2)\n  3 12\ngzlpackedint display end");
}

}  // namespace gzl_packed_int_test
