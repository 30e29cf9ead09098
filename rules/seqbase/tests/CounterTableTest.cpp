/*
 * Checks the small counting objects under the sequence store and then the chained hash table built
 * on them, ending with the list helpers for a single chain. Keys and counters are made with new
 * and handed to the table, and the tests do not delete what a put has accepted. A refused put must
 * leave the caller's objects alone. Growth, iteration with removal and clearing are checked
 * through bucket counts and displayed text, since those show how entries are spread.
 */
#include "DisplayCapture.h"
#include "SeqTestSupport.h"
#include "seqbase/HashtableSQPair.h"
#include "seqbase/SequenceCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace counter_table_test {

using namespace SEQUENCE_NAMESPACE_800;
using seqtest::MakeNT;

TEST(StatsBucket, InitialGapThenUpdates) {
    StatsBucket bucket;
    // An empty bucket has no gaps to divide by, so the mean is defined as 0 instead of 0/0.
    EXPECT_EQ(bucket.GetMeanOfGaps(), 0.0);
    // The initial gap counts as a gap like the later ones: 4 + 1 + 7 = 12 over 3 gaps gives the
    // mean 4. It also starts the minimum and maximum, which the 1 and the 7 then move.
    bucket.InitialGap(4);
    bucket.UpdateGap(1);
    bucket.UpdateGap(7);
    EXPECT_EQ(bucket.GetNOfGaps(), 3.0);
    EXPECT_EQ(bucket.GetSumOfGaps(), 12.0);
    EXPECT_EQ(bucket.GetMeanOfGaps(), 4.0);
    EXPECT_EQ(bucket.GetMinOfGaps(), 1.0);
    EXPECT_EQ(bucket.GetMaxOfGaps(), 7.0);
}

TEST(SequenceCounter, AdjacencySetIsOrderedAndUnique) {
    CarmaSequenceDescriptor counter(7, 2, 40);
    EXPECT_EQ(counter.getOrdinalOfEntry(), 7);
    EXPECT_EQ(counter.getMaxMissed(), 2);
    EXPECT_EQ(counter.getCount(), 40);
    EXPECT_EQ(counter.getNAdjacent(), 0);
    counter.addAdjacentItem(5, 3);
    // Inserting the same pair again has no effect, so the number of adjacent items stays at 1.
    counter.addAdjacentItem(5, 3);
    EXPECT_EQ(counter.getNAdjacent(), 1);
    counter.addAdjacentItem(5, 0);
    counter.addAdjacentItem(2, 9);
    // The order is by item and then by position, so {5, 0} comes before {5, 3} although it was
    // added later.
    const std::vector<std::pair<int, int>> expected = {{2, 9}, {5, 0}, {5, 3}};
    const std::vector<std::pair<int, int>> stored(counter.getAdjacentItems()->begin(), counter.getAdjacentItems()->end());
    EXPECT_EQ(stored, expected);
    counter.clearAdjacentItems();
    EXPECT_EQ(counter.getNAdjacent(), 0);
    // Clearing empties the set but keeps it, so callers may still dereference the pointer.
    EXPECT_NE(counter.getAdjacentItems(), nullptr);
}

// The pairs of one position, in item order, whatever the order of insertion.
TEST(SequenceCounter, AdjacencyPairsByPosition) {
    AdjacencySet set;
    // Nine pairs go in, but {9, 1} occurs twice, which leaves eight.
    const std::vector<std::pair<int, int>> inserted = {{9, 1}, {4, 3}, {2, 1}, {4, 0}, {7, 3}, {2, 0}, {9, 1}, {1, 5}, {3, 1}};
    for (const auto& pair : inserted) set.insert(pair);
    EXPECT_EQ(set.size(), 8u);
    EXPECT_EQ(set.count({4, 3}), 1u);
    EXPECT_EQ(set.count({4, 1}), 0u);
    EXPECT_TRUE(std::is_sorted(set.begin(), set.end()));
    struct Case {
        int position;
        std::vector<int> items;
    };
    // Position 1 is inserted in the item order 9, 2, 3 and must come back as 2, 3, 9. Positions 2,
    // 6 and -1 hold no pair and must give an empty range, not a failure.
    const Case cases[] = {{0, {2, 4}}, {1, {2, 3, 9}}, {2, {}}, {3, {4, 7}}, {5, {1}}, {6, {}}, {-1, {}}};
    for (const Case& c : cases) {
        const auto [first, last] = set.atPosition(c.position);
        std::vector<int> items;
        // The range is half open, so an empty position is one where first equals last and the loop
        // does not run.
        for (const auto* p = first; p != last; ++p) {
            EXPECT_EQ(p->second, c.position);
            items.push_back(p->first);
        }
        EXPECT_EQ(items, c.items) << c.position;
    }
    set.clear();
    EXPECT_TRUE(set.empty());
    // Position 1 held three pairs before the clear, so this fails if anything kept per position
    // outlives the pairs.
    const auto [first, last] = set.atPosition(1);
    EXPECT_EQ(first, last);
}

TEST(SequenceCounter, DisplayTexts) {
    // The counter gets its bucket as a raw pointer. The test deletes neither this one nor the one
    // that replaces it below.
    SequenceCounter counter(3, 12, new StatsBucket);
    counter.addAdjacentItem(7, 1);
    counter.addAdjacentItem(8, 2);
    std::ostringstream zero;
    counter.display(zero, true);
    // With no occurrences the mean, minimum and maximum lines are left out. The flag true adds the
    // adjacency list, which the second display with false omits.
    EXPECT_EQ(zero.str(), " count 12 ordinalOfEntry 3 max missed 0\n Occurrences 0\n"
                          "Adjacent list {(item 7 position 1)\n(item 8 position 2)\n}End Adjacent list \n");
    StatsBucket* bucket = new StatsBucket;
    bucket->InitialGap(1.5);
    bucket->UpdateGap(2.25);
    counter.setStatsBucket(bucket);
    std::ostringstream gaps;
    counter.display(gaps, false);
    // Two significant digits are shown: the mean (1.5 + 2.25) / 2 = 1.875 prints as 1.9. The
    // maximum 2.25 is an exact tie in binary and is expected to go to the even digit, 2.2.
    EXPECT_EQ(gaps.str(), " count 12 ordinalOfEntry 3 max missed 0\n Occurrences 2\n mean 1.9\n min 1.5\n max 2.2\n");
    // The precision set by display stays on the caller's stream, so numbers written to it later
    // are shortened too.
    EXPECT_EQ(gaps.precision(), 2);
}

// Keys 0..n-1 as one-item sequences.
std::vector<NTSequence*> Keys(int n) {
    // The caller receives plain pointers; the tests pass them on to a table and do not delete them
    // afterwards.
    std::vector<NTSequence*> keys;
    for (int i = 0; i < n; ++i) keys.push_back(new NTSequence(MakeNT(std::to_string(i))));
    return keys;
}

TEST(HashtableSQPair, ThresholdsAndGrowth) {
    // The threshold is three quarters of the bucket count, rounded to the nearest integer: 89
    // gives 66.75 and so 67, 11 gives 8.25 and so 8. One bucket gives 0.75 and so 1, which still
    // lets an entry in before growth.
    struct Case {
        int buckets, threshold;
    } cases[] = {{89, 67}, {2, 2}, {11519, 8639}, {1, 1}, {5, 4}, {11, 8}};
    for (const Case& c : cases) EXPECT_EQ(HashtableSQPair(c.buckets).threshold(), c.threshold) << c.buckets;
    EXPECT_THROW(HashtableSQPair(0), std::invalid_argument);

    HashtableSQPair table(2);
    // A put that finds the table already at its threshold grows it first, to twice the buckets
    // plus one. Two buckets have threshold 2, so the third key leads to 5 buckets; those have
    // threshold 4, so the fifth key leads to 11.
    const std::vector<int> bucketsAfter = {2, 2, 5, 5, 11, 11};
    std::vector<NTSequence*> keys = Keys(6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(table.put(keys[i], new CarmaSequenceDescriptor(i, 0, i)));
        EXPECT_EQ(table.bucketCount(), bucketsAfter[i]) << i;
    }
    EXPECT_EQ(table.rehashCount(), 2);
    EXPECT_EQ(table.size(), 6);
    // The entries were moved by two rehashes, and each key must still lead to its own counter.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(table.get(keys[i])->counter->getCount(), i);
}

TEST(HashtableSQPair, PutKeepsAndPutOverwriteReplaces) {
    HashtableSQPair table(89);
    table.put(new NTSequence(MakeNT("1|2")), new CarmaSequenceDescriptor(0, 0, 5));
    NTSequence equal = MakeNT("1|2");
    CarmaSequenceDescriptor mine(0, 0, 9);
    // The key and counter here live on the stack, so a put that returns false must not keep or
    // delete them.
    EXPECT_FALSE(table.put(&equal, &mine));
    EXPECT_EQ(table.get(&equal)->counter->getCount(), 5);
    // The entry with the equal key is replaced, so the size stays 1 while the count goes from 5 to
    // 9.
    table.putOverwrite(new NTSequence(equal), new CarmaSequenceDescriptor(0, 0, 9));
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table.get(&equal)->counter->getCount(), 9);
    // The very objects stored are kept when they are passed again.
    ISQCPair* stored = table.get(&equal);
    SequenceCounter* replacement = new CarmaSequenceDescriptor(0, 0, 11);
    // The key passed in is the one already stored. Deleting the old key before storing the new
    // pair would leave the table with a dangling pointer, so the same object has to be recognised
    // and kept.
    table.putOverwrite(stored->sequence, replacement);
    EXPECT_EQ(table.get(&equal)->counter, replacement);
    EXPECT_TRUE(table.containsKey(&equal));
    EXPECT_TRUE(table.remove(&equal));
    EXPECT_FALSE(table.remove(&equal));
    EXPECT_EQ(table.size(), 0);
}

TEST(HashtableSQPair, RemovingThePassedEntryVisitsEveryOtherOnce) {
    // A table of one bucket starts with every key in one chain, the hardest case for the removal rule.
    for (int removeEvery = 1; removeEvery <= 3; ++removeEvery) {
        HashtableSQPair table(1);
        HashtableSQPair wide(3);
        std::vector<NTSequence*> keys = Keys(40);
        for (int i = 0; i < 40; ++i) {
            table.put(keys[i], nullptr);
            wide.put(new NTSequence(*keys[i]), nullptr);
        }
        for (HashtableSQPair* t : {&table, &wide}) {
            std::multiset<int> visited;
            int n = 0;
            for (HashtableSQPair::iterator it = t->begin(); it != t->end();) {
                ISQCPair& pair = *it;
                // The iterator moves on before the removal, because removing the entry may free
                // the node it stands on.
                it++;
                // A multiset keeps repeats, so a key visited twice would raise the size above 40,
                // and a skipped key would show in the set of distinct values below.
                visited.insert(pair.sequence->getItems()[0]);
                if (n++ % removeEvery == 0) t->remove(pair.sequence);
            }
            EXPECT_EQ(visited.size(), 40u);
            EXPECT_EQ(std::set<int>(visited.begin(), visited.end()).size(), 40u);
            // Entries 0, removeEvery, 2 * removeEvery and so on are removed, which is 40 /
            // removeEvery rounded up. For 3 that is 42 / 3 = 14 removed and 26 left.
            EXPECT_EQ(t->size(), 40 - (40 + removeEvery - 1) / removeEvery);
        }
    }
}

TEST(HashtableSQPair, ClearKeepsBucketsAndDisplays) {
    HashtableSQPair table(2);
    // Three keys push the table from 2 to 5 buckets; the clear below must not shrink it again.
    for (NTSequence* key : Keys(3)) table.put(key, nullptr);
    EXPECT_EQ(table.bucketCount(), 5);
    table.clear();
    EXPECT_EQ(table.bucketCount(), 5);
    EXPECT_TRUE(table.begin() == table.end());
    const std::string text = displaytest::Captured([&] { table.display(); });
    EXPECT_EQ(text, "Bucket 0 : \nBucket 1 : \nBucket 2 : \nBucket 3 : \nBucket 4 : \nEnd of Hashtable.\n");
    for (NTSequence* key : Keys(3)) table.put(key, nullptr);
    double mean = 0;
    const std::string histogram = displaytest::Captured([&] { mean = table.freqTable(); });
    // A histogram line gives a chain length and the number of buckets with that length: two
    // buckets are empty and three hold one key.
    EXPECT_EQ(histogram, "0 : 2\n1 : 3\nEND OF TABLE\n");
    // The mean is taken over the buckets in use, 3 keys in 3 buckets. Over all five it would be
    // 0.6.
    EXPECT_EQ(mean, 1.0);
}

TEST(HashtableSQPair, NegativeHashesFindTheirBucket) {
    HashtableSQPair table(7);
    // In C++ the remainder of a negative number is not positive, for example -8 % 7 is -1, so a
    // signed hash cannot serve directly as a bucket index. The smallest int is written as a
    // difference because the literal 2147483648 does not fit an int and would give the list mixed
    // types.
    for (int item : {-1, -8, -2147483647 - 1, 2147483647}) {
        NTSequence* key = new NTSequence(MakeNT(std::to_string(item)));
        EXPECT_TRUE(table.put(key, nullptr));
        EXPECT_TRUE(table.containsKey(key));
    }
    EXPECT_EQ(table.size(), 4);
}

TEST(ChainHelpers, SearchReturnsTheLastEqualNodeAndRemoveMovesTheHead) {
    NTSequence a = MakeNT("1"), b = MakeNT("2"), a2 = MakeNT("1");
    SQCPairNode* head = nullptr;
    ISQCPair pa{&a, nullptr}, pb{&b, nullptr}, pa2{&a2, nullptr};
    listHeadInsert(head, pa);
    // listInsert puts the new node behind the given one and returns it, so the chain becomes a, b,
    // a2.
    SQCPairNode* tail = listInsert(head, pb);
    SQCPairNode* last = listInsert(tail, pa2);
    EXPECT_EQ(listCount(head), 3);
    // The search does not stop at the first match: a and a2 are equal keys, and the node of a2 is
    // the one returned.
    EXPECT_EQ(listSearch(head, pa), last);
    SQCPairNode* copy = listCopy(head);
    EXPECT_EQ(listCount(copy), 3);
    // The copy has nodes of its own but shares the sequences, so the pointer still leads to a.
    EXPECT_EQ(copy->pair.sequence, &a);
    // This frees the nodes but not what the pairs point to, which matters here because the
    // sequences are on the stack.
    listClearSimple(copy);
    EXPECT_EQ(copy, nullptr);
    // Removal of the middle node with heap objects: the head's pair moves into it.
    SQCPairNode* chain = nullptr;
    ISQCPair first{new NTSequence(MakeNT("5")), new CarmaSequenceDescriptor(0, 0, 5)};
    ISQCPair second{new NTSequence(MakeNT("6")), nullptr};
    listHeadInsert(chain, first);
    SQCPairNode* middle = listInsert(chain, second);
    listRemove(chain, middle);
    // The old head node is gone and its pair now sits in the middle node, so the chain pointer has
    // changed. Code that kept a pointer to the old head must read it again after a removal.
    EXPECT_EQ(chain, middle);
    EXPECT_EQ(chain->pair.sequence, first.sequence);
    listClear(chain);
    EXPECT_EQ(chain, nullptr);
    listClearSimple(head);
}

}  // namespace counter_table_test
