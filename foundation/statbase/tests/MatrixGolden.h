#ifndef STATBASE_TESTS_MATRIXGOLDEN_H
#define STATBASE_TESTS_MATRIXGOLDEN_H

// Reads the matrix reference records made by the tools/refgen scripts (by default those of
// matrix_sweep_chol_golden.R): lines "name count v1 v2 ..." with every value as the 16 hex
// digits of its bit pattern.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace matrixgolden {

inline std::map<std::string, std::vector<double>> Load(const std::string& file = "matrix_sweep_chol_golden.txt") {
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ls(line);
        std::string name;
        std::size_t count = 0;
        ls >> name >> count;
        std::vector<double>& v = out[name];
        std::string hex;
        while (ls >> hex) {
            const uint64_t b = std::stoull(hex, nullptr, 16);
            double d;
            std::memcpy(&d, &b, sizeof d);
            v.push_back(d);
        }
        if (v.size() != count)
            v.clear();
    }
    return out;
}

} // namespace matrixgolden

#endif
