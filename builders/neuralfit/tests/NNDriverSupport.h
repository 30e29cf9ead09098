/*
 * Parses the reference file into one case per data set and builds the matching dictionaries,
 * record rows and settings. ReadDriverGolden comes first, since the dictionaries take their field
 * names and statistics from its cases. The rows are read from the CSV files on their own, so their
 * column order has to agree with the order in which the dictionary adds its variables: inputs then
 * target for iris, target then inputs for mtcars.
 */
#ifndef NEURALFIT_TESTS_NNDRIVERSUPPORT_H
#define NEURALFIT_TESTS_NNDRIVERSUPPORT_H

// The fixtures of the perceptron driver tests: the host's dictionaries of testdata/iris.csv
// and testdata/mtcars.csv with the statistics of tests/data/driver_sklearn.txt (from
// tools/refgen/neuralfit_driver.py), the raw records as the host hands them (categories as
// codes), the fixed weights and scikit-learn's figures.

#include "NNNetworkSupport.h"
#include "QuotedCsv.h"
#include "VectorRecordSource.h"
#include "neuralfit/settings/MLPSettings.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"

#include <map>
#include <string>
#include <vector>

namespace nntest {

struct DriverField {
    std::string name;
    double mean, sd, min, max;
};

// Holds what one case section of the reference file supplies. Keywords without a member of their
// own end up in figures, under the keyword itself.
struct DriverCase {
    std::vector<DriverField> fields;
    std::vector<double> weights;
    std::vector<int> confusion;
    std::map<std::string, double> figures;
    std::vector<double> importance;
};

struct DriverGolden {
    DriverCase iris;
    DriverCase mtcars;
    std::map<int, double> mlpAccuracy;  // hidden units -> percent
};

// Reads the file as a sequence of sections. A case line has to come before the field, weights,
// confusion and importance lines, because these write through current. The mlpaccuracy lines go
// into the shared map and need no case.
inline DriverGolden ReadDriverGolden() {
    DriverGolden golden;
    DriverCase* current = nullptr;
    for (const GoldenLine& line : ReadGolden("driver_sklearn.txt")) {
        if (line.key == "case") {
            // Any word other than iris selects the mtcars case.
            current = line.words.at(0) == "iris" ? &golden.iris : &golden.mtcars;
        } else if (line.key == "field") {
            // Word 0 is the field name and the numbers follow as mean, standard deviation, minimum
            // and maximum: "field x 5 1 2 8" gives a mean of 5 and a range of 2 to 8. The at calls
            // throw if a number is missing.
            const std::vector<double> v = line.Numbers(1);
            current->fields.push_back({line.words.at(0), v.at(0), v.at(1), v.at(2), v.at(3)});
        } else if (line.key == "weights") {
            // Numbers start at word 1, so the first word after the keyword is skipped, here and
            // for confusion and importance.
            current->weights = line.Numbers(1);
        } else if (line.key == "confusion") {
            for (double v : line.Numbers(1)) current->confusion.push_back(static_cast<int>(v));
        } else if (line.key == "importance") {
            current->importance = line.Numbers(1);
        } else if (line.key == "mlpaccuracy") {
            golden.mlpAccuracy[std::stoi(line.words.at(0))] = std::stod(line.words.at(1));
        } else if (current != nullptr && !line.words.empty() && line.key[0] != '#') {
            current->figures[line.key] = std::stod(line.words.at(0));
        }
    }
    return golden;
}

// The range goes in when the variable is created, while the mean and standard deviation are set
// afterwards. The cast relies on AddContVar having put an AkContVar at the index it returned.
inline void AddField(AkXML_820::AkVarList& d, const DriverField& f, AkXML_820::IAkVariable::VariableRole role) {
    const int i = d.AddContVar(f.name, "", f.min, f.max, role, false, 0);
    auto* v = static_cast<AkXML_820::AkContVar*>(d.GetVarAt(i));
    v->SetMean(f.mean);
    v->SetStdDev(f.sd);
    v->SetVariableStorage(AkXML_820::IAkVariable::RealStorage);
}

// The position in this list is the category code in the rows, so reordering it changes both the
// dictionary and the codes.
inline const std::vector<std::string> kIrisSpecies = {"setosa", "versicolor", "virginica"};

// The four measurements as inputs, Species (codes 0 to 2) as the target.
inline AkXML_820::AkVarList IrisDictionary(const DriverCase& iris) {
    AkXML_820::AkVarList d;
    for (const DriverField& f : iris.fields) AddField(d, f, AkXML_820::IAkVariable::InputRole);
    // Species is added after the measurements, which matches its place at the end of each row from
    // IrisRows.
    const int s = d.AddCatVar("Species", "", kIrisSpecies, AkXML_820::IAkVariable::TargetRole);
    d.GetVarAt(s)->SetVariableStorage(AkXML_820::IAkVariable::StringStorage);
    return d;
}

// Each row holds four measurements and then the species code, so a versicolor flower ends in 1.
// std::stod throws on text that is not a number.
inline std::vector<std::vector<double>> IrisRows() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/iris.csv");
    std::vector<std::vector<double>> rows;
    for (const quotedcsv::CsvRow& r : table.rows) {
        std::vector<double> row;
        for (int k = 0; k < 4; ++k) row.push_back(std::stod(r[static_cast<std::size_t>(k)].text));
        // A species missing from kIrisSpecies keeps the code -1, which is no valid category.
        double code = -1;
        for (std::size_t c = 0; c < kIrisSpecies.size(); ++c)
            if (r[4].text == kIrisSpecies[c]) code = static_cast<double>(c);
        row.push_back(code);
        rows.push_back(row);
    }
    return rows;
}

// mpg (the target) first, then the ten inputs, in the file's order.
inline AkXML_820::AkVarList MtcarsDictionary(const DriverCase& mtcars) {
    AkXML_820::AkVarList d;
    // The first field of the case becomes the target, so the reference file has to list mpg first.
    for (std::size_t k = 0; k < mtcars.fields.size(); ++k) {
        AddField(d, mtcars.fields[k],
                 k == 0 ? AkXML_820::IAkVariable::TargetRole : AkXML_820::IAkVariable::InputRole);
    }
    return d;
}

inline std::vector<std::vector<double>> MtcarsRows() {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/mtcars.csv");
    std::vector<std::vector<double>> rows;
    for (const quotedcsv::CsvRow& r : table.rows) {
        std::vector<double> row;
        // Column 0 is left out, so row[0] is the file's second column and lines up with the
        // dictionary's first variable.
        for (std::size_t k = 1; k < r.size(); ++k) row.push_back(std::stod(r[k].text));
        rows.push_back(row);
    }
    return rows;
}

// Settings of a one-hidden-layer perceptron over the dictionary.
inline AkNeural_820::MLPSettings DriverSettings(const AkXML_820::AkVarList& d, int records, int hidden) {
    AkNeural_820::MLPSettings settings(d, records);
    // Hidden layers are numbered from 1 here, as in MakeSettings, so this sets the size of the
    // first one.
    settings.SetNumHiddenUnits(hidden, 1);
    return settings;
}

} // namespace nntest

#endif
