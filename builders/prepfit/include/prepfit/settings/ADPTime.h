#ifndef PREPFIT_ADPTIME_H
#define PREPFIT_ADPTIME_H

#include <cstdint>
#include <string>

namespace AkADP_8_0_0 {

/// A reference time: hour, minute and second of the time of day, and the time as seconds (not
/// reduced to one day). A plain value type.
class ADPTime {
public:
    /// Hour, minute and second 0; the given seconds.
    explicit ADPTime(double value = 0.0) : fValue(value) {}

    /// The time of the second count t: clock fields of its time of day, the seconds t itself.
    static ADPTime FromSecondCount(double t);

    int64_t GetHour() const { return fHour; }
    int64_t GetMinute() const { return fMinute; }
    int64_t GetSecond() const { return fSecond; }
    double GetValue() const { return fValue; }
    void SetHour(int64_t hour) { fHour = hour; }
    void SetMinute(int64_t minute) { fMinute = minute; }
    void SetSecond(int64_t second) { fSecond = second; }
    void SetValue(double value) { fValue = value; }

    /// Hour, minute and second in decimal, separated by single blanks ("23 59 59").
    std::string ToString() const;

private:
    int64_t fHour = 0;
    int64_t fMinute = 0;
    int64_t fSecond = 0;
    double fValue;
};

} // namespace AkADP_8_0_0

#endif
