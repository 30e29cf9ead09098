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

namespace counting_test {

using namespace ASSOC_NAMESPACE_800;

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

// How a transaction's k-subsets are counted: one incrementCount each (addSet when it answers
// null), or laid out one after the other and counted by one incrementCounts batch.
enum class Counting { kOneByOne, kBatch };

// Counts the k-subsets of the items of all (positions chosen by Combinations) entered at tid.
void CountSubsets(SetDictionary& dict, const OrderedArray& all, int k, int tid, Counting how) {
    if (how == Counting::kOneByOne) {
        Combinations(all.getSize(), k, [&](const OrderedArray& idx) {
            if (dict.incrementCount(all, idx) == nullptr) {
                ASSERT_EQ(dict.addSet(all, idx, new SetCounter(1, tid)), SetDictionary::kStored);
            }
        });
        return;
    }
    std::vector<int> sets;
    Combinations(all.getSize(), k, [&](const OrderedArray& idx) {
        for (int j = 0; j < k; ++j) sets.push_back(all[idx[j]]);
    });
    const int n = k > 0 ? static_cast<int>(sets.size()) / k : 0;
    dict.incrementCounts(sets.data(), k, n, [&](int r) {
        ASSERT_EQ(dict.addSet(sets.data() + static_cast<size_t>(r) * static_cast<size_t>(k), k, new SetCounter(1, tid)),
                  SetDictionary::kStored);
    });
}

// The Apriori cycle: count level k over every transaction (only items the signature still
// knows), prune it, move on; each level is compared with the brute-force counts.
// With memoryCap above 0 the dictionary holds at most that many sets and spills the level being
// counted to its disk store.
void CountLevels(const std::vector<std::vector<int>>& baskets, const Counts& truth, double x, int maxLevel,
                 int memoryCap = 0, Counting how = Counting::kOneByOne) {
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
            CountSubsets(dict, all, k, static_cast<int>(tid), how);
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

TEST(CountingTest, TitanicCountsEqualBruteForce) {
    const auto baskets = ReadBaskets(std::string(AK_TESTDATA_DIR) + "/titanic_transactions.csv", true);
    ASSERT_EQ(baskets.size(), 2201u);
    const Counts truth = ReadCounts("titanic_counts.txt");
    for (Counting how : {Counting::kOneByOne, Counting::kBatch}) {
        CountLevels(baskets, truth, 1.0, 4, 0, how);
        CountLevels(baskets, truth, 23.0, 4, 0, how);
    }
}

TEST(CountingTest, SeededBasketsCountsEqualBruteForce) {
    const auto baskets = ReadBaskets(std::string(AK_TESTDATA_DIR) + "/baskets.csv", false);
    ASSERT_EQ(baskets.size(), 1000u);
    const Counts truth = ReadCounts("baskets_counts.txt");
    for (Counting how : {Counting::kOneByOne, Counting::kBatch}) {
        CountLevels(baskets, truth, 1.0, 4, 0, how);
        CountLevels(baskets, truth, 5.0, 4, 0, how);
        CountLevels(baskets, truth, 2.5, 4, 0, how); // threshold 3
    }
}

TEST(CountingTest, SpilledLevelsCountAlike) {
    const auto baskets = ReadBaskets(std::string(AK_TESTDATA_DIR) + "/baskets.csv", false);
    const Counts truth = ReadCounts("baskets_counts.txt");
    // Room for every survivor but not for every candidate of the larger levels.
    const int cap = Survivors(truth, 3, 5) + 50;
    ASSERT_LT(cap, Survivors(truth, 3, 1));
    CountLevels(baskets, truth, 5.0, 3, cap);
    CountLevels(baskets, truth, 5.0, 3, cap, Counting::kBatch);
}

// Every stored set of levels 1 to maxLevel with its count and entry ordinal, and the small
// queue from its oldest member.
struct DictionaryState {
    std::map<std::vector<int>, std::pair<int, int>> sets;
    std::vector<std::vector<int>> queue;
    int setsInStore = 0;
    bool operator==(const DictionaryState& o) const {
        return sets == o.sets && queue == o.queue && setsInStore == o.setsInStore;
    }
};

DictionaryState StateOf(const SetDictionary& dict) {
    DictionaryState state;
    for (int k = 1; k <= dict.getMaxLevel(); ++k) {
        HashtablePair& table = *dict.getLevel(k);
        for (HashIterator it = table.begin(); it != table.end(); ++it) {
            state.sets[std::vector<int>(it->set->getItems(), it->set->getItems() + k)] = {
                it->counter->getCount(), it->counter->getOrdinalOfEntry()};
        }
    }
    if (const ItemSet* head = dict.getSmallQueueHead()) {
        const ItemSet* s = head;
        do {
            state.queue.emplace_back(s->getItems(), s->getItems() + s->getSize());
            s = s->getNext();
        } while (s != head);
    }
    state.setsInStore = dict.getSetsInStore();
    return state;
}

// A batch counts each set exactly as incrementCount does, in the same order, also where the
// order decides what is kept: a memory cap that evicts through the small queue, and one that
// spills to the disk store. The whole state (counts, entry ordinals, the queue) must agree.
TEST(CountingTest, BatchesCountAsOneByOne) {
    const auto baskets = ReadBaskets(std::string(AK_TESTDATA_DIR) + "/baskets.csv", false);
    struct Case {
        const char* name;
        int cap;           // 0: no cap
        int leaveInMain;   // small-queue protection count
        bool spill;
    };
    const Case cases[] = {
        {"in memory", 0, 0, false},
        {"small queue evicts", 3000, 2, false},
        {"spill to disk", 20, 2, true},
    };
    for (const Case& c : cases) {
        DictionaryState states[2];
        for (Counting how : {Counting::kOneByOne, Counting::kBatch}) {
            DictionarySettings settings;
            if (c.cap > 0) settings.SetMaxInStoreSets(c.cap);
            settings.SetLeaveInMainStoreCount(c.leaveInMain);
            settings.SetDiskSpill(c.spill);
            SetDictionary dict(3, &settings, false);
            dict.defineLevel0(new SetCounter(0, 0));
            OrderedArray all(16, 16);
            // One pass counting levels 1 to 3 per transaction, as CARMA does: the cap bites
            // while later transactions still find the evicted sets.
            for (size_t tid = 0; tid < baskets.size(); ++tid) {
                all.clear();
                for (int item : baskets[tid]) all.add(item);
                for (int k = 1; k <= 3; ++k) {
                    if (c.spill && k != dict.getDictLevel()) continue;
                    CountSubsets(dict, all, k, static_cast<int>(tid), how);
                }
            }
            if (c.spill) {
                ASSERT_NE(dict.getDiskStore(), nullptr) << c.name;
                // What the disk store holds, read back through the dictionary.
                for (const auto& [items, count] : ReadCounts("baskets_counts.txt")) {
                    if (items.size() != 1) continue;
                    EXPECT_EQ(dict.getCount(items[0]), count) << c.name << " item " << items[0];
                }
            }
            states[how == Counting::kBatch ? 1 : 0] = StateOf(dict);
        }
        EXPECT_FALSE(states[0].sets.empty()) << c.name;
        if (c.cap > 0 && !c.spill) {
            EXPECT_FALSE(states[0].queue.empty()) << c.name;
        }
        EXPECT_TRUE(states[0] == states[1]) << c.name;
    }
}

// Sets the dictionary cannot hold are all reported missing, in order; an empty batch does
// nothing; a batch of one-item sets mixes found and missing sets.
TEST(CountingTest, BatchReportsMissingSetsInOrder) {
    DictionarySettings settings;
    SetDictionary dict(2, &settings, false);
    dict.defineLevel0(new SetCounter(0, 0));
    dict.addSet(std::vector<int>{4}.data(), 1, new SetCounter(1, 0));
    dict.addSet(std::vector<int>{9}.data(), 1, new SetCounter(5, 0));
    struct Case {
        const char* name;
        std::vector<int> sets;
        int k;
        std::vector<int> missing;
    };
    const Case cases[] = {
        {"longer than maxLevel", {1, 2, 3, 4, 5, 6}, 3, {0, 1}},
        {"empty batch", {}, 1, {}},
        {"found and missing", {4, 7, 9, 4, 8}, 1, {1, 4}},
    };
    for (const Case& c : cases) {
        std::vector<int> missing;
        const int n = static_cast<int>(c.sets.size()) / c.k;
        dict.incrementCounts(c.sets.data(), c.k, n, [&](int r) { missing.push_back(r); });
        EXPECT_EQ(missing, c.missing) << c.name;
    }
    EXPECT_EQ(dict.getCount(4), 3);
    EXPECT_EQ(dict.getCount(9), 6);
    EXPECT_EQ(dict.getCount(7), 0);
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

}  // namespace counting_test
