#ifndef ASSOCBASE_TESTS_BASKETCOUNTS_H
#define ASSOCBASE_TESTS_BASKETCOUNTS_H

// The brute-force counts of every set of 1 to 4 items of the 1,000 seeded baskets
// (tools/refgen/assocbase_counts.py), with the empty set counted once per basket.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace assoctest {

constexpr int kBaskets = 1000;

inline std::map<std::vector<int>, int> ReadBasketCounts() {
    std::map<std::vector<int>, int> c;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/baskets_counts.txt");
    EXPECT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int count = 0;
        words >> count;
        std::vector<int> items;
        for (int item; words >> item;) items.push_back(item);
        c[items] = count;
    }
    c[{}] = kBaskets;
    return c;
}

} // namespace assoctest

#endif
