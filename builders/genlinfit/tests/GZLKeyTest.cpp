#include "genlinfit/GZLHashTable.h"
#include "genlinfit/GZLKey.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace gzl_key_test {

using GZLM_NAMESPACE_800::FileCellRow;
using GZLM_NAMESPACE_800::GZLHashTable;
using GZLM_NAMESPACE_800::GZLKey;
using GZLM_NAMESPACE_800::PairNode;
using GZLM_NAMESPACE_800::SortCellList;

using Key = GZLKey<int>;
using Table = GZLHashTable<int, std::vector<double>>;
using Node = PairNode<int, std::vector<double>>;

Key MakeKey(std::initializer_list<int> values) {
    Key key(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) {
        key[i++] = v;
    }
    key.GetHashCode();
    return key;
}

// Files a copy of the key with a one-element value holding `tag`.
bool Put(Table& table, const Key& key, double tag) {
    Key* filed = new Key(key);
    auto* value = new std::vector<double>(1, tag);
    if (table.put(filed, value)) {
        return true;
    }
    delete filed;
    delete value;
    return false;
}

std::vector<int> ChainFirstValues(const Table& table, int bucket) {
    std::vector<int> out;
    for (const Node* n = table.GetBucket(bucket); n != nullptr; n = n->next) {
        out.push_back((*n->pair.key)[0]);
    }
    return out;
}

TEST(GZLKeyTest, HashValuesByHand) {
    struct Case {
        std::vector<int> values;
        std::uint32_t hash;
    };
    const std::vector<Case> cases = {
        {{}, 0u},
        {{1, 2, 3}, 28u},  // 3 ^ 10 ^ 21
        {{-1}, 4294967293u},  // 3 x (2^32 - 1) mod 2^32
        {{INT_MAX}, 2147483645u},  // 3 x (2^31 - 1) wraps to 2^31 - 3
        {{0, 0, INT_MIN}, 2147483648u},  // 7 x 2^31 mod 2^32
        // 3e9 ^ (5e9 mod 2^32): both products leave the signed range
        {{1000000000, 1000000000}, 2564140032u},
        {{123456789, -987654321, 2000000000}, 2378407860u},
    };
    for (const Case& c : cases) {
        Key key(static_cast<int>(c.values.size()));
        for (int i = 0; i < key.GetSize(); ++i) {
            key[i] = c.values[i];
        }
        EXPECT_EQ(key.GetHashCode(), c.hash) << "size " << c.values.size();
        EXPECT_EQ(key.GetHash(), c.hash);
    }
}

TEST(GZLKeyTest, PrimesRepeatEvery49Positions) {
    EXPECT_EQ(Key::kPrimeFactor[0], 3u);
    EXPECT_EQ(Key::kPrimeFactor[Key::kNPrimes - 1], 229u);
    for (int i = 1; i < Key::kNPrimes; ++i) {
        const std::uint32_t p = Key::kPrimeFactor[i];
        EXPECT_GT(p, Key::kPrimeFactor[i - 1]);
        for (std::uint32_t d = 2; d * d <= p; ++d) {
            EXPECT_NE(p % d, 0u) << p;
        }
    }
    Key key(50);
    key[48] = 1;
    EXPECT_EQ(key.GetHashCode(), 229u);
    key[48] = 0;
    key[49] = 1;
    EXPECT_EQ(key.GetHashCode(), 3u);
}

TEST(GZLKeyTest, EqualityNeedsHashSizeAndValues) {
    EXPECT_EQ(MakeKey({4, 7}), MakeKey({4, 7}));
    EXPECT_NE(MakeKey({4, 7}), MakeKey({7, 4}));
    // Equal hash (15), different values.
    EXPECT_EQ(MakeKey({5, 0}).GetHash(), MakeKey({0, 3}).GetHash());
    EXPECT_NE(MakeKey({5, 0}), MakeKey({0, 3}));
    // Equal hash (0), different sizes.
    EXPECT_NE(MakeKey({0}), MakeKey({0, 0}));
    // A stale cached hash makes otherwise equal values unequal.
    Key stale = MakeKey({1, 2});
    stale[1] = 3;
    EXPECT_NE(stale, MakeKey({1, 3}));
    stale.GetHashCode();
    EXPECT_EQ(stale, MakeKey({1, 3}));
}

TEST(GZLKeyTest, OrderingShorterFirstThenLexicographic) {
    EXPECT_LT(MakeKey({}), MakeKey({-5}));
    EXPECT_LT(MakeKey({9}), MakeKey({1, 1}));
    EXPECT_LT(MakeKey({1, 9}), MakeKey({2, 0}));
    EXPECT_LT(MakeKey({2, -1}), MakeKey({2, 0}));
    EXPECT_FALSE(MakeKey({2, 0}) < MakeKey({2, 0}));
    EXPECT_FALSE(MakeKey({1, 1}) < MakeKey({9}));
}

TEST(GZLKeyTest, CopyAndAssignment) {
    Key original = MakeKey({1, 2, 3});
    Key copy(original);
    EXPECT_EQ(copy, original);
    EXPECT_NE(copy.GetValues(), original.GetValues());
    original[0] = 8;
    EXPECT_EQ(copy[0], 1);

    // Same size: the value array is reused; values and cached hash are copied as they are.
    Key target = MakeKey({0, 0, 0});
    const int* array = target.GetValues();
    target = original;  // original's hash is stale (computed for {1, 2, 3})
    EXPECT_EQ(target.GetValues(), array);
    EXPECT_EQ(target[0], 8);
    EXPECT_EQ(target.GetHash(), 28u);

    // Different size: reallocated to the new size.
    Key shorter = MakeKey({5});
    shorter = copy;
    EXPECT_EQ(shorter.GetSize(), 3);
    EXPECT_EQ(shorter, copy);
    Key empty;
    shorter = empty;
    EXPECT_EQ(shorter.GetSize(), 0);
    EXPECT_EQ(shorter.GetValues(), nullptr);

    const Key& alias = copy;
    copy = alias;
    EXPECT_EQ(copy, MakeKey({1, 2, 3}));
}

TEST(GZLHashTableTest, EqualHashKeysStayApart) {
    Table table(89);
    const Key a = MakeKey({5, 0});
    const Key b = MakeKey({0, 3});
    ASSERT_EQ(a.GetHash(), b.GetHash());
    EXPECT_TRUE(Put(table, a, 1.0));
    EXPECT_TRUE(Put(table, b, 2.0));
    EXPECT_EQ(table.GetSize(), 2);
    ASSERT_NE(table.get(a), nullptr);
    ASSERT_NE(table.get(b), nullptr);
    EXPECT_EQ((*table.get(a)->pair.value)[0], 1.0);
    EXPECT_EQ((*table.get(b)->pair.value)[0], 2.0);
    // Both in bucket 15, the later one at the head.
    EXPECT_EQ(ChainFirstValues(table, 15), std::vector<int>({0, 5}));
    EXPECT_EQ(table.get(MakeKey({3, 0})), nullptr);
}

TEST(GZLHashTableTest, EqualKeyIsNotFiledTwice) {
    Table table(89);
    EXPECT_TRUE(Put(table, MakeKey({2, 4}), 1.0));
    EXPECT_FALSE(Put(table, MakeKey({2, 4}), 2.0));
    EXPECT_EQ(table.GetSize(), 1);
    EXPECT_EQ((*table.get(MakeKey({2, 4}))->pair.value)[0], 1.0);
}

TEST(GZLHashTableTest, GrowsTo179BucketsAtThe67thInsert) {
    Table table(89);
    EXPECT_EQ(table.GetThreshold(), 66);
    // {0} and {15931} hash to 0 and 47793 = 3 x 89 x 179: bucket 0 before and after the rehash.
    ASSERT_TRUE(Put(table, MakeKey({0}), 0.0));
    ASSERT_TRUE(Put(table, MakeKey({15931}), 1.0));
    EXPECT_EQ(ChainFirstValues(table, 0), std::vector<int>({15931, 0}));
    for (int v = 1; table.GetSize() < 66; ++v) {
        ASSERT_TRUE(Put(table, MakeKey({v}), v));
    }
    EXPECT_EQ(table.GetNBuckets(), 89);
    EXPECT_EQ(table.GetRehashCount(), 0);

    ASSERT_TRUE(Put(table, MakeKey({1000}), 1000.0));
    EXPECT_EQ(table.GetSize(), 67);
    EXPECT_EQ(table.GetNBuckets(), 179);
    EXPECT_EQ(table.GetThreshold(), 134);
    EXPECT_EQ(table.GetRehashCount(), 1);
    // The rehash moves a chain node by node to the heads of the new chains, reversing it.
    EXPECT_EQ(ChainFirstValues(table, 0), std::vector<int>({0, 15931}));
    // Every key is still found, in the bucket of its hash modulo 179.
    for (int v = 1; v <= 64; ++v) {
        const Key key = MakeKey({v});
        const Node* node = table.get(key);
        ASSERT_NE(node, nullptr) << v;
        EXPECT_EQ((*node->pair.value)[0], v);
        EXPECT_EQ(ChainFirstValues(table, static_cast<int>(key.GetHash() % 179u))[0], v);
    }
    ASSERT_NE(table.get(MakeKey({1000})), nullptr);

    for (int v = 2000; table.GetSize() < 134; ++v) {
        ASSERT_TRUE(Put(table, MakeKey({v}), v));
    }
    EXPECT_EQ(table.GetNBuckets(), 179);
    ASSERT_TRUE(Put(table, MakeKey({-7}), -7.0));
    EXPECT_EQ(table.GetNBuckets(), 359);
    EXPECT_EQ(table.GetRehashCount(), 2);
}

TEST(GZLHashTableTest, BucketOfANegativeHashIsTakenUnsigned) {
    Table table(89);
    const Key key = MakeKey({-1});  // hash 4294967293, bucket 4294967293 mod 89 = 42
    ASSERT_TRUE(Put(table, key, 1.0));
    EXPECT_EQ(ChainFirstValues(table, 42), std::vector<int>({-1}));
    EXPECT_NE(table.get(key), nullptr);
}

TEST(GZLHashTableTest, CellListSortsByKey) {
    Table table(89);
    std::vector<Node*> cells;
    for (const Key& key : {MakeKey({2, 1}), MakeKey({1, 3}), MakeKey({1, 2}), MakeKey({0, 9}),
                           MakeKey({2, 0})}) {
        ASSERT_TRUE(Put(table, key, 0.0));
        cells.push_back(table.get(key));
    }
    SortCellList(cells);
    std::vector<std::vector<int>> order;
    for (const Node* n : cells) {
        order.push_back({(*n->pair.key)[0], (*n->pair.key)[1]});
    }
    EXPECT_EQ(order, (std::vector<std::vector<int>>{{0, 9}, {1, 2}, {1, 3}, {2, 0}, {2, 1}}));
}

// Intercept, A (2 levels), B (3), A x B without the cell (A2, B3): parameters 0 | 1 2 | 3 4 5 |
// 6 .. 10 for the five observed A x B cells. Filed under the cells of a request on A, each cell
// counts how often its rows use every parameter, and its number of rows.
TEST(GZLHashTableTest, FilingCountsParametersPerCell) {
    Table table(89);
    std::vector<Node*> cells;
    const std::vector<std::vector<int>> observed = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}};
    Key key(1);
    for (int pos = 0; pos < static_cast<int>(observed.size()); ++pos) {
        const int a = observed[pos][0];
        const int b = observed[pos][1];
        key[0] = a;
        key.GetHashCode();
        FileCellRow(table, cells, key, {0, a, 2 + b, 6 + pos}, 4, 11);
    }
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ((*cells[0]->pair.key)[0], 1);
    EXPECT_EQ(*cells[0]->pair.value, std::vector<double>({3, 3, 0, 1, 1, 1, 1, 1, 1, 0, 0, 3}));
    EXPECT_EQ((*cells[1]->pair.key)[0], 2);
    EXPECT_EQ(*cells[1]->pair.value, std::vector<double>({2, 0, 2, 1, 1, 0, 0, 0, 0, 1, 1, 2}));
    EXPECT_EQ(table.GetSize(), 2);
}

}  // namespace gzl_key_test
