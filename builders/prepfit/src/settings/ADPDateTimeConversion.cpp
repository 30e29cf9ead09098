#include "prepfit/settings/ADPDateTimeConversion.h"

#include <cmath>
#include <limits>

namespace AkADP_8_0_0 {

namespace {

constexpr int64_t kSecondsPerDayInt = 86400;
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerMinute = 60;

// Richards' constants with the Julian day number of 1970-01-01 folded in.
constexpr int64_t kCenturyOffset = 10036629;   // step 2
constexpr int64_t kDaysPer400Years = 146097;
constexpr int64_t kYearOffset = 9767807;       // step 4
constexpr int64_t kDaysPer4Years = 1461;
constexpr int64_t kDaysPer5Months = 153;
constexpr int64_t kMonthsPerYear = 12;
constexpr int64_t kYearEpoch = 4716;

// The conversion's products and sums in two's-complement arithmetic without undefined
// behaviour: a day count near the ends of the 64-bit range wraps as the hardware would instead
// of overflowing. In-range counts are unaffected.
int64_t Add(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t Mul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

} // namespace

int64_t TruncateToInt64(double x) {
    // 2^63 is exactly representable; every double below it and at or above -2^63 converts.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::isnan(x) || x >= kLimit || x < -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

void CalendarOfDayCount(double x, int64_t& year, int64_t& month, int64_t& day) {
    const int64_t d = TruncateToInt64(x);
    const int64_t q = Add(Mul(4, d), kCenturyOffset) / kDaysPer400Years;
    const int64_t f = Add(d, Mul(3, q) / 4);
    const int64_t e = Add(Mul(4, f), kYearOffset);
    const int64_t h = 5 * ((e % kDaysPer4Years) / 4) + 2;
    month = ((h / kDaysPer5Months + 2) % kMonthsPerYear) + 1;
    day = (h % kDaysPer5Months) / 5 + 1;
    year = e / kDaysPer4Years + (14 - month) / kMonthsPerYear - kYearEpoch;
}

void ClockOfSecondCount(double t, int64_t& hour, int64_t& minute, int64_t& second) {
    int64_t s = TruncateToInt64(t) % kSecondsPerDayInt;
    if (s < 0)
        s += kSecondsPerDayInt;
    hour = s / kSecondsPerHour;
    minute = (s - kSecondsPerHour * hour) / kSecondsPerMinute;
    second = (s - kSecondsPerHour * hour) % kSecondsPerMinute;
}

} // namespace AkADP_8_0_0
