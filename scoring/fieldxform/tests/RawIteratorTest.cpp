// The raw-record source through a transformation: the fixture's 30 rows over two passes against
// the golden values, a record that fails to transform (reason 3, after the records before it),
// a source that ends with a reason of its own, construction failures, new passes, the
// diagnostic line, and the progress report.
#include "fieldxform/AkTSFMProgressReporter.h"
#include "fieldxform/TSFMRawRecIterator.h"

#include "statbase/variables/AkVarList.h"

#include "FieldxformFixture.h"
#include "VectorRawRecordSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace raw_iterator_test {

using namespace AkTransformNS_8_0_0;
using namespace fxfixture;

aktest::VectorRawRecordSource FixtureSource(const Fixture& fx) {
    aktest::VectorRawRecordSource source;
    for (size_t row = 0; row < fx.input.rows.size(); ++row) source.Add(fx.RawRow(row));
    return source;
}

// The fields asked for: two originals among the derived ones.
std::vector<std::string> AskedNames(const Fixture& fx) {
    std::vector<std::string> names = fx.DerivedNames();
    names.insert(names.begin() + 3, "code");
    names.insert(names.begin(), "age");
    return names;
}

// One pass: every record against its golden row; the pass ends with reason 1.
void ExpectGoldenPass(TSFMRawRecIterator& iterator, const Fixture& fx, const std::vector<std::string>& names,
                      const std::string& pass) {
    const std::vector<std::string> derived = fx.DerivedNames();
    for (size_t row = 0; row < fx.input.rows.size(); ++row) {
        SCOPED_TRACE(pass + " row " + fx.Id(row));
        ASSERT_TRUE(iterator.HasMore());
        const RawRecord* record = iterator.NextRawRecord();
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->Size(), static_cast<int>(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            const auto at = std::find(derived.begin(), derived.end(), names[i]);
            if (at != derived.end()) {
                SCOPED_TRACE(names[i]);
                ExpectGoldenRaw((*record)[static_cast<int>(i)], fx.values.rows[row][static_cast<size_t>(at - derived.begin()) + 1]);
            }
        }
        EXPECT_EQ((*record)[0].storageType, 2);
        EXPECT_EQ((*record)[0].missing, fx.In(row, 0).IsBlank());
        EXPECT_EQ((*record)[4].text, fx.In(row, 3).text);
    }
    EXPECT_FALSE(iterator.HasMore());
    EXPECT_EQ(iterator.GetFailReason(), 1);
    EXPECT_EQ(iterator.NextRawRecord(), nullptr);
    EXPECT_EQ(iterator.Next(), nullptr);
}

TEST(RawIterator, GoldenRowsOverTwoPasses) {
    Fixture fx;
    aktest::VectorRawRecordSource source = FixtureSource(fx);
    const std::vector<std::string> names = AskedNames(fx);
    TSFMRawRecIterator iterator(source, fx.document, names);
    ASSERT_EQ(iterator.GetFailReason(), 0);
    ExpectGoldenPass(iterator, fx, names, "first pass");
    EXPECT_EQ(iterator.NewPass(), 0);
    ExpectGoldenPass(iterator, fx, names, "second pass");
    EXPECT_TRUE(iterator.GetStatus().IsOK());

    // The variable-list form asks for the same fields.
    AkXML_820::AkVarList fields;
    for (const std::string& name : names) ASSERT_GE(fields.AddContVar(name, name, AkXML_820::IAkVariable::InputRole), 0);
    aktest::VectorRawRecordSource again = FixtureSource(fx);
    TSFMRawRecIterator fromList(again, fx.document, fields);
    ExpectGoldenPass(fromList, fx, names, "variable list");
}

TEST(RawIterator, HandedOutRecordStaysUntilTheNextCall) {
    Fixture fx;
    aktest::VectorRawRecordSource source = FixtureSource(fx);
    TSFMRawRecIterator iterator(source, fx.document, std::vector<std::string>{"band", "score"});
    const RawRecord* first = iterator.NextRawRecord();
    ASSERT_NE(first, nullptr);
    const RawRecord kept = *first;
    // Reading ahead has transformed the second row already; the first record is untouched.
    EXPECT_EQ(source.Position(), 2);
    EXPECT_EQ((*first)[0].text, kept[0].text);
    EXPECT_EQ((*first)[1].realValue, kept[1].realValue);
    EXPECT_EQ(kept[0].text, "low");
    EXPECT_EQ(kept[1].realValue, 71.0);
}

// A record that fails to transform ends the pass with reason 3 once the records before it have
// been handed out; the transformation's status says why.
TEST(RawIterator, FailingRowEndsWithReasonThree) {
    Fixture fx;
    aktest::VectorRawRecordSource source;
    for (size_t row = 0; row < 8; ++row) {
        std::vector<RawData> raw = fx.RawRow(row);
        if (row == 5) raw[3] = aktest::RawReal(1.0); // a number for the text field code
        source.Add(raw);
    }
    TSFMRawRecIterator iterator(source, fx.document, std::vector<std::string>{"score"});
    for (size_t row = 0; row < 5; ++row) {
        ASSERT_TRUE(iterator.HasMore()) << row;
        const RawRecord* record = iterator.NextRawRecord();
        ASSERT_NE(record, nullptr);
        ExpectGoldenRaw((*record)[0], fx.values.rows[row][8]);
    }
    EXPECT_FALSE(iterator.HasMore());
    EXPECT_EQ(iterator.GetFailReason(), 3);
    EXPECT_EQ(iterator.NextRawRecord(), nullptr);
    EXPECT_EQ(iterator.GetStatus().GetErrorCode(), 279999);
    // The error stays in the transformation: a new pass fails at once.
    EXPECT_EQ(iterator.NewPass(), 3);
    EXPECT_EQ(iterator.NextRawRecord(), nullptr);
}

TEST(RawIterator, EndsOfTheSource) {
    Fixture fx;
    struct Case {
        const char* what;
        long endAt;
        int endReason;
        long nullAt;
        int handedOut;
        int reason;
    };
    const Case cases[] = {
        {"source ends with its own reason", 3, 7, -1, 3, 7},
        {"source ends with reason 1 early", 2, 1, -1, 2, 1},
        {"source hands out a null record", -1, 1, 4, 4, 1},
        {"source ends with a failure at once", 0, 9, -1, 0, 9},
    };
    for (const Case& c : cases) {
        aktest::VectorRawRecordSource source = FixtureSource(fx);
        source.EndAt(c.endAt, c.endReason);
        source.NullRecordAt(c.nullAt);
        TSFMRawRecIterator iterator(source, fx.document, std::vector<std::string>{"ageFilled"});
        int count = 0;
        while (iterator.NextRawRecord() != nullptr) ++count;
        EXPECT_EQ(count, c.handedOut) << c.what;
        EXPECT_EQ(iterator.GetFailReason(), c.reason) << c.what;
        EXPECT_TRUE(iterator.GetStatus().IsOK()) << c.what;
    }
    // An empty source: reason 1 right after construction.
    aktest::VectorRawRecordSource empty;
    TSFMRawRecIterator iterator(empty, fx.document, std::vector<std::string>{"ageFilled"});
    EXPECT_EQ(iterator.GetFailReason(), 1);
    EXPECT_FALSE(iterator.HasMore());
}

TEST(RawIterator, ConstructionFailuresAndNewPasses) {
    Fixture fx;
    const std::string noTransformations = "<PMML version=\"4.1\">" + Part(fx.document, "DataDictionary", "DataDictionary") + "</PMML>";
    struct Case {
        const char* what;
        std::string pmml;
        std::vector<std::string> names;
        long status;
    };
    const Case cases[] = {
        {"no TransformationDictionary", noTransformations, {"age"}, 270014},
        {"not a document", "<PMML", {"age"}, 270010},
        {"a name of neither dictionary", fx.document, {"age", "nowhere"}, 279991},
    };
    for (const Case& c : cases) {
        aktest::VectorRawRecordSource source = FixtureSource(fx);
        TSFMRawRecIterator iterator(source, c.pmml, c.names);
        EXPECT_EQ(iterator.GetFailReason(), 3) << c.what;
        EXPECT_FALSE(iterator.HasMore());
        EXPECT_EQ(iterator.NextRawRecord(), nullptr);
        EXPECT_EQ(iterator.Next(), nullptr);
        EXPECT_EQ(iterator.GetStatus().GetErrorCode(), c.status) << c.what;
        EXPECT_EQ(source.Position(), 0) << c.what; // nothing was read
        // A new pass restarts the source, and the read-ahead fails at once.
        EXPECT_EQ(iterator.NewPass(), 3) << c.what;
    }
    // A source that cannot start a new pass ends this one: 1, or its own reason.
    for (int refusal : {1, 5}) {
        aktest::VectorRawRecordSource source = FixtureSource(fx);
        TSFMRawRecIterator iterator(source, fx.document, std::vector<std::string>{"age"});
        ASSERT_NE(iterator.NextRawRecord(), nullptr);
        source.FailNewPassWith(refusal);
        EXPECT_EQ(iterator.NewPass(), refusal);
        EXPECT_FALSE(iterator.HasMore());
        EXPECT_EQ(iterator.NextRawRecord(), nullptr);
    }
}

TEST(RawIterator, DiagnosticLine) {
    std::string path = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") + "/fxlineXXXXXX";
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    close(fd);
    RawRecord record(6);
    record[0] = aktest::RawInteger(5);
    record[1] = aktest::RawReal(2.5);
    record[2] = aktest::RawText("abc");
    record[3] = aktest::RawMissing(0); // skipped
    record[4] = aktest::RawReal(86400, 4);
    record[5] = aktest::RawMissing(2); // the missing flag is not looked at
    record[5].realValue = -1.25;
    {
        std::ofstream out(path);
        out << "before";
        TSFMRawRecIterator::OutputRawRecord(out, record, 7);
    }
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "before\nNum=7; Values=5;2.5;abc;86400;-1.25;");
    std::remove(path.c_str());
}

TEST(RawIterator, ProgressReporter) {
    AkTSFMProgressReporter report;
    EXPECT_EQ(report.DiscreteMeasure("anything"), 1);
    EXPECT_EQ(report.ScaleMeasure("anything"), S);
    EXPECT_EQ(report.GetCurrentStepNum(), 0);
    report.SetCurrentStepNum(4);
    EXPECT_EQ(report.GetCurrentStepNum(), 4);
}

}  // namespace raw_iterator_test
