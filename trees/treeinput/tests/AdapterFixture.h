/*
 * Builds model variables, reads CSV rows as host records, lists a folder's contents and supplies
 * an in-memory storage with switchable failures. Tests combine them: Field describes the columns,
 * ReadRecords fills matching records, and Entries shows which temporary files an adapter left in
 * its folder. FailingStorage serves as the prototype that new storages are made from, so its two
 * flags have to travel with each object it creates.
 */
#ifndef TREEINPUT_TESTS_ADAPTERFIXTURE_H
#define TREEINPUT_TESTS_ADAPTERFIXTURE_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "treecommon/TempFileStorage.h"
#include "treemeta/ModelMetadata.h"
#include "treemeta/Variable.h"
#include "treemeta/Variant.h"

namespace tiatest {

inline mdt_800::Variable Field(const char* name, global_800::MeasurementLevel level, bool string = false) {
    mdt_800::Variable v(name);
    v.SetMeasurementLevel(level);
    v.SetStorageType(string ? global_800::kStringStorage : global_800::kNumericStorage);
    return v;
}

// A CSV file's rows as host records: each column a string Variant or a number (empty cells none).
inline std::vector<std::vector<mdt_800::Variant>> ReadRecords(const std::string& path, const std::vector<bool>& strings,
                                                              const std::vector<int>& order) {
    std::vector<std::vector<mdt_800::Variant>> rows;
    std::ifstream in(path);
    std::string line;
    // The first line holds the column names and is dropped.
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        // The split looks at commas alone, so a quoted cell must not contain one.
        while (std::getline(ss, cell, ',')) {
            if (cell.size() >= 2 && cell.front() == '"') cell = cell.substr(1, cell.size() - 2);
            cells.push_back(cell);
        }
        // getline yields no cell after a final comma: "a,b," gives two cells, and the third, empty
        // one is added here so that cells[2] exists.
        if (line.back() == ',') cells.emplace_back();
        std::vector<mdt_800::Variant> row;
        for (int c : order) {
            // Both order and strings count columns as they stand in the file, so reordering the
            // output does not change which columns are text.
            const std::string& text = cells[static_cast<std::size_t>(c)];
            if (strings[static_cast<std::size_t>(c)]) {
                row.emplace_back(text);
            } else if (text.empty() || text == "NA") {
                // This applies to number columns only; in a string column "NA" stays text.
                row.emplace_back();
            } else {
                row.emplace_back(std::stod(text));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Everything below a folder (files and folders).
inline std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) names.push_back(e.path().string());
    return names;
}

// Host storage in memory that can be made to fail opening or writing.
class FailingStorage : public TempFileStorage {
public:
    FailingStorage(bool failOpen, bool failWrite) : fFailOpen(failOpen), fFailWrite(failWrite) {}
    bool Open(const std::string& name, int, AkTree_800::EnvironmentSettings::CompressionLevel) override {
        fName = name;
        return !fFailOpen;
    }
    // Nothing is stored. A failing write reports half the bytes, 20 of 40, which the caller sees
    // as a short write.
    int Write(const char*, int bytes) override { return fFailWrite ? bytes / 2 : bytes; }
    int Read(char*, int) override { return 0; }
    bool Close() override { return true; }
    std::string GetFileName() const override { return fName; }
    int GetSeqId() const override { return fSeqId; }
    void SetSeqId(const int& id) override { fSeqId = id; }
    TempFileStorage* Clone() override { return new FailingStorage(*this); }
    // A new object takes over the failure flags but not the name or sequence id, whereas Clone
    // copies those too.
    TempFileStorage* GetNewObj() override { return new FailingStorage(fFailOpen, fFailWrite); }

private:
    bool fFailOpen;
    bool fFailWrite;
    std::string fName;
    int fSeqId = -1;
};

} // namespace tiatest

#endif
