#ifndef AK_BENCH_SCORINGBENCH_H
#define AK_BENCH_SCORINGBENCH_H

// What the scoring benchmarks share: the model of a generated document read through the model
// factory and a plug-in, and the alternating timing of the plug-in and a naive evaluation.

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/VlmException.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace akbench {

// The model the factory reads from the document, serving the model elements of the names list
// (also the one its nested member builds use), the build time printed; null, with the reason on
// standard error, when the document is refused or gives no model.
inline std::unique_ptr<AkVelmoraScore_820::ScoreModel> BuildScoringModel(const std::string& document,
                                                                         const std::vector<std::string>& names) {
    std::unique_ptr<AkVelmoraScore_820::ScoreModel> model;
    const auto start = std::chrono::steady_clock::now();
    try {
        std::istringstream in(document);
        model.reset(AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
    } catch (const AkVelmoraScore_820::VlmException& e) {
        std::fprintf(stderr, "the document was refused: %d %s\n", e.GetErrorCode(), e.GetErrorMessage().c_str());
        return nullptr;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (model == nullptr) {
        std::fprintf(stderr, "the factory built no model\n");
        return nullptr;
    }
    std::printf("model built from the document in %.3f ms\n", seconds * 1e3);
    return model;
}

// The same for a document of one model element.
inline std::unique_ptr<AkVelmoraScore_820::ScoreModel> BuildScoringModel(const std::string& document,
                                                                         const std::string& element) {
    return BuildScoringModel(document, std::vector<std::string>{element});
}

// The four measurements of each row of an iris file (header skipped), in file order; empty when
// the file cannot be read.
inline std::vector<std::array<double, 4>> ReadIrisRows(const std::string& path) {
    std::vector<std::array<double, 4>> rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::array<double, 4> row{};
        for (double& x : row) {
            std::string cell;
            std::getline(fields, cell, ',');
            x = std::strtod(cell.c_str(), nullptr);
        }
        rows.push_back(row);
    }
    return rows;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs naive() and then plugin() repeat times; the median seconds of each. False as soon as
// plugin() answers false.
template <typename Naive, typename Plugin>
bool TimeAlternately(int repeat, Naive&& naive, Plugin&& plugin, double& naiveSeconds, double& pluginSeconds) {
    std::vector<double> naiveTimes, pluginTimes;
    for (int run = 0; run < repeat; ++run) {
        auto start = std::chrono::steady_clock::now();
        naive();
        naiveTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        start = std::chrono::steady_clock::now();
        if (!plugin()) return false;
        pluginTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    naiveSeconds = Median(naiveTimes);
    pluginSeconds = Median(pluginTimes);
    return true;
}

} // namespace akbench

#endif
