/*
 * Checks the small value types used to report trouble: a status with severity, code and details,
 * the reserved missing number, and an exception with code and message. Status equality takes in
 * the severity and the details as well as the code.
 */
#include "statbase/core/AkException.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ak_status_test {

using namespace AkCommon_820;

TEST(AkStatus, SeverityFromConstructors) {
    AkStatus ok;
    EXPECT_TRUE(ok.IsOK());
    EXPECT_EQ(ok.GetErrorCode(), 0);

    // The flag chooses between warning (true) and error (false); severity is kept apart from the
    // code, so code 0 does not imply OK.
    AkStatus err0(0, false);  // an error with code 0 is still an error
    EXPECT_FALSE(err0.IsOK());
    EXPECT_TRUE(err0.IsError());
    EXPECT_FALSE(err0.IsWarning());

    AkStatus warn(5, true);
    EXPECT_TRUE(warn.IsWarning());
    EXPECT_EQ(warn.GetErrorCode(), 5);
    // A status has three discrete and three scale details, all zero until set.
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(warn.GetDiscreteDatum(i), 0);
        EXPECT_EQ(warn.GetScaleDatum(i), 0.0);
    }
}

TEST(AkStatus, Equality) {
    EXPECT_NE(AkStatus(5, true), AkStatus(5, false));
    AkStatus a(7, false), b(7, false);
    EXPECT_EQ(a, b);
    // Index 2 is the last detail slot; a difference there alone must make the two unequal.
    b.SetDiscreteDatum(2, 3);
    EXPECT_NE(a, b);
    a.SetDiscreteDatum(2, 3);
    a.SetScaleDatum(1, 0.25);
    b.SetScaleDatum(1, 0.25);
    EXPECT_EQ(a, b);

    AkStatus n(3, true);
    // NaN differs from itself, so a status holding one equals neither its copy nor itself.
    n.SetScaleDatum(0, std::nan(""));
    AkStatus copy = n;
    EXPECT_FALSE(n == copy);
    EXPECT_FALSE(n == n);
}

TEST(AkMV, OnlyTheExactValueIsMissing) {
    double m = AkMV::Missing();
    uint64_t bits;
    // Copying the bytes reads the bit pattern without converting the number: sign bit set, largest
    // finite exponent, all mantissa bits set.
    std::memcpy(&bits, &m, sizeof bits);
    EXPECT_EQ(bits, 0xFFEFFFFFFFFFFFFFull);
    EXPECT_EQ(m, -std::numeric_limits<double>::max());
    EXPECT_TRUE(AkMV::IsMissing(m));
    // Negative infinity lies below the missing value, so the test must be for equality and not for
    // less-or-equal.
    EXPECT_FALSE(AkMV::IsMissing(-std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(AkMV::IsMissing(std::nan("")));
    EXPECT_FALSE(AkMV::IsMissing(-1.7976931348623155e308));
    // The closest double towards zero is an ordinary number; no tolerance is applied.
    EXPECT_FALSE(AkMV::IsMissing(std::nextafter(m, 0.0)));
}

TEST(AkException, CodeAndMessage) {
    AkException d;
    EXPECT_EQ(d.GetCode(), 0);
    EXPECT_EQ(d.GetMessage(), "");
    AkException e(13, "Value type wrong!");
    EXPECT_EQ(e.GetCode(), 13);
    EXPECT_EQ(e.GetMessage(), "Value type wrong!");
}

}  // namespace ak_status_test
