#ifndef STATBASE_TESTS_REFCSV_H
#define STATBASE_TESTS_REFCSV_H

// Reader of the reference tables written by the R scripts of tools/refgen/: a header line,
// then rows "function,arg1,...,argN,value" with numbers in the C locale.

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <string>
#include <vector>

namespace refcsv {

struct Row {
    std::string function;
    std::vector<double> args;
    double value = 0.0;
    int line = 0;
};

inline bool ParseDouble(const std::string& text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto r = std::from_chars(begin, end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Rows of the file in tests/data; a malformed line fails the calling test.
inline std::vector<Row> Read(const std::string& name) {
    std::vector<Row> rows;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    EXPECT_TRUE(in.good()) << name << " not found";
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        if (++lineNo == 1)
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = line.find(',', start);
            fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        Row row;
        row.line = lineNo;
        bool ok = fields.size() >= 3;
        if (ok) {
            row.function = fields[0];
            row.args.resize(fields.size() - 2);
            for (std::size_t i = 0; i < row.args.size() && ok; ++i)
                ok = ParseDouble(fields[1 + i], row.args[i]);
            ok = ok && ParseDouble(fields.back(), row.value);
        }
        EXPECT_TRUE(ok) << name << ": malformed line " << lineNo << ": " << line;
        if (ok)
            rows.push_back(row);
    }
    return rows;
}

} // namespace refcsv

#endif
