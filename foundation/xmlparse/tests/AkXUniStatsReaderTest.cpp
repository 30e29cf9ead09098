// The reading of UnivariateStats entries (the part of the statistics reader that does not
// depend on the foundation's statistics record).

#include "../src/AkXUniStatsReader.h"

#include "XmlDomTestUtil.h"
#include "XmlDumpUtil.h"
#include "xmlparse/AkPMMLParser.h"
#include "xmlparse/AkXDOMUtil.h"

#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ak_x_uni_stats_reader_test {

using namespace AkXML_820;
using namespace xmlparse_test;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
XERCES_CPP_NAMESPACE_USE

const double M = AkMV::kMissing;

// Passes every part of the record to the dump, so a difference in any of them shows up in the
// listing.
std::string DumpEntry(const AkXUniStatsData& d) {
    return DumpUniStats(d.name, d.totalFreq, d.categorical, d.summary, d.cutPoints, d.frequencies, d.openLeft);
}

// One UnivariateStats entry read from a model element holding it.
AkStatus ReadOne(const std::string& entry, AkXUniStatsData& data) {
    ParsedDoc d("<Model><ModelStats>" + entry + "</ModelStats></Model>");
    EXPECT_TRUE(d.ok()) << entry;
    // A null cursor asks for the first entry below ModelStats.
    DOMElement* cursor = nullptr;
    bool read = false;
    const AkStatus s = ReadNextUniStats(d.root(), cursor, data, read);
    // With an entry present the cursor ends up on it whether the read succeeds or fails, and
    // "read" is true exactly when the status is OK. The remaining outcome, OK with nothing read,
    // marks the end of the entries and cannot occur here.
    EXPECT_NE(cursor, nullptr);
    EXPECT_EQ(read, s.IsOK());
    return s;
}

// Builds an entry for field x with a total of 10. An empty array argument leaves the Array element
// out, and the numeric argument lets a test replace the whole NumericInfo element.
std::string Continuous(const std::string& intervals, const std::string& array = "",
                       const std::string& numeric = "<NumericInfo/>") {
    return "<UnivariateStats field='x'><Counts totalFreq='10'/>" + numeric + "<ContStats>" + intervals + array +
           "</ContStats></UnivariateStats>";
}

// A null argument leaves the attribute out altogether: Iv("closedOpen", "20", nullptr) gives an
// interval with a left margin of 20 and no rightMargin.
std::string Iv(const char* closure, const char* left, const char* right) {
    std::string s = "<Interval";
    if (closure) s += std::string(" closure='") + closure + "'";
    if (left) s += std::string(" leftMargin='") + left + "'";
    if (right) s += std::string(" rightMargin='") + right + "'";
    return s + "/>";
}

// A null type omits the attribute, which the reader treats differently from a type it does not
// accept (108 against 109).
std::string Arr(const char* values, const char* type = "real") {
    std::string s = "<Array";
    if (type) s += std::string(" type='") + type + "'";
    return s + ">" + values + "</Array>";
}

TEST(AkXUniStatsReader, FixtureStatisticsMatchTheListing) {
    AkPMMLParser reader;
    std::ifstream in(SharedDataPath("pmml/dictionary_and_stats.xml"), std::ios::binary);
    ASSERT_TRUE(reader.ParseToDOM(in).IsOK());
    DOMElement* model = GetFirstChildElmt(reader.GetRootElement(), "RegressionModel");
    ASSERT_NE(model, nullptr);
    std::ostringstream out;
    DOMElement* cursor = nullptr;
    // The bound keeps the test from running forever should the cursor fail to advance.
    for (int guard = 0; guard < 10; ++guard) {
        // A fresh record for each entry, so nothing from the one before can reach the listing.
        AkXUniStatsData data;
        bool read = false;
        const AkStatus s = ReadNextUniStats(model, cursor, data, read);
        if (!s.IsOK() || !read) {
            // The closing status is part of the compared text, so stopping early on an error shows
            // up as a difference.
            out << "end: " << Status(s) << "\n";
            break;
        }
        out << DumpEntry(data);
    }
    // Null only after a regular end; a failing entry would have kept the cursor.
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(out.str(), ReadFile(DataPath("dictionary_and_stats.unistats")));
}

TEST(AkXUniStatsReader, NoModelStatsEndsAtOnce) {
    ParsedDoc d("<Model><Other/></Model>");
    DOMElement* cursor = nullptr;
    AkXUniStatsData data;
    // Both start with values the call would not produce here: the name must survive, and "read"
    // must be set to false by the call itself.
    data.name = "kept";
    bool read = true;
    EXPECT_TRUE(ReadNextUniStats(d.root(), cursor, data, read).IsOK());
    EXPECT_FALSE(read);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(data.name, "kept");
}

// For a non-zero code the three last members are only filler and are not compared.
TEST(AkXUniStatsReader, Histograms) {
    struct Case {
        const char* label;
        std::string entry;
        long code;
        std::vector<double> cuts;
        std::vector<double> freqs;
        bool openLeft;
    };
    // Neighbouring intervals share a cut point, so 0-10, 10-20 and 20-open give the cuts 0, 10,
    // 20, M and three frequencies, always one cut more than bins. A gap is a bin of its own: 0-10
    // and 12-20 need three frequencies, and "1 2" gives 115. Code 108 stands for a missing
    // attribute, 113 for a missing element, 109 for a value that cannot be used, 114 for a bad
    // frequency, and 115 for intervals that do not fit each other or the array. Without intervals
    // the array is ignored.
    const Case cases[] = {
        {"closed-open with an open end",
         Continuous(Iv("closedOpen", "0", "10") + Iv("closedOpen", "10", "20") + Iv("closedOpen", "20", nullptr),
                    Arr("5 3 1")),
         0, {0, 10, 20, M}, {5, 3, 1}, false},
        {"open on the left", Continuous(Iv("openClosed", nullptr, "0") + Iv("openClosed", "0", "5"), Arr("1 2", "int")),
         0, {M, 0, 5}, {1, 2}, true},
        {"a gap is a bin", Continuous(Iv("closedOpen", "0", "10") + Iv("closedOpen", "12", "20"), Arr("1 0 2")), 0,
         {0, 10, 12, 20}, {1, 0, 2}, false},
        {"a gap needs its frequency", Continuous(Iv("closedOpen", "0", "10") + Iv("closedOpen", "12", "20"), Arr("1 2")),
         115, {}, {}, true},
        {"overlap", Continuous(Iv("closedOpen", "0", "10") + Iv("closedOpen", "5", "20"), Arr("1 2")), 115, {}, {}, true},
        {"mixed closures", Continuous(Iv("closedOpen", "0", "10") + Iv("openClosed", "10", "20"), Arr("1 2")), 115, {},
         {}, true},
        {"open left after the first", Continuous(Iv("closedOpen", "0", "10") + Iv("closedOpen", nullptr, "20"), Arr("1 2")),
         115, {}, {}, true},
        {"after an open right end", Continuous(Iv("closedOpen", "0", nullptr) + Iv("closedOpen", "10", "20"), Arr("1 2")),
         115, {}, {}, true},
        {"neither margin", Continuous(Iv("closedOpen", nullptr, nullptr), Arr("1")), 108, {}, {}, true},
        {"no closure", Continuous(Iv(nullptr, "0", "1"), Arr("1")), 108, {}, {}, true},
        {"left not below right", Continuous(Iv("closedOpen", "1", "1"), Arr("1")), 109, {}, {}, true},
        {"unreadable margin", Continuous(Iv("closedOpen", "a", "1"), Arr("1")), 109, {}, {}, true},
        {"any other closure is closed on the left", Continuous(Iv("closedClosed", "0", "1") + Iv("odd", "1", "2"), Arr("1 1")),
         0, {0, 1, 2}, {1, 1}, false},
        {"no array", Continuous(Iv("closedOpen", "0", "1")), 113, {}, {}, true},
        {"too many frequencies", Continuous(Iv("closedOpen", "0", "1"), Arr("1 2")), 115, {}, {}, true},
        {"array type string", Continuous(Iv("closedOpen", "0", "1"), Arr("1", "string")), 109, {}, {}, true},
        {"array without type", Continuous(Iv("closedOpen", "0", "1"), Arr("1", nullptr)), 108, {}, {}, true},
        {"negative frequency", Continuous(Iv("closedOpen", "0", "1"), Arr("-1", "int")), 114, {}, {}, true},
        {"NaN frequency", Continuous(Iv("closedOpen", "0", "1"), Arr("NaN")), 114, {}, {}, true},
        {"word among frequencies", Continuous(Iv("closedOpen", "0", "1"), Arr("x")), 114, {}, {}, true},
        {"no intervals", Continuous("", Arr("1 2 3")), 0, {}, {}, true},
    };
    for (const Case& c : cases) {
        AkXUniStatsData data;
        data.name = "kept";
        const AkStatus s = ReadOne(c.entry, data);
        EXPECT_EQ(s.GetErrorCode(), c.code) << c.label;
        if (c.code != 0) {
            EXPECT_EQ(data.name, "kept") << c.label;  // nothing taken from a failing entry
            continue;
        }
        EXPECT_EQ(data.name, "x") << c.label;
        EXPECT_FALSE(data.categorical) << c.label;
        // The elements are compared with ==, so a missing margin matches only because M equals
        // itself, which a NaN would not.
        EXPECT_EQ(data.cutPoints, c.cuts) << c.label;
        EXPECT_EQ(data.frequencies, c.freqs) << c.label;
        EXPECT_EQ(data.openLeft, c.openLeft) << c.label;
    }
}

TEST(AkXUniStatsReader, CountsSummariesAndCategories) {
    struct Case {
        const char* label;
        std::string entry;
        long code;
    };
    // Without a NumericInfo the entry is taken as categorical and needs DiscrStats with an Array.
    // The last three cases build a continuous entry and vary only its NumericInfo.
    const Case cases[] = {
        {"no field", "<UnivariateStats><Counts totalFreq='1'/><DiscrStats>" + Arr("1") + "</DiscrStats></UnivariateStats>", 108},
        {"no Counts", "<UnivariateStats field='x'><DiscrStats>" + Arr("1") + "</DiscrStats></UnivariateStats>", 113},
        {"no totalFreq", "<UnivariateStats field='x'><Counts/><DiscrStats>" + Arr("1") + "</DiscrStats></UnivariateStats>", 108},
        {"negative totalFreq", "<UnivariateStats field='x'><Counts totalFreq='-1'/><DiscrStats>" + Arr("1") + "</DiscrStats></UnivariateStats>", 109},
        {"NaN totalFreq", "<UnivariateStats field='x'><Counts totalFreq='NaN'/><DiscrStats>" + Arr("1") + "</DiscrStats></UnivariateStats>", 109},
        {"no DiscrStats", "<UnivariateStats field='x'><Counts totalFreq='1'/></UnivariateStats>", 113},
        {"DiscrStats without Array", "<UnivariateStats field='x'><Counts totalFreq='1'/><DiscrStats/></UnivariateStats>", 113},
        {"negative sd", Continuous("", "", "<NumericInfo standardDeviation='-1'/>"), 116},
        {"unreadable sd", Continuous("", "", "<NumericInfo standardDeviation='word'/>"), 109},
        {"unreadable minimum", Continuous("", "", "<NumericInfo minimum='1,5'/>"), 109},
    };
    for (const Case& c : cases) {
        AkXUniStatsData data;
        EXPECT_EQ(ReadOne(c.entry, data).GetErrorCode(), c.code) << c.label;
    }

    AkXUniStatsData data;
    // NumericInfo2 must not be mistaken for NumericInfo: names are matched whole, and the entry
    // stays categorical.
    ASSERT_TRUE(ReadOne("<UnivariateStats field='c'><Counts totalFreq='6'/><DiscrStats><Array type='int'>1 2 3</Array>"
                        "</DiscrStats><NumericInfo2/></UnivariateStats>",
                        data)
                    .IsOK());
    EXPECT_TRUE(data.categorical);
    EXPECT_EQ(data.totalFreq, 6);
    EXPECT_EQ(data.frequencies, (std::vector<double>{1, 2, 3}));

    // A NumericInfo without ContStats: a continuous record with its summary and no histogram.
    ASSERT_TRUE(ReadOne("<UnivariateStats field='n'><Counts totalFreq='4'/>"
                        "<NumericInfo minimum='1' maximum='7' mean='3.5' standardDeviation='NaN'/></UnivariateStats>",
                        data)
                    .IsOK());
    // The record still held the categorical entry before this read, so these checks also show that
    // its name, flag and frequencies 1, 2, 3 were replaced or cleared.
    EXPECT_EQ(data.name, "n");
    EXPECT_FALSE(data.categorical);
    EXPECT_EQ(data.totalFreq, 4);
    // The summary is ordered as minimum, maximum, mean and standard deviation.
    EXPECT_EQ(data.summary[0], 1);
    EXPECT_EQ(data.summary[1], 7);
    EXPECT_EQ(data.summary[2], 3.5);
    // A NaN deviation is taken as missing, while a negative one is refused with 116 and a word
    // with 109.
    EXPECT_EQ(data.summary[3], M);
    EXPECT_TRUE(data.cutPoints.empty());
    EXPECT_TRUE(data.frequencies.empty());
}

TEST(AkXUniStatsReader, TheCursorStaysOnAFailingEntry) {
    // The second entry has no Counts and must fail, with good entries on both sides of it and a
    // foreign element in between that has to be passed over.
    ParsedDoc d("<Model><ModelStats><UnivariateStats field='a'><Counts totalFreq='1'/><DiscrStats>" + Arr("1") +
                "</DiscrStats></UnivariateStats><Other/><UnivariateStats field='b'/>"
                "<UnivariateStats field='c'><Counts totalFreq='1'/><DiscrStats>" + Arr("1") +
                "</DiscrStats></UnivariateStats></ModelStats></Model>");
    ASSERT_TRUE(d.ok());
    DOMElement* cursor = nullptr;
    AkXUniStatsData data;
    bool read = false;
    ASSERT_TRUE(ReadNextUniStats(d.root(), cursor, data, read).IsOK());
    EXPECT_EQ(data.name, "a");
    EXPECT_EQ(ReadNextUniStats(d.root(), cursor, data, read).GetErrorCode(), 113);
    // The cursor names the entry that failed, while the record keeps the last good one. The next
    // call goes on behind the cursor, so a caller can report a bad entry and continue.
    EXPECT_EQ(ToUTF8(GetAttribute(cursor, "field")), "b");
    EXPECT_EQ(data.name, "a");
    ASSERT_TRUE(ReadNextUniStats(d.root(), cursor, data, read).IsOK());
    EXPECT_EQ(data.name, "c");
    EXPECT_TRUE(ReadNextUniStats(d.root(), cursor, data, read).IsOK());
    // Reaching the end is not an error. The cursor is null again, the same value that starts a
    // reading, so a loop has to stop on "read" or it would begin anew.
    EXPECT_FALSE(read);
    EXPECT_EQ(cursor, nullptr);
}

}  // namespace ak_x_uni_stats_reader_test
