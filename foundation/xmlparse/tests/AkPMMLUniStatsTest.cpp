// AkPMMLParser::FillUniStats: the univariate statistics of a model element read into the
// foundation's statistics records.

#include "xmlparse/AkPMMLParser.h"

#include "XmlDomTestUtil.h"
#include "XmlDumpUtil.h"
#include "xmlparse/AkXDOMUtil.h"

#include "statbase/core/AkMV.h"
#include "statbase/stats/AkUniStats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ak_pmml_uni_stats_test {

using namespace AkXML_820;
using namespace xmlparse_test;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
XERCES_CPP_NAMESPACE_USE

const double M = AkMV::kMissing;

// Flattens a record to the text that the expected strings use, so one comparison covers name,
// count, kind and statistics together. DumpUniStats takes the summary as a bare array, so the
// order minimum, maximum, mean, deviation has to stay. For a categorical record the text shows the
// total and the frequencies, no summary.
std::string DumpRecord(const AkUniStats& r) {
    const AkUniStats::SummStats& s = r.GetSummStats();
    const double summary[4] = {s.fMin, s.fMax, s.fMean, s.fStdDev};
    return DumpUniStats(r.GetVarName(), r.GetNumberOfCases(), r.IsCategorical(), summary, r.GetCutPoints(),
                        r.GetFrequencies(), r.AreIntervalsOpenLeft());
}

// A PMML document whose model element "Model" holds the given ModelStats content.
struct StatsDoc {
    // ASSERT macros return from the enclosing function and cannot be used in a constructor, so the
    // outcome is kept in status and chosen for the test to check before it reads anything.
    explicit StatsDoc(const std::string& stats) {
        std::istringstream in("<PMML><DataDictionary/><Model><ModelStats>" + stats + "</ModelStats></Model></PMML>");
        status = reader.ParseToDOM(in);
        model = GetFirstChildElmt(reader.GetRootElement(), "Model");
        chosen = reader.SetModelElmt(model);
    }
    AkPMMLParser reader;
    AkStatus status;
    DOMElement* model = nullptr;
    bool chosen = false;
};

// field, total and body go into the XML as they are, without escaping. A quote or an ampersand in
// a field name would make the whole document malformed.
std::string Entry(const char* field, const char* total, const std::string& body) {
    return std::string("<UnivariateStats field='") + field + "'><Counts totalFreq='" + total + "'/>" + body +
           "</UnivariateStats>";
}

// A record that a successful read must replace in every part.
AkUniStats Previous() {
    // The values are picked to differ from what the tests expect afterwards: continuous, 50 cases
    // (20 + 30), three cut points around two frequencies, and intervals not open on the left. A
    // part that a read forgot to replace would show.
    AkUniStats r("previous", 50, AkUniStats::SummStats(1, 9, 5, 2), {0, 5, 10}, {20, 30});
    r.SetIntervalsOpenLeft(false);
    return r;
}

TEST(AkPMMLUniStats, FixtureStatisticsMatchTheListing) {
    AkPMMLParser reader;
    std::ifstream in(SharedDataPath("pmml/dictionary_and_stats.xml"), std::ios::binary);
    ASSERT_TRUE(reader.ParseToDOM(in).IsOK());
    ASSERT_TRUE(reader.SetModelElmt(GetFirstChildElmt(reader.GetRootElement(), "RegressionModel")));
    // One record for all entries: each read must replace everything the one before left,
    // "age" (NumericInfo without ContStats) after the histogram of "income" in particular.
    AkUniStats record;
    std::ostringstream out;
    // A null cursor asks for the first entry. Each successful read moves it to the entry just
    // read, and OK together with a null cursor means that there are no more entries.
    DOMElement* cursor = nullptr;
    // The bound keeps a reader that never reports the end from hanging the test. The end itself
    // takes one call, so the fixture can hold at most nine entries; with more, the "end:" line
    // would be missing and the comparison would fail.
    for (int guard = 0; guard < 10; ++guard) {
        const AkStatus s = reader.FillUniStats(record, cursor);
        if (!s.IsOK() || cursor == nullptr) {
            out << "end: " << Status(s) << "\n";
            break;
        }
        EXPECT_TRUE(record.IsValid()) << record.GetVarName();
        out << DumpRecord(record);
    }
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(out.str(), ReadFile(DataPath("dictionary_and_stats.unistats")));
    // The end leaves the last record as it was.
    EXPECT_EQ(record.GetVarName(), "rating");
}

TEST(AkPMMLUniStats, NumericInfoWithoutContStatsStoresTheSummaryWithAnEmptyHistogram) {
    StatsDoc d(Entry("n", "4", "<NumericInfo minimum='1' maximum='7' mean='3.5'/>"));
    ASSERT_TRUE(d.status.IsOK());
    AkUniStats record = Previous();
    DOMElement* cursor = nullptr;
    ASSERT_TRUE(d.reader.FillUniStats(record, cursor).IsOK());
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(record.GetVarName(), "n");
    EXPECT_FALSE(record.IsCategorical());
    EXPECT_EQ(record.GetNumberOfCases(), 4);
    EXPECT_EQ(record.GetSummStats().fMin, 1);
    EXPECT_EQ(record.GetSummStats().fMax, 7);
    EXPECT_EQ(record.GetSummStats().fMean, 3.5);
    // No standardDeviation is given, so the field holds the missing value. A plain 0 would read as
    // a real deviation.
    EXPECT_EQ(record.GetSummStats().fStdDev, M);
    EXPECT_TRUE(record.GetCutPoints().empty());
    EXPECT_TRUE(record.GetFrequencies().empty());
    // Previous() set this flag to false, so true here shows that the read resets it even when
    // there are no intervals.
    EXPECT_TRUE(record.AreIntervalsOpenLeft());
    EXPECT_TRUE(record.IsValid());
}

TEST(AkPMMLUniStats, CallOrderStatuses) {
    DOMElement* cursor = nullptr;
    // Record and cursor are shared by all the calls below, so the closing comparisons with
    // Previous() cover the failing calls together.
    AkUniStats record = Previous();

    AkPMMLParser unparsed;  // no document
    EXPECT_FALSE(unparsed.SetModelElmt(nullptr));
    EXPECT_EQ(unparsed.FillUniStats(record, cursor).GetErrorCode(), 107);

    AkPMMLParser failed;  // the reader's own status comes first
    std::istringstream broken("<PMML><DataDictionary>");
    EXPECT_EQ(failed.ParseToDOM(broken).GetErrorCode(), 104);
    EXPECT_EQ(failed.FillUniStats(record, cursor).GetErrorCode(), 104);

    StatsDoc d(Entry("c", "1", "<DiscrStats><Array type='int'>1</Array></DiscrStats>"));
    // The choice has to succeed here; otherwise the 112 further down could come from a model
    // element that was never set.
    ASSERT_TRUE(d.chosen);
    std::istringstream again("<PMML><DataDictionary/><Model/></PMML>");
    ASSERT_TRUE(d.reader.ParseToDOM(again).IsOK());  // a new parse forgets the model element
    EXPECT_EQ(d.reader.FillUniStats(record, cursor).GetErrorCode(), 112);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(DumpRecord(record), DumpRecord(Previous()));

    // A model element without ModelStats: OK at once, nothing read.
    ASSERT_TRUE(d.reader.SetModelElmt(GetFirstChildElmt(d.reader.GetRootElement(), "Model")));
    // OK with a null cursor is also the answer after the last entry, so a reading loop needs no
    // special case for a model without statistics.
    EXPECT_TRUE(d.reader.FillUniStats(record, cursor).IsOK());
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(DumpRecord(record), DumpRecord(Previous()));
}

TEST(AkPMMLUniStats, RecordsThatFailTheValidityTestAnswer116) {
    struct Case {
        const char* label;
        std::string entry;
    };
    const Case cases[] = {
        {"minimum above maximum", Entry("v", "10", "<NumericInfo minimum='5' maximum='1'/>")},
        {"a deviation from one case", Entry("v", "1", "<NumericInfo standardDeviation='0'/>")},
        {"a mean without cases", Entry("v", "0", "<NumericInfo mean='2'/>")},
    };
    for (const Case& c : cases) {
        StatsDoc d(c.entry);
        ASSERT_TRUE(d.chosen) << c.label;
        AkUniStats record = Previous();
        DOMElement* cursor = nullptr;
        // 116 comes after the entry has been copied, so the caller's old record is gone by then.
        // Code that needs the old values on failure has to read into a separate record.
        EXPECT_EQ(d.reader.FillUniStats(record, cursor).GetErrorCode(), 116) << c.label;
        // The record was built before the test: it holds the failing entry.
        EXPECT_EQ(record.GetVarName(), "v") << c.label;
        EXPECT_FALSE(record.IsValid()) << c.label;
        EXPECT_EQ(ToUTF8(GetAttribute(cursor, "field")), "v") << c.label;
    }
}

TEST(AkPMMLUniStats, AFailingEntryLeavesTheRecordAndHoldsTheCursor) {
    const std::string good = Entry("a", "3", "<DiscrStats><Array type='int'>1 2</Array></DiscrStats>");
    // The first interval ends at 10 and the second starts at 5, so they overlap and no single row
    // of cut points can describe them.
    const std::string overlap = Entry("b", "3",
                                      "<NumericInfo/><ContStats><Interval closure='closedOpen' leftMargin='0' "
                                      "rightMargin='10'/><Interval closure='closedOpen' leftMargin='5' "
                                      "rightMargin='20'/><Array type='real'>1 2</Array></ContStats>");
    // The first interval has no left margin and is therefore unbounded below; its cut point
    // becomes the missing value, -DBL_MAX. Two intervals give three cut points, -DBL_MAX, 0 and 5,
    // and the frequencies 4 + 5 match the total of 9.
    const std::string histogram = Entry("c", "9",
                                        "<NumericInfo/><ContStats><Interval closure='openClosed' rightMargin='0'/>"
                                        "<Interval closure='openClosed' leftMargin='0' rightMargin='5'/>"
                                        "<Array type='real'>4 5</Array></ContStats>");
    StatsDoc d(good + overlap + histogram);
    ASSERT_TRUE(d.chosen);
    AkUniStats record = Previous();
    DOMElement* cursor = nullptr;

    ASSERT_TRUE(d.reader.FillUniStats(record, cursor).IsOK());
    EXPECT_EQ(DumpRecord(record), "\"a\" total 3 categorical\n    frequencies [1 2]\n");

    // Unlike a 116, this failure leaves the record untouched: it still holds "a" while the cursor
    // already stands on "b". That cursor position is what lets the next call move on to "c".
    EXPECT_EQ(d.reader.FillUniStats(record, cursor).GetErrorCode(), 115);
    EXPECT_EQ(ToUTF8(GetAttribute(cursor, "field")), "b");
    EXPECT_EQ(DumpRecord(record), "\"a\" total 3 categorical\n    frequencies [1 2]\n");

    // The caller may go on after the failing entry.
    ASSERT_TRUE(d.reader.FillUniStats(record, cursor).IsOK());
    EXPECT_EQ(DumpRecord(record),
              "\"c\" total 9 continuous min -DBL_MAX max -DBL_MAX mean -DBL_MAX sd -DBL_MAX\n"
              "    cut points [-DBL_MAX 0 5] frequencies [4 5] open left true\n");

    EXPECT_TRUE(d.reader.FillUniStats(record, cursor).IsOK());
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(record.GetVarName(), "c");
}

}  // namespace ak_pmml_uni_stats_test
