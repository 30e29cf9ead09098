/*
 * Tests a dictionary of counted sequences that keeps one hash table per number of items, from its
 * settings and limits through adding, counting, pruning and dropping late entries. The empty
 * sequence sits at level 0, and its count is the number of customers from which supports are
 * worked out. Small cases fix one rule at a time. The fixture then reads generated customers,
 * lists the distinct sub-sequences of each, adds those not yet stored with count 0 and increments
 * them. The resulting counts are compared with a reference file, before and after pruning.
 */
#include "ArmedAllocationCounter.h"
#include "SeqTestSupport.h"
#include "seqbase/SeqExceptions.h"
#include "seqbase/SequenceDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace dictionary_test {

using namespace SEQUENCE_NAMESPACE_800;
using seqtest::MakeNT;
using seqtest::MakeSequence;
using seqtest::Add;
using seqtest::Counter;
using seqtest::SetArrays;

TEST(SeqDictionarySettings, DefaultsAndTableSizes) {
    const SeqDictionarySettings s;
    // These are the initial bucket counts of levels 0 to 7. Levels from 8 on take
    // defaultTableSize, as the dictionary with 12 levels shows below.
    const std::vector<int> sizes(s.initialTableSizes, s.initialTableSizes + kSizedLevels);
    EXPECT_EQ(sizes, (std::vector<int>{2, 11519, 23039, 23039, 23039, 23039, 11519, 11519}));
    EXPECT_EQ(s.defaultTableSize, 89);
    EXPECT_EQ(s.levelCount, 10);

    SeqDictionarySettings three;
    // Three levels are 0, 1 and 2, so such a dictionary holds sequences of at most two items, and
    // asking for level 3 gives null.
    three.levelCount = 3;
    const SequenceDictionary d3(three);
    EXPECT_EQ(d3.getLevel(0)->bucketCount(), 2);
    EXPECT_EQ(d3.getLevel(1)->bucketCount(), 11519);
    EXPECT_EQ(d3.getLevel(2)->bucketCount(), 23039);
    EXPECT_EQ(d3.getLevel(3), nullptr);
    const SequenceDictionary d12(12);
    for (int k = 8; k < 12; ++k) EXPECT_EQ(d12.getLevel(k)->bucketCount(), 89);
}

TEST(SequenceDictionary, UnusableSettingsAreRefused) {
    // The level count must lie between 1 and 32. The variable needs its name:
    // SequenceDictionary(levels) as a statement would declare a new variable called levels.
    for (int levels : {0, -1, 33, 100}) EXPECT_THROW(SequenceDictionary d(levels), SeqExceptions::DictionaryFailure);
    SeqDictionarySettings zero;
    // With nine levels, level 8 has to use the default size, and a size of 0 is then refused.
    zero.levelCount = 9;
    zero.defaultTableSize = 0;
    EXPECT_THROW(SequenceDictionary d(zero), SeqExceptions::DictionaryFailure);
    zero.levelCount = 8;  // the default size is then not used
    EXPECT_NO_THROW(SequenceDictionary d(zero));
    SeqDictionarySettings negative;
    // Level 1 is in use with the default level count, so a bad entry in the size array is refused
    // as well.
    negative.initialTableSizes[1] = -5;
    EXPECT_THROW(SequenceDictionary d(negative), SeqExceptions::DictionaryFailure);
    EXPECT_NO_THROW(SequenceDictionary d(1));
    EXPECT_NO_THROW(SequenceDictionary d(32));
    HashtableSQPair* tables[1] = {nullptr};
    // Ready-made tables are checked in the same way: a count of 0 is refused even with an array,
    // and a null array is refused even with a plausible count.
    EXPECT_THROW(SequenceDictionary d(tables, 0), SeqExceptions::DictionaryFailure);
    EXPECT_THROW(SequenceDictionary d(nullptr, 3), SeqExceptions::DictionaryFailure);
}

TEST(SequenceDictionary, NewDictionaryHoldsOnlyTheEmptySequence) {
    SequenceDictionary d(5);
    // The empty sequence is included in this number, which is why later checks subtract 1.
    EXPECT_EQ(d.NumberOfSequences(), 1);
    EXPECT_EQ(d.LargestSequence(), 0);
    EXPECT_FALSE(d.isLatticeBuilt());
    // No sets and a length of 0 denote the empty sequence. The returned counter already includes
    // this increment.
    SequenceCounter* empty = d.incrementCount(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getCount(), 1);
    EXPECT_EQ(empty->getOrdinalOfEntry(), 0);
    EXPECT_EQ(empty->getMaxMissed(), 0);
}

TEST(SequenceDictionary, AddLookUpAndIncrement) {
    SequenceDictionary d(5);
    // The numbers are the ordinal of entry 3, the missed bound 1 and the count 4, as the checks
    // below read them back.
    Add(d, "1|2", 3, 1, 4);
    EXPECT_EQ(d.CountSequencesOfSize(2), 1);
    // Both have two items and so belong to the same level. They differ in where the sets end:
    // "1|2" is two sets of one item, "1 2" is one set of two.
    SetArrays yes("1|2"), no("1 2");
    EXPECT_TRUE(d.hasSequence(yes.sets(), yes.n()));
    EXPECT_FALSE(d.hasSequence(no.sets(), no.n()));
    EXPECT_TRUE(*d.getSequence(yes.sets(), yes.n()) == MakeNT("1|2"));
    EXPECT_EQ(d.getSequence(no.sets(), no.n()), nullptr);
    SequenceCounter* c = d.incrementCount(yes.sets(), yes.n());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getCount(), 5);
    EXPECT_EQ(c->getOrdinalOfEntry(), 3);
    EXPECT_EQ(c->getMaxMissed(), 1);
    EXPECT_EQ(d.incrementCount(no.sets(), no.n()), nullptr);
    const Sequence s = MakeSequence("1|2");
    // Looking up by Sequence, by NTSequence or by arrays must lead to the same counter object, not
    // to an equal copy.
    EXPECT_EQ(d.getDescriptor(&s), c);
    const NTSequence key = MakeNT("1|2");
    EXPECT_EQ(d.getDescriptor(&key), c);

    // Adding a stored sequence again replaces its entry and does not sum the counts: 5 becomes 1
    // and the ordinal 3 becomes 9. The counter is therefore looked up afresh and not read through
    // c.
    Add(d, "1|2", 9, 0, 1);
    EXPECT_EQ(d.CountSequencesOfSize(2), 1);
    EXPECT_EQ(Counter(d, "1|2")->getOrdinalOfEntry(), 9);
    EXPECT_EQ(Counter(d, "1|2")->getCount(), 1);

    d.remove(&s);
    EXPECT_EQ(d.CountSequencesOfSize(2), 0);
    Add(d, "4", 0, 0, 1);
    // The sequence was removed above, so this must be a quiet no-op.
    d.remove(yes.sets(), yes.n());
    NTSequence four = MakeNT("4");
    d.remove(&four);
    // The cast picks one of the remove overloads, since a bare nullptr would fit more than one.
    // Null is ignored.
    d.remove(static_cast<NTSequence*>(nullptr));
    EXPECT_EQ(d.NumberOfSequences(), 1);
}

TEST(SequenceDictionary, TooLongSequencesAreNeitherStoredNorFound) {
    // Three levels reach up to two items, so "1|2|3" is one item too long.
    SequenceDictionary d(3);
    Add(d, "1|2|3", 0, 0, 1);
    EXPECT_EQ(d.NumberOfSequences(), 1);
    SetArrays three("1|2|3");
    EXPECT_FALSE(d.hasSequence(three.sets(), three.n()));
    EXPECT_EQ(d.incrementCount(three.sets(), three.n()), nullptr);
    const Sequence s = MakeSequence("1|2|3");
    EXPECT_EQ(d.getDescriptor(&s), nullptr);
    const NTSequence key = MakeNT("1|2|3");
    EXPECT_EQ(d.getDescriptor(&key), nullptr);

    // Past the factor tables: lookups answer absent, adding refuses.
    SequenceDictionary wide(32);
    std::string fifty = "1";
    for (int i = 2; i <= 50; ++i) fifty += " " + std::to_string(i);
    // One set of 50 items is longer than even the largest dictionary of 32 levels can store.
    SetArrays big(fifty);
    EXPECT_FALSE(wide.hasSequence(big.sets(), big.n()));
    EXPECT_EQ(wide.getSequence(big.sets(), big.n()), nullptr);
    const Sequence bigSequence = MakeSequence(fifty);
    EXPECT_EQ(wide.getDescriptor(&bigSequence), nullptr);
    wide.remove(&bigSequence);
    CarmaSequenceDescriptor counter(0, 0, 1);
    // Unlike the slightly too long sequence above, which is passed over quietly, this one makes
    // addSequence throw. The dictionary must be unchanged afterwards.
    EXPECT_THROW(wide.addSequence(big.sets(), big.n(), &counter), SeqExceptions::DictionaryFailure);
    EXPECT_EQ(wide.NumberOfSequences(), 1);
}

TEST(SequenceDictionary, LargestSequenceStopsAtTheFirstEmptyLevel) {
    SequenceDictionary d(6);
    Add(d, "1", 0, 0, 1);
    Add(d, "1|2", 0, 0, 1);
    Add(d, "1|2|3|4", 0, 0, 1);
    // Level 3 is empty, so the answer is 2 although a sequence of four items is stored. Code that
    // walks up to LargestSequence does not reach such an entry.
    EXPECT_EQ(d.LargestSequence(), 2);
    EXPECT_EQ(SequenceDictionary(1).LargestSequence(), 0);
}

TEST(SequenceDictionary, CountThresholds) {
    struct Case {
        double m;
        long long threshold;
    } cases[] = {{3.0, 3}, {3.0 + 4e-16, 3}, {2.5, 3}, {0.0, 0}, {0.3, 1}, {2.9999999, 3}, {3.001, 4}, {1e12, std::numeric_limits<long long>::max()}};
    for (const Case& c : cases) EXPECT_EQ(SequenceDictionary::CountThreshold(c.m), c.threshold) << c.m;
}

TEST(SequenceDictionary, ReduceByCountAndMissed) {
    // Both values give the threshold 3, so the outcome must be the same.
    for (double m : {3.0, 2.5}) {
        SequenceDictionary d(4);
        Add(d, "1", 0, 0, 2);
        Add(d, "2", 0, 1, 2);
        Add(d, "3", 0, 0, 3);
        Add(d, "4", 0, 0, 1);
        // Count and missed bound are added before comparing: "2" has 2 + 1 = 3 and stays, while
        // "1" with 2 and "4" with 1 go. The result is the number removed.
        EXPECT_EQ(d.reduceDictionary(1, m), 2);
        EXPECT_EQ(Counter(d, "1"), nullptr);
        EXPECT_NE(Counter(d, "2"), nullptr);
        EXPECT_NE(Counter(d, "3"), nullptr);
        // Here the count alone decides, so "2" with its count of 2 is now removed.
        EXPECT_EQ(d.reduceDictionaryWithCount(1, m), 1);
        EXPECT_EQ(Counter(d, "2"), nullptr);
    }
}

TEST(SequenceDictionary, ReduceAllStopsAtTheFirstEmptyLevelAndSetsMinSupport) {
    SequenceDictionary d(5);
    // These 50 increments of the empty sequence stand for 50 customers, the divisor of the minimum
    // support: 5 / 50 = 0.1.
    for (int i = 0; i < 50; ++i) d.incrementCount(nullptr, 0);
    Add(d, "1", 0, 0, 9);
    Add(d, "2", 0, 0, 3);
    Add(d, "1|2|3", 0, 0, 1);  // level 2 is empty, so level 3 is left alone
    EXPECT_EQ(d.reduceAll(5), 1);
    EXPECT_DOUBLE_EQ(d.getMinSupport(), 0.1);
    EXPECT_EQ(d.CountSequencesOfSize(3), 1);
    // This variant does not stop at the empty level 2, so it reaches "1|2|3" with count 1 and
    // removes it.
    EXPECT_EQ(d.reduceAllWithCount(5), 1);
    EXPECT_EQ(d.CountSequencesOfSize(3), 0);
    EXPECT_DOUBLE_EQ(d.getMinSupport(), 0.1);
}

TEST(SequenceDictionary, DropAfterAndReset) {
    SequenceDictionary d(4);
    d.incrementCount(nullptr, 0);
    Add(d, "1", 10, 2, 5);
    Add(d, "2", 11, 0, 5);
    Add(d, "1|2", 3, 4, 1);
    // Entries with an ordinal above 10 are dropped, so "2" goes and "1" at exactly 10 stays. The
    // missed bound of those kept is folded into the count and set to 0: 5 + 2 = 7 for "1" and 1 +
    // 4 = 5 for "1|2".
    EXPECT_TRUE(d.dropAfter(10).IsOK());
    EXPECT_EQ(Counter(d, "2"), nullptr);
    EXPECT_EQ(Counter(d, "1")->getCount(), 7);
    EXPECT_EQ(Counter(d, "1")->getMaxMissed(), 0);
    EXPECT_EQ(Counter(d, "1|2")->getCount(), 5);
    EXPECT_EQ(Counter(d, "")->getCount(), 1);
    // A reset keeps the empty sequence itself but sets its count back to 0.
    d.reset();
    EXPECT_EQ(d.NumberOfSequences(), 1);
    EXPECT_EQ(Counter(d, "")->getCount(), 0);
}

TEST(SequenceDictionary, DropAfterHoldsACountWithItsBoundAtTheIntRange) {
    SequenceDictionary d(4);
    // INT_MAX + INT_MAX would overflow an int, so the sum must be held at INT_MAX.
    Add(d, "1", 0, INT_MAX, INT_MAX);
    EXPECT_TRUE(d.dropAfter(10).IsOK());
    EXPECT_EQ(Counter(d, "1")->getCount(), INT_MAX);
    EXPECT_EQ(Counter(d, "1")->getMaxMissed(), 0);
}

TEST(SequenceDictionary, DisplaySize) {
    SequenceDictionary d(4);
    Add(d, "1", 0, 0, 5);
    Add(d, "2", 1, 0, 6);
    std::ostringstream one, none, all;
    d.displaySize(1, 0, one);
    d.displaySize(1, -3, none);
    // Levels run from 0 to 3 here, so size 4 has no table and nothing is written.
    d.displaySize(4, 5, all);
    const std::string text = one.str();
    EXPECT_EQ(text.find("HashCode"), 0u);
    // The heading occurs exactly once although level 1 holds two sequences. A negative second
    // argument gives the same text as 0.
    EXPECT_EQ(text.find("HashCode", 1), std::string::npos);
    EXPECT_NE(text.find("\n count "), std::string::npos);
    EXPECT_EQ(none.str(), text);
    EXPECT_EQ(all.str(), "");
}

// --- Counting the generated customers ---------------------------------------------------

using Sets = std::vector<std::vector<int>>;

std::vector<Sets> ReadCustomers() {
    std::ifstream in(AK_TESTDATA_DIR "/sequences.csv");
    std::string line;
    // The first line holds the column names and is skipped.
    std::getline(in, line);
    // The nested maps sort by customer and then by time, so the rows may come in any order and the
    // sets still end up in time order.
    std::map<int, std::map<int, std::vector<int>>> byCustomer;
    while (std::getline(in, line)) {
        int customer = 0, time = 0, item = 0;
        char comma = 0;
        std::istringstream fields(line);
        fields >> customer >> comma >> time >> comma >> item;
        byCustomer[customer][time].push_back(item);
    }
    std::vector<Sets> customers;
    for (auto& c : byCustomer) {
        Sets sets;
        for (auto& t : c.second) {
            std::vector<int> items = t.second;
            // SubSequences picks items by index, so sorting here is what makes the chosen subsets
            // increasing.
            std::sort(items.begin(), items.end());
            sets.push_back(items);
        }
        customers.push_back(sets);
    }
    return customers;
}

// The distinct sub-sequences of at most limit items (non-empty subsets of increasing sets).
void SubSequences(const Sets& sets, std::size_t from, Sets& prefix, int size, int limit, std::set<Sets>& out) {
    // The prefix is recorded on entry to each call, and the set merges sub-sequences found along
    // several paths. The empty sequence is left out because the fixture counts it separately.
    if (!prefix.empty()) out.insert(prefix);
    for (std::size_t i = from; i < sets.size(); ++i) {
        const std::vector<int>& items = sets[i];
        // Each bit of the mask stands for one item: for items 3 and 5, mask 1 is {3}, mask 2 is
        // {5} and mask 3 is both. The shift needs sets of fewer than 32 items.
        const unsigned subsets = 1u << items.size();
        for (unsigned mask = 1; mask < subsets; ++mask) {
            std::vector<int> chosen;
            for (std::size_t b = 0; b < items.size(); ++b)
                if (mask & (1u << b)) chosen.push_back(items[b]);
            // This must go on and not break, because a higher mask can pick fewer items: mask 3
            // has two, mask 4 has one.
            if (size + static_cast<int>(chosen.size()) > limit) continue;
            prefix.push_back(chosen);
            // The next set is sought from i + 1 on, so a set of the customer gives at most one set
            // of the sub-sequence. The pop afterwards restores the prefix for the next mask.
            SubSequences(sets, i + 1, prefix, size + static_cast<int>(chosen.size()), limit, out);
            prefix.pop_back();
        }
    }
}

// Writes the form the helpers read: blanks between items and a bar between sets, so {{1, 2}, {3}}
// becomes "1 2|3".
std::string TextOfSets(const Sets& sets) {
    std::string text;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        if (s > 0) text += "|";
        for (std::size_t i = 0; i < sets[s].size(); ++i) text += (i > 0 ? " " : "") + std::to_string(sets[s][i]);
    }
    return text;
}

std::map<std::string, int> ReadGoldenCounts() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/seqbase_sequence_counts.txt");
    std::map<std::string, int> counts;
    std::string line;
    while (std::getline(in, line)) {
        // A line is a count, a tab and the sequence text. The text has blanks of its own, so the
        // line is split at the tab and not read word by word.
        const std::size_t tab = line.find('\t');
        counts[line.substr(tab + 1)] = std::stoi(line.substr(0, tab));
    }
    return counts;
}

class CountedCustomers : public ::testing::Test {
protected:
    // The dictionary below gets one level more than this, since level 0 belongs to the empty
    // sequence.
    static constexpr int kLimit = 4;
    void SetUp() override {
        customers_ = ReadCustomers();
        ASSERT_EQ(customers_.size(), 300u);
        golden_ = ReadGoldenCounts();
        ASSERT_FALSE(golden_.empty());
        int ordinal = 0;
        for (const Sets& customer : customers_) {
            ++ordinal;
            d_.incrementCount(nullptr, 0);
            // Collecting in a set first makes a sequence count once per customer, however often
            // that customer contains it.
            std::set<Sets> distinct;
            Sets prefix;
            SubSequences(customer, 0, prefix, 0, kLimit, distinct);
            for (const Sets& sub : distinct) {
                SetArrays arrays(TextOfSets(sub));
                if (!d_.hasSequence(arrays.sets(), arrays.n())) {
                    // The count starts at 0 because the increment below also runs for a new
                    // sequence and makes it 1. The counter is a local that ends with this block,
                    // so addSequence has to store its own.
                    CarmaSequenceDescriptor counter(ordinal, 0, 0);
                    d_.addSequence(arrays.sets(), arrays.n(), &counter);
                }
                ASSERT_NE(d_.incrementCount(arrays.sets(), arrays.n()), nullptr);
            }
        }
    }

    std::vector<Sets> customers_;
    std::map<std::string, int> golden_;
    SequenceDictionary d_{kLimit + 1};
};

TEST_F(CountedCustomers, EveryCountEqualsTheBruteForce) {
    EXPECT_EQ(Counter(d_, "")->getCount(), 300);
    // Equal totals, together with finding each reference entry below, show that the dictionary
    // holds nothing beyond the reference.
    EXPECT_EQ(d_.NumberOfSequences() - 1, static_cast<int>(golden_.size()));
    for (const auto& entry : golden_) {
        SequenceCounter* counter = Counter(d_, entry.first);
        ASSERT_NE(counter, nullptr) << entry.first;
        ASSERT_EQ(counter->getCount(), entry.second) << entry.first;
    }
}

TEST_F(CountedCustomers, ReduceAllKeepsExactlyThoseAtTheThreshold) {
    // 0.02 * 300 + 0.5 = 6.5, and the smallest count that reaches it is 7.
    const double minCount = 0.02 * 300 + 0.5;  // threshold 7
    d_.reduceAll(minCount);
    int kept = 0;
    for (const auto& entry : golden_) {
        const bool stored = Counter(d_, entry.first) != nullptr;
        // The counters were stored with a missed bound of 0, so the count alone decides what
        // stays.
        ASSERT_EQ(stored, entry.second >= 7) << entry.first;
        kept += stored ? 1 : 0;
    }
    EXPECT_EQ(d_.NumberOfSequences() - 1, kept);
    // The minimum support comes from the unrounded 6.5 / 300, not from the threshold 7.
    EXPECT_DOUBLE_EQ(d_.getMinSupport(), minCount / 300);
}

TEST(SequenceDictionary, CountingAStoredSequenceAllocatesNothing) {
    SequenceDictionary d(5);
    Add(d, "1 2|3", 0, 0, 0);
    SetArrays arrays("1 2|3");
    // One increment runs before the counting of allocations starts, so memory set up on first use
    // does not matter. It also accounts for the 11th count below.
    d.incrementCount(arrays.sets(), arrays.n());
    AllocationCounting::ArmedCounter counter;
    for (int i = 0; i < 10; ++i) d.incrementCount(arrays.sets(), arrays.n());
    // The allocation count is read before the lookup by text below, which builds objects of its
    // own.
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(Counter(d, "1 2|3")->getCount(), 11);
}

}  // namespace dictionary_test
