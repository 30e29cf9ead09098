// The lattice of a counted dictionary against brute force: the dictionary holds the frequent
// sets of the seeded baskets (counts of tools/refgen/assocbase_counts.py), and every adjacent
// list, superset walk and pruning after the lattice is checked against lists made from the
// counts alone.
#include "BasketCounts.h"
#include "BruteForceQueries.h"
#include "CountingDriver.h"
#include "DisplayCapture.h"
#include "assocbase/AssocStatus.h"
#include "assocbase/SetDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace lattice_test {

using namespace ASSOC_NAMESPACE_800;

using Items = std::vector<int>;
using Counts = std::map<Items, int>;

using assoctest::kBaskets;

// Every set of 1 to 4 items of the seeded baskets with its count, and the empty set.
const Counts& AllCounts() {
    // Read once, on the first call, and shared by reference afterwards, so callers may keep
    // references into it.
    static const Counts counts = assoctest::ReadBasketCounts();
    return counts;
}

// The empty set is one of the entries and stays in as long as its count reaches the threshold, so
// lists made from the result include the root of the lattice.
Counts Frequent(int threshold) {
    Counts out;
    for (const auto& [items, count] : AllCounts())
        if (count >= threshold) out[items] = count;
    return out;
}

// The brute-force adjacent list of a set: the items whose addition gives a frequent set.
Items Adjacent(const Counts& frequent, const Items& s) {
    // The map is ordered by items, so the added items come out ascending. For {2}, the sets {1, 2}
    // and {2, 3} give 1 and then 3. Lists compared with this one must have the same order.
    Items out;
    for (const auto& [items, count] : frequent) {
        if (items.size() != s.size() + 1) continue;
        Items rest;
        std::set_difference(items.begin(), items.end(), s.begin(), s.end(), std::back_inserter(rest));
        if (rest.size() == 1 && std::includes(items.begin(), items.end(), s.begin(), s.end())) out.push_back(rest[0]);
    }
    return out;
}

// A dictionary holding exactly the frequent sets with their counts (what counting and pruning
// leave), plain counters entered at ordinal 0.
std::unique_ptr<SetDictionary> Dictionary(DictionarySettings& settings, const Counts& frequent, bool carma = false) {
    // The dictionary gets the address of the settings, so callers declare them before the
    // dictionary and they are destroyed after it.
    auto d = std::make_unique<SetDictionary>(4, &settings, carma);
    // Level 0 is the empty set, held by the number of baskets. The Carma form also gets ordinal 3
    // and bound 2, values a plain counter would not show, so that a test can follow them through
    // the build.
    d->defineLevel0(carma ? new CarmaSetDescriptor(kBaskets, 3, 2) : new SetCounter(kBaskets, 0));
    // Map order puts {1, 2} before {2}, so a set can be added before one of its subsets; the links
    // between levels are made later, by buildLattice.
    for (const auto& [items, count] : frequent)
        if (!items.empty()) d->addSet(items.data(), static_cast<int>(items.size()), new SetCounter(count, 0));
    return d;
}

using assoctest::ItemsOf;

// Every stored set with its adjacent list (empty for a counter that is no lattice descriptor).
std::map<Items, Items> Lists(const SetDictionary& d) {
    std::map<Items, Items> out;
    for (int k = 0; k <= d.getMaxLevel(); ++k) {
        for (const_HashIterator it = d.getLevel(k)->begin(); it != d.getLevel(k)->end(); ++it) {
            Items adjacent;
            // The cast gives null for a plain counter, so before the lattice is built the lists
            // come out empty; an equal result afterwards shows that the build really made them.
            if (const auto* l = dynamic_cast<const LatticeSetDescriptor*>(it->counter))
                for (int j = 0; j < l->getNumberOfAdjacent(); ++j) adjacent.push_back(l->getAdjacentItem(j));
            out[ItemsOf(*it->set)] = adjacent;
        }
    }
    return out;
}

std::map<Items, Items> BruteLists(const Counts& frequent) {
    std::map<Items, Items> out;
    for (const auto& entry : frequent) out[entry.first] = Adjacent(frequent, entry.first);
    return out;
}

// A std::set hides repeats, so this compares which sets were found and not how often.
std::set<Items> Collected(const HashtablePair& table) {
    std::set<Items> out;
    for (const_HashIterator it = table.begin(); it != table.end(); ++it) out.insert(ItemsOf(*it->set));
    return out;
}

TEST(LatticeTest, AdjacentListsEqualBruteForce) {
    const Counts frequent = Frequent(10);
    // Makes sure the baskets give a lattice of real size, since a nearly empty one would pass the
    // comparison below without testing much.
    ASSERT_GT(frequent.size(), 500u);
    DictionarySettings settings;
    auto d = Dictionary(settings, frequent);
    // The sets went in with plain counters and come out with lattice descriptors, so a counter
    // pointer taken before this call no longer names the stored one.
    d->buildLattice();
    EXPECT_TRUE(d->isLatticeBuilt());
    EXPECT_EQ(Lists(*d), BruteLists(frequent));
    // Counts survive, and the empty set's list has room for exactly the single items.
    for (const auto& [items, count] : frequent) {
        const ItemSet s(items.data(), static_cast<int>(items.size()));
        ASSERT_NE(d->getDescriptor(&s), nullptr);
        EXPECT_EQ(d->getDescriptor(&s)->getCount(), count);
    }
    // Level 0 holds the empty set alone, so the first pair of the iteration is the root.
    const auto* top = dynamic_cast<const LatticeSetDescriptor*>(d->getLevel(0)->begin()->counter);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getAdjacentItems().getCapacity(), d->CountSetsOfSize(1));
    // An index past the end or below zero gives 0 instead of failing, so loops over a list have to
    // stop at getNumberOfAdjacent; the 0 itself does not mark the end.
    EXPECT_EQ(top->getAdjacentItem(top->getNumberOfAdjacent()), 0);
    EXPECT_EQ(top->getAdjacentItem(-1), 0);
    EXPECT_EQ(top->getOrdinalOfEntry(), 0);
}

TEST(LatticeTest, CountedAndPrunedBasketsGiveTheBruteForceLists) {
    // The seeded baskets counted and pruned at support 0.005 (count 5) by the counting driver.
    const auto baskets = assoctest::ReadBaskets(std::string(AK_TESTDATA_DIR) + "/baskets.csv", false);
    // Unlike the other tests, the dictionary is filled by counting the baskets, so candidates,
    // counts, pruning and lattice are tested together against the same brute-force lists.
    const auto counted = assoctest::CountAndBuild(baskets, 0.005 * kBaskets, 4);
    EXPECT_EQ(Lists(*counted->dict), BruteLists(Frequent(5)));
}

TEST(LatticeTest, CarmaKeepsTheEmptySetsOrdinalAndBound) {
    DictionarySettings settings;
    auto d = Dictionary(settings, Frequent(200), true);
    d->buildLattice();
    // Read after the build. The root must have the values 3 and 2 given to the Carma descriptor,
    // not the zeros of a plain counter.
    const SetCounter* top = d->getLevel(0)->begin()->counter;
    EXPECT_EQ(top->getOrdinalOfEntry(), 3);
    EXPECT_EQ(top->getMaxMissed(), 2);
    // Only level 1 holds sets: the lattice is the empty set's list and level 1's counters.
    EXPECT_EQ(d->LongestSet(), 1);
    EXPECT_EQ(Lists(*d), BruteLists(Frequent(200)));
}

TEST(LatticeTest, PruningAfterTheLatticeCleansTheLists) {
    DictionarySettings settings;
    auto d = Dictionary(settings, Frequent(10));
    d->buildLattice();
    // Drops the sets counted fewer than 20 times and must also take their items out of the lists
    // that stay. Were {1, 2} to go with a count of 12, the list of {1} would have to lose its 2,
    // or a walk would follow it to a set no longer stored.
    d->reduceAll(20);
    const Counts frequent = Frequent(20);
    EXPECT_EQ(Lists(*d), BruteLists(frequent));
    // Lists are trimmed to their size.
    for (const_HashIterator it = d->getLevel(1)->begin(); it != d->getLevel(1)->end(); ++it) {
        const auto* l = dynamic_cast<const LatticeSetDescriptor*>(it->counter);
        EXPECT_EQ(l->getAdjacentItems().getCapacity(), l->getNumberOfAdjacent());
    }
}

TEST(LatticeTest, WalksCollectTheSupersetsOfBruteForce) {
    const Counts frequent = Frequent(10);
    DictionarySettings settings;
    auto d = Dictionary(settings, frequent);
    d->buildLattice();
    for (const Items& start : {Items{1}, Items{2}, Items{1, 3}, Items{5}}) {
        // A start that is not stored would make the walk return nothing, so the choice of starts
        // is checked first.
        ASSERT_TRUE(frequent.count(start)) << start[0];
        std::set<Items> above;
        std::set<Items> above15;
        for (const auto& [items, count] : frequent) {
            // The larger size makes this a proper superset: the start itself is not expected in
            // either result.
            if (items.size() > start.size() && std::includes(items.begin(), items.end(), start.begin(), start.end())) {
                above.insert(items);
                if (count >= 15) above15.insert(items);
            }
        }
        HashtablePair supersets(7);
        EXPECT_EQ(d->SuperSets(start.data(), static_cast<int>(start.size()), &supersets), d->GetOkStatus());
        EXPECT_EQ(Collected(supersets), above);
        // The table holds pairs that belong to the dictionary. clear drops them without deleting;
        // the table's destructor would otherwise delete sets and counters still in use.
        supersets.clear();
        HashtablePair found(7);
        const ItemSet s(start.data(), static_cast<int>(start.size()));
        EXPECT_EQ(d->FindItemSets(&s, 15, &found), d->GetOkStatus());
        EXPECT_EQ(Collected(found), above15);
        found.clear();
    }
    // A set not stored, or longer than maxLevel, finds nothing.
    HashtablePair none(3);
    const int absent[] = {1, 2, 3, 4};
    const int tooLong[] = {1, 2, 3, 4, 5, 6};
    // The first has an allowed length but is not stored, the second has six items where the
    // dictionary goes up to four. Both calls still report success, so a caller learns of the miss
    // from the empty table alone.
    EXPECT_EQ(d->SuperSets(absent, 4, &none), d->GetOkStatus());
    EXPECT_EQ(d->SuperSets(tooLong, 6, &none), d->GetOkStatus());
    EXPECT_EQ(none.size(), 0);
}

TEST(LatticeTest, FindFromTheEmptySetNumbersEverySetFound) {
    const Counts frequent = Frequent(10);
    DictionarySettings settings;
    auto d = Dictionary(settings, frequent);
    d->buildLattice();
    HashtablePair all(11);
    const ItemSet empty;
    // From the empty set the result includes the start: the empty set is among the expected sets,
    // unlike the walks from non-empty starts, which leave their start out.
    EXPECT_EQ(d->FindItemSets(&empty, 30, &all), d->GetOkStatus());
    std::set<Items> expected;
    for (const auto& [items, count] : frequent)
        if (count >= 30) expected.insert(items);
    EXPECT_EQ(Collected(all), expected);
    std::vector<int> positions;
    // The call leaves a running number in the field getMaxMissed reads. It follows the iteration
    // order of the result table, so the n-th pair visited, counted from 0, must hold n.
    for (HashIterator it = all.begin(); it != all.end(); ++it) positions.push_back((*it).counter->getMaxMissed());
    for (size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(positions[i], static_cast<int>(i));
    all.clear();
}

TEST(LatticeTest, MissingSubsetIsReportedAndSkipped) {
    DictionarySettings settings;
    // Built by hand because the helper enters complete families of frequent sets, and this case
    // needs a pair with one of its subsets absent.
    SetDictionary d(2, &settings, false);
    d.defineLevel0(new SetCounter(5, 0));
    const int one[] = {1};
    const int pair[] = {1, 2};
    d.addSet(one, 1, new SetCounter(3, 0));
    d.addSet(pair, 2, new SetCounter(2, 0));  // {2} is not stored
    const std::string text = displaytest::Captured([&] { d.buildLattice(); });
    // z is the position left out and i the level: leaving out position 0 of {1, 2} gives {2},
    // which is not stored.
    EXPECT_EQ(text, "Error during buildLattice! Not found subset:  2 End of Set \n of the set  1 2 End of Set \nz=0, i=2\n"
                    "Error building lattice level 2\n");
    // The build goes on past the error: {1} is stored and still gets 2 in its list, and the empty
    // set still gets 1.
    EXPECT_EQ(Lists(d), (std::map<Items, Items>{{{}, {1}}, {{1}, {2}}, {{1, 2}, {}}}));
}

TEST(LatticeTest, OrderedWalksKeepTheirBounds) {
    const Counts frequent = Frequent(10);
    DictionarySettings settings;
    auto d = Dictionary(settings, frequent);
    d->buildLattice();
    // Both ranges include their ends. The lengths are those of the whole set, not of the items
    // added to the start.
    struct Case {
        Items start;
        int minCount, maxCount, minLen, maxLen;
        Items within;  // empty: no restriction
    };
    // The rows vary the count range, the length range, the start and the restriction. A minimum
    // length equal to the size of the start lets the start itself be found, as with {1} and length
    // 1, or the empty set and length 0.
    const Case cases[] = {
        {{1}, 10, 1000, 1, 4, {}}, {{1}, 15, 60, 2, 3, {}}, {{2}, 10, 1000, 3, 3, {}},
        {{}, 40, 1000, 0, 2, {}},  {{1, 3}, 10, 40, 2, 4, {}}, {{1}, 10, 1000, 1, 4, {2, 3, 4, 5, 9}},
    };
    for (const Case& c : cases) {
        std::set<ItemSet> expected;
        for (const auto& [items, count] : frequent) {
            const int size = static_cast<int>(items.size());
            if (!std::includes(items.begin(), items.end(), c.start.begin(), c.start.end())) continue;
            Items added;
            // The restriction applies to the added items, not to the start: with start {1} and
            // within {2, 3, 4, 5, 9}, the set {1, 2} qualifies although 1 is not listed.
            std::set_difference(items.begin(), items.end(), c.start.begin(), c.start.end(), std::back_inserter(added));
            bool inside = true;
            for (int item : added)
                if (!c.within.empty() && std::find(c.within.begin(), c.within.end(), item) == c.within.end()) inside = false;
            if (inside && count >= c.minCount && count <= c.maxCount && size >= c.minLen && size <= c.maxLen)
                expected.insert(ItemSet(items.data(), size));
        }
        const ItemSet start(c.start.data(), static_cast<int>(c.start.size()));
        // Holds the sets by value, ordered by size and then by items, so nothing has to be cleared
        // before it goes, unlike the hash tables in the tests above.
        std::set<ItemSet> found;
        if (c.within.empty()) {
            EXPECT_EQ(d->FindItemSets(&start, c.minCount, c.maxCount, c.minLen, c.maxLen, found), d->GetOkStatus());
        } else {
            ItemSet within(c.within.data(), static_cast<int>(c.within.size()));
            EXPECT_EQ(d->FindItemSets(&start, &within, c.minCount, c.maxCount, c.minLen, c.maxLen, found), d->GetOkStatus());
        }
        EXPECT_TRUE(found == expected) << c.minCount << " " << c.maxLen << " " << found.size() << " " << expected.size();
    }
    // Seeds: every set within the bounds holding a seed item.
    const Items seedItems{3, 7};
    ItemSet seeds(seedItems.data(), 2);
    std::set<ItemSet> fromSeeds;
    EXPECT_EQ(d->FindItemSetsNew(&seeds, 12, 1000, 1, 3, fromSeeds), d->GetOkStatus());
    std::set<ItemSet> expected;
    for (const auto& [items, count] : frequent) {
        // A set holding both 3 and 7 can be reached from either seed but must be found once. The
        // empty set holds no seed and stays out.
        const bool seeded = std::find(items.begin(), items.end(), 3) != items.end() ||
                            std::find(items.begin(), items.end(), 7) != items.end();
        if (seeded && count >= 12 && items.size() <= 3) expected.insert(ItemSet(items.data(), static_cast<int>(items.size())));
    }
    EXPECT_TRUE(fromSeeds == expected) << fromSeeds.size() << " " << expected.size();
}

TEST(LatticeTest, SubLatticesCopyTheSetsThatReachTheSupport) {
    const Counts frequent = Frequent(10);
    DictionarySettings settings;
    auto d = Dictionary(settings, frequent);
    d->buildLattice();
    // Without a filter, and with a filter as large as level 1 (which counts as none).
    const Items all = [&] {
        Items v;
        // Shifting the items by 100 makes a filter with as many items as level 1 but other ids. If
        // it were applied, the sub-lattice would lose sets; equal lists show that its size alone
        // switches it off.
        for (const auto& e : frequent)
            if (e.first.size() == 1) v.push_back(e.first[0] + 100);
        return v;
    }();
    ItemSet wide(all.data(), static_cast<int>(all.size()));
    // The cast gives both elements the type ItemSet*; a bare nullptr would leave the loop's list
    // without a common type.
    for (ItemSet* filter : {static_cast<ItemSet*>(nullptr), &wide}) {
        std::unique_ptr<SetDictionary> sub(d->GetSubLattice(0.02, filter));
        EXPECT_TRUE(sub->isLatticeBuilt());
        // Support 0.02 of the baskets corresponds to a count of 20 here. The source was built at
        // 10, so the copy has to leave out sets and trim the lists that name them.
        EXPECT_EQ(Lists(*sub), BruteLists(Frequent(20)));
        EXPECT_EQ(sub->getSetsInStore(), static_cast<int>(Frequent(20).size()));
    }
    // A filter keeps the subsets of its items; level 2 keeps too few sets for level 3.
    const Items few{1, 2, 3};
    ItemSet filter(few.data(), 3);
    std::unique_ptr<SetDictionary> sub(d->GetSubLattice(0.01, &filter));
    Counts kept;
    for (const auto& [items, count] : frequent)
        if (std::includes(few.begin(), few.end(), items.begin(), items.end())) kept[items] = count;
    EXPECT_EQ(Lists(*sub), BruteLists(kept));
    // A filter whose level 2 keeps 2 sets: copying stops after level 2.
    const Items two{1, 2, 90};
    ItemSet stop(two.data(), 3);
    std::unique_ptr<SetDictionary> stopped(d->GetSubLattice(0.01, &stop));
    Counts stopKept;
    for (const auto& [items, count] : frequent)
        if (items.size() <= 2 && std::includes(two.begin(), two.end(), items.begin(), items.end())) stopKept[items] = count;
    // A condition on the baskets, not on the code: with three pairs among 1, 2 and 90 the copy
    // would have no reason to stop at level 2.
    ASSERT_LE(std::count_if(stopKept.begin(), stopKept.end(), [](const auto& e) { return e.first.size() == 2; }), 2);
    EXPECT_LE(stopped->getMaxLevel(), 2);
    EXPECT_EQ(Lists(*stopped), BruteLists(stopKept));
    // The minimal sub-lattice of no items is the empty set alone.
    ItemSet none;
    // An empty filter is not the same as none: no item is near it, so just the root is left.
    std::unique_ptr<SetDictionary> empty(d->GetMinSubLattice(0.01, &none));
    EXPECT_EQ(empty->getMaxLevel(), 0);
    EXPECT_EQ(empty->NumberOfSets(), 1);
    // The minimal sub-lattice of {4}: the sets holding 4, and those one item short of a set
    // holding it.
    const Items four{4};
    ItemSet near(four.data(), 1);
    std::unique_ptr<SetDictionary> min(d->GetMinSubLattice(0.02, &near));
    for (const auto& [items, list] : Lists(*min)) {
        // The root belongs to the result whatever the filter, so the rule below does not apply to
        // it.
        if (items.empty()) continue;
        EXPECT_GE(frequent.at(items), 20);
        const bool has4 = std::find(items.begin(), items.end(), 4) != items.end();
        // Taken from the source lattice at count 10, not 20: {1} may be in the result because {1,
        // 4} is stored there, even if {1, 4} itself misses the support of 0.02.
        const Items up = Adjacent(frequent, items);
        EXPECT_TRUE(has4 || std::find(up.begin(), up.end(), 4) != up.end());
    }
    // Without this the loop above would also pass on a result holding the root alone.
    EXPECT_GT(min->NumberOfSets(), 1);
}

TEST(LatticeTest, RecommendationsEqualBruteForce) {
    const Counts frequent = Frequent(10);
    DictionarySettings settings;
    auto d = Dictionary(settings, frequent);
    d->buildLattice();
    // One to three items per basket; the shared helper works out the expected recommendations from
    // the counts and compares them with the dictionary's.
    for (const Items& b : {Items{1}, Items{1, 2}, Items{2, 5, 9}, Items{3, 7, 11}, Items{4, 40}})
        assoctest::ExpectRecommendations(*d, frequent, kBaskets, b, 5);
    // No basket: the most frequent single items, support equal to confidence, lift 1.
    std::vector<ConsequentDescriptor> singles;
    EXPECT_EQ(d->GetItems(nullptr, 3, singles), d->GetOkStatus());
    ASSERT_EQ(singles.size(), 3u);
    std::vector<std::pair<int, int>> byCount;
    // The count is negated so that plain ascending order puts the highest count first and, among
    // equal counts, the smaller item: (-90, 3) comes before (-90, 5), and that before (-80, 1).
    for (const auto& [items, count] : frequent)
        if (items.size() == 1) byCount.emplace_back(-count, items[0]);
    std::sort(byCount.begin(), byCount.end());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(singles[i].getItem(), byCount[i].second);
        // With no items to condition on, the confidence of an item is its share of all baskets,
        // which is its support, and the lift is their ratio, 1. The comparison is exact, so both
        // must come from the same division.
        EXPECT_EQ(singles[i].getSupport(), singles[i].getConfidence());
        EXPECT_EQ(singles[i].getLift(), 1.0);
    }
    // An empty basket adds nothing.
    ItemSet none;
    std::vector<ConsequentDescriptor> nothing;
    // An empty basket differs from a null one: null asks for the best single items, empty gives no
    // recommendation, and both report success.
    EXPECT_EQ(d->GetItems(&none, 5, nothing), d->GetOkStatus());
    EXPECT_TRUE(nothing.empty());
}

TEST(LatticeTest, SupportOfTheKBestSupersets) {
    const Counts frequent = Frequent(10);
    DictionarySettings settings;
    auto d = Dictionary(settings, frequent);
    d->buildLattice();
    for (const Items& start : {Items{}, Items{1}, Items{2, 5}}) assoctest::ExpectKBestSupport(*d, frequent, kBaskets, start);
    const int absent[] = {1, 2, 3, 4};
    const ItemSet missing(absent, 4);
    // A set that is not stored gives -1, which cannot be mistaken for a support, since those are
    // not negative.
    EXPECT_EQ(d->FindSupport(&missing, 1), -1);
    // The items with recommendations: single items with a stored pair.
    std::unique_ptr<ItemSet> items(d->GetItemsWithRecommendations());
    Items expected;
    // A single item has a recommendation when at least one frequent pair holds it, so its adjacent
    // list is not empty. Map order makes the expected items ascending, and the returned set must
    // have them in that order.
    for (const auto& [s, count] : frequent)
        if (s.size() == 1 && !Adjacent(frequent, s).empty()) expected.push_back(s[0]);
    EXPECT_EQ(ItemsOf(*items), expected);
}

}  // namespace lattice_test
