/*
 * Builds a date from a day count, with the calendar fields worked out by CalendarOfDayCount, and
 * writes it as year, month, day.
 */
#include "prepfit/settings/ADPDate.h"

#include "prepfit/settings/ADPDateTimeConversion.h"

namespace AkADP_8_0_0 {

ADPDate ADPDate::FromDayCount(double d) {
    ADPDate date(d * kSecondsPerDay);
    CalendarOfDayCount(d, date.fYear, date.fMonth, date.fDay);
    return date;
}

std::string ADPDate::ToString() const {
    return std::to_string(fYear) + " " + std::to_string(fMonth) + " " + std::to_string(fDay);
}

} // namespace AkADP_8_0_0
