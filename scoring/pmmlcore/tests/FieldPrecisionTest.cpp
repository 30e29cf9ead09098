// The single precision of PMML's float: numbers rounded to the nearest IEEE single, the
// expected values from Python's struct.pack('f') (an IEEE binary32 conversion outside the code).
#include "pmmlcore/FieldPrecision.h"

#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace field_precision_test {

using namespace AkVelmoraScore_820;

TEST(FieldPrecision, NumbersRoundToTheNearestSingle) {
    const double inf = std::numeric_limits<double>::infinity();
    const double halfwayAboveLargest = std::ldexp(0x1.ffffffp0, 127);   // ties to even: infinity
    const double belowHalfway = std::ldexp(0x1.fffffefffffffp0, 127);   // the largest single
    const struct {
        double x;
        double single;
    } cases[] = {
        {0.1, 0.10000000149011612},
        {-0.6447459890227608, -0.6447460055351257},
        {16777217.0, 16777216.0},
        {1.0 + std::ldexp(1.0, -30), 1.0},
        {1e-45, 1.401298464324817e-45},
        {1e-46, 0.0},
        {belowHalfway, 3.4028234663852886e38},
        {-belowHalfway, -3.4028234663852886e38},
        {halfwayAboveLargest, inf},
        {1e308, inf},
        {-1e308, -inf},
        {inf, inf},
        {-inf, -inf},
        {2.5, 2.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToSinglePrecision(c.x), c.single) << c.x;
    }
    EXPECT_TRUE(std::isnan(ToSinglePrecision(std::numeric_limits<double>::quiet_NaN())));
    // The system-missing value (the most negative double) stays missing.
    EXPECT_EQ(ToSinglePrecision(NumericValue::GetSysmisValue()), NumericValue::GetSysmisValue());
}

// Only a numeric field of dataType float holds single precision; a double field keeps the double.
TEST(FieldPrecision, OnlyAFloatFieldRounds) {
    DictVar single("f", ScoreDictVar::kNUMERIC_VAR);
    single.SetNumericDataType(ScoreDictVar::NDT_FLOAT);
    DictVar twice("d", ScoreDictVar::kNUMERIC_VAR);
    twice.SetNumericDataType(ScoreDictVar::NDT_DOUBLE);
    DictVar unset("n", ScoreDictVar::kNUMERIC_VAR);
    EXPECT_EQ(AsFieldNumber(single, 0.1), 0.10000000149011612);
    EXPECT_EQ(AsFieldNumber(twice, 0.1), 0.1);
    EXPECT_EQ(AsFieldNumber(unset, 0.1), 0.1);
}

}  // namespace field_precision_test
