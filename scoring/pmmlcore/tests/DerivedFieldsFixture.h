#ifndef PMMLCORE_TESTS_DERIVEDFIELDSFIXTURE_H
#define PMMLCORE_TESTS_DERIVEDFIELDSFIXTURE_H

// The derived-field fixture's files (data/derived_fields_input.csv and the golden values that
// tools/refgen/pmmlcore_derived_fields.py writes beside it), a case record refilled from each
// input row, and the comparison of a derived record with a golden row.
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreValue.h"

#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace derivedfixture {

using namespace AkVelmoraScore_820;

inline const double S = NumericValue::GetSysmisValue();


// Both sides compute the same definitions with other operations (numpy.interp against slope and
// intercept, for one), so the last bits may differ; the fixture keeps every value away from
// cancellation to zero.
inline constexpr double kRelativeTolerance = 1e-14;

// ---- the two files ------------------------------------------------------------------------

using quotedcsv::CsvField;
using quotedcsv::CsvRow;
using quotedcsv::CsvTable;
using quotedcsv::ParseNumber;
using quotedcsv::SplitLine;

inline CsvTable ReadCsv(const std::string& file) {
    return quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR "/data/") + file);
}

// ---- records ------------------------------------------------------------------------------

// One case record, laid out once and refilled for every row of the input file.
class RecordFiller {
public:
    explicit RecordFiller(const CsvTable& input) : fInput(input) {
        for (const char* name : {"age", "income", "size", "code", "colour", "name", "pos", "start"}) {
            fColumns.push_back(input.Column(name));
            fRecord.Add(name, nullptr);
        }
    }

    const ScoreCaseRecord* Fill(size_t row) {
        const CsvRow& fields = fInput.rows[row];
        int slot = 0;
        for (const char* number : {"age", "income", "size"}) {
            SetNumber(slot, fields[static_cast<size_t>(fColumns[static_cast<size_t>(slot)])]);
            EXPECT_EQ(fRecord.GetIndex(number), slot);
            ++slot;
        }
        for (const char* text : {"code", "colour", "name"}) {
            const CsvField& field = fields[static_cast<size_t>(fColumns[static_cast<size_t>(slot)])];
            if (field.IsBlank()) {
                fRecord.Remove(text); // the text is absent: the slot stays empty
            } else {
                EXPECT_TRUE(fRecord.SetValue(slot, field.text));
            }
            ++slot;
        }
        SetNumber(slot, fields[static_cast<size_t>(fColumns[static_cast<size_t>(slot)])]);
        ++slot;
        const CsvField& start = fields[static_cast<size_t>(fColumns[static_cast<size_t>(slot)])];
        const double seconds = start.IsBlank() ? S
                                               : DateTimeValue(start.text, ScoreDictVar::DT_DATE)
                                                     .GetDoubleValue(ScoreDictVar::DT_DATE);
        EXPECT_FALSE(!start.IsBlank() && seconds == S) << start.text;
        EXPECT_TRUE(fRecord.SetValue(slot, seconds, ScoreDictVar::DT_DATE));
        return &fRecord;
    }

private:
    void SetNumber(int slot, const CsvField& field) {
        EXPECT_TRUE(fRecord.SetValue(slot, field.IsBlank() ? S : ParseNumber(field.text)));
    }

    const CsvTable& fInput;
    std::vector<int> fColumns;
    CaseRecord fRecord;
};

// Compares the derived record with one golden row; says which dictionary and row failed.
inline void ExpectGoldenRow(const ScoreCaseRecord* derived, const CsvTable& golden, size_t row, const std::string& who) {
    ASSERT_NE(derived, nullptr);
    const CsvRow& expected = golden.rows[row];
    for (size_t c = 1; c < golden.header.size(); ++c) {
        const std::string& name = golden.header[c];
        SCOPED_TRACE(who + " row " + expected[0].text + " field " + name);
        const ScoreValue* value = derived->Get(name);
        ASSERT_NE(value, nullptr);
        const CsvField& want = expected[c];
        if (want.quoted) {
            ASSERT_EQ(value->GetType(), ScoreValue::STRING);
            EXPECT_EQ(value->GetString(), want.text);
        } else if (want.text == "sysmis") {
            ASSERT_EQ(value->GetType(), ScoreValue::NUMERIC);
            EXPECT_TRUE(value->IsSystemMissingValue()) << value->GetDouble();
        } else {
            ASSERT_EQ(value->GetType(), ScoreValue::NUMERIC);
            const double x = value->GetDouble();
            const double y = ParseNumber(want.text);
            EXPECT_LE(std::fabs(x - y), kRelativeTolerance * std::max(std::fabs(x), std::fabs(y)))
                << "got " << x << ", expected " << y;
        }
    }
}

} // namespace derivedfixture

#endif
