#include "genlinfit/GZLDictionary.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace gzl_dictionary_test {

using GZLM_NAMESPACE_800::GZLDictionary;
using Keys = std::vector<std::vector<int>>;
using IntKey = std::vector<int>;
using DoubleKey = std::vector<double>;

TEST(GZLDictionaryTest, InsertKeepsTheFirstValue) {
    GZLDictionary<int, int> d;
    EXPECT_TRUE(d.Insert({4, 2}, 10));
    EXPECT_FALSE(d.Insert({4, 2}, 20));
    ASSERT_NE(d[IntKey({4, 2})], nullptr);
    EXPECT_EQ(*d[IntKey({4, 2})], 10);
    EXPECT_EQ(d.GetIndex({4, 2}), 0);
    EXPECT_EQ(d.GetNKeys(), 1);
}

TEST(GZLDictionaryTest, EmptyAndUnknownKeys) {
    GZLDictionary<int, int> d;
    EXPECT_FALSE(d.Insert({}, 1));
    EXPECT_EQ(d.GetIndex({}), -1);
    EXPECT_EQ(d[IntKey({})], nullptr);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(d.Insert({k}, k));
    EXPECT_TRUE(d.GetKey(5, true).empty());
    EXPECT_TRUE(d.GetKey(-1, false).empty());
    EXPECT_TRUE(d.GetKey(3, false).empty());
    EXPECT_EQ(d.GetIndex({7}), -1);
    EXPECT_EQ(d[IntKey({7})], nullptr);
    EXPECT_EQ(d[3], nullptr);
    EXPECT_EQ(d[-1], nullptr);
    ASSERT_NE(d[2], nullptr);
    EXPECT_EQ(*d[2], 2);
}

// Indices are insertion numbers until Sort, sorted ranks after.
TEST(GZLDictionaryTest, SortRenumbersKeys) {
    GZLDictionary<int, double> d;
    ASSERT_TRUE(d.Insert({2, 1}, 0.5));
    ASSERT_TRUE(d.Insert({1, 5}, 1.5));
    ASSERT_TRUE(d.Insert({1, 3}, 2.5));
    EXPECT_EQ(d.GetIndex({2, 1}), 0);
    EXPECT_EQ(d.GetIndex({1, 5}), 1);
    EXPECT_EQ(d.GetIndex({1, 3}), 2);
    EXPECT_EQ(*d[0], 0.5);
    d.Sort();
    Keys keys;
    d.ExportKeys(keys, true);
    EXPECT_EQ(keys, Keys({{1, 3}, {1, 5}, {2, 1}}));
    EXPECT_EQ(d.GetIndex({2, 1}), 2);
    EXPECT_EQ(d.GetIndex({1, 5}), 1);
    EXPECT_EQ(d.GetIndex({1, 3}), 0);
    // The values follow their keys.
    EXPECT_EQ(*d[0], 2.5);
    EXPECT_EQ(*d[2], 0.5);
    // A key inserted after Sort gets the next number.
    ASSERT_TRUE(d.Insert({0, 0}, 3.5));
    EXPECT_EQ(d.GetIndex({0, 0}), 3);
}

// Levels (1, 0): the second component sorts first; stored keys are permuted, caller keys not.
TEST(GZLDictionaryTest, SortingLevelsStoreKeysByLevel) {
    GZLDictionary<int, int> d;
    d.SetSortingLevels({1, 0});
    ASSERT_TRUE(d.Insert({2, 1}, 7));
    ASSERT_TRUE(d.Insert({1, 5}, 8));
    EXPECT_EQ(d.GetKey(0, false), std::vector<int>({1, 2}));
    EXPECT_EQ(d.GetKey(1, false), std::vector<int>({5, 1}));
    EXPECT_EQ(d.GetKey(0, true), std::vector<int>({2, 1}));
    EXPECT_EQ(*d[IntKey({1, 5})], 8);
    EXPECT_EQ(d[IntKey({5, 1})], nullptr);
    d.Sort();
    EXPECT_EQ(d.GetKey(0, true), std::vector<int>({2, 1}));
    EXPECT_EQ(d.GetKey(1, true), std::vector<int>({1, 5}));
    Keys stored;
    d.ExportKeys(stored, false);
    EXPECT_EQ(stored, Keys({{1, 2}, {5, 1}}));
}

// Levels (0, 1, 0): caller order (0, 2, 1), stored key (a, c, b).
TEST(GZLDictionaryTest, ThreeComponentsTwoLevels) {
    GZLDictionary<int, int> d;
    d.SetSortingLevels({0, 1, 0});
    std::vector<int> key = {10, 20, 30};
    d.OrderKey(key, {0, 2, 1});
    EXPECT_EQ(key, std::vector<int>({10, 30, 20}));
    ASSERT_TRUE(d.Insert({10, 20, 30}, 1));
    ASSERT_TRUE(d.Insert({10, 10, 40}, 2));
    ASSERT_TRUE(d.Insert({5, 99, 50}, 3));
    EXPECT_EQ(d.GetKey(0, false), std::vector<int>({10, 30, 20}));
    EXPECT_EQ(d.GetKey(0, true), std::vector<int>({10, 20, 30}));
    d.Sort();
    Keys keys;
    d.ExportKeys(keys, true);
    // Ordered by the level-0 components (first, third), then the level-1 component.
    EXPECT_EQ(keys, Keys({{5, 99, 50}, {10, 20, 30}, {10, 10, 40}}));
    // OrderKey leaves keys of another length alone.
    std::vector<int> shortKey = {1, 2};
    d.OrderKey(shortKey, {0, 2, 1});
    EXPECT_EQ(shortKey, std::vector<int>({1, 2}));
}

TEST(GZLDictionaryTest, AllLevelsZeroAndClear) {
    GZLDictionary<int, int> d;
    d.SetSortingLevels({0, 0});
    ASSERT_TRUE(d.Insert({2, 1}, 1));
    EXPECT_EQ(d.GetKey(0, false), std::vector<int>({2, 1}));
    std::vector<int> key = {2, 1};
    d.OrderKey(key, {1, 0});
    EXPECT_EQ(key, std::vector<int>({2, 1}));  // one level: nothing permuted

    GZLDictionary<int, int> c;
    c.SetSortingLevels({1, 0});
    ASSERT_TRUE(c.Insert({2, 1}, 1));
    c.Clear();
    EXPECT_EQ(c.GetNKeys(), 0);
    EXPECT_EQ(c.GetIndex({2, 1}), -1);
    ASSERT_TRUE(c.Insert({2, 1}, 1));
    EXPECT_EQ(c.GetKey(0, false), std::vector<int>({2, 1}));
}

TEST(GZLDictionaryTest, DoubleKeys) {
    GZLDictionary<double, int> d;
    ASSERT_TRUE(d.Insert({0.5, -1.25}, 4));
    ASSERT_TRUE(d.Insert({0.5, -2.0}, 5));
    EXPECT_FALSE(d.Insert({0.5, -1.25}, 6));
    EXPECT_EQ(*d[DoubleKey({0.5, -1.25})], 4);
    EXPECT_EQ(d.GetKey(1, true), std::vector<double>({0.5, -2.0}));
    d.Sort();
    EXPECT_EQ(d.GetIndex({0.5, -2.0}), 0);
}

TEST(GZLDictionaryTest, Display) {
    GZLDictionary<int, int> d;
    d.SetSortingLevels({1, 0});
    ASSERT_TRUE(d.Insert({2, 1}, 1));
    EXPECT_EQ(displaytest::Captured([&] { d.Display(); }),
              "\nGZLDictionary display start\nContents of the dictionary:\nKey (size = 2)\n  1 2"
              "\nNumber of key sorting levels = 2\nSorting order (size = 2)\n  1 0"
              "\nOriginal order (size = 2)\n  1 0\nGZLDictionary display end");
}

// Keys spread over many storage blocks and many doublings of the hash table, one key longer than
// a block, and keys that differ only in their last component: every key is found again with its
// value and its components, FindOrInsert inserts once, and the sorted order holds.
TEST(GZLDictionaryTest, ManyKeysAcrossBlocksAndRehashes) {
    GZLDictionary<double, int> d;
    constexpr int kKeys = 40000;
    std::vector<double> key(5);
    for (int i = 0; i < kKeys; ++i) {
        key = {1.0, 2.0, 3.0, 4.0, static_cast<double>((i * 7919) % kKeys)};
        bool inserted = false;
        int* value = d.FindOrInsert(key.data(), 5, i, inserted);
        ASSERT_TRUE(inserted) << i;
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, i);
    }
    const std::vector<double> longKey(100000, 0.5);
    ASSERT_TRUE(d.Insert(longKey, -1));
    EXPECT_FALSE(d.Insert(longKey, -2));
    bool inserted = true;
    key = {1.0, 2.0, 3.0, 4.0, static_cast<double>((123 * 7919) % kKeys)};
    int* again = d.FindOrInsert(key.data(), 5, 99, inserted);
    EXPECT_FALSE(inserted);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(*again, 123);
    EXPECT_EQ(d.GetNKeys(), kKeys + 1);
    for (int i = 0; i < kKeys; i += 997) {
        key = {1.0, 2.0, 3.0, 4.0, static_cast<double>((i * 7919) % kKeys)};
        const int* v = d.Find(key.data(), 5);
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(*v, i);
        EXPECT_EQ(d.GetKey(i, false), key);
    }
    ASSERT_NE(d[longKey], nullptr);
    EXPECT_EQ(*d[longKey], -1);
    d.Sort();
    // Sorted: the long key (first component 0.5) first, then the last components 0, 1, 2, ...
    EXPECT_EQ(d.GetIndex(longKey), 0);
    for (int j = 0; j < kKeys; j += 1013) {
        key = {1.0, 2.0, 3.0, 4.0, static_cast<double>(j)};
        EXPECT_EQ(d.GetIndex(key), j + 1) << j;
    }
}

}  // namespace gzl_dictionary_test
