#ifndef AUTOLINFIT_TESTS_ALMTESTDICTIONARY_H
#define AUTOLINFIT_TESTS_ALMTESTDICTIONARY_H

// Inputs of automatic linear modeling written in a few lines, shared by the library's tests:
//
// - SettingsTree: a flat settings tree built by chained calls, as the host fills it:
//     SettingsTree().Text("TargetField", "mpg").Texts("InputFieldList", {"wt", "cyl"}).Flag("Intercept", true)
// - Dictionary: a field dictionary of continuous, numeric and text categorical, weight and
//   identifier fields with the roles and recorded ranges a host would send:
//     Dictionary().Cont("y", 0, 10).Num("a", {1, 2, 3}).Str("s", {"u", "v"}).Weight("f").Get()
// - KindsDictionary(): one small dictionary with a field of every kind the settings tell apart.
// - The mtcars fixture (testdata/mtcars.csv, R's datasets::mtcars): MtcarsDictionary() and
//   MtcarsRows(), whose records match the dictionary field by field.

#include "QuotedCsv.h"

#include "statbase/core/AkMV.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace almtest {

using AkXML_820::IAkVariable;

// A flat settings tree. Each call replaces an earlier setting of the key.
class SettingsTree {
public:
    SettingsTree& Text(const std::string& key, const std::string& text) {
        fSettings.AddSetting(key, text, true);
        return *this;
    }
    SettingsTree& Number(const std::string& key, double value) {
        fSettings.AddSetting(key, value, true);
        return *this;
    }
    // A boolean as the host sends it: 1 or 0.
    SettingsTree& Flag(const std::string& key, bool on) { return Number(key, on ? 1.0 : 0.0); }
    SettingsTree& Texts(const std::string& key, const std::vector<std::string>& texts) {
        fSettings.AddSetting(key, texts, true);
        return *this;
    }
    SettingsTree& Remove(const std::string& key) {
        fSettings.RemoveSetting(key, true);
        return *this;
    }
    const AkXML_820::AkSettings& Get() const { return fSettings; }

private:
    AkXML_820::AkSettings fSettings;
};

// A field dictionary in dictionary order. Every adder expects its field to be new (a taken name
// fails the test). Roles default to input; the recorded range of a continuous field defaults to
// unknown.
class Dictionary {
public:
    // A continuous field with a recorded range.
    Dictionary& Cont(const std::string& name, double min, double max,
                     IAkVariable::VariableRole role = IAkVariable::InputRole) {
        return Check(name, fList.AddContVar(name, name, min, max, role, false, 0));
    }
    // A continuous field whose range the host did not record.
    Dictionary& ContUnknownRange(const std::string& name, IAkVariable::VariableRole role = IAkVariable::InputRole) {
        return Check(name, fList.AddContVar(name, name, role));
    }
    // A numeric categorical field of these values (codes 0, 1, ... in this order).
    Dictionary& Num(const std::string& name, const std::vector<double>& values,
                    IAkVariable::VariableRole role = IAkVariable::InputRole) {
        return Check(name, fList.AddCatVar(name, name, values, role));
    }
    // A text categorical field of these values (codes 0, 1, ... in this order).
    // A text field: a host declares its values stored as strings.
    Dictionary& Str(const std::string& name, const std::vector<std::string>& values,
                    IAkVariable::VariableRole role = IAkVariable::InputRole) {
        Check(name, fList.AddCatVar(name, name, values, role));
        fList.GetVarAt(fList.Size() - 1)->SetVariableStorage(IAkVariable::StringStorage);
        return *this;
    }
    // A field of the given level with a category count and no categories (level 0: a field
    // whose measure level the host does not know).
    Dictionary& Level(const std::string& name, IAkVariable::MeasureLevel level, int nCategories,
                      IAkVariable::VariableRole role = IAkVariable::InputRole) {
        return Check(name, fList.AddCatVar(name, name, nCategories, level, role));
    }
    // The dictionary's one frequency weight field (measure level 4).
    Dictionary& Weight(const std::string& name) {
        return Check(name, fList.SetWeightVar(name, name, IAkVariable::AsIsWeight));
    }
    Dictionary& Counts(double unweighted, double weighted) {
        fList.SetUnWeightedCount(unweighted);
        fList.SetWeightedCount(weighted);
        return *this;
    }
    AkXML_820::AkVarList& Get() { return fList; }

private:
    Dictionary& Check(const std::string& name, int index) {
        EXPECT_EQ(index, fList.Size() - 1) << "field " << name << " not added at the end";
        return *this;
    }

    AkXML_820::AkVarList fList;
};

// A dictionary of one field of each kind the settings checks tell apart, with 20 records
// counted:
//   0 y   continuous 0..10, target response      7 w   frequency weight (the dictionary's)
//   1 x1  continuous 1..5, input                  8 rw  continuous 0.5..2, input
//   2 x2  continuous 0..1, input                  9 id  continuous 1..100, record identifier
//   3 a   numeric categorical 1, 2, 3, input     10 yc  continuous 3..3 (constant), unused
//   4 s   text categorical "u", "v", input       11 lv  measure level unknown, unused
//   5 k   continuous 2..2 (constant), unused     12 ym  continuous, both bounds missing, unused
//   6 c1  numeric categorical of the one value 7, unused
inline AkXML_820::AkVarList KindsDictionary() {
    const double missing = AkCommon_820::AkMV::Missing();
    Dictionary d;
    d.Cont("y", 0, 10, IAkVariable::TargetResponseRole)
        .Cont("x1", 1, 5)
        .Cont("x2", 0, 1)
        .Num("a", {1, 2, 3})
        .Str("s", {"u", "v"})
        .Cont("k", 2, 2, IAkVariable::UnusedRole)
        .Num("c1", {7}, IAkVariable::UnusedRole)
        .Weight("w")
        .Cont("rw", 0.5, 2)
        .Cont("id", 1, 100, IAkVariable::RecordIDRole)
        .Cont("yc", 3, 3, IAkVariable::UnusedRole)
        .Level("lv", IAkVariable::UnknownMeasureLevel, 0, IAkVariable::UnusedRole)
        .Cont("ym", missing, missing, IAkVariable::UnusedRole)
        .Counts(20, 20);
    return d.Get();
}

// ---- The mtcars fixture ----

// The fields of MtcarsDictionary, in dictionary (and record) order: the CSV's columns, then
// three added fields.
enum MtcarsField : int {
    kModel = 0, // text categorical, role record identifier: the car's name (32 categories, sorted)
    kMpg,       // continuous, role target response
    kCyl,       // numeric categorical 4, 6, 8
    kDisp,
    kHp,
    kDrat,
    kWt,
    kQsec,
    kVs,
    kAm,
    kGear,      // numeric categorical 3, 4, 5
    kCarb,
    kFreq,      // frequency weight (level 4): 1 + (row % 3), row counted from 0
    kRegw,      // continuous, role unused: regression weight 1 + (row % 4) / 4
    kId,        // continuous, role record identifier: row + 1
    kMtcarsFieldCount
};

inline std::string MtcarsPath() { return std::string(AK_TESTDATA_DIR) + "/mtcars.csv"; }

// Names of the fields of MtcarsDictionary in order.
inline const std::vector<std::string>& MtcarsFieldNames() {
    static const std::vector<std::string> names{"model", "mpg", "cyl",  "disp", "hp",   "drat", "wt", "qsec",
                                                "vs",    "am",  "gear", "carb", "freq", "regw", "id"};
    return names;
}

// The added columns of row r (from 0). In R, with r <- 0:31 in the order of datasets::mtcars:
// freq <- 1 + r %% 3, regw <- 1 + (r %% 4) / 4, id <- r + 1.
inline double MtcarsFreq(std::size_t row) { return 1.0 + static_cast<double>(row % 3); }
inline double MtcarsRegw(std::size_t row) { return 1.0 + static_cast<double>(row % 4) / 4.0; }
inline double MtcarsId(std::size_t row) { return static_cast<double>(row + 1); }

// The dictionary a host would send for testdata/mtcars.csv: mpg the target response, cyl and
// gear numeric categorical, the other CSV columns continuous inputs over their observed range,
// model a text identifier; then the frequency weight "freq" (the dictionary's weight field), the
// regression weight "regw" and the numeric identifier "id". Record counts: 32 unweighted and
// the sum of freq weighted.
inline AkXML_820::AkVarList MtcarsDictionary() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(MtcarsPath());
    const std::vector<std::string>& names = MtcarsFieldNames();
    Dictionary dictionary;
    double weighted = 0.0;
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        weighted += MtcarsFreq(r);
    for (int field = kModel; field <= kCarb; ++field) {
        const std::string& name = names[static_cast<std::size_t>(field)];
        const std::size_t column = static_cast<std::size_t>(table.Column(name));
        if (field == kModel) {
            std::set<std::string> texts;
            for (const quotedcsv::CsvRow& row : table.rows)
                texts.insert(row[column].text);
            dictionary.Str(name, std::vector<std::string>(texts.begin(), texts.end()), IAkVariable::RecordIDRole);
            continue;
        }
        std::vector<double> values;
        for (const quotedcsv::CsvRow& row : table.rows)
            values.push_back(quotedcsv::ParseNumber(row[column].text));
        if (field == kCyl || field == kGear) {
            std::set<double> levels(values.begin(), values.end());
            dictionary.Num(name, std::vector<double>(levels.begin(), levels.end()));
        } else {
            const auto range = std::minmax_element(values.begin(), values.end());
            dictionary.Cont(name, *range.first, *range.second,
                            field == kMpg ? IAkVariable::TargetResponseRole : IAkVariable::InputRole);
        }
    }
    const double rows = static_cast<double>(table.rows.size());
    dictionary.Weight(names[kFreq])
        .Cont(names[kRegw], 1.0, 1.75, IAkVariable::UnusedRole)
        .Cont(names[kId], 1.0, rows, IAkVariable::RecordIDRole)
        .Counts(rows, weighted);
    return dictionary.Get();
}

// The 32 records of the fixture in dictionary order, encoded as a host encodes them: category
// codes for model, cyl and gear (their positions in the dictionary's categories), the numbers as
// written for the other CSV columns, then freq, regw and id.
inline std::vector<std::vector<double>> MtcarsRows(const AkXML_820::AkVarList& dictionary) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(MtcarsPath());
    const std::vector<std::string>& names = MtcarsFieldNames();
    std::vector<std::vector<double>> rows;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::vector<double> values(kMtcarsFieldCount);
        for (int field = kModel; field <= kCarb; ++field) {
            const quotedcsv::CsvField& cell =
                table.rows[r][static_cast<std::size_t>(table.Column(names[static_cast<std::size_t>(field)]))];
            const AkXML_820::IAkEncoder* encoder = dictionary.GetEncoderAt(field);
            if (field == kModel)
                values[static_cast<std::size_t>(field)] = encoder->EncodeConst(cell.text);
            else if (field == kCyl || field == kGear)
                values[static_cast<std::size_t>(field)] = encoder->EncodeConst(quotedcsv::ParseNumber(cell.text));
            else
                values[static_cast<std::size_t>(field)] = quotedcsv::ParseNumber(cell.text);
        }
        values[kFreq] = MtcarsFreq(r);
        values[kRegw] = MtcarsRegw(r);
        values[kId] = MtcarsId(r);
        rows.push_back(values);
    }
    return rows;
}

} // namespace almtest

#endif
