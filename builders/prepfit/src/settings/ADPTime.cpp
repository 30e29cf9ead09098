/*
 * Splits a count of seconds into hour, minute and second, keeps the count too, and prints the
 * three with spaces between.
 */
#include "prepfit/settings/ADPTime.h"

#include "prepfit/settings/ADPDateTimeConversion.h"

namespace AkADP_8_0_0 {

ADPTime ADPTime::FromSecondCount(double t) {
    ADPTime time(t);
    ClockOfSecondCount(t, time.fHour, time.fMinute, time.fSecond);
    return time;
}

std::string ADPTime::ToString() const {
    return std::to_string(fHour) + " " + std::to_string(fMinute) + " " + std::to_string(fSecond);
}

} // namespace AkADP_8_0_0
