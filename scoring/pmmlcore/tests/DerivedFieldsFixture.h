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

// A field of the fixture files: a text in double quotes is kept as written; an unquoted empty
// field is a blank.
struct CsvField {
    std::string text;
    bool quoted = false;
    bool IsBlank() const { return !quoted && text.empty(); }
};

using CsvRow = std::vector<CsvField>;

inline CsvRow SplitLine(const std::string& line) {
    CsvRow fields;
    size_t i = 0;
    while (true) {
        CsvField field;
        if (i < line.size() && line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            field.text = line.substr(i + 1, end - i - 1);
            field.quoted = true;
            i = end + 1;
        } else {
            const size_t end = std::min(line.find(',', i), line.size());
            field.text = line.substr(i, end - i);
            i = end;
        }
        fields.push_back(field);
        if (i >= line.size()) return fields;
        ++i; // the comma
    }
}

struct CsvTable {
    std::vector<std::string> header;
    std::vector<CsvRow> rows;

    int Column(const std::string& name) const {
        for (size_t i = 0; i < header.size(); ++i) {
            if (header[i] == name) return static_cast<int>(i);
        }
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
};

inline CsvTable ReadCsv(const std::string& file) {
    CsvTable table;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/") + file);
    EXPECT_TRUE(in.good()) << file;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        CsvRow fields = SplitLine(line);
        if (first) {
            for (const CsvField& field : fields) table.header.push_back(field.text);
            first = false;
        } else {
            EXPECT_EQ(fields.size(), table.header.size()) << line;
            table.rows.push_back(fields);
        }
    }
    return table;
}

// Numbers in the classic form whatever the process locale is.
inline double ParseNumber(const std::string& text) {
    double x = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << "not a number: " << text;
    return x;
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
