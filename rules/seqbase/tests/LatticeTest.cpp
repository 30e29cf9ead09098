/*
 * Tests the links from a stored sequence to its one-item extensions and the queries that follow
 * them: containment searches, sub-sequences of an input, rules, predictions and the lattice
 * document. Entries are added first, then buildLattice runs, then the queries. Hand-made
 * dictionaries show single rules. The PrunedCustomers fixture loads reference counts and compares
 * results with brute force or with reference files. Sequences handed out by the queries belong to
 * the caller, and the Texts helpers turn them into text and delete them.
 */
#include "SchemaLint.h"
#include "SeqTestSupport.h"
#include "seqbase/SequenceDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace lattice_test {

using namespace SEQUENCE_NAMESPACE_800;
using seqtest::Add;
using seqtest::Counter;
using seqtest::MakeNT;
using seqtest::MakeSequence;
using seqtest::TextOf;

using Pairs = std::vector<std::pair<int, int>>;

// The text must be that of a stored sequence, since the counter is used without a null check. A
// counter that has no adjacency set is read as having no links.
Pairs PairsOf(SequenceDictionary& d, const std::string& text) {
    const AdjacencySet* set = Counter(d, text)->getAdjacentItems();
    return set == nullptr ? Pairs() : Pairs(set->begin(), set->end());
}

// The texts of the found sequences; deletes them.
std::set<std::string> Texts(std::set<Sequence*>& found) {
    std::set<std::string> texts;
    for (Sequence* s : found) {
        texts.insert(TextOf(NTSequence(s)));
        delete s;
    }
    // The pointers are dangling after the deletes, so the container is emptied and can be passed
    // to the next query.
    found.clear();
    return texts;
}

// Unlike the overload for sets, this one keeps the order of the results, which some tests compare.
std::vector<std::string> Texts(std::vector<NTSequence*>& found) {
    std::vector<std::string> texts;
    for (NTSequence* s : found) {
        texts.push_back(TextOf(*s));
        delete s;
    }
    found.clear();
    return texts;
}

void AddAll(SequenceDictionary& d, const std::vector<std::pair<std::string, int>>& entries) {
    for (const auto& e : entries) Add(d, e.first, 0, 0, e.second);
}

TEST(Lattice, EmptyDictionary) {
    SequenceDictionary d(4);
    EXPECT_TRUE(d.buildLattice().IsOK());
    EXPECT_TRUE(d.isLatticeBuilt());
    // Even with nothing to link, the build leaves the empty sequence an empty adjacency set and
    // not a null pointer.
    ASSERT_NE(Counter(d, "")->getAdjacentItems(), nullptr);
    EXPECT_EQ(Counter(d, "")->getNAdjacent(), 0);
}

TEST(Lattice, LinksOfThePartsExamples) {
    SequenceDictionary d(5);
    AddAll(d, {{"1", 5}, {"2", 5}, {"3", 5}, {"4", 5}, {"5", 5}, {"1 2", 3}, {"1|3", 3}, {"2|3", 3}, {"4|4", 2},
               {"1 2|3", 2}});
    ASSERT_TRUE(d.buildLattice().IsOK());
    // A link is an item and a position. Position 2k puts the item into set k, 2k + 1 makes a new
    // set in front of set k, and with n sets 2n + 1 appends a new last set. The empty sequence has
    // n = 0, so its extensions are at position 1.
    EXPECT_EQ(PairsOf(d, ""), (Pairs{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
    // One set means n = 1, so adding 3 as a new last set is position 3 and leads to "1 2|3".
    EXPECT_EQ(PairsOf(d, "1 2"), (Pairs{{3, 3}}));
    // Item 2 joins set 0, which is position 0, and leads to the same "1 2|3".
    EXPECT_EQ(PairsOf(d, "1|3"), (Pairs{{2, 0}}));
    EXPECT_EQ(PairsOf(d, "2|3"), (Pairs{{1, 0}}));
    // "4|4" arises both by putting a 4 in front (position 1) and by appending one (position 3),
    // and both links are kept.
    EXPECT_EQ(PairsOf(d, "4"), (Pairs{{4, 1}, {4, 3}}));
    EXPECT_EQ(PairsOf(d, "1"), (Pairs{{2, 0}, {3, 3}}));
    EXPECT_EQ(PairsOf(d, "1 2|3"), Pairs());
    // A second build gives the same links.
    Counter(d, "1")->addAdjacentItem(99, 0);
    ASSERT_TRUE(d.buildLattice().IsOK());
    EXPECT_EQ(PairsOf(d, "1"), (Pairs{{2, 0}, {3, 3}}));
}

TEST(Lattice, SequencesOfSize) {
    SequenceDictionary d(5);
    AddAll(d, {{"1", 5}, {"2", 5}, {"3", 5}, {"1 2", 3}, {"1|3", 3}, {"2|3", 3}, {"1 2|3", 2}});
    std::vector<const Sequence*> out;
    // Before the lattice exists there are no links to judge by, so the flag true holds nothing
    // back and all three sequences of size 2 are returned.
    EXPECT_TRUE(d.getSequencesOfSize(out, 2, true).IsOK());
    EXPECT_EQ(out.size(), 3u);
    ASSERT_TRUE(d.buildLattice().IsOK());
    // Size 5 lies beyond the levels 0 to 4. This is not an error, and the three results already in
    // the vector stay.
    EXPECT_TRUE(d.getSequencesOfSize(out, 5, false).IsOK());
    EXPECT_EQ(out.size(), 3u);
    for (const Sequence* s : out) delete s;
    out.clear();
    // With the lattice built, the flag true returns those without a stored extension. "1 2", "1|3"
    // and "2|3" all lead to "1 2|3", so "1|2" is the one left.
    Add(d, "1|2", 0, 0, 1);
    ASSERT_TRUE(d.buildLattice().IsOK());
    EXPECT_TRUE(d.getSequencesOfSize(out, 2, true).IsOK());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(TextOf(NTSequence(out[0])), "1|2");
    delete out[0];
    out.clear();
    d.getSequencesOfSize(out, 3, false);
    ASSERT_EQ(out.size(), 1u);
    // Length counts the sets, not the items: "1 2|3" has three items in two sets. The times handed
    // out are the set indices 0 and 1.
    EXPECT_EQ(out[0]->Length(), 2);
    EXPECT_EQ(out[0]->GetTimeOfTimedItemSet(0), 0.0);
    EXPECT_EQ(out[0]->GetTimeOfTimedItemSet(1), 1.0);
    delete out[0];
}

TEST(Queries, FindSequencesOfThePartsExamples) {
    SequenceDictionary d(4);
    AddAll(d, {{"1", 9}, {"2", 8}, {"1|2", 4}, {"2|1", 3}, {"1 2", 5}, {"1 2|1", 2}});
    ASSERT_TRUE(d.buildLattice().IsOK());
    std::set<Sequence*> out;
    const Sequence one = MakeSequence("1");
    d.FindSequences(&one, out, 0, 1000);
    EXPECT_EQ(Texts(out), (std::set<std::string>{"1", "1|2", "2|1", "1 2", "1 2|1"}));
    // Both bounds are inclusive: "1|2" with count 4 is found here and again with a minimum of 4
    // below. "1" itself has count 9 and is left out, yet the search must still go on to its
    // extensions.
    d.FindSequences(&one, out, 0, 4);
    EXPECT_EQ(Texts(out), (std::set<std::string>{"1|2", "2|1", "1 2|1"}));
    d.FindSequences(&one, out, 4, 1000);
    EXPECT_EQ(Texts(out), (std::set<std::string>{"1", "1|2", "1 2"}));
    // The query's own count is 9, and a sequence that contains it cannot occur more often, so a
    // minimum of 10 leaves nothing.
    d.FindSequences(&one, out, 10, 1000);
    EXPECT_TRUE(out.empty());
    d.FindSequencesBeginning(&one, out, 0, 1000);
    // The query's sets are compared with the first sets of the result as subsets, so "1 2|1"
    // begins with "1", while "2|1" does not.
    EXPECT_EQ(Texts(out), (std::set<std::string>{"1", "1|2", "1 2", "1 2|1"}));
    d.FindSequencesEnding(&one, out, 0, 1000);
    EXPECT_EQ(Texts(out), (std::set<std::string>{"1", "2|1", "1 2", "1 2|1"}));
    const Sequence absent = MakeSequence("7");
    EXPECT_TRUE(d.FindSequences(&absent, out, 0, 1000).IsOK());
    EXPECT_TRUE(out.empty());
    // Four items do not fit into levels 0 to 3. As with an unknown item, the status is OK and the
    // result empty.
    const Sequence tooLong = MakeSequence("1|2|1|2");
    EXPECT_TRUE(d.FindSequences(&tooLong, out, 0, 1000).IsOK());
    EXPECT_TRUE(out.empty());
    // The given size itself is included, and so is the empty sequence: 6 entries + 1 = 7. From
    // size 2 on there are "1|2", "2|1", "1 2" and "1 2|1".
    EXPECT_EQ(d.CountSequencesBiggerThan(0), 7);
    EXPECT_EQ(d.CountSequencesBiggerThan(2), 4);
    EXPECT_EQ(d.CountSequencesBiggerThan(4), 0);
}

TEST(Queries, SubsequencesInSequence) {
    SequenceDictionary d(5);
    AddAll(d, {{"1", 9}, {"2", 8}, {"3", 7}, {"1|3", 4}, {"2|3", 4}, {"1 2", 5}, {"1 2|3", 3}});
    ASSERT_TRUE(d.buildLattice().IsOK());
    ASSERT_EQ(d.LargestSequence(), 3);
    std::vector<NTSequence*> out;
    // "1 2|3" is stored and contained in this input, but it is not expected. This fits a search
    // that goes back from the last set to the nearest match: the nearest 1 and the nearest 2 are
    // in different sets, and neither of those holds both items.
    const Sequence greedy = MakeSequence("1 2|1|2|3");
    d.getSubsequencesInSequence(out, &greedy, 0);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"3", "1|3", "2|3"}));
    // Here the nearest set holds both 1 and 2, so "1 2|3" is found as well. The other results do
    // not depend on an order among themselves, but the single item of the last set comes first.
    const Sequence direct = MakeSequence("1 2|3");
    d.getSubsequencesInSequence(out, &direct, 0);
    const std::vector<std::string> found = Texts(out);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), (std::set<std::string>{"3", "1|3", "2|3", "1 2|3"}));
    EXPECT_EQ(found.front(), "3");
    // Results have to end in the last set looked at, and 9 is not stored, so nothing is found.
    const Sequence unknownLast = MakeSequence("1|2|9");
    d.getSubsequencesInSequence(out, &unknownLast, 0);
    EXPECT_TRUE(out.empty());
    // The last argument leaves that many sets off the end. With 1 the last set becomes "2", and
    // with 3 no set remains.
    d.getSubsequencesInSequence(out, &unknownLast, 1);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"2"}));
    d.getSubsequencesInSequence(out, &unknownLast, 3);
    EXPECT_TRUE(out.empty());
    // A set of more than 100 stored items is searched whole.
    SequenceDictionary wide(4);
    std::string many;
    for (int i = 1; i <= 150; ++i) {
        Add(wide, std::to_string(i), 0, 0, 1);
        many += (i > 1 ? " " : "") + std::to_string(i);
    }
    // Item 1 opens the large set and the second set holds 150, so the link between the first and
    // the last item has to be found.
    Add(wide, "1|150", 0, 0, 1);
    // This one needs three sets and the input has two, so it must not be returned.
    Add(wide, "1|150|150", 0, 0, 1);
    ASSERT_TRUE(wide.buildLattice().IsOK());
    const Sequence big = MakeSequence(many + "|150");
    wide.getSubsequencesInSequence(out, &big, 0);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"150", "1|150"}));

    SequenceDictionary flat(5);
    AddAll(flat, {{"1", 9}, {"2", 8}, {"3", 7}, {"1|3", 4}});
    ASSERT_TRUE(flat.buildLattice().IsOK());
    const Sequence input = MakeSequence("1|2 3");
    flat.getSubsequencesInSequence(out, &input, 0);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"2", "3"}));
}

// --- The generated customers, pruned at support 0.02 -----------------------------------

using Sets = std::vector<std::vector<int>>;

// Turns "1 2|3" into {{1, 2}, {3}}. Empty text gives no sets at all, because the first getline
// already fails.
Sets Parse(const std::string& text) {
    Sets sets;
    std::stringstream all(text);
    std::string part;
    while (std::getline(all, part, '|')) {
        std::vector<int> set;
        std::stringstream items(part);
        int item = 0;
        while (items >> item) set.push_back(item);
        sets.push_back(set);
    }
    return sets;
}

bool Subset(const std::vector<int>& small, const std::vector<int>& large) {
    // std::includes needs both ranges sorted, which holds because the items of a set are written
    // in increasing order.
    return std::includes(large.begin(), large.end(), small.begin(), small.end());
}

// Whether big holds small's sets in order (anywhere), as its first sets, or as its last sets.
bool Contains(const Sets& big, const Sets& small) {
    // Taking the earliest set that fits is enough, since it leaves the most sets for the rest.
    std::size_t at = 0;
    for (const auto& set : small) {
        while (at < big.size() && !Subset(set, big[at])) ++at;
        if (at == big.size()) return false;
        // Moving on keeps two sets of small from using the same set of big, so "4|4" is not
        // contained in "4".
        ++at;
    }
    return true;
}

bool Begins(const Sets& big, const Sets& small) {
    if (small.size() > big.size()) return false;
    // Sets are compared pairwise from the front, and a subset is enough: "1" begins "1 2|1".
    for (std::size_t i = 0; i < small.size(); ++i)
        if (!Subset(small[i], big[i])) return false;
    return true;
}

bool Ends(const Sets& big, const Sets& small) {
    if (small.size() > big.size()) return false;
    // The size check above must come first, as this unsigned difference would otherwise wrap
    // around. With 3 and 1 sets the shift is 2, so the single set meets the last one.
    const std::size_t shift = big.size() - small.size();
    for (std::size_t i = 0; i < small.size(); ++i)
        if (!Subset(small[i], big[shift + i])) return false;
    return true;
}

class PrunedCustomers : public ::testing::Test {
protected:
    static constexpr int kMinCount = 6;  // support 0.02 of 300 customers
    void SetUp() override {
        std::ifstream in(AK_SOURCE_TESTS_DIR "/data/seqbase_sequence_counts.txt");
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t tab = line.find('\t');
            const int count = std::stoi(line.substr(0, tab));
            // Sequences below the minimum are left out on loading, so the dictionary looks as if
            // it had been pruned already, and no reduce call is needed.
            if (count < kMinCount) continue;
            const std::string text = line.substr(tab + 1);
            counts_[text] = count;
            Add(d_, text, 0, 0, count);
        }
        // The reference file has no line for the empty sequence, so the number of customers is set
        // by hand in both the dictionary and the map.
        Counter(d_, "")->setCount(300);
        counts_[""] = 300;
        // ExpectedPairs relies on 4 being the largest size when it returns early for sequences of
        // four items.
        ASSERT_EQ(d_.LargestSequence(), 4);
        ASSERT_TRUE(d_.buildLattice().IsOK());
    }

    // The stored one-item extensions of a stored sequence, by brute force over every item and
    // position (none for the largest level, whose extensions are not stored).
    Pairs ExpectedPairs(const std::string& text) const {
        const NTSequence base = MakeNT(text);
        Pairs expected;
        if (base.size() == 4) return expected;
        for (int x = 1; x <= 10; ++x) {
            // Even positions join an existing set and odd ones make a new set. For "1|3" with two
            // sets the range is 0 to 5.
            for (int p = 0; p <= 2 * base.getNSets() + 1; ++p) {
                // Position 2n would join set n, but the sets end at n - 1. The next line drops
                // position 0 of the empty sequence for the same reason.
                if (p == 2 * base.getNSets() && p > 0) continue;
                if (p == 0 && base.getNSets() == 0) continue;
                const NTSequence extended(base, x, p);
                // Looping over items outside and positions inside produces the order of the
                // adjacency set, so the two lists can be compared directly.
                if (counts_.count(TextOf(extended)) != 0) expected.emplace_back(x, p);
            }
        }
        return expected;
    }

    std::map<std::string, int> counts_;
    SequenceDictionary d_{5};
};

TEST_F(PrunedCustomers, LinksEqualTheStoredOneItemExtensions) {
    // The empty sequence is among the entries, so the links to the single items are checked too.
    for (const auto& entry : counts_) EXPECT_EQ(PairsOf(d_, entry.first), ExpectedPairs(entry.first)) << entry.first;
}

TEST_F(PrunedCustomers, ContainmentSearchesEqualTheBruteForce) {
    struct Bounds {
        int minCount, maxCount;
    } bounds[] = {{0, 1000}, {10, 40}};
    std::set<Sequence*> out;
    int visited = 0;
    for (const auto& query : counts_) {
        if (query.first.empty()) continue;
        const Sets small = Parse(query.first);
        // Every query of one item and every 16th of the others keeps the test short.
        if (MakeNT(query.first).size() > 1 && visited++ % 16 != 0) continue;
        const Sequence sequence = MakeSequence(query.first);
        for (const Bounds& b : bounds) {
            std::set<std::string> anywhere, beginning, ending;
            // A sequence that contains the query is not counted more often than the query itself.
            // With the query below the minimum, the three expected sets therefore stay empty.
            if (query.second >= b.minCount) {
                for (const auto& entry : counts_) {
                    if (entry.first.empty() || entry.second < b.minCount || entry.second > b.maxCount) continue;
                    const Sets big = Parse(entry.first);
                    if (Contains(big, small)) anywhere.insert(entry.first);
                    if (Begins(big, small)) beginning.insert(entry.first);
                    if (Ends(big, small)) ending.insert(entry.first);
                }
            }
            d_.FindSequences(&sequence, out, b.minCount, b.maxCount);
            // Texts also deletes the results and empties the set for the next of the three
            // searches.
            ASSERT_EQ(Texts(out), anywhere) << query.first;
            d_.FindSequencesBeginning(&sequence, out, b.minCount, b.maxCount);
            ASSERT_EQ(Texts(out), beginning) << query.first;
            d_.FindSequencesEnding(&sequence, out, b.minCount, b.maxCount);
            ASSERT_EQ(Texts(out), ending) << query.first;
        }
    }
}

std::string RuleText(const Sequence& sequence) {
    std::string text = TextOf(NTSequence(&sequence));
    // The reference file is read with >>, which splits at blanks, so it has commas between the
    // items of a set.
    std::replace(text.begin(), text.end(), ' ', ',');
    return text;
}

TEST_F(PrunedCustomers, RulesEqualThePythonEnumeration) {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/seqbase_rules.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        std::string word;
        double lowS = 0, highS = 0, lowC = 0, highC = 0, lowK = 0, highK = 0;
        char key = 0;
        int maximal = 0;
        // A case begins with the lower and upper bounds of support, confidence and cause, then the
        // sort key and a flag for the maximal option.
        head >> word >> lowS >> highS >> lowC >> highC >> lowK >> highK >> key >> maximal;
        ASSERT_EQ(word, "case");
        std::vector<std::tuple<std::string, double, double, double>> expected;
        // The total is read from its own line and compared with the number of rules. The listed
        // rules are checked one by one and may be fewer than the total, but not more, since got is
        // indexed by them.
        std::size_t total = 0;
        // Lines up to "end" belong to the case. They are either the total or a rule with its three
        // measures.
        while (std::getline(in, line) && line != "end") {
            std::istringstream fields(line);
            std::string text;
            double support = 0, confidence = 0, cause = 0;
            fields >> word;
            if (word == "total") {
                fields >> total;
                continue;
            }
            fields >> text >> support >> confidence >> cause;
            expected.emplace_back(text, support, confidence, cause);
        }
        std::vector<SeqAssociationRule> rules;
        ASSERT_TRUE(d_.GetRules(rules, lowS, highS, lowC, highC, lowK, highK, key, maximal != 0).IsOK());
        ASSERT_EQ(rules.size(), total) << cases;
        auto keyOf = [&](const SeqAssociationRule& r) {
            // 'A' orders by cause, 'C' by confidence, and otherwise the support is used.
            return key == 'A' ? r.GetCause() : key == 'C' ? r.GetConfidence() : r.GetSupport();
        };
        std::vector<std::tuple<double, std::string, const SeqAssociationRule*>> got;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (i > 0) {
                // The order is checked on the rules as returned, before the sorting below would
                // hide a mistake.
                ASSERT_GE(keyOf(rules[i - 1]), keyOf(rules[i])) << cases;
            }
            // With 1 minus the key value an ascending sort puts the highest key first, while ties
            // go by ascending text. Both can then share one comparison.
            got.emplace_back(1.0 - keyOf(rules[i]),
                             RuleText(rules[i].GetAntecedent()) + "=>" + RuleText(rules[i].GetConsequent()), &rules[i]);
        }
        // Rules of equal key value are compared as sets: ordered by their text, as the reference.
        std::stable_sort(got.begin(), got.end(), [](const auto& a, const auto& b) {
            return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
        });
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(std::get<1>(got[i]), std::get<0>(expected[i])) << cases << " " << i;
            EXPECT_NEAR(std::get<2>(got[i])->GetSupport(), std::get<1>(expected[i]), 1e-12);
            EXPECT_NEAR(std::get<2>(got[i])->GetConfidence(), std::get<2>(expected[i]), 1e-12);
            EXPECT_NEAR(std::get<2>(got[i])->GetCause(), std::get<3>(expected[i]), 1e-12);
        }
        ++cases;
    }
    // Without this check a reference file cut short would let the test pass with fewer cases.
    EXPECT_EQ(cases, 256);
}

// "item support confidence cause ..." of the predictions.
std::vector<std::tuple<int, double, double, double>> ParsePredictions(std::istringstream& fields) {
    // The caller has already read the leading word, so the rest of the line is groups of four
    // numbers. A line without any gives an empty list, which stands for no predictions.
    std::vector<std::tuple<int, double, double, double>> rows;
    int item = 0;
    double support = 0, confidence = 0, cause = 0;
    while (fields >> item >> support >> confidence >> cause) rows.emplace_back(item, support, confidence, cause);
    return rows;
}

TEST_F(PrunedCustomers, PredictionsEqualThePythonTranscription) {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/seqbase_predictions.txt");
    ASSERT_TRUE(in.good());
    constexpr int kMaxItems = 8;
    std::string line;
    int inputs = 0;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        std::string word, text;
        int customer = 0;
        head >> word >> customer >> text;
        ASSERT_EQ(word, "input");
        // Undoes the comma form of the file: "1,2|3" becomes "1 2|3", which MakeSequence can read.
        std::replace(text.begin(), text.end(), ',', ' ');
        const Sequence input = MakeSequence(text);
        // An input line is followed by three result lines in exactly this order, and the word
        // check below notices if the reading gets out of step.
        for (const char* kind : {"current", "future-end", "future-all"}) {
            ASSERT_TRUE(std::getline(in, line));
            std::istringstream fields(line);
            fields >> word;
            ASSERT_EQ(word, kind);
            const auto expected = ParsePredictions(fields);
            std::vector<SeqConsequentDescriptor> got;
            const std::string k = kind;
            // The two future kinds use the same call and differ in the last argument, which is
            // true for "future-end".
            const AkCommon_820::AkStatus status = k == "current" ? d_.GetCurrentItems(got, &input, kMaxItems)
                                                                 : d_.GetFutureItems(got, &input, kMaxItems, k == "future-end");
            ASSERT_TRUE(status.IsOK());
            ASSERT_EQ(got.size(), expected.size()) << customer << " " << text << " " << kind;
            for (std::size_t i = 0; i < got.size(); ++i) {
                // Items are compared by index, so the ranking of the predictions is tested as well
                // as their values.
                ASSERT_EQ(got[i].GetItem(), std::get<0>(expected[i])) << customer << " " << text << " " << kind;
                EXPECT_NEAR(got[i].GetSupport(), std::get<1>(expected[i]), 1e-12);
                EXPECT_NEAR(got[i].GetConfidence(), std::get<2>(expected[i]), 1e-12);
                EXPECT_NEAR(got[i].GetCause(), std::get<3>(expected[i]), 1e-12);
            }
        }
        ++inputs;
    }
    // Guards against a reference file that is empty or cut short, for which the loop would check
    // little or nothing.
    EXPECT_GT(inputs, 1000);
}

// The value of an attribute on a line of the lattice document.
int AttributeOf(const std::string& line, const std::string& name) {
    // The blank in front and the equals sign behind make the name match as a whole, so "id" is not
    // found inside a longer attribute name.
    const std::size_t at = line.find(" " + name + "=\"");
    // The added 3 skips the blank, the equals sign and the opening quote, and stoi stops at the
    // closing quote. An absent attribute gives -1.
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + name.size() + 3));
}

TEST_F(PrunedCustomers, CommittedLatticeDocumentHoldsTheBruteForceCountsAndLinks) {
    std::ostringstream written;
    ASSERT_TRUE(d_.ExportLatticeXML(written, 0.02).IsOK());
    std::ifstream in(AK_TESTDATA_DIR "/pmml/sequences_lattice.xml", std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.str(), committed);

    // The document refers to items and item sets by id. These maps turn the ids back into item
    // values and texts, so that each sequence can be compared with the counts in text form.
    std::map<int, int> items;
    std::map<int, std::string> itemsets;
    std::istringstream lines(committed);
    std::string line, sequence;
    int openItemset = -1, sequences = 0, occurrence = -1;
    Pairs pairs;
    // Checks the sequence collected so far. It runs when the next one starts and once after the
    // loop, as the last has no successor. An occurrence of -1 means that none is open, so the
    // first call does nothing.
    auto finish = [&]() {
        if (occurrence < 0) return;
        ASSERT_EQ(counts_.count(sequence), 1u) << sequence;
        EXPECT_EQ(occurrence, counts_[sequence]) << sequence;
        EXPECT_EQ(pairs, ExpectedPairs(sequence)) << sequence;
        ++sequences;
        occurrence = -1;
    };
    while (std::getline(lines, line)) {
        // rfind with position 0 tests whether the line starts with the text. The blank after the
        // name keeps "<Item " from matching item set or item reference lines.
        if (line.rfind("<Item ", 0) == 0) items[AttributeOf(line, "id")] = AttributeOf(line, "value");
        if (line.rfind("<Itemset ", 0) == 0) openItemset = AttributeOf(line, "id");
        if (line.rfind("<ItemRef ", 0) == 0) {
            std::string& text = itemsets[openItemset];
            // The lookup with at throws for an unknown id, so an item must be defined before it is
            // referred to.
            text += (text.empty() ? "" : " ") + std::to_string(items.at(AttributeOf(line, "itemRef")));
        }
        if (line.rfind("<Sequence ", 0) == 0) {
            finish();
            occurrence = AttributeOf(line, "occurrence");
            // Clearing here matters for the empty sequence, which has no item set references and
            // must end up as empty text.
            sequence.clear();
            pairs.clear();
        }
        if (line.rfind("<ItemsetRef ", 0) == 0)
            sequence += (sequence.empty() ? "" : "|") + itemsets.at(AttributeOf(line, "itemsetRef"));
        if (line.rfind("<AdjacentItem ", 0) == 0)
            pairs.emplace_back(items.at(AttributeOf(line, "itemRef")), AttributeOf(line, "position"));
    }
    finish();
    // Each sequence found was checked against the counts, so equal totals show that none was left
    // out, provided none is written twice.
    EXPECT_EQ(sequences, static_cast<int>(counts_.size()));
}

TEST_F(PrunedCustomers, RulesDocumentValidatesAgainstThePmmlSchema) {
    const std::string xmllint = aktest::FindXmllint();
    if (xmllint.empty()) GTEST_SKIP() << "no xmllint";
    std::ostringstream out;
    ASSERT_TRUE(d_.ExportRulesXML(out, 0.05, 1, 0.3, 1, 0, 1, 3, 1.7, 'C', false).IsOK());
    // Makes sure that at least one rule was written; otherwise the schema check would say nothing
    // about rule elements.
    ASSERT_NE(out.str().find("<SequenceRule "), std::string::npos);
    const std::string schema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-3-2.xsd";
    const aktest::LintResult lint = aktest::Validate(xmllint, schema, out.str());
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

}  // namespace lattice_test
