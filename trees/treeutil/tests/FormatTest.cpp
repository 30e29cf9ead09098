/*
 * Checks the text forms of numbers and the splitting of date values into their parts. The number
 * tests switch the process to a German locale, whose decimal sign is a comma, so that a result
 * with a point proves the formatter ignored the locale. The date test compares against rows read
 * from a data file by ReadGolden, which parses each line by its first word. Tests that depend on
 * the German locale skip themselves when it is not installed.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ScopedLocale.h"
#include "treeutil/SkUtils.h"

namespace format_test {

using namespace skg_800;

// The comma may appear only where useLocale is true, whatever the process locale says, and the
// calls must leave that locale as they found it.
TEST(TreeFormat, ClassicUnlessAsked) {
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    struct Case { double x; bool useLocale; const char* format; const char* text; };
    const Case cases[] = {
        {2.25, false, nullptr, "2.25"},
        {2.25, true, nullptr, "2,25"},
        {1e20, false, nullptr, "1e+20"},
        {2.25, false, "%.3f", "2.250"},      // another format, still classic
        {2.25, true, "%.3f", "2,250"},
        {2.25, false, "%s", "2.25"},          // refused format: "%.15g"
        {2.25, false, "%.3f%n", "2.25"},
        {-0.5, false, "%.15g", "-0.5"},
    };
    // The two refused formats show the fallback: "%.3f%n" gives "2.25" and not "2.250", so no part
    // of it was used. A null format is printed as "null" because a null char pointer must not be
    // streamed.
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.x, c.useLocale, c.format), c.text) << c.x << " " << (c.format ? c.format : "null");
    }
    EXPECT_EQ(Format(3L), "3");
    EXPECT_EQ(Format(-1234567890123L), "-1234567890123");
    // ReplaceSep has no locale flag and gives the point even under the German locale.
    EXPECT_EQ(ReplaceSep(2.5, "%.2f"), "2.50");
    EXPECT_EQ(ReplaceSep(2.5, nullptr), "2.5");
    EXPECT_EQ(GetListSeparator(), ",");
    EXPECT_EQ(GetDecimalCharacter(), ",");
    EXPECT_EQ(GetDefaultNumericFormat(), "%.15g");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    // The sign is tested too, as isinf also accepts negative infinity.
    EXPECT_TRUE(std::isinf(GetInfinity()) && GetInfinity() > 0);
}

// FormatExact must give enough digits to restore the same bits, but no needless ones: 0.1 stays
// "0.1", while one third needs 16 digits and the largest double 17.
TEST(TreeFormat, ExactTextsReadBackToTheSameDouble) {
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    struct Case { double x; bool useLocale; const char* text; };
    const Case cases[] = {
        {0.1, false, "0.1"},
        {1.0 / 3.0, false, "0.3333333333333333"},  // "%.15g" would read back as another double
        {1.0 / 3.0, true, "0,3333333333333333"},
        {1.7976931348623157e308, false, "1.7976931348623157e+308"},
        {-2.0, true, "-2"},
        {HUGE_VAL, false, "inf"},
        {-HUGE_VAL, true, "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatExact(c.x, c.useLocale), c.text) << c.text;
    // from_chars ignores the locale, so the reading side cannot hide or cause a difference here.
    const auto readBack = [](const std::string& text) {
        double value = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    for (double x : {0.1, 1.0 / 3.0, 2.45, 5.000000000000001, 6.02214076e23, -1e-300})
        EXPECT_EQ(readBack(FormatExact(x, false)), x) << x;
    // The default format stops at 15 digits, and 0.333333333333333 is a different double from one
    // third.
    EXPECT_NE(readBack(Format(1.0 / 3.0, false, nullptr)), 1.0 / 3.0);
}

// Both threads format at the same time with opposite settings. If Format switched the process
// locale for a moment, one thread would now and then see the other's decimal sign.
TEST(TreeFormat, ThreadsNeverSwitchTheProcessLocale) {
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // Each thread counts in its own element, so no lock is needed; the totals are read after both
    // joins.
    int wrong[2] = {0, 0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // One thread in the classic form, the other in the locale's.
                if (t == 0 && Format(2.25, false, "%.2f") != "2.25") ++wrong[t];
                if (t == 1 && Format(2.25, true, "%.2f") != "2,25") ++wrong[t];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

// One expected result: the input value, its text form, and the parts that the two conversion
// functions must return for it.
struct DateRow {
    double value;
    std::string text;
    int day, month, year;
    long days;
    int hours, minutes;
    double seconds;
};

struct Golden {
    std::vector<DateRow> dates;
    std::vector<std::vector<double>> uniforms;  // per seed
};

// Lines of an unknown kind are skipped. A file that cannot be opened yields empty lists, so
// callers must check the sizes.
Golden ReadGolden() {
    Golden g;
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/dates_random_python.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string kind;
        row >> kind;
        if (kind == "date") {
            DateRow d;
            std::string datePart, timePart;
            row >> d.value >> datePart >> timePart >> d.day >> d.month >> d.year >> d.days >> d.hours >>
                d.minutes >> d.seconds;
            // The text holds a space between date and time, so the stream reads it as two words
            // and they are joined again here.
            d.text = datePart + " " + timePart;
            g.dates.push_back(d);
        } else if (kind == "uniform") {
            long seed = 0;
            int i = 0;
            double u = 0;
            row >> seed >> i >> u;
            // Number 0 opens a new list, so the rows of a seed must stand together and start at 0;
            // otherwise back() would be called on an empty vector or add to the wrong seed.
            if (i == 0) g.uniforms.emplace_back();
            g.uniforms.back().push_back(u);
        }
    }
    return g;
}

TEST(TreeDates, EqualPythonDatetime) {
    const Golden g = ReadGolden();
    // Stops the test when the data file is missing or short, where the loop below would pass
    // without checking enough.
    ASSERT_EQ(g.dates.size(), 50u);
    for (const DateRow& d : g.dates) {
        EXPECT_EQ(FormatRulesDate(d.value, true), d.text) << d.value;
        int day = 0, month = 0, year = 0, hours = 0, minutes = 0;
        long days = 0;
        double seconds = 0;
        ASSERT_TRUE(vornConvertVORNDate(&day, &month, &year, d.value));
        EXPECT_EQ(day, d.day);
        EXPECT_EQ(month, d.month);
        EXPECT_EQ(year, d.year);
        ASSERT_TRUE(vornConvertVORNTime(&days, &hours, &minutes, &seconds, d.value));
        EXPECT_EQ(days, d.days);
        EXPECT_EQ(hours, d.hours);
        EXPECT_EQ(minutes, d.minutes);
        EXPECT_EQ(seconds, d.seconds);  // fmod is exact
    }
}

// Negative, NaN and huge values are refused by the converters, and FormatRulesDate then falls back
// to the plain number.
TEST(TreeDates, NotADate) {
    // No skip is needed: the expected texts have a point whether or not the locale could be set.
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    EXPECT_EQ(FormatRulesDate(-1, true), "-1");
    EXPECT_EQ(FormatRulesDate(2.5, false), "2.5");
    // The value counts seconds from the start of 14 October 1582, and the text drops the fraction:
    // 2.5 shows as second 02.
    EXPECT_EQ(FormatRulesDate(2.5, true), "14-OCT-1582 00:00:02");
    int d, m, y, h, mi;
    long days;
    double s;
    EXPECT_FALSE(vornConvertVORNDate(&d, &m, &y, -0.5));
    EXPECT_FALSE(vornConvertVORNTime(&days, &h, &mi, &s, -1));
    EXPECT_FALSE(vornConvertVORNDate(&d, &m, &y, std::nan("")));
    EXPECT_FALSE(vornConvertVORNDate(&d, &m, &y, 1e300));
    EXPECT_EQ(FormatRulesDate(1e300, true), "1e+300");
}

}  // namespace format_test
