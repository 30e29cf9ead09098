#ifndef PREPFIT_ADPDATETIMECONVERSION_H
#define PREPFIT_ADPDATETIMECONVERSION_H

// The two conversions of data preparation's date and time values: a day count since 1970-01-01
// to calendar fields (proleptic Gregorian calendar), and a second count to the clock fields of
// its time of day. The settings reader uses them for the reference date and time, the date and
// time rule for every record, so they allocate nothing.

#include <cstdint>

namespace AkADP_8_0_0 {

/// Seconds in one day: a date value is its day count times this.
constexpr double kSecondsPerDay = 86400.0;

/// x truncated toward zero to a 64-bit integer; NaN and values outside the 64-bit range give
/// the smallest 64-bit integer. Both conversions pass their argument through this one guard.
int64_t TruncateToInt64(double x);

/// Calendar fields of the day count x (truncated toward zero), by Richards' conversion from a
/// Julian day number with truncating 64-bit division: 0 is 1970-01-01, -1 1969-12-31, -719528
/// 0000-01-01. A count beyond about 2.3e18 days gives meaningless fields but no overflow.
void CalendarOfDayCount(double x, int64_t& year, int64_t& month, int64_t& day);

/// Clock fields of the time of day of the second count t (truncated toward zero), the day
/// wrapping backwards for negative counts: -1 reads 23:59:59, 90000 reads 01:00:00.
void ClockOfSecondCount(double t, int64_t& hour, int64_t& minute, int64_t& second);

} // namespace AkADP_8_0_0

#endif
