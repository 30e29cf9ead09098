#ifndef LSQCORE_TESTS_TESTDATA_H
#define LSQCORE_TESTS_TESTDATA_H

// Readers of the reference files in tests/data, in the classic locale whatever the process's.

#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lsqtest {

// Lines "label v1 v2 ..." of a golden text file, the values by label; a label met again adds its
// values to the first line's.
inline std::map<std::string, std::vector<double>> ReadLabelled(const std::string& name) {
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        std::string label;
        s >> label;
        double v;
        while (s >> v) out[label].push_back(v);
    }
    return out;
}

// Each line after the header of a comma-separated file, the commas read as blanks: parse(stream).
template <class Parse>
void ForEachCsvLine(const std::string& name, Parse parse) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        for (char& c : line)
            if (c == ',') c = ' ';
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        parse(s);
    }
}

// The rows of a comma-separated file of numbers after its header line.
inline std::vector<std::vector<double>> ReadNumberRows(const std::string& name) {
    std::vector<std::vector<double>> rows;
    ForEachCsvLine(name, [&rows](std::istringstream& s) {
        std::vector<double> row;
        double v;
        while (s >> v) row.push_back(v);
        if (!row.empty()) rows.push_back(std::move(row));
    });
    return rows;
}

} // namespace lsqtest

#endif
