// Date-time values: the parsers and their quirks, conversions of the PMML date-time types,
// formatting, comparisons, and hostile texts and numbers (run under UBSan).
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace date_time_value_test {

using namespace AkVelmoraScore_820;

using DT = ScoreDictVar;
// Pins down the behaviour of DateTimeValue with tables worked out by hand. A value is a count of
// seconds from 1970 plus a kind (date, time or date-time), and the tests follow both through
// construction from texts and numbers, conversion, formatting, comparison and assignment. The DT
// types say how a number or text is to be read, with its unit and starting year, while the DTV
// kinds go with plain seconds. Several odd results are fixed here on purpose, so a change to a
// parser that looks harmless can fail a table row.
const double S = NumericValue::GetSysmisValue();
// This and the missing value above are compared with plain equality below, which works only
// because neither is a not-a-number.
const double kInf = NumericValue::GetInfinity();

// Shows the stored seconds whatever the kind. GetDouble would not do: for the date 1970-01-02 it
// gives 1 day, where this gives 86400.
double Seconds(const DateTimeValue& v) { return v.GetDoubleValue(DT::DT_DATE_TIME_SECONDS_SINCE_1970); }

TEST(DateTimeValue, DatesByHand) {
    struct Case {
        const char* text;
        bool valid;
        double seconds;  // when valid
    };
    // Year 0 exists and is a leap year, so its 29 February lies 31 + 28 = 59 days after 1 January.
    // Blanks around a part are dropped but a tab is not. A stray character is passed over only at
    // the very end: "2013-01-05T" is read, "2013-01-0T5" is refused.
    const std::vector<Case> cases = {
        {"1970-01-01", true, 0},
        {"1970-01-02", true, 86400},
        {"1969-12-31", true, -86400},
        {"2000-02-29", true, 951782400},
        {"1900-02-29", false, 0},
        {"0000-01-01", true, -62167219200.0},
        {"0000-02-29", true, -62167219200.0 + 59 * 86400.0},
        {"0000-03-01", true, -62167219200.0 + 60 * 86400.0},
        {"0001-01-01", true, -62135596800.0},
        {"2013-1-5", true, 1357344000},
        {" 2013 - 01 - 05 ", true, 1357344000},
        {"2013-01-05x", true, 1357344000},   // the last character is not tested
        {"2013-01-05-99", true, 1357344000}, // pieces past the third are ignored
        {"2013-02-29", false, 0},
        {"2013-13-01", false, 0},
        {"2013-01-00", false, 0},
        {"2013/01/05", false, 0},
        {"2013-1", false, 0},
        {"2013-01-x5", false, 0},
        {"2013-01-05T", true, 1357344000},
        {"2013-01-0T5", false, 0},
        {"\t2013-01-05", false, 0},
    };
    // The validity check and the constructor are asked separately and must agree on every row; a
    // refused text gives a missing value, not an exception.
    for (const Case& c : cases) {
        EXPECT_EQ(DateTimeValue::IsValidDateTime(c.text, DT::DT_DATE), c.valid) << c.text;
        const DateTimeValue v(c.text, DT::DT_DATE);
        if (c.valid) {
            EXPECT_EQ(Seconds(v), c.seconds) << c.text;
        } else {
            EXPECT_TRUE(v.IsSystemMissingValue()) << c.text;
        }
    }
    // The year is written without padding, so year 0 is a single digit.
    EXPECT_EQ(DateTimeValue("0000-01-01", DT::DT_DATE).GetString(), "0-1-1");
    EXPECT_EQ(DateTimeValue("0000-02-29", DT::DT_DATE).GetString(), "0-2-29");
    EXPECT_EQ(DateTimeValue("1970-01-02", DT::DT_DATE).GetDouble(), 1.0);
}

TEST(DateTimeValue, TimesAndDateTimesByHand) {
    // Valid and missing are separate columns because an accepted text may still give no value, as
    // the empty one does. The seconds are compared only where missing is false; elsewhere the 0 is
    // a filler.
    struct Case {
        const char* text;
        DT::DateTimeType type;
        bool valid;
        bool missing;
        double seconds;
    };
    // 8:5:0 is 8 * 3600 + 5 * 60 = 29100. The date-time at 08:30 is the date's 1357344000 plus
    // 30600. In "12:30:00.5" and in the text ending in "+01" the foreign character is not the last
    // one, so they are refused, while a final Z passes and shifts nothing.
    const std::vector<Case> cases = {
        {"23:59:59", DT::DT_TIME, true, false, 86399},
        {"8:5:0", DT::DT_TIME, true, false, 29100},
        {"24:00:00", DT::DT_TIME, false, true, 0},
        {"12:60:00", DT::DT_TIME, false, true, 0},
        {"12:30", DT::DT_TIME, false, true, 0},
        {"12:30:00.5", DT::DT_TIME, false, true, 0},
        {"2013-01-05T08:30:00", DT::DT_DATE_TIME, true, false, 1357374600},
        {"2013-1-5T8:30:0", DT::DT_DATE_TIME, true, false, 1357374600},
        {"1969-12-31T23:59:59", DT::DT_DATE_TIME, true, false, -1},
        {"2013-01-05 08:30:00", DT::DT_DATE_TIME, false, true, 0},
        {"2013-01-05T08:30:00Z", DT::DT_DATE_TIME, true, false, 1357374600},  // last character untested
        {"2013-01-05T08:30:00+01", DT::DT_DATE_TIME, false, true, 0},
        // Empty texts and empty parts are accepted but give no value.
        {"", DT::DT_DATE, true, true, 0},
        {"", DT::DT_TIME, true, true, 0},
        {"", DT::DT_DATE_TIME, true, true, 0},
        {"T", DT::DT_DATE_TIME, true, true, 0},
        {"T08:30:00", DT::DT_DATE_TIME, true, true, 0},
        {"2013-01-05T", DT::DT_DATE_TIME, true, true, 0},
        {"", DT::DT_DATE_DAYS_SINCE_1970, false, true, 0},
        {"anything", DT::DT_NONE, true, true, 0},
        {"5", static_cast<DT::DateTimeType>(13), true, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTimeValue::IsValidDateTime(c.text, c.type), c.valid) << "'" << c.text << "' " << c.type;
        const DateTimeValue v(c.text, c.type);
        EXPECT_EQ(v.IsSystemMissingValue(), c.missing) << "'" << c.text << "' " << c.type;
        if (!c.missing) {
            EXPECT_EQ(Seconds(v), c.seconds) << c.text;
        }
    }
    EXPECT_EQ(DateTimeValue("08:05:00", DT::DT_TIME).GetString(), "8:5:0");
    EXPECT_EQ(DateTimeValue("2013-01-05T08:05:00", DT::DT_DATE_TIME).GetString(), "2013-1-5T8:5:0");
}

TEST(DateTimeValue, NumbersOfEachType) {
    struct Case {
        DT::DateTimeType type;
        double number;
        double seconds;
        DateTimeValue::DateTimeValType kind;
    };
    // The number is given in the unit of its type and the seconds column is what must be stored.
    // 1960 to 1970 is 3653 days, or 315619200 seconds; 1970 to 1980 is 3652 days, or 315532800.
    // Half days are kept, so 1.5 days give 129600. A time of 90000 seconds is stored as it is, not
    // reduced to one day.
    const std::vector<Case> cases = {
        {DT::DT_DATE, 86400, 86400, DateTimeValue::DTV_DATE},
        {DT::DT_TIME, 60, 60, DateTimeValue::DTV_TIME},
        {DT::DT_DATE_TIME, -1, -1, DateTimeValue::DTV_DATE_TIME},
        {DT::DT_DATE_DAYS_SINCE_0, 0, -62167219200.0, DateTimeValue::DTV_DATE},
        {DT::DT_DATE_DAYS_SINCE_1960, 3653, 0, DateTimeValue::DTV_DATE},
        {DT::DT_DATE_DAYS_SINCE_1970, 1.5, 129600, DateTimeValue::DTV_DATE},
        {DT::DT_DATE_DAYS_SINCE_1980, 0, 315532800, DateTimeValue::DTV_DATE},
        {DT::DT_TIME_SECONDS, 90000, 90000, DateTimeValue::DTV_TIME},
        {DT::DT_DATE_TIME_SECONDS_SINCE_0, 62167219200.0, 0, DateTimeValue::DTV_DATE_TIME},
        {DT::DT_DATE_TIME_SECONDS_SINCE_1960, 315619200, 0, DateTimeValue::DTV_DATE_TIME},
        {DT::DT_DATE_TIME_SECONDS_SINCE_1970, 12, 12, DateTimeValue::DTV_DATE_TIME},
        {DT::DT_DATE_TIME_SECONDS_SINCE_1980, 0, 315532800, DateTimeValue::DTV_DATE_TIME},
    };
    for (const Case& c : cases) {
        const DateTimeValue v(c.number, c.type);
        EXPECT_EQ(Seconds(v), c.seconds) << c.type;
        EXPECT_EQ(v.GetDateTimeType(), c.kind) << c.type;
        EXPECT_EQ(DateTimeValue::GetValType(c.type), c.kind) << c.type;
        // Reading back with the type used for writing must return the number exactly, without
        // rounding from the shift between starting years.
        EXPECT_EQ(v.GetDoubleValue(c.type), c.number) << c.type;
        // The caller owns the returned object. It is a plain number and no longer a date-time.
        std::unique_ptr<NumericValue> number(v.GetValue(c.type));
        EXPECT_EQ(number->GetDouble(), c.number);
        EXPECT_EQ(number->GetType(), ScoreValue::NUMERIC);
        // The missing marker must be recognised before any scaling or shift, or it would turn into
        // an ordinary date.
        EXPECT_TRUE(DateTimeValue(S, c.type).IsSystemMissingValue()) << c.type;
        // Text of the types 4 to 12 reads as a number.
        if (c.type >= DT::DT_DATE_DAYS_SINCE_0) {
            char text[64];
            // Seventeen significant digits are enough to bring a double back unchanged, so the
            // comparison with v can be exact.
            std::snprintf(text, sizeof text, "%.17g", c.number);
            EXPECT_EQ(DateTimeValue(text, c.type), v) << c.type;
        }
    }
    EXPECT_EQ(DateTimeValue(0.0, DT::DT_DATE_DAYS_SINCE_0).GetString(), "0-1-1");
    EXPECT_EQ(DateTimeValue(3653.0, DT::DT_DATE_DAYS_SINCE_1960).GetString(), "1970-1-1");
    const DateTimeValue second(1.0, DT::DT_DATE_DAYS_SINCE_1970);
    EXPECT_EQ(second.GetDoubleValue(DT::DT_DATE_DAYS_SINCE_1970), 1.0);
    // A number of the plain date type is in seconds, not days, so one day reads as 86400 here and
    // as 1 in the line before.
    EXPECT_EQ(second.GetDoubleValue(DT::DT_DATE), 86400.0);
    // Types outside 1 to 12 do not throw: construction and reading give the missing value, while
    // the kind falls back to date-time.
    for (const int outside : {0, 13, -1}) {
        const auto t = static_cast<DT::DateTimeType>(outside);
        EXPECT_TRUE(DateTimeValue(5.0, t).IsSystemMissingValue());
        EXPECT_EQ(DateTimeValue::GetValType(t), DateTimeValue::DTV_DATE_TIME);
        EXPECT_EQ(second.GetDoubleValue(t), S);
    }
    // Several types share one kind, so going from type to kind and back loses the unit and
    // starting year: days since 1980 come back as the plain date type.
    EXPECT_EQ(DateTimeValue::GetDateTimeType(DateTimeValue::DTV_DATE), DT::DT_DATE);
    EXPECT_EQ(DateTimeValue::GetDateTimeType(DateTimeValue::DTV_TIME), DT::DT_TIME);
    EXPECT_EQ(DateTimeValue::GetDateTimeType(DateTimeValue::DTV_DATE_TIME), DT::DT_DATE_TIME);
    EXPECT_EQ(DateTimeValue::GetDateTimeType(static_cast<DateTimeValue::DateTimeValType>(7)), DT::DT_DATE_TIME);
}

TEST(DateTimeValue, NumberTextValidation) {
    // A decimal point needs a digit after it but none before, so ".5" passes and "1." does not. An
    // exponent needs digits on both sides and must be whole. A sign may stand only at the start or
    // right behind the e.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"12", true},   {"-1.5", true},  {".5", true},    {"+3", true},    {"1.5e-3", true}, {"2E+10", true},
        {"-1e+5", true}, {"1.", false},  {"e5", false},   {"5e", false},   {"1.e5", false},  {"1e5.0", false},
        {"1-2", false}, {"+-1", false},  {"1 ", false},   {"", false},     {"1e5-", false},  {"1eE5", false},
        {"1e5e5", false}, {"--1", false}, {"1e--5", false}, {"-+1e5", false}, {"1..5", false}, {"inf", false},
        {"nan", false}, {"1,5", false},  {"12345678901234567890", true},
    };
    for (const auto& [text, valid] : cases) {
        // No text here means -7, so finding it afterwards proves that a refused text left the
        // output alone.
        double x = -7.0;
        EXPECT_EQ(DateTimeValue::ParseDouble(text, x), valid) << "'" << text << "'";
        if (valid) {
            // Accepted texts must give the same double as NumericValue, so the two ways of reading
            // a number cannot drift apart.
            EXPECT_EQ(x, NumericValue(std::string(text)).GetDouble()) << text;
        } else {
            EXPECT_EQ(x, -7.0) << text;
        }
        EXPECT_EQ(DateTimeValue::IsValidDateTime(text, DT::DT_DATE_TIME_SECONDS_SINCE_1980), valid) << text;
    }
}

TEST(DateTimeValue, FormattingFallsBackToNumbersForUnconvertibleSeconds) {
    EXPECT_EQ(DateTimeValue(-1.0, DateTimeValue::DTV_DATE_TIME).GetString(), "1969-12-31T23:59:59");
    // The fraction is cut towards zero. Rounding down would give the last second of 1969.
    EXPECT_EQ(DateTimeValue(-0.5, DateTimeValue::DTV_DATE_TIME).GetString(), "1970-1-1T0:0:0");
    EXPECT_EQ(DateTimeValue(-1.0, DateTimeValue::DTV_TIME).GetString(), "23:59:59");
    // 90061 is 86400 + 3600 + 60 + 1: whole days are dropped when a time is written. The -1 above
    // wraps to the end of the day in the same way.
    EXPECT_EQ(DateTimeValue(90061.0, DateTimeValue::DTV_TIME).GetString(), "1:1:1");
    EXPECT_EQ(DateTimeValue().GetString(), "Undefined");
    EXPECT_EQ(DateTimeValue(12.0, static_cast<DateTimeValue::DateTimeValType>(3)).GetString(), "12");
    // Writes the stored seconds with six decimals even for a date, where GetDouble would give
    // days.
    EXPECT_EQ(DateTimeValue(12.0, DateTimeValue::DTV_DATE).GetNumericString(), "12.000000");
    EXPECT_EQ(DateTimeValue(-0.25, DateTimeValue::DTV_TIME).GetNumericString(), "-0.250000");
    EXPECT_EQ(DateTimeValue().GetNumericString(), "Undefined");

    // '1e400' as days since 0 stores +inf: no calendar parts, written as the number.
    const DateTimeValue huge("1e400", DT::DT_DATE_DAYS_SINCE_0);
    EXPECT_EQ(Seconds(huge), kInf);
    EXPECT_EQ(huge.GetString(), "inf");
    // The constructor takes more than ParseDouble, which refuses "inf": here the infinity is
    // stored and written as a number.
    EXPECT_EQ(DateTimeValue("inf", DT::DT_DATE_DAYS_SINCE_1960).GetString(), "inf");
    const double limit = 9007199254740992.0;  // 2^53
    // The limit itself is already outside, on both sides. From there on each part is the missing
    // value and the text is that of the bare number.
    for (const double s : {kInf, -kInf, std::nan(""), limit, -limit, 1e300, -1e300}) {
        const DateTimeValue v(s, DateTimeValue::DTV_DATE_TIME);
        EXPECT_EQ(v.ExtractYear(), S) << s;
        EXPECT_EQ(v.ExtractMonth(), S) << s;
        EXPECT_EQ(v.ExtractDay(), S) << s;
        EXPECT_EQ(v.ExtractHour(), S) << s;
        EXPECT_EQ(v.ExtractMinute(), S) << s;
        EXPECT_EQ(v.ExtractSecond(), S) << s;
        EXPECT_EQ(v.GetString(), NumericValue(s).GetString()) << s;
        int64_t y = 0, m = 0, d = 0;
        EXPECT_FALSE(DateTimeValue::ExtractDate(s, y, m, d));
        // On failure ExtractDate sets the year to -1; the 0 it started with would have been a real
        // year.
        EXPECT_EQ(y, -1);
    }
    // Just inside the limit the parts exist (year about 285 million).
    const DateTimeValue edge(std::nextafter(limit, 0.0), DateTimeValue::DTV_DATE_TIME);
    // The nearest double below 2^53 is 2^53 - 1, still a whole second.
    EXPECT_GT(edge.ExtractYear(), 285000000.0);
    EXPECT_EQ(DateTimeValue().ExtractYear(), S);
}

TEST(DateTimeValue, CalendarRoundTripsFarOutsideTheTextRange) {
    // Day numbers from about year -285 million to +285 million: the date of a day number gives
    // that day number back through the calendar functions.
    uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps, so the sequence is the same on every run and platform.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits, so the cast cannot turn negative. The result runs from
        // -52124995687 to 52124995686 days, about 142.7 million years to either side of 1970.
        // Times 86400 this stays below 2^52, so the seconds are exact as a double.
        const int64_t n = static_cast<int64_t>(state >> 11) % 104249991374LL - 52124995687LL;
        int64_t y = 0, m = 0, d = 0;
        ASSERT_TRUE(DateTimeValue::ExtractDate(static_cast<double>(n * 86400), y, m, d)) << n;
        ASSERT_TRUE(DateTimeValue::IsValidDate(y, m, d)) << n;
        // Puts the day number together again from the start of the year, the months before and the
        // day: 3 February 1970 is 2 + 31 + 0 = 33.
        ASSERT_EQ(d - 1 + DateTimeValue::DaysBeforeMonth(y, m) + DateTimeValue::DaysBetweenYear(1970, y), n) << n;
    }
}

TEST(DateTimeValue, CalendarHelpers) {
    // The result is signed and counted from the first year to the second; swapping the arguments
    // changes the sign.
    EXPECT_EQ(DateTimeValue::DaysBetweenYear(1970, 0), -719528);
    EXPECT_EQ(DateTimeValue::DaysBetweenYear(0, 1970), 719528);
    EXPECT_EQ(DateTimeValue::DaysBetweenYear(1970, 1960), -3653);
    EXPECT_EQ(DateTimeValue::DaysBetweenYear(1970, 1980), 3652);
    EXPECT_EQ(DateTimeValue::DaysBetweenYear(2000, 2000), 0);
    EXPECT_EQ(DateTimeValue::DaysBetweenYear(-400, 0), 146097);
    // 1904 to 2000 in steps of four, without 1900, makes 25. The order of the arguments does not
    // matter here, unlike in DaysBetweenYear.
    EXPECT_EQ(DateTimeValue::NumberOfLeapYear(1900, 2001), 25);
    EXPECT_EQ(DateTimeValue::NumberOfLeapYear(2001, 1900), 25);
    // The lower year is included: year 0 itself is the one counted.
    EXPECT_EQ(DateTimeValue::NumberOfLeapYear(0, 1), 1);
    EXPECT_TRUE(DateTimeValue::IsLeapYear(0));
    EXPECT_TRUE(DateTimeValue::IsLeapYear(-4));
    EXPECT_FALSE(DateTimeValue::IsLeapYear(-100));
    EXPECT_EQ(DateTimeValue::DaysInYear(2000), 366);
    EXPECT_EQ(DateTimeValue::DaysInMonth(1900, 2), 28);
    // A month outside the year gives 0 days and no error.
    EXPECT_EQ(DateTimeValue::DaysInMonth(2000, 13), 0);
    EXPECT_EQ(DateTimeValue::DaysBeforeMonth(2000, 3), 60);
    EXPECT_EQ(DateTimeValue::DaysBeforeMonth(2001, 12), 334);
    EXPECT_EQ(DateTimeValue::DaysBeforeMonth(2001, 0), 0);
    EXPECT_EQ(DateTimeValue::TrimString("  a b  ", ' '), "a b");
    // A text made up only of the trimmed character comes back whole, not empty, so callers cannot
    // take an empty result as the sign of a blank text.
    EXPECT_EQ(DateTimeValue::TrimString("   ", ' '), "   ");
    EXPECT_EQ(DateTimeValue::TrimString("", ' '), "");
    EXPECT_EQ(DateTimeValue::TrimString("xxaxx", 'x'), "a");
    EXPECT_TRUE(DateTimeValue::IsValidTime(0, 0, 0));
    EXPECT_FALSE(DateTimeValue::IsValidTime(0, -1, 0));
    EXPECT_FALSE(DateTimeValue::IsValidDate(2000, 2, 30));
}

TEST(DateTimeValue, ComparisonsAndKinds) {
    const DateTimeValue day1("2013-01-05", DT::DT_DATE), day2("2013-01-06", DT::DT_DATE);
    EXPECT_TRUE(day1 < day2);
    EXPECT_TRUE(day2 >= day1);
    EXPECT_FALSE(day1 == day2);
    EXPECT_EQ(day1.GetType(), ScoreValue::DATE_TIME);
    EXPECT_EQ(day1.GetInt(), 15710);
    // Never equal to a number, not even its own GetDouble; a date is not a date-time.
    const NumericValue days(day1.GetDouble());
    // Both operand orders are tried, because each class brings its own comparison.
    EXPECT_FALSE(day1 == days);
    EXPECT_FALSE(days == day1);
    const DateTimeValue instant("2013-01-05T00:00:00", DT::DT_DATE_TIME);
    // Midnight and the date have the same seconds; the kind alone makes them unequal.
    EXPECT_FALSE(day1 == instant);
    EXPECT_EQ(Seconds(day1), Seconds(instant));
    // The ordering sees days for dates and seconds for date-times.
    EXPECT_TRUE(day1 < instant);
    // The date is neither less nor greater than its day number 15710, yet not equal to it. Code
    // must not conclude equality from the two orderings.
    EXPECT_TRUE(days <= day1);
    EXPECT_TRUE(days >= day1);
    // Exact equality: one ulp apart is unequal, although the numbers are tolerantly equal.
    const DateTimeValue a(1e9, DateTimeValue::DTV_DATE_TIME), b(std::nextafter(1e9, 2e9), DateTimeValue::DTV_DATE_TIME);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(NumericValue(1e9) == NumericValue(std::nextafter(1e9, 2e9)));
    const DateTimeValue missing;
    // Comparisons with a missing value are false, even of missing with itself, so sorting needs
    // missing values handled beforehand.
    EXPECT_FALSE(missing < day1);
    EXPECT_FALSE(missing <= missing);
    EXPECT_EQ(missing.GetDouble(), S);
    // The marker is returned as it is and not divided into days, although the kind is date.
    EXPECT_EQ(DateTimeValue(S, DateTimeValue::DTV_DATE).GetDouble(), S);
}

TEST(DateTimeValue, SetValueAndCopies) {
    const DateTimeValue date("2013-01-05", DT::DT_DATE);
    DateTimeValue v(5.0, DateTimeValue::DTV_TIME);
    // From another date-time value both the seconds and the kind are taken over.
    v.SetValue(&date);
    EXPECT_TRUE(v == date);
    EXPECT_EQ(v.GetDateTimeType(), DateTimeValue::DTV_DATE);
    const NumericValue number(3600.0);
    v.SetValue(&number);
    // A number replaces only the seconds: 3600 is not read as days, although the value remains a
    // date.
    EXPECT_EQ(Seconds(v), 3600.0);
    EXPECT_EQ(v.GetDateTimeType(), DateTimeValue::DTV_DATE);
    const StringValue text("2013-01-05");
    // Text is not parsed, even when it holds a proper date: the value becomes missing and keeps
    // its kind.
    v.SetValue(&text);
    EXPECT_TRUE(v.IsSystemMissingValue());
    EXPECT_EQ(v.GetDateTimeType(), DateTimeValue::DTV_DATE);
    // Puts a real value back first; otherwise the value would be missing already and the null
    // pointer would prove nothing.
    v.SetValue(&date);
    v.SetValue(nullptr);
    EXPECT_TRUE(v.IsSystemMissingValue());
    // A numeric value does not take a date-time value.
    NumericValue plain(1.0);
    plain.SetValue(&date);
    EXPECT_EQ(plain.GetDouble(), 1.0);

    // Both calls must return new objects of their own, since each pointer deletes what it gets.
    std::unique_ptr<ScoreValue> clone(date.Clone()), copy(date.GetValue());
    EXPECT_TRUE(*clone == date);
    EXPECT_TRUE(*copy == date);
    DateTimeValue assigned;
    assigned = date;
    EXPECT_TRUE(assigned == date);
    // Changing the kind leaves the seconds alone, which is enough to break equality.
    assigned.SetDateTimeType(DateTimeValue::DTV_DATE_TIME);
    EXPECT_FALSE(assigned == date);
    EXPECT_EQ(Seconds(assigned), Seconds(date));
    // The type of the second argument selects the overload. A DT type converts the number and sets
    // the matching kind, so 2 days become 172800 seconds; a DTV kind, as used below, takes the
    // number as seconds.
    assigned.SetDateTimeValue(2.0, DT::DT_DATE_DAYS_SINCE_1970);
    EXPECT_EQ(assigned.GetDateTimeType(), DateTimeValue::DTV_DATE);
    EXPECT_EQ(Seconds(assigned), 172800.0);
    assigned.SetDateTimeValue(7.0, DateTimeValue::DTV_TIME);
    EXPECT_EQ(assigned.GetDouble(), 7.0);
}

TEST(DateTimeValue, Durations) {
    const DateTimeValue later("2013-01-05T12:00:00", DT::DT_DATE_TIME), earlier("2012-01-05T00:00:00", DT::DT_DATE_TIME);
    // The span contains 29 February 2012, hence 366 days, and half a day more.
    const double seconds = 366 * 86400.0 + 12 * 3600.0;
    EXPECT_EQ(later.ComputeDurationSeconds(earlier), seconds);
    EXPECT_EQ(later.ComputeDurationMinutes(earlier), seconds / 60);
    EXPECT_EQ(later.ComputeDurationHours(earlier), seconds / 3600);
    EXPECT_EQ(later.ComputeDurationDays(earlier), 366.5);
    // Months and years are averages, not calendar steps: 30.4375 days is a twelfth of 365.25. One
    // calendar year and half a day therefore gives a little over 12 months.
    EXPECT_EQ(later.ComputeDurationMonths(earlier), 366.5 / 30.4375);
    EXPECT_EQ(later.ComputeDurationYears(earlier), 366.5 / 365.25);
    EXPECT_EQ(earlier.ComputeDurationDays(later), -366.5);
}

TEST(DateTimeValue, HostileTextsGoThroughEveryParser) {
    // Twenty digits exceed a 64-bit integer, and 1e400 exceeds a double. The entry of zero bytes
    // is built as a std::string because a literal would end at the first one.
    const std::vector<std::string> texts = {
        "99999999999999999999-01-01", "2013-99999999999999999999-01", "2013-01-99999999999999999999",
        "99999999999999999999:00:00", "00:00:99999999999999999999",
        "99999999999999999999-12-31T23:59:59", "2147483647-12-31T23:59:59", "2147483647-12-31",
        "T", "TT", "-", "--", "::", "-T:", "+-1", "inf", "-inf", "nan", "1e400", "-1e400", "1e-400",
        "99999999999999999999", "-99999999999999999999", std::string(1000, '9'), std::string(3, '\0'),
        "2013-01-05\xff", "\xff", " ", "   -   -   ", "1e308", "-1e308", "0x10",
    };
    for (const std::string& text : texts) {
        int64_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
        DateTimeValue::ParseDate(text, y, m, d);
        // The parsers' results are not checked here, only that an oversized year is held at the
        // int limit.
        EXPECT_LE(y, INT_MAX);
        DateTimeValue::ParseTime(text, h, mi, s);
        EXPECT_LE(s, INT_MAX);
        DateTimeValue::ParseDateTime(text, y, m, d, h, mi, s);
        double x = 0.0;
        DateTimeValue::ParseDouble(text, x);
        // One step beyond the types at either end, so the fallback branches see each text as well.
        for (int t = -1; t <= 13; ++t) {
            const auto type = static_cast<DT::DateTimeType>(t);
            DateTimeValue::IsValidDateTime(text, type);
            const DateTimeValue v(text, type);
            const double number = v.GetDoubleValue(DT::DT_DATE);
            // Whatever was read: missing, a finite number or +inf, never a not-a-number.
            EXPECT_FALSE(std::isnan(number)) << "'" << text << "' type " << t;
            for (const double part : {v.ExtractYear(), v.ExtractMonth(), v.ExtractDay(), v.ExtractHour(),
                                      v.ExtractMinute(), v.ExtractSecond()}) {
                EXPECT_FALSE(std::isnan(part));
            }
            EXPECT_FALSE(v.GetString().empty());
            EXPECT_FALSE(v.GetNumericString().empty());
            // The results are dropped; the point is to run every conversion on whatever was
            // stored, infinities included.
            for (int u = -1; u <= 13; ++u) v.GetDoubleValue(static_cast<DT::DateTimeType>(u));
            // Converting a double beyond the range of int is undefined in C++, and such values do
            // arrive here.
            v.GetInt();
        }
    }
    // The largest year a text can hold (a 20-digit year saturates to it) is stored, but its
    // seconds lie beyond 2^53: no calendar parts, written as the number.
    const DateTimeValue far("2147483647-12-31T23:59:59", DT::DT_DATE_TIME);
    ASSERT_FALSE(far.IsSystemMissingValue());
    EXPECT_EQ(far.ExtractYear(), S);
    // About 6.8e16 seconds against a limit of about 9.0e15. The short form keeps five digits, so
    // this text does not give the value back.
    EXPECT_EQ(far.GetString(), "6.7768e+16");
    EXPECT_EQ(Seconds(DateTimeValue("99999999999999999999-12-31T23:59:59", DT::DT_DATE_TIME)), Seconds(far));
    // Year 285 million is still below 2^53 seconds and reads back.
    const DateTimeValue farButExact("285000000-12-31T23:59:59", DT::DT_DATE_TIME);
    EXPECT_EQ(farButExact.ExtractYear(), 285000000.0);
    EXPECT_EQ(farButExact.GetString(), "285000000-12-31T23:59:59");
    // A 20-digit day or second is out of range.
    EXPECT_TRUE(DateTimeValue("2013-01-99999999999999999999", DT::DT_DATE).IsSystemMissingValue());
    EXPECT_TRUE(DateTimeValue("00:00:99999999999999999999", DT::DT_TIME).IsSystemMissingValue());
    EXPECT_TRUE(DateTimeValue("+-1", DT::DT_DATE_DAYS_SINCE_1970).IsSystemMissingValue());
    // The two infinities differ: the negative one becomes missing, while "1e400" is stored as
    // infinity.
    EXPECT_EQ(DateTimeValue("-1e400", DT::DT_DATE_DAYS_SINCE_1970).GetString(), "Undefined");
}

}  // namespace date_time_value_test
