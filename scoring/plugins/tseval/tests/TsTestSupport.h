#ifndef TSEVAL_TESTS_TSTESTSUPPORT_H
#define TSEVAL_TESTS_TSTESTSUPPORT_H

// Helpers of the time-series tests: the missing value, series from lists, the golden file.

#include "statbase/core/AkMV.h"
#include "tseval/TSData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tstest {

constexpr double kNA = AkCommon_820::AkMV::kMissing;

inline AkVelmoraScore_820::TSDataSeries Series(const std::vector<double>& v) {
    std::valarray<double> a(v.data(), v.size());
    return AkVelmoraScore_820::TSDataSeries(a);
}

inline double Num(const std::string& w) { return w == "NA" ? kNA : std::stod(w); }

// Expects a and b equal to a relative tol (missing only with missing).
inline void ExpectClose(double expected, double actual, double tol, const std::string& what) {
    if (expected == kNA || actual == kNA) {
        EXPECT_EQ(expected, actual) << what;
        return;
    }
    EXPECT_NEAR(expected, actual, tol * std::max(1.0, std::fabs(expected))) << what;
}

// Lines of the golden file, filed under their first word; each line's words after it.
using Tagged = std::map<std::string, std::vector<std::vector<std::string>>>;

inline Tagged ReadTagged(const std::string& file) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + file);
    EXPECT_TRUE(in.good()) << file;
    Tagged lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag, word;
        words >> tag;
        std::vector<std::string> rest;
        while (words >> word) rest.push_back(word);
        lines[tag].push_back(rest);
    }
    return lines;
}

// Numbers of words[from ..] up to the next "|" (or the end); from moves past the "|".
inline std::vector<double> Group(const std::vector<std::string>& words, std::size_t& from) {
    std::vector<double> out;
    while (from < words.size() && words[from] != "|") out.push_back(Num(words[from++]));
    if (from < words.size()) ++from;
    return out;
}

} // namespace tstest

#endif
