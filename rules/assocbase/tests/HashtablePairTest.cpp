// The item-set hash table: growth, refusal of duplicates, removal during iteration, node reuse.
#include "assocbase/HashtablePair.h"

#include <gtest/gtest.h>

#include "assocbase/PackedKeyMap.h"

#include <initializer_list>
#include <map>
#include <random>
#include <sstream>
#include <vector>

namespace hashtable_pair_test {

using namespace ASSOC_NAMESPACE_800;

// Builds the set on the heap because a table that accepts it in put takes it over. A caller whose
// put is refused, or who gets the set back through remove or clear, has to delete it.
ItemSet* NewSet(std::initializer_list<int> items) {
    std::vector<int> v(items);
    return new ItemSet(v.data(), static_cast<int>(v.size()));
}

// Counts of the pairs an iteration visits, by the first item of each set.
std::map<int, int> Visits(HashtablePair& table) {
    // Needs non-empty sets with distinct first items: two sets starting with the same item would
    // add up under one key. A pair visited twice shows as 2, a skipped one is absent from the map.
    std::map<int, int> seen;
    for (HashIterator it = table.begin(); it != table.end(); ++it) ++seen[(*it).set->getItemAt(0)];
    return seen;
}

// Growth comes when a put would take the size past the threshold. With 2 buckets and threshold 1,
// the second put makes 2 * 2 + 1 = 5 buckets; with threshold 3, the fourth makes 2 * 5 + 1 = 11.
// That is two rehashes for four pairs.
TEST(HashtablePairTest, GrowsPastTheThreshold) {
    HashtablePair table(2);
    EXPECT_EQ(table.getThreshold(), 1);
    EXPECT_TRUE(table.put(NewSet({1}), new SetCounter()));
    EXPECT_EQ(table.getBucketCount(), 2);
    EXPECT_TRUE(table.put(NewSet({2}), new SetCounter()));
    EXPECT_EQ(table.getBucketCount(), 5);
    EXPECT_EQ(table.getThreshold(), 3);
    EXPECT_TRUE(table.put(NewSet({3}), new SetCounter()));
    EXPECT_TRUE(table.put(NewSet({4}), new SetCounter()));
    EXPECT_EQ(table.getBucketCount(), 11);
    EXPECT_EQ(table.getRehashCount(), 2);
    EXPECT_EQ(table.size(), 4);
    for (int i = 1; i <= 4; ++i) {
        // A fresh key object with the same item: the lookup goes by content, so the stored pointer
        // is not needed to find a pair after rehashing.
        ItemSet key(i);
        EXPECT_TRUE(table.containsKey(&key)) << i;
    }
}

TEST(HashtablePairTest, DuplicateIsRefusedAndStaysTheCallers) {
    HashtablePair table(7);
    auto* counter = new SetCounter(3, 0);
    EXPECT_TRUE(table.put(NewSet({1, 2}), counter));
    ItemSet* again = NewSet({1, 2});
    auto* other = new SetCounter();
    EXPECT_FALSE(table.put(again, other));
    EXPECT_EQ(table.size(), 1);
    // The key is the refused set, yet the counter found is the first one: the lookup matches by
    // items and the failed put left the stored pair as it was.
    EXPECT_EQ(table.get(again)->counter, counter);
    // put returned false, so both objects still belong to this test, and deleting them must not
    // touch the stored pair.
    delete again;
    delete other;
    ItemSet missing(9);
    EXPECT_EQ(table.get(&missing), nullptr);
    EXPECT_EQ(table.remove(&missing), nullptr);
}

TEST(HashtablePairTest, RemovalInsideAChainKeepsIterationWhole) {
    // Three one-item sets of one bucket of 100: one chain.
    HashtablePair big(100);
    std::vector<int> same;
    // The first hit is v = 0 itself, so same[0] is 0; the search runs on until two more values
    // land in the same bucket.
    for (int v = 0; same.size() < 3; ++v) {
        if (ItemSet(v).GetMixedHash() % 100u == ItemSet(0).GetMixedHash() % 100u) same.push_back(v);
    }
    ItemSet* a = NewSet({same[0]});
    ItemSet* b = NewSet({same[1]});
    ItemSet* c = NewSet({same[2]});
    big.put(a, new SetCounter());
    big.put(b, new SetCounter());
    big.put(c, new SetCounter());
    // Guards the setup: the values were picked by hash modulo 100, so the table has to choose its
    // bucket the same way, or the three sets would not form one chain and the steps below would
    // test nothing.
    ASSERT_EQ(big.begin().bucket(), static_cast<int>(ItemSet(0).GetMixedHash() % 100u));
    // The chain is c, b, a (head insertion); remove the second node.
    ISCPair* removed = big.remove(b);
    // remove hands back a pair separate from the chain node. The caller then owns three objects:
    // the set, the counter and the pair itself.
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->set, b);
    delete removed->set;
    delete removed->counter;
    delete removed;
    EXPECT_EQ(Visits(big), (std::map<int, int>{{same[0], 1}, {same[2], 1}}));
    EXPECT_EQ(big.size(), 2);
    // The node went to the free stack although its pair was handed out, so a later put can use it
    // again.
    EXPECT_EQ(big.FreeNodeCount(), 1);
    // The head's pair moved into the removed node: both lookups still find it and the set left
    // in the chain, before and after the table grows (growth relinks nodes by their kept hash).
    const auto found = [&big](int item) {
        // The bucket is worked out on each call, since growth changes the bucket count and with it
        // BucketOf, while the hash h of an item stays the same.
        const std::uint32_t h = ItemSet(item).GetMixedHash();
        const ISCPair* byItems = big.Find(big.BucketOf(h), h, &item, 1);
        ItemSet key(item);
        const ISCPair* byKey = big.get(&key);
        // Compares addresses, so both lookups must reach the same stored pair; for a removed item
        // both must give null.
        EXPECT_EQ(byItems, byKey) << item;
        return byKey != nullptr;
    };
    // Round 0 looks up before growth and round 1 after it. The loop at the end of round 0 adds -1,
    // -2 and so on until the first rehash; in round 1 it does nothing because the rehash count is
    // no longer 0. Negative items cannot equal the values in same, so no put is refused.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(found(same[0]));
        EXPECT_TRUE(found(same[2]));
        EXPECT_FALSE(found(same[1]));
        for (int v = -1; big.getRehashCount() == 0; --v) big.put(NewSet({v}), new SetCounter());
    }
}

TEST(HashtablePairTest, AdvanceThenRemoveVisitsEveryPairOnce) {
    // Chains of several pairs: values of one bucket of 7 mixed with others.
    HashtablePair table(100);
    // Four values from one bucket of 100 give a chain long enough to remove its head, its middle
    // and its tail while the iterator is still moving.
    std::vector<int> values;
    for (int v = 0; values.size() < 4; ++v) {
        if (ItemSet(v).GetMixedHash() % 100u == ItemSet(0).GetMixedHash() % 100u) values.push_back(v);
    }
    for (int v : values) table.put(NewSet({v}), new SetCounter(v, 0));
    table.put(NewSet({-1}), new SetCounter());
    table.put(NewSet({-2}), new SetCounter());
    const std::vector<int> removedValues = values;
    std::map<int, int> seen;
    HashIterator it = table.begin();
    while (it != table.end()) {
        // The order matters: copy the pair, step on, then remove. Removal can move the head's pair
        // into the removed node, so an iterator still standing on the removed pair could skip a
        // pair or show one twice.
        ISCPair pair = *it;
        ++it;
        ++seen[pair.set->getItemAt(0)];
        // The two negative sets stay in the table, so the walk mixes removed and kept pairs.
        if (pair.set->getItemAt(0) >= 0) {
            ISCPair* gone = table.remove(pair.set);
            // gone->set is the same object as pair.set, so neither may be read after this line.
            delete gone->set;
            delete gone->counter;
            delete gone;
        }
    }
    std::map<int, int> all{{-1, 1}, {-2, 1}};
    for (int v : removedValues) all[v] = 1;
    EXPECT_EQ(seen, all);
    EXPECT_EQ(Visits(table), (std::map<int, int>{{-1, 1}, {-2, 1}}));
}

TEST(HashtablePairTest, ClearKeepsNodesForReuse) {
    HashtablePair table(11);
    // These pointers are kept outside the table because clear drops the pairs without deleting
    // their sets and counters; without them the objects would be lost.
    std::vector<ItemSet*> sets;
    std::vector<SetCounter*> counters;
    for (int v : {1, 2, 3}) {
        sets.push_back(NewSet({v}));
        counters.push_back(new SetCounter());
        table.put(sets.back(), counters.back());
    }
    table.clear();
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(table.FreeNodeCount(), 3);
    EXPECT_TRUE(table.begin() == table.end());
    // Takes one of the three free nodes, leaving two, and gives the first set and counter back to
    // the table. That is why the deletion loop below starts at 1.
    table.put(sets[0], counters[0]);
    EXPECT_EQ(table.FreeNodeCount(), 2);
    for (size_t i = 1; i < sets.size(); ++i) {
        delete sets[i];
        delete counters[i];
    }
    HashtablePair other(3);
    // Hands the spare nodes over rather than copying them: the two move to the other table and the
    // source is left with none.
    other.moveFreeStack(table);
    EXPECT_EQ(other.FreeNodeCount(), 2);
    EXPECT_EQ(table.FreeNodeCount(), 0);
}

TEST(HashtablePairTest, CopiesSharePairsAndOverwriteReplaces) {
    HashtablePair table(5);
    ItemSet* s = NewSet({4, 7});
    table.put(s, new SetCounter(2, 0));
    {
        // The copy holds the same set and counter pointers, not duplicates of them.
        HashtablePair copy(table);
        EXPECT_EQ(copy.size(), 1);
        EXPECT_EQ(copy.get(s)->set, s);
        // Must come before the scope ends: the copy's destructor would otherwise delete the set
        // and counter that the first table still uses.
        copy.clear();
    }
    auto* replacement = new SetCounter(9, 1);
    // Unlike put, an equal set already stored is no refusal: the new set and counter take the
    // place of the old ones and the size stays 1.
    EXPECT_TRUE(table.putOverwrite(NewSet({4, 7}), replacement));
    EXPECT_EQ(table.size(), 1);
    ISCPair* stored = table.begin().operator->();
    EXPECT_EQ(stored->counter, replacement);
    // Compares the address alone and does not read through s. The new set was allocated while the
    // old one still existed, so the two addresses must differ.
    EXPECT_NE(stored->set, s); // the former set was deleted, the new one kept
}

// In C++ a negative value gives a zero or negative remainder, such as -8 % 7 = -1, which is no
// bucket index. The items here include negative ones and one whose product with the weight 7
// passes the range of int, so both insertion and lookup depend on unsigned arithmetic.
TEST(HashtablePairTest, NegativeHashesFindTheirBucket) {
    HashtablePair table(7);
    for (int v : {-1, -5, 2000000000, 1}) table.put(NewSet({v}), new SetCounter());
    for (int v : {-1, -5, 2000000000, 1}) {
        ItemSet key(v);
        EXPECT_TRUE(table.containsKey(&key)) << v;
    }
    EXPECT_EQ(Visits(table).size(), 4u);
}

TEST(PackedKeyMapTest, PacksOnlySetsThatFitAndKeepsThemApart) {
    // packs is the expected answer of PackItems for the items.
    struct Case {
        std::vector<int> items;
        bool packs;
    };
    // The limits follow from 60 bits shared by the items: 60 for one, 30 for each of two, 4 for
    // each of fifteen. Thus (1 << 30) - 1 is the largest item of a pair and 15 the largest of
    // fifteen; each row that fits has a neighbour just past the limit.
    const Case cases[] = {
        {{}, true},
        {{2147483647}, true},                      // one item: 60 bits
        {{-1}, false},                             // no negative item
        {{0, (1 << 30) - 1}, true},                // two items: 30 bits each
        {{0, 1 << 30}, false},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, true}, // fifteen: 4 bits each
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16}, false},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, false}, // sixteen never
    };
    std::map<std::uint64_t, std::vector<int>> seen;
    for (const Case& c : cases) {
        std::uint64_t key = 0;
        EXPECT_EQ(PackItems(c.items.data(), static_cast<int>(c.items.size()), key), c.packs) << c.items.size();
        if (c.packs) {
            // emplace reports false when the key is already there, so two different sets packed to
            // one key fail here.
            EXPECT_TRUE(seen.emplace(key, c.items).second) << "two sets share a key";
        }
    }
    // Sets of different sizes whose items would pack to the same bits stay apart.
    const int one[] = {3};
    // The leading 0 adds no bits of its own, so {0, 3} and {3} can be told apart only if the key
    // also depends on the number of items.
    const int two[] = {0, 3};
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    ASSERT_TRUE(PackItems(one, 1, a));
    ASSERT_TRUE(PackItems(two, 2, b));
    EXPECT_NE(a, b);
}

// Random puts, overwrites, removals, copies and clears, with sets that pack and sets that do not
// (long, large or negative items): every lookup answers what a plain map of the stored sets
// answers, and the pair found is the one stored, through the chains and the index entries.
TEST(HashtablePairTest, LookupsAgreeWithAMapThroughEveryChange) {
    // A fixed seed, and the sequence of mt19937 is set by the C++ standard, so a failure comes
    // back at the same step on the next run.
    std::mt19937 rng(20261218);
    std::vector<std::vector<int>> universe;
    for (int i = 0; i < 400; ++i) {
        // Kind 0 gives 16 to 18 items, too many to pack. Kind 1 starts at -5, so its first item
        // lies between -4 and 1. Kind 2 takes steps of up to 100000, which soon outgrow the bits
        // per item. The rest are short sets of small items.
        const int kind = static_cast<int>(rng() % 10);
        const int n = kind == 0 ? 16 + static_cast<int>(rng() % 3) : 1 + static_cast<int>(rng() % 6);
        std::vector<int> items;
        int at = kind == 1 ? -5 : 0;
        for (int j = 0; j < n; ++j) {
            // The step is at least 1, so the items come out ascending and without repeats.
            at += 1 + static_cast<int>(rng() % (kind == 2 ? 100000 : 6));
            items.push_back(at);
        }
        universe.push_back(items);
    }
    // Keyed by the items and holding the counter's address; the table owns the counters, so an
    // entry must go or change whenever the table deletes one.
    std::map<std::vector<int>, SetCounter*> model;
    HashtablePair table(3);
    // An ASSERT inside a lambda leaves the lambda, not the test, so after a failed check the steps
    // go on and later checks still report.
    const auto check = [&](const HashtablePair& t, const std::string& when) {
        for (const auto& items : universe) {
            const ISCPair* byItems = t.Find(items.data(), static_cast<int>(items.size()));
            ItemSet key(items.data(), static_cast<int>(items.size()));
            const ISCPair* byKey = t.get(&key);
            const auto it = model.find(items);
            if (it == model.end()) {
                ASSERT_EQ(byItems, nullptr) << when;
                ASSERT_EQ(byKey, nullptr) << when;
            } else {
                ASSERT_NE(byItems, nullptr) << when;
                ASSERT_EQ(byItems, byKey) << when;
                ASSERT_EQ(byItems->counter, it->second) << when;
                const ItemSet& s = *byItems->set;
                ASSERT_EQ(std::vector<int>(s.getItems(), s.getItems() + s.getSize()), items);
            }
            // The index entry the counting batches read names the same pair and counter.
            if (std::uint64_t packed = 0; PackItems(items.data(), static_cast<int>(items.size()), packed)) {
                const PackedEntry* entry = t.FindPackedEntry(packed);
                if (it == model.end()) {
                    ASSERT_EQ(entry, nullptr) << when;
                } else {
                    ASSERT_NE(entry, nullptr) << when;
                    // Compares addresses: the entry must lead to the node that holds the pair now,
                    // also after a removal has moved a pair between nodes.
                    ASSERT_EQ(&entry->node->pair, byItems) << when;
                    // The entry keeps its own counter pointer beside the pair's, so an overwrite
                    // has to renew both.
                    ASSERT_EQ(entry->counter, it->second) << when;
                }
            }
        }
        // The lookups above ask for sets of the universe alone; the size also shows a pair left
        // over or counted twice.
        ASSERT_EQ(t.size(), static_cast<int>(model.size())) << when;
    };
    for (int step = 0; step < 3000; ++step) {
        const auto& items = universe[rng() % universe.size()];
        // Out of 100 steps about 55 are puts, 5 overwrites, 37 removals, and one each a copy, an
        // assignment and a deep clear.
        const int op = static_cast<int>(rng() % 100);
        ItemSet key(items.data(), static_cast<int>(items.size()));
        if (op < 55) {
            auto* set = new ItemSet(key);
            auto* counter = new SetCounter(step, 0);
            // The model follows the result: an accepted counter is recorded, a refused one leaves
            // the model alone and is deleted here with its set.
            if (table.put(set, counter)) {
                model[items] = counter;
            } else {
                delete set;
                delete counter;
            }
        } else if (op < 60) {
            auto* counter = new SetCounter(step, 0);
            table.putOverwrite(new ItemSet(key), counter);
            // Recorded whether the set was new or replaced; the model would otherwise keep the
            // address of a counter that is no longer stored.
            model[items] = counter;
        } else if (op < 97) {
            // The key is an object of its own, so it outlives the deleted set. Null means the set
            // was not stored, and the model then has nothing to erase.
            if (ISCPair* out = table.remove(&key)) {
                delete out->set;
                delete out->counter;
                delete out;
                model.erase(items);
            }
        } else if (op < 98) {
            // A copy shares the pairs; emptied without deleting them before it goes.
            HashtablePair copy(table);
            check(copy, "in a copy at step " + std::to_string(step));
            copy.clear();
        } else if (op < 99) {
            HashtablePair other(2);
            // Gives the target a pair before the assignment, so that assigning to a table that is
            // not empty is covered.
            other.put(NewSet({999999}), new SetCounter(1, 0));
            other = table; // deletes its own pair, then shares the table's
            check(other, "in an assigned table at step " + std::to_string(step));
            other.clear();
        } else {
            table.clearDeep();
            // clearDeep deletes the counters, so the addresses in the model must go with them.
            model.clear();
        }
        // One check walks the whole universe of 400 sets, so it runs at steps 0, 50 and so on up
        // to 2950; the call after the loop covers the last 49 steps.
        if (step % 50 == 0) check(table, "at step " + std::to_string(step));
    }
    check(table, "at the end");
}

TEST(SetCounterTest, PlainCounterMissesNothingAndPrintsCountAndTid) {
    SetCounter counter(4, 2);
    counter.setMaxMissed(5);
    counter.decrementMaxMissed();
    // A plain counter ignores the bound it was given: it reports 0 after being set to 5 and
    // lowered once.
    EXPECT_EQ(counter.getMaxMissed(), 0);
    std::ostringstream out;
    counter.Display(out);
    EXPECT_EQ(out.str(), " count=4, TID=2\n");
    std::ostringstream table;
    HashtablePair pairs(3);
    pairs.put(NewSet({1, 2}), new SetCounter(4, 2));
    pairs.Display(table);
    const int items[] = {1, 2};
    // Computed from the hash instead of written out, so a change of the mixing function does not
    // break the expected text. The 3u is the bucket count of pairs and must change with it.
    const std::string bucket = std::to_string(ItemSet(items, 2).GetMixedHash() % 3u);
    EXPECT_EQ(table.str(), "\nBegin Hashtable display.\nBucket " + bucket +
                               " : ISCPair:  ItemSet:  1 2 End of Set \n count=4, TID=2\n\nEnd of Hashtable.\n");
}

}  // namespace hashtable_pair_test
