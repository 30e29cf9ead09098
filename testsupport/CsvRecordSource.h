#ifndef AK_TESTSUPPORT_CSVRECORDSOURCE_H
#define AK_TESTSUPPORT_CSVRECORDSOURCE_H

// A multi-pass record source over a CSV file on disk, as a host that streams its data would
// hand it to a builder: every pass reopens the file and reads it line by line, nothing is kept
// in memory between passes. The records hold the listed columns in the listed order, each
// encoded the way the variable list at the same index encodes it: a text categorical variable
// gives the code of the field's text (-1 for a text it does not know), a numeric categorical
// variable that knows its categories gives the code of the number, any other variable the
// number as written. A blank field is system-missing.
//
// CsvVarList makes the dictionary such a host would send: text columns as text categorical
// variables whose categories are the column's texts in sorted order (the codes the fixtures'
// CSV readers give them), columns that hold category codes already as numeric categorical
// variables of their category count, the other columns continuous over their observed range.

#include "QuotedCsv.h"

#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace aktest {

// The distinct texts of a column in sorted order.
inline std::vector<std::string> SortedLevels(const quotedcsv::CsvTable& table, int column) {
    std::set<std::string> seen;
    for (const quotedcsv::CsvRow& row : table.rows) seen.insert(row[static_cast<std::size_t>(column)].text);
    return std::vector<std::string>(seen.begin(), seen.end());
}

// One variable per listed column, in that order: a text categorical variable of the column's
// sorted texts where `coded` names the column, a numeric categorical variable of the given
// count (codes as written) where `codes` names it, else a continuous one over the column's
// range.
inline AkXML_820::AkVarList CsvVarList(const std::string& path, const std::vector<std::string>& columns,
                                       const std::set<std::string>& coded,
                                       const std::map<std::string, int>& codes = {}) {
    using AkXML_820::IAkVariable;
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(path);
    AkXML_820::AkVarList vars;
    for (const std::string& name : columns) {
        const int column = table.Column(name);
        int at = -1;
        if (coded.count(name)) {
            at = vars.AddCatVar(name, name, SortedLevels(table, column), IAkVariable::InputRole);
        } else if (codes.count(name)) {
            at = vars.AddCatVar(name, name, codes.at(name), IAkVariable::NumericCategoricalLevel,
                                IAkVariable::InputRole);
        } else {
            double low = 0.0, high = 0.0;
            for (std::size_t r = 0; r < table.rows.size(); ++r) {
                const double v = quotedcsv::ParseNumber(table.rows[r][static_cast<std::size_t>(column)].text);
                low = r == 0 ? v : std::min(low, v);
                high = r == 0 ? v : std::max(high, v);
            }
            at = vars.AddContVar(name, name, low, high, IAkVariable::InputRole, false, 0);
        }
        EXPECT_EQ(at, vars.Size() - 1) << name;
    }
    return vars;
}

class CsvRecordSource : public AkCommon_820::MultiPassRecordIter {
public:
    // The fail reason of a file that cannot be opened or lacks a listed column.
    static constexpr int kReadFailure = 3;

    // Opens the file and stands at its first record, as a host's source does before its first
    // pass. vars must outlive the source.
    CsvRecordSource(std::string path, std::vector<std::string> columns, const AkXML_820::AkVarList& vars)
        : fPath(std::move(path)), fvColumns(std::move(columns)), fpVars(&vars),
          fRecord(static_cast<int>(fvColumns.size())) {
        Open();
    }

    // Test hooks: the number of NewPass calls, and the records handed out since the last start.
    int PassCount() const { return fPasses; }
    long Position() const { return fNext; }

    int NewPass() override {
        ++fPasses;
        return Open();
    }

    bool HasMore() const override { return fReason == 0; }
    int GetFailReason() const override { return fReason; }

    AkCommon_820::Record* Next() override {
        if (!HasMore()) return nullptr;
        const quotedcsv::CsvRow fields = quotedcsv::SplitLine(fLine);
        if (!fvAt.empty()) {
            EXPECT_GT(fields.size(), *std::max_element(fvAt.begin(), fvAt.end())) << fLine;
        }
        for (std::size_t i = 0; i < fvAt.size(); ++i) {
            fRecord[static_cast<int>(i)] =
                fvAt[i] < fields.size() ? Encode(static_cast<int>(i), fields[fvAt[i]]) : AkCommon_820::AkMV::Missing();
        }
        ++fNext;
        ReadAhead();
        return &fRecord;
    }

    // Every record of one pass, as rows for a VectorRecordSource.
    std::vector<std::vector<double>> ReadAll() {
        std::vector<std::vector<double>> rows;
        if (NewPass() != 0) return rows;
        while (HasMore()) {
            const AkCommon_820::Record& r = *Next();
            rows.emplace_back(r.GetAll(), r.GetAll() + r.Size());
        }
        return rows;
    }

private:
    // (Re)opens the file, finds the listed columns in its header and reads the first record
    // ahead; the new fail reason.
    int Open() {
        fNext = 0;
        fIn.close();
        fIn.clear();
        fIn.open(fPath);
        std::string header;
        if (!fIn.good() || !std::getline(fIn, header)) return Fail();
        const quotedcsv::CsvRow names = quotedcsv::SplitLine(header);
        fvAt.clear();
        for (const std::string& column : fvColumns) {
            std::size_t k = 0;
            while (k < names.size() && names[k].text != column) ++k;
            if (k == names.size()) {
                ADD_FAILURE() << fPath << " has no column " << column;
                return Fail();
            }
            fvAt.push_back(k);
        }
        fReason = 0;
        ReadAhead();
        return fReason;
    }

    int Fail() {
        fReason = kReadFailure;
        return fReason;
    }

    // The next non-empty line into fLine; at the end of the file the source is exhausted.
    void ReadAhead() {
        while (std::getline(fIn, fLine)) {
            if (!fLine.empty() && fLine.back() == '\r') fLine.pop_back();
            if (!fLine.empty()) return;
        }
        fReason = 1;
    }

    double Encode(int i, const quotedcsv::CsvField& field) const {
        if (field.IsBlank()) return AkCommon_820::AkMV::Missing();
        const AkXML_820::IAkEncoder* encoder = fpVars->GetEncoderAt(i);
        if (encoder != nullptr && encoder->GetEncoderType() == AkXML_820::IAkEncoder::StringEncoderType)
            return encoder->EncodeConst(field.text);
        const double number = quotedcsv::ParseNumber(field.text);
        if (encoder != nullptr && encoder->GetEncoderType() == AkXML_820::IAkEncoder::CatNumEncoderType &&
            encoder->GetNumberOfCategories() > 0)
            return encoder->EncodeConst(number);
        return number;
    }

    std::string fPath;
    std::vector<std::string> fvColumns;
    const AkXML_820::AkVarList* fpVars;
    std::vector<std::size_t> fvAt;  // the file column of each listed column
    std::ifstream fIn;
    std::string fLine;               // the look-ahead line
    AkCommon_820::Record fRecord;
    int fReason = 1;
    long fNext = 0;
    int fPasses = 0;
};

} // namespace aktest

#endif
