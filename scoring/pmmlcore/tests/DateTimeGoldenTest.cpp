// Date-time values against Python's datetime (tools/refgen/pmmlcore_dates.py): stored seconds,
// calendar parts, texts read back and the days-since numbers of 100,000 random dates from 0001
// to 9999, the February ends of the century years, and date-times before and after 1970.
#include "pmmlcore/DateTimeValue.h"

#include "SplitMix64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace date_time_golden_test {

using namespace AkVelmoraScore_820;

using DT = ScoreDictVar;

// Checks DateTimeValue against reference lines read from a text file. LoadGolden parses that file
// once and the four tests share the result. Each test first asserts the number of lines it needs,
// so a file that cannot be opened fails the tests instead of letting them pass over empty lists.
// Three tests walk through listed cases. The fourth repeats a seeded sequence of dates and
// compares one hash per block, so a block of dates needs only one reference line.
constexpr int64_t kOrdinal1970 = 719163;  // Python's toordinal() of 1970-01-01
constexpr int64_t kOrdinalMax = 3652059;  // Python's toordinal() of 9999-12-31

// The zeros remain when the file has no G line. The lists hold each line without its tag, still
// unsplit; the tests read the columns in the order the file gives them.
struct Golden {
    uint64_t seed = 0;
    int count = 0;
    int block = 0;
    std::vector<std::string> fullDates, februaries, blocks, dateTimes;
};

// The static local is filled on the first call, and later calls return the same object, which the
// tests only read.
const Golden& LoadGolden() {
    static const Golden golden = [] {
        Golden g;
        std::ifstream in(AK_SOURCE_TESTS_DIR "/data/dates_python.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            // Skips the tag letter and its separator. A line of one character would make substr
            // throw.
            std::istringstream fields(line.substr(2));
            switch (line[0]) {
            case 'G': fields >> g.seed >> g.count >> g.block; break;
            case 'D': g.fullDates.push_back(line.substr(2)); break;
            case 'F': g.februaries.push_back(line.substr(2)); break;
            case 'B': g.blocks.push_back(line.substr(2)); break;
            case 'T': g.dateTimes.push_back(line.substr(2)); break;
            default: break;
            }
        }
        return g;
    }();
    return golden;
}

// The hash so far is passed in, so a text can be hashed in pieces: "a" and then "b" gives the same
// as "ab". The loop variable is unsigned because a negative char would be sign-extended and change
// the upper bits of h.
uint64_t Fnv1a64(const std::string& text, uint64_t h) {
    for (const unsigned char c : text) h = (h ^ c) * 0x100000001B3ULL;
    return h;
}

constexpr uint64_t kFnvStart = 0xCBF29CE484222325ULL;

// No zero padding, as DateTimeValue::GetString writes it: 5 January 2013 is "2013-1-5".
std::string Join(int64_t y, int64_t m, int64_t d) {
    return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
}

std::string Padded(int64_t y, int64_t m, int64_t d) {
    // Three 64-bit numbers of up to 20 characters, two dashes and the terminator need 63 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                  static_cast<long long>(d));
    return text;
}

// A days-since number that must be a whole number, as an integer for the checksum line.
int64_t WholeDays(double days) {
    // A fraction is reported but does not stop the test: 1.5 fails here and still returns 1.
    EXPECT_EQ(days, std::floor(days));
    return static_cast<int64_t>(days);
}

TEST(DateTimeGolden, FullSampleOfDates) {
    const Golden& g = LoadGolden();
    ASSERT_EQ(g.fullDates.size(), 300u) << "golden file missing or incomplete";
    for (const std::string& line : g.fullDates) {
        std::istringstream f(line);
        std::string text;
        int64_t seconds = 0, y = 0, m = 0, d = 0, ds0 = 0, ds1960 = 0, ds1970 = 0, ds1980 = 0;
        f >> text >> seconds >> y >> m >> d >> ds0 >> ds1960 >> ds1970 >> ds1980;
        const DateTimeValue v(text, DT::DT_DATE);
        EXPECT_EQ(v.GetDoubleValue(DT::DT_DATE), static_cast<double>(seconds)) << text;
        EXPECT_EQ(v.GetDateTimeType(), DateTimeValue::DTV_DATE);
        EXPECT_EQ(v.ExtractYear(), y) << text;
        EXPECT_EQ(v.ExtractMonth(), m) << text;
        EXPECT_EQ(v.ExtractDay(), d) << text;
        EXPECT_EQ(v.GetString(), Join(y, m, d)) << text;
        EXPECT_EQ(v.GetDoubleValue(DT::DT_DATE_DAYS_SINCE_0), ds0) << text;
        EXPECT_EQ(v.GetDoubleValue(DT::DT_DATE_DAYS_SINCE_1960), ds1960) << text;
        EXPECT_EQ(v.GetDoubleValue(DT::DT_DATE_DAYS_SINCE_1970), ds1970) << text;
        EXPECT_EQ(v.GetDoubleValue(DT::DT_DATE_DAYS_SINCE_1980), ds1980) << text;
        EXPECT_EQ(v.GetDouble(), ds1970) << text;
        // The way back: the day number alone must rebuild the same value, kind included, since
        // equality also compares the kind.
        EXPECT_EQ(DateTimeValue(static_cast<double>(ds0), DT::DT_DATE_DAYS_SINCE_0), v) << text;
        EXPECT_EQ(DateTimeValue(static_cast<double>(ds1980), DT::DT_DATE_DAYS_SINCE_1980), v) << text;
    }
}

TEST(DateTimeGolden, HundredThousandDatesMatchTheBlockChecksums) {
    const Golden& g = LoadGolden();
    // This must come before the next line: without a G line both count and block are 0, and the
    // division would be by zero.
    ASSERT_EQ(g.count, 100000);
    ASSERT_EQ(g.blocks.size(), static_cast<size_t>(g.count / g.block));
    uint64_t state = g.seed;
    uint64_t h = kFnvStart;
    int badBlocks = 0;
    for (int i = 0; i < g.count; ++i) {
        // Gives 1 to 3652059. Exactly one draw is made per date, in sequence; an extra or missing
        // draw would change all later dates and their checksums.
        const int64_t ordinal = 1 + static_cast<int64_t>(testsupport::SplitMix64(state) % kOrdinalMax);
        // Ordinal 719163 gives 0 and ordinal 1 gives -62135596800, the start of 0001-01-01.
        const double seconds = static_cast<double>((ordinal - kOrdinal1970) * 86400);
        int64_t y = 0, m = 0, d = 0;
        ASSERT_TRUE(DateTimeValue::ExtractDate(seconds, y, m, d));
        // Read the zero-padded text back: the same seconds; its text reads back as well.
        const DateTimeValue v(Padded(y, m, d), DT::DT_DATE);
        ASSERT_EQ(v.GetDoubleValue(DT::DT_DATE), seconds) << Padded(y, m, d);
        ASSERT_EQ(v.GetString(), Join(y, m, d));
        ASSERT_EQ(DateTimeValue(v.GetString(), DT::DT_DATE), v) << v.GetString();
        // The hash covers these exact bytes, so order, single blanks and the closing newline all
        // count. 1970-01-02 gives "1970 1 2 719529 3654 1 -3651".
        const std::string fields = std::to_string(y) + " " + std::to_string(m) + " " + std::to_string(d) + " " +
                                   std::to_string(WholeDays(v.GetDoubleValue(DT::DT_DATE_DAYS_SINCE_0))) + " " +
                                   std::to_string(WholeDays(v.GetDoubleValue(DT::DT_DATE_DAYS_SINCE_1960))) + " " +
                                   std::to_string(WholeDays(v.GetDoubleValue(DT::DT_DATE_DAYS_SINCE_1970))) + " " +
                                   std::to_string(WholeDays(v.GetDoubleValue(DT::DT_DATE_DAYS_SINCE_1980))) + "\n";
        h = Fnv1a64(fields, h);
        // With blocks of 1000, for example, i = 999 closes block 0.
        if ((i + 1) % g.block == 0) {
            const int block = i / g.block;
            char hex[32];
            // The text must equal the rest of the B line, with the block number and 16 lower-case
            // hex digits, so a reference line out of order fails too.
            std::snprintf(hex, sizeof hex, "%d %016llx", block, static_cast<unsigned long long>(h));
            if (g.blocks[block] != hex) {
                ++badBlocks;
                ADD_FAILURE() << "block " << block << " (dates " << block * g.block << " to " << i
                              << ") differs from Python; last date " << fields;
            }
            // Each block starts afresh, so one wrong block does not make the following ones
            // differ.
            h = kFnvStart;
        }
    }
    EXPECT_EQ(badBlocks, 0);
}

TEST(DateTimeGolden, FebruaryEndsOfCenturyYears) {
    const Golden& g = LoadGolden();
    ASSERT_EQ(g.februaries.size(), 198u);
    for (const std::string& line : g.februaries) {
        std::istringstream f(line);
        std::string text;
        int valid = 0;
        int64_t seconds = 0;
        // The seconds count only when the flag is 1. For a day that does not exist the constructor
        // must give a missing value and not throw.
        f >> text >> valid >> seconds;
        EXPECT_EQ(DateTimeValue::IsValidDateTime(text, DT::DT_DATE), valid == 1) << text;
        const DateTimeValue v(text, DT::DT_DATE);
        if (valid == 1) {
            EXPECT_EQ(v.GetDoubleValue(DT::DT_DATE), static_cast<double>(seconds)) << text;
        } else {
            EXPECT_TRUE(v.IsSystemMissingValue()) << text;
        }
    }
}

TEST(DateTimeGolden, DateTimesBeforeAndAfter1970) {
    const Golden& g = LoadGolden();
    ASSERT_EQ(g.dateTimes.size(), 400u);
    int before = 0;
    for (const std::string& line : g.dateTimes) {
        std::istringstream f(line);
        std::string text;
        int64_t seconds = 0, y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
        f >> text >> seconds >> y >> m >> d >> h >> mi >> s;
        before += seconds < 0;
        const DateTimeValue fromSeconds(static_cast<double>(seconds), DT::DT_DATE_TIME_SECONDS_SINCE_1970);
        EXPECT_EQ(fromSeconds.ExtractYear(), y) << text;
        EXPECT_EQ(fromSeconds.ExtractMonth(), m) << text;
        EXPECT_EQ(fromSeconds.ExtractDay(), d) << text;
        EXPECT_EQ(fromSeconds.ExtractHour(), h) << text;
        EXPECT_EQ(fromSeconds.ExtractMinute(), mi) << text;
        EXPECT_EQ(fromSeconds.ExtractSecond(), s) << text;
        const std::string joined = Join(y, m, d) + "T" + std::to_string(h) + ":" + std::to_string(mi) + ":" +
                                   std::to_string(s);
        EXPECT_EQ(fromSeconds.GetString(), joined) << text;
        const DateTimeValue fromText(text, DT::DT_DATE_TIME);
        EXPECT_EQ(fromText.GetDoubleValue(DT::DT_DATE_TIME), static_cast<double>(seconds)) << text;
        EXPECT_EQ(fromText, fromSeconds) << text;
        EXPECT_EQ(DateTimeValue(joined, DT::DT_DATE_TIME), fromSeconds) << joined;
        // Position 11 is just behind the T only if the date part has ten characters:
        // "2013-01-05T08:30:00" leaves "08:30:00", which is 30600 seconds.
        const DateTimeValue timeOnly(text.substr(11), DT::DT_TIME);
        EXPECT_EQ(timeOnly.GetDouble(), static_cast<double>(h * 3600 + mi * 60 + s)) << text;
    }
    // The generator draws from 0001 to 9999, a fifth of it before 1970: both sides are present.
    EXPECT_GT(before, 40);
    // Together with the lower bound this leaves at least 41 of the 400 lines on each side of 1970.
    EXPECT_LT(before, 360);
}

}  // namespace date_time_golden_test
