#ifndef TESTSUPPORT_VARLISTCSVRECORDS_H
#define TESTSUPPORT_VARLISTCSVRECORDS_H

// The records of a CSV file read in the order of a variable list, as the mixed-model example
// and benchmark read the data beside their build-settings documents (no quoting in these files).

#include "statbase/core/AkMV.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include <charconv>
#include <cstddef>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace varlistcsv {

// The cells of a CSV line, a carriage return dropped.
inline std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells(1);
    for (char ch : line) {
        if (ch == ',')
            cells.emplace_back();
        else if (ch != '\r')
            cells.back() += ch;
    }
    return cells;
}

// The CSV file's records in the order of the variable list: a text categorical field as its
// encoder codes the cell, a numeric one with categories as its encoder codes the number, any
// other field the number as written; a blank cell is missing. False (with the reason) for a
// field the header lacks, a row of another width or a cell that is not a number.
inline bool ReadRecords(const std::string& path, const AkXML_820::AkVarList& vars, std::vector<std::vector<double>>& rows,
                        std::string& error) {
    using AkXML_820::IAkEncoder;
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        error = "cannot read " + path;
        return false;
    }
    const std::vector<std::string> header = Cells(line);
    std::vector<std::size_t> at;
    for (int v = 0; v < vars.Size(); ++v) {
        const std::string name = vars.GetVarAt(v)->GetVariableName();
        std::size_t c = 0;
        while (c < header.size() && header[c] != name) ++c;
        if (c == header.size()) {
            error = path + " has no column " + name;
            return false;
        }
        at.push_back(c);
    }
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r") continue;
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() != header.size()) {
            error = path + ": a row of " + std::to_string(cells.size()) + " fields, the header has " +
                    std::to_string(header.size());
            return false;
        }
        std::vector<double> row(at.size(), AkCommon_820::AkMV::Missing());
        for (std::size_t v = 0; v < at.size(); ++v) {
            const std::string& text = cells[at[v]];
            if (text.empty()) continue;
            const IAkEncoder* encoder = vars.GetEncoderAt(static_cast<int>(v));
            if (encoder != nullptr && encoder->GetEncoderType() == IAkEncoder::StringEncoderType) {
                row[v] = encoder->EncodeConst(text);
                continue;
            }
            double number = 0.0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (ec != std::errc() || end != text.data() + text.size()) {
                error = path + ": not a number: " + text;
                return false;
            }
            const bool coded = encoder != nullptr && encoder->GetEncoderType() == IAkEncoder::CatNumEncoderType &&
                               encoder->GetNumberOfCategories() > 0;
            row[v] = coded ? encoder->EncodeConst(number) : number;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

} // namespace varlistcsv

#endif
