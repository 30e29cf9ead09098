#ifndef TESTSUPPORT_TAGGEDGOLDENLINES_H
#define TESTSUPPORT_TAGGEDGOLDENLINES_H

#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

// The lines of a golden file under the test binary's tests/data that begin with tag, each as its
// numbers (read in the classic locale).
inline std::vector<std::vector<double>> GoldenLines(const std::string& file, const std::string& tag) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/") + file);
    std::vector<std::vector<double>> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        std::string first;
        if (!(s >> first) || first != tag) continue;
        std::vector<double> values;
        double v;
        while (s >> v) values.push_back(v);
        lines.push_back(values);
    }
    return lines;
}

#endif
