// Counting item sets level by level in the set dictionary, against counts made by brute force
// (tools/refgen/assocbase_counts.py: itertools.combinations and collections.Counter over R's
// Titanic transactions and 1,000 seeded baskets).
#include "CountingDriver.h"
#include "assocbase/SetDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace ASSOC_NAMESPACE_800;

namespace {

using Counts = std::map<std::vector<int>, int>;
using assoctest::Combinations;
using assoctest::ReadBaskets;

Counts ReadCounts(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/" + name);
    EXPECT_TRUE(in.good()) << name;
    Counts counts;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int count = 0;
        words >> count;
        std::vector<int> items;
        for (int item; words >> item;) items.push_back(item);
        counts[items] = count;
    }
    return counts;
}

Counts Level(const SetDictionary& dict, int k) {
    Counts out;
    HashtablePair& table = *dict.getLevel(k);
    for (HashIterator it = table.begin(); it != table.end(); ++it) {
        out[std::vector<int>((*it).set->getItems(), (*it).set->getItems() + k)] = (*it).counter->getCount();
    }
    return out;
}

Counts Expected(const Counts& all, int k, int threshold) {
    Counts out;
    for (const auto& [items, count] : all) {
        if (static_cast<int>(items.size()) == k && count >= threshold) out[items] = count;
    }
    return out;
}

// The Apriori cycle: count level k over every transaction (only items the signature still
// knows), prune it, move on; each level is compared with the brute-force counts.
// With memoryCap above 0 the dictionary holds at most that many sets and spills the level being
// counted to its disk store.
void CountLevels(const std::vector<std::vector<int>>& baskets, const Counts& truth, double x, int maxLevel,
                 int memoryCap = 0) {
    DictionarySettings settings;
    if (memoryCap > 0) {
        settings.SetDiskSpill(true);
        settings.SetMaxInStoreSets(memoryCap);
    }
    SetDictionary dict(maxLevel, &settings, false);
    std::vector<std::string> spillFiles;
    dict.defineLevel0(new SetCounter(0, 0));
    const int t = SetDictionary::Threshold(x);
    OrderedArray all(16, 16);
    for (int k = 1; k <= maxLevel; ++k) {
        for (size_t tid = 0; tid < baskets.size(); ++tid) {
            all.clear();
            for (int item : baskets[tid]) {
                if (k == 1 || dict.itemOk(item)) all.add(item);
            }
            Combinations(all.getSize(), k, [&](const OrderedArray& idx) {
                if (dict.incrementCount(all, idx) == nullptr) {
                    ASSERT_EQ(dict.addSet(all, idx, new SetCounter(1, static_cast<int>(tid))), SetDictionary::kStored);
                }
            });
        }
        if (dict.getDiskStore() != nullptr) {
            spillFiles.push_back(dict.getDiskStore()->GetPath());
            EXPECT_GT(dict.getDiskStore()->numberOfSets(), 0);
            EXPECT_EQ(dict.getSetsInStore(), memoryCap);
        }
        const int before = dict.CountSetsOfSize(k);
        const int removed = dict.reduceDictionary(k, x);
        const Counts expected = Expected(truth, k, t);
        EXPECT_EQ(Level(dict, k), expected) << "level " << k;
        EXPECT_EQ(before - removed, static_cast<int>(expected.size()));
        if (k < maxLevel) {
            ASSERT_TRUE(dict.nextLevel());
        }
    }
    EXPECT_EQ(dict.getSetsInStore(), dict.NumberOfSets());
    if (memoryCap > 0) {
        EXPECT_FALSE(spillFiles.empty()) << "nothing spilled";
    }
    for (const std::string& path : spillFiles) {
        EXPECT_FALSE(path.empty());
        EXPECT_NE(access(path.c_str(), F_OK), 0) << path << " left behind";
    }
}

// 1 (the empty set) plus the sets of every level that reach the threshold.
int Survivors(const Counts& truth, int maxLevel, int threshold) {
    int n = 1;
    for (int k = 1; k <= maxLevel; ++k) n += static_cast<int>(Expected(truth, k, threshold).size());
    return n;
}

} // namespace

TEST(CountingTest, TitanicCountsEqualBruteForce) {
    const auto baskets = ReadBaskets(std::string(AK_TESTDATA_DIR) + "/titanic_transactions.csv", true);
    ASSERT_EQ(baskets.size(), 2201u);
    const Counts truth = ReadCounts("titanic_counts.txt");
    CountLevels(baskets, truth, 1.0, 4);
    CountLevels(baskets, truth, 23.0, 4);
}

TEST(CountingTest, SeededBasketsCountsEqualBruteForce) {
    const auto baskets = ReadBaskets(std::string(AK_TESTDATA_DIR) + "/baskets.csv", false);
    ASSERT_EQ(baskets.size(), 1000u);
    const Counts truth = ReadCounts("baskets_counts.txt");
    CountLevels(baskets, truth, 1.0, 4);
    CountLevels(baskets, truth, 5.0, 4);
    CountLevels(baskets, truth, 2.5, 4); // threshold 3
}

TEST(CountingTest, SpilledLevelsCountAlike) {
    const auto baskets = ReadBaskets(std::string(AK_TESTDATA_DIR) + "/baskets.csv", false);
    const Counts truth = ReadCounts("baskets_counts.txt");
    // Room for every survivor but not for every candidate of the larger levels.
    const int cap = Survivors(truth, 3, 5) + 50;
    ASSERT_LT(cap, Survivors(truth, 3, 1));
    CountLevels(baskets, truth, 5.0, 3, cap);
}

TEST(CountingTest, CarmaModeCountsEveryLevelInOnePassAndResets) {
    const auto baskets = ReadBaskets(std::string(AK_TESTDATA_DIR) + "/baskets.csv", false);
    const Counts truth = ReadCounts("baskets_counts.txt");
    DictionarySettings settings;
    SetDictionary dict(4, &settings, true);
    dict.defineLevel0(new CarmaSetDescriptor(0, 0, 0));
    auto pass = [&]() {
        OrderedArray all(16, 16);
        for (size_t tid = 0; tid < baskets.size(); ++tid) {
            all.clear();
            for (int item : baskets[tid]) all.add(item);
            for (int k = 1; k <= 4; ++k) {
                Combinations(all.getSize(), k, [&](const OrderedArray& idx) {
                    if (dict.incrementCount(all, idx) == nullptr) {
                        dict.addSet(all, idx, new CarmaSetDescriptor(1, static_cast<int>(tid), 0));
                    }
                });
            }
        }
    };
    pass();
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Level(dict, k), Expected(truth, k, 1)) << k;
    // The second pass over reset counts gives the same counts again.
    EXPECT_EQ(dict.resetAllCounts(), 0);
    for (int k = 1; k <= 4; ++k) {
        for (const auto& [items, count] : Level(dict, k)) ASSERT_EQ(count, 0);
    }
    pass();
    EXPECT_EQ(dict.removeSmall(3.0, true), static_cast<int>(Expected(truth, 1, 1).size() + Expected(truth, 2, 1).size() +
                                                             Expected(truth, 3, 1).size() + Expected(truth, 4, 1).size() -
                                                             Expected(truth, 1, 3).size() - Expected(truth, 2, 3).size() -
                                                             Expected(truth, 3, 3).size() - Expected(truth, 4, 3).size()));
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Level(dict, k), Expected(truth, k, 3)) << k;
}
