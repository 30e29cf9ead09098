// The date and time values: calendar fields of day counts against R's as.Date (golden file
// written by tools/refgen/prepfit_day_counts.R), the clock fields of second counts, truncation
// toward zero, and the one guarded double-to-integer step both conversions share.
#include "prepfit/settings/ADPDate.h"
#include "prepfit/settings/ADPDateTimeConversion.h"
#include "prepfit/settings/ADPTime.h"

#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace adp_date_time_test {

using namespace AkADP_8_0_0;

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

TEST(ADPDateTimeTest, CalendarFieldsEqualRAsDate) {
    const quotedcsv::CsvTable table =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/day_counts_r.csv");
    ASSERT_GT(table.rows.size(), 1600u);
    const int cDays = table.Column("days");
    const int cYear = table.Column("year");
    const int cMonth = table.Column("month");
    const int cDay = table.Column("day");
    for (const quotedcsv::CsvRow& row : table.rows) {
        const double days = std::stod(row[cDays].text);
        const ADPDate date = ADPDate::FromDayCount(days);
        EXPECT_EQ(date.GetYear(), std::stoll(row[cYear].text)) << days;
        EXPECT_EQ(date.GetMonth(), std::stoll(row[cMonth].text)) << days;
        EXPECT_EQ(date.GetDay(), std::stoll(row[cDay].text)) << days;
        EXPECT_EQ(date.GetValue(), days * 86400.0) << days;
    }
}

TEST(ADPDateTimeTest, DayCountsTruncateTowardZeroAndKeepTheirFraction) {
    const struct {
        double days;
        int64_t year, month, day;
        double seconds;
    } kCases[] = {{0.0, 1970, 1, 1, 0.0},        {-1.0, 1969, 12, 31, -86400.0},
                  {59.0, 1970, 3, 1, 5097600.0}, {11016.0, 2000, 2, 29, 951782400.0},
                  {-719528.0, 0, 1, 1, -62167219200.0},
                  {0.75, 1970, 1, 1, 64800.0},   {-0.75, 1970, 1, 1, -64800.0},
                  {19723.0, 2024, 1, 1, 1704067200.0}};
    for (const auto& c : kCases) {
        const ADPDate date = ADPDate::FromDayCount(c.days);
        EXPECT_EQ(date.GetYear(), c.year) << c.days;
        EXPECT_EQ(date.GetMonth(), c.month) << c.days;
        EXPECT_EQ(date.GetDay(), c.day) << c.days;
        EXPECT_EQ(date.GetValue(), c.seconds) << c.days;
    }
}

TEST(ADPDateTimeTest, ClockFieldsFromTheRemainderWithTheValueUnreduced) {
    const struct {
        double seconds;
        int64_t hour, minute, second;
    } kCases[] = {{-1.0, 23, 59, 59},    {0.0, 0, 0, 0},        {3599.0, 0, 59, 59}, {90000.0, 1, 0, 0},
                  {3725.0, 1, 2, 5},     {86399.0, 23, 59, 59}, {86400.0, 0, 0, 0},  {-86400.0, 0, 0, 0},
                  {-86401.0, 23, 59, 59}, {59.9, 0, 0, 59},     {-0.5, 0, 0, 0},     {-3600.0, 23, 0, 0}};
    for (const auto& c : kCases) {
        const ADPTime time = ADPTime::FromSecondCount(c.seconds);
        EXPECT_EQ(time.GetHour(), c.hour) << c.seconds;
        EXPECT_EQ(time.GetMinute(), c.minute) << c.seconds;
        EXPECT_EQ(time.GetSecond(), c.second) << c.seconds;
        EXPECT_EQ(time.GetValue(), c.seconds) << c.seconds;
    }
}

TEST(ADPDateTimeTest, TextFormsAndPlainConstruction) {
    EXPECT_EQ(ADPDate(0).ToString(), "0 0 0");
    EXPECT_EQ(ADPTime(0).ToString(), "0 0 0");
    const ADPDate plain(123.5);
    EXPECT_EQ(plain.GetValue(), 123.5);
    EXPECT_EQ(plain.GetYear(), 0);
    EXPECT_EQ(ADPDate::FromDayCount(-719528).ToString(), "0 1 1");
    EXPECT_EQ(ADPTime::FromSecondCount(-1).ToString(), "23 59 59");
    ADPTime t;
    t.SetHour(7);
    t.SetMinute(8);
    t.SetSecond(9);
    t.SetValue(-5);
    EXPECT_EQ(t.ToString(), "7 8 9");
    EXPECT_EQ(t.GetValue(), -5);
}

// NaN, infinities and counts beyond the 64-bit range go through one guard and come out as the
// smallest 64-bit integer, in both conversions (undefined behaviour before; UBSan would stop).
TEST(ADPDateTimeTest, UnrepresentableCountsBecomeTheSmallestInteger) {
    const double kHuge[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e19, -1e19, 9223372036854775808.0};
    for (double x : kHuge)
        EXPECT_EQ(TruncateToInt64(x), kInt64Min) << x;
    EXPECT_EQ(TruncateToInt64(-9223372036854775808.0), kInt64Min);
    EXPECT_EQ(TruncateToInt64(9223372036854774784.0), 9223372036854774784LL);
    EXPECT_EQ(TruncateToInt64(-2.9), -2);
    EXPECT_EQ(TruncateToInt64(2.9), 2);

    // The clock of the smallest integer: INT64_MIN % 86400 = -55808, so 30592 s = 08:29:52.
    for (double x : kHuge) {
        const ADPTime time = ADPTime::FromSecondCount(x);
        EXPECT_EQ(time.GetHour(), 8) << x;
        EXPECT_EQ(time.GetMinute(), 29) << x;
        EXPECT_EQ(time.GetSecond(), 52) << x;
    }
    // The calendar of such counts is meaningless but computed without overflow, and equal to
    // that of the smallest integer itself.
    int64_t y0, m0, d0;
    CalendarOfDayCount(-9223372036854775808.0, y0, m0, d0);
    for (double x : kHuge) {
        int64_t y, m, d;
        CalendarOfDayCount(x, y, m, d);
        EXPECT_EQ(y, y0) << x;
        EXPECT_EQ(m, m0) << x;
        EXPECT_EQ(d, d0) << x;
    }
    int64_t y, m, d;
    CalendarOfDayCount(9.2e18, y, m, d);
    EXPECT_GE(m, -11);
    EXPECT_LE(m, 12);
}

}  // namespace adp_date_time_test
