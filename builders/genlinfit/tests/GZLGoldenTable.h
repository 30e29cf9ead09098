#ifndef GENLINFIT_TESTS_GZLGOLDENTABLE_H
#define GENLINFIT_TESTS_GZLGOLDENTABLE_H

// Reads a whitespace-separated golden table of tests/data: a header line of column names, then
// rows of numbers ("NA" read as NaN). Numbers are parsed in the classic locale.

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct GZLGoldenTable {
    std::map<std::string, int> columns;
    std::vector<std::vector<double>> rows;

    double Get(std::size_t row, const std::string& name) const { return rows[row][columns.at(name)]; }
};

inline GZLGoldenTable ReadGoldenTable(const std::string& name) {
    GZLGoldenTable t;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    std::string line;
    if (!std::getline(in, line))
        return t;
    std::istringstream head(line);
    std::string word;
    for (int i = 0; head >> word; ++i)
        t.columns[word] = i;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::vector<double> row;
        while (fields >> word) {
            if (word == "NA") {
                row.push_back(std::numeric_limits<double>::quiet_NaN());
            } else {
                std::istringstream num(word);
                num.imbue(std::locale::classic());
                double v = 0.0;
                num >> v;
                row.push_back(v);
            }
        }
        if (!row.empty())
            t.rows.push_back(row);
    }
    return t;
}

// Lines "name v1 v2 ..." of a reference file of tests/data, by name.
inline std::map<std::string, std::vector<double>> ReadNamedLines(const std::string& name) {
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string key;
        fields >> key;
        double v;
        while (fields >> v)
            out[key].push_back(v);
    }
    return out;
}

#endif
