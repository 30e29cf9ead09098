// The set dictionary's edge cases: level sizes, the memory cap and the small queue, duplicate
// adds, lookups with temporary keys, thresholds, pruning in both modes; the counters and the
// settings.
#include "assocbase/SetDictionary.h"

#include "statbase/core/AkDisplay.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

namespace dictionary_test {

using namespace ASSOC_NAMESPACE_800;

// Exercises SetDictionary with small literal sets and reads back return codes, counts and levels.
// A typical test fills a DictionarySettings, builds the dictionary from its top level, those
// settings and a mode flag, enters the empty set with defineLevel0, adds sets with counters, and
// then counts, looks up or prunes. Array turns a literal list into the key these calls take, and
// Add pairs it with a plain SetCounter. Order matters: settings are changed before the dictionary
// is built, and levels are filled before pruning. The closing tests check the counter classes and
// the settings without a dictionary.
OrderedArray Array(std::vector<int> items) {
    // The size passed is one above the item count, so an empty list asks for 1 and not 0.
    OrderedArray a(static_cast<int>(items.size()) + 1, 4);
    for (int i : items) a.add(i);
    return a;
}

std::vector<int> BucketCounts(const SetDictionary& d) {
    std::vector<int> out;
    // Level 0 and the top level are both included, so a dictionary of top level 3 gives four
    // numbers.
    for (int level = 0; level <= d.getMaxLevel(); ++level) out.push_back(d.getLevel(level)->getBucketCount());
    return out;
}

// Adds the set with a plain counter of that count, entered at ordinal tid.
int Add(SetDictionary& d, std::vector<int> items, int count, int tid = 0) {
    // The dictionary takes the counter over. The tests free no counter after addSet, whatever code
    // it returns.
    return d.addSet(Array(items), new SetCounter(count, tid));
}

TEST(DictionaryTest, LevelSizesAndFixedKeys) {
    DictionarySettings settings;
    SetDictionary three(3, &settings, false);
    // Level 1 takes the boundary search size, 2879, and levels 2 and 3 share their own setting,
    // 23039.
    EXPECT_EQ(BucketCounts(three), (std::vector<int>{2, 2879, 23039, 23039}));
    EXPECT_EQ(three.getNumberOfFixedSets(), 4);
    // The constructor writes its number back: the default of 10 becomes 4, one key for each of the
    // levels 0 to 3. Settings reused for another dictionary would start from the changed number.
    EXPECT_EQ(settings.GetNumberOfFixedSets(), 4);
    DictionarySettings wide;
    SetDictionary ten(10, &wide, false);
    // From level 4 on the tables shrink: 2879 for levels 4 and 5, 1439 (2879 / 2 rounded down) for
    // 6 and 7, 719 (2879 / 4) for 8, then the initial set size, 89.
    EXPECT_EQ(BucketCounts(ten), (std::vector<int>{2, 2879, 23039, 23039, 2879, 2879, 1439, 1439, 719, 89, 89}));
    // Levels 0 to 10 would need 11 keys, but the setting of 10 is an upper limit and stays as it
    // is.
    EXPECT_EQ(wide.GetNumberOfFixedSets(), 10);
    // Settings that would give a level no bucket give it 2.
    DictionarySettings tiny;
    tiny.SetInitialBoundarySearchSize(1);
    tiny.SetInitialSetSize(0);
    SetDictionary small(9, &tiny, false);
    // Levels 2 and 3 keep 23039, because neither setter above touches their setting.
    EXPECT_EQ(BucketCounts(small), (std::vector<int>{2, 2, 23039, 23039, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(small.addSet(Array({1, 2, 3, 4, 5, 6, 7, 8}), new SetCounter()), SetDictionary::kStored);
    EXPECT_TRUE(small.hasSet(Array({1, 2, 3, 4, 5, 6, 7, 8})));
}

TEST(DictionaryTest, SizesOfLevels) {
    DictionarySettings settings;
    SetDictionary d(3, &settings, false);
    // The empty set is an entry like the others: it makes NumberOfSets 1 while LongestSet is still
    // 0.
    d.defineLevel0(new SetCounter(7, 0));
    EXPECT_EQ(d.NumberOfSets(), 1);
    EXPECT_EQ(d.LongestSet(), 0);
    EXPECT_EQ(d.getCountOfEmpty(), 7);
    Add(d, {1}, 3);
    Add(d, {1, 2, 3}, 1);
    EXPECT_EQ(d.LongestSet(), 1); // level 2 is empty
    // NumberOfSets sees past the gap at level 2: the empty set, {1} and {1, 2, 3}.
    EXPECT_EQ(d.NumberOfSets(), 3);
    // The comparison is strict: {1, 2, 3} is bigger than 1 but not bigger than 3.
    EXPECT_EQ(d.CountSetsBiggerThan(1), 1);
    EXPECT_EQ(d.CountSetsBiggerThan(3), 0);
    // reduceAll stops at the first empty level: the 3-set below the threshold stays.
    EXPECT_EQ(d.reduceAll(2.0), 0);
    EXPECT_TRUE(d.hasSet(Array({1, 2, 3})));
}

TEST(DictionaryTest, MemoryCapWithoutQueueRefuses) {
    DictionarySettings settings;
    // The cap includes the empty set, so after defineLevel0 there is room for one more set. The
    // leave-in-store count keeps its default of 0, so there is no queue from which to evict a set.
    settings.SetMaxInStoreSets(2);
    SetDictionary d(3, &settings, false);
    d.defineLevel0(new SetCounter(0, 0));
    EXPECT_EQ(Add(d, {1, 2}, 1), SetDictionary::kStored);
    EXPECT_EQ(Add(d, {1, 3}, 1), SetDictionary::kMemoryFull);
    EXPECT_EQ(d.CountSetsOfSize(2), 1);
    auto* given = new ItemSet(Array({2, 3}));
    EXPECT_EQ(d.addSet(given, new SetCounter()), SetDictionary::kMemoryFull);
    delete given; // the ItemSet* form leaves a refused set to the caller
}

TEST(DictionaryTest, SmallQueueEvictsTheOldestUnpromisingSet) {
    DictionarySettings settings;
    // Room for the empty set and two items. A leave-in-store count above 0 turns the small queue
    // on, and a set stays evictable until its count passes that number, here 5.
    settings.SetMaxInStoreSets(3);
    settings.SetLeaveInMainStoreCount(5);
    SetDictionary d(2, &settings, false);
    d.defineLevel0(new SetCounter(0, 0));
    Add(d, {1}, 1);
    Add(d, {2}, 1);
    // {1} counted to 6 leaves the queue for good.
    for (int i = 0; i < 5; ++i) ASSERT_NE(d.incrementCount(1), nullptr);
    EXPECT_EQ(d.getCount(1), 6);
    // Without the five counts above, {1} would be the oldest queued set and would go in place of
    // {2}.
    EXPECT_EQ(Add(d, {3}, 1), SetDictionary::kStored); // evicts {2}, the oldest queued
    EXPECT_FALSE(d.hasSet(Array({2})));
    EXPECT_TRUE(d.hasSet(Array({1})));
    EXPECT_EQ(Add(d, {4}, 1), SetDictionary::kStored); // evicts {3}
    EXPECT_FALSE(d.hasSet(Array({3})));
    EXPECT_TRUE(d.hasSet(Array({1})));
    // An eviction frees one place and the add takes it, so the total stays at the cap: the empty
    // set, {1} and {4}.
    EXPECT_EQ(d.getSetsInStore(), 3);
    // A queued set counted above the highest count so far moves to the newest end.
    Add(d, {5}, 1); // evicts {4}; queue: {5}
    d.incrementCount(5);
    // {5} is alone in the queue, so moving it to the newest end must leave it as the head too.
    EXPECT_EQ(d.getSmallQueueHead()->getItemAt(0), 5);
    // Counting an item that is not stored answers null, so callers must test the result before
    // using it.
    EXPECT_EQ(d.incrementCount(99), nullptr);
}

TEST(DictionaryTest, DuplicateAddKeepsTheStoredPair) {
    DictionarySettings settings;
    SetDictionary d(3, &settings, false);
    d.defineLevel0(new SetCounter(0, 0));
    Add(d, {1, 2}, 4);
    SetCounter* stored = d.getDescriptor(Array({1, 2}));
    ASSERT_NE(stored, nullptr);
    // A duplicate answers kStored as well, so the code does not tell a new set from a known one.
    // The count of 9 is dropped, not added to the 4.
    EXPECT_EQ(Add(d, {1, 2}, 9), SetDictionary::kStored);
    EXPECT_EQ(d.getDescriptor(Array({1, 2})), stored);
    EXPECT_EQ(stored->getCount(), 4);
    EXPECT_EQ(d.getSetsInStore(), 2);
    // Handing back the stored set itself frees only the new counter.
    ItemSet* storedSet = d.getLevel(2)->begin()->set;
    EXPECT_EQ(d.addSet(storedSet, new SetCounter()), SetDictionary::kStored);
    // The pointer handed in was the dictionary's own. Had the duplicate path freed it like a
    // foreign set, this lookup would read freed memory.
    EXPECT_TRUE(d.hasSet(Array({1, 2})));
}

// A set held by the disk store is looked up like one in memory: the counter answered stays the
// dictionary's (the caller never frees it) and shows the count on disk at the time of the lookup.
TEST(DictionaryTest, LookupsOfSpilledSetsLeaveTheCounterToTheDictionary) {
    DictionarySettings settings;
    settings.SetDiskSpill(true);
    // The empty set and the three items fill memory exactly, so the disk store does not exist
    // until the first pair arrives.
    settings.SetMaxInStoreSets(4);
    SetDictionary d(2, &settings, false);
    d.defineLevel0(new SetCounter(0, 0));
    for (int item : {1, 2, 3}) EXPECT_EQ(Add(d, {item}, 5), SetDictionary::kStored);
    ASSERT_EQ(d.getDiskStore(), nullptr);
    // The store takes sets of the length being counted. Without this step that length would still
    // be 1 and the pairs would be refused.
    ASSERT_TRUE(d.nextLevel());
    EXPECT_EQ(Add(d, {1, 2}, 1), SetDictionary::kStored);
    EXPECT_EQ(Add(d, {1, 3}, 4), SetDictionary::kStored);
    ASSERT_NE(d.getDiskStore(), nullptr);
    ASSERT_EQ(d.getDiskStore()->numberOfSets(), 2);  // memory holds level 0 and the items
    const OrderedArray spilled = Array({1, 3});
    const SetCounter* first = d.getDescriptor(spilled);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getCount(), 4);
    // The count on disk goes from 4 to 5. The pointer from the first lookup is not read again,
    // since a counter shows the count as of its lookup.
    ASSERT_NE(d.incrementCount(spilled), nullptr);
    // Repeated lookups must neither raise the count nor leave a freed counter behind, and the
    // array form must agree with the OrderedArray form.
    for (int i = 0; i < 3; ++i) {
        const SetCounter* again = d.getDescriptor(spilled);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getCount(), 5);
        std::vector<int> items{1, 3};
        EXPECT_EQ(d.getDescriptor(items.data(), 2)->getCount(), 5);
    }
    // The other spilled set keeps its own count, although lookups of {1, 3} came in between.
    EXPECT_EQ(d.getDescriptor(Array({1, 2}))->getCount(), 1);
    EXPECT_EQ(d.getDescriptor(Array({2, 3})), nullptr);
}

TEST(DictionaryTest, LookupsOfLongSetsUseTemporaryKeys) {
    DictionarySettings settings;
    SetDictionary d(12, &settings, false);
    std::vector<int> items{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The fixed keys stop at 10 although the top level is 12, so the 12-item lookups below go
    // beyond them.
    EXPECT_EQ(d.getNumberOfFixedSets(), 10);
    EXPECT_EQ(d.addSet(items.data(), 12, new SetCounter(2, 0)), SetDictionary::kStored);
    EXPECT_NE(d.getDescriptor(items.data(), 12), nullptr);
    EXPECT_TRUE(d.hasSet(Array(items)));
    EXPECT_EQ(d.incrementCount(items.data(), 12)->getCount(), 3);
    std::vector<int> longer{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    // A set longer than the top level has no table to search, so the lookup must answer null
    // before it picks a level.
    EXPECT_EQ(d.getDescriptor(longer.data(), 13), nullptr);
    EXPECT_FALSE(d.hasSet(Array(longer)));
    ItemSet tooLong(longer.data(), 13);
    // For a set above the top level remove answers a nonzero number, here the set's length.
    EXPECT_EQ(d.remove(&tooLong), 13);
    ItemSet absent(7);
    EXPECT_EQ(d.remove(&absent), 0);
    ItemSet key(items.data(), 12);
    // The result is 0 both for the absent set above and for this stored one, so it does not show
    // that anything was removed. The lookup that follows does.
    EXPECT_EQ(d.remove(&key), 0);
    EXPECT_FALSE(d.hasSet(Array(items)));
}

TEST(DictionaryTest, CheckTidCountsLaterEntries) {
    DictionarySettings settings;
    SetDictionary d(3, &settings, true);
    const OrderedArray all = Array({4, 5, 6});
    // These are positions in the full list, not items: 0 and 2 pick 4 and 6 out of {4, 5, 6}.
    const OrderedArray idx = Array({0, 2});
    d.addSet(all, idx, new CarmaSetDescriptor(1, 12, 0));
    // The set was entered at 12. Checked for place 10 it gains one, from 1 to 2; checked for 12 it
    // is found but not counted, as the entry must be strictly later.
    EXPECT_TRUE(d.hasSetCheckTid(all, idx, 10));
    EXPECT_EQ(d.getDescriptor(Array({4, 6}))->getCount(), 2);
    EXPECT_TRUE(d.hasSetCheckTid(all, idx, 12));
    EXPECT_EQ(d.getDescriptor(Array({4, 6}))->getCount(), 2);
    EXPECT_FALSE(d.hasSetCheckTid(all, Array({0, 1}), 10));
}

// The batch form counts every set as the one-at-a-time check does: 60 pairs of items (more than
// the sets looked up ahead), a third not stored, the stored ones entered before, at and after
// the transaction's place.
TEST(DictionaryTest, CheckTidsCountAsOneAtATime) {
    DictionarySettings settings;
    SetDictionary one(3, &settings, true);
    SetDictionary batch(3, &settings, true);
    std::vector<int> sets;
    for (int a = 1; a <= 12; ++a) {
        // Twelve first items with five partners each give 60 distinct pairs, so no set is counted
        // twice.
        for (int b = a + 1; b <= a + 5; ++b) {
            sets.push_back(a);
            sets.push_back(b);
        }
    }
    const int n = static_cast<int>(sets.size()) / 2;
    for (int r = 0; r < n; ++r) {
        if (r % 3 == 2) continue;
        // Entry ordinals cycle through 5, 10, 15 and 20, and for place 10 the last two are
        // counted. Each dictionary gets a descriptor of its own because it takes ownership.
        for (SetDictionary* d : {&one, &batch}) d->addSet(&sets[2 * r], 2, new CarmaSetDescriptor(7, 5 + 5 * (r % 4), 0));
    }
    for (int r = 0; r < n; ++r) one.hasSetCheckTid(Array({sets[2 * r], sets[2 * r + 1]}), Array({0, 1}), 10);
    batch.checkTids(sets.data(), 2, n, 10);
    // Sets longer than the dictionary's: nothing to count.
    batch.checkTids(sets.data(), 4, n / 2, 10);
    // Gathers the gains above the starting count of 7, so that two dictionaries that both counted
    // nothing cannot pass. Twenty stored pairs have a later ordinal and gain one each.
    int counted = 0;
    for (int r = 0; r < n; ++r) {
        const SetCounter* expected = one.getDescriptor(&sets[2 * r], 2);
        const SetCounter* got = batch.getDescriptor(&sets[2 * r], 2);
        // Presence must agree first; only then is a null on one side a null on both, and the row
        // can be skipped.
        ASSERT_EQ(expected == nullptr, got == nullptr) << r;
        if (expected == nullptr) continue;
        EXPECT_EQ(got->getCount(), expected->getCount()) << r;
        counted += expected->getCount() - 7;
    }
    EXPECT_GT(counted, 10);
}

TEST(DictionaryTest, Thresholds) {
    const struct {
        double x;
        int t;
    } rows[] = {{3.0, 3}, {std::nextafter(3.0, 4.0), 3}, {2.5, 3}, {2.2, 3}, {2.0, 2}, {0.0, 0}, {0.4, 1}};
    // Fractions round up, 2.2 to 3 and 0.4 to 1, but the next double above 3.0 still gives 3.
    // Rounding noise in a computed support therefore does not raise the threshold by one.
    for (const auto& row : rows) EXPECT_EQ(SetDictionary::Threshold(row.x), row.t) << row.x;
}

TEST(DictionaryTest, ReduceAndSignatureInAprioriMode) {
    DictionarySettings settings;
    SetDictionary d(3, &settings, false);
    d.defineLevel0(new SetCounter(0, 0));
    Add(d, {1}, 1);
    Add(d, {2}, 2);
    Add(d, {3}, 3);
    // Returns the number of sets dropped, here {1}, and leaves the signature holding the items
    // that survived.
    EXPECT_EQ(d.reduceDictionary(1, 2.0), 1);
    EXPECT_FALSE(d.itemOk(1));
    EXPECT_TRUE(d.itemOk(2));
    EXPECT_TRUE(d.nextLevel());
    Add(d, {2, 3}, 5);
    Add(d, {2, 400000}, 1);
    // The threshold 2.2 becomes 3, so {2, 3} with 5 stays and {2, 400000} with 1 goes.
    EXPECT_EQ(d.reduceDictionary(2, 2.2), 1);
    // The signature now holds the items of the surviving 2-sets only.
    EXPECT_TRUE(d.itemOk(2));
    EXPECT_TRUE(d.itemOk(3));
    EXPECT_FALSE(d.itemOk(400000));
    EXPECT_TRUE(d.nextLevel());
    EXPECT_FALSE(d.nextLevel()); // no level above the top
    EXPECT_EQ(d.getDictLevel(), 3);
    // Negative and large ids map to a bit of their own.
    ItemSet odd(-5);
    // Sets the bit straight from a key, without storing a set.
    d.setSignature(&odd);
    EXPECT_TRUE(d.itemOk(-5));
}

TEST(DictionaryTest, CarmaModeLeavesSignatureAndQueue) {
    DictionarySettings settings;
    settings.SetLeaveInMainStoreCount(5);
    SetDictionary d(3, &settings, true);
    d.addSet(Array({1}), new CarmaSetDescriptor(3, 0, 0));
    d.addSet(Array({2}), new CarmaSetDescriptor(1, 0, 0));
    EXPECT_EQ(d.reduceDictionary(1, 2.0), 1);
    // Item 1 survives the pruning, yet itemOk denies it: in this mode reduceDictionary does not
    // fill the signature, so itemOk is no test for a stored item here.
    EXPECT_FALSE(d.itemOk(1));
    ASSERT_NE(d.getSmallQueueHead(), nullptr);
    // {1} has 3 counts, not above 5, so it is still queued, and pruning took just {2} out.
    EXPECT_EQ(d.getSmallQueueHead()->getItemAt(0), 1);
}

TEST(DictionaryTest, CarmaPruningDropAfterAndReset) {
    DictionarySettings settings;
    SetDictionary d(3, &settings, true);
    d.defineLevel0(new CarmaSetDescriptor(0, 0, 0));
    d.addSet(Array({1}), new CarmaSetDescriptor(1, 0, 0));
    d.addSet(Array({1, 2}), new CarmaSetDescriptor(2, 0, 1)); // 2 + 1 missed: kept at t = 3
    // The count and its missed bound make 2, below the threshold of 3.
    d.addSet(Array({1, 3}), new CarmaSetDescriptor(1, 0, 1));
    d.addSet(Array({1, 2, 3}), new CarmaSetDescriptor(1, 9, 0));
    EXPECT_EQ(d.removeSmall(3.0, false), 2); // {1, 3} and {1, 2, 3}; never a one-item set
    EXPECT_TRUE(d.hasSet(Array({1})));
    EXPECT_TRUE(d.hasSet(Array({1, 2})));

    d.addSet(Array({2}), new CarmaSetDescriptor(1, 6, 0));
    // Entered exactly at the ordinal passed to dropAfter, so it is kept. Its missed bound is added
    // to the count, 4 + 2 = 6, and then cleared.
    d.addSet(Array({3}), new CarmaSetDescriptor(4, 5, 2));
    d.addSet(Array({2, 3, 4}), new CarmaSetDescriptor(1, 8, 0)); // top level: not visited
    d.dropAfter(5);
    EXPECT_FALSE(d.hasSet(Array({2})));
    EXPECT_EQ(d.getDescriptor(Array({3}))->getCount(), 6);
    EXPECT_EQ(d.getDescriptor(Array({3}))->getMaxMissed(), 0);
    EXPECT_EQ(d.getDescriptor(Array({1, 2}))->getCount(), 3);
    EXPECT_TRUE(d.hasSet(Array({2, 3, 4})));

    // The sets stay stored; their counts go to 0, the empty set's included.
    EXPECT_EQ(d.resetAllCounts(), 0);
    EXPECT_EQ(d.getCount(3), 0);
    EXPECT_EQ(d.getCountOfEmpty(), 0);
    EXPECT_EQ(d.getDescriptor(Array({1, 2}))->getCount(), 0);
}

TEST(DictionaryTest, CountsWithMissedBoundsAtTheIntRangeNeitherOverflowNorWrap) {
    DictionarySettings settings;
    SetDictionary d(3, &settings, true);
    d.defineLevel0(new CarmaSetDescriptor(0, 0, 0));
    d.addSet(Array({1}), new CarmaSetDescriptor(1, 0, 0));
    d.addSet(Array({2}), new CarmaSetDescriptor(1, 0, 0));
    d.addSet(Array({1, 2}), new CarmaSetDescriptor(INT_MAX, 0, INT_MAX));
    // INT_MAX + INT_MAX occurrences reach any threshold: the set stays.
    EXPECT_EQ(d.removeSmall(1e9, false), 0);
    // Added in 32 bits, the two numbers would wrap to -2 and the set would be pruned.
    EXPECT_TRUE(d.hasSet(Array({1, 2})));
    // The count with its bound, held at the int range.
    d.dropAfter(5);
    EXPECT_EQ(d.getDescriptor(Array({1, 2}))->getCount(), INT_MAX);
    EXPECT_EQ(d.getDescriptor(Array({1, 2}))->getMaxMissed(), 0);
}

TEST(DictionaryTest, AdoptedLevelsFormABuiltLattice) {
    // One table for each level from 0 to 2, an empty one included. The dictionary adopts the array
    // with its tables, so the test deletes none of them.
    auto** levels = new HashtablePair*[3];
    for (int i = 0; i < 3; ++i) levels[i] = new HashtablePair(2);
    levels[0]->put(new ItemSet(), new LatticeSetDescriptor(10, 4));
    levels[1]->put(new ItemSet(4), new LatticeSetDescriptor(6, 4));
    SetDictionary d(levels, 2, 2, false);
    EXPECT_TRUE(d.isLatticeBuilt());
    // The level is that of the longest set found, 1, not the top level of 2.
    EXPECT_EQ(d.getDictLevel(), 1);
    EXPECT_EQ(d.getCountOfEmpty(), 10);
    EXPECT_EQ(d.getCount(4), 6);
    EXPECT_EQ(d.NumberOfSets(), 2);
    std::thread other([&d]() { d.Cancel(); });
    // The join orders the other thread's Cancel before the read below.
    other.join();
    EXPECT_TRUE(d.isCancelled());
}

TEST(CounterFamilyTest, MissedBoundsAndCopies) {
    SetCounter plain(1, 0);
    plain.setMaxMissed(5);
    // A plain counter has no missed bound: the setter is accepted and has no effect.
    EXPECT_EQ(plain.getMaxMissed(), 0);
    CarmaSetDescriptor carma(1, 0, 0);
    carma.decrementMaxMissed();
    // The bound has no floor at 0.
    EXPECT_EQ(carma.getMaxMissed(), -1);

    LatticeSetDescriptor source(4, 2, 1, 10);
    source.addAdjacentItem(7);
    source.addAdjacentItem(3);
    LatticeSetDescriptor copy(source);
    // The copy's list is sized to the two items it holds, so the next add has to grow it.
    EXPECT_EQ(copy.getAdjacentItems().getCapacity(), 2);
    EXPECT_EQ(copy.getAdjacentItems().getGrowBy(), 1);
    copy.addAdjacentItem(5);
    // The copy has a list of its own; a shared one would show three items here.
    EXPECT_EQ(source.getNumberOfAdjacent(), 2);
    EXPECT_EQ(copy.getNumberOfAdjacent(), 3);
    // Adjacent items are kept in ascending order: 3, 5, 7, whatever the order of adding.
    EXPECT_EQ(copy.getAdjacentItem(1), 5);
    EXPECT_EQ(copy.getCount(), 4);
    EXPECT_EQ(copy.getTID(), 2);
    EXPECT_EQ(copy.getMaxMissed(), 1);

    std::ostringstream out;
    AkDisplay_820::SetOutStream(out);
    source.display();
    carma.display();
    // The output stream is global to the process. It must be set back before the local stream is
    // destroyed, or later output would go to a dead object.
    AkDisplay_820::SetOutStream(std::cout);
    EXPECT_EQ(out.str(), " count=4, TID=2, max missed=1, num of adjacent=2\n count=1, TID=0, max missed=-1\n");
}

TEST(SettingsTest, DefaultsAndListener) {
    AssociationAlgorithmSettings s;
    EXPECT_EQ(s.GetMaxTranLength(), 1000);
    EXPECT_EQ(s.GetMaxLengthSet(), 10);
    EXPECT_EQ(s.GetProgressListener(), nullptr);
    // A reference into s, not a copy, so the report frequency set through s further down shows up
    // here.
    const DictionarySettings& d = s.GetDictionarySettings();
    EXPECT_EQ((std::vector<int>{d.GetNumberOfFixedSets(), d.GetInitialSetSize(), d.GetInitialBoundarySize(),
                                d.GetInitialBoundarySearchSize(), d.GetInitialHashtableSet23Size(),
                                d.GetInitialRulesSize(), d.GetReportFrequency(), d.GetMaxInStoreSets(),
                                d.GetLeaveInMainStoreCount()}),
              (std::vector<int>{10, 89, 89, 2879, 23039, 200, 1000, 2147483647, 0}));
    EXPECT_FALSE(d.GetDiskSpill());
    EXPECT_STREQ(d.GetSpillFileName(), "assoc_spill");
    s.SetReportFrequencyForRules(7);
    EXPECT_EQ(d.GetReportFrequency(), 7);

    // Counts its own destructions in a variable outside it, which shows who deletes a listener and
    // when.
    struct Counting : public AkCommon_820::ProgressListener {
        explicit Counting(int& deaths) : fDeaths(deaths) {}
        ~Counting() override { ++fDeaths; }
        int OnProgress(AkCommon_820::ProgressReport*) override { return 0; }
        int& fDeaths;
    };
    int deaths = 0;
    {
        AssociationAlgorithmSettings owner;
        owner.SetProgressListener(new Counting(deaths));
        owner.SetProgressListener(new Counting(deaths));
        // Setting a second listener deletes the first; the second goes with its owner at the end
        // of the block.
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);

    DictionarySettings names;
    names.SetSpillFileName("a_much_longer_spill_name");
    names.SetSpillFileName("short");
    // A shorter name must end properly. Without a new terminator the old tail would remain:
    // shorth_longer_spill_name.
    EXPECT_STREQ(names.GetSpillFileName(), "short");
}

}  // namespace dictionary_test
