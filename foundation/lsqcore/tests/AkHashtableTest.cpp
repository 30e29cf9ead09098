/*
 * Exercises a chained hash table: where entries land, in what order a walk returns them, when the
 * table grows, and who owns a key that is refused. Each test fills its own table with heap keys
 * built by one helper, and a successful Put hands key and value to the table. Walk order follows
 * from hash, bucket count and insertion order together, so the expected sequences hold only for
 * the stated 89 or 179 buckets.
 */
#include "lsqcore/AkHashtable.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ReVero_820 {
namespace ak_hashtable_test {

// The caller owns the returned key until a Put accepts it, so keys made only for a lookup go into
// a unique_ptr.
AkHashKey* Key(std::initializer_list<int> elements) {
    AkHashKey* k = new AkHashKey(static_cast<int>(elements.size()));
    int i = 0;
    for (int e : elements)
        (*k)[i++] = e;
    // The hash depends on the elements, so it is computed only after the last one is stored.
    k->ComputeHashCode();
    return k;
}

std::vector<int> WalkFirstElements(const AkHashtable<int>& t) {
    std::vector<int> out;
    for (const AkHashPair<int>& entry : t)
        out.push_back((*entry.key)[0]);
    return out;
}

// One-element keys hash to 3 x element. With 89 buckets: 30 -> 90 -> bucket 1, 1 -> bucket 3,
// 59 -> 177 -> bucket 88, 0 -> bucket 0, 119 -> 357 -> bucket 1 (at the head of the chain).
TEST(AkHashtableTest, WalkGoesBucketByBucketEachChainFromItsHead) {
    AkHashtable<int> t(89);
    for (int e : {30, 1, 59, 0, 119})
        ASSERT_TRUE(t.Put(Key({e}), new int(e * 10)));
    EXPECT_EQ(WalkFirstElements(t), (std::vector<int>{0, 119, 30, 1, 59}));
    EXPECT_EQ(t.GetCount(), 5);
}

TEST(AkHashtableTest, GrowsFrom89To179BucketsAtThe67thEntry) {
    AkHashtable<int> t(89);
    EXPECT_EQ(t.GetThreshold(), 66);
    for (int e = 0; e < 66; ++e)
        ASSERT_TRUE(t.Put(Key({e}), new int(e)));
    EXPECT_EQ(t.GetNBuckets(), 89);
    EXPECT_EQ(t.GetRehashCount(), 0);
    ASSERT_TRUE(t.Put(Key({66}), new int(66)));
    EXPECT_EQ(t.GetNBuckets(), 179);
    EXPECT_EQ(t.GetThreshold(), 134);
    EXPECT_EQ(t.GetRehashCount(), 1);
    // Raises the count from 67 to 135, one past the threshold of 134, which forces the second
    // growth. The lookups below then cover entries that were moved twice.
    for (int e = 67; e < 135; ++e)
        ASSERT_TRUE(t.Put(Key({e}), new int(e)));
    EXPECT_EQ(t.GetNBuckets(), 359);
    for (int e = 0; e < 135; ++e) {
        std::unique_ptr<AkHashKey> k(Key({e}));
        const AkHashPair<int>* entry = t.Get(k.get());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(*entry->value, e);
    }
}

// Keys 0 (hash 0) and 179 (hash 537) sit in buckets 0 and 3 of 89 buckets and share bucket 0 of
// 179. Growth moves the old buckets in index order to the head of their new bucket, so after the
// growth 179 walks before 0.
TEST(AkHashtableTest, GrowthReversesTheOrderOfKeysMeetingInOneBucket) {
    AkHashtable<int> t(89);
    ASSERT_TRUE(t.Put(Key({0}), new int(0)));
    ASSERT_TRUE(t.Put(Key({179}), new int(1)));
    // The 64 fillers bring the count to exactly 66, the last size without growth. No number from
    // 1000 to 1064 is a multiple of 89 or 179, so bucket 0 holds no filler before or after the
    // growth.
    for (int e = 1000; e < 1064; ++e)
        ASSERT_TRUE(t.Put(Key({e}), new int(e)));
    std::vector<int> walk = WalkFirstElements(t);
    ASSERT_EQ(t.GetNBuckets(), 89);
    EXPECT_LT(std::find(walk.begin(), walk.end(), 0), std::find(walk.begin(), walk.end(), 179));

    ASSERT_TRUE(t.Put(Key({1064}), new int(1064)));
    ASSERT_EQ(t.GetNBuckets(), 179);
    walk = WalkFirstElements(t);
    ASSERT_GE(walk.size(), 2u);
    EXPECT_EQ(walk[0], 179);
    EXPECT_EQ(walk[1], 0);
}

TEST(AkHashtableTest, EqualKeyIsRefusedAndStaysWithTheCaller) {
    AkHashtable<int> t(89);
    ASSERT_TRUE(t.Put(Key({4, 2}), new int(1)));
    AkHashKey* again = Key({4, 2});
    int* value = new int(2);
    // A refused Put takes neither pointer, hence the two deletes below. After a successful Put
    // they would free memory that the table owns.
    EXPECT_FALSE(t.Put(again, value));
    EXPECT_EQ(*t.Get(again)->value, 1);
    delete again;
    delete value;
    EXPECT_FALSE(t.Put(nullptr, nullptr));
    EXPECT_EQ(t.GetCount(), 1);
}

// A key with a negative hash code (elements below 0) is stored and found in the same bucket.
TEST(AkHashtableTest, NegativeHashCodeUsesTheSameBucketForPutAndGet) {
    AkHashtable<int> t(89);
    AkHashKey* k = Key({-1});
    // The code here is -3, and in C++ -3 % 89 is -3, so a plain remainder would not be a valid
    // bucket index.
    ASSERT_LT(k->GetHashCode(), 0);
    ASSERT_TRUE(t.Put(k, new int(7)));
    std::unique_ptr<AkHashKey> probe(Key({-1}));
    ASSERT_NE(t.Get(probe.get()), nullptr);
    EXPECT_EQ(*t.Get(probe.get())->value, 7);
    std::unique_ptr<AkHashKey> absent(Key({-2}));
    EXPECT_EQ(t.Get(absent.get()), nullptr);
}

TEST(AkHashtableTest, ClearDeletesTheEntriesAndKeepsTheTableUsable) {
    AkHashtable<std::vector<double>> t(89);
    ASSERT_TRUE(t.Put(Key({1}), new std::vector<double>{1.0, 2.0}));
    ASSERT_TRUE(t.Put(Key({2}), new std::vector<double>{3.0}));
    t.Clear();
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_TRUE(t.begin() == t.end());
    // Key 1 was stored before Clear, so an entry left behind would make this Put return false.
    ASSERT_TRUE(t.Put(Key({1}), new std::vector<double>{4.0}));
    std::unique_ptr<AkHashKey> k(Key({1}));
    EXPECT_EQ((*t.Get(k.get())->value)[0], 4.0);
}

TEST(AkHashtableTest, PointerOrderIsLengthFirstThenElementsWithAbsentEntriesLast) {
    // Length decides before any element: {2} sorts ahead of {0, 9} although 2 is greater than 0.
    // No table owns these pairs, so the test clears them itself.
    AkHashPair<int> a{Key({2}), nullptr}, b{Key({1, 5}), nullptr}, c{Key({0, 9}), nullptr};
    std::vector<const AkHashPair<int>*> entries = {nullptr, &b, &c, &a};
    std::sort(entries.begin(), entries.end(), AkHashPairPointerLess());
    EXPECT_EQ(entries[0], &a);
    EXPECT_EQ(entries[1], &c);
    EXPECT_EQ(entries[2], &b);
    EXPECT_EQ(entries[3], nullptr);
    a.Clear();
    b.Clear();
    c.Clear();
}

TEST(AkHashtableTest, DisplayListsTheNonEmptyBuckets) {
    AkHashtable<int> t(89);
    ASSERT_TRUE(t.Put(Key({30}), new int(5)));
    const std::string text = displaytest::Captured([&] { t.Display(); });
    // Key 30 hashes to 90, which is bucket 1 of 89. The text starts with a line break and ends
    // without one.
    EXPECT_EQ(text, "\nStart of Hashtable.\nBucket 1 :\n\t Key:   30\n\t Value = 5\nEnd of Hashtable.");
}

}  // namespace ak_hashtable_test
} // namespace ReVero_820
