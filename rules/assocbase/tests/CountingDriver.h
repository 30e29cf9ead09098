#ifndef ASSOCBASE_TESTS_COUNTINGDRIVER_H
#define ASSOCBASE_TESTS_COUNTINGDRIVER_H

// The test driver that counts transactions into a set dictionary level by level, as the
// Apriori builder does, and the readers of its transaction files.
#include "assocbase/SetDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace assoctest {

// One sorted basket of item ids per line (comma-separated), after a header line when asked.
inline std::vector<std::vector<int>> ReadBaskets(const std::string& path, bool header) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::vector<int>> baskets;
    std::string line;
    if (header) std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<int> basket;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) basket.push_back(std::stoi(cell));
        std::sort(basket.begin(), basket.end());
        baskets.push_back(basket);
    }
    return baskets;
}

// Calls f with the index array of every k-combination of n positions.
template <typename F>
void Combinations(int n, int k, F f) {
    using ASSOC_NAMESPACE_800::OrderedArray;
    if (k > n) return;
    OrderedArray idx(k, 1);
    for (int j = 0; j < k; ++j) idx.add(j);
    while (true) {
        f(idx);
        int j = k - 1;
        while (j >= 0 && idx[j] == n - k + j) --j;
        if (j < 0) return;
        ++idx[j];
        for (int m = j + 1; m < k; ++m) idx[m] = idx[m - 1] + 1;
    }
}

// A dictionary counted and pruned by the Apriori cycle, with the settings it points to.
struct CountedDictionary {
    ASSOC_NAMESPACE_800::DictionarySettings settings;
    std::unique_ptr<ASSOC_NAMESPACE_800::SetDictionary> dict;
};

// Counts every level up to maxLevel (only items the signature still knows), prunes each at the
// support count x and moves on; the empty set counts every basket. The lattice is then built.
inline std::unique_ptr<CountedDictionary> CountAndBuild(const std::vector<std::vector<int>>& baskets, double x,
                                                        int maxLevel) {
    using namespace ASSOC_NAMESPACE_800;
    auto counted = std::make_unique<CountedDictionary>();
    counted->dict = std::make_unique<SetDictionary>(maxLevel, &counted->settings, false);
    SetDictionary& dict = *counted->dict;
    dict.defineLevel0(new SetCounter(static_cast<int>(baskets.size()), 0));
    OrderedArray all(16, 16);
    for (int k = 1; k <= maxLevel; ++k) {
        for (size_t tid = 0; tid < baskets.size(); ++tid) {
            all.clear();
            for (int item : baskets[tid])
                if (k == 1 || dict.itemOk(item)) all.add(item);
            Combinations(all.getSize(), k, [&](const OrderedArray& idx) {
                if (dict.incrementCount(all, idx) == nullptr) {
                    EXPECT_EQ(dict.addSet(all, idx, new SetCounter(1, static_cast<int>(tid))), SetDictionary::kStored);
                }
            });
        }
        dict.reduceDictionary(k, x);
        if (k < maxLevel) {
            EXPECT_TRUE(dict.nextLevel());
        }
    }
    dict.buildLattice();
    return counted;
}

} // namespace assoctest

#endif
