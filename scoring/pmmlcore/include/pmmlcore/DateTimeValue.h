#ifndef PMMLCORE_DATETIMEVALUE_H
#define PMMLCORE_DATETIMEVALUE_H

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"

#include <cstdint>
#include <string>

namespace AkVelmoraScore_820 {

/// A date, time or date-time (kind 5) held as seconds: since 1970-01-01 00:00:00 (proleptic
/// Gregorian calendar, no time zone, no leap seconds) for dates and date-times, since midnight
/// for times. The system-missing number marks a missing value. Converts the PMML date-time data
/// types (ScoreDictVar::DateTimeType) to and from these seconds.
class DateTimeValue : public NumericValue {
public:
    /// The value kind: what the stored seconds stand for and how they are shown.
    enum DateTimeValType : int {
        DTV_DATE = 0,
        DTV_TIME = 1,
        DTV_DATE_TIME = 2
    };

    static const int fDaysInMonth[13];
    static const int fDaysBeforeMonth[13];
    static constexpr int64_t fSeconds_Per_Day = 86400;
    static constexpr int64_t fJan_1_1970_JulianDay = 2440588;

    /// Missing, kind date-time.
    DateTimeValue() = default;
    /// Text of data type t (missing when unreadable); the kind of t.
    DateTimeValue(const std::string& text, ScoreDictVar::DateTimeType t);
    /// A number of data type t; the kind of t.
    DateTimeValue(double x, ScoreDictVar::DateTimeType t);
    /// Stored seconds and kind taken as they are.
    DateTimeValue(double seconds, DateTimeValType k);
    DateTimeValue(const DateTimeValue& other) = default;
    DateTimeValue& operator=(const DateTimeValue& other) = default;
    ~DateTimeValue() override = default;

    /// Reads text of data type t; missing when it cannot be read. The kind stays.
    void FromString(const std::string& text, ScoreDictVar::DateTimeType t);
    /// Converts a number of data type t; missing for the missing number or t outside 1 to 12.
    void FromNumeric(double x, ScoreDictVar::DateTimeType t);
    /// FromNumeric and the kind of t.
    void SetDateTimeValue(double x, ScoreDictVar::DateTimeType t);
    void SetDateTimeValue(double seconds, DateTimeValType k);

    /// A numeric value gives its number as seconds (kind stays), a date-time value its
    /// seconds and kind; null and other kinds make the value missing (kind stays).
    void SetValue(const ScoreValue* other) override;
    ScoreValue* GetValue() const override;
    ScoreValue* Clone() const override;
    /// True only for a date-time value with exactly the same seconds and kind.
    bool operator==(const ScoreValue& other) const override;
    /// Days since 1970-01-01 for a date, seconds otherwise; missing stays missing.
    double GetDouble() const override;
    int GetInt() const override { return TruncateToInt(GetDouble()); }
    /// '2013-1-5', '8:5:0' or '2013-1-5T8:5:0' by kind (no leading zeros); "Undefined" when
    /// missing; seconds that are not finite or of magnitude 2^53 or more, and unknown kinds,
    /// are written as a number.
    std::string GetString() const override;
    ValueType GetType() const override { return DATE_TIME; }
    virtual void SetDateTimeType(DateTimeValType k) { fKind = k; }
    virtual DateTimeValType GetDateTimeType() const { return fKind; }

    /// The stored seconds as a number of data type t; missing when missing or t is outside
    /// 1 to 12.
    double GetDoubleValue(ScoreDictVar::DateTimeType t) const;
    /// A new NumericValue holding GetDoubleValue(t), owned by the caller.
    NumericValue* GetValue(ScoreDictVar::DateTimeType t) const;
    /// The stored seconds with six decimals ('12.000000'); "Undefined" when missing.
    std::string GetNumericString() const;

    /// Calendar parts of the stored seconds; missing when they are missing, not finite or of
    /// magnitude 2^53 or more.
    double ExtractYear() const;
    double ExtractMonth() const;
    double ExtractDay() const;
    double ExtractHour() const;
    double ExtractMinute() const;
    double ExtractSecond() const;

    /// Differences of stored seconds, positive when this value is later; unrounded, and
    /// not tested for missing values.
    double ComputeDurationYears(const DateTimeValue& other) const;
    double ComputeDurationMonths(const DateTimeValue& other) const;
    double ComputeDurationDays(const DateTimeValue& other) const;
    double ComputeDurationHours(const DateTimeValue& other) const;
    double ComputeDurationMinutes(const DateTimeValue& other) const;
    double ComputeDurationSeconds(const DateTimeValue& other) const;

    /// The value kind of data type t; DTV_DATE_TIME outside 1 to 12.
    static DateTimeValType GetValType(ScoreDictVar::DateTimeType t);
    /// The data type a kind stands for: date, time, or dateTime for any other kind.
    static ScoreDictVar::DateTimeType GetDateTimeType(DateTimeValType k);
    /// Whether text can be read as data type t (any code outside 1 to 12: true).
    static bool IsValidDateTime(const std::string& text, ScoreDictVar::DateTimeType t);
    /// 'y-m-d' with blanks around the pieces; the empty text is accepted and sets nothing.
    /// Pieces are saturated to the int range; a false answer may leave parts set.
    static bool ParseDate(const std::string& text, int64_t& y, int64_t& m, int64_t& d);
    /// 'h:mi:s' as ParseDate.
    static bool ParseTime(const std::string& text, int64_t& h, int64_t& mi, int64_t& s);
    /// A date and a time joined by 'T'; the empty text is accepted and sets nothing.
    static bool ParseDateTime(const std::string& text, int64_t& y, int64_t& m, int64_t& d, int64_t& h,
                              int64_t& mi, int64_t& s);
    /// Validates a plain number text (digits, one sign, one '.', one exponent) and reads it
    /// into x; x is unchanged when the text is not valid.
    static bool ParseDouble(const std::string& text, double& x);
    /// text without leading and trailing characters c; a text made only of c is unchanged.
    static std::string TrimString(const std::string& text, char c);
    static bool IsValidDate(int64_t y, int64_t m, int64_t d);
    static bool IsValidTime(int64_t h, int64_t mi, int64_t s);
    static bool IsLeapYear(int64_t y);
    static int64_t DaysInYear(int64_t y);
    /// The month's length; 0 for a month outside 1 to 12.
    static int64_t DaysInMonth(int64_t y, int64_t m);
    /// Days of the year before month m; 0 for a month outside 1 to 12.
    static int64_t DaysBeforeMonth(int64_t y, int64_t m);
    /// Days from 1 January of year a to 1 January of year b (negative when b < a).
    static int64_t DaysBetweenYear(int64_t a, int64_t b);
    /// Leap years y with min(a, b) <= y < max(a, b).
    static int64_t NumberOfLeapYear(int64_t a, int64_t b);
    /// The calendar date of stored seconds; false (parts -1) when the seconds are not finite or
    /// of magnitude 2^53 or more.
    static bool ExtractDate(double seconds, int64_t& y, int64_t& m, int64_t& d);
    /// The time of day of stored seconds (modulo one day); false (parts -1) as ExtractDate.
    static bool ExtractTime(double seconds, int64_t& h, int64_t& mi, int64_t& s);

private:
    DateTimeValType fKind = DTV_DATE_TIME;
};

} // namespace AkVelmoraScore_820

#endif
