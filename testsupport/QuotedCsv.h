#ifndef AK_TESTSUPPORT_QUOTEDCSV_H
#define AK_TESTSUPPORT_QUOTEDCSV_H

// Reference CSV files whose texts may be quoted: a field in double quotes is a text kept
// exactly as written; an unquoted empty field is a blank. The first line is the header.
// Numbers are read in the classic form whatever the process locale is.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <istream>
#include <string>
#include <system_error>
#include <vector>

namespace quotedcsv {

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

// Every non-empty line after the header must have as many fields as the header.
inline CsvTable ReadCsv(std::istream& in) {
    CsvTable table;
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

inline CsvTable ReadCsvFile(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    return ReadCsv(in);
}

inline double ParseNumber(const std::string& text) {
    double x = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << "not a number: " << text;
    return x;
}

} // namespace quotedcsv

#endif
