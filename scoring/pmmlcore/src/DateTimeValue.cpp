/*
 * Holds a date, a time of day or a date-time as one number of seconds, counted from 1970-01-01 for
 * dates and from midnight for times, together with a kind that says how to read it. Text goes
 * through the Parse functions and the day-count helpers into that number, and numeric input on
 * other epochs is shifted to 1970 by FromNumeric. GetDoubleValue undoes the shift, and ExtractDate
 * and ExtractTime turn the seconds back into calendar and clock parts. Text that does not parse
 * and unlisted types end as the system-missing value, which the readers test before they
 * calculate.
 */
#include "pmmlcore/DateTimeValue.h"

#include "ScoreNumberText.h"

#include <cmath>

namespace AkVelmoraScore_820 {

// Both tables are for a common year and have a dummy entry at 0, so a month from 1 to 12 is used
// directly as the index. The leap day is added by DaysInMonth and DaysBeforeMonth.
const int DateTimeValue::fDaysInMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int DateTimeValue::fDaysBeforeMonth[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

namespace {

// Day counts from 0000-01-01, 1960-01-01 and 1980-01-01 to 1970-01-01.
constexpr double kDaysFrom0 = 719528.0;
constexpr double kDaysFrom1960 = 3653.0;
// Negative because 1980 lies after 1970. Subtracting it moves a count forward: day 0 since 1980
// becomes (0 + 3652) days since 1970.
constexpr double kDaysFrom1980 = -3652.0;
// The same offsets in seconds.
constexpr double kSecondsFrom0 = 62167219200.0;
constexpr double kSecondsFrom1960 = 315619200.0;
constexpr double kSecondsFrom1980 = -315532800.0;
constexpr double kSecondsPerDay = 86400.0;
// Stored seconds are converted to whole seconds only below this magnitude, where every
// integer is a double and day numbers stay far from the 64-bit limits.
constexpr double kLargestConvertibleSeconds = 9007199254740992.0;  // 2^53

// Rounds the quotient down where C++ division rounds toward zero, which matters before 1970: -1 /
// 86400 is 0 in C++, but FloorDiv gives -1 and FloorMod(-1, 86400) gives 86399. So one second
// before the epoch falls on the previous day at 23:59:59. The divisor must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t FloorMod(int64_t a, int64_t b) { return a - b * FloorDiv(a, b); }

// Whole seconds and day number of stored seconds; false when they cannot be converted.
bool SplitSeconds(double seconds, int64_t& dayNumber, int64_t& secondOfDay) {
    // The magnitude test has to come before the cast, since converting a double that does not fit
    // into int64_t is undefined. On failure the output arguments are left as they were, and the
    // callers fill in their own failure values.
    if (!std::isfinite(seconds) || !(std::fabs(seconds) < kLargestConvertibleSeconds)) return false;
    const int64_t whole = static_cast<int64_t>(seconds);  // fractions of a second are dropped
    dayNumber = FloorDiv(whole, DateTimeValue::fSeconds_Per_Day);
    // Because the day number was rounded down, the rest is never negative, which lets ExtractTime
    // use plain / and % on it.
    secondOfDay = whole - DateTimeValue::fSeconds_Per_Day * dayNumber;
    return true;
}

// Multiples of k in [lo, hi).
int64_t MultiplesIn(int64_t lo, int64_t hi, int64_t k) { return FloorDiv(hi - 1, k) - FloorDiv(lo - 1, k); }

// Cuts text at every separator and gives the blank-trimmed pieces, read as integers, to the
// three parts in turn; pieces past the third are ignored. Every character but the last must
// be a digit, a blank or the separator.
bool ParsePieces(const std::string& text, char separator, int64_t& first, int64_t& second, int64_t& third) {
    // -1 marks a part as not yet filled. It also lets the range checks that follow notice a month,
    // day or time part that the text did not supply: "2000-5" leaves the day at -1 and IsValidDate
    // refuses it.
    first = second = third = -1;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || c == ' ' || c == separator)) return false;
    }
    int64_t* parts[3] = {&first, &second, &third};
    size_t begin = 0;
    while (true) {
        const size_t end = text.find(separator, begin);
        const size_t stop = (end == std::string::npos) ? text.size() : end;
        const int value = ScoreNumberText::ReadInt(
            DateTimeValue::TrimString(text.substr(begin, stop - begin), ' '));
        // The piece goes into the first part that is still negative. When all are filled the loop
        // changes nothing, which is how surplus pieces are dropped.
        for (int64_t* part : parts) {
            if (*part < 0) {
                *part = value;
                break;
            }
        }
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return true;
}

} // namespace

// The kind is set before the body runs because FromString and FromNumeric set only the number.
// SetDateTimeValue, which can change the type of an existing object, has to update the kind
// itself.
DateTimeValue::DateTimeValue(const std::string& text, ScoreDictVar::DateTimeType t) : fKind(GetValType(t)) {
    FromString(text, t);
}

DateTimeValue::DateTimeValue(double x, ScoreDictVar::DateTimeType t) : fKind(GetValType(t)) { FromNumeric(x, t); }

// Takes seconds as they are stored, without any epoch shift.
DateTimeValue::DateTimeValue(double seconds, DateTimeValType k) : NumericValue(seconds), fKind(k) {}

void DateTimeValue::FromString(const std::string& text, ScoreDictVar::DateTimeType t) {
    // Starting from missing means that each early return below, and an unlisted type, leaves a
    // missing value and not the previous one.
    fNumber = gSysmisValue;
    int64_t y = -1, m = -1, d = -1, h = -1, mi = -1, s = -1;
    switch (t) {
    case ScoreDictVar::DT_DATE:
        // The empty text is accepted but sets no part: it stays missing.
        if (!ParseDate(text, y, m, d) || m < 0) return;
        // Adds whole days from the year, the month and the day, then converts to seconds. For
        // 2000-03-01 that is 0 for the day, 59 + 1 for the months of a leap year and 10957 for the
        // years since 1970, together 11017 days.
        fNumber = static_cast<double>((d - 1 + DaysBeforeMonth(y, m) + DaysBetweenYear(1970, y)) * fSeconds_Per_Day);
        return;
    case ScoreDictVar::DT_TIME:
        if (!ParseTime(text, h, mi, s) || h < 0) return;
        fNumber = static_cast<double>(h * 3600 + mi * 60 + s);
        return;
    case ScoreDictVar::DT_DATE_TIME:
        // Either half of a date-time may be empty and still parse, so both are tested.
        // "2000-01-01T" leaves the hour at -1 and ends as missing.
        if (!ParseDateTime(text, y, m, d, h, mi, s) || m < 0 || h < 0) return;
        fNumber = static_cast<double>((d - 1 + DaysBeforeMonth(y, m) + DaysBetweenYear(1970, y)) * fSeconds_Per_Day +
                                      h * 3600 + mi * 60 + s);
        return;
    case ScoreDictVar::DT_DATE_DAYS_SINCE_0:
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1960:
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1970:
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1980:
    case ScoreDictVar::DT_TIME_SECONDS:
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_0:
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1960:
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1970:
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1980: {
        // These types carry a plain count as text, so it is read as a number first and then
        // shifted to 1970 like any numeric input.
        const NumericValue number(text);
        FromNumeric(number.GetDouble(), t);
        return;
    }
    default:
        return;
    }
}

void DateTimeValue::FromNumeric(double x, ScoreDictVar::DateTimeType t) {
    // The missing value must be caught before the arithmetic. Shifting or scaling it would give a
    // number that no longer compares as missing.
    if (IsSystemMissingValue(x)) {
        fNumber = gSysmisValue;
        return;
    }
    switch (t) {
    // Numbers for these types are already in stored seconds. DT_DATE belongs here too: its number
    // is seconds, not days.
    case ScoreDictVar::DT_DATE:
    case ScoreDictVar::DT_TIME:
    case ScoreDictVar::DT_DATE_TIME:
    case ScoreDictVar::DT_TIME_SECONDS:
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1970:
        fNumber = x;
        return;
    case ScoreDictVar::DT_DATE_DAYS_SINCE_0:
        // Shifts first and scales after: day 719529 since year 0 is one day after the epoch and
        // gives 86400.
        fNumber = (x - kDaysFrom0) * kSecondsPerDay;
        return;
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1960:
        fNumber = (x - kDaysFrom1960) * kSecondsPerDay;
        return;
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1970:
        fNumber = x * kSecondsPerDay;
        return;
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1980:
        fNumber = (x - kDaysFrom1980) * kSecondsPerDay;
        return;
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_0:
        fNumber = x - kSecondsFrom0;
        return;
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1960:
        fNumber = x - kSecondsFrom1960;
        return;
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1980:
        fNumber = x - kSecondsFrom1980;
        return;
    default:
        fNumber = gSysmisValue;
        return;
    }
}

void DateTimeValue::SetDateTimeValue(double x, ScoreDictVar::DateTimeType t) {
    FromNumeric(x, t);
    fKind = GetValType(t);
}

void DateTimeValue::SetDateTimeValue(double seconds, DateTimeValType k) {
    fNumber = seconds;
    fKind = k;
}

void DateTimeValue::SetValue(const ScoreValue* other) {
    if (other == this) return;
    if (other != nullptr && other->GetType() == NUMERIC) {
        // A plain number is taken as stored seconds, and the kind of this object stays as it is.
        fNumber = other->GetDouble();
    } else if (const auto* dateTime = dynamic_cast<const DateTimeValue*>(other)) {
        // Copies the stored seconds and not GetDouble(), which for a date would be a count of
        // days.
        fNumber = dateTime->fNumber;
        fKind = dateTime->fKind;
    } else {
        fNumber = gSysmisValue;
    }
}

ScoreValue* DateTimeValue::GetValue() const { return new DateTimeValue(*this); }

ScoreValue* DateTimeValue::Clone() const { return new DateTimeValue(*this); }

// The kind counts as well as the seconds: the date 1970-01-01 and the time 0:0:0 both store 0 but
// are not equal.
bool DateTimeValue::operator==(const ScoreValue& other) const {
    if (other.GetType() != DATE_TIME) return false;
    const auto* dateTime = dynamic_cast<const DateTimeValue*>(&other);
    return dateTime != nullptr && dateTime->fNumber == fNumber && dateTime->fKind == fKind;
}

// A date answers in days since 1970-01-01, other kinds in seconds, so 2000-03-01 gives 11017 as a
// date. SetValue and FromNumeric with DT_DATE expect seconds, so this result must not be fed back
// into them unscaled.
double DateTimeValue::GetDouble() const {
    if (IsSystemMissingValue()) return gSysmisValue;
    return fKind == DTV_DATE ? fNumber / kSecondsPerDay : fNumber;
}

std::string DateTimeValue::GetString() const {
    if (IsSystemMissingValue()) return "Undefined";
    int64_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    // An unknown kind or seconds too large for the calendar fall back to the text of the plain
    // number.
    if (fKind < DTV_DATE || fKind > DTV_DATE_TIME || !ExtractDate(fNumber, y, m, d)) return NumericValue::GetString();
    // The result needs no test: ExtractTime fails on exactly the seconds on which ExtractDate
    // fails, and that case has already returned.
    ExtractTime(fNumber, h, mi, s);
    // Parts are written without leading zeros, so the date 2000-03-01 reads "2000-3-1" and its
    // midnight "2000-3-1T0:0:0".
    const std::string date = std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
    const std::string time = std::to_string(h) + ":" + std::to_string(mi) + ":" + std::to_string(s);
    if (fKind == DTV_DATE) return date;
    if (fKind == DTV_TIME) return time;
    return date + "T" + time;
}

// The inverse of FromNumeric: each case must undo the shift made there, so the two switches have
// to change together. DT_DATE gives seconds here, unlike GetDouble() on a date. Day counts keep
// their fraction, so noon on 1970-01-01 is 0.5 days since 1970.
double DateTimeValue::GetDoubleValue(ScoreDictVar::DateTimeType t) const {
    if (IsSystemMissingValue()) return gSysmisValue;
    const double s = fNumber;
    switch (t) {
    case ScoreDictVar::DT_DATE:
    case ScoreDictVar::DT_TIME:
    case ScoreDictVar::DT_DATE_TIME:
    case ScoreDictVar::DT_TIME_SECONDS:
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1970:
        return s;
    case ScoreDictVar::DT_DATE_DAYS_SINCE_0:
        return s / kSecondsPerDay + kDaysFrom0;
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1960:
        return s / kSecondsPerDay + kDaysFrom1960;
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1970:
        return s / kSecondsPerDay;
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1980:
        return s / kSecondsPerDay + kDaysFrom1980;
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_0:
        return s + kSecondsFrom0;
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1960:
        return s + kSecondsFrom1960;
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1980:
        return s + kSecondsFrom1980;
    default:
        return gSysmisValue;
    }
}

// Allocates a new object that the caller must delete. A missing value is passed on as a
// NumericValue holding the system-missing number.
NumericValue* DateTimeValue::GetValue(ScoreDictVar::DateTimeType t) const { return new NumericValue(GetDoubleValue(t)); }

std::string DateTimeValue::GetNumericString() const {
    // Written as a negated comparison so that NaN, which compares false with everything, is also
    // reported as "Undefined".
    if (!(fNumber > gSysmisValue)) return "Undefined";
    return ScoreNumberText::Format(fNumber, true);
}

namespace {

// Part `which` (0, 1, 2) of the calendar date or the time of day of stored seconds, as a
// number; the system-missing value when the seconds have no calendar parts.
double DatePart(double seconds, int which) {
    int64_t parts[3] = {0, 0, 0};
    return DateTimeValue::ExtractDate(seconds, parts[0], parts[1], parts[2]) ? static_cast<double>(parts[which])
                                                                              : NumericValue::gSysmisValue;
}

double TimePart(double seconds, int which) {
    int64_t parts[3] = {0, 0, 0};
    return DateTimeValue::ExtractTime(seconds, parts[0], parts[1], parts[2]) ? static_cast<double>(parts[which])
                                                                              : NumericValue::gSysmisValue;
}

} // namespace

double DateTimeValue::ExtractYear() const { return DatePart(fNumber, 0); }
double DateTimeValue::ExtractMonth() const { return DatePart(fNumber, 1); }
double DateTimeValue::ExtractDay() const { return DatePart(fNumber, 2); }
double DateTimeValue::ExtractHour() const { return TimePart(fNumber, 0); }
double DateTimeValue::ExtractMinute() const { return TimePart(fNumber, 1); }
double DateTimeValue::ExtractSecond() const { return TimePart(fNumber, 2); }

// Durations are signed, this value minus the other, and keep their fraction. Years use an average
// length of 365.25 days, so 2000-01-01 to 2001-01-01, which is 366 days, gives about 1.002 and not
// exactly 1.
double DateTimeValue::ComputeDurationYears(const DateTimeValue& other) const {
    return (fNumber - other.fNumber) / kSecondsPerDay / 365.25;
}

double DateTimeValue::ComputeDurationMonths(const DateTimeValue& other) const {
    // 30.4375 days is a twelfth of 365.25, so twelve of these months make one year of
    // ComputeDurationYears.
    return (fNumber - other.fNumber) / kSecondsPerDay / 30.4375;
}

double DateTimeValue::ComputeDurationDays(const DateTimeValue& other) const {
    return (fNumber - other.fNumber) / kSecondsPerDay;
}

double DateTimeValue::ComputeDurationHours(const DateTimeValue& other) const { return (fNumber - other.fNumber) / 3600.0; }

double DateTimeValue::ComputeDurationMinutes(const DateTimeValue& other) const { return (fNumber - other.fNumber) / 60.0; }

double DateTimeValue::ComputeDurationSeconds(const DateTimeValue& other) const { return fNumber - other.fNumber; }

DateTimeValue::DateTimeValType DateTimeValue::GetValType(ScoreDictVar::DateTimeType t) {
    switch (t) {
    case ScoreDictVar::DT_DATE:
    case ScoreDictVar::DT_DATE_DAYS_SINCE_0:
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1960:
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1970:
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1980:
        return DTV_DATE;
    case ScoreDictVar::DT_TIME:
    case ScoreDictVar::DT_TIME_SECONDS:
        return DTV_TIME;
    default:
        return DTV_DATE_TIME;
    }
}

// Gives the plain type of a kind. The epoch and unit are not kept: DT_DATE_DAYS_SINCE_1960 maps to
// DTV_DATE and comes back as DT_DATE.
ScoreDictVar::DateTimeType DateTimeValue::GetDateTimeType(DateTimeValType k) {
    if (k == DTV_DATE) return ScoreDictVar::DT_DATE;
    if (k == DTV_TIME) return ScoreDictVar::DT_TIME;
    return ScoreDictVar::DT_DATE_TIME;
}

// Checks the form of the text without building a value. Empty text passes for date, time and
// date-time, although FromString turns it into a missing value, but it fails for the numeric
// types. A type not listed passes.
bool DateTimeValue::IsValidDateTime(const std::string& text, ScoreDictVar::DateTimeType t) {
    int64_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    double x = 0.0;
    switch (t) {
    case ScoreDictVar::DT_DATE:
        return ParseDate(text, y, m, d);
    case ScoreDictVar::DT_TIME:
        return ParseTime(text, h, mi, s);
    case ScoreDictVar::DT_DATE_TIME:
        return ParseDateTime(text, y, m, d, h, mi, s);
    case ScoreDictVar::DT_DATE_DAYS_SINCE_0:
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1960:
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1970:
    case ScoreDictVar::DT_DATE_DAYS_SINCE_1980:
    case ScoreDictVar::DT_TIME_SECONDS:
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_0:
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1960:
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1970:
    case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1980:
        return ParseDouble(text, x);
    default:
        return true;
    }
}

bool DateTimeValue::ParseDate(const std::string& text, int64_t& y, int64_t& m, int64_t& d) {
    // Empty text succeeds without touching the parts, so a caller that needs a date must preset
    // them to -1 and test them afterwards, as FromString does.
    if (text.empty()) return true;
    return ParsePieces(text, '-', y, m, d) && IsValidDate(y, m, d);
}

bool DateTimeValue::ParseTime(const std::string& text, int64_t& h, int64_t& mi, int64_t& s) {
    if (text.empty()) return true;
    return ParsePieces(text, ':', h, mi, s) && IsValidTime(h, mi, s);
}

bool DateTimeValue::ParseDateTime(const std::string& text, int64_t& y, int64_t& m, int64_t& d, int64_t& h,
                                  int64_t& mi, int64_t& s) {
    if (text.empty()) return true;
    // Splits at the first T. Without one the text is refused, even when it is a complete date.
    const size_t t = text.find('T');
    if (t == std::string::npos) return false;
    const bool dateOk = ParseDate(text.substr(0, t), y, m, d);
    // The time is parsed only after a good date, so the clock parts keep the caller's values when
    // the date fails.
    return dateOk && ParseTime(text.substr(t + 1), h, mi, s);
}

// Checks the form character by character before converting, so x is written only on success.
// "1.5e-3", "-2" and ".5" pass, while "5.", "1.e5", "1-5" and "e5" do not. Blanks are refused as
// well.
bool DateTimeValue::ParseDouble(const std::string& text, double& x) {
    if (text.empty()) return false;
    size_t lowerE = 0, upperE = 0, dots = 0, minus = 0, plus = 0;
    size_t exponentAt = std::string::npos, dotAt = std::string::npos;
    size_t lastMinus = std::string::npos, lastPlus = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        switch (c) {
        case 'e': ++lowerE; exponentAt = i; break;
        case 'E': ++upperE; exponentAt = i; break;
        case '.': ++dots; dotAt = i; break;
        case '-': ++minus; lastMinus = i; break;
        case '+': ++plus; lastPlus = i; break;
        default: return false;
        }
    }
    const size_t last = text.size() - 1;
    const bool hasExponent = (lowerE + upperE) > 0;
    if (lowerE > 1 || upperE > 1 || (lowerE > 0 && upperE > 0)) return false;
    if (hasExponent && (exponentAt == 0 || exponentAt == last)) return false;
    if (!hasExponent) {
        if (minus > 1 || plus > 1 || (minus > 0 && plus > 0)) return false;
        if ((minus > 0 && lastMinus != 0) || (plus > 0 && lastPlus != 0)) return false;
    }
    if (lastMinus == last || lastPlus == last) return false;
    // With an exponent there may be a sign at the start and another right after the letter, as in
    // "-1e-5". The position npos means that this sign does not occur.
    for (const size_t sign : {lastMinus, lastPlus}) {
        if (sign != std::string::npos && sign != 0 && !(hasExponent && sign == exponentAt + 1)) return false;
    }
    if (dots > 1 || (dots == 1 && dotAt == last)) return false;
    // At least one character must stand between the dot and the exponent letter, which also rules
    // out a dot inside the exponent.
    if (dots == 1 && hasExponent && !(dotAt + 1 < exponentAt)) return false;
    x = NumericValue(text).GetDouble();
    return true;
}

std::string DateTimeValue::TrimString(const std::string& text, char c) {
    const size_t first = text.find_first_not_of(c);
    // Text made up entirely of the trimmed character is returned unchanged, not as empty text.
    if (first == std::string::npos) return text;
    const size_t lastKept = text.find_last_not_of(c);
    return text.substr(first, lastKept - first + 1);
}

bool DateTimeValue::IsValidDate(int64_t y, int64_t m, int64_t d) {
    return m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// The upper bounds are exclusive, so 24:00:00 and a second of 60 are refused.
bool DateTimeValue::IsValidTime(int64_t h, int64_t mi, int64_t s) {
    return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60;
}

// Full centuries are leap years only when 400 divides them: 2000 is one, 1900 is not.
bool DateTimeValue::IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t DateTimeValue::DaysInYear(int64_t y) { return IsLeapYear(y) ? 366 : 365; }

int64_t DateTimeValue::DaysInMonth(int64_t y, int64_t m) {
    if (m < 1 || m > 12) return 0;
    return (m == 2 && IsLeapYear(y)) ? 29 : fDaysInMonth[m];
}

int64_t DateTimeValue::DaysBeforeMonth(int64_t y, int64_t m) {
    if (m < 1 || m > 12) return 0;
    // The leap day counts only from March on, because it lies after the start of February.
    return fDaysBeforeMonth[m] + ((m >= 3 && IsLeapYear(y)) ? 1 : 0);
}

// Days from 1 January of year a to 1 January of year b, negative when b is earlier. From 1970 to
// 1960 it is -3650 - 3 = -3653. The leap-year count has no sign of its own, so it is given one
// here.
int64_t DateTimeValue::DaysBetweenYear(int64_t a, int64_t b) {
    const int64_t leapYears = NumberOfLeapYear(a, b);
    return 365 * (b - a) + (b >= a ? leapYears : -leapYears);
}

int64_t DateTimeValue::NumberOfLeapYear(int64_t a, int64_t b) {
    const int64_t lo = a < b ? a : b;
    const int64_t hi = a < b ? b : a;
    // Applies the leap-year rule to whole ranges instead of looping over years. For 1900 up to but
    // not including 2001 it is 26 - 2 + 1 = 25.
    return MultiplesIn(lo, hi, 4) - MultiplesIn(lo, hi, 100) + MultiplesIn(lo, hi, 400);
}

bool DateTimeValue::ExtractDate(double seconds, int64_t& y, int64_t& m, int64_t& d) {
    int64_t n = 0, secondOfDay = 0;
    if (!SplitSeconds(seconds, n, secondOfDay)) {
        y = m = d = -1;
        return false;
    }
    // Richards' conversion from the Julian day number n + 2440588, with floor division so that
    // it also holds before the Julian period.
    const int64_t a = 4 * n + 10036629;
    // For day 0, q is 68, f is 9768011, y0 is 6685, g is 306 and h is 1532. That gives day 1,
    // month 1 and year 6685 + 1 - 4716 = 1970. The internal year starts in March, so the last step
    // moves January and February into the next calendar year.
    const int64_t q = FloorDiv(a, 146097);
    const int64_t f = 4 * (n + FloorDiv(3 * q, 4)) + 9767807;
    const int64_t y0 = FloorDiv(f, 1461);
    const int64_t g = FloorDiv(FloorMod(f, 1461), 4);
    const int64_t h = 5 * g + 2;
    d = FloorDiv(FloorMod(h, 153), 5) + 1;
    m = FloorMod(FloorDiv(h, 153) + 2, 12) + 1;
    y = y0 + FloorDiv(14 - m, 12) - 4716;
    return true;
}

bool DateTimeValue::ExtractTime(double seconds, int64_t& h, int64_t& mi, int64_t& s) {
    int64_t n = 0, t = 0;
    if (!SplitSeconds(seconds, n, t)) {
        h = mi = s = -1;
        return false;
    }
    h = t / 3600;
    mi = (t % 3600) / 60;
    s = t % 60;
    return true;
}

} // namespace AkVelmoraScore_820
