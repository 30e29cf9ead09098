#ifndef PREPFIT_ADPDATE_H
#define PREPFIT_ADPDATE_H

#include <cstdint>
#include <string>

namespace AkADP_8_0_0 {

/// A reference date: calendar year, month and day, and the date as seconds since 1970-01-01
/// 00:00 (the day count times 86400). A plain value type.
class ADPDate {
public:
    /// Year, month and day 0; the given seconds.
    explicit ADPDate(double value = 0.0) : fValue(value) {}

    /// The date of the day count d (fractions allowed): calendar fields from d truncated toward
    /// zero, the seconds d * 86400 (not truncated).
    static ADPDate FromDayCount(double d);

    int64_t GetYear() const { return fYear; }
    int64_t GetMonth() const { return fMonth; }
    int64_t GetDay() const { return fDay; }
    double GetValue() const { return fValue; }
    void SetYear(int64_t year) { fYear = year; }
    void SetMonth(int64_t month) { fMonth = month; }
    void SetDay(int64_t day) { fDay = day; }
    void SetValue(double value) { fValue = value; }

    /// Year, month and day in decimal, separated by single blanks ("1970 1 1").
    std::string ToString() const;

private:
    int64_t fYear = 0;
    int64_t fMonth = 0;
    int64_t fDay = 0;
    double fValue;
};

} // namespace AkADP_8_0_0

#endif
