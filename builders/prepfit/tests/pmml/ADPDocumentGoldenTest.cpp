// The documents of the three fixture builds against their reviewed golden files
// (tests/data/documents), with the time stamp and processing time masked, and valid against
// pmml-4-1.xsd; the golden documents read by the scoring core (through fieldxform) against an
// independent reading under standard PMML 4.1 (tools/refgen/prepfit_documents.py,
// tests/data/documents_python.csv), and the calendar and clock definitions that reading
// evaluated against the rules' conversions (tests/data/calendar_python.csv).
#include "pmml/ADPFixtureDocuments.h"

#include "prepfit/settings/ADPDateTimeConversion.h"

#include "fieldxform/AkTransformation.h"

#include "statistics/ADPStatisticsFixture.h"

#include "PmmlDocumentText.h"
#include "QuotedCsv.h"
#include "SchemaLint.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace adp_document_golden_test {

TEST(ADPDocumentGoldenTest, FixtureBuildsEqualTheirGoldenDocuments) {
    const adptest::FixtureDocuments documents;
    const std::string xmllint = aktest::FindXmllint();
    const std::string schema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";
    for (const adptest::FixtureDocument& d : documents.All()) {
        const std::string text = adptest::ExportedDocument(*d.process);
        const std::string golden = aktest::ReadTextFile(adptest::GoldenDocumentPath(d.name));
        ASSERT_FALSE(golden.empty()) << d.name;
        // Compared as a whole, but a difference is reported by its first line, not the megabytes.
        const std::string masked = adptest::MaskVarying(text);
        if (masked != golden) {
            size_t at = 0;
            while (at < masked.size() && at < golden.size() && masked[at] == golden[at]) ++at;
            const size_t line = masked.rfind('\n', at) == std::string::npos ? 0 : masked.rfind('\n', at) + 1;
            ADD_FAILURE() << d.name << " differs from its golden file at byte " << at << ": "
                          << masked.substr(line, masked.find('\n', at) - line);
        }
        if (xmllint.empty()) continue;
        const aktest::LintResult lint = aktest::Validate(xmllint, schema, text);
        EXPECT_EQ(lint.exitCode, 0) << d.name << " " << lint.output;
    }
}

// The standard reading's value of each derived field of each row, by document: field names in
// document order, then per row the value texts ("missing", "invalid", a quoted text, a number).
struct StandardReading {
    std::vector<std::string> fields;
    std::vector<std::vector<quotedcsv::CsvField>> rows;
};

std::map<std::string, StandardReading> ReadStandardReading() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/documents_python.csv");
    std::map<std::string, StandardReading> byDocument;
    for (const quotedcsv::CsvRow& row : table.rows) {
        StandardReading& reading = byDocument[row[0].text];
        const size_t r = static_cast<size_t>(std::stoi(row[1].text));
        if (r == 0) reading.fields.push_back(row[2].text);
        if (reading.rows.size() <= r) reading.rows.resize(r + 1);
        reading.rows[r].push_back(row[3]);
    }
    return byDocument;
}

// Every derived value the core computes from a golden document equals the standard reading's
// (numbers to 1e-12 relative, texts exactly), but where the input is invalid under the data
// dictionary (the reading leaves those to the consumer's treatment of invalid values) and for
// the differences listed, each the core's by design:
// - "trimend": the document defines it as returning its argument, as the definition of the
//   library says; the core runs its own built-in of that name, which removes trailing blanks.
//   So "ann " (row 0) and "eve  " (row 6) keep their blanks in the standard reading and the
//   replacement copies them; the reordering then finds no row for them (missing).
// - a text field's user-missing value ("n/a", rows 3 and 7): the core hands the text to the
//   function instead of a missing value, so the replacement by "bob" does not take place and
//   the reordering finds no row for "n/a".
TEST(ADPDocumentGoldenTest, ScoringCoreAgreesWithTheStandardReading) {
    const adptest::FixtureDocuments documents;
    const std::map<std::string, StandardReading> readings = ReadStandardReading();
    const std::map<std::string, std::vector<std::string>> byDesign = {
        {"prep_nominal", {}},
        {"prep_continuous", {}},
        {"prep_datetime",
         {"name_TrimString row 0", "name_TrimString_ReplaceMissingNominal row 0", "name_transformed row 0",
          "name_TrimString row 3", "name_TrimString_ReplaceMissingNominal row 3", "name_transformed row 3", "name_TrimString row 6", "name_TrimString_ReplaceMissingNominal row 6", "name_transformed row 6",
          "name_TrimString row 7", "name_TrimString_ReplaceMissingNominal row 7", "name_transformed row 7"}},
    };
    for (const adptest::FixtureDocument& d : documents.All()) {
        const StandardReading& reading = readings.at(d.name);
        ASSERT_EQ(reading.rows.size(), d.rows.size()) << d.name;
        AkTransformNS_8_0_0::AkTransformation transformation;
        std::istringstream in(aktest::ReadTextFile(adptest::GoldenDocumentPath(d.name)));
        ASSERT_TRUE(transformation.AddPMML(in, true).IsOK()) << d.name;
        AkCommon_820::RawRecord output(0);
        ASSERT_TRUE(transformation.GetVariableInfo(output, reading.fields).IsOK()) << d.name;
        std::vector<std::string> differences;
        int compared = 0;
        for (size_t r = 0; r < d.rows.size(); ++r) {
            ASSERT_TRUE(transformation.Transform(adptest::RecordOf(d.rows[r]), output).IsOK()) << d.name << " row " << r;
            for (size_t k = 0; k < reading.fields.size(); ++k) {
                const quotedcsv::CsvField& expected = reading.rows[r][k];
                const AkCommon_820::RawData& core = output[static_cast<int>(k)];
                const std::string where = reading.fields[k] + " row " + std::to_string(r);
                if (!expected.quoted && expected.text == "invalid") continue;
                bool same = false;
                if (!expected.quoted && expected.text == "missing") {
                    // A text is never missing in the core: a missing text result is the empty text.
                    same = core.missing || (core.storageType == 3 && core.text.empty());
                } else if (core.missing) {
                    same = false;
                } else if (core.storageType == 3) {
                    same = expected.quoted && core.text == expected.text;
                } else {
                    const double x = core.storageType == 1 ? static_cast<double>(core.intValue) : core.realValue;
                    same = adptest::Near(x, quotedcsv::ParseNumber(expected.text), 1e-12);
                }
                ++compared;
                if (!same) differences.push_back(where);
            }
        }
        EXPECT_GT(compared, 0) << d.name;
        EXPECT_EQ(differences, byDesign.at(d.name)) << d.name;
    }
}

// The calendar and clock definitions as the standard reading evaluated them (every whole day
// count of R's calendar, checked there, fractional counts, and second counts negative,
// fractional and beyond a day) give the rules' conversions.
TEST(ADPDocumentGoldenTest, CalendarAndClockDefinitionsEqualTheRules) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/calendar_python.csv");
    ASSERT_GT(table.rows.size(), 1600u);
    int dates = 0, times = 0;
    for (const quotedcsv::CsvRow& row : table.rows) {
        const double count = quotedcsv::ParseNumber(row[1].text);
        int64_t a = 0, b = 0, c = 0;
        if (row[0].text == "date") {
            AkADP_8_0_0::CalendarOfDayCount(count, a, b, c);
            ++dates;
        } else {
            AkADP_8_0_0::ClockOfSecondCount(count, a, b, c);
            ++times;
        }
        EXPECT_EQ(std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c),
                  row[2].text + "," + row[3].text + "," + row[4].text) << row[0].text << " " << row[1].text;
    }
    EXPECT_GT(dates, 1600);
    EXPECT_GT(times, 10);
}

}  // namespace adp_document_golden_test
