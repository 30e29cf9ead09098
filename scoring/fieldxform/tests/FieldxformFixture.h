#ifndef FIELDXFORM_TESTS_FIELDXFORMFIXTURE_H
#define FIELDXFORM_TESTS_FIELDXFORMFIXTURE_H

// The derived-field fixture of the scoring core as the transformation component's tests use it:
// its PMML document (testdata/pmml/derived_fields.xml: eight data fields, sixteen derived
// fields), its 30 input rows (scoring/pmmlcore/tests/data/derived_fields_input.csv) in the three
// record forms of the component, and the golden values of tools/refgen/fieldxform_derived_fields.py
// (data/fieldxform_derived_python.csv, data/fieldxform_derived_texts_python.csv).
#include "VectorRawRecordSource.h"

#include "statbase/core/Record.h"
#include "statbase/core/Value.h"
#include "statbase/core/ValueRecord.h"

#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fxfixture {

using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

inline constexpr double S = -1.7976931348623157e308;
// The reference computes the same definitions with other operations (numpy.interp against
// slope and intercept), so the last bits may differ; every value stays away from cancellation.
inline constexpr double kRelativeTolerance = 1e-14;

inline const std::string kDocumentPath = AK_TESTDATA_DIR "/pmml/derived_fields.xml";

// The data dictionary's fields in order, and which of them are texts.
inline const std::vector<std::string> kOriginalNames = {"age", "income", "size", "code",
                                                        "colour", "name", "pos", "start"};
inline bool IsTextField(const std::string& name) { return name == "code" || name == "colour" || name == "name"; }

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The element <tag>...</tag> of a document, its tag renamed to root.
inline std::string Part(const std::string& document, const std::string& tag, const std::string& root) {
    const size_t begin = document.find("<" + tag + ">") != std::string::npos ? document.find("<" + tag + ">")
                                                                           : document.find("<" + tag + " ");
    const std::string close = "</" + tag + ">";
    const size_t end = document.find(close);
    EXPECT_NE(begin, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    std::string part = document.substr(begin, end + close.size() - begin);
    part.replace(part.size() - close.size(), close.size(), "</" + root + ">");
    part.replace(1, tag.size(), root);
    return part;
}

// ---- the CSV files -------------------------------------------------------------------------

using quotedcsv::CsvField;
using quotedcsv::CsvRow;
using quotedcsv::CsvTable;
using quotedcsv::ParseNumber;
using quotedcsv::SplitLine;

inline CsvTable ReadCsv(const std::string& path) {
    std::istringstream in(ReadFile(path));
    return quotedcsv::ReadCsv(in);
}

// Days from 1970-01-01 of a proleptic Gregorian date (the civil-from-days inverse of the
// well-known era algorithm), written here so that the test does not lean on the scoring core.
inline int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// "YYYY-MM-DD" as seconds since 1970-01-01, the number of a PMML "date" field.
inline double DateSeconds(const std::string& text) {
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d), 3) << text;
    return static_cast<double>(DaysFromCivil(y, m, d)) * 86400.0;
}

// ---- the inputs in the component's forms -----------------------------------------------------

struct Fixture {
    CsvTable input = ReadCsv(AK_PMMLCORE_TEST_DATA_DIR "/derived_fields_input.csv");
    CsvTable values = ReadCsv(AK_SOURCE_TESTS_DIR "/data/fieldxform_derived_python.csv");
    CsvTable texts = ReadCsv(AK_SOURCE_TESTS_DIR "/data/fieldxform_derived_texts_python.csv");
    std::string document = ReadFile(kDocumentPath);

    // The input field of an original field in a row (column 0 is the id).
    const CsvField& In(size_t row, size_t field) const { return input.rows[row][field + 1]; }
    // The derived-field names in evaluation order, as the golden files name them.
    std::vector<std::string> DerivedNames() const { return {values.header.begin() + 1, values.header.end()}; }
    std::string Id(size_t row) const { return input.rows[row][0].text; }

    // The number of an original numeric or date field; S for a blank.
    double Number(size_t row, size_t field) const {
        const CsvField& f = In(row, field);
        if (f.IsBlank()) return S;
        return kOriginalNames[field] == "start" ? DateSeconds(f.text) : ParseNumber(f.text);
    }

    // Fills the original fields of a value record: numbers and dates as reals, texts as texts,
    // blanks as null values.
    void FillValues(size_t row, ValueRecord& record) const {
        for (size_t f = 0; f < kOriginalNames.size(); ++f) {
            const CsvField& field = In(row, f);
            Value& slot = record[kOriginalNames[f]];
            if (field.IsBlank()) {
                slot = Value();
            } else if (IsTextField(kOriginalNames[f])) {
                slot = field.text;
            } else {
                slot = Number(row, f);
            }
        }
    }

    // The raw input record: reals (2), texts (3), dates (4); a blank is marked missing (a blank
    // text is an empty text of type 3).
    std::vector<RawData> RawRow(size_t row) const {
        std::vector<RawData> raw;
        for (size_t f = 0; f < kOriginalNames.size(); ++f) {
            const CsvField& field = In(row, f);
            const bool text = IsTextField(kOriginalNames[f]);
            const int type = text ? 3 : kOriginalNames[f] == "start" ? 4 : 2;
            if (text) {
                RawData d = aktest::RawText(field.text);
                d.missing = field.IsBlank();
                raw.push_back(d);
            } else {
                raw.push_back(field.IsBlank() ? aktest::RawMissing(type) : aktest::RawReal(Number(row, f), type));
            }
        }
        return raw;
    }

    // The text input: numbers as written, the date as its seconds, a blank as the empty text.
    std::vector<std::string> TextRow(size_t row) const {
        std::vector<std::string> texts;
        for (size_t f = 0; f < kOriginalNames.size(); ++f) {
            const CsvField& field = In(row, f);
            if (kOriginalNames[f] == "start" && !field.IsBlank()) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%.17g", DateSeconds(field.text));
                texts.push_back(buffer);
            } else {
                texts.push_back(field.text);
            }
        }
        return texts;
    }
};

// ---- comparisons -----------------------------------------------------------------------------

inline void ExpectNumber(double got, const std::string& want) {
    const double y = ParseNumber(want);
    EXPECT_LE(std::fabs(got - y), kRelativeTolerance * std::max(std::fabs(got), std::fabs(y)))
        << "got " << got << ", expected " << want;
}

// A value-record value against a golden field: texts exactly, the missing number, numbers.
inline void ExpectGoldenValue(const Value& got, const CsvField& want) {
    if (want.quoted) {
        ASSERT_EQ(got.GetType(), Value::STRING_TYPE);
        EXPECT_EQ(got.GetString(), want.text);
    } else {
        ASSERT_EQ(got.GetType(), Value::REAL_TYPE);
        if (want.text == "sysmis") {
            EXPECT_EQ(got.GetReal(), S);
        } else {
            ExpectNumber(got.GetReal(), want.text);
        }
    }
}

// A raw output slot against a golden field: the slot keeps the type of its layout (2 for the
// fixture's "double" fields, 3 for texts) and is marked missing only for the missing number.
inline void ExpectGoldenRaw(const RawData& got, const CsvField& want) {
    if (want.quoted) {
        EXPECT_EQ(got.storageType, 3);
        EXPECT_FALSE(got.missing);
        EXPECT_EQ(got.text, want.text);
    } else {
        EXPECT_EQ(got.storageType, 2);
        if (want.text == "sysmis") {
            EXPECT_TRUE(got.missing);
        } else {
            EXPECT_FALSE(got.missing);
            ExpectNumber(got.realValue, want.text);
        }
    }
}

} // namespace fxfixture

#endif
