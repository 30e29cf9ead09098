#ifndef CLUSTEREVAL_TESTS_GOLDENLINES_H
#define CLUSTEREVAL_TESTS_GOLDENLINES_H

// The golden files of tests/data: lines of words, each filed under its first word (the tag).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace clustertest {

using TaggedLines = std::map<std::string, std::vector<std::vector<std::string>>>;

inline TaggedLines ReadTagged(const std::string& file) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + file);
    EXPECT_TRUE(in.good()) << file;
    TaggedLines lines;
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

} // namespace clustertest

#endif
