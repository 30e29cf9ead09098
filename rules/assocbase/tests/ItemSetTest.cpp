// Item sets and the growable int arrays: hashes, order, set algebra and array growth.
#include "assocbase/ItemSet.h"
#include "assocbase/SimpleArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <vector>

namespace item_set_test {

using namespace ASSOC_NAMESPACE_800;

// The vector gives the constructor the contiguous ints it reads; the set has its own copy, since
// the vector is gone on return. The callers here pass their items in ascending order.
ItemSet Set(std::initializer_list<int> items) {
    std::vector<int> v(items);
    return ItemSet(v.data(), static_cast<int>(v.size()));
}

std::vector<int> Items(const ItemSet& s) {
    std::vector<int> out;
    for (int i = 0; i < s.getSize(); ++i) out.push_back(s.getItemAt(i));
    return out;
}

// Reads up to the size, not the capacity, so unused slots do not show.
std::vector<int> Elements(const SimpleArray& a) {
    std::vector<int> out;
    for (int i = 0; i < a.getSize(); ++i) out.push_back(a[i]);
    return out;
}

TEST(ItemSetTest, HashWeighsEachPositionByItsPrime) {
    // The first three weights are 7, 11 and 13: 1 * 7 = 7, 2 * 11 = 22, 3 * 13 = 39; 7 xor 22 is
    // 17, and 17 xor 39 is 54.
    EXPECT_EQ(Set({1, 2, 3}).getHash(), 54); // 7 xor 22 xor 39
    EXPECT_EQ(Set({5}).getHash(), 35);
    EXPECT_EQ(ItemSet().getHash(), 0);
    // The 48th item is weighted by 7 again.
    std::vector<int> many(48, 0);
    // The 47 zeros add nothing, so the hash is the weight of index 47 alone.
    many[47] = 1;
    EXPECT_EQ(ItemSet(many.data(), 48).getHash(), 7);
}

TEST(ItemSetTest, LargeIdsWrapAndGiveAnUnsignedBucketHash) {
    const ItemSet big = Set({INT_MAX});
    // Modulo 2^32 the product is 2^31 - 7 = 2147483641.
    EXPECT_EQ(big.GetBucketHash(), static_cast<std::uint32_t>(7u * static_cast<std::uint32_t>(INT_MAX)));
    const ItemSet negative = Set({-1});
    EXPECT_EQ(negative.getHash(), -7);
    EXPECT_EQ(negative.GetBucketHash(), 0xFFFFFFF9u);
}

TEST(ItemSetTest, EqualityAndOrder) {
    EXPECT_TRUE(Set({1, 2}) == Set({1, 2}));
    EXPECT_FALSE(Set({1, 2}) == Set({1, 3}));
    // The size decides first: two items come before three although 1 is greater than 0. Items are
    // compared between sets of equal size.
    EXPECT_TRUE(Set({1, 2}) < Set({0, 1, 2}));
    EXPECT_FALSE(Set({0, 1, 2}) < Set({1, 2}));
    EXPECT_TRUE(Set({1, 3}) < Set({2, 3}));
    EXPECT_FALSE(Set({2, 3}) < Set({2, 3}));
}

TEST(ItemSetTest, ConstructorsAndDerivedSets) {
    // The added item goes to its sorted place, in the middle or at the end. With a set as second
    // argument the constructor takes that set's items away instead.
    EXPECT_EQ(Items(ItemSet(Set({1, 3}), 2)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Items(ItemSet(Set({1, 3}), 9)), (std::vector<int>{1, 3, 9}));
    EXPECT_EQ(Items(ItemSet(Set({1, 2, 3}), Set({2}))), (std::vector<int>{1, 3}));
    // The argument is a position, not an item: index 0 drops the 4. The result is a new set the
    // caller deletes.
    ItemSet* omitted = Set({4, 5}).omit(0);
    EXPECT_EQ(Items(*omitted), (std::vector<int>{5}));
    EXPECT_EQ(omitted->getHash(), Set({5}).getHash());
    delete omitted;

    OrderedArray all(4, 4);
    for (int v : {10, 20, 30, 40}) all.add(v);
    OrderedArray idx(2, 2);
    // The second array holds zero-based positions in the first, so 1 and 3 pick 20 and 40.
    idx.add(1);
    idx.add(3);
    EXPECT_EQ(Items(ItemSet(all, idx)), (std::vector<int>{20, 40}));
    EXPECT_EQ(ItemSet(all).getHash(), Set({10, 20, 30, 40}).getHash());
}

TEST(ItemSetTest, UnionIntersectOverlapSubset) {
    const ItemSet a = Set({1, 3});
    const ItemSet b = Set({2, 3});
    const ItemSet empty;
    ItemSet* u = a.setUnion(&b);
    EXPECT_EQ(Items(*u), (std::vector<int>{1, 2, 3}));
    delete u;
    // Null stands for no restriction and gives a new copy of the whole set, while an empty set
    // gives an empty result. hasOverlap and isSubsetOf read null the same way.
    ItemSet* i = a.intersect(nullptr);
    EXPECT_TRUE(*i == a);
    delete i;
    i = a.intersect(&empty);
    EXPECT_EQ(i->getSize(), 0);
    delete i;
    i = a.intersect(&b);
    EXPECT_EQ(Items(*i), (std::vector<int>{3}));
    delete i;

    EXPECT_TRUE(a.hasOverlap(nullptr));
    EXPECT_FALSE(a.hasOverlap(&empty));
    EXPECT_TRUE(a.hasOverlap(&b));
    const ItemSet c = Set({2, 4});
    EXPECT_FALSE(a.hasOverlap(&c));

    const ItemSet s12 = Set({1, 2});
    const ItemSet s135 = Set({1, 3, 5});
    const ItemSet s123 = Set({1, 2, 3});
    EXPECT_TRUE(s12.isSubsetOf(&s12));
    // A larger set is not enough: 2 is missing between 1 and 3.
    EXPECT_FALSE(s12.isSubsetOf(&s135));
    EXPECT_TRUE(s12.isSubsetOf(&s123));
    EXPECT_TRUE(s12.isSubsetOf(nullptr));
    EXPECT_TRUE(empty.isSubsetOf(&s12));
}

TEST(ItemSetTest, ChangesRecomputeTheHash) {
    ItemSet s = Set({1, 2});
    // An absent item changes neither the items nor the hash, and the result tells the caller so.
    EXPECT_FALSE(s.RemoveItem(4));
    EXPECT_EQ(s.getHash(), Set({1, 2}).getHash());
    ItemSet t = Set({1, 4});
    EXPECT_TRUE(t.RemoveItem(4));
    EXPECT_TRUE(t == Set({1}));
    t.addItem(0);
    EXPECT_TRUE(t == Set({0, 1}));
    // The item comes first and the position second: index 1 changes from 1 to 7.
    t.updateItemSet(7, 1);
    EXPECT_TRUE(t == Set({0, 7}));
    EXPECT_EQ(t.getItemIndex(7), 1);
    EXPECT_EQ(t.getItemIndex(3), -1);
    t.clear();
    EXPECT_EQ(t.getSize(), 0);
    EXPECT_EQ(t.getHash(), 0);
    t = Set({2, 5, 9});
    EXPECT_TRUE(t == Set({2, 5, 9}));
    EXPECT_EQ(t.getNext(), nullptr);
}

TEST(SimpleArrayTest, GrowthAndUnorderedRemoval) {
    SimpleArray a(2, 0);
    a.add(5);
    a.add(6);
    EXPECT_EQ(a.getCapacity(), 2);
    // The array is full at 2 and its growth step is 0, which means doubling, so the capacity
    // becomes 4.
    a.add(7);
    EXPECT_EQ(a.getCapacity(), 4);
    // The last element fills the gap, so {5, 6, 7} becomes {7, 6}: removal does not keep the
    // order.
    a.removeAt(0);
    EXPECT_EQ(Elements(a), (std::vector<int>{7, 6}));
    EXPECT_TRUE(a.removeItem(6));
    EXPECT_FALSE(a.removeItem(42));
    a.trim();
    EXPECT_EQ(a.getCapacity(), 1);
    a.resize(0);
    EXPECT_EQ(a.getCapacity(), 1);
    SimpleArray copy(a);
    // The copy has its own storage, so adding to it leaves a unchanged.
    copy.add(8);
    EXPECT_EQ(Elements(a), (std::vector<int>{7}));
    EXPECT_EQ(Elements(copy), (std::vector<int>{7, 8}));
}

TEST(SimpleArrayTest, OrderedArrayKeepsAscendingOrder) {
    OrderedArray a(2, 2);
    for (int v : {3, 1, 2, 2}) a.add(v);
    EXPECT_EQ(Elements(a), (std::vector<int>{1, 2, 2, 3}));
    // Here the rest moves down; filling the gap with the last element would give {3, 2, 2} and
    // break the order.
    a.removeAt(0);
    EXPECT_EQ(Elements(a), (std::vector<int>{2, 2, 3}));
    EXPECT_TRUE(a.removeItem(3));
    EXPECT_EQ(Elements(a), (std::vector<int>{2, 2}));
    OrderedArray b(1, 1);
    // The target has room for one element and must make room for two.
    b = a;
    EXPECT_EQ(Elements(b), (std::vector<int>{2, 2}));
}

}  // namespace item_set_test
