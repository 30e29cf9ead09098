#ifndef KNNFIT_TESTS_KNNPMMLSUPPORT_H
#define KNNFIT_TESTS_KNNPMMLSUPPORT_H

// A 12-case training set over the standard dictionary, components built over it with given
// parameters, and their exported documents.

#include "../KNNTestSupport.h"

#include "knnfit/component/KNNAlgorithm.h"

#include "statbase/xml/AkApplicInfo4XML.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace knntest {

// Standard dictionary positions: 0 id, 1 focal, 2 x1, 3 x2, 4 c1, 5 c2, 6 y, 7 z, 8 fold.
inline std::vector<std::vector<double>> TwelveCases() {
    const double x1[12] = {0.5, 1.25, 2.0, 3.5, 4.0, 4.75, 5.5, 6.0, 7.25, 8.0, 9.5, 9.75};
    const double x2[12] = {9.0, 1.0, 7.5, 3.0, 6.25, 0.5, 8.0, 2.5, 5.0, 4.5, 1.5, 6.75};
    const double z[12] = {12.5, 30.0, 18.0, 44.5, 27.0, 51.0, 8.5, 39.0, 61.5, 22.0, 70.25, 35.0};
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({double(101 + i), 0.0, x1[i], x2[i], double(i % 3), double((i * 2) % 5), double((i / 2) % 2),
                        z[i], double(i % 3)});
    return rows;
}

inline std::unique_ptr<KNN_800::KNNAlgorithm> BuiltTwelve(const std::vector<Param>& params,
                                                          const std::vector<Field>& fields = StandardFields()) {
    std::istringstream in(Document(fields, params));
    auto algorithm = std::make_unique<KNN_800::KNNAlgorithm>(in, nullptr);
    aktest::VectorRecordSource source(TwelveCases());
    const AkCommon_820::AkStatus status = algorithm->BuildModel(source, nullptr);
    EXPECT_FALSE(status.IsError()) << status.GetErrorCode();
    return algorithm;
}

// The document of a built component ("" and the status when the export fails).
inline std::string Exported(const KNN_800::KNNAlgorithm& algorithm, long* code = nullptr,
                            AkCommon_820::AkApplicInfo4XML* application = nullptr) {
    std::ostringstream out;
    const AkCommon_820::AkStatus status = algorithm.ExportModel(out, application);
    if (code != nullptr) *code = status.GetErrorCode();
    return out.str();
}

// Trailing blanks, tabs and line breaks removed.
inline std::string TrimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.pop_back();
    return text;
}

inline std::vector<std::string> SplitRow(const std::string& text) {
    std::vector<std::string> cells;
    std::string cell;
    for (char c : text) {
        if (c == ';') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(cell);
    return cells;
}

// One table of a written document: its column names and rows (texts, trailing white space
// removed: plain tables written after a spooled one are indented).
struct Table {
    bool found = false;
    std::string columns;
    std::vector<std::string> rows;
};

// The occurrence-th (from 0) table named name, read line by line from the written document.
inline Table FindTable(const std::string& document, const std::string& name, int occurrence = 0) {
    Table table;
    const std::string key = "name=\"" + name + "\"";
    size_t at = 0;
    for (int seen = 0;; ++seen) {
        at = document.find(key, at);
        if (at == std::string::npos) return table;
        if (seen == occurrence) break;
        at += key.size();
    }
    table.found = true;
    const size_t end = document.find("</SimpleTable>", at);
    std::istringstream lines(document.substr(at, end == std::string::npos ? std::string::npos : end - at));
    std::string line;
    const auto inner = [](const std::string& l, const std::string& tag) {
        const size_t open = l.find("<" + tag + ">");
        const size_t close = l.rfind("</" + tag + ">");
        if (open == std::string::npos || close == std::string::npos) return std::string();
        return l.substr(open + tag.size() + 2, close - open - tag.size() - 2);
    };
    while (std::getline(lines, line)) {
        if (line.find("<ColumnNames>") != std::string::npos) table.columns = TrimRight(inner(line, "ColumnNames"));
        if (line.find("<Row>") != std::string::npos) table.rows.push_back(TrimRight(inner(line, "Row")));
    }
    return table;
}

inline int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

} // namespace knntest

#endif
